#pragma once
// The table of fuzz targets compiled into the normal build, so that the
// corpus replay test runs every corpus file through its target's entry.
// The build generates the table from the fuzz_<name>.cpp files.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vela::fuzz {

struct TFuzzTarget {
  const char* Name;  // <name> of fuzz_<name>.cpp and of corpus/<name>/
  int (*Entry)(const uint8_t* Data, size_t Size);
};

const std::vector<TFuzzTarget>& FuzzTargets();

}  // namespace vela::fuzz
