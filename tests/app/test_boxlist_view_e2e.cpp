// The box list as a technician reads it, end to end against the box simulator
// on loopback: column sets that belong to their rows, widths that fit the
// texts and are remembered, sorting and searching in the view, and the keys.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTest>

#include "AppTestSupport.h"
#include "SimulatedNetwork.h"
#include "browser/BrowserHeader.h"
#include "browser/CellPainter.h"
#include "browser/ColumnSets.h"
#include "browser/RowOrder.h"
#include "common/QtPrinters.h"
#include "tyx/TyxCommands.h"

namespace vela::testing {
namespace {

class BoxListView : public SimulatedNetwork {
 protected:
  // Two boxes of fourteen columns each whose port layouts are crossed: Art-Net
  // then sACN, and sACN then Art-Net.
  bool StartCrossedLayouts() {
    return StartReporting({E_Tyx2_10}, 2) && SetPort(0, 0, P_Dmx_Out, tyxp_ArtNet, 1, 2) &&
           SetPort(0, 1, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 3) && SetPort(1, 0, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 4) &&
           SetPort(1, 1, P_Dmx_Out, tyxp_ArtNet, 1, 5);
  }

  // Lets the list paint and settle (columns grow after a paint).
  void Settle() {
    for (int i = 0; i < 4; ++i) {
      View().viewport()->repaint();
      QTest::qWait(30);
    }
  }

  // The width on screen of a row's cell under Title (0 when the row has none).
  int CellWidth(const QModelIndex& Row, const QString& Title) {
    const QModelIndex cell = CellOf(Row, Title);
    return cell.isValid() ? View().visualRect(cell).width() : 0;
  }

  // Drags the right edge of header section Section by Dx, as the mouse does.
  void DragSectionEdge(int Section, int Dx) {
    QHeaderView* h = View().header();
    QWidget* w = h->viewport();
    const int edge = h->sectionViewportPosition(Section) + h->sectionSize(Section) - 1;
    const QPoint from(edge, h->height() / 2);
    const QPoint to(edge + Dx, h->height() / 2);
    QTest::mouseMove(w, from);
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = from + (to - from) * step / 4;
      QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }

  // The list's rows as shown, top to bottom (hidden rows left out), each
  // read under Title.
  QStringList ShownColumn(const QString& Title) {
    QStringList out;
    const QModelIndex root = View().rootIndex();
    for (int r = 0; r < Model().rowCount(root); ++r) {
      if (View().isRowHidden(r, root)) continue;
      out << Cell(Model().index(r, 0, root), Title);
    }
    return out;
  }
  // The manager's boxes in its own order, by name.
  QStringList ManagerOrder() {
    QStringList out;
    for (int i = 0; i < Boxes().BoxCount(); ++i) out << Boxes().BoxAt(i)->Name();
    return out;
  }
  // Clicks the title of the focused row's column Title in the header.
  void ClickTitle(const QString& Title) {
    const QModelIndex cell = CellOf(View().HeaderRow(), Title);
    ASSERT_TRUE(cell.isValid()) << Title.toStdString();
    QHeaderView* h = View().header();
    // The Name title stays at the left while the others scroll.
    const int x = cell.column() == 0 && View().FrozenFirstColumn()
                      ? h->sectionSize(0) / 2
                      : h->sectionViewportPosition(cell.column()) + h->sectionSize(cell.column()) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
  }
  ::testing::AssertionResult Rename(int Box, const QString& Name) {
    BoxOf(Box)->SetBoxName(Name);
    if (WaitUntil([&] { return BoxOf(Box)->Name() == Name; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box " << Box << " kept its name " << BoxOf(Box)->Name().toStdString();
  }

  void ClickRow(const QModelIndex& Row) {
    const QRect r = View().visualRect(Row);
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, r.center());
  }
};

// ---------------------------------------------------------------------------
// Column sets and widths

TEST_F(BoxListView, TwoBoxesWithTheSameColumnCountButOtherPortLayoutsKeepTheirOwnWidths) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartCrossedLayouts());
  Settle();
  const QModelIndex artFirst = RowOfBox(0);
  const QModelIndex acnFirst = RowOfBox(1);
  TColumndefs* setA = View().RowSet(artFirst, true);
  TColumndefs* setB = View().RowSet(acnFirst, true);
  ASSERT_TRUE(setA && setB);
  EXPECT_EQ(setA->Count(), 14);
  EXPECT_EQ(setB->Count(), 14);
  EXPECT_NE(setA, setB);
  EXPECT_EQ(Cell(artFirst, "1:SubNet"), "1");
  EXPECT_EQ(Cell(acnFirst, "1:Universe"), "5");  // shown from one

  // Widening "1:SubNet" of the first box leaves the other box's "1:Universe"
  // (the same place in its row) and everything right of it where it was.
  ClickRow(artFirst);
  const int subNet = CellOf(artFirst, "1:SubNet").column();
  ASSERT_EQ(View().header()->model()->headerData(subNet, Qt::Horizontal).toString(), "1:SubNet");
  const int subNetBefore = CellWidth(artFirst, "1:SubNet");
  const int universeB = CellWidth(acnFirst, "1:Universe");
  const QRect modeB = View().visualRect(CellOf(acnFirst, "2:Mode"));
  DragSectionEdge(subNet, 40);
  Settle();
  EXPECT_EQ(CellWidth(artFirst, "1:SubNet"), subNetBefore + 40);
  EXPECT_EQ(CellWidth(acnFirst, "1:Universe"), universeB);
  EXPECT_EQ(View().visualRect(CellOf(acnFirst, "2:Mode")), modeB);
  // The first box's cells right of it moved over.
  EXPECT_EQ(View().visualRect(CellOf(artFirst, "1:Universe")).left(),
            View().visualRect(CellOf(artFirst, "1:SubNet")).right() + 1);
}

TEST_F(BoxListView, TheNameStaysWhileTheListScrollsAndTheColumnsEveryBoxHasLineUp) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // Other port layouts (two ports, eight ports) and other name lengths.
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx8_10}, 2));
  ASSERT_TRUE(Rename(0, QStringLiteral("Dimmer Rack Downstage Left")));
  ASSERT_TRUE(Rename(1, QStringLiteral("FOH")));
  Window().resize(1024, 700);
  Settle();
  const QModelIndex longName = RowOfBox(0), shortName = RowOfBox(1);
  ASSERT_NE(View().RowSet(longName, true), View().RowSet(shortName, true));
  for (const char* title : {"MAC", "IP", "Firmware", "Status"}) {
    const QRect a = View().visualRect(CellOf(longName, title));
    const QRect b = View().visualRect(CellOf(shortName, title));
    EXPECT_EQ(a.left(), b.left()) << title;
    EXPECT_EQ(a.width(), b.width()) << title;
  }
  const QModelIndex name = CellOf(longName, "Name");
  const QRect nameBefore = View().visualRect(name);
  EXPECT_GE(nameBefore.width(), View().fontMetrics().horizontalAdvance(name.data().toString()));
  // The eight-port box in focus: the header as wide as the widest row.
  ClickRow(shortName);
  Settle();
  const QModelIndex mode = CellOf(shortName, "1:Mode");  // on screen: as wide as it gets
  const int modeBefore = View().visualRect(mode).left();

  // Scrolled right: the names stay, the other columns move under them.
  QScrollBar* bar = View().horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 1000) << "the eight-port row is far wider than 1024 pixels";
  bar->setValue(200);
  Settle();
  EXPECT_EQ(View().visualRect(name), nameBefore);
  EXPECT_EQ(View().visualRect(mode).left(), modeBefore - 200);
  bar->setValue(bar->maximum());
  Settle();
  EXPECT_EQ(View().visualRect(name), nameBefore);
  EXPECT_EQ(View().indexAt(nameBefore.center()), name) << "the name is what the mouse finds there";
  // The header's Name title stays above the names and sorts by name where it is seen.
  QHeaderView* h = View().header();
  const int scrolled = bar->value();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(nameBefore.center().x(), h->height() / 2));
  EXPECT_EQ(Browser().RowSort().Head, "Name");
  EXPECT_EQ(bar->value(), scrolled) << "focusing the name does not scroll back";
  // The keys bring a column out from under the names.
  const QModelIndex row = RowOfBox(1);  // sorted: the rows may have moved
  ASSERT_EQ(View().currentIndex(), CellOf(row, "Name"));
  QTest::keyClick(&View(), Qt::Key_Right);
  ASSERT_EQ(View().currentIndex(), CellOf(row, "MAC"));
  const QRect nameNow = View().visualRect(CellOf(row, "Name"));
  EXPECT_EQ(nameNow.left(), nameBefore.left());
  EXPECT_EQ(View().visualRect(View().currentIndex()).left(), nameNow.right() + 1);
}

TEST_F(BoxListView, APictureOfTheListScrolledRight) {
  const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "set VELA_SCREENSHOT_DIR for the picture";
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // The demo's boxes: two each of TYX2-10, TYX2-10/100, TYX8 and uninitialised.
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx2_100, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 8, 1000));
  const char* names[] = {"Truss 1 Stage Left", "FOH Rack", "Dimmer City Downstage", "Followspots"};
  const int boxes[] = {0, 1, 2, 4};  // box 3 is not set up yet
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Rename(boxes[i], QString::fromLatin1(names[i])));
  Window().resize(1024, 700);
  Settle();
  ClickRow(RowOfBox(2));
  // Scrolled so that MAC, IP and Firmware are under the names and Status comes next.
  const QModelIndex status = CellOf(RowOfBox(0), "Status");
  View().horizontalScrollBar()->setValue(View().visualRect(status).left() -
                                         View().FrozenRight(View().RowSet(status, false), View().RowIndent(status)));
  Settle();
  EXPECT_TRUE(Window().grab().save(QDir(dir).filePath(QStringLiteral("scrolled.png"))));
}

TEST_F(BoxListView, NoHeaderOrCellTextOfTheDemoBoxesIsElidedAtTheDefaultSize) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx2_100, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 8));
  // Texts that are long in their column.
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_VelaPool, 3, 30));
  ASSERT_TRUE(SetPort(0, 1, P_Dmx_In, tyxp_ACNLiteFinal, 0, 12));
  ASSERT_TRUE(SetPort(1, 0, P_DmxFromEther, tyxp_HorizonWyg, 0, 1));
  Settle();
  QStyle* style = View().style();
  const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &View()) + 1);
  const QModelIndex root = View().rootIndex();
  auto* header = static_cast<TBrowserHeaderView*>(View().header());
  int checkedCells = 0;
  for (int r = 0; r < Model().rowCount(root); ++r) {
    const QModelIndex row = Model().index(r, 0, root);
    // The header shows the focused row's titles.
    ClickRow(row);
    Settle();
    TColumndefs* set = View().RowSet(row, true);
    ASSERT_NE(set, nullptr);
    for (int c = 0; c < set->Count(); ++c) {
      const QModelIndex cell = Model().index(r, c, root);
      const QRect rect = View().visualRect(cell);
      if (!rect.intersects(View().viewport()->rect())) continue;  // off screen at this size
      const QString title = set->Def(c)->CProps.Head;
      EXPECT_GE(header->sectionSize(c) - (c == 0 ? View().RowIndent(row) : 0),
                header->fontMetrics().horizontalAdvance(title) + 2 * style->pixelMetric(QStyle::PM_HeaderMargin))
          << title.toStdString();
      QFont font = View().font();
      font.setBold(cell.data(BR_Bold).toBool());
      const QString text = cell.data().toString();
      int needed = QFontMetrics(font).horizontalAdvance(text) + margins;
      if (c == 0) needed += 2 * View().iconSize().width();  // state and node image
      EXPECT_GE(rect.width(), needed) << "row " << r << " " << title.toStdString() << " '" << text.toStdString() << "'";
      ++checkedCells;
    }
  }
  EXPECT_GT(checkedCells, 40);
}

TEST_F(BoxListView, DraggedWidthsAndTheWindowPlaceComeBackInTheNextRun) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  Settle();
  const QModelIndex row = RowOfBox(0);
  ClickRow(row);
  const int ip = CellOf(row, "IP").column();
  const int before = CellWidth(row, "IP");
  DragSectionEdge(ip, 30);
  Window().setGeometry(QRect(40, 50, 900, 400));
  const QRect place = Window().geometry();
  Settle();
  ASSERT_EQ(CellWidth(row, "IP"), before + 30);

  // The next run: a new window against the same boxes.
  NextRun();
  ASSERT_TRUE(WaitForRows(1));
  ASSERT_TRUE(WaitUntil([&] { return BoxOf(0) && BoxOf(0)->SetupReceived; }));
  Settle();
  EXPECT_EQ(CellWidth(RowOfBox(0), "IP"), before + 30);
  EXPECT_EQ(Window().geometry().size(), place.size());
}

// ---------------------------------------------------------------------------
// Sorting and searching

TEST_F(BoxListView, SortingByIpUniverseAndNameInTheViewLeavesTheManagersOrder) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  fConfig.FirstAddress = QHostAddress(QStringLiteral("127.0.0.8"));  // .8 .9 .10 .11
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 4));
  const char* names[] = {"Box 10", "Box 2", "box 1", "Box 9"};
  const int universes[] = {12, 3, 7, 40};  // shown from one: 13, 4, 8, 41
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Rename(i, QString::fromLatin1(names[i])));
    ASSERT_TRUE(SetPort(i, 0, P_Dmx_Out, tyxp_VelaPool, 0, universes[i]));
  }
  Settle();
  const QStringList managerOrder = ManagerOrder();
  ClickRow(RowOfBox(0));

  struct Step {
    const char* title;
    QStringList shown;  // the column read top to bottom after the click
  };
  const Step steps[] = {
      {"IP", {"127.0.0.8", "127.0.0.9", "127.0.0.10", "127.0.0.11"}},
      {"IP", {"127.0.0.11", "127.0.0.10", "127.0.0.9", "127.0.0.8"}},
      {"1:Universe", {"4", "8", "13", "41"}},
      {"1:Universe", {"41", "13", "8", "4"}},
      {"Name", {"box 1", "Box 2", "Box 9", "Box 10"}},
  };
  for (const Step& step : steps) {
    ClickTitle(QString::fromLatin1(step.title));
    EXPECT_EQ(ShownColumn(QString::fromLatin1(step.title)), step.shown) << step.title;
    EXPECT_EQ(ManagerOrder(), managerOrder) << "the manager's list keeps its order";
  }
  // The header shows the glyph on the sorted column.
  EXPECT_EQ(View().header()->sortIndicatorSection(), CellOf(View().HeaderRow(), "Name").column());

  // A changed name moves its row to its place; a new box lands in its place.
  ASSERT_TRUE(Rename(1, QStringLiteral("Box 95")));
  EXPECT_TRUE(WaitUntil([&] {
    return ShownColumn("Name") == QStringList({"box 1", "Box 9", "Box 10", "Box 95"});
  })) << ShownColumn("Name").join(", ").toStdString();
  boxsim::TBoxSimConfig late = fConfig;
  late.Boxes = 1;
  late.Kinds = {E_Tyx2_100};  // a MAC of its own
  late.FirstAddress = QHostAddress(QStringLiteral("127.0.0.20"));
  boxsim::TSimLog lateLog;
  boxsim::TBoxSimulator newcomer(late, lateLog);
  ASSERT_TRUE(newcomer.Start());
  ASSERT_TRUE(WaitForRows(5));
  const QString newName = Boxes().BoxAt(4)->Name();
  QStringList expected = {"box 1", "Box 9", "Box 10", "Box 95", newName};
  std::stable_sort(expected.begin(), expected.end(),
                   [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
  EXPECT_EQ(ShownColumn("Name"), expected);
  EXPECT_EQ(Boxes().BoxAt(4)->Name(), newName) << "the newcomer is last in the manager's list";

  // The third click returns to the manager's order.
  ClickTitle("Name");
  ClickTitle("Name");
  QStringList managerNames;
  for (int i = 0; i < Boxes().BoxCount(); ++i) managerNames << Boxes().BoxAt(i)->Name();
  EXPECT_EQ(ShownColumn("Name"), managerNames);
  EXPECT_FALSE(Browser().RowSort().Active);
  newcomer.Stop();
}

TEST_F(BoxListView, TheSortChoiceIsRememberedForTheNextRun) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 3));
  Settle();
  ClickRow(RowOfBox(0));
  ClickTitle("IP");
  ClickTitle("IP");
  const QStringList shown = ShownColumn("IP");
  NextRun();
  ASSERT_TRUE(WaitForRows(3));
  EXPECT_TRUE(Browser().RowSort().Active);
  EXPECT_TRUE(Browser().RowSort().Descending);
  EXPECT_EQ(ShownColumn("IP"), shown);
}

TEST_F(BoxListView, TheSearchFieldShowsTheRowsWithACellThatContainsTheText) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx8_10}, 4));
  ASSERT_TRUE(Rename(0, QStringLiteral("Truss Left")));
  ASSERT_TRUE(Rename(1, QStringLiteral("Dimmers")));
  ASSERT_TRUE(Rename(2, QStringLiteral("truss right")));
  ASSERT_TRUE(Rename(3, QStringLiteral("FOH")));
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  ClickRow(RowOfBox(0));
  QLineEdit* search = Browser().SearchField();
  ASSERT_TRUE(search->isVisible());
  QTest::keyClick(&View(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(search->hasFocus());

  struct Case {
    const char* typed;
    QStringList shown;
  };
  const Case cases[] = {
      {"TRUSS", {"Truss Left", "truss right"}},                        // any case
      {"127.0.0.1", {"Truss Left", "Dimmers", "truss right", "FOH"}},  // the IP cells
      {"02:56:4C:80", {"Dimmers", "FOH"}},                             // the TYX8s' MACs
      {"nothing like this", {}},
  };
  for (const Case& c : cases) {
    search->clear();
    QTest::keyClicks(search, QString::fromLatin1(c.typed));
    QStringList shown = ShownColumn("Name");
    EXPECT_EQ(shown, c.shown) << c.typed;
    EXPECT_EQ(Browser().ShownRows(), c.shown.size()) << c.typed;
  }
  // Escape clears the search: every row is back.
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_EQ(ShownColumn("Name").size(), 4);
  // A row that comes to match while a search stands shows up.
  QTest::keyClicks(search, "stage");
  EXPECT_TRUE(ShownColumn("Name").isEmpty());
  ASSERT_TRUE(Rename(3, QStringLiteral("Stage FOH")));
  EXPECT_TRUE(WaitUntil([&] { return ShownColumn("Name") == QStringList({"Stage FOH"}); }));
  // Escape on the empty field hands the keyboard back to the list.
  QTest::keyClick(search, Qt::Key_Escape);
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_TRUE(View().hasFocus());
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(BoxListView, F2EditsTheFocusedCellAndCtrlIIdentifiesTheSelectedBoxes) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 3));
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_VelaPool, 0, 4));
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  Settle();
  const QModelIndex universe = CellOf(RowOfBox(0), "1:Universe");
  View().scrollTo(universe);
  QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(universe).center());
  ASSERT_EQ(View().currentIndex(), universe);
  QTest::keyClick(&View(), Qt::Key_F2);
  ASSERT_TRUE(WaitUntil([&] { return Browser().MyEditLink != nullptr; }, 1000)) << "F2 opened no editor";
  QWidget* editor = Browser().MyEditLink;
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "9");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Sim().Box(0).Ports[0].Universe == 8; })) << "shown from one: 9 is 8";
  EXPECT_TRUE(WaitUntil([&] { return Cell(RowOfBox(0), "1:Universe") == "9"; }));

  // Ctrl+I: one identify command to each selected box, none to the others.
  Commands.clear();
  const QModelIndex first = RowOfBox(0), third = RowOfBox(2);
  View().horizontalScrollBar()->setValue(0);
  QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(CellOf(first, "Name")).center());
  QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::ControlModifier,
                    View().visualRect(CellOf(third, "Name")).center());
  QTest::keyClick(&View(), Qt::Key_I, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return CommandCount(Commands, TC_Identify) >= 2; }));
  QTest::qWait(200);
  std::vector<QByteArray> identified;
  for (const QByteArray& d : Commands)
    if (CommandCount({d}, TC_Identify) == 1) identified.push_back(d);
  ASSERT_EQ(identified.size(), 2u);
  EXPECT_EQ(identified[0], BuildIdentifyCommand(Sim().Box(0).Mac()));
  EXPECT_EQ(identified[1], BuildIdentifyCommand(Sim().Box(2).Mac()));
}

TEST_F(BoxListView, HomeEndTheFocusFrameAndSortingFromTheKeyboard) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 3));
  ASSERT_TRUE(Rename(0, QStringLiteral("Gamma")));
  ASSERT_TRUE(Rename(1, QStringLiteral("Alpha")));
  ASSERT_TRUE(Rename(2, QStringLiteral("Beta")));
  Window().resize(1024, 700);
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  Settle();
  const QModelIndex row = RowOfBox(0);
  QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(CellOf(row, "IP")).center());
  ASSERT_EQ(View().currentIndex(), CellOf(row, "IP"));

  // End: the row's last column, brought on screen; Home: the first.
  TColumndefs* set = View().RowSet(row, true);
  QTest::keyClick(&View(), Qt::Key_End);
  ASSERT_EQ(View().currentIndex(), Model().index(row.row(), set->LastVisible(), row.parent()));
  Settle();  // the columns brought on screen fit their texts
  View().scrollTo(View().currentIndex());
  const QRect last = View().visualRect(View().currentIndex());
  EXPECT_TRUE(View().viewport()->rect().contains(last)) << "scrolled into view";
  // The focused cell wears a frame of the highlighted text's colour on the selected row.
  const QImage shot = View().viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(last.left() + 1, last.center().y()),
            TCellPainter::FocusFrame(View().palette(), /*Selected=*/true));
  QTest::keyClick(&View(), Qt::Key_Home);
  EXPECT_EQ(View().currentIndex(), CellOf(row, "Name"));
  QTest::keyClick(&View(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_NE(View().currentIndex().row(), row.row()) << "Ctrl+End: the last row";

  // "View" -> "Sort by" -> "Name" with the keys alone, then "Descending".
  auto chooseSort = [&](Qt::Key Letter) {
    QTest::keyClick(&Window(), Qt::Key_V, Qt::AltModifier);
    auto* view = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(view, Window().MenuView());
    QTest::keyClick(view, Qt::Key_S);
    auto* sortBy = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(sortBy, nullptr);
    ASSERT_EQ(sortBy->objectName(), "ViewSortBy");
    QTest::keyClick(sortBy, Letter);
  };
  chooseSort(Qt::Key_N);
  EXPECT_EQ(Browser().RowSort().Head, "Name");
  EXPECT_EQ(ShownColumn("Name"), QStringList({"Alpha", "Beta", "Gamma"}));
  chooseSort(Qt::Key_D);
  EXPECT_EQ(ShownColumn("Name"), QStringList({"Gamma", "Beta", "Alpha"}));
  // The menu shows the sort chosen.
  QMenu sortBy;
  Browser().FillSortMenu(&sortBy);
  QStringList checked;
  for (QAction* a : sortBy.actions())
    if (a->isChecked()) checked << a->text();
  EXPECT_EQ(checked, QStringList({"&Name", "&Descending"}));
}

TEST_F(BoxListView, TheStatusBarSaysHowManyRowsASearchShows) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 4));
  ASSERT_TRUE(Rename(0, QStringLiteral("Zebra Left")));
  ASSERT_TRUE(Rename(1, QStringLiteral("Zebra Right")));
  auto* count = Window().findChild<QLabel*>(QStringLiteral("SearchCount"));
  ASSERT_NE(count, nullptr);
  EXPECT_FALSE(count->isVisible()) << "no search, no count";
  QLineEdit* search = Browser().SearchField();
  QTest::keyClicks(search, "zebra");
  EXPECT_TRUE(WaitUntil([&] { return count->isVisible() && count->text() == "2 of 4 shown"; }))
      << count->isVisible() << " " << count->text().toStdString();
  // The Ports view counts its own rows.
  Window().ViewPorts1->trigger();
  QTest::keyClicks(Ports().SearchField(), "zebra");
  EXPECT_TRUE(WaitUntil([&] { return count->text() == "4 of 8 shown"; })) << count->text().toStdString();
  Ports().SearchField()->clear();
  EXPECT_TRUE(WaitUntil([&] { return !count->isVisible(); }));
}

// ---------------------------------------------------------------------------
// Assistive technology

TEST_F(BoxListView, AScreenReaderReadsEveryCellUnderItsOwnRowsColumnTitle) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  // At the place of the second box's "1:Universe" the first box has "1:SubNet".
  ASSERT_TRUE(StartCrossedLayouts());
  Settle();
  ClickRow(RowOfBox(0));  // the header shows the first box's titles
  const QModelIndex universe = CellOf(RowOfBox(1), "1:Universe");
  ASSERT_TRUE(universe.isValid());
  ASSERT_EQ(Model().headerData(universe.column(), Qt::Horizontal).toString(), "1:SubNet");

  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&View());
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  // What a reader says for a cell: its column's header, then its text.
  auto spoken = [&](const QModelIndex& Cell) {
    const int row = Cell.row();  // the list shows every box, in order
    QAccessibleInterface* cell = table->cellAt(row, Cell.column());
    if (!cell || !cell->tableCellInterface()) return QStringLiteral("<no cell>");
    const QList<QAccessibleInterface*> heads = cell->tableCellInterface()->columnHeaderCells();
    const QString head = heads.isEmpty() ? QString() : heads.first()->text(QAccessible::Name);
    for (QAccessibleInterface* h : heads)
      QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(h));
    return head + QStringLiteral(", ") + cell->text(QAccessible::Name);
  };
  EXPECT_EQ(spoken(universe), "1:Universe, 5");
  EXPECT_EQ(spoken(CellOf(RowOfBox(0), "1:SubNet")), "1:SubNet, 1");
  // Every cell of every row, whatever the focused row.
  for (const QModelIndex& focused : {RowOfBox(1), RowOfBox(0)}) {
    ClickRow(focused);
    for (int b = 0; b < 2; ++b) {
      const QModelIndex row = RowOfBox(b);
      TColumndefs* set = View().RowSet(row, true);
      ASSERT_NE(set, nullptr);
      for (int c = 0; c < set->Count(); ++c) {
        const QModelIndex cell = Model().index(row.row(), c, row.parent());
        EXPECT_EQ(spoken(cell), set->Def(c)->CProps.Head + ", " + cell.data().toString()) << "box " << b << " " << c;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Status bar

TEST_F(BoxListView, TheStatusBarCountsTheBoxesAndNamesTheInterface) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 3));
  // Boxes that need a restart read "Save Changes" in their status cell.
  int restart = 0;
  for (int i = 0; i < 3; ++i) restart += Cell(RowOfBox(i), "Status") == "Save Changes" ? 1 : 0;
  const QString counts =
      QStringLiteral("3 boxes \u00B7 3 alive \u00B7 0 not alive \u00B7 %1 need restart").arg(restart);
  // The boxes count as soon as they are listed, not only at the next tick.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Window().CountsLabel->text().startsWith(QStringLiteral("3 boxes \u00B7 3 alive")))
      << Window().CountsLabel->text().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return Window().CountsLabel->text() == counts; }, 2500))
      << Window().CountsLabel->text().toStdString();
  EXPECT_TRUE(Window().CountsLabel->isVisible());
  // The window runs on 127.0.0.1: the loopback interface.
  EXPECT_TRUE(Window().InterfaceLabel->text().startsWith("Network: lo (127.0.0.1"))
      << Window().InterfaceLabel->text().toStdString();
}

}  // namespace
}  // namespace vela::testing
