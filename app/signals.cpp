#include "app/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace app {
namespace {

volatile std::sig_atomic_t g_signal = 0;
std::atomic<int> g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old[3];

extern "C" void onStopSignal(int signal) {
  const int saved = errno;
  g_signal = signal;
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

int stopRequested() { return g_signal; }

int stopDescriptor() { return g_pipe[0].load(); }

}  // namespace app
