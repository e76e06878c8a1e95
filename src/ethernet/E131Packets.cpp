/*
 * Builds and checks Streaming ACN datagrams as raw bytes. The packers fill a caller's buffer from
 * a TE131Packet, and ParseE131 fills a TE131Packet from a received datagram or returns the first
 * reason for refusal as a TE131Drop. Every packet shares the root layer written by PutRoot, and
 * PutFlagsAndLength derives each nested PDU's length field from the one total size. Parsing
 * decides the kind from the root and framing vectors, checks that the datagram covers the kind's
 * fixed part, then hands off to one of three kind parsers for the rest. Parsed spans point into
 * the datagram, so they are only usable while its bytes are.
 */
#include "ethernet/E131Packets.h"

#include <algorithm>

#include "platform/Endian.h"

namespace vela {

namespace {

constexpr uint16_t kPreambleSize = 0x0010;
constexpr uint16_t kPostambleSize = 0x0000;
// Compared byte for byte at offset 4, the three trailing zeros included.
constexpr std::array<uint8_t, 12> kAcnId = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
// Goes into the top 4 bits of every PDU's flags-and-length field.
constexpr uint8_t kPduFlags = 0x7;

// Vectors.
constexpr uint32_t kRootData = 0x00000004;
// Root vector of both synchronization and discovery packets; only the framing vector tells those
// two apart.
constexpr uint32_t kRootExtended = 0x00000008;
constexpr uint32_t kFramingData = 0x00000002;
constexpr uint32_t kFramingSync = 0x00000001;
// Same value as kFramingData, but ParseE131 only reads it as discovery after an extended root
// vector, so the two do not clash.
constexpr uint32_t kFramingDiscovery = 0x00000002;
constexpr uint32_t kDiscoveryUniverseList = 0x00000001;
constexpr uint8_t kDmpSetProperty = 0x02;
constexpr uint8_t kDmpAddressAndDataType = 0xA1;

// Where each layer's PDU starts.
constexpr size_t kRootPdu = 16;
// Each layer offset is where that layer's flags-and-length field sits, and its length is counted
// from there.
constexpr size_t kFramingPdu = 38;
constexpr size_t kDmpPdu = 115;
// The discovery layer starts right after the four reserved bytes that follow the source name.
constexpr size_t kDiscoveryPdu = 112;

// Offsets of the fields.
enum : size_t {
  // Absolute offsets from the datagram's first byte. Some values repeat because synchronization
  // and discovery packets lay out the bytes after the framing vector differently.
  O_RootVector = 18,
  O_Cid = 22,
  O_FramingVector = 40,
  O_SourceName = 44,
  O_Priority = 108,
  O_SyncAddress = 109,
  O_Sequence = 111,
  O_Options = 112,
  O_Universe = 113,
  O_DmpVector = 117,
  O_AddressType = 118,
  O_FirstAddress = 119,
  O_Increment = 121,
  O_PropertyCount = 123,
  O_StartCode = 125,
  O_Slots = 126,
  // A synchronization packet has no source name, so its sequence sits right after the framing
  // vector.
  O_SyncSequence = 44,
  O_SyncSyncAddress = 45,
  O_DiscoveryVector = 114,
  O_Page = 118,
  O_LastPage = 119,
  O_UniverseList = 120,
};

// Flags and a length that runs from Pdu to the end of a packet of Size bytes.
void PutFlagsAndLength(uint8_t* Out, size_t Pdu, size_t Size) {
  // The length is counted from Pdu to the end of the packet. For a 638-byte data packet the
  // framing field is 0x7000 | (638 - 38) = 0x7258. Every size this file packs fits the 12 bits.
  PutBE16(Out + Pdu, static_cast<uint16_t>((kPduFlags << 12) | (Size - Pdu)));
}

// The flags are 0x7 and the length runs exactly to the datagram's end.
bool FlagsAndLengthFit(std::span<const uint8_t> Datagram, size_t Pdu) {
  const uint16_t value = GetBE16(Datagram.data() + Pdu);
  // A length that disagrees in either direction is refused, so bytes trailing the packet also
  // count as a mismatch.
  return (value >> 12) == kPduFlags && (value & 0x0FFF) == Datagram.size() - Pdu;
}

// Preamble, root PDU and CID of a packet of Size bytes.
void PutRoot(uint8_t* Out, size_t Size, uint32_t Vector, const TCid& Cid) {
  PutBE16(Out, kPreambleSize);
  PutBE16(Out + 2, kPostambleSize);
  std::copy(kAcnId.begin(), kAcnId.end(), Out + 4);
  // The root length is derived from the whole packet size, so Size must already include the slots
  // or universes.
  PutFlagsAndLength(Out, kRootPdu, Size);
  PutBE32(Out + O_RootVector, Vector);
  std::copy(Cid.begin(), Cid.end(), Out + O_Cid);
}

// The source name field: the name's bytes cut to 63, zero-filled.
void PutSourceName(uint8_t* Out, std::span<const uint8_t> Name) {
  // At most 63 bytes are copied, so the 64th byte is always zero and a parser finds a terminator.
  // Shorter names are padded with zeros.
  const size_t count = std::min(Name.size(), kE131SourceNameSize - 1);
  std::copy_n(Name.begin(), count, Out + O_SourceName);
  std::fill(Out + O_SourceName + count, Out + O_SourceName + kE131SourceNameSize, uint8_t{0});
}

std::span<const uint8_t> GetSourceName(std::span<const uint8_t> Datagram) {
  const std::span<const uint8_t> field = Datagram.subspan(O_SourceName, kE131SourceNameSize);
  // Stops at the first zero byte. A field with no zero gives all 64 bytes.
  return field.first(static_cast<size_t>(std::find(field.begin(), field.end(), uint8_t{0}) - field.begin()));
}

// The kind parsers get a datagram that holds at least the kind's fixed part.
TE131Drop ParseData(std::span<const uint8_t> Datagram, TE131Packet& Out) {
  const uint8_t* p = Datagram.data();
  // Checks run from the outer layer inward, and the first failure names the reason.
  if (!FlagsAndLengthFit(Datagram, kFramingPdu)) return TE131Drop::FramingLength;
  if (GetBE32(p + O_FramingVector) != kFramingData) return TE131Drop::FramingVector;
  if (p[O_Priority] > kSacnMaxPriority) return TE131Drop::BadPriority;
  const uint16_t universe = GetBE16(p + O_Universe);
  if (universe < kSacnMinUniverse || universe > kSacnMaxUniverse) return TE131Drop::BadUniverse;
  if (!FlagsAndLengthFit(Datagram, kDmpPdu)) return TE131Drop::DmpLength;
  if (p[O_DmpVector] != kDmpSetProperty) return TE131Drop::DmpVector;
  // Accepts only the fixed DMP addressing: type 0xA1, first address 0, increment 1.
  if (p[O_AddressType] != kDmpAddressAndDataType || GetBE16(p + O_FirstAddress) != 0 || GetBE16(p + O_Increment) != 1)
    return TE131Drop::DmpAddressing;
  // The start code and the levels: all the values the datagram holds, no more.
  const uint16_t count = GetBE16(p + O_PropertyCount);
  // The count includes the start code. With 512 levels it is 513, and the datagram must then be
  // 125 + 513 = 638 bytes. A count of 0 would leave no start code.
  if (count == 0 || count > kE131MaxSlots + 1 || count != Datagram.size() - O_StartCode)
    return TE131Drop::PropertyCount;
  Out.Kind = TE131Kind::Data;
  Out.SourceName = GetSourceName(Datagram);
  Out.Priority = p[O_Priority];
  Out.SyncAddress = GetBE16(p + O_SyncAddress);
  Out.Sequence = p[O_Sequence];
  Out.Options = p[O_Options];
  Out.Universe = universe;
  Out.StartCode = p[O_StartCode];
  // count is at least 1 here, so count - 1 cannot wrap. The span borrows the datagram's bytes.
  Out.Slots = Datagram.subspan(O_Slots, count - 1u);
  return TE131Drop::None;
}

TE131Drop ParseSync(std::span<const uint8_t> Datagram, TE131Packet& Out) {
  const uint8_t* p = Datagram.data();
  if (!FlagsAndLengthFit(Datagram, kFramingPdu)) return TE131Drop::FramingLength;
  // Besides Cid, only Kind, Sequence and SyncAddress are written; other fields of Out keep their
  // earlier values. No framing vector check is needed because ParseE131 chose this kind from it.
  Out.Kind = TE131Kind::Sync;
  Out.Sequence = p[O_SyncSequence];
  Out.SyncAddress = GetBE16(p + O_SyncSyncAddress);
  return TE131Drop::None;
}

TE131Drop ParseDiscovery(std::span<const uint8_t> Datagram, TE131Packet& Out) {
  const uint8_t* p = Datagram.data();
  if (!FlagsAndLengthFit(Datagram, kFramingPdu)) return TE131Drop::FramingLength;
  // Discovery has two lengths inside the root one, and each must run to the datagram's end.
  if (!FlagsAndLengthFit(Datagram, kDiscoveryPdu)) return TE131Drop::DiscoveryLength;
  if (GetBE32(p + O_DiscoveryVector) != kDiscoveryUniverseList) return TE131Drop::DiscoveryVector;
  // A page equal to LastPage passes, so a single-page list has both the same.
  if (p[O_Page] > p[O_LastPage]) return TE131Drop::BadPage;
  const size_t listSize = Datagram.size() - O_UniverseList;
  // Ten universes leave 20 bytes. An odd byte count or more than 1024 bytes is refused.
  if (listSize % 2 != 0 || listSize > 2 * kE131DiscoveryMaxUniverses) return TE131Drop::UniverseCount;
  Out.Kind = TE131Kind::Discovery;
  Out.SourceName = GetSourceName(Datagram);
  Out.Page = p[O_Page];
  Out.LastPage = p[O_LastPage];
  // Holds the raw big-endian pairs; ListedUniverse decodes them.
  Out.UniverseList = Datagram.subspan(O_UniverseList);
  return TE131Drop::None;
}

}  // namespace

const char* E131DropText(TE131Drop Drop) {
  switch (Drop) {
    case TE131Drop::None: return "taken";
    case TE131Drop::TooShort: return "too short";
    case TE131Drop::BadPreamble: return "wrong preamble or postamble size";
    case TE131Drop::NotAcn: return "no ASC-E1.17 identifier";
    case TE131Drop::RootLength: return "root flags and length disagree with the datagram";
    case TE131Drop::RootVector: return "unknown root vector";
    case TE131Drop::FramingLength: return "framing flags and length disagree with the datagram";
    case TE131Drop::FramingVector: return "unknown framing vector";
    case TE131Drop::BadPriority: return "priority over 200";
    case TE131Drop::BadUniverse: return "universe outside 1..63999";
    case TE131Drop::DmpLength: return "DMP flags and length disagree with the datagram";
    case TE131Drop::DmpVector: return "DMP vector not set property";
    case TE131Drop::DmpAddressing: return "wrong DMP address type, first address or increment";
    case TE131Drop::PropertyCount: return "property count disagrees with the datagram";
    case TE131Drop::DiscoveryLength: return "discovery flags and length disagree with the datagram";
    case TE131Drop::DiscoveryVector: return "discovery vector not a universe list";
    case TE131Drop::BadPage: return "page after the last page";
    case TE131Drop::UniverseCount: return "universe list of a wrong size";
    case TE131Drop::Count_: break;
  }
  // Reached for Count_ and for any value outside the enumerators.
  return "?";
}

uint16_t TE131Packet::ListedUniverse(size_t Index) const {
  // An Index past the list gives 0, which lies below kSacnMinUniverse and so cannot be a listed
  // universe.
  return Index < UniverseCount() ? GetBE16(UniverseList.data() + 2 * Index) : 0;
}

// ---------------------------------------------------------------------------
// Packers

size_t PackE131Data(std::span<uint8_t> Out, const TE131Packet& Packet) {
  // Levels past 512 are not carried.
  const size_t slotCount = std::min(Packet.Slots.size(), kE131MaxSlots);
  const size_t size = kE131DataHeaderSize + slotCount;
  // Nothing is written when Out is too short.
  if (Out.size() < size) return 0;
  uint8_t* p = Out.data();
  PutRoot(p, size, kRootData, Packet.Cid);
  PutFlagsAndLength(p, kFramingPdu, size);
  PutBE32(p + O_FramingVector, kFramingData);
  PutSourceName(p, Packet.SourceName);
  p[O_Priority] = Packet.Priority;
  PutBE16(p + O_SyncAddress, Packet.SyncAddress);
  p[O_Sequence] = Packet.Sequence;
  p[O_Options] = Packet.Options;
  PutBE16(p + O_Universe, Packet.Universe);
  PutFlagsAndLength(p, kDmpPdu, size);
  p[O_DmpVector] = kDmpSetProperty;
  p[O_AddressType] = kDmpAddressAndDataType;
  PutBE16(p + O_FirstAddress, 0);
  PutBE16(p + O_Increment, 1);
  // One more than the number of levels, for the start code.
  PutBE16(p + O_PropertyCount, static_cast<uint16_t>(slotCount + 1));
  p[O_StartCode] = Packet.StartCode;
  std::copy_n(Packet.Slots.begin(), slotCount, p + O_Slots);
  return size;
}

size_t PackE131Sync(std::span<uint8_t> Out, const TE131Packet& Packet) {
  // The layout is sequence at 44, sync address at 45..46 and two reserved zero bytes at 47..48, 49
  // bytes in all.
  if (Out.size() < kE131SyncSize) return 0;
  uint8_t* p = Out.data();
  PutRoot(p, kE131SyncSize, kRootExtended, Packet.Cid);
  PutFlagsAndLength(p, kFramingPdu, kE131SyncSize);
  PutBE32(p + O_FramingVector, kFramingSync);
  p[O_SyncSequence] = Packet.Sequence;
  PutBE16(p + O_SyncSyncAddress, Packet.SyncAddress);
  PutBE16(p + O_SyncSyncAddress + 2, 0);
  return kE131SyncSize;
}

size_t PackE131Discovery(std::span<uint8_t> Out, const TE131Packet& Packet, std::span<const uint16_t> Universes) {
  const size_t count = std::min(Universes.size(), kE131DiscoveryMaxUniverses);
  // For example, 3 universes give 120 + 6 = 126 bytes.
  const size_t size = kE131DiscoveryHeaderSize + 2 * count;
  if (Out.size() < size) return 0;
  uint8_t* p = Out.data();
  PutRoot(p, size, kRootExtended, Packet.Cid);
  PutFlagsAndLength(p, kFramingPdu, size);
  PutBE32(p + O_FramingVector, kFramingDiscovery);
  PutSourceName(p, Packet.SourceName);
  // Four reserved zero bytes at 108..111, the offset of a data packet's priority field.
  PutBE32(p + O_Priority, 0);  // reserved
  PutFlagsAndLength(p, kDiscoveryPdu, size);
  PutBE32(p + O_DiscoveryVector, kDiscoveryUniverseList);
  p[O_Page] = Packet.Page;
  p[O_LastPage] = Packet.LastPage;
  // Universes are written in the caller's order, big-endian.
  for (size_t i = 0; i < count; ++i) PutBE16(p + O_UniverseList + 2 * i, Universes[i]);
  return size;
}

// ---------------------------------------------------------------------------
// Parser

TE131Drop ParseE131(std::span<const uint8_t> Datagram, TE131Packet& Out) {
  // 38 bytes are enough to read the preamble, identifier, root vector and CID before any
  // kind-specific size is known.
  if (Datagram.size() < kE131RootHeaderSize) return TE131Drop::TooShort;
  const uint8_t* p = Datagram.data();
  if (GetBE16(p) != kPreambleSize || GetBE16(p + 2) != kPostambleSize) return TE131Drop::BadPreamble;
  if (!std::equal(kAcnId.begin(), kAcnId.end(), p + 4)) return TE131Drop::NotAcn;
  // The kind first, so that a cut packet reads as too short rather than as
  // one whose lengths disagree.
  const uint32_t rootVector = GetBE32(p + O_RootVector);
  TE131Kind kind = TE131Kind::Data;
  if (rootVector == kRootExtended) {
    // Bytes 40..43 must be present to read the framing vector.
    if (Datagram.size() < O_FramingVector + 4) return TE131Drop::TooShort;
    const uint32_t framingVector = GetBE32(p + O_FramingVector);
    if (framingVector == kFramingSync)
      kind = TE131Kind::Sync;
    else if (framingVector == kFramingDiscovery)
      kind = TE131Kind::Discovery;
    else
      return TE131Drop::FramingVector;
  } else if (rootVector != kRootData) {
    return TE131Drop::RootVector;
  }
  const size_t minimum = kind == TE131Kind::Data   ? kE131DataHeaderSize
                         : kind == TE131Kind::Sync ? kE131SyncSize
                                                   : kE131DiscoveryHeaderSize;
  if (Datagram.size() < minimum) return TE131Drop::TooShort;
  // The root length is checked only once the datagram is known to cover the kind's fixed part.
  if (!FlagsAndLengthFit(Datagram, kRootPdu)) return TE131Drop::RootLength;
  // The CID is copied before the kind parser runs, so Out.Cid is set even when that parser drops
  // the datagram.
  std::copy_n(p + O_Cid, Out.Cid.size(), Out.Cid.begin());
  switch (kind) {
    case TE131Kind::Data: return ParseData(Datagram, Out);
    case TE131Kind::Sync: return ParseSync(Datagram, Out);
    case TE131Kind::Discovery: return ParseDiscovery(Datagram, Out);
  }
  // Reached only if kind held a value outside the three kinds.
  return TE131Drop::RootVector;
}

}  // namespace vela
