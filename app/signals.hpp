#pragma once
// The signals that end a run (SIGINT, SIGTERM, SIGHUP): while a watch stands,
// they no longer end the process at once but ask the run to end as quit does
// (queued store writes finish, a script's temporary data folder goes). The
// handler only notes the signal and writes a byte to a pipe, which the
// player's loops read.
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

/// The signal that asked the run to end; 0 when none has.
int stopRequested();
/// A descriptor that becomes readable when a stop is asked (-1 when no watch
/// stands); for poll().
int stopDescriptor();

}  // namespace app
