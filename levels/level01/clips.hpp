#pragma once
// Level 1's inventory-slot classes. Each holds its slot clip still on frame 1
// (the note's slot also on frame 2) and declares the slot's highlight child.
#include "levels/framework/clips.hpp"

namespace levels::level01 {

class asi1__56 : public SlotClip {
 public:
  asi1__56() : SlotClip("asi1__56", "LV1valgus1") {}
  rt::MovieClip& LV1valgus1() const { return highlight(); }
};

class asi2__55 : public SlotClip {
 public:
  asi2__55() : SlotClip("asi2__55", "LV1valgus2") {}
  rt::MovieClip& LV1valgus2() const { return highlight(); }
};

/// The note's slot. Besides the highlight it declares the unfolded note
/// `LV1lipakas` and its close button `LV1asi3_klose`, which the movie places
/// on the unfolded frame; no code uses them.
class asi3__57 : public SlotClip {
 public:
  asi3__57() : SlotClip("asi3__57", "LV1valgus3", {1, 2}) {}
  rt::MovieClip& LV1valgus3() const { return highlight(); }
  rt::MovieClip* LV1lipakas() const { return dynamic_cast<rt::MovieClip*>(getChildByName("LV1lipakas")); }
  rt::SimpleButton* LV1asi3_klose() const { return dynamic_cast<rt::SimpleButton*>(getChildByName("LV1asi3_klose")); }
};

class asi4__50 : public SlotClip {
 public:
  asi4__50() : SlotClip("asi4__50", "LV1valgus4") {}
  rt::MovieClip& LV1valgus4() const { return highlight(); }
};

class asi5_o_54 : public SlotClip {
 public:
  asi5_o_54() : SlotClip("asi5_o_54", "LV1valgus5") {}
  rt::MovieClip& LV1valgus5() const { return highlight(); }
};

/// Makes level 1's slot classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level01
