// The edit set of the layout-edit mode.
#include <vector>

#include "channels/DevLayout.h"
#include "channels/LayoutView.h"

namespace vela {

VELA_CLASS_IMPL(TEdChanColl, TSCollection)

TEdChanColl::TEdChanColl(TLayoutView* aOwnerView) : TSCollection(16, 16), Ownerview(aOwnerView) {
  // The edit set refers to objects without owning them. DeleteLayobjects frees them through their
  // layout.
  FNotFreeAllOnDestroy = true;
}

// The union of each object's full hit area, handles included. An empty set gives a default
// TLayRect.
TLayRect TEdChanColl::FullArea() const {
  TLayRect area;
  for (int i = 0; i < Count(); ++i) area = area.United(Object(i)->HitRect(HR_Full));
  return area;
}

// Only frame graphics touch anything: the other objects of the current layout whose shown bounds
// overlap the frame's.
std::vector<TVXyObject*> TEdChanColl::TouchedBy(TVXyObject* aXY) const {
  std::vector<TVXyObject*> touched;
  const TVChannelcoll* layout = Ownerview ? Ownerview->CurrentChannels() : nullptr;
  if (!layout || !IsFrameGraphic(aXY)) return touched;
  for (int i = 0; i < layout->Count(); ++i) {
    TVXyObject* obj = layout->Object(i);
    if (obj != aXY && obj->ShowBounds().Overlaps(aXY->ShowBounds())) touched.push_back(obj);
  }
  return touched;
}

void TEdChanColl::Redraw(const TLayRect& r) {
  if (Ownerview && !r.IsEmpty()) Ownerview->InvalidateArea(r);
}

// Touched objects are added with CT_Null, so touching does not chain further. A single object gets
// sizing handles. Once there are more, every handle is cleared and its old area redrawn.
void TEdChanColl::Add(TVXyObject* aXY, TEdContained Contained) {
  if (!aXY) return;
  InsertIfNot(aXY);
  if (Contained == CT_Touched)
    for (TVXyObject* obj : TouchedBy(aXY)) Add(obj, CT_Null);
  if (Count() == 1) {
    Object(0)->SetSizeMarks(true);
  } else {
    for (int i = 0; i < Count(); ++i) {
      TVXyObject* obj = Object(i);
      if (!obj->SizeMarks()) continue;
      const TLayRect withMarks = obj->HitRect(HR_Full);
      obj->SetSizeMarks(false);
      Redraw(withMarks);
    }
  }
  aXY->SetEditing(true);
}

// The area is taken before SetEditing(false) clears the handles, so the handles are erased too.
void TEdChanColl::Remove(TVXyObject* aXY, TEdContained Contained) {
  if (!aXY) return;
  TLayRect area = aXY->HitRect(HR_Full);
  aXY->SetEditing(false);
  Delete(aXY);
  if (Contained == CT_Touched && IsFrameGraphic(aXY)) {
    for (TVXyObject* obj : TouchedBy(aXY)) Remove(obj, CT_Null);
    area = area.United(aXY->ShowBounds());
  }
  Redraw(area);
}

void TEdChanColl::RemoveAll() {
  if (Count() == 0) return;
  const TLayRect area = FullArea();
  for (int i = 0; i < Count(); ++i) Object(i)->SetEditing(false);
  DeleteAll();
  Redraw(area);
}

// The pointers are copied and the set is emptied before freeing, so the set never holds freed
// objects.
void TEdChanColl::DeleteLayobjects() {
  if (Count() == 0) return;
  const TLayRect area = FullArea();
  std::vector<TVXyObject*> objects;
  for (int i = 0; i < Count(); ++i) objects.push_back(Object(i));
  DeleteAll();
  for (TVXyObject* obj : objects)
    if (obj->OwnerColl) obj->OwnerColl->FreeItem(obj);
  Redraw(area);
}

// The loop runs backward so that AtDelete does not skip the next item.
void TEdChanColl::ForgetLayout(const TVChannelcoll* Layout) {
  for (int i = Count() - 1; i >= 0; --i)
    if (Object(i)->OwnerColl == Layout) AtDelete(i);
}

void TEdChanColl::ForgetObject(const TVXyObject* Object) { Delete(const_cast<TVXyObject*>(Object)); }

}  // namespace vela
