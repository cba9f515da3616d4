#pragma once
// Play in the terminal: the game runs in real time at the stage's frame rate
// while the player reads and types; the screen is drawn again after every
// command and whenever it changes.
#include "app/player.hpp"

namespace app {

struct InteractiveOptions {
  bool colour = false;  // ANSI colours
  bool redraw = false;  // clear the terminal before each screen (a terminal on output)
  bool prompt = false;  // show a prompt (a terminal on input)
  bool trace = false;   // show the trace lines on the screen
};

/// Reads commands from standard input until quit or end of input; returns
/// the exit code (0).
int runInteractive(Player& player, const InteractiveOptions& options);

}  // namespace app
