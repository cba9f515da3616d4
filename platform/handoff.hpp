#pragma once
// A piece of work done on another thread for an owner on the main thread that
// may give it up at any time: a download, a picture read and decoded. Its
// outcome reaches the owner only through the main thread's queue, and never
// once the owner has given the work up.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime.hpp"

namespace rt {

namespace detail {

/// From its making until its outcome is handed over or it is given up, the
/// work counts as the runtime's outstanding work (Runtime::hasPendingWork).
/// It takes its start ticket as it is made: its outcome is delivered in the
/// order the work started, among the outcomes that have arrived by the time
/// a frame runs (Runtime::postDelivery).
/// What the work still does after that and that changes the data folder
/// (a picture's file written after it was handed over or given up) holds an
/// rt::Outstanding of its own until it is done.
class Handoff {
 public:
  /// Main thread.
  explicit Handoff(Runtime& runtime);
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;

  /// Any thread: whether the owner has given the work up.
  bool abandoned() const;
  /// The working thread: queues `deliver` for the main thread as one of the
  /// next frame's deliveries (Runtime::postDelivery), unless the work was given
  /// up; whether it was queued.
  bool handOver(std::function<void()> deliver);
  /// Main thread: gives the work up. Nothing is handed over from now on; an
  /// outcome already queued is for the owner to drop. A runtime that has gone
  /// is not touched.
  void abandon();

 private:
  Runtime& runtime_;
  const uint64_t ticket_;
  Outstanding mark_;
  mutable std::mutex m_;     // guards the two below
  bool abandoned_ = false;
  bool handedOver_ = false;
};

/// What was thrown by such work, in a few words on one line ("out of memory"
/// for a failed allocation).
std::string whatWasThrown(std::exception_ptr thrown);

}  // namespace detail
}  // namespace rt
