/*
 * Runs the "universes" and "levels" commands on a TUniverseOverview wired to the session's box
 * list and its Art-Net and sACN receivers. Both listen for --seconds while a timer asks the
 * overview every 250 ms to refresh the universes box ports use. The views are then printed as text
 * or indented JSON. "universes" always listens the full time and lists every view. "levels" stops
 * once any source is heard on its one address and prints that universe's merged levels.
 */
#include "cli/UniverseCommands.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "cli/CliSession.h"
#include "devices/UniverseOverview.h"
#include "ethernet/ArtNetProtocol.h"
#include "ethernet/SacnProtocol.h"

namespace vela::cli {

namespace {

// How often the ports' universes are looked at again while listening (boxes
// come and change their ports meanwhile).
constexpr int kRelistenMs = 250;

QString IpText(uint32_t Ip) { return QHostAddress(Ip).toString(); }

// A missing priority becomes JSON null, so every source object carries the key.
QJsonValue NumberOrNull(const std::optional<int>& Value) {
  return Value ? QJsonValue(*Value) : QJsonValue(QJsonValue::Null);
}

QJsonArray LevelsJson(const TDmxOneBlock& Levels) {
  QJsonArray array;
  for (uint8_t level : Levels) array.append(level);
  return array;
}

// "group" is set only for pool universes and is null otherwise. An unmonitored universe shows
// NotMonitoredText instead of its status.
QJsonObject UniverseJson(const TUniverseView& V) {
  const TPortUniverse& u = V.Universe;
  const bool pool = u.Kind == TPortUniverseKind::Pool;
  QJsonArray sources;
  for (const TUniverseSourceView& s : V.Sources)
    sources.append(
        QJsonObject{{"ip", IpText(s.Ip)}, {"name", s.Name}, {"priority", NumberOrNull(s.Priority)}, {"rate", s.Rate}});
  QJsonArray ports;
  for (const TUniversePortView& p : V.Ports)
    ports.append(QJsonObject{{"box", p.Box}, {"mac", p.Mac}, {"port", p.Port}, {"mode", p.Mode}});
  const bool monitored = u.Kind != TPortUniverseKind::NotMonitored;
  return QJsonObject{{"address", u.Address()},
                     {"protocol", u.ProtocolKey()},
                     {"universe", u.Universe},
                     {"group", pool ? QJsonValue(u.Group) : QJsonValue(QJsonValue::Null)},
                     {"status", monitored ? V.Status : NotMonitoredText()},
                     {"sources", sources},
                     {"ports", ports}};
}

QString SourcesText(const TUniverseView& V) {
  QStringList texts;
  for (const TUniverseSourceView& s : V.Sources) {
    QString text = s.Name.isEmpty() ? IpText(s.Ip) : QStringLiteral("%1 (%2)").arg(s.Name, IpText(s.Ip));
    if (s.Priority) text += QStringLiteral(" priority %1").arg(*s.Priority);
    text += QStringLiteral(", %1/s").arg(qRound(s.Rate));
    texts << text;
  }
  return texts.join(QStringLiteral("; "));
}

// The overview of the session, listening while the event loop runs for Ms.
void Listen(TCliSession& S, TUniverseOverview& Overview, const std::function<bool()>& Done, int Ms) {
  QTimer relisten;
  relisten.setInterval(kRelistenMs);
  QObject::connect(&relisten, &QTimer::timeout, [&Overview] { Overview.ListenForUsedUniverses(); });
  // The first call is made before the timer starts, so listening begins at once rather than after
  // 250 ms. The timer is local and stops when WaitUntil returns.
  Overview.ListenForUsedUniverses();
  relisten.start();
  S.WaitUntil(Done, Ms);
}

// ArtNet and Sacn are null unless the session was started for universes or levels.
void SetUp(TCliSession& S, TUniverseOverview& Overview) {
  Overview.SetBoxes(&S.Boxes());
  Overview.SetArtNet(S.ArtNet());
  Overview.SetSacn(S.Sacn());
}

// For example, --seconds 0.5 gives 500 ms and the default 3 gives 3000 ms.
int ListenMs(const TCliSession& S) { return static_cast<int>(S.Options().Seconds * 1000); }

}  // namespace

// Universes named with --universe are watched, so they are listed even when no box port uses them.
int RunUniverses(TCliSession& S) {
  TUniverseOverview overview;
  SetUp(S, overview);
  // The options were read: every address is one.
  for (const QString& text : S.Options().Universes)
    if (const std::optional<TPortUniverse> u = ParseUniverseAddress(text)) overview.AddWatched(*u);
  // Done never holds here, so this always listens the full --seconds unless a stop is requested.
  Listen(
      S, overview, [] { return false; }, ListenMs(S));
  const std::vector<TUniverseView> views = overview.Universes();
  // JSON is printed even when no universe was found, as an empty array.
  if (S.Options().Json) {
    QJsonArray array;
    for (const TUniverseView& v : views) array.append(UniverseJson(v));
    S.Out() << QJsonDocument(array).toJson(QJsonDocument::Indented);
    return kExitOk;
  }
  if (views.empty()) S.Out() << "no universe used by a box port or heard" << Qt::endl;
  for (const TUniverseView& v : views) {
    S.Out() << v.Universe.Address() << "  " << v.Status;
    if (!v.Sources.empty()) S.Out() << "  from " << SourcesText(v);
    if (!v.Ports.empty()) S.Out() << "  ports: " << v.PortsText();
    S.Out() << Qt::endl;
  }
  return kExitOk;
}

int RunLevels(TCliSession& S) {
  // A missing operand gives an empty text to parse.
  const std::optional<TPortUniverse> u = ParseUniverseAddress(S.Options().Operands.value(0));
  if (!u) return kExitRefused;  // the options were read: not reached
  TUniverseOverview overview;
  SetUp(S, overview);
  overview.AddWatched(*u);
  Listen(
      S, overview, [&] { return !overview.View(*u).Sources.empty(); }, ListenMs(S));
  const TUniverseView view = overview.View(*u);
  if (view.Sources.empty()) {
    S.Err() << "velactl: nothing heard on " << u->Address() << " within " << S.Options().Seconds << " s" << Qt::endl;
    // Nothing heard maps to exit 3, as the usage text promises.
    return kExitUnconfirmed;
  }
  if (S.Options().Json) {
    QJsonArray sources;
    for (const TUniverseSourceView& s : view.Sources)
      sources.append(QJsonObject{{"ip", IpText(s.Ip)},
                                 {"name", s.Name},
                                 {"priority", NumberOrNull(s.Priority)},
                                 {"levels", LevelsJson(s.Levels)}});
    S.Out() << QJsonDocument(
                   QJsonObject{{"address", u->Address()}, {"levels", LevelsJson(view.Levels)}, {"sources", sources}})
                   .toJson(QJsonDocument::Indented);
    return kExitOk;
  }
  S.Out() << u->Address() << "  " << view.Status << "  from " << SourcesText(view) << Qt::endl;
  constexpr int kPerLine = 16;
  // Prints the levels 16 to a line, 32 lines for 512 channels. Each line starts with its first
  // 1-based channel number right-aligned to width 3, for example "  1:" and then "497:".
  for (int first = 0; first < kDmxChannels; first += kPerLine) {
    S.Out() << QStringLiteral("%1:").arg(first + 1, 3);
    for (int i = first; i < first + kPerLine; ++i) S.Out() << QStringLiteral(" %1").arg(view.Levels[i], 3);
    S.Out() << Qt::endl;
  }
  return kExitOk;
}

}  // namespace vela::cli
