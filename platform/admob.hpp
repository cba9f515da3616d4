#pragma once
// The ad extension: a banner and full-screen (interstitial) ads over a
// simulated ad network. Whether a request fills and how long it takes is the
// runtime's ad setting (RuntimeConfig::ads): always fill, never fill, or a
// seeded fill rate, each answer arriving after the latency on the runtime's
// clock. Outcomes are delivered as events on the main thread, never inside
// the call that made the request.
//
// All state belongs to the current runtime: a new runtime starts with no
// banner, no full-screen ad, no listeners and an empty request log.
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/events.hpp"
#include "platform/runtime.hpp"

namespace rt {

/// Banner sizes.
namespace AdMobAdType {
inline constexpr const char* BANNER = "BANNER";                    // 320 x 50
inline constexpr const char* IAB_LEADERBOARD = "IAB_LEADERBOARD";  // 728 x 90
}  // namespace AdMobAdType

/// Banner alignments: LEFT, CENTER, RIGHT horizontally; TOP, MIDDLE, BOTTOM vertically.
namespace AdMobAlignment {
inline constexpr const char* LEFT = "LEFT";
inline constexpr const char* CENTER = "CENTER";
inline constexpr const char* RIGHT = "RIGHT";
inline constexpr const char* TOP = "TOP";
inline constexpr const char* MIDDLE = "MIDDLE";
inline constexpr const char* BOTTOM = "BOTTOM";
}  // namespace AdMobAlignment

/// An ad arrived: the banner's (isInterstitial false) or a full-screen one.
class AdMobEvent : public Event {
 public:
  static constexpr const char* RECEIVED_AD = "receivedAd";
  explicit AdMobEvent(std::string type, bool isInterstitial = false)
      : Event(std::move(type)), isInterstitial(isInterstitial) {}
  bool isInterstitial;
};

/// A request was not filled; `text` says why.
class AdMobErrorEvent : public Event {
 public:
  static constexpr const char* FAILED_TO_RECEIVE_AD = "failedToReceiveAd";
  explicit AdMobErrorEvent(std::string type, bool isInterstitial = false, std::string reason = {})
      : Event(std::move(type)), isInterstitial(isInterstitial) {
    text = std::move(reason);
  }
  bool isInterstitial;
};

/// One request to the ad network, as the player and tests see it.
struct AdRequest {
  enum Kind { Banner, Interstitial } kind = Banner;
  std::optional<std::string> unitId;  // absent when the caller gave none
  bool autoShow = false;              // full-screen only
  double time = 0;                    // runtime clock when made
  enum Outcome { Pending, Filled, Failed, Dropped } outcome = Pending;
};

/// What the extension is doing now, for the player's screen and for tests.
struct AdMobState {
  bool initialised = false;
  std::optional<std::string> publisherId, secondPublisherId;

  struct Banner {
    bool placed = false;  // showAd called and not destroyed since
    bool loaded = false;  // an ad arrived for the placed banner
    bool visible = true;  // setVisibility
    std::string size;     // AdMobAdType
    std::string horizontalAlign, verticalAlign;
    int offsetX = 0, offsetY = 0;
    /// On screen: placed, loaded and visible.
    bool shown() const { return placed && loaded && visible; }
  } banner;

  bool interstitialLoading = false;
  bool interstitialReady = false;    // loaded, not shown yet
  bool interstitialShowing = false;  // covering the game until closed
  int interstitialsShown = 0;

  std::vector<AdRequest> requests;  // every network request, in order
};

class AdMob {
 public:
  /// Starts the extension; `publisherId` becomes the banner's ad unit.
  static void init(const std::optional<std::string>& publisherId,
                   const std::optional<std::string>& secondPublisherId = std::nullopt);
  /// Places a banner (replacing any earlier one) and requests an ad for it.
  /// Raises the runtime's error before init.
  static void showAd(const std::string& type, const std::string& horizontalAlign, const std::string& verticalAlign,
                     int offsetX = 0, int offsetY = 0);
  /// Starts loading a full-screen ad; with autoShow it is shown on arrival.
  /// When the first unit is not filled and a second one is given, the second
  /// is tried before the failure is reported. Raises the runtime's error before
  /// init and while an earlier full-screen ad is still loading.
  static void loadInterstitial(const std::optional<std::string>& adUnitID, bool autoShow = true,
                               const std::optional<std::string>& secondAdUnitID = std::nullopt);
  static bool isInterstitialReady();
  /// Shows the loaded full-screen ad; nothing when none is ready.
  static void showPendingInterstitial();
  /// Removes the banner; an answer still on its way for it is dropped.
  static void destroyAd();
  static void setVisibility(bool visible);

  static void addEventListener(const std::string& type, Listener listener, bool useCapture = false,
                               int priority = 0, bool useWeakReference = false);
  static void removeEventListener(const std::string& type, const Listener& listener, bool useCapture = false);
  static bool hasEventListener(const std::string& type);

  /// Free functions taking the extension's own event classes.
  template <class E>
    requires(std::is_base_of_v<Event, E> && !std::is_same_v<E, Event>)
  static void addEventListener(const std::string& type, void (*fn)(E&), bool useCapture = false, int priority = 0,
                               bool useWeakReference = false) {
    addEventListener(type, listenerOf(fn), useCapture, priority, useWeakReference);
  }
  template <class E>
    requires(std::is_base_of_v<Event, E> && !std::is_same_v<E, Event>)
  static void removeEventListener(const std::string& type, void (*fn)(E&), bool useCapture = false) {
    removeEventListener(type, listenerOf(fn), useCapture);
  }

  // --- for the player and tests -------------------------------------------
  /// The state of the current runtime's extension (empty without a runtime).
  static const AdMobState& state();
  /// The player closes a full-screen ad that is showing.
  static void closeInterstitial();
  /// Changes the simulated network for the rest of the run (the runtime's
  /// setting applies until then). A Rate setting restarts its draw at its seed.
  static void setNetwork(const AdSettings& settings);
  /// Forgets everything of the current runtime's extension. The state is also
  /// renewed on its own whenever a different runtime is current.
  static void resetForRuntime();

 private:
  template <class E>
  static Listener listenerOf(void (*fn)(E&)) {
    return Listener::custom(reinterpret_cast<const void*>(fn), 0,
                            [fn](Event& e) { fn(static_cast<E&>(e)); });
  }
};

}  // namespace rt
