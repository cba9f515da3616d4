// What a hostile more-games server can make the strip do, bounded: the
// pictures it sends (too large on the wire or in pixels, or no picture at
// all), the length of its list, the downloads at once and the icon cache's
// size. The limits are made small through the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap.hpp"
#include "platform/file.hpp"
#include "platform/runtime.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/moregame.hpp"
#include "publisher/settings.hpp"
#include "tests/publisher/png_maker.hpp"
#include "tests/publisher/strip_fixture.hpp"
#include "tests/support/picture_bombs.hpp"

namespace {

namespace fs = std::filesystem;
using publisher::ImageLoader;
using strip_test::makePng;

class StripLimits : public strip_test::StripServed {
 protected:
  /// The storage folder, made before any run.
  fs::path storage() { return dir_ / "app-storage"; }
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  /// A cache file last written (or used) `hours` ago.
  void writeAged(const std::string& name, const std::string& bytes, int hours) {
    write(storage() / name, bytes);
    fs::last_write_time(storage() / name, fs::file_time_type::clock::now() - std::chrono::hours(hours));
  }
  /// A reply listing the games with these codes, each with the icon of the same name.
  static std::string reply(const std::vector<std::string>& codes) {
    std::string names, list;
    for (const auto& c : codes) names += (names.empty() ? "" : "|") + ("G " + c);
    list = names;
    for (const auto& c : codes) list += "|" + c;
    for (const auto& c : codes) list += "|" + c;
    return list + "#0#0#noad#noad";
  }
};

TEST(StripSettings, TheLimitsDefaultToTheBoundsOfTheGame) {
  const publisher::Settings s;
  EXPECT_EQ(s.maxStripEntries, 64u);
  EXPECT_EQ(s.maxIconDownloads, 4);
  EXPECT_EQ(s.maxIconsArriving, 32u);
  EXPECT_EQ(s.maxIconBytes, 512u * 1024);
  EXPECT_EQ(s.maxIconSide, 1024);
  EXPECT_EQ(s.iconCacheBytes, 64u * 1024 * 1024);
  EXPECT_EQ(s.iconCacheFiles, 256u);
  EXPECT_EQ(s.maxAdUnitBytes, 256u);
}

TEST_F(StripLimits, PicturesOverTheLimitsAreNoPictureAndAreNotCached) {
  publisher::settings().maxIconBytes = 48 * 1024;
  publisher::settings().maxIconSide = 100;
  struct Row {
    const char* code;
    std::string served;  // the icon on the server ("" : not asked for)
    std::string cached;  // a cache file there before the run ("" : none)
    int shownWidth;      // of the bitmap kept; 0: no picture
    bool cachedAfter;    // the cache file there after the run
  };
  const uint32_t colour = 0xFF3366CC;
  const Row rows[] = {
      {"ordinary", strip_test::kPng, "", 2, true},
      {"wireAtLimit", makePng(8, 8, colour, 48 * 1024), "", 8, true},
      {"wireOverLimit", makePng(8, 8, colour, 48 * 1024 + 1), "", 0, false},
      // Kept at the tile's size, 72 × 72, not the picture's.
      {"sideAtLimit", makePng(100, 100, colour), "", 72, true},
      {"wideOverLimit", makePng(101, 1, colour), "", 0, false},
      {"tallOverLimit", makePng(1, 101, colour), "", 0, false},
      {"garbage", "GIF89a and then nothing that is a picture", "", 0, false},
      {"emptyBody", "", "", 0, false},
      // A cache file over the limits (an older run's, or one put there) is removed.
      {"cachedWide", "", makePng(101, 1, colour), 0, false},
      {"cachedLarge", "", makePng(8, 8, colour, 48 * 1024 + 1), 0, false},
      {"cachedAtLimit", "", makePng(100, 100, colour), 72, true},
  };
  std::vector<std::string> codes;
  for (const Row& r : rows) {
    codes.push_back(r.code);
    if (!r.cached.empty()) write(storage() / (std::string(r.code) + ".png"), r.cached);
    else server_.icon(std::string(r.code) + ".png", r.served);
  }
  start(reply(codes));
  settle();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.code);
    ImageLoader* t = tile(i);
    ASSERT_NE(t, nullptr);
    rt::Bitmap* shown = picture(*t);
    const fs::path file = storage() / (std::string(r.code) + ".png");
    EXPECT_EQ(fs::exists(file), r.cachedAfter);
    if (r.shownWidth == 0) {
      EXPECT_EQ(shown, nullptr);
      EXPECT_EQ(runtime_->touch(*t), rt::TouchResult::NotTouchable);
      continue;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->bitmapData->width(), r.shownWidth);
    EXPECT_EQ(shown->bitmapData->height(), r.shownWidth);
    // Shown at the tile's size whatever is kept.
    EXPECT_EQ(shown->width, 72);
    EXPECT_EQ(shown->height, 72);
    if (r.shownWidth != 2) {
      EXPECT_EQ(shown->bitmapData->getPixel32(r.shownWidth / 2, 0), colour);
    }
    if (r.cached.empty()) {
      EXPECT_EQ(read(file), r.served);
    }
  }
  EXPECT_TRUE(traced("wideOverLimit.png: no picture of at most 100 x 100 pixels, not cached"));
}

TEST_F(StripLimits, OnlyTheFirstEntriesOfALongListGetACell) {
  std::vector<std::string> codes;
  for (int i = 0; i < 70; ++i) codes.push_back("c" + std::to_string(i));
  start(reply(codes));
  settle();
  EXPECT_TRUE(traced("more-games list of 70 entries: only the first 64 are shown"));
  publisher::moregame& s = strip();
  EXPECT_EQ(s.background()->width, 64 * 80);
  EXPECT_EQ(s.txtArray.size(), 3u * 64);
  ASSERT_NE(tile(63), nullptr);
  EXPECT_EQ(tile(63)->CodeStr, "c63");
  EXPECT_EQ(s.child<rt::TextField>("gametxt63").text, "G c63");
  EXPECT_EQ(s.getChildByName("gametxt64"), nullptr);
  EXPECT_EQ(tile(64), nullptr);
  std::vector<std::string> icons = server_.takeRequests();
  icons.erase(icons.begin());  // the list
  std::sort(icons.begin(), icons.end());
  std::vector<std::string> expected;
  for (int i = 0; i < 64; ++i) expected.push_back("/ico/c" + std::to_string(i) + ".png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(icons, expected);
  // Exactly at the limit, nothing is dropped.
  start(reply(std::vector<std::string>(codes.begin(), codes.begin() + 64)));
  settle();
  EXPECT_FALSE(std::any_of(runtime_->traceLines().begin(), runtime_->traceLines().end(),
                           [](const std::string& l) { return l.find("only the first") != std::string::npos; }));
  EXPECT_NE(tile(63), nullptr);
}

TEST_F(StripLimits, AtMostFourIconsDownloadAtOnceAndEveryTileGetsItsPicture) {
  // The server holds each icon until four are asked for together, and for a
  // while: more at once would show, fewer would not get past the first four.
  server_.holdIcons(4, std::chrono::milliseconds(100));
  std::vector<std::string> codes;
  for (int i = 0; i < 12; ++i) codes.push_back("d" + std::to_string(i));
  start(reply(codes));
  settle();
  EXPECT_EQ(server_.maxInFlight(), 4);
  for (size_t i = 0; i < codes.size(); ++i) {
    ASSERT_NE(tile(i), nullptr) << i;
    EXPECT_NE(picture(*tile(i)), nullptr) << i;
  }
  EXPECT_EQ(server_.requests().size(), 13u);
}

TEST_F(StripLimits, TheCacheKeepsItsSizeByRemovingItsOldestIconsOnly) {
  const std::string icon = strip_test::kPng;
  publisher::settings().iconCacheBytes = 200 + 2 * icon.size() - 50;
  const auto now = fs::file_time_type::clock::now();
  auto aged = [&](const std::string& name, const std::string& bytes, int hours) {
    write(storage() / name, bytes);
    fs::last_write_time(storage() / name, now - std::chrono::hours(hours));
  };
  aged("old1.png", std::string(100, 'a'), 3);
  aged("old2.png", std::string(100, 'b'), 2);
  // Not icon cache files, older and larger still: never counted, never removed.
  aged("notes.txt", std::string(5000, 'n'), 9);
  aged(".hidden.png", std::string(5000, 'h'), 9);
  aged("two words.png", std::string(5000, 'w'), 9);
  aged("sub/inner.png", std::string(5000, 'i'), 9);
  write(base_ / "outside.png", std::string(5000, 'o'));
  fs::create_symlink(base_ / "outside.png", storage() / "alink.png");
  fs::last_write_time(base_ / "outside.png", now - std::chrono::hours(9));

  start(reply({"new1", "new2"}));
  settle();
  // 200 + two new icons is over the limit by less than 100: the oldest goes.
  EXPECT_FALSE(fs::exists(storage() / "old1.png"));
  EXPECT_TRUE(traced("removed the old cache file old1.png: the icon cache holds at most " +
                     std::to_string(publisher::settings().iconCacheBytes) + " bytes"));
  for (const char* kept : {"old2.png", "new1.png", "new2.png", "notes.txt", ".hidden.png", "two words.png",
                           "sub/inner.png", "alink.png"})
    EXPECT_TRUE(fs::exists(storage() / kept)) << kept;
  EXPECT_EQ(read(base_ / "outside.png"), std::string(5000, 'o'));
  ASSERT_NE(tile(1), nullptr);
  EXPECT_NE(picture(*tile(0)), nullptr);
  EXPECT_NE(picture(*tile(1)), nullptr);
}

TEST_F(StripLimits, TheCacheKeepsItsCountOfIconsByRemovingTheOldest) {
  publisher::settings().iconCacheFiles = 3;
  const auto now = fs::file_time_type::clock::now();
  for (int i = 1; i <= 3; ++i) {
    const fs::path p = storage() / ("old" + std::to_string(i) + ".png");
    write(p, std::string(10, 'a'));
    fs::last_write_time(p, now - std::chrono::hours(10 - i));
  }
  write(storage() / "notes.txt", "not an icon");
  start(reply({"new1", "new2"}));
  settle();
  EXPECT_FALSE(fs::exists(storage() / "old1.png"));
  EXPECT_FALSE(fs::exists(storage() / "old2.png"));
  for (const char* kept : {"old3.png", "new1.png", "new2.png", "notes.txt"})
    EXPECT_TRUE(fs::exists(storage() / kept)) << kept;
  EXPECT_TRUE(traced("removed the old cache file old1.png: the icon cache holds at most 3 icons"));
  EXPECT_NE(picture(*tile(1)), nullptr);
}

TEST_F(StripLimits, ASlotIsFreeAgainOnceItsDownloadHasEndedAndAllArePlacedWithinFiveFrames) {
  // Each frame comes once the work on other threads has been handed over, so
  // that frames count the steps of the work: the downloads, then the
  // pictures' writes and decoding. A slot that waited for the decoding, or
  // for a frame to pass it on, would take a step for every four icons.
  const int slots = publisher::settings().maxIconDownloads;
  const int games = 64;
  std::vector<std::string> codes;
  for (int i = 0; i < games; ++i) codes.push_back("s" + std::to_string(i));
  start(reply(codes));
  int frames = 0, replyFrame = 0;
  auto placed = [&] {
    for (int i = 0; i < games; ++i)
      if (!tile(i) || !picture(*tile(i))) return false;
    return true;
  };
  while (!placed() && frames < 10 * games) {
    waitForWorkers();
    runtime_->tick();
    ++frames;
    if (!replyFrame && tile(0)) replyFrame = frames;
  }
  ASSERT_TRUE(placed());
  EXPECT_LE(frames - replyFrame, 5) << "with " << slots << " downloads at once";
  EXPECT_EQ(server_.requests().size(), size_t(games) + 1);
}

TEST_F(StripLimits, TheIconsOnTheirWayAreBoundedWhileThePictureWorkersAreBusy) {
  // The picture workers are held: the icons downloaded wait for them, and no
  // more than the bound are downloaded meanwhile, however many frames pass.
  publisher::settings().maxIconsArriving = 3;
  std::vector<std::string> codes;
  for (int i = 0; i < 12; ++i) codes.push_back("w" + std::to_string(i));
  start(reply(codes));
  strip_test::BlockedPictureWorkers blocked(*runtime_);
  tickUntil([&] { return server_.requests().size() >= 1u + 3u; });
  for (int i = 0; i < 30; ++i) {
    runtime_->tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(server_.requests().size(), 1u + 3u);  // the list and three icons
  blocked.release();
  settle();
  for (size_t i = 0; i < codes.size(); ++i) {
    ASSERT_NE(tile(i), nullptr) << i;
    EXPECT_NE(picture(*tile(i)), nullptr) << i;
  }
  EXPECT_EQ(server_.requests().size(), 1u + 12u);
}

TEST_F(StripLimits, AnIconOverTheDownloadCapIsAbandonedOnTheWire) {
  // So large that only the tile's own cap, not the runtime's, stops it.
  publisher::settings().maxIconBytes = 1024;
  server_.icon("big.png", makePng(8, 8, 0xFF3366CC, 64 * 1024));
  start(reply({"big"}));
  tickUntil([&] { return tile(0) != nullptr; });
  ASSERT_NE(tile(0), nullptr);
  auto failure = std::make_shared<std::string>();
  tile(0)->loader->addEventListener(
      rt::Event::IO_ERROR, rt::Listener::custom(failure.get(), 1, [failure](rt::Event& e) { *failure = e.text; }));
  settle();
  EXPECT_NE(failure->find("body larger than 1024 bytes"), std::string::npos) << *failure;
  // Nothing of it reached the cache folder.
  EXPECT_FALSE(fs::exists(storage() / "big.png"));
  for (const auto& line : runtime_->traceLines()) EXPECT_EQ(line.find("big.png"), std::string::npos) << line;
  EXPECT_EQ(picture(*tile(0)), nullptr);
}

TEST_F(StripLimits, PicturesAreReadWrittenAndDecodedOffTheMainThread) {
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "cached" : "downloaded");
    std::error_code ec;
    fs::remove_all(storage(), ec);
    if (cached) write(storage() / "g.png", strip_test::kPng);
    start(reply({"g"}));
    strip_test::BlockedPictureWorkers blocked(*runtime_);
    tickUntil([&] { return tile(0) != nullptr; });
    ASSERT_NE(tile(0), nullptr);
    if (!cached) {
      auto delivered = strip_test::whenDelivered(*tile(0)->loader);
      tickUntil([&] { return *delivered; });
    }
    // While the picture workers are held, the main thread goes on: it neither
    // writes the file nor reads or decodes the picture itself.
    runtime_->tick(5);
    EXPECT_EQ(picture(*tile(0)), nullptr);
    EXPECT_EQ(fs::exists(storage() / "g.png"), cached);
    blocked.release();
    settle();
    EXPECT_NE(picture(*tile(0)), nullptr);
    EXPECT_EQ(read(storage() / "g.png"), strip_test::kPng);
  }
}

TEST_F(StripLimits, AFileBeingReadIsNeverTrimmed) {
  // "busy" is cached and its tile reads it while "fresh" arrives; fresh's
  // file puts the cache over its size. The oldest file is busy's: it is kept,
  // and the next oldest goes in its place.
  const std::string icon = strip_test::kPng;
  publisher::settings().iconCacheBytes = 2 * icon.size() + 50;
  const auto now = fs::file_time_type::clock::now();
  write(storage() / "busy.png", icon);
  fs::last_write_time(storage() / "busy.png", now - std::chrono::hours(3));
  write(storage() / "older.png", std::string(100, 'o'));
  fs::last_write_time(storage() / "older.png", now - std::chrono::hours(2));
  start(reply({"busy", "fresh"}));
  strip_test::BlockedPictureWorkers blocked(*runtime_);
  tickUntil([&] { return tile(1) != nullptr; });
  ASSERT_NE(tile(1), nullptr);
  auto delivered = strip_test::whenDelivered(*tile(1)->loader);
  tickUntil([&] { return *delivered; });
  // The read of busy.png, fresh's file and the trim all run now, before any
  // frame delivers busy's picture.
  blocked.release();
  runtime_->pictureWorkers().waitIdle();
  EXPECT_TRUE(fs::exists(storage() / "busy.png"));
  EXPECT_FALSE(fs::exists(storage() / "older.png"));
  settle();
  EXPECT_TRUE(fs::exists(storage() / "busy.png"));
  EXPECT_NE(picture(*tile(0)), nullptr);
  EXPECT_NE(picture(*tile(1)), nullptr);
}

TEST_F(StripLimits, AnIconThatHasArrivedIsCachedAndCountedThoughItsTileIsGone) {
  const std::string icon = strip_test::kPng;
  publisher::settings().iconCacheBytes = icon.size() + 50;
  write(storage() / "old.png", std::string(100, 'o'));
  fs::last_write_time(storage() / "old.png", fs::file_time_type::clock::now() - std::chrono::hours(1));
  start(reply({"left"}));
  strip_test::BlockedPictureWorkers blocked(*runtime_);
  tickUntil([&] { return tile(0) != nullptr; });
  ASSERT_NE(tile(0), nullptr);
  auto delivered = strip_test::whenDelivered(*tile(0)->loader);
  tickUntil([&] { return *delivered; });
  // The player leaves the menu: the strip and its tiles go.
  root_->gotoAndStop(3);
  blocked.release();
  // The write of a tile that is gone is still work the frames wait for.
  settle();
  EXPECT_EQ(read(storage() / "left.png"), icon);
  EXPECT_FALSE(fs::exists(storage() / "old.png"));
}

TEST_F(StripLimits, LeavingTheMenuWhileIconsArriveAndTheCacheIsTrimmedIsHarmless) {
  // The tiles, their picture workers and the trim racing, many times over:
  // the menu left after a varying number of frames, sometimes shown again at
  // once, over a cache kept small, sometimes emptied first.
  publisher::settings().iconCacheFiles = 3;
  const std::vector<std::string> codes = {"r0", "r1", "r2", "r3", "r4", "r5"};
  for (int i = 0; i < 200; ++i) {
    if (i % 5 == 0) {
      std::error_code ec;
      fs::remove_all(storage(), ec);
    }
    start(reply(codes));
    runtime_->tick(i % 7);
    root_->gotoAndStop(3);
    if (i % 2) root_->gotoAndStop(2);
    settle();
  }
  start(reply(codes));
  settle();
  for (size_t i = 0; i < codes.size(); ++i) {
    ASSERT_NE(tile(i), nullptr);
    EXPECT_NE(picture(*tile(i)), nullptr) << i;
  }
  for (const auto& e : fs::directory_iterator(storage())) {
    EXPECT_TRUE(e.is_regular_file()) << e.path();
    if (e.path().extension() == ".png") {
      EXPECT_EQ(read(e.path()), strip_test::kPng) << e.path();
    }
  }
}

TEST_F(StripLimits, LongListsGetTheirPicturesAndStoreLinks) {
  for (const int games : {11, 20, 64}) {
    SCOPED_TRACE(games);
    std::vector<std::string> codes;
    for (int i = 0; i < games; ++i) codes.push_back("n" + std::to_string(games) + "x" + std::to_string(i));
    start(reply(codes));
    settle();
    for (int i = 0; i < games; ++i) {
      ImageLoader* t = tile(i);
      ASSERT_NE(t, nullptr) << i;
      EXPECT_NE(picture(*t), nullptr) << i;
      rt::MouseEvent down(rt::MouseEvent::MOUSE_DOWN);
      t->dispatchEvent(down);
      const auto opened = runtime_->takeOpenedUrls();
      ASSERT_EQ(opened.size(), 1u) << i;
      EXPECT_EQ(opened[0].url, "itms-apps://itunes.apple.com/app/id" + codes[i]);
    }
  }
}

TEST_F(StripLimits, FortyLargeIconsRunTwiceAreDownloadedOnlyOnce) {
  // Each icon is near the cap on the wire; together they hold more than
  // 16 MiB. The second run shows them all from the cache.
  constexpr int kIcons = 40;
  std::vector<std::string> codes;
  for (int i = 0; i < kIcons; ++i) {
    codes.push_back("large" + std::to_string(i));
    server_.icon(codes.back() + ".png", makePng(8, 8, 0xFF000000u | uint32_t(i), 480 * 1000));
  }
  for (const int run : {1, 2}) {
    SCOPED_TRACE(run);
    start(reply(codes));
    settle();
    for (int i = 0; i < kIcons; ++i) {
      ASSERT_NE(tile(i), nullptr) << i;
      EXPECT_NE(picture(*tile(i)), nullptr) << i;
    }
    const auto asked = server_.takeRequests();
    const auto icons =
        std::count_if(asked.begin(), asked.end(), [](const std::string& p) { return p.starts_with("/ico/"); });
    EXPECT_EQ(icons, run == 1 ? kIcons : 0);
    for (const auto& line : runtime_->traceLines()) EXPECT_EQ(line.find("removed"), std::string::npos) << line;
  }
  for (const auto& code : codes) EXPECT_EQ(fs::file_size(storage() / (code + ".png")), 480u * 1000) << code;
}

TEST_F(StripLimits, AnIconRefusedByTheChecksIsNeverCountedAndNeverEvictsAGoodOne) {
  // Its header declares a small picture, but its data runs far past what the
  // header needs: refused when it is checked, before it is written. Counted
  // all the same, it would put the cache over its bound and cost a good icon.
  const std::string refused = picture_bombs::inflateBombPng(8, 8, 4 * 1024 * 1024);
  const std::string good = strip_test::kPng;
  struct Case {
    const char* name;
    uintmax_t bytes;
    size_t files;
  };
  const Case cases[] = {
      {"count", 1u << 30, 3},
      {"size", 3 * good.size() + refused.size() / 2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(storage(), ec);
    publisher::settings().iconCacheBytes = c.bytes;
    publisher::settings().iconCacheFiles = c.files;
    for (const char* old : {"good1.png", "good2.png"}) writeAged(old, good, 2);
    server_.icon("bad.png", refused);
    server_.icon("fresh.png", good);
    start(reply({"bad", "fresh"}));
    settle();
    runtime_->pictureWorkers().waitIdle();
    settle();
    EXPECT_FALSE(fs::exists(storage() / "bad.png"));
    for (const char* kept : {"good1.png", "good2.png", "fresh.png"})
      EXPECT_EQ(read(storage() / kept), good) << kept;
    for (const auto& line : runtime_->traceLines()) EXPECT_EQ(line.find("removed the old"), std::string::npos) << line;
    EXPECT_EQ(picture(*tile(0)), nullptr);
    EXPECT_NE(picture(*tile(1)), nullptr);
  }
}

TEST_F(StripLimits, TheIconsOnTheScreenAreNeverTrimmed) {
  // The list on the screen alone is over the bound: its icons all stay, the
  // cached ones, however long unused before, as the new one.
  publisher::settings().iconCacheFiles = 2;
  writeAged("a.png", strip_test::kPng, 3);
  writeAged("b.png", strip_test::kPng, 2);
  writeAged("unlisted.png", strip_test::kPng, 1);
  start(reply({"a", "b", "n"}));
  settle();
  runtime_->pictureWorkers().waitIdle();
  for (const char* kept : {"a.png", "b.png", "n.png"}) EXPECT_TRUE(fs::exists(storage() / kept)) << kept;
  EXPECT_FALSE(fs::exists(storage() / "unlisted.png"));
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(picture(*tile(i)), nullptr) << i;
}

TEST_F(StripLimits, TheTrimRemovesTheIconsNotUsedForTheLongestTime) {
  // "a" was written first but is shown in the first run; "b", written since,
  // is not: when the second run's new icons put the cache over its bound,
  // "b" goes, not "a".
  publisher::settings().iconCacheFiles = 3;
  writeAged("a.png", strip_test::kPng, 3);
  writeAged("b.png", strip_test::kPng, 2);
  start(reply({"a"}));
  settle();
  ASSERT_NE(picture(*tile(0)), nullptr);
  start(reply({"n1", "n2"}));
  settle();
  runtime_->pictureWorkers().waitIdle();
  EXPECT_FALSE(fs::exists(storage() / "b.png"));
  EXPECT_TRUE(traced("removed the old cache file b.png: the icon cache holds at most 3 icons"));
  for (const char* kept : {"a.png", "n1.png", "n2.png"}) EXPECT_TRUE(fs::exists(storage() / kept)) << kept;
}

TEST_F(StripLimits, AnIconWhoseFileIsMissingOrRemovedCountsNoMore) {
  // The cache's figures are taken with three icons, at its bound; then one
  // goes, behind its back or through it; a new one then fits without a trim.
  for (const bool told : {false, true}) {
    SCOPED_TRACE(told ? "removed through the cache" : "missing");
    std::error_code ec;
    fs::remove_all(storage(), ec);
    publisher::settings().iconCacheFiles = 3;
    StripRuntime::start("phone-zh-CN", "");
    writeAged("old1.png", strip_test::kPng, 2);
    writeAged("old2.png", strip_test::kPng, 1);
    auto cache = publisher::IconCache::open();
    ASSERT_TRUE(cache->usable());
    write(storage() / "x.png", strip_test::kPng);
    cache->written("x.png", strip_test::kPng.size());
    if (told) {
      fs::remove(storage() / "x.png");
      cache->removed("x.png");
    } else {
      fs::remove(storage() / "old1.png");
    }
    runtime_->pictureWorkers().waitIdle();
    write(storage() / "y.png", strip_test::kPng);
    cache->written("y.png", strip_test::kPng.size());
    settle();
    EXPECT_TRUE(fs::exists(storage() / "old2.png"));
    EXPECT_TRUE(fs::exists(storage() / "y.png"));
    EXPECT_EQ(fs::exists(storage() / "old1.png"), told);
    EXPECT_EQ(fs::exists(storage() / "x.png"), !told);
    for (const auto& line : runtime_->traceLines()) EXPECT_EQ(line.find("removed the old"), std::string::npos) << line;
  }
}

}  // namespace
