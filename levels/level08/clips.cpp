/*
 * Registers level 8's eight clip classes with the runtime, each under the string passed beside it,
 * paired with a factory that builds a new instance of that class.
 */
#include "levels/level08/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level08 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  // Each call of the factory makes a new default-constructed C owned by a shared pointer.
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_8_138>(runtime, "asi1_8_138");
  add<asi2_8_140>(runtime, "asi2_8_140");
  add<asi3_8_139>(runtime, "asi3_8_139");
  add<asi4_8_136>(runtime, "asi4_8_136");
  add<asi5_8_137>(runtime, "asi5_8_137");
  add<Symbol14copy_147>(runtime, "Symbol14copy_147");
  add<pildu_163>(runtime, "pildu_163");
  add<Symbol20copy_166>(runtime, "Symbol20copy_166");
}

}  // namespace levels::level08
