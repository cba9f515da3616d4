/*
 * Registers level 2's eight library clip classes with the runtime, each under a name equal to its
 * class name. Each name is paired with a factory lambda that makes a new shared instance whenever
 * it is called.
 */
#include "levels/level02/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level02 {

void registerClasses(rt::Runtime& runtime) {
  runtime.registerClass("asi1_2_70", [] { return std::make_shared<asi1_2_70>(); });
  runtime.registerClass("asi2_2_69", [] { return std::make_shared<asi2_2_69>(); });
  runtime.registerClass("asi3_2_71", [] { return std::make_shared<asi3_2_71>(); });
  runtime.registerClass("asi4_2_67", [] { return std::make_shared<asi4_2_67>(); });
  runtime.registerClass("asi5_2_68", [] { return std::make_shared<asi5_2_68>(); });
  runtime.registerClass("bs_75", [] { return std::make_shared<bs_75>(); });
  runtime.registerClass("kg_72", [] { return std::make_shared<kg_72>(); });
  runtime.registerClass("sxdfg_74", [] { return std::make_shared<sxdfg_74>(); });
}

}  // namespace levels::level02
