#pragma once
// What the network tests of every test program share: waiting with the event
// loop running, a free UDP port on loopback, and the probe of multicast routed
// over the loopback interface (under CI a test that finds no route fails).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <functional>

#include "common/LoopbackMulticast.h"

namespace vela::testing {

// Runs the event loop until Done holds (true) or Ms have passed (false).
inline bool WaitUntil(const std::function<bool()>& Done, int Ms = 5000) {
  QDeadlineTimer deadline(Ms);
  while (!Done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

inline quint16 FreeUdpPort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// Whether a datagram sent to a group on the loopback interface (up) comes
// back (probed once). Where it does not, the calling test fails under CI.
inline bool LoopbackMulticastWorks() {
  static const bool works = [] {
    QNetworkInterface lo;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
      if (iface.flags().testFlag(QNetworkInterface::IsLoopBack) && iface.flags().testFlag(QNetworkInterface::IsUp))
        lo = iface;
    if (!lo.isValid()) return false;
    const QHostAddress group(QStringLiteral("237.1.1.1"));
    QUdpSocket listener;
    const quint16 port = FreeUdpPort();
    if (!listener.bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress) ||
        !listener.joinMulticastGroup(group, lo))
      return false;
    QUdpSocket sender;
    sender.bind(QHostAddress::LocalHost, 0);
    sender.setMulticastInterface(lo);
    if (sender.writeDatagram("probe", group, port) != 5) return false;
    return WaitUntil([&] { return listener.hasPendingDatagrams(); }, 1000) &&
           listener.receiveDatagram().data() == "probe";
  }();
  return FailUnderCiUnless(works);
}

}  // namespace vela::testing
