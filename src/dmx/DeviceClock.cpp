/*
 * Keeps an optional installed clock in a function-local static. While one is set, both the
 * date-time and the ticks derive from it; otherwise they come from the platform date-time and the
 * steady clock.
 */
#include "dmx/DeviceClock.h"

#include <chrono>
#include <cmath>

namespace vela {

namespace {
std::function<TDateTime()>& Clock() {
  static std::function<TDateTime()> clock;
  return clock;
}

constexpr double kTicksPerDay = kSecondsPerDay * kTicksPerSecond;
}  // namespace

TDateTime DeviceNow() { return Clock() ? Clock()() : Now(); }

void SetDeviceClock(std::function<TDateTime()> NewClock) { Clock() = std::move(NewClock); }

TDeviceTicks DeviceTicks() {
  if (const auto& clock = Clock()) return std::llround(clock() * kTicksPerDay);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double SecondsBetween(TDeviceTicks Then, TDeviceTicks Now) {
  if (Then == kNeverTicks) return std::numeric_limits<double>::infinity();
  return static_cast<double>(Now - Then) / kTicksPerSecond;
}

TDateTime TicksToDateTime(TDeviceTicks Ticks) {
  if (Ticks == kNeverTicks) return 0;
  // Steps back from now by the ticks elapsed since the stamp. A stamp taken 2 s ago gives
  // DeviceNow() minus 2/86400 days.
  return DeviceNow() - static_cast<double>(DeviceTicks() - Ticks) / kTicksPerDay;
}

}  // namespace vela
