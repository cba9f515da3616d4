// Level 1 through the game harness: views and their listeners, the room
// state, the life cycle, the inventory and the safe's keypad.
#include <gtest/gtest.h>

#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level1_fixture.hpp"

namespace level_test {
namespace {

using Sounds = std::vector<std::string>;

using Level1 = Level1Test;

// --- views and navigation ---------------------------------------------------------

// Every view, every hotspot: the census after each touch checks that only the
// view shown has listeners; the frames check where each touch leads.
TEST_F(Level1, WalkThroughEveryViewLeavesOnlyTheViewsListeners) {
  struct Move {
    const char* touch;
    int frame;
  };
  enter();
  EXPECT_EQ(h.frame(), 4);
  const std::vector<Move> moves{
      {"GOlv1fr4", 7},     {"GOlv1fr5", 8},      {"GOlv1fr4_bk", 7},  {"GOlv1fr1", 4},   {"GOlv1fr11", 14},
      {"GOlv1fr12", 14},   {"GOlv1fr1", 4},      {"GOlv1fr13", 16},   {"GOlv1fr14", 16}, {"GOlv1fr1", 4},
      {"GOlv1fr8", 11},    {"GOlv1fr9", 12},     {"GOlv1fr8_bk", 11}, {"GOlv1fr9", 12},  {"GOlv1fr10", 13},
      {"GOlv1fr8_bk2", 11}, {"GOlv1fr9", 13},    {"GOlv1fr1", 4},     {"GOlv1fr13", 16}, {"LV1asi2", 16},
      {"GOlv1fr14", 17},   {"GOlv1fr1", 5},      {"GOlv1fr13", 17},   {"GOlv1fr15", 18}, {"GOlv1fr1", 5},
      {"GOlv1fr13", 18},   {"GOlv1fr1", 5},      {"GOlv1fr8", 11},    {"GOlv1fr1", 5},   {"GOlv1fr11", 14},
      {"GOlv1fr1", 5},     {"GOlv1fr4", 7},      {"GOlv1fr5", 8},     {"seif", 8},       {"kalkulaator.nm3", 8},
      {"kalkulaator.nm2", 8}, {"kalkulaator.nm6", 8}, {"kalkulaator.nm5", 9}, {"GOlv1fr5_bk", 8},
      {"seif", 8},         {"kalkulaator.cSule", 8}, {"GOlv1fr1", 5}, {"GOlv1fr4", 7},     {"GOlv1fr5", 8},   {"seif", 8},
      {"kalkulaator.nm3", 8}, {"kalkulaator.nm2", 8}, {"kalkulaator.nm6", 8}, {"kalkulaator.nm5", 9},
      {"LV1voti1", 10},    {"GOlv1fr6_bk", 8},   {"seif", 8},         {"kalkulaator.nm3", 8},
      {"kalkulaator.nm2", 8}, {"kalkulaator.nm6", 8}, {"kalkulaator.nm5", 10}, {"GOlv1fr1", 5},
      {"GOlv1fr11", 14},   {"LV1asi1", 14},      {"GOlv1fr12", 15},   {"GOlv1fr1", 6},   {"GOlv1fr11", 19},
  };
  for (const Move& m : moves) {
    touch(m.touch);
    ASSERT_EQ(h.frame(), m.frame) << "after touching " << m.touch;
  }
  EXPECT_EQ(h.label(), "lefkalv2");
}

// The back button of every close-up returns to the room view of the state at
// the moment of the touch.
TEST_F(Level1, BackButtonsReturnToTheRoomOfTheCurrentState) {
  enter();
  for (const char* go : {"GOlv1fr4", "GOlv1fr8", "GOlv1fr11", "GOlv1fr13"}) {
    touchAll({go, "GOlv1fr1"});
    EXPECT_EQ(h.label(), "lefkalv1") << "back from " << go;
  }
  takeApple();
  touchAll({"GOlv1fr8", "GOlv1fr9"});  // the fridge, open and empty
  h.heard();
  touch("GOlv1fr1");
  EXPECT_EQ(h.label(), "lefkalv1");
  EXPECT_EQ(h.heard(), (Sounds{"walkBak", "sulge_kylmik"}));

  // Apple on the scales: the room's second state, whichever close-up.
  touchAll({"GOlv1fr13", "LV1asi2", "GOlv1fr14"});
  touch("GOlv1fr1");
  EXPECT_EQ(h.label(), "lv1fr2");
  for (const char* go : {"GOlv1fr4", "GOlv1fr8", "GOlv1fr11", "GOlv1fr13"}) {
    touchAll({go, "GOlv1fr1"});
    EXPECT_EQ(h.label(), "lv1fr2") << "back from " << go;
  }
}

TEST_F(Level1, ScalesFromTheSecondRoomShowTheNoteUntilItIsTaken) {
  enter();
  takeApple();
  appleOnScales();
  touch("GOlv1fr13");
  EXPECT_EQ(h.label(), "lv1fr14");
  touchAll({"GOlv1fr15", "GOlv1fr1", "GOlv1fr13"});
  EXPECT_EQ(h.label(), "lv1fr15");
}

TEST_F(Level1, TheKeyInTheDoorOpensTheExitRoomWithOnlyTheExit) {
  toOpenSafe();
  touchAll({"LV1voti1", "GOlv1fr1", "GOlv1fr11"});
  // Not selected: the lock does nothing.
  h.heard();
  touch("GOlv1fr12");
  EXPECT_EQ(h.frame(), 14);
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV1asi1", "GOlv1fr12"});
  EXPECT_EQ(h.frame(), 15);
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(light(1), 1);
  h.heard();
  touch("GOlv1fr1");
  EXPECT_EQ(h.label(), "lv1fr3");
  EXPECT_EQ(h.heard(), (Sounds{"walkBak", "uksAvaneb"}));
}

// --- life cycle -------------------------------------------------------------------------

TEST_F(Level1, InstallsOncePerVisitAndTheExitUninstalls) {
  enter();
  auto lines = h.trace();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LEVEL 1 OLEMAS"), 1);
  EXPECT_EQ(publisher::gameconfig::levelnum, 1);
  EXPECT_TRUE(level().kasInstallitud);

  // Back to the first view from a close-up: no new install, the state stays.
  takeApple();
  touchAll({"GOlv1fr4", "GOlv1fr1"});
  lines = h.trace();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LEVEL 1 OLEMAS"), 0);
  EXPECT_EQ(slot(2), 2);
  EXPECT_TRUE(level().LV1item2);

  // Through the exit door: the level is left and uninstalled.
  touchAll({"GOlv1fr13", "LV1asi2", "GOlv1fr14", "GOlv1fr1"});
  touchAll({"GOlv1fr13", "GOlv1fr15", "GOlv1fr1", "GOlv1fr4", "GOlv1fr5", "seif"});
  type("3265");
  touchAll({"LV1voti1", "GOlv1fr1", "GOlv1fr11", "LV1asi1", "GOlv1fr12", "GOlv1fr1"});
  h.heard();
  h.trace();
  touch("GOlv1fr11");
  EXPECT_EQ(h.label(), "lefkalv2");
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  lines = h.trace();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "contentevent_admob_fullscreen_show"), lines.end());
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_EQ(publisher::gameconfig::levelnum, 1);
}

// Level 1 is open from the first start: its unlock step writes nothing, and
// the defaults of the start-up frame stay unflushed.
TEST_F(Level1, FirstEntryOfAnOpenLevelWritesNothing) {
  enter();
  EXPECT_EQ(h.mt().numberOfButtons, 2);
  EXPECT_FALSE(h.storedOnDisk("zozarede").has("levelsUnlocked"));
}

// Entered while the unlock mark is below it, level 1 records itself once,
// with a flush, and never again during the visit.
TEST_F(Level1, UnlockStepWritesAndFlushesOnceOnFirstEntry) {
  touch("levButton");
  h.mt().numberOfButtons = 1;
  h.store("zozarede")->data.set("levelsUnlocked", 1);
  touch("levels.lv1");
  ASSERT_EQ(view(), 1);
  EXPECT_EQ(h.mt().numberOfButtons, 2);
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 2);

  // Anything written now without a flush stays off the disk: the first view
  // entered again flushes nothing.
  h.store("zozarede")->data.set("probe", 1);
  touchAll({"GOlv1fr8", "GOlv1fr1", "GOlv1fr13", "GOlv1fr1"});
  EXPECT_FALSE(h.storedOnDisk("zozarede").has("probe"));
  EXPECT_EQ(h.mt().numberOfButtons, 2);
}

// Leaving through the options panel, from a plain view or from the keypad
// with its watcher, and playing again: the level starts from its reset state.
struct Leave {
  const char* button;
  const char* screen;
  bool fromKeypad;
};
void PrintTo(const Leave& l, std::ostream* os) { *os << l.button << (l.fromKeypad ? " from the keypad" : ""); }
class Level1Leave : public Level1Test, public ::testing::WithParamInterface<Leave> {};

TEST_P(Level1Leave, ASecondVisitStartsFromTheResetState) {
  const Leave& p = GetParam();
  enter();
  takeApple();
  appleOnScales();
  takeNote();
  touch("LV1asi3");  // the note unfolded and selected
  if (p.fromKeypad) {
    toKeypad();
    type("32");
  }
  std::vector<std::shared_ptr<rt::DisplayObject>> slots;  // the bar's clips of this visit
  for (int s = 1; s <= 5; ++s) slots.push_back(h.find("LV1asi" + std::to_string(s))->shared_from_this());
  touchAll({"optionsBut", p.button});
  EXPECT_EQ(h.label(), p.screen);
  EXPECT_FALSE(level().kasInstallitud);
  for (const auto& old : slots) EXPECT_FALSE(old->hasEventListener(rt::MouseEvent::MOUSE_DOWN)) << old->name;
  h.tick(3);
  checkCensus("ticks after leaving");  // no watcher left behind

  if (std::string(p.screen) == "selectScreen") touch("levels.lv1");
  else enter();
  ASSERT_EQ(view(), 1);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1) << "slot " << s;
    EXPECT_EQ(light(s), 1) << "slot " << s;
  }
  EXPECT_EQ(clip("LV1kogum").numChildren(), 0u);  // no sparkles
  const auto& l = level();
  EXPECT_FALSE(l.LV1item1 || l.LV1item2 || l.LV1item3 || l.LV1kaalud || l.LV1votiSees || l.LV1ounVoetud);
  touchAll({"GOlv1fr8", "GOlv1fr9"});
  EXPECT_EQ(h.label(), "lv1fr9");  // the apple is back in the fridge
  touchAll({"GOlv1fr1", "GOlv1fr13"});
  EXPECT_EQ(h.label(), "lv1fr13");  // and the scales are empty
  touchAll({"GOlv1fr1", "GOlv1fr4", "GOlv1fr5", "seif"});
  EXPECT_EQ(display(), "");
}

INSTANTIATE_TEST_SUITE_P(OptionsPanel, Level1Leave,
                         ::testing::Values(Leave{"valikud.goTo", "menuScreen", false},
                                           Leave{"valikud.levInside", "selectScreen", true}));

// --- inventory --------------------------------------------------------------------------

TEST_F(Level1, PickingUpTheAppleSparklesOnceOverItsSlot) {
  enter();
  touchAll({"GOlv1fr8", "GOlv1fr9"});
  h.heard();
  touch("GOlv1fr10");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(h.frame(), 13);
  EXPECT_EQ(slot(2), 2);
  auto& bar = clip("LV1kogum");
  ASSERT_EQ(bar.numChildren(), 1u);
  auto& sparkle = bar.getChildAt(0);
  EXPECT_EQ(sparkle.className, "siuh");
  EXPECT_EQ(&sparkle, static_cast<rt::DisplayObject*>(h.mt().effektne.get()));
  EXPECT_EQ(sparkle.x, clip("LV1asi2").x);
  EXPECT_EQ(sparkle.y, clip("LV1asi2").y);
}

TEST_F(Level1, SelectingDeselectingAndSlotsThatDoNothing) {
  enter();
  takeApple();
  h.heard();
  touch("LV1asi2");
  EXPECT_EQ(light(2), 2);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  touch("LV1asi2");
  EXPECT_EQ(light(2), 1);
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));

  // Empty slots do nothing and keep the selection.
  touch("LV1asi2");
  h.heard();
  for (const char* empty : {"LV1asi1", "LV1asi3", "LV1asi4", "LV1asi5"}) touch(empty);
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(light(2), 2);

  // The apple on the scales: used up, deselected, and dead to touches.
  touchAll({"GOlv1fr13", "GOlv1fr14"});
  EXPECT_EQ(slot(2), 4);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(light(s), 1);
  h.heard();
  touch("LV1asi2");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(light(2), 1);
}

TEST_F(Level1, TheScalesTakeTheAppleOnlyWhileItIsSelected) {
  enter();
  takeApple();
  touch("GOlv1fr13");
  h.heard();
  touch("GOlv1fr14");
  EXPECT_EQ(h.frame(), 16);
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(2), 2);
  touchAll({"LV1asi2", "GOlv1fr14"});
  EXPECT_EQ(h.frame(), 17);
  EXPECT_EQ(slot(2), 4);
  EXPECT_TRUE(level().LV1kaalud);
}

TEST_F(Level1, TheNoteUnfoldsAndFoldsAgain) {
  enter();
  takeApple();
  appleOnScales();
  takeNote();
  EXPECT_EQ(slot(3), 2);
  h.heard();
  touch("LV1asi3");
  EXPECT_EQ(slot(3), 3);
  EXPECT_EQ(light(3), 2);
  EXPECT_NE(clip("LV1asi3").frameText().find("3265"), std::string::npos);
  EXPECT_NE(h.find("LV1asi3.LV1lipakas"), nullptr);
  touch("LV1asi3");
  EXPECT_EQ(slot(3), 2);
  EXPECT_EQ(light(3), 1);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItem"}));
}

// --- the safe's keypad ----------------------------------------------------------------------

// On the safe's view, with the panel still closed.
class Keypad : public Level1Test {
 protected:
  void SetUp() override {
    enter();
    touchAll({"GOlv1fr4", "GOlv1fr5"});
    h.heard();
  }
  std::string& vastus() { return level().keypad.vastus; }
};

TEST_F(Keypad, TheSafeOpensAnEmptyPanel) {
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(vastus(), "");
  touch("seif");
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(display(), "");
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus"}));
}

TEST_F(Keypad, DigitsBeepUpToFourAndAFifthIsRefused) {
  touch("seif");
  type("1234");
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus", "beep", "beep", "beep", "beep"}));
  EXPECT_EQ(display(), "1234");
  touch("kalkulaator.nm5");
  EXPECT_EQ(h.heard(), (Sounds{"negative"}));
  EXPECT_EQ(display(), "1234");
  EXPECT_EQ(vastus(), "1234");
  h.tick(3);  // a wrong code gets no answer
  EXPECT_EQ(h.frame(), 8);
  EXPECT_TRUE(h.heard().empty());
}

TEST_F(Keypad, DeleteRemovesTheLastDigitAndBeepsOnAnEmptyEntry) {
  touch("seif");
  type("12C");
  EXPECT_EQ(display(), "1");
  EXPECT_EQ(vastus(), "1");
  type("CC");
  EXPECT_EQ(display(), "");
  EXPECT_EQ(vastus(), "");
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus", "beep", "beep", "beep", "beep", "beep"}));
}

class KeypadClose : public Keypad, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeypadClose, EitherCloseKeyHidesThePanelAndEmptiesTheEntry) {
  touch("seif");
  type("12");
  h.heard();
  touch(std::string("kalkulaator.") + GetParam());
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(display(), "");
  EXPECT_EQ(vastus(), "");
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus"}));
  touch("seif");
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(display(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeypadClose, ::testing::Values("cSule", "cTagasi"));

TEST_F(Keypad, TheCodeWithoutTheNoteLeavesTheSafeShut) {
  touch("seif");
  type("3265");
  h.tick(5);
  checkCensus("ticks");  // the watcher keeps watching
  EXPECT_EQ(h.frame(), 8);
  EXPECT_TRUE(panelShown());
  auto heard = h.heard();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "safeDoor"), 0);
}

TEST_F(Keypad, LeavingKeepsTheEntryUntilTheViewIsEnteredAgain) {
  touch("seif");
  type("32");
  touch("GOlv1fr4_bk");
  EXPECT_EQ(vastus(), "32");
  touch("GOlv1fr5");
  EXPECT_EQ(vastus(), "");
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(display(), "");
}

// With the note taken.
class Safe : public Level1Test {
 protected:
  void SetUp() override {
    enter();
    takeApple();
    appleOnScales();
    takeNote();
    touch("LV1asi3");  // unfolded and selected while typing
    toKeypad();
    h.heard();
  }
};

TEST_F(Safe, TheCodeOpensTheSafeOnTheTickAfterTheLastDigit) {
  type("326");
  EXPECT_EQ(h.runtime().touch("kalkulaator.nm5"), rt::TouchResult::Ok);
  EXPECT_EQ(h.frame(), 8);
  h.tick();
  checkCensus("the tick after the code");
  EXPECT_EQ(h.frame(), 9);
  EXPECT_EQ(h.heard(), (Sounds{"beep", "beep", "beep", "beep", "safeDoor"}));
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(light(3), 1);
}

TEST_F(Safe, ACorrectedEntryOpensTheSafe) {
  type("3266C5");
  EXPECT_EQ(h.frame(), 9);
}

TEST_F(Safe, ClosedAgainItOpensOntoTheKeyOrOntoTheEmptySafe) {
  type("3265");
  touch("GOlv1fr5_bk");  // the key still inside
  EXPECT_EQ(h.label(), "lv1fr5");
  EXPECT_EQ(display(), "");
  touch("seif");
  type("3265");
  EXPECT_EQ(h.frame(), 9);
  EXPECT_EQ(slot(3), 4);

  touch("LV1voti1");
  EXPECT_EQ(h.label(), "lv1fr7");
  touch("GOlv1fr6_bk");
  touch("seif");
  type("3265");
  EXPECT_EQ(h.label(), "lv1fr7");
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(slot(1), 2);
}

}  // namespace
}  // namespace level_test
