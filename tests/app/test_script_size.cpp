// How much of a script the player reads: a script up to 4 MiB runs, a larger
// one (however large the file says it is) is refused with one line naming it,
// and a file that holds more than its size says is read to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr size_t kLimit = 4 * 1024 * 1024;

/// A script of `bytes` bytes: comment lines, then "quit".
std::string scriptOf(size_t bytes) {
  const std::string quit = "quit\n";
  std::string text;
  text.reserve(bytes);
  while (text.size() + quit.size() < bytes) {
    const size_t left = bytes - text.size() - quit.size();
    text.append(std::min<size_t>(79, left - 1), '#').append("\n");
  }
  return text + quit;
}

class ScriptSize : public ::testing::Test {
 protected:
  ScriptSize() : dir_(app_test::freshDir()) {}
  ~ScriptSize() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  app_test::RunResult play(const fs::path& script) {
    return app_test::runPlayer({"--script", script.string(), "--data-dir", (dir_ / "data").string()});
  }
  fs::path dir_;
};

TEST_F(ScriptSize, UpToTheLimitRunsAndPastItIsRefused) {
  struct Case {
    size_t bytes;
    bool runs;
  } cases[] = {{5, true}, {64 * 1024, true}, {kLimit, true}, {kLimit + 1, false}, {3 * kLimit, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const fs::path script = dir_ / ("s" + std::to_string(c.bytes) + ".play");
    const std::string text = scriptOf(c.bytes);
    ASSERT_EQ(text.size(), c.bytes);
    std::ofstream(script, std::ios::binary) << text;
    const auto r = play(script);
    if (c.runs) {
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.err, "escape: --script: " + script.string() + " is larger than 4 MiB\n");
    }
  }
}

TEST_F(ScriptSize, AFileFarLargerThanTheLimitIsRefusedAfterTheLimit) {
  // A sparse file of 1 GiB: only what the limit allows is read.
  const fs::path script = dir_ / "huge.play";
  std::ofstream(script, std::ios::binary) << "quit\n";
  fs::resize_file(script, 1u << 30);
  const auto r = play(script);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "escape: --script: " + script.string() + " is larger than 4 MiB\n");
}

TEST_F(ScriptSize, AFileThatHoldsMoreThanItsSizeSaysIsReadToItsEnd) {
  // The kernel's files say they are empty and hold text: none of it is a
  // command, so the player names the first line it read.
  const auto r = play("/proc/self/status");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("/proc/self/status:1:"), std::string::npos) << r.err;
}

}  // namespace
