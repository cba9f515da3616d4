/*
 * Runs level 6 as a table of twenty-eight views plus handlers over sixteen boolean flags and
 * LV6pinnasNumber, the ground clip's saved frame. Chooser functions turn the flags into close-up
 * labels that both room views share. take, stepOn and stepBack bundle a pick-up or clean-up with a
 * one-frame move or a jump to a label. Each slot's stage lives in its clip's frame, which
 * selectable and the use handlers read.
 */
#include "levels/level06/level06.hpp"

#include "levels/level06/clips.hpp"
#include "platform/runtime.hpp"

namespace levels {

using L = Level06;

// Level 6 starts at main-timeline frame 94, view 1.
Level06::Level06() : LevelBase(6, 94) {
  slotHandlers<L>({&L::LV6inv1, &L::LV6inv2, &L::LV6inv3, &L::LV6inv4, &L::LV6inv5});

  // k = 1, frame 94, "lefkalv6": the room, the bed closed.
  view(1, {on("GOLV6fr3", &L::LV6fr3_fnc),    // bed
           on("GOLV6fr5", &L::LV6fr5_fnc),    // saw
           on("GOLV6fr7", &L::LV6fr7_fnc),    // knife
           on("GOLV6fr9", &L::LV6fr9_fnc),    // stool
           on("GOLV6fr14", &L::LV6fr14_fnc),  // hoe head
           on("GOLV6fr16", &L::LV6fr16_fnc),  // ground beside the stool
           on("GOLV6fr26", &L::LV6fr26_fnc),  // exit door
           step([this] { LV6checkCH1(); })});
  // k = 2, frame 95, "LV6fr1": the room, the bed open.
  view(2, {step([this] { LV6checkCH2(); }),
           on("GOLV6fr3", &L::LV6fr3_fnc2),
           on("GOLV6fr5", &L::LV6fr5_fnc2),
           on("GOLV6fr7", &L::LV6fr7_fnc2),
           on("GOLV6fr9", &L::LV6fr9_fnc2),
           on("GOLV6fr14", &L::LV6fr14_fnc2),
           on("GOLV6fr16", &L::LV6fr16_fnc2),
           on("GOLV6fr26", &L::LV6fr26_fnc2)});
  // k = 3, frame 96, "LV6fr2": the room, the exit door open.
  view(3, {step([this] { LV6checkCH3(); }),
           on("GOLV6fr26", &L::LV6fr26_end)});
  // k = 4, frame 97, "LV6fr3": the bed closed, its lock of two clock hands.
  view(4, {step([this] {
             // Views 4 and 5 set LV6voodiAll on entry, so the room label follows whichever bed
             // view was entered last.
             LV6voodiAll = false;
             LV6checkCH4();
           }),
           on("GOLV6fr1", &L::LV6fr1_fnc1),
           on("GOLV6fr4_2", &L::LV6fr4_2_fnc),
           on("LV6seier1", &L::sssee),
           on("LV6seier2", &L::sssee),
           watch(&L::entras)});
  // k = 5, frame 98, "LV6fr4": the bed open.
  view(5, {step([this] { LV6voodiAll = true; }),
           on("GOLV6fr3_2", &L::LV6fr3_2_fnc),
           on("GOLV6fr1", &L::LV6fr1_fnc2),
           on("GOLV6fr11", &L::LV6fr11_fnc)});
  // k = 6 to 16, frames 99 to 109: the saw, the knife, the stool, the marked
  // spot and the hoe head, each with and without what lies there.
  view(6, {on("GOLV6fr1", &L::LV6fr1_fnc3), on("GOLV6fr6", &L::LV6fr6_fnc)});
  // Each view with only a back button shows the state after the take or use in the view before it,
  // reached by take's or stepOn's one-frame move.
  view(7, {on("GOLV6fr1", &L::LV6fr1_fnc4)});
  view(8, {on("GOLV6fr1", &L::LV6fr1_fnc5), on("GOLV6fr8", &L::LV6fr8_fnc)});
  view(9, {on("GOLV6fr1", &L::LV6fr1_fnc6)});
  view(10, {on("GOLV6fr1", &L::LV6fr1_fnc7), on("GOLV6fr10", &L::LV6fr10_fnc)});
  view(11, {on("GOLV6fr1", &L::LV6fr1_fnc8)});
  view(12, {on("GOLV6fr1", &L::LV6fr1_fnc9), on("GOLV6fr12", &L::LV6fr12_fnc)});
  view(13, {on("GOLV6fr1", &L::LV6fr1_fnc10), on("GOLV6fr13", &L::LV6fr13_fnc)});
  view(14, {on("GOLV6fr1", &L::LV6fr1_fnc11)});
  view(15, {on("GOLV6fr1", &L::LV6fr1_fnc12), on("GOLV6fr15", &L::LV6fr15_fnc)});
  view(16, {on("GOLV6fr1", &L::LV6fr1_fnc13)});
  // k = 17, frame 110, "LV6fr16": the ground beside the stool, as far as the
  // hoe got; leaving remembers it.
  view(17, {step([this] { clip("LV6hitMe").gotoAndStop(static_cast<int>(LV6pinnasNumber)); }),
            on("GOLV6fr1", &L::LV6fr1_fnc14),
            on("LV6hitMe", &L::hitMe_fnc)})
      .onCleanUp = [this] { LV6pinnasNumber = clip("LV6hitMe").currentFrame(); };
  // k = 18 to 20, frames 111 to 113: the hatch's empty socket, the hatch
  // closed with the handle, the hatch open.
  view(18, {on("GOLV6fr1", &L::LV6fr1_fnc15), on("GOLV6fr18", &L::LV6fr18_fnc)});
  // View 19 is the hatch with its handle fitted; LV6fr19_fnc opens it into view 20.
  view(19, {on("GOLV6fr1", &L::LV6fr1_fnc16), on("GOLV6fr19", &L::LV6fr19_fnc)});
  view(20, {step([] { rt::trace("mida kuoala"); }),
            on("GOLV6fr1", &L::LV6fr1_fnc17),
            on("GOLV6fr18_2", &L::LV6fr18_fnc2),
            on("GOLV6fr20", &L::LV6fr20_fnc)});
  // k = 21 to 26, frames 114 to 119: the cellar.
  view(21, {on("GOLV6fr1_u", &L::LV6fr1_u_fnc), on("GOLV6fr21", &L::LV6fr21_fnc), on("GOLV6fr22", &L::LV6fr22_fnc)});
  view(22, {on("GOLV6fr1_u", &L::LV6fr1_u_fnc2), on("GOLV6fr23_1", &L::LV6fr23_1_fnc)});
  view(23, {on("GOLV6fr1_u", &L::LV6fr1_u_fnc3), on("GOLV6fr23_2", &L::LV6fr23_2_fnc)});
  view(24, {on("GOLV6fr1_u", &L::LV6fr1_u_fnc4), on("GOLV6fr24", &L::LV6fr24_fnc)});
  view(25, {on("GOLV6fr1_u", &L::LV6fr1_u_fnc5), on("GOLV6fr25", &L::LV6fr25_fnc)});
  view(26, {on("GOLV6fr1_u", &L::LV6fr1_u_fnc6)});
  // k = 27, frame 120, "LV6fr26": the exit door, locked; k = 28, frame 121: unlocked.
  view(27, {on("GOLV6fr1_2", &L::LV6fr1_2_fnc18), on("GOLV6fr27", &L::LV6fr27_fnc)});
  view(28, {on("GOLV6fr1_2", &L::LV6fr1_2_fnc19)});
}

// LV6pinnasNumber starts at 1, the ground clip's first frame, because view 17's step passes it
// straight to gotoAndStop.
void Level06::resetState() {
  LV6item1 = false;
  LV6item2 = false;
  LV6item3 = false;
  LV6item4 = false;
  LV6item5 = false;
  LV6item6 = false;
  LV6item7 = false;
  LV6item8 = false;
  LV6voodiAll = false;
  LV6jalgSaetud = false;
  LV6seierid = false;
  LV6loigatud = false;
  LV6lohutud = false;
  LV6linkPaigas = false;
  LV6luukLahti = false;
  LV6kaevatud = false;
  LV6pinnasNumber = 1;
}

void Level06::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level06::registerClasses(runtime);
}

// Once the bed is open, "LV6fr1" (view 2) stands for the room.
std::string Level06::roomLabel() const { return LV6voodiAll ? "LV6fr1" : "lefkalv6"; }

// Slots 1 and 4 allow frames 2 and 4, the frame arguments of their two takes; the others allow 2
// and 3. Example: slot 4 on frame 3, handle fitted, gives false.
bool Level06::selectable(int s) const {
  const int f = asi(s).currentFrame();
  switch (s) {
    case 1:
    case 4:
      return f == 2 || f == 4;
    case 2:
      return f == 2;  // the map (4, 5) has branches of its own in LV6inv2
    default:
      return f == 2 || f == 3;
  }
}

// --- helpers ----------------------------------------------------------------------------------------

void Level06::take(int s, int frame, bool& flag, std::string_view label) {
  // An empty label moves one frame on to the item-taken view. A label jumps there instead, which
  // the cellar needs because items 7 and 8 come in either order.
  pickUp(s, frame, flag);
  puhastus();
  if (label.empty()) nextFrame();
  else go(label);
}

void Level06::stepOn() {
  puhastus();
  nextFrame();
}

void Level06::stepBack() {
  puhastus();
  prevFrame();
}

// --- check methods ----------------------------------------------------------------------------------

void Level06::LV6checkCH1() {
  // Views 1 and 2 show the sawn leg once LV6jalgSaetud is set, while view 3 sets it without a
  // test.
  if (LV6jalgSaetud) clip("LV6tJalg").gotoAndStop(2);
}

void Level06::LV6checkCH2() {
  if (LV6jalgSaetud) clip("LV6tJalg").gotoAndStop(2);
}

void Level06::LV6checkCH3() { clip("LV6tJalg").gotoAndStop(2); }

// The button is disabled on every entry and enabled only when LV6seierid is set, so the bed opens
// only after entras matched the hands.
void Level06::LV6checkCH4() {
  inst<rt::SimpleButton>("GOLV6fr4_2").mouseEnabled = false;
  if (LV6seierid) inst<rt::SimpleButton>("GOLV6fr4_2").mouseEnabled = true;
}

// --- room views -------------------------------------------------------------------------------------

std::string_view Level06::bed() const { return LV6voodiAll ? "LV6fr4" : "LV6fr3"; }
// Both room views call these choosers, so the same click from view 1 or view 2 reaches the same
// close-up.
std::string_view Level06::saw() const { return LV6item1 ? "LV6fr6" : "LV6fr5"; }
std::string_view Level06::knife() const { return LV6item2 ? "LV6fr8" : "LV6fr7"; }
std::string_view Level06::stool() const { return LV6jalgSaetud ? "LV6fr10" : "LV6fr9"; }
std::string_view Level06::hoeHead() const { return LV6item3 ? "LV6fr15" : "LV6fr14"; }

// Not dug gives "LV6fr16" (view 17); dug without the handle gives "LV6fr17"; handle fitted with
// the hatch shut gives "LV6fr18"; otherwise "LV6fr19". Example: lohutud and linkPaigas true,
// luukLahti false gives view 19.
std::string_view Level06::ground() const {
  if (!LV6lohutud) return "LV6fr16";
  if (!LV6linkPaigas) return "LV6fr17";
  if (!LV6luukLahti) return "LV6fr18";
  return "LV6fr19";
}

// goHandler's first argument is the room view owning the button: 1 here, 2 for _fnc2.
void Level06::LV6fr3_fnc(rt::MouseEvent&) { goHandler(1, bed()); }
void Level06::LV6fr5_fnc(rt::MouseEvent&) { goHandler(1, saw()); }
void Level06::LV6fr7_fnc(rt::MouseEvent&) { goHandler(1, knife()); }
void Level06::LV6fr9_fnc(rt::MouseEvent&) { goHandler(1, stool()); }
void Level06::LV6fr14_fnc(rt::MouseEvent&) { goHandler(1, hoeHead()); }
void Level06::LV6fr16_fnc(rt::MouseEvent&) { goHandler(1, ground()); }
void Level06::LV6fr26_fnc(rt::MouseEvent&) { goHandler(1, "LV6fr26"); }

void Level06::LV6fr3_fnc2(rt::MouseEvent&) { goHandler(2, bed()); }
void Level06::LV6fr5_fnc2(rt::MouseEvent&) { goHandler(2, saw()); }
void Level06::LV6fr7_fnc2(rt::MouseEvent&) { goHandler(2, knife()); }
void Level06::LV6fr9_fnc2(rt::MouseEvent&) { goHandler(2, stool()); }
void Level06::LV6fr14_fnc2(rt::MouseEvent&) { goHandler(2, hoeHead()); }
void Level06::LV6fr16_fnc2(rt::MouseEvent&) { goHandler(2, ground()); }
void Level06::LV6fr26_fnc2(rt::MouseEvent&) { goHandler(2, "LV6fr26"); }

void Level06::LV6fr26_end(rt::MouseEvent&) { levelExit("lefkalv7"); }

// --- back buttons ---------------------------------------------------------------------------------------

void Level06::LV6fr1_fnc1(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc12(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc16(rt::MouseEvent&) { backHandler(); }
void Level06::LV6fr1_fnc17(rt::MouseEvent&) { backHandler(); }

// Each cellar view, from 21 to 26, returns to "LV6fr19", view 20 with the hatch open.
void Level06::LV6fr1_u_fnc(rt::MouseEvent&) { backHandler("LV6fr19"); }
void Level06::LV6fr1_u_fnc2(rt::MouseEvent&) { backHandler("LV6fr19"); }
void Level06::LV6fr1_u_fnc3(rt::MouseEvent&) { backHandler("LV6fr19"); }
void Level06::LV6fr1_u_fnc4(rt::MouseEvent&) { backHandler("LV6fr19"); }
void Level06::LV6fr1_u_fnc5(rt::MouseEvent&) { backHandler("LV6fr19"); }
void Level06::LV6fr1_u_fnc6(rt::MouseEvent&) { backHandler("LV6fr19"); }

void Level06::LV6fr1_2_fnc18(rt::MouseEvent&) { backHandler(); }

// After unlocking, back goes to "LV6fr2", view 3 with the exit door open.
void Level06::LV6fr1_2_fnc19(rt::MouseEvent&) { unlockedDoorBackHandler("LV6fr2"); }

// --- close-ups that lead on ----------------------------------------------------------------------------

void Level06::LV6fr11_fnc(rt::MouseEvent&) {
  // From the open bed, not cut gives "LV6fr11" (view 12), cut but not taken gives "LV6fr12", and
  // taken gives "LV6fr13".
  const char* to = nullptr;
  if (!LV6loigatud) to = "LV6fr11";
  else if (LV6loigatud && !LV6item4) to = "LV6fr12";
  else if (LV6item4) to = "LV6fr13";
  if (to) moveTo("walkBak", to);
}

// Example: items 7 and 8 taken but not dug gives "LV6fr23", view 24, where LV6fr24_fnc digs; dug
// with item6 taken gives "LV6fr25".
void Level06::LV6fr20_fnc(rt::MouseEvent&) {
  const char* to = nullptr;
  if (!LV6item7 && !LV6item8) to = "LV6fr20";
  else if (LV6item7 && !LV6item8) to = "LV6fr21";
  else if (!LV6item7 && LV6item8) to = "LV6fr22";
  else if (LV6item7 && LV6item8 && !LV6kaevatud) to = "LV6fr23";
  else if (LV6kaevatud && !LV6item6) to = "LV6fr24";
  else if (LV6kaevatud && LV6item6) to = "LV6fr25";
  if (to) goHandler(to);
}

// --- pick-ups ---------------------------------------------------------------------------------------------

void Level06::LV6fr6_fnc(rt::MouseEvent&) { take(1, 2, LV6item1); }
void Level06::LV6fr8_fnc(rt::MouseEvent&) { take(2, 2, LV6item2); }
void Level06::LV6fr13_fnc(rt::MouseEvent&) { take(4, 2, LV6item4); }
void Level06::LV6fr15_fnc(rt::MouseEvent&) { take(3, 2, LV6item3); }
// A single cellar pick-up jumps to its own view, and the second of the pair, in either order,
// lands on "LV6fr23".
void Level06::LV6fr21_fnc(rt::MouseEvent&) { take(2, 4, LV6item7, "LV6fr21"); }
void Level06::LV6fr22_fnc(rt::MouseEvent&) { take(4, 4, LV6item8, "LV6fr22"); }
void Level06::LV6fr23_1_fnc(rt::MouseEvent&) { take(4, 4, LV6item8, "LV6fr23"); }
void Level06::LV6fr23_2_fnc(rt::MouseEvent&) { take(2, 4, LV6item7, "LV6fr23"); }
// The 4 matches holding(1, 4) in LV6fr27_fnc at the exit door.
void Level06::LV6fr25_fnc(rt::MouseEvent&) { take(1, 4, LV6item6); }

// --- uses -----------------------------------------------------------------------------------------------------

void Level06::LV6fr10_fnc(rt::MouseEvent&) {
  // Slot 1 moves to frame 3, which selectable then refuses, and the leg goes into slot 5 with a
  // move to view 11.
  if (!holding(1, 2)) return;
  LV6jalgSaetud = true;
  play("saagimine");
  valgus(1).gotoAndStop(1);
  asi(1).nextFrame();  // 3, the saw used
  take(5, 2, LV6item5);
}

void Level06::LV6fr12_fnc(rt::MouseEvent&) {
  if (!holding(2, 2)) return;
  LV6loigatud = true;
  asi(2).nextFrame();  // 3, the knife used
  valgus(2).gotoAndStop(1);
  play("loikama");
  stepOn();
}

void Level06::LV6fr18_fnc(rt::MouseEvent&) {
  if (!holding(4, 2)) return;
  LV6linkPaigas = true;
  asi(4).nextFrame();  // 3, the handle fitted
  valgus(4).gotoAndStop(1);
  play("putPlace", 2);
  stepOn();
}

// Needs slot 4 on frame 4, the cellar item. The dig moves view 24 on to view 25, where item6 lies.
void Level06::LV6fr24_fnc(rt::MouseEvent&) {
  if (!holding(4, 4)) return;
  asi(4).gotoAndStop(5);
  valgus(4).gotoAndStop(1);
  asi(2).gotoAndStop(6);  // the map, from either of its pictures
  valgus(2).gotoAndStop(1);
  LV6kaevatud = true;
  play("scratch", 2);
  stepOn();
}

void Level06::LV6fr27_fnc(rt::MouseEvent&) {
  if (!holding(1, 4)) return;
  asi(1).gotoAndStop(5);
  valgus(1).gotoAndStop(1);
  play("keyPut");
  stepOn();
}

// --- the bed and the hatch ----------------------------------------------------------------------------------

void Level06::LV6fr4_2_fnc(rt::MouseEvent&) {
  play("openChest");
  stepOn();
}

// Steps back to view 4, whose step clears LV6voodiAll.
void Level06::LV6fr3_2_fnc(rt::MouseEvent&) {
  play("openChest");
  stepBack();
}

void Level06::LV6fr19_fnc(rt::MouseEvent&) {
  LV6luukLahti = true;
  play("openChest");
  stepOn();
}

// Clearing LV6luukLahti makes ground() lead to view 19 again.
void Level06::LV6fr18_fnc2(rt::MouseEvent&) {
  LV6luukLahti = false;
  play("openChest");
  stepBack();
}

void Level06::sssee(rt::MouseEvent& e) { codeWheel(e, 12); }

// Watched in view 4, where sssee turns both hands through codeWheel with 12. It fires once, when
// both hands match handCode, and opens the bed straight into view 5.
void Level06::entras(rt::Event&) {
  if (!LV6seierid && clip("LV6seier1").currentFrame() == handCode[0] &&
      clip("LV6seier2").currentFrame() == handCode[1]) {
    LV6seierid = true;
    play("openChest");
    stepOn();
  }
}

// Each hoe click below groundFrames moves the ground one frame; the click on groundFrames sets
// slots 3 and 5 to frame 4 and marks the ground dug. Progress survives leaving the view: with
// groundFrames at 5, three blows, a visit elsewhere and one more blow reach frame 5.
void Level06::hitMe_fnc(rt::MouseEvent&) {
  rt::MovieClip& ground = clip("LV6hitMe");
  if (ground.currentFrame() < groundFrames && hoeSelected()) {
    play("kirkaga");
    ground.nextFrame();
  } else if (ground.currentFrame() == groundFrames && hoeSelected()) {
    asi(3).gotoAndStop(4);
    valgus(3).gotoAndStop(1);
    asi(5).gotoAndStop(4);
    valgus(5).gotoAndStop(1);
    LV6lohutud = true;
    play("kirkaga");
    stepOn();
  }
}

// --- inventory slots ------------------------------------------------------------------------------------------

void Level06::LV6inv1(rt::MouseEvent&) { standardSelect(1); }

// Other slot-2 frames, such as 3 after the knife's use or 6 after the digging, ignore clicks.
void Level06::LV6inv2(rt::MouseEvent&) {
  const int f = asi(2).currentFrame();
  if (f == 2) {
    standardSelect(2);
  } else if (f == 4 && !selected(2)) {  // the map: selecting unfolds it
    play("valikItem");
    asi(2).nextFrame();
    valgus(2).gotoAndStop(2);
    for (int o : {1, 3, 4, 5}) valgus(o).gotoAndStop(1);
  } else if (f == 5) {  // the unfolded map folds back, selected or not
    asi(2).prevFrame();
    play("valikItemBC");
    valgus(2).gotoAndStop(1);
  }
}

// The hoe head and the stool leg make the hoe in the slot touched second.
void Level06::LV6inv3(rt::MouseEvent&) {
  // Mirrors LV6inv5 with the slots swapped; when combine returns false, the click falls through to
  // an ordinary selection.
  if (asi(5).currentFrame() == 2 && combine(5, 3)) return;
  standardSelect(3);
}

void Level06::LV6inv4(rt::MouseEvent&) { standardSelect(4); }

void Level06::LV6inv5(rt::MouseEvent&) {
  if (asi(3).currentFrame() == 2 && combine(3, 5)) return;
  standardSelect(5);
}

}  // namespace levels
