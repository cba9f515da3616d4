#pragma once
// Level 3's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and five
// further clips of the room that only stand still on frame 1 until level code
// moves them: the key in the code box (`kkas_81`), the stain on the mirror in
// the room (`chhd_84`, and its copy `chhdcopy2_86` in the last room view),
// the computer (`Symbol3_88`) and the computer's code wheel (`gfd_90`).
#include "levels/framework/clips.hpp"

namespace levels::level03 {

class asi1_3_79 : public SlotClip {
 public:
  asi1_3_79() : SlotClip("asi1_3_79", "LV3valgus1") {}
  rt::MovieClip& LV3valgus1() const { return highlight(); }
};

class asi2_3_78 : public SlotClip {
 public:
  asi2_3_78() : SlotClip("asi2_3_78", "LV3valgus2") {}
  rt::MovieClip& LV3valgus2() const { return highlight(); }
};

class asi3_3_80 : public SlotClip {
 public:
  asi3_3_80() : SlotClip("asi3_3_80", "LV3valgus3") {}
  rt::MovieClip& LV3valgus3() const { return highlight(); }
};

class asi4_3_76 : public SlotClip {
 public:
  asi4_3_76() : SlotClip("asi4_3_76", "LV3valgus4") {}
  rt::MovieClip& LV3valgus4() const { return highlight(); }
};

class asi5_3_77 : public SlotClip {
 public:
  asi5_3_77() : SlotClip("asi5_3_77", "LV3valgus5") {}
  rt::MovieClip& LV3valgus5() const { return highlight(); }
};

class Symbol3_88 : public StillClip {
 public:
  Symbol3_88() : StillClip("Symbol3_88", {1}) {}
};

class chhd_84 : public StillClip {
 public:
  chhd_84() : StillClip("chhd_84", {1}) {}
};

class chhdcopy2_86 : public StillClip {
 public:
  chhdcopy2_86() : StillClip("chhdcopy2_86", {1}) {}
};

class gfd_90 : public StillClip {
 public:
  gfd_90() : StillClip("gfd_90", {1}) {}
};

class kkas_81 : public StillClip {
 public:
  kkas_81() : StillClip("kkas_81", {1}) {}
};

/// Makes level 3's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level03
