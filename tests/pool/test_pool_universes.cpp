// The pool's out blocks following the universes heard: datagrams handed to
// the pool's receiver as the sockets would, no socket needed.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/DeviceTestSupport.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "pool/PoolUniverses.h"
#include "pool/VelaProtocol.h"

namespace vela {
namespace {

using testing::TFreeAtEnd;

class PoolUniversesTest : public ::testing::Test {
 protected:
  // A full universe (type 3, or type 10 with Compressed) of Level on every channel.
  void Hear(int NetGroup, int Universe, uint8_t Level, bool Compressed = false) {
    std::array<uint8_t, kDmxChannels> levels;
    levels.fill(Level);
    TPoolPacketBuffer packet{};
    const size_t size = PackUniverse(packet, NetGroup, Universe, 0, levels, Compressed);
    pool->HandleDatagram(std::span<const uint8_t>(packet.data(), size), 0x7F00000A);
  }
  TDmxBlock* Block(int Index) const { return pool->OutBlocks()->Block(Index); }

  TFreeAtEnd<TVelaPoolProtocol> pool{TVelaPoolProtocol::Create()};
  std::vector<TDmxBlock*> learned;
};

TEST_F(PoolUniversesTest, EveryUniverseHeardGetsTheNextFreeBlock) {
  LearnHeardUniverses(*pool.Ptr, [this](TDmxBlock* b) { learned.push_back(b); });
  Hear(0, 3, 10);
  Hear(0, 3, 11);        // the same universe again
  Hear(2, 1, 20, true);  // compressed
  Hear(0, 1, 30);
  EXPECT_EQ(learned, (std::vector<TDmxBlock*>{Block(0), Block(1), Block(2)}));
  struct Expect {
    int block, group, universe;
    uint8_t level;
  };
  for (const Expect e : {Expect{0, 0, 3, 11}, Expect{1, 2, 1, 20}, Expect{2, 0, 1, 30}}) {
    EXPECT_TRUE(Block(e.block)->Enabled()) << e.block;
    EXPECT_EQ(Block(e.block)->NetGroup(), e.group) << e.block;
    EXPECT_EQ(Block(e.block)->NetUniverse(), e.universe) << e.block;
    EXPECT_EQ(Block(e.block)->GetLevelOffs1(512), e.level) << "the levels of the datagram that taught it";
  }
  EXPECT_FALSE(Block(3)->Enabled());
}

TEST_F(PoolUniversesTest, BlocksSetUpByHandAreKeptAndAFullAreaLearnsNoMore) {
  // Block 2 listens to group 0, universe 7 already.
  Block(1)->SetNetUniverse(7);
  Block(1)->SetEnabled(true);
  LearnHeardUniverses(*pool.Ptr, [this](TDmxBlock* b) { learned.push_back(b); });
  Hear(0, 7, 70);
  EXPECT_TRUE(learned.empty());
  EXPECT_EQ(Block(1)->GetLevelOffs1(1), 70);
  for (int u = 100; u < 100 + kPoolGroupCount; ++u) Hear(1, u, static_cast<uint8_t>(u));
  EXPECT_EQ(learned.size(), static_cast<size_t>(kPoolGroupCount - 1)) << "fifteen blocks were free";
  EXPECT_EQ(Block(0)->NetUniverse(), 100);
  EXPECT_EQ(Block(2)->NetUniverse(), 101);
  bool taken = true;
  EXPECT_EQ(BlockForHeardUniverse(*pool.Ptr, 1, 200, &taken), nullptr);
  EXPECT_FALSE(taken);

  // Without the learner nothing new is addressed.
  StopLearningUniverses(*pool.Ptr);
  Block(5)->SetEnabled(false);
  Hear(3, 3, 33);
  EXPECT_FALSE(Block(5)->Enabled());
}

TEST_F(PoolUniversesTest, ASwitchedOffBlockAddressedToTheUniverseIsSwitchedOnBeforeAFreeOne) {
  // Block 3 was set to group 0, universe 9 by hand and switched off: switching
  // on the first free block instead would leave two blocks on one universe.
  Block(2)->SetNetUniverse(9);
  LearnHeardUniverses(*pool.Ptr, [this](TDmxBlock* b) { learned.push_back(b); });
  Hear(0, 9, 90);
  EXPECT_EQ(learned, std::vector<TDmxBlock*>{Block(2)});
  EXPECT_TRUE(Block(2)->Enabled());
  EXPECT_FALSE(Block(0)->Enabled());
  EXPECT_EQ(Block(2)->GetLevelOffs1(1), 90);
}

TEST_F(PoolUniversesTest, ABlockThatRefusesIsLeftAsItWas) {
  Block(0)->OnEnabledChanged = [](TDmxBlock*, bool IsTest) { return !IsTest; };
  bool learned = false;
  EXPECT_EQ(BlockForHeardUniverse(*pool.Ptr, 4, 9, &learned), Block(1));
  EXPECT_TRUE(learned);
  EXPECT_FALSE(Block(0)->Enabled());
  EXPECT_EQ(Block(0)->NetGroup(), 0);
  EXPECT_EQ(Block(0)->NetUniverse(), 0);
}

}  // namespace
}  // namespace vela
