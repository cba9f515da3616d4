#pragma once
// A wheel panel: code wheels and a close button that appear on demand. The
// view's frame script hides them; the opening hotspot shows them (selectah);
// the close button hides them again (valikItemBC). The panel never changes
// the wheels' frames.
#include <string>
#include <vector>

#include "levels/framework/level.hpp"

namespace levels {

class WheelPanel {
 public:
  /// The wheels' and the close button's instance names (main-timeline paths).
  WheelPanel(LevelBase& level, std::vector<std::string> wheels, std::string closeButton);

  /// Frame-script step: wheels and close button hidden.
  void hide();
  /// The opening hotspot's steps.
  void open();
  /// The close button's steps.
  void close();

 private:
  void show(bool visible);
  LevelBase& level_;
  std::vector<std::string> wheels_;
  std::string close_;
};

}  // namespace levels
