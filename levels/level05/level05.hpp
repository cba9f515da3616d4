#pragma once
// Level 5, the room with the chest: main-timeline frames 74 to 93, views
// k = 1 to 20 (labels "lefkalv5" and "LV5fr<K>" with K = k - 1; view 20 has
// none). Take the torch and the sword's diamond; set the diamond into the
// stone below the shield, break the brick out and take the bottle; pour it
// into the vase for the chest key; open the chest, which holds four dials;
// light the torch at the fire and burn the paper beside the candle, which
// shows the dials' pattern; the solved dials give the exit key.
#include <string>
#include <string_view>

#include "levels/framework/level.hpp"

namespace levels {

class Level05 : public LevelBase {
 public:
  /// The dials LV5Num1..4 accept these frames (star, moon, sun, star).
  static constexpr int dialCode[4] = {3, 2, 1, 3};

  Level05();

  // --- state ------------------------------------------------------------------------------
  bool LV5item1 = false;          // the exit key has been taken from the solved panel
  bool LV5item2 = false;          // the bottle has been taken from behind the brick
  bool LV5item3 = false;          // the diamond has been taken from the sword
  bool LV5item4 = false;          // the torch has been taken
  bool LV5item5 = false;          // the chest key has been taken from the vase
  bool LV5chestAvatud = false;    // the chest has been opened
  bool LV5teemantPaigas = false;  // the diamond sits in its place in the stone
  bool LV5tellisEest = false;     // the brick has been broken out
  bool LV5valatud = false;        // the water has been poured into the vase
  bool LV5polenud = false;        // the paper has been burnt and shows the pattern
  bool LV5lahendatud = false;     // the dials have been solved

  std::string roomLabel() const override;

  /// The clean-up of view k, LV5puhastusCH<k>.
  void LV5puhastusCH(int k) { puhastusCH(k); }

  // --- check methods ------------------------------------------------------------------------
  void LV5checkCH1();
  void LV5checkCH2();
  void LV5checkCH3();
  void LV5checkH5();
  void LV5checkCH13();

  // --- room views 1 and 2 --------------------------------------------------------------------
  void LV5fr3_fnc(rt::MouseEvent&);
  void LV5fr5_fnc(rt::MouseEvent&);
  void LV5fr7_fnc(rt::MouseEvent&);
  void LV5fr9_fnc(rt::MouseEvent&);
  void LV5fr11_fnc(rt::MouseEvent&);
  void LV5fr12_fnc(rt::MouseEvent&);
  void LV5fr13_fnc(rt::MouseEvent&);
  void LV5fr18_fnc(rt::MouseEvent&);
  void LV5fr3_fnc2(rt::MouseEvent&);
  void LV5fr5_fnc2(rt::MouseEvent&);
  void LV5fr7_fnc2(rt::MouseEvent&);
  void LV5fr9_fnc2(rt::MouseEvent&);
  void LV5fr11_fnc2(rt::MouseEvent&);
  void LV5fr12_fnc2(rt::MouseEvent&);
  void LV5fr13_fnc2(rt::MouseEvent&);
  void LV5fr18_fnc2(rt::MouseEvent&);
  /// The open exit door of view 3.
  void LV5fr18_end(rt::MouseEvent&);

  // --- back buttons GOLV5fr1 of views 4 to 20 ------------------------------------------------------
  void LV5fr1_fnc1(rt::MouseEvent&);
  void LV5fr1_fnc2(rt::MouseEvent&);
  void LV5fr1_fnc3(rt::MouseEvent&);
  void LV5fr1_fnc4(rt::MouseEvent&);
  void LV5fr1_fnc5(rt::MouseEvent&);
  void LV5fr1_fnc6(rt::MouseEvent&);
  void LV5fr1_fnc7(rt::MouseEvent&);
  void LV5fr1_fnc8(rt::MouseEvent&);
  void LV5fr1_fnc9(rt::MouseEvent&);
  void LV5fr1_fnc10(rt::MouseEvent&);
  void LV5fr1_fnc11(rt::MouseEvent&);
  void LV5fr1_fnc12(rt::MouseEvent&);
  void LV5fr1_fnc13(rt::MouseEvent&);
  void LV5fr1_fnc14(rt::MouseEvent&);
  void LV5fr1_fnc15(rt::MouseEvent&);
  void LV5fr1_fnc16(rt::MouseEvent&);
  /// The unlocked door's back button: to the exit room view.
  void LV5fr1_fnc17(rt::MouseEvent&);

  // --- the wall's close-ups --------------------------------------------------------------------
  /// The stone below the shield, in the state the wall is in.
  void LV5fr14_fnc(rt::MouseEvent&);
  void LV5fr13_bk_fnc(rt::MouseEvent&);
  void LV5fr13_bk_fnc2(rt::MouseEvent&);
  void LV5fr13_bk_fnc3(rt::MouseEvent&);
  void LV5fr13_bk_fnc4(rt::MouseEvent&);

  // --- pick-ups and uses ------------------------------------------------------------------------------
  /// The chest's lock: the chest key opens it.
  void LV5fr4_fnc(rt::MouseEvent&);
  /// The paper: the lit torch burns it.
  void LV5fr6_fnc(rt::MouseEvent&);
  /// The diamond on the sword (slot 3).
  void LV5fr8_fnc(rt::MouseEvent&);
  /// The torch (slot 4).
  void LV5fr10_fnc(rt::MouseEvent&);
  /// The diamond's place in the stone.
  void LV5fr15_fnc(rt::MouseEvent&);
  /// The brick, once the diamond is in place.
  void LV5fr16_fnc(rt::MouseEvent&);
  /// The bottle behind the brick (slot 2).
  void LV5fr17_fnc(rt::MouseEvent&);
  /// The exit door's lock: the exit key unlocks it.
  void LV5fr19_fnc(rt::MouseEvent&);
  /// The fire: lights the torch.
  void LV5tuld_fnc(rt::MouseEvent&);
  /// The vase: the bottle poured in, then the chest key taken out (slot 5).
  void LV5valamine_fnc(rt::MouseEvent&);
  /// The exit key in the solved panel (slot 1).
  void LV5pSolved_fnc(rt::MouseEvent&);

  // --- the dials (view 5) -----------------------------------------------------------------------------
  void LV5kohv(rt::MouseEvent&);
  void LV5kass(rt::Event&);

  // --- inventory slots ---------------------------------------------------------------------------------
  void LV5inv1(rt::MouseEvent&);
  void LV5inv2(rt::MouseEvent&);
  void LV5inv3(rt::MouseEvent&);
  void LV5inv4(rt::MouseEvent&);
  void LV5inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// The vase's frame by the level's state (40 poured, 41 key taken); left
  /// as placed before the pouring.
  void dressVase(rt::MovieClip& vase) const;
  /// The dials hidden, the solved panel shown.
  void showSolved();
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
};

}  // namespace levels
