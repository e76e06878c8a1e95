/*
 * Keeps column sets, each a list of column definitions, and a sorted collection of them keyed by
 * object class, DiffId and column count. Refresh fetches an object's definitions through the
 * FOnGetPDef hook or the object's defaults, finds or creates the matching set in GetDefsOld, and
 * refills its heads and fields while keeping each column's width. The collection caches the last
 * object refreshed and its set; SetOnGetPDef and ForgetObjects drop that cache. Widths are copied
 * between sets that hold the same field in a column; automatic growth never overrides a user-sized
 * column. Width changes end in UpdatePosX and LayoutChanged.
 */
#include "browser/ColumnSets.h"

#include <algorithm>
#include <stdexcept>

#include "framework/velaobject.h"
#include "platform/LogCategories.h"

namespace vela {

// ---------------------------------------------------------------------------
// TColumndefs

TColumndefs::TColumndefs(TColumnColl* Coll) : TSCollection(8, 8), MyColl(Coll) {}

// Max is clamped to the definitions given; the set grows or shrinks from its end. Example: 5
// columns with Max 3 frees columns 3 and 4 and refreshes 0 to 2. A throw is traced and leaves the
// set partly refreshed.
void TColumndefs::Refreshit(TVelaObject*, const TLParamDef& Arr, int Max) {
  try {
    Max = std::clamp(Max, 0, static_cast<int>(Arr.size()));
    while (Count() < Max) {
      auto* def = new TColumnDef;
      // Reads the definition at the set's current count, so each pass appends the next one.
      def->ReadParams(Arr[Count()]);
      Insert(def);
    }
    while (Count() > Max) AtFree(Count() - 1);
    for (int i = 0; i < Count(); ++i) {
      TColumnDef* def = Def(i);
      const int32_t width = def->CProps.SizeX;  // the width stays the set's own
      def->CProps = Arr[i];
      def->CProps.SizeX = width;
      // Every column is shown again after a refresh, whatever hid it before.
      def->NotVisible = false;
    }
    UpdatePosX();
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
  }
}

// Hidden columns take the PosX of the next visible one and add no width: widths 100, hidden 50, 80
// give PosX 0, 100, 100.
void TColumndefs::UpdatePosX() {
  int32_t running = 0;
  for (int i = 0; i < Count(); ++i) {
    TColumnDef* def = Def(i);
    def->PosX = running;
    if (!def->NotVisible) running += def->CProps.SizeX;
  }
}

int TColumndefs::TotalWidth() const {
  int total = 0;
  for (int i = 0; i < Count(); ++i)
    if (!Def(i)->NotVisible) total += Def(i)->CProps.SizeX;
  return total;
}

bool TColumndefs::IsSortColumn(int Column) const {
  return std::find(ValidSortColumns.begin(), ValidSortColumns.end(), Column) != ValidSortColumns.end();
}

int TColumndefs::NextVisible(int Column) const {
  // The start is clamped, so -1 finds the first visible column; -1 is returned when there is none.
  for (int i = std::max(Column + 1, 0); i < Count(); ++i)
    if (!Def(i)->NotVisible) return i;
  return -1;
}

int TColumndefs::LastVisible() const {
  for (int i = Count() - 1; i >= 0; --i)
    if (!Def(i)->NotVisible) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// TColumnColl

TColumnColl::TColumnColl() : TSortedCollection(16, 16) {}

uintptr_t TColumnColl::ClassKey(const TVelaObject* Obj) {
  return Obj ? reinterpret_cast<uintptr_t>(Obj->ClassType()) : 0;
}

const void* TColumnColl::KeyOf(const void* Item) const { return &static_cast<const TColumndefs*>(Item)->RefRec; }

// Orders by class, then DiffId, then count; {class, 0, 0} therefore sorts before every set of that
// class.
int TColumnColl::Compare(const void* Key1, const void* Key2) const {
  const auto& a = *static_cast<const TColSort*>(Key1);
  const auto& b = *static_cast<const TColSort*>(Key2);
  if (a.RefClass != b.RefClass) return a.RefClass < b.RefClass ? -1 : 1;
  if (a.DiffId != b.DiffId) return a.DiffId < b.DiffId ? -1 : 1;
  if (a.Num != b.Num) return a.Num < b.Num ? -1 : 1;
  return 0;
}

void TColumnColl::SetOnGetPDef(TGetPdef Value) {
  FOnGetPDef = std::move(Value);
  // Each existing set takes the new hook, and the cache is dropped so the next Refresh fetches
  // again.
  for (int i = 0; i < Count(); ++i) Set(i)->FOnGetPDef = FOnGetPDef;
  ForgetObjects();
}

void TColumnColl::ForgetObjects() {
  LastRef = nullptr;
  LastRefresh = nullptr;
  LastCDefs = nullptr;
}

uint16_t TColumnColl::FetchDefs(TVelaObject* Obj, TLParamDef& Arr, TParamsOpt& Opt, uint32_t NodeIndex) {
  InitParamsOpt(Opt);
  if (PrepareOpt) PrepareOpt(Opt);
  bool doDefault = true;
  uint16_t count = 0;
  // The hook may clear doDefault to keep its count; otherwise the object's defaults replace
  // whatever it returned.
  if (FOnGetPDef) count = FOnGetPDef(Obj, Arr, Opt, doDefault, NodeIndex);
  if (doDefault) count = Obj->DefaultPDef(Arr, Opt);
  // A count beyond the definitions handed back cannot be shown.
  return static_cast<uint16_t>(std::min<size_t>(count, Arr.size()));
}

TColumndefs* TColumnColl::Refresh(uint32_t NodeIndex, TVelaObject* aObjRef, bool Force) {
  // An unforced call for the same object returns the cached set, null included. After a failure
  // LastRefresh still names the object, so unforced retries return null.
  if (!Force && aObjRef == LastRefresh) return LastCDefs;
  LastRefresh = aObjRef;
  LastCDefs = nullptr;
  if (!aObjRef) return nullptr;
  try {
    TLParamDef arr;
    TParamsOpt opt;
    const uint16_t count = FetchDefs(aObjRef, arr, opt, NodeIndex);
    TColumndefs* set = GetDefsOld(aObjRef, count, NodeIndex, opt.DiffId);
    if (!set) return nullptr;
    // Re-filling may change heads and fields; the widths stay as they are.
    set->Refreshit(aObjRef, arr, count);
    LastCDefs = set;
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
    LastCDefs = nullptr;
  }
  return LastCDefs;
}

TColumnDef* TColumnColl::ColumnDef(uint32_t NodeIndex, TVelaObject* aObjRef, bool Force, int Index) {
  TColumndefs* set =
      (!Force && aObjRef == LastRef && aObjRef == LastRefresh) ? LastCDefs : Refresh(NodeIndex, aObjRef, Force);
  LastRef = aObjRef;
  return set ? set->Def(Index) : nullptr;
}

// The key comes from the caller's fetch; a hit returns the existing set untouched. A miss builds
// the set from a second fetch, and zero columns throw, which Refresh catches.
TColumndefs* TColumnColl::GetDefsOld(TVelaObject* aObjRef, uint16_t aNum, uint32_t NodeIndex, uint16_t aDiff) {
  if (!aObjRef) return nullptr;
  if (aNum == 0) throw std::runtime_error("a column set without columns");
  TColSort key{ClassKey(aObjRef), aNum, aDiff};
  int index = 0;
  if (Search(&key, index)) return Set(index);

  auto* set = new TColumndefs(this);
  set->FOnGetPDef = FOnGetPDef;
  TLParamDef arr;
  TParamsOpt opt;
  uint16_t count = 0;
  try {
    count = FetchDefs(aObjRef, arr, opt, NodeIndex);
    for (uint16_t i = 0; i < count; ++i) {
      auto* def = new TColumnDef;
      def->ReadParams(arr[i]);
      set->Insert(def);
    }
  } catch (...) {
    TraceSwallowed(lcBrowser(), __func__);
    FreeObj(set);
    throw;
  }
  set->ValidSortColumns = opt.ValidSortColumns;
  set->Signature = aObjRef->ClassName();
  for (int i = 0; i < set->Count(); ++i) {
    const TLParam& p = set->Def(i)->CProps;
    // Appends one |kind.id.head part per column after the class name.
    set->Signature += QStringLiteral("|%1.%2.%3").arg(static_cast<int>(p.FK)).arg(p.ID).arg(p.Head);
  }
  set->UpdatePosX();
  // The key comes from this fetch; should it differ from the first one the
  // set still lands at its own sorted place.
  set->RefRec = TColSort{key.RefClass, count, opt.DiffId};
  // AtInsert uses the position this Search left in index. A duplicate drops the new set for the
  // existing one.
  if (count == 0 || Search(&set->RefRec, index)) {
    TColumndefs* existing = count == 0 ? nullptr : Set(index);
    FreeObj(set);
    if (!existing) throw std::runtime_error("a column set without columns");
    return existing;
  }
  // Set before the insert, so the class's existing sets decide the sort column.
  set->CurrentSortColumn = AdoptSortColumn(key.RefClass, opt.CurrentSortColumn);
  AtInsert(index, set);
  AdoptSharedWidths(set);
  LayoutChanged();
  if (OnSetCreated) OnSetCreated(set);
  return set;
}

int TColumnColl::AdoptSortColumn(uintptr_t RefClass, int Default) {
  TColSort first{RefClass, 0, 0};
  int index = 0;
  // Starts at the class's first set; the first set's sort column is copied to the later ones, and
  // Default applies only when the class has none.
  Search(&first, index);
  bool found = false;
  int value = Default;
  for (; index < Count() && Set(index)->RefRec.RefClass == RefClass; ++index) {
    if (!found) {
      value = Set(index)->CurrentSortColumn;
      found = true;
    } else {
      Set(index)->CurrentSortColumn = value;
    }
  }
  return value;
}

void TColumnColl::SetClassSortColumn(uintptr_t RefClass, int Column) {
  for (int i = 0; i < Count(); ++i)
    if (Set(i)->RefRec.RefClass == RefClass) Set(i)->CurrentSortColumn = Column;
}

void TColumnColl::ResizeColumn(TColumndefs* Target, int Column, int SizeX) {
  TColumnDef* def = Target ? Target->Def(Column) : nullptr;
  if (!def) return;
  def->CProps.SizeX = SizeX;
  def->UserSized = true;
  const TSFieldKind fk = def->CProps.FK;
  const uint32_t id = def->CProps.ID;
  for (int i = 0; i < Count(); ++i) {
    TColumndefs* set = Set(i);
    // Column 0 spreads across classes, and later columns only within Target's class. Only this one
    // column's kind and id are compared, unlike SharesColumn.
    if (set == Target || (Column != 0 && set->RefRec.RefClass != Target->RefRec.RefClass)) continue;
    TColumnDef* other = set->Def(Column);
    if (other && other->CProps.FK == fk && other->CProps.ID == id && other->CProps.SizeX != SizeX) {
      other->CProps.SizeX = SizeX;
      other->UserSized = true;
      set->UpdatePosX();
    }
  }
  Target->UpdatePosX();
  LayoutChanged();
}

bool TColumnColl::GrowColumn(TColumndefs* Set, int Column, int SizeX) {
  TColumnDef* def = Holds(Set) ? Set->Def(Column) : nullptr;
  // Example: a request of 120 on a column at 80 widens sharing sets at 80 and 100 to 120, while
  // one at 150 or a user-sized one stays.
  if (!def || def->UserSized || def->CProps.SizeX >= SizeX) return false;
  for (int i = 0; i < Count(); ++i) {
    TColumndefs* set = this->Set(i);
    if (set != Set && !SharesColumn(Set, set, Column)) continue;
    TColumnDef* shared = set->Def(Column);
    if (shared->UserSized || shared->CProps.SizeX >= SizeX) continue;
    shared->CProps.SizeX = SizeX;
    set->UpdatePosX();
  }
  LayoutChanged();
  return true;
}

bool TColumnColl::SharesColumn(const TColumndefs* A, const TColumndefs* B, int Column) {
  if (!A || !B || Column < 0 || Column >= A->Count() || Column >= B->Count()) return false;
  if (Column > 0 && A->RefRec.RefClass != B->RefRec.RefClass) return false;
  // Every column up to Column must hold the same kind and id.
  for (int k = 0; k <= Column; ++k) {
    const TLParam& a = A->Def(k)->CProps;
    const TLParam& b = B->Def(k)->CProps;
    if (a.FK != b.FK || a.ID != b.ID) return false;
  }
  return true;
}

void TColumnColl::AdoptSharedWidths(TColumndefs* Target) {
  bool changed = false;
  for (int c = 0; c < Target->Count(); ++c) {
    TColumnDef* own = Target->Def(c);
    // A width the user dragged wins; else the widest any of them asks.
    int width = own->CProps.SizeX;
    bool user = false;
    std::vector<TColumndefs*> sharing;
    for (int i = 0; i < Count(); ++i) {
      TColumndefs* set = Set(i);
      if (set == Target || !SharesColumn(Target, set, c)) continue;
      sharing.push_back(set);
      const TColumnDef* def = set->Def(c);
      if (user) continue;
      if (def->UserSized) {
        width = def->CProps.SizeX;
        user = true;
      } else {
        width = std::max(width, def->CProps.SizeX);
      }
    }
    if (sharing.empty()) continue;
    own->CProps.SizeX = width;
    own->UserSized = user;
    for (TColumndefs* set : sharing) {
      TColumnDef* def = set->Def(c);
      if (def->UserSized || def->CProps.SizeX == width) continue;
      def->CProps.SizeX = width;
      set->UpdatePosX();
    }
    changed = true;
  }
  // LayoutChanged follows whenever any column had a sharing set, even if no width moved.
  if (!changed) return;
  Target->UpdatePosX();
  LayoutChanged();
}

int TColumnColl::MaxColumns() const {
  int most = 0;
  // 0 for an empty collection.
  for (int i = 0; i < Count(); ++i) most = std::max(most, Set(i)->Count());
  return most;
}

}  // namespace vela
