// What reaches the terminal: text from outside shown with its control codes
// escaped, the player's own styling as codes only where colour is on.
#include <gtest/gtest.h>

#include <sstream>

#include "app/terminal.hpp"

namespace {

TEST(Terminal, ControlCodesAreShownEscapedAndTextAsItIs) {
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"plain text, tab\tand newline\n", "plain text, tab\tand newline\n"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},  // OSC: the window title
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"cr\rbs\bff\f", "cr\\x0dbs\\x08ff\\x0c"},
      {"\x1f\x7f", "\\x1f\\x7f"},
      {"\xc2\x9b" "2J", "\\u009b2J"},  // C1 CSI as UTF-8
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},
      {"\x9b" "2J\x80", "\\x9b2J\\x80"},  // C1 as raw bytes: not UTF-8
      {"月亮逃脱 · 提示", "月亮逃脱 · 提示"},
      {"caf\xc3\xa9 \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xf0\x9f\x8e\xb2"},
      {"\xc3", "\\xc3"},                    // cut short
      {"\xc0\x9b", "\\xc0\\x9b"},           // an overlong ESC
      {"\xe0\x80\x9b", "\\xe0\\x80\\x9b"},  // another
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::escapeControls(c.in), c.shown) << c.shown;
}

TEST(Terminal, OnlyThePlayersOwnStylesAreCodes) {
  app::StyledText t;
  t << "name: " << app::StyledText::styled("\x1b[2Jx", "33") << " n=" << 7 << '\n';
  EXPECT_EQ(t.plain(), "name: \x1b[2Jx n=7\n");
  EXPECT_EQ(app::Terminal::format(t, false), "name: \\x1b[2Jx n=7\n");
  EXPECT_EQ(app::Terminal::format(t, true), "name: \x1b[33m\\x1b[2Jx\x1b[0m n=7\n");

  std::ostringstream out;
  app::Terminal term(out, true);
  term << "\x1b]0;x\x07" << t;
  term.clearScreen();
  EXPECT_EQ(out.str(), "\\x1b]0;x\\x07name: \x1b[33m\\x1b[2Jx\x1b[0m n=7\n\x1b[H\x1b[2J");
}

}  // namespace
