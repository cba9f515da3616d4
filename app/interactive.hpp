#pragma once
// Play in the terminal: the game runs in real time at the stage's frame rate
// while the player reads and types; the screen is drawn again after every
// command and whenever it changes.
#include <unistd.h>

#include <chrono>

#include "app/player.hpp"
#include "app/signals.hpp"

namespace app {

/// The terminal loop's time and its one wait. The real ones unless a test
/// gives its own, which moves its time on by itself instead of sleeping.
class LoopClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~LoopClock() = default;
  virtual TimePoint now() = 0;
  /// As waitFor(): until `fd` is readable (-1: none), a wake-up, or
  /// `timeoutMs` has passed on this clock.
  virtual Wake wait(int fd, int timeoutMs) = 0;
};

struct InteractiveOptions {
  bool colour = false;  // ANSI colours
  bool redraw = false;  // clear the terminal before each screen (a terminal on output); the
                        // answer to a command then stands under each, else only under the first
  bool prompt = false;  // a terminal on input: a prompt is shown, and `quit` or the
                        // input's end leave at once, even while a wait runs
  bool trace = false;   // show the trace lines on the screen
  /// What is typed shows on the output (input and output are one
  /// terminal): a line typed after the prompt ends the prompt's line.
  bool echo = false;
  int input = STDIN_FILENO;
  /// The loop's time and wait; the real ones when null.
  LoopClock* clock = nullptr;
};

/// Reads commands from `options.input` until quit, the input's end or a stop
/// signal; draws on standard output; returns the exit code (0). A line
/// typed on a terminal (`prompt`) means the screen drawn when it came in, its
/// numbers and its full-screen ad, however many lines or waits run before
/// it; a piped command means the screen drawn when it runs. A screen that
/// changes by itself is drawn at most every kRedrawGapMs, and until it is,
/// the numbers keep to the one on the terminal.
int runInteractive(Player& player, const InteractiveOptions& options);

/// Screens that change by themselves are drawn at most this often.
inline constexpr double kRedrawGapMs = 250;

}  // namespace app
