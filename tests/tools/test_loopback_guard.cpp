// The guard of the multicast tests: a skip where multicast does not route,
// a failure under CI.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "common/LoopbackMulticast.h"

namespace {

void GuardWithoutMulticast() { VELA_REQUIRE_LOOPBACK_MULTICAST(false); }

class CiVariable {
 public:
  explicit CiVariable(const char* Value) : fOld(qgetenv("CI")), fHad(qEnvironmentVariableIsSet("CI")) {
    qputenv("CI", Value);
  }
  ~CiVariable() {
    if (fHad)
      qputenv("CI", fOld);
    else
      qunsetenv("CI");
  }

 private:
  QByteArray fOld;
  bool fHad;
};

TEST(LoopbackMulticastGuard, FailsUnderCi) {
  CiVariable ci("true");
  EXPECT_FATAL_FAILURE(GuardWithoutMulticast(), "multicast on the loopback interface does not route here");
}

// The probes behind "if (!works) GTEST_SKIP()" record the failure themselves.
TEST(LoopbackMulticastGuard, AProbeThatFindsNoRouteFailsTheTestUnderCiOnly) {
  {
    CiVariable ci("true");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(vela::testing::FailUnderCiUnless(false)),
                            "multicast on the loopback interface does not route here");
    EXPECT_TRUE(vela::testing::FailUnderCiUnless(true));
  }
  CiVariable ci("false");
  EXPECT_FALSE(vela::testing::FailUnderCiUnless(false));
}

TEST(LoopbackMulticastGuard, OnlyCiTrueCountsAsCi) {
  {
    CiVariable ci("false");
    EXPECT_FALSE(vela::testing::RunningUnderCi());
  }
  CiVariable ci("true");
  EXPECT_TRUE(vela::testing::RunningUnderCi());
}

}  // namespace
