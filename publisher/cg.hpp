#pragma once
// CG: the publisher's content glue. Keeps the stage and the store and web
// addresses, opens those pages for the game's system buttons, and announces
// game moments as content events dispatched on the stage.
//
// Every handler can be called directly (with no event or a null one) or
// registered as a listener: `rt::Listener(&CG::sys_more_handler)` picks the
// overload taking `rt::Event&`. None of them reads the event.
#include <string>

#include "platform/display.hpp"
#include "platform/events.hpp"
#include "platform/value.hpp"

namespace publisher {

/// An event with a type and an optional data object.
class BaseEvent : public rt::Event {
 public:
  explicit BaseEvent(const std::string& type, rt::Value data = rt::Value::null(), bool bubbles = false,
                     bool cancelable = false)
      : rt::Event(type, bubbles, cancelable) {
    _data = std::move(data);
  }
  const rt::Value& data() const { return _data; }

 private:
  rt::Value _data = rt::Value::null();
};

/// The content events; each type name equals its constant's name.
class CommonEvent : public BaseEvent {
 public:
  using BaseEvent::BaseEvent;

  static constexpr const char* contentevent_sys_exit = "contentevent_sys_exit";
  static constexpr const char* contentevent_introduction_begin = "contentevent_introduction_begin";
  static constexpr const char* contentevent_introduction_end = "contentevent_introduction_end";
  static constexpr const char* contentevent_main_begin = "contentevent_main_begin";
  static constexpr const char* contentevent_main_end = "contentevent_main_end";
  static constexpr const char* contentevent_main_pause = "contentevent_main_pause";
  static constexpr const char* contentevent_main_resume = "contentevent_main_resume";
  static constexpr const char* contentevent_vgamepad_show = "contentevent_vgamepad_show";
  static constexpr const char* contentevent_vgamepad_hide = "contentevent_vgamepad_hide";
  static constexpr const char* contentevent_admob_show = "contentevent_admob_show";
  static constexpr const char* contentevent_admob_hide = "contentevent_admob_hide";
  static constexpr const char* contentevent_admob_introduction_show = "contentevent_admob_introduction_show";
  static constexpr const char* contentevent_admob_introduction_hide = "contentevent_admob_introduction_hide";
  static constexpr const char* contentevent_admob_static_show = "contentevent_admob_static_show";
  static constexpr const char* contentevent_admob_static_hide = "contentevent_admob_static_hide";
  static constexpr const char* contentevent_admob_dynamic_show = "contentevent_admob_dynamic_show";
  static constexpr const char* contentevent_admob_dynamic_hide = "contentevent_admob_dynamic_hide";
  static constexpr const char* contentevent_admob_big_show = "contentevent_admob_big_show";
  static constexpr const char* contentevent_admob_big_hide = "contentevent_admob_big_hide";
  static constexpr const char* contentevent_admob_fullscreen_show = "contentevent_admob_fullscreen_show";
};

class CG {
 public:
  CG() = delete;

  /// The stage the content events go to; set by init.
  static rt::Stage* s_stage;
  /// The publisher's developer page on the Android store.
  static std::string urlStore;
  /// This game's details page on the Android store, built by init.
  static std::string urlStar;
  /// The publisher's web site.
  static std::string urlMore;
  /// init received a usable application code.
  static bool cgInited;

  /// Keeps the stage and builds the rating page from the application code.
  static void init(rt::Stage* stage, const std::string& appId);

  static void sys_exit_handler(rt::Event* e = nullptr);
  static void sys_exit_handler(rt::Event& e) { sys_exit_handler(&e); }
  static void sys_more_handler(rt::Event* e = nullptr);
  static void sys_more_handler(rt::Event& e) { sys_more_handler(&e); }
  static void sys_store_handler(rt::Event* e = nullptr);
  static void sys_store_handler(rt::Event& e) { sys_store_handler(&e); }
  static void sys_star_handler(rt::Event* e = nullptr);
  static void sys_star_handler(rt::Event& e) { sys_star_handler(&e); }
  static void ad_fullscreen_show_handler(rt::Event* e = nullptr);
  static void ad_fullscreen_show_handler(rt::Event& e) { ad_fullscreen_show_handler(&e); }
  static void common_introduction_begin_handler(rt::Event* e = nullptr);
  static void common_introduction_begin_handler(rt::Event& e) { common_introduction_begin_handler(&e); }
  static void common_introduction_end_handler(rt::Event* e = nullptr);
  static void common_introduction_end_handler(rt::Event& e) { common_introduction_end_handler(&e); }
  static void common_main_begin_handler(rt::Event* e = nullptr);
  static void common_main_begin_handler(rt::Event& e) { common_main_begin_handler(&e); }
  static void common_main_end_handler(rt::Event* e = nullptr);
  static void common_main_end_handler(rt::Event& e) { common_main_end_handler(&e); }
  static void common_main_pause_handler(rt::Event* e = nullptr);
  static void common_main_pause_handler(rt::Event& e) { common_main_pause_handler(&e); }
  static void common_main_resume_handler(rt::Event* e = nullptr);
  static void common_main_resume_handler(rt::Event& e) { common_main_resume_handler(&e); }

 private:
  static void dispatch(const char* type);
  static void open(const std::string& url);
};

}  // namespace publisher
