// The worker pools: work that throws is told, never lost in silence; work
// queued while a pool ends is refused, never run on a pool half destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime.hpp"
#include "platform/workers.hpp"
#include "tests/platform/fixture.hpp"

namespace {

using rt::WorkerPool;

/// What a pool's failure sink was told, from any thread.
struct Told {
  std::mutex m;
  std::vector<std::string> why;
  WorkerPool::FailureSink sink() {
    return [this](const std::string& w) {
      std::lock_guard<std::mutex> lock(m);
      why.push_back(w);
    };
  }
};

TEST(WorkerPool, WorkThatThrowsIsToldWhyAndThePoolGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> work;
    const char* told;
  };
  const std::vector<Case> cases = {
      {"an exception", [] { throw std::runtime_error("the disk is gone"); }, "the disk is gone"},
      {"a logic error", [] { throw std::out_of_range("entry 7 of 3"); }, "entry 7 of 3"},
      {"two lines", [] { throw std::runtime_error("cannot write\nx.json"); }, "cannot write x.json"},
      {"anything else", [] { throw 42; }, "an unknown failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Told told;
    bool after = false;
    {
      WorkerPool pool(1, told.sink());
      pool.submit(c.work);
      pool.submit([&after] { after = true; });
      pool.waitIdle();
    }
    EXPECT_TRUE(after);
    ASSERT_EQ(told.why.size(), 1u);
    EXPECT_EQ(told.why[0], c.told);
  }
}

TEST(WorkerPool, ASinkThatThrowsItselfLosesOnlyTheLine) {
  bool after = false;
  {
    WorkerPool pool(1, [](const std::string&) { throw std::runtime_error("no room for the line"); });
    pool.submit([] { throw std::runtime_error("work failed"); });
    pool.submit([&after] { after = true; });
    pool.waitIdle();
  }
  EXPECT_TRUE(after);
}

class WorkersOfTheRuntime : public demo::Fixture {};

TEST_F(WorkersOfTheRuntime, WorkThatThrowsIsATraceLineOnTheMainThreadAtTheNextTick) {
  struct Case {
    const char* name;
    rt::WorkerPool& (rt::Runtime::*pool)();
    const char* line;
  };
  const Case cases[] = {
      {"picture", &rt::Runtime::pictureWorkers, "a picture job failed: cannot decode"},
      {"store", &rt::Runtime::storeWriter, "a store write failed: cannot decode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt().takeTrace();
    (rt().*c.pool)().submit([] { throw std::runtime_error("cannot decode"); });
    (rt().*c.pool)().waitIdle();
    // The line waits for the tick: no other thread writes the trace.
    EXPECT_TRUE(rt().takeTrace().empty());
    EXPECT_TRUE(rt().hasPendingWork());
    rt().tick();
    EXPECT_EQ(rt().takeTrace(), std::vector<std::string>{c.line});
  }
}

/// Submits pieces that count their runs as fast as the pool takes them,
/// until it refuses one.
void submitUntilRefused(WorkerPool& pool, std::atomic<int>& accepted, std::atomic<int>& ran,
                        std::atomic<int>& refused) {
  for (;;) {
    try {
      pool.submit([&ran] { ++ran; });
      ++accepted;
    } catch (const WorkerPool::Refused&) {
      ++refused;
      return;
    }
    std::this_thread::yield();
  }
}

TEST(WorkerPool, WorkSubmittedOnceThePoolEndsIsRefused) {
  // Work running while the pool ends queues more: it learns that the pool
  // takes nothing more, and what it queued before ran.
  std::atomic<int> accepted{0}, ran{0}, refused{0};
  std::mutex m;
  std::condition_variable cv;
  bool started = false;
  {
    WorkerPool pool(1);
    pool.submit([&] {
      {
        std::lock_guard<std::mutex> lock(m);
        started = true;
      }
      cv.notify_all();
      submitUntilRefused(pool, accepted, ran, refused);
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return started; });
  }
  EXPECT_EQ(refused.load(), 1);
  EXPECT_EQ(ran.load(), accepted.load());
}

/// Work that queues its own follow-up while it can: a chain that only ends
/// when the pool refuses the next link.
struct Chain {
  WorkerPool* pool;
  std::atomic<int>* accepted;
  std::atomic<int>* ran;
  std::atomic<int>* refused;
  void operator()() const {
    ++*ran;
    try {
      pool->submit(*this);
      ++*accepted;
    } catch (const WorkerPool::Refused&) {
      ++*refused;
    }
  }
};

TEST(WorkerPool, QueueingWhileThePoolEndsIsRefusedOrRunRepeatedly) {
  // Many times over: chains of work on the pool's own threads and threads
  // outside it queue as fast as they can while the pool is destroyed. Every
  // piece accepted runs once, every submitter learns of the end, and nothing
  // touches a pool half destroyed (ThreadSanitizer and AddressSanitizer
  // builds run this too).
  constexpr int kRounds = 200;
  constexpr int kChains = 3;
  constexpr int kOutside = 2;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::atomic<int> accepted{0}, ran{0}, refused{0};
    std::atomic<int> outsideDone{0};
    std::vector<std::thread> outside;
    {
      WorkerPool pool(1 + round % 3);
      // A piece that holds the pool's end until the threads outside have
      // been refused: the pool outlives their last submit.
      pool.submit([&outsideDone] {
        while (outsideDone.load() < kOutside) std::this_thread::yield();
      });
      for (int i = 0; i < kChains; ++i) {
        pool.submit(Chain{&pool, &accepted, &ran, &refused});
        ++accepted;
      }
      for (int i = 0; i < kOutside; ++i)
        outside.emplace_back([&] {
          submitUntilRefused(pool, accepted, ran, refused);
          ++outsideDone;
        });
      // The pool ends after a varying head start of the submitters.
      for (int spin = 0; spin < round % 50; ++spin) std::this_thread::yield();
    }
    for (std::thread& t : outside) t.join();
    EXPECT_EQ(ran.load(), accepted.load());
    EXPECT_EQ(refused.load(), kChains + kOutside);
  }
}

}  // namespace
