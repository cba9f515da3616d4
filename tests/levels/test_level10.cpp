// Level 10, the tomb, through the game harness on the shared level fixture:
// the walk-through, the room hotspots and back buttons in every room state,
// the inventory's two-item slots, the wall and the pillars, the statues, the
// tablets, the eye stone, the two exits, leaving and entering again, and the
// unlock step. The census holds after every touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <array>
#include <string>
#include <vector>

#include "levels/level10/level10.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace level10_test {
namespace {

using levelfix::Census;
using Sounds = std::vector<std::string>;
using L10 = levels::Level10;

/// The listeners each view of level 10 adds.
Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    const Census room = {{"GOLV10fr27", 1}, {"GOLV10fr25", 1}, {"GOLV10fr20", 1}, {"GOLV10fr17", 1}, {"GOLV10fr14", 1},
                         {"GOLV10fr12", 1}, {"GOLV10fr10", 1}, {"GOLV10fr7", 1},  {"GOLV10fr5", 1}};
    v[1] = v[2] = v[3] = v[4] = room;
    v[4]["GOLV10fr23"] = 1;
    v[5] = {{"GOLV10fr23", 1}, {"GOLV10fr27", 1}};
    for (int k = 6; k <= 29; ++k) v[k] = {{"GOLV10fr1", 1}};
    // The close-ups' own hotspots.
    for (auto [k, name] : std::vector<std::pair<int, const char*>>{{6, "GOLV10fr6"},    {8, "GOLV10fr8"},
                                                                   {9, "GOLV10fr9"},    {11, "GOLV10fr11"},
                                                                   {13, "GOLV10fr13"},  {15, "LV10ehitame"},
                                                                   {16, "GOLV10fr14_2"}, {16, "GOLV10fr16"},
                                                                   {17, "GOLV10fr14_3"}, {19, "GOLV10fr19"},
                                                                   {22, "GOLV10fr22"},  {24, "GOLV10fr24"},
                                                                   {26, "GOLV10fr26"},  {28, "GOLV10fr28"}})
      v[k][name] = 1;
    for (int p = 1; p <= 4; ++p) v[18]["LV10post" + std::to_string(p)] = 1;
    v[18]["stage"] = 1;  // the pillar watcher
    for (int t = 1; t <= 9; ++t) v[21]["LV10tas" + std::to_string(t)] = 1;
    v[21]["LV10putNumber"] = 1;
    v[21]["LV10kastike"] = 1;
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level10() {
  levelfix::LevelSpec s;
  s.n = 10;
  s.firstFrame = 185;
  s.lastFrame = 213;
  s.prefixes = {"LV10", "GOLV10"};
  s.viewListeners = viewListeners;
  return s;
}

class Level10Test : public levelfix::LevelTest {
 protected:
  Level10Test() : LevelTest(level10()) {}

  /// Into level 10 from the level select: start-up moves a stored mark of 11
  /// on to 12, so the menu's Play would open level 11.
  void enter() { touchAll({"levButton", "levels.lv10"}); }
  L10& level() { return dynamic_cast<L10&>(*h.mt().level(10)); }
  int stone() { return clip("LV10silmFrame").currentFrame(); }
  int post(int p) { return clip("LV10post" + std::to_string(p)).currentFrame(); }
  int tablet(int t) { return clip("LV10tas" + std::to_string(t)).currentFrame(); }
  std::string slotName(int s) { return "LV10asi" + std::to_string(s); }
  /// A touch that must do nothing: no sound, same frame.
  void inert(const std::string& path) {
    h.heard();
    const int before = h.frame();
    touch(path);
    EXPECT_EQ(h.frame(), before) << path;
    EXPECT_EQ(h.heard(), Sounds{}) << path;
  }

  // --- routes of the walk-through, from a room view back to a room view unless said ---------------
  void takeShovel() { touchAll({"GOLV10fr5", "GOLV10fr6", "GOLV10fr1"}); }
  /// The wall broken with the shovel; ends in view 9, the stick there.
  void breakWall() { touchAll({"GOLV10fr7", "LV10asi2", "GOLV10fr8"}); }
  /// From view 9.
  void takeStick() { touchAll({"GOLV10fr9", "GOLV10fr1"}); }
  /// Turns the four pillars from frame 1 to the given frames.
  void setPillars(std::array<int, 4> frames) {
    for (int p = 1; p <= 4; ++p) touchTimes("LV10post" + std::to_string(p), frames[p - 1] - 1);
  }
  /// The pillars solved; ends in view 19, the eye sign there.
  void solvePillars() {
    touch("GOLV10fr17");
    setPillars({L10::pillarCode[0], L10::pillarCode[1], L10::pillarCode[2], L10::pillarCode[3]});
  }
  /// From view 19.
  void takeEyeSign() { touchAll({"GOLV10fr19", "GOLV10fr1"}); }
  void placeEyeSign() { touchAll({"GOLV10fr12", "LV10asi3", "GOLV10fr13", "GOLV10fr1"}); }
  void lightTablets(int from, int to) {
    for (int t = from; t <= to; ++t) touch("LV10tas" + std::to_string(t));
  }
  /// The tablets solved; ends in view 22, the staff there.
  void solveTablets() {
    touchAll({"GOLV10fr20", "LV10kastike"});
    lightTablets(1, 9);
  }
  /// From view 22.
  void takeStaff() { touchAll({"GOLV10fr22", "GOLV10fr1"}); }
  void placeStaff() { touchAll({"GOLV10fr10", "LV10asi5", "GOLV10fr11", "GOLV10fr1"}); }
  void takeEyeball() { touchAll({"GOLV10fr23", "GOLV10fr24", "GOLV10fr1"}); }
  void takeEyeFrame() { touchAll({"GOLV10fr25", "GOLV10fr26", "GOLV10fr1"}); }
  /// From the start to room view 4, holding the stick, the eyeball and the eye frame.
  void toThreeParts() {
    enter();
    takeShovel();
    breakWall();
    takeStick();
    solvePillars();
    takeEyeSign();
    placeEyeSign();
    solveTablets();
    takeStaff();
    placeStaff();
    takeEyeball();
    takeEyeFrame();
    ASSERT_EQ(h.label(), "LV10fr3");
    ASSERT_EQ(slot(2), 4);
    ASSERT_EQ(slot(3), 4);
    ASSERT_EQ(slot(4), 2);
  }
  /// The eye stone's parts: the slot that carries each and its frame there.
  static constexpr int partSlot[3] = {2, 3, 4};
  /// Selects part p and puts it on the stone (view 15).
  void place(L10::Part p) { touchAll({slotName(partSlot[p]), "LV10ehitame"}); }
  /// From room view 4 with the three parts: the stone completed and opened,
  /// the key taken; ends in room view 4.
  void takeKey() {
    touch("GOLV10fr14");
    for (auto p : {L10::C, L10::A, L10::B}) place(p);
    touchAll({"LV10ehitame", "GOLV10fr16", "GOLV10fr1"});
    ASSERT_EQ(slot(1), 2);
  }
};

using Level10 = Level10Test;

TEST_F(Level10, WalkThroughToLevel11) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv10");
  EXPECT_EQ(publisher::gameconfig::levelnum, 10);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 10 OLEMAS"), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(level().LV10silm, 1);

  // The shovel; the wall; the stick, the second item of slot 2.
  takeShovel();
  EXPECT_EQ(slot(2), 2);
  EXPECT_TRUE(level().LV10item2);
  h.heard();
  breakWall();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "kirkaga", "drill"}));
  EXPECT_EQ(h.label(), "LV10fr8");
  EXPECT_TRUE(level().LV10tellis);
  EXPECT_EQ(slot(2), 3);
  EXPECT_EQ(selected(), 0);
  inert("LV10asi2");  // the spent shovel cannot be selected
  takeStick();
  EXPECT_EQ(slot(2), 4);

  // The pillars; the eye sign, the first item of slot 3, on the right statue.
  solvePillars();
  EXPECT_EQ(h.label(), "LV10fr18");
  EXPECT_TRUE(level().LV10maasAuk);
  takeEyeSign();
  EXPECT_EQ(slot(3), 2);
  h.heard();
  placeEyeSign();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "putPlace", "walkBak"}));
  EXPECT_EQ(h.label(), "LV10fr1");
  EXPECT_EQ(slot(3), 3);
  inert("LV10asi3");

  // The tablets; the staff in the left statue: both statues done.
  solveTablets();
  EXPECT_EQ(h.label(), "LV10fr21");
  EXPECT_TRUE(level().LV10sarko);
  takeStaff();
  EXPECT_EQ(slot(5), 2);
  h.heard();
  placeStaff();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "putPlace", "blockMove", "walkBak"}));
  EXPECT_EQ(h.label(), "LV10fr3");
  EXPECT_EQ(slot(5), 4);

  // The eyeball under the door, the eye frame, the three parts on the stone.
  takeEyeball();
  EXPECT_EQ(slot(3), 4);
  takeEyeFrame();
  EXPECT_EQ(slot(4), 2);
  touch("GOLV10fr14");
  h.heard();
  place(L10::C);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "concrMove"}));
  place(L10::A);
  place(L10::B);
  EXPECT_EQ(stone(), L10::silmComplete);
  EXPECT_EQ(slot(2), 5);
  EXPECT_EQ(slot(3), 5);
  EXPECT_EQ(slot(4), 4);
  h.heard();
  touch("LV10ehitame");
  EXPECT_EQ(h.frame(), 200);
  EXPECT_EQ(h.heard(), (Sounds{"openChest2"}));
  EXPECT_EQ(level().LV10silm, L10::silmComplete);
  touchAll({"GOLV10fr16", "GOLV10fr1"});
  EXPECT_EQ(slot(1), 2);
  // The key's sparkle stays on the bar at slot 1.
  auto* sparkle = h.mt().effektne.get();
  ASSERT_NE(sparkle, nullptr);
  EXPECT_EQ(sparkle->parent(), h.find("LV10kogum"));
  EXPECT_EQ(sparkle->x, h.find("LV10asi1")->x);
  EXPECT_EQ(sparkle->y, h.find("LV10asi1")->y);

  // The door: only the selected key opens it.
  touch("GOLV10fr27");
  EXPECT_EQ(h.label(), "LV10fr27");
  inert("GOLV10fr28");
  touch("LV10asi1");
  h.heard();
  touch("GOLV10fr28");
  EXPECT_EQ(h.frame(), 213);
  EXPECT_EQ(h.heard(), (Sounds{"keyPut"}));
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(selected(), 0);
  touch("GOLV10fr1");
  EXPECT_EQ(h.label(), "LV10fr4");
  EXPECT_EQ(h.heard(), (Sounds{"slideDoor", "walkBak"}));

  // Every item is used up: no slot can be selected any more.
  for (int s = 1; s <= 5; ++s) inert(slotName(s));
  EXPECT_EQ(selected(), 0);

  h.trace();
  touch("GOLV10fr27");
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  EXPECT_EQ(h.label(), "lefkalv11");
  EXPECT_FALSE(level().kasInstallitud);
  traced = h.trace();
  EXPECT_NE(std::find(traced.begin(), traced.end(), "contentevent_admob_fullscreen_show"), traced.end());
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 12);
}

// Each room hotspot plays walkPast and leads to the close-up its flags pick;
// the back button returns to the room view of the statues' state.
TEST_F(Level10, RoomHotspotsFollowTheFlags) {
  struct Go {
    const char* hotspot;
    int frame;
  };
  auto tour = [&](const char* room, std::vector<Go> gos) {
    SCOPED_TRACE(room);
    ASSERT_EQ(h.label(), room);
    for (const Go& g : gos) {
      h.heard();
      touch(g.hotspot);
      EXPECT_EQ(h.frame(), g.frame) << g.hotspot;
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"})) << g.hotspot;
      touch("GOLV10fr1");
      EXPECT_EQ(h.label(), room) << "back from " << g.hotspot;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"})) << g.hotspot;
    }
  };
  enter();
  tour("lefkalv10", {{"GOLV10fr5", 190}, {"GOLV10fr7", 192}, {"GOLV10fr10", 195}, {"GOLV10fr12", 197},
                     {"GOLV10fr14", 199}, {"GOLV10fr17", 202}, {"GOLV10fr20", 205}, {"GOLV10fr25", 210},
                     {"GOLV10fr27", 212}});
  takeShovel();
  takeEyeFrame();
  breakWall();
  touch("GOLV10fr1");
  // The vase stays empty after the shovel was used; the stick lies in the wall.
  tour("lefkalv10", {{"GOLV10fr5", 191}, {"GOLV10fr7", 193}, {"GOLV10fr25", 211}});
  touch("GOLV10fr7");
  takeStick();
  solvePillars();
  touch("GOLV10fr1");
  tour("lefkalv10", {{"GOLV10fr7", 194}, {"GOLV10fr17", 203}});
  touch("GOLV10fr17");
  takeEyeSign();
  solveTablets();
  touch("GOLV10fr1");
  // Wall, pillars and tablets done, no statue: still the first room view.
  tour("lefkalv10", {{"GOLV10fr17", 204}, {"GOLV10fr20", 206}});
  touch("GOLV10fr20");
  takeStaff();
  tour("lefkalv10", {{"GOLV10fr20", 207}});
}

// The statues decide the room state; the second placement, whichever it is,
// adds blockMove. Every room state's hotspots lead out and back.
struct StatueOrder {
  bool eyeSignFirst;
  const char* firstRoom;
};

void PrintTo(const StatueOrder& o, std::ostream* os) { *os << (o.eyeSignFirst ? "eye sign first" : "staff first"); }

class Level10Statues : public Level10Test, public ::testing::WithParamInterface<StatueOrder> {
 protected:
  /// Every room hotspot of the state on screen leads into a close-up and back here.
  void tourRoom() {
    const std::string room = h.label();
    for (const char* hs : {"GOLV10fr5", "GOLV10fr7", "GOLV10fr10", "GOLV10fr12", "GOLV10fr14", "GOLV10fr17",
                           "GOLV10fr20", "GOLV10fr25", "GOLV10fr27"}) {
      touch(hs);
      EXPECT_GE(view(), 6) << room << " " << hs;
      touch("GOLV10fr1");
      EXPECT_EQ(h.label(), room) << hs;
    }
  }
};

TEST_P(Level10Statues, TheStatuesSetTheRoomState) {
  const auto [eyeSignFirst, firstRoom] = GetParam();
  enter();
  tourRoom();
  takeShovel();
  breakWall();
  takeStick();
  solvePillars();
  takeEyeSign();
  solveTablets();
  takeStaff();

  // Each statue refuses the other statue's item.
  touchAll({"GOLV10fr10", "LV10asi3"});
  inert("GOLV10fr11");
  touchAll({"GOLV10fr1", "GOLV10fr12", "LV10asi5"});
  inert("GOLV10fr13");
  // Nor does it take its own item unselected.
  touch("LV10asi5");
  EXPECT_EQ(selected(), 0);
  inert("GOLV10fr13");
  touch("GOLV10fr1");
  touch("GOLV10fr10");
  inert("GOLV10fr11");
  touch("GOLV10fr1");

  h.heard();
  eyeSignFirst ? placeEyeSign() : placeStaff();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "putPlace", "walkBak"}));
  EXPECT_EQ(h.label(), firstRoom);
  tourRoom();
  // The place under the door opens only with both statues done.
  EXPECT_FALSE(visible("GOLV10fr23"));
  h.heard();
  eyeSignFirst ? placeStaff() : placeEyeSign();
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "putPlace", "blockMove", "walkBak"}));
  EXPECT_EQ(h.label(), "LV10fr3");
  EXPECT_TRUE(level().LV10anubis);
  EXPECT_TRUE(level().LV10horus);
  tourRoom();
  // A statue once done shows its done view.
  touch("GOLV10fr10");
  EXPECT_EQ(h.frame(), 196);
  touchAll({"GOLV10fr1", "GOLV10fr12"});
  EXPECT_EQ(h.frame(), 198);
  touch("GOLV10fr1");

  // Under the door: the eyeball, then its place empty.
  touch("GOLV10fr23");
  EXPECT_EQ(h.label(), "LV10fr23");
  touchAll({"GOLV10fr24", "GOLV10fr1", "GOLV10fr23"});
  EXPECT_EQ(h.label(), "LV10fr24");
  touch("GOLV10fr1");
  EXPECT_EQ(h.label(), "LV10fr3");
}

INSTANTIATE_TEST_SUITE_P(Level10, Level10Statues,
                         ::testing::Values(StatueOrder{true, "LV10fr1"}, StatueOrder{false, "LV10fr2"}),
                         [](const auto& info) { return info.param.eyeSignFirst ? "EyeSignFirst" : "StaffFirst"; });

TEST_F(Level10, SlotSelectionMovesAndToggles) {
  enter();
  inert("LV10asi1");  // empty
  takeShovel();
  takeEyeFrame();
  h.heard();
  touch("LV10asi2");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 2);
  touch("LV10asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 4);
  EXPECT_EQ(light(2), 1);
  touch("LV10asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_EQ(selected(), 0);
  // An empty slot keeps the selection as it is.
  touch("LV10asi2");
  inert("LV10asi5");
  EXPECT_EQ(selected(), 2);
  // The selection survives moving between views.
  touchAll({"GOLV10fr7", "GOLV10fr1"});
  EXPECT_EQ(selected(), 2);
}

TEST_F(Level10, OnlyTheSelectedShovelBreaksTheWall) {
  enter();
  takeShovel();
  takeEyeFrame();
  touch("GOLV10fr7");
  inert("GOLV10fr8");  // the shovel in the bar, not selected
  touch("LV10asi4");
  inert("GOLV10fr8");  // the eye frame selected
  EXPECT_FALSE(level().LV10tellis);
  touch("LV10asi2");
  h.heard();
  touch("GOLV10fr8");
  EXPECT_EQ(h.heard(), (Sounds{"kirkaga", "drill"}));
  EXPECT_EQ(h.frame(), 193);
  EXPECT_TRUE(visible("LV10seinakood"));
}

TEST_F(Level10, PillarsTurnThroughNineColours) {
  enter();
  touch("GOLV10fr17");
  h.heard();
  touchTimes("LV10post2", 8);
  EXPECT_EQ(post(2), 9);
  touch("LV10post2");
  EXPECT_EQ(post(2), 1);
  EXPECT_EQ(h.heard(), Sounds(9, "liiguta"));
  EXPECT_EQ(post(1), 1);
}

TEST_F(Level10, PillarsOpenTheHoleOnlyAfterTheWall) {
  enter();
  touch("GOLV10fr17");
  setPillars({5, 3, 9, 7});
  h.heard();
  tick(5);
  EXPECT_EQ(h.frame(), 202);
  EXPECT_FALSE(level().LV10maasAuk);
  EXPECT_EQ(h.heard(), Sounds{});
  EXPECT_EQ((std::array{post(1), post(2), post(3), post(4)}), (std::array{5, 3, 9, 7}));

  // Entered again, the pillars start afresh.
  touch("GOLV10fr1");
  takeShovel();
  breakWall();
  touch("GOLV10fr1");
  touch("GOLV10fr17");
  EXPECT_EQ((std::array{post(1), post(2), post(3), post(4)}), (std::array{1, 1, 1, 1}));
  setPillars({5, 3, 9, 1});
  touchTimes("LV10post4", 5);
  EXPECT_EQ(h.frame(), 202);
  h.heard();
  touch("LV10post4");  // the last pillar turns blue: the watcher opens the hole on this frame
  EXPECT_EQ(h.heard(), (Sounds{"liiguta", "concreteStep"}));
  EXPECT_EQ(h.frame(), 203);
  EXPECT_TRUE(level().LV10maasAuk);
}

TEST_F(Level10, TabletsLightInOrder) {
  enter();
  touch("GOLV10fr20");
  for (int t = 1; t <= 9; ++t) EXPECT_FALSE(visible("LV10tas" + std::to_string(t)));
  EXPECT_FALSE(visible("LV10putNumber"));
  cannotTouch("LV10tas1");
  h.heard();
  touch("LV10kastike");
  EXPECT_EQ(h.heard(), (Sounds{"selectah"}));
  EXPECT_TRUE(visible("LV10tas9"));
  EXPECT_TRUE(visible("LV10putNumber"));

  // A wrong first tablet lights and goes out again at once.
  touch("LV10tas2");
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus", "negative"}));
  for (int t = 1; t <= 9; ++t) EXPECT_EQ(tablet(t), 1);
  EXPECT_EQ(level().LV10stringCH21, "");
  // The same tablet twice is no prefix either.
  h.trace();
  touchAll({"LV10tas1", "LV10tas1"});
  EXPECT_EQ(h.trace(), (std::vector<std::string>{"LV10tas1", "LV10tas1LV10tas1"}));
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus", "puzzleVahetus", "negative"}));
  EXPECT_EQ(tablet(1), 1);

  // Closing and opening the panel keeps what is lit.
  lightTablets(1, 3);
  h.heard();
  touch("LV10putNumber");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_FALSE(visible("LV10tas1"));
  touch("LV10kastike");
  EXPECT_EQ((std::array{tablet(1), tablet(2), tablet(3), tablet(4)}), (std::array{2, 2, 2, 1}));
  EXPECT_EQ(level().LV10stringCH21, L10::tabletSequences[2]);

  // Leaving the view starts a new sequence.
  touchAll({"GOLV10fr1", "GOLV10fr20"});
  EXPECT_EQ(level().LV10stringCH21, "");
  EXPECT_FALSE(visible("LV10tas1"));
  touch("LV10kastike");
  EXPECT_EQ(tablet(1), 1);
  lightTablets(1, 8);
  EXPECT_EQ(h.frame(), 205);
  h.heard();
  touch("LV10tas9");
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus", "concrMove"}));
  EXPECT_EQ(h.frame(), 206);
  EXPECT_TRUE(level().LV10sarko);
}

// Any order of the three parts builds the eye; the frames follow the stone's table.
struct PartOrder {
  std::array<L10::Part, 3> parts;
  std::array<int, 3> frames;
};

void PrintTo(const PartOrder& o, std::ostream* os) {
  for (auto p : o.parts) *os << "ABC"[p];
}

class Level10EyeStone : public Level10Test, public ::testing::WithParamInterface<PartOrder> {};

TEST_P(Level10EyeStone, EveryOrderCompletesTheEye) {
  const auto [parts, frames] = GetParam();
  toThreeParts();
  touch("GOLV10fr14");
  EXPECT_EQ(stone(), 1);
  for (int i = 0; i < 3; ++i) {
    const L10::Part p = parts[static_cast<size_t>(i)];
    // A part already in place is refused.
    if (i > 0) inert(slotName(partSlot[parts[0]]));
    h.heard();
    place(p);
    EXPECT_EQ(h.heard(), (Sounds{"valikItem", "concrMove"}));
    EXPECT_EQ(stone(), frames[static_cast<size_t>(i)]);
    EXPECT_EQ(h.frame(), 199);
    EXPECT_EQ(selected(), 0);
    inert(slotName(partSlot[p]));
  }
  EXPECT_EQ(slot(2), 5);
  EXPECT_EQ(slot(3), 5);
  EXPECT_EQ(slot(4), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Level10, Level10EyeStone,
    ::testing::Values(PartOrder{{L10::A, L10::B, L10::C}, {2, 5, 4}},
                      PartOrder{{L10::A, L10::C, L10::B}, {2, 3, 4}},
                      PartOrder{{L10::B, L10::A, L10::C}, {8, 5, 4}},
                      PartOrder{{L10::B, L10::C, L10::A}, {8, 6, 4}},
                      PartOrder{{L10::C, L10::A, L10::B}, {7, 3, 4}},
                      PartOrder{{L10::C, L10::B, L10::A}, {7, 6, 4}}),
    [](const auto& info) {
      std::string name;
      for (auto p : info.param.parts) name += "ABC"[p];
      return name;
    });

TEST_F(Level10, EyeStoneRefusesOtherItemsAndKeepsItsState) {
  enter();
  takeShovel();
  touch("GOLV10fr14");
  inert("LV10ehitame");  // nothing selected
  touch("LV10asi2");
  inert("LV10ehitame");  // the shovel
  EXPECT_EQ(stone(), 1);
  touch("GOLV10fr1");
  takeEyeFrame();
  touchAll({"GOLV10fr14", "LV10asi4", "LV10ehitame"});
  EXPECT_EQ(stone(), 7);
  // Kept across a visit elsewhere.
  touchAll({"GOLV10fr1", "GOLV10fr5", "GOLV10fr1", "GOLV10fr14"});
  EXPECT_EQ(stone(), 7);
  EXPECT_EQ(level().LV10silm, 7);
}

TEST_F(Level10, OpenedStoneClosesAndReopensEmpty) {
  toThreeParts();
  touch("GOLV10fr14");
  for (auto p : {L10::B, L10::C, L10::A}) place(p);
  touchAll({"GOLV10fr1", "GOLV10fr14"});
  EXPECT_EQ(stone(), 4);
  h.heard();
  touch("LV10ehitame");
  EXPECT_EQ(h.frame(), 200);
  EXPECT_EQ(h.heard(), (Sounds{"openChest2"}));
  touch("GOLV10fr14_2");  // closed again with the key inside
  EXPECT_EQ(h.heard(), (Sounds{"openChest"}));
  EXPECT_EQ(h.label(), "LV10fr14");
  EXPECT_EQ(stone(), 4);
  touchAll({"LV10ehitame", "GOLV10fr16"});
  EXPECT_EQ(h.frame(), 201);
  EXPECT_EQ(slot(1), 2);
  h.heard();
  touch("LV10asi1");
  EXPECT_EQ(selected(), 1);
  touch("GOLV10fr14_3");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "openChest"}));
  EXPECT_EQ(stone(), 4);
  // The complete stone opens even while a slot is selected; the key taken, it is empty.
  touch("LV10ehitame");
  EXPECT_EQ(h.heard(), (Sounds{"openChest2"}));
  EXPECT_EQ(h.frame(), 201);
  EXPECT_EQ(selected(), 1);
}

TEST_F(Level10, TheLowExitLeavesTheLevelToo) {
  toThreeParts();
  takeKey();
  touchAll({"GOLV10fr27", "LV10asi1", "GOLV10fr28", "GOLV10fr1"});
  ASSERT_EQ(h.label(), "LV10fr4");
  h.heard();
  h.trace();
  touch("GOLV10fr23");
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  EXPECT_EQ(h.label(), "lefkalv11");
  EXPECT_EQ(h.frame(), 216);
  EXPECT_FALSE(level().kasInstallitud);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "contentevent_admob_fullscreen_show"), 1);
}

TEST_F(Level10, LeavingAndEnteringAgainStartsAfresh) {
  enter();
  takeShovel();
  takeEyeFrame();
  touchAll({"GOLV10fr14", "LV10asi4", "LV10ehitame"});
  ASSERT_EQ(stone(), 7);
  // Out through the options panel from the stone: its clean-up keeps the frame.
  touchAll({"optionsBut", "valikud.levInside"});
  EXPECT_EQ(h.label(), "selectScreen");
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_EQ(level().LV10silm, 7);
  EXPECT_TRUE(level().LV10item2);
  h.trace();
  touch("levels.lv10");
  EXPECT_EQ(h.label(), "lefkalv10");
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 10 OLEMAS"), 1);
  EXPECT_FALSE(level().LV10item2);
  EXPECT_FALSE(level().LV10item4);
  EXPECT_EQ(level().LV10silm, 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(selected(), 0);
  touch("GOLV10fr14");
  EXPECT_EQ(stone(), 1);
  // Level 10 was unlocked already: nothing is written.
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 12);
  // Back in the first room view from a close-up: nothing is reset or written.
  touch("GOLV10fr1");
  takeShovel();
  touchAll({"GOLV10fr5", "GOLV10fr1"});
  EXPECT_TRUE(level().LV10item2);
  EXPECT_EQ(slot(2), 2);
}

// Arriving from level 9's exit with level 10 not yet recorded.
TEST(Level10Unlock, FirstEntryRecordsLevel10Once) {
  escape_test::HarnessOptions o;
  o.stores["zozarede"]["levelsUnlocked"] = rt::Value(10);
  escape_test::GameHarness h(std::move(o));
  h.tick();
  ASSERT_EQ(h.mt().numberOfButtons, 10);
  // Play opens level 9; its exit jumps to level 10's first label.
  ASSERT_EQ(h.touch("playBut"), rt::TouchResult::Ok);
  ASSERT_EQ(h.label(), "lefkalv9");
  h.mt().gotoAndStop("lefkalv10");
  EXPECT_EQ(h.mt().numberOfButtons, 11);
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 11);
  // Leave for the level select and enter again: nothing more is recorded.
  ASSERT_EQ(h.touch("optionsBut"), rt::TouchResult::Ok);
  ASSERT_EQ(h.touch("valikud.levInside"), rt::TouchResult::Ok);
  ASSERT_EQ(h.touch("levels.lv10"), rt::TouchResult::Ok);
  EXPECT_EQ(h.label(), "lefkalv10");
  EXPECT_EQ(h.mt().numberOfButtons, 11);
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 11);
}

}  // namespace
}  // namespace level10_test
