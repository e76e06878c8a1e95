#pragma once
// Rounding of scaled values to whole numbers.
#include <cmath>
#include <cstdint>

namespace vela {

// The nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4),
// the way levels, percentages and scaled positions are rounded throughout.
inline int32_t RoundHalfEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

}  // namespace vela
