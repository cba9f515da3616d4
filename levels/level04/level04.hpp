#pragma once
// Level 4, the room with the burning fireplace: main-timeline frames 56 to
// 73, views k = 1 to 18 (labels "lefkalv4" and "LV4fr<k-1>"; view 12 is
// reached only by stepping from view 11 and has no label). Take the matches,
// the candle and the cup; fill the cup at the water place and put the fire
// out; take the cabinet key from the ashes and unlock the small cabinet under
// the carpet; light the candle with the matches to see into the dark cabinet;
// the door key inside opens the exit door. The fire's loop plays on a
// channel of its own (myFXChanLV4) while the fireplace close-up is shown.
#include <string>
#include <string_view>

#include "levels/framework/level.hpp"

namespace levels {

class Level04 : public LevelBase {
 public:
  /// Loops of the fire's sound.
  static constexpr int fireLoops = 10000;

  Level04();

  // --- state ------------------------------------------------------------------------------
  bool LV4item1 = false;        // the door key has been taken
  bool LV4item2 = false;        // the matches have been taken
  bool LV4item3 = false;        // the cabinet key has been taken from the ashes
  bool LV4item4 = false;        // the candle has been taken
  bool LV4item5 = false;        // the cup has been taken
  bool LV4vesiKlaas = false;    // the cup has been filled with water
  bool LV4kustutatud = false;   // the fire has been put out
  bool LV4lukkAvatud = false;   // the small cabinet is unlocked
  bool LV4valgustatud = false;  // the inside of the cabinet is lit

  std::string roomLabel() const override;

  /// The clean-up of view k, LV4puhastusCH<k>.
  void LV4puhastusCH(int k) { puhastusCH(k); }

  // --- check methods ------------------------------------------------------------------------
  /// Room views 1 and 2: the fireplace by the fire's state, the matches hidden once taken.
  void LV4checkCH1();
  void LV4checkCH2();
  /// The fireplace close-up: the fire's loop while it burns, else the fire's frame.
  void LV4checkCH18();

  // --- room views 1 and 2 ----------------------------------------------------------------------
  void LV4fr3_fnc(rt::MouseEvent&);
  void LV4fr4_fnc(rt::MouseEvent&);
  void LV4fr10_fnc(rt::MouseEvent&);
  void LV4fr12_fnc(rt::MouseEvent&);
  void LV4fr15_fnc(rt::MouseEvent&);
  void LV4fr17_fnc(rt::MouseEvent&);
  void LV4fr3_fnc2(rt::MouseEvent&);
  void LV4fr4_fnc2(rt::MouseEvent&);
  void LV4fr10_fnc2(rt::MouseEvent&);
  void LV4fr12_fnc2(rt::MouseEvent&);
  void LV4fr15_fnc2(rt::MouseEvent&);
  void LV4fr17_fnc2(rt::MouseEvent&);
  /// The exit of view 3.
  void LV4fr10_end(rt::MouseEvent&);

  // --- back buttons GOLV4fr1 of views 4 to 18 (LV4fr1_fnc<M> on view M + 3) -------------------
  void LV4fr1_fnc1(rt::MouseEvent&);
  void LV4fr1_fnc2(rt::MouseEvent&);
  void LV4fr1_fnc3(rt::MouseEvent&);
  void LV4fr1_fnc4(rt::MouseEvent&);
  void LV4fr1_fnc5(rt::MouseEvent&);
  void LV4fr1_fnc6(rt::MouseEvent&);
  void LV4fr1_fnc7(rt::MouseEvent&);
  void LV4fr1_fnc8(rt::MouseEvent&);
  /// The unlocked door's back button: to the exit room view.
  void LV4fr1_fnc9(rt::MouseEvent&);
  void LV4fr1_fnc10(rt::MouseEvent&);
  void LV4fr1_fnc11(rt::MouseEvent&);
  void LV4fr1_fnc12(rt::MouseEvent&);
  void LV4fr1_fnc13(rt::MouseEvent&);
  void LV4fr1_fnc14(rt::MouseEvent&);
  void LV4fr1_fnc15(rt::MouseEvent&);

  // --- inside the close-ups ---------------------------------------------------------------------
  void LV4fr5_fnc(rt::MouseEvent&);       // lift the carpet
  void LV4fr4_2_fnc(rt::MouseEvent&);     // carpet back (cabinet locked)
  void LV4fr4_3_fnc(rt::MouseEvent&);     // carpet back (cabinet unlocked)
  void LV4fr7_fnc(rt::MouseEvent&);       // open the cabinet
  void LV4fr6_2_fnc(rt::MouseEvent&);     // close the dark cabinet
  void LV4fr6_3_fnc(rt::MouseEvent&);     // close the lit cabinet
  void LV4fr6_4_fnc(rt::MouseEvent&);     // close the empty cabinet
  void LV4fr13_fnc(rt::MouseEvent&);      // open the cupboard
  void LV4fr12_bk_fnc(rt::MouseEvent&);   // close the cupboard (cup inside)
  void LV4fr12_bk_fnc2(rt::MouseEvent&);  // close the cupboard (empty)

  // --- pick-ups and uses ------------------------------------------------------------------------
  /// The matches lying in the room (slot 2).
  void LV4tikud_fnc(rt::MouseEvent&);
  /// The candle (slot 4).
  void LV4fr16_fnc(rt::MouseEvent&);
  /// The cup in the cupboard (slot 5).
  void LV4fr14_fnc(rt::MouseEvent&);
  /// The door key in the lit cabinet (slot 1).
  void LV4fr9_fnc(rt::MouseEvent&);
  /// The water place: fills the selected cup.
  void sammLV4(rt::MouseEvent&);
  /// The small cabinet's lock: the cabinet key unlocks it.
  void LV4fr6_fnc(rt::MouseEvent&);
  /// The dark inside of the cabinet: the lit candle lights it.
  void LV4fr8_fnc(rt::MouseEvent&);
  /// The exit door's lock: the door key unlocks it.
  void LV4fr11_fnc(rt::MouseEvent&);
  /// The fire: the cup of water puts it out; then the cabinet key in the ashes.
  void LV4tuli_fnc(rt::MouseEvent&);

  // --- inventory slots ---------------------------------------------------------------------------
  void LV4inv1(rt::MouseEvent&);
  void LV4inv2(rt::MouseEvent&);
  void LV4inv3(rt::MouseEvent&);
  void LV4inv4(rt::MouseEvent&);
  void LV4inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// The matches and the candle: the combination's branch of slot b's handler.
  bool lightCandle(int a, int b);
  /// The fireplace of room views 1 and 2 by the fire's state; the matches.
  void dressRoom();
  /// The fire loop's channel, myFXChanLV4.
  rt::SoundChannel& fireChannel() const;
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
};

}  // namespace levels
