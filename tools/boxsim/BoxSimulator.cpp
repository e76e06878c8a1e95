/*
 * Runs a set of simulated boxes on the loopback interface and routes their traffic. Start checks
 * the configuration, finds the loopback interface, then creates each box with its own status
 * socket and pool socket, joins the shared command group, and starts staggered report timers and
 * one pool timer. Incoming datagrams reach HandleForBox from a box's own socket or from the
 * command socket, which matches boxes by MAC. HandleForBox filters the datagram, applies it to the
 * box and arms a restart timer when asked. Reports leave through SendFromBox and Send, and pool
 * levels leave through SendPool, and each of these refuses destinations off loopback. The node
 * indices captured by the socket and timer callbacks stay valid from Start until Stop clears
 * fNodes.
 */
#include "boxsim/BoxSimulator.h"

#include <QVariant>

#include "boxsim/CommandText.h"
#include "boxsim/Malformed.h"
#include "boxsim/SimBoxFactory.h"
#include "pool/VelaPoolPackets.h"
#include "tyx/TyxCommands.h"
#include "tyx/TyxReports.h"

namespace boxsim {

using namespace vela;

namespace {

// Shared, reuse-hinted binding lets the box sockets, the command socket and the tool's own sockets
// on this host hold the same port at once.
constexpr auto kBindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;

// True only for an IPv4 address whose first three octets match PoolGroupAddress(0) and whose last
// octet is from 1 to kPoolGroupCount. A last octet of 0 or kPoolGroupCount + 1 is refused.
bool IsPoolGroup(const QHostAddress& address) {
  bool ok = false;
  const uint32_t ip = address.toIPv4Address(&ok);
  return ok && (ip & 0xFFFFFF00u) == (PoolGroupAddress(0) & 0xFFFFFF00u) && (ip & 0xFF) >= 1 &&
         (ip & 0xFF) <= kPoolGroupCount;
}

// Formats address:port for log lines. Any address that Qt can read as IPv4, including an
// IPv4-mapped IPv6 one, is printed in dotted form.
QString Endpoint(const QHostAddress& address, quint16 port) {
  QHostAddress v4 = address;
  bool ok = false;
  const uint32_t ip = address.toIPv4Address(&ok);
  if (ok) v4 = QHostAddress(ip);
  return QStringLiteral("%1:%2").arg(v4.toString()).arg(port);
}

}  // namespace

// Both generators take the same seed, so a given seed gives the same malformed datagrams and the
// same dropped commands on every run.
TBoxSimulator::TBoxSimulator(const TBoxSimConfig& config, TSimLog& log, QObject* parent)
    : QObject(parent),
      fConfig(config),
      fLog(log),
      fStatusGroup(QString::fromLatin1(kTyxStatusGroup)),
      fAnnounceGroup(QString::fromLatin1(kTyxAnnounceGroup)),
      fRng(config.Seed),
      fDropRng(config.Seed) {}

// Stopping here destroys the timers and sockets before the members they call back into are gone.
TBoxSimulator::~TBoxSimulator() { Stop(); }

bool TBoxSimulator::Start() {
  // Clears any earlier run, so calling Start twice rebinds from scratch instead of appending a
  // second set of boxes.
  Stop();
  if (const auto problem = ValidateConfig(fConfig)) {
    fError = *problem;
    return false;
  }
  if (!FindLoopbackInterface()) return false;

  // This generator is local and used only to create the boxes, so box identities depend on the
  // seed and box order alone and not on what fRng or fDropRng have drawn.
  std::mt19937 boxRng(fConfig.Seed);
  for (int i = 0; i < fConfig.Boxes; ++i) {
    TNode node;
    node.Box =
        std::make_unique<TSimBox>(MakeSimBox(BoxKind(fConfig, i), i, BoxAddress(fConfig, i).toIPv4Address(), boxRng));
    node.Box->RefusedFields = fConfig.RefusedFields;
    // A WAN box's first port becomes a pool output on universe 0. Otherwise, with PoolInputs set,
    // the first port becomes a pool input on universe index + 1, so box 0 gets universe 1 and box
    // 2 gets universe 3.
    if (IsWanBox(fConfig, i) && !node.Box->Ports.empty()) {
      TOnePortSetup& port = node.Box->Ports[0];
      port.Direction = P_Dmx_Out;
      port.EProtocol = tyxp_VelaPool;
      port.SubNet = 0;
      port.Universe = 0;
    } else if (fConfig.PoolInputs && !node.Box->Ports.empty()) {
      TOnePortSetup& port = node.Box->Ports[0];
      port.Direction = P_Dmx_In;
      port.EProtocol = tyxp_VelaPool;
      port.SubNet = 0;
      port.Universe = static_cast<uint16_t>(i + 1);
    }
    fNodes.push_back(std::move(node));
    // The node must already be in fNodes because the bind functions index into it. On a failure,
    // Stop drops every node bound so far, so a refused Start leaves nothing bound.
    if (!BindBoxSocket(i) || !BindPoolSocket(i)) {
      Stop();
      return false;
    }
  }
  // A failure to join the command group only logs a warning and does not fail Start.
  JoinCommandGroup();
  LogBoxes();

  // Staggered, as real boxes are not in step with each other.
  for (int i = 0; i < BoxCount(); ++i) {
    auto& timer = fNodes[static_cast<size_t>(i)].ReportTimer;
    timer = std::make_unique<QTimer>();
    // The first shot is spread over one interval. With IntervalMs 1000 and 4 boxes, the boxes
    // first fire at 0, 250, 500 and 750 ms, and the callback then switches each timer to the full
    // interval.
    timer->setInterval(fConfig.IntervalMs * i / BoxCount());
    connect(timer.get(), &QTimer::timeout, this, [this, i] {
      fNodes[static_cast<size_t>(i)].ReportTimer->setInterval(fConfig.IntervalMs);
      SendPeriodic(i);
    });
    timer->start();
  }
  // One timer drives the pool inputs of all boxes together.
  fPoolTimer = std::make_unique<QTimer>();
  fPoolTimer->setInterval(fConfig.PoolIntervalMs);
  connect(fPoolTimer.get(), &QTimer::timeout, this, &TBoxSimulator::SendPoolInputs);
  fPoolTimer->start();
  return true;
}

// Destroying the nodes destroys their sockets and timers with them, so no callback with a stale
// index can fire afterwards. fError is kept for ErrorText.
void TBoxSimulator::Stop() {
  fPoolTimer.reset();
  fNodes.clear();
  fCommandSocket.reset();
  fMulticastJoined = false;
}

// Linear search in which the lowest index wins if two boxes share a MAC.
int TBoxSimulator::FindBox(const TEmac& mac) const {
  for (int i = 0; i < BoxCount(); ++i) {
    if (Box(i).Mac() == mac) return i;
  }
  return -1;
}

// Takes the first interface that is both loopback and up and that carries an IPv4 loopback
// address. It is used for every multicast send and for the group join.
bool TBoxSimulator::FindLoopbackInterface() {
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp)) continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      if (IsLoopbackIPv4(entry.ip())) {
        fLoopback = iface;
        return true;
      }
    }
  }
  fError = QStringLiteral("no loopback interface with an IPv4 address is up (try: ip link set lo up)");
  return false;
}

// Binds the box's status socket to the box's own address on the status port, so a unicast command
// for that address lands only on this socket.
bool TBoxSimulator::BindBoxSocket(int index) {
  TNode& node = fNodes[static_cast<size_t>(index)];
  const QHostAddress address(node.Box->Address());
  if (!IsLoopbackIPv4(address)) {  // ValidateConfig keeps this from happening; never bind elsewhere
    fError = QStringLiteral("refusing to bind %1: not a loopback address").arg(address.toString());
    return false;
  }
  node.Socket = std::make_unique<QUdpSocket>();
  if (!node.Socket->bind(address, fConfig.StatusPort, kBindMode)) {
    fError = QStringLiteral(
                 "cannot bind %1: %2 (each box needs its own 127.x.y.z address; on systems "
                 "that only answer 127.0.0.1, add loopback aliases first)")
                 .arg(Endpoint(address, fConfig.StatusPort), node.Socket->errorString());
    return false;
  }
  // Multicast leaves through loopback, and the loopback option lets the tool and the other sockets
  // on this host hear it.
  node.Socket->setMulticastInterface(fLoopback);
  node.Socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
  node.Socket->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(kTyxMulticastTtl));
  connect(node.Socket.get(), &QUdpSocket::readyRead, this, [this, index] { ReadBoxSocket(index); });
  return true;
}

// The pool socket is bound to the same box address on the pool port, and multicast from it also
// stays on loopback.
bool TBoxSimulator::BindPoolSocket(int index) {
  TNode& node = fNodes[static_cast<size_t>(index)];
  const QHostAddress address(node.Box->Address());
  node.PoolSocket = std::make_unique<QUdpSocket>();
  // Shared: the tool's pool sockets hold the same port on this host.
  if (!node.PoolSocket->bind(address, fConfig.PoolPort, kBindMode)) {
    fError =
        QStringLiteral("cannot bind %1: %2").arg(Endpoint(address, fConfig.PoolPort), node.PoolSocket->errorString());
    return false;
  }
  node.PoolSocket->setMulticastInterface(fLoopback);
  node.PoolSocket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));
  connect(node.PoolSocket.get(), &QUdpSocket::readyRead, this, [this, index] { ReadPoolSocket(index); });
  return true;
}

// Creates the single socket that hears multicast commands for all boxes.
void TBoxSimulator::JoinCommandGroup() {
  fCommandSocket = std::make_unique<QUdpSocket>();
  // Bound to the group itself where the system allows it, so that unicast
  // answers meant for a tool bound to 0.0.0.0 on the same host never land here.
  if (!fCommandSocket->bind(fStatusGroup, fConfig.StatusPort, kBindMode) &&
      !fCommandSocket->bind(QHostAddress::AnyIPv4, fConfig.StatusPort, kBindMode)) {
    fLog.Write(QStringLiteral("warning: cannot bind the command socket to port %1 (%2): only unicast commands "
                              "reach the boxes")
                   .arg(fConfig.StatusPort)
                   .arg(fCommandSocket->errorString()));
    // With no socket, ReadCommandSocket is never connected, and LogBoxes leaves out the multicast
    // hint.
    fCommandSocket.reset();
    return;
  }
  // Joins the group on the loopback interface only.
  fMulticastJoined = fCommandSocket->joinMulticastGroup(fStatusGroup, fLoopback);
  if (!fMulticastJoined) {
    fLog.Write(QStringLiteral("warning: cannot join %1 on %2 (%3): only unicast commands reach the boxes")
                   .arg(fStatusGroup.toString(), fLoopback.name(), fCommandSocket->errorString()));
  }
  connect(fCommandSocket.get(), &QUdpSocket::readyRead, this, &TBoxSimulator::ReadCommandSocket);
}

// Writes one summary line and then one line per box, plus one line for each pool input port of a
// box that is not a WAN box.
void TBoxSimulator::LogBoxes() {
  fLog.Write(QStringLiteral("%1 simulated boxes from %2 up; commands by unicast to a box's address, port %3%4")
                 .arg(BoxCount())
                 .arg(BoxAddress(fConfig, 0).toString())
                 .arg(fConfig.StatusPort)
                 .arg(fMulticastJoined ? QStringLiteral(", or by multicast to %1 on %2")
                                             .arg(Endpoint(fStatusGroup, fConfig.StatusPort), fLoopback.name())
                                       : QString()));
  for (int i = 0; i < BoxCount(); ++i) {
    const TSimBox& box = Box(i);
    // An uninitialised box only announces itself, so it has no firmware or port details to show.
    if (box.Uninitialised()) {
      fLog.Write(QStringLiteral("%1 announces \"%2\" to %3")
                     .arg(box.Label(i), box.Name, Endpoint(fAnnounceGroup, fConfig.AnnouncePort)));
      continue;
    }
    QString text = QStringLiteral("%1 name \"%2\" firmware %3%4%5")
                       .arg(box.Label(i), box.Name, FirmVersionText(box.Version),
                            box.NeedReboot ? QStringLiteral(" needs reboot") : QString(),
                            IsWanBox(fConfig, i) ? QStringLiteral(" (WAN box: heard only when polled)") : QString());
    for (size_t p = 0; p < box.Ports.size(); ++p) {
      text += QStringLiteral("; port %1 %2").arg(p).arg(DescribePortSetup(box.Ports[p]));
    }
    fLog.Write(text);
    for (int p = 0; p < static_cast<int>(box.Ports.size()); ++p) {
      // WAN boxes are skipped here because SendPoolInputs never sends for them.
      if (IsWanBox(fConfig, i) || !box.PoolInputPort(p)) continue;
      const TOnePortSetup& setup = box.Ports[static_cast<size_t>(p)];
      // The type shown follows CanCompressed of the box's firmware, the same test that picks the
      // compress flag SendPoolInputs passes to PackUniverse.
      fLog.Write(QStringLiteral("%1 port %2 multicasts its DMX input (group %3, universe %4) to %5 every %6 ms as "
                                "type %7")
                     .arg(box.Label(i))
                     .arg(p)
                     .arg(setup.SubNet)
                     .arg(setup.Universe)
                     .arg(Endpoint(QHostAddress(PoolGroupAddress(setup.SubNet)), fConfig.PoolPort))
                     .arg(fConfig.PoolIntervalMs)
                     .arg(CanCompressed(FirmVersion(box.Version)) ? 10 : 3));
    }
  }
}

void TBoxSimulator::ReadBoxSocket(int index) {
  QUdpSocket& socket = *fNodes[static_cast<size_t>(index)].Socket;
  // Drains every pending datagram in one call, because readyRead is not emitted again for
  // datagrams already queued.
  while (socket.hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket.receiveDatagram();
    if (IsStatusReport(datagram.data())) continue;  // another box's report: not for us
    HandleForBox(index, datagram, false);
  }
}

void TBoxSimulator::ReadCommandSocket() {
  while (fCommandSocket && fCommandSocket->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = fCommandSocket->receiveDatagram();
    const QByteArray& bytes = datagram.data();
    // Our own reports and malformed datagrams come back through the group.
    bool ok = false;
    const uint32_t source = datagram.senderAddress().toIPv4Address(&ok);
    bool fromOwnBox = false;
    for (int i = 0; i < BoxCount() && !fromOwnBox; ++i) {
      fromOwnBox = ok && source == Box(i).Address() && datagram.senderPort() == fConfig.StatusPort;
    }
    if (fromOwnBox || IsStatusReport(bytes)) continue;

    if (!IsLoopbackIPv4(datagram.senderAddress())) {
      LogCommand(-1, datagram, true, QStringLiteral("ignored: not from loopback"));
      continue;
    }
    if (IsPoll(bytes)) {
      LogCommand(-1, datagram, true, QStringLiteral("ignored: a poll by multicast names no box"));
      continue;
    }
    const auto command = ParseCommandPacket(BytesOf(bytes));
    if (!command) {
      LogCommand(-1, datagram, true, QStringLiteral("ignored: malformed"));
      continue;
    }
    // The MAC picks the box. HandleForBox checks the MAC again, which this box then passes.
    const int index = FindBox(command->Mac);
    if (index < 0) {
      LogCommand(-1, datagram, true, QStringLiteral("ignored: no simulated box has this MAC"));
      continue;
    }
    HandleForBox(index, datagram, true);
  }
}

// Logs and emits every datagram, including ones that do not parse as pool packets.
void TBoxSimulator::ReadPoolSocket(int index) {
  QUdpSocket& socket = *fNodes[static_cast<size_t>(index)].PoolSocket;
  while (socket.hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket.receiveDatagram();
    const QByteArray& bytes = datagram.data();
    QString what;
    if (const std::optional<TPoolPacket> packet = ParsePoolPacket(BytesOf(bytes))) {
      // The checksum covers the levels the packet carries.
      const bool whole = packet->Type != PT_PartUniverse;
      const int first = whole ? 0 : packet->Start;
      const int count = whole ? kDmxChannels : packet->Count;
      unsigned sum = 0;
      for (int i = first; i < first + count; ++i) sum += packet->Levels[static_cast<size_t>(i)];
      what = QStringLiteral("pool type %1 group %2 universe %3 start %4 count %5 checksum %6")
                 .arg(packet->Type)
                 .arg(packet->NetGroup)
                 .arg(packet->Universe)
                 .arg(packet->Start)
                 .arg(count)
                 .arg(sum & 0xFFFF, 4, 16, QLatin1Char('0'));
    } else {
      what = QStringLiteral("ignored: no DMX pool packet");
    }
    const QString line = QStringLiteral("%1 | pool unicast from %2 | %3 bytes | %4")
                             .arg(Box(index).Label(index),
                                  Endpoint(datagram.senderAddress(), static_cast<quint16>(datagram.senderPort())))
                             .arg(bytes.size())
                             .arg(what);
    fLog.Write(line);
    emit PoolPacketReceived(index, bytes, line);
  }
}

// Sends nothing for boxes that are restarting, uninitialised or on the WAN.
void TBoxSimulator::SendPoolInputs() {
  for (int i = 0; i < BoxCount(); ++i) {
    TSimBox& box = *fNodes[static_cast<size_t>(i)].Box;
    if (box.Restarting() || box.Uninitialised() || IsWanBox(fConfig, i)) continue;
    bool any = false;
    for (int p = 0; p < static_cast<int>(box.Ports.size()); ++p) {
      if (!box.PoolInputPort(p)) continue;
      // Advances the pattern once per box per tick, just before the first input port, so all ports
      // of a box share one step. A box with no pool input does not advance.
      if (!any) box.AdvancePool();
      any = true;
      const TOnePortSetup& setup = box.Ports[static_cast<size_t>(p)];
      TPoolPacketBuffer packet;
      // Packs a full universe from channel 0, compressed when the firmware allows it. The packet
      // goes to the group of the port's subnet, cut to the packed size.
      const size_t size = PackUniverse(packet, setup.SubNet, setup.Universe, 0, box.PoolLevels(p),
                                       CanCompressed(FirmVersion(box.Version)), static_cast<uint8_t>(p));
      SendPool(i, QByteArray(reinterpret_cast<const char*>(packet.data()), static_cast<qsizetype>(size)),
               QHostAddress(PoolGroupAddress(setup.SubNet)));
    }
  }
}

// The checks run in a fixed order: loopback sender, restart, poll, parse, MAC, then the drop draw.
// So fDropRng is drawn only for well-formed commands addressed to this box.
void TBoxSimulator::HandleForBox(int index, const QNetworkDatagram& datagram, bool multicast) {
  TNode& node = fNodes[static_cast<size_t>(index)];
  TSimBox& box = *node.Box;
  const QByteArray& bytes = datagram.data();
  if (!IsLoopbackIPv4(datagram.senderAddress())) {
    LogCommand(index, datagram, multicast, QStringLiteral("ignored: not from loopback"));
    return;
  }
  if (box.Restarting()) {
    LogCommand(index, datagram, multicast, QStringLiteral("dropped: restarting"));
    return;
  }
  if (IsPoll(bytes)) {
    if (box.Uninitialised()) {
      LogCommand(index, datagram, multicast, QStringLiteral("ignored: an uninitialised box sends no status report"));
      return;
    }
    LogCommand(index, datagram, multicast,
               QStringLiteral("answered with a status report to %1")
                   .arg(Endpoint(datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()))));
    // A poll is answered by unicast to the sender's address and port, not to the status group.
    SendFromBox(index, box.NextStatusReport(), datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    return;
  }
  const auto command = ParseCommandPacket(BytesOf(bytes));
  if (!command) {
    LogCommand(index, datagram, multicast, QStringLiteral("ignored: malformed"));
    return;
  }
  if (command->Mac != box.Mac()) {
    LogCommand(index, datagram, multicast, QStringLiteral("ignored: the MAC is not this box's"));
    return;
  }
  // Draws 0 to 99 and drops the command when the draw is below the percentage. At 25, the values 0
  // to 24 drop, which is 25 of 100 outcomes.
  if (fConfig.DropCommandsPercent > 0 &&
      std::uniform_int_distribution<int>(0, 99)(fDropRng) < fConfig.DropCommandsPercent) {
    LogCommand(index, datagram, multicast, QStringLiteral("dropped (--drop-commands)"));
    return;
  }
  const TCommandOutcome outcome = box.Apply(*command, fConfig.RestartMs);
  LogCommand(index, datagram, multicast, outcome.Text);
  if (outcome.Restart) {
    // A new timer replaces any earlier one, and destroying the old timer cancels its pending shot.
    node.RestartTimer = std::make_unique<QTimer>();
    node.RestartTimer->setSingleShot(true);
    connect(node.RestartTimer.get(), &QTimer::timeout, this, [this, index] { FinishRestart(index); });
    node.RestartTimer->start(fConfig.RestartMs);
  }
}

// Index -1 is logged as "no box". The line carries the hex bytes, the decoded meaning and the
// outcome, and the same line goes out with CommandHandled.
void TBoxSimulator::LogCommand(int index, const QNetworkDatagram& datagram, bool multicast, const QString& outcome) {
  const QByteArray& bytes = datagram.data();
  const QString who = index >= 0 ? Box(index).Label(index) : QStringLiteral("no box");
  const QString line = QStringLiteral("%1 | %2 from %3 | %4 bytes | %5 | %6 -> %7")
                           .arg(who, multicast ? QStringLiteral("multicast") : QStringLiteral("unicast"),
                                Endpoint(datagram.senderAddress(), static_cast<quint16>(datagram.senderPort())))
                           .arg(bytes.size())
                           .arg(HexBytes(bytes), DescribeDatagram(bytes), outcome);
  fLog.Write(line);
  emit CommandHandled(index, bytes, line);
}

// An uninitialised box sends its announcement to the announce group and port. A configured box
// sends its next status report to the status group.
void TBoxSimulator::SendPeriodic(int index) {
  TSimBox& box = *fNodes[static_cast<size_t>(index)].Box;
  // A box behind a router is heard only when polled.
  if (box.Restarting() || IsWanBox(fConfig, index)) return;
  if (box.Uninitialised()) {
    SendFromBox(index, box.Announcement(), fAnnounceGroup, fConfig.AnnouncePort);
  } else {
    SendFromBox(index, box.NextStatusReport(), fStatusGroup, fConfig.StatusPort);
  }
}

// Allows loopback unicast or one of the pool groups. SendErrorLogged is shared with Send, so each
// box logs one send failure across both of its sockets.
bool TBoxSimulator::SendPool(int index, const QByteArray& datagram, const QHostAddress& to) {
  TNode& node = fNodes[static_cast<size_t>(index)];
  if (!IsLoopbackIPv4(to) && !IsPoolGroup(to)) {
    fLog.Write(QStringLiteral("%1 refused to send to %2: not loopback").arg(node.Box->Label(index), to.toString()));
    return false;
  }
  // Counts as success only when the whole datagram was written.
  if (node.PoolSocket->writeDatagram(datagram, to, fConfig.PoolPort) == datagram.size()) return true;
  if (!node.SendErrorLogged) {
    node.SendErrorLogged = true;
    fLog.Write(QStringLiteral("%1 cannot send to %2: %3 (logged once)")
                   .arg(node.Box->Label(index), Endpoint(to, fConfig.PoolPort), node.PoolSocket->errorString()));
  }
  return false;
}

void TBoxSimulator::FinishRestart(int index) {
  TSimBox& box = *fNodes[static_cast<size_t>(index)].Box;
  // Read before box.FinishRestart, which may turn an uninitialised box into a two-port box.
  const bool wasUninitialised = box.Uninitialised();
  box.FinishRestart();
  fLog.Write(QStringLiteral("%1 back from restart%2")
                 .arg(box.Label(index), wasUninitialised && !box.Uninitialised()
                                            ? QStringLiteral(", configured: now reports as a two-port box")
                                            : QString()));
  emit BoxRestarted(index);
  // Reports at once instead of waiting for the next report timer shot.
  SendPeriodic(index);
}

void TBoxSimulator::SendFromBox(int index, const QByteArray& datagram, const QHostAddress& to, quint16 port) {
  // At MalformedRate 0.1, about one send in ten is preceded by a malformed copy. The kind and its
  // bytes also come from fRng, and the log shows at most the first 32 bytes.
  if (fConfig.MalformedRate > 0 && std::bernoulli_distribution(fConfig.MalformedRate)(fRng)) {
    const TMalformedKind kind = PickMalformedKind(fRng);
    const QByteArray bad = MakeMalformed(kind, datagram, fRng);
    fLog.Write(
        QStringLiteral("%1 sends %2 datagram of %3 bytes to %4: %5%6")
            .arg(Box(index).Label(index), MalformedKindName(kind))
            .arg(bad.size())
            .arg(Endpoint(to, port), HexBytes(bad.left(32)), bad.size() > 32 ? QStringLiteral(" ...") : QString()));
    Send(index, bad, to, port);
  }
  Send(index, datagram, to, port);
}

// Allows loopback unicast plus the status and announce groups, and reports success only when the
// whole datagram was written.
bool TBoxSimulator::Send(int index, const QByteArray& datagram, const QHostAddress& to, quint16 port) {
  TNode& node = fNodes[static_cast<size_t>(index)];
  if (!IsLoopbackIPv4(to) && to != fStatusGroup && to != fAnnounceGroup) {
    fLog.Write(QStringLiteral("%1 refused to send to %2: not loopback").arg(node.Box->Label(index), to.toString()));
    return false;
  }
  if (node.Socket->writeDatagram(datagram, to, port) == datagram.size()) return true;
  if (!node.SendErrorLogged) {  // once per box: without multicast routing every report would fail
    node.SendErrorLogged = true;
    fLog.Write(QStringLiteral("%1 cannot send to %2: %3 (logged once)")
                   .arg(node.Box->Label(index), Endpoint(to, port), node.Socket->errorString()));
  }
  return false;
}

}  // namespace boxsim
