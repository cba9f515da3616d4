#pragma once
// Level 6, the room with the wooden bed: main-timeline frames 94 to 121,
// views k = 1 to 28 (labels "lefkalv6" and "LV6fr<K>" with K = k - 1; view 28
// has none). Take the saw, the knife and the hoe head; saw a leg off the
// stool and join it to the hoe head; set the bed's two clock hands to the
// hours on the alarm clock (3 and 6) and open the bed; cut the marked spot
// with the knife and take the door handle; break the ground beside the stool
// with the hoe, fit the handle into the hatch and climb down; take the map
// and the shovel, dig where the map shows, take the key and open the door.
//
// Eight items share the five slots (frames per slot):
//   slot 1: 2 saw, 3 saw used, 4 key, 5 key used
//   slot 2: 2 knife, 3 knife used, 4 map, 5 map unfolded (while selected), 6 map used
//   slot 3: 2 hoe head, 3 hoe, 4 used
//   slot 4: 2 door handle, 3 handle fitted, 4 shovel, 5 shovel used
//   slot 5: 2 stool leg, 3 hoe, 4 used
#include <string>
#include <string_view>

#include "levels/framework/level.hpp"

namespace levels {

class Level06 : public LevelBase {
 public:
  /// The bed's hands open its lock on these frames (frame f points at hour
  /// f - 1): the first at three, the second at six.
  static constexpr int handCode[2] = {4, 7};
  /// Frames of the ground clip LV6hitMe; the blow on the last one breaks it.
  static constexpr int groundFrames = 19;

  Level06();

  // --- state ------------------------------------------------------------------------
  bool LV6item1 = false;         // the saw has been taken
  bool LV6item2 = false;         // the knife has been taken
  bool LV6item3 = false;         // the hoe head has been taken
  bool LV6item4 = false;         // the door handle has been taken
  bool LV6item5 = false;         // the stool leg has been taken
  bool LV6item6 = false;         // the key has been taken
  bool LV6item7 = false;         // the map has been taken
  bool LV6item8 = false;         // the shovel has been taken
  bool LV6voodiAll = false;      // the bed was open when last seen (room view 2)
  bool LV6jalgSaetud = false;    // the stool leg has been sawn off
  bool LV6seierid = false;       // the clock hands were set right: the bed is unlocked
  bool LV6loigatud = false;      // the marked spot in the bed has been cut
  double LV6pinnasNumber = 1;    // LV6hitMe's frame when view 17 was last left
  bool LV6lohutud = false;       // the ground beside the stool has been broken
  bool LV6linkPaigas = false;    // the door handle sits in the hatch
  bool LV6luukLahti = false;     // the hatch is open
  bool LV6kaevatud = false;      // the cellar floor has been dug

  std::string roomLabel() const override;
  bool selectable(int s) const override;

  /// The clean-up of view k, LV6puhastusCH<k>.
  void LV6puhastusCH(int k) { puhastusCH(k); }

  // --- check methods (those of views 5 to 28 are empty) ----------------------------------------
  void LV6checkCH1();
  void LV6checkCH2();
  void LV6checkCH3();
  void LV6checkCH4();

  // --- room views 1 and 2 ---------------------------------------------------------------------
  void LV6fr3_fnc(rt::MouseEvent&);
  void LV6fr5_fnc(rt::MouseEvent&);
  void LV6fr7_fnc(rt::MouseEvent&);
  void LV6fr9_fnc(rt::MouseEvent&);
  void LV6fr14_fnc(rt::MouseEvent&);
  void LV6fr16_fnc(rt::MouseEvent&);
  void LV6fr26_fnc(rt::MouseEvent&);
  void LV6fr3_fnc2(rt::MouseEvent&);
  void LV6fr5_fnc2(rt::MouseEvent&);
  void LV6fr7_fnc2(rt::MouseEvent&);
  void LV6fr9_fnc2(rt::MouseEvent&);
  void LV6fr14_fnc2(rt::MouseEvent&);
  void LV6fr16_fnc2(rt::MouseEvent&);
  void LV6fr26_fnc2(rt::MouseEvent&);
  /// The exit of view 3.
  void LV6fr26_end(rt::MouseEvent&);

  // --- back buttons: GOLV6fr1 on views 4 to 20 (LV6fr1_fnc<M> on view M + 3) ------------------------
  void LV6fr1_fnc1(rt::MouseEvent&);
  void LV6fr1_fnc2(rt::MouseEvent&);
  void LV6fr1_fnc3(rt::MouseEvent&);
  void LV6fr1_fnc4(rt::MouseEvent&);
  void LV6fr1_fnc5(rt::MouseEvent&);
  void LV6fr1_fnc6(rt::MouseEvent&);
  void LV6fr1_fnc7(rt::MouseEvent&);
  void LV6fr1_fnc8(rt::MouseEvent&);
  void LV6fr1_fnc9(rt::MouseEvent&);
  void LV6fr1_fnc10(rt::MouseEvent&);
  void LV6fr1_fnc11(rt::MouseEvent&);
  void LV6fr1_fnc12(rt::MouseEvent&);
  void LV6fr1_fnc13(rt::MouseEvent&);
  void LV6fr1_fnc14(rt::MouseEvent&);
  void LV6fr1_fnc15(rt::MouseEvent&);
  void LV6fr1_fnc16(rt::MouseEvent&);
  void LV6fr1_fnc17(rt::MouseEvent&);
  // GOLV6fr1_u on the cellar views 21 to 26: back to the open hatch.
  void LV6fr1_u_fnc(rt::MouseEvent&);
  void LV6fr1_u_fnc2(rt::MouseEvent&);
  void LV6fr1_u_fnc3(rt::MouseEvent&);
  void LV6fr1_u_fnc4(rt::MouseEvent&);
  void LV6fr1_u_fnc5(rt::MouseEvent&);
  void LV6fr1_u_fnc6(rt::MouseEvent&);
  // GOLV6fr1_2 on the door views: locked (27), unlocked (28, to the exit room).
  void LV6fr1_2_fnc18(rt::MouseEvent&);
  void LV6fr1_2_fnc19(rt::MouseEvent&);

  // --- close-ups that lead on -------------------------------------------------------------------
  /// The marked spot in the open bed (view 5).
  void LV6fr11_fnc(rt::MouseEvent&);
  /// Down through the open hatch into the cellar (view 20).
  void LV6fr20_fnc(rt::MouseEvent&);

  // --- pick-ups ------------------------------------------------------------------------------------
  void LV6fr6_fnc(rt::MouseEvent&);     // saw
  void LV6fr8_fnc(rt::MouseEvent&);     // knife
  void LV6fr13_fnc(rt::MouseEvent&);    // door handle
  void LV6fr15_fnc(rt::MouseEvent&);    // hoe head
  void LV6fr21_fnc(rt::MouseEvent&);    // map, shovel still there
  void LV6fr22_fnc(rt::MouseEvent&);    // shovel, map still there
  void LV6fr23_1_fnc(rt::MouseEvent&);  // shovel, map taken
  void LV6fr23_2_fnc(rt::MouseEvent&);  // map, shovel taken
  void LV6fr25_fnc(rt::MouseEvent&);    // key

  // --- uses ------------------------------------------------------------------------------------------
  void LV6fr10_fnc(rt::MouseEvent&);  // the saw on the stool leg, which is taken
  void LV6fr12_fnc(rt::MouseEvent&);  // the knife on the marked spot
  void LV6fr18_fnc(rt::MouseEvent&);  // the handle into the hatch's socket
  void LV6fr24_fnc(rt::MouseEvent&);  // the shovel on the cellar floor
  void LV6fr27_fnc(rt::MouseEvent&);  // the key in the door

  // --- the bed and the hatch -----------------------------------------------------------------------
  void LV6fr4_2_fnc(rt::MouseEvent&);  // open the bed (view 4 to 5)
  void LV6fr3_2_fnc(rt::MouseEvent&);  // close the bed (view 5 to 4)
  void LV6fr19_fnc(rt::MouseEvent&);   // open the hatch (view 19 to 20)
  void LV6fr18_fnc2(rt::MouseEvent&);  // close the hatch (view 20 to 19)
  /// A clock hand on the bed: a code wheel of twelve hours.
  void sssee(rt::MouseEvent&);
  /// The bed's lock: both hands on their hours opens the bed.
  void entras(rt::Event&);
  /// A blow on the ground beside the stool.
  void hitMe_fnc(rt::MouseEvent&);

  // --- inventory slots ---------------------------------------------------------------------------------
  void LV6inv1(rt::MouseEvent&);
  void LV6inv2(rt::MouseEvent&);
  void LV6inv3(rt::MouseEvent&);
  void LV6inv4(rt::MouseEvent&);
  void LV6inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  // Targets of the room's hotspots, by the level's flags.
  std::string_view bed() const;
  std::string_view saw() const;
  std::string_view knife() const;
  std::string_view stool() const;
  std::string_view hoeHead() const;
  std::string_view ground() const;
  /// A pick-up that leaves the view: the standard pick-up, hetkePuhastus(),
  /// then the next frame (no label) or the label.
  void take(int s, int frame, bool& flag, std::string_view label = {});
  /// Slot s shows frame f and is selected.
  bool holding(int s, int f) const { return asi(s).currentFrame() == f && selected(s); }
  /// The hoe (frame 3) is selected in slot 3 or slot 5.
  bool hoeSelected() const { return holding(3, 3) || holding(5, 3); }
  /// Leaves the view for the next or the previous frame, after hetkePuhastus().
  void stepOn();
  void stepBack();
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
};

}  // namespace levels
