// What the local stores do with values they did not write themselves or
// cannot write as they are: a file with one value of a kind the store does
// not hold, text that is not UTF-8, a flush that fails; and how the game
// reads each of its stored entries when it holds a value of another type.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "fixture.hpp"
#include "platform/store.hpp"
#include "publisher/gameconfig.hpp"
#include "publisher/helpbox.hpp"
#include "publisher/settings.hpp"
#include "publisher/tips.hpp"
#include "tests/support/harness.hpp"

namespace {

// Reads the whole file in binary mode, so bytes that are not UTF-8 come back unchanged and an
// aside copy can be compared byte for byte with what the test wrote.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// True when any trace line holds part as a substring. An empty list gives false, so a check fails
// when nothing was traced at all.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// --- the runtime's store -----------------------------------------------------

class StoreValues : public demo::Fixture {
 protected:
  // Builds the path from the runtime's own naming rule, so the tests write exactly the file the
  // store opens for that name.
  std::filesystem::path fileOf(const std::string& name) { return dir_ / rt::storeFileName(name); }
  // Collects the files whose names begin with the store's file name followed by ".unreadable-".
  // rfind with start position 0 can match only at the front, so this is a prefix test. The tests
  // expect no such copy when nothing was dropped, and exactly one otherwise.
  std::vector<std::filesystem::path> asideCopies(const std::string& name) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind(rt::storeFileName(name) + ".unreadable-", 0) == 0) out.push_back(e.path());
    return out;
  }
  // Waits for the background writer to go idle before it opens a second, separate SharedObject
  // over the same file. The result therefore shows what reached the disk, not what the live store
  // holds in memory.
  rt::StoreData reread(const std::string& name) {
    rt().storeWriter().waitIdle();
    rt::SharedObject again(name, fileOf(name));
    again.open();
    return again.data;
  }
};

// One StoreFiles parameter: the raw file text written before the store first opens, and the keys
// that are expected to be lost from it.
struct FileCase {
  const char* name;
  std::string file;
  std::vector<std::string> dropped;  // keys dropped, each with its trace line
};
// Lets gtest print a parameter by its name alone, which keeps failure messages short.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }


class StoreFiles : public StoreValues, public ::testing::WithParamInterface<FileCase> {};

TEST_P(StoreFiles, AValueOfAKindTheStoreDoesNotHoldLosesOnlyItself) {
  const FileCase& c = GetParam();
  // The file is written before the first store() call, so the store's opening read sees it. The
  // temporary stream is closed at the end of the statement, which flushes the bytes first.
  std::ofstream(fileOf("zozarede"), std::ios::binary) << c.file;
  auto so = rt().store("zozarede");
  // The trace is taken right after the open, so only the lines produced while reading the file are
  // counted here.
  const auto lines = rt().takeTrace();

  // The readable keys are kept.
  EXPECT_TRUE(so->data.get("levelsUnlocked").strictEquals(rt::Value(7)));
  // A dropped key must be absent and must appear in quotes in some trace line. The quotes stop a
  // short key such as "a" from matching inside some other text.
  for (const auto& key : c.dropped) {
    EXPECT_FALSE(so->data.has(key)) << key;
    EXPECT_TRUE(contains(lines, "\"" + key + "\"")) << key;
  }
  // Each dropped key gives exactly one trace line: two for TwoBadValues, none for
  // EveryKindItHolds.
  EXPECT_EQ(lines.size(), c.dropped.size());

  const auto aside = asideCopies("zozarede");
  // When nothing is dropped, no aside copy is made, so a fully readable file is never duplicated.
  if (c.dropped.empty()) {
    EXPECT_TRUE(aside.empty());
    return;
  }
  // The original is kept aside, byte for byte; the store's own file now
  // holds the readable keys only.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readFile(aside[0]), c.file);
  // Reopening shows that the rewrite reached the disk. The empty trace afterwards shows that the
  // rewritten file drops nothing more.
  const rt::StoreData disk = reread("zozarede");
  EXPECT_TRUE(disk.get("levelsUnlocked").strictEquals(rt::Value(7)));
  for (const auto& key : c.dropped) EXPECT_FALSE(disk.has(key)) << key;
  EXPECT_TRUE(rt().takeTrace().empty());
}

// Each case keeps levelsUnlocked at 7 next to the bad values, at different positions, to show that
// one bad value does not spoil its neighbours. ABadValueDeepInside and
// TextsThatLookLikeTheObjectsEnd hide quotes, brackets and backslashes inside strings, so a bad
// value must be skipped by its real end. AKeyThatCannotBeRead expects the key as the escape text
// written in the file. EveryKindItHolds uses the wrapped undefined and NaN forms, which are kept,
// unlike {"number": 5}.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreFiles,
    ::testing::Values(
        FileCase{"AnArray", R"({"levelsUnlocked": 7, "kasAlgusJubaOlnud": [1]})", {"kasAlgusJubaOlnud"}},
        FileCase{"AnObject", R"({"kasAlgusJubaOlnud": {"a": 1}, "levelsUnlocked": 7})", {"kasAlgusJubaOlnud"}},
        FileCase{"ANumberFormWithoutText", R"({"levelsUnlocked": 7, "x": {"number": 5}})", {"x"}},
        FileCase{"TwoBadValues", R"({"a": [], "levelsUnlocked": 7, "b": {}})", {"a", "b"}},
        // Values the JSON reader itself refuses.
        FileCase{"ALoneSurrogate", R"({"levelsUnlocked": 7, "kasAlgusJubaOlnud": "\ud800"})", {"kasAlgusJubaOlnud"}},
        FileCase{"ANumberOutOfRange", R"({"x": 1e400, "levelsUnlocked": 7, "y": -1e999})", {"x", "y"}},
        FileCase{"AWordThatIsNoValue", R"({"levelsUnlocked": 7, "x": tru})", {"x"}},
        FileCase{"ABadValueDeepInside", R"({"a": [{"b": "}]\"\ud800"}], "levelsUnlocked": 7})", {"a"}},
        FileCase{"TextsThatLookLikeTheObjectsEnd",
                 R"({"s": "\\", "t": "\"}, {", "levelsUnlocked": 7, "bad": "\udfff", "u": "]"})", {"bad"}},
        // A key the reader cannot take loses its pair.
        FileCase{"AKeyThatCannotBeRead", R"({"\ud800": 1, "levelsUnlocked": 7})", {"\\ud800"}},
        FileCase{"EveryKindItHolds",
                 R"({"levelsUnlocked": 7, "n": null, "b": true, "d": 2.5, "s": "x", "u": {"undefined": true},)"
                 R"( "nan": {"number": "NaN"}})",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A single 0xFF byte inside a text becomes the three bytes EF BF BD, the replacement character.
// The bars around it and the other key stay intact. Exactly one trace line says "not UTF-8". The
// untouched original is kept aside, and the rewritten file reads back with the replacement.
TEST_F(StoreValues, BytesThatAreNotUtf8InTheFileCostOnlyThoseBytes) {
  const std::string file = "{\"levelsUnlocked\": 7, \"levelpassed\": \"|3\xff|\"}";
  std::ofstream(fileOf("zelkomir"), std::ios::binary) << file;
  auto so = rt().store("zelkomir");
  const auto lines = rt().takeTrace();
  EXPECT_TRUE(so->data.get("levelsUnlocked").strictEquals(rt::Value(7)));
  EXPECT_EQ(so->data.get("levelpassed").toString(), "|3\xef\xbf\xbd|");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("not UTF-8"), std::string::npos) << lines[0];
  // The file as it was is kept aside; the store's own file is valid again.
  const auto aside = asideCopies("zelkomir");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readFile(aside[0]), file);
  EXPECT_EQ(reread("zelkomir").get("levelpassed").toString(), "|3\xef\xbf\xbd|");
}

// The pad alone is kMaxFileBytes long, so the whole file is certainly over the limit. The store
// then reads nothing, not even levelsUnlocked. The aside copy exists and the store's own file does
// not, so the file is moved aside rather than copied.
TEST_F(StoreValues, AFileLargerThanAnyStoreIsSetAsideUnread) {
  std::string file = "{\"levelsUnlocked\": 7, \"pad\": \"";
  file.append(rt::SharedObject::kMaxFileBytes, 'x');
  file += "\"}";
  std::ofstream(fileOf("zozarede"), std::ios::binary) << file;
  auto so = rt().store("zozarede");
  EXPECT_FALSE(so->data.has("levelsUnlocked"));
  EXPECT_TRUE(contains(rt().takeTrace(), "could not be read (larger than"));
  ASSERT_EQ(asideCopies("zozarede").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(fileOf("zozarede")));
}

TEST_F(StoreValues, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  auto so = rt().store("zelkomir");
  // The literal is split so that cd is not taken into the \xfe hex escape. Each of the two bad
  // bytes becomes its own replacement character, as the check on the disk expects.
  so->data.set("Ad_ID", std::string("ab\xff\xfe" "cd"));
  so->data.set("cut", std::string("\xe6\x88"));  // the first two bytes of a three-byte character
  bool written = false;
  // The flush must neither throw nor refuse. It reports true, and the bad bytes are replaced while
  // writing instead of failing the whole write.
  ASSERT_NO_THROW(written = so->flush());
  EXPECT_TRUE(written);
  const rt::StoreData disk = reread("zelkomir");
  EXPECT_EQ(disk.get("Ad_ID").toString(), "ab\xef\xbf\xbd\xef\xbf\xbd" "cd");
  // For the cut-short character only the presence of a replacement is checked, not how many
  // replacements appear.
  EXPECT_NE(disk.get("cut").toString().find("\xef\xbf\xbd"), std::string::npos);
  // The store keeps writing: later values reach the disk too.
  so->data.set("tipscount", 4);
  EXPECT_TRUE(so->flush());
  EXPECT_EQ(reread("zelkomir").get("tipscount").toInt(), 4);
}

TEST_F(StoreValues, AFailedFlushIsTracedAndTheNextFlushWritesEverything) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 5);
  // Only the next rename fails. flush still returns true because it only hands the data to the
  // background writer.
  rt::SharedObject::failNextRenameForTest();
  EXPECT_TRUE(so->flush());  // handed to the writer, which fails
  // The trace is read only after the writer is idle and one tick has run, and the failure line
  // naming the store is expected by then.
  rt().storeWriter().waitIdle();
  rt().tick();
  EXPECT_TRUE(contains(rt().takeTrace(), "zozarede"));
  // The failed attempt wrote nothing, so the file still lacks levelsUnlocked.
  EXPECT_FALSE(reread("zozarede").has("levelsUnlocked"));
  // levelsUnlocked is not set again: the 5 is still held in memory and reaches the disk on this
  // flush.
  EXPECT_TRUE(so->flush());
  EXPECT_EQ(reread("zozarede").get("levelsUnlocked").toInt(), 5);
}

TEST_F(StoreValues, AStoreThatCannotBeWrittenAtAllNeverThrows) {
  auto so = rt().store("zelkomir");
  // The store's file name is taken by a folder: nothing can replace it.
  std::filesystem::create_directories(fileOf("zelkomir") / "occupied");
  so->data.set("tipscount", 3);
  ASSERT_NO_THROW(so->flush());
  rt().storeWriter().waitIdle();
  rt().tick();
  EXPECT_TRUE(contains(rt().takeTrace(), "zelkomir"));
  // Once the way is free again, the next flush writes what is held.
  std::filesystem::remove_all(fileOf("zelkomir"));
  EXPECT_TRUE(so->flush());
  EXPECT_EQ(reread("zelkomir").get("tipscount").toInt(), 3);
}

// One stored value and what storedNumber and storedInt should return for it. nullopt means the
// value is not taken as a number.
struct ReadCase {
  const char* name;
  rt::Value stored;
  std::optional<double> number;
  std::optional<int32_t> whole;
};

// Whole numbers must fit int32 after truncation toward zero. 2147483647 and -2147483648 pass, one
// beyond either fails, and 1e308 and infinity fail too. storedNumber accepts infinity and the text
// "40" but refuses NaN, booleans, blank or other text, null and absent. This differs from
// Value::toInt, which would wrap 2147483648 and turn true into 1.
TEST(StoredValues, NumbersAndWholeNumbersAsTheGameReadsThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ReadCase cases[] = {
      {"int", rt::Value(12), 12, 12},
      {"negative int", rt::Value(-5), -5, -5},
      {"whole Number", rt::Value(3.0), 3, 3},
      {"fraction truncates", rt::Value(2.9), 2.9, 2},
      {"negative fraction truncates", rt::Value(-2.9), -2.9, -2},
      {"int max", rt::Value(2147483647.0), 2147483647.0, 2147483647},
      {"int min", rt::Value(-2147483648.0), -2147483648.0, INT32_MIN},
      {"above int max", rt::Value(2147483648.0), 2147483648.0, std::nullopt},
      {"below int min", rt::Value(-2147483649.0), -2147483649.0, std::nullopt},
      {"1e308", rt::Value(1e308), 1e308, std::nullopt},
      {"infinity", rt::Value(inf), inf, std::nullopt},
      {"NaN", rt::Value(nan), std::nullopt, std::nullopt},
      {"numeric text", rt::Value("40"), 40, 40},
      {"text", rt::Value("x"), std::nullopt, std::nullopt},
      {"blank text", rt::Value(" "), std::nullopt, std::nullopt},
      {"true", rt::Value(true), std::nullopt, std::nullopt},
      {"false", rt::Value(false), std::nullopt, std::nullopt},
      {"null", rt::Value::null(), std::nullopt, std::nullopt},
      {"absent", rt::Value(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // All cases share one test, so the case name is attached to any failure inside the loop.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt::storedNumber(c.stored), c.number);
    EXPECT_EQ(rt::storedInt(c.stored), c.whole);
  }
}

// --- the game's entries ------------------------------------------------------

using escape_test::GameHarness;
using escape_test::HarnessOptions;
using publisher::gameconfig;

/// The game started over a publisher store left by an earlier run, on a
/// device that shows the hint button, standing in level 1.
std::unique_ptr<GameHarness> inLevel1(std::map<std::string, rt::Value> zelkomir) {
  // Sets up a phone-zh-CN profile and the given publisher store. The first tick starts the game
  // before the jump to the level frame. gameconfig::levelnum is a static shared by every harness,
  // so it is set again for each game before the second tick.
  HarnessOptions o;
  o.profile = "phone-zh-CN";
  o.stores["zelkomir"] = std::move(zelkomir);
  auto game = std::make_unique<GameHarness>(std::move(o));
  game->tick();
  game->root().gotoAndStop("lefkalv1");
  gameconfig::levelnum = 1;
  game->tick();
  return game;
}

// One starting publisher store, with the hint counter shown at start and what one press in level 1
// writes.
struct HintEntryCase {
  const char* name;
  std::map<std::string, rt::Value> stored;
  std::string counter;     // after start
  std::string paidAfter;   // levelpassed after one press in level 1
  int creditsAfter;        // tipscount after that press
};

// levelpassed lists paid levels between bars. Any value that is not text counts as absent, so the
// press records |1|, and |3| becomes |3|1|. When |1| is already listed, the press leaves tipscount
// at 1. A tipscount that is plain text, true, beyond int or NaN gives the same ×2 and the same 1
// after the press. The text "5" is read as 5 and drops to 4.
TEST(GameEntries, HintEntriesOfAnotherTypeCountAsAbsent) {
  const HintEntryCase cases[] = {
      {"levelpassed a number", {{"levelpassed", 12}, {"tipscount", 1}}, "×1", "|1|", 0},
      {"levelpassed true", {{"levelpassed", true}, {"tipscount", 1}}, "×1", "|1|", 0},
      {"levelpassed null", {{"levelpassed", rt::Value::null()}, {"tipscount", 1}}, "×1", "|1|", 0},
      {"levelpassed text", {{"levelpassed", "|3|"}, {"tipscount", 1}}, "×1", "|3|1|", 0},
      {"levelpassed paid", {{"levelpassed", "|1|"}, {"tipscount", 1}}, "×1", "|1|", 1},
      {"tipscount text", {{"levelpassed", "|"}, {"tipscount", "x"}}, "×2", "|1|", 1},
      {"tipscount numeric text", {{"levelpassed", "|"}, {"tipscount", "5"}}, "×5", "|1|", 4},
      {"tipscount true", {{"levelpassed", "|"}, {"tipscount", true}}, "×2", "|1|", 1},
      {"tipscount beyond int", {{"levelpassed", "|"}, {"tipscount", 1e12}}, "×2", "|1|", 1},
      {"tipscount NaN", {{"levelpassed", "|"}, {"tipscount", std::nan("")}}, "×2", "|1|", 1},
      {"tipscount a fraction", {{"levelpassed", "|"}, {"tipscount", 2.5}}, "×2", "|1|", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto game = inLevel1(c.stored);
    auto* button = game->find<publisher::tips>("tips");
    ASSERT_NE(button, nullptr);
    // The counter is read before any press, so it shows how the stored tipscount was read at
    // start.
    EXPECT_EQ(button->helptxt->text, c.counter);
    ASSERT_EQ(game->touch("tips.helpbtn"), rt::TouchResult::Ok);
    // A non-null showmc means the press opened the hint box, not only changed the counter.
    ASSERT_NE(button->showmc, nullptr);
    // The check reads the disk, so the press must also have caused a write, not just an update in
    // memory.
    const rt::StoreData disk = game->storedOnDisk("zelkomir");
    EXPECT_TRUE(disk.get("levelpassed").strictEquals(rt::Value(c.paidAfter)));
    EXPECT_TRUE(disk.get("tipscount").strictEquals(rt::Value(c.creditsAfter)));
  }
}

TEST(GameEntries, TheRatingFlagCountsOnlyWhenItIsTrue) {
  const std::string rated = "但是你已获得提示！";
  // Only a stored true counts. false, the text "yes" and the number 1 all behave as if no rating
  // was given.
  for (const auto& [stored, counts] : std::vector<std::pair<rt::Value, bool>>{
           {rt::Value(true), true}, {rt::Value(false), false}, {rt::Value("yes"), false}, {rt::Value(1), false}}) {
    SCOPED_TRACE(stored.toString());
    auto game = inLevel1({{"levelpassed", "|"}, {"tipscount", 0}, {"hasrate", stored}});
    // rateconfig is a static set after the game has started and before the press that shows the
    // box.
    gameconfig::rateconfig = 1;
    ASSERT_EQ(game->touch("tips.helpbtn"), rt::TouchResult::Ok);
    auto* button = game->find<publisher::tips>("tips");
    ASSERT_NE(button->showmc, nullptr);
    // The rated notice appears in the hint box text exactly when the flag counts.
    EXPECT_EQ(button->showmc->contenttxt->text.find(rated) != std::string::npos, counts);
    // The rate button grants the three credits unless the flag counts.
    ASSERT_EQ(game->touch("tips.showmc.ratebtn"), rt::TouchResult::Ok);
    EXPECT_EQ(button->helptxt->text, counts ? "×0" : "×2");
    // Whatever was stored before, pressing the rate button leaves hasrate as true on the disk.
    EXPECT_TRUE(game->storedOnDisk("zelkomir").get("hasrate").strictEquals(rt::Value(true)));
  }
}

// Ad_ID with two bad bytes is set straight into the store in memory after start. The hint press
// still writes the whole store: tipscount goes from 2 to 1, levelpassed gets |1|, and Ad_ID
// reaches the disk as two replacement characters, one per bad byte.
TEST(GameEntries, TextNotInUtf8InThePublisherStoreLeavesTheHintButtonWorking) {
  auto game = inLevel1({{"levelpassed", "|"}, {"tipscount", 2}});
  game->store("zelkomir")->data.set("Ad_ID", std::string("\xff\xfe"));
  ASSERT_EQ(game->touch("tips.helpbtn"), rt::TouchResult::Ok);
  auto* button = game->find<publisher::tips>("tips");
  ASSERT_NE(button->showmc, nullptr);
  EXPECT_EQ(button->helptxt->text, "×1");
  const rt::StoreData disk = game->storedOnDisk("zelkomir");
  EXPECT_TRUE(disk.get("tipscount").strictEquals(rt::Value(1)));
  EXPECT_TRUE(disk.get("levelpassed").strictEquals(rt::Value("|1|")));
  EXPECT_EQ(disk.get("Ad_ID").toString(), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(GameEntries, OneValueTheReaderRefusesCostsOnlyItself) {
  HarnessOptions o;
  // storeFiles gives raw file text read at start, unlike stores, which gives values already
  // parsed.
  o.storeFiles["zozarede"] = R"({"levelsUnlocked": 9, "kasAlgusJubaOlnud": "\ud800"})";
  GameHarness game(std::move(o));
  // The refused value is named in the trace, while levelsUnlocked 9 is still read, shows up as
  // numberOfButtons, and stays on the disk.
  EXPECT_TRUE(contains(game.trace(), "\"kasAlgusJubaOlnud\""));
  EXPECT_EQ(game.mt().numberOfButtons, 9);
  EXPECT_TRUE(game.storedOnDisk("zozarede").get("levelsUnlocked").strictEquals(rt::Value(9)));
}

// One set of server override entries and the offset, unit and trace line expected after start.
struct ConfigCase {
  const char* name;
  std::map<std::string, rt::Value> stored;
  int adY;
  std::optional<std::string> adId;  // "built-in" stands for the built-in unit
  bool traced;                      // a line says a stored value was not used
};

// Ad_y is taken as an int or as numeric text. -100 and 260 are accepted, while -101 and 1000 give
// 0 with a trace line, though Ad_ID is still used. An Ad_y of the wrong type or beyond int rejects
// both entries. An Ad_ID that is a number is traced and the built-in unit is used instead, while
// absent or null falls back without a line. IAd_ID stays the built-in unit in every case.
TEST(GameEntries, ServerOverridesOfAnotherTypeOrOffTheStageAreNotApplied) {
  // The built-in unit is read from a fresh settings object, before any harness starts.
  const std::string builtIn = publisher::settings().Ad_ID;
  const ConfigCase cases[] = {
      {"offset and unit", {{"Ad_y", 25}, {"Ad_ID", "A"}}, 25, "A", false},
      {"offset as numeric text", {{"Ad_y", "40"}, {"Ad_ID", "A"}}, 40, "A", false},
      {"offset as text", {{"Ad_y", "x"}, {"Ad_ID", "A"}}, 0, builtIn, true},
      {"offset true", {{"Ad_y", true}, {"Ad_ID", "A"}}, 0, builtIn, true},
      {"offset beyond int", {{"Ad_y", 99999999999.0}, {"Ad_ID", "A"}}, 0, builtIn, true},
      {"offset off the stage below", {{"Ad_y", 1000}, {"Ad_ID", "A"}}, 0, "A", true},
      {"offset off the stage above", {{"Ad_y", -101}, {"Ad_ID", "A"}}, 0, "A", true},
      {"offset at the lowest place", {{"Ad_y", 260}, {"Ad_ID", "A"}}, 260, "A", false},
      {"offset at the highest place", {{"Ad_y", -100}, {"Ad_ID", "A"}}, -100, "A", false},
      {"unit a number", {{"Ad_y", 5}, {"Ad_ID", 7}}, 5, builtIn, true},
      {"unit absent", {{"Ad_y", 5}}, 5, builtIn, false},
      {"unit null", {{"Ad_y", 5}, {"Ad_ID", rt::Value::null()}}, 5, builtIn, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HarnessOptions o;
    o.stores["zelkomir"] = c.stored;
    GameHarness game(std::move(o));
    const auto lines = game.trace();
    // These are statics read back after each harness's start, so every case's game must set them
    // again.
    EXPECT_EQ(gameconfig::Ad_y, c.adY);
    EXPECT_EQ(gameconfig::Ad_ID, c.adId);
    EXPECT_EQ(gameconfig::IAd_ID, builtIn);
    EXPECT_EQ(contains(lines, "not used"), c.traced);
    game.tick();
    // After one tick both buttons stand at their authored y plus the accepted offset. A rejected
    // offset of 0 leaves them where the movie placed them.
    EXPECT_EQ(game.find("playBut")->y, game.find("playBut")->def->y + c.adY);
    EXPECT_EQ(game.find("levButton")->y, game.find("levButton")->def->y + c.adY);
  }
}

}  // namespace
