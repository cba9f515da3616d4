#pragma once
// Decoding pictures as the more-games strip decodes its icons, for the
// decoder's tests and benchmarks. Header-only.
#include <cstdint>
#include <span>
#include <string>

#include "platform/loader.hpp"

namespace strip_icon {

/// The bytes of a picture held in a string.
inline std::span<const uint8_t> spanOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

/// The strip's icon: at most 512 KiB and 1024 × 1024, kept at 72 × 72.
inline rt::LoaderContext iconContext() {
  rt::LoaderContext c;
  c.maxBytes = 512 * 1024;
  c.maxWidth = c.maxHeight = 1024;
  c.fitWidth = c.fitHeight = 72;
  return c;
}

}  // namespace strip_icon
