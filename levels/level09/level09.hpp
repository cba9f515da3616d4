#pragma once
// Level 9, the study: main-timeline frames 164 to 184, views k = 1 to 21
// (labels "lefkalv9" and "LV9fr<K>" with K = k - 1; views 10, 13 and 16 are
// reached only by the next frame and carry none). Take the record from the
// drawer and put it on the record player, which frees a paper; a second paper
// lies behind a book in the bookcase; matched, the papers spell VICTORY,
// which opens the cabinet's letter lock over the screwdriver. The three
// pictures give the code box's code 951; the screwdriver takes out the four
// screws of the box's inner lid, the compartment holds the key, and the key
// opens the door.
//
// Every handler that leaves a view cleans up through hetkePuhastus(). The
// check methods LV9checkCH<k> of views 4, 6 to 17, 19 and 21 do nothing and
// are left out of the tables.
#include <string>

#include "levels/framework/level.hpp"
#include "levels/framework/wheel_panel.hpp"

namespace levels {

class Level09 : public LevelBase {
 public:
  /// The box's digit wheels LV9nu1_2..3_2 open it at these frames (951: a
  /// wheel at frame f shows the digit f - 1).
  static constexpr int boxCode[3] = {10, 6, 2};
  /// The lock's letter wheels LV9nu1..7 open it at these frames (VICTORY).
  static constexpr int lockCode[7] = {7, 3, 10, 5, 9, 2, 6};

  Level09();

  // --- state ----------------------------------------------------------------------------------
  bool LV9item1 = false;        // the key has been taken
  bool LV9item2 = false;        // the record has been taken
  bool LV9item3 = false;        // the screwdriver has been taken
  bool LV9item4 = false;        // the paper at the record player has been taken
  bool LV9item5 = false;        // the paper behind the book has been taken
  bool LV9karpLahti = false;    // the code box is opened by its code
  bool LV9vinylPaigas = false;  // the record is on the player
  bool LV9raamat = false;       // the book in the bookcase is moved
  bool LV9k1 = false;           // screw 1 of the inner lid is out
  bool LV9k2 = false;           // screw 2 is out
  bool LV9k3 = false;           // screw 3 is out
  bool LV9k4 = false;           // screw 4 is out
  bool LV9kast = false;         // the inner compartment is open (all four screws out)
  bool LV9uusVaartus = false;   // the room is shown with the box open

  /// Screw N's flag, LV9k<N> (N = 1 to 4).
  bool& LV9k(int N);

  /// The code box's wheels and their close button (view 4).
  WheelPanel boxPanel{*this, {"LV9nu1_2", "LV9nu2_2", "LV9nu3_2"}, "LV9putNumber_2"};
  /// The cabinet's letter wheels and their close button (view 12).
  WheelPanel lockPanel{*this, {"LV9nu1", "LV9nu2", "LV9nu3", "LV9nu4", "LV9nu5", "LV9nu6", "LV9nu7"}, "LV9putNumber"};

  /// The room a back button returns to: "LV9fr1" while the box is left
  /// open, else "lefkalv9".
  std::string roomLabel() const override;

  /// The clean-up of view k, LV9puhastusCH<k>.
  void LV9puhastusCH(int k) { puhastusCH(k); }

  // --- check methods ---------------------------------------------------------------------------
  void LV9checkCH1();
  void LV9checkCH2();
  void LV9checkCH3();
  void LV9checkCH5();
  void LV9checkCH18();
  void LV9checkCH20();

  // --- room view 1 (box closed), its copies in room view 2 (box open), the exit of view 3 --------
  void LV9fr16_fnc(rt::MouseEvent&);
  void LV9fr18_fnc(rt::MouseEvent&);
  void LV9fr20_fnc(rt::MouseEvent&);
  void LV9fr14_fnc(rt::MouseEvent&);
  void LV9fr11_fnc(rt::MouseEvent&);
  void LV9fr8_fnc(rt::MouseEvent&);
  void LV9fr7_fnc(rt::MouseEvent&);
  void LV9fr3_fnc(rt::MouseEvent&);
  void LV9fr16_fnc2(rt::MouseEvent&);
  void LV9fr18_fnc2(rt::MouseEvent&);
  void LV9fr20_fnc2(rt::MouseEvent&);
  void LV9fr14_fnc2(rt::MouseEvent&);
  void LV9fr11_fnc2(rt::MouseEvent&);
  void LV9fr8_fnc2(rt::MouseEvent&);
  void LV9fr7_fnc2(rt::MouseEvent&);
  /// The box from the room with the box open: straight to its inner view.
  void LV9fr3_fnc2(rt::MouseEvent&);
  void LV9fr14_end(rt::MouseEvent&);

  // --- back buttons GOLV9fr1 of views 4 to 21 ----------------------------------------------------
  void LV9fr1_fnc(rt::MouseEvent&);
  void LV9fr1_fnc2(rt::MouseEvent&);
  void LV9fr1_fnc3(rt::MouseEvent&);
  void LV9fr1_fnc4(rt::MouseEvent&);
  void LV9fr1_fnc5(rt::MouseEvent&);
  void LV9fr1_fnc6(rt::MouseEvent&);
  void LV9fr1_fnc7(rt::MouseEvent&);
  void LV9fr1_fnc8(rt::MouseEvent&);
  void LV9fr1_fnc9(rt::MouseEvent&);
  void LV9fr1_fnc10(rt::MouseEvent&);
  void LV9fr1_fnc11(rt::MouseEvent&);
  void LV9fr1_fnc12(rt::MouseEvent&);
  /// The unlocked door's back button: to the exit room.
  void LV9fr1_fnc13(rt::MouseEvent&);
  void LV9fr1_fnc14(rt::MouseEvent&);
  void LV9fr1_fnc15(rt::MouseEvent&);
  void LV9fr1_fnc16(rt::MouseEvent&);
  void LV9fr1_fnc17(rt::MouseEvent&);
  void LV9fr1_fnc18(rt::MouseEvent&);

  // --- the code box (view 4) and its inner lid (views 5 to 7) ------------------------------------
  void LV9yos_2(rt::MouseEvent&);
  void LV9tos_2(rt::MouseEvent&);
  void LV9ko1_2(rt::MouseEvent&);
  void LV9ko2_2(rt::MouseEvent&);
  void LV9ko3_2(rt::MouseEvent&);
  void LV9pok_2(rt::Event&);
  void LV9ju1s(rt::MouseEvent&);
  void LV9ju2s(rt::MouseEvent&);
  void LV9ju3s(rt::MouseEvent&);
  void LV9ju4s(rt::MouseEvent&);
  void LV9hohh(rt::Event&);
  /// Closing the box from views 5, 6 and 7.
  void LV9fr3_2_fnc(rt::MouseEvent&);
  void LV9fr3_3_fnc(rt::MouseEvent&);
  void LV9fr3_4_fnc(rt::MouseEvent&);
  /// The key (slot 1).
  void LV9fr6_fnc(rt::MouseEvent&);

  // --- the cabinet's letter lock (views 12 to 14) ------------------------------------------------------
  void LV9yos(rt::MouseEvent&);
  void LV9tos(rt::MouseEvent&);
  void LV9ko1(rt::MouseEvent&);
  void LV9ko2(rt::MouseEvent&);
  void LV9ko3(rt::MouseEvent&);
  void LV9ko4(rt::MouseEvent&);
  void LV9ko5(rt::MouseEvent&);
  void LV9ko6(rt::MouseEvent&);
  void LV9ko7(rt::MouseEvent&);
  void LV9pok(rt::Event&);
  /// The screwdriver (slot 3); both papers are used up.
  void LV9fr13_fnc(rt::MouseEvent&);

  // --- the drawer, the record player, the bookcase, the door --------------------------------------------
  void LV9fr9_fnc(rt::MouseEvent&);
  /// The record (slot 2).
  void LV9fr10_fnc(rt::MouseEvent&);
  void LV9fr8_2_fnc(rt::MouseEvent&);
  void LV9fr8_3_fnc(rt::MouseEvent&);
  /// The record on the player.
  void LV9fr19_fnc(rt::MouseEvent&);
  /// The paper at the player (slot 4).
  void LV9ese4_fnc(rt::MouseEvent&);
  void LV9fr17_fnc(rt::MouseEvent&);
  /// The paper behind the book (slot 5).
  void LV9ese5_fnc(rt::MouseEvent&);
  /// The key in the door.
  void LV9fr15_fnc(rt::MouseEvent&);

  // --- inventory slots ------------------------------------------------------------------------------------
  void LV9inv1(rt::MouseEvent&);
  void LV9inv2(rt::MouseEvent&);
  void LV9inv3(rt::MouseEvent&);
  /// The papers: a touch unfolds or folds them in place.
  void LV9inv4(rt::MouseEvent&);
  void LV9inv5(rt::MouseEvent&);

  /// Slots 1 to 3 are selectable at frame 2 only.
  bool selectable(int s) const override;

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// Closing the box: the room no longer shows it open.
  void closeBox();
  /// Paper slot p unfolds or folds; o is the other paper's slot.
  void paper(int p, int o);
  void screw(int N);
  /// A taken paper clip: invisible and deaf to the mouse.
  void hidePaper(std::string_view name);
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
  void boxWheel(int n);
  void lockWheel(int n);
};

}  // namespace levels
