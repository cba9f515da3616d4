/*
 * Builds the host clip with one named more-games strip, 800 × 480, as its child.
 */
#include "publisher/ads.hpp"

namespace publisher {

ads::ads() : rt::MovieClip("ads") {
  GameAd = std::make_shared<moregame>(800, 480);
  GameAd->name = "GameAd";
  addChild(GameAd);
}

}  // namespace publisher
