#pragma once
// Level 7, the room with the vase: main-timeline frames 122 to 141, views
// k = 1 to 20 (labels "lefkalv7" and "LV7fr<K>" with K = k - 1; views 5, 9,
// 10 and 13 have none). Take the cord under the left lantern, the hook beside
// the dragon's claw and the door handle under the cupboard; tie hook and cord
// together and fish the clue note out of the vase; fit the handle on the
// cabinet by the door and open its drawer; set the code box's wheels to the
// four numbers the note leads to (5938); take the key and open the door.
#include <string>

#include "levels/framework/level.hpp"
#include "levels/framework/wheel_panel.hpp"

namespace levels {

class Level07 : public LevelBase {
 public:
  /// The box's wheels LV7nu1..4 open it at these frames (5, 9, 3, 8).
  static constexpr int boxCode[4] = {6, 10, 4, 9};

  Level07();

  // --- state -----------------------------------------------------------------------------
  bool LV7item1 = false;   // the key has been taken
  bool LV7item2 = false;   // the door handle has been taken
  bool LV7item3 = false;   // the hook has been taken
  bool LV7item4 = false;   // the clue note has been taken
  bool LV7item5 = false;   // the cord has been taken
  bool LV7link = false;    // the door handle is on the cabinet (room state 2)
  bool LV7tekike = false;  // the hook tool fished the clue note out of the vase

  /// The code box's wheels and their close button (view 9).
  WheelPanel boxPanel{*this, {"LV7nu1", "LV7nu2", "LV7nu3", "LV7nu4"}, "LV7putNumber"};

  /// Room state 2 once the handle is on the cabinet, else room state 1.
  std::string roomLabel() const override;
  /// Slots 1 and 2 at frame 2; slots 3 and 5 at frames 2 and 3 (the hook
  /// tool); the note (slot 4) has its own rule in LV7inv4.
  bool selectable(int s) const override;

  /// The clean-up of view k, LV7puhastusCH<k>.
  void LV7puhastusCH(int k) { puhastusCH(k); }
  /// View 17: the cord stays gone once taken. (Every other view's check
  /// method, LV7checkCH<k>, is empty.)
  void LV7checkCH17();

  // --- room state 1 (view 1) and room state 2 (view 2) -----------------------------------------
  void LV7fr3_fnc(rt::MouseEvent&);
  void LV7fr5_fnc(rt::MouseEvent&);
  void LV7fr6_fnc(rt::MouseEvent&);
  void LV7fr11_fnc(rt::MouseEvent&);
  void LV7fr13_fnc(rt::MouseEvent&);
  void LV7fr15_fnc(rt::MouseEvent&);
  void LV7fr16_fnc(rt::MouseEvent&);
  void LV7fr17_fnc(rt::MouseEvent&);
  void LV7fr18_fnc(rt::MouseEvent&);
  void LV7fr3_fnc2(rt::MouseEvent&);
  void LV7fr5_fnc2(rt::MouseEvent&);
  void LV7fr6_fnc2(rt::MouseEvent&);
  void LV7fr11_fnc2(rt::MouseEvent&);
  void LV7fr13_fnc2(rt::MouseEvent&);
  void LV7fr15_fnc2(rt::MouseEvent&);
  void LV7fr16_fnc2(rt::MouseEvent&);
  void LV7fr17_fnc2(rt::MouseEvent&);
  void LV7fr18_fnc2(rt::MouseEvent&);
  /// The exit of room state 3 (view 3).
  void LV7fr11_end(rt::MouseEvent&);

  // --- back buttons GOLV7fr1 of views 4 to 20 (copy k - 3 on view k) -----------------------------
  void LV7fr1_fnc(rt::MouseEvent&);
  void LV7fr1_fnc2(rt::MouseEvent&);
  void LV7fr1_fnc3(rt::MouseEvent&);
  void LV7fr1_fnc4(rt::MouseEvent&);
  void LV7fr1_fnc5(rt::MouseEvent&);
  void LV7fr1_fnc6(rt::MouseEvent&);
  void LV7fr1_fnc7(rt::MouseEvent&);
  void LV7fr1_fnc8(rt::MouseEvent&);
  void LV7fr1_fnc9(rt::MouseEvent&);
  /// View 13, the door unlocked: always to room state 3.
  void LV7fr1_fnc10(rt::MouseEvent&);
  void LV7fr1_fnc11(rt::MouseEvent&);
  void LV7fr1_fnc12(rt::MouseEvent&);
  void LV7fr1_fnc13(rt::MouseEvent&);
  void LV7fr1_fnc14(rt::MouseEvent&);
  void LV7fr1_fnc15(rt::MouseEvent&);
  void LV7fr1_fnc16(rt::MouseEvent&);
  void LV7fr1_fnc17(rt::MouseEvent&);

  // --- moves inside a group of views ---------------------------------------------------------------
  /// The plate pushed aside (view 4 to 5) and put back (5 to 4).
  void LV7fr4_fnc(rt::MouseEvent&);
  void LV7fr3_2_fnc(rt::MouseEvent&);
  /// The drawer opened (view 8 to 9) and closed (9 to 8).
  void LV7fr8_fnc(rt::MouseEvent&);
  void LV7fr7_2_fnc(rt::MouseEvent&);

  // --- pick-ups and uses -----------------------------------------------------------------------------
  /// The key in the open code box (slot 1).
  void LV7fr10_fnc(rt::MouseEvent&);
  /// The hook beside the dragon's claw (slot 3).
  void LV7fr14_fnc(rt::MouseEvent&);
  /// The cord under the left lantern (slot 5).
  void LV7noor_fnc(rt::MouseEvent&);
  /// The door handle under the cupboard (slot 2).
  void LV7fr19_fnc(rt::MouseEvent&);
  /// The vase: the hook tool fishes the clue note out (slot 4).
  void LV7vaas_fnc(rt::MouseEvent&);
  /// The cabinet: the door handle fitted.
  void LV7fr7_fnc(rt::MouseEvent&);
  /// The door's lock: the key turned.
  void LV7fr12_fnc(rt::MouseEvent&);

  // --- the code box (view 9) --------------------------------------------------------------------------
  void LV7yos(rt::MouseEvent&);
  void LV7tos(rt::MouseEvent&);
  void LV7ko1(rt::MouseEvent&);
  void LV7ko2(rt::MouseEvent&);
  void LV7ko3(rt::MouseEvent&);
  void LV7ko4(rt::MouseEvent&);
  void LV7pok(rt::Event&);

  // --- inventory slots ----------------------------------------------------------------------------------
  void LV7inv1(rt::MouseEvent&);
  void LV7inv2(rt::MouseEvent&);
  void LV7inv3(rt::MouseEvent&);
  void LV7inv4(rt::MouseEvent&);
  void LV7inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// The hook (slot `s`) or the cord: the other one, selected, ties to it;
  /// else the selection rule.
  void hookOrCord(int s, int other);
  /// Wheel i steps, its twin with it.
  void boxWheel(int i);
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
};

}  // namespace levels
