/*
 * Runs the ads through static state. admobshow starts the service, shows the banner, loads a first
 * full-screen ad and registers the handlers that keep the error flags. A failed full-screen load,
 * or a shown one, schedules preloadInterstitialAd 3000 ms later; that call loads again, or at the
 * cut-off removes the ads.
 */
#include "publisher/admobad.hpp"

#include <exception>

#include "platform/runtime.hpp"
#include "publisher/gameconfig.hpp"

namespace publisher {

int Admobad::Adberr = 0;
int Admobad::Iaderr = 0;
int Admobad::AdFailedCount = 0;
std::optional<std::string> Admobad::adstr;
int Admobad::wx = 0;
int Admobad::hy = 0;

void Admobad::schedulePreload() { rt::setTimeout([] { preloadInterstitialAd(); }, preloadDelayMs); }

void Admobad::admobshow() {
  gameconfig::ConfigUpdate();
  rt::AdMob::init(gameconfig::Ad_ID, std::nullopt);
  wx = rt::capabilities().screenResolutionY;
  hy = rt::capabilities().screenResolutionX;
  // If either side is 1024 or 2048 pixels, the leaderboard size is used; any other screen, for
  // example 1920 × 1080, gets the standard banner.
  const bool tablet = wx == 2048 || wx == 1024 || hy == 2048 || hy == 1024;
  const char* size = tablet ? rt::AdMobAdType::IAB_LEADERBOARD : rt::AdMobAdType::BANNER;
  rt::AdMob::showAd(size, rt::AdMobAlignment::CENTER, rt::AdMobAlignment::BOTTOM, 0, 0);
  rt::AdMob::loadInterstitial(gameconfig::IAd_ID, false, std::nullopt);
  rt::AdMob::addEventListener(rt::AdMobErrorEvent::FAILED_TO_RECEIVE_AD, &Admobad::onFailedReceiveAd);
  rt::AdMob::addEventListener(rt::AdMobEvent::RECEIVED_AD, &Admobad::onReceiveAd);
}

void Admobad::showInterstitialAD() {
  if (rt::AdMob::isInterstitialReady()) {
    rt::AdMob::showPendingInterstitial();
    schedulePreload();
  }
}

void Admobad::preloadInterstitialAd() {
  try {
    // After a failure (Iaderr 1) the next load uses IAd_ID, otherwise IMov_ID; only IAd_ID loads
    // add to AdFailedCount.
    adstr = Iaderr == 1 ? gameconfig::IAd_ID : std::optional<std::string>(gameconfig::IMov_ID);
    if (AdFailedCount < failureCutOff) {
      rt::AdMob::loadInterstitial(adstr, false, std::nullopt);
    } else {
      rt::AdMob::destroyAd();
      Adberr = 1;
      Iaderr = 1;
    }
  } catch (const std::exception&) {
    schedulePreload();
  }
}

void Admobad::onFailedReceiveAd(rt::AdMobErrorEvent& e) {
  // Compared as the original compared strings: two absent identifiers are equal.
  if (adstr == gameconfig::IAd_ID) ++AdFailedCount;
  if (e.isInterstitial) {
    schedulePreload();
    Iaderr = 1;
  } else {
    Adberr = 1;
  }
}

void Admobad::onReceiveAd(rt::AdMobEvent& e) {
  if (e.isInterstitial)
    Iaderr = 0;
  else
    Adberr = 0;
}

void Admobad::setVisibility(bool visible) {
  rt::trace(std::to_string(Adberr));
  rt::trace(visible ? "true" : "false");
  if (Adberr == 0) rt::AdMob::setVisibility(visible);
}

}  // namespace publisher
