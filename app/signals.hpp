#pragma once
// The signals that end a run (SIGINT, SIGTERM, SIGHUP): while a watch stands,
// they no longer end the process at once but ask the run to end as quit does
// (queued store writes finish, a script's temporary data folder goes).
//
// The main thread's waits sleep on one self-pipe, the wake-up: the handler
// only notes the signal and writes a byte to it, and so does any thread the
// main thread waits for (wake()), so that a wait wakes at once whichever
// thread took the signal or finished the work.
#include <csignal>
#include <span>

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

/// Any thread (and a signal handler): wakes the main thread's wait, which
/// then looks again at what it waits for.
void wake();
/// The wake-up's descriptor, readable after a wake() or a stop signal; for
/// poll(). Made once for the process (and anew in a forked child).
int wakeDescriptor();
/// Reads away what the wake-up holds, so that a wait sleeps until the next
/// wake; stopRequested() and stopCount() keep what came.
void drainWakes();

enum class Wake { Ready, Woken, Timeout };
/// Waits until one of `fds` is readable (or at its end, or failed), the
/// wake-up is (a stop signal or a wake(): look again), or `timeoutMs`
/// passes (-1: no limit). A signal taken by this thread wakes it too.
Wake waitFor(std::span<const int> fds, int timeoutMs);
/// The same for one descriptor; -1 waits for a wake or the time only.
Wake waitFor(int fd, int timeoutMs);

}  // namespace app
