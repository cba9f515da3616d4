// A lost save is told each time it is lost: a failure after a save is told
// again, only a repeat with nothing saved in between is folded, and a save
// after a told failure says so. A store whose last write failed is written
// once more at the end of the run. A failed folder sync fails the commit, the
// recovery's included; a store opened while its file's writes are in flight
// waits for them.
#include <cerrno>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/file.hpp"
#include "platform/store.hpp"
#include "tests/support/left_behind.hpp"
#include "tests/support/step_hook.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::StepHook;

const std::string kIoError = "progress could not be saved: the disk reported an input/output error";
const std::string kFull = "progress could not be saved: the disk is full";
const std::string kReadOnly = "progress could not be saved: the data folder is read-only";
const std::string kSavedAgain = "progress is saved again";

using StoreTold = demo::StoreFixture;

/// One flush, and how the disk takes it.
struct Attempt {
  rt::FileStep step = rt::FileStep::Open;
  int error = 0;  // 0: the disk takes it
  std::vector<std::string> told;
  const char* store = "zozarede";
};

struct ToldCase {
  const char* name;
  std::vector<Attempt> attempts;
};

TEST(StoreToldEachTime, EveryLostSaveIsToldAndASaveAfterOneSaysSo) {
  const ToldCase cases[] = {
      {"a failure after a save is told again",
       {{rt::FileStep::Rename, EIO, {kIoError}}, {rt::FileStep::Rename, 0, {kSavedAgain}},
        {rt::FileStep::Rename, EIO, {kIoError}}}},
      {"a repeat with nothing saved in between is folded",
       {{rt::FileStep::Rename, EIO, {kIoError}}, {rt::FileStep::Rename, EIO, {}},
        {rt::FileStep::Rename, 0, {kSavedAgain}}, {rt::FileStep::Rename, 0, {}}}},
      {"another cause is told",
       {{rt::FileStep::Rename, EIO, {kIoError}}, {rt::FileStep::Write, ENOSPC, {kFull}},
        {rt::FileStep::Rename, EIO, {kIoError}}}},
      {"a failure of the flush itself, then a save",
       {{rt::FileStep::Create, EROFS, {kReadOnly}}, {rt::FileStep::Create, 0, {kSavedAgain}},
        {rt::FileStep::Create, EROFS, {kReadOnly}}}},
      {"another store's save between two failures",
       {{rt::FileStep::Rename, EIO, {kIoError}}, {rt::FileStep::Rename, 0, {}, "zelkomir"},
        {rt::FileStep::Rename, EIO, {kIoError}}}},
      {"another store's failure with nothing saved: folded, and saved again only once both are",
       {{rt::FileStep::Rename, EIO, {kIoError}}, {rt::FileStep::Rename, EIO, {}, "zelkomir"},
        {rt::FileStep::Rename, 0, {}}, {rt::FileStep::Rename, 0, {kSavedAgain}, "zelkomir"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = demo::freshDir();
    {
      auto start = demo::runtimeOn(dir);
      rt::Runtime& run = *start;
      int level = 2, saved = -1;
      for (const auto& a : c.attempts) {
        SCOPED_TRACE(&a - c.attempts.data());
        StepHook hook;
        hook.fail(a.step, a.error);
        auto so = run.store(a.store);
        so->data.set("levelsUnlocked", ++level);
        so->flush();
        run.storeWriter().waitIdle();
        run.tick();
        if (a.error == 0 && a.store == std::string("zozarede")) saved = level;
        EXPECT_EQ(run.takeNotices(), a.told);
      }
      // Each failure was traced; the last save is on the disk.
      EXPECT_TRUE(demo::contains(run.takeTrace(), "\"zozarede\" could not be written"));
      rt::SharedObject again("zozarede", dir / rt::storeFileName("zozarede"));
      again.open();
      if (saved < 0)
        EXPECT_FALSE(again.data.has("levelsUnlocked"));
      else
        EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), saved);
    }
    fs::remove_all(dir);
  }
}

struct RetryCase {
  const char* name;
  rt::FileStep step;  // the step of the last flush that fails
  int error;          // 0: the last flush is saved
  bool stillFailing;  // the disk still fails at the end of the run
  std::vector<std::string> toldAtEnd;
  int creates;        // new files the end of the run makes
};

TEST_F(StoreTold, TheEndOfTheRunWritesAStoreWhoseLastWriteFailedOnceMore) {
  // In one run: each store tried again is saved, but the last.
  const RetryCase cases[] = {
      {"nothing failed: nothing is written", rt::FileStep::Rename, 0, false, {}, 0},
      {"a rename that failed", rt::FileStep::Rename, EIO, false, {kSavedAgain}, 1},
      {"a new file the disk had no room for", rt::FileStep::Write, ENOSPC, false, {kSavedAgain}, 1},
      {"the disk still fails: tried once, and told at the end though told before", rt::FileStep::Rename, EIO, true,
       {kIoError}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto so = rt().store(std::string("retry") + std::to_string(&c - cases));
    so->data.set("levelsUnlocked", 3);
    ASSERT_TRUE(so->flush());
    settle();
    StepHook hook;
    hook.fail(c.step, c.error);
    so->data.set("levelsUnlocked", 4);
    so->flush();
    settle();
    rt().takeNotices();
    if (!c.stillFailing) hook.fail(c.step, 0);
    const size_t before = hook.count(rt::FileStep::Create);
    rt().retryFailedSaves();
    settle();
    EXPECT_EQ(rt().takeNotices(), c.toldAtEnd);
    EXPECT_EQ(hook.count(rt::FileStep::Create) - before, size_t(c.creates));
    rt::SharedObject again(so->name(), so->file());
    again.open();
    EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), c.stillFailing ? 3 : 4);
  }
}

/// A step of a run with two stores: a flush of one, or the end of the run
/// (`store` null: Runtime::retryFailedSaves), and what the screen is told.
struct TwoStoreStep {
  const char* store;
  std::vector<std::string> told;
};

struct TwoStoreCase {
  const char* name;
  /// Whether the disk fails that store's rename number `n` (0: its first).
  std::function<bool(const std::string& store, size_t n)> fails;
  std::vector<TwoStoreStep> steps;
  /// What each store holds on the disk after the run (its last value saved).
  int zozarede, zelkomir;
};

TEST(StoreToldAcrossStores, SavedAgainOnlyWhenNoStoreIsLostAndTheEndTellsEachStoreStillLost) {
  const TwoStoreCase cases[] = {
      {"zozarede's first rename fails, zelkomir's from its second on",
       [](const std::string& store, size_t n) { return store == "zozarede" ? n == 0 : n >= 1; },
       {{"zozarede", {kIoError}},
        {"zelkomir", {}},
        {"zelkomir", {kIoError}},
        // zozarede is saved, zelkomir's change is still lost.
        {"zozarede", {}},
        // zelkomir's one more try fails too: told at the end, whatever was
        // told before.
        {nullptr, {kIoError}}},
       5, 3},
      {"zozarede's renames fail from its second on, zelkomir's first",
       [](const std::string& store, size_t n) { return store == "zozarede" ? n >= 1 : n == 0; },
       {{"zozarede", {}},
        {"zozarede", {kIoError}},
        // The same words with nothing saved between: folded.
        {"zelkomir", {}},
        // zelkomir is saved, zozarede's change is still lost.
        {"zelkomir", {}},
        {"zozarede", {kIoError}},
        {nullptr, {kIoError}}},
       2, 5},
      {"both lost, then both saved: saved again once, when the last is",
       [](const std::string&, size_t n) { return n == 0; },
       {{"zozarede", {kIoError}}, {"zelkomir", {}}, {"zozarede", {}}, {"zelkomir", {kSavedAgain}}, {nullptr, {}}}, 4,
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = demo::freshDir();
    {
      auto start = demo::runtimeOn(dir);
      rt::Runtime& run = *start;
      StepHook hook;
      std::map<std::string, size_t> renames;
      hook.failBy([&](rt::FileStep step, const fs::path& p, size_t) {
        if (step != rt::FileStep::Rename) return 0;
        // ".zozarede.json.tmp-..." names its store.
        const std::string name = p.filename().string().substr(1);
        const std::string store = name.substr(0, name.find(".json"));
        return c.fails(store, renames[store]++) ? EIO : 0;
      });
      int value = 1;
      for (const auto& s : c.steps) {
        SCOPED_TRACE(&s - c.steps.data());
        if (s.store) {
          auto so = run.store(s.store);
          so->data.set("n", ++value);
          so->flush();
        } else {
          run.retryFailedSaves();
        }
        run.storeWriter().waitIdle();
        run.tick();
        EXPECT_EQ(run.takeNotices(), s.told);
      }
    }
    for (const auto& [store, kept] : {std::pair{"zozarede", c.zozarede}, std::pair{"zelkomir", c.zelkomir}}) {
      rt::SharedObject again(store, dir / rt::storeFileName(store));
      again.open();
      EXPECT_EQ(again.data.get("n").toInt(), kept) << store;
    }
    fs::remove_all(dir);
  }
}

TEST_F(StoreTold, AnOlderWriteSavedAfterANewerOneFailedLeavesTheStoreUnsaved) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 3);
  ASSERT_TRUE(so->flush());
  settle();
  // The writer holds flush 4 while flush 5 fails at once, on this thread.
  std::promise<void> go;
  rt().storeWriter().submit([f = go.get_future().share()] { f.wait(); });
  so->data.set("levelsUnlocked", 4);
  ASSERT_TRUE(so->flush());
  StepHook hook;
  hook.fail(rt::FileStep::Create, EROFS);
  so->data.set("levelsUnlocked", 5);
  EXPECT_FALSE(so->flush());
  hook.clear();
  go.set_value();
  settle();
  // Flush 4 is on the disk, but 5 is still lost: not saved again.
  EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{kReadOnly});
  // The end of the run writes it.
  rt().retryFailedSaves();
  settle();
  EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{kSavedAgain});
  rt::SharedObject again("zozarede", fileOf("zozarede"));
  again.open();
  EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), 5);
}

TEST_F(StoreTold, TheEndOfTheRunWaitsForTheWritesInFlightBeforeItDecides) {
  // The failure is not known yet when the end of the run asks: the writer
  // still has the write.
  auto so = rt().store("zozarede");
  // The first try fails, the one more try finds the disk well.
  StepHook hook;
  hook.failBy([](rt::FileStep step, const fs::path&, size_t before) {
    return step == rt::FileStep::Rename && before == 0 ? EIO : 0;
  });
  std::promise<void> go;
  rt().storeWriter().submit([f = go.get_future().share()] { f.wait(); });
  so->data.set("levelsUnlocked", 5);
  EXPECT_TRUE(so->flush());
  rt().retryFailedSaves();
  go.set_value();
  settle();
  EXPECT_EQ(rt().takeNotices(), (std::vector<std::string>{kIoError, kSavedAgain}));
  rt::SharedObject again("zozarede", fileOf("zozarede"));
  again.open();
  EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), 5);
}

TEST_F(StoreTold, AFileSystemThatCannotSyncIsTracedOnceForAllStores) {
  StepHook hook;
  hook.fail(rt::FileStep::Sync, EINVAL);
  for (const char* name : {"zozarede", "zelkomir"}) {
    auto so = rt().store(name);
    so->data.set("n", 1);
    EXPECT_TRUE(so->flush());
    settle();
  }
  size_t traced = 0;
  for (const auto& line : rt().takeTrace()) traced += line.find("does not sync files") != std::string::npos;
  EXPECT_EQ(traced, 1u);
  EXPECT_EQ(rt().takeNotices().size(), 1u);
}

TEST_F(StoreTold, AFolderSyncThatFailsFailsTheCommit) {
  StepHook hook;
  hook.fail(rt::FileStep::SyncFolder, EIO);
  const std::string bytes = "png";
  std::string reason;
  EXPECT_FALSE(rt::replaceFile(dir_ / "icon.png", std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                               &reason));
  EXPECT_NE(reason.find("cannot sync the folder"), std::string::npos) << reason;
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 3);
  so->flush();
  settle();
  EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{kIoError});
}

TEST(StoreRecoveryTold, AFolderSyncThatFailsAfterTheRecoveryIsToldAsASavesIs) {
  const fs::path dir = demo::freshDir();
  const fs::path store = dir / rt::storeFileName("zozarede");
  std::ofstream(store) << "{\"levelsUnlocked\": 2}";
  const std::string saved = "{\"levelsUnlocked\": 3}";
  test_support::leftBehind(store, saved, saved, 4);
  {
    auto start = demo::runtimeOn(dir);
    rt::Runtime& run = *start;
    StepHook hook;
    hook.fail(rt::FileStep::SyncFolder, EIO);
    auto so = run.store("zozarede");
    // In place and played on, told as a save that failed, and written again.
    EXPECT_EQ(so->data.get("levelsUnlocked").toInt(), 3);
    EXPECT_TRUE(so->held().empty());
    EXPECT_EQ(run.takeNotices(), std::vector<std::string>{kIoError});
    EXPECT_TRUE(demo::contains(run.takeTrace(), "\"zozarede\" could not be written (cannot sync the folder"));
    hook.clear();
    run.retryFailedSaves();
    run.storeWriter().waitIdle();
    run.tick();
    EXPECT_EQ(run.takeNotices(), std::vector<std::string>{kSavedAgain});
    EXPECT_EQ(hook.count(rt::FileStep::SyncFolder), 1u);
  }
  fs::remove_all(dir);
}

TEST_F(StoreTold, AStoreOpenedWhileItsFilesWritesAreInFlightWaitsForThem) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 3);
  ASSERT_TRUE(so->flush());
  settle();
  // The next write waits behind a gate that opens once a reader waits for it.
  std::promise<void> go;
  std::once_flag opened;
  auto open = [&] { std::call_once(opened, [&] { go.set_value(); }); };
  rt().storeWriter().submit([f = go.get_future().share()] { f.wait(); });
  so->data.set("levelsUnlocked", 4);
  ASSERT_TRUE(so->flush());
  StepHook hook;
  hook.failBy([&](rt::FileStep step, const fs::path& p, size_t) {
    if (step == rt::FileStep::AwaitWrites && p == fileOf("zozarede")) open();
    return 0;
  });
  rt::SharedObject reader("zozarede", fileOf("zozarede"));
  reader.open();
  open();
  EXPECT_EQ(reader.data.get("levelsUnlocked").toInt(), 4);
  // The write was the writer's own: no reader took its file from under it.
  settle();
  EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{});
}

}  // namespace
