/*
 * Tests movie loading from named JSON texts. A validation failure throws a MovieError whose
 * message begins with the failing file's name and says what is wrong. Several files merge into one
 * main timeline, and a label defined in two files is refused.
 */
#include <gtest/gtest.h>

#include "platform/movie.hpp"

namespace {

// Returns the error text, or an empty string when the load succeeds, so a case that loads finds
// none of its expected text.
std::string loadError(const std::string& text) {
  try {
    rt::Movie::load({{"bad.json", text}});
  } catch (const rt::MovieError& e) {
    return e.what();
  }
  return "";
}

TEST(Movie, ValidationNamesTheFileAndThePlace) {
  struct Case {
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"symbols":{"main":{"frames":3,"instances":[{"name":"a","at":"2-4"}]}}})", "unknown frame 4"},
      {R"({"symbols":{"main":{"frames":3,"labels":{"x":5}}}})", "label \"x\" on unknown frame 5"},
      {R"({"symbols":{"main":{"frames":9,"instances":[{"name":"a","at":"1-4"},{"name":"a","at":"4-6"}]}}})",
       "overlapping spans"},
      {R"({"symbols":{"main":{"frames":2,"instances":[{"name":"c","parent":"ghost"}]}}})",
       "child of an unknown instance 'ghost'"},
      {R"({"symbols":{"main":{"frames":2,"instances":[{"name":"c","symbol":"nope"}]}}})", "unknown symbol 'nope'"},
      {R"({"symbols":{"main":{"frames":2,"instances":[{"name":"c","kind":"blob"}]}}})", "unknown kind"},
      {R"({"symbols":{"main":{"frames":2,"instances":[{"name":"c","at":"x-2"}]}}})", "bad frame span"},
      {R"({"symbols":{"main":{"frames":2)", "not valid JSON"},
      {R"({"symbols":{}})", "no main timeline"},
      {R"({"symbols":{"main":{"frames":3,"labels":{"x":1,"x":2}}}})", "duplicate key \"x\""},
      {R"({"symbols":{"main":{"frames":9,"instances":[{"name":"a","at":"1-4,3-6"}]}}})", "overlapping spans in"},
      {R"({"symbols":{"main":{"frames":3,"frameText":{"7":"beyond"}}}})", "frame text for unknown frame 7"},
  };
  for (const auto& c : cases) {
    std::string err = loadError(c.json);
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.json << " gave: " << err;
    // A missing main timeline is the one case whose message need not begin with the file name.
    if (std::string(c.expected) != "no main timeline") {
      EXPECT_EQ(err.rfind("bad.json", 0), 0u) << "the message names the file: " << err;
    }
  }
  EXPECT_NE(loadError(R"({"symbols":{"main":{"frames":3,"instances":[{"name":"a","at":"2-4"}]}}})").find("bad.json"),
            std::string::npos);
}

TEST(Movie, DuplicateLabelsAcrossFilesAreRefused) {
  try {
    // b.json gives no frame count and adds to the main timeline that a.json declared.
    rt::Movie::load({{"a.json", R"({"symbols":{"main":{"frames":3,"labels":{"x":1}}}})"},
                     {"b.json", R"({"symbols":{"main":{"labels":{"x":2}}}})"}});
    FAIL();
  } catch (const rt::MovieError& e) {
    // The clash is reported against the second file, where the repeated label appears.
    EXPECT_NE(std::string(e.what()).find("b.json"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("duplicate label \"x\""), std::string::npos);
  }
}

TEST(Movie, FilesMergeAndParentsTakeChildren) {
  auto m = rt::Movie::load(
      {{"a.json", R"({"symbols":{"main":{"frames":4,"labels":{"x":1},"instances":[{"name":"panel","children":[]}]}}})"},
       {"b.json",
        R"({"symbols":{"main":{"labels":{"y":4},"instances":[{"name":"go","kind":"button","parent":"panel"}]}}})"}});
  const auto& main = m->main();
  EXPECT_EQ(main.labels.at("y"), 4);
  // Only panel remains on main, because go names panel as its parent and moves into panel's
  // symbol.
  ASSERT_EQ(main.instances.size(), 1u);
  ASSERT_NE(main.instances[0].symbol, nullptr);
  ASSERT_EQ(main.instances[0].symbol->instances.size(), 1u);
  EXPECT_EQ(main.instances[0].symbol->instances[0].name, "go");
  // With no "at", the span reaches the last of the 4 frames set in a.json.
  EXPECT_EQ(main.instances[0].spans[0].last, 4);  // no "at": every frame
}

}  // namespace
