#include "levels/level07/level07.hpp"

#include "levels/level07/clips.hpp"

namespace levels {

using L = Level07;

Level07::Level07() : LevelBase(7, 122) {
  slotHandlers<L>({&L::LV7inv1, &L::LV7inv2, &L::LV7inv3, &L::LV7inv4, &L::LV7inv5});

  // k = 1, frame 122, "lefkalv7": the room, no handle on the cabinet.
  // (Its check method LV7checkCH1, called last, is empty.)
  view(1, {on("GOLV7fr3", &L::LV7fr3_fnc),     // the plate
           on("GOLV7fr5", &L::LV7fr5_fnc),     // the vase
           on("GOLV7fr6", &L::LV7fr6_fnc),     // the cabinet by the door
           on("GOLV7fr11", &L::LV7fr11_fnc),   // the door
           on("GOLV7fr13", &L::LV7fr13_fnc),   // the dragon's claw and the hook
           on("GOLV7fr15", &L::LV7fr15_fnc),   // the painting
           on("GOLV7fr16", &L::LV7fr16_fnc),   // the left lantern and the cord
           on("GOLV7fr17", &L::LV7fr17_fnc),   // the right lantern
           on("GOLV7fr18", &L::LV7fr18_fnc)});  // the cupboard and the door handle
  // k = 2, frame 123, "LV7fr1": the room, the handle on the cabinet.
  view(2, {on("GOLV7fr3", &L::LV7fr3_fnc2),
           on("GOLV7fr5", &L::LV7fr5_fnc2),
           on("GOLV7fr6", &L::LV7fr6_fnc2),
           on("GOLV7fr11", &L::LV7fr11_fnc2),
           on("GOLV7fr13", &L::LV7fr13_fnc2),
           on("GOLV7fr15", &L::LV7fr15_fnc2),
           on("GOLV7fr16", &L::LV7fr16_fnc2),
           on("GOLV7fr17", &L::LV7fr17_fnc2),
           on("GOLV7fr18", &L::LV7fr18_fnc2)});
  // k = 3, frame 124, "LV7fr2": the exit room, the door open.
  view(3, {on("GOLV7fr11", &L::LV7fr11_end)});
  // k = 4, frame 125, "LV7fr3": the plate on its shelf.
  view(4, {on("GOLV7fr1", &L::LV7fr1_fnc),
           on("GOLV7fr4", &L::LV7fr4_fnc)});
  // k = 5, frame 126: the plate pushed aside.
  view(5, {on("GOLV7fr1", &L::LV7fr1_fnc2),
           on("GOLV7fr3_2", &L::LV7fr3_2_fnc)});
  // k = 6, frame 127, "LV7fr5": the vase.
  view(6, {on("GOLV7fr1", &L::LV7fr1_fnc3),
           on("LV7vaasist", &L::LV7vaas_fnc)});
  // k = 7, frame 128, "LV7fr6": the cabinet, no handle.
  view(7, {on("GOLV7fr1", &L::LV7fr1_fnc4),
           on("GOLV7fr7", &L::LV7fr7_fnc)});
  // k = 8, frame 129, "LV7fr7": the cabinet with its handle, the drawer closed.
  view(8, {on("GOLV7fr1", &L::LV7fr1_fnc5),
           on("GOLV7fr8", &L::LV7fr8_fnc)});
  // k = 9, frame 130: the drawer open, the code box; the panel starts closed.
  view(9, {step([this] { boxPanel.hide(); }),
           on("GOLV7fr1", &L::LV7fr1_fnc6),
           on("LV7nu1", &L::LV7ko1),
           on("LV7nu2", &L::LV7ko2),
           on("LV7nu3", &L::LV7ko3),
           on("LV7nu4", &L::LV7ko4),
           on("LV7putNumber", &L::LV7tos),
           on("LV7kastike", &L::LV7yos),
           watch(&L::LV7pok),
           on("GOLV7fr7_2", &L::LV7fr7_2_fnc)});
  // k = 10, frame 131: the code box open, the key inside.
  view(10, {on("GOLV7fr1", &L::LV7fr1_fnc7),
            on("GOLV7fr10", &L::LV7fr10_fnc)});
  // k = 11, frame 132, "LV7fr10": the code box open, empty.
  view(11, {on("GOLV7fr1", &L::LV7fr1_fnc8)});
  // k = 12, frame 133, "LV7fr11": the door, locked.
  view(12, {on("GOLV7fr1", &L::LV7fr1_fnc9),
            on("GOLV7fr12", &L::LV7fr12_fnc)});
  // k = 13, frame 134: the door unlocked.
  view(13, {on("GOLV7fr1", &L::LV7fr1_fnc10)});
  // k = 14, frame 135, "LV7fr13": the dragon's claw, the hook beside it.
  view(14, {on("GOLV7fr1", &L::LV7fr1_fnc11),
            on("GOLV7fr14", &L::LV7fr14_fnc)});
  // k = 15, frame 136, "LV7fr14": the dragon's claw, the hook taken.
  view(15, {on("GOLV7fr1", &L::LV7fr1_fnc12)});
  // k = 16, frame 137, "LV7fr15": the painting and the wall below it.
  view(16, {on("GOLV7fr1", &L::LV7fr1_fnc13)});
  // k = 17, frame 138, "LV7fr16": the left lantern, the cord under it.
  view(17, {step([this] { LV7checkCH17(); }),
            on("GOLV7fr1", &L::LV7fr1_fnc14),
            on("LV7noor", &L::LV7noor_fnc)});
  // k = 18, frame 139, "LV7fr17": the right lantern.
  view(18, {on("GOLV7fr1", &L::LV7fr1_fnc15)});
  // k = 19, frame 140, "LV7fr18": under the cupboard, the door handle.
  view(19, {on("GOLV7fr1", &L::LV7fr1_fnc16),
            on("GOLV7fr19", &L::LV7fr19_fnc)});
  // k = 20, frame 141, "LV7fr19": under the cupboard, the handle taken.
  view(20, {on("GOLV7fr1", &L::LV7fr1_fnc17)});
}

void Level07::resetState() {
  LV7item1 = false;
  LV7item2 = false;
  LV7item3 = false;
  LV7item4 = false;
  LV7item5 = false;
  LV7link = false;
  LV7tekike = false;
}

void Level07::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level07::registerClasses(runtime);
}

std::string Level07::roomLabel() const { return LV7link ? "LV7fr1" : "lefkalv7"; }

bool Level07::selectable(int s) const {
  const int f = asi(s).currentFrame();
  if (s == 3 || s == 5) return f == 2 || f == 3;
  return f == 2;
}

void Level07::LV7checkCH17() {
  if (LV7item5) clip("LV7noor").gotoAndStop(2);
}

// --- room views: walkPast, the room view's own clean-up, the jump ------------------------------

void Level07::LV7fr3_fnc(rt::MouseEvent&) { goHandler(1, "LV7fr3"); }
void Level07::LV7fr5_fnc(rt::MouseEvent&) { goHandler(1, "LV7fr5"); }
void Level07::LV7fr6_fnc(rt::MouseEvent&) { goHandler(1, LV7link ? "LV7fr7" : "LV7fr6"); }
void Level07::LV7fr11_fnc(rt::MouseEvent&) { goHandler(1, "LV7fr11"); }
void Level07::LV7fr13_fnc(rt::MouseEvent&) { goHandler(1, LV7item3 ? "LV7fr14" : "LV7fr13"); }
void Level07::LV7fr15_fnc(rt::MouseEvent&) { goHandler(1, "LV7fr15"); }
void Level07::LV7fr16_fnc(rt::MouseEvent&) { goHandler(1, "LV7fr16"); }
void Level07::LV7fr17_fnc(rt::MouseEvent&) { goHandler(1, "LV7fr17"); }
void Level07::LV7fr18_fnc(rt::MouseEvent&) { goHandler(1, LV7item2 ? "LV7fr19" : "LV7fr18"); }

void Level07::LV7fr3_fnc2(rt::MouseEvent&) { goHandler(2, "LV7fr3"); }
void Level07::LV7fr5_fnc2(rt::MouseEvent&) { goHandler(2, "LV7fr5"); }
void Level07::LV7fr6_fnc2(rt::MouseEvent&) { goHandler(2, LV7link ? "LV7fr7" : "LV7fr6"); }
void Level07::LV7fr11_fnc2(rt::MouseEvent&) { goHandler(2, "LV7fr11"); }
void Level07::LV7fr13_fnc2(rt::MouseEvent&) { goHandler(2, LV7item3 ? "LV7fr14" : "LV7fr13"); }
void Level07::LV7fr15_fnc2(rt::MouseEvent&) { goHandler(2, "LV7fr15"); }
void Level07::LV7fr16_fnc2(rt::MouseEvent&) { goHandler(2, "LV7fr16"); }
void Level07::LV7fr17_fnc2(rt::MouseEvent&) { goHandler(2, "LV7fr17"); }
void Level07::LV7fr18_fnc2(rt::MouseEvent&) { goHandler(2, LV7item2 ? "LV7fr19" : "LV7fr18"); }

void Level07::LV7fr11_end(rt::MouseEvent&) { levelExit("lefkalv8"); }

// --- back buttons ------------------------------------------------------------------------------------

void Level07::LV7fr1_fnc(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc12(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc16(rt::MouseEvent&) { backHandler(); }
void Level07::LV7fr1_fnc17(rt::MouseEvent&) { backHandler(); }

void Level07::LV7fr1_fnc10(rt::MouseEvent&) { unlockedDoorBackHandler("LV7fr2"); }

// --- moves inside a group of views ---------------------------------------------------------------------

void Level07::LV7fr4_fnc(rt::MouseEvent&) { moveNext("liiguta_midagi"); }
void Level07::LV7fr3_2_fnc(rt::MouseEvent&) { movePrev("liiguta_midagi"); }
void Level07::LV7fr8_fnc(rt::MouseEvent&) { moveNext("ava_kapp"); }
void Level07::LV7fr7_2_fnc(rt::MouseEvent&) { movePrev("ava_kapp"); }

// --- pick-ups and uses -----------------------------------------------------------------------------------

void Level07::LV7fr10_fnc(rt::MouseEvent&) {
  pickUp(1, 2, LV7item1);
  puhastus();
  nextFrame();
}

void Level07::LV7fr14_fnc(rt::MouseEvent&) {
  pickUp(3, 2, LV7item3);
  puhastus();
  nextFrame();
}

// The cord's place offers nothing once the cord is gone: a second touch must
// not hand out the cord again.
void Level07::LV7noor_fnc(rt::MouseEvent&) {
  if (LV7item5) return;
  pickUp(5, 2, LV7item5);
  clip("LV7noor").gotoAndStop(2);
}

void Level07::LV7fr19_fnc(rt::MouseEvent&) {
  pickUp(2, 2, LV7item2);
  puhastus();
  nextFrame();
}

void Level07::LV7vaas_fnc(rt::MouseEvent&) {
  if ((asi(3).currentFrame() == 3 && selected(3)) || (asi(5).currentFrame() == 3 && selected(5))) {
    asi(3).gotoAndStop(4);
    asi(5).gotoAndStop(4);
    valgus(3).gotoAndStop(1);
    valgus(5).gotoAndStop(1);
    LV7tekike = true;
    pickUp(4, 2, LV7item4);
  }
}

void Level07::LV7fr7_fnc(rt::MouseEvent&) {
  if (asi(2).currentFrame() == 2 && selected(2)) {
    spend(2);
    LV7link = true;
    play("putPlace", 2);
    puhastus();
    nextFrame();
  }
}

void Level07::LV7fr12_fnc(rt::MouseEvent&) {
  if (asi(1).currentFrame() == 2 && selected(1)) {
    spend(1);
    play("keyPut");
    puhastus();
    nextFrame();
  }
}

// --- the code box ------------------------------------------------------------------------------------------

void Level07::LV7yos(rt::MouseEvent&) { boxPanel.open(); }
void Level07::LV7tos(rt::MouseEvent&) { boxPanel.close(); }

void Level07::boxWheel(int i) {
  const std::string name = "LV7nu" + std::to_string(i);
  codeWheel(clip(name), 10, &clip(name + "_dup"));
}

void Level07::LV7ko1(rt::MouseEvent&) { boxWheel(1); }
void Level07::LV7ko2(rt::MouseEvent&) { boxWheel(2); }
void Level07::LV7ko3(rt::MouseEvent&) { boxWheel(3); }
void Level07::LV7ko4(rt::MouseEvent&) { boxWheel(4); }

void Level07::LV7pok(rt::Event&) {
  if (LV7tekike && clip("LV7nu1").currentFrame() == boxCode[0] && clip("LV7nu2").currentFrame() == boxCode[1] &&
      clip("LV7nu3").currentFrame() == boxCode[2] && clip("LV7nu4").currentFrame() == boxCode[3]) {
    boxPanel.hide();
    puhastus();
    play("openChest");
    if (!LV7item1) nextFrame();
    else go("LV7fr10");
  }
}

// --- inventory slots -----------------------------------------------------------------------------------------

void Level07::LV7inv1(rt::MouseEvent&) { standardSelect(1); }
void Level07::LV7inv2(rt::MouseEvent&) { standardSelect(2); }

void Level07::hookOrCord(int s, int other) {
  if (asi(other).currentFrame() == 2 && selected(other) && asi(s).currentFrame() == 2) combine(other, s);
  else standardSelect(s);
}

void Level07::LV7inv3(rt::MouseEvent&) { hookOrCord(3, 5); }
void Level07::LV7inv5(rt::MouseEvent&) { hookOrCord(5, 3); }

// The note opens while it is selected and closes when it is deselected.
void Level07::LV7inv4(rt::MouseEvent&) {
  if (asi(4).currentFrame() == 2 && valgus(4).currentFrame() == 1) {
    play("valikItem");
    asi(4).gotoAndStop(3);
    valgus(4).gotoAndStop(2);
    for (int o : {1, 2, 3, 5}) valgus(o).gotoAndStop(1);
  } else if (asi(4).currentFrame() == 3 && valgus(4).currentFrame() == 2) {
    play("valikItemBC");
    valgus(4).gotoAndStop(1);
    asi(4).gotoAndStop(2);
  }
}

}  // namespace levels
