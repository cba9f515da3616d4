// The stored level count as start-up reads it: whatever the progress store
// holds, the count in effect lies from 2 to 13 before the main menu is wired,
// so Play and the level select lead only to levels that exist.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/shell/fake_level.hpp"
#include "tests/support/harness.hpp"

namespace escape_test {
namespace {

bool mentions(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

struct ProgressCase {
  const char* name;
  std::optional<rt::Value> stored;  // nothing: no value stored
  int count;                        // numberOfButtons after start-up
  bool corrected;                   // a trace line says the stored value was brought into range
};

const double kInf = std::numeric_limits<double>::infinity();

const ProgressCase kCases[] = {
    {"zero", rt::Value(0), 2, true},
    {"one", rt::Value(1), 2, true},
    {"negative", rt::Value(-5), 2, true},
    {"fourteen", rt::Value(14), 13, true},
    {"ninety-nine", rt::Value(99), 13, true},
    {"true", rt::Value(true), 2, true},
    {"false", rt::Value(false), 2, true},
    {"text", rt::Value("x"), 2, true},
    {"1e308", rt::Value(1e308), 13, true},
    {"two to the 31", rt::Value(2147483648.0), 13, true},
    {"int min", rt::Value(INT32_MIN), 2, true},
    {"int max", rt::Value(INT32_MAX), 13, true},
    {"NaN", rt::Value(std::nan("")), 2, true},
    {"infinity", rt::Value(kInf), 13, true},
    {"minus infinity", rt::Value(-kInf), 2, true},
    {"a fraction", rt::Value(5.5), 5, true},
    {"numeric text", rt::Value("6"), 6, true},
    {"two", rt::Value(2), 2, false},
    {"three", rt::Value(3), 3, false},
    {"twelve", rt::Value(12), 12, false},
    {"thirteen", rt::Value(13), 13, false},
    {"eleven opens level 11", rt::Value(11), 12, false},
    {"null", rt::Value::null(), 2, false},
    {"absent", std::nullopt, 2, false},
};

HarnessOptions storing(const std::optional<rt::Value>& stored) {
  HarnessOptions o = noLevels();
  if (stored) o.stores["zozarede"]["levelsUnlocked"] = *stored;
  return o;
}

TEST(ProgressValues, TheLevelCountIsBroughtIntoRangeBeforeTheMenuIsWired) {
  for (const ProgressCase& c : kCases) {
    SCOPED_TRACE(c.name);
    GameHarness game(storing(c.stored));
    EXPECT_EQ(game.mt().numberOfButtons, c.count);
    EXPECT_EQ(mentions(game.trace(), "levelsUnlocked"), c.corrected);
    // The store holds the count in effect, as the int it always holds.
    EXPECT_TRUE(game.store("zozarede")->data.get("levelsUnlocked").strictEquals(rt::Value(c.count)));
    EXPECT_EQ(shell::MainTimeline::isTesting(), c.count < 3);

    game.tick();
    ASSERT_EQ(game.touch("playBut"), rt::TouchResult::Ok);
    EXPECT_EQ(game.label(), "lefkalv" + std::to_string(c.count - 1));
  }
}

TEST(ProgressValues, TheLevelSelectWiresOnlyLevelsThatExist) {
  for (const ProgressCase& c : kCases) {
    SCOPED_TRACE(c.name);
    GameHarness game(storing(c.stored));
    game.tick();
    ASSERT_EQ(game.touch("levButton"), rt::TouchResult::Ok);
    ASSERT_EQ(game.label(), "selectScreen");
    for (int n = 1; n <= 13; ++n) {
      const bool open = n < c.count;
      EXPECT_EQ(game.find("levels.lv" + std::to_string(n))->listenerCount(), open ? 1u : 0u) << n;
    }
    ASSERT_EQ(game.touch("levels.lv" + std::to_string(c.count - 1)), rt::TouchResult::Ok);
    EXPECT_EQ(game.label(), "lefkalv" + std::to_string(c.count - 1));
  }
}

TEST(ProgressValues, TheCorrectionReachesTheDiskWithTheNextFlushAndTheFixUpStillRuns) {
  // Out of range: corrected in the store, written by the next flush (a
  // level's unlock step), as the start-up defaults are.
  {
    GameHarness game(storing(rt::Value(99)));
    EXPECT_TRUE(game.storedOnDisk("zozarede").get("levelsUnlocked").strictEquals(rt::Value(99)));
    game.store("zozarede")->flush();
    EXPECT_TRUE(game.storedOnDisk("zozarede").get("levelsUnlocked").strictEquals(rt::Value(13)));
  }
  // Eleven is in range and left to the start-up fix-up, which stores 12 at once.
  {
    GameHarness game(storing(rt::Value(11)));
    EXPECT_TRUE(game.storedOnDisk("zozarede").get("levelsUnlocked").strictEquals(rt::Value(12)));
  }
  // Eleven as text: read as 11, so the fix-up still opens level 11.
  {
    GameHarness game(storing(rt::Value("11")));
    EXPECT_EQ(game.mt().numberOfButtons, 12);
    EXPECT_TRUE(game.storedOnDisk("zozarede").get("levelsUnlocked").strictEquals(rt::Value(12)));
  }
}

TEST(ProgressValues, TheUnusedStartMarkOfAnotherTypeIsWrittenAnew) {
  for (const rt::Value& stored : {rt::Value("x"), rt::Value(true), rt::Value(std::nan(""))}) {
    SCOPED_TRACE(stored.toString());
    HarnessOptions o = noLevels();
    o.stores["zozarede"]["kasAlgusJubaOlnud"] = stored;
    GameHarness game(std::move(o));
    EXPECT_TRUE(game.store("zozarede")->data.get("kasAlgusJubaOlnud").strictEquals(rt::Value(0)));
  }
  HarnessOptions o = noLevels();
  o.stores["zozarede"]["kasAlgusJubaOlnud"] = rt::Value(0);
  GameHarness game(std::move(o));
  EXPECT_TRUE(game.store("zozarede")->data.get("kasAlgusJubaOlnud").strictEquals(rt::Value(0)));
}

}  // namespace
}  // namespace escape_test
