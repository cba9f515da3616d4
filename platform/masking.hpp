#pragma once
// How much of a masked object still shows. A clip cached as a bitmap and
// masked by a bitmap (also cached) shows where the mask is opaque, in
// proportion to the mask's alpha, and nowhere outside the mask.
#include "platform/display.hpp"

namespace rt {

/// The shown share of the object's box, from 0 to 1: 1 without a mask (or
/// with a mask that is not a bitmap), 0 for an empty box.
double shownFraction(const DisplayObject& o);

}  // namespace rt
