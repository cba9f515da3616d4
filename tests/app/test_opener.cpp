// The desktop's opener (xdg-open), as the game starts it: it gets the three
// standard descriptors only, on /dev/null (its output stays off the player's
// screen), every signal at its default and none blocked; the game never waits
// for it while it plays, collects it once it has ended and tells a failure;
// and the end of a script run waits a while for it, so that a failure is told
// there too.
//
// The opener here is this test program itself, started under the name
// xdg-open: it writes what it got to a report (whole: under another name,
// then renamed), then, when the test made a fifo for it, waits until the test
// closes that, and ends with the status the test gave it.
#include <gtest/gtest.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kReportDir = "ESCAPE_TEST_OPENER_DIR";
constexpr const char* kStatus = "ESCAPE_TEST_OPENER_STATUS";

void append(char* buf, size_t size, size_t& at, const char* text) {
  for (; *text && at + 1 < size; ++text) buf[at++] = *text;
  buf[at] = '\0';
}

/// Runs before main() in every start of this program: under the name
/// xdg-open it plays the opener and never returns. Plain C library calls
/// only, as little else is set up yet.
__attribute__((constructor)) void actAsOpener(int argc, char** argv, char**) {
  const char* dir = getenv(kReportDir);
  if (argc < 1 || !dir || strcmp(basename(argv[0]), "xdg-open") != 0) return;
  static char report[1 << 16];
  size_t at = 0;
  char line[4096];
  snprintf(line, sizeof line, "pid %d\narg %s\n", static_cast<int>(getpid()), argc > 1 ? argv[1] : "");
  append(report, sizeof report, at, line);
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(fds)) {
      if (e->d_name[0] == '.' || atoi(e->d_name) == dirfd(fds)) continue;
      char path[512], target[1024] = "";
      snprintf(path, sizeof path, "/proc/self/fd/%s", e->d_name);
      const ssize_t n = readlink(path, target, sizeof target - 1);
      if (n >= 0) target[n] = '\0';
      snprintf(line, sizeof line, "fd %s %s\n", e->d_name, target);
      append(report, sizeof report, at, line);
    }
    closedir(fds);
  }
  if (FILE* status = fopen("/proc/self/status", "r")) {
    while (fgets(line, sizeof line, status))
      if (strncmp(line, "SigIgn:", 7) == 0 || strncmp(line, "SigBlk:", 7) == 0) append(report, sizeof report, at, line);
    fclose(status);
  }
  char tmp[4096], whole[4096], fifo[4096];
  snprintf(tmp, sizeof tmp, "%s/report.tmp", dir);
  snprintf(whole, sizeof whole, "%s/report", dir);
  snprintf(fifo, sizeof fifo, "%s/fifo", dir);
  const int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, report, at) != static_cast<ssize_t>(at) || close(fd) != 0 || rename(tmp, whole) != 0) _exit(100);
  // Held until the test closes the fifo's other end.
  if (access(fifo, F_OK) == 0) {
    const int held = open(fifo, O_RDONLY | O_CLOEXEC);
    char c;
    while (held >= 0 && read(held, &c, 1) > 0) {
    }
  }
  const char* code = getenv(kStatus);
  _exit(code ? atoi(code) : 0);
}

/// What the opener wrote about itself.
struct Report {
  pid_t pid = 0;
  std::string arg;
  std::map<int, std::string> fds;  // number → what it points at
  unsigned long long ignored = ~0ull, blocked = ~0ull;
};

Report readReport(const fs::path& file) {
  Report r;
  std::ifstream in(file);
  std::string word;
  while (in >> word) {
    if (word == "pid") {
      in >> r.pid;
    } else if (word == "arg") {
      in >> r.arg;
    } else if (word == "fd") {
      int fd;
      std::string target;
      in >> fd >> target;
      r.fds[fd] = target;
    } else if (word == "SigIgn:" || word == "SigBlk:") {
      std::string hex;
      in >> hex;
      (word == "SigIgn:" ? r.ignored : r.blocked) = std::stoull(hex, nullptr, 16);
    }
  }
  return r;
}

class Opener : public ::testing::Test {
 protected:
  Opener() {
    fs::create_directories(bin_);
    // The link is read when the opener starts, in the process that starts
    // it: this very program, even when a build has put another in its place.
    fs::create_symlink("/proc/self/exe", bin_ / "xdg-open");
  }
  ~Opener() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path report() const { return base_ / "report"; }

  fs::path base_ = app_test::freshDir();
  fs::path bin_ = base_ / "bin";
  app_test::EnvVar path_{"PATH", bin_.string()};
  app_test::EnvVar dir_{kReportDir, base_.string()};
};

TEST_F(Opener, GetsTheThreeStandardDescriptorsOnDevNullAndEverySignalAtItsDefault) {
  // What the game holds without close-on-exec (libcurl's sockets are so), the
  // SIGPIPE it ignores, and a signal the starting thread blocks.
  const int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 3);
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  rt::RuntimeConfig config;
  config.movie = rt::Movie::load({{"test.json", app_test::kMovie}});
  config.dataDir = base_ / "data";
  config.openUrlsOnDesktop = true;
  {
    app_test::Blocked blocked(SIGUSR1);
    rt::Runtime runtime(config);
    runtime.openUrl("https://example.com/a", "_blank");
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  ::close(stray);
  ASSERT_TRUE(app_test::waitUntil([&] { return fs::exists(report()); }));
  const Report r = readReport(report());
  EXPECT_EQ(r.arg, "https://example.com/a");
  const std::map<int, std::string> standard = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
  EXPECT_EQ(r.fds, standard);
  EXPECT_EQ(r.ignored & (1ull << (SIGPIPE - 1)), 0u) << std::hex << r.ignored;
  EXPECT_EQ(r.blocked, 0u) << std::hex << r.blocked;
}

TEST_F(Opener, IsNeverWaitedForWhileTheGamePlaysAndIsCollectedOnceItHasEnded) {
  ASSERT_EQ(::mkfifo((base_ / "fifo").c_str(), 0600), 0);
  app_test::EnvVar status(kStatus, "5");
  rt::RuntimeConfig config;
  config.movie = rt::Movie::load({{"test.json", app_test::kMovie}});
  config.dataDir = base_ / "data";
  config.openUrlsOnDesktop = true;
  rt::Runtime runtime(config);
  runtime.openUrl("https://example.com/b", "_blank");
  ASSERT_TRUE(app_test::waitUntil([&] { return fs::exists(report()); }));
  const pid_t pid = readReport(report()).pid;
  ASSERT_GT(pid, 0);

  // The opener now waits on the fifo. A look at the openers must not wait
  // for it: should it, a watchdog lets the opener go after a bound (so that
  // a fault fails rather than hangs), and the look sees it failed.
  std::mutex m;
  std::condition_variable cv;
  bool looked = false, letGo = false;
  auto release = [&] {
    const int fd = ::open((base_ / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  };
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::minutes(2), [&] { return looked; })) {
      letGo = true;
      lock.unlock();
      release();
    }
  });
  const std::vector<std::string> first = runtime.takeNotices();
  const std::vector<int> running = runtime.runningOpeners();
  {
    std::lock_guard<std::mutex> lock(m);
    looked = true;
  }
  cv.notify_all();
  watchdog.join();
  ASSERT_FALSE(letGo) << "the game waited for the opener";
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(running.size(), 1u);
  if (!letGo) release();

  // Once it has ended, the next look tells its failure and collects it: no
  // process of it is left behind.
  std::string told;
  ASSERT_TRUE(app_test::waitUntil([&] {
    for (const auto& n : runtime.takeNotices()) told += n + "\n";
    return !told.empty();
  }));
  EXPECT_EQ(told, "could not open https://example.com/b in the browser: xdg-open failed (exit status 5)\n");
  EXPECT_TRUE(runtime.runningOpeners().empty());
  errno = 0;
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "the opener was not collected";
}

TEST_F(Opener, AScriptRunWaitsForItsOpenersAndTellsAFailure) {
  // The run waits for the opener to end however long it takes to start
  // (the bound far past a slow start, only so that a fault fails rather than
  // hangs): what it tells follows from the opener alone.
  struct OpenerWait {
    OpenerWait() { app::setOpenerWaitForTest(10 * 60 * 1000); }
    ~OpenerWait() { app::setOpenerWaitForTest(app::kOpenerWaitMs); }
  } wait;
  struct Case {
    const char* status;
    std::string told;
  };
  for (const Case& c : {Case{"3", "! could not open https://play.google.com/store/apps/developer?id=Quenmark in the browser: "
                                  "xdg-open failed (exit status 3)\n"},
                        Case{"0", ""}}) {
    SCOPED_TRACE(c.status);
    app_test::EnvVar status(kStatus, c.status);
    std::ofstream(base_ / "s.play") << "touch sys_store\n";
    auto r = app_test::runPlayer({"--script", (base_ / "s.play").string(), "--open-urls"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output: the failure, told at the end, and nothing else.
    EXPECT_EQ(r.out, c.told);
  }
}

TEST_F(Opener, AScriptRunWaitsForAnOpenerThatDoesNotEndOnlyAWhile) {
  // The opener waits on the fifo until the run is over.
  ASSERT_EQ(::mkfifo((base_ / "fifo").c_str(), 0600), 0);
  app_test::EnvVar status(kStatus, "3");
  std::ofstream(base_ / "s.play") << "touch sys_store\n";
  auto r = app_test::runPlayer({"--script", (base_ / "s.play").string(), "--open-urls"});
  const int fd = ::open((base_ / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
