#pragma once
// Level 8, the dark room with the television: main-timeline frames 142 to
// 163, views k = 1 to 22 (labels "lefkalv8" and "LV8fr<K>" with K = k - 1;
// frame 162, the unlocked door, has none). Fit the bulb into the lamp, which
// lights the room and shows 192; 1, 9, 2 on the television's wheels switch it
// on, and its screen shows the safe's code; twelve tiles turned upright move
// the painting aside and show the safe; the safe holds the remote, which
// works once the batteries are in; its volume turned past 99 shatters the
// fish tank and frees the key, and the key opens the door.
#include <string>

#include "levels/framework/keypad.hpp"
#include "levels/framework/level.hpp"
#include "levels/framework/wheel_panel.hpp"

namespace levels {

class Level08 : public LevelBase {
 public:
  /// The entry that opens the safe while the television is on; the switched-on
  /// screen shows it.
  static constexpr const char* safeCode = "8892";
  /// The television's wheels LV8nu1..3 accept these frames (digits 1, 9, 2).
  static constexpr int tvCode[3] = {2, 10, 3};
  /// The tiles' rotations on every entry of view 17, tile 1 to tile 12.
  static constexpr double tileStart[12] = {180, -90, -90, 90, 180, 180, 90, -90, 90, 90, 180, -90};

  Level08();

  // --- state ------------------------------------------------------------------------------
  bool LV8item1 = false;  // the key has been taken
  bool LV8item2 = false;  // the remote has been taken
  bool LV8item3 = false;  // the bulb has been taken
  bool LV8item4 = false;  // the batteries have been taken
  bool LV8item5 = false;  // reset with the others, read nowhere
  bool LV8lamp = false;   // the bulb is in the lamp, the room is lit
  bool LV8akva = false;   // the fish tank is broken
  bool LV8maal = false;   // the tiles are solved, the big painting moved aside
  bool LV8maal2 = false;  // show the small painting aside at the next entry of view 22
  bool LV8onoff = false;  // the television is on
  /// The digit each television wheel shows in its text field LV8tele1..3.
  double LV8tvnumber1 = 0, LV8tvnumber2 = 0, LV8tvnumber3 = 0;
  /// The remote's volume.
  double LV8misVolume = 63;
  /// The safe's keypad on view 22; its entry is LV8vastus.
  Keypad keypad{*this, "LV8"};
  const std::string& LV8vastus() const { return keypad.vastus; }
  /// The television's wheels and their close button (view 14).
  WheelPanel tvPanel{*this, {"LV8nu1", "LV8nu2", "LV8nu3"}, "LV8putNumber"};

  std::string roomLabel() const override;

  /// The clean-up of view k, LV8puhastusCH<k>.
  void LV8puhastusCH(int k) { puhastusCH(k); }

  // --- check methods (views 5 to 13 and 15 to 21 have empty ones) ----------------------------
  /// LV8checkCH1 to LV8checkCH4, alike: the painting aside, the screen on.
  void LV8checkRoom();
  void LV8checkCH14();
  void LV8checkCH22();

  // --- room views 1, 2 and 3 (the handlers' copies _fnc2 and _fnc3) and the exit room 4 ------
  void LV8fr19_fnc(rt::MouseEvent&);
  void LV8fr16_fnc(rt::MouseEvent&);
  void LV8fr14_fnc(rt::MouseEvent&);
  void LV8fr13_fnc(rt::MouseEvent&);
  void LV8fr9_fnc(rt::MouseEvent&);
  void LV8fr8_fnc(rt::MouseEvent&);
  void LV8fr6_fnc(rt::MouseEvent&);
  void LV8fr4_fnc(rt::MouseEvent&);
  void LV8fr19_fnc2(rt::MouseEvent&);
  void LV8fr16_fnc2(rt::MouseEvent&);
  void LV8fr14_fnc2(rt::MouseEvent&);
  void LV8fr13_fnc2(rt::MouseEvent&);
  void LV8fr9_fnc2(rt::MouseEvent&);
  void LV8fr8_fnc2(rt::MouseEvent&);
  void LV8fr6_fnc2(rt::MouseEvent&);
  void LV8fr4_fnc2(rt::MouseEvent&);
  void LV8fr19_fnc3(rt::MouseEvent&);
  void LV8fr16_fnc3(rt::MouseEvent&);
  void LV8fr14_fnc3(rt::MouseEvent&);
  void LV8fr13_fnc3(rt::MouseEvent&);
  void LV8fr9_fnc3(rt::MouseEvent&);
  void LV8fr8_fnc3(rt::MouseEvent&);
  void LV8fr6_fnc3(rt::MouseEvent&);
  void LV8fr4_fnc3(rt::MouseEvent&);
  /// The exit of view 4.
  void LV8fr19_end(rt::MouseEvent&);

  // --- back buttons GOLV8fr1: LV8fr1_fnc in view 5, LV8fr1_fnc<k - 4> in views 6 to 22 -----------
  void LV8fr1_fnc(rt::MouseEvent&);
  void LV8fr1_fnc2(rt::MouseEvent&);
  void LV8fr1_fnc3(rt::MouseEvent&);
  void LV8fr1_fnc4(rt::MouseEvent&);
  void LV8fr1_fnc5(rt::MouseEvent&);
  void LV8fr1_fnc6(rt::MouseEvent&);
  void LV8fr1_fnc7(rt::MouseEvent&);
  void LV8fr1_fnc8(rt::MouseEvent&);
  void LV8fr1_fnc9(rt::MouseEvent&);
  void LV8fr1_fnc10(rt::MouseEvent&);
  void LV8fr1_fnc11(rt::MouseEvent&);
  void LV8fr1_fnc12(rt::MouseEvent&);
  void LV8fr1_fnc13(rt::MouseEvent&);
  void LV8fr1_fnc14(rt::MouseEvent&);
  void LV8fr1_fnc15(rt::MouseEvent&);
  void LV8fr1_fnc16(rt::MouseEvent&);
  /// The unlocked door's back button: to the exit room view.
  void LV8fr1_fnc17(rt::MouseEvent&);
  void LV8fr1_fnc18(rt::MouseEvent&);

  // --- pick-ups and uses ---------------------------------------------------------------------
  /// The bulb (slot 3).
  void LV8fr7_fnc(rt::MouseEvent&);
  /// The key in the broken fish tank (slot 1).
  void LV8fr12_fnc(rt::MouseEvent&);
  /// The batteries (slot 4).
  void LV8fr15_fnc(rt::MouseEvent&);
  /// The remote in the open safe (slot 2).
  void LV8fr18_fnc(rt::MouseEvent&);
  /// The lamp's socket: the bulb lights the room.
  void LV8fr5_fnc(rt::MouseEvent&);
  /// The door's lock: the key unlocks it.
  void LV8fr20_fnc(rt::MouseEvent&);

  // --- the remote's volume panel (opened by LV8inv2, wired until the uninstall) ----------------
  void LV8pultNupp_fnc(rt::MouseEvent&);
  void LV8volMin_fnc(rt::MouseEvent&);
  void LV8volPlus_fnc(rt::MouseEvent&);
  void LV8close_pult(rt::MouseEvent&);

  // --- the television (view 14) --------------------------------------------------------------
  void LV8yos(rt::MouseEvent&);
  void LV8tos(rt::MouseEvent&);
  void LV8ko1(rt::MouseEvent&);
  void LV8ko2(rt::MouseEvent&);
  void LV8ko3(rt::MouseEvent&);
  void LV8pok(rt::Event&);

  // --- the tiles (view 17) -------------------------------------------------------------------
  void LV8keera(rt::MouseEvent&);
  void LV8hopp(rt::Event&);

  // --- the small painting and the safe (view 22) ----------------------------------------------
  void LV8maalike_fnc(rt::MouseEvent&);
  void LV8answer(rt::Event&);

  // --- inventory slots -----------------------------------------------------------------------
  void LV8inv1(rt::MouseEvent&);
  void LV8inv2(rt::MouseEvent&);
  void LV8inv3(rt::MouseEvent&);
  void LV8inv4(rt::MouseEvent&);
  void LV8inv5(rt::MouseEvent&);

  /// Slots select at frame 2 only.
  bool selectable(int s) const override;

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;
  /// The volume panel's four listeners.
  void uninstallExtras() override;

 private:
  /// The fish tank's close-up for the current state ("" when none applies).
  std::string aquariumLabel() const;
  /// The panel's listeners: added when the panel opens, removed by the uninstall.
  void wirePanel(bool add);
  /// The panel's text field shows the volume.
  void showVolume();
  /// The volume read back from the panel's text field.
  void readVolume();
  /// Television wheel w (1 to 3) and its digit.
  void tvWheel(int w);
  double& tvnumber(int w);
  void showDigits();
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
};

}  // namespace levels
