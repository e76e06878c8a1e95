#pragma once
// The clocks of the device objects. Alive time-outs, last-seen stamps, the
// source time-outs and the simulation read "now" from here, so a test (or a
// replay) can set the time instead of waiting for it.
//
// Two clocks: the date-time (DeviceNow, days as the framework keeps them) for
// what is shown or stored, and monotonic ticks (DeviceTicks) for time-outs on
// hot paths: reading them costs a small fraction of the date-time (no local
// time conversion) and they never jump when the system's time is set or
// daylight saving begins. A tick value becomes a date-time only where one is
// shown (TicksToDateTime).
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/DateTime.h"

namespace vela {

// Now as days (the platform clock unless a clock is installed).
TDateTime DeviceNow();
// Installs Clock; an empty function restores the platform clocks. While a
// clock is installed the ticks follow it too.
void SetDeviceClock(std::function<TDateTime()> Clock);

constexpr double kSecondsPerDay = 86400.0;
inline TDateTime SecondsToDays(double Seconds) { return Seconds / kSecondsPerDay; }

// Nanoseconds on a monotonic clock (its zero is of no meaning).
using TDeviceTicks = int64_t;
constexpr TDeviceTicks kTicksPerSecond = 1'000'000'000;
// A stamp that was never set: earlier than any reading.
constexpr TDeviceTicks kNeverTicks = std::numeric_limits<TDeviceTicks>::min();

TDeviceTicks DeviceTicks();
// Seconds from Then to Now; infinite when Then was never set.
double SecondsBetween(TDeviceTicks Then, TDeviceTicks Now);
// The date-time at which DeviceTicks() read Ticks: now less the time since.
// 0 for kNeverTicks.
TDateTime TicksToDateTime(TDeviceTicks Ticks);

}  // namespace vela
