// The main thread's queue: a tick delivers at most kDeliveriesPerFrame
// outcomes of work done elsewhere, in order, and the plain work queued before
// the first outcome over that budget runs in the same tick; work posted from
// other threads while ticks run is run once each, in its thread's order.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"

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
  std::vector<std::string> ran_;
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

TEST_F(Queue, WorkPostedFromOtherThreadsWhileTicksRunRunsOnceEachInItsThreadsOrder) {
  constexpr int kThreads = 4, kPieces = 50;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        ++started;
        while (started < kThreads) std::this_thread::yield();
        for (int i = 0; i < kPieces; ++i) {
          auto piece = [&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); };
          if (i % 2) rt().postDelivery(piece);
          else rt().post(piece);
          if (i % 8 == 0) std::this_thread::yield();
        }
      });
    // Ticks run while the threads post.
    while (started < kThreads) std::this_thread::yield();
    for (int i = 0; i < 20; ++i) rt().tick();
    for (auto& t : threads) t.join();
    for (int i = 0; i < 100 && rt().hasPendingWork(); ++i) rt().tick();
    ASSERT_FALSE(rt().hasPendingWork()) << "round " << round;
    for (int t = 0; t < kThreads; ++t) {
      std::vector<int> expected(kPieces);
      for (int i = 0; i < kPieces; ++i) expected[static_cast<size_t>(i)] = i;
      ASSERT_EQ(seen[static_cast<size_t>(t)], expected) << "round " << round << ", thread " << t;
    }
  }
}

}  // namespace
