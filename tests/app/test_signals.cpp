// How a stop signal reaches the player's waits: through the handler's pipe,
// whichever thread takes it, so that a wait for input (or for the last store
// writes) wakes at once; and a signal that comes once the last writes wait
// on a slow disk ends the run at once, while the signals that come before
// (one delivered twice at once, as `timeout` sends it, or Ctrl-C pressed
// three times) are one request.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "app/player.hpp"
#include "app/run.hpp"
#include "app/signals.hpp"
#include "fixture.hpp"
#include "platform/file.hpp"

namespace {

namespace fs = std::filesystem;

TEST(StopSignals, ASignalTakenByAnotherThreadWakesAWaitForInput) {
  // The player's other threads (the store writer, the picture workers, the
  // downloads) may take the signal: the main thread, waiting for a line
  // that does not come, learns of it only through the handler's pipe.
  // Repeated, as a race between the signal and the wait.
  for (int round = 0; round < 300; ++round) {
    const int signal = std::array{SIGINT, SIGTERM, SIGHUP}[round % 3];
    SCOPED_TRACE(round);
    app::StopSignals watch;
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    app::Wake wake;
    {
      app_test::Blocked notHere(signal);
      std::thread other([signal] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signal);  // taken by this thread
      });
      // A bound only, so that a fault fails rather than hangs.
      wake = app::waitFor(input[0], 120'000);
      other.join();
    }
    ::close(input[0]);
    ::close(input[1]);
    ASSERT_EQ(wake, app::Wake::Woken);
    ASSERT_EQ(app::stopRequested(), signal);
    ASSERT_EQ(app::stopCount(), 1);
  }
}

TEST(StopSignals, AWaitWakesForInputAndSleepsAgainOnceTheStopIsRead) {
  app::StopSignals watch;
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(::write(input[1], "x", 1), 1);
  EXPECT_EQ(app::waitFor(input[0], 0), app::Wake::Ready);
  char c;
  ASSERT_EQ(::read(input[0], &c, 1), 1);
  EXPECT_EQ(app::waitFor(input[0], 0), app::Wake::Timeout);
  ::raise(SIGINT);
  EXPECT_EQ(app::waitFor(input[0], 0), app::Wake::Woken);
  app::drainWakes();
  EXPECT_EQ(app::waitFor(input[0], 0), app::Wake::Timeout);
  EXPECT_EQ(app::stopRequested(), SIGINT);
  ::close(input[0]);
  ::close(input[1]);
}

TEST(StopSignals, AWatchThatGoesTakesItsRequestWithIt) {
  // What a run was asked ends with its watch: a wait, a settle or a run
  // after it, with no watch of its own, sees no stop and is not woken.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    {
      app::StopSignals watch;
      ::raise(signal);
      ::raise(signal);
      ASSERT_EQ(app::stopRequested(), signal);
      ASSERT_EQ(app::stopCount(), 2);
    }
    EXPECT_EQ(app::stopRequested(), 0);
    EXPECT_EQ(app::stopCount(), 0);
    EXPECT_EQ(app::waitFor(-1, 0), app::Wake::Timeout);
  }
}

TEST(StopSignals, AWaitWithoutTheWakeUpsPipeLooksAgainAsWokenNotAsItsTimeOver) {
  // Nothing would wake a wait without the pipe: it looks again every
  // kLookAgainWithoutWakeUpMs, as woken, so that its caller waits on for
  // what is left of its own time (the end of a run's quiet wait for its
  // writes among them). Only a wait no longer than that ends as timed out.
  app::NoWakeUpPipeForTest noPipe;
  for (int ms : {-1, app::kLookAgainWithoutWakeUpMs + 1, 300, 60'000})
    EXPECT_EQ(app::waitFor(-1, ms), app::Wake::Woken) << ms;
  for (int ms : {0, app::kLookAgainWithoutWakeUpMs}) EXPECT_EQ(app::waitFor(-1, ms), app::Wake::Timeout) << ms;
}

/// Reads `fd` until `text` has come or the stream ends; all that was read.
std::string readUntil(int fd, const std::string& text) {
  std::string got;
  char buf[4096];
  while (got.find(text) == std::string::npos) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(StopSignals, ASecondSignalWhileTheLastWritesWaitOnASlowDiskEndsTheRunAtOnce) {
  struct Case {
    const char* name;
    bool script;
  };
  for (const Case& c : {Case{"script", true}, Case{"interactive", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path base = app_test::freshDir();
    const fs::path data = base / "data";
    const fs::path syncing = base / "syncing", synced = base / "synced";
    std::ofstream(base / "s.play") << "wait 1000000\n";
    int out[2], in[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(in), 0);
    std::cout.flush();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The player, whose first store sync takes a minute: a slow disk.
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(in[0], STDIN_FILENO);
      ::close(out[0]);
      ::close(in[1]);
      std::atomic<bool> first = true;
      rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path&) {
        if (step == rt::FileStep::Sync && first.exchange(false)) {
          std::ofstream{syncing};
          for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          std::ofstream{synced};
        }
        return 0;
      });
      std::vector<std::string> args = {"--data-dir", data.string()};
      // A script run tells the slow disk with --verbose only.
      if (c.script) args.insert(args.end(), {"--script", (base / "s.play").string(), "--verbose"});
      std::ostringstream err;
      const int code = app::run(args, std::cout, err);
      std::cout.flush();
      std::_Exit(code);
    }
    ::close(out[1]);
    ::close(in[0]);
    ASSERT_TRUE(app_test::waitUntil([&] { return fs::exists(syncing); }));
    ::kill(pid, SIGINT);
    std::string shown = readUntil(out[0], "Saving progress");
    EXPECT_NE(shown.find("press Ctrl-C again to leave at once"), std::string::npos) << shown;
    ::kill(pid, SIGINT);
    shown += readUntil(out[0], "\n! left without waiting");
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(out[0]);
    ::close(in[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
    EXPECT_FALSE(fs::exists(synced)) << "the run waited for the disk";
    EXPECT_NE(shown.find("! left without waiting: the last change may not be saved"), std::string::npos) << shown;
    std::error_code ec;
    fs::remove_all(base, ec);
  }
}

TEST(StopSignals, TheSignalsBeforeTheWaitIsToldAreOneRequestAndOnlyOneAfterItLeavesAtOnce) {
  // The run's first store sync takes the stop signal twice, back to back, as
  // the player and its process group get it from `timeout` (or three times,
  // as a player pressing Ctrl-C again before the wait is told): the run ends
  // and waits for its writes. A signal that comes once the end of the run
  // has waited past its quiet time (the disk's slowness told with --verbose,
  // not told without) leaves at once, the temporary data folder removed.
  enum class Disk { Quick, SlowUntilTheWaitIsTold, Stuck };
  struct Case {
    const char* name;
    int signal;
    bool verbose;
    Disk disk;
    bool signalOnceTheWaitIsTold;
    int times = 2;  // delivered at once at the first sync
  };
  const Case cases[] = {
      {"twice at once, a quick disk", SIGTERM, false, Disk::Quick, false},
      {"twice at once, a slow disk, told", SIGHUP, true, Disk::SlowUntilTheWaitIsTold, false},
      {"twice at once, a slow disk, not told", SIGTERM, false, Disk::SlowUntilTheWaitIsTold, false},
      {"three Ctrl-C before the wait is told, a slow disk", SIGINT, true, Disk::SlowUntilTheWaitIsTold, false, 3},
      {"once more after the told wait", SIGHUP, true, Disk::Stuck, true},
      {"once more after the quiet wait", SIGTERM, false, Disk::Stuck, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path base = app_test::freshDir();
    const fs::path tmp = base / "tmp", synced = base / "synced";
    fs::create_directories(tmp);
    std::ofstream(base / "s.play") << "wait 1000000\n";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    std::cout.flush();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::setenv("TMPDIR", tmp.c_str(), 1);
      std::atomic<bool> first = true, told = false;
      app::setSlowSaveHookForTest([&] {
        told = true;
        if (c.signalOnceTheWaitIsTold) ::raise(c.signal);
      });
      rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path&) {
        if (step != rt::FileStep::Sync || !first.exchange(false)) return 0;
        for (int i = 0; i < c.times; ++i) ::raise(c.signal);
        if (c.disk == Disk::SlowUntilTheWaitIsTold)
          while (!told) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (c.disk == Disk::Stuck)
          for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream{synced};
        return 0;
      });
      std::vector<std::string> args = {"--script", (base / "s.play").string()};
      if (c.verbose) args.push_back("--verbose");
      std::ostringstream err;
      const int code = app::run(args, std::cout, err);
      std::cout.flush();
      std::_Exit(code);
    }
    ::close(out[1]);
    const std::string shown = app_test::readAll(out[0]);
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status;
    EXPECT_EQ(fs::exists(synced), !c.signalOnceTheWaitIsTold) << "whether the run waited for the disk";
    EXPECT_EQ(app_test::count(shown, "! left without waiting: the last change may not be saved\n"),
              c.signalOnceTheWaitIsTold ? 1u : 0u)
        << shown;
    if (c.verbose) {
      EXPECT_EQ(app_test::count(shown, "(press Ctrl-C again to leave at once;"), 1u) << shown;
    }
    EXPECT_TRUE(fs::is_empty(tmp)) << "the temporary data folder is left: " << fs::directory_iterator(tmp)->path();
    std::error_code ec;
    fs::remove_all(base, ec);
  }
}

}  // namespace
