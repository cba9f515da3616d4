#pragma once
// Level 8's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and three
// further clips of the level that only stand still on frame 1 until level
// code moves them: the television's number wheel (`Symbol14copy_147`), the
// small painting over the safe (`pildu_163`) and the television's screen in
// the close-up (`Symbol20copy_166`).
#include "levels/framework/clips.hpp"

namespace levels::level08 {

class asi1_8_138 : public SlotClip {
 public:
  asi1_8_138() : SlotClip("asi1_8_138", "LV8valgus1") {}
  rt::MovieClip& LV8valgus1() const { return highlight(); }
};

class asi2_8_140 : public SlotClip {
 public:
  asi2_8_140() : SlotClip("asi2_8_140", "LV8valgus2") {}
  rt::MovieClip& LV8valgus2() const { return highlight(); }
};

class asi3_8_139 : public SlotClip {
 public:
  asi3_8_139() : SlotClip("asi3_8_139", "LV8valgus3") {}
  rt::MovieClip& LV8valgus3() const { return highlight(); }
};

class asi4_8_136 : public SlotClip {
 public:
  asi4_8_136() : SlotClip("asi4_8_136", "LV8valgus4") {}
  rt::MovieClip& LV8valgus4() const { return highlight(); }
};

class asi5_8_137 : public SlotClip {
 public:
  asi5_8_137() : SlotClip("asi5_8_137", "LV8valgus5") {}
  rt::MovieClip& LV8valgus5() const { return highlight(); }
};

class Symbol14copy_147 : public StillClip {
 public:
  Symbol14copy_147() : StillClip("Symbol14copy_147", {1}) {}
};

class pildu_163 : public StillClip {
 public:
  pildu_163() : StillClip("pildu_163", {1}) {}
};

class Symbol20copy_166 : public StillClip {
 public:
  Symbol20copy_166() : StillClip("Symbol20copy_166", {1}) {}
};

/// Makes level 8's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level08
