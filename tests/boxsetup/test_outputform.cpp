// The output map form opened from the object menus: one window per block,
// a new one per area, its caption, the sources it takes, "No Input", the
// drags it accepts, and closing when the device goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "boxsetup/Channelmap.h"
#include "browser/InpSources.h"
#include "browser/ObjectDragData.h"
#include "channels/SViews.h"
#include "channels/VelaChanViewFrame.h"
#include "dmx/DmxAdapter.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "framework/Drag.h"
#include "framework/FrameworkHooks.h"
#include "framework/ObjectMenus.h"
#include "framework/ViewList.h"
#include "platform/ProductVersion.h"

namespace vela::test {
namespace {

class OutputFormTest : public ::testing::Test {
 protected:
  // SetUp installs the view collection and the view list before routing FrameworkHooks().Notify
  // into views.Broadcast, so every notification from the objects reaches the open forms. The
  // output map hook goes in before the device is built. The device "Stage" gets an in area and an
  // out area; the tests later use blocks 0 to 2 of the out area and the second block of the in
  // area.
  void SetUp() override {
    InitViewCollection();
    SetTheViewList(&views);
    FrameworkHooks().Notify = [this](uint32_t Msg, TVelaObject* Obj, intptr_t Second, int32_t Integer) {
      views.Broadcast(Msg, Obj, Second, Integer);
    };
    InstallOutputMapHook();
    device = SNew<TDmxAdapter>();
    device->SetName(QStringLiteral("Stage"));
    device->EnsureInArea(2, true);
    device->EnsureOutArea(3, false);
  }
  void TearDown() override {
    // Forms are closed before the device is freed, so no window still shows its areas when FreeObj
    // runs; TearDown then undoes SetUp in reverse order.
    CloseOutputForms();
    QTest::qWait(10);  // closed forms free themselves
    FreeObj(device);
    UninstallOutputMapHook();
    FrameworkHooks().Notify = nullptr;
    SetTheViewList(nullptr);
    DoneViewCollection();
  }

  // Clicks the entry Caption of Obj's click menu.
  void ClickEntry(TVelaObject* Obj, const QString& Caption) {
    // Builds Obj's click popup menu and clicks the first entry whose text equals Caption,
    // returning at once. If no entry matches, the failure is recorded and the test goes on without
    // a click.
    TVelaMenuItem menu;
    Obj->AddMenuItems(nullptr, Pop_Click, &menu, FK_Text, 0, Obj, 0, TDropParams{}, nullptr);
    for (int i = 0; i < menu.Count(); ++i)
      if (menu.Items(i)->text() == Caption) return AsVelaMenuItem(menu.Items(i))->Click();
    ADD_FAILURE() << "no entry " << Caption.toStdString();
  }
  static std::vector<TOutputform*> Forms() {
    // Only visible top-level output forms are counted, so a form that is closed but not yet
    // deleted no longer counts.
    std::vector<TOutputform*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TOutputform*>(w); f && f->isVisible()) forms.push_back(f);
    return forms;
  }
  // The application's own name, which every caption uses for the console side of the data path.
  static QString Title() { return ApplicationTitle(); }

  TViewList views;
  TDmxAdapter* device = nullptr;
};

TEST_F(OutputFormTest, ShowBlockContentTwiceBringsUpTheSameWindow) {
  // Block(1) is the out area's second block; the block list names blocks from one, so it shows as
  // "Block 2".
  TDmxBlock* block = device->OutBlocks()->Block(1);
  ClickEntry(block, QStringLiteral("Show Block content"));
  ASSERT_EQ(Forms().size(), 1u);
  TOutputform* first = Forms().front();
  EXPECT_EQ(first->Source(), block);
  EXPECT_EQ(first->TChanFrame1->DisplayBlock(), block);
  EXPECT_EQ(first->TChanFrame1->ComboBox2->currentText(), QStringLiteral("Block 2"));
  ClickEntry(block, QStringLiteral("Show Block content"));
  EXPECT_EQ(Forms(), (std::vector<TOutputform*>{first}));
  // Another block gets its own window; an area always a new one.
  ClickEntry(device->OutBlocks()->Block(0), QStringLiteral("Show Block content"));
  // Each "Show Input" opens a new window on the device's out area, so the total is two block
  // windows plus two area windows.
  ClickEntry(device, QStringLiteral("Show Input"));
  ClickEntry(device, QStringLiteral("Show Input"));
  EXPECT_EQ(Forms().size(), 4u);
}

TEST_F(OutputFormTest, TheCaptionNamesTheWayTheDataGoes) {
  ClickEntry(device, QStringLiteral("Show Input"));
  ClickEntry(device, QStringLiteral("Show Output"));
  ASSERT_EQ(Forms().size(), 2u);
  for (TOutputform* form : Forms()) {
    // The form that "Show Input" opened shows the device's out area, and its caption runs from the
    // device to the application.
    const bool input = form->Source() == device->OutBlocks();
    EXPECT_EQ(form->windowTitle(), input ? QStringLiteral("From Stage to ") + Title()
                                         : QStringLiteral("From ") + Title() + QStringLiteral(" to Stage"));
    EXPECT_TRUE(form->TChanFrame1->OutputOnly());
    EXPECT_FALSE(form->TChanFrame1->EditCombo->isEnabled());
    EXPECT_FALSE(form->TChanFrame1->ShowSourcesButton->isVisible()) << "no sources to show";
    EXPECT_FALSE(form->TChanFrame1->Channelbar->isVisible());
  }
  // A named area goes before its device; without any name the part is empty.
  device->OutBlocks()->SetName(QStringLiteral("Console"));
  TOutputform named(qApp, false, device->OutBlocks());
  EXPECT_EQ(named.windowTitle(), QStringLiteral("From Console to ") + Title());
  // The owner is declared before the form, so the form is destroyed first and never outlives its
  // area.
  TSOwned<TDmxAdapter> anonymous(SNew<TDmxAdapter>());
  TOutputform unnamed(qApp, true, anonymous->EnsureInArea(1, true));
  EXPECT_EQ(unnamed.windowTitle(), QStringLiteral("From ") + Title() + QStringLiteral(" to "));
}

TEST_F(OutputFormTest, OnlyAnAreaOrABlockIsASource) {
  TOutputform form(qApp, false, device->OutBlocks()->Block(2));
  const QString caption = form.windowTitle();
  // Neither a device nor null is taken: the earlier block and caption stay. An in area switches
  // the caption to "From <application> to Stage".
  form.SetSource(device);  // a device is neither
  EXPECT_EQ(form.Source(), device->OutBlocks()->Block(2));
  EXPECT_EQ(form.windowTitle(), caption);
  form.SetSource(nullptr);
  EXPECT_EQ(form.Source(), device->OutBlocks()->Block(2));
  form.SetSource(device->InBlocks());
  EXPECT_EQ(form.Source(), device->InBlocks());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("From ") + Title() + QStringLiteral(" to Stage"));
}

TEST_F(OutputFormTest, ASourceSwitchedFromABlockToAnAreaShowsTheWholeArea) {
  TDmxArea* in = device->InBlocks();
  TDmxArea* out = device->OutBlocks();
  in->SetFlatLevel(600, 21);  // channel 88 of the in area's second block
  // With 512 channels per block, flat channel 1100 is 2 × 512 + 76, so the level lands in the out
  // area's third block.
  out->SetFlatLevel(1100, 34);
  struct TCase {
    const char* What;
    TDmxBlock* Block;
    TDmxArea* Area;
    int Channel;
    uint8_t Level;
  };
  // The first case starts on an out block and moves to the in area; the second stays within the
  // out area.
  for (const TCase& c : {TCase{"a block of the other area", out->Block(2), in, 600, 21},
                         TCase{"a block of the same area", out->Block(0), out, 1100, 34}}) {
    SCOPED_TRACE(c.What);
    TOutputform form(qApp, false, c.Block);
    TVelaChanFrame* frame = form.TChanFrame1;
    ASSERT_EQ(frame->DisplayBlock(), c.Block);
    // A single block's view covers 512 channels before the switch.
    ASSERT_EQ(frame->MaxChan(), 512);
    form.SetSource(c.Area);
    EXPECT_EQ(form.Source(), c.Area);
    EXPECT_EQ(frame->OwnerObject(), c.Area);
    // The view now takes the whole area: no single block, the block list reads "All", and the
    // channel count becomes the area's total.
    EXPECT_EQ(frame->DisplayBlock(), nullptr);
    EXPECT_EQ(frame->ComboBox2->currentText(), "All");
    EXPECT_EQ(frame->MaxChan(), c.Area->TotalChans());
    // Reading at the flat channel number proves that the view reaches past the first block's 512
    // channels.
    EXPECT_EQ(frame->Activechans()->GetLevel(static_cast<uint16_t>(c.Channel)), c.Level)
        << "the view reads the whole area";
    EXPECT_EQ(frame->SourceFrame1->Myobject(), nullptr) << "no block's sources are listed";
  }
}

TEST_F(OutputFormTest, AnActiveChannelAnnouncedInOneWindowShowsInThatWindowOnly) {
  TOutputform first(qApp, false, device->OutBlocks()->Block(0));
  TOutputform second(qApp, false, device->OutBlocks()->Block(1));
  TVelaChanFrame* one = first.TChanFrame1;
  TVelaChanFrame* two = second.TChanFrame1;
  // Each window has its own active channel collection, so the two selections do not touch each
  // other.
  one->Activechans()->SelectChannelName(5, true);
  two->Activechans()->SelectChannelName(9, true);
  auto color = [](TVelaChanFrame* Frame) { return Frame->ChannelBox->palette().color(QPalette::Window); };
  // The second window's collection announces its active channel; then the first's.
  TheViewCollection()->Sendtoall(VM_ActiveChanChanged, two->Activechans(), 0, 0);
  // Only the window that owns the announcing collection reacts: it shows the channel name and a
  // yellow channel box, while the other stays black.
  EXPECT_EQ(two->MouseOverView->text(), "9");
  EXPECT_NE(one->MouseOverView->text(), "9") << "another window's channel";
  EXPECT_EQ(color(two), QColor(Qt::yellow));
  EXPECT_EQ(color(one), QColor(Qt::black));
  TheViewCollection()->Sendtoall(VM_ActiveChanChanged, one->Activechans(), 0, 0);
  EXPECT_EQ(one->MouseOverView->text(), "5");
  EXPECT_EQ(two->MouseOverView->text(), "9");
  EXPECT_EQ(color(one), QColor(Qt::yellow));
  EXPECT_EQ(color(two), QColor(Qt::black));
}

TEST_F(OutputFormTest, ABufferSizeOfZeroShowsNoInput) {
  TOutputform form(qApp, false, device->OutBlocks());
  // The form must be exposed before the checks, since isVisible is false for any widget whose
  // window is hidden.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // A buffer of zero swaps the channel box for the "no input" panel. A size of 24 brings the box
  // back with 24 channels.
  form.SetBufsize(0);
  EXPECT_TRUE(form.TChanFrame1->NoinputPanel->isVisible());
  EXPECT_FALSE(form.TChanFrame1->ChannelBox->isVisible());
  form.SetBufsize(24);
  EXPECT_FALSE(form.TChanFrame1->NoinputPanel->isVisible());
  EXPECT_TRUE(form.TChanFrame1->ChannelBox->isVisible());
  EXPECT_EQ(form.TChanFrame1->MaxChan(), 24);
}

TEST_F(OutputFormTest, OnlyADmxBlockMayBeDraggedOverTheView) {
  TOutputform form(qApp, false, device->OutBlocks());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QWidget* view = form.TChanFrame1->ChannelBox;
  auto accepted = [view](TVelaObject* Dragged) {
    // Sends a drag-enter for Dragged and, only if it is taken, a drop. It then ends the drag with
    // the drop's outcome and returns whether the enter was accepted.
    TSDrag* drag = TSDrag::Create(Dragged, FK_Text, 0);
    TObjectDragData data(drag);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted()) QApplication::sendEvent(view, &drop);
    drag->Finished(nullptr, 0, 0, drop.isAccepted());
    return enter.isAccepted();
  };
  // A block is accepted; a device or an area is refused. Even an accepted drop leaves the form's
  // source as it was.
  EXPECT_TRUE(accepted(device->InBlocks()->Block(0)));
  EXPECT_FALSE(accepted(device));
  EXPECT_FALSE(accepted(device->OutBlocks()));
  EXPECT_EQ(form.Source(), device->OutBlocks()) << "a drop changes nothing";
}

TEST_F(OutputFormTest, AWindowOnAGoneDeviceClosesItself) {
  device->OutBlocks()->Block(0)->SetEnabled(true);
  ClickEntry(device, QStringLiteral("Show Input"));
  ASSERT_EQ(Forms().size(), 1u);
  // A live level change and the wait let the form refresh from the blocks before they are freed.
  device->OutBlocks()->Block(0)->SetLevelOffs1(1, 200);
  QTest::qWait(250);
  FreeObj(device);
  // Cleared so that TearDown does not free the device a second time. The window must be gone at
  // once, without a wait, after FreeObj.
  device = nullptr;
  EXPECT_TRUE(Forms().empty());
  QTest::qWait(250);  // nothing reads the freed blocks afterwards
}

}  // namespace
}  // namespace vela::test
