// The banner and the full-screen ads over the simulated ad network.
#include "publisher_fixture.hpp"

#include "publisher/admobad.hpp"

namespace {

using publisher::Admobad;
using publisher::gameconfig;
using rt::AdMob;
using rt::AdRequest;
using rt::AdSettings;
using Lines = std::vector<std::string>;
using Ids = std::vector<std::optional<std::string>>;

// Each test begins its own run with start(); the helpers filter AdMob::state().requests, the log
// of every request made in the run, down to the full-screen (Interstitial) ones, in the order they
// were made.
class AdmobadTest : public pubtest::PublisherTest {
 protected:
  /// Units of the full-screen requests so far.
  static Ids fullScreenUnits() {
    // Unit ids are optional, so a request made with an absent unit still shows up here, as
    // nullopt.
    Ids out;
    for (const auto& q : AdMob::state().requests)
      if (q.kind == AdRequest::Interstitial) out.push_back(q.unitId);
    return out;
  }
  // Request times on the manual clock, which is what lets the retry spacing be checked exactly.
  static std::vector<double> fullScreenTimes() {
    std::vector<double> out;
    for (const auto& q : AdMob::state().requests)
      if (q.kind == AdRequest::Interstitial) out.push_back(q.time);
    return out;
  }
  // Read from the publisher settings at each call, so they always match the values the fixture
  // reset them to.
  std::string ad() const { return publisher::settings().Ad_ID; }
  std::string mov() const { return publisher::settings().IMov_ID; }
};

TEST_F(AdmobadTest, TabletSidesGetTheLeaderboardBanner) {
  struct Case {
    int x, y;
    const char* size;
  };
  const Case cases[] = {
      {768, 1024, rt::AdMobAdType::IAB_LEADERBOARD},  {1536, 2048, rt::AdMobAdType::IAB_LEADERBOARD},
      {1024, 768, rt::AdMobAdType::IAB_LEADERBOARD},  {2048, 1536, rt::AdMobAdType::IAB_LEADERBOARD},
      {1024, 1366, rt::AdMobAdType::IAB_LEADERBOARD}, {750, 1334, rt::AdMobAdType::BANNER},
      {1080, 1920, rt::AdMobAdType::BANNER},          {640, 1136, rt::AdMobAdType::BANNER},
      {1668, 2224, rt::AdMobAdType::BANNER},
  };
  // Every case starts a new run, so banner state from the previous case never carries over.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.y));
    rt::Capabilities device = *rt::deviceProfile("phone-en");
    device.screenResolutionX = c.x;
    device.screenResolutionY = c.y;
    start(pubtest::network(AdSettings::Fill), device);
    Admobad::admobshow();
    // wx takes the screen's Y and hy takes its X: for 768 × 1024, wx is 1024 and hy is 768.
    EXPECT_EQ(Admobad::wx, c.y);
    EXPECT_EQ(Admobad::hy, c.x);
    const auto& b = AdMob::state().banner;
    EXPECT_EQ(b.size, c.size);
    EXPECT_EQ(b.horizontalAlign, rt::AdMobAlignment::CENTER);
    EXPECT_EQ(b.verticalAlign, rt::AdMobAlignment::BOTTOM);
    EXPECT_EQ(b.offsetX, 0);
    EXPECT_EQ(b.offsetY, 0);
  }
}

TEST_F(AdmobadTest, StartShowsTheBannerAndLoadsTheFirstFullScreenAd) {
  auto& r = start();
  Admobad::admobshow();
  // The trace line is the stored offset Ad_y (0 at first), then the two unit ids, joined by
  // "====".
  EXPECT_EQ(trace(), Lines{"0====" + ad() + "====" + ad()});
  const auto& s = AdMob::state();
  EXPECT_TRUE(s.initialised);
  EXPECT_EQ(s.publisherId, ad());
  ASSERT_EQ(s.requests.size(), 2u);
  EXPECT_EQ(s.requests[0].kind, AdRequest::Banner);
  EXPECT_EQ(s.requests[0].unitId, ad());
  EXPECT_EQ(s.requests[1].kind, AdRequest::Interstitial);
  EXPECT_EQ(s.requests[1].unitId, ad());
  EXPECT_FALSE(s.requests[1].autoShow);
  // adstr is set only by a preload that follows a shown ad (see the next test).
  EXPECT_EQ(Admobad::adstr, std::nullopt) << "the first load does not set adstr";
  EXPECT_TRUE(AdMob::hasEventListener(rt::AdMobEvent::RECEIVED_AD));
  EXPECT_TRUE(AdMob::hasEventListener(rt::AdMobErrorEvent::FAILED_TO_RECEIVE_AD));

  // network() defaults to a 500 ms latency, so this step delivers both the banner answer and the
  // full-screen answer.
  r.advanceTime(500);
  EXPECT_TRUE(s.banner.shown());
  EXPECT_TRUE(AdMob::isInterstitialReady());
  EXPECT_FALSE(s.interstitialShowing) << "an arriving ad waits for showInterstitialAD";
  EXPECT_EQ(Admobad::Adberr, 0);
  EXPECT_EQ(Admobad::Iaderr, 0);
}

TEST_F(AdmobadTest, StoredIdentifiersAreTheOnesRequested) {
  start();
  // The values are flushed in one run and read by the next start over the same data folder; the
  // full-screen request then uses the stored IAd_ID, while the banner keeps ad().
  gameconfig::shareobjstatic->data.set("Ad_y", 0);
  gameconfig::shareobjstatic->data.set("Ad_ID", "noad");
  gameconfig::shareobjstatic->data.set("IAd_ID", "server-full");
  gameconfig::shareobjstatic->flush();
  start();
  Admobad::admobshow();
  const auto& q = AdMob::state().requests;
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].unitId, ad());
  EXPECT_EQ(q[1].unitId, "server-full");
}

TEST_F(AdmobadTest, ShowingWithNothingLoadedDoesNothing) {
  // Fill with no time passed means the ad is still loading; Never with 500 ms passed means the
  // load has already failed.
  for (auto mode : {AdSettings::Fill, AdSettings::Never}) {
    SCOPED_TRACE(mode == AdSettings::Fill ? "still loading" : "load failed");
    auto& r = start(pubtest::network(mode));
    Admobad::admobshow();
    if (mode == AdSettings::Never) r.advanceTime(500);
    const size_t requests = AdMob::state().requests.size();
    const size_t timers = r.pendingTimers();
    Admobad::showInterstitialAD();
    EXPECT_FALSE(AdMob::state().interstitialShowing);
    EXPECT_EQ(AdMob::state().requests.size(), requests);
    EXPECT_EQ(r.pendingTimers(), timers) << "no preload is scheduled";
  }
}

TEST_F(AdmobadTest, AfterAShownAdTheNextPreloadUsesTheSecondUnit) {
  auto& r = start();
  Admobad::admobshow();
  r.advanceTime(500);
  Admobad::showInterstitialAD();
  EXPECT_TRUE(AdMob::state().interstitialShowing);
  EXPECT_EQ(AdMob::state().interstitialsShown, 1);

  // The next preload comes 3000 ms after the show: at 2999 ms there is still only the first
  // request, and at 3000 ms the second follows, on mov().
  r.advanceTime(2999);
  EXPECT_EQ(fullScreenUnits(), Ids{ad()});
  r.advanceTime(1);
  EXPECT_EQ(fullScreenUnits(), (Ids{ad(), mov()}));
  EXPECT_EQ(Admobad::adstr, mov());

  // The second unit fails: not counted, and the retry goes back to the first unit.
  AdMob::setNetwork(pubtest::network(AdSettings::Never));
  // Changing the network does not affect a request already made, so this mov() load still fills.
  // The show after closing it schedules one more mov() preload, and that one fails.
  r.advanceTime(500);  // the second-unit load was made under the filling network
  AdMob::closeInterstitial();
  Admobad::showInterstitialAD();
  r.advanceTime(3000);
  EXPECT_EQ(fullScreenUnits(), (Ids{ad(), mov(), mov()}));
  r.advanceTime(500);
  // That mov() failure raises Iaderr but not the count; the retry goes back to ad(), and only that
  // failure counts.
  EXPECT_EQ(Admobad::Iaderr, 1);
  EXPECT_EQ(Admobad::AdFailedCount, 0);
  r.advanceTime(3000);
  EXPECT_EQ(fullScreenUnits(), (Ids{ad(), mov(), mov(), ad()}));
  r.advanceTime(500);
  EXPECT_EQ(Admobad::AdFailedCount, 1);
}

TEST_F(AdmobadTest, NeverFillingNetworkRetriesUntilTheCutOff) {
  auto& r = start(pubtest::network(AdSettings::Never));
  Admobad::admobshow();
  r.advanceTime(500);
  EXPECT_EQ(Admobad::Adberr, 1);
  EXPECT_EQ(Admobad::Iaderr, 1);
  EXPECT_EQ(Admobad::AdFailedCount, 0) << "failures before the first preload do not count";

  // Retries every 3000 ms after each failure (500 ms answers): requests at 0, 3500, ..., 52500.
  pass(55000 - 500);  // t = 55000
  EXPECT_EQ(Admobad::AdFailedCount, 15);
  EXPECT_TRUE(AdMob::state().banner.placed) << "the banner stays until the next preload";
  const Ids units = fullScreenUnits();
  ASSERT_EQ(units.size(), 16u);
  for (size_t i = 1; i < units.size(); ++i) EXPECT_EQ(units[i], ad());
  const auto times = fullScreenTimes();
  for (size_t i = 0; i < times.size(); ++i) EXPECT_DOUBLE_EQ(times[i], 3500.0 * i);

  r.advanceTime(999);  // t = 55999
  EXPECT_TRUE(AdMob::state().banner.placed);
  // The retry after the failure at 53000 is due at 56000; it finds 15 failures, removes the banner
  // and schedules nothing more.
  r.advanceTime(1);  // the preload that finds 15 failures
  EXPECT_FALSE(AdMob::state().banner.placed);
  EXPECT_EQ(Admobad::Adberr, 1);
  EXPECT_EQ(Admobad::Iaderr, 1);
  EXPECT_EQ(r.pendingTimers(), 0u);

  const size_t requests = AdMob::state().requests.size();
  pass(600000);
  Admobad::showInterstitialAD();
  pass(600000);
  // After the cut-off, neither time passing nor a show makes any request.
  EXPECT_EQ(AdMob::state().requests.size(), requests) << "nothing more is requested in this run";
  EXPECT_TRUE(trace().size() == 1) << "only ConfigUpdate's line; retries trace nothing";
}

// 15 is the count at which the previous test's cut-off happened. Setting it directly shows that
// the cut-off raises both flags again even after both ads arrived, and makes no request.
TEST_F(AdmobadTest, CutOffAfterALaterArrivalStillSetsBothFlags) {
  auto& r = start();
  Admobad::admobshow();
  r.advanceTime(500);  // banner and full-screen ad arrived: both flags 0
  Admobad::AdFailedCount = 15;
  const size_t requests = AdMob::state().requests.size();
  Admobad::preloadInterstitialAd();
  EXPECT_FALSE(AdMob::state().banner.placed);
  EXPECT_EQ(Admobad::Adberr, 1);
  EXPECT_EQ(Admobad::Iaderr, 1);
  EXPECT_EQ(AdMob::state().requests.size(), requests);
}

// In the table a failure of either kind counts only while adstr is the first unit. Only
// full-screen failures schedule a timer (a retry). Each kind raises only its own flag.
TEST_F(AdmobadTest, FailureEventsCountOnlyOnTheFirstChoiceUnit) {
  struct Case {
    const char* name;
    std::optional<std::string> adstr;
    bool interstitial;
    int count, adberr, iaderr;
    size_t timers;
  };
  const std::string first = publisher::settings().Ad_ID;
  const std::string second = publisher::settings().IMov_ID;
  const Case cases[] = {
      {"before the first preload", std::nullopt, true, 0, 0, 1, 1},
      {"banner before the first preload", std::nullopt, false, 0, 1, 0, 0},
      {"full-screen on the first unit", first, true, 1, 0, 1, 1},
      {"banner while the first unit is in use", first, false, 1, 1, 0, 0},
      {"full-screen on the second unit", second, true, 0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& r = start();
    // adstr is set directly, which puts the handler in each state without running a preload.
    Admobad::adstr = c.adstr;
    rt::AdMobErrorEvent e(rt::AdMobErrorEvent::FAILED_TO_RECEIVE_AD, c.interstitial);
    Admobad::onFailedReceiveAd(e);
    EXPECT_EQ(Admobad::AdFailedCount, c.count);
    EXPECT_EQ(Admobad::Adberr, c.adberr);
    EXPECT_EQ(Admobad::Iaderr, c.iaderr);
    EXPECT_EQ(r.pendingTimers(), c.timers);
  }
}

TEST_F(AdmobadTest, ArrivalsClearTheFlagOfTheirKind) {
  start();
  Admobad::Adberr = 1;
  Admobad::Iaderr = 1;
  // The bool picks the kind: true is full-screen, false is the banner.
  rt::AdMobEvent full(rt::AdMobEvent::RECEIVED_AD, true);
  Admobad::onReceiveAd(full);
  EXPECT_EQ(Admobad::Iaderr, 0);
  EXPECT_EQ(Admobad::Adberr, 1);
  rt::AdMobEvent banner(rt::AdMobEvent::RECEIVED_AD, false);
  Admobad::onReceiveAd(banner);
  EXPECT_EQ(Admobad::Adberr, 0);
  EXPECT_FALSE(AdMob::state().interstitialShowing);
}

TEST_F(AdmobadTest, PreloadErrorIsRetriedSilently) {
  // With 5000 ms answers, the preload called at t = 0 finds the first load still on its way: it
  // makes no request and leaves a retry 3000 ms later, which is refused the same way.
  auto& r = start(pubtest::network(AdSettings::Fill, 5000));
  Admobad::admobshow();
  trace();
  EXPECT_NO_THROW(Admobad::preloadInterstitialAd());  // the first load is still on its way
  EXPECT_EQ(fullScreenUnits(), Ids{ad()});
  EXPECT_EQ(r.pendingTimers(), 3u) << "two answers and the retry";
  r.advanceTime(3000);  // retry: still loading, refused again
  EXPECT_EQ(fullScreenUnits(), Ids{ad()});
  r.advanceTime(2000);  // t = 5000: the first ad arrives
  EXPECT_TRUE(AdMob::isInterstitialReady());
  // The retry scheduled at 3000 comes due at 6000, after the ad arrived at 5000, so it goes
  // through, on mov().
  r.advanceTime(1000);  // t = 6000: the second retry goes through
  EXPECT_EQ(fullScreenUnits(), (Ids{ad(), mov()}));
  EXPECT_TRUE(trace().empty());
}

// setVisibility traces Adberr and then the flag it was given, and changes the banner only while
// Adberr is 0.
TEST_F(AdmobadTest, SetVisibilityTracesAndActsOnlyWithoutABannerError) {
  start();
  Admobad::admobshow();
  trace();
  Admobad::setVisibility(false);
  EXPECT_EQ(trace(), (Lines{"0", "false"}));
  EXPECT_FALSE(AdMob::state().banner.visible);

  Admobad::Adberr = 1;
  Admobad::setVisibility(true);
  EXPECT_EQ(trace(), (Lines{"1", "true"}));
  EXPECT_FALSE(AdMob::state().banner.visible);
}

TEST_F(AdmobadTest, AbsentIdentifiersStillReachTheCutOff) {
  // Both units absent when the ad service starts (a stored offset without
  // identifiers leaves the units in place, here absent ones).
  start();
  gameconfig::shareobjstatic->data.set("Ad_y", 5);
  gameconfig::shareobjstatic->flush();
  auto& r = start(pubtest::network(AdSettings::Fill));
  // The units are cleared after start, so admobshow traces "null" for both. Even on a filling
  // network the run reaches the cut-off within 120 s and ends with no timers left.
  gameconfig::Ad_ID = std::nullopt;
  gameconfig::IAd_ID = std::nullopt;
  Admobad::admobshow();
  EXPECT_EQ(trace(), Lines{"5====null====null"});
  pass(120000);
  EXPECT_FALSE(AdMob::state().banner.placed);
  EXPECT_EQ(Admobad::Adberr, 1);
  EXPECT_EQ(Admobad::Iaderr, 1);
  EXPECT_EQ(r.pendingTimers(), 0u);
}

}  // namespace
