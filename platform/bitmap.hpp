#pragma once
// Bitmaps: pixel buffers (BitmapData), the display object that shows one
// (Bitmap), and the geometry draw() takes (Matrix, Rectangle, ColorTransform,
// BlendMode).
//
// Pixels are ARGB32, not premultiplied. A transparent bitmap keeps a pixel of
// alpha 0 as 0x00000000 (its colour is gone, as with the original's
// premultiplied storage); a bitmap without an alpha channel is always opaque.
//
// draw() renders a shape's or sprite's recorded lines (graphics.hpp) with
// binary coverage: a pixel is inside a line when its centre (x + 0.5, y + 0.5)
// lies inside the stroke, that is within thickness / 2 of a segment, with
// round caps and round joints. Caps "none" and "square" are honoured at the
// ends of a path; joints are always drawn round. Each segment is rasterised
// only over its own bounding box, so drawing one short segment costs its own
// area, not the bitmap's.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.hpp"

namespace rt {

struct Point {
  double x = 0, y = 0;
};

struct Rectangle {
  double x = 0, y = 0, width = 0, height = 0;
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rectangle&) const = default;
};

/// A 2-D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Point transformPoint(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

/// Per-channel multiplier and offset applied to the source's colours.
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
};

namespace BlendMode {
/// Source over destination.
inline constexpr const char* NORMAL = "normal";
/// Destination alpha × (1 − source alpha); the source's colour does not matter.
inline constexpr const char* ERASE = "erase";
}  // namespace BlendMode

namespace PixelSnapping {
inline constexpr const char* NEVER = "never";
inline constexpr const char* ALWAYS = "always";
inline constexpr const char* AUTO = "auto";
}  // namespace PixelSnapping

class BitmapData {
 public:
  /// Sizes from 1 to 8191 per side and at most 16,777,215 pixels; otherwise
  /// the runtime's "Invalid BitmapData" argument error.
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }

  /// The pixel at (x, y); 0 outside the bitmap.
  uint32_t getPixel32(int x, int y) const;
  /// Sets the pixel at (x, y); nothing outside the bitmap.
  void setPixel32(int x, int y, uint32_t color);
  /// Fills the part of r inside the bitmap (edges rounded to whole pixels).
  void fillRect(const Rectangle& r, uint32_t color);

  /// Renders a Shape's or Sprite's own graphics (not its children), or a
  /// Bitmap's bitmap data, into this bitmap through `matrix`. The source's
  /// own position does not apply. Blend modes: NORMAL (also for an empty
  /// mode) and ERASE; any other raises the runtime's argument error.
  /// `clipRect` limits the pixels written, in this bitmap's coordinates.
  /// Bitmap sources are sampled at the nearest pixel, whatever `smoothing`.
  void draw(const DisplayObject& source, const Matrix& matrix = {},
            const std::optional<ColorTransform>& colorTransform = std::nullopt,
            std::string_view blendMode = BlendMode::NORMAL, const std::optional<Rectangle>& clipRect = std::nullopt,
            bool smoothing = false);
  void draw(const BitmapData& source, const Matrix& matrix = {},
            const std::optional<ColorTransform>& colorTransform = std::nullopt,
            std::string_view blendMode = BlendMode::NORMAL, const std::optional<Rectangle>& clipRect = std::nullopt,
            bool smoothing = false);

  /// The smallest rectangle holding every pixel p with (p & mask) == color
  /// (findColor true) or != color (findColor false); 0 × 0 at (0, 0) if none.
  Rectangle getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;

  /// Row-major pixels, width × height.
  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  void drawGraphics(const Graphics& g, const Matrix& m, const std::optional<ColorTransform>& ct, bool erase,
                    const std::optional<Rectangle>& clip);

  int width_;
  int height_;
  bool transparent_;
  std::vector<uint32_t> pixels_;
};

/// Shows a BitmapData. Its width and height start as the bitmap data's size.
class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, std::string pixelSnapping = PixelSnapping::AUTO,
                  bool smoothing = false);
  Kind kind() const override { return Kind::Bitmap; }

  std::shared_ptr<BitmapData> bitmapData;
  std::string pixelSnapping;
  bool smoothing;
};

}  // namespace rt
