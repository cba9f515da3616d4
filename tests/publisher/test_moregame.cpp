// The more-games strip against a loopback stand-in of the publisher's server:
// the request, the reply's five fields, the store writes, the strip's layout
// and its tablet scaling.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assets/movie.hpp"
#include "platform/runtime.hpp"
#include "publisher/ads.hpp"
#include "publisher/classes.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/moregame.hpp"
#include "publisher/settings.hpp"

namespace {

using publisher::gameconfig;

const std::string kPng = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', '\x00', '\x00', '\x00', '\x0d', 'I', 'H',
                          'D', 'R', '\x00', '\x00', '\x00', '\x02', '\x00', '\x00', '\x00', '\x02', '\x08', '\x06',
                          '\x00', '\x00', '\x00', '\x72', '\xb6', '\x0d', '\x24', '\x00', '\x00', '\x00', '\x11',
                          'I', 'D', 'A', 'T', '\x78', '\x9c', '\x63', '\xf8', '\xcf', '\xc0', '\xf0', '\x1f',
                          '\x84', '\x19', '\x60', '\x0c', '\x00', '\x47', '\xca', '\x07', '\xf9', '\x67', '\x59',
                          '\x6e', '\xb7', '\x00', '\x00', '\x00', '\x00', 'I', 'E', 'N', 'D', '\xae', '\x42',
                          '\x60', '\x82'};

/// The publisher's server on 127.0.0.1: one reply text, a PNG for every icon.
class LoopbackServer {
 public:
  explicit LoopbackServer(int status = 200) {
    server_.Get("/gamead/adnew0120.asp", [this, status](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.status = status;
      std::lock_guard<std::mutex> lock(m_);
      res.set_content(reply_, "text/plain; charset=utf-8");
    });
    server_.Get(R"(/ico/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      record(req);
      res.set_content(kPng, "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The socket listens from the bind on; wait for the accept loop all the same.
    for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void reply(std::string text) {
    std::lock_guard<std::mutex> lock(m_);
    reply_ = std::move(text);
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(m_);
    return requests_;
  }

 private:
  void record(const httplib::Request& req) {
    std::string target = req.path;
    std::string query;
    for (const auto& [k, v] : req.params) query += (query.empty() ? "?" : "&") + k + "=" + v;
    std::lock_guard<std::mutex> lock(m_);
    requests_.push_back(target + query);
  }
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::string reply_;
  std::vector<std::string> requests_;
};

/// The game's movie on a bare runtime: the main timeline stands still and
/// the test moves it; the publisher's classes are registered.
class StripTest : public ::testing::Test {
 protected:
  StripTest() {
    static std::mt19937_64 rng(std::random_device{}());
    dir_ = std::filesystem::temp_directory_path() / ("escape-strip-" + std::to_string(rng()));
    std::filesystem::create_directories(dir_);
  }
  ~StripTest() override {
    runtime_.reset();
    publisher::settings() = publisher::Settings{};
    publisher::resetStatics();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  /// Starts the game on a device and shows the main menu, whose strip sends its request.
  void start(const std::string& profile = "phone-zh-CN", const std::string& server = "") {
    runtime_.reset();
    publisher::settings().publisherServer = server;
    rt::RuntimeConfig c;
    c.movie = assets::loadMovie();
    c.device = *rt::deviceProfile(profile);
    c.dataDir = dir_;
    runtime_ = std::make_unique<rt::Runtime>(c);
    publisher::resetStatics();
    publisher::registerClasses(*runtime_);
    root_ = runtime_->boot<rt::MovieClip>();
    root_->gotoAndStop(2);
  }
  /// Runs the loop until the downloads and decodes have all been delivered.
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      runtime_->tick();
      if (!runtime_->hasPendingWork()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    FAIL() << "the downloads did not finish";
  }
  publisher::moregame& strip() { return *root_->child<publisher::ads>("ads").GameAd; }
  std::vector<std::string> trace() { return runtime_->takeTrace(); }
  bool traced(const std::string& line) {
    const auto& all = runtime_->traceLines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  rt::StoreData onDisk() {
    rt::SharedObject copy("zelkomir", runtime_->store("zelkomir")->file());
    copy.open();
    return copy.data;
  }

  std::filesystem::path dir_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<rt::MovieClip> root_;
};

TEST_F(StripTest, OneEntryOnAPhone) {
  LoopbackServer server;
  server.reply("a|b|c#1#20#noad#noad");
  start("phone-zh-CN", server.address());
  const std::string url = server.address() + "/gamead/adnew0120.asp?OsType=IOS&code=1000000000";
  EXPECT_EQ(strip().AdUrl, url);
  EXPECT_TRUE(traced(url));
  settle();

  EXPECT_TRUE(traced("a|b|c#1#20#noad#noad"));
  EXPECT_TRUE(traced("20====" + publisher::settings().Ad_ID + "====" + publisher::settings().Ad_ID));
  EXPECT_EQ(gameconfig::rateconfig, 1);
  EXPECT_EQ(gameconfig::Ad_y, 20);
  const rt::StoreData stored = onDisk();
  EXPECT_TRUE(stored.get("Ad_y").strictEquals(rt::Value(20)));
  EXPECT_EQ(stored.get("Ad_ID").toString(), "noad");
  EXPECT_EQ(stored.get("IAd_ID").toString(), "noad");
  // The identifiers stored take effect only at the next start.
  EXPECT_EQ(gameconfig::Ad_ID, publisher::settings().Ad_ID);

  publisher::moregame& s = strip();
  ASSERT_NE(s.background(), nullptr);
  EXPECT_EQ(s.getChildIndex(*s.background()), 0);
  EXPECT_EQ(s.background()->width, 80);
  EXPECT_EQ(s.background()->height, 100);
  EXPECT_DOUBLE_EQ(s.background()->alpha, 0.3);
  const auto& fill = s.background()->graphics.commands();
  ASSERT_EQ(fill.size(), 3u);
  EXPECT_EQ(fill[0].kind, rt::PathCommand::BeginFill);
  EXPECT_EQ(fill[0].fillColor, 0x000000u);
  EXPECT_EQ(fill[1].kind, rt::PathCommand::Rect);
  EXPECT_EQ(fill[1].width, 80);
  EXPECT_EQ(fill[1].height, 100);
  EXPECT_EQ(fill[1].ellipseWidth, 15);
  EXPECT_EQ(fill[2].kind, rt::PathCommand::EndFill);
  auto& name = s.child<rt::TextField>("gametxt0");
  EXPECT_EQ(name.text, "a");
  EXPECT_EQ(name.x, 2);
  EXPECT_EQ(name.y, 80);
  EXPECT_EQ(name.width, 76);
  EXPECT_EQ(name.height, 16);
  EXPECT_EQ(name.textColor, 0xFFFFFFu);
  auto& tile = s.child<publisher::ImageLoader>("gameico0");
  EXPECT_EQ(tile.CodeStr, "b");
  EXPECT_EQ(s.x, 360);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.width, 80);
  EXPECT_EQ(s.height, 100);
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/gamead/adnew0120.asp?OsType=IOS&code=1000000000",
                                                          "/ico/c.png"}));
}

TEST_F(StripTest, ATabletKeepsOneScreenPixelPerDesignPixel) {
  LoopbackServer server;
  server.reply("a|b|c#1#20#noad#noad");
  start("tablet-en", server.address());
  settle();
  EXPECT_DOUBLE_EQ(strip().width, 62.5);
  EXPECT_DOUBLE_EQ(strip().height, 62.5);
  EXPECT_DOUBLE_EQ(strip().x, 368.75);
}

TEST_F(StripTest, SixItemsAreTwoEntries) {
  LoopbackServer server;
  server.reply("One|Two|c1|air.c2|i1|i2#0#0#noad#noad");
  start("phone-zh-CN", server.address());
  settle();
  publisher::moregame& s = strip();
  EXPECT_EQ(s.child<rt::TextField>("gametxt0").text, "One");
  EXPECT_EQ(s.child<rt::TextField>("gametxt1").text, "Two");
  EXPECT_EQ(s.child<rt::TextField>("gametxt1").x, 82);
  EXPECT_EQ(s.child<publisher::ImageLoader>("gameico0").CodeStr, "c1");
  EXPECT_EQ(s.child<publisher::ImageLoader>("gameico1").CodeStr, "c2");
  EXPECT_EQ(s.background()->width, 160);
  EXPECT_EQ(s.x, 320);
  auto requests = server.requests();
  std::sort(requests.begin() + 1, requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{"/gamead/adnew0120.asp?OsType=IOS&code=1000000000", "/ico/i1.png",
                                                 "/ico/i2.png"}));
}

TEST_F(StripTest, AndroidAsksWithThePackageIdentifier) {
  LoopbackServer server;
  server.reply("no list");
  start("phone-en", server.address());
  // The platform is a deployment constant; a strip made now asks as Android.
  gameconfig::OsType = "Android";
  auto host = std::make_shared<publisher::ads>();
  settle();
  EXPECT_EQ(host->GameAd->AdUrl, server.address() + "/gamead/adnew0120.asp?OsType=Android&code=air.zelkomir");
}

struct ReplyCase {
  const char* name;
  std::string reply;
  int rateconfig;
  int adY;
  const char* adId;  // null: stored as an absent value
  bool stored;
  size_t children;  // of the strip
};

class StripReplies : public StripTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(StripReplies, SettingsApplyWhateverTheList) {
  const ReplyCase& c = GetParam();
  LoopbackServer server;
  server.reply(c.reply);
  start("phone-zh-CN", server.address());
  settle();
  EXPECT_TRUE(traced(c.reply));
  EXPECT_EQ(gameconfig::rateconfig, c.rateconfig);
  EXPECT_EQ(gameconfig::Ad_y, c.adY);
  const rt::StoreData stored = onDisk();
  EXPECT_EQ(stored.has("Ad_y"), c.stored);
  if (c.stored) {
    EXPECT_EQ(stored.get("Ad_y").toInt(), c.adY);
    EXPECT_TRUE(stored.has("Ad_ID"));
    if (c.adId) {
      EXPECT_EQ(stored.get("Ad_ID").toString(), c.adId);
    } else {
      EXPECT_TRUE(stored.get("Ad_ID").isUndefined());
    }
  }
  EXPECT_EQ(strip().numChildren(), c.children);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, StripReplies,
    ::testing::Values(ReplyCase{"NoHashIsIgnored", "a|b|c", 0, 0, nullptr, false, 0},
                      ReplyCase{"TwoFieldsStoreAbsentIdentifiers", "a|b|c#2", 2, 0, nullptr, true, 3},
                      ReplyCase{"NumbersThatAreNoNumbersGiveZero", "#x#y#u1#u2", 0, 0, "u1", true, 0},
                      ReplyCase{"AListWithoutBarsLeavesTheStripEmpty", "abc#1#-15#noad#noad", 1, -15, "noad", true, 0},
                      ReplyCase{"SevenItemsShowNoEntries", "a|b|c|d|e|f|g#1#7#u1#u2", 1, 7, "u1", true, 0},
                      ReplyCase{"ExtraFieldsAreIgnored", "#3#4#u1#u2#more#fields", 3, 4, "u1", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripTest, WithoutAServerTheRequestFailsAndNothingElseHappens) {
  start("phone-zh-CN");
  EXPECT_TRUE(traced("/gamead/adnew0120.asp?OsType=IOS&code=1000000000"));
  const auto lines = trace();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Unable to load URL:", 0) == 0; }));
  settle();
  EXPECT_EQ(strip().numChildren(), 0u);
  EXPECT_EQ(gameconfig::rateconfig, 0);
  EXPECT_FALSE(onDisk().has("Ad_y"));
}

TEST_F(StripTest, AFailedRequestLeavesTheStripEmpty) {
  LoopbackServer server(500);
  server.reply("a|b|c#1#20#noad#noad");
  start("phone-zh-CN", server.address());
  settle();
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(strip().numChildren(), 0u);
  EXPECT_EQ(gameconfig::rateconfig, 0);
  EXPECT_FALSE(onDisk().has("Ad_y"));
}

TEST_F(StripTest, TheServerSettingTakesAHostOrAnAddress) {
  for (const auto& [setting, base] : std::vector<std::pair<std::string, std::string>>{
           {"", ""},
           {"127.0.0.1:8000", "http://127.0.0.1:8000"},
           {"http://games.example/", "http://games.example"}}) {
    publisher::settings().publisherServer = setting;
    EXPECT_EQ(publisher::moregame::serverAddress(), base) << setting;
  }
}

}  // namespace
