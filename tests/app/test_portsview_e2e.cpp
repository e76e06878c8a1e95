// The Ports view and the problems both lists mark, end to end against the box
// simulator on loopback: a row per port with the same columns in every row,
// cells that edit exactly as in the box list, and conflicts that appear and
// disappear as the boxes' ports change.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "SimulatedNetwork.h"
#include "common/QtPrinters.h"
#include "tyx/TyxCommands.h"
#include "tyx/TyxPortList.h"
#include "tyx/TyxProblems.h"

namespace vela::testing {
namespace {

QString PortTitle(int Port, const QString& Column) { return QString::number(Port + 1) + ':' + Column; }

class PortsView : public SimulatedNetwork {
 protected:
  // Types Text into a cell as the operator does: a click, Enter, the text
  // (the old value is selected), Enter.
  ::testing::AssertionResult TypeInto(TVelaBrowser& List, const QModelIndex& Cell, const QString& Text) {
    TBrowserView& view = *List.TreeView();
    if (!Cell.isValid()) return ::testing::AssertionFailure() << "no such cell";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, Reveal(List, Cell));
    if (view.currentIndex() != Cell) return ::testing::AssertionFailure() << "the click did not focus the cell";
    QTest::keyClick(&view, Qt::Key_Return);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit || !view.viewport()->isAncestorOf(edit)) return ::testing::AssertionFailure() << "no editor opened";
    QTest::keyClicks(edit, Text);
    QTest::keyClick(edit, Qt::Key_Return);
    return ::testing::AssertionSuccess();
  }

  // The port setup commands (2 or 102) the simulator received since the last clear.
  std::vector<QByteArray> PortSetups() const {
    std::vector<QByteArray> out;
    for (const QByteArray& d : Commands)
      if (CommandCount({d}, TC_PortSetup2) + CommandCount({d}, TC_PortSetup8) == 1) out.push_back(d);
    return out;
  }
};

// ---------------------------------------------------------------------------
// The view

TEST_F(PortsView, ViewPortsListsEveryPortOfEveryBoxInRowsOfTheSameColumns) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx8_10}, 2));
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_In, tyxp_ArtNet, 2, 5));
  ASSERT_TRUE(SetPort(1, 2, P_Dmx_Out, tyxp_VelaPool, 3, 7));
  EXPECT_TRUE(Window().ViewBoxes1->isChecked());
  EXPECT_TRUE(Browser().isVisible());

  QTest::keyClick(&Window(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(Window().ViewPorts1->isChecked());
  EXPECT_TRUE(Ports().isVisible());
  EXPECT_FALSE(Browser().isVisible());
  ASSERT_TRUE(WaitUntil([&] { return PortRow(1, 7).isValid(); }));
  EXPECT_EQ(Ports().Model()->rowCount(Ports().TreeView()->rootIndex()), 2 + 8);

  // Every row shows the same columns, and each cell what the box list shows
  // in that box's row.
  const std::vector<QString>& titles = TTyxPortRow::ColumnTitles();
  for (int b = 0; b < 2; ++b) {
    const QModelIndex boxRow = RowOfBox(b);
    TTyxBox* box = BoxOf(b);
    for (int p = 0; p < box->NumPorts(); ++p) {
      SCOPED_TRACE(::testing::Message() << "box " << b << " port " << p + 1);
      const QModelIndex row = PortRow(b, p);
      ASSERT_TRUE(row.isValid());
      for (const QString& title : titles) EXPECT_TRUE(CellOf(Ports(), row, title).isValid()) << title.toStdString();
      const QString caption = box->SubNetCaption(p);
      auto boxList = [&](const QString& Title) {
        const QString text = Cell(boxRow, Title);
        return text == QLatin1String("<no column>") ? QString() : text;
      };
      const std::pair<const char*, QString> expected[] = {
          {"Name", boxList("Name")},
          {"MAC", boxList("MAC")},
          {"IP", boxList("IP")},
          {"Port", QString::number(p + 1)},
          {"Mode", boxList(PortTitle(p, "Mode"))},
          {"Protocol", boxList(PortTitle(p, "Protocol"))},
          {"Subnet Type", box->PortIsDmx(p) ? caption : QString()},
          {"Subnet", caption.isEmpty() ? QString() : boxList(PortTitle(p, caption))},
          {"Universe", boxList(PortTitle(p, "Universe"))},
          {"Timeout", boxList(PortTitle(p, "Timeout"))},
      };
      for (const auto& [title, text] : expected) EXPECT_EQ(PortCell(b, p, title), text) << title;
    }
  }
  EXPECT_EQ(PortCell(0, 0, "Subnet Type"), "SubNet");
  EXPECT_EQ(PortCell(0, 0, "Universe"), "5");  // Art-Net counts from zero
  EXPECT_EQ(PortCell(1, 2, "Subnet Type"), "Group");
  EXPECT_EQ(PortCell(1, 2, "Universe"), "8");  // the pool counts from one

  // Sorting by universe puts the ports that share one next to each other.
  QHeaderView* h = Ports().TreeView()->header();
  const int universe = CellOf(Ports(), PortRow(0, 0), "Universe").column();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(universe) + h->sectionSize(universe) / 2, h->height() / 2));
  ASSERT_TRUE(Ports().RowSort().Active);
  QStringList shown;
  const QModelIndex root = Ports().TreeView()->rootIndex();
  for (int r = 0; r < Ports().Model()->rowCount(root); ++r)
    if (const QString u = CellOf(Ports(), Ports().Model()->index(r, 0, root), "Universe").data().toString();
        !u.isEmpty())
      shown << u;
  QStringList sorted = shown;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
  EXPECT_EQ(shown, sorted);

  // The view is remembered for the next start.
  NextRun();
  EXPECT_TRUE(Window().ViewPorts1->isChecked());
  EXPECT_TRUE(Ports().isVisible());
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  QTest::keyClick(&Window(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(Browser().isVisible());
  EXPECT_FALSE(Ports().isVisible());
}

// "Universe" sorts Sub-Net 11 Universe 3 before Sub-Net 10 Universe 7; the
// Address column sorts by the whole Port-Address, and the universe cell's tip
// says it in Art-Net's own terms.
TEST_F(PortsView, TheAddressColumnSortsByTheProtocolsWholeAddress) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10, E_Tyx2_10}, 2));
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_Out, tyxp_ArtNet, 11, 3));
  ASSERT_TRUE(SetPort(1, 0, P_Dmx_Out, tyxp_ArtNet, 10, 7));
  ASSERT_TRUE(SetPort(1, 1, P_Dmx_Out, tyxp_VelaPool, 3, 4));
  QTest::keyClick(&Window(), Qt::Key_2, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return PortCell(1, 0, "Address") == "Art-Net 0:10:7"; }));
  EXPECT_EQ(PortCell(0, 0, "Address"), "Art-Net 0:11:3");
  EXPECT_EQ(PortCell(1, 1, "Address"), "VelaNet DMX Pool 3:5") << "the pool's universe as the list counts it";
  EXPECT_EQ(CellOf(Ports(), PortRow(1, 0), "Universe").data(Qt::ToolTipRole).toString(),
            "Zero based Universe\nArt-Net universe 7 (Sub-Net 10, Port-Address 0:10:7)");

  QHeaderView* h = Ports().TreeView()->header();
  const QModelIndex addressCell = CellOf(Ports(), PortRow(0, 0), "Address");
  Reveal(Ports(), addressCell);
  const int address = addressCell.column();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(address) + h->sectionSize(address) / 2, h->height() / 2));
  ASSERT_TRUE(Ports().RowSort().Active);
  EXPECT_LT(PortRow(1, 0).row(), PortRow(0, 0).row()) << "0:10:7 before 0:11:3";
}

TEST_F(PortsView, AUniverseEditedInThePortsViewSendsTheSameCommandAsFromTheBoxList) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 1));
  // Art-Net universes count from zero and end at 15.
  ASSERT_TRUE(SetPort(0, 1, P_Dmx_Out, tyxp_ArtNet, 0, 4));
  const QString title = PortTitle(1, "Universe");
  // The row takes its new columns when it is drawn next.
  ASSERT_TRUE(WaitUntil([&] {
    View().viewport()->repaint();
    return CellOf(RowOfBox(0), title).isValid();
  }));

  // From the box list: 9, then back to 4.
  Commands.clear();
  ASSERT_TRUE(TypeInto(Browser(), CellOf(RowOfBox(0), title), "9"));
  ASSERT_TRUE(WaitUntil([&] { return Sim().Box(0).Ports[1].Universe == 9; }));
  WaitReports(0, 2);
  const std::vector<QByteArray> fromBoxList = PortSetups();
  ASSERT_EQ(fromBoxList.size(), 1u);
  EXPECT_EQ(CommandCount(fromBoxList, TC_PortSetup2), 1);
  ASSERT_TRUE(TypeInto(Browser(), CellOf(RowOfBox(0), title), "4"));
  ASSERT_TRUE(WaitUntil([&] { return Sim().Box(0).Ports[1].Universe == 4 && BoxOf(0)->PortUniverse(1) == 4; }));

  // The same edit from the Ports view sends the same bytes.
  QTest::keyClick(&Window(), Qt::Key_2, Qt::ControlModifier);
  ASSERT_TRUE(Ports().isVisible());
  Commands.clear();
  ASSERT_TRUE(TypeInto(Ports(), CellOf(Ports(), PortRow(0, 1), "Universe"), "9"));
  ASSERT_TRUE(WaitUntil([&] { return Sim().Box(0).Ports[1].Universe == 9; }));
  EXPECT_TRUE(WaitUntil([&] { return PortCell(0, 1, "Universe") == "9"; }));
  WaitReports(0, 2);
  const std::vector<QByteArray> fromPorts = PortSetups();
  ASSERT_EQ(fromPorts.size(), 1u);
  EXPECT_EQ(fromPorts[0], fromBoxList[0]);

  // A value beyond the protocol's limit is refused the same way in both
  // lists: nothing is sent and the cell shows the old value again.
  struct Case {
    const char* list;
    TVelaBrowser* browser;
    QModelIndex cell;
    Qt::Key key;
  };
  const Case cases[] = {
      {"Ports view", &Ports(), CellOf(Ports(), PortRow(0, 1), "Universe"), Qt::Key_2},
      {"box list", &Browser(), CellOf(RowOfBox(0), title), Qt::Key_1},
  };
  const QString beyond = QString::number(BoxOf(0)->MaxUniverse(1, tyxp_ArtNet) + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    QTest::keyClick(&Window(), c.key, Qt::ControlModifier);
    ASSERT_TRUE(c.browser->isVisible());
    Commands.clear();
    ASSERT_TRUE(TypeInto(*c.browser, c.cell, beyond));
    WaitReports(0, 2);
    EXPECT_TRUE(PortSetups().empty());
    EXPECT_EQ(c.cell.data().toString(), "9");
    EXPECT_EQ(Sim().Box(0).Ports[1].Universe, 9);
  }
}

// ---------------------------------------------------------------------------
// Problems

TEST_F(PortsView, AConflictAppearsAndDisappearsAsASimulatedBoxChangesItsPort) {
  VELA_REQUIRE_LOOPBACK_MULTICAST(LoopbackMulticastWorks());
  ASSERT_TRUE(StartReporting({E_Tyx2_10}, 2));
  ASSERT_TRUE(SetPort(0, 0, P_Dmx_In, tyxp_ArtNet, 0, 1));
  ASSERT_TRUE(SetPort(1, 1, P_Dmx_In, tyxp_ArtNet, 0, 2));
  QLabel* label = Window().ProblemsLabel;
  ASSERT_TRUE(WaitUntil([&] { return label->text() == "No problems"; }, 2500)) << label->text().toStdString();

  // The marked cells: in the box list (by its own titles) and in the Ports view.
  auto marked = [&](int Box, int Port) {
    const QModelIndex inList = CellOf(RowOfBox(Box), PortTitle(Port, "Universe"));
    const QModelIndex inPorts = CellOf(Ports(), PortRow(Box, Port), "Universe");
    return std::make_pair(inList, inPorts);
  };
  const QString name0 = BoxOf(0)->Name(), name1 = BoxOf(1)->Name();

  // The second box's port 2 comes onto the first box's universe: two sources.
  ASSERT_TRUE(SetPort(1, 1, P_Dmx_In, tyxp_ArtNet, 0, 1));
  ASSERT_TRUE(WaitUntil([&] { return label->text() == "1 problem"; }, 2500)) << label->text().toStdString();
  EXPECT_EQ(label->toolTip(),
            QStringLiteral("Two DMX inputs feed Art-Net SubNet 0 Universe 1: %1 port 1, %2 port 2").arg(name0, name1));
  struct Party {
    int box, port;
    QString other;
  };
  for (const Party& p : {Party{0, 0, name1 + " port 2"}, Party{1, 1, name0 + " port 1"}}) {
    const auto [inList, inPorts] = marked(p.box, p.port);
    for (const QModelIndex& cell : {inList, inPorts}) {
      ASSERT_TRUE(cell.isValid());
      EXPECT_TRUE(cell.data(BR_Problem).toBool());
      EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(),
                QStringLiteral("Zero based Universe\n%1 also feeds Art-Net SubNet 0 Universe 1\n"
                               "Art-Net universe 1 (Sub-Net 0, Port-Address 0:0:1)")
                    .arg(p.other));
    }
  }
  // Other cells stay as they were.
  EXPECT_FALSE(marked(0, 1).first.data(BR_Problem).toBool());
  EXPECT_FALSE(CellOf(RowOfBox(0), "MAC").data(BR_Problem).toBool());

  // The mark is painted: the cell's frame in the problem colour.
  TBrowserView& view = View();
  const QModelIndex cell = marked(0, 0).first;
  view.selectionModel()->clearSelection();
  view.scrollTo(cell);
  view.viewport()->repaint();
  const QRect r = view.visualRect(cell);
  const QImage shot = view.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(r.left() + 1, r.center().y()), ProblemFrame());
  // Beside the centred number.
  EXPECT_EQ(shot.pixelColor(r.left() + 5, r.center().y()), ProblemBackground());

  // Pictures for the documentation when asked for: the Ports view sorted by
  // universe and the box list, each with the conflict marked.
  if (const QString dir = qEnvironmentVariable("VELA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QTest::keyClick(&Window(), Qt::Key_2, Qt::ControlModifier);
    QHeaderView* h = Ports().TreeView()->header();
    const int column = CellOf(Ports(), PortRow(0, 0), "Universe").column();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    Ports().TreeView()->selectionModel()->clearSelection();
    QTest::qWait(300);
    EXPECT_TRUE(Window().grab().save(QDir(dir).filePath(QStringLiteral("ports-problem.png"))));
    QTest::keyClick(&Window(), Qt::Key_1, Qt::ControlModifier);
    QTest::qWait(300);
  }

  // It moves away again: the marks go.
  ASSERT_TRUE(SetPort(1, 1, P_Dmx_In, tyxp_ArtNet, 0, 3));
  ASSERT_TRUE(WaitUntil([&] { return label->text() == "No problems"; }, 2500)) << label->text().toStdString();
  for (const QModelIndex& c : {marked(0, 0).first, marked(0, 0).second, marked(1, 1).first, marked(1, 1).second})
    EXPECT_FALSE(c.data(BR_Problem).toBool());

  // A repeated name is one too, in both lists' name cells.
  BoxOf(1)->SetBoxName(name0);
  ASSERT_TRUE(WaitUntil([&] { return label->text() == "1 problem"; }, 3000)) << label->text().toStdString();
  EXPECT_TRUE(CellOf(RowOfBox(1), "Name").data(BR_Problem).toBool());
  EXPECT_TRUE(CellOf(Ports(), PortRow(0, 1), "Name").data(BR_Problem).toBool());
  EXPECT_EQ(CellOf(RowOfBox(0), "Name").data(Qt::ToolTipRole).toString(),
            QStringLiteral("The box %1 has the same name").arg(BoxOf(1)->MacText()));
}

}  // namespace
}  // namespace vela::testing
