#pragma once
// Level 1 on the shared level fixture (level_fixture.hpp), linked alone: its
// views' listeners, the keypad, and the routes of the walk-through.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "levels/level01/level01.hpp"
#include "tests/levels/level_fixture.hpp"

namespace level_test {

using levelfix::Census;

/// The listeners each view of level 1 adds, by instance ("stage" for the
/// keypad's watcher).
inline Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    v[1] = {{"GOlv1fr4", 1}, {"GOlv1fr8", 1}, {"GOlv1fr11", 1}, {"GOlv1fr13", 1}};
    v[2] = v[1];
    v[3] = {{"GOlv1fr11", 1}};
    v[4] = {{"GOlv1fr5", 1}, {"GOlv1fr1", 1}};
    v[5] = {{"GOlv1fr1", 1}, {"GOlv1fr4_bk", 1}, {"seif", 1}, {"stage", 1}};
    for (const char* key : {"nm0", "nm1", "nm2", "nm3", "nm4", "nm5", "nm6", "nm7", "nm8", "nm9", "nmC", "cSule",
                            "cTagasi"})
      v[5][std::string("kalkulaator.") + key] = 1;
    v[6] = {{"GOlv1fr1", 1}, {"LV1voti1", 1}, {"GOlv1fr5_bk", 1}};
    v[7] = {{"GOlv1fr1", 1}, {"GOlv1fr6_bk", 1}};
    v[8] = {{"GOlv1fr1", 1}, {"GOlv1fr9", 1}};
    v[9] = {{"GOlv1fr1", 1}, {"GOlv1fr8_bk", 1}, {"GOlv1fr10", 1}};
    v[10] = {{"GOlv1fr1", 1}, {"GOlv1fr8_bk2", 1}};
    v[11] = {{"GOlv1fr1", 1}, {"GOlv1fr12", 1}};
    v[12] = {{"GOlv1fr1", 1}};
    v[13] = {{"GOlv1fr1", 1}, {"GOlv1fr14", 1}};
    v[14] = {{"GOlv1fr1", 1}, {"GOlv1fr15", 1}};
    v[15] = {{"GOlv1fr1", 1}};
    return v;
  }();
  return views.at(k);
}

/// Level 1's frames (views 1 to 15 on frames 4 to 18) and instances.
inline levelfix::LevelSpec level1() {
  levelfix::LevelSpec s;
  s.n = 1;
  s.firstFrame = 4;
  s.lastFrame = 18;
  s.prefixes = {"GOlv1", "LV1", "kalkulaator", "seif"};
  s.viewListeners = viewListeners;
  return s;
}

class Level1Test : public levelfix::LevelTest {
 protected:
  Level1Test() : LevelTest(level1(), levelOneOnly()) {}

  /// Level 1 linked alone, so that what follows its exit is nobody's.
  static escape_test::HarnessOptions levelOneOnly() {
    escape_test::HarnessOptions o;
    std::vector<std::unique_ptr<shell::Level>> levels;
    levels.push_back(std::make_unique<levels::Level01>());
    o.levels = std::move(levels);
    return o;
  }

  /// Types digits on the keypad.
  void type(const std::string& digits) {
    for (char c : digits) touch(c == 'C' ? "kalkulaator.nmC" : std::string("kalkulaator.nm") + c);
  }
  std::string display() { return h.find<rt::TextField>("kalkulaator.cArv")->text; }
  bool panelShown() { return h.find("kalkulaator")->visible; }
  levels::Level01& level() { return dynamic_cast<levels::Level01&>(*h.mt().level(1)); }

  // --- routes of the walk-through, from a room view back to a room view -----------
  void takeApple() { touchAll({"GOlv1fr8", "GOlv1fr9", "GOlv1fr10", "GOlv1fr1"}); }
  void appleOnScales() { touchAll({"GOlv1fr13", "LV1asi2", "GOlv1fr14", "GOlv1fr1"}); }
  void takeNote() { touchAll({"GOlv1fr13", "GOlv1fr15", "GOlv1fr1"}); }
  /// Into the safe's view with the keypad open.
  void toKeypad() { touchAll({"GOlv1fr4", "GOlv1fr5", "seif"}); }
  /// From the start to the safe opened with the key inside (view 6).
  void toOpenSafe() {
    enter();
    takeApple();
    appleOnScales();
    takeNote();
    toKeypad();
    type(levels::Level01::safeCode);
  }
};

}  // namespace level_test
