#pragma once
// Level 2, the bathroom: main-timeline frames 19 to 38, views k = 1 to 20
// (labels "lefkalv2" and "LV2fr<k>"; view 8 has none). Take the plunger from
// the wall cabinet and drain the wash basin with it for the screwdriver,
// unscrew the toilet cistern for the knife, pry the tile by the bath off with
// the knife for the tap handle, fit the handle and run the bath for the key,
// and open the door with the key.
#include <string>

#include "levels/framework/level.hpp"

namespace levels {

class Level02 : public LevelBase {
 public:
  Level02();

  // --- state --------------------------------------------------------------------------
  bool LV2kraan = false;       // the handle is on the bath tap (room state 2)
  bool LV2votiSees = false;    // the key is in the door, the exit is open (room state 3)
  bool LV2pump = false;        // the plunger has been taken out of the cabinet
  bool LV2pumbatud = false;    // the wash basin has been drained
  bool LV2item1 = false;       // the key has been taken
  bool LV2item2 = false;       // the tap handle has been taken
  bool LV2item3 = false;       // the screwdriver has been taken
  bool LV2item4 = false;       // the knife has been taken
  bool LV2item5 = false;       // the plunger has been taken
  bool LV2k1 = false;          // cistern screw 1 is out
  bool LV2k2 = false;          // cistern screw 2 is out
  bool LV2k3 = false;          // cistern screw 3 is out
  bool LV2k4 = false;          // cistern screw 4 is out
  bool LV2vetsuKaas = false;   // the cistern lid is off
  bool LV2plaatMaas = false;   // the tile is off
  bool LV2vesiVannis = false;  // there is water in the bath

  /// Cistern screw N's flag, LV2k<N> (N = 1 to 4).
  bool& LV2k(int N);

  std::string roomLabel() const override;

  /// The clean-up of view k, LV2puhastusCH<k>.
  void LV2puhastusCH(int k) { puhastusCH(k); }

  // --- check methods -------------------------------------------------------------------
  /// View 9: a drained basin shows drained.
  void kontraCH9();
  /// View 14: the screws already out show out.
  void LV2puhhCH14();

  // --- room views 1 to 3 -----------------------------------------------------------------
  void LV2fr4_fnc(rt::MouseEvent&);
  void LV2fr7_fnc(rt::MouseEvent&);
  void LV2fr9_fnc(rt::MouseEvent&);
  void LV2fr11_fnc(rt::MouseEvent&);
  void LV2fr14_fnc(rt::MouseEvent&);
  void LV2fr17_fnc(rt::MouseEvent&);
  void LV2fr4_fnc2(rt::MouseEvent&);
  void LV2fr7_fnc2(rt::MouseEvent&);
  void LV2fr9_fnc2(rt::MouseEvent&);
  void LV2fr11_fnc2(rt::MouseEvent&);
  void LV2fr14_fnc2(rt::MouseEvent&);
  void LV2fr17_fnc2(rt::MouseEvent&);
  void LV2fr7_end(rt::MouseEvent&);

  // --- back buttons GOLV2fr1 of views 4 to 20 ------------------------------------------------
  void LV2fr1_fnc1(rt::MouseEvent&);
  void LV2fr1_fnc2(rt::MouseEvent&);
  void LV2fr1_fnc3(rt::MouseEvent&);
  void LV2fr1_fnc4(rt::MouseEvent&);
  void LV2fr1_fnc5(rt::MouseEvent&);
  void LV2fr1_fnc6(rt::MouseEvent&);
  void LV2fr1_fnc7(rt::MouseEvent&);
  void LV2fr1_fnc8(rt::MouseEvent&);
  void LV2fr1_fnc9(rt::MouseEvent&);
  void LV2fr1_fnc10(rt::MouseEvent&);
  void LV2fr1_fnc11(rt::MouseEvent&);
  void LV2fr1_fnc12(rt::MouseEvent&);
  void LV2fr1_fnc13(rt::MouseEvent&);
  void LV2fr1_fnc14(rt::MouseEvent&);
  void LV2fr1_fnc15(rt::MouseEvent&);
  void LV2fr1_fnc16(rt::MouseEvent&);
  void LV2fr1_fnc17(rt::MouseEvent&);

  // --- the wall cabinet ------------------------------------------------------------------------
  void LV2fr12_fnc(rt::MouseEvent&);
  void LV2fr11_bk_fnc(rt::MouseEvent&);
  void LV2fr11_bk_fnc2(rt::MouseEvent&);

  // --- pick-ups ----------------------------------------------------------------------------------
  void LV2fr20_fnc(rt::MouseEvent&);
  void LV2fr19_fnc(rt::MouseEvent&);
  void LV2fr16_fnc(rt::MouseEvent&);
  void LV2fr13_fnc(rt::MouseEvent&);

  // --- uses and the puzzles --------------------------------------------------------------------
  void LV2fr5_fnc(rt::MouseEvent&);
  void LV2fr6_fnc(rt::MouseEvent&);
  void LV2fr8_fnc(rt::MouseEvent&);
  void LV2fr18_fnc(rt::MouseEvent&);
  /// The wash basin: drained with the plunger, then gives the screwdriver.
  void LV2fr10_fnc(rt::MouseEvent&);
  /// The four cistern screws, each out with the screwdriver selected.
  void ju1s(rt::MouseEvent&);
  void ju2s(rt::MouseEvent&);
  void ju3s(rt::MouseEvent&);
  void ju4s(rt::MouseEvent&);
  /// The cistern's watcher on view 14: all four screws out lifts the lid.
  void hohh(rt::Event&);

  // --- inventory slots -------------------------------------------------------------------------
  void LV2inv1(rt::MouseEvent&);
  void LV2inv2(rt::MouseEvent&);
  void LV2inv3(rt::MouseEvent&);
  void LV2inv4(rt::MouseEvent&);
  void LV2inv5(rt::MouseEvent&);

 protected:
  void resetState() override;
  void registerClasses(rt::Runtime& runtime) override;

 private:
  /// Screw N out, with the screwdriver (slot 3) selected.
  void unscrew(int N);
};

}  // namespace levels
