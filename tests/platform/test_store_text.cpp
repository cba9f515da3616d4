// A store's text and version: a flush writes the very bytes the JSON
// reader's own writer makes of the store's values (indented, or compact when
// that is too large), whatever they hold; and the store's version moves with
// every change of its values and with nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "fixture.hpp"
#include "platform/store.hpp"

namespace {

using json = nlohmann::json;

class StoreText : public demo::Fixture {
 protected:
  std::string written(const std::string& name) {
    rt().storeWriter().waitIdle();
    return demo::readFile(dir_ / rt::storeFileName(name));
  }
};

TEST_F(StoreText, IsTheJsonWritersTextOfTheValues) {
  struct Case {
    const char* key;
    rt::Value value;
    json asJson;  // what the store stands for it in JSON
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"plain", "v00000-xxxx", "v00000-xxxx"},
      {"empty", "", ""},
      {"quotes \"and\" back\\slashes", "\"\\", "\"\\"},
      {"control", std::string("a\nb\tc\x01\x1f\x7f", 8), std::string("a\nb\tc\x01\x1f\x7f", 8)},
      {"utf8 ключ", "沒有 — ok", "沒有 — ok"},
      {"not utf8", std::string("ab\xff\xfe" "cd"), std::string("ab\xff\xfe" "cd")},
      {"cut", std::string("\xe6\x88"), std::string("\xe6\x88")},
      {"int", -42, -42},
      {"one-digit negative int", -1, -1},
      {"zero", 0, 0},
      {"largest int", std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
      {"least int", std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
      {"number", 1.5, 1.5},
      {"whole number", 3.0, 3.0},
      {"large", 1e21, 1e21},
      {"nan", nan, json{{"number", "NaN"}}},
      {"infinity", -std::numeric_limits<double>::infinity(), json{{"number", "-Infinity"}}},
      {"true", true, true},
      {"null", rt::Value::null(), nullptr},
      {"undefined", rt::Value(), json{{"undefined", true}}},
  };
  auto so = rt().store("zelkomir");
  json expected = json::object();
  // The empty store first, then one value more each time.
  ASSERT_TRUE(so->flush());
  EXPECT_EQ(written("zelkomir"), expected.dump(1, ' ', false, json::error_handler_t::replace));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    so->data.set(c.key, c.value);
    expected[c.key] = c.asJson;
    ASSERT_TRUE(so->flush());
    EXPECT_EQ(written("zelkomir"), expected.dump(1, ' ', false, json::error_handler_t::replace));
  }
  // Too large to be written indented: compact.
  for (int i = 0; i < 9000; ++i) {
    const std::string key = "key" + std::to_string(i);
    so->data.set(key, std::string(102, 'x'));
    expected[key] = std::string(102, 'x');
  }
  ASSERT_TRUE(so->flush());
  const std::string compact = expected.dump(-1, ' ', false, json::error_handler_t::replace);
  ASSERT_LT(compact.size(), rt::SharedObject::kMaxFileBytes);
  ASSERT_GT(expected.dump(1, ' ', false, json::error_handler_t::replace).size(), rt::SharedObject::kMaxFileBytes);
  EXPECT_EQ(written("zelkomir"), compact);
}

// A text of exactly kMaxFileBytes indented is written indented; one byte
// more, compact, whatever the last value is (plain, or longer written than
// held): a store's first text, and each text as a store crosses the bound
// and back. Each reads back as it was written.
TEST_F(StoreText, AtTheBoundItIsIndentedWhenThatFitsAndCompactOneByteOver) {
  struct Case {
    const char* name;
    rt::Value last;
    json asJson;
  };
  const std::vector<Case> cases{
      {"plain", "abc", "abc"},
      {"escapes", std::string("\"\\\n\x01"), std::string("\"\\\n\x01")},
      {"not utf8", std::string("\xff\xfe\xe6\x88"), std::string("\xff\xfe\xe6\x88")},
      {"int", -2147483647 - 1, -2147483647 - 1},
      {"fraction", 0.1, 0.1},
      {"undefined", rt::Value(), json{{"undefined", true}}},
  };
  const auto max = rt::SharedObject::kMaxFileBytes;
  int n = 0;
  for (const Case& c : cases) {
    // The values, with "f100" padded so that the indented text is `size`.
    auto valuesOf = [&](size_t size) {
      json values = json::object();
      values["last"] = c.asJson;
      for (int i = 0; i < 100; ++i) values["f" + std::to_string(100 + i)] = std::string(10000, 'x');
      const size_t unpadded = values.dump(1, ' ', false, json::error_handler_t::replace).size();
      values["f100"] = std::string(10000 + size - unpadded, 'x');
      return values;
    };
    auto check = [&](const std::shared_ptr<rt::SharedObject>& so, const std::string& name, size_t over) {
      SCOPED_TRACE(std::string(c.name) + ", " + name + (over ? ", one byte over" : ", at the bound"));
      const json expected = valuesOf(max + over);
      const std::string indented = expected.dump(1, ' ', false, json::error_handler_t::replace);
      ASSERT_EQ(indented.size(), max + over);
      so->data.set("last", c.last);
      for (auto& [key, value] : expected.items())
        if (key != "last") so->data.set(key, value.get<std::string>());
      ASSERT_TRUE(so->flush());
      const std::string text = over ? expected.dump(-1, ' ', false, json::error_handler_t::replace) : indented;
      EXPECT_EQ(written(name), text);
      // Read back: the same values, the file as it was.
      auto again = std::make_shared<rt::SharedObject>(name, dir_ / rt::storeFileName(name));
      again->open();
      EXPECT_EQ(again->data.get("f100").toString(), expected["f100"].get<std::string>());
      EXPECT_EQ(again->data.get("last").type(), c.last.type());
      EXPECT_EQ(written(name), text);
    };
    // A first text over the bound, then one store across it and back.
    const std::string first = "first" + std::to_string(++n), across = "across" + std::to_string(n);
    check(rt().store(first), first, 1);
    auto so = rt().store(across);
    for (size_t over : {0, 1, 1, 0, 0}) check(so, across, over);
  }
}

TEST_F(StoreText, TheVersionMovesWithEveryChangeOfTheValuesAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(rt::StoreData&)> change;
    bool moves;
  };
  auto set = [](const char* key, rt::Value v) { return [=](rt::StoreData& d) { d.set(key, v); }; };
  const std::vector<Case> cases{
      {"aNewKey", set("new", 1), true},
      {"aNewKeyUndefined", set("new", rt::Value()), true},
      {"anotherInt", set("int", 2), true},
      {"theSameInt", set("int", 1), false},
      {"theSameNumberAsAnInt", set("int", 1.0), true},
      {"anotherNumber", set("number", 2.5), true},
      {"theSameNumber", set("number", 1.5), false},
      {"minusZeroForZero", set("zero", -0.0), false},
      {"nanAgain", set("nan", std::numeric_limits<double>::quiet_NaN()), false},
      {"theSameText", set("text", "abc"), false},
      {"anotherText", set("text", "abd"), true},
      {"textForAnInt", set("int", "1"), true},
      {"trueAgain", set("flag", true), false},
      {"falseForTrue", set("flag", false), true},
      {"nullAgain", set("null", rt::Value::null()), false},
      {"undefinedForNull", set("null", rt::Value()), true},
      {"aKeyRemoved", [](rt::StoreData& d) { d.erase("text"); }, true},
      {"anAbsentKeyRemoved", [](rt::StoreData& d) { d.erase("absent"); }, false},
      {"readAgain", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::SharedObject so("versions", dir_ / "versions.json");
    so.open();
    for (auto& [k, v] : std::vector<std::pair<const char*, rt::Value>>{
             {"int", 1}, {"number", 1.5}, {"zero", 0.0}, {"nan", std::numeric_limits<double>::quiet_NaN()},
             {"text", "abc"}, {"flag", true}, {"null", rt::Value::null()}})
      so.data.set(k, v);
    const uint64_t before = so.data.version();
    if (c.change)
      c.change(so.data);
    else
      so.open();
    EXPECT_EQ(so.data.version() != before, c.moves);
  }
  // No two stores share a version.
  rt::SharedObject a("a", dir_ / "a.json"), b("b", dir_ / "b.json");
  a.data.set("k", 1);
  b.data.set("k", 1);
  EXPECT_NE(a.data.version(), b.data.version());
}

TEST_F(StoreText, TextWithAQuoteAndNoBackslashReadsBackAsItWasWritten) {
  // A quote alone, in a key and in a value: escaped as the JSON writer does,
  // so the next start reads the very text.
  const std::string text = "the \"brass\" key";
  auto so = rt().store("zelkomir");
  so->data.set(text, text);
  ASSERT_TRUE(so->flush());
  json expected = json::object();
  expected[text] = text;
  EXPECT_EQ(written("zelkomir"), expected.dump(1, ' ', false, json::error_handler_t::replace));
  rt::SharedObject again("zelkomir", dir_ / rt::storeFileName("zelkomir"));
  again.open();
  EXPECT_EQ(again.data.values().size(), 1u);
  const rt::Value read = again.data.get(text);
  ASSERT_NE(read.asString(), nullptr);
  EXPECT_EQ(*read.asString(), text);
}

}  // namespace
