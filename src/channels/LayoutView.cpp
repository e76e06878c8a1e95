/*
 * Supplies the edit-mode and partial-redraw machinery that a channel view inherits. Client pixels
 * become layout units through Delta and the size factor, and the object under the pointer is
 * found. An edit set (TEdChanColl) is filled by clicks and moved or resized by drags. RedrawArea
 * narrows the clip in fNarrowClip, and ClipRect hands that clip to the objects while they draw.
 * Without an edit set from SetEdLayMode(true), SelectEdChan and DragEdObjects return at once, and
 * StartEdDrag finds no handle. DragEdObjects acts on the handle that StartEdDrag stored in
 * fEdDragPoint.
 */
#include "channels/LayoutView.h"

#include <QFont>
#include <QPainter>
#include <cmath>
#include <vector>

#include "browser/InpEntry.h"
#include "channels/ChanColl.h"
#include "platform/Rounding.h"

namespace vela {

TLayoutView::TLayoutView() = default;

// Marks are cleared and the set is freed without drawing.
TLayoutView::~TLayoutView() { LeaveEdLayMode(false); }

QFont TLayoutView::GraphicFont() const { return QFont(); }

QRect TLayoutView::DefaultClipRect() {
  const QImage* bitmap = Bitmap();
  if (!bitmap || bitmap->isNull()) return QRect();
  // deviceIndependentSize divides by the device pixel ratio, so the clip is in logical pixels.
  const QSize size = bitmap->deviceIndependentSize().toSize();
  // For a 100 x 80 bitmap this gives x 1..97 and y 1..77.
  return QRect(1, 1, size.width() - 3, size.height() - 3);
}

// fNarrowClip is set only while RedrawArea runs.
QRect TLayoutView::ClipRect() { return fNarrowClip ? *fNarrowClip : DefaultClipRect(); }

void TLayoutView::RedrawArea(const TLayRect& RI, TVXyObject* HideObj) {
  QImage* bitmap = Bitmap();
  if (!bitmap || bitmap->isNull() || RI.IsEmpty()) return;
  // Intersecting with the default clip keeps even a narrowed clip inside the bitmap's drawable
  // part.
  const QRect clip = RI.ToQRect() & DefaultClipRect();
  if (clip.isEmpty()) return;
  {
    QPainter p(bitmap);
    // Source mode replaces the pixels, alpha included, instead of blending the background over the
    // old content.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(clip, ChBackColor());
  }
  // The RestoreClip guard below resets the narrowed clip on every exit, including the early return
  // when there is no layout.
  fNarrowClip = clip;
  struct RestoreClip {
    std::optional<QRect>& clip;
    ~RestoreClip() { clip.reset(); }
  } restore{fNarrowClip};
  auto drawFrom = [&](TVChannelcoll* layout) {
    if (!layout) return;
    for (int i = 0; i < layout->Count(); ++i) {
      TVXyObject* obj = layout->Object(i);
      // Objects that are neither visible nor partly visible are skipped, as is HideObj.
      if (obj == HideObj || (!obj->IsVisible() && !obj->IsPartlyvisible)) continue;
      // Only objects whose full hit rectangle meets RI redraw, and ClipRect keeps their drawing
      // inside the cleared area.
      if (obj->HitRect(HR_Full).Overlaps(RI)) obj->MakeContent();
    }
  };
  TVChannelcoll* layout = CurrentChannels();
  if (!layout) return;
  // The graphics collection draws first, so the cells of the layout paint over it.
  drawFrom(layout->GRObjects());
  drawFrom(layout);
}

void TLayoutView::InvalidateArea(const TLayRect& RI, TVXyObject* HideObj) {
  RedrawArea(RI, HideObj);
  InvalidateControl();
}

void TLayoutView::SetSizeFactor(double Value) {
  // Zero, negative, NaN and infinite values are rejected; LayoutPosition divides by this factor.
  if (Value > 0 && std::isfinite(Value)) FSizeFactor = Value;
}

void TLayoutView::SetEdLayMode(bool Value) {
  // Turning the mode off goes through the redrawing path.
  if (!Value) return LeaveEdLayMode(true);
  if (fEdChanColl)
    fEdChanColl->RemoveAll();
  else
    fEdChanColl = SNew<TEdChanColl>(this);
  FEdLayMode = true;
}

void TLayoutView::LeaveEdLayMode(bool Redraw) {
  FEdLayMode = false;
  // The drag handle is reset, so DragEdObjects does nothing until a new StartEdDrag.
  fEdDragPoint = HR_None;
  if (!fEdChanColl) return;
  if (Redraw) {
    fEdChanColl->RemoveAll();
  } else {
    // Without a redraw, the marks are cleared by hand before the objects leave the set.
    for (int i = 0; i < fEdChanColl->Count(); ++i) fEdChanColl->Object(i)->ClearEditMarks();
    fEdChanColl->DeleteAll();
  }
  TEdChanColl* set = fEdChanColl;
  // The member is nulled before freeing, so LayoutGoing or ObjectGoing, if reached meanwhile, find
  // no set.
  fEdChanColl = nullptr;
  FreeObj(set);
}

QPoint TLayoutView::LayoutPosition(int X, int Y) const {
  const QPoint d = Delta();
  // Example: Delta (32, 0), factor 2, X 5, Y 3 gives 37/2 = 18.5, rounded to 18, and 3/2 = 1.5,
  // rounded to 2.
  return QPoint(RoundHalfEven((X + d.x()) / FSizeFactor), RoundHalfEven((Y + d.y()) / FSizeFactor));
}

TVXyObject* TLayoutView::ObjectAtPos(int X, int Y) const {
  const TVChannelcoll* layout = CurrentChannels();
  if (!layout) return nullptr;
  const QPoint p = QPoint(X, Y) + Delta();
  TVXyObject* obj = layout->XYAtPos(p.x(), p.y(), false);
  // The graphics collection is asked only when the current layout has nothing at the point.
  if (!obj && layout->GRObjects()) obj = layout->GRObjects()->XYAtPos(p.x(), p.y(), false);
  return obj;
}

TVXyObject* TLayoutView::FirstEdObject(int X, int Y) const {
  if (!FEdLayMode || !fEdChanColl || fEdChanColl->Count() == 0) return nullptr;
  TVXyObject* first = fEdChanColl->Object(0);
  // An object showing size marks is dragged wherever the press was; otherwise the object under the
  // pointer is used.
  return first->SizeMarks() ? first : ObjectAtPos(X, Y);
}

THitResult TLayoutView::CheckDragMode(TVXyObject* AChanView, int X, int Y) {
  // A null object, or one not being edited, yields HR_None.
  fEdDragPoint = AChanView && AChanView->Editing() ? AChanView->HitTest(QPoint(X, Y)) : HR_None;
  return fEdDragPoint;
}

void TLayoutView::CallSelGrCallback() {
  if (!SelGrCallback) return;
  // The callback gets an object only when exactly one is edited.
  SelGrCallback(fEdChanColl && fEdChanColl->Count() == 1 ? fEdChanColl->Object(0) : nullptr);
}

void TLayoutView::SelectEdChan(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, bool DoubleClick, int Y, int X) {
  if (!fEdChanColl) return;
  TVXyObject* obj = ObjectAtPos(X, Y);
  // A click on empty space empties the set; a left double click there may still insert a channel
  // below.
  if (!obj) fEdChanColl->RemoveAll();
  const bool leftDouble = Button == Qt::LeftButton && DoubleClick;
  const bool isGraphic = obj && obj->InheritsFrom(TVGraphic::StaticClass());
  // Ctrl passes CT_Touched to Add and Remove, otherwise CT_Null.
  const TEdContained contained = (Shift & Qt::ControlModifier) ? CT_Touched : CT_Null;
  TActiveColl* selection = Activechans();
  // The number of the input box's entry (the entry is used up), when there
  // is one to take.
  auto takeEntry = [&](int32_t& n) {
    if (!InpEntryUsable(Shift)) return false;
    // Passing true uses the entry up, so it is taken only once the click calls for it.
    n = InpEntryTall(true);
    return true;
  };
  int32_t n = 0;
  if (leftDouble && (!obj || isGraphic)) {
    // The entry must name a valid channel that maps to a nonzero channel. For example, entry 12
    // inserts that channel and leaves 13 in the box.
    if (takeEntry(n) && selection && selection->ValidChName(n) && selection->NameToChan(n) != 0) {
      DoInsertChannel(selection->NameToChan(n), Y, X);
      // Consecutive double clicks place consecutive channels.
      InpEntrySetText(QString::number(n + 1), true);
    }
  } else if (obj && (Shift & Qt::ShiftModifier)) {
    // Shift toggles the object's membership in the set.
    if (fEdChanColl->ScanIndexOf(obj) < 0)
      fEdChanColl->Add(obj, contained);
    else
      fEdChanColl->Remove(obj, contained);
  } else if (obj && !leftDouble) {
    // A plain click makes the object the only edited one.
    fEdChanColl->RemoveAll();
    fEdChanColl->Add(obj, contained);
  } else if (obj && takeEntry(n) && selection && selection->ValidChName(n) && selection->NameToChan(n) != 0) {
    // A left double click on a channel cell renumbers it.
    TVChannelcoll* layout = obj->OwnerColl ? obj->OwnerColl : CurrentChannels();
    if (layout) layout->SetChId(obj, selection->NameToChan(n));
    obj->MakeContent();
    // The hit rectangle is read after MakeContent, so the renumbered cell is redrawn where it now
    // is.
    InvalidateArea(obj->HitRect(HR_Full));
    InpEntrySetText(QString::number(n + 1), true);
  }
  // The callback and the repaint run after every click, even one that changed nothing.
  CallSelGrCallback();
  InvalidateControl();
}

THitResult TLayoutView::StartEdDrag(int X, int Y, Qt::KeyboardModifiers Shift) {
  THitResult handle = CheckDragMode(FirstEdObject(X, Y), X, Y);
  // Ctrl on a spot with no handle inserts a frame there and looks for a handle again.
  if (handle == HR_None && FEdLayMode && (Shift & Qt::ControlModifier)) {
    DoInsertGraphic(GK_Single, X, Y);
    handle = CheckDragMode(FirstEdObject(X, Y), X, Y);
  }
  return handle;
}

void TLayoutView::DragEdObjects(int dx, int dy) {
  if (!fEdChanColl) return;
  QPoint move;
  QPoint size;
  // Example for HR_TopLeft with dx 3, dy -2: move (3, -2) and size (-3, 2), so the bottom-right
  // corner stays put. Edge handles such as HR_Top fall to default and end at the zero check.
  switch (fEdDragPoint) {
    case HR_None: return;
    case HR_Client: move = QPoint(dx, dy); break;
    case HR_TopLeft:
      move = QPoint(dx, dy);
      size = QPoint(-dx, -dy);
      break;
    case HR_TopRight:
      move = QPoint(0, dy);
      size = QPoint(dx, -dy);
      break;
    case HR_BottomRight: size = QPoint(dx, dy); break;
    case HR_BottomLeft:
      move = QPoint(dx, 0);
      size = QPoint(-dx, dy);
      break;
    default: break;
  }
  // A zero step changes nothing (and a zero move must not round the
  // unscaled position afresh).
  if (move.isNull() && size.isNull()) return;
  TVChannelcoll* layout = CurrentChannels();
  std::vector<TVXyObject*> objects;
  // The loop walks a snapshot, so it does not depend on the set's indexes while objects move and
  // redraw.
  for (int i = 0; i < fEdChanColl->Count(); ++i) objects.push_back(fEdChanColl->Object(i));
  for (TVXyObject* obj : objects) {
    // The old rectangle is kept so the redraw covers both the old and the new place.
    const TLayRect before = obj->HitRect(HR_Full);
    if (!size.isNull()) obj->IncSize(size);
    if (!move.isNull()) {
      // Without a layout the position is set directly.
      if (layout)
        layout->MoveObject(obj, move);
      else
        obj->SetXY(obj->XY() + move);
    }
    RedrawArea(before.United(obj->HitRect(HR_Full)));
  }
  // One repaint follows all the partial redraws.
  if (!objects.empty()) InvalidateControl();
}

TVChannel* TLayoutView::DoInsertChannel(uint16_t AChan, int Y, int X) {
  TVChannelcoll* layout = CurrentChannels();
  if (!layout) return nullptr;
  TVChannel* cell = layout->InsertChannel(AChan, LayoutPosition(X, Y));
  // The cell's bounds are set for the current scale before Reposition.
  cell->AdjustBounds(FSizeFactor);
  // At another scale than 1 the scaled corner differs from the one it was
  // sorted in by.
  layout->Reposition(cell);
  // The set is not emptied, so cells placed by consecutive double clicks accumulate in it.
  if (fEdChanColl) fEdChanColl->Add(cell, CT_Null);
  return cell;
}

TVGraphic* TLayoutView::DoInsertGraphic(TVGrKind Kind, int X, int Y) {
  TVChannelcoll* layout = CurrentChannels();
  if (!layout) return nullptr;
  // The set is emptied, so the new graphic becomes the only edited object.
  if (fEdChanColl) fEdChanColl->RemoveAll();
  TVGraphic* graphic = layout->InsertGraphic(Kind, LayoutPosition(X, Y));
  graphic->AdjustBounds(FSizeFactor);
  layout->Reposition(graphic);
  if (fEdChanColl) fEdChanColl->Add(graphic, CT_Null);
  if (SelGrCallback) SelGrCallback(graphic);
  return graphic;
}

void TLayoutView::AlignEdChan(bool Vertical) {
  if (!fEdChanColl || fEdChanColl->Count() < 2) return;
  TVChannelcoll* layout = CurrentChannels();
  // The first object is the reference; its own offset is zero, so the loop skips it.
  const TLayRect reference = fEdChanColl->Object(0)->HitRect(HR_Full);
  std::vector<TVXyObject*> objects;
  for (int i = 0; i < fEdChanColl->Count(); ++i) objects.push_back(fEdChanColl->Object(i));
  for (TVXyObject* obj : objects) {
    const TLayRect r = obj->HitRect(HR_Full);
    // Vertical matches left edges, otherwise top edges. Example: reference Left 40 and r.Left 55
    // give (-15, 0).
    const QPoint d = Vertical ? QPoint(reference.Left - r.Left, 0) : QPoint(0, reference.Top - r.Top);
    if (d.isNull()) continue;
    if (layout)
      layout->MoveObject(obj, d);
    else
      obj->SetXY(obj->XY() + d);
  }
  // A full redraw is used, because aligned objects may move anywhere.
  Updateall();
}

void TLayoutView::DeleteLayobjects1() {
  if (fEdChanColl) fEdChanColl->DeleteLayobjects();
  // Null tells the listener that nothing is selected any more.
  if (SelGrCallback) SelGrCallback(nullptr);
}

void TLayoutView::LayoutGoing(const TVChannelcoll* Layout) {
  if (fEdChanColl) fEdChanColl->ForgetLayout(Layout);
}

void TLayoutView::ObjectGoing(const TVXyObject* Object) {
  if (fEdChanColl) fEdChanColl->ForgetObject(Object);
}

std::optional<Qt::CursorShape> EdDragCursor(THitResult Handle) {
  switch (Handle) {
    case HR_Client: return Qt::SizeAllCursor;
    case HR_TopLeft:
    case HR_BottomRight: return Qt::SizeFDiagCursor;
    case HR_Top:
    case HR_Bottom: return Qt::SizeVerCursor;
    case HR_TopRight:
    case HR_BottomLeft: return Qt::SizeBDiagCursor;
    case HR_Right:
    case HR_Left: return Qt::SizeHorCursor;
    // HR_None and any handle not listed get no cursor.
    default: return std::nullopt;
  }
}

}  // namespace vela
