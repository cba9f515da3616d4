// Whole-process cost of the player: `escape --script` on a one-line script
// (`quit`: the game starts and ends), on a fresh data folder each time.
// Reports per run the wall time ("Time"), the child's CPU time (user and
// system, "child_cpu_ms"), its page faults ("child_faults", minor and major)
// and its peak resident memory ("peak_rss_MB").
// The player is found next to this program (../app/escape) or in $ESCAPE_PLAYER.
// The instructions of one such start:
//   printf 'quit\n' > one-line.play
//   valgrind --tool=callgrind build/app/escape --script one-line.play
// (the "summary" line of callgrind.out.PID; --data-dir DIR for a folder of
// your choice, else the script runs on a fresh temporary one).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path playerPath() {
  if (const char* p = std::getenv("ESCAPE_PLAYER")) return p;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "escape";
}

struct Child {
  double seconds;
  double cpuSeconds;
  long faults;
  long maxRssKb;
  int status;
};

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

Child runOnce(const fs::path& player, const fs::path& script, const fs::path& data) {
  std::vector<std::string> args = {player.string(), "--script", script.string(), "--data-dir", data.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return {0, 0, 0, 0, -1};
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  return {std::chrono::duration<double>(end - start).count(), secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime),
          usage.ru_minflt + usage.ru_majflt, usage.ru_maxrss, status};
}

void BM_StartAndQuit(benchmark::State& state) {
  fs::path player = playerPath();
  if (!fs::exists(player)) {
    state.SkipWithError(("no player at " + player.string()).c_str());
    return;
  }
  fs::path work = fs::temp_directory_path() / ("escape-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::path script = work / "start-and-quit.play";
  std::ofstream(script) << "quit\n";
  long peak = 0;
  double cpu = 0, faults = 0;
  int n = 0;
  for (auto _ : state) {
    fs::path data = work / ("data-" + std::to_string(n++));
    Child c = runOnce(player, script, data);
    if (c.status != 0) {
      state.SkipWithError("the player did not exit with 0");
      break;
    }
    state.SetIterationTime(c.seconds);
    peak = std::max(peak, c.maxRssKb);
    cpu += c.cpuSeconds;
    faults += static_cast<double>(c.faults);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["child_cpu_ms"] = n ? cpu * 1000 / n : 0;
  state.counters["child_faults"] = n ? faults / n : 0;
  std::error_code ec;
  fs::remove_all(work, ec);
}
BENCHMARK(BM_StartAndQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
