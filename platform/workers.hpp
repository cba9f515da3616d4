#pragma once
// Background threads for work that must not hold up the main thread. Game code
// never runs on them: what they produce is posted to the main thread's queue.
#include <functional>
#include <memory>

namespace rt {

/// A queue of work served by at most `threads` threads, started as work comes.
/// Work runs in the order submitted; with one thread, one piece after another.
/// Destroying the pool runs what is still queued, then joins its threads, so
/// no work outlives its pool. A piece of work that throws loses only itself:
/// the pool catches it and goes on (work that must report a failure catches
/// its own).
class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  /// Queues the work. Throws std::system_error only when no thread serves the
  /// pool and none can be started; the work is not queued then.
  void submit(std::function<void()> work);
  /// Blocks until everything submitted so far has run.
  void waitIdle();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace rt
