#pragma once
// Stopping a running command from outside: Ctrl-C (SIGINT) or SIGTERM while
// "watch" or a wait runs, or a caller of RunVelaCtl in the same process.
// Only a flag is set; the waits look at it between events.
namespace vela::cli {

// Installs the handlers for SIGINT and SIGTERM (standard C signals).
void StopOnInterrupt();
void RequestStop();
bool StopRequested();
// Clears the flag before a command runs.
void ClearStopRequest();

}  // namespace vela::cli
