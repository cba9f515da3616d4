#include "platform/runtime.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file.hpp"
#include "platform/http.hpp"
#include "platform/text.hpp"

extern char** environ;

namespace rt {

namespace {
Runtime* g_current = nullptr;
constexpr size_t kKeepLines = 20000;

/// An address as a notice about its opener tells it: on one line, and its
/// first kMostBytes bytes at most (cut at a character's start, "…" marking
/// the cut), so that what is kept for an opener still running is bounded.
std::string addressAsTold(const std::string& url) {
  constexpr size_t kMostBytes = 300;
  if (url.size() <= kMostBytes) return oneLine(url);
  size_t cut = kMostBytes;
  while (cut > 0 && (static_cast<unsigned char>(url[cut]) & 0xC0) == 0x80) --cut;
  return oneLine(std::string_view(url).substr(0, cut)) + "…";
}
}  // namespace

namespace detail {
Pending& pending() {
  static thread_local Pending p;
  return p;
}
}  // namespace detail

const char* touchResultText(TouchResult r) {
  switch (r) {
    case TouchResult::Ok: return "touched";
    case TouchResult::NotFound: return "no such instance on the screen";
    case TouchResult::NotOnStage: return "not on the stage";
    case TouchResult::Hidden: return "hidden";
    case TouchResult::NotTouchable: return "does not take touches";
  }
  return "?";
}

Runtime::Runtime(RuntimeConfig config) : config_(std::move(config)) {
  if (!config_.movie) throw MovieError("the runtime needs a movie");
  if (!config_.audio) config_.audio = std::make_shared<RecordingAudio>();
  if (config_.dataDir.empty()) config_.dataDir = std::filesystem::temp_directory_path() / "escape-data";
  g_current = this;
  started_ = std::chrono::steady_clock::now();
  // One game at a time writes the data folder: the one that holds its lock.
  // It alone tidies what killed runs left there (a store's own flushes are
  // put in place when the store opens); another game on the folder is told
  // at once and plays in memory.
  dataLock_ = std::make_unique<FolderLock>(FolderLock::take(config_.dataDir));
  const std::string told = dataLock_->told(config_.dataDir);
  if (dataLock_->held()) {
    TidyRules rules;
    rules.keep = [](std::string_view part, bool whole) {
      return !whole || (part.size() > 5 && part.substr(part.size() - 5) == ".json");
    };
    finishInterruptedWrites(config_.dataDir, rules);
    finishInterruptedWrites(config_.dataDir / "app-storage", TidyRules{});
    // A file system without locks: saved all the same, and said once.
    if (!told.empty()) {
      trace(told);
      saveTeller_.onceARun(told);
    }
  } else {
    dataFolderRefusal_ = told;
    trace(told + "; nothing is written there this run");
    saveTeller_.onceARun(told + ": this run's progress will not be saved");
  }
  stage_ = std::make_shared<Stage>();
  stage_->frameRate = config_.movie->frameRate;
  stage_->stageWidth = config_.movie->stageWidth;
  stage_->stageHeight = config_.movie->stageHeight;
}

Runtime::~Runtime() {
  // Let the display list go while this runtime is still current, then stop
  // being current so nothing reaches a dead runtime.
  root_.reset();
  stage_.reset();
  stores_.clear();
  // Work still running for the display list or the stores ends here; the
  // store writes still queued are written; downloads still in flight are
  // abandoned and their thread joined.
  downloads_.reset();
  pictureWorkers_.reset();
  storeWriter_.reset();
  // Nothing writes the folder any more: the next game may take it.
  dataLock_.reset();
  // A timer may own a sound channel whose destructor clears its timer: let
  // them go only after the list is empty.
  auto timers = std::move(timers_);
  timers_.clear();
  timers.clear();
  enterFrame_.clear();
  playing_.clear();
  // Openers still running go on by themselves; those that have ended are
  // collected, with no one left to tell.
  for (const Opener& o : openers_) {
    if (o.ended >= 0) ::close(o.ended);
    ::waitpid(o.pid, nullptr, WNOHANG);
  }
  if (g_current == this) g_current = nullptr;
}

bool Runtime::holdsDataFolder() const { return dataLock_ && dataLock_->held(); }

Runtime& Runtime::current() {
  if (!g_current) throw std::logic_error("no runtime is running");
  return *g_current;
}
bool Runtime::hasCurrent() { return g_current != nullptr; }

// --- classes ------------------------------------------------------------------

void Runtime::registerClass(const std::string& className, Factory f) { classes_[className] = std::move(f); }

std::shared_ptr<DisplayObject> Runtime::createInstance(const InstanceDef& d) {
  std::shared_ptr<DisplayObject> obj;
  std::string cls = d.className;
  if (cls.empty() && d.symbol) cls = d.symbol->className;
  auto& p = detail::pending();
  if (d.kind == Kind::Clip || d.kind == Kind::Sprite) {
    p = detail::Pending{d.symbol, &d, false};
  }
  auto it = cls.empty() ? classes_.end() : classes_.find(cls);
  if (it != classes_.end()) {
    obj = it->second();
  } else {
    switch (d.kind) {
      case Kind::Button: obj = std::make_shared<SimpleButton>(); break;
      case Kind::Text: obj = std::make_shared<TextField>(); break;
      case Kind::Shape:
      case Kind::Bitmap: obj = std::make_shared<Shape>(); break;
      case Kind::Sprite:
      case Kind::Clip:
      default: obj = std::make_shared<MovieClip>(cls); break;
    }
  }
  p = detail::Pending{};
  if (obj->def != &d) {
    applyPlacement(*obj, d);
    if (obj->kind() == Kind::Text) {
      auto& t = static_cast<TextField&>(*obj);
      if (t.text.empty()) t.text = d.value;
    }
  }
  if (obj->className.empty()) obj->className = cls;
  // Its first frame's script runs once it stands in its parent.
  return obj;
}

void Runtime::beginDocument() {
  detail::pending() = detail::Pending{&movie().main(), nullptr, true};
}

void Runtime::endDocument(std::shared_ptr<MovieClip> doc) {
  detail::pending() = detail::Pending{};
  root_ = doc;
  // The document saw the stage as its parent while it was being built.
  static_cast<DisplayObject&>(*doc).parent_ = nullptr;
  stage_->addChild(doc);
}

// --- clock and loop ----------------------------------------------------------

double Runtime::now() const {
  if (config_.manualClock) return manualNow_;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
}

void Runtime::tick() {
  ++frames_;
  // What other threads queue from now on (the outcome of work this frame
  // starts, however soon it is done) waits for the next frame.
  // One store a frame, never reset: what arrives between two frames carries
  // the frame before, which the next frame does not hold back, and is ordered
  // with what arrived while that frame ran (postDelivery). (The work a
  // frame hands to another thread is handed after this store, so that
  // thread reads this frame's number or a later one.)
  running_.store(frames_, std::memory_order_release);
  if (config_.manualClock) {
    // Time is counted in frames at the current rate, so that 15 frames at 30
    // per second are exactly 500 ms.
    const double rate = std::max(1.0, stage_->frameRate);
    if (rate != clockRate_) {
      clockBase_ = manualNow_;
      clockFrames_ = 0;
      clockRate_ = rate;
    }
    manualNow_ = clockBase_ + static_cast<double>(++clockFrames_) * 1000.0 / rate;
  }
  // Playing clips on the stage advance one frame.
  if (!playing_.empty()) {
    std::vector<std::shared_ptr<MovieClip>> playing;
    playing.reserve(playing_.size());
    for (MovieClip* c : playing_)
      if (c->stage())
        if (auto sp = std::static_pointer_cast<MovieClip>(c->weak_from_this().lock())) playing.push_back(std::move(sp));
    for (auto& c : playing) {
      if (!c->isPlaying()) continue;
      // A frame script that fails is reported like a failing listener; the
      // frame goes on.
      try {
        c->advance();
      } catch (const std::exception& e) {
        trace(e.what());
      }
    }
  }
  // Enter-frame goes to every object with a listener, in registration order.
  if (!enterFrame_.empty()) {
    auto targets = enterFrame_;
    for (EventDispatcher* d : targets) {
      if (std::find(enterFrame_.begin(), enterFrame_.end(), d) == enterFrame_.end()) continue;
      // A display object stays alive through its own dispatch.
      std::shared_ptr<DisplayObject> keep;
      if (auto* o = dynamic_cast<DisplayObject*>(d)) keep = o->weak_from_this().lock();
      Event e(Event::ENTER_FRAME);
      e.target = d;
      d->invokeListeners(e, false);
    }
  }
  if (!timers_.empty()) runDueTimers();
  runQueue(kDeliveriesPerFrame, frames_);
}

void Runtime::advanceTime(double ms) {
  if (!config_.manualClock) {
    runDueTimers();
    drainQueue();
    return;
  }
  // Step from timer to timer, so that a timer started by another one is due
  // from the moment that one ran.
  const double target = manualNow_ + std::max(0.0, ms);
  while (true) {
    auto it = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
      return a.due < b.due || (a.due == b.due && a.id < b.id);
    });
    if (it == timers_.end() || it->due > target) break;
    manualNow_ = std::max(manualNow_, it->due);
    runDueTimers();
  }
  manualNow_ = target;
  clockBase_ = manualNow_;
  clockFrames_ = 0;
  runDueTimers();
  drainQueue();
}

void Runtime::runDueTimers() {
  double t = now();
  while (true) {
    auto it = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
      return a.due < b.due || (a.due == b.due && a.id < b.id);
    });
    if (it == timers_.end() || it->due > t) return;
    auto fn = std::move(it->fn);
    timers_.erase(it);
    try {
      fn();
    } catch (const std::exception& e) {
      trace(e.what());
    }
  }
}

int Runtime::setTimeout(std::function<void()> fn, double delayMs) {
  int id = ++nextTimer_;
  timers_.push_back(Timer{id, now() + std::max(0.0, delayMs), std::move(fn)});
  return id;
}

void Runtime::clearTimeout(int id) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
  if (it == timers_.end()) return;
  auto fn = std::move(it->fn);  // dies after the erase: it may clear timers itself
  timers_.erase(it);
}

WorkerPool::FailureSink Runtime::failureTrace(std::string what) {
  return [this, what = std::move(what)](const std::string& why) {
    post([this, line = what + " failed: " + why] { trace(line); });
  };
}

void Runtime::post(std::function<void()> fn) { enqueue(std::move(fn), false, 0); }

void Runtime::postDelivery(uint64_t ticket, std::function<void()> fn) { enqueue(std::move(fn), true, ticket); }

void Runtime::enqueue(std::function<void()> fn, bool delivery, uint64_t ticket) {
  const std::thread::id thread = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(queueMutex_);
  // The frame and a ticket of its own are taken in the queue's order: the
  // frames only rise along the queue, and so do such deliveries' tickets, so
  // that ordering the deliveries keeps their order of queueing. A ticket
  // taken before (work started earlier) may put a delivery ahead of others,
  // and a thread's plain work behind it (orderDeliveries).
  const uint64_t during = running_.load();
  if (delivery && ticket == 0) ticket = takeTicket();
  queue_.push_back({std::move(fn), delivery, thread != owner_, thread, during, ticket});
}

const std::shared_ptr<detail::Downloads>& Runtime::downloads() {
  if (!downloads_) downloads_ = detail::startDownloads(*this);
  return downloads_;
}

Outstanding::Outstanding(Runtime& runtime) : count_(runtime.work_) { count_->running.fetch_add(1); }

void Outstanding::release() noexcept {
  if (count_) std::exchange(count_, nullptr)->running.fetch_sub(1);
}

bool Runtime::hasOutstandingWork() const { return work_->running.load() > 0; }

bool Runtime::hasPendingWork() {
  // The count first: work posts its outcome before it lets its mark go, so
  // work seen done here has its outcome in the queue looked at next.
  if (hasOutstandingWork()) return true;
  std::lock_guard<std::mutex> lock(queueMutex_);
  return !queue_.empty();
}

void Runtime::drainQueue() { runQueue(SIZE_MAX); }

void Runtime::runPosted() { runQueue(0, 0, true); }

size_t Runtime::queuedDeliveries() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return static_cast<size_t>(std::count_if(queue_.begin(), queue_.end(), [](const Queued& q) { return q.delivery; }));
}

void Runtime::runQueue(size_t deliveries, uint64_t heldBack, bool keepDeliveries) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  // An idle frame makes no queue of its own.
  if (queue_.empty()) return;
  std::deque<Queued> work;
  work.swap(queue_);
  lock.unlock();
  if (!keepDeliveries) orderDeliveries(work, heldBack);
  auto isHeld = [heldBack](const Queued& q) { return arrivedWhile(q, heldBack); };
  // What the budget leaves, then what arrived while the frame ran: each
  // thread's work keeps its order (what a thread queued while the frame ran
  // came after all it had queued before).
  std::deque<Queued> kept, held;
  size_t delivered = 0;
  while (!work.empty()) {
    if (isHeld(work.front()) || (keepDeliveries && work.front().delivery)) {
      held.push_back(std::move(work.front()));
      work.pop_front();
      continue;
    }
    if (work.front().delivery && delivered == deliveries) break;
    Queued next = std::move(work.front());
    work.pop_front();
    if (next.delivery) ++delivered;
    try {
      next.fn();
    } catch (const std::exception& e) {
      trace(e.what());
    }
  }
  for (Queued& q : work) (isHeld(q) ? held : kept).push_back(std::move(q));
  for (Queued& q : held) kept.push_back(std::move(q));
  if (kept.empty()) return;
  // What is left goes before what was queued meanwhile.
  lock.lock();
  for (Queued& q : queue_) kept.push_back(std::move(q));
  queue_.swap(kept);
}

void Runtime::orderDeliveries(std::deque<Queued>& work, uint64_t heldBack) {
  auto before = [](const Queued& a, const Queued& b) {
    return a.arrivedIn < b.arrivedIn || (a.arrivedIn == b.arrivedIn && a.ticket < b.ticket);
  };
  auto ordering = [heldBack](const Queued& q) { return q.delivery && !arrivedWhile(q, heldBack); };
  // Most runs find them in order already: they are left as they are, and
  // nothing is allocated to see it.
  const Queued* last = nullptr;
  bool ordered = true;
  for (const Queued& q : work) {
    if (!ordering(q)) continue;
    if (last && before(q, *last)) {
      ordered = false;
      break;
    }
    last = &q;
  }
  if (ordered) return;
  std::vector<size_t> places;
  for (size_t i = 0; i < work.size(); ++i)
    if (ordering(work[i])) places.push_back(i);
  // The deliveries take the same places in their order.
  std::vector<size_t> sorted(places);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&work, &before](size_t a, size_t b) { return before(work[a], work[b]); });
  std::vector<size_t> placeOf(work.size());
  for (size_t i = 0; i < work.size(); ++i) placeOf[i] = i;
  for (size_t k = 0; k < places.size(); ++k) placeOf[sorted[k]] = places[k];
  // A thread's plain work runs after all that thread queued before it (the
  // queue holds that before it, as it was queued or as ordered here): one
  // whose thread's earlier work now sits later goes just after the latest of
  // it, after that thread's plain work moved there before; the rest of the
  // plain work stays where it is.
  struct Key {
    size_t place;
    bool moved;
    size_t at;
    bool operator<(const Key& o) const { return std::tie(place, moved, at) < std::tie(o.place, o.moved, o.at); }
  };
  std::vector<Key> keys;
  keys.reserve(work.size());
  std::vector<std::pair<std::thread::id, size_t>> latest;  // a thread's latest place so far
  for (size_t i = 0; i < work.size(); ++i) {
    Key key{placeOf[i], false, i};
    const Queued& q = work[i];
    if (!arrivedWhile(q, heldBack)) {
      auto it = std::find_if(latest.begin(), latest.end(), [&q](const auto& l) { return l.first == q.thread; });
      if (it == latest.end()) it = latest.insert(latest.end(), {q.thread, 0});
      if (!q.delivery && it->second > i) key = {it->second, true, i};
      it->second = std::max(it->second, key.place);
    }
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  std::deque<Queued> reordered;
  for (const Key& key : keys) reordered.push_back(std::move(work[key.at]));
  work.swap(reordered);
}

void Runtime::registerEnterFrame(EventDispatcher* d) {
  if (std::find(enterFrame_.begin(), enterFrame_.end(), d) == enterFrame_.end()) enterFrame_.push_back(d);
}

void Runtime::registerPlaying(MovieClip* c) {
  if (std::find(playing_.begin(), playing_.end(), c) == playing_.end()) playing_.push_back(c);
}

void Runtime::unregisterPlaying(MovieClip* c) {
  playing_.erase(std::remove(playing_.begin(), playing_.end(), c), playing_.end());
}

void Runtime::unregisterEnterFrame(EventDispatcher* d) {
  enterFrame_.erase(std::remove(enterFrame_.begin(), enterFrame_.end(), d), enterFrame_.end());
}

// --- input ---------------------------------------------------------------------

TouchResult Runtime::touch(std::string_view path) {
  if (!root_) return TouchResult::NotFound;
  DisplayObject* o = root_->find(path);
  if (!o) return TouchResult::NotFound;
  return touch(*o);
}

TouchResult Runtime::touch(DisplayObject& target) {
  if (!target.stage()) return TouchResult::NotOnStage;
  if (!target.visibleOnStage()) return TouchResult::Hidden;
  if (!touchable(target)) return TouchResult::NotTouchable;
  auto keep = target.shared_from_this();
  stage_->mouseX = target.stageX() + target.width / 2;
  stage_->mouseY = target.stageY() + target.height / 2;
  dispatchMouse(target, MouseEvent::MOUSE_DOWN);
  if (target.stage()) {
    dispatchMouse(target, MouseEvent::MOUSE_UP);
    dispatchMouse(target, MouseEvent::CLICK);
  } else {
    // The press took the object off the screen: the finger is lifted over
    // whatever is there now, which is the stage as far as anyone listens;
    // no click, since down and up did not meet on one object.
    dispatchMouse(*stage_, MouseEvent::MOUSE_UP);
  }
  return TouchResult::Ok;
}

void Runtime::dispatchMouse(DisplayObject& target, const char* type) {
  MouseEvent e(type, true);
  e.stageX = stage_->mouseX;
  e.stageY = stage_->mouseY;
  e.localX = stage_->mouseX - target.stageX();
  e.localY = stage_->mouseY - target.stageY();
  target.dispatchEvent(e);
}

void Runtime::pointerDown(double x, double y) {
  stage_->mouseX = x;
  stage_->mouseY = y;
  dispatchMouse(*stage_, MouseEvent::MOUSE_DOWN);
}
void Runtime::pointerMove(double x, double y) {
  stage_->mouseX = x;
  stage_->mouseY = y;
  dispatchMouse(*stage_, MouseEvent::MOUSE_MOVE);
}
void Runtime::pointerUp() { dispatchMouse(*stage_, MouseEvent::MOUSE_UP); }
void Runtime::pointerOut() {
  MouseEvent e(MouseEvent::ROLL_OUT, false);
  e.stageX = stage_->mouseX;
  e.stageY = stage_->mouseY;
  stage_->dispatchEvent(e);
}
void Runtime::pointerOver() {
  MouseEvent e(MouseEvent::ROLL_OVER, false);
  e.stageX = stage_->mouseX;
  e.stageY = stage_->mouseY;
  stage_->dispatchEvent(e);
}

void Runtime::activate() {
  active_ = true;
  Event e(Event::ACTIVATE);
  stage_->dispatchEvent(e);
}
void Runtime::deactivate() {
  active_ = false;
  Event e(Event::DEACTIVATE);
  stage_->dispatchEvent(e);
}

// --- trace ---------------------------------------------------------------------

void Runtime::trace(const std::string& line) {
  trace_.push_back(line);
  if (trace_.size() > kKeepLines) {
    trace_.pop_front();
    if (traceTaken_ > 0) --traceTaken_;
  }
  if (config_.traceEcho) config_.traceEcho(line);
}

std::vector<std::string> Runtime::takeTrace() {
  std::vector<std::string> out(trace_.begin() + static_cast<std::ptrdiff_t>(traceTaken_), trace_.end());
  traceTaken_ = trace_.size();
  return out;
}

bool Runtime::notice(const std::string& line) {
  // Bounded: only so many lines of these wait for the screen, each once.
  constexpr size_t kMostLines = 100;
  const auto waiting = notices_.begin() + static_cast<std::ptrdiff_t>(noticesTaken_);
  if (othersWaiting_ >= kMostLines || std::find(waiting, notices_.end(), line) != notices_.end()) return false;
  queueNotice(line);
  ++othersWaiting_;
  return true;
}

void Runtime::queueNotice(const std::string& line) {
  if (noticesTaken_ == notices_.size()) {
    notices_.clear();
    noticesTaken_ = 0;
  }
  notices_.push_back(line);
}

std::vector<std::string> Runtime::takeNotices() {
  reapOpeners();
  std::vector<std::string> out(notices_.begin() + static_cast<std::ptrdiff_t>(noticesTaken_), notices_.end());
  noticesTaken_ = notices_.size();
  othersWaiting_ = 0;
  return out;
}

double Runtime::soundLength(const std::string& className) const {
  auto it = soundLengths_.find(className);
  return it == soundLengths_.end() ? 1000.0 : it->second;
}

// --- stores and URLs -----------------------------------------------------------

std::shared_ptr<SharedObject> Runtime::store(const std::string& name) {
  auto& s = stores_[name];
  if (!s) {
    s = std::make_shared<SharedObject>(name, config_.dataDir / storeFileName(name));
    s->open();
  }
  return s;
}

void Runtime::retryFailedSaves() {
  saveTeller_.lastTriesBegin();
  for (auto& [name, store] : stores_) store->retryIfUnsaved();
  // The writer runs its work in order: this runs after the tries, and what
  // they found is posted before it.
  try {
    auto mark = std::make_shared<Outstanding>(*this);
    storeWriter_->submit([this, mark] {
      try {
        post([this] { saveTeller_.lastTriesDone(); });
      } catch (...) {
        // No memory left to tell it.
      }
      mark->release();
    });
  } catch (const std::exception&) {
    // No thread can serve the writer: the tries were written at once.
    saveTeller_.lastTriesDone();
  }
}

void Runtime::openUrl(const std::string& url, const std::string& window) {
  opened_.push_back(OpenedUrl{url, window});
  if (!config_.openUrlsOnDesktop) return;
  reapOpeners();
  auto fail = [&](const std::string& why) {
    notice("could not open " + addressAsTold(url) + " in the browser: " + why);
  };
  // The address is one argument of xdg-open, never parsed by a shell; one
  // that starts with '-' would be read as an option, and is never passed.
  if (url.empty() || url[0] == '-') return fail("an address that starts with '-' is not passed to xdg-open");
  // The opener's own output stays off the player's screen, and it gets
  // nothing else of the game's: no descriptor past the three standard ones
  // (the downloads' sockets among them), every signal at its default (the
  // game ignores SIGPIPE) and none blocked.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return fail("xdg-open could not be started");
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return fail("xdg-open could not be started");
  }
  int error = 0;
  for (int fd : {0, 1, 2})
    if (error == 0)
      error = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  if (error == 0)
    error = posix_spawnp(&pid, "xdg-open", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error == ENOENT) return fail("xdg-open not found");
  if (error != 0) return fail("xdg-open could not be started: " + errnoText(error));
  openers_.push_back(Opener{pid, -1, addressAsTold(url)});
}

void Runtime::reapOpeners() {
  if (openers_.empty()) return;
  // One look at whether any child of the process has ended and is not yet
  // collected, so that a frame with many openers still running costs one
  // call, not one each. (While another child, not an opener, has ended and
  // is left for its owner to collect, the look finds it, and each opener is
  // looked at.)
  siginfo_t info{};
  if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) return;
  std::erase_if(openers_, [this](const Opener& o) {
    int status = 0;
    const pid_t done = ::waitpid(o.pid, &status, WNOHANG);
    if (done == 0) return false;  // still running
    if (o.ended >= 0) ::close(o.ended);
    if (done == o.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      notice("could not open " + o.shown + " in the browser: xdg-open failed (" +
             (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                : "signal " + std::to_string(WTERMSIG(status))) +
             ")");
    return true;
  });
}

std::vector<int> Runtime::runningOpeners() {
  reapOpeners();
  size_t watched = 0;
  for (const Opener& o : openers_) watched += o.ended >= 0;
  std::vector<int> fds;
  for (Opener& o : openers_) {
    // The first running ones without a descriptor take the places free (an
    // opener that has ended but is not yet collected gives one readable at
    // once). None is had on a kernel without pidfd_open, or when every
    // descriptor is taken: those openers are only looked at.
    if (o.ended < 0 && watched < kWatchedOpeners) {
      o.ended = static_cast<int>(::syscall(SYS_pidfd_open, o.pid, 0));
      if (o.ended < 0) {
        o.ended = -1;
        watched = kWatchedOpeners;  // none more on this look
      } else {
        ++watched;
      }
    }
    if (o.ended >= 0) fds.push_back(o.ended);
  }
  return fds;
}

std::vector<OpenedUrl> Runtime::takeOpenedUrls() {
  std::vector<OpenedUrl> out(opened_.begin() + static_cast<std::ptrdiff_t>(openedTaken_), opened_.end());
  openedTaken_ = opened_.size();
  return out;
}

// --- free functions ----------------------------------------------------------------

void trace(const std::string& line) { Runtime::current().trace(line); }
int setTimeout(std::function<void()> fn, double delayMs) {
  return Runtime::current().setTimeout(std::move(fn), delayMs);
}
void clearTimeout(int id) { Runtime::current().clearTimeout(id); }
const Capabilities& capabilities() { return Runtime::current().capabilities(); }

}  // namespace rt
