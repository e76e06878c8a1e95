// Level arithmetic, the joystick, the level hook and the command message.
#include <gtest/gtest.h>

#include <array>

#include "ChannelFixtures.h"
#include "browser/InpBox.h"
#include "browser/InpEntry.h"

namespace vela::testing {
namespace {

// Tests the level arithmetic of TActiveColl: percent conversion and its two-character text,
// setting, stepping and scaling the levels of held channels, the joystick, clearing, the
// LevelRequest hook, range checks on the level buffer and the command message. The Levels fixture
// attaches a 16-byte buffer to a 16-channel collection through SetField, and Hold writes start
// levels into that buffer and adds the channels, so each test reads its results straight from the
// array. Command tests go through SendCommand, which dispatches a TObjectMessage and hands it back
// so the fields the collection rewrote show whether the command was consumed.
struct Levels {
  // The whole buffer is zeroed before SetField, so channels that are not held read as 0 in every
  // check.
  Levels() : coll(SNew<TActiveColl>(16)) {
    levels.fill(0);
    coll->SetField(levels);
  }
  // Selects the channels with the given levels.
  void Hold(std::initializer_list<std::pair<uint16_t, uint8_t>> channels) {
    for (auto [ch, level] : channels) {
      // Channels are 1-based and the buffer is 0-based: channel 2 is levels[1].
      levels[ch - 1] = level;
      // Channels are added in the order listed, so the last pair becomes the active channel.
      coll->AddChannelName(ch, true);
    }
  }
  // Declared before coll, so it is destroyed after the collection that points into it.
  std::array<uint8_t, 16> levels;
  Owned<TActiveColl> coll;
};

TEST(Levels, PercentConversionsRoundHalvesToEven) {
  struct Case {
    int32_t level;
    int32_t percent;
    const char* twoChars;
  };
  // Level to percent is level x 100 / 255 rounded: 2 gives 0.78 and so 1, 13 gives 5.1 and so 5,
  // 128 gives 50.2 and so 50, 254 gives 99.6 and so 100. Level 1 still rounds to 0 % but shows
  // "[]" rather than blanks, and both 254 and 255 show " F".
  for (const Case& k : {Case{0, 0, "  "}, Case{1, 0, "[]"}, Case{2, 1, " 1"}, Case{13, 5, " 5"}, Case{128, 50, "50"},
                        Case{253, 99, "99"}, Case{254, 100, " F"}, Case{255, 100, " F"}}) {
    EXPECT_EQ(LevelToPercent(k.level), k.percent) << k.level;
    EXPECT_EQ(TwoCharLevelText(static_cast<uint8_t>(k.level)), QString::fromLatin1(k.twoChars)) << k.level;
  }
  // p x 255 / 100 falls on a half for every odd multiple of 10.
  struct Back {
    int32_t percent;
    int32_t level;
  };
  // Worked halves: 10 % is 25.5 and rounds to the even 26, 30 % is 76.5 and rounds to 76, 90 % is
  // 229.5 and rounds to 230; 1 % is 2.55 and rounds to 3.
  for (const Back& k : {Back{0, 0}, Back{10, 26}, Back{30, 76}, Back{50, 128}, Back{70, 178}, Back{90, 230},
                        Back{100, 255}, Back{1, 3}}) {
    EXPECT_EQ(PercentToLevel(k.percent), k.level) << k.percent;
  }
}

TEST(Levels, SetAllLevelsAndAtPercentOnlyForHeldChannelsAndValidValues) {
  struct Case {
    const char* what;
    std::function<void(TActiveColl&)> op;
    uint8_t expected;
  };
  // An expected value of 7 means the held channels kept their start level, so the call was
  // refused.
  const Case cases[] = {
      {"at 50 %", [](TActiveColl& c) { c.AtPercent(50); }, 128},
      {"at 100 %", [](TActiveColl& c) { c.AtPercent(100); }, 255},
      {"at 0 %", [](TActiveColl& c) { c.AtPercent(0); }, 0},
      {"above 100 % is refused", [](TActiveColl& c) { c.AtPercent(101); }, 7},
      {"level 255", [](TActiveColl& c) { c.SetAllLevels(255); }, 255},
      {"level 256 is refused", [](TActiveColl& c) { c.SetAllLevels(256); }, 7},
      {"negative is refused", [](TActiveColl& c) { c.SetAllLevels(-1); }, 7},
  };
  for (const Case& k : cases) {
    Levels s;
    // Both held channels start at 7 so a refused call is seen as an unchanged 7; channel 3 stays
    // at 0.
    s.Hold({{2, 7}, {5, 7}});
    k.op(*s.coll);
    EXPECT_EQ(s.levels[1], k.expected) << k.what;
    EXPECT_EQ(s.levels[4], k.expected) << k.what;
    EXPECT_EQ(s.levels[2], 0) << k.what;  // not held
  }
  // With no channel held, SetAllLevels writes nothing at all.
  Levels none;
  none.coll->SetAllLevels(200);
  EXPECT_EQ(none.levels[0], 0);
}

TEST(Levels, ChangeLevelsByStepsAndScalesWithinTheRange) {
  struct Case {
    uint8_t start;
    int32_t v;
    bool scale;
    uint8_t expected;
  };
  // A step adds v percent to the level's own percent: 128 is 50 %, so +10 gives 60 % and 60 x 2.55
  // = 153. A scale multiplies the level by (100 + v) / 100: 200 x 1.1 = 220, 5 x 1.1 = 5.5 rounds
  // to 6, 15 x 1.1 = 16.5 rounds to 16.
  const Case cases[] = {
      {128, 10, false, 153},                         // 50 % + 10 = 60 %
      {128, -10, false, 102},                        // 40 %
      {250, 10, false, 255},                         // 98 % + 10 stops at 100 %
      {3, -10, false, 0},                            // 1 % - 10 stops at 0 %
      {0, 1, false, 3},                              // 1 %
      {200, 10, true, 220},   {200, 50, true, 255},  // limited
      {200, -100, true, 0},   {1, -10, true, 1},     // 0.9 rounds to 1
      {5, 10, true, 6},                              // 5.5 rounds to the even 6
      {15, 10, true, 16},                            // 16.5 rounds to the even 16
  };
  for (const Case& k : cases) {
    Levels s;
    s.Hold({{4, k.start}});
    s.coll->ChangeLevelsBy(k.v, k.scale);
    EXPECT_EQ(s.levels[3], k.expected) << int(k.start) << (k.scale ? " scale " : " step ") << k.v;
  }
}

TEST(Levels, EachJoystickStepMovesTheCurrentLevelsProportionally) {
  struct Case {
    uint8_t entry;
    int32_t v;
    uint8_t expected;
  };
  // The expected values follow level + (255 - level) x (v + 1) div 256 upwards and level - level x
  // (|v| + 1) div 256 downwards. For example 100 by -10 loses 1100 div 256 = 4 to reach 96, and
  // 255 by -1 loses 510 div 256 = 1 to reach 254.
  const Case cases[] = {
      {100, 10, 106},  // 100 + (155 x 11) div 256
      {100, 255, 255}, {100, -255, 0}, {100, -10, 96},  {0, 255, 255},
      {255, -1, 254},  {255, 1, 255},  {100, 400, 255},  // limited to 255
  };
  for (const Case& k : cases) {
    Levels s;
    s.Hold({{1, k.entry}});
    s.coll->SetJoylevel(k.v);
    EXPECT_EQ(s.levels[0], k.expected) << int(k.entry) << " by " << k.v;
  }
  // Successive steps build on each other: each moves the level the channel
  // has then (a value of 1 or more raises it, also on the way back down).
  Levels s;
  s.Hold({{1, 100}});
  struct Step {
    int32_t v;
    uint8_t level;
  };
  // Traced from 100: v 2 adds 155 x 3 div 256 = 1 to reach 101, v 4 adds 154 x 5 div 256 = 3 to
  // reach 104, and v -8 takes 108 x 9 div 256 = 3 from 108 to reach 105. A v of 0 adds 145 x 1 div
  // 256 = 0.
  for (const Step step :
       {Step{2, 101}, Step{4, 104}, Step{6, 108}, Step{4, 110}, Step{0, 110}, Step{-4, 108}, Step{-8, 105}}) {
    s.coll->SetJoylevel(step.v);
    // Joylevel reports the v given last, not a sum of steps.
    EXPECT_EQ(s.coll->Joylevel(), step.v);
    EXPECT_EQ(s.levels[0], step.level) << "joystick at " << step.v;
  }
  // A reset keeps the level reached and sets the joystick to 0.
  s.coll->Resetjoy();
  EXPECT_EQ(s.coll->Joylevel(), 0);
  EXPECT_EQ(s.levels[0], 105);
}

TEST(Levels, JoystickActsOnTheFocusedChannelOnlyAndNeedsHeldChannels) {
  Levels s;
  s.Hold({{1, 100}, {2, 100}});
  // Both channels are held, but only the focused channel 2 moves to 255.
  s.coll->FocusedChannel = 2;
  s.coll->SetJoylevel(255);
  EXPECT_EQ(s.levels[0], 100);
  EXPECT_EQ(s.levels[1], 255);

  Levels none;
  none.coll->SetJoylevel(50);
  // Without held channels the joystick value is not even stored.
  EXPECT_EQ(none.coll->Joylevel(), 0);
}

TEST(Levels, ClearLevelsZeroesEveryChannelAndEmptiesTheSelection) {
  Levels s;
  // Every entry is set to 77 while only channel 3 is held, so the all-zero check proves
  // ClearLevels reaches channels outside the selection.
  s.levels.fill(77);
  s.Hold({{3, 77}});
  s.coll->ClearLevels();
  for (uint8_t level : s.levels) EXPECT_EQ(level, 0);
  EXPECT_EQ(s.coll->Count(), 0);
  // Clearing also leaves no active channel.
  EXPECT_EQ(s.coll->ActiveChan(), 0);
}

TEST(Levels, AHookThatTakesTheRequestSkipsTheLocalChange) {
  struct THooked : TActiveColl {
    using TActiveColl::TActiveColl;
    // Returning true takes the request, and the collection then changes neither the buffer nor the
    // selection.
    bool LevelRequest(uint16_t Request, int32_t Value) override {
      requests.emplace_back(Request, Value);
      return true;
    }
    std::vector<std::pair<uint16_t, int32_t>> requests;
  };
  std::array<uint8_t, 16> levels{};
  levels[0] = 40;
  Owned<THooked> c(SNew<THooked>(uint16_t{16}));
  c->SetField(levels);
  c->AddChannelName(1, true);
  // AtPercent reaches the hook already converted: 100 % arrives as LR_SetAll with level 255.
  c->AtPercent(100);
  c->ChangeLevelsBy(5, false);
  c->ChangeLevelsBy(5, true);
  c->SetJoylevel(20);
  c->ClearLevels();
  EXPECT_EQ(levels[0], 40);
  // ClearLevels passed through the hook keeps the selection, so channel 1 is still held.
  EXPECT_EQ(c->Count(), 1);
  using R = std::pair<uint16_t, int32_t>;
  EXPECT_EQ(c->requests, (std::vector<R>{R{LR_SetAll, 255}, R{LR_ChangeByStep, 5}, R{LR_ChangeByScale, 5},
                                         R{LR_Joystick, 20}, R{LR_ClearLevels, 0}}));
}

TEST(Levels, LevelsOfChannelsOutsideTheRangeOrBufferAreNotTouched) {
  std::array<uint8_t, 4> shortBuffer{1, 2, 3, 4};
  Owned<TActiveColl> c(SNew<TActiveColl>(8));
  c->SetField(shortBuffer);
  // Channel 4 is the last one the 4-byte buffer covers, at shortBuffer[3].
  EXPECT_EQ(c->GetLevel(4), 4);
  // Channel 6 lies inside the collection's 8 channels but beyond the buffer, and channels 0 and 9
  // lie outside 1 to 8; all of them read as 0.
  EXPECT_EQ(c->GetLevel(6), 0);  // beyond the buffer
  EXPECT_EQ(c->GetLevel(0), 0);
  EXPECT_EQ(c->GetLevel(9), 0);
  c->SetLevel(6, 99);
  c->SetLevel(0, 99);
  EXPECT_EQ(shortBuffer, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  // Level events take precedence over the buffer.
  std::vector<std::pair<uint16_t, uint8_t>> written;
  // Once the get and set callbacks are installed they answer instead of the buffer: channel 3
  // reads 3 x 10 = 30, and a write goes only to the callback, so shortBuffer[2] keeps 3.
  c->SetOnGetLevel([](uint16_t ch) { return static_cast<uint8_t>(ch * 10); });
  c->SetOnSetLevel([&written](uint16_t ch, uint8_t level) { written.emplace_back(ch, level); });
  EXPECT_EQ(c->GetLevel(3), 30);
  c->SetLevel(3, 5);
  EXPECT_EQ(written, (std::vector<std::pair<uint16_t, uint8_t>>{{3, 5}}));
  EXPECT_EQ(shortBuffer[2], 3);
}

// Sends one command message and gives it back.
TObjectMessage SendCommand(TActiveColl& c, uint16_t command, int32_t value) {
  // The message is dispatched by reference and then returned, so the caller sees every field the
  // collection rewrote.
  TObjectMessage m;
  m.Msg = VM_ChanCommand;
  m.Kind = VC_CommandKind;
  m.Command = command;
  m.Value = value;
  c.DispatchObject(m);
  return m;
}

TEST(Levels, CommandsRunTheirOperationAndAreMarkedConsumed) {
  struct Case {
    uint16_t command;
    int32_t value;
    std::vector<uint16_t> held;  // after the command
    uint8_t level2;              // level of channel 2 after the command
  };
  // Channels 2, 4, 5, 6, 7, 8 and 9 are at level 100, the others at 0; before
  // each command channels 2 and 4 are held, 4 is the active and last channel.
  const Case cases[] = {
      {2001, 7, {7}, 100},
      {2002, 7, {2, 4, 7}, 100},
      {2003, 2, {4}, 100},
      {2004, 6, {2, 4, 5, 6}, 100},
      {2005, 0, {2, 4, 5, 6, 7, 8, 9}, 100},
      {2006, 0, {5, 6, 7, 8, 9}, 100},
      {2007, 50, {2, 4}, 128},
      {2040, 10, {2, 4}, 74},   // 39 % - 10
      {2041, 10, {2, 4}, 125},  // 39 % + 10
      {3137, 0, {}, 0},
      {10218, 0, {}, 0},
      {3207, 0, {2, 4}, 255},
      {3208, 0, {2, 4}, 0},
      {10002, 0, {}, 100},
      {10211, 0, {5}, 100},
      {10212, 0, {3}, 100},
      {10213, 10, {2, 4, 5, 6, 7, 8, 9}, 100},  // 10 has no level
      {15122, 200, {2, 4}, 200},
      {15122, 256, {2, 4}, 100},
      {15126, 10, {2, 4}, 110},
      {15127, 10, {2, 4}, 90},
      {7202, 255, {2, 4}, 255},
  };
  for (const Case& k : cases) {
    Levels s;
    // Channels 5 to 9 get levels without being held, so the commands that select from levels have
    // something to find.
    for (int ch : {5, 6, 7, 8, 9}) s.levels[ch - 1] = 100;
    s.Hold({{2, 100}, {4, 100}});
    const TObjectMessage m = SendCommand(*s.coll, k.command, k.value);
    std::vector<uint16_t> held;
    s.coll->ForEach([&held](const TChanEntry& e) { held.push_back(e.Channel); });
    EXPECT_EQ(held, k.held) << k.command;
    EXPECT_EQ(s.levels[1], k.level2) << k.command;
    // A consumed message has Kind and Command reset to 0 and Obj pointing to the collection that
    // ran it.
    EXPECT_EQ(m.Kind, 0) << k.command;
    EXPECT_EQ(m.Command, 0) << k.command;
    EXPECT_EQ(m.Obj, s.coll.get()) << k.command;
    EXPECT_EQ(s.coll->LastCommand, k.command);
  }
}

TEST(Levels, UnknownCommandsAndLevelCommandsWithoutEditModeAreLeftUnconsumed) {
  struct TReadOnly : TActiveColl {
    using TActiveColl::TActiveColl;
    // Editing is turned off for this collection only, so the level commands have to be refused.
    bool EditMode() override { return false; }
  };
  std::array<uint8_t, 16> levels{};
  Owned<TReadOnly> c(SNew<TReadOnly>(uint16_t{16}));
  c->SetField(levels);
  c->AddChannelName(1, true);
  // 1046 and 4242 are left unconsumed here as well, alongside the three level commands.
  for (uint16_t command : {2007, 3207, 15122, 1046, 4242}) {
    const TObjectMessage m = SendCommand(*c, command, 50);
    EXPECT_EQ(m.Kind, VC_CommandKind) << command;
    EXPECT_EQ(m.Command, command) << command;
    // An unconsumed message has no Obj set.
    EXPECT_EQ(m.Obj, nullptr) << command;
  }
  EXPECT_EQ(levels[0], 0);
  // The program-wide switch lets them run.
  ChanLevelEditSwitch() = true;
  EXPECT_EQ(SendCommand(*c, 3207, 0).Command, 0);
  ChanLevelEditSwitch() = false;
  // 3207 ran through the switch and raised channel 1 to 255.
  EXPECT_EQ(levels[0], 255);
  // Selection commands still run.
  EXPECT_EQ(SendCommand(*c, 2001, 3).Command, 0);
  EXPECT_EQ(c->ActiveChan(), 3);
  // A message of another kind is not a command.
  TObjectMessage other;
  other.Msg = VM_ChanCommand;
  // Kind 2 is not VC_CommandKind, so the 2001 in it does not select channel 5 and channel 3 stays
  // active.
  other.Kind = 2;
  other.Command = 2001;
  other.Value = 5;
  c->DispatchObject(other);
  EXPECT_EQ(c->ActiveChan(), 3);
}

TEST(Levels, JoystickCommandSelectsTheChannelOfAFinishedEntryFirst) {
  TInpBox box;
  TInpBox* current = &box;
  // The global is pointed at a local pointer to the stack box.
  SetCurrentInputBoxVar(&current);
  struct Restore {
    // Restore is declared after box, so it clears the global before box is destroyed, and also
    // when a test returns early.
    ~Restore() { SetCurrentInputBoxVar(nullptr); }
  } restore;
  Levels s;
  s.levels[6] = 100;
  s.Hold({{2, 50}});
  // The true marks the entry "7" as finished, which lets the joystick command take channel 7.
  box.SetInpStr(QStringLiteral("7"), true);
  // Channel 7 replaces channel 2 as the only held channel, and the entry is marked used. The
  // joystick then gives 100 + 155 x 11 div 256 = 106.
  SendCommand(*s.coll, 1046, 10);
  EXPECT_EQ(s.coll->ActiveChan(), 7);
  EXPECT_EQ(s.coll->Count(), 1);
  EXPECT_TRUE(box.IsInpUsed());
  EXPECT_EQ(s.levels[6], 106);
  // A used entry selects nothing; the joystick adds up.
  SendCommand(*s.coll, 1046, 245);
  EXPECT_EQ(s.coll->ActiveChan(), 7);
  EXPECT_EQ(s.coll->Joylevel(), 255);
  EXPECT_EQ(s.levels[6], 255);
}

}  // namespace
}  // namespace vela::testing
