// The current date-time as the devices stamp their data with it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <thread>

#include "platform/DateTime.h"

namespace vela {
namespace {

// In a zone five and a half hours ahead of UTC, on a thread of its own, so
// that the offset Now() keeps is asked for in that zone.
TEST(DateTimeTest, NowIsTheLocalTimeInAZoneAwayFromUtc) {
  const QByteArray oldZone = qgetenv("TZ");
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", "XST-5:30");
  TDateTime before = 0, now = 0, after = 0, utc = 0;
  std::thread([&] {
    before = DateTimeFromQt(QDateTime::currentDateTime());
    now = Now();
    after = DateTimeFromQt(QDateTime::currentDateTime());
    utc = DateTimeFromQt(QDateTime::currentDateTimeUtc());
  }).join();
  if (hadZone)
    qputenv("TZ", oldZone);
  else
    qunsetenv("TZ");
  const double oneMs = 1 / kMsPerDay;
  EXPECT_GE(now, before - oneMs);
  EXPECT_LE(now, after + oneMs);
  EXPECT_NEAR(now - utc, 5.5 / 24, 60 * 1000 * oneMs);
}

}  // namespace
}  // namespace vela
