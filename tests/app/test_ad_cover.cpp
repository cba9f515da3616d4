// A full-screen ad covers the game: in the interactive player, as on a
// phone, the touch that closes it reaches nothing else, and `look` leaves it
// up; a script's touch closes it and goes on to the game, so that a
// playthrough reads the same whatever the simulated ad network fills.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "platform/admob.hpp"

namespace {

class AdCover : public app_test::PlayerTest {
 protected:
  void showAd() {
    rt::AdMob::resetForRuntime();
    rt::AdMob::init("unit");
    rt::AdMob::loadInterstitial("unit", true);  // shown on arrival
    runtime_->advanceTime(1000);
    ASSERT_TRUE(rt::AdMob::state().interstitialShowing);
  }
};

TEST_F(AdCover, ATouchOnTheAdClosesItAndGoesOnOnlyWhereThePlayerSaysSo) {
  struct Case {
    bool through;
    int frameAfter;  // of the main timeline, after one touch of "go"
    const char* note;
  };
  for (const Case& c : {Case{true, 2, "You closed the full-screen ad."}, Case{false, 1, app::kAdClosedOnly}}) {
    SCOPED_TRACE(c.through);
    root_->gotoAndStop(1);
    showAd();
    player_->setTouchThroughAd(c.through);
    player_->beginCommand();
    app::Command touch;
    touch.kind = app::Command::Kind::Touch;
    touch.target = "go";
    EXPECT_TRUE(player_->act(touch).ok);
    EXPECT_FALSE(rt::AdMob::state().interstitialShowing);
    EXPECT_EQ(root_->currentFrame(), c.frameAfter);
    ASSERT_FALSE(player_->since().notes.empty());
    EXPECT_EQ(player_->since().notes.front(), c.note);
    // With the ad gone the next touch reaches the game.
    player_->beginCommand();
    EXPECT_TRUE(player_->act(touch).ok);
    EXPECT_EQ(root_->currentFrame(), 2);
  }
}

TEST(AdCoverRun, InTheTerminalTheTouchThatClosesTheAdDoesNothingElse) {
  // The menu's level button shows the full-screen ad once it has loaded
  // (half a second after start): the next touch closes it and enters no
  // level; look leaves it up.
  const std::string input =
      "wait 30\n"
      "touch levButton\n"
      "expect label selectScreen\n"
      "look\n"
      "touch levels.lv1\n"
      "expect label selectScreen\n"
      "touch levels.lv1\n"
      "expect label lefkalv1\n";
  const auto dir = app_test::freshDir();
  auto r = app_test::runInteractively({"--data-dir", dir.string(), "--ads", "fill"}, input);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("not so:"), std::string::npos) << r.out;
  const auto look = r.out.find("A full-screen ad covers the game (a touch closes it).");
  const auto closed = r.out.find(app::kAdClosedOnly);
  EXPECT_NE(look, std::string::npos) << r.out;
  EXPECT_NE(closed, std::string::npos) << r.out;
  EXPECT_LT(look, closed);
  EXPECT_NE(r.out.find("== level 1"), std::string::npos) << r.out;
}

}  // namespace
