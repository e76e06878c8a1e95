/*
 * Receives and sends Art-Net for one protocol object. HandleDatagram sorts each datagram by its
 * opcode: ArtDmx levels go through Sources() into the blocks, ArtPollReplies name their node and
 * are passed on to OnPollReply, and the rest is counted as ignored or dropped by reason. Outgoing
 * levels are packed into ArtDmx by PackLevels, addressed by the Port-Address that UniverseOfBlock
 * and AddressOf map to and from a block's net group and net universe.
 */
#include "ethernet/ArtNetProtocol.h"

#include <QHostAddress>
#include <algorithm>
#include <array>

#include "dmx/DmxBlock.h"
#include "platform/LogCategories.h"

namespace vela {

VELA_CLASS_IMPL(TArtNetProtocol, TDmxEtherReceiver)

TArtNetProtocol::TArtNetProtocol() : TDmxEtherReceiver(TDataProtocol::ArtNet) {}

void TArtNetProtocol::InitObject() {
  TDmxEtherReceiver::InitObject();
  SetName(ProtocolName());
  EnsureOutArea(kEtherOutputBlocks, false);
  LoadSettings1();
}

TArtNetProtocol* TArtNetProtocol::Create(const TEtherReceiveOptions& Options) {
  auto* protocol = SNew<TArtNetProtocol>();
  protocol->SetNetOptions(Options);
  return protocol;
}

std::optional<uint16_t> TArtNetProtocol::UniverseOfBlock(const TDmxBlock& Block) const {
  // A group above 127 or a net universe above 255 cannot fit in the Port-Address; group 3 with net
  // universe 0x12 gives 0x0312.
  if (Block.NetGroup() > 0x7F || Block.NetUniverse() > 0xFF) return std::nullopt;
  return static_cast<uint16_t>((Block.NetGroup() << 8) | Block.NetUniverse());
}

void TArtNetProtocol::AddressOf(uint16_t Universe, uint16_t& NetGroup, uint16_t& NetUniverse) const {
  // The universe is masked with kArtMaxPortAddress first; 0x0312 splits into group 3 and net
  // universe 0x12.
  NetGroup = static_cast<uint16_t>((Universe & kArtMaxPortAddress) >> 8);
  NetUniverse = static_cast<uint16_t>(Universe & 0xFF);
}

bool TArtNetProtocol::ValidateNetUniverse(bool IsNet, int Value, bool& DisplayFromOne, int& Max, int& Min) {
  DisplayFromOne = false;
  Min = 0;
  Max = IsNet ? 0x7F : 0xFF;
  return Value >= Min && Value <= Max;
}

size_t TArtNetProtocol::PackLevels(std::span<uint8_t> Out, uint16_t Universe, uint8_t Sequence,
                                   std::span<const uint8_t> Levels, bool /*Closing*/) {
  // ArtDmx carries an even number of levels, at least two.
  std::array<uint8_t, 512> even{};
  // Levels beyond 512 are cut off; when there are fewer, the rest of the array stays zero.
  const size_t count = std::min<size_t>(Levels.size(), even.size());
  std::copy_n(Levels.begin(), count, even.begin());
  TArtDmx dmx;
  dmx.Sequence = Sequence;
  dmx.PortAddress = Universe;
  // An odd count is rounded up with the zero that follows it, so 5 levels send 6, and 0 or 1 level
  // sends 2.
  dmx.Levels = std::span<const uint8_t>(even.data(), std::max<size_t>(2, count + count % 2));
  return PackArtDmx(Out, dmx);
}

std::optional<uint32_t> TArtNetProtocol::DefaultDestination(uint16_t /*Universe*/) const {
  bool ok = false;
  const uint32_t ip = QHostAddress(SendToIp()).toIPv4Address(&ok);
  if (!ok || ip == 0) return std::nullopt;
  return ip;
}

void TArtNetProtocol::Drop(TArtDrop Reason, std::span<const uint8_t> Datagram, uint32_t SourceIp) {
  // Counted for this reason and in the receiver's total before it is logged.
  ++fDrops[static_cast<size_t>(Reason)];
  CountDropped();
  qCDebug(lcEthernet, "Art-Net: dropped %zu bytes from %s: %s", Datagram.size(),
          qPrintable(QHostAddress(SourceIp).toString()), ArtDropText(Reason));
}

void TArtNetProtocol::HandleDatagram(std::span<const uint8_t> Datagram, uint32_t SourceIp) {
  TArtDrop drop = TArtDrop::None;
  // ArtNetOpCode may set drop itself; that reason then reaches Drop through the default branch.
  switch (ArtNetOpCode(Datagram, drop)) {
    case AOP_Dmx: {
      TArtDmx dmx;
      if ((drop = ParseArtDmx(Datagram, dmx)) != TArtDrop::None) break;
      // Blocks are filled only when Sources() hands back a universe; the object counts as detected
      // in either case.
      if (const TUniverseData* universe = Sources().TakeArtDmx(dmx, SourceIp, DeviceTicks())) FillBlocks(*universe);
      SetIsDetected(true);
      return;
    }
    case AOP_PollReply: {
      TArtPollReply reply;
      if ((drop = ParseArtPollReply(Datagram, reply)) != TArtDrop::None) break;
      // The node is named by its short name, or by its long one when the short one is empty,
      // before OnPollReply sees the reply.
      Sources().NameArtNetNode(SourceIp, reply.ShortName.isEmpty() ? reply.LongName : reply.ShortName);
      if (OnPollReply) OnPollReply(SourceIp, reply);
      return;
    }
    case AOP_Poll: {
      // Some controller asks the nodes; nothing to answer from here.
      TArtPoll poll;
      if ((drop = ParseArtPoll(Datagram, poll)) != TArtDrop::None) break;
      CountIgnored();
      return;
    }
    default:
      // An unknown opcode with no drop reason is only counted as ignored.
      if (drop == TArtDrop::None) return CountIgnored();
  }
  // Each parse failure breaks out of the switch and ends here with its reason.
  Drop(drop, Datagram, SourceIp);
}

}  // namespace vela
