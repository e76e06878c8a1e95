// The Streaming ACN packets byte for byte, and every malformed datagram
// refused with its reason.
#include <gtest/gtest.h>

#include <vector>

#include "ethernet/E131Packets.h"

namespace vela {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends each part in the order given, so a reference packet can be written as its fields in wire
// order.
Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes all;
  for (const Bytes& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Builds a fixed-width field that is zero-padded on the right and cut at Size; for example,
// Field("Desk", 64) gives 4 letters followed by 60 zero bytes, which matches how the source name
// is laid out.
Bytes Field(const char* Text, size_t Size) {
  Bytes field(Size, 0);
  for (size_t i = 0; Text[i] && i < Size; ++i) field[i] = static_cast<uint8_t>(Text[i]);
  return field;
}

// Sixteen different byte values, so a CID that is shifted or swapped shows up as a byte mismatch.
const TCid kCid = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
const Bytes kCidBytes(kCid.begin(), kCid.end());
const Bytes kName = {'D', 'e', 's', 'k'};

// Preamble and identifier, the same in every packet.
const Bytes kPreamble = {
    0x00, 0x10,                                                       // preamble size
    0x00, 0x00,                                                       // postamble size
    'A',  'S',  'C', '-', 'E', '1', '.', '1', '7', 0x00, 0x00, 0x00,  // ACN packet identifier
};

// Universe 58, priority 100, sequence 5, three levels: 129 bytes.
const Bytes kData = Concat({kPreamble,
                            {0x70, 0x71},              // root flags 0x7, length 113
                            {0x00, 0x00, 0x00, 0x04},  // root vector: E1.31 data
                            kCidBytes,                 // CID
                            {0x70, 0x5B},              // framing flags, length 91
                            {0x00, 0x00, 0x00, 0x02},  // framing vector: data packet
                            Field("Desk", 64),         // source name
                            {100},                     // priority
                            {0x00, 0x00},              // synchronization address
                            {5},                       // sequence number
                            {0x00},                    // options
                            {0x00, 0x3A},              // universe 58
                            {0x70, 0x0E},              // DMP flags, length 14
                            {0x02},                    // DMP vector: set property
                            {0xA1},                    // address and data type
                            {0x00, 0x00},              // first property address
                            {0x00, 0x01},              // address increment
                            {0x00, 0x04},              // property value count: start code and 3 levels
                            {0x00},                    // start code
                            {1, 2, 3}});               // levels

// Universes 1 and 58 on page 0 of 0: 124 bytes.
const Bytes kDiscovery = Concat({kPreamble,
                                 {0x70, 0x6C},                // root flags, length 108
                                 {0x00, 0x00, 0x00, 0x08},    // root vector: extended
                                 kCidBytes,                   // CID
                                 {0x70, 0x56},                // framing flags, length 86
                                 {0x00, 0x00, 0x00, 0x02},    // framing vector: discovery
                                 Field("Desk", 64),           // source name
                                 {0x00, 0x00, 0x00, 0x00},    // reserved
                                 {0x70, 0x0C},                // discovery flags, length 12
                                 {0x00, 0x00, 0x00, 0x01},    // discovery vector: universe list
                                 {0},                         // page
                                 {0},                         // last page
                                 {0x00, 0x01, 0x00, 0x3A}});  // universes 1 and 58

// Synchronization address 7000, sequence 9: 49 bytes.
const Bytes kSync = Concat({kPreamble,
                            {0x70, 0x21},              // root flags, length 33
                            {0x00, 0x00, 0x00, 0x08},  // root vector: extended
                            kCidBytes,                 // CID
                            {0x70, 0x0B},              // framing flags, length 11
                            {0x00, 0x00, 0x00, 0x01},  // framing vector: synchronization
                            {9},                       // sequence number
                            {0x1B, 0x58},              // synchronization address 7000
                            {0x00, 0x00}});            // reserved

// Fills in the same fields that kData encodes. Options and SyncAddress are left as the packet type
// sets them, and the byte-for-byte test needs both to pack as zero. Slots is a span, so the
// caller's levels must outlive the packet.
TE131Packet DataPacket(std::span<const uint8_t> Slots) {
  TE131Packet packet;
  packet.Cid = kCid;
  packet.SourceName = kName;
  packet.Priority = 100;
  packet.Sequence = 5;
  packet.Universe = 58;
  packet.Slots = Slots;
  return packet;
}

TEST(E131Packets, DataPacketByteForByte) {
  const Bytes levels = {1, 2, 3};
  // The buffer starts at the largest data size and is then cut down to the byte count that
  // PackE131Data returns.
  Bytes out(kE131DataMaxSize);
  out.resize(PackE131Data(out, DataPacket(levels)));
  EXPECT_EQ(out, kData);

  TE131Packet parsed;
  // ASSERT stops the test here, so no field of a refused parse is checked.
  ASSERT_EQ(ParseE131(kData, parsed), TE131Drop::None);
  EXPECT_EQ(parsed.Kind, TE131Kind::Data);
  EXPECT_EQ(parsed.Cid, kCid);
  EXPECT_EQ(Bytes(parsed.SourceName.begin(), parsed.SourceName.end()), kName);
  EXPECT_EQ(parsed.Priority, 100);
  EXPECT_EQ(parsed.Sequence, 5);
  EXPECT_EQ(parsed.Universe, 58);
  // The start code is reported apart from the levels, so Slots holds only the three levels and not
  // the four property values.
  EXPECT_EQ(parsed.StartCode, 0);
  EXPECT_EQ(Bytes(parsed.Slots.begin(), parsed.Slots.end()), levels);
  EXPECT_FALSE(parsed.Preview());
  EXPECT_FALSE(parsed.StreamTerminated());
}

// 600 levels go in but only 512 are packed. The result is a 125-byte header, then the start code,
// then 512 levels, which makes 638 bytes.
TEST(E131Packets, AFullUniverseCarriesTheWellKnownLengths) {
  const Bytes levels(600, 0xFF);
  TE131Packet packet = DataPacket(levels);
  packet.Options = E131O_Preview | E131O_StreamTerminated;
  packet.SyncAddress = 7000;
  Bytes out(kE131DataMaxSize);
  out.resize(PackE131Data(out, packet));
  ASSERT_EQ(out.size(), 638u);
  // Each length counts from its own layer's offset to the end of the datagram, with 0x7 in the top
  // nibble for the flags. Root: 638-16=622=0x26E. Framing: 638-38=600=0x258. DMP:
  // 638-115=523=0x20B. The value count at offset 123 is 512 levels plus the start code, which is
  // 513=0x201.
  EXPECT_EQ((Bytes{out[16], out[17]}), (Bytes{0x72, 0x6E}));    // root: 622
  EXPECT_EQ((Bytes{out[38], out[39]}), (Bytes{0x72, 0x58}));    // framing: 600
  EXPECT_EQ((Bytes{out[115], out[116]}), (Bytes{0x72, 0x0B}));  // DMP: 523
  EXPECT_EQ((Bytes{out[123], out[124]}), (Bytes{0x02, 0x01}));  // 513 values
  TE131Packet parsed;
  ASSERT_EQ(ParseE131(out, parsed), TE131Drop::None);
  EXPECT_EQ(parsed.Slots.size(), 512u);
  EXPECT_EQ(parsed.SyncAddress, 7000);
  EXPECT_TRUE(parsed.Preview());
  EXPECT_TRUE(parsed.StreamTerminated());
}

// The discovery layer starts at offset 112, so its length is 124-112=12. The universe list is the
// 4 bytes from offset 120, at 2 big-endian bytes per universe.
TEST(E131Packets, DiscoveryAndSyncPacketsByteForByte) {
  TE131Packet packet;
  packet.Cid = kCid;
  packet.SourceName = kName;
  const uint16_t universes[] = {1, 58};
  Bytes out(kE131DiscoveryMaxSize);
  out.resize(PackE131Discovery(out, packet, universes));
  EXPECT_EQ(out, kDiscovery);
  TE131Packet parsed;
  ASSERT_EQ(ParseE131(kDiscovery, parsed), TE131Drop::None);
  EXPECT_EQ(parsed.Kind, TE131Kind::Discovery);
  ASSERT_EQ(parsed.UniverseCount(), 2u);
  EXPECT_EQ(parsed.ListedUniverse(0), 1);
  EXPECT_EQ(parsed.ListedUniverse(1), 58);
  // An index past the listed universes reads as 0 and does not fail.
  EXPECT_EQ(parsed.ListedUniverse(2), 0);

  // The same packet is reused. Only Sequence and SyncAddress are new, and they are the only
  // per-packet fields a sync packet carries besides the CID.
  packet.Sequence = 9;
  packet.SyncAddress = 7000;
  // A sync packet has one fixed size, so the buffer is sized to it exactly and the returned length
  // must equal it.
  out.resize(kE131SyncSize);
  ASSERT_EQ(PackE131Sync(out, packet), kE131SyncSize);
  EXPECT_EQ(out, kSync);
  ASSERT_EQ(ParseE131(kSync, parsed), TE131Drop::None);
  EXPECT_EQ(parsed.Kind, TE131Kind::Sync);
  EXPECT_EQ(parsed.SyncAddress, 7000);
  EXPECT_EQ(parsed.Sequence, 9);
}

// Sets the three flags-and-length fields of a packet to its size, as a
// sender would after changing it.
Bytes Relength(Bytes Packet, bool Extended) {
  // Writes a two-byte flags-and-length field at offset At: the high nibble is 0x7 and the low 12
  // bits are the size minus At. For example, kDiscovery plus 2 bytes is 126 bytes long, so at
  // offset 16 it writes 0x70, 0x6E (110).
  const auto put = [&](size_t At) {
    const size_t length = Packet.size() - At;
    Packet[At] = static_cast<uint8_t>(0x70 | (length >> 8));
    Packet[At + 1] = static_cast<uint8_t>(length);
  };
  put(16);
  put(38);
  // The third layer sits at 112 in an extended (discovery) packet and at 115 in a data packet's
  // DMP layer.
  put(Extended ? 112 : 115);
  return Packet;
}

TEST(E131Packets, MalformedDatagramsAreRefusedWithTheirReason) {
  // The packet is taken by value, so each case changes its own copy and the shared reference
  // packets stay intact.
  const auto with = [](Bytes Packet, size_t Offset, uint8_t Value) {
    Packet[Offset] = Value;
    return Packet;
  };
  const auto cut = [](const Bytes& Packet, size_t Size) { return Bytes(Packet.begin(), Packet.begin() + Size); };
  // Pads the packet with zero bytes but leaves the length fields stale; only Relength makes them
  // agree with the new size.
  const auto plus = [](Bytes Packet, size_t Count) {
    Packet.resize(Packet.size() + Count, 0);
    return Packet;
  };
  struct Case {
    const char* what;
    Bytes datagram;
    TE131Drop drop;
  };
  // Each case changes one thing in a valid packet and names the one reason it must be refused.
  // Offsets follow the layouts above: 12 is in the identifier, 21 and 43 are the last bytes of the
  // root and framing vectors, 108 is the priority, 113–114 the universe (0xFA00 = 64000), and 124
  // the low byte of the value count. In "513 levels", 510 zero bytes are added to the 3 levels and
  // the count is set to 0x0202 (514 values, including the start code). In "513 universes", 511
  // more universes are added to the 2 already listed.
  const Case cases[] = {
      {"root layer too short", cut(kData, kE131RootHeaderSize - 1), TE131Drop::TooShort},
      {"data packet too short", cut(kData, kE131DataHeaderSize - 1), TE131Drop::TooShort},
      {"sync packet too short", cut(kSync, kE131SyncSize - 1), TE131Drop::TooShort},
      {"discovery packet too short", cut(kDiscovery, kE131DiscoveryHeaderSize - 1), TE131Drop::TooShort},
      {"extended without its framing vector", cut(kSync, 42), TE131Drop::TooShort},
      {"preamble size", with(kData, 1, 0x11), TE131Drop::BadPreamble},
      {"postamble size", with(kData, 3, 0x01), TE131Drop::BadPreamble},
      {"wrong identifier", with(kData, 12, '8'), TE131Drop::NotAcn},
      {"root flags", with(kData, 16, 0x60), TE131Drop::RootLength},
      {"root length", with(kData, 17, 0x72), TE131Drop::RootLength},
      {"a byte after the packet", plus(kData, 1), TE131Drop::RootLength},
      {"root vector", with(kData, 21, 0x03), TE131Drop::RootVector},
      {"framing length", with(kData, 39, 0x5C), TE131Drop::FramingLength},
      {"framing vector", with(kData, 43, 0x03), TE131Drop::FramingVector},
      {"extended framing vector", with(kSync, 43, 0x03), TE131Drop::FramingVector},
      {"priority 201", with(kData, 108, 201), TE131Drop::BadPriority},
      {"universe 0", with(kData, 114, 0x00), TE131Drop::BadUniverse},
      {"universe 64000", with(with(kData, 113, 0xFA), 114, 0x00), TE131Drop::BadUniverse},
      {"DMP length", with(kData, 116, 0x0F), TE131Drop::DmpLength},
      {"DMP vector", with(kData, 117, 0x03), TE131Drop::DmpVector},
      {"address and data type", with(kData, 118, 0xA2), TE131Drop::DmpAddressing},
      {"first property address", with(kData, 120, 0x01), TE131Drop::DmpAddressing},
      {"address increment", with(kData, 122, 0x02), TE131Drop::DmpAddressing},
      {"property count beyond the datagram", with(kData, 124, 0x05), TE131Drop::PropertyCount},
      {"property count short of the datagram", with(kData, 124, 0x03), TE131Drop::PropertyCount},
      {"sync framing length", with(kSync, 39, 0x0C), TE131Drop::FramingLength},
      {"discovery length", with(kDiscovery, 113, 0x0D), TE131Drop::DiscoveryLength},
      {"discovery vector", with(kDiscovery, 117, 0x02), TE131Drop::DiscoveryVector},
      {"page after the last page", with(kDiscovery, 118, 1), TE131Drop::BadPage},
      {"odd universe list", Relength(plus(kDiscovery, 1), true), TE131Drop::UniverseCount},
      {"513 universes", Relength(plus(kDiscovery, 2 * 511), true), TE131Drop::UniverseCount},
      {"513 levels", Relength(with(with(plus(kData, 510), 123, 0x02), 124, 0x02), false), TE131Drop::PropertyCount},
  };
  // A fresh packet is used for every case, and the case's name is streamed into any failure
  // message.
  for (const Case& c : cases) {
    TE131Packet parsed;
    EXPECT_EQ(ParseE131(c.datagram, parsed), c.drop) << c.what;
  }
  // The table's changes are the only fault: the same packets relengthed are taken.
  TE131Packet parsed;
  // Two more bytes add a third universe (0), so the list holds an even byte count and is accepted.
  // This shows that the odd-length and 513-universe cases fail on their counts, not on Relength.
  EXPECT_EQ(ParseE131(Relength(plus(kDiscovery, 2), true), parsed), TE131Drop::None);
  // One more zero level, with the count raised to 5 (start code plus 4 levels), matches the
  // datagram and is accepted.
  EXPECT_EQ(ParseE131(Relength(with(plus(kData, 1), 124, 0x05), false), parsed), TE131Drop::None);
}

// The group is 239.255 followed by the universe's high and low bytes, so 58 = 0x003A gives .0.58.
// The last line implies kSacnDiscoveryUniverse is 0xFAD6.
TEST(E131Packets, UniversesTravelToTheirOwnGroup) {
  EXPECT_EQ(SacnMulticastAddress(1), 0xEFFF0001u);                       // 239.255.0.1
  EXPECT_EQ(SacnMulticastAddress(58), 0xEFFF003Au);                      // 239.255.0.58
  EXPECT_EQ(SacnMulticastAddress(63999), 0xEFFFF9FFu);                   // 239.255.249.255
  EXPECT_EQ(SacnMulticastAddress(kSacnDiscoveryUniverse), 0xEFFFFAD6u);  // 239.255.250.214
}

}  // namespace
}  // namespace vela
