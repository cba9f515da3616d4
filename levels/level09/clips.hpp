#pragma once
// Level 9's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and five
// further clips of the study that only stand still on frame 1 until level
// code moves them: the box as the room shows it (`gassasgd_173`), the screws
// of the box's inner lid (`sxdfgll_176`), the paper at the record player as
// the room shows it (`chhdcopy_178`), and the digit and letter wheels of the
// code box and the cabinet's lock (`kkdkdkcopy_186`, `kkdkdkcopy2_187`).
#include "levels/framework/clips.hpp"

namespace levels::level09 {

class asi1_9_168 : public SlotClip {
 public:
  asi1_9_168() : SlotClip("asi1_9_168", "LV9valgus1") {}
  rt::MovieClip& LV9valgus1() const { return highlight(); }
};

class asi2_9_167 : public SlotClip {
 public:
  asi2_9_167() : SlotClip("asi2_9_167", "LV9valgus2") {}
  rt::MovieClip& LV9valgus2() const { return highlight(); }
};

class asi3_9_169 : public SlotClip {
 public:
  asi3_9_169() : SlotClip("asi3_9_169", "LV9valgus3") {}
  rt::MovieClip& LV9valgus3() const { return highlight(); }
};

class asi4_9_170 : public SlotClip {
 public:
  asi4_9_170() : SlotClip("asi4_9_170", "LV9valgus4") {}
  rt::MovieClip& LV9valgus4() const { return highlight(); }
};

class asi5_9_172 : public SlotClip {
 public:
  asi5_9_172() : SlotClip("asi5_9_172", "LV9valgus5") {}
  rt::MovieClip& LV9valgus5() const { return highlight(); }
};

class gassasgd_173 : public StillClip {
 public:
  gassasgd_173() : StillClip("gassasgd_173", {1}) {}
};

class sxdfgll_176 : public StillClip {
 public:
  sxdfgll_176() : StillClip("sxdfgll_176", {1}) {}
};

class chhdcopy_178 : public StillClip {
 public:
  chhdcopy_178() : StillClip("chhdcopy_178", {1}) {}
};

class kkdkdkcopy_186 : public StillClip {
 public:
  kkdkdkcopy_186() : StillClip("kkdkdkcopy_186", {1}) {}
};

class kkdkdkcopy2_187 : public StillClip {
 public:
  kkdkdkcopy2_187() : StillClip("kkdkdkcopy2_187", {1}) {}
};

/// Makes level 9's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level09
