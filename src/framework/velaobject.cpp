/*
 * Implements the object tree: each TVelaObject points to its owner through fOwner and keeps its
 * subs in an optional TSCollection, and its operations insert, remove, move and search those subs
 * while keeping the owner links and dirty flags in step. Changes are reported through the
 * process-wide FrameworkHooks, and Notify drops them while VS_Creating is set, so they only start
 * once AfterCreate or AfterLoadConstruction has run. Network calls and server offers travel up the
 * owner chain, and the root gives the local answer. Sub edits first offer a numbered command to
 * Sendtoserver and take the local path when it returns false. TWordIdColl keeps subs sorted by
 * their word id for GetWordIdSub.
 */
#include "framework/velaobject.h"

#include "framework/FrameworkHooks.h"
#include "framework/TreeLock.h"
#include "platform/Assertion.h"

namespace vela {

namespace {
// Unit name passed with every assertion raised from this file.
const QString kUnit = QStringLiteral("velaobject/velaobject");
bool gEditingEnabled = true;
}  // namespace

// Built on first use, so hooks can be installed before any object exists; callers test each hook
// for emptiness before calling it.
TFrameworkHooks& FrameworkHooks() {
  static TFrameworkHooks hooks;
  return hooks;
}

bool EditingEnabled() { return gEditingEnabled; }
void SetEditingEnabled(bool enabled) { gEditingEnabled = enabled; }

// An unknown role leaves Text as it was; er_server is shown as "Master".
void RoleString(TKeaRole role, QString& Text) {
  switch (role) {
    case er_offline: Text = QStringLiteral("OffLine"); break;
    case er_alone: Text = QStringLiteral("Alone"); break;
    case er_client: Text = QStringLiteral("Client"); break;
    case er_backup: Text = QStringLiteral("Backup"); break;
    case er_server: Text = QStringLiteral("Master"); break;
  }
}

void InitParamsOpt(TParamsOpt& Opt) { Opt = TParamsOpt{}; }

// ---------------------------------------------------------------------------
// Construction and destruction

VELA_CLASS_IMPL(TVelaObject, TSobject)

TVelaObject::TVelaObject() {
  // Runs before any flag is set, so VS_Creating is on during the rest of construction and Notify
  // stays silent.
  BeforeConstruction();
  // The pending marker is taken by exactly one constructor and cleared at once, so objects that
  // construct subs inside their own constructor are not also marked VS_XmlCreating.
  if (XmlCreatePending()) {
    XmlCreatePending() = false;
    fStatusFlags += VS_XmlCreating;
  }
  // A new object counts as unsaved until ResetNotSaved clears it.
  fDataFlags += S_NotSaved;
}

void TVelaObject::BeforeConstruction() { fStatusFlags += VS_Creating; }

void TVelaObject::AfterCreate() {
  TSobject::AfterCreate();
  // InitObject and AfterSubsLoaded run while VS_Creating is still set, so their field changes send
  // no notices and add no data flags.
  InitObject();
  AfterSubsLoaded();
  fStatusFlags -= VS_Creating;
}

void TVelaObject::AfterLoadConstruction() {
  TSobject::AfterLoadConstruction();
  fStatusFlags -= VS_Creating;
}

// Sets VS_Destroying on this object and on every sub it owns, depth first, before any of them is
// torn down; the flag test stops repeated visits.
void TVelaObject::MarkDestroying() {
  if (fStatusFlags.Has(VS_Destroying)) return;
  fStatusFlags += VS_Destroying;
  // A collection that says NotFreeAllOnDestroy holds subs that this object does not tear down, so
  // they are not marked.
  if (!fSubs || fSubs->NotFreeAllOnDestroy()) return;
  for (int i = 0; i < fSubs->Count(); ++i) {
    auto* sub = static_cast<TVelaObject*>(fSubs->At(i));
    if (sub && sub->fOwner == this && !sub->fStatusFlags.Has(VS_Destroying)) sub->MarkDestroying();
  }
}

void TVelaObject::BeforeDestruction() {
  // Runs once per object, because the destructor calls it again when FreeObj already did.
  if (fStatusFlags.Has(VS_Destroying) && fDestructionPrepared) return;
  MarkDestroying();
  fDestructionPrepared = true;
  // Subs skip this forwarding because their owner is already flagged VS_Destroying by
  // MarkDestroying, so only the top of a torn-down tree unregisters through its owner.
  UnregisterNetId(this, FNetId, 0);
  // Only a root object that is not temporary announces its own deletion; subs are announced by the
  // owner that removes them.
  if (!fOwner && !Temporary()) Notify(SOM_ToBeDeleted, this, reinterpret_cast<intptr_t>(this));
}

TVelaObject::~TVelaObject() {
  // An object deleted without FreeObj still gets its destruction prologue
  // (without the descendants' overrides, which are gone by now).
  if (!fDestructionPrepared) TVelaObject::BeforeDestruction();
  delete fSubs;
  fSubs = nullptr;
  delete OldSubs;
  OldSubs = nullptr;
}

void TVelaObject::CreateStdSubs() {
  if (!fSubs) fSubs = SNew<TSCollection>(16, 16);
}

void TVelaObject::CreateWordIdSubs() {
  if (!fSubs) fSubs = SNew<TWordIdColl>(16, 16);
}

void TVelaObject::DeleteMe() {
  if (fOwner)
    fOwner->SFree(this, true);
  else
    FreeObj(this);
}

void TVelaObject::SetTemporary(bool v) {
  if (v)
    fStatusFlags += VS_Temporary;
  else
    fStatusFlags -= VS_Temporary;
}

// The new value replaces all status flags; when it holds VS_SelfDirty, every ancestor up to the
// root also gets VS_PChildrenStatusDirty.
void TVelaObject::SetStatusFlags(TSD_FLAGS Value) {
  if (Value.Has(VS_SelfDirty))
    for (TVelaObject* o = fOwner; o; o = o->fOwner) o->fStatusFlags += VS_PChildrenStatusDirty;
  fStatusFlags = Value;
}

// ---------------------------------------------------------------------------
// Network operations: this system has no server, so they forward to the
// owner and take the local path at the root.

void TVelaObject::AssignNetId(TVelaObject* Obj) {
  if (fOwner) fOwner->AssignNetId(Obj);
}
void TVelaObject::RegisterNetId(TVelaObject* Obj, uint32_t Id) {
  if (fOwner) fOwner->RegisterNetId(Obj, Id);
}
void TVelaObject::UnregisterNetId(TVelaObject* Obj, uint32_t Id, int Flag) {
  // An owner that is being destroyed is not asked, since it drops its own registrations as a
  // whole.
  if (fOwner && !fOwner->fStatusFlags.Has(VS_Destroying)) fOwner->UnregisterNetId(Obj, Id, Flag);
}
void TVelaObject::NetPass1(TVelaObject* Obj, int Command, const void* Data) {
  if (fOwner) fOwner->NetPass1(Obj, Command, Data);
}
void TVelaObject::NetPass2(TVelaObject* Obj, int Command, int Index, const void* Data) {
  if (fOwner) fOwner->NetPass2(Obj, Command, Index, Data);
}
void TVelaObject::NetPass3(TVelaObject* Obj) {
  if (fOwner) fOwner->NetPass3(Obj);
}
TVelaObject* TVelaObject::FindServerid(uint32_t Aid, int Auniverse) {
  if (fOwner) return fOwner->FindServerid(Aid, Auniverse);
  // The local answer: the object with net id Aid below this one.
  TVelaObject* found = nullptr;
  // Net id 0 means no id, since SetSubOwner registers only non-zero ids, so it never matches.
  if (Aid == 0) return nullptr;
  // SLev_0 includes this root object itself in the search, and the first match ends it.
  ScanSubs([&](TVelaObject* o) { return o->FNetId == Aid ? (found = o, true) : false; },
           TSlSet{SLev_0, SLev_1, Slev_all}, true);
  return found;
}
bool TVelaObject::Sendtoserver(int Command, TVelaObject* Obj, int Index, const void* Data) {
  return fOwner ? fOwner->Sendtoserver(Command, Obj, Index, Data) : false;
}
// At the root this gives null and NetRole gives er_offline, so IsClient, IsBackup and IsServer are
// all false.
TVelaObject* TVelaObject::OwnerNet1() { return fOwner ? fOwner->OwnerNet1() : nullptr; }
TKeaRole TVelaObject::NetRole() { return fOwner ? fOwner->NetRole() : er_offline; }
TVelaObject* TVelaObject::GetRefId(int RefKind, uint32_t RefId, bool IdAsIndex) {
  return fOwner ? fOwner->GetRefId(RefKind, RefId, IdAsIndex) : nullptr;
}

int TVelaObject::GetImageindex(bool Expanded) {
  auto& hook = FrameworkHooks().ImageIndex;
  // -1 means no image when no hook is installed.
  return hook ? hook(this, Expanded) : -1;
}

// ---------------------------------------------------------------------------
// Notifications

void TVelaObject::Notify(uint32_t Msg, TVelaObject* Obj, intptr_t Second, int32_t Integer) {
  // Every notice from an object still being created is dropped here.
  if (fStatusFlags.Has(VS_Creating)) return;
  auto& hook = FrameworkHooks().Notify;
  if (hook) hook(Msg, Obj, Second, Integer);
}

void TVelaObject::SetDataChanged(TSFieldKind FK, uint32_t FID, bool DoSetNotSaved) {
  if (fStatusFlags.Has(VS_Creating)) return;
  // The field kind travels as the second argument and the field id as the integer, so a listener
  // can tell which field changed.
  Notify(SOM_DataChanged, MySelf(), FK, static_cast<int32_t>(FID));
  AddDataFlags({S_SomethingDirty}, DoSetNotSaved);
}

void TVelaObject::SetDataChangedLocal(bool DoMessages, TSFieldKind, uint32_t) {
  if (fStatusFlags.Has(VS_Creating)) return;
  Notify(SOM_DataChanged, MySelf(), 0, 0);
  if (DoMessages) ProcessPendingMessages();
}

// LocalOnly sends the notice without touching data flags; otherwise AsSubsChanged picks
// S_SubsChanged over S_SubsSortDirty.
void TVelaObject::SetSubsChanged(bool LocalOnly, bool AsSubsChanged, bool Silent) {
  // The sub notice goes out even while creating; the hook still drops it
  // when no window listens.
  if (!Silent) {
    auto& hook = FrameworkHooks().Notify;
    if (hook) hook(SOM_SubsDirty, this, 0, 0);
  }
  if (!LocalOnly) AddDataFlags({AsSubsChanged ? S_SubsChanged : S_SubsSortDirty}, true);
}

void TVelaObject::AddDataFlags(TD_FLAGS AddFlag, bool DoSetNotSaved) {
  fDataFlags += AddFlag;
  // Tests the whole flag set and not only AddFlag, so any transient flag already present also
  // marks S_NotSaved and sets VS_ChildrenDataDirty on each ancestor.
  if (fDataFlags.HasAny(kTransientDataFlags)) {
    if (DoSetNotSaved) fDataFlags += S_NotSaved;
    for (TVelaObject* o = fOwner; o; o = o->fOwner) o->fStatusFlags += VS_ChildrenDataDirty;
  }
}

void TVelaObject::SetStatusChangedLocal() { Notify(SOM_StatusChanged, this, 0); }

void TVelaObject::SetStatusChanged() {
  SetStatusChangedLocal();
  SetStatusFlags(StatusFlags() + VS_SelfDirty);
}

void TVelaObject::SetTobeDeleted() { Notify(SOM_ToBeDeleted, this, reinterpret_cast<intptr_t>(this)); }

void TVelaObject::SetInserted() { Notify(SOM_Inserted, this, reinterpret_cast<intptr_t>(fOwner)); }

void TVelaObject::SetSubDeleted(TVelaObject* aObject) {
  Notify(SOM_Deleted, this, reinterpret_cast<intptr_t>(aObject));
}

void TVelaObject::SetFieldChanged(TSFieldKind FK, uint32_t FID, bool Silent) {
  // A silent field change does nothing here; SetName relies on this and sends its own notice.
  if (!Silent) SetDataChanged(FK, FID, true);
}

// ---------------------------------------------------------------------------
// Sub-object operations

TVelaObject* TVelaObject::SInsert(TVelaObject* Aobject, bool Domessage) {
  // Returns Aobject even when nothing was inserted (no collection, or the server took the
  // command), so a caller must check membership to know whether it was placed.
  if (!Aobject || !fSubs || Sendtoserver(4101, Aobject, -1, nullptr)) return Aobject;
  CheckUniqueSubId(Aobject);
  int position = -1;
  bool usePosition = false;
  InsertPosition(position, Aobject, usePosition);  // consulted; SInsert keeps the collection's own place
  {
    TTreeLock lock;
    fSubs->Insert(Aobject);
  }
  // The owner link is set only after the collection accepts the object, which is then placed where
  // the collection's own Insert puts it.
  Aobject->fOwner = this;
  fDataFlags += S_NotSaved;
  AfterInsert(Aobject);
  Sendtoserver(4100, Aobject, -1, nullptr);
  // The second argument is this object's owner, not the new sub's owner, which is this object.
  if (Domessage) Notify(SOM_Inserted, Aobject, reinterpret_cast<intptr_t>(fOwner));
  return Aobject;
}

TVelaObject* TVelaObject::SAtInsert(TVelaObject* Aobject, int Index, bool Domessage) {
  // When there is no collection, AfterInsert still runs but the object gets no owner link.
  if (!Aobject) return nullptr;
  if (!fSubs) {
    AfterInsert(Aobject);
    return Aobject;
  }
  // Index may equal Subcount(), which appends; anything outside 0..Subcount() rejects the call
  // with null.
  if (Index < 0 || Index > Subcount()) return nullptr;
  if (!Sendtoserver(4102, Aobject, Index, nullptr)) {
    CheckUniqueSubId(Aobject);
    bool usePosition = false;
    InsertPosition(Index, Aobject, usePosition);
    // InsertPosition may move Index; a result out of range is turned into an append.
    if (Index < 0 || Index > Subcount()) Index = Subcount();
    {
      TTreeLock lock;
      fSubs->AtInsert(Index, Aobject);
    }
    Aobject->fOwner = this;
    fDataFlags += S_NotSaved;
  }
  AfterInsert(Aobject);
  Sendtoserver(4100, Aobject, Index, nullptr);
  if (Domessage) Aobject->SetInserted();
  return Aobject;
}

// The bare insert used by MoveSub: no server offer, no S_NotSaved and no notice; an object already
// in the collection is left where it is, and a negative Index appends.
TVelaObject* TVelaObject::SilentSimpleInsert(TVelaObject* aObject, int Index) {
  if (!aObject || !fSubs || fSubs->ScanIndexOf(aObject) >= 0) return aObject;
  CheckUniqueSubId(aObject);
  {
    TTreeLock lock;
    if (Index < 0)
      fSubs->Insert(aObject);
    else
      fSubs->AtInsert(Index, aObject);
  }
  aObject->fOwner = this;
  AfterInsert(aObject);
  return aObject;
}

TVelaObject* TVelaObject::SFree(TVelaObject* Aobject, bool Domessage) {
  // Returns null in every case; an object that is not a sub here is not freed.
  if (!Aobject || !fSubs || fSubs->ScanIndexOf(Aobject) < 0) return nullptr;
  if (Sendtoserver(4104, Aobject, -1, nullptr)) return nullptr;
  BeforeSubRemove(Aobject);
  // The pre-delete notice goes out while the sub still exists and is still in the collection.
  if (Domessage) Notify(SOM_ToBeDeleted, Aobject, reinterpret_cast<intptr_t>(Aobject));
  {
    TTreeLock lock;
    fSubs->Delete(Aobject);
  }
  PostDelete(Aobject);
  fDataFlags += S_NotSaved;
  Sendtoserver(4103, Aobject, -1, nullptr);
  FreeObj(Aobject);
  // The removed object no longer exists; its former address only identifies it.
  if (Domessage) Notify(SOM_Deleted, this, reinterpret_cast<intptr_t>(Aobject));
  return nullptr;
}

TVelaObject* TVelaObject::SFree(int Index, bool Domessage) { return SFree(Sub(Index), Domessage); }

// Removes and frees the sub without a server offer, notices or S_NotSaved.
void TVelaObject::SilentSimpleSFree(TVelaObject* aObject) {
  if (!aObject || !fSubs || fSubs->ScanIndexOf(aObject) < 0) return;
  BeforeSubRemove(aObject);
  {
    TTreeLock lock;
    fSubs->Delete(aObject);
  }
  PostDelete(aObject);
  FreeObj(aObject);
}

// Detaches the sub without freeing it; the caller owns it afterwards, with fOwner cleared.
TVelaObject* TVelaObject::SDelete_(TVelaObject* Aobject, bool Domessage) {
  if (!Aobject || !fSubs || fSubs->ScanIndexOf(Aobject) < 0) return nullptr;
  // Unlike SFree, both notices carry this owner as the second argument and not the sub.
  if (Domessage) Notify(SOM_ToBeDeleted, Aobject, reinterpret_cast<intptr_t>(this));
  BeforeSubRemove(Aobject);
  {
    TTreeLock lock;
    fSubs->Delete(Aobject);
  }
  PostDelete(Aobject);
  Aobject->fOwner = nullptr;
  fDataFlags += S_NotSaved;
  if (Domessage) Notify(SOM_Deleted, MySelf(), reinterpret_cast<intptr_t>(this));
  return nullptr;
}

// With IsMove and an owner, the object is taken out of its old owner's collection without being
// freed; otherwise, even for an ownerless object with IsMove set, a deep copy from SCopyTree is
// inserted. Internal skips both server offers.
void TVelaObject::MoveSub(TVelaObject* aObject, bool IsMove, int Index, bool Internal) {
  if (!aObject) return;
  if (!Internal && Sendtoserver(IsMove ? 4106 : 4101, aObject, Index, nullptr)) return;
  TVelaObject* moving = nullptr;
  if (IsMove && aObject->fOwner) {
    TVelaObject* oldOwner = aObject->fOwner;
    // An object that is not really in its owner's collection is left untouched.
    if (!oldOwner->fSubs || oldOwner->fSubs->ScanIndexOf(aObject) < 0) return;
    aObject->Notify(SOM_ToBeDeleted, aObject, reinterpret_cast<intptr_t>(oldOwner));
    {
      TTreeLock lock;
      oldOwner->fSubs->Delete(aObject);
    }
    aObject->fOwner = nullptr;
    moving = aObject;
  } else {
    moving = aObject->SCopyTree();
    if (!moving) return;
  }
  // Any index outside 0..Subcount()-1 becomes -1, which SilentSimpleInsert treats as append; for 3
  // subs, index 3 or 7 appends and index 2 inserts before the last.
  if (Index < 0 || Index > Subcount() - 1) Index = -1;
  SilentSimpleInsert(moving, Index);
  AfterInsert(moving);
  moving->SetInserted();
  fDataFlags += S_NotSaved;
  if (!Internal) Sendtoserver(4105, moving, Index, nullptr);
}

void TVelaObject::ClearSubs() {
  // A root object frees its subs without any notice; any object with an owner also gets
  // S_SubsChanged.
  if (!fSubs) return;
  {
    TTreeLock lock;
    fSubs->FreeAll();
  }
  if (fOwner) SetSubsChanged(false, true, false);
}

void TVelaObject::SetSubobjects(TSCollection* Value) {
  // Setting the same collection again does nothing.
  if (Value == fSubs) return;
  TSCollection* old = fSubs;
  if (old) {
    // A collection replaced earlier and not yet released goes now.
    ReleaseOldSubs();
    // The old collection is kept in OldSubs instead of being freed, so a view can still reach it
    // until ReleaseOldSubs runs after the SOM_SubsDirty notice.
    OldSubs = old;
  }
  fSubs = Value;
  SetSubOwner();
  // A notice only, with no data flags, and only when a collection was replaced.
  if (old) SetSubsChanged(true, false, false);
}

void TVelaObject::ReleaseOldSubs() {
  if (!OldSubs) return;
  TSCollection* old = OldSubs;
  OldSubs = nullptr;
  for (int i = 0; i < old->Count(); ++i) {
    auto* sub = static_cast<TVelaObject*>(old->At(i));
    // Subs whose owner is still this object have the link cleared before their old collection is
    // freed.
    if (sub && sub->fOwner == this) sub->fOwner = nullptr;
  }
  FreeObj(old);
}

void TVelaObject::SetSubOwner() {
  if (fSubs) {
    for (int i = 0; i < fSubs->Count(); ++i) {
      auto* sub = static_cast<TVelaObject*>(fSubs->At(i));
      // A null entry in the collection raises an assertion that names the object's type.
      VelaAssert(sub != nullptr, QStringLiteral("Subobject=NIL in ") + ObjTypeHumanName(Objtype()), kUnit);
      sub->fOwner = this;
      // Each sub with a net id is registered again, and this object registers its own id
      // afterwards.
      if (sub->FNetId != 0) sub->RegisterNetId(sub, sub->FNetId);
    }
  }
  if (FNetId != 0) RegisterNetId(this, FNetId);
}

void TVelaObject::ExchangeObject(TVelaObject*& aObject, TVelaObject* New) {
  // A null New is ignored and aObject keeps its object.
  if (!New) return;
  TVelaObject* old = aObject;
  aObject = New;
  New->fOwner = this;
  // Assigning the object already held does not free it; otherwise the old object is announced
  // along with its replacement and then freed.
  if (old && old != New) {
    Notify(SOM_Exchanged, old, reinterpret_cast<intptr_t>(New));
    FreeObj(old);
  }
}

// True only for a direct sub that RQ does not deny (RQ_DeleteDenied answering 0).
bool TVelaObject::DeleteOk(TVelaObject* S) { return SIndexof(S) >= 0 && RQ(RQ_DeleteDenied, S) == 0; }

void TVelaObject::CheckUniqueSubId(TVelaObject* aObject) {
  // Runs only when RQ_UniqueSubsWordId is at least 1; a word id of 0 on the incoming object means
  // it takes the first id given by RQ_FirstSubId.
  if (!aObject || RQ(RQ_UniqueSubsWordId, aObject) < 1) return;
  uint16_t candidate = aObject->WordId();
  if (candidate == 0) candidate = static_cast<uint16_t>(RQ(RQ_FirstSubId, aObject));
  const uint32_t type = aObject->Objtype();
  // An id counts as taken only by another direct sub of the same Objtype; for example, with ids 3
  // and 4 in use and candidate 3, the loop tries 3, 4 and gives 5. Past 65535 the candidate wraps
  // to 0.
  auto taken = [&](uint16_t id) {
    return ScanSubs([&](TVelaObject* o) { return o != aObject && o->Objtype() == type && o->WordId() == id; },
                    TSlSet{SLev_1, Slev_all}, true);
  };
  // 65536 tries at most: every id of the type being taken cannot loop forever.
  for (int tries = 0; tries < 65536 && taken(candidate); ++tries) candidate = static_cast<uint16_t>(candidate + 1);
  aObject->SetWordId(candidate);
}

TVelaObject* TVelaObject::EditAddSub(TMessageReceiver* UpdateHandle, int Position, int Kind) {
  // Nothing is created while editing is disabled or when RQ_InsertDenied answers non-zero.
  if (!EditingEnabled() || RQ(RQ_InsertDenied) != 0) return nullptr;
  TVelaObject* obj = CreateStdSubObject(Kind);
  if (!obj) return nullptr;
  TVelaObject* inserted = nullptr;
  // For a negative position or a sorted collection, InsertPosition decides the place, and its
  // UsePosition output picks between an indexed and a plain insert; otherwise the given position
  // is used as it is.
  if (Position < 0 || (fSubs && fSubs->Sorted())) {
    int index = Position;
    bool usePosition = false;
    InsertPosition(index, obj, usePosition);
    inserted = usePosition ? SAtInsert(obj, index, true) : SInsert(obj, true);
  } else {
    inserted = SAtInsert(obj, Position, true);
  }
  // The membership test is needed because SInsert returns the object even when it was not taken.
  if (!inserted || (fSubs && fSubs->ScanIndexOf(obj) < 0)) {
    // Not taken (bad position, duplicate key): nobody owns it.
    FreeObj(obj);
    return nullptr;
  }
  if (UpdateHandle) {
    // Pending messages are handled before the select request is posted, so the view has seen the
    // insertion notice when the request arrives.
    ProcessPendingMessages();
    PostMessageTo(UpdateHandle, SOM_SelectNewObject, reinterpret_cast<intptr_t>(obj), 0);
  }
  return obj;
}

void TVelaObject::BeginUpdateSubs() {
  // A single flag and not a counter, so the first EndUpdateSubs clears it however many begins came
  // before.
  fStatusFlags += VS_UpdatingSubs;
  Notify(SOM_BeginUpdateSubs, this, 0);
}

void TVelaObject::EndUpdateSubs() {
  fStatusFlags -= VS_UpdatingSubs;
  Notify(SOM_EndUpdateSubs, this, 0);
}

TVelaObject* TVelaObject::CreateStdSubObject(int Index) {
  TClassArr classes;
  const int n = GetStdSubTypes(classes);
  // Index is checked against both the returned count and the array size, and entries without a
  // class or factory are skipped.
  if (Index < 0 || Index >= n || Index >= static_cast<int>(classes.size()) || !classes[Index] ||
      !classes[Index]->Create)
    return nullptr;
  TSobject* obj = classes[Index]->Create();
  // A created object that is not a TVelaObject is freed, and null is returned.
  if (obj && !obj->InheritsFrom(TVelaObject::StaticClass())) {
    FreeObj(obj);
    return nullptr;
  }
  return static_cast<TVelaObject*>(obj);
}

void TVelaObject::InsertPosition(int&, TVelaObject*, bool&) {}

int TVelaObject::GetStdSubTypes(TClassArr& ClassArr) {
  ClassArr.clear();
  return 0;
}

int TVelaObject::GetNumInsertClasses() {
  TClassArr classes;
  return GetStdSubTypes(classes);
}

QString TVelaObject::GetInsertSubName(int Index) {
  TClassArr classes;
  const int n = GetStdSubTypes(classes);
  if (Index < 0 || Index >= n || Index >= static_cast<int>(classes.size())) return QString();
  const QString name = ObjTypeHumanName(ObjTypeOfClass(classes[Index]));
  // A class with no human-readable type name is offered as "Standard Subobject".
  return name.isEmpty() ? QStringLiteral("Standard Subobject") : name;
}

int TVelaObject::GetValidContainedTypes(int, std::vector<uint32_t>& Arr, uint32_t) {
  Arr.clear();
  return 0;
}

// ---------------------------------------------------------------------------
// Naming

QString TVelaObject::GetName() {
  try {
    if (!fName.isEmpty()) return fName;
    if (Objtype() != 0) {
      if (!GetClassOfType(Objtype())) return QStringLiteral("??");
      const QString human = ObjTypeHumanName(Objtype());
      if (!human.isEmpty()) return human;
    }
    return '[' + ClassName() + ']';
  } catch (...) {
    return QStringLiteral("[Error]");
  }
}

void TVelaObject::SetName(const QString& Value) {
  // An unchanged name or one that RejectName refuses is ignored.
  if (Value == fName || RejectName(Value)) return;
  fName = Value;
  // During creation the name is only stored, with no notice and no dirty flags.
  if (fStatusFlags.Has(VS_Creating)) return;
  SetFieldChanged(FK_Text, 0, true);
  Notify(SOM_NameChanged, this, 0);
  fDataFlags += TD_FLAGS{S_NameDirty, S_NotSaved};
}

// Walks up from this object, prepending each node text and joining with backslashes, and stops
// after the first ancestor (never this object itself) whose type equals TopClass; for root R over
// A over this B, with TopClass A's type, the result is "A\B". Without a match the path runs to the
// root.
QString TVelaObject::ParentPath(uint32_t TopClass) {
  QStringList parts;
  for (TVelaObject* o = this; o; o = o->fOwner) {
    parts.prepend(o->GetNodetext());
    if (o != this && o->Objtype() == TopClass) break;
  }
  return parts.join('\\');
}

QString TVelaObject::GetServerName() {
  TVelaObject* net = OwnerNet1();
  return net ? net->GetName() : QString();
}

QString TVelaObject::GetRefIdName(int RefKind, uint32_t RefId, bool IdAsIndex) {
  TVelaObject* ref = GetRefId(RefKind, RefId, IdAsIndex);
  if (!ref) return QStringLiteral("???");
  if (!ref->NameAssigned()) return '#' + QString::number(RefId);
  return ref->fName;
}

// ---------------------------------------------------------------------------
// Searching

TVelaObject* TVelaObject::TrackOwner() {
  void* ptr = nullptr;
  if (GetFieldPointer(FK_Special, 1104, ptr)) return static_cast<TVelaObject*>(ptr);
  return nullptr;
}

// Counts this object itself as its own owner.
bool TVelaObject::HasOwner(const TVelaObject* Who) const {
  if (!Who) return false;
  for (const TVelaObject* o = this; o; o = o->fOwner)
    if (o == Who) return true;
  return false;
}

bool TVelaObject::HasOwnerType(int Atype) const {
  if (Atype < 0) return false;
  for (const TVelaObject* o = this; o; o = o->fOwner)
    if (o->Objtype() == static_cast<uint32_t>(Atype)) return true;
  return false;
}

// Like HasOwnerType, but stops with false as soon as an owner link is not backed by the owner's
// collection actually holding the child.
bool TVelaObject::HasRealOwnerType(int Atype) const {
  if (Atype < 0) return false;
  const TVelaObject* child = nullptr;
  for (const TVelaObject* o = this; o; child = o, o = o->fOwner) {
    if (child && o->SIndexof(child) < 0) return false;
    if (o->Objtype() == static_cast<uint32_t>(Atype)) return true;
  }
  return false;
}

// Visits at most Levels objects starting with this one, so Levels 1 tests only this object; a
// negative Atype never matches.
TVelaObject* TVelaObject::FindOwnerType(int Atype, int Levels) {
  int seen = 0;
  for (TVelaObject* o = this; o && seen < Levels; o = o->fOwner, ++seen)
    if (Atype >= 0 && o->Objtype() == static_cast<uint32_t>(Atype)) return o;
  return nullptr;
}

TVelaObject* TVelaObject::FindOwnerTypeInherit(uint32_t Atype) {
  TSobjectClass base = GetClassOfType(Atype);
  if (!base) return nullptr;
  for (TVelaObject* o = this; o; o = o->fOwner) {
    TSobjectClass cls = GetClassOfType(o->Objtype());
    if (cls && cls->InheritsFrom(base)) return o;
  }
  return nullptr;
}

// With ScanAll the search covers this object itself and every descendant, so an object of type
// Atype returns itself; without it, only direct subs are searched.
TVelaObject* TVelaObject::FindSubType(uint32_t Atype, bool ScanAll) {
  if (ScanAll) {
    TVelaObject* found = nullptr;
    ScanSubs([&](TVelaObject* o) { return o->Objtype() == Atype ? (found = o, true) : false; },
             TSlSet{SLev_0, SLev_1, Slev_all}, true);
    return found;
  }
  for (int i = 0; i < Subcount(); ++i)
    if (TVelaObject* s = Sub(i); s && s->Objtype() == Atype) return s;
  return nullptr;
}

TVelaObject* TVelaObject::FindSubTypeInh(TSobjectClass aClass) {
  if (!aClass) return nullptr;
  for (int i = 0; i < Subcount(); ++i) {
    TVelaObject* s = Sub(i);
    if (!s) continue;
    TSobjectClass cls = GetClassOfType(s->Objtype());
    if (cls && cls->InheritsFrom(aClass)) return s;
  }
  return nullptr;
}

TVelaObject* TVelaObject::FindSubTypeInh(uint32_t AvlcObjType) { return FindSubTypeInh(GetClassOfType(AvlcObjType)); }

TVelaObject* TVelaObject::FindOwnerSub(int OwnerType, uint32_t SubType) {
  // The owner search starts at this object, so it can be the holder itself.
  TVelaObject* owner = FindOwnerType(OwnerType, 65535);
  return owner ? owner->FindSubType(SubType) : nullptr;
}

TVelaObject* TVelaObject::FindOwnerSubId(int OwnerType, uint32_t SubType, uint16_t SubId) {
  TVelaObject* holder = FindOwnerSub(OwnerType, SubType);
  if (!holder) return nullptr;
  for (int i = 0; i < holder->Subcount(); ++i)
    if (TVelaObject* s = holder->Sub(i); s && s->WordId() == SubId) return s;
  return nullptr;
}

TVelaObject* TVelaObject::GetWordIdSub(uint16_t aWord) {
  if (!fSubs) return nullptr;
  // A TWordIdColl is searched by binary search on the word id, any other sorted collection through
  // its own Find on the same key, and an unsorted one linearly.
  if (fSubs->InheritsFrom(TSortedCollection::StaticClass())) {
    auto* sorted = static_cast<TSortedCollection*>(fSubs);
    uint16_t key = aWord;
    int index = 0;
    if (fSubs->InheritsFrom(TWordIdColl::StaticClass())) return sorted->Search(&key, index) ? Sub(index) : nullptr;
    return static_cast<TVelaObject*>(sorted->Find(&key));
  }
  for (int i = 0; i < Subcount(); ++i)
    if (TVelaObject* s = Sub(i); s && s->WordId() == aWord) return s;
  return nullptr;
}

// -1 when there is no collection or S is null.
int TVelaObject::SIndexof(const TVelaObject* S) const { return (fSubs && S) ? fSubs->IndexOf(S) : -1; }

int TVelaObject::OwnerIndex() const { return fOwner ? fOwner->SIndexof(this) : -1; }

bool TVelaObject::IsInherit(uint32_t aObjtype) const { return IsInherit(GetClassOfType(aObjtype)); }

bool TVelaObject::IsInherit(TSobjectClass aClass) const {
  TSobjectClass own = GetClassOfType(Objtype());
  return own && aClass && own->InheritsFrom(aClass);
}

bool TVelaObject::ScanSubs(const TScanProc& Proc, TSlSet Lev, bool find) {
  // True only when find is set and Proc accepted an object; with find false every level is visited
  // and the result is false.
  return PrivatScanSubs(nullptr, Proc, Lev, find) != nullptr;
}

TVelaObject* TVelaObject::PrivatScanSubs(void* ABP, const TScanProc& Proc, TSlSet Lev, bool find) {
  // With find false, Proc still runs on this object for its side effects.
  if (Lev.Has(SLev_0) && Proc(this) && find) return this;
  if (!fSubs || !(Lev.Has(SLev_1) || Lev.Has(Slev_all))) return nullptr;
  TSlSet subLev;
  // Levels shift down one step for each sub: SLev_1 becomes SLev_0 (the sub itself), and Slev_all
  // becomes SLev_1 plus Slev_all. So {SLev_1} visits direct subs only, {SLev_1, Slev_all} visits
  // all descendants, and Slev_all alone skips the direct subs but visits everything below them.
  if (Lev.Has(SLev_1)) subLev += SLev_0;
  if (Lev.Has(Slev_all)) subLev += TSlSet{SLev_1, Slev_all};
  for (int i = 0; i < fSubs->Count(); ++i) {
    auto* sub = static_cast<TVelaObject*>(fSubs->At(i));
    if (!sub) continue;
    TVelaObject* found = nullptr;
    // An exception anywhere in a sub's branch counts as no match there, and the scan continues
    // with the next sub.
    try {
      found = sub->PrivatScanSubs(ABP, Proc, subLev, find);
    } catch (...) {
      found = nullptr;
    }
    if (find && found) return found;
  }
  return nullptr;
}

bool TVelaObject::NotSaved() {
  return ScanSubs([](TVelaObject* o) { return o->fDataFlags.Has(S_NotSaved); }, TSlSet{SLev_0, SLev_1, Slev_all}, true);
}

void TVelaObject::ResetNotSaved() {
  ScanSubs(
      [](TVelaObject* o) {
        o->fDataFlags -= TD_FLAGS{S_NotSaved, S_RootNotSaved};
        return false;
      },
      TSlSet{SLev_0, SLev_1, Slev_all}, false);
  // Sends a data-changed notice without setting S_NotSaved again.
  SetDataChanged(FK_Undefined, 0, false);
}

TGuid TVelaObject::InstanceGuid() {
  for (TVelaObject* o = this; o; o = o->fOwner) {
    void* ptr = nullptr;
    // The nearest object, this one first, that gives a non-null pointer for this field wins; with
    // none, a default TGuid is returned.
    if (o->GetFieldPointer(FK_Guid, 1101, ptr) && ptr) return *static_cast<TGuid*>(ptr);
  }
  return TGuid{};
}

TUniqueId TVelaObject::UniqueId() {
  TUniqueId id;
  // Only ClassId is filled, from the low 16 bits of Objtype.
  id.ClassId = static_cast<uint16_t>(Objtype());
  return id;
}

TVelaObject* TVelaObject::GetObjByUniqueId(const TUniqueId& aId) {
  // SubId forms the high half of the reference id and ObjectId the low half, so SubId 2 and
  // ObjectId 5 give 131077.
  return GetRefId(aId.ClassId, static_cast<uint32_t>(aId.SubId) * 65536u + aId.ObjectId, false);
}

// ---------------------------------------------------------------------------
// Comparing

bool TVelaObject::EQ(TVelaObject* aObj, TEQOptions Opt) {
  // Two objects without collections both report Subcount -1 and so pass the sub check.
  if (!aObj || aObj->Objtype() != Objtype()) return false;
  if (Opt.Has(EQ_CheckName) && aObj->fName != fName) return false;
  if (Opt.Has(EQ_CheckSubs)) {
    if (Subcount() != aObj->Subcount()) return false;
    for (int i = 0; i < Subcount(); ++i) {
      TVelaObject* a = Sub(i);
      TVelaObject* b = aObj->Sub(i);
      if (!a || !b) {
        // A null entry matches only a null entry at the same index; subs are compared in order,
        // with the same options.
        if (a != b) return false;
        continue;
      }
      if (!a->EQ(b, Opt)) return false;
    }
  }
  return true;
}

void TVelaObject::WriteAsc(QStringList& Lines, int Level) {
  // The base writes nothing of its own; subs write at the same Level.
  for (int i = 0; i < Subcount(); ++i)
    if (TVelaObject* s = Sub(i)) s->WriteAsc(Lines, Level);
}

void TVelaObject::SetRefObject(TVelaObject*) {
  throw EVelaAssertion(ClassName() + QStringLiteral(".SetRefObject: abstract call"), kUnit);
}

void TVelaObject::CreateXml(TVelaStorage&) {
  throw EVelaAssertion(ClassName() + QStringLiteral(".CreateXml: abstract call"), kUnit);
}

void TVelaObject::CreateFromXml(TVelaStorage&) {
  throw EVelaAssertion(ClassName() + QStringLiteral(".CreateFromXml: abstract call"), kUnit);
}

// ---------------------------------------------------------------------------
// Commands

bool TVelaObject::DispatchCommand(uint32_t Command, uint32_t Data) {
  // Command 0xFFFF marks the long form, in which Data carries the whole value.
  if (Command == 0xFFFF) return DispatchCommandLong(Data);
  auto& hook = FrameworkHooks().Command;
  return hook ? hook(this, Command, Data) : false;
}

bool TVelaObject::DispatchCommandLong(uint32_t Data) {
  auto& hook = FrameworkHooks().CommandLong;
  return hook ? hook(this, Data) : false;
}

void TVelaObject::ExecCommand(uint32_t, uint32_t) {}

void TVelaObject::Dispatch(TMessage& message) {
  // For SOM_Command the high 16 bits of LParam are the command and the low 16 bits its data, so
  // 0x00120034 runs ExecCommand(0x12, 0x34); SOM_CommandLong passes all 32 bits with command
  // 0xFFFF.
  const auto param = static_cast<uint32_t>(message.LParam);
  if (message.Msg == SOM_Command)
    ExecCommand(param >> 16, param & 0xFFFF);
  else if (message.Msg == SOM_CommandLong)
    ExecCommand(0xFFFF, param);
  else
    TSobject::Dispatch(message);
}

// ---------------------------------------------------------------------------
// TWordIdColl

VELA_CLASS_IMPL(TWordIdColl, TSortedCollection)

TWordIdColl::TWordIdColl(int ALimit, int ADelta) : TSortedCollection(ALimit, ADelta) {}

// The key is the address of the sub's FK_Word field with id 0, read by Compare as a 16-bit word
// id.
const void* TWordIdColl::KeyOf(const void* Item) const {
  auto* obj = static_cast<TVelaObject*>(const_cast<void*>(Item));
  return obj ? obj->DirectFieldPointer(FK_Word, 0) : nullptr;
}

int TWordIdColl::Compare(const void* Key1, const void* Key2) const {
  // A null key compares as 0.
  const uint16_t a = Key1 ? *static_cast<const uint16_t*>(Key1) : 0;
  const uint16_t b = Key2 ? *static_cast<const uint16_t*>(Key2) : 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace vela
