// The channel view control as a real widget: its automatic layouts, the
// level texts and bars it shows, selection by mouse, the right-button level
// change, wheel and keys, scrolling and the partial redraw of levels.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <array>
#include <memory>
#include <set>

#include "ChannelFixtures.h"
#include "ViewTestSupport.h"
#include "channels/ChannelView.h"

namespace vela::testing {
namespace {

// Fixture for the bare channel view: a 300 x 300 view beside a vertical scroll bar in a 320-pixel
// host, with the horizontal bar hidden, reading its levels from a 512-byte array.
class ChannelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<QWidget>();
    host->resize(320, 300);
    vbar = new QScrollBar(Qt::Vertical, host.get());
    vbar->setGeometry(300, 0, 20, 300);
    hbar = new QScrollBar(Qt::Horizontal, host.get());
    hbar->hide();
    view = new TChannelview(nullptr, host.get(), QRect(0, 0, 300, 300), nullptr, vbar, hbar, 0);
    // Channel n reads levels[n - 1]: levels[2] is channel 3 and levels[5] is channel 6 in the
    // tests below.
    view->SetField(levels);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }

  // MaxChan channels in cells of the view's default height and Width.
  void Channels(uint16_t MaxChan, int Width = 30) {
    view->SetMaxChan(MaxChan);
    view->SetChansize(QSize(Width, view->Chansize().height()));
  }
  int CellHeight() const { return view->Chansize().height(); }
  QPoint Centre(uint16_t C) const { return CellRect(*view, C).center(); }
  // The colour of the name band of channel C, at its left edge.
  QRgb NameBand(uint16_t C) {
    const QRect r = CellRect(*view, C);
    return Screen(view).pixel(r.left() + 1, r.top() + 1) & 0xFFFFFF;
  }
  std::vector<uint16_t> Selected() const {
    std::vector<uint16_t> held;
    view->Activechans()->ForEach([&held](const TChanEntry& e) { held.push_back(e.Channel); });
    return held;
  }

  ViewCollectionScope viewCollection;
  std::array<uint8_t, 512> levels{};
  std::unique_ptr<QWidget> host;
  QScrollBar* vbar = nullptr;
  QScrollBar* hbar = nullptr;
  TChannelview* view = nullptr;
};

constexpr QRgb kSelectedBand = 0x008000;
constexpr QRgb kNameBand = 0x808080;

// Cells per row are the whole cells that fit the width, at least one: 300 / 30 = 10, 299 / 30 = 9,
// 330 / 30 = 11, and a 30-pixel cell in a 20-pixel view still gets a row of its own. With 10 a
// row, 512 channels need 52 rows and channel 512 sits in column 511 % 10 = 1, at left 30.
TEST_F(ChannelViewTest, CellsFlowIntoRowsThatFitTheWidth) {
  struct Case {
    int viewWidth, cellWidth, perRow;
  };
  for (const Case c : {Case{300, 30, 10}, Case{299, 30, 9}, Case{330, 30, 11}, Case{20, 30, 1}}) {
    view->resize(c.viewWidth, 300);
    Channels(512, c.cellWidth);
    const TVChannelcoll* cells = view->Channels();
    ASSERT_EQ(cells->Count(), 512);
    std::set<int> tops;
    for (int i = 0; i < cells->Count(); ++i) tops.insert(cells->Object(i)->Bounds1().Top);
    const int rows = (512 + c.perRow - 1) / c.perRow;
    EXPECT_EQ(static_cast<int>(tops.size()), rows) << c.viewWidth;
    // Channel perRow + 1 starts the second row; the last channel ends the last one.
    const TLayRect second = CellOf(*view, static_cast<uint16_t>(c.perRow + 1))->Bounds1();
    EXPECT_EQ(second.Left, 0);
    EXPECT_EQ(second.Top, c.perRow == 512 ? 0 : CellHeight());
    const TLayRect last = CellOf(*view, 512)->Bounds1();
    EXPECT_EQ(last.Left, ((512 - 1) % c.perRow) * c.cellWidth) << c.viewWidth;
    EXPECT_EQ(last.Top, (rows - 1) * CellHeight());
    // Bounds are inclusive at both ends, so the width is Right - Left + 1.
    EXPECT_EQ(last.Right - last.Left + 1, c.cellWidth);
  }
}

// The packed layout shows, in channel order, the channels with a level (3), the selected ones (5)
// and those the event accepts (multiples of 10); without the event it shows all 40. The
// selected-only layout keeps just 5.
TEST_F(ChannelViewTest, PackedLayoutShowsWhatTheEventSelectsAndWhatHasALevel) {
  Channels(40);
  view->SetLayoutId(LI_Packed);
  EXPECT_EQ(view->Channels()->Count(), 40) << "without the event, every channel";
  levels[2] = 7;                                  // channel 3 has a level
  view->Activechans()->AddChannelName(5, false);  // channel 5 is selected
  view->SetOnChannelInPacked([](uint16_t c) { return c % 10 == 0; });
  std::vector<uint16_t> shown;
  for (int i = 0; i < view->Channels()->Count(); ++i) shown.push_back(view->Channels()->ChannelAt(i));
  EXPECT_EQ(shown, (std::vector<uint16_t>{3, 5, 10, 20, 30, 40}));
  view->SetLayoutId(LI_SelectedOnly);
  EXPECT_EQ(view->Channels()->Count(), 1);
  EXPECT_EQ(view->Channels()->ChannelAt(0), 5);
}

TEST_F(ChannelViewTest, OneCellShowsItsLevelInEachFormat) {
  Channels(16, 40);
  struct Case {
    uint8_t level;
    TChanFormat format;
    const char* text;
  };
  // Hex uses two upper-case digits, so 1 reads "01"; in percent 1 of 255 is about 0.39 % and reads
  // "0", and 128 is about 50.2 % and reads "50".
  const Case cases[] = {
      {255, CHF_Dec, "255"}, {255, CHF_Hex, "FF"}, {255, CHF_Pros, "100"}, {1, CHF_Dec, "1"},
      {1, CHF_Hex, "01"},    {1, CHF_Pros, "0"},   {128, CHF_Hex, "80"},   {128, CHF_Pros, "50"},
  };
  for (const Case& c : cases) {
    levels[0] = c.level;
    view->SetChanformat(c.format);
    view->PaintLevels();
    const QImage shown = ShownLevelInk(*view, 1);
    EXPECT_EQ(shown, InkOfText(QString::fromLatin1(c.text), view->font(), view->ChLevelColor(), view->ChLevelBk()))
        << int(c.level) << " in format " << int(c.format) << " should read " << c.text;
  }
  levels[0] = 0;
  for (TChanFormat format : {CHF_Dec, CHF_Hex, CHF_Pros}) {
    view->SetChanformat(format);
    view->PaintLevels();
    EXPECT_TRUE(ShownLevelInk(*view, 1).isNull()) << "level 0 shows no text, format " << int(format);
  }
}

// Changing one level must repaint only the level text strip at the bottom of that cell: every
// differing pixel of the bitmap has to lie in the last font-height rows of channel 6's cell.
TEST_F(ChannelViewTest, ALevelChangeRedrawsOnlyThatCellsLevelPart) {
  Channels(64);
  levels.fill(40);
  view->PaintLevels();
  // copy() keeps the pixels from before the change apart from the bitmap the next PaintLevels
  // draws into.
  const QImage before = view->GrafBitmap().copy();
  levels[5] = 200;
  view->PaintLevels();
  const QImage after = view->GrafBitmap();
  const QRect cell = CellRect(*view, 6);
  const int th = QFontMetrics(view->font()).height();
  const QRect levelPart(cell.left(), cell.bottom() + 1 - th, cell.width(), th);
  QRect changed;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_TRUE(levelPart.contains(changed))
      << "changed " << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
}

// With bars on, a cell is four text lines plus 2 pixels high; the bar fills from the bottom of the
// space between the name band and the level box, so 255 reaches both test points, 128 only the
// lower one and 0 neither.
TEST_F(ChannelViewTest, BarsGrowAndShrinkWithTheLevel) {
  Channels(16, 40);
  view->SetShowGraph(true);
  const int th = QFontMetrics(view->font()).height();
  EXPECT_EQ(CellHeight(), 4 * th + 2) << "the bar takes two more lines";
  const QRect cell = CellRect(*view, 2);
  // The bar's column at the cell's middle, just above the level box and
  // just below the name band.
  const QPoint low(cell.center().x(), cell.bottom() - th);
  const QPoint high(cell.center().x(), cell.top() + th);
  levels[1] = 255;
  view->PaintLevels();
  EXPECT_EQ(Screen(view).pixel(low) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(Screen(view).pixel(high) & 0xFFFFFF, 0xFFFF00u);
  levels[1] = 128;
  view->PaintLevels();
  EXPECT_EQ(Screen(view).pixel(low) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(Screen(view).pixel(high) & 0xFFFFFF, 0u) << "the top half went back to the background";
  levels[1] = 0;
  view->PaintLevels();
  EXPECT_EQ(Screen(view).pixel(low) & 0xFFFFFF, 0u);
}

// A view on a screen of device pixel ratio 2.
class TSharpChannelview : public TChannelview {
 public:
  using TChannelview::TChannelview;

 protected:
  // Forces a device pixel ratio of 2 whatever the real screen, so the bitmap is drawn at twice the
  // size.
  qreal BitmapPixelRatio() const override { return 2.0; }
};

// The pixels of Image's rectangle R whose colour is not Background, as a bounding rectangle.
QRect InkBounds(const QImage& Image, const QRect& R, QRgb Background) {
  QRect ink;
  for (int y = R.top(); y <= R.bottom(); ++y)
    for (int x = R.left(); x <= R.right(); ++x)
      if ((Image.pixel(x, y) & 0xFFFFFF) != (Background & 0xFFFFFF)) ink |= QRect(x, y, 1, 1);
  return ink;
}

// At a pixel ratio of 2 the bitmap has twice the width and height, the bars are the exact 2 x 2
// doubling of the plain ones, and the level texts occupy the doubled place of the plain texts.
TEST_F(ChannelViewTest, OnAScreenOfPixelRatioTwoTheBitmapHasEveryDevicePixelAndTheSameLayout) {
  Channels(16, 40);
  view->SetShowGraph(true);
  auto* sharp = new TSharpChannelview(nullptr, host.get(), QRect(0, 0, 300, 300), nullptr, vbar, hbar, 0);
  sharp->SetField(levels);
  sharp->SetMaxChan(16);
  sharp->SetChansize(view->Chansize());
  sharp->SetShowGraph(true);
  sharp->show();
  levels[1] = 255;  // channel 2: a full bar
  levels[4] = 128;  // channel 5: half a bar
  view->PaintLevels();
  sharp->PaintLevels();
  const QImage& one = view->GrafBitmap();
  const QImage& two = sharp->GrafBitmap();
  ASSERT_EQ(two.size(), one.size() * 2);
  EXPECT_EQ(two.devicePixelRatio(), 2.0);

  // The bars, filled straight into the pixels: every yellow pixel between
  // the name band and the level box of the plain bitmap is two by two yellow
  // pixels of the sharp one, and no more.
  const int th = QFontMetrics(view->font()).height();
  for (uint16_t channel : {2, 5}) {
    SCOPED_TRACE(channel);
    const QRect cell = CellRect(*view, channel);
    const QRect bars(cell.left(), cell.top() + th, cell.width(), cell.height() - 2 * th);
    int yellowOne = 0;
    int yellowTwo = 0;
    // Counts the yellow pixels in the doubled bar area of the sharp bitmap; a count of four per
    // plain yellow pixel shows no extra yellow beyond the doubled blocks.
    for (int y = 2 * bars.top(); y <= 2 * bars.bottom() + 1; ++y)
      for (int x = 2 * bars.left(); x <= 2 * bars.right() + 1; ++x)
        yellowTwo += (two.pixel(x, y) & 0xFFFFFF) == 0xFFFF00u;
    for (int y = bars.top(); y <= bars.bottom(); ++y)
      for (int x = bars.left(); x <= bars.right(); ++x) {
        if ((one.pixel(x, y) & 0xFFFFFF) != 0xFFFF00u) continue;
        ++yellowOne;
        for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
          ASSERT_EQ(two.pixel(2 * x + d.x(), 2 * y + d.y()) & 0xFFFFFF, 0xFFFF00u) << x << "," << y;
      }
    EXPECT_GT(yellowOne, 0);
    EXPECT_EQ(yellowTwo, 4 * yellowOne);
  }

  // The level parts, copied from the level strips, sit where they sit on a
  // plain screen.
  for (uint16_t channel : {2, 5}) {
    SCOPED_TRACE(channel);
    const QRect cell = CellRect(*view, channel);
    const QRect levelPart(cell.left(), cell.bottom() + 1 - th, cell.width(), th);
    // Only the bounds of the text ink are compared, as a font drawn at twice the size need not
    // double each glyph pixel for pixel.
    const QRect plain = InkBounds(one, levelPart, view->ChBackColor().rgb());
    const QRect doubled =
        InkBounds(two, QRect(levelPart.topLeft() * 2, levelPart.size() * 2), view->ChBackColor().rgb());
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(doubled, QRect(plain.topLeft() * 2, plain.size() * 2));
  }
  // The sharp view is a child of the host and is deleted here, so only the fixture's own view is
  // left when the host goes.
  delete sharp;
}

// A click selects a channel alone, Shift+click extends from it to 6, a click on a selected cell
// deselects only that one, and a double click selects its channel alone or clears the selection on
// empty space; the name band follows at once.
TEST_F(ChannelViewTest, ClicksSelectToggleAndExtend) {
  Channels(24);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Centre(3));
  EXPECT_EQ(Selected(), (std::vector<uint16_t>{3}));
  EXPECT_EQ(NameBand(3), kSelectedBand) << "the cell shows it at once";
  QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, Centre(6));
  EXPECT_EQ(Selected(), (std::vector<uint16_t>{3, 4, 5, 6}));
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, Centre(4));
  EXPECT_EQ(Selected(), (std::vector<uint16_t>{3, 5, 6})) << "a click on a selected cell deselects it";
  EXPECT_EQ(NameBand(4), kNameBand);
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, Centre(12));
  EXPECT_EQ(Selected(), (std::vector<uint16_t>{12})) << "a double click selects that channel alone";
  // Below the last row there is no cell.
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 290));
  EXPECT_TRUE(Selected().empty()) << "a double click on empty space clears the selection";
  EXPECT_EQ(NameBand(12), kNameBand);
}

// A right press does nothing until the pointer moves 8 pixels; from then on the pointer is
// trapped, put back at that point after every move, and the joystick level adds up the vertical
// movement since the trap began: 10 up gives 10, then 4 down gives 6.
TEST_F(ChannelViewTest, RightDragUpwardRaisesTheSelectedLevels) {
  Channels(24);
  levels[0] = 100;
  levels[1] = 100;
  view->Activechans()->AddChannelName(1, false);
  const QPoint press = Centre(8);
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, press);
  // Beyond the threshold the trap starts; it puts the pointer back there
  // after every move.
  const QPoint trap = press + QPoint(0, -8);
  QTest::mouseMove(view, trap);
  EXPECT_TRUE(view->InMousetrap());
  EXPECT_EQ(levels[0], 100) << "starting the trap changes nothing";
  QTest::mouseMove(view, trap + QPoint(0, -10));
  EXPECT_EQ(view->Activechans()->Joylevel(), 10);
  // The step takes the room left above the level, 255 - 100 = 155, times joystick + 1 = 11, over
  // 256: 1705 / 256 = 6, so 106.
  EXPECT_EQ(levels[0], 106) << "100 + (155 x 11) div 256";
  EXPECT_EQ(levels[1], 100) << "only the selected channel";
  QTest::mouseMove(view, trap + QPoint(7, 0));  // sideways only: no change
  EXPECT_EQ(view->Activechans()->Joylevel(), 10);
  QTest::mouseMove(view, trap + QPoint(0, 4));
  EXPECT_EQ(view->Activechans()->Joylevel(), 6);
  // The same rule from 106: 149 x 7 = 1043, / 256 = 4, so 110 even though the joystick fell from
  // 10 to 6.
  EXPECT_EQ(levels[0], 110) << "106 + (149 x 7) div 256: the step moves the level reached";
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, trap);
  EXPECT_FALSE(view->InMousetrap());
}

// Shift+wheel grows or shrinks the cells by one pixel per notch in both directions, Ctrl+wheel
// does nothing, and a plain notch towards the user scrolls one row down, with the scroll bar
// following.
TEST_F(ChannelViewTest, ShiftWheelSizesTheCellsOtherModifiersDoNothing) {
  Channels(512);
  const QSize size = view->Chansize();
  const QPoint at(50, 50);
  Wheel(view, at, 2, Qt::ShiftModifier);
  EXPECT_EQ(view->Chansize(), size + QSize(2, 2));
  Wheel(view, at, -1, Qt::ShiftModifier);
  EXPECT_EQ(view->Chansize(), size + QSize(1, 1));
  Wheel(view, at, 1, Qt::ControlModifier);
  EXPECT_EQ(view->Chansize(), size + QSize(1, 1));
  EXPECT_EQ(view->Delta(), QPoint(0, 0));
  // A notch towards the user scrolls down by one row.
  Wheel(view, at, -1);
  EXPECT_EQ(view->Delta(), QPoint(0, view->Chansize().height()));
  EXPECT_EQ(vbar->value(), view->Delta().y());
}

// Down and Up scroll one row, with Shift one pixel; PageDown and PageUp scroll a page; Left and
// Right leave this automatic layout unscrolled.
TEST_F(ChannelViewTest, KeysScrollVerticallyOnlyInAnAutomaticLayout) {
  Channels(512);
  const int h = CellHeight();
  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    int expectedTop;
  };
  // A page is the number of whole rows that fit the view's height, in pixels.
  const int page = h * (view->height() / h);
  const Step steps[] = {
      {Qt::Key_Down, Qt::NoModifier, h},         {Qt::Key_Down, Qt::ShiftModifier, h + 1},
      {Qt::Key_Up, Qt::ShiftModifier, h},        {Qt::Key_PageDown, Qt::NoModifier, h + page},
      {Qt::Key_Right, Qt::NoModifier, h + page}, {Qt::Key_Left, Qt::NoModifier, h + page},
      {Qt::Key_PageUp, Qt::NoModifier, h},       {Qt::Key_Up, Qt::NoModifier, 0},
  };
  for (const Step& s : steps) {
    QTest::keyClick(view, static_cast<Qt::Key>(s.key), s.modifiers);
    EXPECT_EQ(view->Delta(), QPoint(0, s.expectedTop)) << "key " << s.key;
  }
}

// A view exactly ten rows high scrolled to the end must show the last row whole, so channel 512 is
// visible and can be hit.
TEST_F(ChannelViewTest, TheLastRowCanBeScrolledFullyIntoView) {
  // A view that holds exactly ten rows.
  Channels(512);
  const int h = CellHeight();
  view->resize(300, 10 * h);
  vbar->setValue(vbar->maximum());
  const QRect last = CellRect(*view, 512);
  EXPECT_LE(last.bottom(), view->height() - 1);
  EXPECT_TRUE(CellOf(*view, 512)->IsVisible());
  EXPECT_EQ(view->ChanAtPos(last.center().x(), last.center().y(), false), 512);
}

// Five and a half rows are shown: a point in the cut sixth row finds no channel, and the visible
// range is the five whole rows of ten, channels 1 to 50.
TEST_F(ChannelViewTest, HitTestLeavesOutPartlyVisibleCells) {
  Channels(512);
  const int h = CellHeight();
  view->resize(300, 5 * h + h / 2);  // the sixth row is cut
  EXPECT_EQ(view->ChanAtPos(Centre(1).x(), Centre(1).y(), false), 1);
  EXPECT_EQ(view->ChanAtPos(5, 5 * h + 2, false), 0) << "cut cell";
  EXPECT_EQ(view->ChanAtPos(Centre(12).x(), Centre(12).y(), false), 12);
  uint16_t first = 0, last = 0;
  view->GetMinMaxVisible(first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 50);
  vbar->setValue(h);  // one row down
  EXPECT_EQ(view->ChanAtPos(Centre(11).x(), Centre(11).y(), false), 11);
  // After one row down, the point 2 pixels from the top lies in channel 11, now first in the top
  // row.
  EXPECT_EQ(view->ChanAtPos(5, 2, false), 11);
}

// Selecting a channel far below the view scrolls it into sight, its cell within two rows of the
// view's middle and its name band green.
TEST_F(ChannelViewTest, AnActiveChannelOutOfSightIsScrolledToTheMiddle) {
  Channels(512);
  view->Activechans()->AddChannelName(400, false);
  const TVChannel* cell = CellOf(*view, 400);
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->IsVisible());
  const QRect r = CellRect(*view, 400);
  EXPECT_LT(std::abs(r.center().y() - view->height() / 2), 2 * CellHeight());
  EXPECT_EQ(NameBand(400), kSelectedBand);
}

// At ten a row, scrolling five rows puts channel 51 at the top; after narrowing to five a row, 51
// is in row 10 and the view scrolls to that row's top.
TEST_F(ChannelViewTest, ResizingKeepsTheTopRowAtTheTop) {
  Channels(512);
  vbar->setValue(5 * CellHeight());  // channel 51 at the top
  ASSERT_EQ(view->ChanAtPos(2, 2, false), 51);
  view->resize(150, 300);  // five cells a row now
  EXPECT_EQ(view->ChanAtPos(2, 2, false), 51);
  EXPECT_EQ(view->Delta().y(), CellOf(*view, 51)->Bounds1().Top);
}

// In layout edit mode a Ctrl+left drag on empty space makes one new object in the user collection,
// spanning from the press point to the release point, while GRObjects stays null.
TEST_F(ChannelViewTest, CtrlDragInLayoutEditModeDrawsAFrame) {
  auto* user = SNew<TVChannelcoll>(16, 16, true, true);
  view->SetUserChannels(user);
  view->SetLayoutId(1);
  view->SetEdLayMode(true);
  const QPoint press(40, 40);
  QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, press);
  // Ctrl stays held while the pointer moves.
  QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, Qt::ControlModifier, press + QPoint(30, 20));
  QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, Qt::ControlModifier, press + QPoint(50, 25));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, press + QPoint(50, 25));
  ASSERT_TRUE(user->GRObjects() == nullptr);
  ASSERT_EQ(user->Count(), 1);
  const TLayRect b = user->Object(0)->Bounds1();
  EXPECT_EQ(QPoint(b.Left, b.Top), press);
  EXPECT_EQ(QPoint(b.Right, b.Bottom), press + QPoint(50, 25)) << "the bottom-right corner followed the pointer";
  view->SetEdLayMode(false);
}

}  // namespace
}  // namespace vela::testing
