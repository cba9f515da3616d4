#include "app/interactive.hpp"

#include "app/signals.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <iostream>

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

/// Screens that change by themselves are drawn at most this often.
constexpr double kRedrawGapMs = 250;

}  // namespace

int runInteractive(Player& player, const InteractiveOptions& options) {
  auto& runtime = player.runtime();
  player.setTraceShown(options.trace);
  // As on a phone: a touch on a full-screen ad closes the ad and goes no
  // further.
  player.setTouchThroughAd(false);
  std::deque<std::string> pending;
  std::string partial;
  bool eof = false;
  bool mayRun = true;      // one command per frame, so piped commands see the game move on
  uint64_t holdUntil = 0;  // a wait holds the next command until this frame
  std::string status;      // the answer to the last command
  Screen shown;            // what the numbers on the screen refer to
  StyledText drawn;
  Terminal term(std::cout, options.colour);
  auto drawnAt = Clock::now();
  bool dirty = true;

  auto draw = [&](bool force) {
    shown = player.screen();
    StyledText text = render(shown, player.since(), RenderOptions{options.trace});
    if (!status.empty()) text << (status.back() == '\n' ? status : status + "\n");
    if (text == drawn && !force) {
      // What it holds is on the screen already, notices too.
      player.takeNewNotices();
      dirty = false;
      return;
    }
    if (!force && msSince(drawnAt) < kRedrawGapMs) {
      dirty = true;
      return;
    }
    if (options.redraw)
      term.clearScreen();
    else if (!drawn.empty())
      term << "\n";
    term << text;
    if (options.prompt) term << "> ";
    term.flush();
    drawn = std::move(text);
    drawnAt = Clock::now();
    // The notices in the window have been drawn once: the next command
    // may clear them.
    player.takeNewNotices();
    dirty = false;
  };

  auto run = [&](const std::string& line) -> bool {
    auto parsed = parseLine(line);
    if (auto* e = std::get_if<ParseError>(&parsed)) {
      status = "? " + e->message;
      return true;
    }
    auto* c = std::get_if<Command>(&parsed);
    if (!c) return true;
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
        auto r = player.act(*c, &shown);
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
  auto next = Clock::now() + std::chrono::duration_cast<Clock::duration>(period());
  player.collect();
  draw(true);

  while (true) {
    // A stop signal ends the run as quit does.
    if (stopRequested()) break;
    if (!pending.empty() && mayRun && runtime.frameCount() >= holdUntil) {
      std::string line = std::move(pending.front());
      pending.pop_front();
      if (!run(line)) break;
      mayRun = false;
      draw(true);
      continue;
    }
    if (eof && pending.empty() && runtime.frameCount() >= holdUntil) break;

    auto now = Clock::now();
    int timeout = next > now ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()) : 0;
    // A stop signal wakes the wait at once, whichever thread takes it.
    if (!eof || timeout > 0) {
      const Wake wake = waitFor(eof ? -1 : STDIN_FILENO, timeout);
      if (stopRequested()) break;
      if (wake == Wake::Woken) drainWakes();
      if (wake == Wake::Ready) {
        char buf[4096];
        ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
        if (got <= 0) {
          if (got == 0 || errno != EINTR) eof = true;
        } else {
          partial.append(buf, static_cast<size_t>(got));
          for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
            pending.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
          }
        }
        if (eof && !partial.empty()) pending.push_back(std::exchange(partial, {}));
      }
    }

    now = Clock::now();
    if (now >= next) {
      try {
        runtime.tick();
      } catch (const std::exception& e) {
        status = std::string("? the game raised an error: ") + e.what();
      }
      mayRun = true;
      if (holdUntil && runtime.frameCount() == holdUntil && status.rfind("(waiting", 0) == 0) status.clear();
      player.collect();
      next += std::chrono::duration_cast<Clock::duration>(period());
      if (now - next > std::chrono::seconds(1)) next = now + std::chrono::duration_cast<Clock::duration>(period());
      draw(false);
    } else if (dirty) {
      draw(false);
    }
  }
  if (!options.redraw && options.prompt) term << "\n";
  term.flush();
  finishRun(player, std::cout, RunEnd{options.colour, true, false});
  return 0;
}

}  // namespace app
