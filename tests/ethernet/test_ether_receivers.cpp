// The Art-Net and Streaming ACN protocol objects on real sockets of the
// loopback interface. The senders here build their datagrams with encoders of
// their own, byte by byte from the standards, so the receivers are not tested
// against their own packers. Art-Net goes by unicast to 127.0.0.1 only; sACN
// groups are joined on the loopback interface only.
#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QUdpSocket>
#include <vector>

#include "EtherFixtures.h"
#include "common/DeviceTestSupport.h"
#include "common/EtherTestSenders.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/DmxEther.h"
#include "ethernet/SacnProtocol.h"

namespace vela {
namespace {

using testing::ArtDmxDatagram;
using testing::Loopback;
using testing::SacnDatagram;
using testing::TEtherSender;
using testing::TFreeAtEnd;
using testing::WaitUntil;

// A null block never holds anything. Only the first Levels.size() levels are compared, so the
// block must have at least that many.
bool BlockHolds(const TDmxBlock* Block, const std::vector<uint8_t>& Levels) {
  return Block && std::equal(Levels.begin(), Levels.end(), Block->Levels().begin());
}

// A universe with no entry at all reads as NoData, the same as one whose sources have all timed
// out.
TUniverseStatus StatusOf(const TDmxEtherReceiver& Protocol, uint16_t Universe) {
  const TUniverseData* universe = Protocol.Sources().Universe(Universe);
  return universe ? universe->Status : TUniverseStatus::NoData;
}

using EtherReceiverTest = testing::EtherLoopbackTest;

// Both protocols run on real loopback sockets. Art-Net universe 0x13 is expected to map to net
// group 0 and net universe 0x13 on its block.
TEST_F(EtherReceiverTest, UnicastSacnAndArtNetReachTheBlocksAndTheirStatusFollowsTheSources) {
  TFreeAtEnd sacn(TSacnProtocol::Create(Options()));
  TFreeAtEnd artNet(TArtNetProtocol::Create(Options()));
  ASSERT_TRUE(sacn->DoStartNet()) << qPrintable(sacn->NetErrorText());
  ASSERT_TRUE(artNet->DoStartNet()) << qPrintable(artNet->NetErrorText());
  TDmxBlock* sacnBlock = sacn->WatchUniverse(58);
  TDmxBlock* artBlock = artNet->WatchUniverse(0x13);
  ASSERT_NE(sacnBlock, nullptr);
  ASSERT_NE(artBlock, nullptr);
  EXPECT_EQ(artBlock->NetGroup(), 0);
  EXPECT_EQ(artBlock->NetUniverse(), 0x13);

  TEtherSender desk("127.0.0.2");
  TEtherSender backup("127.0.0.3");
  const std::vector<uint8_t> deskLevels = {10, 200, 30, 40};
  const std::vector<uint8_t> backupLevels = {50, 0, 30, 90};
  desk.SendTo(SacnDatagram('D', "Desk", 100, 1, 58, deskLevels), "127.0.0.1", sacn->Port());
  desk.SendTo(ArtDmxDatagram(1, 0x13, deskLevels), "127.0.0.1", artNet->Port());
  // Datagrams arrive through the event loop, so the test polls until both blocks show the levels
  // instead of checking once.
  ASSERT_TRUE(WaitUntil([&] { return BlockHolds(sacnBlock, deskLevels) && BlockHolds(artBlock, deskLevels); }));
  EXPECT_EQ(StatusOf(*sacn.Ptr, 58), TUniverseStatus::Live);
  EXPECT_EQ(StatusOf(*artNet.Ptr, 0x13), TUniverseStatus::Live);
  const TDataSource& source = sacn->Sources().Universe(58)->Sources.front();
  EXPECT_EQ(source.Name, QStringLiteral("Desk"));
  EXPECT_EQ(source.Ip, 0x7F000002u);
  EXPECT_EQ(source.Priority, 100);
  EXPECT_TRUE(sacn->IsDetected());

  // A second sACN source at the same priority: two sources, merged highest first.
  backup.SendTo(SacnDatagram('B', "Backup", 100, 1, 58, backupLevels), "127.0.0.1", sacn->Port());
  backup.SendTo(ArtDmxDatagram(1, 0x13, backupLevels), "127.0.0.1", artNet->Port());
  // Merging takes the highest level in each slot: max(10,50)=50, max(200,0)=200, 30, and
  // max(40,90)=90.
  const std::vector<uint8_t> merged = {50, 200, 30, 90};
  ASSERT_TRUE(WaitUntil([&] { return BlockHolds(sacnBlock, merged) && BlockHolds(artBlock, merged); }));
  EXPECT_EQ(StatusOf(*sacn.Ptr, 58), TUniverseStatus::TwoSources);
  EXPECT_EQ(StatusOf(*artNet.Ptr, 0x13), TUniverseStatus::TwoSources);

  // Both stop: no data once their time-outs have passed, the last levels kept.
  fClock.AdvanceSeconds(2.6);
  // Housekeeping is driven by the test clock's ticks, not wall time. After 2.6 s, sACN must
  // already report NoData while Art-Net still has its sources; after a further 0.5 s (3.1 s in
  // total), Art-Net must also report NoData.
  sacn->Housekeeping(DeviceTicks());
  artNet->Housekeeping(DeviceTicks());
  EXPECT_EQ(StatusOf(*sacn.Ptr, 58), TUniverseStatus::NoData);
  EXPECT_EQ(StatusOf(*artNet.Ptr, 0x13), TUniverseStatus::TwoSources);
  fClock.AdvanceSeconds(0.5);
  artNet->Housekeeping(DeviceTicks());
  EXPECT_EQ(StatusOf(*artNet.Ptr, 0x13), TUniverseStatus::NoData);
  // Losing the sources changes only the status; the block keeps the last merged levels.
  EXPECT_TRUE(BlockHolds(sacnBlock, merged));
}

TEST_F(EtherReceiverTest, MalformedDatagramsAreDroppedAndCountedByReason) {
  TFreeAtEnd sacn(TSacnProtocol::Create(Options()));
  TFreeAtEnd artNet(TArtNetProtocol::Create(Options()));
  const QByteArray good = SacnDatagram('D', "Desk", 100, 1, 58, {1, 2});
  const auto feed = [](TDmxEtherReceiver& Protocol, const QByteArray& Bytes) {
    Protocol.HandleDatagram(std::span(reinterpret_cast<const uint8_t*>(Bytes.constData()), size_t(Bytes.size())),
                            0x7F000002);
  };
  // These three are the same faults the packet tests check: a cut datagram, a wrong root vector
  // byte, and one trailing byte. Each raises its own reason counter and the total.
  feed(*sacn.Ptr, good.left(100));
  QByteArray badVector = good;
  badVector[21] = 0x05;
  feed(*sacn.Ptr, badVector);
  feed(*sacn.Ptr, good + QByteArray(1, '\0'));
  EXPECT_EQ(sacn->DroppedDatagrams(), 3u);
  EXPECT_EQ(sacn->Drops(TE131Drop::TooShort), 1u);
  EXPECT_EQ(sacn->Drops(TE131Drop::RootVector), 1u);
  EXPECT_EQ(sacn->Drops(TE131Drop::RootLength), 1u);
  // None of the refused datagrams may create a universe entry.
  EXPECT_EQ(sacn->Sources().UniverseCount(), 0u);

  QByteArray beyond = ArtDmxDatagram(1, 0x13, {1, 2});
  // Offset 17 is the low byte of the big-endian level count. Setting it to 4 while only 2 levels
  // follow makes the count point past the datagram's end.
  beyond[17] = 4;
  feed(*artNet.Ptr, beyond);
  feed(*artNet.Ptr, QByteArray("Art-Net"));
  // A well-formed ArtSync (OpCode 0x5200, little-endian) counts as ignored, not dropped, so the
  // drop total stays at 2.
  feed(*artNet.Ptr, QByteArray("Art-Net\0\x00\x52\x00\x0E\x00\x00", 14));  // ArtSync: not read here
  EXPECT_EQ(artNet->DroppedDatagrams(), 2u);
  EXPECT_EQ(artNet->Drops(TArtDrop::LengthBeyondDatagram), 1u);
  EXPECT_EQ(artNet->Drops(TArtDrop::TooShort), 1u);
  EXPECT_EQ(artNet->IgnoredDatagrams(), 1u);
}

// With twenty universes to a socket, universes 1–20 go to socket 0, 21–40 to socket 1 and 41–45 to
// socket 2. Blocks follow the list order, so universe 45 is block 44.
TEST_F(EtherReceiverTest, SacnJoinsOnlyTheUniversesAskedForTwentyToASocket) {
  // The test is skipped where the loopback interface cannot carry multicast.
  VELA_REQUIRE_LOOPBACK_MULTICAST(testing::LoopbackMulticastWorks());
  TFreeAtEnd sacn(TSacnProtocol::Create(Options()));
  ASSERT_TRUE(sacn->DoStartNet());
  std::vector<uint16_t> universes;
  for (uint16_t u = 1; u <= 45; ++u) universes.push_back(u);
  sacn->SetWatchedUniverses(universes);
  EXPECT_EQ(sacn->SocketCount(), 3);
  EXPECT_EQ(sacn->SocketOfUniverse(1), 0);
  EXPECT_EQ(sacn->SocketOfUniverse(21), 1);
  EXPECT_EQ(sacn->SocketOfUniverse(45), 2);
  EXPECT_TRUE(sacn->RefusedUniverses().empty());
  EXPECT_EQ(sacn->OutBlocks()->Numblocks(), 45);

  // A universe on the last socket is heard, one not asked for is not.
  TEtherSender desk("127.0.0.2");
  // Universe 46 is sent first and was never joined. Once universe 45 has arrived, 46 is checked to
  // still be absent.
  desk.SendToGroup(SacnDatagram('D', "Desk", 100, 1, 46, {9}), 46, sacn->Port());
  desk.SendToGroup(SacnDatagram('D', "Desk", 100, 1, 45, {7}), 45, sacn->Port());
  ASSERT_TRUE(WaitUntil([&] { return sacn->Sources().Universe(45) != nullptr; }));
  EXPECT_EQ(sacn->Sources().Universe(46), nullptr);
  EXPECT_EQ(sacn->OutBlocks()->Block(44)->GetLevel(0), 7);

  // Left again: nothing more of it arrives, and its block is switched off.
  sacn->UnwatchUniverse(45);
  // -1 means no socket carries the universe any longer.
  EXPECT_EQ(sacn->SocketOfUniverse(45), -1);
  EXPECT_FALSE(sacn->OutBlocks()->Block(44)->Enabled());
  // The source's packet count is saved, so a later 45 datagram that still got through would show
  // as a higher count.
  const uint64_t packets = sacn->Sources().Universe(45)->Sources.front().Packets;
  desk.SendToGroup(SacnDatagram('D', "Desk", 100, 2, 45, {8}), 45, sacn->Port());
  // Universe 44 is still joined. Its level reaching block 43 marks that the 45 datagram, sent just
  // before it, has had its chance to arrive.
  desk.SendToGroup(SacnDatagram('D', "Desk", 100, 2, 44, {8}), 44, sacn->Port());
  ASSERT_TRUE(WaitUntil([&] { return sacn->OutBlocks()->Block(43)->GetLevel(0) == 8; }));
  EXPECT_EQ(sacn->Sources().Universe(45)->Sources.front().Packets, packets);
}

TEST_F(EtherReceiverTest, APortThatCannotBeOpenedIsReported) {
  const TEtherReceiveOptions options = Options();
  QUdpSocket holder;
  // A socket that does not share its address holds the protocol's port, so DoStartNet cannot bind
  // it.
  ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, options.Port, QUdpSocket::DontShareAddress));
  TFreeAtEnd artNet(TArtNetProtocol::Create(options));
  QString told;
  artNet->OnNetError = [&](const QString& Text) { told = Text; };
  EXPECT_FALSE(artNet->DoStartNet());
  EXPECT_FALSE(artNet->NetErrorText().isEmpty());
  // The OnNetError callback gets exactly the text that NetErrorText keeps, and that text names the
  // protocol.
  EXPECT_EQ(told, artNet->NetErrorText());
  EXPECT_TRUE(told.contains(QStringLiteral("ART-NET"))) << qPrintable(told);
}

TEST_F(EtherReceiverTest, ProtocolObjectsAndTheirWrapperColumns) {
  TFreeAtEnd outputs(TDmxEtherOutputs::Create());
  TEtherOutputProtocol* artWrapper = outputs->AddProtocol(kArtNetProtocolType);
  TEtherOutputProtocol* sacnWrapper = outputs->AddProtocol(kSacnProtocolType);
  ASSERT_NE(artWrapper, nullptr);
  ASSERT_NE(sacnWrapper, nullptr);
  EXPECT_EQ(artWrapper->RefObject()->Name(), QStringLiteral("ART-NET"));
  EXPECT_EQ(sacnWrapper->RefObject()->Name(), QStringLiteral("Streaming ACN"));
  EXPECT_EQ(artWrapper->RefOutBlocks()->Numblocks(), kEtherOutputBlocks);

  TLParamDef columns;
  TParamsOpt opt;
  const auto heads = [&](TEtherOutputProtocol* Wrapper) {
    QStringList list;
    // DefaultPDef fills columns and returns how many it defined; only that many heads are read.
    const int count = Wrapper->DefaultPDef(columns, opt);
    for (int i = 0; i < count; ++i) list << columns[size_t(i)].Head;
    return list;
  };
  EXPECT_EQ(heads(artWrapper), QStringList({"Name", "Send std output"}));
  EXPECT_EQ(heads(sacnWrapper),
            QStringList({"Name", "Send std output", "Version", "Bind to Input IP", "Bind to Output IP"}));
  // The sACN-only Version column is owned by the protocol object, not by the wrapper.
  EXPECT_EQ(columns[2].Part, sacnWrapper->RefObject());

  auto* sacn = static_cast<TSacnProtocol*>(sacnWrapper->RefObject());
  EXPECT_EQ(sacn->FF(FK_ByteKind, SPF_Version), QStringLiteral("E1.31"));
  int32_t id = 0;
  // FC with index 1 gives the second choice of the Version column, which is the draft version.
  EXPECT_EQ(sacn->FC(FK_ByteKind, SPF_Version, 1, id), QStringLiteral("E1.31-Draft"));
  sacn->SetVersion(SV_Draft);
  EXPECT_EQ(sacn->FF(FK_ByteKind, SPF_Version), QStringLiteral("E1.31-Draft"));

  // Universes as each protocol counts them.
  bool fromOne = true;
  int max = 0;
  int min = 0;
  // sACN accepts 63999 and sets fromOne to false; it refuses 0. Art-Net, asked with true, accepts
  // 127 and refuses 128.
  EXPECT_TRUE(sacnWrapper->ValidateNetUniverse(false, 63999, fromOne, max, min));
  EXPECT_FALSE(fromOne);
  EXPECT_FALSE(sacnWrapper->ValidateNetUniverse(false, 0, fromOne, max, min));
  EXPECT_TRUE(artWrapper->ValidateNetUniverse(true, 127, fromOne, max, min));
  EXPECT_FALSE(artWrapper->ValidateNetUniverse(true, 128, fromOne, max, min));

  // A universe the protocol does not count gets no block.
  EXPECT_EQ(sacn->WatchUniverse(0), nullptr);
  EXPECT_EQ(sacn->WatchUniverse(64000), nullptr);
  EXPECT_EQ(static_cast<TArtNetProtocol*>(artWrapper->RefObject())->WatchUniverse(0x8000), nullptr);
  EXPECT_TRUE(sacn->WatchedUniverses().empty());
  EXPECT_FALSE(sacn->OutBlocks()->Block(0)->Enabled());

  // Every protocol of the "Add Protocol" menu with a class here now has its wrapper.
  EXPECT_EQ(outputs->WrapperOfKind(kArtNetProtocolType), artWrapper);
}

}  // namespace
}  // namespace vela
