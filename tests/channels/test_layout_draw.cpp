// Drawing of graphics into the view's bitmap and the partial redraws.
#include <gtest/gtest.h>

#include "ChannelFixtures.h"

namespace vela::testing {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kFront = 0xFFFF8000;  // orange

TVGraphic* Frame(TTestView& v, int x, int y, int w, int h) {
  TVGraphic* g = v.layout->InsertGraphic(GK_Single, QPoint(x, y));
  g->GSize = QPoint(w * 16, h * 16);
  g->SetFrontColor(kFront);
  g->AdjustBounds(1.0);
  return g;
}

QRgb At(const TTestView& v, int x, int y) { return v.bitmap.pixel(x, y); }

TEST(LayoutDraw, AFrameIsAOnePixelLineAlongItsBounds) {
  TTestView v;
  for (TVGrKind kind : {GK_Single, GK_Double, GK_UserChar}) {
    v.bitmap.fill(kBlack);
    TVGraphic* g = Frame(v, 20, 30, 10, 6);  // pixels 20..29, 30..35
    g->SetKind(kind);
    g->MakeContent();
    for (QPoint p : {QPoint(20, 30), QPoint(29, 30), QPoint(20, 35), QPoint(29, 35), QPoint(25, 30), QPoint(20, 33)})
      EXPECT_EQ(At(v, p.x(), p.y()), kFront) << p.x() << "," << p.y() << " kind " << int(kind);
    for (QPoint p : {QPoint(25, 33), QPoint(30, 30), QPoint(19, 30), QPoint(25, 36), QPoint(25, 29)})
      EXPECT_EQ(At(v, p.x(), p.y()), kBlack) << p.x() << "," << p.y() << " kind " << int(kind);
    v.layout->FreeItem(g);
  }
}

TEST(LayoutDraw, AnEditedFrameIsStippledWithHalfTransparentHandles) {
  TTestView v;
  TVGraphic* g = Frame(v, 20, 30, 40, 30);  // pixels 20..59, 30..59
  v.bitmap.fill(QColor(0, 0, 255));
  g->SetSizeMarks(true);
  g->SetEditing(true);  // draws
  // Along the top edge (between the handles): black, front, black, ...
  // counted from the top-left corner.
  for (int x = 26; x < 54; ++x) EXPECT_EQ(At(v, x, 30), (x - 20) % 2 == 0 ? kBlack : kFront) << x;
  // Round the corner the alternation goes on: (59, 30) is the 40th pixel.
  EXPECT_EQ(At(v, 59, 30), kFront);
  EXPECT_EQ(At(v, 59, 31), kBlack);
  EXPECT_EQ(At(v, 59, 32), kFront);
  EXPECT_EQ(At(v, 40, 45), qRgb(0, 0, 255));  // inside untouched
  // The bottom-right handle covers 55..64 both ways; its far corner lies
  // outside the frame and blends half green into the blue.
  const QRgb handle = At(v, 64, 64);
  EXPECT_EQ(qRed(handle), 0);
  EXPECT_NEAR(qGreen(handle), 127, 1);
  EXPECT_NEAR(qBlue(handle), 128, 1);
  EXPECT_EQ(At(v, 65, 65), qRgb(0, 0, 255));  // just outside the handle
  EXPECT_EQ(At(v, 60, 60), qRgb(0, 0, 255));  // inside the handle square only its frame is drawn
}

TEST(LayoutDraw, ATextFillsItsBackAndWritesInTheFrontColour) {
  TTestView v;
  v.bitmap.fill(kBlack);
  TVGraphic* t = v.layout->InsertGraphic(GK_Text, QPoint(50, 40));
  t->SetBackColor(0xFF204060);
  t->SetFrontColor(0x80FFFF00);  // the text is drawn opaque whatever the alpha
  t->SetText(QStringLiteral("Stage"));
  t->SetFontSize(-30);
  t->AdjustBounds(1.0);
  t->MakeContent();
  const TLayRect b = t->ShowBounds();
  ASSERT_FALSE(b.IsEmpty());
  int front = 0;
  int back = 0;
  for (int y = b.Top; y < b.Bottom; ++y)
    for (int x = b.Left; x < b.Right; ++x) {
      const QRgb p = At(v, x, y);
      if (p == 0xFF204060) ++back;
      if (p == 0xFFFFFF00) ++front;
    }
  EXPECT_GT(front, 10);
  EXPECT_GT(back, front);
  // Nothing outside the bounds.
  for (int x = b.Left - 1; x <= b.Right; ++x) {
    EXPECT_EQ(At(v, x, b.Top - 1), kBlack) << x;
    EXPECT_EQ(At(v, x, b.Bottom), kBlack) << x;
  }
}

TEST(LayoutDraw, ARedrawClearsOnlyItsAreaAndSkipsTheHiddenObject) {
  TTestView v;
  TVGraphic* g = Frame(v, 20, 20, 30, 30);
  TVChannel* cell = v.layout->InsertChannel(1, QPoint(100, 20));
  v.bitmap.fill(QColor(200, 200, 200));
  const QRect defaultClip = v.ClipRect();
  const int before = v.invalidations;
  v.InvalidateArea(TLayRect{10, 10, 60, 60}, g);
  EXPECT_EQ(v.invalidations, before + 1);
  EXPECT_EQ(At(v, 20, 20), kBlack);  // the hidden frame is not drawn again
  EXPECT_EQ(At(v, 59, 59), kBlack);
  EXPECT_EQ(At(v, 60, 60), qRgb(200, 200, 200));
  EXPECT_EQ(At(v, 110, 30), qRgb(200, 200, 200));  // the cell lies outside the area
  EXPECT_EQ(v.ClipRect(), defaultClip);

  v.cellsDrawn.clear();
  v.InvalidateArea(TLayRect{0, 0, 400, 300});
  EXPECT_EQ(At(v, 20, 20), kFront);
  EXPECT_EQ(v.cellsDrawn, (std::vector<uint16_t>{1}));
  EXPECT_EQ(At(v, 110, 30), v.cellColor.rgb());
  EXPECT_EQ(At(v, 0, 0), qRgb(200, 200, 200));  // the one-pixel margin is never drawn
  (void)cell;
}

TEST(LayoutDraw, DraggingRedrawsWhereTheObjectWasAndIs) {
  TTestView v;
  TVGraphic* g = Frame(v, 20, 20, 30, 30);
  v.bitmap.fill(kBlack);
  v.SetEdLayMode(true);
  v.EdChanColl()->Add(g, CT_Null);
  v.bitmap.setPixel(300, 200, qRgb(1, 2, 3));  // far away from the drag
  ASSERT_EQ(v.CheckDragMode(g, 30, 30), HR_Client);
  v.DragEdObjects(40, 0);
  EXPECT_EQ(At(v, 20, 20), kBlack);  // no trail where it was
  EXPECT_EQ(At(v, 60, 20), kBlack);  // the stipple starts black
  EXPECT_EQ(At(v, 61, 20), kFront);
  EXPECT_EQ(At(v, 300, 200), qRgb(1, 2, 3));
}

}  // namespace
}  // namespace vela::testing
