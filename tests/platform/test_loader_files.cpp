// The display loader and the data folder: only regular files are read and no
// link is followed; writes replace the entry rather than write through it and
// complete even when the loader is gone; whatever a job throws is its
// loader's error event; the work runs off the main thread when asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "fixture.hpp"
#include "platform/file.hpp"
#include "platform/loader.hpp"
#include "tests/support/picture_bombs.hpp"

namespace {

namespace fs = std::filesystem;
namespace pb = picture_bombs;

rt::ByteArray picture(uint32_t w = 6, uint32_t h = 4) {
  const std::string png = pb::honestPng({w, h, 8, pb::Colour::Rgba, false});
  return rt::ByteArray(png.begin(), png.end());
}

std::string contentsOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

/// Keeps the picture workers busy until released (or, should a test go
/// wrong, for a minute at most), so that loads queue behind it.
class BusyWorkers {
 public:
  explicit BusyWorkers(rt::WorkerPool& pool) {
    // More than the pool's threads: every one of them is held. The work
    // shares the state, as some of it runs after this goes.
    for (int i = 0; i < 16; ++i)
      pool.submit([state = state_] {
        std::unique_lock<std::mutex> lock(state->m);
        state->cv.wait_for(lock, std::chrono::minutes(1), [&] { return state->released; });
      });
  }
  ~BusyWorkers() { release(); }
  void release() {
    {
      std::lock_guard<std::mutex> lock(state_->m);
      state_->released = true;
    }
    state_->cv.notify_all();
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// Opens a FIFO's writing end once its deadline has passed, so that a reader
/// blocked in opening it is let go: a loader that would block cannot hang
/// the suite. Nothing happens before the deadline.
class FifoGuard {
 public:
  explicit FifoGuard(fs::path fifo)
      : thread_([this, fifo = std::move(fifo)] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          std::unique_lock<std::mutex> lock(m_);
          while (!done_) {
            if (std::chrono::steady_clock::now() > deadline) {
              const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
            }
            cv_.wait_for(lock, std::chrono::milliseconds(20));
          }
        }) {}
  ~FifoGuard() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

class LoaderFiles : public demo::Fixture {
 protected:
  struct Heard {
    std::vector<std::string> types;
    std::string text;
  };
  void listen(rt::Loader& loader, Heard& heard) {
    for (const char* type : {rt::Event::INIT, rt::Event::COMPLETE, rt::Event::IO_ERROR})
      loader.contentLoaderInfo().addEventListener(type, rt::Listener::custom(&heard, 0, [&heard](rt::Event& e) {
        heard.types.push_back(e.type);
        heard.text = e.text;
      }));
  }
  /// Lets every job run, then one tick delivers what they produced.
  /// Once the workers are done, ticks until all is delivered (a tick
  /// delivers a bounded number of outcomes).
  void settle() {
    rt().pictureWorkers().waitIdle();
    do rt().tick();
    while (rt().hasPendingWork() && rt().frameCount() % 1000 != 0);
  }
  static rt::LoaderContext context(bool offThread) {
    rt::LoaderContext c;
    c.decodeOffThread = offThread;
    return c;
  }
  fs::path storage() { return rt::File::applicationStorageDirectory().path(); }
  const std::vector<std::string> loaded{rt::Event::INIT, rt::Event::COMPLETE};
  const std::vector<std::string> failed{rt::Event::IO_ERROR};
};

TEST_F(LoaderFiles, OnlyARegularFileIsRead) {
  const fs::path dir = storage();
  const fs::path outside = dir_ / "outside.png";
  const rt::ByteArray real = picture();
  writeText(outside, std::string(real.begin(), real.end()));
  fs::create_directory(dir / "folder.png");
  fs::create_directory(dir / "full.png");
  writeText(dir / "full.png" / "inside", "x");
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "nowhere.png", dir / "dangling.png");
  fs::create_symlink(outside, dir / "link.png");
  fs::create_symlink("/dev/zero", dir / "zero.png");
  FifoGuard guard(dir / "fifo.png");
  // A file past the bound on every read (sparse: it takes no room).
  {
    std::ofstream big(dir / "big.png", std::ios::binary);
  }
  fs::resize_file(dir / "big.png", 100u << 20);

  struct Case {
    const char* name;
    const char* error;   // how the error text starts
    const char* reason;  // and what it says
  } cases[] = {
      {"folder.png", "Error #2035: URL Not Found.", "(not a regular file: a folder)"},
      {"full.png", "Error #2035: URL Not Found.", "(not a regular file: a folder)"},
      {"fifo.png", "Error #2035: URL Not Found.", "(not a regular file: a FIFO)"},
      {"dangling.png", "Error #2035: URL Not Found.", "(not a regular file: a symbolic link)"},
      {"link.png", "Error #2035: URL Not Found.", "(not a regular file: a symbolic link)"},
      {"zero.png", "Error #2035: URL Not Found.", "(not a regular file: a symbolic link)"},
      {"big.png", "Error #2124: Loaded file is an unknown type.", "(more than 67108864 bytes)"},
      {"missing.png", "Error #2035: URL Not Found.", ""},
  };
  for (bool offThread : {false, true}) {
    for (const Case& c : cases) {
      Heard heard;
      rt::Loader loader;
      listen(loader, heard);
      loader.load(rt::URLRequest(rt::File(dir / c.name).url()), context(offThread));
      settle();
      EXPECT_EQ(heard.types, failed) << c.name << " " << offThread;
      EXPECT_EQ(heard.text.rfind(c.error, 0), 0u) << c.name << ": " << heard.text;
      EXPECT_NE(heard.text.find(c.reason), std::string::npos) << c.name << ": " << heard.text;
      EXPECT_EQ(loader.numChildren(), 0u) << c.name;
      EXPECT_FALSE(rt().hasPendingWork()) << c.name;
    }
  }
  // The entries are as they were.
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_EQ(contentsOf(outside), std::string(real.begin(), real.end()));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "folder.png")));
}

TEST_F(LoaderFiles, SavingReplacesALinkAndLeavesItsTargetAlone) {
  const fs::path dir = storage();
  const rt::ByteArray bytes = picture(5, 3);
  for (bool offThread : {false, true}) {
    const fs::path target = dir_ / ("precious" + std::to_string(offThread));
    const fs::path missing = dir_ / ("never" + std::to_string(offThread));
    writeText(target, "precious");
    const fs::path link = dir / ("icon" + std::to_string(offThread) + ".png");
    const fs::path dangling = dir / ("dangling" + std::to_string(offThread) + ".png");
    fs::create_symlink(target, link);
    fs::create_symlink(missing, dangling);
    for (const fs::path& entry : {link, dangling}) {
      Heard heard;
      rt::Loader loader;
      listen(loader, heard);
      loader.saveAndLoad(entry, bytes, context(offThread));
      settle();
      EXPECT_EQ(heard.types, loaded) << entry << ": " << heard.text;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry))) << entry;
      EXPECT_EQ(contentsOf(entry), std::string(bytes.begin(), bytes.end())) << entry;
    }
    EXPECT_EQ(contentsOf(target), "precious");
    EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
  }
  // Nothing but the entries is left in the folder: no temporary file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dangling0.png", "dangling1.png", "icon0.png", "icon1.png"}));
}

TEST_F(LoaderFiles, SavingOverAFolderFailsAndLeavesNoTemporaryFile) {
  const fs::path dir = storage();
  for (bool offThread : {false, true}) {
    const fs::path entry = dir / ("folder" + std::to_string(offThread) + ".png");
    fs::create_directory(entry);
    writeText(entry / "inside", "kept");
    Heard heard;
    rt::Loader loader;
    listen(loader, heard);
    loader.saveAndLoad(entry, picture(), context(offThread));
    settle();
    // The picture is shown; the write that failed is told.
    EXPECT_EQ(heard.types, loaded) << heard.text;
    const std::string told = rt().traceLines().empty() ? "" : rt().traceLines().back();
    EXPECT_EQ(told.rfind("Error #2038: File I/O Error.", 0), 0u) << told;
    EXPECT_NE(told.find(": not saved"), std::string::npos) << told;
    EXPECT_EQ(contentsOf(entry / "inside"), "kept");
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST_F(LoaderFiles, WhatIsNoPictureIsNotSaved) {
  const fs::path dir = storage();
  for (bool offThread : {false, true}) {
    const fs::path entry = dir / ("bomb" + std::to_string(offThread) + ".png");
    const std::string bomb = pb::inflateBombPng(64, 64, 4 << 20);
    Heard heard;
    rt::Loader loader;
    listen(loader, heard);
    loader.saveAndLoad(entry, rt::ByteArray(bomb.begin(), bomb.end()), context(offThread));
    settle();
    EXPECT_EQ(heard.types, failed);
    EXPECT_EQ(heard.text.rfind("Error #2124", 0), 0u) << heard.text;
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
  }
}

TEST_F(LoaderFiles, TheSavedFileIsCompleteThoughTheLoaderIsGone) {
  const fs::path entry = storage() / "arrived.png";
  const rt::ByteArray bytes = picture(40, 30);
  Heard heard;
  {
    BusyWorkers busy(rt().pictureWorkers());
    auto loader = std::make_unique<rt::Loader>();
    listen(*loader, heard);
    loader->saveAndLoad(entry, bytes, context(true));
    loader.reset();
  }
  settle();
  EXPECT_EQ(contentsOf(entry), std::string(bytes.begin(), bytes.end()));
  EXPECT_TRUE(heard.types.empty());
  EXPECT_FALSE(rt().hasPendingWork());
}

/// Holds every write of the data folder at its rename until released (or, should
/// a test go wrong, for a minute at most); counts the syncs asked for.
class HeldRenames {
 public:
  HeldRenames() {
    rt::setFileStepHookForTest([state = state_](rt::FileStep step, const fs::path&) {
      std::unique_lock<std::mutex> lock(state->m);
      if (step == rt::FileStep::Sync || step == rt::FileStep::SyncFolder) ++state->syncs;
      if (step != rt::FileStep::Rename) return 0;
      ++state->waiting;
      state->cv.notify_all();
      state->cv.wait_for(lock, std::chrono::minutes(1), [&] { return state->released; });
      return 0;
    });
  }
  ~HeldRenames() {
    release();
    rt::setFileStepHookForTest(nullptr);
  }
  /// Waits until `n` writes are held at their rename.
  bool waitForHeld(int n) {
    std::unique_lock<std::mutex> lock(state_->m);
    return state_->cv.wait_for(lock, std::chrono::minutes(1), [&] { return state_->waiting >= n; });
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(state_->m);
      state_->released = true;
    }
    state_->cv.notify_all();
  }
  int syncs() {
    std::lock_guard<std::mutex> lock(state_->m);
    return state_->syncs;
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    int waiting = 0;
    int syncs = 0;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(LoaderFiles, APictureIsShownBeforeItsFileIsWrittenAndTheWriteCountsTillThen) {
  const fs::path entry = storage() / "early.png";
  const rt::ByteArray bytes = picture(12, 9);
  HeldRenames held;
  Heard heard;
  rt::Loader loader;
  listen(loader, heard);
  loader.saveAndLoad(entry, bytes, context(true));
  ASSERT_TRUE(held.waitForHeld(1));
  // The picture was handed over before the write reached its rename.
  rt().drainQueue();
  EXPECT_EQ(heard.types, loaded) << heard.text;
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
  EXPECT_TRUE(rt().hasOutstandingWork());
  held.release();
  rt().pictureWorkers().waitIdle();
  EXPECT_FALSE(rt().hasPendingWork());
  EXPECT_EQ(contentsOf(entry), std::string(bytes.begin(), bytes.end()));
  // A picture's file is not worth a disk sync.
  EXPECT_EQ(held.syncs(), 0);
}

TEST_F(LoaderFiles, AGivenUpSaveCountsUntilItsFileIsInPlace) {
  // The loader goes (or loads again) while its bytes are decoded or
  // written: the write goes on, and the runtime counts it as outstanding
  // work until the file is there.
  const rt::ByteArray bytes = picture(20, 20);
  for (bool loadsAgain : {false, true}) {
    const fs::path entry = storage() / ("given-up" + std::to_string(loadsAgain) + ".png");
    HeldRenames held;
    auto loader = std::make_unique<rt::Loader>();
    loader->saveAndLoad(entry, bytes, context(true));
    if (loadsAgain) loader->loadBytes(bytes, context(true));
    else loader.reset();
    ASSERT_TRUE(held.waitForHeld(1));
    EXPECT_TRUE(rt().hasOutstandingWork()) << loadsAgain;
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry))) << loadsAgain;
    held.release();
    rt().pictureWorkers().waitIdle();
    EXPECT_FALSE(rt().hasOutstandingWork()) << loadsAgain;
    EXPECT_EQ(contentsOf(entry), std::string(bytes.begin(), bytes.end())) << loadsAgain;
    settle();
  }
}

TEST_F(LoaderFiles, AGivenUpSaveCountsUntilItsFileIsInPlaceStress) {
  // The race of a loader going while its work runs, hundreds of times, each
  // at another point of the work: once the runtime has no outstanding work
  // left, the file is complete.
  const fs::path dir = storage();
  const rt::ByteArray bytes = picture(32, 32);
  const std::string whole(bytes.begin(), bytes.end());
  for (int i = 0; i < 300; ++i) {
    const fs::path entry = dir / ("race" + std::to_string(i) + ".png");
    {
      rt::Loader loader;
      loader.saveAndLoad(entry, bytes, context(true));
      for (int spin = 0; spin < i % 7; ++spin) std::this_thread::yield();
      if (i % 3 == 0) rt().tick();
    }
    // Waiting as the player does before each frame.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (rt().hasOutstandingWork() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_EQ(contentsOf(entry), whole) << "run " << i;
  }
  settle();
  EXPECT_FALSE(rt().hasPendingWork());
}

TEST_F(LoaderFiles, WhatAJobThrowsIsItsLoadersErrorEvent) {
  // A bitmap of no size cannot be made: the decode throws the runtime's
  // argument error, on the worker or in the tick.
  const fs::path file = storage() / "real.png";
  const rt::ByteArray bytes = picture();
  writeText(file, std::string(bytes.begin(), bytes.end()));
  for (bool offThread : {false, true}) {
    for (bool fromFile : {false, true}) {
      rt::LoaderContext c = context(offThread);
      c.fitWidth = -1;
      Heard heard;
      rt::Loader loader;
      listen(loader, heard);
      if (fromFile) loader.load(rt::URLRequest(rt::File(file).url()), c);
      else loader.loadBytes(bytes, c);
      settle();
      EXPECT_EQ(heard.types, failed) << offThread << fromFile;
      EXPECT_EQ(heard.text.rfind("Error #2124: Loaded file is an unknown type. (", 0), 0u) << heard.text;
      EXPECT_NE(heard.text.find("Invalid BitmapData"), std::string::npos) << heard.text;
      EXPECT_FALSE(rt().hasPendingWork());
    }
  }
  // And the loader goes on loading.
  Heard heard;
  rt::Loader loader;
  listen(loader, heard);
  loader.loadBytes(bytes, context(true));
  settle();
  EXPECT_EQ(heard.types, loaded);
}

TEST_F(LoaderFiles, TheWorkIsDoneOffTheMainThread) {
  Heard heard;
  rt::Loader loader;
  listen(loader, heard);
  {
    BusyWorkers busy(rt().pictureWorkers());
    loader.loadBytes(picture(), context(true));
    // However many frames pass, nothing arrives while the workers are held.
    for (int i = 0; i < 30; ++i) rt().tick();
    EXPECT_TRUE(heard.types.empty());
    EXPECT_TRUE(rt().hasPendingWork());
  }
  settle();
  EXPECT_EQ(heard.types, loaded);
  EXPECT_FALSE(rt().hasPendingWork());
}

TEST_F(LoaderFiles, LoadersDestroyedWhileTheirWorkRunsStress) {
  // Hundreds of loaders, most destroyed while their job is queued, running
  // or handed over; the others each hear their one outcome. Every file saved
  // is complete.
  const fs::path dir = storage();
  const rt::ByteArray bytes = picture(48, 48);
  writeText(dir / "source.png", std::string(bytes.begin(), bytes.end()));
  struct Kept {
    Heard heard;
    std::unique_ptr<rt::Loader> loader;  // goes first
  };
  std::vector<std::unique_ptr<Kept>> kept;
  for (int i = 0; i < 400; ++i) {
    auto k = std::make_unique<Kept>();
    k->loader = std::make_unique<rt::Loader>();
    listen(*k->loader, k->heard);
    switch (i % 3) {
      case 0: k->loader->loadBytes(bytes, context(true)); break;
      case 1: k->loader->load(rt::URLRequest(rt::File(dir / "source.png").url()), context(true)); break;
      case 2: k->loader->saveAndLoad(dir / ("saved" + std::to_string(i % 7) + ".png"), bytes, context(true)); break;
    }
    if (i % 5 == 0) std::this_thread::yield();
    if (i % 4 == 0) rt().tick();
    if (i % 10 == 0) kept.push_back(std::move(k));
    // The others go here, at any point of their work.
  }
  settle();
  for (const auto& k : kept) EXPECT_EQ(k->heard.types, loaded) << k->heard.text;
  for (int n = 0; n < 7; ++n)
    EXPECT_EQ(contentsOf(dir / ("saved" + std::to_string(n) + ".png")), std::string(bytes.begin(), bytes.end()));
  EXPECT_FALSE(rt().hasPendingWork());
}

}  // namespace
