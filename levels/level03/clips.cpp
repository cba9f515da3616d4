/*
 * Registers level 3's ten library clip classes with the runtime by name. Each name is passed as a
 * separate string beside its class, so the two must be kept matching by hand.
 */
#include "levels/level03/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level03 {

namespace {
// Binds the name to a factory that makes a new shared C on each call.
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_3_79>(runtime, "asi1_3_79");
  add<asi2_3_78>(runtime, "asi2_3_78");
  add<asi3_3_80>(runtime, "asi3_3_80");
  add<asi4_3_76>(runtime, "asi4_3_76");
  add<asi5_3_77>(runtime, "asi5_3_77");
  add<Symbol3_88>(runtime, "Symbol3_88");
  add<chhd_84>(runtime, "chhd_84");
  add<chhdcopy2_86>(runtime, "chhdcopy2_86");
  add<gfd_90>(runtime, "gfd_90");
  add<kkas_81>(runtime, "kkas_81");
}

}  // namespace levels::level03
