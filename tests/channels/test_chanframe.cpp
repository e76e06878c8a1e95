// The channel view frames as real widgets over a device's DMX area: the
// command keys and level commands, rotation, the joystick bar, the block
// chooser, the format menu, output-only mode, the status line, and closing
// when the shown blocks may be gone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "ChannelFixtures.h"
#include "ViewTestSupport.h"
#include "browser/InpBox.h"
#include "browser/ObjectDragData.h"
#include "channels/VelaChanViewFrame.h"
#include "dmx/DmxAdapter.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/Drag.h"
#include "framework/FrameworkHooks.h"
#include "framework/ViewList.h"

namespace vela::testing {
namespace {

// Fixture for the frame tests: a device named Stage with a three-block output area whose second
// block has 100 channels, so the whole area is 512 + 100 + 512 = 1124 channels. The frame fills a
// shown host widget so key and mouse events reach real widgets.
class ChanFrameTest : public ::testing::Test {
 protected:
  // The view list and the notify hook are installed before the device and frame exist, so every
  // notification raised while they are built, and later on, already reaches the frame as a view.
  void SetUp() override {
    SetTheViewList(&views);
    // Every framework message is broadcast to the test's view list; this is how the frame hears
    // that its area changed or its device was freed in the last two tests.
    FrameworkHooks().Notify = [this](uint32_t Msg, TVelaObject* Obj, intptr_t Second, int32_t Integer) {
      views.Broadcast(Msg, Obj, Second, Integer);
    };
    // Beeps are counted instead of sounded; the level command test reads the count to tell a
    // rejected entry from an accepted one.
    TChanFrame::BeepHook() = [this] { ++beeps; };
    device = SNew<TDmxAdapter>();
    device->SetName(QStringLiteral("Stage"));
    area = device->EnsureOutArea(3, false);
    // Block(1) is the second block, listed as "Block 2" in the chooser; its 100 channels make it
    // smaller than the other two.
    area->Block(1)->SetBlockSize(100);
    host = std::make_unique<QWidget>();
    host->resize(760, 420);
    frame = new TVelaChanFrame(host.get());
    frame->setGeometry(host->rect());
    // The owner is set before the host is shown, so the chooser, MaxChan and the cells are built
    // for the area from the first paint.
    frame->SetOwnerObject(area);
    host->show();
    // Key clicks and mouse events are only delivered reliably once the window is exposed, so every
    // test stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  // The host, and with it the frame, goes first so no frame still points at the area when the
  // device is freed; the hooks then go back to the real beep and to no notifier.
  void TearDown() override {
    host.reset();
    FreeObj(device);
    TChanFrame::BeepHook() = [] { QApplication::beep(); };
    FrameworkHooks().Notify = nullptr;
    SetTheViewList(nullptr);
  }

  // The channel cells, the selection and the area's levels, read through the frame as the user
  // would see them.
  TChannelview* View() const { return frame->ChannelBox; }
  TActiveColl* Selection() const { return frame->Activechans(); }
  uint8_t Level(int Channel) const { return area->GetFlatLevel(Channel); }
  // Typed characters go to the channel view, which passes digits to the input box; the typed text
  // becomes the entry of the next command key or toolbar button.
  void Type(const char* Keys) { QTest::keyClicks(View(), QString::fromLatin1(Keys)); }
  void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(View(), K, M); }
  // Lists the held channels in the order ForEach visits the selection; the tests compare it with
  // ascending lists.
  std::vector<uint16_t> Held() const {
    std::vector<uint16_t> held;
    Selection()->ForEach([&held](const TChanEntry& e) { held.push_back(e.Channel); });
    return held;
  }
  // Finds the tool button the channel toolbar made for an action, so a test can click it with the
  // mouse rather than trigger the action directly.
  QToolButton* Button(QAction* Action) const {
    return qobject_cast<QToolButton*>(frame->Channelbar->widgetForAction(Action));
  }

  ViewCollectionScope viewCollection;
  TViewList views;
  int beeps = 0;
  TDmxAdapter* device = nullptr;
  TDmxArea* area = nullptr;
  std::unique_ptr<QWidget> host;
  TVelaChanFrame* frame = nullptr;
};

// Digits then a keypad key form one command: "5 pad *" adds 5, "5 Shift+pad *" removes it again,
// "9 C" holds 9 alone and "12 T" runs from the last channel, 9, up to 12.
TEST_F(ChanFrameTest, NumericPadStarAddsAndShiftStarRemoves) {
  Type("5");
  Key(Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_EQ(Held(), (std::vector<uint16_t>{5}));
  // Once a command has taken the entry it is marked used, so the next digits begin a new entry
  // instead of extending "5".
  EXPECT_TRUE(frame->InpBox1->IsInpUsed());
  Type("7");
  Key(Qt::Key_Asterisk, Qt::KeypadModifier);
  Type("5");
  Key(Qt::Key_Asterisk, Qt::KeypadModifier | Qt::ShiftModifier);
  EXPECT_EQ(Held(), (std::vector<uint16_t>{7}));
  Type("9");
  Key(Qt::Key_C);
  EXPECT_EQ(Held(), (std::vector<uint16_t>{9})) << "C selects the channel alone";
  Type("12");
  Key(Qt::Key_T);
  EXPECT_EQ(Held(), (std::vector<uint16_t>{9, 10, 11, 12})) << "T selects through";
}

// Each row resets the same start state, channels 2 and 9 lit and channel 5 held alone with no
// entry, then types the row's entry and presses its key; rows with an unused modifier must leave
// both the selection and level 5 untouched.
TEST_F(ChanFrameTest, TheKeyTableActsByKeyAndModifiers) {
  struct TCase {
    const char* What;
    const char* Entry;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    std::vector<uint16_t> Held;
    uint8_t Level5;  // channel 5 starts held alone, at level 0
  };
  const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
  for (const TCase& c : {
           // "A" and Shift+pad / hold exactly the lit channels 2 and 9; "8 pad /" runs from the
           // held 5 to 8; "100 pad +" is the level command at 100 %, giving 255.
           TCase{"A: all channels with a level", "", Qt::Key_A, Qt::NoModifier, {2, 9}, 0},
           TCase{"Ctrl+A: nothing", "", Qt::Key_A, Qt::ControlModifier, {5}, 0},
           TCase{"Shift+A: nothing", "", Qt::Key_A, Qt::ShiftModifier, {5}, 0},
           TCase{"pad -: the channel alone", "7", Qt::Key_Minus, pad, {7}, 0},
           TCase{"pad /: through", "8", Qt::Key_Slash, pad, {5, 6, 7, 8}, 0},
           TCase{"Shift+pad /: all", "", Qt::Key_Slash, pad | Qt::ShiftModifier, {2, 9}, 0},
           TCase{"pad +: the level command", "100", Qt::Key_Plus, pad, {5}, 255},
           TCase{"Shift+pad +: nothing", "100", Qt::Key_Plus, pad | Qt::ShiftModifier, {5}, 0},
       }) {
    SCOPED_TRACE(c.What);
    // Levels are reset on every pass because the pad + row raises channel 5 to 255, which would
    // otherwise add it to the lit channels of later rows.
    for (uint16_t ch = 1; ch <= 12; ++ch) area->SetFlatLevel(ch, ch == 2 ? 40 : ch == 9 ? 60 : 0);
    Selection()->SelectChannelName(5, true);
    // Clears any entry left by the previous row, so a row with an empty entry really runs its key
    // without digits.
    frame->InpBox1->ClearInp();
    Type(c.Entry);
    Key(c.Key, c.Modifiers);
    EXPECT_EQ(Held(), c.Held);
    EXPECT_EQ(Level(5), c.Level5);
  }
}

// Delete acts on the cells marked in the layout editor only while that mode is on: with channel
// 2's cell marked, the key does nothing outside the mode and removes just that cell inside it,
// leaving channel 1.
TEST_F(ChanFrameTest, DeleteRemovesTheEditedCellsOnlyInLayoutEditMode) {
  auto* user = SNew<TVChannelcoll>(16, 16, true, true);
  View()->SetUserChannels(user);
  View()->SetLayoutId(1);
  user->InsertChannel(1, QPoint(0, 0));
  TVChannel* cell = user->InsertChannel(2, QPoint(60, 0));
  View()->SetEdLayMode(true);
  View()->EdChanColl()->Add(cell, CT_Null);
  View()->SetEdLayMode(false);
  Key(Qt::Key_Delete);
  EXPECT_EQ(user->Count(), 2) << "outside the edit mode the key is left alone";
  View()->SetEdLayMode(true);
  // The cell is marked again after re-entering the mode, so Delete finds it among the edited
  // cells.
  View()->EdChanColl()->Add(cell, CT_Null);
  Key(Qt::Key_Delete);
  ASSERT_EQ(user->Count(), 1);
  EXPECT_EQ(user->ChannelAt(0), 1);
  View()->SetEdLayMode(false);
}

TEST_F(ChanFrameTest, TheLevelMenuAndThePercentStepsChangeTheHeldLevels) {
  area->SetFlatLevel(3, 128);
  area->SetFlatLevel(4, 128);
  Selection()->SelectChannelName(3, true);
  // Each level menu entry sets the held channels to its percentage.
  const QList<QAction*> entries = frame->LevelMenu->actions();
  // Eleven entries run from Off to Full in steps of ten percent, so entry i stands for i x 10 %.
  ASSERT_EQ(entries.size(), 11);
  EXPECT_EQ(entries.first()->text(), "Off");
  EXPECT_EQ(entries.last()->text(), "Full");
  // 50 % of 255 is 127.5 and the level becomes 128; 20 % is exactly 51.
  entries[5]->trigger();  // 50%
  EXPECT_EQ(Level(3), 128);
  entries[10]->trigger();
  EXPECT_EQ(Level(3), 255);
  entries[2]->trigger();  // 20%
  EXPECT_EQ(Level(3), 51);
  // Channel 4 has the same start level but is not held, so any change to it would show the menu
  // acting beyond the selection.
  EXPECT_EQ(Level(4), 128) << "not held";
  // "+%" and "-%" step by the kept step (5 at first); a fresh entry sets the step.
  struct TStep {
    QAction* Action;
    const char* Entry;
    uint8_t Level;
  };
  // The step is applied to the percentage of the current level: 20 % + 5 = 25 %, and 25 % of 255
  // is 63.75, shown as 64.
  for (const TStep& s : {TStep{frame->ChPlusPros, "", 64},     // 20 % + 5
                         TStep{frame->ChMinPros, "", 51},      // 25 % - 5
                         TStep{frame->ChPlusPros, "30", 128},  // 20 % + 30, the step is now 30
                         TStep{frame->ChMinPros, "", 51}}) {   // 50 % - 30
    // An empty Type sends no keys, so those buttons run with the step kept from before; "30" sets
    // a new one.
    Type(s.Entry);
    QTest::mouseClick(Button(s.Action), Qt::LeftButton);
    EXPECT_EQ(Level(3), s.Level) << s.Action->text().toStdString() << " " << s.Entry;
  }
}

// With 2 held and entry 7, Thru-if-level runs 2 through 7 but keeps only channels whose level is
// not zero; odd channels are at 0, so 2, 4 and 6 remain.
TEST_F(ChanFrameTest, ThruIfLevelSelectsOnlyChannelsWithALevel) {
  for (uint16_t ch = 1; ch <= 8; ++ch) area->SetFlatLevel(ch, ch % 2 ? 0 : 10);
  Selection()->SelectChannelName(2, true);
  Type("7");
  frame->ChthruIF->trigger();
  EXPECT_EQ(Held(), (std::vector<uint16_t>{2, 4, 6}));
  EXPECT_TRUE(frame->InpBox1->IsInpUsed());
}

// A left press on a held cell followed by a move past the drag threshold starts one object drag
// carrying the selection as text, and the release afterwards is not taken as a click that would
// change the selection.
TEST_F(ChanFrameTest, DraggingOutOfTheViewCarriesTheSelection) {
  Selection()->SelectChannelName(3, true);
  Selection()->AddChannelName(4, true);
  int drags = 0;
  // The drag runner is replaced for this test; it checks the source widget and the dragged object,
  // counts the call, and returns false.
  ObjectDragRunner() = [&](QWidget* Source, TSDrag* Drag) {
    ++drags;
    EXPECT_EQ(Source, View());
    EXPECT_EQ(Drag->DragObj(), Selection());
    EXPECT_EQ(Drag->DragFKind(), FK_Text);
    EXPECT_EQ(Drag->DragFId(), 0u);
    return false;
  };
  const QPoint from = CellRect(*View(), 3).center();
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(View(), from + QPoint(2, 1));
  EXPECT_EQ(drags, 0) << "within the threshold";
  QTest::mouseMove(View(), from + QPoint(0, 40));
  QTest::mouseMove(View(), from + QPoint(0, 60));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 60));
  // The runner is reset before the checks so a failing expectation cannot leave this lambda, which
  // captures locals, for later tests.
  ObjectDragRunner() = nullptr;
  EXPECT_EQ(drags, 1) << "one drag per press";
  EXPECT_EQ(Held(), (std::vector<uint16_t>{3, 4})) << "the press became a drag, not a click";
}

// An entry without a point is a percentage (50 gives 128, 100 gives 255, 0 gives 0); a trailing
// point makes it a DMX value (200. gives 200). 200 % is out of range: the held levels stay 33 and
// one beep sounds.
TEST_F(ChanFrameTest, TheLevelCommandTakesPercentOrADmxValue) {
  struct Case {
    const char* entry;
    uint8_t level;
    int beeps;
  };
  const Case cases[] = {{"50", 128, 0}, {"200.", 200, 0}, {"200", 33, 1}, {"100", 255, 0}, {"0", 0, 0}};
  for (const Case& c : cases) {
    // Every case starts from 33 on channels 1 to 3 with 1 and 2 held, so the unchanged 33 of the
    // rejected entry is told apart from a set level.
    area->SetFlatLevel(1, 33);
    area->SetFlatLevel(2, 33);
    area->SetFlatLevel(3, 33);
    Selection()->SelectChannelName(1, true);
    Selection()->AddChannelName(2, true);
    beeps = 0;
    Type(c.entry);
    Key(Qt::Key_L);
    EXPECT_EQ(Level(1), c.level) << c.entry;
    EXPECT_EQ(Level(2), c.level) << c.entry;
    EXPECT_EQ(Level(3), 33) << "not held: " << c.entry;
    EXPECT_EQ(beeps, c.beeps) << c.entry;
    EXPECT_TRUE(frame->InpBox1->IsInpUsed()) << "the entry is used, also after a beep: " << c.entry;
  }
}

// Rotation shifts the three held levels by the entry's number of places: clockwise 1 turns 10, 20,
// 30 on channels 1 to 3 into 30, 10, 20, counter-clockwise 1 into 20, 30, 10, and 3 places brings
// every level back.
TEST_F(ChanFrameTest, RotationMovesLevelsRoundTheHeldChannels) {
  struct Case {
    QAction* action;
    const char* entry;
    std::array<uint8_t, 3> after;
  };
  const Case cases[] = {
      {frame->RotateCw, "1", {30, 10, 20}},
      {frame->RotateCcw, "1", {20, 30, 10}},
      {frame->RotateCw, "4", {30, 10, 20}},  // 4 places round three channels is one
      {frame->RotateCw, "3", {10, 20, 30}},
  };
  for (const Case& c : cases) {
    area->SetFlatLevel(1, 10);
    area->SetFlatLevel(2, 20);
    area->SetFlatLevel(3, 30);
    Selection()->SelectChannelName(3, true);
    Selection()->AddChannelName(1, true);
    Selection()->AddChannelName(2, true);
    Type(c.entry);
    QTest::mouseClick(Button(c.action), Qt::LeftButton);
    EXPECT_EQ((std::array<uint8_t, 3>{Level(1), Level(2), Level(3)}), c.after) << c.action->text().toStdString();
  }
  // One channel: nothing moves and the entry stays fresh.
  Selection()->SelectChannelName(2, true);
  Type("1");
  QTest::mouseClick(Button(frame->RotateCw), Qt::LeftButton);
  EXPECT_EQ(Level(2), 20);
  // With one held channel there is nothing to rotate and the entry is left for the next command.
  EXPECT_FALSE(frame->InpBox1->IsInpUsed());
}

// The 100-pixel bar is split at row 50: positive values fill green upward from row 49, negative
// values red downward from row 50. 255 fills all 50 rows, 51 fills 51 x 50 / 255 = 10 rows (40 to
// 49), -300 fills as -255 does, and 0 paints none.
TEST(JoystickBar, PaintsTheDeflectionFromTheMiddle) {
  TJoystickBar bar;
  bar.resize(14, 100);
  // The alpha byte is masked off so pixels compare by colour only.
  const QRgb background = bar.palette().color(QPalette::Window).rgb() & 0xFFFFFF;
  struct Case {
    int value;
    int firstRow, lastRow;  // the coloured rows
    QRgb colour;
  };
  const Case cases[] = {{255, 0, 49, 0x008000},
                        {-255, 50, 99, 0xFF0000},
                        {51, 40, 49, 0x008000},
                        {-300, 50, 99, 0xFF0000},
                        {0, -1, -1, 0}};
  for (const Case& c : cases) {
    bar.SetValue(c.value);
    const QImage image = Screen(&bar);
    for (int y = 0; y < 100; ++y) {
      const bool inBand = y >= c.firstRow && y <= c.lastRow;
      EXPECT_EQ(image.pixel(7, y) & 0xFFFFFF, inBand ? c.colour : background) << c.value << " row " << y;
    }
  }
}

// A right drag in the view moves the held levels: the pointer first passes the 8-pixel start
// threshold, then moves 20 more pixels down, so the joystick level is -20, the bar shows it and
// level 4 drops below 100.
TEST_F(ChanFrameTest, TheJoystickBarFollowsARightDrag) {
  area->SetFlatLevel(4, 100);
  Selection()->SelectChannelName(4, true);
  const QPoint start = CellRect(*View(), 20).center();
  QTest::mousePress(View(), Qt::RightButton, Qt::NoModifier, start);
  QTest::mouseMove(View(), start + QPoint(0, 8));
  QTest::mouseMove(View(), start + QPoint(0, 28));
  EXPECT_EQ(frame->Joylevel(), -20);
  EXPECT_EQ(frame->Joy->Value(), -20);
  EXPECT_LT(Level(4), 100);
  QTest::mouseRelease(View(), Qt::RightButton, Qt::NoModifier, start + QPoint(0, 28));
  Selection()->Clear();
  // Clearing the selection puts the joystick back at 0 for whatever is held next.
  EXPECT_EQ(frame->Joylevel(), 0) << "a new selection resets the joystick";
}

// The chooser offers the whole area first and then each block; picking a block shows only its
// channels, numbered from 1, and "All" numbers the channels straight across the blocks.
TEST_F(ChanFrameTest, TheChooserListsTheAreaAndItsBlocks) {
  QStringList items;
  for (int i = 0; i < frame->ComboBox2->count(); ++i) items << frame->ComboBox2->itemText(i);
  EXPECT_EQ(items, (QStringList{"All", "Block 1", "Block 2", "Block 3"}));
  EXPECT_EQ(frame->MaxChan(), 512 + 100 + 512);
  ASSERT_TRUE(ChooseItem(frame->ComboBox2, QStringLiteral("Block 2")));
  EXPECT_EQ(frame->DisplayBlock(), area->Block(1));
  EXPECT_EQ(frame->MaxChan(), 100);
  // Channel 3 of the second block is set on the block itself; UpdateLevels copies it into the
  // cells, where it is cell 3 in the block view and cell 512 + 3 = 515 in the whole view.
  area->Block(1)->SetLevelOffs1(3, 255);
  frame->UpdateLevels();
  EXPECT_EQ(CellOf(*View(), 3)->Level(), 255) << "channel 3 of the second block";
  ASSERT_TRUE(ChooseItem(frame->ComboBox2, QStringLiteral("All")));
  EXPECT_EQ(frame->DisplayBlock(), nullptr);
  EXPECT_EQ(frame->MaxChan(), 1124);
  frame->UpdateLevels();
  EXPECT_EQ(CellOf(*View(), 512 + 3)->Level(), 255) << "the same channel counted across the blocks";
}

TEST_F(ChanFrameTest, ABlockWithFewerChannelsLetsGoOfAnActiveChannelBeyondIt) {
  // Channels 15 and 700 of the whole area held, 700 last: the active and
  // focused one, and the start of a range.
  Selection()->AddChannelName(15, true);
  Selection()->AddChannelName(700, true);
  Selection()->FocusedChannel = 700;
  ASSERT_EQ(Selection()->ActiveChan(), 700);
  ASSERT_TRUE(ChooseItem(frame->ComboBox2, QStringLiteral("Block 2")));  // 100 channels
  // Only 15 fits in 100 channels; 700 is dropped, and the active, last and focused channel, all
  // 700, are set to 0.
  EXPECT_EQ(Held(), (std::vector<uint16_t>{15}));
  EXPECT_EQ(Selection()->ActiveChan(), 0);
  EXPECT_EQ(Selection()->LastChan(), 0);
  EXPECT_EQ(Selection()->FocusedChannel, 0);
  // "12 T" has no range to start from: channel 15 stays held.
  Type("12");
  Key(Qt::Key_T);
  EXPECT_EQ(Held(), (std::vector<uint16_t>{15}));
}

TEST_F(ChanFrameTest, TheFormatMenuSwitchesTheLevelText) {
  area->SetFlatLevel(1, 255);
  frame->UpdateLevels();
  EXPECT_TRUE(frame->D_Percent->isChecked()) << "the menu tells the view's format";
  // The menu pops up from the "Format" button; pick "Hex" in it.
  QTimer::singleShot(200, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (a->text() == QLatin1String("Hex"))
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    if (menu->isVisible()) menu->close();
  });
  QTest::mouseClick(frame->ToolButton1, Qt::LeftButton);
  // Waits past the 200 ms timer so the choice has been made before the checks.
  QTest::qWait(300);
  EXPECT_EQ(frame->Levelformat(), CHF_Hex);
  EXPECT_TRUE(frame->D_Hex->isChecked());
  // 255 in hex must be drawn as the ink of the text "FF" in the view's font and level colours.
  EXPECT_EQ(ShownLevelInk(*View(), 1),
            InkOfText(QStringLiteral("FF"), View()->font(), View()->ChLevelColor(), View()->ChLevelBk()));
}

// Output-only mode hides the track panel, the channel toolbar and the input box, disables the edit
// chooser and empties the selection; cells can still be selected by click, but neither the level
// command nor a right drag changes a level.
TEST_F(ChanFrameTest, OutputOnlyMonitorsWithoutEditing) {
  EXPECT_FALSE(frame->TrackPanel->isHidden());
  EXPECT_FALSE(frame->Channelbar->isHidden());
  EXPECT_FALSE(frame->InpBox1->isHidden());
  Selection()->SelectChannelName(2, true);
  ASSERT_TRUE(ChooseItem(frame->EditCombo, QStringLiteral("Output only")));
  EXPECT_TRUE(frame->OutputOnly());
  EXPECT_TRUE(frame->TrackPanel->isHidden());
  EXPECT_TRUE(frame->Channelbar->isHidden());
  EXPECT_TRUE(frame->InpBox1->isHidden());
  EXPECT_FALSE(frame->EditCombo->isEnabled());
  EXPECT_TRUE(Held().empty()) << "the selection is emptied";

  // Levels arriving from the network appear with the next repaint.
  area->SetFlatLevel(2, 77);
  // A level written straight into the area is not in the cell yet; the cell only picks it up on
  // the next periodic refresh, which the 350 ms wait covers.
  EXPECT_EQ(CellOf(*View(), 2)->Level(), 0);
  QTest::qWait(350);
  EXPECT_EQ(CellOf(*View(), 2)->Level(), 77);

  // Neither keys nor the right button change levels.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, CellRect(*View(), 2).center());
  ASSERT_EQ(Held(), (std::vector<uint16_t>{2}));
  Type("100");
  Key(Qt::Key_L);
  const QPoint start = CellRect(*View(), 2).center();
  QTest::mousePress(View(), Qt::RightButton, Qt::NoModifier, start);
  QTest::mouseMove(View(), start + QPoint(0, -10));
  QTest::mouseMove(View(), start + QPoint(0, -30));
  QTest::mouseRelease(View(), Qt::RightButton, Qt::NoModifier, start + QPoint(0, -30));
  EXPECT_EQ(Level(2), 77);
}

// The status line shows the number of the channel under the pointer, or the hint function's text
// once one is set, and stays empty over a cell that is only partly shown.
TEST_F(ChanFrameTest, TheStatusLineNamesTheChannelUnderThePointer) {
  QTest::mouseMove(View(), CellRect(*View(), 7).center());
  EXPECT_EQ(frame->MouseOverView->text(), QStringLiteral("7"));
  frame->SetGetchannelHint([](uint16_t c) { return QStringLiteral("Dimmer %1").arg(c); });
  QTest::mouseMove(View(), CellRect(*View(), 8).center());
  EXPECT_EQ(frame->MouseOverView->text(), QStringLiteral("Dimmer 8"));
  // Two rows plus 5 pixels leaves the third row with only 5 visible pixels, and the point 2 pixels
  // above the bottom falls into it.
  frame->ChannelBox->resize(View()->width(), CellRect(*View(), 1).height() * 2 + 5);
  QTest::mouseMove(View(), QPoint(3, View()->height() - 2));  // a cut cell
  EXPECT_TRUE(frame->MouseOverView->text().isEmpty());
}

// A change of sub-objects announced by the area makes the frame drop its owner and hide the
// window.
TEST_F(ChanFrameTest, ChangedSubObjectsOfTheAreaOrAnOwnerCloseTheWindow) {
  area->SetSubsChanged(false, true, false);
  EXPECT_FALSE(host->isVisible());
  EXPECT_EQ(frame->OwnerObject(), nullptr);
}

// Output-only mode keeps the periodic level refresh running; freeing the device must hide the
// window and clear the owner so that refresh has nothing left to read.
TEST_F(ChanFrameTest, AFreedDeviceClosesTheWindowAndNothingReadsItAfterwards) {
  frame->SetOutputOnly(true);
  FreeObj(device);
  // Cleared so TearDown does not pass the already freed device to FreeObj again.
  device = nullptr;
  EXPECT_FALSE(host->isVisible());
  QTest::qWait(250);  // the level timer would read the freed blocks
  EXPECT_EQ(frame->OwnerObject(), nullptr);
}

}  // namespace
}  // namespace vela::testing
