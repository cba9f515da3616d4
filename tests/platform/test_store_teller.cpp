// The save teller's rules on their own, over the facts the stores report: a
// loss told each time but a repeat with nothing saved between folded; "saved
// again" only once no store is lost, a store held for the run included;
// every store still lost told at the end of the run's last tries; an older
// write's outcome saying nothing more; a cause of the folder's told once a
// run. And the runtime's screen queue: every line the teller tells reaches
// the screen, while the other lines are bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/save_teller.hpp"

namespace {

const std::string kIo = "progress could not be saved: the disk reported an input/output error";
const std::string kFull = "progress could not be saved: the disk is full";
const std::string kAgain = rt::SaveTeller::kSavedAgain;
const std::string kHeldLine = "progress could not be read (D/zelkomir.json is a link, which is not used): this run's "
                              "progress will not be saved";

/// One fact reported: store `store`'s write `write` lost (with `line`) or
/// saved (`line` empty); write kHeld: the store is held for the run (with
/// `line`); store 0: the last tries begin (write 0) or are done (write 1).
struct Fact {
  uint64_t store;
  uint64_t write;
  std::string line;
  std::vector<std::string> told;
};

constexpr uint64_t kHeld = 0;

struct TellerCase {
  const char* name;
  std::vector<Fact> facts;
};

TEST(SaveTeller, DecidesWhatThePlayerReadsOfTheStoresSaves) {
  const TellerCase cases[] = {
      {"a loss, a repeat folded, a save",
       {{1, 1, kIo, {kIo}}, {1, 2, kIo, {}}, {1, 3, "", {kAgain}}, {1, 4, "", {}}}},
      {"a save of another store between two losses unfolds the second",
       {{1, 1, kIo, {kIo}}, {2, 1, "", {}}, {1, 2, kIo, {kIo}}}},
      {"another cause is told", {{1, 1, kIo, {kIo}}, {1, 2, kFull, {kFull}}}},
      {"no saved again while another store is lost",
       {{1, 1, kIo, {kIo}}, {2, 1, kIo, {}}, {1, 2, "", {}}, {2, 2, "", {kAgain}}}},
      {"nothing to say again when no loss was told", {{1, 1, "", {}}, {1, 2, "", {}}}},
      {"an older write saved after a newer one was lost says nothing",
       {{1, 2, kIo, {kIo}}, {1, 1, "", {}}, {1, 3, "", {kAgain}}}},
      {"an older write lost after a newer one was saved says nothing",
       {{1, 2, "", {}}, {1, 1, kIo, {}}, {2, 1, "", {}}}},
      {"an older write saved after a newer one was lost leaves the next equal loss folded",
       {{1, 2, kIo, {kIo}}, {1, 1, "", {}}, {1, 3, kIo, {}}}},
      {"no saved again while a store is held, and the end tells it again",
       {{1, kHeld, kHeldLine, {kHeldLine}},
        {2, 1, kIo, {kIo}},
        {2, 2, "", {}},
        {0, 0, "", {}},
        {0, 1, "", {kHeldLine}}}},
      {"a store held after its loss stays lost",
       {{1, 1, kIo, {kIo}},
        {1, kHeld, kHeldLine, {kHeldLine}},
        {1, 2, "", {}},
        {0, 0, "", {}},
        {0, 1, "", {kHeldLine}}}},
      {"the end tells each store still lost, whatever was folded",
       {{1, 1, kIo, {kIo}}, {2, 1, kIo, {}}, {0, 0, "", {}}, {1, 2, kIo, {}}, {0, 1, "", {kIo}}}},
      {"the end tells a loss once when it was told during the last tries",
       {{1, 1, kIo, {kIo}}, {0, 0, "", {}}, {1, 2, kFull, {kFull}}, {0, 1, "", {}}}},
      {"the end says nothing when the last tries saved everything",
       {{1, 1, kIo, {kIo}}, {0, 0, "", {}}, {1, 2, "", {kAgain}}, {0, 1, "", {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> screen;
    rt::SaveTeller teller([&](const std::string& line) { screen.push_back(line); });
    for (const Fact& f : c.facts) {
      SCOPED_TRACE(&f - c.facts.data());
      if (f.store == 0 && f.write == 0)
        teller.lastTriesBegin();
      else if (f.store == 0)
        teller.lastTriesDone();
      else if (f.write == kHeld)
        teller.held(f.store, f.line);
      else if (f.line.empty())
        teller.saved(f.store, f.write);
      else
        teller.lost(f.store, f.write, f.line);
      EXPECT_EQ(screen, f.told);
      screen.clear();
    }
  }
}

TEST(SaveTeller, TellsACauseOnceARun) {
  std::vector<std::string> screen;
  rt::SaveTeller teller([&](const std::string& line) { screen.push_back(line); });
  EXPECT_TRUE(teller.noSync());
  EXPECT_FALSE(teller.noSync());
  EXPECT_TRUE(teller.onceARun("the data folder D cannot be locked (its file system does not lock files)"));
  EXPECT_FALSE(teller.onceARun("the data folder D cannot be locked (its file system does not lock files)"));
  EXPECT_EQ(screen, (std::vector<std::string>{rt::SaveTeller::kNoSync,
                                              "the data folder D cannot be locked (its file system does not lock "
                                              "files)"}));
}

/// What a runtime's screen queue is given before the screen takes its lines:
/// the teller's facts (store 1's writes, lost or saved in turn from `lost`)
/// and other lines.
struct QueueCase {
  const char* name;
  int tellerFirst;    // store 1's writes reported first: lost, saved, lost, ...
  int others;         // then other lines, each its own ("line 1", "line 2", ...)
  bool repeatOthers;  // and each of those once more
  int tellerAfter;    // then store 1's writes reported after them, going on in turn
  size_t othersQueued;
};

TEST(SaveTeller, EveryLineItTellsReachesTheScreenAndOnlyOtherLinesAreBounded) {
  const QueueCase cases[] = {
      {"lost, saved and lost again before the screen takes them", 3, 0, false, 0, 0},
      {"more lines than the others' bound", 251, 0, false, 0, 0},
      {"a line of another still waiting is not queued twice", 0, 3, true, 1, 3},
      {"only so many lines of others wait, and the teller's come all the same", 0, 150, false, 3, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path dir = demo::freshDir();
    {
      auto run = demo::runtimeOn(dir);
      rt::SaveTeller& teller = run->saveTeller();
      std::vector<std::string> expected;
      uint64_t write = 0;
      auto tell = [&](int n) {
        for (int i = 0; i < n; ++i) {
          ++write;
          if (write % 2) {
            teller.lost(1, write, kIo);
            expected.push_back(kIo);
          } else {
            teller.saved(1, write);
            expected.push_back(kAgain);
          }
        }
      };
      tell(c.tellerFirst);
      for (int round = 0; round < (c.repeatOthers ? 2 : 1); ++round)
        for (int i = 1; i <= c.others; ++i) {
          const std::string line = "line " + std::to_string(i);
          const bool queued = round == 0 && size_t(i) <= c.othersQueued;
          EXPECT_EQ(run->notice(line), queued) << line;
          if (queued) expected.push_back(line);
        }
      tell(c.tellerAfter);
      EXPECT_EQ(run->takeNotices(), expected);
      // The bound is on the lines waiting: the next batch has its own.
      EXPECT_TRUE(run->notice("line 1"));
      EXPECT_EQ(run->takeNotices(), std::vector<std::string>{"line 1"});
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
