#pragma once
// The Art-Net wire format of the packets this side reads and writes: ArtDmx
// (levels of one Port-Address), ArtPoll and ArtPollReply (enough of it to name
// the node that sent it). Bytes in, bytes out; no sockets.
//
// Every packet starts with the identifier "Art-Net\0" and a little-endian
// OpCode; ArtDmx and ArtPoll then carry the protocol version (big-endian, 14).
//   ArtDmx        id, OpCode 0x5000, version, sequence, physical, SubUni, Net,
//                 length (big-endian, even, 2..512), levels     (18 + length bytes)
//   ArtPoll       id, OpCode 0x2000, version, flags, diagnostics priority
//                 (14 bytes; later revisions append a target range)
//   ArtPollReply  id, OpCode 0x2100, IP, port, firmware, switches, OEM, UBEA,
//                 status, ESTA, short name [18], long name [64], report [64],
//                 ports, ..., MAC, bind IP, status 2          (239 bytes)
// The Port-Address of ArtDmx has 15 bits: Net (7) in the high byte, Sub-Net
// (4) and Universe (4) in the low byte; on the wire low byte first.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vela {

constexpr uint16_t kArtNetPort = 6454;
constexpr uint16_t kArtNetVersion = 14;
constexpr size_t kArtNetIdSize = 8;  // "Art-Net" and a zero byte

enum TArtOpCode : uint16_t {
  AOP_Poll = 0x2000,
  AOP_PollReply = 0x2100,
  AOP_Dmx = 0x5000,
};

constexpr size_t kArtNetHeaderSize = 10;  // identifier and OpCode: what tells the packet type
constexpr size_t kArtDmxHeaderSize = 18;
constexpr size_t kArtDmxMaxSize = kArtDmxHeaderSize + 512;
constexpr size_t kArtPollSize = 14;
constexpr size_t kArtPollReplySize = 239;
// The part of an ArtPollReply that names the node: up to the end of the long name.
constexpr size_t kArtPollReplyNamesSize = 108;
constexpr size_t kArtShortNameSize = 18;
constexpr size_t kArtLongNameSize = 64;
constexpr uint16_t kArtMaxPortAddress = 0x7FFF;

// Why a datagram on the Art-Net port was not taken.
enum class TArtDrop : uint8_t {
  None,                  // taken
  TooShort,              // shorter than its packet type's fixed part
  NotArtNet,             // no "Art-Net\0" identifier
  WrongOpCode,           // another packet type than the parser reads
  OldVersion,            // protocol version below 14
  BadLength,             // ArtDmx length 0 or over 512
  LengthBeyondDatagram,  // ArtDmx length longer than the levels the datagram holds
  PortAddressTooHigh,    // Net byte with its top bit set: no 15-bit Port-Address
  Count_
};
constexpr size_t kArtDropCount = static_cast<size_t>(TArtDrop::Count_);
// A short description for the developer's trace.
const char* ArtDropText(TArtDrop Drop);

// The Port-Address of Net, Sub-Net and Universe.
constexpr uint16_t ArtPortAddress(int Net, int SubNet, int Universe) {
  return static_cast<uint16_t>(((Net & 0x7F) << 8) | ((SubNet & 0x0F) << 4) | (Universe & 0x0F));
}

struct TArtDmx {
  uint8_t Sequence = 0;  // 0: the sender does not number its packets; else 1..255
  uint8_t Physical = 0;  // the sender's physical input port
  uint16_t PortAddress = 0;
  // The levels carried, channel 1 first (points into the parsed datagram).
  std::span<const uint8_t> Levels;
};

struct TArtPoll {
  uint8_t Flags = 0;
  uint8_t DiagPriority = 0;
};

struct TArtPollReply {
  uint32_t Ip = 0;  // first octet in the top byte
  uint16_t Port = kArtNetPort;
  uint16_t Firmware = 0;
  uint8_t NetSwitch = 0;
  uint8_t SubSwitch = 0;
  uint16_t Oem = 0;
  uint16_t EstaManufacturer = 0;
  QString ShortName;  // at most 17 characters on the wire
  QString LongName;   // at most 63 characters on the wire
  QString NodeReport;
  uint16_t NumPorts = 0;
  std::array<uint8_t, 4> PortTypes{};
  std::array<uint8_t, 4> SwIn{};
  std::array<uint8_t, 4> SwOut{};
  std::array<uint8_t, 6> Mac{};
};

// The OpCode of an Art-Net packet; TooShort or NotArtNet in Drop (and 0)
// when the datagram is none.
uint16_t ArtNetOpCode(std::span<const uint8_t> Datagram, TArtDrop& Drop);

// ---- packers; each returns the packet's size in Out (0 when Out is too small)
// ArtDmx with the levels given (at most 512); an odd count is padded with a
// zero level, as the length must be even.
size_t PackArtDmx(std::span<uint8_t> Out, const TArtDmx& Packet);
size_t PackArtPoll(std::span<uint8_t> Out, const TArtPoll& Packet);
// The full 239-byte reply; names are cut to their fields, always zero-terminated.
size_t PackArtPollReply(std::span<uint8_t> Out, const TArtPollReply& Packet);

// ---- parsers; TArtDrop::None when the datagram was that packet, Out filled
// Levels of the result point into Datagram. Bytes after the levels are ignored.
TArtDrop ParseArtDmx(std::span<const uint8_t> Datagram, TArtDmx& Out);
TArtDrop ParseArtPoll(std::span<const uint8_t> Datagram, TArtPoll& Out);
// Takes a reply as short as kArtPollReplyNamesSize; the fields past the
// datagram's end stay at their defaults.
TArtDrop ParseArtPollReply(std::span<const uint8_t> Datagram, TArtPollReply& Out);

}  // namespace vela
