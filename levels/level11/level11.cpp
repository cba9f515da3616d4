#include "levels/level11/level11.hpp"

#include "levels/level11/clips.hpp"
#include "platform/runtime.hpp"

namespace levels {

using L = Level11;

Level11::Level11() : LevelBase(11, 216) {
  slotHandlers<L>({&L::LV11inv1, &L::LV11inv2, &L::LV11inv3, &L::LV11inv4, &L::LV11inv5});

  // --- the main room ------------------------------------------------------------------------------
  // k = 1, frame 216, "lefkalv11": the room, the lamp oil on the shelf.
  view(1, {on("kankuLV11", &L::kankuLV11_fnc),  // lamp oil
           on("GOLV11fr3", &L::LV11fr3_fnc),    // tiles / painting
           on("GOLV11fr6", &L::LV11fr6_fnc),    // wall
           on("GOLV11fr17", &L::LV11fr17_fnc),  // chest of drawers
           on("GOLV11fr20", &L::LV11fr20_fnc),  // door lock
           on("GOLV11fr22", &L::LV11fr22_fnc),  // symbol box
           on("GOLV11fr25", &L::LV11fr25_fnc),  // fire
           on("GOLV11fr27", &L::LV11fr27_fnc),  // basket
           step([this] { LV11checkCH1(); })});
  // k = 2, frame 217, "LV11fr1": the room, the oil taken.
  view(2, {step([this] { LV11checkCH2(); }),
           on("GOLV11fr3", &L::LV11fr3_fnc2),
           on("GOLV11fr6", &L::LV11fr6_fnc2),
           on("GOLV11fr17", &L::LV11fr17_fnc2),
           on("GOLV11fr20", &L::LV11fr20_fnc2),
           on("GOLV11fr22", &L::LV11fr22_fnc2),
           on("GOLV11fr25", &L::LV11fr25_fnc2),
           on("GOLV11fr27", &L::LV11fr27_fnc2)});
  // k = 3, frame 218, "LV11fr2": the room, the door open.
  view(3, {on("GOLV11fr20", &L::LV11fr20_end)});

  // --- close-ups of the main room ------------------------------------------------------------------
  // k = 4, frame 219, "LV11fr3": the twenty tiles.
  std::vector<Step> tiles{step([this] {
                            for (int t = 1; t <= 20; ++t) inst("LV11pz" + std::to_string(t)).rotation = tileStart[t - 1];
                          }),
                          on("GOLV11fr1", &L::LV11fr1_fnc)};
  for (int t = 1; t <= 20; ++t) tiles.push_back(on("LV11pz" + std::to_string(t), &L::LV11keera));
  tiles.push_back(watch(&L::LV11hopp));
  view(4, std::move(tiles));
  // k = 5, frame 220, "LV11fr4": the painting, the stick behind it.
  view(5, {step([this] { LV11checkCH5(); }),
           on("GOLV11fr1", &L::LV11fr1_fnc2),
           on("kitseMaal", &L::kitseMaal_fnc),
           on("GOLV11fr5", &L::LV11fr5_fnc)})
      .onCleanUp = [this] { LV11asukas = true; };
  // k = 6, frame 221, "LV11fr5": the painting, the stick taken.
  view(6, {step([this] { LV11checkCH6(); }),
           on("GOLV11fr1", &L::LV11fr1_fnc3),
           on("kitseMaal2", &L::kitseMaal_fnc2)})
      .onCleanUp = [this] { LV11asukas = true; };
  // k = 7, frame 222, "LV11fr6": the wall.
  view(7, {on("GOLV11fr1", &L::LV11fr1_fnc4),
           on("GOLV11fr7", &L::LV11fr7_fnc)});
  // k = 8, frame 223, "LV11fr7": the hole in the wall.
  view(8, {on("GOLV11fr1", &L::LV11fr1_fnc5),
           on("GOLV11fr8", &L::LV11fr8_fnc)});

  // --- the passage and the second room ---------------------------------------------------------------
  // k = 9, frame 224: the dark passage.
  view(9, {on("GOLV11fr1", &L::LV11fr1_fnc6),
           on("GOLV11fr7_2", &L::LV11fr7_2_fnc),
           on("GOLV11fr9", &L::LV11fr9_fnc)});
  // k = 10, frame 225, "LV11fr9": the lit passage.
  view(10, {on("GOLV11fr1", &L::LV11fr1_fnc7),
            on("GOLV11fr7_3", &L::LV11fr7_3_fnc),
            on("GOLV11fr10", &L::LV11fr10_fnc)});
  // k = 11, frame 226, "LV11fr10": the second room, the diary on the desk.
  view(11, {on("GOLV11fr1_2", &L::LV11fr1_2_fnc),
            on("GOLV11fr12", &L::LV11fr12_fnc),
            on("GOLV11fr14", &L::LV11fr14_fnc)});
  // k = 12, frame 227, "LV11fr11": the second room, the diary taken.
  view(12, {on("GOLV11fr1_2", &L::LV11fr1_2_fnc2),
            on("GOLV11fr13", &L::LV11fr13_fnc),
            on("GOLV11fr14_2", &L::LV11fr14_2_fnc)});
  // k = 13, frame 228, "LV11fr12": the desk with the diary.
  view(13, {on("GOLV11fr10_2", &L::LV11fr10_2_fnc1),
            on("GOLV11fr13_2", &L::LV11fr13_2_fnc)});
  // k = 14, frame 229, "LV11fr13": the desk, empty.
  view(14, {on("GOLV11fr10_2", &L::LV11fr10_2_fnc2)});
  // k = 15, frame 230, "LV11fr14": the coded lock and paper 2.
  view(15, {step([this] {
              lockPanel.hide();
              LV11checkCH15();
            }),
            on("GOLV11fr10_2", &L::LV11fr10_2_fnc3),
            on("LV11paber2", &L::LV11paber2_fnc),
            on("LV11nu1", &L::LV11ko),
            on("LV11nu2", &L::LV11ko),
            on("LV11nu3", &L::LV11ko),
            on("LV11nu4", &L::LV11ko),
            on("LV11putNumber", &L::LV11tos),
            on("LV11kastike", &L::LV11yos),
            watch(&L::LV11pok)});
  // k = 16, frame 231: the lock open, the door key inside.
  view(16, {on("GOLV11fr10_2", &L::LV11fr10_2_fnc4),
            on("GOLV11fr16", &L::LV11fr16_fnc),
            on("GOLV11fr14_4", &L::LV11fr14_4_fnc)});
  // k = 17, frame 232, "LV11fr16": the lock open, empty.
  view(17, {on("GOLV11fr10_2", &L::LV11fr10_2_fnc5),
            on("GOLV11fr14_3", &L::LV11fr14_3_fnc)});

  // --- more close-ups of the main room ---------------------------------------------------------------
  // k = 18, frame 233, "LV11fr17": the chest of drawers where it stands.
  view(18, {on("GOLV11fr1_3", &L::LV11fr1_fnc8),
            on("GOLV11fr18", &L::LV11fr18_fnc),
            on("GOLV11fr19", &L::LV11fr19_fnc)});
  // k = 19, frame 234, "LV11fr18": the chest pushed halfway.
  view(19, {on("GOLV11fr1_3", &L::LV11fr1_fnc9),
            on("GOLV11fr17_2", &L::LV11fr17_2_fnc),
            on("GOLV11fr19_2", &L::LV11fr19_2_fnc)});
  // k = 20, frame 235, "LV11fr19": the chest pushed all the way, paper 1.
  view(20, {step([this] { LV11checkCH20(); }),
            on("GOLV11fr1_3", &L::LV11fr1_fnc10),
            on("GOLV11fr17_3", &L::LV11fr17_3_fnc),
            on("GOLV11fr18_2", &L::LV11fr18_2_fnc),
            on("LV11paber1", &L::LV11paber1_fnc)});
  // k = 21, frame 236, "LV11fr20": the door lock.
  view(21, {on("GOLV11fr1_3", &L::LV11fr1_fnc11),
            on("GOLV11fr21", &L::LV11fr21_fnc)});
  // k = 22, frame 237: the door, its lock opened.
  view(22, {on("GOLV11fr1_3", &L::LV11fr1_fnc12)});
  // k = 23, frame 238, "LV11fr22": the box with its four symbols.
  view(23, {step([this] {
              inst("GOLV11fr23").visible = false;
              LV11checkCH23();
            }),
            on("GOLV11fr1_3", &L::LV11fr1_fnc13),
            on("pdr1", &L::LV11pod),
            on("pdr2", &L::LV11pod),
            on("pdr3", &L::LV11pod),
            on("pdr4", &L::LV11pod),
            on("GOLV11fr23", &L::LV11fr23_fnc),
            watch(&L::LV11jops)});
  // k = 24, frame 239: the box open, the small key inside.
  view(24, {on("GOLV11fr1_3", &L::LV11fr1_fnc14),
            on("GOLV11fr22_2", &L::LV11fr22_2_fnc),
            on("GOLV11fr24", &L::LV11fr24_fnc)});
  // k = 25, frame 240, "LV11fr24": the box open, empty.
  view(25, {on("GOLV11fr1_3", &L::LV11fr1_fnc15),
            on("GOLV11fr22_3", &L::LV11fr22_3_fnc)});
  // k = 26, frame 241, "LV11fr25": the fire, the pickaxe beside it.
  view(26, {on("GOLV11fr1_3", &L::LV11fr1_fnc16),
            on("GOLV11fr26", &L::LV11fr26_fnc),
            on("LV11fire1", &L::LV11fire1_fnc)});
  // k = 27, frame 242, "LV11fr26": the fire, the pickaxe taken.
  view(27, {on("GOLV11fr1_3", &L::LV11fr1_fnc17),
            on("LV11fire2", &L::LV11fire2_fnc)});
  // k = 28, frame 243, "LV11fr27": the basket with the rag.
  view(28, {on("GOLV11fr1_3", &L::LV11fr1_fnc18),
            on("GOLV11fr28", &L::LV11fr28_fnc)});
  // k = 29, frame 244, "LV11fr28": the basket, empty.
  view(29, {on("GOLV11fr1_3", &L::LV11fr1_fnc19)});
}

void Level11::resetState() {
  LV11item1 = LV11item2 = LV11item3 = LV11item4 = false;
  LV11item5 = LV11item5_2 = LV11item6 = LV11item8 = LV11item9 = false;
  LV11maal = LV11asukas = LV11valgus = LV11head = false;
}

void Level11::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level11::registerClasses(runtime);
}

std::string Level11::roomLabel() const { return LV11item4 ? "LV11fr1" : "lefkalv11"; }

// --- check methods ----------------------------------------------------------------------------------

void Level11::LV11checkCH1() {
  if (LV11maal) clip("LV11mbig1").gotoAndStop(2);
}

void Level11::LV11checkCH2() {
  if (LV11maal) clip("LV11mbig2").gotoAndStop(2);
}

void Level11::LV11checkCH5() { inst("kitseMaal").x = LV11asukas ? paintingAside : paintingInPlace; }

void Level11::LV11checkCH6() { inst("kitseMaal2").x = LV11asukas ? paintingAside : paintingInPlace; }

void Level11::LV11checkCH15() {
  if (LV11item5_2) inst("LV11paber2").visible = false;
}

void Level11::LV11checkCH20() {
  if (LV11item5) inst("LV11paber1").visible = false;
}

void Level11::LV11checkCH23() {
  if (LV11head) inst("GOLV11fr23").visible = true;
}

// --- room views -----------------------------------------------------------------------------------------

void Level11::LV11fr3_fnc(rt::MouseEvent&) { goHandler(!LV11maal ? "LV11fr3" : !LV11item3 ? "LV11fr4" : "LV11fr5"); }
void Level11::LV11fr6_fnc(rt::MouseEvent&) { goHandler(asi(1).currentFrame() < 3 ? "LV11fr6" : "LV11fr7"); }
void Level11::LV11fr17_fnc(rt::MouseEvent&) { goHandler("LV11fr17"); }
void Level11::LV11fr20_fnc(rt::MouseEvent&) { goHandler("LV11fr20"); }
void Level11::LV11fr22_fnc(rt::MouseEvent&) { goHandler("LV11fr22"); }
void Level11::LV11fr25_fnc(rt::MouseEvent&) { goHandler(LV11item1 ? "LV11fr26" : "LV11fr25"); }
void Level11::LV11fr27_fnc(rt::MouseEvent&) { goHandler(LV11item2 ? "LV11fr28" : "LV11fr27"); }

void Level11::LV11fr3_fnc2(rt::MouseEvent& e) { LV11fr3_fnc(e); }
void Level11::LV11fr6_fnc2(rt::MouseEvent& e) { LV11fr6_fnc(e); }
void Level11::LV11fr17_fnc2(rt::MouseEvent& e) { LV11fr17_fnc(e); }
void Level11::LV11fr20_fnc2(rt::MouseEvent& e) { LV11fr20_fnc(e); }
void Level11::LV11fr22_fnc2(rt::MouseEvent& e) { LV11fr22_fnc(e); }
void Level11::LV11fr25_fnc2(rt::MouseEvent& e) { LV11fr25_fnc(e); }
void Level11::LV11fr27_fnc2(rt::MouseEvent& e) { LV11fr27_fnc(e); }

void Level11::LV11fr20_end(rt::MouseEvent&) { levelExit("lefkalv12"); }

// --- back buttons ------------------------------------------------------------------------------------------

void Level11::LV11fr1_fnc(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc16(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc17(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc18(rt::MouseEvent&) { backHandler(); }
void Level11::LV11fr1_fnc19(rt::MouseEvent&) { backHandler(); }

void Level11::LV11fr1_fnc12(rt::MouseEvent&) { unlockedDoorBackHandler("LV11fr2"); }

void Level11::LV11fr1_2_fnc(rt::MouseEvent&) { backHandler("LV11fr9"); }
void Level11::LV11fr1_2_fnc2(rt::MouseEvent&) { backHandler("LV11fr9"); }

void Level11::LV11fr10_2_fnc1(rt::MouseEvent&) { backHandler("LV11fr10"); }
void Level11::LV11fr10_2_fnc2(rt::MouseEvent&) { backHandler("LV11fr11"); }
void Level11::LV11fr10_2_fnc3(rt::MouseEvent&) { backHandler(LV11item8 ? "LV11fr11" : "LV11fr10"); }
void Level11::LV11fr10_2_fnc4(rt::MouseEvent&) { backHandler(LV11item8 ? "LV11fr11" : "LV11fr10"); }
void Level11::LV11fr10_2_fnc5(rt::MouseEvent&) { backHandler(LV11item8 ? "LV11fr11" : "LV11fr10"); }

// --- pick-ups ------------------------------------------------------------------------------------------------

void Level11::take(int s, int frame, bool& flag) {
  asi(s).gotoAndStop(frame);
  sparkle(s);
  flag = true;
  play("collectItem");
}

void Level11::kankuLV11_fnc(rt::MouseEvent&) {
  take(4, 2, LV11item4);
  puhastus();
  nextFrame();
}

void Level11::LV11fr5_fnc(rt::MouseEvent&) {
  take(3, 2, LV11item3);
  puhastus();  // view 5's clean-up sets LV11asukas; the next view shows the painting in place
  LV11asukas = false;
  nextFrame();
}

void Level11::LV11fr13_2_fnc(rt::MouseEvent&) {
  take(2, 5, LV11item8);
  puhastus();
  nextFrame();
}

void Level11::LV11fr16_fnc(rt::MouseEvent&) {
  asi(2).gotoAndStop(10);
  valgus(2).gotoAndStop(1);
  take(1, 4, LV11item9);
  puhastus();
  nextFrame();
}

void Level11::LV11fr24_fnc(rt::MouseEvent&) {
  take(5, 7, LV11item6);
  puhastus();
  nextFrame();
}

void Level11::LV11fr26_fnc(rt::MouseEvent&) {
  take(1, 2, LV11item1);
  puhastus();
  nextFrame();
}

void Level11::LV11fr28_fnc(rt::MouseEvent&) {
  take(2, 2, LV11item2);
  puhastus();
  nextFrame();
}

void Level11::LV11paber1_fnc(rt::MouseEvent&) {
  const int f = asi(5).currentFrame();
  if (f != 3 && f != 1) return;
  inst("LV11paber1").visible = false;
  asi(5).gotoAndStop(f == 3 ? 4 : 2);
  sparkle(5);
  LV11item5 = true;
  play("collectItem");
}

void Level11::LV11paber2_fnc(rt::MouseEvent&) {
  const int f = asi(5).currentFrame();
  if (f != 2 && f != 1) return;
  inst("LV11paber2").visible = false;
  asi(5).gotoAndStop(f == 2 ? 4 : 3);
  sparkle(5);
  LV11item5_2 = true;
  play("collectItem");
}

// --- the tiles and the painting ---------------------------------------------------------------------------------

void Level11::LV11keera(rt::MouseEvent& e) {
  auto* t = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
  if (!t) throw rt::TypeError("currentTarget");
  struct Turn {
    double from;
    const char* text;
    double to;
  };
  static constexpr Turn turns[] = {{0, "yks", 90}, {90, "kaks", 180}, {180, "kolm", -90}, {-90, "neli", 0}};
  for (const Turn& turn : turns) {
    if (t->rotation == turn.from) {
      play("puzzleVahetus");
      rt::trace(turn.text);
      t->rotation = turn.to;
      return;
    }
  }
}

void Level11::LV11hopp(rt::Event&) {
  for (int t = 1; t <= 20; ++t)
    if (inst("LV11pz" + std::to_string(t)).rotation != 0) return;
  LV11maal = true;
  moveNext("liiguta_midagi");
}

void Level11::kitseMaal_fnc(rt::MouseEvent&) {
  rt::DisplayObject& p = inst("kitseMaal");
  if (p.x == paintingInPlace) {
    play("liiguta_midagi");
    p.x = paintingAside;
  } else if (p.x == paintingAside) {
    play("liiguta_midagi");
    p.x = paintingInPlace;
  }
}

void Level11::kitseMaal_fnc2(rt::MouseEvent&) {
  rt::DisplayObject& p = inst("kitseMaal2");
  if (p.x == paintingInPlace) {
    play("liiguta_midagi");
    p.x = paintingAside;
  } else if (p.x == paintingAside) {
    play("liiguta_midagi");
    p.x = paintingInPlace;
  }
}

// --- the wall, the fire and the passage ---------------------------------------------------------------------------

void Level11::LV11fr7_fnc(rt::MouseEvent&) {
  if (holds(1, 2)) {
    asi(1).nextFrame();
    valgus(1).gotoAndStop(1);
    moveNext("kirkaga");
  } else {
    play("locked");
  }
}

void Level11::LV11fr8_fnc(rt::MouseEvent&) {
  if (LV11valgus) moveTo("openChest", "LV11fr9");
  else moveNext("openChest");
}

void Level11::LV11fr9_fnc(rt::MouseEvent&) {
  if (!holds(3, 4)) return;
  LV11valgus = true;
  play("torch");
  asi(3).nextFrame();
  valgus(3).gotoAndStop(1);
  puhastus();
  nextFrame();
}

void Level11::LV11fr7_2_fnc(rt::MouseEvent&) { moveTo("openChest", "LV11fr7"); }
void Level11::LV11fr7_3_fnc(rt::MouseEvent&) { moveTo("openChest", "LV11fr7"); }
void Level11::LV11fr10_fnc(rt::MouseEvent&) { moveTo("walkBak", LV11item8 ? "LV11fr11" : "LV11fr10"); }

void Level11::lightTorch() {
  if (!holds(3, 3)) return;
  play("torch");
  valgus(3).gotoAndStop(1);
  asi(3).nextFrame();
  sparkle(3);
}

void Level11::LV11fire1_fnc(rt::MouseEvent&) { lightTorch(); }
void Level11::LV11fire2_fnc(rt::MouseEvent&) { lightTorch(); }

// --- the second room, the coded lock and the door lock ---------------------------------------------------------------

void Level11::LV11fr12_fnc(rt::MouseEvent&) { moveTo("walkBak", "LV11fr12"); }
void Level11::LV11fr14_fnc(rt::MouseEvent&) { moveTo("walkBak", "LV11fr14"); }
void Level11::LV11fr13_fnc(rt::MouseEvent&) { moveTo("walkBak", "LV11fr13"); }
void Level11::LV11fr14_2_fnc(rt::MouseEvent&) { moveTo("walkBak", "LV11fr14"); }

void Level11::LV11yos(rt::MouseEvent&) { lockPanel.open(); }
void Level11::LV11tos(rt::MouseEvent&) { lockPanel.close(); }
void Level11::LV11ko(rt::MouseEvent& e) { codeWheel(e, 10); }

void Level11::openLock(bool keyTaken) {
  lockPanel.hide();
  puhastus();
  play("openChest");
  if (keyTaken) go("LV11fr16");
  else nextFrame();
}

void Level11::LV11pok(rt::Event&) {
  const bool solved = asi(2).currentFrame() > 6 && clip("LV11nu1").currentFrame() == lockCode[0] &&
                      clip("LV11nu2").currentFrame() == lockCode[1] && clip("LV11nu3").currentFrame() == lockCode[2] &&
                      clip("LV11nu4").currentFrame() == lockCode[3];
  if (solved) openLock(LV11item9);
}

void Level11::LV11fr14_4_fnc(rt::MouseEvent&) { moveTo("openChest", "LV11fr14"); }
void Level11::LV11fr14_3_fnc(rt::MouseEvent&) { moveTo("openChest", "LV11fr14"); }

void Level11::LV11fr21_fnc(rt::MouseEvent&) {
  if (!holds(1, 4)) return;
  asi(1).gotoAndStop(5);
  valgus(1).gotoAndStop(1);
  moveNext("keyPut");
}

// --- the chest of drawers and the symbol box ----------------------------------------------------------------------------

void Level11::LV11fr18_fnc(rt::MouseEvent&) { moveNext("liiguta_midagi"); }
void Level11::LV11fr19_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV11fr19"); }
void Level11::LV11fr17_2_fnc(rt::MouseEvent&) { movePrev("liiguta_midagi"); }
void Level11::LV11fr19_2_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV11fr19"); }
void Level11::LV11fr17_3_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV11fr17"); }
void Level11::LV11fr18_2_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV11fr18"); }

void Level11::LV11pod(rt::MouseEvent& e) { codeWheel(e, 4); }  // frame 5, the solved look, ignores touches

void Level11::LV11jops(rt::Event&) {
  if (!(asi(5).currentFrame() > 3 && clip("pdr1").currentFrame() == symbolCode[0] &&
        clip("pdr2").currentFrame() == symbolCode[1] && clip("pdr3").currentFrame() == symbolCode[2] &&
        clip("pdr4").currentFrame() == symbolCode[3]))
    return;
  LV11head = true;
  for (int p = 1; p <= 4; ++p) clip("pdr" + std::to_string(p)).gotoAndStop(5);
  play("openChest");
  puhastus();
  // Solved again after the small key was taken: the box opens empty, as its
  // lid button does, so the key cannot be taken twice.
  if (LV11item6) go("LV11fr24");
  else nextFrame();
}

void Level11::LV11fr23_fnc(rt::MouseEvent&) {
  if (LV11item6) moveTo("openChest", "LV11fr24");
  else moveNext("openChest");
}

void Level11::LV11fr22_2_fnc(rt::MouseEvent&) { movePrev("openChest"); }
void Level11::LV11fr22_3_fnc(rt::MouseEvent&) { moveTo("openChest", "LV11fr22"); }

// --- inventory slots -------------------------------------------------------------------------------------------------------

void Level11::lightsOff(std::initializer_list<int> slots) {
  for (int s : slots) valgus(s).gotoAndStop(1);
}

void Level11::makeTorch() {
  asi(2).nextFrame();
  asi(3).nextFrame();
  lightsOff({2, 3});
  sparkle(3);
  play("collectItem");
}

void Level11::soakRag() {
  asi(4).gotoAndStop(4);
  asi(2).gotoAndStop(3);
  sparkle(2);
  play("collectItem");
  lightsOff({2, 1, 3, 4, 5});
}

void Level11::LV11inv1(rt::MouseEvent&) {
  const int f = asi(1).currentFrame();
  if (f != 2 && f != 4) return;
  if (!selected(1)) select(1);
  else deselect(1);
}

void Level11::LV11inv2(rt::MouseEvent& e) {
  const int f = asi(2).currentFrame();
  const bool on = selected(2);
  const bool onPage = e.stageX > pageLeft && e.stageX < pageRight && e.stageY > pageTop && e.stageY < pageBottom;
  auto selectItem8 = [this](int frame) {
    asi(2).gotoAndStop(frame);
    select(2);
  };
  if (holds(3, 2) && f == 3) {  // 1. the torch
    makeTorch();
  } else if ((f == 2 && !on && !selected(4)) || (f == 3 && !on)) {  // 2. select the rag
    select(2);
  } else if (f >= 5 && holds(5, 7)) {  // 3. the small key opens the diary
    asi(5).nextFrame();
    valgus(5).gotoAndStop(1);
    valgus(2).gotoAndStop(2);
    asi(2).gotoAndStop(7);
    play("unlock");
  } else if (holds(4, 2) && f == 2) {  // 4. the rag soaked
    soakRag();
  } else if (f == 5 && !on) {  // 5. the closed diary selected
    selectItem8(6);
  } else if (f == 9 && !on) {  // 6. the opened diary selected
    selectItem8(7);
  } else if (f == 7 && on && onPage) {  // 7. the page turned
    asi(2).nextFrame();
    play("openChest");
  } else if (f == 8 && on && onPage) {  // 8. the page turned back
    asi(2).prevFrame();
    play("openChest");
  } else if (f == 6 && on) {  // 9. the closed diary put down
    asi(2).gotoAndStop(5);
    deselect(2);
  } else if ((f == 7 || f == 8) && on) {  // 10. the opened diary put down
    asi(2).gotoAndStop(9);
    deselect(2);
  } else if ((f == 2 || f == 3) && on) {  // 11. the rag put down
    deselect(2);
  }
}

void Level11::LV11inv3(rt::MouseEvent&) {
  const int f = asi(3).currentFrame();
  const bool item = f == 2 || f == 3 || f == 4;
  if (holds(2, 3) && f == 2) {
    makeTorch();
  } else if (item && !selected(3)) {
    play("valikItem");
    valgus(3).gotoAndStop(2);
    lightsOff({2, 1, 4, 5});
  } else if (item && selected(3)) {
    deselect(3);
  }
}

void Level11::LV11inv4(rt::MouseEvent&) {
  const int f = asi(4).currentFrame();
  if (holds(2, 2) && f == 2) soakRag();
  else if (f == 2 && !selected(4) && asi(5).currentFrame() != 3) select(4);
  else if (f == 2 && selected(4)) deselect(4);
}

void Level11::LV11inv5(rt::MouseEvent&) {
  const int f = asi(5).currentFrame();
  const bool on = selected(5);
  const bool item8Selected = asi(2).currentFrame() == 6;
  if (item8Selected && f == 7 && !on) {  // 1. the small key beside the selected diary
    play("valikItem");
    valgus(5).gotoAndStop(2);
    lightsOff({1, 3, 4});
  } else if (f == 4 && !item8Selected) {  // 2. both halves laid together
    play("valikItem");
    asi(5).nextFrame();
    valgus(5).gotoAndStop(2);
    lightsOff({1, 2, 3, 4});
  } else if ((f == 3 && !on && !item8Selected) || (f == 7 && !on) || (f == 2 && !on && !item8Selected)) {  // 3 to 5
    select(5);
  } else if ((f == 2 || f == 3 || f == 7) && on) {  // 6
    deselect(5);
  } else if (f == 5 && on) {  // 7. the halves apart again
    asi(5).prevFrame();
    deselect(5);
  }
}

}  // namespace levels
