// The limits of a download against servers that misbehave on purpose: one that
// trickles its headers a byte at a time, bodies over a loader's own limit,
// response lines and heads that never end, and peers that stop reading or
// reset the connection while the request is still being sent.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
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
    listener_ = demo::listenOnLoopback(port_, 0, 1);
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


/// A server on 127.0.0.1 that accepts one connection and, once the request's
/// head has come, sends `head`, then `repeat` over and over until it has sent
/// `cap` bytes in all or the client hangs up; then it waits for the hang-up.
class HostileServer {
 public:
  HostileServer(std::string head, std::string repeat, size_t cap)
      : head_(std::move(head)), repeat_(std::move(repeat)), cap_(cap) {
    listener_ = demo::listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~HostileServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/gamead/adnew0120.asp"; }

 private:
  /// Waits for the socket to be ready for `events`; false once stopped.
  bool await(int fd, short events) {
    for (;;) {
      if (stop_) return false;
      pollfd p{fd, events, 0};
      if (::poll(&p, 1, 20) != 0) return true;
    }
  }
  void serve() {
    if (!await(listener_, POLLIN)) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && await(fd, POLLIN)) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    size_t sent = 0;
    auto sendAll = [&](const std::string& data) {
      for (size_t at = 0; at < data.size();) {
        if (!await(fd, POLLOUT)) return false;
        const ssize_t n = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
        sent += static_cast<size_t>(n);
      }
      return true;
    };
    bool open = sendAll(head_);
    while (open && !repeat_.empty() && sent < cap_) open = sendAll(repeat_);
    // Reads (and drops) until the client hangs up.
    while (open && await(fd, POLLIN)) open = ::recv(fd, buf, sizeof buf, 0) > 0;
    ::close(fd);
  }

  std::string head_, repeat_;
  size_t cap_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

/// The process's peak resident memory from now on, above what it holds now.
class PeakGrowth {
 public:
  PeakGrowth() {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    base_ = field("VmHWM:");
  }
  size_t kib() const {
    const size_t peak = field("VmHWM:");
    return peak > base_ ? peak - base_ : 0;
  }

 private:
  static size_t field(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string key;
    size_t value = 0;
    while (in >> key) {
      if (key == name && in >> value) return value;
      in.ignore(1 << 20, '\n');
    }
    return 0;
  }
  size_t base_ = 0;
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

struct HostileCase {
  const char* name;
  std::string head;
  std::string repeat;  // sent over and over after the head (none: the head alone)
  const char* reason;  // part of the error text
  // Far more than a case that ends on a size limit needs; a stream that
  // carries nothing the client keeps ends at it.
  std::chrono::milliseconds readTimeout = 30s;
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HttpHostileReply : public HttpLimitsTest, public ::testing::WithParamInterface<HostileCase> {};

// However long a line of the response or its head runs, the download fails on
// it while the memory it takes stays small: at most a line and the head's
// limit are kept, never the stream.
TEST_P(HttpHostileReply, FailsWithBoundedMemory) {
  const HostileCase& c = GetParam();
  rt::URLLoader::limits().readTimeout = c.readTimeout;
  constexpr size_t kCap = 16u << 20;
  HostileServer server(c.head, c.repeat, kCap);
  rt().downloads();  // the download thread's own memory is not the reply's
  PeakGrowth peak;
  rt::URLLoader loader;
  EXPECT_EQ(fetch(loader, server.url()), std::vector<std::string>{rt::Event::IO_ERROR});
  EXPECT_EQ(text_.rfind("Error #2032: Stream Error. URL: " + server.url() + " (", 0), 0u) << text_;
  EXPECT_NE(text_.find(c.reason), std::string::npos) << text_;
  EXPECT_LT(peak.kib(), 8192u) << "KiB more at the peak";
  EXPECT_TRUE(loader.data.empty());
}

std::string repeated(const std::string& piece, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpHostileReply,
    ::testing::Values(
        HostileCase{"longReasonPhrase",
                    "HTTP/1.1 200 " + std::string(30000, 'x') + "\r\nContent-Length: 2\r\n\r\nok", "",
                    "response line longer than 8192 bytes"},
        HostileCase{"endlessStatusLine", "HTTP/1.1 200 ", std::string(4096, 'x'),
                    "response line longer than 8192 bytes"},
        HostileCase{"endlessHeaderLine", "HTTP/1.1 200 OK\r\nX-Note: ", std::string(4096, 'x'),
                    "response line longer than 8192 bytes"},
        // Past the limit, then silence: the line is given up as too long at
        // once, not when the read times out.
        HostileCase{"headerLinePastTheLimitThenSilence", "HTTP/1.1 200 OK\r\nX-Note: " + std::string(20000, 'x'), "",
                    "response line longer than 8192 bytes", 5s},
        HostileCase{"endlessHeaderStream", "HTTP/1.1 200 OK\r\n", repeated("X-A: b\r\n", 4096),
                    "headers larger than 65536 bytes"},
        HostileCase{"endlessChunkSize", kChunked, std::string(4096, '1'), "read failed or timed out", 1s},
        HostileCase{"endlessChunkExtension", kChunked + "1;", std::string(4096, 'x'), "read failed or timed out",
                    1s}),
    [](const auto& info) { return std::string(info.param.name); });

/// A server on 127.0.0.1 that accepts one connection and never reads it, with
/// a small receive buffer: a long request soon fills it and the client is
/// left sending. `reset` then closes the connection with a reset.
class StallingServer {
 public:
  explicit StallingServer(bool reset) : reset_(reset) {
    listener_ = demo::listenOnLoopback(port_, 4096);
    thread_ = std::thread([this] { serve(); });
  }
  ~StallingServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  /// Waits until the request has filled the connection's receive buffer.
  bool filled() {
    for (int i = 0; i < 30000 && !filled_; ++i) std::this_thread::sleep_for(1ms);
    return filled_;
  }

 private:
  void serve() {
    pollfd p{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&p, 1, 20) == 0) {
    }
    if (stop_) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    // Full once the queue stops growing for a while.
    int last = -1;
    for (int still = 0; !stop_ && still < 50; std::this_thread::sleep_for(1ms)) {
      int queued = 0;
      ::ioctl(fd, FIONREAD, &queued);
      still = queued > 0 && queued == last ? still + 1 : 0;
      last = queued;
    }
    if (reset_) {
      linger l{1, 0};  // close with a reset, the unread request dropped
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      ::close(fd);
    }
    filled_ = true;
    while (!stop_) std::this_thread::sleep_for(5ms);
    if (!reset_) ::close(fd);
  }

  bool reset_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> filled_{false};
  std::thread thread_;
};

// A connection the peer resets, or that the loader gives up, while the
// request is still unread never raises SIGPIPE: with the signal at its
// default action it would end this process.
TEST_F(HttpLimitsTest, ARequestCutOffWhileItIsSentRaisesNoSignal) {
  struct sigaction dflt {}, old{};
  dflt.sa_handler = SIG_DFL;
  ASSERT_EQ(::sigaction(SIGPIPE, &dflt, &old), 0);
  // A long request (libcurl sends at most 1 MiB of head): far more than the
  // server's receive buffer holds.
  const std::string path = "/" + std::string(512u << 10, 'a');
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "the peer resets" : "the loader closes");
    StallingServer server(reset);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + path;
    rt::URLLoader loader;
    std::vector<std::string> heard;
    for (const char* type : {rt::Event::COMPLETE, rt::Event::IO_ERROR})
      loader.addEventListener(type, rt::Listener::custom(&heard, 0, [&heard](rt::Event& e) { heard.push_back(e.type); }));
    loader.load(rt::URLRequest(url));
    ASSERT_TRUE(server.filled());
    if (!reset) {
      loader.close();
      std::this_thread::sleep_for(100ms);  // time for a stray write, were there one
    }
    for (int i = 0; i < 5000 && rt().hasPendingWork(); ++i) {
      rt().tick();
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(rt().hasPendingWork());
    EXPECT_EQ(heard, reset ? std::vector<std::string>{rt::Event::IO_ERROR} : std::vector<std::string>{});
  }
  ::sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
