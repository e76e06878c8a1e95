#pragma once
// Asking the Art-Net nodes of one network for their names, once: an ArtPoll
// to the directed broadcast address of one interface's IPv4 network, then the
// replies heard for a while. Nodes answer with an ArtPollReply to the Art-Net
// port of the poller's address, where the Art-Net receiver hears it and hands
// it on here (TakeReply). Sent only when asked; never to the limited
// broadcast (255.255.255.255), which would leave by every interface.
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ethernet/ArtNetPackets.h"

namespace vela {

// How long the replies to a poll are waited for.
constexpr int kArtPollReplyWaitMs = 3000;

// Where a poll leaves from and goes to.
struct TArtPollRoute {
  QHostAddress Local;      // the interface's IPv4 address
  QHostAddress Broadcast;  // its network's broadcast address
};

// The route of a poll through an interface with these addresses: its IPv4
// address (Preferred when that is one of them, else the first) and that
// network's broadcast address. None without an IPv4 address, or when the
// network has no broadcast address of its own (prefix /0, /31 or /32).
std::optional<TArtPollRoute> ArtPollRouteOf(const QList<QNetworkAddressEntry>& Entries,
                                            const QHostAddress& Preferred = {});

// A node that replied.
struct TArtNode {
  uint32_t Ip = 0;  // where the reply came from; first octet in the top byte
  QString ShortName;
  QString LongName;
  // The short name, or the long one when the node gives none.
  QString Name() const { return ShortName.isEmpty() ? LongName : ShortName; }
};

class TArtNetPoller {
 public:
  TArtNetPoller();

  // Sends one ArtPoll from Route.Local to Route.Broadcast on Port and waits
  // WaitMs for replies. False (nothing sent or nothing more to wait for) with
  // the reason in ErrorText() when the poll could not be sent, or while
  // another poll waits.
  bool Start(const TArtPollRoute& Route, uint16_t Port, int WaitMs = kArtPollReplyWaitMs);
  bool Polling() const { return fWait.isActive(); }
  // A reply heard; kept while polling, one per node (the last one).
  void TakeReply(uint32_t SourceIp, const TArtPollReply& Reply);
  // The nodes that replied to the last poll, in the order first heard.
  const std::vector<TArtNode>& Nodes() const { return fNodes; }
  const TArtPollRoute& Route() const { return fRoute; }
  const QString& ErrorText() const { return fErrorText; }
  // Told when the wait is over.
  std::function<void()> OnFinished;

 private:
  TArtPollRoute fRoute;
  QTimer fWait;
  std::vector<TArtNode> fNodes;
  QString fErrorText;
};

}  // namespace vela
