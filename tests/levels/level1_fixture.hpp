#pragma once
// Playing level 1 through the game harness, with a listener census after
// every touch: while a level-1 view is shown, exactly its own listeners, the
// five slot listeners and the shell's (options panel, options button, the
// stage's activation listeners, the hint button) may exist; anywhere else no
// level-1 listener may remain.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/level01/level01.hpp"
#include "tests/support/harness.hpp"

namespace level_test {

using Census = std::map<std::string, size_t>;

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

inline bool isLevel1Instance(const std::string& path) {
  for (const char* p : {"GOlv1", "LV1", "kalkulaator", "seif"})
    if (path.rfind(p, 0) == 0) return true;
  return false;
}

class Level1Test : public ::testing::Test {
 protected:
  Level1Test() : h(levelOneOnly()) {
    h.tick();  // frame 1 hands over to the main menu
    menuStage_ = h.listenerCensus()["stage"];
    h.heard();
    h.trace();
  }

  /// Level 1 linked alone, so that what follows its exit is nobody's.
  static escape_test::HarnessOptions levelOneOnly() {
    escape_test::HarnessOptions o;
    std::vector<std::unique_ptr<shell::Level>> levels;
    levels.push_back(std::make_unique<levels::Level01>());
    o.levels = std::move(levels);
    return o;
  }

  escape_test::GameHarness h;

  /// The main menu's Play, into level 1.
  void enter() { touch("playBut"); }

  /// Touches an instance (then one frame passes) and takes the census.
  void touch(const std::string& path) {
    EXPECT_EQ(h.touch(path), rt::TouchResult::Ok) << "touch " << path << " on frame " << h.frame();
    checkCensus("touch " + path);
  }
  void touchAll(std::initializer_list<const char*> paths) {
    for (const char* p : paths) touch(p);
  }
  /// Types digits on the keypad.
  void type(const std::string& digits) {
    for (char c : digits) touch(c == 'C' ? "kalkulaator.nmC" : std::string("kalkulaator.nm") + c);
  }

  /// The view on screen (k), or 0 outside level 1.
  int view() { return h.frame() >= 4 && h.frame() <= 18 ? h.frame() - 3 : 0; }
  int slot(int s) { return clip("LV1asi" + std::to_string(s)).currentFrame(); }
  int light(int s) {
    return clip("LV1asi" + std::to_string(s) + ".LV1valgus" + std::to_string(s)).currentFrame();
  }
  rt::MovieClip& clip(const std::string& path) {
    auto* c = h.find<rt::MovieClip>(path);
    if (!c) throw std::runtime_error("no clip " + path);
    return *c;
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

  /// The census rule above; call after anything that may change listeners.
  void checkCensus(const std::string& after) {
    Census got = h.listenerCensus();
    if (view() == 0) {
      for (const auto& [path, n] : got) EXPECT_FALSE(isLevel1Instance(path)) << path << " after " << after;
      EXPECT_EQ(got["stage"], menuStage_) << "stage listeners after " << after;
      return;
    }
    Census own = viewListeners(view());
    for (int s = 1; s <= 5; ++s) own["LV1asi" + std::to_string(s)] += 1;
    if (!shell_) {
      // The first level view fixes the shell's share.
      Census rest = got;
      for (const auto& [path, n] : own) rest[path] -= std::min(rest[path], n);
      for (const auto& [path, n] : rest) ASSERT_FALSE(n > 0 && isLevel1Instance(path)) << "stray " << path;
      ASSERT_EQ(rest["stage"], menuStage_) << "stray stage listeners after " << after;
      shell_ = rest;
    }
    Census want = *shell_;
    for (const auto& [path, n] : own) want[path] += n;
    for (auto it = want.begin(); it != want.end();) it = it->second == 0 ? want.erase(it) : std::next(it);
    for (auto it = got.begin(); it != got.end();) it = it->second == 0 ? got.erase(it) : std::next(it);
    EXPECT_EQ(got, want) << "listeners on view " << view() << " after " << after;
  }

 private:
  size_t menuStage_ = 0;
  std::optional<Census> shell_;
};

}  // namespace level_test
