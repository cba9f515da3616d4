#pragma once
// The runtime: stage, movie, class library, clock and timers, the frame loop,
// the main-thread queue, trace output, device facts, sound catalogue, local
// stores, the URL opener and the ad-network setting. One runtime is current at
// a time; game code reaches it through the free functions below.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/movie.hpp"
#include "platform/save_teller.hpp"
#include "platform/sound.hpp"
#include "platform/store.hpp"
#include "platform/workers.hpp"

namespace rt {

namespace detail {
class Downloads;
/// How much work is still running elsewhere; shared by the runtime and the
/// marks on it, so that a mark let go after the runtime has gone is harmless.
struct WorkCount {
  std::atomic<int> running{0};
};
}  // namespace detail

class Runtime;
class FolderLock;

/// The one way work done elsewhere (on a worker, the writer, the download
/// thread) counts as the runtime's outstanding work (Runtime::hasPendingWork,
/// which a player script waits on): a mark from its making until it is let
/// go (release, or its end), from any thread. Work that will still change
/// what the data folder holds keeps its mark until it has; work whose outcome
/// goes through the main thread's queue lets go only after it has posted it.
class Outstanding {
 public:
  Outstanding() = default;
  explicit Outstanding(Runtime& runtime);
  Outstanding(Outstanding&& other) noexcept : count_(std::move(other.count_)) {}
  Outstanding& operator=(Outstanding&& other) noexcept {
    if (this != &other) {
      release();
      count_ = std::move(other.count_);
    }
    return *this;
  }
  Outstanding(const Outstanding&) = delete;
  Outstanding& operator=(const Outstanding&) = delete;
  ~Outstanding() { release(); }
  /// Lets the mark go (once; later calls do nothing).
  void release() noexcept;
  bool held() const { return count_ != nullptr; }

 private:
  std::shared_ptr<detail::WorkCount> count_;
};

/// The simulated ad network: whether requests fill, and how long they take.
struct AdSettings {
  enum Mode { Fill, Never, Rate } mode = Fill;
  double rate = 1.0;   // Rate: chance that a request fills
  uint64_t seed = 1;   // Rate: seed of the draw
  double latencyMs = 500;
};

struct RuntimeConfig {
  std::shared_ptr<const Movie> movie;
  Capabilities device;
  std::filesystem::path dataDir;  // stores, application storage
  bool manualClock = true;
  AdSettings ads;
  /// Echo of every trace line (the player's --trace); lines are kept anyway.
  std::function<void(const std::string&)> traceEcho;
  std::shared_ptr<AudioBackend> audio;  // default: RecordingAudio
  /// Passes opened URLs to the desktop's opener as well.
  bool openUrlsOnDesktop = false;
};

struct OpenedUrl {
  std::string url;
  std::string window;
};

enum class TouchResult { Ok, NotFound, NotOnStage, Hidden, NotTouchable };
const char* touchResultText(TouchResult r);

class Runtime {
 public:
  explicit Runtime(RuntimeConfig config);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& current();
  static bool hasCurrent();

  const RuntimeConfig& config() const { return config_; }
  const Movie& movie() const { return *config_.movie; }
  Stage& stage() { return *stage_; }
  Capabilities& capabilities() { return config_.device; }
  const std::filesystem::path& dataDir() const { return config_.dataDir; }
  /// Whether this runtime holds its data folder (FolderLock): only then does
  /// it write there (stores, icons) or tidy what earlier runs left. One that
  /// does not, because another game uses the folder, tells so at once and
  /// plays in memory.
  bool holdsDataFolder() const;
  /// Why this runtime does not write its data folder, in the player's words
  /// ("another game is using the data folder DIR"); empty when it does.
  const std::string& dataFolderRefusal() const { return dataFolderRefusal_; }
  /// The data folder's lock, which tells why it is not held (error()).
  const FolderLock& dataFolderLock() const { return *dataLock_; }

  // --- library classes ---------------------------------------------------
  using Factory = std::function<std::shared_ptr<DisplayObject>()>;
  void registerClass(const std::string& className, Factory f);
  /// Creates an authored instance (used by timelines when frames change).
  std::shared_ptr<DisplayObject> createInstance(const InstanceDef& d);

  /// Creates the document object on the main timeline, adds it to the stage
  /// and runs frame 1's script.
  template <class T, class... Args>
  std::shared_ptr<T> boot(Args&&... args) {
    beginDocument();
    auto doc = std::make_shared<T>(std::forward<Args>(args)...);
    endDocument(doc);
    return doc;
  }
  MovieClip* root() const { return root_.get(); }

  // --- clock, loop, timers, queue ----------------------------------------
  /// Milliseconds since start (manual or real).
  double now() const;
  /// One frame: advance playing clips, dispatch enter-frame, run due timers,
  /// deliver finished work (at most kDeliveriesPerFrame outcomes of work done
  /// elsewhere, in the order the work started; what other threads queue
  /// while the frame runs waits for the next, so work the frame starts never
  /// lands in it, however fast). On the manual clock the time moves by one
  /// frame.
  void tick();
  void tick(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  /// Manual clock: let time pass without frames (runs due timers and work).
  void advanceTime(double ms);
  uint64_t frameCount() const { return frames_; }
  int setTimeout(std::function<void()> fn, double delayMs);
  void clearTimeout(int id);
  size_t pendingTimers() const { return timers_.size(); }
  /// Queues work for the main thread; safe from any thread. It runs after
  /// all that its thread queued before it, outcomes included (runPosted()
  /// aside, which leaves those unread).
  void post(std::function<void()> fn);
  /// A start ticket (never 0) for work that starts now and whose outcome will
  /// come through postDelivery: tickets rise in the order they are taken.
  /// Safe from any thread; the main thread takes them, as it starts the work.
  uint64_t takeTicket() { return tickets_.fetch_add(1, std::memory_order_relaxed) + 1; }
  /// Queues the outcome of work done elsewhere (a download, a picture) for
  /// the main thread, with the ticket its work took as it started; safe from
  /// any thread. What has arrived by the time a tick runs its queue is
  /// delivered in the order the work started, whichever ended first: by the
  /// frame it arrived in (what a budget held back first), then by ticket. No
  /// outcome waits for work still running. A tick runs at most
  /// `kDeliveriesPerFrame` of them; the queue waits behind the first one
  /// over that number until the next tick, so that a burst of arrivals
  /// spreads over a few frames.
  void postDelivery(uint64_t ticket, std::function<void()> fn);
  /// The same for work that starts and ends now: it takes its ticket as it
  /// is queued.
  void postDelivery(std::function<void()> fn) { postDelivery(0, std::move(fn)); }
  static constexpr size_t kDeliveriesPerFrame = 32;
  /// Deliveries queued now (for measurements).
  size_t queuedDeliveries();
  /// Work posted but not yet delivered, plus work still running elsewhere.
  bool hasPendingWork();
  /// Work still running on other threads (not yet posted): marks held.
  bool hasOutstandingWork() const;
  /// Runs all queued work now (the tick runs it within its budget).
  void drainQueue();
  /// Runs what other threads have posted (trace lines and notices: post())
  /// and leaves the outcomes of their work (postDelivery()) queued, unread:
  /// for the end of a run, which tells what its writes found but acts on
  /// nothing that arrived after its last frame.
  void runPosted();
  /// The threads that read, write and decode pictures (a few at a time).
  WorkerPool& pictureWorkers() { return *pictureWorkers_; }
  /// The one thread that writes store files, in the order their flushes came.
  WorkerPool& storeWriter() { return *storeWriter_; }
  /// The thread that runs the downloads (started with the first).
  const std::shared_ptr<detail::Downloads>& downloads();

  // --- enter-frame broadcast ---------------------------------------------
  void registerEnterFrame(EventDispatcher* d);
  void unregisterEnterFrame(EventDispatcher* d);
  /// Clips that play advance on every tick while they are on the stage.
  void registerPlaying(MovieClip* c);
  void unregisterPlaying(MovieClip* c);

  // --- input ---------------------------------------------------------------
  /// Touches an instance by dotted path from the root timeline: mouse-down,
  /// mouse-up and click on it, with the mouse moved to its centre.
  TouchResult touch(std::string_view path);
  TouchResult touch(DisplayObject& target);
  /// Pointer on the stage itself at stage coordinates (no hit test).
  void pointerDown(double x, double y);
  void pointerMove(double x, double y);
  void pointerUp();
  void pointerOut();
  void pointerOver();
  void activate();
  void deactivate();
  bool active() const { return active_; }

  // --- trace ---------------------------------------------------------------
  void trace(const std::string& line);
  const std::deque<std::string>& traceLines() const { return trace_; }
  /// Lines since the last call.
  std::vector<std::string> takeTrace();

  // --- the player's screen ---------------------------------------------------
  /// Queues a line for the player's screen (main thread). Whether it was
  /// queued: a line still waiting to be shown is not queued twice, and only
  /// so many of these wait. What is told about saving progress is the save
  /// teller's to decide (saveTeller()); other lines (a page the browser
  /// could not open) come here at once.
  bool notice(const std::string& line);
  /// The one judge of what the player is told about saving progress: the
  /// stores and the data folder report to it, and it queues the lines. It
  /// alone folds them: each line it tells is queued, in its turn among the
  /// others, outside their bound (its lines are as many as the stores'
  /// writes and causes).
  SaveTeller& saveTeller() { return saveTeller_; }
  /// Lines told since the last call, with those of the desktop's openers
  /// that have ended since (one that failed is told).
  std::vector<std::string> takeNotices();

  // --- sound -----------------------------------------------------------------
  AudioBackend& audio() { return *config_.audio; }
  RecordingAudio* recordingAudio() { return dynamic_cast<RecordingAudio*>(config_.audio.get()); }
  void setSoundLength(const std::string& className, double ms) { soundLengths_[className] = ms; }
  double soundLength(const std::string& className) const;
  uint64_t nextChannelId() { return ++channelIds_; }

  // --- stores ----------------------------------------------------------------
  std::shared_ptr<SharedObject> store(const std::string& name);
  /// The end of a run's one more try at the saves that failed: each store
  /// whose last write failed (or whose writes still in flight end in
  /// failure) is written once more, after the writes queued before it. Once
  /// the writer is done with them (its outcome posted), every store still
  /// lost is told (SaveTeller::lastTriesDone). Call it before waiting for the
  /// writes.
  void retryFailedSaves();

  // --- URLs ------------------------------------------------------------------
  /// Records the address; with openUrlsOnDesktop also starts the desktop's
  /// opener (xdg-open) on it, from this thread and without a shell. An opener
  /// that cannot start, or that ends in failure, is a notice.
  void openUrl(const std::string& url, const std::string& window);
  /// For a wait on the desktop's openers still running (the end of a
  /// script run waits a while for them, so that a failure is told): a
  /// descriptor (a pidfd), readable once its opener has ended, for each of a
  /// few of them, kWatchedOpeners at most; the others are watched by the
  /// next look, as these end. Those that have ended are collected first, and
  /// a failure is a notice. While the game plays, the openers hold no
  /// descriptor: they are looked at by their process id.
  std::vector<int> runningOpeners();
  /// How many of the openers are still running (as last looked at), watched
  /// or not.
  size_t openersRunning() const { return openers_.size(); }
  /// How many openers runningOpeners() gives a descriptor at most, so that
  /// the game's own files never lack one for however many pages were opened.
  static constexpr size_t kWatchedOpeners = 8;
  const std::vector<OpenedUrl>& openedUrls() const { return opened_; }
  std::vector<OpenedUrl> takeOpenedUrls();

 private:
  void beginDocument();
  void endDocument(std::shared_ptr<MovieClip> doc);
  void runDueTimers();
  /// Runs queued work in order (the deliveries in their own order, see
  /// postDelivery), stopping before the delivery past `deliveries`; what
  /// another thread queued while frame `heldBack` ran (not 0) is kept for the
  /// next, after what the budget leaves, and so is every delivery with
  /// `keepDeliveries` (the rest runs past them).
  void runQueue(size_t deliveries, uint64_t heldBack = 0, bool keepDeliveries = false);
  void dispatchMouse(DisplayObject& target, const char* type);

  RuntimeConfig config_;
  /// Taken first and let go last, after the workers that write.
  std::unique_ptr<FolderLock> dataLock_;
  std::string dataFolderRefusal_;
  std::shared_ptr<Stage> stage_;
  std::shared_ptr<MovieClip> root_;
  std::unordered_map<std::string, Factory> classes_;

  std::chrono::steady_clock::time_point started_;
  double manualNow_ = 0;
  double clockBase_ = 0, clockRate_ = 0;
  uint64_t clockFrames_ = 0;
  uint64_t frames_ = 0;
  struct Timer {
    int id;
    double due;
    std::function<void()> fn;
  };
  std::vector<Timer> timers_;
  int nextTimer_ = 0;

  std::mutex queueMutex_;
  struct Queued {
    std::function<void()> fn;
    bool delivery = false;
    /// Another thread queued it (the main thread's own work is never held
    /// back).
    bool fromElsewhere = false;
    /// The thread that queued it.
    std::thread::id thread;
    /// The frame that was running (or had run last) when it was queued.
    uint64_t arrivedIn = 0;
    /// A delivery's start ticket.
    uint64_t ticket = 0;
  };
  /// Queues work for the main thread, noting the frame it arrives in.
  void enqueue(std::function<void()> fn, bool delivery, uint64_t ticket);
  /// Whether another thread queued it while frame `frame` ran (not 0).
  static bool arrivedWhile(const Queued& q, uint64_t frame) {
    return frame != 0 && q.fromElsewhere && q.arrivedIn == frame;
  }
  /// Puts the deliveries that `work`'s run may deliver (none held back for
  /// frame `heldBack`) in their order, in the places they hold among the
  /// rest, and a thread's plain work after all that thread queued before it.
  static void orderDeliveries(std::deque<Queued>& work, uint64_t heldBack);
  std::atomic<uint64_t> tickets_{0};
  /// The thread that made the runtime, which runs its frames.
  std::thread::id owner_ = std::this_thread::get_id();
  /// The frame being run, or the last one run (0 before the first).
  std::atomic<uint64_t> running_{0};
  std::deque<Queued> queue_;
  friend class Outstanding;
  std::shared_ptr<detail::WorkCount> work_ = std::make_shared<detail::WorkCount>();
  /// A trace line, delivered by the tick, for work of a pool that threw.
  WorkerPool::FailureSink failureTrace(std::string what);
  // Joined when the runtime goes (what they still hold queued runs first), so
  // no work of theirs outlives the runtime.
  std::unique_ptr<WorkerPool> pictureWorkers_ = std::make_unique<WorkerPool>(2, failureTrace("a picture job"));
  std::unique_ptr<WorkerPool> storeWriter_ = std::make_unique<WorkerPool>(1, failureTrace("a store write"));
  // The runtime is its only owner: downloads keep a weak reference, so that
  // a loader that outlives the runtime finds it gone.
  std::shared_ptr<detail::Downloads> downloads_;

  std::vector<EventDispatcher*> enterFrame_;
  std::vector<MovieClip*> playing_;
  bool active_ = true;

  /// Queues a line, whatever waits already.
  void queueNotice(const std::string& line);
  std::vector<std::string> notices_;
  size_t noticesTaken_ = 0;
  /// Of the lines waiting, those that are not the save teller's.
  size_t othersWaiting_ = 0;
  SaveTeller saveTeller_{[this](const std::string& line) { queueNotice(line); }};
  std::deque<std::string> trace_;
  size_t traceTaken_ = 0;
  std::map<std::string, double> soundLengths_;
  uint64_t channelIds_ = 0;
  std::map<std::string, std::shared_ptr<SharedObject>> stores_;
  std::vector<OpenedUrl> opened_;
  size_t openedTaken_ = 0;
  /// The desktop's openers started and not yet seen to end.
  struct Opener {
    pid_t pid;
    int ended;          // its pidfd while runningOpeners() watches it; -1 otherwise
    std::string shown;  // the address as its failure tells it (bounded)
  };
  std::vector<Opener> openers_;
  /// Collects the openers that have ended, by process id, telling those that
  /// failed.
  void reapOpeners();
};

// Free functions in the runtime's style, on the current runtime.
void trace(const std::string& line);
template <class... A>
void trace(const std::string& first, const A&... rest) {
  std::string s = first;
  ((s += " ", s += Value(rest).toString()), ...);
  trace(s);
}
int setTimeout(std::function<void()> fn, double delayMs);
void clearTimeout(int id);
const Capabilities& capabilities();

namespace detail {
/// The symbol that the next MovieClip constructor binds to (set by the runtime).
struct Pending {
  const SymbolDef* symbol = nullptr;
  const InstanceDef* def = nullptr;
  bool document = false;
};
Pending& pending();
}  // namespace detail

}  // namespace rt
