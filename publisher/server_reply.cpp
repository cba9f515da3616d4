#include "publisher/server_reply.hpp"

#include <cmath>

#include "platform/movie.hpp"
#include "platform/runtime.hpp"
#include "platform/store.hpp"
#include "platform/value.hpp"

namespace publisher {

std::string validUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xef\xbf\xbd";
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Continuation bytes the lead byte asks for, and the range of the first.
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) need = 1;
    else if (lead == 0xE0) need = 2, lo = 0xA0;
    else if (lead == 0xED) need = 2, hi = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) need = 2;
    else if (lead == 0xF0) need = 3, lo = 0x90;
    else if (lead == 0xF4) need = 3, hi = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
    size_t j = i + 1;
    int got = 0;
    while (need > 0 && got < need && j < text.size()) {
      const auto c = static_cast<unsigned char>(text[j]);
      if (c < (got == 0 ? lo : 0x80) || c > (got == 0 ? hi : 0xBF)) break;
      ++j;
      ++got;
    }
    if (need > 0 && got == need) out.append(text.substr(i, j - i));
    else out += kReplacement;
    i = j;
  }
  return out;
}

std::string quotedForTrace(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return "\"" + validUtf8(text) + "\"";
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + validUtf8(text.substr(0, cut)) + "…\"";
}

std::optional<int> replyInt(const std::vector<std::string>& fields, size_t index) {
  if (index >= fields.size()) return 0;
  const double d = rt::stringToNumber(fields[index]);
  if (std::isnan(d)) return 0;
  return rt::storedInt(rt::Value(d));
}

bool menuOffsetFits(int offset) {
  if (!rt::Runtime::hasCurrent()) return true;
  const rt::Movie& movie = rt::Runtime::current().movie();
  for (const rt::InstanceDef& button : movie.main().instances) {
    if (button.name != "playBut" && button.name != "levButton") continue;
    const double top = button.y + offset;
    if (top < 0 || top + button.height > movie.stageHeight) return false;
  }
  return true;
}

}  // namespace publisher
