/*
 * Runs level 3's room. The constructor binds, for each view k on frame 38 + k, its buttons,
 * watchers and entry steps. The handlers then move between views by label or nextFrame, setting
 * flags that roomLabel and the check methods read back. The puzzles chain through these flags: the
 * hammer handle and head, combined in slots 5 and 3, break the cabinet glass (LV3klaasKatki). The
 * rag and cleaner clean the mirror (LV3puhastatud), which lets the computer code count
 * (LV3arvutiKood), which in turn lets the box code open the box with the key. Check methods run as
 * entry steps, so a revisited view shows what has already happened.
 */
#include "levels/level03/level03.hpp"

#include "levels/level03/clips.hpp"

namespace levels {

using L = Level03;

// Level 3 opens on frame 39, so view k sits on frame 38 + k; view 8, for example, is frame 46. The
// eraser over the mirror mask "maskee" gets three callbacks: the slot check soakedRagSelected, the
// cleaning sound and mirrorClean.
Level03::Level03()
    : LevelBase(3, 39),
      eraser(*this, EraserPicture{"maskee", layerX, layerY, layerSize, layerSize},
             EraserSteps{[this] { return soakedRagSelected(); }, [this] { play("cleaning"); },
                         [this] { mirrorClean(); }}) {
  slotHandlers<L>({&L::LV3inv1, &L::LV3inv2, &L::LV3inv3, &L::LV3inv4, &L::LV3inv5});

  // k = 1, frame 39, "lefkalv3": the room at the start, the hammer handle on the floor.
  view(1, {on("GOLV3fr5", &L::LV3fr5_fnc),    // door
           on("GOLV3fr7", &L::LV3fr7_fnc),    // computer
           on("GOLV3fr9", &L::LV3fr9_fnc),    // mirror
           on("GOLV3fr10", &L::LV3fr10_fnc),  // hydrant cabinet
           on("GOLV3fr13", &L::LV3fr13_fnc),  // rag
           on("GOLV3fr15", &L::LV3fr15_fnc),  // code box
           on("GOLV3fr2", &L::LV3fr2_fnc),    // hammer handle
           step([this] { LV3lajata(); })});
  // k = 2, frame 40, "LV3fr2": the handle taken, the glass whole.
  view(2, {step([this] { LV3lajata(); }),
           on("GOLV3fr5", &L::LV3fr5_fnc2),
           on("GOLV3fr7", &L::LV3fr7_fnc2),
           on("GOLV3fr9", &L::LV3fr9_fnc2),
           on("GOLV3fr10", &L::LV3fr10_fnc2),
           on("GOLV3fr13", &L::LV3fr13_fnc2),
           on("GOLV3fr15", &L::LV3fr15_fnc2)});
  // k = 3, frame 41, "LV3fr3": the glass broken, the cleaner in the cabinet.
  view(3, {step([this] { LV3lajata(); }),
           on("GOLV3fr5", &L::LV3fr5_fnc3),
           on("GOLV3fr7", &L::LV3fr7_fnc3),
           on("GOLV3fr9", &L::LV3fr9_fnc3),
           on("GOLV3fr10", &L::LV3fr10_fnc3),
           on("GOLV3fr13", &L::LV3fr13_fnc3),
           on("GOLV3fr15", &L::LV3fr15_fnc3)});
  // k = 4, frame 42, "LV3fr4": the exit room, the door open.
  view(4, {step([this] { LV3lajata(); }),
           on("GOLV3fr5", &L::LV3fr5_end)});
  // k = 5, frame 43, "LV3fr5": the door, locked.
  view(5, {on("GOLV3fr1", &L::LV3fr1_fnc1),
           on("GOLV3fr6", &L::LV3fr6_fnc)});
  // k = 6, frame 44: the door unlocked.
  view(6, {on("GOLV3fr1", &L::LV3fr1_fnc2)});
  // k = 7, frame 45: no frame script.
  // k = 8, frame 46, "LV3fr8": the computer, the hammer head beside it.
  view(8, {step([this] {
             // The code panel starts hidden on every entry to view 8; a click on LV3arvuti opens
             // it.
             computerPanel.hide();
             // A solved computer shows screen frame 2, which also keeps gsddd from reopening the
             // panel, since gsddd opens it only on frame 1.
             LV3lajataCH8();
           }),
           on("GOLV3fr1", &L::LV3fr1_fnc4),
           on("LV3Num1", &L::kohv),
           on("LV3Num2", &L::kohv),
           on("LV3Num3", &L::kohv),
           on("LV3Num4", &L::kohv),
           on("LV3putNumber", &L::hohoh),
           on("LV3arvuti", &L::gsddd),
           watch(&L::kass),
           step([this] { gggg(); }),
           on("GOLV3fr8", &L::LV3fr8_fnc)});
  // k = 9, frame 47, "LV3fr9": the mirror under its stain, the eraser.
  view(9, {on("GOLV3fr1", &L::LV3fr1_fnc5),
           step([this] { vaatameCH9(); }),
           eraser.setUp()})
      .onCleanUp = [this] { eraser.blah2(); };
  // k = 10, frame 48, "LV3fr10": the hydrant cabinet behind whole glass.
  view(10, {on("GOLV3fr1", &L::LV3fr1_fnc6),
            on("GOLV3fr11", &L::LV3fr11_fnc)});
  // k = 11, frame 49, "LV3fr11": the glass broken, the cleaner inside.
  view(11, {on("GOLV3fr1", &L::LV3fr1_fnc7),
            on("GOLV3fr12", &L::LV3fr12_fnc)});
  // k = 12, frame 50, "LV3fr12": the cabinet empty.
  view(12, {on("GOLV3fr1", &L::LV3fr1_fnc8)});
  // k = 13, frame 51, "LV3fr13": the rag in its place.
  view(13, {on("GOLV3fr1", &L::LV3fr1_fnc9),
            on("GOLV3fr14", &L::LV3fr14_fnc)});
  // k = 14, frame 52, "LV3fr14": the rag's place, empty.
  view(14, {on("GOLV3fr1", &L::LV3fr1_fnc10)});
  // k = 15, frame 53, "LV3fr15": the code box, closed.
  view(15, {step([this] { boxPanel.hide(); }),
            on("GOLV3fr1", &L::LV3fr1_fnc11),
            on("LV3nu1", &L::kohhv1),
            on("LV3nu2", &L::kohhv2),
            on("LV3nu3", &L::kohhv3),
            on("LV3nu4", &L::kohhv4),
            on("LV3putNumber2", &L::hhdsss),
            on("LV3kastike", &L::hhdfdd),
            watch(&L::koier)});
  // k = 16, frame 54: the code box open, the key inside.
  view(16, {step([this] { LV3checkH16(); }),
            on("GOLV3fr1", &L::LV3fr1_fnc12),
            on("LV3votmeke", &L::voti3_fnc)});
  // k = 17, frame 55, "LV3fr17": the room, the cleaner taken.
  view(17, {step([this] { LV3lajata2(); }),
            on("XGOLV3fr5", &L::LV3fr5_fnc4),
            on("XGOLV3fr7", &L::LV3fr7_fnc4),
            on("XGOLV3fr9", &L::LV3fr9_fnc4),
            on("XGOLV3fr10", &L::LV3fr10_fnc4),
            on("XGOLV3fr13", &L::LV3fr13_fnc4),
            on("XGOLV3fr15", &L::LV3fr15_fnc4)});
}

// Puts the level back to its start: glass whole, nothing taken, mirror dirty, neither code
// entered, mask not erased.
void Level03::resetState() {
  LV3klaasKatki = false;
  LV3item1 = false;
  LV3item2 = false;
  LV3item3 = false;
  LV3item4 = false;
  LV3item5 = false;
  LV3puhastatud = false;
  LV3arvutiKood = false;
  LV3kastiKood = false;
  erased = false;
}

// The shared classes are registered before level 3's own.
void Level03::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level03::registerClasses(runtime);
}

// The flags are checked in order; for example, handle taken, glass broken and cleaner still in the
// cabinet gives "LV3fr3".
std::string Level03::roomLabel() const {
  if (!LV3item5) return "lefkalv3";
  if (!LV3klaasKatki) return "LV3fr2";
  if (!LV3item2) return "LV3fr3";
  return "LV3fr17";
}

// --- check methods ----------------------------------------------------------------------------

void Level03::LV3lajata() {
  // Entry step of room views 1 to 4: once the mirror is clean, its stain clip shows frame 2.
  if (LV3puhastatud) clip("LV3plekk").gotoAndStop(2);
}

void Level03::LV3lajata2() {
  // The same check for view 17, whose stain clip is LV3plekk2.
  if (LV3puhastatud) clip("LV3plekk2").gotoAndStop(2);
}

void Level03::LV3lajataCH8() {
  if (LV3arvutiKood) clip("LV3arvuti").gotoAndStop(2);
}

void Level03::gggg() {
  // On later entries to view 8 this hides the hammer head's button once slot 3's item is taken;
  // LV3fr8_fnc hides it at once during the visit in which it is taken.
  if (LV3item3) inst("GOLV3fr8").visible = false;
}

void Level03::vaatameCH9() {
  // erased outlives the view, so the mask stays hidden whenever the mirror is revisited.
  if (erased) inst("maskee").visible = false;
}

void Level03::LV3checkH16() {
  // A key already taken shows as frame 2 when the open box is revisited.
  if (LV3item1) clip("LV3votmeke").gotoAndStop(2);
}

// --- room views ---------------------------------------------------------------------------------

void Level03::LV3fr5_fnc(rt::MouseEvent&) { goHandler("LV3fr5"); }
// The computer button leads to the label "LV3fr8", which is view 8; view 7 has no script.
void Level03::LV3fr7_fnc(rt::MouseEvent&) { goHandler("LV3fr8"); }
void Level03::LV3fr9_fnc(rt::MouseEvent&) { goHandler("LV3fr9"); }
void Level03::LV3fr10_fnc(rt::MouseEvent&) { goHandler("LV3fr10"); }
// Once slot 4's item, the rag, is taken, its place opens on the empty view 14.
void Level03::LV3fr13_fnc(rt::MouseEvent&) { goHandler(LV3item4 ? "LV3fr14" : "LV3fr13"); }
void Level03::LV3fr15_fnc(rt::MouseEvent&) { goHandler("LV3fr15"); }

void Level03::LV3fr5_fnc2(rt::MouseEvent&) { goHandler("LV3fr5"); }
void Level03::LV3fr7_fnc2(rt::MouseEvent&) { goHandler("LV3fr8"); }
void Level03::LV3fr9_fnc2(rt::MouseEvent&) { goHandler("LV3fr9"); }
void Level03::LV3fr10_fnc2(rt::MouseEvent&) { goHandler("LV3fr10"); }
void Level03::LV3fr13_fnc2(rt::MouseEvent&) { goHandler(LV3item4 ? "LV3fr14" : "LV3fr13"); }
void Level03::LV3fr15_fnc2(rt::MouseEvent&) { goHandler("LV3fr15"); }

// From room view 3 the cabinet shows its broken glass, the cleaner inside.
void Level03::LV3fr5_fnc3(rt::MouseEvent&) { goHandler("LV3fr5"); }
void Level03::LV3fr7_fnc3(rt::MouseEvent&) { goHandler("LV3fr8"); }
void Level03::LV3fr9_fnc3(rt::MouseEvent&) { goHandler("LV3fr9"); }
// Only from room view 3, where the glass is broken, does the cabinet open on view 11 with the
// cleaner inside.
void Level03::LV3fr10_fnc3(rt::MouseEvent&) { goHandler("LV3fr11"); }
void Level03::LV3fr13_fnc3(rt::MouseEvent&) { goHandler(LV3item4 ? "LV3fr14" : "LV3fr13"); }
void Level03::LV3fr15_fnc3(rt::MouseEvent&) { goHandler("LV3fr15"); }

// From room view 17 the cabinet is empty.
void Level03::LV3fr5_fnc4(rt::MouseEvent&) { goHandler("LV3fr5"); }
void Level03::LV3fr7_fnc4(rt::MouseEvent&) { goHandler("LV3fr8"); }
void Level03::LV3fr9_fnc4(rt::MouseEvent&) { goHandler("LV3fr9"); }
// From view 17 the cleaner is gone, so the cabinet opens on the empty view 12.
void Level03::LV3fr10_fnc4(rt::MouseEvent&) { goHandler("LV3fr12"); }
void Level03::LV3fr13_fnc4(rt::MouseEvent&) { goHandler(LV3item4 ? "LV3fr14" : "LV3fr13"); }
void Level03::LV3fr15_fnc4(rt::MouseEvent&) { goHandler("LV3fr15"); }

// Leaves for the next level's first label.
void Level03::LV3fr5_end(rt::MouseEvent&) { levelExit("lefkalv4"); }

// --- back buttons -----------------------------------------------------------------------------------

void Level03::LV3fr1_fnc1(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level03::LV3fr1_fnc12(rt::MouseEvent&) { backHandler(); }

// Back from the unlocked door of view 6 passes the open-exit label "LV3fr4".
void Level03::LV3fr1_fnc2(rt::MouseEvent&) { unlockedDoorBackHandler("LV3fr4"); }

// --- pick-ups and uses ---------------------------------------------------------------------------------

void Level03::LV3fr2_fnc(rt::MouseEvent&) {
  // The hammer handle goes into slot 5, and roomLabel now moves from "lefkalv3" to "LV3fr2".
  pickUp(5, 2, LV3item5);
  puhastus();
  go("LV3fr2");
}

void Level03::LV3fr8_fnc(rt::MouseEvent&) {
  pickUp(3, 2, LV3item3);
  // The view stays, so the button is hidden here; gggg hides it on later entries.
  inst("GOLV3fr8").visible = false;
}

void Level03::LV3fr12_fnc(rt::MouseEvent&) {
  pickUp(2, 2, LV3item2);
  puhastus();
  // Moves from frame 49 to 50, view 11 to the empty cabinet of view 12; roomLabel now gives
  // "LV3fr17".
  nextFrame();
}

void Level03::LV3fr14_fnc(rt::MouseEvent&) {
  pickUp(4, 2, LV3item4);
  puhastus();
  // Moves from frame 51 to 52, the rag's place now empty.
  nextFrame();
}

void Level03::voti3_fnc(rt::MouseEvent&) {
  // This guard makes a second click on the taken key do nothing.
  if (!LV3item1) {
    pickUp(1, 2, LV3item1);
    clip("LV3votmeke").gotoAndStop(2);
  }
}

void Level03::LV3fr11_fnc(rt::MouseEvent&) {
  // Either slot may hold the combined hammer: slot 3 or slot 5, on frame 3 and selected.
  if ((asi(3).currentFrame() == 3 && selected(3)) || (asi(5).currentFrame() == 3 && selected(5))) {
    // Both hammer slots go to frame 4 and both highlights to frame 1, whichever of the two was
    // used.
    asi(3).gotoAndStop(4);
    asi(5).gotoAndStop(4);
    valgus(3).gotoAndStop(1);
    valgus(5).gotoAndStop(1);
    // Moves roomLabel from "LV3fr2" to "LV3fr3".
    LV3klaasKatki = true;
    play("shatter");
    puhastus();
    // Moves from frame 48 to 49, view 10 to view 11: the broken glass with the cleaner inside.
    nextFrame();
  }
}

void Level03::LV3fr6_fnc(rt::MouseEvent&) {
  if (selected(1)) {
    play("keyPut");
    valgus(1).gotoAndStop(1);
    // The key's slot goes to frame 4 and its highlight to frame 1.
    asi(1).gotoAndStop(4);
    LV3puhastusCH(5);
    // Moves from frame 43 to 44, the unlocked door of view 6.
    nextFrame();
  }
}

// --- the mirror ---------------------------------------------------------------------------------------------

bool Level03::soakedRagSelected() const {
  // True when slot 2 or slot 4 is on frame 3 and is the selected one; LV3inv2 and LV3inv4 try
  // combine on these two slots before selecting.
  return (asi(2).currentFrame() == 3 && selected(2)) || (asi(4).currentFrame() == 3 && selected(4));
}

void Level03::mirrorClean() {
  play("cleaning");
  // LV3puhastatud is read by the stain checks and by the computer's watcher kass.
  LV3puhastatud = true;
  valgus(4).gotoAndStop(1);
  asi(4).gotoAndStop(4);
  valgus(2).gotoAndStop(1);
  // Both slots go to frame 4 and both highlights to frame 1, whichever of them was selected.
  asi(2).gotoAndStop(4);
  inst("maskee").visible = false;
  // Kept so that vaatameCH9 hides the mask on later visits.
  erased = true;
}

// --- the computer --------------------------------------------------------------------------------------------

void Level03::gsddd(rt::MouseEvent&) {
  // Only the unsolved screen, frame 1, opens the panel.
  if (clip("LV3arvuti").currentFrame() == 1) computerPanel.open();
}

void Level03::hohoh(rt::MouseEvent&) { computerPanel.close(); }

// One handler serves all four wheels LV3Num1 to LV3Num4, so the clicked wheel reaches codeWheel
// only through the event.
void Level03::kohv(rt::MouseEvent& e) { codeWheel(e, 10); }

void Level03::kass(rt::Event&) {
  // The code counts only while unsolved and after the mirror is clean; the four wheel frames must
  // equal computerCode[0] to computerCode[3] in order.
  if (!LV3arvutiKood && LV3puhastatud && clip("LV3Num1").currentFrame() == computerCode[0] &&
      clip("LV3Num2").currentFrame() == computerCode[1] && clip("LV3Num3").currentFrame() == computerCode[2] &&
      clip("LV3Num4").currentFrame() == computerCode[3]) {
    play("compComp");
    LV3arvutiKood = true;
    clip("LV3arvuti").gotoAndStop(2);
    computerPanel.hide();
    // Once solved, the watcher removes itself, so the check stops.
    unwatch(&L::kass);
  }
}

// --- the code box ---------------------------------------------------------------------------------------------

void Level03::hhdfdd(rt::MouseEvent&) { boxPanel.open(); }

void Level03::hhdsss(rt::MouseEvent&) { boxPanel.close(); }

void Level03::boxWheel(int w) {
  // For example, w = 2 gives "LV3nu2", and its "LV3nu2_dup" goes along as the third argument.
  const std::string name = "LV3nu" + std::to_string(w);
  codeWheel(clip(name), 10, &clip(name + "_dup"));
}

void Level03::kohhv1(rt::MouseEvent&) { boxWheel(1); }
void Level03::kohhv2(rt::MouseEvent&) { boxWheel(2); }
void Level03::kohhv3(rt::MouseEvent&) { boxWheel(3); }
void Level03::kohhv4(rt::MouseEvent&) { boxWheel(4); }

void Level03::koier(rt::Event&) {
  // The box code counts only after the computer's; the four LV3nu wheels must show boxCode[0] to
  // boxCode[3] in order.
  if (LV3arvutiKood && clip("LV3nu1").currentFrame() == boxCode[0] && clip("LV3nu2").currentFrame() == boxCode[1] &&
      clip("LV3nu3").currentFrame() == boxCode[2] && clip("LV3nu4").currentFrame() == boxCode[3]) {
    LV3kastiKood = true;
    boxPanel.hide();
    puhastus();
    play("openChest");
    // Moves from frame 53 to 54, the open box of view 16.
    nextFrame();
  }
}

// --- inventory slots --------------------------------------------------------------------------------------------

void Level03::LV3inv1(rt::MouseEvent&) { standardSelect(1); }

void Level03::LV3inv2(rt::MouseEvent&) {
  // When combine(4, 2) reports false, the click becomes a plain selection of slot 2.
  if (!combine(4, 2)) standardSelect(2);
}

void Level03::LV3inv3(rt::MouseEvent&) {
  // When combine(5, 3) reports false, slot 3 is selected as usual.
  if (!combine(5, 3)) standardSelect(3);
}

void Level03::LV3inv4(rt::MouseEvent&) {
  // The mirror pair again, seen from slot 4.
  if (!combine(2, 4)) standardSelect(4);
}

void Level03::LV3inv5(rt::MouseEvent&) {
  // The hammer pair again, seen from slot 5.
  if (!combine(3, 5)) standardSelect(5);
}

}  // namespace levels
