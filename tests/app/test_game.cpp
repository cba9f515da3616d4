// The whole game booted the player's way: the first screen, and what a
// second start finds of the first one.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/game.hpp"
#include "app/player.hpp"
#include "fixture.hpp"

namespace {

class GameTest : public ::testing::Test {
 protected:
  ~GameTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  app::GameConfig config(const std::string& profile = "phone-en") {
    app::GameConfig c;
    c.device = *rt::deviceProfile(profile);
    c.dataDir = dir_ / "data";
    return c;
  }
  /// Starts the game, runs the script, and ends the game.
  int play(const std::string& script, const std::string& profile = "phone-en") {
    app::Game game(config(profile));
    app::Player player(game.runtime());
    app::settleAndTick(game.runtime(), 1);
    std::ostringstream out;
    err_.str("");
    return app::runScript(player, std::get<app::Script>(app::parseScript("s.play", script)), out, err_, {});
  }
  std::filesystem::path dir_ = app_test::freshDir();
  std::ostringstream err_;
};

TEST_F(GameTest, StartsOnTheMainMenuWithPlayFirst) {
  app::Game game(config());
  app::Player player(game.runtime());
  app::settleAndTick(game.runtime(), 1);
  auto s = player.screen();
  EXPECT_EQ(s.label, "menuScreen");
  ASSERT_FALSE(s.entries.empty());
  EXPECT_EQ(s.entries.front().path, "playBut");
  EXPECT_FALSE(s.panelShown);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data"));
}

TEST_F(GameTest, ASecondStartKeepsWhatTheFirstStored) {
  // A hint bought in the first run is paid for in the second.
  ASSERT_EQ(play("touch playBut\ntouch tips.helpbtn\nexpect store zelkomir tipscount 1\n", "phone-zh-CN"), 0)
      << err_.str();
  EXPECT_EQ(play("expect store zelkomir tipscount 1\nexpect store zelkomir levelpassed |1|\n", "phone-zh-CN"), 0)
      << err_.str();
}

TEST_F(GameTest, TheLevelSelectTellsOpenLevelsFromLockedOnes) {
  auto c = config();
  c.beforeBoot = [](rt::Runtime& r) {
    auto store = r.store("zozarede");
    store->data.set("levelsUnlocked", 4);  // levels 1 to 3 open
    store->flush();
  };
  app::Game game(std::move(c));
  app::Player player(game.runtime());
  app::settleAndTick(game.runtime(), 1);
  ASSERT_TRUE(player.act(std::get<app::Command>(app::parseLine("touch levButton"))).ok);
  app::settleAndTick(game.runtime(), 1);
  auto s = player.screen();
  ASSERT_EQ(s.label, "selectScreen");
  std::map<std::string, std::string> told;
  for (const auto& e : s.entries) told[e.path] = "touch: " + e.description + " — " + e.state;
  for (const auto& sight : s.sights) told[sight.path] = "see: " + sight.description + " — " + sight.state;
  EXPECT_EQ(told["levels.lv1"], "touch: level 1 — open");
  EXPECT_EQ(told["levels.lv3"], "touch: level 3 — open");
  EXPECT_EQ(told["levels.lv4"], "see: level 4 — locked");
  EXPECT_EQ(told["levels.lv12"], "see: level 12 — locked");
  std::string text = app::render(s, player.since(), {}).plain();
  EXPECT_NE(text.find("level 3 — open\n"), std::string::npos) << text;
  EXPECT_NE(text.find("level 5 — locked\n"), std::string::npos) << text;
}

TEST_F(GameTest, ALockedLevelSaysItIsLockedWhenTouched) {
  EXPECT_EQ(play("touch levButton\nexpect label selectScreen\ntouch levels.lv2\n"), 1);
  EXPECT_EQ(err_.str(), "s.play:3: touch levels.lv2: level 2 is locked: finish level 1 first\n");
  EXPECT_EQ(play("touch levButton\ntouch levels.lv12\n"), 1);
  EXPECT_EQ(err_.str(), "s.play:2: touch levels.lv12: level 12 is locked: finish level 11 first\n");
  EXPECT_EQ(play("touch levButton\ntouch levels.lv1\nexpect label lefkalv1\n"), 0) << err_.str();
}

}  // namespace
