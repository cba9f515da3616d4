// The save teller's rules on their own, over the facts the stores report: a
// loss told each time but a repeat with nothing saved between folded; "saved
// again" only once no store is lost; every store still lost told at the end
// of the run's last tries; an older write's outcome saying nothing more; a
// cause of the folder's told once a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/save_teller.hpp"

namespace {

const std::string kIo = "progress could not be saved: the disk reported an input/output error";
const std::string kFull = "progress could not be saved: the disk is full";
const std::string kAgain = rt::SaveTeller::kSavedAgain;

/// One fact reported: store `store`'s write `write` lost (with `line`) or
/// saved (`line` empty); store 0: the last tries begin (write 0) or are
/// done (write 1).
struct Fact {
  uint64_t store;
  uint64_t write;
  std::string line;
  std::vector<std::string> told;
};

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

}  // namespace
