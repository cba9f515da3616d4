/*
 * Makes level 12's clip classes known to the runtime by name. The five slot classes each get a
 * factory for their own type. Each remaining name gets a StillClip built with that name and the
 * frame list {1}.
 */
#include "levels/level12/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level12 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_12_269>(runtime, "asi1_12_269");
  add<asi2_12_270>(runtime, "asi2_12_270");
  add<asi3_12_271>(runtime, "asi3_12_271");
  add<asi4_12_272>(runtime, "asi4_12_272");
  add<asi5_12_273>(runtime, "asi5_12_273");
  // Each lambda captures the name pointer by value. The pointer refers to a string literal, which
  // lasts for the whole program, so every factory can still read it after the loop ends.
  for (const char* name : {"lv12koll_290", "lv12pun_287", "lv12roh_288", "lv12sin_289", "lahd_268", "jubla1scopy_276",
                           "jubla1scopy2_278", "jubla1scopy3_279", "jubla1scopy4_280", "adsgds_281", "fffas_283",
                           "fffascopy_284", "fkfkf_285", "hggsd_294"})
    runtime.registerClass(name, [name] { return std::make_shared<StillClip>(name, std::initializer_list<int>{1}); });
}

}  // namespace levels::level12
