#pragma once
// A stand-in level for the shell's tests: it logs what the shell asks of it,
// and its first frame installs like a real level (unlock step, clean-up and
// uninstall set), so the shell's menus and panel can be driven into and out
// of it.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/level.hpp"
#include "shell/main_timeline.hpp"
#include "tests/support/harness.hpp"

namespace escape_test {

/// First and last main-timeline frame of each level.
inline constexpr std::array<std::pair<int, int>, 13> kLevelFrames{{
    {0, 0}, {4, 18}, {19, 38}, {39, 55}, {56, 73}, {74, 93}, {94, 121},
    {122, 141}, {142, 163}, {164, 184}, {185, 213}, {216, 244}, {245, 267},
}};

class FakeLevel : public shell::Level {
 public:
  FakeLevel(int n, std::shared_ptr<std::vector<std::string>> log) : n_(n), log_(std::move(log)) {}

  int number() const override { return n_; }
  void attach(shell::MainTimeline& mt) override {
    mt_ = &mt;
    say("attach");
  }
  void resetFields() override {
    say("reset k" + std::to_string(n_) + "=" + mt_->kontrollerCH[n_].toString() +
        " k12=" + mt_->kontrollerCH[12].toString());
  }
  std::vector<std::pair<int, std::function<void()>>> frameScripts() override {
    std::vector<std::pair<int, std::function<void()>>> out;
    const int first = kLevelFrames[n_].first;
    out.emplace_back(first - 1, [this] { enterFirstView(); });
    if (everyFrame)
      for (int f = first + 1; f <= kLevelFrames[n_].second; ++f)
        if (f != 45) out.emplace_back(f - 1, [] {});
    for (auto& extra : extraScripts) out.push_back(extra);
    return out;
  }

  /// Also register a (silent) script on every other frame of the level.
  bool everyFrame = false;
  /// Further scripts to register, as given.
  std::vector<std::pair<int, std::function<void()>>> extraScripts;
  /// Runs at the end of the first view's script.
  std::function<void(shell::MainTimeline&)> onEnter;

 private:
  void say(const std::string& what) { log_->push_back("L" + std::to_string(n_) + " " + what); }

  void enterFirstView() {
    auto& mt = *mt_;
    // The unlock step of a level's install.
    if (mt.numberOfButtons < mt.kontrollerCH[n_].toNumber()) {
      mt.numberOfButtons += 1;
      mt.myLocalData->data.set("levelsUnlocked", mt.numberOfButtons);
      mt.myLocalData->flush();
    }
    mt.hetkePuhastus = [this] { say("puhastus"); };
    mt.hetkeUninstall = [this] { say("uninstall"); };
    say("enter");
    if (onEnter) onEnter(mt);
  }

  int n_;
  std::shared_ptr<std::vector<std::string>> log_;
  shell::MainTimeline* mt_ = nullptr;
};

/// Levels for HarnessOptions from fake levels.
inline std::vector<std::unique_ptr<shell::Level>> levelsOf(std::vector<std::unique_ptr<FakeLevel>> fakes) {
  std::vector<std::unique_ptr<shell::Level>> out;
  for (auto& f : fakes) out.push_back(std::move(f));
  return out;
}

/// Options with no level linked: the levels' frames run no script.
inline HarnessOptions noLevels() {
  HarnessOptions o;
  o.levels.emplace();
  return o;
}

/// Options with a stored progress (levelsUnlocked) left by an earlier run.
inline HarnessOptions withProgress(int levelsUnlocked, std::string profile = "phone-en") {
  HarnessOptions o;
  o.profile = std::move(profile);
  o.stores["zozarede"]["levelsUnlocked"] = rt::Value(levelsUnlocked);
  return o;
}

}  // namespace escape_test
