// Work done elsewhere counts as the runtime's until its outcome is on the
// main thread's queue: a look that finds no work left (hasPendingWork, which
// a player script's frame waits on) never misses an outcome on its way. The
// work posts its outcome before it lets its mark go, and the look reads the
// marks before the queue; either the other way round leaves a moment in which
// the outcome is neither counted nor queued. Repeated, as a race between the
// working thread and the look.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "platform/handoff.hpp"

namespace {

class Outstanding : public demo::Fixture {};

TEST_F(Outstanding, ALookThatFindsNoWorkLeftFindsEveryOutcomeDelivered) {
  constexpr int kRounds = 3000;
  std::atomic<int> round{-1};
  std::atomic<bool> stop{false};
  std::vector<std::shared_ptr<rt::detail::Handoff>> handoffs(kRounds);
  int delivered = 0;  // main thread: outcomes run
  // The working thread hands each round's outcome over as soon as the main
  // thread has begun to look for it.
  std::thread worker([&] {
    for (int r = 0; r < kRounds; ++r) {
      while (round.load() < r)
        if (stop) return;
      handoffs[static_cast<size_t>(r)]->handOver([&delivered] { ++delivered; });
    }
  });
  int missed = 0;
  for (int r = 0; r < kRounds; ++r) {
    handoffs[static_cast<size_t>(r)] = std::make_shared<rt::detail::Handoff>(rt());
    round = r;
    // A script's frame: waits while work is pending, running what has come.
    while (rt().hasPendingWork()) rt().drainQueue();
    if (delivered == r + 1) continue;
    // Seen done before its outcome was queued: it is on its way still.
    ++missed;
    while (delivered != r + 1) rt().drainQueue();
  }
  stop = true;
  worker.join();
  EXPECT_EQ(missed, 0) << "of " << kRounds << " outcomes, these were missed by a look that found no work left";
}

TEST_F(Outstanding, WhatArrivesFromAnotherThreadWhileAFrameRunsWaitsForTheNextFrame) {
  // Work that a frame starts may finish before that frame ends: its outcome
  // (and what else it posts) comes at the next frame all the same, so that a
  // script's frames are the same however fast the work is. What the frame
  // itself queues comes in the frame, as ever.
  boot();
  bool delivered = false, posted = false, queuedHere = false;
  rt().setTimeout(
      [&] {
        std::thread elsewhere([&] {
          rt().postDelivery([&] { delivered = true; });
          rt().post([&] { posted = true; });
        });
        elsewhere.join();
        rt().postDelivery([&] { queuedHere = true; });
      },
      0);
  rt().tick();
  EXPECT_TRUE(queuedHere);
  EXPECT_FALSE(delivered);
  EXPECT_FALSE(posted);
  rt().tick();
  EXPECT_TRUE(delivered);
  EXPECT_TRUE(posted);
}

TEST_F(Outstanding, WhatArrivesFromAnotherThreadBetweenFramesComesAtTheNextFrame) {
  // The frame number another thread reads then is the last frame's: the
  // next frame holds back only what arrives while it runs, and delivers what
  // arrived while the last frame ran and what arrived since as one batch, in
  // the order their work started (what arrived since first, were it counted
  // apart).
  boot();
  for (int frame = 0; frame < 3; ++frame) {
    rt().tick();
    const uint64_t first = rt().takeTicket(), second = rt().takeTicket();
    std::vector<int> delivered;
    bool posted = false;
    rt().setTimeout([&] { std::thread([&] { rt().postDelivery(first, [&] { delivered.push_back(1); }); }).join(); },
                    0);
    rt().tick();
    EXPECT_TRUE(delivered.empty()) << frame;
    std::thread elsewhere([&] {
      rt().postDelivery(second, [&] { delivered.push_back(2); });
      rt().post([&] { posted = true; });
    });
    elsewhere.join();
    rt().tick();
    EXPECT_EQ(delivered, (std::vector<int>{1, 2})) << frame;
    EXPECT_TRUE(posted) << frame;
  }
}

TEST_F(Outstanding, AFrameDeliversWhatHasEndedInTheOrderItStartedAndNothingWaitsForWorkStillRunning) {
  // Five pieces of work start in order; the first never ends, the others end
  // on another thread in a shuffled order, two before a frame and two after.
  boot();
  uint64_t tickets[5];
  for (uint64_t& t : tickets) t = rt().takeTicket();
  std::vector<int> delivered;
  auto end = [&](std::initializer_list<int> which) {
    std::thread([&] {
      for (int i : which) rt().postDelivery(tickets[i], [&delivered, i] { delivered.push_back(i); });
    }).join();
  };
  end({4, 2});
  rt().tick();
  EXPECT_EQ(delivered, (std::vector<int>{2, 4}));
  end({3, 1});
  rt().tick();
  EXPECT_EQ(delivered, (std::vector<int>{2, 4, 1, 3}));
}

}  // namespace
