#include "app/terminal.hpp"

#include <ostream>

namespace app {
namespace {

/// The length of the valid UTF-8 sequence at `s[i]` (a lead byte of two to
/// four bytes), or 0: overlong forms, surrogates and code points past U+10FFFF
/// are not valid.
size_t utf8Length(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < n) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

void hex(std::string& out, const char* prefix, unsigned v, int digits) {
  static const char* d = "0123456789abcdef";
  out += prefix;
  for (int k = digits - 1; k >= 0; --k) out += d[(v >> (4 * k)) & 0xF];
}

void appendEscaped(std::string& out, std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
        hex(out, "\\x", c, 2);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t n = utf8Length(s, i);
    if (n == 0) {
      hex(out, "\\x", c, 2);
      ++i;
    } else if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      hex(out, "\\u00", static_cast<unsigned char>(s[i + 1]), 2);
      i += n;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

StyledText& StyledText::operator<<(const StyledText& s) {
  const size_t base = text_.size();
  text_ += s.text_;
  for (const auto& r : s.runs_) runs_.push_back(Run{base + r.begin, base + r.end, r.sgr});
  return *this;
}

StyledText StyledText::styled(std::string_view text, std::string_view sgr) {
  StyledText t(text);
  t.runs_.push_back(Run{0, text.size(), std::string(sgr)});
  return t;
}

std::string Terminal::format(const StyledText& text, bool colour) {
  const std::string_view s = text.plain();
  std::string out;
  out.reserve(s.size());
  if (!colour) {
    appendEscaped(out, s);
    return out;
  }
  size_t at = 0;
  for (const auto& r : text.runs()) {
    if (r.begin < at || r.end < r.begin || r.end > s.size()) continue;
    appendEscaped(out, s.substr(at, r.begin - at));
    out += "\x1b[" + r.sgr + "m";
    appendEscaped(out, s.substr(r.begin, r.end - r.begin));
    out += "\x1b[0m";
    at = r.end;
  }
  appendEscaped(out, s.substr(at));
  return out;
}

Terminal& Terminal::operator<<(const StyledText& text) {
  out_ << format(text, colour_);
  return *this;
}

Terminal& Terminal::operator<<(std::string_view text) {
  out_ << escapeControls(text);
  return *this;
}

void Terminal::clearScreen() { out_ << "\x1b[H\x1b[2J"; }

void Terminal::flush() { out_.flush(); }

}  // namespace app
