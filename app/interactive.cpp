#include "app/interactive.hpp"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <iostream>
#include <memory>

namespace app {
namespace {

/// The most reads of waiting input before a screen is drawn: a terminal's
/// line buffer holds 4 KiB, a line at least one byte of it.
constexpr int kMostReadsBeforeADraw = 8192;

class RealClock final : public LoopClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  Wake wait(int fd, int timeoutMs) override { return waitFor(fd, timeoutMs); }
};

/// A line read from the input and, when typed on a terminal, the screen
/// drawn when it came: the one its numbers and the ad it may close are of.
struct Line {
  std::string text;
  std::shared_ptr<const Screen> typedOn;
};

bool isQuit(const Line& line) {
  auto parsed = parseLine(line.text);
  auto* c = std::get_if<Command>(&parsed);
  return c && c->kind == Command::Kind::Quit;
}

}  // namespace

int runInteractive(Player& player, const InteractiveOptions& options) {
  auto& runtime = player.runtime();
  RealClock realClock;
  LoopClock& clock = options.clock ? *options.clock : realClock;
  using TimePoint = LoopClock::TimePoint;
  auto msSince = [&](TimePoint t) { return std::chrono::duration<double, std::milli>(clock.now() - t).count(); };
  player.setTraceShown(options.trace);
  // As on a phone: a touch on a full-screen ad closes the ad and goes no
  // further.
  player.setTouchThroughAd(false);
  std::deque<Line> pending;
  std::string partial;
  bool eof = false;
  bool mayRun = true;      // one command per frame, so piped commands see the game move on
  uint64_t holdUntil = 0;  // a wait holds the next command until this frame
  std::string status;      // the answer to the last command
  // Whether the answer is new: a line that runs a command, or cannot be
  // read as one, answers; an empty line or a remark does not.
  bool answered = false;
  // The screen on the terminal. A line typed on a terminal keeps the one
  // drawn when it came in; piped commands mean the one drawn when they run.
  std::shared_ptr<const Screen> shown;
  StyledText drawn;        // the screen drawn last, without the answer under it
  std::string drawnAnswer;  // the answer under it or, when left out, above it
  Terminal term(std::cout, options.colour);
  auto drawnAt = clock.now();
  bool dirty = true;
  // Whether the terminal's cursor stands at the start of a line: not after
  // the prompt, until the echo of a line typed after it.
  bool lineStart = true;

  auto typedOn = [&] { return options.prompt ? shown : nullptr; };
  auto readInput = [&] {
    char buf[4096];
    const ssize_t got = ::read(options.input, buf, sizeof buf);
    if (got <= 0) {
      if (got == 0 || errno != EINTR) eof = true;
    } else {
      // The echo of what was typed stands after the prompt.
      if (options.echo) lineStart = buf[got - 1] == '\n';
      partial.append(buf, static_cast<size_t>(got));
      for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
        pending.push_back(Line{partial.substr(0, nl), typedOn()});
        partial.erase(0, nl + 1);
      }
    }
    if (eof && !partial.empty()) pending.push_back(Line{std::exchange(partial, {}), typedOn()});
  };
  auto inputWaits = [&] {
    pollfd p{options.input, POLLIN, 0};
    return !eof && ::poll(&p, 1, 0) == 1 && (p.revents & (POLLIN | POLLHUP | POLLERR));
  };
  // A line the player typed and the command it runs are never parted by a
  // screen drawn by itself: the line was typed on the screen before.
  auto lineWaits = [&] { return (!pending.empty() && runtime.frameCount() >= holdUntil) || inputWaits(); };

  auto draw = [&](bool force) {
    std::shared_ptr<const Screen> now = player.sharedScreen();
    StyledText text = render(*now, player.since(), RenderOptions{options.trace});
    std::string answer = status.empty() || status.back() == '\n' ? status : status + "\n";
    if (text == drawn && answer == drawnAnswer && !force && !answered) {
      // What it holds is on the screen already, notices too; the numbers
      // mean the same things.
      shown = std::move(now);
      player.takeNewNotices();
      dirty = false;
      return;
    }
    // Not drawn yet: the numbers keep to the screen on the terminal.
    if (!force && (msSince(drawnAt) < kRedrawGapMs || lineWaits())) {
      dirty = true;
      return;
    }
    // Every line typed before this screen is drawn has its echo above it,
    // and means the screen before. A terminal gives one line a read: all
    // that wait are read, up to far more than its line buffer holds.
    if (options.echo || options.prompt)
      for (int reads = 0; reads < kMostReadsBeforeADraw && inputWaits(); ++reads) readInput();
    shown = std::move(now);
    if (options.redraw)
      term.clearScreen();
    else if (!drawn.empty())
      term << "\n";
    term << text;
    // The answer stands under the screen its command drew, and under every
    // later one on a terminal that is cleared; output that keeps what was
    // drawn has it once already.
    if (options.redraw || answered || answer != drawnAnswer) term << answer;
    answered = false;
    if (options.prompt) term << "> ";
    term.flush();
    lineStart = !options.prompt;
    drawn = std::move(text);
    drawnAnswer = std::move(answer);
    drawnAt = clock.now();
    // The notices in the window have been drawn once: the next command
    // may clear them.
    player.takeNewNotices();
    dirty = false;
  };

  auto run = [&](const Line& line) -> bool {
    auto parsed = parseLine(line.text);
    auto* c = std::get_if<Command>(&parsed);
    auto* e = std::get_if<ParseError>(&parsed);
    // An empty line or a remark answers nothing.
    if (!c && !e) return true;
    answered = true;
    if (e) {
      status = "? " + e->message;
      return true;
    }
    // The player's remarks were on the screen the last command drew.
    player.dropNotes();
    if (c->acts()) player.beginCommand();
    status.clear();
    switch (c->kind) {
      case Command::Kind::Quit:
        return false;
      case Command::Kind::Look:
        break;
      case Command::Kind::Help:
        status = commandHelp(runtime.stage().stageWidth, runtime.stage().stageHeight);
        break;
      case Command::Kind::Expect: {
        auto r = player.check(c->expect);
        status = r.ok ? "ok" : "not so: " + r.seen;
        break;
      }
      case Command::Kind::Wait:
        holdUntil = runtime.frameCount() + static_cast<uint64_t>(c->frames);
        if (c->frames > 1) status = "(waiting " + std::to_string(c->frames) + " frames)";
        break;
      default: {
        auto r = line.typedOn ? player.act(*c, line.typedOn.get(), true) : player.act(*c, shown.get());
        if (!r.ok) status = "? " + r.seen;
        break;
      }
    }
    player.collect();
    return true;
  };

  auto period = [&] {
    return std::chrono::duration<double, std::milli>(1000.0 / std::max(1.0, runtime.stage().frameRate));
  };
  using Duration = TimePoint::duration;
  auto next = clock.now() + std::chrono::duration_cast<Duration>(period());
  player.collect();
  draw(true);

  while (true) {
    // A stop signal ends the run as quit does.
    if (stopRequested()) break;
    const bool held = runtime.frameCount() < holdUntil;
    // On a terminal the player leaves at once, whatever wait runs; piped
    // commands keep their waits, so that they play the same everywhere.
    if (options.prompt && held && (eof || std::any_of(pending.begin(), pending.end(), isQuit))) break;
    if (!pending.empty() && mayRun && !held) {
      Line line = std::move(pending.front());
      pending.pop_front();
      if (!run(line)) break;
      mayRun = false;
      draw(true);
      continue;
    }
    if (eof && pending.empty() && !held) break;

    auto now = clock.now();
    int timeout = next > now ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()) : 0;
    // A stop signal wakes the wait at once, whichever thread takes it.
    if (!eof || timeout > 0) {
      const Wake wake = clock.wait(eof ? -1 : options.input, timeout);
      if (stopRequested()) break;
      if (wake == Wake::Woken) drainWakes();
      if (wake == Wake::Ready) {
        readInput();
      }
    }

    now = clock.now();
    if (now >= next) {
      try {
        runtime.tick();
      } catch (const std::exception& e) {
        status = std::string("? the game raised an error: ") + e.what();
        answered = true;
      }
      mayRun = true;
      if (holdUntil && runtime.frameCount() == holdUntil && status.rfind("(waiting", 0) == 0) status.clear();
      player.collect();
      next += std::chrono::duration_cast<Duration>(period());
      if (now - next > std::chrono::seconds(1)) next = now + std::chrono::duration_cast<Duration>(period());
      draw(false);
    } else if (dirty) {
      draw(false);
    }
  }
  // Ctrl-C on a terminal shows as "^C".
  if (termios t{}; options.echo && stopRequested() == SIGINT && ::tcgetattr(options.input, &t) == 0 &&
                   (t.c_lflag & ECHOCTL))
    lineStart = false;
  // The shell's prompt comes on a line of its own.
  if (!lineStart) term << "\n";
  term.flush();
  finishRun(player, std::cout, RunEnd{options.colour, true, false});
  return 0;
}

}  // namespace app
