/*
 * Rasterises into a row-major ARGB pixel buffer: filling, single-pixel access, colour-bound
 * searches, and drawing other bitmaps or recorded line graphics through an affine matrix. Every
 * write passes through stored(), which forces alpha 255 on bitmaps without transparency and turns
 * zero-alpha colours into 0 on transparent ones. Both draw paths first shrink the work to a Box of
 * destination pixels by intersecting the transformed bounds, the bitmap and any clip. They then
 * apply the optional ColorTransform to each pixel and blend it in normal or erase mode. Strokes
 * are gathered from the path commands, split into capped segments, marked in a coverage mask by
 * pixel-centre tests, and blended once per stroke.
 */
#include "platform/bitmap.hpp"

#include <algorithm>
#include <cmath>

#include "platform/errors.hpp"

namespace rt {

namespace {

/// Half-open pixel box [x0, x1) × [y0, y1).
struct Box {
  // Boxes from intersect can come out inverted (x0 > x1); empty() counts those as empty, and loops
  // over [x0, x1) then run zero times.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int w() const { return x1 - x0; }
  int h() const { return y1 - y0; }
};

// Disjoint inputs give an inverted box rather than a normalised empty one; for example, x ranges
// [0, 5) and [7, 9) give x0 = 7 and x1 = 5.
Box intersect(Box a, Box b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// An empty side is ignored, so a default {} works as the starting value of a running union.
Box unite(Box a, Box b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// NaN becomes 0 and values beyond ±1e9 are clamped before the cast, so the int conversion cannot
// overflow; for example, 3e12 gives 1,000,000,000.
int clampToInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

/// A rectangle's edges rounded to whole pixels.
Box roundedBox(const Rectangle& r) {
  // Any NaN field gives the default empty box, so a NaN fill or clip covers nothing. Rounding
  // example: x 0.4 and width 1.2 give edges round(0.4) = 0 and round(1.6) = 2, which cover pixels
  // 0 and 1.
  if (std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.width) || std::isnan(r.height)) return {};
  return {clampToInt(std::round(r.left())), clampToInt(std::round(r.top())), clampToInt(std::round(r.right())),
          clampToInt(std::round(r.bottom()))};
}

/// The pixels whose centres lie in [minX, maxX] × [minY, maxY].
Box centresWithin(double minX, double minY, double maxX, double maxY) {
  // Pixel x has its centre at x + 0.5, so it counts when minX ≤ x + 0.5 ≤ maxX. For example, minX
  // 1.2 and maxX 3.5 give ceil(0.7) = 1 and floor(3.0) + 1 = 4, which is pixels 1 to 3; the centre
  // 3.5, lying on the edge, is included.
  return {clampToInt(std::ceil(minX - 0.5)), clampToInt(std::ceil(minY - 0.5)),
          clampToInt(std::floor(maxX - 0.5)) + 1, clampToInt(std::floor(maxY - 0.5)) + 1};
}

uint32_t alphaOf(uint32_t c) { return c >> 24; }

// On a bitmap without transparency the top byte is always forced to 255; on a transparent one any
// zero-alpha colour is written as 0, dropping its RGB.
uint32_t stored(uint32_t c, bool transparent) {
  if (!transparent) return c | 0xFF000000u;
  return alphaOf(c) == 0 ? 0 : c;
}

// Each channel becomes round(v·multiplier + offset), clamped to 0..255. For example, alpha 200
// with multiplier 0.5 and offset 10 gives 110. Without a transform the colour is returned
// unchanged.
uint32_t transformColor(uint32_t c, const std::optional<ColorTransform>& ct) {
  if (!ct) return c;
  auto ch = [](uint32_t v, double mul, double off) {
    return static_cast<uint32_t>(std::clamp(std::round(v * mul + off), 0.0, 255.0));
  };
  uint32_t a = ch(c >> 24, ct->alphaMultiplier, ct->alphaOffset);
  uint32_t r = ch((c >> 16) & 0xFF, ct->redMultiplier, ct->redOffset);
  uint32_t g = ch((c >> 8) & 0xFF, ct->greenMultiplier, ct->greenOffset);
  uint32_t b = ch(c & 0xFF, ct->blueMultiplier, ct->blueOffset);
  return a << 24 | r << 16 | g << 8 | b;
}

/// Source over destination, in straight (not premultiplied) ARGB.
uint32_t blendNormal(uint32_t dst, uint32_t src, bool transparent) {
  uint32_t sa = alphaOf(src);
  if (sa == 0) return dst;
  if (sa == 255) return stored(src, transparent);
  // An opaque destination bitmap treats its pixels as alpha 255, whatever their stored top byte.
  uint32_t da = transparent ? alphaOf(dst) : 255;
  // Everything scaled by 255²: out alpha = sa + da·(1 − sa).
  uint32_t a2 = sa * 255 + da * (255 - sa);
  uint32_t out = ((a2 + 127) / 255) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
    // Each channel is the alpha-weighted mix divided by a2, rounded to nearest; a2 ≥ 255 because
    // sa ≥ 1 here. Example: sa 128 over da 255 gives a2 = 65025, so the output alpha is 255. Red
    // 255 over red 0 gives num 8,323,200, and (8,323,200 + 32,512) / 65,025 = 128.
    uint32_t num = sc * sa * 255 + dc * da * (255 - sa);
    out |= ((num + a2 / 2) / a2) << shift;
  }
  return stored(out, transparent);
}

/// Destination alpha × (1 − source alpha); colour kept.
uint32_t blendErase(uint32_t dst, uint32_t src, bool transparent) {
  const uint32_t sa = alphaOf(src);
  // On a bitmap without an alpha channel, erase leaves pixels as they are; a source alpha of 255
  // clears the pixel to 0.
  if (!transparent || sa == 0) return dst;
  if (sa == 255) return 0;
  // Example: destination alpha 255 under source alpha 128 gives (255·127 + 127) / 255 = 127.
  uint32_t a = (alphaOf(dst) * (255 - sa) + 127) / 255;
  return stored(a << 24 | (dst & 0xFFFFFF), transparent);
}

// An empty string and "normal" both select normal blending and "erase" selects erase; any other
// string throws an ArgumentError before anything is drawn.
bool isErase(std::string_view mode) {
  if (mode.empty() || mode == BlendMode::NORMAL) return false;
  if (mode == BlendMode::ERASE) return true;
  throw ArgumentError(2008, "Parameter blendMode must be one of the accepted values.");
}

// --- strokes ---------------------------------------------------------------

enum class End { Round, Flat, Square };

/// One segment of a stroke, in destination pixels, with how each end is shaped.
struct Segment {
  Point a, b;
  End start, end;
};

/// Whether the point lies inside the stroke of radius r around the segment.
bool covers(const Segment& s, double px, double py, double r) {
  const double r2 = r * r;
  const double ux = px - s.a.x, uy = py - s.a.y;
  if (s.start == End::Round && ux * ux + uy * uy <= r2) return true;
  const double vx = px - s.b.x, vy = py - s.b.y;
  if (s.end == End::Round && vx * vx + vy * vy <= r2) return true;
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return false;
  const double len = std::sqrt(len2);
  const double along = (ux * dx + uy * dy) / len;
  const double across = (ux * dy - uy * dx) / len;
  const double lo = s.start == End::Square ? -r : 0;
  const double hi = s.end == End::Square ? len + r : len;
  return across * across <= r2 && along >= lo && along <= hi;
}

// The box of destination pixels whose centres can be covered: the segment's extent padded by r, or
// by slightly more than r·√2 when either end is square.
Box segmentBox(const Segment& s, double r) {
  // A square end reaches at most r·√2 past its point.
  const double m = (s.start == End::Square || s.end == End::Square) ? r * 1.4143 : r;
  return centresWithin(std::min(s.a.x, s.b.x) - m, std::min(s.a.y, s.b.y) - m, std::max(s.a.x, s.b.x) + m,
                       std::max(s.a.y, s.b.y) + m);
}

// Any name other than "none" or "square", including an empty one, gives a round end.
End capEnd(const std::string& caps) {
  if (caps == "none") return End::Flat;
  if (caps == "square") return End::Square;
  return End::Round;
}

/// Lines drawn with one line style: each piece is a run of connected points.
struct Stroke {
  LineStyle style;
  // Every inner vector holds at least two points, because a piece is only started by a LineTo,
  // which pushes the pen position and then the target.
  std::vector<std::vector<Point>> pieces;
};

// Walks the path commands once, mapping each point through m. A Style that is set and has a
// non-NaN thickness opens a new Stroke; any other Style leaves the following lines undrawn while
// the pen still moves. Style and MoveTo both end the current piece, so the next LineTo starts a
// fresh piece at the pen. The pen starts at the transformed origin, so a LineTo with no earlier
// MoveTo draws from (0, 0).
std::vector<Stroke> collectStrokes(const Graphics& g, const Matrix& m) {
  std::vector<Stroke> strokes;
  bool styled = false;
  Point pen = m.transformPoint({0, 0});
  bool pieceOpen = false;
  for (const PathCommand& c : g.commands()) {
    switch (c.kind) {
      case PathCommand::Style:
        styled = c.style.set && !std::isnan(c.style.thickness);
        if (styled) strokes.push_back(Stroke{c.style, {}});
        pieceOpen = false;
        break;
      case PathCommand::MoveTo:
        pen = m.transformPoint({c.x, c.y});
        pieceOpen = false;
        break;
      case PathCommand::LineTo: {
        Point to = m.transformPoint({c.x, c.y});
        if (styled) {
          auto& pieces = strokes.back().pieces;
          if (!pieceOpen) pieces.push_back({pen});
          pieces.back().push_back(to);
          pieceOpen = true;
        }
        pen = to;
        break;
      }
      case PathCommand::BeginFill:
      case PathCommand::Rect:
      case PathCommand::EndFill:
        break;  // fills are not rasterised
    }
  }
  return strokes;
}

}  // namespace

// --- BitmapData -------------------------------------------------------------

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent) {
  // The pixel count is multiplied in 64 bits, so large sides cannot overflow int before the check.
  if (width < 1 || height < 1 || width > 8191 || height > 8191 || int64_t(width) * height > 16777215)
    throw ArgumentError(2015, "Invalid BitmapData.");
  // The fill colour goes through stored(), so an opaque bitmap starts at alpha 255 whatever the
  // top byte of fillColor.
  pixels_.assign(size_t(width) * height, stored(fillColor, transparent));
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * width_ + x];
}

void BitmapData::setPixel32(int x, int y, uint32_t color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * width_ + x] = stored(color, transparent_);
}

void BitmapData::fillRect(const Rectangle& r, uint32_t color) {
  // Edges are rounded and then cut to the bitmap; for example, x −3.2 and width 5 give [−3, 2),
  // which becomes [0, 2).
  Box b = intersect(roundedBox(r), {0, 0, width_, height_});
  if (b.empty()) return;
  const uint32_t c = stored(color, transparent_);
  for (int y = b.y0; y < b.y1; ++y) std::fill_n(&pixels_[size_t(y) * width_ + b.x0], b.w(), c);
}

// Scans every pixel in row order, widening the bounds on each hit. Example: hits at (2, 1) and (4,
// 3) give x 2, y 1, width 3, height 3. No hit returns the default zero rectangle.
Rectangle BitmapData::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const {
  int minX = width_, minY = height_, maxX = -1, maxY = -1;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = &pixels_[size_t(y) * width_];
    for (int x = 0; x < width_; ++x) {
      if (((row[x] & mask) == color) != findColor) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      // Rows are visited in rising order, so the latest matching row is always the largest.
      maxY = y;
    }
  }
  if (maxX < 0) return {};
  return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

// The blend mode is validated before the source is examined, so a bad mode throws even when
// nothing would be drawn. A Bitmap forwards its data to the BitmapData overload and does nothing
// without data. Sprite is tested before Shape, and any other kind of object draws nothing.
void BitmapData::draw(const DisplayObject& source, const Matrix& matrix,
                      const std::optional<ColorTransform>& colorTransform, std::string_view blendMode,
                      const std::optional<Rectangle>& clipRect, bool smoothing) {
  const bool erase = isErase(blendMode);
  if (auto* bitmap = dynamic_cast<const Bitmap*>(&source)) {
    if (bitmap->bitmapData) draw(*bitmap->bitmapData, matrix, colorTransform, blendMode, clipRect, smoothing);
  } else if (auto* sprite = dynamic_cast<const Sprite*>(&source)) {
    drawGraphics(sprite->graphics, matrix, colorTransform, erase, clipRect);
  } else if (auto* shape = dynamic_cast<const Shape*>(&source)) {
    drawGraphics(shape->graphics, matrix, colorTransform, erase, clipRect);
  }
}

void BitmapData::draw(const BitmapData& source, const Matrix& m, const std::optional<ColorTransform>& colorTransform,
                      std::string_view blendMode, const std::optional<Rectangle>& clipRect, bool /*smoothing*/) {
  const bool erase = isErase(blendMode);
  // A zero or NaN determinant leaves no inverse for the back-mapping below, so nothing is drawn.
  const double det = m.a * m.d - m.b * m.c;
  if (det == 0 || std::isnan(det)) return;

  // Destination pixels that the transformed source can reach.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  // The map is affine, so the four transformed corners bound the whole source; only destination
  // pixels with centres inside that box are visited.
  for (Point corner : {Point{0, 0}, Point{double(source.width_), 0}, Point{0, double(source.height_)},
                       Point{double(source.width_), double(source.height_)}}) {
    Point p = m.transformPoint(corner);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  Box area = intersect(centresWithin(minX, minY, maxX, maxY), {0, 0, width_, height_});
  if (clipRect) area = intersect(area, roundedBox(*clipRect));
  if (area.empty()) return;

  // Drawing a bitmap into itself reads the pixels as they were before.
  std::vector<uint32_t> copy;
  const uint32_t* src = source.pixels_.data();
  if (&source == this) {
    copy = pixels_;
    src = copy.data();
  }

  // An opaque source has its alpha forced to 255 before the colour transform, so its stored top
  // byte never shows. The result is blended into the destination pixel in place.
  auto blendAt = [&](int x, int y, uint32_t c) {
    if (!source.transparent_) c |= 0xFF000000u;
    c = transformColor(c, colorTransform);
    uint32_t& d = pixels_[size_t(y) * width_ + x];
    d = erase ? blendErase(d, c, transparent_) : blendNormal(d, c, transparent_);
  };
  if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
    // A plain shift: every pixel centre lands at the same whole-pixel offset.
    const int ox = static_cast<int>(std::floor(0.5 - m.tx)), oy = static_cast<int>(std::floor(0.5 - m.ty));
    // Keeps only the destination pixels whose shifted source index falls inside the source, so the
    // row pointer below never leaves it.
    area = intersect(area, {-ox, -oy, source.width_ - ox, source.height_ - oy});
    for (int y = area.y0; y < area.y1; ++y) {
      const uint32_t* row = src + size_t(y + oy) * source.width_ + ox;
      for (int x = area.x0; x < area.x1; ++x) blendAt(x, y, row[x]);
    }
    return;
  }
  // Each destination pixel centre mapped back into the source.
  const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      const double dx = x + 0.5 - m.tx, dy = y + 0.5 - m.ty;
      // Nearest-pixel sampling: the floor of the mapped centre picks the source pixel, and centres
      // landing outside the source leave the destination unchanged.
      const double sx = std::floor(ia * dx + ic * dy), sy = std::floor(ib * dx + id * dy);
      if (sx < 0 || sy < 0 || sx >= source.width_ || sy >= source.height_) continue;
      blendAt(x, y, src[size_t(sy) * source.width_ + size_t(sx)]);
    }
  }
}

void BitmapData::drawGraphics(const Graphics& g, const Matrix& m, const std::optional<ColorTransform>& ct, bool erase,
                              const std::optional<Rectangle>& clip) {
  Box limit{0, 0, width_, height_};
  if (clip) limit = intersect(limit, roundedBox(*clip));
  if (limit.empty()) return;
  // The square root of the absolute determinant: scaling x by 2 and y by 8 gives 4, which is how
  // much scaled lines thicken.
  const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  std::vector<uint8_t> mask;

  for (const Stroke& stroke : collectStrokes(g, m)) {
    const LineStyle& st = stroke.style;
    // A thickness of 0 is a hairline, one pixel wide at any scale.
    const double thickness = std::clamp(st.thickness, 0.0, 255.0);
    const double r = thickness == 0 ? 0.5 : thickness / 2 * (st.scaleMode == "none" ? 1.0 : scale);
    const End cap = capEnd(st.caps);

    std::vector<Segment> segments;
    Box area;
    for (const auto& piece : stroke.pieces) {
      for (size_t i = 1; i < piece.size(); ++i) {
        // Only a piece's first segment carries the cap at its start and only its last segment the
        // cap at its end; every inner joint is round. A two-point piece puts both caps on its
        // single segment.
        Segment s{piece[i - 1], piece[i], i == 1 ? cap : End::Round, i + 1 == piece.size() ? cap : End::Round};
        // Segments lying wholly outside the bitmap and clip are dropped, and area becomes the
        // union of the boxes of the rest.
        Box b = intersect(segmentBox(s, r), limit);
        if (b.empty()) continue;
        segments.push_back(s);
        area = unite(area, b);
      }
    }
    if (area.empty()) continue;

    // Coverage of the whole stroke first, so overlapping segments blend once.
    mask.assign(size_t(area.w()) * area.h(), 0);
    for (const Segment& s : segments) {
      Box b = intersect(segmentBox(s, r), limit);
      for (int y = b.y0; y < b.y1; ++y) {
        uint8_t* row = &mask[size_t(y - area.y0) * area.w()];
        // A pixel that is already marked is not tested again.
        for (int x = b.x0; x < b.x1; ++x)
          if (!row[x - area.x0] && covers(s, x + 0.5, y + 0.5, r)) row[x - area.x0] = 1;
      }
    }

    // Example: st.alpha 0.5 gives round(127.5) = 128.
    const uint32_t alpha = static_cast<uint32_t>(std::round(std::clamp(st.alpha, 0.0, 1.0) * 255));
    // The stroke colour and its transform are worked out once per stroke; separate strokes still
    // blend over one another.
    const uint32_t color = transformColor(alpha << 24 | (st.color & 0xFFFFFF), ct);
    for (int y = area.y0; y < area.y1; ++y) {
      const uint8_t* row = &mask[size_t(y - area.y0) * area.w()];
      uint32_t* out = &pixels_[size_t(y) * width_];
      for (int x = area.x0; x < area.x1; ++x) {
        if (!row[x - area.x0]) continue;
        out[x] = erase ? blendErase(out[x], color, transparent_) : blendNormal(out[x], color, transparent_);
      }
    }
  }
}

// --- Bitmap -------------------------------------------------------------------

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, std::string snapping, bool smooth)
    : bitmapData(std::move(data)), pixelSnapping(std::move(snapping)), smoothing(smooth) {
  // Without bitmap data, width and height keep their defaults.
  if (bitmapData) {
    width = bitmapData->width();
    height = bitmapData->height();
  }
}

}  // namespace rt
