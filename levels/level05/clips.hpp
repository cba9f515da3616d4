#pragma once
// Level 5's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, and five
// further clips of the room that stand still on frame 1 until level code moves
// them: the chest's contents in the room (`gtfgrfter_117`), the chest's dials
// (`hgsdfd_114`), the panel that holds the exit key (`kfkf_119`), the vase as
// the room shows it (`lassgkg_115`) and the vase close-up's pour clip
// (`sasasa_105`), which also halts on frame 40 when it has been set playing.
#include "levels/framework/clips.hpp"

namespace levels::level05 {

class asi1_5_112 : public SlotClip {
 public:
  asi1_5_112() : SlotClip("asi1_5_112", "LV5valgus1") {}
  rt::MovieClip& LV5valgus1() const { return highlight(); }
};

class asi2_5_111 : public SlotClip {
 public:
  asi2_5_111() : SlotClip("asi2_5_111", "LV5valgus2") {}
  rt::MovieClip& LV5valgus2() const { return highlight(); }
};

class asi3_5_113 : public SlotClip {
 public:
  asi3_5_113() : SlotClip("asi3_5_113", "LV5valgus3") {}
  rt::MovieClip& LV5valgus3() const { return highlight(); }
};

class asi4_5_108 : public SlotClip {
 public:
  asi4_5_108() : SlotClip("asi4_5_108", "LV5valgus4") {}
  rt::MovieClip& LV5valgus4() const { return highlight(); }
};

class asi5_5_110 : public SlotClip {
 public:
  asi5_5_110() : SlotClip("asi5_5_110", "LV5valgus5") {}
  rt::MovieClip& LV5valgus5() const { return highlight(); }
};

class gtfgrfter_117 : public StillClip {
 public:
  gtfgrfter_117() : StillClip("gtfgrfter_117", {1}) {}
};

class hgsdfd_114 : public StillClip {
 public:
  hgsdfd_114() : StillClip("hgsdfd_114", {1}) {}
};

class kfkf_119 : public StillClip {
 public:
  kfkf_119() : StillClip("kfkf_119", {1}) {}
};

class lassgkg_115 : public StillClip {
 public:
  lassgkg_115() : StillClip("lassgkg_115", {1}) {}
};

/// The pour clip: still on frame 1; started with gotoAndPlay(2), it runs
/// the water into the vase and halts on frame 40.
class sasasa_105 : public StillClip {
 public:
  sasasa_105() : StillClip("sasasa_105", {1, 40}) {}
};

/// Makes level 5's clip classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level05
