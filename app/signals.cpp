#include "app/signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace app {
namespace {

// Lock-free atomics: safe in a handler, and read on whichever thread waits.
std::atomic<int> g_signal = 0;
std::atomic<int> g_count = 0;
std::atomic<int> g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old[3];
static_assert(std::atomic<int>::is_always_lock_free);
/// What leaveAtOnce() removes; the main thread's only.
std::vector<std::filesystem::path> g_removedOnLeaving;

void makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_pipe[0] = fds[0];
    g_pipe[1] = fds[1];
  }
}

/// A forked child (the tests run the player in one) wakes only its own
/// waits: it gets a pipe of its own (pipe2 and close may run there).
void pipeOfTheChild() {
  for (auto& fd : g_pipe) {
    const int old = fd.exchange(-1);
    if (old >= 0) ::close(old);
  }
  makePipe();
}

void ensurePipe() {
  static const bool made = [] {
    makePipe();
    ::pthread_atfork(nullptr, nullptr, pipeOfTheChild);
    return true;
  }();
  (void)made;
}

extern "C" void onStopSignal(int signal) {
  const int saved = errno;
  g_signal.store(signal);
  g_count.fetch_add(1);
  wake();
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  g_signal = 0;
  g_count = 0;
  ensurePipe();
  drainWakes();
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a blocking call returns with EINTR, and the loop looks.
  sa.sa_flags = 0;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &sa, &g_old[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_old[i], nullptr);
  // Cleared once the handlers before are back: a signal that came before
  // goes with the rest, one that comes after is theirs.
  g_signal = 0;
  g_count = 0;
  drainWakes();
}

int stopRequested() { return g_signal.load(); }

int stopCount() { return g_count.load(); }

void leaveAtOnce(int code) {
  for (const auto& folder : g_removedOnLeaving) {
    // A write still under way there may put a file back: a second pass
    // takes it.
    std::error_code ec;
    for (int pass = 0; pass < 2 && std::filesystem::exists(folder, ec); ++pass) std::filesystem::remove_all(folder, ec);
  }
  std::_Exit(code);
}

RemovedOnLeavingAtOnce::RemovedOnLeavingAtOnce(std::filesystem::path folder) : folder_(std::move(folder)) {
  g_removedOnLeaving.push_back(folder_);
}

RemovedOnLeavingAtOnce::~RemovedOnLeavingAtOnce() {
  auto at = std::find(g_removedOnLeaving.rbegin(), g_removedOnLeaving.rend(), folder_);
  if (at != g_removedOnLeaving.rend()) g_removedOnLeaving.erase(std::next(at).base());
}

void wake() {
  const int fd = g_pipe[1].load(std::memory_order_relaxed);
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe already says it.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
}

int wakeDescriptor() {
  ensurePipe();
  return g_pipe[0].load();
}

void drainWakes() {
  const int fd = wakeDescriptor();
  char buf[64];
  while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
  }
}

Wake waitFor(std::span<const int> fds, int timeoutMs) {
  std::vector<pollfd> p;
  p.reserve(fds.size() + 1);
  const int wakeUp = wakeDescriptor();
  // poll() passes over a negative descriptor: without the pipe, the wait
  // looks again now and then, as nothing would wake it.
  const bool lookAgain = wakeUp < 0 && (timeoutMs < 0 || timeoutMs > kLookAgainWithoutWakeUpMs);
  if (lookAgain) timeoutMs = kLookAgainWithoutWakeUpMs;
  p.push_back({wakeUp, POLLIN, 0});
  for (int fd : fds) p.push_back({fd, POLLIN, 0});
  const int n = ::poll(p.data(), p.size(), timeoutMs);
  // A signal taken by this thread ends the poll early (EINTR); one taken by
  // another thread, or work done there, wakes it through the pipe.
  if (n < 0) return errno == EINTR ? Wake::Woken : Wake::Timeout;
  if (n == 0 && lookAgain) return Wake::Woken;
  if (p[0].revents & POLLIN) return Wake::Woken;
  for (size_t i = 1; i < p.size(); ++i)
    if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) return Wake::Ready;
  return Wake::Timeout;
}

Wake waitFor(int fd, int timeoutMs) {
  if (fd < 0) return waitFor(std::span<const int>(), timeoutMs);
  return waitFor(std::span<const int>(&fd, 1), timeoutMs);
}

NoWakeUpPipeForTest::NoWakeUpPipeForTest() {
  ensurePipe();
  for (int i = 0; i < 2; ++i) kept_[i] = g_pipe[i].exchange(-1);
}

NoWakeUpPipeForTest::~NoWakeUpPipeForTest() {
  for (int i = 0; i < 2; ++i) g_pipe[i].store(kept_[i]);
}

}  // namespace app
