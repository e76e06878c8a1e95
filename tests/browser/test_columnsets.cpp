// Column sets: made once per class and layout, refreshed per row, sized,
// sorted and mirrored into the header.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "BrowserFixtures.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/ColumnSets.h"

using namespace vela;
using namespace vela::testing;

namespace {

// The same fields as a sensor, but another class.
class TOtherSensor : public TSensor {
  // Gives the subclass a class identity of its own, so the header test gets three sets for a
  // device, a sensor and this class even though the last two share every field.
  VELA_CLASS(TOtherSensor, TSensor)
  using TSensor::TSensor;
};
VELA_CLASS_IMPL(TOtherSensor, TSensor)

class ColumnSetTest : public BrowserTest {
 protected:
  // Every test starts from an empty folder kept in roots; the objects Add makes go under it, and
  // the tests read the rows in the order of their Add calls.
  void SetUp() override {
    BrowserTest::SetUp();
    root = SNew<TFolder>(QStringLiteral("root"));
    roots.push_back(root);
  }
  // Builds the object from the forwarded constructor arguments and inserts it under root before
  // handing it back, so a test can both keep the pointer and see it as a row.
  template <class T, class... A>
  T* Add(A&&... a) {
    T* obj = SNew<T>(std::forward<A>(a)...);
    root->SInsert(obj);
    return obj;
  }
  // A list view with columns over root; Settle runs before returning so the model already has its
  // rows when the test reads cells.
  TVelaBrowser* ListBrowser() {
    TVelaBrowser* b = NewBrowser(900, 300);
    b->SetAsListView(true);
    b->SetWithColumns(true);
    b->SetRootObject(root);
    Settle();
    return b;
  }
  // Rows of the list view are top-level, so no parent index is needed.
  QModelIndex Cell(TVelaBrowser* b, int row, int column) { return b->Model()->index(row, column); }
  TFolder* root = nullptr;
  // A collection of its own for the tests that drive sets without a browser; the browser tests use
  // the browser's ColDefs instead.
  TColumnColl sets;
};

// A device with no ports gives 5 columns and one with a port gives 7, so three devices make only
// two sets: the two with 5 columns share one.
TEST_F(ColumnSetTest, SetsAreSharedPerClassCountAndLayout) {
  auto* five = Add<TDevice>(QStringLiteral("a"), std::vector<int>{});
  auto* alsoFive = Add<TDevice>(QStringLiteral("b"), std::vector<int>{});
  auto* seven = Add<TDevice>(QStringLiteral("c"), std::vector<int>{0});
  // The first argument is the row; the last argument is passed as true in every call in these
  // tests.
  TColumndefs* s1 = sets.Refresh(0, five, true);
  TColumndefs* s2 = sets.Refresh(1, alsoFive, true);
  TColumndefs* s3 = sets.Refresh(2, seven, true);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s1, s2);
  EXPECT_NE(s1, s3);
  EXPECT_EQ(s1->Count(), 5);
  EXPECT_EQ(s3->Count(), 7);
  EXPECT_EQ(sets.Count(), 2);
  // Refilled for the object read: the parts are its own.
  EXPECT_EQ(sets.Refresh(0, five, true)->Def(1)->CProps.Part, five);
  // One shared set yet each Refresh points its columns at the object just read, so a caller must
  // use the set before refreshing it for another row.
  EXPECT_EQ(sets.Refresh(1, alsoFive, true)->Def(1)->CProps.Part, alsoFive);
}

// Ports {0,1} and {1,0} give the same number of columns, but column 7 reads "P2 0" in one and "P1
// 2" in the other, so the layout is part of what tells sets apart.
TEST_F(ColumnSetTest, PortsWithDifferentProtocolsGiveDifferentSets) {
  auto* ab = Add<TDevice>(QStringLiteral("ab"), std::vector<int>{0, 1});
  auto* ba = Add<TDevice>(QStringLiteral("ba"), std::vector<int>{1, 0});
  TColumndefs* s1 = sets.Refresh(0, ab, true);
  TColumndefs* s2 = sets.Refresh(1, ba, true);
  EXPECT_EQ(s1->Count(), s2->Count());
  EXPECT_NE(s1, s2) << "same number of columns, another layout";
  EXPECT_EQ(s1->Def(7)->CProps.Head, "P2 0");
  EXPECT_EQ(s2->Def(7)->CProps.Head, "P1 2");
}

// Each PosX is the sum of the widths of the visible columns before it: column 0 is 136 wide and
// column 1 is 60, giving 0, 136 and 196.
TEST_F(ColumnSetTest, PositionsFollowTheWidths) {
  auto* d = Add<TDevice>(QStringLiteral("a"), std::vector<int>{});
  TColumndefs* s = sets.Refresh(0, d, true);
  EXPECT_EQ(s->Def(0)->PosX, 0);
  EXPECT_EQ(s->Def(1)->PosX, 136);
  EXPECT_EQ(s->Def(2)->PosX, 196);
  s->Def(1)->NotVisible = true;
  // Run after the flag changes; with column 1 hidden, column 2 moves left by 60 to 136.
  s->UpdatePosX();
  EXPECT_EQ(s->Def(2)->PosX, 136);
}

// Refreshing the same set rewrites the head from the object ("Universe") but keeps a width the
// user gave it.
TEST_F(ColumnSetTest, AWidthStaysWithTheSetWhenItIsRefilled) {
  auto* d = Add<TDevice>(QStringLiteral("a"), std::vector<int>{});
  TColumndefs* s = sets.Refresh(0, d, true);
  s->Def(1)->CProps.SizeX = 99;
  s->Def(1)->CProps.Head = QStringLiteral("changed");
  sets.Refresh(0, d, true);
  EXPECT_EQ(s->Def(1)->CProps.SizeX, 99);
  EXPECT_EQ(s->Def(1)->CProps.Head, "Universe");
}

// A width given to one column goes to the same column of every set of that class, as far as the
// sets have the same columns at that place; the main column goes to every set of every class.
TEST_F(ColumnSetTest, ColumnsAtTheSamePlaceInEverySetOfAClassKeepOneWidth) {
  // Ports laid out the other way round: the same fields up to the first port's second column.
  TColumndefs* ab = sets.Refresh(0, Add<TDevice>(QStringLiteral("ab"), std::vector<int>{0, 1}), true);
  TColumndefs* ba = sets.Refresh(1, Add<TDevice>(QStringLiteral("ba"), std::vector<int>{1, 0}), true);
  TColumndefs* sensor = sets.Refresh(2, Add<TSensor>(QStringLiteral("s")), true);
  const int sensorReading = sensor->Def(1)->CProps.SizeX;
  // Column 1 is the same field in both layouts, so ba takes the 150 as well while the sensor keeps
  // its own width.
  EXPECT_TRUE(sets.GrowColumn(ab, 1, 150));
  EXPECT_EQ(ba->Def(1)->CProps.SizeX, 150);
  EXPECT_EQ(sensor->Def(1)->CProps.SizeX, sensorReading) << "another class";
  EXPECT_TRUE(sets.GrowColumn(ba, 6, 80));
  EXPECT_EQ(ab->Def(6)->CProps.SizeX, 80) << "P1 1 in both";
  // Column 7 is "P2 0" in ab but "P1 2" in ba, so ba keeps its 36; the columns left of it still
  // have the same widths, so both start at the same PosX.
  EXPECT_TRUE(sets.GrowColumn(ab, 7, 90));
  EXPECT_EQ(ba->Def(7)->CProps.SizeX, 36) << "P2 0 and P1 2: the set's own";
  EXPECT_EQ(ab->Def(7)->PosX, ba->Def(7)->PosX) << "everything left of it lines up";
  // Widening the sensor's main column reaches the devices, which are another class.
  EXPECT_TRUE(sets.GrowColumn(sensor, 0, 300));
  EXPECT_EQ(ab->Def(0)->CProps.SizeX, 300) << "the main column in every set";
  // A set made later takes the widths of the places it shares.
  TColumndefs* later = sets.Refresh(3, Add<TDevice>(QStringLiteral("a"), std::vector<int>{0}), true);
  // The new one-port set has columns 0, 1 and 6 at places it shares with the others, so it starts
  // with 300, 150 and 80.
  EXPECT_EQ(later->Def(0)->CProps.SizeX, 300);
  EXPECT_EQ(later->Def(1)->CProps.SizeX, 150);
  EXPECT_EQ(later->Def(6)->CProps.SizeX, 80);
}

// Refresh gives no set for an object whose definitions raise, for one with no definitions and for
// a null object, and keeps none of them: LastCDefs stays null and the count stays 0.
TEST_F(ColumnSetTest, ObjectsWithoutDefinitionsOrThatRaiseHaveNoSet) {
  auto* raising = Add<TDevice>(QStringLiteral("r"), std::vector<int>{});
  raising->ThrowInDefs = true;
  auto* empty = Add<TDevice>(QStringLiteral("e"), std::vector<int>{});
  empty->NoDefs = true;
  EXPECT_EQ(sets.Refresh(0, raising, true), nullptr);
  EXPECT_EQ(sets.LastCDefs, nullptr);
  EXPECT_EQ(sets.Refresh(1, empty, true), nullptr);
  EXPECT_EQ(sets.Refresh(2, nullptr, true), nullptr);
  EXPECT_EQ(sets.Count(), 0);
}

// A row without a set shows "---" in its cells, and selecting it leaves the header as the last set
// left it, here the sensor's.
TEST_F(ColumnSetTest, ARowWithoutASetShowsDashesAndKeepsTheHeader) {
  Add<TSensor>(QStringLiteral("s"));
  auto* broken = Add<TDevice>(QStringLiteral("broken"), std::vector<int>{});
  broken->ThrowInDefs = true;
  TVelaBrowser* b = ListBrowser();
  // Selecting the sensor row puts its set's heads into the header.
  ClickCell(b, Cell(b, 0, 1));
  EXPECT_EQ(b->Model()->headerData(1, Qt::Horizontal).toString(), "Reading");
  EXPECT_EQ(Cell(b, 1, 0).data().toString(), "---");
  EXPECT_EQ(Cell(b, 1, 1).data().toString(), "---");
  ClickCell(b, Cell(b, 1, 1));
  EXPECT_EQ(b->Selected(), broken);
  EXPECT_EQ(b->Model()->headerData(1, Qt::Horizontal).toString(), "Reading") << "the header stays as it was";
}

// The sort column set for a class is taken by a set of that class made afterwards; IsSortColumn
// answers from the object's own SortColumns, which hold 1 and 3 but not 2.
TEST_F(ColumnSetTest, SortColumnIsSharedByTheClassAndAdopted) {
  auto* a = Add<TDevice>(QStringLiteral("a"), std::vector<int>{});
  a->SortColumns = {1, 3};
  auto* c = Add<TDevice>(QStringLiteral("c"), std::vector<int>{0});
  TColumndefs* s1 = sets.Refresh(0, a, true);
  // s1 was made before this call; only s2 is made after it.
  sets.SetClassSortColumn(s1->RefRec.RefClass, 3);
  TColumndefs* s2 = sets.Refresh(1, c, true);  // made now: adopts the class's column
  EXPECT_EQ(s2->CurrentSortColumn, 3);
  EXPECT_TRUE(s1->IsSortColumn(1));
  EXPECT_FALSE(s1->IsSortColumn(2));
}

// ---------------------------------------------------------------------------
// Through the header

// Drags the right edge of a header section by dx with the mouse.
void DragSectionEdge(QHeaderView* h, int section, int dx) {
  QWidget* vp = h->viewport();
  // The last pixel inside the section, where the header offers its resize grip.
  const int edge = h->sectionViewportPosition(section) + h->sectionSize(section) - 1;
  const int y = vp->height() / 2;
  QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
  // Four moves of a quarter of dx each (integer division) so the header sees a drag rather than a
  // jump.
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(vp, QPoint(edge + dx * step / 4, y));
  QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(edge + dx, y));
}

// The main column of 136 becomes 176 in all three sets; the sensor's column 1 grows from 70 to 90
// while TOtherSensor, with the same fields but another class, keeps 70.
TEST_F(ColumnSetTest, WideningTheMainColumnWidensItInEverySet) {
  Add<TDevice>(QStringLiteral("d"), std::vector<int>{});
  Add<TSensor>(QStringLiteral("s"));
  Add<TOtherSensor>(QStringLiteral("o"));
  TVelaBrowser* b = ListBrowser();
  TColumnColl& all = b->ColDefs();
  ASSERT_EQ(all.Count(), 3);
  // The header shows the set of the focused row, so the drags below act on the sensor's set.
  ClickCell(b, Cell(b, 1, 1));  // the sensor
  QHeaderView* h = b->TreeView()->header();
  DragSectionEdge(h, 0, 40);
  for (int i = 0; i < all.Count(); ++i) EXPECT_EQ(all.Set(i)->Def(0)->CProps.SizeX, 176) << "set " << i;
  // Another column goes only to the sets of the same class.
  DragSectionEdge(h, 1, 20);
  // The set of a row is looked up through the model with the row's index.
  TColumndefs* sensor = b->Model()->SetOfRow(Cell(b, 1, 0), true);
  TColumndefs* other = b->Model()->SetOfRow(Cell(b, 2, 0), true);
  EXPECT_EQ(sensor->Def(1)->CProps.SizeX, 90);
  EXPECT_EQ(other->Def(1)->CProps.SizeX, 70);
  // The rows are laid out with the new widths.
  EXPECT_EQ(b->TreeView()->visualRect(Cell(b, 1, 1)).width(), 90);
  EXPECT_EQ(b->TreeView()->visualRect(Cell(b, 2, 1)).width(), 70);
}

// Only columns in the object's SortColumns sort: column 2 just takes the focus, column 1 sorts on
// its field (FK_Word, id 1) and turns the direction on a second click, and column 3 changes
// nothing.
TEST_F(ColumnSetTest, HeaderClicksSortOnlyValidColumnsAndMoveTheFocus) {
  auto* d = Add<TDevice>(QStringLiteral("d"), std::vector<int>{});
  d->SortColumns = {1};
  TVelaBrowser* b = ListBrowser();
  TBrowserView* v = b->TreeView();
  ClickCell(b, Cell(b, 0, 0));
  QHeaderView* h = v->header();
  auto clickSection = [&](int s) {
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2));
  };
  // Column 2 is not in SortColumns, so CurrentSortColumn stays -1 and no indicator is shown.
  clickSection(2);
  TColumndefs* set = b->Model()->SetOfRow(Cell(b, 0, 0), true);
  EXPECT_EQ(set->CurrentSortColumn, -1);
  EXPECT_EQ(v->currentIndex().column(), 2) << "the clicked column is focused";
  EXPECT_FALSE(h->isSortIndicatorShown());
  clickSection(1);
  EXPECT_EQ(set->CurrentSortColumn, 1);
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), 1);
  EXPECT_EQ(b->Sort_FK(), FK_Word);
  EXPECT_EQ(b->Sort_FID(), 1u);
  const Qt::SortOrder first = h->sortIndicatorOrder();
  clickSection(1);
  EXPECT_NE(h->sortIndicatorOrder(), first) << "a second click turns the direction";
  // The click on a column that does not sort still leaves the indicator on column 1 and the rows
  // as they were.
  clickSection(3);
  EXPECT_EQ(h->sortIndicatorSection(), 1) << "an invalid column leaves the sort alone";
  EXPECT_EQ(b->Model()->rowCount(), 1);
}

// Focusing the sensor row while column 9 of the device is current moves the focus to the sensor's
// column 1, and the header hides every section from 2 on.
TEST_F(ColumnSetTest, TheFocusedColumnMovesIntoAShorterSet) {
  Add<TDevice>(QStringLiteral("rich"), std::vector<int>{1, 1});
  Add<TSensor>(QStringLiteral("s"));
  TVelaBrowser* b = ListBrowser();
  ClickCell(b, Cell(b, 0, 9));
  b->FocusNode(Cell(b, 1, 0));
  EXPECT_EQ(b->TreeView()->currentIndex(), Cell(b, 1, 1));
  QHeaderView* h = b->TreeView()->header();
  for (int i = 2; i < h->count(); ++i) EXPECT_TRUE(h->isSectionHidden(i)) << i;
}

// Thirty devices with one port each of protocol 0 or 1 give two layouts; painting every row,
// before and after scrolling to the bottom, must still leave just those two sets.
TEST_F(ColumnSetTest, SetsAreMadeOncePerKeyHoweverOftenRowsPaint) {
  for (int i = 0; i < 30; ++i) Add<TDevice>(QStringLiteral("d%1").arg(i), std::vector<int>{i % 2});
  TVelaBrowser* b = ListBrowser();
  b->grab();
  b->TreeView()->scrollToBottom();
  b->grab();
  EXPECT_EQ(b->ColDefs().Count(), 2);
}

}  // namespace
