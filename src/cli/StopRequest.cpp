#include "cli/StopRequest.h"

#include <atomic>
#include <csignal>

namespace vela::cli {

namespace {
// Lock-free, so a signal handler may set it.
std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) { gStop.store(true); }
}  // namespace

void StopOnInterrupt() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

void RequestStop() { gStop.store(true); }
bool StopRequested() { return gStop.load(); }
void ClearStopRequest() { gStop.store(false); }

}  // namespace vela::cli
