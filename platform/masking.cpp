/*
 * Estimates how much of a display object shows through a bitmap mask by sampling the mask's alpha
 * once per pixel of the object's rounded box, both placed by stage position. A pixel that lands
 * outside the mask's bitmap counts as hidden.
 */
#include "platform/masking.hpp"

#include <algorithm>
#include <cmath>

#include "platform/bitmap.hpp"

namespace rt {

double shownFraction(const DisplayObject& o) {
  const auto* mask = dynamic_cast<const Bitmap*>(o.mask.get());
  if (!mask || !mask->bitmapData) return 1.0;
  const int w = static_cast<int>(std::lround(o.width)), h = static_cast<int>(std::lround(o.height));
  if (w <= 0 || h <= 0) return 0.0;
  const BitmapData& bd = *mask->bitmapData;
  const double ox = o.stageX(), oy = o.stageY();
  const double mx = mask->stageX(), my = mask->stageY();
  double shown = 0;
  // Each pixel of the object's box samples the mask at its centre.
  for (int j = 0; j < h; ++j) {
    const int py = static_cast<int>(std::floor(oy + j + 0.5 - my));
    if (py < 0 || py >= bd.height()) continue;
    for (int i = 0; i < w; ++i) {
      const int px = static_cast<int>(std::floor(ox + i + 0.5 - mx));
      if (px < 0 || px >= bd.width()) continue;
      // The alpha byte is weighted: 255 adds 1, 128 adds about 0.5, 0 adds nothing.
      shown += static_cast<double>(bd.getPixel32(px, py) >> 24) / 255.0;
    }
  }
  return shown / (static_cast<double>(w) * h);
}

}  // namespace rt
