/*
 * Implements TGeneralBrowser, a top-level window made of a hidden toolbar and a splitter that
 * holds an editor pane (ObjectPanel with panel3) and a browser pane (header plus tree). Open
 * builds and sets up the window, then either shows it or, under a modal window, runs a local event
 * loop until the window is destroyed. The browser's OnChange drives BrowserFocusChanged, which
 * tracks the focused object through a weak alive token and rebuilds the editor frame through
 * ShowEditor. Dispatch handles the posted focus restores and deletion notices, and the layout is
 * saved and restored through FormAsString and CreateFormFromStrings.
 */
#include "app/BrowserForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/WindowAccessible.h"
#include "browser/Browser.h"
#include "browser/BrowserToolbar.h"
#include "browser/BrowserView.h"
#include "browser/ObjectHeader.h"
#include "browser/ParamFilter.h"
#include "browser/PropertiesFrame.h"
#include "framework/FrameworkHooks.h"
#include "framework/SConstants.h"
#include "framework/ViewList.h"
#include "framework/velaobject.h"

namespace vela {

namespace {
// Size of the editor pane above the tree, the first splitter entry in the vertical layout.
constexpr int kEditorPaneSize = 301;
// Beside the tree the pane takes a row of the property editor (308 pixels,
// more for long captions) with its scroll bar.
constexpr int kRightEditorPaneSize = 380;
// Message sent to each message-receiving child when the window becomes active.
constexpr uint32_t kWindowNotice = 33879;
}  // namespace

// With no parent and Qt::Window it is a top-level window; WA_DeleteOnClose makes closing delete
// it, which runs the destructor's cleanup.
TGeneralBrowser::TGeneralBrowser(QWidget* parent) : QWidget(parent, Qt::Window) {
  InstallWindowAccessibility();
  setObjectName(QStringLiteral("GeneralBrowser"));
  setAttribute(Qt::WA_DeleteOnClose, true);
  resize(712, 630);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BrowserTopToolbar1 = new TBrowserTopToolbar(this);
  BrowserTopToolbar1->setObjectName(QStringLiteral("BrowserTopToolbar1"));
  // Shown only in the right-editor layout, by SetRightEditor.
  BrowserTopToolbar1->hide();
  layout->addWidget(BrowserTopToolbar1);

  SplitterPanel = new QSplitter(Qt::Vertical, this);
  SplitterPanel->setObjectName(QStringLiteral("SplitterPanel"));
  SplitterPanel->setChildrenCollapsible(false);
  layout->addWidget(SplitterPanel, 1);

  ObjectPanel = new QWidget;
  ObjectPanel->setObjectName(QStringLiteral("ObjectPanel"));
  auto* objectLayout = new QVBoxLayout(ObjectPanel);
  objectLayout->setContentsMargins(0, 0, 0, 0);
  panel3 = new QWidget(ObjectPanel);
  panel3->setObjectName(QStringLiteral("panel3"));
  objectLayout->addWidget(panel3);
  // Hidden until SetDoubleEditor(true) shows it.
  ObjectPanel->hide();

  BrowserPanel = new QWidget;
  BrowserPanel->setObjectName(QStringLiteral("BrowserPanel"));
  auto* browserLayout = new QVBoxLayout(BrowserPanel);
  browserLayout->setContentsMargins(0, 0, 0, 0);
  browserLayout->setSpacing(0);
  ObjectBrowserHeader = new TObjectBrowserHeader(BrowserPanel);
  browserLayout->addWidget(ObjectBrowserHeader);
  VelaBrowser1 = new TVelaBrowser(BrowserPanel);
  VelaBrowser1->setObjectName(QStringLiteral("VelaBrowser1"));
  browserLayout->addWidget(VelaBrowser1, 1);

  SplitterPanel->addWidget(ObjectPanel);
  SplitterPanel->addWidget(BrowserPanel);
  // Only the browser pane takes the height the window gains.
  SplitterPanel->setStretchFactor(0, 0);
  SplitterPanel->setStretchFactor(1, 1);

  BrowserTopToolbar1->SetMyBrowser(VelaBrowser1);
  VelaBrowser1->OnChange = [this](TVelaObject* S, int, TColumnDef*, const QModelIndex&) { BrowserFocusChanged(S); };
  // Without AddCallback every node is added; with it, the callback decides each node.
  VelaBrowser1->OnAddnode = [this](TVelaObject* s, bool&, int&) { return !AddCallback || AddCallback(s); };
  ObjectBrowserHeader->OnMyobjectChanged = [this](TPropsFrame*) { HeaderObjectChanged(); };
  // The toolbar's tree tools follow the keyboard focus of the tree.
  VelaBrowser1->TreeView()->installEventFilter(this);

  SystemMenu = new QMenu(this);
  SystemMenu->setObjectName(QStringLiteral("SystemMenu"));
  StayOnTop1 = SystemMenu->addAction(QStringLiteral("Stay On Top"));
  StayOnTop1->setCheckable(true);
  StayOnTop1->setData(1026);
  connect(StayOnTop1, &QAction::triggered, this, [this] { SetStayOnTop(!fStayOnTop); });

  RegisterView(this);
  // Gives the window the "Empty" caption and an empty icon before Open sets a root.
  SetBrowserObject(nullptr);
}

TGeneralBrowser::~TGeneralBrowser() {
  UnregisterView(this);
  // The callbacks are cleared first, so tearing down the root and header does not call back into a
  // window that is being destroyed.
  VelaBrowser1->OnChange = nullptr;
  ObjectBrowserHeader->OnMyobjectChanged = nullptr;
  delete fCurrentPropsFrame.data();
  // The root is read before the browser lets go of it, so it can still be freed below.
  TVelaObject* root = BrowserObject();
  VelaBrowser1->SetRootObject(nullptr);
  ObjectBrowserHeader->SetMyobject(nullptr);
  BrowserTopToolbar1->SetFocusedObject(nullptr);
  // Freed only when GB_FreeRootOnClose was given.
  if (fFreeRootOnClose && root) {
    root->SetTobeDeleted();
    FreeObj(root);
  }
}

TGeneralBrowser* TGeneralBrowser::Open(TVelaObject* Root, int Flags, TGetPdef OnGetPDef,
                                       std::function<bool(TVelaObject*)> AddCallback,
                                       const std::function<void(TGeneralBrowser*)>& Prepare) {
  auto* window = new TGeneralBrowser(nullptr);
  window->SetFreeRootOnClose((Flags & GB_FreeRootOnClose) != 0);
  if (OnGetPDef) window->VelaBrowser1->SetOnGetPDef(std::move(OnGetPDef));
  window->VelaBrowser1->SetWithColumns(true);
  window->AddCallback = std::move(AddCallback);
  // Prepare runs before the root is set, so what it sets (such as OnGetEditorObject) already holds
  // for the first focused object.
  if (Prepare) Prepare(window);
  window->SetBrowserObject(Root);
  // The editor pane is turned on after the root, so its first frame is that of the object already
  // focused.
  if (Flags & GB_DoubleEditor) window->SetDoubleEditor(true);
  if ((Flags & GB_NotModal) || !QApplication::activeModalWidget()) {
    window->show();
    return window;
  }
  // Over a modal window: a modal tool window of its own.
  window->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window->setWindowModality(Qt::ApplicationModal);
  // The loop quits on destroyed, so by the time it returns the window has normally deleted itself;
  // the guard is then null and the delete does nothing.
  QPointer<TGeneralBrowser> guard(window);
  QEventLoop loop;
  connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  loop.exec();
  delete guard.data();
  return nullptr;
}

TVelaObject* TGeneralBrowser::BrowserObject() const { return VelaBrowser1->RootObject(); }

void TGeneralBrowser::SetBrowserObject(TVelaObject* Value) {
  // fSettingRoot keeps HeaderObjectChanged from reacting to the header change made by this call.
  fSettingRoot = true;
  VelaBrowser1->SetRootObject(Value);
  ObjectBrowserHeader->SetMyobject(Value);
  fSettingRoot = false;
  setWindowTitle(Value ? Value->NodeText() : QStringLiteral("Empty"));
  QIcon icon;
  // The icon is taken only when the framework's Icon hook is set; otherwise an empty icon replaces
  // the previous one.
  if (Value && FrameworkHooks().Icon) icon = FrameworkHooks().Icon(0, Value->GetImageindex(false));
  setWindowIcon(icon);
  if (Value) VelaBrowser1->FocusObject(Value);
  // If the browser has no selection after FocusObject, the root itself counts as focused.
  BrowserFocusChanged(VelaBrowser1->Selected() ? VelaBrowser1->Selected() : Value);
}

void TGeneralBrowser::HeaderObjectChanged() {
  if (fSettingRoot) return;
  // The header let go of a root on its way out: the window shows nothing.
  if (!ObjectBrowserHeader->Myobject()) setWindowTitle(QStringLiteral("Empty"));
}

void TGeneralBrowser::SetDoubleEditor(bool Value) {
  fDoubleEditor = Value;
  ObjectPanel->setVisible(Value);
  if (Value) {
    const QList<int> sizes = SplitterPanel->sizes();
    // With panes of 301 and 299 the total is 600: above gives {301, 299}, right gives {220, 380};
    // max(1, …) keeps the sizes positive while the splitter has not been laid out yet.
    const int total = std::max(1, sizes.value(0) + sizes.value(1));
    if (fRightEditor)
      SplitterPanel->setSizes({std::max(1, total - kRightEditorPaneSize), kRightEditorPaneSize});
    else
      SplitterPanel->setSizes({kEditorPaneSize, std::max(1, total - kEditorPaneSize)});
  }
  ShowEditor();
}

void TGeneralBrowser::SetRightEditor(bool Value) {
  if (Value == fRightEditor) return;
  fRightEditor = Value;
  // Editor on the right of the browser, or above it.
  SplitterPanel->insertWidget(0, Value ? BrowserPanel : ObjectPanel);
  SplitterPanel->setOrientation(Value ? Qt::Horizontal : Qt::Vertical);
  // The browser takes what the window gains.
  SplitterPanel->setStretchFactor(SplitterPanel->indexOf(BrowserPanel), 1);
  SplitterPanel->setStretchFactor(SplitterPanel->indexOf(ObjectPanel), 0);
  BrowserTopToolbar1->setVisible(Value);
  VelaBrowser1->SetWithColumns(!Value);
  VelaBrowser1->ParameterFilter()->setVisible(!Value);
  // Without columns the names take the whole width of the tree.
  VelaBrowser1->TreeView()->header()->setStretchLastSection(Value);
  // Applies the pane sizes again for the new orientation.
  if (fDoubleEditor) SetDoubleEditor(true);
}

void TGeneralBrowser::SetStayOnTop(bool Value) {
  fStayOnTop = Value;
  // Changing a window flag hides a shown widget, so it is shown again only when it was visible
  // before.
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, Value);
  if (visible) show();
  StayOnTop1->setChecked(Value);
}

void TGeneralBrowser::BrowserFocusChanged(TVelaObject* Obj) {
  // The same object needs no work unless the pane is on, has no frame yet and the object is not
  // null; then the frame is built.
  if (Obj == fFocusedObject && (!fDoubleEditor || fCurrentPropsFrame || !Obj)) return;
  // A frame that refuses to close keeps focus on its object, and the browser is sent back to it by
  // a posted message that runs after the current change.
  if (Obj != fFocusedObject && fDoubleEditor && fCurrentPropsFrame && !fCurrentPropsFrame->ValidateClose()) {
    // The frame keeps its object: the browser's focus goes back to it.
    if (fFocusedObject) PostMessageTo(this, WM_RestoreFocus, reinterpret_cast<intptr_t>(fFocusedObject));
    return;
  }
  fFocusedObject = Obj;
  // The token lets Dispatch tell later whether the object still exists before focusing it again.
  fFocusedAlive = Obj ? Obj->AliveToken() : std::weak_ptr<void>();
  BrowserTopToolbar1->SetFocusedObject(Obj);
  ShowEditor();
}

void TGeneralBrowser::ShowEditor() {
  if (!fDoubleEditor) {
    // With the pane off, ShowObjectEditor gets no object and the frame pointer is dropped.
    ShowObjectEditor(nullptr, this, panel3);
    fCurrentPropsFrame = nullptr;
    return;
  }
  fCurrentPropsFrame = ShowObjectEditor(fFocusedObject, this, panel3, OnGetEditorObject, FallbackEditorClass);
}

void TGeneralBrowser::Dispatch(TMessage& Message) {
  // WParam carries the object pointer for both messages handled.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case WM_RestoreFocus:
      // Focus comes back only to the object still focused and still alive, so a posted pointer to
      // an object freed meanwhile is never used.
      if (obj && obj == fFocusedObject && !fFocusedAlive.expired()) VelaBrowser1->FocusObject(obj);
      return;
    case SOM_ToBeDeleted:
      // The focused object is dropped when it or one of its owners is about to be deleted; the
      // editor frame is not touched here.
      if (fFocusedObject && obj && (obj == fFocusedObject || fFocusedObject->HasOwner(obj))) {
        fFocusedObject = nullptr;
        fFocusedAlive.reset();
        BrowserTopToolbar1->SetFocusedObject(nullptr);
      }
      return;
    default: return;
  }
}

QString TGeneralBrowser::FormAsString() const {
  auto b = [](bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
  const QRect r = geometry();
  const QList<int> sizes = SplitterPanel->sizes();
  // Floating and ClassName are written as constants; Splitter holds the two pane sizes separated
  // by a space.
  return CommaText({QStringLiteral("Left=%1").arg(r.x()), QStringLiteral("Top=%1").arg(r.y()),
                    QStringLiteral("Width=%1").arg(r.width()), QStringLiteral("Height=%1").arg(r.height()),
                    QStringLiteral("Visible=") + b(isVisible()), QStringLiteral("Floating=TRUE"),
                    QStringLiteral("ClassName=TGeneralBrowser"), QStringLiteral("DoubleEditor=") + b(fDoubleEditor),
                    QStringLiteral("RightEditor=") + b(fRightEditor),
                    QStringLiteral("Splitter=%1 %2").arg(sizes.value(0)).arg(sizes.value(1))});
}

void TGeneralBrowser::CreateFormFromStrings(const QStringList& Strings) {
  // A missing or non-numeric value falls back: position 0, 0 and size 200 by 200.
  auto number = [&](const char* name, int fallback) {
    bool ok = false;
    const int v = LayoutValue(Strings, QString::fromLatin1(name)).toInt(&ok);
    return ok ? v : fallback;
  };
  setGeometry(number("Left", 0), number("Top", 0), number("Width", 200), number("Height", 200));
  // A flag is true only for "TRUE", in any case.
  auto flag = [&](const char* name) { return LayoutValue(Strings, QString::fromLatin1(name)).toUpper() == "TRUE"; };
  // RightEditor goes before DoubleEditor so the default pane sizes fit the final orientation; an
  // absent key leaves the current setting.
  if (HasLayoutValue(Strings, QStringLiteral("RightEditor"))) SetRightEditor(flag("RightEditor"));
  if (HasLayoutValue(Strings, QStringLiteral("DoubleEditor"))) SetDoubleEditor(flag("DoubleEditor"));
  const QStringList sizes = LayoutValue(Strings, QStringLiteral("Splitter")).split(' ', Qt::SkipEmptyParts);
  // Stored sizes replace those defaults only as two positive numbers: "300 400" applies, while "0
  // 400" or "300" does not.
  if (sizes.size() == 2 && sizes[0].toInt() > 0 && sizes[1].toInt() > 0)
    SplitterPanel->setSizes({sizes[0].toInt(), sizes[1].toInt()});
}

void TGeneralBrowser::closeEvent(QCloseEvent* Event) {
  // The close is refused while the editor frame will not give up its object.
  if (fCurrentPropsFrame && !fCurrentPropsFrame->ValidateClose()) {
    Event->ignore();
    return;
  }
  // Closing is emitted only once the close goes ahead.
  emit Closing(this);
  QWidget::closeEvent(Event);
}

void TGeneralBrowser::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // On activation, each child that is a TMessageReceiver is sent the notice with 1.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    for (QWidget* child : findChildren<QWidget*>())
      if (auto* receiver = dynamic_cast<TMessageReceiver*>(child)) SendMessageTo(receiver, kWindowNotice, 1, 0);
  }
}

void TGeneralBrowser::contextMenuEvent(QContextMenuEvent* Event) {
  SystemMenu->popup(Event->globalPos());
  Event->accept();
}

bool TGeneralBrowser::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == VelaBrowser1->TreeView()) {
    // The tree tools are enabled only while the tree has the keyboard focus.
    if (Event->type() == QEvent::FocusIn) BrowserTopToolbar1->SetTreeToolsEnabled(true);
    if (Event->type() == QEvent::FocusOut) BrowserTopToolbar1->SetTreeToolsEnabled(false);
  }
  // The event is passed on, not consumed.
  return QWidget::eventFilter(Watched, Event);
}

void InstallGeneralBrowserHook() {
  // The mode is passed as Open's flags; a window run modally comes back as null.
  FrameworkHooks().ObjectWindow = [](TVelaObject* Obj, QObject*, int Mode) -> QObject* {
    return TGeneralBrowser::Open(Obj, Mode);
  };
}

}  // namespace vela
