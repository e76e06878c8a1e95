// Art-Net parsers: any datagram parses (or is refused with a reason) without
// reading outside its bytes; what is taken lies inside the datagram and
// packs back to a packet that parses to the same fields. The Art-Net protocol
// object takes the same datagram as its socket would hand it over.
#include <algorithm>
#include <array>

#include "FuzzSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "ethernet/ArtNetPackets.h"
#include "ethernet/ArtNetProtocol.h"

using namespace vela;

namespace {

bool Inside(std::span<const uint8_t> Part, std::span<const uint8_t> Whole) {
  return Part.empty() || (Part.data() >= Whole.data() && Part.data() + Part.size() <= Whole.data() + Whole.size());
}

void CheckDmx(std::span<const uint8_t> Datagram) {
  TArtDmx dmx;
  if (ParseArtDmx(Datagram, dmx) != TArtDrop::None) return;
  VELA_FUZZ_CHECK(Inside(dmx.Levels, Datagram));
  VELA_FUZZ_CHECK(!dmx.Levels.empty() && dmx.Levels.size() <= 512 && dmx.PortAddress <= kArtMaxPortAddress);
  std::array<uint8_t, kArtDmxMaxSize> out;
  const size_t size = PackArtDmx(out, dmx);
  TArtDmx back;
  VELA_FUZZ_CHECK(ParseArtDmx(std::span(out.data(), size), back) == TArtDrop::None);
  VELA_FUZZ_CHECK(back.PortAddress == dmx.PortAddress && back.Sequence == dmx.Sequence);
  VELA_FUZZ_CHECK(std::equal(dmx.Levels.begin(), dmx.Levels.end(), back.Levels.begin()));
}

void CheckReply(std::span<const uint8_t> Datagram) {
  TArtPollReply reply;
  if (ParseArtPollReply(Datagram, reply) != TArtDrop::None) return;
  VELA_FUZZ_CHECK(reply.ShortName.size() < int(kArtShortNameSize) && reply.LongName.size() < int(kArtLongNameSize));
  std::array<uint8_t, kArtPollReplySize> out;
  VELA_FUZZ_CHECK(PackArtPollReply(out, reply) == kArtPollReplySize);
  TArtPollReply back;
  VELA_FUZZ_CHECK(ParseArtPollReply(out, back) == TArtDrop::None);
  VELA_FUZZ_CHECK(back.Ip == reply.Ip && back.LongName == reply.LongName);
}

// A protocol object without sockets whose out blocks take universes 1 and 0x13.
TArtNetProtocol& Receiver() {
  static TArtNetProtocol* protocol = [] {
    TArtNetProtocol* p = TArtNetProtocol::Create();
    p->WatchUniverse(1);
    p->WatchUniverse(0x13);
    return p;
  }();
  return *protocol;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::SetUp();
  const std::span<const uint8_t> datagram(Data, Size);
  TArtDrop drop = TArtDrop::None;
  ArtNetOpCode(datagram, drop);
  VELA_FUZZ_CHECK(drop == TArtDrop::None || drop == TArtDrop::TooShort || drop == TArtDrop::NotArtNet);
  CheckDmx(datagram);
  TArtPoll poll;
  ParseArtPoll(datagram, poll);
  CheckReply(datagram);
  // The receiver, as a socket would hand it the datagram.
  Receiver().HandleDatagram(datagram, 0x7F00000A);
  return 0;
}
