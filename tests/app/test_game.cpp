// The whole game booted the player's way: the first screen, and what a
// second start finds of the first one.
#include <gtest/gtest.h>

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

}  // namespace
