// The terminal loop on a clock the test moves: what the player types comes at
// set moments, and nothing sleeps. A number means what the screen on the
// terminal numbered; on a terminal, quit and the input's end leave at once
// while piped commands keep their waits; the game's last line is ended once.
// Then the player itself on a pseudo-terminal, left each way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/game.hpp"
#include "app/interactive.hpp"
#include "app/signals.hpp"
#include "fixture.hpp"
#include "platform/admob.hpp"
#include "platform/device.hpp"

namespace {

using namespace std::chrono_literals;

/// What the player does, and when (milliseconds after the loop starts).
struct Key {
  enum What { Type, End, Interrupt } what = Type;
  double atMs = 0;
  std::string text;
  /// Typed while the loop works on a frame: it waits in the input, unseen
  /// until the loop's next wait.
  bool unnoticed = false;
};
Key typed(double atMs, std::string text, bool unnoticed = false) {
  return {Key::Type, atMs, std::move(text), unnoticed};
}
/// The input's end, after `text` when given (typed, then Ctrl-D at once).
Key endOfInput(double atMs, std::string text = {}) { return {Key::End, atMs, std::move(text)}; }
Key ctrlC(double atMs) { return {Key::Interrupt, atMs, {}}; }

/// A clock that moves only when the loop waits: to the next key when it
/// comes before the wait's end (then typed into the input), else by the
/// whole wait. The input is a pipe, or, as a terminal gives what is typed,
/// one that gives a line a read (`linePerRead`).
class KeysOnTime : public app::LoopClock {
 public:
  explicit KeysOnTime(std::vector<Key> keys, bool linePerRead = false)
      : keys_(std::move(keys)), linePerRead_(linePerRead) {
    // Each write of a packet socket is one read.
    if (linePerRead ? ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pipe_) != 0 : ::pipe(pipe_) != 0)
      throw std::runtime_error("no input");
  }
  ~KeysOnTime() override {
    for (int fd : pipe_)
      if (fd >= 0) ::close(fd);
  }
  int input() const { return pipe_[0]; }
  /// Types `text` now, whatever the loop is doing.
  void typeNow(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
      const size_t nl = linePerRead_ ? text.find('\n', at) : std::string::npos;
      const size_t end = nl == std::string::npos ? text.size() : nl + 1;
      if (::write(pipe_[1], text.data() + at, end - at) != static_cast<ssize_t>(end - at))
        throw std::runtime_error("write");
      at = end;
    }
  }
  double msNow() const { return std::chrono::duration<double, std::milli>(now_ - start_).count(); }

  TimePoint now() override { return now_; }
  app::Wake wait(int fd, int timeoutMs) override {
    // A bound, so that a loop that never leaves fails rather than runs on.
    if (msNow() > 3'600'000) throw std::runtime_error("still running after an hour");
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) == 1) return app::Wake::Ready;
    }
    const TimePoint until = now_ + std::chrono::duration_cast<Duration>(std::chrono::milliseconds(timeoutMs));
    if (keys_.empty() || at(keys_.front()) > until) {
      now_ = until;
      return app::Wake::Timeout;
    }
    const Key key = keys_.front();
    keys_.erase(keys_.begin());
    now_ = std::max(now_, at(key));
    switch (key.what) {
      case Key::Type:
        typeNow(key.text);
        if (key.unnoticed) {
          now_ = until;
          return app::Wake::Timeout;
        }
        break;
      case Key::End:
        typeNow(key.text);
        ::close(pipe_[1]);
        pipe_[1] = -1;
        break;
      case Key::Interrupt:
        ::raise(SIGINT);
        return app::Wake::Woken;
    }
    return fd >= 0 ? app::Wake::Ready : app::Wake::Timeout;
  }

 private:
  using Duration = TimePoint::duration;
  TimePoint at(const Key& k) const {
    return start_ + std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(k.atMs));
  }
  std::vector<Key> keys_;
  bool linePerRead_;
  int pipe_[2] = {-1, -1};
  const TimePoint start_ = TimePoint() + 1000s;
  TimePoint now_ = start_;
};

/// Standard output into a string while it stands.
class CapturedOut {
 public:
  CapturedOut() : saved_(std::cout.rdbuf(out_.rdbuf())) {}
  ~CapturedOut() { std::cout.rdbuf(saved_); }
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::streambuf* saved_;
};

/// What the loop drew: the output without the line the run's end adds when
/// it waits on a slow disk (told only then, as a loaded machine may be).
std::string drawnByTheLoop(std::string out, const std::string& newline = "\n") {
  const auto at = out.rfind("Saving progress: waiting for the disk");
  if (at != std::string::npos) out.erase(at, out.find(newline, at) + newline.size() - at);
  return out;
}

/// Plays `keys` in the terminal loop on `player`; what it drew. `clock`
/// points to the loop's clock while it runs. Typed on a terminal
/// (`prompt`), the input gives a line a read, as a terminal does.
std::string playOn(app::Player& player, std::vector<Key> keys, app::InteractiveOptions options,
                   KeysOnTime** clock = nullptr) {
  app::StopSignals watch;
  KeysOnTime keysOnTime(std::move(keys), options.prompt);
  if (clock) *clock = &keysOnTime;
  options.input = keysOnTime.input();
  options.clock = &keysOnTime;
  CapturedOut out;
  EXPECT_EQ(app::runInteractive(player, options), 0);
  if (clock) *clock = nullptr;
  return out.text();
}

class Interactive : public app_test::PlayerTest {
 protected:
  /// Plays `keys` in the terminal loop; what it drew.
  std::string play(std::vector<Key> keys, app::InteractiveOptions options = {}) {
    return playOn(*player_, std::move(keys), options, &clock_);
  }
  KeysOnTime* clock_ = nullptr;  // while play() runs
};

TEST_F(Interactive, ANumberMeansWhatTheScreenOnTheTerminalNumbered) {
  // The door hides by itself 50 ms in, and the lever becomes number 1; the
  // new screen may be drawn only 250 ms after the one before, at the frame
  // 267 ms in.
  struct Case {
    Key key;
    int leverFrame;  // after "1"
    const char* said;
  } cases[] = {
      // The terminal shows the door as 1.
      {typed(100, "1\n"), 1, "? go cannot be touched"},
      // Typed as the frame that may draw the new screen comes.
      {typed(267, "1\n"), 1, "? go cannot be touched"},
      // Typed just before, come in while the frame runs.
      {typed(260, "1\n", true), 1, "? go cannot be touched"},
      // The lever's screen has been drawn.
      {typed(400, "1\n"), 2, "1  lever"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.atMs);
    root_->child("go").visible = true;
    clip("lever").gotoAndStop(1);
    runtime_->setTimeout([this] { root_->child("go").visible = false; }, 50);
    const auto out = play({c.key, endOfInput(c.key.atMs + 1000)}, {.prompt = true});
    EXPECT_EQ(clip("lever").currentFrame(), c.leverFrame) << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
  }
}

TEST_F(Interactive, ANumberTypedDuringAWaitMeansTheScreenDrawnWhenItWasTyped) {
  // The lever is number 2 when "2" is typed during the wait; then the lamp
  // takes touches, and the screen drawn by itself before the wait ends
  // numbers it 2 and the lever 3.
  bool lampTouched = false;
  runtime_->setTimeout([&] { on(root_->child("deco"), [&] { lampTouched = true; }); }, 200);
  const auto out = play({typed(0, "wait 30\n"), typed(100, "2\n"), endOfInput(2000)}, {.prompt = true});
  ASSERT_NE(out.find("2  deco"), std::string::npos) << out;
  EXPECT_FALSE(lampTouched) << out;
  EXPECT_EQ(clip("lever").currentFrame(), 2) << out;
}

TEST_F(Interactive, ATouchTypedBeforeAFullScreenAdIsDrawnDoesNotCloseIt) {
  // The ad comes up 100 ms after the first screen, which is drawn again no
  // sooner than 250 ms after it.
  struct Case {
    Key key;
    bool adAfter;  // the ad still covers the game at the end
    int frameAfter;  // of the main timeline
    const char* said;
    const char* notSaid;
    bool terminal = true;
  } cases[] = {
      // Typed on the screen without the ad: neither the game nor the ad takes it.
      {typed(110, "touch go\n"), true, 1, app::kAdCameUp, app::kAdClosedOnly},
      // Typed on the screen that shows the ad: it closes the ad only.
      {typed(400, "touch go\n"), false, 1, app::kAdClosedOnly, app::kAdCameUp},
      // Both typed on it: the first closes the ad, the second reaches the game.
      {typed(400, "touch go\ntouch go\n"), false, 2, app::kAdClosedOnly, app::kAdCameUp},
      // Piped, a touch means the game as it is when it runs: it closes the ad.
      {typed(110, "touch go\n"), false, 1, app::kAdClosedOnly, app::kAdCameUp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.text + " at " + std::to_string(c.key.atMs));
    root_->gotoAndStop(1);
    rt::AdMob::resetForRuntime();
    rt::AdMob::init("unit");
    rt::AdMob::loadInterstitial("unit", false);
    runtime_->advanceTime(1000);
    ASSERT_TRUE(rt::AdMob::isInterstitialReady());
    runtime_->setTimeout([] { rt::AdMob::showPendingInterstitial(); }, 100);
    const auto out = play({c.key, endOfInput(c.key.atMs + 1000)}, {.prompt = c.terminal});
    EXPECT_EQ(rt::AdMob::state().interstitialShowing, c.adAfter) << out;
    EXPECT_EQ(root_->currentFrame(), c.frameAfter) << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(out.find(c.notSaid), std::string::npos) << out;
  }
}

TEST_F(Interactive, EveryLineTypedAtOnceMeansTheScreenItWasTypedOn) {
  // The lever is number 2; its touch hides the door, and on the screen drawn
  // after it the lever is 1. A terminal gives the loop one line a read:
  // every line typed with the first means the lever, however many there are.
  struct Case {
    const char* name;
    Key key;
    int touches;
  } cases[] = {
      {"three", typed(100, "2\n2\n2\n"), 3},
      {"five", typed(100, "2\n2\n2\n2\n2\n"), 5},
      {"the last without its newline, then the input's end", endOfInput(100, "2\n2\n2"), 3},
  };
  int touches = 0;
  auto& lever = root_->child("lever");
  lever.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener::custom(&lever, 1, [&](rt::Event&) {
                           ++touches;
                           root_->child("go").visible = false;
                         }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root_->child("go").visible = true;
    touches = 0;
    const auto out = play({c.key, endOfInput(c.key.atMs + 1000)}, {.prompt = true});
    EXPECT_EQ(touches, c.touches) << out;
  }
}

TEST_F(Interactive, AScreenReplacedByALookAlikeMeansTheNewObjects) {
  // The lever is taken away and one just like it put in its place: the
  // screen reads the same and is not drawn again, and "2" typed on it
  // touches the new lever.
  bool newLeverTouched = false;
  runtime_->setTimeout(
      [&] {
        auto& lever = root_->child("lever");
        const int at = root_->getChildIndex(lever);
        const rt::InstanceDef* def = lever.def;
        root_->removeChild(lever);
        auto& again = root_->addChildAt(runtime_->createInstance(*def), static_cast<size_t>(at));
        on(again, [&] { newLeverTouched = true; });
      },
      50);
  const auto out = play({typed(400, "2\n"), endOfInput(1000)}, {.prompt = true});
  EXPECT_TRUE(newLeverTouched) << out;
  EXPECT_EQ(out.find("gone"), std::string::npos) << out;
  EXPECT_EQ(app_test::count(out, "a lever"), 2u) << out;  // the first screen, and the touch's
}

TEST_F(Interactive, AWaitsAnswerGoesFromAClearedTerminalWhenTheWaitIsOver) {
  const std::string clear = "\x1b[H\x1b[2J";
  const auto out = play({typed(0, "wait 30\n"), endOfInput(2000)}, {.redraw = true, .prompt = true});
  ASSERT_NE(out.find("(waiting 30 frames)"), std::string::npos) << out;
  const auto last = out.rfind(clear);
  ASSERT_NE(last, std::string::npos) << out;
  EXPECT_EQ(out.find("(waiting", last), std::string::npos) << out;
}

TEST_F(Interactive, EachAnswerIsPrintedOnceWhereTheOutputIsKept) {
  // An empty line and a remark answer nothing: the answer before them is
  // not printed again as theirs; a command that gives the same answer again
  // has it printed again. A cleared terminal has it under every screen.
  struct Case {
    const char* name;
    std::string keys;
    app::InteractiveOptions options;
    const char* answer;
    size_t times;
  } cases[] = {
      {"an empty line and a remark, piped", "touch 99\n\n# note\n", {}, "no number 99", 1},
      {"an empty line and a remark, typed", "touch 99\n\n# note\n", {.prompt = true}, "no number 99", 1},
      {"an empty line after an error", "wait abc\n\n", {}, "abc", 1},
      {"the same answer twice", "touch 99\ntouch 99\n", {}, "no number 99", 2},
      {"the same answer twice, typed", "touch 99\ntouch 99\n", {.prompt = true}, "no number 99", 2},
      {"an empty line on a cleared terminal", "touch 99\n\n", {.redraw = true, .prompt = true}, "no number 99", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = play({typed(0, c.keys), endOfInput(2000)}, c.options);
    EXPECT_EQ(app_test::count(out, c.answer), c.times) << out;
  }
}

TEST_F(Interactive, TheAnswerToACommandIsPrintedOnceWhereTheOutputIsKept) {
  // The help is asked for; then the lever moves by itself (as the banner
  // that comes in a moment later): a screen that clears the terminal has the
  // help under the new screen too, one kept below the last has it once.
  struct Case {
    bool redraw;
    size_t helps;
  } cases[] = {{false, 1}, {true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redraw);
    clip("lever").gotoAndStop(1);
    runtime_->setTimeout([this] { clip("lever").nextFrame(); }, 100);
    const auto out = play({typed(0, "help\n"), endOfInput(1000)}, {.redraw = c.redraw, .prompt = true});
    EXPECT_EQ(app_test::count(out, "a lever — frame 2/3"), 1u) << out;
    EXPECT_EQ(app_test::count(out, "help                      this text"), c.helps) << out;
  }
}

TEST_F(Interactive, OnATerminalQuitAndTheInputsEndLeaveAtOnceWhileAPipedWaitIsKept) {
  struct Case {
    const char* name;
    bool terminal;
    std::vector<Key> keys;
    uint64_t frames;  // at the end, at most
    uint64_t atLeast;
  } cases[] = {
      // A second later the player leaves: the wait of nine hours is cut short.
      {"quit", true, {typed(0, "wait 1000000\n"), typed(1000, "quit\n")}, 31, 29},
      {"Ctrl-D", true, {typed(0, "wait 1000000\n"), endOfInput(1000)}, 31, 29},
      {"quit behind other commands", true, {typed(0, "wait 1000000\n"), typed(1000, "look\nquit\n")}, 31, 29},
      // Piped commands: the wait's 300 frames pass whole, then quit or the end.
      {"piped quit", false, {typed(0, "wait 300\n"), typed(1000, "quit\n")}, 300, 300},
      {"piped end", false, {typed(0, "wait 300\n"), endOfInput(1000)}, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t start = runtime_->frameCount();
    const auto out = play(c.keys, {.prompt = c.terminal});
    EXPECT_LE(runtime_->frameCount() - start, c.frames) << out;
    EXPECT_GE(runtime_->frameCount() - start, c.atLeast) << out;
  }
  // Without a wait, commands typed before the end all run, a last line
  // without its newline too.
  for (const char* keys : {"touch lever\nlook\n", "look\ntouch lever"}) {
    SCOPED_TRACE(keys);
    clip("lever").gotoAndStop(1);
    const auto out = play({typed(0, keys), endOfInput(0)}, {.prompt = true});
    EXPECT_EQ(clip("lever").currentFrame(), 2) << out;
  }
}

TEST_F(Interactive, TheGamesLastLineIsEndedOnce) {
  struct Case {
    const char* name;
    app::InteractiveOptions options;
    std::vector<Key> keys;
    std::string last;  // what the output ends with
  } cases[] = {
      // On one terminal: the echo of a line typed after the prompt ends it.
      {"Ctrl-D", {.redraw = true, .prompt = true, .echo = true}, {endOfInput(100)}, "\n> \n"},
      {"Ctrl-C", {.redraw = true, .prompt = true, .echo = true}, {ctrlC(100)}, "\n> \n"},
      {"quit", {.redraw = true, .prompt = true, .echo = true}, {typed(100, "quit\n")}, "\n> "},
      {"Ctrl-D after a command", {.redraw = true, .prompt = true, .echo = true},
       {typed(100, "look\n"), endOfInput(200)}, "\n> \n"},
      {"quit typed ahead", {.redraw = true, .prompt = true, .echo = true}, {typed(100, "look\nquit\n")}, "\n> \n"},
      {"a last line without its newline", {.redraw = true, .prompt = true, .echo = true},
       {typed(100, "look"), endOfInput(200)}, "\n> \n"},
      // A terminal that is not cleared (TERM=dumb).
      {"quit, not cleared", {.prompt = true, .echo = true}, {typed(100, "quit\n")}, "\n> "},
      {"Ctrl-D, not cleared", {.prompt = true, .echo = true}, {endOfInput(100)}, "\n> \n"},
      // Typed on a terminal, drawn into a file: the file's prompt line is ended.
      {"quit into a file", {.prompt = true}, {typed(100, "quit\n")}, "\n> \n"},
      // Piped in: no prompt, and the screen's last line has its newline.
      {"piped", {}, {typed(100, "quit\n")}, "\"×2\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = drawnByTheLoop(play(c.keys, c.options));
    ASSERT_GE(out.size(), c.last.size());
    EXPECT_EQ(out.substr(out.size() - c.last.size()), c.last) << out;
    EXPECT_EQ(out.find("\n\n", out.size() - c.last.size() - 1), std::string::npos) << out;
  }
}

TEST_F(Interactive, ALineTypedWhileACommandRunsHasItsEchoAboveTheNextScreen) {
  // "quit" is typed while the lever's touch runs: its echo comes before the
  // screen that answers the touch, whose prompt line the run's end ends.
  auto& lever = root_->child("lever");
  lever.addEventListener(rt::MouseEvent::MOUSE_DOWN,
                         rt::Listener::custom(&lever, 1, [this](rt::Event&) { clock_->typeNow("quit\n"); }));
  const auto out = drawnByTheLoop(play({typed(100, "touch lever\n")}, {.redraw = true, .prompt = true, .echo = true}));
  EXPECT_EQ(clip("lever").currentFrame(), 2) << out;
  EXPECT_EQ(out.substr(out.size() - 4), "\n> \n") << out;
}

// Lines typed at once all mean the screen drawn when they were typed: on
// the main menu, "4" opens the options panel, and the "7" typed with it is
// the menu's store button (numbered 7 there), not the panel's music switch,
// numbered 7 on the screen the "4" drew.
TEST(InteractiveGame, LinesTypedTogetherMeanTheScreenTheyWereTypedOn) {
  const auto dir = app_test::freshDir();
  {
    app::GameConfig config;
    config.device = *rt::deviceProfile("phone-en");
    config.dataDir = dir;
    config.ads.mode = rt::AdSettings::Never;
    app::Game game(std::move(config));
    app::Player player(game.runtime());
    app::settleAndTick(game.runtime(), 1);
    ASSERT_NE(player.screen().entry(7), nullptr);
    ASSERT_EQ(player.screen().entry(7)->path, "sys_store");
    const auto out = playOn(player, {typed(100, "4\n7\n"), endOfInput(1000)}, {.prompt = true});
    auto* music = dynamic_cast<rt::MovieClip*>(game.runtime().root()->find("valikud.mySoundButton"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->currentFrame(), 1) << out;
    EXPECT_NE(out.find("Opened:"), std::string::npos) << out;
  }
  std::filesystem::remove_all(dir);
}

/// The player on a terminal of its own (a pseudo-terminal), as a person
/// runs it: what it draws and the terminal echoes, as the terminal shows it.
class OnATerminal {
 public:
  explicit OnATerminal(const std::filesystem::path& data) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
    const std::string slave = ::ptsname(master_);
    const std::string binary = ESCAPE_BINARY_DIR "/app/escape", dir = data.string();
    const char* argv[] = {binary.c_str(), "--data-dir", dir.c_str(), "--ads", "never", nullptr};
    const char* envp[] = {"TERM=xterm", "NO_COLOR=1", nullptr};
    std::cout.flush();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A session of its own, the terminal its controlling one.
      ::setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);
      if (fd < 0 || ::ioctl(fd, TIOCSCTTY, 0) != 0) ::_exit(126);
      for (int to : {0, 1, 2}) ::dup2(fd, to);
      ::execve(argv[0], const_cast<char**>(argv), const_cast<char**>(envp));
      ::_exit(127);
    }
  }
  ~OnATerminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }
  void type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("write");
  }
  /// Reads until `text` has come (after what was read before) or the
  /// terminal closes; whether it came. A bound only, so that a fault fails
  /// rather than hangs.
  bool readUntil(const std::string& text) {
    const size_t from = shown_.size();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (shown_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > limit) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // the player has left: EIO
      shown_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  /// Reads to the end; the exit status, -1 when the player did not leave.
  int end() {
    readUntil(std::string(1, '\0'));  // never sent: to the end
    for (int i = 0; i < 1200; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
  const std::string& shown() const { return shown_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string shown_;
};

struct WayOut {
  const char* name;
  std::string before;  // typed first, then waited on
  std::string keys;
  std::string lastLine;
  int code;
};

void leaveBy(const WayOut& c) {
  const auto data = app_test::freshDir();
  struct Gone {
    std::filesystem::path dir;
    ~Gone() { std::filesystem::remove_all(dir); }
  } gone{data};
  OnATerminal terminal(data);
  ASSERT_TRUE(terminal.readUntil("> ")) << terminal.shown();
  if (!c.before.empty()) {
    terminal.type(c.before);
    ASSERT_TRUE(terminal.readUntil("frames)\r\n> ")) << terminal.shown();
  }
  terminal.type(c.keys);
  EXPECT_EQ(terminal.end(), c.code) << terminal.shown();
  const std::string shown = drawnByTheLoop(terminal.shown(), "\r\n");
  ASSERT_GE(shown.size(), 2u);
  ASSERT_EQ(shown.substr(shown.size() - 2), "\r\n") << shown;
  const auto start = shown.rfind("\r\n", shown.size() - 3);
  ASSERT_NE(start, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(start + 2, shown.size() - 2 - (start + 2)), c.lastLine) << shown;
}

TEST(InteractiveOnATerminal, EachWayOutLeavesTheShellsPromptOnALineOfItsOwn) {
  const WayOut cases[] = {
      {"Ctrl-D", "", "\x04", "> ", 0},
      {"Ctrl-C", "", "\x03", "> ^C", 130},
      {"quit", "", "quit\n", "> quit", 0},
      // A wait of nine hours does not hold them.
      {"quit during a wait", "wait 1000000\n", "quit\n", "> quit", 0},
      {"Ctrl-D during a wait", "wait 1000000\n", "\x04", "> ", 0},
  };
  for (const WayOut& c : cases) {
    SCOPED_TRACE(c.name);
    leaveBy(c);
  }
}

}  // namespace
