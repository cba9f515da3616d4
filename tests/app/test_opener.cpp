// The desktop's opener (xdg-open), as the game starts it: it gets the three
// standard descriptors only, on /dev/null (its output stays off the player's
// screen), every signal at its default and none blocked; the game never waits
// for it while it plays, collects it once it has ended and tells a failure;
// and the end of a script run waits a while for it, so that a failure is told
// there too.
//
// The opener here is this test program itself, started under the name
// xdg-open: it writes what it got to a report (whole: under another name,
// then renamed; one for each opener, by its process id, when the test made a
// folder "reports" for them), then, when the test made a fifo for it, waits
// until it reads a byte there or the test closes it, and ends with the status
// the test gave it.
#include <gtest/gtest.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <limits>
#include <map>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/signals.hpp"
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
  char each[4096], tmp[8192], whole[8192], fifo[4096];
  snprintf(each, sizeof each, "%s/reports", dir);
  if (access(each, F_OK) == 0) {
    snprintf(tmp, sizeof tmp, "%s/%d.tmp", each, static_cast<int>(getpid()));
    snprintf(whole, sizeof whole, "%s/%d", each, static_cast<int>(getpid()));
  } else {
    snprintf(tmp, sizeof tmp, "%s/report.tmp", dir);
    snprintf(whole, sizeof whole, "%s/report", dir);
  }
  snprintf(fifo, sizeof fifo, "%s/fifo", dir);
  const int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, report, at) != static_cast<ssize_t>(at) || close(fd) != 0 || rename(tmp, whole) != 0) _exit(100);
  // Held until the test gives it a byte or closes the fifo's other end.
  if (access(fifo, F_OK) == 0) {
    const int held = open(fifo, O_RDONLY | O_CLOEXEC);
    char c;
    while (held >= 0 && read(held, &c, 1) < 0 && errno == EINTR) {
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

/// The descriptors this process has open: how many, and the highest. When
/// none is left to look with, as many as there can be.
struct Descriptors {
  int count = 0, highest = -1;
};
Descriptors openDescriptors() {
  Descriptors d;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return {std::numeric_limits<int>::max(), -1};
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.' || atoi(e->d_name) == dirfd(dir)) continue;
    ++d.count;
    d.highest = std::max(d.highest, atoi(e->d_name));
  }
  closedir(dir);
  return d;
}

/// While it stands, this process may open `spare` descriptors more, no
/// more: the limit is that far past the highest one open now, and those free
/// below it are taken.
class FewDescriptors {
 public:
  explicit FewDescriptors(int spare) {
    ok_ = ::getrlimit(RLIMIT_NOFILE, &old_) == 0;
    const int highest = openDescriptors().highest;
    rlimit few = old_;
    few.rlim_cur = static_cast<rlim_t>(highest + 1 + spare);
    ok_ = ok_ && highest >= 0 && few.rlim_cur <= old_.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &few) == 0;
    for (int fd; ok_ && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
      if (fd > highest) {
        ::close(fd);
        break;
      }
      taken_.push_back(fd);
    }
  }
  ~FewDescriptors() {
    for (int fd : taken_) ::close(fd);
    if (ok_) ::setrlimit(RLIMIT_NOFILE, &old_);
  }
  FewDescriptors(const FewDescriptors&) = delete;
  FewDescriptors& operator=(const FewDescriptors&) = delete;
  bool ok() const { return ok_; }
  /// Takes every descriptor still free.
  void takeAll() {
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
  }

 private:
  rlimit old_{};
  bool ok_ = false;
  std::vector<int> taken_;
};

/// A descriptor closed when it goes.
struct Closing {
  int fd;
  ~Closing() {
    if (fd >= 0) ::close(fd);
  }
};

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
  fs::path fifo() const { return base_ / "fifo"; }
  /// The openers that wrote a report of their own (in "reports").
  std::vector<pid_t> reported() const {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(base_ / "reports", ec))
      if (e.path().extension() != ".tmp") pids.push_back(static_cast<pid_t>(std::stol(e.path().filename().string())));
    return pids;
  }
  /// Openers that wait, as xdg-open waits on its browser, each until the
  /// test gives it a byte on the descriptor returned (which closed lets every
  /// one go); each writes a report of its own first.
  int openersThatWait() {
    fs::create_directories(base_ / "reports");
    if (::mkfifo(fifo().c_str(), 0600) != 0) return -1;
    // Open for reading too, so that it never blocks, nor does an opener's
    // open.
    return ::open(fifo().c_str(), O_RDWR | O_CLOEXEC);
  }
  rt::RuntimeConfig config() const {
    rt::RuntimeConfig c;
    c.movie = rt::Movie::load({{"test.json", app_test::kMovie}});
    c.dataDir = base_ / "data";
    c.openUrlsOnDesktop = true;
    return c;
  }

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

TEST_F(Opener, OneThatHasEndedUnseenIsCollectedWhenTheRuntimeGoes) {
  // It ends (the test sees so without collecting it) while the game takes
  // no look at its openers; the runtime, going, collects it.
  app_test::EnvVar status(kStatus, "3");
  pid_t pid = 0;
  {
    rt::Runtime runtime(config());
    runtime.openUrl("https://example.com/c", "_blank");
    ASSERT_TRUE(app_test::waitUntil([&] { return fs::exists(report()); }));
    pid = readReport(report()).pid;
    ASSERT_GT(pid, 0);
    siginfo_t info{};
    int waited;
    while ((waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT)) < 0 && errno == EINTR) {
    }
    ASSERT_EQ(waited, 0) << "the opener was collected while the game played";
  }
  errno = 0;
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "the opener was left behind";
}

TEST_F(Opener, AFailureToldOfALongAddressTellsItsStartOnly) {
  // What is kept for an opener until it ends is bounded, whatever the page.
  app_test::EnvVar status(kStatus, "3");
  rt::Runtime runtime(config());
  std::string url = "https://example.com/?q=";
  for (int i = 0; i < 50000; ++i) url += "\u00e9";  // two bytes each
  runtime.openUrl(url, "_blank");
  std::vector<std::string> told;
  ASSERT_TRUE(app_test::waitUntil([&] {
    told = runtime.takeNotices();
    return !told.empty();
  }));
  ASSERT_EQ(told.size(), 1u);
  const std::string before = "could not open ", after = "… in the browser: xdg-open failed (exit status 3)";
  ASSERT_GT(told[0].size(), before.size() + after.size());
  EXPECT_EQ(told[0].substr(0, before.size()), before);
  EXPECT_EQ(told[0].substr(told[0].size() - after.size()), after);
  const std::string start = told[0].substr(before.size(), told[0].size() - before.size() - after.size());
  EXPECT_LE(start.size(), 1000u);
  EXPECT_GT(start.size(), std::string("https://example.com/?q=").size());
  EXPECT_EQ(url.substr(0, start.size()), start);
  // Cut where a character starts.
  EXPECT_NE(static_cast<unsigned char>(url[start.size()]) & 0xC0, 0x80);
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

/// Wakes the main thread's wait (app::wake()) if two minutes pass before it
/// is stopped: a bound only, so that a wait that would sleep to an end far
/// off fails its test rather than holds it.
class WakeAfterABound {
 public:
  WakeAfterABound()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(m_);
          if (!cv_.wait_for(lock, std::chrono::minutes(2), [&] { return over_; })) {
            woke_ = true;
            app::wake();
          }
        }) {}
  ~WakeAfterABound() { stop(); }
  WakeAfterABound(const WakeAfterABound&) = delete;
  WakeAfterABound& operator=(const WakeAfterABound&) = delete;
  /// Stops it; whether it woke the wait.
  bool stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      over_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return woke_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool over_ = false, woke_ = false;
  std::thread thread_;
};

/// Sets the hook called by the end of a run's wait for the openers while it
/// stands.
struct OpenerWaitHook {
  explicit OpenerWaitHook(std::function<void(size_t)> hook) { app::setOpenerWaitHookForTest(std::move(hook)); }
  ~OpenerWaitHook() { app::setOpenerWaitHookForTest(nullptr); }
};

TEST_F(Opener, AScriptRunWaitsForAnOpenerThatDoesNotEndOnlyAWhile) {
  // The opener waits on the fifo until the test closes it, once the run is
  // over. Should the run wait for it without a bound, a watchdog lets it go
  // (so that the fault fails rather than hangs).
  ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
  app_test::EnvVar status(kStatus, "3");
  std::ofstream(base_ / "s.play") << "touch sys_store\n";
  auto release = [&] { Closing{::open(fifo().c_str(), O_WRONLY | O_CLOEXEC)}; };
  std::mutex m;
  std::condition_variable cv;
  bool over = false, letGo = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::minutes(2), [&] { return over; })) {
      letGo = true;
      lock.unlock();
      release();
    }
  });
  std::vector<size_t> looks;  // how many were running at each look of the wait
  OpenerWaitHook hook([&](size_t running) { looks.push_back(running); });
  const auto start = std::chrono::steady_clock::now();
  auto r = app_test::runPlayer({"--script", (base_ / "s.play").string(), "--open-urls"});
  const auto took = std::chrono::steady_clock::now() - start;
  {
    std::lock_guard<std::mutex> lock(m);
    over = true;
  }
  cv.notify_all();
  watchdog.join();
  ASSERT_FALSE(letGo) << "the run waited for the opener without a bound";
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");

  // The run waited for the opener: it found it running...
  ASSERT_FALSE(looks.empty()) << "the run did not wait for the opener";
  EXPECT_EQ(looks.front(), 1u);
  // ... and waited the whole bound (a slow machine may take longer, never
  // less) ...
  EXPECT_GE(took, std::chrono::milliseconds(app::kOpenerWaitMs));
  // ... which is where it stopped: the opener was still running (it cannot
  // end until the test lets it go), and ends only now.
  ASSERT_TRUE(app_test::waitUntil([&] { return fs::exists(report()); }));
  const pid_t pid = readReport(report()).pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the opener had ended";
  release();
  int ended = 0;
  ASSERT_EQ(::waitpid(pid, &ended, 0), pid);
  EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 3) << ended;
}

TEST_F(Opener, ManyStillRunningHoldAFewDescriptorsAndTheGameStillSaves) {
  // More openers waiting on their browser than there are descriptors to
  // spare: the game's own saves still find one, while it plays and once the
  // end of a run has looked at the openers.
  constexpr size_t kPages = 24;
  const Closing give{openersThatWait()};
  ASSERT_GE(give.fd, 0);
  app_test::EnvVar status(kStatus, "3");
  rt::Runtime runtime(config());
  auto store = runtime.store("zozarede");
  std::multiset<std::string> failures;
  auto save = [&](int level) {
    store->data.set("levelsUnlocked", level);
    EXPECT_TRUE(store->flush());
    runtime.storeWriter().waitIdle();
    // Saved: the file holds the level.
    std::ifstream in(store->file());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("\"levelsUnlocked\": " + std::to_string(level)), std::string::npos) << text;
  };
  std::multiset<std::string> told;
  {
    FewDescriptors few(16);
    ASSERT_TRUE(few.ok());
    const int before = openDescriptors().count;
    for (size_t i = 0; i < kPages; ++i) {
      const std::string url = "https://example.com/page" + std::to_string(i);
      runtime.openUrl(url, "_blank");
      failures.insert("could not open " + url + " in the browser: xdg-open failed (exit status 3)");
    }
    save(2);
    ASSERT_LE(openDescriptors().count - before, static_cast<int>(rt::Runtime::kWatchedOpeners))
        << "the openers hold a descriptor each";
    ASSERT_TRUE(app_test::waitUntil([&] { return reported().size() == kPages; }));
    EXPECT_EQ(runtime.runningOpeners().size(), rt::Runtime::kWatchedOpeners);
    EXPECT_LE(openDescriptors().count - before, static_cast<int>(rt::Runtime::kWatchedOpeners));
    save(3);
    // Each ends, in failure: once it has, the next looks tell it, whether
    // it was watched or not.
    const std::string bytes(kPages, 'x');
    ASSERT_EQ(::write(give.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(kPages));
    ASSERT_TRUE(app_test::waitUntil([&] {
      for (auto& n : runtime.takeNotices()) told.insert(n);
      runtime.runningOpeners();
      return told.size() >= kPages;
    }));
  }
  EXPECT_EQ(told, failures);
  // None is left behind.
  for (pid_t pid : reported()) {
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << pid;
    EXPECT_EQ(errno, ECHILD) << "opener " << pid << " was not collected";
  }
}

TEST_F(Opener, TheEndOfARunSeesEachOpenerEndAndTellsItsFailureWithNoDescriptorToWatchIt) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour checker reads memory it is unsure of through a
  // pipe of its own: with no descriptor left it reports every such object as
  // bad. The plain and the thread-checked builds run this test.
  GTEST_SKIP() << "the sanitizer's own checks need a free descriptor, which this test takes away";
#endif
  constexpr size_t kPages = 12;
  const Closing give{openersThatWait()};
  ASSERT_GE(give.fd, 0);
  app_test::EnvVar status(kStatus, "4");
  rt::Runtime runtime(config());
  app::Player player(runtime);
  app::wakeDescriptor();  // made before the descriptors run out
  std::multiset<std::string> failures;
  for (size_t i = 0; i < kPages; ++i) {
    const std::string url = "https://example.com/page" + std::to_string(i);
    runtime.openUrl(url, "_blank");
    failures.insert("! could not open " + url + " in the browser: xdg-open failed (exit status 4)");
  }
  ASSERT_TRUE(app_test::waitUntil([&] { return reported().size() == kPages; }));
  // Every opener is waiting when the end of the run first looks; then each
  // is given its byte.
  bool released = false;
  OpenerWaitHook hook([&](size_t running) {
    if (released) return;
    EXPECT_EQ(running, kPages);
    const std::string bytes(kPages, 'x');
    released = ::write(give.fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(kPages);
  });
  // The end's bound far past any machine's time, so that only its looks
  // again, with nothing to wake it, see the openers end. Should it wait for
  // its bound, a watchdog wakes it (so that the fault fails rather than
  // hangs).
  struct OpenerWait {
    OpenerWait() { app::setOpenerWaitForTest(10 * 60 * 1000); }
    ~OpenerWait() { app::setOpenerWaitForTest(app::kOpenerWaitMs); }
  } wait;
  WakeAfterABound watchdog;
  std::ostringstream out;
  {
    FewDescriptors none(0);
    ASSERT_TRUE(none.ok());
    none.takeAll();
    app::finishRun(player, out, app::RunEnd{.tellSlowSave = false, .waitForOpeners = true});
  }
  EXPECT_FALSE(watchdog.stop()) << "the end of the run saw the openers end only at its bound";
  EXPECT_TRUE(released) << "the end of the run did not wait for the openers";
  std::multiset<std::string> told;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) told.insert(line);
  EXPECT_EQ(told, failures);
  for (pid_t pid : reported()) {
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << pid;
    EXPECT_EQ(errno, ECHILD) << "opener " << pid << " was not collected";
  }
}

}  // namespace
