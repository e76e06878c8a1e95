// The box manager's sockets, poll timer and sending.
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>
#include <array>

#include "netif/SocketDrain.h"
#include "platform/Endian.h"
#include "platform/Messages.h"
#include "pool/VelaProtocol.h"
#include "tyx/TyxBoxes.h"
#include "tyx/TyxCommands.h"

namespace vela {

namespace {

constexpr auto kBindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;

const QHostAddress& StatusGroup() {
  static const QHostAddress group(QString::fromLatin1(kTyxStatusGroup));
  return group;
}

const QHostAddress& AnnounceGroup() {
  static const QHostAddress group(QString::fromLatin1(kTyxAnnounceGroup));
  return group;
}

bool HasIpv4(const QNetworkInterface& Iface, uint32_t Ip) {
  for (const QNetworkAddressEntry& entry : Iface.addressEntries()) {
    bool ok = false;
    if (entry.ip().toIPv4Address(&ok) == Ip && ok) return true;
  }
  return false;
}

}  // namespace

std::optional<QNetworkInterface> FindNetInterface(const QString& Text, QString* Error) {
  const QString wanted = Text.trimmed();
  auto fail = [&](const QString& Reason) -> std::optional<QNetworkInterface> {
    if (Error) *Error = Reason;
    return std::nullopt;
  };
  if (wanted.isEmpty()) return fail(QStringLiteral("no interface given"));
  const std::optional<uint32_t> ip = ParseIpv4(wanted);
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const bool match = ip ? HasIpv4(iface, *ip) : iface.name().compare(wanted, Qt::CaseInsensitive) == 0;
    if (!match) continue;
    if (!iface.flags().testFlag(QNetworkInterface::IsUp))
      return fail(QStringLiteral("interface %1 is down").arg(iface.name()));
    return iface;
  }
  return fail(ip ? QStringLiteral("no local interface has the address %1").arg(wanted)
                 : QStringLiteral("no interface is named %1").arg(wanted));
}

// ---------------------------------------------------------------------------
// Starting

void TTyxBoxes::Fail(const QString& Reason) {
  fOpenError = true;
  fOpenErrorText = Reason;
  SetName(FailedName());
}

bool TTyxBoxes::StartNet(std::unique_ptr<QUdpSocket> Socket) {
  // A new start begins from closed sockets and the plain name.
  fPollTimer.reset();
  fPeriodicTimer.reset();
  StopPool();
  fPollSock.reset();
  fPollSendSock.reset();
  if (fOpenError) SetName(ManagerName());
  fOpenError = false;
  fOpenErrorText.clear();
  fInterface.reset();
  if (!fNetOptions.Interface.trimmed().isEmpty()) {
    QString reason;
    fInterface = FindNetInterface(fNetOptions.Interface, &reason);
    if (!fInterface) {
      Fail(reason);
      return false;
    }
  }
  if (!OpenSockets(std::move(Socket))) return false;
  fPollTimer = std::make_unique<QTimer>();
  fPollTimer->setInterval(kTyxPollIntervalMs);
  QObject::connect(fPollTimer.get(), &QTimer::timeout, fPollTimer.get(), [this] { SendPoll(); });
  fPollTimer->start();
  if (fNetOptions.StartPool) StartPool();
  return true;
}

void TTyxBoxes::StartPool() {
  TPoolNetOptions options;
  options.Interface = fInterface;
  options.Port = fNetOptions.PoolPort;
  // A new start keeps the pool object: views show it and WAN boxes take
  // their DMX from its blocks. Only its sockets follow the new options.
  if (fPoolProtocol) {
    fPoolProtocol->SetNetOptions(options);
  } else {
    fPoolProtocol = TVelaPoolProtocol::Create(options);
    // Views that show the pool below the manager (the Object Explorer) refill.
    SetSubsChanged(true, false, false);
  }
  fPoolProtocol->SetTyxBoxes(this);
  fPoolErrorText.clear();
  // Discovery goes on without the pool: its port may be held without sharing.
  if (!fPoolProtocol->DoStartNet()) fPoolErrorText = fPoolProtocol->OpenErrorText();
  SetTyxProtocol(fPoolProtocol);
  // Every box runs its DMX-to-WAN step at the DMX refresh rate; the step
  // itself sends only what changed, or what was last sent 4 seconds ago.
  fPeriodicTimer = std::make_unique<QTimer>();
  fPeriodicTimer->setInterval(kWanDmxStepMs);
  QObject::connect(fPeriodicTimer.get(), &QTimer::timeout, fPeriodicTimer.get(), [this] {
    // Only WAN boxes have a step to run.
    for (int i = 0; i < BoxCount(); ++i) {
      if (const TCustomTyxBox* box = BoxAt(i); box && box->WanBox()) {
        PostMessageTo(this, VM_Periodic);
        return;
      }
    }
  });
  fPeriodicTimer->start();
}

void TTyxBoxes::StopPool() {
  if (fPoolProtocol) fPoolProtocol->FreeSockets();
}

void TTyxBoxes::FreePool() {
  if (!fPoolProtocol) return;
  if (fTyxProtocol == fPoolProtocol) fTyxProtocol = nullptr;
  FreeObj(fPoolProtocol);
  fPoolProtocol = nullptr;
}

bool TTyxBoxes::OpenGroupSocket(QUdpSocket& Socket, uint16_t Port, const QHostAddress& Group, const char* What) {
  if (!Socket.bind(QHostAddress::AnyIPv4, Port, kBindMode)) {
    Fail(QStringLiteral("cannot open the %1 port %2: %3").arg(QLatin1String(What)).arg(Port).arg(Socket.errorString()));
    return false;
  }
  Socket.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(kTyxMulticastTtl));
  if (fInterface) Socket.setMulticastInterface(*fInterface);
  const bool joined = fInterface ? Socket.joinMulticastGroup(Group, *fInterface) : Socket.joinMulticastGroup(Group);
  if (!joined) {
    Fail(QStringLiteral("cannot join %1: %2").arg(Group.toString(), Socket.errorString()));
    return false;
  }
  return true;
}

bool TTyxBoxes::OpenSockets(std::unique_ptr<QUdpSocket> Socket) {
  fPollSock = Socket ? std::move(Socket) : std::make_unique<QUdpSocket>();
  // A socket handed in already bound is used as it is.
  if (fPollSock->state() != QAbstractSocket::BoundState) {
    QObject::connect(fPollSock.get(), &QUdpSocket::readyRead, fPollSock.get(),
                     [this] { DrainSocket(fPollSock, &TTyxBoxes::HandleStatusDatagram); });
    if (!OpenGroupSocket(*fPollSock, fNetOptions.StatusPort, StatusGroup(), "status")) return false;
  }
  fPollSendSock = std::make_unique<QUdpSocket>();
  QObject::connect(fPollSendSock.get(), &QUdpSocket::readyRead, fPollSendSock.get(),
                   [this] { DrainSocket(fPollSendSock, &TTyxBoxes::HandleAnnouncementDatagram); });
  return OpenGroupSocket(*fPollSendSock, fNetOptions.AnnouncePort, AnnounceGroup(), "announcement");
}

// ---------------------------------------------------------------------------
// Receiving: every pending datagram, each cut to the receive buffer's size.

void TTyxBoxes::DrainSocket(const std::unique_ptr<QUdpSocket>& Socket, TDatagramHandler Handler) {
  DrainDatagrams<kTyxReceiveBufferSize>([&Socket] { return Socket.get(); },
                                        [this, Handler](const TReceivedDatagram& datagram) {
                                          if (datagram.Oversized)
                                            fEvents->CountMalformed("datagram longer than 2048 bytes",
                                                                    datagram.SourceIp, kTyxReceiveBufferSize + 1);
                                          (this->*Handler)(datagram.Bytes, datagram.SourceIp);
                                        });
}

// ---------------------------------------------------------------------------
// Sending

void TTyxBoxes::SendPoll() {
  const QByteArray poll = BuildPoll();
  const int count = BoxCount();
  for (int i = 0; i < count; ++i) {
    TCustomTyxBox* box = BoxAt(i);
    // A WAN box without an address yet has nowhere to be polled.
    if (!box || !box->WanBox() || box->IP() == 0 || !fPollSock) continue;
    fPollSock->writeDatagram(poll, QHostAddress(box->IP()), fNetOptions.StatusPort);
  }
  // A box's check may free boxes through its notifications: count again each step.
  for (int i = 0; i < BoxCount(); ++i) {
    if (TCustomTyxBox* box = BoxAt(i)) {
      const bool wasAlive = box->Alive();
      TMessage check{VM_AliveCheck, 0, 0, 0};
      box->Dispatch(check);
      // A restarting box was already shown as such.
      if (wasAlive && BoxAt(i) == box && !box->Alive() && !box->ReBooting())
        fEvents->Tell(TTyxEventKind::WentSilent, box);
    }
  }
  fEvents->FlushMalformed();
}

void TTyxBoxes::SendToBox(TCustomTyxBox& Box, const QByteArray& Packet) {
  if (!fPollSock) return;
  // Told before it leaves: a port setup is described against what the box
  // last reported, which the answer may change.
  TellCommand(&Box, Packet);
  fPollSock->writeDatagram(Packet, QHostAddress(Box.CommandDestination()), fNetOptions.StatusPort);
}

void TTyxBoxes::EditRefused(TCustomTyxBox& Box, const QString& Text) {
  if (!fEvents->Wanted()) return;
  TTyxBoxEvent event = TTyxBoxEvents::Make(TTyxEventKind::Refused, &Box);
  event.Detail = Text;
  fEvents->Emit(event);
}

void TTyxBoxes::SendVelaboxPacket(const QByteArray& Packet, int Length) {
  if (!fPollSock || Length <= 0) return;
  TellCommand(nullptr, Packet.left(Length));
  fPollSock->writeDatagram(Packet.left(Length), StatusGroup(), fNetOptions.StatusPort);
}

void TTyxBoxes::TellCommand(const TCustomTyxBox* Box, const QByteArray& Packet) {
  if (!fEvents->Wanted()) return;
  TTyxBoxEvent event = TTyxBoxEvents::Make(TTyxEventKind::CommandSent, Box);
  const auto bytes = BytesOf(Packet);
  event.Code = bytes.size() >= 2 ? GetLE16(bytes.data()) : 0;
  event.Detail = DescribeCommandFor(Box, bytes, &event.Changes);
  fEvents->Emit(event);
}

}  // namespace vela
