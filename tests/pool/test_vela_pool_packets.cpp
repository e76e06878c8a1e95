// The DMX pool packets and their run-length coding, byte for byte.
#include <gtest/gtest.h>

#include <QByteArray>
#include <random>
#include <vector>

#include "platform/Ipv4.h"
#include "pool/VelaPoolPackets.h"

namespace vela {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pack(size_t Size, const TPoolPacketBuffer& Buffer) { return Bytes(Buffer.begin(), Buffer.begin() + Size); }

Bytes Encode(std::span<const uint8_t> Levels) {
  Bytes out(2 * Levels.size());
  out.resize(RunLengthEncode(Levels, out));
  return out;
}

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes all;
  for (const Bytes& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TDmxOneBlock Ramp() {
  TDmxOneBlock levels{};
  for (int i = 0; i < kDmxChannels; ++i) levels[i] = static_cast<uint8_t>(i);
  return levels;
}

TEST(VelaPoolPackets, FiveHundredTwelveZerosEncodeToTwelveBytes) {
  const TDmxOneBlock zeros{};
  const Bytes expected = {
      0xFF, 0x00,  // 127 zeros
      0xFF, 0x00,  // 127 zeros
      0xFF, 0x00,  // 127 zeros
      0xFF, 0x00,  // 127 zeros
      0x83, 0x00,  // 3 zeros
      0x01, 0x00,  // one literal level: 0
  };
  EXPECT_EQ(Encode(zeros), expected);

  TPoolPacketBuffer buffer{};
  const size_t size = PackUniverse(buffer, 17, 5, 0, zeros, true);
  EXPECT_EQ(Pack(size, buffer), Concat({{
                                            0x0A, 0x00,  // type 10
                                            17,          // net group
                                            5,           // universe
                                            0x00,        // 0
                                            0x00,        // 0
                                            0x00, 0x00,  // start offset 0
                                            0x00, 0x02,  // 512 levels encoded
                                            0x0C, 0x00,  // C = 12
                                        },
                                        expected}));
}

TEST(VelaPoolPackets, SmallEncodingsByteForByte) {
  struct Case {
    const char* what;
    Bytes levels;
    Bytes encoded;
  };
  const Case cases[] = {
      {"one level", {7}, {0x01, 7}},
      {"two equal", {7, 7}, {0x81, 7, 0x01, 7}},  // the run counts the repeats after the first
      {"distinct", {1, 2, 3}, {0x03, 1, 2, 3}},
      {"run after literals", {1, 2, 5, 5, 5}, {0x02, 1, 2, 0x82, 5, 0x01, 5}},
      {"pairs", {4, 4, 9, 9}, {0x81, 4, 0x01, 4, 0x81, 9, 0x01, 9}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.levels), c.encoded) << c.what;
    Bytes back(c.levels.size());
    EXPECT_EQ(RunLengthDecode(c.encoded, back), c.levels.size()) << c.what;
    EXPECT_EQ(back, c.levels) << c.what;
  }
}

TEST(VelaPoolPackets, DecoderInvertsTheEncoderOnRandomAndStructuredLevels) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    TDmxOneBlock levels{};
    switch (seed % 5) {
      case 0:  // noise
        for (auto& l : levels) l = static_cast<uint8_t>(rng());
        break;
      case 1: {  // runs of random length and level
        size_t i = 0;
        while (i < levels.size()) {
          const size_t run = 1 + rng() % 300;
          const auto level = static_cast<uint8_t>(rng() % 4);
          for (size_t j = 0; j < run && i < levels.size(); ++j) levels[i++] = level;
        }
        break;
      }
      case 2:  // a ramp from a random start with a random slope
        for (size_t i = 0, start = rng(), step = rng() % 5; i < levels.size(); ++i)
          levels[i] = static_cast<uint8_t>(start + i * step);
        break;
      case 3:  // few values: short runs and literals mixed
        for (auto& l : levels) l = static_cast<uint8_t>(rng() % 3);
        break;
      default:  // pairs, the worst case of the coding
        for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(i / 2 + seed);
        break;
    }
    const Bytes encoded = Encode(levels);
    ASSERT_LE(encoded.size(), kPoolMaxEncodedSize) << seed;
    TDmxOneBlock back{};
    ASSERT_EQ(RunLengthDecode(encoded, back), levels.size()) << seed;
    ASSERT_EQ(back, levels) << seed;

    TPoolPacketBuffer buffer{};
    const size_t size = PackUniverse(buffer, 3, 4, 0, levels, true);
    const std::optional<TPoolPacket> packet = ParsePoolPacket(std::span(buffer.data(), size));
    ASSERT_TRUE(packet) << seed;
    EXPECT_EQ(packet->Levels, levels) << seed;
    EXPECT_EQ(packet->Type, encoded.size() < kDmxChannels ? PT_CompressedUniverse : PT_FullUniverse) << seed;
  }
}

TEST(VelaPoolPackets, AnEncodingOfExactly512BytesGoesOutPlain) {
  // Distinct neighbours cost a byte each plus a token per 127; a leading run
  // of zeros saves bytes. Some run length lands on exactly 512 bytes.
  TDmxOneBlock levels{};
  bool found = false;
  for (int run = 2; run < 40 && !found; ++run) {
    for (int i = 0; i < kDmxChannels; ++i) levels[i] = i < run ? 0 : static_cast<uint8_t>(1 + i % 2);
    found = Encode(levels).size() == kDmxChannels;
  }
  ASSERT_TRUE(found);
  TPoolPacketBuffer buffer{};
  const size_t size = PackUniverse(buffer, 0, 1, 0, levels, true);
  ASSERT_EQ(size, kPoolFullSize);
  const std::optional<TPoolPacket> packet = ParsePoolPacket(std::span(buffer.data(), size));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Type, PT_FullUniverse);
  EXPECT_EQ(packet->Levels, levels);
}

TEST(VelaPoolPackets, FullUniverseByteForByte) {
  const Bytes levels = {10, 20, 30};  // fewer than 512: the rest is zero
  TPoolPacketBuffer buffer;
  buffer.fill(0xEE);
  const size_t size = PackFullUniverse(buffer, 0x112, 0x207, 0, levels);
  ASSERT_EQ(size, 517u);
  const Bytes expected = Concat({{
                                     0x03, 0x00,  // type 3
                                     0x12,        // net group, low 8 bits
                                     0x07,        // universe, low 8 bits
                                     0x00,        // port: 0 from the tool
                                     10, 20, 30,  // channels 1 to 3
                                 },
                                 Bytes(509, 0)});  // channels 4 to 512
  EXPECT_EQ(Pack(size, buffer), expected);
  // Uncompressed when compression is not allowed.
  EXPECT_EQ(PackUniverse(buffer, 0, 1, 0, TDmxOneBlock{}, false), kPoolFullSize);
}

TEST(VelaPoolPackets, PartOfAUniverseByteForByte) {
  const TDmxOneBlock ramp = Ramp();
  TPoolPacketBuffer buffer{};
  // 100 levels from channel 201.
  const size_t size = PackPartUniverse(buffer, 2, 9, 200, std::span(ramp).subspan(200, 100));
  ASSERT_EQ(size, 110u);
  const Bytes expected = Concat({{
                                     0x09, 0x00,  // type 9
                                     2,           // net group
                                     9,           // universe
                                     0x00,        // 0
                                     0x01,        // 1
                                     0xC8, 0x00,  // start offset 200
                                     0x64, 0x00,  // 100 levels
                                 },
                                 Bytes(ramp.begin() + 200, ramp.begin() + 300)});
  EXPECT_EQ(Pack(size, buffer), expected);

  const std::optional<TPoolPacket> packet = ParsePoolPacket(expected);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Start, 200);
  EXPECT_EQ(packet->Count, 100);
  EXPECT_EQ(packet->Levels[200], ramp[200]);
  EXPECT_EQ(packet->Levels[299], ramp[299]);
  EXPECT_EQ(packet->Levels[300], 0);
}

TEST(VelaPoolPackets, NetGroupPicksOneOfSixteenGroups) {
  const std::pair<int, const char*> cases[] = {
      {0, "237.1.2.1"}, {1, "237.1.2.2"}, {15, "237.1.2.16"}, {16, "237.1.2.1"}, {17, "237.1.2.2"}, {255, "237.1.2.16"},
  };
  for (const auto& [group, address] : cases) EXPECT_EQ(Ipv4Text(PoolGroupAddress(group)), address) << group;
}

TEST(VelaPoolPackets, TooShortPacketsAreRefused) {
  const Bytes full(517, 0);
  struct Case {
    const char* what;
    Bytes datagram;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"half a type word", {0x03}},
      {"type 3, one level short", Concat({{0x03, 0x00}, Bytes(514, 0)})},
      {"type 10 without C", {0x0A, 0x00, 1, 2, 0, 0, 0, 0, 0x00, 0x02, 0x00}},
      {"type 9 without N", {0x09, 0x00, 1, 2, 0, 1, 0, 0, 0x01}},
      {"unknown type", Concat({{0x04, 0x00}, Bytes(515, 0)})},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParsePoolPacket(c.datagram)) << c.what;
  EXPECT_TRUE(ParsePoolPacket(Concat({{0x03, 0x00}, Bytes(515, 0)})));
}

TEST(VelaPoolPackets, CountsBeyondTheDatagramOrTheUniverseAreCut) {
  // Type 10 whose C claims 600 bytes, of which two tokens arrived.
  const Bytes longC = {0x0A, 0x00, 1, 2, 0, 0, 0, 0, 0x00, 0x02, 0x58, 0x02, 0x83, 9, 0x02, 5, 6};
  std::optional<TPoolPacket> packet = ParsePoolPacket(longC);
  ASSERT_TRUE(packet);
  EXPECT_EQ(Bytes(packet->Levels.begin(), packet->Levels.begin() + 6), (Bytes{9, 9, 9, 5, 6, 0}));

  // Runs of 127 well past 512 levels: the universe fills up and no more.
  Bytes overrun = {0x0A, 0x00, 1, 2, 0, 0, 0, 0, 0x00, 0x02, 0x0C, 0x00};
  for (int i = 0; i < 6; ++i) overrun.insert(overrun.end(), {0xFF, 0x33});
  packet = ParsePoolPacket(overrun);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Levels[511], 0x33);

  // C of exactly 512: plain levels, however many arrived.
  const Bytes plain = {0x0A, 0x00, 1, 2, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x02, 0xFF, 0x01};
  packet = ParsePoolPacket(plain);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Levels[0], 0xFF);
  EXPECT_EQ(packet->Levels[1], 0x01);
  EXPECT_EQ(packet->Levels[2], 0);

  // Type 9 from start 510 claiming 100 levels: two fit.
  Bytes part = {0x09, 0x00, 1, 2, 0, 1, 0xFE, 0x01, 0x64, 0x00};
  part.insert(part.end(), 100, 0x44);
  packet = ParsePoolPacket(part);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Count, 2);
  EXPECT_EQ(packet->Levels[511], 0x44);
  // ... and from start 600 none.
  part[6] = 0x58;
  part[7] = 0x02;
  packet = ParsePoolPacket(part);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Count, 0);
  EXPECT_EQ(packet->Levels, TDmxOneBlock{});

  // A run token whose level is missing ends the decoding.
  TDmxOneBlock levels{};
  EXPECT_EQ(RunLengthDecode(Bytes{0x82, 4, 0x85}, levels), 2u);
}

}  // namespace
}  // namespace vela
