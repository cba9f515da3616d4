/*
 * Checks reply fields before the strip applies them: numbers as stored integers, the menu offset
 * against the stage, and ad units within a byte bound.
 */
#include "publisher/server_reply.hpp"

#include <cmath>

#include "platform/movie.hpp"
#include "platform/runtime.hpp"
#include "platform/store.hpp"
#include "platform/text.hpp"
#include "platform/value.hpp"

namespace publisher {

std::optional<int> replyInt(const std::vector<std::string>& fields, size_t index) {
  // A missing field gives 0, as does text that is not a number below.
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
    // A button at y 300 and 80 high, with offset 120, ends at 500, which is past a 480 stage, so
    // the offset does not fit.
    if (top < 0 || top + button.height > movie.stageHeight) return false;
  }
  return true;
}

std::optional<std::string> replyUnit(const std::string& field, size_t most) {
  if (field.size() > most) return std::nullopt;
  std::string text = rt::validUtf8(field);
  if (text.size() > most) return std::nullopt;
  return text;
}

}  // namespace publisher
