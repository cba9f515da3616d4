// Recovery never puts old progress over new: every name of the folder is
// read, however many other stores' leftovers it holds, so a store's own
// leftover is never missed and later put in place over newer progress; the
// files a start reads are bounded, and what it could not read waits, the
// store held, for a later start; a name the game writes is always one it
// reads back, whatever sequence a leftover's name carries.
#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/file.hpp"
#include "platform/store.hpp"
#include "tests/support/left_behind.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::leftBehind;

using demo::runtimeOn;

using demo::namesWith;

std::string levels(int n) { return "{\"levelsUnlocked\": " + std::to_string(n) + "}"; }

TEST(Leftovers, AStoresOwnLeftoverIsFoundAmongAnyNumberOfOtherStoresLeftoversAndNeverWinsLater) {
  const fs::path dir = demo::freshDir();
  // Torn files named as another store's leftovers.
  const std::string torn = "{\"x\": 1}";
  for (int i = 0; i < 12000; ++i) leftBehind(dir / "other.json", torn, torn.substr(0, 3), 1 + i);
  // Many stores, each with its last save and a whole leftover newer than it.
  constexpr int kStores = 40;
  auto name = [](int i) { return "s" + std::to_string(i); };
  for (int i = 0; i < kStores; ++i) {
    const fs::path store = dir / rt::storeFileName(name(i));
    std::ofstream(store) << levels(2);
    leftBehind(store, levels(3), levels(3), 5);
  }
  {
    auto run = runtimeOn(dir);
    for (int i = 0; i < kStores; ++i) {
      auto so = run->store(name(i));
      EXPECT_EQ(so->data.get("levelsUnlocked").toInt(), 3) << name(i);
      so->data.set("levelsUnlocked", 4);
      EXPECT_TRUE(so->flush());
    }
  }
  // No older leftover is put in place over the newer progress at a later start.
  {
    auto run = runtimeOn(dir);
    for (int i = 0; i < kStores; ++i) EXPECT_EQ(run->store(name(i))->data.get("levelsUnlocked").toInt(), 4) << name(i);
  }
  for (int i = 0; i < kStores; ++i) EXPECT_EQ(namesWith(dir, "." + name(i) + ".json"), std::vector<std::string>{});
  fs::remove_all(dir);
}

TEST(Leftovers, WhatAStartCannotReadWithinItsBoundWaitsForALaterStartWithTheStoreHeld) {
  const fs::path dir = demo::freshDir();
  const fs::path store = dir / rt::storeFileName("zozarede");
  std::ofstream(store) << levels(2);
  // The oldest leftover is whole; the newer ones are torn where only a read
  // tells it (the size their names say is theirs).
  leftBehind(store, levels(3), levels(3), 1);
  for (int i = 0; i < 5; ++i) leftBehind(store, levels(9), levels(8), 2 + i);
  rt::TidyRules rules;
  rules.entry = store.filename().string();
  rules.maxBytes = rt::SharedObject::kMaxFileBytes;
  rules.bound = 3;
  const rt::Unfinished first = rt::finishInterruptedWrites(dir, rules);
  EXPECT_FALSE(first.reason.empty());
  EXPECT_EQ(demo::readFile(store), levels(2));
  EXPECT_EQ(namesWith(dir, ".zozarede.json.tmp-").size(), 3u);
  // The next one reads on from where this one stopped.
  const rt::Unfinished second = rt::finishInterruptedWrites(dir, rules);
  EXPECT_TRUE(second.reason.empty()) << second.reason;
  EXPECT_EQ(demo::readFile(store), levels(3));
  EXPECT_EQ(namesWith(dir, ".zozarede.json.tmp-"), std::vector<std::string>{});
  fs::remove_all(dir);
}

/// The sequence a new file's name carries (".<entry>.tmp-<sequence>-...").
std::string sequenceOf(const std::string& name) {
  const size_t at = name.find(".tmp-") + 5;
  return name.substr(at, name.find('-', at) - at);
}

TEST(Leftovers, ANameTheGameWritesIsOneItReadsBackWhateverSequenceALeftoverCarries) {
  // The largest sequence a name may carry, and one past what the parser reads.
  const std::string largest = "999999999999999999";
  const fs::path dir = demo::freshDir();
  const fs::path store = dir / rt::storeFileName("zozarede");
  std::ofstream(store) << levels(2);
  // A leftover of the store at the largest sequence is read back and put in
  // place; another store's there raises the game's own sequence.
  leftBehind(store, levels(3), levels(3), std::stol(largest));
  const std::string other = "{\"tipscount\": 1}";
  leftBehind(dir / rt::storeFileName("zelkomir"), other, other, std::stol(largest));
  std::string left, bytes;
  {
    auto run = runtimeOn(dir);
    auto so = run->store("zozarede");
    EXPECT_EQ(so->data.get("levelsUnlocked").toInt(), 3);
    // The next flush's new file, as a run killed before its writer ran leaves it.
    std::promise<void> go;
    run->storeWriter().submit([f = go.get_future().share()] { f.wait(); });
    so->data.set("levelsUnlocked", 4);
    ASSERT_TRUE(so->flush());
    const auto names = namesWith(dir, ".zozarede.json.tmp-");
    ASSERT_EQ(names.size(), 1u);
    left = names[0];
    bytes = demo::readFile(dir / left);
    go.set_value();
  }
  EXPECT_LE(sequenceOf(left).size(), largest.size()) << left;
  std::ofstream(store) << levels(3);
  std::ofstream(dir / left, std::ios::binary) << bytes;
  EXPECT_EQ(runtimeOn(dir)->store("zozarede")->data.get("levelsUnlocked").toInt(), 4);
  EXPECT_EQ(namesWith(dir, ".zozarede.json.tmp-"), std::vector<std::string>{});
  fs::remove_all(dir);
}

// A file written Unsynced (a picture: it can be fetched again) is not summed
// for its name; such a leftover is only ever removed, never put in place,
// even as a store's.
TEST(Leftovers, AFileWrittenUnsyncedCarriesNoChecksumAndItsLeftoverIsRemovedNeverPutInPlace) {
  const fs::path dir = demo::freshDir();
  const fs::path pictures = dir / "app-storage";
  std::vector<std::string> created;
  rt::setFileStepHookForTest([&](rt::FileStep step, const fs::path& p) {
    if (step == rt::FileStep::Create) created.push_back(p.filename().string());
    return 0;
  });
  const std::string png = "\x89PNG whole";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  EXPECT_TRUE(rt::replaceFile(pictures / "g1.png", bytes, nullptr, nullptr, rt::Durability::Unsynced));
  EXPECT_TRUE(rt::replaceFile(pictures / "g1.png", bytes));
  rt::setFileStepHookForTest(nullptr);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_TRUE(created[0].ends_with("-" + std::to_string(png.size()) + "-none")) << created[0];
  char crc[16];
  std::snprintf(crc, sizeof crc, "-%08x", test_support::crcOf(png));
  EXPECT_TRUE(created[1].ends_with(crc)) << created[1];
  EXPECT_EQ(demo::readFile(pictures / "g1.png"), png);

  // What killed runs left: a picture's file, and a store's whole flush with
  // an older one summed.
  std::ofstream(pictures / ".g2.png.tmp-3-0badf00d-3-none") << "png";
  const fs::path store = dir / rt::storeFileName("zozarede");
  std::ofstream(store) << levels(2);
  leftBehind(store, levels(3), levels(3), 5);
  std::ofstream(dir / (".zozarede.json.tmp-7-0badf00d-" + std::to_string(levels(9).size()) + "-none")) << levels(9);
  {
    auto run = runtimeOn(dir);
    EXPECT_EQ(run->store("zozarede")->data.get("levelsUnlocked").toInt(), 3);
  }
  EXPECT_EQ(namesWith(pictures, ".tmp-"), std::vector<std::string>{});
  EXPECT_EQ(namesWith(dir, ".zozarede.json.tmp-"), std::vector<std::string>{});
  fs::remove_all(dir);
}

}  // namespace
