#pragma once
// The signals that end a run (SIGINT, SIGTERM, SIGHUP): while a watch stands,
// they no longer end the process at once but ask the run to end as quit does
// (queued store writes finish, a script's temporary data folder goes). The
// handler only notes the signal and writes a byte to a pipe, which the
// player's waits read: a wait wakes on it whichever thread took the signal.
#include <csignal>

namespace app {

class StopSignals {
 public:
  /// Installs the handlers; the ones there before come back when it goes.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

/// The last signal that asked the run to end; 0 when none has.
int stopRequested();
/// How many stop signals have come while the watch stands.
int stopCount();
/// A descriptor that becomes readable when a stop is asked (-1 when no watch
/// stands); for poll().
int stopDescriptor();

enum class Wake { Ready, Stop, Timeout };
/// Waits until `fd` is readable (or at its end, or failed), a stop signal
/// comes, or `timeoutMs` passes (-1: no limit). A stop already asked wakes
/// it at once; `fd` -1 waits for a stop or the time only.
Wake waitFor(int fd, int timeoutMs);
/// Reads away what the stop pipe holds, so that a wait sleeps until the next
/// signal; stopRequested() and stopCount() keep what came.
void drainStopDescriptor();

}  // namespace app
