#pragma once
// Level 7's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and three
// further clips of the room that only stand still on frame 1: the plate on
// its shelf (`Symbol14_135`), the painting (`fggf_134`) and the right lantern
// (`gggg_132`).
#include "levels/framework/clips.hpp"

namespace levels::level07 {

class asi1_7_128 : public SlotClip {
 public:
  asi1_7_128() : SlotClip("asi1_7_128", "LV7valgus1") {}
  rt::MovieClip& LV7valgus1() const { return highlight(); }
};

class asi2_7_127 : public SlotClip {
 public:
  asi2_7_127() : SlotClip("asi2_7_127", "LV7valgus2") {}
  rt::MovieClip& LV7valgus2() const { return highlight(); }
};

class asi3_7_129 : public SlotClip {
 public:
  asi3_7_129() : SlotClip("asi3_7_129", "LV7valgus3") {}
  rt::MovieClip& LV7valgus3() const { return highlight(); }
};

class asi4_7_130 : public SlotClip {
 public:
  asi4_7_130() : SlotClip("asi4_7_130", "LV7valgus4") {}
  rt::MovieClip& LV7valgus4() const { return highlight(); }
};

class asi5_7_126 : public SlotClip {
 public:
  asi5_7_126() : SlotClip("asi5_7_126", "LV7valgus5") {}
  rt::MovieClip& LV7valgus5() const { return highlight(); }
};

class gggg_132 : public StillClip {
 public:
  gggg_132() : StillClip("gggg_132", {1}) {}
};

class fggf_134 : public StillClip {
 public:
  fggf_134() : StillClip("fggf_134", {1}) {}
};

class Symbol14_135 : public StillClip {
 public:
  Symbol14_135() : StillClip("Symbol14_135", {1}) {}
};

/// Makes level 7's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level07
