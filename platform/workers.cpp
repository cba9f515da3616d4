#include "platform/workers.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace rt {

struct WorkerPool::State {
  std::mutex m;
  std::condition_variable cv;      // work queued, or stopping
  std::condition_variable idleCv;  // a piece of work ended
  std::deque<std::function<void()>> queue;
  std::vector<std::thread> threads;
  int maxThreads = 0;
  int idle = 0;
  int running = 0;
  bool stopping = false;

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
        // The work's own failure: it loses only itself.
      }
      work = nullptr;
      lock.lock();
      --running;
      idleCv.notify_all();
    }
  }
};

WorkerPool::WorkerPool(int threads) : state_(std::make_unique<State>()) { state_->maxThreads = threads; }

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(state_->m);
    state_->stopping = true;
  }
  state_->cv.notify_all();
  for (std::thread& t : state_->threads) t.join();
}

void WorkerPool::submit(std::function<void()> work) {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.m);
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

}  // namespace rt
