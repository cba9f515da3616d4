#pragma once
// A level played as the terminal player plays it: entered from the level
// select, driven by route commands, and read off the screen as the player
// prints it.
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen.hpp"
#include "tests/levels/level_fixture.hpp"
#include "tests/support/harness.hpp"

namespace levelfix {

class ScreenPlayer {
 public:
  /// Boots the game with levels 1 to `level` open and enters that level
  /// from the level select.
  explicit ScreenPlayer(int level) : h_(unlocked(level)) {
    h_.tick();  // frame 1 hands over to the main menu
    step("levButton");
    step("levels.lv" + std::to_string(level));
  }

  /// One route command: a touch, or a stroke command ("down X Y", "move X Y",
  /// "up") or "wait N" frames. A touch that is refused fails with the screen.
  void step(const std::string& command) {
    std::smatch m;
    static const std::regex point("(down|move) ([0-9.]+) ([0-9.]+)");
    static const std::regex wait("wait ([0-9]+)");
    if (std::regex_match(command, m, point)) {
      double x = std::stod(m[2]), y = std::stod(m[3]);
      if (m[1] == "down") h_.runtime().pointerDown(x, y);
      else h_.runtime().pointerMove(x, y);
      h_.tick();
    } else if (command == "up") {
      h_.runtime().pointerUp();
      h_.tick();
    } else if (std::regex_match(command, m, wait)) {
      h_.tick(std::stoi(m[1]));
    } else if (h_.touch(command) != rt::TouchResult::Ok) {
      fail("cannot touch " + command + " on frame " + std::to_string(h_.frame()));
    }
  }
  void steps(const std::vector<std::string>& commands) {
    for (const auto& c : commands) step(c);
  }

  /// What is on the screen now, and the screen as the player prints it.
  app::Screen shown() { return app::buildScreen(h_.runtime()); }
  std::string screen() { return app::render(shown(), {}, {}).plain(); }

  [[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why + "\n" + screen()); }

 protected:
  escape_test::GameHarness h_;
};

}  // namespace levelfix
