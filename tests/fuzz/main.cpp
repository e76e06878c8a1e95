#include <gtest/gtest.h>

#include "FuzzSupport.h"

int main(int argc, char** argv) {
  // The same set-up the targets make for themselves under the fuzzer.
  vela::fuzz::SetUp();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
