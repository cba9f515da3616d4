#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <thread>

#include "fixture.hpp"
#include "platform/http.hpp"
#include "platform/loader.hpp"
#include "tests/support/picture_bombs.hpp"
#include "tests/support/server_thread.hpp"

namespace {

using namespace std::chrono_literals;

/// The picture at /picture: a PNG of a length no other test downloads.
const std::string& bodyPicture() {
  static const std::string png = picture_bombs::honestPng({211, 97, 8, picture_bombs::Colour::Rgb, false});
  return png;
}

/// 300 KB of every byte value in no simple order.
const std::string& piecesBody() {
  static const std::string body = [] {
    std::string b(300 * 1000, '\0');
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 131 + i / 256) & 0xff);
    return b;
  }();
  return body;
}

/// A server on 127.0.0.1 at a free port, answering from its own thread.
class LocalServer {
 public:
  LocalServer() {
    svr.Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m_);
      lastTarget = req.path + "?OsType=" + req.get_param_value("OsType") + "&code=" + req.get_param_value("code");
      res.set_content("list#1#20#noad#noad", "text/plain");
    });
    svr.Get("/bin", [](const httplib::Request&, httplib::Response& res) {
      std::string body;
      for (int i = 0; i < 256; ++i) body += static_cast<char>(i);
      res.set_content(body, "application/octet-stream");
    });
    svr.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m_);
      cv_.wait_for(lock, 10s, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // A byte every 50 ms for a long while: each read is quick, the whole is not.
    svr.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
        if (offset > 200 || released()) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(50ms);
        return sink.write("x", 1);
      });
    });
    // piecesBody() sent in pieces of many sizes, chunked (no length told)
    // or with its length told first.
    svr.Get("/pieces/(chunked|sized)", [](const httplib::Request& req, httplib::Response& res) {
      auto send = [](size_t offset, httplib::DataSink& sink) {
        const std::string& body = piecesBody();
        static constexpr size_t kSizes[] = {1, 7, 300, 4096, 2, 65537, 13};
        const size_t piece = std::min(kSizes[offset % 7], body.size() - offset);
        return sink.write(body.data() + offset, piece);
      };
      if (req.matches[1] == "chunked") {
        res.set_chunked_content_provider("application/octet-stream", [send](size_t offset, httplib::DataSink& sink) {
          if (offset == piecesBody().size()) {
            sink.done();
            return true;
          }
          return send(offset, sink);
        });
      } else {
        res.set_content_provider(piecesBody().size(), "application/octet-stream",
                                 [send](size_t offset, size_t, httplib::DataSink& sink) { return send(offset, sink); });
      }
    });
    svr.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(bodyPicture(), "image/png");
    });
    svr.Get("/sized/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1].str()), 'x'), "text/plain");
    });
    // Answers once a second request is in flight beside it (or at release):
    // how many run at once shows, whatever the machine's speed.
    svr.Get("/pair", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m_);
      ++pairs_.total;
      pairs_.most = std::max(pairs_.most, ++pairs_.inFlight);
      cv_.notify_all();
      cv_.wait_for(lock, 20s, [this] { return released_ || pairs_.inFlight >= 2 || pairs_.answered % 2 == 1; });
      // Held a moment longer, so that a third let through beside the pair
      // would be counted.
      cv_.wait_for(lock, 100ms, [this] { return released_; });
      ++pairs_.answered;
      --pairs_.inFlight;
      cv_.notify_all();
      res.set_content("pair", "text/plain");
    });
    port = svr.bind_to_any_port("127.0.0.1");
    serving_.emplace(svr);
  }
  ~LocalServer() {
    release();
    serving_.reset();
  }
  void release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  bool released() {
    std::lock_guard<std::mutex> lock(m_);
    return released_;
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  std::string target() {
    std::lock_guard<std::mutex> lock(m_);
    return lastTarget;
  }
  /// Requests of /pair: answered, and the most in flight at once.
  struct Pairs {
    int total = 0, answered = 0, inFlight = 0, most = 0;
  };
  /// Waits (bounded, far beyond what the case needs) until `answered` pairs
  /// requests are answered; the figures then.
  Pairs waitForPairs(int answered) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, 60s, [&] { return pairs_.answered >= answered; });
    return pairs_;
  }

  httplib::Server svr;
  int port = 0;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  std::string lastTarget;
  Pairs pairs_;
  std::optional<test_support::ServerThread> serving_;
};

/// A port on 127.0.0.1 where nothing listens: bound for a moment, never listened on.
int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

/// What a loader heard.
struct Heard {
  std::vector<std::string> types;
  std::string text;
  bool offMainThread = false;
};

class Http : public demo::Fixture {
 protected:
  // The limits stay generous: no outcome here may hang on how fast the
  // machine is. A case about a time-out shortens its own limit.
  Http() : saved_(rt::URLLoader::limits()) {}
  ~Http() override { rt::URLLoader::limits() = saved_; }

  void listen(rt::URLLoader& loader, Heard& heard) {
    const auto main = std::this_thread::get_id();
    for (const char* type : {rt::Event::COMPLETE, rt::Event::IO_ERROR}) {
      loader.addEventListener(type, rt::Listener::custom(&heard, 0, [&heard, main](rt::Event& e) {
                                heard.types.push_back(e.type);
                                heard.text = e.text;
                                heard.offMainThread |= std::this_thread::get_id() != main;
                              }));
    }
  }
  /// Ticks until nothing is in flight or queued (bounded, for a hung request).
  void settle() {
    for (int i = 0; i < 5000 && rt().hasPendingWork(); ++i) {
      rt().tick();
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_FALSE(rt().hasPendingWork());
  }
  /// Loads and checks that nothing is delivered inside load itself.
  Heard fetch(const std::string& url, const char* format = rt::URLLoaderDataFormat::TEXT,
              rt::URLLoader* keep = nullptr) {
    rt::URLLoader local;
    rt::URLLoader& loader = keep ? *keep : local;
    loader.dataFormat = format;
    Heard heard;
    listen(loader, heard);
    loader.load(rt::URLRequest(url));
    EXPECT_TRUE(heard.types.empty()) << "delivered inside load";
    settle();
    EXPECT_FALSE(heard.offMainThread);
    return heard;
  }

  LocalServer server_;

 private:
  rt::HttpLimits saved_;
};

TEST_F(Http, TextDownloadCompletesWithItsBodyThroughATick) {
  rt::URLLoader loader;
  Heard heard;
  listen(loader, heard);
  loader.load(rt::URLRequest(server_.url("/text?OsType=IOS&code=123")));
  std::this_thread::sleep_for(200ms);  // the worker is done by now; still nothing without a tick
  EXPECT_TRUE(heard.types.empty());
  settle();
  EXPECT_EQ(heard.types, std::vector<std::string>{rt::Event::COMPLETE});
  EXPECT_FALSE(heard.offMainThread);
  EXPECT_EQ(loader.data, "list#1#20#noad#noad");
  EXPECT_EQ(server_.target(), "/text?OsType=IOS&code=123");
}

TEST_F(Http, BinaryDownloadKeepsEveryByte) {
  rt::URLLoader loader;
  Heard heard = fetch(server_.url("/bin"), rt::URLLoaderDataFormat::BINARY, &loader);
  ASSERT_EQ(heard.types, std::vector<std::string>{rt::Event::COMPLETE});
  ASSERT_EQ(loader.bytes.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(loader.bytes[i], i);
  EXPECT_TRUE(loader.data.empty());
}

TEST_F(Http, ABinaryBodyArrivingInManyPiecesIsWholeAndInOrder) {
  for (const char* how : {"chunked", "sized"}) {
    rt::URLLoader loader;
    Heard heard = fetch(server_.url(std::string("/pieces/") + how), rt::URLLoaderDataFormat::BINARY, &loader);
    ASSERT_EQ(heard.types, std::vector<std::string>{rt::Event::COMPLETE}) << how;
    const std::string& sent = piecesBody();
    ASSERT_EQ(loader.bytes.size(), sent.size()) << how;
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), loader.bytes.begin(),
                           [](char s, uint8_t got) { return static_cast<uint8_t>(s) == got; }))
        << how;
  }
}

TEST_F(Http, BodyUpToTheLimitCompletes) {
  rt::URLLoader loader;
  const size_t limit = rt::URLLoader::limits().maxBody;
  EXPECT_EQ(limit, 4u * 1024 * 1024);
  Heard heard = fetch(server_.url("/sized/" + std::to_string(limit)), rt::URLLoaderDataFormat::TEXT, &loader);
  EXPECT_EQ(heard.types, std::vector<std::string>{rt::Event::COMPLETE});
  EXPECT_EQ(loader.data.size(), limit);
}

struct FailCase {
  const char* name;
  std::string (*url)(const LocalServer&);
  const char* reason;  // part of the error text
  // A small fraction of the 10 s the slow reply is held for.
  std::chrono::milliseconds readTimeout = 10s;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class HttpFailure : public Http, public ::testing::WithParamInterface<FailCase> {};

TEST_P(HttpFailure, RaisesTheErrorEventThroughATick) {
  const FailCase& c = GetParam();
  rt::URLLoader::limits().readTimeout = c.readTimeout;
  rt::URLLoader loader;
  const std::string url = c.url(server_);
  Heard heard = fetch(url, rt::URLLoaderDataFormat::TEXT, &loader);
  server_.release();
  EXPECT_EQ(heard.types, std::vector<std::string>{rt::Event::IO_ERROR});
  EXPECT_EQ(heard.text.rfind("Error #2032: Stream Error. URL: " + url, 0), 0u) << heard.text;
  EXPECT_NE(heard.text.find(c.reason), std::string::npos) << heard.text;
  EXPECT_TRUE(loader.data.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailure,
    ::testing::Values(
        FailCase{"refused", [](const LocalServer&) { return "http://127.0.0.1:" + std::to_string(closedPort()) + "/x"; },
                 "connection failed"},
        FailCase{"timeout", [](const LocalServer& s) { return s.url("/slow"); }, "timed out", 300ms},
        FailCase{"notFound", [](const LocalServer& s) { return s.url("/missing"); }, "status 404"},
        FailCase{"tooLarge",
                 [](const LocalServer& s) { return s.url("/sized/" + std::to_string(4 * 1024 * 1024 + 1)); },
                 "body larger than 4194304 bytes"},
        FailCase{"notHttp", [](const LocalServer&) { return std::string("ftp://127.0.0.1/x"); }, "unsupported"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Http, UnparseableAddressRaisesAtOnce) {
  for (const char* url : {"", "gamead/adnew0120.asp", "http://", "http://127.0.0.1:99999/", "http://a b/",
                          "://host/", "http://user@host/", "http://host:8x/"}) {
    rt::URLLoader loader;
    EXPECT_THROW(loader.load(rt::URLRequest(url)), rt::ArgumentError) << url;
    EXPECT_FALSE(rt().hasPendingWork()) << url;
  }
}

TEST_F(Http, AddressesSplitIntoHostPortAndTarget) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* target;
  } cases[] = {
      {"http://Example.com", "Example.com", 80, "/"},
      {"HTTP://127.0.0.1:8080/gamead/adnew0120.asp?OsType=IOS&code=1#top", "127.0.0.1", 8080,
       "/gamead/adnew0120.asp?OsType=IOS&code=1"},
      {"http://[::1]:81?x=1", "::1", 81, "/?x=1"},
      {"file:///tmp/a%20b.png", "", 0, "/tmp/a%20b.png"},
  };
  for (const Case& c : cases) {
    auto u = rt::detail::parseUrl(c.url);
    EXPECT_EQ(u.host, c.host) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
    EXPECT_EQ(u.target, c.target) << c.url;
  }
}

TEST_F(Http, AbandonedDownloadIsNeverDeliveredAndLeavesNothingPending) {
  Heard heard;
  {
    rt::URLLoader loader;
    listen(loader, heard);
    loader.load(rt::URLRequest(server_.url("/slow")));
    EXPECT_TRUE(rt().hasPendingWork());
  }
  EXPECT_FALSE(rt().hasPendingWork());
  server_.release();
  // A reload replaces the download in flight: only the second is heard.
  rt::URLLoader loader;
  listen(loader, heard);
  loader.load(rt::URLRequest(server_.url("/slow")));
  loader.load(rt::URLRequest(server_.url("/text")));
  settle();
  EXPECT_EQ(heard.types, std::vector<std::string>{rt::Event::COMPLETE});
  EXPECT_EQ(loader.data, "list#1#20#noad#noad");
}

TEST_F(Http, NavigateToUrlIsRecordedInOrder) {
  rt::navigateToURL(rt::URLRequest("itms-apps://itunes.apple.com/app/id123"), "_blank");
  rt::navigateToURL(rt::URLRequest("market://details?id=com.x"), "_blank");
  auto opened = rt().takeOpenedUrls();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].url, "itms-apps://itunes.apple.com/app/id123");
  EXPECT_EQ(opened[0].window, "_blank");
  EXPECT_EQ(opened[1].url, "market://details?id=com.x");
}

TEST_F(Http, ADownloadThatTricklesIsCutOffAtTheWholeTimeLimit) {
  rt::URLLoader::limits().totalTimeout = 400ms;
  Heard heard = fetch(server_.url("/trickle"));
  ASSERT_EQ(heard.types, std::vector<std::string>{rt::Event::IO_ERROR});
  EXPECT_NE(heard.text.find("timed out after 400 ms"), std::string::npos) << heard.text;
}

}  // namespace

namespace {

// Downloads of a group run at most its limit at once; the next starts as soon
// as one ends, on the download thread: no frame passes here until all are
// answered. One abandoned while it waits is never sent.
TEST_F(Http, AGroupRunsAtMostItsLimitAtOnceAndStartsTheNextWithoutAFrame) {
  constexpr int kLoaders = 7;
  std::vector<std::unique_ptr<rt::URLLoader>> loaders;
  std::vector<Heard> heard(kLoaders);
  for (int i = 0; i < kLoaders; ++i) {
    loaders.push_back(std::make_unique<rt::URLLoader>());
    loaders.back()->group = "icons";
    loaders.back()->groupLimit = 2;
    listen(*loaders.back(), heard[size_t(i)]);
    loaders.back()->load(rt::URLRequest(server_.url("/pair")));
  }
  loaders[4]->close();  // waits its turn behind the first two: never sent
  const LocalServer::Pairs pairs = server_.waitForPairs(kLoaders - 1);
  EXPECT_EQ(pairs.answered, kLoaders - 1) << "the next of the group waited for a frame";
  EXPECT_EQ(pairs.most, 2);
  settle();
  EXPECT_EQ(server_.waitForPairs(kLoaders - 1).total, kLoaders - 1);
  for (int i = 0; i < kLoaders; ++i) {
    SCOPED_TRACE(i);
    if (i == 4) {
      EXPECT_TRUE(heard[size_t(i)].types.empty());
    } else {
      EXPECT_EQ(heard[size_t(i)].types, std::vector<std::string>{rt::Event::COMPLETE});
    }
  }
}

}  // namespace

namespace {

// A download given up before its turn came is never sent, and leaves its
// group's waiting line at once, while the download ahead of it still runs.
TEST_F(Http, ADownloadDroppedBeforeItStartedIsNeverSentAndLeavesItsLineAtOnce) {
  auto inGroup = [&](rt::URLLoader& l) {
    l.group = "icons";
    l.groupLimit = 1;
  };
  rt::URLLoader first, waiting, fresh;
  Heard heardFirst, heardWaiting, heardFresh;
  for (auto [l, h] : {std::pair{&first, &heardFirst}, {&waiting, &heardWaiting}, {&fresh, &heardFresh}}) {
    inGroup(*l);
    listen(*l, *h);
  }
  first.load(rt::URLRequest(server_.url("/slow")));
  waiting.load(rt::URLRequest(server_.url("/text?OsType=waiting&code=1")));
  auto waitFor = [&](size_t n) {
    for (int i = 0; i < 10000 && rt::detail::waitingDownloads(rt()) != n; ++i) std::this_thread::sleep_for(1ms);
    return rt::detail::waitingDownloads(rt());
  };
  ASSERT_EQ(waitFor(1), 1u);
  waiting.close();
  // Given up as the download thread takes it, or before: never opened.
  fresh.load(rt::URLRequest(server_.url("/text?OsType=fresh&code=2")));
  fresh.close();
  EXPECT_EQ(waitFor(0), 0u) << "the dropped download stayed in line";
  EXPECT_FALSE(server_.released());  // the first is still held
  server_.release();
  settle();
  EXPECT_EQ(heardFirst.types, std::vector<std::string>{rt::Event::COMPLETE});
  EXPECT_TRUE(heardWaiting.types.empty());
  EXPECT_TRUE(heardFresh.types.empty());
  EXPECT_EQ(server_.target(), "");  // neither /text was ever asked for
}

/// Sets an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (was_) ::setenv(name_, was_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

TEST_F(Http, AProxyNamedInTheEnvironmentIsNeverUsed) {
  // A proxy that accepts connections and never answers: a download sent
  // there would time out.
  int proxyPort = 0;
  const int proxy = demo::listenOnLoopback(proxyPort);
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxyPort);
  rt::URLLoader::limits().readTimeout = 2s;
  {
    // Set before the download thread starts (with the first download).
    ScopedEnv a("http_proxy", proxyUrl), b("HTTP_PROXY", proxyUrl), c("ALL_PROXY", proxyUrl),
        d("all_proxy", proxyUrl), e("no_proxy", ""), f("NO_PROXY", "");
    Heard heard = fetch(server_.url("/text?OsType=IOS&code=7"));
    EXPECT_EQ(heard.types, std::vector<std::string>{rt::Event::COMPLETE}) << heard.text;
  }
  EXPECT_EQ(server_.target(), "/text?OsType=IOS&code=7");
  pollfd p{proxy, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "a connection reached the proxy";
  ::close(proxy);
}

}  // namespace

namespace {

TEST_F(Http, ABodyDoneWithIsWhereALaterDownloadLands) {
  // A picture's body, once decoded (and saved) off the main thread, or given
  // back by hand, is the room the next download of its length is received
  // into: its pages are not faulted in afresh.
  enum class Done { GivenBack, Decoded, DecodedAndSaved };
  // The rooms other tests gave back are taken first.
  std::vector<rt::ByteArray> others;
  while (!rt::detail::spareBodyRooms().empty()) others.push_back(rt::detail::bodyRoom(0));
  for (Done done : {Done::GivenBack, Done::Decoded, Done::DecodedAndSaved}) {
    rt::URLLoader first;
    ASSERT_EQ(fetch(server_.url("/picture"), rt::URLLoaderDataFormat::BINARY, &first).types,
              std::vector<std::string>{rt::Event::COMPLETE});
    ASSERT_EQ(first.bytes.size(), bodyPicture().size());
    const uint8_t* room = first.bytes.data();
    rt::Loader loader;
    rt::LoaderContext context;
    context.decodeOffThread = true;
    switch (done) {
      case Done::GivenBack: rt::detail::giveBackBody(std::move(first.bytes)); break;
      case Done::Decoded: loader.loadBytes(std::move(first.bytes), context); break;
      case Done::DecodedAndSaved: loader.saveAndLoad(dir_ / "picture.png", std::move(first.bytes), context); break;
    }
    settle();
    if (done != Done::GivenBack) {
      ASSERT_NE(loader.content(), nullptr) << int(done);
    }
    auto kept = [room] {
      const std::vector<const uint8_t*> rooms = rt::detail::spareBodyRooms();
      return std::find(rooms.begin(), rooms.end(), room) != rooms.end();
    };
    EXPECT_TRUE(kept()) << int(done);
    rt::URLLoader second;
    ASSERT_EQ(fetch(server_.url("/picture"), rt::URLLoaderDataFormat::BINARY, &second).types,
              std::vector<std::string>{rt::Event::COMPLETE});
    EXPECT_EQ(second.bytes.data(), room) << int(done);
    EXPECT_FALSE(kept()) << int(done);
    EXPECT_EQ(std::string(second.bytes.begin(), second.bytes.end()), bodyPicture()) << int(done);
  }
}

TEST(SpareBodies, ARoomIsEverHeldByOneThreadAtATime) {
  // Threads take rooms and give them back at once, with bodies of several
  // lengths: a room a thread fills is never another's meanwhile.
  constexpr int kThreads = 8, kRounds = 500;
  std::vector<std::thread> threads;
  std::atomic<int> torn{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &torn] {
      for (int round = 0; round < kRounds; ++round) {
        const size_t bytes = size_t(1000) * (1 + (t + round) % 5);
        rt::ByteArray body = rt::detail::bodyRoom(bytes);
        if (!body.empty() || body.capacity() < bytes) ++torn;
        body.assign(bytes, uint8_t(t));
        std::this_thread::yield();
        if (std::any_of(body.begin(), body.end(), [t](uint8_t b) { return b != uint8_t(t); })) ++torn;
        rt::detail::giveBackBody(std::move(body));
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
