// The box list as a technician reads it, end to end against the box simulator
// on loopback: column sets that belong to their rows, widths that fit the
// texts and are remembered, sorting and searching in the view, and the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSettings>
#include <QStyle>
#include <QTest>

#include "AppTestSupport.h"
#include "SimulatedNetwork.h"
#include "browser/BrowserHeader.h"
#include "browser/ColumnSets.h"
#include "common/QtPrinters.h"

namespace vela::testing {
namespace {

constexpr const char* kNoMulticast =
    "multicast on the loopback interface does not route here (run inside unshare -n with "
    "'ip link set lo up; ip route add 224.0.0.0/4 dev lo')";

class BoxListView : public SimulatedNetwork {
 protected:
  // Starts the boxes and waits until every full box has reported its ports.
  ::testing::AssertionResult StartBoxes(std::vector<TTyxKind> Kinds, int Count) {
    if (auto started = Start(std::move(Kinds), Count, 100); !started) return started;
    if (auto rows = WaitForRows(Count); !rows) return rows;
    const bool reported = WaitUntil([&] {
      for (int i = 0; i < Count; ++i)
        if (!Sim().Box(i).Uninitialised() && (!BoxOf(i) || !BoxOf(i)->SetupReceived)) return false;
      return true;
    });
    if (!reported) return ::testing::AssertionFailure() << "not every box has reported its ports";
    return ::testing::AssertionSuccess();
  }

  // Sets a port of sim box Box through the box model (the commands the list
  // sends) and waits until the box's report confirms it.
  ::testing::AssertionResult SetPort(int Box, int Port, TEboxPortMode Mode, TTyxProts Protocol, int SubNet = 0,
                                     int Universe = 1) {
    TTyxBox* box = BoxOf(Box);
    if (!box) return ::testing::AssertionFailure() << "no box " << Box;
    box->SetPortMode(Port, Mode);
    box->SetPortProtocol(Port, Protocol);
    box->SetPortSubNet(Port, SubNet);
    box->SetPortUniverse(Port, Universe);
    const bool confirmed = WaitUntil([&] {
      const TOnePortSetup& p = Sim().Box(Box).Ports[static_cast<size_t>(Port)];
      return p.Direction == Mode && p.EProtocol == Protocol && p.SubNet == SubNet && p.Universe == Universe &&
             BoxOf(Box)->PortMode(Port) == Mode && BoxOf(Box)->PortProtocol(Port) == Protocol &&
             BoxOf(Box)->PortUniverse(Port) == Universe && BoxOf(Box)->PortSubNet(Port) == SubNet;
    });
    if (!confirmed) return ::testing::AssertionFailure() << "box " << Box << " port " << Port << " not confirmed";
    return ::testing::AssertionSuccess();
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

  void ClickRow(const QModelIndex& Row) {
    const QRect r = View().visualRect(Row);
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, r.center());
  }
};

// ---------------------------------------------------------------------------
// Column sets and widths

TEST_F(BoxListView, TwoBoxesWithTheSameColumnCountButOtherPortLayoutsKeepTheirOwnWidths) {
  if (!LoopbackMulticastWorks()) GTEST_SKIP() << kNoMulticast;
  ASSERT_TRUE(StartBoxes({E_Tyx2_10}, 2));
  // Art-Net then sACN, and sACN then Art-Net: fourteen columns each.
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_ArtNet, 1, 2));
  ASSERT_TRUE(SetPort(0, 1, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 3));
  ASSERT_TRUE(SetPort(1, 0, P_Dmx_Out, tyxp_ACNLiteFinal, 0, 4));
  ASSERT_TRUE(SetPort(1, 1, P_Dmx_Out, tyxp_ArtNet, 1, 5));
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

TEST_F(BoxListView, NoHeaderOrCellTextOfTheDemoBoxesIsElidedAtTheDefaultSize) {
  if (!LoopbackMulticastWorks()) GTEST_SKIP() << kNoMulticast;
  ASSERT_TRUE(StartBoxes({E_Tyx2_10, E_Tyx2_100, E_Tyx8_10, E_Tyx2_100_Uninitialized}, 8));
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
  if (!LoopbackMulticastWorks()) GTEST_SKIP() << kNoMulticast;
  ASSERT_TRUE(StartBoxes({E_Tyx2_10}, 1));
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
  fWindow.reset();
  TMainWindowOptions options = LoopbackOptions();
  options.Net.StatusPort = fConfig.StatusPort;
  options.Net.AnnouncePort = fConfig.AnnouncePort;
  fWindow = std::make_unique<TBasicVelaAppForm1>(options);
  fWindow->show();
  ASSERT_TRUE(WaitForRows(1));
  ASSERT_TRUE(WaitUntil([&] { return BoxOf(0) && BoxOf(0)->SetupReceived; }));
  Settle();
  EXPECT_EQ(CellWidth(RowOfBox(0), "IP"), before + 30);
  EXPECT_EQ(Window().geometry().size(), place.size());
}

}  // namespace
}  // namespace vela::testing
