/*
 * Registers level 4's six clip classes with the runtime under their library names, so that each
 * class can be created by that name.
 */
#include "levels/level04/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level04 {

namespace {
// Each registered factory makes a fresh shared instance of C every time the runtime asks for that
// name.
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_4_97>(runtime, "asi1_4_97");
  add<asi2_4_96>(runtime, "asi2_4_96");
  add<asi3_4_98>(runtime, "asi3_4_98");
  add<asi4_4_93>(runtime, "asi4_4_93");
  add<asi5_4_95>(runtime, "asi5_4_95");
  add<Symbol10_107>(runtime, "Symbol10_107");
}

}  // namespace levels::level04
