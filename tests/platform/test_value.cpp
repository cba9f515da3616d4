/*
 * Checks how rt::Value converts between kinds: text to numbers, numbers to 32-bit whole numbers
 * that wrap, and any value to text and to truth. It also checks that loose equality converts
 * before comparing, while strict equality also needs the same kind. numberToString is held to a
 * printing rule of its own, with exponent thresholds and shortest round-trip digits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/value.hpp"

using rt::Value;

// Text is trimmed, and it may use an exponent or 0x hex, but trailing junk makes it 0. Numbers
// truncate toward zero and wrap into int32, so 2147483648 becomes -2147483648, and 4294967297,
// which is 2^32 + 1, becomes 1.
TEST(Value, ToIntFollowsTheRuntimeRules) {
  struct Case {
    Value v;
    int expected;
  };
  const Case cases[] = {
      {Value(""), 0},          {Value("12"), 12},       {Value(" 7 "), 7},     {Value("1e3"), 1000},
      {Value("0x1A"), 26},     {Value("abc"), 0},       {Value(), 0},          {Value::null(), 0},
      {Value(true), 1},        {Value(false), 0},       {Value(2147483648.0), -2147483648},
      {Value(-3.9), -3},       {Value(4294967297.0), 1}, {Value("12abc"), 0},   {Value("-5"), -5},
      {Value(" \t\n"), 0},     {Value("3.99"), 3},
  };
  // Each failure prints the value through toString, so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(c.v.toInt(), c.expected) << c.v.toString();
}

TEST(Value, ToNumberAndString) {
  // Undefined and text that is not a number both give NaN. A whole double prints without a decimal
  // point.
  EXPECT_TRUE(std::isnan(Value().toNumber()));
  EXPECT_TRUE(std::isnan(Value("x1").toNumber()));
  EXPECT_EQ(Value(63.0).toString(), "63");
  EXPECT_EQ(Value(0.5).toString(), "0.5");
  EXPECT_EQ(Value(2).toString(), "2");
  EXPECT_EQ(Value().toString(), "undefined");
  EXPECT_EQ(Value::null().toString(), "null");
  EXPECT_EQ(Value(std::nan("")).toString(), "NaN");
  EXPECT_EQ(Value(true).toString(), "true");
}

TEST(Value, ToBoolean) {
  EXPECT_FALSE(Value().toBoolean());
  EXPECT_FALSE(Value("").toBoolean());
  // Only empty text is false, so the text "0" is true, while the numbers 0 and NaN are false.
  EXPECT_TRUE(Value("0").toBoolean());
  EXPECT_FALSE(Value(0).toBoolean());
  EXPECT_FALSE(Value(std::nan("")).toBoolean());
  EXPECT_TRUE(Value(-1).toBoolean());
}

TEST(Value, LooseAndStrictEquality) {
  // Undefined and null are loosely equal only to each other. "2" equals 2 and true equals 1 after
  // conversion to numbers. Strict equality treats the int 2 and the double 2.0 as the same number
  // but text and number as different.
  EXPECT_TRUE(Value().looseEquals(Value::null()));
  EXPECT_FALSE(Value().looseEquals(Value(0)));
  EXPECT_FALSE(Value::null().looseEquals(Value(false)));
  EXPECT_TRUE(Value("2").looseEquals(Value(2)));
  EXPECT_TRUE(Value(true).looseEquals(Value(1)));
  EXPECT_TRUE(Value(2).strictEquals(Value(2.0)));
  EXPECT_FALSE(Value("2").strictEquals(Value(2)));
}

TEST(Value, NumbersPrintAsTheRuntimePrintsThem) {
  struct Case {
    double d;
    const char* text;
  };
  // Below 1e-6 and from 1e21 up, numbers print in exponent form. 9007199254740993 cannot be held
  // as a double and prints as 9007199254740992. -0 prints as 0, and 0.1 + 0.2 shows the shortest
  // digits that read back as the same double.
  const Case cases[] = {{0.0001, "0.0001"}, {0.000001, "0.000001"}, {1e-7, "1e-7"},    {1.5e-7, "1.5e-7"},
                        {123.456, "123.456"}, {-2.5, "-2.5"},       {1e21, "1e+21"},   {9007199254740993.0, "9007199254740992"},
                        {1e20, "100000000000000000000"}, {0.1 + 0.2, "0.30000000000000004"}, {-0.0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(rt::numberToString(c.d), c.text) << c.d;
}
