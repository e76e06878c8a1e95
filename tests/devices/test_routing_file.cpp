// The routing file: its bytes, exactly; the routing a manager holds written
// and set into a fresh manager; sources waiting for boxes not heard yet; and
// damaged files (cut anywhere, other versions, garbage), refused as a whole.
#include <gtest/gtest.h>

#include <random>

#include "common/DeviceTestSupport.h"
#include "devices/RoutingFile.h"
#include "dmx/DmxArea.h"
#include "dmx/DmxBlock.h"
#include "dmx/DmxSources.h"
#include "tyx/TyxBoxes.h"

namespace vela {
namespace {

using testing::Hex;
using testing::TFakeClock;
using testing::TFreeAtEnd;

const TRouting kExample = {
    {{QStringLiteral("pool"), RA_Out, 0}, true, 3, 4, {{{QStringLiteral("pool"), RA_Out, 2}, 1, 1, 512, 0, 0}}}};

TEST(RoutingFile, IsWrittenByteForByte) {
  // clang-format off
  const QByteArray expected = Hex(
      "56454C41524F5554"                    // VELAROUT
      "0100"                                // file version 1
      "06"                                  // stream version EV_6
      "01000000"                            // one block
      "800470006F006F006C00" "01" "0000"    // "pool", out area, block 0
      "01" "0300" "0400"                    // enabled, group 3, universe 4
      "01000000"                            // one source
      "800470006F006F006C00" "01" "0200"    // "pool", out area, block 2
      "A4010000"                            // its reference, type 420
      "00" "0000000000000000"               // no name, status block
      "0100" "9101" "00" "00"               // patch 1, a block (type 401), no stored names
      "0100" "0002" "0000"                  // start 1, size 512, priority 0
      "0000000000000000"                    // no time-out
      "00000000"                            // no subs
      "52454E44");                          // REND
  // clang-format on
  EXPECT_EQ(WriteRouting(kExample).toHex(), expected.toHex());
  QString error;
  const std::optional<TRouting> read = ReadRouting(expected, &error);
  ASSERT_TRUE(read) << error.toStdString();
  EXPECT_EQ(*read, kExample);
  EXPECT_EQ(ReadRouting(WriteRouting({})), TRouting{});
}

// A manager with two WAN boxes entered by hand: the first one's first in
// block takes the second one's second in block as its source. In the next
// run the second box comes later (as a box that reports late would).
class RoutingManager : public ::testing::Test {
 protected:
  static TTyxBoxes* Make(bool WithSource) {
    TTyxBoxes* boxes = TTyxBoxes::Create(false);
    TTyxBox* wan = boxes->AddTyx2();
    boxes->SetBoxIp(wan, QStringLiteral("127.0.0.44"));
    if (WithSource) AddSourceBox(*boxes);
    return boxes;
  }
  static void AddSourceBox(TTyxBoxes& Boxes) {
    TTyxBox* other = Boxes.AddTyx2();
    Boxes.SetBoxIp(other, QStringLiteral("127.0.0.45"));
  }
  static TDmxBlock* WanBlock(TTyxBoxes& Boxes, int I) {
    return FindRoutingBlock(Boxes, {QStringLiteral("wan 127.0.0.44"), RA_In, static_cast<uint16_t>(I)});
  }
  static TDmxBlock* SourceBlock(TTyxBoxes& Boxes) {
    return FindRoutingBlock(Boxes, {QStringLiteral("wan 127.0.0.45"), RA_In, 1});
  }

  TFakeClock fClock;
};

TEST_F(RoutingManager, WhatAManagerHoldsComesBackInAFreshOne) {
  TFreeAtEnd<TTyxBoxes> first(Make(true));
  TDmxBlock* target = WanBlock(*first.Ptr, 0);
  TDmxBlock* source = SourceBlock(*first.Ptr);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(source, nullptr);
  TDeviceRef* ref = target->AddDevRef(source);
  ref->SetDMX(11);
  ref->SetPriority(5);
  target->SetEnabled(true);
  const TRouting routing = CollectRouting(*first.Ptr);
  ASSERT_EQ(routing.size(), 1u) << "only the routed blocks of the boxes";
  EXPECT_EQ(routing[0].Path.Text(), QStringLiteral("wan 127.0.0.44 in block 1"));
  ASSERT_EQ(routing[0].Sources.size(), 1u);
  EXPECT_EQ(routing[0].Sources[0].Path.Text(), QStringLiteral("wan 127.0.0.45 in block 2"));
  const std::optional<TRouting> read = ReadRouting(WriteRouting(routing));
  ASSERT_TRUE(read);
  ASSERT_EQ(*read, routing);

  // The next run: the first WAN box is there, the source's box not yet.
  TFreeAtEnd<TTyxBoxes> next(Make(false));
  const TRouting waiting = ApplyRouting(*next.Ptr, *read);
  EXPECT_TRUE(WanBlock(*next.Ptr, 0)->Enabled()) << "the block's own settings come at once";
  EXPECT_EQ(WanBlock(*next.Ptr, 0)->NumSources(), 0);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].Sources, routing[0].Sources);
  // Written meanwhile, the waiting source stays in the file.
  TRouting kept = CollectRouting(*next.Ptr);
  MergeRouting(kept, waiting);
  EXPECT_EQ(kept, routing);

  // The box comes: the source links.
  AddSourceBox(*next.Ptr);
  EXPECT_TRUE(ApplyRouting(*next.Ptr, waiting).empty());
  TDmxBlock* linked = WanBlock(*next.Ptr, 0);
  ASSERT_EQ(linked->NumSources(), 1);
  EXPECT_EQ(linked->SingleSource(), SourceBlock(*next.Ptr));
  EXPECT_EQ(linked->GetDevRef(SourceBlock(*next.Ptr))->DMX(), 11);
  EXPECT_EQ(linked->GetDevRef(SourceBlock(*next.Ptr))->Priority(), 5);
  // Set twice, it is still one source.
  EXPECT_TRUE(ApplyRouting(*next.Ptr, routing).empty());
  EXPECT_EQ(linked->NumSources(), 1);
  EXPECT_EQ(CollectRouting(*next.Ptr), routing);
}

// Every damage a file can come to is refused as a whole, with a reason.
TEST(RoutingFile, DamagedFilesAreRefusedNeverHalfRead) {
  TRouting routing = kExample;
  routing.push_back({{QStringLiteral("wan 127.0.0.44"), RA_In, 1},
                     true,
                     0,
                     7,
                     {{{QStringLiteral("box 02:56:4C:00:00:0A"), RA_Out, 0}, 3, 10, 20, 2, 0.5}}});
  const QByteArray good = WriteRouting(routing);
  ASSERT_TRUE(ReadRouting(good));

  std::vector<std::pair<std::string, QByteArray>> damaged;
  for (qsizetype n = 0; n < good.size(); n += 7) damaged.emplace_back("cut at " + std::to_string(n), good.left(n));
  QByteArray newer = good;
  newer[8] = 2;
  damaged.emplace_back("newer version", newer);
  QByteArray older = good;
  older[8] = 0;
  damaged.emplace_back("version 0", older);
  QByteArray stream = good;
  stream[10] = 5;
  damaged.emplace_back("stream version 5", stream);
  damaged.emplace_back("one byte more", good + '\0');
  QByteArray mark = good;
  mark[0] = 'X';
  damaged.emplace_back("not the mark", mark);
  std::mt19937 random(7);
  for (const int size : {1, 20, 200, 5000}) {
    QByteArray noise(size, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    damaged.emplace_back("noise of " + std::to_string(size), noise);
    damaged.emplace_back("the mark and noise of " + std::to_string(size), good.left(11) + noise);
  }
  for (const auto& [what, bytes] : damaged) {
    QString error;
    EXPECT_FALSE(ReadRouting(bytes, &error)) << what;
    EXPECT_FALSE(error.isEmpty()) << what;
  }
  QString error;
  ReadRouting(newer, &error);
  EXPECT_EQ(error, QStringLiteral("written by a newer version of the program (file version 2, this program reads 1)"));
}

}  // namespace
}  // namespace vela
