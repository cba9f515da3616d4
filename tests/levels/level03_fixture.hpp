#pragma once
// Level 3 on the shared level fixture (level_fixture.hpp): its views'
// listeners, the routes of the walk-through and the mirror's strokes. The
// puzzle views' stage listeners (the computer's and the box's watchers, the
// mirror's five eraser listeners) count while their view is shown, except
// after the computer's watcher or the eraser has removed itself during this
// visit.
#include <initializer_list>
#include <map>
#include <string>

#include "levels/level03/level03.hpp"
#include "platform/bitmap.hpp"
#include "tests/levels/level_fixture.hpp"

namespace level3_test {

using levelfix::At;
using levelfix::Census;

/// The listeners each view of level 3 adds, by instance ("stage" for the
/// watchers and the eraser).
inline Census viewListeners(int k) {
  static const std::map<int, Census> views = [] {
    std::map<int, Census> v;
    v[1] = {{"GOLV3fr5", 1}, {"GOLV3fr7", 1}, {"GOLV3fr9", 1}, {"GOLV3fr10", 1},
            {"GOLV3fr13", 1}, {"GOLV3fr15", 1}, {"GOLV3fr2", 1}};
    v[2] = {{"GOLV3fr5", 1}, {"GOLV3fr7", 1}, {"GOLV3fr9", 1}, {"GOLV3fr10", 1}, {"GOLV3fr13", 1}, {"GOLV3fr15", 1}};
    v[3] = v[2];
    v[4] = {{"GOLV3fr5", 1}};
    v[5] = {{"GOLV3fr1", 1}, {"GOLV3fr6", 1}};
    v[6] = {{"GOLV3fr1", 1}};
    v[8] = {{"GOLV3fr1", 1}, {"LV3Num1", 1}, {"LV3Num2", 1}, {"LV3Num3", 1}, {"LV3Num4", 1},
            {"LV3putNumber", 1}, {"LV3arvuti", 1}, {"stage", 1}, {"GOLV3fr8", 1}};
    v[9] = {{"GOLV3fr1", 1}, {"stage", 5}};
    v[10] = {{"GOLV3fr1", 1}, {"GOLV3fr11", 1}};
    v[11] = {{"GOLV3fr1", 1}, {"GOLV3fr12", 1}};
    v[12] = {{"GOLV3fr1", 1}};
    v[13] = {{"GOLV3fr1", 1}, {"GOLV3fr14", 1}};
    v[14] = {{"GOLV3fr1", 1}};
    v[15] = {{"GOLV3fr1", 1}, {"LV3nu1", 1}, {"LV3nu2", 1}, {"LV3nu3", 1}, {"LV3nu4", 1},
             {"LV3putNumber2", 1}, {"LV3kastike", 1}, {"stage", 1}};
    v[16] = {{"GOLV3fr1", 1}, {"LV3votmeke", 1}};
    v[17] = {{"XGOLV3fr5", 1}, {"XGOLV3fr7", 1}, {"XGOLV3fr9", 1},
             {"XGOLV3fr10", 1}, {"XGOLV3fr13", 1}, {"XGOLV3fr15", 1}};
    return v;
  }();
  return views.at(k);
}

/// Level 3's frames (views 1 to 17 on frames 39 to 55) and instances.
inline levelfix::LevelSpec level3() {
  levelfix::LevelSpec s;
  s.n = 3;
  s.firstFrame = 39;
  s.lastFrame = 55;
  s.prefixes = {"GOLV3", "XGOLV3", "LV3", "maskee"};
  s.viewListeners = viewListeners;
  return s;
}

class Level3Test : public levelfix::LevelTest {
 protected:
  Level3Test() : LevelTest(level3()) {}

  // --- the mirror's strokes and the level's state -----------------------------------------------------
  /// A point of the mirror's layer, in its own pixels, as a stage point.
  static At layer(double x, double y) { return {levels::Level03::layerX + x, levels::Level03::layerY + y}; }

  levels::Level03& level() { return dynamic_cast<levels::Level03&>(*h.mt().level(3)); }
  levels::Eraser& eraser() { return level().eraser; }
  /// The room hotspot of the room view on screen ("GOLV3fr<K>", or its copy in view 17).
  std::string room(int K) { return (view() == 17 ? "XGOLV3fr" : "GOLV3fr") + std::to_string(K); }

  // --- routes of the walk-through ----------------------------------------------------------------------
  /// The hammer handle in the room (from view 1 to view 2).
  void takeHandle() { touch("GOLV3fr2"); }
  /// The hammer head beside the computer, and back to the room.
  void takeHead() { touchAll({room(7), "GOLV3fr8", "GOLV3fr1"}); }
  /// The two parts put together: the hammer lands in slot `into`.
  void makeHammer(int into = 3) { touchAll({"LV3asi" + std::to_string(into == 3 ? 5 : 3), "LV3asi" + std::to_string(into)}); }
  /// The glass broken with the hammer in slot `in` (from a room view to view 11).
  void breakGlass(int in = 3) { touchAll({room(10), "LV3asi" + std::to_string(in), "GOLV3fr11"}); }
  /// The cleaner, from view 11, then back to the room (view 17).
  void takeCleaner() { touchAll({"GOLV3fr12", "GOLV3fr1"}); }
  void takeRag() { touchAll({room(13), "GOLV3fr14", "GOLV3fr1"}); }
  /// The cleaner and the rag combined: the soaked rag lands in slot `into`.
  void soakRag(int into = 4) { touchAll({"LV3asi" + std::to_string(into == 4 ? 2 : 4), "LV3asi" + std::to_string(into)}); }
  /// From the start to room view 17 with the soaked rag in slot `rag` and
  /// the hammer spent.
  void toSoakedRag(int rag = 4) {
    enter();
    soakedRagRoute(rag);
  }
  /// The same from room view 1, the level just entered.
  void soakedRagRoute(int rag = 4) {
    takeHandle();
    takeHead();
    makeHammer();
    breakGlass();
    takeCleaner();
    takeRag();
    soakRag(rag);
  }
  /// The soaked rag is selected (slot 2 or 4 on frame 3, its highlight on).
  bool ragSelected() { return (slot(2) == 3 && light(2) == 2) || (slot(4) == 3 && light(4) == 2); }
  /// One stroke across the layer and the move that detects it: the mirror clean.
  void wipeAcross() { rub({layer(25, 25), layer(184, 184), layer(184, 184)}); }
  /// From the start to a clean mirror, back in room view 17.
  void toCleanMirror() {
    toSoakedRag();
    touchAll({room(9), "LV3asi4"});
    wipeAcross();
    touch("GOLV3fr1");
  }
  /// Steps a wheel to frame f from frame 1.
  void setWheel(const std::string& wheel, int f) { touchTimes(wheel, f - 1); }
  /// From a room view: the computer's code entered, the computer answers.
  void enterComputerCode() {
    touchAll({room(7), "LV3arvuti"});
    for (int w = 0; w < 4; ++w) setWheel("LV3Num" + std::to_string(w + 1), levels::Level03::computerCode[w]);
  }
  void enterBoxCode() {
    for (int w = 0; w < 4; ++w) setWheel("LV3nu" + std::to_string(w + 1), levels::Level03::boxCode[w]);
  }

  /// The computer's watcher and the eraser, removed during this visit,
  /// no longer count.
  void adjustCensus(Census& own, bool entered) override {
    if (entered) {
      answeredAtEntry_ = level().LV3arvutiKood;
      erasedAtEntry_ = level().erased;
    }
    if (view() == 8 && level().LV3arvutiKood && !answeredAtEntry_) own.erase("stage");
    if (view() == 9 && level().erased && !erasedAtEntry_) own.erase("stage");
  }

 private:
  bool answeredAtEntry_ = false;
  bool erasedAtEntry_ = false;
};

}  // namespace level3_test
