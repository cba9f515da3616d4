// Level 9 through the game harness on the shared level fixture: the
// walk-through, the install, the slots and the two papers, the room states
// and their back buttons, the code box and its screws, the cabinet's letter
// lock, the drawer, the record player, the bookcase and the door.
#include <gtest/gtest.h>

#include "levels/level09/clips.hpp"
#include "levels/level09/level09.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "shell/main_timeline.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

using levelfix::Census;
using Sounds = std::vector<std::string>;
using levels::Level09;

Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    v[1] = {{"GOLV9fr16", 1}, {"GOLV9fr18", 1}, {"GOLV9fr20", 1}, {"GOLV9fr14", 1},
            {"GOLV9fr11", 1}, {"GOLV9fr8", 1},  {"GOLV9fr7", 1},  {"GOLV9fr3", 1}};
    v[2] = v[1];
    v[3] = {{"GOLV9fr14", 1}};
    v[4] = {{"GOLV9fr1", 1}, {"LV9nu1_2", 1}, {"LV9nu2_2", 1}, {"LV9nu3_2", 1},
            {"LV9putNumber_2", 1}, {"LV9kastike_2", 1}, {"stage", 1}};
    v[5] = {{"GOLV9fr1", 1}, {"stage", 1}, {"LV9kr1", 1}, {"LV9kr2", 1}, {"LV9kr3", 1}, {"LV9kr4", 1}, {"GOLV9fr3_2", 1}};
    v[6] = {{"GOLV9fr1", 1}, {"GOLV9fr6", 1}, {"GOLV9fr3_3", 1}};
    v[7] = {{"GOLV9fr1", 1}, {"GOLV9fr3_4", 1}};
    v[8] = {{"GOLV9fr1", 1}};
    v[9] = {{"GOLV9fr1", 1}, {"GOLV9fr9", 1}};
    v[10] = {{"GOLV9fr1", 1}, {"GOLV9fr8_2", 1}, {"GOLV9fr10", 1}};
    v[11] = {{"GOLV9fr1", 1}, {"GOLV9fr8_3", 1}};
    v[12] = {{"GOLV9fr1", 1}, {"LV9putNumber", 1}, {"LV9kastike", 1}, {"stage", 1}};
    for (int n = 1; n <= 7; ++n) v[12]["LV9nu" + std::to_string(n)] = 1;
    v[13] = {{"GOLV9fr1", 1}, {"GOLV9fr13", 1}};
    v[14] = {{"GOLV9fr1", 1}};
    v[15] = {{"GOLV9fr1", 1}, {"GOLV9fr15", 1}};
    v[16] = {{"GOLV9fr1", 1}};
    v[17] = {{"GOLV9fr1", 1}, {"GOLV9fr17", 1}};
    v[18] = {{"GOLV9fr1", 1}, {"LV9ese5", 1}};
    v[19] = {{"GOLV9fr1", 1}, {"GOLV9fr19", 1}};
    v[20] = {{"GOLV9fr1", 1}, {"LV9ese4", 1}};
    v[21] = {{"GOLV9fr1", 1}};
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level9() {
  levelfix::LevelSpec s;
  s.n = 9;
  s.firstFrame = 164;
  s.lastFrame = 184;
  s.prefixes = {"GOLV9", "LV9", "kast_big"};
  s.viewListeners = viewListeners;
  return s;
}

class Level09Test : public levelfix::LevelTest {
 protected:
  Level09Test() : LevelTest(level9()) {}

  Level09& level() { return dynamic_cast<Level09&>(*h.mt().level(9)); }
  std::string slotName(int s) { return "LV9asi" + std::to_string(s); }
  /// Steps a wheel from frame 1 to frame f.
  void setWheel(const std::string& wheel, int f) { touchTimes(wheel, f - 1); }

  // --- routes of the walk-through, each from a room view back to a room view ------------------------
  void takeRecord() { touchAll({"GOLV9fr8", "GOLV9fr9", "GOLV9fr10", "GOLV9fr1"}); }
  /// The record on the player; stays in view 20.
  void placeRecord() { touchAll({"GOLV9fr18", slotName(2), "GOLV9fr19"}); }
  void takePaper4() { touchAll({"LV9ese4", "GOLV9fr1"}); }
  void takePaper5() { touchAll({"GOLV9fr16", "GOLV9fr17", "LV9ese5", "GOLV9fr1"}); }
  void bothPapers() {
    takeRecord();
    placeRecord();
    takePaper4();
    takePaper5();
  }
  /// From a room view: the lock's panel opened and the word set.
  void spellVictory() {
    touchAll({"GOLV9fr11", "LV9kastike"});
    for (int n = 1; n <= 7; ++n) setWheel("LV9nu" + std::to_string(n), Level09::lockCode[n - 1]);
  }
  /// From a room view: the screwdriver taken, back in the room.
  void takeScrewdriver() {
    spellVictory();
    touchAll({"GOLV9fr13", "GOLV9fr1"});
  }
  /// From view 1: the box's code entered; the box opens to view 5.
  void openBox() {
    touchAll({"GOLV9fr3", "LV9kastike_2"});
    for (int n = 1; n <= 3; ++n) setWheel("LV9nu" + std::to_string(n) + "_2", Level09::boxCode[n - 1]);
  }
  void unscrewAll() { touchAll({slotName(3), "LV9kr1", "LV9kr2", "LV9kr3", "LV9kr4"}); }
  /// From view 1 with both papers in hand to view 7, the key taken.
  void toKey() {
    takeScrewdriver();
    openBox();
    unscrewAll();
    touch("GOLV9fr6");
  }
};

TEST_F(Level09Test, WalkThroughToLevel10) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv9");
  EXPECT_EQ(publisher::gameconfig::levelnum, 9);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 9 OLEMAS"), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(selected(), 0);
  h.heard();

  // The record from the drawer.
  touchAll({"GOLV9fr8", "GOLV9fr9"});
  EXPECT_EQ(view(), 10);
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "liiguta_midagi"}));
  touch("GOLV9fr10");
  EXPECT_EQ(view(), 11);
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(2), 2);
  EXPECT_EQ(h.mt().effektne->parent(), h.find("LV9kogum"));
  EXPECT_EQ(h.mt().effektne->x, h.find("LV9asi2")->x);
  touch("GOLV9fr1");
  EXPECT_EQ(h.label(), "lefkalv9");
  EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));

  // On the record player: the first paper.
  placeRecord();
  EXPECT_EQ(h.label(), "LV9fr19");
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "putPlace", "vinylStart"}));
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(selected(), 0);
  touch("LV9ese4");
  EXPECT_EQ(view(), 20);
  EXPECT_FALSE(visible("LV9ese4"));
  EXPECT_EQ(slot(4), 2);
  touch("GOLV9fr1");

  // Behind the book: the second paper.
  touchAll({"GOLV9fr16", "GOLV9fr17"});
  EXPECT_EQ(h.label(), "LV9fr17");
  touch("LV9ese5");
  EXPECT_FALSE(visible("LV9ese5"));
  EXPECT_EQ(slot(5), 2);
  touch("GOLV9fr1");

  // Matched, the papers spell VICTORY: the cabinet gives the screwdriver.
  h.heard();
  spellVictory();
  EXPECT_EQ(view(), 13);
  EXPECT_EQ(h.heard().back(), "openChest");
  touch("GOLV9fr13");
  EXPECT_EQ(view(), 14);
  EXPECT_EQ(slot(3), 2);
  EXPECT_EQ(slot(4), 4);
  EXPECT_EQ(slot(5), 4);
  touch("GOLV9fr1");

  // 951 opens the box; four screws; the key.
  openBox();
  EXPECT_EQ(h.label(), "LV9fr4");
  EXPECT_TRUE(level().LV9karpLahti);
  unscrewAll();
  EXPECT_EQ(h.label(), "LV9fr5");
  EXPECT_EQ(slot(3), 4);
  touch("GOLV9fr6");
  EXPECT_EQ(h.label(), "LV9fr6");
  EXPECT_EQ(slot(1), 2);
  touch("GOLV9fr1");
  EXPECT_EQ(h.label(), "LV9fr1");
  EXPECT_EQ(clip("kast_big").currentFrame(), 3);

  // The door.
  touchAll({"GOLV9fr14", slotName(1)});
  h.heard();
  touch("GOLV9fr15");
  EXPECT_EQ(view(), 16);
  EXPECT_EQ(h.heard(), (Sounds{"keyPut"}));
  EXPECT_EQ(slot(1), 4);
  touch("GOLV9fr1");
  EXPECT_EQ(h.label(), "LV9fr2");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  touch("GOLV9fr14");
  EXPECT_EQ(h.heard().front(), "levComp");
  EXPECT_EQ(h.label(), "lefkalv10");
  EXPECT_FALSE(level().kasInstallitud);
}

TEST_F(Level09Test, ComingBackToTheFirstViewKeepsTheStateAndLeavingResetsIt) {
  enter();
  takeRecord();
  EXPECT_TRUE(level().LV9item2);
  h.trace();
  touchAll({"GOLV9fr7", "GOLV9fr1"});  // the census would see a second slot listener
  EXPECT_TRUE(level().LV9item2);
  EXPECT_EQ(slot(2), 2);
  EXPECT_TRUE(h.trace().empty());

  // Leaving from a puzzle view with its watcher takes every listener along.
  touchAll({"GOLV9fr11", "optionsBut", "valikud.goTo"});
  EXPECT_EQ(view(), 0);
  enter();
  EXPECT_FALSE(level().LV9item2);
  EXPECT_EQ(slot(2), 1);
  EXPECT_EQ(selected(), 0);
}

// The movie's clips of this level stand still on frame 1 until the code moves them.
TEST_F(Level09Test, LibraryClipsStandStillOnTheirFirstFrame) {
  enter();
  tick(5);
  auto* slot1 = h.find<levels::level09::asi1_9_168>("LV9asi1");
  ASSERT_NE(slot1, nullptr);
  EXPECT_EQ(slot1->currentFrame(), 1);
  EXPECT_EQ(slot1->LV9valgus1().currentFrame(), 1);
  ASSERT_NE(h.find<levels::level09::asi5_9_172>("LV9asi5"), nullptr);
  ASSERT_NE(h.find<levels::level09::chhdcopy_178>("LV9ese4_big"), nullptr);
  touchAll({"GOLV9fr3", "LV9kastike_2"});
  tick(5);
  auto* wheel = h.find<levels::level09::kkdkdkcopy_186>("LV9nu1_2");
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->currentFrame(), 1);
  touchAll({"GOLV9fr1", "GOLV9fr11"});
  tick(5);
  auto* letter = h.find<levels::level09::kkdkdkcopy2_187>("LV9nu1_big");
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->currentFrame(), 1);
}

// --- slots and papers ---------------------------------------------------------------------------------------

TEST_F(Level09Test, EmptyAndUsedUpSlotsDoNothing) {
  enter();
  h.heard();
  for (int s = 1; s <= 5; ++s) touch(slotName(s));
  EXPECT_TRUE(h.heard().empty());
  takeRecord();
  placeRecord();
  h.heard();
  touch(slotName(2));
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_TRUE(h.heard().empty());
}

TEST_F(Level09Test, PapersUnfoldOneAtATime) {
  enter();
  takeRecord();
  placeRecord();
  takePaper4();
  takePaper5();
  h.heard();
  touch(slotName(4));
  EXPECT_EQ(h.heard(), (Sounds{"pabKrab", "valikItem"}));
  EXPECT_EQ(slot(4), 3);
  EXPECT_EQ(selected(), 4);
  // The folded paper is refused while the other is open.
  touch(slotName(5));
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(5), 2);
  EXPECT_EQ(selected(), 4);
  // Folding the first lets the second unfold.
  touch(slotName(4));
  EXPECT_EQ(h.heard(), (Sounds{"pabKrab", "valikItemBC"}));
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(selected(), 0);
  touch(slotName(5));
  EXPECT_EQ(slot(5), 3);
  EXPECT_EQ(selected(), 5);
}

// Selecting a tool turns the open paper's highlight off; the paper still
// folds at a touch, so the other paper can be read.
TEST_F(Level09Test, AnOpenPaperFoldsAfterAToolTookTheSelection) {
  enter();
  takeRecord();
  takePaper5();
  touch(slotName(5));
  EXPECT_EQ(slot(5), 3);
  h.heard();
  touch(slotName(2));
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(slot(5), 3);
  touch(slotName(5));
  EXPECT_EQ(h.heard(), (Sounds{"pabKrab", "valikItemBC"}));
  EXPECT_EQ(slot(5), 2);
  EXPECT_EQ(selected(), 2);
  touchAll({"GOLV9fr18", "GOLV9fr19"});
  takePaper4();
  touch(slotName(4));
  EXPECT_EQ(slot(4), 3);
}

TEST_F(Level09Test, TakingTheScrewdriverUsesUpBothPapersWhateverTheirForm) {
  enter();
  bothPapers();
  touch(slotName(5));  // unfolded and selected
  spellVictory();
  touch("GOLV9fr13");
  EXPECT_EQ(slot(4), 4);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(light(4), 1);
  EXPECT_EQ(light(5), 1);
  EXPECT_EQ(slot(3), 2);
  EXPECT_EQ(selected(), 0);
  h.heard();
  touchAll({slotName(4), slotName(5)});
  EXPECT_TRUE(h.heard().empty());
}

// --- room states and back buttons ---------------------------------------------------------------------------

TEST_F(Level09Test, CloseUpsReturnToTheRoomAsTheBoxWasLeft) {
  const std::vector<std::string> closeUps = {"GOLV9fr7", "GOLV9fr8", "GOLV9fr11", "GOLV9fr14",
                                             "GOLV9fr16", "GOLV9fr18", "GOLV9fr20"};
  auto tour = [&](const char* room) {
    SCOPED_TRACE(room);
    for (const auto& go : closeUps) {
      h.heard();
      touch(go);
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"})) << go;
      touch("GOLV9fr1");
      EXPECT_EQ(h.label(), room) << go;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"})) << go;
    }
  };
  enter();
  tour("lefkalv9");
  openBox();
  touch("GOLV9fr1");  // from view 5, the box left open
  EXPECT_EQ(h.label(), "LV9fr1");
  EXPECT_EQ(clip("kast_big").currentFrame(), 1);
  tour("LV9fr1");
  // From the open room the box leads straight inside; closing it and going back shows the closed room.
  touch("GOLV9fr3");
  EXPECT_EQ(h.label(), "LV9fr4");
  h.heard();
  touch("GOLV9fr3_2");
  EXPECT_EQ(h.label(), "LV9fr3");
  EXPECT_EQ(h.heard(), (Sounds{"openChest"}));
  EXPECT_FALSE(level().LV9uusVaartus);
  EXPECT_FALSE(visible("LV9nu1_2"));
  touch("GOLV9fr1");
  EXPECT_EQ(h.label(), "lefkalv9");
  tour("lefkalv9");
  // The solved box opens at a touch, the panel never shows again.
  touchAll({"GOLV9fr3", "LV9kastike_2"});
  EXPECT_EQ(h.label(), "LV9fr4");
}

TEST_F(Level09Test, TheBoxFollowsTheCompartmentFromBothRoomsAndFromItsCloseUp) {
  enter();
  bothPapers();
  takeScrewdriver();
  openBox();
  unscrewAll();
  ASSERT_EQ(h.label(), "LV9fr5");
  touch("GOLV9fr1");
  EXPECT_EQ(clip("kast_big").currentFrame(), 2);
  touch("GOLV9fr3");
  EXPECT_EQ(h.label(), "LV9fr5");
  touch("GOLV9fr3_3");
  h.heard();
  touch("LV9kastike_2");
  EXPECT_EQ(h.label(), "LV9fr5");
  EXPECT_EQ(h.heard(), (Sounds{"openChest"}));
  touch("GOLV9fr6");
  EXPECT_EQ(h.label(), "LV9fr6");
  touch("GOLV9fr3_4");
  touch("LV9kastike_2");
  EXPECT_EQ(h.label(), "LV9fr6");
  touch("GOLV9fr1");
  EXPECT_EQ(h.label(), "LV9fr1");
  EXPECT_EQ(clip("kast_big").currentFrame(), 3);
  touch("GOLV9fr3");
  EXPECT_EQ(h.label(), "LV9fr6");
}

TEST_F(Level09Test, TheDoorOpensOnlyToTheSelectedKeyAndLeadsToTheExitRoom) {
  enter();
  bothPapers();
  toKey();
  touchAll({"GOLV9fr1", "GOLV9fr14"});
  h.heard();
  touch("GOLV9fr15");
  EXPECT_EQ(view(), 15);
  EXPECT_TRUE(h.heard().empty());
  touchAll({slotName(1), "GOLV9fr15"});
  EXPECT_EQ(view(), 16);
  // The box is left open, yet the unlocked door goes to the exit room.
  EXPECT_TRUE(level().LV9uusVaartus);
  touch("GOLV9fr1");
  EXPECT_EQ(h.label(), "LV9fr2");
}

// --- the code box and its screws ------------------------------------------------------------------------------

TEST_F(Level09Test, BoxWheelsStepWithTheirTwinsAndOpenAtTheCode) {
  enter();
  touch("GOLV9fr3");
  for (const char* w : {"LV9nu1_2", "LV9nu2_2", "LV9nu3_2", "LV9putNumber_2"}) EXPECT_FALSE(visible(w)) << w;
  EXPECT_TRUE(visible("LV9nu1_2_big"));
  h.heard();
  touch("LV9kastike_2");
  EXPECT_EQ(h.heard(), (Sounds{"selectah"}));
  EXPECT_TRUE(visible("LV9nu1_2"));
  touchTimes("LV9nu1_2", 9);
  EXPECT_EQ(clip("LV9nu1_2").currentFrame(), 10);
  EXPECT_EQ(clip("LV9nu1_2_big").currentFrame(), 10);
  touch("LV9nu1_2");
  EXPECT_EQ(clip("LV9nu1_2").currentFrame(), 1);
  EXPECT_EQ(clip("LV9nu1_2_big").currentFrame(), 1);
  h.heard();
  touch("LV9putNumber_2");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_FALSE(visible("LV9nu1_2"));
  touch("LV9kastike_2");
  // A wrong code: nothing.
  touchTimes("LV9nu3_2", 2);
  setWheel("LV9nu1_2", 10);
  setWheel("LV9nu2_2", 6);
  EXPECT_EQ(view(), 4);
  EXPECT_FALSE(level().LV9karpLahti);
  h.heard();
  // The right one opens at the next tick, no confirming touch.
  touchTimes("LV9nu3_2", 9);
  EXPECT_EQ(view(), 5);
  Sounds want(9, "swis");
  want.push_back("openChest");
  EXPECT_EQ(h.heard(), want);
  EXPECT_TRUE(level().LV9karpLahti);
}

TEST_F(Level09Test, ScrewsAnswerOnlyTheScrewdriversHighlight) {
  enter();
  bothPapers();
  takeScrewdriver();
  openBox();
  h.heard();
  touch("LV9kr1");                                   // nothing selected
  touchAll({slotName(3), slotName(3), "LV9kr1"});  // the screwdriver deselected
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItemBC"}));
  EXPECT_EQ(clip("LV9kr1").currentFrame(), 1);
  EXPECT_FALSE(level().LV9k1);
  h.heard();
  touchAll({slotName(3), "LV9kr3", "LV9kr3", "LV9kr1"});
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "kruviK", "kruviK"}));
  EXPECT_EQ(selected(), 3);
  EXPECT_EQ(clip("LV9kr3").currentFrame(), 2);
  // Coming back shows the screws already out.
  touchAll({"GOLV9fr1", "GOLV9fr3"});
  EXPECT_EQ(h.label(), "LV9fr4");
  EXPECT_EQ(clip("LV9kr1").currentFrame(), 2);
  EXPECT_EQ(clip("LV9kr2").currentFrame(), 1);
  EXPECT_EQ(clip("LV9kr3").currentFrame(), 2);
  touch("LV9kr4");
  EXPECT_EQ(view(), 5);
  h.heard();
  touch("LV9kr2");
  EXPECT_EQ(view(), 6);
  EXPECT_EQ(h.heard(), (Sounds{"kruviK", "liiguta_midagi"}));
  EXPECT_TRUE(level().LV9kast);
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(selected(), 0);
}

// --- the cabinet's letter lock ----------------------------------------------------------------------------------

TEST_F(Level09Test, TheLockWantsBothPapersAndTheWord) {
  enter();
  h.heard();
  spellVictory();
  EXPECT_EQ(view(), 12);
  EXPECT_EQ(h.heard().back(), "swis");
  // The lock touched again while the panel shows.
  touch("LV9kastike");
  EXPECT_EQ(h.heard(), (Sounds{"selectah"}));
  touch("GOLV9fr1");
  // One paper is not enough.
  takeRecord();
  placeRecord();
  takePaper4();
  spellVictory();
  EXPECT_EQ(view(), 12);
  touch("GOLV9fr1");
  takePaper5();
  touch(slotName(5));  // the papers' forms do not matter
  spellVictory();
  EXPECT_EQ(view(), 13);
}

TEST_F(Level09Test, LetterWheelsRunThroughElevenLetters) {
  enter();
  touch("GOLV9fr11");
  for (int n = 1; n <= 7; ++n) EXPECT_FALSE(visible("LV9nu" + std::to_string(n)));
  touch("LV9kastike");
  touchTimes("LV9nu7", 10);
  EXPECT_EQ(clip("LV9nu7").currentFrame(), 11);
  EXPECT_EQ(clip("LV9nu7_big").currentFrame(), 11);
  touch("LV9nu7");
  EXPECT_EQ(clip("LV9nu7").currentFrame(), 1);
  EXPECT_EQ(clip("LV9nu7_big").currentFrame(), 1);
  h.heard();
  touch("LV9putNumber");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_FALSE(visible("LV9nu7"));
  EXPECT_FALSE(visible("LV9putNumber"));
}

TEST_F(Level09Test, TheSolvedLockLeadsToTheEmptyCabinetOnceTheScrewdriverIsTaken) {
  enter();
  bothPapers();
  takeScrewdriver();
  spellVictory();
  EXPECT_EQ(h.label(), "LV9fr13");
  EXPECT_EQ(slot(3), 2);
  EXPECT_EQ(slot(4), 4);
  touch("GOLV9fr1");
  EXPECT_EQ(h.label(), "lefkalv9");
}

// --- drawer, record player, bookcase ------------------------------------------------------------------------------

TEST_F(Level09Test, ThePlayerTakesOnlyTheSelectedRecord) {
  enter();
  takeRecord();
  takePaper5();
  touch("GOLV9fr18");
  EXPECT_EQ(h.label(), "LV9fr18");
  h.heard();
  touch("GOLV9fr19");  // nothing selected
  touchAll({slotName(5), "GOLV9fr19", slotName(5)});  // a paper
  touchAll({slotName(2), slotName(2), "GOLV9fr19"});  // the record, deselected
  EXPECT_EQ(view(), 19);
  EXPECT_FALSE(level().LV9vinylPaigas);
  EXPECT_EQ(slot(2), 2);
  touchAll({slotName(2), "GOLV9fr19"});
  EXPECT_EQ(view(), 20);
  // From now on the room leads straight to the record on the player.
  touch("GOLV9fr1");
  touch("GOLV9fr18");
  EXPECT_EQ(h.label(), "LV9fr19");
}

TEST_F(Level09Test, ThePaperAtThePlayerShowsInTheRoomUntilTaken) {
  enter();
  EXPECT_EQ(clip("LV9ese4_big").currentFrame(), 1);
  takeRecord();
  placeRecord();
  touch("GOLV9fr1");
  EXPECT_EQ(clip("LV9ese4_big").currentFrame(), 2);
  touch("GOLV9fr18");
  EXPECT_TRUE(visible("LV9ese4"));
  h.heard();
  touch("LV9ese4");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  cannotTouch("LV9ese4");
  touch("GOLV9fr1");
  EXPECT_EQ(clip("LV9ese4_big").currentFrame(), 1);
  touch("GOLV9fr18");
  EXPECT_FALSE(visible("LV9ese4"));
}

TEST_F(Level09Test, TheBookStaysMovedAndItsPaperTaken) {
  enter();
  touch("GOLV9fr16");
  EXPECT_EQ(h.label(), "LV9fr16");
  h.heard();
  touch("GOLV9fr17");
  EXPECT_EQ(h.label(), "LV9fr17");
  EXPECT_EQ(h.heard(), (Sounds{"liiguta_midagi"}));
  touch("LV9ese5");
  cannotTouch("LV9ese5");
  touchAll({"GOLV9fr1", "GOLV9fr16"});
  EXPECT_EQ(h.label(), "LV9fr17");
  EXPECT_FALSE(visible("LV9ese5"));
}

TEST_F(Level09Test, BothDrawerViewsCloseBackToTheClosedDrawer) {
  enter();
  touchAll({"GOLV9fr8", "GOLV9fr9"});
  EXPECT_EQ(view(), 10);
  h.heard();
  touch("GOLV9fr8_2");
  EXPECT_EQ(view(), 9);
  EXPECT_EQ(h.heard(), (Sounds{"liiguta_midagi"}));
  touchAll({"GOLV9fr9", "GOLV9fr10"});
  EXPECT_EQ(view(), 11);
  touch("GOLV9fr8_3");
  EXPECT_EQ(h.label(), "LV9fr8");
  touch("GOLV9fr9");
  EXPECT_EQ(h.label(), "LV9fr10");
}

}  // namespace
