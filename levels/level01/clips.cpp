/*
 * Registers level 1's five slot classes with the runtime, each under its own class name, with a
 * factory that returns a new shared instance.
 */
#include "levels/level01/clips.hpp"

#include "platform/runtime.hpp"

namespace levels::level01 {

void registerClasses(rt::Runtime& runtime) {
  // Each registered name equals the name the class passes to SlotClip.
  runtime.registerClass("asi1__56", [] { return std::make_shared<asi1__56>(); });
  runtime.registerClass("asi2__55", [] { return std::make_shared<asi2__55>(); });
  runtime.registerClass("asi3__57", [] { return std::make_shared<asi3__57>(); });
  runtime.registerClass("asi4__50", [] { return std::make_shared<asi4__50>(); });
  runtime.registerClass("asi5_o_54", [] { return std::make_shared<asi5_o_54>(); });
}

}  // namespace levels::level01
