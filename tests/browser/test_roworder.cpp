// The natural order of texts that the browser sorts rows by, and the sort
// choice as the settings keep it.
#include <gtest/gtest.h>

#include "browser/RowOrder.h"

using namespace vela;

namespace {

// Runs of digits compare by value ("Box 2" before "Box 10", "007" equal to "7"), letters compare
// without case, and a text that is a prefix of another comes first.
TEST(NaturalOrder, NumbersCompareByValueAndLettersWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"Box 2", "Box 10", -1},
      {"box 10", "Box 9", 1},
      {"Stage", "stage", 0},
      {"127.0.0.9", "127.0.0.10", -1},
      {"127.0.0.100", "127.0.1.0", -1},
      {"1.5.4.0", "1.10.0.0", -1},
      {"007", "7", 0},
      {"41", "4", 1},
      {"", "a", -1},
      {"Box", "Box 1", -1},
      {"02:56:4C:10:00:0F", "02:56:4C:10:00:10", -1},
      {"02:56:4C:20:00:01", "02:56:4C:10:00:01", 1},
      {"Art-Net", "ColorNet", -1},
  };
  // Each pair is compared both ways; only the sign of the result is checked, and the reversed
  // comparison must give the opposite sign.
  for (const Case& c : cases) {
    const int got = NaturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    const int back = NaturalCompare(QString::fromLatin1(c.b), QString::fromLatin1(c.a));
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

// A full sort choice survives ToText and FromText unchanged; a default choice writes empty text,
// and each malformed text reads back as an inactive sort.
TEST(NaturalOrder, TheSortChoiceRoundTripsThroughItsTextAndBadTextIsNoSort) {
  const TRowSort sort{true, QStringLiteral("1:Universe"), FK_Word, 20, true};
  EXPECT_EQ(TRowSort::FromText(sort.ToText()), sort);
  EXPECT_TRUE(TRowSort().ToText().isEmpty());
  for (const char* bad : {"", "x", "Name\tz\t0\ta", "\t1\t2\ta", "Name\t999\t0\ta"})
    EXPECT_FALSE(TRowSort::FromText(QString::fromLatin1(bad)).Active) << bad;
}

}  // namespace
