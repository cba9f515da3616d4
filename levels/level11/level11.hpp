#pragma once
// Level 11, the stone house with a second room: main-timeline frames 216 to
// 244, views k = 1 to 29 (labels "lefkalv11" and "LV11fr<k-1>"). Soak the rag
// (item 2) with the lamp oil (item 4); turn the twenty tiles upright, slide
// the painting behind them aside and take the stick (item 3); stick and
// soaked rag make a torch, which the fire lights; the pickaxe (item 1) by the
// fire breaks the wall; the torch lights the passage behind it to the second
// room with the diary (item 8), the coded lock and one half of a torn note;
// the other half lies behind the chest of drawers; both halves give the
// symbols that open the box with the small key (item 6); the small key opens
// the diary, whose second page gives the lock's code; the lock holds the door
// key (item 9), and the door key opens the door.
//
// Slot 1 holds the pickaxe, then the door key; slot 2 the rag, then the
// diary; slot 3 the stick and the torch; slot 4 the oil; slot 5 the note's
// halves, then the small key.
#include <initializer_list>
#include <string>
#include <string_view>

#include "levels/framework/level.hpp"
#include "levels/framework/wheel_panel.hpp"

namespace levels {

class Level11 : public LevelBase {
 public:
  /// The tiles' rotations set on every entry to view 4 (tile 1 first).
  static constexpr int tileStart[20] = {180, -90, -90, 90, 180, 180, 90, -90, 90, 90,
                                        180, -90, 90, 180, -90, -90, 90, -90, 180, -90};
  /// The painting's x: in place, and slid aside.
  static constexpr double paintingInPlace = 527, paintingAside = 326;
  /// The coded lock opens with its wheels LV11nu1..4 at these frames.
  static constexpr int lockCode[4] = {4, 7, 7, 4};
  /// The box opens with its symbols pdr1..4 at these frames.
  static constexpr int symbolCode[4] = {2, 3, 1, 4};
  /// The opened diary turns its page for touches inside this open rectangle.
  static constexpr double pageLeft = 195, pageRight = 510, pageTop = 50, pageBottom = 350;

  Level11();

  // --- state ------------------------------------------------------------------------------
  bool LV11item1 = false;    // the pickaxe has been taken
  bool LV11item2 = false;    // the rag has been taken
  bool LV11item3 = false;    // the stick behind the painting has been taken
  bool LV11item4 = false;    // the lamp oil has been taken (room state 2)
  bool LV11item5 = false;    // the note's first half (paper 1) has been taken
  bool LV11item5_2 = false;  // the note's second half (paper 2) has been taken
  bool LV11item6 = false;    // the small key has been taken out of the box
  bool LV11item8 = false;    // the diary has been taken
  bool LV11item9 = false;    // the door key has been taken out of the coded lock
  bool LV11maal = false;     // the tiles stand upright
  bool LV11asukas = false;   // the painting is shown slid aside on entry
  bool LV11valgus = false;   // the passage is lit
  bool LV11head = false;     // the symbols have opened the box

  /// The coded lock's wheels LV11nu1..4 and their close button (view 15).
  WheelPanel lockPanel{*this, {"LV11nu1", "LV11nu2", "LV11nu3", "LV11nu4"}, "LV11putNumber"};

  std::string roomLabel() const override;

  /// The clean-up of view k, LV11puhastusCH<k>.
  void LV11puhastusCH(int k) { puhastusCH(k); }

  // --- check methods (the other 22 views have none) ------------------------------------------
  void LV11checkCH1();
  void LV11checkCH2();
  void LV11checkCH5();
  void LV11checkCH6();
  void LV11checkCH15();
  void LV11checkCH20();
  void LV11checkCH23();

  // --- room views 1 and 2, the exit of view 3 -------------------------------------------------
  void LV11fr3_fnc(rt::MouseEvent&);
  void LV11fr6_fnc(rt::MouseEvent&);
  void LV11fr17_fnc(rt::MouseEvent&);
  void LV11fr20_fnc(rt::MouseEvent&);
  void LV11fr22_fnc(rt::MouseEvent&);
  void LV11fr25_fnc(rt::MouseEvent&);
  void LV11fr27_fnc(rt::MouseEvent&);
  void LV11fr3_fnc2(rt::MouseEvent&);
  void LV11fr6_fnc2(rt::MouseEvent&);
  void LV11fr17_fnc2(rt::MouseEvent&);
  void LV11fr20_fnc2(rt::MouseEvent&);
  void LV11fr22_fnc2(rt::MouseEvent&);
  void LV11fr25_fnc2(rt::MouseEvent&);
  void LV11fr27_fnc2(rt::MouseEvent&);
  void LV11fr20_end(rt::MouseEvent&);

  // --- back buttons ---------------------------------------------------------------------------
  // R1, to the room: GOLV11fr1 (views 4 to 10), GOLV11fr1_3 (views 18 to 29).
  void LV11fr1_fnc(rt::MouseEvent&);
  void LV11fr1_fnc2(rt::MouseEvent&);
  void LV11fr1_fnc3(rt::MouseEvent&);
  void LV11fr1_fnc4(rt::MouseEvent&);
  void LV11fr1_fnc5(rt::MouseEvent&);
  void LV11fr1_fnc6(rt::MouseEvent&);
  void LV11fr1_fnc7(rt::MouseEvent&);
  void LV11fr1_fnc8(rt::MouseEvent&);
  void LV11fr1_fnc9(rt::MouseEvent&);
  void LV11fr1_fnc10(rt::MouseEvent&);
  void LV11fr1_fnc11(rt::MouseEvent&);
  void LV11fr1_fnc13(rt::MouseEvent&);
  void LV11fr1_fnc14(rt::MouseEvent&);
  void LV11fr1_fnc15(rt::MouseEvent&);
  void LV11fr1_fnc16(rt::MouseEvent&);
  void LV11fr1_fnc17(rt::MouseEvent&);
  void LV11fr1_fnc18(rt::MouseEvent&);
  void LV11fr1_fnc19(rt::MouseEvent&);
  /// R2, the opened door (view 22) to the open-door room.
  void LV11fr1_fnc12(rt::MouseEvent&);
  /// R3, the second room (views 11, 12) to the lit passage.
  void LV11fr1_2_fnc(rt::MouseEvent&);
  void LV11fr1_2_fnc2(rt::MouseEvent&);
  /// R4, the second room's close-ups (views 13 to 17) to the second room.
  void LV11fr10_2_fnc1(rt::MouseEvent&);
  void LV11fr10_2_fnc2(rt::MouseEvent&);
  void LV11fr10_2_fnc3(rt::MouseEvent&);
  void LV11fr10_2_fnc4(rt::MouseEvent&);
  void LV11fr10_2_fnc5(rt::MouseEvent&);

  // --- pick-ups ---------------------------------------------------------------------------------
  void kankuLV11_fnc(rt::MouseEvent&);   // the lamp oil (view 1)
  void LV11fr5_fnc(rt::MouseEvent&);     // the stick (view 5)
  void LV11fr13_2_fnc(rt::MouseEvent&);  // the diary (view 13)
  void LV11fr16_fnc(rt::MouseEvent&);    // the door key (view 16)
  void LV11fr24_fnc(rt::MouseEvent&);    // the small key (view 24)
  void LV11fr26_fnc(rt::MouseEvent&);    // the pickaxe (view 26)
  void LV11fr28_fnc(rt::MouseEvent&);    // the rag (view 28)
  void LV11paber1_fnc(rt::MouseEvent&);  // paper 1 (view 20)
  void LV11paber2_fnc(rt::MouseEvent&);  // paper 2 (view 15)

  // --- the tiles and the painting (views 4 to 6) ------------------------------------------------
  void LV11keera(rt::MouseEvent&);
  void LV11hopp(rt::Event&);
  void kitseMaal_fnc(rt::MouseEvent&);
  void kitseMaal_fnc2(rt::MouseEvent&);

  // --- the wall, the fire and the passage (views 7 to 10, 26, 27) ----------------------------------
  void LV11fr7_fnc(rt::MouseEvent&);
  void LV11fr8_fnc(rt::MouseEvent&);
  void LV11fr9_fnc(rt::MouseEvent&);
  void LV11fr7_2_fnc(rt::MouseEvent&);
  void LV11fr10_fnc(rt::MouseEvent&);
  void LV11fr7_3_fnc(rt::MouseEvent&);
  void LV11fire1_fnc(rt::MouseEvent&);
  void LV11fire2_fnc(rt::MouseEvent&);

  // --- the second room, the coded lock and the door lock (views 11 to 17, 21) -----------------------
  void LV11fr12_fnc(rt::MouseEvent&);
  void LV11fr14_fnc(rt::MouseEvent&);
  void LV11fr13_fnc(rt::MouseEvent&);
  void LV11fr14_2_fnc(rt::MouseEvent&);
  void LV11yos(rt::MouseEvent&);
  void LV11tos(rt::MouseEvent&);
  void LV11ko(rt::MouseEvent&);
  void LV11pok(rt::Event&);
  void LV11fr14_4_fnc(rt::MouseEvent&);
  void LV11fr14_3_fnc(rt::MouseEvent&);
  void LV11fr21_fnc(rt::MouseEvent&);

  // --- the chest of drawers and the symbol box (views 18 to 20, 23 to 25) ----------------------------
  void LV11fr18_fnc(rt::MouseEvent&);
  void LV11fr19_fnc(rt::MouseEvent&);
  void LV11fr17_2_fnc(rt::MouseEvent&);
  void LV11fr19_2_fnc(rt::MouseEvent&);
  void LV11fr17_3_fnc(rt::MouseEvent&);
  void LV11fr18_2_fnc(rt::MouseEvent&);
  void LV11pod(rt::MouseEvent&);
  void LV11jops(rt::Event&);
  void LV11fr23_fnc(rt::MouseEvent&);
  void LV11fr22_2_fnc(rt::MouseEvent&);
  void LV11fr22_3_fnc(rt::MouseEvent&);

  // --- inventory slots ------------------------------------------------------------------------------
  void LV11inv1(rt::MouseEvent&);
  void LV11inv2(rt::MouseEvent&);
  void LV11inv3(rt::MouseEvent&);
  void LV11inv4(rt::MouseEvent&);
  void LV11inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// Pick-up: the slot to the item's frame, a sparkle there, the flag,
  /// collectItem.
  void take(int s, int frame, bool& flag);
  /// Slot s shows frame f and is selected.
  bool holds(int s, int f) const { return asi(s).currentFrame() == f && selected(s); }
  /// The highlights of the given slots off, in that order.
  void lightsOff(std::initializer_list<int> slots);
  /// The torch: stick (slot 3) and soaked rag (slot 2).
  void makeTorch();
  /// The rag (slot 2) soaked with the oil (slot 4).
  void soakRag();
  /// The unlit torch selected on the fire lights it.
  void lightTorch();
  /// The lock's success steps, then its open view.
  void openLock(bool keyTaken);
  rt::MovieClip& clip(std::string_view name) const { return inst<rt::MovieClip>(name); }
};

}  // namespace levels
