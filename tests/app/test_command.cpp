// The command and script parser: what each line means, and what is refused.
#include <gtest/gtest.h>

#include "app/command.hpp"

namespace {

using app::Command;
using app::Expect;
using K = Command::Kind;
using W = Expect::What;

// Returns the parsed Command, or a default one when the line parses to something else. A
// ParseError also fails the test with the line and its message; a blank line's monostate does not.
Command parsed(const std::string& line) {
  auto r = app::parseLine(line);
  if (auto* e = std::get_if<app::ParseError>(&r)) ADD_FAILURE() << line << ": " << e->message;
  if (!std::holds_alternative<Command>(r)) return {};
  return std::get<Command>(r);
}

// Returns the refusal message. An accepted line fails the test and yields an empty string, on
// which the caller's find then fails too.
std::string refused(const std::string& line) {
  auto r = app::parseLine(line);
  if (auto* e = std::get_if<app::ParseError>(&r)) return e->message;
  ADD_FAILURE() << "accepted: " << line;
  return {};
}

// A name or dotted path fills target and leaves number at 0. A bare number, with or without
// "touch", fills number and leaves target empty. Text from a '#' after whitespace is dropped.
TEST(Command, TouchesByNamePathOrNumber) {
  struct Case {
    const char* line;
    std::string target;
    int number;
  } cases[] = {
      {"touch playBut", "playBut", 0},
      {"  touch valikud.goTo   # the home button", "valikud.goTo", 0},
      {"touch kalkulaator.nm3", "kalkulaator.nm3", 0},
      {"touch 12", "", 12},
      {"7", "", 7},
  };
  for (const auto& c : cases) {
    Command cmd = parsed(c.line);
    EXPECT_EQ(cmd.kind, K::Touch) << c.line;
    EXPECT_EQ(cmd.target, c.target) << c.line;
    EXPECT_EQ(cmd.number, c.number) << c.line;
    EXPECT_TRUE(cmd.acts());
  }
}

TEST(Command, OtherCommands) {
  // Without a count, wait means one frame.
  EXPECT_EQ(parsed("wait").frames, 1);
  EXPECT_EQ(parsed("wait 90").frames, 90);
  Command down = parsed("down 120.5 -3");
  EXPECT_EQ(down.kind, K::Down);
  EXPECT_DOUBLE_EQ(down.x, 120.5);
  EXPECT_DOUBLE_EQ(down.y, -3);
  EXPECT_EQ(parsed("move 1 2").kind, K::Move);
  struct {
    const char* word;
    K kind;
    bool acts;
  } simple[] = {{"up", K::Up, true},
                {"out", K::Out, true},
                {"over", K::Over, true},
                {"deactivate", K::Deactivate, true},
                {"activate", K::Activate, true},
                {"look", K::Look, false},
                {"help", K::Help, false},
                {"quit", K::Quit, false}};
  // acts() is true for the commands that drive the game and false for look, help and quit.
  for (const auto& s : simple) {
    Command c = parsed(s.word);
    EXPECT_EQ(c.kind, s.kind) << s.word;
    EXPECT_EQ(c.acts(), s.acts) << s.word;
  }
}

TEST(Command, HelpSaysHowItemsAreUsed) {
  const std::string help = app::commandHelp();
  for (const char* step : {"inventory bar", "select it", "then touch where it goes", "combine"})
    EXPECT_NE(help.find(step), std::string::npos) << step << "\n" << help;
}

TEST(Command, Expectations) {
  // "slot 2 3" reads as slot number 2 expected at frame 3.
  Command c = parsed("expect slot 2 3");
  EXPECT_EQ(c.kind, K::Expect);
  EXPECT_FALSE(c.acts());
  EXPECT_EQ(c.expect.what, W::Slot);
  EXPECT_EQ(c.expect.number, 2);
  EXPECT_EQ(c.expect.frame, 3);

  // "none" is stored as slot number 0.
  EXPECT_EQ(parsed("expect selected none").expect.number, 0);
  EXPECT_EQ(parsed("expect selected 4").expect.number, 4);
  EXPECT_EQ(parsed("expect frame 214").expect.number, 214);
  EXPECT_EQ(parsed("expect label lefkalv1").expect.text, "lefkalv1");
  EXPECT_EQ(parsed("expect hidden valikud.goTo").expect.what, W::Hidden);

  // A store expectation splits into the store name in text, then the key, then the value, which
  // may contain '|'.
  Expect store = parsed("expect store zelkomir levelpassed |1|2|").expect;
  EXPECT_EQ(store.what, W::Store);
  EXPECT_EQ(store.text, "zelkomir");
  EXPECT_EQ(store.key, "levelpassed");
  EXPECT_EQ(store.value, "|1|2|");

  // Texts run to the end of the line; '#' inside a word is no comment.
  EXPECT_EQ(parsed("expect trace tl test: 3").expect.text, "tl test: 3");
  // A '#' after whitespace still starts a comment, so " # the reply" is cut while the '#' signs
  // inside the word stay.
  EXPECT_EQ(parsed("expect trace a|b|c#1#20#noad   # the reply").expect.text, "a|b|c#1#20#noad");
  EXPECT_EQ(parsed("expect opened details?id=air.com").expect.text, "details?id=air.com");
}

// Each of these parses to std::monostate, which is neither a Command nor a ParseError.
TEST(Command, BlankAndCommentLinesAreNothing) {
  for (const char* line : {"", "   ", "# a comment", "  # indented comment", "\t\r"})
    EXPECT_TRUE(std::holds_alternative<std::monostate>(app::parseLine(line))) << line;
}

TEST(Command, RefusesWhatIsWrong) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"jump playBut", "unknown command \"jump\""},
      {"touch", "missing what to touch"},
      {"touch a b", "unexpected \"b\""},
      {"touch valikud..goTo", "is no instance name"},
      {"touch 0", "from 1"},
      {"wait -1", "number of frames"},
      {"wait x", "number of frames"},
      {"wait 1 2", "unexpected \"2\""},
      {"down 10", "missing the stage coordinates"},
      {"move 1 y", "\"y\" is no coordinate"},
      {"down 1 nan", "is no coordinate"},
      {"quit now", "unexpected \"now\""},
      {"expect", "missing what to expect"},
      {"expect colour red", "unknown expectation \"colour\""},
      {"expect frame two", "the frame must be"},
      {"expect slot 1", "missing the slot's frame"},
      {"expect selected some", "the selected slot must be"},
      {"expect store zozarede levelsUnlocked", "missing the value"},
      {"expect trace", "missing the trace text"},
      {"expect label a b", "unexpected \"b\""},
  };
  // Messages are matched as substrings, so each case names only the part that identifies its
  // refusal.
  for (const auto& c : cases) EXPECT_NE(refused(c.line).find(c.says), std::string::npos) << c.line;
}

TEST(Script, KeepsLineNumbersAndNamesTheBadLine) {
  auto ok = app::parseScript("s.play", "# start\n\ntouch playBut\r\nwait 3\nexpect label lefkalv1\n");
  ASSERT_TRUE(std::holds_alternative<app::Script>(ok));
  const auto& s = std::get<app::Script>(ok);
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[0].line, 3);
  EXPECT_EQ(s.lines[0].command.target, "playBut");
  EXPECT_EQ(s.lines[2].line, 5);

  auto bad = app::parseScript("dir/s.play", "touch a\nwait\nflip\ntouch b\n");
  ASSERT_TRUE(std::holds_alternative<app::ParseError>(bad));
  // The message is prefixed with the script's path and the bad line's number: 3 for "flip", which
  // follows two good lines.
  EXPECT_EQ(std::get<app::ParseError>(bad).message, "dir/s.play:3: unknown command \"flip\" (try help)");
}

}  // namespace
