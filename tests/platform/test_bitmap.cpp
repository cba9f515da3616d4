/*
 * Checks rt::BitmapData drawing against geometry computed in the test itself. Strokes built by a
 * helper are rasterised and compared pixel by pixel with the set of pixel centres that lie within
 * half the stroke width of the segment. Cap styles, matrices, translucent self-overlap, ERASE and
 * NORMAL blending, clip rectangles, colour bounds and constructor limits are each pinned to exact
 * pixel values. Each test builds its own bitmaps, so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/bitmap.hpp"

namespace {

using rt::BitmapData;
using rt::Rectangle;

/// Distance from a point to the segment a–b.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  // len2 is the squared segment length, and it is zero when a and b coincide.
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  // t places the projection of p along a→b, with 0 at a and 1 at b; for a zero-length segment t
  // stays 0, so the distance is measured to a.
  double t = len2 == 0 ? 0 : ((px - ax) * dx + (py - ay) * dy) / len2;
  // Clamping turns the infinite line into the segment, so points past an end measure to that end,
  // which gives the round-ended capsule shape; e.g. a=(0,0), b=(10,0), p=(15,3) gives t=1.5,
  // clamped to 1, and a distance of hypot(5,3)≈5.83.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Builds one open polyline in opaque red, so covered pixels read exactly 0xFFFF0000; the default
// width of 50 gives the radius of 25 that the Capsule test measures against. points must not be
// empty, because points[0] is read unchecked.
std::shared_ptr<rt::Sprite> stroke(std::vector<rt::Point> points, double width = 50, const std::string& caps = "round") {
  auto s = std::make_shared<rt::Sprite>();
  s->graphics.lineStyle(width, 0xFF0000, 1, false, "normal", caps, "round", 3);
  s->graphics.moveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) s->graphics.lineTo(points[i].x, points[i].y);
  return s;
}

// Counts the pixels whose top (alpha) byte equals alpha; each match adds the bool's value of 1.
int countAlpha(const BitmapData& bd, uint32_t alpha) {
  int n = 0;
  for (uint32_t p : bd.pixels()) n += (p >> 24) == alpha;
  return n;
}

// One segment for a parameterised instance; name becomes the test's name and its printed form.
struct SegmentCase {
  const char* name;
  double ax, ay, bx, by;
};
// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class Capsule : public ::testing::TestWithParam<SegmentCase> {};

// Coverage must be exact, with no antialiasing: a pixel whose centre is strictly within 25 of the
// segment must be exactly opaque red, and every other pixel must stay fully transparent.
TEST_P(Capsule, CoversExactlyThePixelsWhoseCentresAreInside) {
  const SegmentCase& c = GetParam();
  BitmapData layer(209, 209, true, 0x00000000);
  layer.draw(*stroke({{c.ax, c.ay}, {c.bx, c.by}}));
  int inside = 0, wrong = 0;
  for (int y = 0; y < 209; ++y) {
    for (int x = 0; x < 209; ++x) {
      const double d = distanceToSegment(x + 0.5, y + 0.5, c.ax, c.ay, c.bx, c.by);
      if (std::abs(d - 25) < 1e-9) continue;  // on the edge itself: either answer is fair
      const bool expected = d < 25;
      inside += expected;
      const uint32_t p = layer.getPixel32(x, y);
      // Any partial alpha or other colour counts as wrong.
      if (p != (expected ? 0xFFFF0000u : 0u)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Guards against a segment that covers nothing, which would make wrong == 0 hold trivially.
  EXPECT_GT(inside, 0);
}

// The cases cover fractional endpoints, a row at y=100.25, a zero-length dot and a segment running
// past both sides of the bitmap.
INSTANTIATE_TEST_SUITE_P(Segments, Capsule,
                         ::testing::Values(SegmentCase{"diagonal", 30.3, 40.7, 170.2, 120.9},
                                           SegmentCase{"horizontal", 20, 100.25, 150, 100.25},
                                           SegmentCase{"dot", 104.3, 97.6, 104.3, 97.6},
                                           SegmentCase{"pastTheEdge", -40, 10.2, 250, 190.7}),
                         [](const auto& info) { return std::string(info.param.name); });

// Width 10 from x=10 to x=30 on row 10, whose centre y is 10.5. With no caps, column 29 (centre
// 29.5) is in and column 30 (centre 30.5) is out. Square caps add 5 at each end, giving 5..34.
// Round caps also reach column 5 on this row: hypot(4.5, 0.5) ≈ 4.53 < 5.
TEST(Stroke, FlatAndSquareCapsEndAtTheSegmentOrHalfAWidthPastIt) {
  struct Case {
    const char* caps;
    int firstIn, lastIn;  // covered columns on the segment's row
  } cases[] = {{"none", 10, 29}, {"square", 5, 34}, {"round", 5, 34}};
  for (const Case& c : cases) {
    BitmapData bd(40, 20, true, 0);
    bd.draw(*stroke({{10, 10}, {30, 10}}, 10, c.caps));
    // With findColor left at its default, the bounds of fully opaque pixels give the first covered
    // column.
    EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0xFF000000).x, c.firstIn) << c.caps;
    EXPECT_EQ(bd.getPixel32(c.firstIn - 1, 10), 0u) << c.caps;
    EXPECT_EQ(bd.getPixel32(c.lastIn, 10), 0xFFFF0000u) << c.caps;
    EXPECT_EQ(bd.getPixel32(c.lastIn + 1, 10), 0u) << c.caps;
  }
  // Square corners reach where round caps do not.
  BitmapData square(40, 20, true, 0), round(40, 20, true, 0);
  square.draw(*stroke({{10, 10}, {30, 10}}, 10, "square"));
  round.draw(*stroke({{10, 10}, {30, 10}}, 10, "round"));
  // Pixel (5,5) has its centre at (5.5,5.5), which lies inside the square-capped box 5..35 ×
  // 5..15. It is 6.36 from the endpoint (10,10), which is beyond the round cap's radius of 5.
  EXPECT_EQ(square.getPixel32(5, 5), 0xFFFF0000u);
  EXPECT_EQ(round.getPixel32(5, 5), 0u);
}

// The path doubles back, so near x=30 both segments cover the same pixels. The expected 0x80 is a
// single 50% white blend over black; blending twice would give about 0xBF.
TEST(Stroke, TranslucentStrokeBlendsOnceWhereItsSegmentsOverlap) {
  BitmapData bd(60, 60, true, 0xFF000000);
  auto s = std::make_shared<rt::Shape>();
  s->graphics.lineStyle(20, 0xFFFFFF, 0.5);
  s->graphics.moveTo(10, 30);
  s->graphics.lineTo(50, 30);
  s->graphics.lineTo(10, 31);  // folds back over itself
  bd.draw(*s);
  EXPECT_EQ(bd.getPixel32(30, 30), 0xFF808080u);
  // Row 55 lies outside the stroke's band of about y 20..41, so it must stay black.
  EXPECT_EQ(bd.getPixel32(30, 55), 0xFF000000u);
}

// Scaling by 2 maps the segment to (10,20)–(50,20) with width 8. The default round caps extend it
// 4 at each end, so x runs 6..54 (width 48) and y runs 16..24.
TEST(Stroke, MatrixMovesAndScalesTheLine) {
  BitmapData bd(100, 100, true, 0);
  rt::Matrix m{2, 0, 0, 2, 10, 20};
  bd.draw(*stroke({{0, 0}, {20, 0}}, 4), m);
  // From (10, 20) to (50, 20), 8 pixels wide.
  EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0xFF000000), (Rectangle{6, 16, 48, 8}));
}

TEST(Erase, OpaqueStrokeLeavesAlphaZeroExactlyWhereItWasDrawn) {
  // The eraser's steps: strokes into a transparent layer, then that layer
  // erased out of a freshly filled opaque one through a Bitmap placed elsewhere.
  auto drawn = std::make_shared<BitmapData>(209, 209, true, 0x00000000);
  auto mask = std::make_shared<BitmapData>(209, 209, true, 0xFFFFFFFF);
  rt::Bitmap drawnBitmap(drawn);
  // The assertion below needs mask and drawn to match pixel for pixel, so drawing this Bitmap
  // through an identity matrix must not shift by its own x and y.
  drawnBitmap.x = 168.1;
  drawnBitmap.y = 141.1;
  auto path = stroke({{20, 30}, {120, 60}, {60, 180}});
  drawn->fillRect(drawn->rect(), 0x00000000);
  drawn->draw(*path, rt::Matrix(), std::nullopt, rt::BlendMode::NORMAL, std::nullopt, false);
  mask->fillRect(mask->rect(), 0xFFFFFFFF);
  mask->draw(drawnBitmap, rt::Matrix(), std::nullopt, rt::BlendMode::ERASE, std::nullopt, false);

  int erased = 0;
  for (int y = 0; y < 209; ++y) {
    for (int x = 0; x < 209; ++x) {
      // Only fully opaque pixels count as stroked; the assertion allows the mask nothing between 0
      // and 0xFFFFFFFF.
      const bool stroked = drawn->getPixel32(x, y) >> 24 == 0xFF;
      ASSERT_EQ(mask->getPixel32(x, y), stroked ? 0u : 0xFFFFFFFFu) << x << "," << y;
      erased += stroked;
    }
  }
  // The two width-50 segments, about 104 and 134 long, cover far more than 5000 pixels, so a
  // near-empty erase fails here.
  EXPECT_GT(erased, 5000);
}

TEST(Erase, CornerToCornerStrokeWipesABoxOverTheThreshold) {
  BitmapData drawn(209, 209, true, 0), mask(209, 209, true, 0xFFFFFFFF);
  drawn.draw(*stroke({{0, 0}, {209, 209}}));
  mask.draw(drawn, {}, std::nullopt, rt::BlendMode::ERASE);
  // Mask 0xFF000000 with colour 0 and findColor true gives the bounds of pixels whose alpha was
  // erased to 0.
  const Rectangle r = mask.getColorBoundsRect(0xFF000000, 0x00000000, true);
  EXPECT_GT(r.width * r.height, 32000);
  EXPECT_LE(r.width * r.height, 209 * 209);
}

// Each segment is erased alone, clipped to its own bounding box, and the result must equal erasing
// the whole path at once.
TEST(Erase, DrawingEachNewSegmentAloneGivesTheSameLayerAsRedrawingThePath) {
  const std::vector<rt::Point> pts{{10, 10}, {60, 25}, {61, 26}, {140, 90}, {100, 200}, {190, 150}};
  BitmapData whole(209, 209, true, 0xFFFFFFFF), pieces(209, 209, true, 0xFFFFFFFF);
  whole.draw(*stroke(pts), {}, std::nullopt, rt::BlendMode::ERASE);
  for (size_t i = 1; i < pts.size(); ++i) {
    // The margin of 26 is the stroke radius of 25 plus one pixel, so the clip box never cuts into
    // the capsule; 52 is twice that margin.
    const double minX = std::min(pts[i - 1].x, pts[i].x) - 26, minY = std::min(pts[i - 1].y, pts[i].y) - 26;
    const Rectangle box{minX, minY, std::abs(pts[i].x - pts[i - 1].x) + 52, std::abs(pts[i].y - pts[i - 1].y) + 52};
    pieces.draw(*stroke({pts[i - 1], pts[i]}), {}, std::nullopt, rt::BlendMode::ERASE, box);
  }
  EXPECT_EQ(whole.pixels(), pieces.pixels());
}

// In the expected values, erase with source alpha 0x80 leaves destination alpha 255·(1−128/255) =
// 0x7F, and a NORMAL blend at alpha 0x80 takes white over black to 0x80. A destination without an
// alpha channel ignores ERASE but still blends NORMAL.
TEST(Blend, ModesOnTransparentAndOpaqueBitmaps) {
  struct Case {
    const char* what;
    bool transparent;
    uint32_t dst, src;
    const char* mode;
    uint32_t expected;
  } cases[] = {
      {"normal over transparent", true, 0x00000000, 0x80FF0000, rt::BlendMode::NORMAL, 0x80FF0000},
      {"normal half over opaque", true, 0xFF000000, 0x80FFFFFF, rt::BlendMode::NORMAL, 0xFF808080},
      {"normal clear source", true, 0xFF123456, 0x00FFFFFF, rt::BlendMode::NORMAL, 0xFF123456},
      {"erase opaque", true, 0xFF123456, 0xFF000000, rt::BlendMode::ERASE, 0x00000000},
      {"erase half", true, 0xFF123456, 0x80000000, rt::BlendMode::ERASE, 0x7F123456},
      {"erase nothing", true, 0xFF123456, 0x00000000, rt::BlendMode::ERASE, 0xFF123456},
      {"erase without alpha channel", false, 0xFF123456, 0xFF000000, rt::BlendMode::ERASE, 0xFF123456},
      {"normal half, no alpha channel", false, 0xFF000000, 0x80FFFFFF, rt::BlendMode::NORMAL, 0xFF808080},
  };
  for (const Case& c : cases) {
    // Equal 3×3 sizes keep the two bitmaps aligned, and (1,1) is an interior pixel.
    BitmapData dst(3, 3, c.transparent, c.dst), src(3, 3, true, c.src);
    dst.draw(src, {}, std::nullopt, c.mode);
    EXPECT_EQ(dst.getPixel32(1, 1), c.expected) << c.what;
  }
}

TEST(Blend, BitmapSourceHonoursMatrixAndClipRect) {
  BitmapData dst(10, 10, true, 0), src(2, 2, false, 0xFF00FF00);
  dst.draw(src, rt::Matrix{1, 0, 0, 1, 3, 4});
  // Mask 0xFFFFFFFF matches the exact green pixels, which lie only at the translation offset
  // (3,4).
  EXPECT_EQ(dst.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00), (Rectangle{3, 4, 2, 2}));
  BitmapData clipped(10, 10, true, 0), big(10, 10, false, 0xFF0000FF);
  clipped.draw(big, {}, std::nullopt, rt::BlendMode::NORMAL, Rectangle{2, 2, 3, 1});
  EXPECT_EQ(clipped.getColorBoundsRect(0xFF000000, 0xFF000000), (Rectangle{2, 2, 3, 1}));
  // Only the 3 pixels inside the clip rectangle become opaque; the rest of the full-size draw is
  // discarded.
  EXPECT_EQ(countAlpha(clipped, 0xFF), 3);
}

TEST(ColorBounds, KnownShapes) {
  BitmapData bd(50, 40, true, 0xFFFFFFFF);
  // No pixel has alpha 0, so searching for it returns the empty rectangle, while findColor=false
  // matches every pixel.
  EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0x00000000, true), (Rectangle{0, 0, 0, 0}));
  EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0x00000000, false), (Rectangle{0, 0, 50, 40}));
  bd.fillRect({7, 9, 1, 1}, 0x00000000);
  EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0x00000000), (Rectangle{7, 9, 1, 1}));
  bd.fillRect({30, 2, 5, 3}, 0x00000000);
  // Union of (7,9) and 30..34 × 2..4: x runs 7..34 (width 28) and y runs 2..9 (height 8).
  EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0x00000000), (Rectangle{7, 2, 28, 8}));
  bd.fillRect({0, 0, 50, 40}, 0x00000000);
  bd.fillRect({10, 10, 4, 4}, 0xFF00FF00);
  // After clearing, only the green square has non-zero alpha, so both searches return it.
  EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0x00000000, false), (Rectangle{10, 10, 4, 4}));
  EXPECT_EQ(bd.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, true), (Rectangle{10, 10, 4, 4}));
}

TEST(BitmapDataBasics, StorageSizeAndErrors) {
  BitmapData opaque(4, 3, false, 0x00ABCDEF);
  // The constructor's alpha 0x00 is replaced by 0xFF when there is no alpha channel; reads outside
  // the bitmap give 0.
  EXPECT_EQ(opaque.getPixel32(0, 0), 0xFFABCDEFu);  // no alpha channel: always opaque
  EXPECT_EQ(opaque.rect(), (Rectangle{0, 0, 4, 3}));
  EXPECT_EQ(opaque.getPixel32(4, 0), 0u);
  BitmapData clear(4, 3, true, 0x00ABCDEF);
  EXPECT_EQ(clear.getPixel32(0, 0), 0u);  // alpha 0 keeps no colour
  // The right edge -5+6.4 = 1.4 rounds to 1 and the left edge clips to 0, so only column 0 is
  // filled; the height clips to 3.
  clear.fillRect({-5, -5, 6.4, 100}, 0xFF000001);  // edges rounded, clipped to the bitmap
  EXPECT_EQ(clear.getColorBoundsRect(0xFFFFFFFF, 0xFF000001), (Rectangle{0, 0, 1, 3}));

  // A Bitmap takes its width and height from its data.
  rt::Bitmap shown(std::make_shared<BitmapData>(209, 150));
  EXPECT_EQ(shown.kind(), rt::Kind::Bitmap);
  EXPECT_EQ(shown.width, 209);
  EXPECT_EQ(shown.height, 150);
  EXPECT_EQ(shown.pixelSnapping, rt::PixelSnapping::AUTO);
  EXPECT_FALSE(shown.smoothing);

  // A zero side, a side of 8192 and an 8000 × 8000 area are each refused, as is the mode name
  // "multiply".
  EXPECT_THROW(BitmapData(0, 10), rt::ArgumentError);
  EXPECT_THROW(BitmapData(8192, 1), rt::ArgumentError);
  EXPECT_THROW(BitmapData(8000, 8000), rt::ArgumentError);
  EXPECT_THROW(clear.draw(clear, {}, std::nullopt, "multiply"), rt::ArgumentError);
}

}  // namespace
