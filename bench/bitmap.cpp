// The eraser's bitmap work per mouse move on its 209 × 209 layers with a
// 50-pixel stroke: redrawing the whole path (cost grows with the path), and
// drawing only the newest segment clipped to its box (cost stays flat).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/bitmap.hpp"

namespace {

constexpr int kSize = 209;

/// A wandering path of n moves of about 6 pixels, as a finger would make.
std::vector<rt::Point> path(int n) {
  std::vector<rt::Point> pts;
  for (int i = 0; i <= n; ++i) {
    const double t = i * 0.05;
    pts.push_back({104 + 80 * std::sin(t * 1.3), 104 + 80 * std::cos(t * 0.7)});
  }
  return pts;
}

void styled(rt::Graphics& g) { g.lineStyle(50, 0xFF0000, 1, false, "normal", "round", "round", 3); }

/// Every move: redraw the whole path, refill the mask, erase, query the wiped box.
void WholePathPerMove(benchmark::State& state) {
  const auto pts = path(static_cast<int>(state.range(0)));
  rt::Sprite clip;
  styled(clip.graphics);
  clip.graphics.moveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) clip.graphics.lineTo(pts[i].x, pts[i].y);
  rt::BitmapData drawn(kSize, kSize, true, 0), mask(kSize, kSize, true, 0xFFFFFFFF);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mask.getColorBoundsRect(0xFF000000, 0x00000000, true));
    drawn.fillRect(drawn.rect(), 0x00000000);
    drawn.draw(clip, rt::Matrix(), std::nullopt, rt::BlendMode::NORMAL);
    mask.fillRect(mask.rect(), 0xFFFFFFFF);
    mask.draw(drawn, rt::Matrix(), std::nullopt, rt::BlendMode::ERASE);
  }
}
BENCHMARK(WholePathPerMove)->Arg(10)->Arg(100)->Arg(1000);

/// Every move: the new segment alone, erased straight out of the mask within its box.
void NewSegmentPerMove(benchmark::State& state) {
  const auto pts = path(static_cast<int>(state.range(0)));
  rt::BitmapData mask(kSize, kSize, true, 0xFFFFFFFF);
  size_t i = 1;
  for (auto _ : state) {
    const rt::Point a = pts[i - 1], b = pts[i];
    rt::Shape seg;
    styled(seg.graphics);
    seg.graphics.moveTo(a.x, a.y);
    seg.graphics.lineTo(b.x, b.y);
    const rt::Rectangle box{std::min(a.x, b.x) - 26, std::min(a.y, b.y) - 26, std::abs(a.x - b.x) + 52,
                            std::abs(a.y - b.y) + 52};
    mask.draw(seg, rt::Matrix(), std::nullopt, rt::BlendMode::ERASE, box);
    i = i + 1 < pts.size() ? i + 1 : 1;
  }
}
BENCHMARK(NewSegmentPerMove)->Arg(1000);

/// The wiped-box query alone.
void ColorBounds(benchmark::State& state) {
  rt::BitmapData mask(kSize, kSize, true, 0xFFFFFFFF);
  mask.fillRect({50, 60, 40, 30}, 0);
  for (auto _ : state) benchmark::DoNotOptimize(mask.getColorBoundsRect(0xFF000000, 0x00000000, true));
}
BENCHMARK(ColorBounds);

}  // namespace

BENCHMARK_MAIN();
