// Level 8 through the game harness on the shared level fixture: the
// walk-through, the room states and their hotspots, the inventory with the
// remote and its volume panel, the fish tank, the television's wheels, the
// tiles, the small painting and the safe's keypad, the door, and leaving the
// level. The census also counts the remote panel's four listeners, which stay
// from the panel's first opening until the level is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "levels/level08/clips.hpp"
#include "levels/level08/level08.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace {

using Sounds = std::vector<std::string>;
using levelfix::Census;
using L8 = levels::Level08;

Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    v[1] = {{"GOLV8fr19", 1}, {"GOLV8fr16", 1}, {"GOLV8fr14", 1}, {"GOLV8fr13", 1},
            {"GOLV8fr9", 1},  {"GOLV8fr8", 1},  {"GOLV8fr6", 1},  {"GOLV8fr4", 1}};
    v[2] = v[1];
    v[3] = v[1];
    v[4] = {{"GOLV8fr19", 1}};
    for (int k : {6, 8, 9, 10, 11, 13, 16, 19, 21}) v[k] = {{"GOLV8fr1", 1}};
    v[5] = {{"GOLV8fr1", 1}, {"GOLV8fr5", 1}};
    v[7] = {{"GOLV8fr1", 1}, {"GOLV8fr7", 1}};
    v[12] = {{"GOLV8fr1", 1}, {"GOLV8fr12", 1}};
    v[14] = {{"GOLV8fr1", 1}, {"LV8nu1", 1},       {"LV8nu2", 1},     {"LV8nu3", 1},
             {"LV8putNumber", 1}, {"LV8kastike", 1}, {"stage", 1}};
    v[15] = {{"GOLV8fr1", 1}, {"GOLV8fr15", 1}};
    v[17] = {{"GOLV8fr1", 1}, {"stage", 1}};
    for (int t = 1; t <= 12; ++t) v[17]["LV8pz" + std::to_string(t)] = 1;
    v[18] = {{"GOLV8fr1", 1}, {"GOLV8fr18", 1}};
    v[20] = {{"GOLV8fr1", 1}, {"GOLV8fr20", 1}};
    v[22] = {{"GOLV8fr1", 1}, {"LV8seif", 1}, {"stage", 1}, {"LV8maalike", 1}};
    for (const char* key : {"LV8nm0", "LV8nm1", "LV8nm2", "LV8nm3", "LV8nm4", "LV8nm5", "LV8nm6", "LV8nm7", "LV8nm8",
                            "LV8nm9", "LV8nmC", "LV8cSule", "LV8cTagasi"})
      v[22][std::string("LV8kalkulaator.") + key] = 1;
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level8() {
  levelfix::LevelSpec s;
  s.n = 8;
  s.firstFrame = 142;
  s.lastFrame = 163;
  s.prefixes = {"GOLV8", "LV8"};
  s.viewListeners = viewListeners;
  return s;
}

class Level08Test : public levelfix::LevelTest {
 protected:
  Level08Test() : LevelTest(level8()) {}

  L8& level() { return dynamic_cast<L8&>(*h.mt().level(8)); }
  std::string text(const std::string& path) { return h.find<rt::TextField>(path)->text; }
  double rotation(int t) { return h.find("LV8pz" + std::to_string(t))->rotation; }

  /// The remote's panel is wired from its first opening to the end of the
  /// visit: slot 2 reaches frame 4 only by opening it, and starts every visit
  /// empty.
  void adjustCensus(Census& own, bool) override {
    if (slot(2) <= 2) panelWired_ = false;
    if (slot(2) >= 4) panelWired_ = true;
    if (panelWired_)
      for (const char* p : {"LV8asi2_close", "LV8pult.LV8pultNupp", "LV8pult.LV8volMin", "LV8pult.LV8volPlus"})
        own[p] += 1;
  }

  // --- routes of the walk-through, from and back to a room view ------------------------------
  void takeBulb() { touchAll({"GOLV8fr6", "GOLV8fr7", "GOLV8fr1"}); }
  void takeBatteries() { touchAll({"GOLV8fr14", "GOLV8fr15", "GOLV8fr1"}); }
  /// The bulb into the lamp: room state 2.
  void lightLamp() { touchAll({"GOLV8fr4", "LV8asi3", "GOLV8fr5", "GOLV8fr1"}); }
  /// Each wheel of the television to frame f from frame 1.
  void setWheels(int f1, int f2, int f3) {
    touchTimes("LV8nu1", f1 - 1);
    touchTimes("LV8nu2", f2 - 1);
    touchTimes("LV8nu3", f3 - 1);
  }
  void switchTvOn() {
    touchAll({"GOLV8fr13", "LV8kastike"});
    setWheels(L8::tvCode[0], L8::tvCode[1], L8::tvCode[2]);
    touch("GOLV8fr1");
  }
  /// From view 17: every tile upright (the last touch moves on to view 22).
  void turnTilesUpright() {
    for (int t = 1; t <= 12; ++t) {
      const double r = L8::tileStart[t - 1];
      touchTimes("LV8pz" + std::to_string(t), r == 180 ? 2 : r == 90 ? 3 : 1);
    }
  }
  void type(const std::string& digits) {
    for (char d : digits) touch(std::string("LV8kalkulaator.LV8nm") + d);
  }
  /// From view 22: the keypad opened and the code typed.
  void openSafe() {
    touch("LV8seif");
    type(L8::safeCode);
  }
  /// From the start to room state 2 with the remote (no batteries) in slot 2
  /// and the batteries in slot 4.
  void toRemote() {
    enter();
    takeBulb();
    takeBatteries();
    lightLamp();
    switchTvOn();
    touch("GOLV8fr16");
    turnTilesUpright();
    openSafe();
    touchAll({"GOLV8fr18", "GOLV8fr1"});
  }
  /// The same, with the batteries in the remote.
  void toWorkingRemote() {
    toRemote();
    touchAll({"LV8asi4", "LV8asi2"});
  }
  void volumeUp(int n) { touchTimes("LV8pult.LV8volPlus", n); }

 private:
  bool panelWired_ = false;
};

class Level08 : public Level08Test {};

TEST_F(Level08, WalkThroughToLevel9) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv8");
  EXPECT_EQ(publisher::gameconfig::levelnum, 8);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 8 OLEMAS"), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_FALSE(visible("LV8pult"));
  EXPECT_FALSE(visible("LV8asi2_close"));
  h.heard();

  // The bulb on the right, the batteries by the flower pot, the bulb into the lamp.
  touchAll({"GOLV8fr6", "GOLV8fr7"});
  EXPECT_EQ(h.frame(), 149);
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "collectItem"}));
  EXPECT_EQ(slot(3), 2);
  touch("GOLV8fr1");
  takeBatteries();
  EXPECT_EQ(slot(4), 2);
  touchAll({"GOLV8fr4", "LV8asi3"});
  h.heard();
  touch("GOLV8fr5");
  EXPECT_EQ(h.label(), "LV8fr5");
  EXPECT_EQ(h.heard(), (Sounds{"putPlace"}));
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(light(3), 1);
  EXPECT_NE(h.find("LV8lambike")->description.find("1 9 2"), std::string::npos);
  touch("GOLV8fr1");
  EXPECT_EQ(h.label(), "LV8fr1");

  // 192 under the television switches it on; its screen shows the safe's code.
  touchAll({"GOLV8fr13", "LV8kastike"});
  h.heard();
  setWheels(2, 10, 3);
  EXPECT_TRUE(level().LV8onoff);
  EXPECT_EQ(h.heard().back(), "compComp");
  EXPECT_NE(clip("LV8screen").frameText().find(L8::safeCode), std::string::npos);
  touch("GOLV8fr1");
  EXPECT_EQ(clip("LV8screen_big").currentFrame(), 2);

  // The painting's tiles upright: the safe behind it.
  touch("GOLV8fr16");
  EXPECT_EQ(h.label(), "LV8fr16");
  turnTilesUpright();
  EXPECT_EQ(h.label(), "LV8fr21");
  EXPECT_EQ(clip("LV8maalike").currentFrame(), 2);

  // The code opens the safe: the remote.
  openSafe();
  EXPECT_EQ(h.label(), "LV8fr17");
  touch("GOLV8fr18");
  EXPECT_EQ(h.label(), "LV8fr18");
  EXPECT_EQ(slot(2), 2);
  touch("GOLV8fr1");
  EXPECT_EQ(h.label(), "LV8fr1");

  // The batteries into the remote; the volume past 99 shatters the fish tank.
  touchAll({"LV8asi4", "LV8asi2", "LV8asi2"});
  EXPECT_TRUE(visible("LV8pult"));
  EXPECT_EQ(text("LV8pult.LV8volume"), "63");
  volumeUp(36);
  EXPECT_EQ(text("LV8pult.LV8volume"), "99");
  h.heard();
  touch("LV8pult.LV8volPlus");
  EXPECT_EQ(h.heard(), (Sounds{"shatter", "waterRush", "tick"}));
  EXPECT_EQ(h.label(), "LV8fr2");
  EXPECT_EQ(slot(2), 5);

  // The key in the broken tank opens the door.
  touch("GOLV8fr9");
  EXPECT_EQ(h.label(), "LV8fr11");
  touch("GOLV8fr12");
  EXPECT_EQ(h.label(), "LV8fr12");
  EXPECT_EQ(slot(1), 2);
  touchAll({"GOLV8fr1", "GOLV8fr19", "LV8asi1"});
  h.heard();
  touch("GOLV8fr20");
  EXPECT_EQ(h.frame(), 162);
  EXPECT_EQ(h.heard(), (Sounds{"keyPut"}));
  EXPECT_EQ(slot(1), 4);
  touch("GOLV8fr1");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  EXPECT_EQ(h.label(), "LV8fr3");
  touch("GOLV8fr19");
  EXPECT_EQ(h.heard().front(), "levComp");
  EXPECT_EQ(h.label(), "lefkalv9");
  EXPECT_FALSE(level().kasInstallitud);
}

TEST_F(Level08, BackToTheDarkRoomDoesNotInstallAgain) {
  enter();
  takeBulb();
  h.trace();
  touchAll({"GOLV8fr8", "GOLV8fr1"});
  EXPECT_EQ(h.label(), "lefkalv8");
  EXPECT_TRUE(h.trace().empty());
  EXPECT_TRUE(level().LV8item3);
  EXPECT_EQ(slot(3), 2);
  // Still one listener per slot (the census), and the slot still selects.
  h.heard();
  touch("LV8asi3");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
}

// Every room hotspot in the three room states, and the back button of the
// view it opens.
TEST_F(Level08, RoomHotspotsAndBackButtonsInEveryState) {
  struct Go {
    int K;
    int frame;
  };
  auto tour = [&](const char* roomLabel, std::vector<Go> gos) {
    SCOPED_TRACE(roomLabel);
    ASSERT_EQ(h.label(), roomLabel);
    for (const Go& g : gos) {
      h.heard();
      touch("GOLV8fr" + std::to_string(g.K));
      EXPECT_EQ(h.frame(), g.frame) << "K " << g.K;
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
      touch("GOLV8fr1");
      EXPECT_EQ(h.label(), roomLabel) << "back from K " << g.K;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour("lefkalv8", {{4, 146}, {6, 148}, {8, 150}, {9, 151}, {13, 155}, {14, 156}, {16, 158}, {19, 161}});
  takeBulb();
  takeBatteries();
  lightLamp();
  tour("LV8fr1", {{4, 147}, {6, 149}, {8, 150}, {9, 152}, {13, 155}, {14, 157}, {16, 158}, {19, 161}});
  switchTvOn();
  touch("GOLV8fr16");
  turnTilesUpright();
  openSafe();
  touchAll({"GOLV8fr18", "GOLV8fr1", "LV8asi4", "LV8asi2", "LV8asi2"});
  volumeUp(37);
  tour("LV8fr2", {{4, 147}, {6, 149}, {8, 150}, {9, 153}, {13, 155}, {14, 157}, {16, 163}, {19, 161}});
  touchAll({"GOLV8fr9", "GOLV8fr12", "GOLV8fr1"});
  tour("LV8fr2", {{9, 154}});
  // Room state 4 is reached only from the unlocked door, and leads only out.
  touchAll({"GOLV8fr19", "LV8asi1", "GOLV8fr20", "GOLV8fr1"});
  EXPECT_EQ(h.label(), "LV8fr3");
  EXPECT_EQ(clip("LV8painting").currentFrame(), 2);
  EXPECT_EQ(clip("LV8screen_big").currentFrame(), 2);
  for (int K : {4, 6, 8, 9, 13, 14, 16}) cannotTouch("GOLV8fr" + std::to_string(K));
}

TEST_F(Level08, SlotsSelectOnlyTheirItem) {
  enter();
  h.heard();
  for (int s = 1; s <= 5; ++s) touch("LV8asi" + std::to_string(s));
  EXPECT_TRUE(h.heard().empty());
  takeBulb();
  takeBatteries();
  h.heard();
  touch("LV8asi3");
  touch("LV8asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItem"}));
  EXPECT_EQ(selected(), 4);
  // An empty slot keeps the selection.
  touch("LV8asi5");
  EXPECT_EQ(selected(), 4);
  touch("LV8asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_EQ(selected(), 0);
  // The lamp takes nothing but the selected bulb.
  touch("GOLV8fr4");
  h.heard();
  touch("GOLV8fr5");
  EXPECT_EQ(h.frame(), 146);
  touch("LV8asi4");
  touch("GOLV8fr5");
  EXPECT_EQ(h.frame(), 146);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_FALSE(level().LV8lamp);
  // A spent slot does nothing.
  touchAll({"LV8asi3", "GOLV8fr5"});
  h.heard();
  touch("LV8asi3");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 0);
}

// A pick-up's sparkle shows over the slot it fills, on the stage.
TEST_F(Level08, SparkleShowsOverItsSlot) {
  enter();
  touchAll({"GOLV8fr6", "GOLV8fr7"});
  const auto& sparkle = *h.mt().effektne;
  EXPECT_EQ(sparkle.parent(), h.find("LV8kogum"));
  EXPECT_EQ(sparkle.stageX(), h.find("LV8asi3")->stageX());
  EXPECT_EQ(sparkle.stageY(), h.find("LV8asi3")->stageY());
}

TEST_F(Level08, BatteriesGoIntoTheRemoteOnlyWhenSelectedFirst) {
  toRemote();
  // The remote selected, the batteries touched: the selection moves.
  touch("LV8asi2");
  h.heard();
  touch("LV8asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 4);
  EXPECT_EQ(slot(2), 2);
  // Then the remote: the batteries go in.
  touch("LV8asi2");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(4), 4);
  EXPECT_EQ(slot(2), 3);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(h.mt().effektne->parent(), h.find("LV8kogum"));
  EXPECT_EQ(h.mt().effektne->x, h.find("LV8asi2")->x);
  EXPECT_EQ(h.mt().effektne->y, h.find("LV8asi2")->y);
  EXPECT_FALSE(visible("LV8pult"));

  // The next touch opens the panel; touching the remote again does nothing.
  touch("LV8asi2");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(selected(), 2);
  EXPECT_TRUE(visible("LV8pult"));
  EXPECT_TRUE(visible("LV8asi2_close"));
  EXPECT_EQ(text("LV8pult.LV8volume"), "63");
  touch("LV8asi2");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(slot(2), 4);
}

TEST_F(Level08, VolumePanelKeepsItsVolumeBetweenOpenings) {
  toWorkingRemote();
  touch("LV8asi2");
  h.heard();
  touch("LV8pult.LV8pultNupp");
  EXPECT_EQ(h.heard(), (Sounds{"tick"}));
  EXPECT_EQ(text("LV8pult.LV8volume"), "63");
  volumeUp(2);
  touchTimes("LV8pult.LV8volMin", 5);
  EXPECT_EQ(text("LV8pult.LV8volume"), "60");
  h.heard();
  touch("LV8asi2_close");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_FALSE(visible("LV8pult"));
  EXPECT_FALSE(visible("LV8asi2_close"));
  EXPECT_EQ(slot(2), 3);
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(level().LV8misVolume, 60);

  // Across views: opened again in a close-up, it shows where it was left.
  touch("GOLV8fr8");
  touch("LV8asi2");
  EXPECT_EQ(text("LV8pult.LV8volume"), "60");
  // At 0 the down button does nothing.
  touchTimes("LV8pult.LV8volMin", 60);
  h.heard();
  touch("LV8pult.LV8volMin");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(text("LV8pult.LV8volume"), "0");
  EXPECT_EQ(level().LV8misVolume, 0);
}

// The break moves on from room state 2 and from the lit fish tank only;
// elsewhere the view stays and the next back leads to room state 3.
struct BreakPlace {
  const char* via;  // room hotspot to the view the panel is used in ("" for the room)
  int frameAfter;
};
void PrintTo(const BreakPlace& p, std::ostream* os) { *os << (*p.via ? p.via : "the room"); }

class Level08Break : public Level08Test, public ::testing::WithParamInterface<BreakPlace> {};

TEST_P(Level08Break, TheFishTankBreaksAtTheThirtySeventhPress) {
  const auto [via, frameAfter] = GetParam();
  toWorkingRemote();
  if (*via) touch(via);
  touch("LV8asi2");
  volumeUp(36);
  EXPECT_FALSE(level().LV8akva);
  EXPECT_TRUE(visible("LV8pult"));
  h.heard();
  touch("LV8pult.LV8volPlus");
  EXPECT_EQ(h.heard(), (Sounds{"shatter", "waterRush", "tick"}));
  EXPECT_TRUE(level().LV8akva);
  EXPECT_EQ(level().LV8misVolume, 100);
  EXPECT_EQ(h.frame(), frameAfter);
  EXPECT_FALSE(visible("LV8pult"));
  EXPECT_FALSE(visible("LV8asi2_close"));
  EXPECT_EQ(slot(2), 5);
  EXPECT_EQ(selected(), 0);
  // The used-up remote opens nothing again.
  touch("LV8asi2");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_FALSE(visible("LV8pult"));
  if (h.frame() != 144) {
    touch("GOLV8fr1");
    EXPECT_EQ(h.label(), "LV8fr2");
  }
  touch("GOLV8fr9");
  EXPECT_EQ(h.label(), "LV8fr11");
}

INSTANTIATE_TEST_SUITE_P(Level08, Level08Break,
                         ::testing::Values(BreakPlace{"", 144}, BreakPlace{"GOLV8fr9", 153},
                                           BreakPlace{"GOLV8fr13", 155}, BreakPlace{"GOLV8fr8", 150}));

TEST_F(Level08, LeavingWithThePanelOpenStartsTheNextVisitAfresh) {
  toWorkingRemote();
  touch("LV8asi2");
  volumeUp(3);
  std::vector<std::shared_ptr<rt::DisplayObject>> panel;
  for (const char* p : {"LV8asi2_close", "LV8pult.LV8pultNupp", "LV8pult.LV8volMin", "LV8pult.LV8volPlus"})
    panel.push_back(h.find(p)->shared_from_this());
  touchAll({"optionsBut", "valikud.goTo"});
  EXPECT_EQ(h.label(), "menuScreen");
  EXPECT_FALSE(level().kasInstallitud);
  // The uninstall took the panel's listeners off.
  for (auto& o : panel) EXPECT_FALSE(o->hasEventListener(rt::MouseEvent::MOUSE_DOWN)) << o->name;
  enter();
  EXPECT_EQ(h.label(), "lefkalv8");
  EXPECT_FALSE(visible("LV8pult"));
  EXPECT_FALSE(visible("LV8asi2_close"));
  EXPECT_EQ(level().LV8misVolume, 63);
  EXPECT_FALSE(level().LV8lamp);
  EXPECT_FALSE(level().LV8onoff);
  EXPECT_FALSE(level().LV8maal);
  EXPECT_FALSE(level().LV8item2);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  EXPECT_EQ(selected(), 0);
}

// The television's panel: the wheels, their closer and the screen are clips,
// the opener a button.
TEST_F(Level08, TelevisionPanelPartsAreClipsAndTheOpenerAButton) {
  enter();
  touch("GOLV8fr13");
  for (const char* part : {"LV8nu1", "LV8nu2", "LV8nu3", "LV8putNumber", "LV8screen"})
    EXPECT_NE(h.find<rt::MovieClip>(part), nullptr) << part;
  EXPECT_NE(h.find<rt::SimpleButton>("LV8kastike"), nullptr);
}

TEST_F(Level08, TelevisionNeedsTheLampAndStartsOverUntilItIsOn) {
  enter();
  touch("GOLV8fr13");
  EXPECT_FALSE(visible("LV8nu1"));
  EXPECT_FALSE(visible("LV8putNumber"));
  EXPECT_EQ(text("LV8tele1"), "0");
  h.heard();
  touch("LV8kastike");
  EXPECT_EQ(h.heard(), (Sounds{"selectah"}));
  // Wheel 2 goes round: nine touches to 9, the tenth back to 0.
  touchTimes("LV8nu2", 9);
  EXPECT_EQ(clip("LV8nu2").currentFrame(), 10);
  EXPECT_EQ(text("LV8tele2"), "9");
  touch("LV8nu2");
  EXPECT_EQ(clip("LV8nu2").currentFrame(), 1);
  EXPECT_EQ(text("LV8tele2"), "0");
  // Closing and opening keeps the wheels.
  touch("LV8nu1");
  touch("LV8putNumber");
  EXPECT_FALSE(visible("LV8nu1"));
  touch("LV8kastike");
  EXPECT_EQ(clip("LV8nu1").currentFrame(), 2);
  EXPECT_EQ(text("LV8tele1"), "1");
  // The code in the dark switches nothing on.
  setWheels(1, 10, 3);
  tick(3);
  EXPECT_FALSE(level().LV8onoff);
  EXPECT_EQ(clip("LV8screen").currentFrame(), 1);
  touch("GOLV8fr1");
  takeBulb();
  lightLamp();
  // Entered again, the wheels and digits start over: the code is set again,
  // in any order, and taken on the next frame.
  touch("GOLV8fr13");
  EXPECT_EQ(clip("LV8nu2").currentFrame(), 1);
  EXPECT_EQ(text("LV8tele2"), "0");
  touch("LV8kastike");
  h.heard();
  touchTimes("LV8nu3", 2);
  touchTimes("LV8nu2", 9);
  EXPECT_FALSE(level().LV8onoff);
  touch("LV8nu1");
  EXPECT_TRUE(level().LV8onoff);
  Sounds heard = h.heard();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "compComp"), 1);
  EXPECT_EQ(clip("LV8screen").currentFrame(), 2);
  EXPECT_FALSE(visible("LV8nu1"));
  EXPECT_FALSE(visible("LV8putNumber"));
  // Once on, the panel opens no more, and every entry shows 1 9 2.
  touch("LV8kastike");
  tick(3);
  EXPECT_TRUE(h.heard().empty());
  EXPECT_FALSE(visible("LV8nu1"));
  touchAll({"GOLV8fr1", "GOLV8fr13"});
  EXPECT_EQ(text("LV8tele1"), "1");
  EXPECT_EQ(text("LV8tele2"), "9");
  EXPECT_EQ(text("LV8tele3"), "2");
  EXPECT_EQ(clip("LV8screen").currentFrame(), 2);
}

TEST_F(Level08, TilesTurnAQuarterAndStartOverOnEveryEntry) {
  enter();
  touch("GOLV8fr16");
  for (int t = 1; t <= 12; ++t) EXPECT_EQ(rotation(t), L8::tileStart[t - 1]) << "tile " << t;
  h.heard();
  // Tile 4 stands at 90: three touches upright, a fourth turns it on.
  for (double want : {180.0, -90.0, 0.0, 90.0}) {
    touch("LV8pz4");
    EXPECT_EQ(rotation(4), want);
  }
  EXPECT_EQ(h.heard(), Sounds(4, "scratch"));
  touchTimes("LV8pz1", 2);
  EXPECT_EQ(rotation(1), 0);
  touchAll({"GOLV8fr1", "GOLV8fr16"});
  EXPECT_EQ(rotation(1), 180);
  EXPECT_EQ(rotation(4), 90);
  EXPECT_FALSE(level().LV8maal);
}

TEST_F(Level08, UprightTilesMoveThePaintingAsideForGood) {
  enter();
  // In the dark, nothing else needed first.
  touch("GOLV8fr16");
  h.heard();
  turnTilesUpright();
  Sounds heard = h.heard();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "liiguta_midagi"), 1);
  EXPECT_EQ(heard.back(), "liiguta_midagi");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "scratch"), 24);
  EXPECT_TRUE(level().LV8maal);
  EXPECT_EQ(h.label(), "LV8fr21");
  // The small painting shows aside on this first entry only; it moves both ways.
  EXPECT_EQ(clip("LV8maalike").currentFrame(), 2);
  EXPECT_FALSE(level().LV8maal2);
  touch("LV8maalike");
  EXPECT_EQ(clip("LV8maalike").currentFrame(), 1);
  touch("LV8maalike");
  EXPECT_EQ(clip("LV8maalike").currentFrame(), 2);
  EXPECT_EQ(h.heard(), Sounds(2, "liiguta_midagi"));
  touch("GOLV8fr1");
  EXPECT_EQ(h.label(), "lefkalv8");
  EXPECT_EQ(clip("LV8painting").currentFrame(), 2);
  touch("GOLV8fr16");
  EXPECT_EQ(h.label(), "LV8fr21");
  EXPECT_EQ(clip("LV8maalike").currentFrame(), 1);
}

TEST_F(Level08, KeypadRefusesAFifthDigitAndOpensNothingWithTheTelevisionOff) {
  enter();
  touch("GOLV8fr16");
  turnTilesUpright();
  EXPECT_FALSE(visible("LV8kalkulaator"));
  h.heard();
  touch("LV8seif");
  EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus"}));
  // Deleting from the empty entry beeps and leaves it empty.
  touch("LV8kalkulaator.LV8nmC");
  EXPECT_EQ(h.heard(), (Sounds{"beep"}));
  EXPECT_EQ(text("LV8kalkulaator.LV8cArv"), "");
  type(L8::safeCode);
  tick(3);
  EXPECT_EQ(h.label(), "LV8fr21");
  EXPECT_EQ(text("LV8kalkulaator.LV8cArv"), L8::safeCode);
  h.heard();
  touch("LV8kalkulaator.LV8nm5");
  EXPECT_EQ(h.heard(), (Sounds{"negative"}));
  EXPECT_EQ(level().LV8vastus(), L8::safeCode);
  // Either close key empties the entry and the display.
  for (const char* close : {"LV8kalkulaator.LV8cSule", "LV8kalkulaator.LV8cTagasi"}) {
    touch(close);
    EXPECT_EQ(h.heard(), (Sounds{"puzzleVahetus"}));
    EXPECT_FALSE(visible("LV8kalkulaator"));
    EXPECT_EQ(text("LV8kalkulaator.LV8cArv"), "");
    EXPECT_EQ(level().LV8vastus(), "");
    touch("LV8seif");
    type("12");
    h.heard();
  }
}

TEST_F(Level08, SafeOpensOnTheFourthDigitWhileTheTelevisionIsOn) {
  enter();
  takeBulb();
  lightLamp();
  switchTvOn();
  touch("GOLV8fr16");
  turnTilesUpright();
  touch("LV8seif");
  // Three digits of the code open nothing; a wrong fourth is deleted.
  type("889");
  tick(3);
  EXPECT_EQ(h.label(), "LV8fr21");
  touchAll({"LV8kalkulaator.LV8nm1", "LV8kalkulaator.LV8nmC"});
  EXPECT_EQ(text("LV8kalkulaator.LV8cArv"), "889");
  h.heard();
  touch("LV8kalkulaator.LV8nm2");
  EXPECT_EQ(h.heard(), (Sounds{"beep", "safeDoor"}));
  EXPECT_EQ(h.label(), "LV8fr17");
  touch("GOLV8fr18");
  EXPECT_TRUE(level().LV8item2);
  // Entered again, the safe is shut, the entry empty; it opens onto the empty safe.
  touchAll({"GOLV8fr1", "GOLV8fr16"});
  EXPECT_EQ(h.label(), "LV8fr21");
  EXPECT_TRUE(h.find<rt::InteractiveObject>("LV8seif")->mouseEnabled);
  EXPECT_EQ(level().LV8vastus(), "");
  openSafe();
  EXPECT_EQ(h.label(), "LV8fr18");
}

// --- clip classes -------------------------------------------------------------------------------------------

// The slots, the television's wheels and screen and the small painting are
// of their library classes and stand on frame 1: set playing, each runs round
// to frame 1 and stops.
TEST_F(Level08, InstancesAreOfTheirLibraryClassesAndStandStillOnFrameOne) {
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
  namespace l8 = levels::level08;
  EXPECT_NE(h.find<l8::asi1_8_138>("LV8asi1"), nullptr);
  EXPECT_NE(h.find<l8::asi2_8_140>("LV8asi2"), nullptr);
  EXPECT_NE(h.find<l8::asi3_8_139>("LV8asi3"), nullptr);
  EXPECT_NE(h.find<l8::asi4_8_136>("LV8asi4"), nullptr);
  EXPECT_NE(h.find<l8::asi5_8_137>("LV8asi5"), nullptr);
  EXPECT_EQ(h.find<l8::asi2_8_140>("LV8asi2")->LV8valgus2().currentFrame(), 1);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_NE(h.find<levels::valgus_51>("LV8asi" + std::to_string(s) + ".LV8valgus" + std::to_string(s)), nullptr);
    EXPECT_EQ(light(s), 1) << "slot " << s;
    standsOnFrameOne("LV8asi" + std::to_string(s));
  }
  touch("GOLV8fr13");
  EXPECT_NE(h.find<l8::Symbol20copy_166>("LV8screen"), nullptr);
  standsOnFrameOne("LV8screen");
  for (int w = 1; w <= 3; ++w) {
    EXPECT_NE(h.find<l8::Symbol14copy_147>("LV8nu" + std::to_string(w)), nullptr);
    standsOnFrameOne("LV8nu" + std::to_string(w));
  }
  touch("GOLV8fr1");
  touch("GOLV8fr16");
  turnTilesUpright();
  touch("LV8maalike");
  EXPECT_NE(h.find<l8::pildu_163>("LV8maalike"), nullptr);
  standsOnFrameOne("LV8maalike");
}

}  // namespace
