// The main menu and the level select.
#include <gtest/gtest.h>

#include "platform/admob.hpp"
#include "publisher/cg.hpp"
#include "publisher/gameconfig.hpp"
#include "tests/shell/fake_level.hpp"
#include "tests/support/harness.hpp"

namespace escape_test {
namespace {

const std::vector<std::string> kMenuButtons{"playBut",  "levButton", "optButton", "moreGamesBut",
                                            "sys_exit", "sys_more",  "sys_store", "sys_star"};

// Builds a tile path inside the "levels" clip, so lv(3) gives "levels.lv3".
std::string lv(int n) { return "levels.lv" + std::to_string(n); }

TEST(LevelSelect, OnlyUnlockedLevelButtonsTakeTouchesAndShowFullAlpha) {
  // The values 2, 5 and 13 cover the smallest count, a middle one and the largest; at 13 all
  // twelve level tiles are open.
  for (int stored : {2, 5, 13}) {
    SCOPED_TRACE(stored);
    GameHarness game(withProgress(stored));
    game.tick();
    ASSERT_EQ(game.touch("levButton"), rt::TouchResult::Ok);
    ASSERT_EQ(game.label(), "selectScreen");
    EXPECT_TRUE(game.find("levels")->visible);
    EXPECT_EQ(game.mt().i, stored);
    for (int n = 1; n <= 12; ++n) {
      auto* button = game.find<rt::InteractiveObject>(lv(n));
      ASSERT_NE(button, nullptr);
      // A tile is open only when its number is below the stored count. With 5 stored, tiles 1 to 4
      // are open, so the highest open tile is stored - 1 and the tile numbered stored stays
      // locked.
      const bool open = n < stored;
      EXPECT_EQ(button->alpha, open ? 1.0 : 0.5) << n;
      EXPECT_EQ(button->mouseEnabled, open) << n;
      EXPECT_EQ(button->listenerCount(), open ? 1u : 0u) << n;
    }
    // The thirteenth tile is left as the movie shows it.
    EXPECT_EQ(game.find(lv(13))->alpha, 1.0);
    EXPECT_EQ(game.find(lv(13))->listenerCount(), 0u);
    // Empties the sound log so the checks below see only the sounds made by the next touches.
    game.heard();
    // With 13 stored, no tile from 1 to 12 is locked, so the locked-touch check runs only for the
    // smaller counts.
    if (stored < 13) {
      // A locked tile reports NotTouchable, leaves the screen label unchanged and plays no sound.
      EXPECT_EQ(game.touch(lv(stored)), rt::TouchResult::NotTouchable);
      EXPECT_EQ(game.label(), "selectScreen");
      EXPECT_TRUE(game.heard().empty());
    }
    // Touching the highest open tile enters that level. With 5 stored this gives "lefkalv4" with a
    // single "selectah" click, and the in-level options button becomes visible.
    ASSERT_EQ(game.touch(lv(stored - 1)), rt::TouchResult::Ok);
    EXPECT_EQ(game.label(), "lefkalv" + std::to_string(stored - 1));
    EXPECT_EQ(game.heard(), std::vector<std::string>{"selectah"});
    EXPECT_TRUE(game.find("optionsBut")->visible);
  }
}

TEST(LevelSelect, TouchingALevelEntersItAndAsksForNoAd) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::vector<std::unique_ptr<FakeLevel>> fakes;
  fakes.push_back(std::make_unique<FakeLevel>(2, log));
  // A stored count of 3 opens tiles 1 and 2, so the fake level 2 can be reached from the select
  // screen.
  HarnessOptions o = withProgress(3);
  o.levels = levelsOf(std::move(fakes));
  GameHarness game(std::move(o));
  game.tick(60);  // the first full-screen ad has loaded
  ASSERT_TRUE(rt::AdMob::isInterstitialReady());
  ASSERT_EQ(game.touch("levButton"), rt::TouchResult::Ok);
  // This is the count after the level select has opened, and it is the reference for the final
  // check.
  const int shown = rt::AdMob::state().interstitialsShown;
  EXPECT_EQ(shown, 1);  // the level select asks for one
  // Closing the ad and ticking until a second one is ready means an unchanged count at the end
  // shows that entering a level does not ask for an ad, rather than that no ad was available.
  rt::AdMob::closeInterstitial();
  game.tick(200);  // the next one loads
  ASSERT_TRUE(rt::AdMob::isInterstitialReady());
  ASSERT_EQ(game.touch(lv(2)), rt::TouchResult::Ok);
  EXPECT_EQ(game.label(), "lefkalv2");
  EXPECT_EQ(log->back(), "L2 enter");
  EXPECT_EQ(rt::AdMob::state().interstitialsShown, shown);
}

TEST(LevelSelect, BackReturnsToTheMenuWhoseScriptRunsAgain) {
  GameHarness game(withProgress(4));
  game.tick();
  // Two rounds catch listeners that pile up on re-entry: after each back touch, every menu button
  // must still hold exactly one.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(game.touch("levButton"), rt::TouchResult::Ok);
    ASSERT_EQ(game.label(), "selectScreen");
    game.heard();
    ASSERT_EQ(game.touch("backsButton"), rt::TouchResult::Ok);
    EXPECT_EQ(game.label(), "menuScreen");
    EXPECT_EQ(game.heard(), std::vector<std::string>{"selectah"});
    EXPECT_FALSE(game.find("levels")->visible);
    for (const auto& name : kMenuButtons) EXPECT_EQ(game.find(name)->listenerCount(), 1u) << name;
  }
}

TEST(MainMenu, EachEntryMovesPlayAndLevelSelectByTheAdOffset) {
  HarnessOptions o;
  // A previous run stored the server's offset.
  o.stores["zelkomir"] = {{"Ad_y", rt::Value(25)}, {"Ad_ID", rt::Value("noad")}, {"IAd_ID", rt::Value("noad")}};
  GameHarness game(std::move(o));
  // The offset is already copied from the store into gameconfig when construction ends, before any
  // tick.
  ASSERT_EQ(publisher::gameconfig::Ad_y, 25);
  game.tick();
  // def holds the authored position, so the expected y is def->y plus the stored offset of 25.
  const double playY = game.find("playBut")->def->y, levY = game.find("levButton")->def->y;
  EXPECT_EQ(game.find("playBut")->y, playY + 25);
  EXPECT_EQ(game.find("levButton")->y, levY + 25);
  // Fresh instances on every entry: the offset is added to the authored place.
  game.touch("levButton");
  game.touch("backsButton");
  EXPECT_EQ(game.find("playBut")->y, playY + 25);
  EXPECT_EQ(game.find("levButton")->y, levY + 25);
  // Opening and closing the panel is no new entry.
  game.touch("optButton");
  // Closing the panel that was opened from the menu leaves the level button at authored + 25, not
  // + 50, so the offset is not added a second time.
  game.touch("valikud.uusGoTo");
  EXPECT_EQ(game.find("levButton")->y, levY + 25);
}

TEST(MainMenu, WithoutAnOffsetTheButtonsStayPut) {
  // No store is set here, so there is no offset and each button's y equals its authored def->y.
  GameHarness game;
  game.tick();
  EXPECT_EQ(game.find("playBut")->y, game.find("playBut")->def->y);
  EXPECT_EQ(game.find("levButton")->y, game.find("levButton")->def->y);
}

TEST(MainMenu, StoreAndRatingButtonsHideOnChineseDevicesWhileTesting) {
  struct Case {
    std::string profile;
    int stored;
    bool shown;
  };
  // Only phone-zh-CN with 2 stored hides the two buttons. A stored 3 on the same profile, a zh-CN
  // tablet at 13, zh-TW and English all show them. Per the progress tests, isTesting is true only
  // for stored counts below 3.
  const std::vector<Case> cases{{"phone-zh-CN", 2, false}, {"phone-zh-CN", 3, true}, {"tablet-zh-CN", 13, true},
                                {"phone-zh-TW", 2, true},  {"phone-en", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + " " + std::to_string(c.stored));
    GameHarness game(withProgress(c.stored, c.profile));
    game.tick();
    EXPECT_EQ(game.find("sys_store")->visible, c.shown);
    EXPECT_EQ(game.find("sys_star")->visible, c.shown);
    EXPECT_TRUE(game.find("sys_exit")->visible);
    EXPECT_TRUE(game.find("sys_more")->visible);
  }
}

TEST(MainMenu, ChineseDeviceShowsTheButtonsOnceLevelTwoHasBeenEntered) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::vector<std::unique_ptr<FakeLevel>> fakes;
  fakes.push_back(std::make_unique<FakeLevel>(1, log));
  fakes.push_back(std::make_unique<FakeLevel>(2, log));
  HarnessOptions o;
  o.profile = "phone-zh-CN";
  o.levels = levelsOf(std::move(fakes));
  GameHarness game(std::move(o));
  game.tick();
  EXPECT_FALSE(game.find("sys_store")->visible);
  game.touch("playBut");
  game.mt().gotoAndStop("lefkalv2");  // as level 1's exit does
  game.touch("optionsBut");
  // Empties the trace so the later search sees only lines from the return to the menu.
  game.trace();
  ASSERT_EQ(game.touch("valikud.goTo"), rt::TouchResult::Ok);
  ASSERT_EQ(game.label(), "menuScreen");
  EXPECT_TRUE(game.find("sys_store")->visible);
  EXPECT_TRUE(game.find("sys_star")->visible);
  const auto trace = game.trace();
  // "tl test:3" shows that isTesting read a stored count of 3, written when level 2 was entered,
  // so it was no longer testing and the store and star buttons show.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "tl test:3"), trace.end());
}

TEST(MainMenu, SystemButtonsGoThroughThePublisherAndTheMenuStays) {
  GameHarness game;
  game.tick();
  // Empties the trace, opened URLs and sounds so the first case sees only its own effects.
  game.trace();
  game.opened();
  game.heard();
  struct Case {
    std::string button;
    std::string trace;
    std::vector<std::string> opened;
  };
  // moreGamesBut shares sys_store's trace word and URL, and sys_exit opens no URL at all.
  const std::vector<Case> cases{
      {"sys_exit", "exit", {}},
      {"sys_more", "more", {publisher::CG::urlMore}},
      {"sys_store", "store", {publisher::CG::urlStore}},
      {"sys_star", "star", {publisher::CG::urlStar}},
      {"moreGamesBut", "store", {publisher::CG::urlStore}},
  };
  // All five cases run on the same game in turn, so each touch must leave the menu working for the
  // next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_EQ(game.touch(c.button), rt::TouchResult::Ok);
    EXPECT_EQ(game.label(), "menuScreen");
    const auto trace = game.trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), c.trace);
    EXPECT_EQ(game.opened(), c.opened);
    // Only the more-games button clicks.
    EXPECT_EQ(game.heard(), c.button == "moreGamesBut" ? std::vector<std::string>{"selectah"}
                                                       : std::vector<std::string>{});
  }
}

TEST(MainMenu, PlayAsksForAnAdBeforeTheLevelStarts) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::vector<std::unique_ptr<FakeLevel>> fakes;
  fakes.push_back(std::make_unique<FakeLevel>(1, log));
  // The hook records the interstitial count at the moment the level is entered, so "ads shown 1"
  // proves the ad was asked for before entry, not after it.
  fakes.back()->onEnter = [log](shell::MainTimeline&) {
    log->push_back("ads shown " + std::to_string(rt::AdMob::state().interstitialsShown));
  };
  HarnessOptions o;
  o.levels = levelsOf(std::move(fakes));
  GameHarness game(std::move(o));
  game.tick(60);
  ASSERT_TRUE(rt::AdMob::isInterstitialReady());
  game.heard();
  ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
  EXPECT_EQ(game.label(), "lefkalv1");
  EXPECT_EQ(log->back(), "ads shown 1");
  EXPECT_EQ(game.heard(), std::vector<std::string>{"selectah"});
  EXPECT_TRUE(game.find("optionsBut")->visible);
}

}  // namespace
}  // namespace escape_test
