// The player's cost of a touch that changes nothing, touched through the
// player's own path as a script or the terminal does, with its decision that
// nothing happened:
// - by number: level 1's first view, its number 6 (a script's `touch 6`,
//   which finds what number 6 is on the current screen);
// - by name: level 1's keyhole without the key (view 12, `touch GOlv1fr12`).
// For instruction counts, collect only the touches (1000 of them):
//   valgrind --tool=callgrind --toggle-collect='*noOpTouch*' build/bench/bench_touch --benchmark_filter=ByNumber
//   valgrind --tool=callgrind --toggle-collect='*noOpTouch*' build/bench/bench_touch --benchmark_filter=ByName
// and divide each total by the 1000 calls of noOpTouch. (A script adds one
// frame after each touch: an idle frame, bench_runtime's IdleFrame.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/command.hpp"
#include "app/game.hpp"
#include "app/player.hpp"
#include "platform/device.hpp"

namespace {

/// The whole game on the manual clock, with a player, on a fresh data folder.
struct PlayedGame {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "escape-bench-touch";
  std::unique_ptr<app::Game> game;
  std::unique_ptr<app::Player> player;

  PlayedGame() {
    std::filesystem::remove_all(dir);
    app::GameConfig c;
    c.device = *rt::deviceProfile("phone-en");
    c.dataDir = dir;
    game = std::make_unique<app::Game>(std::move(c));
    player = std::make_unique<app::Player>(game->runtime());
    app::settleAndTick(game->runtime(), 1);
  }
  ~PlayedGame() {
    player.reset();
    game.reset();
    std::filesystem::remove_all(dir);
  }
  /// One command as a script runs it: the touch, then a frame.
  bool run(const std::string& line) {
    player->beginCommand();
    if (!player->act(std::get<app::Command>(app::parseLine(line))).ok) return false;
    app::settleAndTick(game->runtime(), 1);
    return true;
  }
  bool toldNothingHappens() const {
    const auto& notes = player->since().notes;
    return std::find(notes.begin(), notes.end(), app::kNothingHappens) != notes.end();
  }
};

/// One command's touch, on its own for callgrind's --toggle-collect.
[[gnu::noinline]] app::Outcome noOpTouch(app::Player& player, const app::Command& touch) {
  player.beginCommand();
  return player.act(touch);
}

/// Touches `line` 1000 times after `path`, each followed by a frame as in a
/// script; each touch must change nothing.
void touchOver(benchmark::State& state, std::initializer_list<const char*> path, const char* line) {
  PlayedGame g;
  for (const char* step : path)
    if (!g.run(step)) {
      state.SkipWithError((std::string("could not ") + step).c_str());
      return;
    }
  const app::Command touch = std::get<app::Command>(app::parseLine(line));
  for (auto _ : state) {
    benchmark::DoNotOptimize(noOpTouch(*g.player, touch));
    if (!g.toldNothingHappens()) {
      state.SkipWithError("the touch did something");
      break;
    }
    app::settleAndTick(g.game->runtime(), 1);
  }
}

void BM_TouchThatChangesNothingByNumber(benchmark::State& state) {
  touchOver(state, {"touch playBut"}, "touch 6");
}
void BM_TouchThatChangesNothingByName(benchmark::State& state) {
  touchOver(state, {"touch playBut", "touch GOlv1fr11"}, "touch GOlv1fr12");
}
// A fixed count, so that callgrind sees the same touches every run.
BENCHMARK(BM_TouchThatChangesNothingByNumber)->Iterations(1000);
BENCHMARK(BM_TouchThatChangesNothingByName)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
