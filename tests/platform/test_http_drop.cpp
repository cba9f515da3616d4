// Dropping a download never waits for a name lookup: neither the loader that
// gives it up, nor the download thread (the other downloads go on), nor the
// runtime's end. The lookup here takes as long as the test wants: this
// program's getaddrinfo stands in for the C library's for one host name and
// waits at a latch (libcurl looks names up on threads of its own); every
// other name goes to the C library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "platform/http.hpp"
#include "tests/support/server_thread.hpp"

namespace {

using namespace std::chrono_literals;

constexpr const char* kSlowHost = "slow-lookup.invalid";

/// The lookups of kSlowHost: how many began, and the latch they wait at
/// (far longer than any test needs, then they give up and say so).
struct SlowLookups {
  std::mutex m;
  std::condition_variable cv;
  int begun = 0;
  bool open = false;
  bool gaveUp = false;

  void reset() {
    std::lock_guard<std::mutex> lock(m);
    begun = 0;
    open = false;
    gaveUp = false;
  }
  void release() {
    std::lock_guard<std::mutex> lock(m);
    open = true;
    cv.notify_all();
  }
  /// Waits until `n` lookups have begun (bounded); whether they have.
  bool awaitBegun(int n) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, 30s, [&] { return begun >= n; });
  }
  bool stillWaiting() {
    std::lock_guard<std::mutex> lock(m);
    return !open && !gaveUp;
  }
};

SlowLookups& slowLookups() {
  static SlowLookups s;
  return s;
}

}  // namespace

extern "C" int getaddrinfo(const char* __restrict name, const char* __restrict service,
                           const struct addrinfo* __restrict hints, struct addrinfo** __restrict result) {
  using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (name && std::strcmp(name, kSlowHost) == 0) {
    SlowLookups& s = slowLookups();
    std::unique_lock<std::mutex> lock(s.m);
    ++s.begun;
    s.cv.notify_all();
    if (!s.cv.wait_for(lock, 120s, [&] { return s.open; })) s.gaveUp = true;
    return EAI_NONAME;
  }
  return real(name, service, hints, result);
}

namespace {

/// A server on 127.0.0.1 with one quick answer.
class QuickServer {
 public:
  QuickServer() {
    svr_.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("quick", "text/plain"); });
    port_ = svr_.bind_to_any_port("127.0.0.1");
    serving_.emplace(svr_);
  }
  ~QuickServer() {
    serving_.reset();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/text"; }

 private:
  httplib::Server svr_;
  int port_ = 0;
  std::optional<test_support::ServerThread> serving_;
};

void listen(rt::URLLoader& loader, std::vector<std::string>& heard) {
  for (const char* type : {rt::Event::COMPLETE, rt::Event::IO_ERROR})
    loader.addEventListener(type, rt::Listener::custom(&heard, 0, [&heard](rt::Event& e) { heard.push_back(e.type); }));
}

class HttpDrop : public demo::Fixture {
 protected:
  HttpDrop() { slowLookups().reset(); }
  ~HttpDrop() override { slowLookups().release(); }

  /// Ticks until nothing is pending (bounded); whether nothing is.
  bool settle(rt::Runtime& runtime) {
    for (int i = 0; i < 5000 && runtime.hasPendingWork(); ++i) {
      runtime.tick();
      std::this_thread::sleep_for(2ms);
    }
    return !runtime.hasPendingWork();
  }
  QuickServer server_;
};

TEST_F(HttpDrop, ADownloadDroppedWhileItsHostIsLookedUpHoldsNothingUp) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    slowLookups().reset();
    std::vector<std::string> slowHeard;
    auto slow = std::make_unique<rt::URLLoader>();
    listen(*slow, slowHeard);
    slow->load(rt::URLRequest(std::string("http://") + kSlowHost + "/icon.png"));
    ASSERT_TRUE(slowLookups().awaitBegun(1));
    if (destroy) slow.reset();
    else slow->close();
    EXPECT_FALSE(rt().hasPendingWork());
    // The download thread goes on with the others while the lookup still waits.
    std::vector<std::string> heard;
    rt::URLLoader quick;
    listen(quick, heard);
    quick.load(rt::URLRequest(server_.url()));
    EXPECT_TRUE(settle(rt()));
    EXPECT_EQ(heard, std::vector<std::string>{rt::Event::COMPLETE});
    EXPECT_EQ(quick.data, "quick");
    EXPECT_TRUE(slowLookups().stillWaiting());
    EXPECT_TRUE(slowHeard.empty());
    slowLookups().release();
  }
}

TEST(HttpDropAtTheEnd, TheRuntimesEndDoesNotWaitForALookup) {
  slowLookups().reset();
  std::vector<std::string> heard;
  auto loader = std::make_unique<rt::URLLoader>();
  const auto dir = demo::freshDir();
  {
    rt::RuntimeConfig config;
    config.movie = demo::demoMovie();
    config.dataDir = dir;
    rt::Runtime runtime(config);
    listen(*loader, heard);
    loader->load(rt::URLRequest(std::string("http://") + kSlowHost + "/icon.png"));
    ASSERT_TRUE(slowLookups().awaitBegun(1));
  }
  // The runtime has gone, its download thread joined, the lookup still waiting.
  EXPECT_TRUE(slowLookups().stillWaiting());
  loader.reset();
  EXPECT_TRUE(heard.empty());
  slowLookups().release();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST_F(HttpDrop, ManyDownloadsDroppedWhileTheirHostsAreLookedUpStress) {
  // Lookups begun and dropped while others complete, over and over; nothing
  // is heard from a dropped one, nothing stays pending.
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> slowHeard, heard;
    std::vector<std::unique_ptr<rt::URLLoader>> slow;
    for (int i = 0; i < 2; ++i) {
      slow.push_back(std::make_unique<rt::URLLoader>());
      listen(*slow.back(), slowHeard);
      slow.back()->load(rt::URLRequest(std::string("http://") + kSlowHost + "/" + std::to_string(i)));
    }
    rt::URLLoader quick;
    listen(quick, heard);
    quick.load(rt::URLRequest(server_.url()));
    if (round % 3 == 0) rt().tick();
    if (round % 2) slow.clear();
    else for (auto& s : slow) s->close();
    ASSERT_TRUE(settle(rt()));
    EXPECT_EQ(heard, std::vector<std::string>{rt::Event::COMPLETE});
    EXPECT_TRUE(slowHeard.empty());
  }
  EXPECT_TRUE(slowLookups().stillWaiting());
}

}  // namespace
