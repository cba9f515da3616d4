#pragma once
// The whole game, booted the one way the player and the tests share: the
// movie, the library classes, the publisher services and the linked levels,
// on a runtime built from the given settings.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "shell/level.hpp"
#include "shell/main_timeline.hpp"

namespace app {

struct GameConfig {
  /// The movie; the built-in one when null.
  std::shared_ptr<const rt::Movie> movie;
  rt::Capabilities device;
  /// Stores and the application storage folder (created when missing).
  std::filesystem::path dataDir;
  /// Manual clock (scripts, tests) or real time (play).
  bool manualClock = true;
  rt::AdSettings ads;
  /// The publisher's more-games server; none when empty.
  std::string publisherServer;
  bool openUrlsOnDesktop = false;
  std::function<void(const std::string&)> traceEcho;
  /// The levels to link; makeLevels() when not given.
  std::optional<std::vector<std::unique_ptr<shell::Level>>> levels;
  /// Runs on the new runtime before anything of the game exists (tests use it
  /// to leave stores of an earlier run).
  std::function<void(rt::Runtime&)> beforeBoot;
};

/// Owns the runtime and the document object. One game at a time: the runtime
/// and the publisher statics are process-wide.
class Game {
 public:
  explicit Game(GameConfig config);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  rt::Runtime& runtime() { return *runtime_; }
  shell::MainTimeline& main() { return *main_; }

 private:
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<shell::MainTimeline> main_;
};

}  // namespace app
