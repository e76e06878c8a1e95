/*
 * Sends one ArtPoll broadcast on an IPv4 interface and collects the nodes that answer during a
 * fixed wait. ArtPollRouteOf picks the local address and its directed broadcast address, and Start
 * sends the poll and arms a single-shot timer. The caller feeds parsed replies to TakeReply, which
 * records one node per source IP and ignores replies while Polling() is false. When the timer
 * fires, OnFinished is called if it is set.
 */
#include "ethernet/ArtNetPoller.h"

#include <QUdpSocket>
#include <algorithm>
#include <array>

namespace vela {

std::optional<TArtPollRoute> ArtPollRouteOf(const QList<QNetworkAddressEntry>& Entries, const QHostAddress& Preferred) {
  const QNetworkAddressEntry* chosen = nullptr;
  for (const QNetworkAddressEntry& entry : Entries) {
    if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
    // Takes the first IPv4 entry, replaced by the entry whose address equals Preferred, where the
    // loop stops.
    if (!chosen || entry.ip() == Preferred) chosen = &entry;
    if (entry.ip() == Preferred) break;
  }
  if (!chosen) return std::nullopt;
  const int prefix = chosen->prefixLength();
  if (prefix < 1 || prefix > 30) return std::nullopt;
  const uint32_t ip = chosen->ip().toIPv4Address();
  const uint32_t hostBits = 0xFFFFFFFFu >> prefix;
  return TArtPollRoute{chosen->ip(), QHostAddress(ip | hostBits)};
}

TArtNetPoller::TArtNetPoller() {
  fWait.setSingleShot(true);
  QObject::connect(&fWait, &QTimer::timeout, [this] {
    if (OnFinished) OnFinished();
  });
}

bool TArtNetPoller::Start(const TArtPollRoute& Route, uint16_t Port, int WaitMs) {
  fErrorText.clear();
  if (Polling()) {
    fErrorText = QStringLiteral("a poll is still waiting for replies");
    return false;
  }
  fRoute = Route;
  fNodes.clear();
  // Nodes answer to the Art-Net port of this address, not to this socket.
  QUdpSocket socket;
  if (!socket.bind(Route.Local, 0)) {
    fErrorText = QStringLiteral("cannot open a socket on %1: %2").arg(Route.Local.toString(), socket.errorString());
    return false;
  }
  std::array<uint8_t, kArtPollSize> poll{};
  // A default TArtPoll sends flags 0 and diagnostics priority 0.
  const size_t size = PackArtPoll(poll, TArtPoll{});
  if (socket.writeDatagram(reinterpret_cast<const char*>(poll.data()), qint64(size), Route.Broadcast, Port) !=
      qint64(size)) {
    fErrorText = QStringLiteral("cannot send to %1: %2").arg(Route.Broadcast.toString(), socket.errorString());
    return false;
  }
  // The wait starts only after the whole datagram was sent, so a failed Start leaves no timer
  // running.
  fWait.start(WaitMs);
  return true;
}

void TArtNetPoller::TakeReply(uint32_t SourceIp, const TArtPollReply& Reply) {
  if (!Polling()) return;
  TArtNode node{SourceIp, Reply.ShortName, Reply.LongName};
  // A node that replies twice replaces its entry, so fNodes holds one entry per IP with the latest
  // names.
  const auto known = std::find_if(fNodes.begin(), fNodes.end(), [&](const TArtNode& n) { return n.Ip == SourceIp; });
  if (known != fNodes.end())
    *known = node;
  else
    fNodes.push_back(node);
}

}  // namespace vela
