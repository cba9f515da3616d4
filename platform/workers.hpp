#pragma once
// Background threads for work that must not hold up the main thread. Game code
// never runs on them: what they produce is posted to the main thread's queue.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace rt {

/// A queue of work served by at most `threads` threads, started as work comes.
/// Work runs in the order submitted; with one thread, one piece after another.
/// Destroying the pool runs what was queued before it began to end, then joins
/// its threads, so no work outlives its pool; work submitted once it has begun
/// to end is refused. A piece of work that throws loses only itself: the pool
/// catches it, tells `failed` why (on the worker thread) and goes on.
class WorkerPool {
 public:
  /// Told, on the worker's thread, why a piece of work threw.
  using FailureSink = std::function<void(const std::string& why)>;

  /// The refusal of work submitted while the pool is ending.
  class Refused : public std::runtime_error {
   public:
    Refused() : std::runtime_error("the worker threads are ending") {}
  };

  explicit WorkerPool(int threads, FailureSink failed = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  /// Queues the work. Throws Refused once the pool has begun to end, and
  /// std::system_error when no thread serves the pool and none can be
  /// started; the work is not queued then.
  void submit(std::function<void()> work);
  /// Blocks until everything submitted so far has run.
  void waitIdle();
  /// Blocks until the pool has begun to end (its owner is letting it go):
  /// for work of its own that must see what its owner does while it waits
  /// for it. Never call it from outside the pool's work before its end.
  void waitUntilEnding();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rt
