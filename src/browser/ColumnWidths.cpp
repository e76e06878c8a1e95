// Column widths: a column is first as wide as its title and the texts of its
// cells need (never narrower than its object asks), grows while texts do not
// fit, and keeps any width the user drags, which the browser remembers per
// column set in the program's settings (AppSettings).
#include <QCryptographicHash>
#include <QSettings>
#include <QTimer>

#include "browser/Browser.h"
#include "browser/BrowserHeader.h"
#include "browser/BrowserModel.h"
#include "browser/BrowserView.h"
#include "browser/ColumnSets.h"
#include "platform/AppSettings.h"

namespace vela {

namespace {

// The settings key of a set: its signature, hashed (keys must be short and
// plain); the same layout gives the same key in every run.
QString SetKey(const TColumndefs& Set) {
  return QString::fromLatin1(
      QCryptographicHash::hash(Set.Signature.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

// One remembered column: "index:kind.id=width".
QString WidthEntry(int Index, const TColumnDef& Def) {
  return QStringLiteral("%1:%2.%3=%4")
      .arg(Index)
      .arg(static_cast<int>(Def.CProps.FK))
      .arg(Def.CProps.ID)
      .arg(Def.CProps.SizeX);
}

}  // namespace

// ---------------------------------------------------------------------------
// Fitting (the view)

void TBrowserView::FitTitles(TColumndefs* Set) {
  if (!Set) return;
  auto* h = static_cast<TBrowserHeaderView*>(header());
  TColumnColl& sets = BModel()->ColDefs();
  for (int i = 0; i < Set->Count(); ++i) {
    const TColumnDef* def = Set->Def(i);
    if (def->NotVisible || def->CProps.Head.isEmpty()) continue;
    const bool sorted =
        fBrowser && fBrowser->RowSorting() ? fBrowser->SortColumnIn(Set) == i : i == Set->CurrentSortColumn;
    const int width = h->TitleWidth(def->CProps.Head, sorted);
    sets.GrowColumn(Set, i, UnzoomX(width));
  }
}

void TBrowserView::NoteGrowth(TColumndefs* Set, int Column, int Width) const {
  fGrowth.push_back(TGrowth{Set, Column, Width});
  if (fGrowthQueued) return;
  // Widths change after the paint, never during it.
  fGrowthQueued = true;
  QMetaObject::invokeMethod(const_cast<TBrowserView*>(this), &TBrowserView::ApplyGrowth, Qt::QueuedConnection);
}

void TBrowserView::ApplyGrowth() {
  fGrowthQueued = false;
  std::vector<TGrowth> growth;
  growth.swap(fGrowth);
  if (!BModel()) return;
  bool grown = false;
  for (const TGrowth& g : growth) grown = BModel()->ColDefs().GrowColumn(g.Set, g.Column, UnzoomX(g.Width)) || grown;
  if (!grown) return;
  SyncHeader();
  RegistryDirty();
  viewport()->update();
}

// ---------------------------------------------------------------------------
// Remembering (the frame)

void TVelaBrowser::SetSettingsKey(const QString& Key) {
  fSettingsKey = Key;
  if (!fSaveTimer) {
    fSaveTimer = new QTimer(this);
    fSaveTimer->setSingleShot(true);
    fSaveTimer->setInterval(500);
    connect(fSaveTimer, &QTimer::timeout, this, &TVelaBrowser::SaveWidths);
  }
  // Sets made before the key was known take their widths now.
  TColumnColl& sets = ColDefs();
  for (int i = 0; i < sets.Count(); ++i) LoadWidths(sets.Set(i));
  // And the rows their remembered order.
  if (fRowSorting && !Key.isEmpty()) {
    const TRowSort sort =
        TRowSort::FromText(AppSettings().value(QStringLiteral("Browser/%1/Sort").arg(Key)).toString());
    if (sort.Active) SetRowSort(sort);
  }
}

void TVelaBrowser::LoadWidths(TColumndefs* Set) {
  if (fSettingsKey.isEmpty() || !Set) return;
  QSettings& settings = AppSettings();
  const QStringList entries =
      settings.value(QStringLiteral("Browser/%1/Widths/%2").arg(fSettingsKey, SetKey(*Set))).toStringList();
  bool changed = false;
  for (const QString& entry : entries) {
    // index:kind.id=width, taken only where the set has that field at that index.
    const qsizetype colon = entry.indexOf(':');
    const qsizetype dot = entry.indexOf('.', colon + 1);
    const qsizetype equals = entry.indexOf('=', dot + 1);
    if (colon < 0 || dot < 0 || equals < 0) continue;
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    const int index = entry.left(colon).toInt(&ok1);
    const int kind = entry.mid(colon + 1, dot - colon - 1).toInt(&ok2);
    const uint id = entry.mid(dot + 1, equals - dot - 1).toUInt(&ok3);
    const int width = entry.mid(equals + 1).toInt(&ok4);
    TColumnDef* def = Set->Def(index);
    if (!ok1 || !ok2 || !ok3 || !ok4 || !def || width < 0 || width > 5000) continue;
    if (static_cast<int>(def->CProps.FK) != kind || def->CProps.ID != id) continue;
    // As a drag: the columns that share this one's place take the width too.
    ColDefs().ResizeColumn(Set, index, width);
    changed = true;
  }
  if (!changed) return;
  Set->UpdatePosX();
  ColDefs().LayoutChanged();
}

void TVelaBrowser::WidthsChanged() {
  if (fSaveTimer && !fSettingsKey.isEmpty()) fSaveTimer->start();
}

void TVelaBrowser::SaveWidths() {
  if (fSaveTimer) fSaveTimer->stop();
  if (fSettingsKey.isEmpty() || !fModel) return;
  QSettings& settings = AppSettings();
  TColumnColl& sets = ColDefs();
  for (int i = 0; i < sets.Count(); ++i) {
    const TColumndefs* set = sets.Set(i);
    QStringList entries;
    for (int c = 0; c < set->Count(); ++c)
      if (set->Def(c)->UserSized) entries << WidthEntry(c, *set->Def(c));
    if (!entries.isEmpty())
      settings.setValue(QStringLiteral("Browser/%1/Widths/%2").arg(fSettingsKey, SetKey(*set)), entries);
  }
}

}  // namespace vela
