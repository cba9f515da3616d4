#pragma once
// Level 2's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and three
// further clips of the bathroom that only stand still on frame 1 until level
// code moves them: the inventory bar (`kg_72`), the cistern screws
// (`sxdfg_74`) and the wash basin (`bs_75`).
#include "levels/framework/clips.hpp"

namespace levels::level02 {

class asi1_2_70 : public SlotClip {
 public:
  asi1_2_70() : SlotClip("asi1_2_70", "LV2valgus1") {}
  rt::MovieClip& LV2valgus1() const { return highlight(); }
};

class asi2_2_69 : public SlotClip {
 public:
  asi2_2_69() : SlotClip("asi2_2_69", "LV2valgus2") {}
  rt::MovieClip& LV2valgus2() const { return highlight(); }
};

class asi3_2_71 : public SlotClip {
 public:
  asi3_2_71() : SlotClip("asi3_2_71", "LV2valgus3") {}
  rt::MovieClip& LV2valgus3() const { return highlight(); }
};

class asi4_2_67 : public SlotClip {
 public:
  asi4_2_67() : SlotClip("asi4_2_67", "LV2valgus4") {}
  rt::MovieClip& LV2valgus4() const { return highlight(); }
};

class asi5_2_68 : public SlotClip {
 public:
  asi5_2_68() : SlotClip("asi5_2_68", "LV2valgus5") {}
  rt::MovieClip& LV2valgus5() const { return highlight(); }
};

/// The wash basin `GOLV2fr10`: frame 1 full of water, frame 2 drained.
class bs_75 : public StillClip {
 public:
  bs_75() : StillClip("bs_75", {1}) {}
};

/// The inventory bar `LV2kogum`.
class kg_72 : public StillClip {
 public:
  kg_72() : StillClip("kg_72", {1}) {}
};

/// A cistern screw `LV2kr<N>`: frame 1 screwed in, frame 2 out.
class sxdfg_74 : public StillClip {
 public:
  sxdfg_74() : StillClip("sxdfg_74", {1}) {}
};

/// Makes level 2's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level02
