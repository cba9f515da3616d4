/*
 * Registers level 6's six library clip classes with the runtime, each under its own class name
 * with a factory that makes a new shared instance.
 */
#include "levels/level06/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level06 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_6_122>(runtime, "asi1_6_122");
  add<asi2_6_124>(runtime, "asi2_6_124");
  add<asi3_6_123>(runtime, "asi3_6_123");
  add<asi4_6_120>(runtime, "asi4_6_120");
  add<asi5_6_121>(runtime, "asi5_6_121");
  add<pas_125>(runtime, "pas_125");
}

}  // namespace levels::level06
