#pragma once
// Playing one level through the game harness, with a listener census after
// every touch and pointer command: while one of the level's views is shown,
// exactly that view's listeners, the five slot listeners and the shell's may
// exist; anywhere else no listener of the level may remain.
//
// A level's test derives from LevelTest, gives the level's frames, its prefix
// and the listeners each view adds (by instance path, "stage" for watchers),
// and may adjust the expected census for listeners that remove themselves or
// add a check of its own beside the census.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/harness.hpp"

namespace levelfix {

using Census = std::map<std::string, size_t>;

struct LevelSpec {
  int n = 0;           // the level's number
  int firstFrame = 0;  // main-timeline frame of view k = 1
  int lastFrame = 0;
  /// Prefixes of the level's instance names ("LV4", "GOLV4", "XGOLV4").
  std::vector<std::string> prefixes;
  /// The listeners view k adds, by instance path ("stage" for the stage).
  std::function<Census(int k)> viewListeners;
};

/// Harness options with levels 1 to n open, so that the menu's Play enters level n.
inline escape_test::HarnessOptions unlocked(int n) {
  escape_test::HarnessOptions o;
  o.stores["zozarede"]["levelsUnlocked"] = rt::Value(n + 1);
  return o;
}

/// A point on the stage.
struct At {
  double x = 0, y = 0;
};

class LevelTest : public ::testing::Test {
 protected:
  /// Boots the game with levels 1 to spec.n open, so that the menu's Play
  /// enters level spec.n.
  explicit LevelTest(LevelSpec spec) : LevelTest(spec, unlocked(spec.n)) {}
  /// Boots the game as the options say (other levels linked, other stores).
  LevelTest(LevelSpec spec, escape_test::HarnessOptions options) : spec_(std::move(spec)), h(std::move(options)) {
    h.tick();  // frame 1 hands over to the main menu
    menuStage_ = h.listenerCensus()["stage"];
    h.heard();
    h.trace();
  }

  // --- input, each followed by one frame and the census --------------------------------------------
  /// The main menu's Play, into the level.
  void enter() { touch("playBut"); }
  void touch(const std::string& path) {
    EXPECT_EQ(h.touch(path), rt::TouchResult::Ok) << "touch " << path << " on frame " << h.frame();
    checkCensus("touch " + path);
  }
  void touchAll(std::initializer_list<std::string> paths) {
    for (const auto& p : paths) touch(p);
  }
  void touchTimes(const std::string& path, int n) {
    for (int i = 0; i < n; ++i) touch(path);
  }
  /// A touch that must not be possible (hidden, absent or untouchable).
  void cannotTouch(const std::string& path) {
    EXPECT_NE(h.touch(path), rt::TouchResult::Ok) << "touch " << path << " on frame " << h.frame();
    checkCensus("refused touch " + path);
  }
  void tick(int n = 1) {
    h.tick(n);
    checkCensus("tick");
  }
  void down(At p) { pointer("down", [&] { h.runtime().pointerDown(p.x, p.y); }); }
  void move(At p) { pointer("move", [&] { h.runtime().pointerMove(p.x, p.y); }); }
  void up() { pointer("up", [&] { h.runtime().pointerUp(); }); }
  void out() { pointer("out", [&] { h.runtime().pointerOut(); }); }
  void over() { pointer("over", [&] { h.runtime().pointerOver(); }); }
  /// A stroke: down at the first point, a move to each later one, up.
  void rub(std::initializer_list<At> path) {
    bool first = true;
    for (At p : path) {
      if (first) down(p);
      else move(p);
      first = false;
    }
    up();
  }

  // --- what is shown ---------------------------------------------------------------------------------
  /// The view on screen (k), or 0 outside the level.
  int view() { return h.frame() >= spec_.firstFrame && h.frame() <= spec_.lastFrame ? h.frame() - spec_.firstFrame + 1 : 0; }
  std::string prefix() const { return "LV" + std::to_string(spec_.n); }
  int slot(int s) { return clip(prefix() + "asi" + std::to_string(s)).currentFrame(); }
  int light(int s) {
    return clip(prefix() + "asi" + std::to_string(s) + "." + prefix() + "valgus" + std::to_string(s)).currentFrame();
  }
  /// The selected slot, 0 when none.
  int selected() {
    for (int s = 1; s <= 5; ++s)
      if (light(s) == 2) return s;
    return 0;
  }
  rt::MovieClip& clip(const std::string& path) {
    auto* c = h.find<rt::MovieClip>(path);
    if (!c) throw std::runtime_error("no clip " + path + " on frame " + std::to_string(h.frame()));
    return *c;
  }
  bool visible(const std::string& path) {
    auto* o = h.find(path);
    return o && o->visibleOnStage();
  }
  bool isLevelInstance(const std::string& path) const {
    for (const auto& p : spec_.prefixes)
      if (path.rfind(p, 0) == 0) return true;
    return false;
  }

  /// A level's own census rule on top of the view table: listeners that a
  /// watcher or a puzzle removed itself during this visit, say. `entered`
  /// is true right after the frame changed.
  virtual void adjustCensus(Census& /*own*/, bool /*entered*/) {}
  /// A level's own check beside the census, run with it after every input:
  /// the level's record of what each view added, say.
  virtual void checkLevel(const std::string& /*after*/) {}

  void checkCensus(const std::string& after) {
    checkLevel(after);
    bool entered = h.frame() != lastFrame_;
    lastFrame_ = h.frame();
    Census got = h.listenerCensus();
    if (view() == 0) {
      for (const auto& [path, n] : got) EXPECT_FALSE(isLevelInstance(path)) << path << " after " << after;
      EXPECT_EQ(got["stage"], menuStage_) << "stage listeners after " << after;
      return;
    }
    Census own = spec_.viewListeners(view());
    adjustCensus(own, entered);
    for (int s = 1; s <= 5; ++s) own[prefix() + "asi" + std::to_string(s)] += 1;
    if (!shell_) {
      // The first level view fixes the shell's share.
      Census rest = got;
      for (const auto& [path, n] : own) rest[path] -= std::min(rest[path], n);
      for (const auto& [path, n] : rest) ASSERT_FALSE(n > 0 && isLevelInstance(path)) << "stray " << path;
      ASSERT_EQ(rest["stage"], menuStage_) << "stray stage listeners after " << after;
      shell_ = rest;
    }
    Census want = *shell_;
    for (const auto& [path, n] : own) want[path] += n;
    auto dropZero = [](Census& c) {
      for (auto it = c.begin(); it != c.end();) it = it->second == 0 ? c.erase(it) : std::next(it);
    };
    dropZero(want);
    dropZero(got);
    EXPECT_EQ(got, want) << "listeners on view " << view() << " after " << after;
  }

  LevelSpec spec_;
  escape_test::GameHarness h;

 private:
  template <class F>
  void pointer(const char* what, F&& f) {
    f();
    h.tick();
    checkCensus(what);
  }

  size_t menuStage_ = 0;
  std::optional<Census> shell_;
  int lastFrame_ = 0;
};

}  // namespace levelfix
