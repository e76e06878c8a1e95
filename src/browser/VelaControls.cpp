/*
 * Implements a painted, label-like control bound to one field, and TSMultiControl, which binds
 * through the object's real-time status instead. Caption text comes from a direct pointer, OnGetFF
 * or the object's FF, in that order. UpdateData caches it in fText, and binding changes, setters
 * and object messages all call it. Mouse handling combines a pushed-down state, drag watching,
 * right-drag increments and a field menu for right clicks that did not increment. A double click
 * goes to OnDoubleClick or arms direct numeric entry on the following release. paintEvent draws an
 * optional rounded clip, the fill or border, the icon, and text in a colour chosen for contrast.
 */
#include "browser/VelaControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstring>

#include "browser/ControlMenus.h"
#include "browser/InpEntry.h"
#include "browser/ThemeColours.h"
#include "framework/FieldValues.h"
#include "framework/SConstants.h"
#include "framework/velaobject.h"

namespace vela {

TVlaControl::TVlaControl(QWidget* Parent) : QWidget(Parent) {
  resize(24, 24);
  // Without tracking, move events arrive only while a button is held, which is all that drag
  // watching and the increment trap need.
  setMouseTracking(false);
}

TVlaControl::~TVlaControl() { fBinding.Release(); }

void TVlaControl::SetVlaObject(TVelaObject* Obj) {
  // Refreshes only when the binding actually changed.
  if (fBinding.Bind(Obj)) UpdateData();
}

void TVlaControl::SetListenData(bool v) {
  fBinding.SetListenData(v);
  UpdateData();
}

void TVlaControl::SetFieldId(uint32_t Id) {
  // Each of these setters changes what FieldText reads, so it refreshes the caption at once.
  fFieldId = Id;
  UpdateData();
}

void TVlaControl::SetFieldKind(TSFieldKind Kind) {
  fFieldKind = Kind;
  UpdateData();
}

void TVlaControl::SetDirectPointer(void* Ptr) {
  fDirectPointer = Ptr;
  UpdateData();
}

void TVlaControl::SetPushDown(bool v) {
  // OnPushDown fires only on the transition into the pushed state.
  if (v == fPushDown) return;
  fPushDown = v;
  if (v && OnPushDown) OnPushDown(this);
  update();
}

QString TVlaControl::FieldText() {
  // A direct pointer bypasses the object and is formatted by field kind.
  if (fDirectPointer) return FormatFieldValue(fDirectPointer, fFieldKind);
  // The field id is cut to its low 8 bits for the handler.
  if (OnGetFF) return OnGetFF(this, fFieldKind, static_cast<uint8_t>(fFieldId));
  if (TVelaObject* obj = VlaObject()) return obj->FF(fFieldKind, fFieldId, 0, 0);
  return {};
}

void TVlaControl::UpdateData() {
  // The handler is told before the text is read again.
  if (OnDataChanged) OnDataChanged(this);
  fText = FieldText();
  update();
}

void TVlaControl::ObjectNotified(uint32_t Msg) {
  switch (Msg) {
    case SOM_DataChanged:
    case SOM_NameChanged:
    // Other notifications leave the caption alone.
    case SOM_DataInc: UpdateData(); break;
    default: break;
  }
}

void TVlaControl::StatusDelivered(TStBits, TDtBits) { UpdateData(); }

void TVlaControl::Dispatch(TMessage& Message) {
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case CM_BindObject: SetVlaObject(obj); return;
    case CM_ExecuteRequest:
      // WParam 1 executes with 1 and 2 with 0; every request answers with this widget's pointer.
      if (Message.WParam == 1 && OnExecute) OnExecute(this, Qt::NoModifier, 1);
      if (Message.WParam == 2 && OnExecute) OnExecute(this, Qt::NoModifier, 0);
      // 4 asks for a pick from a list; this system offers none.
      Message.Result = reinterpret_cast<intptr_t>(static_cast<QWidget*>(this));
      return;
    case SOM_StatusDirty: {
      TStBits status;
      TDtBits data;
      // Goes through the virtual StatusDelivered, which TSMultiControl overrides.
      if (fBinding.StatusReport(Message, status, data)) StatusDelivered(status, data);
      return;
    }
    case SOM_Exchanged:
      if (TVelaObject* to = nullptr; fBinding.Exchanged(Message, to)) SetVlaObject(to);
      return;
    case SOM_ToBeDeleted:
      if (fBinding.GoesWith(obj)) SetVlaObject(nullptr);
      return;
    default:
      // Any other message about the bound object goes to ObjectNotified.
      if (fBinding.Holds(obj)) ObjectNotified(Message.Msg);
      return;
  }
}

bool TVlaControl::Increment(int IncX, int IncY) {
  // A handler's answer is passed to the binding's Incremented; without one the binding increments
  // the field itself with no field callback.
  if (OnIncrement) return fBinding.Incremented(OnIncrement(this, IncX, IncY));
  return fBinding.Increment(this, {}, fFieldKind, fFieldId, IncX, IncY);
}

void TVlaControl::DirectEntry() {
  TVelaObject* obj = VlaObject();
  // Requires direct input enabled, a bound object and a ready entry value.
  if (!fDirectInput || !obj || !InpEntryReady(false)) return;
  uint8_t data[kMaxFieldData] = {};
  switch (fFieldKind) {
    case FK_Word: {
      int32_t v = InpEntryTall(true);
      // A percentage becomes a byte level spread over the word's range.
      if (fInputAsPercent) v = static_cast<int32_t>(std::lround(v * 255.0 / 100.0)) * 257;
      // Clamped before narrowing, so negative entries store 0 and larger ones store 65535.
      const uint16_t w = static_cast<uint16_t>(std::clamp(v, 0, 65535));
      std::memcpy(data, &w, 2);
      break;
    }
    case FK_Integer: {
      const int32_t v = InpEntryTall(true);
      std::memcpy(data, &v, 4);
      break;
    }
    case FK_TimeDate: {
      const double t = InpEntryTimeValue(true);
      // Times are stored as an 8-byte double.
      std::memcpy(data, &t, 8);
      break;
    }
    default: return;  // picking from a list: none is offered
  }
  // OnSetField replaces the object's DoSetField; neither result is used.
  if (OnSetField)
    OnSetField(this, obj, fFieldKind, fFieldId, data);
  else
    obj->DoSetField(true, fFieldKind, fFieldId, data, 0, 0);
}

QColor TVlaControl::TextColour(const QColor& Fill) const {
  // The palette's text where it reads on the fill (any theme's own fills),
  // else black or white, whichever reads better on an own colour.
  const QColor text = palette().color(fColorRole == QPalette::Button ? QPalette::ButtonText : QPalette::Text);
  // The palette colour is kept when its contrast ratio to the fill reaches 4.5.
  if (ContrastRatio(text, Fill) >= 4.5) return text;
  // A tie between black and white goes to black.
  return ContrastRatio(Qt::black, Fill) >= ContrastRatio(Qt::white, Fill) ? QColor(Qt::black) : QColor(Qt::white);
}

void TVlaControl::paintEvent(QPaintEvent*) {
  bool drawDefault = true;
  if (OnCustomDraw) OnCustomDraw(this, drawDefault);
  // A custom-draw handler that clears drawDefault leaves all painting to itself.
  if (!drawDefault) return;
  QPainter p(this);
  QRect r = rect();
  // The rounded clip makes the fill, border and icon follow the rounded corners.
  if (fRounding > 0) {
    QPainterPath clip;
    clip.addRoundedRect(r, fRounding, fRounding);
    p.setClipPath(clip);
  }
  // An explicit colour wins over the palette role.
  const QColor fill = fColor.isValid() ? fColor : palette().color(fColorRole);
  if (!fTransparent) {
    if (fBorderStyle == bsSingle) {
      p.setPen(palette().color(QPalette::WindowText));
      p.setBrush(fill);
      // Shrunk by one pixel so the pen's right and bottom edges stay inside the widget.
      p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
      p.fillRect(r, fill);
    }
  }
  // A square of the height minus 2, inset one pixel.
  QRect icon(r.left() + 1, r.top() + 1, r.height() - 2, r.height() - 2);
  bool painted = false;
  if (OnPaintIcon)
    painted = OnPaintIcon(this, icon);
  else if (fAutoPaintIcon && VlaObject())
    painted = VlaObject()->PaintImage(&p, icon, fFieldKind, fFieldId, 0, nullptr);
  // Only pictures the object painted get a frame; OnPaintIcon pictures are drawn as the handler
  // leaves them.
  if (painted && !OnPaintIcon) {
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    p.drawRect(icon.adjusted(0, 0, -1, -1));
  }
  QRect textRect = r.adjusted(fMarginH, fMarginV, -fMarginH, -fMarginV);
  // When a picture was drawn, the text starts one margin to the right of it.
  if (painted) textRect.setLeft(icon.right() + 1 + fMarginH);
  int flags = fAlignment == taRightJustify ? Qt::AlignRight : fAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  // Wrapped text starts at the top; single-line text is centred vertically.
  flags |= fWordWrap ? (Qt::TextWordWrap | Qt::AlignTop) : (Qt::TextSingleLine | Qt::AlignVCenter);
  // A transparent control has no fill, so contrast is judged against the window colour.
  p.setPen(TextColour(fTransparent ? palette().color(QPalette::Window) : fill));
  p.drawText(textRect, flags, fText);
}

void TVlaControl::mousePressEvent(QMouseEvent* e) {
  fDownShift = e->modifiers();
  // Only an unmodified left press shows the pushed state.
  if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
    SetPushDown(true);
  if (e->button() == Qt::LeftButton) fBinding.BeginDragWatch(e);
  // The increment trap starts only when fWheelInc allows it.
  if (e->button() == Qt::RightButton && fWheelInc) fBinding.BeginTrap(this, e);
  e->accept();
}

void TVlaControl::mouseMoveEvent(QMouseEvent* e) {
  // Drag detection runs only when the trap did not take the move; a started drag lifts the pushed
  // state.
  if (!fBinding.TrapMove(e, [this](int IncX, int IncY) { return Increment(IncX, IncY); }) &&
      fBinding.DragMove(this, e, fFieldKind, fFieldId, OnStartDrag))
    SetPushDown(false);
  e->accept();
}

void TVlaControl::mouseReleaseEvent(QMouseEvent* e) {
  // Every release lifts the pushed state, whichever button it is.
  SetPushDown(false);
  if (e->button() == Qt::RightButton) {
    // EndTrapLocal reports whether the right drag incremented the field.
    const bool incremented = fBinding.EndTrapLocal(fFieldKind, fFieldId);
    // A right click that did not increment offers the field menu.
    if (!incremented) {
      bool handled = false;
      // Only TVelaControl instances offer OnContextPopup; setting handled suppresses the field
      // menu.
      if (auto* self = dynamic_cast<TVelaControl*>(this); self && self->OnContextPopup)
        self->OnContextPopup(this, e->pos(), handled);
      if (!handled) ShowFieldMenu(VlaObject(), this, fFieldKind, fFieldId, nullptr, e->pos().x(), e->pos().y());
    }
    e->accept();
    return;
  }
  if (e->button() == Qt::LeftButton) {
    // The release after a double click goes to OnDoubleClickUp or direct entry, never to onclick.
    if (fAfterDoubleClick) {
      fAfterDoubleClick = false;
      if (OnDoubleClickUp)
        OnDoubleClickUp(this);
      else
        DirectEntry();
    } else if (onclick && !fBinding.Dragged() && rect().contains(e->pos())) {
      onclick(this);
    }
  }
  e->accept();
}

void TVlaControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (OnDoubleClick)
    OnDoubleClick(this);
  else
    fAfterDoubleClick = true;
  e->accept();
}

// ---------------------------------------------------------------------------

TSMultiControl::TSMultiControl(QWidget* Parent) : TVlaControl(Parent) {}

TSMultiControl::~TSMultiControl() {
  // The handler is called while this control's members still exist.
  if (OnDestroy) OnDestroy(this);
}

TRealTime* TSMultiControl::RTObject() const { return fBinding.RealTime(); }

void TSMultiControl::SetVlaObject(TVelaObject* Obj) {
  // After rebinding, the caption is refreshed with empty status and data bits.
  if (fBinding.BindRealTime(Obj)) RealTimeChanged({}, {});
}

void TSMultiControl::SetStatusBits(TStBits v) { fBinding.SetStatusBits(v); }

void TSMultiControl::SetStatusDataBits(TDtBits v) { fBinding.SetStatusDataBits(v); }

void TSMultiControl::SetDisplayData(bool v) {
  fDisplayData = v;
  UpdateData();
}

void TSMultiControl::UpdateData() {
  if (OnDataChanged) OnDataChanged(this);
  // With display data off, the caption stays empty.
  if (fDisplayData)
    fText = FieldText();
  else
    fText.clear();
  update();
}

void TSMultiControl::RealTimeChanged(TStBits Status, TDtBits Data) {
  bool doDefault = true;
  if (OnRealTimeChanged) {
    doDefault = false;
    OnRealTimeChanged(this, VlaObject(), Status, Data, doDefault);
  }
  // A handler that leaves doDefault false keeps the caption untouched.
  if (!doDefault) return;
  TVelaObject* obj = VlaObject();
  // OnGetFF comes first. A bound object with a defined kind and display data on gives FF's text,
  // and no object clears the caption. A bound object with an undefined kind or display off keeps
  // the old text.
  if (OnGetFF)
    fText = OnGetFF(this, fFieldKind, static_cast<uint8_t>(fFieldId));
  else if (obj && fFieldKind != FK_Undefined && fDisplayData)
    fText = obj->FF(fFieldKind, fFieldId, 0, 0);
  else if (!obj)
    fText.clear();
  update();
}

// Status reports go through RealTimeChanged rather than UpdateData, so OnRealTimeChanged sees the
// bits.
void TSMultiControl::StatusDelivered(TStBits Status, TDtBits Data) { RealTimeChanged(Status, Data); }

// Copies appearance, handlers and status bits from another control; the bound object is not
// copied.
void TSMultiControl::Assign(const TSMultiControl& From) {
  fWordWrap = From.fWordWrap;
  fBinding.CopyStatusBits(From.fBinding);
  OnRealTimeChanged = From.OnRealTimeChanged;
  OnGetFF = From.OnGetFF;
  OnPaintIcon = From.OnPaintIcon;
  OnDataChanged = From.OnDataChanged;
  OnIncrement = From.OnIncrement;
  OnSetField = From.OnSetField;
  OnPushDown = From.OnPushDown;
  OnExecute = From.OnExecute;
  onclick = From.onclick;
  OnDoubleClick = From.OnDoubleClick;
  OnDoubleClickUp = From.OnDoubleClickUp;
  fDisplayData = From.fDisplayData;
  fPushDown = From.fPushDown;
  fColor = From.fColor;
  fColorRole = From.fColorRole;
  fBackColor = From.fBackColor;
  fMode = From.fMode;
  fBorderStyle = From.fBorderStyle;
  fRounding = From.fRounding;
  fAlignment = From.fAlignment;
  resize(From.size());
  // Registration is refreshed after the bits are copied so the new bits take effect.
  fBinding.UpdateStatusRegistration();
  update();
}

void BindVelaControl(QWidget* Control, TVelaObject* Obj) {
  // Widgets that are not TVlaControl are ignored.
  if (auto* c = dynamic_cast<TVlaControl*>(Control)) c->SetVlaObject(Obj);
}

}  // namespace vela
