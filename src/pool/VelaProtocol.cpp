/*
 * Carries DMX levels over the pool's UDP multicast groups. Sixteen sockets share one port, each
 * joined to the group for its index. A readyRead on any of them drains datagrams into
 * HandleDatagram. HandleDatagram takes type 3 and type 10 packets, reports the universe to
 * OnUniverseHeard, keeps the levels in fHeard and copies them into every out block addressed to
 * that net group and universe. Sending goes through socket 0, opened on demand, to a box's address
 * or to a net group's multicast group, and only while FOutputEnabled is set. The output switch is
 * stored through the registry and exposed as a parameter field.
 */
#include "pool/VelaProtocol.h"

#include <QHostAddress>

#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "netif/SocketDrain.h"
#include "platform/Assertion.h"
#include "platform/Endian.h"
#include "platform/LogCategories.h"
#include "platform/SocketOptions.h"
#include "platform/Storage.h"
#include "tyx/TyxBoxes.h"

namespace vela {

VELA_CLASS_IMPL(TVelaPoolProtocol, TDmxEtherProtocol)

namespace {
// ShareAddress with ReuseAddressHint lets all sixteen sockets bind the same pool port.
constexpr auto kBindMode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
// Larger than any pool packet, which is at most 1036 bytes. Longer datagrams are cut to this size.
constexpr size_t kReceiveBufferSize = 2048;
const QString kOutputEnabled = QStringLiteral("OutputEnabled");
}  // namespace

// ---------------------------------------------------------------------------
// Construction

TVelaPoolProtocol::~TVelaPoolProtocol() { FreeSockets(); }

void TVelaPoolProtocol::InitObject() {
  TDmxEtherProtocol::InitObject();
  SetName(ProtocolName());
  EnsureOutArea(kPoolGroupCount, false);
  LoadSettings1();
}

// Only the options are kept. No socket opens until the net starts or something is sent.
TVelaPoolProtocol* TVelaPoolProtocol::Create(const TPoolNetOptions& Options) {
  auto* pool = SNew<TVelaPoolProtocol>();
  pool->fNetOptions = Options;
  return pool;
}

void TVelaPoolProtocol::SetTyxBoxes(TTyxBoxes* Value) { FTyxBoxes.Set(Value); }

// ---------------------------------------------------------------------------
// Sockets

void TVelaPoolProtocol::SetNetOptions(const TPoolNetOptions& Options) {
  // Sockets bound with the old port or interface are dropped, and fNetStarted is cleared. The next
  // DoStartNet or send reopens them with Options.
  FreeSockets();
  fNetOptions = Options;
}

QUdpSocket* TVelaPoolProtocol::ReceiveDmxSock(int Index) const {
  // Yields null for an index outside 0..15 and for a slot with no open socket.
  return Index >= 0 && Index < kPoolGroupCount ? fReceiveDmxSock[static_cast<size_t>(Index)].get() : nullptr;
}

void TVelaPoolProtocol::FreeSockets() {
  // Resetting a socket closes it and drops the readyRead connection that uses it as context.
  for (auto& socket : fReceiveDmxSock) socket.reset();
  fNetStarted = false;
}

// An open socket is reused. On failure the slot stays empty and fOpenErrorText tells why, so a
// later call tries again. The callers pass only indexes 0 to 15.
bool TVelaPoolProtocol::OpenSocket(int Index) {
  auto& slot = fReceiveDmxSock[static_cast<size_t>(Index)];
  if (slot) return true;
  auto socket = std::make_unique<QUdpSocket>();
  // Index i joins the group of net group i, since PoolGroupIndex(i) is i for 0 to 15.
  const QHostAddress group(PoolGroupAddress(Index));
  if (!socket->bind(QHostAddress::AnyIPv4, fNetOptions.Port, kBindMode)) {
    fOpenErrorText =
        QStringLiteral("cannot open the DMX pool port %1: %2").arg(fNetOptions.Port).arg(socket->errorString());
    return false;
  }
  // Each socket hears its own group only, so a datagram is handled once.
  ReceiveOnlyJoinedGroups(socket->socketDescriptor());
  const std::optional<QNetworkInterface>& iface = fNetOptions.Interface;
  // Without a chosen interface, joinMulticastGroup lets the system pick one.
  if (iface) socket->setMulticastInterface(*iface);
  const bool joined = iface ? socket->joinMulticastGroup(group, *iface) : socket->joinMulticastGroup(group);
  if (!joined) {
    fOpenErrorText = QStringLiteral("cannot join %1: %2").arg(group.toString(), socket->errorString());
    return false;
  }
  // The socket itself is the context, so the connection ends with the socket. Index is captured
  // rather than the socket pointer, so DrainSocket looks the slot up again.
  QObject::connect(socket.get(), &QUdpSocket::readyRead, socket.get(), [this, Index] { DrainSocket(Index); });
  slot = std::move(socket);
  return true;
}

bool TVelaPoolProtocol::DoStartNet() {
  fOpenErrorText.clear();
  bool ok = true;
  // The call comes before && ok, so every index is tried even after a failure, and fOpenErrorText
  // keeps the last failure. fNetStarted becomes true even if some sockets failed.
  for (int i = 0; i < kPoolGroupCount; ++i) ok = OpenSocket(i) && ok;
  fNetStarted = true;
  return ok;
}

void TVelaPoolProtocol::DrainSocket(int Index) {
  // Reads the socket at Index through DrainDatagrams and passes each datagram, with its sender, to
  // HandleDatagram.
  DrainDatagrams<kReceiveBufferSize>([this, Index] { return ReceiveDmxSock(Index); },
                                     [this](const TReceivedDatagram& datagram) {
                                       // No pool packet is that long; its start is still read as one.
                                       if (datagram.Oversized)
                                         qCDebug(lcPool, "datagram over %zu bytes from %s cut to that size",
                                                 kReceiveBufferSize,
                                                 qPrintable(QHostAddress(datagram.SourceIp).toString()));
                                       HandleDatagram(datagram.Bytes, datagram.SourceIp);
                                     });
}

// ---------------------------------------------------------------------------
// Receiving

void TVelaPoolProtocol::FillOutBlocks(uint8_t NetGroup, uint8_t Universe, std::span<const uint8_t> Levels) {
  TDmxArea* area = OutBlocks();
  if (!area) return;
  const int count = area->Numblocks();
  // Every block addressed to this net group and universe gets the levels, so two blocks on one
  // universe both follow it. index starts at 0 for each block.
  for (int i = 0; i < count; ++i) {
    TDmxBlock* block = area->Block(i);
    if (!block || block->NetGroup() != NetGroup || block->NetUniverse() != Universe) continue;
    int index = 0;
    block->CopyFromBuf(Levels, index);
  }
}

void TVelaPoolProtocol::HandleDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp) {
  // Other traffic on the pool's ports is not ours: dropped, with a trace.
  const auto drop = [&](const char* why) {
    qCDebug(lcPool, "dropped %zu bytes from %s: %s", Datagram.size(), qPrintable(QHostAddress(SourceIp).toString()),
            why);
  };
  // Fewer than two bytes hold no type word.
  if (Datagram.size() < 2) return drop("too short");
  switch (GetLE16(Datagram.data())) {
    case PT_FullUniverse:
      // The levels are taken straight from the datagram.
      if (Datagram.size() < kPoolFullSize) return drop("full universe too short");
      // Bytes 2 and 3 are the net group and universe, and the levels start at byte 5.
      // OnUniverseHeard runs before FillOutBlocks, so a block it has just addressed to this
      // universe already gets these levels.
      if (OnUniverseHeard) OnUniverseHeard(Datagram[2], Datagram[3]);
      fHeard.TakePoolLevels(HeardKey(Datagram[2], Datagram[3]), SourceIp, Datagram.subspan(5, kDmxChannels),
                            DeviceTicks());
      FillOutBlocks(Datagram[2], Datagram[3], Datagram.subspan(5, kDmxChannels));
      // Only type 3 datagrams reach the boxes, and they are passed whole.
      if (TTyxBoxes* boxes = TyxBoxes()) boxes->HandleDmxPoolIn(SourceIp, Datagram);
      SetIsDetected(true);
      return;
    case PT_CompressedUniverse: {
      // Parsing decodes the run-length coding into the 512 levels of packet->Levels.
      const std::optional<TPoolPacket> packet = ParsePoolPacket(Datagram);
      if (!packet) return drop("compressed universe malformed");
      if (OnUniverseHeard) OnUniverseHeard(packet->NetGroup, packet->Universe);
      fHeard.TakePoolLevels(HeardKey(packet->NetGroup, packet->Universe), SourceIp, packet->Levels, DeviceTicks());
      FillOutBlocks(packet->NetGroup, packet->Universe, packet->Levels);
      SetIsDetected(true);
      return;
    }
    // Type 9 and every unknown type end up here.
    default: return drop("not a universe the pool takes");
  }
}

// ---------------------------------------------------------------------------
// Sending

bool TVelaPoolProtocol::SendLevels(uint32_t Destination, bool Compress, int NetGroup, int Universe, int Start,
                                   std::span<const uint8_t> Levels) {
  // Nothing goes out while output is off, to address 0, or with no levels. The caller learns of it
  // through false.
  if (!FOutputEnabled || Destination == 0 || Levels.empty()) return false;
  // Socket 0, which also listens to net group 0, does all sending and opens here on first use.
  if (!OpenSocket(0)) return false;
  TPoolPacketBuffer packet;
  // Exactly 512 levels make a whole-universe packet, type 10 or type 3. Any other count goes as
  // type 9 from Start, cut to 512 by PackPartUniverse.
  const size_t size = Levels.size() == kDmxChannels
                          ? PackUniverse(packet, NetGroup, Universe, Start, Levels.first<kDmxChannels>(), Compress)
                          : PackPartUniverse(packet, NetGroup, Universe, Start, Levels);
  fReceiveDmxSock[0]->writeDatagram(reinterpret_cast<const char*>(packet.data()), static_cast<qint64>(size),
                                    QHostAddress(Destination), fNetOptions.Port);
  // True and the count in fDatagramsSent follow once the datagram is handed to writeDatagram,
  // whatever writeDatagram returns.
  ++fDatagramsSent;
  return true;
}

bool TVelaPoolProtocol::DoSendDmx(int NetGroup, int Universe, std::span<const uint8_t> Levels, TCustomTyxBox* Box,
                                  int Start) {
  // A box knows itself whether it takes compressed data; for a group the
  // manager knows whether any box in it does not.
  TTyxBoxes* boxes = TyxBoxes();
  // With no box manager, compression is on. With one and no box, CompressedAllowed decides for the
  // whole group.
  const bool compress = Box ? Box->CanCompressed() : !boxes || boxes->CompressedAllowed();
  const uint32_t destination = Box ? Box->IP() : PoolGroupAddress(NetGroup);
  return SendLevels(destination, compress, NetGroup, Universe, Start, Levels);
}

bool TVelaPoolProtocol::SendDmxToBox(TTyxBox& Box, int NetGroup, int Universe, int StartOffset,
                                     std::span<const uint8_t> Levels) {
  // StartOffset becomes the Start of the packet.
  return DoSendDmx(NetGroup, Universe, Levels, &Box, StartOffset);
}

void TVelaPoolProtocol::SendDmx(TDmxArea* Blocks, int PortId, uint32_t TargetIp) {
  // PortId is the block's index in Blocks. An index out of range or a null block sends nothing.
  if (!Blocks || PortId < 0 || PortId >= Blocks->Numblocks()) return;
  TDmxBlock* block = Blocks->Block(PortId);
  if (!block) return;
  // The assertion holds the block to at most 512 levels, the most one packet carries.
  VelaAssert(block->BlockSize() <= kDmxChannels, QStringLiteral("Assertion failure"),
             QStringLiteral("tyxbox/VelaProtocol"));
  // A block of 512 levels becomes a whole-universe packet. A shorter block goes as a type 9 from
  // index 0.
  const std::span<const uint8_t> levels(block->Levels().data(), block->BlockSize());
  if (TargetIp == 0) {
    // With no target, the block goes to its net group's multicast group through DoSendDmx.
    DoSendDmx(block->NetGroup(), block->NetUniverse(), levels, nullptr, 0);
    return;
  }
  // A target of the wrapper: its own copy by unicast, compressed only for a
  // box known to take it (by its own firmware, a WAN box too); a receiver
  // that no box stands for gets plain data.
  TTyxBoxes* boxes = TyxBoxes();
  // Without a box manager, the target gets plain levels.
  SendLevels(TargetIp, boxes && boxes->CompressedAllowedTo(TargetIp), block->NetGroup(), block->NetUniverse(), 0,
             levels);
}

// ---------------------------------------------------------------------------
// Output switch and settings

void TVelaPoolProtocol::SetOutputEnabled(bool Value) {
  // Setting the value it already has does nothing, so nothing is signalled or stored.
  if (Value == FOutputEnabled) return;
  FOutputEnabled = Value;
  if (Value) {
    // Switching on opens socket 0 at once, so a bind or join failure shows in fOpenErrorText
    // before anything is sent.
    OpenSocket(0);
  } else if (!fNetStarted && Subcount() <= 0) {
    // Only a socket opened for sending goes; the receivers of a started net keep listening.
    FreeSockets();
  }
  // Each real change is announced as a field change and then stored.
  SetDataChanged(FK_Bool, PPF_OutputEnabled, true);
  StoreSettings();
}

void TVelaPoolProtocol::LoadFromRegistry(TVelaStorage& Key) {
  TDmxEtherProtocol::LoadFromRegistry(Key);
  // The sockets open when the net starts or something is sent, with the
  // interface chosen by then.
  FOutputEnabled = Key.ReadInteger(kOutputEnabled, 0) != 0;
}

void TVelaPoolProtocol::StoreToRegistry(TVelaStorage& Key) {
  TDmxEtherProtocol::StoreToRegistry(Key);
  // Stored as 1 or 0 and read back with 0 as the default, so a missing key means output off.
  Key.WriteInteger(kOutputEnabled, FOutputEnabled ? 1 : 0);
}

bool TVelaPoolProtocol::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  // The comma expression stores the field's address and returns true.
  if (FieldKind == FK_Bool && FieldId == PPF_OutputEnabled) return Ptr = &FOutputEnabled, true;
  return TDmxEtherProtocol::GetFieldPointer(FieldKind, FieldId, Ptr);
}

void TVelaPoolProtocol::SetFieldValue(TSFieldKind FieldKind, uint32_t FieldId, const void* Data, bool AsIncrement) {
  if (Data && FieldKind == FK_Bool && FieldId == PPF_OutputEnabled) {
    // Data is read as one byte, where nonzero means on. Going through SetOutputEnabled opens or
    // frees sockets and stores the setting, instead of only writing the field.
    SetOutputEnabled(*static_cast<const uint8_t*>(Data) != 0);
    return;
  }
  TDmxEtherProtocol::SetFieldValue(FieldKind, FieldId, Data, AsIncrement);
}

uint16_t TVelaPoolProtocol::DefaultPDef(TLParamDef& Arr, TParamsOpt& Opt) {
  int n = TDmxEtherProtocol::DefaultPDef(Arr, Opt) - 1;
  // Output Enabled is added as a check box after the base protocol's parameters.
  AddArrData(Arr, n, FK_Bool, PPF_OutputEnabled, QStringLiteral("Output Enabled"), 90,
             TLpEditModes{LPE_Edit, LPE_CheckBox}, {}, {}, nullptr);
  return static_cast<uint16_t>(n + 1);
}

}  // namespace vela
