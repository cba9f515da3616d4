/*
 * Registers each of level 7's clip classes with the runtime under its library name, pairing the
 * name with a factory that builds a new instance of that class.
 */
#include "levels/level07/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level07 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  // The factory captures nothing; each call makes a fresh default-constructed C owned by a shared
  // pointer.
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_7_128>(runtime, "asi1_7_128");
  add<asi2_7_127>(runtime, "asi2_7_127");
  add<asi3_7_129>(runtime, "asi3_7_129");
  add<asi4_7_130>(runtime, "asi4_7_130");
  add<asi5_7_126>(runtime, "asi5_7_126");
  add<gggg_132>(runtime, "gggg_132");
  add<fggf_134>(runtime, "fggf_134");
  add<Symbol14_135>(runtime, "Symbol14_135");
}

}  // namespace levels::level07
