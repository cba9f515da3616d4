#pragma once
// Level 12's library clip classes: the five inventory slots, each holding its
// clip still on frame 1 and declaring the slot's highlight child, the crown's
// four colour places (`lv12roh_288` green, `lv12sin_289` blue, `lv12koll_290`
// yellow, `lv12pun_287` red), and the clips of the room that only stand still
// on frame 1 until level code moves them: the compartment under the lights
// (`lahd_268`), the four lights (`jubla1scopy_276`, `jubla1scopy2_278`,
// `jubla1scopy3_279`, `jubla1scopy4_280`), the plate (`adsgds_281`), the
// symbols (`fffas_283`), the marks and their solved copies (`fffascopy_284`),
// the orb (`fkfkf_285`) and the key on the statue (`hggsd_294`).
#include "levels/framework/clips.hpp"

namespace levels::level12 {

class asi1_12_269 : public SlotClip {
 public:
  asi1_12_269() : SlotClip("asi1_12_269", "LV12valgus1") {}
  rt::MovieClip& LV12valgus1() const { return highlight(); }
};

class asi2_12_270 : public SlotClip {
 public:
  asi2_12_270() : SlotClip("asi2_12_270", "LV12valgus2") {}
  rt::MovieClip& LV12valgus2() const { return highlight(); }
};

class asi3_12_271 : public SlotClip {
 public:
  asi3_12_271() : SlotClip("asi3_12_271", "LV12valgus3") {}
  rt::MovieClip& LV12valgus3() const { return highlight(); }
};

class asi4_12_272 : public SlotClip {
 public:
  asi4_12_272() : SlotClip("asi4_12_272", "LV12valgus4") {}
  rt::MovieClip& LV12valgus4() const { return highlight(); }
};

class asi5_12_273 : public SlotClip {
 public:
  asi5_12_273() : SlotClip("asi5_12_273", "LV12valgus5") {}
  rt::MovieClip& LV12valgus5() const { return highlight(); }
};

/// Makes level 12's clip classes known to the runtime; the classes without
/// a field of their own are plain clips that stop on frame 1.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels::level12
