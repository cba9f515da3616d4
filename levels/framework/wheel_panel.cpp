/*
 * Toggles a panel's wheels and close button by instance path: open plays selectah and shows them,
 * close plays valikItemBC and hides them, and hide hides them without a sound.
 */
#include "levels/framework/wheel_panel.hpp"

namespace levels {

WheelPanel::WheelPanel(LevelBase& level, std::vector<std::string> wheels, std::string closeButton)
    : level_(level), wheels_(std::move(wheels)), close_(std::move(closeButton)) {}

void WheelPanel::show(bool visible) {
  // Wheels go first, then the close button; a missing path throws there and leaves later instances
  // unchanged.
  for (const std::string& w : wheels_) level_.inst(w).visible = visible;
  level_.inst(close_).visible = visible;
}

void WheelPanel::hide() { show(false); }

void WheelPanel::open() {
  level_.play("selectah");
  show(true);
}

void WheelPanel::close() {
  level_.play("valikItemBC");
  show(false);
}

}  // namespace levels
