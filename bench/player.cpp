// Whole-process cost of the player: `escape --script` on a script that only
// starts the game and quits, on a fresh data folder each time. Reports the
// wall time per run and the child's peak resident memory.
// The player is found next to this program (../app/escape) or in $ESCAPE_PLAYER.
// The instructions of one such start (a file holding the one line "quit"):
//   valgrind --tool=callgrind build/app/escape --script one-line.play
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
  long maxRssKb;
  int status;
};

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
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return {0, 0, -1};
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss, status};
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
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  std::error_code ec;
  fs::remove_all(work, ec);
}
BENCHMARK(BM_StartAndQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
