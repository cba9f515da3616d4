// What a store flush costs the main thread, on a real disk: the text is made
// and written to a new file on the main thread (into the page cache, so that
// it outlives the process), and the runtime's store writer syncs it and puts
// it in place. Wall time ("Time") and the main thread's CPU time ("CPU") are
// reported apart; "max_wall_ms" is the slowest single flush of a run. The
// large store holds 8,800 keys more (950 KB of text), near the most a store
// may hold.
//
// HintTouch flushes the large publisher's store through the game's own
// touch: the hint button on a Chinese phone in level 1 with no credits left,
// each touch writing the store. Its main thread's instructions per touch
// (50 touches; the writer's thread is counted apart):
//   valgrind --tool=callgrind --separate-threads=yes --toggle-collect='*hintTouch*'
//     build/bench/bench_store --benchmark_filter=HintTouch   (one line)
// and divide the main thread's total (callgrind.out.PID-01) by 50.
//
// ManyKeys: a store of many short values (keys "00000", "00001" ..., each an
// integer of one digit), flushed and then read again (open), per key: 75,000
// keys are written indented (975 KB), 100,000 compact (1,000 KB: indented they
// would pass kMaxFileBytes). Instructions per key of each, on the main thread:
//   valgrind --tool=callgrind --separate-threads=yes
//     build/bench/bench_store --benchmark_filter=ManyKeys/keys:100000   (one line)
//   callgrind_annotate --inclusive=yes callgrind.out.PID-01 | grep OfManyKeys
// and divide each of flushOfManyKeys and openOfManyKeys by 5 × the keys.
//
// Each case runs in a fresh data folder of its own, made in $ESCAPE_BENCH_DATA,
// else in bench-store-data in the current folder (run it from a folder on a
// real disk: /tmp may be a tmpfs, where a sync costs nothing), and removed
// when the case ends: no case reads what another left.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/command.hpp"
#include "app/game.hpp"
#include "app/player.hpp"
#include "platform/device.hpp"
#include "platform/runtime.hpp"

namespace {

std::filesystem::path baseDir() {
  const char* given = std::getenv("ESCAPE_BENCH_DATA");
  return given && *given ? std::filesystem::path(given) : std::filesystem::current_path() / "bench-store-data";
}

/// A runtime on a fresh data folder, removed with it.
struct Env {
  std::filesystem::path dir;
  std::unique_ptr<rt::Runtime> runtime;
  Env() {
    static int cases = 0;
    dir = baseDir() / ("case-" + std::to_string(::getpid()) + "-" + std::to_string(++cases));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rt::RuntimeConfig c;
    c.movie = rt::Movie::load({{"bench.json", R"({"symbols":{"main":{"frames":1,"instances":[]}}})"}});
    c.dataDir = dir;
    runtime = std::make_unique<rt::Runtime>(c);
  }
  ~Env() {
    runtime.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
};

/// The large store's keys beyond the publisher's own: `key00000`... each
/// holding "v00000-" and 84 × "x".
constexpr int kLargeKeys = 8800;
std::string largeKey(int i) {
  char key[16];
  std::snprintf(key, sizeof key, "key%05d", i);
  return key;
}
std::string largeValue(int i) {
  char head[16];
  std::snprintf(head, sizeof head, "v%05d-", i);
  return head + std::string(84, 'x');
}

/// The publisher's store as a server reply leaves it, or (large) with
/// kLargeKeys keys more.
void fill(rt::SharedObject& so, bool large) {
  so.data.set("levelpassed", "|1|2|3|4|5|6|7|");
  so.data.set("tipscount", 3);
  so.data.set("hasrate", true);
  so.data.set("Ad_y", 40);
  so.data.set("Ad_ID", std::string(256, 'a'));
  if (large)
    for (int i = 0; i < kLargeKeys; ++i) so.data.set(largeKey(i), largeValue(i));
}

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// A flush as a frame meets it: the writer writes the previous flushes
// meanwhile (each flush supersedes one still queued).
void BM_Flush(benchmark::State& state) {
  Env env;
  auto so = env.runtime->store("bench-flush");
  fill(*so, state.range(0) != 0);
  double maxMs = 0;
  int n = 0;
  for (auto _ : state) {
    so->data.set("tipscount", ++n);
    const auto t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(so->flush());
    maxMs = std::max(maxMs, msSince(t));
  }
  state.counters["max_wall_ms"] = maxMs;
  env.runtime->storeWriter().waitIdle();
}
BENCHMARK(BM_Flush)->Arg(0)->Arg(1)->ArgName("large");

// Two stores in one frame (finishing a level writes the progress store, buying
// a hint the publisher's), the writer still busy with the frame before.
void BM_FrameFlushingTwoStores(benchmark::State& state) {
  Env env;
  auto progress = env.runtime->store("bench-progress");
  progress->data.set("levelsUnlocked", 5);
  progress->data.set("kasAlgusJubaOlnud", 1);
  auto publisher = env.runtime->store("bench-publisher");
  fill(*publisher, false);
  double maxMs = 0;
  int n = 0;
  for (auto _ : state) {
    ++n;
    progress->data.set("levelsUnlocked", 2 + n % 11);
    publisher->data.set("tipscount", n);
    const auto t = std::chrono::steady_clock::now();
    progress->flush();
    publisher->flush();
    maxMs = std::max(maxMs, msSince(t));
  }
  state.counters["max_wall_ms"] = maxMs;
  env.runtime->storeWriter().waitIdle();
}
BENCHMARK(BM_FrameFlushingTwoStores);

// For comparison: a flush and its write to the disk, as the frame would wait
// if it wrote the file itself (write, fsync of the file and the folder).
void BM_FlushAndWaitForTheDisk(benchmark::State& state) {
  Env env;
  auto so = env.runtime->store("bench-sync");
  fill(*so, state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    so->data.set("tipscount", ++n);
    so->flush();
    env.runtime->storeWriter().waitIdle();
  }
}
BENCHMARK(BM_FlushAndWaitForTheDisk)->Arg(0)->Arg(1)->ArgName("large")->UseRealTime();

/// One touch of the hint button as a script runs it, on its own for
/// callgrind's --toggle-collect.
[[gnu::noinline]] bool hintTouch(app::Player& player, const app::Command& touch) {
  player.beginCommand();
  return player.act(touch).ok;
}

// The large publisher's store flushed by the game's own touch, a frame after
// each as in a script.
void BM_HintTouch(benchmark::State& state) {
  static int cases = 0;
  const auto dir = baseDir() / ("hint-" + std::to_string(::getpid()) + "-" + std::to_string(++cases));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // What a game with no credits left, nothing paid and no rating stored
    // keeps, and the large store's keys.
    std::ofstream out(dir / "zelkomir.json");
    out << "{\n \"hasrate\": false,\n \"levelpassed\": \"|\",\n \"tipscount\": 0";
    for (int i = 0; i < kLargeKeys; ++i) out << ",\n \"" << largeKey(i) << "\": \"" << largeValue(i) << '"';
    out << "\n}";
  }
  {
    app::GameConfig c;
    c.device = *rt::deviceProfile("phone-zh-CN");
    c.dataDir = dir;
    app::Game game(std::move(c));
    app::Player player(game.runtime());
    app::settleAndTick(game.runtime(), 1);
    player.beginCommand();
    if (!player.act(std::get<app::Command>(app::parseLine("touch playBut"))).ok) {
      state.SkipWithError("level 1 was not reached");
      return;
    }
    app::settleAndTick(game.runtime(), 1);
    const auto touch = std::get<app::Command>(app::parseLine("touch tips.helpbtn"));
    for (auto _ : state) {
      if (!hintTouch(player, touch)) {
        state.SkipWithError("the hint button took no touch");
        break;
      }
      app::settleAndTick(game.runtime(), 1);
    }
    game.runtime().storeWriter().waitIdle();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_HintTouch)->Iterations(50);

/// One flush of the many-keys store, and one read of it, on their own for
/// callgrind.
[[gnu::noinline]] bool flushOfManyKeys(rt::SharedObject& so) { return so.flush(); }
[[gnu::noinline]] void openOfManyKeys(rt::SharedObject& so) { so.open(); }

void BM_ManyKeys(benchmark::State& state) {
  Env env;
  const int keys = static_cast<int>(state.range(0));
  auto so = env.runtime->store("bench-many");
  for (int i = 0; i < keys; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%05d", i);
    so->data.set(key, i % 10);
  }
  int n = 0;
  for (auto _ : state) {
    so->data.set("00000", ++n % 10);
    if (!flushOfManyKeys(*so)) {
      state.SkipWithError("the store was not written");
      break;
    }
    env.runtime->storeWriter().waitIdle();
    openOfManyKeys(*so);
    if (so->data.get("00000").toInt() != n % 10) {
      state.SkipWithError("the store read back is not the one written");
      break;
    }
  }
  std::error_code ec;
  state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(env.dir / rt::storeFileName("bench-many"), ec)) / 1000;
  state.counters["indented"] = [&] {
    std::ifstream in(env.dir / rt::storeFileName("bench-many"));
    std::string head(2, '\0');
    in.read(head.data(), 2);
    return head == "{\n" ? 1.0 : 0.0;
  }();
}
BENCHMARK(BM_ManyKeys)->Arg(75000)->Arg(100000)->ArgName("keys")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
