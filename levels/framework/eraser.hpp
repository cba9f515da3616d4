#pragma once
// The eraser: a picture covered by a clip (the "maskee") that the player rubs
// clean with the finger while the right item is selected.
//
// The cover is masked by a bitmap layer that starts fully opaque. Every stroke
// of the finger is a 50-pixel band (round caps and joints) kept as a path in
// `eraserClip`; its pixels are rendered into the stroke layer and erased out
// of the mask layer, so the mask is transparent exactly where the finger has
// been during this visit of the view. Once the box holding the wiped pixels
// covers more than 32000 square pixels, the level's success steps run and the
// eraser's five stage listeners go.
//
// A move renders only its own segment into the stroke layer and erases only
// that segment's box out of the mask layer: the strokes are opaque and the
// coverage is binary, so the union of the segments is the same as the whole
// path rendered at once. The box of the wiped pixels grows with each erased
// segment (pixels are never restored during a visit), so asking for it costs
// nothing.
//
// A level owns one Eraser per eraser view and gives it the cover's instance
// name, the layer's position and size, and its own steps: when a stroke may
// start, what a start does besides moving the pen, and what success does
// before the listeners are removed.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "levels/framework/level.hpp"
#include "platform/bitmap.hpp"

namespace levels {

/// What the eraser uncovers and where its layer lies.
struct EraserPicture {
  /// The cover: a main-timeline instance of the eraser view.
  std::string maskee;
  /// The layer's position in main-timeline (stage) coordinates.
  double x = 0, y = 0;
  /// The layer's size in pixels.
  int width = 209, height = 209;
};

/// The level's own part of the eraser.
struct EraserSteps {
  /// Whether a touch may start a stroke (the wiping item is selected).
  std::function<bool()> canStart;
  /// A stroke starts: the level's steps before the pen moves (its sound, flags).
  std::function<void()> started;
  /// The picture is clean: the level's steps before the listeners are removed
  /// (sound, flags, slots, the cover hidden).
  std::function<void()> succeeded;
};

class Eraser {
 public:
  /// Stroke width in pixels.
  static constexpr double strokeWidth = 50;
  /// The wiped box must be larger than this, in square pixels.
  static constexpr double successArea = 32000;
  /// The wiped-pixel query: pixels whose alpha is 0.
  static constexpr uint32_t wipedMask = 0xFF000000;
  static constexpr uint32_t wipedColor = 0x00000000;

  Eraser(LevelBase& level, EraserPicture picture, EraserSteps steps);
  Eraser(const Eraser&) = delete;
  Eraser& operator=(const Eraser&) = delete;

  // --- state, made anew on every entry into the view ---------------------------------
  /// Stroke width (not a number before the first entry).
  double lineSize = NAN;
  /// A stroke is in progress.
  bool doDraw = false;
  /// The stroke is paused because the pointer rolled out; the next roll-over resumes it.
  bool resumeDrawing = false;
  /// The mask layer: opaque white, alpha 0 where wiped.
  std::shared_ptr<rt::BitmapData> erasableBitmapData;
  /// Shows the mask layer at the layer position; the cover's mask.
  std::shared_ptr<rt::Bitmap> erasableBitmap;
  /// The finger's path of this visit; never on the display list.
  std::shared_ptr<rt::Sprite> eraserClip;
  /// The stroke layer: the strokes' pixels.
  std::shared_ptr<rt::BitmapData> drawnBitmapData;
  /// Shows the stroke layer; never on the display list; the source of the erase.
  std::shared_ptr<rt::Bitmap> drawnBitmap;

  // --- the view's frame script ------------------------------------------------------------
  /// The set-up, then the five stage listeners (mouse-move, roll-out,
  /// roll-over, mouse-down, mouse-up), as one entry of the view's table.
  Step setUp();
  /// The stroke's line style on `eraserClip`, the pen at the pointer.
  void initEraser();
  /// The mask layer's bitmap onto the main timeline, on top.
  void blah();
  /// The mask layer's bitmap off the main timeline (the view's clean-up).
  void blah2();

  // --- stage listeners ----------------------------------------------------------------------
  void startDrawing(rt::MouseEvent& e);
  void stopDrawing(rt::MouseEvent& e);
  void maskOut(rt::MouseEvent& e);
  void maskOver(rt::MouseEvent& e);
  void maskMove(rt::MouseEvent& e);

  /// The smallest rectangle holding every wiped pixel of the mask layer,
  /// 0 × 0 at (0, 0) while none is: what getColorBoundsRect(wipedMask,
  /// wipedColor, true) on the mask layer gives.
  rt::Rectangle wipedBox() const;

  const EraserPicture& picture() const { return picture_; }

 private:
  /// Half-open pixel box [x0, x1) × [y0, y1).
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
  };

  rt::Stage& stage() const;
  /// The pointer in layer pixels: the stage mouse minus the layer position.
  rt::Point penPosition() const;
  /// eraserClip's pen moves without drawing.
  void penTo(rt::Point p);
  /// Extends the path to p: the new segment into the stroke layer, its box
  /// erased out of the mask layer, the wiped box grown.
  void lineTo(rt::Point p);
  void removeListeners();

  LevelBase& level_;
  EraserPicture picture_;
  EraserSteps steps_;
  /// Where eraserClip's pen stands.
  rt::Point pen_;
  /// The line style recorded by initEraser.
  double thickness_ = strokeWidth;
  /// Holds one segment at a time for rendering.
  std::shared_ptr<rt::Sprite> segmentClip_;
  Box wiped_;
};

}  // namespace levels
