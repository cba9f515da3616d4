/*
 * Checks and cleans UTF-8 text and shapes it for trace lines. utf8SequenceAt measures one
 * sequence, validUtf8 walks the text with it and puts one U+FFFD in place of each ill-formed run,
 * and quotedForTrace cuts a text and cleans it through validUtf8 before escaping its control
 * bytes.
 */
#include "platform/text.hpp"

#include <cstdio>

namespace rt {

Utf8Sequence utf8SequenceAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, true};
  // Continuation bytes the lead byte asks for, and the range of the first.
  size_t need = 0;
  // lo and hi bound only the first continuation byte; narrowing them for E0, F0, ED and F4 turns
  // away overlong forms, surrogates and code points past U+10FFFF. A lead byte in none of these
  // ranges leaves need at 0, giving {1, false}.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) need = 1;
  else if (lead == 0xE0) need = 2, lo = 0xA0;
  else if (lead == 0xED) need = 2, hi = 0x9F;
  else if (lead >= 0xE1 && lead <= 0xEF) need = 2;
  else if (lead == 0xF0) need = 3, lo = 0x90;
  else if (lead == 0xF4) need = 3, hi = 0x8F;
  else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
  size_t got = 0;
  while (got < need && at + 1 + got < text.size()) {
    const auto c = static_cast<unsigned char>(text[at + 1 + got]);
    // A byte out of range is not taken, so it starts the next sequence: for E2 82 41, got is 1 and
    // the result is {2, false}, then 41 is read on its own.
    if (c < (got == 0 ? lo : 0x80) || c > (got == 0 ? hi : 0xBF)) break;
    ++got;
  }
  return {1 + got, need > 0 && got == need};
}

std::string validUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xef\xbf\xbd";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Sequence seq = utf8SequenceAt(text, i);
    if (seq.valid) out.append(text.substr(i, seq.length));
    else out += kReplacement;
    i += seq.length;
  }
  return out;
}

std::string quotedForTrace(std::string_view text) {
  constexpr size_t kShown = 40;
  size_t cut = text.size();
  if (cut > kShown) {
    // Steps back while the byte at the cut is a continuation byte, so the kept prefix ends before
    // a character's first byte and no half character is replaced by U+FFFD.
    cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  // Control bytes are shown escaped, so that the quote stays on its line.
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : validUtf8(text.substr(0, cut))) {
    if (c < 0x20 || c == 0x7F) {
      shown += "\\x";
      shown += hex[c >> 4];
      shown += hex[c & 0xF];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return "\"" + shown + (cut < text.size() ? "…\"" : "\"");
}

std::string oneLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace rt
