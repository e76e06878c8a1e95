/*
 * Builds and checks Art-Net datagrams byte by byte, with no sockets. Packers write into the
 * caller's buffer and return the packet size, or 0 without writing anything when the buffer is too
 * small. Parsers first run CheckHeader, which runs ArtNetOpCode for the identifier and then checks
 * OpCode, minimum size and protocol version. They then read the fields and return a TArtDrop
 * reason. Byte order differs per field: OpCode, port, ESTA code and Port-Address are
 * little-endian; version, length, firmware, OEM and IP addresses are big-endian.
 */
#include "ethernet/ArtNetPackets.h"

#include <algorithm>
#include <cstring>

#include "platform/Endian.h"

namespace vela {

namespace {

constexpr std::array<uint8_t, kArtNetIdSize> kArtNetId = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr size_t kMaxLevels = 512;

// Offsets in ArtPollReply.
enum : size_t {
  RO_Ip = 10,
  RO_Port = 14,
  RO_Firmware = 16,
  RO_NetSwitch = 18,
  RO_SubSwitch = 19,
  RO_Oem = 20,
  RO_Ubea = 22,
  RO_Status1 = 23,
  RO_Esta = 24,
  RO_ShortName = 26,
  RO_LongName = 44,
  RO_NodeReport = 108,
  RO_NumPorts = 172,
  RO_PortTypes = 174,
  RO_GoodInput = 178,
  RO_GoodOutput = 182,
  RO_SwIn = 186,
  RO_SwOut = 190,
  RO_Style = 200,
  RO_Mac = 201,
  RO_BindIp = 207,
};
constexpr size_t kNodeReportSize = 64;

// Writes the 8-byte identifier and the OpCode, low byte first; the caller writes everything from
// offset 10 on.
void PutHeader(uint8_t* Out, uint16_t OpCode) {
  std::copy(kArtNetId.begin(), kArtNetId.end(), Out);
  PutLE16(Out + 8, OpCode);
}

// Text as a zero-terminated field of Size bytes (Latin-1, cut to Size - 1).
void PutText(uint8_t* Out, size_t Size, const QString& Text) {
  const QByteArray bytes = Text.toLatin1();
  // Size - 1 keeps room for the terminating zero: a 25-character name in an 18-byte field copies
  // 17 bytes, and bytes 17 and on are zero.
  const size_t count = std::min(static_cast<size_t>(bytes.size()), Size - 1);
  std::memcpy(Out, bytes.constData(), count);
  std::fill(Out + count, Out + Size, uint8_t{0});
}

// A zero-terminated field of Size bytes, or what of it the datagram holds.
QString GetText(std::span<const uint8_t> Datagram, size_t Offset, size_t Size) {
  // A field cut short by the end of the datagram gives the bytes that are there: a 120-byte reply
  // gives the node report 12 bytes, read up to a zero if one appears.
  if (Offset >= Datagram.size()) return QString();
  const std::span<const uint8_t> field = Datagram.subspan(Offset, std::min(Size, Datagram.size() - Offset));
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return QString::fromLatin1(reinterpret_cast<const char*>(field.data()), end - field.begin());
}

// Identifier, OpCode and (where the type has one) protocol version.
TArtDrop CheckHeader(std::span<const uint8_t> Datagram, uint16_t OpCode, size_t MinSize, bool HasVersion) {
  TArtDrop drop = TArtDrop::None;
  const uint16_t opCode = ArtNetOpCode(Datagram, drop);
  if (drop != TArtDrop::None) return drop;
  if (opCode != OpCode) return TArtDrop::WrongOpCode;
  if (Datagram.size() < MinSize) return TArtDrop::TooShort;
  // The version sits big-endian at offset 10; any version of 14 or higher passes.
  if (HasVersion && GetBE16(Datagram.data() + 10) < kArtNetVersion) return TArtDrop::OldVersion;
  return TArtDrop::None;
}

}  // namespace

const char* ArtDropText(TArtDrop Drop) {
  switch (Drop) {
    case TArtDrop::None: return "taken";
    case TArtDrop::TooShort: return "too short";
    case TArtDrop::NotArtNet: return "no Art-Net identifier";
    case TArtDrop::WrongOpCode: return "another OpCode";
    case TArtDrop::OldVersion: return "protocol version below 14";
    case TArtDrop::BadLength: return "length 0 or over 512";
    case TArtDrop::LengthBeyondDatagram: return "length beyond the datagram";
    case TArtDrop::PortAddressTooHigh: return "Port-Address over 15 bits";
    case TArtDrop::Count_: break;
  }
  // Reached for Count_ or for a value outside the enum.
  return "?";
}

// Only the 10 bytes of identifier and OpCode are checked; each parser checks its own packet size
// afterwards.
uint16_t ArtNetOpCode(std::span<const uint8_t> Datagram, TArtDrop& Drop) {
  Drop = TArtDrop::None;
  if (Datagram.size() < kArtNetHeaderSize) {
    Drop = TArtDrop::TooShort;
    return 0;
  }
  if (!std::equal(kArtNetId.begin(), kArtNetId.end(), Datagram.begin())) {
    Drop = TArtDrop::NotArtNet;
    return 0;
  }
  return GetLE16(Datagram.data() + 8);
}

// ---------------------------------------------------------------------------
// Packers

size_t PackArtDmx(std::span<uint8_t> Out, const TArtDmx& Packet) {
  // Levels past the 512th are dropped.
  const size_t count = std::min(Packet.Levels.size(), kMaxLevels);
  // The length is even and at least 2: an odd count gets a zero level.
  const size_t length = std::max<size_t>(2, count + (count & 1));
  const size_t size = kArtDmxHeaderSize + length;
  if (Out.size() < size) return 0;
  uint8_t* p = Out.data();
  PutHeader(p, AOP_Dmx);
  PutBE16(p + 10, kArtNetVersion);
  p[12] = Packet.Sequence;
  p[13] = Packet.Physical;
  // Masking to 15 bits keeps the top bit of the Net byte, at offset 15, clear; offset 14 holds
  // Sub-Net and Universe.
  PutLE16(p + 14, static_cast<uint16_t>(Packet.PortAddress & kArtMaxPortAddress));
  PutBE16(p + 16, static_cast<uint16_t>(length));
  std::copy_n(Packet.Levels.begin(), count, p + kArtDmxHeaderSize);
  // Pads the odd or empty case with zero levels up to the even length.
  std::fill(p + kArtDmxHeaderSize + count, p + size, uint8_t{0});
  return size;
}

size_t PackArtPoll(std::span<uint8_t> Out, const TArtPoll& Packet) {
  if (Out.size() < kArtPollSize) return 0;
  uint8_t* p = Out.data();
  PutHeader(p, AOP_Poll);
  PutBE16(p + 10, kArtNetVersion);
  p[12] = Packet.Flags;
  p[13] = Packet.DiagPriority;
  return kArtPollSize;
}

size_t PackArtPollReply(std::span<uint8_t> Out, const TArtPollReply& Packet) {
  if (Out.size() < kArtPollReplySize) return 0;
  uint8_t* p = Out.data();
  // The zero fill makes every field not written below go out as zero (UBEA, status, good input and
  // output, style, status 2) and ends the text fields.
  std::fill_n(p, kArtPollReplySize, uint8_t{0});
  PutHeader(p, AOP_PollReply);
  PutBE32(p + RO_Ip, Packet.Ip);
  PutLE16(p + RO_Port, Packet.Port);
  PutBE16(p + RO_Firmware, Packet.Firmware);
  p[RO_NetSwitch] = Packet.NetSwitch;
  p[RO_SubSwitch] = Packet.SubSwitch;
  PutBE16(p + RO_Oem, Packet.Oem);
  PutLE16(p + RO_Esta, Packet.EstaManufacturer);
  PutText(p + RO_ShortName, kArtShortNameSize, Packet.ShortName);
  PutText(p + RO_LongName, kArtLongNameSize, Packet.LongName);
  PutText(p + RO_NodeReport, kNodeReportSize, Packet.NodeReport);
  PutBE16(p + RO_NumPorts, Packet.NumPorts);
  std::copy(Packet.PortTypes.begin(), Packet.PortTypes.end(), p + RO_PortTypes);
  std::copy(Packet.SwIn.begin(), Packet.SwIn.end(), p + RO_SwIn);
  std::copy(Packet.SwOut.begin(), Packet.SwOut.end(), p + RO_SwOut);
  std::copy(Packet.Mac.begin(), Packet.Mac.end(), p + RO_Mac);
  // The bind IP repeats the node's own IP.
  PutBE32(p + RO_BindIp, Packet.Ip);
  return kArtPollReplySize;
}

// ---------------------------------------------------------------------------
// Parsers

TArtDrop ParseArtDmx(std::span<const uint8_t> Datagram, TArtDmx& Out) {
  if (const TArtDrop drop = CheckHeader(Datagram, AOP_Dmx, kArtDmxHeaderSize, true); drop != TArtDrop::None)
    return drop;
  const uint8_t* p = Datagram.data();
  const uint16_t length = GetBE16(p + 16);
  // Odd lengths break the standard's "even" but are taken: some senders use them.
  if (length == 0 || length > kMaxLevels) return TArtDrop::BadLength;
  // CheckHeader has already ensured at least 18 bytes, so the subtraction cannot wrap. Example: a
  // 530-byte datagram holds at most 512 levels.
  if (length > Datagram.size() - kArtDmxHeaderSize) return TArtDrop::LengthBeyondDatagram;
  // Offset 15 is the high byte of the little-endian Port-Address; its top bit would make the
  // address exceed 0x7FFF.
  if (p[15] & 0x80) return TArtDrop::PortAddressTooHigh;
  Out.Sequence = p[12];
  Out.Physical = p[13];
  Out.PortAddress = GetLE16(p + 14);
  // Levels are a view into the caller's bytes and stay valid only as long as that storage does.
  Out.Levels = Datagram.subspan(kArtDmxHeaderSize, length);
  return TArtDrop::None;
}

TArtDrop ParseArtPoll(std::span<const uint8_t> Datagram, TArtPoll& Out) {
  // Only the first 14 bytes are read, so a target range appended by later revisions is ignored.
  if (const TArtDrop drop = CheckHeader(Datagram, AOP_Poll, kArtPollSize, true); drop != TArtDrop::None) return drop;
  Out.Flags = Datagram[12];
  Out.DiagPriority = Datagram[13];
  return TArtDrop::None;
}

TArtDrop ParseArtPollReply(std::span<const uint8_t> Datagram, TArtPollReply& Out) {
  // The reply has no protocol version field.
  if (const TArtDrop drop = CheckHeader(Datagram, AOP_PollReply, kArtPollReplyNamesSize, false); drop != TArtDrop::None)
    return drop;
  const uint8_t* p = Datagram.data();
  const size_t size = Datagram.size();
  // Resetting first keeps fields past the datagram's end at their defaults instead of a previous
  // reply's values.
  Out = TArtPollReply();
  Out.Ip = GetBE32(p + RO_Ip);
  Out.Port = GetLE16(p + RO_Port);
  Out.Firmware = GetBE16(p + RO_Firmware);
  Out.NetSwitch = p[RO_NetSwitch];
  Out.SubSwitch = p[RO_SubSwitch];
  Out.Oem = GetBE16(p + RO_Oem);
  Out.EstaManufacturer = GetLE16(p + RO_Esta);
  Out.ShortName = GetText(Datagram, RO_ShortName, kArtShortNameSize);
  Out.LongName = GetText(Datagram, RO_LongName, kArtLongNameSize);
  // Older nodes end their reply early: what follows the names is read where it is there.
  Out.NodeReport = GetText(Datagram, RO_NodeReport, kNodeReportSize);
  // RO_SwOut + 4 is 194, which covers port count, port types, SwIn and SwOut. A 200-byte reply
  // gets these but no MAC, which needs 207 bytes.
  if (size >= RO_SwOut + 4) {
    Out.NumPorts = GetBE16(p + RO_NumPorts);
    std::copy_n(p + RO_PortTypes, 4, Out.PortTypes.begin());
    std::copy_n(p + RO_SwIn, 4, Out.SwIn.begin());
    std::copy_n(p + RO_SwOut, 4, Out.SwOut.begin());
  }
  if (size >= RO_Mac + 6) std::copy_n(p + RO_Mac, 6, Out.Mac.begin());
  return TArtDrop::None;
}

}  // namespace vela
