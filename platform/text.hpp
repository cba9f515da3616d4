#pragma once
// Text as the runtime keeps it: UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

/// The bytes from `text[at]` on that belong together as one UTF-8 sequence.
struct Utf8Sequence {
  size_t length = 0;   // at least 1
  bool valid = false;  // one well-formed character
};

/// The sequence at `text[at]` (at < text.size()). A well-formed character
/// takes its bytes; an ill-formed sequence takes its lead byte and the
/// continuation bytes that fit it before it breaks off (its maximal
/// ill-formed run). Overlong forms, surrogates and code points past U+10FFFF
/// are ill-formed.
Utf8Sequence utf8SequenceAt(std::string_view text, size_t at);

/// The text with every byte that is not part of well-formed UTF-8 replaced by
/// U+FFFD (one per maximal ill-formed run, as decoders do).
std::string validUtf8(std::string_view text);

/// The text with its control bytes written as \xNN, so that it stays one
/// line on the screen.
std::string oneLine(std::string_view text);

/// A text as trace lines show it: quoted, at most 40 bytes of it (cut at a
/// character boundary, "…" marking the cut), bad bytes replaced, control
/// bytes shown as \xNN so that it stays on one line.
std::string quotedForTrace(std::string_view text);

}  // namespace rt
