#include "platform/workers.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace rt {

struct WorkerPool::State {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> queue;
  int maxThreads = 0;
  int threads = 0;
  int idle = 0;

  void run() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      ++idle;
      cv.wait(lock, [this] { return !queue.empty(); });
      --idle;
      std::function<void()> work = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      work();
      work = nullptr;
      lock.lock();
    }
  }
};

WorkerPool::WorkerPool(int threads) : state_(new State) { state_->maxThreads = threads; }

void WorkerPool::submit(std::function<void()> work) {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.m);
  s.queue.push_back(std::move(work));
  if (s.idle == 0 && s.threads < s.maxThreads) {
    ++s.threads;
    std::thread([&s] { s.run(); }).detach();
  }
  s.cv.notify_one();
}

}  // namespace rt
