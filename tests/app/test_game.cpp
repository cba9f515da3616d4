// The whole game booted the player's way: the first screen, and what a
// second start finds of the first one.
#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <sstream>

#include "app/game.hpp"
#include "app/player.hpp"
#include "publisher/cg.hpp"
#include "fixture.hpp"

namespace {

// Each test gets its own fresh directory, and every game a test starts keeps its stores under the
// same `dir_ / "data"`, so later games find what earlier ones flushed.
class GameTest : public ::testing::Test {
 protected:
  ~GameTest() override {
    // Removal takes an error code, so a missing or busy directory cannot throw from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  app::GameConfig config(const std::string& profile = "phone-en") {
    app::GameConfig c;
    // The profile is dereferenced unchecked, so only profile names the device table knows may be
    // passed.
    c.device = *rt::deviceProfile(profile);
    c.dataDir = dir_ / "data";
    return c;
  }
  /// Starts the game, runs the script, and ends the game.
  int play(const std::string& script, const std::string& profile = "phone-en") {
    // A new game on the same data directory each call, so ASecondStartKeepsWhatTheFirstStored sees
    // the first call's stores when the second boots.
    app::Game game(config(profile));
    app::Player player(game.runtime());
    // One frame passes before the script, so the first screen exists when the script's first line
    // reads it.
    app::settleAndTick(game.runtime(), 1);
    std::ostringstream out;
    // Cleared per call, since tests compare `err_` whole with one script's error text.
    err_.str("");
    // The exit code is 0 when every line passed and 1 when a line failed, as the locked-level test
    // checks.
    return app::runScript(player, std::get<app::Script>(app::parseScript("s.play", script)), out, err_, {});
  }
  /// Starts the game on the given stored values, runs the script verbosely
  /// and returns what it printed; the script must pass.
  std::string told(const std::string& script, const std::map<std::string, std::map<std::string, int>>& stores = {},
                   const std::string& profile = "phone-en") {
    auto c = config(profile);
    // Values are set and flushed before boot, so the game reads them as if an earlier run had
    // stored them; `stores` is captured by value because the game calls this later.
    c.beforeBoot = [stores](rt::Runtime& r) {
      for (const auto& [name, values] : stores) {
        auto store = r.store(name);
        for (const auto& [key, value] : values) store->data.set(key, value);
        store->flush();
      }
    };
    app::Game game(std::move(c));
    app::Player player(game.runtime());
    app::settleAndTick(game.runtime(), 1);
    std::ostringstream out, err;
    int code = app::runScript(player, std::get<app::Script>(app::parseScript("s.play", script)), out, err,
                              app::ScriptOptions{true, false, false});
    // A failing script fails the test here, with its errors, and still returns what was printed.
    EXPECT_EQ(code, 0) << err.str();
    return out.str();
  }
  /// What the script's last line printed.
  static std::string lastLine(const std::string& out) {
    // Each script line's report begins with "s.play:", so the last such mark starts the last
    // line's report; without one the whole output is returned.
    auto at = out.rfind("s.play:");
    return at == std::string::npos ? out : out.substr(at);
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
  // The data directory is made at boot, even before anything is stored.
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
  // Touchable entries and seen-only sights go into one map by path; the prefix tells which list an
  // object was in, so a locked tile must show up as "see:".
  for (const auto& e : s.entries) told[e.path] = "touch: " + e.description + " — " + e.state;
  for (const auto& sight : s.sights) told[sight.path] = "see: " + sight.description + " — " + sight.state;
  EXPECT_EQ(told["levels.lv1"], "touch: level 1 — open");
  EXPECT_EQ(told["levels.lv3"], "touch: level 3 — open");
  EXPECT_EQ(told["levels.lv4"], "see: level 4 — locked");
  EXPECT_EQ(told["levels.lv12"], "see: level 12 — locked");
  // The rendered text must carry the same "— open" and "— locked" states as the entries.
  std::string text = app::render(s, player.since(), {}).plain();
  EXPECT_NE(text.find("level 3 — open\n"), std::string::npos) << text;
  EXPECT_NE(text.find("level 5 — locked\n"), std::string::npos) << text;
}

TEST_F(GameTest, ALockedLevelSaysItIsLockedWhenTouched) {
  EXPECT_EQ(play("touch levButton\nexpect label selectScreen\ntouch levels.lv2\n"), 1);
  // The error names the script's line, the command and why, the whole text matched exactly.
  EXPECT_EQ(err_.str(), "s.play:3: touch levels.lv2: level 2 is locked: finish level 1 first\n");
  EXPECT_EQ(play("touch levButton\ntouch levels.lv12\n"), 1);
  EXPECT_EQ(err_.str(), "s.play:2: touch levels.lv12: level 12 is locked: finish level 11 first\n");
  // Level 1 is open with nothing stored, and its touch leads to frame label lefkalv1.
  EXPECT_EQ(play("touch levButton\ntouch levels.lv1\nexpect label lefkalv1\n"), 0) << err_.str();
}

TEST_F(GameTest, TheLevelSelectListsItsTilesInLevelOrder) {
  app::Game game(config());
  app::Player player(game.runtime());
  app::settleAndTick(game.runtime(), 1);
  ASSERT_TRUE(player.act(std::get<app::Command>(app::parseLine("touch levButton"))).ok);
  auto s = player.screen();
  std::vector<std::string> touch, see;
  for (const auto& e : s.entries) touch.push_back(e.path);
  for (const auto& v : s.sights)
    if (v.path.rfind("levels.", 0) == 0) see.push_back(v.path);
  // Only the back button, the open level and the tile of more levels to come take touches; every
  // locked tile is only seen.
  EXPECT_EQ(touch, (std::vector<std::string>{"backsButton", "levels.lv1", "levels.lv13"}));
  std::vector<std::string> locked;
  for (int n = 2; n <= 12; ++n) locked.push_back("levels.lv" + std::to_string(n));
  EXPECT_EQ(see, locked);
  // Touched by its number, as listed.
  ASSERT_TRUE(player.act(std::get<app::Command>(app::parseLine("2"))).ok);
  EXPECT_EQ(player.screen().label, "lefkalv1");
}

TEST_F(GameTest, WithAdsOffTheScreenSaysSo) {
  auto c = config();
  c.ads.mode = rt::AdSettings::Never;
  app::Game game(std::move(c));
  app::Player player(game.runtime());
  // Sixty frames pass, so a banner that loads and then shows would have done both.
  app::settleAndTick(game.runtime(), 60);
  std::string text = app::render(player.screen(), player.since(), {}).plain();
  EXPECT_NE(text.find("[ads are off (--ads never): no banner shows]"), std::string::npos) << text;
  EXPECT_EQ(text.find("banner ad BANNER"), std::string::npos) << text;
  // With ads on, the banner loads, then shows.
  app::Game other(config());
  app::Player watching(other.runtime());
  app::settleAndTick(other.runtime(), 60);
  text = app::render(watching.screen(), watching.since(), {}).plain();
  EXPECT_NE(text.find("[banner ad BANNER at the bottom]"), std::string::npos) << text;
}

TEST_F(GameTest, TheExitButtonAnnouncesTheExitAndTheMenuStays) {
  std::string out = told(
      "touch sys_exit\n"
      "expect trace exit\n"
      "expect label menuScreen\n"
      "touch levButton\n"
      "expect label selectScreen\n");
  // In verbose output a script line is followed by its report lines, indented four spaces: the
  // frame it is on, then the exit announcement.
  EXPECT_NE(out.find("s.play:1: touch sys_exit\n    now on frame 2 (menuScreen)\n    " +
                     std::string(app::kExitAnnounced) + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("s.play:5: expect label selectScreen"), std::string::npos) << out;
  // Nothing here listens to the game's exit event, the player included.
  app::Game game(config());
  app::Player player(game.runtime());
  // Checked on a game no script has touched, with a player attached.
  EXPECT_FALSE(game.runtime().stage().hasEventListener(publisher::CommonEvent::contentevent_sys_exit));
}

// Touches the game rightly refuses change nothing, and the player says so;
// a touch that changes anything says nothing of the kind.
TEST_F(GameTest, ATouchThatChangesNothingSaysNothingHappens) {
  const std::string level2Basin =
      "touch GOLV2fr11\ntouch GOLV2fr12\ntouch GOLV2fr13\ntouch GOLV2fr11_bk2\ntouch GOLV2fr1\n"
      "touch GOLV2fr9\ntouch LV2asi5\ntouch GOLV2fr10\ntouch GOLV2fr10\ntouch GOLV2fr1\n";
  struct Case {
    const char* name;
    std::string script;
    std::map<std::string, std::map<std::string, int>> stores;
    const char* profile;
    // Whether the last line's report should say nothing happens.
    bool nothing;
  } cases[] = {
      {"the keyhole without the key", "touch playBut\ntouch GOlv1fr11\ntouch GOlv1fr12\n", {}, "phone-en", true},
      {"the basin without the plunger", "touch playBut\ntouch GOLV2fr9\ntouch GOLV2fr10\n",
       {{"zozarede", {{"levelsUnlocked", 3}}}}, "phone-en", true},
      {"the screwdriver on the tile",
       "touch playBut\n" + level2Basin + "touch GOLV2fr17\ntouch LV2asi3\ntouch GOLV2fr18\n",
       {{"zozarede", {{"levelsUnlocked", 3}}}}, "phone-en", true},
      {"the tile of more levels to come", "touch levButton\ntouch levels.lv13\n", {}, "phone-en", true},
      {"an empty slot", "touch playBut\ntouch LV1asi4\n", {}, "phone-en", true},
      {"the hint button with no credits", "touch playBut\ntouch tips.helpbtn\n",
       {{"zelkomir", {{"tipscount", 0}}}}, "phone-zh-CN", true},
      {"the hint button with a credit", "touch playBut\ntouch tips.helpbtn\n", {}, "phone-zh-CN", false},
      {"a door", "touch playBut\ntouch GOlv1fr11\n", {}, "phone-en", false},
      {"a page opened", "touch sys_more\n", {}, "phone-en", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Stores from the previous case are wiped, so each case starts only on its own `stores`.
    std::filesystem::remove_all(dir_ / "data", ec);
    // Only the last line's report is checked, so earlier touches that change nothing do not count.
    std::string last = lastLine(told(c.script, c.stores, c.profile));
    EXPECT_EQ(last.find("    nothing happens\n") != std::string::npos, c.nothing) << last;
  }
}

}  // namespace
