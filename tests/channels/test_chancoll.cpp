// The channel set: sorted and selection order, bits, searching, and the
// stream form.
#include <gtest/gtest.h>

#include "ChannelFixtures.h"
#include "channels/ChannelTypes.h"
#include "framework/sstreams.h"

namespace vela::testing {
namespace {

// Channels in sorted order, as ForEach visits them.
std::vector<uint16_t> Sorted(const TChanColl& c) {
  std::vector<uint16_t> v;
  c.ForEach([&v](const TChanEntry& e) { v.push_back(e.Channel); });
  return v;
}

// Channels in selection order, index 0 first.
std::vector<uint16_t> Order(const TChanColl& c) {
  std::vector<uint16_t> v;
  for (int i = 0; i < c.Count(); ++i) v.push_back(c.ChannelAtOrder(i));
  return v;
}

// Channels whose bit is set: channel ch is bit ch-1, so the loop runs from 1 through MaxChan.
std::vector<uint16_t> Bits(const TChanColl& c) {
  std::vector<uint16_t> v;
  for (int ch = 1; ch <= c.MaxChan(); ++ch)
    if (c.ActiveArr().Bit(ch - 1)) v.push_back(static_cast<uint16_t>(ch));
  return v;
}

TEST(ChanColl, KeepsChannelOrderSelectionOrderAndBitsTogether) {
  Owned<TChanColl> c(SNew<TChanColl>(16));
  // Inserting 5, 2 and 9 gives the sorted list 2, 5, 9 and the selection order 5, 2, 9. LevelAt
  // uses the sorted index, so LevelAt(1) is channel 5's 50. OrderIndexOf uses the selection order,
  // so channel 9 is at 2.
  c->Insert(5, 50);
  c->Insert(2, 20);
  c->Insert(9, 90);
  EXPECT_EQ(Sorted(*c), (std::vector<uint16_t>{2, 5, 9}));
  EXPECT_EQ(Order(*c), (std::vector<uint16_t>{5, 2, 9}));
  EXPECT_EQ(Bits(*c), (std::vector<uint16_t>{2, 5, 9}));
  EXPECT_EQ(c->LevelAt(1), 50);
  EXPECT_EQ(c->OrderIndexOf(9), 2);

  // Deleting removes the channel from the sorted list, the selection order and the bits alike, and
  // OrderIndexOf then returns -1 for it.
  c->Delete(2);
  EXPECT_EQ(Sorted(*c), (std::vector<uint16_t>{5, 9}));
  EXPECT_EQ(Order(*c), (std::vector<uint16_t>{5, 9}));
  EXPECT_EQ(Bits(*c), (std::vector<uint16_t>{5, 9}));
  EXPECT_EQ(c->OrderIndexOf(2), -1);

  c->Delete(7);  // not held: nothing
  EXPECT_EQ(c->Count(), 2);
}

TEST(ChanColl, InsertOfAHeldOrInvalidChannelChangesNothing) {
  Owned<TChanColl> c(SNew<TChanColl>(16));
  c->Insert(4, 40);
  // CollDirty is cleared so that any change made by the refused inserts would show up.
  c->CollDirty = false;
  struct Case {
    uint16_t channel;
    const char* why;
  };
  for (const Case& k : {Case{4, "held"}, Case{0, "channel 0"}, Case{17, "above MaxChan"}}) {
    c->Insert(k.channel, 99);
    EXPECT_EQ(c->Count(), 1) << k.why;
    EXPECT_FALSE(c->CollDirty) << k.why;
  }
  EXPECT_EQ(c->LevelAt(0), 40);
  EXPECT_TRUE(c->IsSelected(4));
  EXPECT_FALSE(c->IsSelected(0));
  EXPECT_FALSE(c->IsSelected(17));
}

TEST(ChanColl, SearchGivesTheFoundOrTheInsertIndex) {
  Owned<TChanColl> c(SNew<TChanColl>(600));
  for (uint16_t ch : {10, 20, 300, 512}) c->Insert(ch, 0);
  struct Case {
    uint16_t channel;
    bool found;
    int index;
  };
  // A miss gives the index where the channel would be inserted: 1 goes at 0, 15 between 10 and 20
  // at 1, 400 between 300 and 512 at 3, and 600 after the last at 4.
  for (const Case& k : {Case{10, true, 0}, Case{512, true, 3}, Case{1, false, 0}, Case{15, false, 1},
                        Case{400, false, 3}, Case{600, false, 4}}) {
    int index = -1;
    EXPECT_EQ(c->ChSearch(k.channel, index), k.found) << k.channel;
    EXPECT_EQ(index, k.index) << k.channel;
  }
}

TEST(ChanColl, ReadsOutsideTheHeldChannelsGiveZero) {
  Owned<TChanColl> c(SNew<TChanColl>(16));
  c->Insert(3, 30);
  c->Deleteall();
  // The emptied buffer still has channel 3 in its first slot.
  EXPECT_EQ(c->ChannelAt(0), 0);
  EXPECT_EQ(c->LevelAt(0), 0);
  EXPECT_EQ(c->ChannelAtOrder(0), 0);
  // An index of -1 also gives 0, and the deleted channel's bit is cleared.
  EXPECT_EQ(c->ChannelAt(-1), 0);
  EXPECT_FALSE(c->IsSelected(3));
}

TEST(ChanColl, LoweringMaxChanDropsTheChannelsAboveIt) {
  Owned<TChanColl> c(SNew<TChanColl>(32));
  for (uint16_t ch : {30, 3, 20, 10}) c->Insert(ch, 1);
  // Channels 30 and 20 are above the new maximum of 15, so they leave both lists. Afterwards 15 is
  // accepted and 16 is refused.
  c->SetMaxChan(15);
  EXPECT_EQ(Sorted(*c), (std::vector<uint16_t>{3, 10}));
  EXPECT_EQ(Order(*c), (std::vector<uint16_t>{3, 10}));
  c->Insert(15, 1);
  c->Insert(16, 1);
  EXPECT_EQ(Sorted(*c), (std::vector<uint16_t>{3, 10, 15}));
}

TEST(ChanColl, DisplayTextCountsTheChannels) {
  Owned<TChanColl> c(SNew<TChanColl>(16));
  c->Insert(1, 0);
  c->Insert(2, 0);
  EXPECT_EQ(c->FF(FK_Text, 0), QStringLiteral("2 Channels"));
}

TEST(ChanColl, StreamFormIsByteExactAndReadsBack) {
  Owned<TChanColl> c(SNew<TChanColl>(16));
  c->FocusedChannel = 7;
  c->Insert(5, 10);
  c->Insert(2, 20);
  QByteArray expected;
  // After the object header come FocusedChannel, MaxChan and Count, then the entries in sorted
  // order, then the selection order, and last the sub collection word.
  expected += LE32(kChanCollType);          // object type 901
  expected += QByteArray(1, '\0');          // name: empty string
  expected += LE32(0);                      // status bits
  expected += LE32(0);                      // dirty status-data bits
  expected += LE16(7);                      // FocusedChannel
  expected += LE16(16);                     // MaxChan
  expected += LE32(2);                      // Count
  expected += LE16(2) + QByteArray(1, 20);  // entry: channel 2, level 20
  expected += LE16(5) + QByteArray(1, 10);  // entry: channel 5, level 10
  expected += LE16(5);                      // selection order: 5
  expected += LE16(2);                      // then 2
  expected += LE32(0);                      // no sub collection
  EXPECT_EQ(PutBytes(c.get()), expected);

  // Reading the expected bytes back must restore the focus, the maximum, both orders, the bits and
  // the levels.
  Owned<TSobject> read(GetObject(expected));
  ASSERT_TRUE(read && read->InheritsFrom(TChanColl::StaticClass()));
  auto* copy = static_cast<TChanColl*>(read.get());
  EXPECT_EQ(copy->FocusedChannel, 7);
  EXPECT_EQ(copy->MaxChan(), 16);
  EXPECT_EQ(Sorted(*copy), (std::vector<uint16_t>{2, 5}));
  EXPECT_EQ(Order(*copy), (std::vector<uint16_t>{5, 2}));
  EXPECT_EQ(Bits(*copy), (std::vector<uint16_t>{2, 5}));
  EXPECT_EQ(copy->LevelAt(0), 20);
}

TEST(ChanColl, InconsistentStreamDataIsRefused) {
  // Builds a stream with only MaxChan, Count, the entries and the order varying, so each case
  // below breaks exactly one rule.
  auto stream = [](uint16_t max, uint32_t count, QByteArray entries, QByteArray order) {
    return LE32(kChanCollType) + QByteArray(1, '\0') + LE32(0) + LE32(0) + LE16(0) + LE16(max) + LE32(count) + entries +
           order + LE32(0);
  };
  const QByteArray e2 = LE16(2) + QByteArray(1, 0);
  const QByteArray e5 = LE16(5) + QByteArray(1, 0);
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  for (const Case& k : {Case{"count above MaxChan", stream(1, 2, e2 + e5, LE16(2) + LE16(5))},
                        Case{"entries out of order", stream(16, 2, e5 + e2, LE16(5) + LE16(2))},
                        Case{"channel above MaxChan", stream(4, 2, e2 + e5, LE16(2) + LE16(5))},
                        Case{"order names another channel", stream(16, 2, e2 + e5, LE16(2) + LE16(9))},
                        Case{"too short", stream(16, 2, e2, QByteArray())}}) {
    // Each inconsistent stream must raise EStreamReadError instead of yielding an object.
    EXPECT_THROW(Owned<TSobject>(GetObject(k.bytes)), EStreamReadError) << k.what;
  }
}

}  // namespace
}  // namespace vela::testing
