// Content links and content events.
#include "publisher_fixture.hpp"

#include "publisher/cg.hpp"

namespace {

using publisher::CG;
using publisher::CommonEvent;
using Lines = std::vector<std::string>;

class CGTest : public pubtest::PublisherTest {
 protected:
  // Takes the URLs opened since the last call, so each check sees only pages opened after the
  // previous one. It also expects that each page was opened with an empty window name.
  std::vector<std::string> opened() {
    std::vector<std::string> out;
    for (const auto& u : rt().takeOpenedUrls()) {
      EXPECT_EQ(u.window, "") << "pages open in the runtime's default window";
      out.push_back(u.url);
    }
    return out;
  }
  /// Records every content event that reaches the stage.
  void listenOnStage() {
    // Puts one listener on the stage for each type in allTypes. A type not listed there would not
    // be recorded, so the list must cover every type the tested handlers send.
    for (const char* type : allTypes)
      rt().stage().addEventListener(type, rt::Listener::custom(this, 0, [this](rt::Event& e) {
        // If an event of another class arrives under one of these type names, the cast gives null
        // and ASSERT_NE ends only this listener call.
        auto* ce = dynamic_cast<CommonEvent*>(&e);
        ASSERT_NE(ce, nullptr);
        // These checks fix the form of the events CG's handlers dispatch: no data, no bubbling,
        // not cancelable.
        EXPECT_TRUE(ce->data().isNull());
        EXPECT_FALSE(ce->bubbles);
        EXPECT_FALSE(ce->cancelable);
        dispatched.push_back(e.type);
      }));
  }

  // Event types in arrival order. EventHandlersTraceAndDispatchOnTheStage clears it before each
  // handler, so each case sees only its own dispatches.
  std::vector<std::string> dispatched;
  // Eight types: the seven sent by the exit and game-phase handlers, plus the full-screen ad type.
  static constexpr const char* allTypes[] = {
      CommonEvent::contentevent_sys_exit,        CommonEvent::contentevent_introduction_begin,
      CommonEvent::contentevent_introduction_end, CommonEvent::contentevent_main_begin,
      CommonEvent::contentevent_main_end,        CommonEvent::contentevent_main_pause,
      CommonEvent::contentevent_main_resume,     CommonEvent::contentevent_admob_fullscreen_show};
};

// The rating page expected after init is given the code "zozarede". The address ends with that
// code.
const std::string kRatingPage = "https://play.google.com/store/apps/details?id=air.com.quenmark.tarlow.zozarede";

TEST_F(CGTest, InitWithTheApplicationCodeBuildsTheRatingPage) {
  start();
  CG::init(&rt().stage(), "zozarede");
  // A successful init traces nothing.
  EXPECT_TRUE(trace().empty());
  EXPECT_EQ(CG::s_stage, &rt().stage());
  EXPECT_TRUE(CG::cgInited);
  EXPECT_EQ(CG::urlStar, kRatingPage);
  // A second init with the same code must leave urlStar unchanged, which shows init assigns the
  // address rather than appending to it.
  CG::init(&rt().stage(), "zozarede");
  EXPECT_EQ(CG::urlStar, kRatingPage) << "a second init does not run two addresses together";

  // The star handler traces "star" and opens urlStar.
  CG::sys_star_handler();
  EXPECT_EQ(trace(), Lines{"star"});
  EXPECT_EQ(opened(), Lines{kRatingPage});
}

TEST_F(CGTest, EmptyCodeMakesTheRatingLinkFallBackToTheDeveloperPage) {
  start();
  // An empty code is traced as an error and leaves cgInited false and urlStar empty. The stage is
  // still stored in s_stage.
  CG::init(&rt().stage(), "");
  EXPECT_EQ(trace(), Lines{"appId is Error!"});
  EXPECT_EQ(CG::s_stage, &rt().stage());
  EXPECT_FALSE(CG::cgInited);
  EXPECT_EQ(CG::urlStar, "");

  // With urlStar empty, the star handler traces the fallback line. It then acts as the store
  // handler does: it traces "store" and opens the developer page.
  CG::sys_star_handler();
  EXPECT_EQ(trace(), (Lines{"star", "appid error will go to the store!", "store"}));
  EXPECT_EQ(opened(), Lines{"https://play.google.com/store/apps/developer?id=Quenmark"});
}

TEST_F(CGTest, NullStageIsReportedAndChangesNothing) {
  start();
  // A null stage is refused before anything is stored. s_stage stays null and no rating address is
  // built, even though the code is valid.
  CG::init(nullptr, "zozarede");
  EXPECT_EQ(trace(), Lines{"stage is Error!"});
  EXPECT_EQ(CG::s_stage, nullptr);
  EXPECT_FALSE(CG::cgInited);
  EXPECT_EQ(CG::urlStar, "");
  // With no stage the events go nowhere, and a level exit still goes on.
  EXPECT_NO_THROW(CG::ad_fullscreen_show_handler());
  // The handler still traces its line; dispatching with no stage does not throw.
  EXPECT_EQ(trace(), Lines{"contentevent_admob_fullscreen_show"});
}

TEST_F(CGTest, PageLinksTraceAndOpenTheirPage) {
  // Each case pairs a handler with the trace line it writes and the page it must open.
  struct Case {
    void (*handler)(rt::Event*);
    const char* trace;
    std::string url;
  };
  start();
  CG::init(&rt().stage(), "zozarede");
  const Case cases[] = {
      {&CG::sys_more_handler, "more", "http://www.quenmark.com/"},
      {&CG::sys_store_handler, "store", "https://play.google.com/store/apps/developer?id=Quenmark"},
      {&CG::sys_star_handler, "star", kRatingPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    // Handlers are called with nullptr, which checks that they work without an event.
    c.handler(nullptr);
    EXPECT_EQ(trace(), Lines{c.trace});
    EXPECT_EQ(opened(), Lines{c.url});
  }
}

TEST_F(CGTest, EventHandlersTraceAndDispatchOnTheStage) {
  struct Case {
    void (*handler)(rt::Event*);
    const char* trace;
    const char* type;
  };
  // Each case names a handler, its trace line and the one event type it must dispatch on the
  // stage.
  const Case cases[] = {
      {&CG::sys_exit_handler, "exit", CommonEvent::contentevent_sys_exit},
      {&CG::ad_fullscreen_show_handler, "contentevent_admob_fullscreen_show",
       CommonEvent::contentevent_admob_fullscreen_show},
      {&CG::common_introduction_begin_handler, "Game introduction start",
       CommonEvent::contentevent_introduction_begin},
      {&CG::common_introduction_end_handler, "Game introduction end", CommonEvent::contentevent_introduction_end},
      {&CG::common_main_begin_handler, "Game start", CommonEvent::contentevent_main_begin},
      {&CG::common_main_end_handler, "Game end", CommonEvent::contentevent_main_end},
      {&CG::common_main_pause_handler, "Game pause", CommonEvent::contentevent_main_pause},
      {&CG::common_main_resume_handler, "Game resume", CommonEvent::contentevent_main_resume},
  };
  start();
  CG::init(&rt().stage(), "zozarede");
  // Listening starts after init, so the listeners sit on the same stage that CG stored.
  listenOnStage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    dispatched.clear();
    c.handler(nullptr);
    EXPECT_EQ(trace(), Lines{c.trace});
    EXPECT_EQ(dispatched, Lines{c.type});
    // Handlers that dispatch events open no page.
    EXPECT_TRUE(opened().empty());
  }
  // Even the full-screen ad handler shows no interstitial here.
  EXPECT_EQ(rt::AdMob::state().interstitialsShown, 0) << "a level exit shows no ad";
}

TEST_F(CGTest, HandlersServeAsButtonListeners) {
  start();
  CG::init(&rt().stage(), "zozarede");
  // A CG handler is used directly as a mouse listener; its rt::Event* parameter receives the mouse
  // event.
  auto button = std::make_shared<rt::SimpleButton>();
  rt().stage().addChild(button);
  button->addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&CG::sys_more_handler));
  // Adding the same function-pointer listener twice registers it only once, so one press traces
  // "more" a single time.
  button->addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&CG::sys_more_handler));  // once only
  rt::MouseEvent down(rt::MouseEvent::MOUSE_DOWN);
  button->dispatchEvent(down);
  EXPECT_EQ(trace(), Lines{"more"});
  EXPECT_EQ(opened(), Lines{"http://www.quenmark.com/"});
  // A listener built from the same function compares equal, so one removal clears the only
  // registration.
  button->removeEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&CG::sys_more_handler));
  EXPECT_FALSE(button->hasEventListener(rt::MouseEvent::MOUSE_DOWN));
}

TEST(CommonEvent, EveryTypeNameIsItsConstantsName) {
// Turns each constant's name into a string and compares it with the constant's value, so every
// type string equals its identifier.
#define NAME_IS_VALUE(c) EXPECT_STREQ(CommonEvent::c, #c);
  NAME_IS_VALUE(contentevent_sys_exit)
  NAME_IS_VALUE(contentevent_introduction_begin)
  NAME_IS_VALUE(contentevent_introduction_end)
  NAME_IS_VALUE(contentevent_main_begin)
  NAME_IS_VALUE(contentevent_main_end)
  NAME_IS_VALUE(contentevent_main_pause)
  NAME_IS_VALUE(contentevent_main_resume)
  NAME_IS_VALUE(contentevent_vgamepad_show)
  NAME_IS_VALUE(contentevent_vgamepad_hide)
  NAME_IS_VALUE(contentevent_admob_show)
  NAME_IS_VALUE(contentevent_admob_hide)
  NAME_IS_VALUE(contentevent_admob_introduction_show)
  NAME_IS_VALUE(contentevent_admob_introduction_hide)
  NAME_IS_VALUE(contentevent_admob_static_show)
  NAME_IS_VALUE(contentevent_admob_static_hide)
  NAME_IS_VALUE(contentevent_admob_dynamic_show)
  NAME_IS_VALUE(contentevent_admob_dynamic_hide)
  NAME_IS_VALUE(contentevent_admob_big_show)
  NAME_IS_VALUE(contentevent_admob_big_hide)
  NAME_IS_VALUE(contentevent_admob_fullscreen_show)
#undef NAME_IS_VALUE
}

TEST(CommonEvent, CarriesItsData) {
  // Built with only a type, an event has null data.
  CommonEvent plain(CommonEvent::contentevent_main_begin);
  EXPECT_TRUE(plain.data().isNull());
  // The four-argument form takes data, bubbles and cancelable, in that order.
  CommonEvent withData(CommonEvent::contentevent_main_begin, rt::Value(3), true, true);
  EXPECT_EQ(withData.data().toInt(), 3);
  EXPECT_TRUE(withData.bubbles);
  EXPECT_TRUE(withData.cancelable);
}

}  // namespace
