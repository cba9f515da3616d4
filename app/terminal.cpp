/*
 * Escapes text for the terminal and writes it there. appendEscaped is the one filter that every
 * output passes through. Terminal::format wraps each styled run of a StyledText in its SGR code
 * and a reset, but only when colour is on, and escapes the text before, inside and after each run.
 */
#include "app/terminal.hpp"

#include <ostream>

#include "platform/text.hpp"

namespace app {
namespace {

// Appends the prefix, then `digits` hex digits of v, most significant first. For example, v = 0x1B
// with 2 digits after "\\x" gives \x1b.
void hex(std::string& out, const char* prefix, unsigned v, int digits) {
  static const char* d = "0123456789abcdef";
  out += prefix;
  for (int k = digits - 1; k >= 0; --k) out += d[(v >> (4 * k)) & 0xF];
}

void appendEscaped(std::string& out, std::string_view s, bool lineBreaks = true) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if ((c < 0x20 && !(lineBreaks && (c == '\n' || c == '\t'))) || c == 0x7F)
        hex(out, "\\x", c, 2);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    const rt::Utf8Sequence seq = rt::utf8SequenceAt(s, i);
    const size_t n = seq.length;
    if (!seq.valid) {
      // An invalid byte is escaped alone and the scan resumes at the next byte, so one bad byte
      // hides none of the text that follows.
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

std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text, false);
  return out;
}

StyledText& StyledText::operator<<(const StyledText& s) {
  const size_t base = text_.size();
  text_ += s.text_;
  // Each run is shifted by the old length so it stays over its own text: a run 0–3 appended after
  // 5 bytes becomes 5–8.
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
    // Runs are taken in order. A run that starts before the end of the last one taken, or falls
    // outside the text, is skipped, and its text is then shown unstyled.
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
