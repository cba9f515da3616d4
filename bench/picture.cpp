// What refusing a hostile picture costs: a 1024 × 1024 PNG (and the same
// data under an 8 × 8 header) whose image data inflates to 400 MiB, and a
// progressive JPEG of 42,000 scans, each under 512 KiB; beside them an
// ordinary 1024 × 1024 icon decoded and reduced as the more-games strip does.
// Reported: CPU time per picture, the process's peak resident size, and how
// far it rose above what it was once the pictures were made (getrusage's
// maximum; it never shrinks, so the first case to reach a peak carries it).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "platform/loader.hpp"
#include "tests/support/picture_bombs.hpp"
#include "tests/support/strip_icon.hpp"

namespace {

namespace pb = picture_bombs;
using strip_icon::iconContext;
using strip_icon::spanOf;

double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

struct Pictures {
  std::string bomb1024 = pb::inflateBombPng(1024, 1024, uint64_t(400) << 20);
  std::string bomb8x8 = pb::inflateBombPng(8, 8, uint64_t(400) << 20);
  std::string scans = pb::progressiveJpeg(1024, 1024, 42000);
  std::string icon = pb::honestPng({1024, 1024, 8, pb::Colour::Rgba, false});
};
const Pictures& pictures() {
  static const Pictures p;
  return p;
}
double g_madePeak = 0;  // the peak once the pictures are made

void run(benchmark::State& state, const std::string& bytes, bool expectPicture) {
  std::string error;
  for (auto _ : state) {
    auto bitmap = rt::decodeImage(spanOf(bytes), iconContext(), &error);
    benchmark::DoNotOptimize(bitmap);
    if ((bitmap != nullptr) != expectPicture) {
      state.SkipWithError(expectPicture ? ("not decoded: " + error).c_str() : "a hostile picture was decoded");
      break;
    }
  }
  state.counters["bytes"] = double(bytes.size());
  state.counters["peakMiB"] = peakResidentMiB();
  state.counters["peakRiseMiB"] = peakResidentMiB() - g_madePeak;
  if (!expectPicture) state.SetLabel(error);
}

void BM_InflateBomb1024(benchmark::State& state) { run(state, pictures().bomb1024, false); }
BENCHMARK(BM_InflateBomb1024)->Unit(benchmark::kMillisecond);

void BM_InflateBomb8x8(benchmark::State& state) { run(state, pictures().bomb8x8, false); }
BENCHMARK(BM_InflateBomb8x8)->Unit(benchmark::kMillisecond);

void BM_ScanBomb(benchmark::State& state) { run(state, pictures().scans, false); }
BENCHMARK(BM_ScanBomb)->Unit(benchmark::kMillisecond);

void BM_OrdinaryIcon(benchmark::State& state) { run(state, pictures().icon, true); }
BENCHMARK(BM_OrdinaryIcon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pictures();
  g_madePeak = peakResidentMiB();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
