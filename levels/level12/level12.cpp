/*
 * Drives level 12: the constructor maps each view k (frames 245 to 267) to its buttons, entry
 * steps and watchers, and the handlers below move between views, put items into the five slots and
 * use them. Progress lives in the LV12 flags, which resetState clears and the LV12checkCH methods
 * read on entry to rebuild a view. A slot's frame says what it holds: holds(s, f) tests that
 * frame, and each use moves the slot to the frame that a later step tests. The symbol row solves
 * only after the picture is uncovered, and the statue's key appears only once all four colours are
 * placed.
 */
#include "levels/level12/level12.hpp"

#include "levels/level12/clips.hpp"
#include "platform/runtime.hpp"

namespace levels {

using L = Level12;

// The eraser works on the LV12maskee picture, a layerSize square at layerX, layerY. It is given
// three steps: a test that slot 1 shows frame 2 and is selected (the cloth), a step that marks the
// picture cleaned, and pictureUncovered.
Level12::Level12()
    : LevelBase(12, 245),
      eraser(*this, EraserPicture{"LV12maskee", layerX, layerY, layerSize, layerSize},
             EraserSteps{[this] { return holds(1, 2); },
                         [this] {
                           // LV12sfffs refuses the symbol row until this flag is set, so the
                           // symbols cannot be solved before cleaning has started.
                           LV12puhastatud = true;
                           play("cleaning");
                         },
                         [this] { pictureUncovered(); }}) {
  // Slots 1 to 5 in order; each handler calls standardSelect with its own slot number.
  slotHandlers<L>({&L::LV12inv1, &L::LV12inv2, &L::LV12inv3, &L::LV12inv4, &L::LV12inv5});

  // --- the room ------------------------------------------------------------------------------------
  // k = 1, frame 245, "lefkalv12": the room, the crown not yet on the statue.
  view(1, {on("GOLV12fr3", &L::LV12fr3_fnc),    // the crown's place
           on("GOLV12fr5", &L::LV12fr5_fnc),    // the covered picture
           on("GOLV12fr6", &L::LV12fr6_fnc),    // the box
           on("GOLV12fr9", &L::LV12fr9_fnc),    // the cloth's place
           on("GOLV12fr10", &L::LV12fr10_fnc),  // the wall with the lamps
           on("GOLV12fr11", &L::LV12fr11_fnc),  // the symbols and the plate
           on("GOLV12fr12", &L::LV12fr12_fnc),  // the door
           on("GOLV12fr15", &L::LV12fr15_fnc),  // the lights
           on("GOLV12fr16", &L::LV12fr16_fnc),  // the statue
           on("GOLV12fr19", &L::LV12fr19_fnc),  // the marks
           on("GOLV12fr22", &L::LV12fr22_fnc)});  // item 3's place
  // k = 2, frame 246, "LV12fr1": the room, the crown on the statue.
  view(2, {on("GOLV12fr3", &L::LV12fr3_fnc2),
           on("GOLV12fr5", &L::LV12fr5_fnc2),
           on("GOLV12fr6", &L::LV12fr6_fnc2),
           on("GOLV12fr9", &L::LV12fr9_fnc2),
           on("GOLV12fr10", &L::LV12fr10_fnc2),
           on("GOLV12fr11", &L::LV12fr11_fnc2),
           on("GOLV12fr12", &L::LV12fr12_fnc2),
           on("GOLV12fr15", &L::LV12fr15_fnc2),
           on("GOLV12fr16", &L::LV12fr16_fnc2),
           on("GOLV12fr19", &L::LV12fr19_fnc2),
           on("GOLV12fr22", &L::LV12fr22_fnc2)});
  // k = 3, frame 247, "LV12fr2": the room, the door open.
  view(3, {on("GOLV12fr12", &L::LV12fr12_end)});

  // --- close-ups ------------------------------------------------------------------------------------
  // k = 4, frame 248, "LV12fr3": the crown.
  view(4, {on("GOLV12fr1", &L::LV12fr1_fnc),
           on("GOLV12fr4", &L::LV12fr4_fnc)});
  // k = 5, frame 249, "LV12fr4": the crown taken.
  view(5, {on("GOLV12fr1", &L::LV12fr1_fnc2)});
  // k = 6, frame 250, "LV12fr5": the covered picture, the eraser.
  view(6, {step([this] { LV12checkCH6(); }),
           on("GOLV12fr1", &L::LV12fr1_fnc3),
           eraser.setUp()})
      .onCleanUp = [this] { eraser.blah2(); };
  // k = 7, frame 251, "LV12fr6": the box, closed.
  view(7, {on("GOLV12fr1", &L::LV12fr1_fnc4),
           on("GOLV12fr7", &L::LV12fr7_fnc)});
  // k = 8, frame 252: the box open, item 6 inside.
  view(8, {on("GOLV12fr1", &L::LV12fr1_fnc5),
           on("GOLV12fr8", &L::LV12fr8_fnc),
           on("GOLV12fr6_2", &L::LV12fr6_2_fnc)});
  // k = 9, frame 253, "LV12fr8": the box open, empty.
  view(9, {on("GOLV12fr1", &L::LV12fr1_fnc6),
           on("GOLV12fr6_3", &L::LV12fr6_3_fnc)});
  // k = 10, frame 254, "LV12fr9": the cloth.
  view(10, {step([this] { LV12checkCH10(); }),
            on("GOLV12fr1", &L::LV12fr1_fnc7),
            on("LV12lapp", &L::LV12lapp_fnc)});
  // k = 11, frame 255, "LV12fr10": the wall with the lamps.
  view(11, {on("GOLV12fr1", &L::LV12fr1_fnc8)});
  // k = 12, frame 256, "LV12fr11": the four symbols and the plate.
  view(12, {step([this] { LV12checkCH12(); }),
            on("GOLV12fr1", &L::LV12fr1_fnc9),
            on("LV12uhu1", &L::LV12dd),
            on("LV12uhu2", &L::LV12dd),
            on("LV12uhu3", &L::LV12dd),
            on("LV12uhu4", &L::LV12dd),
            watch(&L::LV12sfffs),
            on("LV12please", &L::LV12pls)});
  // k = 13, frame 257, "LV12fr12": the door, item 3 not yet used there.
  view(13, {on("GOLV12fr1", &L::LV12fr1_fnc10),
            on("GOLV12fr13", &L::LV12fr13_fnc)});
  // k = 14, frame 258, "LV12fr13": the door, locked.
  view(14, {on("GOLV12fr1", &L::LV12fr1_fnc11),
            on("GOLV12fr14", &L::LV12fr14_fnc)});
  // k = 15, frame 259: the door unlocked.
  view(15, {on("GOLV12fr1", &L::LV12fr1_fnc12)});
  // k = 16, frame 260, "LV12fr15": the four lights and the compartment.
  view(16, {step([this] { LV12checkCH16(); }),
            on("GOLV12fr1", &L::LV12fr1_fnc13),
            on("LV12tuli1", &L::LV12tuled),
            on("LV12tuli2", &L::LV12tuled),
            on("LV12tuli3", &L::LV12tuled),
            on("LV12tuli4", &L::LV12tuled),
            watch(&L::LV12tulikas),
            on("LV12hall", &L::LV12hall_fnc)});
  // k = 17, frame 261, "LV12fr16": the statue without the crown.
  view(17, {on("GOLV12fr1", &L::LV12fr1_fnc14),
            on("GOLV12fr17", &L::LV12fr17_fnc)});
  // k = 18, frame 262, "LV12fr17": the crowned statue.
  view(18, {step([this] {
              // Both clips are hidden first because LV12checkCH18 only ever makes them visible;
              // without this, a clip shown on an earlier entry would keep its old visibility.
              inst("LV12kera").visible = false;
              inst("LV12voti").visible = false;
              LV12checkCH18();
            }),
            on("GOLV12fr1", &L::LV12fr1_fnc15),
            on("LV12crown", &L::LV12cro_fnc),
            on("LV12voti", &L::LV12voti_fnc),
            watch(&L::sfasfc)});
  // k = 19, frame 263, "LV12fr19": the three marks.
  view(19, {on("GOLV12fr1", &L::LV12fr1_fnc16),
            on("LV12mark1", &L::LV12mar),
            on("LV12mark2", &L::LV12mar),
            on("LV12mark3", &L::LV12mar),
            watch(&L::LV12sss)});
  // k = 20, frame 264, "LV12fr20": the marks solved, item 7 shown.
  view(20, {step([this] {
              // The solved copies LV12mark1_2 to LV12mark3_2 stop at the code frames; for example,
              // m = 1 shows markCode[0].
              for (int m = 1; m <= 3; ++m) clip("LV12mark" + std::to_string(m) + "_2").gotoAndStop(markCode[m - 1]);
            }),
            on("GOLV12fr1", &L::LV12fr1_fnc17),
            on("GOLV12fr21", &L::LV12fr21_fnc)});
  // k = 21, frame 265, "LV12fr21": the marks solved, item 7 taken.
  view(21, {step([this] {
              // The same code frames for the copies on view 21, LV12mark1_3 to LV12mark3_3.
              for (int m = 1; m <= 3; ++m) clip("LV12mark" + std::to_string(m) + "_3").gotoAndStop(markCode[m - 1]);
            }),
            on("GOLV12fr1", &L::LV12fr1_fnc18)});
  // k = 22, frame 266, "LV12fr22": item 3.
  view(22, {on("GOLV12fr1", &L::LV12fr1_fnc19),
            on("GOLV12fr23", &L::LV12fr23_fnc)});
  // k = 23, frame 267, "LV12fr23": item 3 taken.
  view(23, {on("GOLV12fr1", &L::LV12fr1_fnc20)});
}

// Clears every flag that this file's handlers set, so a fresh entry starts with nothing taken and
// no puzzle solved.
void Level12::resetState() {
  LV12item2 = LV12item3 = LV12item4 = LV12item5 = LV12item6 = LV12item7 = LV12item8 = false;
  LV12item10 = LV12item11 = false;
  LV12kroon = LV12rohOK = LV12sinOK = LV12kolOK = LV12punOK = LV12jobanoi = false;
  LV12lights = LV12koos = LV12pann = LV12karp = LV12puhastatud = LV12erased = false;
}

// The base classes are registered before level 12's own.
void Level12::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level12::registerClasses(runtime);
}

// Once the crown is on the statue, the room is view 2 ("LV12fr1"); before that it is view 1.
std::string Level12::roomLabel() const { return LV12kroon ? "LV12fr1" : "lefkalv12"; }

// The frames at which a slot may be selected. Slot 1 passes on 2, 4 and 6 (cloth, item 10, key);
// slots 3 and 4 pass on 2 or 4; all others pass only on 2. For example, slot 2 at frame 4, after
// the crown is placed, fails.
bool Level12::selectable(int s) const {
  const int f = asi(s).currentFrame();
  switch (s) {
    case 1: return f == 2 || f == 4 || f == 6;
    case 3:
    case 4: return f == 2 || f == 4;
    default: return f == 2;
  }
}

// The slot's frame is set before the flag and the sound, so the item is already in the slot when
// collectItem plays.
void Level12::take(int s, int frame, bool& flag) {
  asi(s).gotoAndStop(frame);
  sparkle(s);
  flag = true;
  play("collectItem");
}

// --- check methods ------------------------------------------------------------------------------------

void Level12::LV12checkCH6() {
  // Keeps the picture uncovered on re-entry after the eraser has finished.
  if (LV12erased) inst("LV12maskee").visible = false;
}

void Level12::LV12checkCH10() {
  // The cloth stays gone once it has been taken.
  if (LV12item8) inst("LV12lapp").visible = false;
}

// On re-entry after the symbols are solved, the plate shows frame 3 if item 10 has been taken and
// frame 2 if not. The row is frozen, and each symbol is stopped at its code frame.
void Level12::LV12checkCH12() {
  if (!LV12koos) return;
  clip("LV12please").gotoAndStop(LV12item10 ? 3 : 2);
  freezeRow("LV12uhu", 4);
  for (int u = 1; u <= 4; ++u) clip("LV12uhu" + std::to_string(u)).gotoAndStop(symbolCode[u - 1]);
}

// After the lights are solved, the row is frozen and only lights 2 and 4 are stopped at frame 2.
// The compartment shows frame 3 once item 5 has been taken, and frame 2 (open, item inside) before
// that.
void Level12::LV12checkCH16() {
  if (!LV12lights) return;
  freezeRow("LV12tuli", 4);
  clip("LV12tuli2").gotoAndStop(2);
  clip("LV12tuli4").gotoAndStop(2);
  clip("LV12hall").gotoAndStop(LV12item5 ? 3 : 2);
}

// The orb and the key show after the laser while the key is still there; once the key is taken,
// only the orb shows. Each placed colour shows frame 2.
void Level12::LV12checkCH18() {
  if (LV12jobanoi && !LV12item11) {
    inst("LV12kera").visible = true;
    inst("LV12voti").visible = true;
  } else if (LV12item11) {
    inst("LV12kera").visible = true;
  }
  if (LV12rohOK) clip("LV12roheline").gotoAndStop(2);
  if (LV12sinOK) clip("LV12sinine").gotoAndStop(2);
  if (LV12kolOK) clip("LV12kollane").gotoAndStop(2);
  if (LV12punOK) clip("LV12punane").gotoAndStop(2);
}

// --- room views ------------------------------------------------------------------------------------------

void Level12::LV12fr3_fnc(rt::MouseEvent&) { goHandler(LV12item2 ? "LV12fr4" : "LV12fr3"); }
void Level12::LV12fr5_fnc(rt::MouseEvent&) { goHandler("LV12fr5"); }
void Level12::LV12fr6_fnc(rt::MouseEvent&) { goHandler("LV12fr6"); }
void Level12::LV12fr9_fnc(rt::MouseEvent&) { goHandler("LV12fr9"); }
void Level12::LV12fr10_fnc(rt::MouseEvent&) { goHandler("LV12fr10"); }
void Level12::LV12fr11_fnc(rt::MouseEvent&) { goHandler("LV12fr11"); }
// Once item 3 has been used at the door, the door opens on the locked view 14 ("LV12fr13") instead
// of view 13.
void Level12::LV12fr12_fnc(rt::MouseEvent&) { goHandler(LV12item4 ? "LV12fr13" : "LV12fr12"); }
void Level12::LV12fr15_fnc(rt::MouseEvent&) { goHandler("LV12fr15"); }
// Before the crown is placed, the statue opens on view 17; after that, on the crowned view 18.
void Level12::LV12fr16_fnc(rt::MouseEvent&) { goHandler(LV12kroon ? "LV12fr17" : "LV12fr16"); }
void Level12::LV12fr22_fnc(rt::MouseEvent&) { goHandler(LV12item3 ? "LV12fr23" : "LV12fr22"); }

// LV12item7 is set only on view 20, which is reached only after LV12pann, so these three cases
// cover every state the shown handlers can produce.
void Level12::LV12fr19_fnc(rt::MouseEvent&) {
  if (!LV12pann && !LV12item7) goHandler("LV12fr19");
  else if (LV12pann && !LV12item7) goHandler("LV12fr20");
  else if (LV12pann && LV12item7) goHandler("LV12fr21");
}

// View 2's buttons reuse view 1's handlers, so both room views lead to the same close-ups.
void Level12::LV12fr3_fnc2(rt::MouseEvent& e) { LV12fr3_fnc(e); }
void Level12::LV12fr5_fnc2(rt::MouseEvent& e) { LV12fr5_fnc(e); }
void Level12::LV12fr6_fnc2(rt::MouseEvent& e) { LV12fr6_fnc(e); }
void Level12::LV12fr9_fnc2(rt::MouseEvent& e) { LV12fr9_fnc(e); }
void Level12::LV12fr10_fnc2(rt::MouseEvent& e) { LV12fr10_fnc(e); }
void Level12::LV12fr11_fnc2(rt::MouseEvent& e) { LV12fr11_fnc(e); }
void Level12::LV12fr12_fnc2(rt::MouseEvent& e) { LV12fr12_fnc(e); }
void Level12::LV12fr15_fnc2(rt::MouseEvent& e) { LV12fr15_fnc(e); }
void Level12::LV12fr16_fnc2(rt::MouseEvent& e) { LV12fr16_fnc(e); }
void Level12::LV12fr19_fnc2(rt::MouseEvent& e) { LV12fr19_fnc(e); }
void Level12::LV12fr22_fnc2(rt::MouseEvent& e) { LV12fr22_fnc(e); }

// View 3's open door leaves the level.
void Level12::LV12fr12_end(rt::MouseEvent&) { levelExit("l6pp"); }

// --- back buttons ---------------------------------------------------------------------------------------------

void Level12::LV12fr1_fnc(rt::MouseEvent&) { backHandler(); }
// Every back button except view 15's calls backHandler.
void Level12::LV12fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc16(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc17(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc18(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc19(rt::MouseEvent&) { backHandler(); }
void Level12::LV12fr1_fnc20(rt::MouseEvent&) { backHandler(); }

// The unlocked door's back button goes to the open-door room, view 3 ("LV12fr2").
void Level12::LV12fr1_fnc12(rt::MouseEvent&) { unlockedDoorBackHandler("LV12fr2"); }

// --- pick-ups ------------------------------------------------------------------------------------------------------

void Level12::LV12fr4_fnc(rt::MouseEvent&) {
  // The crown goes to slot 2 at frame 2, the frame that the statue (LV12fr17_fnc) tests; nextFrame
  // moves from view 4 to view 5.
  take(2, 2, LV12item2);
  puhastus();
  nextFrame();
}

// The cloth goes to slot 1 at frame 2, the frame the eraser's test requires.
void Level12::LV12lapp_fnc(rt::MouseEvent&) {
  inst("LV12lapp").visible = false;
  take(1, 2, LV12item8);
}

void Level12::LV12fr8_fnc(rt::MouseEvent&) {
  // Item 6 goes to slot 4 at frame 4; nextFrame moves from view 8 to the empty box, view 9.
  take(4, 4, LV12item6);
  puhastus();
  nextFrame();
}

// Only frame 2 (opened by the lights, item still inside) gives item 5. Stepping to frame 3 matches
// what LV12checkCH16 shows once the item is taken. Slot 4 at frame 2 is what the box on view 7
// tests.
void Level12::LV12hall_fnc(rt::MouseEvent&) {
  rt::MovieClip& hall = clip("LV12hall");
  if (hall.currentFrame() != 2) return;
  hall.nextFrame();
  take(4, 2, LV12item5);
}

// The plate shows item 10 only once the symbols are solved; before that it
// holds nothing to take.
void Level12::LV12pls(rt::MouseEvent&) {
  // The plate gives item 10 once, and only after the symbols are solved. Slot 1 at frame 4 is then
  // the red colour in LV12cro_fnc.
  if (LV12item10 || !LV12koos) return;
  clip("LV12please").nextFrame();
  take(1, 4, LV12item10);
  valgus(1).gotoAndStop(1);
}

void Level12::LV12voti_fnc(rt::MouseEvent&) {
  // The key can be taken only after the laser. Slot 1 at frame 6 is what the door lock
  // (LV12fr14_fnc) tests.
  if (!LV12jobanoi) return;
  take(1, 6, LV12item11);
  inst("LV12voti").visible = false;
}

void Level12::LV12fr21_fnc(rt::MouseEvent&) {
  // Item 7 goes to slot 5 at frame 2, the yellow colour in LV12cro_fnc; nextFrame moves from view
  // 20 to view 21.
  take(5, 2, LV12item7);
  puhastus();
  nextFrame();
}

void Level12::LV12fr23_fnc(rt::MouseEvent&) {
  // Item 3 goes to slot 3 at frame 2, the frame the door on view 13 tests; nextFrame moves from
  // view 22 to view 23.
  take(3, 2, LV12item3);
  puhastus();
  nextFrame();
}

// --- uses ---------------------------------------------------------------------------------------------------------------

void Level12::LV12fr7_fnc(rt::MouseEvent&) {
  // The first use with item 5 (slot 4 at frame 2) opens the box for good and moves from view 7 to
  // view 8, with item 6 inside. Later visits go to the empty view 9 ("LV12fr8") if item 6 has been
  // taken, and to view 8 if not. Without item 5, only the locked sound plays.
  if (!LV12karp && holds(4, 2)) {
    LV12karp = true;
    asi(4).nextFrame();
    valgus(4).gotoAndStop(1);
    moveNext("unlock");
  } else if (LV12karp) {
    if (LV12item6) moveTo("unlock", "LV12fr8");
    else moveNext("unlock");
  } else {
    play("locked");
  }
}

// Both close buttons return to the closed box, view 7. LV12fr7_fnc then picks the open view again
// from LV12karp and LV12item6.
void Level12::LV12fr6_2_fnc(rt::MouseEvent&) {
  puhastus();
  play("putPlace");
  go("LV12fr6");
}

void Level12::LV12fr6_3_fnc(rt::MouseEvent&) {
  puhastus();
  play("putPlace");
  go("LV12fr6");
}

// Using item 3 leaves slot 3 at frame 4, which LV12cro_fnc then accepts as the green colour.
// moveNext goes from view 13 to the locked view 14.
void Level12::LV12fr13_fnc(rt::MouseEvent&) {
  if (!holds(3, 2)) return;
  asi(3).gotoAndStop(4);
  valgus(3).gotoAndStop(1);
  sparkle(3);
  LV12item4 = true;
  moveNext("collectItem");
}

void Level12::LV12fr14_fnc(rt::MouseEvent&) {
  // The key (slot 1 at frame 6) steps slot 1 to frame 7, which no test accepts; moveNext goes from
  // view 14 to the unlocked view 15.
  if (!holds(1, 6)) return;
  asi(1).nextFrame();
  valgus(1).gotoAndStop(1);
  moveNext("keyPut");
}

// Placing the crown sets LV12kroon, which switches roomLabel to view 2. Slot 2 moves to frame 4,
// which selectable rejects; moveNext goes from view 17 to view 18.
void Level12::LV12fr17_fnc(rt::MouseEvent&) {
  if (!holds(2, 2)) return;
  LV12kroon = true;
  asi(2).gotoAndStop(4);
  valgus(2).gotoAndStop(1);
  moveNext("putPlace");
}

// Advances the slot past the frame that was tested, so the same item cannot be placed twice. For
// example, slot 3 goes from frame 4 to frame 5. The colour's place also steps forward.
void Level12::placeColour(int s, bool& flag, std::string_view place) {
  asi(s).nextFrame();
  valgus(s).gotoAndStop(1);
  flag = true;
  play("chops");
  clip(place).nextFrame();
}

// The slots are tried in the order green, blue, yellow, red, and a click places at most one
// colour.
void Level12::LV12cro_fnc(rt::MouseEvent&) {
  if (holds(3, 4)) placeColour(3, LV12rohOK, "LV12roheline");
  else if (holds(4, 4)) placeColour(4, LV12sinOK, "LV12sinine");
  else if (holds(5, 2)) placeColour(5, LV12kolOK, "LV12kollane");
  else if (holds(1, 4)) placeColour(1, LV12punOK, "LV12punane");
}

// The watcher fires the laser once, after all four colours are placed; LV12jobanoi stops it from
// repeating.
void Level12::sfasfc(rt::Event&) {
  if (LV12jobanoi || !LV12rohOK || !LV12sinOK || !LV12kolOK || !LV12punOK) return;
  play("lazer");
  LV12jobanoi = true;
  inst("LV12kera").visible = true;
  inst("LV12voti").visible = true;
}

// --- the covered picture ---------------------------------------------------------------------------------------------------

void Level12::pictureUncovered() {
  // Slot 1 goes to frame 3, which both the eraser's test and selectable reject. LV12erased lets
  // LV12checkCH6 hide the mask on later entries.
  play("cleaning");
  LV12puhastatud = true;
  valgus(1).gotoAndStop(1);
  asi(1).gotoAndStop(3);
  inst("LV12maskee").visible = false;
  LV12erased = true;
}

// --- the lights, the symbols and the marks --------------------------------------------------------------------------------------

bool Level12::rowAt(std::string_view prefix, const int* code, int n) const {
  // Compares clips prefix1 to prefixn with code[0] to code[n-1] and stops at the first mismatch.
  // For example, ("LV12mark", markCode, 3) checks LV12mark1 to LV12mark3. With n = 0, it returns
  // true.
  for (int i = 1; i <= n; ++i)
    if (clip(std::string(prefix) + std::to_string(i)).currentFrame() != code[i - 1]) return false;
  return true;
}

void Level12::freezeRow(std::string_view prefix, int n) const {
  // Turns off the mouse on each clip of the row, so a solved row can no longer be turned.
  for (int i = 1; i <= n; ++i) inst<rt::InteractiveObject>(std::string(prefix) + std::to_string(i)).mouseEnabled = false;
}

// Each row turns through codeWheel with its own frame table.
void Level12::LV12tuled(rt::MouseEvent& e) { codeWheel(e, lightFrames); }
void Level12::LV12dd(rt::MouseEvent& e) { codeWheel(e, symbolFrames); }
void Level12::LV12mar(rt::MouseEvent& e) { codeWheel(e, markFrames); }

void Level12::LV12tulikas(rt::Event&) {
  // Solving the lights sets the compartment to frame 2, the only frame that LV12hall_fnc accepts.
  if (LV12lights || !rowAt("LV12tuli", lightCode, 4)) return;
  clip("LV12hall").gotoAndStop(2);
  play("ava_kapp");
  freezeRow("LV12tuli", 4);
  LV12lights = true;
}

void Level12::LV12sfffs(rt::Event&) {
  // The symbols also need the picture cleaned. Plate frame 2 is the one LV12checkCH12 restores
  // while item 10 is still there.
  if (LV12koos || !LV12puhastatud || !rowAt("LV12uhu", symbolCode, 4)) return;
  clip("LV12please").gotoAndStop(2);
  LV12koos = true;
  play("ava_kapp");
  freezeRow("LV12uhu", 4);
}

void Level12::LV12sss(rt::Event&) {
  // Solving the marks moves at once from view 19 to view 20.
  if (LV12pann || !rowAt("LV12mark", markCode, 3)) return;
  LV12pann = true;
  play("ava_kapp");
  freezeRow("LV12mark", 3);
  puhastus();
  nextFrame();
}

// --- inventory slots -------------------------------------------------------------------------------------------------------------

void Level12::LV12inv1(rt::MouseEvent&) { standardSelect(1); }
// Each slot handler passes its own slot number to standardSelect.
void Level12::LV12inv2(rt::MouseEvent&) { standardSelect(2); }
void Level12::LV12inv3(rt::MouseEvent&) { standardSelect(3); }
void Level12::LV12inv4(rt::MouseEvent&) { standardSelect(4); }
void Level12::LV12inv5(rt::MouseEvent&) { standardSelect(5); }

}  // namespace levels
