#include "platform/workers.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/handoff.hpp"

namespace rt {

struct WorkerPool::State {
  std::mutex m;
  std::condition_variable cv;      // work queued, or stopping
  std::condition_variable idleCv;  // a piece of work ended, or stopping
  std::deque<std::function<void()>> queue;
  std::vector<std::thread> threads;
  int maxThreads = 0;
  int idle = 0;
  int running = 0;
  bool stopping = false;
  FailureSink failed;

  /// Tells the sink why the work threw; a sink that throws itself (as
  /// finding no memory for the line) is let be.
  void report(std::exception_ptr error) noexcept {
    if (!failed) return;
    try {
      failed(detail::whatWasThrown(error));
    } catch (...) {
    }
  }

  void run() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      ++idle;
      cv.wait(lock, [this] { return !queue.empty() || stopping; });
      --idle;
      if (queue.empty()) return;  // stopping, nothing left
      std::function<void()> work = std::move(queue.front());
      queue.pop_front();
      ++running;
      lock.unlock();
      try {
        work();
      } catch (...) {
        // The work's own failure: it loses only itself, and is told.
        report(std::current_exception());
      }
      work = nullptr;
      lock.lock();
      --running;
      idleCv.notify_all();
    }
  }
};

WorkerPool::WorkerPool(int threads, FailureSink failed) : state_(std::make_unique<State>()) {
  state_->maxThreads = threads;
  state_->failed = std::move(failed);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->stopping = true;
  }
  state_->cv.notify_all();
  state_->idleCv.notify_all();
  for (std::thread& t : state_->threads) t.join();
}

void WorkerPool::submit(std::function<void()> work) {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.m);
  // Once the pool ends its thread list is being joined: it takes nothing more.
  if (s.stopping) throw Refused();
  s.queue.push_back(std::move(work));
  if (s.idle == 0 && static_cast<int>(s.threads.size()) < s.maxThreads) {
    try {
      s.threads.emplace_back([&s] { s.run(); });
    } catch (const std::system_error&) {
      if (s.threads.empty()) {
        s.queue.pop_back();
        throw;
      }
      // The threads there are serve the queue.
    }
  }
  s.cv.notify_one();
}

void WorkerPool::waitIdle() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.m);
  s.idleCv.wait(lock, [&s] { return s.queue.empty() && s.running == 0; });
}

void WorkerPool::waitUntilEnding() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.m);
  s.idleCv.wait(lock, [&s] { return s.stopping; });
}

}  // namespace rt
