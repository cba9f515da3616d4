#pragma once
// A test server's accept loop on a thread of its own, stopped so that the stop
// is never lost: cpp-httplib acts on stop() only once its loop runs (a stop
// before that is forgotten and the loop then runs for ever), so the stop waits
// until the loop runs or has ended, however long the thread took to start.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace test_support {

class ServerThread {
 public:
  /// Runs `server`'s loop (its socket bound already) until stop().
  explicit ServerThread(httplib::Server& server)
      : server_(server), thread_([this] {
          server_.listen_after_bind();
          ended_ = true;
        }) {}
  ~ServerThread() { stop(); }
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;
  void stop() {
    if (!thread_.joinable()) return;
    while (!server_.is_running() && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
    thread_.join();
  }

 private:
  httplib::Server& server_;
  std::atomic<bool> ended_{false};
  std::thread thread_;  // last: it starts once the rest stands
};

}  // namespace test_support
