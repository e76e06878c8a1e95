/*
 * Implements the root object's defaults, growable pointer arrays, binary-searched sorted
 * collections and the registry that maps numeric object types to class records. TSCollection keeps
 * FCount used slots in an array of FLimit slots that grows by FDelta, and reports bad indices
 * through the virtual Error hook. TSortedCollection keeps items ordered by Compare on KeyOf, which
 * subclasses override: TTempSortedCollection takes both as functions, and TSobjcoll keys registry
 * entries by id. ObjTypeOfClass caches each class's id in its record and refreshes it whenever the
 * registry's generation moves.
 */
#include "framework/sobjects.h"

#include <cstring>

#include "framework/SConstants.h"

namespace vela {

// The walk starts at this record, so a class counts as inheriting from itself.
bool TSClassInfo::InheritsFrom(const TSClassInfo* other) const {
  if (!other) return false;
  for (const TSClassInfo* c = this; c; c = c->Parent)
    if (c == other) return true;
  return false;
}

void FreeObj(TSobject* obj) {
  if (!obj) return;
  // Runs while the object's full dynamic type is still intact, before delete starts the destructor
  // chain.
  obj->BeforeDestruction();
  delete obj;
}

// ---------------------------------------------------------------------------
// TSobject

TSobjectClass TSobject::StaticClass() {
  // A function-local static gives the same record on every call, so class records can be compared
  // by address.
  static const TSClassInfo info{"TSobject", nullptr, &SCreateOf<TSobject>, LoadFactoryOf<TSobject>()};
  return &info;
}

TSobject::~TSobject() = default;

void TSobject::Load(TSReader&) {}
void TSobject::VLCLoad(TSReader&) {}
void TSobject::VLCStore(TSWriter&) {}
void TSobject::Store(TSWriter&) {}
// Every SNew'd object gets its type here; an unregistered class gets 0.
void TSobject::AfterCreate() { SetObjtypeFromClass(); }
void TSobject::AfterLoadConstruction() {}
void TSobject::Dispatch(TMessage&) {}
void TSobject::DispatchObject(TObjectMessage&) {}
void TSobject::SetObjtypeFromClass() { FObjtype = ObjTypeOfClass(ClassType()); }

// ---------------------------------------------------------------------------
// TSCollection

VELA_CLASS_IMPL(TSCollection, TSobject)

TSCollection::TSCollection(int ALimit, int ADelta) : FDelta(ADelta) { SetLimit(ALimit); }

TSCollection::~TSCollection() {
  // FCount must be 0 before SetLimit(0), because SetLimit never shrinks below the count and the
  // array would not be released.
  if (!FNotFreeAllOnDestroy) FreeAll();
  FCount = 0;
  SetLimit(0);
}

void TSCollection::SetCount(int value) {
  if (value < 0) value = 0;
  // Growing within the limit keeps the existing array; only growth past FLimit reallocates.
  if (value > FLimit) SetLimit(value);
  for (int i = value; i < FCount; ++i) FItems[i] = nullptr;
  FCount = value;
}

void TSCollection::SetLimit(int ALimit) {
  // The limit is clamped to at least the count and at most MaxCollectionSize. Example: Count 16,
  // Limit 16, Delta 16, so an insert asks for 32.
  if (ALimit < FCount) ALimit = FCount;
  if (ALimit > MaxCollectionSize) ALimit = MaxCollectionSize;
  if (ALimit == FLimit) return;
  void** items = nullptr;
  if (ALimit > 0) {
    // The new array is zero-filled, so slots past the copied count start null.
    items = new void*[ALimit]();
    if (FCount > 0) std::memcpy(items, FItems, sizeof(void*) * FCount);
  }
  delete[] FItems;
  FItems = items;
  FLimit = ALimit;
}

void* TSCollection::At(int Index) const {
  // An out-of-range index goes to Error(-1, Index), which the base ignores, and the caller gets
  // null.
  if (Index < 0 || Index >= FCount) {
    const_cast<TSCollection*>(this)->Error(-1, Index);
    return nullptr;
  }
  return FItems[Index];
}

void TSCollection::AtPut(int Index, void* Item) {
  if (Index < 0 || Index >= FCount) return Error(-1, Index);
  FItems[Index] = Item;
}

void TSCollection::AtInsert(int Index, void* Item) {
  // Index may equal FCount, which appends.
  if (Index < 0 || Index > FCount) return Error(-1, Index);
  if (FLimit == FCount) SetLimit(FLimit + FDelta);
  if (FLimit == FCount) return Error(-2, Index);  // cannot grow (Delta 0 or at the cap)
  if (Index < FCount) std::memmove(FItems + Index + 1, FItems + Index, sizeof(void*) * (FCount - Index));
  FItems[Index] = Item;
  ++FCount;
}

// Removes without freeing; the tail shifts left and the vacated last slot is cleared.
void TSCollection::AtDelete(int Index) {
  if (Index < 0 || Index >= FCount) return Error(-1, Index);
  --FCount;
  if (Index < FCount) std::memmove(FItems + Index, FItems + Index + 1, sizeof(void*) * (FCount - Index));
  FItems[FCount] = nullptr;
}

void TSCollection::AtFree(int Index) {
  if (Index < 0 || Index >= FCount) return Error(-1, Index);
  // The item leaves the collection before FreeItem runs, so its destruction never finds itself
  // still listed.
  void* item = FItems[Index];
  AtDelete(Index);
  FreeItem(item);
}

void TSCollection::InsertIfNot(void* Item) {
  if (!Item || IndexOf(Item) >= 0) return;
  // Appends at the end through AtInsert, bypassing any sorted Insert override; only the duplicate
  // check goes through the virtual IndexOf.
  AtInsert(FCount, Item);
}

int TSCollection::ScanIndexOf(const void* Item) const {
  for (int i = 0; i < FCount; ++i)
    if (FItems[i] == Item) return i;
  return -1;
}

// Takes out the first matching pointer only; an absent item changes nothing.
void TSCollection::Delete(void* Item) {
  const int i = ScanIndexOf(Item);
  if (i >= 0) AtDelete(i);
}

void TSCollection::Remove(void* Item) {
  Delete(Item);
  FreeItem(Item);
}

void TSCollection::FreeAll() {
  // Items are taken out one by one from the front so that an item's
  // destruction never sees a slot that points at freed memory.
  for (int i = 0; i < FCount; ++i) {
    void* item = FItems[i];
    FItems[i] = nullptr;
    FreeItem(item);
  }
  FCount = 0;
}

void TSCollection::ForEach(const TForEachProc& Action) const {
  const int n = FCount;
  // If Action removes items the loop stops at the new count; items it adds past the starting count
  // are not visited.
  for (int i = 0; i < n && i < FCount; ++i) Action(FItems[i]);
}

void* TSCollection::FirstThat(const TTestProc& Test) const {
  for (int i = 0; i < FCount; ++i)
    if (Test(FItems[i])) return FItems[i];
  return nullptr;
}

void* TSCollection::LastThat(const TTestProc& Test) const {
  for (int i = FCount - 1; i >= 0; --i)
    if (Test(FItems[i])) return FItems[i];
  return nullptr;
}

// Items are treated as TSobject; collections holding other kinds override this, as the registry
// does.
void TSCollection::FreeItem(void* Item) {
  if (Item) FreeObj(static_cast<TSobject*>(Item));
}

void TSCollection::Error(int, int) {}

int TSCollection::IndexOf(const void* Item) const { return ScanIndexOf(Item); }

void TSCollection::Insert(void* Item) { AtInsert(FCount, Item); }

// ---------------------------------------------------------------------------
// TSortedCollection

VELA_CLASS_IMPL(TSortedCollection, TSCollection)

TSortedCollection::TSortedCollection(int ALimit, int ADelta) : TSCollection(ALimit, ADelta) { fsorted = true; }

int TSortedCollection::Compare(const void* Key1, const void* Key2) const {
  const auto a = reinterpret_cast<uintptr_t>(Key1);
  const auto b = reinterpret_cast<uintptr_t>(Key2);
  // Without an override, items are ordered by their address value.
  return a < b ? -1 : (a > b ? 1 : 0);
}

const void* TSortedCollection::KeyOf(const void* Item) const { return Item; }

// Ends with Index at the first slot whose key is not below Key. Without Duplicates the first match
// stops the search: keys 10,20,30 and key 20 give mid 1, found, Index 1; key 25 gives Index 2,
// found false. With Duplicates it keeps going left to the first equal key.
bool TSortedCollection::Search(const void* Key, int& Index) const {
  if (!Key) return false;
  bool found = false;
  int lo = 0;
  int hi = FCount - 1;
  while (lo <= hi) {
    // Adding as unsigned keeps lo + hi from overflowing int.
    const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
    const int c = Compare(KeyOf(FItems[mid]), Key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (!Duplicates) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

void TSortedCollection::Insert(void* Item) {
  int index = 0;
  const void* key = KeyOf(Item);
  const bool found = Search(key, index);
  // Search returns early on a null key, so the index is set here instead.
  if (!key) index = FCount;  // a null key cannot be searched; it goes to the end
  // Without Duplicates an item whose key is already present is not inserted.
  if (found && !Duplicates) return;
  // Otherwise equal keys go behind the existing run when INSERTBEHIND is set, and in front of it
  // when not.
  if (found && INSERTBEHIND)
    while (index < FCount && Compare(KeyOf(FItems[index]), key) == 0) ++index;
  AtInsert(index, Item);
}

int TSortedCollection::IndexOf(const void* Item) const {
  if (!Item) return -1;
  int index = 0;
  if (!Search(KeyOf(Item), index)) return -1;
  // With Duplicates several items share the key, so the scan looks forward from the first of them
  // for this exact pointer.
  if (Duplicates) {
    while (index < FCount && FItems[index] != Item) ++index;
    if (index >= FCount) return -1;
  }
  return index;
}

// Gives the insertion point whether or not the key is present.
int TSortedCollection::IndexOfKey(const void* Key) const {
  int index = 0;
  Search(Key, index);
  return index;
}

void* TSortedCollection::Find(const void* Key) const {
  int index = 0;
  return Search(Key, index) ? FItems[index] : nullptr;
}

// Copies the pointers, empties the collection and inserts each one again, which reorders them
// after Compare or KeyOf changes.
void TSortedCollection::ReSort() {
  std::unique_ptr<void*[]> items(new void*[FCount > 0 ? FCount : 1]);
  const int n = FCount;
  if (n > 0) std::memcpy(items.get(), FItems, sizeof(void*) * n);
  SetCount(0);
  for (int i = 0; i < n; ++i) Insert(items[i]);
}

// ---------------------------------------------------------------------------
// TTempSortedCollection

VELA_CLASS_IMPL(TTempSortedCollection, TSortedCollection)

TTempSortedCollection::TTempSortedCollection(int ALimit, int ADelta, TSortProc aSortProc)
    : TSortedCollection(ALimit, ADelta), fSortProc(std::move(aSortProc)) {}

int TTempSortedCollection::Compare(const void* Key1, const void* Key2) const {
  // Without a sort function the order is by address, as in the base.
  return fSortProc ? fSortProc(Key1, Key2) : TSortedCollection::Compare(Key1, Key2);
}

const void* TTempSortedCollection::KeyOf(const void* Item) const { return FKeyOfProc ? FKeyOfProc(Item) : Item; }

int TTempSortedCollection::SortByGuidProc(const void* Key1, const void* Key2) {
  for (int i = 0; i < 4; ++i) {
    int32_t a = 0;
    int32_t b = 0;
    // memcpy reads each word without assuming the keys are 4-byte aligned.
    std::memcpy(&a, static_cast<const char*>(Key1) + 4 * i, 4);
    std::memcpy(&b, static_cast<const char*>(Key2) + 4 * i, 4);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Registry

VELA_CLASS_IMPL(TSobjcoll, TSortedCollection)

TSobjcoll::TSobjcoll(int ALimit, int ADelta) : TSortedCollection(ALimit, ADelta) {}

// The key is the id itself cast to a pointer, not a pointer to it.
const void* TSobjcoll::KeyOf(const void* Item) const {
  // The id itself travels as the key; id 0 has no entry, so a key is never null.
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<const TSobjRegister*>(Item)->objid));
}

int TSobjcoll::Compare(const void* Key1, const void* Key2) const {
  // Casts the pointer-sized keys back to the 32-bit ids before comparing.
  const auto a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Key1));
  const auto b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Key2));
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Registry entries are plain structs, not TSobject, so they are deleted directly instead of
// through FreeObj.
void TSobjcoll::FreeItem(void* Item) { delete static_cast<TSobjRegister*>(Item); }

void TSobjcoll::AddObjtype(uint32_t aobjid, TSobjectClass aclassp, const QString& MyClassName) {
  auto* entry = new TSobjRegister(aobjid, aclassp, MyClassName);
  int index = 0;
  // Id 0 and an id already present are rejected, so the first registration of an id wins.
  if (aobjid == 0 || Search(KeyOf(entry), index)) {
    delete entry;
    return;
  }
  AtInsert(index, entry);
  // Only an actual insertion moves the generation, so rejected registrations keep cached ids
  // valid.
  ++fGeneration;
}

TSobjectClass TSobjcoll::Getclass(uint32_t id) const {
  auto* e = static_cast<TSobjRegister*>(Find(reinterpret_cast<const void*>(static_cast<uintptr_t>(id))));
  return e ? e->Classp : nullptr;
}

QString TSobjcoll::GetclassHumanName(uint32_t id) const {
  auto* e = static_cast<TSobjRegister*>(Find(reinterpret_cast<const void*>(static_cast<uintptr_t>(id))));
  return e ? e->HumanName : QStringLiteral("??");
}

// A linear scan by class record; a class registered under several ids gets the lowest.
uint32_t TSobjcoll::GetObjid(TSobjectClass AClass) const {
  for (int i = 0; i < FCount; ++i)
    if (Entry(i)->Classp == AClass) return Entry(i)->objid;
  return 0;
}

bool TSobjcoll::ClassIs(uint32_t AskClass, uint32_t InheritsfromClass) const {
  TSobjectClass ask = Getclass(AskClass);
  TSobjectClass base = Getclass(InheritsfromClass);
  // Both ids must be registered; an unknown id gives false.
  return ask && base && ask->InheritsFrom(base);
}

TSobjcoll* ObjectRegistry() {
  static TSobjcoll* registry = new TSobjcoll(512, 64);  // lives until the program ends
  return registry;
}

void RegisterObjType(uint32_t objid, TSobjectClass Class, const QString& HumanName) {
  ObjectRegistry()->AddObjtype(objid, Class, HumanName);
}

uint32_t ObjTypeOfClass(TSobjectClass AClass) {
  if (!AClass) return 0;
  TSobjcoll* reg = ObjectRegistry();
  // Records start at generation 0 and the registry at 1, so the first call always looks up.
  // Example: an unregistered class caches 0 at generation 1; after one registration (generation 2)
  // the next call looks it up again.
  if (AClass->CachedGeneration != reg->Generation()) {
    AClass->CachedObjtype = reg->GetObjid(AClass);
    AClass->CachedGeneration = reg->Generation();
  }
  return AClass->CachedObjtype;
}

QString ObjTypeHumanName(uint32_t id) { return ObjectRegistry()->GetclassHumanName(id); }
TSobjectClass GetClassOfType(uint32_t id) { return ObjectRegistry()->Getclass(id); }
bool ClassIs(uint32_t AskClass, uint32_t InheritsfromClass) {
  return ObjectRegistry()->ClassIs(AskClass, InheritsfromClass);
}

}  // namespace vela
