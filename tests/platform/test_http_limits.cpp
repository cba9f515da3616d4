// The limits of a download against servers that misbehave on purpose: one that
// trickles its headers a byte at a time, and bodies over a loader's own limit.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "platform/http.hpp"

namespace {

using namespace std::chrono_literals;

/// A server on 127.0.0.1 that accepts one connection, sends a status line and
/// then one header byte every `gap`, never ending its headers. It gives up
/// after `bytes` header bytes, or as soon as the client has hung up.
class HeaderTrickler {
 public:
  HeaderTrickler(std::chrono::milliseconds gap, int bytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, gap, bytes] { serve(gap, bytes); });
  }
  ~HeaderTrickler() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/icon.png"; }
  /// Waits for the server to end: whether the client hung up before the
  /// server ran out of bytes to trickle.
  bool hungUpOn() {
    if (thread_.joinable()) thread_.join();
    return cutOff_;
  }

 private:
  void serve(std::chrono::milliseconds gap, int bytes) {
    pollfd p{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&p, 1, 20) == 0) {
    }
    if (stop_) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    const std::string status = "HTTP/1.1 200 OK\r\n";
    ::send(fd, status.data(), status.size(), MSG_NOSIGNAL);
    for (int i = 0; i < bytes && !stop_; ++i) {
      std::this_thread::sleep_for(gap);
      // A hang-up shows as a readable socket that reads nothing (or fails).
      pollfd c{fd, POLLIN, 0};
      char buf[512];
      if (::poll(&c, 1, 0) > 0 && ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) {
        cutOff_ = true;
        break;
      }
      if (::send(fd, "X", 1, MSG_NOSIGNAL) != 1) {
        cutOff_ = true;
        break;
      }
    }
    ::close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cutOff_{false};
  std::thread thread_;
};

class HttpLimitsTest : public demo::Fixture {
 protected:
  HttpLimitsTest() : saved_(rt::URLLoader::limits()) {}
  ~HttpLimitsTest() override { rt::URLLoader::limits() = saved_; }

  /// Loads and ticks until the outcome is delivered (bounded); returns the events heard.
  std::vector<std::string> fetch(rt::URLLoader& loader, const std::string& url) {
    std::vector<std::string> heard;
    for (const char* type : {rt::Event::COMPLETE, rt::Event::IO_ERROR})
      loader.addEventListener(type, rt::Listener::custom(&heard, 0, [&heard, this](rt::Event& e) {
                                heard.push_back(e.type);
                                text_ = e.text;
                              }));
    loader.load(rt::URLRequest(url));
    for (int i = 0; i < 5000 && rt().hasPendingWork(); ++i) {
      rt().tick();
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(rt().hasPendingWork());
    return heard;
  }

  std::string text_;

 private:
  rt::HttpLimits saved_;
};

TEST_F(HttpLimitsTest, HeadersTrickledAByteAtATimeAreCutOffAtTheWholeTimeLimit) {
  // Each byte comes well within the read time-out; the whole never ends.
  rt::URLLoader::limits().readTimeout = 2s;
  rt::URLLoader::limits().totalTimeout = 300ms;
  HeaderTrickler server(40ms, 150);
  rt::URLLoader loader;
  EXPECT_EQ(fetch(loader, server.url()), std::vector<std::string>{rt::Event::IO_ERROR});
  EXPECT_EQ(text_, "Error #2032: Stream Error. URL: " + server.url() + " (timed out after 300 ms)");
  EXPECT_TRUE(loader.data.empty());
  EXPECT_TRUE(server.hungUpOn());
}

TEST_F(HttpLimitsTest, ALoadersOwnBodyLimitIsTighterThanTheRuntimes) {
  httplib::Server svr;
  svr.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(std::stoul(req.matches[1].str()), 'x'), "application/octet-stream");
  });
  const int port = svr.bind_to_any_port("127.0.0.1");
  std::thread t([&] { svr.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/sized/";
  struct Case {
    size_t own;
    size_t body;
    bool completes;
  } cases[] = {{1000, 1000, true}, {1000, 1001, false}, {0, 5000, true}, {1u << 30, 5000, true}};
  rt::URLLoader::limits().maxBody = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + " / " + std::to_string(c.body));
    rt::URLLoader loader;
    loader.dataFormat = rt::URLLoaderDataFormat::BINARY;
    loader.maxBytes = c.own;
    const auto heard = fetch(loader, base + std::to_string(c.body));
    if (c.completes) {
      EXPECT_EQ(heard, std::vector<std::string>{rt::Event::COMPLETE});
      EXPECT_EQ(loader.bytes.size(), c.body);
    } else {
      EXPECT_EQ(heard, std::vector<std::string>{rt::Event::IO_ERROR});
      EXPECT_NE(text_.find("(body larger than " + std::to_string(c.own) + " bytes)"), std::string::npos) << text_;
      EXPECT_TRUE(loader.bytes.empty());
    }
  }
  svr.stop();
  t.join();
}

}  // namespace
