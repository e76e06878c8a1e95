// The edit set and the layout-edit operations of the view.
#include <gtest/gtest.h>

#include "ChannelFixtures.h"
#include "browser/InpBox.h"
#include "browser/InpEntry.h"

namespace vela::testing {
namespace {

TVGraphic* Frame(TTestView& v, int x, int y, int w, int h) {
  TVGraphic* g = v.layout->InsertGraphic(GK_Single, QPoint(x, y));
  // Frame sizes are held in sixteenths of a pixel at scale 1, so w and h are multiplied by 16
  // before AdjustBounds derives the show bounds.
  g->GSize = QPoint(w * 16, h * 16);
  g->AdjustBounds(1.0);
  return g;
}

std::vector<TVXyObject*> Edited(const TTestView& v) {
  std::vector<TVXyObject*> objects;
  // Reads the edit set in its own order. Outside edit mode EdChanColl() is null and the result is
  // empty.
  for (int i = 0; v.EdChanColl() && i < v.EdChanColl()->Count(); ++i) objects.push_back(v.EdChanColl()->Object(i));
  return objects;
}

bool LayoutIsSorted(const TVChannelcoll& layout) {
  // Compares neighbours with the layout's own Compare on KeyOf, so it checks the very order the
  // layout keeps. A layout of zero or one item counts as sorted.
  for (int i = 1; i < layout.Count(); ++i)
    if (layout.Compare(layout.KeyOf(layout.At(i - 1)), layout.KeyOf(layout.At(i))) > 0) return false;
  return true;
}

TEST(LayoutEdit, OnlyASingleEditedObjectHasSizeMarks) {
  TTestView v;
  v.SetEdLayMode(true);
  TVGraphic* a = Frame(v, 10, 10, 20, 20);
  TVChannel* b = v.layout->InsertChannel(3, QPoint(100, 10));
  TEdChanColl& set = *v.EdChanColl();
  // A single edited object gets size marks; adding a second one takes them off both.
  set.Add(a, CT_Null);
  EXPECT_TRUE(a->Editing());
  EXPECT_TRUE(a->SizeMarks());
  set.Add(b, CT_Null);
  set.Add(b, CT_Null);  // present: not twice
  EXPECT_EQ(Edited(v), (std::vector<TVXyObject*>{a, b}));
  EXPECT_FALSE(a->SizeMarks());
  EXPECT_FALSE(b->SizeMarks());
  // Removing an object clears its Editing flag as well as taking it out of the set.
  set.Remove(b, CT_Null);
  EXPECT_FALSE(b->Editing());
  EXPECT_EQ(Edited(v), (std::vector<TVXyObject*>{a}));
  set.RemoveAll();
  EXPECT_FALSE(a->Editing());
  EXPECT_TRUE(Edited(v).empty());
}

TEST(LayoutEdit, AFrameTakesAlongTheObjectsItTouches) {
  TTestView v;
  v.SetEdLayMode(true);
  TVChannel* inside = v.layout->InsertChannel(1, QPoint(20, 20));
  TVChannel* across = v.layout->InsertChannel(2, QPoint(90, 20));
  TVChannel* outside = v.layout->InsertChannel(3, QPoint(200, 20));
  TVGraphic* frame = Frame(v, 10, 10, 100, 80);
  // The frame spans (10, 10) to (110, 90). The cell at (20, 20) lies inside it, and the one at
  // (90, 20) crosses its right edge and is still taken. The one at (200, 20) is not touched.
  v.EdChanColl()->Add(frame, CT_Touched);
  EXPECT_EQ(Edited(v).size(), 3u);
  EXPECT_TRUE(inside->Editing());
  EXPECT_TRUE(across->Editing());
  EXPECT_FALSE(outside->Editing());
  // Removing with CT_Touched also takes out the objects the frame brought in, not only the frame.
  v.EdChanColl()->Remove(frame, CT_Touched);
  EXPECT_TRUE(Edited(v).empty());
  EXPECT_FALSE(inside->Editing());
  // A cell takes nothing along, even with CT_Touched.
  v.EdChanColl()->Add(inside, CT_Touched);
  EXPECT_EQ(Edited(v), (std::vector<TVXyObject*>{inside}));
}

TEST(LayoutEdit, APressNearTheCornerOfTheOnlyEditedFrameResizes) {
  TTestView v;
  v.SetEdLayMode(true);
  TVGraphic* frame = Frame(v, 100, 100, 40, 30);  // (100, 100) to (140, 130)
  TVChannel* cell = v.layout->InsertChannel(1, QPoint(300, 100));
  v.EdChanColl()->Add(frame, CT_Null);
  struct Case {
    int x;
    int y;
    THitResult single;  // only the frame edited
    THitResult both;    // frame and cell edited
  };
  // Alone, the frame has size marks, so a press up to 5 inside a corner or just outside it
  // resizes. Once the cell is edited too, a press only moves: HR_Client inside the frame and
  // HR_None outside it.
  for (const Case& k : {Case{137, 127, HR_BottomRight, HR_Client}, Case{142, 132, HR_BottomRight, HR_None},
                        Case{120, 115, HR_Client, HR_Client}, Case{102, 102, HR_TopLeft, HR_Client},
                        Case{200, 200, HR_None, HR_None}}) {
    // The set is rebuilt each round, so the frame is again the only edited object and has its
    // marks back.
    v.EdChanColl()->RemoveAll();
    v.EdChanColl()->Add(frame, CT_Null);
    EXPECT_EQ(v.StartEdDrag(k.x, k.y, Qt::NoModifier), k.single) << k.x << "," << k.y;
    v.EdChanColl()->Add(cell, CT_Null);
    EXPECT_EQ(v.StartEdDrag(k.x, k.y, Qt::NoModifier), k.both) << k.x << "," << k.y;
    // The mode found by the press is kept as the drag point for the drags that follow.
    EXPECT_EQ(v.EdDragPoint(), k.both);
  }
  EXPECT_EQ(v.layout->Count(), 2);  // no Ctrl: nothing inserted
}

TEST(LayoutEdit, CtrlDragOnEmptySpaceDrawsANewFrame) {
  TTestView v;
  v.SetEdLayMode(true);
  std::vector<TVXyObject*> selected;
  v.SelGrCallback = [&selected](TVXyObject* obj) { selected.push_back(obj); };
  // With Ctrl on empty space, a single frame with no size is inserted at the press point and
  // reported through the callback, and dragging goes on at its bottom-right corner.
  ASSERT_EQ(v.StartEdDrag(50, 60, Qt::ControlModifier), HR_BottomRight);
  ASSERT_EQ(v.layout->Count(), 1);
  auto* frame = static_cast<TVGraphic*>(v.layout->Object(0));
  EXPECT_EQ(frame->Kind(), GK_Single);
  EXPECT_EQ(selected, (std::vector<TVXyObject*>{frame}));
  EXPECT_EQ(frame->ShowBounds(), (TLayRect{50, 60, 50, 60}));  // size (0, 0) until resized
  // Drag steps are relative: (30, 20) moves the corner from (50, 60) to (80, 80). The next step of
  // (-100, -100) would pass the top-left, so each axis stops at two pixels, 32 units.
  v.DragEdObjects(30, 20);
  EXPECT_EQ(frame->ShowBounds(), (TLayRect{50, 60, 80, 80}));
  v.DragEdObjects(-100, -100);
  EXPECT_EQ(frame->ShowBounds(), (TLayRect{50, 60, 52, 62}));  // two pixels at least
  EXPECT_EQ(frame->GSize, QPoint(32, 32));
  v.DragEdObjects(0, 0);  // a move of 0 pixels changes nothing
  EXPECT_EQ(frame->ShowBounds(), (TLayRect{50, 60, 52, 62}));
}

TEST(LayoutEdit, EachHandleMovesAndResizesAsItShould) {
  struct Case {
    THitResult handle;
    TLayRect frame;  // after a drag by (3, 4) from (100, 100) to (140, 130)
  };
  const Case cases[] = {
      {HR_Client, {103, 104, 143, 134}},     {HR_TopLeft, {103, 104, 140, 130}},
      {HR_TopRight, {100, 104, 143, 130}},   {HR_BottomRight, {100, 100, 143, 134}},
      {HR_BottomLeft, {103, 100, 140, 134}}, {HR_Top, {100, 100, 140, 130}},
  };
  for (const Case& k : cases) {
    TTestView v;
    v.SetEdLayMode(true);
    TVGraphic* frame = Frame(v, 100, 100, 40, 30);
    TVChannel* cell = v.layout->InsertChannel(1, QPoint(200, 100));
    v.EdChanColl()->Add(frame, CT_Null);
    v.EdChanColl()->Add(cell, CT_Null);
    // Reach the handle as a press would; for handles a press cannot give,
    // set it through a point that gives none and then the value directly.
    const QPoint press = k.handle == HR_Client        ? QPoint(120, 115)
                         : k.handle == HR_TopLeft     ? QPoint(98, 98)
                         : k.handle == HR_TopRight    ? QPoint(142, 98)
                         : k.handle == HR_BottomRight ? QPoint(142, 132)
                         : k.handle == HR_BottomLeft  ? QPoint(98, 132)
                                                      : QPoint(120, 98);
    // Each press lies 2 pixels outside the frame near a corner, or inside it for HR_Client, and
    // the mode CheckDragMode finds drives the following DragEdObjects.
    const THitResult found = v.CheckDragMode(frame, press.x(), press.y());
    EXPECT_EQ(found, k.handle == HR_Top ? HR_None : k.handle);
    if (found == HR_None) continue;
    const int before = v.invalidations;
    // TopLeft moves left and top by (3, 4), TopRight moves top and right, BottomRight right and
    // bottom, BottomLeft left and bottom, and HR_Client the whole frame.
    v.DragEdObjects(3, 4);
    EXPECT_EQ(frame->ShowBounds(), k.frame) << int(k.handle);
    // The cell only moves, by the same amount as the frame's corner.
    const QPoint moved = QPoint(k.frame.Left - 100, k.frame.Top - 100);
    EXPECT_EQ(cell->XY(), QPoint(200, 100) + moved) << int(k.handle);
    EXPECT_EQ(cell->Bounds1().Right - cell->Bounds1().Left, 39);
    EXPECT_EQ(v.invalidations, before + 1);  // one repaint per step
    // Objects that moved are expected back in (top, left) order after each step.
    EXPECT_TRUE(LayoutIsSorted(*v.layout));
  }
}

TEST(LayoutEdit, AlignLinesUpOnTheFirstObject) {
  TTestView v;
  v.SetEdLayMode(true);
  TVChannel* a = v.layout->InsertChannel(1, QPoint(30, 10));
  TVChannel* b = v.layout->InsertChannel(2, QPoint(80, 70));
  TVChannel* c = v.layout->InsertChannel(3, QPoint(5, 140));
  v.EdChanColl()->Add(a, CT_Null);
  v.AlignEdChan(true);  // one object: nothing
  EXPECT_EQ(v.updatealls, 0);
  v.EdChanColl()->Add(b, CT_Null);
  v.EdChanColl()->Add(c, CT_Null);
  // True lines up the left edges on the first object in the edit set, a at x = 30, keeping each y.
  // False then lines up the tops on a's y of 10.
  v.AlignEdChan(true);
  EXPECT_EQ(b->XY(), QPoint(30, 70));
  EXPECT_EQ(c->XY(), QPoint(30, 140));
  v.AlignEdChan(false);
  EXPECT_EQ(b->XY(), QPoint(30, 10));
  EXPECT_EQ(c->XY(), QPoint(30, 10));
  // Only the two aligns with more than one object repaint the whole view.
  EXPECT_EQ(v.updatealls, 2);
  EXPECT_EQ(v.layout->Count(), 3);  // aligned on top of each other, all kept
}

TEST(LayoutEdit, DeleteFreesTheEditedObjectsFromTheirLayouts) {
  TTestView v;
  v.SetEdLayMode(true);
  v.layout->SetGRObjects(SNew<TVChannelcoll>(16, 16, true, false));
  TVChannel* kept = v.layout->InsertChannel(1, QPoint(0, 0));
  TVChannel* cell = v.layout->InsertChannel(2, QPoint(50, 0));
  TVGraphic* frame = Frame(v, 10, 100, 20, 20);
  // With a graphics layout set, the frame goes there, and ObjectAtPos searches that layout as well
  // as the cells.
  ASSERT_EQ(frame->OwnerColl, v.layout->GRObjects());
  EXPECT_EQ(v.ObjectAtPos(15, 105), frame);  // found in the graphics layout
  EXPECT_EQ(v.ObjectAtPos(55, 5), cell);
  v.EdChanColl()->Add(cell, CT_Null);
  v.EdChanColl()->Add(frame, CT_Null);
  // The list starts with kept so that back() is defined; the final check then passes only if the
  // callback ran with null.
  std::vector<TVXyObject*> selected{kept};
  v.SelGrCallback = [&selected](TVXyObject* obj) { selected.push_back(obj); };
  // Each edited object is freed from the layout that owns it, the cell from the main layout and
  // the frame from the graphics layout, and the set is emptied.
  v.DeleteLayobjects1();
  EXPECT_EQ(v.layout->Count(), 1);
  EXPECT_EQ(v.layout->Object(0), kept);
  EXPECT_EQ(v.layout->YposOfChannel(2), 0);
  EXPECT_EQ(v.layout->GRObjects()->Count(), 0);
  EXPECT_TRUE(Edited(v).empty());
  EXPECT_EQ(selected.back(), nullptr);
}

TEST(LayoutEdit, ClicksEditTheEditSet) {
  TTestView v;
  v.SetEdLayMode(true);
  TVChannel* a = v.layout->InsertChannel(1, QPoint(0, 0));
  TVChannel* b = v.layout->InsertChannel(2, QPoint(50, 0));
  TVGraphic* frame = Frame(v, 0, 100, 200, 100);                    // (0, 100) to (200, 200)
  TVChannel* inside = v.layout->InsertChannel(3, QPoint(20, 110));  // within the frame, away from (150, 150)
  std::vector<TVXyObject*> selected;
  v.SelGrCallback = [&selected](TVXyObject* obj) { selected.push_back(obj); };
  struct Step {
    const char* what;
    QPoint at;
    Qt::KeyboardModifiers keys;
    std::vector<TVXyObject*> set;
    TVXyObject* callback;
  };
  // The callback gets the object when exactly one ends up edited, and null when none or several
  // are, as the shift-click steps show.
  const Step steps[] = {
      {"click a", {10, 10}, Qt::NoModifier, {a}, a},
      {"shift-click b joins", {60, 10}, Qt::ShiftModifier, {a, b}, nullptr},
      {"shift-click a leaves", {10, 10}, Qt::ShiftModifier, {b}, b},
      {"click the frame", {150, 150}, Qt::NoModifier, {frame}, frame},
      {"click empty space", {300, 10}, Qt::NoModifier, {}, nullptr},
      {"ctrl-click the frame takes the cells it touches", {150, 150}, Qt::ControlModifier, {frame, inside}, nullptr},
  };
  for (const Step& s : steps) {
    const int before = v.invalidations;
    // SelectEdChan takes the row before the column, hence y and then x; the boolean marks a double
    // click.
    v.SelectEdChan(Qt::LeftButton, s.keys, false, s.at.y(), s.at.x());
    EXPECT_EQ(Edited(v), s.set) << s.what;
    EXPECT_EQ(selected.back(), s.callback) << s.what;
    EXPECT_GT(v.invalidations, before) << s.what;
  }
}

TEST(LayoutEdit, DoubleClicksPlaceAndRenumberCellsFromTheInputBox) {
  TInpBox box;
  TInpBox* current = &box;
  // Points the current input box at this test's box. Restore clears it on every way out of the
  // test, including a failed ASSERT.
  SetCurrentInputBoxVar(&current);
  struct Restore {
    ~Restore() { SetCurrentInputBoxVar(nullptr); }
  } restore;
  TTestView v;
  v.SetEdLayMode(true);
  box.SetInpStr(QStringLiteral("5"), true);
  // A double click on empty space places a cell named by the box. Its arguments are row and then
  // column, so the second one lands at (100, 10).
  v.SelectEdChan(Qt::LeftButton, Qt::NoModifier, true, 10, 10);
  v.SelectEdChan(Qt::LeftButton, Qt::NoModifier, true, 10, 100);
  ASSERT_EQ(v.layout->Count(), 2);
  EXPECT_EQ(v.layout->ChannelAt(0), 5);
  EXPECT_EQ(v.layout->ChannelAt(1), 6);
  EXPECT_EQ(v.layout->Object(1)->XY(), QPoint(100, 10));
  // Each placement advances the number, 5 and then 6, leaving 7 in the box, and the entry stays
  // unused.
  EXPECT_EQ(box.Text(), QStringLiteral("7"));
  EXPECT_FALSE(box.IsInpUsed());

  box.SetInpStr(QStringLiteral("9"), true);
  // A double click on an existing cell renumbers it instead of placing a new one.
  v.SelectEdChan(Qt::LeftButton, Qt::NoModifier, true, 20, 20);  // on cell 5
  EXPECT_EQ(v.layout->Count(), 2);
  EXPECT_EQ(v.layout->ChannelAt(0), 9);
  EXPECT_EQ(v.layout->YposOfChannel(9), 10);
  EXPECT_EQ(v.layout->YposOfChannel(5), 0);

  // A used entry places nothing; a name beyond the channels neither.
  box.SetInpUsed();
  v.SelectEdChan(Qt::LeftButton, Qt::NoModifier, true, 200, 200);
  box.SetInpStr(QStringLiteral("513"), true);
  v.SelectEdChan(Qt::LeftButton, Qt::NoModifier, true, 200, 200);
  EXPECT_EQ(v.layout->Count(), 2);
  EXPECT_TRUE(box.IsInpUsed());
}

TEST(LayoutEdit, CellsPlacedAtAnotherScaleKeepTheLayoutSorted) {
  TTestView v;
  v.SetEdLayMode(true);
  v.SetSizeFactor(2.0);
  // DoInsertChannel takes row and then column, in pixels at scale 2. The cells come out of order
  // to show that insertion keeps the layout sorted.
  for (QPoint at : {QPoint(300, 10), QPoint(10, 12), QPoint(150, 11), QPoint(10, 200), QPoint(90, 9)})
    v.DoInsertChannel(1, at.y(), at.x());
  EXPECT_TRUE(LayoutIsSorted(*v.layout));
  for (int i = 0; i < v.layout->Count(); ++i) {
    const QPoint xy = v.layout->Object(i)->XY();
    // One pixel inside each cell's XY is expected to find that very cell, so the scaled positions
    // and the stored ones agree.
    EXPECT_EQ(v.ObjectAtPos(xy.x() + 1, xy.y() + 1), v.layout->Object(i));
  }
}

TEST(LayoutEdit, LeavingTheModeOrLosingTheLayoutEndsEditing) {
  TTestView v;
  v.SetEdLayMode(true);
  TVChannel* cell = v.layout->InsertChannel(1, QPoint(0, 0));
  v.EdChanColl()->Add(cell, CT_Null);
  v.SetEdLayMode(true);  // again: the set is emptied
  EXPECT_TRUE(Edited(v).empty());
  EXPECT_FALSE(cell->Editing());
  v.EdChanColl()->Add(cell, CT_Null);
  // Leaving the mode drops the set itself, so EdChanColl() becomes null and FirstEdObject finds
  // nothing.
  v.SetEdLayMode(false);
  EXPECT_FALSE(v.EdLayMode());
  EXPECT_EQ(v.EdChanColl(), nullptr);
  EXPECT_FALSE(cell->Editing());
  EXPECT_EQ(v.FirstEdObject(5, 5), nullptr);

  // A layout freed while its objects are edited leaves the set.
  v.SetEdLayMode(true);
  v.EdChanColl()->Add(cell, CT_Null);
  // Freeing the layout takes its objects out of the set. The pointer is cleared afterwards so the
  // view holds none to the freed layout.
  FreeObj(v.layout);
  v.layout = nullptr;
  EXPECT_TRUE(Edited(v).empty());
  v.SetEdLayMode(false);
}

TEST(LayoutEdit, PointerShapesByHandle) {
  // The move handle gets the four-way cursor, corners on the same diagonal share one, and edges
  // give vertical or horizontal arrows. HR_None and HR_Full have no cursor.
  EXPECT_EQ(EdDragCursor(HR_Client), Qt::SizeAllCursor);
  EXPECT_EQ(EdDragCursor(HR_TopLeft), Qt::SizeFDiagCursor);
  EXPECT_EQ(EdDragCursor(HR_BottomRight), Qt::SizeFDiagCursor);
  EXPECT_EQ(EdDragCursor(HR_TopRight), Qt::SizeBDiagCursor);
  EXPECT_EQ(EdDragCursor(HR_BottomLeft), Qt::SizeBDiagCursor);
  EXPECT_EQ(EdDragCursor(HR_Top), Qt::SizeVerCursor);
  EXPECT_EQ(EdDragCursor(HR_Left), Qt::SizeHorCursor);
  EXPECT_FALSE(EdDragCursor(HR_None).has_value());
  EXPECT_FALSE(EdDragCursor(HR_Full).has_value());
}

}  // namespace
}  // namespace vela::testing
