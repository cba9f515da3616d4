// The options panel, the switches, activation and leaving a level.
#include <gtest/gtest.h>

#include "platform/admob.hpp"
#include "publisher/cg.hpp"
#include "tests/shell/fake_level.hpp"
#include "tests/support/harness.hpp"

namespace escape_test {
namespace {

using Events = std::vector<rt::SoundEvent>;

// The tests compare this with 0 for the open panel and -500 for the closed one.
double panelY(GameHarness& game) { return game.find("valikud")->y; }
bool shown(GameHarness& game, const std::string& path) { return game.find(path)->visible; }
rt::MovieClip& clip(GameHarness& game, const std::string& path) { return *game.find<rt::MovieClip>(path); }

/// Plays, stops and volume changes since the last look (sounds ending on their own left out).
Events changes(GameHarness& game) {
  // soundEvents drains its queue, so each call returns only the events since the previous look; a
  // call whose result is ignored just discards older events.
  Events out;
  for (auto& e : game.soundEvents())
    if (e.kind != rt::SoundEvent::Complete) out.push_back(e);
  return out;
}

/// A game on the main menu with fake levels 1 to 4 linked.
struct InLevels {
  // With the default of 2 unlocked, Play enters level 1; InLevels(5) makes Play enter level 4.
  explicit InLevels(int levelsUnlocked = 2, std::string profile = "phone-en") {
    log = std::make_shared<std::vector<std::string>>();
    std::vector<std::unique_ptr<FakeLevel>> fakes;
    // All four fake levels write to one shared log, so a test sees their calls interleaved in the
    // order they ran.
    for (int n = 1; n <= 4; ++n) fakes.push_back(std::make_unique<FakeLevel>(n, log));
    // Index 3 is level 4, because the fakes were pushed for levels 1 to 4 in order.
    fakes[3]->onEnter = [](shell::MainTimeline& mt) {
      // Level 4 starts its fire loop on its own channel.
      mt.myFXChanLV4 = mt.myFX("burning").play(0, 10000, mt.myFXTransform ? &*mt.myFXTransform : nullptr);
    };
    HarnessOptions o = withProgress(levelsUnlocked, std::move(profile));
    o.levels = levelsOf(std::move(fakes));
    game = std::make_unique<GameHarness>(std::move(o));
    // One tick moves the playhead onto menuScreen, so every test built on this fixture starts its
    // touches on the menu.
    game->tick();
  }
  std::shared_ptr<std::vector<std::string>> log;
  std::unique_ptr<GameHarness> game;
};

TEST(OptionsPanel, FromTheMenuItTakesItsMenuFormAndHidesTwoMenuButtons) {
  GameHarness game;
  game.tick();
  game.heard();
  ASSERT_EQ(game.touch("optButton"), rt::TouchResult::Ok);
  EXPECT_EQ(game.heard(), std::vector<std::string>{"selectah"});
  EXPECT_EQ(panelY(game), 0);
  // In menu form the panel hides optButton and levButton, while the other six menu buttons stay
  // visible with one listener each.
  EXPECT_FALSE(shown(game, "optButton"));
  EXPECT_FALSE(shown(game, "levButton"));
  for (const char* name : {"playBut", "moreGamesBut", "sys_exit", "sys_more", "sys_store", "sys_star"}) {
    EXPECT_TRUE(shown(game, name)) << name;
    EXPECT_EQ(game.find(name)->listenerCount(), 1u) << name;
  }
  EXPECT_TRUE(shown(game, "valikud.uusGoTo"));
  for (const char* name : {"valikud.goTo", "valikud.levInside", "valikud.klose"}) EXPECT_FALSE(shown(game, name));
  // A hidden button reports Hidden instead of running its listener.
  EXPECT_EQ(game.touch("valikud.goTo"), rt::TouchResult::Hidden);

  // Closing through uusGoTo moves the panel back to -500 and restores the level form: goTo,
  // levInside and klose show again, and uusGoTo is hidden with its listener removed.
  ASSERT_EQ(game.touch("valikud.uusGoTo"), rt::TouchResult::Ok);
  EXPECT_EQ(game.heard(), std::vector<std::string>{"selectah"});
  EXPECT_EQ(panelY(game), -500);
  for (const char* name : {"optButton", "levButton", "valikud.goTo", "valikud.levInside", "valikud.klose"})
    EXPECT_TRUE(shown(game, name)) << name;
  EXPECT_FALSE(shown(game, "valikud.uusGoTo"));
  EXPECT_EQ(game.find("valikud.uusGoTo")->listenerCount(), 0u);
  EXPECT_EQ(game.label(), "menuScreen");
}

TEST(OptionsPanel, HowToPlayBoxInTheMenuForm) {
  GameHarness game;
  game.tick();
  game.touch("optButton");
  // howTo shows the help box and its back button and hides the other panel controls.
  ASSERT_EQ(game.touch("valikud.howTo"), rt::TouchResult::Ok);
  EXPECT_TRUE(shown(game, "valikud.boxOfHelp"));
  EXPECT_TRUE(shown(game, "valikud.backster"));
  for (const char* name : {"moreEsc", "levInside", "mySoundFX", "mySoundButton", "howTo", "uusGoTo"})
    EXPECT_FALSE(shown(game, std::string("valikud.") + name)) << name;
  // backster restores the controls, but levInside stays hidden because the panel is still in menu
  // form.
  ASSERT_EQ(game.touch("valikud.backster"), rt::TouchResult::Ok);
  for (const char* name : {"moreEsc", "mySoundFX", "mySoundButton", "howTo", "uusGoTo"})
    EXPECT_TRUE(shown(game, std::string("valikud.") + name)) << name;
  for (const char* name : {"levInside", "boxOfHelp", "backster"})
    EXPECT_FALSE(shown(game, std::string("valikud.") + name)) << name;
}

TEST(OptionsPanel, InsideALevelOptionsButtonAndCloseToggleThePanel) {
  InLevels s;
  auto& game = *s.game;
  ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
  game.heard();
  // Inside a level, the panel opens in its level form: goTo, levInside, klose, howTo and moreEsc
  // are visible and uusGoTo is hidden.
  ASSERT_EQ(game.touch("optionsBut"), rt::TouchResult::Ok);
  EXPECT_EQ(panelY(game), 0);
  for (const char* name : {"goTo", "levInside", "klose", "howTo", "moreEsc"})
    EXPECT_TRUE(shown(game, std::string("valikud.") + name)) << name;
  EXPECT_FALSE(shown(game, "valikud.uusGoTo"));
  ASSERT_EQ(game.touch("valikud.howTo"), rt::TouchResult::Ok);
  EXPECT_FALSE(shown(game, "valikud.goTo"));
  EXPECT_TRUE(shown(game, "valikud.boxOfHelp"));
  // Closing with the box open leaves it open for the next opening.
  ASSERT_EQ(game.touch("valikud.klose"), rt::TouchResult::Ok);
  EXPECT_EQ(panelY(game), -500);
  ASSERT_EQ(game.touch("optionsBut"), rt::TouchResult::Ok);
  EXPECT_TRUE(shown(game, "valikud.boxOfHelp"));
  ASSERT_EQ(game.touch("valikud.backster"), rt::TouchResult::Ok);
  for (const char* name : {"moreEsc", "levInside", "mySoundFX", "mySoundButton", "howTo", "goTo"})
    EXPECT_TRUE(shown(game, std::string("valikud.") + name)) << name;
  EXPECT_FALSE(shown(game, "valikud.boxOfHelp"));
  // Five touches make one click each: optionsBut, howTo, klose, optionsBut again and backster.
  EXPECT_EQ(game.heard(), std::vector<std::string>(5, "selectah"));
}

TEST(OptionsPanel, MoreOpensThePublishersPageWithoutASound) {
  GameHarness game;
  game.tick();
  game.touch("optButton");
  game.heard();
  game.opened();
  // Unlike the other panel buttons, moreEsc makes no click; it only opens urlMore.
  ASSERT_EQ(game.touch("valikud.moreEsc"), rt::TouchResult::Ok);
  EXPECT_EQ(game.opened(), std::vector<std::string>{publisher::CG::urlMore});
  EXPECT_TRUE(game.heard().empty());
}

TEST(OptionsPanel, HomeAndLevelSelectRunTheCleanUpThenTheUninstall) {
  for (const std::string button : {"valikud.goTo", "valikud.levInside"}) {
    SCOPED_TRACE(button);
    InLevels s;
    auto& game = *s.game;
    // Sixty ticks load the first interstitial, which Play then shows.
    game.tick(60);
    ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
    ASSERT_EQ(game.label(), "lefkalv1");
    // Closing the ad and waiting for the next one to be ready lets the final count show whether
    // the leaving button asked for an ad.
    rt::AdMob::closeInterstitial();
    game.tick(200);
    ASSERT_TRUE(rt::AdMob::isInterstitialReady());
    const int adsBefore = rt::AdMob::state().interstitialsShown;
    ASSERT_EQ(game.touch("optionsBut"), rt::TouchResult::Ok);
    // Cleared so the log holds only the calls made by the leaving touch.
    s.log->clear();
    game.heard();
    ASSERT_EQ(game.touch(button), rt::TouchResult::Ok);
    // Both buttons run the level's puhastus before its uninstall, in that order, then hide
    // optionsBut and close the panel.
    EXPECT_EQ(*s.log, (std::vector<std::string>{"L1 puhastus", "L1 uninstall"}));
    EXPECT_EQ(game.heard(), std::vector<std::string>{"selectah"});
    EXPECT_FALSE(shown(game, "optionsBut"));
    EXPECT_EQ(panelY(game), -500);
    // goTo returns to the menu without an ad, while levInside opens the select screen and asks for
    // exactly one, like the menu's level button.
    if (button == "valikud.goTo") {
      EXPECT_EQ(game.label(), "menuScreen");
      EXPECT_EQ(game.find("playBut")->listenerCount(), 1u);
      EXPECT_EQ(rt::AdMob::state().interstitialsShown, adsBefore);
    } else {
      EXPECT_EQ(game.label(), "selectScreen");
      EXPECT_TRUE(shown(game, "levels"));
      EXPECT_EQ(game.find("levels.lv1")->listenerCount(), 1u);
      EXPECT_EQ(rt::AdMob::state().interstitialsShown, adsBefore + 1);
    }
  }
}

TEST(OptionsPanel, LeavingALevelThatSetNoCleanUpStopsAtTheCleanUp) {
  GameHarness game(noLevels());  // no level linked: its frames have no script
  game.tick();
  game.touch("playBut");
  game.touch("optionsBut");
  game.trace();
  ASSERT_EQ(game.touch("valikud.goTo"), rt::TouchResult::Ok);
  // With no level script to run, leaving stays on lefkalv1, and the trace holds a single line with
  // a TypeError.
  EXPECT_EQ(game.label(), "lefkalv1");
  const auto trace = game.trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_NE(trace[0].find("TypeError"), std::string::npos);
}

// --- switches -----------------------------------------------------------------------

TEST(Switches, EffectsSwitchMutesOnlyTheNewestChannelAndLaterEffects) {
  GameHarness game;
  game.tick();
  // Discards the start-up music event.
  changes(game);
  game.touch("optButton");
  // Opening the panel plays one click, and its channel is kept so the test can show that turning
  // the switch off does not touch it.
  Events opened = changes(game);
  ASSERT_EQ(opened.size(), 1u);
  const uint64_t older = opened[0].channel;

  // Turning effects off plays the click at full volume on a new channel and then sets that same
  // channel to 0. The earlier click's channel gets no event.
  ASSERT_EQ(game.touch("valikud.mySoundFX"), rt::TouchResult::Ok);
  Events off = changes(game);
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0].kind, rt::SoundEvent::Play);
  EXPECT_EQ(off[0].volume, 1.0);
  EXPECT_EQ(off[1].kind, rt::SoundEvent::Volume);
  EXPECT_EQ(off[1].channel, off[0].channel);
  EXPECT_EQ(off[1].volume, 0.0);
  EXPECT_NE(off[0].channel, older);
  EXPECT_FALSE(game.mt().FXOn);
  EXPECT_EQ(clip(game, "valikud.mySoundFX").currentFrame(), 2);
  EXPECT_EQ(clip(game, "valikud.mySoundFX").alpha, 0.5);

  // While effects are off, a later click starts at volume 0.
  game.touch("valikud.howTo");
  Events later = changes(game);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].volume, 0.0);
  game.touch("valikud.backster");
  changes(game);

  // Turning effects back on plays the click at 0, because the switch is still off when it starts,
  // then raises that channel to 1. The switch clip returns to frame 1 at full alpha.
  ASSERT_EQ(game.touch("valikud.mySoundFX"), rt::TouchResult::Ok);
  Events on = changes(game);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0].volume, 0.0);
  EXPECT_EQ(on[1].kind, rt::SoundEvent::Volume);
  EXPECT_EQ(on[1].volume, 1.0);
  EXPECT_TRUE(game.mt().FXOn);
  EXPECT_EQ(clip(game, "valikud.mySoundFX").currentFrame(), 1);
  EXPECT_EQ(clip(game, "valikud.mySoundFX").alpha, 1.0);
}

TEST(Switches, MusicSwitchChangesTheTitleMusicVolume) {
  GameHarness game;
  // The music channel exists before the first tick because the title music starts in frame one.
  const uint64_t music = game.mt().myChannel->id();
  game.tick();
  game.touch("optButton");
  changes(game);
  // Three touches switch the music off, on and off. Each plays "selectah" and then sets the music
  // channel; off shows frame 2 at half alpha, on shows frame 1 at full alpha.
  for (double volume : {0.0, 1.0, 0.0}) {
    ASSERT_EQ(game.touch("valikud.mySoundButton"), rt::TouchResult::Ok);
    Events e = changes(game);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].className, "selectah");
    EXPECT_EQ(e[1].kind, rt::SoundEvent::Volume);
    EXPECT_EQ(e[1].channel, music);
    EXPECT_EQ(e[1].volume, volume);
    EXPECT_EQ(game.mt().soundOn, volume == 1.0);
    EXPECT_EQ(clip(game, "valikud.mySoundButton").currentFrame(), volume == 1.0 ? 1 : 2);
    EXPECT_EQ(clip(game, "valikud.mySoundButton").alpha, volume == 1.0 ? 1.0 : 0.5);
  }
}

// --- activation -------------------------------------------------------------------------

TEST(Activation, OnArmDeactivationSilencesAndActivationTurnsBothSwitchesOnAgain) {
  GameHarness game;
  game.tick();
  game.touch("optButton");
  // Both switches are off before deactivation, so activation turning them on again can be seen.
  game.touch("valikud.mySoundButton");
  game.touch("valikud.mySoundFX");
  ASSERT_EQ(clip(game, "valikud.mySoundButton").currentFrame(), 2);
  const uint64_t music = game.mt().myChannel->id(), effects = game.mt().myFXChan->id();
  changes(game);

  // Deactivation drops the frame rate to 1, clears both flags and sets the music channel and then
  // the effects channel to 0.
  game.runtime().deactivate();
  EXPECT_EQ(game.stage().frameRate, 1);
  EXPECT_FALSE(game.mt().FXOn);
  EXPECT_FALSE(game.mt().soundOn);
  Events down = changes(game);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_EQ(down[0].channel, music);
  EXPECT_EQ(down[0].volume, 0.0);
  EXPECT_EQ(down[1].channel, effects);
  EXPECT_EQ(down[1].volume, 0.0);
  // The switch clips are left as they were.
  EXPECT_EQ(clip(game, "valikud.mySoundFX").currentFrame(), 2);

  // Activation restores 30 frames per second, sets both flags, moves both switch clips to frame 1
  // at full alpha and raises both channels to 1, even though both switches were off before.
  game.runtime().activate();
  EXPECT_EQ(game.stage().frameRate, 30);
  EXPECT_TRUE(game.mt().FXOn);
  EXPECT_TRUE(game.mt().soundOn);
  for (const char* name : {"valikud.mySoundButton", "valikud.mySoundFX"}) {
    EXPECT_EQ(clip(game, name).currentFrame(), 1) << name;
    EXPECT_EQ(clip(game, name).alpha, 1.0) << name;
  }
  Events up = changes(game);
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0].channel, music);
  EXPECT_EQ(up[0].volume, 1.0);
  EXPECT_EQ(up[1].channel, effects);
  EXPECT_EQ(up[1].volume, 1.0);
  // Effects play at full volume again.
  game.touch("valikud.uusGoTo");
  Events click = changes(game);
  ASSERT_EQ(click.size(), 1u);
  EXPECT_EQ(click[0].volume, 1.0);
}

TEST(Activation, ListenersAreWeakAndOnlyOnArmDevices) {
  GameHarness arm;
  // No tick is needed: the default profile registers both handlers as weak stage listeners during
  // construction.
  EXPECT_TRUE(arm.stage().isWeak(rt::Event::ACTIVATE, rt::Listener(&arm.mt(), &shell::MainTimeline::handleActivate)));
  EXPECT_TRUE(
      arm.stage().isWeak(rt::Event::DEACTIVATE, rt::Listener(&arm.mt(), &shell::MainTimeline::handleDeactivate)));
}

TEST(Activation, NothingHappensOnANonArmDevice) {
  HarnessOptions o;
  // On an x86 profile neither listener is added, so deactivate leaves the frame rate, FXOn and the
  // sounds alone, and activate creates no transforms.
  o.profile = "phone-en-x86";
  GameHarness game(std::move(o));
  game.tick();
  EXPECT_FALSE(game.stage().hasEventListener(rt::Event::ACTIVATE));
  EXPECT_FALSE(game.stage().hasEventListener(rt::Event::DEACTIVATE));
  changes(game);
  game.runtime().deactivate();
  game.tick();
  EXPECT_EQ(game.stage().frameRate, 30);
  EXPECT_TRUE(game.mt().FXOn);
  EXPECT_TRUE(changes(game).empty());
  game.runtime().activate();
  EXPECT_FALSE(game.mt().myFXTransform.has_value());
  EXPECT_FALSE(game.mt().myTransform.has_value());
}

TEST(Activation, LevelFourFireLoopKeepsItsVolume) {
  // A stored count of 5 makes Play enter lefkalv4, whose onEnter starts the fire loop.
  InLevels s(5);
  auto& game = *s.game;
  ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
  ASSERT_EQ(game.label(), "lefkalv4");
  ASSERT_TRUE(game.mt().myFXChanLV4->playing());
  const uint64_t fire = game.mt().myFXChanLV4->id();
  changes(game);
  game.touch("optionsBut");
  game.touch("valikud.mySoundFX");
  game.runtime().deactivate();
  game.runtime().activate();
  game.touch("valikud.mySoundFX");
  // Across the switch toggles, deactivation and activation, no event touches the fire channel: it
  // keeps volume 1 and keeps playing.
  for (const auto& e : changes(game)) EXPECT_NE(e.channel, fire) << e.className << " " << e.kind;
  EXPECT_EQ(game.mt().myFXChanLV4->soundTransform().volume, 1.0);
  EXPECT_TRUE(game.mt().myFXChanLV4->playing());
}

}  // namespace
}  // namespace escape_test

namespace escape_test {
namespace {

// Play stays wired while the panel is open over the menu; the panel's close
// button then works inside the level too, and leaves it in its level form.
TEST(PanelFromMenu, ClosedInsideALevelAfterPlay) {
  InLevels g;
  GameHarness& game = *g.game;
  // Play must stay wired while the panel covers the menu.
  ASSERT_EQ(game.touch("optButton"), rt::TouchResult::Ok);
  ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
  ASSERT_EQ(game.label(), "lefkalv1");
  // Empties the trace so only lines from closing the panel inside the level are checked for
  // errors.
  game.trace();
  ASSERT_EQ(game.touch("valikud.uusGoTo"), rt::TouchResult::Ok);
  EXPECT_EQ(panelY(game), -500);
  EXPECT_FALSE(shown(game, "valikud.uusGoTo"));
  EXPECT_TRUE(shown(game, "valikud.goTo"));
  EXPECT_TRUE(shown(game, "valikud.klose"));
  EXPECT_TRUE(shown(game, "valikud.levInside"));
  for (const auto& line : game.trace()) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
}

}  // namespace
}  // namespace escape_test
