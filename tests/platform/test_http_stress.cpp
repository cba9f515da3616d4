// Downloads given up while they run, again and again: loaders closed,
// reloaded or destroyed mid-download, and whole runtimes destroyed with
// downloads in flight. Nothing may be delivered to a loader that gave its
// download up, nothing may stay counted as pending, and no thread may touch
// what has gone (these tests are run under ThreadSanitizer and
// AddressSanitizer too).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "platform/http.hpp"

namespace {

using namespace std::chrono_literals;

/// A server on 127.0.0.1 that answers every request slowly: its head at once,
/// then a body of kBody bytes, one byte a millisecond. One thread serves any
/// number of connections.
class SlowServer {
 public:
  static constexpr size_t kBody = 16;

  SlowServer() {
    listener_ = demo::listenOnLoopback(port_, 0, 64);
    thread_ = std::thread([this] { serve(); });
  }
  ~SlowServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/slow"; }
  /// Connections still open (the client has not hung up yet).
  int open() const { return open_; }

 private:
  struct Conn {
    int fd;
    std::string request;
    size_t sent = 0;  // body bytes
    bool replying = false;
  };

  void serve() {
    std::vector<Conn> conns;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n";
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Conn& c : conns) fds.push_back({c.fd, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 1);
      if (fds[0].revents & POLLIN) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) conns.push_back({fd, {}});
      }
      for (size_t i = 0; i < conns.size();) {
        Conn& c = conns[i];
        bool keep = true;
        char buf[4096];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) keep = false;
        if (n > 0 && !c.replying) {
          c.request.append(buf, static_cast<size_t>(n));
          if (c.request.find("\r\n\r\n") != std::string::npos) {
            c.replying = true;
            keep = ::send(c.fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
          }
        } else if (keep && c.replying && c.sent < kBody) {
          keep = ::send(c.fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
          ++c.sent;
        }
        if (keep) {
          ++i;
        } else {
          ::close(c.fd);
          conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      open_ = static_cast<int>(conns.size());
    }
    for (const Conn& c : conns) ::close(c.fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> open_{0};
  std::thread thread_;
};

/// A loader and what it heard after a given moment.
struct Watched {
  std::unique_ptr<rt::URLLoader> loader = std::make_unique<rt::URLLoader>();
  std::vector<std::string> heard;
  void listen() {
    for (const char* type : {rt::Event::COMPLETE, rt::Event::IO_ERROR})
      loader->addEventListener(type, rt::Listener::custom(this, 0, [this](rt::Event& e) { heard.push_back(e.type); }));
  }
};

/// Waits (bounded) until the server has seen every connection closed.
bool allHungUp(const SlowServer& server) {
  for (int i = 0; i < 10000 && server.open() > 0; ++i) std::this_thread::sleep_for(1ms);
  return server.open() == 0;
}

class HttpStress : public demo::Fixture {};

TEST_F(HttpStress, LoadersClosedReloadedOrDestroyedMidDownload) {
  SlowServer server;
  const std::string body(SlowServer::kBody, 'x');
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Watched> loaders(4);
    for (Watched& w : loaders) {
      w.listen();
      w.loader->load(rt::URLRequest(server.url()));
    }
    for (int i = static_cast<int>(rng() % 6); i > 0; --i) {
      rt().tick();
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    }
    enum Action { Destroy, Close, Reload, Keep };
    std::vector<Action> actions;
    for (Watched& w : loaders) {
      const auto a = static_cast<Action>(rng() % 4);
      actions.push_back(a);
      if (a != Keep) w.heard.clear();  // what came before this counts no more
      if (a == Destroy) w.loader.reset();
      if (a == Close) w.loader->close();
      if (a == Reload) w.loader->load(rt::URLRequest(server.url()));
    }
    for (int i = 0; i < 10000 && rt().hasPendingWork(); ++i) {
      rt().tick();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(rt().hasPendingWork());
    for (size_t i = 0; i < loaders.size(); ++i) {
      const Watched& w = loaders[i];
      if (actions[i] == Destroy || actions[i] == Close) {
        EXPECT_TRUE(w.heard.empty()) << "loader " << i << " heard after it gave up";
      } else {
        EXPECT_EQ(w.heard, std::vector<std::string>{rt::Event::COMPLETE}) << "loader " << i;
        EXPECT_EQ(w.loader->data, body) << "loader " << i;
      }
    }
  }
  EXPECT_TRUE(allHungUp(server));
}

TEST(HttpRuntimeStress, RuntimesDestroyedMidDownload) {
  SlowServer server;
  const auto movie = demo::demoMovie();
  const auto dir = demo::freshDir();
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Watched> loaders(4);
    {
      rt::RuntimeConfig config;
      config.movie = movie;
      config.dataDir = dir;
      rt::Runtime runtime(config);
      for (Watched& w : loaders) {
        w.listen();
        w.loader->load(rt::URLRequest(server.url()));
      }
      for (int i = static_cast<int>(rng() % 4); i > 0; --i) {
        runtime.tick();
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
      }
      // Some loaders go before their runtime, the others after it.
      for (Watched& w : loaders)
        if (rng() % 2) w.loader.reset();
    }
    EXPECT_FALSE(rt::Runtime::hasCurrent());
    for (Watched& w : loaders) {
      // A runtime that has gone delivers nothing more.
      const size_t before = w.heard.size();
      w.loader.reset();
      EXPECT_EQ(w.heard.size(), before);
    }
  }
  // The runtime's downloads went with it: every connection is closed.
  EXPECT_TRUE(allHungUp(server));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
