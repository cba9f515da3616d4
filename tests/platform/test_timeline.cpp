#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

class Timeline : public demo::Fixture {};

TEST_F(Timeline, KeepsWhatSpansBothFramesAndRecreatesWhatEnters) {
  auto doc = boot();
  // Hold the objects, so that a new one cannot take a freed one's address.
  auto keepHeld = doc->getChildByName("keep")->shared_from_this();
  auto twiceHeld = doc->getChildByName("twice")->shared_from_this();
  auto* keep = keepHeld.get();
  auto* twice = twiceHeld.get();
  auto& keepClip = static_cast<rt::MovieClip&>(*keep);
  keepClip.gotoAndStop(3);
  keep->visible = false;
  keep->x = 77;
  static_cast<rt::MovieClip*>(twice)->gotoAndStop(2);

  doc->gotoAndStop(2);
  EXPECT_EQ(doc->getChildByName("keep"), keep);  // same object, same state
  EXPECT_EQ(keepClip.currentFrame(), 3);
  EXPECT_FALSE(keep->visible);
  EXPECT_EQ(keep->x, 77);
  EXPECT_EQ(doc->getChildByName("twice"), twice);

  doc->gotoAndStop("middle");  // frame 3: "twice" enters its second span
  auto* twice2 = doc->getChildByName("twice");
  ASSERT_NE(twice2, nullptr);
  EXPECT_NE(twice2, twice);
  EXPECT_EQ(static_cast<rt::MovieClip*>(twice2)->currentFrame(), 1);
  EXPECT_NE(doc->getChildByName("late"), nullptr);

  doc->gotoAndStop(5);  // keep, twice and btn leave
  EXPECT_EQ(doc->getChildByName("keep"), nullptr);
  EXPECT_EQ(doc->getChildByName("btn"), nullptr);

  doc->gotoAndStop(1);  // keep comes back anew: frame 1, visible, authored place
  auto* again = doc->getChildByName("keep");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, keep);
  EXPECT_TRUE(again->visible);
  EXPECT_EQ(again->x, 0);
  EXPECT_EQ(static_cast<rt::MovieClip*>(again)->currentFrame(), 1);
}

TEST_F(Timeline, StackingFollowsTheAuthoredOrder) {
  auto doc = boot();
  doc->gotoAndStop(5);
  doc->gotoAndStop(1);
  std::vector<std::string> names;
  for (auto& c : doc->children()) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"btn", "keep", "twice", "hiddenBtn", "deafBtn", "box", "spin", "txt"}));
}

TEST_F(Timeline, FrameScriptsRunOncePerEntry) {
  auto doc = boot();
  EXPECT_EQ(doc->entries, (std::vector<int>{1}));
  doc->gotoAndStop(3);
  doc->gotoAndStop(3);  // already there: no entry
  doc->nextFrame();
  doc->prevFrame();
  doc->gotoAndStop("start");
  doc->prevFrame();  // at frame 1: stays
  EXPECT_EQ(doc->entries, (std::vector<int>{1, 3, 4, 3, 1}));
}

TEST_F(Timeline, LabelsAndErrors) {
  auto doc = boot();
  doc->gotoAndStop(4);
  EXPECT_EQ(doc->currentLabel(), "middle");
  EXPECT_EQ(doc->currentFrameLabel(), "");
  EXPECT_EQ(doc->frameText(), "the middle run");
  EXPECT_THROW(doc->gotoAndStop("nowhere"), rt::ArgumentError);
  EXPECT_EQ(doc->currentFrame(), 4);
  EXPECT_THROW(doc->child("nowhere"), rt::TypeError);
  doc->gotoAndStop(99);  // clamped to the last frame
  EXPECT_EQ(doc->currentFrame(), 6);
}

TEST_F(Timeline, APlayingClipAdvancesPerTickAndStopsOnItsScript) {
  auto doc = boot();
  auto& spin = doc->child<rt::MovieClip>("spin");
  EXPECT_TRUE(spin.isPlaying());
  EXPECT_EQ(spin.className, "Spinner");
  rt().tick();
  EXPECT_EQ(spin.currentFrame(), 2);
  rt().tick(5);
  EXPECT_EQ(spin.currentFrame(), 4);
  EXPECT_FALSE(spin.isPlaying());
  EXPECT_EQ(spin.frameText(), "resting");
  spin.gotoAndPlay(5);
  rt().tick(2);  // 6, then wraps to 1
  EXPECT_EQ(spin.currentFrame(), 1);
  // Clips without "plays" stand still.
  rt().tick(3);
  EXPECT_EQ(doc->child<rt::MovieClip>("keep").currentFrame(), 1);
}

TEST_F(Timeline, ClipsMadeByCodeBindToTheirClassSymbol) {
  boot();
  auto s = std::make_shared<demo::Spinner>();
  EXPECT_EQ(s->totalFrames(), 6);
  EXPECT_TRUE(s->isPlaying());
  rt().stage().addChild(s);
  rt().tick(5);
  EXPECT_EQ(s->currentFrame(), 4);
}

TEST_F(Timeline, TextFieldsStartWithTheirAuthoredText) {
  auto doc = boot();
  EXPECT_EQ(doc->child<rt::TextField>("txt").text, "hello");
  EXPECT_EQ(doc->child("btn").description, "a button");
  EXPECT_EQ(doc->child("btn").path(), "btn");
  EXPECT_EQ(doc->child<rt::MovieClip>("box").child("inner").path(), "box.inner");
}

}  // namespace

namespace {
// A library class may change what the movie placed: its constructor runs
// after the placement is applied.
class Shy : public rt::MovieClip {
 public:
  Shy() { visible = false; }
};

TEST_F(Timeline, AClassConstructorSeesItsPlacementAndMayChangeIt) {
  rt().registerClass("Spinner", [] { return std::make_shared<Shy>(); });
  auto doc = boot();
  auto& spin = doc->child("spin");
  EXPECT_EQ(spin.name, "spin");
  EXPECT_FALSE(spin.visible);
  EXPECT_EQ(static_cast<rt::MovieClip&>(spin).totalFrames(), 6);
}
}  // namespace

namespace {
// A failing frame script of a playing clip is reported; the frame goes on.
class Faulty : public rt::MovieClip {
 public:
  Faulty() : rt::MovieClip("Spinner") {
    addFrameScript(0, [this] { sawParent = parent() != nullptr; });
    addFrameScript(2, [] { throw rt::TypeError("broken script"); });
  }
  bool sawParent = false;
};

TEST_F(Timeline, AFailingFrameScriptIsTracedAndTheTickGoesOn) {
  rt().registerClass("Spinner", [] { return std::make_shared<Faulty>(); });
  auto doc = boot();
  auto& spin = doc->child<Faulty>("spin");
  EXPECT_TRUE(spin.sawParent);  // a placed clip's first script runs where it stands
  bool timerRan = false;
  rt().setTimeout([&] { timerRan = true; }, 0);
  rt().takeTrace();
  rt().tick(2);  // frame 3's script throws
  EXPECT_EQ(spin.currentFrame(), 3);
  EXPECT_TRUE(timerRan);
  auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("broken script"), std::string::npos);
}

TEST_F(Timeline, TheManualClockCountsWholeFrames) {
  boot();
  bool fired = false;
  rt().setTimeout([&] { fired = true; }, 500);
  rt().tick(14);
  EXPECT_FALSE(fired);
  rt().tick();  // 15 frames at 30 per second: exactly 500 ms
  EXPECT_TRUE(fired);
  EXPECT_EQ(rt().now(), 500);
  rt().stage().frameRate = 1;
  rt().tick(2);
  EXPECT_EQ(rt().now(), 2500);
}
}  // namespace
