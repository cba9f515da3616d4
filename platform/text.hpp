#pragma once
// Text as the runtime keeps it: UTF-8.
#include <string>
#include <string_view>

namespace rt {

/// The text with every byte that is not part of well-formed UTF-8 replaced by
/// U+FFFD (one per maximal ill-formed run, as decoders do).
std::string validUtf8(std::string_view text);

/// A text as trace lines show it: quoted, at most 40 bytes of it (cut at a
/// character boundary, "…" marking the cut), bad bytes replaced.
std::string quotedForTrace(std::string_view text);

}  // namespace rt
