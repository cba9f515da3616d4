// The icon tiles of the more-games strip and their cache files in the
// application storage folder, against a loopback stand-in of the publisher's
// server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assets/movie.hpp"
#include "platform/bitmap.hpp"
#include "platform/file.hpp"
#include "platform/runtime.hpp"
#include "publisher/ads.hpp"
#include "publisher/classes.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/moregame.hpp"
#include "publisher/rate_box.hpp"
#include "publisher/settings.hpp"

namespace {

namespace fs = std::filesystem;
using publisher::ImageLoader;

const std::string kPng = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', '\x00', '\x00', '\x00', '\x0d', 'I', 'H',
                          'D', 'R', '\x00', '\x00', '\x00', '\x02', '\x00', '\x00', '\x00', '\x02', '\x08', '\x06',
                          '\x00', '\x00', '\x00', '\x72', '\xb6', '\x0d', '\x24', '\x00', '\x00', '\x00', '\x11',
                          'I', 'D', 'A', 'T', '\x78', '\x9c', '\x63', '\xf8', '\xcf', '\xc0', '\xf0', '\x1f',
                          '\x84', '\x19', '\x60', '\x0c', '\x00', '\x47', '\xca', '\x07', '\xf9', '\x67', '\x59',
                          '\x6e', '\xb7', '\x00', '\x00', '\x00', '\x00', 'I', 'E', 'N', 'D', '\xae', '\x42',
                          '\x60', '\x82'};

/// The publisher's server on 127.0.0.1: one reply text and the icons it has
/// (any other icon is not found).
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get("/gamead/adnew0120.asp", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m_);
      requests_.push_back(req.path);
      res.set_content(reply_, "text/plain; charset=utf-8");
    });
    server_.Get(R"(/ico/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(m_);
      requests_.push_back(req.path);
      auto it = icons_.find(req.matches[1]);
      if (it == icons_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "image/png");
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
  void icon(const std::string& file, std::string bytes) {
    std::lock_guard<std::mutex> lock(m_);
    icons_[file] = std::move(bytes);
  }
  /// Paths requested since the last call.
  std::vector<std::string> takeRequests() {
    std::lock_guard<std::mutex> lock(m_);
    return std::exchange(requests_, {});
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::string reply_;
  std::map<std::string, std::string> icons_;
  std::vector<std::string> requests_;
};

/// Runs of the game over one data folder: each start is a new run that shows
/// the main menu, whose strip asks the server for its list.
class IconTest : public ::testing::Test {
 protected:
  IconTest() {
    static std::mt19937_64 rng(std::random_device{}());
    dir_ = fs::temp_directory_path() / ("escape-icons-" + std::to_string(rng())) / "data";
    fs::create_directories(dir_);
    server_.icon("gicon.png", kPng);
  }
  ~IconTest() override {
    runtime_.reset();
    publisher::settings() = publisher::Settings{};
    publisher::resetStatics();
    std::error_code ec;
    fs::remove_all(dir_.parent_path(), ec);
  }

  void start(const std::string& reply) {
    runtime_.reset();
    server_.reply(reply);
    publisher::settings().publisherServer = server_.address();
    rt::RuntimeConfig c;
    c.movie = assets::loadMovie();
    c.device = *rt::deviceProfile("phone-zh-CN");
    c.dataDir = dir_;
    runtime_ = std::make_unique<rt::Runtime>(c);
    publisher::resetStatics();
    publisher::registerClasses(*runtime_);
    root_ = runtime_->boot<rt::MovieClip>();
    root_->gotoAndStop(2);
  }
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
  ImageLoader* tile(int i) {
    return dynamic_cast<ImageLoader*>(strip().getChildByName("gameico" + std::to_string(i)));
  }
  /// The picture a tile shows, or null.
  rt::Bitmap* picture(ImageLoader& t) {
    for (const auto& c : t.children())
      if (auto* b = dynamic_cast<rt::Bitmap*>(c.get())) return b;
    return nullptr;
  }
  fs::path storage() { return rt::File::applicationStorageDirectory().path(); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool traced(const std::string& line) {
    const auto& all = runtime_->traceLines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  /// Every file below the test's folder, relative to it.
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_.parent_path()))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir_.parent_path()).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  LoopbackServer server_;
  fs::path dir_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<rt::MovieClip> root_;
};

const std::string kOneGame = "Game|air.com.pub.game|gicon#0#0#noad#noad";

TEST_F(IconTest, TheFirstRunDownloadsAndTheSecondUsesTheCache) {
  start(kOneGame);
  settle();
  const fs::path file = storage() / "com.pub.game.png";
  EXPECT_EQ(read(file), kPng);
  EXPECT_EQ(server_.takeRequests(), (std::vector<std::string>{"/gamead/adnew0120.asp", "/ico/gicon.png"}));
  ASSERT_NE(tile(0), nullptr);
  EXPECT_EQ(tile(0)->CodeStr, "com.pub.game");
  EXPECT_FALSE(tile(0)->FileTmp.has_value());
  rt::Bitmap* shown = picture(*tile(0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->x, 4);
  EXPECT_EQ(shown->y, 4);
  EXPECT_EQ(shown->width, 72);
  EXPECT_EQ(shown->height, 72);
  EXPECT_TRUE(shown->smoothing);
  EXPECT_EQ(shown->bitmapData->width(), 2);
  EXPECT_TRUE(traced(rt::File(file).url()));
  EXPECT_FALSE(traced("com.pub.game.png ============>> exists"));

  start(kOneGame);
  settle();
  EXPECT_TRUE(traced("com.pub.game.png ============>> exists"));
  EXPECT_EQ(server_.takeRequests(), std::vector<std::string>{"/gamead/adnew0120.asp"});
  ASSERT_NE(tile(0), nullptr);
  EXPECT_NE(picture(*tile(0)), nullptr);
}

TEST_F(IconTest, ATileOpensItsStorePage) {
  struct Case {
    const char* osType;
    const char* page;
  } cases[] = {{"IOS", "itms-apps://itunes.apple.com/app/idcom.pub.game"},
               {"Android", "market://details?id=com.pub.game"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.osType);
    start(kOneGame);
    publisher::gameconfig::OsType = c.osType;
    settle();
    EXPECT_EQ(runtime_->touch("ads.GameAd.gameico0"), rt::TouchResult::Ok);
    const auto opened = runtime_->takeOpenedUrls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, c.page);
    EXPECT_EQ(opened[0].window, "_blank");
  }
}

TEST_F(IconTest, AHostileCodeWritesNothingOutsideTheStorageFolder) {
  start("E1|E2|E3|E4|../../x|sub/x|.x|x\n|gicon|gicon|gicon|gicon#0#0#noad#noad");
  settle();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tile(i), nullptr);
    EXPECT_EQ(strip().child<rt::TextField>("gametxt" + std::to_string(i)).text, "E" + std::to_string(i + 1));
  }
  EXPECT_EQ(server_.takeRequests(), std::vector<std::string>{"/gamead/adnew0120.asp"});
  EXPECT_EQ(files(), std::vector<std::string>{"data/zelkomir.json"});
}

TEST_F(IconTest, ACacheFileThatIsNoPictureIsRemovedAndFetchedAgain) {
  start("Bad|bad|gicon#0#0#noad#noad");
  std::ofstream(storage() / "bad.png") << "not a picture";
  root_->gotoAndStop(3);
  root_->gotoAndStop(2);
  server_.takeRequests();
  settle();
  EXPECT_TRUE(traced("bad.png ============>> exists"));
  EXPECT_FALSE(fs::exists(storage() / "bad.png"));
  // The list may have been asked for twice (the first strip's request can
  // reach the server after it was dropped), but no icon was fetched.
  for (const auto& r : server_.takeRequests()) EXPECT_EQ(r, "/gamead/adnew0120.asp");
  ASSERT_NE(tile(0), nullptr);
  EXPECT_EQ(picture(*tile(0)), nullptr);
  EXPECT_EQ(runtime_->touch("ads.GameAd.gameico0"), rt::TouchResult::NotTouchable);

  start("Bad|bad|gicon#0#0#noad#noad");
  settle();
  EXPECT_EQ(server_.takeRequests(), (std::vector<std::string>{"/gamead/adnew0120.asp", "/ico/gicon.png"}));
  EXPECT_EQ(read(storage() / "bad.png"), kPng);
  EXPECT_NE(picture(*tile(0)), nullptr);
}

TEST_F(IconTest, AFailedDownloadWritesNoFileAndIsTriedAgainNextRun) {
  start("Game|lost|missing#0#0#noad#noad");
  settle();
  EXPECT_FALSE(fs::exists(storage() / "lost.png"));
  ASSERT_NE(tile(0), nullptr);
  EXPECT_EQ(tile(0)->numChildren(), 0u);
  // Without its picture the tile cannot be touched.
  EXPECT_EQ(runtime_->touch("ads.GameAd.gameico0"), rt::TouchResult::NotTouchable);
  EXPECT_EQ(server_.takeRequests(), (std::vector<std::string>{"/gamead/adnew0120.asp", "/ico/missing.png"}));

  start("Game|lost|missing#0#0#noad#noad");
  settle();
  EXPECT_EQ(server_.takeRequests(), (std::vector<std::string>{"/gamead/adnew0120.asp", "/ico/missing.png"}));
}

TEST_F(IconTest, LeavingTheMenuWhileAnIconLoadsIsHarmless) {
  start(kOneGame);
  settle();
  start(kOneGame);
  // The tile appears with the reply; its picture is read from the cache on a later frame.
  for (int i = 0; i < 5000 && !tile(0); ++i) {
    runtime_->tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(tile(0), nullptr);
  EXPECT_EQ(picture(*tile(0)), nullptr);
  root_->gotoAndStop(3);
  settle();
  EXPECT_EQ(read(storage() / "com.pub.game.png"), kPng);
}

TEST(IconCode, TheFirstAirIsRemovedWhereverItStands) {
  const std::pair<const char*, const char*> cases[] = {
      {"air.com.pub.game", "com.pub.game"}, {"com.air.game", "com.game"}, {"air.air.x", "air.x"},
      {"fair.x", "fx"},                     {"123456789", "123456789"},  {"air", "air"}};
  for (const auto& [code, expected] : cases) EXPECT_EQ(ImageLoader::codeOf(code), expected) << code;
}

TEST(IconCode, OnlyPlainNamesMakeCacheFiles) {
  const std::pair<std::string, bool> cases[] = {
      {"com.pub.game", true}, {"123456789", true},  {"a_b-c.9", true},   {"", false},
      {"../../x", false},     {"..", false},        {"a..b", false},     {".hidden", false},
      {"sub/x", false},       {"sub\\x", false},    {"x\n", false},      {std::string("x\0y", 3), false},
      {"a b", false},         {"名字", false},      {"x%2F", false},     {std::string(201, 'a'), false},
      {std::string(200, 'a'), true}};
  for (const auto& [code, safe] : cases) EXPECT_EQ(ImageLoader::safeFileName(code), safe) << code;
}

TEST(StoreAddress, CodesArePercentEncoded) {
  const std::pair<const char*, const char*> cases[] = {
      {"com.pub-game_1~", "com.pub-game_1~"}, {"a b&c=d", "a%20b%26c%3Dd"}, {"x/y?z#w", "x%2Fy%3Fz%23w"},
      {"名", "%E5%90%8D"},                    {"100%", "100%25"}};
  for (const auto& [text, encoded] : cases) EXPECT_EQ(publisher::percentEncode(text), encoded) << text;
}

}  // namespace
