// The main thread's queue: a tick delivers at most kDeliveriesPerFrame
// outcomes of work done elsewhere, in the order the work started, and the
// plain work queued before the first outcome over that budget runs in the
// same tick; each thread's plain work runs after all that thread queued
// before it, whenever the work it hands over started; work posted from other
// threads while ticks run is run once each, in its thread's order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixture.hpp"
#include "platform/workers.hpp"

namespace {

class Queue : public demo::Fixture {
 protected:
  void delivery(const std::string& name) {
    rt().postDelivery([this, name] { ran_.push_back(name); });
  }
  void work(const std::string& name) {
    rt().post([this, name] { ran_.push_back(name); });
  }
  /// What one tick ran.
  std::vector<std::string> tick() {
    ran_.clear();
    rt().tick();
    return ran_;
  }
  /// Runs `queue(t)` on `threads` threads of their own, all let go at once,
  /// while 20 ticks run; then ticks until what they queued has run (100 at
  /// most). Whether it all has.
  bool queuedWhileTicksRun(int threads, const std::function<void(int)>& queue) {
    std::atomic<int> started{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
      running.emplace_back([&, t] {
        ++started;
        while (started < threads) std::this_thread::yield();
        queue(t);
      });
    while (started < threads) std::this_thread::yield();
    for (int i = 0; i < 20; ++i) rt().tick();
    for (auto& t : running) t.join();
    for (int i = 0; i < 100 && rt().hasPendingWork(); ++i) rt().tick();
    return !rt().hasPendingWork();
  }
  std::vector<std::string> ran_;
};

/// A thread of its own that does what it is given, one piece at a time.
class Thread {
 public:
  /// Runs `fn` on the thread and waits until it has run.
  void run(std::function<void()> fn) {
    pool_.submit(std::move(fn));
    pool_.waitIdle();
  }

 private:
  rt::WorkerPool pool_{1};
};

std::vector<std::string> deliveries(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("d" + std::to_string(i));
  return out;
}

template <class... Parts>
std::vector<std::string> joined(const Parts&... parts) {
  std::vector<std::string> out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}

TEST_F(Queue, ABurstOfOutcomesSpreadsOverTicksInOrderAndPlainWorkIsNotHeldBack) {
  static_assert(rt::Runtime::kDeliveriesPerFrame == 32);
  // d1..d70 with plain work between them: a right after the 31st outcome, b
  // right after the 32nd, c after the 64th, then 40 pieces of plain work.
  // The first outcome delivered queues more of both while the tick runs.
  rt().postDelivery([this] {
    ran_.push_back("d1");
    work("late work");
    delivery("late outcome");
  });
  for (int i = 2; i <= 70; ++i) {
    delivery("d" + std::to_string(i));
    if (i == 31) work("a");
    if (i == 32) work("b");
    if (i == 64) work("c");
  }
  std::vector<std::string> plain;
  for (int i = 1; i <= 40; ++i) {
    plain.push_back("w" + std::to_string(i));
    work(plain.back());
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(tick(), joined(deliveries(1, 31), V{"a", "d32", "b"}));
  EXPECT_EQ(rt().queuedDeliveries(), 39u);
  EXPECT_EQ(tick(), joined(deliveries(33, 64), V{"c"}));
  EXPECT_EQ(tick(), joined(deliveries(65, 70), plain, V{"late work", "late outcome"}));
  EXPECT_FALSE(rt().hasPendingWork());
  EXPECT_EQ(tick(), V{});
}

TEST_F(Queue, EachThreadsPlainWorkRunsAfterAllItQueuedBeforeAndOutcomesInTheOrderTheirWorkStarted) {
  // Three pieces of work start (tickets 1, 2, 3) before anything is queued;
  // A and B are threads of their own, M the main thread, whose outcomes
  // without a ticket take one as they are queued (after 1, 2 and 3). All is
  // queued between two frames and runs in the next.
  struct Step {
    char thread;       // 'A', 'B' or 'M'
    const char* name;  // what runs
    int ticket;        // 1..3: the outcome of that work; 0: plain work; -1: an outcome without a ticket
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> ran;
  } cases[] = {
      {"A hands over the work started second, then traces; B the work started first",
       {{'A', "a2", 2}, {'A', "a", 0}, {'B', "b1", 1}},
       {"b1", "a2", "a"}},
      {"two threads, each with plain work before and after the work it hands over",
       {{'A', "a3", 3}, {'A', "a", 0}, {'B', "b1", 1}, {'B', "b", 0}, {'A', "a'", 0}, {'B', "b2", 2}},
       {"b1", "b2", "b", "a3", "a", "a'"}},
      {"the main thread's own outcome comes after work started before it, and its plain work after that",
       {{'M', "m0", 0}, {'M', "m", -1}, {'M', "m'", 0}, {'A', "a1", 1}},
       {"m0", "a1", "m", "m'"}},
  };
  std::map<char, Thread> threads;
  rt().tick();  // the frames have begun
  for (const Case& c : cases) {
    uint64_t tickets[4] = {};
    for (int i = 1; i <= 3; ++i) tickets[i] = rt().takeTicket();
    for (const Step& s : c.steps) {
      auto queue = [&] {
        if (s.ticket == 0) work(s.name);
        else if (s.ticket < 0) delivery(s.name);
        else rt().postDelivery(tickets[s.ticket], [this, name = std::string(s.name)] { ran_.push_back(name); });
      };
      if (s.thread == 'M') queue();
      else threads[s.thread].run(queue);
    }
    EXPECT_EQ(tick(), c.ran) << c.what;
    EXPECT_FALSE(rt().hasPendingWork()) << c.what;
  }
}

TEST_F(Queue, WhatTheBudgetLeavesKeepsEachThreadsOrderAndGoesBeforeWhatArrivedWhileTheFrameRan) {
  static_assert(rt::Runtime::kDeliveriesPerFrame == 32);
  // Work 1..36 starts in order. Between two frames W hands over 4..36 and
  // traces w1; V hands over 3. The next frame delivers 3..34, and while it
  // runs W traces w2 and hands over 2, which wait behind what the budget
  // left: 35, 36 and W's w1.
  Thread w, v;
  rt().tick();
  uint64_t tickets[37] = {};
  for (int i = 1; i <= 36; ++i) tickets[i] = rt().takeTicket();
  auto outcome = [this, &tickets](int i) {
    rt().postDelivery(tickets[i], [this, i] { ran_.push_back("d" + std::to_string(i)); });
  };
  w.run([&] {
    for (int i = 4; i <= 36; ++i) outcome(i);
    work("w1");
  });
  v.run([&] { outcome(3); });
  rt().setTimeout(
      [&] {
        w.run([&] {
          work("w2");
          outcome(2);
        });
      },
      0);
  using V = std::vector<std::string>;
  EXPECT_EQ(tick(), deliveries(3, 34));
  EXPECT_EQ(tick(), (V{"d35", "d36", "w1", "w2", "d2"}));
  EXPECT_FALSE(rt().hasPendingWork());
}

TEST_F(Queue, WorkPostedFromOtherThreadsWhileTicksRunRunsOnceEachInItsThreadsOrder) {
  constexpr int kThreads = 4, kPieces = 50;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::vector<int>> seen(kThreads);
    ASSERT_TRUE(queuedWhileTicksRun(kThreads, [&](int t) {
      for (int i = 0; i < kPieces; ++i) {
        auto piece = [&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); };
        if (i % 2) rt().postDelivery(piece);
        else rt().post(piece);
        if (i % 8 == 0) std::this_thread::yield();
      }
    })) << "round " << round;
    for (int t = 0; t < kThreads; ++t) {
      std::vector<int> expected(kPieces);
      for (int i = 0; i < kPieces; ++i) expected[static_cast<size_t>(i)] = i;
      ASSERT_EQ(seen[static_cast<size_t>(t)], expected) << "round " << round << ", thread " << t;
    }
  }
}

TEST_F(Queue, PlainWorkFromOtherThreadsWhileTicksRunComesAfterAllItsThreadQueuedBefore) {
  // Each thread starts two pieces of work at a time and hands over the one
  // started second first, with plain work after each: the outcomes of all
  // threads are reordered by the frames, over their budget, as they arrive.
  constexpr int kThreads = 4, kPieces = 48;
  for (int round = 0; round < 100; ++round) {
    std::vector<std::pair<int, int>> ran;  // main thread: (thread, piece)
    ASSERT_TRUE(queuedWhileTicksRun(kThreads, [&](int t) {
      uint64_t first = 0, second = 0;
      for (int i = 0; i < kPieces; ++i) {
        auto piece = [&ran, t, i] { ran.emplace_back(t, i); };
        if (i % 4 == 0) {
          first = rt().takeTicket();
          second = rt().takeTicket();
        }
        if (i % 4 == 0) rt().postDelivery(second, piece);
        else if (i % 4 == 2) rt().postDelivery(first, piece);
        else rt().post(piece);
        if (i % 8 == 0) std::this_thread::yield();
      }
    })) << "round " << round;
    ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kPieces)) << "round " << round;
    // Where each piece ran; a plain piece after every piece before it.
    std::vector<std::vector<size_t>> at(kThreads, std::vector<size_t>(kPieces, SIZE_MAX));
    for (size_t k = 0; k < ran.size(); ++k)
      at[static_cast<size_t>(ran[k].first)][static_cast<size_t>(ran[k].second)] = k;
    for (const auto& pieces : at)
      for (size_t k : pieces) ASSERT_NE(k, SIZE_MAX) << "round " << round << ": a piece never ran";
    for (size_t t = 0; t < kThreads; ++t)
      for (size_t i = 1; i < kPieces; i += 2)
        for (size_t j = 0; j < i; ++j)
          ASSERT_LT(at[t][j], at[t][i]) << "round " << round << ", thread " << t << ": piece " << j
                                        << " ran after plain piece " << i;
  }
}

}  // namespace
