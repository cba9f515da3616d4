// The more-games strip loading a list of 64 games, from a loopback stand-in of
// the publisher's server, while the main menu runs at its frame rate.
// Reported as counters:
//   stall_ms     the longest main-thread frame (one tick) while the strip loads
//   stall_cpu_ms the most CPU time the main thread spent in one tick (what the
//                stall is less the time the thread waited: for the core, for the disk)
//   reply_ms, reply_cpu_ms  the tick that handled the reply (settings stored,
//                the 64 tiles made), wall and CPU
//   icon_stall_ms the longest of the other ticks: the icons' downloads, cache
//                files, decoding and placing
//   peak_rss_MB  the process's peak resident memory while the strip loads
//   rss_MB       the resident memory before the load began
//   peak_rise_MB peak_rss_MB less rss_MB: what the load itself added
//   icons        the tiles that got their picture
//   placed_frames the frames from the reply's frame until every tile that
//                got its picture had it (the last picture placed)
//   wait_frames  the most frames an outcome (a download's, a picture's) waited
//                in the main thread's queue before it was handled: a picture
//                is placed within this many frames of its decoding
//   syncs        the disk syncs (fsync of a file or a folder) asked for while
//                the strip loads and the runtime ends (its stores' last
//                flushes included), counted through the file-step seam
//   page_faults  the pages the process faulted in (minor and major) from the
//                start of the load until the runtime has ended
//   child_cpu_s, child_faults, child_peak_MB  the whole load's process as the
//                system counted it once it ended: CPU time (user and system,
//                every thread: downloads, decoding, cache files), pages
//                faulted in and peak resident memory, its start included
// Each load runs in a process of its own (forked), as the game does (one
// runtime a process): what an ended runtime's threads leave in malloc's heaps
// is no later run's, and the figures are that process's alone; the server
// stays in the bench's own process, whose own CPU time (the benchmark's CPU
// column) is the server's and the waiting. (A forked process counts only the
// pages of the bench's files that it touches itself: its resident figures are
// some MB below those of the same load in the bench's own process;
// peak_rise_MB is not.)
// Cases. Large: every icon a 1000 x 1000 8-bit grey PNG of noise, every pixel
// a random multiple of 25 below 250, compressed at zlib's level 9 (about 470
// KB, just under the 512 KiB an icon may have: the largest icons there are),
// cold (an empty icon cache: every icon downloaded and written) and warm
// (every icon read from the cache). Ordinary: 64 icons of 128 x 128,
// downloaded. InflateBomb and ScanBomb: every icon a hostile picture within
// the byte and side limits (a 1024 x 1024 PNG whose data inflates to 400 MiB,
// a progressive JPEG of 40,000 scans), none of which is a picture: what
// matters there is the peak memory and the longest frame.
//
// The same large strip in the game itself, against the loopback server
// (`--write-large-strip DIR` writes the server's folder: the 64-game reply
// and 64 such icons, each of its own noise, then exits):
//   build/bench/bench_moregames --write-large-strip /tmp/large-strip
//   build/tools/pubserver --dir /tmp/large-strip --port 8099 &
//   printf 'wait 200\nquit\n' >/tmp/large-strip/wait.play
//   run="build/app/escape --script /tmp/large-strip/wait.play --publisher-server http://127.0.0.1:8099"
//   /usr/bin/time -f '%U user %S sys %R faults %M KB peak' $run
//   valgrind --tool=callgrind --separate-threads=yes $run
// and the bench's large case alone, its forked load's process counted by
// callgrind as one of its own (a callgrind.out file for each process):
//   valgrind --tool=callgrind build/bench/bench_moregames --benchmark_filter=StripOf64LargeIconsCold
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assets/movie.hpp"
#include "platform/bitmap.hpp"
#include "platform/file.hpp"
#include "platform/runtime.hpp"
#include "publisher/ads.hpp"
#include "publisher/classes.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/image_loader.hpp"
#include "publisher/moregame.hpp"
#include "publisher/settings.hpp"
#include "tests/publisher/loopback_server.hpp"
#include "tests/support/picture_bombs.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 64;
constexpr int kSide = 1024;
constexpr uint32_t kLargeSide = 1000;

/// An ordinary icon as an artist would make it: soft gradients with some
/// texture.
std::string icon(int side) {
  std::vector<uint8_t> rgba(size_t(side) * side * 4);
  std::mt19937 rng(7);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
      const int grain = rng() % 64 == 0 ? 3 : 0;
      p[0] = static_cast<uint8_t>(x * 256 / side + grain);
      p[1] = static_cast<uint8_t>(y * 256 / side + grain);
      p[2] = static_cast<uint8_t>((x + y) * 128 / side);
      p[3] = 255;
    }
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, side, side, 4, rgba.data(), side * 4);
  return out;
}

/// The server's reply: a list of 64 games, whose icons are icon0 … icon63.
std::string stripReply() {
  std::string names, codes, icons;
  for (int i = 0; i < kEntries; ++i) {
    const std::string sep = i ? "|" : "";
    names += sep + "Game " + std::to_string(i);
    codes += sep + "com.bench.game" + std::to_string(i);
    icons += sep + "icon" + std::to_string(i);
  }
  return names + "|" + codes + "|" + icons + "#1#0#noad#noad";
}

/// The publisher's server on 127.0.0.1: the list of 64 games, the same icon under every name.
struct Server : strip_test::LoopbackServer {
  explicit Server(const std::string& png) : iconBytes(png.size()) {
    reply(stripReply());
    anyIcon(png);
  }
  const size_t iconBytes;
};

/// A line of /proc/self/status, in MB.
double statusMB(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0) continue;
    std::istringstream fields(line.substr(std::string(key).size()));
    double kb = 0;
    fields >> kb;
    return kb / 1024.0;
  }
  return 0;
}

/// Sets the peak resident memory back to the current (Linux's clear_refs 5).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// Pages the process has faulted in so far.
long pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

/// Counts the disk syncs the runtime asks for while it lives.
class SyncCount {
 public:
  SyncCount() {
    rt::setFileStepHookForTest([count = count_](rt::FileStep step, const fs::path&) {
      if (step == rt::FileStep::Sync || step == rt::FileStep::SyncFolder) count->fetch_add(1);
      return 0;
    });
  }
  ~SyncCount() { rt::setFileStepHookForTest(nullptr); }
  int syncs() const { return count_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

/// CPU time of the calling thread.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Figures {
  double stallMs = 0;
  double stallCpuMs = 0;
  double replyMs = 0;
  double replyCpuMs = 0;
  double iconStallMs = 0;
  double peakMB = 0;
  double rssMB = 0;
  int icons = 0;
  int placedFrames = 0;
  int waitFrames = 0;
  int syncs = 0;
  long pageFaults = 0;
  // The whole process's, counted by the system once it has ended.
  double childCpuS = 0;
  long childFaults = 0;
  double childPeakMB = 0;
};

/// The tiles of the strip that show their picture.
int iconsPlaced(publisher::moregame& strip) {
  int placed = 0;
  for (int i = 0; i < kEntries; ++i) {
    auto* tile = dynamic_cast<publisher::ImageLoader*>(strip.getChildByName("gameico" + std::to_string(i)));
    if (!tile) continue;
    for (const auto& child : tile->children())
      if (dynamic_cast<rt::Bitmap*>(child.get())) ++placed;
  }
  return placed;
}

/// One run of the game over `dataDir`: the main menu shows, its strip loads;
/// frames come at the movie's frame rate until every icon has been delivered.
Figures loadStrip(const Server& server, const fs::path& dataDir) {
  publisher::settings().publisherServer = server.address();
  SyncCount syncs;
  rt::RuntimeConfig c;
  c.movie = assets::loadMovie();
  c.device = *rt::deviceProfile("phone-en");
  c.dataDir = dataDir;
  auto runtime = std::make_unique<rt::Runtime>(c);
  publisher::resetStatics();
  publisher::registerClasses(*runtime);
  auto root = runtime->boot<rt::MovieClip>();

  Figures f;
  f.rssMB = statusMB("VmRSS:");
  resetPeak();
  const long faults0 = pageFaults();
  const auto frame = std::chrono::duration<double>(1.0 / std::max(1.0, runtime->stage().frameRate));
  auto next = Clock::now();
  root->gotoAndStop(2);
  auto& strip = *root->child<publisher::ads>("ads").GameAd;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  int frames = 0, replyFrame = 0, placed = 0;
  // The frame each outcome still queued after a tick arrived by (FIFO): how
  // long the oldest waited.
  std::deque<int> queuedSince;
  do {
    ++frames;
    const bool listed = strip.numChildren() > 0;
    // Outcomes that came since the last tick wait from this frame on.
    for (size_t queued = runtime->queuedDeliveries(); queuedSince.size() < queued;) queuedSince.push_back(frames);
    const auto t0 = Clock::now();
    const double cpu0 = threadCpuMs();
    runtime->tick();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double cpu = threadCpuMs() - cpu0;
    // A tick handles the oldest outcomes first; those that came during it
    // wait for the next.
    const size_t left = runtime->queuedDeliveries();
    while (queuedSince.size() > left) {
      f.waitFrames = std::max(f.waitFrames, frames - queuedSince.front() + 1);
      queuedSince.pop_front();
    }
    f.stallMs = std::max(f.stallMs, ms);
    f.stallCpuMs = std::max(f.stallCpuMs, cpu);
    if (!listed && strip.numChildren() > 0) {
      replyFrame = frames;
      f.replyMs = ms;
      f.replyCpuMs = cpu;
    } else {
      f.iconStallMs = std::max(f.iconStallMs, ms);
    }
    if (replyFrame) {
      const int now = iconsPlaced(strip);
      if (now > placed) {
        placed = now;
        f.placedFrames = frames - replyFrame;
      }
    }
    next += std::chrono::duration_cast<Clock::duration>(frame);
    std::this_thread::sleep_until(next);
  } while (runtime->hasPendingWork() && Clock::now() < deadline);
  f.peakMB = statusMB("VmHWM:");
  f.icons = iconsPlaced(strip);
  runtime.reset();
  f.syncs = syncs.syncs();
  f.pageFaults = pageFaults() - faults0;
  publisher::settings() = publisher::Settings{};
  publisher::resetStatics();
  return f;
}

/// loadStrip in a child process; its figures.
Figures loadStripAlone(const Server& server, const fs::path& dataDir) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("no child process");
  if (pid == 0) {
    ::close(fds[0]);
    bool ok = false;
    try {
      const Figures f = loadStrip(server, dataDir);
      ok = ::write(fds[1], &f, sizeof f) == ssize_t(sizeof f);
    } catch (...) {
    }
    // Nothing of the parent's (its server's threads) is ended here.
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  Figures f;
  size_t got = 0;
  while (got < sizeof f) {
    const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&f) + got, sizeof f - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (got != sizeof f || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the run failed");
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  f.childCpuS = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  f.childFaults = usage.ru_minflt + usage.ru_majflt;
  f.childPeakMB = double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  return f;
}

void report(benchmark::State& state, const Figures& f, size_t iconBytes) {
  state.counters["stall_ms"] = f.stallMs;
  state.counters["stall_cpu_ms"] = f.stallCpuMs;
  state.counters["reply_ms"] = f.replyMs;
  state.counters["reply_cpu_ms"] = f.replyCpuMs;
  state.counters["icon_stall_ms"] = f.iconStallMs;
  state.counters["peak_rss_MB"] = f.peakMB;
  state.counters["rss_MB"] = f.rssMB;
  state.counters["peak_rise_MB"] = f.peakMB - f.rssMB;
  state.counters["icons"] = f.icons;
  state.counters["placed_frames"] = f.placedFrames;
  state.counters["wait_frames"] = f.waitFrames;
  state.counters["syncs"] = f.syncs;
  state.counters["page_faults"] = static_cast<double>(f.pageFaults);
  state.counters["child_cpu_s"] = f.childCpuS;
  state.counters["child_faults"] = static_cast<double>(f.childFaults);
  state.counters["child_peak_MB"] = f.childPeakMB;
  state.counters["icon_KiB"] = static_cast<double>(iconBytes) / 1024.0;
}

fs::path freshDir() {
  static std::mt19937_64 rng(std::random_device{}());
  return fs::temp_directory_path() / ("escape-bench-strip-" + std::to_string(rng()));
}

/// 64 icons of the same picture, each run over an empty cache.
void coldRuns(benchmark::State& state, const std::string& picture) {
  Server server(picture);
  Figures f;
  for (auto _ : state) {
    const fs::path dir = freshDir();
    f = loadStripAlone(server, dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  report(state, f, server.iconBytes);
}

/// The large icon: near the byte limit, of noise.
const std::string& largeIcon() {
  static const std::string png = picture_bombs::noisyGreyPng(kLargeSide);
  return png;
}

void BM_StripOf64LargeIconsCold(benchmark::State& state) { coldRuns(state, largeIcon()); }
BENCHMARK(BM_StripOf64LargeIconsCold)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StripOf64LargeIconsWarm(benchmark::State& state) {
  Server server(largeIcon());
  const fs::path dir = freshDir();
  loadStripAlone(server, dir);  // fills the cache
  Figures f;
  for (auto _ : state) f = loadStripAlone(server, dir);
  std::error_code ec;
  fs::remove_all(dir, ec);
  report(state, f, server.iconBytes);
}
BENCHMARK(BM_StripOf64LargeIconsWarm)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StripOf64OrdinaryIconsCold(benchmark::State& state) { coldRuns(state, icon(128)); }
BENCHMARK(BM_StripOf64OrdinaryIconsCold)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StripOf64InflateBombs(benchmark::State& state) {
  coldRuns(state, picture_bombs::inflateBombPng(kSide, kSide, uint64_t(400) << 20));
}
BENCHMARK(BM_StripOf64InflateBombs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StripOf64ScanBombs(benchmark::State& state) {
  coldRuns(state, picture_bombs::progressiveJpeg(kSide, kSide, 40000));
}
BENCHMARK(BM_StripOf64ScanBombs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Writes the large strip as the loopback server's folder (tools/pubserver):
/// DIR/reply.txt and DIR/ico/icon0.png … icon63.png, each of its own noise.
int writeLargeStrip(const fs::path& dir) {
  fs::create_directories(dir / "ico");
  std::ofstream(dir / "reply.txt", std::ios::binary) << stripReply();
  for (int i = 0; i < kEntries; ++i)
    std::ofstream(dir / "ico" / ("icon" + std::to_string(i) + ".png"), std::ios::binary)
        << picture_bombs::noisyGreyPng(kLargeSide, uint32_t(i) + 1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-large-strip") return writeLargeStrip(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
