// How a store's flush outlives the process and the faults of the disk: a
// flush that has returned survives a SIGKILL; one game at a time writes a data
// folder, another is told and touches nothing there, and a killed holder
// leaves the folder free; what a dead run left half done is put in place or
// removed at start, and kept for a later start when a passing fault stops
// that now; a file that cannot be read for a passing reason is held, never
// replaced; a write that fails again with nothing saved between is told once,
// and the next flush tries again and says so; the writer syncs what it
// renames, with the system's own sync.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "fixture.hpp"
#include "platform/errors.hpp"
#include "platform/file.hpp"
#include "platform/store.hpp"
#include "tests/support/left_behind.hpp"
#include "tests/support/step_hook.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using demo::readFile;

using demo::contains;

using demo::namesWith;

/// The store flusher as a child process, its standard output on a pipe,
/// and its standard error too when asked (else the test's own).
struct Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;

  static Child start(const std::vector<std::string>& args, bool keepErr = false) {
    int fds[2], errFds[2] = {-1, -1};
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    if (keepErr) {
      EXPECT_EQ(::pipe2(errFds, O_CLOEXEC), 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (keepErr) posix_spawn_file_actions_adddup2(&actions, errFds[1], STDERR_FILENO);
    std::vector<std::string> all = {ESCAPE_STOREFLUSH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    EXPECT_EQ(posix_spawn(&c.pid, ESCAPE_STOREFLUSH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    c.out = fds[0];
    if (keepErr) {
      ::close(errFds[1]);
      c.err = errFds[0];
    }
    return c;
  }
  /// All it wrote to its standard error (kept by start), to the end.
  std::string errors() {
    std::string all;
    char buf[512];
    while (err >= 0) {
      const ssize_t n = ::read(err, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      all.append(buf, size_t(n));
    }
    return all;
  }
  /// The next number it said; nothing at the end of its output.
  std::optional<long> next() {
    std::string line;
    char c;
    while (true) {
      const ssize_t n = ::read(out, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      if (c == '\n') return std::stol(line);
      line += c;
    }
  }
  /// Its exit status, or 128 + the signal that ended it.
  int wait() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    out = err = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

/// What the store holds on disk, read as the next start reads it.
rt::StoreData reopen(const fs::path& dir, const std::string& name) {
  rt::SharedObject again(name, dir / rt::storeFileName(name));
  again.open();
  return again.data;
}

// --- a flush that has returned --------------------------------------------------

TEST(StoreKill, AFlushThatHasReturnedSurvivesASigkill) {
  const fs::path dir = demo::freshDir();
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    // Killed after the child says its flush of `target` returned, or, as
    // the kill lands, after any later one.
    const long target = 1 + round % 5;
    Child child = Child::start({dir.string(), "zozarede", "1", "1000000"});
    long said = 0;
    while (auto n = child.next()) {
      said = *n;
      if (said >= target) break;
    }
    ::kill(child.pid, SIGKILL);
    while (auto n = child.next()) said = *n;
    ASSERT_EQ(child.wait(), 128 + SIGKILL) << round;
    ASSERT_GE(said, target) << round;
    const rt::StoreData disk = reopen(dir, "zozarede");
    // Every flush it said had returned is there (and one more may be).
    ASSERT_GE(disk.get("n").toInt(), said) << round;
    ASSERT_LE(disk.get("n").toInt(), said + 1) << round;
    // Nothing it left half done stays behind.
    ASSERT_EQ(namesWith(dir, ".tmp-"), std::vector<std::string>{}) << round;
  }
  fs::remove_all(dir);
}

// --- one player per data folder ---------------------------------------------------

TEST(OnePlayer, ASecondProcessOnTheFolderIsToldAndWritesNothingAndAKilledHolderLeavesItFree) {
  const fs::path dir = demo::freshDir();
  // A holds the folder: it has said its first flush (and then goes on
  // flushing until its pipe is full: how far it gets depends on its speed
  // and the pipe's size; the folder is held all along).
  constexpr long kAFirst = 1, kALast = 1000000;
  Child a = Child::start({dir.string(), "zozarede", std::to_string(kAFirst), std::to_string(kALast)});
  ASSERT_TRUE(a.next());
  // B on the same folder is told at once and writes nothing there: its
  // values are ones A never writes.
  Child b = Child::start({dir.string(), "zozarede", "2000001", "2000003"}, true);
  EXPECT_FALSE(b.next());
  EXPECT_EQ(b.errors(), "storeflush: another game is using the data folder " + dir.string() +
                            ": this run's progress will not be saved\n");
  EXPECT_EQ(b.wait(), 3);
  // A kill leaves no stale lock: the next start holds the folder, finds
  // what A left and writes.
  ::kill(a.pid, SIGKILL);
  while (a.next()) {
  }
  ASSERT_EQ(a.wait(), 128 + SIGKILL);
  const long left = reopen(dir, "zozarede").get("n").toInt();
  EXPECT_GE(left, kAFirst);
  EXPECT_LE(left, kALast);
  Child c = Child::start({dir.string(), "zozarede", "7001", "7003"});
  while (c.next()) {
  }
  EXPECT_EQ(c.wait(), 0);
  EXPECT_EQ(reopen(dir, "zozarede").get("n").toInt(), 7003);
  EXPECT_EQ(namesWith(dir, ".tmp-"), std::vector<std::string>{});
  fs::remove_all(dir);
}

TEST(OnePlayer, ASecondRuntimeOnTheFolderNeverTouchesTheHoldersFiles) {
  const fs::path dir = demo::freshDir();
  fs::create_directories(dir / "app-storage");
  const fs::path store = dir / rt::storeFileName("zozarede");
  std::ofstream(store) << "{\"n\": 4}";
  // The holder's flush on its way, and a picture it is writing.
  const fs::path flush = dir / ".zozarede.json.tmp-9-0badf00d-8-2f4c3d0e";
  std::ofstream(flush) << "{\"n\": 5}";
  const fs::path picture = dir / "app-storage" / ".g1.png.tmp-3-0badf00d-3-00000000";
  std::ofstream(picture) << "png";
  rt::FolderLock holder = rt::FolderLock::take(dir);
  ASSERT_TRUE(holder.held());
  {
    rt::RuntimeConfig config;
    config.movie = demo::demoMovie();
    config.dataDir = dir;
    rt::Runtime second(config);
    EXPECT_FALSE(second.holdsDataFolder());
    EXPECT_EQ(second.takeNotices(),
              std::vector<std::string>{"another game is using the data folder " + dir.string() +
                                       ": this run's progress will not be saved"});
    // It plays on what is there, in memory.
    auto so = second.store("zozarede");
    EXPECT_EQ(so->data.get("n").toInt(), 4);
    so->data.set("n", 6);
    EXPECT_FALSE(so->flush());
    EXPECT_THROW(rt::File::applicationStorageDirectory(), rt::IOError);
    second.storeWriter().waitIdle();
  }
  EXPECT_EQ(readFile(store), "{\"n\": 4}");
  EXPECT_TRUE(fs::exists(flush));
  EXPECT_TRUE(fs::exists(picture));
  fs::remove_all(dir);
}

// --- what a dead process left ----------------------------------------------------

using test_support::leftBehind;

void age(const fs::path& p, int seconds) {
  fs::last_write_time(p, fs::last_write_time(p) - std::chrono::seconds(seconds));
}

struct LeftCase {
  const char* name;
  /// Leaves files beside the store's; returns the "n" the store must hold
  /// after the next start (0: none).
  std::function<int(const fs::path& store)> make;
};

TEST(LeftBehind, AtStartTheNewestWholeFlushOfTheStoreIsPutInPlaceAndTheRestRemoved) {
  const std::string v1 = "{\n \"n\": 1\n}", v2 = "{\n \"n\": 2\n}", v3 = "{\n \"n\": 3\n}";
  const LeftCase cases[] = {
      {"a whole flush and no store", [&](const fs::path& s) { leftBehind(s, v2, v2, 1); return 2; }},
      {"a whole flush", [&](const fs::path& s) {
         std::ofstream(s) << v1;
         leftBehind(s, v2, v2, 1);
         return 2;
       }},
      {"a whole flush written before the store's last change (a clock that went back)",
       [&](const fs::path& s) {
         age(leftBehind(s, v2, v2, 1), 10);
         std::ofstream(s) << v1;
         return 2;
       }},
      {"a flush cut short",
       [&](const fs::path& s) {
         std::ofstream(s) << v1;
         leftBehind(s, v2, v2.substr(0, 5), 1);
         return 1;
       }},
      {"a flush torn (its bytes not those it was named for)",
       [&](const fs::path& s) {
         std::ofstream(s) << v1;
         leftBehind(s, v2, std::string("{\n \"n\": 7\n}"), 1);
         return 1;
       }},
      {"two flushes: the later one wins, whatever their write times",
       [&](const fs::path& s) {
         std::ofstream(s) << v1;
         age(leftBehind(s, v3, v3, 12), 10);
         leftBehind(s, v2, v2, 9);
         return 3;
       }},
      {"the later of two torn: the earlier whole one",
       [&](const fs::path& s) {
         std::ofstream(s) << v1;
         leftBehind(s, v2, v2, 1);
         leftBehind(s, v3, v3.substr(0, 3), 2);
         return 2;
       }},
      {"another store's text under its name (its checksum right)",
       [&](const fs::path& s) {
         std::ofstream(s) << v1;
         const std::string other = "{\"tipscount\": 3, \"Ad_y\": 40}";
         leftBehind(s, other, other, 1);
         return 1;
       }},
      {"a text that is no JSON object",
       [&](const fs::path& s) {
         std::ofstream(s) << v1;
         leftBehind(s, "[2]", "[2]", 1);
         return 1;
       }},
      {"a file larger than any store, named for its size",
       [&](const fs::path& s) {
         std::ofstream(s) << v1;
         const std::string big = "{\"n\": \"" + std::string(rt::SharedObject::kMaxFileBytes, 'x') + "\"}";
         leftBehind(s, big, big, 1);
         return 1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = demo::freshDir();
    const fs::path store = dir / rt::storeFileName("zozarede");
    const int expected = c.make(store);
    {
      rt::RuntimeConfig config;
      config.movie = demo::demoMovie();
      config.dataDir = dir;
      rt::Runtime again(config);
      EXPECT_EQ(again.store("zozarede")->data.get("n").toInt(), expected);
      EXPECT_TRUE(again.takeTrace().empty());
    }
    EXPECT_EQ(namesWith(dir, ".tmp"), std::vector<std::string>{});
    fs::remove_all(dir);
  }
}

TEST(LeftBehind, AStoreNameOfAnyLengthFindsItsOwnFlushes) {
  // Names up to 100 bytes are carried whole in a new file's name, longer
  // ones cut and told apart by the whole name's checksum.
  for (const size_t length : {size_t(95), size_t(96), size_t(140)}) {
    SCOPED_TRACE(length);
    const fs::path dir = demo::freshDir();
    const std::string name(length, 'z'), twin = std::string(length - 1, 'z') + "y";
    std::map<std::string, std::string> left;  // new file name -> its bytes
    rt::RuntimeConfig config;
    config.movie = demo::demoMovie();
    config.dataDir = dir;
    {
      // Each store's flush as a run killed before its writer ran leaves it.
      rt::Runtime first(config);
      for (const auto& [store, n] : {std::pair{name, 1}, std::pair{twin, 2}}) {
        auto so = first.store(store);
        so->data.set("n", n);
        std::promise<void> go;
        first.storeWriter().submit([f = go.get_future().share()] { f.wait_for(std::chrono::seconds(60)); });
        ASSERT_TRUE(so->flush());
        for (const auto& file : namesWith(dir, ""))
          if (file[0] == '.') left[file] = readFile(dir / file);
        go.set_value();
        first.storeWriter().waitIdle();
        fs::remove(so->file());
      }
    }
    ASSERT_EQ(left.size(), 2u);
    for (const auto& [file, bytes] : left) std::ofstream(dir / file, std::ios::binary) << bytes;
    {
      rt::Runtime next(config);
      EXPECT_EQ(next.store(name)->data.get("n").toInt(), 1);
      EXPECT_EQ(next.store(twin)->data.get("n").toInt(), 2);
    }
    for (const auto& file : namesWith(dir, "")) EXPECT_NE(file[0], '.') << file;
    fs::remove_all(dir);
  }
}

TEST(LeftBehind, AtStartOnlyOurOwnNamesAreRemoved) {
  const fs::path dir = demo::freshDir();
  const fs::path pictures = dir / "app-storage";
  fs::create_directories(pictures);
  const fs::path store = dir / rt::storeFileName("zozarede");
  std::ofstream(store) << "{\"n\": 1}";
  // Ours, of a run that ended: removed.
  leftBehind(pictures / "com.big.g1.png", "png", "png", 1);
  std::ofstream(pictures / ".com.big.g2.png.tmp-0123456789abcdef") << "png";
  leftBehind(dir / "other.bin", "x", "x", 1);
  // A store's own flush: put in place when the store opens.
  leftBehind(store, "{\"n\": 2}", "{\"n\": 2}", 1);
  // Another program's, and what only looks like ours: kept.
  std::ofstream(dir / (rt::storeFileName("zelkomir") + ".tmp")) << "{}";
  const std::vector<std::string> kept = {"com.big.g3.png", ".com.big.g4.png.tmp-01234", ".x.tmp-1-1-0badf00d-1",
                                         ".com.big.g5.png.tmp-0123456789abcdeg"};
  for (const auto& k : kept) std::ofstream(pictures / k) << "x";
  fs::create_directory(pictures / ".com.big.g6.png.tmp-0123456789abcdef");
  fs::create_symlink(store, pictures / ".com.big.g7.png.tmp-0123456789abcdef");
  {
    rt::RuntimeConfig config;
    config.movie = demo::demoMovie();
    config.dataDir = dir;
    rt::Runtime r(config);
    EXPECT_EQ(r.store("zozarede")->data.get("n").toInt(), 2);
  }
  std::vector<std::string> expected = kept;
  expected.push_back(".com.big.g6.png.tmp-0123456789abcdef");
  expected.push_back(".com.big.g7.png.tmp-0123456789abcdef");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesWith(pictures, ""), expected);
  EXPECT_EQ(namesWith(dir, ".tmp"), std::vector<std::string>{rt::storeFileName("zelkomir") + ".tmp"});
  fs::remove_all(dir);
}

TEST(LeftBehind, OurLeftoversAreFoundAmongAnyNumberOfOtherFiles) {
  const fs::path dir = demo::freshDir();
  for (int i = 0; i < 12000; ++i) std::ofstream(dir / ("other-" + std::to_string(i)));
  const fs::path store = dir / rt::storeFileName("zozarede");
  std::ofstream(store) << "{\"n\": 1}";
  leftBehind(store, "{\"n\": 2}", "{\"n\": 2}", 1);
  {
    rt::RuntimeConfig config;
    config.movie = demo::demoMovie();
    config.dataDir = dir;
    rt::Runtime r(config);
    EXPECT_EQ(r.store("zozarede")->data.get("n").toInt(), 2);
  }
  fs::remove_all(dir);
}

// --- faults of the disk ----------------------------------------------------------

using test_support::StepHook;

using StoreFaults = demo::StoreFixture;

TEST_F(StoreFaults, TheWriterSyncsTheNewFileBeforeItsRenameAndTheFolderAfter) {
  // For a store's flush and for a picture, the one way.
  for (const bool picture : {false, true}) {
    SCOPED_TRACE(picture ? "a picture" : "a store");
    StepHook hook;
    const fs::path target = picture ? dir_ / "app-storage" / "icon.png" : fileOf("zozarede");
    if (picture) {
      const std::string png = "png";
      ASSERT_TRUE(rt::replaceFile(target, std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size())));
    } else {
      auto so = rt().store("zozarede");
      so->data.set("levelsUnlocked", 4);
      ASSERT_TRUE(so->flush());
      rt().storeWriter().waitIdle();
    }
    std::vector<std::pair<rt::FileStep, fs::path>> writes;
    for (const auto& s : hook.steps())
      if (s.first != rt::FileStep::Open) writes.push_back(s);
    ASSERT_EQ(writes.size(), 5u);
    const fs::path temporary = writes[0].second;
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    const std::vector<std::pair<rt::FileStep, fs::path>> expected = {
        {rt::FileStep::Create, temporary},
        {rt::FileStep::Write, temporary},
        {rt::FileStep::Sync, temporary},
        {rt::FileStep::Rename, temporary},
        {rt::FileStep::SyncFolder, target.parent_path()}};
    EXPECT_EQ(writes, expected);
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_FALSE(fs::exists(temporary));
  }
}

struct WriteFaultCase {
  const char* name;
  rt::FileStep step;
  int error;
  std::string told;
};

TEST_F(StoreFaults, AWriteThatFailsIsToldOnceAndTheNextFlushTriesAgainAndSaysSo) {
  const WriteFaultCase cases[] = {
      {"a read-only folder", rt::FileStep::Create, EROFS, "progress could not be saved: the data folder is read-only"},
      {"no right to write", rt::FileStep::Create, EACCES, "progress could not be saved: the data folder may not be written to (permission denied)"},
      {"a full disk", rt::FileStep::Write, ENOSPC, "progress could not be saved: the disk is full"},
      {"a quota used up at the sync", rt::FileStep::Sync, EDQUOT, "progress could not be saved: the disk quota is used up"},
      {"the disk fails", rt::FileStep::Rename, EIO, "progress could not be saved: the disk reported an input/output error"},
  };
  int level = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto so = rt().store("zozarede");
    StepHook hook;
    hook.fail(c.step, c.error);
    // Twice: told once.
    for (int i = 0; i < 2; ++i) {
      so->data.set("levelsUnlocked", ++level);
      so->flush();
      settle();
    }
    EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{c.told});
    EXPECT_TRUE(contains(rt().takeTrace(), "\"zozarede\" could not be written"));
    // The game goes on with the value in memory; no file is left behind.
    EXPECT_EQ(so->data.get("levelsUnlocked").toInt(), level);
    EXPECT_EQ(namesWith(dir_, ".tmp"), std::vector<std::string>{});
    // Once the disk takes writes again, the next flush writes everything.
    hook.clear();
    EXPECT_TRUE(so->flush());
    settle();
    EXPECT_EQ(reopen(dir_, "zozarede").get("levelsUnlocked").toInt(), level);
    // The save after the failure says so.
    EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{"progress is saved again"});
  }
}

TEST_F(StoreFaults, AFileSystemThatRefusesMoreBytesIsTold) {
  // The file size limit refuses the write as a full file system would, with
  // no privilege and no real disk filled.
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 7);
  so->data.set("pad", std::string(64 * 1024, 'x'));
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  const bool written = so->flush();
  settle();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{"progress could not be saved: the file is larger than the system allows"});
  EXPECT_FALSE(fs::exists(fileOf("zozarede")));
  EXPECT_TRUE(so->flush());
  settle();
  EXPECT_EQ(reopen(dir_, "zozarede").get("levelsUnlocked").toInt(), 7);
}

TEST_F(StoreFaults, AWriteThatThrowsOnTheWriterIsTracedAndFails) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 5);
  rt::SharedObject::throwInNextWriteForTest();
  EXPECT_TRUE(so->flush());
  settle();
  const auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"zozarede\" could not be written (the write raised an error"), std::string::npos) << lines[0];
  EXPECT_EQ(rt().takeNotices().size(), 1u);
  EXPECT_FALSE(fs::exists(fileOf("zozarede")));
  EXPECT_EQ(namesWith(dir_, ".tmp"), std::vector<std::string>{});
  EXPECT_TRUE(so->flush());
  settle();
  EXPECT_EQ(reopen(dir_, "zozarede").get("levelsUnlocked").toInt(), 5);
}

// --- a file that cannot be read now -----------------------------------------------

struct ReadFaultCase {
  const char* name;
  int error;  // injected at the open; 0: the open-file limit lowered for real
};

TEST_F(StoreFaults, AFileThatCannotBeOpenedNowIsHeldNeverReplaced) {
  const ReadFaultCase cases[] = {{"too many open files", 0},
                                 {"too many open files (told by the open)", EMFILE},
                                 {"permission denied", EACCES},
                                 {"an I/O error", EIO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers test whether memory is readable through a pipe of their
    // own: with no descriptor free they report sound objects as invalid. The
    // same fault, told by the open itself, is the case after this one.
    if (c.error == 0) continue;
#endif
    const std::string saved = "{\"levelsUnlocked\": 9, \"kasAlgusJubaOlnud\": 0}";
    const std::string name = std::string("held") + std::to_string(c.error);
    std::ofstream(fileOf(name)) << saved;
    std::shared_ptr<rt::SharedObject> so;
    if (c.error) {
      StepHook hook;
      hook.fail(rt::FileStep::Open, c.error);
      so = rt().store(name);
    } else {
      // The lowest free descriptor is the limit: the next open fails. (No
      // call on the fixture meanwhile: a sanitizer's own checks may open
      // files.)
      rt::Runtime& runtime = rt();
      const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ASSERT_GE(probe, 0);
      ::close(probe);
      rlimit old{};
      ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
      rlimit low = old;
      low.rlim_cur = rlim_t(probe);
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
      so = runtime.store(name);
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    }
    EXPECT_FALSE(so->held().empty());
    EXPECT_TRUE(so->data.values().empty());
    const auto notices = rt().takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rfind("progress could not be read (", 0), 0u) << notices[0];
    EXPECT_NE(notices[0].find("): this run's progress will not be saved"), std::string::npos) << notices[0];
    // The run plays on in memory; no flush replaces the file.
    so->data.set("levelsUnlocked", 10);
    EXPECT_FALSE(so->flush());
    settle();
    EXPECT_EQ(readFile(fileOf(name)), saved);
    EXPECT_EQ(namesWith(dir_, name + ".json."), std::vector<std::string>{});
    // The next run reads it whole.
    EXPECT_EQ(reopen(dir_, name).get("levelsUnlocked").toInt(), 9);
  }
}

struct LinkCase {
  const char* name;
  std::function<fs::path(const fs::path& outside)> target;
};

TEST_F(StoreFaults, AStoreThatIsALinkIsHeldAndTheScreenSaysSo) {
  const LinkCase cases[] = {
      {"a link to a save", [](const fs::path& o) { return o / "save.json"; }},
      {"a dangling link", [](const fs::path& o) { return o / "nothing.json"; }},
      {"a link to a device", [](const fs::path&) { return fs::path("/dev/zero"); }},
      {"a link to a folder", [](const fs::path& o) { return o; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path outside = demo::freshDir();
    const std::string theirs = "{\"levelsUnlocked\": 7}";
    std::ofstream(outside / "save.json") << theirs;
    const std::string name = "linked" + std::to_string(&c - cases);
    fs::create_symlink(c.target(outside), fileOf(name));
    auto so = rt().store(name);
    EXPECT_TRUE(so->data.values().empty());
    EXPECT_FALSE(so->held().empty());
    const auto notices = rt().takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("is a link, which is not used): this run's progress will not be saved"),
              std::string::npos)
        << notices[0];
    // Never set aside, never replaced, never followed.
    so->data.set("levelsUnlocked", 3);
    EXPECT_FALSE(so->flush());
    settle();
    EXPECT_EQ(fs::symlink_status(fileOf(name)).type(), fs::file_type::symlink);
    EXPECT_EQ(fs::read_symlink(fileOf(name)), c.target(outside));
    EXPECT_EQ(readFile(outside / "save.json"), theirs);
    EXPECT_EQ(namesWith(dir_, name + ".json."), std::vector<std::string>{});
    fs::remove_all(outside);
  }
}

// --- what is read can be written again ------------------------------------------------

TEST_F(StoreFaults, AWholeNumberBeyondTheIntegerTypeStaysANumber) {
  std::ofstream(fileOf("zozarede")) << R"({"a": 9223372036854775808, "b": 18446744073709551615, "c": -9223372036854775809, "d": 2147483648, "e": 7})";
  auto so = rt().store("zozarede");
  EXPECT_TRUE(so->data.get("a").strictEquals(rt::Value(9223372036854775808.0)));
  EXPECT_TRUE(so->data.get("b").strictEquals(rt::Value(18446744073709551615.0)));
  EXPECT_TRUE(so->data.get("c").strictEquals(rt::Value(-9223372036854775809.0)));
  EXPECT_TRUE(so->data.get("d").strictEquals(rt::Value(2147483648.0)));
  EXPECT_TRUE(so->data.get("e").strictEquals(rt::Value(7)));
  EXPECT_TRUE(rt().takeTrace().empty());
}

TEST_F(StoreFaults, ACompactStoreTooLargeToBeWrittenIndentedIsWrittenCompact) {
  // 60,000 small keys: read within the limit, larger than it indented.
  std::string text = "{";
  for (int i = 0; i < 60000; ++i) text += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":" + std::to_string(i));
  text += "}";
  ASSERT_LT(text.size(), rt::SharedObject::kMaxFileBytes);
  std::ofstream(fileOf("zelkomir")) << text;
  auto so = rt().store("zelkomir");
  ASSERT_EQ(so->data.values().size(), 60000u);
  so->data.set("tipscount", 3);
  EXPECT_TRUE(so->flush());
  settle();
  EXPECT_TRUE(rt().takeNotices().empty());
  EXPECT_LE(fs::file_size(fileOf("zelkomir")), rt::SharedObject::kMaxFileBytes);
  const rt::StoreData disk = reopen(dir_, "zelkomir");
  EXPECT_EQ(disk.values().size(), 60001u);
  EXPECT_EQ(disk.get("k59999").toInt(), 59999);
  EXPECT_EQ(disk.get("tipscount").toInt(), 3);
}

TEST_F(StoreFaults, AFileItsWriterCouldNotWriteBackIsSetAside) {
  // Short forms of numbers that grow when written: read, the store could
  // never be written again, so it is no store.
  std::string text = "{";
  for (int i = 0; i < 70000; ++i) text += (i ? "," : "") + ("\"" + std::to_string(i) + "\":1E9");
  text += "}";
  ASSERT_LT(text.size(), rt::SharedObject::kMaxFileBytes);
  std::ofstream(fileOf("zelkomir")) << text;
  auto so = rt().store("zelkomir");
  EXPECT_TRUE(so->data.values().empty());
  EXPECT_TRUE(contains(rt().takeTrace(), "could not be read (its text would be"));
  EXPECT_EQ(namesWith(dir_, "zelkomir.json.unreadable-").size(), 1u);
}

// --- what recovery at start may not do now ------------------------------------------

/// A runtime on `dir`, as a start of the game.
std::unique_ptr<rt::Runtime> start(const fs::path& dir) { return demo::runtimeOn(dir); }

struct StartFaultCase {
  const char* name;
  rt::FileStep step;
  int error;
};

TEST(LeftBehind, AFaultThatPassesKeepsAKilledRunsLastSaveForTheNextStart) {
  const StartFaultCase cases[] = {{"an I/O error reading it", rt::FileStep::Open, EIO},
                                  {"too many open files", rt::FileStep::Open, EMFILE},
                                  {"permission denied", rt::FileStep::Open, EACCES},
                                  {"an I/O error syncing it", rt::FileStep::Sync, EIO},
                                  {"an I/O error renaming it", rt::FileStep::Rename, EIO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = demo::freshDir();
    const fs::path store = dir / rt::storeFileName("zozarede");
    std::ofstream(store) << "{\"levelsUnlocked\": 1}";
    const fs::path left = leftBehind(store, "{\"levelsUnlocked\": 2}", "{\"levelsUnlocked\": 2}", 3);
    {
      rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path& p) {
        return step == c.step && p == left ? c.error : 0;
      });
      auto run = start(dir);
      auto so = run->store("zozarede");
      rt::setFileStepHookForTest(nullptr);
      // Held as a store that cannot be read is: told, played in memory,
      // never written.
      EXPECT_FALSE(so->held().empty());
      const auto notices = run->takeNotices();
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0].rfind("progress could not be read (", 0), 0u) << notices[0];
      so->data.set("levelsUnlocked", 5);
      EXPECT_FALSE(so->flush());
      run->storeWriter().waitIdle();
    }
    EXPECT_EQ(readFile(store), "{\"levelsUnlocked\": 1}");
    EXPECT_TRUE(fs::exists(left));
    // The next start finds the disk well and puts the save in place.
    EXPECT_EQ(start(dir)->store("zozarede")->data.get("levelsUnlocked").toInt(), 2);
    EXPECT_EQ(namesWith(dir, ".tmp"), std::vector<std::string>{});
    fs::remove_all(dir);
  }
}

TEST(LeftBehind, AFlushIsNeverRenamedOverWhatIsNoRegularFile) {
  const std::string saved = "{\"n\": 2}";
  const std::function<void(const fs::path&)> entries[] = {
      [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
      [](const fs::path& p) { fs::create_directory(p); },
  };
  for (const auto& make : entries) {
    const fs::path dir = demo::freshDir();
    const fs::path store = dir / rt::storeFileName("zozarede");
    make(store);
    const auto type = fs::symlink_status(store).type();
    const fs::path left = leftBehind(store, saved, saved, 1);
    rt::TidyRules rules;
    rules.entry = store.filename().string();
    rules.maxBytes = rt::SharedObject::kMaxFileBytes;
    const rt::Unfinished out = rt::finishInterruptedWrites(dir, rules);
    EXPECT_TRUE(out.notRegularEntry) << out.reason;
    EXPECT_EQ(fs::symlink_status(store).type(), type);
    EXPECT_TRUE(fs::exists(left));
    // The store sets the entry aside first; then the flush takes its place.
    EXPECT_EQ(start(dir)->store("zozarede")->data.get("n").toInt(), 2);
    EXPECT_EQ(namesWith(dir, ".unreadable-").size(), 1u);
    fs::remove_all(dir);
  }
}

// --- the writer's own steps -------------------------------------------------------

TEST(NewFiles, TwoWritersMeetingOnOneNameNeverShareAFile) {
  const fs::path dir = demo::freshDir();
  const fs::path target = dir / "icon.png";
  // Another writer makes the very name this one tries first.
  fs::path theirs;
  rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path& p) {
    if (step == rt::FileStep::Create && theirs.empty()) {
      theirs = p;
      std::ofstream(p, std::ios::binary) << "theirs, being written";
    }
    return 0;
  });
  const std::string mine = "mine";
  const bool written = rt::replaceFile(target, std::span(reinterpret_cast<const uint8_t*>(mine.data()), mine.size()));
  rt::setFileStepHookForTest(nullptr);
  EXPECT_TRUE(written);
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(readFile(theirs), "theirs, being written");
  EXPECT_EQ(readFile(target), mine);
  fs::remove_all(dir);
}

// The real fsync, as the system is asked it: each call's file, by the path
// its descriptor names.
std::mutex g_syncedMutex;
std::vector<fs::path> g_synced;
std::atomic<bool> g_recordSyncs{false};

}  // namespace

extern "C" int fsync(int fd) {
  if (g_recordSyncs) {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    std::lock_guard<std::mutex> lock(g_syncedMutex);
    g_synced.push_back(p);
  }
  return int(::syscall(SYS_fsync, fd));
}

namespace {

TEST_F(StoreFaults, EverySyncTheSeamRecordsIsTheSystemsOwn) {
  StepHook hook;
  {
    std::lock_guard<std::mutex> lock(g_syncedMutex);
    g_synced.clear();
  }
  g_recordSyncs = true;
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 4);
  ASSERT_TRUE(so->flush());
  rt().storeWriter().waitIdle();
  g_recordSyncs = false;
  std::vector<fs::path> seam;
  for (const auto& [step, path] : hook.steps())
    if (step == rt::FileStep::Sync || step == rt::FileStep::SyncFolder) seam.push_back(fs::weakly_canonical(path));
  std::lock_guard<std::mutex> lock(g_syncedMutex);
  EXPECT_EQ(seam.size(), 2u);
  EXPECT_EQ(g_synced, seam);
}

TEST_F(StoreFaults, AFileSystemThatCannotSyncStillSavesAndSaysSoOnce) {
  StepHook hook;
  hook.fail(rt::FileStep::Sync, EINVAL);
  hook.fail(rt::FileStep::SyncFolder, EINVAL);
  auto so = rt().store("zozarede");
  for (int level = 3; level <= 4; ++level) {
    so->data.set("levelsUnlocked", level);
    EXPECT_TRUE(so->flush());
    settle();
  }
  EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{"the data folder's file system does not sync files: progress "
                                                         "is saved, but may not outlive a power cut"});
  EXPECT_EQ(reopen(dir_, "zozarede").get("levelsUnlocked").toInt(), 4);
}

TEST_F(StoreFaults, AKilledRunsFlushPutInPlaceAtOpenOnAFileSystemThatCannotSyncSaysSo) {
  const std::string saved = "{\"levelsUnlocked\": 4}";
  leftBehind(fileOf("zozarede"), saved, saved, 1);
  StepHook hook;
  hook.fail(rt::FileStep::Sync, EINVAL);
  hook.fail(rt::FileStep::SyncFolder, EINVAL);
  EXPECT_EQ(rt().store("zozarede")->data.get("levelsUnlocked").toInt(), 4);
  EXPECT_EQ(hook.count(rt::FileStep::SyncFolder), 1u);
  EXPECT_EQ(rt().takeNotices(), std::vector<std::string>{rt::SaveTeller::kNoSync});
  EXPECT_EQ(readFile(fileOf("zozarede")), saved);
}

}  // namespace
