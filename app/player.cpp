#include "app/player.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>

#include "app/signals.hpp"
#include "app/terminal.hpp"
#include "platform/admob.hpp"
#include "platform/movie.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/main_timeline.hpp"

namespace app {
namespace {

std::string quoteList(const std::vector<std::string>& items, size_t max = 6) {
  std::string s;
  for (size_t i = 0; i < items.size() && i < max; ++i) s += (i ? ", " : "") + ("\"" + items[i] + "\"");
  if (items.size() > max) s += ", … (" + std::to_string(items.size()) + " in all)";
  return s;
}

/// Where the object's box on the stage starts.
std::string position(const rt::DisplayObject& o) {
  auto num = [](double d) { return rt::numberToString(d); };
  const Box b = stageBox(o);
  return "at " + num(b.left) + "," + num(b.top);
}

/// Why a shown-or-not check sees an object as not shown; empty when shown.
std::string notShown(const rt::DisplayObject& o, const rt::Stage& stage) {
  if (!o.stage()) return "it is not on the stage";
  for (const rt::DisplayObject* p = &o; p; p = p->parent())
    if (!p->visible) return p == &o ? "it is hidden" : "its parent " + displayPath(*p) + " is hidden";
  if (!onScreen(o, stage)) return "it is off the screen (" + position(o) + ")";
  return {};
}

void collectNames(const rt::SymbolDef& s, std::set<std::string>& names, std::set<const rt::SymbolDef*>& seen) {
  if (!seen.insert(&s).second) return;
  for (const auto& d : s.instances) {
    names.insert(d.name);
    if (d.symbol) collectNames(*d.symbol, names, seen);
  }
}

std::string lastSegment(const std::string& path) {
  auto dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(dot + 1);
}

}  // namespace

Player::Player(rt::Runtime& runtime) : runtime_(runtime) {}

std::vector<std::string> Player::collect() {
  auto lines = std::exchange(unreported_, {});
  auto fresh = gather();
  lines.insert(lines.end(), fresh.begin(), fresh.end());
  return lines;
}

std::vector<std::string> Player::gather() {
  if (auto* audio = runtime_.recordingAudio())
    for (auto& e : audio->take())
      if (e.kind == rt::SoundEvent::Play) since_.sounds.push_back(std::move(e));
  for (auto& u : runtime_.takeOpenedUrls()) since_.opened.push_back(std::move(u));
  // Every notice is kept until it has been shown: the runtime bounds its
  // other notices, and what is told about saving (a line a store write's
  // outcome at most) is the save teller's to fold, nobody else's.
  for (auto& n : runtime_.takeNotices()) {
    since_.warnings.push_back(n);
    unprinted_.push_back(std::move(n));
  }
  auto lines = runtime_.takeTrace();
  since_.trace.insert(since_.trace.end(), lines.begin(), lines.end());
  // A long wait keeps only the most recent of each.
  auto cap = [](auto& v) {
    if (v.size() > kSinceLimit) v.erase(v.begin(), v.end() - static_cast<std::ptrdiff_t>(kSinceLimit));
  };
  cap(since_.sounds);
  cap(since_.opened);
  cap(since_.trace);
  return lines;
}

std::vector<std::string> Player::takeNewNotices() { return std::exchange(unprinted_, {}); }

void Player::beginCommand() {
  collect();
  since_.clear();
  // A notice not yet shown stays until it has been.
  since_.warnings = unprinted_;
}

std::string Player::where() {
  auto* root = runtime_.root();
  if (!root) return "before the game started";
  std::string s = "on frame " + std::to_string(root->currentFrame());
  auto label = root->currentLabel();
  if (!label.empty()) s += " (" + label + ")";
  return s;
}

rt::DisplayObject* Player::find(const std::string& path, std::string* why) {
  auto* root = runtime_.root();
  if (!root) {
    if (why) *why = "the game has not started";
    return nullptr;
  }
  if (auto* o = root->find(path)) return o;
  if (path.find('.') == std::string::npos) {
    std::vector<rt::DisplayObject*> found;
    rt::forEachObject(runtime_.stage(), [&](rt::DisplayObject& o) {
      if (o.name == path && &o != root) found.push_back(&o);
    });
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
      std::vector<std::string> paths;
      for (auto* o : found) paths.push_back(displayPath(*o));
      if (why) *why = "\"" + path + "\" is ambiguous: " + quoteList(paths) + "; give the whole path";
      return nullptr;
    }
  }
  if (why) *why = "no instance \"" + path + "\" " + where();
  return nullptr;
}

bool Player::knownName(const std::string& name) {
  if (movieNames_.empty()) {
    std::set<const rt::SymbolDef*> seen;
    collectNames(runtime_.movie().main(), movieNames_, seen);
  }
  return movieNames_.count(name) != 0;
}

Outcome Player::act(const Command& c, const Screen* shown, bool typedOn) {
  bool press = c.kind == Command::Kind::Touch || c.kind == Command::Kind::Down;
  if (press && rt::AdMob::state().interstitialShowing) {
    // The player did not see it: the touch was meant for the game under it.
    if (typedOn && shown && !shown->ads.fullScreen) return Outcome::fail(kAdCameUp);
    rt::AdMob::closeInterstitial();
    if (!touchThroughAd_) {
      since_.notes.push_back(kAdClosedOnly);
      return {};
    }
    since_.notes.push_back("You closed the full-screen ad.");
  }
  try {
    switch (c.kind) {
      case Command::Kind::Touch:
        return touch(c, shown);
      case Command::Kind::Down:
        runtime_.pointerDown(c.x, c.y);
        break;
      case Command::Kind::Move:
        runtime_.pointerMove(c.x, c.y);
        break;
      case Command::Kind::Up:
        runtime_.pointerUp();
        break;
      case Command::Kind::Out:
        runtime_.pointerOut();
        break;
      case Command::Kind::Over:
        runtime_.pointerOver();
        break;
      case Command::Kind::Deactivate:
        runtime_.deactivate();
        break;
      case Command::Kind::Activate:
        runtime_.activate();
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    return Outcome::fail(std::string("the game raised an error: ") + e.what());
  }
  return {};
}

Outcome Player::touch(const Command& c, const Screen* shown) {
  std::shared_ptr<rt::DisplayObject> target;
  std::string name = c.target;
  // What the screen is drawn from before the touch, once: a number on the
  // current screen needs which objects it shows too (what its numbers
  // refer to); a name or a number on a screen already drawn does not.
  std::optional<uint64_t> drawn;
  if (c.target.empty()) {
    const bool current = !shown;
    Fingerprint now;
    if (current) {
      now = screenFingerprint(runtime_);
      drawn = now.drawn;
      shown = &screenOf(now);
    }
    const Entry* e = shown->entry(c.number);
    if (e && current && e->object.expired()) {
      // Gone, and another object just like it stands where it stood: the
      // screen is built anew for it.
      screen_.reset();
      shown = &screenOf(now);
      e = shown->entry(c.number);
    }
    if (!e) return Outcome::fail("there is no number " + std::to_string(c.number) + " on the screen");
    target = e->object.lock();
    name = e->path;
    if (!target) return Outcome::fail(name + " (number " + std::to_string(c.number) + ") is gone from the screen");
  } else {
    std::string why;
    auto* o = find(c.target, &why);
    if (!o) return Outcome::fail(why);
    target = o->shared_from_this();
  }
  if (std::string why = notShown(*target, runtime_.stage()); !why.empty())
    return Outcome::fail(name + " cannot be touched: " + why);
  // A locked level's button takes no touch: the level select shows it locked.
  if (const int level = levelOfButton(*target);
      level > 1 && !(rt::touchable(*target) && target->hasEventListener(rt::MouseEvent::MOUSE_DOWN)))
    return Outcome::fail("level " + std::to_string(level) + " is locked: finish level " + std::to_string(level - 1) +
                         " first");
  if (!rt::touchable(*target)) return Outcome::fail(name + " cannot be touched: it does not take touches");
  const Snapshot before = snapshot(drawn ? *drawn : drawnFingerprint(runtime_));
  auto r = runtime_.touch(*target);
  if (r != rt::TouchResult::Ok) return Outcome::fail(name + " cannot be touched: " + rt::touchResultText(r));
  remarkOn(before);
  return {};
}

const Screen& Player::screenOf(const Fingerprint& now) {
  if (!screen_ || screenPrint_ != now) {
    screen_ = std::make_shared<const Screen>(buildScreen(runtime_));
    screenPrint_ = now;
  }
  return *screen_;
}

Player::Snapshot Player::snapshot(uint64_t drawn) {
  // The runtime keeps each store it opened for as long as it lives.
  if (!stores_[0]) {
    stores_[0] = runtime_.store(shell::MainTimeline::soName).get();
    stores_[1] = runtime_.store(publisher::gameconfig::storeName).get();
  }
  Snapshot s;
  s.drawn = drawn;
  s.stores = {stores_[0]->data.version(), stores_[1]->data.version()};
  return s;
}

void Player::remarkOn(const Snapshot& before) {
  auto lines = gather();
  unreported_.insert(unreported_.end(), lines.begin(), lines.end());
  for (const auto& line : since_.trace)
    if (line == "exit") {
      since_.notes.push_back(kExitAnnounced);
      return;
    }
  if (since_.sounds.empty() && (since_.trace.empty() || !traceShown_) && since_.opened.empty() && since_.notes.empty() &&
      snapshot(drawnFingerprint(runtime_)) == before)
    since_.notes.push_back(kNothingHappens);
}

Outcome Player::check(const Expect& e) {
  using W = Expect::What;
  auto* root = runtime_.root();
  if (!root) return Outcome::fail("the game has not started");
  switch (e.what) {
    case W::Label: {
      auto label = root->currentLabel();
      if (label == e.text) return {};
      return Outcome::fail("the label is \"" + label + "\" (frame " + std::to_string(root->currentFrame()) + ")");
    }
    case W::Frame: {
      if (root->currentFrame() == e.number) return {};
      return Outcome::fail("the frame is " + std::to_string(root->currentFrame()) + " (\"" + root->currentLabel() +
                           "\")");
    }
    case W::Slot:
    case W::Selected: {
      const Inventory s = inventoryOf(runtime_);
      if (s.slots.empty()) return Outcome::fail("there is no inventory " + where());
      if (e.what == W::Slot) {
        for (const auto& slot : s.slots)
          if (slot.slot == e.number) {
            if (slot.frame == e.frame) return {};
            return Outcome::fail("slot " + std::to_string(e.number) + " of level " + std::to_string(s.level) +
                                 " shows frame " + std::to_string(slot.frame) +
                                 (slot.item.empty() ? "" : " (" + slot.item + ")"));
          }
        return Outcome::fail("level " + std::to_string(s.level) + " has no slot " + std::to_string(e.number) +
                             " " + where());
      }
      std::vector<int> selected;
      for (const auto& slot : s.slots)
        if (slot.selected) selected.push_back(slot.slot);
      if ((e.number == 0 && selected.empty()) || (selected.size() == 1 && selected.front() == e.number)) return {};
      if (selected.empty()) return Outcome::fail("no slot is selected");
      std::string list;
      for (int n : selected) list += (list.empty() ? "" : ", ") + std::to_string(n);
      return Outcome::fail((selected.size() == 1 ? "slot " : "slots ") + list + " selected");
    }
    case W::Visible:
    case W::Hidden: {
      std::string why;
      auto* o = find(e.text, &why);
      if (!o) {
        if (e.what == W::Hidden && why.rfind("no instance", 0) == 0 && knownName(lastSegment(e.text))) return {};
        if (e.what == W::Hidden && !knownName(lastSegment(e.text)))
          return Outcome::fail("no instance \"" + e.text + "\" anywhere in the movie");
        return Outcome::fail(why);
      }
      std::string hidden = notShown(*o, runtime_.stage());
      if (e.what == W::Visible) return hidden.empty() ? Outcome{} : Outcome::fail(e.text + " is not shown: " + hidden);
      return hidden.empty() ? Outcome::fail(e.text + " is shown (" + position(*o) + ")") : Outcome{};
    }
    case W::Store: {
      auto store = runtime_.store(e.text);
      auto v = store->data.get(e.key);
      std::string text = v.toString();
      if (text == e.value) return {};
      return Outcome::fail(e.text + "." + e.key + " is " + (v.isString() ? "\"" + text + "\"" : text));
    }
    case W::Heard: {
      std::vector<std::string> heard;
      for (const auto& s : since_.sounds) {
        if (s.className == e.text) return {};
        heard.push_back(s.className);
      }
      return Outcome::fail(heard.empty() ? "nothing was heard" : "heard only " + quoteList(heard, 12));
    }
    case W::Trace: {
      for (const auto& line : since_.trace)
        if (line.find(e.text) != std::string::npos) return {};
      return Outcome::fail(since_.trace.empty() ? "nothing was traced" : "traced only " + quoteList(since_.trace));
    }
    case W::Opened: {
      std::vector<std::string> urls;
      for (const auto& u : since_.opened) {
        if (u.url.find(e.text) != std::string::npos) return {};
        urls.push_back(u.url);
      }
      return Outcome::fail(urls.empty() ? "no page was opened" : "opened only " + quoteList(urls));
    }
  }
  return Outcome::fail("unknown expectation");
}

void settleAndTick(rt::Runtime& runtime, int frames) {
  for (int i = 0; i < frames && !stopRequested(); ++i) {
    // Work still out on other threads (downloads) finishes first, so that a
    // script sees the same frames whatever the machine's speed.
    auto limit = std::chrono::steady_clock::now() + kSettleLimit;
    while (runtime.hasOutstandingWork() && std::chrono::steady_clock::now() < limit && !stopRequested())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime.tick();
  }
}

namespace {

std::function<void()> g_slowSaveHook;
int g_openerWaitMs = kOpenerWaitMs;
int g_quietSaveWaitMs = kQuietSaveWaitMs;

int msUntil(std::chrono::steady_clock::time_point t) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}

/// Waits until the store writer has done every write queued so far. Once it
/// has waited quietly for a while (and said so, where it tells), a stop
/// signal that comes after leaves at once: the player's answer to being
/// told that the game waits. Every signal that came before, however many,
/// is the request it is already doing: the one that ended the run, the same
/// one delivered once more at once (as `timeout` sends it), and a Ctrl-C
/// pressed again before the player could read that the game waits.
void waitForWrites(rt::Runtime& runtime, Terminal& term, bool tellSlow) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The wake-up is there (and empty) before the writer may use it.
  drainWakes();
  try {
    // The writer runs its work in order: this runs once every write before
    // it is done.
    runtime.storeWriter().submit([done] {
      done->store(true);
      wake();
    });
  } catch (const std::exception&) {
    return;  // no writer, so nothing queued on it
  }
  const auto quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_quietSaveWaitMs);
  // The stop signals counted when the quiet wait ended; none yet.
  std::optional<int> countWhenSlow;
  while (true) {
    if (countWhenSlow && stopCount() > *countWhenSlow) {
      term << StyledText::styled("! left without waiting: the last change may not be saved", "1;31") << "\n";
      term.flush();
      leaveAtOnce(128 + stopRequested());
    }
    if (done->load()) return;
    const int timeout = countWhenSlow || g_quietSaveWaitMs < 0 ? -1 : msUntil(quietUntil);
    const Wake wake = waitFor(-1, timeout);
    if (wake == Wake::Woken) drainWakes();
    if (wake == Wake::Timeout && !countWhenSlow) {
      // Counted before the line is printed: a signal sent on reading it is
      // a new one.
      countWhenSlow = stopCount();
      if (tellSlow) {
        term << std::string("Saving progress: waiting for the disk to finish (press Ctrl-C") +
                    (*countWhenSlow > 0 ? " again" : "") + " to leave at once; the last change may then not be saved)\n";
        term.flush();
      }
      if (g_slowSaveHook) g_slowSaveHook();
    }
  }
}

std::function<void(size_t)> g_openerWaitHook;

/// Waits, up to kOpenerWaitMs, until the desktop's openers still running
/// have ended, so that each failure is a notice. A few are watched by a
/// descriptor each; while more are running than are watched (or none can
/// be), they are looked at again every kOpenerLookMs. A run that a stop
/// signal ended does not wait.
void waitForOpeners(rt::Runtime& runtime) {
  constexpr int kOpenerLookMs = 50;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_openerWaitMs);
  while (!stopRequested()) {
    const std::vector<int> watched = runtime.runningOpeners();
    const size_t running = runtime.openersRunning();
    if (running == 0 || std::chrono::steady_clock::now() >= limit) return;
    if (g_openerWaitHook) g_openerWaitHook(running);
    const int timeout = running > watched.size() ? std::min(msUntil(limit), kOpenerLookMs) : msUntil(limit);
    if (waitFor(watched, timeout) == Wake::Woken) drainWakes();
  }
}

}  // namespace

void setOpenerWaitHookForTest(std::function<void(size_t)> hook) { g_openerWaitHook = std::move(hook); }

void setSlowSaveHookForTest(std::function<void()> hook) { g_slowSaveHook = std::move(hook); }

void setOpenerWaitForTest(int ms) { g_openerWaitMs = ms; }
void setQuietSaveWaitForTest(int ms) { g_quietSaveWaitMs = ms; }

void finishRun(Player& player, std::ostream& out, const RunEnd& how) {
  Terminal term(out, how.colour);
  auto& runtime = player.runtime();
  // A store whose last write failed is written once more, behind the writes
  // still queued.
  runtime.retryFailedSaves();
  waitForWrites(runtime, term, how.tellSlowSave);
  // A failed write's lines are on the main thread's queue; what arrived for
  // the game after its last frame stays unread there.
  runtime.runPosted();
  if (how.waitForOpeners) waitForOpeners(runtime);
  player.collect();
  for (const auto& n : player.takeNewNotices()) term << StyledText::styled("! " + n, "1;31") << "\n";
  term.flush();
}

namespace {

int runScriptLines(Player& player, const Script& script, std::ostream& out, std::ostream& err,
                   const ScriptOptions& options) {
  auto& runtime = player.runtime();
  Terminal term(out, options.colour), termErr(err, false);
  player.setTraceShown(options.trace);
  // What the player must be told (a store that cannot be read or written)
  // is printed always, as it comes.
  auto printTrace = [&](const std::vector<std::string>& lines) {
    for (const auto& n : player.takeNewNotices()) term << StyledText::styled("! " + n, "1;31") << "\n";
    if (options.trace)
      for (const auto& l : lines) term << "trace: " + l + "\n";
  };
  printTrace(player.collect());
  for (const auto& [line, c] : script.lines) {
    // A stop signal ends the run as quit does.
    if (stopRequested()) break;
    std::string at = script.file + ":" + std::to_string(line) + ": ";
    if (options.verbose) term << at + c.text + "\n";
    if (c.acts()) player.beginCommand();
    Outcome r;
    switch (c.kind) {
      case Command::Kind::Quit:
        term.flush();
        return 0;
      case Command::Kind::Look:
        // The trace lines are printed as they come, not again with the screen.
      {
        // Notices were printed as they came, as the trace lines were.
        Since shown = player.since();
        shown.warnings.clear();
        term << render(player.screen(), shown, RenderOptions{false});
      }
        player.dropNotes();
        break;
      case Command::Kind::Help:
        term << commandHelp(runtime.stage().stageWidth, runtime.stage().stageHeight);
        break;
      case Command::Kind::Expect:
        r = player.check(c.expect);
        break;
      case Command::Kind::Wait:
        try {
          settleAndTick(runtime, c.frames);
        } catch (const std::exception& e) {
          r = Outcome::fail(std::string("the game raised an error: ") + e.what());
        }
        break;
      default:
        r = player.act(c);
        if (r.ok) {
          try {
            settleAndTick(runtime, 1);
          } catch (const std::exception& e) {
            r = Outcome::fail(std::string("the game raised an error: ") + e.what());
          }
        }
        break;
    }
    printTrace(player.collect());
    if (!r.ok) {
      term.flush();
      termErr << oneLine(at + c.text + ": " + r.seen) + "\n";
      termErr.flush();
      return 1;
    }
    if (options.verbose && c.acts()) {
      auto* root = runtime.root();
      std::string now = "    now on frame " + std::to_string(root->currentFrame());
      if (auto l = root->currentLabel(); !l.empty()) now += " (" + l + ")";
      term << now + "\n";
      for (const auto& n : player.since().notes) term << "    " + n + "\n";
      player.dropNotes();
    }
  }
  term.flush();
  return 0;
}

}  // namespace

int runScript(Player& player, const Script& script, std::ostream& out, std::ostream& err,
              const ScriptOptions& options) {
  const int code = runScriptLines(player, script, out, err, options);
  finishRun(player, out, RunEnd{options.colour, options.verbose || options.terminal, true});
  return code;
}

}  // namespace app
