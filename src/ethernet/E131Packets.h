#pragma once
// The Streaming ACN wire format (ANSI E1.31-2016, which reads the 2009 form
// too): data packets, synchronization packets and universe discovery
// packets. Bytes in, bytes out; no sockets.
//
// Every packet is an ACN root layer over UDP (16-byte preamble: preamble
// size 0x0010, postamble size 0, "ASC-E1.17" and three zero bytes; then a PDU
// with flags and length, vector and the sender's 16-byte CID), holding one
// framing layer PDU, holding one more PDU. Each PDU starts with 4 bits of
// flags (0x7) and 12 bits of length counted from that field to the end of
// the datagram. All numbers are big-endian.
//   data           root vector 4; framing vector 2: source name [64], priority,
//                  sync address, sequence, options, universe; DMP layer:
//                  vector 2, 0xA1, first address 0, increment 1, count,
//                  start code and up to 512 levels          (126..638 bytes)
//   synchronization root vector 8; framing vector 1: sequence, sync address,
//                  2 reserved                               (49 bytes)
//   discovery      root vector 8; framing vector 2: source name [64],
//                  4 reserved; discovery layer: vector 1, page, last page,
//                  up to 512 universes                      (120..1144 bytes)
// Data travels to the multicast group 239.255.hi.lo of its universe; the
// universe lists to that of universe 64214.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vela {

constexpr uint16_t kSacnPort = 5568;
constexpr uint16_t kSacnMinUniverse = 1;
constexpr uint16_t kSacnMaxUniverse = 63999;
constexpr uint16_t kSacnDiscoveryUniverse = 64214;
constexpr uint8_t kSacnMaxPriority = 200;
constexpr uint8_t kSacnDefaultPriority = 100;

constexpr size_t kE131RootHeaderSize = 38;   // up to and with the CID
constexpr size_t kE131DataHeaderSize = 126;  // up to and with the start code
constexpr size_t kE131MaxSlots = 512;
constexpr size_t kE131DataMaxSize = kE131DataHeaderSize + kE131MaxSlots;
constexpr size_t kE131SyncSize = 49;
constexpr size_t kE131DiscoveryHeaderSize = 120;
constexpr size_t kE131DiscoveryMaxUniverses = 512;
constexpr size_t kE131DiscoveryMaxSize = kE131DiscoveryHeaderSize + 2 * kE131DiscoveryMaxUniverses;
constexpr size_t kE131SourceNameSize = 64;

// Bits of the options byte of a data packet.
enum : uint8_t {
  E131O_ForceSync = 0x20,
  E131O_StreamTerminated = 0x40,
  E131O_Preview = 0x80,
};

// The sender's component identifier (a UUID).
using TCid = std::array<uint8_t, 16>;

enum class TE131Kind : uint8_t { Data, Sync, Discovery };

// Why a datagram on the sACN port was not taken.
enum class TE131Drop : uint8_t {
  None,             // taken
  TooShort,         // shorter than its packet type's fixed part
  BadPreamble,      // preamble size not 0x0010 or postamble size not 0
  NotAcn,           // no "ASC-E1.17" identifier
  RootLength,       // root flags and length disagree with the datagram
  RootVector,       // neither data nor extended
  FramingLength,    // framing flags and length disagree with the datagram
  FramingVector,    // a framing vector the root vector does not carry
  BadPriority,      // over 200
  BadUniverse,      // outside 1..63999
  DmpLength,        // DMP flags and length disagree with the datagram
  DmpVector,        // not "set property"
  DmpAddressing,    // address and data type not 0xA1, first address not 0 or increment not 1
  PropertyCount,    // property value count 0, over 513 or beyond the datagram
  DiscoveryLength,  // discovery flags and length disagree with the datagram
  DiscoveryVector,  // not a universe list
  BadPage,          // page after the last page
  UniverseCount,    // a list of an odd number of bytes or of more than 512 universes
  Count_
};
constexpr size_t kE131DropCount = static_cast<size_t>(TE131Drop::Count_);
// A short description for the developer's trace.
const char* E131DropText(TE131Drop Drop);

// One packet, as parsed or to be packed. The spans point into the parsed
// datagram (or at the caller's bytes when packing).
struct TE131Packet {
  TE131Kind Kind = TE131Kind::Data;
  TCid Cid{};
  // The source name's bytes (UTF-8) up to its terminating zero (data, discovery).
  std::span<const uint8_t> SourceName;
  // ---- data
  uint8_t Priority = kSacnDefaultPriority;
  uint16_t SyncAddress = 0;  // also of a synchronization packet
  uint8_t Sequence = 0;      // also of a synchronization packet
  uint8_t Options = 0;
  uint16_t Universe = 0;
  uint8_t StartCode = 0;
  std::span<const uint8_t> Slots;  // the levels after the start code, channel 1 first
  // ---- discovery
  uint8_t Page = 0;
  uint8_t LastPage = 0;
  std::span<const uint8_t> UniverseList;  // two bytes a universe

  bool Preview() const { return (Options & E131O_Preview) != 0; }
  bool StreamTerminated() const { return (Options & E131O_StreamTerminated) != 0; }
  size_t UniverseCount() const { return UniverseList.size() / 2; }
  uint16_t ListedUniverse(size_t Index) const;
};

// The multicast group of a universe, 239.255.hi.lo, first octet in the top byte.
constexpr uint32_t SacnMulticastAddress(uint16_t Universe) { return (239u << 24) | (255u << 16) | Universe; }

// ---- packers; each returns the packet's size in Out (0 when Out is too small)
// A data packet with Slots (at most 512 levels are carried).
size_t PackE131Data(std::span<uint8_t> Out, const TE131Packet& Packet);
size_t PackE131Sync(std::span<uint8_t> Out, const TE131Packet& Packet);
// A discovery page (source name, page and last page of Packet) listing
// Universes (at most 512 are carried).
size_t PackE131Discovery(std::span<uint8_t> Out, const TE131Packet& Packet, std::span<const uint16_t> Universes);

// ---- parser: TE131Drop::None when the datagram was a packet of one of the
// three kinds, Out filled.
TE131Drop ParseE131(std::span<const uint8_t> Datagram, TE131Packet& Out);

}  // namespace vela
