// Level 11 through the game harness on the shared level fixture: the way to
// the exit, the room and its close-ups, the tiles and the painting, the
// inventory's slots (the rag, the torch, the note's halves, the diary), the
// wall, the passage and the second room, the safe's coded lock, the symbol
// box, the chest of drawers and the door, with the listener census after
// every touch.
#include <gtest/gtest.h>

#include "levels/level11/clips.hpp"
#include "levels/level11/level11.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

using levelfix::Census;
using Sounds = std::vector<std::string>;
using L11 = levels::Level11;

Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    Census room = {{"GOLV11fr3", 1},  {"GOLV11fr6", 1},  {"GOLV11fr17", 1}, {"GOLV11fr20", 1},
                   {"GOLV11fr22", 1}, {"GOLV11fr25", 1}, {"GOLV11fr27", 1}};
    v[1] = room;
    v[1]["kankuLV11"] = 1;
    v[2] = room;
    v[3] = {{"GOLV11fr20", 1}};
    v[4] = {{"GOLV11fr1", 1}, {"stage", 1}};
    for (int t = 1; t <= 20; ++t) v[4]["LV11pz" + std::to_string(t)] = 1;
    v[5] = {{"GOLV11fr1", 1}, {"kitseMaal", 1}, {"GOLV11fr5", 1}};
    v[6] = {{"GOLV11fr1", 1}, {"kitseMaal2", 1}};
    v[7] = {{"GOLV11fr1", 1}, {"GOLV11fr7", 1}};
    v[8] = {{"GOLV11fr1", 1}, {"GOLV11fr8", 1}};
    v[9] = {{"GOLV11fr1", 1}, {"GOLV11fr7_2", 1}, {"GOLV11fr9", 1}};
    v[10] = {{"GOLV11fr1", 1}, {"GOLV11fr7_3", 1}, {"GOLV11fr10", 1}};
    v[11] = {{"GOLV11fr1_2", 1}, {"GOLV11fr12", 1}, {"GOLV11fr14", 1}};
    v[12] = {{"GOLV11fr1_2", 1}, {"GOLV11fr13", 1}, {"GOLV11fr14_2", 1}};
    v[13] = {{"GOLV11fr10_2", 1}, {"GOLV11fr13_2", 1}};
    v[14] = {{"GOLV11fr10_2", 1}};
    v[15] = {{"GOLV11fr10_2", 1}, {"LV11paber2", 1}, {"LV11nu1", 1},       {"LV11nu2", 1}, {"LV11nu3", 1},
             {"LV11nu4", 1},      {"LV11putNumber", 1}, {"LV11kastike", 1}, {"stage", 1}};
    v[16] = {{"GOLV11fr10_2", 1}, {"GOLV11fr16", 1}, {"GOLV11fr14_4", 1}};
    v[17] = {{"GOLV11fr10_2", 1}, {"GOLV11fr14_3", 1}};
    v[18] = {{"GOLV11fr1_3", 1}, {"GOLV11fr18", 1}, {"GOLV11fr19", 1}};
    v[19] = {{"GOLV11fr1_3", 1}, {"GOLV11fr17_2", 1}, {"GOLV11fr19_2", 1}};
    v[20] = {{"GOLV11fr1_3", 1}, {"GOLV11fr17_3", 1}, {"GOLV11fr18_2", 1}, {"LV11paber1", 1}};
    v[21] = {{"GOLV11fr1_3", 1}, {"GOLV11fr21", 1}};
    v[22] = {{"GOLV11fr1_3", 1}};
    v[23] = {{"GOLV11fr1_3", 1}, {"pdr1", 1}, {"pdr2", 1}, {"pdr3", 1}, {"pdr4", 1}, {"GOLV11fr23", 1}, {"stage", 1}};
    v[24] = {{"GOLV11fr1_3", 1}, {"GOLV11fr22_2", 1}, {"GOLV11fr24", 1}};
    v[25] = {{"GOLV11fr1_3", 1}, {"GOLV11fr22_3", 1}};
    v[26] = {{"GOLV11fr1_3", 1}, {"GOLV11fr26", 1}, {"LV11fire1", 1}};
    v[27] = {{"GOLV11fr1_3", 1}, {"LV11fire2", 1}};
    v[28] = {{"GOLV11fr1_3", 1}, {"GOLV11fr28", 1}};
    v[29] = {{"GOLV11fr1_3", 1}};
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level11() {
  levelfix::LevelSpec s;
  s.n = 11;
  s.firstFrame = 216;
  s.lastFrame = 244;
  s.prefixes = {"GOLV11", "LV11", "kankuLV11", "kitseMaal", "pdr"};
  s.viewListeners = viewListeners;
  return s;
}

class Level11Test : public levelfix::LevelTest {
 protected:
  Level11Test() : LevelTest(level11()) {}

  L11& level() { return dynamic_cast<L11&>(*h.mt().level(11)); }
  std::string slotName(int s) { return "LV11asi" + std::to_string(s); }
  void touchSlot(int s) { touch(slotName(s)); }
  double rotation(int t) { return h.find("LV11pz" + std::to_string(t))->rotation; }
  /// A touch on an instance with the finger at a stage point.
  void touchAt(const std::string& path, double x, double y) {
    rt::DisplayObject* o = h.find(path);
    ASSERT_NE(o, nullptr) << path;
    h.stage().mouseX = x;
    h.stage().mouseY = y;
    rt::MouseEvent e(rt::MouseEvent::MOUSE_DOWN, true);
    e.stageX = x;
    e.stageY = y;
    o->dispatchEvent(e);
    tick();
  }
  /// Turns a wheel-like clip from frame 1 to frame f.
  void setTo(const std::string& clipName, int f) { touchTimes(clipName, f - 1); }

  // --- routes, each from and back to a room view ----------------------------------------------------
  void takeOil() { touch("kankuLV11"); }
  void takeRag() { touchAll({"GOLV11fr27", "GOLV11fr28", "GOLV11fr1_3"}); }
  void soak() { touchAll({"LV11asi4", "LV11asi2"}); }
  /// From a room view to the painting (view 5).
  void solveTiles() {
    touch("GOLV11fr3");
    for (int t = 1; t <= 20; ++t) {
      const int start = L11::tileStart[t - 1];
      touchTimes("LV11pz" + std::to_string(t), start == 180 ? 2 : start == 90 ? 3 : 1);
    }
  }
  void takeStick() { touchAll({"GOLV11fr5", "GOLV11fr1"}); }
  void makeTorch() { touchAll({"LV11asi3", "LV11asi2"}); }
  void takePickaxe() { touchAll({"GOLV11fr25", "GOLV11fr26", "GOLV11fr1_3"}); }
  void lightTorch() { touchAll({"GOLV11fr25", "LV11asi3", "LV11fire2", "GOLV11fr1_3"}); }
  /// From the start to the room (view 2) with the lit torch and the pickaxe.
  void toLitTorch() {
    enter();
    litTorchRoute();
  }
  /// The same from room view 1, the level just entered.
  void litTorchRoute() {
    takeOil();
    takeRag();
    soak();
    solveTiles();
    takeStick();
    makeTorch();
    takePickaxe();
    lightTorch();
  }
  /// From a room view to the hole in the wall (view 8).
  void breakWall() { touchAll({"GOLV11fr6", "LV11asi1", "GOLV11fr7"}); }
  /// From the hole to the lit passage (view 10).
  void lightPassage() { touchAll({"GOLV11fr8", "LV11asi3", "GOLV11fr9"}); }
  /// From the lit passage: the diary and paper 2, back to the room.
  void secondRoom() {
    touchAll({"GOLV11fr10", "GOLV11fr12", "GOLV11fr13_2", "GOLV11fr10_2", "GOLV11fr14_2", "LV11paber2",
              "GOLV11fr10_2", "GOLV11fr1_2", "GOLV11fr1"});
  }
  void takePaper1() { touchAll({"GOLV11fr17", "GOLV11fr19", "LV11paber1", "GOLV11fr1_3"}); }
  /// From a room view to the open box (view 24).
  void solveSymbols() {
    touch("GOLV11fr22");
    for (int p = 1; p <= 4; ++p) setTo("pdr" + std::to_string(p), L11::symbolCode[p - 1]);
  }
  void takeSmallKey() { touchAll({"GOLV11fr24", "GOLV11fr1_3"}); }
  /// From the start to the room with both halves of the note in slot 5.
  void toBothPapers() {
    toLitTorch();
    breakWall();
    lightPassage();
    secondRoom();
    takePaper1();
  }
  /// ... and the small key in slot 5 (the diary closed in slot 2).
  void toSmallKey() {
    toBothPapers();
    solveSymbols();
    takeSmallKey();
  }
  /// From a room view to the safe (view 15), once the passage is lit.
  void toSafe() { touchAll({"GOLV11fr6", "GOLV11fr8", "GOLV11fr10", "GOLV11fr14_2"}); }
  void enterCode() {
    touch("LV11kastike");
    for (int w = 1; w <= 4; ++w) setTo("LV11nu" + std::to_string(w), L11::lockCode[w - 1]);
  }
};

// --- the way out ----------------------------------------------------------------------------------------

class Level11Walk : public Level11Test {};

TEST_F(Level11Walk, FromTheFirstRoomToLevel12) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv11");
  EXPECT_EQ(publisher::gameconfig::levelnum, 11);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 11 OLEMAS"), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(selected(), 0);
  h.heard();

  takeOil();
  EXPECT_EQ(h.label(), "LV11fr1");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(4), 2);
  takeRag();
  EXPECT_EQ(slot(2), 2);
  EXPECT_EQ(h.label(), "LV11fr1");
  soak();
  EXPECT_EQ(slot(2), 3);
  EXPECT_EQ(slot(4), 4);

  solveTiles();
  EXPECT_EQ(view(), 5);
  takeStick();
  EXPECT_EQ(slot(3), 2);
  makeTorch();
  EXPECT_EQ(slot(3), 3);
  EXPECT_EQ(slot(2), 4);

  takePickaxe();
  EXPECT_EQ(slot(1), 2);
  touch("GOLV11fr25");
  EXPECT_EQ(view(), 27);
  touchAll({"LV11asi3", "LV11fire2"});
  EXPECT_EQ(slot(3), 4);
  touch("GOLV11fr1_3");

  breakWall();
  EXPECT_EQ(view(), 8);
  EXPECT_EQ(slot(1), 3);
  lightPassage();
  EXPECT_EQ(view(), 10);
  EXPECT_EQ(slot(3), 5);

  touchAll({"GOLV11fr10", "GOLV11fr12", "GOLV11fr13_2"});
  EXPECT_EQ(view(), 14);
  EXPECT_EQ(slot(2), 5);
  touchAll({"GOLV11fr10_2", "GOLV11fr14_2", "LV11paber2"});
  EXPECT_EQ(slot(5), 3);
  touchAll({"GOLV11fr10_2", "GOLV11fr1_2", "GOLV11fr1"});
  EXPECT_EQ(h.label(), "LV11fr1");
  takePaper1();
  EXPECT_EQ(slot(5), 4);

  solveSymbols();
  EXPECT_EQ(view(), 24);
  EXPECT_TRUE(level().LV11head);
  takeSmallKey();
  EXPECT_EQ(slot(5), 7);

  touchAll({"LV11asi5", "LV11asi2"});
  EXPECT_EQ(slot(2), 7);
  EXPECT_EQ(slot(5), 8);
  touch("LV11asi2.LV11leht");
  EXPECT_EQ(slot(2), 8);
  EXPECT_EQ(clip(slotName(2)).frameText(), "the diary open at its second page: 'Safe: 3 6 6 3'. Touch the page to turn back");

  toSafe();
  EXPECT_EQ(view(), 15);
  enterCode();
  EXPECT_EQ(view(), 16);
  touch("GOLV11fr16");
  EXPECT_EQ(view(), 17);
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(slot(2), 10);
  touchAll({"GOLV11fr10_2", "GOLV11fr1_2", "GOLV11fr1"});

  // The wall stays open with the key in slot 1.
  touch("GOLV11fr6");
  EXPECT_EQ(view(), 8);
  touch("GOLV11fr1");
  touchAll({"GOLV11fr20", "LV11asi1"});
  h.heard();
  touch("GOLV11fr21");
  EXPECT_EQ(view(), 22);
  EXPECT_EQ(h.heard(), (Sounds{"keyPut"}));
  EXPECT_EQ(slot(1), 5);
  touch("GOLV11fr1_3");
  EXPECT_EQ(h.label(), "LV11fr2");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  touch("GOLV11fr20");
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  EXPECT_EQ(h.label(), "lefkalv12");
  EXPECT_FALSE(level().kasInstallitud);
}

// --- install, the room and its close-ups -------------------------------------------------------------------

class Level11Rooms : public Level11Test {};

TEST_F(Level11Rooms, LibraryClipsStandStillOnFrameOne) {
  enter();
  tick(3);
  EXPECT_NE(h.find<levels::level11::asi1_11_239>("LV11asi1"), nullptr);
  EXPECT_NE(h.find<levels::level11::asi5_11_244>("LV11asi5"), nullptr);
  auto* slot2 = h.find<levels::level11::asi2_11_240>("LV11asi2");
  ASSERT_NE(slot2, nullptr);
  EXPECT_EQ(&slot2->LV11valgus2(), &clip("LV11asi2.LV11valgus2"));
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1);
    EXPECT_EQ(light(s), 1);
  }
  litTorchRoute();
  breakWall();
  lightPassage();
  touchAll({"GOLV11fr10", "GOLV11fr14", "LV11kastike"});
  tick(3);
  EXPECT_NE(h.find<levels::level11::gfd2_216>("LV11nu1"), nullptr);
  EXPECT_EQ(clip("LV11nu1").currentFrame(), 1);
}

TEST_F(Level11Rooms, LeavingThroughTheOptionsAndComingBackStartsOver) {
  enter();
  takeOil();
  takeRag();
  soak();
  touchAll({"optionsBut", "valikud.levInside"});
  EXPECT_EQ(view(), 0);
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_TRUE(level().LV11item4);  // kept until the next install
  touchAll({"levels.lv11"});
  EXPECT_EQ(h.label(), "lefkalv11");
  EXPECT_FALSE(level().LV11item4);
  EXPECT_FALSE(level().LV11item2);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(h.store("zozarede")->data.get("levelsUnlocked").toInt(), 12);
}

// Every hotspot of both room states and the back button of the view it opens.
TEST_F(Level11Rooms, HotspotsAndBackButtonsOfBothRoomStates) {
  struct Go {
    const char* hotspot;
    int k;
    const char* back;
  };
  const std::vector<Go> gos = {{"GOLV11fr3", 4, "GOLV11fr1"},    {"GOLV11fr6", 7, "GOLV11fr1"},
                               {"GOLV11fr17", 18, "GOLV11fr1_3"}, {"GOLV11fr20", 21, "GOLV11fr1_3"},
                               {"GOLV11fr22", 23, "GOLV11fr1_3"}, {"GOLV11fr25", 26, "GOLV11fr1_3"},
                               {"GOLV11fr27", 28, "GOLV11fr1_3"}};
  auto tour = [&](int roomView) {
    for (const Go& g : gos) {
      SCOPED_TRACE(g.hotspot);
      ASSERT_EQ(view(), roomView);
      h.heard();
      touch(g.hotspot);
      EXPECT_EQ(view(), g.k);
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
      touch(g.back);
      EXPECT_EQ(view(), roomView);
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour(1);
  takeOil();
  tour(2);
}

TEST_F(Level11Rooms, ChestOfDrawersPositions) {
  struct Move {
    const char* hotspot;
    int from, to;
  };
  enter();
  touch("GOLV11fr17");
  for (Move m : std::vector<Move>{{"GOLV11fr18", 18, 19}, {"GOLV11fr17_2", 19, 18}, {"GOLV11fr19", 18, 20},
                                  {"GOLV11fr18_2", 20, 19}, {"GOLV11fr19_2", 19, 20}, {"GOLV11fr17_3", 20, 18}}) {
    SCOPED_TRACE(m.hotspot);
    ASSERT_EQ(view(), m.from);
    h.heard();
    touch(m.hotspot);
    EXPECT_EQ(view(), m.to);
    EXPECT_EQ(h.heard(), (Sounds{"liiguta_midagi"}));
  }
  // The room always opens the chest where it stands.
  touchAll({"GOLV11fr18", "GOLV11fr1_3", "GOLV11fr17"});
  EXPECT_EQ(view(), 18);
}

TEST_F(Level11Rooms, TheDoorLockWantsTheSelectedKey) {
  enter();
  touch("GOLV11fr20");
  h.heard();
  touch("GOLV11fr21");
  EXPECT_EQ(view(), 21);
  EXPECT_TRUE(h.heard().empty());
}

// --- the tiles and the painting ---------------------------------------------------------------------------

class Level11Tiles : public Level11Test {};

TEST_F(Level11Tiles, EachTouchTurnsAQuarterAndEveryEntryStartsAgain) {
  enter();
  touch("GOLV11fr3");
  for (int t = 1; t <= 20; ++t) EXPECT_EQ(rotation(t), L11::tileStart[t - 1]) << "tile " << t;
  h.trace();
  h.heard();
  touchTimes("LV11pz1", 4);  // 180 -> -90 -> 0 -> 90 -> 180
  EXPECT_EQ(h.trace(), (std::vector<std::string>{"kolm", "neli", "yks", "kaks"}));
  EXPECT_EQ(h.heard(), Sounds(4, "puzzleVahetus"));
  EXPECT_EQ(rotation(1), 180);
  touchAll({"LV11pz2", "LV11pz4"});
  EXPECT_EQ(rotation(2), 0);
  EXPECT_EQ(rotation(4), 180);
  touchAll({"GOLV11fr1", "GOLV11fr3"});
  EXPECT_EQ(rotation(2), -90);
  EXPECT_EQ(rotation(4), 90);
  EXPECT_FALSE(level().LV11maal);
}

TEST_F(Level11Tiles, SolvedOnTheFrameOfTheLastTurnAndShownInTheRoom) {
  enter();
  h.heard();
  solveTiles();
  EXPECT_EQ(view(), 5);
  EXPECT_TRUE(level().LV11maal);
  auto heard = h.heard();
  EXPECT_EQ(heard.back(), "liiguta_midagi");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "puzzleVahetus"), 38);
  touch("GOLV11fr1");
  EXPECT_EQ(view(), 1);
  EXPECT_EQ(clip("LV11mbig1").currentFrame(), 2);
  takeOil();
  EXPECT_EQ(clip("LV11mbig2").currentFrame(), 2);
  touch("GOLV11fr3");
  EXPECT_EQ(view(), 5);
}

TEST_F(Level11Tiles, PaintingIsInPlaceOnTheFirstVisitsOnlyAndSlides) {
  enter();
  solveTiles();
  EXPECT_EQ(h.find("kitseMaal")->x, 527);
  h.heard();
  touch("kitseMaal");
  EXPECT_EQ(h.find("kitseMaal")->x, 326);
  touch("kitseMaal");
  EXPECT_EQ(h.find("kitseMaal")->x, 527);
  EXPECT_EQ(h.heard(), (Sounds{"liiguta_midagi", "liiguta_midagi"}));
  touchAll({"GOLV11fr1", "GOLV11fr3"});
  EXPECT_EQ(h.find("kitseMaal")->x, 326);  // left in place, shown aside
  touch("GOLV11fr5");
  EXPECT_EQ(view(), 6);
  EXPECT_EQ(slot(3), 2);
  EXPECT_EQ(h.find("kitseMaal2")->x, 527);
  touchAll({"GOLV11fr1", "GOLV11fr3"});
  EXPECT_EQ(view(), 6);
  EXPECT_EQ(h.find("kitseMaal2")->x, 326);
  touch("kitseMaal2");
  EXPECT_EQ(h.find("kitseMaal2")->x, 527);
}

// --- the inventory ---------------------------------------------------------------------------------------------

class Level11Inventory : public Level11Test {};

TEST_F(Level11Inventory, EmptyAndSpentSlotsIgnoreTouches) {
  enter();
  h.heard();
  for (int s = 1; s <= 5; ++s) touchSlot(s);
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 0);
  takeOil();
  takeRag();
  soak();
  solveTiles();
  takeStick();
  makeTorch();
  touchSlot(3);
  EXPECT_EQ(selected(), 3);
  h.heard();
  touchAll({"LV11asi2", "LV11asi4"});  // the rag in the torch, the oil used up
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 3);
}

TEST_F(Level11Inventory, SelectingOneSlotTurnsTheOthersOff) {
  enter();
  takeOil();
  takeRag();
  touchSlot(4);
  EXPECT_EQ(selected(), 4);
  touchSlot(4);
  EXPECT_EQ(selected(), 0);
  touchAll({"LV11asi2"});
  h.heard();
  touchSlot(2);
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_EQ(selected(), 0);
}

// Soaking and the torch work in both orders; the combined item lands in its
// own slot whichever was touched second.
struct Order {
  int first, second;
};
void PrintTo(const Order& o, std::ostream* os) { *os << "slot " << o.first << " then " << o.second; }

class Level11Combine : public Level11Test, public ::testing::WithParamInterface<Order> {};

TEST_P(Level11Combine, SoakThenTorch) {
  const Order o = GetParam();
  enter();
  takeOil();
  takeRag();
  touchSlot(o.first == 2 ? 2 : 4);
  h.heard();
  touchSlot(o.first == 2 ? 4 : 2);
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(2), 3);
  EXPECT_EQ(slot(4), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find("LV11asi2")->x);
  solveTiles();
  takeStick();
  touchSlot(o.first == 2 ? 2 : 3);
  h.heard();
  touchSlot(o.first == 2 ? 3 : 2);
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(slot(3), 3);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find("LV11asi3")->x);
}

INSTANTIATE_TEST_SUITE_P(Level11, Level11Combine, ::testing::Values(Order{2, 4}, Order{4, 2}));

TEST_F(Level11Inventory, TheDryRagDoesNotMakeATorch) {
  enter();
  takeOil();
  takeRag();
  solveTiles();
  takeStick();
  touchSlot(3);
  h.heard();
  touchSlot(2);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(slot(2), 2);
  EXPECT_EQ(slot(3), 2);
  touchSlot(3);
  EXPECT_EQ(selected(), 3);
  EXPECT_EQ(slot(2), 2);
}

TEST_F(Level11Inventory, BothHalvesOfTheNoteAreLaidTogetherWhileSelected) {
  toBothPapers();
  h.heard();
  touchSlot(5);
  EXPECT_EQ(slot(5), 5);
  EXPECT_EQ(selected(), 5);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  touchSlot(5);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  // Another slot selected meanwhile leaves the halves together, unlit; slot 5
  // then ignores its own touches, and the symbols still count both halves.
  touchAll({"LV11asi5", "LV11asi2"});
  EXPECT_EQ(slot(5), 5);
  EXPECT_EQ(selected(), 2);
  h.heard();
  touchSlot(5);
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(5), 5);
  solveSymbols();
  EXPECT_EQ(view(), 24);
  touch("GOLV11fr24");
  EXPECT_EQ(slot(5), 7);
}

// --- the diary in slot 2 ------------------------------------------------------------------------------------------

class Level11Diary : public Level11Test {};

TEST_F(Level11Diary, SelectedAndPutDownClosed) {
  toSmallKey();
  EXPECT_EQ(slot(2), 5);
  h.heard();
  touchSlot(2);
  EXPECT_EQ(slot(2), 6);
  EXPECT_EQ(selected(), 2);
  touchSlot(2);
  EXPECT_EQ(slot(2), 5);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItemBC"}));
}

// The small key opens the diary whether the diary lies unselected or is
// selected with the key beside it.
class Level11DiaryOpens : public Level11Test, public ::testing::WithParamInterface<bool> {};

TEST_P(Level11DiaryOpens, WithTheSmallKeySelected) {
  toSmallKey();
  if (GetParam()) {
    touchAll({"LV11asi2", "LV11asi5"});
    EXPECT_EQ(light(2), 2);
    EXPECT_EQ(light(5), 2);
  } else {
    touchSlot(5);
  }
  h.heard();
  touchSlot(2);
  EXPECT_EQ(h.heard(), (Sounds{"unlock"}));
  EXPECT_EQ(slot(2), 7);
  EXPECT_EQ(slot(5), 8);
  EXPECT_EQ(selected(), 2);
  // The spent key ignores touches.
  touchSlot(5);
  EXPECT_EQ(selected(), 2);
}

INSTANTIATE_TEST_SUITE_P(Level11, Level11DiaryOpens, ::testing::Bool());

TEST_F(Level11Diary, ThePageTurnsForTouchesInsideItsArea) {
  toSmallKey();
  touchAll({"LV11asi5", "LV11asi2"});
  ASSERT_EQ(slot(2), 7);
  h.heard();
  touchAt("LV11asi2", 300, 200);
  EXPECT_EQ(slot(2), 8);
  touchAt("LV11asi2", 300, 200);
  EXPECT_EQ(slot(2), 7);
  EXPECT_EQ(h.heard(), (Sounds{"openChest", "openChest"}));
  struct At {
    double x, y;
  };
  // On a bound the touch is outside: the diary is put down, and comes back open.
  for (At p : {At{195, 200}, At{510, 200}, At{300, 50}, At{300, 350}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    touchAt("LV11asi2", p.x, p.y);
    EXPECT_EQ(slot(2), 9);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
    touchSlot(2);
    EXPECT_EQ(slot(2), 7);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  }
  // The page held up lies inside the area; the slot itself below it does not.
  touch("LV11asi2.LV11leht");
  EXPECT_EQ(slot(2), 8);
  touchSlot(2);
  EXPECT_EQ(slot(2), 9);
  EXPECT_FALSE(visible("LV11asi2.LV11leht"));
}

// --- the wall, the fire and the passage -------------------------------------------------------------------------

class Level11Passage : public Level11Test {};

TEST_F(Level11Passage, WallFireAndDarkness) {
  enter();
  takeOil();
  takeRag();
  soak();
  solveTiles();
  takeStick();
  makeTorch();
  takePickaxe();
  // The wall gives only to the selected pickaxe.
  touch("GOLV11fr6");
  h.heard();
  touch("GOLV11fr7");
  EXPECT_EQ(view(), 7);
  EXPECT_EQ(h.heard(), (Sounds{"locked"}));
  touchAll({"LV11asi1", "GOLV11fr7"});
  EXPECT_EQ(view(), 8);
  EXPECT_EQ(slot(1), 3);
  EXPECT_EQ(selected(), 0);
  h.heard();
  touchSlot(1);  // the pickaxe is spent
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 0);
  // Dark until the lit torch comes: the unlit one does nothing there.
  touch("GOLV11fr8");
  EXPECT_EQ(view(), 9);
  touchSlot(3);
  h.heard();
  touch("GOLV11fr9");
  EXPECT_EQ(view(), 9);
  EXPECT_TRUE(h.heard().empty());
  touchSlot(3);
  EXPECT_EQ(selected(), 0);
  h.heard();
  touch("GOLV11fr7_2");
  EXPECT_EQ(view(), 8);
  EXPECT_EQ(h.heard(), (Sounds{"openChest"}));
  touch("GOLV11fr1");
  EXPECT_EQ(view(), 2);
  touch("GOLV11fr6");
  EXPECT_EQ(view(), 8);
  touch("GOLV11fr1");
  // The fire lights the selected unlit torch and keeps the view.
  touch("GOLV11fr25");
  ASSERT_EQ(view(), 27);
  h.heard();
  touch("LV11fire2");
  EXPECT_EQ(slot(3), 3);  // not selected
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV11asi3", "LV11fire2"});
  EXPECT_EQ(view(), 27);
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find("LV11asi3")->x);
  touchSlot(3);
  h.heard();
  touch("LV11fire2");
  EXPECT_EQ(slot(3), 4);
  EXPECT_TRUE(h.heard().empty());
  touch("GOLV11fr1_3");
  touchAll({"GOLV11fr6", "GOLV11fr8", "GOLV11fr9"});
  EXPECT_EQ(view(), 10);
  EXPECT_EQ(slot(3), 5);
  EXPECT_TRUE(level().LV11valgus);
  // Lit for good: the hole leads straight to the lit passage.
  touch("GOLV11fr1");
  touchAll({"GOLV11fr6", "GOLV11fr8"});
  EXPECT_EQ(view(), 10);
  touch("GOLV11fr7_3");
  EXPECT_EQ(view(), 8);
}

TEST_F(Level11Passage, SecondRoomFollowsTheDiary) {
  toLitTorch();
  breakWall();
  lightPassage();
  struct Step {
    const char* hotspot;
    int to;
  };
  auto walk = [&](std::vector<Step> steps) {
    for (Step s : steps) {
      SCOPED_TRACE(s.hotspot);
      h.heard();
      touch(s.hotspot);
      EXPECT_EQ(view(), s.to);
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  // Before the diary is taken.
  walk({{"GOLV11fr10", 11}, {"GOLV11fr12", 13}, {"GOLV11fr10_2", 11}, {"GOLV11fr14", 15}, {"GOLV11fr10_2", 11},
        {"GOLV11fr1_2", 10}});
  touchAll({"GOLV11fr10", "GOLV11fr12", "GOLV11fr13_2"});
  EXPECT_EQ(view(), 14);
  EXPECT_EQ(slot(2), 5);
  walk({{"GOLV11fr10_2", 12}, {"GOLV11fr13", 14}, {"GOLV11fr10_2", 12}, {"GOLV11fr14_2", 15}, {"GOLV11fr10_2", 12},
        {"GOLV11fr1_2", 10}, {"GOLV11fr10", 12}, {"GOLV11fr1_2", 10}, {"GOLV11fr1", 2}});
}

// --- the safe -------------------------------------------------------------------------------------------------------

class Level11Safe : public Level11Test {};

TEST_F(Level11Safe, WheelsAndPanel) {
  toLitTorch();
  breakWall();
  lightPassage();
  touchAll({"GOLV11fr10", "GOLV11fr14"});
  ASSERT_EQ(view(), 15);
  for (int w = 1; w <= 4; ++w) EXPECT_FALSE(visible("LV11nu" + std::to_string(w)));
  EXPECT_FALSE(visible("LV11putNumber"));
  h.heard();
  touch("LV11kastike");
  EXPECT_EQ(h.heard(), (Sounds{"selectah"}));
  EXPECT_TRUE(visible("LV11nu1"));
  EXPECT_TRUE(visible("LV11putNumber"));
  for (int i = 2; i <= 10; ++i) {
    touch("LV11nu1");
    EXPECT_EQ(clip("LV11nu1").currentFrame(), i);
  }
  touch("LV11nu1");
  EXPECT_EQ(clip("LV11nu1").currentFrame(), 1);
  EXPECT_EQ(h.heard(), Sounds(10, "swis"));
  // The right code does nothing while the diary is not open.
  for (int w = 1; w <= 4; ++w) setTo("LV11nu" + std::to_string(w), L11::lockCode[w - 1]);
  touch("LV11putNumber");
  EXPECT_EQ(h.heard().back(), "valikItemBC");
  EXPECT_FALSE(visible("LV11nu1"));
  EXPECT_EQ(clip("LV11nu2").currentFrame(), L11::lockCode[1]);
  tick(3);
  EXPECT_EQ(view(), 15);
}

// The safe's panel: the wheels and their closer are clips, the opener a button.
TEST_F(Level11Safe, PanelPartsAreClipsAndTheOpenerAButton) {
  toLitTorch();
  breakWall();
  lightPassage();
  touchAll({"GOLV11fr10", "GOLV11fr14"});
  ASSERT_EQ(view(), 15);
  for (const char* part : {"LV11nu1", "LV11nu2", "LV11nu3", "LV11nu4", "LV11putNumber"})
    EXPECT_NE(h.find<rt::MovieClip>(part), nullptr) << part;
  EXPECT_NE(h.find<rt::SimpleButton>("LV11kastike"), nullptr);
}

TEST_F(Level11Safe, OpensOnceTheDiaryIsOpenAndGivesTheKeyOnce) {
  toSmallKey();
  toSafe();
  enterCode();
  tick(2);
  EXPECT_EQ(view(), 15);  // the diary is still locked
  // Opening the diary in front of the set wheels opens the safe on the next frame.
  touchSlot(5);
  h.heard();
  touchSlot(2);
  EXPECT_EQ(view(), 16);
  EXPECT_EQ(h.heard(), (Sounds{"unlock", "openChest"}));
  EXPECT_FALSE(visible("LV11nu1"));
  touch("GOLV11fr16");
  EXPECT_EQ(view(), 17);
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(slot(2), 10);
  EXPECT_EQ(light(2), 1);
  EXPECT_TRUE(level().LV11item9);
  h.heard();
  touchSlot(2);  // the diary is put away
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 0);
  // Closed again: the wheels come back at 0; the same code opens it empty.
  h.heard();
  touch("GOLV11fr14_3");
  EXPECT_EQ(view(), 15);
  EXPECT_EQ(h.heard(), (Sounds{"openChest"}));
  EXPECT_FALSE(visible("LV11nu1"));
  EXPECT_EQ(clip("LV11nu1").currentFrame(), 1);
  enterCode();
  EXPECT_EQ(view(), 17);
  touch("GOLV11fr10_2");
  EXPECT_EQ(view(), 12);
}

// --- the papers and the symbol box ------------------------------------------------------------------------------

class Level11Symbols : public Level11Test {};

TEST_F(Level11Symbols, PaperOneFirstAndOneHalfIsNotEnough) {
  toLitTorch();
  takePaper1();
  EXPECT_EQ(slot(5), 2);
  EXPECT_TRUE(level().LV11item5);
  touchAll({"GOLV11fr17", "GOLV11fr19"});
  EXPECT_FALSE(visible("LV11paber1"));
  touch("GOLV11fr1_3");
  touch("GOLV11fr22");
  EXPECT_FALSE(visible("GOLV11fr23"));
  h.heard();
  for (int p = 1; p <= 4; ++p) setTo("pdr" + std::to_string(p), L11::symbolCode[p - 1]);
  EXPECT_EQ(h.heard(), Sounds(6, "swis"));
  tick(2);
  EXPECT_EQ(view(), 23);
  EXPECT_FALSE(level().LV11head);
  touchTimes("pdr1", 4);
  EXPECT_EQ(clip("pdr1").currentFrame(), L11::symbolCode[0]);
  // Paper 2 makes the pair.
  touch("GOLV11fr1_3");
  breakWall();
  lightPassage();
  touchAll({"GOLV11fr10", "GOLV11fr14"});
  h.heard();
  touch("LV11paber2");
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_FALSE(visible("LV11paber2"));
  touchAll({"GOLV11fr10_2", "GOLV11fr14"});
  EXPECT_FALSE(visible("LV11paber2"));
}

TEST_F(Level11Symbols, TheBoxOpensOnceAndGivesTheSmallKeyOnce) {
  toBothPapers();
  h.heard();
  solveSymbols();
  EXPECT_EQ(view(), 24);
  EXPECT_EQ(h.heard().back(), "openChest");
  // Closed again: the lid button opens it, with the small key inside.
  touch("GOLV11fr22_2");
  EXPECT_EQ(view(), 23);
  EXPECT_TRUE(visible("GOLV11fr23"));
  touch("GOLV11fr23");
  EXPECT_EQ(view(), 24);
  touch("GOLV11fr24");
  EXPECT_EQ(view(), 25);
  EXPECT_EQ(slot(5), 7);
  touch("GOLV11fr22_3");
  EXPECT_EQ(view(), 23);
  touch("GOLV11fr23");
  EXPECT_EQ(view(), 25);
  // Solved again after the key was taken: the box opens empty.
  touch("GOLV11fr1_3");
  solveSymbols();
  EXPECT_EQ(view(), 25);
  EXPECT_EQ(slot(5), 7);
}

}  // namespace
