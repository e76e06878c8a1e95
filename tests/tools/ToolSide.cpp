/*
 * Loopback helpers for the simulator tests: finding the loopback interface, waiting a bounded time
 * for a datagram, and sockets for the tool's unicast side and for a multicast group member. Both
 * socket types read through NextDatagram, which looks at the queue before it waits on readyRead.
 */
#include "ToolSide.h"

#include <QSignalSpy>
#include <QVariant>

namespace boxsim_test {

namespace {
constexpr auto kShare = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
const QHostAddress kLocalHost(QStringLiteral("127.0.0.1"));
}  // namespace

// Returns the first interface that is both loopback and up; if there is none, it returns an
// invalid interface, which TGroupListener checks.
QNetworkInterface LoopbackInterface() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack) && iface.flags().testFlag(QNetworkInterface::IsUp)) {
      return iface;
    }
  }
  return {};
}

std::optional<QNetworkDatagram> NextDatagram(QUdpSocket& socket, int ms) {
  if (!socket.hasPendingDatagrams()) {
    QSignalSpy spy(&socket, &QUdpSocket::readyRead);
    // After a timeout the queue is checked once more, so a datagram that came in without a new
    // readyRead is not lost.
    if (!spy.wait(ms) && !socket.hasPendingDatagrams()) return std::nullopt;
  }
  return socket.receiveDatagram();
}

TToolSocket::TToolSocket() {
  // Port 0 lets the system choose a free port, and unicast answers come back to it.
  fSocket.bind(kLocalHost, 0);
  fSocket.setMulticastInterface(LoopbackInterface());
  // Multicast loopback lets group members on this same host receive what this socket sends.
  fSocket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
}

bool TToolSocket::Send(const QByteArray& datagram, const QHostAddress& to, quint16 port) {
  // True only when the whole datagram was written.
  return fSocket.writeDatagram(datagram, to, port) == datagram.size();
}

bool TToolSocket::SendToGroup(const QByteArray& datagram, const QHostAddress& group, quint16 port) {
  return Send(datagram, group, port);
}

TGroupListener::TGroupListener(const QHostAddress& group, quint16 port) {
  const QNetworkInterface loopback = LoopbackInterface();
  // Short-circuits: there is no bind without a valid loopback interface and no join without a
  // bind, and Joined is false whichever step fails.
  fJoined = loopback.isValid() && fSocket.bind(QHostAddress::AnyIPv4, port, kShare) &&
            fSocket.joinMulticastGroup(group, loopback);
}

}  // namespace boxsim_test
