// The screen in words: what is numbered, in which order and part of the
// screen, what is only seen, the inventory, and the text it makes.
#include <gtest/gtest.h>

#include "app/screen.hpp"
#include "platform/bitmap.hpp"
#include "fixture.hpp"

namespace {

using app::Section;
using app_test::PlayerTest;

// Collects the entry paths in entry order, so that one vector comparison checks both which things
// are numbered and the order they are numbered in.
std::vector<std::string> paths(const app::Screen& s) {
  std::vector<std::string> out;
  for (const auto& e : s.entries) out.push_back(e.path);
  return out;
}

// Linear search over the things that are only seen; returns the first match by path or nullptr.
// The pointer points into `s.sights`, so it is only valid while that screen lives and its sights
// are unchanged.
const app::Sight* sight(const app::Screen& s, const std::string& path) {
  for (const auto& x : s.sights)
    if (x.path == path) return &x;
  return nullptr;
}

using ScreenTest = PlayerTest;

TEST_F(ScreenTest, NumbersWhatTakesTouchesInDisplayOrderByPart) {
  auto s = app::buildScreen(*runtime_);
  EXPECT_EQ(s.frame, 1);
  EXPECT_EQ(s.label, "menuScreen");
  EXPECT_EQ(s.view, "the menu");
  EXPECT_EQ(s.level, 0);
  // Hidden `secret`, the off-screen panel and the clip nobody listens to are not numbered.
  EXPECT_EQ(paths(s), (std::vector<std::string>{"go", "lever", "twin.knob", "twin2.knob", "tips.helpbtn"}));
  // Numbers follow entry order with no gaps: entry i carries i + 1, so the fifth entry,
  // tips.helpbtn, is number 5.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.entries[static_cast<size_t>(i)].number, i + 1);
  EXPECT_EQ(s.entries[0].description, "a door");
  EXPECT_EQ(s.entries[1].state, "up (frame 1/3)");
  EXPECT_EQ(s.entries[4].section, Section::Hint);
  EXPECT_FALSE(s.panelShown);
  EXPECT_TRUE(s.slots.empty());

  // ASSERT rather than EXPECT, because the next line dereferences the result and would crash on
  // nullptr.
  ASSERT_TRUE(sight(s, "deco"));
  EXPECT_EQ(sight(s, "deco")->state, "a lamp, off (frame 1/2)");
  ASSERT_TRUE(sight(s, "note"));
  // A text field's state is its text in double quotes.
  EXPECT_EQ(sight(s, "note")->state, "\"3265\"");
  ASSERT_TRUE(sight(s, "tips.helptxt"));
  EXPECT_EQ(sight(s, "tips.helptxt")->section, Section::Hint);
  // The off-screen panel and the hidden object are not listed even as sights, not only left
  // unnumbered.
  EXPECT_FALSE(sight(s, "valikud"));
  EXPECT_FALSE(sight(s, "secret"));
}

TEST_F(ScreenTest, ThePanelShowsWhenItStandsOnTheStage) {
  // With y at 0 the panel lies on the stage, so valikud.klose is numbered before tips.helpbtn,
  // becoming entry index 4 and pushing the hint button to number 6.
  root_->child("valikud").y = 0;
  auto s = app::buildScreen(*runtime_);
  EXPECT_TRUE(s.panelShown);
  EXPECT_EQ(paths(s),
            (std::vector<std::string>{"go", "lever", "twin.knob", "twin2.knob", "valikud.klose", "tips.helpbtn"}));
  EXPECT_EQ(s.entries[4].section, Section::Panel);
}

TEST_F(ScreenTest, InventoryOfTheLevelView) {
  // Frame 2 of the root is the level-3 view, the one with inventory slots.
  root_->gotoAndStop(2);
  // Only LV3asi1 gets a listener, so only that slot is numbered; LV3asi2 stays seen-only.
  on(root_->child("LV3asi1"), [] {});
  clip("LV3asi1").gotoAndStop(2);
  clip("LV3asi2.LV3valgus2").gotoAndStop(2);
  auto s = app::buildScreen(*runtime_);
  EXPECT_EQ(s.label, "LV3fr2");
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.inventoryLevel, 3);
  ASSERT_EQ(s.slots.size(), 2u);
  EXPECT_EQ(s.slots[0].item, "a key");
  EXPECT_FALSE(s.slots[0].selected);
  EXPECT_EQ(s.slots[1].frame, 1);
  EXPECT_TRUE(s.slots[1].selected);
  // The slot that listens is numbered after the view's own hotspots; the other is not.
  ASSERT_NE(s.slots[0].number, 0);
  // `entry(number)` finds the entry carrying that number, which links the slot to its numbered
  // hotspot.
  EXPECT_EQ(s.entry(s.slots[0].number)->path, "LV3asi1");
  EXPECT_EQ(s.entry(s.slots[0].number)->section, Section::Inventory);
  // A slot number of 0 means the slot is not numbered.
  EXPECT_EQ(s.slots[1].number, 0);
}

TEST_F(ScreenTest, OnScreenMeansInsideTheStageEdgesIncluded) {
  auto& o = root_->child("go");
  // A 10 × 10 box on the 800 × 480 stage, edges included. For example, x = -10 gives a right edge
  // at 0, which is on the stage; x = -10.5 gives -0.5, which is off. A top-left corner at (800,
  // 480) still touches the stage, while y = 481 does not.
  o.width = o.height = 10;
  struct {
    double x, y;
    bool on;
  } cases[] = {{0, 0, true},      {-10, -10, true}, {-10.5, 0, false}, {800, 480, true},
               {800.5, 0, false}, {0, 481, false},  {200, -500, false}};
  for (const auto& c : cases) {
    o.x = c.x;
    o.y = c.y;
    // Streaming the coordinates names the failing case in the output.
    EXPECT_EQ(app::onScreen(o, runtime_->stage()), c.on) << c.x << "," << c.y;
  }
}

TEST_F(ScreenTest, RendersTheScreenAndWhatHappened) {
  root_->gotoAndStop(2);
  // `Since` gathers what happened since the last screen: sounds, opened links and trace lines.
  // Each is rendered after the screen itself.
  app::Since since;
  since.sounds.push_back(rt::SoundEvent{rt::SoundEvent::Play, "walkPast", 1, 1, 0, 0, 0});
  // This sound differs from the first in its third and fourth fields, and only this one is
  // rendered with "(muted)".
  since.sounds.push_back(rt::SoundEvent{rt::SoundEvent::Play, "selectah", 2, 0, 0, 0, 0});
  since.opened.push_back(rt::OpenedUrl{"https://example.com/x", "_blank"});
  since.trace.push_back("a debug line");
  auto s = app::buildScreen(*runtime_);

  std::string plain = app::Terminal::format(app::render(s, since, {}), false);
  EXPECT_NE(plain.find("== level 3 · frame 2 · LV3fr2 =="), std::string::npos) << plain;
  EXPECT_NE(plain.find("a kitchen"), std::string::npos);
  EXPECT_NE(plain.find("    1  go"), std::string::npos);
  EXPECT_NE(plain.find("slot 1: empty"), std::string::npos);
  EXPECT_NE(plain.find("Heard: walkPast, selectah (muted)"), std::string::npos);
  EXPECT_NE(plain.find("Opened: https://example.com/x"), std::string::npos);
  EXPECT_EQ(plain.find("a debug line"), std::string::npos) << "trace only when asked";
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);

  // Trace lines appear only when the first render option is true, prefixed with "trace: ".
  std::string traced = app::Terminal::format(app::render(s, since, {true}), false);
  EXPECT_NE(traced.find("trace: a debug line"), std::string::npos);
  // With colour on, the formatted text carries ANSI escape sequences.
  std::string coloured = app::Terminal::format(app::render(s, since, {false}), true);
  EXPECT_NE(coloured.find("\x1b["), std::string::npos);
}

}  // namespace

namespace {

using ScreenExtras = app_test::PlayerTest;

TEST_F(ScreenExtras, ATurnedPropSaysHowFarItIsTurned) {
  auto& lever = root_->child("lever");
  lever.rotation = -90;
  auto s = app::buildScreen(*runtime_);
  EXPECT_EQ(s.entries[1].state, "up (frame 1/3); turned 270°");
  lever.rotation = 720;
  // The screen is a snapshot, so it has to be rebuilt after the lever changes.
  EXPECT_EQ(app::buildScreen(*runtime_).entries[1].state, "up (frame 1/3)");
}

TEST_F(ScreenExtras, APropUnderAnotherIsCoveredButNotUnderAStageWideOverlay) {
  // deco: a lamp at (100, 100), 10 × 10.
  auto& note = root_->child("note");  // listed after the lamp: drawn over it
  // The note's 30 × 30 box at (90, 90) encloses the lamp's box from 100 to 110, yet a text field
  // covers nothing.
  note.x = 90;
  note.y = 90;
  note.width = note.height = 30;
  auto s = app::buildScreen(*runtime_);
  // A text field covers nothing; a prop does.
  EXPECT_EQ(sight(s, "deco")->state, "a lamp, off (frame 1/2)");
  auto cover = std::make_shared<rt::Shape>();
  cover->name = "cloth";
  cover->description = "a cloth";
  cover->x = 95;
  cover->y = 95;
  cover->width = cover->height = 20;
  // Added last, the cloth is drawn over the lamp. Its box runs from 95 to 115 on each axis, so it
  // encloses the lamp.
  root_->addChild(cover);
  s = app::buildScreen(*runtime_);
  EXPECT_EQ(sight(s, "deco")->description, "(covered by cloth)");
  // Stretched to the whole 800 × 480 stage, the cloth counts as an overlay and no longer covers
  // the lamp.
  cover->x = 0;
  cover->y = 0;
  cover->width = 800;
  cover->height = 480;
  s = app::buildScreen(*runtime_);
  EXPECT_EQ(sight(s, "deco")->state, "a lamp, off (frame 1/2)");
}

TEST_F(ScreenExtras, AHiddenObjectOfACoveredPropsNameLeavesItCovered) {
  // deco: a lamp at (100, 100), 10 × 10, under a cloth drawn after it.
  auto cover = std::make_shared<rt::Shape>();
  cover->name = "cloth";
  cover->x = cover->y = 95;
  cover->width = cover->height = 20;
  root_->addChild(cover);
  // A hidden object of the lamp's name, before it: what is hidden decides
  // nothing that is seen.
  auto hidden = std::make_shared<rt::Shape>();
  hidden->name = "deco";
  hidden->visible = false;
  // Index 0 puts the hidden namesake first among the root's children, so a lookup by name alone
  // would meet it before the visible lamp.
  root_->addChildAt(hidden, 0);
  EXPECT_EQ(sight(app::buildScreen(*runtime_), "deco")->description, "(covered by cloth)");
}

TEST_F(ScreenExtras, WhatASlotHoldsMayTakeTouchesAndIsListedWithTheInventory) {
  root_->gotoAndStop(2);
  auto page = std::make_shared<rt::SimpleButton>();
  page->name = "page";
  page->description = "the diary's page";
  page->width = page->height = 20;
  // The page sits inside the slot clip, so its path is LV3asi1.page.
  root_->child<rt::MovieClip>("LV3asi1").addChild(page);
  on(*page, [] {});
  auto s = app::buildScreen(*runtime_);
  // `plain()` gives the rendered text without colour.
  std::string text = app::render(s, app::Since{}, app::RenderOptions{}).plain();
  EXPECT_NE(text.find("LV3asi1.page"), std::string::npos) << text;
  EXPECT_NE(text.find("the diary's page"), std::string::npos);
}

}  // namespace

namespace {

using ScreenBoxes = app_test::PlayerTest;

/// A strip in the more-games part, wider than the stage and starting left of
/// it as the more-games strip does: tiles of no size of their own at the
/// strip's origin, each showing a picture further along.
struct Strip {
  // `ads` is the holder placed on the root; `strip` sits inside it.
  std::shared_ptr<rt::Sprite> ads, strip;
  // A tile has no size of its own at the strip's origin. Its 72 × 72 picture lies at (pictureX,
  // 4), and the tile is added to the strip.
  std::shared_ptr<rt::Sprite> tile(const std::string& name, double pictureX) {
    auto t = std::make_shared<rt::Sprite>();
    t->name = name;
    t->description = "the icon of " + name;
    auto picture = std::make_shared<rt::Bitmap>();
    picture->x = pictureX;
    picture->y = 4;
    picture->width = picture->height = 72;
    t->addChild(picture);
    strip->addChild(t);
    return t;
  }
};

// With `ads` at y = 280 and the strip at x = -400, a picture at pictureX lies on the stage from
// pictureX - 400, 284 to pictureX - 328, 356.
Strip addStrip(rt::MovieClip& root) {
  Strip s{std::make_shared<rt::Sprite>(), std::make_shared<rt::Sprite>()};
  s.ads->name = "ads";
  s.ads->y = 280;
  s.strip->name = "GameAd";
  s.strip->x = -400;
  s.strip->width = 1600;
  s.strip->height = 100;
  s.ads->addChild(s.strip);
  root.addChild(s.ads);
  return s;
}

TEST_F(ScreenBoxes, AnObjectIsOnTheStageByItsOwnBoxWhateverItsParentsOrigin) {
  auto s = addStrip(*root_);
  struct {
    double pictureX;
    bool on;
  } cases[] = {{404, true}, {324, false}, {328, true}, {1196, true}, {1204, false}, {-200, false}};
  for (const auto& c : cases) {
    auto t = s.tile("t", c.pictureX);
    EXPECT_EQ(app::onScreen(*t, runtime_->stage()), c.on) << c.pictureX;
    auto box = app::stageBox(*t);
    EXPECT_DOUBLE_EQ(box.left, c.pictureX - 400);
    EXPECT_DOUBLE_EQ(box.top, 284);
    EXPECT_DOUBLE_EQ(box.right, c.pictureX - 400 + 72);
    EXPECT_DOUBLE_EQ(box.bottom, 356);
    // Removing each tile leaves the strip empty for the next case.
    s.strip->removeChild(*t);
  }
  // A hidden part is not seen; an empty object is where its origin is.
  auto t = s.tile("t", 404);
  // Hiding the tile's only picture leaves nothing seen, so the tile is off the stage even at 404.
  t->getChildAt(0).visible = false;
  EXPECT_FALSE(app::onScreen(*t, runtime_->stage()));
  // An empty sprite counts as the point at its origin, here (10, 0), which is on the stage.
  auto empty = std::make_shared<rt::Sprite>();
  empty->x = 10;
  root_->addChild(empty);
  EXPECT_TRUE(app::onScreen(*empty, runtime_->stage()));
}

TEST_F(ScreenBoxes, TilesOnTheStageAreNumberedAndTouchedAndThoseOffItAreSaidToBe) {
  auto s = addStrip(*root_);
  int touched = 0;
  // On the stage the left tile is at -396 and off, the middle at 404 and on, and the right at 1204
  // and off.
  for (auto [name, x] : {std::pair{"left", 4.0}, {"middle", 804.0}, {"right", 1604.0}}) {
    auto t = s.tile(name, x);
    on(*t, [&touched] { ++touched; });
  }
  auto screen = app::buildScreen(*runtime_);
  const app::Entry* middle = nullptr;
  for (const auto& e : screen.entries)
    if (e.path == "ads.GameAd.middle") middle = &e;
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->section, Section::MoreGames);
  for (const char* off : {"ads.GameAd.left", "ads.GameAd.right"}) {
    ASSERT_TRUE(sight(screen, off)) << off;
    EXPECT_EQ(sight(screen, off)->state, "off the screen") << off;
    EXPECT_EQ(sight(screen, off)->section, Section::MoreGames);
  }
  std::string text = app::render(screen, app::Since{}, {}).plain();
  EXPECT_NE(text.find("the icon of left — off the screen"), std::string::npos) << text;

  app::Command touch;
  touch.kind = app::Command::Kind::Touch;
  touch.number = middle->number;
  // Passing the screen lets the number be resolved against that screen's entries.
  EXPECT_TRUE(player_->act(touch, &screen).ok);
  // With no number, the target path is used. The off-screen tile is refused, and the message gives
  // its stage position taken from its box.
  touch.number = 0;
  touch.target = "ads.GameAd.left";
  auto r = player_->act(touch);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.seen, "ads.GameAd.left cannot be touched: it is off the screen (at -396,284)");
  // Only the middle tile's listener ran; the refused touch called nothing.
  EXPECT_EQ(touched, 1);
}

TEST_F(ScreenBoxes, AStrokePictureTellsWhereItLies) {
  // A cover masked by a layer, as the eraser views have; the stage takes the strokes.
  auto cover = std::make_shared<rt::Sprite>();
  cover->name = "cover";
  cover->x = 300;
  cover->y = 100;
  cover->width = cover->height = 209;
  auto layer = std::make_shared<rt::Bitmap>();
  layer->x = 300.4;
  layer->y = 100;
  layer->width = layer->height = 209;
  root_->addChild(cover);
  root_->addChild(layer);
  // The bitmap layer masks the cover, as in the eraser views.
  cover->mask = layer;
  runtime_->stage().addEventListener(rt::MouseEvent::MOUSE_DOWN,
                                     rt::Listener::custom(this, 0, [](rt::Event&) {}));
  auto s = app::buildScreen(*runtime_);
  ASSERT_TRUE(s.strokes);
  std::string text = app::render(s, app::Since{}, {}).plain();
  // Shown in whole numbers: 300 + 209 = 509 and 100 + 209 = 309.
  EXPECT_NE(text.find("strokes from (300, 100) to (509, 309)"), std::string::npos) << text;
  // The command help states the same 800 × 480 stage size that the strokes are given in.
  EXPECT_NE(std::string(app::commandHelp()).find("800 × 480"), std::string::npos);
}

}  // namespace
