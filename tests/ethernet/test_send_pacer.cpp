// The pacing of sent universes: a change at once, no stream above 44 packets
// a second, an unchanged stream again once a second, sequence numbers per
// stream, and the closing packets' numbers.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ethernet/SendPacer.h"

namespace vela {
namespace {

constexpr TDeviceTicks kMs = kTicksPerSecond / 1000;

std::array<uint8_t, 512> Levels(uint8_t Value) {
  std::array<uint8_t, 512> levels{};
  levels.fill(Value);
  return levels;
}

TEST(SendPacer, AChangeGoesAtOnceButAtMost44PacketsASecond) {
  TSendPacer pacer;
  const TSendStreamKey key{58, 0};
  TDeviceTicks now = 1000 * kMs;
  ASSERT_TRUE(pacer.Offer(key, Levels(10), now)) << "a new stream goes at once";
  EXPECT_EQ(pacer.Sent(key, now), 1);
  // A change 5 ms later waits until 1/44 s has passed since that packet.
  EXPECT_FALSE(pacer.Offer(key, Levels(20), now + 5 * kMs));
  EXPECT_TRUE(pacer.Due(now + 20 * kMs).empty());
  EXPECT_EQ(pacer.Due(now + kSendMinInterval), std::vector<TSendStreamKey>{key});
  EXPECT_EQ(pacer.Levels(key)[0], 20) << "the newest levels go";
  EXPECT_EQ(pacer.Sent(key, now + kSendMinInterval), 2);
  // Offering the same levels again sends nothing; a change after the wait goes at once.
  EXPECT_FALSE(pacer.Offer(key, Levels(20), now + 200 * kMs));
  EXPECT_TRUE(pacer.Offer(key, Levels(30), now + 200 * kMs));

  // Changing levels offered every millisecond for a second: at most 44 packets.
  TSendPacer busy;
  int packets = 0;
  for (int ms = 0; ms < 1000; ++ms) {
    const TDeviceTicks t = ms * kMs;
    bool send = busy.Offer(key, Levels(static_cast<uint8_t>(ms)), t);
    send = send || !busy.Due(t).empty();
    if (send) {
      busy.Sent(key, t);
      ++packets;
    }
  }
  EXPECT_LE(packets, kSendMaxPerSecond);
  EXPECT_GE(packets, kSendMaxPerSecond - 1);
}

TEST(SendPacer, AnUnchangedStreamIsSentAgainOnceASecondAndStreamsCountApart) {
  TSendPacer pacer;
  const TSendStreamKey a{1, 0};
  const TSendStreamKey b{1, 0x7F000005};  // the same universe to one address
  ASSERT_TRUE(pacer.Offer(a, Levels(1), 0));
  ASSERT_TRUE(pacer.Offer(b, Levels(1), 0));
  EXPECT_EQ(pacer.Sent(a, 0), 1);
  EXPECT_EQ(pacer.Sent(b, 0), 1);
  EXPECT_EQ(pacer.Sent(a, 0), 2);
  EXPECT_TRUE(pacer.Due(999 * kMs).empty());
  EXPECT_EQ(pacer.NextDue(), kSendKeepAlive);
  EXPECT_EQ(pacer.Due(kSendKeepAlive), (std::vector<TSendStreamKey>{a, b}));
  EXPECT_EQ(pacer.Sent(b, kSendKeepAlive), 2);
  EXPECT_EQ(pacer.Sent(a, kSendKeepAlive), 3);
  // The sequence runs 1..255 and then starts at 1 again (0 means "not numbered").
  for (int i = 3; i < 255; ++i) pacer.Sent(a, kSendKeepAlive);
  EXPECT_EQ(pacer.NextSequence(a), 1);
  EXPECT_EQ(pacer.Sent(a, kSendKeepAlive), 1);
}

TEST(SendPacer, AStoppedStreamGivesItsLastLevelsAndTheClosingPacketsNumbers) {
  TSendPacer pacer;
  const TSendStreamKey key{7, 0};
  std::array<uint8_t, 24> short_{};
  short_[3] = 99;
  ASSERT_TRUE(pacer.Offer(key, short_, 0));
  EXPECT_EQ(pacer.Count(key), 24);
  pacer.Sent(key, 0);
  pacer.Sent(key, kSendKeepAlive);
  const TSendPacer::TEnding ending = pacer.Stop(key, 3);
  EXPECT_EQ(ending.Count, 24);
  EXPECT_EQ(ending.Levels[3], 99);
  EXPECT_EQ(ending.Sequences, (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_TRUE(pacer.Empty());
  EXPECT_EQ(pacer.NextDue(), kNeverTicks);
  EXPECT_TRUE(pacer.Stop(key, 3).Sequences.empty()) << "a stream stops once";
  // Started again, it goes on counting.
  ASSERT_TRUE(pacer.Offer(key, short_, 2 * kSendKeepAlive));
  EXPECT_EQ(pacer.Sent(key, 2 * kSendKeepAlive), 6);
}

}  // namespace
}  // namespace vela
