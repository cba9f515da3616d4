// What a store flush costs the main thread, on a real disk: the text is made
// and written to a new file on the main thread (into the page cache, so that
// it outlives the process), and the runtime's store writer syncs it and puts
// it in place. Wall time ("Time") and the main thread's CPU time ("CPU") are
// reported apart; "max_wall_ms" is the slowest single flush of a run.
//
// Each case runs in a fresh data folder of its own, made in $ESCAPE_BENCH_DATA,
// else in bench-store-data in the current folder (run it from a folder on a
// real disk: /tmp may be a tmpfs, where a sync costs nothing), and removed
// when the case ends: no case reads what another left.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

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

/// The publisher's store as a server reply leaves it, or (large) one near
/// the size a store may have.
void fill(rt::SharedObject& so, bool large) {
  so.data.set("levelpassed", "|1|2|3|4|5|6|7|");
  so.data.set("tipscount", 3);
  so.data.set("hasrate", true);
  so.data.set("Ad_y", 40);
  so.data.set("Ad_ID", std::string(256, 'a'));
  if (large) so.data.set("pad", std::string(900 * 1024, 'x'));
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

}  // namespace

BENCHMARK_MAIN();
