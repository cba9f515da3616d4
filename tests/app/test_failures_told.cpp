// Failures the player tells rather than passing over: a store that could
// not be saved, shown at least once however fast the commands come; a page
// the browser could not open; a more-games server that cannot be reached.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/screen.hpp"
#include "fixture.hpp"
#include "platform/file.hpp"

namespace {

namespace fs = std::filesystem;

class FailuresTold : public ::testing::Test {
 protected:
  ~FailuresTold() override {
    rt::setFileStepHookForTest(nullptr);
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path script(const std::string& text) {
    auto p = base_ / "s.play";
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  /// A folder for PATH holding an xdg-open that keeps its arguments in
  /// `args` and ends with `status`; none when `status` is negative. The file
  /// is written whole: under another name, then renamed, so that a test that
  /// sees it sees all of it.
  std::string opener(int status) {
    const fs::path bin = base_ / ("bin" + std::to_string(status));
    fs::create_directories(bin);
    if (status >= 0) {
      const std::string args = (base_ / "args").string();
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args
                                      << ".tmp' && /bin/mv '" << args << ".tmp' '" << args << "'\nexit " << status << "\n";
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    return bin.string();
  }
  fs::path base_ = app_test::freshDir();
};

TEST_F(FailuresTold, AStoreThatCouldNotBeSavedIsShownEvenWhenTheNextCommandComesAtOnce) {
  // Piped commands run one a frame, each sooner than the screen is drawn
  // again by itself: the notice must wait for a screen that shows it.
  const fs::path data = base_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "zozarede.json") << R"({"levelsUnlocked": 3})";
  // The disk fails every sync after the one at start.
  std::atomic<int> syncs = 0;
  rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path&) {
    return step == rt::FileStep::Sync && syncs++ > 0 ? EIO : 0;
  });
  std::string input = "touch levButton\ntouch levels.lv2\n";
  for (int i = 0; i < 10; ++i) input += "wait 1\n";
  auto r = app_test::runInteractively({"--data-dir", data.string(), "--ads", "never"}, input);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_GE(app_test::count(r.out, "! progress could not be saved: "), 1u) << r.out;
  EXPECT_NE(r.out.find("== level 2"), std::string::npos) << r.out;
}

TEST_F(FailuresTold, ThePagesTheBrowserCouldNotOpenAreShown) {
  struct Case {
    const char* name;
    int opener;  // exit status of the PATH's xdg-open; -1: none on PATH
    std::string url;
    std::string told;  // empty: nothing told, and the opener got the address
  };
  const std::string shell = "https://example.com/x y;$(touch " + (base_ / "z").string() + ")";
  const Case cases[] = {
      {"no opener", -1, "https://example.com/a?b=1",
       "could not open https://example.com/a?b=1 in the browser: xdg-open not found"},
      {"opener fails", 3, "https://example.com/",
       "could not open https://example.com/ in the browser: xdg-open failed (exit status 3)"},
      {"opened", 0, shell, ""},
      {"an option", 0, "--help", "could not open --help in the browser: an address that starts with '-' is not passed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(base_ / "args");
    app_test::EnvVar path("PATH", opener(c.opener));
    rt::RuntimeConfig config;
    config.movie = rt::Movie::load({{"test.json", app_test::kMovie}});
    config.dataDir = base_ / "data";
    config.openUrlsOnDesktop = true;
    rt::Runtime runtime(config);
    runtime.boot<rt::MovieClip>();
    app::Player player(runtime);
    runtime.openUrl(c.url, "_blank");
    // The opener ends in its own time: look until what is awaited has come
    // (a bound only).
    auto shown = [&] {
      player.collect();
      return app::render(player.screen(), player.since(), app::RenderOptions{}).plain();
    };
    auto arrived = [&] {
      return c.told.empty() ? fs::exists(base_ / "args") : shown().find(c.told) != std::string::npos;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!arrived() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (c.told.empty()) {
      // The address is one argument, never read by a shell.
      std::stringstream got;
      got << std::ifstream(base_ / "args").rdbuf();
      EXPECT_EQ(got.str(), c.url + "\n");
      EXPECT_FALSE(fs::exists(base_ / "z"));
    } else {
      EXPECT_NE(shown().find("! " + c.told), std::string::npos) << shown();
    }
    // One that starts with '-' is never passed.
    if (c.url[0] == '-') {
      EXPECT_FALSE(fs::exists(base_ / "args"));
    }
  }
}

TEST_F(FailuresTold, AScriptWithOpenUrlsAndNoOpenerSaysSo) {
  app_test::EnvVar path("PATH", opener(-1));
  auto r = app_test::runPlayer({"--script", script("touch sys_store\nexpect opened developer?id=\n").string(),
                                "--open-urls"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(app_test::count(r.out, "in the browser: xdg-open not found\n"), 1u) << r.out;
}

TEST_F(FailuresTold, AMoreGamesServerThatCannotBeReachedIsTraced) {
  // Nothing listens on port 1 of the loopback address (only root could).
  auto r = app_test::runPlayer({"--script", script("wait 3\nexpect trace more-games request failed\n").string(),
                                "--device", "phone-zh-CN", "--publisher-server", "http://127.0.0.1:1", "--trace"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("trace: more-games request failed: Error #2032: Stream Error. URL: http://127.0.0.1:1/"),
            std::string::npos)
      << r.out;
}

}  // namespace
