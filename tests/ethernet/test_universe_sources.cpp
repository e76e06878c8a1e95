// The sources of each universe and the levels they merge to: sACN by
// priority, highest-takes-precedence within it, preview apart, sources gone
// after 2.5 s or at their stream's end; Art-Net senders merged; sequence
// errors, rates and names. Time is given as device ticks, never waited for.
#include <gtest/gtest.h>

#include <vector>

#include "ethernet/UniverseSources.h"

namespace vela {
namespace {

// Every time in these tests is an offset from 100 seconds of device ticks, so At(2.5) is kStart
// plus 2.5 × kTicksPerSecond.
constexpr TDeviceTicks kStart = 100 * kTicksPerSecond;
constexpr uint32_t kIpA = 0x7F000002;
constexpr uint32_t kIpB = 0x7F000003;

TDeviceTicks At(double Seconds) { return kStart + static_cast<TDeviceTicks>(Seconds * kTicksPerSecond); }

// An sACN sender of one universe: numbers its packets as a sender does.
struct TSacnSender {
  // The CID is Id in every byte, so each Id is a separate sACN source. The name is "Src" followed
  // by the digit, so Id 2 gives "Src2". Every sender sends universe 58.
  TSacnSender(uint8_t Id, uint8_t Priority, std::vector<uint8_t> Levels) : Levels(std::move(Levels)) {
    Packet.Cid.fill(Id);
    Packet.Priority = Priority;
    Packet.Universe = 58;
    Name = {'S', 'r', 'c', static_cast<uint8_t>('0' + Id)};
  }
  // Copies Name and Levels in at each call, so a test may change Levels or Sequence between
  // packets. Sequence is a uint8_t, so after 255 the next packet carries 0.
  const TE131Packet& Next(uint8_t Options = 0) {
    Packet.SourceName = Name;
    Packet.Slots = Levels;
    Packet.Options = Options;
    Packet.Sequence = Sequence++;
    return Packet;
  }
  std::vector<uint8_t> Name;
  std::vector<uint8_t> Levels;
  TE131Packet Packet;
  uint8_t Sequence = 0;
};

// Copies the first Count merged levels. A null universe gives an empty vector, which fails the
// comparison instead of dereferencing null.
std::vector<uint8_t> LevelsOf(const TUniverseData* Universe, size_t Count) {
  return Universe ? std::vector<uint8_t>(Universe->Levels.begin(), Universe->Levels.begin() + Count)
                  : std::vector<uint8_t>();
}

// Equal priorities merge slot by slot, the higher level winning: a {40,0,9} and b {60,5,0} give
// {60,5,9}.
TEST(UniverseSources, SacnShowsTheHighestPriorityAndMergesEqualOnesHighestFirst) {
  TUniverseSources sources(TDataProtocol::Sacn);
  TSacnSender a(1, 100, {40, 0, 9});
  TSacnSender b(2, 100, {60, 5, 0});
  TSacnSender c(3, 120, {10, 10, 10});

  sources.TakeSacnData(a.Next(), kIpA, At(0));
  const TUniverseData* universe = sources.Universe(58);
  ASSERT_NE(universe, nullptr);
  EXPECT_EQ(universe->Status, TUniverseStatus::Live);
  EXPECT_EQ(LevelsOf(universe, 3), std::vector<uint8_t>({40, 0, 9}));

  sources.TakeSacnData(b.Next(), kIpB, At(0.1));
  EXPECT_EQ(universe->Status, TUniverseStatus::TwoSources);
  EXPECT_EQ(LevelsOf(universe, 3), std::vector<uint8_t>({60, 5, 9}));
  EXPECT_EQ(UniverseStatusText(universe->Status), QStringLiteral("two sources"));

  // A higher priority takes over alone, lower ones stay listed.
  sources.TakeSacnData(c.Next(), kIpB, At(0.2));
  EXPECT_EQ(universe->Status, TUniverseStatus::Live);
  EXPECT_EQ(universe->Priority, 120);
  EXPECT_EQ(LevelsOf(universe, 3), std::vector<uint8_t>({10, 10, 10}));
  EXPECT_EQ(universe->Sources.size(), 3u);

  // Its stream's end drops it at once, its last levels untaken.
  c.Levels = {200, 200, 200};
  // c is removed before its 200s merge, so the levels fall back to the a and b merge {60,5,9}.
  sources.TakeSacnData(c.Next(E131O_StreamTerminated), kIpB, At(0.3));
  EXPECT_EQ(universe->Sources.size(), 2u);
  EXPECT_EQ(universe->Status, TUniverseStatus::TwoSources);
  EXPECT_EQ(LevelsOf(universe, 3), std::vector<uint8_t>({60, 5, 9}));
}

// a is last heard at 0 s and b at 1 s. At 2.5 s a, silent exactly 2.5 s, is kept; at 2.6 s it is
// gone; at 3.6 s b goes too. A source goes only once more than 2.5 s has passed.
TEST(UniverseSources, SacnSourcesGoTwoAndAHalfSecondsAfterTheirLastPacket) {
  TUniverseSources sources(TDataProtocol::Sacn);
  TSacnSender a(1, 100, {40});
  TSacnSender b(2, 100, {60});
  sources.TakeSacnData(a.Next(), kIpA, At(0));
  sources.TakeSacnData(b.Next(), kIpB, At(1));
  sources.Expire(At(2.5));
  const TUniverseData* universe = sources.Universe(58);
  EXPECT_EQ(universe->Status, TUniverseStatus::TwoSources);
  sources.Expire(At(2.6));
  EXPECT_EQ(universe->Status, TUniverseStatus::Live);
  EXPECT_EQ(universe->Sources.front().Name, QStringLiteral("Src2"));
  sources.Expire(At(3.6));
  EXPECT_EQ(universe->Status, TUniverseStatus::NoData);
  EXPECT_TRUE(universe->Sources.empty());
  // The universe stays known, holding its last levels.
  EXPECT_EQ(sources.UniverseNumbers(), std::vector<uint16_t>({58}));
  EXPECT_EQ(universe->Levels[0], 60);
}

// The preview sender has the higher priority, 150, yet the universe has no data until the live
// sender comes, and then shows that sender's priority 100 and level 30.
TEST(UniverseSources, SacnPreviewDataIsListedButNotMerged) {
  TUniverseSources sources(TDataProtocol::Sacn);
  TSacnSender preview(1, 150, {99});
  TSacnSender live(2, 100, {30});
  sources.TakeSacnData(preview.Next(E131O_Preview), kIpA, At(0));
  const TUniverseData* universe = sources.Universe(58);
  EXPECT_EQ(universe->Status, TUniverseStatus::NoData);
  sources.TakeSacnData(live.Next(), kIpB, At(0.1));
  EXPECT_EQ(universe->Status, TUniverseStatus::Live);
  EXPECT_EQ(universe->Priority, 100);
  EXPECT_EQ(universe->Levels[0], 30);
  ASSERT_EQ(universe->Sources.size(), 2u);
  EXPECT_TRUE(universe->Sources[0].Preview);
}

// 11 repeated and 5, six behind, are refused. 14 after 11 is taken with 12 and 13 lost. 250 is 20
// behind 14 across the wrap and starts a new run. 0 after 250 loses 251 to 255.
TEST(UniverseSources, SacnPacketsOutOfOrderAreCountedAndNotTaken) {
  TUniverseSources sources(TDataProtocol::Sacn);
  TSacnSender a(1, 100, {1});
  struct Step {
    uint8_t sequence;
    uint8_t level;
    bool taken;
  };
  const Step steps[] = {
      {10, 1, true},   // first
      {11, 2, true},   // next
      {11, 3, false},  // repeated
      {5, 4, false},   // 6 behind
      {14, 5, true},   // two lost
      {250, 6, true},  // 20 behind: a new run
      {0, 7, true},    // past the wrap, 5 lost
  };
  for (const Step& step : steps) {
    a.Levels = {step.level};
    a.Sequence = step.sequence;
    EXPECT_EQ(sources.TakeSacnData(a.Next(), kIpA, At(0)) != nullptr, step.taken) << int(step.sequence);
  }
  const TDataSource& source = sources.Universe(58)->Sources.front();
  EXPECT_EQ(source.Levels[0], 7);
  // Each of the five irregular steps counts one error, losses add 2 + 5 = 7, and only the five
  // taken packets count in Packets.
  EXPECT_EQ(source.SequenceErrors, 5u);
  EXPECT_EQ(source.PacketsLost, 7u);
  EXPECT_EQ(source.Packets, 5u);
}

// Both senders send universe 0x13 and merge highest first, {40,0} and {60,5} giving {60,5}. A name
// given to an address shows on its source, whether it is given before or after that address's data
// is heard.
TEST(UniverseSources, ArtNetSendersMergeHighestFirstAndGoAfterTheirTimeOut) {
  TUniverseSources sources(TDataProtocol::ArtNet);
  const std::vector<uint8_t> levelsA = {40, 0};
  const std::vector<uint8_t> levelsB = {60, 5};
  const TArtDmx fromA{1, 0, 0x13, levelsA};
  const TArtDmx fromB{1, 1, 0x13, levelsB};
  sources.NameArtNetNode(kIpB, QStringLiteral("Rack B"));
  sources.TakeArtDmx(fromA, kIpA, At(0));
  const TUniverseData* universe = sources.Universe(0x13);
  ASSERT_NE(universe, nullptr);
  EXPECT_EQ(universe->Status, TUniverseStatus::Live);
  sources.TakeArtDmx(fromB, kIpB, At(1));
  EXPECT_EQ(universe->Status, TUniverseStatus::TwoSources);
  EXPECT_EQ(LevelsOf(universe, 2), std::vector<uint8_t>({60, 5}));
  EXPECT_EQ(universe->FindSource(kIpB)->Name, QStringLiteral("Rack B"));
  sources.NameArtNetNode(kIpA, QStringLiteral("Desk"));
  EXPECT_EQ(universe->FindSource(kIpA)->Name, QStringLiteral("Desk"));

  // A, silent 3.5 s, has gone, while B, silent 2.5 s, stays. At 4.5 s B has been silent 3.5 s and
  // goes too.
  sources.Expire(At(3.5));
  EXPECT_EQ(universe->Status, TUniverseStatus::Live);
  EXPECT_EQ(universe->Sources.front().Ip, kIpB);
  sources.Expire(At(4.5));
  EXPECT_EQ(universe->Status, TUniverseStatus::NoData);
}

// The pool key puts the group in the high byte, so 3 << 8 | 9 is 777. The merge takes the higher
// level of each slot and keeps A's third level 7, which B does not send, giving {60,5,7}.
TEST(UniverseSources, PoolSendersMergeAsArtNetsAndEachModelTakesOnlyItsOwnProtocol) {
  TUniverseSources pool(TDataProtocol::Pool);
  const std::vector<uint8_t> levelsA = {40, 0, 7};
  const std::vector<uint8_t> levelsB = {60, 5};
  const uint16_t group3universe9 = 3 << 8 | 9;
  ASSERT_NE(pool.TakePoolLevels(group3universe9, kIpA, levelsA, At(0)), nullptr);
  const TUniverseData* universe = pool.TakePoolLevels(group3universe9, kIpB, levelsB, At(1));
  ASSERT_NE(universe, nullptr);
  EXPECT_EQ(universe->Status, TUniverseStatus::TwoSources);
  EXPECT_EQ(LevelsOf(universe, 3), std::vector<uint8_t>({60, 5, 7}));
  pool.Expire(At(3.5));
  EXPECT_EQ(universe->Status, TUniverseStatus::Live);
  // A pool model refuses Art-Net data, and an Art-Net model refuses pool levels; each returns null
  // and creates no universe.
  EXPECT_EQ(pool.TakeArtDmx({1, 0, 0x13, levelsB}, kIpA, At(4)), nullptr);
  TUniverseSources artNet(TDataProtocol::ArtNet);
  EXPECT_EQ(artNet.TakePoolLevels(group3universe9, kIpA, levelsA, At(0)), nullptr);
  EXPECT_EQ(artNet.UniverseCount(), 0u);
}

// Unlike sACN, the late 3 is still counted: all eight packets count in Packets, while only 1→4 and
// the late 3 count as errors.
TEST(UniverseSources, ArtNetSequenceGapsAreCountedAndSequenceZeroIsNotChecked) {
  TUniverseSources sources(TDataProtocol::ArtNet);
  const std::vector<uint8_t> levels = {1, 2};
  for (const uint8_t sequence : {254, 255, 1, 4, 3, 0, 0, 5}) sources.TakeArtDmx({sequence, 0, 7, levels}, kIpA, At(0));
  const TDataSource& source = sources.Universe(7)->Sources.front();
  // 255 is followed by 1; 1 to 4 loses two; 3 comes late; 4 to 5 is in order across the zeros.
  EXPECT_EQ(source.SequenceErrors, 2u);
  EXPECT_EQ(source.PacketsLost, 2u);
  EXPECT_EQ(source.Packets, 8u);
}

// While the levels keep changing, only the newly heard universe raises a notice. The second notice
// comes when Expire at 10 s removes the long-silent source.
TEST(UniverseSources, RatesAndChangeNotices) {
  TUniverseSources sources(TDataProtocol::Sacn);
  int notices = 0;
  sources.OnUniverseChanged = [&](const TUniverseData&) { ++notices; };
  TSacnSender a(1, 100, {1});
  // 44 packets a second for two seconds: one notice when the universe is
  // first heard, none for the levels that follow.
  for (int i = 0; i <= 88; ++i) {
    a.Levels = {static_cast<uint8_t>(i)};
    sources.TakeSacnData(a.Next(), kIpA, At(i / 44.0));
  }
  EXPECT_EQ(notices, 1);
  // 89 packets 1/44 s apart over two seconds give a rate near 44.
  EXPECT_NEAR(sources.Universe(58)->Sources.front().PacketsPerSecond(), 44.0, 0.5);
  sources.Expire(At(10));
  EXPECT_EQ(notices, 2);
}

// Universe lists hold 16-bit big-endian numbers, so 0x00,0x3A is 58. The announced list is the
// sorted union of both pages, with 58, which is on both, given once.
TEST(UniverseSources, DiscoveryPagesGiveTheAnnouncedUniverses) {
  TUniverseSources sources(TDataProtocol::Sacn);
  const std::vector<uint8_t> page0 = {0x00, 0x01, 0x00, 0x3A};  // 1, 58
  const std::vector<uint8_t> page1 = {0x00, 0x3A, 0x01, 0x00};  // 58, 256
  TE131Packet packet;
  packet.Kind = TE131Kind::Discovery;
  packet.LastPage = 1;
  packet.UniverseList = page0;
  sources.TakeSacnDiscovery(packet, At(0));
  packet.Page = 1;
  packet.UniverseList = page1;
  sources.TakeSacnDiscovery(packet, At(0));
  EXPECT_EQ(sources.AnnouncedUniverses(), std::vector<uint16_t>({1, 58, 256}));
}

}  // namespace
}  // namespace vela
