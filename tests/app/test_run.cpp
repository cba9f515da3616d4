// The player as a program: its arguments, its data folder, its errors, and
// how it ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/run.hpp"
#include "fixture.hpp"
#include "platform/file.hpp"

namespace {

namespace fs = std::filesystem;

using app_test::EnvVar;

/// Runs of the player in a folder of the test's own, whose home and
/// temporary folders stand in for the user's.
class RunTest : public ::testing::Test {
 protected:
  // Members are set up in declaration order before this body runs, so base_ is already a fresh
  // folder and HOME, XDG_DATA_HOME and TMPDIR already point into it. Both folders must exist,
  // because entries() throws on a missing folder rather than counting zero.
  RunTest() {
    fs::create_directories(home_);
    fs::create_directories(tmp_);
  }
  ~RunTest() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(base_, ec);
  }

  using Result = app_test::RunResult;
  Result run(std::vector<std::string> args) { return app_test::runPlayer(std::move(args)); }
  // Each call with the default name overwrites the same s.play, so a later call replaces the
  // earlier script. Binary mode writes the text's bytes as given.
  fs::path script(const std::string& text, const std::string& name = "s.play") {
    auto p = base_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // Counts only the folder's direct entries, not those in subfolders.
  static size_t entries(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }

  // The order of these declarations is needed: home_ and tmp_ are built from base_, and the EnvVar
  // members are built from home_ and tmp_.
  fs::path base_ = app_test::freshDir();
  fs::path home_ = base_ / "home";
  fs::path tmp_ = base_ / "tmp";
  EnvVar homeVar_{"HOME", home_.string()};
  // The data home lies inside home_, so a save written to the user's default data folder would
  // show up in entries(home_).
  EnvVar xdgVar_{"XDG_DATA_HOME", (home_ / "data").string()};
  EnvVar tmpVar_{"TMPDIR", tmp_.string()};
};

// A hint bought on a fresh start leaves one credit of two: a second run on
// the same save would find one and leave none.
const char* kBuysAHint =
    "touch playBut\n"
    "expect store zelkomir tipscount 2\n"
    "touch tips.helpbtn\n"
    "expect store zelkomir tipscount 1\n";

TEST_F(RunTest, AScriptWithoutADataFolderRunsOnAFreshOneThatGoesWithTheRun) {
  auto s = script(kBuysAHint).string();
  // The script expects two credits at its start. The second round therefore passes only if the
  // first round's purchase was kept nowhere it can see.
  for (int i = 0; i < 2; ++i) {
    auto r = run({"--script", s, "--device", "phone-zh-CN"});
    EXPECT_EQ(r.code, 0) << "run " << i + 1 << ": " << r.err;
    EXPECT_EQ(entries(home_), 0u) << "the player's own save is left alone";
    EXPECT_EQ(entries(tmp_), 0u) << "the temporary data folder is removed";
  }
  // A failing script and quit end the run on other paths.
  for (const char* text : {"touch playBut\nexpect label nowhere\n", "touch sys_exit\nquit\n"}) {
    auto r = run({"--script", script(text).string()});
    // Refused arguments and headers give code 2 in the other tests. Here the check is only that
    // each run got past them: one script fails an expect, and the other quits.
    EXPECT_NE(r.code, 2) << text << r.err;
    EXPECT_EQ(entries(tmp_), 0u) << text;
    EXPECT_EQ(entries(home_), 0u) << text;
  }
}

TEST_F(RunTest, AScriptWithADataFolderKeepsItsProgressThere) {
  auto data = base_ / "save";
  auto s = script(kBuysAHint).string();
  // The first run leaves one credit in the chosen folder; the second script expects to find
  // exactly that one.
  EXPECT_EQ(run({"--script", s, "--device", "phone-zh-CN", "--data-dir", data.string()}).code, 0);
  auto again = run({"--script", script("expect store zelkomir tipscount 1\n", "again.play").string(), "--device",
                    "phone-zh-CN", "--data-dir", data.string()});
  EXPECT_EQ(again.code, 0) << again.err;
  // The store named zelkomir is kept as zelkomir.json in the data folder.
  EXPECT_TRUE(fs::is_regular_file(data / "zelkomir.json"));
  EXPECT_EQ(entries(tmp_), 0u);
}

TEST_F(RunTest, TheHelpSaysWhereAScriptKeepsItsProgress) {
  auto r = run({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("fresh temporary data folder"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("800 × 480"), std::string::npos) << r.out;
}

TEST_F(RunTest, AnErrorThatQuotesAPathStaysOneLine) {
  fs::create_directories(base_ / "data");
  std::ofstream(base_ / "file") << "x";
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"--script", (base_ / "no\nsuch.play").string()}, "no\\x0asuch.play is not a file"},
      {{"--script", (base_ / "tab\there\r.play").string()}, "tab\\x09here\\x0d.play is not a file"},
      {{"--movie", (base_ / "no\nmovie").string()}, "no\\x0amovie"},
      {{"--data-dir", (base_ / "file" / "a\nb").string()}, "a\\x0ab"},
  };
  for (const auto& c : cases) {
    auto r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args[0];
    // Exactly one newline, and it is the last character, so the whole message is one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n') << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
  }
  // A script's own failure names its file the same way.
  auto odd = script("touch nothing\n", "odd\nname.play");
  // Code 1 marks the script's own failure, as opposed to 2 for a refused setup. The message starts
  // with the escaped file name and the command's line number.
  auto r = run({"--script", odd.string(), "--data-dir", (base_ / "data").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("odd\\x0aname.play:1: touch nothing:"), std::string::npos) << r.err;
}

TEST_F(RunTest, TheExitButtonLeavesTheGameRunningAndQuitLeaves) {
  auto data = base_ / "data";
  auto s = script("expect label menuScreen\ntouch sys_exit\nexpect label menuScreen\nquit\nexpect label nowhere\n")
               .string();
  // With --verbose each command is echoed as file:line: command, which is what the checks below
  // search for.
  auto r = run({"--script", s, "--data-dir", data.string(), "--verbose"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("s.play:2: touch sys_exit\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(app::kExitAnnounced), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("s.play:3: expect label menuScreen"), std::string::npos) << r.out;
  // The last line never being echoed shows that quit stopped the script before it.
  EXPECT_EQ(r.out.find("expect label nowhere"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_regular_file(data / "zozarede.json")) << "the stores reach the disk";
}

TEST_F(RunTest, AScriptsHeaderGivesOptionsAndStoredProgress) {
  // Level 4 is the highest open one; the Chinese device shows the hint button.
  const std::string body =
      "# store: zozarede levelsUnlocked 5\n"
      "# store: zelkomir tipscount 7\n"
      "# options: --device phone-zh-CN --ads never\n"
      "# A comment of its own.\n"
      "expect store zelkomir tipscount 7\n"
      "touch playBut\n"
      "expect label lefkalv4\n"
      "expect visible tips.helpbtn\n"
      "look\n";
  auto r = run({"--script", script(body).string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ads are off"), std::string::npos) << r.out;
  EXPECT_EQ(entries(tmp_), 0u);
  // The command line's options win over the header's.
  r = run({"--script", script(body).string(), "--device", "phone-en"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("expect visible tips.helpbtn"), std::string::npos) << r.err;
  // On an empty folder of the user's choice the header's stores are written
  // there; a folder that already holds such a store is left as it is.
  auto data = base_ / "save";
  r = run({"--script", script(body).string(), "--data-dir", data.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  // The folder now holds one of the header's stores with another value, and lacks the other store.
  std::ofstream(data / "zozarede.json", std::ios::binary | std::ios::trunc) << R"({"levelsUnlocked": 9})";
  fs::remove(data / "zelkomir.json");
  r = run({"--script", script(body).string(), "--data-dir", data.string()});
  // The refusal comes before any store is written. zozarede keeps the 9 and zelkomir.json is not
  // made again, so none of the header's stores are written.
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("already holds"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  std::stringstream kept;
  kept << std::ifstream(data / "zozarede.json").rdbuf();
  EXPECT_EQ(kept.str(), R"({"levelsUnlocked": 9})");
  EXPECT_FALSE(fs::exists(data / "zelkomir.json"));
}

TEST_F(RunTest, AScriptsHeaderIsReadOnlyBeforeTheFirstCommandAndOnlyInItsBounds) {
  struct Case {
    const char* header;
    const char* refused;  // empty when the script runs
  } cases[] = {
      {"# options: --data-dir /tmp/elsewhere\n", "--data-dir is given on the command line only"},
      {"# options: --script other.play\n", "--script is given on the command line only"},
      {"# options: --open-urls\n", "--open-urls is given on the command line only"},
      {"# options: --publisher-server=http://127.0.0.1:1\n", "--publisher-server is given on the command line only"},
      {"# options: --device \"phone-en\"\n", "quotes and backslashes are not read"},
      {"# options: --device nosuch\n", "unknown profile"},
      {"# store: zozarede levelsUnlocked\n", "expected STORE KEY NUMBER"},
      {"# store: zozarede levelsUnlocked 99999999999\n", "expected STORE KEY NUMBER"},
      {"# store: ../zozarede levelsUnlocked 5\n", "expected STORE KEY NUMBER"},
      {"# store: zozarede levels.Unlocked 5\n", "expected STORE KEY NUMBER"},
      {"# a note\n#options: --trace\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto r = run({"--script", script(std::string(c.header) + "expect label menuScreen\n").string()});
    // A case with an empty refusal text must run to success; any other case must be refused with
    // that text.
    if (*c.refused) {
      EXPECT_EQ(r.code, 2);
      EXPECT_NE(r.err.find(c.refused), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("s.play"), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    } else {
      EXPECT_EQ(r.code, 0) << r.err;
    }
  }
  // After the first command a header line is a comment like any other.
  auto r = run({"--script", script("expect label menuScreen\n# store: zozarede levelsUnlocked 5\n"
                                   "# options: --data-dir /x\nexpect store zozarede levelsUnlocked 2\n")
                                .string()});
  EXPECT_EQ(r.code, 0) << r.err;
  // Too many store lines are refused.
  std::string many;
  // The loop runs from 0 through kHeaderLineLimit inclusive, so it writes one line more than the
  // limit. Each line has its own key (k0, k1, …), so the refusal cannot come from a repeated key.
  for (size_t i = 0; i <= app::kHeaderLineLimit; ++i) many += "# store: zozarede k" + std::to_string(i) + " 1\n";
  r = run({"--script", script(many + "look\n").string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("too many"), std::string::npos) << r.err;
}

TEST_F(RunTest, AHeaderOnAFolderThatCannotBeLockedSaysWhyAndWhatToDo) {
  // Each cause of a lock not taken has its own advice; only a folder another
  // game holds is worth leaving to that game. Nothing is written there.
  struct Case {
    const char* name;
    // Prepares the folder before the run. It can return a lock that `other` then holds for the
    // whole run.
    std::function<std::optional<rt::FolderLock>(const fs::path&)> make;
    // The errno the lock file's open is made to fail with.
    int openFails;  // the lock file's open fails so (0: it does not)
    std::string cause, advice;
  };
  const Case cases[] = {
      {"another game holds it", [](const fs::path& d) { return std::optional(rt::FolderLock::take(d)); }, 0,
       "another game is using the data folder", "or on a folder no other game uses"},
      {"its lock file is a link",
       [](const fs::path& d) {
         // The link points to a path that does not exist, in place of the lock file.
         fs::create_symlink(d / "elsewhere", d / "escape.lock");
         return std::nullopt;
       },
       0, "is a link", "remove the link "},
      {"its lock file is a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "escape.lock");
         return std::nullopt;
       },
       0, "Is a directory", "remove the folder "},
      {"a read-only file system", nullptr, EROFS, "Read-only file system", "not on a read-only file system"},
      {"no permission", nullptr, EACCES, "Permission denied", "or on a folder you may write"},
      {"any other cause", nullptr, EIO, "Input/output error", "or on another folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = base_ / c.name;
    fs::create_directories(data);
    // Holding `other` across the run keeps the folder locked, as another game would.
    const std::optional<rt::FolderLock> other = c.make ? c.make(data) : std::nullopt;
    const int openFails = c.openFails;
    // Only the LockOpen step fails; every other file step returns 0 and goes on as normal.
    rt::setFileStepHookForTest([openFails](rt::FileStep step, const fs::path&) {
      return step == rt::FileStep::LockOpen ? openFails : 0;
    });
    auto r = run({"--script", script("# store: zozarede levelsUnlocked 4\nlook\n").string(), "--data-dir",
                  data.string()});
    // Reset at once after the run, so the injected failure reaches neither later cases nor later
    // tests.
    rt::setFileStepHookForTest(nullptr);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("s.play: its header sets the store \"zozarede\", which cannot be written: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(data.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.advice), std::string::npos) << r.err;
    // The advice to use a folder no other game uses appears once, and only when another lock
    // really holds the folder.
    EXPECT_EQ(app_test::count(r.err, "no other game uses"), other ? 1u : 0u) << r.err;
    EXPECT_FALSE(fs::exists(data / "zozarede.json"));
  }
}

TEST_F(RunTest, APlayerStartedWithItsInputClosedEndsAsAtTheInputsEnd) {
  // Whatever the game opens first (the data folder's lock, a pipe) would
  // take the closed descriptor's number and be read as the player's input.
  const fs::path data = base_ / "data";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child runs the player in its own process, so closing its standard input leaves the test's
  // own input alone.
  if (child == 0) {
    ::alarm(120);  // a run that waits on no input is ended, and seen as such
    // /dev/null is opened while descriptor 0 is still open, so it gets a higher number. Closing
    // stdin afterwards leaves 0 free for whatever the game opens first.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    ::close(STDIN_FILENO);
    std::ostringstream out, err;
    const int code = app::run({"--data-dir", data.string(), "--ads", "never"}, out, err);
    // _Exit ends the child without atexit handlers or flushing the stdio buffers copied from the
    // parent, so the parent's output is not repeated.
    std::_Exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An end by signal, such as the alarm above, fails here and names the signal.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RunTest, AWriteToAPeerThatHasGoneFailsWithoutEndingThePlayer) {
  // Under the default action a write to a peer that has gone ends the process. The write below
  // returns EPIPE only if running the player changed this process's handling of SIGPIPE.
  std::signal(SIGPIPE, SIG_DFL);
  EXPECT_EQ(run({"--version"}).code, 0);
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ::close(fds[1]);
  // Cleared so the next check sees the errno the write itself set.
  errno = 0;
  EXPECT_EQ(::write(fds[0], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(fds[0]);
}

}  // namespace
