// How a run ends: what it leaves follows from its commands alone. It waits
// for the store writes its frames began and tells what they found, acts on
// nothing that arrived after its last command, and says that it waits for a
// slow disk only where that is no script's compared output.
#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>

#include "app/command.hpp"
#include "app/player.hpp"
#include "fixture.hpp"
#include "platform/file.hpp"

namespace {

namespace fs = std::filesystem;

class RunEnd : public app_test::PlayerTest {
 protected:
  ~RunEnd() override {
    rt::setFileStepHookForTest(nullptr);
    app::setSlowSaveHookForTest(nullptr);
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
  // wait: the wait never sleeps past it. Repeated, as a race.
  for (int round = 0; round < 300; ++round) {
    auto store = runtime_->store("zozarede");
    store->data.set("levelsUnlocked", rt::Value(round));
    store->flush();
    std::ostringstream out;
    app::finishRun(*player_, out, app::RunEnd{.tellSlowSave = false});
    ASSERT_EQ(out.str(), "") << "round " << round;
    ASSERT_FALSE(runtime_->hasPendingWork()) << "round " << round;
  }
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
