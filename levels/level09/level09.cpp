#include "levels/level09/level09.hpp"

#include <stdexcept>

#include "levels/level09/clips.hpp"

namespace levels {

using L = Level09;

Level09::Level09() : LevelBase(9, 164) {
  slotHandlers<L>({&L::LV9inv1, &L::LV9inv2, &L::LV9inv3, &L::LV9inv4, &L::LV9inv5});

  // k = 1, frame 164, "lefkalv9": the study, the code box closed. The check
  // comes after the listeners here, before them in every other view.
  view(1, {on("GOLV9fr16", &L::LV9fr16_fnc),  // bookcase
           on("GOLV9fr18", &L::LV9fr18_fnc),  // record player
           on("GOLV9fr20", &L::LV9fr20_fnc),  // the calendar
           on("GOLV9fr14", &L::LV9fr14_fnc),  // door
           on("GOLV9fr11", &L::LV9fr11_fnc),  // cabinet with the letter lock
           on("GOLV9fr8", &L::LV9fr8_fnc),    // drawer
           on("GOLV9fr7", &L::LV9fr7_fnc),    // the three pictures
           on("GOLV9fr3", &L::LV9fr3_fnc),    // code box
           step([this] { LV9checkCH1(); })});
  // k = 2, frame 165, "LV9fr1": the study, the code box open.
  view(2, {step([this] { LV9checkCH2(); }),
           on("GOLV9fr16", &L::LV9fr16_fnc2),
           on("GOLV9fr18", &L::LV9fr18_fnc2),
           on("GOLV9fr20", &L::LV9fr20_fnc2),
           on("GOLV9fr14", &L::LV9fr14_fnc2),
           on("GOLV9fr11", &L::LV9fr11_fnc2),
           on("GOLV9fr8", &L::LV9fr8_fnc2),
           on("GOLV9fr7", &L::LV9fr7_fnc2),
           on("GOLV9fr3", &L::LV9fr3_fnc2)});
  // k = 3, frame 166, "LV9fr2": the exit room, the door open.
  view(3, {step([this] { LV9checkCH3(); }),
           on("GOLV9fr14", &L::LV9fr14_end)});
  // k = 4, frame 167, "LV9fr3": the code box with its wheel panel.
  view(4, {step([this] { boxPanel.hide(); }),
           on("GOLV9fr1", &L::LV9fr1_fnc),
           on("LV9nu1_2", &L::LV9ko1_2),
           on("LV9nu2_2", &L::LV9ko2_2),
           on("LV9nu3_2", &L::LV9ko3_2),
           on("LV9putNumber_2", &L::LV9tos_2),
           on("LV9kastike_2", &L::LV9yos_2),
           watch(&L::LV9pok_2)});
  // k = 5, frame 168, "LV9fr4": the box open, its inner lid held by four screws.
  view(5, {step([this] {
             LV9uusVaartus = true;
             LV9checkCH5();
           }),
           on("GOLV9fr1", &L::LV9fr1_fnc2),
           watch(&L::LV9hohh),
           on("LV9kr1", &L::LV9ju1s),
           on("LV9kr2", &L::LV9ju2s),
           on("LV9kr3", &L::LV9ju3s),
           on("LV9kr4", &L::LV9ju4s),
           on("GOLV9fr3_2", &L::LV9fr3_2_fnc)});
  // k = 6, frame 169, "LV9fr5": the inner compartment, the key inside.
  view(6, {step([this] { LV9uusVaartus = true; }),
           on("GOLV9fr1", &L::LV9fr1_fnc3),
           on("GOLV9fr6", &L::LV9fr6_fnc),
           on("GOLV9fr3_3", &L::LV9fr3_3_fnc)});
  // k = 7, frame 170, "LV9fr6": the inner compartment, empty.
  view(7, {step([this] { LV9uusVaartus = true; }),
           on("GOLV9fr1", &L::LV9fr1_fnc4),
           on("GOLV9fr3_4", &L::LV9fr3_4_fnc)});
  // k = 8, frame 171, "LV9fr7": the three pictures.
  view(8, {on("GOLV9fr1", &L::LV9fr1_fnc5)});
  // k = 9, frame 172, "LV9fr8": the drawer, closed.
  view(9, {on("GOLV9fr1", &L::LV9fr1_fnc6),
           on("GOLV9fr9", &L::LV9fr9_fnc)});
  // k = 10, frame 173: the drawer open, the record inside.
  view(10, {on("GOLV9fr1", &L::LV9fr1_fnc7),
            on("GOLV9fr8_2", &L::LV9fr8_2_fnc),
            on("GOLV9fr10", &L::LV9fr10_fnc)});
  // k = 11, frame 174, "LV9fr10": the drawer open, empty.
  view(11, {on("GOLV9fr1", &L::LV9fr1_fnc8),
            on("GOLV9fr8_3", &L::LV9fr8_3_fnc)});
  // k = 12, frame 175, "LV9fr11": the cabinet with its letter lock.
  view(12, {step([this] { lockPanel.hide(); }),
            on("GOLV9fr1", &L::LV9fr1_fnc9),
            on("LV9nu1", &L::LV9ko1),
            on("LV9nu2", &L::LV9ko2),
            on("LV9nu3", &L::LV9ko3),
            on("LV9nu4", &L::LV9ko4),
            on("LV9nu5", &L::LV9ko5),
            on("LV9nu6", &L::LV9ko6),
            on("LV9nu7", &L::LV9ko7),
            on("LV9putNumber", &L::LV9tos),
            on("LV9kastike", &L::LV9yos),
            watch(&L::LV9pok)});
  // k = 13, frame 176: the cabinet open, the screwdriver inside.
  view(13, {on("GOLV9fr1", &L::LV9fr1_fnc10),
            on("GOLV9fr13", &L::LV9fr13_fnc)});
  // k = 14, frame 177, "LV9fr13": the cabinet open, empty.
  view(14, {on("GOLV9fr1", &L::LV9fr1_fnc11)});
  // k = 15, frame 178, "LV9fr14": the door, locked.
  view(15, {on("GOLV9fr1", &L::LV9fr1_fnc12),
            on("GOLV9fr15", &L::LV9fr15_fnc)});
  // k = 16, frame 179: the door unlocked.
  view(16, {on("GOLV9fr1", &L::LV9fr1_fnc13)});
  // k = 17, frame 180, "LV9fr16": the bookcase.
  view(17, {on("GOLV9fr1", &L::LV9fr1_fnc14),
            on("GOLV9fr17", &L::LV9fr17_fnc)});
  // k = 18, frame 181, "LV9fr17": the book moved, a paper behind it.
  view(18, {step([this] { LV9checkCH18(); }),
            on("GOLV9fr1", &L::LV9fr1_fnc15),
            on("LV9ese5", &L::LV9ese5_fnc)});
  // k = 19, frame 182, "LV9fr18": the record player, empty.
  view(19, {on("GOLV9fr1", &L::LV9fr1_fnc16),
            on("GOLV9fr19", &L::LV9fr19_fnc)});
  // k = 20, frame 183, "LV9fr19": the record on the player, a paper beside it.
  view(20, {step([this] { LV9checkCH20(); }),
            on("GOLV9fr1", &L::LV9fr1_fnc17),
            on("LV9ese4", &L::LV9ese4_fnc)});
  // k = 21, frame 184, "LV9fr20": the calendar.
  view(21, {on("GOLV9fr1", &L::LV9fr1_fnc18)});
}

void Level09::resetState() {
  LV9item1 = false;
  LV9item2 = false;
  LV9item3 = false;
  LV9item4 = false;
  LV9item5 = false;
  LV9karpLahti = false;
  LV9vinylPaigas = false;
  LV9raamat = false;
  LV9k1 = false;
  LV9k2 = false;
  LV9k3 = false;
  LV9k4 = false;
  LV9kast = false;
  LV9uusVaartus = false;
}

void Level09::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level09::registerClasses(runtime);
}

bool& Level09::LV9k(int N) {
  switch (N) {
    case 1: return LV9k1;
    case 2: return LV9k2;
    case 3: return LV9k3;
    case 4: return LV9k4;
    default: throw std::out_of_range("level 9 has screws 1 to 4, not " + std::to_string(N));
  }
}

std::string Level09::roomLabel() const { return LV9uusVaartus ? "LV9fr1" : "lefkalv9"; }

// --- check methods -------------------------------------------------------------------------------

// The paper shows at the record player between placing the record and taking it.
void Level09::LV9checkCH1() {
  if (LV9vinylPaigas && !LV9item4) clip("LV9ese4_big").gotoAndStop(2);
}

void Level09::LV9checkCH2() {
  LV9checkCH1();
  if (LV9kast && !LV9item1) clip("kast_big").gotoAndStop(2);
  else if (LV9kast && LV9item1) clip("kast_big").gotoAndStop(3);
}

void Level09::LV9checkCH3() { LV9checkCH1(); }

void Level09::LV9checkCH5() {
  for (int N = 1; N <= 4; ++N)
    if (LV9k(N)) clip("LV9kr" + std::to_string(N)).gotoAndStop(2);
}

void Level09::LV9checkCH18() {
  if (LV9item5) inst("LV9ese5").visible = false;
}

void Level09::LV9checkCH20() {
  if (LV9item4) inst("LV9ese4").visible = false;
}

// --- room views ------------------------------------------------------------------------------------

void Level09::LV9fr16_fnc(rt::MouseEvent&) { goHandler(LV9raamat ? "LV9fr17" : "LV9fr16"); }
void Level09::LV9fr18_fnc(rt::MouseEvent&) { goHandler(LV9vinylPaigas ? "LV9fr19" : "LV9fr18"); }
void Level09::LV9fr20_fnc(rt::MouseEvent&) { goHandler("LV9fr20"); }
void Level09::LV9fr14_fnc(rt::MouseEvent&) { goHandler("LV9fr14"); }
void Level09::LV9fr11_fnc(rt::MouseEvent&) { goHandler("LV9fr11"); }
void Level09::LV9fr8_fnc(rt::MouseEvent&) { goHandler("LV9fr8"); }
void Level09::LV9fr7_fnc(rt::MouseEvent&) { goHandler("LV9fr7"); }
void Level09::LV9fr3_fnc(rt::MouseEvent&) { goHandler("LV9fr3"); }

void Level09::LV9fr16_fnc2(rt::MouseEvent&) { goHandler(LV9raamat ? "LV9fr17" : "LV9fr16"); }
void Level09::LV9fr18_fnc2(rt::MouseEvent&) { goHandler(LV9vinylPaigas ? "LV9fr19" : "LV9fr18"); }
void Level09::LV9fr20_fnc2(rt::MouseEvent&) { goHandler("LV9fr20"); }
void Level09::LV9fr14_fnc2(rt::MouseEvent&) { goHandler("LV9fr14"); }
void Level09::LV9fr11_fnc2(rt::MouseEvent&) { goHandler("LV9fr11"); }
void Level09::LV9fr8_fnc2(rt::MouseEvent&) { goHandler("LV9fr8"); }
void Level09::LV9fr7_fnc2(rt::MouseEvent&) { goHandler("LV9fr7"); }

void Level09::LV9fr3_fnc2(rt::MouseEvent&) {
  if (LV9karpLahti && !LV9kast) goHandler("LV9fr4");
  else if (LV9kast && !LV9item1) goHandler("LV9fr5");
  else if (LV9item1) goHandler("LV9fr6");
}

void Level09::LV9fr14_end(rt::MouseEvent&) { levelExit("lefkalv10"); }

// --- back buttons ------------------------------------------------------------------------------------

void Level09::LV9fr1_fnc(rt::MouseEvent&) { backHandler("lefkalv9"); }

void Level09::LV9fr1_fnc2(rt::MouseEvent&) { backHandler("LV9fr1"); }

void Level09::LV9fr1_fnc3(rt::MouseEvent& e) { LV9fr1_fnc2(e); }
void Level09::LV9fr1_fnc4(rt::MouseEvent& e) { LV9fr1_fnc2(e); }
void Level09::LV9fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc12(rt::MouseEvent&) { backHandler(); }

void Level09::LV9fr1_fnc13(rt::MouseEvent&) { unlockedDoorBackHandler("LV9fr2"); }

void Level09::LV9fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc16(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc17(rt::MouseEvent&) { backHandler(); }
void Level09::LV9fr1_fnc18(rt::MouseEvent&) { backHandler(); }

// --- the code box --------------------------------------------------------------------------------------

void Level09::LV9yos_2(rt::MouseEvent&) {
  if (!LV9karpLahti) {
    boxPanel.open();
    return;
  }
  play("openChest");
  puhastus();
  if (!LV9kast) nextFrame();
  else if (!LV9item1) go("LV9fr5");
  else go("LV9fr6");
}

void Level09::LV9tos_2(rt::MouseEvent&) { boxPanel.close(); }

void Level09::boxWheel(int n) {
  const std::string name = "LV9nu" + std::to_string(n) + "_2";
  codeWheel(clip(name), 10, &clip(name + "_big"));
}

void Level09::LV9ko1_2(rt::MouseEvent&) { boxWheel(1); }
void Level09::LV9ko2_2(rt::MouseEvent&) { boxWheel(2); }
void Level09::LV9ko3_2(rt::MouseEvent&) { boxWheel(3); }

void Level09::LV9pok_2(rt::Event&) {
  if (!LV9karpLahti && clip("LV9nu1_2").currentFrame() == boxCode[0] &&
      clip("LV9nu2_2").currentFrame() == boxCode[1] && clip("LV9nu3_2").currentFrame() == boxCode[2]) {
    LV9karpLahti = true;
    play("openChest");
    boxPanel.hide();
    puhastus();
    nextFrame();
  }
}

// The screwdriver's highlight is the only test of the tool; it stays selected.
void Level09::screw(int N) {
  if (!LV9k(N) && selected(3)) {
    LV9k(N) = true;
    play("kruviK");
    clip("LV9kr" + std::to_string(N)).gotoAndStop(2);
  }
}

void Level09::LV9ju1s(rt::MouseEvent&) { screw(1); }
void Level09::LV9ju2s(rt::MouseEvent&) { screw(2); }
void Level09::LV9ju3s(rt::MouseEvent&) { screw(3); }
void Level09::LV9ju4s(rt::MouseEvent&) { screw(4); }

void Level09::LV9hohh(rt::Event&) {
  if (!LV9kast && LV9k1 && LV9k2 && LV9k3 && LV9k4) {
    valgus(3).gotoAndStop(1);
    asi(3).gotoAndStop(4);
    play("liiguta_midagi");
    LV9kast = true;
    puhastus();
    nextFrame();
  }
}

void Level09::closeBox() {
  LV9uusVaartus = false;
  play("openChest");
  puhastus();
  go("LV9fr3");
}

void Level09::LV9fr3_2_fnc(rt::MouseEvent&) { closeBox(); }
void Level09::LV9fr3_3_fnc(rt::MouseEvent&) { closeBox(); }
void Level09::LV9fr3_4_fnc(rt::MouseEvent&) { closeBox(); }

void Level09::LV9fr6_fnc(rt::MouseEvent&) {
  pickUp(1, 2, LV9item1);
  puhastus();
  nextFrame();
}

// --- the cabinet's letter lock ------------------------------------------------------------------------

void Level09::LV9yos(rt::MouseEvent&) { lockPanel.open(); }

void Level09::LV9tos(rt::MouseEvent&) { lockPanel.close(); }

void Level09::lockWheel(int n) {
  const std::string name = "LV9nu" + std::to_string(n);
  codeWheel(clip(name), 11, &clip(name + "_big"));
}

void Level09::LV9ko1(rt::MouseEvent&) { lockWheel(1); }
void Level09::LV9ko2(rt::MouseEvent&) { lockWheel(2); }
void Level09::LV9ko3(rt::MouseEvent&) { lockWheel(3); }
void Level09::LV9ko4(rt::MouseEvent&) { lockWheel(4); }
void Level09::LV9ko5(rt::MouseEvent&) { lockWheel(5); }
void Level09::LV9ko6(rt::MouseEvent&) { lockWheel(6); }
void Level09::LV9ko7(rt::MouseEvent&) { lockWheel(7); }

void Level09::LV9pok(rt::Event&) {
  if (!(LV9item4 && LV9item5)) return;
  for (int n = 1; n <= 7; ++n)
    if (clip("LV9nu" + std::to_string(n)).currentFrame() != lockCode[n - 1]) return;
  lockPanel.hide();
  puhastus();
  play("openChest");
  if (!LV9item3) nextFrame();
  else go("LV9fr13");
}

void Level09::LV9fr13_fnc(rt::MouseEvent&) {
  asi(4).gotoAndStop(4);
  asi(5).gotoAndStop(4);
  valgus(4).gotoAndStop(1);
  valgus(5).gotoAndStop(1);
  pickUp(3, 2, LV9item3);
  puhastus();
  nextFrame();
}

// --- the drawer, the record player, the bookcase, the door -------------------------------------------

void Level09::LV9fr9_fnc(rt::MouseEvent&) {
  play("liiguta_midagi");
  puhastus();
  if (LV9item2) go("LV9fr10");
  else nextFrame();
}

void Level09::LV9fr10_fnc(rt::MouseEvent&) {
  pickUp(2, 2, LV9item2);
  puhastus();
  nextFrame();
}

void Level09::LV9fr8_2_fnc(rt::MouseEvent&) {
  movePrev("liiguta_midagi");
}

void Level09::LV9fr8_3_fnc(rt::MouseEvent&) {
  moveTo("liiguta_midagi", "LV9fr8");
}

void Level09::LV9fr19_fnc(rt::MouseEvent&) {
  if (asi(2).currentFrame() == 2 && selected(2)) {
    LV9vinylPaigas = true;
    spend(2);
    play("putPlace");
    play("vinylStart");
    puhastus();
    nextFrame();
  }
}

void Level09::hidePaper(std::string_view name) {
  auto& paper = clip(name);
  paper.visible = false;
  paper.mouseEnabled = false;
  paper.mouseChildren = false;
}

void Level09::LV9ese4_fnc(rt::MouseEvent&) {
  hidePaper("LV9ese4");
  pickUp(4, 2, LV9item4);
}

void Level09::LV9fr17_fnc(rt::MouseEvent&) {
  LV9raamat = true;
  play("liiguta_midagi");
  puhastus();
  nextFrame();
}

void Level09::LV9ese5_fnc(rt::MouseEvent&) {
  pickUp(5, 2, LV9item5);
  hidePaper("LV9ese5");
}

void Level09::LV9fr15_fnc(rt::MouseEvent&) {
  if (asi(1).currentFrame() == 2 && selected(1)) {
    asi(1).gotoAndStop(4);
    valgus(1).gotoAndStop(1);
    play("keyPut");
    puhastus();
    nextFrame();
  }
}

// --- inventory slots -----------------------------------------------------------------------------------

bool Level09::selectable(int s) const { return asi(s).currentFrame() == 2; }

void Level09::LV9inv1(rt::MouseEvent&) { standardSelect(1); }
void Level09::LV9inv2(rt::MouseEvent&) { standardSelect(2); }
void Level09::LV9inv3(rt::MouseEvent&) { standardSelect(3); }

// A folded paper unfolds and takes the highlight while the other is not
// unfolded; an unfolded paper folds again, also after selecting another item
// turned its highlight off (else it would stay open for good and keep the
// other paper from ever being read).
void Level09::paper(int p, int o) {
  if (asi(p).currentFrame() == 2 && valgus(p).currentFrame() == 1 && asi(o).currentFrame() != 3) {
    play("pabKrab");
    play("valikItem");
    asi(p).gotoAndStop(3);
    valgus(p).gotoAndStop(2);
    for (int s = 1; s <= 5; ++s)
      if (s != p) valgus(s).gotoAndStop(1);
  } else if (asi(p).currentFrame() == 3) {
    play("pabKrab");
    play("valikItemBC");
    valgus(p).gotoAndStop(1);
    asi(p).gotoAndStop(2);
  }
}

void Level09::LV9inv4(rt::MouseEvent&) { paper(4, 5); }
void Level09::LV9inv5(rt::MouseEvent&) { paper(5, 4); }

}  // namespace levels
