/*
 * Turns a universe overview into the Universes view's rows and formats their cells. A
 * TUniverseList owns one TUniverseRow sub per universe. Refresh takes the overview's views, frees
 * the rows whose universe is gone, inserts rows for new ones, and copies each view and its watched
 * flag into its row. It then compares every column's text with the row's fShown cache, so only
 * rows whose text changed are reported to the views. Context-menu clicks on a row go to the list's
 * handler functions, and an unset handler hides its entry.
 */
#include "devices/UniverseList.h"

#include <QHostAddress>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "framework/ObjectMenus.h"

namespace vela {

VELA_CLASS_IMPL(TUniverseRow, TVelaObject)
VELA_CLASS_IMPL(TUniverseList, TVelaObject)

namespace {

struct TUniverseColumn {
  const char* Title;
  uint32_t Id;
  int Width;
};

// The table order is the cell order. Id is the field id that FF and ColumnText switch on, and
// Width is the default width. ColumnTitles, DefaultPDef and Refresh all walk this table, so
// position and Id must stay matched.
constexpr TUniverseColumn kColumns[kUniverseColumnCount] = {
    {"Protocol", TUR_Protocol, 80}, {"Universe", TUR_Universe, 65}, {"Port Setting", TUR_PortSetting, 85},
    {"Status", TUR_Status, 95},     {"Sources", TUR_Sources, 260},  {"Packets/s", TUR_Rate, 70},
    {"Ports", TUR_Ports, 260},
};

}  // namespace

// A not-monitored universe falls through to the protocol text it carries.
QString UniverseProtocolText(const TPortUniverse& Universe) {
  switch (Universe.Kind) {
    case TPortUniverseKind::ArtNet: return QStringLiteral("Art-Net");
    case TPortUniverseKind::Sacn: return QStringLiteral("sACN");
    case TPortUniverseKind::Pool: return QStringLiteral("DMX Pool");
    case TPortUniverseKind::NotMonitored: break;
  }
  return Universe.ProtocolText;
}

QString UniverseNumberText(const TPortUniverse& Universe) {
  switch (Universe.Kind) {
    case TPortUniverseKind::ArtNet:
    case TPortUniverseKind::Sacn: return QString::number(Universe.Universe);
    case TPortUniverseKind::Pool:
    case TPortUniverseKind::NotMonitored: break;
  }
  // Pool and not-monitored universes show group and universe, so Group 3 with Universe 10 gives
  // "3:10".
  return QStringLiteral("%1:%2").arg(Universe.Group).arg(Universe.Universe);
}

QString UniversePortSettingText(const TPortUniverse& Universe) {
  // The Port-Address is split into bits 14–8 (net), 7–4 (sub-net) and 3–0 (universe). For example
  // 19 is 0x013, which gives net 0, sub-net 1, universe 3, shown as "0:1:3".
  if (Universe.Kind == TPortUniverseKind::ArtNet)
    return QStringLiteral("%1:%2:%3")
        .arg(Universe.Universe >> 8 & 0x7F)
        .arg(Universe.Universe >> 4 & 0x0F)
        .arg(Universe.Universe & 0x0F);
  return UniverseNumberText(Universe);
}

QString UniverseSourcesText(const TUniverseView& View) {
  QStringList texts;
  for (const TUniverseSourceView& s : View.Sources) {
    QStringList about{QHostAddress(s.Ip).toString()};
    // Fill sets a priority only for sACN sources, so only those print one. A named source wraps
    // its address part in parentheses.
    if (s.Priority) about << QStringLiteral("priority %1").arg(*s.Priority);
    const QString inside = about.join(QStringLiteral(", "));
    texts << (s.Name.isEmpty() ? inside : QStringLiteral("%1 (%2)").arg(s.Name, inside));
  }
  return texts.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------
// TUniverseRow

const std::vector<QString>& TUniverseRow::ColumnTitles() {
  // Built once, on the first call, from kColumns' Latin-1 titles.
  static const std::vector<QString> titles = [] {
    std::vector<QString> out;
    for (const TUniverseColumn& c : kColumns) out.push_back(QString::fromLatin1(c.Title));
    return out;
  }();
  return titles;
}

QString TUniverseRow::ColumnText(uint32_t Id) const {
  switch (Id) {
    case TUR_Protocol: return UniverseProtocolText(fView.Universe);
    case TUR_Universe: return UniverseNumberText(fView.Universe);
    case TUR_PortSetting: return UniversePortSettingText(fView.Universe);
    case TUR_Status: return fView.Status;
    case TUR_Sources: return UniverseSourcesText(fView);
    case TUR_Rate: {
      // A universe not yet heard shows an empty cell rather than "0". Otherwise the rates of all
      // its sources are summed and rounded to the nearest whole number: 43.6 and 0.5 give 44.
      if (!fView.Heard) return {};
      double rate = 0;
      for (const TUniverseSourceView& s : fView.Sources) rate += s.Rate;
      return QString::number(std::lround(rate));
    }
    case TUR_Ports: {
      const QString ports = fView.PortsText();
      // A universe the operator asked for says so (and can be let go from its menu).
      if (!fWatched) return ports;
      return ports.isEmpty() ? QStringLiteral("watched") : QStringLiteral("watched; ") + ports;
    }
    default: return {};
  }
}

// Defines one FK_Special column per kColumns entry, in table order, and returns how many there are
// (7).
uint16_t TUniverseRow::DefaultPDef(TLParamDef& Arr, TParamsOpt&) {
  Arr.clear();
  for (int i = 0; i < kUniverseColumnCount; ++i)
    SetArrData(Arr, i, FK_Special, kColumns[i].Id, QString::fromLatin1(kColumns[i].Title), kColumns[i].Width, {}, {},
               {}, this);
  return static_cast<uint16_t>(kUniverseColumnCount);
}

QString TUniverseRow::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  // Only ids 1 to 7 are answered here, which relies on the TUR_ ids being contiguous. Any other
  // field goes to the base class.
  if (AFkind == FK_Special && AFid >= TUR_Protocol && AFid <= TUR_Ports) return ColumnText(AFid);
  return TVelaObject::FF(AFkind, AFid, Param1, Param2);
}

QString TUniverseRow::GetNodetext() { return UniverseDisplayText(fView.Universe); }

TUniverseList* TUniverseRow::List() const {
  // Null when the owner is not a TUniverseList. Then the menu stays empty and clicks do nothing.
  return SOwner() && SOwner()->InheritsFrom(TUniverseList::StaticClass()) ? static_cast<TUniverseList*>(SOwner())
                                                                          : nullptr;
}

void TUniverseRow::AddMenuItems(QObject* Caller, TPopMenuKind Kind, TVelaMenuItem* Menu, TSFieldKind, uint32_t,
                                TVelaObject*, int, const TDropParams&, TVelaObject*) {
  TUniverseList* list = List();
  // Entries are added only for the click menu, and only for a row that sits in a list.
  if (!Menu || Kind != Pop_Click || !list) return;
  const auto add = [&](const QString& Caption, void (TUniverseRow::*Click)(TVelaMenuItem*)) {
    TVelaMenuItem* item = CreateMenuItem(Caller, Menu, 0, Caption, Menu, nullptr, TMenuClick(this, Click));
    item->RefVelaObject = this;
  };
  const bool monitored = fView.Universe.Kind != TPortUniverseKind::NotMonitored;
  // Each entry appears only when its handler is set. The monitor needs a monitored kind, and "Stop
  // Watching" appears only on a watched row.
  if (list->OnOpenMonitor && monitored) add(QStringLiteral("DMX Monitor\u2026"), &TUniverseRow::MonitorClick);
  if (list->OnWatchUniverse) add(QStringLiteral("Watch Universe\u2026"), &TUniverseRow::WatchClick);
  if (list->OnStopWatching && fWatched) add(QStringLiteral("Stop Watching"), &TUniverseRow::StopWatchingClick);
}

void TUniverseRow::WatchClick(TVelaMenuItem*) {
  if (TUniverseList* list = List(); list && list->OnWatchUniverse) list->OnWatchUniverse();
}

void TUniverseRow::StopWatchingClick(TVelaMenuItem*) {
  // A copy: the row may go with the refresh the handler causes.
  const TPortUniverse universe = fView.Universe;
  if (TUniverseList* list = List(); list && list->OnStopWatching) list->OnStopWatching(universe);
}

void TUniverseRow::MonitorClick(TVelaMenuItem*) {
  // Copied for the same reason as in StopWatchingClick.
  const TPortUniverse universe = fView.Universe;
  if (TUniverseList* list = List(); list && list->OnOpenMonitor) list->OnOpenMonitor(universe);
}

int32_t TUniverseRow::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  switch (ARQ) {
    case RQ_DeleteDenied:
    case RQ_InsertDenied:
    // Returning 1 denies the request: rows cannot be deleted, inserted or dragged.
    case RQ_DragDenied: return 1;
    default: return TVelaObject::RQ(ARQ, S, Param1, Param2);
  }
}

// ---------------------------------------------------------------------------
// TUniverseList

TUniverseList::TUniverseList() { CreateStdSubs(); }

TUniverseRow* TUniverseList::RowAt(int Index) const {
  // An out-of-range index gives null. RowCount counts a negative Subcount as zero.
  return Index >= 0 && Index < RowCount() ? static_cast<TUniverseRow*>(Sub(Index)) : nullptr;
}

// A linear search comparing TPortUniverse for equality; null when no row holds the universe.
TUniverseRow* TUniverseList::RowOf(const TPortUniverse& Universe) const {
  for (int i = 0; i < RowCount(); ++i)
    if (TUniverseRow* row = RowAt(i); row->Universe() == Universe) return row;
  return nullptr;
}

int32_t TUniverseList::RQ(TRQ ARQ, TVelaObject* S, int Param1, int Param2) {
  switch (ARQ) {
    case RQ_DeleteDenied:
    // Unlike its rows, the list itself may still be dragged.
    case RQ_InsertDenied: return 1;
    default: return TVelaObject::RQ(ARQ, S, Param1, Param2);
  }
}

void TUniverseList::SetOverview(TUniverseOverview* Overview) {
  fOverview = Overview;
  // The rows follow at once. A null overview leaves views empty, so Refresh frees every row.
  Refresh();
}

void TUniverseList::Refresh() {
  std::vector<TUniverseView> views;
  if (fOverview) views = fOverview->Universes();
  // Rows of universes no longer listed go; the others keep their places and
  // the new ones come in the overview's order.
  for (int i = RowCount() - 1; i >= 0; --i) {
    const TPortUniverse& u = RowAt(i)->Universe();
    if (std::none_of(views.begin(), views.end(), [&](const TUniverseView& v) { return v.Universe == u; })) SFree(i);
  }
  for (size_t k = 0; k < views.size(); ++k) {
    TUniverseRow* row = RowOf(views[k].Universe);
    if (!row) {
      row = SNew<TUniverseRow>();
      // Inserted at the overview's index, clamped to the end: k = 5 with 3 rows goes at 3. Rows
      // that already exist are not moved, so the row order can differ from the overview's sorted
      // order.
      SAtInsert(row, std::min(static_cast<int>(k), RowCount()));
    }
    // fOverview is non-null here: without an overview views is empty and this loop does not run.
    const auto& watched = fOverview->Watched();
    // Must be computed before the move below, which empties views[k].
    row->fWatched = std::find(watched.begin(), watched.end(), views[k].Universe) != watched.end();
    row->fView = std::move(views[k]);
    bool changed = false;
    for (int c = 0; c < kUniverseColumnCount; ++c) {
      QString text = row->ColumnText(kColumns[c].Id);
      // fShown starts out empty, so every non-empty cell of a new row counts as a change.
      if (text == row->fShown[static_cast<size_t>(c)]) continue;
      row->fShown[static_cast<size_t>(c)] = std::move(text);
      changed = true;
    }
    // One notification per changed row, always sent with TUR_Status as the field id, whichever
    // column changed.
    if (changed) row->SetDataChanged(FK_Special, TUR_Status, false);
  }
}

}  // namespace vela
