// Level 7 through the game harness on the shared level fixture: the
// walk-through, the room states and every room hotspot, the close-ups with
// and without their items, the hook tool, the clue note, the vase, the
// handle and the key, the code box with its panel, wheels and watcher, the
// install and unlock step, leaving and coming back, and the clip classes.
#include <gtest/gtest.h>

#include <algorithm>

#include "levels/level07/clips.hpp"
#include "levels/level07/level07.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

using Census = levelfix::Census;
using Sounds = std::vector<std::string>;

/// The listeners each view of level 7 adds, by instance ("stage" for the
/// code box's watcher).
Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    for (int K : {3, 5, 6, 11, 13, 15, 16, 17, 18}) v[1]["GOLV7fr" + std::to_string(K)] = 1;
    v[2] = v[1];
    v[3] = {{"GOLV7fr11", 1}};
    for (int k = 4; k <= 20; ++k) v[k] = {{"GOLV7fr1", 1}};
    v[4]["GOLV7fr4"] = 1;
    v[5]["GOLV7fr3_2"] = 1;
    v[6]["LV7vaasist"] = 1;
    v[7]["GOLV7fr7"] = 1;
    v[8]["GOLV7fr8"] = 1;
    for (const char* n : {"LV7nu1", "LV7nu2", "LV7nu3", "LV7nu4", "LV7putNumber", "LV7kastike", "stage", "GOLV7fr7_2"})
      v[9][n] = 1;
    v[10]["GOLV7fr10"] = 1;
    v[12]["GOLV7fr12"] = 1;
    v[14]["GOLV7fr14"] = 1;
    v[17]["LV7noor"] = 1;
    v[19]["GOLV7fr19"] = 1;
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level7() {
  levelfix::LevelSpec s;
  s.n = 7;
  s.firstFrame = 122;
  s.lastFrame = 141;
  s.prefixes = {"GOLV7", "LV7"};
  s.viewListeners = viewListeners;
  return s;
}

class Level07 : public levelfix::LevelTest {
 protected:
  Level07() : LevelTest(level7()) {}

  levels::Level07& level() { return dynamic_cast<levels::Level07&>(*h.mt().level(7)); }
  static std::string asi(int s) { return "LV7asi" + std::to_string(s); }

  // --- routes of the walk-through, each from a room view back to one -----------------------------
  void takeCord() { touchAll({"GOLV7fr16", "LV7noor", "GOLV7fr1"}); }
  void takeHook() { touchAll({"GOLV7fr13", "GOLV7fr14", "GOLV7fr1"}); }
  void takeHandle() { touchAll({"GOLV7fr18", "GOLV7fr19", "GOLV7fr1"}); }
  /// Hook and cord tied together: the hook tool lands in slot `into` (3 or 5).
  void makeTool(int into = 3) { touchAll({asi(into == 3 ? 5 : 3), asi(into)}); }
  /// The hook tool (in slot `tool`) fishes the note out of the vase.
  void fishNote(int tool = 3) { touchAll({"GOLV7fr5", asi(tool), "LV7vaasist", "GOLV7fr1"}); }
  /// The handle fitted on the cabinet: on view 8.
  void fitHandle() { touchAll({"GOLV7fr6", asi(2), "GOLV7fr7"}); }
  /// From the room to the code box with its panel open (view 9).
  void toOpenPanel() { touchAll({"GOLV7fr6", "GOLV7fr8", "LV7kastike"}); }
  /// From frame 1 on every wheel, wheel w to frame f.
  void setWheels(const int (&frames)[4]) {
    for (int w = 0; w < 4; ++w) touchTimes("LV7nu" + std::to_string(w + 1), frames[w] - 1);
  }
  /// From the start to room state 2 with the note fished out and the handle on.
  void toRoomTwoReady() {
    enter();
    takeCord();
    takeHook();
    takeHandle();
    makeTool();
    fishNote();
    fitHandle();
    touch("GOLV7fr1");
  }
};

TEST_F(Level07, WalkThroughToLevel8) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv7");
  EXPECT_EQ(h.frame(), 122);
  EXPECT_EQ(publisher::gameconfig::levelnum, 7);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 7 OLEMAS"), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  h.heard();

  // The cord under the left lantern, the hook by the claw, the handle under the cupboard.
  touchAll({"GOLV7fr16", "LV7noor"});
  EXPECT_EQ(h.label(), "LV7fr16");
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "collectItem"}));
  EXPECT_EQ(clip("LV7noor").currentFrame(), 2);
  EXPECT_EQ(slot(5), 2);
  touch("GOLV7fr1");
  takeHook();
  EXPECT_EQ(slot(3), 2);
  takeHandle();
  EXPECT_EQ(slot(2), 2);
  EXPECT_EQ(h.label(), "lefkalv7");

  // Hook and cord tied; the tool fishes the note out of the vase.
  h.heard();
  makeTool();
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "collectItem"}));
  EXPECT_EQ(slot(3), 3);
  EXPECT_EQ(slot(5), 4);
  touchAll({"GOLV7fr5", asi(3), "LV7vaasist"});
  EXPECT_EQ(h.label(), "LV7fr5");
  EXPECT_TRUE(level().LV7tekike);
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(slot(3), 4);
  touch(asi(4));
  EXPECT_EQ(slot(4), 3);
  EXPECT_NE(clip(asi(4)).frameText().find("in the painting, under the plate, on the right-hand lantern, on the wall below the painting"),
            std::string::npos);
  touch(asi(4));
  touch("GOLV7fr1");

  // The handle on the cabinet: the room turns to state 2.
  touch("GOLV7fr6");
  EXPECT_EQ(h.label(), "LV7fr6");
  touch(asi(2));
  h.heard();
  touch("GOLV7fr7");
  EXPECT_EQ(h.label(), "LV7fr7");
  EXPECT_EQ(h.heard(), (Sounds{"putPlace"}));
  EXPECT_EQ(slot(2), 4);
  touch("GOLV7fr1");
  EXPECT_EQ(h.label(), "LV7fr1");

  // The drawer, the code box: 5938.
  touchAll({"GOLV7fr6", "GOLV7fr8"});
  EXPECT_EQ(h.frame(), 130);
  touch("LV7kastike");
  h.heard();
  setWheels(levels::Level07::boxCode);
  EXPECT_EQ(h.frame(), 131);
  auto heard = h.heard();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "openChest");
  touch("GOLV7fr10");
  EXPECT_EQ(h.label(), "LV7fr10");
  EXPECT_EQ(slot(1), 2);
  touch("GOLV7fr1");

  // The key in the door; the door's back button leads to the open door.
  touchAll({"GOLV7fr11", asi(1)});
  h.heard();
  touch("GOLV7fr12");
  EXPECT_EQ(h.frame(), 134);
  EXPECT_EQ(h.heard(), (Sounds{"keyPut"}));
  EXPECT_EQ(slot(1), 4);
  touch("GOLV7fr1");
  EXPECT_EQ(h.label(), "LV7fr2");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  h.trace();
  touch("GOLV7fr11");
  EXPECT_EQ(h.label(), "lefkalv8");
  EXPECT_EQ(h.heard().front(), "levComp");
  traced = h.trace();
  EXPECT_NE(std::find(traced.begin(), traced.end(), "contentevent_admob_fullscreen_show"), traced.end());
  // The uninstall clears only the install flag.
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_TRUE(level().LV7link);
  EXPECT_TRUE(level().LV7item1);
}

// The nine room hotspots in room states 1 and 2, each with the back button of
// the view it opens: back in the room state of the moment.
TEST_F(Level07, RoomHotspotsAndBackButtonsInBothRoomStates) {
  struct Go {
    int K;
    const char* label;
    int frame;
  };
  auto tour = [&](const char* roomLabel, const std::vector<Go>& gos) {
    SCOPED_TRACE(roomLabel);
    for (const Go& g : gos) {
      ASSERT_EQ(h.label(), roomLabel);
      h.heard();
      touch("GOLV7fr" + std::to_string(g.K));
      EXPECT_EQ(h.frame(), g.frame) << "K " << g.K;
      EXPECT_EQ(h.label(), g.label) << "K " << g.K;
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
      touch("GOLV7fr1");
      EXPECT_EQ(h.label(), roomLabel) << "back from K " << g.K;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour("lefkalv7", {{3, "LV7fr3", 125}, {5, "LV7fr5", 127}, {6, "LV7fr6", 128}, {11, "LV7fr11", 133},
                    {13, "LV7fr13", 135}, {15, "LV7fr15", 137}, {16, "LV7fr16", 138}, {17, "LV7fr17", 139},
                    {18, "LV7fr18", 140}});
  takeHook();
  takeHandle();
  fitHandle();
  touch("GOLV7fr1");
  // The cabinet now opens with its handle; the hook's and the handle's
  // places show empty.
  tour("LV7fr1", {{3, "LV7fr3", 125}, {5, "LV7fr5", 127}, {6, "LV7fr7", 129}, {11, "LV7fr11", 133},
                  {13, "LV7fr14", 136}, {15, "LV7fr15", 137}, {16, "LV7fr16", 138}, {17, "LV7fr17", 139},
                  {18, "LV7fr19", 141}});
}

// The plate and the drawer move one view on and back with their own sounds;
// the back button from either view of a pair leads to the room.
TEST_F(Level07, PlateAndDrawerMoveBetweenTheirTwoViews) {
  toRoomTwoReady();
  touch("GOLV7fr3");
  h.heard();
  touch("GOLV7fr4");
  EXPECT_EQ(h.frame(), 126);
  EXPECT_TRUE(visible("LV7riiul"));
  touch("GOLV7fr3_2");
  EXPECT_EQ(h.frame(), 125);
  EXPECT_EQ(h.heard(), (Sounds{"liiguta_midagi", "liiguta_midagi"}));
  touchAll({"GOLV7fr4", "GOLV7fr1"});
  EXPECT_EQ(h.label(), "LV7fr1");

  touchAll({"GOLV7fr6", "GOLV7fr8"});
  EXPECT_EQ(h.frame(), 130);
  h.heard();
  touch("GOLV7fr7_2");
  EXPECT_EQ(h.frame(), 129);
  EXPECT_EQ(h.heard(), (Sounds{"ava_kapp"}));
  touchAll({"GOLV7fr8", "GOLV7fr1"});
  EXPECT_EQ(h.label(), "LV7fr1");
}

// Entering the first view again does not reinstall; the unlock step writes
// and flushes once, on the first entry while the mark is below 8.
TEST_F(Level07, InstallsOncePerVisitAndRecordsTheUnlockOnce) {
  touch("levButton");
  h.mt().numberOfButtons = 7;
  h.store("zozarede")->data.set("levelsUnlocked", 7);
  h.store("zozarede")->flush();
  touch("levels.lv7");
  ASSERT_EQ(view(), 1);
  EXPECT_EQ(h.mt().numberOfButtons, 8);
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 8);
  h.store("zozarede")->data.set("probe", 1);  // written, never flushed
  h.trace();
  takeHook();
  takeCord();
  EXPECT_EQ(h.label(), "lefkalv7");
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 7 OLEMAS"), 0);
  EXPECT_TRUE(level().LV7item3);
  EXPECT_EQ(slot(3), 2);
  EXPECT_EQ(h.mt().numberOfButtons, 8);
  EXPECT_FALSE(h.storedOnDisk("zozarede").has("probe"));
}

// Leaving through the options panel uninstalls; Play starts the level afresh.
TEST_F(Level07, LeavingThroughTheOptionsPanelAndComingBackStartsAfresh) {
  toRoomTwoReady();
  touchAll({"GOLV7fr6", "GOLV7fr8"});
  ASSERT_EQ(view(), 9);
  touchAll({"optionsBut", "valikud.goTo"});
  EXPECT_EQ(h.label(), "menuScreen");
  EXPECT_FALSE(level().kasInstallitud);
  EXPECT_TRUE(level().LV7link);  // flags stay until the next install
  enter();
  EXPECT_EQ(h.label(), "lefkalv7");
  EXPECT_FALSE(level().LV7link);
  EXPECT_FALSE(level().LV7tekike);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1) << "slot " << s;
    EXPECT_EQ(light(s), 1) << "slot " << s;
  }
  touch("GOLV7fr6");
  EXPECT_EQ(h.label(), "LV7fr6");
}

// --- the inventory -------------------------------------------------------------------------------------

TEST_F(Level07, EmptyAndUsedUpSlotsDoNothing) {
  enter();
  takeHandle();
  touch(asi(2));
  ASSERT_EQ(selected(), 2);
  h.heard();
  for (int s = 1; s <= 5; ++s) touch(asi(s == 2 ? 1 : s));
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 2);
  touchAll({"GOLV7fr6", "GOLV7fr7"});
  ASSERT_EQ(slot(2), 4);
  h.heard();
  touch(asi(2));
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 0);
}

TEST_F(Level07, SelectionMovesAndDeselects) {
  enter();
  takeHook();
  takeHandle();
  h.heard();
  touch(asi(3));
  EXPECT_EQ(selected(), 3);
  touch(asi(2));
  EXPECT_EQ(selected(), 2);
  touch(asi(2));
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItem", "valikItemBC"}));
}

// Hook and cord tie into the hook tool in the slot touched second; the other
// slot is spent, nothing stays selected, and the tool is selectable.
struct ToolOrder {
  int first, second;
};
void PrintTo(const ToolOrder& o, std::ostream* os) { *os << "slot " << o.first << " then " << o.second; }

class Level07Tool : public Level07, public ::testing::WithParamInterface<ToolOrder> {};

TEST_P(Level07Tool, LandsInTheSlotTouchedSecondAndWorksTheVase) {
  const auto [first, second] = GetParam();
  enter();
  takeHook();
  takeCord();
  touch(asi(first));
  h.heard();
  touch(asi(second));
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(second), 3);
  EXPECT_EQ(slot(first), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->x, h.find(asi(second))->x);
  EXPECT_EQ(h.mt().effektne->parent(), h.find("LV7kogum"));
  touch(asi(second));
  EXPECT_EQ(selected(), second);
  touch(asi(second));
  EXPECT_EQ(selected(), 0);

  touchAll({"GOLV7fr5", asi(second)});
  h.heard();
  touch("LV7vaasist");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(slot(4), 2);
  EXPECT_TRUE(level().LV7tekike);
  EXPECT_TRUE(level().LV7item4);
  EXPECT_EQ(h.mt().effektne->x, h.find(asi(4))->x);
  // Once done, the vase does nothing more.
  touch("LV7vaasist");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(view(), 6);
}

INSTANTIATE_TEST_SUITE_P(Level07BothOrders, Level07Tool, ::testing::Values(ToolOrder{5, 3}, ToolOrder{3, 5}));

TEST_F(Level07, HookSlotWithTheCordSelectedBeforeTheHookIsTakenDoesNothing) {
  enter();
  takeCord();
  touch(asi(5));
  h.heard();
  touch(asi(3));
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(3), 1);
  EXPECT_EQ(slot(5), 2);
  EXPECT_EQ(selected(), 5);
}

// The vase wants the hook tool: nothing selected, the hook alone or the cord
// alone do nothing.
TEST_F(Level07, VaseRefusesAnythingButTheTool) {
  enter();
  takeHook();
  takeCord();
  touch("GOLV7fr5");
  h.heard();
  touch("LV7vaasist");
  for (int s : {3, 5}) {
    touchAll({asi(s), "LV7vaasist"});
    EXPECT_EQ(selected(), s);
    touch(asi(s));  // deselected, so that the other one does not tie to it
  }
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItemBC", "valikItem", "valikItemBC"}));
  EXPECT_FALSE(level().LV7tekike);
  EXPECT_EQ(slot(4), 1);
}

// The note opens while selected and closes when deselected; selected away
// while open, it stays open and unlit, and touching it does nothing more.
TEST_F(Level07, TheNoteOpensWhileSelectedAndStaysOpenWhenSelectedAway) {
  enter();
  takeHook();
  takeCord();
  takeHandle();
  makeTool();
  fishNote();
  h.heard();
  touch(asi(4));
  EXPECT_EQ(slot(4), 3);
  EXPECT_EQ(selected(), 4);
  touch(asi(4));
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItemBC"}));

  touchAll({asi(4), asi(2)});
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(slot(4), 3);
  h.heard();
  touch(asi(4));
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(4), 3);
  EXPECT_EQ(selected(), 2);
}

// The handle and the key work only while selected; held but unselected, they
// do nothing and nothing plays.
TEST_F(Level07, HandleAndKeyWorkOnlyWhileSelected) {
  enter();
  takeHandle();
  touch("GOLV7fr6");
  h.heard();
  touch("GOLV7fr7");
  EXPECT_EQ(view(), 7);
  EXPECT_TRUE(h.heard().empty());
  touch(asi(2));
  h.soundEvents();
  touch("GOLV7fr7");
  EXPECT_EQ(view(), 8);
  EXPECT_TRUE(level().LV7link);
  std::vector<std::pair<std::string, int>> plays;
  for (const auto& e : h.soundEvents())
    if (e.kind == rt::SoundEvent::Play) plays.emplace_back(e.className, e.loops);
  EXPECT_EQ(plays, (std::vector<std::pair<std::string, int>>{{"putPlace", 2}}));

  // The door refuses an unselected key, and with nothing held does nothing.
  touchAll({"GOLV7fr1", "GOLV7fr11"});
  h.heard();
  touch("GOLV7fr12");
  EXPECT_EQ(view(), 12);
  EXPECT_TRUE(h.heard().empty());
}

// The cord's close-up shows its place empty once the cord is taken, also on a
// later visit; a touch there gives nothing again.
TEST_F(Level07, CordStaysTakenAndIsNotHandedOutTwice) {
  enter();
  takeCord();
  takeHook();
  makeTool(3);
  ASSERT_EQ(slot(5), 4);
  touch("GOLV7fr16");
  EXPECT_EQ(h.label(), "LV7fr16");
  EXPECT_EQ(clip("LV7noor").currentFrame(), 2);
  h.heard();
  touch("LV7noor");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(slot(3), 3);
}

// --- the code box ------------------------------------------------------------------------------------

TEST_F(Level07, PanelOpensAndClosesAndTheWheelsWrapWithTheirTwins) {
  toRoomTwoReady();
  touchAll({"GOLV7fr6", "GOLV7fr8"});
  for (const char* n : {"LV7nu1", "LV7nu2", "LV7nu3", "LV7nu4", "LV7putNumber"}) EXPECT_FALSE(visible(n)) << n;
  EXPECT_TRUE(visible("LV7nu1_dup"));
  cannotTouch("LV7nu1");
  h.heard();
  touch("LV7kastike");
  EXPECT_TRUE(visible("LV7nu3"));
  touch("LV7kastike");
  EXPECT_EQ(h.heard(), (Sounds{"selectah", "selectah"}));

  touchTimes("LV7nu2", 9);
  EXPECT_EQ(clip("LV7nu2").currentFrame(), 10);
  EXPECT_EQ(clip("LV7nu2_dup").currentFrame(), 10);
  h.heard();
  touch("LV7nu2");
  EXPECT_EQ(h.heard(), (Sounds{"swis"}));
  EXPECT_EQ(clip("LV7nu2").currentFrame(), 1);
  EXPECT_EQ(clip("LV7nu2_dup").currentFrame(), 1);
  touchTimes("LV7nu3", 3);
  EXPECT_EQ(clip("LV7nu3_dup").currentFrame(), 4);
  EXPECT_EQ(clip("LV7nu1").currentFrame(), 1);

  touch("LV7putNumber");
  EXPECT_EQ(h.heard().back(), "valikItemBC");
  EXPECT_FALSE(visible("LV7nu3"));
  EXPECT_EQ(clip("LV7nu3").currentFrame(), 4);
  touch("LV7kastike");
  EXPECT_EQ(clip("LV7nu3").currentFrame(), 4);
}

// The code before the vase step opens nothing, on any frame; after the note
// is fished out, the same code opens the box.
TEST_F(Level07, TheCodeOpensTheBoxOnlyAfterTheVaseStep) {
  enter();
  takeHandle();
  fitHandle();
  touchAll({"GOLV7fr8", "LV7kastike"});
  setWheels(levels::Level07::boxCode);
  tick(10);
  EXPECT_EQ(view(), 9);
  EXPECT_TRUE(visible("LV7nu1"));

  touch("GOLV7fr1");
  takeHook();
  takeCord();
  makeTool(5);
  fishNote(5);
  toOpenPanel();
  h.heard();
  setWheels(levels::Level07::boxCode);
  EXPECT_EQ(view(), 10);
  EXPECT_EQ(h.heard().back(), "openChest");
}

// The watcher reads the wheels also while the panel is closed.
TEST_F(Level07, TheWatcherReadsTheWheelsWithThePanelClosed) {
  toRoomTwoReady();
  toOpenPanel();
  setWheels({6, 10, 4, 1});
  touch("LV7putNumber");
  ASSERT_EQ(view(), 9);
  clip("LV7nu4").gotoAndStop(9);
  tick();
  EXPECT_EQ(view(), 10);
}

// Opened again after the key was taken, the box shows itself empty.
TEST_F(Level07, SolvingAgainAfterTheKeyWasTakenShowsTheEmptyBox) {
  toRoomTwoReady();
  toOpenPanel();
  setWheels(levels::Level07::boxCode);
  touchAll({"GOLV7fr10", "GOLV7fr1"});
  ASSERT_TRUE(level().LV7item1);
  toOpenPanel();
  h.heard();
  setWheels(levels::Level07::boxCode);
  EXPECT_EQ(h.label(), "LV7fr10");
  EXPECT_EQ(h.frame(), 132);
  EXPECT_EQ(h.heard().back(), "openChest");
  EXPECT_EQ(slot(1), 2);
}

// --- clip classes -------------------------------------------------------------------------------------------

// The slots and the room's three still clips are of their library classes
// and stand on frame 1: set playing, each runs round to frame 1 and stops.
TEST_F(Level07, InstancesAreOfTheirLibraryClassesAndStandStillOnFrameOne) {
  auto standsOnFrameOne = [&](const std::string& path) {
    auto& c = clip(path);
    EXPECT_EQ(c.currentFrame(), 1) << path;
    EXPECT_FALSE(c.isPlaying()) << path;
    c.gotoAndPlay(2);
    h.tick(c.totalFrames());
    EXPECT_EQ(c.currentFrame(), 1) << path;
    EXPECT_FALSE(c.isPlaying()) << path;
  };
  enter();
  EXPECT_NE(h.find<levels::level07::asi1_7_128>(asi(1)), nullptr);
  EXPECT_NE(h.find<levels::level07::asi2_7_127>(asi(2)), nullptr);
  EXPECT_NE(h.find<levels::level07::asi3_7_129>(asi(3)), nullptr);
  EXPECT_NE(h.find<levels::level07::asi4_7_130>(asi(4)), nullptr);
  EXPECT_NE(h.find<levels::level07::asi5_7_126>(asi(5)), nullptr);
  EXPECT_EQ(h.find<levels::level07::asi4_7_130>(asi(4))->LV7valgus4().currentFrame(), 1);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_NE(h.find<levels::valgus_51>(asi(s) + ".LV7valgus" + std::to_string(s)), nullptr) << "slot " << s;
    standsOnFrameOne(asi(s));
  }
  touch("GOLV7fr3");
  EXPECT_NE(h.find<levels::level07::Symbol14_135>("LV7taldrik"), nullptr);
  tick(3);
  standsOnFrameOne("LV7taldrik");
  touchAll({"GOLV7fr1", "GOLV7fr15"});
  EXPECT_NE(h.find<levels::level07::fggf_134>("LV7maal"), nullptr);
  tick(3);
  standsOnFrameOne("LV7maal");
  touchAll({"GOLV7fr1", "GOLV7fr17"});
  EXPECT_NE(h.find<levels::level07::gggg_132>("LV7latern"), nullptr);
  tick(3);
  standsOnFrameOne("LV7latern");
}

}  // namespace
