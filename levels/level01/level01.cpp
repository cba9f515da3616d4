#include "levels/level01/level01.hpp"

#include "levels/level01/clips.hpp"

namespace levels {

using L = Level01;

Level01::Level01() : LevelBase(1, 4) {
  slotHandlers<L>({&L::LV1inv1, &L::LV1inv2, &L::LV1inv3, &L::LV1inv4, &L::LV1inv5});

  // k = 1, frame 4, "lefkalv1": the kitchen at the start.
  view(1, {on("GOlv1fr4", &L::lv1fr4_fnc),      // mural
           on("GOlv1fr8", &L::lv1fr8_fnc),      // fridge
           on("GOlv1fr11", &L::lv1fr11_fnc),    // door
           on("GOlv1fr13", &L::lv1fr13_fnc)});  // scales
  // k = 2, frame 5, "lv1fr2": the apple on the scales.
  view(2, {on("GOlv1fr4", &L::lv1fr4_fnc2),
           on("GOlv1fr8", &L::lv1fr8_fnc2),
           on("GOlv1fr11", &L::lv1fr11_fnc2),
           on("GOlv1fr13", &L::lv1fr13_fnc2)});
  // k = 3, frame 6, "lv1fr3": the exit room, key in the door, door open.
  view(3, {on("GOlv1fr11", &L::lv1fr11_end)});
  // k = 4, frame 7, "lv1fr4": the mural.
  view(4, {on("GOlv1fr5", &L::lv1fr5_fnc),
           on("GOlv1fr1", &L::lv1fr1_fnc1)});
  // k = 5, frame 8, "lv1fr5": the safe behind the mural, with its keypad.
  view(5, {step([this] { keypad.reset(); }),
           keypad.keys(),
           on("GOlv1fr1", &L::lv1fr1_fnc2),
           on("GOlv1fr4_bk", &L::lv1fr4_bk_fnc),
           keypad.safe(),
           watch(&L::answerCH5)});
  // k = 6, frame 9, no label: the safe open, the key inside.
  view(6, {on("GOlv1fr1", &L::lv1fr1_fnc3),
           on("LV1voti1", &L::LV1voti1_fnc),
           on("GOlv1fr5_bk", &L::lv1fr5_fnc_bk)});
  // k = 7, frame 10, "lv1fr7": the safe open, empty.
  view(7, {on("GOlv1fr1", &L::lv1fr1_fnc4),
           on("GOlv1fr6_bk", &L::lv1fr6_fnc_bk)});
  // k = 8, frame 11, "lv1fr8": the fridge, closed.
  view(8, {on("GOlv1fr1", &L::lv1fr1_fnc5),
           on("GOlv1fr9", &L::lv1fr9_fnc)});
  // k = 9, frame 12, "lv1fr9": the fridge open, the apple inside.
  view(9, {on("GOlv1fr1", &L::lv1fr1_fnc6),
           on("GOlv1fr8_bk", &L::lv1fr8_bk_fnc),
           on("GOlv1fr10", &L::lv1fr10_fnc)});
  // k = 10, frame 13, "lv1fr10": the fridge open, empty.
  view(10, {on("GOlv1fr1", &L::lv1fr1_fnc7),
            on("GOlv1fr8_bk2", &L::lv1fr8_bk_fnc2)});
  // k = 11, frame 14, "lv1fr11": the door, locked.
  view(11, {on("GOlv1fr1", &L::lv1fr1_fnc8),
            on("GOlv1fr12", &L::lv1fr12_fnc)});
  // k = 12, frame 15, no label: the key in the lock.
  view(12, {on("GOlv1fr1", &L::lv1fr1_fnc9)});
  // k = 13, frame 16, "lv1fr13": the scales, empty.
  view(13, {on("GOlv1fr1", &L::lv1fr1_fnc10),
            on("GOlv1fr14", &L::lv1fr14_fnc)});
  // k = 14, frame 17, "lv1fr14": the scales with the apple and the note.
  view(14, {on("GOlv1fr1", &L::lv1fr1_fnc11),
            on("GOlv1fr15", &L::lv1fr15_fnc)});
  // k = 15, frame 18, "lv1fr15": the scales with the apple, the note taken.
  view(15, {on("GOlv1fr1", &L::lv1fr1_fnc12)});
}

void Level01::resetState() {
  LV1item1 = false;
  LV1item2 = false;
  LV1item3 = false;
  LV1kaalud = false;
  LV1votiSees = false;
  LV1ounVoetud = false;
  lv1vitt = false;
}

void Level01::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level01::registerClasses(runtime);
}

std::string Level01::roomLabel() const {
  if (!LV1kaalud) return "lefkalv1";
  if (!LV1votiSees) return "lv1fr2";
  return "lv1fr3";
}

// --- room views --------------------------------------------------------------------------

void Level01::lv1fr4_fnc(rt::MouseEvent&) { goHandler(1, "lv1fr4"); }
void Level01::lv1fr8_fnc(rt::MouseEvent&) { goHandler(1, "lv1fr8"); }
void Level01::lv1fr11_fnc(rt::MouseEvent&) { goHandler(1, "lv1fr11"); }
void Level01::lv1fr13_fnc(rt::MouseEvent&) { goHandler(1, "lv1fr13"); }

void Level01::lv1fr4_fnc2(rt::MouseEvent&) { goHandler(2, "lv1fr4"); }
void Level01::lv1fr8_fnc2(rt::MouseEvent&) { goHandler(2, "lv1fr8"); }
void Level01::lv1fr11_fnc2(rt::MouseEvent&) { goHandler(2, "lv1fr11"); }
void Level01::lv1fr13_fnc2(rt::MouseEvent&) {
  if (!LV1item3) goHandler(2, "lv1fr14");
  else goHandler(2, "lv1fr15");
}

void Level01::lv1fr11_end(rt::MouseEvent&) { levelExit("lefkalv2"); }

// --- back buttons ----------------------------------------------------------------------------

void Level01::lv1fr1_fnc1(rt::MouseEvent&) { backHandler(4); }
void Level01::lv1fr1_fnc2(rt::MouseEvent&) { backHandler(5); }
void Level01::lv1fr1_fnc3(rt::MouseEvent&) { backHandler(6); }
void Level01::lv1fr1_fnc4(rt::MouseEvent&) { backHandler(7); }
void Level01::lv1fr1_fnc5(rt::MouseEvent&) { backHandler(8); }
void Level01::lv1fr1_fnc6(rt::MouseEvent&) { backHandler(9, "sulge_kylmik"); }
void Level01::lv1fr1_fnc7(rt::MouseEvent&) { backHandler(10, "sulge_kylmik"); }
void Level01::lv1fr1_fnc8(rt::MouseEvent&) { backHandler(11); }
void Level01::lv1fr1_fnc9(rt::MouseEvent&) { unlockedDoorBackHandler(12, "lv1fr3"); }
void Level01::lv1fr1_fnc10(rt::MouseEvent&) { backHandler(13); }
void Level01::lv1fr1_fnc11(rt::MouseEvent&) { backHandler(14); }
void Level01::lv1fr1_fnc12(rt::MouseEvent&) { backHandler(15); }

// --- close-ups ---------------------------------------------------------------------------------

void Level01::lv1fr5_fnc(rt::MouseEvent&) {
  play("liiguta_midagi");
  LV1puhastusCH(4);
  go("lv1fr5");
}

void Level01::lv1fr4_bk_fnc(rt::MouseEvent&) {
  play("liiguta_midagi");
  LV1puhastusCH(5);
  go("lv1fr4");
}

void Level01::lv1fr5_fnc_bk(rt::MouseEvent&) {
  play("keyPut");
  LV1puhastusCH(6);
  go("lv1fr5");
}

void Level01::lv1fr6_fnc_bk(rt::MouseEvent&) {
  play("keyPut");
  LV1puhastusCH(7);
  go("lv1fr5");
}

void Level01::LV1voti1_fnc(rt::MouseEvent&) {
  pickUp(1, 2, LV1item1, "collectKey");
  LV1puhastusCH(6);
  nextFrame();
}

void Level01::lv1fr9_fnc(rt::MouseEvent&) {
  if (LV1ounVoetud) {
    play("ava_kylmik");
    LV1puhastusCH(8);
    go("lv1fr10");
  } else {
    play("ava_kylmik");
    LV1puhastusCH(8);
    go("lv1fr9");
  }
}

void Level01::lv1fr10_fnc(rt::MouseEvent&) {
  LV1ounVoetud = true;
  pickUp(2, 2, LV1item2);
  LV1puhastusCH(9);
  nextFrame();
}

void Level01::lv1fr8_bk_fnc(rt::MouseEvent&) {
  play("sulge_kylmik");
  LV1puhastusCH(9);
  go("lv1fr8");
}

void Level01::lv1fr8_bk_fnc2(rt::MouseEvent&) {
  play("sulge_kylmik");
  LV1puhastusCH(10);
  go("lv1fr8");
}

void Level01::lv1fr12_fnc(rt::MouseEvent&) {
  if (selected(1)) {
    use(1, "keyPut", LV1votiSees);
    LV1puhastusCH(11);
    nextFrame();
  }
}

void Level01::lv1fr14_fnc(rt::MouseEvent&) {
  if (selected(2)) {
    play("kaalMaha");
    spend(2);
    LV1kaalud = true;
    LV1puhastusCH(13);
    nextFrame();
  }
}

void Level01::lv1fr15_fnc(rt::MouseEvent&) {
  pickUp(3, 2, LV1item3);
  LV1puhastusCH(14);
  nextFrame();
}

// --- the safe's keypad ---------------------------------------------------------------------------

void Level01::answerCH5(rt::Event&) {
  if (keypad.vastus == safeCode && LV1item3 && !LV1item1) {
    spend(3);  // the note is spent
    keypad.disableSafe();
    play("safeDoor");
    keypad.hidePanel();
    unwatch(&L::answerCH5);
    LV1puhastusCH(5);
    nextFrame();
  } else if (keypad.vastus == safeCode && LV1item3 && LV1item1) {
    keypad.disableSafe();
    play("safeDoor");
    keypad.hidePanel();
    unwatch(&L::answerCH5);
    LV1puhastusCH(5);
    go("lv1fr7");
  }
}

// --- inventory slots ---------------------------------------------------------------------------------

void Level01::LV1inv1(rt::MouseEvent&) { standardSelect(1); }
void Level01::LV1inv2(rt::MouseEvent&) { standardSelect(2); }
void Level01::LV1inv4(rt::MouseEvent&) { standardSelect(4); }
void Level01::LV1inv5(rt::MouseEvent&) { standardSelect(5); }

// The note: touching it unfolds it (and selects it) or folds it again.
void Level01::LV1inv3(rt::MouseEvent&) {
  if (asi(3).currentFrame() == 2 && valgus(3).currentFrame() == 1) {
    asi(3).gotoAndStop(3);
    play("valikItem");
    valgus(3).gotoAndStop(2);
    for (int s : {1, 2, 4, 5}) valgus(s).gotoAndStop(1);
  } else if (asi(3).currentFrame() == 3) {
    asi(3).gotoAndStop(2);
    play("valikItem");
    valgus(3).gotoAndStop(1);
  }
}

}  // namespace levels
