// The rows' order and choice in the view: sorting by a clicked column's
// field, the search filter, and their upkeep as rows come and change.
#include "browser/RowOrder.h"

#include <QActionGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <numeric>

#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/ColumnSets.h"
#include "framework/velaobject.h"
#include "platform/AppSettings.h"
#include "platform/LogCategories.h"

namespace vela {

namespace {
// Only ASCII digits count, so other Unicode digits compare as ordinary characters.
bool IsDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }
}  // namespace

// Walks both texts with separate indices, because equal numbers such as "007" and "7" differ in
// length; a run of digits is compared as a number, any other character after case folding.
// Example: "Box 2" against "Box 10" gets past "Box ", then the runs "2" and "10" differ in length,
// giving -1.
int NaturalCompare(const QString& A, const QString& B) {
  qsizetype i = 0, j = 0;
  while (i < A.size() && j < B.size()) {
    if (IsDigit(A[i]) && IsDigit(B[j])) {
      // Two numbers: without leading zeros the longer one is larger, else digit by digit.
      qsizetype si = i, sj = j;
      while (si < A.size() && A[si] == QLatin1Char('0')) ++si;
      while (sj < B.size() && B[sj] == QLatin1Char('0')) ++sj;
      // si..ei and sj..ej are the significant digits of each run, without leading zeros.
      qsizetype ei = si, ej = sj;
      while (ei < A.size() && IsDigit(A[ei])) ++ei;
      while (ej < B.size() && IsDigit(B[ej])) ++ej;
      // A longer significant run is the larger number; equal lengths compare digit by digit, so
      // "007" and "7" count as equal and the scan resumes after both runs.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (qsizetype k = 0; k < ei - si; ++k)
        if (A[si + k] != B[sj + k]) return A[si + k] < B[sj + k] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    // Case folding makes "a" and "A" equal; otherwise characters compare by code value.
    const QChar a = A[i].toCaseFolded();
    const QChar b = B[j].toCaseFolded();
    if (a != b) return a < b ? -1 : 1;
    ++i;
    ++j;
  }
  // When the walk ends with one text used up, the shorter remainder sorts first, e.g. "Box" before
  // "Box 1"; "a01" and "a1" both end with nothing left and compare equal.
  const qsizetype restA = A.size() - i, restB = B.size() - j;
  return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

// An inactive sort gives an empty string, which FromText reads back as inactive because splitting
// it yields one part, not four.
QString TRowSort::ToText() const {
  if (!Active) return QString();
  return QStringLiteral("%1\t%2\t%3\t%4")
      .arg(Head)
      .arg(static_cast<int>(FK))
      .arg(ID)
      .arg(Descending ? QLatin1Char('d') : QLatin1Char('a'));
}

// Any malformed text yields the default, inactive sort rather than a partly filled one.
TRowSort TRowSort::FromText(const QString& Text) {
  TRowSort sort;
  const QStringList parts = Text.split(QLatin1Char('\t'));
  if (parts.size() != 4) return sort;
  bool okKind = false, okId = false;
  const int kind = parts[1].toInt(&okKind);
  const uint id = parts[2].toUInt(&okId);
  // The title must not be empty because SortColumnIn falls back to matching by title.
  if (!okKind || !okId || kind < 0 || kind > 255 || parts[0].isEmpty()) return sort;
  sort.Active = true;
  sort.Head = parts[0];
  sort.FK = static_cast<TSFieldKind>(kind);
  sort.ID = id;
  // Any last field other than "d" reads as ascending.
  sort.Descending = parts[3] == QLatin1String("d");
  return sort;
}

// ---------------------------------------------------------------------------
// Sorting

int TVelaBrowser::SortColumnIn(const TColumndefs* Set) const {
  // Matches by field kind and ID across all columns before trying titles; only visible columns
  // count, and -1 means no set, no active sort or no match.
  if (!Set || !fRowSort.Active) return -1;
  for (int c = 0; c < Set->Count(); ++c) {
    const TLParam& p = Set->Def(c)->CProps;
    if (p.FK == fRowSort.FK && p.ID == fRowSort.ID && !Set->Def(c)->NotVisible) return c;
  }
  // The fallback for a row whose column set shows the field under a different kind or ID but with
  // the same title.
  for (int c = 0; c < Set->Count(); ++c)
    if (Set->Def(c)->CProps.Head == fRowSort.Head && !Set->Def(c)->NotVisible) return c;
  return -1;
}

// Has is false both when no column matches and when the cell is empty; SortChildren and
// SortedPosition treat the two alike.
QString TVelaBrowser::SortTextOf(const QModelIndex& Row, bool& Has) const {
  Has = false;
  const int column = SortColumnIn(fModel->SetOfRow(Row, true));
  // Guards against a column set with more columns than the model has under this parent.
  if (column < 0 || column >= fModel->columnCount(Row.parent())) return QString();
  const QString text = fModel->index(Row.row(), column, Row.parent()).data().toString();
  Has = !text.isEmpty();
  return text;
}

void TVelaBrowser::SetRowSorting(bool Value) {
  fRowSorting = Value;
  if (fSortMenu) fSortMenu->menuAction()->setVisible(Value);
  // Turning sorting off also clears an active sort, which returns the rows to the found order.
  if (!Value && fRowSort.Active) SetRowSort(TRowSort());
}

void TVelaBrowser::FillSortMenu(QMenu* Menu) {
  Menu->clear();
  // Rebuilt on each call, so the checks reflect the current sort and the header row's column set.
  TColumndefs* set = fView->RowSet(fView->HeaderRow(), true);
  const int sorted = SortColumnIn(set);
  auto* group = new QActionGroup(Menu);
  for (int c = 0; set && c < set->Count(); ++c) {
    const TColumnDef* def = set->Def(c);
    if (def->NotVisible || def->CProps.Head.isEmpty()) continue;
    // Every title has an Alt letter: its first character.
    QAction* a = Menu->addAction(QLatin1Char('&') + QString(def->CProps.Head).replace('&', QLatin1String("&&")));
    a->setCheckable(true);
    a->setChecked(c == sorted);
    group->addAction(a);
    // The params are captured by value, so each action keeps its own field after the loop.
    const TLParam p = def->CProps;
    connect(a, &QAction::triggered, this, [this, p] {
      // A newly chosen column keeps the current direction only while a sort is active; coming from
      // the found order it starts ascending.
      SetRowSort(TRowSort{true, p.Head, p.FK, p.ID, fRowSort.Active && fRowSort.Descending});
    });
  }
  Menu->addSeparator();
  QAction* descending = Menu->addAction(QStringLiteral("&Descending"));
  descending->setCheckable(true);
  descending->setChecked(fRowSort.Active && fRowSort.Descending);
  descending->setEnabled(fRowSort.Active);
  connect(descending, &QAction::triggered, this, [this](bool On) {
    TRowSort sort = fRowSort;
    sort.Descending = On;
    SetRowSort(sort);
  });
  QAction* found = Menu->addAction(QStringLiteral("&Found Order"));
  found->setToolTip(QStringLiteral("The order in which the rows came"));
  found->setCheckable(true);
  found->setChecked(!fRowSort.Active);
  // The column actions and Found Order share one group, so checking one unchecks the others.
  group->addAction(found);
  connect(found, &QAction::triggered, this, [this] { SetRowSort(TRowSort()); });
}

void TVelaBrowser::SetRowSort(const TRowSort& Sort) {
  fRowSort = Sort;
  // An empty settings key means the sort is not remembered.
  if (!fSettingsKey.isEmpty())
    AppSettings().setValue(QStringLiteral("Browser/%1/Sort").arg(fSettingsKey), fRowSort.ToText());
  SortRows();
  // The sorted column shows its glyph and makes room for it.
  fView->FitTitles(fView->RowSet(fView->HeaderRow(), true));
  fView->SyncHeader();
}

void TVelaBrowser::SortRows() { SortChildren(QModelIndex()); }

void TVelaBrowser::SortChildren(const QModelIndex& Parent) {
  TBrowserNode* parentNode = Parent.isValid() ? fModel->NodeOf(Parent) : fModel->RootNode();
  if (!parentNode || fModel->SimpleList()) return;  // a simple list's rows are told apart by their place
  const int n = fModel->rowCount(Parent);
  if (n == 0) return;
  TVelaObject* owner = parentNode->Obj;
  struct TKey {
    QString Text;
    bool Has = false;
    int Place = 0;  // the object's place among its owner's subs
  };
  // Keys are gathered once per row before sorting, so the comparator never reads the model.
  std::vector<TKey> keys(static_cast<size_t>(n));
  for (int r = 0; r < n; ++r) {
    const QModelIndex row = fModel->index(r, 0, Parent);
    TKey& k = keys[static_cast<size_t>(r)];
    TVelaObject* obj = fModel->ObjectOf(row);
    // Rows without an object or owner use their current row as Place.
    k.Place = owner && obj ? owner->SIndexof(obj) : r;
    if (fRowSort.Active) k.Text = SortTextOf(row, k.Has);
  }
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Sorts row indices rather than rows; ties fall back to Place, so equal texts keep the objects'
  // own order. Example, ascending: "B" (Place 0), no field (1), "A" (2) gives the order 2, 0, 1.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const TKey& a = keys[static_cast<size_t>(x)];
    const TKey& b = keys[static_cast<size_t>(y)];
    // With no active sort only Place decides, which restores the found order.
    if (fRowSort.Active) {
      // Rows without the field, or with it empty, go last either way.
      if (a.Has != b.Has) return a.Has;
      if (a.Has) {
        const int c = NaturalCompare(a.Text, b.Text);
        // Descending flips only the text comparison; rows without the field and Place ties keep
        // their direction.
        if (c != 0) return fRowSort.Descending ? c > 0 : c < 0;
      }
    }
    return a.Place < b.Place;
  });
  // order lists the old row indices in their new sequence.
  fModel->ReorderChildren(Parent, order);
  fView->RegistryDirty();
  // Made children of expanded rows follow the same order.
  for (int r = 0; r < n; ++r) {
    const QModelIndex row = fModel->index(r, 0, Parent);
    if (fView->isExpanded(row)) SortChildren(row);
  }
}

// Where a new object's row would land under the current sort; Default when there is no sort, the
// list is simple, or Obj is null.
int TVelaBrowser::SortedPosition(const QModelIndex& Parent, TVelaObject* Obj, int Default) {
  if (!fRowSort.Active || fModel->SimpleList() || !Obj) return Default;
  // The new row's key, read as its row would show it: through a row made for a moment.
  const int n = fModel->rowCount(Parent);
  // The column set is built for Obj as the row after the last; ForgetObjects follows on every
  // path, including a failed read.
  TColumndefs* set = fModel->ColDefs().Refresh(static_cast<uint32_t>(n), Obj, true);
  const int column = SortColumnIn(set);
  QString text;
  if (column >= 0) {
    TParamsOpt opt;
    InitParamsOpt(opt);
    const TLParam& p = set->Def(column)->CProps;
    try {
      TVelaObject* part = p.Part ? p.Part : Obj;
      text = part->FFProps(p, &opt);
      const bool whole = p.FK == FK_Byte || p.FK == FK_Word || p.FK == FK_Integer || p.FK == FK_LongWord;
      // For a part field marked ZeroAsOne on a whole-number kind, the key is the read number plus
      // one, so a stored 0 sorts as "1".
      if (p.Part && p.ZeroAsOne && whole && !text.isEmpty())
        text = QString::number(p.Part->FN(p.FK, p.ID, static_cast<uint16_t>(p.Param2), 0) + 1);
    } catch (...) {
      // A failure while reading is traced and leaves the key empty, so the row goes last.
      TraceSwallowed(lcBrowser(), __func__);
      text.clear();
    }
  }
  fModel->ColDefs().ForgetObjects();
  if (text.isEmpty()) return n;  // rows without the field go last
  // The first row that sorts after the new one (the rows are in order).
  int low = 0, high = n;
  while (low < high) {
    const int mid = (low + high) / 2;
    bool has = false;
    const QString other = SortTextOf(fModel->index(mid, 0, Parent), has);
    const int c = has ? NaturalCompare(other, text) : 1;
    const bool before = has && (fRowSort.Descending ? c > 0 : c < 0);
    if (before || (has && c == 0))
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

// ---------------------------------------------------------------------------
// Searching

bool TVelaBrowser::RowMatches(const QModelIndex& Row) const {
  // Checks the object's node text first, then, in column mode, each visible cell, all
  // case-insensitively.
  if (fRowFilter.isEmpty()) return true;
  TVelaObject* obj = fModel->ObjectOf(Row);
  if (obj && obj->NodeText().contains(fRowFilter, Qt::CaseInsensitive)) return true;
  TColumndefs* set = fWithColumns ? fModel->SetOfRow(Row, true) : nullptr;
  if (!set) return false;
  // Only columns present in both the set and the model are read.
  const int columns = std::min(set->Count(), fModel->columnCount(Row.parent()));
  for (int c = 0; c < columns; ++c) {
    if (set->Def(c)->NotVisible) continue;
    if (fModel->index(Row.row(), c, Row.parent()).data().toString().contains(fRowFilter, Qt::CaseInsensitive))
      return true;
  }
  return false;
}

void TVelaBrowser::SetRowFilter(const QString& Text) {
  const QString filter = Text.trimmed();
  if (filter == fRowFilter) return;
  fRowFilter = filter;
  ApplyRowFilter();
  // The field is set only when it differs after trimming, which leaves the user's own spacing
  // untouched.
  if (fSearchField && fSearchField->text().trimmed() != filter) fSearchField->setText(Text);
}

// Depth first: children are filtered before their parent, and the result tells whether any row at
// this level is shown.
bool TVelaBrowser::FilterChildren(const QModelIndex& Parent) {
  bool any = false;
  for (int r = 0; r < fModel->rowCount(Parent); ++r) {
    const QModelIndex row = fModel->index(r, 0, Parent);
    const TBrowserNode* node = fModel->NodeOf(row);
    // A row stays when it matches or one of its made sub-rows does.
    const bool childMatches = node && !node->Children.empty() && FilterChildren(row);
    // A row whose NodeVisible is off stays hidden even when it matches.
    const bool shown = node && node->NodeVisible && (RowMatches(row) || childMatches);
    // setRowHidden is called only when the state actually changes.
    if (fView->isRowHidden(r, Parent) == shown) fView->setRowHidden(r, Parent, !shown);
    any = any || shown;
  }
  return any;
}

void TVelaBrowser::ApplyRowFilter() {
  FilterChildren(QModelIndex());
  fView->RegistryDirty();
  // The focus stays on a row that is shown.
  const QModelIndex current = fView->currentIndex();
  if (current.isValid() && fView->isRowHidden(current.row(), current.parent())) {
    for (int r = 0; r < fModel->rowCount(); ++r)
      if (!fView->isRowHidden(r, QModelIndex())) {
        FocusNode(fModel->index(r, 0));
        break;
      }
  }
  int shown = 0;
  // Counts shown top-level rows only; sub-rows are not included.
  for (int r = 0; r < fModel->rowCount(); ++r) shown += fView->isRowHidden(r, QModelIndex()) ? 0 : 1;
  fShownRows = shown;
  if (OnRowsShown) OnRowsShown(this);
}

void TVelaBrowser::RowsMayHaveChanged() {
  // Nothing is scheduled when neither a sort nor a filter is in effect; a timer already running is
  // left as it is.
  if ((!fRowSort.Active && fRowFilter.isEmpty()) || !fRowsTimer) return;
  if (!fRowsTimer->isActive()) fRowsTimer->start();
}

void TVelaBrowser::RowsTimerTimer() {
  // Rows do not move under an open editor; they wait until it closes.
  if (MyEditLink || fView->state() == QAbstractItemView::EditingState) {
    // Starts the timer again, so the check repeats until the editor has closed.
    fRowsTimer->start();
    return;
  }
  if (fRowSort.Active) SortRows();
  if (!fRowFilter.isEmpty()) ApplyRowFilter();
}

// ---------------------------------------------------------------------------
// The search field

void TVelaBrowser::SetSearchBarVisible(bool Value) {
  fSearchField->setVisible(Value);
  // The shortcut follows visibility, so FocusSearchField does nothing while the field is hidden.
  fSearchShortcutEnabled = Value;
}

void TVelaBrowser::FocusSearchField() {
  if (!fSearchShortcutEnabled) return;
  fSearchField->setFocus(Qt::ShortcutFocusReason);
  fSearchField->selectAll();
}

// Handles key presses in the search field only; Down, Return and Enter move focus to the list and
// are consumed, and every other event goes to QFrame.
bool TVelaBrowser::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == fSearchField && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Escape) {
      // Escape clears the search; on an empty field it goes back to the list.
      if (!fSearchField->text().isEmpty())
        fSearchField->clear();
      else
        fView->setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      fView->setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return QFrame::eventFilter(Watched, Event);
}

}  // namespace vela
