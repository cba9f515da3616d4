#pragma once
// ads: the host clip of the more-games strip, placed on the main menu by the
// movie. It creates one strip for the 800 × 480 design stage.
#include <memory>

#include "platform/display.hpp"
#include "publisher/moregame.hpp"

namespace publisher {

class ads : public rt::MovieClip {
 public:
  ads();
  std::shared_ptr<moregame> GameAd;
};

}  // namespace publisher
