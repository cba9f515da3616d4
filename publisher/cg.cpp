/*
 * Keeps the stage and page addresses in statics, turns the system buttons into page openings, and
 * turns game moments into CommonEvents dispatched on the stage. init must run first for the events
 * to reach the stage and for the rating page to exist; until then the rating handler uses the
 * developer page instead.
 */
#include "publisher/cg.hpp"

#include "platform/runtime.hpp"
#include "publisher/settings.hpp"

namespace publisher {

rt::Stage* CG::s_stage = nullptr;
// Set when the statics are initialized, from the settings; resetStatics restores the same values.
std::string CG::urlStore = settings().developerPage();
std::string CG::urlStar;
std::string CG::urlMore = settings().urlMore;
bool CG::cgInited = false;

void CG::init(rt::Stage* stage, const std::string& appId) {
  if (!stage) {
    rt::trace("stage is Error!");
    return;
  }
  s_stage = stage;
  // The stage is kept even when the code is empty; cgInited then stays false, so sys_star_handler
  // opens the developer page instead.
  if (appId.empty()) {
    rt::trace("appId is Error!");
    return;
  }
  // Built afresh, so a second init cannot run two addresses together.
  urlStar = settings().detailsPagePrefix() + appId;
  cgInited = true;
}

void CG::dispatch(const char* type) {
  // Nothing listens to the content events; without a stage there is nowhere
  // to announce them, and the caller (a level exit among them) goes on.
  if (!s_stage) return;
  // The event carries no data, does not bubble and cannot be cancelled.
  CommonEvent e(type);
  s_stage->dispatchEvent(e);
}

void CG::open(const std::string& url) { rt::Runtime::current().openUrl(url, ""); }

void CG::sys_exit_handler(rt::Event*) {
  rt::trace("exit");
  dispatch(CommonEvent::contentevent_sys_exit);
}

void CG::sys_more_handler(rt::Event*) {
  rt::trace("more");
  open(urlMore);
}

void CG::sys_store_handler(rt::Event*) {
  rt::trace("store");
  open(urlStore);
}

void CG::sys_star_handler(rt::Event*) {
  rt::trace("star");
  // Before a successful init urlStar is empty, so the store page stands in for it.
  if (cgInited) {
    open(urlStar);
  } else {
    rt::trace("appid error will go to the store!");
    sys_store_handler(nullptr);
  }
}

void CG::ad_fullscreen_show_handler(rt::Event*) {
  rt::trace("contentevent_admob_fullscreen_show");
  dispatch(CommonEvent::contentevent_admob_fullscreen_show);
}

void CG::common_introduction_begin_handler(rt::Event*) {
  rt::trace("Game introduction start");
  dispatch(CommonEvent::contentevent_introduction_begin);
}

void CG::common_introduction_end_handler(rt::Event*) {
  rt::trace("Game introduction end");
  dispatch(CommonEvent::contentevent_introduction_end);
}

void CG::common_main_begin_handler(rt::Event*) {
  rt::trace("Game start");
  dispatch(CommonEvent::contentevent_main_begin);
}

void CG::common_main_end_handler(rt::Event*) {
  rt::trace("Game end");
  dispatch(CommonEvent::contentevent_main_end);
}

void CG::common_main_pause_handler(rt::Event*) {
  rt::trace("Game pause");
  dispatch(CommonEvent::contentevent_main_pause);
}

void CG::common_main_resume_handler(rt::Event*) {
  rt::trace("Game resume");
  dispatch(CommonEvent::contentevent_main_resume);
}

}  // namespace publisher
