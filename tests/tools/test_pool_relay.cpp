// The DMX pool against the simulator on loopback: a box's DMX input heard on
// the pool groups, and relayed by unicast to a WAN box whose in block takes
// it as a source.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "ToolSide.h"
#include "boxsim/BoxSimulator.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/Drag.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"

namespace boxsim {
namespace {

using namespace vela;

using boxsim_test::WaitFor;

class PoolRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELA_REQUIRE_LOOPBACK_MULTICAST(boxsim_test::LoopbackMulticastWorks());
    fConfig.StatusPort = boxsim_test::FreeUdpPort();
    fConfig.AnnouncePort = boxsim_test::FreeUdpPort();
    fConfig.PoolPort = boxsim_test::FreeUdpPort();
    fConfig.IntervalMs = 100;
    fConfig.PoolIntervalMs = 50;
    fConfig.PoolInputs = true;
    fConfig.Kinds = {E_Tyx2_10};
    fConfig.Boxes = 2;
    TTyxNetOptions options;
    options.Interface = QStringLiteral("127.0.0.1");
    options.StatusPort = fConfig.StatusPort;
    options.AnnouncePort = fConfig.AnnouncePort;
    options.PoolPort = fConfig.PoolPort;
    fBoxes->SetNetOptions(options);
    fSim = std::make_unique<TBoxSimulator>(fConfig, fLog);
    ASSERT_TRUE(fSim->Start()) << fSim->ErrorText().toStdString();
    // Box 1 stands behind a router: entered by hand at its address.
    fWan = fBoxes->AddTyx2();
    fBoxes->SetBoxIp(fWan, BoxAddress(fConfig, 1).toString());
    ASSERT_TRUE(fBoxes->StartNet()) << fBoxes->OpenErrorText().toStdString();
    fPool = fBoxes->PoolProtocol();
    ASSERT_NE(fPool, nullptr);
    ASSERT_TRUE(fBoxes->PoolErrorText().isEmpty()) << fBoxes->PoolErrorText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return fBoxes->BoxCount() == 2 && fWan->SetupReceived; }));
  }
  void TearDown() override {
    fSim.reset();
    FreeObj(fBoxes);
  }

  TBoxSimConfig fConfig;
  TSimLog fLog;
  std::unique_ptr<TBoxSimulator> fSim;
  TTyxBoxes* fBoxes = TTyxBoxes::Create(false);
  TTyxBox* fWan = nullptr;
  TVelaPoolProtocol* fPool = nullptr;
};

TEST_F(PoolRelayTest, APoolUniverseHeardHereReachesTheWanBoxByUnicast) {
  // Box 0 multicasts its input as group 0, universe 1: an out block of the pool listens to it.
  TDmxBlock* heard = fPool->OutBlocks()->Block(0);
  heard->SetEnabled(true);
  heard->SetNetUniverse(1);
  ASSERT_TRUE(WaitFor([&] { return heard->Levels() == fSim->Box(0).PoolLevels(0); }));
  EXPECT_NE(heard->Levels(), TDmxOneBlock{});

  // Dropped on the WAN box's in block of port 0, the pool block becomes its source.
  TDmxBlock* in = fWan->InBlocks()->Block(0);
  TSDropkind kind;
  ASSERT_EQ(in->Acceptdrop(heard, kind, TSDropMode{}), in);
  ASSERT_NE(in->Receivedrop(heard, in, DSD_Reference, TSDropMode{}), nullptr);
  ASSERT_EQ(in->SingleSource(), heard);
  fWan->EnableInBlock(0, true);
  fWan->SetMaxMin(11, 20, 1, 512);

  // Nothing leaves while the output is off.
  QSignalSpy received(fSim.get(), &TBoxSimulator::PoolPacketReceived);
  QTest::qWait(500);
  EXPECT_EQ(received.count(), 0);
  // The in block follows its source all the same (a step behind at most).
  EXPECT_TRUE(WaitFor([&] { return in->Levels() == heard->Levels(); }));

  fPool->SetOutputEnabled(true);
  ASSERT_TRUE(WaitFor([&] { return received.count() > 0; }));
  const QByteArray first = received.at(0).at(1).toByteArray();
  const std::optional<TPoolPacket> packet = ParsePoolPacket(BytesOf(first));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Type, PT_PartUniverse);
  EXPECT_EQ(packet->NetGroup, fWan->PortSubNet(0));
  EXPECT_EQ(packet->Universe, fWan->PortUniverse(0) & 0xFF);
  EXPECT_EQ(packet->Start, 10);
  EXPECT_EQ(packet->Count, 10);
  EXPECT_NE(received.at(0).at(2).toString().indexOf(QStringLiteral("pool type 9 group")), -1);
  // The moving pattern keeps the box supplied at every change.
  ASSERT_TRUE(WaitFor([&] { return received.count() >= 3; }));

  // Without its source the block stands still: the box hears it again only after 4 seconds.
  in->ClearSources();
  QTest::qWait(200);
  received.clear();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(WaitFor([&] { return received.count() > 0; }, 6000));
  EXPECT_GE(clock.elapsed(), 3500);
  EXPECT_EQ(received.count(), 1);
}

}  // namespace
}  // namespace boxsim
