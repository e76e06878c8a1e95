// Layout geometry: cell bounds, search, scaling, visibility, hit testing,
// extent and the layout operations.
#include <gtest/gtest.h>

#include <QFont>

#include "ChannelFixtures.h"

namespace vela::testing {
namespace {

// A frame of the view's layout whose show bounds are (x, y) to (x + w, y + h)
// at scale 1.
TVGraphic* Frame(TTestView& v, int x, int y, int w, int h) {
  TVGraphic* g = v.layout->InsertGraphic(GK_Single, QPoint(x, y));
  // GSize is held in sixteenths of a pixel at scale 1, so a 10 x 5 frame stores (160, 80).
  // AdjustBounds(1.0) turns that size and the position into the show bounds that callers check.
  g->GSize = QPoint(w * 16, h * 16);
  g->AdjustBounds(1.0);
  return g;
}

TEST(Layout, ACellCoversItsCellSizeAndIsFoundInsideIt) {
  TTestView v;
  TVChannel* cell = v.layout->InsertChannel(1, QPoint(0, 0));
  // A cell at (0, 0) gets the bounds (0, 0, 39, 49) without any size being set, unlike a frame,
  // whose extent comes from GSize.
  EXPECT_EQ(cell->Bounds1(), (TLayRect{0, 0, 39, 49}));
  TVChannel* lower = v.layout->InsertChannel(2, QPoint(100, 100));
  struct Case {
    int x;
    int y;
    TVXyObject* hit;
  };
  // The cases expect column 39 to hit but row 49 to miss, so the exact search counts a cell's
  // Right as inside and its Bottom as outside. The lower cell at (100, 100) is hit on its top row
  // and missed just above it.
  for (const Case& k : {Case{0, 0, cell}, Case{39, 0, cell}, Case{0, 48, cell}, Case{39, 48, cell},
                        Case{40, 0, nullptr}, Case{0, 49, nullptr}, Case{-1, 0, nullptr}, Case{0, -1, nullptr},
                        Case{120, 100, lower}, Case{120, 99, nullptr}, Case{120, 60, nullptr}}) {
    EXPECT_EQ(v.layout->XYAtPos(k.x, k.y, false), k.hit) << k.x << "," << k.y;
  }
}

TEST(Layout, NearestSearchTakesTheCellAtOrLeftOfThePoint) {
  TTestView v;
  TVChannel* a = v.layout->InsertChannel(1, QPoint(0, 0));
  TVChannel* b = v.layout->InsertChannel(2, QPoint(40, 0));
  TVChannel* c = v.layout->InsertChannel(3, QPoint(0, 50));
  // With the nearest search, (45, 60) lies right of c's last column 39 in c's rows, and b sits
  // only in rows 0..48, so c is taken. The exact search at the same point finds nothing.
  EXPECT_EQ(v.layout->XYAtPos(45, 60, true), c);
  EXPECT_EQ(v.layout->XYAtPos(10, 20, true), a);
  EXPECT_EQ(v.layout->XYAtPos(60, 20, true), b);
  EXPECT_EQ(v.layout->XYAtPos(45, 60, false), nullptr);
}

TEST(Layout, AHiddenObjectIsNotHit) {
  TTestView v(QSize(100, 100));
  TVChannel* cell = v.layout->InsertChannel(1, QPoint(200, 200));
  // At (200, 200) the cell lies wholly outside the 100 x 100 view, and the search skips objects
  // that are not visible.
  EXPECT_FALSE(cell->IsVisible());
  EXPECT_EQ(v.layout->XYAtPos(210, 210, false), nullptr);
  // Show positions are layout positions minus delta, so the cell now shows at (20, 20). Visibility
  // only changes once AdjustBounds recomputes it, hence the call before the second search.
  v.delta = QPoint(180, 180);
  cell->AdjustBounds(1.0);
  EXPECT_EQ(v.layout->XYAtPos(210, 210, false), cell);
}

TEST(Layout, ObjectsAtTheSamePlaceCoexist) {
  TTestView v;
  TVChannel* a = v.layout->InsertChannel(4, QPoint(10, 10));
  // Two cells with the same channel at the same place are both kept, in the layout and in the
  // number index. Freeing one leaves the other, so channel 4 is still found at y = 10.
  TVChannel* b = v.layout->InsertChannel(4, QPoint(10, 10));
  EXPECT_EQ(v.layout->Count(), 2);
  EXPECT_EQ(v.layout->NumSort()->Count(), 2);
  EXPECT_NE(a, b);
  v.layout->FreeItem(a);
  EXPECT_EQ(v.layout->Count(), 1);
  EXPECT_EQ(v.layout->NumSort()->Count(), 1);
  EXPECT_EQ(v.layout->YposOfChannel(4), 10);
}

TEST(Layout, ScalingRoundsHalvesToEvenAndKeepsTheUnscaledPosition) {
  TTestView v;
  TVGraphic* g = Frame(v, 0, 0, 10, 5);
  struct Case {
    TLayRect original;  // left and top in layout units
    double factor;
    int32_t left;
    int32_t top;
  };
  for (const Case& k : {Case{{8, 24, 0, 0}, 1.0, 0, 2},   // 0.5 and 1.5
                        Case{{40, 56, 0, 0}, 1.0, 2, 4},  // 2.5 and 3.5
                        Case{{160, 320, 0, 0}, 2.0, 20, 40}, Case{{160, 320, 0, 0}, 0.5, 5, 10}}) {
    // Left and top are the unscaled value divided by 16 and times the factor, rounded half to
    // even: 40 / 16 = 2.5 gives 2, 56 / 16 = 3.5 gives 4, and 160 / 16 x 0.5 gives 5.
    g->SetOriginalBounds(k.original);
    g->AdjustBounds(k.factor);
    EXPECT_EQ(g->Bounds1().Left, k.left) << k.factor;
    EXPECT_EQ(g->Bounds1().Top, k.top) << k.factor;
  }
  // A frame's extent scales, a cell's does not.
  g->SetOriginalBounds({16, 16, 0, 0});
  g->AdjustBounds(2.0);
  // At factor 2 the unscaled (16, 16) gives (2, 2), and GSize (160, 80), ten by five pixels,
  // doubles to 20 by 10, so Right is 22 and Bottom 12.
  EXPECT_EQ(g->Bounds1(), (TLayRect{2, 2, 22, 12}));
  TVChannel* cell = v.layout->InsertChannel(1, QPoint(10, 10));
  cell->AdjustBounds(2.0);
  // The cell's position doubles to (20, 20), but it keeps its fixed extent of 39 and 49.
  EXPECT_EQ(cell->Bounds1(), (TLayRect{20, 20, 59, 69}));

  // SetXY takes pixels at the view's scale.
  v.SetSizeFactor(1.5);
  // (30, 45) divided by 1.5 is (20, 30) pixels at scale 1, stored times 16 as (320, 480). XY()
  // converts back to the same pixels.
  g->SetXY(QPoint(30, 45));
  EXPECT_EQ(g->OriginalBounds().Left, 320);
  EXPECT_EQ(g->OriginalBounds().Top, 480);
  EXPECT_EQ(g->XY(), QPoint(30, 45));
  // Factors of zero or below leave the current factor of 1.5 in place.
  v.SetSizeFactor(0);  // ignored
  v.SetSizeFactor(-2);
  EXPECT_EQ(v.SizeFactor(), 1.5);
}

TEST(Layout, VisibilityOfUserAndAutomaticLayouts) {
  struct Case {
    QPoint at;
    bool user;
    bool automatic;
  };
  // In a 100 x 100 view a cell spans 40 by 50 pixels. The user layout shows it when any part
  // overlaps, the automatic one only when all of it fits, so (60, 50), ending at (99, 99), passes
  // and (61, 51) does not.
  for (const Case& k : {Case{{0, 0}, true, true}, Case{{80, 0}, true, false}, Case{{-20, -20}, true, false},
                        Case{{200, 200}, false, false}, Case{{60, 50}, true, true}, Case{{61, 51}, true, false}}) {
    TTestView v(QSize(100, 100));
    Owned<TVChannelcoll> automatic(SNew<TVChannelcoll>(16, 16, false, true));
    automatic->SetOwnerview(&v);
    TVChannel* u = v.layout->InsertChannel(1, k.at);
    TVChannel* a = automatic->InsertChannel(1, k.at);
    EXPECT_EQ(u->IsVisible(), k.user) << k.at.x() << "," << k.at.y();
    EXPECT_EQ(a->IsVisible(), k.automatic) << k.at.x() << "," << k.at.y();
    // The user cell's partly-visible flag is expected set in every case, including the cell at
    // (200, 200) that is not visible.
    EXPECT_TRUE(u->IsPartlyvisible);
  }
  // An automatic cell that leaves the view is partly visible while a corner
  // is still inside.
  TTestView v(QSize(100, 100));
  Owned<TVChannelcoll> automatic(SNew<TVChannelcoll>(16, 16, false, true));
  automatic->SetOwnerview(&v);
  TVChannel* a = automatic->InsertChannel(1, QPoint(0, 0));
  ASSERT_TRUE(a->IsVisible());
  // With delta (20, 0) the cell shows at -20..19 across: no longer wholly inside, yet its right
  // half still is.
  v.delta = QPoint(20, 0);
  a->AdjustBounds(1.0);
  EXPECT_FALSE(a->IsVisible());
  EXPECT_TRUE(a->IsPartlyvisible);
  EXPECT_EQ(a->ShowBounds(), (TLayRect{-20, 0, 19, 49}));
  // At delta 50 the cell shows at -50..-11 across, wholly outside the view.
  v.delta = QPoint(50, 0);
  a->AdjustBounds(1.0);
  EXPECT_TRUE(a->IsPartlyvisible);  // was not visible before: unchanged
}

TEST(Layout, HitTestAtEveryHandleAndJustOutsideTheEdges) {
  TTestView v;
  TVGraphic* g = Frame(v, 100, 100, 40, 30);
  ASSERT_EQ(g->ShowBounds(), (TLayRect{100, 100, 140, 130}));
  struct Case {
    int x;
    int y;
    THitResult marks;    // with size marks
    THitResult noMarks;  // without
  };
  const Case cases[] = {
      {120, 115, HR_Client, HR_Client},            // inside
      {140, 130, HR_BottomRight, HR_BottomRight},  // the corner itself (outside)
      {135, 125, HR_BottomRight, HR_Client},       // inside, within 5 of the corner
      {144, 134, HR_BottomRight, HR_BottomRight},  // outside, last pixel of the handle
      {145, 130, HR_None, HR_None},                // one past the handle
      {140, 135, HR_None, HR_None},
      {100, 100, HR_TopLeft, HR_Client},
      {95, 95, HR_TopLeft, HR_TopLeft},
      {94, 100, HR_None, HR_None},
      {140, 100, HR_TopRight, HR_TopRight},
      {139, 100, HR_TopRight, HR_Client},
      {100, 130, HR_BottomLeft, HR_BottomLeft},
      {100, 129, HR_BottomLeft, HR_Client},
      {120, 99, HR_None, HR_None},   // just above the top edge
      {120, 130, HR_None, HR_None},  // just below the bottom edge
      {99, 115, HR_None, HR_None},   // just left of the left edge
      {140, 115, HR_None, HR_None},  // just right of the right edge
  };
  // The same points run with and without size marks. Marks add the inner part of each corner
  // handle, so (135, 125) and (100, 100) hit a corner only with marks. The outer part, reaching
  // from (95, 95) to (144, 134) here, hits in both modes.
  for (bool marks : {true, false}) {
    g->SetSizeMarks(marks);
    for (const Case& k : cases)
      EXPECT_EQ(g->HitTest(QPoint(k.x, k.y)), marks ? k.marks : k.noMarks)
          << k.x << "," << k.y << (marks ? " with" : " without") << " size marks";
  }
  g->SetSizeMarks(true);
  // With marks the full hit rectangle grows the bounds by 5 on each side, 100..140 becoming
  // 95..145. The edge handles and HR_None give empty rectangles.
  EXPECT_EQ(g->HitRect(HR_Full), (TLayRect{95, 95, 145, 135}));
  for (THitResult none : {HR_None, HR_Top, HR_Right, HR_Bottom, HR_Left})
    EXPECT_TRUE(g->HitRect(none).IsEmpty()) << int(none);
  g->SetSizeMarks(false);
  EXPECT_EQ(g->HitRect(HR_Full), (TLayRect{100, 100, 140, 130}));
}

TEST(Layout, ExtentTakesInTheGraphicsLayout) {
  TTestView v;
  // An empty layout reports no extent: UpdateBounds returns false and the maxima stay 0.
  EXPECT_FALSE(v.layout->UpdateBounds());
  EXPECT_EQ(v.layout->MaxVertical(), 0);
  v.layout->InsertChannel(1, QPoint(10, 20));
  v.layout->SetGRObjects(SNew<TVChannelcoll>(16, 16, true, false));
  TVGraphic* g = v.layout->InsertGraphic(GK_Single, QPoint(-5, 100));
  // Once a graphics layout is set, InsertGraphic places new graphics there rather than among the
  // cells.
  EXPECT_EQ(g->OwnerColl, v.layout->GRObjects());
  g->GSize = QPoint(16 * 300, 16 * 10);
  g->AdjustBounds(1.0);
  EXPECT_TRUE(v.layout->UpdateBounds());
  // The extent spans both layouts: top 20 comes from the cell and left -5 from the frame. Bottom
  // 100 + 10 and right -5 + 300 come from the frame's 300 x 10 size, and the cell's own bottom 69
  // and right 49 lie inside those.
  EXPECT_EQ(v.layout->MinVertical(), 20);
  EXPECT_EQ(v.layout->MinHorisontal(), -5);
  EXPECT_EQ(v.layout->MaxVertical(), 110);
  EXPECT_EQ(v.layout->MaxHorisontal(), 295);
}

TEST(Layout, MovingRenumberingAndFreeingKeepLayoutAndIndexRight) {
  TTestView v;
  TVChannel* a = v.layout->InsertChannel(1, QPoint(0, 0));
  TVChannel* b = v.layout->InsertChannel(2, QPoint(50, 0));
  TVGraphic* g = v.layout->InsertGraphic(GK_Text, QPoint(0, 200));
  v.layout->SetChanged(false);
  // MoveObject re-sorts the layout by (top, left) and raises Changed, which was cleared just
  // before so the change can be seen.
  v.layout->MoveObject(a, QPoint(100, 10));
  EXPECT_TRUE(v.layout->Changed());
  EXPECT_EQ(a->XY(), QPoint(100, 10));
  EXPECT_EQ(v.layout->Object(0), b);  // b is now first by (top, left)
  EXPECT_EQ(v.layout->Object(1), a);

  // SetChId renumbers the cell and its entry in the number index, so 9 is found at a's y of 10.
  // The old number 1 is no longer found, which YposOfChannel reports as 0.
  v.layout->SetChId(a, 9);
  EXPECT_EQ(a->Channel(), 9);
  EXPECT_EQ(v.layout->YposOfChannel(9), 10);
  EXPECT_EQ(v.layout->YposOfChannel(1), 0);
  // ChannelAt(i) is the channel of the i-th object in layout order: b, then a, then the graphic.
  // The graphic, like an index out of range, gives 0.
  EXPECT_EQ(v.layout->ChannelAt(1), 9);
  EXPECT_EQ(v.layout->ChannelAt(2), 0);  // the graphic
  EXPECT_EQ(v.layout->ChannelAt(3), 0);
  EXPECT_EQ(v.layout->ChannelAt(-1), 0);
  v.layout->SetChId(g, 5);  // not a cell: nothing
  EXPECT_EQ(v.layout->YposOfChannel(5), 0);

  // An object of another layout is not freed; the changed flag is set anyway.
  Owned<TVChannelcoll> other(SNew<TVChannelcoll>(16, 16, true, true));
  TVChannel* foreign = other->InsertChannel(3, QPoint(0, 0));
  v.layout->SetChanged(false);
  v.layout->FreeItem(foreign);
  EXPECT_TRUE(v.layout->Changed());
  EXPECT_EQ(other->Count(), 1);
  EXPECT_EQ(other->Object(0), foreign);

  v.layout->FreeItem(b);
  // Freeing b leaves a and the graphic and drops channel 2 from the index.
  EXPECT_EQ(v.layout->Count(), 2);
  EXPECT_EQ(v.layout->YposOfChannel(2), 0);
  v.layout->RemoveAll();
  EXPECT_TRUE(v.layout->Changed());
  EXPECT_EQ(v.layout->Count(), 0);
  EXPECT_EQ(v.layout->NumSort()->Count(), 0);
  // Changed was true before this call and is expected false after it, so RemoveAll on an empty
  // layout sets the flag rather than only raising it.
  v.layout->RemoveAll();
  EXPECT_FALSE(v.layout->Changed());
}

TEST(Layout, GraphicPropertiesInAndOutsideAView) {
  Owned<TVChannelcoll> loose(SNew<TVChannelcoll>(16, 16, true, false));
  TVGraphic* g = loose->InsertGraphic(GK_Text, QPoint(0, 0));
  // A graphic in a layout without a view gets these defaults: text TEXT, font size -12, opaque
  // white in front and 0 behind.
  EXPECT_EQ(g->Text(), QStringLiteral("TEXT"));
  EXPECT_EQ(g->FontSize(), -12);
  EXPECT_EQ(g->FrontColor(), 0xFFFFFFFFu);
  EXPECT_EQ(g->BackColor(), 0u);
  g->SetFontSize(14);  // outside a view the sign is kept
  EXPECT_EQ(g->FontSize(), 14);
  g->SetKind(GK_Double);
  EXPECT_EQ(g->Kind(), GK_Double);

  TTestView v;
  v.background = QColor(10, 20, 30);
  TVGraphic* t = v.layout->InsertGraphic(GK_Text, QPoint(10, 10));
  // In a view the back colour starts as the view's background with full alpha; 10, 20 and 30 are
  // 0A, 14 and 1E in hex.
  EXPECT_EQ(t->BackColor(), 0xFF0A141Eu);  // the view's background, opaque
  t->AdjustBounds(1.0);
  // The width is taken from the bounds of the default text, to compare against the longer text set
  // next.
  const int32_t widthOfPlaceholder = t->Bounds1().Right - t->Bounds1().Left;
  t->SetText(QStringLiteral("A much longer label"));
  EXPECT_GT(t->Bounds1().Right - t->Bounds1().Left, widthOfPlaceholder);
  const int32_t height12 = t->Bounds1().Bottom - t->Bounds1().Top;
  t->SetFontSize(24);  // in a view held negative, the extent follows
  EXPECT_EQ(t->FontSize(), -24);
  EXPECT_EQ(t->ShowFontSize, -24);
  EXPECT_GT(t->Bounds1().Bottom - t->Bounds1().Top, height12);
  t->SetFontSize(-24);  // same size: nothing
  EXPECT_EQ(t->FontSize(), -24);
  // A font's pixel size is copied in negative form, 9 becoming -9, matching how sizes are held in
  // a view.
  t->CopyFontProps([] {
    QFont f;
    f.setPixelSize(9);
    return f;
  }());
  EXPECT_EQ(t->FontSize(), -9);

  // Resizing keeps a frame at two pixels (32 units) at least.
  TVGraphic* f = v.layout->InsertGraphic(GK_Single, QPoint(0, 0));
  // Size changes come in whole pixels, 16 units each, and each axis is held at 32 or more, so a
  // grow of 1 and a shrink of 3 both end at 32.
  f->IncSize(QPoint(1, -3));
  EXPECT_EQ(f->GSize, QPoint(32, 32));
  // From (32, 32), 10 and 5 pixels add 160 and 80 units, giving (192, 112).
  f->IncSize(QPoint(10, 5));
  EXPECT_EQ(f->GSize, QPoint(192, 112));
  v.SetSizeFactor(2.0);
  // At scale 2, ten pixels are five unscaled ones, 80 units, so x goes from 192 to 272.
  f->IncSize(QPoint(10, 0));  // pixels at scale 2
  EXPECT_EQ(f->GSize, QPoint(272, 112));
}

}  // namespace
}  // namespace vela::testing
