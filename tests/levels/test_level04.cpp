// Level 4 through the game harness on the shared level fixture: the
// walk-through, the room states and every close-up's states, the fire with
// its loop on a channel of its own, the cup, the matches and the candle, the
// two locks, and leaving the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "levels/level04/clips.hpp"
#include "levels/level04/level04.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace level4_test {
namespace {

using Sounds = std::vector<std::string>;
using levelfix::Census;

/// The listeners each view of level 4 adds.
Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    v[1] = {{"GOLV4fr3", 1}, {"GOLV4fr4", 1}, {"GOLV4fr10", 1}, {"GOLV4fr12", 1},
            {"GOLV4fr15", 1}, {"GOLV4fr17", 1}, {"LV4tikud", 1}};
    v[2] = v[1];
    v[3] = {{"GOLV4fr10", 1}};
    v[4] = {{"GOLV4fr1", 1}, {"GOLV4fr14", 1}};
    v[5] = {{"GOLV4fr1", 1}, {"GOLV4fr5", 1}};
    v[6] = {{"GOLV4fr1", 1}, {"GOLV4fr6", 1}, {"GOLV4fr4_2", 1}};
    v[7] = {{"GOLV4fr1", 1}, {"GOLV4fr7", 1}, {"GOLV4fr4_3", 1}};
    v[8] = {{"GOLV4fr1", 1}, {"GOLV4fr6_2", 1}, {"GOLV4fr8", 1}};
    v[9] = {{"GOLV4fr1", 1}, {"GOLV4fr9", 1}, {"GOLV4fr6_3", 1}};
    v[10] = {{"GOLV4fr1", 1}, {"GOLV4fr6_4", 1}};
    v[11] = {{"GOLV4fr1", 1}, {"GOLV4fr11", 1}};
    v[12] = {{"GOLV4fr1", 1}};
    v[13] = {{"GOLV4fr1", 1}, {"GOLV4fr13", 1}};
    v[14] = {{"GOLV4fr1", 1}, {"GOLV4fr14", 1}, {"GOLV4fr12_bk", 1}};
    v[15] = {{"GOLV4fr1", 1}, {"GOLV4fr12_bk2", 1}};
    v[16] = {{"GOLV4fr1", 1}, {"GOLV4fr16", 1}};
    v[17] = {{"GOLV4fr1", 1}};
    v[18] = {{"GOLV4fr1", 1}, {"LV4tuli", 1}};
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level4() {
  levelfix::LevelSpec s;
  s.n = 4;
  s.firstFrame = 56;
  s.lastFrame = 73;
  s.prefixes = {"GOLV4", "LV4"};
  s.viewListeners = viewListeners;
  return s;
}

class Level04Test : public levelfix::LevelTest {
 protected:
  Level04Test() : LevelTest(level4()) {}

  levels::Level04& level() { return dynamic_cast<levels::Level04&>(*h.mt().level(4)); }
  rt::SoundChannel& fireChannel() { return *h.mt().myFXChanLV4; }
  int fire() { return clip("LV4tuli").currentFrame(); }
  int fireplace() { return clip("LV4tuli_big").currentFrame(); }
  std::string asi(int s) { return "LV4asi" + std::to_string(s); }

  // --- routes of the walk-through, each from a room view back to a room view -------------------
  void takeMatches() { touch("LV4tikud"); }
  void takeCandle() { touchAll({"GOLV4fr15", "GOLV4fr16", "GOLV4fr1"}); }
  void takeCup() { touchAll({"GOLV4fr12", "GOLV4fr13", "GOLV4fr14", "GOLV4fr1"}); }
  void fillCup() { touchAll({"GOLV4fr3", asi(5), "GOLV4fr14", "GOLV4fr1"}); }
  /// The fire out and the cabinet key taken, back in the room.
  void putOutFireAndTakeKey() { touchAll({"GOLV4fr17", asi(5), "LV4tuli", "LV4tuli", "GOLV4fr1"}); }
  /// Everything the fire asks for: from view 1 to view 2 with the cabinet key.
  void toCabinetKey() {
    enter();
    takeMatches();
    takeCandle();
    takeCup();
    fillCup();
    putOutFireAndTakeKey();
  }
  /// From a room view to view 7, the small cabinet unlocked.
  void unlockCabinet() { touchAll({"GOLV4fr4", "GOLV4fr5", asi(3), "GOLV4fr6"}); }
  /// The matches and the candle: the lit candle lands in slot `into`.
  void lightCandle(int into = 4) { touchAll({asi(into == 4 ? 2 : 4), asi(into)}); }
  /// From view 7: the cabinet opened and lit with the candle in slot `in` (view 9).
  void lightCabinet(int in = 4) { touchAll({"GOLV4fr7", asi(in), "GOLV4fr8"}); }
  /// From the start to view 10, the door key taken.
  void toDoorKey() {
    toCabinetKey();
    unlockCabinet();
    lightCandle();
    lightCabinet();
    touch("GOLV4fr9");
  }
};

TEST_F(Level04Test, WalkThroughToLevel5) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv4");
  EXPECT_EQ(publisher::gameconfig::levelnum, 4);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 4 OLEMAS"), 1);
  EXPECT_EQ(h.store("zozarede")->data.get("levelsUnlocked").toInt(), 5);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(fireplace(), 1);
  h.heard();

  // The matches: the view stays, the matches gone.
  takeMatches();
  EXPECT_EQ(h.label(), "lefkalv4");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_FALSE(visible("LV4tikud"));
  EXPECT_TRUE(level().LV4item2);
  EXPECT_EQ(slot(2), 2);
  EXPECT_EQ(h.mt().effektne->x, h.find(asi(2))->x);

  // The candle; the room then shows the candle taken.
  touch("GOLV4fr15");
  EXPECT_EQ(h.label(), "LV4fr15");
  touch("GOLV4fr16");
  EXPECT_EQ(h.label(), "LV4fr16");
  EXPECT_EQ(slot(4), 2);
  touch("GOLV4fr1");
  EXPECT_EQ(h.label(), "LV4fr1");
  EXPECT_FALSE(visible("LV4tikud"));
  h.heard();

  // The cup, the water, the fire.
  takeCup();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "ava_kapp", "collectItem", "walkBak"}));
  EXPECT_EQ(slot(5), 2);
  fillCup();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "pouring", "walkBak"}));
  EXPECT_EQ(slot(5), 3);
  putOutFireAndTakeKey();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "burning", "valikItem", "hots", "collectItem", "walkBak"}));
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(slot(3), 2);
  EXPECT_EQ(fireplace(), 3);

  // The small cabinet, the candle lit, the door key.
  unlockCabinet();
  EXPECT_EQ(h.label(), "LV4fr6");
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "liiguta_midagi", "valikItem", "unlock"}));
  EXPECT_EQ(slot(3), 4);
  lightCandle();
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "collectItem"}));
  lightCabinet();
  EXPECT_EQ(h.label(), "LV4fr8");
  EXPECT_EQ(h.heard(), (Sounds{"openChest", "valikItem", "torch"}));
  touch("GOLV4fr9");
  EXPECT_EQ(h.label(), "LV4fr9");
  EXPECT_EQ(slot(1), 2);
  touch("GOLV4fr1");
  EXPECT_EQ(h.label(), "LV4fr1");

  // The exit door.
  touchAll({"GOLV4fr10", asi(1), "GOLV4fr11"});
  EXPECT_EQ(h.frame(), 67);
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(selected(), 0);
  h.heard();
  touch("GOLV4fr1");
  EXPECT_EQ(h.label(), "LV4fr2");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  EXPECT_EQ(fireplace(), 3);
  EXPECT_FALSE(visible("LV4tikud"));
  touch("GOLV4fr10");
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  EXPECT_EQ(h.label(), "lefkalv5");
  EXPECT_FALSE(level().kasInstallitud);
}

// Every hotspot of both room states, and the back button of the view it opens.
TEST_F(Level04Test, RoomHotspotsAndBackButtonsInBothStates) {
  struct Go {
    const char* hotspot;
    const char* label;
  };
  auto tour = [&](const char* roomLabel, std::vector<Go> gos) {
    SCOPED_TRACE(roomLabel);
    ASSERT_EQ(h.label(), roomLabel);
    for (const Go& g : gos) {
      h.heard();
      touch(g.hotspot);
      EXPECT_EQ(h.label(), g.label) << g.hotspot;
      Sounds heard = h.heard();
      ASSERT_FALSE(heard.empty());
      EXPECT_EQ(heard.front(), "walkPast");
      touch("GOLV4fr1");
      EXPECT_EQ(h.label(), roomLabel) << "back from " << g.label;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour("lefkalv4", {{"GOLV4fr3", "LV4fr3"}, {"GOLV4fr4", "LV4fr4"}, {"GOLV4fr10", "LV4fr10"},
                    {"GOLV4fr12", "LV4fr12"}, {"GOLV4fr15", "LV4fr15"}, {"GOLV4fr17", "LV4fr17"}});
  // Taken in view 16, which moved on to view 17: its back button knows.
  touchAll({"GOLV4fr15", "GOLV4fr16"});
  EXPECT_EQ(h.label(), "LV4fr16");
  touch("GOLV4fr1");
  tour("LV4fr1", {{"GOLV4fr3", "LV4fr3"}, {"GOLV4fr4", "LV4fr4"}, {"GOLV4fr10", "LV4fr10"},
                  {"GOLV4fr12", "LV4fr12"}, {"GOLV4fr15", "LV4fr16"}, {"GOLV4fr17", "LV4fr17"}});
}

// The close-ups that show their object in several states choose by the flags.
TEST_F(Level04Test, CloseUpsShowTheStateOfTheirObject) {
  enter();
  // The cupboard: the cup inside until it is taken; both close buttons lead back.
  touchAll({"GOLV4fr12", "GOLV4fr13"});
  EXPECT_EQ(h.label(), "LV4fr13");
  touch("GOLV4fr12_bk");
  EXPECT_EQ(h.label(), "LV4fr12");
  touchAll({"GOLV4fr13", "GOLV4fr14"});
  EXPECT_EQ(h.label(), "LV4fr14");
  h.heard();
  touch("GOLV4fr12_bk2");
  EXPECT_EQ(h.label(), "LV4fr12");
  EXPECT_EQ(h.heard(), (Sounds{"ava_kapp"}));
  touch("GOLV4fr13");
  EXPECT_EQ(h.label(), "LV4fr14");
  touch("GOLV4fr1");

  // The carpet: the locked cabinet, the carpet laid back.
  touchAll({"GOLV4fr4", "GOLV4fr5"});
  EXPECT_EQ(h.label(), "LV4fr5");
  h.heard();
  touch("GOLV4fr4_2");
  EXPECT_EQ(h.label(), "LV4fr4");
  EXPECT_EQ(h.heard(), (Sounds{"liiguta_midagi"}));
  touch("GOLV4fr1");

  // Once unlocked, the carpet opens on the unlocked cabinet directly.
  takeMatches();
  takeCandle();
  fillCup();
  putOutFireAndTakeKey();
  unlockCabinet();
  EXPECT_EQ(h.label(), "LV4fr6");
  touch("GOLV4fr4_3");
  EXPECT_EQ(h.label(), "LV4fr4");
  touch("GOLV4fr5");
  EXPECT_EQ(h.label(), "LV4fr6");

  // The cabinet: dark, then lit with the key, then empty; the close buttons return to view 7.
  h.heard();
  touch("GOLV4fr7");
  EXPECT_EQ(h.label(), "LV4fr7");
  touch("GOLV4fr6_2");
  EXPECT_EQ(h.label(), "LV4fr6");
  EXPECT_EQ(h.heard(), (Sounds{"openChest", "openChest"}));
  lightCandle();
  lightCabinet();
  EXPECT_EQ(h.label(), "LV4fr8");
  touch("GOLV4fr6_3");
  EXPECT_EQ(h.label(), "LV4fr6");
  touch("GOLV4fr7");
  EXPECT_EQ(h.label(), "LV4fr8");
  touch("GOLV4fr9");
  EXPECT_EQ(h.label(), "LV4fr9");
  touch("GOLV4fr6_4");
  EXPECT_EQ(h.label(), "LV4fr6");
  touch("GOLV4fr7");
  EXPECT_EQ(h.label(), "LV4fr9");
  touch("GOLV4fr1");
  EXPECT_EQ(h.label(), "LV4fr1");
}

TEST_F(Level04Test, FireLoopPlaysOnItsOwnChannelWhileTheFireplaceIsShown) {
  enter();
  auto idle = h.mt().myFXChanLV4;
  ASSERT_NE(idle, nullptr);
  EXPECT_FALSE(idle->playing());
  h.soundEvents();
  touch("GOLV4fr17");
  auto loop = h.mt().myFXChanLV4;
  ASSERT_NE(loop, idle);
  EXPECT_TRUE(loop->playing());
  EXPECT_EQ(loop->className(), "burning");
  EXPECT_NE(h.mt().myFXChan, loop);  // walkPast's channel stays the effect channel
  auto events = h.soundEvents();
  auto burning = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.className == "burning"; });
  ASSERT_NE(burning, events.end());
  EXPECT_EQ(burning->loops, levels::Level04::fireLoops);
  EXPECT_EQ(burning->volume, 1);
  EXPECT_EQ(fire(), 1);

  // Neither the effects switch nor a deactivation touches the loop.
  touchAll({"optionsBut", "valikud.mySoundFX", "optionsBut"});
  EXPECT_FALSE(h.mt().FXOn);
  EXPECT_EQ(loop->soundTransform().volume, 1);
  h.runtime().deactivate();
  h.tick();
  EXPECT_EQ(loop->soundTransform().volume, 1);
  EXPECT_TRUE(loop->playing());
  h.runtime().activate();
  h.tick();

  // The back button stops it; entering again starts it again from its start.
  touch("GOLV4fr1");
  EXPECT_FALSE(loop->playing());
  touchAll({"optionsBut", "valikud.mySoundFX", "optionsBut"});  // effects off again
  touch("GOLV4fr17");
  auto again = h.mt().myFXChanLV4;
  EXPECT_NE(again, loop);
  EXPECT_TRUE(again->playing());
  EXPECT_EQ(again->soundTransform().volume, 0);  // started with the transform of the moment

  // Leaving through the options panel stops it too.
  touchAll({"optionsBut", "valikud.goTo"});
  EXPECT_EQ(h.label(), "menuScreen");
  EXPECT_FALSE(again->playing());
}

TEST_F(Level04Test, FireGoesOutOnlyForTheCupOfWaterAndGivesTheKeyOnTheNextTouch) {
  enter();
  takeMatches();
  takeCup();
  // The burning fire ignores a touch without a selection, and the empty cup.
  touchAll({"GOLV4fr17", asi(2)});
  h.heard();
  touch("LV4tuli");
  EXPECT_TRUE(h.heard().empty());
  touchAll({asi(5), "LV4tuli"});
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(fire(), 1);
  EXPECT_EQ(slot(5), 2);
  EXPECT_EQ(selected(), 5);
  EXPECT_TRUE(fireChannel().playing());
  touchAll({asi(5), "GOLV4fr1"});  // deselected again
  fillCup();
  EXPECT_EQ(slot(5), 3);

  touchAll({"GOLV4fr17", asi(5)});
  auto loop = h.mt().myFXChanLV4;
  h.soundEvents();
  touch("LV4tuli");
  // The loop stops before hots plays.
  auto events = h.soundEvents();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].kind, rt::SoundEvent::Stop);
  EXPECT_EQ(events[0].className, "burning");
  EXPECT_EQ(events[1].kind, rt::SoundEvent::Play);
  EXPECT_EQ(events[1].className, "hots");
  EXPECT_FALSE(loop->playing());
  EXPECT_TRUE(level().LV4kustutatud);
  EXPECT_FALSE(level().LV4item3);
  EXPECT_EQ(fire(), 2);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(slot(3), 1);

  // Out, the room's fireplace shows the key in the ashes; the close-up too, silent.
  touch("GOLV4fr1");
  EXPECT_EQ(fireplace(), 2);
  h.heard();
  touch("GOLV4fr17");
  EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
  EXPECT_EQ(fire(), 2);

  touch("LV4tuli");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(fire(), 3);
  EXPECT_EQ(slot(3), 2);
  EXPECT_TRUE(level().LV4item3);
  EXPECT_EQ(h.mt().effektne->parent(), h.find("LV4kogum"));
  EXPECT_EQ(h.mt().effektne->x, h.find(asi(3))->x);
  touch("LV4tuli");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(fire(), 3);
  touchAll({"GOLV4fr1", "GOLV4fr17"});
  EXPECT_EQ(fire(), 3);
  EXPECT_FALSE(fireChannel().playing());
  touch("GOLV4fr1");
  EXPECT_EQ(fireplace(), 3);
}

TEST_F(Level04Test, WaterPlaceFillsTheSelectedCupOnce) {
  enter();
  touch("GOLV4fr3");
  h.heard();
  touch("GOLV4fr14");
  EXPECT_TRUE(h.heard().empty());
  touch("GOLV4fr1");
  takeCup();
  touch("GOLV4fr3");
  // The cup not selected: nothing.
  h.heard();
  touch("GOLV4fr14");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(5), 2);

  touchAll({asi(5), "GOLV4fr14"});
  EXPECT_EQ(h.label(), "LV4fr3");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "pouring"}));
  EXPECT_TRUE(level().LV4vesiKlaas);
  EXPECT_EQ(slot(5), 3);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find(asi(5))->x);

  // Filled: the cup of water selected again takes no more.
  auto* sparkle = h.mt().effektne.get();
  touchAll({asi(5), "GOLV4fr14"});
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(slot(5), 3);
  EXPECT_EQ(selected(), 5);
  EXPECT_EQ(h.mt().effektne.get(), sparkle);
}

// The lit candle lands in the slot touched second, and lights the cabinet
// from there; afterwards both slots are spent.
struct CandleOrder {
  int first, second;
};
void PrintTo(const CandleOrder& o, std::ostream* os) { *os << "slot " << o.first << " then " << o.second; }

class Level04Candle : public Level04Test, public ::testing::WithParamInterface<CandleOrder> {};

TEST_P(Level04Candle, LitInTheSlotTouchedSecondLightsTheCabinet) {
  const auto [first, second] = GetParam();
  toCabinetKey();
  unlockCabinet();
  touch("GOLV4fr7");
  EXPECT_EQ(h.label(), "LV4fr7");
  // The unlit candle or the matches alone do nothing to the dark.
  touch(asi(first));
  h.heard();
  touch("GOLV4fr8");
  EXPECT_EQ(h.label(), "LV4fr7");
  EXPECT_TRUE(h.heard().empty());

  touch(asi(second));
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(second), 3);
  EXPECT_EQ(slot(first), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find(asi(second))->x);
  EXPECT_FALSE(level().LV4valgustatud);
  // The spent slot takes no selection.
  touch(asi(first));
  EXPECT_TRUE(h.heard().empty());
  // Not selected, the lit candle does nothing either.
  touch("GOLV4fr8");
  EXPECT_EQ(h.label(), "LV4fr7");

  touchAll({asi(second), "GOLV4fr8"});
  EXPECT_EQ(h.label(), "LV4fr8");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "torch"}));
  EXPECT_TRUE(level().LV4valgustatud);
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(slot(4), 4);
  EXPECT_EQ(selected(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, Level04Candle, ::testing::Values(CandleOrder{2, 4}, CandleOrder{4, 2}));

TEST_F(Level04Test, CandleAndMatchesCombineOnlyWhenBothAreThere) {
  enter();
  takeCandle();
  // The candle selected, the matches not yet taken: slot 2 does nothing.
  touch(asi(4));
  h.heard();
  touch(asi(2));
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(selected(), 4);
  // Another item in between: the selection moves, nothing combines.
  takeCup();
  touchAll({asi(5), asi(4)});
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(selected(), 4);
  touch(asi(4));
  EXPECT_EQ(selected(), 0);
  h.heard();
  // The matches selected, then touched again: deselected, not combined.
  takeMatches();
  touchAll({asi(2), asi(2)});
  EXPECT_EQ(h.heard(), (Sounds{"collectItem", "valikItem", "valikItemBC"}));
  EXPECT_EQ(slot(2), 2);
  EXPECT_EQ(slot(4), 2);
}

TEST_F(Level04Test, SmallCabinetLockSaysLockedToAnythingButItsKey) {
  toCabinetKey();
  touchAll({"GOLV4fr4", "GOLV4fr5"});
  h.heard();
  touch("GOLV4fr6");
  EXPECT_EQ(h.label(), "LV4fr5");
  EXPECT_EQ(h.heard(), (Sounds{"locked"}));
  touchAll({asi(2), "GOLV4fr6"});
  EXPECT_EQ(h.label(), "LV4fr5");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "locked"}));
  EXPECT_EQ(selected(), 2);
  EXPECT_FALSE(level().LV4lukkAvatud);

  touchAll({asi(3), "GOLV4fr6"});
  EXPECT_EQ(h.label(), "LV4fr6");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "unlock"}));
  EXPECT_TRUE(level().LV4lukkAvatud);
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(selected(), 0);
}

TEST_F(Level04Test, ExitDoorTakesOnlyTheSelectedKeyAndTheRoomStaysOpen) {
  toDoorKey();
  EXPECT_EQ(h.label(), "LV4fr9");
  touchAll({"GOLV4fr1", "GOLV4fr10"});
  EXPECT_EQ(h.label(), "LV4fr10");
  h.heard();
  touch("GOLV4fr11");
  EXPECT_EQ(h.frame(), 66);
  EXPECT_TRUE(h.heard().empty());
  touchAll({asi(1), "GOLV4fr11"});
  EXPECT_EQ(h.frame(), 67);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "keyPut"}));
  touch(asi(1));
  EXPECT_TRUE(h.heard().empty());
  touch("GOLV4fr1");
  EXPECT_EQ(h.label(), "LV4fr2");
  // The exit room: only the door; the fireplace cold, the matches gone.
  EXPECT_EQ(fireplace(), 3);
  EXPECT_FALSE(visible("LV4tikud"));
  for (const char* gone : {"GOLV4fr3", "GOLV4fr4", "GOLV4fr12", "GOLV4fr15", "GOLV4fr17"}) cannotTouch(gone);

  // Played again, the level starts over.
  touch("GOLV4fr10");
  EXPECT_EQ(h.label(), "lefkalv5");
  touchAll({"optionsBut", "valikud.levInside", "levels.lv4"});
  EXPECT_EQ(h.label(), "lefkalv4");
  EXPECT_TRUE(level().kasInstallitud);
  EXPECT_FALSE(level().LV4item1);
  EXPECT_FALSE(level().LV4kustutatud);
  EXPECT_TRUE(visible("LV4tikud"));
  EXPECT_EQ(fireplace(), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
}

// Leaving through the options panel, from a room view, a close-up or the
// fireplace: the view's clean-up and the uninstall; the next visit is new.
struct Leave {
  const char* button;
  const char* label;
};
void PrintTo(const Leave& l, std::ostream* os) { *os << l.button; }

class Level04Leave : public Level04Test, public ::testing::WithParamInterface<Leave> {};

TEST_P(Level04Leave, FromAnyViewStartsTheLevelOver) {
  const Leave p = GetParam();
  const bool home = std::string(p.label) == "menuScreen";
  enter();
  const std::vector<std::vector<std::string>> routes = {
      {}, {"GOLV4fr17"}, {"GOLV4fr4", "GOLV4fr5"}, {"GOLV4fr15", "GOLV4fr16"}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.empty() ? "room" : route.back());
    takeMatches();
    for (const auto& t : route) touch(t);
    touchAll({"optionsBut", p.button});
    EXPECT_EQ(h.label(), p.label);
    EXPECT_FALSE(level().kasInstallitud);
    EXPECT_FALSE(fireChannel().playing());
    if (home) touch("levButton");
    touch("levels.lv4");
    EXPECT_EQ(h.label(), "lefkalv4");
    EXPECT_FALSE(level().LV4item2);
    EXPECT_FALSE(level().LV4item4);
    EXPECT_TRUE(visible("LV4tikud"));
    for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, Level04Leave,
                         ::testing::Values(Leave{"valikud.goTo", "menuScreen"},
                                           Leave{"valikud.levInside", "selectScreen"}));

TEST_F(Level04Test, ReturningToTheFirstRoomViewDoesNotInstallAgain) {
  enter();
  h.trace();
  touchAll({"GOLV4fr12", "GOLV4fr1", "GOLV4fr17", "GOLV4fr1"});
  EXPECT_EQ(h.label(), "lefkalv4");
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 4 OLEMAS"), 0);
  EXPECT_TRUE(h.mt().hetkeUninstall);
  // One touch of a slot runs its handler once: one listener each (the census also says so).
  takeMatches();
  h.heard();
  touch(asi(2));
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
}

TEST_F(Level04Test, LibraryClassesBackTheSlotsAndTheFire) {
  enter();
  EXPECT_NE(h.find<levels::level04::asi1_4_97>("LV4asi1"), nullptr);
  EXPECT_NE(h.find<levels::level04::asi2_4_96>("LV4asi2"), nullptr);
  EXPECT_NE(h.find<levels::level04::asi3_4_98>("LV4asi3"), nullptr);
  EXPECT_NE(h.find<levels::level04::asi4_4_93>("LV4asi4"), nullptr);
  EXPECT_NE(h.find<levels::level04::asi5_4_95>("LV4asi5"), nullptr);
  EXPECT_EQ(&h.find<levels::level04::asi3_4_98>("LV4asi3")->LV4valgus3(), h.find("LV4asi3.LV4valgus3"));
  EXPECT_NE(h.find<levels::level04::Symbol10_107>("LV4tuli_big"), nullptr);
  // The fire stands still on its first frame until moved.
  tick(5);
  EXPECT_EQ(fireplace(), 1);
  clip("LV4tuli_big").play();
  tick(3);
  EXPECT_EQ(fireplace(), 1);
  for (int f = 56; f <= 73; ++f) EXPECT_TRUE(h.root().hasFrameScript(f - 1)) << "frame " << f;
}

}  // namespace
}  // namespace level4_test
