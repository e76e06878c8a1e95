// Streaming ACN parser: any datagram parses (or is refused with a reason)
// without reading outside its bytes; what is taken lies inside the datagram,
// keeps to the limits of its fields and packs back to a packet that parses to
// the same fields. The Streaming ACN protocol object takes the same datagram
// and drops exactly what the parser refuses.
#include <algorithm>
#include <array>
#include <vector>

#include "FuzzSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "ethernet/E131Packets.h"
#include "ethernet/SacnProtocol.h"

using namespace vela;

namespace {

bool Inside(std::span<const uint8_t> Part, std::span<const uint8_t> Whole) {
  return Part.empty() || (Part.data() >= Whole.data() && Part.data() + Part.size() <= Whole.data() + Whole.size());
}

void CheckData(const TE131Packet& Packet, std::span<const uint8_t> Datagram) {
  VELA_FUZZ_CHECK(Packet.Slots.size() <= kE131MaxSlots && Packet.Slots.size() + kE131DataHeaderSize == Datagram.size());
  VELA_FUZZ_CHECK(Packet.Priority <= kSacnMaxPriority);
  VELA_FUZZ_CHECK(Packet.Universe >= kSacnMinUniverse && Packet.Universe <= kSacnMaxUniverse);
  std::array<uint8_t, kE131DataMaxSize> out;
  const size_t size = PackE131Data(out, Packet);
  TE131Packet back;
  VELA_FUZZ_CHECK(ParseE131(std::span(out.data(), size), back) == TE131Drop::None);
  VELA_FUZZ_CHECK(back.Universe == Packet.Universe && back.Sequence == Packet.Sequence &&
                  back.Options == Packet.Options && back.Cid == Packet.Cid);
  VELA_FUZZ_CHECK(std::equal(Packet.Slots.begin(), Packet.Slots.end(), back.Slots.begin(), back.Slots.end()));
}

void CheckDiscovery(const TE131Packet& Packet) {
  VELA_FUZZ_CHECK(Packet.UniverseCount() <= kE131DiscoveryMaxUniverses && Packet.Page <= Packet.LastPage);
  std::vector<uint16_t> universes;
  for (size_t i = 0; i < Packet.UniverseCount(); ++i) universes.push_back(Packet.ListedUniverse(i));
  std::array<uint8_t, kE131DiscoveryMaxSize> out;
  const size_t size = PackE131Discovery(out, Packet, universes);
  TE131Packet back;
  VELA_FUZZ_CHECK(ParseE131(std::span(out.data(), size), back) == TE131Drop::None);
  VELA_FUZZ_CHECK(back.UniverseCount() == universes.size());
}

// A protocol object without sockets whose out blocks take universes 1 and 58.
TSacnProtocol& Receiver() {
  static TSacnProtocol* protocol = [] {
    TSacnProtocol* p = TSacnProtocol::Create();
    p->WatchUniverse(1);
    p->WatchUniverse(58);
    return p;
  }();
  return *protocol;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  const std::span<const uint8_t> datagram(Data, Size);
  TE131Packet packet;
  const bool taken = ParseE131(datagram, packet) == TE131Drop::None;
  // The receiver drops exactly what the parser refuses.
  const uint64_t dropped = Receiver().DroppedDatagrams();
  Receiver().HandleDatagram(datagram, 0x7F00000A);
  VELA_FUZZ_CHECK(Receiver().DroppedDatagrams() == dropped + (taken ? 0 : 1));
  if (!taken) return 0;
  VELA_FUZZ_CHECK(Inside(packet.SourceName, datagram) && packet.SourceName.size() <= kE131SourceNameSize);
  VELA_FUZZ_CHECK(Inside(packet.Slots, datagram) && Inside(packet.UniverseList, datagram));
  switch (packet.Kind) {
    case TE131Kind::Data: CheckData(packet, datagram); break;
    case TE131Kind::Discovery: CheckDiscovery(packet); break;
    case TE131Kind::Sync: VELA_FUZZ_CHECK(Size == kE131SyncSize); break;
  }
  return 0;
}
