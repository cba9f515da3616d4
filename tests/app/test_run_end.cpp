// How a run ends: what it leaves follows from its commands alone. It waits
// for the store writes its frames began and tells what they found, acts on
// nothing that arrived after its last command, and says that it waits for a
// slow disk only where that is no script's compared output.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "app/command.hpp"
#include "app/player.hpp"
#include "app/signals.hpp"
#include "fixture.hpp"
#include "platform/file.hpp"

namespace {

namespace fs = std::filesystem;

/// Barks (runs `bark` once) when a minute passes without a pat, so that a
/// wait that would never end fails its test rather than hangs it; a bound
/// only, far past any machine's time for what it guards.
class Watchdog {
 public:
  explicit Watchdog(std::function<void()> bark)
      : thread_([this, bark = std::move(bark)] {
          std::unique_lock<std::mutex> lock(m_);
          while (!over_) {
            const int seen = pats_;
            if (!cv_.wait_for(lock, std::chrono::minutes(1), [&] { return over_ || pats_ != seen; })) {
              ++barks_;
              bark();
            }
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      over_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  void pat() {
    {
      std::lock_guard<std::mutex> lock(m_);
      ++pats_;
    }
    cv_.notify_all();
  }
  int barks() const { return barks_; }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int pats_ = 0;
  bool over_ = false;
  std::atomic<int> barks_ = 0;
  std::thread thread_;
};

class RunEnd : public app_test::PlayerTest {
 protected:
  ~RunEnd() override {
    rt::setFileStepHookForTest(nullptr);
    app::setSlowSaveHookForTest(nullptr);
    app::setQuietSaveWaitForTest(app::kQuietSaveWaitMs);
  }
  void save() {
    auto store = runtime_->store("zozarede");
    store->data.set("levelsUnlocked", rt::Value(4));
    store->flush();
  }
};

TEST_F(RunEnd, ActsOnNothingThatArrivedAfterTheLastCommandButTellsWhatItsWritesFound) {
  // The last save fails at its rename, on the writer: its notice comes
  // through the main thread's queue, behind an outcome of other work (a
  // reply, an icon) that arrived after the last command.
  rt::setFileStepHookForTest([](rt::FileStep step, const fs::path&) { return step == rt::FileStep::Rename ? EIO : 0; });
  bool delivered = false;
  runtime_->postDelivery([&] { delivered = true; });
  save();
  std::ostringstream out;
  app::finishRun(*player_, out, app::RunEnd{});
  EXPECT_FALSE(delivered) << "the end of the run acted on what arrived after the last command";
  EXPECT_EQ(app_test::count(out.str(), "! progress could not be saved: "), 1u) << out.str();
}

TEST_F(RunEnd, TheWaitForTheLastWritesWakesWhenTheWriterIsDoneWhicheverComesFirst) {
  // The writer finishes before, while or after the main thread begins to
  // wait: the wait never sleeps past it. The quiet wait has no end here, so
  // only the writer's wake ends it (or the watchdog's, a failure).
  // Repeated, as a race.
  app::setQuietSaveWaitForTest(-1);
  Watchdog watchdog([] { app::wake(); });
  for (int round = 0; round < 300; ++round) {
    auto store = runtime_->store("zozarede");
    store->data.set("levelsUnlocked", rt::Value(round));
    store->flush();
    std::ostringstream out;
    app::finishRun(*player_, out, app::RunEnd{.tellSlowSave = false});
    ASSERT_EQ(watchdog.barks(), 0) << "round " << round << ": the wait slept past the writer";
    watchdog.pat();
    ASSERT_EQ(out.str(), "") << "round " << round;
    ASSERT_FALSE(runtime_->hasPendingWork()) << "round " << round;
  }
}

extern "C" void onlyInterrupts(int) {}

TEST_F(RunEnd, TheWaitForTheLastWritesEndsWithoutAWakeUp) {
  // The wake-up's pipe could not be made: nothing wakes the wait when the
  // writer is done, and the disk is still busy when the quiet wait ends.
  // The wait still ends, and the write is done. The watchdog's signal
  // (which ends a wait in poll) only turns a wait with no end into a
  // failure.
  app::NoWakeUpPipeForTest noPipe;
  std::atomic<bool> waited = false;
  app::setSlowSaveHookForTest([&] { waited = true; });
  rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path&) {
    if (step == rt::FileStep::Sync)
      while (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  });
  struct sigaction interrupt {}, old {};
  interrupt.sa_handler = onlyInterrupts;
  sigemptyset(&interrupt.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &old), 0);
  {
    const pthread_t waiter = ::pthread_self();
    Watchdog watchdog([waiter] { ::pthread_kill(waiter, SIGUSR1); });
    save();
    std::ostringstream out;
    app::finishRun(*player_, out, app::RunEnd{.tellSlowSave = false});
    EXPECT_EQ(watchdog.barks(), 0) << "the wait had no end";
    EXPECT_TRUE(waited);
    EXPECT_FALSE(runtime_->hasPendingWork());
    EXPECT_EQ(out.str(), "");
  }
  ::sigaction(SIGUSR1, &old, nullptr);
}

TEST_F(RunEnd, ASlowDiskIsToldInAScriptRunOnlyWithVerboseOrOnATerminal) {
  struct Case {
    const char* name;
    app::ScriptOptions options;
    bool told;
  };
  const Case cases[] = {
      {"piped", {}, false},
      {"verbose", {.verbose = true}, true},
      {"terminal", {.terminal = true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The disk holds the last save's sync until the end of the run has
    // waited past its quiet time.
    std::mutex m;
    std::condition_variable cv;
    bool waited = false;
    app::setSlowSaveHookForTest([&] {
      std::lock_guard<std::mutex> lock(m);
      waited = true;
      cv.notify_all();
    });
    rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path&) {
      if (step == rt::FileStep::Sync) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return waited; });
      }
      return 0;
    });
    save();
    auto script = std::get<app::Script>(app::parseScript("s.play", "expect frame 1\n"));
    std::ostringstream out, err;
    EXPECT_EQ(app::runScript(*player_, script, out, err, c.options), 0) << err.str();
    rt::setFileStepHookForTest(nullptr);
    EXPECT_TRUE(waited);
    EXPECT_EQ(app_test::count(out.str(), "Saving progress: waiting for the disk to finish"), c.told ? 1u : 0u)
        << out.str();
  }
}

}  // namespace
