/*
 * Receives and sends DMX levels over Qt UDP sockets, leaving packet contents to HandleDatagram and
 * PackLevels. Incoming datagrams go from readyRead through DrainSocket to HandleDatagram, and
 * FillBlocks copies a universe's levels into enabled output blocks through a lazily rebuilt
 * universe-to-blocks index. Outgoing levels pass through fPacer: SendDmx offers them, SendPaced
 * sends what the pacer releases, and a single-shot timer re-armed by ArmSendTimer sends the rest
 * when due. DoStartNet opens socket 0, joins every watched universe and starts housekeeping.
 * StopNet ends all send streams before closing sockets, and SetNetOptions and the destructor both
 * go through it.
 */
#include "ethernet/EtherReceiver.h"

#include <QHostAddress>
#include <algorithm>
#include <array>

#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "netif/SocketDrain.h"
#include "platform/LogCategories.h"
#include "platform/SocketOptions.h"

namespace vela {

VELA_CLASS_IMPL(TDmxEtherReceiver, TDmxEtherProtocol)

namespace {
constexpr auto kBindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
}  // namespace

// fSources keeps the heard universes that WatchUniverse and Housekeeping read.
TDmxEtherReceiver::TDmxEtherReceiver(TDataProtocol Protocol) : fSources(Protocol) {}

// StopNet runs here so open send streams still get their closing packets while socket 0 exists.
TDmxEtherReceiver::~TDmxEtherReceiver() { StopNet(); }

// ---------------------------------------------------------------------------
// Network

void TDmxEtherReceiver::SetNetOptions(const TEtherReceiveOptions& Options) {
  // The running state is read before StopNet clears it, so the restart happens only if the network
  // was started.
  const bool started = fNetStarted;
  StopNet();
  fNetOptions = Options;
  if (started) DoStartNet();
}

QUdpSocket* TDmxEtherReceiver::Socket(int Index) const {
  // Any index outside the vector gives nullptr, as does a slot that was never filled.
  return Index >= 0 && Index < SocketCount() ? fSockets[static_cast<size_t>(Index)].get() : nullptr;
}

void TDmxEtherReceiver::ReportNetError(const QString& Text) {
  // The text is kept, logged, then passed to OnNetError if one is set.
  fNetErrorText = Text;
  qCDebug(lcEthernet, "%s: %s", qPrintable(Name()), qPrintable(Text));
  if (OnNetError) OnNetError(Text);
}

std::optional<QNetworkInterface> TDmxEtherReceiver::MembershipInterface() const {
  // An interface set in the options wins over the bind address.
  if (fNetOptions.Interface) return fNetOptions.Interface;
  const QHostAddress bind(BindToIp());
  // With no specific bind address there is no interface to pick.
  if (bind.isNull() || bind == QHostAddress::AnyIPv4) return std::nullopt;
  // Picks the first interface that carries the bind address.
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (entry.ip() == bind) return iface;
  return std::nullopt;
}

QUdpSocket* TDmxEtherReceiver::EnsureSocket(size_t Index) {
  // An existing socket at Index is reused, so repeated calls do not rebind.
  if (Index < fSockets.size() && fSockets[Index]) return fSockets[Index].get();
  auto socket = std::make_unique<QUdpSocket>();
  // Binds on all IPv4 addresses with a shared, reusable address so that several sockets can hold
  // Port() at once.
  if (!socket->bind(QHostAddress::AnyIPv4, Port(), kBindMode)) {
    ReportNetError(QStringLiteral("cannot open the %1 port %2: %3").arg(Name()).arg(Port()).arg(socket->errorString()));
    return nullptr;
  }
  // Several sockets share the port, each with its own groups: a datagram is handled once.
  ReceiveOnlyJoinedGroups(socket->socketDescriptor());
  socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kEtherSocketBufferBytes);
  // The lambda captures Index rather than the socket, so DrainSocket looks the socket up through
  // Socket() each time.
  QObject::connect(socket.get(), &QUdpSocket::readyRead, socket.get(), [this, Index] { DrainSocket(Index); });
  // Growing may leave empty slots below Index, which Socket reports as nullptr.
  if (fSockets.size() <= Index) fSockets.resize(Index + 1);
  fSockets[Index] = std::move(socket);
  return fSockets[Index].get();
}

void TDmxEtherReceiver::CloseSockets() {
  // Destroying the unique_ptrs closes the sockets before SocketsClosed is called.
  fSockets.clear();
  SocketsClosed();
}

void TDmxEtherReceiver::DrainSocket(size_t Index) {
  DrainDatagrams<kEtherReceiveLimit>([this, Index] { return Socket(static_cast<int>(Index)); },
                                     [this](const TReceivedDatagram& datagram) {
                                       // No packet of these protocols is that long.
                                       if (datagram.Oversized) return CountDropped();
                                       // Each datagram that is not oversized reaches
                                       // HandleDatagram with its sender's address.
                                       HandleDatagram(datagram.Bytes, datagram.SourceIp);
                                     });
}

bool TDmxEtherReceiver::DoStartNet() {
  // Starts from a closed state, so calling this while running reopens everything.
  StopNet();
  fNetErrorText.clear();
  fNetStarted = true;
  bool ok = EnsureSocket(0) != nullptr;
  // What is sent to a group leaves through the chosen interface.
  if (ok)
    if (const std::optional<QNetworkInterface> iface = MembershipInterface()) Socket(0)->setMulticastInterface(*iface);
  if (ok)
    for (const uint16_t universe : fWatched) ok = JoinUniverse(universe) && ok;
  // Housekeeping starts even when opening or joining failed.
  fHousekeeping = std::make_unique<QTimer>();
  QObject::connect(fHousekeeping.get(), &QTimer::timeout, fHousekeeping.get(), [this] { Housekeeping(DeviceTicks()); });
  fHousekeeping->start(kEtherHousekeepingMs);
  return ok;
}

void TDmxEtherReceiver::StopNet() {
  // Streams end first because their closing packets go out through socket 0, which CloseSockets
  // then destroys.
  StopSending();
  fHousekeeping.reset();
  CloseSockets();
  fNetStarted = false;
}

// ---------------------------------------------------------------------------
// Sending

void TDmxEtherReceiver::SendDmx(TDmxArea* Blocks, int PortId, uint32_t TargetIp) {
  // Ignored while the network is down or for a port outside the area.
  if (!fNetStarted || !Blocks || PortId < 0 || PortId >= Blocks->Numblocks()) return;
  const TDmxBlock* block = Blocks->Block(PortId);
  if (!block) return;
  const std::optional<uint16_t> universe = UniverseOfBlock(*block);
  if (!universe || !IsUniverse(*universe)) return;
  // The standard output of a protocol without a destination of its own goes nowhere.
  if (TargetIp == 0 && !DefaultDestination(*universe)) return;
  // One stream per universe and target. TargetIp 0 means the protocol's default destination.
  const TSendStreamKey key{*universe, TargetIp};
  const TDeviceTicks now = DeviceTicks();
  // At most kDmxChannels levels are offered, even from a larger block.
  const size_t size = std::min<size_t>(block->BlockSize(), kDmxChannels);
  // Offer returns true when these levels should go out now; otherwise the pacer holds them for the
  // timer.
  if (fPacer.Offer(key, std::span<const uint8_t>(block->Levels().data(), size), now)) SendPaced(key, now);
  // Re-armed in either case so that held levels go out when due.
  ArmSendTimer();
}

void TDmxEtherReceiver::SendPaced(const TSendStreamKey& Key, TDeviceTicks Now) {
  // Sends the pacer's stored levels, not the caller's, with the stream's next sequence number,
  // then records the send time.
  const auto count = static_cast<size_t>(fPacer.Count(Key));
  SendStream(Key, std::span<const uint8_t>(fPacer.Levels(Key).data(), count), fPacer.NextSequence(Key), false);
  fPacer.Sent(Key, Now);
}

void TDmxEtherReceiver::SendDue(TDeviceTicks Now) {
  for (const TSendStreamKey& key : fPacer.Due(Now)) SendPaced(key, Now);
}

bool TDmxEtherReceiver::SendStream(const TSendStreamKey& Key, std::span<const uint8_t> Levels, uint8_t Sequence,
                                   bool Closing) {
  QUdpSocket* socket = Socket(0);
  // An explicit IP wins, otherwise the universe's default. A default that is absent or zero
  // refuses the send.
  const std::optional<uint32_t> destination =
      Key.Ip != 0 ? std::optional<uint32_t>(Key.Ip) : DefaultDestination(Key.Universe);
  if (!socket || !destination || *destination == 0) return false;
  // PackLevels returns 0 when it cannot build a packet into this buffer.
  std::array<uint8_t, kEtherReceiveLimit> packet{};
  const size_t size = PackLevels(packet, Key.Universe, Sequence, Levels, Closing);
  if (size == 0) return false;
  const qint64 written = socket->writeDatagram(reinterpret_cast<const char*>(packet.data()), static_cast<qint64>(size),
                                               QHostAddress(*destination), Port());
  // A partial write counts as a failure, just like an error return of -1.
  if (written != static_cast<qint64>(size)) {
    ++fFailedSends;
    // Said once for a run of failures, not for every packet.
    if (!fSendFailing)
      ReportNetError(QStringLiteral("cannot send %1 universe %2 to %3: %4")
                         .arg(Name())
                         .arg(Key.Universe)
                         .arg(QHostAddress(*destination).toString(), socket->errorString()));
    fSendFailing = true;
    return false;
  }
  // A success ends a run of failures, so the next failure is reported again.
  fSendFailing = false;
  ++fSentPackets;
  return true;
}

void TDmxEtherReceiver::ArmSendTimer() {
  // With no stream left, the timer is destroyed rather than stopped.
  if (fPacer.Empty()) {
    fSendTimer.reset();
    return;
  }
  if (!fSendTimer) {
    fSendTimer = std::make_unique<QTimer>();
    fSendTimer->setSingleShot(true);
    fSendTimer->setTimerType(Qt::PreciseTimer);
    // Single-shot: each firing sends what is due and then arms the next wait.
    QObject::connect(fSendTimer.get(), &QTimer::timeout, fSendTimer.get(), [this] {
      SendDue(DeviceTicks());
      ArmSendTimer();
    });
  }
  // Clamped to 0 for a stream that is already overdue.
  const TDeviceTicks wait = std::max<TDeviceTicks>(0, fPacer.NextDue() - DeviceTicks());
  // Ticks become whole milliseconds rounded down, plus 1 so the timer does not fire before the due
  // time. A 2.5 ms wait becomes 3 ms, and an overdue stream gets 1 ms. The 1000 ms cap rechecks at
  // least once a second.
  fSendTimer->start(static_cast<int>(std::min<TDeviceTicks>(wait / (kTicksPerSecond / 1000) + 1, 1000)));
}

void TDmxEtherReceiver::EndStream(const TSendStreamKey& Key) {
  // Stop returns the stream's levels plus one sequence number for each closing packet, and each is
  // sent marked as closing.
  const TSendPacer::TEnding ending = fPacer.Stop(Key, ClosingPackets());
  for (const uint8_t sequence : ending.Sequences)
    SendStream(Key, std::span<const uint8_t>(ending.Levels.data(), static_cast<size_t>(ending.Count)), sequence, true);
}

void TDmxEtherReceiver::StopSending() {
  for (const TSendStreamKey& key : fPacer.Streams()) EndStream(key);
  fSendTimer.reset();
}

void TDmxEtherReceiver::StopSendingUniverse(uint16_t Universe) {
  // Ends the universe's streams to every target IP.
  for (const TSendStreamKey& key : fPacer.Streams())
    if (key.Universe == Universe) EndStream(key);
  // Re-armed so that the timer is dropped if no other stream remains.
  ArmSendTimer();
}

// ---------------------------------------------------------------------------
// Universes

std::optional<uint16_t> TDmxEtherReceiver::UniverseOfBlock(const TDmxBlock& Block) const {
  // Only blocks in net group 0 carry a universe, and the block's net universe is that universe.
  if (Block.NetGroup() != 0) return std::nullopt;
  return Block.NetUniverse();
}

// The inverse of UniverseOfBlock: group 0, universe unchanged.
void TDmxEtherReceiver::AddressOf(uint16_t Universe, uint16_t& NetGroup, uint16_t& NetUniverse) const {
  NetGroup = 0;
  NetUniverse = Universe;
}

TDmxBlock* TDmxEtherReceiver::WatchUniverse(uint16_t Universe) {
  if (!IsUniverse(Universe)) return nullptr;
  // A repeated watch neither rejoins nor fails, and it still returns the universe's block.
  const bool added = fWatched.insert(Universe).second;
  if (added && fNetStarted) JoinUniverse(Universe);
  // A new or reused block must be found by the next FillBlocks.
  fBlockIndexStale = true;
  TDmxArea* area = OutBlocks();
  // The universe stays watched and joined even when there is no area.
  if (!area) return nullptr;
  uint16_t group = 0;
  uint16_t netUniverse = 0;
  AddressOf(Universe, group, netUniverse);
  TDmxBlock* block = area->BlockForAddress(group, netUniverse, true);
  // A universe heard before it was asked for shows at once.
  if (const TUniverseData* heard = fSources.Universe(Universe); block && heard) {
    int index = 0;
    // Copying starts at the buffer's first level, index 0.
    block->CopyFromBuf(heard->Levels, index);
  }
  return block;
}

void TDmxEtherReceiver::UnwatchUniverse(uint16_t Universe) {
  // A universe that was not watched has nothing to leave or disable.
  if (fWatched.erase(Universe) == 0) return;
  if (fNetStarted) LeaveUniverse(Universe);
  fBlockIndexStale = true;
  TDmxArea* area = OutBlocks();
  // Disables every enabled block addressed to the universe, so the next index rebuild leaves them
  // out.
  for (int i = 0; area && i < area->Numblocks(); ++i)
    if (TDmxBlock* block = area->Block(i); block && block->Enabled() && UniverseOfBlock(*block) == Universe)
      block->SetEnabled(false);
}

void TDmxEtherReceiver::SetWatchedUniverses(const std::vector<uint16_t>& Universes) {
  const std::set<uint16_t> wanted(Universes.begin(), Universes.end());
  // A copy, because UnwatchUniverse erases from fWatched during the loop.
  const std::set<uint16_t> current = fWatched;
  for (const uint16_t universe : current)
    if (!wanted.count(universe)) UnwatchUniverse(universe);
  // Universes already watched are passed again, which only marks the index stale and refreshes
  // their blocks from heard levels.
  for (const uint16_t universe : wanted) WatchUniverse(universe);
}

// ---------------------------------------------------------------------------
// Receiving

void TDmxEtherReceiver::RebuildBlockIndex() {
  fBlockIndex.clear();
  fBlockIndexStale = false;
  TDmxArea* area = OutBlocks();
  for (int i = 0; area && i < area->Numblocks(); ++i) {
    TDmxBlock* block = area->Block(i);
    if (!block || !block->Enabled()) continue;
    // Only enabled blocks with a universe go in, and several blocks may share one universe.
    if (const std::optional<uint16_t> universe = UniverseOfBlock(*block)) fBlockIndex[*universe].emplace_back(block);
  }
}

void TDmxEtherReceiver::FillBlocks(const TUniverseData& Universe) {
  // The index is rebuilt only when a universe arrives after something marked it stale.
  if (fBlockIndexStale) RebuildBlockIndex();
  const auto found = fBlockIndex.find(Universe.Universe);
  if (found == fBlockIndex.end()) return;
  for (const TObjRef<TDmxBlock>& ref : found->second) {
    TDmxBlock* block = ref.Get();
    // Readdressed or switched off since: found again at the next rebuild.
    if (!block || !block->Enabled() || UniverseOfBlock(*block) != Universe.Universe) {
      fBlockIndexStale = true;
      continue;
    }
    int index = 0;
    block->CopyFromBuf(Universe.Levels, index);
  }
}

void TDmxEtherReceiver::Housekeeping(TDeviceTicks Now) {
  // Expired sources go first. The index is then marked stale so that blocks added or readdressed
  // elsewhere are picked up within one housekeeping period.
  fSources.Expire(Now);
  fBlockIndexStale = true;
}

}  // namespace vela
