#pragma once
// Rate_Box: opens this game's review page in the store. Also home of the
// store-page helpers that the more-games tiles share.
#include <string>
#include <string_view>

namespace publisher {

/// Host of the App Store's pages.
inline constexpr const char* appStoreHost = "itunes.apple.com";

class Rate_Box {
 public:
  Rate_Box() = delete;

  /// Opens the store's review page of this game ("_blank" window). On iOS 7
  /// the App Store app page instead; off iOS the Android store's page.
  static void showRating();
  /// Kept for the original's interface; they do nothing.
  static void RateBoxStart() {}
  static void onFinishedLevel() {}
};

}  // namespace publisher
