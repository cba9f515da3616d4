/*
 * Runs level 5 as a table of twenty views plus handlers that read and set eleven boolean flags.
 * The constructor binds each view's buttons and steps. Room buttons pick a close-up label from the
 * flags. Use and pick-up handlers change a flag and the inventory clips, then move one frame on.
 * On entry, the check methods re-dress the clips the flags describe (the vase, the chest contents
 * and the solved panel), so a revisited view matches what was already done.
 */
#include "levels/level05/level05.hpp"

#include "levels/level05/clips.hpp"

namespace levels {

using L = Level05;

// Level 5 starts at main-timeline frame 74, view 1. In view 5 the list order matters: the first
// step hides the solved panel, then the dials and the LV5kass watcher are bound, and only then
// does LV5checkH5 show the panel again if the dials were already solved.
Level05::Level05() : LevelBase(5, 74) {
  // Listed in slot order; each LV5invN hands N to standardSelect.
  slotHandlers<L>({&L::LV5inv1, &L::LV5inv2, &L::LV5inv3, &L::LV5inv4, &L::LV5inv5});

  // k = 1, frame 74, "lefkalv5": the room, the chest closed.
  view(1, {on("GOLV5fr3", &L::LV5fr3_fnc),    // chest
           on("GOLV5fr5", &L::LV5fr5_fnc),    // paper
           on("GOLV5fr7", &L::LV5fr7_fnc),    // sword
           on("GOLV5fr9", &L::LV5fr9_fnc),    // torch
           on("GOLV5fr11", &L::LV5fr11_fnc),  // fire
           on("GOLV5fr12", &L::LV5fr12_fnc),  // vase
           on("GOLV5fr13", &L::LV5fr13_fnc),  // wall
           on("GOLV5fr18", &L::LV5fr18_fnc),  // door
           step([this] { LV5checkCH1(); })})
      .afterInstall = [this] { inst("LV5chestSisu").visible = false; };
  // k = 2, frame 75, "LV5fr1": the room, the chest open.
  view(2, {step([this] {
             // View 1's afterInstall hides the chest contents, so both open-chest views show them
             // again before the check can move them to frame 2.
             inst("LV5chestSisu").visible = true;
             LV5checkCH2();
           }),
           on("GOLV5fr3", &L::LV5fr3_fnc2),
           on("GOLV5fr5", &L::LV5fr5_fnc2),
           on("GOLV5fr7", &L::LV5fr7_fnc2),
           on("GOLV5fr9", &L::LV5fr9_fnc2),
           on("GOLV5fr11", &L::LV5fr11_fnc2),
           on("GOLV5fr12", &L::LV5fr12_fnc2),
           on("GOLV5fr13", &L::LV5fr13_fnc2),
           on("GOLV5fr18", &L::LV5fr18_fnc2)});
  // k = 3, frame 76, "LV5fr2": the exit room, the door open.
  view(3, {step([this] {
             // LV5checkCH3 only forwards to LV5checkCH2.
             inst("LV5chestSisu").visible = true;
             LV5checkCH3();
           }),
           on("GOLV5fr18", &L::LV5fr18_end)});
  // k = 4, frame 77, "LV5fr3": the chest, locked.
  view(4, {on("GOLV5fr1", &L::LV5fr1_fnc1),
           on("GOLV5fr4", &L::LV5fr4_fnc)});
  // k = 5, frame 78, "LV5fr4": the open chest, its four dials and the solved panel.
  view(5, {step([this] { inst("LV5pSolved").visible = false; }),
           on("GOLV5fr1", &L::LV5fr1_fnc2),
           on("LV5Num1", &L::LV5kohv),
           on("LV5Num2", &L::LV5kohv),
           on("LV5Num3", &L::LV5kohv),
           on("LV5Num4", &L::LV5kohv),
           watch(&L::LV5kass),
           step([this] { LV5checkH5(); }),
           on("LV5pSolved", &L::LV5pSolved_fnc)});
  // k = 6, frame 79, "LV5fr5": the paper beside the candle.
  view(6, {on("GOLV5fr1", &L::LV5fr1_fnc3),
           on("GOLV5fr6", &L::LV5fr6_fnc)});
  // k = 7, frame 80, "LV5fr6": the paper burnt, the pattern showing.
  view(7, {on("GOLV5fr1", &L::LV5fr1_fnc4)});
  // k = 8, frame 81, "LV5fr7": the sword with the diamond.
  view(8, {on("GOLV5fr1", &L::LV5fr1_fnc5),
           on("GOLV5fr8", &L::LV5fr8_fnc)});
  // k = 9, frame 82, "LV5fr8": the sword, the diamond taken.
  view(9, {on("GOLV5fr1", &L::LV5fr1_fnc6)});
  // k = 10, frame 83, "LV5fr9": the torch.
  view(10, {on("GOLV5fr1", &L::LV5fr1_fnc7),
            on("GOLV5fr10", &L::LV5fr10_fnc)});
  // k = 11, frame 84, "LV5fr10": the torch taken.
  view(11, {on("GOLV5fr1", &L::LV5fr1_fnc8)});
  // k = 12, frame 85, "LV5fr11": the fire.
  view(12, {on("GOLV5fr1", &L::LV5fr1_fnc9),
            on("LV5tuld", &L::LV5tuld_fnc)});
  // k = 13, frame 86, "LV5fr12": the vase with the pour clip.
  view(13, {on("GOLV5fr1", &L::LV5fr1_fnc10),
            step([this] { LV5checkCH13(); }),
            on("LV5valamine", &L::LV5valamine_fnc)});
  // k = 14, frame 87, "LV5fr13": the wall with the shield.
  view(14, {on("GOLV5fr1", &L::LV5fr1_fnc11),
            on("GOLV5fr14", &L::LV5fr14_fnc)});
  // k = 15, frame 88, "LV5fr14": the stone, the diamond's place empty.
  view(15, {on("GOLV5fr1", &L::LV5fr1_fnc12),
            on("GOLV5fr15", &L::LV5fr15_fnc),
            on("GOLV5fr13_bk", &L::LV5fr13_bk_fnc)});
  // k = 16, frame 89, "LV5fr15": the diamond in place, the brick still in.
  view(16, {on("GOLV5fr1", &L::LV5fr1_fnc13),
            on("GOLV5fr16", &L::LV5fr16_fnc),
            on("GOLV5fr13_bk2", &L::LV5fr13_bk_fnc2)});
  // k = 17, frame 90, "LV5fr16": the brick out, the bottle behind it.
  view(17, {on("GOLV5fr1", &L::LV5fr1_fnc14),
            on("GOLV5fr17", &L::LV5fr17_fnc),
            on("GOLV5fr13_bk3", &L::LV5fr13_bk_fnc3)});
  // k = 18, frame 91, "LV5fr17": the brick out, the bottle taken.
  view(18, {on("GOLV5fr1", &L::LV5fr1_fnc15),
            on("GOLV5fr13_bk4", &L::LV5fr13_bk_fnc4)});
  // k = 19, frame 92, "LV5fr18": the exit door, locked.
  view(19, {on("GOLV5fr1", &L::LV5fr1_fnc16),
            on("GOLV5fr19", &L::LV5fr19_fnc)});
  // k = 20, frame 93: the exit door unlocked.
  view(20, {on("GOLV5fr1", &L::LV5fr1_fnc17)});
}

// With every flag false, roomLabel gives "lefkalv5" and every close-up chooser picks its first
// label; for example, the wall goes to "LV5fr14".
void Level05::resetState() {
  LV5item1 = false;
  LV5item2 = false;
  LV5item3 = false;
  LV5item4 = false;
  LV5item5 = false;
  LV5chestAvatud = false;
  LV5teemantPaigas = false;
  LV5tellisEest = false;
  LV5valatud = false;
  LV5polenud = false;
  LV5lahendatud = false;
}

void Level05::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level05::registerClasses(runtime);
}

// Once the chest is open, "LV5fr1" (view 2) stands for the room instead of view 1.
std::string Level05::roomLabel() const { return LV5chestAvatud ? "LV5fr1" : "lefkalv5"; }

// --- check methods ----------------------------------------------------------------------------

void Level05::dressVase(rt::MovieClip& vase) const {
  // Frame 40 is the vase after pouring with the key still inside, and 41 is the vase after the key
  // is taken. The second test ignores LV5valatud. With both flags false the clip keeps its placed
  // frame; for example, valatud true and item5 false gives 40.
  if (LV5valatud && !LV5item5) vase.gotoAndStop(40);
  else if (LV5item5) vase.gotoAndStop(41);
}

// This is the same display LV5kass sets at the moment of solving.
void Level05::showSolved() {
  inst("LV5pSolved").visible = true;
  for (const char* dial : {"LV5Num1", "LV5Num2", "LV5Num3", "LV5Num4"}) inst(dial).visible = false;
}

// Dresses the room's large vase; LV5checkCH13 dresses the close-up clip the same way.
void Level05::LV5checkCH1() { dressVase(clip("LV5valamine_big")); }

void Level05::LV5checkCH2() {
  LV5checkCH1();
  if (LV5lahendatud) clip("LV5chestSisu").gotoAndStop(2);
}

void Level05::LV5checkCH3() { LV5checkCH2(); }

// If unsolved, nothing happens, so view 5's first step leaves the panel hidden and the dials
// showing. If solved without the key taken, the panel's frame is untouched. If solved with the key
// taken, the panel goes to frame 2, the frame LV5pSolved_fnc sets.
void Level05::LV5checkH5() {
  if (LV5lahendatud && !LV5item1) {
    showSolved();
  } else if (LV5lahendatud && LV5item1) {
    showSolved();
    clip("LV5pSolved").gotoAndStop(2);
  }
}

void Level05::LV5checkCH13() { dressVase(clip("LV5valamine")); }

// --- room views ---------------------------------------------------------------------------------

void Level05::LV5fr3_fnc(rt::MouseEvent&) { goHandler(1, LV5chestAvatud ? "LV5fr4" : "LV5fr3"); }
// View 1's handlers pass 1 to goHandler, and the _fnc2 set passes 2. Close-ups choose by flag: the
// chest goes to "LV5fr4" once open, the paper to "LV5fr6" once burnt, the sword to "LV5fr8" once
// its diamond is taken, and the torch to "LV5fr10" once taken.
void Level05::LV5fr5_fnc(rt::MouseEvent&) { goHandler(1, LV5polenud ? "LV5fr6" : "LV5fr5"); }
void Level05::LV5fr7_fnc(rt::MouseEvent&) { goHandler(1, LV5item3 ? "LV5fr8" : "LV5fr7"); }
void Level05::LV5fr9_fnc(rt::MouseEvent&) { goHandler(1, LV5item4 ? "LV5fr10" : "LV5fr9"); }
void Level05::LV5fr11_fnc(rt::MouseEvent&) { goHandler(1, "LV5fr11"); }
void Level05::LV5fr12_fnc(rt::MouseEvent&) { goHandler(1, "LV5fr12"); }
void Level05::LV5fr13_fnc(rt::MouseEvent&) { goHandler(1, "LV5fr13"); }
void Level05::LV5fr18_fnc(rt::MouseEvent&) { goHandler(1, "LV5fr18"); }

void Level05::LV5fr3_fnc2(rt::MouseEvent&) { goHandler(2, LV5chestAvatud ? "LV5fr4" : "LV5fr3"); }
void Level05::LV5fr5_fnc2(rt::MouseEvent&) { goHandler(2, LV5polenud ? "LV5fr6" : "LV5fr5"); }
void Level05::LV5fr7_fnc2(rt::MouseEvent&) { goHandler(2, LV5item3 ? "LV5fr8" : "LV5fr7"); }
void Level05::LV5fr9_fnc2(rt::MouseEvent&) { goHandler(2, LV5item4 ? "LV5fr10" : "LV5fr9"); }
void Level05::LV5fr11_fnc2(rt::MouseEvent&) { goHandler(2, "LV5fr11"); }
void Level05::LV5fr12_fnc2(rt::MouseEvent&) { goHandler(2, "LV5fr12"); }
void Level05::LV5fr13_fnc2(rt::MouseEvent&) { goHandler(2, "LV5fr13"); }
void Level05::LV5fr18_fnc2(rt::MouseEvent&) { goHandler(2, "LV5fr18"); }

void Level05::LV5fr18_end(rt::MouseEvent&) { levelExit("lefkalv6"); }

// --- back buttons -----------------------------------------------------------------------------------

void Level05::LV5fr1_fnc1(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc12(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level05::LV5fr1_fnc16(rt::MouseEvent&) { backHandler(); }

// From view 20, the door just unlocked, back lands on "LV5fr2", view 3 with the open exit door,
// rather than the room.
void Level05::LV5fr1_fnc17(rt::MouseEvent&) { unlockedDoorBackHandler("LV5fr2"); }

// --- the wall ---------------------------------------------------------------------------------------------

void Level05::LV5fr14_fnc(rt::MouseEvent&) {
  // The tests follow the wall's progress. Diamond not set gives "LV5fr14"; set with the brick in
  // gives "LV5fr15"; brick out with the bottle not taken gives "LV5fr16"; otherwise "LV5fr17".
  // Example: teemantPaigas true and tellisEest false gives "LV5fr15", view 16.
  if (!LV5teemantPaigas) moveTo("liiguta_midagi", "LV5fr14");
  else if (!LV5tellisEest) moveTo("liiguta_midagi", "LV5fr15");
  else if (!LV5item2) moveTo("liiguta_midagi", "LV5fr16");
  else moveTo("liiguta_midagi", "LV5fr17");
}

// Each stone view from 15 to 18 returns to "LV5fr13", the wall view 14.
void Level05::LV5fr13_bk_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV5fr13"); }
void Level05::LV5fr13_bk_fnc2(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV5fr13"); }
void Level05::LV5fr13_bk_fnc3(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV5fr13"); }
void Level05::LV5fr13_bk_fnc4(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV5fr13"); }

// --- pick-ups and uses ---------------------------------------------------------------------------------

void Level05::LV5fr4_fnc(rt::MouseEvent&) {
  // Opens only with slot 5 selected. The flag is set before the move from view 4 to view 5, so
  // later chest clicks go straight to "LV5fr4". Without the key only the "locked" sound plays.
  if (selected(5)) {
    LV5chestAvatud = true;
    spend(5);
    play("unlock");
    puhastus();
    nextFrame();
  } else {
    play("locked");
  }
}

void Level05::LV5fr6_fnc(rt::MouseEvent&) {
  // Needs slot 4 both selected and on frame 3, the number LV5tuld_fnc passes with slot 4 at the
  // fire. Burning sets LV5polenud, which LV5kass requires before it accepts the dials.
  if (asi(4).currentFrame() == 3 && selected(4)) {
    LV5polenud = true;
    play("torch");
    asi(4).gotoAndStop(4);
    valgus(4).gotoAndStop(1);
    puhastus();
    nextFrame();
  }
}

void Level05::LV5fr8_fnc(rt::MouseEvent&) {
  // After LV5item3 is set, LV5fr7_fnc also picks this next view, view 9.
  pickUp(3, 2, LV5item3);
  puhastus();
  nextFrame();
}

void Level05::LV5fr10_fnc(rt::MouseEvent&) {
  pickUp(4, 2, LV5item4);
  puhastus();
  nextFrame();
}

void Level05::LV5fr15_fnc(rt::MouseEvent&) {
  if (selected(3)) {
    LV5teemantPaigas = true;
    spend(3);
    play("putPlace");
    puhastus();
    nextFrame();
  }
}

void Level05::LV5fr16_fnc(rt::MouseEvent&) {
  // There is no item test. View 16 is reached only once the diamond is set, through LV5fr14_fnc or
  // the move on from LV5fr15_fnc.
  LV5tellisEest = true;
  play("cracker");
  puhastus();
  nextFrame();
}

void Level05::LV5fr17_fnc(rt::MouseEvent&) {
  pickUp(2, 2, LV5item2);
  puhastus();
  nextFrame();
}

void Level05::LV5fr19_fnc(rt::MouseEvent&) {
  // Needs slot 1 selected and uses view 19's own clean-up. No flag records the unlock: LV5fr18_fnc
  // still leads to view 19, and view 20's back button leads to the exit room.
  if (selected(1)) {
    play("keyPut");
    spend(1);
    LV5puhastusCH(19);
    nextFrame();
  }
}

void Level05::LV5tuld_fnc(rt::MouseEvent&) {
  // The 3 is the slot-4 frame LV5fr6_fnc tests before the paper burns.
  if (selected(4)) {
    play("torch");
    spend(4, 3);
  }
}

void Level05::LV5valamine_fnc(rt::MouseEvent&) {
  // Both stages run on one clip. With slot 2 selected and nothing poured, the clip plays from
  // frame 2 and the bottle is spent. Once the clip stands on frame 40, a click fills slot 5 and
  // steps to 41. Clicks on any other frame, including 41, do nothing.
  rt::MovieClip& vase = clip("LV5valamine");
  if (!LV5valatud && selected(2)) {
    LV5valatud = true;
    vase.gotoAndPlay(2);
    play("pourWine");
    spend(2);
  } else if (LV5valatud && vase.currentFrame() == 40) {
    pickUp(5, 2, LV5item5);
    vase.nextFrame();
  }
}

void Level05::LV5pSolved_fnc(rt::MouseEvent&) {
  // Fires only once; LV5checkH5 restores frame 2 on later visits.
  if (!LV5item1) {
    pickUp(1, 2, LV5item1);
    clip("LV5pSolved").gotoAndStop(2);
  }
}

// --- the dials -------------------------------------------------------------------------------------------------

void Level05::LV5kohv(rt::MouseEvent& e) { codeWheel(e, 3); }

void Level05::LV5kass(rt::Event&) {
  // Runs on each watched event in view 5 and needs the paper burnt, the dials unsolved, and
  // LV5Num1..4 on frames 3, 2, 1, 3 (LV5kohv turns them through codeWheel with 3). Dials set right
  // before the burning are accepted at the first event after it. The LV5lahendatud test keeps any
  // later run from repeating the success.
  if (LV5polenud && !LV5lahendatud && clip("LV5Num1").currentFrame() == dialCode[0] &&
      clip("LV5Num2").currentFrame() == dialCode[1] && clip("LV5Num3").currentFrame() == dialCode[2] &&
      clip("LV5Num4").currentFrame() == dialCode[3]) {
    LV5lahendatud = true;
    inst("LV5pSolved").visible = true;
    play("liiguta_midagi");
    for (const char* dial : {"LV5Num1", "LV5Num2", "LV5Num3", "LV5Num4"}) inst(dial).visible = false;
    unwatch(&L::LV5kass);
  }
}

// --- inventory slots --------------------------------------------------------------------------------------------

void Level05::LV5inv1(rt::MouseEvent&) { standardSelect(1); }
void Level05::LV5inv2(rt::MouseEvent&) { standardSelect(2); }
void Level05::LV5inv3(rt::MouseEvent&) { standardSelect(3); }
void Level05::LV5inv4(rt::MouseEvent&) { standardSelect(4); }
void Level05::LV5inv5(rt::MouseEvent&) { standardSelect(5); }

}  // namespace levels
