// The framework's forms that level 1 does not use, on a probe level that
// borrows level 1's frames and instances: moving the selection, the standard
// combination in both orders, a code wheel with its twin or a sound of its
// own, a wheel panel, a watcher that removes itself, and the navigation forms
// that call the clean-up in effect.
#include <gtest/gtest.h>

#include <functional>

#include "levels/framework/wheel_panel.hpp"
#include "levels/level01/clips.hpp"
#include "tests/support/harness.hpp"

namespace {

using Sounds = std::vector<std::string>;

class Probe : public levels::LevelBase {
 public:
  Probe() : LevelBase(1, 4) {
    slotHandlers<Probe>({&Probe::inv1, &Probe::inv2, &Probe::inv3, &Probe::inv4, &Probe::inv5});
    // Frame 4: a panel of two "wheels" (GOlv1fr8, GOlv1fr13) and a close
    // button (GOlv1fr11), opened by GOlv1fr4; the first wheel leads on.
    view(1, {step([this] { panel.hide(); }),
             on("GOlv1fr4", &Probe::openPanel),
             on("GOlv1fr11", &Probe::closePanel),
             on("GOlv1fr8", &Probe::onward)});
    // Frame 5: GOlv1fr4 turns the wheel LV1asi4 (4 symbols) and its twin
    // LV1asi5; the watcher waits for symbol 3; GOlv1fr13 runs the form a
    // test gives it.
    view(2, {on("GOlv1fr4", &Probe::turn), watch(&Probe::watcher), on("GOlv1fr13", &Probe::runForm)});
  }

  levels::WheelPanel panel{*this, {"GOlv1fr8", "GOlv1fr13"}, "GOlv1fr11"};
  bool solved = false;
  int acted = 0;
  std::function<void(Probe&)> form;

  std::string roomLabel() const override { return "lefkalv1"; }

  void inv1(rt::MouseEvent&) {
    if (!combine(2, 1)) standardSelect(1);
  }
  void inv2(rt::MouseEvent&) {
    if (!combine(1, 2)) standardSelect(2);
  }
  void inv3(rt::MouseEvent&) { standardSelect(3); }
  void inv4(rt::MouseEvent&) { standardSelect(4); }
  void inv5(rt::MouseEvent&) { standardSelect(5); }

  void openPanel(rt::MouseEvent&) { panel.open(); }
  void closePanel(rt::MouseEvent&) { panel.close(); }
  void onward(rt::MouseEvent&) { goHandler(1, "lv1fr2"); }
  void turn(rt::MouseEvent&) { codeWheel(asi(4), 4, &asi(5)); }
  void runForm(rt::MouseEvent&) { form(*this); }
  void watcher(rt::Event&) {
    if (!solved && asi(4).currentFrame() == 3) {
      ++acted;
      solved = true;
      play("safeDoor");
      unwatch(&Probe::watcher);
    }
  }

 protected:
  void resetState() override { solved = false; }
  void registerClasses(rt::Runtime& runtime) override {
    LevelBase::registerClasses(runtime);
    levels::level01::registerClasses(runtime);
  }
};

class Framework : public ::testing::Test {
 protected:
  Framework() : h(options()) {
    h.tick();
    EXPECT_EQ(h.touch("playBut"), rt::TouchResult::Ok);
    h.heard();
  }
  static escape_test::HarnessOptions options() {
    escape_test::HarnessOptions o;
    std::vector<std::unique_ptr<shell::Level>> levels;
    levels.push_back(std::make_unique<Probe>());
    o.levels = std::move(levels);
    return o;
  }
  Probe& probe() { return dynamic_cast<Probe&>(*h.mt().level(1)); }
  rt::MovieClip& clip(const std::string& path) { return *h.find<rt::MovieClip>(path); }
  rt::MovieClip& slot(int s) { return clip("LV1asi" + std::to_string(s)); }
  int light(int s) { return clip("LV1asi" + std::to_string(s) + ".LV1valgus" + std::to_string(s)).currentFrame(); }
  void touch(const std::string& path) { EXPECT_EQ(h.touch(path), rt::TouchResult::Ok) << path; }

  escape_test::GameHarness h;
};

TEST_F(Framework, SelectionMovesToAnotherItemAndSkipsUnselectableSlots) {
  slot(1).gotoAndStop(2);
  slot(3).gotoAndStop(3);
  slot(4).gotoAndStop(4);
  touch("LV1asi1");
  touch("LV1asi3");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "valikItem"}));
  EXPECT_EQ(light(3), 2);
  EXPECT_EQ(light(1), 1);
  touch("LV1asi4");  // used up
  touch("LV1asi5");  // empty
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(light(3), 2);
}

struct Order {
  int first, second;
};
void PrintTo(const Order& o, std::ostream* os) { *os << "slot " << o.first << " then " << o.second; }
class Combination : public Framework, public ::testing::WithParamInterface<Order> {};

// The combined item lands in the slot touched second; the other is used up;
// nothing stays selected; one sparkle shows over the receiving slot.
TEST_P(Combination, CombinesIntoTheSlotTouchedSecond) {
  const Order o = GetParam();
  slot(1).gotoAndStop(2);
  slot(2).gotoAndStop(2);
  touch("LV1asi" + std::to_string(o.first));
  h.heard();
  touch("LV1asi" + std::to_string(o.second));
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(o.first).currentFrame(), 4);
  EXPECT_EQ(slot(o.second).currentFrame(), 3);
  EXPECT_EQ(light(o.first), 1);
  EXPECT_EQ(light(o.second), 1);
  auto& bar = clip("LV1kogum");
  ASSERT_EQ(bar.numChildren(), 1u);
  EXPECT_EQ(bar.getChildAt(0).x, slot(o.second).x);
  // The combined item can be selected; the used-up one cannot.
  touch("LV1asi" + std::to_string(o.second));
  EXPECT_EQ(light(o.second), 2);
  touch("LV1asi" + std::to_string(o.first));
  EXPECT_EQ(light(o.second), 2);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, Combination, ::testing::Values(Order{1, 2}, Order{2, 1}));

TEST_F(Framework, AWheelPanelShowsAndHidesItsWheels) {
  EXPECT_FALSE(h.find("GOlv1fr8")->visible);
  EXPECT_FALSE(h.find("GOlv1fr11")->visible);
  EXPECT_NE(h.touch("GOlv1fr8"), rt::TouchResult::Ok);  // hidden wheels take no touches
  touch("GOlv1fr4");
  EXPECT_TRUE(h.find("GOlv1fr8")->visible && h.find("GOlv1fr13")->visible && h.find("GOlv1fr11")->visible);
  touch("GOlv1fr11");
  EXPECT_FALSE(h.find("GOlv1fr8")->visible || h.find("GOlv1fr13")->visible || h.find("GOlv1fr11")->visible);
  EXPECT_EQ(h.heard(), (Sounds{"selectah", "valikItemBC"}));
}

TEST_F(Framework, ACodeWheelStepsWithItsTwinAndTheWatcherActsOnce) {
  touch("GOlv1fr4");
  touch("GOlv1fr8");
  ASSERT_EQ(h.frame(), 5);
  const size_t stageWithWatcher = h.listenerCensus()["stage"];
  h.heard();

  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(h.runtime().touch("GOlv1fr4"), rt::TouchResult::Ok);
    frames.push_back(slot(4).currentFrame());
    EXPECT_EQ(slot(5).currentFrame(), slot(4).currentFrame());
    if (frames.back() == 3) {
      EXPECT_EQ(probe().acted, 0);  // not before the next tick
    }
    h.tick();
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 1, 2}));
  EXPECT_EQ(h.heard(), (Sounds{"swis", "swis", "safeDoor", "swis", "swis", "swis"}));
  // Back at symbol 3 later: the watcher has gone and does not act again.
  touch("GOlv1fr4");
  h.tick(2);
  EXPECT_EQ(slot(4).currentFrame(), 3);
  EXPECT_EQ(probe().acted, 1);
  EXPECT_EQ(h.listenerCensus()["stage"], stageWithWatcher - 1);
}

// A wheel that names its own sound plays it in place of swis.
TEST_F(Framework, ACodeWheelPlaysTheSoundItIsGiven) {
  touch("GOlv1fr4");
  touch("GOlv1fr8");
  probe().form = [](Probe& p) { p.codeWheel(p.asi(3), 4, nullptr, "liiguta"); };
  h.heard();
  std::vector<int> frames;
  for (int i = 0; i < 4; ++i) {
    touch("GOlv1fr13");
    frames.push_back(slot(3).currentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(h.heard(), Sounds(4, "liiguta"));
}

struct Form {
  const char* name;
  std::function<void(Probe&)> run;
  Sounds sounds;
  int frame;
};
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }
class NavigationForm : public Framework, public ::testing::WithParamInterface<Form> {};

// The forms without a view number call the clean-up in effect, once, after
// their sounds and before their one jump.
TEST_P(NavigationForm, CallsTheCleanUpInEffectThenJumps) {
  touch("GOlv1fr4");
  touch("GOlv1fr8");
  ASSERT_EQ(h.frame(), 5);
  probe().form = GetParam().run;
  h.heard();
  Sounds heardAtCleanUp;
  int cleanUps = 0;
  auto inEffect = h.mt().hetkePuhastus;
  h.mt().hetkePuhastus = [&] {
    ++cleanUps;
    heardAtCleanUp = h.heard();
    inEffect();
  };
  touch("GOlv1fr13");
  EXPECT_EQ(cleanUps, 1);
  EXPECT_EQ(heardAtCleanUp, GetParam().sounds);
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(h.frame(), GetParam().frame);
  EXPECT_EQ(probe().listenersOf(2), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NavigationForm,
    ::testing::Values(Form{"Go", [](Probe& p) { p.goHandler("lv1fr3"); }, {"walkPast"}, 6},
                      Form{"BackToTheRoomOfTheState", [](Probe& p) { p.backHandler(); }, {"walkBak"}, 4},
                      Form{"BackToARoomOfItsOwn", [](Probe& p) { p.backHandler("lv1fr3"); }, {"walkBak"}, 6},
                      Form{"UnlockedDoor", [](Probe& p) { p.unlockedDoorBackHandler("lv1fr3", "slideDoor"); },
                           {"walkBak", "slideDoor"}, 6},
                      Form{"MoveToALabel", [](Probe& p) { p.moveTo("keyPut", "lv1fr3"); }, {"keyPut"}, 6},
                      Form{"MoveOn", [](Probe& p) { p.moveNext("keyPut"); }, {"keyPut"}, 6},
                      Form{"MoveBack", [](Probe& p) { p.movePrev("keyPut"); }, {"keyPut"}, 4}),
    [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

}  // namespace
