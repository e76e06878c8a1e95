// DMX pool decoder: any datagram parses (or is refused) without reading or
// writing outside its bytes or the 512 levels, the receiver of the pool
// protocol takes it the same way, and the run-length coding of any levels
// decodes back to them.
#include <QObject>
#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "pool/VelaPoolPackets.h"
#include "pool/VelaProtocol.h"

using namespace vela;

namespace {

// A pool protocol without sockets whose out blocks listen to universe 1 of every group.
TVelaPoolProtocol& Receiver() {
  static TVelaPoolProtocol* pool = [] {
    TVelaPoolProtocol* p = TVelaPoolProtocol::Create();
    for (int i = 0; i < p->OutBlocks()->Numblocks(); ++i) {
      TDmxBlock* block = p->OutBlocks()->Block(i);
      block->SetEnabled(true);
      block->SetNetGroup(static_cast<uint16_t>(i));
      block->SetNetUniverse(1);
    }
    return p;
  }();
  return *pool;
}

void CheckPacket(std::span<const uint8_t> Datagram) {
  const std::optional<TPoolPacket> packet = ParsePoolPacket(Datagram);
  const size_t size = Datagram.size();
  const uint16_t type = size >= 2 ? static_cast<uint16_t>(Datagram[0] | (Datagram[1] << 8)) : 0;
  const bool known = (type == PT_FullUniverse && size >= kPoolFullSize) ||
                     (type == PT_CompressedUniverse && size >= kPoolCompressedHeaderSize) ||
                     (type == PT_PartUniverse && size >= kPoolPartHeaderSize);
  VELA_FUZZ_CHECK(packet.has_value() == known);
  if (!packet) return;
  VELA_FUZZ_CHECK(packet->Type == type && packet->NetGroup == Datagram[2] && packet->Universe == Datagram[3]);
  if (type == PT_FullUniverse)
    VELA_FUZZ_CHECK(std::equal(packet->Levels.begin(), packet->Levels.end(), Datagram.begin() + 5));
  if (type == PT_PartUniverse) {
    // What a part carries lies inside the datagram and inside the universe, the rest stays zero.
    const size_t start = std::min<size_t>(packet->Start, kDmxChannels);
    VELA_FUZZ_CHECK(packet->Count <= size - kPoolPartHeaderSize && start + packet->Count <= kDmxChannels);
    VELA_FUZZ_CHECK(std::equal(packet->Levels.begin() + static_cast<std::ptrdiff_t>(start),
                               packet->Levels.begin() + static_cast<std::ptrdiff_t>(start + packet->Count),
                               Datagram.begin() + kPoolPartHeaderSize));
    VELA_FUZZ_CHECK(std::all_of(packet->Levels.begin(), packet->Levels.begin() + static_cast<std::ptrdiff_t>(start),
                                [](uint8_t l) { return l == 0; }));
  }
}

void CheckCoding(std::span<const uint8_t> Data) {
  // The input's bytes as tokens, into a buffer of exactly the size asked for.
  const size_t room = Data.empty() ? 0 : Data[0] * 3u % (kDmxChannels + 1);
  std::vector<uint8_t> levels(room);
  VELA_FUZZ_CHECK(RunLengthDecode(Data, levels) <= room);

  // The input's bytes as levels (at most 512), encoded into exactly the room the coding may take.
  const std::span<const uint8_t> input = Data.first(std::min<size_t>(Data.size(), kDmxChannels));
  std::vector<uint8_t> encoded(2 * input.size());
  const size_t size = RunLengthEncode(input, encoded);
  VELA_FUZZ_CHECK(size <= encoded.size());
  std::vector<uint8_t> back(input.size());
  VELA_FUZZ_CHECK(RunLengthDecode(std::span(encoded.data(), size), back) == input.size());
  VELA_FUZZ_CHECK(std::equal(back.begin(), back.end(), input.begin()));

  // A whole universe goes out in a packet that reads back to it.
  TDmxOneBlock universe{};
  std::copy(input.begin(), input.end(), universe.begin());
  TPoolPacketBuffer buffer;
  const size_t packed = PackUniverse(buffer, 1, 2, 0, universe, true);
  const std::optional<TPoolPacket> packet = ParsePoolPacket(std::span(buffer.data(), packed));
  VELA_FUZZ_CHECK(packet && packet->Levels == universe);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  const std::span<const uint8_t> datagram(Data, Size);
  CheckPacket(datagram);
  CheckCoding(datagram);
  // The receiver, as a socket would hand it the datagram.
  Receiver().HandleDatagram(datagram, 0x7F00000A);
  return 0;
}
