// Level 6 through the game harness, on the shared level fixture (listener
// census after every touch): the walk-through, the room states and the close-
// ups chosen by the flags, the eight items in five slots with the map's two
// pictures and the hoe, the bed's clock lock, the nineteen blows on the
// ground and their memory, the hatch, the cellar, the door and leaving.
#include <gtest/gtest.h>

#include <algorithm>

#include "levels/level06/level06.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

using Sounds = std::vector<std::string>;
using levelfix::Census;

Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    v[1] = {{"GOLV6fr3", 1}, {"GOLV6fr5", 1}, {"GOLV6fr7", 1}, {"GOLV6fr9", 1},
            {"GOLV6fr14", 1}, {"GOLV6fr16", 1}, {"GOLV6fr26", 1}};
    v[2] = v[1];
    v[3] = {{"GOLV6fr26", 1}};
    v[4] = {{"GOLV6fr1", 1}, {"GOLV6fr4_2", 1}, {"LV6seier1", 1}, {"LV6seier2", 1}, {"stage", 1}};
    v[5] = {{"GOLV6fr3_2", 1}, {"GOLV6fr1", 1}, {"GOLV6fr11", 1}};
    const std::map<int, const char*> more = {{6, "GOLV6fr6"},   {8, "GOLV6fr8"},   {10, "GOLV6fr10"},
                                             {12, "GOLV6fr12"}, {13, "GOLV6fr13"}, {15, "GOLV6fr15"},
                                             {17, "LV6hitMe"},  {18, "GOLV6fr18"}, {19, "GOLV6fr19"}};
    for (int k = 6; k <= 19; ++k) {
      v[k] = {{"GOLV6fr1", 1}};
      if (more.count(k)) v[k][more.at(k)] = 1;
    }
    v[20] = {{"GOLV6fr1", 1}, {"GOLV6fr18_2", 1}, {"GOLV6fr20", 1}};
    v[21] = {{"GOLV6fr1_u", 1}, {"GOLV6fr21", 1}, {"GOLV6fr22", 1}};
    v[22] = {{"GOLV6fr1_u", 1}, {"GOLV6fr23_1", 1}};
    v[23] = {{"GOLV6fr1_u", 1}, {"GOLV6fr23_2", 1}};
    v[24] = {{"GOLV6fr1_u", 1}, {"GOLV6fr24", 1}};
    v[25] = {{"GOLV6fr1_u", 1}, {"GOLV6fr25", 1}};
    v[26] = {{"GOLV6fr1_u", 1}};
    v[27] = {{"GOLV6fr1_2", 1}, {"GOLV6fr27", 1}};
    v[28] = {{"GOLV6fr1_2", 1}};
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level6() {
  levelfix::LevelSpec s;
  s.n = 6;
  s.firstFrame = 94;
  s.lastFrame = 121;
  s.prefixes = {"GOLV6", "LV6"};
  s.viewListeners = viewListeners;
  return s;
}

class Level06Test : public levelfix::LevelTest {
 protected:
  Level06Test() : LevelTest(level6()) {}

  levels::Level06& level() { return dynamic_cast<levels::Level06&>(*h.mt().level(6)); }
  std::string slotName(int s) { return "LV6asi" + std::to_string(s); }
  /// Sound plays with their loop counts since the last look.
  std::vector<std::pair<std::string, int>> plays() {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& e : h.soundEvents())
      if (e.kind == rt::SoundEvent::Play) out.emplace_back(e.className, e.loops);
    return out;
  }

  // --- routes of the walk-through; each starts and ends in a room view ----------------------------
  void takeSaw() { touchAll({"GOLV6fr5", "GOLV6fr6", "GOLV6fr1"}); }
  void takeKnife() { touchAll({"GOLV6fr7", "GOLV6fr8", "GOLV6fr1"}); }
  void takeHoeHead() { touchAll({"GOLV6fr14", "GOLV6fr15", "GOLV6fr1"}); }
  void sawLeg() { touchAll({"GOLV6fr9", "LV6asi1", "GOLV6fr10", "GOLV6fr1"}); }
  /// The hoe lands in slot `into`.
  void makeHoe(int into = 5) { touchAll({slotName(into == 5 ? 3 : 5), slotName(into)}); }
  /// Steps a clock hand from where it is to frame f.
  void setHand(int hand, int f) {
    const std::string name = "LV6seier" + std::to_string(hand);
    touchTimes(name, (f - clip(name).currentFrame() + 12) % 12);
  }
  /// From the room with the bed closed and locked: the lock solved, view 5.
  void openBed() {
    touch("GOLV6fr3");
    setHand(1, levels::Level06::handCode[0]);
    setHand(2, levels::Level06::handCode[1]);
  }
  /// From view 5: the knife on the marked spot, the handle, back to the room.
  void takeHandle() { touchAll({"GOLV6fr11", "LV6asi2", "GOLV6fr12", "GOLV6fr13", "GOLV6fr1"}); }
  /// From the start to the room (view 2) with the hoe in slot 5, the handle
  /// in slot 4 and the knife and the saw spent.
  void toHoeAndHandle() {
    enter();
    takeSaw();
    takeKnife();
    takeHoeHead();
    sawLeg();
    makeHoe();
    openBed();
    takeHandle();
  }
  /// From a room view: the ground broken with the hoe in slot `hoe` (view 18).
  void breakGround(int hoe = 5) {
    touchAll({"GOLV6fr16", slotName(hoe)});
    touchTimes("LV6hitMe", levels::Level06::groundFrames);
  }
  /// From the start into the cellar (view 21), nothing taken there.
  void toCellar() {
    toHoeAndHandle();
    breakGround();
    touchAll({"LV6asi4", "GOLV6fr18", "GOLV6fr19", "GOLV6fr20"});
  }
  /// From the cellar's first view: the map, then the shovel (view 24).
  void takeMapAndShovel() { touchAll({"GOLV6fr21", "GOLV6fr23_1"}); }
};

class Level06 : public Level06Test {};

TEST_F(Level06, WalkThroughToLevel7) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv6");
  EXPECT_EQ(publisher::gameconfig::levelnum, 6);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 6 OLEMAS"), 1);
  EXPECT_TRUE(level().kasInstallitud);

  takeSaw();
  takeKnife();
  takeHoeHead();
  EXPECT_EQ((std::vector<int>{slot(1), slot(2), slot(3), slot(4), slot(5)}), (std::vector<int>{2, 2, 2, 1, 1}));
  sawLeg();
  makeHoe();
  EXPECT_EQ(slot(5), 3);
  h.heard();
  openBed();
  EXPECT_EQ(h.label(), "LV6fr4");
  EXPECT_EQ(h.heard().back(), "openChest");
  takeHandle();
  EXPECT_EQ(h.label(), "LV6fr1");
  breakGround();
  EXPECT_EQ(h.label(), "LV6fr17");
  touchAll({"LV6asi4", "GOLV6fr18", "GOLV6fr19"});
  h.trace();
  touch("GOLV6fr20");
  EXPECT_EQ(h.label(), "LV6fr20");
  takeMapAndShovel();
  touchAll({"LV6asi2", "LV6asi4", "GOLV6fr24", "GOLV6fr25", "GOLV6fr1_u", "GOLV6fr1", "GOLV6fr26", "LV6asi1",
            "GOLV6fr27"});
  EXPECT_EQ(h.frame(), 121);
  EXPECT_EQ(slot(1), 5);
  touch("GOLV6fr1_2");
  EXPECT_EQ(h.label(), "LV6fr2");
  h.heard();
  touch("GOLV6fr26");
  EXPECT_EQ(h.heard().front(), "levComp");
  EXPECT_EQ(h.label(), "lefkalv7");
  EXPECT_FALSE(level().kasInstallitud);
}

// Every hotspot of the room, in both room views, picks its close-up by the
// flags at the moment of the touch; the back button returns to the room view
// of the bed's last state.
TEST_F(Level06, RoomHotspotsAndBackButtons) {
  struct Go {
    const char* hotspot;
    const char* label;
  };
  auto tour = [&](const char* room, std::vector<Go> gos) {
    SCOPED_TRACE(room);
    ASSERT_EQ(h.label(), room);
    for (const Go& g : gos) {
      h.heard();
      touch(g.hotspot);
      EXPECT_EQ(h.label(), g.label) << g.hotspot;
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
      touch(std::string(g.label) == "LV6fr26" ? "GOLV6fr1_2" : "GOLV6fr1");
      EXPECT_EQ(h.label(), room) << "back from " << g.label;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour("lefkalv6", {{"GOLV6fr3", "LV6fr3"}, {"GOLV6fr5", "LV6fr5"}, {"GOLV6fr7", "LV6fr7"}, {"GOLV6fr9", "LV6fr9"},
                    {"GOLV6fr14", "LV6fr14"}, {"GOLV6fr16", "LV6fr16"}, {"GOLV6fr26", "LV6fr26"}});
  takeSaw();
  takeKnife();
  takeHoeHead();
  sawLeg();
  openBed();
  touch("GOLV6fr1");
  tour("LV6fr1", {{"GOLV6fr3", "LV6fr4"}, {"GOLV6fr5", "LV6fr6"}, {"GOLV6fr7", "LV6fr8"}, {"GOLV6fr9", "LV6fr10"},
                  {"GOLV6fr14", "LV6fr15"}, {"GOLV6fr16", "LV6fr16"}, {"GOLV6fr26", "LV6fr26"}});
  // Closing the bed again takes the room back to view 1, with the same close-ups.
  touchAll({"GOLV6fr3", "GOLV6fr3_2", "GOLV6fr1"});
  tour("lefkalv6", {{"GOLV6fr3", "LV6fr3"}, {"GOLV6fr5", "LV6fr6"}, {"GOLV6fr9", "LV6fr10"}});
}

TEST_F(Level06, StoolShowsItsLegUntilSawnOff) {
  enter();
  EXPECT_EQ(clip("LV6tJalg").currentFrame(), 1);
  takeSaw();
  touch("GOLV6fr9");
  // Without the saw selected, or with another item, the leg stays.
  h.heard();
  touch("GOLV6fr10");
  touchAll({"GOLV6fr1", "GOLV6fr7", "GOLV6fr8", "GOLV6fr1", "GOLV6fr9", "LV6asi2", "GOLV6fr10"});
  EXPECT_EQ(h.label(), "LV6fr9");
  EXPECT_FALSE(level().LV6jalgSaetud);
  h.heard();
  touchAll({"LV6asi1", "GOLV6fr10"});
  EXPECT_EQ(h.label(), "LV6fr10");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "saagimine", "collectItem"}));
  EXPECT_TRUE(level().LV6jalgSaetud);
  EXPECT_TRUE(level().LV6item5);
  EXPECT_EQ(slot(1), 3);
  EXPECT_EQ(slot(5), 2);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->parent(), h.find("LV6kogum"));
  EXPECT_EQ(h.mt().effektne->x, h.find("LV6asi5")->x);
  // The spent saw takes no selection.
  touch("LV6asi1");
  EXPECT_TRUE(h.heard().empty());
  touch("GOLV6fr1");
  EXPECT_EQ(clip("LV6tJalg").currentFrame(), 2);
  openBed();
  touch("GOLV6fr1");
  EXPECT_EQ(h.label(), "LV6fr1");
  EXPECT_EQ(clip("LV6tJalg").currentFrame(), 2);
}

struct HoeOrder {
  int first, second;
};
void PrintTo(const HoeOrder& o, std::ostream* os) { *os << "slot " << o.first << " then " << o.second; }

class Level06Hoe : public Level06Test, public ::testing::WithParamInterface<HoeOrder> {};

// The hoe lands in the slot touched second; the spent partner reacts to
// nothing; the hoe breaks the ground from either slot.
TEST_P(Level06Hoe, LandsInTheSlotTouchedSecond) {
  const auto [first, second] = GetParam();
  enter();
  takeSaw();
  takeHoeHead();
  sawLeg();
  // One part alone breaks nothing.
  touchAll({"GOLV6fr16", slotName(first), "LV6hitMe"});
  EXPECT_EQ(clip("LV6hitMe").currentFrame(), 1);
  touch("GOLV6fr1");
  EXPECT_EQ(selected(), first);
  h.heard();
  touch(slotName(second));
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(second), 3);
  EXPECT_EQ(slot(first), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find(slotName(second))->x);
  touch(slotName(first));
  EXPECT_TRUE(h.heard().empty());
  touch(slotName(second));
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  touch(slotName(second));
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));

  touch("GOLV6fr16");
  touch(slotName(second));
  touchTimes("LV6hitMe", levels::Level06::groundFrames);
  EXPECT_EQ(h.label(), "LV6fr17");
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(selected(), 0);
}

INSTANTIATE_TEST_SUITE_P(Level06Orders, Level06Hoe, ::testing::Values(HoeOrder{5, 3}, HoeOrder{3, 5}));

TEST_F(Level06, SelectingMovesAndTheHoeHeadAloneOnlySelects) {
  enter();
  takeSaw();
  takeKnife();
  takeHoeHead();
  touch("LV6asi1");
  h.heard();
  touch("LV6asi3");  // nothing to combine with: selects
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 3);
  EXPECT_EQ(slot(3), 2);
  touch("LV6asi4");  // empty: nothing, the selection stays
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 3);
  touch("LV6asi2");
  EXPECT_EQ(selected(), 2);
  touch("LV6asi2");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItemBC"}));
  EXPECT_EQ(selected(), 0);
}

TEST_F(Level06, ClockLockOpensTheBedOnThreeAndSix) {
  enter();
  touch("GOLV6fr3");
  EXPECT_FALSE(level().LV6voodiAll);
  cannotTouch("GOLV6fr4_2");
  // Each touch steps the touched hand only; from 12 round to 1.
  h.heard();
  touchTimes("LV6seier2", 11);
  EXPECT_EQ(clip("LV6seier2").currentFrame(), 12);
  EXPECT_EQ(clip("LV6seier1").currentFrame(), 1);
  EXPECT_EQ(h.heard(), Sounds(11, "swis"));
  touch("LV6seier2");
  EXPECT_EQ(clip("LV6seier2").currentFrame(), 1);
  // The first hand past its hour while the second is wrong, then the second
  // hand right, then the first round again to its hour.
  touchTimes("LV6seier1", 5);
  EXPECT_EQ(clip("LV6seier1").frameText(), "points at the 5");
  setHand(2, 7);
  EXPECT_EQ(h.label(), "LV6fr3");
  EXPECT_FALSE(level().LV6seierid);
  h.heard();
  setHand(1, 4);
  EXPECT_EQ(h.label(), "LV6fr4");
  EXPECT_TRUE(level().LV6seierid);
  EXPECT_TRUE(level().LV6voodiAll);
  Sounds heard = h.heard();
  EXPECT_EQ(heard.back(), "openChest");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "openChest"), 1);

  // Closed again: the lid now opens it, the hands turn but do nothing more.
  h.heard();
  touch("GOLV6fr3_2");
  EXPECT_EQ(h.label(), "LV6fr3");
  EXPECT_FALSE(level().LV6voodiAll);
  EXPECT_EQ(h.heard(), (Sounds{"openChest"}));
  EXPECT_EQ(clip("LV6seier1").currentFrame(), 1);
  touch("LV6seier1");
  tick(3);
  EXPECT_EQ(h.label(), "LV6fr3");
  touch("GOLV6fr1");
  EXPECT_EQ(h.label(), "lefkalv6");
  touch("GOLV6fr3");  // from room view 1 the closed bed, even though it is unlocked
  EXPECT_EQ(h.label(), "LV6fr3");
  h.heard();
  touch("GOLV6fr4_2");
  EXPECT_EQ(h.label(), "LV6fr4");
  EXPECT_EQ(h.heard(), (Sounds{"openChest"}));
}

TEST_F(Level06, LeavingTheLockUnsolvedStartsItsHandsOver) {
  enter();
  touch("GOLV6fr3");
  setHand(1, 4);
  touch("GOLV6fr1");
  touch("GOLV6fr3");
  EXPECT_EQ(clip("LV6seier1").currentFrame(), 1);
  setHand(2, 7);
  tick(2);
  EXPECT_EQ(h.label(), "LV6fr3");
  EXPECT_FALSE(level().LV6seierid);
}

TEST_F(Level06, MarkedSpotCutThenEmptied) {
  enter();
  takeKnife();
  openBed();
  touch("GOLV6fr11");
  EXPECT_EQ(h.label(), "LV6fr11");
  h.heard();
  touch("GOLV6fr12");  // the knife not selected
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV6asi2", "GOLV6fr12"});
  EXPECT_EQ(h.label(), "LV6fr12");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "loikama"}));
  EXPECT_EQ(slot(2), 3);
  EXPECT_EQ(selected(), 0);
  touchAll({"GOLV6fr1", "GOLV6fr3", "GOLV6fr11"});
  EXPECT_EQ(h.label(), "LV6fr12");
  h.heard();
  touch("GOLV6fr13");
  EXPECT_EQ(h.label(), "LV6fr13");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(4), 2);
  touchAll({"GOLV6fr1", "GOLV6fr3", "GOLV6fr11"});
  EXPECT_EQ(h.label(), "LV6fr13");
  EXPECT_EQ(h.heard(), (Sounds{"walkBak", "walkPast", "walkBak"}));
}

TEST_F(Level06, GroundRemembersItsBlows) {
  toHoeAndHandle();
  touch("GOLV6fr16");
  // No hoe selected, or only the handle: nothing.
  h.heard();
  touch("LV6hitMe");
  touchAll({"LV6asi4", "LV6hitMe"});
  EXPECT_EQ(clip("LV6hitMe").currentFrame(), 1);
  touch("LV6asi5");
  h.heard();
  touchTimes("LV6hitMe", 7);
  EXPECT_EQ(h.heard(), Sounds(7, "kirkaga"));
  touch("GOLV6fr1");
  EXPECT_EQ(level().LV6pinnasNumber, 8);
  touch("GOLV6fr16");
  EXPECT_EQ(h.label(), "LV6fr16");
  EXPECT_EQ(clip("LV6hitMe").currentFrame(), 8);
  touchTimes("LV6hitMe", 11);
  EXPECT_EQ(clip("LV6hitMe").currentFrame(), 19);
  EXPECT_FALSE(level().LV6lohutud);
  h.heard();
  touch("LV6hitMe");
  EXPECT_EQ(h.label(), "LV6fr17");
  EXPECT_EQ(h.heard(), (Sounds{"kirkaga"}));
  EXPECT_TRUE(level().LV6lohutud);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(slot(3), 4);
  touch("GOLV6fr1");
  touch("GOLV6fr16");
  EXPECT_EQ(h.label(), "LV6fr17");
}

TEST_F(Level06, GroundStartsOverAfterLeavingTheLevel) {
  toHoeAndHandle();
  touchAll({"GOLV6fr16", "LV6asi5"});
  touchTimes("LV6hitMe", 5);
  touchAll({"optionsBut", "valikud.goTo"});
  EXPECT_EQ(h.label(), "menuScreen");
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_EQ(level().LV6pinnasNumber, 6);
  enter();
  EXPECT_EQ(level().LV6pinnasNumber, 1);
  EXPECT_FALSE(level().LV6jalgSaetud);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(light(s), 1);
  touch("GOLV6fr16");
  EXPECT_EQ(clip("LV6hitMe").currentFrame(), 1);
}

TEST_F(Level06, HatchTakesTheHandleAndOpensBothWays) {
  toHoeAndHandle();
  breakGround();
  plays();
  touch("GOLV6fr18");  // the handle not selected
  EXPECT_TRUE(plays().empty());
  touchAll({"LV6asi4", "GOLV6fr18"});
  EXPECT_EQ(h.label(), "LV6fr18");
  EXPECT_EQ(plays(), (std::vector<std::pair<std::string, int>>{{"valikItem", 1}, {"putPlace", 2}}));
  EXPECT_EQ(slot(4), 3);
  EXPECT_EQ(selected(), 0);
  touch("LV6asi4");  // the fitted handle is no longer in hand
  EXPECT_TRUE(plays().empty());
  touchAll({"GOLV6fr1", "GOLV6fr16"});
  EXPECT_EQ(h.label(), "LV6fr18");
  h.heard();
  h.trace();
  touch("GOLV6fr19");
  EXPECT_EQ(h.label(), "LV6fr19");
  EXPECT_TRUE(level().LV6luukLahti);
  EXPECT_EQ(h.trace(), (std::vector<std::string>{"mida kuoala"}));
  touch("GOLV6fr18_2");
  EXPECT_EQ(h.label(), "LV6fr18");
  EXPECT_FALSE(level().LV6luukLahti);
  EXPECT_EQ(h.heard(), (Sounds{"openChest", "openChest"}));
  touchAll({"GOLV6fr1", "GOLV6fr16"});
  EXPECT_EQ(h.label(), "LV6fr18");
  touchAll({"GOLV6fr19", "GOLV6fr1", "GOLV6fr16"});
  EXPECT_EQ(h.label(), "LV6fr19");
}

// The cellar shows what is still there; its back button always leads to the
// open hatch.
TEST_F(Level06, CellarShowsWhatIsLeft) {
  toCellar();
  EXPECT_EQ(h.label(), "LV6fr20");
  auto reenter = [&](const char* want) {
    touch("GOLV6fr1_u");
    EXPECT_EQ(h.label(), "LV6fr19");
    touch("GOLV6fr20");
    EXPECT_EQ(h.label(), want);
  };
  h.heard();
  touch("GOLV6fr22");  // the shovel first
  EXPECT_EQ(h.label(), "LV6fr22");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(4), 4);
  reenter("LV6fr22");
  touch("GOLV6fr23_2");
  EXPECT_EQ(h.label(), "LV6fr23");
  EXPECT_EQ(slot(2), 4);
  reenter("LV6fr23");
  // Digging needs the shovel selected; the map is not enough.
  touchAll({"LV6asi2", "GOLV6fr24"});
  EXPECT_EQ(h.label(), "LV6fr23");
  touchAll({"LV6asi4", "GOLV6fr24"});
  EXPECT_EQ(h.label(), "LV6fr24");
  EXPECT_TRUE(level().LV6kaevatud);
  reenter("LV6fr24");
  touch("GOLV6fr25");
  EXPECT_EQ(h.label(), "LV6fr25");
  EXPECT_EQ(slot(1), 4);
  reenter("LV6fr25");
}

TEST_F(Level06, CellarWithTheMapFirst) {
  toCellar();
  touch("GOLV6fr21");
  EXPECT_EQ(h.label(), "LV6fr21");
  EXPECT_TRUE(level().LV6item7);
  touchAll({"GOLV6fr1_u", "GOLV6fr20"});
  EXPECT_EQ(h.label(), "LV6fr21");
  touch("GOLV6fr23_1");
  EXPECT_EQ(h.label(), "LV6fr23");
  EXPECT_TRUE(level().LV6item8);
}

TEST_F(Level06, MapUnfoldsWhileSelected) {
  toCellar();
  takeMapAndShovel();
  h.heard();
  touch("LV6asi2");
  EXPECT_EQ(slot(2), 5);
  EXPECT_EQ(selected(), 2);
  EXPECT_NE(clip("LV6asi2").frameText().find("beside the barrel"), std::string::npos);
  touch("LV6asi2");
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItemBC"}));
  // Selecting the shovel leaves the map unfolded without its highlight; the
  // next touch on the map only folds it.
  touchAll({"LV6asi2", "LV6asi4"});
  EXPECT_EQ(slot(2), 5);
  EXPECT_EQ(selected(), 4);
  h.heard();
  touch("LV6asi2");
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(light(2), 1);
  EXPECT_EQ(light(4), 2);
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
}

struct MapPicture {
  bool unfolded;
};
void PrintTo(const MapPicture& p, std::ostream* os) { *os << (p.unfolded ? "unfolded" : "folded"); }

class Level06Dig : public Level06Test, public ::testing::WithParamInterface<MapPicture> {};

TEST_P(Level06Dig, SpendsTheShovelAndTheMapFromEitherPicture) {
  toCellar();
  takeMapAndShovel();
  if (GetParam().unfolded) touch("LV6asi2");
  touch("LV6asi4");
  ASSERT_EQ(slot(2), GetParam().unfolded ? 5 : 4);
  plays();
  touch("GOLV6fr24");
  EXPECT_EQ(h.label(), "LV6fr24");
  EXPECT_EQ(plays(), (std::vector<std::pair<std::string, int>>{{"scratch", 2}}));
  EXPECT_EQ(slot(4), 5);
  EXPECT_EQ(slot(2), 6);
  EXPECT_EQ(selected(), 0);
  h.heard();
  touchAll({"LV6asi2", "LV6asi4"});
  EXPECT_TRUE(h.heard().empty());
}

INSTANTIATE_TEST_SUITE_P(Level06Pictures, Level06Dig, ::testing::Values(MapPicture{false}, MapPicture{true}));

TEST_F(Level06, DoorOpensOnlyWithTheKeySelected) {
  toCellar();
  takeMapAndShovel();
  touchAll({"LV6asi4", "GOLV6fr24", "GOLV6fr25", "GOLV6fr1_u", "GOLV6fr1"});
  EXPECT_EQ(h.label(), "LV6fr1");
  touch("GOLV6fr26");
  EXPECT_EQ(h.label(), "LV6fr26");
  h.heard();
  touch("GOLV6fr27");
  EXPECT_TRUE(h.heard().empty());
  touchAll({"LV6asi1", "LV6asi1", "GOLV6fr27"});  // selected and deselected again
  EXPECT_EQ(h.frame(), 120);
  // The locked door's back button follows the bed.
  touch("GOLV6fr1_2");
  EXPECT_EQ(h.label(), "LV6fr1");
  touch("GOLV6fr26");
  h.heard();
  touchAll({"LV6asi1", "GOLV6fr27"});
  EXPECT_EQ(h.frame(), 121);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "keyPut"}));
  EXPECT_EQ(slot(1), 5);
  EXPECT_EQ(selected(), 0);
  touch("GOLV6fr1_2");
  EXPECT_EQ(h.label(), "LV6fr2");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  EXPECT_EQ(clip("LV6tJalg").currentFrame(), 2);
  EXPECT_FALSE(visible("GOLV6fr3"));
}

TEST_F(Level06, OptionsPanelLeavesFromAnyKindOfView) {
  for (const char* where : {"GOLV6fr3", "GOLV6fr26", "GOLV6fr16"}) {
    SCOPED_TRACE(where);
    enter();
    touch(where);
    touchAll({"optionsBut", "valikud.levInside"});
    EXPECT_EQ(h.label(), "selectScreen");
    EXPECT_FALSE(level().kasInstallitud);
    touch("levels.lv6");
    EXPECT_EQ(h.label(), "lefkalv6");
    touchAll({"optionsBut", "valikud.goTo"});
  }
}

TEST_F(Level06, EveryViewHasAFrameScript) {
  for (int f = 94; f <= 121; ++f) EXPECT_TRUE(h.root().hasFrameScript(f - 1)) << "frame " << f;
}

}  // namespace
