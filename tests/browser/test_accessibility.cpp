// What a screen reader gets through Qt's accessibility interfaces.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHeaderView>

#include "BrowserFixtures.h"
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"

using namespace vela;
using namespace vela::testing;

namespace {

class AccessibilityTest : public BrowserTest {
 protected:
  // A list with columns over a plain device, a rich one and a sensor: three
  // rows with column sets of their own.
  TVelaBrowser* ListOfThreeColumnSets() {
    TFolder* root = SNew<TFolder>(QStringLiteral("root"));
    roots.push_back(root);
    root->SInsert(SNew<TDevice>(QStringLiteral("plain"), std::vector<int>{0}));
    root->SInsert(SNew<TDevice>(QStringLiteral("rich"), std::vector<int>{1, 1}));
    root->SInsert(SNew<TSensor>(QStringLiteral("sensor")));
    TVelaBrowser* b = NewBrowser(1000, 300);
    b->SetAsListView(true);
    b->SetWithColumns(true);
    b->SetRootObject(root);
    return b;
  }
};

TEST_F(AccessibilityTest, EveryHeaderAndEveryCellOfEveryVisibleRowIsRead) {
  TVelaBrowser* b = ListOfThreeColumnSets();
  ClickCell(b, b->Model()->index(1, 0));
  TBrowserView* v = b->TreeView();
  TBrowserModel* m = b->Model();

  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(v);
  ASSERT_NE(tree, nullptr);
  QAccessibleTableInterface* table = tree->tableInterface();
  ASSERT_NE(table, nullptr);
  const int columns = m->columnCount();
  EXPECT_EQ(table->columnCount(), columns);
  EXPECT_EQ(table->rowCount(), 3);

  // Column headers: the focused row's titles.
  for (int c = 0; c < columns; ++c) {
    QAccessibleInterface* head = tree->child(c);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(head->text(QAccessible::Name), m->headerData(c, Qt::Horizontal).toString()) << c;
  }
  EXPECT_EQ(tree->child(10)->text(QAccessible::Name), "P2 2");

  // Cells: each row's own texts, and the row's own column title as description.
  for (int r = 0; r < table->rowCount(); ++r) {
    int shown = 0;
    for (int c = 0; c < columns; ++c) {
      QAccessibleInterface* cell = table->cellAt(r, c);
      ASSERT_NE(cell, nullptr) << r << "," << c;
      const QModelIndex index = m->index(r, c);
      const bool visible = v->visualRect(index).isValid();
      EXPECT_EQ(cell->state().invisible, !visible) << r << "," << c;
      if (!visible) continue;
      ++shown;
      const QVariant spoken = index.data(Qt::AccessibleTextRole);
      EXPECT_EQ(cell->text(QAccessible::Name), spoken.isValid() ? spoken.toString() : index.data().toString())
          << r << "," << c;
      EXPECT_FALSE(cell->text(QAccessible::Name).isEmpty()) << r << "," << c;
      EXPECT_EQ(cell->text(QAccessible::Description), index.data(BR_ColumnTitle).toString());
      EXPECT_EQ(cell->rect().center(), v->viewport()->mapToGlobal(v->visualRect(index).center()));
    }
    EXPECT_EQ(shown, r == 0 ? 7 : r == 1 ? 11 : 2) << "row " << r;
  }
  EXPECT_EQ(table->cellAt(2, 1)->text(QAccessible::Name), "42");
  EXPECT_EQ(table->cellAt(2, 1)->text(QAccessible::Description), "Reading");
  EXPECT_EQ(table->cellAt(0, 6)->text(QAccessible::Name), "P1.1");
  EXPECT_EQ(table->cellAt(1, 4)->text(QAccessible::Name), "#000000") << "the colour cell reads its colour";

  // The header cell of a cell names the focused row's column.
  QAccessibleTableCellInterface* cell = table->cellAt(1, 10)->tableCellInterface();
  ASSERT_NE(cell, nullptr);
  const QList<QAccessibleInterface*> heads = cell->columnHeaderCells();  // handed to the caller
  ASSERT_EQ(heads.size(), 1);
  EXPECT_EQ(heads.first()->text(QAccessible::Name), "P2 2");
  // Qt hands the header cell out unregistered; registering lets it be freed.
  for (QAccessibleInterface* h : heads)
    QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(h));
}

TEST_F(AccessibilityTest, TheHeaderFollowsTheFocusForTheScreenReaderToo) {
  TFolder* root = SNew<TFolder>(QStringLiteral("root"));
  roots.push_back(root);
  root->SInsert(SNew<TDevice>(QStringLiteral("d"), std::vector<int>{}));
  root->SInsert(SNew<TSensor>(QStringLiteral("s")));
  TVelaBrowser* b = NewBrowser();
  b->SetAsListView(true);
  b->SetWithColumns(true);
  b->SetRootObject(root);
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(b->TreeView());
  ClickCell(b, b->Model()->index(0, 1));
  EXPECT_EQ(tree->child(1)->text(QAccessible::Name), "Universe");
  ClickCell(b, b->Model()->index(1, 1));
  EXPECT_EQ(tree->child(1)->text(QAccessible::Name), "Reading");
}

// What a screen reader says for a cell: its column's header, then its text.
QString Spoken(QAccessibleInterface* Cell) {
  QAccessibleTableCellInterface* cell = Cell ? Cell->tableCellInterface() : nullptr;
  if (!cell) return QStringLiteral("<no cell>");
  const QList<QAccessibleInterface*> heads = cell->columnHeaderCells();
  const QString head = heads.isEmpty() ? QString() : heads.first()->text(QAccessible::Name);
  // Qt hands the header cells out unregistered; registering lets them be freed.
  for (QAccessibleInterface* h : heads)
    QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(h));
  return head + QStringLiteral(", ") + Cell->text(QAccessible::Name);
}

TEST_F(AccessibilityTest, EveryCellIsReadUnderItsOwnRowsTitleNotTheFocusedRows) {
  TVelaBrowser* b = ListOfThreeColumnSets();
  ClickCell(b, b->Model()->index(0, 0));  // the header shows the plain device's titles
  TBrowserView* v = b->TreeView();
  TBrowserModel* m = b->Model();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(v);
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(list->role(), QAccessible::Table);
  EXPECT_EQ(table->columnDescription(1), "Universe") << "the table's own columns are the header's";

  for (int r = 0; r < table->rowCount(); ++r)
    for (int c = 0; c < m->columnCount(); ++c) {
      const QModelIndex index = m->index(r, c);
      if (!index.data(BR_HasDefinition).toBool()) continue;
      // A colour cell shows no text; it is read as its colour.
      const QVariant spoken = index.data(Qt::AccessibleTextRole);
      const QString text = spoken.isValid() ? spoken.toString() : index.data().toString();
      EXPECT_EQ(Spoken(table->cellAt(r, c)), index.data(BR_ColumnTitle).toString() + ", " + text) << r << "," << c;
    }
  EXPECT_EQ(Spoken(table->cellAt(0, 4)), "Colour, #000000");
  EXPECT_EQ(Spoken(table->cellAt(2, 1)), "Reading, 42");
  EXPECT_EQ(Spoken(table->cellAt(1, 7)), "P1 2, P1.2");

  // Rows the filter hides are not there for the reader either.
  b->SetRowFilter(QStringLiteral("sensor"));
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Spoken(table->cellAt(0, 1)), "Reading, 42");
  EXPECT_EQ(table->cellAt(1, 1), nullptr);
  EXPECT_EQ(list->childCount(), 2 * m->columnCount());
  b->SetRowFilter(QString());
  EXPECT_EQ(table->rowCount(), 3);
}

TEST_F(AccessibilityTest, TheChildrenAreTheHeaderCellsThenTheCellsOfTheShownRows) {
  TFolder* root = SNew<TFolder>(QStringLiteral("root"));
  roots.push_back(root);
  TFolder* inner = SNew<TFolder>(QStringLiteral("inner"));
  root->SInsert(inner);
  inner->SInsert(SNew<TSensor>(QStringLiteral("deep")));
  root->SInsert(SNew<TSensor>(QStringLiteral("top")));
  TVelaBrowser* b = NewBrowser(800, 300);
  b->SetWithColumns(true);
  b->SetRootObject(root);
  TBrowserView* v = b->TreeView();
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(v);
  QAccessibleTableInterface* table = tree->tableInterface();
  EXPECT_EQ(tree->role(), QAccessible::Tree);
  const int columns = table->columnCount();
  auto names = [&] {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) out << table->cellAt(r, 0)->text(QAccessible::Name);
    return out;
  };
  // The root row, open, shows its two subs; the inner folder is closed.
  ASSERT_EQ(names(), QStringList({"root", "inner", "top"}));
  QAccessibleInterface* innerCell = table->cellAt(1, 0);
  EXPECT_TRUE(innerCell->state().expandable);
  EXPECT_TRUE(innerCell->state().collapsed);
  v->ExpandRow(b->SearchForNode(inner));
  EXPECT_EQ(names(), QStringList({"root", "inner", "deep", "top"}));
  EXPECT_EQ(tree->childCount(), 5 * columns);
  // A cell's place among the children: (its row + 1) * columns + its column.
  QAccessibleInterface* deep = table->cellAt(2, 0);
  EXPECT_EQ(tree->indexOfChild(deep), 3 * columns);
  EXPECT_EQ(tree->child(3 * columns), deep) << "the same interface each time";
  EXPECT_EQ(deep->tableCellInterface()->rowIndex(), 2);
  EXPECT_EQ(tree->child(0)->role(), QAccessible::ColumnHeader);
  // Selecting a row through the table selects it in the view.
  EXPECT_TRUE(table->selectRow(3));
  EXPECT_TRUE(v->selectionModel()->isSelected(b->SearchForNode(root->Sub(1))));
  EXPECT_EQ(table->selectedRows(), QList<int>({3}));
}

}  // namespace
