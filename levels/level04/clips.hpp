#pragma once
// Level 4's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and the
// fire (`Symbol10_107`), which backs both the fireplace of the room views
// (`LV4tuli_big`) and the fire of the fireplace close-up (`LV4tuli`) and
// stands still on frame 1, burning, until level code moves it.
#include "levels/framework/clips.hpp"

namespace levels::level04 {

class asi1_4_97 : public SlotClip {
 public:
  asi1_4_97() : SlotClip("asi1_4_97", "LV4valgus1") {}
  rt::MovieClip& LV4valgus1() const { return highlight(); }
};

class asi2_4_96 : public SlotClip {
 public:
  asi2_4_96() : SlotClip("asi2_4_96", "LV4valgus2") {}
  rt::MovieClip& LV4valgus2() const { return highlight(); }
};

class asi3_4_98 : public SlotClip {
 public:
  asi3_4_98() : SlotClip("asi3_4_98", "LV4valgus3") {}
  rt::MovieClip& LV4valgus3() const { return highlight(); }
};

class asi4_4_93 : public SlotClip {
 public:
  asi4_4_93() : SlotClip("asi4_4_93", "LV4valgus4") {}
  rt::MovieClip& LV4valgus4() const { return highlight(); }
};

class asi5_4_95 : public SlotClip {
 public:
  asi5_4_95() : SlotClip("asi5_4_95", "LV4valgus5") {}
  rt::MovieClip& LV4valgus5() const { return highlight(); }
};

class Symbol10_107 : public StillClip {
 public:
  Symbol10_107() : StillClip("Symbol10_107", {1}) {}
};

/// Makes level 4's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level04
