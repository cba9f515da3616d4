// How the local stores meet the disk: flushes handed to the runtime's store
// writer (in the order asked, a newer flush of a store superseding one still
// queued, failures traced on the main thread, the queue written before the
// runtime goes), entries in the data folder that are not regular files,
// writes never through a link, the size a store may reach, salvage, and the
// copies set aside.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "fixture.hpp"
#include "platform/store.hpp"

namespace {

namespace fs = std::filesystem;

using demo::readFile;

using demo::contains;

/// The key "n" of a store file as text, "-" when there is no file or no key.
/// Reads the JSON itself: it runs on the writer's thread, where no store may
/// trace.
std::string nOnDisk(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return "-";
  auto j = nlohmann::json::parse(readFile(file), nullptr, false);
  if (!j.is_object() || !j.contains("n")) return "-";
  return j["n"].dump();
}

/// Holds the runtime's store writer until released. It lets go by itself
/// after a minute, so no test can hang on it.
class WriterLatch {
 public:
  explicit WriterLatch(rt::Runtime& r) {
    r.storeWriter().submit([f = released_.get_future().share()] { f.wait_for(std::chrono::seconds(60)); });
  }
  ~WriterLatch() { release(); }
  void release() {
    if (released_set_) return;
    released_set_ = true;
    released_.set_value();
  }

 private:
  std::promise<void> released_;
  bool released_set_ = false;
};

class StoreDisk : public demo::Fixture {
 protected:
  fs::path fileOf(const std::string& name) { return dir_ / rt::storeFileName(name); }
  rt::StoreData reread(const std::string& name) {
    rt().storeWriter().waitIdle();
    rt::SharedObject again(name, fileOf(name));
    again.open();
    return again.data;
  }
  /// Entries beside the store's file named as set-aside copies, by name.
  std::vector<std::string> asideNames(const std::string& name) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_)) {
      const std::string f = e.path().filename().string();
      if (f.rfind(rt::storeFileName(name) + ".unreadable-", 0) == 0) out.push_back(f);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// --- the writer ------------------------------------------------------------------

TEST_F(StoreDisk, AFlushReturnsWithoutWaitingForTheDisk) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 4);
  WriterLatch latch(rt());
  EXPECT_TRUE(so->flush());
  // The writer is held: nothing reached the disk on this thread.
  EXPECT_FALSE(fs::exists(so->file()));
  latch.release();
  EXPECT_EQ(reread("zozarede").get("levelsUnlocked").toInt(), 4);
}

TEST_F(StoreDisk, FlushesReachTheDiskInTheOrderAskedAndANewerOneSupersedesAQueuedOne) {
  auto a = rt().store("a");
  auto b = rt().store("b");
  // What both files hold each time the writer reaches a look; written by the
  // writer's thread, read once it is idle.
  std::vector<std::string> seen;
  auto look = [&] {
    rt().storeWriter().submit([&seen, fa = a->file(), fb = b->file()] { seen.push_back(nOnDisk(fa) + " " + nOnDisk(fb)); });
  };
  auto flush = [](const std::shared_ptr<rt::SharedObject>& so, int n) {
    so->data.set("n", n);
    EXPECT_TRUE(so->flush());
  };
  {
    // Each store flushed once: written in the order asked.
    WriterLatch latch(rt());
    flush(a, 1);
    look();
    flush(b, 1);
    look();
  }
  rt().storeWriter().waitIdle();
  {
    // Flushed again while its write is still queued: only the newer text is
    // written, in the newer flush's place.
    WriterLatch latch(rt());
    flush(a, 2);
    look();
    flush(a, 3);
    look();
    flush(b, 2);
  }
  rt().storeWriter().waitIdle();
  EXPECT_EQ(seen, (std::vector<std::string>{"1 -", "1 1", "1 1", "3 1"}));
  EXPECT_EQ(nOnDisk(a->file()) + " " + nOnDisk(b->file()), "3 2");
}

TEST_F(StoreDisk, FlushesQueuedBehindABusyWriterAreRemovedByTheWriterAndOnlyTheNewestPutInPlace) {
  auto so = rt().store("zozarede");
  auto newFiles = [&] {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir_)) n += e.path().filename().string().find(".tmp-") != std::string::npos;
    return n;
  };
  {
    WriterLatch latch(rt());
    for (int n = 1; n <= 500; ++n) {
      so->data.set("n", n);
      EXPECT_TRUE(so->flush());
    }
    // The frame removes nothing: each flush's file waits for the writer.
    EXPECT_EQ(newFiles(), 500u);
  }
  EXPECT_EQ(reread("zozarede").get("n").toInt(), 500);
  EXPECT_EQ(newFiles(), 0u);
}

TEST_F(StoreDisk, AFailedWriteIsTracedOnTheMainThreadAtTheNextTick) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 5);
  rt::SharedObject::failNextRenameForTest();
  EXPECT_TRUE(so->flush());
  rt().storeWriter().waitIdle();
  EXPECT_TRUE(rt().takeTrace().empty());  // the writer's thread traces nothing itself
  rt().tick();
  const auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"zozarede\" could not be written"), std::string::npos) << lines[0];
  EXPECT_FALSE(fs::exists(so->file()));
  // The next flush writes the whole store again.
  EXPECT_TRUE(so->flush());
  EXPECT_EQ(reread("zozarede").get("levelsUnlocked").toInt(), 5);
}

TEST_F(StoreDisk, AStoreThatGoesBeforeItsWriteRanIsWrittenAll) {
  {
    WriterLatch latch(rt());
    auto so = std::make_shared<rt::SharedObject>("loose", fileOf("loose"));
    so->data.set("n", 7);
    EXPECT_TRUE(so->flush());
  }
  EXPECT_EQ(reread("loose").get("n").toInt(), 7);
}

TEST_F(StoreDisk, AStoreReadWhileItsFileIsStillToBeWrittenSeesTheNewestFlush) {
  auto so = rt().store("zozarede");
  so->data.set("levelsUnlocked", 8);
  auto latch = std::make_unique<WriterLatch>(rt());
  EXPECT_TRUE(so->flush());
  // The writer is let go on another thread while this one reads the file.
  std::thread letGo([&] { latch->release(); });
  rt::SharedObject again("zozarede", so->file());
  again.open();
  letGo.join();
  EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), 8);
}

/// A document that lets a latch go when it is destroyed: the first thing a
/// runtime lets go of when it ends.
class ReleasingDoc : public rt::MovieClip {
 public:
  explicit ReleasingDoc(std::promise<void>* release) : release_(release) {}
  ~ReleasingDoc() override { release_->set_value(); }

 private:
  std::promise<void>* release_;
};

TEST(StoreWriterLife, WritesStillQueuedWhenTheRuntimeEndsReachTheDisk) {
  rt::RuntimeConfig c;
  c.movie = demo::demoMovie();
  c.dataDir = demo::freshDir();
  std::promise<void> release;
  {
    rt::Runtime r(c);
    r.boot<ReleasingDoc>(&release);
    // The writer waits for the document to go, so the flush below is still
    // queued when the runtime begins to end.
    r.storeWriter().submit([f = release.get_future().share()] { f.wait_for(std::chrono::seconds(60)); });
    auto so = r.store("zozarede");
    so->data.set("levelsUnlocked", 6);
    EXPECT_TRUE(so->flush());
  }
  rt::SharedObject again("zozarede", c.dataDir / rt::storeFileName("zozarede"));
  again.open();
  EXPECT_EQ(again.data.get("levelsUnlocked").toInt(), 6);
  fs::remove_all(c.dataDir);
}

// Stores and runtimes go while their flushes are queued, written or failing
// (a store whose file name a folder takes: every write fails and is traced
// through the runtime's queue while it ends). Whatever was flushed last is on
// the disk afterwards. Run under ThreadSanitizer and AddressSanitizer too.
TEST(StoreWriterStress, StoresAndRuntimesGoWhileTheirFlushesAreQueued) {
  rt::RuntimeConfig c;
  c.movie = demo::demoMovie();
  c.dataDir = demo::freshDir();
  fs::create_directories(c.dataDir / rt::storeFileName("blocked") / "occupied");
  constexpr int kRounds = 200;
  for (int round = 0; round < kRounds; ++round) {
    {
      rt::Runtime r(c);
      auto a = r.store("a");
      auto b = r.store("b");
      auto blocked = r.store("blocked");
      for (int i = 1; i <= 12; ++i) {
        a->data.set("n", round * 100 + i);
        a->flush();
        if (i % 4 == 0) {
          b->data.set("n", round * 100 + i);
          b->flush();
        }
        if (i % 5 == 0) {
          blocked->data.set("n", i);
          blocked->flush();
          r.tick();
        }
      }
      auto loose = std::make_shared<rt::SharedObject>("loose", c.dataDir / rt::storeFileName("loose"));
      loose->data.set("n", round);
      loose->flush();
      if (round % 2 == 0) r.storeWriter().waitIdle();
    }
    ASSERT_EQ(nOnDisk(c.dataDir / rt::storeFileName("a")), std::to_string(round * 100 + 12)) << round;
    ASSERT_EQ(nOnDisk(c.dataDir / rt::storeFileName("b")), std::to_string(round * 100 + 12)) << round;
    ASSERT_EQ(nOnDisk(c.dataDir / rt::storeFileName("loose")), std::to_string(round)) << round;
  }
  fs::remove_all(c.dataDir);
}

// --- what the reader takes ---------------------------------------------------------

struct EntryCase {
  const char* name;
  fs::file_type type;  // of the entry itself
  std::function<void(const fs::path& entry, const fs::path& outside)> make;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class StoreEntries : public StoreDisk, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(StoreEntries, AnEntryThatIsNotARegularFileIsSetAsideItselfAndTheStoreOpensEmpty) {
  const EntryCase& c = GetParam();
  const fs::path outside = demo::freshDir();
  const fs::path theirs = outside / "theirs.json";
  std::ofstream(theirs) << R"({"levelsUnlocked": 7})";
  const fs::path entry = fileOf("zozarede");
  c.make(entry, outside);

  // A reader that blocked on the entry would hold the test: a watchdog lets
  // it go after a minute (a writer that opens and closes a FIFO ends a read).
  std::mutex m;
  std::condition_variable cv;
  bool opened = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (cv.wait_for(lock, std::chrono::seconds(60), [&] { return opened; })) return;
    int fd = ::open(entry.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  });
  auto so = rt().store("zozarede");
  {
    std::lock_guard<std::mutex> lock(m);
    opened = true;
  }
  cv.notify_all();
  watchdog.join();

  EXPECT_TRUE(so->data.values().empty());
  const auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"zozarede\" could not be read (not a regular file)"), std::string::npos) << lines[0];
  // The entry itself was renamed aside; what a link pointed at is untouched.
  std::error_code ec;
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry, ec)));
  const auto aside = asideNames("zozarede");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fs::symlink_status(dir_ / aside[0]).type(), c.type);
  EXPECT_EQ(readFile(theirs), R"({"levelsUnlocked": 7})");
  // The store writes a regular file of its own in the entry's place.
  so->data.set("levelsUnlocked", 3);
  EXPECT_TRUE(so->flush());
  EXPECT_EQ(reread("zozarede").get("levelsUnlocked").toInt(), 3);
  EXPECT_EQ(fs::symlink_status(entry).type(), fs::file_type::regular);
  EXPECT_EQ(readFile(theirs), R"({"levelsUnlocked": 7})");
  fs::remove_all(outside);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StoreEntries,
    ::testing::Values(
        EntryCase{"AFifo", fs::file_type::fifo, [](const fs::path& e, const fs::path&) { ::mkfifo(e.c_str(), 0644); }},
        EntryCase{"AFolder", fs::file_type::directory,
                  [](const fs::path& e, const fs::path&) { fs::create_directories(e / "inside"); }},
        EntryCase{"ASocket", fs::file_type::socket,
                  [](const fs::path& e, const fs::path&) {
                    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                    sockaddr_un addr{};
                    addr.sun_family = AF_UNIX;
                    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", e.c_str());
                    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
                    ::close(fd);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreDisk, AWriteReplacesALinkAndNeverWritesThroughOne) {
  // A link at the store's own file name, and one at the name its writes
  // are prepared under.
  for (const std::string suffix : {"", ".tmp"}) {
    SCOPED_TRACE(suffix);
    const fs::path outside = demo::freshDir();
    std::ofstream(outside / "theirs") << "theirs";
    auto so = std::make_shared<rt::SharedObject>("linked", fileOf("linked"));
    so->open();
    fs::path link = so->file();
    link += suffix;
    fs::create_symlink(outside / "theirs", link);
    so->data.set("n", 1);
    EXPECT_TRUE(so->flush());
    EXPECT_EQ(reread("linked").get("n").toInt(), 1);
    EXPECT_EQ(fs::symlink_status(so->file()).type(), fs::file_type::regular);
    EXPECT_EQ(readFile(outside / "theirs"), "theirs");
    std::error_code ec;
    fs::remove(link, ec);
    fs::remove(so->file(), ec);
    fs::remove_all(outside);
  }
}

struct UnreadableCase {
  const char* name;
  std::string file;
};

TEST_F(StoreDisk, AFileThatIsNoJsonObjectStaysUnreadable) {
  const UnreadableCase cases[] = {
      {"an array", R"([1, 2])"},
      {"a lone text", R"("\ud800")"},
      {"nothing", ""},
      {"single quotes from the start", R"({'levelsUnlocked': 7})"},
      {"an empty object and more", R"({} x)"},
      {"cut before the first value ends", R"({"levelsUnlocked": 7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(fileOf(c.name), std::ios::binary) << c.file;
    auto so = rt().store(c.name);
    EXPECT_TRUE(so->data.values().empty());
    const auto lines = rt().takeTrace();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("could not be read"), std::string::npos) << lines[0];
    EXPECT_EQ(asideNames(c.name).size(), 1u);
  }
}

struct SalvageCase {
  const char* name;
  std::string file;
  std::map<std::string, int> kept;
};

TEST_F(StoreDisk, ATextCutShortOrFollowedByStrayBytesKeepsEveryValueBeforeTheFault) {
  const SalvageCase cases[] = {
      {"cut inside a key", R"({"levelsUnlocked": 7, "kasAlgusJubaOl)", {{"levelsUnlocked", 7}}},
      {"cut inside a number", R"({"levelsUnlocked": 7, "a": 1)", {{"levelsUnlocked", 7}}},
      {"cut after a number and a space", "{\"levelsUnlocked\": 7, \"a\": 1\n", {{"levelsUnlocked", 7}, {"a", 1}}},
      {"cut after a text", R"({"levelsUnlocked": 7, "a": "5")", {{"levelsUnlocked", 7}, {"a", 5}}},
      {"cut inside a text", R"({"levelsUnlocked": 7, "a": "1})", {{"levelsUnlocked", 7}}},
      {"cut after a comma", R"({"levelsUnlocked": 7,)", {{"levelsUnlocked", 7}}},
      {"stray bytes after it", R"({"levelsUnlocked": 7, "a": 1} garbage)", {{"levelsUnlocked", 7}, {"a", 1}}},
      {"two objects", R"({"levelsUnlocked": 7}{"levelsUnlocked": 9})", {{"levelsUnlocked", 7}}},
      {"a comma after it", R"({"levelsUnlocked": 7},)", {{"levelsUnlocked", 7}}},
      {"a comma too many", R"({"levelsUnlocked": 7,})", {{"levelsUnlocked", 7}}},
      {"a key without a value", R"({"levelsUnlocked": 7, "a"})", {{"levelsUnlocked", 7}}},
      {"an empty value", R"({"levelsUnlocked": 7, "a": })", {{"levelsUnlocked", 7}}},
      {"a key that is no text", R"({"levelsUnlocked": 7, 5: 1})", {{"levelsUnlocked", 7}}},
      {"an unclosed array", R"({"levelsUnlocked": 7, "a": [1, "\ud800"})", {{"levelsUnlocked", 7}}},
      {"a comment", "{\"levelsUnlocked\": 7, // the level\n \"a\": 1}", {{"levelsUnlocked", 7}}},
      {"single quotes", R"({"levelsUnlocked": 7, 'a': 1})", {{"levelsUnlocked", 7}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "s" + std::to_string(&c - cases);
    std::ofstream(fileOf(name), std::ios::binary) << c.file;
    auto so = rt().store(name);
    std::map<std::string, int> seen;
    for (const auto& [k, v] : so->data.values()) seen[k] = v.toInt();
    EXPECT_EQ(seen, c.kept);
    EXPECT_TRUE(contains(rt().takeTrace(), "the values before"));
    EXPECT_EQ(rt().takeNotices().size(), 1u);
    // The original is copied aside once, as it was; the store's file holds
    // what was kept.
    const auto aside = asideNames(name);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(dir_ / aside[0]), c.file);
    std::map<std::string, int> disk;
    const rt::StoreData onDisk = reread(name);
    for (const auto& [k, v] : onDisk.values()) disk[k] = v.toInt();
    EXPECT_EQ(disk, c.kept);
    EXPECT_EQ(asideNames(name).size(), 1u);
    EXPECT_TRUE(rt().takeTrace().empty());
  }
}

// --- what the writer writes ----------------------------------------------------------

TEST_F(StoreDisk, AFlushLargerThanTheReaderTakesEvenCompactIsRefusedAndTheFileStays) {
  auto so = rt().store("zelkomir");
  so->data.set("tipscount", 3);
  EXPECT_TRUE(so->flush());
  rt().storeWriter().waitIdle();
  const std::string before = readFile(so->file());
  // The file's bytes beside the unit's, indented: {\n "Ad_ID": "",\n "tipscount": 3\n}
  constexpr size_t kAround = 1 + 1 + 1 + 7 + 2 + 1 + 1 + 1 + 1 + (1 + 11 + 2 + 1 + 1 + 1);
  // ... and compact: {"Ad_ID":"","tipscount":3}
  constexpr size_t kCompact = 1 + 7 + 1 + 2 + 1 + 11 + 1 + 1 + 1;
  so->data.set("Ad_ID", std::string(rt::SharedObject::kMaxFileBytes - kCompact + 1, 'x'));
  EXPECT_FALSE(so->flush());
  const auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"zelkomir\" not written"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("1048577 bytes"), std::string::npos) << lines[0];
  rt().storeWriter().waitIdle();
  EXPECT_EQ(readFile(so->file()), before);
  // One byte less fits exactly compact, and reads back.
  so->data.set("Ad_ID", std::string(rt::SharedObject::kMaxFileBytes - kCompact, 'x'));
  EXPECT_TRUE(so->flush());
  rt().storeWriter().waitIdle();
  EXPECT_EQ(fs::file_size(so->file()), rt::SharedObject::kMaxFileBytes);
  EXPECT_EQ(reread("zelkomir").get("Ad_ID").toString().size(), rt::SharedObject::kMaxFileBytes - kCompact);
  // What fits indented is written indented.
  so->data.set("Ad_ID", std::string(rt::SharedObject::kMaxFileBytes - kAround, 'x'));
  EXPECT_TRUE(so->flush());
  rt().storeWriter().waitIdle();
  EXPECT_EQ(fs::file_size(so->file()), rt::SharedObject::kMaxFileBytes);
  EXPECT_EQ(readFile(so->file()).substr(0, 11), "{\n \"Ad_ID\":");
  EXPECT_TRUE(rt().takeTrace().empty());
}

TEST_F(StoreDisk, OnlyTheThreeNewestCopiesSetAsideAreKept) {
  const fs::path outside = demo::freshDir();
  std::ofstream(outside / "theirs") << "theirs";
  const std::string base = rt::storeFileName("zozarede") + ".unreadable-";
  // Copies an earlier start set aside: the same second twice, and older ones.
  for (const std::string stamp : {"100", "200", "300", "300-1", "90"})
    std::ofstream(dir_ / (base + stamp)) << "old " << stamp;
  // Entries that look alike but are not such copies stay.
  fs::create_symlink(outside / "theirs", dir_ / (base + "50"));
  fs::create_directory(dir_ / (base + "60"));
  std::ofstream(dir_ / (base + "70.bak")) << "x";
  std::ofstream(dir_ / (base + "x")) << "x";
  std::ofstream(dir_ / (rt::storeFileName("zelkomir") + ".unreadable-10")) << "x";

  std::ofstream(fileOf("zozarede")) << "{ not json";
  rt().store("zozarede");
  const auto lines = rt().takeTrace();
  ASSERT_EQ(lines.size(), 1u);
  const auto aside = asideNames("zozarede");
  std::vector<std::string> newest;
  for (const auto& f : aside)
    if (readFile(dir_ / f) == "{ not json") newest.push_back(f);
  ASSERT_EQ(newest.size(), 1u);
  std::vector<std::string> expected = {base + "300", base + "300-1", base + "50", base + "60", base + "70.bak",
                                       base + "x", newest[0]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(aside, expected);
  EXPECT_EQ(readFile(outside / "theirs"), "theirs");
  EXPECT_TRUE(fs::exists(dir_ / (rt::storeFileName("zelkomir") + ".unreadable-10")));
  fs::remove_all(outside);
}

}  // namespace
