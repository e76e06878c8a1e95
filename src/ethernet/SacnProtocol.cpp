/*
 * Implements the Streaming ACN object on top of the shared receiver. It packs outgoing E1.31 data
 * packets for the pacer's streams, and it manages the multicast memberships that let the sockets
 * hear each watched universe. It also turns parsed incoming packets into source data and block
 * levels. Memberships are spread over sockets, at most kMaxMembershipsPerSocket each, and JoinOn,
 * LeaveUniverse and SocketsClosed keep fMemberships and fMembershipCount in step. Version,
 * priority and the CID are settings: the setters store them, and the registry functions load and
 * save them with range checks.
 */
#include "ethernet/SacnProtocol.h"

#include <QHostAddress>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>

#include "dmx/DmxBlock.h"
#include "framework/sstreams.h"
#include "platform/LogCategories.h"
#include "platform/Storage.h"

namespace vela {

VELA_CLASS_IMPL(TSacnProtocol, TDmxEtherReceiver)

namespace {
const QString kVersion = QStringLiteral("Version");
const QString kPriority = QStringLiteral("Priority");
const QString kCid = QStringLiteral("CID");
constexpr int kMaxPriority = 200;
constexpr int kSourceNameBytes = 63;  // and the terminating zero
constexpr int kVersionCount = 2;
}  // namespace

QString SacnVersionText(int Version) {
  switch (Version) {
    case SV_E131: return QStringLiteral("E1.31");
    case SV_Draft: return QStringLiteral("E1.31-Draft");
    default: return QStringLiteral("??");
  }
}

TSacnProtocol::TSacnProtocol() : TDmxEtherReceiver(TDataProtocol::Sacn) {}

// Ended here, while virtual calls still reach this class. From the base destructor they would
// reach TDmxEtherReceiver's PackLevels and ClosingPackets, which send nothing.
TSacnProtocol::~TSacnProtocol() { StopSending(); }

void TSacnProtocol::InitObject() {
  TDmxEtherReceiver::InitObject();
  SetName(ProtocolName());
  EnsureOutArea(kEtherOutputBlocks, false);
  LoadSettings1();
}

// Only sets the options; no socket is opened here, and the network stays stopped until it is
// started.
TSacnProtocol* TSacnProtocol::Create(const TEtherReceiveOptions& Options) {
  auto* protocol = SNew<TSacnProtocol>();
  protocol->SetNetOptions(Options);
  return protocol;
}

// Values past SV_Draft and the current value are ignored, so only a real change is marked and
// stored.
void TSacnProtocol::SetVersion(uint8_t Value) {
  if (Value >= kVersionCount || Value == fVersion) return;
  fVersion = Value;
  SetDataChanged(FK_ByteKind, SPF_Version, true);
  StoreSettings();
}

// A priority above kMaxPriority is ignored without any report.
void TSacnProtocol::SetPriority(uint8_t Value) {
  if (Value > kMaxPriority || Value == fPriority) return;
  fPriority = Value;
  SetDataChanged(FK_ByteKind, SPF_Priority, true);
  StoreSettings();
}

// Made on first use from a random UUID's 16 RFC 4122 bytes and stored at once, so later sessions
// send the same CID. LoadFromRegistry fills it beforehand when the settings hold one.
const TCid& TSacnProtocol::Cid() {
  if (!fCidMade) {
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    std::copy_n(bytes.begin(), fCid.size(), fCid.begin());
    fCidMade = true;
    StoreSettings();
  }
  return fCid;
}

QByteArray TSacnProtocol::SourceName() {
  QByteArray name = QStringLiteral("Vela Device Browser %1").arg(QSysInfo::machineHostName()).trimmed().toUtf8();
  // Cut at a character's start, so the name stays valid UTF-8.
  int size = std::min<int>(name.size(), kSourceNameBytes);
  while (size > 0 && size < name.size() && (static_cast<uint8_t>(name[size]) & 0xC0) == 0x80) --size;
  // Example: the name is 70 bytes and byte 63 continues a two-byte character that starts at byte
  // 62. Size backs off to 62, and that character is dropped whole.
  name.truncate(size);
  return name;
}

size_t TSacnProtocol::PackLevels(std::span<uint8_t> Out, uint16_t Universe, uint8_t Sequence,
                                 std::span<const uint8_t> Levels, bool Closing) {
  // Made on the first packet and reused after that, so a later change of host name is not picked
  // up.
  if (fSourceName.isEmpty()) fSourceName = SourceName();
  TE131Packet packet;
  packet.Kind = TE131Kind::Data;
  packet.Cid = Cid();
  packet.SourceName = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(fSourceName.constData()),
                                               static_cast<size_t>(fSourceName.size()));
  packet.Priority = fPriority;
  packet.Sequence = Sequence;
  // Closing packets carry the stream-terminated option and still carry the levels.
  packet.Options = Closing ? uint8_t{E131O_StreamTerminated} : uint8_t{0};
  packet.Universe = Universe;
  packet.StartCode = 0;
  packet.Slots = Levels;
  // The size PackE131Data reports is the packet's length; 0 means nothing goes out.
  return PackE131Data(Out, packet);
}

// ---------------------------------------------------------------------------
// Memberships

bool TSacnProtocol::JoinOn(size_t SocketIndex, uint16_t Universe, QString& Error) {
  // EnsureSocket reports its own failure, and its text is passed back through Error.
  QUdpSocket* socket = EnsureSocket(SocketIndex);
  if (!socket) {
    Error = NetErrorText();
    return false;
  }
  // Grows the count vector so that it covers a newly opened socket index.
  if (fMembershipCount.size() <= SocketIndex) fMembershipCount.resize(SocketIndex + 1, 0);
  const QHostAddress group(SacnMulticastAddress(Universe));
  const std::optional<QNetworkInterface> iface = MembershipInterface();
  // Joins on the configured interface, or leaves the choice to the system when MembershipInterface
  // gives none.
  if (!(iface ? socket->joinMulticastGroup(group, *iface) : socket->joinMulticastGroup(group))) {
    Error = socket->errorString();
    return false;
  }
  // Recorded only after a successful join, so both tables describe what the system accepted.
  fMemberships[Universe] = SocketIndex;
  ++fMembershipCount[SocketIndex];
  return true;
}

bool TSacnProtocol::JoinUniverse(uint16_t Universe) {
  // A universe outside kSacnMinUniverse..kSacnMaxUniverse is refused without a report. A universe
  // already joined returns true without being counted twice.
  if (Universe < kSacnMinUniverse || Universe > kSacnMaxUniverse) return false;
  if (fMemberships.count(Universe)) return true;
  // A new attempt clears the old refusal; it is set again below if this attempt fails too.
  fRefused.erase(Universe);
  // Picks the first open socket with fewer than kMaxMembershipsPerSocket, else the next index,
  // which JoinOn opens. Example: sockets 0 and 1 hold 20 each, so index is 2 and a third socket
  // opens.
  size_t index = fMembershipCount.size();
  for (size_t i = 0; i < fMembershipCount.size(); ++i)
    if (fMembershipCount[i] < kMaxMembershipsPerSocket && Socket(static_cast<int>(i))) {
      index = i;
      break;
    }
  QString error;
  // A retry on a new socket is tried only when the chosen socket already held memberships, because
  // a failure on an empty socket cannot come from the per-socket limit.
  if (JoinOn(index, Universe, error)) return true;
  // The system may allow fewer memberships a socket than 20: one more socket.
  if (index < fMembershipCount.size() && fMembershipCount[index] > 0 &&
      JoinOn(fMembershipCount.size(), Universe, error))
    return true;
  // Both attempts failed. The last error is kept per universe for RefusedUniverses and is also
  // reported.
  fRefused[Universe] = error;
  ReportNetError(QStringLiteral("cannot join %1 for sACN universe %2: %3")
                     .arg(QHostAddress(SacnMulticastAddress(Universe)).toString())
                     .arg(Universe)
                     .arg(error));
  return false;
}

void TSacnProtocol::LeaveUniverse(uint16_t Universe) {
  // Also forgets a refusal, so an unwatched universe leaves RefusedUniverses.
  fRefused.erase(Universe);
  const auto found = fMemberships.find(Universe);
  if (found == fMemberships.end()) return;
  const size_t index = found->second;
  fMemberships.erase(found);
  // The count drops even when the socket is already gone.
  if (index < fMembershipCount.size()) --fMembershipCount[index];
  QUdpSocket* socket = Socket(static_cast<int>(index));
  if (!socket) return;
  const QHostAddress group(SacnMulticastAddress(Universe));
  const std::optional<QNetworkInterface> iface = MembershipInterface();
  if (iface)
    socket->leaveMulticastGroup(group, *iface);
  else
    socket->leaveMulticastGroup(group);
}

// Closing the sockets ended every membership, so both tables empty and the next join starts at
// socket 0. Refusals are kept.
void TSacnProtocol::SocketsClosed() {
  fMemberships.clear();
  fMembershipCount.clear();
}

int TSacnProtocol::SocketOfUniverse(uint16_t Universe) const {
  const auto found = fMemberships.find(Universe);
  return found == fMemberships.end() ? -1 : static_cast<int>(found->second);
}

std::vector<uint16_t> TSacnProtocol::RefusedUniverses() const {
  std::vector<uint16_t> universes;
  // fRefused is a std::map, so the universes come out ascending.
  for (const auto& [universe, error] : fRefused) universes.push_back(universe);
  return universes;
}

// ---------------------------------------------------------------------------
// Receiving

void TSacnProtocol::Drop(TE131Drop Reason, std::span<const uint8_t> Datagram, uint32_t SourceIp) {
  // Counted twice: per reason for Drops, and in the base class total. The drop is also logged at
  // debug level.
  ++fDrops[static_cast<size_t>(Reason)];
  CountDropped();
  qCDebug(lcEthernet, "sACN: dropped %zu bytes from %s: %s", Datagram.size(),
          qPrintable(QHostAddress(SourceIp).toString()), E131DropText(Reason));
}

void TSacnProtocol::HandleDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp) {
  TE131Packet packet;
  if (const TE131Drop drop = ParseE131(Datagram, packet); drop != TE131Drop::None)
    return Drop(drop, Datagram, SourceIp);
  // Its own packets, looped back from a group it sends to.
  if (fCidMade && packet.Cid == fCid && packet.Kind != TE131Kind::Sync) return CountIgnored();
  switch (packet.Kind) {
    case TE131Kind::Data:
      // TakeSacnData gives the universe data to show, or null, in which case no block changes.
      // Either way, any parsed data packet marks the protocol as detected.
      if (const TUniverseData* universe = Sources().TakeSacnData(packet, SourceIp, DeviceTicks()))
        FillBlocks(*universe);
      SetIsDetected(true);
      return;
    // Discovery lists only feed the source table and change no block.
    case TE131Kind::Discovery: Sources().TakeSacnDiscovery(packet, DeviceTicks()); return;
    case TE131Kind::Sync: CountIgnored(); return;
  }
}

// ---------------------------------------------------------------------------
// Addressing, fields and settings

std::optional<uint16_t> TSacnProtocol::UniverseOfBlock(const TDmxBlock& Block) const {
  const uint16_t universe = Block.NetUniverse();
  // Only group 0 maps to a universe. A block in another group, or outside the sACN range, has no
  // universe here.
  if (Block.NetGroup() != 0 || universe < kSacnMinUniverse || universe > kSacnMaxUniverse) return std::nullopt;
  return universe;
}

// The net (group) field accepts only 0, and the universe field accepts the sACN range. Universes
// are shown as counted, not from one.
bool TSacnProtocol::ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) {
  DisplayFromOne = false;
  Min = IsNet ? 0 : kSacnMinUniverse;
  Max = IsNet ? 0 : kSacnMaxUniverse;
  return Value >= Min && Value <= Max;
}

bool TSacnProtocol::GetFieldPointer(TSFieldKind FieldKind, uint32_t FieldId, void*& Ptr) {
  // Version and priority are exposed to the field system as bytes by address; every other field
  // goes to the base class.
  if (FieldKind == FK_ByteKind && FieldId == SPF_Version) return Ptr = &fVersion, true;
  if (FieldKind == FK_ByteKind && FieldId == SPF_Priority) return Ptr = &fPriority, true;
  return TDmxEtherReceiver::GetFieldPointer(FieldKind, FieldId, Ptr);
}

QString TSacnProtocol::FF(TSFieldKind AFkind, uint32_t AFid, int Param1, int Param2) {
  if (AFkind == FK_ByteKind && AFid == SPF_Version) return SacnVersionText(fVersion);
  if (AFkind == FK_ByteKind && AFid == SPF_Priority) return QString::number(fPriority);
  return TDmxEtherReceiver::FF(AFkind, AFid, Param1, Param2);
}

QString TSacnProtocol::FC(TSFieldKind AFkind, uint32_t AFid, int index, int32_t& DataId) {
  if (AFkind == FK_ByteKind && AFid == SPF_Version) {
    // A negative index asks for the text of DataId. An index at kVersionCount or beyond ends the
    // choice list with an empty string.
    if (index < 0) return SacnVersionText(DataId);
    if (index >= kVersionCount) return QString();
    DataId = index;
    return SacnVersionText(index);
  }
  return TDmxEtherReceiver::FC(AFkind, AFid, index, DataId);
}

void TSacnProtocol::Storedata(TSWriter& Writer) {
  TDmxEtherReceiver::Storedata(Writer);
  // Only the version follows the base data in the stream, and Loaddata reads it back in the same
  // order. Priority and CID live only in the registry.
  Writer.WriteByte(fVersion);
}

void TSacnProtocol::Loaddata(TSReader& Reader) {
  TDmxEtherReceiver::Loaddata(Reader);
  const uint8_t version = Reader.ReadByte();
  // An out-of-range byte falls back to E1.31 rather than failing the load.
  fVersion = version < kVersionCount ? version : uint8_t{SV_E131};
}

void TSacnProtocol::LoadFromRegistry(TVelaStorage& Key) {
  TDmxEtherReceiver::LoadFromRegistry(Key);
  // Missing or out-of-range values fall back to E1.31 and to the default priority.
  const int version = Key.ReadInteger(kVersion, SV_E131);
  fVersion = version >= 0 && version < kVersionCount ? static_cast<uint8_t>(version) : uint8_t{SV_E131};
  const int priority = Key.ReadInteger(kPriority, kSacnDefaultPriority);
  fPriority = priority >= 0 && priority <= kMaxPriority ? static_cast<uint8_t>(priority) : kSacnDefaultPriority;
  // A CID that does not read as one is made anew when it is needed.
  const QUuid cid(Key.ReadString(kCid, QString()));
  // When no valid CID is stored, fCid is left as it is and Cid() makes one on demand.
  fCidMade = !cid.isNull();
  if (fCidMade) {
    const QByteArray bytes = cid.toRfc4122();
    std::copy_n(bytes.begin(), fCid.size(), fCid.begin());
  }
}

void TSacnProtocol::StoreToRegistry(TVelaStorage& Key) {
  TDmxEtherReceiver::StoreToRegistry(Key);
  Key.WriteInteger(kVersion, fVersion);
  Key.WriteInteger(kPriority, fPriority);
  // Written only once made, as UUID text without braces, which LoadFromRegistry parses back
  // through QUuid.
  if (fCidMade) {
    const QByteArray bytes(reinterpret_cast<const char*>(fCid.data()), static_cast<qsizetype>(fCid.size()));
    Key.WriteString(kCid, QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces));
  }
}

}  // namespace vela
