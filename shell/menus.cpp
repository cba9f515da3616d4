// The main menu (frame 2, "menuScreen") and the level select (frame 3,
// "selectScreen").
#include <string>

#include "platform/runtime.hpp"
#include "publisher/admobad.hpp"
#include "publisher/cg.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/main_timeline.hpp"

namespace shell {

// Runs on entering the menu frame. It stops the playhead, hides the level grid, shifts the play
// and level buttons by the publisher's ad offset, and wires the menu's eight buttons. Every
// addMouseDown here needs a matching removal in removeMenuListeners.
void MainTimeline::frame2() {
  stop();
  inst("levels").visible = false;
  inst("levButton").y += publisher::gameconfig::Ad_y;
  inst("playBut").y += publisher::gameconfig::Ad_y;
  addMouseDown(inst("playBut"), &MainTimeline::menuPlay);
  addMouseDown(inst("levButton"), &MainTimeline::leva);
  addMouseDown(inst("optButton"), &MainTimeline::oppt);
  addMouseDown(inst("moreGamesBut"), &MainTimeline::more_fnc);
  addMouseDown(inst("sys_exit"), &MainTimeline::sysHandler);
  addMouseDown(inst("sys_more"), &MainTimeline::sysHandler);
  addMouseDown(inst("sys_store"), &MainTimeline::sysHandler);
  addMouseDown(inst("sys_star"), &MainTimeline::sysHandler);
  cnhandler({&inst("sys_store"), &inst("sys_star")});
}

// Each removal must name the same handler that frame2 used for that button; otherwise the listener
// stays on the button and fires again after the menu is left.
void MainTimeline::removeMenuListeners() {
  removeMouseDown(inst("levButton"), &MainTimeline::leva);
  removeMouseDown(inst("playBut"), &MainTimeline::menuPlay);
  removeMouseDown(inst("sys_exit"), &MainTimeline::sysHandler);
  removeMouseDown(inst("sys_more"), &MainTimeline::sysHandler);
  removeMouseDown(inst("sys_store"), &MainTimeline::sysHandler);
  removeMouseDown(inst("sys_star"), &MainTimeline::sysHandler);
  removeMouseDown(inst("optButton"), &MainTimeline::oppt);
  removeMouseDown(inst("moreGamesBut"), &MainTimeline::more_fnc);
}

void MainTimeline::menuPlay(rt::MouseEvent&) {
  publisher::Admobad::showInterstitialAD();
  playFX("selectah");
  removeMenuListeners();
  inst("optionsBut").visible = true;
  // The label is built from numberOfButtons minus one, so with numberOfButtons at 4 the play
  // button jumps to "lefkalv3".
  const std::string label = "lefkalv" + std::to_string(numberOfButtons - 1);
  gotoAndStop(std::string_view(label));
}

void MainTimeline::leva(rt::MouseEvent&) {
  playFX("selectah");
  removeMenuListeners();
  gotoAndStop("selectScreen");
  publisher::Admobad::showInterstitialAD();
}

void MainTimeline::more_fnc(rt::MouseEvent&) {
  playFX("selectah");
  publisher::CG::sys_store_handler(nullptr);
}

// Dispatches on the touched object's name. A target that is not a display object, an empty name,
// or a name without "sys_" is ignored. A "sys_" name outside the four known ones only traces "no
// sys".
void MainTimeline::sysHandler(rt::MouseEvent& e) {
  auto* target = dynamic_cast<rt::DisplayObject*>(e.target);
  if (!target || target->name.empty()) return;
  const std::string& name = target->name;
  if (name.find("sys_") == std::string::npos) return;
  if (name == "sys_exit") publisher::CG::sys_exit_handler(nullptr);
  else if (name == "sys_more") publisher::CG::sys_more_handler(nullptr);
  else if (name == "sys_store") publisher::CG::sys_store_handler(nullptr);
  else if (name == "sys_star") publisher::CG::sys_star_handler(nullptr);
  else rt::trace("no sys");
}

void MainTimeline::frame3() {
  stop();
  addMouseDown(inst("backsButton"), &MainTimeline::menuBack);
  auto& levels = inst<rt::MovieClip>("levels");
  levels.visible = true;
  // All twelve level buttons start dimmed and untouchable. The next loop restores only lv1 up to
  // lv(numberOfButtons-1): with numberOfButtons at 4, lv1 to lv3 are live and lv4 to lv12 stay at
  // half alpha.
  for (int n = 1; n <= 12; ++n) levels.child("lv" + std::to_string(n)).alpha = 0.5;
  for (int n = 1; n <= 12; ++n) levels.child<rt::InteractiveObject>("lv" + std::to_string(n)).mouseEnabled = false;
  for (i = 1; i < numberOfButtons; ++i) {
    auto& button = levels.child<rt::InteractiveObject>("lv" + std::to_string(i));
    addMouseDown(button, &MainTimeline::moseDown);
    button.mouseEnabled = true;
    button.alpha = 1;
  }
}

// Removes listeners from the same range that frame3 wired. If numberOfButtons changes while the
// select screen is up, some buttons keep moseDown.
void MainTimeline::unwireLevelButtons() {
  auto& levels = inst<rt::MovieClip>("levels");
  for (int n = 1; n < numberOfButtons; ++n) removeMouseDown(levels.child("lv" + std::to_string(n)), &MainTimeline::moseDown);
}

void MainTimeline::moseDown(rt::MouseEvent& e) {
  inst("levels").visible = false;
  playFX("selectah");
  inst("optionsBut").visible = true;
  removeMouseDown(inst("backsButton"), &MainTimeline::menuBack);
  unwireLevelButtons();
  // currentTarget is the button the listener sits on, so a touch on a child inside it still yields
  // the button's own name. For example, "lv2" leads to the label "lefkalv2".
  auto* button = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
  if (!button) throw rt::TypeError("currentTarget");
  const std::string label = "lefka" + button->name;
  gotoAndStop(std::string_view(label));
}

// Unwires the select screen the same way moseDown does, then steps back one frame, from
// selectScreen to the menu.
void MainTimeline::menuBack(rt::MouseEvent&) {
  inst("levels").visible = false;
  playFX("selectah");
  removeMouseDown(inst("backsButton"), &MainTimeline::menuBack);
  unwireLevelButtons();
  prevFrame();
}

void MainTimeline::menuBacks(rt::MouseEvent&) {
  prevFrame();
  removeMouseDown(inst("backsButton"), &MainTimeline::menuBack);
}

void MainTimeline::offerings(rt::MouseEvent&) { publisher::CG::sys_store_handler(nullptr); }

}  // namespace shell
