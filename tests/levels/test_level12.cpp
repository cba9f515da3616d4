// Level 12 through the game harness on the shared level fixture: the way to
// the game-complete screen, the unlock step, the room states and back
// buttons, the slots' selectable frames, the covered picture rubbed with the
// cloth, the lights, the symbols and the marks, the box, the door, and the
// crown with its four colours and the key, with the listener census after
// every touch and pointer command.
#include <gtest/gtest.h>

#include <algorithm>

#include "levels/level12/clips.hpp"
#include "levels/level12/level12.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

using levelfix::At;
using levelfix::Census;
using Sounds = std::vector<std::string>;
using L12 = levels::Level12;

Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    Census room;
    for (const char* h : {"GOLV12fr3", "GOLV12fr5", "GOLV12fr6", "GOLV12fr9", "GOLV12fr10", "GOLV12fr11", "GOLV12fr12",
                          "GOLV12fr15", "GOLV12fr16", "GOLV12fr19", "GOLV12fr22"})
      room[h] = 1;
    v[1] = room;
    v[2] = room;
    v[3] = {{"GOLV12fr12", 1}};
    v[4] = {{"GOLV12fr4", 1}};
    v[6] = {{"stage", 5}};
    v[7] = {{"GOLV12fr7", 1}};
    v[8] = {{"GOLV12fr8", 1}, {"GOLV12fr6_2", 1}};
    v[9] = {{"GOLV12fr6_3", 1}};
    v[10] = {{"LV12lapp", 1}};
    v[12] = {{"LV12uhu1", 1}, {"LV12uhu2", 1}, {"LV12uhu3", 1}, {"LV12uhu4", 1}, {"stage", 1}, {"LV12please", 1}};
    v[13] = {{"GOLV12fr13", 1}};
    v[14] = {{"GOLV12fr14", 1}};
    v[16] = {{"LV12tuli1", 1}, {"LV12tuli2", 1}, {"LV12tuli3", 1}, {"LV12tuli4", 1}, {"stage", 1}, {"LV12hall", 1}};
    v[17] = {{"GOLV12fr17", 1}};
    v[18] = {{"LV12crown", 1}, {"LV12voti", 1}, {"stage", 1}};
    v[19] = {{"LV12mark1", 1}, {"LV12mark2", 1}, {"LV12mark3", 1}, {"stage", 1}};
    v[20] = {{"GOLV12fr21", 1}};
    v[22] = {{"GOLV12fr23", 1}};
    for (int k = 4; k <= 23; ++k) v[k]["GOLV12fr1"] = 1;  // the back button of every close-up
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level12() {
  levelfix::LevelSpec s;
  s.n = 12;
  s.firstFrame = 245;
  s.lastFrame = 267;
  s.prefixes = {"GOLV12", "LV12"};
  s.viewListeners = viewListeners;
  return s;
}

class Level12Test : public levelfix::LevelTest {
 protected:
  Level12Test() : LevelTest(level12()) {}

  L12& level() { return dynamic_cast<L12&>(*h.mt().level(12)); }
  levels::Eraser& eraser() { return level().eraser; }
  std::string slotName(int s) { return "LV12asi" + std::to_string(s); }
  void touchSlot(int s) { touch(slotName(s)); }
  /// Steps a clip of a row from frame 1 to frame f.
  void setTo(const std::string& name, int f) { touchTimes(name, f - 1); }
  /// A point of the picture's layer, in its own pixels, as a stage point.
  static At layer(double x, double y) { return {L12::layerX + x, L12::layerY + y}; }
  /// One stroke across the layer and the move that detects it.
  void wipeAcross() { rub({layer(25, 25), layer(184, 184), layer(184, 184)}); }
  bool maskOpaque() {
    const auto& px = eraser().erasableBitmapData->pixels();
    return std::all_of(px.begin(), px.end(), [](uint32_t p) { return p == 0xFFFFFFFF; });
  }
  bool takesTouches(const std::string& name) { return h.find<rt::InteractiveObject>(name)->mouseEnabled; }

  // The eraser's five stage listeners go with its success, until the view is
  // entered again.
  void adjustCensus(Census& own, bool entered) override {
    if (entered) erasedAtEntry_ = level().LV12erased;
    if (view() == 6 && level().LV12erased && !erasedAtEntry_) own.erase("stage");
  }

  // --- routes, each from and back to a room view ---------------------------------------------------
  void takeCloth() { touchAll({"GOLV12fr9", "LV12lapp", "GOLV12fr1"}); }
  /// The picture rubbed free with the cloth.
  void uncover() {
    touchAll({"GOLV12fr5", "LV12asi1"});
    wipeAcross();
    touch("GOLV12fr1");
  }
  void takeCrown() { touchAll({"GOLV12fr3", "GOLV12fr4", "GOLV12fr1"}); }
  /// From a room view to the crowned statue (view 18).
  void placeCrown() { touchAll({"GOLV12fr16", "LV12asi2", "GOLV12fr17"}); }
  /// The lights solved and item 5 taken.
  void takeBronzeKey() { touchAll({"GOLV12fr15", "LV12tuli2", "LV12tuli4", "LV12hall", "GOLV12fr1"}); }
  /// The box opened with item 5 and item 6 taken.
  void takeBlueGem() { touchAll({"GOLV12fr6", "LV12asi4", "GOLV12fr7", "GOLV12fr8", "GOLV12fr1"}); }
  /// From a room view to the symbols, set to their solution.
  void setSymbols() {
    touch("GOLV12fr11");
    for (int u = 1; u <= 4; ++u) setTo("LV12uhu" + std::to_string(u), L12::symbolCode[u - 1]);
  }
  void takeRedGem() {
    setSymbols();
    touchAll({"LV12please", "GOLV12fr1"});
  }
  /// From a room view to the marks, set to their solution (view 20).
  void setMarks() {
    touch("GOLV12fr19");
    for (int m = 1; m <= 3; ++m) setTo("LV12mark" + std::to_string(m), L12::markCode[m - 1]);
  }
  void takeYellowGem() {
    setMarks();
    touchAll({"GOLV12fr21", "GOLV12fr1"});
  }
  void takeCoin() { touchAll({"GOLV12fr22", "GOLV12fr23", "GOLV12fr1"}); }
  void takeGreenGem() { touchAll({"GOLV12fr12", "LV12asi3", "GOLV12fr13", "GOLV12fr1"}); }

 private:
  bool erasedAtEntry_ = false;
};

// --- the way out -------------------------------------------------------------------------------------------

class Level12Walk : public Level12Test {};

TEST_F(Level12Walk, FromTheFirstRoomToTheGameCompleteScreenAndTheMenu) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv12");
  EXPECT_EQ(publisher::gameconfig::levelnum, 12);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 12 OLEMAS"), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(selected(), 0);

  takeCloth();
  EXPECT_EQ(slot(1), 2);
  uncover();
  EXPECT_TRUE(level().LV12erased);
  EXPECT_EQ(slot(1), 3);
  takeCrown();
  EXPECT_EQ(slot(2), 2);
  takeBronzeKey();
  EXPECT_EQ(slot(4), 2);
  takeBlueGem();
  EXPECT_EQ(slot(4), 4);
  takeRedGem();
  EXPECT_EQ(slot(1), 4);
  takeYellowGem();
  EXPECT_EQ(slot(5), 2);
  takeCoin();
  EXPECT_EQ(slot(3), 2);
  takeGreenGem();
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(view(), 1);

  placeCrown();
  EXPECT_EQ(view(), 18);
  h.heard();
  touchAll({"LV12asi3", "LV12crown", "LV12asi4", "LV12crown", "LV12asi5", "LV12crown", "LV12asi1", "LV12crown"});
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "chops", "valikItem", "chops", "valikItem", "chops", "valikItem", "chops",
                               "lazer"}));
  touch("LV12voti");
  EXPECT_EQ(slot(1), 6);
  touch("GOLV12fr1");
  EXPECT_EQ(h.label(), "LV12fr1");

  touchAll({"GOLV12fr12", "LV12asi1"});
  EXPECT_EQ(view(), 14);
  h.heard();
  touch("GOLV12fr14");
  EXPECT_EQ(view(), 15);
  EXPECT_EQ(h.heard(), (Sounds{"keyPut"}));
  EXPECT_EQ(slot(1), 7);
  EXPECT_EQ(selected(), 0);
  touch("GOLV12fr1");
  EXPECT_EQ(h.label(), "LV12fr2");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  h.trace();
  touch("GOLV12fr12");
  EXPECT_EQ(h.label(), "l6pp");
  EXPECT_EQ(h.frame(), 214);
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  EXPECT_EQ(h.trace().front(), "contentevent_admob_fullscreen_show");
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_FALSE(visible("optionsBut"));
  touch("backsButton3");
  EXPECT_EQ(h.label(), "menuScreen");
  // Play opens level 12 again, from the start.
  enter();
  EXPECT_EQ(h.label(), "lefkalv12");
  EXPECT_FALSE(level().LV12kroon);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
}

// Arriving from level 11's exit with level 12 not yet recorded.
TEST(Level12Unlock, FirstEntryRecordsLevel12Once) {
  escape_test::HarnessOptions o;
  o.stores["zozarede"]["levelsUnlocked"] = rt::Value(12);
  escape_test::GameHarness h(std::move(o));
  h.tick();
  ASSERT_EQ(h.touch("playBut"), rt::TouchResult::Ok);
  ASSERT_EQ(h.label(), "lefkalv11");
  h.mt().gotoAndStop("lefkalv12");
  EXPECT_EQ(h.mt().numberOfButtons, 13);
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 13);
  ASSERT_EQ(h.touch("optionsBut"), rt::TouchResult::Ok);
  ASSERT_EQ(h.touch("valikud.levInside"), rt::TouchResult::Ok);
  ASSERT_EQ(h.touch("levels.lv12"), rt::TouchResult::Ok);
  EXPECT_EQ(h.label(), "lefkalv12");
  EXPECT_EQ(h.mt().numberOfButtons, 13);
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 13);
}

// --- the room and its close-ups --------------------------------------------------------------------------------

class Level12Rooms : public Level12Test {};

TEST_F(Level12Rooms, LibraryClipsStandStillOnFrameOne) {
  enter();
  tick(3);
  EXPECT_NE(h.find<levels::level12::asi1_12_269>("LV12asi1"), nullptr);
  EXPECT_NE(h.find<levels::level12::asi3_12_271>("LV12asi3"), nullptr);
  auto* slot5 = h.find<levels::level12::asi5_12_273>("LV12asi5");
  ASSERT_NE(slot5, nullptr);
  EXPECT_EQ(&slot5->LV12valgus5(), &clip("LV12asi5.LV12valgus5"));
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1);
    EXPECT_EQ(light(s), 1);
  }
  clip("LV12asi2").gotoAndStop(4);
  tick(2);
  EXPECT_EQ(slot(2), 4);
  clip("LV12asi2").gotoAndStop(2);
  placeCrown();
  tick(3);
  const std::pair<const char*, const char*> places[] = {
      {"LV12roheline", "lv12roh_288"}, {"LV12sinine", "lv12sin_289"}, {"LV12kollane", "lv12koll_290"},
      {"LV12punane", "lv12pun_287"}, {"LV12kera", "fkfkf_285"}, {"LV12voti", "hggsd_294"}};
  for (const auto& [name, cls] : places) {
    EXPECT_EQ(clip(name).className, cls);
    EXPECT_EQ(clip(name).currentFrame(), 1);
  }
}

// Every room hotspot and its close-up's back button, in both room states.
TEST_F(Level12Rooms, HotspotsAndBackButtonsFollowTheCrown) {
  struct Go {
    const char* hotspot;
    int before, after;  // the close-up shown before and after the crown is placed
  };
  const std::vector<Go> gos = {{"GOLV12fr3", 4, 5},   {"GOLV12fr5", 6, 6},   {"GOLV12fr6", 7, 7},
                               {"GOLV12fr9", 10, 10}, {"GOLV12fr10", 11, 11}, {"GOLV12fr11", 12, 12},
                               {"GOLV12fr12", 13, 13}, {"GOLV12fr15", 16, 16}, {"GOLV12fr16", 17, 18},
                               {"GOLV12fr19", 19, 19}, {"GOLV12fr22", 22, 22}};
  auto tour = [&](int roomView) {
    for (const Go& g : gos) {
      SCOPED_TRACE(g.hotspot);
      ASSERT_EQ(view(), roomView);
      h.heard();
      touch(g.hotspot);
      EXPECT_EQ(view(), roomView == 1 ? g.before : g.after);
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
      touch("GOLV12fr1");
      EXPECT_EQ(view(), roomView);
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour(1);
  takeCrown();
  placeCrown();
  EXPECT_TRUE(level().LV12kroon);
  touch("GOLV12fr1");
  tour(2);
}

TEST_F(Level12Rooms, TheMarksHotspotFollowsThePuzzle) {
  enter();
  touch("GOLV12fr19");
  EXPECT_EQ(view(), 19);
  touch("GOLV12fr1");
  setMarks();
  EXPECT_EQ(view(), 20);
  touch("GOLV12fr1");
  touch("GOLV12fr19");
  EXPECT_EQ(view(), 20);
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(clip("LV12mark" + std::to_string(m) + "_2").currentFrame(), L12::markCode[m - 1]);
    EXPECT_FALSE(takesTouches("LV12mark" + std::to_string(m) + "_2"));
  }
  touch("GOLV12fr21");
  EXPECT_EQ(view(), 21);
  EXPECT_EQ(slot(5), 2);
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(clip("LV12mark" + std::to_string(m) + "_3").currentFrame(), L12::markCode[m - 1]);
  touchAll({"GOLV12fr1", "GOLV12fr19"});
  EXPECT_EQ(view(), 21);
}

TEST_F(Level12Rooms, LeavingThroughTheOptionsAndComingBackStartsOver) {
  enter();
  takeCloth();
  takeCrown();
  touchAll({"LV12asi2", "optionsBut", "valikud.levInside"});
  EXPECT_EQ(view(), 0);
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_TRUE(level().LV12item8);  // kept until the next install
  touch("levels.lv12");
  EXPECT_EQ(h.label(), "lefkalv12");
  EXPECT_FALSE(level().LV12item8);
  EXPECT_FALSE(level().LV12item2);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1);
    EXPECT_EQ(light(s), 1);
  }
  touch("GOLV12fr9");
  EXPECT_TRUE(visible("LV12lapp"));
}

// --- the inventory ---------------------------------------------------------------------------------------------

struct Frames {
  int slot;
  int frames;
  std::vector<int> selectable;
};

void PrintTo(const Frames& f, std::ostream* os) { *os << "slot " << f.slot; }

class Level12Selectable : public Level12Test, public ::testing::WithParamInterface<Frames> {};

// A slot selects and deselects at its items' frames only; empty, used and
// never-shown frames ignore the touch.
TEST_P(Level12Selectable, OnlyTheItemFrames) {
  const Frames p = GetParam();
  enter();
  for (int f = 1; f <= p.frames; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    clip(slotName(p.slot)).gotoAndStop(f);
    h.heard();
    touchSlot(p.slot);
    const bool item = std::find(p.selectable.begin(), p.selectable.end(), f) != p.selectable.end();
    if (item) {
      EXPECT_EQ(selected(), p.slot);
      touchSlot(p.slot);
      EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItemBC"}));
    } else {
      EXPECT_TRUE(h.heard().empty());
    }
    EXPECT_EQ(selected(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Level12Slots, Level12Selectable,
                         ::testing::Values(Frames{1, 7, {2, 4, 6}}, Frames{2, 4, {2}}, Frames{3, 5, {2, 4}},
                                           Frames{4, 5, {2, 4}}, Frames{5, 3, {2}}));

class Level12Inventory : public Level12Test {};

TEST_F(Level12Inventory, SelectingAnotherSlotMovesTheSelection) {
  enter();
  takeCloth();
  takeCrown();
  touchSlot(1);
  h.heard();
  touchSlot(2);
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(light(1), 1);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  touchSlot(3);  // empty: the selection stays
  EXPECT_EQ(selected(), 2);
  EXPECT_TRUE(h.heard().empty());
}

// --- the covered picture ---------------------------------------------------------------------------------------------

class Level12Eraser : public Level12Test {};

TEST_F(Level12Eraser, SetUpLaysTheMaskOverTheCover) {
  enter();
  h.trace();
  touch("GOLV12fr5");
  EXPECT_EQ(h.trace(), (std::vector<std::string>{"MIS VITT TOIMUB234", "MIS VITT TOIMUB234"}));
  ASSERT_TRUE(eraser().erasableBitmap);
  EXPECT_EQ(eraser().erasableBitmap->x, 234);
  EXPECT_EQ(eraser().erasableBitmap->y, 114);
  EXPECT_EQ(eraser().erasableBitmap->parent(), &h.root());
  EXPECT_EQ(h.find("LV12maskee")->mask, eraser().erasableBitmap);
  EXPECT_TRUE(maskOpaque());
  // Nothing is rubbed without the cloth, not even with another item selected.
  touch("GOLV12fr1");
  takeCrown();
  touchAll({"LV12asi2", "GOLV12fr5"});
  h.heard();
  rub({layer(20, 20), layer(180, 180)});
  EXPECT_TRUE(h.heard().empty());
  EXPECT_TRUE(maskOpaque());
  EXPECT_FALSE(level().LV12puhastatud);
}

// The touch that selects the cloth reaches the stage too: it starts a stroke,
// and marks the picture as touched by the cloth, while it stays covered.
TEST_F(Level12Eraser, TheSelectingTouchAloneTouchesThePicture) {
  enter();
  takeCloth();
  touch("GOLV12fr5");
  h.heard();
  touchSlot(1);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "cleaning"}));
  EXPECT_TRUE(level().LV12puhastatud);
  EXPECT_FALSE(level().LV12erased);
  touchSlot(1);  // deselecting starts nothing
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  // Partly rubbed, left and entered again: covered whole, the mark stays.
  touchSlot(1);
  rub({layer(20, 20), layer(100, 100)});
  EXPECT_FALSE(maskOpaque());
  auto old = eraser().erasableBitmap;
  touch("GOLV12fr1");
  EXPECT_EQ(old->parent(), nullptr);
  touch("GOLV12fr5");
  EXPECT_TRUE(maskOpaque());
  EXPECT_TRUE(visible("LV12maskee"));
  EXPECT_TRUE(level().LV12puhastatud);
  EXPECT_EQ(slot(1), 2);
}

TEST_F(Level12Eraser, RubbingOutsideTheSquareErasesNothing) {
  enter();
  takeCloth();
  touchAll({"GOLV12fr5", "LV12asi1"});
  rub({layer(-30, -30), layer(240, -30), layer(240, 240), layer(-30, 240), layer(-30, -30)});
  EXPECT_TRUE(maskOpaque());
  EXPECT_EQ(eraser().wipedBox(), rt::Rectangle{});
}

TEST_F(Level12Eraser, UncoveringSpendsTheClothForGood) {
  enter();
  takeCloth();
  touchAll({"GOLV12fr5", "LV12asi1"});
  rub({layer(25, 25), layer(184, 184)});
  EXPECT_FALSE(level().LV12erased);
  h.heard();
  move(layer(184, 184));
  EXPECT_TRUE(level().LV12erased);
  EXPECT_EQ(h.heard(), (Sounds{"cleaning"}));
  EXPECT_FALSE(visible("LV12maskee"));
  EXPECT_EQ(slot(1), 3);
  EXPECT_EQ(light(1), 1);
  // The listeners are gone: later moves trace nothing.
  h.trace();
  rub({layer(20, 180), layer(180, 20)});
  EXPECT_TRUE(h.trace().empty());
  // Every later visit shows the picture uncovered; the spent cloth starts nothing.
  touchAll({"GOLV12fr1", "GOLV12fr5"});
  EXPECT_FALSE(visible("LV12maskee"));
  h.heard();
  touchSlot(1);
  rub({layer(25, 25), layer(184, 184), layer(184, 184)});
  EXPECT_TRUE(h.heard().empty());
  EXPECT_TRUE(maskOpaque());
}

// --- the lights, the symbols and the marks -----------------------------------------------------------------------------

class Level12Puzzles : public Level12Test {};

TEST_F(Level12Puzzles, LightsOpenTheCompartmentOnTheNextTick) {
  enter();
  touch("GOLV12fr15");
  h.heard();
  for (int f : {2, 3, 1}) {
    touch("LV12tuli1");
    EXPECT_EQ(clip("LV12tuli1").currentFrame(), f);
  }
  EXPECT_EQ(h.heard(), Sounds(3, "swis"));
  touch("LV12hall");  // closed: nothing
  EXPECT_TRUE(h.heard().empty());
  touch("LV12tuli2");
  ASSERT_EQ(h.runtime().touch("LV12tuli4"), rt::TouchResult::Ok);
  EXPECT_EQ(clip("LV12hall").currentFrame(), 1);  // not in the touch handler
  tick();
  EXPECT_EQ(clip("LV12hall").currentFrame(), 2);
  EXPECT_TRUE(level().LV12lights);
  EXPECT_EQ(h.heard(), (Sounds{"swis", "swis", "ava_kapp"}));
  cannotTouch("LV12tuli1");
  touch("LV12hall");
  EXPECT_EQ(clip("LV12hall").currentFrame(), 3);
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  touch("LV12hall");
  EXPECT_TRUE(h.heard().empty());
  // Shown again on the next visit.
  touchAll({"GOLV12fr1", "GOLV12fr15"});
  EXPECT_EQ(clip("LV12hall").currentFrame(), 3);
  EXPECT_EQ(clip("LV12tuli2").currentFrame(), 2);
  EXPECT_EQ(clip("LV12tuli4").currentFrame(), 2);
  for (int t = 1; t <= 4; ++t) EXPECT_FALSE(takesTouches("LV12tuli" + std::to_string(t)));
  h.heard();
  tick(2);
  EXPECT_TRUE(h.heard().empty());
}

TEST_F(Level12Puzzles, LightsUnsolvedStartOverOnTheNextVisit) {
  enter();
  touchAll({"GOLV12fr15", "LV12tuli2", "GOLV12fr1", "GOLV12fr15", "LV12tuli4"});
  tick(2);
  EXPECT_FALSE(level().LV12lights);
  EXPECT_EQ(clip("LV12tuli2").currentFrame(), 1);
  EXPECT_EQ(clip("LV12hall").currentFrame(), 1);
}

// The symbols hold their solution to no avail until the cloth has touched
// the picture; the plate offers nothing before the solution.
TEST_F(Level12Puzzles, SymbolsWantTheClothOnThePictureFirst) {
  enter();
  setSymbols();
  tick(3);
  EXPECT_FALSE(level().LV12koos);
  EXPECT_EQ(clip("LV12please").currentFrame(), 1);
  h.heard();
  touch("LV12please");
  EXPECT_EQ(clip("LV12please").currentFrame(), 1);
  EXPECT_FALSE(level().LV12item10);
  EXPECT_TRUE(h.heard().empty());
  touch("LV12uhu1");  // a clip at frame 4 goes back to 1
  EXPECT_EQ(clip("LV12uhu1").currentFrame(), 1);
  touch("GOLV12fr1");

  takeCloth();
  touchAll({"GOLV12fr5", "LV12asi1", "GOLV12fr1"});
  ASSERT_TRUE(level().LV12puhastatud);
  setSymbols();
  EXPECT_TRUE(level().LV12koos);
  EXPECT_EQ(clip("LV12please").currentFrame(), 2);
  EXPECT_EQ(h.heard().back(), "ava_kapp");
  cannotTouch("LV12uhu2");
  // Item 10 replaces the cloth, which was still selected.
  EXPECT_EQ(selected(), 1);
  touch("LV12please");
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(clip("LV12please").currentFrame(), 3);
  EXPECT_EQ(h.mt().effektne->x, h.find("LV12asi1")->x);
  touchAll({"GOLV12fr1", "GOLV12fr11"});
  EXPECT_EQ(clip("LV12please").currentFrame(), 3);
  for (int u = 1; u <= 4; ++u) EXPECT_EQ(clip("LV12uhu" + std::to_string(u)).currentFrame(), L12::symbolCode[u - 1]);
  h.heard();
  touch("LV12please");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(1), 4);
}

TEST_F(Level12Puzzles, MarksSolveIntoTheNextView) {
  enter();
  touch("GOLV12fr19");
  h.heard();
  setTo("LV12mark1", 4);
  setTo("LV12mark2", 2);
  EXPECT_EQ(view(), 19);
  touch("LV12mark3");
  touch("LV12mark3");
  EXPECT_EQ(view(), 20);
  EXPECT_TRUE(level().LV12pann);
  EXPECT_EQ(h.heard(), (Sounds{"swis", "swis", "swis", "swis", "swis", "swis", "ava_kapp"}));
}

// --- the box and the door ------------------------------------------------------------------------------------------

class Level12Box : public Level12Test {};

TEST_F(Level12Box, LockedUntilTheBronzeKeyThenAlwaysOpen) {
  enter();
  takeCrown();
  takeBronzeKey();
  touch("GOLV12fr6");
  h.heard();
  touch("GOLV12fr7");
  touchAll({"LV12asi2", "GOLV12fr7"});  // the crown is no key
  EXPECT_EQ(view(), 7);
  EXPECT_EQ(h.heard(), (Sounds{"locked", "valikItem", "locked"}));
  touchAll({"LV12asi4", "GOLV12fr7"});
  EXPECT_EQ(view(), 8);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "unlock"}));
  EXPECT_EQ(slot(4), 3);
  EXPECT_EQ(selected(), 0);
  // Closed and opened again, the gem still inside.
  touch("GOLV12fr6_2");
  EXPECT_EQ(view(), 7);
  EXPECT_EQ(h.heard(), (Sounds{"putPlace"}));
  touch("GOLV12fr7");
  EXPECT_EQ(view(), 8);
  EXPECT_EQ(h.heard(), (Sounds{"unlock"}));
  touch("GOLV12fr8");
  EXPECT_EQ(view(), 9);
  EXPECT_EQ(slot(4), 4);
  touch("GOLV12fr6_3");
  EXPECT_EQ(view(), 7);
  touch("GOLV12fr7");
  EXPECT_EQ(view(), 9);
}

TEST_F(Level12Box, TheCoinBecomesTheGreenGemAtTheDoor) {
  enter();
  takeCoin();
  touch("GOLV12fr12");
  h.heard();
  touch("GOLV12fr13");
  EXPECT_EQ(view(), 13);
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV12asi3", "GOLV12fr13"});
  EXPECT_EQ(view(), 14);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "collectItem"}));
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find("LV12asi3")->x);
  EXPECT_TRUE(level().LV12item4);
  // The lock wants the key, selected.
  touch("GOLV12fr14");
  EXPECT_EQ(view(), 14);
  touchAll({"GOLV12fr1", "GOLV12fr12"});
  EXPECT_EQ(view(), 14);
}

// --- the crown -------------------------------------------------------------------------------------------------------

class Level12Crown : public Level12Test {
 protected:
  /// From the start to the crowned statue, the four colours in their slots.
  void toCrownWithColours() {
    enter();
    takeCrown();
    placeCrown();
    clip("LV12asi3").gotoAndStop(4);
    clip("LV12asi4").gotoAndStop(4);
    clip("LV12asi5").gotoAndStop(2);
    clip("LV12asi1").gotoAndStop(4);
    h.heard();
  }
  static constexpr const char* place(int s) {
    return s == 3 ? "LV12roheline" : s == 4 ? "LV12sinine" : s == 5 ? "LV12kollane" : "LV12punane";
  }
  static constexpr int placedFrame(int s) { return s == 5 ? 3 : 5; }
};

class Level12CrownOrders : public Level12Crown, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(Level12CrownOrders, ColoursInAnyOrderBringOutTheKey) {
  toCrownWithColours();
  EXPECT_FALSE(visible("LV12kera"));
  EXPECT_FALSE(visible("LV12voti"));
  cannotTouch("LV12voti");
  const auto order = GetParam();
  for (size_t i = 0; i < order.size(); ++i) {
    const int s = order[i];
    SCOPED_TRACE("slot " + std::to_string(s));
    touchAll({slotName(s), "LV12crown"});
    EXPECT_EQ(slot(s), placedFrame(s));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(clip(place(s)).currentFrame(), 2);
    const bool last = i + 1 == order.size();
    EXPECT_EQ(h.heard(), last ? (Sounds{"valikItem", "chops", "lazer"}) : (Sounds{"valikItem", "chops"}));
    EXPECT_EQ(visible("LV12kera"), last);
    // A placed colour can no longer be selected.
    touchSlot(s);
    EXPECT_EQ(selected(), 0);
  }
  EXPECT_TRUE(level().LV12jobanoi);
  touch("LV12voti");
  EXPECT_EQ(slot(1), 6);
  EXPECT_TRUE(level().LV12item11);
  EXPECT_FALSE(visible("LV12voti"));
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  tick(2);
  EXPECT_TRUE(h.heard().empty());
  // Seen again: the orb without the key, every place filled.
  touchAll({"GOLV12fr1", "GOLV12fr16"});
  EXPECT_EQ(view(), 18);
  EXPECT_TRUE(visible("LV12kera"));
  EXPECT_FALSE(visible("LV12voti"));
  for (int s : {1, 3, 4, 5}) EXPECT_EQ(clip(place(s)).currentFrame(), 2);
}

INSTANTIATE_TEST_SUITE_P(Level12Orders, Level12CrownOrders,
                         ::testing::Values(std::vector<int>{3, 4, 5, 1}, std::vector<int>{1, 5, 4, 3},
                                           std::vector<int>{4, 1, 3, 5}));

TEST_F(Level12Crown, TwoColoursAreRememberedWithoutTheOrb) {
  toCrownWithColours();
  touch("LV12crown");  // nothing selected
  clip("LV12asi2").gotoAndStop(2);
  touchAll({"LV12asi2", "LV12crown"});  // the crown itself is no colour
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 2);
  touchAll({"LV12asi5", "LV12crown", "LV12asi3", "LV12crown", "GOLV12fr1", "GOLV12fr16"});
  EXPECT_EQ(view(), 18);
  EXPECT_EQ(clip("LV12kollane").currentFrame(), 2);
  EXPECT_EQ(clip("LV12roheline").currentFrame(), 2);
  EXPECT_EQ(clip("LV12sinine").currentFrame(), 1);
  EXPECT_EQ(clip("LV12punane").currentFrame(), 1);
  tick(2);
  EXPECT_FALSE(visible("LV12kera"));
  EXPECT_FALSE(level().LV12jobanoi);
}

TEST_F(Level12Crown, TheStatueTakesOnlyTheSelectedCrown) {
  enter();
  takeCrown();
  touch("GOLV12fr16");
  h.heard();
  touch("GOLV12fr17");
  EXPECT_EQ(view(), 17);
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV12asi2", "GOLV12fr17"});
  EXPECT_EQ(view(), 18);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "putPlace"}));
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(selected(), 0);
  touch("GOLV12fr1");
  EXPECT_EQ(h.label(), "LV12fr1");
}

}  // namespace
