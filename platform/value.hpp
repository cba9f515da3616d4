#pragma once
// An untyped value with the runtime's conversions: the stores and a few game
// fields hold undefined, null, Boolean, int, Number or String.
#include <cstdint>
#include <string>
#include <variant>

namespace rt {

struct Undefined {
  bool operator==(const Undefined&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};

class Value {
 public:
  enum class Type { Undefined, Null, Boolean, Int, Number, String };

  Value() = default;
  Value(Undefined) {}
  Value(Null) : v_(Null{}) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}

  static Value null() { return Value(Null{}); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isUndefined() const { return type() == Type::Undefined; }
  bool isNull() const { return type() == Type::Null; }
  /// undefined or null
  bool isNullish() const { return isUndefined() || isNull(); }
  bool isString() const { return type() == Type::String; }
  bool isNumeric() const { return type() == Type::Int || type() == Type::Number; }

  /// Number(x): text is trimmed, "" is 0, hex "0x.." and exponents are read,
  /// anything else is NaN; undefined is NaN, null and false are 0, true is 1.
  double toNumber() const;
  /// int(x): Number(x) truncated and wrapped to 32 bits; NaN and infinities give 0.
  int32_t toInt() const;
  uint32_t toUint() const { return static_cast<uint32_t>(toInt()); }
  bool toBoolean() const;
  /// String(x): "undefined", "null", "true"/"false", decimal numbers.
  std::string toString() const;

  /// Loose equality (==): undefined == null, numbers compare numerically with
  /// text and Booleans converted to numbers.
  bool looseEquals(const Value& o) const;
  /// Strict equality (===), with int and Number the same type.
  bool strictEquals(const Value& o) const;

  bool operator==(const Value& o) const { return strictEquals(o); }

  const std::string* asString() const { return std::get_if<std::string>(&v_); }

 private:
  std::variant<Undefined, Null, bool, int, double, std::string> v_;
};

/// Number to text as the runtime prints it: integers without a fraction,
/// "NaN", "Infinity", otherwise the shortest text that reads back the same.
std::string numberToString(double d);
/// Text to Number with the runtime's rules (see Value::toNumber).
double stringToNumber(const std::string& s);
/// The ToInt32 wrap of a Number.
int32_t toInt32(double d);

}  // namespace rt
