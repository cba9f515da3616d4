// What the player tells of its data folder, and how a signal ends it: a
// store that cannot be read or written is said on the screen (once per
// cause) while the game goes on; an unusable data folder names where it came
// from; SIGINT, SIGTERM and SIGHUP end a run as quit does.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/run.hpp"
#include "app/screen.hpp"
#include "fixture.hpp"
#include "platform/file.hpp"
#include "tests/support/left_behind.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class StoreFaultRun : public ::testing::Test {
 protected:
  ~StoreFaultRun() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  using Result = app_test::RunResult;
  Result run(std::vector<std::string> args) { return app_test::runPlayer(std::move(args)); }
  fs::path script(const std::string& text) {
    auto p = base_ / "s.play";
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  /// Level 3 unlocked, then a hint bought (zelkomir's credits 2 to 1) on
  /// the Chinese phone, on the data folder `data`.
  Result buyAHint(const fs::path& data);
  fs::path base_ = app_test::freshDir();
};

// Entering level 2 on a save that has level 2 open records level 3.
const char* kUnlocks =
    "touch levButton\n"
    "touch levels.lv2\n"
    "expect label lefkalv2\n"
    "expect store zozarede levelsUnlocked 3\n";

StoreFaultRun::Result StoreFaultRun::buyAHint(const fs::path& data) {
  return run({"--script",
              script(std::string(kUnlocks) +
                     "expect store zelkomir tipscount 2\n"
                     "touch tips.helpbtn\n"
                     "expect store zelkomir tipscount 1\n")
                  .string(),
              "--data-dir", data.string(), "--device", "phone-zh-CN", "--ads", "never"});
}

TEST_F(StoreFaultRun, AFolderThatTakesNoWritesIsToldWhenASaveIsLostAndAtTheEndAndTheGameGoesOn) {
  const fs::path data = base_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 3})";
  rt::setFileStepHookForTest([](rt::FileStep step, const fs::path&) { return step == rt::FileStep::Create ? EROFS : 0; });
  auto r = run({"--script", script(kUnlocks).string(), "--data-dir", data.string()});
  rt::setFileStepHookForTest(nullptr);
  EXPECT_EQ(r.code, 0) << r.err;
  // The unlock's save, and the end's one more try: still lost.
  EXPECT_EQ(r.out,
            "! progress could not be saved: the data folder is read-only\n"
            "! progress could not be saved: the data folder is read-only\n");
  EXPECT_EQ(std::ifstream(data / "zozarede.json").peek(), '{');
  std::stringstream kept;
  kept << std::ifstream(data / "zozarede.json").rdbuf();
  EXPECT_EQ(kept.str(), R"({"levelsUnlocked": 3})");
}

TEST_F(StoreFaultRun, AStoreThatIsALinkIsSaidAtStartAndEndAndLeftAsItIs) {
  const fs::path data = base_ / "data";
  fs::create_directories(data);
  std::ofstream(base_ / "mine.json") << R"({"levelsUnlocked": 5})";
  fs::create_symlink(base_ / "mine.json", data / "zozarede.json");
  auto r = run({"--script", script("expect store zozarede levelsUnlocked 2\ntouch playBut\n").string(), "--data-dir",
                data.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  // Told as the store opens, and again as the run ends: its changes were
  // not saved.
  const std::string held = "! progress could not be read (" + (data / "zozarede.json").string() +
                           " is a link, which is not used): this run's progress will not be saved\n";
  EXPECT_EQ(r.out, held + held);
  EXPECT_TRUE(fs::is_symlink(data / "zozarede.json"));
  std::stringstream kept;
  kept << std::ifstream(base_ / "mine.json").rdbuf();
  EXPECT_EQ(kept.str(), R"({"levelsUnlocked": 5})");
}

TEST_F(StoreFaultRun, ASecondPlayerOnTheFolderIsToldAtOnceAndWritesNothing) {
  const fs::path data = base_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 3})";
  // The first player holds the folder.
  rt::FolderLock first = rt::FolderLock::take(data);
  ASSERT_TRUE(first.held());
  auto r = run({"--script", script(kUnlocks).string(), "--data-dir", data.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(app_test::count(r.out, "! another game is using the data folder " + data.string() +
                             ": this run's progress will not be saved\n"),
            1u)
      << r.out;
  std::stringstream kept;
  kept << std::ifstream(data / "zozarede.json").rdbuf();
  EXPECT_EQ(kept.str(), R"({"levelsUnlocked": 3})");
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_TRUE(e.path().filename() == "zozarede.json" || e.path().filename() == rt::FolderLock::kLockName) << e.path();
}

TEST_F(StoreFaultRun, AHeaderNeverWritesOverProgressAKilledRunLeft) {
  // A killed run's last flush, not yet in place; the store before it.
  const fs::path data = base_ / "data";
  fs::create_directories(data);
  for (const bool storeBefore : {false, true}) {
    SCOPED_TRACE(storeBefore);
    if (storeBefore) std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 2})";
    const std::string saved = R"({"levelsUnlocked": 9})";
    test_support::leftBehind(data / "zozarede.json", saved, saved, 7);
    auto r = run({"--script", script("# store: zozarede levelsUnlocked 4\nlook\n").string(), "--data-dir", data.string()});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.err.find("already holds; it is left as it is"), std::string::npos) << r.err;
    std::stringstream kept;
    kept << std::ifstream(data / "zozarede.json").rdbuf();
    EXPECT_EQ(kept.str(), saved);
    fs::remove(data / "zozarede.json");
  }
}

struct LostSaveCase {
  const char* name;
  const char* script;     // a playthrough of tests/e2e
  rt::FileStep step;      // the step of a store save that fails
  int error;
  std::vector<size_t> failing;  // which of the store's saves fail (0: the start's)
  size_t toldFailed, toldSaved;
  int kept;  // levelsUnlocked on the disk after the run
};

TEST_F(StoreFaultRun, ALostSaveIsToldEachTimeAndTheEndOfTheRunTriesItAgain) {
  const LostSaveCase cases[] = {
      // The start's save fails, unlock 3 is saved, unlock 4 fails as the
      // first did: told twice; the end of the run saves it.
      {"the disk fails the 1st and 3rd rename", "level02.play", rt::FileStep::Rename, EIO, {0, 2},
       2, 2, 4},
      // The disk is full when level 1 is done; then space is freed.
      {"the disk is full for the unlock", "level01.play", rt::FileStep::Write, ENOSPC, {1}, 1, 1, 3},
  };
  const std::map<int, std::string> said = {{EIO, "the disk reported an input/output error"},
                                           {ENOSPC, "the disk is full"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = base_ / ("data-" + std::to_string(&c - cases));
    fs::create_directories(data);
    std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 2})";
    std::mutex m;
    std::map<rt::FileStep, size_t> seen;
    rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path& p) {
      if (p.filename().string().rfind(".zozarede.json.tmp-", 0) != 0) return 0;
      std::lock_guard<std::mutex> lock(m);
      const size_t n = seen[step]++;
      return step == c.step && std::find(c.failing.begin(), c.failing.end(), n) != c.failing.end() ? c.error : 0;
    });
    auto r = run({"--script", std::string(ESCAPE_SOURCE_DIR) + "/tests/e2e/" + c.script, "--data-dir", data.string(),
                  "--ads", "never"});
    rt::setFileStepHookForTest(nullptr);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(app_test::count(r.out, "! progress could not be saved: " + said.at(c.error) + "\n"), c.toldFailed) << r.out;
    EXPECT_EQ(app_test::count(r.out, "! progress is saved again\n"), c.toldSaved) << r.out;
    std::stringstream kept;
    kept << std::ifstream(data / "zozarede.json").rdbuf();
    EXPECT_NE(kept.str().find("\"levelsUnlocked\": " + std::to_string(c.kept)), std::string::npos) << kept.str();
  }
}

TEST_F(StoreFaultRun, AStoreStillLostAtTheEndOfTheRunIsTheLastThingTold) {
  // zozarede's first rename fails; zelkomir's fail from the hint bought on
  // (whatever its writes before, which the writer may merge): the unlock is
  // saved in the end, the hint is not.
  const fs::path data = base_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 3})";
  std::mutex m;
  std::map<std::string, size_t> renames;
  rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path& p) {
    if (step != rt::FileStep::Rename) return 0;
    const std::string name = p.filename().string();
    std::lock_guard<std::mutex> lock(m);
    if (name.rfind(".zozarede.json.tmp-", 0) == 0) return renames["zozarede"]++ == 0 ? EIO : 0;
    if (name.rfind(".zelkomir.json.tmp-", 0) == 0) {
      ++renames["zelkomir"];
      std::stringstream text;
      text << std::ifstream(p).rdbuf();
      return text.str().find("\"tipscount\": 1") != std::string::npos ? EIO : 0;
    }
    return 0;
  });
  auto r = buyAHint(data);
  rt::setFileStepHookForTest(nullptr);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_GE(renames["zelkomir"], 2u) << "the hint and the end's one more try were written";
  // The last line told is zelkomir's loss, as the player reads it.
  const std::string lost = "! progress could not be saved: the disk reported an input/output error\n";
  ASSERT_GE(r.out.size(), lost.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - lost.size()), lost) << r.out;
  std::stringstream kept;
  kept << std::ifstream(data / "zelkomir.json").rdbuf();
  EXPECT_EQ(kept.str().find("\"tipscount\": 1"), std::string::npos) << kept.str();
}

TEST_F(StoreFaultRun, EveryLossIsToldThoughASaveAndAnEqualLossCameBeforeTheScreenTookTheLines) {
  // At start zozarede is written three times before the first command: the
  // header's count, the game's own save as it opens the store, and level 12
  // unlocked as 11 was reached. The first and third renames fail; the end's
  // try saves it. Each write reaches its rename before the next is asked,
  // so that the writer has no newer one to skip to.
  const fs::path data = base_ / "data";
  std::mutex m;
  std::condition_variable renamed;
  size_t creates = 0, renames = 0;
  bool stuck = false;
  rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path& p) {
    if (p.filename().string().rfind(".zozarede.json.tmp-", 0) != 0) return 0;
    std::unique_lock<std::mutex> lock(m);
    if (step == rt::FileStep::Create) {
      const size_t before = creates++;
      // A bound only: the writer has long renamed it.
      if (!renamed.wait_for(lock, std::chrono::minutes(2), [&] { return renames >= before; })) stuck = true;
    }
    if (step != rt::FileStep::Rename) return 0;
    const size_t n = renames++;
    renamed.notify_all();
    return n == 0 || n == 2 ? EIO : 0;
  });
  const fs::path play = script("# store: zozarede levelsUnlocked 11\nexpect store zozarede levelsUnlocked 12\n");
  auto r = run({"--script", play.string(), "--data-dir", data.string(), "--verbose"});
  rt::setFileStepHookForTest(nullptr);
  EXPECT_FALSE(stuck);
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string lost = "! progress could not be saved: the disk reported an input/output error\n";
  const std::string again = "! progress is saved again\n";
  EXPECT_EQ(r.out, lost + again + lost + play.string() + ":2: expect store zozarede levelsUnlocked 12\n" + again);
  EXPECT_EQ(renames, 4u);
  std::stringstream kept;
  kept << std::ifstream(data / "zozarede.json").rdbuf();
  EXPECT_NE(kept.str().find("\"levelsUnlocked\": 12"), std::string::npos) << kept.str();
}

TEST_F(StoreFaultRun, AStoreHeldForTheRunIsLostUntilTheEndWhichTellsItAgain) {
  // zelkomir is a link, so held and never written; zozarede's first save is
  // lost and a later one saved; a hint is bought. Nothing is "saved again"
  // while zelkomir's changes are not on the disk, and the end says so again.
  const fs::path data = base_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 3})";
  std::ofstream(base_ / "mine.json") << R"({"tipscount": 5})";
  fs::create_symlink(base_ / "mine.json", data / "zelkomir.json");
  std::atomic<int> creates = 0;
  rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path& p) {
    const bool first = step == rt::FileStep::Create && p.filename().string().rfind(".zozarede.json.tmp-", 0) == 0 &&
                       creates++ == 0;
    return first ? EIO : 0;
  });
  auto r = buyAHint(data);
  rt::setFileStepHookForTest(nullptr);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_GE(creates.load(), 2);
  const std::string held = "! progress could not be read (" + (data / "zelkomir.json").string() +
                           " is a link, which is not used): this run's progress will not be saved\n";
  EXPECT_EQ(app_test::count(r.out, "! progress could not be saved: the disk reported an input/output error\n"), 1u)
      << r.out;
  EXPECT_EQ(app_test::count(r.out, "saved again"), 0u) << r.out;
  EXPECT_EQ(app_test::count(r.out, held), 2u) << r.out;
  ASSERT_GE(r.out.size(), held.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - held.size()), held) << r.out;
  std::stringstream kept;
  kept << std::ifstream(base_ / "mine.json").rdbuf();
  EXPECT_EQ(kept.str(), R"({"tipscount": 5})");
}

TEST_F(StoreFaultRun, AHeaderOnAFolderAnotherGameHoldsSaysSo) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "the store there" : "no store there");
    const fs::path data = base_ / (stored ? "stored" : "empty");
    fs::create_directories(data);
    if (stored) std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 3})";
    rt::FolderLock other = rt::FolderLock::take(data);
    ASSERT_TRUE(other.held());
    auto r = run({"--script", script("# store: zozarede levelsUnlocked 4\nlook\n").string(), "--data-dir", data.string()});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.err.find("another game is using the data folder " + data.string()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("already holds"), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(data / "zozarede.json"), stored);
  }
}

TEST_F(StoreFaultRun, TheScreenShowsWhatTheRuntimeTells) {
  app::Since since;
  since.warnings.push_back("progress could not be saved: the disk is full");
  const std::string shown = app::render(app::Screen{}, since, app::RenderOptions{}).plain();
  EXPECT_NE(shown.find("! progress could not be saved: the disk is full\n"), std::string::npos) << shown;
}

TEST_F(StoreFaultRun, AnUnusableDataFolderNamesWhereItCameFrom) {
  std::ofstream(base_ / "file") << "x";
  const char* home = std::getenv("HOME");
  const std::optional<std::string> oldHome = home ? std::optional<std::string>(home) : std::nullopt;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> oldXdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;
  ::setenv("HOME", (base_ / "file").c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  auto byDefault = run({"--script", script("look\n").string(), "--data-dir", (base_ / "file" / "d").string()});
  EXPECT_EQ(byDefault.code, 2);
  EXPECT_NE(byDefault.err.find("--data-dir: cannot use"), std::string::npos) << byDefault.err;
  // Play in the terminal on the default folder.
  auto r = run({});
  if (oldHome) ::setenv("HOME", oldHome->c_str(), 1);
  if (oldXdg) ::setenv("XDG_DATA_HOME", oldXdg->c_str(), 1);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot use the default data folder " + (base_ / "file").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("--data-dir:"), std::string::npos) << r.err;
}

// --- signals ----------------------------------------------------------------------

/// The player as a child process, with its standard input on a pipe that
/// stays open and its output thrown away.
struct Player {
  pid_t pid = -1;
  int in = -1;

  static Player start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all = {ESCAPE_BINARY_DIR "/app/escape"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs = env;
    for (char** e = environ; *e; ++e) envs.push_back(*e);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    Player p;
    EXPECT_EQ(posix_spawn(&p.pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    p.in = fds[1];
    return p;
  }
  int wait() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(in);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  return out;
}

TEST_F(StoreFaultRun, ASignalEndsARunAsQuitDoes) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Play in the terminal: the store written at start is whole, nothing
    // half done is left.
    const fs::path data = base_ / ("data" + std::to_string(signal));
    Player play = Player::start({"--data-dir", data.string()}, {});
    ASSERT_TRUE(app_test::waitUntil([&] { return fs::exists(data / "zozarede.json"); }));
    ::kill(play.pid, signal);
    EXPECT_EQ(play.wait(), 128 + signal);
    EXPECT_EQ(entries(data).size(), 1u + fs::exists(data / "zelkomir.json") + fs::exists(data / "app-storage") +
                                        fs::exists(data / rt::FolderLock::kLockName));
    for (const auto& e : entries(data)) EXPECT_EQ(e.find(".tmp"), std::string::npos) << e;

    // A script on a temporary data folder: the folder goes with the run.
    const fs::path tmp = base_ / ("tmp" + std::to_string(signal));
    fs::create_directories(tmp);
    std::string waits;
    for (int i = 0; i < 100; ++i) waits += "wait 1000000\n";
    Player scripted = Player::start({"--script", script(waits).string()}, {"TMPDIR=" + tmp.string()});
    ASSERT_TRUE(app_test::waitUntil([&] {
      for (const auto& e : entries(tmp))
        if (fs::exists(tmp / e / "zozarede.json")) return true;
      return false;
    }));
    ::kill(scripted.pid, signal);
    EXPECT_EQ(scripted.wait(), 128 + signal);
    EXPECT_EQ(entries(tmp), std::vector<std::string>{});
  }
}

}  // namespace
