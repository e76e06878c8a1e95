/*
 * Presents the browser view to assistive tools through Qt's accessibility framework. A factory,
 * installed once, answers for the view class with an interface that reads as a table or a tree.
 * Its children are numbered with one header per column first, then one cell per column of each
 * shown row, top to bottom as the view draws them. Header and cell interfaces are registered with
 * QAccessible and kept in a hash keyed by node id and column, so each keeps its accessible id
 * between queries. The hash is emptied when rows come or go and when the view's interface is
 * destroyed.
 */
#include "browser/BrowserAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>
#include <vector>

#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"

namespace vela {

namespace {

// The rows as the view shows them, top to bottom: expanded children below
// their row, hidden (filtered) rows left out. The view's own order, so the
// focus and selection events the view sends name the same children.
std::vector<QModelIndex> ShownRows(const QTreeView& View) {
  std::vector<QModelIndex> rows;
  const QAbstractItemModel* model = View.model();
  if (!model) return rows;
  const QModelIndex root = View.rootIndex();
  QModelIndex row;
  // Only the first shown top row needs the hidden check; from there indexBelow follows the view's
  // own walk through expanded children. When no top row is shown the list stays empty.
  for (int r = 0; r < model->rowCount(root) && !row.isValid(); ++r)
    if (!View.isRowHidden(r, root)) row = model->index(r, 0, root);
  for (; row.isValid(); row = View.indexBelow(row)) rows.push_back(row);
  return rows;
}

// Linear search of the shown rows for the cell's row. With top rows A (expanded, children A1 and
// A2) and B, the order is A, A1, A2, B, so any cell of B gives 3. A row under a collapsed parent
// gives -1.
int ShownRowOf(const QTreeView& View, const QModelIndex& Cell) {
  const QModelIndex row = Cell.siblingAtColumn(0);
  const std::vector<QModelIndex> rows = ShownRows(View);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == row) return static_cast<int>(i);
  return -1;
}

// Null when there is no widget or its top-level window has no native window yet.
QWindow* WindowOf(const QWidget* Widget) {
  const QWidget* top = Widget ? Widget->window() : nullptr;
  return top ? top->windowHandle() : nullptr;
}

// ---------------------------------------------------------------------------
// What a header and a cell share: a leaf of the view, without an object of
// its own.

class TViewLeaf : public QAccessibleInterface {
 public:
  // The view is held through a QPointer, so a leaf that outlives the view finds no window or
  // parent instead of a dangling view.
  explicit TViewLeaf(TBrowserView* View) : fView(View) {}

  // Leaves have no QObject of their own; only the view has one.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return WindowOf(fView); }
  // The view's interface comes from Qt's cache or, the first time, from the factory installed
  // below.
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(fView.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

 protected:
  QPointer<TBrowserView> fView;
};

// ---------------------------------------------------------------------------
// A column header: the header's own (its text follows the focused row) or
// the title of one row's column.

class THeaderCell : public TViewLeaf {
 public:
  THeaderCell(TBrowserView* View, int Column, const QString& RowTitle = QString(), bool OfRow = false)
      : TViewLeaf(View), fColumn(Column), fRowTitle(RowTitle), fOfRow(OfRow) {}

  // The column must still exist in the model, since columns change with the focused row's
  // definitions.
  bool isValid() const override { return fView && fView->model() && fColumn < fView->model()->columnCount(); }
  QString text(QAccessible::Text T) const override {
    if (!isValid() || T != QAccessible::Name) return QString();
    // A row header carries the title it was made with; the view's header text follows the focused
    // row.
    return fOfRow ? fRowTitle : fView->model()->headerData(fColumn, Qt::Horizontal).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // The section's place in the header viewport, mapped to screen coordinates; empty when the
  // header is hidden.
  QRect rect() const override {
    if (!isValid() || !fView->header()->isVisible()) return QRect();
    const QHeaderView* h = fView->header();
    const QRect section(h->sectionViewportPosition(fColumn), 0, h->sectionSize(fColumn), h->height());
    return QRect(h->viewport()->mapToGlobal(section.topLeft()), section.size());
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid() || fView->header()->isSectionHidden(fColumn)) st.invisible = true;
    return st;
  }

 private:
  int fColumn;
  QString fRowTitle;
  bool fOfRow;
};

// ---------------------------------------------------------------------------
// One cell of a shown row.

class TCell : public TViewLeaf, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
 public:
  TCell(TBrowserView* View, const QModelIndex& Index, QAccessible::Role Role)
      : TViewLeaf(View), fIndex(Index), fRole(Role) {}

  const QPersistentModelIndex& Index() const { return fIndex; }

  // Cells answer as table cells and as action targets; any other interface type gets null.
  void* interface_cast(QAccessible::InterfaceType T) override {
    if (T == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (T == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  // The persistent index goes invalid once its row is removed, so a kept cell then reports
  // nothing.
  bool isValid() const override { return fView && fIndex.isValid(); }

  QString text(QAccessible::Text T) const override {
    if (!isValid()) return QString();
    switch (T) {
      case QAccessible::Name: {
        // A text meant for speech wins over the displayed text.
        const QVariant spoken = fIndex.data(Qt::AccessibleTextRole);
        return spoken.isValid() ? spoken.toString() : fIndex.data(Qt::DisplayRole).toString();
      }
      case QAccessible::Description: return fIndex.data(Qt::AccessibleDescriptionRole).toString();
      // What the cell's tool tip says (a full title, a problem it shows).
      case QAccessible::Help: return fIndex.data(Qt::ToolTipRole).toString();
      default: return QString();
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return QRect();
    // visualRect is empty for a row not laid out, such as one under a collapsed parent, so the
    // cell then has no rectangle.
    const QRect r = fView->visualRect(fIndex);
    if (!r.isValid()) return QRect();
    return QRect(fView->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return fRole; }
  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) {
      st.invalid = true;
      return st;
    }
    const QRect r = fView->visualRect(fIndex);
    st.invisible = !r.isValid();
    // Offscreen when the cell lies outside the viewport, for example scrolled away, though it is
    // still laid out.
    st.offscreen = !fView->viewport()->rect().intersects(r);
    if (fView->selectionMode() != QAbstractItemView::NoSelection) {
      st.selectable = true;
      st.selected = isSelected();
      if (fView->selectionMode() == QAbstractItemView::ExtendedSelection) st.extSelectable = true;
      if (fView->selectionMode() == QAbstractItemView::MultiSelection) st.multiSelectable = true;
    }
    st.focusable = true;
    st.focused = fView->hasFocus() && fView->currentIndex() == fIndex;
    // Only column 0 carries the expand state, since the tree's branches hang from the first
    // column.
    if (fIndex.column() == 0 && fView->model()->hasChildren(fIndex)) {
      st.expandable = true;
      st.expanded = fView->isExpanded(fIndex);
      st.collapsed = !st.expanded;
    }
    return st;
  }

  // ---- the table cell: its own row's title is its column's header
  bool isSelected() const override {
    return isValid() && fView->selectionModel() && fView->selectionModel()->isSelected(fIndex);
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    if (!isValid()) return {};
    // Rows with a definition of their own report their own column title; other rows fall back to
    // the header's text.
    const QVariant own = fIndex.data(BR_HasDefinition).toBool() ? fIndex.data(BR_ColumnTitle) : QVariant();
    const QString title =
        own.isValid() ? own.toString() : fView->model()->headerData(fIndex.column(), Qt::Horizontal).toString();
    // Handed out unregistered, as Qt does; the caller registers or frees it.
    return {new THeaderCell(fView, fIndex.column(), title, true)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return isValid() ? fIndex.column() : -1; }
  // The row's place among the shown rows, the same numbering that cellAt and the view's child
  // indexes use.
  int rowIndex() const override { return isValid() ? ShownRowOf(*fView, fIndex) : -1; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  // The containing table is the view's interface, the same parent every leaf reports.
  QAccessibleInterface* table() const override { return parent(); }

  // ---- actions: select and focus
  QStringList actionNames() const override {
    return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::setFocusAction()};
  }
  // Focus makes the cell current and gives the view the keyboard; toggle selects or deselects the
  // whole row.
  void doAction(const QString& Name) override {
    if (!isValid()) return;
    if (Name == QAccessibleActionInterface::setFocusAction()) {
      fView->setCurrentIndex(fIndex);
      fView->setFocus();
    } else if (Name == QAccessibleActionInterface::toggleAction() && fView->selectionModel()) {
      fView->selectionModel()->select(
          fIndex,
          (isSelected() ? QItemSelectionModel::Deselect : QItemSelectionModel::Select) | QItemSelectionModel::Rows);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPersistentModelIndex fIndex;
  QAccessible::Role fRole;
};

// ---------------------------------------------------------------------------
// The view: the header cells, then the cells of every shown row.

class TViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TViewAccessible(TBrowserView* View) : QAccessibleWidget(View, QAccessible::Tree), fView(View) {}
  // Frees the cell and header interfaces this view registered.
  ~TViewAccessible() override { ForgetChildren(); }

  void* interface_cast(QAccessible::InterfaceType T) override {
    if (T == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(T);
  }
  bool isValid() const override { return fView && fView->model() && QAccessibleWidget::isValid(); }
  // A list of objects reads as a table, a tree of them as a tree.
  QAccessible::Role role() const override {
    // The role decides what the cells made later report, table cells or tree items.
    return fView && fView->BModel() && fView->BModel()->AsListView() ? QAccessible::Table : QAccessible::Tree;
  }

  int childCount() const override {
    if (!isValid()) return 0;
    // With 3 shown rows and 4 columns there are (3 + 1) * 4 = 16 children, 0 to 3 being the
    // headers.
    return (static_cast<int>(ShownRows(*fView).size()) + 1) * columnCount();
  }
  QAccessibleInterface* child(int Index) const override {
    const int columns = columnCount();
    if (!isValid() || Index < 0 || columns <= 0) return nullptr;
    if (Index < columns) return Header(Index);
    // Index 9 with 4 columns gives row 9 / 4 - 1 = 1 and column 9 % 4 = 1; indexes past the last
    // row get null from cellAt.
    return cellAt(Index / columns - 1, Index % columns);
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    if (!Child || !isValid()) return -1;
    const int columns = columnCount();
    // A header's index is found from the cache; a row header handed out by a cell was never
    // registered here and gets -1.
    if (Child->role() == QAccessible::ColumnHeader) {
      for (auto it = fChildren.cbegin(); it != fChildren.cend(); ++it)
        if (it.key().first == kHeaderKey && QAccessible::accessibleInterface(it.value()) == Child)
          return it.key().second;
      return -1;
    }
    // tableCellInterface is not const, hence the cast; the row and column come from the cell, not
    // from the cache.
    auto* cell = const_cast<QAccessibleInterface*>(Child)->tableCellInterface();
    if (!cell || cell->rowIndex() < 0) return -1;
    // The inverse of child: row 1, column 1 with 4 columns gives (1 + 1) * 4 + 1 = 9.
    return (cell->rowIndex() + 1) * columns + cell->columnIndex();
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    if (!isValid()) return nullptr;
    // The header area is tested first, in the header viewport's coordinates; a point outside it is
    // looked up among the rows.
    const QPoint header = fView->header()->viewport()->mapFromGlobal(QPoint(X, Y));
    if (fView->header()->isVisible() && fView->header()->viewport()->rect().contains(header)) {
      const int column = fView->header()->logicalIndexAt(header.x());
      return column >= 0 ? Header(column) : nullptr;
    }
    const QModelIndex index = fView->indexAt(fView->viewport()->mapFromGlobal(QPoint(X, Y)));
    return index.isValid() ? Cell(index) : nullptr;
  }
  // Only while the view has the keyboard; otherwise no cell counts as focused.
  QAccessibleInterface* focusChild() const override {
    if (!isValid() || !fView->hasFocus()) return nullptr;
    const QModelIndex current = fView->currentIndex();
    return current.isValid() ? Cell(current) : nullptr;
  }

  // ---- the table
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  // Row is a position among the shown rows, not a model row, so it agrees with rowIndex of the
  // cells.
  QAccessibleInterface* cellAt(int Row, int Column) const override {
    if (!isValid() || Column < 0 || Column >= columnCount()) return nullptr;
    const std::vector<QModelIndex> rows = ShownRows(*fView);
    if (Row < 0 || Row >= static_cast<int>(rows.size())) return nullptr;
    return Cell(rows[static_cast<size_t>(Row)].siblingAtColumn(Column));
  }
  // Counts the selected indexes, each column of a selected row separately.
  int selectedCellCount() const override { return static_cast<int>(SelectedIndexes().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const QModelIndex& index : SelectedIndexes()) cells << Cell(index);
    return cells;
  }
  // The focused row's title: the one the header shows.
  QString columnDescription(int Column) const override {
    return isValid() ? fView->model()->headerData(Column, Qt::Horizontal).toString() : QString();
  }
  int columnCount() const override { return isValid() ? fView->model()->columnCount(fView->rootIndex()) : 0; }
  QString rowDescription(int) const override { return QString(); }
  int rowCount() const override { return isValid() ? static_cast<int>(ShownRows(*fView).size()) : 0; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  QList<int> selectedColumns() const override { return {}; }
  // isRowSelected is asked with each row's parent, so selected child rows count too, reported by
  // their shown position.
  QList<int> selectedRows() const override {
    QList<int> out;
    if (!isValid() || !fView->selectionModel()) return out;
    const std::vector<QModelIndex> rows = ShownRows(*fView);
    for (size_t i = 0; i < rows.size(); ++i)
      if (fView->selectionModel()->isRowSelected(rows[i].row(), rows[i].parent())) out << static_cast<int>(i);
    return out;
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int Row) const override { return selectedRows().contains(Row); }
  bool selectRow(int Row) override { return SelectRow(Row, true); }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int Row) override { return SelectRow(Row, false); }
  bool unselectColumn(int) override { return false; }
  // Rows came or went: the cells are made anew when asked.
  void modelChange(QAccessibleTableModelChangeEvent*) override { ForgetChildren(); }

 private:
  // All bits set marks a header in the first key part, apart from the node ids that cells use
  // there.
  static constexpr quintptr kHeaderKey = ~quintptr(0);
  using TKey = QPair<quintptr, int>;

  // Reused while its id still resolves; otherwise a new header is registered under the same key.
  QAccessibleInterface* Header(int Column) const {
    const TKey key(kHeaderKey, Column);
    if (QAccessibleInterface* known = QAccessible::accessibleInterface(fChildren.value(key))) return known;
    auto* header = new THeaderCell(fView, Column);
    fChildren.insert(key, QAccessible::registerAccessibleInterface(header));
    return header;
  }
  // The interface of a cell, registered and kept, so that it keeps its id.
  QAccessibleInterface* Cell(const QModelIndex& Index) const {
    // Keyed by the node's internal id and the column, so every column of a row has its own cell.
    const TKey key(Index.internalId(), Index.column());
    if (const QAccessible::Id id = fChildren.value(key)) {
      auto* known = static_cast<TCell*>(QAccessible::accessibleInterface(id));
      // A node made after another was freed may have its key: that cell is stale.
      if (known && known->Index() == Index) return known;
      // The stale cell is unregistered before a new one takes its key.
      if (known) QAccessible::deleteAccessibleInterface(id);
      fChildren.remove(key);
    }
    const bool list = role() == QAccessible::Table;
    auto* cell = new TCell(fView, Index, list ? QAccessible::Cell : QAccessible::TreeItem);
    fChildren.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  // Deletes only ids that still resolve to an interface, then empties the cache so cells are made
  // anew when asked.
  void ForgetChildren() {
    for (const QAccessible::Id id : std::as_const(fChildren))
      if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    fChildren.clear();
  }
  QModelIndexList SelectedIndexes() const {
    if (!isValid() || !fView->selectionModel()) return {};
    return fView->selectionModel()->selectedIndexes();
  }
  // Fails when the view allows no selection or the shown row does not exist.
  bool SelectRow(int Row, bool Select) {
    if (!isValid() || !fView->selectionModel() || fView->selectionMode() == QAbstractItemView::NoSelection)
      return false;
    const std::vector<QModelIndex> rows = ShownRows(*fView);
    if (Row < 0 || Row >= static_cast<int>(rows.size())) return false;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    // Deselecting leaves other rows alone; in single selection, selecting clears the previous row
    // first.
    if (!Select)
      flags |= QItemSelectionModel::Deselect;
    else if (fView->selectionMode() == QAbstractItemView::SingleSelection)
      flags |= QItemSelectionModel::ClearAndSelect;
    else
      flags |= QItemSelectionModel::Select;
    fView->selectionModel()->select(rows[static_cast<size_t>(Row)], flags);
    return true;
  }

  QPointer<TBrowserView> fView;
  // Mutable because the const lookups create and cache interfaces.
  mutable QHash<TKey, QAccessible::Id> fChildren;
};

// Answers only when asked for the view's own class name; the cast makes sure the object really is
// a view.
QAccessibleInterface* BrowserViewFactory(const QString& ClassName, QObject* Object) {
  if (ClassName != QLatin1String(TBrowserView::staticMetaObject.className())) return nullptr;
  auto* view = qobject_cast<TBrowserView*>(Object);
  return view ? new TViewAccessible(view) : nullptr;
}

}  // namespace

// The static initializer runs once, so repeated calls install the factory only once.
void InstallBrowserAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(BrowserViewFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace vela
