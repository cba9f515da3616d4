/*
 * Checks the runtime's UTF-8 text helpers. utf8SequenceAt measures, from a position, one
 * well-formed character or one ill-formed run. validUtf8 builds on runs of that kind, putting one
 * replacement character in place of each run. quotedForTrace wraps text in quotes for a single
 * trace line, showing control bytes as \x with two hex digits and shortening long text with an
 * ellipsis.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text.hpp"

namespace {

// Expected length and validity of the sequence that starts at offset 0 of text.
struct SequenceCase {
  const char* name;
  std::string text;
  size_t length;
  bool valid;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Utf8SequenceAt : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8SequenceAt, TakesOneCharacterOrItsIllFormedRun) {
  const auto& c = GetParam();
  // The sequence is always read at offset 0. The byte that follows it in some cases, z or (, shows
  // where the run has to stop.
  const rt::Utf8Sequence seq = rt::utf8SequenceAt(c.text, 0);
  EXPECT_EQ(seq.length, c.length);
  EXPECT_EQ(seq.valid, c.valid);
}

// A run is one byte when the lead byte can never start a character (80, C0, F5) or the second byte
// is out of the range its lead allows: E0 80 is overlong, ED A0 a surrogate, F4 90 past U+10FFFF.
// Otherwise the run covers the lead and each fitting continuation until the break. E6 88 at the
// end gives 2, and F0 9F 98 before z gives 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8SequenceAt,
    ::testing::Values(SequenceCase{"Ascii", "ab", 1, true},                       //
                      SequenceCase{"TwoBytes", "\xc3\xa9z", 2, true},              // é
                      SequenceCase{"ThreeBytes", "\xe2\x82\xac", 3, true},         // €
                      SequenceCase{"FourBytes", "\xf0\x9f\x98\x80", 4, true},      // U+1F600
                      SequenceCase{"LoneContinuation", "\x80z", 1, false},         //
                      SequenceCase{"OverlongLead", "\xc0\xaf", 1, false},          //
                      SequenceCase{"OverlongThree", "\xe0\x80\x80", 1, false},     //
                      SequenceCase{"Surrogate", "\xed\xa0\x80", 1, false},         //
                      SequenceCase{"PastU10FFFF", "\xf4\x90\x80\x80", 1, false},   //
                      SequenceCase{"LeadPastF4", "\xf5\x80", 1, false},            //
                      SequenceCase{"CutShortAtEnd", "\xe6\x88", 2, false},         //
                      SequenceCase{"BrokenOff", "\xf0\x9f\x98z", 3, false},        //
                      SequenceCase{"BrokenAfterLead", "\xe2(", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValidUtf8, ReplacesEachIllFormedRunOnce) {
  // Each literal is split so that b is not taken into the hex escape before it. Valid text comes
  // back unchanged.
  EXPECT_EQ(rt::validUtf8("a\xc3\xa9" "b"), "a\xc3\xa9" "b");
  // The cut F0 9F 98 is one run and gives one replacement. FF and FE are separate one-byte runs
  // and give two.
  EXPECT_EQ(rt::validUtf8("a\xf0\x9f\x98" "b\xff\xfe"), "a\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace

namespace {

// A quoted text stays on its trace line: control bytes are shown escaped.
TEST(QuotedForTrace, ShowsControlBytesEscapedSoTheLineStaysOne) {
  EXPECT_EQ(rt::quotedForTrace("plain"), "\"plain\"");
  EXPECT_EQ(rt::quotedForTrace("two\nlines"), "\"two\\x0Alines\"");
  EXPECT_EQ(rt::quotedForTrace("cr\r tab\t esc\x1b del\x7f"), "\"cr\\x0D tab\\x09 esc\\x1B del\\x7F\"");
  // Valid multi-byte text is left as it is. Only the control bytes shown, and 7F, are escaped.
  EXPECT_EQ(rt::quotedForTrace("\xe7\xbd\x91"), "\"\xe7\xbd\x91\"");
  const std::string longLine = std::string(39, 'a') + "\nbbbbbbbbbb";
  // The 39 letters and the newline's escape are kept whole, and the ten b's are replaced by a
  // single ellipsis inside the closing quote.
  EXPECT_EQ(rt::quotedForTrace(longLine), "\"" + std::string(39, 'a') + "\\x0A…\"");
}

}  // namespace
