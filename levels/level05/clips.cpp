/*
 * Registers level 5's ten clip classes, the five slots and five room clips, under their library
 * names, so the runtime can create a fresh shared instance of each by name.
 */
#include "levels/level05/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level05 {

namespace {
template <class C>
void add(rt::Runtime& runtime, const char* name) {
  // A new instance is made on every request for the name.
  runtime.registerClass(name, [] { return std::make_shared<C>(); });
}
}  // namespace

void registerClasses(rt::Runtime& runtime) {
  add<asi1_5_112>(runtime, "asi1_5_112");
  add<asi2_5_111>(runtime, "asi2_5_111");
  add<asi3_5_113>(runtime, "asi3_5_113");
  add<asi4_5_108>(runtime, "asi4_5_108");
  add<asi5_5_110>(runtime, "asi5_5_110");
  add<gtfgrfter_117>(runtime, "gtfgrfter_117");
  add<hgsdfd_114>(runtime, "hgsdfd_114");
  add<kfkf_119>(runtime, "kfkf_119");
  add<lassgkg_115>(runtime, "lassgkg_115");
  add<sasasa_105>(runtime, "sasasa_105");
}

}  // namespace levels::level05
