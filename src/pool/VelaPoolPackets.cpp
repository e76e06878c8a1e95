/*
 * Builds and reads the DMX pool's datagrams without touching sockets or keeping state between
 * calls. Each packer writes the four-byte header through PutHeader and then its body into a buffer
 * of kPoolMaxPacketSize bytes. PackUniverse first run-length codes straight into the buffer's tail
 * and falls back to a plain type 3 when the coding saves nothing. ParsePoolPacket reads types 3, 9
 * and 10, decodes type 10 with RunLengthDecode and cuts every count to the bytes received and to
 * 512 levels.
 */
#include "pool/VelaPoolPackets.h"

#include <algorithm>

#include "platform/Endian.h"

namespace vela {

namespace {
// A token's count sits in its low seven bits, so no token covers more than 127 levels.
constexpr size_t kMaxTokenCount = 127;
constexpr uint8_t kRunBit = 0x80;

// Type word, net group and universe: the first four bytes of every packet.
void PutHeader(uint8_t* Out, uint16_t Type, int NetGroup, int Universe) {
  PutLE16(Out, Type);
  Out[2] = static_cast<uint8_t>(NetGroup);
  Out[3] = static_cast<uint8_t>(Universe);
}
}  // namespace

uint32_t PoolGroupAddress(int NetGroup) {
  return (237u << 24) | (1u << 16) | (2u << 8) | static_cast<uint32_t>(PoolGroupIndex(NetGroup) + 1);
}

// ---------------------------------------------------------------------------
// Run-length coding

size_t RunLengthEncode(std::span<const uint8_t> Levels, std::span<uint8_t> Out) {
  const size_t total = Levels.size();
  size_t p = 0;
  size_t o = 0;
  while (p < total) {
    // The window caps both kinds of token at 127 levels and at the levels that remain.
    const size_t window = std::min(total - p, kMaxTokenCount);
    // How many of the next levels repeat the level at p (the end of the
    // levels differs from every level).
    size_t k = 0;
    while (k < window && p + k + 1 < total && Levels[p + k + 1] == Levels[p]) ++k;
    // Each pass emits one token. For the levels 5,5,5, k counts 2 repeats, so the pass writes 0x82
    // 5 and moves p to 2. The last 5 has no follower and goes out as the literal token 0x01 5.
    if (k > 0) {
      // When Out has no room for the next token, coding stops and the result covers only the
      // levels before p. PackUniverse's 1024 bytes hold the worst case for 512 levels.
      if (o + 2 > Out.size()) break;
      Out[o++] = static_cast<uint8_t>(kRunBit | k);
      Out[o++] = Levels[p];
      // The run wrote k copies, so only k levels are consumed. The level at p + k, equal to them,
      // starts the next token.
      p += k;
      continue;
    }
    // How many positions from p on differ from the level after them.
    size_t m = 0;
    while (m < window && (p + m + 1 >= total || Levels[p + m] != Levels[p + m + 1])) ++m;
    // Literals are written only when the token byte and all m levels fit.
    if (o + 1 + m > Out.size()) break;
    Out[o++] = static_cast<uint8_t>(m);
    std::copy_n(Levels.begin() + static_cast<std::ptrdiff_t>(p), m, Out.begin() + static_cast<std::ptrdiff_t>(o));
    o += m;
    p += m;
  }
  return o;
}

size_t RunLengthDecode(std::span<const uint8_t> Encoded, std::span<uint8_t> Levels) {
  size_t i = 0;
  size_t n = 0;
  while (i < Encoded.size() && n < Levels.size()) {
    const uint8_t token = Encoded[i++];
    // The count is first cut to the room left in Levels, so a long token near the end fills only
    // what fits.
    size_t count = std::min<size_t>(token & 0x7F, Levels.size() - n);
    if (token & kRunBit) {
      if (i >= Encoded.size()) break;  // a run without its level
      std::fill_n(Levels.begin() + static_cast<std::ptrdiff_t>(n), count, Encoded[i++]);
    } else {
      // A literal token is also cut to the bytes left. Token 0x05 with two bytes remaining copies
      // two levels, and the loop then ends.
      count = std::min(count, Encoded.size() - i);
      std::copy_n(Encoded.begin() + static_cast<std::ptrdiff_t>(i), count,
                  Levels.begin() + static_cast<std::ptrdiff_t>(n));
      i += count;
    }
    n += count;
  }
  // Levels past n keep the values they had before the call.
  return n;
}

// ---------------------------------------------------------------------------
// Packers

size_t PackFullUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, uint8_t Port,
                        std::span<const uint8_t> Levels) {
  PutHeader(Out.data(), PT_FullUniverse, NetGroup, Universe);
  Out[4] = Port;
  // Levels beyond the 512th are dropped. A shorter Levels leaves the rest of the universe zero up
  // to byte 517.
  const size_t count = std::min<size_t>(Levels.size(), kDmxChannels);
  std::copy_n(Levels.begin(), count, Out.begin() + 5);
  std::fill(Out.begin() + 5 + static_cast<std::ptrdiff_t>(count), Out.begin() + kPoolFullSize, uint8_t{0});
  return kPoolFullSize;
}

size_t PackCompressedUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, int Start,
                              std::span<const uint8_t> Encoded) {
  // Encoded is cut to 1024 bytes so the packet fits kPoolMaxPacketSize. Bytes 4 and 5 stay zero.
  const size_t size = std::min(Encoded.size(), kPoolMaxEncodedSize);
  PutHeader(Out.data(), PT_CompressedUniverse, NetGroup, Universe);
  Out[4] = 0;
  Out[5] = 0;
  PutLE16(Out.data() + 6, static_cast<uint16_t>(Start));
  // The count field reads 512 however long the encoding is, because type 10 always stands for a
  // whole universe.
  PutLE16(Out.data() + 8, kDmxChannels);
  PutLE16(Out.data() + 10, static_cast<uint16_t>(size));
  // The encoding may already sit in place (PackUniverse encodes straight into Out).
  if (Encoded.data() != Out.data() + kPoolCompressedHeaderSize)
    std::copy_n(Encoded.begin(), size, Out.begin() + kPoolCompressedHeaderSize);
  return kPoolCompressedHeaderSize + size;
}

size_t PackPartUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, int Start,
                        std::span<const uint8_t> Levels) {
  const size_t count = std::min<size_t>(Levels.size(), kDmxChannels);
  PutHeader(Out.data(), PT_PartUniverse, NetGroup, Universe);
  Out[4] = 0;
  // Byte 5 is 1 for type 9, where type 10 has 0.
  Out[5] = 1;
  PutLE16(Out.data() + 6, static_cast<uint16_t>(Start));
  PutLE16(Out.data() + 8, static_cast<uint16_t>(count));
  std::copy_n(Levels.begin(), count, Out.begin() + kPoolPartHeaderSize);
  return kPoolPartHeaderSize + count;
}

size_t PackUniverse(std::span<uint8_t, kPoolMaxPacketSize> Out, int NetGroup, int Universe, int Start,
                    std::span<const uint8_t, kDmxChannels> Levels, bool Compress, uint8_t Port) {
  if (Compress) {
    // The coding goes straight in after the 12-byte header. PackCompressedUniverse sees that
    // Encoded already sits there and skips the copy.
    const auto encoded = Out.subspan<kPoolCompressedHeaderSize>();
    const size_t size = RunLengthEncode(Levels, encoded);
    // A coding of 512 bytes would be read back as plain levels. Anything longer makes a packet
    // bigger than the 517 bytes of type 3.
    if (size < kDmxChannels) return PackCompressedUniverse(Out, NetGroup, Universe, Start, encoded.first(size));
  }
  return PackFullUniverse(Out, NetGroup, Universe, Port, Levels);
}

// ---------------------------------------------------------------------------
// Parser

std::optional<TPoolPacket> ParsePoolPacket(std::span<const uint8_t> Datagram) {
  // Fewer than two bytes hold no type word. Unknown types also yield no packet.
  if (Datagram.size() < 2) return std::nullopt;
  const uint8_t* d = Datagram.data();
  const size_t size = Datagram.size();
  TPoolPacket packet;
  packet.Type = GetLE16(d);
  switch (packet.Type) {
    case PT_FullUniverse:
      // Only the first 517 bytes are read, so the tail of a longer datagram is ignored.
      if (size < kPoolFullSize) return std::nullopt;
      packet.Port = d[4];
      packet.Count = kDmxChannels;
      std::copy_n(d + 5, kDmxChannels, packet.Levels.begin());
      break;
    case PT_CompressedUniverse: {
      if (size < kPoolCompressedHeaderSize) return std::nullopt;
      packet.Port = d[4];
      packet.Start = GetLE16(d + 6);
      packet.Count = GetLE16(d + 8);
      packet.Encoded = GetLE16(d + 10);
      // C may claim more bytes than arrived.
      const auto encoded = Datagram.subspan(kPoolCompressedHeaderSize,
                                            std::min<size_t>(packet.Encoded, size - kPoolCompressedHeaderSize));
      // C equal to 512 means plain levels, so the same packet can carry an uncoded universe.
      if (packet.Encoded == kDmxChannels)
        std::copy(encoded.begin(), encoded.end(), packet.Levels.begin());  // 512 plain levels
      else
        RunLengthDecode(encoded, packet.Levels);
      break;
    }
    case PT_PartUniverse: {
      if (size < kPoolPartHeaderSize) return std::nullopt;
      packet.Port = d[4];
      packet.Start = GetLE16(d + 6);
      // room is the space from Start to the end of the universe. It is zero when Start is 512 or
      // more, so such a part carries nothing.
      const size_t room = packet.Start < kDmxChannels ? kDmxChannels - packet.Start : 0;
      // Example: Start 500, N 40 and 30 bytes after the header give room 12. Count is then 12, and
      // the levels land at indexes 500 to 511.
      const size_t carried = std::min({size_t{GetLE16(d + 8)}, size - kPoolPartHeaderSize, room});
      packet.Count = static_cast<uint16_t>(carried);
      std::copy_n(d + kPoolPartHeaderSize, carried,
                  packet.Levels.begin() + std::min<size_t>(packet.Start, kDmxChannels));
      break;
    }
    default: return std::nullopt;
  }
  // Net group and universe come from bytes 2 and 3 for each type, once the checks for that type
  // have passed.
  packet.NetGroup = d[2];
  packet.Universe = d[3];
  return packet;
}

}  // namespace vela
