#pragma once
// Level 12, the statue room, the last level: main-timeline frames 245 to 267,
// views k = 1 to 23 (labels "lefkalv12", "LV12fr<k-1>" for views 2 to 18 and
// "LV12fr<k>" for views 19 to 23, so no label carries 18; views 8 and 15 are
// reached only by stepping to the next frame). Its exit leads to the
// game-complete screen "l6pp".
//
// The cloth rubs the covered picture free, which shows the symbols' order;
// the lights open a compartment with item 5, which opens the box with the
// blue item 6; the symbols give the red item 10 once the cloth has touched
// the picture; the marks give the yellow item 7; item 3 used at the door
// becomes the green item 4; the crown placed on the statue takes the four
// colours and brings out the key, and the key opens the door.
//
// Slot 1 holds the cloth, then item 10, then the key; slot 2 the crown;
// slot 3 item 3, then item 4; slot 4 item 5, then item 6; slot 5 item 7.
#include <string>
#include <string_view>

#include "levels/framework/eraser.hpp"
#include "levels/framework/level.hpp"

namespace levels {

class Level12 : public LevelBase {
 public:
  /// The picture's layer: its position and size on the stage.
  static constexpr double layerX = 234, layerY = 114;
  static constexpr int layerSize = 209;
  /// The puzzles' rows: frames per clip and the frames of the solution.
  static constexpr int lightFrames = 3, symbolFrames = 4, markFrames = 4;
  static constexpr int lightCode[4] = {1, 2, 1, 2};
  static constexpr int symbolCode[4] = {4, 3, 4, 2};
  static constexpr int markCode[3] = {4, 2, 3};

  Level12();

  // --- state ------------------------------------------------------------------------------
  bool LV12item2 = false;   // the crown has been taken
  bool LV12item3 = false;   // item 3 has been taken
  bool LV12item4 = false;   // item 3 became the green item 4 at the door
  bool LV12item5 = false;   // item 5 has been taken from the compartment
  bool LV12item6 = false;   // the blue item 6 has been taken from the box
  bool LV12item7 = false;   // the yellow item 7 has been taken
  bool LV12item8 = false;   // the cloth has been taken
  bool LV12item10 = false;  // the red item 10 has been taken from the plate
  bool LV12item11 = false;  // the key has been taken
  bool LV12kroon = false;   // the crown stands on the statue (room view 2)
  bool LV12rohOK = false;   // green placed in the crown
  bool LV12sinOK = false;   // blue placed in the crown
  bool LV12kolOK = false;   // yellow placed in the crown
  bool LV12punOK = false;   // red placed in the crown
  bool LV12jobanoi = false; // all four colours in: the orb and the key are out
  bool LV12lights = false;  // the lights are solved
  bool LV12koos = false;    // the symbols are solved
  bool LV12pann = false;    // the marks are solved
  bool LV12karp = false;    // the box is unlocked
  bool LV12puhastatud = false;  // the cloth has touched the covered picture
  bool LV12erased = false;      // the picture is uncovered

  /// The covered picture of view 6, rubbed free with the cloth.
  Eraser eraser;

  std::string roomLabel() const override;
  bool selectable(int s) const override;

  /// The clean-up of view k, LV12puhastusCH<k>.
  void LV12puhastusCH(int k) { puhastusCH(k); }

  // --- check methods (the other 18 views have empty ones) -----------------------------------
  void LV12checkCH6();
  void LV12checkCH10();
  void LV12checkCH12();
  void LV12checkCH16();
  void LV12checkCH18();

  // --- room views 1 and 2, the exit of view 3 -------------------------------------------------
  void LV12fr3_fnc(rt::MouseEvent&);
  void LV12fr5_fnc(rt::MouseEvent&);
  void LV12fr6_fnc(rt::MouseEvent&);
  void LV12fr9_fnc(rt::MouseEvent&);
  void LV12fr10_fnc(rt::MouseEvent&);
  void LV12fr11_fnc(rt::MouseEvent&);
  void LV12fr12_fnc(rt::MouseEvent&);
  void LV12fr15_fnc(rt::MouseEvent&);
  void LV12fr16_fnc(rt::MouseEvent&);
  void LV12fr19_fnc(rt::MouseEvent&);
  void LV12fr22_fnc(rt::MouseEvent&);
  void LV12fr3_fnc2(rt::MouseEvent&);
  void LV12fr5_fnc2(rt::MouseEvent&);
  void LV12fr6_fnc2(rt::MouseEvent&);
  void LV12fr9_fnc2(rt::MouseEvent&);
  void LV12fr10_fnc2(rt::MouseEvent&);
  void LV12fr11_fnc2(rt::MouseEvent&);
  void LV12fr12_fnc2(rt::MouseEvent&);
  void LV12fr15_fnc2(rt::MouseEvent&);
  void LV12fr16_fnc2(rt::MouseEvent&);
  void LV12fr19_fnc2(rt::MouseEvent&);
  void LV12fr22_fnc2(rt::MouseEvent&);
  /// The open door of view 3: the level exit, to the game-complete screen.
  void LV12fr12_end(rt::MouseEvent&);

  // --- back buttons GOLV12fr1 of views 4 to 23 --------------------------------------------------
  void LV12fr1_fnc(rt::MouseEvent&);
  void LV12fr1_fnc2(rt::MouseEvent&);
  void LV12fr1_fnc3(rt::MouseEvent&);
  void LV12fr1_fnc4(rt::MouseEvent&);
  void LV12fr1_fnc5(rt::MouseEvent&);
  void LV12fr1_fnc6(rt::MouseEvent&);
  void LV12fr1_fnc7(rt::MouseEvent&);
  void LV12fr1_fnc8(rt::MouseEvent&);
  void LV12fr1_fnc9(rt::MouseEvent&);
  void LV12fr1_fnc10(rt::MouseEvent&);
  void LV12fr1_fnc11(rt::MouseEvent&);
  /// The unlocked door (view 15): to the room with the exit.
  void LV12fr1_fnc12(rt::MouseEvent&);
  void LV12fr1_fnc13(rt::MouseEvent&);
  void LV12fr1_fnc14(rt::MouseEvent&);
  void LV12fr1_fnc15(rt::MouseEvent&);
  void LV12fr1_fnc16(rt::MouseEvent&);
  void LV12fr1_fnc17(rt::MouseEvent&);
  void LV12fr1_fnc18(rt::MouseEvent&);
  void LV12fr1_fnc19(rt::MouseEvent&);
  void LV12fr1_fnc20(rt::MouseEvent&);

  // --- pick-ups -----------------------------------------------------------------------------------
  void LV12fr4_fnc(rt::MouseEvent&);    // the crown (view 4)
  void LV12lapp_fnc(rt::MouseEvent&);   // the cloth (view 10)
  void LV12fr8_fnc(rt::MouseEvent&);    // item 6 in the open box (view 8)
  void LV12hall_fnc(rt::MouseEvent&);   // item 5 in the compartment (view 16)
  void LV12pls(rt::MouseEvent&);        // item 10 on the plate (view 12)
  void LV12voti_fnc(rt::MouseEvent&);   // the key on the statue (view 18)
  void LV12fr21_fnc(rt::MouseEvent&);   // item 7 by the solved marks (view 20)
  void LV12fr23_fnc(rt::MouseEvent&);   // item 3 (view 22)

  // --- uses ---------------------------------------------------------------------------------------------
  void LV12fr7_fnc(rt::MouseEvent&);    // the box (view 7)
  void LV12fr6_2_fnc(rt::MouseEvent&);  // the box closed again (view 8)
  void LV12fr6_3_fnc(rt::MouseEvent&);  // the box closed again (view 9)
  void LV12fr13_fnc(rt::MouseEvent&);   // item 3 at the door (view 13)
  void LV12fr14_fnc(rt::MouseEvent&);   // the key in the door (view 14)
  void LV12fr17_fnc(rt::MouseEvent&);   // the crown on the statue (view 17)
  void LV12cro_fnc(rt::MouseEvent&);    // a colour into the crown (view 18)

  // --- the lights, the symbols and the marks --------------------------------------------------------
  void LV12tuled(rt::MouseEvent&);
  void LV12tulikas(rt::Event&);
  void LV12dd(rt::MouseEvent&);
  void LV12sfffs(rt::Event&);
  void LV12mar(rt::MouseEvent&);
  void LV12sss(rt::Event&);
  /// The crown's watcher: the orb and the key once all four colours are in.
  void sfasfc(rt::Event&);

  // --- inventory slots ------------------------------------------------------------------------------
  void LV12inv1(rt::MouseEvent&);
  void LV12inv2(rt::MouseEvent&);
  void LV12inv3(rt::MouseEvent&);
  void LV12inv4(rt::MouseEvent&);
  void LV12inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// Pick-up: the slot to the item's frame, a sparkle there, the flag,
  /// collectItem.
  void take(int s, int frame, bool& flag);
  /// Slot s shows frame f and is selected.
  bool holds(int s, int f) const { return asi(s).currentFrame() == f && selected(s); }
  /// The rubbed picture is uncovered: the eraser's success steps.
  void pictureUncovered();
  /// One colour into the crown: its slot to the placed frame, highlight off,
  /// the flag, chops, its place in the crown filled.
  void placeColour(int s, bool& flag, std::string_view place);
  /// Whether each clip of a row shows its frame of the solution.
  bool rowAt(std::string_view prefix, const int* code, int n) const;
  /// The clips of a row no longer take touches.
  void freezeRow(std::string_view prefix, int n) const;
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
};

}  // namespace levels
