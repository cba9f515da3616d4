#pragma once
// A small movie with one of each thing the player's screen knows: hotspots,
// a clip with frames, a text field, hidden and off-screen instances, two
// buttons of the same name, inventory slots, the options panel and the hint
// button; on the manual clock with a fresh data folder.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/player.hpp"
#include "app/run.hpp"
#include "platform/runtime.hpp"

namespace app_test {

/// What one run of the player printed and how it ended.
struct RunResult {
  int code;
  std::string out, err;
};

/// Runs the player with these arguments, as main() would.
/// Waits (at most a few minutes, so nothing hangs) until `ready` holds.
inline bool waitUntil(const std::function<bool()>& ready) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

/// Reads `fd` to its end (a pipe: until every writer has closed it).
inline std::string readAll(int fd) {
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

/// How many times `part` stands in `text`.
inline size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline RunResult runPlayer(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = app::run(args, out, err);
  return {code, out.str(), err.str()};
}

/// Runs the player in the terminal mode in this process, as main() would,
/// with `input` on its standard input (then the input's end) and what it
/// draws kept.
inline RunResult runInteractively(std::vector<std::string> args, const std::string& input) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // A pipe holds 64 KiB: the commands of a test fit.
  EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  const int savedIn = ::dup(STDIN_FILENO);
  ::dup2(fds[0], STDIN_FILENO);
  ::close(fds[0]);
  std::ostringstream out, err;
  std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
  const int code = app::run(args, out, err);
  std::cout.rdbuf(savedOut);
  ::dup2(savedIn, STDIN_FILENO);
  ::close(savedIn);
  return {code, out.str(), err.str()};
}

/// Blocks a signal on this thread while it stands.
class Blocked {
 public:
  explicit Blocked(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~Blocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  sigset_t old_;
};

/// Sets an environment variable for the test's length.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline const char* kMovie = R"({
  "stage": { "width": 800, "height": 480, "frameRate": 30 },
  "symbols": {
    "main": {
      "frames": 3,
      "labels": { "menuScreen": 1, "LV3fr2": 2 },
      "frameText": { "1": "the menu", "2": "a kitchen" },
      "instances": [
        { "name": "go", "kind": "button", "x": 10, "y": 10, "w": 40, "h": 40, "text": "a door" },
        { "name": "deco", "kind": "clip", "x": 100, "y": 100, "w": 10, "h": 10, "frames": 2,
          "frameText": { "1": "a lamp, off", "2": "a lamp, on" } },
        { "name": "lever", "kind": "clip", "x": 200, "y": 100, "w": 10, "h": 10, "frames": 3,
          "frameText": { "1": "up" }, "text": "a lever" },
        { "name": "secret", "kind": "button", "visible": false, "text": "a hidden button" },
        { "name": "note", "kind": "text", "value": "3265", "text": "a note" },
        { "name": "twin", "kind": "clip", "x": 300, "y": 0, "children": [ { "name": "knob", "kind": "button" } ] },
        { "name": "twin2", "kind": "clip", "x": 300, "y": 50, "children": [ { "name": "knob", "kind": "button" } ] },
        { "name": "LV3asi1", "at": "2", "frames": 4, "frameText": { "1": "empty", "2": "a key" },
          "x": 100, "y": 400, "w": 50, "h": 50, "children": [ { "name": "LV3valgus1", "frames": 2 } ] },
        { "name": "LV3asi2", "at": "2", "frames": 4, "frameText": { "1": "empty", "2": "a hammer" },
          "x": 160, "y": 400, "w": 50, "h": 50, "children": [ { "name": "LV3valgus2", "frames": 2 } ] },
        { "name": "valikud", "x": 200, "y": -500, "w": 400, "h": 300, "text": "the options panel",
          "children": [ { "name": "klose", "kind": "button", "x": 10, "y": 10, "w": 20, "h": 20, "text": "close" } ] },
        { "name": "tips", "x": 700, "y": 400, "w": 50, "h": 50,
          "children": [ { "name": "helpbtn", "kind": "button", "w": 50, "h": 50, "text": "hint" },
                        { "name": "helptxt", "kind": "text", "value": "×2" } ] }
      ]
    }
  }
})";

inline std::filesystem::path freshDir() {
  static std::mt19937_64 rng(std::random_device{}());
  auto dir = std::filesystem::temp_directory_path() / ("escape-app-test-" + std::to_string(rng()));
  std::filesystem::create_directories(dir);
  return dir;
}

/// The movie booted with a plain document; `go` leads to frame 2 with a
/// sound, a trace line and an opened page, `lever` steps its frames, and the
/// first slot takes touches.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() : dir_(freshDir()) {
    rt::RuntimeConfig c;
    c.movie = rt::Movie::load({{"test.json", kMovie}});
    c.dataDir = dir_;
    runtime_ = std::make_unique<rt::Runtime>(c);
    root_ = runtime_->boot<rt::MovieClip>();
    on(root_->child("go"), [this] {
      root_->gotoAndStop(2);
      rt::trace("went to the kitchen");
      rt::Sound("walkPast").play();
      runtime_->openUrl("https://example.com/store?id=7", "_blank");
      on(root_->child("LV3asi1"), [] {});
    });
    on(root_->child("lever"), [this] { root_->child<rt::MovieClip>("lever").nextFrame(); });
    player_ = std::make_unique<app::Player>(*runtime_);
  }
  ~PlayerTest() override {
    player_.reset();
    root_.reset();
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void on(rt::DisplayObject& o, std::function<void()> f) {
    o.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener::custom(&o, 0, [f](rt::Event&) { f(); }));
  }
  rt::MovieClip& clip(const std::string& path) { return dynamic_cast<rt::MovieClip&>(*root_->find(path)); }

  std::filesystem::path dir_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<rt::MovieClip> root_;
  std::unique_ptr<app::Player> player_;
};

}  // namespace app_test
