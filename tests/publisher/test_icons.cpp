// The icon tiles of the more-games strip and their cache files in the
// application storage folder, against a loopback stand-in of the publisher's
// server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/publisher/strip_fixture.hpp"
#include "assets/movie.hpp"
#include "platform/bitmap.hpp"
#include "platform/file.hpp"
#include "platform/http.hpp"
#include "platform/runtime.hpp"
#include "publisher/ads.hpp"
#include "publisher/classes.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/moregame.hpp"
#include "publisher/rate_box.hpp"
#include "publisher/settings.hpp"
#include "tests/publisher/png_maker.hpp"

namespace {

namespace fs = std::filesystem;
using publisher::ImageLoader;

using strip_test::kPng;

/// Runs of the game over one data folder: each start is a new run that shows
/// the main menu, whose strip asks the server for its list.
class IconTest : public strip_test::StripServed {
 protected:
  IconTest() { server_.icon("gicon.png", kPng); }

  fs::path storage() { return rt::File::applicationStorageDirectory().path(); }
  /// Every file below the test's folder, relative to it.
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(base_))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), base_).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  /// The icons asked for since the server's requests were last taken, each
  /// once (a request dropped earlier may come again), in their names' order.
  std::vector<std::string> iconsAskedFor() {
    std::vector<std::string> icons;
    for (auto& r : server_.takeRequests())
      if (r != "/gamead/adnew0120.asp") icons.push_back(std::move(r));
    std::sort(icons.begin(), icons.end());
    icons.erase(std::unique(icons.begin(), icons.end()), icons.end());
    return icons;
  }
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
  EXPECT_EQ(files(), (std::vector<std::string>{"data/escape.lock", "data/zelkomir.json"}));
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
  // The next run asks for the list and fetches the icon, once. The first
  // strip's dropped list request, when it was sent, may reach the server
  // only now: the list is counted apart.
  int lists = 0;
  std::vector<std::string> icons;
  for (const auto& r : server_.takeRequests()) r == "/gamead/adnew0120.asp" ? void(++lists) : icons.push_back(r);
  EXPECT_GE(lists, 1);
  EXPECT_LE(lists, 2);
  EXPECT_EQ(icons, std::vector<std::string>{"/ico/gicon.png"});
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

/// The strip's list for games G0.. whose icons are i0.png..: codes air.com.pub.g0.. .
std::string gamesList(int n) {
  std::string names, codes, icons;
  for (int i = 0; i < n; ++i) {
    names += "G" + std::to_string(i) + "|";
    codes += "air.com.pub.g" + std::to_string(i) + "|";
    icons += (i ? "|i" : "i") + std::to_string(i);
  }
  return names + codes + icons + "#0#0#noad#noad";
}

TEST_F(IconTest, ASlowFirstIconHoldsBackNoOtherAndThoseEndedTogetherAreActedOnInTheStripsOrder) {
  // The first of four icons is held at the server. The other three end
  // before the next frame, the second last: that frame asks for their
  // pictures, in the strip's order, and the one after it shows them, while
  // the first is still on its way. Then the first arrives, fails, or its
  // tile goes.
  enum class First { Arrives, IsNotFound, TileGoes };
  for (First first : {First::IsNotFound, First::Arrives, First::TileGoes}) {
    SCOPED_TRACE(static_cast<int>(first));
    runtime_.reset();
    std::error_code ec;
    fs::remove_all(dir_ / "app-storage", ec);
    for (int i = 1; i < 4; ++i) server_.icon("i" + std::to_string(i) + ".png", kPng);
    if (first != First::IsNotFound) server_.icon("i0.png", kPng);  // (not found until then)
    server_.holdIcon("i0.png");
    server_.holdIcon("i1.png");
    start(gamesList(4));
    tickUntil([&] { return tile(3) != nullptr; });
    ASSERT_NE(tile(3), nullptr);
    // Waits until so many outcomes are queued, whole, for the main thread.
    auto queued = [&](size_t n) {
      waitUntil([&] { return runtime_->queuedDeliveries() >= n; });
      return runtime_->queuedDeliveries();
    };
    ASSERT_EQ(queued(2), 2u);
    server_.letGo("i1.png");
    ASSERT_EQ(queued(3), 3u);
    runtime_->tick();
    runtime_->pictureWorkers().waitIdle();
    runtime_->tick();
    EXPECT_EQ(picture(*tile(0)), nullptr);
    for (size_t i = 1; i < 4; ++i) EXPECT_NE(picture(*tile(i)), nullptr) << i;
    if (first == First::TileGoes) strip().removeChild(*tile(0));
    server_.letGo();
    settle();
    std::vector<std::string> icons;
    for (const std::string& line : runtime_->traceLines())
      if (line.rfind("file://", 0) == 0) icons.push_back(fs::path(line).filename().string());
    std::vector<std::string> expected{"com.pub.g1.png", "com.pub.g2.png", "com.pub.g3.png"};
    if (first == First::Arrives) expected.push_back("com.pub.g0.png");
    EXPECT_EQ(icons, expected);
    for (const std::string& icon : expected) EXPECT_EQ(read(storage() / icon), kPng) << icon;
    if (HasFailure()) break;
  }
}

TEST_F(IconTest, AnIconThatHasArrivedIsCachedEvenIfItsTileGoesBeforeAnIconStartedEarlier) {
  // The first icon is held at the server; the second has arrived when the
  // player leaves for the level select. Back on the menu, the second is
  // shown from its file, and only the first is asked for again.
  server_.icon("i0.png", kPng);
  server_.icon("i1.png", kPng);
  server_.holdIcon("i0.png");
  start(gamesList(2));
  tickUntil([&] { return tile(1) != nullptr; });
  ASSERT_NE(tile(1), nullptr);
  const std::shared_ptr<bool> secondDelivered = strip_test::whenDelivered(*tile(1)->loader);
  tickUntil([&] { return *secondDelivered; });
  root_->gotoAndStop(3);
  settle();
  EXPECT_EQ(read(storage() / "com.pub.g1.png"), kPng);
  EXPECT_FALSE(fs::exists(storage() / "com.pub.g0.png"));
  server_.letGo();
  server_.takeRequests();
  root_->gotoAndStop(2);
  settle();
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_NE(tile(i), nullptr) << i;
    EXPECT_NE(picture(*tile(i)), nullptr) << i;
  }
  // The dropped first request for the held icon may reach the server late.
  EXPECT_EQ(iconsAskedFor(), std::vector<std::string>{"/ico/i0.png"});
}

TEST_F(IconTest, LeavingTheStripWhileItsIconsArriveKeepsEveryCachedIconWholeAndShowsAllOnReturn) {
  // Over and over, over an empty cache: the player leaves after a few frames,
  // while icons are in flight, arriving or being written; then comes back.
  // Every file there is a whole icon, and the strip shows all eight, asking
  // only for those not cached.
  constexpr int kGames = 8;
  for (int i = 0; i < kGames; ++i) server_.icon("i" + std::to_string(i) + ".png", kPng);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    runtime_.reset();
    std::error_code ec;
    fs::remove_all(dir_ / "app-storage", ec);
    start(gamesList(kGames));
    for (int f = 0; f < round % 7; ++f) {
      runtime_->tick();
      std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 3)));
    }
    root_->gotoAndStop(3);
    settle();
    std::vector<std::string> missing;
    for (int i = 0; i < kGames; ++i) {
      const fs::path file = storage() / ("com.pub.g" + std::to_string(i) + ".png");
      if (fs::exists(file)) EXPECT_EQ(read(file), kPng) << i;
      else missing.push_back("/ico/i" + std::to_string(i) + ".png");
    }
    server_.takeRequests();
    root_->gotoAndStop(2);
    settle();
    for (size_t i = 0; i < kGames; ++i) {
      ASSERT_NE(tile(i), nullptr) << i;
      EXPECT_NE(picture(*tile(i)), nullptr) << i;
    }
    // Requests dropped on leaving may reach the server late: each icon not
    // cached is asked for, and no cached one.
    EXPECT_EQ(iconsAskedFor(), missing);
    if (HasFailure()) break;
  }
}

TEST_F(IconTest, LeavingTheMenuWhileAnIconLoadsIsHarmless) {
  start(kOneGame);
  settle();
  start(kOneGame);
  // The tile appears with the reply; its picture is read from the cache on a later frame.
  tickUntil([&] { return tile(0) != nullptr; });
  ASSERT_NE(tile(0), nullptr);
  EXPECT_EQ(picture(*tile(0)), nullptr);
  root_->gotoAndStop(3);
  settle();
  EXPECT_EQ(read(storage() / "com.pub.game.png"), kPng);
}

TEST_F(IconTest, IconsArrivingAsThePlayerLeavesAreCachedBeforeTheNextFrameWhateverTheMachinesSpeed) {
  // A player script's shape, frame by frame as the player runs it: every
  // frame waits for the work still running on other threads. The strip's
  // icons are downloaded and on their way to their files when the player
  // leaves the menu; thirty frames later the player comes back. The files
  // were written before the first frame after leaving, so the new strip
  // reads them (no download) and shows them one frame after its list came.
  // Repeated, each time over an empty cache: a write that could land at any
  // frame would take the download's longer way in some runs.
  const std::string twoGames = "A|B|air.com.pub.a|air.com.pub.b|gicon|gicon#0#0#noad#noad";
  auto frame = [&] {
    waitForWorkers();
    runtime_->tick();
  };
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    runtime_.reset();
    std::error_code ec;
    fs::remove_all(dir_ / "app-storage", ec);
    start(twoGames);
    frame();  // the list arrives: the tiles ask for their icons
    frame();  // the icons arrive: their pictures are decoded and written
    ASSERT_NE(tile(1), nullptr);
    root_->gotoAndStop(3);  // the level select: the strip goes
    for (int i = 0; i < 31; ++i) frame();
    server_.takeRequests();
    root_->gotoAndStop(2);  // back to the menu
    frame();  // the list arrives again: the tiles find their files
    frame();  // and show them
    for (size_t i = 0; i < 2; ++i) {
      ASSERT_NE(tile(i), nullptr) << i;
      EXPECT_NE(picture(*tile(i)), nullptr) << i;
    }
    EXPECT_EQ(runtime_->touch("ads.GameAd.gameico0"), rt::TouchResult::Ok);
    EXPECT_EQ(server_.takeRequests(), std::vector<std::string>{"/gamead/adnew0120.asp"});
    if (HasFailure()) break;
  }
}

/// Whether a line traced so far holds every one of `parts`.
bool tracedWith(const std::deque<std::string>& lines, std::initializer_list<std::string> parts) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return l.find(p) != std::string::npos; });
  });
}

TEST_F(IconTest, ACacheEntryThatIsNoRegularFileIsRemovedAndTheIconFetchedAgain) {
  // Whatever is planted where the icon's cache file goes, and what outside
  // the cache folder a link there leads to.
  struct Case {
    const char* name;
    std::function<void(const fs::path& entry, const fs::path& outside)> plant;
  };
  const std::string outsidePng = strip_test::makePng(4, 4, 0xFFFF0000);
  const Case cases[] = {
      {"an empty folder", [](const fs::path& e, const fs::path&) { fs::create_directory(e); }},
      {"a FIFO", [](const fs::path& e, const fs::path&) { ASSERT_EQ(mkfifo(e.c_str(), 0600), 0); }},
      {"a dangling link", [](const fs::path& e, const fs::path& o) { fs::create_symlink(o / "nowhere.png", e); }},
      {"a link to a picture outside",
       [&](const fs::path& e, const fs::path& o) {
         std::ofstream(o / "picture.png", std::ios::binary) << outsidePng;
         fs::create_symlink(o / "picture.png", e);
       }},
      {"a link to a folder outside",
       [](const fs::path& e, const fs::path& o) {
         fs::create_directory(o / "folder");
         fs::create_directory_symlink(o / "folder", e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime_.reset();
    const fs::path entry = dir_ / "app-storage" / "com.pub.game.png";
    const fs::path outside = base_ / "outside";
    std::error_code ec;
    fs::remove_all(dir_ / "app-storage", ec);
    fs::remove_all(outside, ec);
    fs::create_directories(entry.parent_path());
    fs::create_directories(outside);
    c.plant(entry, outside);
    server_.takeRequests();
    start(kOneGame);
    settle();
    EXPECT_EQ(fs::symlink_status(entry).type(), fs::file_type::regular);
    EXPECT_EQ(read(entry), kPng);
    EXPECT_TRUE(tracedWith(runtime_->traceLines(), {"removed the cache file com.pub.game.png", "not a regular file"}));
    EXPECT_EQ(server_.takeRequests(), (std::vector<std::string>{"/gamead/adnew0120.asp", "/ico/gicon.png"}));
    ASSERT_NE(tile(0), nullptr);
    ASSERT_NE(picture(*tile(0)), nullptr);
    EXPECT_EQ(picture(*tile(0))->bitmapData->width(), 2);
    // Nothing outside the cache folder was written or removed.
    EXPECT_FALSE(fs::exists(outside / "nowhere.png"));
    if (fs::exists(outside / "picture.png")) {
      EXPECT_EQ(read(outside / "picture.png"), outsidePng);
    }
    if (fs::exists(outside / "folder")) {
      EXPECT_TRUE(fs::is_empty(outside / "folder"));
    }
  }
}

TEST_F(IconTest, AFolderWithFilesWhereTheCacheFileGoesIsLeftAndTheIconNotCached) {
  const fs::path entry = dir_ / "app-storage" / "com.pub.game.png";
  fs::create_directories(entry / "inner");
  std::ofstream(entry / "inner" / "kept.txt") << "kept";
  start(kOneGame);
  settle();
  EXPECT_EQ(fs::symlink_status(entry).type(), fs::file_type::directory);
  EXPECT_EQ(read(entry / "inner" / "kept.txt"), "kept");
  EXPECT_EQ(server_.takeRequests(), std::vector<std::string>{"/gamead/adnew0120.asp"});
  ASSERT_NE(tile(0), nullptr);
  EXPECT_EQ(picture(*tile(0)), nullptr);
  const auto& lines = runtime_->traceLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("com.pub.game.png") != std::string::npos; }),
            1);
  EXPECT_TRUE(tracedWith(lines, {"com.pub.game.png", "not a regular file"}));
}

TEST_F(IconTest, AnApplicationStorageThatIsNoRealFolderIsNotUsed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& storage, const fs::path& outside)> plant;
  };
  const Case cases[] = {
      {"a link to a folder with the icon",
       [](const fs::path& s, const fs::path& o) {
         std::ofstream(o / "com.pub.game.png", std::ios::binary) << strip_test::makePng(4, 4);
         fs::create_directory_symlink(o, s);
       }},
      {"a dangling link", [](const fs::path& s, const fs::path& o) { fs::create_directory_symlink(o / "none", s); }},
      {"a file", [](const fs::path& s, const fs::path&) { std::ofstream(s) << "a file"; }},
  };
  const std::string twoGames = "Game|Other|air.com.pub.game|com.pub.other|gicon|gicon#0#0#noad#noad";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime_.reset();
    const fs::path storage = dir_ / "app-storage";
    const fs::path outside = base_ / "outside";
    std::error_code ec;
    fs::remove_all(storage, ec);
    fs::remove_all(outside, ec);
    fs::create_directories(outside);
    c.plant(storage, outside);
    const auto before = fs::symlink_status(storage).type();
    server_.takeRequests();
    start(twoGames);
    settle();
    // Left as it was, and nothing read from it or written through it.
    EXPECT_EQ(fs::symlink_status(storage).type(), before);
    std::vector<std::string> outsideFiles;
    for (const auto& e : fs::recursive_directory_iterator(outside)) outsideFiles.push_back(e.path().filename().string());
    if (fs::exists(outside / "com.pub.game.png")) {
      EXPECT_EQ(outsideFiles, std::vector<std::string>{"com.pub.game.png"});
      EXPECT_EQ(read(outside / "com.pub.game.png"), strip_test::makePng(4, 4));
    } else {
      EXPECT_TRUE(outsideFiles.empty());
    }
    EXPECT_FALSE(traced("com.pub.game.png ============>> exists"));
    const auto& lines = runtime_->traceLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("icon cache is not used") != std::string::npos; }),
              1);
    // The icons are downloaded and shown all the same.
    EXPECT_EQ(server_.takeRequests().size(), 3u);
    for (int i = 0; i < 2; ++i) {
      ASSERT_NE(tile(i), nullptr);
      ASSERT_NE(picture(*tile(i)), nullptr);
      EXPECT_EQ(picture(*tile(i))->bitmapData->width(), 2);
    }
  }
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
  for (const auto& [text, encoded] : cases) EXPECT_EQ(rt::percentEncode(text), encoded) << text;
}

}  // namespace
