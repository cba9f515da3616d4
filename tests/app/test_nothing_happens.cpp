// Whether a touch did anything: a touch that changes what the screen shows
// (a text, a frame, what is shown or hidden, where and how it stands, what
// takes touches, the inventory, the options panel, the banner) or what is
// stored is never told as "nothing happens"; a touch that changes nothing the
// player can see or keep is.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.hpp"
#include "platform/admob.hpp"
#include "platform/bitmap.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/main_timeline.hpp"

namespace {

struct Change {
  const char* name;
  int frame;  // the main timeline's frame when touched
  std::function<void(rt::MovieClip& root, rt::Runtime& runtime)> before, touchDoes;
  bool nothing;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

rt::MovieClip& clipAt(rt::MovieClip& root, const char* path) { return dynamic_cast<rt::MovieClip&>(*root.find(path)); }

void setStore(rt::Runtime& runtime, const char* store, rt::Value v) {
  runtime.store(store)->data.set("levelsUnlocked", std::move(v));
}

/// The lamp (`deco`) shown through a picture of its own size, as the eraser
/// views show theirs: wiping the picture's top half leaves half the lamp.
std::shared_ptr<rt::BitmapData> maskLamp(rt::MovieClip& root) {
  auto& lamp = root.child("deco");
  auto picture = std::make_shared<rt::BitmapData>(10, 10, true, 0xFF000000);
  auto mask = std::make_shared<rt::Bitmap>(picture);
  mask->x = lamp.x;
  mask->y = lamp.y;
  lamp.mask = mask;
  return picture;
}

class NothingHappens : public app_test::PlayerTest, public ::testing::WithParamInterface<Change> {
 protected:
  ~NothingHappens() override { rt::AdMob::resetForRuntime(); }
};

TEST_P(NothingHappens, IsToldOnlyWhenTheTouchChangedNothingShownOrKept) {
  const Change& c = GetParam();
  rt::AdMob::resetForRuntime();
  root_->gotoAndStop(c.frame);
  if (c.before) c.before(*root_, *runtime_);
  // The knob of twin2 does only what the case says.
  if (c.touchDoes) on(*root_->find("twin2.knob"), [this, &c] { c.touchDoes(*root_, *runtime_); });
  const std::string shownBefore = app::render(app::buildScreen(*runtime_), {}, {}).plain();
  player_->beginCommand();
  ASSERT_TRUE(player_->act(std::get<app::Command>(app::parseLine("touch twin2.knob"))).ok);
  const auto& notes = player_->since().notes;
  EXPECT_EQ(std::find(notes.begin(), notes.end(), app::kNothingHappens) != notes.end(), c.nothing);
  // What is told as nothing left the screen as it was drawn.
  if (c.nothing) {
    EXPECT_EQ(app::render(app::buildScreen(*runtime_), {}, {}).plain(), shownBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NothingHappens,
    ::testing::Values(
        // Nothing the player can see or keep.
        Change{"noHandler", 1, nullptr, nullptr, true},
        Change{"aHandlerThatDoesNothing", 1, nullptr, [](auto&, auto&) {}, true},
        Change{"aFrameSetToTheOneShown", 1, nullptr, [](auto& root, auto&) { clipAt(root, "deco").gotoAndStop(1); },
               true},
        Change{"onlyTheTransparency", 1, nullptr, [](auto& root, auto&) { root.child("deco").alpha = 0.5; }, true},
        Change{"aHiddenObjectMoved", 1, nullptr, [](auto& root, auto&) { root.child("secret").x = 400; }, true},
        Change{"aHiddenObjectNamedAsACoveredProp", 1,
               [](auto& root, auto&) {
                 // The lamp under a cloth; a hidden object before it.
                 auto cloth = std::make_shared<rt::Shape>();
                 cloth->name = "cloth";
                 cloth->x = cloth->y = 95;
                 cloth->width = cloth->height = 20;
                 root.addChild(cloth);
                 auto hidden = std::make_shared<rt::Shape>();
                 hidden->name = "hidden";
                 hidden->visible = false;
                 root.addChildAt(hidden, 0);
               },
               [](auto& root, auto&) { root.getChildAt(0).name = "deco"; }, true},
        Change{"aStoredValueSetAgain", 1, [](auto&, auto& runtime) { setStore(runtime, shell::MainTimeline::soName, 3); },
               [](auto&, auto& runtime) { setStore(runtime, shell::MainTimeline::soName, 3); }, true},
        // What the screen shows.
        Change{"theMainTimelinesFrame", 1, nullptr, [](auto& root, auto&) { root.gotoAndStop(3); }, false},
        Change{"aTextFieldsText", 1, nullptr,
               [](auto& root, auto&) { root.template child<rt::TextField>("note").text = "1234"; }, false},
        Change{"aClipsFrame", 1, nullptr, [](auto& root, auto&) { clipAt(root, "deco").gotoAndStop(2); }, false},
        Change{"aTouchableClipsFrame", 1, nullptr, [](auto& root, auto&) { clipAt(root, "lever").nextFrame(); },
               false},
        Change{"anObjectHidden", 1, nullptr, [](auto& root, auto&) { root.child("note").visible = false; }, false},
        Change{"anObjectShown", 1, nullptr, [](auto& root, auto&) { root.child("secret").visible = true; }, false},
        Change{"anObjectTurned", 1, nullptr, [](auto& root, auto&) { root.child("deco").rotation = 90; }, false},
        Change{"anObjectMovedOffTheScreen", 1, nullptr, [](auto& root, auto&) { root.child("deco").x = 5000; },
               false},
        Change{"anObjectAdded", 1, nullptr,
               [](auto& root, auto&) {
                 auto lamp = std::make_shared<rt::MovieClip>();
                 lamp->name = "newLamp";
                 lamp->description = "a new lamp";
                 root.addChild(lamp);
               },
               false},
        Change{"anObjectThatStartsTakingTouches", 1, nullptr,
               [](auto& root, auto&) {
                 auto& lamp = root.child("deco");
                 lamp.addEventListener(rt::MouseEvent::CLICK, rt::Listener::custom(&lamp, 0, [](rt::Event&) {}));
               },
               false},
        // Still touchable and drawn the same, but its next touch may act
        // otherwise: not told as nothing.
        Change{"aTouchableObjectThatNowListensForAPressAsWell", 1,
               [](auto& root, auto&) {
                 auto& lamp = root.child("deco");
                 lamp.addEventListener(rt::MouseEvent::CLICK, rt::Listener::custom(&lamp, 0, [](rt::Event&) {}));
               },
               [](auto& root, auto&) {
                 auto& lamp = root.child("deco");
                 lamp.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener::custom(&lamp, 1, [](rt::Event&) {}));
               },
               false},
        Change{"anObjectThatStopsTakingTouches", 1, nullptr,
               [](auto& root, auto&) { root.template child<rt::SimpleButton>("go").mouseEnabled = false; }, false},
        Change{"aMaskedPictureWiped", 1, [](auto& root, auto&) { maskLamp(root); },
               [](auto& root, auto&) {
                 auto& mask = dynamic_cast<rt::Bitmap&>(*root.child("deco").mask);
                 mask.bitmapData->fillRect(rt::Rectangle{0, 0, 10, 5}, 0);
               },
               false},
        Change{"theStageTakesStrokes", 1, nullptr,
               [](auto&, auto& runtime) {
                 runtime.stage().addEventListener(rt::MouseEvent::MOUSE_DOWN,
                                             rt::Listener::custom(&runtime, 0, [](rt::Event&) {}));
               },
               false},
        Change{"theMainTimelinesOwnName", 1,
               [](auto& root, auto&) { root.child("deco").name = "lv2"; },
               // Its children are now the level select's tiles: lv2 shows locked.
               [](auto& root, auto&) { root.name = "levels"; }, false},
        Change{"theStagesOwnName", 1,
               [](auto&, auto& runtime) {
                 auto tile = std::make_shared<rt::Shape>();
                 tile->name = "lv2";
                 tile->description = "a tile";
                 runtime.stage().addChild(tile);
               },
               // Its children are now the level select's tiles: lv2 shows locked.
               [](auto&, auto& runtime) { runtime.stage().name = "levels"; }, false},
        // The inventory, the options panel and the banner.
        Change{"aSlotsItem", 2, nullptr, [](auto& root, auto&) { clipAt(root, "LV3asi2").gotoAndStop(2); }, false},
        Change{"aHiddenSlotsItem", 2, [](auto& root, auto&) { root.child("LV3asi2").visible = false; },
               [](auto& root, auto&) { clipAt(root, "LV3asi2").gotoAndStop(2); }, false},
        Change{"aSlotSelected", 2, nullptr,
               [](auto& root, auto&) { clipAt(root, "LV3asi1.LV3valgus1").gotoAndStop(2); }, false},
        Change{"aHiddenSlotSelected", 2, [](auto& root, auto&) { root.child("LV3asi1").visible = false; },
               [](auto& root, auto&) { clipAt(root, "LV3asi1.LV3valgus1").gotoAndStop(2); }, false},
        Change{"theOptionsPanelOpened", 1, nullptr, [](auto& root, auto&) { root.child("valikud").y = 50; }, false},
        Change{"theBannerPlaced", 1, nullptr,
               [](auto&, auto&) {
                 rt::AdMob::init(std::string("unit"));
                 rt::AdMob::showAd("BANNER", "CENTER", "BOTTOM");
               },
               false},
        Change{"aFullScreenAdShown", 1, nullptr,
               [](auto&, auto& runtime) {
                 rt::AdMob::init(std::string("unit"));
                 rt::AdMob::loadInterstitial(std::string("unit"), true);  // shown on arrival
                 runtime.advanceTime(1000);
               },
               false},
        // What is kept.
        Change{"aStoredValue", 1, nullptr, [](auto&, auto& runtime) { setStore(runtime, shell::MainTimeline::soName, 5); },
               false},
        Change{"aStoredValuesTypeOnly", 1, [](auto&, auto& runtime) { setStore(runtime, shell::MainTimeline::soName, "5"); },
               [](auto&, auto& runtime) { setStore(runtime, shell::MainTimeline::soName, 5); }, false},
        Change{"theHintStoresValue", 1, nullptr,
               [](auto&, auto& runtime) { setStore(runtime, publisher::gameconfig::storeName, 1); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
