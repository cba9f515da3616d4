// Level 5 through the game harness: the walk-through, the room states and
// their hotspots, the wall's stone, the chest and its dials, the torch and
// the paper, the vase and its pour clip, the exit door, and leaving the
// level; a listener census after every touch.
#include <gtest/gtest.h>

#include "levels/level05/level05.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

using Sounds = std::vector<std::string>;
using levelfix::Census;
using levels::Level05;

// Drives level 5 through the harness with touches and ticks, then checks labels, frames, sounds,
// inventory slots, highlights and the level's own flags. level5() builds the LevelSpec that tells
// the fixture the level's frame range, its name prefixes and, through viewListeners, the listeners
// expected on each view for the census taken after every touch. adjustCensus corrects that
// expectation for the dial watcher. The route helpers each start and end on a room view, so they
// chain; toDials runs them in the order the puzzle needs. Each test starts with enter().
Census viewListeners(int k) {
  // Built once by an immediately invoked lambda; every key is a view number and every listener is
  // expected exactly once.
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    // View 1 expects eight room hotspots.
    v[1] = {{"GOLV5fr3", 1}, {"GOLV5fr5", 1}, {"GOLV5fr7", 1}, {"GOLV5fr9", 1},
            {"GOLV5fr11", 1}, {"GOLV5fr12", 1}, {"GOLV5fr13", 1}, {"GOLV5fr18", 1}};
    // View 2 expects the same census as view 1.
    v[2] = v[1];
    v[3] = {{"GOLV5fr18", 1}};
    v[4] = {{"GOLV5fr1", 1}, {"GOLV5fr4", 1}};
    // The "stage" listener here is the dial watcher, which adjustCensus drops once the dials are
    // accepted.
    v[5] = {{"GOLV5fr1", 1}, {"LV5Num1", 1}, {"LV5Num2", 1}, {"LV5Num3", 1}, {"LV5Num4", 1},
            {"stage", 1}, {"LV5pSolved", 1}};
    v[6] = {{"GOLV5fr1", 1}, {"GOLV5fr6", 1}};
    v[8] = {{"GOLV5fr1", 1}, {"GOLV5fr8", 1}};
    v[10] = {{"GOLV5fr1", 1}, {"GOLV5fr10", 1}};
    v[12] = {{"GOLV5fr1", 1}, {"LV5tuld", 1}};
    v[13] = {{"GOLV5fr1", 1}, {"LV5valamine", 1}};
    v[14] = {{"GOLV5fr1", 1}, {"GOLV5fr14", 1}};
    // Views 15 to 17 and 18 each carry their own back-button variant, bk through bk4.
    v[15] = {{"GOLV5fr1", 1}, {"GOLV5fr15", 1}, {"GOLV5fr13_bk", 1}};
    v[16] = {{"GOLV5fr1", 1}, {"GOLV5fr16", 1}, {"GOLV5fr13_bk2", 1}};
    v[17] = {{"GOLV5fr1", 1}, {"GOLV5fr17", 1}, {"GOLV5fr13_bk3", 1}};
    v[18] = {{"GOLV5fr1", 1}, {"GOLV5fr13_bk4", 1}};
    v[19] = {{"GOLV5fr1", 1}, {"GOLV5fr19", 1}};
    // These views expect only the back button.
    for (int k : {7, 9, 11, 20}) v[k] = {{"GOLV5fr1", 1}};
    return v;
  }();
  // at() throws std::out_of_range for a view with no entry, such as 0 or 21.
  return views.at(k);
}

levelfix::LevelSpec level5() {
  levelfix::LevelSpec s;
  s.n = 5;
  // Frames 74 to 93 inclusive: twenty frames, the range the last test checks for scripts.
  s.firstFrame = 74;
  s.lastFrame = 93;
  s.prefixes = {"GOLV5", "LV5"};
  s.viewListeners = viewListeners;
  return s;
}

class Level05Test : public levelfix::LevelTest {
 protected:
  Level05Test() : LevelTest(level5()) {}

  // A reference dynamic_cast throws std::bad_cast if level 5 is not a Level05.
  Level05& level() { return dynamic_cast<Level05&>(*h.mt().level(5)); }

  /// The dial watcher removes itself when it accepts the dials.
  void adjustCensus(Census& own, bool entered) override {
    // The solved flag is sampled on entry, so a chest solved on an earlier visit keeps "stage" in
    // the expected census and only a solve during this visit removes it.
    if (entered) solvedAtEntry_ = level().LV5lahendatud;
    if (view() == 5 && level().LV5lahendatud && !solvedAtEntry_) own.erase("stage");
  }

  // --- routes of the walk-through, each from a room view back to it ------------------------------
  void takeTorch() { touchAll({"GOLV5fr9", "GOLV5fr10", "GOLV5fr1"}); }
  // Each route ends with GOLV5fr1 so that the next route starts from the room.
  void takeDiamond() { touchAll({"GOLV5fr7", "GOLV5fr8", "GOLV5fr1"}); }
  /// The diamond set into the stone, the brick broken out, the bottle taken.
  void takeBottle() {
    // Needs the diamond already held, since LV5asi3 selects it; GOLV5fr15, fr16 and fr17 advance
    // the stone to frames 89, 90 and 91, and the last of these hands over the bottle.
    touchAll({"GOLV5fr13", "GOLV5fr14", "LV5asi3", "GOLV5fr15", "GOLV5fr16", "GOLV5fr17", "GOLV5fr1"});
  }
  /// The bottle poured into the vase, the water run in, the chest key taken.
  void takeChestKey() {
    // LV5asi2 selects the bottle before the vase is touched; without it the vase does nothing.
    touchAll({"GOLV5fr12", "LV5asi2", "LV5valamine"});
    // Forty ticks let the pour clip stop at frame 40, and only then does the second touch give the
    // key; a touch while it runs is ignored.
    tick(40);
    touchAll({"LV5valamine", "GOLV5fr1"});
  }
  /// The chest opened with its key: on view 5.
  void openChest() { touchAll({"GOLV5fr3", "LV5asi5", "GOLV5fr4"}); }
  // Needs the torch from takeTorch; LV5tuld is the fire and lights the selected torch.
  void lightTorch() { touchAll({"GOLV5fr11", "LV5asi4", "LV5tuld", "GOLV5fr1"}); }
  // Only a lit, selected torch burns the paper, so lightTorch must come first.
  void burnPaper() { touchAll({"GOLV5fr5", "LV5asi4", "GOLV5fr6", "GOLV5fr1"}); }
  /// From the start to the open chest (view 5), the paper burnt.
  void toDials() {
    enter();
    // Order matters: the bottle sits behind the stone that takes the diamond, the key needs the
    // bottle, the chest needs the key, and the paper needs the lit torch.
    takeTorch();
    takeDiamond();
    takeBottle();
    takeChestKey();
    lightTorch();
    burnPaper();
    openChest();
  }
  /// Dial w (1 to 4) stepped from frame 1 to frame f.
  void setDial(int w, int f) { touchTimes("LV5Num" + std::to_string(w), f - 1); }
  void setDials() {
    // dialCode is indexed from 0, so dial w reads entry w - 1.
    for (int w = 1; w <= 4; ++w) setDial(w, Level05::dialCode[w - 1]);
  }

 private:
  // Set on each entry by adjustCensus.
  bool solvedAtEntry_ = false;
};

TEST_F(Level05Test, WalkThroughToLevel6) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv5");
  EXPECT_EQ(publisher::gameconfig::levelnum, 5);
  auto traced = h.trace();
  // Entry logs its trace line exactly once.
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 5 OLEMAS"), 1);
  EXPECT_FALSE(visible("LV5chestSisu"));
  // Draining the heard sounds here means each later check sees only what followed.
  h.heard();

  takeTorch();
  // In these tests slot value 2 means held and 4 means used; the torch shows 3 once lit.
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "collectItem", "walkBak"}));
  takeDiamond();
  EXPECT_EQ(slot(3), 2);

  takeBottle();
  // No drain after takeTorch's check, so this list holds the sounds of takeDiamond followed by
  // those of takeBottle.
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "collectItem", "walkBak", "walkPast", "liiguta_midagi", "valikItem",
                               "putPlace", "cracker", "collectItem", "walkBak"}));
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(slot(2), 2);

  takeChestKey();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "pourWine", "collectItem", "walkBak"}));
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(slot(5), 2);
  EXPECT_EQ(h.label(), "lefkalv5");
  // The room's large vase shows frame 41 once the key has been taken.
  EXPECT_EQ(clip("LV5valamine_big").currentFrame(), 41);

  openChest();
  EXPECT_EQ(h.label(), "LV5fr4");
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "unlock"}));
  EXPECT_EQ(slot(5), 4);
  touch("GOLV5fr1");
  // Back from the opened chest the room is in its second state, LV5fr1, and the chest contents
  // become visible.
  EXPECT_EQ(h.label(), "LV5fr1");
  EXPECT_TRUE(visible("LV5chestSisu"));

  lightTorch();
  EXPECT_EQ(slot(4), 3);
  burnPaper();
  EXPECT_EQ(slot(4), 4);
  EXPECT_TRUE(level().LV5polenud);
  touch("GOLV5fr5");
  // Once the paper is burnt its hotspot leads to LV5fr6 instead of LV5fr5.
  EXPECT_EQ(h.label(), "LV5fr6");
  touchAll({"GOLV5fr1", "GOLV5fr3"});
  h.heard();
  setDials();
  EXPECT_TRUE(level().LV5lahendatud);
  EXPECT_TRUE(visible("LV5pSolved"));
  // The solved panel hands over the exit key into slot 1.
  touch("LV5pSolved");
  EXPECT_EQ(slot(1), 2);
  touch("GOLV5fr1");
  EXPECT_EQ(clip("LV5chestSisu").currentFrame(), 2);

  touchAll({"GOLV5fr18", "LV5asi1", "GOLV5fr19"});
  // Using the exit key at the door moves to frame 93 and marks slot 1 used.
  EXPECT_EQ(h.frame(), 93);
  EXPECT_EQ(slot(1), 4);
  touch("GOLV5fr1");
  EXPECT_EQ(h.label(), "LV5fr2");
  EXPECT_EQ(clip("LV5chestSisu").currentFrame(), 2);
  h.heard();
  h.trace();
  touch("GOLV5fr18");
  // From LV5fr2 the door hotspot completes the level: it plays "levComp", goes to lefkalv6 and
  // leaves the level uninstalled.
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  EXPECT_EQ(h.label(), "lefkalv6");
  EXPECT_FALSE(level().kasInstallitud);
}

// Every hotspot of both room states leads to the close-up of the state the
// level is in, and every back button to the room of the state at that moment.
TEST_F(Level05Test, RoomHotspotsAndBackButtonsInBothStates) {
  struct Go {
    const char* hotspot;
    const char* label;
  };
  // For each hotspot the round trip must give one "walkPast" and then one "walkBak" and end back
  // on the room.
  auto tour = [&](const char* room, std::vector<Go> gos) {
    SCOPED_TRACE(room);
    ASSERT_EQ(h.label(), room);
    for (const Go& g : gos) {
      h.heard();
      touch(g.hotspot);
      EXPECT_EQ(h.label(), g.label) << g.hotspot;
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
      touch("GOLV5fr1");
      EXPECT_EQ(h.label(), room) << "back from " << g.label;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour("lefkalv5", {{"GOLV5fr3", "LV5fr3"}, {"GOLV5fr5", "LV5fr5"}, {"GOLV5fr7", "LV5fr7"}, {"GOLV5fr9", "LV5fr9"},
                    {"GOLV5fr11", "LV5fr11"}, {"GOLV5fr12", "LV5fr12"}, {"GOLV5fr13", "LV5fr13"},
                    {"GOLV5fr18", "LV5fr18"}});
  takeTorch();
  takeDiamond();
  takeBottle();
  takeChestKey();
  lightTorch();
  burnPaper();
  // Opened in view 4, which moved on to view 5: its back button knows.
  openChest();
  touch("GOLV5fr1");
  // In the opened state hotspots 3, 5, 7 and 9 lead to the even close-ups; 11, 12, 13 and 18 are
  // unchanged.
  tour("LV5fr1", {{"GOLV5fr3", "LV5fr4"}, {"GOLV5fr5", "LV5fr6"}, {"GOLV5fr7", "LV5fr8"}, {"GOLV5fr9", "LV5fr10"},
                  {"GOLV5fr11", "LV5fr11"}, {"GOLV5fr12", "LV5fr12"}, {"GOLV5fr13", "LV5fr13"},
                  {"GOLV5fr18", "LV5fr18"}});
}

TEST_F(Level05Test, StoneFollowsTheWallsStateAndItsBackButtonsReturnToTheWall) {
  enter();
  takeDiamond();
  touch("GOLV5fr13");
  // Opens the stone at its current stage, leaves by the given back button, then reopens it so the
  // next step starts on the stone.
  auto stone = [&](const char* label, const char* bk) {
    SCOPED_TRACE(label);
    h.heard();
    touch("GOLV5fr14");
    EXPECT_EQ(h.label(), label);
    touch(bk);
    EXPECT_EQ(h.label(), "LV5fr13");
    EXPECT_EQ(h.heard(), (Sounds{"liiguta_midagi", "liiguta_midagi"}));
    touch("GOLV5fr14");
  };
  stone("LV5fr14", "GOLV5fr13_bk");
  // The place takes nothing but the diamond.
  h.heard();
  touch("GOLV5fr15");
  // With nothing selected the place stays on LV5fr14 and makes no sound.
  EXPECT_EQ(h.label(), "LV5fr14");
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV5asi3", "GOLV5fr15"});
  EXPECT_EQ(h.frame(), 89);
  EXPECT_TRUE(level().LV5teemantPaigas);
  // Light 1 means unselected: placing the diamond clears its highlight.
  EXPECT_EQ(light(3), 1);
  // Each stone stage has its own back button, so the wall is reached through bk2 here and through
  // bk3 and bk4 below.
  touch("GOLV5fr13_bk2");
  stone("LV5fr15", "GOLV5fr13_bk2");
  touch("GOLV5fr16");
  EXPECT_EQ(h.frame(), 90);
  touch("GOLV5fr13_bk3");
  stone("LV5fr16", "GOLV5fr13_bk3");
  touch("GOLV5fr17");
  EXPECT_EQ(h.frame(), 91);
  EXPECT_EQ(slot(2), 2);
  touch("GOLV5fr13_bk4");
  stone("LV5fr17", "GOLV5fr13_bk4");
  touch("GOLV5fr1");
  EXPECT_EQ(h.label(), "lefkalv5");
}

TEST_F(Level05Test, ChestLockWantsTheChestKeySelected) {
  enter();
  takeTorch();
  touch("GOLV5fr3");
  h.heard();
  touch("GOLV5fr4");
  EXPECT_EQ(h.heard(), (Sounds{"locked"}));
  EXPECT_EQ(h.label(), "LV5fr3");
  touchAll({"LV5asi4", "GOLV5fr4"});
  // Any item other than the chest key is refused with the same "locked" sound.
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "locked"}));
  EXPECT_EQ(h.label(), "LV5fr3");
  // Light 2 shows the torch still selected after the refusal.
  EXPECT_EQ(light(4), 2);
  EXPECT_FALSE(level().LV5chestAvatud);
}

TEST_F(Level05Test, TorchLightsAtTheFireAndOnlyTheLitTorchBurnsThePaper) {
  enter();
  // Nothing selected: the fire does nothing.
  touch("GOLV5fr11");
  h.heard();
  touch("LV5tuld");
  EXPECT_TRUE(h.heard().empty());
  touch("GOLV5fr1");
  takeTorch();
  // The unlit torch does not burn the paper.
  touchAll({"GOLV5fr5", "LV5asi4"});
  h.heard();
  touch("GOLV5fr6");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(h.label(), "LV5fr5");
  EXPECT_EQ(slot(4), 2);
  // The torch stays selected on the way to the fire.
  touchAll({"GOLV5fr1", "GOLV5fr11", "LV5tuld"});
  // No "valikItem" here, since the torch kept its selection across the walk.
  EXPECT_EQ(h.heard(), (Sounds{"walkBak", "walkPast", "torch"}));
  EXPECT_EQ(slot(4), 3);
  EXPECT_EQ(light(4), 1);
  // Lit again: the same sound, still lit, deselected.
  touchAll({"LV5asi4", "LV5tuld"});
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "torch"}));
  EXPECT_EQ(slot(4), 3);
  EXPECT_EQ(light(4), 1);
  touch("GOLV5fr1");

  // Lit but not selected: nothing.
  touch("GOLV5fr5");
  h.heard();
  touch("GOLV5fr6");
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV5asi4", "GOLV5fr6"});
  // The burn reuses the "torch" sound and leaves on LV5fr6.
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "torch"}));
  EXPECT_EQ(h.label(), "LV5fr6");
  EXPECT_EQ(slot(4), 4);
  EXPECT_EQ(light(4), 1);
  EXPECT_TRUE(level().LV5polenud);
  // A used torch cannot be selected again, so no sound.
  touch("LV5asi4");
  EXPECT_TRUE(h.heard().empty());
}

TEST_F(Level05Test, VaseTakesTheWaterOnceAndGivesTheKeyOnce) {
  enter();
  takeDiamond();
  takeBottle();
  touch("GOLV5fr12");
  EXPECT_EQ(clip("LV5valamine").currentFrame(), 1);
  // The bottle not selected: nothing.
  h.heard();
  touch("LV5valamine");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(clip("LV5valamine").currentFrame(), 1);

  touchAll({"LV5asi2", "LV5valamine"});
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "pourWine"}));
  EXPECT_TRUE(level().LV5valatud);
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(light(2), 1);
  // While the water runs a touch does nothing.
  touch("LV5valamine");
  EXPECT_TRUE(h.heard().empty());
  // The key is not given until the clip halts.
  EXPECT_FALSE(level().LV5item5);
  tick(45);
  // Forty-five ticks pass frame 40, yet the clip holds there and stops playing.
  EXPECT_EQ(clip("LV5valamine").currentFrame(), 40);
  EXPECT_FALSE(clip("LV5valamine").isPlaying());

  touch("LV5valamine");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(5), 2);
  // Taking the key moves the vase to frame 41, which persists on later visits.
  EXPECT_EQ(clip("LV5valamine").currentFrame(), 41);
  // The effect is placed at the key's inventory slot.
  EXPECT_EQ(h.mt().effektne->x, h.find("LV5asi5")->x);
  touch("LV5valamine");
  EXPECT_TRUE(h.heard().empty());
  touchAll({"GOLV5fr1", "GOLV5fr12"});
  EXPECT_EQ(clip("LV5valamine").currentFrame(), 41);
}

TEST_F(Level05Test, LeavingWhileTheWaterRunsFindsTheKeyReady) {
  enter();
  takeDiamond();
  takeBottle();
  touchAll({"GOLV5fr12", "LV5asi2", "LV5valamine", "GOLV5fr1"});
  // Leaving mid-pour still shows the large vase at its halt frame, so the key can be taken on
  // return without waiting.
  EXPECT_EQ(clip("LV5valamine_big").currentFrame(), 40);
  touch("GOLV5fr12");
  EXPECT_EQ(clip("LV5valamine").currentFrame(), 40);
  h.heard();
  touch("LV5valamine");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(5), 2);
}

TEST_F(Level05Test, DialsStepRoundAndAreAcceptedOnlyOnceThePaperIsBurnt) {
  enter();
  takeTorch();
  takeDiamond();
  takeBottle();
  takeChestKey();
  openChest();
  EXPECT_FALSE(visible("LV5pSolved"));
  h.heard();
  setDial(2, 3);
  EXPECT_EQ(h.heard(), Sounds(2, "swis"));
  touch("LV5Num2");
  // Dial 2 has three frames: from frame 3 one more touch wraps it to frame 1, and the other dials
  // stay put.
  EXPECT_EQ(clip("LV5Num2").currentFrame(), 1);
  EXPECT_EQ(clip("LV5Num1").currentFrame(), 1);
  EXPECT_EQ(clip("LV5Num3").currentFrame(), 1);

  // The right pattern before the paper is burnt: nothing.
  setDials();
  // Extra ticks confirm nothing accepts the dials later while the paper is unburnt.
  tick(3);
  EXPECT_FALSE(level().LV5lahendatud);
  EXPECT_FALSE(visible("LV5pSolved"));
  EXPECT_EQ(clip("LV5Num1").frameText(), "shows a star");
  EXPECT_EQ(clip("LV5Num2").frameText(), "shows a moon");
  EXPECT_EQ(clip("LV5Num3").frameText(), "shows a sun");
  EXPECT_EQ(clip("LV5Num4").frameText(), "shows a star");

  // The dials start over on the next visit.
  touch("GOLV5fr1");
  lightTorch();
  burnPaper();
  // The pattern clip exists only while the paper close-up is shown.
  EXPECT_EQ(h.find("LV5muster"), nullptr);
  touch("GOLV5fr5");
  EXPECT_NE(h.find("LV5muster")->description.find("a star, a moon, a sun, a star"), std::string::npos);
  touchAll({"GOLV5fr1", "GOLV5fr3"});
  EXPECT_EQ(clip("LV5Num1").currentFrame(), 1);
  h.heard();
  setDials();
  Sounds heard = h.heard();
  // Acceptance plays exactly one "liiguta_midagi", and it comes last.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "liiguta_midagi"), 1);
  EXPECT_EQ(heard.back(), "liiguta_midagi");
  EXPECT_TRUE(level().LV5lahendatud);
  EXPECT_TRUE(visible("LV5pSolved"));
  EXPECT_EQ(clip("LV5pSolved").currentFrame(), 1);
  // Once accepted the dials are hidden behind the panel.
  for (int w = 1; w <= 4; ++w) EXPECT_FALSE(visible("LV5Num" + std::to_string(w)));
  tick(3);
  // After acceptance the watcher is gone, so ticks play nothing.
  EXPECT_TRUE(h.heard().empty());
}

TEST_F(Level05Test, SolvedChestKeepsItsPanelAndGivesTheKeyOnce) {
  toDials();
  setDials();
  // Before the key is taken: the panel at frame 1 on the next visit.
  touchAll({"GOLV5fr1", "GOLV5fr3"});
  EXPECT_TRUE(visible("LV5pSolved"));
  EXPECT_EQ(clip("LV5pSolved").currentFrame(), 1);
  for (int w = 1; w <= 4; ++w) EXPECT_FALSE(visible("LV5Num" + std::to_string(w)));
  h.heard();
  touch("LV5pSolved");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(1), 2);
  // Frame 2 marks the key taken; a second touch gives nothing.
  EXPECT_EQ(clip("LV5pSolved").currentFrame(), 2);
  touch("LV5pSolved");
  EXPECT_TRUE(h.heard().empty());
  touchAll({"GOLV5fr1", "GOLV5fr3"});
  EXPECT_EQ(clip("LV5pSolved").currentFrame(), 2);
  EXPECT_FALSE(visible("LV5Num1"));
  h.heard();
  tick(3);
  EXPECT_TRUE(h.heard().empty());
}

TEST_F(Level05Test, ChestContentsShowTheDialsUntilSolved) {
  toDials();
  touch("GOLV5fr1");
  EXPECT_TRUE(visible("LV5chestSisu"));
  // Before solving, the chest contents show frame 1, the dials.
  EXPECT_EQ(clip("LV5chestSisu").currentFrame(), 1);
  EXPECT_EQ(clip("LV5valamine_big").currentFrame(), 41);
  touch("GOLV5fr3");
  setDials();
  touch("GOLV5fr1");
  EXPECT_EQ(clip("LV5chestSisu").currentFrame(), 2);
}

TEST_F(Level05Test, ExitDoorWantsTheExitKeyAndRecordsNothing) {
  toDials();
  setDials();
  touchAll({"LV5pSolved", "GOLV5fr1", "GOLV5fr18"});
  h.heard();
  touch("GOLV5fr19");
  // Without the exit key selected the door stays at frame 92 and is silent.
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(h.frame(), 92);
  touchAll({"LV5asi1", "GOLV5fr19"});
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "keyPut"}));
  EXPECT_EQ(h.frame(), 93);
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(light(1), 1);
  touch("GOLV5fr1");
  // Back from the unlocked door the opening sound precedes the walk back, and the room is LV5fr2.
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  EXPECT_EQ(h.label(), "LV5fr2");
  // The open door is the only hotspot left.
  for (const char* gone : {"GOLV5fr3", "GOLV5fr5", "GOLV5fr13"}) cannotTouch(gone);
}

TEST_F(Level05Test, LeavingThroughTheOptionsPanelStartsTheLevelOver) {
  toDials();
  // The watcher leaves with the view.
  touchAll({"optionsBut", "valikud.levInside"});
  EXPECT_EQ(h.label(), "selectScreen");
  // Leaving through the options panel uninstalls the level.
  EXPECT_FALSE(level().kasInstallitud);
  touch("levels.lv5");
  EXPECT_EQ(h.label(), "lefkalv5");
  EXPECT_FALSE(level().LV5chestAvatud);
  EXPECT_FALSE(level().LV5polenud);
  EXPECT_FALSE(level().LV5item4);
  // On re-entry every one of the five slots and lights is back at 1.
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1);
    EXPECT_EQ(light(s), 1);
  }
  EXPECT_FALSE(visible("LV5chestSisu"));
  EXPECT_EQ(clip("LV5valamine_big").currentFrame(), 1);
  touch("GOLV5fr3");
  EXPECT_EQ(h.label(), "LV5fr3");
}

TEST_F(Level05Test, EveryFrameHasItsScriptAndThePourClipHaltsOnForty) {
  // hasFrameScript takes a zero-based index, so frame 74 is checked at 73.
  for (int f = 74; f <= 93; ++f) EXPECT_TRUE(h.root().hasFrameScript(f - 1)) << "frame " << f;
  enter();
  takeDiamond();
  takeBottle();
  touchAll({"GOLV5fr12", "LV5asi2", "LV5valamine"});
  rt::MovieClip& vase = clip("LV5valamine");
  EXPECT_TRUE(vase.isPlaying());
  tick(36);
  // After 36 ticks the clip is still short of frame 40; ten more stop it exactly there, not
  // beyond.
  EXPECT_LT(vase.currentFrame(), 40);
  tick(10);
  EXPECT_EQ(vase.currentFrame(), 40);
  EXPECT_EQ(vase.frameText(), "the vase full of water; a small key has floated up to its mouth");
}

}  // namespace
