/*
 * Implements a push button whose caption and icon come from one field of a bound object,
 * preferring the object's real-time status object. Binding, status registration, drag watching,
 * right-drag increments and drops are all delegated to fBinding. Dispatch turns framework messages
 * into rebinding, refreshing or unbinding. UpdateDisplay fills the caption from OnGetFF or, while
 * data is listened to, from the object's FFProps. A left click that did not turn into a drag
 * toggles a bool field or the bound status bits and reports to OnRealTimeChanged. With fWheelInc
 * set, a right-button drag increments the field instead of opening the menu.
 */
#include "browser/VelaBitButton.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMouseEvent>

#include "browser/ControlMenus.h"
#include "framework/FrameworkHooks.h"
#include "framework/RealTime.h"
#include "framework/SConstants.h"
#include "framework/velaobject.h"

namespace vela {

TSaBitButton::TSaBitButton(QWidget* Parent) : QPushButton(Parent) {
  // Routes the operator's click to the private Clicked handler.
  connect(this, &QPushButton::clicked, this, [this] { Clicked(); });
  setAcceptDrops(true);
}

TSaBitButton::~TSaBitButton() { fBinding.Release(); }

TRealTime* TSaBitButton::RTObject() const { return fBinding.RealTime(); }

void TSaBitButton::SetVlaObject(TVelaObject* Obj) {
  // A false result means the binding did not change, so the caption and icon are left as they are.
  if (!fBinding.BindRealTime(Obj)) return;
  if (TVelaObject* obj = VlaObject(); !obj) {
    setText(QString());
    // With no object, the icon is cleared only when it is automatic or fNoIconOnNil asks for it.
    if (fAutoIcon || fNoIconOnNil) SetImageIndex(-1);
  } else if (fAutoIcon) {
    SetImageIndex(obj->GetImageindex(fIconExpanded));
  }
  UpdateDisplay();
}

void TSaBitButton::SetListenData(bool v) {
  fBinding.SetListenData(v);
  UpdateDisplay();
}

void TSaBitButton::SetStatusBits(TStBits v) { fBinding.SetStatusBits(v); }

void TSaBitButton::SetStatusDataBits(TDtBits v) { fBinding.SetStatusDataBits(v); }

void TSaBitButton::SetImageIndex(int Index) {
  fImageIndex = Index;
  auto& icon = FrameworkHooks().Icon;
  // An icon needs both a non-negative index and an installed icon hook; -1 or a missing hook shows
  // no icon.
  setIcon(Index >= 0 && icon ? icon(0, Index) : QIcon());
}

void TSaBitButton::UpdateDisplay() {
  // The handler is told before the caption is read again.
  if (OnDataChanged) OnDataChanged(this);
  if (OnGetFF) {
    // OnGetFF takes precedence over the object; the field id is cut to its low 8 bits for it.
    setText(OnGetFF(this, fFieldKind, static_cast<uint8_t>(fFieldId)));
  } else if (TVelaObject* obj = VlaObject(); ListenData() && obj) {
    TLParam props;
    props.FK = fFieldKind;
    props.ID = fFieldId;
    props.DisplayFk = fFieldKind;
    props.DisplayId = fFieldId;
    TParamsOpt opt;
    InitParamsOpt(opt);
    setText(obj->FFProps(props, &opt));
    // The object may report an image: -1 clears the icon, and values below -1 leave it unchanged.
    if (opt.CurrentImageIndex >= -1) SetImageIndex(opt.CurrentImageIndex);
  }
}

void TSaBitButton::Clicked() {
  if (fBinding.Dragged()) return;  // the press became a drag
  TVelaObject* obj = VlaObject();
  // Clicks do nothing unless bound and toggling is enabled.
  if (!obj || !fDoToggleStBits) return;
  if (fFieldKind == FK_Bool) {
    obj->ToggleBool(true, fFieldId);
  } else if (TRealTime* rt = RTObject(); rt && !StatusBits().Empty()) {
    rt->SetStatus(StatusBits(), !rt->GetStatus(StatusBits()));
  }
  if (OnRealTimeChanged) {
    // The handler is called with doDefault false, and its answer is not read on a click.
    bool doDefault = false;
    OnRealTimeChanged(this, obj, StatusBits(), StatusDataBits(), doDefault);
  }
}

bool TSaBitButton::Increment(int IncX, int IncY) {
  return fBinding.Increment(this, onIncField, fFieldKind, fFieldId, IncX, IncY);
}

void TSaBitButton::mousePressEvent(QMouseEvent* e) {
  // The press starts an increment trap and is not passed to QPushButton, so the button is not
  // drawn pressed.
  if (e->button() == Qt::RightButton && fWheelInc) {
    fBinding.BeginTrap(this, e);
    e->accept();
    return;
  }
  // Remembers the press point so DragMove can tell a drag from a click.
  if (e->button() == Qt::LeftButton) fBinding.BeginDragWatch(e);
  QPushButton::mousePressEvent(e);
}

void TSaBitButton::mouseMoveEvent(QMouseEvent* e) {
  // An increment trap consumes the move before drag detection is tried.
  if (fBinding.TrapMove(e, [this](int IncX, int IncY) { return Increment(IncX, IncY); })) {
    e->accept();
    return;
  }
  if (fBinding.DragMove(this, e, fFieldKind, fFieldId, OnStartDrag)) {
    // Once a drag starts the button pops back up; Clicked also checks Dragged, so no click
    // follows.
    setDown(false);
    e->accept();
    return;
  }
  QPushButton::mouseMoveEvent(e);
}

void TSaBitButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton && fBinding.Trap().Active()) {
    // When the trap's End reports true, the field is marked changed on the object.
    if (fBinding.Trap().End() && VlaObject()) VlaObject()->SetDataChanged(fFieldKind, fFieldId, true);
    e->accept();
    return;
  }
  QPushButton::mouseReleaseEvent(e);
}

void TSaBitButton::contextMenuEvent(QContextMenuEvent* e) {
  // A right drag that just ended is not a menu request.
  if (fWheelInc && e->reason() == QContextMenuEvent::Mouse) {
    e->accept();
    return;
  }
  ShowFieldMenu(VlaObject(), this, fFieldKind, fFieldId, nullptr, e->pos().x(), e->pos().y(), OnCreatePopupMenu);
  e->accept();
}

// Entering uses the same acceptance test as moving.
void TSaBitButton::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void TSaBitButton::dragMoveEvent(QDragMoveEvent* e) {
  if (fBinding.AcceptsDrop(e->mimeData(), e->modifiers()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TSaBitButton::dropEvent(QDropEvent* e) {
  if (fBinding.Drop(this, e->mimeData(), e->position().toPoint(), e->modifiers(), fFieldKind, fFieldId))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TSaBitButton::Dispatch(TMessage& Message) {
  // WParam is read as an object pointer for every message; each case uses it only as its message
  // defines.
  auto* obj = reinterpret_cast<TVelaObject*>(Message.WParam);
  switch (Message.Msg) {
    case CM_BindObject: SetVlaObject(obj); return;
    case SOM_StatusDirty: {
      TStBits status;
      TDtBits data;
      // A false result means the report is not for this button's status registration.
      if (!fBinding.StatusReport(Message, status, data)) return;
      bool doDefault = true;
      // With a handler the default refresh is skipped unless the handler sets doDefault back to
      // true.
      if (OnRealTimeChanged) {
        doDefault = false;
        OnRealTimeChanged(this, VlaObject(), status, data, doDefault);
      }
      if (doDefault) {
        UpdateDisplay();
        update();
      }
      return;
    }
    case SOM_Exchanged:
      // Exchanged supplies the replacement object to bind.
      if (TVelaObject* to = nullptr; fBinding.Exchanged(Message, to)) SetVlaObject(to);
      return;
    case SOM_ToBeDeleted:
      if (fBinding.GoesWith(obj)) SetVlaObject(nullptr);
      return;
    case SOM_DataChanged:
    case SOM_NameChanged:
    case SOM_DataInc:
      // Refreshes only when the message concerns the bound object.
      if (fBinding.Holds(obj)) UpdateDisplay();
      return;
    default: return;
  }
}

}  // namespace vela
