/*
 * Implements the keypad's handlers over the panel and display named from the prefix; the entry
 * lives in vastus, and each handler plays its sound before changing the panel or the entry.
 */
#include "levels/framework/keypad.hpp"

namespace levels {

Keypad::Keypad(LevelBase& level, std::string prefix) : level_(level), prefix_(std::move(prefix)) {}

void Keypad::reset() {
  panel().visible = false;
  vastus = "";
}

Binding Keypad::key(const std::string& name, void (Keypad::*handler)(rt::MouseEvent&)) {
  // A key binding targets a path inside the panel: prefix "LV8" and "nm1" give
  // LV8kalkulaator.LV8nm1.
  return Binding{false, keyName(name), rt::MouseEvent::MOUSE_DOWN, rt::Listener(this, handler)};
}

Step Keypad::keys() {
  return {{key("nm1", &Keypad::lisaNm1), key("nm2", &Keypad::lisaNm2), key("nm3", &Keypad::lisaNm3),
           key("nm4", &Keypad::lisaNm4), key("nm5", &Keypad::lisaNm5), key("nm6", &Keypad::lisaNm6),
           key("nm7", &Keypad::lisaNm7), key("nm8", &Keypad::lisaNm8), key("nm9", &Keypad::lisaNm9),
           key("nm0", &Keypad::lisaNm0), key("nmC", &Keypad::lisaNmC), key("cSule", &Keypad::paneKinni),
           key("cTagasi", &Keypad::paneKinni)},
          {}};
}

Step Keypad::safe() {
  return {{Binding{false, safeName(), rt::MouseEvent::MOUSE_DOWN, rt::Listener(this, &Keypad::lahtista)}}, {}};
}

// The safe stops taking mouse input, so touching it no longer opens the panel.
void Keypad::disableSafe() { level_.inst<rt::InteractiveObject>(safeName()).mouseEnabled = false; }

void Keypad::hidePanel() { panel().visible = false; }

void Keypad::lahtista(rt::MouseEvent&) {
  level_.play("puzzleVahetus");
  panel().visible = true;
}

void Keypad::lisaNm(int digit) {
  // The limit reads the display, not the entry: at "1234" a fifth digit plays negative and changes
  // nothing.
  if (display().text.size() < 4) {
    level_.play("beep");
    vastus += std::to_string(digit);
    display().text = vastus;
  } else {
    level_.play("negative");
  }
}

void Keypad::lisaNmC(rt::MouseEvent&) {
  level_.play("beep");
  // The beep plays even when the entry is already empty.
  if (!vastus.empty()) vastus.pop_back();
  display().text = vastus;
}

void Keypad::paneKinni(rt::MouseEvent&) {
  level_.play("puzzleVahetus");
  panel().visible = false;
  vastus = "";
  display().text = vastus;
}

rt::MovieClip& Keypad::panel() const { return level_.inst<rt::MovieClip>(panelName()); }

rt::TextField& Keypad::display() const { return level_.inst<rt::TextField>(keyName("cArv")); }

}  // namespace levels
