#pragma once
// Level 1, the kitchen: main-timeline frames 4 to 18, views k = 1 to 15
// (labels "lefkalv1" and "lv1fr<k>"). Open the fridge and take the apple, put
// it on the scales to find the note with the safe's code, move the mural
// aside, type the code on the safe's keypad, take the key and open the door.
#include <string>

#include "levels/framework/keypad.hpp"
#include "levels/framework/level.hpp"

namespace levels {

class Level01 : public LevelBase {
 public:
  /// The code that opens the safe; the note found on the scales shows it.
  static constexpr const char* safeCode = "3265";

  Level01();

  // --- state ------------------------------------------------------------------------
  bool LV1item1 = false;      // the key has been taken
  bool LV1item2 = false;      // the apple has been taken
  bool LV1item3 = false;      // the code note has been taken
  bool LV1kaalud = false;     // the apple lies on the scales (room state 2)
  bool LV1votiSees = false;   // the key is in the door, the exit is open (room state 3)
  bool LV1ounVoetud = false;  // the apple is out of the fridge
  bool lv1vitt = false;       // reset with the others, read nowhere
  /// The safe's keypad on view 5; its entry is `vastus`.
  Keypad keypad{*this, ""};

  std::string roomLabel() const override;

  /// The clean-up of view k, LV1puhastusCH<k>.
  void LV1puhastusCH(int k) { puhastusCH(k); }

  // --- room views 1 to 3 ---------------------------------------------------------------
  void lv1fr4_fnc(rt::MouseEvent&);
  void lv1fr8_fnc(rt::MouseEvent&);
  void lv1fr11_fnc(rt::MouseEvent&);
  void lv1fr13_fnc(rt::MouseEvent&);
  void lv1fr4_fnc2(rt::MouseEvent&);
  void lv1fr8_fnc2(rt::MouseEvent&);
  void lv1fr11_fnc2(rt::MouseEvent&);
  void lv1fr13_fnc2(rt::MouseEvent&);
  void lv1fr11_end(rt::MouseEvent&);

  // --- back buttons GOlv1fr1 of views 4 to 15 --------------------------------------------
  void lv1fr1_fnc1(rt::MouseEvent&);
  void lv1fr1_fnc2(rt::MouseEvent&);
  void lv1fr1_fnc3(rt::MouseEvent&);
  void lv1fr1_fnc4(rt::MouseEvent&);
  void lv1fr1_fnc5(rt::MouseEvent&);
  void lv1fr1_fnc6(rt::MouseEvent&);
  void lv1fr1_fnc7(rt::MouseEvent&);
  void lv1fr1_fnc8(rt::MouseEvent&);
  void lv1fr1_fnc9(rt::MouseEvent&);
  void lv1fr1_fnc10(rt::MouseEvent&);
  void lv1fr1_fnc11(rt::MouseEvent&);
  void lv1fr1_fnc12(rt::MouseEvent&);

  // --- close-ups -----------------------------------------------------------------------------
  void lv1fr5_fnc(rt::MouseEvent&);
  void lv1fr4_bk_fnc(rt::MouseEvent&);
  void lv1fr5_fnc_bk(rt::MouseEvent&);
  void lv1fr6_fnc_bk(rt::MouseEvent&);
  void LV1voti1_fnc(rt::MouseEvent&);
  void lv1fr9_fnc(rt::MouseEvent&);
  void lv1fr10_fnc(rt::MouseEvent&);
  void lv1fr8_bk_fnc(rt::MouseEvent&);
  void lv1fr8_bk_fnc2(rt::MouseEvent&);
  void lv1fr12_fnc(rt::MouseEvent&);
  void lv1fr14_fnc(rt::MouseEvent&);
  void lv1fr15_fnc(rt::MouseEvent&);

  /// The keypad's watcher on view 5.
  void answerCH5(rt::Event&);

  // --- inventory slots ------------------------------------------------------------------------
  void LV1inv1(rt::MouseEvent&);
  void LV1inv2(rt::MouseEvent&);
  void LV1inv3(rt::MouseEvent&);
  void LV1inv4(rt::MouseEvent&);
  void LV1inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;
};

}  // namespace levels
