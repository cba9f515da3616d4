#include "levels/level02/level02.hpp"

#include <stdexcept>

#include "levels/level02/clips.hpp"

namespace levels {

using L = Level02;

Level02::Level02() : LevelBase(2, 19) {
  slotHandlers<L>({&L::LV2inv1, &L::LV2inv2, &L::LV2inv3, &L::LV2inv4, &L::LV2inv5});

  // k = 1, frame 19, "lefkalv2": the bathroom, the tap without its handle.
  view(1, {on("GOLV2fr4", &L::LV2fr4_fnc),     // bath
           on("GOLV2fr7", &L::LV2fr7_fnc),     // door
           on("GOLV2fr9", &L::LV2fr9_fnc),     // wash basin
           on("GOLV2fr11", &L::LV2fr11_fnc),   // wall cabinet
           on("GOLV2fr14", &L::LV2fr14_fnc),   // toilet cistern
           on("GOLV2fr17", &L::LV2fr17_fnc)});  // tile
  // k = 2, frame 20, "LV2fr2": the handle on the tap.
  view(2, {on("GOLV2fr4", &L::LV2fr4_fnc2),
           on("GOLV2fr7", &L::LV2fr7_fnc2),
           on("GOLV2fr9", &L::LV2fr9_fnc2),
           on("GOLV2fr11", &L::LV2fr11_fnc2),
           on("GOLV2fr14", &L::LV2fr14_fnc2),
           on("GOLV2fr17", &L::LV2fr17_fnc2)});
  // k = 3, frame 21, "LV2fr3": the exit room, the key in the door, the door open.
  view(3, {on("GOLV2fr7", &L::LV2fr7_end)});
  // k = 4, frame 22, "LV2fr4": the bath, the tap without its handle.
  view(4, {on("GOLV2fr1", &L::LV2fr1_fnc1),
           on("GOLV2fr5", &L::LV2fr5_fnc)});
  // k = 5, frame 23, "LV2fr5": the handle on the tap, the bath empty.
  view(5, {on("GOLV2fr1", &L::LV2fr1_fnc2),
           on("GOLV2fr6", &L::LV2fr6_fnc)});
  // k = 6, frame 24, "LV2fr6": the bath full of water, the key in it.
  view(6, {on("GOLV2fr1", &L::LV2fr1_fnc3),
           on("GOLV2fr20", &L::LV2fr20_fnc)});
  // k = 7, frame 25, "LV2fr7": the door, locked.
  view(7, {on("GOLV2fr1", &L::LV2fr1_fnc4),
           on("GOLV2fr8", &L::LV2fr8_fnc)});
  // k = 8, frame 26, no label: the key in the lock.
  view(8, {on("GOLV2fr1", &L::LV2fr1_fnc5)});
  // k = 9, frame 27, "LV2fr9": the wash basin, full or drained.
  view(9, {step([this] { kontraCH9(); }),
           on("GOLV2fr1", &L::LV2fr1_fnc6),
           on("GOLV2fr10", &L::LV2fr10_fnc)});
  // k = 10, frame 28, "LV2fr10": the basin drained, the screwdriver taken.
  view(10, {on("GOLV2fr1", &L::LV2fr1_fnc7)});
  // k = 11, frame 29, "LV2fr11": the wall cabinet, closed.
  view(11, {on("GOLV2fr1", &L::LV2fr1_fnc8),
            on("GOLV2fr12", &L::LV2fr12_fnc)});
  // k = 12, frame 30, "LV2fr12": the cabinet open, the plunger inside.
  view(12, {on("GOLV2fr1", &L::LV2fr1_fnc9),
            on("GOLV2fr13", &L::LV2fr13_fnc),
            on("GOLV2fr11_bk", &L::LV2fr11_bk_fnc)});
  // k = 13, frame 31, "LV2fr13": the cabinet open, empty.
  view(13, {on("GOLV2fr1", &L::LV2fr1_fnc10),
            on("GOLV2fr11_bk2", &L::LV2fr11_bk_fnc2)});
  // k = 14, frame 32, "LV2fr14": the toilet cistern with its four screws.
  view(14, {step([this] { LV2puhhCH14(); }),
            watch(&L::hohh),
            on("LV2kr1", &L::ju1s),
            on("LV2kr2", &L::ju2s),
            on("LV2kr3", &L::ju3s),
            on("LV2kr4", &L::ju4s),
            on("GOLV2fr1", &L::LV2fr1_fnc11)});
  // k = 15, frame 33, "LV2fr15": the cistern open, the knife inside.
  view(15, {on("GOLV2fr1", &L::LV2fr1_fnc12),
            on("GOLV2fr16", &L::LV2fr16_fnc)});
  // k = 16, frame 34, "LV2fr16": the cistern open, empty.
  view(16, {on("GOLV2fr1", &L::LV2fr1_fnc13)});
  // k = 17, frame 35, "LV2fr17": the tile in place.
  view(17, {on("GOLV2fr1", &L::LV2fr1_fnc14),
            on("GOLV2fr18", &L::LV2fr18_fnc)});
  // k = 18, frame 36, "LV2fr18": the tile off, the handle behind it.
  view(18, {on("GOLV2fr1", &L::LV2fr1_fnc15),
            on("GOLV2fr19", &L::LV2fr19_fnc)});
  // k = 19, frame 37, "LV2fr19": the tile off, the handle taken.
  view(19, {on("GOLV2fr1", &L::LV2fr1_fnc16)});
  // k = 20, frame 38, "LV2fr20": the bath full of water, the key taken.
  view(20, {on("GOLV2fr1", &L::LV2fr1_fnc17)});
}

void Level02::resetState() {
  LV2kraan = false;
  LV2votiSees = false;
  LV2pump = false;
  LV2pumbatud = false;
  LV2item1 = false;
  LV2item2 = false;
  LV2item3 = false;
  LV2item4 = false;
  LV2item5 = false;
  LV2k1 = false;
  LV2k2 = false;
  LV2k3 = false;
  LV2k4 = false;
  LV2vetsuKaas = false;
  LV2plaatMaas = false;
  LV2vesiVannis = false;
}

void Level02::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level02::registerClasses(runtime);
}

bool& Level02::LV2k(int N) {
  switch (N) {
    case 1: return LV2k1;
    case 2: return LV2k2;
    case 3: return LV2k3;
    case 4: return LV2k4;
    default: throw std::out_of_range("level 2 has cistern screws 1 to 4, not " + std::to_string(N));
  }
}

std::string Level02::roomLabel() const {
  if (!LV2kraan) return "lefkalv2";
  if (!LV2votiSees) return "LV2fr2";
  return "LV2fr3";
}

// --- check methods -------------------------------------------------------------------------

void Level02::kontraCH9() {
  if (LV2pumbatud) inst<rt::MovieClip>("GOLV2fr10").gotoAndStop(2);
}

void Level02::LV2puhhCH14() {
  for (int N = 1; N <= 4; ++N)
    if (LV2k(N)) inst<rt::MovieClip>("LV2kr" + std::to_string(N)).gotoAndStop(2);
}

// --- room views ----------------------------------------------------------------------------

void Level02::LV2fr4_fnc(rt::MouseEvent&) { goHandler(1, "LV2fr4"); }
void Level02::LV2fr7_fnc(rt::MouseEvent&) { goHandler(1, "LV2fr7"); }
void Level02::LV2fr9_fnc(rt::MouseEvent&) { goHandler(1, LV2item3 ? "LV2fr10" : "LV2fr9"); }
void Level02::LV2fr11_fnc(rt::MouseEvent&) { goHandler(1, "LV2fr11"); }

void Level02::LV2fr14_fnc(rt::MouseEvent&) {
  if (!LV2vetsuKaas) goHandler(1, "LV2fr14");
  else if (!LV2item4) goHandler(1, "LV2fr15");
  else goHandler(1, "LV2fr16");
}

void Level02::LV2fr17_fnc(rt::MouseEvent&) {
  if (!LV2plaatMaas) goHandler(1, "LV2fr17");
  else if (!LV2item2) goHandler(1, "LV2fr18");
  else goHandler(1, "LV2fr19");
}

// The bath from the room with the handle on the tap: dry, full with the key,
// full without it.
void Level02::LV2fr4_fnc2(rt::MouseEvent&) {
  if (LV2kraan && !LV2vesiVannis) goHandler(2, "LV2fr5");
  else if (LV2vesiVannis && !LV2item1) goHandler(2, "LV2fr6");
  else if (LV2vesiVannis && LV2item1) goHandler(2, "LV2fr20");
}

void Level02::LV2fr7_fnc2(rt::MouseEvent&) { goHandler(2, "LV2fr7"); }
void Level02::LV2fr9_fnc2(rt::MouseEvent&) { goHandler(2, LV2item3 ? "LV2fr10" : "LV2fr9"); }
void Level02::LV2fr11_fnc2(rt::MouseEvent&) { goHandler(2, "LV2fr11"); }

void Level02::LV2fr14_fnc2(rt::MouseEvent&) {
  if (!LV2vetsuKaas) goHandler(2, "LV2fr14");
  else if (!LV2item4) goHandler(2, "LV2fr15");
  else goHandler(2, "LV2fr16");
}

void Level02::LV2fr17_fnc2(rt::MouseEvent&) {
  if (!LV2plaatMaas) goHandler(2, "LV2fr17");
  else if (!LV2item2) goHandler(2, "LV2fr18");
  else goHandler(2, "LV2fr19");
}

void Level02::LV2fr7_end(rt::MouseEvent&) { levelExit("lefkalv3"); }

// --- back buttons ------------------------------------------------------------------------------

void Level02::LV2fr1_fnc1(rt::MouseEvent&) { backHandler(4); }
void Level02::LV2fr1_fnc2(rt::MouseEvent&) { backHandler(5); }
void Level02::LV2fr1_fnc3(rt::MouseEvent&) { backHandler(6); }
void Level02::LV2fr1_fnc4(rt::MouseEvent&) { backHandler(7); }
// The door with the key in the lock: always the open exit.
void Level02::LV2fr1_fnc5(rt::MouseEvent&) { unlockedDoorBackHandler(8, "LV2fr3"); }
void Level02::LV2fr1_fnc6(rt::MouseEvent&) { backHandler(9); }
void Level02::LV2fr1_fnc7(rt::MouseEvent&) { backHandler(10); }
void Level02::LV2fr1_fnc8(rt::MouseEvent&) { backHandler(11); }
void Level02::LV2fr1_fnc9(rt::MouseEvent&) { backHandler(12); }
void Level02::LV2fr1_fnc10(rt::MouseEvent&) { backHandler(13); }
void Level02::LV2fr1_fnc11(rt::MouseEvent&) { backHandler(14); }
void Level02::LV2fr1_fnc12(rt::MouseEvent&) { backHandler(15); }
void Level02::LV2fr1_fnc13(rt::MouseEvent&) { backHandler(16); }
void Level02::LV2fr1_fnc14(rt::MouseEvent&) { backHandler(17); }
void Level02::LV2fr1_fnc15(rt::MouseEvent&) { backHandler(18); }
void Level02::LV2fr1_fnc16(rt::MouseEvent&) { backHandler(19); }
void Level02::LV2fr1_fnc17(rt::MouseEvent&) { backHandler(20); }

// --- the wall cabinet ----------------------------------------------------------------------------

void Level02::LV2fr12_fnc(rt::MouseEvent&) {
  play("ava_kapp");
  LV2puhastusCH(11);
  go(LV2pump ? "LV2fr13" : "LV2fr12");
}

void Level02::LV2fr11_bk_fnc(rt::MouseEvent&) {
  play("ava_kapp");
  LV2puhastusCH(12);
  go("LV2fr11");
}

void Level02::LV2fr11_bk_fnc2(rt::MouseEvent&) {
  play("ava_kapp");
  LV2puhastusCH(13);
  go("LV2fr11");
}

// --- pick-ups --------------------------------------------------------------------------------------

void Level02::LV2fr20_fnc(rt::MouseEvent&) {
  pickUp(1, 2, LV2item1);  // the key
  LV2puhastusCH(6);
  go("LV2fr20");
}

void Level02::LV2fr19_fnc(rt::MouseEvent&) {
  pickUp(2, 2, LV2item2);  // the tap handle
  LV2puhastusCH(18);
  go("LV2fr19");
}

void Level02::LV2fr16_fnc(rt::MouseEvent&) {
  pickUp(4, 2, LV2item4);  // the knife
  LV2puhastusCH(15);
  go("LV2fr16");
}

void Level02::LV2fr13_fnc(rt::MouseEvent&) {
  pickUp(5, 2, LV2item5);  // the plunger
  LV2pump = true;
  LV2puhastusCH(12);
  go("LV2fr13");
}

// --- uses ----------------------------------------------------------------------------------------------

// The tap handle onto the bath tap.
void Level02::LV2fr5_fnc(rt::MouseEvent&) {
  if (selected(2) && !LV2kraan) {
    LV2kraan = true;
    spend(2);
    play("putPlace", 2);
    LV2puhastusCH(4);
    go("LV2fr5");
  }
}

// The tap with its handle: the water runs.
void Level02::LV2fr6_fnc(rt::MouseEvent&) {
  LV2vesiVannis = true;
  play("waterVoolab");
  LV2puhastusCH(5);
  go("LV2fr6");
}

// The key into the lock.
void Level02::LV2fr8_fnc(rt::MouseEvent&) {
  if (selected(1)) {
    use(1, "keyPut", LV2votiSees);
    LV2puhastusCH(7);
    nextFrame();
  }
}

// The knife under the tile.
void Level02::LV2fr18_fnc(rt::MouseEvent&) {
  if (selected(4) && !LV2plaatMaas) {
    LV2plaatMaas = true;
    spend(4);
    play("liiguta_midagi", 2);
    LV2puhastusCH(17);
    go("LV2fr18");
  }
}

// The wash basin: the first touch with the plunger drains it and the view
// stays; once drained, a touch takes the screwdriver lying in it.
void Level02::LV2fr10_fnc(rt::MouseEvent&) {
  if (!LV2pumbatud && selected(5)) {
    LV2pumbatud = true;
    spend(5);
    inst<rt::MovieClip>("GOLV2fr10").gotoAndStop(2);
    play("pumpVesi");
  } else if (LV2pumbatud && !LV2item3) {
    LV2item3 = true;
    sparkle(3);
    play("collectItem");
    asi(3).gotoAndStop(2);
    LV2puhastusCH(9);
    nextFrame();
  }
}

// --- the cistern ----------------------------------------------------------------------------------------

void Level02::unscrew(int N) {
  if (!LV2k(N) && selected(3)) {
    LV2k(N) = true;
    play("kruviK");
    inst<rt::MovieClip>("LV2kr" + std::to_string(N)).gotoAndStop(2);
  }
}

void Level02::ju1s(rt::MouseEvent&) { unscrew(1); }
void Level02::ju2s(rt::MouseEvent&) { unscrew(2); }
void Level02::ju3s(rt::MouseEvent&) { unscrew(3); }
void Level02::ju4s(rt::MouseEvent&) { unscrew(4); }

// Once all four screws are out the lid comes off and the screwdriver is spent,
// whatever is selected by then.
void Level02::hohh(rt::Event&) {
  if (!LV2vetsuKaas && LV2k1 && LV2k2 && LV2k3 && LV2k4) {
    spend(3);
    play("concrMove");
    LV2vetsuKaas = true;
    LV2puhastusCH(14);  // the watcher goes with the view's listeners
    nextFrame();
  }
}

// --- inventory slots -------------------------------------------------------------------------------------

void Level02::LV2inv1(rt::MouseEvent&) { standardSelect(1); }
void Level02::LV2inv2(rt::MouseEvent&) { standardSelect(2); }
void Level02::LV2inv3(rt::MouseEvent&) { standardSelect(3); }
void Level02::LV2inv4(rt::MouseEvent&) { standardSelect(4); }
void Level02::LV2inv5(rt::MouseEvent&) { standardSelect(5); }

}  // namespace levels
