/*
 * Makes each of level 11's seven clip classes known to the runtime under a name identical to its
 * class name.
 */
#include "levels/level11/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level11 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  // Each registration stores a factory that builds a fresh shared instance of C every time it is
  // called.
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_11_239>(runtime, "asi1_11_239");
  add<asi2_11_240>(runtime, "asi2_11_240");
  add<asi3_11_242>(runtime, "asi3_11_242");
  add<asi4_11_243>(runtime, "asi4_11_243");
  add<asi5_11_244>(runtime, "asi5_11_244");
  add<gfd2_216>(runtime, "gfd2_216");
  add<asas2_217>(runtime, "asas2_217");
}

}  // namespace levels::level11
