/*
 * Implements the eraser. setUp builds the two layers and the pen path on each entry and returns
 * the five stage listeners, which the level attaches after the set-up runs. Mouse-down starts a
 * stroke, moves draw through lineTo, roll-out and roll-over pause and resume it, and mouse-up ends
 * it. lineTo erases each segment out of the mask layer and grows the wiped box that maskMove
 * tests.
 */
#include "levels/framework/eraser.hpp"

#include <algorithm>
#include <utility>

#include "platform/errors.hpp"
#include "platform/runtime.hpp"

namespace levels {

namespace {

/// How a line of the eraser is drawn (only the covered area matters).
void eraserLineStyle(rt::Graphics& g, double thickness) {
  g.lineStyle(thickness, 0xFF0000, 1, false, "normal", "round", "round", 3);
}

std::string number(double v) { return rt::Value(v).toString(); }

/// A pixel coordinate, kept in a range that converts to int safely.
int pixel(double v) {
  // NaN would make the cast undefined, so it maps to 0; the clamp keeps any other value,
  // infinities included, inside int range.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e7, 1e7));
}

}  // namespace

Eraser::Eraser(LevelBase& level, EraserPicture picture, EraserSteps steps)
    : level_(level), picture_(std::move(picture)), steps_(std::move(steps)) {}

// --- the view's frame script ------------------------------------------------------------

Step Eraser::setUp() {
  using ME = rt::MouseEvent;
  return {{Binding{true, {}, ME::MOUSE_MOVE, rt::Listener(this, &Eraser::maskMove)},
           Binding{true, {}, ME::ROLL_OUT, rt::Listener(this, &Eraser::maskOut)},
           Binding{true, {}, ME::ROLL_OVER, rt::Listener(this, &Eraser::maskOver)},
           Binding{true, {}, ME::MOUSE_DOWN, rt::Listener(this, &Eraser::startDrawing)},
           Binding{true, {}, ME::MOUSE_UP, rt::Listener(this, &Eraser::stopDrawing)}},
          [this] {
            lineSize = strokeWidth;
            doDraw = false;
            resumeDrawing = false;

            // Each entry builds a new opaque mask layer and clears wiped_ below, so a revisit
            // starts from a fully covered picture.
            erasableBitmapData = std::make_shared<rt::BitmapData>(picture_.width, picture_.height, true, 0xFFFFFFFF);
            erasableBitmap = std::make_shared<rt::Bitmap>(erasableBitmapData, rt::PixelSnapping::AUTO, false);
            erasableBitmap->cacheAsBitmap = true;
            erasableBitmap->x = picture_.x;
            erasableBitmap->y = picture_.y;
            wiped_ = {};
            blah();

            auto& maskee = level_.inst(picture_.maskee);
            maskee.cacheAsBitmap = true;
            maskee.mask = erasableBitmap;

            eraserClip = std::make_shared<rt::Sprite>();
            segmentClip_ = std::make_shared<rt::Sprite>();
            // initEraser reads lineSize, so it must follow the assignment above; it also needs the
            // stage, since it puts the pen at the pointer.
            initEraser();

            drawnBitmapData = std::make_shared<rt::BitmapData>(static_cast<int>(erasableBitmap->width),
                                                               static_cast<int>(erasableBitmap->height), true, 0);
            drawnBitmap = std::make_shared<rt::Bitmap>(drawnBitmapData, rt::PixelSnapping::AUTO, false);
            drawnBitmap->x = picture_.x;
            drawnBitmap->y = picture_.y;

            rt::trace("MIS VITT TOIMUB" + number(erasableBitmap->x));
            rt::trace("MIS VITT TOIMUB" + number(drawnBitmap->x));
          }};
}

void Eraser::initEraser() {
  thickness_ = lineSize;
  eraserLineStyle(eraserClip->graphics, thickness_);
  penTo(penPosition());
}

void Eraser::blah() { level_.mt().addChild(erasableBitmap); }

void Eraser::blah2() {
  // Throws before the first setUp, when no mask layer exists yet.
  if (!erasableBitmap) throw rt::TypeError("erasableBitmap");
  level_.mt().removeChild(*erasableBitmap);
}

// --- stage listeners ------------------------------------------------------------------------

void Eraser::startDrawing(rt::MouseEvent&) {
  // When the level refuses, the touch is ignored entirely: no step runs and the pen stays where it
  // was.
  if (!steps_.canStart()) return;
  steps_.started();
  // The pen jumps to the pointer without drawing, so a new stroke never joins the previous one.
  penTo(penPosition());
  doDraw = true;
}

void Eraser::stopDrawing(rt::MouseEvent&) {
  doDraw = false;
  resumeDrawing = false;
}

void Eraser::maskOut(rt::MouseEvent&) {
  // Leaving during a stroke pauses it; maskMove draws nothing while paused.
  if (doDraw) resumeDrawing = true;
}

void Eraser::maskOver(rt::MouseEvent&) {
  if (resumeDrawing) {
    resumeDrawing = false;
    // On return the pen jumps to the pointer, so no line is drawn across the path taken outside.
    penTo(penPosition());
  }
}

void Eraser::maskMove(rt::MouseEvent& e) {
  const rt::Rectangle r = wipedBox();
  rt::trace(number(r.width), r.height);
  // The test uses the box from earlier moves; this move's segment counts on the next move. For
  // example 180 × 180 = 32400 passes, 178 × 179 = 31862 does not.
  if (r.width * r.height > successArea) {
    steps_.succeeded();
    removeListeners();
  }
  if (doDraw && !resumeDrawing) lineTo(penPosition());
  e.updateAfterEvent();
}

rt::Rectangle Eraser::wipedBox() const {
  // Converts the half-open box to x, y, width, height: {3, 4, 10, 6} gives (3, 4, 7, 2).
  if (wiped_.empty()) return {};
  return {double(wiped_.x0), double(wiped_.y0), double(wiped_.x1 - wiped_.x0), double(wiped_.y1 - wiped_.y0)};
}

// --- drawing ----------------------------------------------------------------------------------

rt::Stage& Eraser::stage() const {
  rt::Stage* s = level_.mt().stage();
  if (!s) throw rt::TypeError("stage");
  return *s;
}

rt::Point Eraser::penPosition() const {
  const rt::Stage& s = stage();
  return {s.mouseX - picture_.x, s.mouseY - picture_.y};
}

void Eraser::penTo(rt::Point p) {
  eraserClip->graphics.moveTo(p.x, p.y);
  pen_ = p;
}

void Eraser::lineTo(rt::Point p) {
  const rt::Point from = pen_;
  eraserClip->graphics.lineTo(p.x, p.y);
  pen_ = p;

  // The segment alone, as the path would render it: a band with round ends.
  rt::Graphics& g = segmentClip_->graphics;
  g.clear();
  eraserLineStyle(g, thickness_);
  g.moveTo(from.x, from.y);
  g.lineTo(p.x, p.y);
  drawnBitmapData->draw(*segmentClip_, rt::Matrix{}, std::nullopt, rt::BlendMode::NORMAL);

  // Every pixel the segment can cover, with a pixel to spare on each side.
  const double reach = std::max(thickness_ / 2, 0.5) + 1;
  // With thickness 50, reach is 26: a segment from (10, 20) to (30, 25) gives x0 = -16, y0 = -6,
  // x1 = 57, y1 = 52, which the clamp below makes [0, 57) × [0, 52).
  Box box{pixel(std::floor(std::min(from.x, p.x) - reach)), pixel(std::floor(std::min(from.y, p.y) - reach)),
          pixel(std::ceil(std::max(from.x, p.x) + reach)) + 1, pixel(std::ceil(std::max(from.y, p.y) + reach)) + 1};
  const int w = erasableBitmapData->width(), h = erasableBitmapData->height();
  box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, w), std::min(box.y1, h)};
  // A segment wholly outside the layer erases nothing and leaves the wiped box as it is.
  if (box.empty()) return;

  // Erases the stroke layer's pixels out of the mask, but only inside the box; strokes already
  // erased there change nothing.
  erasableBitmapData->draw(*drawnBitmap, rt::Matrix{}, std::nullopt, rt::BlendMode::ERASE,
                           rt::Rectangle{double(box.x0), double(box.y0), double(box.x1 - box.x0),
                                         double(box.y1 - box.y0)});

  // Wiped pixels stay wiped for the visit: the box only grows.
  const auto& px = erasableBitmapData->pixels();
  for (int y = box.y0; y < box.y1; ++y) {
    // The box was clamped to the layer, so row and column indices stay inside the pixel array.
    const uint32_t* row = &px[size_t(y) * size_t(w)];
    int first = -1, last = -1;
    for (int x = box.x0; x < box.x1; ++x) {
      // Only the alpha byte is compared, so a pixel counts as wiped whatever its colour channels
      // hold.
      if ((row[x] & wipedMask) != wipedColor) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    if (wiped_.empty()) {
      wiped_ = {first, y, last + 1, y + 1};
    } else {
      wiped_.x0 = std::min(wiped_.x0, first);
      wiped_.x1 = std::max(wiped_.x1, last + 1);
      wiped_.y0 = std::min(wiped_.y0, y);
      wiped_.y1 = std::max(wiped_.y1, y + 1);
    }
  }
}

void Eraser::removeListeners() {
  using ME = rt::MouseEvent;
  rt::Stage& s = stage();
  s.removeEventListener(ME::MOUSE_MOVE, rt::Listener(this, &Eraser::maskMove), false);
  s.removeEventListener(ME::ROLL_OUT, rt::Listener(this, &Eraser::maskOut), false);
  s.removeEventListener(ME::ROLL_OVER, rt::Listener(this, &Eraser::maskOver), false);
  s.removeEventListener(ME::MOUSE_DOWN, rt::Listener(this, &Eraser::startDrawing), false);
  s.removeEventListener(ME::MOUSE_UP, rt::Listener(this, &Eraser::stopDrawing), false);
}

}  // namespace levels
