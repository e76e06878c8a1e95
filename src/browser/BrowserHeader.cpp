// The view's one header: it mirrors the column set of the focused row, and
// user resizing and sort clicks on it go back into the cached sets.
#include "browser/BrowserHeader.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/ColumnSets.h"
#include "framework/velaobject.h"

namespace vela {

// Repaints only when the focused section really changes. initStyleOptionForIndex reads fFocused
// while painting, so this update is what moves the hot look.
void TBrowserHeaderView::SetFocusedSection(int Section) {
  if (Section == fFocused) return;
  fFocused = Section;
  viewport()->update();
}

// Builds a style option for a single section and asks the style for its size. The sort indicator
// is set only so that the style reserves room for the glyph.
int TBrowserHeaderView::TitleWidth(const QString& Title, bool WithSortGlyph) const {
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.text = Title;
  opt.fontMetrics = fontMetrics();
  opt.sortIndicator = WithSortGlyph ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
  QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
  // The glyph takes a square of the header's height beside the title.
  if (WithSortGlyph) size.rwidth() += size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
  return size.width();
}

// The focused section gets the mouse-over state, so the style draws it hot wherever the pointer
// really is.
void TBrowserHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  if (logicalIndex == fFocused) option->state |= QStyle::State_MouseOver;
}

void TBrowserHeaderView::SetFrozenFirstSection(bool Value) {
  fFrozenFirst = Value;
  viewport()->update();
}

bool TBrowserHeaderView::FrozenShown() const {
  // Only when the header is scrolled (offset above 0) does section 0 need extra drawing, and only
  // while it is visible and first. At offset 0 the normal painting already shows it at the left.
  return fFrozenFirst && offset() > 0 && count() > 0 && !isSectionHidden(0) && sectionPosition(0) == 0;
}

bool TBrowserHeaderView::OnFrozen(int X) const {
  // The section and the grip of its right edge.
  const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
  return FrozenShown() && X < sectionSize(0) + grip;
}

void TBrowserHeaderView::paintEvent(QPaintEvent* event) {
  QHeaderView::paintEvent(event);
  if (!FrozenShown()) return;
  QPainter painter(viewport());
  // Paints section 0 a second time in viewport coordinates at x 0, over whichever scrolled
  // sections lie there.
  paintSection(&painter, QRect(0, 0, sectionSize(0), viewport()->height()), 0);
}

template <class TPass>
void TBrowserHeaderView::Unscrolled(QMouseEvent* event, TPass Pass) {
  // Events away from the staying section pass unchanged unless a press began on it. In that case
  // moves and the release keep being shifted, so a drag-resize started there goes on.
  if (!fFrozenPress && !OnFrozen(event->position().toPoint().x())) return Pass(event);
  // QHeaderView adds offset() to viewport x when finding sections, so subtracting it lands on
  // section 0's real place. Example: with offset 150, a click at x 20 is sent as -130, which
  // QHeaderView maps back to 20.
  const QPointF at = event->position() - QPointF(offset(), 0);
  QMouseEvent moved(event->type(), at, event->scenePosition(), event->globalPosition(), event->button(),
                    event->buttons(), event->modifiers(), event->pointingDevice());
  Pass(&moved);
  // Copies the acceptance of the shifted copy back, so the real event propagates as QHeaderView
  // decided.
  event->setAccepted(moved.isAccepted());
}

void TBrowserHeaderView::mousePressEvent(QMouseEvent* event) {
  // Decided at press time, so the rest of the same gesture is routed the same way even after the
  // pointer leaves the staying section.
  fFrozenPress = OnFrozen(event->position().toPoint().x());
  Unscrolled(event, [this](QMouseEvent* e) { QHeaderView::mousePressEvent(e); });
}

void TBrowserHeaderView::mouseMoveEvent(QMouseEvent* event) {
  // A move with no buttons held means no gesture is running, so a stale press flag is dropped
  // before routing.
  if (event->buttons() == Qt::NoButton) fFrozenPress = false;
  Unscrolled(event, [this](QMouseEvent* e) { QHeaderView::mouseMoveEvent(e); });
}

void TBrowserHeaderView::mouseReleaseEvent(QMouseEvent* event) {
  Unscrolled(event, [this](QMouseEvent* e) { QHeaderView::mouseReleaseEvent(e); });
  // Cleared only after the release has been passed on, so the release itself is still shifted. The
  // update then repaints the overlay.
  fFrozenPress = false;
  viewport()->update();
}

void TBrowserHeaderView::mouseDoubleClickEvent(QMouseEvent* event) {
  Unscrolled(event, [this](QMouseEvent* e) { QHeaderView::mouseDoubleClickEvent(e); });
}

// The header follows the current row. With no current row, the first row under the root index is
// used.
QModelIndex TBrowserView::HeaderRow() const {
  const QModelIndex current = currentIndex();
  if (current.isValid() || !model()) return current;
  return model()->index(0, 0, rootIndex());
}

// Rebuilds the header from the header row's set: titles in the model, section visibility and
// widths, and the sort glyph. HeaderResizeCount stays raised meanwhile, so HeaderSectionResized
// ignores the resizes this causes.
void TBrowserView::SyncHeader() {
  fSyncQueued = false;
  TBrowserModel* m = BModel();
  const QModelIndex current = HeaderRow();
  if (!fWithColumns || !m || !current.isValid()) return;
  TColumndefs* set = RowSet(current, true);
  if (!set) return;  // a row without a set leaves the header as it is
  ++HeaderResizeCount;
  try {
    m->SetHeaderSet(set, m->ObjectOf(current));
    QHeaderView* h = header();
    const int indent = RowIndent(current);
    // Sections past the set's definitions are hidden. The main column adds the row's indent, which
    // HeaderSectionResized subtracts again.
    for (int i = 0; i < h->count(); ++i) {
      TColumnDef* def = set->Def(i);
      if (!def) {
        h->setSectionHidden(i, true);
        continue;
      }
      // Example: SizeX 100 zoomed to 120, plus an indent of 32, gives section 0 a width of 152.
      const int width = ZoomX(def->CProps.SizeX) + (i == 0 ? indent : 0);
      if (h->isSectionHidden(i) != def->NotVisible) h->setSectionHidden(i, def->NotVisible);
      if (h->sectionSize(i) != width) h->resizeSection(i, width);
    }
    const int sortColumn = set->CurrentSortColumn;
    TColumnDef* sortDef = set->Def(sortColumn);
    // Records the field of the set's sort column, or FK_Undefined and 0 when the set has no
    // definition at that index.
    Sort_FK = sortDef ? sortDef->CProps.FK : FK_Undefined;
    Sort_FID = sortDef ? sortDef->CProps.ID : 0;
    // In row-sorting mode the glyph follows the browser's row sort. Otherwise it follows the set's
    // CurrentSortColumn with the view's fSortOrder.
    if (fBrowser && fBrowser->RowSorting()) {
      // The rows' own sort: the glyph stands on this row's column of the sort field.
      const int column = fBrowser->SortColumnIn(set);
      h->setSortIndicatorShown(column >= 0);
      h->setSortIndicator(column, fBrowser->RowSort().Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
      h->setSortIndicatorShown(sortColumn >= 0);
      h->setSortIndicator(sortColumn >= 0 ? sortColumn : -1, fSortOrder);
    }
    h->viewport()->update();
  } catch (...) {
  }
  // The counter is lowered after the try block, so an exception inside it cannot leave resize
  // handling switched off.
  --HeaderResizeCount;
  fHeaderSet = set;
  // Records which set and which layout generation the header now shows.
  fHeaderGeneration = m->ColDefs().LayoutGeneration();
  // The focused column must be one the row shows.
  const QModelIndex clamped = ClampToRowSet(currentIndex());
  if (clamped != currentIndex() && clamped.isValid() && selectionModel())
    selectionModel()->setCurrentIndex(clamped, QItemSelectionModel::NoUpdate);
  static_cast<TBrowserHeaderView*>(header())->SetFocusedSection(currentIndex().column());
  updateGeometries();
}

// Writes a user resize back into the cached set of the header row. For section 0 the indent is
// removed first, then the width is unzoomed and floored at 0. Example: 152 minus an indent of 32
// gives 120 before unzooming.
void TBrowserView::HeaderSectionResized(int Logical, int, int NewSize) {
  if (HeaderResizeCount > 0 || !fWithColumns || !BModel()) return;
  const QModelIndex current = HeaderRow();
  TColumndefs* set = RowSet(current, true);
  if (!set || !set->Def(Logical)) return;
  // The main column's header width holds the focused row's indentation.
  const int width = Logical == 0 ? NewSize - RowIndent(current) : NewSize;
  BModel()->ColDefs().ResizeColumn(set, Logical, std::max(0, UnzoomX(width)));
  // Takes the generation after the resize, so the header counts as matching the layout it just
  // changed.
  fHeaderGeneration = BModel()->ColDefs().LayoutGeneration();
  RegistryDirty();
  viewport()->update();
  if (fBrowser) fBrowser->WidthsChanged();
}

void TBrowserView::HeaderSectionClicked(int Logical) {
  // Clicks with any modifier held are ignored.
  if (!fWithColumns || !BModel() || QGuiApplication::keyboardModifiers() != Qt::NoModifier) return;
  if (fBrowser && fBrowser->RowSorting()) {
    ClickToSortRows(Logical);
    return;
  }
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  TColumndefs* set = RowSet(current, true);
  // Only sortable columns change the sort. A repeated click on the current sort column flips the
  // order, and the column is also stored for the set's class.
  if (set && set->IsSortColumn(Logical)) {
    if (Logical == set->CurrentSortColumn)
      fSortOrder = fSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    set->CurrentSortColumn = Logical;
    BModel()->ColDefs().SetClassSortColumn(set->RefRec.RefClass, Logical);
  }
  // The header moved its sort glyph on the click by itself; show the set's own.
  SyncHeader();
  // The clicked column becomes the focused column.
  if (Logical < model()->columnCount(current.parent()) && selectionModel())
    selectionModel()->setCurrentIndex(ClampToRowSet(current.sibling(current.row(), Logical)),
                                      QItemSelectionModel::NoUpdate);
}

// Cycles the clicked column through ascending, descending and off (a default TRowSort). A
// different column starts ascending with its head, kind and id.
void TBrowserView::ClickToSortRows(int Logical) {
  const QModelIndex row = HeaderRow();
  TColumndefs* set = RowSet(row, true);
  const TColumnDef* def = set ? set->Def(Logical) : nullptr;
  if (!def) return;
  // Ascending, then descending, then the objects' own order.
  TRowSort sort = fBrowser->RowSort();
  if (sort.Active && fBrowser->SortColumnIn(set) == Logical) {
    if (!sort.Descending)
      sort.Descending = true;
    else
      sort = TRowSort();
  } else {
    sort = TRowSort{true, def->CProps.Head, def->CProps.FK, def->CProps.ID, false};
  }
  fBrowser->SetRowSort(sort);
  const QModelIndex current = currentIndex();
  // Moves the focused cell to the clicked column, clamped to what the row's set shows.
  if (current.isValid() && Logical < model()->columnCount(current.parent()) && selectionModel())
    selectionModel()->setCurrentIndex(ClampToRowSet(current.sibling(current.row(), Logical)),
                                      QItemSelectionModel::NoUpdate);
}

}  // namespace vela
