/*
 * Keeps each dispatcher's list of listener entries and runs them. Adding skips a listener already
 * there for the same type and phase. Adding or removing refreshes a bitmask of press, release and
 * click listeners, and enterFrame listeners are registered with the current runtime, which removal
 * and the destructor undo. Dispatch runs the matching listeners in descending priority, each
 * guarded so that a thrown error becomes a trace line.
 */
#include "platform/events.hpp"

#include <algorithm>

#include "platform/errors.hpp"
#include "platform/runtime.hpp"

namespace rt {

EventDispatcher::~EventDispatcher() {
  // Runs whether or not enterFrame listeners remain, so the runtime never keeps a pointer to a
  // destroyed dispatcher.
  if (Runtime::hasCurrent()) Runtime::current().unregisterEnterFrame(this);
}

void EventDispatcher::addEventListener(const std::string& type, Listener listener, bool useCapture, int priority,
                                       bool useWeakReference) {
  // An empty listener is dropped, so it can never be called.
  if (!listener) return;
  for (const Entry& e : entries_)
    if (e.type == type && e.capture == useCapture && e.listener == listener) return;
  entries_.push_back(Entry{type, std::move(listener), useCapture, priority, useWeakReference, nextSeq_++});
  countTouchKinds(type);
  if (type == Event::ENTER_FRAME && Runtime::hasCurrent()) Runtime::current().registerEnterFrame(this);
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener, bool useCapture) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.type == type && e.capture == useCapture && e.listener == listener;
  });
  if (it == entries_.end()) return;
  entries_.erase(it);
  countTouchKinds(type);
  // Registration is dropped only when the last enterFrame listener of this object goes.
  if (type == Event::ENTER_FRAME && !hasEventListener(type) && Runtime::hasCurrent())
    Runtime::current().unregisterEnterFrame(this);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.type == type; });
}

namespace {
/// The touch's bit of an event type; 0 for every other type.
unsigned touchKind(const std::string& type) {
  if (type == MouseEvent::MOUSE_DOWN) return EventDispatcher::kPress;
  if (type == MouseEvent::MOUSE_UP) return EventDispatcher::kRelease;
  if (type == MouseEvent::CLICK) return EventDispatcher::kClick;
  return 0;
}
}  // namespace

void EventDispatcher::countTouchKinds(const std::string& type) {
  const unsigned kind = touchKind(type);
  if (kind == 0) return;
  // Clears the bit, then sets it again if any entry of this type remains; for example, with two
  // click listeners and one removed, bit 4 is cleared and set back.
  touchKinds_ &= ~kind;
  for (const Entry& e : entries_)
    if (e.type == type) {
      touchKinds_ |= kind;
      return;
    }
}

std::vector<std::string> EventDispatcher::listenerTypes() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.type);
  return out;
}

bool EventDispatcher::isWeak(const std::string& type, const Listener& listener, bool useCapture) const {
  for (const Entry& e : entries_)
    if (e.type == type && e.capture == useCapture && e.listener == listener) return e.weak;
  return false;
}

void invokeGuarded(const Listener& l, Event& e) {
  try {
    l(e);
  } catch (const Error& err) {
    if (Runtime::hasCurrent()) Runtime::current().trace(err.what());
  } catch (const std::exception& err) {
    if (Runtime::hasCurrent()) Runtime::current().trace(std::string("Error: ") + err.what());
  }
}

void EventDispatcher::invokeListeners(Event& e, bool capturePhase) {
  // The list is taken now: a listener removed by an earlier one still runs.
  const Entry* only = nullptr;
  size_t matches = 0;
  for (const Entry& en : entries_)
    if (en.type == e.type && en.capture == capturePhase) {
      only = &en;
      ++matches;
    }
  if (matches == 0) return;
  e.currentTarget = this;
  if (matches == 1) {
    // Copied before the call, so a listener that removes itself does not destroy the function
    // while it runs.
    Listener l = only->listener;
    invokeGuarded(l, e);
    return;
  }
  std::vector<const Entry*> sorted;
  sorted.reserve(matches);
  for (const Entry& en : entries_)
    if (en.type == e.type && en.capture == capturePhase) sorted.push_back(&en);
  // Stable, so equal priorities keep registration order: priorities 0, 5, 0 run as 5, then the
  // first 0, then the second.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry* a, const Entry* b) { return a->priority > b->priority; });
  // Copies are taken because a listener may add or remove entries, which would invalidate the
  // pointers in sorted.
  std::vector<Listener> run;
  run.reserve(matches);
  for (const Entry* en : sorted) run.push_back(en->listener);
  for (const Listener& l : run) {
    // Reset on each call because an earlier listener may have changed it.
    e.currentTarget = this;
    invokeGuarded(l, e);
  }
}

bool EventDispatcher::dispatchEvent(Event& e) {
  // The base dispatcher only runs the target's own non-capture listeners and always returns true.
  e.target = this;
  e.eventPhase = Event::AT_TARGET;
  invokeListeners(e, false);
  return true;
}

}  // namespace rt
