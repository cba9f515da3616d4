// The eraser, on level 3's mirror through the game harness: its set-up, the
// wiped box and the success threshold, strokes that start with the selecting
// touch, pauses and resumes, leaving the view, and a long random run checked
// pixel for pixel against the whole path rendered again on every move.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "platform/masking.hpp"
#include "tests/levels/level03_fixture.hpp"

namespace level3_test {
namespace {

using Sounds = std::vector<std::string>;
constexpr uint32_t opaque = 0xFFFFFFFF;

class EraserTest : public Level3Test {
 protected:
  /// Into the mirror view with the soaked rag in slot `rag`, selected.
  void toMirror(int rag = 4) {
    toSoakedRag(rag);
    touchAll({room(9), "LV3asi" + std::to_string(rag)});
    ASSERT_EQ(h.label(), "LV3fr9");
    ASSERT_TRUE(ragSelected());
    h.heard();
    h.trace();
  }
  /// A mouse-down alone on an instance, the pointer at its centre (the first
  /// half of a touch: the finger stays down).
  void press(const std::string& path) {
    rt::DisplayObject* o = h.find(path);
    ASSERT_NE(o, nullptr);
    h.stage().mouseX = o->stageX() + o->width / 2;
    h.stage().mouseY = o->stageY() + o->height / 2;
    rt::MouseEvent e(rt::MouseEvent::MOUSE_DOWN, true);
    e.stageX = h.stage().mouseX;
    e.stageY = h.stage().mouseY;
    o->dispatchEvent(e);
    h.tick();
    checkCensus("press " + path);
  }
  const rt::BitmapData& mask() { return *eraser().erasableBitmapData; }
  /// Alpha of a mask pixel, in layer pixels.
  uint32_t alpha(int x, int y) { return mask().getPixel32(x, y) >> 24; }
  bool allOpaque() {
    const auto& px = mask().pixels();
    return std::all_of(px.begin(), px.end(), [](uint32_t p) { return p == opaque; });
  }
  rt::Rectangle bounds() { return mask().getColorBoundsRect(0xFF000000, 0, true); }
  size_t bitmapsOnRoot() {
    size_t n = 0;
    for (const auto& c : h.root().children()) n += dynamic_cast<rt::Bitmap*>(c.get()) != nullptr;
    return n;
  }
};

TEST_F(EraserTest, SetUpLaysTheMaskOverTheStain) {
  toSoakedRag();
  EXPECT_TRUE(std::isnan(eraser().lineSize));
  EXPECT_EQ(eraser().erasableBitmap, nullptr);
  h.trace();
  touch(room(9));
  EXPECT_EQ(h.trace(), (std::vector<std::string>{"MIS VITT TOIMUB168.1", "MIS VITT TOIMUB168.1"}));
  levels::Eraser& e = eraser();
  EXPECT_EQ(e.lineSize, 50);
  EXPECT_FALSE(e.doDraw);
  EXPECT_FALSE(e.resumeDrawing);
  ASSERT_TRUE(e.erasableBitmap && e.drawnBitmap && e.eraserClip);
  EXPECT_EQ(&h.root().getChildAt(h.root().numChildren() - 1), e.erasableBitmap.get());
  EXPECT_EQ(e.erasableBitmap->x, 168.1);
  EXPECT_EQ(e.erasableBitmap->y, 141.1);
  EXPECT_TRUE(e.erasableBitmap->cacheAsBitmap);
  EXPECT_EQ(e.drawnBitmap->parent(), nullptr);
  EXPECT_EQ(e.drawnBitmap->x, 168.1);
  EXPECT_EQ(e.eraserClip->parent(), nullptr);
  EXPECT_EQ(mask().width(), 209);
  EXPECT_EQ(mask().height(), 209);
  EXPECT_EQ(e.drawnBitmapData->width(), 209);
  EXPECT_EQ(e.drawnBitmapData->getPixel32(100, 100), 0u);
  EXPECT_TRUE(allOpaque());
  auto* maskee = h.find("maskee");
  EXPECT_EQ(maskee->mask, e.erasableBitmap);
  EXPECT_TRUE(maskee->cacheAsBitmap);
  EXPECT_EQ(rt::shownFraction(*maskee), 1.0);
}

TEST_F(EraserTest, NoStrokeWithoutTheSoakedRag) {
  toSoakedRag();
  touch(room(9));
  h.heard();
  h.trace();
  // Moves report the empty box and change nothing.
  move(layer(50, 50));
  move(layer(90, 90));
  EXPECT_EQ(h.trace(), (std::vector<std::string>{"0 0", "0 0"}));
  // A stroke with nothing selected wipes nothing.
  down(layer(30, 30));
  move(layer(150, 150));
  up();
  EXPECT_TRUE(h.heard().empty());
  EXPECT_FALSE(eraser().doDraw);
  EXPECT_TRUE(allOpaque());
  // Selecting then deselecting the rag: the deselecting touch starts nothing.
  touch("LV3asi4");
  touch("LV3asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "cleaning", "valikItemBC"}));
  down(layer(30, 30));
  move(layer(150, 150));
  EXPECT_TRUE(allOpaque());
  EXPECT_EQ(eraser().wipedBox(), rt::Rectangle{});
}

struct Threshold {
  At from, to;
  double width, height;
  bool succeeds;
};

void PrintTo(const Threshold& t, std::ostream* os) {
  *os << "(" << t.from.x << ", " << t.from.y << ") to (" << t.to.x << ", " << t.to.y << "): " << t.width << " x "
      << t.height;
}

class EraserThreshold : public EraserTest, public ::testing::WithParamInterface<Threshold> {};

// The box, not the wiped area, counts, and it must be strictly larger than
// 32000 square pixels; success shows on the move after the one that wiped enough.
TEST_P(EraserThreshold, SuccessNeedsABoxAbove32000) {
  const Threshold t = GetParam();
  toMirror();
  down(layer(t.from.x, t.from.y));
  move(layer(t.to.x, t.to.y));
  EXPECT_EQ(eraser().wipedBox(), (rt::Rectangle{0, 0, t.width, t.height}));
  EXPECT_EQ(eraser().wipedBox(), bounds());
  EXPECT_FALSE(level().erased);
  h.trace();
  move(layer(t.to.x, t.to.y));
  std::ostringstream size;
  size << t.width << " " << t.height;
  EXPECT_EQ(h.trace(), (std::vector<std::string>{size.str()}));
  EXPECT_EQ(level().erased, t.succeeds);
  move(layer(t.to.x - 1, t.to.y));
  up();
  EXPECT_EQ(level().erased, t.succeeds);
}

INSTANTIATE_TEST_SUITE_P(Boxes, EraserThreshold,
                         ::testing::Values(Threshold{{25, 25}, {135, 175}, 160, 200, false},
                                           Threshold{{25, 25}, {154, 154}, 179, 179, true},
                                           Threshold{{25, 25}, {184, 184}, 209, 209, true}));

class EraserSuccess : public EraserTest, public ::testing::WithParamInterface<int> {};

TEST_P(EraserSuccess, SpendsBothRagSlotsAndStillDrawsItsOwnSegment) {
  const int rag = GetParam();
  toMirror(rag);
  down(layer(25, 25));
  move(layer(184, 184));
  EXPECT_FALSE(level().erased);
  EXPECT_EQ(alpha(184, 20), 255u);
  h.heard();
  move(layer(184, 20));
  EXPECT_TRUE(level().erased);
  EXPECT_TRUE(level().LV3puhastatud);
  EXPECT_EQ(h.heard(), (Sounds{"cleaning"}));
  EXPECT_EQ(alpha(184, 20), 0u);  // the success call drew its segment after the test
  EXPECT_FALSE(visible("maskee"));
  for (int s : {2, 4}) {
    EXPECT_EQ(slot(s), 4);
    EXPECT_EQ(light(s), 1);
  }
  // The listeners are gone: nothing more is traced or drawn.
  const auto before = mask().pixels();
  h.trace();
  move(layer(20, 184));
  up();
  down(layer(100, 20));
  move(layer(20, 100));
  EXPECT_TRUE(h.trace().empty());
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(mask().pixels(), before);
}

INSTANTIATE_TEST_SUITE_P(RagSlots, EraserSuccess, ::testing::Values(2, 4));

// The stage hears the touch that selects the rag: that touch starts a stroke
// where the finger is, and a drag from there wipes.
TEST_F(EraserTest, SelectingTouchStartsAStroke) {
  toSoakedRag();
  touch(room(9));
  h.heard();
  press("LV3asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "cleaning"}));
  EXPECT_TRUE(eraser().doDraw);
  // From the slot's centre (490, 435) into the layer, across its right edge.
  move(layer(100, 100));
  EXPECT_EQ(alpha(205, 196), 0u);
  EXPECT_EQ(alpha(100, 100), 0u);
  EXPECT_EQ(alpha(100, 180), 255u);
  up();
  EXPECT_FALSE(eraser().doDraw);
  // A whole touch lifts the finger again at once.
  touch("LV3asi4");
  touch("LV3asi4");
  EXPECT_FALSE(eraser().doDraw);
}

// The touch that enters the view travels on to the stage, where the set-up
// has just added the eraser's listeners: with the rag selected, it starts a
// stroke at the hotspot.
TEST_F(EraserTest, EnteringWithTheRagSelectedStartsAStroke) {
  toMirror();
  touch("GOLV3fr1");
  h.heard();
  touch(room(9));
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "cleaning"}));
  // Strokes go on as usual.
  rub({layer(20, 100), layer(60, 100)});
  EXPECT_EQ(alpha(40, 100), 0u);
  EXPECT_FALSE(eraser().doDraw);
}

TEST_F(EraserTest, RollOutPausesAndRollOverResumesAcrossNoGap) {
  toMirror();
  down(layer(20, 100));
  move(layer(40, 100));
  out();
  EXPECT_TRUE(eraser().resumeDrawing);
  move(layer(100, 100));
  move(layer(160, 100));
  over();
  EXPECT_FALSE(eraser().resumeDrawing);
  move(layer(180, 100));
  EXPECT_EQ(alpha(30, 100), 0u);
  EXPECT_EQ(alpha(170, 100), 0u);
  EXPECT_EQ(alpha(100, 100), 255u);  // nothing across the gap
  EXPECT_EQ(alpha(135, 100), 0u);    // the band's round end at the re-entry point
  EXPECT_EQ(alpha(130, 100), 255u);

  // A mouse-up while paused ends the stroke.
  out();
  up();
  EXPECT_FALSE(eraser().doDraw);
  EXPECT_FALSE(eraser().resumeDrawing);
  over();
  move(layer(100, 180));
  EXPECT_EQ(alpha(100, 180), 255u);
  // Rolling out and in while idle changes nothing either.
  out();
  over();
  move(layer(100, 160));
  EXPECT_EQ(alpha(100, 160), 255u);
}

// A mouse-down while stroking starts a new piece of the path at the pointer.
TEST_F(EraserTest, DownWhileStrokingStartsANewPiece) {
  toMirror();
  down(layer(20, 20));
  move(layer(40, 20));
  down(layer(160, 20));
  move(layer(180, 20));
  EXPECT_EQ(alpha(100, 20), 255u);
  EXPECT_EQ(alpha(170, 20), 0u);
}

TEST_F(EraserTest, LeavingBeforeSuccessLosesTheWiping) {
  toMirror();
  rub({layer(20, 20), layer(120, 120)});
  EXPECT_FALSE(allOpaque());
  EXPECT_LT(rt::shownFraction(*h.find("maskee")), 1.0);
  auto old = eraser().erasableBitmap;
  touch("GOLV3fr1");
  EXPECT_EQ(old->parent(), nullptr);
  EXPECT_EQ(bitmapsOnRoot(), 0u);
  touch(room(9));
  EXPECT_EQ(bitmapsOnRoot(), 1u);
  EXPECT_NE(eraser().erasableBitmap, old);
  EXPECT_TRUE(allOpaque());
  EXPECT_EQ(eraser().wipedBox(), rt::Rectangle{});
  EXPECT_TRUE(visible("maskee"));
  EXPECT_EQ(rt::shownFraction(*h.find("maskee")), 1.0);
  // The rag is still selected: the next stroke wipes again.
  rub({layer(20, 20), layer(60, 60)});
  EXPECT_EQ(alpha(40, 40), 0u);
}

TEST_F(EraserTest, AfterSuccessTheMirrorStaysClean) {
  toMirror();
  wipeAcross();
  touch("GOLV3fr1");
  h.heard();
  touch(room(9));
  EXPECT_FALSE(visible("maskee"));
  EXPECT_TRUE(level().erased);
  // The set-up runs as always (the census holds its five listeners), but no stroke starts.
  rub({layer(20, 20), layer(180, 180), layer(180, 180)});
  touch("LV3asi4");
  EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
  EXPECT_TRUE(allOpaque());
  EXPECT_EQ(slot(4), 4);
}

// The eraser with another picture: its own cover, layer position and steps.
TEST_F(EraserTest, LayerPositionAndStepsAreTheLevels) {
  toSoakedRag();
  touch(room(9));
  int starts = 0, successes = 0;
  levels::Eraser other(level(), levels::EraserPicture{"maskee", 234, 114, 209, 209},
                       levels::EraserSteps{[] { return true; }, [&] { ++starts; }, [&] { ++successes; }});
  h.trace();
  h.stage().mouseX = 244;
  h.stage().mouseY = 124;
  other.setUp().action();
  EXPECT_EQ(h.trace(), (std::vector<std::string>{"MIS VITT TOIMUB234", "MIS VITT TOIMUB234"}));
  EXPECT_EQ(h.find("maskee")->mask, other.erasableBitmap);
  ASSERT_EQ(other.eraserClip->graphics.commands().size(), 2u);
  EXPECT_EQ(other.eraserClip->graphics.commands()[1].x, 10);
  rt::MouseEvent e(rt::MouseEvent::MOUSE_MOVE);
  other.startDrawing(e);
  h.stage().mouseX = 234 + 180;
  h.stage().mouseY = 114 + 180;
  other.maskMove(e);
  other.maskMove(e);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(other.erasableBitmapData->getPixel32(100, 100) >> 24, 0u);
  EXPECT_EQ(other.wipedBox(), (rt::Rectangle{0, 0, 205, 205}));
  other.blah2();
  EXPECT_EQ(other.erasableBitmap->parent(), nullptr);
}

// --- the whole path, rendered again on every move ------------------------------------------------------

/// The eraser as it would be with every move rendering the visit's whole path
/// into a cleared stroke layer and erasing that out of a refilled mask layer.
class WholePathEraser {
 public:
  WholePathEraser(At mouse) {
    path_->graphics.lineStyle(50, 0xFF0000, 1, false, "normal", "round", "round", 3);
    moveTo(mouse);
  }
  void down(At mouse, bool canStart) {
    if (done || !canStart) return;
    moveTo(mouse);
    doDraw = true;
  }
  void up() {
    if (done) return;
    doDraw = resume = false;
  }
  void out() {
    if (!done && doDraw) resume = true;
  }
  void over(At mouse) {
    if (done || !resume) return;
    resume = false;
    moveTo(mouse);
  }
  void move(At mouse) {
    if (done) return;
    const rt::Rectangle r = mask.getColorBoundsRect(0xFF000000, 0, true);
    if (r.width * r.height > 32000) done = true;
    if (doDraw && !resume) {
      path_->graphics.lineTo(mouse.x - levels::Level03::layerX, mouse.y - levels::Level03::layerY);
      strokes_.fillRect(strokes_.rect(), 0);
      strokes_.draw(*path_, rt::Matrix{}, std::nullopt, rt::BlendMode::NORMAL);
      mask.fillRect(mask.rect(), opaque);
      mask.draw(strokes_, rt::Matrix{}, std::nullopt, rt::BlendMode::ERASE);
    }
  }
  const rt::Graphics& path() const { return path_->graphics; }

  rt::BitmapData mask{209, 209, true, opaque};
  bool doDraw = false, resume = false, done = false;

 private:
  void moveTo(At mouse) { path_->graphics.moveTo(mouse.x - levels::Level03::layerX, mouse.y - levels::Level03::layerY); }
  rt::BitmapData strokes_{209, 209, true, 0};
  std::shared_ptr<rt::Sprite> path_ = std::make_shared<rt::Sprite>();
};

TEST_F(EraserTest, RandomStrokesMatchTheWholePathRendering) {
  std::mt19937 rng(20240613);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  auto mouse = [&] { return At{h.stage().mouseX, h.stage().mouseY}; };

  std::optional<WholePathEraser> ref;
  int events = 0;
  auto compare = [&](const char* what) {
    ++events;
    SCOPED_TRACE(std::string(what) + ", event " + std::to_string(events));
    const auto& got = mask().pixels();
    const auto& want = ref->mask.pixels();
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && differ++ == 0) first = i;
    ASSERT_EQ(differ, 0u) << "first at (" << first % 209 << ", " << first / 209 << ")";
    ASSERT_EQ(eraser().wipedBox(), bounds());
    ASSERT_EQ(eraser().wipedBox(), ref->mask.getColorBoundsRect(0xFF000000, 0, true));
    ASSERT_EQ(level().erased, ref->done);
    ASSERT_EQ(eraser().doDraw, ref->doDraw);
    ASSERT_EQ(eraser().resumeDrawing, ref->resume);
  };
  auto touchRag = [&] {
    touch("LV3asi4");
    ref->down(mouse(), ragSelected());
    ref->up();
    compare("touch on the rag");
  };

  enter();
  soakedRagRoute();
  int strokes = 0, successes = 0, longest = 0;
  for (int trial = 0; strokes < 300; ++trial) {
    // Two visits in three keep to a square small enough never to succeed, and
    // so run long; the others rub anywhere, the layer's surroundings included.
    const bool confined = trial % 3 != 2;
    const double side = confined ? 105 : 330;
    const double ox = confined ? uniform(0, 209 - side) : -60, oy = confined ? uniform(0, 209 - side) : -60;
    auto inside = [&](At p) { return At{std::clamp(p.x, ox, ox + side), std::clamp(p.y, oy, oy + side)}; };
    auto anywhere = [&] { return layer(uniform(ox, ox + side), uniform(oy, oy + side)); };
    auto step = [&](At from) {
      At p{from.x - levels::Level03::layerX + uniform(-30, 30), from.y - levels::Level03::layerY + uniform(-30, 30)};
      p = inside(p);
      return layer(p.x, p.y);
    };

    touch(room(9));
    // The touch that enters the view reaches the stage after the set-up has
    // added the eraser's listeners: with the rag selected it starts a stroke.
    ref.emplace(mouse());
    ref->down(mouse(), ragSelected());
    up();
    ref->up();
    compare("entry");
    for (int s = 0; s < (confined ? 14 : 10) && !ref->done; ++s, ++strokes) {
      if (HasFatalFailure()) return;
      if (chance(0.1)) touchRag();  // deselects, or selects and lifts the finger at once
      if (chance(0.15)) {
        At p = anywhere();
        move(p);
        ref->move(p);
        compare("idle move");
      }
      if (!ragSelected()) touchRag();
      At p = anywhere();
      down(p);
      ref->down(p, ragSelected());
      compare("down");
      const int moves = 1 + static_cast<int>(uniform(0, 10));
      for (int m = 0; m < moves && !ref->done; ++m) {
        p = step(p);
        move(p);
        ref->move(p);
        compare("move");
        if (chance(0.12)) {
          out();
          ref->out();
          compare("out");
          for (int k = static_cast<int>(uniform(0, 3)); k > 0; --k) {
            p = anywhere();
            move(p);
            ref->move(p);
            compare("move while out");
          }
          if (chance(0.8)) {
            over();
            ref->over(mouse());
            compare("over");
          }
        }
        if (chance(0.04)) {
          p = anywhere();
          down(p);
          ref->down(p, ragSelected());
          compare("down while stroking");
        }
      }
      if (chance(0.1)) {
        out();
        ref->out();
        compare("out before up");
      }
      up();
      ref->up();
      compare("up");
    }
    ASSERT_FALSE(HasFatalFailure());
    // The eraser's path is the whole path.
    const auto& a = eraser().eraserClip->graphics.commands();
    const auto& b = ref->path().commands();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].kind, b[i].kind) << i;
      ASSERT_EQ(a[i].x, b[i].x) << i;
      ASSERT_EQ(a[i].y, b[i].y) << i;
    }
    longest = std::max(longest, static_cast<int>(a.size()));
    if (ref->done) {
      ++successes;
      // The rag is spent: start the level over for a fresh one.
      touchAll({"optionsBut", "valikud.levInside", "levels.lv3"});
      soakedRagRoute();
    } else {
      touch("GOLV3fr1");
    }
  }
  EXPECT_GE(successes, 2);
  EXPECT_GE(longest, 100);
}

}  // namespace
}  // namespace level3_test
