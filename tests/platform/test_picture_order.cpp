// Pictures read and decoded on the workers reach the main thread, among those
// done by the time a frame runs, in the order their loads started, whichever
// worker finishes first: what a run whose frames wait for the work shows and
// traces follows from what it asked for, not from the threads' speed. A load
// that fails is delivered in its turn; a load still running holds back none
// started after it; the frame's delivery budget holds as before.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/file.hpp"
#include "platform/loader.hpp"
#include "tests/support/picture_bombs.hpp"

namespace {

namespace fs = std::filesystem;
namespace pb = picture_bombs;

/// What the workers have told through the hooks, and gates the test opens;
/// every wait is bounded (a minute), so that a test gone wrong fails, not hangs.
class Gates {
 public:
  void handedOn(const std::string& url) {
    std::lock_guard<std::mutex> lock(m_);
    handed_.insert(url);
    cv_.notify_all();
  }
  void open(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_);
    open_.insert(name);
    cv_.notify_all();
  }
  /// Waits until `url`'s outcome has been handed on; whether it was.
  bool waitHandedOn(const std::string& url) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return handed_.count(url) > 0 || open_.count("all"); });
  }
  /// Waits until the gate `name` (or every gate) is open.
  bool waitOpen(const std::string& name) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return open_.count(name) > 0 || open_.count("all"); });
  }
  /// Forgets everything (no work may be waiting).
  void clear() {
    std::lock_guard<std::mutex> lock(m_);
    handed_.clear();
    open_.clear();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::set<std::string> handed_, open_;
};

class PictureOrder : public demo::Fixture {
 protected:
  ~PictureOrder() override {
    gates_.open("all");
    rt().pictureWorkers().waitIdle();
    rt::detail::setPictureWorkHooks({});
  }
  /// A file in the data folder holding a picture (or `bytes`); its address.
  std::string file(const std::string& name, const std::string& bytes = pb::honestPng({6, 4, 8, pb::Colour::Rgba, false})) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return rt::File(dir_ / name).url();
  }
  /// A load off the main thread, whose outcome is noted as "NAME complete"
  /// or "NAME ioError".
  std::unique_ptr<rt::Loader> start(const std::string& name, const std::string& url) {
    auto loader = std::make_unique<rt::Loader>();
    for (const char* type : {rt::Event::COMPLETE, rt::Event::IO_ERROR})
      loader->contentLoaderInfo().addEventListener(
          type, rt::Listener::custom(this, 0, [this, name](rt::Event& e) { heard_.push_back(name + " " + e.type); }));
    rt::LoaderContext context;
    context.decodeOffThread = true;
    loader->load(rt::URLRequest(url), context);
    return loader;
  }
  /// Lets the workers finish, then ticks until everything is delivered.
  void settle() {
    rt().pictureWorkers().waitIdle();
    for (int i = 0; i < 100 && rt().hasPendingWork(); ++i) rt().tick();
  }
  Gates gates_;
  std::vector<std::string> heard_;
};

TEST_F(PictureOrder, TheFirstLoadAskedIsDeliveredFirstWhenTheSecondFinishesFirst) {
  // The first load's work begins only once the second's outcome is handed
  // on, whatever the first one's outcome is.
  const std::string second = file("second.png");
  struct Case {
    const char* what;
    std::string first;
    const char* heard;
  } cases[] = {
      {"a picture", file("first.png"), "first complete"},
      {"a missing file", rt::File(dir_ / "missing.png").url(), "first ioError"},
      {"no picture", file("garbage.png", "not a picture"), "first ioError"},
  };
  for (const Case& c : cases) {
    rt::detail::setPictureWorkHooks({[&](const std::string& url) {
                                       if (url == c.first) gates_.waitHandedOn(second);
                                     },
                                     [&](const std::string& url) { gates_.handedOn(url); }});
    heard_.clear();
    auto first = start("first", c.first);
    auto next = start("second", second);
    settle();
    EXPECT_EQ(heard_, (std::vector<std::string>{c.heard, "second complete"})) << c.what;
    rt().pictureWorkers().waitIdle();
    rt::detail::setPictureWorkHooks({});
    gates_.clear();
  }
}

TEST_F(PictureOrder, ALoadStillRunningHoldsBackNoneStartedAfterIt) {
  // The first load's work is held while the second's is done: the second is
  // delivered at the next frame, and the first once its work ends, unless it
  // was given up meanwhile (its loader gone: never; a newer load: that one's).
  enum class First { Ends, LoaderGoes, LoadsAgain };
  for (First how : {First::Ends, First::LoaderGoes, First::LoadsAgain}) {
    SCOPED_TRACE(static_cast<int>(how));
    const std::string first = file("first.png"), second = file("second.png"), again = file("again.png");
    rt::detail::setPictureWorkHooks({[&](const std::string& url) {
                                       if (url == first) gates_.waitOpen("first");
                                     },
                                     [&](const std::string& url) { gates_.handedOn(url); }});
    heard_.clear();
    auto loader = start("first", first);
    auto next = start("second", second);
    ASSERT_TRUE(gates_.waitHandedOn(second));
    rt().tick();
    EXPECT_EQ(heard_, (std::vector<std::string>{"second complete"}));
    if (how == First::LoaderGoes) {
      loader.reset();
    } else if (how == First::LoadsAgain) {
      rt::LoaderContext context;
      context.decodeOffThread = true;
      loader->load(rt::URLRequest(again), context);
    }
    gates_.open("first");
    settle();
    if (how == First::LoaderGoes) EXPECT_EQ(heard_, (std::vector<std::string>{"second complete"}));
    else EXPECT_EQ(heard_, (std::vector<std::string>{"second complete", "first complete"}));
    EXPECT_FALSE(rt().hasPendingWork());
    rt().pictureWorkers().waitIdle();
    rt::detail::setPictureWorkHooks({});
    gates_.clear();
  }
}

TEST_F(PictureOrder, LoadsFinishingInPairsSwappedAreDeliveredInOrderWithinTheFramesBudget) {
  // Each even load's work waits until the next one's outcome is handed on:
  // the two workers finish every pair the other way round. All are done
  // before the frame; it delivers its budget, the first ones, and the next
  // frame the rest.
  const size_t n = rt::Runtime::kDeliveriesPerFrame + 8;
  std::vector<std::string> urls, expected;
  for (size_t i = 0; i < n; ++i) {
    urls.push_back(file("icon" + std::to_string(i) + ".png"));
    expected.push_back("icon" + std::to_string(i) + " complete");
  }
  rt::detail::setPictureWorkHooks({[&](const std::string& url) {
                                     for (size_t i = 0; i + 1 < n; i += 2)
                                       if (url == urls[i]) gates_.waitHandedOn(urls[i + 1]);
                                   },
                                   [&](const std::string& url) { gates_.handedOn(url); }});
  std::vector<std::unique_ptr<rt::Loader>> loaders;
  for (size_t i = 0; i < n; ++i) loaders.push_back(start("icon" + std::to_string(i), urls[i]));
  rt().pictureWorkers().waitIdle();
  rt().tick();
  EXPECT_EQ(heard_, std::vector<std::string>(expected.begin(), expected.begin() + rt::Runtime::kDeliveriesPerFrame));
  rt().tick();
  EXPECT_EQ(heard_, expected);
}

TEST_F(PictureOrder, ManyLoadsRacingOnTheWorkersArriveInTheOrderAsked) {
  // No hooks: the workers race as they will. Pictures of two sizes, files
  // missing and no pictures, every fifth loader given up at once.
  const std::string small = file("small.png"), large = file("large.png", pb::noisyGreyPng(300, 7)),
                    garbage = file("garbage.png", "not a picture"), missing = rt::File(dir_ / "missing.png").url();
  const std::string urls[] = {large, small, missing, small, garbage, large, large, small};
  for (int round = 0; round < 20; ++round) {
    heard_.clear();
    std::vector<std::unique_ptr<rt::Loader>> loaders;
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i) {
      const std::string& url = urls[(i + round) % 8];
      const std::string name = std::to_string(i);
      loaders.push_back(start(name, url));
      if (i % 5 == 4) loaders.back().reset();
      else expected.push_back(name + (url == missing || url == garbage ? " ioError" : " complete"));
    }
    settle();
    ASSERT_EQ(heard_, expected) << "round " << round;
  }
}

}  // namespace
