#pragma once
// The one way every receiving socket is read: all pending datagrams, one after
// the other, into one buffer on the stack. A datagram longer than the reader's
// limit is cut to it and marked, so the reader can count it; the socket may go
// while a datagram is handled (a handler that stops the network), which ends
// the drain. A template, so the per-datagram path costs no indirect call.
#include <QHostAddress>
#include <QUdpSocket>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vela {

// One datagram as the drain hands it on.
struct TReceivedDatagram {
  std::span<const uint8_t> Bytes;  // at most the limit
  uint32_t SourceIp = 0;           // IPv4, host order
  bool Oversized = false;          // longer than the limit: Bytes holds its start
};

// Reads the socket that SocketOf() returns (asked again after each datagram)
// until it has nothing pending, handing each datagram to Handle.
template <size_t Limit, class SocketOf, class Handler>
void DrainDatagrams(SocketOf&& socketOf, Handler&& handle) {
  // One byte more than the limit tells an oversized datagram.
  std::array<uint8_t, Limit + 1> buffer;
  QHostAddress sender;
  for (QUdpSocket* socket = socketOf(); socket && socket->hasPendingDatagrams(); socket = socketOf()) {
    const qint64 size =
        socket->readDatagram(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()), &sender, nullptr);
    if (size <= 0) continue;
    TReceivedDatagram datagram;
    datagram.Oversized = size > qint64(Limit);
    datagram.Bytes = std::span<const uint8_t>(buffer.data(), datagram.Oversized ? Limit : size_t(size));
    datagram.SourceIp = sender.toIPv4Address();
    handle(datagram);
  }
}

}  // namespace vela
