#include "app/signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace app {
namespace {

// Lock-free atomics: safe in a handler, and read on whichever thread waits.
std::atomic<int> g_signal = 0;
std::atomic<int> g_count = 0;
std::atomic<int> g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old[3];
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal) {
  const int saved = errno;
  g_signal.store(signal);
  g_count.fetch_add(1);
  const int fd = g_pipe[1].load(std::memory_order_relaxed);
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe already says it.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  g_signal = 0;
  g_count = 0;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_pipe[0] = fds[0];
    g_pipe[1] = fds[1];
  }
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a blocking call returns with EINTR, and the loop looks.
  sa.sa_flags = 0;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &sa, &g_old[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_old[i], nullptr);
  for (auto& fd : g_pipe) {
    const int old = fd.exchange(-1);
    if (old >= 0) ::close(old);
  }
}

int stopRequested() { return g_signal.load(); }

int stopCount() { return g_count.load(); }

int stopDescriptor() { return g_pipe[0].load(); }

void drainStopDescriptor() {
  const int fd = stopDescriptor();
  char buf[64];
  while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
  }
}

Wake waitFor(int fd, int timeoutMs) {
  pollfd p[2] = {{fd, POLLIN, 0}, {stopDescriptor(), POLLIN, 0}};
  const int n = ::poll(p, 2, timeoutMs);
  // A signal taken by this thread ends the poll early (EINTR); one taken by
  // another thread wakes it through the pipe.
  if (p[1].revents & POLLIN) return Wake::Stop;
  if (n > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) return Wake::Ready;
  if (n < 0 && errno == EINTR) return stopRequested() ? Wake::Stop : Wake::Timeout;
  return Wake::Timeout;
}

}  // namespace app
