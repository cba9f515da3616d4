#pragma once
// Level 6's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and the
// ground beside the stool (`pas_125`), which stands still on frame 1 until
// the hoe's blows move it on.
#include "levels/framework/clips.hpp"

namespace levels::level06 {

class asi1_6_122 : public SlotClip {
 public:
  asi1_6_122() : SlotClip("asi1_6_122", "LV6valgus1") {}
  rt::MovieClip& LV6valgus1() const { return highlight(); }
};

class asi2_6_124 : public SlotClip {
 public:
  asi2_6_124() : SlotClip("asi2_6_124", "LV6valgus2") {}
  rt::MovieClip& LV6valgus2() const { return highlight(); }
};

class asi3_6_123 : public SlotClip {
 public:
  asi3_6_123() : SlotClip("asi3_6_123", "LV6valgus3") {}
  rt::MovieClip& LV6valgus3() const { return highlight(); }
};

class asi4_6_120 : public SlotClip {
 public:
  asi4_6_120() : SlotClip("asi4_6_120", "LV6valgus4") {}
  rt::MovieClip& LV6valgus4() const { return highlight(); }
};

class asi5_6_121 : public SlotClip {
 public:
  asi5_6_121() : SlotClip("asi5_6_121", "LV6valgus5") {}
  rt::MovieClip& LV6valgus5() const { return highlight(); }
};

class pas_125 : public StillClip {
 public:
  pas_125() : StillClip("pas_125", {1}) {}
};

/// Makes level 6's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level06
