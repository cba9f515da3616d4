// The game-complete screen (frame 214, "l6pp") and the rate overlay.
#include "platform/runtime.hpp"
#include "publisher/cg.hpp"
#include "shell/main_timeline.hpp"

namespace shell {

// Wires the screen's three buttons on mouse-down and hides the options button; backs3_fnc removes
// those same three listeners before going to the menu.
void MainTimeline::frame214() {
  addMouseDown(inst("backsButton3"), &MainTimeline::backs3_fnc);
  inst("optionsBut").visible = false;
  addMouseDown(inst("rateButtonEnd"), &MainTimeline::endButton_fnc);
  addMouseDown(inst("needToLink"), &MainTimeline::needTo_fnc);
}

void MainTimeline::needTo_fnc(rt::MouseEvent&) {
  playFX("selectah");
  // Passes no event to the publisher's handler.
  publisher::CG::sys_store_handler(nullptr);
}

void MainTimeline::endButton_fnc(rt::MouseEvent&) {
  playFX("selectah");
  publisher::CG::sys_star_handler(nullptr);
}

void MainTimeline::backs3_fnc(rt::MouseEvent&) {
  playFX("selectah");
  // Each listener is removed with the same handler it was added with, because removeMouseDown
  // matches on the handler.
  removeMouseDown(inst("rateButtonEnd"), &MainTimeline::endButton_fnc);
  removeMouseDown(inst("backsButton3"), &MainTimeline::backs3_fnc);
  removeMouseDown(inst("needToLink"), &MainTimeline::needTo_fnc);
  gotoAndStop("menuScreen");
}

// Both overlay buttons hide the overlay's three pieces, set rateSoovitus and unwire each other;
// only this one also opens the rating handler.
void MainTimeline::rateButton_fnc(rt::MouseEvent&) {
  playFX("selectah");
  publisher::CG::sys_star_handler(nullptr);
  inst("rateTaust").visible = false;
  inst("rateButton").visible = false;
  inst("continueGame").visible = false;
  rateSoovitus = true;
  removeMouseDown(inst("continueGame"), &MainTimeline::continueGame_fnc);
  removeMouseDown(inst("rateButton"), &MainTimeline::rateButton_fnc);
}

void MainTimeline::continueGame_fnc(rt::MouseEvent&) {
  playFX("selectah");
  inst("rateTaust").visible = false;
  inst("rateButton").visible = false;
  inst("continueGame").visible = false;
  rateSoovitus = true;
  removeMouseDown(inst("continueGame"), &MainTimeline::continueGame_fnc);
  removeMouseDown(inst("rateButton"), &MainTimeline::rateButton_fnc);
}

// Has an empty body.
void MainTimeline::soovituslik() {}

}  // namespace shell
