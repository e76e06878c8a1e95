// Tool windows and the general browser: opening from the object menus and
// the main menu, the editor pane, layout strings and their persistence,
// fade-in, docking and the close command.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/BrowserForm.h"
#include "app/ExplorerRoot.h"
#include "app/NoNameForm.h"
#include "app/ToolWindows.h"
#include "app/TyxBoxesMain.h"
#include "browser/AllPropsFrame.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserToolbar.h"
#include "browser/BrowserView.h"
#include "browser/InpSources.h"
#include "browser/ObjectHeader.h"
#include "browser/SubListPropsFrm.h"
#include "common/QtPrinters.h"
#include "common/WidgetInput.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "ethernet/DmxEther.h"
#include "framework/velaobject.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"

using namespace vela;

namespace {

// A frame that can refuse to give up its object.
class TGuardFrame : public TPropsFrame {
  VELA_PROPS_FRAME(TGuardFrame)
 public:
  using TPropsFrame::TPropsFrame;
  ~TGuardFrame() override { BeginDestroy(); }
  // One flag is shared by every TGuardFrame; SetUp puts it back to false so one test's refusal
  // cannot carry into the next.
  static inline bool Refuse = false;
  // Returning false vetoes both moving the frame to another object and closing its window, as the
  // focus test checks.
  bool ValidateClose() override { return !Refuse; }
};
VELA_PROPS_FRAME_IMPL(TGuardFrame, TPropsFrame)

// An object with a frame of its own and room for subs.
class TEditable : public TVelaObject {
  VELA_CLASS(TEditable, TVelaObject)
  TEditable() { CreateStdSubs(); }
  explicit TEditable(const QString& name) : TEditable() { SetName(name); }
  // Naming TGuardFrame here is what makes "Edit" show a TGuardFrame in the editor pane; TFolderish
  // has no such override and opens without the pane.
  const void* ParamEditorClass() override { return TGuardFrame::FrameClassInfo(); }
};
VELA_CLASS_IMPL(TEditable, TVelaObject)

// An object with subs and no frame: explored, not edited.
class TFolderish : public TVelaObject {
  VELA_CLASS(TFolderish, TVelaObject)
  TFolderish() { CreateStdSubs(); }
  explicit TFolderish(const QString& name) : TFolderish() { SetName(name); }
};
VELA_CLASS_IMPL(TFolderish, TVelaObject)

void RegisterTestTypes() {
  // A function-local static runs the lambda only on the first call, so the type numbers and the
  // frame class are registered once however many tests call this.
  static const bool done = [] {
    RegisterObjType(9201, TEditable::StaticClass(), QStringLiteral("Editable"));
    RegisterObjType(9202, TFolderish::StaticClass(), QStringLiteral("Folderish"));
    RegisterPropsFrameClass(TGuardFrame::FrameClassInfo());
    return true;
  }();
  (void)done;
}

QList<TGeneralBrowser*> GeneralBrowsers() {
  QList<TGeneralBrowser*> list;
  // Only visible browsers count, so a window that was closed (and thus hidden) but not yet deleted
  // is left out.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<TGeneralBrowser*>(w); b && b->isVisible()) list << b;
  return list;
}

// Right-clicks a browser's viewport at Pos and picks the entry whose text
// starts with Prefix from the menu with the keyboard.
bool PickFromContextMenu(TVelaBrowser* Browser, QPoint Pos, const QString& Prefix) {
  QWidget* viewport = Browser->TreeView()->viewport();
  // The event is delivered synchronously; the browser is expected to have shown PopupMenu2 by the
  // time sendEvent returns.
  QContextMenuEvent event(QContextMenuEvent::Mouse, Pos, viewport->mapToGlobal(Pos));
  QApplication::sendEvent(viewport, &event);
  QMenu* menu = Browser->PopupMenu2();
  // No menu means nothing could be picked; the caller's ASSERT then fails.
  if (!menu->isVisible()) return false;
  for (QAction* a : menu->actions()) {
    if (a->text().startsWith(Prefix)) {
      // Making the action current and pressing Return triggers it through the menu's own key
      // handling, as a user would.
      menu->setActiveAction(a);
      QTest::keyClick(menu, Qt::Key_Return);
      // Lets queued work from the triggered action run before the caller looks for the window it
      // opened.
      QApplication::processEvents();
      return true;
    }
  }
  // The menu is hidden when no entry matches, so it is not left open for the next step.
  menu->hide();
  return false;
}

void CloseAllGeneralBrowsers() {
  // Deleting directly, rather than closing, leaves no deferred deletion pending after the test.
  for (TGeneralBrowser* b : GeneralBrowsers()) delete b;
}

class ToolWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    TGuardFrame::Refuse = false;
    form = std::make_unique<TBasicVelaAppForm1>(options);
  }
  void TearDown() override {
    // Browsers are deleted before the form, whose ExplorerRoot and BoxManager the explorer shows.
    CloseAllGeneralBrowsers();
    form.reset();
  }
  TMainWindowOptions options = vela::testing::LoopbackOptions();
  std::unique_ptr<TBasicVelaAppForm1> form;
};

}  // namespace

// ---------------------------------------------------------------------------
// Opening from the menus

TEST_F(ToolWindowTest, ExploreFromAnObjectsMenuOpensAGeneralBrowserOverIt) {
  TSOwned<TFolderish> top(SNew<TFolderish>(QStringLiteral("Top")));
  auto* folder = top->SInsert(SNew<TFolderish>(QStringLiteral("Folder")));
  folder->SInsert(SNew<TFolderish>(QStringLiteral("Inner")));
  TVelaBrowser browser;
  browser.resize(400, 200);
  browser.SetRootObject(top.get());
  browser.show();
  QApplication::processEvents();
  // The row is only laid out after show() and processEvents(), which is why the rect is checked
  // for validity first.
  const QRect row = browser.TreeView()->visualRect(browser.SearchForNode(folder));
  ASSERT_TRUE(row.isValid());
  ASSERT_TRUE(PickFromContextMenu(&browser, row.center(), "Explore "));
  const QList<TGeneralBrowser*> open = GeneralBrowsers();
  ASSERT_EQ(open.size(), 1);
  TGeneralBrowser* window = open.first();
  EXPECT_EQ(window->BrowserObject(), folder);
  EXPECT_EQ(window->windowTitle(), "Folder");
  EXPECT_EQ(window->ObjectBrowserHeader->Myobject(), folder);
  EXPECT_FALSE(window->DoubleEditor());  // "Explore" opens without the editor pane
  EXPECT_FALSE(window->ObjectPanel->isVisible());
  // Finding Inner in the new window's tree shows the browser is rooted on Folder and lists its
  // subs.
  EXPECT_TRUE(window->VelaBrowser1->SearchForNode(folder->Sub(0)).isValid());
  delete window;
  browser.SetRootObject(nullptr);
}

TEST_F(ToolWindowTest, EditShowsTheObjectsFrameInTheEditorPane) {
  TSOwned<TEditable> top(SNew<TEditable>(QStringLiteral("Top")));
  auto* item = static_cast<TEditable*>(top->SInsert(SNew<TEditable>(QStringLiteral("Item"))));
  TVelaBrowser browser;
  browser.resize(400, 200);
  browser.SetRootObject(top.get());
  browser.show();
  QApplication::processEvents();
  const QRect row = browser.TreeView()->visualRect(browser.SearchForNode(item));
  ASSERT_TRUE(row.isValid());
  ASSERT_TRUE(PickFromContextMenu(&browser, row.center(), "Edit "));
  const QList<TGeneralBrowser*> open = GeneralBrowsers();
  ASSERT_EQ(open.size(), 1);
  TGeneralBrowser* window = open.first();
  EXPECT_EQ(window->BrowserObject(), item);
  EXPECT_TRUE(window->DoubleEditor());  // a frame class of its own: the pane is shown
  EXPECT_TRUE(window->ObjectPanel->isVisible());
  ASSERT_NE(window->CurrentPropsFrame(), nullptr);
  EXPECT_EQ(window->CurrentPropsFrame()->ClassName(), "TGuardFrame");
  EXPECT_EQ(window->CurrentPropsFrame()->Myobject(), item);
  // The frame sits in panel3, the host of the editor pane.
  EXPECT_EQ(window->CurrentPropsFrame()->parentWidget(), window->panel3);
  delete window;
  browser.SetRootObject(nullptr);
}

TEST_F(ToolWindowTest, FocusChangeSwapsTheFrameUnlessTheFrameRefuses) {
  TSOwned<TEditable> top(SNew<TEditable>(QStringLiteral("Top")));
  TVelaObject* a = top->SInsert(SNew<TEditable>(QStringLiteral("A")));
  TVelaObject* b = top->SInsert(SNew<TEditable>(QStringLiteral("B")));
  // Opened without a modal window active, Open returns the window itself; the modal test below
  // shows it returns nullptr when it runs modally.
  TGeneralBrowser* window = TGeneralBrowser::Open(top.get(), GB_DoubleEditor);
  ASSERT_NE(window, nullptr);
  // Expanding makes the rows of A and B exist, so their visual rects are valid for the clicks.
  window->VelaBrowser1->TreeView()->expandAll();
  QApplication::processEvents();
  // An ASSERT inside this lambda only returns from the lambda, not from the test.
  auto click = [&](TVelaObject* obj) {
    const QRect r = window->VelaBrowser1->TreeView()->visualRect(window->VelaBrowser1->SearchForNode(obj));
    ASSERT_TRUE(r.isValid());
    QTest::mouseClick(window->VelaBrowser1->TreeView()->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  };
  click(a);
  ASSERT_NE(window->CurrentPropsFrame(), nullptr);
  EXPECT_EQ(window->CurrentPropsFrame()->Myobject(), a);
  // A QPointer turns null if the window deletes the frame, so the checks below would catch a
  // replaced frame.
  QPointer<TPropsFrame> frame = window->CurrentPropsFrame();
  click(b);
  EXPECT_EQ(window->CurrentPropsFrame(), frame.data());  // the same class: rebound
  EXPECT_EQ(frame->Myobject(), b);

  // A frame that holds unsaved input keeps its object: the focus goes back.
  TGuardFrame::Refuse = true;
  // With Refuse set, ValidateClose returns false: the click on A is turned down, the frame stays
  // on B and both selection and focus are put back on B.
  click(a);
  EXPECT_EQ(frame->Myobject(), b);
  EXPECT_EQ(window->VelaBrowser1->Selected(), b);
  EXPECT_EQ(window->FocusedObject(), b);
  // ... and the window stays open.
  EXPECT_FALSE(window->close());
  TGuardFrame::Refuse = false;
  delete window;
}

TEST_F(ToolWindowTest, ObjectExplorerFromTheViewMenuByMouse) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(form->ObjectExplorer1->text(), "Object &Explorer...");
  // Drives the menu bar by mouse; it returns false if the View menu or the entry cannot be
  // reached.
  ASSERT_TRUE(test::ChooseFromMenuBar(form->MainMenu1, form->MenuView(), form->ObjectExplorer1));
  const QList<TGeneralBrowser*> open = GeneralBrowsers();
  ASSERT_EQ(open.size(), 1);
  TGeneralBrowser* explorer = open.first();
  // The program's objects, opened on the box manager.
  EXPECT_EQ(explorer->BrowserObject(), static_cast<TVelaObject*>(form->ExplorerRoot()));
  // Root and focus differ: the tree is rooted on the explorer root while the box manager is the
  // focused row.
  EXPECT_EQ(explorer->FocusedObject(), form->BoxManager());
  EXPECT_TRUE(explorer->DoubleEditor());
  EXPECT_TRUE(explorer->RightEditor());
  EXPECT_EQ(explorer->SplitterPanel->orientation(), Qt::Horizontal);
  EXPECT_EQ(explorer->SplitterPanel->widget(1), explorer->ObjectPanel);  // the editor on the right
  EXPECT_TRUE(explorer->BrowserTopToolbar1->isVisible());
  // The focused manager has no frame of its own: all its fields are shown.
  ASSERT_NE(explorer->CurrentPropsFrame(), nullptr);
  // TallPropsFrm is the frame used when the focused object names no editor class of its own.
  EXPECT_EQ(explorer->CurrentPropsFrame()->ClassName(), "TallPropsFrm");
  // The registry key "ObjectExplorer" is the one the persistence tests later look up.
  EXPECT_EQ(form->ToolWindows()->Find(QStringLiteral("ObjectExplorer")), explorer);
  // A screen reader announces it as a window, by its title.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(explorer);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Window);
  EXPECT_EQ(face->text(QAccessible::Name), explorer->windowTitle());
  EXPECT_FALSE(explorer->windowTitle().isEmpty());
}

TEST_F(ToolWindowTest, TheExplorerEditsAnEthernetOutputWrapperInItsTwoLists) {
  // A container with a pool wrapper, shown below the explorer's root beside the program's objects.
  TSOwned<TDmxEtherOutputs> outputs(TDmxEtherOutputs::Create());
  // AddProtocol returns the wrapper; RefObject gives the pool protocol behind it, whose blocks
  // feed the second list.
  TEtherOutputProtocol* wrapper = outputs->AddProtocol(kVelaPoolProtocolType);
  ASSERT_NE(wrapper, nullptr);
  TDmxEtherProtocol* pool = wrapper->RefObject();
  pool->OutBlocks()->Block(0)->SetEnabled(true);
  pool->OutBlocks()->Block(0)->SetNetUniverse(1);
  form->ExplorerRoot()->Show(outputs.get());
  form->show();
  TGeneralBrowser* explorer = form->OpenObjectExplorer();
  ASSERT_NE(explorer, nullptr);
  explorer->resize(1000, 560);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer));
  explorer->VelaBrowser1->FocusObject(wrapper);
  QModelIndex row;
  // Polled, because the wrapper's row need not exist yet right after FocusObject returns.
  ASSERT_TRUE(
      vela::testing::WaitUntil([&] { return (row = explorer->VelaBrowser1->SearchForNode(wrapper)).isValid(); }));
  TBrowserView* tree = explorer->VelaBrowser1->TreeView();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
  EXPECT_EQ(explorer->FocusedObject(), wrapper);
  auto* frame = qobject_cast<TSubListPropsFrame*>(explorer->CurrentPropsFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Myobject(), wrapper);
  EXPECT_TRUE(frame->isVisible());
  // The lists are crossed: the output list shows the wrapper's InBlocks, the input list the pool's
  // OutBlocks.
  EXPECT_EQ(frame->OutputBrowser->RootObject(), wrapper->InBlocks());
  EXPECT_EQ(frame->InputBrowser->RootObject(), pool->OutBlocks());
  EXPECT_EQ(frame->OutputBrowser->Model()->rowCount(), kEtherOutputBlocks);
  EXPECT_EQ(frame->InputBrowser->Model()->rowCount(), pool->OutBlocks()->Numblocks());
  // Screenshots are taken only when the variable names a directory; otherwise this part is
  // skipped.
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QTest::qWait(300);
    EXPECT_TRUE(explorer->grab().save(QDir(dir).filePath(QStringLiteral("wrapper-output.png"))));
    frame->PageControl1->setCurrentIndex(1);
    QTest::qWait(300);
    EXPECT_TRUE(explorer->grab().save(QDir(dir).filePath(QStringLiteral("wrapper-input.png"))));
  }
  // The root shows the container without owning it; it goes before the container does.
  delete explorer;
  form->ExplorerRoot()->Subobjects()->Delete(outputs.get());
}

TEST_F(ToolWindowTest, OverAModalWindowTheGeneralBrowserRunsModallyUnlessAskedNotTo) {
  TSOwned<TFolderish> top(SNew<TFolderish>(QStringLiteral("Top")));
  QDialog modal;
  TGeneralBrowser* ranModally = nullptr;
  bool returned = false;
  bool wasModal = false;
  QPointer<TGeneralBrowser> modalRun;
  QPointer<TGeneralBrowser> notModal;
  // The outer shot fires once modal.exec() is running, so the browser is opened while a modal
  // dialog is active; the inner shot is queued before Open and so fires inside the browser's own
  // modal loop.
  QTimer::singleShot(0, &modal, [&] {
    // Inside the modal run of the browser: it is the modal window now; closing it ends the run.
    QTimer::singleShot(0, &modal, [&] {
      modalRun = qobject_cast<TGeneralBrowser*>(QApplication::activeModalWidget());
      wasModal = modalRun && modalRun->BrowserObject() == top.get();
      if (modalRun) modalRun->close();
    });
    // Over a modal window, flags 0 make Open block until the browser is closed by the inner shot,
    // then return nullptr.
    ranModally = TGeneralBrowser::Open(top.get(), 0);
    returned = true;
    // GB_NotModal returns at once with a visible, non-modal window even over the modal dialog.
    notModal = TGeneralBrowser::Open(top.get(), GB_NotModal);
    // Rejecting ends modal.exec() so the test continues.
    modal.reject();
  });
  modal.exec();
  EXPECT_TRUE(wasModal);
  EXPECT_TRUE(returned);
  EXPECT_EQ(ranModally, nullptr) << "a modal run returns no window";
  EXPECT_TRUE(modalRun.isNull()) << "and frees it";
  ASSERT_FALSE(notModal.isNull());
  EXPECT_TRUE(notModal->isVisible());
  EXPECT_FALSE(notModal->isModal());
  delete notModal.data();
}

TEST_F(ToolWindowTest, AGeneralBrowserFreesItsRootOnCloseOnlyWhenAskedTo) {
  for (const bool free : {false, true}) {
    SCOPED_TRACE(free ? "FreeRootOnClose" : "kept");
    auto* top = SNew<TFolderish>(QStringLiteral("Top"));
    // A weak_ptr watches whether top was freed without keeping a pointer that could dangle.
    const std::weak_ptr<void> alive = top->AliveToken();
    TGeneralBrowser* window = TGeneralBrowser::Open(top, free ? GB_FreeRootOnClose : 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->FreeRootOnClose(), free);
    EXPECT_TRUE(window->close());
    // Runs the window's pending deleteLater so the checks below see it gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(GeneralBrowsers().isEmpty()) << "the window frees itself";
    EXPECT_EQ(alive.expired(), free);
    // When the window does not free the root, the test must do so itself.
    if (!free) FreeObj(top);
  }
}

// ---------------------------------------------------------------------------
// The tool window

// A control that records the notices its window sends it.
class TNoticeRecorder : public QWidget, public TMessageReceiver {
 public:
  std::vector<intptr_t> Notices;
  void Dispatch(TMessage& Message) override {
    // Only the WParam of each WM_WindowNotice is kept, in the order received.
    if (Message.Msg == WM_WindowNotice) Notices.push_back(Message.WParam);
  }
};

// The window frees itself on close, so "handled by" is compared with the
// pointer as made, not with the guarded one that is null by then.
TEST(NoNameWindow, CommandMessagesCloseMaximiseOrAreLeftAlone) {
  struct TCase {
    const char* What;
    uint16_t Command;
    bool EscAsClosedDisabled, NoFreeOnClose;
    bool Consumed, Visible, Freed, Maximised;
  };
  // The first four flags feed the window, the last four are expectations; for example "close,
  // disabled" is not consumed and leaves the window shown and alive, while "close a window that
  // hides" is consumed and hides it but does not free it.
  for (const TCase& c : {TCase{"close", CMD_Close, false, false, true, false, true, false},
                         TCase{"close, disabled", CMD_Close, true, false, false, true, false, false},
                         TCase{"close a window that hides", CMD_Close, false, true, true, false, false, false},
                         TCase{"maximise", CMD_Maximise, false, false, true, true, false, true},
                         TCase{"the OK command of a window not modal", 77, false, false, false, true, false, false},
                         TCase{"another command", 4711, false, false, false, true, false, false}}) {
    SCOPED_TRACE(c.What);
    TNoNameWindow* const made = new TNoNameWindow;
    QPointer<TNoNameWindow> window = made;
    window->SetEscAsClosedDisabled(c.EscAsClosedDisabled);
    window->SetNoFreeOnClose(c.NoFreeOnClose);
    window->show();
    TCommandRecord record;
    record.Kind = 1;
    record.Command = c.Command;
    // The record travels by address in WParam; a handler marks it consumed by setting HandledBy
    // and clearing Command and Kind.
    SendMessageTo(window, WM_VelaCommand, reinterpret_cast<intptr_t>(&record), 0);
    // Flushes a deleteLater from closing, so Freed can be checked straight away.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(record.HandledBy == made && record.Command == 0 && record.Kind == 0, c.Consumed);
    EXPECT_EQ(window.isNull(), c.Freed);
    if (window.isNull()) continue;
    EXPECT_EQ(window->isVisible(), c.Visible);
    EXPECT_EQ(window->isMaximized(), c.Maximised);
    if (c.Maximised) {  // the command toggles
      // A second CMD_Maximise must restore the window.
      record = TCommandRecord{1, CMD_Maximise};
      SendMessageTo(window, WM_VelaCommand, reinterpret_cast<intptr_t>(&record), 0);
      EXPECT_FALSE(window->isMaximized());
    }
    delete window.data();
  }
}

TEST(NoNameWindow, StayOnTopFromTheWindowMenu) {
  TNoNameWindow* window = new TNoNameWindow;
  window->show();
  for (const bool on : {true, false}) {
    // Each SC_StayOnTop toggles, so the first pass turns it on and the second off; visibility is
    // checked because changing window flags in Qt hides a widget until it is shown again.
    window->SysCommand(SC_StayOnTop);
    EXPECT_EQ(window->StayOnTop(), on);
    EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
    EXPECT_EQ(window->StayOnTop1()->isChecked(), on);
    EXPECT_TRUE(window->isVisible());
  }
  delete window;
}

TEST(NoNameWindow, ActivationSendsItsControlsNoticeOneAndDockedAlsoFifteen) {
  QMainWindow site;
  site.resize(600, 400);
  // DockSite is one static slot for all windows; it is reset to nullptr at the end so no later
  // test docks into this stack site.
  TNoNameWindow::DockSite() = &site;
  auto* window = new TNoNameWindow;
  auto* recorder = new TNoticeRecorder;
  window->SetContent(recorder);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // Floating, activation yields notice 1 only.
  EXPECT_EQ(recorder->Notices, (std::vector<intptr_t>{1}));

  site.show();
  site.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&site));
  window->SysCommand(SC_Dockable);
  ASSERT_FALSE(window->Floating());
  recorder->Notices.clear();
  auto* other = new QWidget;  // activation moves away and back to the site
  other->show();
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other));
  site.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&site));
  // Docked, the window follows the site's activation and gets notice 1 and then 15.
  EXPECT_EQ(recorder->Notices, (std::vector<intptr_t>{1, 15}));
  delete other;
  delete window;
  TNoNameWindow::DockSite() = nullptr;
}

TEST(NoNameWindow, AScreenReaderIsToldAWindowWithItsTitleWhileItFloats) {
  QMainWindow site;
  site.resize(600, 400);
  TNoNameWindow::DockSite() = &site;
  auto* window = new TNoNameWindow;
  window->SetContent(new QLabel(QStringLiteral("levels")));
  window->setWindowTitle(QStringLiteral("DMX Monitor"));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Window);
  EXPECT_EQ(face->text(QAccessible::Name), "DMX Monitor");

  // Docked it is a part of the main window, no window of its own.
  site.show();
  window->SysCommand(SC_Dockable);
  ASSERT_FALSE(window->Floating());
  // Once docked the window is no longer announced as a window.
  EXPECT_NE(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window);
  delete window;
  TNoNameWindow::DockSite() = nullptr;
}

TEST(NoNameWindow, LayoutStringsBuildTheWindowAndItsFrame) {
  TNoNameWindow* bare = new TNoNameWindow;
  // Only Left and Top are given, so width and height fall back to 200.
  bare->CreateFormFromStrings(SplitCommaText(QStringLiteral("Left=10,Top=20")), nullptr);
  EXPECT_EQ(bare->geometry(), QRect(10, 20, 200, 200));
  EXPECT_EQ(bare->ContainedEdit(), nullptr);
  // Geometry returns to 0,0, so each call starts from defaults rather than keeping earlier values;
  // "maybe" is not TRUE, so NoSelOnClick is false.
  bare->CreateFormFromStrings(SplitCommaText(QStringLiteral("NoSelOnClick=maybe")), nullptr);
  EXPECT_EQ(bare->geometry(), QRect(0, 0, 200, 200));
  EXPECT_FALSE(bare->NoSelOnClick());
  delete bare;

  TSOwned<TTyxBoxes> boxes(TTyxBoxes::Create(false));
  TNoNameWindow* window = new TNoNameWindow;
  auto* frame = new TallPropsFrm(window);
  window->SetContent(frame);
  frame->SetMyobject(boxes.get());
  window->setGeometry(30, 40, 333, 222);
  window->SetNoSelOnClick(true);
  // The first eight entries come in a fixed order; Visible is FALSE because the window was never
  // shown.
  const QStringList layout = SplitCommaText(window->FormAsString());
  EXPECT_EQ(layout.mid(0, 8), (QStringList{"Left=30", "Top=40", "Width=333", "Height=222", "Visible=FALSE",
                                           "Floating=TRUE", "ClassName=TNoNameWindow", "NoSelOnClick=TRUE"}));
  // The frame's settings are nested as a single comma-separated value under the PropsFrame key.
  EXPECT_EQ(LayoutValue(layout, "PropsFrame"), "ClassName=TallPropsFrm,ObjectClass=604");

  TNoNameWindow* rebuilt = new TNoNameWindow;
  // The object passed here is the one the rebuilt frame is bound to.
  rebuilt->CreateFormFromStrings(layout, boxes.get());
  EXPECT_EQ(rebuilt->geometry(), QRect(30, 40, 333, 222));
  EXPECT_TRUE(rebuilt->NoSelOnClick());
  ASSERT_NE(rebuilt->ContainedEdit(), nullptr);
  EXPECT_EQ(rebuilt->ContainedEdit()->ClassName(), "TallPropsFrm");
  EXPECT_EQ(rebuilt->ContainedEdit()->Myobject(), boxes.get());
  EXPECT_EQ(rebuilt->windowTitle(), boxes->NodeText());  // the frame names its window
  delete rebuilt;
  delete window;
}

TEST(NoNameWindow, ModalWindowFadesInBySteps) {
  TNoNameWindow* window = TNoNameWindow::CreateModal1(nullptr, 77);
  // The first entry is the value before show(); each timeout appends the next one.
  std::vector<int> steps{window->AlphaBlendValue()};
  QObject::connect(window->FadeTimer(), &QTimer::timeout, window, [&] { steps.push_back(window->AlphaBlendValue()); });
  EXPECT_EQ(window->FadeTimer()->interval(), 40);
  window->show();
  QTRY_VERIFY_WITH_TIMEOUT(!window->FadeTimer()->isActive(), 2000);
  // Five ticks of 51 take the value from 0 to 255, after which the timer stops and alpha blending
  // is turned off.
  EXPECT_EQ(steps, (std::vector<int>{0, 51, 102, 153, 204, 255}));
  EXPECT_FALSE(window->AlphaBlend());
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
  // The OK command ends the modal run with OK.
  QTimer::singleShot(0, [&] {
    TCommandRecord record;
    record.Kind = 1;
    record.Command = 77;
    SendMessageTo(window, WM_VelaCommand, reinterpret_cast<intptr_t>(&record), 0);
    EXPECT_EQ(record.HandledBy, window);
    EXPECT_EQ(record.Command, 0);
  });
  EXPECT_EQ(window->ShowModal(), mrOk);
}

TEST(NoNameWindow, KeepUndockableHidesDockableAndTheCloseCommandSparesADockedWindow) {
  QMainWindow site;
  site.resize(600, 400);
  site.show();
  TNoNameWindow::DockSite() = &site;

  TNoNameWindow* fixed = new TNoNameWindow;
  fixed->SetKeepUndockable(true);
  fixed->SetDockable(true);
  // KeepUndockable wins over a later SetDockable(true).
  EXPECT_FALSE(fixed->Dockable());
  fixed->show();
  // The context menu event opens the window menu, in which only "Stay on top" may be visible.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), fixed->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(fixed, &menuEvent);
  QStringList shown;
  for (QAction* a : fixed->SystemMenu()->actions())
    if (a->isVisible()) shown << a->text();
  EXPECT_EQ(shown, QStringList{"Stay on top"});
  fixed->SystemMenu()->hide();
  delete fixed;

  QPointer<TNoNameWindow> window = new TNoNameWindow;
  window->show();
  window->SysCommand(SC_Dockable);  // the window menu's "Dockable"
  ASSERT_TRUE(window->Dockable());
  EXPECT_FALSE(window->Floating());
  EXPECT_EQ(window->DockHolder()->parentWidget(), &site);
  // Docked, Escape must neither close nor free the window.
  QTest::keyClick(window, Qt::Key_Escape);  // the close command
  QApplication::processEvents();
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  window->SetDockable(false);  // floating again: Escape closes it
  EXPECT_TRUE(window->Floating());
  EXPECT_TRUE(window->isWindow());
  QTest::keyClick(window, Qt::Key_Escape);
  // Floating, Escape closes it and the flushed deferred deletion frees it.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  TNoNameWindow::DockSite() = nullptr;
}

// ---------------------------------------------------------------------------
// Persistence

TEST(ToolWindowPersistence, WindowsOpenAtExitComeBackAtTheNextStart) {
  RegisterTestTypes();
  const TMainWindowOptions options = vela::testing::LoopbackOptions();
  auto registerProbe = [](TBasicVelaAppForm1& form) {
    // The factory captures the form by reference and returns nullptr for any key but "manager",
    // which the registry treats as an object that is gone.
    form.ToolWindows()->RegisterKind(QStringLiteral("Probe"), [&form](const QString& Key) -> QWidget* {
      if (Key != QLatin1String("manager")) return nullptr;  // any other object is gone
      auto* frame = new TallPropsFrm;
      frame->SetMyobject(form.BoxManager());
      return frame;
    });
  };
  {
    TBasicVelaAppForm1 first(options);
    registerProbe(first);
    first.show();
    QWidget* probe = first.ToolWindows()->Open(QStringLiteral("Probe"), QStringLiteral("manager"));
    ASSERT_NE(probe, nullptr);
    probe->setGeometry(100, 120, 333, 222);
    TGeneralBrowser* explorer = first.OpenObjectExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->setGeometry(50, 60, 700, 500);
    // A key whose factory returns nullptr opens nothing.
    EXPECT_EQ(first.ToolWindows()->Open(QStringLiteral("Probe"), QStringLiteral("gone")), nullptr);
    // Both forms use the same options, so the second reads the settings file the first wrote here.
    first.close();  // the layouts are saved, the windows go
    EXPECT_TRUE(GeneralBrowsers().isEmpty());
  }
  // The next start: the windows come back where they were.
  TBasicVelaAppForm1 second(options);
  // The explorer is already back once the constructor returns.
  TGeneralBrowser* explorer = qobject_cast<TGeneralBrowser*>(second.ToolWindows()->Find("ObjectExplorer"));
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->geometry(), QRect(50, 60, 700, 500));
  EXPECT_EQ(explorer->BrowserObject(), static_cast<TVelaObject*>(second.ExplorerRoot()));
  EXPECT_EQ(explorer->FocusedObject(), second.BoxManager());
  EXPECT_TRUE(explorer->RightEditor());
  // A kind registered after the start brings its window back at once.
  EXPECT_EQ(second.ToolWindows()->Find("Probe", "manager"), nullptr);
  registerProbe(second);
  auto* probe = qobject_cast<TNoNameWindow*>(second.ToolWindows()->Find("Probe", "manager"));
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->geometry(), QRect(100, 120, 333, 222));
  ASSERT_NE(probe->ContainedEdit(), nullptr);
  EXPECT_EQ(probe->ContainedEdit()->Myobject(), second.BoxManager());
  EXPECT_EQ(probe->windowTitle(), second.BoxManager()->NodeText());
}

TEST(ToolWindowPersistence, AWindowWhoseObjectIsGoneIsSkipped) {
  const TMainWindowOptions options = vela::testing::LoopbackOptions();
  {
    // What an earlier run left: an explore window over an object that is
    // not there now, and one of a kind nobody registers.
    QSettings settings(options.SettingsFile, QSettings::IniFormat);
    // Each open window is stored as "Kind:Key", and its layout under that name.
    settings.setValue("ToolWindows/Open", QStringList{"Explore:0,Nothing", "Vanished"});
    settings.setValue("ToolWindows/Layout/Explore:0,Nothing", "Left=1,Top=2,Width=300,Height=200");
  }
  TBasicVelaAppForm1 form(options);
  EXPECT_TRUE(GeneralBrowsers().isEmpty());
  EXPECT_EQ(form.ToolWindows()->PendingRestores(), (QStringList{"Explore:0,Nothing", "Vanished"}));
  form.ToolWindows()->RestoreOpenWindows(10, 3);  // tried a few times, then given up quietly
  // Polled until every pending entry has been given up.
  QTRY_VERIFY_WITH_TIMEOUT(form.ToolWindows()->PendingRestores().isEmpty(), 2000);
  EXPECT_TRUE(GeneralBrowsers().isEmpty());
}

// A window asked for by name (--open) before its object exists, as a box's
// setup window before the box has reported, opens once the object is there.
TEST(ToolWindowPersistence, AWindowAskedForBeforeItsObjectExistsOpensOnceItDoes) {
  const TMainWindowOptions options = vela::testing::LoopbackOptions();
  TBasicVelaAppForm1 form(options);
  bool present = false;
  int asked = 0;
  form.ToolWindows()->RegisterKind(QStringLiteral("Late"), [&](const QString&) -> QWidget* {
    ++asked;
    return present ? new QLabel(QStringLiteral("here")) : nullptr;
  });
  // Retries run from a timer, so within the 50 ms wait below the factory is asked more than once.
  form.ToolWindows()->OpenWhenReady(QStringLiteral("Late"), QStringLiteral("key"), 10, 50);
  EXPECT_EQ(form.ToolWindows()->Find("Late", "key"), nullptr);
  EXPECT_EQ(form.ToolWindows()->PendingRestores(), QStringList{"Late:key"});
  QTest::qWait(50);
  EXPECT_GT(asked, 1) << "tried again";
  present = true;
  QTRY_VERIFY_WITH_TIMEOUT(form.ToolWindows()->Find("Late", "key") != nullptr, 1000);
  EXPECT_TRUE(form.ToolWindows()->PendingRestores().isEmpty());
  // Asked again while open: the same window, nothing new made.
  const int made = asked;
  // The window is already open, so the factory is not asked again and the count stays at made.
  form.ToolWindows()->OpenWhenReady(QStringLiteral("Late"), QStringLiteral("key"));
  EXPECT_EQ(asked, made);
}
