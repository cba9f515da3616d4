/*
 * Registers a factory for each placed library class under its name; every placement gets a new
 * instance.
 */
#include "publisher/classes.hpp"

#include <memory>

#include "platform/runtime.hpp"
#include "publisher/ads.hpp"
#include "publisher/tips.hpp"

namespace publisher {

void registerClasses(rt::Runtime& runtime) {
  runtime.registerClass("tips", [] { return std::make_shared<tips>(); });
  runtime.registerClass("ads", [] { return std::make_shared<ads>(); });
}

}  // namespace publisher
