/*
 * Collects the universes that matter from three places (the box ports, the receivers' heard lists
 * and the operator's watch list) into TUniverseView records. Each record is then filled from the
 * matching TUniverseSources with status, sources, rates and levels. The box manager and the two
 * receivers are held through TObjRef and set by the setters. When one of them is unset, its
 * universes are skipped or reported as not monitored. ListenForUsedUniverses asks the receivers to
 * listen and records when listening first began, which Fill uses for the quiet time. DataOf
 * reduces one port's filled view to a TPortData state by comparing status texts.
 */
#include "devices/UniverseOverview.h"

#include <QHostAddress>
#include <QStringList>
#include <algorithm>
#include <map>
#include <tuple>

#include "ethernet/EtherReceiver.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBox.h"
#include "tyx/TyxBoxes.h"

namespace vela {

namespace {

// The order of the list: by protocol, then group, then number.
std::tuple<int, QString, int, int> SortKey(const TPortUniverse& U) {
  // Compares the kind's enum value first, then the protocol text (used only for not-monitored
  // universes; all other kinds share an empty string), then the group, then the number.
  return {static_cast<int>(U.Kind), U.Kind == TPortUniverseKind::NotMonitored ? U.ProtocolText : QString(), U.Group,
          U.Universe};
}

bool SameUniverse(const TPortUniverse& A, const TPortUniverse& B) { return A == B; }

}  // namespace

QString NotMonitoredText() { return QStringLiteral("not monitored"); }

QString TUniverseView::PortsText() const {
  QStringList texts;
  for (const TUniversePortView& p : Ports) texts << QStringLiteral("%1 port %2").arg(p.Box).arg(p.Port);
  return texts.join(QStringLiteral(", "));
}

void TUniverseOverview::SetBoxes(TTyxBoxes* Boxes) { fBoxes.Set(Boxes); }
void TUniverseOverview::SetArtNet(TDmxEtherReceiver* Receiver) { fArtNet.Set(Receiver); }
void TUniverseOverview::SetSacn(TDmxEtherReceiver* Receiver) { fSacn.Set(Receiver); }

void TUniverseOverview::AddWatched(const TPortUniverse& Universe) {
  // A duplicate is ignored, and the order in which universes were added is kept.
  for (const TPortUniverse& w : fWatched)
    if (SameUniverse(w, Universe)) return;
  fWatched.push_back(Universe);
}

void TUniverseOverview::RemoveWatched(const TPortUniverse& Universe) {
  const auto found = std::find(fWatched.begin(), fWatched.end(), Universe);
  if (found == fWatched.end()) return;
  fWatched.erase(found);
  // A universe that a port still uses stays heard. Only the Art-Net and sACN receivers are told to
  // stop; a pool universe only leaves the list.
  const std::vector<TPortUniverse> used = PortUniverses();
  if (std::find(used.begin(), used.end(), Universe) != used.end()) return;
  if (Universe.Kind == TPortUniverseKind::ArtNet && fArtNet)
    fArtNet.Get()->UnwatchUniverse(Universe.Universe);
  else if (Universe.Kind == TPortUniverseKind::Sacn && fSacn)
    fSacn.Get()->UnwatchUniverse(Universe.Universe);
}

bool TUniverseOverview::IsWatched(const TPortUniverse& Universe) const {
  return std::find(fWatched.begin(), fWatched.end(), Universe) != fWatched.end();
}

std::vector<TPortUniverse> TUniverseOverview::PortUniverses() const {
  std::vector<TPortUniverse> used;
  TTyxBoxes* boxes = fBoxes.Get();
  // With no box manager the loop does not run and the result is empty. Each TTyxBox adds one entry
  // per port that has a universe, so the same universe can appear more than once.
  for (int i = 0; boxes && i < boxes->BoxCount(); ++i) {
    TCustomTyxBox* custom = boxes->BoxAt(i);
    if (!custom || !custom->InheritsFrom(TTyxBox::StaticClass())) continue;
    const auto* box = static_cast<const TTyxBox*>(custom);
    for (int p = 0; p < box->NumPorts(); ++p)
      if (const auto u = PortUniverseOf(*box, p)) used.push_back(*u);
  }
  return used;
}

TUniverseSources* TUniverseOverview::SourcesFor(TPortUniverseKind Kind) const {
  switch (Kind) {
    // Null when the receiver is unset. The pool's sources come from the box manager's pool
    // protocol, if there is one.
    case TPortUniverseKind::ArtNet: return fArtNet ? &fArtNet.Get()->Sources() : nullptr;
    case TPortUniverseKind::Sacn: return fSacn ? &fSacn.Get()->Sources() : nullptr;
    case TPortUniverseKind::Pool: {
      TTyxBoxes* boxes = fBoxes.Get();
      TVelaPoolProtocol* pool = boxes ? boxes->PoolProtocol() : nullptr;
      return pool ? &pool->Heard() : nullptr;
    }
    case TPortUniverseKind::NotMonitored: break;
  }
  return nullptr;
}

std::optional<uint16_t> TUniverseOverview::KeyIn(const TPortUniverse& Universe) const {
  // Pool universes are looked up by their wire key and the others by their number. A not-monitored
  // universe has no key.
  if (Universe.Kind == TPortUniverseKind::Pool) return Universe.PoolWireKey();
  if (Universe.Kind == TPortUniverseKind::NotMonitored) return std::nullopt;
  return Universe.Universe;
}

void TUniverseOverview::ListenForUsedUniverses() {
  // Only the first call records the start; later calls keep it.
  if (fListeningSince == kNeverTicks) fListeningSince = DeviceTicks();
  std::vector<TPortUniverse> wanted = fWatched;
  for (const TPortUniverse& u : PortUniverses()) wanted.push_back(u);
  for (const TPortUniverse& u : wanted) {
    if (u.Kind == TPortUniverseKind::ArtNet && fArtNet)
      fArtNet.Get()->WatchUniverse(u.Universe);
    else if (u.Kind == TPortUniverseKind::Sacn && fSacn)
      fSacn.Get()->WatchUniverse(u.Universe);
  }
  // For sACN it also listens for every universe its sources have announced. This runs after the
  // wanted list.
  if (TDmxEtherReceiver* sacn = fSacn.Get())
    for (uint16_t announced : sacn->Sources().AnnouncedUniverses()) sacn->WatchUniverse(announced);
}

void TUniverseOverview::Fill(TUniverseView& View) {
  const TPortUniverse& u = View.Universe;
  if (u.Kind == TPortUniverseKind::NotMonitored) {
    View.Status = u.Why.isEmpty() ? NotMonitoredText() : NotMonitoredText() + QStringLiteral(" (%1)").arg(u.Why);
    return;
  }
  TUniverseSources* sources = SourcesFor(u.Kind);
  const std::optional<uint16_t> key = KeyIn(u);
  const TUniverseData* data = sources && key ? sources->Universe(*key) : nullptr;
  // A kind whose receiver or pool protocol is missing is reported as not monitored, the same way
  // as a not-monitored kind.
  if (!sources) {
    View.Status = NotMonitoredText();
    return;
  }
  const TDeviceTicks now = DeviceTicks();
  const auto quietSince = [&](TDeviceTicks Then) {
    // Counts from the later of the last packet and the start of listening, and gives 0 before any
    // listening. Example: listening since 10 s, last heard at 4 s, now 25 s gives 15 s.
    return fListeningSince == kNeverTicks ? 0.0 : SecondsBetween(std::max(Then, fListeningSince), now);
  };
  if (!data) {
    View.Status = UniverseStatusText(TUniverseStatus::NoData);
    View.QuietSeconds = quietSince(kNeverTicks);
    return;
  }
  // QuietSeconds is set only for the no-data status; other statuses leave it at 0.
  if (data->Status == TUniverseStatus::NoData) View.QuietSeconds = quietSince(data->LastHeard);
  View.Heard = true;
  View.Status = UniverseStatusText(data->Status);
  View.Levels = data->Levels;
  for (const TDataSource& s : data->Sources) {
    TUniverseSourceView source;
    source.Ip = s.Ip;
    source.Name = s.Name;
    // The priority is kept only for sACN, which is what UniverseSourcesText prints.
    if (u.Kind == TPortUniverseKind::Sacn) source.Priority = s.Priority;
    source.Rate = s.PacketsPerSecond();
    source.Levels = s.Levels;
    View.Sources.push_back(std::move(source));
  }
}

TPortData TUniverseOverview::DataOf(const TTyxBox& Box, int Port) {
  TPortData result;
  const std::optional<TPortUniverse> u = PortUniverseOf(Box, Port);
  if (!u) return result;
  TUniverseView view;
  view.Universe = *u;
  Fill(view);
  result.Universe = UniverseDisplayText(*u);
  result.QuietSeconds = view.QuietSeconds;
  // The state is found by comparing status texts. startsWith also catches the "not monitored
  // (reason)" form.
  if (u->Kind == TPortUniverseKind::NotMonitored || view.Status.startsWith(NotMonitoredText())) {
    result.State = TPortDataState::NotMonitored;
  } else if (view.Status == UniverseStatusText(TUniverseStatus::Live)) {
    result.State = TPortDataState::Live;
  } else if (view.Status == UniverseStatusText(TUniverseStatus::TwoSources)) {
    result.State = TPortDataState::TwoSources;
    // Only the two-sources state lists who is sending, with the name first when there is one.
    QStringList who;
    for (const TUniverseSourceView& s : view.Sources)
      who << (s.Name.isEmpty() ? QHostAddress(s.Ip).toString()
                               : QStringLiteral("%1 (%2)").arg(s.Name, QHostAddress(s.Ip).toString()));
    result.Sources = who.join(QStringLiteral(", "));
  } else {
    result.State = TPortDataState::NoData;
  }
  return result;
}

TUniverseView TUniverseOverview::View(const TPortUniverse& Universe) {
  // Builds and fills the whole list just to pick one entry. A universe that is not in the list is
  // filled on its own.
  for (TUniverseView& v : Universes())
    if (SameUniverse(v.Universe, Universe)) return std::move(v);
  TUniverseView view;
  view.Universe = Universe;
  Fill(view);
  return view;
}

std::vector<TUniverseView> TUniverseOverview::Universes() {
  // The pool's sources are not expired by a timer of their own.
  if (TUniverseSources* pool = SourcesFor(TPortUniverseKind::Pool)) pool->Expire(DeviceTicks());
  std::vector<TUniverseView> views;
  // Merges equal universes by linear search. The returned reference is used at once, before the
  // next emplace_back can move the vector.
  const auto viewOf = [&views](const TPortUniverse& U) -> TUniverseView& {
    for (TUniverseView& v : views)
      if (SameUniverse(v.Universe, U)) return v;
    views.emplace_back();
    views.back().Universe = U;
    return views.back();
  };
  if (TTyxBoxes* boxes = fBoxes.Get()) {
    for (int i = 0; i < boxes->BoxCount(); ++i) {
      TCustomTyxBox* custom = boxes->BoxAt(i);
      if (!custom || !custom->InheritsFrom(TTyxBox::StaticClass())) continue;
      auto* box = static_cast<TTyxBox*>(custom);
      for (int p = 0; p < box->NumPorts(); ++p) {
        const auto u = PortUniverseOf(*box, p);
        if (!u) continue;
        TUniversePortView port;
        port.Box = box->Name();
        port.Mac = box->MacText();
        port.Port = p + 1;
        port.Mode = TTyxBox::PortModeText(box->PortMode(p));
        // Only a port in P_Dmx_Out mode takes the universe, and so needs a source.
        port.TakesData = box->PortMode(p) == P_Dmx_Out;
        viewOf(*u).Ports.push_back(std::move(port));
      }
    }
  }
  // A watched universe is listed with no ports when no port uses it.
  for (const TPortUniverse& w : fWatched) viewOf(w);
  const auto heard = [&](TPortUniverseKind Kind) {
    TUniverseSources* sources = SourcesFor(Kind);
    if (!sources) return;
    for (uint16_t number : sources->UniverseNumbers()) {
      TPortUniverse u;
      u.Kind = Kind;
      if (Kind == TPortUniverseKind::Pool) {
        // The pool number carries the group in its high byte and the zero-based universe in its
        // low byte. 0x0309 gives group 3, universe 10, shown as "3:10".
        u.Group = static_cast<uint8_t>(number >> 8);
        u.Universe = static_cast<uint16_t>((number & 0xFF) + 1);
        u.ProtocolText = QStringLiteral("VelaNet DMX Pool");
      } else {
        u.Universe = number;
        u.ProtocolText =
            Kind == TPortUniverseKind::ArtNet ? QStringLiteral("Art-Net") : QStringLiteral("E1.31-2009 sACN");
      }
      viewOf(u);
    }
  };
  heard(TPortUniverseKind::ArtNet);
  heard(TPortUniverseKind::Sacn);
  heard(TPortUniverseKind::Pool);
  // Filled only after every origin has been merged, then sorted by SortKey.
  for (TUniverseView& v : views) Fill(v);
  std::sort(views.begin(), views.end(),
            [](const TUniverseView& A, const TUniverseView& B) { return SortKey(A.Universe) < SortKey(B.Universe); });
  return views;
}

}  // namespace vela
