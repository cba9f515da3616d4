/*
 * Tests rt::EventDispatcher's rules on listener identity, order and removal, and the fixture's
 * touch and pointer commands on a document started with boot(). Small listener structs wrap member
 * functions in rt::Listener, which treats the same object and method as one listener. Each
 * listener appends to a log vector owned by its test, and every test compares that log with an
 * expected order. Instance names such as btn, box.inner and hiddenBtn come from the fixture's
 * document.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

// Appends its tag on each call; onMouse adds "!" so two methods on the same object can be told
// apart, and boom throws so error handling can be checked.
struct Recorder {
  std::vector<std::string>* log;
  std::string tag;
  void on(rt::Event&) { log->push_back(tag); }
  void onMouse(rt::MouseEvent&) { log->push_back(tag + "!"); }
  void boom(rt::Event&) { throw rt::TypeError("boom"); }
};

class Events : public demo::Fixture {};

// After the duplicate is ignored, four entries remain: a.on, a.onMouse, b.on and a.on with capture
// set. Removing b.on leaves three; a removal that matches nothing, or uses type "y", changes
// nothing.
TEST_F(Events, ListenersAreComparableAndDuplicatesIgnored) {
  std::vector<std::string> log;
  Recorder a{&log, "a"}, b{&log, "b"};
  rt::EventDispatcher d;
  d.addEventListener("x", rt::Listener(&a, &Recorder::on));
  d.addEventListener("x", rt::Listener(&a, &Recorder::on));  // same object and method: ignored
  d.addEventListener("x", rt::Listener(&a, &Recorder::onMouse));
  d.addEventListener("x", rt::Listener(&b, &Recorder::on));
  d.addEventListener("x", rt::Listener(&a, &Recorder::on), true);  // capture flag makes another entry
  EXPECT_EQ(d.listenerCount(), 4u);
  d.removeEventListener("x", rt::Listener(&b, &Recorder::on));
  d.removeEventListener("x", rt::Listener(&b, &Recorder::on));  // absent: ignored
  d.removeEventListener("y", rt::Listener(&a, &Recorder::on));
  EXPECT_EQ(d.listenerCount(), 3u);
  rt::MouseEvent e("x");
  d.dispatchEvent(e);
  // A single "a" in the log means the capture-flagged copy does not run when the event is
  // dispatched on d itself.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a!"}));
}

TEST_F(Events, PriorityThenRegistrationOrder) {
  std::vector<std::string> log;
  Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
  rt::EventDispatcher d;
  d.addEventListener("x", rt::Listener(&a, &Recorder::on), false, 0);
  d.addEventListener("x", rt::Listener(&b, &Recorder::on), false, 5);
  d.addEventListener("x", rt::Listener(&c, &Recorder::on), false, 0);
  rt::Event e("x");
  d.dispatchEvent(e);
  // The higher priority runs first; equal priorities keep registration order.
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

// A listener removed by an earlier listener of the same node still runs; one
// removed from a node the event has not reached yet does not.
struct Remover {
  rt::EventDispatcher* node;
  std::vector<std::string>* log;
  Recorder* victim;
  std::string type;
  // Logs first, then removes the victim from node for this type while dispatch is under way.
  void on(rt::Event&) {
    log->push_back("remover");
    node->removeEventListener(type, rt::Listener(victim, &Recorder::on));
  }
};

// r1 removes sameNode from btn, yet sameNode still runs because it belongs to the node being
// dispatched. r2 removes stageL from the stage before the bubbling event arrives there, so stageL
// never logs.
TEST_F(Events, RemovalDuringDispatch) {
  auto doc = boot();
  std::vector<std::string> log;
  Recorder sameNode{&log, "same-node"}, stageL{&log, "stage"};
  auto& btn = doc->child("btn");
  Remover r1{&btn, &log, &sameNode, rt::MouseEvent::MOUSE_DOWN};
  Remover r2{&rt().stage(), &log, &stageL, rt::MouseEvent::MOUSE_DOWN};
  btn.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&r1, &Remover::on));
  btn.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&sameNode, &Recorder::on));
  btn.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&r2, &Remover::on));
  rt().stage().addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&stageL, &Recorder::on));
  EXPECT_EQ(rt().touch("btn"), rt::TouchResult::Ok);
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "same-node", "remover"}));
}

// The path is fixed when dispatch starts: the event reaches the stage even
// after the target's handler moved the timeline and the target left.
struct Jumper {
  rt::MovieClip* doc;
  // Moving the timeline to "end" takes btn off the display list during its own mouseDown handler.
  void on(rt::MouseEvent&) { doc->gotoAndStop("end"); }
};

TEST_F(Events, BubblingReachesTheStageAfterTheTargetLeft) {
  auto doc = boot();
  std::vector<std::string> log;
  Jumper j{doc.get()};
  Recorder stageL{&log, "stage"}, rootL{&log, "root"};
  doc->child("btn").addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&j, &Jumper::on));
  doc->addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&rootL, &Recorder::on));
  rt().stage().addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&stageL, &Recorder::on));
  EXPECT_EQ(rt().touch("btn"), rt::TouchResult::Ok);
  // Frame 5 with no btn confirms that the target really left before bubbling went on.
  EXPECT_EQ(doc->currentFrame(), 5);
  EXPECT_EQ(doc->getChildByName("btn"), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"root", "stage"}));
}

TEST_F(Events, AThrowingListenerIsTracedAndTheNextOneRuns) {
  auto doc = boot();
  std::vector<std::string> log;
  Recorder bad{&log, "bad"}, good{&log, "good"};
  auto& btn = doc->child("btn");
  btn.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&bad, &Recorder::boom));
  btn.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&good, &Recorder::on));
  // Empties any earlier trace, so exactly the lines from this touch are counted.
  rt().takeTrace();
  EXPECT_EQ(rt().touch("btn"), rt::TouchResult::Ok);
  EXPECT_EQ(log, (std::vector<std::string>{"good"}));
  auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("TypeError: Error #1009"), std::string::npos);
}

TEST_F(Events, TouchOrderAndPosition) {
  auto doc = boot();
  std::vector<std::string> log;
  struct Seen {
    std::vector<std::string>* log;
    void on(rt::MouseEvent& e) {
      // int() truncates the stage coordinates for the log.
      log->push_back(e.type + "@" + std::to_string(int(e.stageX)) + "," + std::to_string(int(e.stageY)));
    }
  } seen{&log};
  auto& inner = doc->child<rt::MovieClip>("box").child("inner");
  for (auto t : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_UP, rt::MouseEvent::CLICK})
    inner.addEventListener(t, rt::Listener(&seen, &decltype(seen)::on));
  EXPECT_EQ(rt().touch("box.inner"), rt::TouchResult::Ok);
  // One touch dispatches down, up and click in that order, all at the same stage point.
  EXPECT_EQ(log, (std::vector<std::string>{"mouseDown@110,110", "mouseUp@110,110", "click@110,110"}));
}

TEST_F(Events, OnlyVisibleMouseEnabledInstancesTakeTouches) {
  auto doc = boot();
  EXPECT_EQ(rt().touch("hiddenBtn"), rt::TouchResult::Hidden);
  EXPECT_EQ(rt().touch("deafBtn"), rt::TouchResult::NotTouchable);
  EXPECT_EQ(rt().touch("nothing"), rt::TouchResult::NotFound);
  EXPECT_EQ(rt().touch("late"), rt::TouchResult::NotFound);  // not on frame 1
  // A clip with no listeners can still take a touch.
  EXPECT_EQ(rt().touch("keep"), rt::TouchResult::Ok);         // clips take touches
  auto& box = doc->child<rt::MovieClip>("box");
  box.mouseChildren = false;
  // Turning off mouseChildren on the parent, or hiding the parent, blocks a child that is itself
  // visible and touchable.
  EXPECT_EQ(rt().touch("box.inner"), rt::TouchResult::NotTouchable);
  box.mouseChildren = true;
  box.visible = false;
  EXPECT_EQ(rt().touch("box.inner"), rt::TouchResult::Hidden);
}

TEST_F(Events, StagePointerCommandsSkipHitTesting) {
  auto doc = boot();
  std::vector<std::string> log;
  Recorder btnL{&log, "btn"};
  struct Seen {
    std::vector<std::string>* log;
    void on(rt::MouseEvent& e) { log->push_back(e.type); }
  } seen{&log};
  doc->child("btn").addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&btnL, &Recorder::on));
  for (auto t : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_MOVE, rt::MouseEvent::MOUSE_UP,
                 rt::MouseEvent::ROLL_OUT, rt::MouseEvent::ROLL_OVER})
    rt().stage().addEventListener(t, rt::Listener(&seen, &decltype(seen)::on));
  // The button has a listener at this point, but "btn" never appears in the log: these commands go
  // straight to the stage.
  rt().pointerDown(20, 30);  // over the button
  rt().pointerMove(25, 35);
  rt().pointerUp();
  rt().pointerOut();
  rt().pointerOver();
  EXPECT_EQ(log, (std::vector<std::string>{"mouseDown", "mouseMove", "mouseUp", "rollOut", "rollOver"}));
  // mouseX follows the last move, not the press.
  EXPECT_EQ(rt().stage().mouseX, 25);
}

}  // namespace

namespace {
class TouchRelease : public demo::Fixture {};

// A press that takes its object off the screen still ends: the lift reaches
// the stage, and no click follows.
TEST_F(TouchRelease, ALiftAfterThePressLeftTheScreenGoesToTheStage) {
  auto doc = boot();
  std::vector<std::string> log;
  Jumper j{doc.get()};
  struct Seen {
    std::vector<std::string>* log;
    // "@stage" marks events whose target is the stage itself rather than a bubbled child.
    void on(rt::MouseEvent& e) { log->push_back(e.type + (e.target == e.currentTarget ? "@stage" : "")); }
  } seen{&log};
  doc->child("btn").addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(&j, &Jumper::on));
  for (auto t : {rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_UP, rt::MouseEvent::CLICK})
    rt().stage().addEventListener(t, rt::Listener(&seen, &decltype(seen)::on));
  EXPECT_EQ(rt().touch("btn"), rt::TouchResult::Ok);
  EXPECT_EQ(log, (std::vector<std::string>{"mouseDown", "mouseUp@stage"}));
}
}  // namespace
