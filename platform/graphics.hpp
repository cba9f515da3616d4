#pragma once
// Vector drawing commands of a Sprite or Shape. The commands are recorded;
// the bitmap raster (bitmap.hpp) renders their lines when a sprite is drawn
// into a BitmapData. Filled shapes are recorded for what they describe (a
// background) and are not rasterised: nothing draws them into a bitmap.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace rt {

struct LineStyle {
  double thickness = 0;  // NaN or no style: no line
  uint32_t color = 0;    // RGB
  double alpha = 1.0;
  bool pixelHinting = false;
  std::string scaleMode = "normal";
  std::string caps = "round";    // "round", "none", "square"
  std::string joints = "round";  // "round", "bevel", "miter"
  double miterLimit = 3;
  bool set = false;
};

struct PathCommand {
  enum Kind { Style, MoveTo, LineTo, BeginFill, Rect, EndFill } kind;
  double x = 0, y = 0;
  LineStyle style;
  // BeginFill: fill colour and alpha; Rect: size and corner ellipse.
  uint32_t fillColor = 0;
  double fillAlpha = 1, width = 0, height = 0, ellipseWidth = 0, ellipseHeight = 0;
};

class Graphics {
 public:
  /// Without a thickness (NaN) the path draws no line.
  void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), uint32_t color = 0, double alpha = 1.0, bool pixelHinting = false,
                 const std::string& scaleMode = "normal", const std::string& caps = "round",
                 const std::string& joints = "round", double miterLimit = 3) {
    PathCommand c{PathCommand::Style, 0, 0, {}};
    c.style = LineStyle{thickness, color, alpha, pixelHinting, scaleMode, caps.empty() ? "round" : caps,
                        joints.empty() ? "round" : joints, miterLimit, true};
    cmds_.push_back(std::move(c));
  }
  void moveTo(double x, double y) { cmds_.push_back(PathCommand{PathCommand::MoveTo, x, y, {}}); }
  void lineTo(double x, double y) { cmds_.push_back(PathCommand{PathCommand::LineTo, x, y, {}}); }
  void beginFill(uint32_t color, double alpha = 1.0) {
    PathCommand c{PathCommand::BeginFill, 0, 0, {}};
    c.fillColor = color;
    c.fillAlpha = alpha;
    cmds_.push_back(std::move(c));
  }
  void drawRect(double x, double y, double width, double height) { drawRoundRect(x, y, width, height, 0, 0); }
  void drawRoundRect(double x, double y, double width, double height, double ellipseWidth, double ellipseHeight) {
    PathCommand c{PathCommand::Rect, x, y, {}};
    c.width = width;
    c.height = height;
    c.ellipseWidth = ellipseWidth;
    c.ellipseHeight = ellipseHeight;
    cmds_.push_back(std::move(c));
  }
  void endFill() { cmds_.push_back(PathCommand{PathCommand::EndFill, 0, 0, {}}); }
  void clear() { cmds_.clear(); }
  const std::vector<PathCommand>& commands() const { return cmds_; }

 private:
  std::vector<PathCommand> cmds_;
};

}  // namespace rt
