// The game-complete screen, and the listener census of the shell's screens.
#include <gtest/gtest.h>

#include "publisher/cg.hpp"
#include "publisher/gameconfig.hpp"
#include "tests/shell/fake_level.hpp"
#include "tests/support/harness.hpp"

namespace escape_test {
namespace {

TEST(GameComplete, HidesOptionsOpensItsPagesAndLeadsBackToTheMenu) {
  HarnessOptions o = withProgress(13);
  // Ad_y 10 is the offset checked on the menu's play button at the end of the test.
  o.stores["zelkomir"] = {{"Ad_y", rt::Value(10)}, {"Ad_ID", rt::Value("noad")}, {"IAd_ID", rt::Value("noad")}};
  GameHarness game(std::move(o));
  game.tick();
  ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
  ASSERT_TRUE(game.find("optionsBut")->visible);
  // "l6pp" resolves to frame 214. That frame lies between level 10's last frame (213) and level
  // 11's first (216), so it belongs to no level.
  game.mt().gotoAndStop("l6pp");  // as level 12's exit does
  ASSERT_EQ(game.frame(), 214);
  EXPECT_FALSE(game.find("optionsBut")->visible);
  EXPECT_EQ(game.touch("optionsBut"), rt::TouchResult::Hidden);

  // Drains the sound and URL logs so each round checks only its own touches.
  game.heard();
  game.opened();
  // Two rounds show that the buttons keep working and that neither one leaves "l6pp".
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(game.touch("rateButtonEnd"), rt::TouchResult::Ok);
    EXPECT_EQ(game.opened(), std::vector<std::string>{publisher::CG::urlStar});
    ASSERT_EQ(game.touch("needToLink"), rt::TouchResult::Ok);
    EXPECT_EQ(game.opened(), std::vector<std::string>{publisher::CG::urlStore});
    // Each of the two touches plays "selectah" once.
    EXPECT_EQ(game.heard(), (std::vector<std::string>{"selectah", "selectah"}));
    EXPECT_EQ(game.label(), "l6pp");
  }

  ASSERT_EQ(game.touch("backsButton3"), rt::TouchResult::Ok);
  EXPECT_EQ(game.label(), "menuScreen");
  EXPECT_EQ(game.heard(), std::vector<std::string>{"selectah"});
  // The menu's script ran again: listeners and the ad offset.
  EXPECT_EQ(game.find("playBut")->listenerCount(), 1u);
  // The menu's script shifts the play button by Ad_y: definition y + 10.
  EXPECT_EQ(game.find("playBut")->y, game.find("playBut")->def->y + 10);
  EXPECT_FALSE(game.find("optionsBut")->visible);
  EXPECT_FALSE(game.find("levels")->visible);
}

// The listeners a screen owns, by instance path.
using Census = std::map<std::string, size_t>;

// Drops "tips", "ads" and everything under them. rfind(prefix, 0) == 0 is a prefix test, so a name
// like "tipsX" stays.
Census withoutPublisherClips(Census c) {
  // The hint button and the more-games host run by themselves.
  for (auto it = c.begin(); it != c.end();) {
    const std::string& k = it->first;
    bool theirs = k == "tips" || k == "ads" || k.rfind("tips.", 0) == 0 || k.rfind("ads.", 0) == 0;
    // erase returns the next iterator, which keeps the loop valid while removing.
    it = theirs ? c.erase(it) : std::next(it);
  }
  return c;
}

TEST(ListenerCensus, MenuLevelSelectPanelAndSwitchesLeaveNothingBehind) {
  GameHarness game(withProgress(3));
  game.tick();
  auto census = [&] { return withoutPublisherClips(game.listenerCensus()); };

  // Listeners present on every shell screen. The stage carries two.
  Census panel{{"optionsBut", 1},         {"valikud.mySoundButton", 1}, {"valikud.mySoundFX", 1},
               {"valikud.klose", 1},      {"valikud.howTo", 1},         {"valikud.backster", 1},
               {"valikud.goTo", 1},       {"valikud.levInside", 1},     {"valikud.moreEsc", 1},
               {"stage", 2}};
  Census menu = panel;
  for (const char* b : {"playBut", "levButton", "optButton", "moreGamesBut", "sys_exit", "sys_more", "sys_store",
                        "sys_star"})
    menu[b] = 1;
  Census select = panel;
  // At progress 3, only lv1 and lv2 among the level buttons hold listeners.
  select["backsButton"] = 1;
  select["levels.lv1"] = 1;
  select["levels.lv2"] = 1;
  Census menuWithPanel = menu;
  // The open panel adds one listener, on its uusGoTo button.
  menuWithPanel["valikud.uusGoTo"] = 1;

  EXPECT_EQ(census(), menu);
  // Two round trips prove that switching screens does not pile up listeners.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(game.touch("levButton"), rt::TouchResult::Ok);
    EXPECT_EQ(census(), select);
    ASSERT_EQ(game.touch("backsButton"), rt::TouchResult::Ok);
    EXPECT_EQ(census(), menu);
  }
  ASSERT_EQ(game.touch("optButton"), rt::TouchResult::Ok);
  EXPECT_EQ(census(), menuWithPanel);
  // Each switch is touched twice, so the sound state ends as it began.
  for (const char* sw : {"valikud.mySoundButton", "valikud.mySoundFX", "valikud.mySoundButton",
                         "valikud.mySoundFX"}) {
    ASSERT_EQ(game.touch(sw), rt::TouchResult::Ok);
    EXPECT_EQ(census(), menuWithPanel) << sw;
  }
  ASSERT_EQ(game.touch("valikud.howTo"), rt::TouchResult::Ok);
  ASSERT_EQ(game.touch("valikud.backster"), rt::TouchResult::Ok);
  EXPECT_EQ(census(), menuWithPanel);
  // Closing the panel removes exactly the uusGoTo listener.
  ASSERT_EQ(game.touch("valikud.uusGoTo"), rt::TouchResult::Ok);
  EXPECT_EQ(census(), menu);
  // Reopening and closing again must also leave the plain menu census.
  ASSERT_EQ(game.touch("optButton"), rt::TouchResult::Ok);
  ASSERT_EQ(game.touch("valikud.uusGoTo"), rt::TouchResult::Ok);
  EXPECT_EQ(census(), menu);
}

}  // namespace
}  // namespace escape_test
