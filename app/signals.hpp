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
#include <filesystem>
#include <span>

namespace app {

class StopSignals {
 public:
  /// Installs the handlers; the ones there before come back when it goes.
  /// The request is the watch's own: it starts with none, and when the
  /// watch goes, what came while it stood goes with it (stopRequested() and
  /// stopCount() are 0 again, the wake-up is drained), so that nothing after
  /// it, a later run in the same process among them, sees a stop it was not
  /// asked for. Whoever answers a request reads it while the watch stands
  /// (run() takes its exit status from it before its watch goes).
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

/// The last signal that asked the run to end; 0 when none has.
int stopRequested();
/// How many stop signals have come while the watch stands. One signal sent
/// twice at once (as `timeout` sends it, to the player and then to its
/// process group) counts twice: what is a new request is for the waiter to
/// tell, by when the signal came.
int stopCount();

/// Leaves the process at once with `code` (std::_Exit: no destructor runs
/// and no other thread's work is waited for), removing first every folder a
/// RemovedOnLeavingAtOnce stands for. The main thread's only.
[[noreturn]] void leaveAtOnce(int code);

/// While it stands, leaveAtOnce() removes `folder` with all it holds, as far
/// as it can: a run's own temporary data folder goes however the run ends.
class RemovedOnLeavingAtOnce {
 public:
  explicit RemovedOnLeavingAtOnce(std::filesystem::path folder);
  ~RemovedOnLeavingAtOnce();
  RemovedOnLeavingAtOnce(const RemovedOnLeavingAtOnce&) = delete;
  RemovedOnLeavingAtOnce& operator=(const RemovedOnLeavingAtOnce&) = delete;

 private:
  std::filesystem::path folder_;
};

/// Any thread (and a signal handler): wakes the main thread's wait, which
/// then looks again at what it waits for.
void wake();
/// The wake-up's descriptor, readable after a wake() or a stop signal; for
/// poll(). Made once for the process (and anew in a forked child); -1 when
/// its pipe could not be made.
int wakeDescriptor();
/// Reads away what the wake-up holds, so that a wait sleeps until the next
/// wake; stopRequested() and stopCount() keep what came.
void drainWakes();

/// How often a wait looks again when the wake-up has no pipe: nothing else
/// would wake it for a signal another thread took or for work done there.
inline constexpr int kLookAgainWithoutWakeUpMs = 10;

enum class Wake { Ready, Woken, Timeout };
/// Waits until one of `fds` is readable (or at its end, or failed), the
/// wake-up is (a stop signal or a wake(): look again), or `timeoutMs`
/// passes (-1: no limit). A signal taken by this thread wakes it too.
/// Without the wake-up's pipe it is Woken at least every
/// kLookAgainWithoutWakeUpMs.
Wake waitFor(std::span<const int> fds, int timeoutMs);
/// The same for one descriptor; -1 waits for a wake or the time only.
Wake waitFor(int fd, int timeoutMs);

/// Tests: while it stands, the wake-up is as if its pipe could not be made
/// (its descriptors are kept aside, not closed, and come back after).
class NoWakeUpPipeForTest {
 public:
  NoWakeUpPipeForTest();
  ~NoWakeUpPipeForTest();
  NoWakeUpPipeForTest(const NoWakeUpPipeForTest&) = delete;
  NoWakeUpPipeForTest& operator=(const NoWakeUpPipeForTest&) = delete;

 private:
  int kept_[2];
};

}  // namespace app
