// The player's cost of a touch that changes nothing: level 1's keyhole
// without the key (view 12), touched through the player as a script or the
// terminal does, with its decision that nothing happened. For instruction
// counts, collect only the touches:
//   valgrind --tool=callgrind --toggle-collect='*noOpTouch*' build/bench/bench_touch
// and divide the total by the 1000 calls of noOpTouch.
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

void BM_TouchThatChangesNothing(benchmark::State& state) {
  PlayedGame g;
  if (!g.run("touch playBut") || !g.run("touch GOlv1fr11")) {
    state.SkipWithError("the keyhole's view was not reached");
    return;
  }
  const app::Command touch = std::get<app::Command>(app::parseLine("touch GOlv1fr12"));
  for (auto _ : state) benchmark::DoNotOptimize(noOpTouch(*g.player, touch));
  if (!g.toldNothingHappens()) state.SkipWithError("the touch did something");
}
// A fixed count, so that callgrind sees the same touches every run.
BENCHMARK(BM_TouchThatChangesNothing)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
