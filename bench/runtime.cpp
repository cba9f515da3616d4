// Runtime costs: a touch that jumps to a busy frame, a tick with enter-frame
// listeners, an idle tick, a store flush. For the instructions of an idle
// frame (nothing plays, listens, is due or queued):
//   valgrind --tool=callgrind --toggle-collect='rt::Runtime::tick()'
//     build/bench/bench_runtime --benchmark_filter=IdleFrame
// (one command) and divide the total by its 100000 ticks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/runtime.hpp"

namespace {

// Frame 1: one button. Frame 2: 30 instances. The button's handler jumps
// between them, so each touch removes or creates 30 instances.
std::shared_ptr<const rt::Movie> busyMovie() {
  std::string inst = R"({"name":"go","kind":"button","w":10,"h":10})";
  for (int i = 0; i < 30; ++i)
    inst += R"(,{"name":"p)" + std::to_string(i) + R"(","kind":"clip","at":"2","frames":3})";
  return rt::Movie::load({{"bench.json", R"({"symbols":{"main":{"frames":2,"instances":[)" + inst + "]}}}"}});
}

struct Doc : rt::MovieClip {
  void jump(rt::MouseEvent&) { gotoAndStop(currentFrame() == 1 ? 2 : 1); }
};

struct Env {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "escape-bench";
  std::unique_ptr<rt::Runtime> runtime;
  std::shared_ptr<Doc> doc;
  Env() {
    rt::RuntimeConfig c;
    c.movie = busyMovie();
    c.dataDir = dir;
    runtime = std::make_unique<rt::Runtime>(c);
    doc = runtime->boot<Doc>();
    doc->stop();
    doc->child("go").addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(doc.get(), &Doc::jump));
  }
};

void BM_TouchJumpsToAFrameWith30Instances(benchmark::State& state) {
  Env env;
  for (auto _ : state) benchmark::DoNotOptimize(env.runtime->touch(*env.doc->getChildByName("go")));
}
BENCHMARK(BM_TouchJumpsToAFrameWith30Instances);

struct Counter {
  int n = 0;
  void on(rt::Event&) { ++n; }
};

void BM_TickWith10EnterFrameListeners(benchmark::State& state) {
  Env env;
  Counter counters[10];
  for (auto& c : counters)
    env.runtime->stage().addEventListener(rt::Event::ENTER_FRAME, rt::Listener(&c, &Counter::on));
  for (auto _ : state) env.runtime->tick();
  benchmark::DoNotOptimize(counters[0].n);
}
BENCHMARK(BM_TickWith10EnterFrameListeners);

void BM_IdleFrame(benchmark::State& state) {
  Env env;
  for (auto _ : state) env.runtime->tick();
  benchmark::DoNotOptimize(env.runtime->frameCount());
}
// A fixed count, so that callgrind sees the same ticks every run.
BENCHMARK(BM_IdleFrame)->Iterations(100000);

void BM_StoreFlush10Keys(benchmark::State& state) {
  Env env;
  auto so = env.runtime->store("bench");
  for (int i = 0; i < 10; ++i) so->data.set("key" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(so->flush());
}
BENCHMARK(BM_StoreFlush10Keys);

}  // namespace

BENCHMARK_MAIN();
