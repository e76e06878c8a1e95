#pragma once
// The guard of the tests that need multicast routed over the loopback
// interface (the box simulator's reports and the tool's commands). Where it
// does not route the test is skipped, with the way to make it route; under
// CI (CI=true) that is a failure instead, so CI can never pass without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vela::testing {

inline constexpr const char* kNoLoopbackMulticast =
    "multicast on the loopback interface does not route here (run inside unshare -n with "
    "'ip link set lo up; ip route add 224.0.0.0/4 dev lo')";

inline bool RunningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

// For the probes that tests call before skipping themselves: passes Works on,
// and under CI records a failure in the running test where it does not hold,
// so a skip that follows cannot hide the missing route.
inline bool FailUnderCiUnless(bool Works) {
  if (!Works && RunningUnderCi()) ADD_FAILURE() << kNoLoopbackMulticast;
  return Works;
}

}  // namespace vela::testing

// In a test body: skip (fail under CI) unless Works holds.
#define VELA_REQUIRE_LOOPBACK_MULTICAST(Works)                                                \
  do {                                                                                        \
    if (!(Works)) {                                                                           \
      if (::vela::testing::RunningUnderCi()) FAIL() << ::vela::testing::kNoLoopbackMulticast; \
      GTEST_SKIP() << ::vela::testing::kNoLoopbackMulticast;                                  \
    }                                                                                         \
  } while (false)
