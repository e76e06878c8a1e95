// TChannelview: mouse, wheel and keys; the mouse trap of the right-button
// level change and of the layout-edit drags; dragging the selection.
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "browser/ObjectDragData.h"
#include "channels/ChannelView.h"
#include "framework/Drag.h"

namespace vela {

namespace {
// Movement before a press turns into a drag or a level change.
constexpr int kDragThreshold = 5;

// Clamps before narrowing, so a jump of 300 pixels is sent as 127 and does not wrap around to 44.
int8_t ToInt8(int v) { return static_cast<int8_t>(std::clamp(v, -128, 127)); }
}  // namespace

// ---------------------------------------------------------------------------
// The widget's mouse events: to the frame when it listens, else to the view.

void TChannelview::mousePressEvent(QMouseEvent* Event) {
  if (OnViewMouseDown) {
    OnViewMouseDown(Event, false);
  } else {
    const QPoint p = Event->position().toPoint();
    DoMouseDown(Event->button(), Event->modifiers(), p.x(), p.y(), false);
  }
  // The event is accepted on both paths, so it never travels on to the parent widget.
  Event->accept();
}

void TChannelview::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (OnViewMouseDown) {
    OnViewMouseDown(Event, true);
  } else {
    const QPoint p = Event->position().toPoint();
    DoMouseDown(Event->button(), Event->modifiers(), p.x(), p.y(), true);
  }
  Event->accept();
}

void TChannelview::mouseReleaseEvent(QMouseEvent* Event) {
  if (OnViewMouseUp) {
    OnViewMouseUp(Event);
  } else {
    const QPoint p = Event->position().toPoint();
    DoMouseUp(Event->button(), Event->modifiers(), p.x(), p.y());
  }
  Event->accept();
}

void TChannelview::mouseMoveEvent(QMouseEvent* Event) {
  if (OnViewMouseMove) {
    OnViewMouseMove(Event);
  } else {
    const QPoint p = Event->position().toPoint();
    // DoMoveMouse needs an out flag, but its value is not used here.
    bool handled = false;
    DoMoveMouse(Event->buttons(), Event->modifiers(), p.x(), p.y(), handled);
  }
  Event->accept();
}

// ---------------------------------------------------------------------------
// Mouse

void TChannelview::DoMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool DoubleClick) {
  setFocus(Qt::MouseFocusReason);
  // The press point is the anchor for the drag threshold and for a layout-edit drag. Resetting
  // fEdDragStarted lets this press end as a click unless an edit drag begins.
  DragTest = QPoint(X, Y);
  fEdDragStarted = false;
  // A right press only arms the level change; the trap starts once the pointer moves past the
  // threshold. A left double click selects at once. A single click waits for the release, so that
  // a drag can take its place.
  if (Button == Qt::RightButton) {
    FInRightClick = true;
  } else if (Button == Qt::LeftButton) {
    if (DoubleClick)
      ClickSelChans(Shift, X, Y, true);
    else
      FInLeftClick = true;
  }
}

void TChannelview::DoMoveMouse(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y, bool& Handeled) {
  Handeled = false;
  const QPoint global = mapToGlobal(QPoint(X, Y));
  // Either axis counts. From a press at (10,10), a move to (16,12) is away, while a move to
  // (15,15) is not.
  const bool away = std::abs(X - DragTest.x()) > kDragThreshold || std::abs(Y - DragTest.y()) > kDragThreshold;
  // Once the trap runs, it takes every move, whatever buttons are down, until EndMouseTrap.
  if (fInMousetrap) {
    Handeled = true;
    TrapMove(global);
    return;
  }
  if (FInRightClick && (Buttons & Qt::RightButton)) {
    Handeled = true;
    if (!away) return;
    // The edit check uses the press point, not the current one, so it sees what was under the
    // pointer when the button went down.
    if (EdLayMode()) CheckDragMode(FirstEdObject(DragTest.x(), DragTest.y()), DragTest.x(), DragTest.y());
    StartMouseTrap(global);
    return;
  }
  if (!FInLeftClick || !(Buttons & Qt::LeftButton)) return;
  Handeled = true;
  if (EdLayMode()) {
    // The first move finds the handle to drag; the trap then reports every
    // movement from the press on.
    if (!fEdDragStarted) {
      // This runs on the first move of any size, because edit mode has no threshold. The trap
      // starts at the press point, so the first TrapMove delta covers all movement since the
      // press.
      fEdDragStarted = true;
      StartEdDrag(DragTest.x(), DragTest.y(), Shift);
      StartMouseTrap(mapToGlobal(DragTest));
    }
    TrapMove(global);
    return;
  }
  // fInDragging stops a second drag from starting while the first is still active.
  if (!fInDragging && away) {
    fInDragging = true;
    StartViewDrag();
  }
}

void TChannelview::DoMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
  // A right release always ends the trap. EndMouseTrap does nothing if the trap never started.
  if (Button == Qt::RightButton) {
    FInRightClick = false;
    EndMouseTrap();
    return;
  }
  if (Button != Qt::LeftButton) return;
  // StartViewDrag clears FInLeftClick, so the release after a view drag is not taken as a click.
  const bool click = FInLeftClick && !fInDragging && !fEdDragStarted;
  if (click) ClickSelChans(Shift, X, Y, false);
  fInDragging = false;
  FInLeftClick = false;
  fEdDragStarted = false;
  EndMouseTrap();
  UpdateScrollParams();
}

void TChannelview::ClickSelChans(Qt::KeyboardModifiers Shift, int X, int Y, bool DoubleClick) {
  if (EdLayMode()) {
    SelectEdChan(Qt::LeftButton, Shift, DoubleClick, Y, X);
    return;
  }
  if (!fActiveChans) return;
  const uint16_t c = ChanAtPos(X, Y, false);
  if (DoubleClick) {
    // Only this channel; on empty space nothing.
    fActiveChans->SelectChannelName(c, false);
    return;
  }
  // A single click on no channel changes nothing. Shift extends the selection with Thru, and a
  // plain click toggles the channel.
  if (c == 0) return;
  if (Shift & Qt::ShiftModifier)
    fActiveChans->Thru(c, false);
  else if (fActiveChans->IsSelected(c))
    fActiveChans->RemoveChannelName(c, false);
  else
    fActiveChans->AddChannelName(c, false);
}

// ---------------------------------------------------------------------------
// The mouse trap

void TChannelview::StartMouseTrap(const QPoint& Global) {
  // A second start is ignored, so FWheelStartPos keeps the first point.
  if (fInMousetrap) return;
  fInMousetrap = true;
  FWheelStartPos = FWheelLastSent = Global;
  if (EdLayMode()) {
    // The pointer stays visible and free, shaped by the handle.
    fTrapHidesPointer = false;
    const std::optional<Qt::CursorShape> shape = EdDragCursor(EdDragPoint());
    grabMouse(shape ? QCursor(*shape) : cursor());
  } else {
    // Outside edit mode the pointer is hidden; TrapMove sends it back to the start on every move.
    fTrapHidesPointer = true;
    grabMouse(Qt::BlankCursor);
  }
}

void TChannelview::TrapMove(const QPoint& Global) {
  // The movement since the last report, in global pixels.
  const QPoint d = Global - FWheelLastSent;
  if (EdLayMode()) {
    // In edit mode the pointer is not moved back, so the base simply follows it.
    FWheelLastSent = Global;
    DragEdObjects(d.x(), d.y());
    return;
  }
  // The pointer goes back where the trap started, so the operator can go
  // on dragging without meeting the screen's edge. Where the platform
  // cannot move it, the next move counts from where it really is.
  QCursor::setPos(FWheelStartPos);
  // With a start of (500,300) and a move to (503,296), d is (3,-4). The pointer returns to
  // (500,300), which becomes the base for the next move.
  FWheelLastSent = QCursor::pos() == FWheelStartPos ? FWheelStartPos : Global;
  // Purely sideways movement sends nothing, though the pointer was still put back. The
  // notification carries negated deltas, so d of (3,-4) becomes (-3,4).
  if (d.y() == 0) return;
  TViewNotify move{VM_MouseTrapMove, ToInt8(-d.x()), ToInt8(-d.y()), 0, fActiveChans};
  ViewNotify(move);
}

void TChannelview::EndMouseTrap() {
  if (!fInMousetrap) return;
  fInMousetrap = false;
  releaseMouse();
  // Only a hidden pointer is put back at the start; a visible edit pointer stays where it is.
  if (fTrapHidesPointer) QCursor::setPos(FWheelStartPos);
  fTrapHidesPointer = false;
}

// ---------------------------------------------------------------------------
// Dragging the selection

void TChannelview::StartViewDrag() {
  TSDrag* source = nullptr;
  if (OnStartDrag)
    source = OnStartDrag();
  else if (fActiveChans)
    source = TSDrag::Create(fActiveChans, FK_Text, 0);
  // Without a source no drag runs, and fInDragging stays set until the left release clears it.
  if (!source) return;
  RunObjectDrag(this, source);
  // The drag took the release.
  fInDragging = false;
  FInLeftClick = false;
}

// ---------------------------------------------------------------------------
// Wheel and keys

void TChannelview::wheelEvent(QWheelEvent* Event) {
  // Ignored events can still reach the parent, for example a scrolling container.
  if (!rect().contains(Event->position().toPoint())) {
    Event->ignore();
    return;
  }
  const Qt::KeyboardModifiers mods =
      Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Some platforms turn a wheel with Shift into a sideways one.
  const QPoint angle = Event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // Combinations with Ctrl, Alt or Meta are passed on, and the remainder does not change.
  if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
    Event->ignore();
    return;
  }
  Event->accept();
  // High-resolution wheels send parts of a notch.
  fWheelRemainder += delta;
  // The remainder adds up partial notches. Three steps of 40 make one notch. A delta of -130 gives
  // -1 notch and leaves -10, because integer division truncates toward zero.
  const int notches = fWheelRemainder / 120;
  fWheelRemainder -= notches * 120;
  if (notches == 0) return;
  // Shift with the wheel changes the cell size by the notch count in both dimensions. A plain
  // wheel scrolls by the small step per notch, and a positive delta scrolls up.
  if (mods == Qt::ShiftModifier)
    SetChansize(FChanSize + QSize(notches, notches));
  else
    ScrollVertBy(-notches * fVScroll.Small);
}

bool TChannelview::KeyDown(int Key, Qt::KeyboardModifiers Shift) {
  const bool shift = Shift & Qt::ShiftModifier;
  // Left and Right count as handled even when the horizontal scrollbar is hidden and nothing
  // scrolls.
  const bool horizontal = fHScrollbar && !fHScrollbar->isHidden();
  switch (Key) {
    case Qt::Key_PageUp: ScrollVertBy(-fVScroll.Page); return true;
    case Qt::Key_PageDown: ScrollVertBy(fVScroll.Page); return true;
    // Shift scrolls by 1 instead of the small step.
    case Qt::Key_Up: ScrollVertBy(shift ? -1 : -fVScroll.Small); return true;
    case Qt::Key_Down: ScrollVertBy(shift ? 1 : fVScroll.Small); return true;
    case Qt::Key_Left:
      if (horizontal) ScrollHorzBy(shift ? -1 : -fHScroll.Small);
      return true;
    case Qt::Key_Right:
      if (horizontal) ScrollHorzBy(shift ? 1 : fHScroll.Small);
      return true;
    // Returning false lets keyPressEvent offer the key's text to OnViewKeyPress.
    default: return false;
  }
}

void TChannelview::keyPressEvent(QKeyEvent* Event) {
  int key = Event->key();
  if (OnViewKeyDown) {
    // The handler consumes the key by setting it to 0. Any other value it leaves goes on to
    // KeyDown.
    OnViewKeyDown(key, Event->modifiers());
    if (key == 0) return Event->accept();
  }
  if (KeyDown(key, Event->modifiers())) return Event->accept();
  const QString text = Event->text();
  // Only single-character text is offered. If the handler sets the character to null, the key is
  // consumed; otherwise the base class gets the event.
  if (OnViewKeyPress && text.size() == 1) {
    QChar ch = text[0];
    OnViewKeyPress(ch);
    if (ch.isNull()) return Event->accept();
  }
  QWidget::keyPressEvent(Event);
}

}  // namespace vela
