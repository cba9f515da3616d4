// Level 2, the bathroom, through the game harness on the shared level
// fixture: views and their listeners, the room state, the life cycle, the
// inventory, the wash basin and the cistern's screws with their watcher.
// Beside the census after every touch, the level's own record of what each
// view added must hold only the listeners of the view shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "levels/level02/clips.hpp"
#include "levels/level02/level02.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level_fixture.hpp"

namespace level2_test {
namespace {

using levelfix::Census;
using Sounds = std::vector<std::string>;

/// The listeners each view of level 2 adds, by instance ("stage" for the
/// cistern's watcher).
Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    v[1] = {{"GOLV2fr4", 1}, {"GOLV2fr7", 1}, {"GOLV2fr9", 1}, {"GOLV2fr11", 1}, {"GOLV2fr14", 1}, {"GOLV2fr17", 1}};
    v[2] = v[1];
    v[3] = {{"GOLV2fr7", 1}};
    v[4] = {{"GOLV2fr1", 1}, {"GOLV2fr5", 1}};
    v[5] = {{"GOLV2fr1", 1}, {"GOLV2fr6", 1}};
    v[6] = {{"GOLV2fr1", 1}, {"GOLV2fr20", 1}};
    v[7] = {{"GOLV2fr1", 1}, {"GOLV2fr8", 1}};
    v[8] = {{"GOLV2fr1", 1}};
    v[9] = {{"GOLV2fr1", 1}, {"GOLV2fr10", 1}};
    v[10] = {{"GOLV2fr1", 1}};
    v[11] = {{"GOLV2fr1", 1}, {"GOLV2fr12", 1}};
    v[12] = {{"GOLV2fr1", 1}, {"GOLV2fr13", 1}, {"GOLV2fr11_bk", 1}};
    v[13] = {{"GOLV2fr1", 1}, {"GOLV2fr11_bk2", 1}};
    v[14] = {{"LV2kr1", 1}, {"LV2kr2", 1}, {"LV2kr3", 1}, {"LV2kr4", 1}, {"GOLV2fr1", 1}, {"stage", 1}};
    v[15] = {{"GOLV2fr1", 1}, {"GOLV2fr16", 1}};
    v[16] = {{"GOLV2fr1", 1}};
    v[17] = {{"GOLV2fr1", 1}, {"GOLV2fr18", 1}};
    v[18] = {{"GOLV2fr1", 1}, {"GOLV2fr19", 1}};
    v[19] = {{"GOLV2fr1", 1}};
    v[20] = {{"GOLV2fr1", 1}};
    return v;
  }();
  return views.at(k);
}

levelfix::LevelSpec level2() {
  levelfix::LevelSpec s;
  s.n = 2;
  s.firstFrame = 19;
  s.lastFrame = 38;
  s.prefixes = {"GOLV2", "LV2"};
  s.viewListeners = viewListeners;
  return s;
}

class Level2 : public levelfix::LevelTest {
 protected:
  Level2() : LevelTest(level2()) {}

  /// Through the level select into level 2.
  void enter() { touchAll({"levButton", "levels.lv2"}); }
  /// Touches without letting a frame pass (no watcher runs in between).
  void touchNoTick(const std::string& path) {
    EXPECT_EQ(h.runtime().touch(path), rt::TouchResult::Ok) << "touch " << path << " on frame " << h.frame();
    checkCensus("touch " + path + " (no tick)");
  }

  levels::Level02& level() { return dynamic_cast<levels::Level02&>(*h.mt().level(2)); }
  /// The sparkles on the bar.
  std::vector<shell::siuh*> sparkles() {
    std::vector<shell::siuh*> out;
    for (const auto& c : clip("LV2kogum").children())
      if (auto* s = dynamic_cast<shell::siuh*>(c.get())) out.push_back(s);
    return out;
  }
  /// The sounds played since the last look, with their loop counts.
  std::vector<std::pair<std::string, int>> heardLoops() {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& e : h.soundEvents())
      if (e.kind == rt::SoundEvent::Play) out.emplace_back(e.className, e.loops);
    return out;
  }

  // --- routes of the walk-through, from a room view back to a room view -----------------
  void takePlunger() { touchAll({"GOLV2fr11", "GOLV2fr12", "GOLV2fr13", "GOLV2fr1"}); }
  void takeScrewdriver() { touchAll({"GOLV2fr9", "LV2asi5", "GOLV2fr10", "GOLV2fr10", "GOLV2fr1"}); }
  void takeKnife() {
    touchAll({"GOLV2fr14", "LV2asi3", "LV2kr1", "LV2kr2", "LV2kr3", "LV2kr4", "GOLV2fr16", "GOLV2fr1"});
  }
  void takeHandle() { touchAll({"GOLV2fr17", "LV2asi4", "GOLV2fr18", "GOLV2fr19", "GOLV2fr1"}); }
  void fitHandle() { touchAll({"GOLV2fr4", "LV2asi2", "GOLV2fr5", "GOLV2fr1"}); }
  void takeKey() { touchAll({"GOLV2fr4", "GOLV2fr6", "GOLV2fr20", "GOLV2fr1"}); }
  void keyInDoor() { touchAll({"GOLV2fr7", "LV2asi1", "GOLV2fr8", "GOLV2fr1"}); }
  /// From the menu to the room with every item but the key used (view 2).
  void toRunningBath() {
    enter();
    takePlunger();
    takeScrewdriver();
    takeKnife();
    takeHandle();
    fitHandle();
  }

  /// The level's own record of what each view's frame script added: only the
  /// view shown has any (a clean-up that missed its view leaves them there).
  void checkLevel(const std::string& after) override {
    for (int k = 1; k <= 20; ++k) {
      size_t want = 0;
      if (k == view())
        for (const auto& [path, n] : viewListeners(k)) want += n;
      EXPECT_EQ(level().listenersOf(k), want) << "view " << k << "'s listeners after " << after;
    }
  }
};

// --- views and navigation ---------------------------------------------------------------

// Every view and every hotspot, failed uses among them: the census after each
// touch checks that only the view shown has listeners; the frames check where
// each touch leads.
TEST_F(Level2, WalkThroughEveryViewLeavesOnlyTheViewsListeners) {
  struct Move {
    const char* touch;
    int frame;
  };
  enter();
  ASSERT_EQ(h.frame(), 19);
  const std::vector<Move> moves{
      // Room 1: the bath without a handle; the tap does nothing without one.
      {"GOLV2fr4", 22}, {"GOLV2fr5", 22}, {"GOLV2fr1", 19},
      // The door: the lock does nothing without the key.
      {"GOLV2fr7", 25}, {"GOLV2fr8", 25}, {"GOLV2fr1", 19},
      // The tile does nothing without the knife; the cistern's screws nothing
      // without the screwdriver.
      {"GOLV2fr17", 35}, {"GOLV2fr18", 35}, {"GOLV2fr1", 19},
      {"GOLV2fr14", 32}, {"LV2kr1", 32}, {"GOLV2fr1", 19},
      // The basin does nothing without the plunger.
      {"GOLV2fr9", 27}, {"GOLV2fr10", 27}, {"GOLV2fr1", 19},
      // The cabinet: open, close, open, take the plunger, close the empty one.
      {"GOLV2fr11", 29}, {"GOLV2fr12", 30}, {"GOLV2fr11_bk", 29}, {"GOLV2fr12", 30}, {"GOLV2fr13", 31},
      {"GOLV2fr11_bk2", 29}, {"GOLV2fr12", 31}, {"GOLV2fr1", 19},
      // The basin: drain it, leave, come back to the drained basin, take the screwdriver.
      {"GOLV2fr9", 27}, {"LV2asi5", 27}, {"GOLV2fr10", 27}, {"GOLV2fr1", 19}, {"GOLV2fr9", 27},
      {"GOLV2fr10", 28}, {"GOLV2fr1", 19}, {"GOLV2fr9", 28}, {"GOLV2fr1", 19},
      // The cistern: four screws, the watcher opens it, the knife.
      {"GOLV2fr14", 32}, {"LV2asi3", 32}, {"LV2kr2", 32}, {"LV2kr4", 32}, {"LV2kr1", 32}, {"LV2kr3", 33},
      {"GOLV2fr1", 19}, {"GOLV2fr14", 33}, {"GOLV2fr16", 34}, {"GOLV2fr1", 19}, {"GOLV2fr14", 34},
      {"GOLV2fr1", 19},
      // The tile: pry it off, take the handle.
      {"GOLV2fr17", 35}, {"LV2asi4", 35}, {"GOLV2fr18", 36}, {"GOLV2fr1", 19}, {"GOLV2fr17", 36},
      {"GOLV2fr19", 37}, {"GOLV2fr1", 19}, {"GOLV2fr17", 37}, {"GOLV2fr1", 19},
      // The handle on the tap: the room's second state.
      {"GOLV2fr4", 22}, {"LV2asi2", 22}, {"GOLV2fr5", 23}, {"GOLV2fr1", 20},
      // Every room hotspot of view 2.
      {"GOLV2fr4", 23}, {"GOLV2fr1", 20}, {"GOLV2fr9", 28}, {"GOLV2fr1", 20}, {"GOLV2fr11", 29},
      {"GOLV2fr1", 20}, {"GOLV2fr14", 34}, {"GOLV2fr1", 20}, {"GOLV2fr17", 37}, {"GOLV2fr1", 20},
      // The water, the key.
      {"GOLV2fr4", 23}, {"GOLV2fr6", 24}, {"GOLV2fr1", 20}, {"GOLV2fr4", 24}, {"GOLV2fr20", 38},
      {"GOLV2fr1", 20}, {"GOLV2fr4", 38}, {"GOLV2fr1", 20},
      // The door: the key in the lock, the exit room, out.
      {"GOLV2fr7", 25}, {"GOLV2fr8", 25}, {"LV2asi1", 25}, {"GOLV2fr8", 26}, {"GOLV2fr1", 21},
      {"GOLV2fr7", 39},
  };
  for (const Move& m : moves) {
    touch(m.touch);
    ASSERT_EQ(h.frame(), m.frame) << "after touching " << m.touch;
  }
  EXPECT_EQ(h.label(), "lefkalv3");
}

// Every label the handlers name sits on its view's frame; view 8 has none.
TEST_F(Level2, LabelsNameTheirViews) {
  auto& root = h.root();
  EXPECT_EQ(root.frameOfLabel("lefkalv2"), 19);
  for (int k = 2; k <= 20; ++k) {
    if (k == 8) continue;
    EXPECT_EQ(root.frameOfLabel("LV2fr" + std::to_string(k)), 18 + k) << "view " << k;
  }
}

// The back button of a close-up returns to the room of the state at the moment
// of the touch, with walkBak; the go handlers play walkPast.
TEST_F(Level2, BackButtonsReturnToTheRoomOfTheCurrentState) {
  enter();
  h.heard();
  for (const char* go : {"GOLV2fr4", "GOLV2fr7", "GOLV2fr9", "GOLV2fr11", "GOLV2fr14", "GOLV2fr17"}) {
    touch(go);
    EXPECT_EQ(h.heard(), (Sounds{"walkPast"})) << go;
    touch("GOLV2fr1");
    EXPECT_EQ(h.label(), "lefkalv2") << "back from " << go;
    EXPECT_EQ(h.heard(), (Sounds{"walkBak"})) << go;
  }
  takePlunger();
  takeScrewdriver();
  takeKnife();
  takeHandle();
  // Fitting the handle in view 4 moves on to view 5, whose back button already
  // leads to the second room.
  touchAll({"GOLV2fr4", "LV2asi2", "GOLV2fr5"});
  ASSERT_EQ(h.label(), "LV2fr5");
  touch("GOLV2fr1");
  EXPECT_EQ(h.label(), "LV2fr2");
  for (const char* go : {"GOLV2fr4", "GOLV2fr7", "GOLV2fr9", "GOLV2fr11", "GOLV2fr14", "GOLV2fr17"}) {
    touchAll({go, "GOLV2fr1"});
    EXPECT_EQ(h.label(), "LV2fr2") << "back from " << go;
  }
  // The cabinet's inner views and the bath's later ones lead back there too.
  touchAll({"GOLV2fr11", "GOLV2fr12", "GOLV2fr1"});
  EXPECT_EQ(h.label(), "LV2fr2");
  touchAll({"GOLV2fr4", "GOLV2fr6", "GOLV2fr1"});
  EXPECT_EQ(h.label(), "LV2fr2");
  touchAll({"GOLV2fr4", "GOLV2fr1"});  // the full bath with the key
  EXPECT_EQ(h.label(), "LV2fr2");
  touchAll({"GOLV2fr4", "GOLV2fr20", "GOLV2fr1"});  // the key out of the full bath
  touchAll({"GOLV2fr4", "GOLV2fr1"});  // the full bath without it
  EXPECT_EQ(h.label(), "LV2fr2");

  // The door with the key in the lock: always the exit room, the door heard opening.
  touchAll({"GOLV2fr7", "LV2asi1", "GOLV2fr8"});
  ASSERT_EQ(h.frame(), 26);
  h.heard();
  touch("GOLV2fr1");
  EXPECT_EQ(h.label(), "LV2fr3");
  EXPECT_EQ(h.heard(), (Sounds{"walkBak", "uksAvaneb"}));
}

// Each close-up group opens on the view of its current state.
TEST_F(Level2, CloseUpsOpenOnTheirCurrentState) {
  struct Case {
    const char* hotspot;
    const char* label;
  };
  auto expectOpens = [&](std::initializer_list<Case> cases, const char* when) {
    for (const Case& c : cases) {
      touch(c.hotspot);
      EXPECT_EQ(h.label(), c.label) << c.hotspot << " " << when;
      touch("GOLV2fr1");
    }
  };
  enter();
  expectOpens({{"GOLV2fr9", "LV2fr9"}, {"GOLV2fr14", "LV2fr14"}, {"GOLV2fr17", "LV2fr17"}}, "at the start");
  takePlunger();
  // The cabinet opens on its empty view once the plunger is out.
  touchAll({"GOLV2fr11", "GOLV2fr12"});
  EXPECT_EQ(h.label(), "LV2fr13");
  touch("GOLV2fr1");
  EXPECT_TRUE(level().LV2item5);
  EXPECT_TRUE(level().LV2pump);

  // Drained but the screwdriver still there: the basin's first view, drained.
  touchAll({"GOLV2fr9", "LV2asi5", "GOLV2fr10", "GOLV2fr1"});
  expectOpens({{"GOLV2fr9", "LV2fr9"}}, "drained");
  touchAll({"GOLV2fr9", "GOLV2fr10", "GOLV2fr1"});
  expectOpens({{"GOLV2fr9", "LV2fr10"}}, "with the screwdriver taken");

  touchAll({"GOLV2fr14", "LV2asi3", "LV2kr1", "LV2kr2", "LV2kr3", "LV2kr4", "GOLV2fr1"});
  expectOpens({{"GOLV2fr14", "LV2fr15"}}, "with the lid off");
  touchAll({"GOLV2fr14", "GOLV2fr16", "GOLV2fr1"});
  expectOpens({{"GOLV2fr14", "LV2fr16"}}, "with the knife taken");

  touchAll({"GOLV2fr17", "LV2asi4", "GOLV2fr18", "GOLV2fr1"});
  expectOpens({{"GOLV2fr17", "LV2fr18"}}, "with the tile off");
  touchAll({"GOLV2fr17", "GOLV2fr19", "GOLV2fr1"});
  expectOpens({{"GOLV2fr17", "LV2fr19"}}, "with the handle taken");

  // The bath from the first room is always the tap without its handle; from
  // the second room: dry, then full with the key, then full without it.
  fitHandle();
  expectOpens({{"GOLV2fr4", "LV2fr5"}}, "with the handle on");
  touchAll({"GOLV2fr4", "GOLV2fr6", "GOLV2fr1"});
  expectOpens({{"GOLV2fr4", "LV2fr6"}}, "full");
  touchAll({"GOLV2fr4", "GOLV2fr20", "GOLV2fr1"});  // the key out of the full bath
  expectOpens({{"GOLV2fr4", "LV2fr20"}}, "with the key taken");
}

// --- life cycle -----------------------------------------------------------------------------

TEST_F(Level2, InstallsOncePerVisitAndTheFirstViewAgainReinstallsNothing) {
  h.store("zozarede")->data.set("probe", 1);  // written, never flushed
  enter();
  auto lines = h.trace();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LEVEL 2 OLEMAS"), 1);
  EXPECT_EQ(publisher::gameconfig::levelnum, 2);
  EXPECT_TRUE(level().kasInstallitud);
  // Already open: the unlock step writes nothing.
  EXPECT_EQ(h.mt().numberOfButtons, 3);
  EXPECT_FALSE(h.storedOnDisk("zozarede").has("probe"));

  // Back to the first view from close-ups: no new install, the state stays,
  // and the census sees one listener per slot.
  takePlunger();
  touchAll({"GOLV2fr9", "LV2asi5", "GOLV2fr10", "GOLV2fr1"});
  lines = h.trace();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LEVEL 2 OLEMAS"), 0);
  EXPECT_TRUE(level().LV2pumbatud);
  EXPECT_EQ(slot(5), 4);
  EXPECT_FALSE(h.storedOnDisk("zozarede").has("probe"));
}

// Entered while the unlock mark is below it (as after level 1's exit), level 2
// records itself once, with a flush.
TEST_F(Level2, UnlockStepWritesAndFlushesOnFirstEntry) {
  touch("levButton");
  h.mt().numberOfButtons = 2;
  h.store("zozarede")->data.set("levelsUnlocked", 2);
  h.store("zozarede")->flush();
  touch("levels.lv2");
  ASSERT_EQ(view(), 1);
  EXPECT_EQ(h.mt().numberOfButtons, 3);
  EXPECT_EQ(h.storedOnDisk("zozarede").get("levelsUnlocked").toInt(), 3);
  h.store("zozarede")->data.set("probe", 1);
  touchAll({"GOLV2fr11", "GOLV2fr1"});
  EXPECT_FALSE(h.storedOnDisk("zozarede").has("probe"));
  EXPECT_EQ(h.mt().numberOfButtons, 3);
}

// The exit runs the exit room's clean-up and the uninstall before the jump;
// a later play of level 2 starts again from view 1 with everything reset.
TEST_F(Level2, TheExitLeavesForLevelThreeAndALaterPlayStartsAfresh) {
  toRunningBath();
  takeKey();
  keyInDoor();
  ASSERT_EQ(h.label(), "LV2fr3");
  h.heard();
  h.trace();
  std::vector<std::shared_ptr<rt::DisplayObject>> slots;
  for (int s = 1; s <= 5; ++s) slots.push_back(h.find("LV2asi" + std::to_string(s))->shared_from_this());
  touch("GOLV2fr7");
  EXPECT_EQ(h.label(), "lefkalv3");
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  auto lines = h.trace();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "contentevent_admob_fullscreen_show"), lines.end());
  EXPECT_FALSE(level().kasInstallitud);
  for (const auto& old : slots) EXPECT_FALSE(old->hasEventListener(rt::MouseEvent::MOUSE_DOWN)) << old->name;

  // Back to level 2 through the options panel and the level select.
  touchAll({"optionsBut", "valikud.levInside"});
  ASSERT_EQ(h.label(), "selectScreen");
  touch("levels.lv2");
  ASSERT_EQ(view(), 1);
  EXPECT_TRUE(level().kasInstallitud);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1) << "slot " << s;
    EXPECT_EQ(light(s), 1) << "slot " << s;
  }
  const auto& l = level();
  EXPECT_FALSE(l.LV2kraan || l.LV2votiSees || l.LV2pump || l.LV2pumbatud || l.LV2item1 || l.LV2item2 ||
               l.LV2item3 || l.LV2item4 || l.LV2item5 || l.LV2k1 || l.LV2k2 || l.LV2k3 || l.LV2k4 ||
               l.LV2vetsuKaas || l.LV2plaatMaas || l.LV2vesiVannis);
  touch("GOLV2fr4");
  EXPECT_EQ(h.label(), "LV2fr4");
}

// Leaving through the options panel from a plain view or from the cistern with
// its watcher on the stage, and playing again: the level starts from its reset
// state, the watcher is gone.
struct Leave {
  const char* button;
  const char* screen;
  bool fromCistern;
};
void PrintTo(const Leave& l, std::ostream* os) { *os << l.button << (l.fromCistern ? " from the cistern" : ""); }
class Level2Leave : public Level2, public ::testing::WithParamInterface<Leave> {};

TEST_P(Level2Leave, ASecondVisitStartsFromTheResetState) {
  const Leave& p = GetParam();
  enter();
  takePlunger();
  takeScrewdriver();
  touch("LV2asi3");
  if (p.fromCistern) touchAll({"GOLV2fr14", "LV2kr1", "LV2kr2"});
  ASSERT_EQ(clip("LV2kogum").numChildren(), 2u);
  touchAll({"optionsBut", p.button});
  EXPECT_EQ(h.label(), p.screen);
  EXPECT_FALSE(level().kasInstallitud);
  h.tick(3);
  checkCensus("ticks after leaving");

  if (std::string(p.screen) == "selectScreen") touch("levels.lv2");
  else enter();
  ASSERT_EQ(view(), 1);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1) << "slot " << s;
    EXPECT_EQ(light(s), 1) << "slot " << s;
  }
  EXPECT_TRUE(sparkles().empty());
  EXPECT_FALSE(level().LV2item3 || level().LV2pumbatud || level().LV2k1 || level().LV2k2);
  touch("GOLV2fr14");
  for (int N = 1; N <= 4; ++N) EXPECT_EQ(clip("LV2kr" + std::to_string(N)).currentFrame(), 1) << "screw " << N;
}

INSTANTIATE_TEST_SUITE_P(Panel, Level2Leave,
                         ::testing::Values(Leave{"valikud.goTo", "menuScreen", false},
                                           Leave{"valikud.levInside", "selectScreen", false},
                                           Leave{"valikud.goTo", "menuScreen", true},
                                           Leave{"valikud.levInside", "selectScreen", true}));

// --- inventory -----------------------------------------------------------------------------

TEST_F(Level2, SlotsSelectDeselectAndMoveTheSelection) {
  enter();
  takePlunger();
  takeScrewdriver();  // the plunger is spent, the screwdriver held
  h.heard();
  touch("LV2asi1");  // empty
  touch("LV2asi5");  // used up
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 0);

  touch("LV2asi3");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(selected(), 3);
  touch("LV2asi5");  // a used-up slot keeps the selection
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 3);
  touch("LV2asi3");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_EQ(selected(), 0);

  // The selection survives moves between views.
  touchAll({"LV2asi3", "GOLV2fr14", "GOLV2fr1"});
  EXPECT_EQ(selected(), 3);
}

// Every pick-up makes exactly one sparkle, at its slot's place on the bar, and
// plays collectItem once.
TEST_F(Level2, EachPickUpSparklesOnceAtItsSlot) {
  struct PickUp {
    std::vector<const char*> touches;  // from the room; the last one takes the item
    int slot;
  };
  enter();
  const std::vector<PickUp> pickUps{
      {{"GOLV2fr11", "GOLV2fr12", "GOLV2fr13"}, 5},
      {{"GOLV2fr1", "GOLV2fr9", "LV2asi5", "GOLV2fr10", "GOLV2fr10"}, 3},
      {{"GOLV2fr1", "GOLV2fr14", "LV2asi3", "LV2kr1", "LV2kr2", "LV2kr3", "LV2kr4", "GOLV2fr16"}, 4},
      {{"GOLV2fr1", "GOLV2fr17", "LV2asi4", "GOLV2fr18", "GOLV2fr19"}, 2},
      {{"GOLV2fr1", "GOLV2fr4", "LV2asi2", "GOLV2fr5", "GOLV2fr6", "GOLV2fr20"}, 1},
  };
  size_t count = 0;
  for (const PickUp& p : pickUps) {
    for (size_t i = 0; i + 1 < p.touches.size(); ++i) touch(p.touches[i]);
    h.heard();
    touch(p.touches.back());
    auto heard = h.heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "collectItem"), 1) << "slot " << p.slot;
    EXPECT_EQ(slot(p.slot), 2) << "slot " << p.slot;
    auto now = sparkles();
    ASSERT_EQ(now.size(), ++count) << "slot " << p.slot;
    auto& at = clip("LV2asi" + std::to_string(p.slot));
    EXPECT_EQ(now.back()->x, at.x) << "slot " << p.slot;
    EXPECT_EQ(now.back()->y, at.y) << "slot " << p.slot;
    EXPECT_EQ(h.mt().effektne.get(), now.back());
  }
  EXPECT_TRUE(level().LV2item1 && level().LV2item2 && level().LV2item3 && level().LV2item4 && level().LV2item5);
}

// --- the wash basin --------------------------------------------------------------------------

TEST_F(Level2, TheBasinDrainsWithThePlungerThenGivesTheScrewdriver) {
  enter();
  takePlunger();
  touch("GOLV2fr9");
  h.heard();
  touch("GOLV2fr10");  // nothing selected
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(clip("GOLV2fr10").currentFrame(), 1);
  EXPECT_FALSE(level().LV2pumbatud);

  touchAll({"LV2asi5"});
  h.heard();
  touch("GOLV2fr10");
  EXPECT_EQ(h.heard(), (Sounds{"pumpVesi"}));
  EXPECT_EQ(h.label(), "LV2fr9");  // the view stays
  EXPECT_EQ(clip("GOLV2fr10").currentFrame(), 2);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_TRUE(level().LV2pumbatud);
  EXPECT_FALSE(level().LV2item3);

  // The second touch needs no selection.
  touch("GOLV2fr10");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(h.frame(), 28);
  EXPECT_EQ(slot(3), 2);
  EXPECT_TRUE(level().LV2item3);
}

TEST_F(Level2, ADrainedBasinShowsDrainedWhenEnteredAgain) {
  enter();
  takePlunger();
  touchAll({"GOLV2fr9", "LV2asi5", "GOLV2fr10", "GOLV2fr1", "GOLV2fr9"});
  ASSERT_EQ(h.label(), "LV2fr9");
  EXPECT_EQ(clip("GOLV2fr10").currentFrame(), 2);
  touch("GOLV2fr10");
  EXPECT_EQ(h.frame(), 28);
  EXPECT_EQ(slot(3), 2);
}

// --- the cistern ---------------------------------------------------------------------------------

class Level2Screws : public Level2, public ::testing::WithParamInterface<std::vector<int>> {};

// Four touches in any order take the screws out, the screwdriver stays
// selected until the last; on the next frame the watcher spends it, plays
// concrMove and shows the open cistern.
TEST_P(Level2Screws, FourScrewsInAnyOrderOpenTheCistern) {
  enter();
  takePlunger();
  takeScrewdriver();
  touchAll({"GOLV2fr14", "LV2asi3"});
  const std::vector<int>& order = GetParam();
  for (size_t i = 0; i < order.size(); ++i) {
    const std::string screw = "LV2kr" + std::to_string(order[i]);
    h.heard();
    if (i + 1 < order.size()) {
      touch(screw);
      EXPECT_EQ(h.heard(), (Sounds{"kruviK"})) << screw;
      EXPECT_EQ(clip(screw).currentFrame(), 2) << screw;
      EXPECT_EQ(selected(), 3) << screw;
      EXPECT_EQ(h.frame(), 32);
      // A screw already out does nothing.
      touch(screw);
      EXPECT_TRUE(h.heard().empty()) << screw;
    } else {
      touchNoTick(screw);
      EXPECT_EQ(h.heard(), (Sounds{"kruviK"}));
      EXPECT_EQ(h.frame(), 32);
      EXPECT_EQ(selected(), 3);
      EXPECT_FALSE(level().LV2vetsuKaas);
      h.tick();
      checkCensus("the watcher's tick");
      EXPECT_EQ(h.heard(), (Sounds{"concrMove"}));
      EXPECT_EQ(h.label(), "LV2fr15");
      EXPECT_EQ(slot(3), 4);
      EXPECT_EQ(selected(), 0);
      EXPECT_TRUE(level().LV2vetsuKaas);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, Level2Screws,
                         ::testing::Values(std::vector<int>{1, 2, 3, 4}, std::vector<int>{4, 3, 2, 1},
                                           std::vector<int>{2, 4, 1, 3}));

TEST_F(Level2, AScrewDoesNothingWithoutTheScrewdriverSelected) {
  enter();
  takePlunger();
  takeScrewdriver();
  touch("GOLV2fr14");
  h.heard();
  touch("LV2kr1");  // nothing selected
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(clip("LV2kr1").currentFrame(), 1);
  EXPECT_FALSE(level().LV2k1);
  // Another item selected: still nothing. (Play never holds the knife while
  // the cistern is shut; the slot is set by hand.)
  clip("LV2asi4").gotoAndStop(2);
  touch("LV2asi4");
  ASSERT_EQ(selected(), 4);
  h.heard();
  touch("LV2kr2");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(clip("LV2kr2").currentFrame(), 1);
  EXPECT_FALSE(level().LV2k2);
  EXPECT_EQ(selected(), 4);
  h.tick(2);
  EXPECT_EQ(h.label(), "LV2fr14");
}

// Two screws out, the view left and entered again: those two show out, the
// screwdriver is still selected, and two more touches finish the job.
TEST_F(Level2, ScrewsAlreadyOutShowOutWhenTheCisternIsEnteredAgain) {
  enter();
  takePlunger();
  takeScrewdriver();
  touchAll({"GOLV2fr14", "LV2asi3", "LV2kr2", "LV2kr3", "GOLV2fr1", "GOLV2fr11", "GOLV2fr1", "GOLV2fr14"});
  ASSERT_EQ(h.label(), "LV2fr14");
  EXPECT_EQ(clip("LV2kr1").currentFrame(), 1);
  EXPECT_EQ(clip("LV2kr2").currentFrame(), 2);
  EXPECT_EQ(clip("LV2kr3").currentFrame(), 2);
  EXPECT_EQ(clip("LV2kr4").currentFrame(), 1);
  EXPECT_EQ(selected(), 3);
  touchAll({"LV2kr1", "LV2kr4"});
  EXPECT_EQ(h.label(), "LV2fr15");
  EXPECT_EQ(slot(3), 4);
}

// The fourth screw out and the view left before the watcher's tick: the lid
// comes off on the first tick after the cistern is entered again, whatever is
// selected by then.
TEST_F(Level2, AllScrewsOutBeforeTheWatcherRanOpensOnTheFirstTickAfterEntry) {
  enter();
  takePlunger();
  takeScrewdriver();
  touchAll({"GOLV2fr14", "LV2asi3", "LV2kr1", "LV2kr2", "LV2kr3"});
  touchNoTick("LV2kr4");
  touch("GOLV2fr1");  // the back button's clean-up takes the watcher away before it runs
  ASSERT_EQ(h.label(), "lefkalv2");
  EXPECT_FALSE(level().LV2vetsuKaas);
  EXPECT_EQ(slot(3), 2);
  touch("LV2asi3");  // deselected
  ASSERT_EQ(selected(), 0);
  h.heard();
  touchNoTick("GOLV2fr14");
  ASSERT_EQ(h.label(), "LV2fr14");
  for (int N = 1; N <= 4; ++N) EXPECT_EQ(clip("LV2kr" + std::to_string(N)).currentFrame(), 2) << "screw " << N;
  h.tick();
  checkCensus("the watcher's tick");
  EXPECT_EQ(h.label(), "LV2fr15");
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "concrMove"}));
  EXPECT_EQ(slot(3), 4);
}

// --- the tile, the tap, the door ----------------------------------------------------------------

TEST_F(Level2, TheKnifePriesTheTileOffWithATwiceLoopedSound) {
  enter();
  takePlunger();
  takeScrewdriver();
  takeKnife();
  touch("GOLV2fr17");
  heardLoops();
  touch("GOLV2fr18");  // nothing selected
  EXPECT_TRUE(heardLoops().empty());
  touchAll({"LV2asi4"});
  heardLoops();
  touch("GOLV2fr18");
  EXPECT_EQ(heardLoops(), (std::vector<std::pair<std::string, int>>{{"liiguta_midagi", 2}}));
  EXPECT_EQ(h.label(), "LV2fr18");
  EXPECT_EQ(slot(4), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_TRUE(level().LV2plaatMaas);
}

// The handle fits only in view 4 and only while selected; in view 5 the tap
// runs the water with no item at all.
TEST_F(Level2, TheHandleFitsTheTapAndTheTapRunsTheWater) {
  enter();
  takePlunger();
  takeScrewdriver();
  takeKnife();
  takeHandle();
  touch("GOLV2fr4");
  heardLoops();
  touch("GOLV2fr5");  // the handle not selected
  EXPECT_TRUE(heardLoops().empty());
  EXPECT_FALSE(level().LV2kraan);
  touchAll({"LV2asi2"});
  heardLoops();
  touch("GOLV2fr5");
  EXPECT_EQ(heardLoops(), (std::vector<std::pair<std::string, int>>{{"putPlace", 2}}));
  EXPECT_EQ(h.label(), "LV2fr5");
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_TRUE(level().LV2kraan);

  ASSERT_EQ(selected(), 0);
  touch("GOLV2fr6");
  EXPECT_EQ(heardLoops(), (std::vector<std::pair<std::string, int>>{{"waterVoolab", 1}}));
  EXPECT_EQ(h.label(), "LV2fr6");
  EXPECT_TRUE(level().LV2vesiVannis);
  touch("GOLV2fr20");
  EXPECT_EQ(heardLoops(), (std::vector<std::pair<std::string, int>>{{"collectItem", 1}}));
  EXPECT_EQ(h.label(), "LV2fr20");
  EXPECT_EQ(slot(1), 2);
}

// The lock takes the key only while it is selected; the used key's slot no
// longer reacts.
TEST_F(Level2, TheLockTakesTheKeyOnlyWhileSelected) {
  toRunningBath();
  takeKey();
  touch("GOLV2fr7");
  h.heard();
  touch("GOLV2fr8");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_FALSE(level().LV2votiSees);
  // Another item selected: still nothing. (Play never holds a second item
  // beside the key; the slot is set by hand.)
  clip("LV2asi4").gotoAndStop(2);
  touch("LV2asi4");
  h.heard();
  touch("GOLV2fr8");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(h.frame(), 25);
  EXPECT_EQ(selected(), 4);

  touch("LV2asi1");
  h.heard();
  touch("GOLV2fr8");
  EXPECT_EQ(h.heard(), (Sounds{"keyPut"}));
  EXPECT_EQ(h.frame(), 26);
  EXPECT_EQ(h.label(), "LV2fr7");  // view 8 carries no label of its own
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(selected(), 0);
  EXPECT_TRUE(level().LV2votiSees);
  touch("LV2asi1");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(selected(), 0);
}

// --- clip classes ------------------------------------------------------------------------------------

// The movie's level-2 instances are objects of their library classes, standing
// on frame 1 (the slots empty, their highlights off) with no call from level
// code; set playing, each runs round to its frame 1 and stops there.
TEST_F(Level2, InstancesAreOfTheirLibraryClassesAndStandStillOnFrameOne) {
  auto playsRoundToFrameOne = [&](const std::string& path) {
    auto& c = clip(path);
    c.gotoAndPlay(2);
    h.tick(c.totalFrames());
    EXPECT_EQ(c.currentFrame(), 1) << path;
    EXPECT_FALSE(c.isPlaying()) << path;
  };
  enter();
  EXPECT_NE(h.find<levels::level02::asi1_2_70>("LV2asi1"), nullptr);
  EXPECT_NE(h.find<levels::level02::asi2_2_69>("LV2asi2"), nullptr);
  EXPECT_NE(h.find<levels::level02::asi3_2_71>("LV2asi3"), nullptr);
  EXPECT_NE(h.find<levels::level02::asi4_2_67>("LV2asi4"), nullptr);
  EXPECT_NE(h.find<levels::level02::asi5_2_68>("LV2asi5"), nullptr);
  EXPECT_NE(h.find<levels::level02::kg_72>("LV2kogum"), nullptr);
  EXPECT_EQ(h.find<levels::level02::asi3_2_71>("LV2asi3")->LV2valgus3().currentFrame(), 1);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1) << "slot " << s;
    EXPECT_EQ(light(s), 1) << "slot " << s;
    EXPECT_NE(h.find<levels::valgus_51>("LV2asi" + std::to_string(s) + ".LV2valgus" + std::to_string(s)), nullptr);
    playsRoundToFrameOne("LV2asi" + std::to_string(s));
  }
  touch("GOLV2fr9");
  EXPECT_NE(h.find<levels::level02::bs_75>("GOLV2fr10"), nullptr);
  playsRoundToFrameOne("GOLV2fr10");
  touchAll({"GOLV2fr1", "GOLV2fr14"});
  for (int N = 1; N <= 4; ++N) {
    EXPECT_NE(h.find<levels::level02::sxdfg_74>("LV2kr" + std::to_string(N)), nullptr) << "screw " << N;
    playsRoundToFrameOne("LV2kr" + std::to_string(N));
  }
}

}  // namespace
}  // namespace level2_test
