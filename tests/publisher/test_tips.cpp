// The hint button, its dialog and the rating page, in the whole game: the
// button stands on the level frames, credits and paid levels live in the
// publisher store "zelkomir".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/helpbox.hpp"
#include "publisher/rate_box.hpp"
#include "publisher/tips.hpp"
#include "tests/support/harness.hpp"

namespace {

using escape_test::GameHarness;
using escape_test::HarnessOptions;
using publisher::gameconfig;

// Expected hint for level 1. It has two lines joined by one newline, and the walkthrough table
// test checks that entry 0 equals it.
const std::string kLevel1 =
    "1、打开冰箱拿苹果，将苹果放在天平秤上，获得密码纸条密码为3265；\n"
    "2、点击壁画出现保险箱，输入密码拿钥匙，使用钥匙开门过关；";
// Dialog text when the player has no credits and rateconfig is 1. kRated is appended to it when
// the store already holds hasrate.
const std::string kOffer = "亲!\n\n五星好评可获得免费提示哦！";
const std::string kRated = "\n\n但是你已获得提示！";
// The one URL the rate button opens in these tests. It is also the page expected for the iPhone OS
// 9 case in TheRatingPageByPlatform.
const std::string kReviewPage =
    "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=1000000000";

// Exact match on a whole trace line. A line that only contains the text does not count.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

/// The game on a device, with the publisher store left by an earlier run,
/// standing in a level with the hint button on screen.
class HintTest : public ::testing::Test {
 protected:
  // The old harness is dropped first, so only one game runs. The store is seeded only when the map
  // is non-empty, so the default argument means a first run with no zelkomir store, which is the
  // case where the defaults get written.
  void start(const std::string& profile, std::map<std::string, rt::Value> zelkomir = {}, int level = 1) {
    game_.reset();
    HarnessOptions o;
    o.profile = profile;
    if (!zelkomir.empty()) o.stores["zelkomir"] = std::move(zelkomir);
    game_ = std::make_unique<GameHarness>(std::move(o));
    // One tick lets the first frame's scripts run before the jump to the level.
    game_->tick();
    enterLevel(level);
  }
  /// Jumps to the level's first frame, as the menu does, and records the
  /// level as its install does.
  void enterLevel(int level) {
    // The frame label is "lefkalv" plus the number, so level 11 gives "lefkalv11".
    game_->root().gotoAndStop(std::string_view("lefkalv" + std::to_string(level)));
    // The button reads this global when pressed. OutsideALevelAPressChargesNothing overwrites it
    // with 0 to show that charging depends on it.
    gameconfig::levelnum = level;
    // The tick builds the button that stands on the new frame.
    game_->tick();
  }
  GameHarness& game() { return *game_; }
  publisher::tips& button() {
    auto* t = game_->find<publisher::tips>("tips");
    // Throwing makes the test fail at the lookup, rather than crash on a null pointer later.
    if (!t) throw std::runtime_error("no hint button on screen");
    return *t;
  }
  // The counter shows "×" followed by the stored count, for example "×2".
  std::string counter() { return button().helptxt->text; }
  // Null when no dialog is open. The button holds the open dialog in showmc.
  publisher::helpbox* dialog() { return button().showmc.get(); }
  void press() { ASSERT_EQ(game_->touch("tips.helpbtn"), rt::TouchResult::Ok); }
  void pressRate() { ASSERT_EQ(game_->touch("tips.showmc.ratebtn"), rt::TouchResult::Ok); }
  void pressClose() { ASSERT_EQ(game_->touch("tips.showmc.closebtn"), rt::TouchResult::Ok); }
  // Reads what was flushed to disk, so these checks prove that the button flushed, not only that
  // it changed its memory.
  rt::StoreData onDisk() { return game_->storedOnDisk("zelkomir"); }

  std::unique_ptr<GameHarness> game_;
};

TEST_F(HintTest, FirstRunPaysOneCreditThenTheHintIsFree) {
  start("phone-zh-CN");
  EXPECT_TRUE(button().visible);
  EXPECT_EQ(counter(), "×2");
  // "new:|" is traced when the defaults (2 credits, passed list "|") are written.
  EXPECT_TRUE(has(game().trace(), "new:|"));
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 2);
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|");

  press();
  // The press builds the key "|" + level + "|" and looks it up in levelpassed. Level 1 gives
  // "|1|".
  EXPECT_TRUE(has(game().trace(), "tmplevel:|1|"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->titletxt->text, "提示");
  EXPECT_EQ(dialog()->contenttxt->text, kLevel1);
  // Walkthrough text is set at size 25, left-aligned. The rating offer uses 40, centered.
  EXPECT_EQ(dialog()->contentFormat.size, 25);
  EXPECT_EQ(dialog()->contentFormat.align, "left");
  EXPECT_FALSE(dialog()->ratebtn->visible);
  // The dialog's origin lies at the origin of the button's parent.
  EXPECT_EQ(dialog()->stageX(), 0);
  EXPECT_EQ(dialog()->stageY(), 0);
  // One credit paid: 2 - 1 = 1. The level is recorded, so the next press on it is free.
  EXPECT_EQ(counter(), "×1");
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 1);
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|1|");

  pressClose();
  EXPECT_EQ(dialog(), nullptr);
  // Closing removes the dialog from the button. The button goes back to 2 children, against 3
  // while the dialog is open.
  EXPECT_EQ(button().numChildren(), 2u);

  press();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->contenttxt->text, kLevel1);
  EXPECT_EQ(counter(), "×1");
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 1);
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|1|");
  // A plain hint opens no page.
  EXPECT_TRUE(game().opened().empty());
}

TEST_F(HintTest, APressWhileTheDialogIsOpenDoesNothing) {
  start("phone-zh-TW", {{"tipscount", 5}, {"levelpassed", "|"}});
  press();
  publisher::helpbox* first = dialog();
  ASSERT_NE(first, nullptr);
  // The call drains the trace, so the emptiness check below covers only the second press.
  game().trace();
  press();
  EXPECT_EQ(dialog(), first);
  // Still 3 children and 5 - 1 = 4 credits, so the second press added no dialog and charged
  // nothing.
  EXPECT_EQ(button().numChildren(), 3u);
  EXPECT_EQ(counter(), "×4");
  EXPECT_TRUE(game().trace().empty());
}

TEST_F(HintTest, OtherLanguagesHideTheButtonButWriteTheDefaults) {
  start("phone-en");
  EXPECT_FALSE(button().visible);
  EXPECT_EQ(game().touch("tips.helpbtn"), rt::TouchResult::Hidden);
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 2);
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|");
}

TEST_F(HintTest, NoCreditsWithTheOfferOffStoresZeroAndOpensNothing) {
  // A negative count left by some other writer: the press stores 0 but leaves
  // the counter's text as it was.
  start("phone-zh-CN", {{"tipscount", -3}, {"levelpassed", "|2|"}});
  // The counter shows the raw stored value.
  EXPECT_EQ(counter(), "×-3");
  press();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 0);
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|2|");
  EXPECT_EQ(counter(), "×-3");
  EXPECT_TRUE(game().opened().empty());
}

TEST_F(HintTest, ThePaidLevelIsFreeWithoutCredits) {
  // Level 3 is already in "|3|1|", so the press needs no credit, even at 0.
  start("phone-zh-CN", {{"tipscount", 0}, {"levelpassed", "|3|1|"}}, 3);
  press();
  ASSERT_NE(dialog(), nullptr);
  // Four bytes is the multi-line prefix in UTF-8: '1' plus one three-byte character.
  EXPECT_EQ(dialog()->contenttxt->text.substr(0, 4), "1、");
  EXPECT_EQ(counter(), "×0");
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|3|1|");
}

TEST_F(HintTest, TheRateOfferGrantsThreeCreditsOnceAndOpensTheReviewPage) {
  start("phone-zh-CN", {{"tipscount", 0}, {"levelpassed", "|"}});
  // Set after start, so the global is read when the button is pressed.
  gameconfig::rateconfig = 1;
  press();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->titletxt->text, "提示");
  EXPECT_EQ(dialog()->contenttxt->text, kOffer);
  EXPECT_EQ(dialog()->contentFormat.size, 40);
  EXPECT_EQ(dialog()->contentFormat.align, "center");
  EXPECT_TRUE(dialog()->ratebtn->visible);
  EXPECT_EQ(counter(), "×0");

  pressRate();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->contenttxt->text, kLevel1);
  EXPECT_FALSE(dialog()->ratebtn->visible);
  EXPECT_EQ(button().numChildren(), 3u);
  // Rating grants three credits and the level then costs one: 0 + 3 - 1 = 2.
  EXPECT_EQ(counter(), "×2");
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 2);
  // strictEquals requires the boolean true itself, not just any truthy value.
  EXPECT_TRUE(onDisk().get("hasrate").strictEquals(rt::Value(true)));
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|1|");
  EXPECT_EQ(game().opened(), std::vector<std::string>{kReviewPage});
}

TEST_F(HintTest, AlreadyRatedTheOfferSaysSoAndGrantsNothingMore) {
  start("phone-zh-CN", {{"tipscount", 0}, {"levelpassed", "|"}, {"hasrate", true}});
  gameconfig::rateconfig = 1;
  press();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->contenttxt->text, kOffer + kRated);

  // A second rating still opens the page, but the text stays the same and no credits are added.
  pressRate();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->contenttxt->text, kOffer + kRated);
  EXPECT_EQ(button().numChildren(), 3u);
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 0);
  EXPECT_EQ(game().opened(), std::vector<std::string>{kReviewPage});
}

TEST_F(HintTest, TheLastTwoLevelsCostACreditAndShowOneLine) {
  for (int level : {11, 12}) {
    SCOPED_TRACE(level);
    // start resets the harness each round, so each level begins with exactly 1 credit and an empty
    // passed list.
    start("tablet-zh-CN", {{"tipscount", 1}, {"levelpassed", "|"}}, level);
    press();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->contenttxt->text, "亲，自己琢磨吧。。。");
    // 1 - 1 = 0: these levels charge like any other.
    EXPECT_EQ(counter(), "×0");
    EXPECT_EQ(onDisk().get("levelpassed").toString(), "|" + std::to_string(level) + "|");
  }
}

TEST_F(HintTest, TheHintButtonSpansEachRunOfLevelFrames) {
  start("phone-zh-CN", {{"tipscount", 3}, {"levelpassed", "|"}});
  press();
  publisher::tips* inLevel1 = &button();
  // This label lies in the same run of frames as level 1's first frame, so the button is not
  // rebuilt.
  game().root().gotoAndStop("LV2fr2");
  // Same run of frames: the same button, its dialog still open.
  EXPECT_EQ(&button(), inLevel1);
  EXPECT_NE(dialog(), nullptr);
  game().root().gotoAndStop("menuScreen");
  // The menu has no button at all, so the next level gets a fresh one.
  EXPECT_EQ(game().find("tips"), nullptr);
  // A new button starts from the stored credits.
  enterLevel(11);
  // The fresh button reads the stored count: 3 - 1 = 2.
  EXPECT_EQ(counter(), "×2");
}

TEST_F(HintTest, OutsideALevelAPressChargesNothing) {
  start("phone-zh-CN", {{"tipscount", 1}, {"levelpassed", "|"}});
  // Level 0 gives the key "|0|". The press neither charges, records nor opens a dialog.
  gameconfig::levelnum = 0;
  press();
  EXPECT_TRUE(has(game().trace(), "tmplevel:|0|"));
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(onDisk().get("tipscount").toInt(), 1);
  EXPECT_EQ(onDisk().get("levelpassed").toString(), "|");
}

TEST(HintTexts, TwelveWalkThroughsWithTheirLines) {
  const auto& texts = publisher::tips::walkThroughs();
  // Expected line count per level, counted as newlines plus one.
  const int lines[12] = {2, 3, 2, 2, 2, 4, 2, 3, 2, 4, 1, 1};
  for (int i = 0; i < 12; ++i) {
    const std::string t = texts[i];
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n') + 1, lines[i]) << "level " << i + 1;
    // Only multi-line walkthroughs start with a numbered step.
    if (lines[i] > 1) {
      EXPECT_EQ(t.substr(0, 4), "1、") << "level " << i + 1;
    }
  }
  EXPECT_EQ(texts[0], kLevel1);
  // STREQ compares the characters, so levels 11 and 12 share the same text, not necessarily the
  // same pointer.
  EXPECT_STREQ(texts[10], texts[11]);
}

// showRating picks the page from the device's OS string, OsType and appcodestr, all of which each
// case overwrites.
TEST_F(HintTest, TheRatingPageByPlatform) {
  struct Case {
    const char* os;
    const char* osType;
    const char* appcode;
    std::string page;
  } cases[] = {
      {"iPhone OS 9.3.5 iPhone7,2", "IOS", "1000000000", kReviewPage},
      {"iPhone OS 7.1.2 iPhone5,2", "IOS", "1000000000", "itms-apps://itunes.apple.com/app/id1000000000"},
      {"iPhone OS 7.1.2 iPhone5,2", "IOS", "12&x=3", "itms-apps://itunes.apple.com/app/id12%26x%3D3"},
      {"Android 4.4", "Android", "1000000000", "market://details?id=air.zelkomir"},
  };
  start("phone-zh-CN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    game().runtime().capabilities().os = c.os;
    gameconfig::OsType = c.osType;
    gameconfig::appcodestr = c.appcode;
    publisher::Rate_Box::showRating();
    // Taking the URLs also drains them, so each case sees only its own call.
    const auto opened = game().runtime().takeOpenedUrls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].url, c.page);
    EXPECT_EQ(opened[0].window, "_blank");
  }
}

}  // namespace
