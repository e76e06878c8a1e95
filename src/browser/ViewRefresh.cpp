// The view's registry of the areas on screen and the repaint of the areas
// whose objects reported a change.
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QScrollBar>

#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/ColumnSets.h"
#include "framework/velaobject.h"

namespace vela {

QString TBrowserView::LayoutKey() const {
  const TBrowserModel* m = BModel();
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
      .arg(verticalScrollBar()->value())
      .arg(horizontalOffset())
      .arg(viewport()->width())
      .arg(viewport()->height())
      .arg(fZoom)
      .arg(m ? const_cast<TBrowserModel*>(m)->ColDefs().LayoutGeneration() : 0)
      .arg(fWithColumns ? 1 : 0);
}

void TBrowserView::RegistryDirty() {
  fRegistryKey.clear();
  fShownValid = false;
  // The rectangles of rows waiting for their check may be gone: they are
  // repainted wherever they are now.
  if (!fPendingRows.empty()) {
    for (int r : fPendingRows) {
      fShownRows[r].Pending = fShownRows[r].CheckOwn = false;
      for (TShownCell& cell : fShownRows[r].Cells) cell.Check = false;
    }
    fPendingRows.clear();
    fDirty += viewport()->rect();
  }
}

void TBrowserView::RebuildRegistry() {
  // Pending bits for the areas now registered are delivered before they go.
  if (fBrowser) StatusRemoveListener(fBrowser, true);
  fVisible.Clear();
  // What the cells showed stays known for the rows that remain on screen.
  std::vector<TShownRow> oldRows;
  oldRows.swap(fShownRows);
  std::unordered_map<const void*, int> oldRowOf;
  oldRowOf.swap(fShownRowOf);
  for (int r : fPendingRows) oldRows[r].Pending = false;
  fPendingRows.clear();
  if (BModel()) {
    const int height = viewport()->height();
    for (QModelIndex row = RowAt(0); row.isValid(); row = indexBelow(row)) {
      const QRect band = RowBand(row);
      if (band.height() <= 0 || band.top() > height) break;
      RegisterRow(row, band);
      TShownRow& shown = fShownRows.back();
      auto old = oldRowOf.find(row.internalPointer());
      if (old == oldRowOf.end() || oldRows[old->second].Set != shown.Set) continue;
      const std::vector<TShownCell>& before = oldRows[old->second].Cells;
      for (size_t c = 0; c < shown.Cells.size() && c < before.size(); ++c) {
        shown.Cells[c].Known = before[c].Known;
        shown.Cells[c].Shown = before[c].Shown;
      }
    }
  }
  fVisible.Finish();
  fShownValid = true;
  if (fBrowser) fBrowser->VisibleChanged();
}

void TBrowserView::RegisterRow(const QModelIndex& Row, const QRect& Band) {
  TBrowserModel* m = BModel();
  TBrowserNode* node = m->NodeOf(Row);
  TVelaObject* obj = node ? node->Obj : nullptr;
  TColumndefs* set = RowSet(Row, false);
  fShownRowOf[node] = static_cast<int>(fShownRows.size());
  fShownRows.push_back(TShownRow{QPersistentModelIndex(Row), set, {}, false});
  if (!set) {
    // A row without columns (or without a set) repaints as a whole.
    if (obj) fVisible.Add(TVisibleItem{obj, nullptr, node, Band, {}, {}});
    return;
  }
  std::vector<TShownCell>& cells = fShownRows.back().Cells;
  cells.resize(static_cast<size_t>(set->Count()));
  const int width = viewport()->width();
  const int indent = RowIndent(Row);
  QRect rowRect;
  for (int c = 0; c < set->Count(); ++c) {
    QRect cell;
    QRect content;
    if (!CellGeometry(set, c, Band, indent, cell, content)) continue;
    if (cell.right() < 0) continue;
    if (cell.left() > width) break;
    const TLParam& p = set->Def(c)->CProps;
    cells[static_cast<size_t>(c)].Column = c;
    cells[static_cast<size_t>(c)].Rect = cell;
    cells[static_cast<size_t>(c)].OfPart = p.Part != nullptr;
    if (!p.Part) fShownRows.back().HasOwn = true;
    if (p.Part) {
      TVelaObject* source = RealTimeOf(p.Part);
      fVisible.Add(TVisibleItem{p.Part, source, node, cell, p.DStat, p.DDStat, c});
      if (source && (!p.DStat.Empty() || !p.DDStat.Empty())) StatusAddListener(source, fBrowser, p.DStat, p.DDStat);
    } else {
      rowRect |= cell;
    }
  }
  if (!rowRect.isEmpty() && obj) fVisible.Add(TVisibleItem{obj, nullptr, node, rowRect, {}, {}});
}

size_t TBrowserView::CellContent(const QModelIndex& Cell) const {
  // A frame that paints cells itself may draw anything.
  if (fBrowser && fBrowser->OnPaintCell) return 0;
  // Only the roles the cell's kind can show are asked (the model answers the
  // others with nothing); the text always.
  const TColumnDef* def = BModel()->ColumnDef(Cell);
  const TLParam* p = def ? &def->CProps : nullptr;
  if (p && p->FK == FK_Graphic) return 0;  // a picture, drawn by its object
  const bool mainColumn = Cell.column() == 0;
  const bool graphic = p && (p->LPEditMode.Has(LPE_Graphic) || p->LPEditMode.Has(LE_GraphicAnyway));
  const QModelRoleData none(Qt::UserRole);
  QModelRoleData roles[8] = {QModelRoleData(Qt::DisplayRole),
                             QModelRoleData(Qt::ForegroundRole),
                             QModelRoleData(BR_Bold),
                             QModelRoleData(BR_Pending),
                             none,
                             none,
                             none,
                             none};
  int count = 4;
  if (p && p->FK == FK_Bool) roles[count++] = QModelRoleData(BR_CheckImage);
  if (p && p->FK == FK_Word && p->LPEditMode.Has(LPE_ShowBar)) {
    roles[count++] = QModelRoleData(BR_Bar);
    roles[count++] = QModelRoleData(BR_BarRealTime);
  }
  if (p && p->FK == FK_Color) roles[count++] = QModelRoleData(BR_Swatch);
  if (mainColumn) roles[count++] = QModelRoleData(BR_StateImage);
  if (mainColumn || graphic) roles[count++] = QModelRoleData(BR_NodeImage);
  Cell.multiData(QModelRoleDataSpan(roles, count));
  size_t content = qHash(roles[0].data().toString());
  auto mix = [&content](size_t v) { content ^= v + 0x9e3779b97f4a7c15ULL + (content << 6) + (content >> 2); };
  for (int i = 1; i < count; ++i) {
    const QVariant& v = roles[i].data();
    mix(static_cast<size_t>(roles[i].role()));
    if (!v.isValid()) continue;
    switch (roles[i].role()) {
      case Qt::ForegroundRole: mix(v.value<QBrush>().color().rgba() + 1); break;
      case BR_Swatch: mix(v.value<QColor>().rgba() + 1); break;
      case BR_Bar: mix(qHash(v.toDouble()) + 1); break;
      default: mix(static_cast<size_t>(v.toInt()) + 2); break;
    }
  }
  return content | 1;
}

void TBrowserView::NoteShown(int ShownRow, int Column, const QModelIndex& Cell, bool Whole) const {
  std::vector<TShownCell>& cells = fShownRows[static_cast<size_t>(ShownRow)].Cells;
  if (Column < 0 || static_cast<size_t>(Column) >= cells.size()) return;
  TShownCell& cell = cells[static_cast<size_t>(Column)];
  // A cell painted only in part still shows old pixels elsewhere: what it
  // shows is not known, so its next check repaints it.
  cell.Shown = Whole ? CellContent(Cell) : 0;
  cell.Known = cell.Shown != 0;
}

bool TBrowserView::MarkForCheck(const void* Node, int Column) {
  auto it = fShownRowOf.find(Node);
  if (it == fShownRowOf.end()) return false;
  TShownRow& row = fShownRows[static_cast<size_t>(it->second)];
  if (row.Cells.empty()) return false;
  if (!fShownValid) {
    // The layout changed since the registry was made: the next paint makes it anew.
    fDirty += viewport()->rect();
  } else {
    if (Column < 0) {
      if (row.CheckOwn || !row.HasOwn) return true;
      row.CheckOwn = true;
    } else {
      if (static_cast<size_t>(Column) >= row.Cells.size() || row.Cells[static_cast<size_t>(Column)].Rect.isNull())
        return false;
      row.Cells[static_cast<size_t>(Column)].Check = true;
    }
    if (!row.Pending) {
      row.Pending = true;
      fPendingRows.push_back(it->second);
    }
  }
  if (!fTimer1.isActive()) fTimer1.start();
  return true;
}

bool TBrowserView::InvalidateObject(TVelaObject* Obj, TStBits Status, TDtBits Data, bool OnlyMatching) {
  auto [first, last] = fVisible.ItemsOf(Obj);
  if (!first) return false;
  ++UpdateVisibleCount;
  for (const TVisibleItem* item = first; item != last; ++item) {
    if (OnlyMatching) {
      // Status bits name the areas that want them: those repaint as they are.
      if (item->Dt.HasAny(Status) || item->DDT.HasAny(Data)) fDirty += item->NRect;
    } else if (!MarkForCheck(item->RefNode, item->Column)) {
      fDirty += item->NRect;
    }
  }
  --UpdateVisibleCount;
  if (!fDirty.isEmpty() && !fTimer1.isActive()) fTimer1.start();
  return true;
}

bool TBrowserView::InvalidateSource(const void* Source, TStBits Status, TDtBits Data) {
  bool found = false;
  fVisible.ForEachOfSource(Source, [&](const TVisibleItem& item) {
    found = true;
    if (item.Dt.HasAny(Status) || item.DDT.HasAny(Data)) fDirty += item.NRect;
  });
  if (!fDirty.isEmpty() && !fTimer1.isActive()) fTimer1.start();
  return found;
}

void TBrowserView::FlushDirty() {
  fTimer1.stop();
  if (fBrowser && fBrowser->LoadingOrDestroying()) return;
  // Each marked cell once per flush, however many reports marked it: only
  // the cells whose content differs from what they show are repainted.
  for (int r : fPendingRows) {
    TShownRow& row = fShownRows[static_cast<size_t>(r)];
    row.Pending = false;
    const QModelIndex index = row.Index;
    const bool own = row.CheckOwn;
    row.CheckOwn = false;
    for (TShownCell& cell : row.Cells) {
      if (!cell.Check && !(own && !cell.OfPart)) continue;
      cell.Check = false;
      if (cell.Rect.isNull()) continue;
      if (!index.isValid()) continue;  // the row went; its removal repaints
      ++CellsChecked;
      const size_t now = cell.Known ? CellContent(index.sibling(index.row(), cell.Column)) : 0;
      if (now != 0 && now == cell.Shown) continue;
      ++CellsRepainted;
      fDirty += cell.Rect;
    }
  }
  fPendingRows.clear();
  if (!fDirty.isEmpty()) viewport()->update(fDirty);
  fDirty = QRegion();
}

}  // namespace vela
