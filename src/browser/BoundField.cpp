/*
 * Keeps a control's binding to one object in step with the view list and the status list, and
 * reads the notifications that concern that binding. Bind and SetListenData drive view-list
 * membership through UpdateViewRegistration, which acts only when the wanted state differs from
 * fRegistered. The status bits and BindRealTime drive the status-list registration, which is
 * removed and added anew on every update. The right-drag trap turns vertical mouse movement into
 * increments and reports a local data change when it ends. A left press followed by a move past
 * the drag distance starts at most one object drag.
 */
#include "browser/BoundField.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>

#include "browser/ControlMenus.h"
#include "browser/ObjectDragData.h"
#include "framework/Drag.h"
#include "framework/RealTime.h"
#include "framework/StatusList.h"
#include "framework/ViewList.h"
#include "framework/velaobject.h"
#include "platform/LogCategories.h"

namespace vela {

TRealTime* TBoundField::RealTime() const {
  return fObject && fObject->InheritsFrom(TRealTime::StaticClass()) ? static_cast<TRealTime*>(fObject) : nullptr;
}

// An object with a real-time status object yields that object; a null Obj yields null.
TVelaObject* TBoundField::RealTimeTarget(TVelaObject* Obj) { return Obj && Obj->GetSRtl() ? Obj->GetSRtl() : Obj; }

void TBoundField::UpdateViewRegistration() {
  const bool want = fObject && fListenData;
  // Registers or unregisters only when the wanted state changes, so repeated calls never join the
  // view list twice.
  if (want == fRegistered) return;
  if (want)
    RegisterView(fOwner);
  else
    UnregisterView(fOwner);
  fRegistered = want;
}

bool TBoundField::Bind(TVelaObject* Obj) {
  if (Obj == fObject) return false;
  // Leave the view list before the object changes, join again after.
  if (fRegistered) {
    UnregisterView(fOwner);
    fRegistered = false;
  }
  fObject = Obj;
  UpdateViewRegistration();
  return true;
}

bool TBoundField::BindRealTime(TVelaObject* Obj) {
  if (!Bind(RealTimeTarget(Obj))) return false;
  UpdateStatusRegistration();
  return true;
}

void TBoundField::SetListenData(bool v) {
  fListenData = v;
  UpdateViewRegistration();
}

void TBoundField::SetStatusBits(TStBits v) {
  fStatusBits = v;
  UpdateStatusRegistration();
}

void TBoundField::SetStatusDataBits(TDtBits v) {
  fStatusDataBits = v;
  UpdateStatusRegistration();
}

void TBoundField::CopyStatusBits(const TBoundField& From) {
  fStatusBits = From.fStatusBits;
  fStatusDataBits = From.fStatusDataBits;
}

void TBoundField::UpdateStatusRegistration() {
  TStatuslist* list = TheStatusList();
  if (!list) return;
  // Removed every time first, so a change of bits or object never leaves the old registration
  // behind; it is added back only for a real-time object with at least one bit set.
  list->RemoveStatusListener(fOwner, false);
  if (TRealTime* rt = RealTime(); rt && (!fStatusBits.Empty() || !fStatusDataBits.Empty()))
    list->AddStatusListener(rt, fOwner, fStatusDataBits, fStatusBits);
}

void TBoundField::Release() {
  fTrap.End();
  if (fRegistered) UnregisterView(fOwner);
  fRegistered = false;
  fObject = nullptr;
  if (auto* list = TheStatusList()) list->RemoveStatusListener(fOwner, false);
}

bool TBoundField::GoesWith(const TVelaObject* Obj) const {
  return fObject && Obj && (Obj == fObject || fObject->HasOwner(Obj));
}

bool TBoundField::Exchanged(const TMessage& Message, TVelaObject*& Rebind) const {
  // WParam carries the replaced object and LParam its replacement, as the two branches read them.
  const auto* obj = reinterpret_cast<const TVelaObject*>(Message.WParam);
  // The replacement takes the place of the bound object; an object owned by
  // the replaced one goes with it.
  if (fObject && obj == fObject) {
    Rebind = reinterpret_cast<TVelaObject*>(Message.LParam);
    return true;
  }
  if (fObject && obj && fObject->HasOwner(obj)) {
    // An owner of the bound object was replaced: the bound object leaves with it, so nothing is to
    // be rebound.
    Rebind = nullptr;
    return true;
  }
  return false;
}

bool TBoundField::ReportsOn(const TMessage& Message) const {
  // From the status list the source is the object or its real-time status
  // object; a broadcast names the object.
  if (!fObject) return false;
  const TRealTime* source = StatusMessageSource(Message);
  return (source && (source == static_cast<void*>(fObject) || source == static_cast<void*>(fObject->GetSRtl()))) ||
         reinterpret_cast<TVelaObject*>(Message.WParam) == fObject;
}

bool TBoundField::StatusReport(const TMessage& Message, TStBits& Status, TDtBits& Data) const {
  if (!fObject) return false;
  const TRealTime* source = StatusMessageSource(Message);
  // A status-list message from the bound object itself carries its dirty status bits in WParam and
  // its data bits in LParam.
  if (source == static_cast<void*>(fObject)) {
    Status = TStBits::FromBits(static_cast<uint32_t>(Message.WParam));
    Data = TDtBits::FromBits(static_cast<uint32_t>(Message.LParam));
    return true;
  }
  // A broadcast with no status source that names the bound object reports with empty bit sets.
  if (!source && reinterpret_cast<TVelaObject*>(Message.WParam) == fObject) {
    Status = {};
    Data = {};
    return true;
  }
  return false;
}

bool TBoundField::Incremented(bool Changed) {
  if (Changed) fTrap.MarkIncremented();
  return Changed;
}

bool TBoundField::Increment(QObject* Sender, const TsaInIncField& Hook, TSFieldKind Kind, uint32_t Id, int IncX,
                            int IncY) {
  bool changed = false;
  // Without a hook and without an object nothing changes, and false is returned.
  if (Hook)
    changed = Hook(Sender, fObject, Kind, Id, IncX, IncY);
  else if (fObject)
    changed = fObject->DoIncField(true, Kind, Id, IncX, IncY);
  return Incremented(changed);
}

void TBoundField::BeginTrap(QWidget* Control, const QMouseEvent* e) {
  fTrap.Begin(Control, e->globalPosition().toPoint());
}

bool TBoundField::TrapMove(const QMouseEvent* e, const std::function<bool(int IncX, int IncY)>& Inc) {
  if (!fTrap.Active()) return false;
  const QPoint d = fTrap.Move(e->globalPosition().toPoint());
  // Only a vertical movement increments, with both deltas negated: a move of (4, -3) calls Inc(-4,
  // 3). A purely horizontal move still returns true, so the event counts as handled.
  if (d.y() != 0) Inc(-d.x(), -d.y());
  return true;
}

bool TBoundField::EndTrapLocal(TSFieldKind Kind, uint32_t Id) {
  const bool incremented = fTrap.End();
  if (incremented && fObject) {
    // Only after an actual increment; the pending messages are processed at once, before the
    // caller continues.
    fObject->SetDataChangedLocal(true, Kind, Id);
    ProcessPendingMessages();
  }
  return incremented;
}

// ---------------------------------------------------------------------------
// Object drags

namespace {
constexpr int kDragDistance = 5;
}  // namespace

void TBoundField::BeginDragWatch(const QMouseEvent* e) {
  fPressPos = e->position().toPoint();
  fWatchingDrag = true;
  fDragged = false;
}

bool TBoundField::DragMove(QWidget* Control, const QMouseEvent* e, TSFieldKind Kind, uint32_t Id,
                           const TOnStartDrag& OnStartDrag) {
  if (!fWatchingDrag || !(e->buttons() & Qt::LeftButton) || !fObject) return false;
  const QPoint moved = e->position().toPoint() - fPressPos;
  // A move within 5 pixels on both axes is still a click: (5, -5) starts nothing, while (6, 0)
  // starts the drag.
  if (std::abs(moved.x()) <= kDragDistance && std::abs(moved.y()) <= kDragDistance) return false;
  // One drag per press.
  fWatchingDrag = false;
  fDragged = true;
  TSDrag* drag = nullptr;
  try {
    // A throwing drag factory is traced and swallowed. The press still counts as dragged, so its
    // release is no click.
    drag = OnStartDrag ? OnStartDrag(Control) : TSDrag::Create(fObject, Kind, Id);
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
    return false;
  }
  RunObjectDrag(Control, drag);
  return true;
}

bool TBoundField::AcceptsDrop(const QMimeData* Data, Qt::KeyboardModifiers Shift) const {
  TSDrag* source = TObjectDragData::SourceOf(Data);
  if (!fObject || !source || !source->DragObj()) return false;
  try {
    TSDropkind kinds;
    const TVelaObject* target = fObject->Acceptdrop(source->DragObj(), kinds, source->GetDMode(dmOnNode), Shift);
    // Accepted only when some target takes the object and the offered drop kinds include reference
    // or ask-target.
    return target && (kinds.Has(DSD_Reference) || kinds.Has(DSD_AskTarget));
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
    return false;
  }
}

bool TBoundField::Drop(QWidget* Control, const QMimeData* Data, const QPoint& Pos, Qt::KeyboardModifiers Shift,
                       TSFieldKind Kind, uint32_t Id) {
  // The acceptance check is repeated, so a refused drop does nothing and returns false; past this
  // point the source and its object are non-null.
  if (!AcceptsDrop(Data, Shift)) return false;
  TSDrag* source = TObjectDragData::SourceOf(Data);
  TDropParams params;
  params.DropFK = source->DragFKind();
  params.DropID = source->DragFId();
  ShowControlDropMenu(fObject, Control, Kind, Id, source->DragObj(), Pos.x(), Pos.y(), params);
  return true;
}

}  // namespace vela
