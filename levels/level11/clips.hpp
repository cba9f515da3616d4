#pragma once
// Level 11's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and two
// further clips that only stand still on frame 1 until level code moves them:
// the coded lock's number wheel (`gfd2_216`) and the symbol on the box's lid
// (`asas2_217`).
#include "levels/framework/clips.hpp"

namespace levels::level11 {

class asi1_11_239 : public SlotClip {
 public:
  asi1_11_239() : SlotClip("asi1_11_239", "LV11valgus1") {}
  rt::MovieClip& LV11valgus1() const { return highlight(); }
};

class asi2_11_240 : public SlotClip {
 public:
  asi2_11_240() : SlotClip("asi2_11_240", "LV11valgus2") {}
  rt::MovieClip& LV11valgus2() const { return highlight(); }
};

class asi3_11_242 : public SlotClip {
 public:
  asi3_11_242() : SlotClip("asi3_11_242", "LV11valgus3") {}
  rt::MovieClip& LV11valgus3() const { return highlight(); }
};

class asi4_11_243 : public SlotClip {
 public:
  asi4_11_243() : SlotClip("asi4_11_243", "LV11valgus4") {}
  rt::MovieClip& LV11valgus4() const { return highlight(); }
};

class asi5_11_244 : public SlotClip {
 public:
  asi5_11_244() : SlotClip("asi5_11_244", "LV11valgus5") {}
  rt::MovieClip& LV11valgus5() const { return highlight(); }
};

class gfd2_216 : public StillClip {
 public:
  gfd2_216() : StillClip("gfd2_216", {1}) {}
};

class asas2_217 : public StillClip {
 public:
  asas2_217() : StillClip("asas2_217", {1}) {}
};

/// Makes level 11's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level11
