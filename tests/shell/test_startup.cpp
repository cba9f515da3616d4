// Start-up: construction, frame-script registration, frame 1, the progress
// store and the sound objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/sounds.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/shell/fake_level.hpp"
#include "tests/support/harness.hpp"

namespace escape_test {
namespace {

bool contains(const std::vector<std::string>& v, const std::string& s) {
  // Matches whole entries only, unlike the substring search used for trace lines elsewhere.
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(Startup, TitleMusicStartsInFrameOneWithAThousandLoopsAtFullVolume) {
  GameHarness game;
  // Construction alone runs frame 1; no tick is needed.
  ASSERT_EQ(game.frame(), 1);
  std::vector<rt::SoundEvent> events = game.soundEvents();
  // Exactly one sound event: TitleMusic played from 0 with 1000 loops at volume 1.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, rt::SoundEvent::Play);
  EXPECT_EQ(events[0].className, "TitleMusic");
  EXPECT_EQ(events[0].loops, 1000);
  EXPECT_EQ(events[0].volume, 1.0);
  EXPECT_EQ(events[0].start, 0.0);
  // No sound transforms are created at start-up.
  EXPECT_FALSE(game.mt().myTransform.has_value());
  EXPECT_FALSE(game.mt().myFXTransform.has_value());
}

TEST(Startup, FrameOneRunsInOrderAndThePlayheadStopsOnTheMenu) {
  GameHarness game;
  std::vector<std::string> trace = game.trace();
  auto added = std::find(trace.begin(), trace.end(), "content add to stage");
  auto stored = std::find(trace.begin(), trace.end(), "2");
  ASSERT_NE(added, trace.end());
  ASSERT_NE(stored, trace.end());
  // Content is added to the stage before the stored count "2" is traced.
  EXPECT_LT(added, stored);

  auto& mt = game.mt();
  EXPECT_FALSE(game.find("levels")->visible);
  EXPECT_FALSE(game.find("optionsBut")->visible);
  for (const char* name : {"valikud.uusGoTo", "valikud.boxOfHelp", "valikud.backster"})
    EXPECT_FALSE(game.find(name)->visible) << name;
  EXPECT_EQ(game.find("valikud")->y, -500);
  // kontrollerCH[n] holds n + 1 for n from 1 to 12, so kontrollerCH[2] is 3.
  for (int n = 1; n <= 12; ++n) EXPECT_TRUE(mt.kontrollerCH[n].strictEquals(rt::Value(n + 1))) << n;
  EXPECT_TRUE(mt.FXOn);
  EXPECT_TRUE(mt.soundOn);
  EXPECT_FALSE(mt.hetkePuhastus);
  EXPECT_FALSE(mt.hetkeUninstall);
  ASSERT_TRUE(mt.myFXChanLV4);
  EXPECT_FALSE(mt.myFXChanLV4->playing());
  EXPECT_FALSE(game.stage().showDefaultContextMenu);
  EXPECT_EQ(game.stage().scaleMode, rt::StageScaleMode::EXACT_FIT);
  EXPECT_EQ(game.stage().quality, rt::StageQuality::BEST);
  EXPECT_EQ(publisher::gameconfig::levelnum, 0);

  // Five ticks still leave the playhead on frame 2, menuScreen, because it stops there.
  game.tick(5);
  EXPECT_EQ(game.frame(), 2);
  EXPECT_EQ(game.label(), "menuScreen");
  EXPECT_FALSE(game.find("levels")->visible);
  EXPECT_FALSE(game.find("optionsBut")->visible);
  // The switch clips rest on their "on" frame.
  EXPECT_EQ(game.find<rt::MovieClip>("valikud.mySoundButton")->currentFrame(), 1);
  EXPECT_EQ(game.find<rt::MovieClip>("valikud.mySoundFX")->currentFrame(), 1);
}

TEST(Startup, SoundObjectsCoverTheEffectClassesOnly) {
  GameHarness game;
  auto& mt = game.mt();
  // There are 102 effect objects. myFXpurunemine is a shatter sound separate from the one held in
  // myFX.
  EXPECT_EQ(mt.myFXCount(), 102u);
  ASSERT_TRUE(mt.myFXpurunemine.has_value());
  EXPECT_EQ(mt.myFXpurunemine->className(), "shatter");
  EXPECT_NE(&*mt.myFXpurunemine, &mt.myFX("shatter"));
  ASSERT_TRUE(mt.myMusic.has_value());
  EXPECT_EQ(mt.myMusic->className(), "TitleMusic");
  int without = 0;
  // Each sound class in effectCreationOrder has its own myFX object. Any other class throws
  // TypeError, and the final count expects 16 of these.
  for (const auto& s : assets::soundClasses()) {
    const auto& order = assets::effectCreationOrder();
    if (std::find(order.begin(), order.end(), s.name) != order.end()) {
      EXPECT_EQ(mt.myFX(s.name).className(), s.name);
    } else {
      EXPECT_THROW(mt.myFX(s.name), rt::TypeError) << s.name;
      ++without;
    }
  }
  EXPECT_EQ(without, 16);  // the 15 unused classes and the title music
}

TEST(Startup, LevelsAttachAtConstructionAndGetTheirStartValuesInLevelOrder) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::vector<std::unique_ptr<FakeLevel>> fakes;
  // The fakes are given as 7 then 2, yet the log shows both attach calls first and then both
  // resets, each pair in level order. Each reset sees kN as N + 1.
  fakes.push_back(std::make_unique<FakeLevel>(7, log));
  fakes.push_back(std::make_unique<FakeLevel>(2, log));
  HarnessOptions o;
  o.levels = levelsOf(std::move(fakes));
  GameHarness game(std::move(o));
  EXPECT_EQ(*log, (std::vector<std::string>{"L2 attach", "L7 attach", "L2 reset k2=3 k12=undefined",
                                            "L7 reset k7=8 k12=undefined"}));
}

TEST(Startup, EveryScriptedFrameButFortyFiveAndTwoFifteenGetsItsScript) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::vector<std::unique_ptr<FakeLevel>> fakes;
  for (int n = 1; n <= 12; ++n) {
    fakes.push_back(std::make_unique<FakeLevel>(n, log));
    fakes.back()->everyFrame = true;
  }
  HarnessOptions o;
  o.levels = levelsOf(std::move(fakes));
  GameHarness game(std::move(o));
  int scripted = 0;
  // Indices are zero-based, so 44 and 214 are frames 45 and 215. 265 of the 267 frames carry a
  // script.
  for (int index = 0; index < 267; ++index) scripted += game.mt().hasFrameScript(index) ? 1 : 0;
  EXPECT_EQ(scripted, 265);
  EXPECT_FALSE(game.mt().hasFrameScript(44));
  EXPECT_FALSE(game.mt().hasFrameScript(214));
}

TEST(Startup, ALevelScriptOutsideItsScriptedFramesIsRefused) {
  for (auto [level, frame] : std::vector<std::pair<int, int>>{{3, 45}, {10, 214}, {11, 215}, {1, 2}, {2, 18}}) {
    auto log = std::make_shared<std::vector<std::string>>();
    std::vector<std::unique_ptr<FakeLevel>> fakes;
    fakes.push_back(std::make_unique<FakeLevel>(level, log));
    // extraScripts takes a zero-based index, hence frame - 1. Each pair puts a level script on a
    // frame outside that level's scripted frames, and construction throws logic_error.
    fakes.back()->extraScripts.emplace_back(frame - 1, [] {});
    HarnessOptions o;
    o.levels = levelsOf(std::move(fakes));
    EXPECT_THROW(GameHarness game(std::move(o)), std::logic_error) << "level " << level << " frame " << frame;
  }
}

TEST(Startup, WithoutALinkedLevelItsFirstFrameRunsNoScript) {
  GameHarness game(noLevels());
  game.tick();
  game.trace();
  ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
  EXPECT_EQ(game.label(), "lefkalv1");
  EXPECT_FALSE(game.mt().hetkePuhastus);
  // Without a linked level, no "LEVEL" line is traced and hetkePuhastus stays false.
  for (const auto& line : game.trace()) EXPECT_EQ(line.find("LEVEL"), std::string::npos) << line;
}

// --- progress store -----------------------------------------------------------

TEST(Progress, FirstStartDefaultsToTwoWithoutFlushingUntilALevelWritesTheStore) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::vector<std::unique_ptr<FakeLevel>> fakes;
  fakes.push_back(std::make_unique<FakeLevel>(1, log));
  fakes.push_back(std::make_unique<FakeLevel>(2, log));
  HarnessOptions o;
  o.levels = levelsOf(std::move(fakes));
  GameHarness game(std::move(o));

  // On a first start, the default count of 2 is traced and stored, with kasAlgusJubaOlnud at 0.
  EXPECT_TRUE(contains(game.trace(), "2"));
  EXPECT_EQ(game.mt().numberOfButtons, 2);
  EXPECT_TRUE(game.store("zozarede")->data.get("levelsUnlocked").strictEquals(rt::Value(2)));
  EXPECT_TRUE(game.store("zozarede")->data.get("kasAlgusJubaOlnud").strictEquals(rt::Value(0)));
  // The store was flushed once, empty, before the defaults were written.
  game.waitForStoreWrites();
  EXPECT_TRUE(std::filesystem::exists(game.store("zozarede")->file()));
  EXPECT_TRUE(game.storedOnDisk("zozarede").values().empty());

  game.tick();
  ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
  ASSERT_EQ(game.label(), "lefkalv1");
  // Level 1 is already unlocked: its install writes nothing.
  EXPECT_TRUE(game.storedOnDisk("zozarede").values().empty());

  // Entering lefkalv2 writes the store to disk with levelsUnlocked at 3 and kasAlgusJubaOlnud
  // still 0.
  game.mt().gotoAndStop("lefkalv2");  // as level 1's exit does
  rt::StoreData disk = game.storedOnDisk("zozarede");
  EXPECT_TRUE(disk.get("levelsUnlocked").strictEquals(rt::Value(3)));
  EXPECT_TRUE(disk.get("kasAlgusJubaOlnud").strictEquals(rt::Value(0)));
}

TEST(Progress, StartUpFixUpAndPlayTarget) {
  struct Case {
    std::optional<rt::Value> stored;
    int numberOfButtons;
    std::string play;
  };
  // Play leads to numberOfButtons - 1, except that a stored 11 becomes 12 and Play goes to
  // lefkalv11. Absent and null both give 2, and the text "11" is read as the number 11.
  const std::vector<Case> cases{
      {std::nullopt, 2, "lefkalv1"}, {rt::Value::null(), 2, "lefkalv1"}, {rt::Value(3), 3, "lefkalv2"},
      {rt::Value(10), 10, "lefkalv9"}, {rt::Value(11), 12, "lefkalv11"}, {rt::Value(12), 12, "lefkalv11"},
      {rt::Value(13), 13, "lefkalv12"}, {rt::Value("11"), 12, "lefkalv11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored->toString() : "absent");
    HarnessOptions o;
    if (c.stored) o.stores["zozarede"]["levelsUnlocked"] = *c.stored;
    GameHarness game(std::move(o));
    EXPECT_EQ(game.mt().numberOfButtons, c.numberOfButtons);
    // Only the fix-up of 11 is written to disk during construction.
    if (c.stored && c.stored->toNumber() == 11) {
      // The fix-up is stored and flushed at once.
      EXPECT_TRUE(game.storedOnDisk("zozarede").get("levelsUnlocked").strictEquals(rt::Value(12)));
    }
    game.tick();
    ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
    EXPECT_EQ(game.label(), c.play);
    EXPECT_TRUE(game.find("optionsBut")->visible);
  }
}

TEST(Progress, IsTestingReadsTheStoredValue) {
  struct Case {
    std::optional<rt::Value> stored;
    bool testing;
    std::string trace;
  };
  const std::vector<Case> cases{
      {rt::Value(0), true, ""},  {rt::Value(2), true, ""}, {rt::Value(3), false, "tl test:3"},
      {rt::Value(13), false, "tl test:13"}, {rt::Value(false), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored->toString());
    GameHarness game;
    // The value is set after construction, so isTesting reads the store on each call. It traces
    // "tl test:N" only when it returns false, and a stored false counts as testing.
    game.store("zozarede")->data.set("levelsUnlocked", *c.stored);
    // Empties the trace so only isTesting's own line is compared.
    game.trace();
    EXPECT_EQ(shell::MainTimeline::isTesting(), c.testing);
    std::vector<std::string> lines = game.trace();
    EXPECT_EQ(lines, c.trace.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.trace});
  }
}

// --- shell clips --------------------------------------------------------------------

TEST(ShellClips, SparklePlaysOnceAndRestsOnItsLastFrame) {
  GameHarness game;
  auto sparkle = std::make_shared<shell::siuh>();
  game.mt().addChild(sparkle);
  // The clip has 16 frames. After 10 ticks from frame 1 it is on frame 11, and 20 more ticks leave
  // it stopped on frame 16 instead of looping.
  EXPECT_EQ(sparkle->totalFrames(), 16);
  game.tick(10);
  EXPECT_EQ(sparkle->currentFrame(), 11);
  game.tick(20);
  EXPECT_EQ(sparkle->currentFrame(), 16);
  EXPECT_FALSE(sparkle->isPlaying());
}

}  // namespace
}  // namespace escape_test
