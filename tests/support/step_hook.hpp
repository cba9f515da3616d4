#pragma once
// The data folder's file seam for a test's length: records each step and
// fails those the test asks to.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/file.hpp"

namespace test_support {

class StepHook {
 public:
  /// The errno a step is to fail with, by the step, its path and how many
  /// such steps came before it (0 for the first); 0 takes it.
  using Rule = std::function<int(rt::FileStep, const std::filesystem::path&, size_t before)>;

  StepHook() {
    rt::setFileStepHookForTest([this](rt::FileStep step, const std::filesystem::path& p) {
      Rule rule;
      size_t before = 0;
      {
        std::lock_guard<std::mutex> lock(m_);
        steps_.emplace_back(step, p);
        before = seen_[step]++;
        if (auto it = fail_.find(step); it != fail_.end()) return it->second;
        rule = rule_;
      }
      return rule ? rule(step, p, before) : 0;
    });
  }
  ~StepHook() { rt::setFileStepHookForTest(nullptr); }
  StepHook(const StepHook&) = delete;
  StepHook& operator=(const StepHook&) = delete;

  /// Every such step fails with `error` (0: none does).
  void fail(rt::FileStep step, int error) {
    std::lock_guard<std::mutex> lock(m_);
    if (error)
      fail_[step] = error;
    else
      fail_.erase(step);
  }
  /// The steps fail() names none for are asked of `rule`.
  void failBy(Rule rule) {
    std::lock_guard<std::mutex> lock(m_);
    rule_ = std::move(rule);
  }
  void clear() {
    std::lock_guard<std::mutex> lock(m_);
    fail_.clear();
    rule_ = nullptr;
    steps_.clear();
    seen_.clear();
  }
  std::vector<std::pair<rt::FileStep, std::filesystem::path>> steps() {
    std::lock_guard<std::mutex> lock(m_);
    return steps_;
  }
  /// How many such steps were taken.
  size_t count(rt::FileStep step) {
    std::lock_guard<std::mutex> lock(m_);
    auto it = seen_.find(step);
    return it == seen_.end() ? 0 : it->second;
  }

 private:
  std::mutex m_;
  std::map<rt::FileStep, int> fail_;
  Rule rule_;
  std::map<rt::FileStep, size_t> seen_;
  std::vector<std::pair<rt::FileStep, std::filesystem::path>> steps_;
};

}  // namespace test_support
