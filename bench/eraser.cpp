// The eraser on level 3's mirror: the cost of one pointer move while a
// stroke is in progress, after a short and after a long path (it must not
// grow with the path), and of a move while no stroke is in progress. For
// comparison, the same move when every move renders the visit's whole path
// again into both layers.
//
//   bench_eraser --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "levels/level03/level03.hpp"
#include "platform/bitmap.hpp"
#include "tests/support/harness.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double layerX = levels::Level03::layerX, layerY = levels::Level03::layerY;

/// Point i of a path round and round a circle inside the layer, 5 pixels
/// from point i − 1 (every segment costs the same), whose box stays well below
/// the success threshold.
rt::Point wander(int i) {
  return {90 + 50 * std::cos(0.1 * i), 90 + 50 * std::sin(0.1 * i)};
}

/// Level 3 played to the mirror with the soaked rag selected.
class Mirror {
 public:
  Mirror() : h_(options()) {
    h_.tick();
    for (const char* path : {"playBut", "GOLV3fr2", "GOLV3fr7", "GOLV3fr8", "GOLV3fr1", "LV3asi5", "LV3asi3",
                             "GOLV3fr10", "LV3asi3", "GOLV3fr11", "GOLV3fr12", "GOLV3fr1", "XGOLV3fr13",
                             "GOLV3fr14", "GOLV3fr1", "LV3asi2", "LV3asi4", "XGOLV3fr9", "LV3asi4"})
      h_.touch(path);
    if (h_.label() != "LV3fr9") throw std::runtime_error("the mirror view was not reached: " + h_.label());
  }

  /// Enters the view again (a fresh layer) and starts a stroke of n segments.
  void stroke(int n) {
    h_.touch("GOLV3fr1");
    h_.touch("XGOLV3fr9");
    h_.runtime().pointerUp();
    step_ = 0;
    at(step_++);
    h_.runtime().pointerDown(stageX_, stageY_);
    for (int i = 0; i < n; ++i) move();
    if (!level().eraser.doDraw || level().erased) throw std::runtime_error("no stroke in progress");
  }
  /// Enters the view again with no stroke in progress.
  void idle() {
    h_.touch("GOLV3fr1");
    h_.touch("XGOLV3fr9");
    h_.runtime().pointerUp();
  }
  /// One pointer move along the path.
  void move() {
    at(step_++);
    h_.runtime().pointerMove(stageX_, stageY_);
  }
  int segments() const { return step_ - 1; }
  levels::Level03& level() { return dynamic_cast<levels::Level03&>(*h_.mt().level(3)); }
  void dropTrace() { h_.trace(); }

 private:
  static escape_test::HarnessOptions options() {
    escape_test::HarnessOptions o;
    o.stores["zozarede"]["levelsUnlocked"] = rt::Value(4);
    return o;
  }
  void at(int i) {
    rt::Point p = wander(i);
    stageX_ = layerX + p.x;
    stageY_ = layerY + p.y;
  }
  escape_test::GameHarness h_;
  int step_ = 0;
  double stageX_ = 0, stageY_ = 0;
};

/// One move while stroking, the path holding about range(0) segments.
void BM_EraserMoveStroking(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int batch = 64;
  Mirror mirror;
  mirror.stroke(n);
  for (auto _ : state) {
    if (mirror.segments() >= n + batch) {
      mirror.dropTrace();
      mirror.stroke(n);
    }
    const auto t0 = Clock::now();
    mirror.move();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  if (mirror.level().erased) state.SkipWithError("the mirror came clean during the run");
  state.counters["segments"] = n;
}
BENCHMARK(BM_EraserMoveStroking)->Arg(10)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// One move with no stroke in progress: the wiped-box query and its trace line.
void BM_EraserMoveIdle(benchmark::State& state) {
  Mirror mirror;
  mirror.idle();
  int i = 0;
  for (auto _ : state) {
    if (++i % 4096 == 0) mirror.dropTrace();
    mirror.move();
  }
  if (mirror.level().eraser.doDraw) state.SkipWithError("a stroke was in progress");
}
BENCHMARK(BM_EraserMoveIdle)->Unit(benchmark::kMicrosecond);

/// For comparison: a move that renders the whole path again into a cleared
/// stroke layer, erases it out of a refilled mask layer, and scans the mask
/// for the wiped box.
void BM_WholePathMove(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int batch = 16;
  auto path = std::make_shared<rt::Sprite>();
  rt::BitmapData strokes(209, 209, true, 0), mask(209, 209, true, 0xFFFFFFFF);
  int step = 0;
  auto restart = [&] {
    path->graphics.clear();
    path->graphics.lineStyle(50, 0xFF0000, 1, false, "normal", "round", "round", 3);
    rt::Point p = wander(0);
    path->graphics.moveTo(p.x, p.y);
    for (step = 1; step <= n; ++step) {
      p = wander(step);
      path->graphics.lineTo(p.x, p.y);
    }
  };
  restart();
  for (auto _ : state) {
    if (step > n + batch) restart();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(mask.getColorBoundsRect(0xFF000000, 0, true));
    rt::Point p = wander(step++);
    path->graphics.lineTo(p.x, p.y);
    strokes.fillRect(strokes.rect(), 0);
    strokes.draw(*path, rt::Matrix{}, std::nullopt, rt::BlendMode::NORMAL);
    mask.fillRect(mask.rect(), 0xFFFFFFFF);
    mask.draw(strokes, rt::Matrix{}, std::nullopt, rt::BlendMode::ERASE);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["segments"] = n;
}
BENCHMARK(BM_WholePathMove)->Arg(10)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
