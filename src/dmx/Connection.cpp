/*
 * Base type for device connections. It tracks the alive, active, detected and connected states,
 * holds up to two DMX areas (in blocks and out blocks), keeps MIDI and time-code partners, and
 * keeps a list of listener connections. Aliveness moves through SetAlive and SetActive and through
 * the VM_AliveCheck message, which compares the time since fLastSeen with the timeout; a
 * VM_DeviceState off message forces not alive. Areas pass through ReplaceArea, which frees the old
 * area, takes ownership of the new one and detaches it from its former holder, so each area has
 * one owner. Changes are reported through SetStatusChanged, SetDataChanged and OnDetectedChanged.
 */
#include "dmx/Connection.h"

#include <algorithm>
#include <cmath>

#include "dmx/DeviceClock.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "platform/LogCategories.h"

namespace vela {

VELA_CLASS_IMPL(TConnection, TVelanetObject)

TConnection::TConnection() = default;

TConnection::~TConnection() {
  // Listeners are dropped first, then the out and in areas are freed through ReplaceArea, and
  // finally the MIDI-out partner's port is closed.
  fListeners.clear();
  SetOutBlocks(nullptr);
  SetInBlocks(nullptr);
  if (TConnection* out = FMidiOut.Get()) out->SetPortOpen(false);
}

// ---------------------------------------------------------------------------
// Alive, active, detected

void TConnection::SetAlive(bool Value) {
  if (Value) {
    // Every alive report refreshes fLastSeen, also when the connection is already alive. With
    // fKeepconnection set it also reconnects a dropped link.
    fLastSeen = DeviceTicks();
    if (fKeepconnection && !Connected()) SetConnected(true);
    if (fAlive) return;
    fAlive = true;
    SetStatusChanged();
    FireDetectedChanged();
    return;
  }
  // Already dead: only the active state is dropped.
  if (!fAlive) {
    SetActive(false);
    return;
  }
  // The connection is cycled: a device that comes back finds it fresh.
  const bool wasConnected = Connected();
  // Goes disconnected and then connected again, but only when it was connected before.
  SetConnected(false);
  if (wasConnected) SetConnected(true);
  fAlive = false;
  // Cleared directly, so there is a single status notification below instead of a second one from
  // SetActive.
  FActive = false;
  SetStatusChanged();
  FireDetectedChanged();
}

void TConnection::SetActive(bool Value) {
  if (Value) {
    // Active implies alive. fActiveSet is the time AliveCheck uses when there is no timeout.
    SetAlive(true);
    fActiveSet = DeviceTicks();
  }
  if (Value == FActive) return;
  FActive = Value;
  SetStatusChanged();
}

void TConnection::SetIsDetected(bool Value) {
  if (Value == IsDetected()) return;
  // Detection is kept as status bit ST_1.
  SetStatus(ST_1, Value);
  SetDataChanged(FK_Undefined, 0, false);
  FireDetectedChanged();
}

void TConnection::SetConnected(bool Value) {
  if (Value == fConnected) return;
  fConnected = Value;
  SetDataChanged(FK_Undefined, 0, false);
}

void TConnection::SetIoStatus(uint8_t Value) {
  if (Value == FIoStatus) return;
  FIoStatus = Value;
  SetStatusChanged();
}

void TConnection::FireDetectedChanged() {
  if (OnDetectedChanged) OnDetectedChanged(this);
}

void TConnection::AliveCheck() {
  const TDeviceTicks now = DeviceTicks();
  // Whole seconds, ties to even as the platform's rounding does.
  const double seconds = std::nearbyint(SecondsBetween(fLastSeen, now));
  // With a timeout of 5, a rounded gap of 6 s marks the connection dead, and once dead, a gap of 2
  // s or more drops active. With no timeout, active drops 2 s after the last SetActive(true) and
  // aliveness is left alone.
  if (fAliveTimeout != 0) {
    if (seconds > fAliveTimeout && fAlive) SetAlive(false);
    if (seconds >= 2 && !fAlive) SetActive(false);
  } else if (SecondsBetween(fActiveSet, now) >= 2) {
    SetActive(false);
  }
  // With heart-beat behaviour set, every check sends an activity notice while the connection is
  // alive.
  if (FBehaveFlags.Has(bh_HartBeat) && fAlive) Notify(SOM_Activity, this, 0);
}

void TConnection::RaiseBrStatusDirty() {
  // The counter stays between 0 and 5.
  if (fBrStatusDirty < 5) ++fBrStatusDirty;
}

void TConnection::LowerBrStatusDirty() {
  if (fBrStatusDirty > 0) --fBrStatusDirty;
}

QString TConnection::FrameTypeText(int FrameType) {
  switch (FrameType) {
    case 0: return QStringLiteral("24 Fps");
    case 1: return QStringLiteral("25 Fps");
    case 2: return QStringLiteral("30 Drop");
    case 3: return QStringLiteral("30 Fps");
    // Any frame type other than 0 to 3 shows asterisks.
    default: return QStringLiteral("******");
  }
}

int TConnection::GetImageindex(bool Expanded) {
  const int index = TVelanetObject::GetImageindex(Expanded);
  // With double icons, a dead connection uses the next image. A negative index (no image) is left
  // unchanged.
  return (UseDoubleIcon && !fAlive && index >= 0) ? index + 1 : index;
}

// ---------------------------------------------------------------------------
// DMX areas

void TConnection::SetName(const QString& Value) {
  const bool changed = Value != Name();
  TVelanetObject::SetName(Value);
  // Blocks are renamed only when the name really changed and an in area exists.
  if (changed && fCInBlocks) fCInBlocks->NameBlocksAfterOwner();
}

// Views that show the areas below their connection (the Object Explorer)
// fill its row again; a replaced area was announced as going before.
void TConnection::AreasChanged() { SetSubsChanged(true, false, false); }

// An area has one place: taking it over from another slot (of this or
// another connection) empties that slot, so no area is freed twice.
void TConnection::ReleaseArea(TDmxArea* Area) {
  // Only an area owned by a TConnection is detached from that owner, including this connection's
  // other slot.
  TVelaObject* owner = Area ? Area->SOwner() : nullptr;
  if (!owner || !owner->InheritsFrom(TConnection::StaticClass())) return;
  auto* holder = static_cast<TConnection*>(owner);
  if (holder->fCInBlocks == Area) holder->fCInBlocks = nullptr;
  if (holder->fCOutBlocks == Area) holder->fCOutBlocks = nullptr;
}

void TConnection::SetInBlocks(TDmxArea* Value) { ReplaceArea(fCInBlocks, Value); }

void TConnection::SetOutBlocks(TDmxArea* Value) { ReplaceArea(fCOutBlocks, Value); }

void TConnection::ReplaceArea(TDmxArea*& Slot, TDmxArea* Value) {
  if (Value == Slot) return;
  // Detaching first means the former holder can no longer free this area later. For example,
  // moving the out area into the in slot empties the out slot.
  ReleaseArea(Value);
  TDmxArea* old = Slot;
  // The slot is emptied before the free, so nothing reached during FreeObj finds the old area in
  // it.
  Slot = nullptr;
  // A connection being freed takes its rows with it: nothing to tell.
  const bool quiet = StatusFlags().Has(VS_Destroying);
  // The area is marked as going before it is freed, except while this connection is being
  // destroyed.
  if (old && !quiet) old->SetTobeDeleted();
  FreeObj(old);
  Slot = Value;
  if (Value) Value->SetSOwner(this);
  if (!quiet) AreasChanged();
}

TDmxArea* TConnection::EnsureInArea(int Count, bool IsOutput) {
  // Created on first use with the St_DmxFromVelaNet state. Later calls only resize the area and
  // set its output flag.
  if (!fCInBlocks) SetInBlocks(TDmxArea::Create1(this, TDmxAreaState{St_DmxFromVelaNet}, Count));
  fCInBlocks->SetNumblocks(Count);
  fCInBlocks->SetIsOutput(IsOutput);
  return fCInBlocks;
}

TDmxArea* TConnection::EnsureOutArea(int Count, bool OutputRestricted) {
  if (!fCOutBlocks) SetOutBlocks(TDmxArea::Create1(this, TDmxAreaState{St_DmxToVelaNet}, Count));
  fCOutBlocks->SetNumblocks(Count);
  fCOutBlocks->SetOutputRestricted(OutputRestricted);
  return fCOutBlocks;
}

void TConnection::EnableInBlock(int Port, bool On) {
  TDmxBlock* block = fCInBlocks ? fCInBlocks->Block(Port) : nullptr;
  if (block && block->Enabled() != On) block->SetEnabled(On);
}

void TConnection::EnableOutBlock(int Port, bool On) {
  TDmxBlock* block = fCOutBlocks ? fCOutBlocks->Block(Port) : nullptr;
  if (!block || block->Enabled() == On) return;
  // With InOrOutMutex, turning an out block on turns off the in block of the same port first.
  // Turning an in block on does not turn the out block off; SetPortUse handles that.
  if (InOrOutMutex && On) EnableInBlock(Port, false);
  block->SetEnabled(On);
}

int TConnection::PortUse(int Port) {
  // When both blocks are enabled the port counts as in.
  if (TDmxBlock* in = fCInBlocks ? fCInBlocks->Block(Port) : nullptr; in && in->Enabled()) return PU_In;
  if (TDmxBlock* out = fCOutBlocks ? fCOutBlocks->Block(Port) : nullptr; out && out->Enabled()) return PU_Out;
  return PU_None;
}

void TConnection::SetPortUse(int Port, int Use) {
  switch (Use) {
    case PU_None:
      EnableInBlock(Port, false);
      EnableOutBlock(Port, false);
      break;
    case PU_In:
      // The other direction is always turned off first, so the port is never enabled both ways at
      // once.
      EnableOutBlock(Port, false);
      EnableInBlock(Port, true);
      break;
    case PU_Out:
      EnableInBlock(Port, false);
      EnableOutBlock(Port, true);
      break;
    default: break;
  }
}

bool TConnection::AcceptDMX(TDmxBlock* From, TDmxBlock* To) {
  if (To) {
    if (!From) return false;
    // For a target block, a missing source is refused, and an output target refuses
    // output-restricted sources. Without a target, the in area decides: a non-output area accepts
    // anything, even a null source.
    return !To->BlockIsOutput() || !From->OutputRestricted();
  }
  if (!fCInBlocks) return false;
  if (!fCInBlocks->IsOutput()) return true;
  return From && !From->OutputRestricted();
}

bool TConnection::ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) {
  Min = 0;
  Max = 255;
  // Net and universe both range 0 to 255; only the universe is displayed counted from one.
  DisplayFromOne = !IsNet;
  return Value >= Min && Value <= Max;
}

int TConnection::DefaultNetUniverse(bool, int Index) { return Index; }

TVelaObject* TConnection::PrivatScanSubs(void* ABP, const TScanProc& Proc, TSlSet Lev, bool find) {
  TVelaObject* found = TVelanetObject::PrivatScanSubs(ABP, Proc, Lev, find);
  if (find && found) return found;
  // The areas are walked only for level 1 or for all levels.
  if (!(Lev.Has(SLev_1) || Lev.Has(Slev_all))) return found;
  // The areas are walked like subs.
  TSlSet subLev;
  // Level 1 of the connection becomes level 0 inside the area, and "all" stays "all" one level
  // down.
  if (Lev.Has(SLev_1)) subLev += SLev_0;
  if (Lev.Has(Slev_all)) subLev += TSlSet{SLev_1, Slev_all};
  // The in area is walked only while this connection owns it; the out area is walked regardless.
  TDmxArea* in = (fCInBlocks && fCInBlocks->SOwner() == this) ? fCInBlocks : nullptr;
  for (TDmxArea* area : {in, fCOutBlocks}) {
    if (!area) continue;
    TVelaObject* r = nullptr;
    try {
      r = area->PrivatScanSubs(ABP, Proc, subLev, find);
    } catch (...) {
      // An exception from an area's scan is traced and treated as nothing found.
      TraceSwallowed(lcDmx(), __func__);
      r = nullptr;
    }
    if (find && r) return r;
  }
  return found;
}

// ---------------------------------------------------------------------------
// Partners

QString TConnection::NamePath(TVelaObject* Obj) {
  QStringList names;
  // Names run from the root down, joined with backslashes: an owner "Net" with an object "Port 1"
  // gives "Net\Port 1".
  for (TVelaObject* o = Obj; o; o = o->SOwner()) names.prepend(o->Name());
  return names.join('\\');
}

void TConnection::SetMidiIn(TConnection* Value) { _SetField(false, CSF_MidiIn, &Value); }
void TConnection::SetMidiOut(TConnection* Value) { _SetField(false, CSF_MidiOut, &Value); }
void TConnection::SetTCSource(TConnection* Value) { _SetField(false, CSF_TCSource, &Value); }

void TConnection::ReplaceMidiPartner(TObjRef<TConnection>& Partner, QString& Path, TConnection* Value) {
  // The old partner's port is closed before the new one opens, so setting the same partner again
  // closes and then reopens it.
  if (TConnection* old = Partner.Get()) old->SetPortOpen(false);
  Partner.Set(Value);
  Path = Value ? NamePath(Value) : QString();
  if (Value) Value->SetPortOpen(true);
}

void TConnection::ReplaceMidiPartnerPath(TObjRef<TConnection>& Partner, QString& Path, const QString& NewPath) {
  if (TConnection* old = Partner.Get()) old->SetPortOpen(false);
  Path = NewPath;
  Partner.Set(ResolvePartnerPath(NewPath));
  // In this class ResolvePartnerPath finds nothing, so the path is kept while the partner stays
  // null and no port is opened.
  if (TConnection* now = Partner.Get()) now->SetPortOpen(true);
}

void TConnection::SetMidiInPath(const QString& Path) { ReplaceMidiPartnerPath(FMidiIn, FMidiInPath, Path); }
void TConnection::SetMidiOutPath(const QString& Path) { ReplaceMidiPartnerPath(FMidiOut, FMidiOutPath, Path); }

void TConnection::SetTCSourcePath(const QString& Path) {
  FTCSourcePath = Path;
  FTCSource.Set(ResolvePartnerPath(Path));
}

TConnection* TConnection::ResolvePartnerPath(const QString&) { return nullptr; }

// ---------------------------------------------------------------------------
// Listeners

void TConnection::AddListener(TVelaObject* Obj) {
  if (!Obj || !Obj->InheritsFrom(TConnection::StaticClass())) return;
  auto* c = static_cast<TConnection*>(Obj);
  // Non-connections are ignored, dead references are pruned on every add, and a connection already
  // listed is not added twice.
  std::erase_if(fListeners, [](const TObjRef<TConnection>& r) { return !r; });
  if (std::none_of(fListeners.begin(), fListeners.end(), [c](const auto& r) { return r.Is(c); }))
    fListeners.emplace_back(c);
}

void TConnection::RemoveListener(TVelaObject* Obj) {
  // Dead references are dropped along with the one removed.
  std::erase_if(fListeners, [Obj](const TObjRef<TConnection>& r) { return !r || r.Get() == Obj; });
}

std::vector<TConnection*> TConnection::Listeners() const {
  std::vector<TConnection*> out;
  // Partners that have gone are skipped.
  for (const auto& r : fListeners)
    if (TConnection* c = r.Get()) out.push_back(c);
  return out;
}

// ---------------------------------------------------------------------------
// Messages

void TConnection::Dispatch(TMessage& Message) {
  // These two messages are handled here and are not passed on to the base class.
  if (Message.Msg == VM_AliveCheck) {
    AliveCheck();
    return;
  }
  if (Message.Msg == VM_DeviceState && Message.WParam == VMP_Off) {
    SetAlive(false);
    return;
  }
  TVelanetObject::Dispatch(Message);
}

}  // namespace vela
