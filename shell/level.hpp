#pragma once
// One level of the game, as the shell sees it. The composition root creates
// one object per linked level and hands them to the MainTimeline; the level
// keeps its own state and handlers and reaches the shell's state through the
// MainTimeline it is attached to.
#include <functional>
#include <utility>
#include <vector>

namespace shell {

class MainTimeline;

class Level {
 public:
  virtual ~Level() = default;
  /// The level's number, 1 to 12.
  virtual int number() const = 0;
  /// Called once by the MainTimeline constructor, before any frame script is
  /// registered.
  virtual void attach(MainTimeline& mt) = 0;
  /// Start-up values of the level's fields (its install flag, its state
  /// flags, numbers and strings), given by frame 1 in level order. The shell
  /// has set kontrollerCH[number()] just before.
  virtual void resetFields() = 0;
  /// The level's frame scripts as (zero-based frame index of the main
  /// timeline, script). Called once, when the shell registers every script.
  virtual std::vector<std::pair<int, std::function<void()>>> frameScripts() = 0;
};

}  // namespace shell
