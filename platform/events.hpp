#pragma once
// Events and the dispatcher. Listeners are comparable, so adding a registered
// listener again does nothing and removing one by an equal listener works.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace rt {

class EventDispatcher;
class DisplayObject;

class Event {
 public:
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* DEACTIVATE = "deactivate";
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* SOUND_COMPLETE = "soundComplete";
  static constexpr const char* IO_ERROR = "ioError";
  static constexpr const char* INIT = "init";

  enum Phase { CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type(std::move(type)), bubbles(bubbles), cancelable(cancelable) {}
  virtual ~Event() = default;

  std::string type;
  bool bubbles;
  bool cancelable;
  EventDispatcher* target = nullptr;
  EventDispatcher* currentTarget = nullptr;
  int eventPhase = AT_TARGET;
  bool propagationStopped = false;

  void stopPropagation() { propagationStopped = true; }
  /// The runtime's error text of an error event, empty otherwise.
  std::string text;
};

class MouseEvent : public Event {
 public:
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* MOUSE_MOVE = "mouseMove";
  static constexpr const char* CLICK = "click";
  static constexpr const char* ROLL_OVER = "rollOver";
  static constexpr const char* ROLL_OUT = "rollOut";

  MouseEvent(std::string type, bool bubbles = true) : Event(std::move(type), bubbles) {}
  double stageX = 0, stageY = 0, localX = 0, localY = 0;
  void updateAfterEvent() {}
};

/// A listener: a callable plus an identity. Two listeners made from the same
/// object and member function (or the same free function) are equal.
class Listener {
 public:
  Listener() = default;

  /// A bound member function taking Event& or a subclass of it.
  template <class C, class E>
  Listener(C* obj, void (C::*method)(E&)) {
    static_assert(std::is_base_of_v<Event, E>);
    fn_ = [obj, method](Event& e) {
      if constexpr (std::is_same_v<E, Event>) {
        (obj->*method)(e);
      } else {
        (obj->*method)(static_cast<E&>(e));
      }
    };
    setKey(obj, &typeid(C), &method, sizeof method);
  }

  /// A free function.
  Listener(void (*f)(Event&)) {
    fn_ = f;
    setKey(nullptr, nullptr, &f, sizeof f);
  }

  /// A callable with an explicit identity (owner pointer and tag).
  static Listener custom(const void* owner, int tag, std::function<void(Event&)> fn) {
    Listener l;
    l.fn_ = std::move(fn);
    l.setKey(owner, nullptr, &tag, sizeof tag);
    return l;
  }

  void operator()(Event& e) const { fn_(e); }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator==(const Listener& o) const {
    return obj_ == o.obj_ && type_ == o.type_ && keyLen_ == o.keyLen_ && std::memcmp(key_.data(), o.key_.data(), keyLen_) == 0;
  }

 private:
  void setKey(const void* obj, const std::type_info* type, const void* bytes, size_t n) {
    obj_ = obj;
    type_ = type;
    keyLen_ = n < key_.size() ? n : key_.size();
    std::memcpy(key_.data(), bytes, keyLen_);
  }
  std::function<void(Event&)> fn_;
  const void* obj_ = nullptr;
  const std::type_info* type_ = nullptr;
  std::array<unsigned char, 32> key_{};
  size_t keyLen_ = 0;
};

class EventDispatcher {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  virtual ~EventDispatcher();

  void addEventListener(const std::string& type, Listener listener, bool useCapture = false, int priority = 0,
                        bool useWeakReference = false);
  void removeEventListener(const std::string& type, const Listener& listener, bool useCapture = false);
  bool hasEventListener(const std::string& type) const;
  /// Dispatches on this object; display objects bubble along their ancestors.
  virtual bool dispatchEvent(Event& e);

  /// Number of registered listeners (all types), for the listener census.
  size_t listenerCount() const { return entries_.size(); }
  /// Which of the touch's own events (kPress, kRelease, kClick) have a
  /// listener here, as bits: what hasEventListener says of each, in one load.
  static constexpr unsigned kPress = 1, kRelease = 2, kClick = 4;
  unsigned touchListeners() const { return touchKinds_; }
  /// Types of the registered listeners, one per listener, in registration order.
  std::vector<std::string> listenerTypes() const;
  /// Whether the weak flag was given for this listener (kept, not acted on).
  bool isWeak(const std::string& type, const Listener& listener, bool useCapture = false) const;

  /// Runs this node's listeners of the event's type and phase (snapshot taken now).
  void invokeListeners(Event& e, bool capturePhase);

 private:
  struct Entry {
    std::string type;
    Listener listener;
    bool capture;
    int priority;
    bool weak;
    uint64_t seq;
  };
  /// Sets touchKinds_ anew from the entries (after one of `type` came or went).
  void countTouchKinds(const std::string& type);
  std::vector<Entry> entries_;
  uint64_t nextSeq_ = 0;
  unsigned touchKinds_ = 0;
};

/// Runs a listener, turning a thrown error into a trace line.
void invokeGuarded(const Listener& l, Event& e);

}  // namespace rt
