// The Art-Net packets byte for byte, and every malformed datagram refused
// with its reason.
#include <gtest/gtest.h>

#include <vector>

#include "ethernet/ArtNetPackets.h"

namespace vela {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes all;
  for (const Bytes& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Text in a zero-filled field of Size bytes.
Bytes Field(const char* Text, size_t Size) {
  Bytes field(Size, 0);
  for (size_t i = 0; Text[i] && i < Size; ++i) field[i] = static_cast<uint8_t>(Text[i]);
  return field;
}

const Bytes kId = {'A', 'r', 't', '-', 'N', 'e', 't', 0x00};

const Bytes kArtDmx = Concat({kId,
                              {
                                  0x00, 0x50,  // OpCode 0x5000, low byte first
                                  0x00, 0x0E,  // protocol version 14
                                  0x07,        // sequence
                                  0x01,        // physical port
                                  0x13,        // SubUni: Sub-Net 1, Universe 3
                                  0x02,        // Net 2
                                  0x00, 0x04,  // length 4, high byte first
                                  10, 20, 30,  // levels
                                  0x00,        // a zero level making the length even
                              }});

const Bytes kArtPoll = Concat({kId,
                               {
                                   0x00, 0x20,  // OpCode 0x2000
                                   0x00, 0x0E,  // protocol version 14
                                   0x02,        // flags: replies on change
                                   0x10,        // diagnostics priority
                               }});

Bytes PackDmx(const TArtDmx& Packet) {
  Bytes out(kArtDmxMaxSize);
  out.resize(PackArtDmx(out, Packet));
  return out;
}

TEST(ArtNetPackets, ArtDmxByteForByte) {
  const Bytes levels = {10, 20, 30};
  TArtDmx packet;
  packet.Sequence = 7;
  packet.Physical = 1;
  packet.PortAddress = ArtPortAddress(2, 1, 3);
  packet.Levels = levels;
  EXPECT_EQ(packet.PortAddress, 0x0213);
  EXPECT_EQ(PackDmx(packet), kArtDmx);

  TArtDmx parsed;
  ASSERT_EQ(ParseArtDmx(kArtDmx, parsed), TArtDrop::None);
  EXPECT_EQ(parsed.Sequence, 7);
  EXPECT_EQ(parsed.Physical, 1);
  EXPECT_EQ(parsed.PortAddress, 0x0213);
  EXPECT_EQ(Bytes(parsed.Levels.begin(), parsed.Levels.end()), Bytes({10, 20, 30, 0}));

  // A full universe: 512 levels, length 0x0200; more levels are not carried.
  const Bytes many(600, 9);
  packet.Levels = many;
  const Bytes full = PackDmx(packet);
  ASSERT_EQ(full.size(), kArtDmxMaxSize);
  EXPECT_EQ(full[16], 0x02);
  EXPECT_EQ(full[17], 0x00);
}

TEST(ArtNetPackets, ArtPollByteForByte) {
  Bytes out(64);
  out.resize(PackArtPoll(out, TArtPoll{0x02, 0x10}));
  EXPECT_EQ(out, kArtPoll);
  TArtPoll parsed;
  ASSERT_EQ(ParseArtPoll(kArtPoll, parsed), TArtDrop::None);
  EXPECT_EQ(parsed.Flags, 0x02);
  EXPECT_EQ(parsed.DiagPriority, 0x10);
  // A later revision's longer poll is read the same.
  Bytes longer = kArtPoll;
  longer.resize(22, 0);
  EXPECT_EQ(ParseArtPoll(longer, parsed), TArtDrop::None);
}

TEST(ArtNetPackets, ArtPollReplyByteForByte) {
  TArtPollReply reply;
  reply.Ip = 0x7F000005;
  reply.Firmware = 0x0102;
  reply.NetSwitch = 2;
  reply.SubSwitch = 1;
  reply.Oem = 0x1234;
  reply.EstaManufacturer = 0x5678;
  reply.ShortName = QStringLiteral("Stage Left");
  reply.LongName = QStringLiteral("Stage Left rack, node 1");
  reply.NodeReport = QStringLiteral("#0001 [0001] ok");
  reply.NumPorts = 2;
  reply.PortTypes = {0x80, 0x80, 0, 0};
  reply.SwIn = {3, 4, 0, 0};
  reply.SwOut = {3, 4, 0, 0};
  reply.Mac = {0x02, 0x56, 0x4C, 0x80, 0x00, 0x02};
  const Bytes expected = Concat({kId,
                                 {0x00, 0x21},                          // OpCode 0x2100
                                 {127, 0, 0, 5},                        // IP address
                                 {0x36, 0x19},                          // port 0x1936, low byte first
                                 {0x01, 0x02},                          // firmware, high byte first
                                 {2},                                   // NetSwitch
                                 {1},                                   // SubSwitch
                                 {0x12, 0x34},                          // OEM, high byte first
                                 {0},                                   // UBEA version
                                 {0},                                   // status 1
                                 {0x78, 0x56},                          // ESTA manufacturer, low byte first
                                 Field("Stage Left", 18),               // short name
                                 Field("Stage Left rack, node 1", 64),  // long name
                                 Field("#0001 [0001] ok", 64),          // node report
                                 {0x00, 0x02},                          // two ports
                                 {0x80, 0x80, 0, 0},                    // port types: outputs
                                 Bytes(4, 0),                           // good input
                                 Bytes(4, 0),                           // good output
                                 {3, 4, 0, 0},                          // SwIn
                                 {3, 4, 0, 0},                          // SwOut
                                 Bytes(3, 0),                           // priority, macro, remote
                                 Bytes(3, 0),                           // spare
                                 {0},                                   // style
                                 {0x02, 0x56, 0x4C, 0x80, 0x00, 0x02},  // MAC
                                 {127, 0, 0, 5},                        // bind IP
                                 Bytes(28, 0)});                        // bind index, status 2 and the rest
  ASSERT_EQ(expected.size(), kArtPollReplySize);
  Bytes out(kArtPollReplySize);
  ASSERT_EQ(PackArtPollReply(out, reply), kArtPollReplySize);
  EXPECT_EQ(out, expected);

  TArtPollReply parsed;
  ASSERT_EQ(ParseArtPollReply(expected, parsed), TArtDrop::None);
  EXPECT_EQ(parsed.Ip, 0x7F000005u);
  EXPECT_EQ(parsed.Port, kArtNetPort);
  EXPECT_EQ(parsed.ShortName, reply.ShortName);
  EXPECT_EQ(parsed.LongName, reply.LongName);
  EXPECT_EQ(parsed.NodeReport, reply.NodeReport);
  EXPECT_EQ(parsed.NumPorts, 2);
  EXPECT_EQ(parsed.SwOut, reply.SwOut);
  EXPECT_EQ(parsed.Mac, reply.Mac);

  // An old node's reply that ends after the names still names it.
  const Bytes shortReply(expected.begin(), expected.begin() + kArtPollReplyNamesSize);
  ASSERT_EQ(ParseArtPollReply(shortReply, parsed), TArtDrop::None);
  EXPECT_EQ(parsed.LongName, reply.LongName);
  EXPECT_EQ(parsed.NumPorts, 0);

  // Names longer than their fields are cut and stay terminated.
  reply.ShortName = QString(30, QLatin1Char('x'));
  PackArtPollReply(out, reply);
  ASSERT_EQ(ParseArtPollReply(out, parsed), TArtDrop::None);
  EXPECT_EQ(parsed.ShortName, QString(17, QLatin1Char('x')));
}

TEST(ArtNetPackets, MalformedDatagramsAreRefusedWithTheirReason) {
  const auto with = [](Bytes Packet, size_t Offset, uint8_t Value) {
    Packet[Offset] = Value;
    return Packet;
  };
  const auto cut = [](const Bytes& Packet, size_t Size) { return Bytes(Packet.begin(), Packet.begin() + Size); };
  Bytes reply(kArtPollReplySize);
  PackArtPollReply(reply, TArtPollReply());
  struct Case {
    const char* what;
    Bytes datagram;
    TArtDrop dmx;  // as ArtDmx
  };
  const Case cases[] = {
      {"empty", {}, TArtDrop::TooShort},
      {"identifier and half an OpCode", cut(kArtDmx, 9), TArtDrop::TooShort},
      {"ArtDmx too short", cut(kArtDmx, kArtDmxHeaderSize - 1), TArtDrop::TooShort},
      {"wrong identifier", with(kArtDmx, 4, 'X'), TArtDrop::NotArtNet},
      {"an ArtPoll", kArtPoll, TArtDrop::WrongOpCode},
      {"protocol version 13", with(kArtDmx, 11, 13), TArtDrop::OldVersion},
      {"length 0", with(kArtDmx, 17, 0), TArtDrop::BadLength},
      {"length 514", with(with(kArtDmx, 16, 0x02), 17, 0x02), TArtDrop::BadLength},
      {"length beyond the datagram", with(kArtDmx, 17, 6), TArtDrop::LengthBeyondDatagram},
      {"Port-Address over 15 bits", with(kArtDmx, 15, 0x80), TArtDrop::PortAddressTooHigh},
  };
  for (const Case& c : cases) {
    TArtDmx dmx;
    EXPECT_EQ(ParseArtDmx(c.datagram, dmx), c.dmx) << c.what;
  }
  TArtPoll poll;
  EXPECT_EQ(ParseArtPoll(cut(kArtPoll, kArtPollSize - 1), poll), TArtDrop::TooShort);
  EXPECT_EQ(ParseArtPoll(with(kArtPoll, 11, 13), poll), TArtDrop::OldVersion);
  TArtPollReply parsed;
  EXPECT_EQ(ParseArtPollReply(cut(reply, kArtPollReplyNamesSize - 1), parsed), TArtDrop::TooShort);
  EXPECT_EQ(ParseArtPollReply(kArtDmx, parsed), TArtDrop::WrongOpCode);

  // An odd length is taken, as some senders use one.
  TArtDmx dmx;
  EXPECT_EQ(ParseArtDmx(with(kArtDmx, 17, 3), dmx), TArtDrop::None);
  EXPECT_EQ(dmx.Levels.size(), 3u);
}

}  // namespace
}  // namespace vela
