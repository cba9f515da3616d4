#pragma once
// The keypad of a safe: a panel of ten digit keys, a delete key and two close
// keys over a display, opened by touching the safe. It keeps the entry (at
// most four digits); the level's own watcher compares it with the code and
// opens the safe.
//
// Level 1's instance names its parts `seif`, `kalkulaator` and, inside the
// panel, `nm0`..`nm9`, `nmC`, `cSule`, `cTagasi` and the display `cArv`;
// level 8's carry the prefix "LV8" on every name (`LV8seif`,
// `LV8kalkulaator.LV8nm0`, ...).
#include <string>

#include "levels/framework/level.hpp"

namespace levels {

class Keypad {
 public:
  Keypad(LevelBase& level, std::string prefix);

  /// The entry typed so far (`vastus`, `LV8vastus`).
  std::string vastus;

  // --- steps of the view's frame script --------------------------------------
  /// Hides the panel and empties the entry. The display is not written: the
  /// movie places the panel anew, with an empty display, on every entry.
  void reset();
  /// The keys' listeners: nm1..nm9, nm0, nmC, then both close keys.
  Step keys();
  /// The safe's listener (lahtista).
  Step safe();

  // --- success steps of the level's watcher -------------------------------------
  void disableSafe();
  void hidePanel();

  // --- handlers -----------------------------------------------------------------
  /// The safe: puzzleVahetus; the panel shows.
  void lahtista(rt::MouseEvent&);
  void lisaNm0(rt::MouseEvent&) { lisaNm(0); }
  void lisaNm1(rt::MouseEvent&) { lisaNm(1); }
  void lisaNm2(rt::MouseEvent&) { lisaNm(2); }
  void lisaNm3(rt::MouseEvent&) { lisaNm(3); }
  void lisaNm4(rt::MouseEvent&) { lisaNm(4); }
  void lisaNm5(rt::MouseEvent&) { lisaNm(5); }
  void lisaNm6(rt::MouseEvent&) { lisaNm(6); }
  void lisaNm7(rt::MouseEvent&) { lisaNm(7); }
  void lisaNm8(rt::MouseEvent&) { lisaNm(8); }
  void lisaNm9(rt::MouseEvent&) { lisaNm(9); }
  /// Delete: beep; the entry loses its last character.
  void lisaNmC(rt::MouseEvent&);
  /// Either close key: puzzleVahetus; the panel hides; the entry empties.
  void paneKinni(rt::MouseEvent&);

  /// Instance names (dotted paths from the main timeline).
  std::string panelName() const { return prefix_ + "kalkulaator"; }
  std::string keyName(const std::string& key) const { return panelName() + "." + prefix_ + key; }
  std::string safeName() const { return prefix_ + "seif"; }

 private:
  /// A digit key: beep and the digit appended while the display shows fewer
  /// than four characters; otherwise negative and nothing changes.
  void lisaNm(int digit);
  Binding key(const std::string& key, void (Keypad::*handler)(rt::MouseEvent&));
  rt::MovieClip& panel() const;
  rt::TextField& display() const;

  LevelBase& level_;
  std::string prefix_;
};

}  // namespace levels
