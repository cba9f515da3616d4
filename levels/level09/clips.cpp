/*
 * Registers each of level 9's ten clip classes with the runtime under its library name. Each one
 * is paired with a factory that builds a new shared instance per call.
 */
#include "levels/level09/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level09 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_9_168>(runtime, "asi1_9_168");
  add<asi2_9_167>(runtime, "asi2_9_167");
  add<asi3_9_169>(runtime, "asi3_9_169");
  add<asi4_9_170>(runtime, "asi4_9_170");
  add<asi5_9_172>(runtime, "asi5_9_172");
  add<gassasgd_173>(runtime, "gassasgd_173");
  add<sxdfgll_176>(runtime, "sxdfgll_176");
  add<chhdcopy_178>(runtime, "chhdcopy_178");
  add<kkdkdkcopy_186>(runtime, "kkdkdkcopy_186");
  add<kkdkdkcopy2_187>(runtime, "kkdkdkcopy2_187");
}

}  // namespace levels::level09
