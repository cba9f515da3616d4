// The data folder's lock: a lock that cannot be taken says its true cause
// (the first open's, a link); a file system without locks is written without
// one and told once; the lock is no child's, and it is let go only once the
// writer is done with the folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/file.hpp"
#include "platform/store.hpp"
#include "tests/support/step_hook.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::StepHook;

using demo::runtimeOn;

struct LockCase {
  const char* name;
  std::function<void(const fs::path& dir, StepHook& hook)> make;
  std::string cause;  // after "the data folder DIR cannot be locked ("
};

TEST(FolderLockCause, ALockThatCannotBeTakenSaysItsTrueCause) {
  // The first open's cause, not that of the read-only open that follows it
  // and finds no lock file.
  auto firstOpenFails = [](int error) {
    return [error](const fs::path&, StepHook& hook) {
      hook.failBy([error](rt::FileStep step, const fs::path&, size_t before) {
        return step == rt::FileStep::LockOpen && before == 0 ? error : 0;
      });
    };
  };
  const LockCase cases[] = {
      {"a read-only folder with no lock file", firstOpenFails(EROFS), rt::errnoText(EROFS)},
      {"a folder that may not be written, with no lock file", firstOpenFails(EACCES), rt::errnoText(EACCES)},
      {"a lock file that is a link",
       [](const fs::path& dir, StepHook&) { fs::create_symlink(dir / "elsewhere", dir / rt::FolderLock::kLockName); },
       "its escape.lock is a link, which is not used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = demo::freshDir();
    {
      StepHook hook;
      c.make(dir, hook);
      auto run = runtimeOn(dir);
      EXPECT_FALSE(run->holdsDataFolder());
      EXPECT_EQ(run->takeNotices(), std::vector<std::string>{"the data folder " + dir.string() + " cannot be locked (" +
                                                             c.cause + "): this run's progress will not be saved"});
    }
    fs::remove_all(dir);
  }
}

TEST(FolderLockCause, AFileSystemWithoutLocksIsWrittenWithoutOneAndToldOnce) {
  for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL}) {
    SCOPED_TRACE(rt::errnoText(error));
    const fs::path dir = demo::freshDir();
    {
      StepHook hook;
      hook.fail(rt::FileStep::Lock, error);
      auto run = runtimeOn(dir);
      EXPECT_TRUE(run->holdsDataFolder());
      auto so = run->store("zozarede");
      for (int level = 3; level <= 4; ++level) {
        so->data.set("levelsUnlocked", level);
        EXPECT_TRUE(so->flush());
        run->storeWriter().waitIdle();
        run->tick();
      }
      EXPECT_EQ(run->takeNotices(),
                std::vector<std::string>{"the data folder " + dir.string() +
                                         " cannot be locked (its file system does not lock files): progress is "
                                         "saved, but another game on that folder would not be kept out"});
    }
    rt::SharedObject again("zozarede", dir / rt::storeFileName("zozarede"));
    again.open();
    EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), 4);
    fs::remove_all(dir);
  }
}

TEST(FolderLockCause, ALockAnotherHoldsStaysAnotherGamesUse) {
  const fs::path dir = demo::freshDir();
  {
    StepHook hook;
    hook.fail(rt::FileStep::Lock, EWOULDBLOCK);
    auto run = runtimeOn(dir);
    EXPECT_FALSE(run->holdsDataFolder());
    EXPECT_EQ(run->takeNotices(), std::vector<std::string>{"another game is using the data folder " + dir.string() +
                                                           ": this run's progress will not be saved"});
  }
  fs::remove_all(dir);
}

/// The descriptor of this process open on `file`; -1 when none is.
int descriptorOn(const fs::path& file) {
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) == file) return std::stoi(e.path().filename().string());
  }
  return -1;
}

TEST(FolderLockCause, TheLockIsNoChildsToKeep) {
  // Both ways the lock file is opened: made (or opened to write), or only
  // read in a folder that takes no new file.
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "opened to read" : "opened to write");
    const fs::path dir = demo::freshDir();
    const fs::path file = dir / rt::FolderLock::kLockName;
    {
      StepHook hook;
      if (readOnly) {
        std::ofstream(file).put('\n');
        hook.failBy([](rt::FileStep step, const fs::path&, size_t before) {
          return step == rt::FileStep::LockOpen && before == 0 ? EROFS : 0;
        });
      }
      rt::FolderLock lock = rt::FolderLock::take(dir);
      ASSERT_TRUE(lock.held());
      const int fd = descriptorOn(file);
      ASSERT_GE(fd, 0);
      const int flags = ::fcntl(fd, F_GETFD);
      EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC)) << flags;
    }
    fs::remove_all(dir);
  }
}

TEST(FolderLockCause, TheLockIsLetGoOnlyOnceTheWriterIsDone) {
  const fs::path dir = demo::freshDir();
  auto run = runtimeOn(dir);
  ASSERT_TRUE(run->holdsDataFolder());
  // Work still on the writer when the runtime goes looks at the lock while
  // the runtime waits for it.
  std::promise<bool> heldMeanwhile;
  rt::WorkerPool* writer = &run->storeWriter();
  writer->submit([writer, dir, &heldMeanwhile] {
    writer->waitUntilEnding();
    const rt::FolderLock other = rt::FolderLock::take(dir);
    heldMeanwhile.set_value(!other.held() && other.error() == EWOULDBLOCK);
  });
  run.reset();
  EXPECT_TRUE(heldMeanwhile.get_future().get());
  EXPECT_TRUE(rt::FolderLock::take(dir).held());
  fs::remove_all(dir);
}

}  // namespace
