// What the Art-Net and Streaming ACN protocol objects send for their
// wrapper, on real sockets of the loopback interface: the packets byte by
// byte, who gets them (targets, the standard output), the pacing with the
// device clock, and the packets that end an sACN stream. Everything goes by
// unicast to 127.0.0.x, or to a group joined on the loopback interface.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <vector>

#include "EtherFixtures.h"
#include "common/DeviceTestSupport.h"
#include "common/EtherTestSenders.h"
#include "common/LoopbackMulticast.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/DmxEther.h"
#include "ethernet/SacnProtocol.h"

namespace vela {
namespace {

using testing::AddTarget;
using testing::Loopback;
using testing::TFreeAtEnd;
using testing::WaitUntil;

using TBytes = std::vector<uint8_t>;

// A listener at one 127.0.0.x address on the protocol's port.
class TListener {
 public:
  TListener(const char* Ip, quint16 Port) {
    fSocket.bind(QHostAddress(QString::fromLatin1(Ip)), Port,
                 QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
  }
  bool JoinGroup(uint16_t Universe) {
    return fSocket.joinMulticastGroup(QHostAddress(SacnMulticastAddress(Universe)), Loopback());
  }
  // The datagrams that arrived within Ms milliseconds (at least Count of them waited for).
  std::vector<TBytes> Take(size_t Count = 1, int Ms = 2000) {
    WaitUntil([&] { return Pending() >= Count; }, Ms);
    std::vector<TBytes> taken;
    taken.swap(fQueue);
    return taken;
  }
  // What arrived by now, without waiting for more.
  std::vector<TBytes> Drain() {
    QCoreApplication::processEvents();
    Pending();
    std::vector<TBytes> taken;
    taken.swap(fQueue);
    return taken;
  }

 private:
  size_t Pending() {
    while (fSocket.hasPendingDatagrams()) {
      const QByteArray d = fSocket.receiveDatagram().data();
      fQueue.emplace_back(d.begin(), d.end());
    }
    return fQueue.size();
  }
  QUdpSocket fSocket;
  std::vector<TBytes> fQueue;
};

// Block Index of the wrapper's in area: its address and its first levels.
TDmxBlock* SetBlock(TEtherOutputProtocol* Wrapper, int Index, uint16_t Group, uint16_t Universe, const TBytes& Levels) {
  TDmxBlock* block = Wrapper->InBlocks()->Block(Index);
  block->SetNetGroup(Group);
  block->SetNetUniverse(Universe);
  block->SetBlockSize(static_cast<uint16_t>(Levels.size()));
  for (size_t i = 0; i < Levels.size(); ++i) block->SetLevel(static_cast<int>(i), Levels[i]);
  return block;
}

using EtherSenderTest = testing::EtherLoopbackTest;

TEST_F(EtherSenderTest, ArtDmxGoesByUnicastToEachEnabledTargetOfItsBlockAndNowhereElse) {
  // The wrapper owns the protocol object and frees it.
  TArtNetProtocol* artNet = TArtNetProtocol::Create(Options());
  TEtherOutputProtocol* wrapper = TEtherOutputProtocol::Create(artNet, QStringLiteral("Art-Net out"));
  TFreeAtEnd wrapperAtEnd(wrapper);
  ASSERT_TRUE(artNet->DoStartNet()) << qPrintable(artNet->NetErrorText());
  TListener target("127.0.0.5", artNet->Port());
  TListener disabled("127.0.0.6", artNet->Port());
  AddTarget(wrapper, true, 0, 0x7F000005);
  AddTarget(wrapper, false, 0, 0x7F000006);  // switched off
  AddTarget(wrapper, true, 1, 0x7F000006);   // of another block
  AddTarget(wrapper, true, 0, 0);            // no address
  SetBlock(wrapper, 0, 0, 0x13, {10, 200, 30});

  // The standard output has no "Send to" address, so only the target gets it.
  wrapper->SendDmx(wrapper->InBlocks(), 0, 0);
  const std::vector<TBytes> got = target.Take();
  ASSERT_EQ(got.size(), 1u);
  const TBytes expected = {
      'A',  'r',  't', '-', 'N', 'e', 't', 0,  // identifier
      0x00, 0x50,                              // OpCode ArtDmx, little-endian
      0x00, 0x0E,                              // protocol version 14
      0x01,                                    // sequence: the stream's first packet
      0x00,                                    // physical
      0x13,                                    // SubUni: Sub-Net 1, Universe 3
      0x00,                                    // Net
      0x00, 0x04,                              // length, big-endian: three levels made even
      10,   200,  30,  0,                      // the levels
  };
  EXPECT_EQ(got.front(), expected);
  EXPECT_TRUE(disabled.Drain().empty());
  EXPECT_EQ(artNet->SentPackets(), 1u);

  // With a "Send to" address the standard output goes there too.
  artNet->SetSendToIp(QStringLiteral("127.0.0.6"));
  fClock.AdvanceSeconds(0.1);
  SetBlock(wrapper, 0, 0, 0x13, {11, 200, 30});
  wrapper->SendDmx(wrapper->InBlocks(), 0, 0);
  const std::vector<TBytes> standard = disabled.Take();
  ASSERT_EQ(standard.size(), 1u);
  EXPECT_EQ(standard.front()[18], 11);
  EXPECT_EQ(standard.front()[12], 1) << "a stream of its own, numbered from one";
  const std::vector<TBytes> again = target.Take();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again.front()[12], 2);
}

TEST_F(EtherSenderTest, SacnDataCarriesTheCidNamePriorityAndSequenceAndEndsWithThreeTerminatedPackets) {
  // The wrapper owns the protocol object and frees it.
  TSacnProtocol* sacn = TSacnProtocol::Create(Options());
  TEtherOutputProtocol* wrapper = TEtherOutputProtocol::Create(sacn, QStringLiteral("sACN out"));
  TFreeAtEnd wrapperAtEnd(wrapper);
  sacn->SetPriority(150);
  ASSERT_TRUE(sacn->DoStartNet()) << qPrintable(sacn->NetErrorText());
  TListener console("127.0.0.5", sacn->Port());
  wrapper->SetTransmitStdOutput(false);  // the target alone
  AddTarget(wrapper, true, 2, 0x7F000005);
  SetBlock(wrapper, 2, 0, 58, {1, 2, 3, 4});

  wrapper->SendDmx(wrapper->InBlocks(), 2, 0);
  std::vector<TBytes> got = console.Take();
  ASSERT_EQ(got.size(), 1u);
  const TCid& cid = sacn->Cid();
  TBytes name(64, 0);
  const QByteArray own = TSacnProtocol::SourceName();
  ASSERT_TRUE(own.startsWith("Vela Device Browser"));
  std::copy(own.begin(), own.end(), name.begin());
  TBytes expected = {
      0x00, 0x10,                                                // preamble size
      0x00, 0x00,                                                // post-amble size
      'A',  'S',  'C',  '-',  'E', '1', '.', '1', '7', 0, 0, 0,  // packet identifier
      0x70, 0x72,                                                // root flags and length: 130 - 16
      0x00, 0x00, 0x00, 0x04,                                    // root vector: data
  };
  expected.insert(expected.end(), cid.begin(), cid.end());    // CID
  expected.insert(expected.end(), {0x70, 0x5C,                // framing flags and length: 130 - 38
                                   0x00, 0x00, 0x00, 0x02});  // framing vector: DMP data
  expected.insert(expected.end(), name.begin(), name.end());  // source name, zero padded
  expected.insert(expected.end(), {
                                      150,               // priority
                                      0x00, 0x00,        // synchronization address: none
                                      0x01,              // sequence
                                      0x00,              // options
                                      0x00, 58,          // universe
                                      0x70, 0x0F,        // DMP flags and length: 130 - 115
                                      0x02,              // DMP vector: set property
                                      0xA1,              // address and data type
                                      0x00, 0x00,        // first property address
                                      0x00, 0x01,        // address increment
                                      0x00, 0x05,        // property value count: start code and 4 levels
                                      0x00,              // start code
                                      1,    2,    3, 4,  // the levels
                                  });
  EXPECT_EQ(got.front(), expected);

  // A change 10 ms later waits for 1/44 s after the first packet, then goes.
  fClock.AdvanceSeconds(0.010);
  SetBlock(wrapper, 2, 0, 58, {9, 2, 3, 4});
  wrapper->SendDmx(wrapper->InBlocks(), 2, 0);
  EXPECT_TRUE(console.Drain().empty());
  fClock.AdvanceSeconds(0.013);
  sacn->SendDue(DeviceTicks());
  got = console.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got.front()[111], 2) << "sequence";
  EXPECT_EQ(got.front()[126], 9);
  // Unchanged, it is sent again a second later, and not before.
  fClock.AdvanceSeconds(0.9);
  sacn->SendDue(DeviceTicks());
  EXPECT_TRUE(console.Drain().empty());
  fClock.AdvanceSeconds(0.1);
  sacn->SendDue(DeviceTicks());
  got = console.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got.front()[111], 3);

  // Stopped: three packets marked as the stream's end, with the last levels.
  sacn->StopSending();
  got = console.Take(3);
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i][111], 4 + i) << "sequence";
    EXPECT_EQ(got[i][112], 0x40) << "options: stream terminated";
    EXPECT_EQ(got[i][126], 9);
  }
  fClock.AdvanceSeconds(2);
  sacn->SendDue(DeviceTicks());
  EXPECT_TRUE(console.Drain().empty()) << "nothing after the end";
}

TEST_F(EtherSenderTest, SacnStandardOutputGoesToTheUniversesGroupAndIsNotHeardAsASourceByItself) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(testing::LoopbackMulticastWorks());
  // The wrapper owns the protocol object and frees it.
  TSacnProtocol* sacn = TSacnProtocol::Create(Options());
  TEtherOutputProtocol* wrapper = TEtherOutputProtocol::Create(sacn, QStringLiteral("sACN out"));
  TFreeAtEnd wrapperAtEnd(wrapper);
  ASSERT_TRUE(sacn->DoStartNet()) << qPrintable(sacn->NetErrorText());
  ASSERT_NE(sacn->WatchUniverse(58), nullptr);  // it listens to the universe it sends
  TListener group("0.0.0.0", sacn->Port());
  ASSERT_TRUE(group.JoinGroup(58));
  SetBlock(wrapper, 0, 0, 58, {77});
  wrapper->SendDmx(wrapper->InBlocks(), 0, 0);
  const std::vector<TBytes> got = group.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got.front()[114], 58);
  EXPECT_EQ(got.front()[126], 77);
  QCoreApplication::processEvents();
  EXPECT_EQ(sacn->Sources().Universe(58), nullptr) << "its own packet is no source";
  // The CID stays the same for the protocol object's life.
  const TCid first = sacn->Cid();
  EXPECT_EQ(sacn->Cid(), first);
  EXPECT_NE(first, TCid{});
}

}  // namespace
}  // namespace vela
