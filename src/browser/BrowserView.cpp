// The view's per-row geometry, painting and input.
#include "browser/BrowserView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGestureEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "browser/Browser.h"
#include "browser/BrowserAccessible.h"
#include "browser/BrowserHeader.h"
#include "browser/BrowserModel.h"
#include "browser/CellPainter.h"
#include "browser/ColumnSets.h"
#include "browser/ObjectDragData.h"
#include "browser/ThemeColours.h"
#include "framework/Drag.h"
#include "platform/LogCategories.h"

namespace vela {

// Owns a TCellPainter as the item delegate. The header must stay a TBrowserHeaderView, because
// SetFrozenFirstColumn and currentChanged cast to it without a check.
TBrowserView::TBrowserView(TVelaBrowser* Browser, QWidget* parent)
    : QTreeView(parent), fBrowser(Browser), fPainter(new TCellPainter(this)) {
  // Screen readers read every cell under its own row's column title.
  InstallBrowserAccessibility();
  setObjectName(QStringLiteral("STreeView1"));
  setHeader(new TBrowserHeaderView(this));
  setItemDelegate(fPainter);
  setUniformRowHeights(true);
  // Rows are selected whole; with no edit triggers, editing only starts through calls that reach
  // edit() below.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setAllColumnsShowFocus(false);
  setExpandsOnDoubleClick(false);
  setAnimated(false);
  setMouseTracking(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  QHeaderView* h = header();
  h->setSectionsMovable(false);
  h->setStretchLastSection(false);
  h->setSectionsClickable(true);
  h->setHighlightSections(false);
  // A title wider than its column ends in "..." rather than being cut at both ends.
  h->setTextElideMode(Qt::ElideRight);
  // The smallest section is 16 pixels at the current zoom.
  h->setMinimumSectionSize(ZoomX(16));
  connect(h, &QHeaderView::sectionResized, this, &TBrowserView::HeaderSectionResized);
  connect(h, &QHeaderView::sectionClicked, this, &TBrowserView::HeaderSectionClicked);
  // The base sizes are 10 points for cells and 8 for the header. SetZoom scales these same base
  // values, not the current fonts, so repeated zooms do not compound.
  QFont f(QStringLiteral("Arial"));
  f.setPointSize(10);
  setFont(f);
  QFont hf = h->font();
  hf.setPointSize(8);
  h->setFont(hf);
  // Pan gestures are handled in viewportEvent.
  viewport()->grabGesture(Qt::PanGesture);
  // When started, the timer calls FlushDirty once, 50 ms later.
  fTimer1.setSingleShot(true);
  fTimer1.setInterval(50);
  connect(&fTimer1, &QTimer::timeout, this, &TBrowserView::FlushDirty);
}

// The timer is stopped first, so FlushDirty cannot fire while the view is being torn down.
TBrowserView::~TBrowserView() { fTimer1.stop(); }

// The cast assumes the model is a TBrowserModel, or null.
TBrowserModel* TBrowserView::BModel() const { return static_cast<TBrowserModel*>(model()); }

void TBrowserView::ExpandRow(const QModelIndex& Row) {
  if (!Row.isValid()) return;
  // Pending layout is done first. Children are fetched before expanding, so a lazily filled row
  // has children to show.
  executeDelayedItemsLayout();
  if (model()->canFetchMore(Row)) model()->fetchMore(Row);
  expand(Row);
}

void TBrowserView::SetWithColumns(bool Value) {
  fWithColumns = Value;
  RegistryDirty();
}

void TBrowserView::SetFrozenFirstColumn(bool Value) {
  fFrozenFirst = Value;
  static_cast<TBrowserHeaderView*>(header())->SetFrozenFirstSection(Value);
  RegistryDirty();
  viewport()->update();
}

// Percent scaling, rounded. At zoom 125, ZoomX(16) = 20 and UnzoomX(20) = 16; at 100 both return x
// unchanged.
int TBrowserView::ZoomX(int x) const { return fZoom == 100 ? x : static_cast<int>(std::lround(x * fZoom / 100.0)); }
int TBrowserView::UnzoomX(int x) const { return fZoom == 100 ? x : static_cast<int>(std::lround(x * 100.0 / fZoom)); }

// At 150 the cell font becomes 15 points, the header font 12, the row height 27 and the smallest
// section 24. doItemsLayout lays the rows out again at the new height.
void TBrowserView::SetZoom(int Value) {
  fZoom = Value;
  auto scaled = [Value](int v) { return static_cast<int>(std::lround(v * Value / 100.0)); };
  QFont f = font();
  f.setPointSize(scaled(10));
  setFont(f);
  QFont hf = header()->font();
  hf.setPointSize(scaled(8));
  header()->setFont(hf);
  header()->setMinimumSectionSize(ZoomX(16));
  fPainter->RowHeight = scaled(18);
  RegistryDirty();
  doItemsLayout();
}

// ---------------------------------------------------------------------------
// Geometry

int TBrowserView::RowIndent(const QModelIndex& Index) const {
  // The indent is the level, plus one when the root is decorated, times indentation(). Level 2,
  // decorated, indentation 20: (2 + 1) × 20 = 60 pixels.
  const TBrowserNode* node = BModel() ? BModel()->NodeOf(Index) : nullptr;
  const int level = node ? node->Level() : 0;
  return (level + (rootIsDecorated() ? 1 : 0)) * indentation();
}

TColumndefs* TBrowserView::RowSet(const QModelIndex& Index, bool Force) const {
  // There is no per-row set while columns are off, without a model, or for an invalid index;
  // callers then fall back to the plain tree behaviour.
  if (!fWithColumns || !BModel() || !Index.isValid()) return nullptr;
  return BModel()->SetOfRow(Index, Force);
}

// Only the first visible section in visual order is looked at. Its rectangle gives the row's y and
// height, stretched across the whole viewport. A zero height (row not laid out) gives an empty
// rectangle.
QRect TBrowserView::RowBand(const QModelIndex& Index) const {
  if (!Index.isValid()) return QRect();
  const QHeaderView* h = header();
  for (int v = 0; v < h->count(); ++v) {
    const int logical = h->logicalIndex(v);
    if (h->isSectionHidden(logical)) continue;
    const QRect r = QTreeView::visualRect(Index.sibling(Index.row(), logical));
    if (r.height() > 0) return QRect(0, r.y(), viewport()->width(), r.height());
    return QRect();
  }
  return QRect();
}

bool TBrowserView::CellGeometry(const QModelIndex& Row, TColumndefs* Set, int Column, QRect& Cell,
                                QRect& Content) const {
  // Hidden or missing columns have no geometry.
  TColumnDef* def = Set ? Set->Def(Column) : nullptr;
  if (!def || def->NotVisible) return false;
  return CellGeometry(Set, Column, RowBand(Row), RowIndent(Row), Cell, Content);
}

// The set's positions are in unzoomed pixels. A frozen column 0 ignores the horizontal scroll.
// Column 0's Cell takes in the indent on its left, and its Content starts after it. Other columns
// move right by the indent, and their Cell equals their Content. Example: column 2 with PosX 100,
// SizeX 80, indent 40, scroll 30 gives left = 100 − 30 + 40 = 110, width 80.
bool TBrowserView::CellGeometry(TColumndefs* Set, int Column, const QRect& band, int indent, QRect& Cell,
                                QRect& Content) const {
  TColumnDef* def = Set ? Set->Def(Column) : nullptr;
  if (!def || def->NotVisible || band.height() <= 0) return false;
  const bool frozen = fFrozenFirst && Column == 0;
  int left = ZoomX(def->PosX) - (frozen ? 0 : horizontalOffset());
  const int width = ZoomX(def->CProps.SizeX);
  if (Column == 0) {
    Cell = QRect(left, band.y(), width + indent, band.height());
    Content = QRect(left + indent, band.y(), width, band.height());
  } else {
    left += indent;
    Cell = QRect(left, band.y(), width, band.height());
    Content = Cell;
  }
  return true;
}

// This is where the frozen main column ends on screen, indent included. Example: PosX 0, SizeX
// 150, indent 40 gives 190. It is 0 when nothing is frozen or the main column is hidden, so
// comparisons against it then change nothing.
int TBrowserView::FrozenRight(TColumndefs* Set, int Indent) const {
  const TColumnDef* main = Set ? Set->Def(0) : nullptr;
  if (!fFrozenFirst || !main || main->NotVisible) return 0;
  return ZoomX(main->PosX) + ZoomX(main->CProps.SizeX) + Indent;
}

// Uses the same layout as CellGeometry, but turns X into content coordinates for the scrolled
// columns. Returns the first visible column that holds X, or -1 for gaps and for points past the
// last column.
int TBrowserView::ColumnAtX(const QModelIndex& Row, TColumndefs* Set, int X) const {
  if (!Set) return -1;
  const int indent = RowIndent(Row);
  const int frozenRight = FrozenRight(Set, indent);
  for (int c = 0; c < Set->Count(); ++c) {
    TColumnDef* def = Set->Def(c);
    if (def->NotVisible) continue;
    const bool frozen = fFrozenFirst && c == 0;
    // Under the main column that stays, the scrolled columns cannot be hit.
    if (!frozen && X < frozenRight) continue;
    const int x = X + (frozen ? 0 : horizontalOffset());
    const int left = ZoomX(def->PosX) + (c == 0 ? 0 : indent);
    const int right = left + ZoomX(def->CProps.SizeX) + (c == 0 ? indent : 0);
    if (x >= left && x < right) return c;
  }
  return -1;
}

QModelIndex TBrowserView::RowAt(int Y) const {
  const QHeaderView* h = header();
  for (int v = 0; v < h->count(); ++v) {
    const int logical = h->logicalIndex(v);
    if (h->isSectionHidden(logical) || h->sectionSize(logical) <= 0) continue;
    // The row is probed at the x of the first visible, non-empty section, so any X finds it. The
    // column-0 sibling is returned.
    const QModelIndex hit = QTreeView::indexAt(QPoint(h->sectionViewportPosition(logical), Y));
    return hit.isValid() ? hit.sibling(hit.row(), 0) : QModelIndex();
  }
  return QModelIndex();
}

// A column past the set goes to its last visible column. A hidden column goes to the next visible
// one NextVisible gives, or else to the last visible one. The index is returned unchanged when
// there is no set, the set is empty, or no column is visible.
QModelIndex TBrowserView::ClampToRowSet(const QModelIndex& Index) const {
  TColumndefs* set = RowSet(Index, false);
  if (!set || set->Count() == 0) return Index;
  int column = Index.column();
  if (column >= set->Count()) {
    column = set->LastVisible();
  } else if (set->Def(column)->NotVisible) {
    const int next = set->NextVisible(column);
    column = next >= 0 ? next : set->LastVisible();
  }
  if (column < 0 || column == Index.column()) return Index;
  return Index.sibling(Index.row(), column);
}

// Returns the content rectangle, so column 0's rectangle leaves out the indent. A hidden column
// gives an empty rectangle.
QRect TBrowserView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || !fWithColumns) return QTreeView::visualRect(index);
  TColumndefs* set = RowSet(index, false);
  if (!set) return QTreeView::visualRect(index);
  QRect cell;
  QRect content;
  if (!CellGeometry(index, set, index.column(), cell, content)) return QRect();
  return content;
}

QModelIndex TBrowserView::indexAt(const QPoint& point) const {
  if (!fWithColumns) return QTreeView::indexAt(point);
  const QModelIndex row = RowAt(point.y());
  if (!row.isValid()) return QModelIndex();
  TColumndefs* set = RowSet(row, false);
  if (!set) return QTreeView::indexAt(point);
  const int column = ColumnAtX(row, set, point.x());
  // A column the model has not grown to yet is not hit.
  if (column < 0 || column >= model()->columnCount(row.parent())) return QModelIndex();
  return row.sibling(row.row(), column);
}

QRegion TBrowserView::visualRegionForSelection(const QItemSelection& selection) const {
  // Rows are selected as a whole: the region is the full width of each row.
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    for (int r = range.top(); r <= range.bottom(); ++r) {
      const QRect band = RowBand(model()->index(r, 0, range.parent()));
      if (band.height() > 0) region += band;
    }
  }
  return region;
}

// This only ever widens the scroll range. Example: viewport 800, widest set 1000, indentation 20
// gives widest = 1000 + 80 = 1080, so the range is 280.
void TBrowserView::updateGeometries() {
  QTreeView::updateGeometries();
  if (!fWithColumns || !BModel()) return;
  // Rows may be wider than the header's set: let the scroll range cover the widest set.
  int widest = header()->length();
  TColumnColl& sets = BModel()->ColDefs();
  for (int i = 0; i < sets.Count(); ++i)
    widest = std::max(widest, ZoomX(sets.Set(i)->TotalWidth()) + 4 * indentation());
  const int range = std::max(0, widest - viewport()->width());
  if (range > horizontalScrollBar()->maximum()) horizontalScrollBar()->setRange(0, range);
}

void TBrowserView::scrollContentsBy(int dx, int dy) {
  QTreeView::scrollContentsBy(dx, dy);
  if (fFrozenFirst && dx != 0) {
    // The scroll moved the pixels of the main column too: paint it again where it stays.
    viewport()->update();
    header()->viewport()->update();
  }
  // Scrolling changes which cells are on screen, so the registry must be rebuilt.
  RegistryDirty();
}

// The bar value is saved before the base scroll. For column 0 it is restored, so only vertical
// scrolling happens. Otherwise a cell hidden under the frozen column is scrolled back into view:
// frozenRight 190, cell left 150 and bar 300 give 260.
void TBrowserView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!fFrozenFirst || !fWithColumns || !index.isValid()) return QTreeView::scrollTo(index, hint);
  QScrollBar* bar = horizontalScrollBar();
  const int before = bar->value();
  QTreeView::scrollTo(index, hint);
  // The main column is on screen whatever the scroll: only rows move for it.
  if (index.column() == 0) {
    bar->setValue(before);
    return;
  }
  TColumndefs* set = RowSet(index, false);
  QRect cell;
  QRect content;
  if (!set || !CellGeometry(index, set, index.column(), cell, content)) return;
  const int frozenRight = FrozenRight(set, RowIndent(index));
  if (cell.left() < frozenRight)
    bar->setValue(bar->value() - (frozenRight - cell.left()));
  else if (cell.right() >= viewport()->width() && cell.width() <= viewport()->width() - frozenRight)
    bar->setValue(bar->value() + cell.right() - viewport()->width() + 1);
}

// ---------------------------------------------------------------------------
// Painting

void TBrowserView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!fWithColumns) return QTreeView::drawRow(painter, option, index);
  const QModelIndex current = HeaderRow();
  // Focus is matched by row and parent, not by column.
  const bool focusedRow = current.isValid() && current.row() == index.row() && current.parent() == index.parent();
  // Every row is drawn with a fresh copy of its own set.
  TColumndefs* set = RowSet(index, true);
  // fSyncQueued allows only one pending SyncHeader. Queuing it keeps the header from changing in
  // the middle of a paint.
  if (focusedRow && set && !fSyncQueued &&
      (set != fHeaderSet || BModel()->ColDefs().LayoutGeneration() != fHeaderGeneration)) {
    // The focused row's layout changed: the header follows after this paint.
    auto* self = const_cast<TBrowserView*>(this);
    self->fSyncQueued = true;
    QMetaObject::invokeMethod(self, &TBrowserView::SyncHeader, Qt::QueuedConnection);
  }
  int shownRow = -1;  // the row's place in the registry, where painted contents are noted
  // fShownRowOf maps a row's internal pointer to its registry entry. Cells are noted only while
  // that entry's set is still the one being drawn.
  if (auto it = fShownRowOf.find(index.internalPointer()); it != fShownRowOf.end()) {
    if (fShownRows[static_cast<size_t>(it->second)].Set != set)
      fRegistryStale = true;  // the row's field layout changed since it was registered
    else
      shownRow = it->second;
  }
  if (!set) return QTreeView::drawRow(painter, option, index);  // "---" under the header's columns

  QStyleOptionViewItem opt = option;
  opt.showDecorationSelected = true;
  const QStyle::State state = option.state;
  const bool widgetHasFocus = hasFocus();
  const int viewportWidth = viewport()->width();
  QStyle* st = style();
  const QColor grid = ThemeColours().Grid;
  const QModelIndex parent = index.parent();
  const int columns = model()->columnCount(parent);
  const QRect band(0, option.rect.y(), viewportWidth, option.rect.height());
  const int indent = RowIndent(index);
  QVector<QLine> gridLines;
  gridLines.reserve(set->Count());
  // The main column stays where it is; the others scroll under it.
  const int frozenRight = FrozenRight(set, indent);
  // The break relies on cells coming in left-to-right order, so that later cells are also past the
  // viewport.
  for (int c = 0; c < set->Count(); ++c) {
    QRect cell;
    QRect content;
    if (!CellGeometry(set, c, band, indent, cell, content)) continue;
    if (cell.left() >= viewportWidth) break;
    // A scrolled column partly behind the frozen one is clipped to the right of frozenRight. One
    // that is wholly behind it is skipped on the next line.
    const bool underFrozen = c != 0 && cell.left() < frozenRight;
    if (cell.right() < (c == 0 ? 0 : frozenRight)) continue;
    if (c >= columns) continue;                                     // the model grows its columns after this paint
    if (fPaintRegion && !fPaintRegion->intersects(cell)) continue;  // only the cells asked for
    const QModelIndex mi = model()->index(index.row(), c, parent);
    opt.state = state;
    // Selection and focus are set per cell; focus only shows while the view itself has focus, and
    // hover is never drawn.
    if (selectionModel() && selectionModel()->isSelected(mi)) opt.state |= QStyle::State_Selected;
    if (widgetHasFocus && current == mi) opt.state |= QStyle::State_HasFocus;
    opt.state.setFlag(QStyle::State_MouseOver, false);
    const QPalette::ColorGroup cg = !(state & QStyle::State_Enabled)     ? QPalette::Disabled
                                    : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                         : QPalette::Inactive;
    opt.palette.setCurrentColorGroup(cg);
    opt.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    if (underFrozen) {
      painter->save();
      painter->setClipRect(QRect(frozenRight, band.top(), viewportWidth - frozenRight, band.height()),
                           Qt::IntersectClip);
    }
    // Column 0 first paints the row panel and the branch lines in its indent area, then its
    // content.
    if (c == 0) {
      const QRect branches(cell.left(), cell.top(), content.left() - cell.left(), cell.height());
      opt.rect = branches;
      st->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
      if (indentation() != 0 && branches.width() > 0) drawBranches(painter, branches, index);
    }
    opt.rect = content;
    fPainter->paint(painter, opt, mi);
    if (underFrozen) painter->restore();
    // The painter reports the width it needed after painting. A larger need is noted, so the
    // column can grow.
    if (fPainter->NeededWidth > content.width()) NoteGrowth(set, c, fPainter->NeededWidth);
    // A cell counts as fully shown only when it was not clipped under the frozen column and lay
    // inside the paint region.
    if (shownRow >= 0) NoteShown(shownRow, c, mi, !underFrozen && WhollyPainted(cell));
    // The grid lines are collected and drawn in one call after all the cells.
    gridLines.append(QLine(cell.right(), cell.top(), cell.right(), cell.bottom()));
  }
  painter->save();
  painter->setPen(grid);
  painter->drawLines(gridLines);
  if (frozenRight > 0 && horizontalOffset() > 0) {
    // Columns scroll under the main column: a darker edge shows where.
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(frozenRight - 1, band.top(), frozenRight - 1, band.bottom());
  }
  painter->restore();
}

bool TBrowserView::WhollyPainted(const QRect& Cell) const {
  // With no paint region (a draw outside paintEvent) every cell counts as fully painted.
  if (!fPaintRegion) return true;
  // One rectangle of the region holding the cell is the usual case; a cell
  // split over several only counts as not known, which costs a repaint.
  for (const QRect& r : *fPaintRegion)
    if (r.contains(Cell)) return true;
  return false;
}

void TBrowserView::paintEvent(QPaintEvent* event) {
  ++PaintEvents;
  LastPaintRegion = event->region();
  // fPaintRegion points into the event and is valid only during the base paint. It is cleared
  // afterwards, so later draws paint every cell.
  fPaintRegion = &event->region();
  QTreeView::paintEvent(event);
  fPaintRegion = nullptr;
  // UpdateVisibleCount blocks a nested rebuild started by a paint during RebuildRegistry. The
  // registry is rebuilt only when LayoutKey changed or the registry was marked stale.
  if (UpdateVisibleCount > 0) return;
  const QString key = LayoutKey();
  if (key == fRegistryKey && !fRegistryStale) return;
  fRegistryStale = false;
  ++UpdateVisibleCount;
  try {
    RebuildRegistry();
  } catch (...) {
    // Failures are logged and swallowed. The key is still stored, so the same layout is not
    // retried until it changes or goes stale again.
    TraceSwallowed(lcBrowser(), __func__);
  }
  --UpdateVisibleCount;
  fRegistryKey = key;
}

// ---------------------------------------------------------------------------
// Input

QModelIndex TBrowserView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  if (!fWithColumns || !current.isValid()) return QTreeView::moveCursor(cursorAction, modifiers);
  if ((cursorAction == MoveHome || cursorAction == MoveEnd) && !(modifiers & Qt::ControlModifier)) {
    // Home and End go to the row's first and last column (with Ctrl: the first and last row).
    TColumndefs* set = RowSet(current, false);
    if (!set) return QTreeView::moveCursor(cursorAction, modifiers);
    const int column = cursorAction == MoveHome ? set->NextVisible(-1) : set->LastVisible();
    // Stays put when the row has no visible column, or the model lacks that column yet.
    if (column < 0 || column >= model()->columnCount(current.parent())) return current;
    return current.sibling(current.row(), column);
  }
  if (cursorAction == MoveLeft || cursorAction == MoveRight) {
    // Left and right move the focused column within the row's own set.
    TColumndefs* set = RowSet(current, false);
    if (!set) return QTreeView::moveCursor(cursorAction, modifiers);
    int column = -1;
    if (cursorAction == MoveRight) {
      column = set->NextVisible(current.column());
    } else {
      // Walks left from the column before the current one, counting from the end of the set if the
      // current column is past it. Example: current 3 with 2 hidden lands on 1.
      for (int c = std::min(current.column(), set->Count()) - 1; c >= 0 && column < 0; --c)
        if (!set->Def(c)->NotVisible) column = c;
    }
    if (column < 0 || column >= model()->columnCount(current.parent())) return current;
    return current.sibling(current.row(), column);
  }
  // Up, down and paging keep the column but clamp it to the new row's own set.
  return ClampToRowSet(QTreeView::moveCursor(cursorAction, modifiers));
}

void TBrowserView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  // fInCurrentChanged stops a nested call made while this one runs from syncing the header again.
  if (fInCurrentChanged) return;
  fInCurrentChanged = true;
  const bool rowChanged =
      current.row() != previous.row() || current.parent() != previous.parent() || !previous.isValid();
  if (rowChanged && current.isValid()) {
    SyncHeader();
    // The old and the new row are drawn differently now (focus and header).
    viewport()->update(RowBand(previous));
    viewport()->update(RowBand(current));
  }
  fInCurrentChanged = false;
  if (fWithColumns) static_cast<TBrowserHeaderView*>(header())->SetFocusedSection(currentIndex().column());
  // The browser hears of every change, a column change as well as a row change.
  if (fBrowser) fBrowser->FocusChanged(currentIndex(), previous);
}

QItemSelectionModel::SelectionFlags TBrowserView::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const {
  QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
  // Clear restarts the selection when the new index has another parent, or lies on another row in
  // another column. Example: current row 3 column 1, ctrl-click on row 5 column 2 under the same
  // parent clears first.
  if ((flags & (QItemSelectionModel::Select | QItemSelectionModel::Toggle)) && !(flags & QItemSelectionModel::Clear)) {
    // Multiple selection grows only among siblings in one column.
    const QModelIndex current = currentIndex();
    const bool sameRow = current.row() == index.row() && current.parent() == index.parent();
    if (!current.isValid() || !index.isValid() || current.parent() != index.parent() ||
        (!sameRow && current.column() != index.column()))
      flags |= QItemSelectionModel::Clear;
  }
  return flags;
}

void TBrowserView::keyPressEvent(QKeyEvent* event) {
  // The browser gets each key first and may consume it.
  if (fBrowser && fBrowser->ViewKeyPress(event)) return;
  QTreeView::keyPressEvent(event);
}

void TBrowserView::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ShiftModifier) && state() != EditingState && fBrowser) {
    // Shift and the wheel zoom, 5 % per notch.
    const int notches = event->angleDelta().y() != 0 ? event->angleDelta().y() / 120 : event->angleDelta().x() / 120;
    if (notches != 0) fBrowser->SetZoom(fBrowser->Zoom() + 5 * notches);
    event->accept();
    return;
  }
  QTreeView::wheelEvent(event);
}

bool TBrowserView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Gesture) {
    // A pan scrolls by the distance moved since its previous event.
    auto* ge = static_cast<QGestureEvent*>(event);
    if (auto* pan = static_cast<QPanGesture*>(ge->gesture(Qt::PanGesture))) {
      // The start event is ignored. The horizontal scroll moves in pixels; the vertical one moves
      // in rows because of per-item scrolling, so a 54-pixel pan with 18-pixel rows moves 3 rows.
      if (pan->state() != Qt::GestureStarted) {
        const QPointF d = pan->delta();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - qRound(d.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - qRound(d.y()) / std::max(1, fPainter->RowHeight));
      }
      ge->accept(pan);
      return true;
    }
  }
  return QTreeView::viewportEvent(event);
}

void TBrowserView::contextMenuEvent(QContextMenuEvent* event) {
  if (!fBrowser) return;
  // A mouse-opened menu gets the point in viewport coordinates.
  if (event->reason() == QContextMenuEvent::Mouse) {
    fBrowser->ShowTreeMenu(event->pos(), event->globalPos());
    return;
  }
  // The menu key: the menu belongs to the selected object and opens at its cell.
  const QRect cell = visualRect(currentIndex());
  const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
  // (-1, -1) tells the browser no point was clicked. The global position is the current cell's
  // centre, or the viewport origin when there is no cell.
  fBrowser->ShowTreeMenu(QPoint(-1, -1), viewport()->mapToGlobal(at));
}

void TBrowserView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (fBrowser)
    fBrowser->ViewDoubleClicked(indexAt(event->position().toPoint()), event->buttons() | event->button(),
                                event->modifiers());
}

bool TBrowserView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // The browser may refuse the edit before the base class starts one.
  if (fBrowser && !fBrowser->CellEditAllowed(index)) return false;
  return QTreeView::edit(index, trigger, event);
}

void TBrowserView::startDrag(Qt::DropActions) {
  if (!fBrowser) return;
  // The browser builds the drag, and RunObjectDrag carries it out.
  RunObjectDrag(this, fBrowser->StartObjectDrag());
}

void TBrowserView::dragEnterEvent(QDragEnterEvent* event) {
  // Object drags only; whether a row takes one is asked while moving.
  if (TObjectDragData::SourceOf(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TBrowserView::dragMoveEvent(QDragMoveEvent* event) {
  TSDrag* source = TObjectDragData::SourceOf(event->mimeData());
  const QPoint pos = event->position().toPoint();
  // Each move asks the browser whether the row under the point takes this source with these
  // modifiers.
  if (source && fBrowser && fBrowser->ObjectDragOver(source, pos, event->modifiers()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TBrowserView::dropEvent(QDropEvent* event) {
  TSDrag* source = TObjectDragData::SourceOf(event->mimeData());
  const QPoint pos = event->position().toPoint();
  // The browser gets the drop point in both viewport and global coordinates.
  if (source && fBrowser && fBrowser->ObjectDrop(source, pos, viewport()->mapToGlobal(pos), event->modifiers()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TBrowserView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  // Only left clicks are reported, after the base class has handled the release, with the index
  // hit under the per-row column layout.
  if (fBrowser && event->button() == Qt::LeftButton) fBrowser->ViewClicked(indexAt(event->position().toPoint()));
}

}  // namespace vela
