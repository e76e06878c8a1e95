/*
 * Implements a tool window that holds one content widget, usually a property frame, and lives
 * either on its own or inside a QDockWidget on the shared DockSite main window. Dock and Undock
 * move the window between the two and keep fDock as the holder; Floating, the layout strings and
 * the window menu all read that state. A modal run (CreateModal1, ShowModal) spins a local event
 * loop that closeEvent and the destructor quit, while a timer fades such a window in. Escape and
 * F11 become TCommandRecord messages that Dispatch handles and marks consumed.
 */
#include "app/NoNameForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/WindowAccessible.h"
#include "browser/PropertiesFrame.h"

namespace vela {

namespace {

// Each tick raises alpha by this much: 0, 51, 102, 153, 204, 255. Five ticks of kFadeIntervalMs
// reach full opacity in 200 ms.
constexpr int kFadeStep = 51;
constexpr int kFadeIntervalMs = 40;

// Gives the TRUE/FALSE spelling that CreateFormFromStrings reads back.
QString Bool(bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

}  // namespace

QPointer<QMainWindow>& TNoNameWindow::DockSite() {
  // One site serves all tool windows. QPointer turns null once that main window is gone, and Dock
  // then does nothing.
  static QPointer<QMainWindow> site;
  return site;
}

// Built as a top-level window without a Qt parent, and deleted on close unless SetNoFreeOnClose
// turns that off.
TNoNameWindow::TNoNameWindow(QWidget* AOwner) : QWidget(nullptr, Qt::Window) {
  InstallWindowAccessibility();
  setObjectName(QStringLiteral("NoNameWindow"));
  resize(528, 345);
  setAttribute(Qt::WA_DeleteOnClose, true);
  setAttribute(Qt::WA_AlwaysShowToolTips, true);  // hints on
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  fFadeTimer = new QTimer(this);
  fFadeTimer->setInterval(kFadeIntervalMs);
  connect(fFadeTimer, &QTimer::timeout, this, &TNoNameWindow::FadeTimerTimer);
  // The owner only decides how long the window lives: it stays a window of
  // its own, not one owned by the main window.
  if (AOwner) connect(AOwner, &QObject::destroyed, this, [this] { delete this; });
  BuildSystemMenu();
}

TNoNameWindow* TNoNameWindow::CreateModal1(QWidget* aOwner, uint16_t aOkCommand) {
  // Built without an owner, so the owner-destroyed connection is not made. The owner becomes the
  // Qt parent instead, which deletes the window along with it.
  auto* window = new TNoNameWindow(nullptr);
  window->fAsModal = true;
  window->fOkCommand = aOkCommand;
  if (aOwner) window->setParent(aOwner, Qt::Window);
  // Replacing the flags after setParent makes it a titled tool window with only a close button.
  window->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window->setWindowModality(Qt::ApplicationModal);
  // No docking and no window menu for a modal window.
  window->fKeepUndockable = true;
  window->fDockable = false;
  // The menu's actions are its children and go with it, so both action pointers are cleared too;
  // UpdateMenuChecks and SetKeepUndockable test them for null.
  delete window->fSystemMenu;
  window->fSystemMenu = nullptr;
  window->fStayOnTop1 = window->fDockable1 = nullptr;
  // Fade in: fully transparent at first.
  window->fAlpha = 0;
  window->fAlphaBlend = true;
  // Because fAlphaBlend is set, showEvent starts the fade timer, and FadeTimerTimer brings the
  // window to full opacity.
  window->setWindowOpacity(0.0);
  return window;
}

TNoNameWindow::~TNoNameWindow() {
  // A window deleted during ShowModal ends the loop. ShowModal then finds its QPointer null and
  // returns mrCancel.
  if (fModalLoop) fModalLoop->quit();
  if (fDock) {
    // The dock goes with the window; the window is taken out first.
    QDockWidget* dock = fDock;
    fDock = nullptr;
    // Taking the window out first keeps the dock's later deletion from deleting the window along
    // with its other children.
    dock->setWidget(nullptr);
    dock->deleteLater();
  }
}

// ---------------------------------------------------------------------------
// Content

void TNoNameWindow::SetContent(QWidget* Content) {
  // A null content is ignored.
  if (!Content) return;
  // The layout has zero margins, so the content fills the window. Each call adds to the layout, so
  // a second call leaves two children and Content then returns null.
  layout()->addWidget(Content);
  Content->show();
}

QWidget* TNoNameWindow::Content() const {
  QWidget* only = nullptr;
  for (QObject* child : children()) {
    // Windows among the children, such as the popup system menu, do not count as content, and
    // neither do non-widgets like the timer and the layout. A second content widget makes the
    // answer null.
    if (!child->isWidgetType() || static_cast<QWidget*>(child)->isWindow()) continue;
    if (only) return nullptr;
    only = static_cast<QWidget*>(child);
  }
  return only;
}

TPropsFrame* TNoNameWindow::ContainedEdit() const { return dynamic_cast<TPropsFrame*>(Content()); }

// ---------------------------------------------------------------------------
// Layout strings

QString TNoNameWindow::FormAsString() const {
  QPoint topLeft = geometry().topLeft();
  // While docked, geometry is relative to the dock, so the position is mapped to screen
  // coordinates.
  if (!Floating() || !isWindow()) topLeft = mapToGlobal(QPoint(0, 0));  // from the dock site to the screen
  QStringList list{
      QStringLiteral("Left=%1").arg(topLeft.x()),     QStringLiteral("Top=%1").arg(topLeft.y()),
      QStringLiteral("Width=%1").arg(width()),        QStringLiteral("Height=%1").arg(height()),
      QStringLiteral("Visible=") + Bool(isVisible()), QStringLiteral("Floating=") + Bool(Floating()),
      QStringLiteral("ClassName=TNoNameWindow"),      QStringLiteral("NoSelOnClick=") + Bool(fNoSelOnClick)};
  // The frame's own string is stored as one value, which CreateFormFromStrings splits again with
  // SplitCommaText.
  if (TPropsFrame* frame = ContainedEdit()) list << QStringLiteral("PropsFrame=") + frame->AsString();
  return CommaText(list);
}

void TNoNameWindow::CreateFormFromStrings(const QStringList& Strings, TVelaObject* TopObject) {
  // A missing or non-numeric value falls back to the default: "Width=abc" gives 200, and no Left
  // gives 0.
  auto number = [&](const char* name, int fallback) {
    bool ok = false;
    const int v = LayoutValue(Strings, QString::fromLatin1(name)).toInt(&ok);
    return ok ? v : fallback;
  };
  setGeometry(number("Left", 0), number("Top", 0), number("Width", 200), number("Height", 200));
  const QString noSel = LayoutValue(Strings, QStringLiteral("NoSelOnClick")).toUpper();
  // Any other value, or none, keeps the current setting; toUpper makes the comparison
  // case-insensitive.
  if (noSel == QLatin1String("TRUE") || noSel == QLatin1String("FALSE"))
    SetNoSelOnClick(noSel == QLatin1String("TRUE"));
  if (HasLayoutValue(Strings, QStringLiteral("PropsFrame"))) {
    const QStringList frameStrings = SplitCommaText(LayoutValue(Strings, QStringLiteral("PropsFrame")));
    // The rebuilt frame becomes the content only when it can be created from its strings over
    // TopObject.
    if (TPropsFrame* frame = CreatePropsFrameFromStrings(this, frameStrings, TopObject)) SetContent(frame);
  }
}

// ---------------------------------------------------------------------------
// Properties

void TNoNameWindow::SetNoSelOnClick(bool v) {
  fNoSelOnClick = v;
  // The window is shown without taking focus. The focus flag changes only while the window is
  // hidden and top-level, because setWindowFlag on a visible window hides it.
  setAttribute(Qt::WA_ShowWithoutActivating, v);
  if (!isVisible() && isWindow()) setWindowFlag(Qt::WindowDoesNotAcceptFocus, v);
}

void TNoNameWindow::SetNoFreeOnClose(bool Value) {
  fNoFreeOnClose = Value;
  // When the window is not freed on close, closing only hides it.
  setAttribute(Qt::WA_DeleteOnClose, !Value);
}

bool TNoNameWindow::StayOnTop() const { return fStayOnTop; }

void TNoNameWindow::SetStayOnTop(bool Value) {
  fStayOnTop = Value;
  if (isWindow()) {
    const bool visible = isVisible();
    // Changing a window flag hides a shown window, so it is shown again. A docked window only
    // keeps the value, which Undock applies.
    setWindowFlag(Qt::WindowStaysOnTopHint, Value);
    if (visible) show();
  }
  UpdateMenuChecks();
}

bool TNoNameWindow::Floating() const { return !fDock || fDock->isFloating(); }

void TNoNameWindow::SetDockable(bool Value) {
  // KeepUndockable overrides any request to dock.
  const bool dockable = Value && !fKeepUndockable;
  if (dockable == fDockable) {
    UpdateMenuChecks();
    return;
  }
  fDockable = dockable;
  // While Dock or Undock reparents the window, the counter makes SysCommand ignore window menu
  // commands.
  ++fDoNotExecDocked;
  if (dockable)
    Dock();
  else
    Undock();
  --fDoNotExecDocked;
  UpdateMenuChecks();
}

void TNoNameWindow::SetKeepUndockable(bool Value) {
  fKeepUndockable = Value;
  if (fDockable1) fDockable1->setVisible(!Value);
  if (Value) SetDockable(false);
}

void TNoNameWindow::Dock() {
  QMainWindow* site = DockSite();
  // Without a dock site, or when the window is already docked, nothing happens, though fDockable
  // stays as set.
  if (!site || fDock) return;
  auto* dock = new QDockWidget(windowTitle(), site);
  dock->setObjectName(QStringLiteral("Dock_") + objectName());
  dock->setAttribute(Qt::WA_DeleteOnClose, false);
  // Closing the dock closes the window (which may refuse).
  dock->installEventFilter(this);
  fDock = dock;
  // setWidget reparents the window into the dock, so isWindow is false until Undock.
  dock->setWidget(this);
  site->addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->show();
}

void TNoNameWindow::Undock() {
  if (!fDock) return;
  QDockWidget* dock = fDock;
  fDock = nullptr;
  // The screen position is taken while still docked, so the window reappears where it was.
  const QPoint where = mapToGlobal(QPoint(0, 0));
  dock->setWidget(nullptr);
  // Qt::Widget is zero here, so the stay-on-top hint is added only when fStayOnTop is set.
  setParent(nullptr, Qt::Window | (fStayOnTop ? Qt::WindowStaysOnTopHint : Qt::Widget));
  move(where);
  // The dock is deleted later, after the window has left it.
  dock->deleteLater();
  show();
}

// ---------------------------------------------------------------------------
// Window menu

void TNoNameWindow::BuildSystemMenu() {
  fSystemMenu = new QMenu(this);
  fSystemMenu->setObjectName(QStringLiteral("SystemMenu"));
  fStayOnTop1 = fSystemMenu->addAction(QStringLiteral("Stay on top"));
  fStayOnTop1->setCheckable(true);
  fStayOnTop1->setData(SC_StayOnTop);
  fDockable1 = fSystemMenu->addAction(QStringLiteral("Dockable"));
  fDockable1->setCheckable(true);
  fDockable1->setData(SC_Dockable);
  connect(fStayOnTop1, &QAction::triggered, this, [this] { SysCommand(SC_StayOnTop); });
  connect(fDockable1, &QAction::triggered, this, [this] { SysCommand(SC_Dockable); });
  UpdateMenuChecks();
}

void TNoNameWindow::UpdateMenuChecks() {
  if (fStayOnTop1) fStayOnTop1->setChecked(fStayOnTop);
  if (fDockable1) {
    fDockable1->setChecked(fDockable);
    // Barring docking hides the Dockable entry instead of only unchecking it.
    fDockable1->setVisible(!fKeepUndockable);
  }
}

void TNoNameWindow::SysCommand(int Command) {
  // Commands that arrive while SetDockable is moving the window are dropped.
  if (fDoNotExecDocked > 0) return;
  if (Command == SC_StayOnTop) SetStayOnTop(!fStayOnTop);
  // Each command toggles its setting, so the same menu entry switches it on and off.
  if (Command == SC_Dockable && !fKeepUndockable) SetDockable(!fDockable);
}

void TNoNameWindow::contextMenuEvent(QContextMenuEvent* Event) {
  // A modal window has no menu, so the right-click is just swallowed.
  if (fSystemMenu) fSystemMenu->popup(Event->globalPos());
  Event->accept();
}

// ---------------------------------------------------------------------------
// Modal run and fade-in

int TNoNameWindow::ShowModal() {
  fModalResult = mrNone;
  // The result is reset here, so a close that sets no result gives mrCancel.
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  fModalLoop = &loop;
  // Closing with WA_DeleteOnClose, or the owner's destruction, can delete this during exec. The
  // QPointer shows that, and then no member is touched.
  QPointer<TNoNameWindow> self(this);
  loop.exec();
  if (!self) return mrCancel;
  fModalLoop = nullptr;
  return fModalResult == mrNone ? mrCancel : fModalResult;
}

void TNoNameWindow::SetModalResult(int Value) {
  fModalResult = Value;
  // Only a result other than mrNone, during a modal run, closes the window; closeEvent then quits
  // the loop.
  if (Value != mrNone && fModalLoop) close();
}

void TNoNameWindow::FadeTimerTimer() {
  // Capped at 255; once the window is opaque, the timer stops and blending ends.
  fAlpha = std::min(255, fAlpha + kFadeStep);
  setWindowOpacity(fAlpha / 255.0);
  if (fAlpha >= 255) {
    fFadeTimer->stop();
    fAlphaBlend = false;
  }
}

// ---------------------------------------------------------------------------
// Events

void TNoNameWindow::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (fDock) fDock->show();
  // Only a free top-level window is fitted to the monitor; a docked one follows its dock.
  if (Floating() && isWindow()) FitWindowToMonitor(this);
  // An already running fade timer is left alone rather than restarted.
  if (fAlphaBlend && !fFadeTimer->isActive()) fFadeTimer->start();
}

void TNoNameWindow::closeEvent(QCloseEvent* Event) {
  // A frame holding unsaved input keeps the window open.
  if (TPropsFrame* frame = ContainedEdit(); frame && !frame->ValidateClose()) {
    Event->ignore();
    return;
  }
  // Closing is emitted only after the frame agreed, before the base handler accepts the event;
  // with WA_DeleteOnClose the window is deleted afterwards.
  emit Closing(this);
  QWidget::closeEvent(Event);
  if (fModalLoop) fModalLoop->quit();
  // The dock hides along with its window instead of staying on as an empty panel.
  if (fDock) fDock->hide();
}

bool TNoNameWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == fDock && Event->type() == QEvent::Close) {
    // The window decides; when it goes, its dock goes with it.
    close();
    // Ignoring the dock's own close keeps the dock itself open; closeEvent hides it once the
    // window agrees to close.
    Event->ignore();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TNoNameWindow::BroadcastNotice(intptr_t Code) {
  for (QWidget* child : findChildren<QWidget*>()) {
    // Every descendant widget that receives messages gets the notice, not only direct children.
    if (auto* receiver = dynamic_cast<TMessageReceiver*>(child)) SendMessageTo(receiver, WM_WindowNotice, Code, 0);
  }
}

bool TNoNameWindow::event(QEvent* Event) {
  // WindowActivate, not ActivationChange: Qt sends the latter to top-level
  // windows only, while the former also reaches a window docked into the
  // main window when the main window is activated.
  const bool result = QWidget::event(Event);
  if (Event->type() == QEvent::WindowActivate) {
    BroadcastNotice(1);
    if (!Floating()) BroadcastNotice(15);
  }
  return result;
}

void TNoNameWindow::keyPressEvent(QKeyEvent* Event) {
  // The host's command keys: Escape closes, F11 maximises.
  TCommandRecord record;
  record.Kind = 1;
  // Escape counts only without modifiers; F11 counts with any.
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier)
    record.Command = CMD_Close;
  else if (Event->key() == Qt::Key_F11)
    record.Command = CMD_Maximise;
  if (record.Command) {
    // The record's address travels in WParam to Dispatch. The key counts as used only when the
    // handler puts this window in HandledBy.
    SendMessageTo(this, WM_VelaCommand, reinterpret_cast<intptr_t>(&record), 0);
    Event->setAccepted(record.HandledBy == this);
    if (Event->isAccepted()) return;
  }
  // An unhandled key goes to the base handler, which passes it on to the parent.
  QWidget::keyPressEvent(Event);
}

void TNoNameWindow::wheelEvent(QWheelEvent* Event) {
  // The control under the pointer had the wheel first; what reaches the
  // window is the window's.
  Event->accept();
}

void TNoNameWindow::Dispatch(TMessage& Message) {
  // Only command messages that carry a record are looked at.
  if (Message.Msg != WM_VelaCommand || !Message.WParam) return;
  auto* record = reinterpret_cast<TCommandRecord*>(Message.WParam);
  if (record->Kind != 1) return;
  bool handled = false;
  if (record->Command == CMD_Close) {
    // Escape closes only a floating window that allows it. mrCancel is set first, so a modal run
    // reports a cancel.
    if (Floating() && !fEscAsClosedDisabled) {
      fModalResult = mrCancel;
      close();
      handled = true;
    }
  } else if (record->Command == CMD_Maximise) {
    // F11 toggles maximised only for a free top-level window.
    if (Floating() && isWindow()) {
      if (isMaximized())
        showNormal();
      else
        showMaximized();
      handled = true;
    }
  } else if (fOkCommand != 0 && record->Command == fOkCommand && fAsModal) {
    SetModalResult(mrOk);
    handled = true;
  }
  if (handled) {
    // Clearing the record keeps other hosts from acting on it again, and HandledBy lets
    // keyPressEvent accept the key.
    record->Kind = 0;
    record->Command = 0;
    record->HandledBy = this;
  }
}

}  // namespace vela
