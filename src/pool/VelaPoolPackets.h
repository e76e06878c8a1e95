#pragma once
// The DMX pool wire format: packers and parsers of the three packet types
// and the run-length coding of type 10. Bytes in, bytes out; no sockets.
//
// Every packet starts with a little-endian type word, the net group and the
// universe (low 8 bits each):
//   type 3  full universe, plain:      port byte, 512 levels            (517 bytes)
//   type 10 full universe, compressed: 0, 0, start, count, C, C bytes   (12 + C bytes)
//   type 9  part of a universe:        0, 1, start, N, N levels         (10 + N bytes)
// Start, count, C and N are little-endian words.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dmx/DMX.h"

namespace vela {

constexpr uint16_t kPoolPort = 37900;
constexpr int kPoolGroupCount = 16;

enum : uint16_t {
  PT_FullUniverse = 3,
  PT_PartUniverse = 9,
  PT_CompressedUniverse = 10,
};

constexpr size_t kPoolFullSize = 5 + kDmxChannels;  // 517
constexpr size_t kPoolPartHeaderSize = 10;
constexpr size_t kPoolCompressedHeaderSize = 12;
// The longest run-length coding of 512 levels: two bytes a level at worst.
constexpr size_t kPoolMaxEncodedSize = 2 * kDmxChannels;
// Room for any packet this side builds.
constexpr size_t kPoolMaxPacketSize = kPoolCompressedHeaderSize + kPoolMaxEncodedSize;
using TPoolPacketBuffer = std::array<uint8_t, kPoolMaxPacketSize>;

// The multicast group of a net group: 237.1.2.(G mod 16 + 1), as a number
// with the first octet in the top byte.
uint32_t PoolGroupAddress(int NetGroup);
// The socket index (0..15) that listens to a net group's multicast group.
constexpr int PoolGroupIndex(int NetGroup) {
  return static_cast<int>(static_cast<unsigned>(NetGroup) % kPoolGroupCount);
}

// ---- run-length coding
// Tokens: a byte with the top bit set (n = low 7 bits) and one level: n
// copies of it; a byte with the top bit clear (n) and n literal levels.
// Encodes Levels into Out (at least 2 * Levels.size() bytes); returns the
// encoded size.
size_t RunLengthEncode(std::span<const uint8_t> Levels, std::span<uint8_t> Out);
// Decodes tokens until Encoded is used up or Levels is full; a token is cut
// to the room left and to the bytes there are. Returns the levels produced.
size_t RunLengthDecode(std::span<const uint8_t> Encoded, std::span<uint8_t> Levels);

// ---- packers; each returns the packet's size in Out
// Type 3 with the levels given (at most 512; the rest zero).
size_t PackFullUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, uint8_t Port,
                        std::span<const uint8_t> Levels);
// Type 10 around an encoding of 512 levels (Encoded: at most kPoolMaxEncodedSize bytes).
size_t PackCompressedUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, int Start,
                              std::span<const uint8_t> Encoded);
// Type 9 with the levels given from Start (at most 512 of them are carried).
size_t PackPartUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, int Start,
                        std::span<const uint8_t> Levels);
// The packet of 512 levels: type 10 when Compress and the encoding is
// shorter than 512 bytes, else type 3 with Port (an encoding of exactly 512
// bytes would read as plain levels at the other end).
size_t PackUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, int Start,
                    std::span<const uint8_t, kDmxChannels> Levels, bool Compress, uint8_t Port = 0);

// ---- parser
struct TPoolPacket {
  uint16_t Type = 0;
  uint8_t NetGroup = 0;
  uint8_t Universe = 0;
  uint8_t Port = 0;       // byte 4: the port of the box that sent a type 3
  uint16_t Start = 0;     // first level carried (type 9 and 10)
  uint16_t Count = 0;     // levels carried: 512 for types 3 and 10, N for type 9
  uint16_t Encoded = 0;   // C of type 10
  TDmxOneBlock Levels{};  // type 3 and 10: the universe; type 9: the levels carried from index Start
};

// A type 3 (at least 517 bytes), type 10 (at least its 12-byte header) or
// type 9 (at least its 10-byte header) packet; none for anything else.
// Counts that run past the datagram or past 512 levels are cut.
std::optional<TPoolPacket> ParsePoolPacket(std::span<const uint8_t> Datagram);

}  // namespace vela
