#pragma once
// The player: runs commands on a game's runtime, checks expectations, keeps
// what happened since the last command, and runs scripts.
#include <chrono>
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command.hpp"
#include "app/screen.hpp"
#include "platform/runtime.hpp"

namespace app {

struct Outcome {
  bool ok = true;
  std::string seen;  // what was there instead, when not ok
  static Outcome fail(std::string s) { return Outcome{false, std::move(s)}; }
};

/// What the window keeps at most of the sounds, pages and trace lines (the
/// most recent); notices are kept until shown.
inline constexpr size_t kSinceLimit = 1000;

/// The player's remark on a touch that changed no frame, slot, sound, store,
/// opened page or shown trace line.
inline constexpr const char* kNothingHappens = "nothing happens";
/// The player's remark on the game's exit button: the game announces its
/// exit, and nothing here closes it.
inline constexpr const char* kExitAnnounced =
    "The game announced its exit (trace \"exit\"); nothing here closes it: the menu stays. Type quit to leave.";

class Player {
 public:
  explicit Player(rt::Runtime& runtime);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  rt::Runtime& runtime() { return runtime_; }

  /// Moves what the runtime recorded since the last call (plays, trace
  /// lines, opened pages) into the window; returns the new trace lines.
  std::vector<std::string> collect();
  /// Starts a new window; called before every command that acts.
  void beginCommand();
  const Since& since() const { return since_; }
  /// The player's remarks have been shown: they are not shown again.
  void dropNotes() { since_.notes.clear(); }
  /// The runtime's notices (store faults, a page the browser could not
  /// open) not yet shown, which are now: a script prints them as they come,
  /// the interactive player once it has drawn a screen that holds them. Until
  /// then a notice stays in the window, whatever commands begin.
  std::vector<std::string> takeNewNotices();

  /// Runs a touch, pointer or activation command at once; frames are the
  /// caller's. Screen numbers are read from `shown`, or from the current
  /// screen when it is null. A touch or a press while a full-screen ad covers
  /// the game closes the ad; whether it then reaches the game is
  /// setTouchThroughAd's. When `typedOn`, the command was typed on `shown`:
  /// an ad that covers the game now but not on that screen came up after
  /// the player saw it, and the touch is not acted on (kAdCameUp); one that
  /// was on it and has gone since takes nothing, the touch goes to the game.
  Outcome act(const Command& c, const Screen* shown = nullptr, bool typedOn = false);
  /// Whether a touch that closes a full-screen ad goes on to the game (a
  /// script's playthrough, which reads the same whatever the ad network
  /// fills) or closes the ad only, as on a phone (the interactive player).
  void setTouchThroughAd(bool through) { touchThroughAd_ = through; }
  /// Checks an expectation against the game now and the current window.
  Outcome check(const Expect& e);

  /// The current screen: built anew only when what it is drawn from
  /// changed since it was last built.
  const Screen& screen() { return screenOf(screenFingerprint(runtime_)); }
  /// The current screen, shared: whoever holds it keeps it as it is now (the
  /// screen a player typed on), without a copy.
  std::shared_ptr<const Screen> sharedScreen() {
    screen();
    return screen_;
  }

  /// Whether the game's trace lines are shown (--trace): only then does a
  /// touch that only traces show something, and count as doing something.
  void setTraceShown(bool shown) { traceShown_ = shown; }

 private:
  Outcome touch(const Command& c, const Screen* shown);
  /// The screen drawn from `now`, the current fingerprint.
  const Screen& screenOf(const Fingerprint& now);
  /// What a touch may change: what the screen is drawn from, and the values
  /// of the game's two stores, by their versions (sounds, trace lines and
  /// opened pages are counted in the window).
  struct Snapshot {
    uint64_t drawn = 0;
    std::array<uint64_t, 2> stores{};
    bool operator==(const Snapshot&) const = default;
  };
  /// The snapshot with `drawn`, what the screen is drawn from now.
  Snapshot snapshot(uint64_t drawn);
  /// After a touch: the player's remark when the game announced its exit, or
  /// when the touch changed nothing at all.
  void remarkOn(const Snapshot& before);
  /// An instance by dotted path from the main timeline or, failing that, by
  /// a name that only one object on the display list carries.
  rt::DisplayObject* find(const std::string& path, std::string* why);
  bool knownName(const std::string& name);
  std::string where();

  /// collect() without handing the new trace lines back.
  std::vector<std::string> gather();

  rt::Runtime& runtime_;
  std::vector<std::string> unreported_;
  bool traceShown_ = false;  // trace lines gathered, not yet handed back by collect()
  bool touchThroughAd_ = true;
  Since since_;
  std::vector<std::string> unprinted_;
  std::set<std::string> movieNames_;
  /// The screen last built, and the fingerprint it was built from.
  std::shared_ptr<const Screen> screen_;
  Fingerprint screenPrint_;
  /// The game's two stores, as snapshot() reads them.
  std::array<rt::SharedObject*, 2> stores_{};
};

struct ScriptOptions {
  bool verbose = false;
  bool trace = false;
  bool colour = false;
  /// Whether the output is a terminal: a slow disk at the run's end is
  /// told there (and with --verbose) only, never in output compared.
  bool terminal = false;
};

/// How long a script's frame waits at most for work out on other threads.
inline constexpr std::chrono::seconds kSettleLimit{15};

/// Lets frames pass on the manual clock; before each, work still out on
/// other threads is given up to kSettleLimit to finish.
void settleAndTick(rt::Runtime& runtime, int frames);

/// The player's remark on a touch that closed a full-screen ad only.
inline constexpr const char* kAdClosedOnly = "You closed the full-screen ad; the touch went no further.";
/// Why a touch typed on a screen without a full-screen ad, which covers the
/// game now, was not acted on.
inline constexpr const char* kAdCameUp =
    "a full-screen ad came up after the screen you typed on: the touch was not acted on (a touch closes the ad)";

/// How long the end of a run waits quietly for the last store writes before
/// it says that progress is being saved; a stop signal from then on leaves
/// at once.
inline constexpr int kQuietSaveWaitMs = 300;
/// How long the end of a script run waits at most for the desktop's openers
/// it started, so that one that fails is told.
inline constexpr int kOpenerWaitMs = 3000;
/// Tests: called on the main thread each time the end of a run's wait for
/// the openers looks and finds some still running, with how many.
void setOpenerWaitHookForTest(std::function<void(size_t running)> hook);

/// How a run ends.
struct RunEnd {
  bool colour = false;
  /// Whether a wait for the disk past kQuietSaveWaitMs is told ("Saving
  /// progress ..."): always in the terminal player; in a script run only on
  /// a terminal or with --verbose, so that a script's output does not depend
  /// on the disk.
  bool tellSlowSave = true;
  /// Whether the openers still running are waited for (up to
  /// kOpenerWaitMs): a script run ends before an opener would otherwise.
  bool waitForOpeners = false;
};

/// Ends a run on its game. What it leaves follows from the commands alone:
/// it waits for the store writes the commands' frames began (saying so when
/// they take a while; a stop signal that comes once it has waited
/// kQuietSaveWaitMs, told or not, ends the process at once with 128 and the
/// signal's number, the run's temporary data folder removed) and
/// tells what they found, but acts on nothing that arrived after the last
/// command (a reply, an icon: no frame runs them). Then, when asked, it waits
/// a while for the openers, and prints the notices not yet shown on `out`.
void finishRun(Player& player, std::ostream& out, const RunEnd& how);

/// Tests: called on the main thread when the end of a run has waited
/// kQuietSaveWaitMs for the disk, whether or not that is told.
void setSlowSaveHookForTest(std::function<void()> hook);
/// Tests: how long the end of a run waits quietly for the disk (-1: with no
/// limit); kQuietSaveWaitMs puts it back.
void setQuietSaveWaitForTest(int ms);

/// Tests: the end of a script run waits up to `ms` for the openers instead
/// of kOpenerWaitMs (kOpenerWaitMs again to undo).
void setOpenerWaitForTest(int ms);

/// Runs a parsed script on a game whose runtime is on the manual clock.
/// Returns 0 when every line passed, 1 at the first failure (reported on
/// `err` as "FILE:LINE: COMMAND: what was seen").
int runScript(Player& player, const Script& script, std::ostream& out, std::ostream& err, const ScriptOptions& options);

}  // namespace app
