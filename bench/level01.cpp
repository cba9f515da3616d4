// Level 1 costs: a touch whose handler changes the view (goal: under 5 µs
// median) and a frame tick while the keypad's watcher is attached (goal:
// under 1 µs). Run with --benchmark_repetitions=N for the median.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/levels.hpp"
#include "assets/movie.hpp"
#include "levels/level01/level01.hpp"
#include "platform/admob.hpp"
#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/main_timeline.hpp"

namespace {

/// Hears nothing and keeps nothing, so that long runs measure the game.
struct SilentAudio : rt::AudioBackend {
  void event(const rt::SoundEvent&) override {}
};

/// The whole game on the manual clock with level 1 linked, on the main menu.
struct Game {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "escape-bench-level01";
  std::unique_ptr<rt::Runtime> runtime;
  std::shared_ptr<shell::MainTimeline> mt;

  Game() {
    std::filesystem::remove_all(dir);
    rt::RuntimeConfig c;
    c.movie = assets::loadMovie();
    c.device = *rt::deviceProfile("phone-en");
    c.dataDir = dir;
    c.audio = std::make_shared<SilentAudio>();
    runtime = std::make_unique<rt::Runtime>(std::move(c));
    app::registerLibrary(*runtime);
    rt::AdMob::resetForRuntime();
    publisher::resetStatics();
    std::vector<std::unique_ptr<shell::Level>> levels;
    levels.push_back(std::make_unique<levels::Level01>());
    mt = runtime->boot<shell::MainTimeline>(std::move(levels));
    runtime->tick();
  }
  ~Game() {
    mt.reset();
    runtime.reset();
    rt::AdMob::resetForRuntime();
    publisher::resetStatics();
    std::filesystem::remove_all(dir);
  }
  void touch(const char* path) {
    if (runtime->touch(path) != rt::TouchResult::Ok) throw std::runtime_error(std::string("cannot touch ") + path);
  }
  /// Lets the sounds started so far finish, outside the measured time.
  void settle() { runtime->advanceTime(60'000); }
};

// The fridge, closed (view 8) and open (view 9): each touch plays a sound,
// runs the view's clean-up, jumps, and runs the new view's frame script.
void BM_TouchThatChangesTheView(benchmark::State& state) {
  Game g;
  g.touch("playBut");
  g.touch("GOlv1fr8");
  int n = 0;
  for (auto _ : state) {
    g.touch("GOlv1fr9");      // lv1fr9_fnc: view 8 to view 9
    g.touch("GOlv1fr8_bk");   // lv1fr8_bk_fnc: view 9 to view 8
    if (++n % 256 == 0) {
      state.PauseTiming();
      g.settle();
      state.ResumeTiming();
    }
  }
  if (g.mt->currentFrame() != 11) state.SkipWithError("the fridge was left");
  // Time per touch: two touches per iteration.
  state.counters["per_touch"] =
      benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TouchThatChangesTheView);

// The safe's view with the keypad open and a wrong entry: the watcher tests
// the entry on every tick.
void BM_TickWithTheKeypadWatcher(benchmark::State& state) {
  Game g;
  for (const char* p : {"playBut", "GOlv1fr4", "GOlv1fr5", "seif", "kalkulaator.nm1", "kalkulaator.nm2"}) g.touch(p);
  g.settle();
  for (auto _ : state) g.runtime->tick();
  if (g.mt->currentFrame() != 8) state.SkipWithError("the safe's view was left");
}
BENCHMARK(BM_TickWithTheKeypadWatcher);

// The level's share of that tick: the stage's enter-frame listeners alone.
void BM_KeypadWatcherAlone(benchmark::State& state) {
  Game g;
  for (const char* p : {"playBut", "GOlv1fr4", "GOlv1fr5", "seif", "kalkulaator.nm1", "kalkulaator.nm2"}) g.touch(p);
  rt::Stage& stage = g.runtime->stage();
  for (auto _ : state) {
    rt::Event e(rt::Event::ENTER_FRAME);
    e.target = &stage;
    stage.invokeListeners(e, false);
  }
}
BENCHMARK(BM_KeypadWatcherAlone);

}  // namespace

BENCHMARK_MAIN();
