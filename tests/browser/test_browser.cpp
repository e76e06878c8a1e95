// The browser frame over real object trees, driven by real input events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include "BrowserFixtures.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/CellPainter.h"
#include "browser/ColumnSets.h"
#include "framework/SConstants.h"

using namespace vela;
using namespace vela::testing;

namespace {

// Fixture for the browser frame: each test gets an empty folder as root and builds its tree with
// the helpers below, then makes a browser over it. The helpers insert new objects through SInsert,
// so an open browser is told about them just as it would be about any other insert.
class BrowserFrameTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // A fresh root per test, pushed onto roots beside the other trees the tests make.
    root = SNew<TFolder>(QStringLiteral("root"));
    roots.push_back(root);
  }
  TDevice* AddDevice(TVelaObject* owner, const QString& name, std::vector<int> protocols) {
    auto* d = SNew<TDevice>(name, std::move(protocols));
    owner->SInsert(d);
    return d;
  }
  TSensor* AddSensor(TVelaObject* owner, const QString& name) {
    auto* s = SNew<TSensor>(name);
    owner->SInsert(s);
    return s;
  }
  // List mode with columns shows the root's direct subs as rows, each with its own column set.
  // Settle lets the layout and the first painting happen before the test reads rectangles or
  // counters.
  TVelaBrowser* ListBrowser(int w = 900, int h = 300) {
    TVelaBrowser* b = NewBrowser(w, h);
    b->SetAsListView(true);
    b->SetWithColumns(true);
    b->SetRootObject(root);
    Settle();
    return b;
  }
  QModelIndex Cell(TVelaBrowser* b, int row, int column, const QModelIndex& parent = QModelIndex()) {
    return b->Model()->index(row, column, parent);
  }
  QString Text(TVelaBrowser* b, int row, int column, const QModelIndex& parent = QModelIndex()) {
    return Cell(b, row, column, parent).data().toString();
  }
  QString Head(TVelaBrowser* b, int section) { return b->Model()->headerData(section, Qt::Horizontal).toString(); }
  // Counts the header sections that are not hidden, which is how many columns the focused row's
  // own set has; the model's columnCount is the widest set and stays the same whatever the focus.
  int ShownSections(TVelaBrowser* b) {
    int n = 0;
    for (int i = 0; i < b->TreeView()->header()->count(); ++i) n += b->TreeView()->header()->isSectionHidden(i) ? 0 : 1;
    return n;
  }
  TFolder* root = nullptr;
};

// ---------------------------------------------------------------------------
// Per-row columns

TEST_F(BrowserFrameTest, EveryRowHasItsOwnColumnsAndTheHeaderFollowsTheFocus) {
  AddDevice(root, "two plain ports", {0, 0});  // 5 + 2 + 2 = 9 columns
  AddDevice(root, "two rich ports", {1, 1});   // 5 + 3 + 3 = 11 columns
  AddSensor(root, "sensor");                   // 2 columns
  TVelaBrowser* b = ListBrowser();
  TBrowserView* v = b->TreeView();
  ASSERT_EQ(b->Model()->rowCount(), 3);
  EXPECT_GE(b->Model()->columnCount(), 11);

  // Each row draws its own cells.
  EXPECT_FALSE(v->visualRect(Cell(b, 0, 10)).isValid()) << "the plain device has no 11th column";
  // The rich device has 5 + 3 + 3 = 11 columns, so its column 10 has a cell; the sensor's two
  // columns end at 1, so its column 2 has none.
  EXPECT_TRUE(v->visualRect(Cell(b, 1, 10)).isValid());
  EXPECT_FALSE(v->visualRect(Cell(b, 2, 2)).isValid());
  EXPECT_EQ(Text(b, 1, 10), "P2.2");
  EXPECT_EQ(Text(b, 0, 8), "P2.1");
  EXPECT_EQ(Text(b, 2, 1), "42");
  EXPECT_EQ(Text(b, 2, 0), "sensor");

  // Clicking rows moves the header to the row's own set.
  ClickCell(b, Cell(b, 1, 6));
  // The click lands on the cell itself, not only on the row, so the current index keeps the
  // column.
  EXPECT_EQ(v->currentIndex(), Cell(b, 1, 6));
  EXPECT_EQ(Head(b, 10), "P2 2");
  EXPECT_EQ(ShownSections(b), 11);
  ClickCell(b, Cell(b, 2, 1));
  EXPECT_EQ(Head(b, 1), "Reading");
  // The sensor's set has two columns, so section 2 has no title and is hidden while the sensor row
  // has the focus.
  EXPECT_EQ(Head(b, 2), "");
  EXPECT_EQ(ShownSections(b), 2);
  ClickCell(b, Cell(b, 0, 0));
  EXPECT_EQ(Head(b, 5), "P1 0");
  EXPECT_EQ(ShownSections(b), 9);

  // The same point hits a cell in one row and nothing in another.
  const QRect rich = v->visualRect(Cell(b, 1, 9));
  EXPECT_EQ(v->indexAt(rich.center()), Cell(b, 1, 9));
  // Same x as the rich device's column 9, but at the height of the sensor row, which has nothing
  // past column 1; indexAt gives an invalid index there instead of a cell of the widest set.
  const QPoint belowInSensorRow(rich.center().x(), v->visualRect(Cell(b, 2, 0)).center().y());
  EXPECT_FALSE(v->indexAt(belowInSensorRow).isValid());
}

TEST_F(BrowserFrameTest, HeaderWidthsAreTheFocusedRowsOwn) {
  AddDevice(root, "d", {0});
  AddSensor(root, "s");
  TVelaBrowser* b = ListBrowser();
  ClickCell(b, Cell(b, 1, 1));
  QHeaderView* h = b->TreeView()->header();
  EXPECT_EQ(h->sectionSize(1), 70);
  // Column 0 is wider than its set's width by the row's indent, so the name column's text starts
  // at the same place on each level.
  EXPECT_EQ(h->sectionSize(0), 136 + b->TreeView()->RowIndent(Cell(b, 1, 0)));
  ClickCell(b, Cell(b, 0, 1));
  // Back on the device row, section 1 takes the device's width for that column instead of the
  // sensor's.
  EXPECT_EQ(h->sectionSize(1), 60);
}

TEST_F(BrowserFrameTest, KeyboardMovesWithinTheRowsOwnColumns) {
  AddDevice(root, "rich", {1, 1});
  AddSensor(root, "s");
  TVelaBrowser* b = ListBrowser();
  TBrowserView* v = b->TreeView();
  // Column 9 of the rich device; one step right reaches 10, its last column, and a second step
  // stays there.
  ClickCell(b, Cell(b, 0, 9));
  QTest::keyClick(v, Qt::Key_Right);
  EXPECT_EQ(v->currentIndex(), Cell(b, 0, 10));
  QTest::keyClick(v, Qt::Key_Right);
  EXPECT_EQ(v->currentIndex(), Cell(b, 0, 10)) << "no column beyond the last";
  QTest::keyClick(v, Qt::Key_Down);
  // Down from column 10 onto the sensor row, which has only columns 0 and 1, so the column is
  // clamped to 1 and the header shrinks to two sections.
  EXPECT_EQ(v->currentIndex(), Cell(b, 1, 1)) << "the focus moves to the last column the row has";
  EXPECT_EQ(ShownSections(b), 2);
  QTest::keyClick(v, Qt::Key_Left);
  EXPECT_EQ(v->currentIndex(), Cell(b, 1, 0));
}

TEST_F(BrowserFrameTest, SelectionGrowsOnlyAmongSiblingsInOneColumn) {
  for (int i = 0; i < 4; ++i) AddDevice(root, QStringLiteral("d%1").arg(i), {0});
  TVelaBrowser* b = ListBrowser();
  ClickCell(b, Cell(b, 0, 1));
  // Control-click in the same column adds row 2 to the selection: rows 0 and 2.
  ClickCell(b, Cell(b, 2, 1), Qt::ControlModifier);
  EXPECT_EQ(b->GetSelPArray().size(), 2u);
  ClickCell(b, Cell(b, 3, 2), Qt::ControlModifier);
  EXPECT_EQ(b->GetSelPArray().size(), 1u) << "another column starts a new selection";
}

// ---------------------------------------------------------------------------
// Tree and list

TEST_F(BrowserFrameTest, ListModeShowsTheRootsDirectSubs) {
  TFolder* sub = SNew<TFolder>(QStringLiteral("folder"));
  root->SInsert(sub);
  AddDevice(sub, "inner", {0});
  AddSensor(root, "s");
  TVelaBrowser* b = ListBrowser();
  ASSERT_EQ(b->Model()->rowCount(), 2);
  EXPECT_EQ(Text(b, 0, 0), "folder");
  EXPECT_EQ(Text(b, 1, 0), "s");
  EXPECT_TRUE(b->Model()->hasChildren(Cell(b, 0, 0)));
  // Child rows are made lazily: before expansion the folder row reports children through
  // hasChildren but has no rows yet.
  EXPECT_EQ(b->Model()->rowCount(Cell(b, 0, 0)), 0) << "children are made on expansion";
  b->TreeView()->expand(Cell(b, 0, 0));
  ASSERT_EQ(b->Model()->rowCount(Cell(b, 0, 0)), 1);
  EXPECT_EQ(Text(b, 0, 0, Cell(b, 0, 0)), "inner");
  b->TreeView()->collapse(Cell(b, 0, 0));
  // Collapsing drops the child rows again, while hasChildren still reports the folder's sub so the
  // expander stays.
  EXPECT_EQ(b->Model()->rowCount(Cell(b, 0, 0)), 0) << "children go on collapse";
  EXPECT_TRUE(b->Model()->hasChildren(Cell(b, 0, 0)));
}

TEST_F(BrowserFrameTest, ListModeOfAnEmptyRootIsEmpty) {
  TVelaBrowser* b = ListBrowser();
  EXPECT_EQ(b->Model()->rowCount(), 0);
}

TEST_F(BrowserFrameTest, TreeModeShowsTheRootRowOpen) {
  TVelaBrowser* b = NewBrowser();
  b->SetRootObject(root);
  ASSERT_EQ(b->Model()->rowCount(), 1);
  EXPECT_EQ(Text(b, 0, 0), "root");
  // With no subs the root row shows no expander; adding a sensor afterwards makes the row open at
  // once, as the next checks show.
  EXPECT_FALSE(b->Model()->hasChildren(Cell(b, 0, 0))) << "no child marker without subs";
  AddSensor(root, "s1");
  EXPECT_TRUE(b->TreeView()->isExpanded(Cell(b, 0, 0)));
  EXPECT_EQ(Text(b, 0, 0, Cell(b, 0, 0)), "s1");
  // The root row does not collapse.
  b->TreeView()->collapse(Cell(b, 0, 0));
  // A collapse request on the root row is ignored and its child row stays.
  EXPECT_TRUE(b->TreeView()->isExpanded(Cell(b, 0, 0)));
  EXPECT_EQ(b->Model()->rowCount(Cell(b, 0, 0)), 1);
}

TEST_F(BrowserFrameTest, WithoutColumnsRowsShowTheNodeText) {
  AddDevice(root, "dev", {0});
  TVelaBrowser* b = NewBrowser();
  b->SetAsListView(true);
  b->SetRootObject(root);
  // Without columns the model has a single column and the header is hidden, so each row shows only
  // its node text.
  EXPECT_EQ(b->Model()->columnCount(), 1);
  EXPECT_TRUE(b->TreeView()->header()->isHidden());
  EXPECT_EQ(Text(b, 0, 0), "dev");
}

// ---------------------------------------------------------------------------
// Notifications

TEST_F(BrowserFrameTest, InsertDeleteRenameUpdateTheRows) {
  AddSensor(root, "a");
  AddSensor(root, "c");
  TVelaBrowser* b = ListBrowser();
  auto* inserted = SNew<TSensor>(QStringLiteral("b"));
  // SAtInsert at index 1 places "b" between "a" and "c"; the row is inserted at the matching place
  // without a rebuild.
  root->SAtInsert(inserted, 1);
  ASSERT_EQ(b->Model()->rowCount(), 3);
  EXPECT_EQ(Text(b, 1, 0), "b");
  inserted->SetName(QStringLiteral("bee"));
  EXPECT_EQ(Text(b, 1, 0), "bee");
  // Freeing the object removes its row, and "c" moves up to row 1.
  root->SFree(inserted);
  ASSERT_EQ(b->Model()->rowCount(), 2);
  EXPECT_EQ(Text(b, 1, 0), "c");
}

TEST_F(BrowserFrameTest, ARenameRepaintsTheRow) {
  TSensor* s = AddSensor(root, "a");
  TVelaBrowser* b = ListBrowser();
  TBrowserView* v = b->TreeView();
  Settle();
  // The test needs at least one row in the view's visible collection, or the rename would have
  // nothing on screen to mark.
  ASSERT_GT(v->VisibleColl().Count(), 0);
  s->SetName(QStringLiteral("renamed"));
  // A rename does not paint at once; it marks the row dirty, and FlushDirty turns the marks into a
  // paint that covers the row.
  EXPECT_FALSE(v->DirtyEmpty());
  const int before = v->PaintEvents;
  v->FlushDirty();
  Settle();
  EXPECT_GT(v->PaintEvents, before);
  EXPECT_TRUE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 0, 0))));
}

TEST_F(BrowserFrameTest, DataChangesRepaintOnlyTheCellsWhoseContentChanged) {
  AddSensor(root, "a");
  TSensor* s = AddSensor(root, "b");
  AddSensor(root, "c");
  TVelaBrowser* b = ListBrowser();
  TBrowserView* v = b->TreeView();
  // Settled twice before the counters are read, so the later differences count only the work
  // caused by the data change.
  Settle();
  Settle();
  const int checked = v->CellsChecked;
  const int repainted = v->CellsRepainted;
  const int cellsPainted = v->Painter()->PaintCount;
  const int paints = v->PaintEvents;

  // Five reports about one row make one check of its two cells; only the
  // reading differs from what is shown, so only its cell is painted.
  s->Reading = 43;
  // Five reports for one row collapse into one dirty mark; the flush checks each of the row's
  // cells once against what was shown.
  for (int i = 0; i < 5; ++i) s->SetDataChanged(FK_Integer, 7, false);
  EXPECT_FALSE(v->DirtyEmpty());
  v->FlushDirty();
  Settle();
  // The sensor row has two cells, so two checks: the name is unchanged and the reading went from
  // 42 to 43, so only one cell is repainted.
  EXPECT_EQ(v->CellsChecked - checked, 2);
  EXPECT_EQ(v->CellsRepainted - repainted, 1);
  EXPECT_EQ(v->PaintEvents, paints + 1);
  EXPECT_EQ(v->Painter()->PaintCount - cellsPainted, 1) << "only the changed cell is drawn";
  EXPECT_TRUE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 1, 1))));
  EXPECT_FALSE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 1, 0))));
  EXPECT_FALSE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 0, 1))));
  EXPECT_EQ(Text(b, 1, 1), "43");

  // A report whose row shows the same as before paints nothing, nor does a
  // value that changed and came back before the flush.
  s->SetDataChanged(FK_Integer, 7, false);
  s->Reading = 44;
  s->SetDataChanged(FK_Integer, 7, false);
  s->Reading = 43;
  s->SetDataChanged(FK_Integer, 7, false);
  v->FlushDirty();
  Settle();
  EXPECT_EQ(v->PaintEvents, paints + 1);
  EXPECT_EQ(v->CellsRepainted - repainted, 1);
  EXPECT_TRUE(v->DirtyEmpty());
}

TEST_F(BrowserFrameTest, AChangeWaitingForItsCheckIsRepaintedWhenTheRowsMove) {
  // Thirty sensors in a view 200 pixels high make sure the rows overflow and the vertical scroll
  // bar can move.
  for (int i = 0; i < 30; ++i) AddSensor(root, QStringLiteral("s%1").arg(i));
  TVelaBrowser* b = ListBrowser(700, 200);
  TBrowserView* v = b->TreeView();
  Settle();
  auto* s = static_cast<TSensor*>(root->Subobjects()->At(1));
  s->Reading = 7;
  s->SetDataChanged(FK_Integer, 7, false);
  // Scrolling before the check: the waiting row's cells are not where they
  // were; the view repaints instead of checking old rectangles.
  v->verticalScrollBar()->setValue(1);
  Settle();
  EXPECT_FALSE(v->DirtyEmpty());
  v->FlushDirty();
  Settle();
  // After the flush, row 1 shows the new reading and the paint covers its new rectangle.
  EXPECT_EQ(Text(b, 1, 1), "7");
  EXPECT_TRUE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 1, 1))));
}

TEST_F(BrowserFrameTest, ACellPaintedOnlyInPartBeforeItsCheckIsRepaintedWhole) {
  TSensor* s = AddSensor(root, "a");
  TVelaBrowser* b = ListBrowser();
  TBrowserView* v = b->TreeView();
  Settle();
  Settle();
  const int repainted = v->CellsRepainted;
  s->Reading = 51;
  s->SetDataChanged(FK_Integer, 7, false);
  // Before the check a small expose (a closing tool tip) paints the left
  // half of the cell with the new value; the right half still shows the old.
  QRect half = v->visualRect(Cell(b, 0, 1));
  half.setWidth(half.width() / 2);
  v->viewport()->repaint(half);
  v->FlushDirty();
  Settle();
  // The partial paint does not count as the cell being up to date: the check still repaints it,
  // once and whole.
  EXPECT_EQ(v->CellsRepainted - repainted, 1) << "the cell is repainted whole";
  EXPECT_TRUE(v->LastPaintRegion.contains(v->visualRect(Cell(b, 0, 1))));
}

// One case of deleting the focused row: how many sensors the folder holds, which one has the
// focus, and which row should have the focus after the delete.
struct TDeleteCase {
  int rows;
  int focused;
  int expectedRow;  // -1: the parent
};

class DeleteFocusTest : public BrowserFrameTest, public ::testing::WithParamInterface<TDeleteCase> {};

TEST_P(DeleteFocusTest, TheFocusMovesToANeighbour) {
  TFolder* folder = SNew<TFolder>(QStringLiteral("folder"));
  root->SInsert(folder);
  std::vector<TSensor*> sensors;
  for (int i = 0; i < GetParam().rows; ++i) sensors.push_back(AddSensor(folder, QStringLiteral("s%1").arg(i)));
  TVelaBrowser* b = ListBrowser();
  b->TreeView()->expand(Cell(b, 0, 0));
  // The sensors are children of the folder row, so their cells are taken under Cell(b, 0, 0) after
  // expanding it.
  ClickCell(b, Cell(b, GetParam().focused, 0, Cell(b, 0, 0)));
  TVelaObject* expected =
      GetParam().expectedRow < 0 ? static_cast<TVelaObject*>(folder) : sensors[GetParam().expectedRow];
  folder->SFree(sensors[GetParam().focused]);
  EXPECT_EQ(b->Selected(), expected);
  // The selection becomes exactly the new focus, not an empty list.
  EXPECT_EQ(b->GetSelPArray(), std::vector<TVelaObject*>{expected});
}

INSTANTIATE_TEST_SUITE_P(Places, DeleteFocusTest,
                         ::testing::Values(TDeleteCase{3, 1, 2}, TDeleteCase{3, 2, 1}, TDeleteCase{1, 0, -1}));

TEST_F(BrowserFrameTest, InsertUnderACollapsedRowOnlyMarksIt) {
  AddSensor(root, "top");  // the row at the top of the view
  TFolder* folder = SNew<TFolder>(QStringLiteral("folder"));
  root->SInsert(folder);
  TVelaBrowser* b = ListBrowser();
  // Row 0 is "top", so the folder is row 1, still without subs.
  const QModelIndex row = Cell(b, 1, 0);
  EXPECT_FALSE(b->Model()->hasChildren(row));
  AddSensor(folder, "x");
  // An insert under a collapsed row only sets its child marker; the row stays closed and makes no
  // child rows.
  EXPECT_TRUE(b->Model()->hasChildren(row));
  EXPECT_FALSE(b->TreeView()->isExpanded(row));
  b->SetAutoExpand(true);
  AddSensor(folder, "y");
  // With auto-expand on, the next insert opens the row; "x" and "y" are then its two child rows,
  // "y" at row 1.
  EXPECT_TRUE(b->TreeView()->isExpanded(row));
  ASSERT_EQ(b->Model()->rowCount(row), 2);
  EXPECT_EQ(Text(b, 1, 0, row), "y");
}

TEST_F(BrowserFrameTest, AnInsertBeyondTheChildRowsAppends) {
  for (const char* n : {"hidden1", "hidden2", "shown"}) AddSensor(root, QString::fromLatin1(n));
  TVelaBrowser* b = NewBrowser();
  // OnAddnode returning false leaves a sub without a row, so the two "hidden" sensors give no rows
  // and "shown" alone makes row 0.
  b->OnAddnode = [](TVelaObject* s, bool&, int&) { return !s->Name().startsWith("hidden"); };
  b->SetAsListView(true);
  b->SetRootObject(root);
  ASSERT_EQ(b->Model()->rowCount(), 1);
  // The new sub's index among the subs is 3, past the single row; the row is appended at the end,
  // row 1, instead of being placed by that index.
  AddSensor(root, "last");  // index 3 among the subs, only one row so far
  ASSERT_EQ(b->Model()->rowCount(), 2);
  EXPECT_EQ(Text(b, 1, 0), "last");
}

TEST_F(BrowserFrameTest, ExchangingAnObjectReplacesItsRow) {
  AddSensor(root, "a");
  TSensor* old = AddSensor(root, "b");
  AddSensor(root, "c");
  TVelaBrowser* b = ListBrowser();
  ClickCell(b, Cell(b, 1, 0));
  auto* replacement = SNew<TSensor>(QStringLiteral("B2"));
  // AtPut puts the replacement into the subs slot first; ExchangeObject then raises the
  // notification the browser acts on.
  root->Subobjects()->AtPut(1, replacement);
  TVelaObject* slot = old;
  root->ExchangeObject(slot, replacement);  // notifies, then frees the old object
  ASSERT_EQ(b->Model()->rowCount(), 3);
  EXPECT_EQ(Text(b, 1, 0), "B2");
  // The selection passes from the old object to its replacement in the same row.
  EXPECT_EQ(b->Selected(), replacement);
}

TEST_F(BrowserFrameTest, ExchangingTheRootReRootsTheBrowser) {
  AddSensor(root, "a");
  TVelaBrowser* b = ListBrowser();
  TFolder* other = SNew<TFolder>(QStringLiteral("other root"));
  roots.push_back(other);
  AddSensor(other, "x");
  AddSensor(other, "y");
  // The browser takes the object passed in the broadcast's parameter as its new root and rebuilds
  // its rows from that object's subs.
  views.Broadcast(SOM_Exchanged, root, reinterpret_cast<intptr_t>(other));
  EXPECT_EQ(b->RootObject(), other);
  ASSERT_EQ(b->Model()->rowCount(), 2);
  EXPECT_EQ(Text(b, 1, 0), "y");
}

TEST_F(BrowserFrameTest, DeletingTheRootEmptiesTheBrowser) {
  // Not pushed onto roots, since the test frees it itself.
  TFolder* own = SNew<TFolder>(QStringLiteral("own root"));
  AddSensor(own, "x");
  TVelaBrowser* b = NewBrowser();
  b->SetAsListView(true);
  b->SetRootObject(own);
  ASSERT_EQ(b->Model()->rowCount(), 1);
  FreeObj(own);  // raises SOM_ToBeDeleted for an object without owner
  EXPECT_EQ(b->RootObject(), nullptr);
  // The browser lets go of the root and shows no rows, instead of keeping rows over a freed
  // object.
  EXPECT_EQ(b->Model()->rowCount(), 0);
}

TEST_F(BrowserFrameTest, SubsDirtyRebuildsTheChildrenAndKeepsTheFocus) {
  TSensor* a = AddSensor(root, "a");
  AddSensor(root, "b");
  TVelaBrowser* b = ListBrowser();
  ClickCell(b, Cell(b, 1, 0));
  // Reordered straight in the subs list, which raises no insert or delete notification; the rows
  // change only on the SOM_SubsDirty broadcast below.
  root->Subobjects()->AtDelete(root->SIndexof(a));
  root->Subobjects()->Insert(a);  // now b, a
  views.Broadcast(SOM_SubsDirty, root, 0);
  ASSERT_EQ(b->Model()->rowCount(), 2);
  EXPECT_EQ(Text(b, 0, 0), "b");
  // The rebuilt rows put "b" first, and the focus follows the object "b", not its old row number.
  EXPECT_EQ(b->Selected()->Name(), "b");
}

// A host may show more below an object than its subs (a device's DMX areas
// after them); the rows follow those objects as they follow subs.
TEST_F(BrowserFrameTest, AHostsExtraObjectsAreShownAfterTheSubsAndFollowed) {
  TFolder* device = SNew<TFolder>(QStringLiteral("device"));
  root->SInsert(device);
  // Kept beside the device, as a device keeps its areas.
  TFolder* area = SNew<TFolder>(QStringLiteral("area"));
  // Owned by the device but never inserted into its subs, so only the OnGetSubs hook makes the
  // area a row.
  area->SetSOwner(device);
  TSensor* block = SNew<TSensor>(QStringLiteral("block"));
  area->SInsert(block);
  TFolder* shownArea = nullptr;
  TVelaBrowser* b = NewBrowser();
  // The model asks this hook for each object's shown children: the subs in order, then for the
  // device one extra entry, which is null until shownArea is set.
  b->Model()->OnGetSubs = [&](TVelaObject* Obj, std::vector<TVelaObject*>& Shown) {
    for (int i = 0; i < Obj->Subcount(); ++i) Shown.push_back(Obj->Sub(i));
    if (Obj == device) Shown.push_back(shownArea);  // none: no row
  };
  b->SetAsListView(true);
  b->SetRootObject(root);
  Settle();
  const QModelIndex deviceRow = Cell(b, 0, 0);
  EXPECT_FALSE(b->Model()->hasChildren(deviceRow)) << "nothing to show yet";

  // The host shows the area from now on; the device's owner is told its subs changed.
  shownArea = area;
  // Inserting a sub notifies the device's owner, which makes the model ask the hook again and so
  // find the area too.
  AddSensor(device, "sub");
  ASSERT_TRUE(b->Model()->hasChildren(deviceRow));
  b->TreeView()->expand(deviceRow);
  ASSERT_EQ(b->Model()->rowCount(deviceRow), 2);
  EXPECT_EQ(Text(b, 0, 0, deviceRow), "sub");
  EXPECT_EQ(Text(b, 1, 0, deviceRow), "area");
  // Below the area, its own subs; an object down there is found and focused.
  b->FocusObject(block);
  EXPECT_EQ(b->Selected(), block);
  EXPECT_TRUE(b->SearchForNode(block).isValid());

  // The area going takes its rows; the focus goes to a neighbour.
  area->SetTobeDeleted();
  shownArea = nullptr;
  EXPECT_FALSE(b->SearchForNode(block).isValid());
  EXPECT_FALSE(b->SearchForNode(area).isValid());
  ASSERT_EQ(b->Model()->rowCount(deviceRow), 1);
  EXPECT_EQ(b->Selected()->Name(), "sub");
  // Freed here since no owner's subs list holds it.
  FreeObj(area);
}

TEST_F(BrowserFrameTest, BeginAndEndUpdateHoldThePainting) {
  TVelaBrowser* b = ListBrowser();
  // Begin and end updates nest: two begins need two ends before painting is enabled again.
  views.Broadcast(SOM_BeginUpdateSubs, root, 0);
  views.Broadcast(SOM_BeginUpdateSubs, root, 0);
  EXPECT_FALSE(b->TreeView()->updatesEnabled());
  views.Broadcast(SOM_EndUpdateSubs, root, 0);
  EXPECT_FALSE(b->TreeView()->updatesEnabled());
  views.Broadcast(SOM_EndUpdateSubs, root, 0);
  EXPECT_TRUE(b->TreeView()->updatesEnabled());
  views.Broadcast(SOM_EndUpdateSubs, root, 0);  // an unmatched end changes nothing
  EXPECT_TRUE(b->TreeView()->updatesEnabled());
}

// ---------------------------------------------------------------------------
// Status deliveries

TEST_F(BrowserFrameTest, AStatusChangeRepaintsAVisibleCellAndNotAHiddenRow) {
  std::vector<TDevice*> devices;
  for (int i = 0; i < 40; ++i) devices.push_back(AddDevice(root, QStringLiteral("d%1").arg(i), {0}));
  TVelaBrowser* b = ListBrowser(700, 200);
  TBrowserView* v = b->TreeView();
  Settle();
  // Only the rows on screen are registered with the status list.
  const auto entries = TheStatusList()->EntriesOf(b);
  ASSERT_FALSE(entries.empty());
  EXPECT_LT(entries.size(), devices.size());
  for (TStatusDirty* e : entries) EXPECT_NE(e->Source, devices.back());

  // A visible device: its "On" cell (status bit 1) repaints.
  devices[0]->SetStatus(ST_1, true);
  // StatusPass delivers the pending status changes to the registered rows; only then does the view
  // have dirty cells.
  StatusPass();
  EXPECT_FALSE(v->DirtyEmpty());
  const int before = v->PaintEvents;
  v->FlushDirty();
  Settle();
  EXPECT_EQ(v->PaintEvents, before + 1);
  EXPECT_TRUE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 0, 2))));
  EXPECT_FALSE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 0, 4)))) << "only the cells that want the bit";
  EXPECT_FALSE(v->LastPaintRegion.intersects(v->visualRect(Cell(b, 1, 2))));

  // A hidden row does nothing.
  devices.back()->SetStatus(ST_1, true);
  // The last device has no entry in the status list, so its status change marks nothing and causes
  // no paint.
  StatusPass();
  EXPECT_TRUE(v->DirtyEmpty());
  const int after = v->PaintEvents;
  Settle();
  EXPECT_EQ(v->PaintEvents, after);
}

TEST_F(BrowserFrameTest, ManyStatusChangesMakeOneRepaint) {
  std::vector<TDevice*> devices;
  for (int i = 0; i < 5; ++i) devices.push_back(AddDevice(root, QStringLiteral("d%1").arg(i), {0}));
  TVelaBrowser* b = ListBrowser();
  TBrowserView* v = b->TreeView();
  Settle();
  // Ten status changes over five rows are gathered by one status pass and drawn in a single paint
  // event.
  for (TDevice* d : devices) {
    d->SetStatus(ST_2, true);
    d->SetStatus(ST_1, true);
  }
  StatusPass();
  const int before = v->PaintEvents;
  v->FlushDirty();
  Settle();
  EXPECT_EQ(v->PaintEvents, before + 1);
}

TEST_F(BrowserFrameTest, ScrollingMovesTheRegistrations) {
  std::vector<TDevice*> devices;
  for (int i = 0; i < 40; ++i) devices.push_back(AddDevice(root, QStringLiteral("d%1").arg(i), {0}));
  TVelaBrowser* b = ListBrowser(700, 200);
  Settle();
  // After scrolling to the bottom, the registrations follow the rows now shown, so the last device
  // gets an entry and the top row is no longer the first device.
  b->TreeView()->scrollToBottom();
  Settle();
  bool lastRegistered = false;
  for (TStatusDirty* e : TheStatusList()->EntriesOf(b)) lastRegistered |= e->Source == devices.back();
  EXPECT_TRUE(lastRegistered);
  EXPECT_EQ(b->TopObject() == devices.front(), false);
}

// ---------------------------------------------------------------------------
// Painting, zoom and images

TEST_F(BrowserFrameTest, CheckBoxCellsShowTheirImage) {
  TDevice* d = AddDevice(root, "d", {0});
  TVelaBrowser* b = ListBrowser();
  EXPECT_EQ(Cell(b, 0, 2).data(BR_CheckImage).toInt(), 9);
  reinterpret_cast<uint8_t&>(d->On) = 5;
  EXPECT_EQ(Cell(b, 0, 2).data(BR_CheckImage).toInt(), 13);
  EXPECT_EQ(Cell(b, 0, 2).data(Qt::ToolTipRole).toString(), "On");
  // Column 1 is the device's Universe field, not a check box, so it has no check image.
  EXPECT_FALSE(Cell(b, 0, 1).data(BR_CheckImage).isValid());
}

TEST_F(BrowserFrameTest, LevelBarsAndColourSwatches) {
  TDevice* d = AddDevice(root, "d", {0});
  d->Level = 32768;
  d->Colour[0] = 0x12;  // FN gives byte0 * 65536 + byte1 * 256 + byte2, read as a colour value
  d->Colour[1] = 0x34;
  d->Colour[2] = 0x56;
  TVelaBrowser* b = ListBrowser();
  // A level of 32768 out of 65535 gives a bar fraction of about 0.5.
  EXPECT_NEAR(Cell(b, 0, 3).data(BR_Bar).toDouble(), 0.5, 0.001);
  EXPECT_TRUE(Cell(b, 0, 3).data(BR_BarRealTime).toBool()) << "a real-time part's bar is red";
  // The bytes 0x12, 0x34, 0x56 make the value 0x123456; the swatch reads its low byte as red and
  // its high byte as blue, giving QColor(0x56, 0x34, 0x12).
  EXPECT_EQ(Cell(b, 0, 4).data(BR_Swatch).value<QColor>(), QColor(0x56, 0x34, 0x12));
  // Painting them works (and the painter ran for the cells).
  b->TreeView()->Painter()->PaintCount = 0;
  const QImage shot = b->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_GT(b->TreeView()->Painter()->PaintCount, 0);
}

// The viewport as drawn; a cell's visualRect is a rectangle in it.
QImage ViewImage(TVelaBrowser* b) { return b->TreeView()->viewport()->grab().toImage(); }

TEST_F(BrowserFrameTest, CellsDrawCheckBoxBarAndSwatch) {
  TDevice* d = AddDevice(root, "d", {0});
  d->Colour[0] = 0;
  d->Colour[1] = 200;
  d->Colour[2] = 0;
  d->Level = 65535;
  TVelaBrowser* b = ListBrowser();
  const QRect check = b->TreeView()->visualRect(Cell(b, 0, 2));
  const QRect bar = b->TreeView()->visualRect(Cell(b, 0, 3));
  const QRect swatch = b->TreeView()->visualRect(Cell(b, 0, 4));
  const QColor swatchColour = Cell(b, 0, 4).data(BR_Swatch).value<QColor>();
  ASSERT_TRUE(swatchColour.isValid());
  // Painted through grab, so the image holds exactly what the viewport draws, in the same
  // coordinates as visualRect.
  QImage image = ViewImage(b);
  // The swatch fills its cell with the field's colour.
  EXPECT_EQ(image.pixelColor(swatch.center()), swatchColour);
  // A full level draws a bar along the whole bottom of its cell, red for a real-time object.
  for (int x : {bar.left() + 2, bar.center().x(), bar.right() - 2})
    EXPECT_EQ(image.pixelColor(x, bar.bottom() - 1), QColor(Qt::red)) << x;
  // The bar is a thin line at the cell's bottom, so the middle of the cell is not red.
  EXPECT_NE(image.pixelColor(bar.center()), QColor(Qt::red));
  // Half a level: half a bar.
  d->Level = 32768;
  b->TreeView()->viewport()->update();
  image = ViewImage(b);
  // At half level a point a quarter of the width from the left is on the bar and a point a quarter
  // from the right is not.
  EXPECT_EQ(image.pixelColor(bar.left() + bar.width() / 4, bar.bottom() - 1), QColor(Qt::red));
  EXPECT_NE(image.pixelColor(bar.right() - bar.width() / 4, bar.bottom() - 1), QColor(Qt::red));
  // The check box shows the value: a tick when on.
  const QImage off = ViewImage(b).copy(check);
  d->On = true;
  b->TreeView()->viewport()->update();
  const QImage on = ViewImage(b).copy(check);
  EXPECT_NE(on, off);
}

TEST_F(BrowserFrameTest, OnPaintCellCanTakeOverACell) {
  TDevice* d = AddDevice(root, "d", {0});
  d->Colour[1] = 200;
  d->Level = 65535;
  TVelaBrowser* b = ListBrowser();
  const QRect bar = b->TreeView()->visualRect(Cell(b, 0, 3));
  const QRect swatch = b->TreeView()->visualRect(Cell(b, 0, 4));
  const QColor swatchColour = Cell(b, 0, 4).data(BR_Swatch).value<QColor>();
  int asked = 0;
  // The hook is asked for each cell before it is painted; setting allow to false keeps the default
  // drawing of that cell away.
  b->OnPaintCell = [&](TVelaBrowser*, bool& allow, TVelaObject* s, TSFieldKind fk, uint32_t, QPainter* p,
                       QStyleOptionViewItem& opt) {
    ++asked;
    EXPECT_EQ(s, d);
    // The hook paints the colour cell itself and keeps the level bar away.
    if (fk == FK_Color) {
      p->fillRect(opt.rect, Qt::blue);
      allow = false;
    }
    // FK_Word alone would match other cells of the row; the rectangle's left edge picks out only
    // the level bar's cell.
    if (fk == FK_Word && opt.rect.left() == bar.left()) allow = false;
  };
  const QImage image = ViewImage(b);
  EXPECT_GT(asked, 0);
  EXPECT_NE(image.pixelColor(swatch.center()), swatchColour) << "no swatch once the hook takes the cell";
  EXPECT_EQ(image.pixelColor(swatch.left() + 1, swatch.top() + 1), QColor(Qt::blue));
  EXPECT_NE(image.pixelColor(bar.center().x(), bar.bottom() - 1), QColor(Qt::red)) << "no bar either";
}

// One zoom case: the value passed to SetZoom, the value Zoom returns after clamping, and the row
// height and font size that follow from it.
struct TZoomCase {
  int set;
  int stored;
  int rowHeight;
  int fontPoints;
};

class ZoomTest : public BrowserFrameTest, public ::testing::WithParamInterface<TZoomCase> {};

TEST_P(ZoomTest, ZoomIsClampedAndScalesRowsAndFonts) {
  AddSensor(root, "s");
  TVelaBrowser* b = ListBrowser();
  int zoomed = 0;
  b->OnZoomed = [&](TVelaBrowser*) { ++zoomed; };
  b->SetZoom(GetParam().set);
  EXPECT_EQ(b->Zoom(), GetParam().stored);
  // OnZoomed is called once when the zoom changes; a request clamped back to 100 leaves the zoom
  // where it was and calls nothing.
  EXPECT_EQ(zoomed, GetParam().stored == 100 ? 0 : 1);
  EXPECT_EQ(b->TreeView()->font().pointSize(), GetParam().fontPoints);
  Settle();
  EXPECT_EQ(b->TreeView()->RowBand(Cell(b, 0, 0)).height(), GetParam().rowHeight);
}

INSTANTIATE_TEST_SUITE_P(Values, ZoomTest,
                         ::testing::Values(TZoomCase{250, 200, 36, 20}, TZoomCase{50, 100, 18, 10},
                                           TZoomCase{150, 150, 27, 15}));

TEST_F(BrowserFrameTest, ShiftWheelZooms) {
  AddSensor(root, "s");
  TVelaBrowser* b = ListBrowser();
  QWidget* vp = b->TreeView()->viewport();
  // A wheel turn with Shift held, angle delta 240 upwards; the zoom goes from 100 to 110 instead
  // of the view scrolling.
  QWheelEvent wheel(QPointF(10, 10), vp->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(vp, &wheel);
  EXPECT_EQ(b->Zoom(), 110);
}

TEST_F(BrowserFrameTest, ARowWithoutAnObjectShowsDashes) {
  TVelaBrowser* b = NewBrowser();
  b->SetWithColumns(true);
  // A list of three rows with no object behind them; each such row shows dashes in column 0.
  b->MakeListView(nullptr, 3, {});
  ASSERT_EQ(b->Model()->rowCount(), 3);
  EXPECT_EQ(Text(b, 1, 0), "---");
}

TEST_F(BrowserFrameTest, SimpleListRowsAreToldApartByIndex) {
  TSensor* s = AddSensor(root, "s");
  TVelaBrowser* b = NewBrowser();
  b->SetWithColumns(true);
  // The callback gives each row its own column definition, titled with the row's index, and turns
  // off the default columns; all three rows show the same object s.
  b->MakeListView(s, 3, [](TVelaObject* obj, TLParamDef& arr, TParamsOpt&, bool& doDefault, uint32_t row) {
    doDefault = false;
    arr.clear();
    obj->SetArrData(arr, 0, FK_Text, 0, QStringLiteral("Row %1").arg(row), 80, {}, {}, {}, nullptr);
    return uint16_t(1);
  });
  EXPECT_EQ(Text(b, 2, 0), "s");
  b->FocusNode(Cell(b, 2, 0));
  // The header takes the focused row's definition, so focusing row 2 shows the title built from
  // index 2.
  EXPECT_EQ(Head(b, 0), "Row 2");
  EXPECT_FALSE(b->Model()->hasChildren(Cell(b, 0, 0)));
}

TEST_F(BrowserFrameTest, NodeAndStateImagesComeFromTheImageLists) {
  AddSensor(root, "s");
  int asked = 0;
  // FrameworkHooks are set for the whole process, so both hooks are cleared at the end of the test
  // to keep them out of later tests.
  FrameworkHooks().Icon = [&](int list, int index) {
    ++asked;
    QPixmap p(16, 16);
    p.fill(list == 0 ? Qt::blue : Qt::green);
    return index >= 0 ? QIcon(p) : QIcon();
  };
  FrameworkHooks().ImageIndex = [](TVelaObject*, bool) { return 3; };
  TVelaBrowser* b = ListBrowser();
  EXPECT_EQ(Cell(b, 0, 0).data(BR_NodeImage).toInt(), 3);
  EXPECT_FALSE(Cell(b, 0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  // The browser's own OnGetImageIndex hook takes precedence over the framework's ImageIndex hook.
  b->OnGetImageIndex = [](TVelaObject*, const QModelIndex&) { return 7; };
  EXPECT_EQ(Cell(b, 0, 0).data(BR_NodeImage).toInt(), 7);
  EXPECT_EQ(Cell(b, 0, 0).data(BR_StateImage).toInt(), -1);
  EXPECT_GT(asked, 0);
  FrameworkHooks().Icon = nullptr;
  FrameworkHooks().ImageIndex = nullptr;
}

// ---------------------------------------------------------------------------
// Operations and keys

TEST_F(BrowserFrameTest, FocusObjectExpandsTheWay) {
  TFolder* f1 = SNew<TFolder>(QStringLiteral("f1"));
  root->SInsert(f1);
  TFolder* f2 = SNew<TFolder>(QStringLiteral("f2"));
  f1->SInsert(f2);
  TSensor* deep = AddSensor(f2, "deep");
  TVelaBrowser* b = ListBrowser();
  EXPECT_FALSE(b->SearchForNode(deep).isValid());
  // The object is not a row before; FocusObject opens f1 and f2 on the way and focuses it.
  b->FocusObject(deep);
  EXPECT_EQ(b->Selected(), deep);
  // The show-object message, with the object pointer as its parameter, focuses f1.
  SendMessageTo(b, WM_BrowserShowObject, reinterpret_cast<intptr_t>(f1));
  EXPECT_EQ(b->Selected(), f1);
  EXPECT_TRUE(b->SelectNextNode() == false);
}

TEST_F(BrowserFrameTest, CollapseAllClosesEveryLevelButTheRootRow) {
  TFolder* f1 = SNew<TFolder>(QStringLiteral("f1"));
  root->SInsert(f1);
  TFolder* f2 = SNew<TFolder>(QStringLiteral("f2"));
  f1->SInsert(f2);
  TSensor* deep = AddSensor(f2, "deep");
  TVelaBrowser* b = NewBrowser();
  b->SetRootObject(root);
  b->FocusObject(deep);
  const QModelIndex rootRow = Cell(b, 0, 0);
  const QModelIndex f1Row = Cell(b, 0, 0, rootRow);
  ASSERT_TRUE(b->TreeView()->isExpanded(f1Row));
  ASSERT_TRUE(b->TreeView()->isExpanded(Cell(b, 0, 0, f1Row)));
  QAction* collapseAll = nullptr;
  // The collapse command is taken from the second popup menu by its text and triggered like a menu
  // click.
  for (QAction* a : b->PopupMenu2()->actions())
    if (a->text() == "Collapse All") collapseAll = a;
  ASSERT_NE(collapseAll, nullptr);
  collapseAll->trigger();
  Settle();
  EXPECT_TRUE(b->TreeView()->isExpanded(Cell(b, 0, 0))) << "the root row stays open";
  const QModelIndex f1After = Cell(b, 0, 0, Cell(b, 0, 0));
  EXPECT_FALSE(b->TreeView()->isExpanded(f1After));
  // Collapsed rows give their children up: f2 is no row any more.
  EXPECT_EQ(b->Model()->rowCount(f1After), 0);
  EXPECT_FALSE(b->SearchForNode(f2).isValid());
  // The focused "deep" row is gone with its collapsed ancestors, so the focus goes up to f1, the
  // row that hid it.
  EXPECT_EQ(b->Selected(), f1) << "the focus moves to the collapsed row that hid it";
}

TEST_F(BrowserFrameTest, SelectNextNodePassesOverHiddenRows) {
  for (const char* n : {"a", "hidden1", "hidden2", "d"}) AddSensor(root, QString::fromLatin1(n));
  TVelaBrowser* b = NewBrowser();
  // Returning true keeps a row for each sub, while visible set to false hides it; unlike the
  // earlier OnAddnode test all four subs get rows.
  b->OnAddnode = [](TVelaObject* s, bool& visible, int&) {
    visible = !s->Name().startsWith("hidden");
    return true;
  };
  b->SetAsListView(true);
  b->SetRootObject(root);
  ASSERT_EQ(b->Model()->rowCount(), 4);
  ASSERT_TRUE(b->TreeView()->isRowHidden(1, QModelIndex()));
  b->FocusObject(root->Sub(0));
  EXPECT_TRUE(b->SelectNextNode());
  EXPECT_EQ(b->Selected(), root->Sub(3));
  EXPECT_FALSE(b->SelectNextNode()) << "nothing after the last row";
  // From a given origin, the hidden rows after it are passed over the same way.
  EXPECT_TRUE(b->SelectNextNode(root->Sub(1)));
  EXPECT_EQ(b->Selected(), root->Sub(3));
}

TEST_F(BrowserFrameTest, SelectedObjectsMessage) {
  for (int i = 0; i < 3; ++i) AddSensor(root, QStringLiteral("s%1").arg(i));
  TVelaBrowser* b = ListBrowser();
  // One focused row: the selection message with parameter 1 answers 0 for fewer than two selected
  // rows.
  b->SetFocusedIndex(0);
  EXPECT_EQ(SendMessageTo(b, WM_BrowserSelection, 1), 0) << "fewer than two rows";
  ClickCell(b, Cell(b, 2, 0), Qt::ControlModifier);
  // With two rows selected the message returns a new object list in the result; the caller deletes
  // it.
  auto* list = reinterpret_cast<TObjectList*>(SendMessageTo(b, WM_BrowserSelection, 1));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 2u);
  EXPECT_EQ(list->back(), root->Sub(2));
  delete list;
  EXPECT_EQ(SendMessageTo(b, WM_BrowserSelection, 2), 0);
}

TEST_F(BrowserFrameTest, DeleteKeyAsksAndDeletes) {
  AddSensor(root, "a");
  AddSensor(root, "b");
  TVelaBrowser* b = ListBrowser();
  ClickCell(b, Cell(b, 0, 0));
  // confirmAnswer answers the confirmation the Delete key raises; refused, nothing is deleted,
  // accepted, the focused sub is freed.
  confirmAnswer = [](const QString&, const QString&) { return false; };
  QTest::keyClick(b->TreeView(), Qt::Key_Delete);
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(root->Subcount(), 2);
  confirmAnswer = [](const QString&, const QString&) { return true; };
  QTest::keyClick(b->TreeView(), Qt::Key_Delete);
  EXPECT_EQ(root->Subcount(), 1);
  // With "a" freed, the focus moves to its neighbour "b".
  EXPECT_EQ(b->Selected()->Name(), "b");
}

TEST_F(BrowserFrameTest, EnterActivatesTheFocusedCell) {
  TDevice* d = AddDevice(root, "d", {0});
  TVelaBrowser* b = ListBrowser();
  TVelaObject* asked = nullptr;
  uint32_t askedId = 0;
  // Return on the focused cell asks OnEdit with the cell's object and field id, column 1 giving id
  // 1; allow false stops the default editing.
  b->OnEdit = [&](TVelaBrowser*, bool& allow, TVelaObject* s, TSFieldKind, uint32_t id, Qt::KeyboardModifiers) {
    asked = s;
    askedId = id;
    allow = false;
  };
  ClickCell(b, Cell(b, 0, 1));
  QTest::keyClick(b->TreeView(), Qt::Key_Return);
  EXPECT_EQ(asked, d);
  EXPECT_EQ(askedId, 1u);
}

TEST_F(BrowserFrameTest, EditSetFieldWritesToEverySelectedRow) {
  TDevice* d1 = AddDevice(root, "d1", {0});
  TDevice* d2 = AddDevice(root, "d2", {0});
  TDevice* d3 = AddDevice(root, "d3", {0});
  TVelaBrowser* b = ListBrowser();
  ClickCell(b, Cell(b, 0, 1));
  uint16_t value = 9;
  // With one row selected only d1 gets the value; d2 keeps its Universe of 1.
  b->EditSetField(nullptr, d1, &value, 1, FK_Word);
  EXPECT_EQ(d1->Universe, 9);
  EXPECT_EQ(d2->Universe, 1);
  // Control-click in the same column adds d3, so the next write reaches d1 and d3 but not the
  // unselected d2.
  ClickCell(b, Cell(b, 2, 1), Qt::ControlModifier);
  value = 4;
  b->EditSetField(nullptr, d1, &value, 1, FK_Word);
  EXPECT_EQ(d1->Universe, 4);
  EXPECT_EQ(d2->Universe, 1);
  EXPECT_EQ(d3->Universe, 4);
}

// The cell painter tells the width a text that does not fit needs; the
// widths it keeps follow the text, the font and bold.
TEST(CellPainterTest, TheWidthATextNeedsFollowsItsTextFontAndBoldAcrossPaints) {
  QStandardItemModel model(1, 1);
  TCellPainter painter;
  QImage image(400, 40, QImage::Format_ARGB32);
  QPainter p(&image);
  // Paints one cell 40 pixels wide with the given text, font and bold, then returns the width the
  // painter recorded for it; 0 when the text fits.
  const auto needed = [&](const QString& Text, const QFont& Font, bool Bold) {
    model.setData(model.index(0, 0), Text, Qt::DisplayRole);
    model.setData(model.index(0, 0), Bold, BR_Bold);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 18);
    option.font = Font;
    option.fontMetrics = QFontMetrics(Font);
    painter.paint(&p, option, model.index(0, 0));
    return painter.NeededWidth;
  };
  QFont small = QApplication::font();
  small.setPointSize(8);
  QFont large = small;
  large.setPointSize(24);
  const QString longText = QStringLiteral("a text far too long for forty pixels");
  EXPECT_EQ(needed(QStringLiteral("1"), small, false), 0);
  const int plain = needed(longText, small, false);
  EXPECT_GT(plain, 40);
  // Repeating the same text, font and bold must give the same width, and a short text in between
  // resets the result to 0, so a width kept from an earlier paint is never returned for another
  // text.
  EXPECT_EQ(needed(longText, small, false), plain) << "the same text measures the same again";
  EXPECT_EQ(needed(QStringLiteral("1"), small, false), 0);
  EXPECT_GT(needed(longText, large, false), plain) << "a larger font needs more";
  // Back to the small font after the large one, the width is the small font's again, not the
  // larger one kept from the previous paint.
  EXPECT_EQ(needed(longText, small, false), plain);
  EXPECT_GT(needed(longText, small, true), plain) << "bold needs more";
  EXPECT_GT(needed(longText, large, true), needed(longText, small, true));
  EXPECT_EQ(needed(QStringLiteral("1"), small, true), 0);
  // A text that measured short in a large font is measured again in a small one.
  EXPECT_EQ(needed(QStringLiteral("WWW"), small, false), 0);
  EXPECT_GT(needed(QStringLiteral("WWW"), large, false), 40);
}

}  // namespace
