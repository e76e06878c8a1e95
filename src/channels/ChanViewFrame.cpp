// TChanFrame: construction, the view's properties, notifications, mouse and
// the joystick bar.
#include "channels/ChanViewFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "browser/InpBox.h"
#include "browser/InpEntry.h"
#include "browser/ThemeColours.h"
#include "framework/Drag.h"
#include "framework/ViewList.h"
#include "platform/Rounding.h"

namespace vela {

// ---------------------------------------------------------------------------
// TJoystickBar

TJoystickBar::TJoystickBar(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("Joy"));
  setAutoFillBackground(false);
}

void TJoystickBar::SetValue(int32_t Value) {
  fValue = std::clamp(Value, -255, 255);
  update();
}

void TJoystickBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const double h = height();
  const int middle = RoundHalfEven(h / 2);
  // reach is the length of the band drawn below the middle for a negative value. It is the rounded
  // far edge minus the rounded middle, so both edges round the same way. With h = 100 and fValue =
  // -51: round(50 + 10) - 50 = 10 pixels.
  const int reach = RoundHalfEven(h / 2 + h * std::abs(fValue) / 510.0) - middle;
  if (fValue > 0) {
    // For a positive value the band runs from top down to the middle. With h = 100 and fValue =
    // 255, top = round(50 - 50) = 0, so the band is 50 pixels high: half the bar.
    const int top = RoundHalfEven(h / 2 - h * fValue / 510.0);
    p.fillRect(QRect(0, top, width(), middle - top), ThemeColours().Raise);
  } else if (fValue < 0) {
    p.fillRect(QRect(0, middle, width(), reach), ThemeColours().Lower);
  }
}

// ---------------------------------------------------------------------------
// TChanFrame

std::function<void()>& TChanFrame::BeepHook() {
  // The hook is a function-local static and is returned by reference, so an assignment replaces
  // the beep for every frame at once.
  static std::function<void()> hook = [] { QApplication::beep(); };
  return hook;
}

// Calling InitView here, after the deferred constructor, lets the virtual CreateChannelView run. A
// derived class uses the TDeferView constructor and calls InitView itself, because a virtual call
// made from the base constructor would only reach the base version.
TChanFrame::TChanFrame(QWidget* AOwner) : TChanFrame(AOwner, TDeferView{}) { InitView(); }

TChanFrame::TChanFrame(QWidget* AOwner, TDeferView) : QFrame(AOwner) {
  setObjectName(QStringLiteral("ChanFrame"));
  setFocusPolicy(Qt::StrongFocus);
  // The components come first: InitView and the menu lambdas use Chanviewbox, the scroll bars and
  // InpBox1.
  BuildComponents();
  BuildMenusAndActions();
}

TChanFrame::~TChanFrame() {
  Timer1->stop();
  // Leaving the view collection and the registry here stops ViewNotify and other calls from
  // reaching a frame that is being destroyed.
  if (TViewcollection* views = TheViewCollection()) views->RemoveView(this);
  UnregisterView(this);
  if (ChannelBox) {
    // The view's hooks point back here.
    ChannelBox->OnViewMouseDown = nullptr;
    ChannelBox->OnViewMouseUp = nullptr;
    ChannelBox->OnViewMouseMove = nullptr;
    ChannelBox->OnViewKeyDown = nullptr;
    ChannelBox->OnViewKeyPress = nullptr;
    ChannelBox->OnLayotChanged = nullptr;
    ChannelBox->OnStartDrag = nullptr;
  }
}

void TChanFrame::BuildComponents() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  ControlBar1 = new QFrame(this);
  ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
  fControlBarLayout = new QHBoxLayout(ControlBar1);
  fControlBarLayout->setContentsMargins(0, 0, 0, 0);
  fControlBarLayout->setSpacing(2);
  // Empty until a derived frame adds its tool strips.
  ControlBar1->hide();
  outer->addWidget(ControlBar1);

  fBodyLayout = new QHBoxLayout;
  fBodyLayout->setContentsMargins(0, 0, 0, 0);
  fBodyLayout->setSpacing(0);
  // Stretch factor 1 gives the body row all spare height; the control bar and the status line keep
  // their own size.
  outer->addLayout(fBodyLayout, 1);

  TrackPanel = new QFrame(this);
  TrackPanel->setObjectName(QStringLiteral("TrackPanel"));
  TrackPanel->setFixedWidth(14);
  auto* track = new QVBoxLayout(TrackPanel);
  track->setContentsMargins(0, 0, 0, 0);
  Joy = new TJoystickBar(TrackPanel);
  track->addWidget(Joy);
  fBodyLayout->addWidget(TrackPanel);

  ChanPanel = new QWidget(this);
  ChanPanel->setObjectName(QStringLiteral("ChanPanel"));
  auto* grid = new QGridLayout(ChanPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  Chanviewbox = new QWidget(ChanPanel);
  Chanviewbox->setObjectName(QStringLiteral("Chanviewbox"));
  // The filter watches resizes, so the view and the "No Input" label can be resized to match in
  // eventFilter.
  Chanviewbox->installEventFilter(this);
  ScrollBar1 = new QScrollBar(Qt::Vertical, ChanPanel);
  ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
  ScrollBar1->setMaximum(200);
  // The filter also takes the scroll bar's key presses, so channel keys still work while the
  // scroll bar has the focus.
  ScrollBar1->installEventFilter(this);
  HScrollBar = new QScrollBar(Qt::Horizontal, ChanPanel);
  HScrollBar->setObjectName(QStringLiteral("HScrollBar"));
  HScrollBar->hide();
  grid->addWidget(Chanviewbox, 0, 0);
  grid->addWidget(ScrollBar1, 0, 1);
  grid->addWidget(HScrollBar, 1, 0);
  fBodyLayout->addWidget(ChanPanel, 1);

  // The label is a child of the view area, so when it is shown it lies over the view; eventFilter
  // keeps its geometry equal to the area.
  NoinputPanel = new QLabel(QStringLiteral("No Input"), Chanviewbox);
  NoinputPanel->setObjectName(QStringLiteral("NoinputPanel"));
  NoinputPanel->setAlignment(Qt::AlignCenter);
  NoinputPanel->setAutoFillBackground(true);
  QPalette black = NoinputPanel->palette();
  black.setColor(QPalette::Window, Qt::black);
  black.setColor(QPalette::WindowText, Qt::white);
  NoinputPanel->setPalette(black);
  NoinputPanel->hide();

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(20);
  auto* status = new QHBoxLayout(Panel1);
  status->setContentsMargins(2, 1, 2, 1);
  MouseOverView = new QLabel(QStringLiteral("............"), Panel1);
  MouseOverView->setObjectName(QStringLiteral("MouseOverView"));
  QFont small = MouseOverView->font();
  small.setPixelSize(11);
  MouseOverView->setFont(small);
  status->addWidget(MouseOverView, 1);
  InpBox1 = new TInpBox(Panel1);
  InpBox1->setObjectName(QStringLiteral("InpBox1"));
  InpBox1->setFixedSize(121, 17);
  // Without focus, keys go to the frame or the view, which pass them to the box through
  // FrameKeyDown and FrameKeyPress.
  InpBox1->setFocusPolicy(Qt::NoFocus);
  status->addWidget(InpBox1);
  outer->addWidget(Panel1);

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TChanFrame::Timer1Timer);
}

void TChanFrame::InitView() {
  // With a null collection the view makes its own. WireView must follow, because it sets the
  // view's hooks.
  ChannelBox = CreateChannelView(nullptr);
  WireView();
  if (TViewcollection* views = TheViewCollection())
    views->InsertView(this, {VM_ActiveChanChanged, VM_SelChanged, VM_JoyLevel});
  PlusMinPros = 5;
  // When the application has a current input box, the frame uses it and InpBox1 stays unused for
  // keys.
  fInpBox = CurrentInputBox() ? CurrentInputBox() : InpBox1;
  fInpBox->ClearInp();
  RegisterView(this);
  // FocusChanged shows or hides InpBox1 as the focus enters or leaves the frame.
  connect(qApp, &QApplication::focusChanged, this, &TChanFrame::FocusChanged);
  ChannelBox->ReCreateLauyout(false, true);
}

TChannelview* TChanFrame::CreateChannelView(TActiveColl* Coll) {
  return new TChannelview(this, Chanviewbox, Chanviewbox->rect(), Coll, ScrollBar1, HScrollBar, 0);
}

void TChanFrame::WireView() {
  TChannelview* view = ChannelBox;
  view->setObjectName(QStringLiteral("ChannelDisplay"));
  // The right button changes levels: no context menu on the view.
  view->setContextMenuPolicy(Qt::PreventContextMenu);
  // This sets the first geometry; eventFilter keeps it up to date on later resizes of Chanviewbox.
  view->setGeometry(Chanviewbox->rect());
  NoinputPanel->setGeometry(Chanviewbox->rect());
  // A selection can be dragged onto other controls.
  view->OnStartDrag = [this]() -> TSDrag* {
    // With no collection, no drag starts.
    return Activechans() ? TSDrag::Create(Activechans(), FK_Text, 0) : nullptr;
  };
  view->OnViewKeyDown = [this](int& Key, Qt::KeyboardModifiers Shift) { FrameKeyDown(Key, Shift); };
  view->OnViewKeyPress = [this](QChar& Key) { FrameKeyPress(Key); };
  view->OnViewMouseDown = [this](QMouseEvent* Event, bool DoubleClick) {
    // No level changes while monitoring.
    if (Event->button() == Qt::RightButton && FOutputOnly) return;
    const QPoint p = Event->position().toPoint();
    ChannelBox->DoMouseDown(Event->button(), Event->modifiers(), p.x(), p.y(), DoubleClick);
  };
  view->OnViewMouseUp = [this](QMouseEvent* Event) {
    const QPoint p = Event->position().toPoint();
    ChannelBox->DoMouseUp(Event->button(), Event->modifiers(), p.x(), p.y());
    // Releasing a button ends a right-button drag, so the next context menu request is no longer
    // swallowed.
    fInMousetrap = false;
  };
  view->OnViewMouseMove = [this](QMouseEvent* Event) {
    const QPoint p = Event->position().toPoint();
    bool handled = false;
    ChannelBox->DoMoveMouse(Event->buttons(), Event->modifiers(), p.x(), p.y(), handled);
    // A move the view handled (such as a drag) sets the trap so that contextMenuEvent will not
    // open a menu. Only an unhandled move to a new point updates the status line. LastMouseXy
    // starts at (-1, -1), so the first move always updates it.
    if (handled) {
      fInMousetrap = true;
    } else if (p != LastMouseXy) {
      ShowChannelText(ChannelBox->ChanAtPos(p.x(), p.y(), false));
      LastMouseXy = p;
    }
  };
  view->OnLayotChanged = [this](TChannelview*) { LayoutChanged(); };
  view->show();
  // This brings the layout checks of the format menu in line with the new view's starting layout.
  LayoutChanged();
}

bool TChanFrame::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Chanviewbox && Event->type() == QEvent::Resize) {
    // The view and the "No Input" panel fill the view area.
    if (ChannelBox) ChannelBox->setGeometry(Chanviewbox->rect());
    NoinputPanel->setGeometry(Chanviewbox->rect());
  } else if (Watched == ScrollBar1 && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    int k = key->key();
    FrameKeyDown(k, key->modifiers());
    // FrameKeyDown sets k to 0 when it takes the key. Returning true then stops the scroll bar
    // from also acting on it, for example scrolling on an arrow key.
    if (k == 0) return true;
    const QString text = key->text();
    // Only single-character text is passed on. If FrameKeyPress nulls the character the key is
    // consumed; otherwise the base filter lets the scroll bar handle it.
    if (text.size() == 1) {
      QChar ch = text[0];
      FrameKeyPress(ch);
      if (ch.isNull()) return true;
    }
  }
  return QFrame::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Properties

void TChanFrame::SetMaxChan(uint16_t Value) {
  // Skipping an equal value avoids a needless change of the view.
  if (Value != ChannelBox->MaxChan()) ChannelBox->SetMaxChan(Value);
}

void TChanFrame::SetLevelformat(TChanFormat Value) {
  ChannelBox->SetChanformat(Value);
  // Any format other than CHF_Dec and CHF_Hex checks Percent.
  QAction* action = Value == CHF_Dec ? D_Decimal : (Value == CHF_Hex ? D_Hex : D_Percent);
  action->setChecked(true);
}

void TChanFrame::SetOnChannelInPacked(TOnChannelInPacked Value) {
  // An empty std::function converts to false, so clearing the event also disables "Packed".
  Packed1->setEnabled(static_cast<bool>(Value));
  ChannelBox->SetOnChannelInPacked(std::move(Value));
}

void TChanFrame::SetJoylevel(int32_t Value) {
  fJoyLevel = std::clamp(Value, -255, 255);
  Joy->SetValue(fJoyLevel);
}

void TChanFrame::SetOutputOnly(bool Value) {
  // The early return keeps an unchanged setting from emptying the selection.
  if (Value == FOutputOnly) return;
  FOutputOnly = Value;
  TrackPanel->setVisible(!Value);
  // InpBox1 is shown only when the frame works with its own box and is not monitoring.
  InpBox1->setVisible(!Value && fInpBox == InpBox1);
  if (Value)
    Timer1->start();
  else
    Timer1->stop();
  // The selection is emptied on every real change of mode, whichever way it goes.
  if (Activechans()) Activechans()->Clear();
  UpdateLevels();
}

void TChanFrame::Timer1Timer() {
  // A hidden frame skips the repaint while the timer keeps running.
  if (isVisible()) UpdateLevels();
}

void TChanFrame::UpdateLevels() {
  // Only the cells whose level changed are drawn and invalidated.
  ChannelBox->PaintLevels();
}

int TChanFrame::MaxVisibleChannels() const {
  // Example: Chansize 30x20 and spacing 2 give a 32x22 cell, so a 320x110 view holds 10 columns
  // times 5 rows = 50 channels. The check below guards against division by zero.
  const QSize cell = ChannelBox->Chansize() + QSize(ChannelBox->ChanSpacing(), ChannelBox->ChanSpacing());
  if (cell.width() <= 0 || cell.height() <= 0) return 0;
  return (ChannelBox->width() / cell.width()) * (ChannelBox->height() / cell.height());
}

void TChanFrame::ShowChannelText(uint16_t Channel) {
  // Channel 0 stands for "no channel" here and empties the status line.
  if (Channel == 0) {
    MouseOverView->clear();
    return;
  }
  MouseOverView->setText(FGetchannelHint ? FGetchannelHint(Channel) : QString::number(Channel));
  setToolTip(QString());
}

// ---------------------------------------------------------------------------
// Notifications

void TChanFrame::ViewNotify(TViewNotify& Notification) {
  switch (Notification.Msg) {
    case VM_ActiveChanChanged: {
      TSobject* sender = Notification.Sender;
      // The sender is checked before the static_cast, so a message from any other kind of object
      // is ignored.
      if (!sender || !sender->InheritsFrom(TActiveColl::StaticClass())) break;
      auto* coll = static_cast<TActiveColl*>(sender);
      const bool own = coll == Activechans();
      // Yellow marks the view whose collection announced its active channel
      // last; another window's announcement turns this one black.
      QPalette pal = ChannelBox->palette();
      pal.setColor(QPalette::Window, own ? Qt::yellow : Qt::black);
      ChannelBox->setPalette(pal);
      // The status line names this view's own active channel only.
      if (own) ShowChannelText(coll->ActiveChan());
      break;
    }
    case VM_JoyLevel:
      Joylevelupdate = true;
      // Without a collection the bar falls back to 0.
      SetJoylevel(Activechans() ? Activechans()->Joylevel() : 0);
      Joylevelupdate = false;
      break;
    default: break;
  }
}

void TChanFrame::Dispatch(TMessage&) {}

// ---------------------------------------------------------------------------
// Focus and context menu

void TChanFrame::FocusChanged(QWidget* Old, QWidget* Now) {
  // The focus rules only manage the frame's own box, and never in output-only mode.
  if (fInpBox != InpBox1 || FOutputOnly) return;
  // A widget counts as inside when it is the frame or one of its descendants.
  const bool wasIn = Old && (Old == this || isAncestorOf(Old));
  const bool isIn = Now && (Now == this || isAncestorOf(Now));
  // Entering shows the frame's own entry; moving to another control of the
  // program hides it (another window taking the focus does not).
  if (isIn)
    InpBox1->show();
  else if (wasIn && Now)
    InpBox1->hide();
}

void TChanFrame::contextMenuEvent(QContextMenuEvent* Event) {
  // A right-button drag must not end in a menu.
  if (fInMousetrap) return Event->accept();
  // An empty menu ignores the event, so it goes on to the parent widget.
  if (ChanViewmenu->actions().isEmpty()) return Event->ignore();
  ChanViewmenu->exec(Event->globalPos());
  Event->accept();
}

void TChanFrame::keyPressEvent(QKeyEvent* Event) {
  int key = Event->key();
  FrameKeyDown(key, Event->modifiers());
  // The same consumption rules as in eventFilter, here for keys that reach the frame itself.
  if (key == 0) return Event->accept();
  const QString text = Event->text();
  if (text.size() == 1) {
    QChar ch = text[0];
    FrameKeyPress(ch);
    if (ch.isNull()) return Event->accept();
  }
  QFrame::keyPressEvent(Event);
}

}  // namespace vela
