#pragma once
// Vector drawing commands of a Sprite or Shape. The commands are recorded;
// the bitmap raster (bitmap.hpp) renders them when a sprite is drawn into a
// BitmapData.
#include <cstdint>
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
  enum Kind { Style, MoveTo, LineTo } kind;
  double x = 0, y = 0;
  LineStyle style;
};

class Graphics {
 public:
  void lineStyle(double thickness = 0, uint32_t color = 0, double alpha = 1.0, bool pixelHinting = false,
                 const std::string& scaleMode = "normal", const std::string& caps = "round",
                 const std::string& joints = "round", double miterLimit = 3) {
    PathCommand c{PathCommand::Style, 0, 0, {}};
    c.style = LineStyle{thickness, color, alpha, pixelHinting, scaleMode, caps.empty() ? "round" : caps,
                        joints.empty() ? "round" : joints, miterLimit, true};
    cmds_.push_back(std::move(c));
  }
  void moveTo(double x, double y) { cmds_.push_back(PathCommand{PathCommand::MoveTo, x, y, {}}); }
  void lineTo(double x, double y) { cmds_.push_back(PathCommand{PathCommand::LineTo, x, y, {}}); }
  void clear() { cmds_.clear(); }
  const std::vector<PathCommand>& commands() const { return cmds_; }

 private:
  std::vector<PathCommand> cmds_;
};

}  // namespace rt
