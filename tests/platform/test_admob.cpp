// The ad extension over the simulated ad network.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/admob.hpp"
#include "platform/errors.hpp"
#include "platform/runtime.hpp"

namespace {

using rt::AdMob;
using rt::AdMobErrorEvent;
using rt::AdMobEvent;
using rt::AdRequest;
using rt::AdSettings;

// Each call makes a new folder under the temp directory with a random suffix, drawn from one
// generator seeded once per process; a test that starts several runtimes gets a folder for each.
std::filesystem::path freshAdDir() {
  static std::mt19937_64 rng(std::random_device{}());
  auto dir = std::filesystem::temp_directory_path() / ("escape-admob-" + std::to_string(rng()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The defaults are 500 ms latency, rate 1 and seed 1. Tests that advance 499 ms and then 1 ms rely
// on that 500 ms default.
AdSettings network(AdSettings::Mode mode, double latencyMs = 500, double rate = 1.0, uint64_t seed = 1) {
  AdSettings s;
  s.mode = mode;
  s.latencyMs = latencyMs;
  s.rate = rate;
  s.seed = seed;
  return s;
}

/// A runtime on the manual clock with the given ad network, recording every
/// ad event as "received banner", "failed interstitial" and so on.
class AdMobTest : public ::testing::Test {
 protected:
  // The runtime is destroyed before the folders it used as data folders are removed.
  ~AdMobTest() override {
    runtime_.reset();
    for (auto& d : dirs_) std::filesystem::remove_all(d);
  }

  // The old runtime is reset before the new one is built, so at most one exists. events_ is
  // cleared here, while reasons_ and times_ keep growing across starts.
  rt::Runtime& start(const AdSettings& ads) {
    runtime_.reset();
    rt::RuntimeConfig c;
    // A one-frame movie is enough, because these tests only drive the clock and the ad calls.
    c.movie = rt::Movie::load({{"t.json", R"({"symbols":{"main":{"frames":1}}})"}});
    dirs_.push_back(freshAdDir());
    c.dataDir = dirs_.back();
    c.device = *rt::deviceProfile("phone-en");
    c.manualClock = true;
    c.ads = ads;
    runtime_ = std::make_unique<rt::Runtime>(c);
    events_.clear();
    // The listeners are registered on AdMob itself and added again after each new runtime;
    // EveryRuntimeStartsWithAFreshExtension shows that listeners from an earlier runtime no longer
    // fire.
    AdMob::addEventListener(AdMobEvent::RECEIVED_AD, rt::Listener::custom(this, 1, [this](rt::Event& e) {
                              record("received", static_cast<AdMobEvent&>(e).isInterstitial);
                            }));
    AdMob::addEventListener(AdMobErrorEvent::FAILED_TO_RECEIVE_AD, rt::Listener::custom(this, 2, [this](rt::Event& e) {
                              record("failed", static_cast<AdMobErrorEvent&>(e).isInterstitial);
                              // Only failures add a reason, so reasons_ lines up with the failed
                              // events, not with events_ as a whole.
                              reasons_.push_back(e.text);
                            }));
    return *runtime_;
  }

  void record(const std::string& what, bool interstitial) {
    events_.push_back(what + (interstitial ? " interstitial" : " banner"));
    // Appended in step with events_, so times_[i] is the runtime clock at events_[i].
    times_.push_back(runtime_->now());
  }

  /// Outcomes of n full-screen loads made one after the other.
  std::vector<std::string> drawSequence(const AdSettings& ads, int n) {
    // Each call starts a new runtime, so several sequences in one test do not share state.
    start(ads);
    AdMob::init("unit");
    for (int i = 0; i < n; ++i) {
      AdMob::loadInterstitial("unit", false);
      // Advancing by the latency lets each load answer before the next one starts; a load made
      // while another is still loading throws, as FullScreenAdLifecycle shows.
      runtime_->advanceTime(ads.latencyMs);
    }
    return events_;
  }

  std::unique_ptr<rt::Runtime> runtime_;
  std::vector<std::filesystem::path> dirs_;
  std::vector<std::string> events_;
  std::vector<std::string> reasons_;
  std::vector<double> times_;
};

using Events = std::vector<std::string>;

TEST_F(AdMobTest, EachNetworkSettingAnswersBannerThenFullScreenAfterTheLatency) {
  struct Case {
    const char* name;
    AdSettings ads;
    Events expected;
  };
  const Case cases[] = {
      {"fill", network(AdSettings::Fill), {"received banner", "received interstitial"}},
      {"never", network(AdSettings::Never), {"failed banner", "failed interstitial"}},
      {"rate 1", network(AdSettings::Rate, 500, 1.0), {"received banner", "received interstitial"}},
      {"rate 0", network(AdSettings::Rate, 500, 0.0), {"failed banner", "failed interstitial"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& r = start(c.ads);
    AdMob::init("banner-unit");
    AdMob::showAd(rt::AdMobAdType::BANNER, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM);
    AdMob::loadInterstitial("full-unit", false);
    // Both requests are answered only once the clock moves.
    EXPECT_TRUE(events_.empty()) << "nothing is answered inside the call";
    // Advancing 499 ms and then 1 ms pins the answers to exactly the 500 ms latency.
    r.advanceTime(499);
    EXPECT_TRUE(events_.empty());
    r.advanceTime(1);
    EXPECT_EQ(events_, c.expected);

    // The network filled exactly when the first expected event starts with "received" at position
    // 0.
    const bool filled = c.expected[0].rfind("received", 0) == 0;
    const auto& s = AdMob::state();
    EXPECT_EQ(s.banner.shown(), filled);
    EXPECT_EQ(s.interstitialReady, filled);
    EXPECT_EQ(AdMob::isInterstitialReady(), filled);
    EXPECT_FALSE(s.interstitialLoading);
    // Exactly two requests are expected, one from showAd and one from loadInterstitial; init
    // itself makes none.
    ASSERT_EQ(s.requests.size(), 2u);
    EXPECT_EQ(s.requests[0].kind, AdRequest::Banner);
    EXPECT_EQ(s.requests[0].unitId, "banner-unit");
    EXPECT_EQ(s.requests[1].kind, AdRequest::Interstitial);
    EXPECT_EQ(s.requests[1].unitId, "full-unit");
    EXPECT_FALSE(s.requests[1].autoShow);
    for (const auto& q : s.requests) EXPECT_EQ(q.outcome, filled ? AdRequest::Filled : AdRequest::Failed);
  }
}

TEST_F(AdMobTest, AnswersArriveDuringFramesOnTheRuntimeClock) {
  auto& r = start(network(AdSettings::Fill, 100));
  AdMob::init("u");
  AdMob::loadInterstitial("u", false);
  // Four ticks come to about 133 ms, past the 100 ms latency, so the answer arrives during the
  // second pair.
  r.tick(2);  // about 67 ms
  EXPECT_TRUE(events_.empty());
  r.tick(2);
  EXPECT_EQ(events_, Events{"received interstitial"});
}

TEST_F(AdMobTest, SeededRateDrawsRepeatAndMixOutcomes) {
  // With the same seed the 32 outcomes repeat exactly and with seed 8 they differ; at rate 0.5
  // both received and failed outcomes appear.
  const auto a = drawSequence(network(AdSettings::Rate, 10, 0.5, 7), 32);
  const auto b = drawSequence(network(AdSettings::Rate, 10, 0.5, 7), 32);
  const auto other = drawSequence(network(AdSettings::Rate, 10, 0.5, 8), 32);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  EXPECT_NE(std::count(a.begin(), a.end(), "received interstitial"), 0);
  EXPECT_NE(std::count(a.begin(), a.end(), "failed interstitial"), 0);
}

TEST_F(AdMobTest, FullScreenAdLifecycle) {
  auto& r = start(network(AdSettings::Fill));
  AdMob::init("u");
  EXPECT_FALSE(AdMob::isInterstitialReady());
  AdMob::showPendingInterstitial();  // nothing to show
  EXPECT_FALSE(AdMob::state().interstitialShowing);

  AdMob::loadInterstitial("u", false);
  EXPECT_TRUE(AdMob::state().interstitialLoading);
  // A second load while the first is in flight throws rt::Error and adds nothing to requests.
  EXPECT_THROW(AdMob::loadInterstitial("u", false), rt::Error);
  EXPECT_EQ(AdMob::state().requests.size(), 1u) << "a refused load makes no request";

  r.advanceTime(500);
  EXPECT_TRUE(AdMob::isInterstitialReady());
  EXPECT_FALSE(AdMob::state().interstitialShowing) << "a loaded ad waits to be shown";
  // Showing moves the ad from ready to showing and counts it as shown.
  AdMob::showPendingInterstitial();
  EXPECT_TRUE(AdMob::state().interstitialShowing);
  EXPECT_FALSE(AdMob::isInterstitialReady());
  EXPECT_EQ(AdMob::state().interstitialsShown, 1);
  AdMob::closeInterstitial();
  EXPECT_FALSE(AdMob::state().interstitialShowing);

  // With autoShow the ad goes straight to showing on arrival, is counted as the second shown, and
  // still raises a received event.
  AdMob::loadInterstitial("u", true);  // shown on arrival
  r.advanceTime(500);
  EXPECT_TRUE(AdMob::state().interstitialShowing);
  EXPECT_FALSE(AdMob::isInterstitialReady());
  EXPECT_EQ(AdMob::state().interstitialsShown, 2);
  EXPECT_EQ(events_, (Events{"received interstitial", "received interstitial"}));
}

TEST_F(AdMobTest, BannerPlacementVisibilityAndRemoval) {
  auto& r = start(network(AdSettings::Fill));
  AdMob::init("b");
  AdMob::showAd(rt::AdMobAdType::IAB_LEADERBOARD, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM, 3, -4);
  const auto& b = AdMob::state().banner;
  EXPECT_TRUE(b.placed);
  EXPECT_FALSE(b.shown()) << "nothing shows before the ad arrives";
  EXPECT_EQ(b.size, "IAB_LEADERBOARD");
  EXPECT_EQ(b.horizontalAlign, "CENTER");
  EXPECT_EQ(b.verticalAlign, "BOTTOM");
  EXPECT_EQ(b.offsetX, 3);
  EXPECT_EQ(b.offsetY, -4);
  r.advanceTime(500);
  EXPECT_TRUE(AdMob::state().banner.shown());
  AdMob::setVisibility(false);
  EXPECT_FALSE(AdMob::state().banner.shown());
  AdMob::setVisibility(true);
  EXPECT_TRUE(AdMob::state().banner.shown());

  AdMob::destroyAd();
  EXPECT_FALSE(AdMob::state().banner.placed);

  // A banner removed while its ad is on the way never shows and raises no event.
  AdMob::showAd(rt::AdMobAdType::BANNER, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM);
  AdMob::destroyAd();
  r.advanceTime(500);
  EXPECT_FALSE(AdMob::state().banner.placed);
  EXPECT_FALSE(AdMob::state().banner.loaded);
  EXPECT_EQ(events_, Events{"received banner"});
  EXPECT_EQ(AdMob::state().requests.back().outcome, AdRequest::Dropped);
}

TEST_F(AdMobTest, SecondUnitIsTriedBeforeTheFailureIsReported) {
  auto& r = start(network(AdSettings::Never));
  AdMob::init("u");
  // The third argument names a second unit; it is requested only after the first fails, so the
  // failure event comes after two latencies, at 1000 ms.
  AdMob::loadInterstitial("first", false, "second");
  r.advanceTime(500);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(AdMob::state().interstitialLoading);
  r.advanceTime(500);
  EXPECT_EQ(events_, Events{"failed interstitial"});
  const auto& q = AdMob::state().requests;
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].unitId, "first");
  EXPECT_EQ(q[1].unitId, "second");
}

TEST_F(AdMobTest, AbsentUnitIsNeverFilled) {
  auto& r = start(network(AdSettings::Fill));
  // Without a unit id nothing throws: requests are still recorded and fail after the latency with
  // the reason "Missing ad unit id".
  AdMob::init(std::nullopt);
  AdMob::showAd(rt::AdMobAdType::BANNER, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM);
  AdMob::loadInterstitial(std::nullopt, false);
  r.advanceTime(500);
  EXPECT_EQ(events_, (Events{"failed banner", "failed interstitial"}));
  EXPECT_EQ(reasons_, (Events{"Missing ad unit id", "Missing ad unit id"}));
  EXPECT_FALSE(AdMob::state().requests[0].unitId.has_value());
}

TEST_F(AdMobTest, RequestsBeforeInitAreRefused) {
  // Without init both calls throw and no request is recorded.
  start(network(AdSettings::Fill));
  EXPECT_THROW(AdMob::showAd(rt::AdMobAdType::BANNER, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM),
               rt::Error);
  EXPECT_THROW(AdMob::loadInterstitial("u", false), rt::Error);
  EXPECT_TRUE(AdMob::state().requests.empty());
}

TEST_F(AdMobTest, NetworkCanChangeDuringTheRun) {
  auto& r = start(network(AdSettings::Fill));
  AdMob::init("u");
  AdMob::loadInterstitial("u", false);
  // The new network applies only to later requests: the banner fails at 200 ms, and the
  // interstitial keeps Fill and 500 ms, arriving after 200 + 300 ms.
  AdMob::setNetwork(network(AdSettings::Never, 200));  // the request already made keeps its answer
  AdMob::showAd(rt::AdMobAdType::BANNER, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM);
  r.advanceTime(200);
  EXPECT_EQ(events_, Events{"failed banner"});
  r.advanceTime(300);
  EXPECT_EQ(events_, (Events{"failed banner", "received interstitial"}));
}

TEST_F(AdMobTest, EveryRuntimeStartsWithAFreshExtension) {
  auto& first = start(network(AdSettings::Fill));
  AdMob::init("u");
  AdMob::showAd(rt::AdMobAdType::BANNER, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM);
  AdMob::loadInterstitial("u", false);
  first.advanceTime(500);
  ASSERT_TRUE(AdMob::state().banner.shown());
  int stale = 0;
  // This listener belongs to the first runtime and must not be counted when the second runtime
  // receives its ad.
  AdMob::addEventListener(AdMobEvent::RECEIVED_AD, rt::Listener::custom(this, 3, [&stale](rt::Event&) { ++stale; }));

  // start() makes a new runtime (possibly at the same address) and listens anew.
  auto& second = start(network(AdSettings::Fill));
  const auto& s = AdMob::state();
  EXPECT_FALSE(s.initialised);
  EXPECT_FALSE(s.banner.placed);
  EXPECT_FALSE(s.interstitialReady);
  EXPECT_TRUE(s.requests.empty());
  EXPECT_NO_THROW(AdMob::init("u"));
  AdMob::loadInterstitial("u", false);  // not refused as "still loading"
  second.advanceTime(500);
  EXPECT_EQ(events_, Events{"received interstitial"});
  EXPECT_EQ(stale, 0) << "listeners of the old runtime are gone";

  // Calling the reset directly also clears initialisation and removes every RECEIVED_AD listener,
  // including the one start() added.
  AdMob::resetForRuntime();
  EXPECT_FALSE(AdMob::state().initialised);
  EXPECT_FALSE(AdMob::hasEventListener(AdMobEvent::RECEIVED_AD));
}

}  // namespace
