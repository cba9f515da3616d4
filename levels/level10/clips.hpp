#pragma once
// Level 10's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and the
// tomb's clips that only stand still on frame 1 until level code moves them:
// the eye stone (`Symbol29_193`), the pillars (`kkdkdk_194`, also behind the
// fourth pillar, `kkdkdkcopy3_195`, `kkdkdkcopy4_196`) and the nine tablets
// (`las2_199` ... `las12_208`).
#include "levels/framework/clips.hpp"

namespace levels::level10 {

class asi1_10_189 : public SlotClip {
 public:
  asi1_10_189() : SlotClip("asi1_10_189", "LV10valgus1") {}
  rt::MovieClip& LV10valgus1() const { return highlight(); }
};

class asi2_10_188 : public SlotClip {
 public:
  asi2_10_188() : SlotClip("asi2_10_188", "LV10valgus2") {}
  rt::MovieClip& LV10valgus2() const { return highlight(); }
};

class asi3_10_190 : public SlotClip {
 public:
  asi3_10_190() : SlotClip("asi3_10_190", "LV10valgus3") {}
  rt::MovieClip& LV10valgus3() const { return highlight(); }
};

class asi4_10_191 : public SlotClip {
 public:
  asi4_10_191() : SlotClip("asi4_10_191", "LV10valgus4") {}
  rt::MovieClip& LV10valgus4() const { return highlight(); }
};

class asi5_10_192 : public SlotClip {
 public:
  asi5_10_192() : SlotClip("asi5_10_192", "LV10valgus5") {}
  rt::MovieClip& LV10valgus5() const { return highlight(); }
};

/// Makes level 10's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level10
