// Selection operations of TActiveColl and the notifications each change
// sends.
#include <gtest/gtest.h>

#include <array>

#include "ChannelFixtures.h"

namespace vela::testing {
namespace {

// Tests the selection operations of TActiveColl: adding, removing, toggling and replacing
// channels, Thru ranges, selections built from levels, byte buffers, word arrays and fields,
// copying and loading from other collections, the SelInfo text, and the notifications and status
// marks each change produces. Order lists channels in selection order through ChannelAtOrder,
// while Sorted walks ForEach, which the expected results show ascending. The Selection fixture
// attaches a 32-byte level buffer to a 32-channel collection. The notification test registers a
// TEventLog with the global view collection and the OnSelChanged callback, then records every
// message a change sends, together with its sender.
std::vector<uint16_t> Order(const TChanColl& c) {
  std::vector<uint16_t> v;
  for (int i = 0; i < c.Count(); ++i) v.push_back(c.ChannelAtOrder(i));
  return v;
}

std::vector<uint16_t> Sorted(const TChanColl& c) {
  std::vector<uint16_t> v;
  c.ForEach([&v](const TChanEntry& e) { v.push_back(e.Channel); });
  return v;
}

// A selection of 32 channels over a level buffer.
struct Selection {
  // The buffer is zeroed first, so only levels a test sets count as levels.
  Selection() : coll(SNew<TActiveColl>(32)) {
    levels.fill(0);
    coll->SetField(levels);
  }
  std::array<uint8_t, 32> levels;
  // Declared after levels, so the collection is destroyed before the buffer it points into.
  Owned<TActiveColl> coll;
};

TEST(Selection, AddRemoveSelectAndToggleKeepTheActiveChannel) {
  Selection s;
  TActiveColl& c = *s.coll;
  c.AddChannelName(5, true);
  c.AddChannelName(3, true);
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{5, 3}));
  EXPECT_EQ(c.ActiveChan(), 3);
  EXPECT_EQ(c.LastChan(), 3);

  // Removing the active channel leaves no active channel, even though 5 is still held.
  c.RemoveChannelName(3, true);  // the active one: no active channel is left
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{5}));
  EXPECT_EQ(c.ActiveChan(), 0);

  c.ToggleSelected(5, true);  // held: removed
  c.ToggleSelected(8, true);  // neither held nor active: added
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{8}));
  EXPECT_EQ(c.ActiveChan(), 8);

  // SelectChannelName replaces the whole selection, so 8 is dropped.
  c.SelectChannelName(12, true);
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{12}));
  EXPECT_EQ(c.ActiveChan(), 12);

  // Channel 0 empties the selection rather than selecting anything.
  c.SelectChannelName(0, true);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.ActiveChan(), 0);

  // Names beyond the channel count are refused.
  c.AddChannelName(33, true);
  c.SelectChannelName(40, true);
  EXPECT_EQ(c.Count(), 0);
}

TEST(Selection, ThruSelectsOrDeselectsTheRangeFromTheLastChannel) {
  struct Case {
    const char* what;
    std::vector<uint16_t> start;  // added in this order; the last is the last channel
    uint16_t removed;             // then removed (not the active one), 0 for none
    int32_t target;
    bool ifValue;
    std::vector<uint16_t> zeroLevels;
    std::vector<uint16_t> order;
    uint16_t active;
  };
  const Case cases[] = {
      {"down from 10 to 7", {10}, 0, 7, false, {}, {10, 9, 8, 7}, 7},
      {"up from 7 to 10", {7}, 0, 10, false, {}, {7, 8, 9, 10}, 10},
      {"to itself", {7}, 0, 7, false, {}, {7}, 7},
      {"last channel removed: the range is deselected", {2, 3, 4, 5, 6}, 3, 5, false, {}, {2, 6}, 5},
      {"if value: zero levels stay out", {4}, 0, 8, true, {6}, {4, 5, 7, 8}, 8},
      {"if value: the last channel itself at zero", {4}, 0, 6, true, {4}, {5, 6}, 6},
  };
  for (const Case& k : cases) {
    Selection s;
    s.levels.fill(100);
    // Zero levels are written after the fill of 100, so only the listed channels are at 0.
    for (uint16_t z : k.zeroLevels) s.levels[z - 1] = 0;
    TActiveColl& c = *s.coll;
    for (uint16_t ch : k.start) c.AddChannelName(ch, true);
    if (k.removed != 0) c.RemoveChannelName(k.removed, true);
    c.Thru(k.target, true, k.ifValue);
    EXPECT_EQ(Order(c), k.order) << k.what;
    EXPECT_EQ(c.ActiveChan(), k.active) << k.what;
  }
}

TEST(Selection, ThruWithoutALastChannelDoesNothing) {
  Selection s;
  // No channel was ever added, so there is no last channel to start a range from.
  s.coll->Thru(9, true);
  EXPECT_EQ(s.coll->Count(), 0);
  EXPECT_EQ(s.coll->ActiveChan(), 0);
}

TEST(Selection, SelectionsFromLevelsAndLists) {
  Selection s;
  TActiveColl& c = *s.coll;
  s.levels[1] = 10;  // channel 2
  s.levels[6] = 70;  // channel 7
  // All takes every channel with a nonzero level, and the highest one, 7, becomes active.
  c.All();
  EXPECT_EQ(Sorted(c), (std::vector<uint16_t>{2, 7}));
  EXPECT_EQ(c.ActiveChan(), 7);

  const uint8_t buf[4] = {1, 0, 1, 0};
  // With a buffer, the nonzero entries of that buffer pick the channels instead of the levels:
  // entries 0 and 2 are channels 1 and 3.
  c.All(buf, 4);
  EXPECT_EQ(Sorted(c), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(c.ActiveChan(), 3);

  // Invert adds only channels that have a level, so 2 and 7 join while 4, 5 and the rest stay out.
  c.Invert();  // 1 and 3 leave, 2 and 7 (with levels) join
  EXPECT_EQ(Sorted(c), (std::vector<uint16_t>{2, 7}));
  EXPECT_EQ(c.ActiveChan(), 7);

  const uint16_t words[] = {20, 4, 11};
  // The words keep their given order, and the last one, 11, becomes active.
  c.SetWordArray(true, false, words, 3);
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{20, 4, 11}));
  EXPECT_EQ(c.ActiveChan(), 11);
  // Only the first two words, 20 and 4, are used and removed; 11 stays held, but no channel is
  // active.
  c.SetWordArray(false, true, words, 2);
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{11}));
  EXPECT_EQ(c.ActiveChan(), 0);

  const uint8_t field[8] = {0, 5, 5, 0, 5, 0, 0, 5};
  c.ActivateFromField(nullptr, false, true, field, 8);  // balance: only 2 has a level of its own
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{2}));
  c.ActivateFromField(nullptr, true, false, field, 8);
  // Channels 2, 3, 5 and 8 are the nonzero entries of the field, and the highest one, 8, becomes
  // active.
  EXPECT_EQ(Sorted(c), (std::vector<uint16_t>{2, 3, 5, 8}));
  EXPECT_EQ(c.ActiveChan(), 8);

  c.ActivateMeOnly(6);
  EXPECT_EQ(Order(c), (std::vector<uint16_t>{6}));
  EXPECT_EQ(c.ActiveChan(), 6);

  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

TEST(Selection, CopyContentFollowsTheOtherSelectionOrder) {
  Selection a;
  Selection b;
  for (uint16_t ch : {9, 2, 5}) a.coll->AddChannelName(ch, true);
  b.coll->AddChannelName(30, true);
  // b's own channel 30 is dropped, and a's order 9, 2, 5 is copied, with 5 active.
  b.coll->CopyContent(*a.coll, true, true, false);
  EXPECT_EQ(Order(*b.coll), (std::vector<uint16_t>{9, 2, 5}));
  EXPECT_EQ(b.coll->ActiveChan(), 5);
  b.coll->CopyContent(*a.coll, false, false, false);  // removes them again
  EXPECT_EQ(b.coll->Count(), 0);
}

TEST(Selection, LoadChannelsTakesTheLevelsOfAnotherCollection) {
  Selection s;
  // Every level starts at 9, so channel 1 reading 0 afterwards shows that the buffer was cleared
  // before loading.
  s.levels.fill(9);
  Owned<TChanColl> preset(SNew<TChanColl>(32));
  preset->Insert(3, 200);
  preset->Insert(4, 0);  // a zero level is loaded as 1
  s.coll->LoadChannels(*preset, false);
  EXPECT_EQ(s.levels[2], 200);
  EXPECT_EQ(s.levels[3], 1);
  EXPECT_EQ(s.levels[0], 0);  // cleared first
}

TEST(Selection, SelInfoNamesTheActiveChannelAndItsLevel) {
  struct Case {
    std::vector<uint16_t> channels;
    uint8_t level;
    const char* text;
  };
  for (const Case& k :
       {Case{{12}, 128, "C 12 Level 50"}, Case{{12}, 255, "C 12 Level  F"}, Case{{3, 12}, 1, "G 12 Level []"},
        Case{{12}, 13, "C 12 Level  5"}, Case{{12}, 0, "C 12 Level   "}}) {
    Selection s;
    s.levels[11] = k.level;
    for (uint16_t ch : k.channels) s.coll->AddChannelName(ch, true);
    EXPECT_EQ(s.coll->SelInfo(false), QString::fromLatin1(k.text));
  }
  Selection none;
  // Without an active channel the text is a null QString.
  EXPECT_EQ(none.coll->SelInfo(false), QString());
}

// Every notification a change sends, in order: "sel" for OnSelChanged, else
// the broadcast number and its first parameter.
struct TEventLog : TViewReceiver {
  void ViewNotify(TViewNotify& N) override {
    // A broadcast is logged as its number and P1, such as "34071:10".
    events.push_back(std::to_string(N.Msg) + ":" + std::to_string(N.P1));
    senders.push_back(N.Sender);
  }
  std::vector<std::string> events;
  std::vector<TSobject*> senders;
};

TEST(Selection, NotificationsOfEachChange) {
  ViewCollectionScope scope;
  struct Case {
    const char* what;
    std::function<void(TActiveColl&)> prepare;
    std::function<void(TActiveColl&)> change;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"add a channel", nullptr, [](TActiveColl& c) { c.AddChannelName(5, true); }, {"sel", "34071:0"}},
      {"select one alone (the active channel is forced)",
       nullptr,
       [](TActiveColl& c) { c.SelectChannelName(5, true); },
       {"sel", "34071:0", "sel", "34071:0"}},
      {"focus", nullptr, [](TActiveColl& c) { c.SetFocused(); }, {"sel", "34071:0", "34070:0"}},
      {"levels of the selection",
       [](TActiveColl& c) { c.AddChannelName(5, true); },
       [](TActiveColl& c) { c.SetAllLevels(128); },
       {"34072:0", "34071:0"}},
      {"joystick",
       [](TActiveColl& c) { c.AddChannelName(5, true); },
       [](TActiveColl& c) { c.SetJoylevel(10); },
       {"34072:0", "34071:10"}},
      {"server image: no broadcasts of its own",
       [](TActiveColl& c) { c.SetIsServerImage(true); },
       [](TActiveColl& c) {
         c.AddChannelName(5, true);
         c.SetFocused();
       },
       // the set change stays pending in a server image, so it is told again
       {"sel", "sel", "sel"}},
      {"temporary: nothing at all",
       [](TActiveColl& c) { c.IsTemporary = true; },
       [](TActiveColl& c) {
         c.AddChannelName(5, true);
         c.SetFocused();
         c.SetAllLevels(9);
       },
       {}},
  };
  for (const Case& k : cases) {
    // A fresh collection for each case; prepare runs before the log is registered, so its own
    // notifications are not recorded.
    Owned<TActiveColl> c(SNew<TActiveColl>(16));
    if (k.prepare) k.prepare(*c);
    TEventLog log;
    // The log is registered only for these three numbers.
    TheViewCollection()->InsertView(&log, {VM_CollFocused, VM_JoyLevel, VM_LevelsChanged});
    c->SetOnSelChanged([&log](TSobject* sender) {
      log.events.push_back("sel");
      log.senders.push_back(sender);
    });
    k.change(*c);
    EXPECT_EQ(log.events, k.events) << k.what;
    // Every recorded notification, callback or broadcast, must name the collection as sender.
    for (TSobject* sender : log.senders) EXPECT_EQ(sender, c.get()) << k.what;
  }
}

TEST(Selection, AChangeMarksTheStatusDataForSubscribers) {
  Owned<TActiveColl> c(SNew<TActiveColl>(16));
  // A new collection starts with the status data not dirty, so the later true comes from
  // AddChannelName.
  EXPECT_FALSE(c->IsStatusDataDirty(TDtBits{DT_1}));
  c->AddChannelName(2, true);
  EXPECT_TRUE(c->IsStatusDataDirty(TDtBits{DT_1}));
}

}  // namespace
}  // namespace vela::testing
