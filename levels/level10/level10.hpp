#pragma once
// Level 10, the tomb: main-timeline frames 185 to 213, views k = 1 to 29
// (labels "lefkalv10" and "LV10fr<k - 1>"; views 16 and 29 are reached only
// by stepping to the next frame). The shovel from the vase breaks the marked
// wall, behind which lie the stick and the colour code; the code set on the
// four pillars opens a hole with the eye sign, which goes on the right
// statue's head; the nine tablets lit in order open the sarcophagus with the
// staff, which goes into the left statue's hand; both statues done, the
// eyeball lies under the door; the stick, the eyeball and the eye frame on
// the eye stone open it on the key, and the key opens the door. The exit
// room has two ways out.
#include <array>
#include <string>
#include <string_view>

#include "levels/framework/level.hpp"

namespace levels {

class Level10 : public LevelBase {
 public:
  /// The pillars LV10post1..4 open the hole at these frames (red, yellow,
  /// green, blue).
  static constexpr int pillarCode[4] = {5, 3, 9, 7};
  /// The eye stone's parts: A the stick, B the eyeball, C the eye frame.
  enum Part { A, B, C };
  /// LV10silmFrame's frame after placing a part on frame `from` (1 to 8);
  /// 0 where the part cannot be placed.
  static constexpr int silmNext[3][9] = {
      {0, 2, 0, 0, 0, 0, 4, 3, 5},  // A: 1 -> 2, 6 -> 4, 7 -> 3, 8 -> 5
      {0, 8, 5, 4, 0, 0, 0, 6, 0},  // B: 1 -> 8, 2 -> 5, 3 -> 4, 7 -> 6
      {0, 7, 3, 0, 0, 4, 0, 0, 6},  // C: 1 -> 7, 2 -> 3, 5 -> 4, 8 -> 6
  };
  /// LV10silmFrame's frame with all three parts in place.
  static constexpr int silmComplete = 4;
  /// The accepted tablet sequences: the eight proper prefixes of the full
  /// order, then the full order "LV10tas1LV10tas2...LV10tas9".
  static const std::array<std::string, 9> tabletSequences;

  Level10();

  // --- state ------------------------------------------------------------------------------
  bool LV10item1 = false;    // the key has been taken
  bool LV10item2 = false;    // the shovel has been taken
  bool LV10item3 = false;    // the eye sign has been taken
  bool LV10item4 = false;    // the eye frame has been taken
  bool LV10item5 = false;    // the staff has been taken
  bool LV10item6 = false;    // the stick has been taken
  bool LV10item7 = false;    // the eyeball has been taken
  bool LV10anubis = false;   // the staff is in the left statue's hand
  bool LV10horus = false;    // the eye sign is on the right statue's head
  bool LV10tellis = false;   // the marked wall is broken open
  bool LV10maasAuk = false;  // the pillars are solved, the hole is open
  bool LV10sarko = false;    // the tablets are solved, the sarcophagus is open
  /// The eye stone's frame kept while view 15 is not shown.
  int LV10silm = 1;
  /// The tablets lit so far, their instance names in touch order; view 21
  /// starts it afresh.
  std::string LV10stringCH21;

  std::string roomLabel() const override;
  bool selectable(int s) const override;

  /// The clean-up of view k, LV10puhastusCH<k>.
  void LV10puhastusCH(int k) { puhastusCH(k); }
  /// The check method of view k, LV10checkCH<k>; only view 15 has steps.
  void LV10checkCH(int k);

  // --- room views 1 to 4: one copy per room state ---------------------------------------------
  void LV10fr5_fnc(rt::MouseEvent&);
  void LV10fr7_fnc(rt::MouseEvent&);
  void LV10fr10_fnc(rt::MouseEvent&);
  void LV10fr12_fnc(rt::MouseEvent&);
  void LV10fr14_fnc(rt::MouseEvent&);
  void LV10fr17_fnc(rt::MouseEvent&);
  void LV10fr20_fnc(rt::MouseEvent&);
  void LV10fr25_fnc(rt::MouseEvent&);
  void LV10fr27_fnc(rt::MouseEvent&);
  void LV10fr5_fnc2(rt::MouseEvent&);
  void LV10fr7_fnc2(rt::MouseEvent&);
  void LV10fr10_fnc2(rt::MouseEvent&);
  void LV10fr12_fnc2(rt::MouseEvent&);
  void LV10fr14_fnc2(rt::MouseEvent&);
  void LV10fr17_fnc2(rt::MouseEvent&);
  void LV10fr20_fnc2(rt::MouseEvent&);
  void LV10fr25_fnc2(rt::MouseEvent&);
  void LV10fr27_fnc2(rt::MouseEvent&);
  void LV10fr5_fnc3(rt::MouseEvent&);
  void LV10fr7_fnc3(rt::MouseEvent&);
  void LV10fr10_fnc3(rt::MouseEvent&);
  void LV10fr12_fnc3(rt::MouseEvent&);
  void LV10fr14_fnc3(rt::MouseEvent&);
  void LV10fr17_fnc3(rt::MouseEvent&);
  void LV10fr20_fnc3(rt::MouseEvent&);
  void LV10fr25_fnc3(rt::MouseEvent&);
  void LV10fr27_fnc3(rt::MouseEvent&);
  void LV10fr5_fnc4(rt::MouseEvent&);
  void LV10fr7_fnc4(rt::MouseEvent&);
  void LV10fr10_fnc4(rt::MouseEvent&);
  void LV10fr12_fnc4(rt::MouseEvent&);
  void LV10fr14_fnc4(rt::MouseEvent&);
  void LV10fr17_fnc4(rt::MouseEvent&);
  void LV10fr20_fnc4(rt::MouseEvent&);
  void LV10fr25_fnc4(rt::MouseEvent&);
  void LV10fr27_fnc4(rt::MouseEvent&);
  /// Under the door (room view 4): the eyeball, or its place empty.
  void LV10fr23_fnc(rt::MouseEvent&);
  /// The two exits of view 5.
  void LV10fr23_end(rt::MouseEvent&);
  void LV10fr27_end(rt::MouseEvent&);

  // --- back buttons GOLV10fr1 of views 6 to 28 (LV10fr1_fnc<k - 5>) and 29 ------------------------
  void LV10fr1_fnc(rt::MouseEvent&);
  void LV10fr1_fnc2(rt::MouseEvent&);
  void LV10fr1_fnc3(rt::MouseEvent&);
  void LV10fr1_fnc4(rt::MouseEvent&);
  void LV10fr1_fnc5(rt::MouseEvent&);
  void LV10fr1_fnc6(rt::MouseEvent&);
  void LV10fr1_fnc7(rt::MouseEvent&);
  void LV10fr1_fnc8(rt::MouseEvent&);
  void LV10fr1_fnc9(rt::MouseEvent&);
  void LV10fr1_fnc10(rt::MouseEvent&);
  void LV10fr1_fnc11(rt::MouseEvent&);
  void LV10fr1_fnc12(rt::MouseEvent&);
  void LV10fr1_fnc13(rt::MouseEvent&);
  void LV10fr1_fnc14(rt::MouseEvent&);
  void LV10fr1_fnc15(rt::MouseEvent&);
  void LV10fr1_fnc16(rt::MouseEvent&);
  void LV10fr1_fnc17(rt::MouseEvent&);
  void LV10fr1_fnc18(rt::MouseEvent&);
  void LV10fr1_fnc19(rt::MouseEvent&);
  void LV10fr1_fnc20(rt::MouseEvent&);
  void LV10fr1_fnc21(rt::MouseEvent&);
  void LV10fr1_fnc22(rt::MouseEvent&);
  void LV10fr1_fnc23(rt::MouseEvent&);
  /// The unlocked door's back button (view 29): slideDoor, walkBak, the exit room.
  void LV10fr1_fnc24(rt::MouseEvent&);

  // --- pick-ups ---------------------------------------------------------------------------------
  void LV10fr6_fnc(rt::MouseEvent&);   // the shovel in the vase (slot 2)
  void LV10fr9_fnc(rt::MouseEvent&);   // the stick behind the wall (slot 2)
  void LV10fr16_fnc(rt::MouseEvent&);  // the key in the opened eye stone (slot 1)
  void LV10fr19_fnc(rt::MouseEvent&);  // the eye sign in the hole (slot 3)
  void LV10fr22_fnc(rt::MouseEvent&);  // the staff in the sarcophagus (slot 5)
  void LV10fr24_fnc(rt::MouseEvent&);  // the eyeball under the door (slot 3)
  void LV10fr26_fnc(rt::MouseEvent&);  // the eye frame (slot 4)

  // --- uses -------------------------------------------------------------------------------------
  /// The marked wall: the shovel breaks it.
  void LV10fr8_fnc(rt::MouseEvent&);
  /// The left statue: the staff goes into its hand.
  void LV10fr11_fnc(rt::MouseEvent&);
  /// The right statue: the eye sign goes on its head.
  void LV10fr13_fnc(rt::MouseEvent&);
  /// The door: the key unlocks it.
  void LV10fr28_fnc(rt::MouseEvent&);

  // --- the pillars (view 18) --------------------------------------------------------------------
  void LV10gh(rt::MouseEvent&);
  void LV10fafa(rt::Event&);

  // --- the tablets (view 21) --------------------------------------------------------------------
  void LV10yos(rt::MouseEvent&);
  void LV10tos(rt::MouseEvent&);
  void LV10mm(rt::MouseEvent&);
  void LV10goho();

  // --- the eye stone (views 15 to 17) -----------------------------------------------------------
  void LV10ehitame_fnc(rt::MouseEvent&);
  void LV10fr14_2_fnc(rt::MouseEvent&);
  void LV10fr14_3_fnc(rt::MouseEvent&);

  // --- inventory slots --------------------------------------------------------------------------
  void LV10inv1(rt::MouseEvent&);
  void LV10inv2(rt::MouseEvent&);
  void LV10inv3(rt::MouseEvent&);
  void LV10inv4(rt::MouseEvent&);
  void LV10inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// The close-up that room hotspot GOLV10fr<K> leads to in the current state.
  std::string roomTarget(int K) const;
  /// Pick-up: slot s to the item's frame, sparkle, flag, collectItem,
  /// hetkePuhastus(), the next frame.
  void take(int s, int frame, bool& flag);
  /// Slot s at frame f is selected.
  bool holds(int s, int f) const { return asi(s).currentFrame() == f && selected(s); }
  /// Places a statue's item: flag, slot to its used frame, highlight off,
  /// putPlace (and blockMove when the other statue is already done), then
  /// hetkePuhastus() and the next frame.
  void placeOnStatue(bool& flag, int s, int usedFrame, bool otherDone);
  /// Places part p on the eye stone when it fits the stone's frame.
  bool placePart(Part p, int s, int selectFrame, int placedFrame);
  /// Shows or hides the tablet panel: LV10putNumber and the nine tablets.
  void showTablets(bool visible);
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
  rt::MovieClip& tablet(int t) const { return clip("LV10tas" + std::to_string(t)); }
};

}  // namespace levels
