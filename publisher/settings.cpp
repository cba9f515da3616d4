/*
 * Holds the one Settings object that every caller of settings() shares and changes.
 */
#include "publisher/settings.hpp"

namespace publisher {

// A function-local static, so it is built on the first call and the same object is returned after
// that.
Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace publisher
