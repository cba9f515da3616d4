#pragma once
// Level 3, the room with the mirror: main-timeline frames 39 to 55, views
// k = 1 to 17 (labels "lefkalv3" and "LV3fr<k>"; frame 45, k = 7, has no
// script and is never shown). Put the hammer together from its two parts,
// break the hydrant cabinet's glass and take the cleaner, soak the rag with
// it and rub the stain off the mirror, which shows the computer's code
// ABXS; the computer then shows the code box's code 8563; the box holds the
// key, and the key opens the door.
#include <string>

#include "levels/framework/eraser.hpp"
#include "levels/framework/level.hpp"
#include "levels/framework/wheel_panel.hpp"

namespace levels {

class Level03 : public LevelBase {
 public:
  /// The computer's wheels LV3Num1..4 accept these frames (A, B, X, S).
  static constexpr int computerCode[4] = {10, 4, 1, 7};
  /// The box's wheels LV3nu1..4 accept these frames (8, 5, 6, 3).
  static constexpr int boxCode[4] = {9, 6, 7, 4};
  /// The mirror's layer: its position and size on the stage.
  static constexpr double layerX = 168.1, layerY = 141.1;
  static constexpr int layerSize = 209;

  Level03();

  // --- state ------------------------------------------------------------------------------
  bool LV3klaasKatki = false;   // the hydrant cabinet's glass is broken
  bool LV3item1 = false;        // the key has been taken
  bool LV3item2 = false;        // the cleaner has been taken
  bool LV3item3 = false;        // the hammer head beside the computer has been taken
  bool LV3item4 = false;        // the rag has been taken
  bool LV3item5 = false;        // the hammer handle in the room has been taken
  bool LV3puhastatud = false;   // the mirror has been rubbed clean
  bool LV3arvutiKood = false;   // the computer has accepted its code
  bool LV3kastiKood = false;    // the code box has been opened
  bool erased = false;          // the mirror's stain has been wiped away

  /// The mirror of view 9, rubbed clean with the soaked rag.
  Eraser eraser;
  /// The computer's wheels LV3Num1..4 and their close button (view 8).
  WheelPanel computerPanel{*this, {"LV3Num1", "LV3Num2", "LV3Num3", "LV3Num4"}, "LV3putNumber"};
  /// The code box's wheels LV3nu1..4 and their close button (view 15).
  WheelPanel boxPanel{*this, {"LV3nu1", "LV3nu2", "LV3nu3", "LV3nu4"}, "LV3putNumber2"};

  std::string roomLabel() const override;

  /// The clean-up of view k, LV3puhastusCH<k>.
  void LV3puhastusCH(int k) { puhastusCH(k); }

  // --- check methods ------------------------------------------------------------------------
  void LV3lajata();
  void LV3lajata2();
  void LV3lajataCH8();
  void gggg();
  void vaatameCH9();
  void LV3checkH16();

  // --- room views 1, 2, 3 and 17 ---------------------------------------------------------------
  void LV3fr5_fnc(rt::MouseEvent&);
  void LV3fr7_fnc(rt::MouseEvent&);
  void LV3fr9_fnc(rt::MouseEvent&);
  void LV3fr10_fnc(rt::MouseEvent&);
  void LV3fr13_fnc(rt::MouseEvent&);
  void LV3fr15_fnc(rt::MouseEvent&);
  void LV3fr5_fnc2(rt::MouseEvent&);
  void LV3fr7_fnc2(rt::MouseEvent&);
  void LV3fr9_fnc2(rt::MouseEvent&);
  void LV3fr10_fnc2(rt::MouseEvent&);
  void LV3fr13_fnc2(rt::MouseEvent&);
  void LV3fr15_fnc2(rt::MouseEvent&);
  void LV3fr5_fnc3(rt::MouseEvent&);
  void LV3fr7_fnc3(rt::MouseEvent&);
  void LV3fr9_fnc3(rt::MouseEvent&);
  void LV3fr10_fnc3(rt::MouseEvent&);
  void LV3fr13_fnc3(rt::MouseEvent&);
  void LV3fr15_fnc3(rt::MouseEvent&);
  void LV3fr5_fnc4(rt::MouseEvent&);
  void LV3fr7_fnc4(rt::MouseEvent&);
  void LV3fr9_fnc4(rt::MouseEvent&);
  void LV3fr10_fnc4(rt::MouseEvent&);
  void LV3fr13_fnc4(rt::MouseEvent&);
  void LV3fr15_fnc4(rt::MouseEvent&);
  /// The exit of view 4.
  void LV3fr5_end(rt::MouseEvent&);

  // --- back buttons GOLV3fr1 of views 5 to 16 ------------------------------------------------------
  void LV3fr1_fnc1(rt::MouseEvent&);
  /// The unlocked door's back button: to the exit room view.
  void LV3fr1_fnc2(rt::MouseEvent&);
  void LV3fr1_fnc4(rt::MouseEvent&);
  void LV3fr1_fnc5(rt::MouseEvent&);
  void LV3fr1_fnc6(rt::MouseEvent&);
  void LV3fr1_fnc7(rt::MouseEvent&);
  void LV3fr1_fnc8(rt::MouseEvent&);
  void LV3fr1_fnc9(rt::MouseEvent&);
  void LV3fr1_fnc10(rt::MouseEvent&);
  void LV3fr1_fnc11(rt::MouseEvent&);
  void LV3fr1_fnc12(rt::MouseEvent&);

  // --- pick-ups and uses ------------------------------------------------------------------------------
  /// The hammer handle lying in the room (slot 5).
  void LV3fr2_fnc(rt::MouseEvent&);
  /// The hammer head beside the computer (slot 3).
  void LV3fr8_fnc(rt::MouseEvent&);
  /// The cleaner in the broken cabinet (slot 2).
  void LV3fr12_fnc(rt::MouseEvent&);
  /// The rag (slot 4).
  void LV3fr14_fnc(rt::MouseEvent&);
  /// The key in the open code box (slot 1).
  void voti3_fnc(rt::MouseEvent&);
  /// The cabinet's glass: the hammer breaks it.
  void LV3fr11_fnc(rt::MouseEvent&);
  /// The door's lock: the key unlocks it.
  void LV3fr6_fnc(rt::MouseEvent&);

  // --- the computer (view 8) --------------------------------------------------------------------------
  void gsddd(rt::MouseEvent&);
  void hohoh(rt::MouseEvent&);
  void kohv(rt::MouseEvent&);
  void kass(rt::Event&);

  // --- the code box (view 15) -------------------------------------------------------------------------
  void hhdfdd(rt::MouseEvent&);
  void hhdsss(rt::MouseEvent&);
  void kohhv1(rt::MouseEvent&);
  void kohhv2(rt::MouseEvent&);
  void kohhv3(rt::MouseEvent&);
  void kohhv4(rt::MouseEvent&);
  void koier(rt::Event&);

  // --- inventory slots ---------------------------------------------------------------------------------
  void LV3inv1(rt::MouseEvent&);
  void LV3inv2(rt::MouseEvent&);
  void LV3inv3(rt::MouseEvent&);
  void LV3inv4(rt::MouseEvent&);
  void LV3inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// The soaked rag (frame 3) is selected in slot 2 or slot 4.
  bool soakedRagSelected() const;
  /// The mirror is clean: the eraser's success steps.
  void mirrorClean();
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
  void boxWheel(int w);
};

}  // namespace levels
