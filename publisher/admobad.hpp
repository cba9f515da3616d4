#pragma once
// Admobad: the banner at the bottom of the screen for the whole run and the
// full-screen ads, loaded in advance and shown when the shell asks. Failed
// full-screen loads are retried every 3000 ms; after 15 failures counted on
// the first-choice unit the banner is removed and no more ads are requested.
#include <optional>
#include <string>

#include "platform/admob.hpp"

namespace publisher {

class Admobad {
 public:
  Admobad() = delete;

  /// Banner error flag: 1 after a banner failed and after the cut-off.
  static int Adberr;
  /// Full-screen error flag; chooses the unit of the next preload.
  static int Iaderr;
  /// Failures counted while the unit in use is gameconfig::IAd_ID.
  static int AdFailedCount;
  /// The unit of the last preload (absent before the first).
  static std::optional<std::string> adstr;
  /// The device's screen height and width.
  static int wx;
  static int hy;

  /// Failure count at which the next preload gives up on ads for the run.
  static constexpr int failureCutOff = 15;
  /// Delay before the next full-screen ad is loaded.
  static constexpr double preloadDelayMs = 3000;

  /// Starts the ad service, the banner and the first full-screen load.
  static void admobshow();
  /// Shows a loaded full-screen ad, if there is one, and loads the next one later.
  static void showInterstitialAD();
  /// Loads the next full-screen ad (run by the 3000 ms timer).
  static void preloadInterstitialAd();
  static void onReceiveAd(rt::AdMobEvent& e);
  static void onFailedReceiveAd(rt::AdMobErrorEvent& e);
  /// Hides or shows the banner.
  static void setVisibility(bool visible);

 private:
  static void schedulePreload();
};

}  // namespace publisher
