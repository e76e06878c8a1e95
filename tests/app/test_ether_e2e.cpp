// The Art-Net and Streaming ACN receivers of the main window: made at start
// in an "Ethernet Output/Input" container that the Object Explorer shows,
// listening on the boxes' interface for the universes the boxes' ports use;
// the Ports view's "Data" column and the problems follow the traffic of
// senders in this test (unicast to 127.0.0.1, their own encoders).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include "SimulatedNetwork.h"
#include "app/EtherFeature.h"
#include "app/ExplorerRoot.h"
#include "common/EtherTestSenders.h"
#include "ethernet/DmxEther.h"
#include "ethernet/EtherReceiver.h"

namespace vela::testing {
namespace {

class EtherReceivers : public SimulatedNetwork {
 protected:
  void SetUp() override {
    SimulatedNetwork::SetUp();
    OnOptions = [](TMainWindowOptions& Options) { Options.WatchDmx = true; };
  }
};

TEST_F(EtherReceivers, StartWithTheWindowShownInTheExplorerAndListenForThePortsUniverses) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  TEtherFeature* ether = Window().Feature<TEtherFeature>();
  ASSERT_NE(ether, nullptr);
  TDmxEtherOutputs* container = ether->Container();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->NodeText(), QStringLiteral("Ethernet Output/Input"));
  QStringList wrappers;
  for (int i = 0; i < container->WrapperCount(); ++i) wrappers << container->Wrapper(i)->NodeText();
  EXPECT_EQ(wrappers, (QStringList{"ART-NET", "Streaming ACN"}));
  EXPECT_GE(Window().ExplorerRoot()->Subobjects()->IndexOf(container), 0);
  ASSERT_NE(ether->ArtNet(), nullptr);
  ASSERT_NE(ether->Sacn(), nullptr);
  EXPECT_TRUE(ether->ArtNet()->NetStarted()) << ether->ArtNet()->NetErrorText().toStdString();
  EXPECT_TRUE(ether->Sacn()->NetStarted()) << ether->Sacn()->NetErrorText().toStdString();
  EXPECT_EQ(ether->Sacn()->Port(), Window().Options().SacnPort);

  // Port 1 puts out Art-Net 0:1:3, port 2 sACN universe 58 (stored 57): both listened for.
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_ArtNet, 1, 3));
  ASSERT_TRUE(SetPort(0, 1, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57));
  EXPECT_TRUE(WaitUntil([&] { return ether->Sacn()->WatchedUniverses().count(58) == 1; }, 3000));
  EXPECT_TRUE(WaitUntil([&] { return ether->ArtNet()->WatchedUniverses().count(0x13) == 1; }, 3000));
}

TEST_F(EtherReceivers, TheDataColumnAndTheProblemsFollowTheSenders) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_ArtNet, 1, 3));
  ASSERT_TRUE(SetPort(0, 1, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 57));
  TEtherSender desk("127.0.0.2"), backup("127.0.0.3"), node("127.0.0.4");
  bool second = false;
  int sequence = 0;
  QTimer senders;
  senders.setInterval(40);
  QObject::connect(&senders, &QTimer::timeout, [&] {
    const uint16_t sacnPort = Window().Options().SacnPort;
    desk.SendTo(SacnDatagram('D', "Desk", 100, sequence, 58, {255, 10}), "127.0.0.1", sacnPort);
    if (second) backup.SendTo(SacnDatagram('B', "Backup", 100, sequence, 58, {1, 2}), "127.0.0.1", sacnPort);
    node.SendTo(ArtDmxDatagram(sequence % 255 + 1, 0x13, {7, 7}), "127.0.0.1", Window().Options().ArtNetPort);
    ++sequence;
  });
  senders.start();
  QLabel* problems = Window().ProblemsLabel;
  ASSERT_TRUE(WaitUntil([&] { return PortCell(0, 1, "Data") == "live" && PortCell(0, 0, "Data") == "live"; }, 4000))
      << PortCell(0, 0, "Data").toStdString() << " / " << PortCell(0, 1, "Data").toStdString();
  EXPECT_TRUE(WaitUntil([&] { return problems->text() == "No problems"; }, 2000)) << problems->text().toStdString();

  // A second sACN source at the same priority: marked and counted.
  second = true;
  ASSERT_TRUE(WaitUntil([&] { return PortCell(0, 1, "Data") == "two sources"; }, 2500));
  ASSERT_TRUE(WaitUntil([&] { return problems->text() == "1 problem"; }, 2000)) << problems->text().toStdString();
  EXPECT_TRUE(problems->toolTip().startsWith("Two sources send sACN universe 58: Desk (127.0.0.2), Backup (127.0.0.3)"))
      << problems->toolTip().toStdString();
  EXPECT_TRUE(CellOf(Ports(), PortRow(0, 1), "Universe").data(BR_Problem).toBool());

  // Both stop: no data within a few seconds, and a problem of each output once it lasted 3 s.
  senders.stop();
  QElapsedTimer quiet;
  quiet.start();
  ASSERT_TRUE(
      WaitUntil([&] { return PortCell(0, 1, "Data") == "no data" && PortCell(0, 0, "Data") == "no data"; }, 5000));
  RecordProperty("no_data_after_ms", static_cast<int>(quiet.elapsed()));
  // The Art-Net sender's 3 s time-out, a quarter second of housekeeping and one of the column's refresh.
  EXPECT_LE(quiet.elapsed(), 4000);
  ASSERT_TRUE(WaitUntil([&] { return problems->text() == "2 problems"; }, 5000)) << problems->text().toStdString();
  EXPECT_TRUE(problems->toolTip().contains("No source has sent sACN universe 58 for 3 s"))
      << problems->toolTip().toStdString();
}

}  // namespace
}  // namespace vela::testing
