/*
 * Carries out the runtime's conversions for Value: stringToNumber reads text as a number,
 * numberToString prints one, and toInt32 wraps to 32 bits. The Value methods switch on the
 * variant's index and send strings and doubles through these helpers; both equalities rest on
 * toNumber and toBoolean.
 */
#include "platform/value.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rt {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

double stringToNumber(const std::string& s) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  // Text that is empty or only white space reads as 0, not NaN.
  if (b == e) return 0.0;
  std::string t = s.substr(b, e - b);
  // Hex needs a digit after 0x and takes no sign: "0x" alone and "-0x10" fall through to the
  // decimal check, where the x makes them NaN. Digits are summed in a double, so long hex loses
  // precision rather than failing.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    double v = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      char c = t[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return nan;
      v = v * 16 + d;
    }
    return v;
  }
  size_t start = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  std::string_view body(t.data() + start, t.size() - start);
  if (body == "Infinity") return t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  // Only decimal digits, one point and an exponent are numbers.
  bool digit = false;
  for (char c : body) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return nan;
    if (c >= '0' && c <= '9') digit = true;
  }
  if (!digit) return nan;
  // from_chars takes no leading plus, so it is skipped while a minus stays. The whole text must be
  // used: "1.2.3" stops at the second point and gives NaN.
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  const char* last = t.data() + t.size();
  double v = 0;
  auto [p, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || p != last) {
    // A well-formed number beyond a double's range gives infinity, or a tiny or zero value, from
    // strtod instead of NaN.
    if (ec == std::errc::result_out_of_range && p == last) return std::strtod(t.c_str(), nullptr);
    return nan;
  }
  return v;
}

int32_t toInt32(double d) {
  if (!std::isfinite(d)) return 0;
  double t = std::trunc(d);
  // fmod keeps the sign of t, so a negative is moved into 0..2^32: -1 gives 4294967295, which
  // becomes -1 as int32; 4294967297 gives 1 and 2147483648 gives -2147483648.
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  uint32_t u = static_cast<uint32_t>(m);
  return static_cast<int32_t>(u);
}

std::string numberToString(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Covers -0 as well, so it prints as 0.
  if (d == 0) return "0";
  // The shortest digits that read back the same, laid out as the runtime
  // does: plain decimals from 1e-6 up to 1e21, exponents outside.
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  (void)ec;
  std::string sci(buf, p);  // d.ddde±xx
  const size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exp10 = std::stoi(sci.substr(e + 1));
  const int k = static_cast<int>(digits.size());
  // For 123.45 the scientific form is 1.2345e+02, so digits is 12345, k is 5 and n is 3, and the
  // second branch gives 123.45; for 100, k is 1 and n is 3, so the first pads it to 100.
  const int n = exp10 + 1;  // the decimal point sits after n digits
  std::string out = d < 0 ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits + std::string(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 1e-6 has n = -5 and gives 0.000001; 1e-7 has n = -6 and takes the exponent form 1e-7, as
    // 1e21 (n = 22) gives 1e+21.
    out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += "e" + std::string(n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
  }
  return out;
}

double Value::toNumber() const {
  switch (type()) {
    case Type::Undefined: return std::numeric_limits<double>::quiet_NaN();
    case Type::Null: return 0;
    case Type::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int: return std::get<int>(v_);
    case Type::Number: return std::get<double>(v_);
    case Type::String: return stringToNumber(std::get<std::string>(v_));
  }
  return 0;
}

int32_t Value::toInt() const {
  if (type() == Type::Int) return std::get<int>(v_);
  return toInt32(toNumber());
}

bool Value::toBoolean() const {
  switch (type()) {
    case Type::Undefined:
    case Type::Null: return false;
    case Type::Boolean: return std::get<bool>(v_);
    case Type::Int: return std::get<int>(v_) != 0;
    case Type::Number: {
      double d = std::get<double>(v_);
      return d != 0 && !std::isnan(d);
    }
    case Type::String: return !std::get<std::string>(v_).empty();
  }
  return false;
}

std::string Value::toString() const {
  switch (type()) {
    case Type::Undefined: return "undefined";
    case Type::Null: return "null";
    case Type::Boolean: return std::get<bool>(v_) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int>(v_));
    case Type::Number: return numberToString(std::get<double>(v_));
    case Type::String: return std::get<std::string>(v_);
  }
  return {};
}

bool Value::strictEquals(const Value& o) const {
  // Int and Number compare by value, so Int 1 equals Number 1.0; NaN equals nothing, itself
  // included.
  if (isNumeric() && o.isNumeric()) return toNumber() == o.toNumber();
  if (type() != o.type()) return false;
  return v_ == o.v_;
}

bool Value::looseEquals(const Value& o) const {
  if (isNullish() || o.isNullish()) return isNullish() && o.isNullish();
  if (type() == Type::String && o.type() == Type::String) return *asString() == *o.asString();
  if (type() == Type::Boolean && o.type() == Type::Boolean) return toBoolean() == o.toBoolean();
  // Mixed kinds meet as numbers: "1" equals true and Int 1, and "" equals 0 since empty text reads
  // as 0.
  return toNumber() == o.toNumber();
}

}  // namespace rt
