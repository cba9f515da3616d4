/*
 * Simulates the ad extension one runtime at a time. A single static slot holds an Extension with
 * the public state, the network setting, a seeded generator and a dispatcher, and ext() replaces
 * it whenever the current runtime or its stage differs. Each request appends an AdRequest, decides
 * its fill at once through fillFailure, and schedules answer on the runtime's clock after the
 * configured latency. answer ignores extensions that are no longer in the slot and banner answers
 * from an older banner generation, then updates the state and either dispatches an event or
 * retries the fallback unit once.
 */
#include "platform/admob.hpp"

#include <memory>
#include <random>

#include "platform/errors.hpp"

namespace rt {

namespace {

struct Extension {
  // The runtime this state belongs to: its address and its stage's control
  // block (a later runtime at the same address has a different stage).
  const Runtime* runtime = nullptr;
  std::weak_ptr<DisplayObject> stage;

  AdMobState pub;
  AdSettings net;
  std::mt19937_64 rng;
  EventDispatcher dispatcher;
  uint64_t bannerGeneration = 0;  // a new or removed banner drops older answers
};

std::shared_ptr<Extension>& slot() {
  static std::shared_ptr<Extension> s;
  return s;
}

bool belongsTo(const Extension& e, Runtime& r) {
  if (e.runtime != &r) return false;
  std::weak_ptr<DisplayObject> cur = r.stage().weak_from_this();
  if (cur.expired() && e.stage.expired()) return true;  // stage not shared-owned: the address decides
  // Neither weak pointer orders before the other only when both share one control block, so the
  // same address with a new stage fails.
  return !e.stage.owner_before(cur) && !cur.owner_before(e.stage);
}

std::shared_ptr<Extension> fresh(Runtime& r) {
  auto e = std::make_shared<Extension>();
  e->runtime = &r;
  e->stage = r.stage().weak_from_this();
  e->net = r.config().ads;
  e->rng.seed(e->net.seed);
  return e;
}

/// The current runtime's extension, renewed when the runtime changed.
Extension& ext() {
  Runtime& r = Runtime::current();
  auto& s = slot();
  // An empty slot, or one left by another runtime, gets a new extension; the old state, listeners
  // and log are dropped.
  if (!s || !belongsTo(*s, r)) s = fresh(r);
  return *s;
}

std::optional<std::string> fillFailure(Extension& e, const std::optional<std::string>& unit) {
  if (!unit || unit->empty()) return "Missing ad unit id";
  switch (e.net.mode) {
    case AdSettings::Fill: return std::nullopt;
    case AdSettings::Never: return "No fill";
    case AdSettings::Rate: {
      // Example with rate 0.3: a draw of 0.25 fills and a draw of 0.5 gives "No fill".
      double u = static_cast<double>(e.rng() >> 11) * 0x1.0p-53;  // [0, 1), the same on every platform
      if (u < e.net.rate) return std::nullopt;
      return "No fill";
    }
  }
  // Reached only when mode holds a value that none of the cases names.
  return "No fill";
}

// Takes the shared pointer so the caller's reference keeps the extension alive while the listeners
// run.
void dispatch(const std::shared_ptr<Extension>& keep, Event& ev) { keep->dispatcher.dispatchEvent(ev); }

void request(Extension& e, AdRequest::Kind kind, const std::optional<std::string>& unit,
             const std::optional<std::string>& fallback, bool autoShow);

void answer(const std::weak_ptr<Extension>& weak, size_t index, std::optional<std::string> failure,
            std::optional<std::string> fallback, uint64_t bannerGeneration) {
  auto keep = weak.lock();
  // An answer whose extension has since been replaced in the slot changes nothing and sends no
  // event.
  if (!keep || keep != slot()) return;
  Extension& e = *keep;
  // The index stays valid because this extension's log is only appended to.
  AdRequest& req = e.pub.requests[index];
  const bool interstitial = req.kind == AdRequest::Interstitial;

  // Example: showAd raises the generation to 1 and the request captures 1; destroyAd raises it to
  // 2, so this answer is marked Dropped with no event.
  if (!interstitial && bannerGeneration != e.bannerGeneration) {
    req.outcome = AdRequest::Dropped;
    return;
  }
  if (!failure) {
    req.outcome = AdRequest::Filled;
    if (interstitial) {
      e.pub.interstitialLoading = false;
      if (req.autoShow) {
        e.pub.interstitialShowing = true;
        ++e.pub.interstitialsShown;
      } else {
        e.pub.interstitialReady = true;
      }
    } else {
      e.pub.banner.loaded = true;
    }
    AdMobEvent ev(AdMobEvent::RECEIVED_AD, interstitial);
    dispatch(keep, ev);
    return;
  }
  req.outcome = AdRequest::Failed;
  if (fallback) {
    // The retry passes no fallback of its own, so there are at most two tries. The failed first
    // entry stays in the log, and interstitialLoading stays true until the second answer.
    request(e, req.kind, fallback, std::nullopt, req.autoShow);
    return;
  }
  if (interstitial) e.pub.interstitialLoading = false;
  AdMobErrorEvent ev(AdMobErrorEvent::FAILED_TO_RECEIVE_AD, interstitial, *failure);
  dispatch(keep, ev);
}

void request(Extension& e, AdRequest::Kind kind, const std::optional<std::string>& unit,
             const std::optional<std::string>& fallback, bool autoShow) {
  Runtime& r = Runtime::current();
  AdRequest req;
  req.kind = kind;
  req.unitId = unit;
  req.autoShow = autoShow;
  req.time = r.now();
  e.pub.requests.push_back(req);
  const size_t index = e.pub.requests.size() - 1;
  auto failure = fillFailure(e, unit);
  // A weak pointer, so a pending timeout does not keep a replaced extension alive.
  std::weak_ptr<Extension> weak = slot();
  const uint64_t generation = e.bannerGeneration;
  // The outcome is drawn now rather than on arrival, so Rate draws follow the order of the
  // requests.
  r.setTimeout([weak, index, failure, fallback, generation] { answer(weak, index, failure, fallback, generation); },
               e.net.latencyMs);
}

void requireInit(const Extension& e) {
  if (!e.pub.initialised) throw IOError(3901, "AdMob is not initialised.");
}

}  // namespace

void AdMob::init(const std::optional<std::string>& publisherId, const std::optional<std::string>& secondPublisherId) {
  Extension& e = ext();
  e.pub.initialised = true;
  e.pub.publisherId = publisherId;
  e.pub.secondPublisherId = secondPublisherId;
}

void AdMob::showAd(const std::string& type, const std::string& horizontalAlign, const std::string& verticalAlign,
                   int offsetX, int offsetY) {
  Extension& e = ext();
  requireInit(e);
  // A raised generation makes any answer still pending for the previous banner be dropped.
  ++e.bannerGeneration;
  auto& b = e.pub.banner;
  const bool visible = b.visible;
  // The banner is reset completely except for its visibility, which carries over to the
  // replacement.
  b = AdMobState::Banner{};
  b.placed = true;
  b.visible = visible;
  b.size = type;
  b.horizontalAlign = horizontalAlign;
  b.verticalAlign = verticalAlign;
  b.offsetX = offsetX;
  b.offsetY = offsetY;
  request(e, AdRequest::Banner, e.pub.publisherId, e.pub.secondPublisherId, false);
}

void AdMob::loadInterstitial(const std::optional<std::string>& adUnitID, bool autoShow,
                             const std::optional<std::string>& secondAdUnitID) {
  Extension& e = ext();
  requireInit(e);
  if (e.pub.interstitialLoading) throw IOError(3902, "An interstitial ad is already loading.");
  e.pub.interstitialLoading = true;
  e.pub.interstitialReady = false;  // a new load replaces one not shown yet
  request(e, AdRequest::Interstitial, adUnitID, secondAdUnitID, autoShow);
}

bool AdMob::isInterstitialReady() { return ext().pub.interstitialReady; }

void AdMob::showPendingInterstitial() {
  Extension& e = ext();
  // Without a ready ad the call does nothing, so the shown count cannot rise twice for one load.
  if (!e.pub.interstitialReady) return;
  e.pub.interstitialReady = false;
  e.pub.interstitialShowing = true;
  ++e.pub.interstitialsShown;
}

void AdMob::destroyAd() {
  Extension& e = ext();
  ++e.bannerGeneration;
  e.pub.banner = AdMobState::Banner{};
}

void AdMob::setVisibility(bool visible) { ext().pub.banner.visible = visible; }

void AdMob::addEventListener(const std::string& type, Listener listener, bool useCapture, int priority,
                             bool useWeakReference) {
  ext().dispatcher.addEventListener(type, std::move(listener), useCapture, priority, useWeakReference);
}

void AdMob::removeEventListener(const std::string& type, const Listener& listener, bool useCapture) {
  ext().dispatcher.removeEventListener(type, listener, useCapture);
}

bool AdMob::hasEventListener(const std::string& type) { return ext().dispatcher.hasEventListener(type); }

const AdMobState& AdMob::state() {
  static const AdMobState none;
  // Without a runtime it returns a static default state instead of creating an extension.
  if (!Runtime::hasCurrent()) return none;
  return ext().pub;
}

void AdMob::closeInterstitial() { ext().pub.interstitialShowing = false; }

void AdMob::setNetwork(const AdSettings& settings) {
  Extension& e = ext();
  e.net = settings;
  // Reseeding restarts the Rate draws, so the same settings give the same fill sequence again.
  e.rng.seed(settings.seed);
}

void AdMob::resetForRuntime() {
  if (!Runtime::hasCurrent()) {
    // With no runtime the slot is emptied, and the next ext() call builds a new extension.
    slot().reset();
    return;
  }
  slot() = fresh(Runtime::current());
}

}  // namespace rt
