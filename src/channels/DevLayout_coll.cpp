// The layout collections: the number index and the layout with its
// operations, extent, search and stream form.
#include <algorithm>
#include <limits>

#include "channels/DevLayout.h"
#include "channels/LayoutView.h"
#include "framework/sstreams.h"

namespace vela {

// ---------------------------------------------------------------------------
// TVNumSortColl

VELA_CLASS_IMPL(TVNumSortColl, TSortedCollection)

TVNumSortColl::TVNumSortColl(int ALimit, int ADelta) : TSortedCollection(ALimit, ADelta) {
  // Duplicates lets several cells share one channel number. The index only refers to cells that
  // the layout owns, and the layout's destructor empties the index before freeing it.
  Duplicates = true;
  FNotFreeAllOnDestroy = true;
}

// The key is the cell's channel key. Compare reads it as a uint16_t, so ChannelKey must point at
// one.
const void* TVNumSortColl::KeyOf(const void* Item) const { return static_cast<const TVChannel*>(Item)->ChannelKey(); }

// Compares with < and > rather than subtracting, so the result is always -1, 0 or 1.
int TVNumSortColl::Compare(const void* Key1, const void* Key2) const {
  const uint16_t a = *static_cast<const uint16_t*>(Key1);
  const uint16_t b = *static_cast<const uint16_t*>(Key2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// ---------------------------------------------------------------------------
// TVChannelcoll

VELA_CLASS_IMPL(TVChannelcoll, TSortedCollection)

TVChannelcoll::TVChannelcoll(int aLimit, int aDelta, bool asUserLayout, bool CreateNumsort)
    : TSortedCollection(aLimit, aDelta), fIsUserLayout(asUserLayout) {
  // Objects placed at the same top-left must be able to coexist. The number index exists only when
  // it is asked for, and Load creates it if it is missing.
  Duplicates = true;
  if (CreateNumsort) fNumSort = SNew<TVNumSortColl>(aLimit, aDelta);
}

// The view is told first, while the layout is still whole. The index is then emptied without
// freeing the cells it shares with this collection, and the graphics layout is freed last.
TVChannelcoll::~TVChannelcoll() {
  if (fOwnerview) fOwnerview->LayoutGoing(this);
  if (fNumSort) fNumSort->DeleteAll();
  FreeObj(fNumSort);
  fNumSort = nullptr;
  FreeObj(fGRObjects);
  fGRObjects = nullptr;
}

// The key is the object's scaled bounds, and Compare orders by Top and then Left, which gives
// reading order. For example, an object at Top 10, Left 50 comes before one at Top 20, Left 0.
const void* TVChannelcoll::KeyOf(const void* Item) const { return &static_cast<const TVXyObject*>(Item)->Bounds1(); }

int TVChannelcoll::Compare(const void* Key1, const void* Key2) const {
  const auto* a = static_cast<const TLayRect*>(Key1);
  const auto* b = static_cast<const TLayRect*>(Key2);
  if (a->Top != b->Top) return a->Top < b->Top ? -1 : 1;
  if (a->Left != b->Left) return a->Left < b->Left ? -1 : 1;
  return 0;
}

// Takes ownership of Value and frees the previous graphics layout. Returning early on the same
// pointer keeps it from freeing the layout it is about to keep.
void TVChannelcoll::SetGRObjects(TVChannelcoll* Value) {
  if (Value == fGRObjects) return;
  FreeObj(fGRObjects);
  fGRObjects = Value;
  if (fGRObjects) fGRObjects->SetOwnerview(fOwnerview);
}

// The graphics layout shares this layout's view, so its objects resolve View() the same way.
void TVChannelcoll::SetOwnerview(TLayoutView* Value) {
  fOwnerview = Value;
  if (fGRObjects) fGRObjects->SetOwnerview(Value);
}

// The same cell goes into the position order and the number index. Both must be updated together
// when it is removed or renumbered.
TVChannel* TVChannelcoll::InsertChannel(uint16_t AChan, QPoint Position) {
  auto* cell = SNew<TVChannel>(Position, this, AChan);
  Insert(cell);
  if (fNumSort) fNumSort->Insert(cell);
  FChanged = true;
  return cell;
}

// When a separate graphics layout exists, the graphic goes there. Otherwise it goes into this
// collection, but never into the number index.
TVGraphic* TVChannelcoll::InsertGraphic(TVGrKind Kind, QPoint Position) {
  if (fGRObjects) return fGRObjects->InsertGraphic(Kind, Position);
  auto* graphic = SNew<TVGraphic>(Position, this, Kind);
  Insert(graphic);
  FChanged = true;
  return graphic;
}

// FChanged is set even when the object is not found. A found object leaves both indexes before the
// view is told and the object is freed.
void TVChannelcoll::FreeItem(TVXyObject* aItem) {
  FChanged = true;
  // By identity: the object may have moved since it was sorted in.
  const int index = ScanIndexOf(aItem);
  if (index < 0) return;
  if (fNumSort) fNumSort->Delete(aItem);
  AtDelete(index);
  if (fOwnerview) fOwnerview->ObjectGoing(aItem);
  FreeObj(aItem);
}

// FChanged is set only when something was removed. The index is emptied first so that it never
// points at freed cells.
void TVChannelcoll::RemoveAll() {
  FChanged = Count() > 0;
  if (fNumSort) fNumSort->DeleteAll();
  if (fOwnerview) fOwnerview->LayoutGoing(this);
  FreeAll();
}

// A sorted collection cannot reorder in place, so the object is taken out by identity and
// re-inserted at the place its current bounds give. Call this after its bounds change.
void TVChannelcoll::Reposition(TVXyObject* aObject) {
  TVChannelcoll* owner = aObject->OwnerColl;
  if (!owner) return;
  const int index = owner->ScanIndexOf(aObject);
  if (index < 0) return;
  owner->AtDelete(index);
  owner->Insert(aObject);
}

// Each object is taken out before its position changes and re-inserted afterwards, so Search keeps
// seeing a sorted order. An object that is not found in its owner is still moved but not
// re-inserted, and aObject is skipped in C so it moves only once. The result is always true.
bool TVChannelcoll::MoveObject(TVXyObject* aObject, QPoint D, TSCollection* C) {
  auto move = [this, D](TVXyObject* obj) {
    TVChannelcoll* owner = obj->OwnerColl ? obj->OwnerColl : this;
    const int index = owner->ScanIndexOf(obj);
    if (index >= 0) owner->AtDelete(index);
    obj->SetXY(obj->XY() + D);
    if (index >= 0) owner->Insert(obj);
  };
  if (aObject) move(aObject);
  if (C)
    for (int i = 0; i < C->Count(); ++i)
      if (auto* obj = static_cast<TVXyObject*>(C->At(i)); obj && obj != aObject) move(obj);
  FChanged = true;
  return true;
}

// The index is sorted by channel, so the cell is taken out before the number changes and put back
// after, or Find would miss it. Objects that are not cells are ignored.
void TVChannelcoll::SetChId(TVXyObject* aObject, uint16_t aId) {
  if (!aObject || !aObject->InheritsFrom(TVChannel::StaticClass())) return;
  auto* cell = static_cast<TVChannel*>(aObject);
  const bool indexed = fNumSort && fNumSort->ScanIndexOf(cell) >= 0;
  if (indexed) fNumSort->Delete(cell);
  cell->SetChannel(aId);
  if (indexed) fNumSort->Insert(cell);
}

// Binary-searches for the key (Top y, Left x), then scans backward in reading order. Example with
// 40x50 cells at (0,0) and (40,0) and the point (45,10): the key sorts after both, the index is
// clamped to 1, and the cell at Left 40 contains the point. With Nearest, the first object scanned
// whose Left is not right of x is returned. An exact hit on a hidden object returns null instead
// of continuing the scan.
TVXyObject* TVChannelcoll::XYAtPos(int32_t x, int32_t y, bool Nearest) const {
  if (Count() == 0) return nullptr;
  const TLayRect key{x, y, x, y};
  int index = 0;
  Search(&key, index);
  // The key sorted after every object.
  if (index >= Count()) index = Count() - 1;
  while (index > 0 && y < Object(index)->Bounds1().Top) --index;
  for (; index >= 0; --index) {
    TVXyObject* obj = Object(index);
    const TLayRect& b = obj->Bounds1();
    if (Nearest) {
      if (b.Left <= x) return obj;
      continue;
    }
    // Right is the last column of a cell, Bottom the first row below it.
    if (b.Left <= x && x <= b.Right && b.Top <= y && y < b.Bottom) return obj->IsVisible() ? obj : nullptr;
  }
  return nullptr;
}

// The result is 0 both for an index out of range and for an object that is not a cell.
uint16_t TVChannelcoll::ChannelAt(int Index) const {
  if (Index < 0 || Index >= Count()) return 0;
  const TVXyObject* obj = Object(Index);
  return obj->InheritsFrom(TVChannel::StaticClass()) ? static_cast<const TVChannel*>(obj)->Channel() : 0;
}

// Looks the cell up in the number index. With duplicates allowed, this returns one of the matching
// cells. The result is 0 when there is no index or no match.
int32_t TVChannelcoll::YposOfChannel(uint16_t aChannel) const {
  if (!fNumSort) return 0;
  const auto* cell = static_cast<const TVChannel*>(fNumSort->Find(&aChannel));
  return cell ? cell->Bounds1().Top : 0;
}

// Adds to the caller's values instead of resetting them, so UpdateBounds can chain two layouts
// into one extent. While any is false, the first object seeds all four values. An empty collection
// leaves them untouched.
void TVChannelcoll::ExtentOfObjects(bool& any, int32_t& minV, int32_t& minH, int32_t& maxV, int32_t& maxH) const {
  for (int i = 0; i < Count(); ++i) {
    const TLayRect& b = Object(i)->Bounds1();
    if (!any) {
      minV = b.Top;
      minH = b.Left;
      maxV = b.Bottom;
      maxH = b.Right;
      any = true;
      continue;
    }
    minV = std::min(minV, b.Top);
    minH = std::min(minH, b.Left);
    maxV = std::max(maxV, b.Bottom);
    maxH = std::max(maxH, b.Right);
  }
}

// With no objects in either layout, all four extents become 0 and the result is false.
bool TVChannelcoll::UpdateBounds() {
  bool any = false;
  int32_t minV = 0, minH = 0, maxV = 0, maxH = 0;
  ExtentOfObjects(any, minV, minH, maxV, maxH);
  if (fGRObjects) fGRObjects->ExtentOfObjects(any, minV, minH, maxV, maxH);
  fMinVertical = minV;
  fMinHorisontal = minH;
  fMaxVertical = maxV;
  fMaxHorisontal = maxH;
  return any;
}

// Each object is rescaled from its original bounds, so repeated zooming does not accumulate
// rounding.
void TVChannelcoll::SetZoomSizes(double Factor) {
  for (int i = 0; i < Count(); ++i) Object(i)->AdjustBounds(Factor);
  if (fGRObjects) fGRObjects->SetZoomSizes(Factor);
}

// Anything that is not a layout object is freed before the throw, so a bad stream does not leak
// it.
void* TVChannelcoll::GetItem(TSReader& reader) {
  TSobject* item = reader.Get();
  if (!item || !item->InheritsFrom(TVXyObject::StaticClass())) {
    FreeObj(item);
    throw EStreamReadError("layout object missing or of the wrong class");
  }
  return item;
}

// The order is base items, the user-layout flag, then the graphics layout (which may be null).
// Load reads them back in this same order.
void TVChannelcoll::Store(TSWriter& writer) {
  inherited::Store(writer);
  writer.WriteBool(fIsUserLayout);
  writer.Put(fGRObjects);
}

void TVChannelcoll::Load(TSReader& reader) {
  // The base load replaces the items, so the index must not keep pointers to the old cells.
  if (fNumSort) fNumSort->DeleteAll();
  inherited::Load(reader);
  // Objects at the same place must coexist, and the layout must be able to
  // grow, whatever the stream said.
  Duplicates = true;
  if (FDelta <= 0) FDelta = 16;
  fIsUserLayout = reader.ReadBool();
  TSobject* graphics = reader.Get();
  if (graphics && !graphics->InheritsFrom(TVChannelcoll::StaticClass())) {
    FreeObj(graphics);
    throw EStreamReadError("graphics layout of the wrong class");
  }
  SetGRObjects(static_cast<TVChannelcoll*>(graphics));
  // The graphics layout follows this layout's user flag, which UpdateVisible reads.
  if (fGRObjects) fGRObjects->fIsUserLayout = fIsUserLayout;
  // The stream does not link objects to their collection, but View() and FreeItem go through
  // OwnerColl.
  for (int i = 0; i < Count(); ++i) Object(i)->OwnerColl = this;
  if (reader.RWMode == R_FromFile) {
    // Unscaled until SetZoomSizes applies the view's scale, which keeps the order.
    for (int i = 0; i < Count(); ++i) Object(i)->UseOriginalBounds();
    ReSort();
  }
  // The index is created with a limit of at least 16.
  if (!fNumSort) fNumSort = SNew<TVNumSortColl>(std::max(Limit(), 16), Delta());
  // The index is rebuilt from the loaded cells only.
  for (int i = 0; i < Count(); ++i)
    if (Object(i)->InheritsFrom(TVChannel::StaticClass())) fNumSort->Insert(Object(i));
}

}  // namespace vela
