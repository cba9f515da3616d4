#pragma once
// Background threads for work that must not hold up the main thread. Game code
// never runs on them: what they produce is posted to the main thread's queue.
#include <functional>

namespace rt {

/// A queue of work served by at most `threads` threads, started as work comes.
/// A pool is never destroyed, so that a thread still running at the process's
/// end finds its queue in place: make pools with `new` and keep them.
class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  void submit(std::function<void()> work);

 private:
  struct State;
  State* state_;
};

}  // namespace rt
