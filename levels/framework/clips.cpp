/*
 * Binds clip classes to the runtime: StillClip turns its 1-based stop frames into frame scripts,
 * and SlotClip adds a lookup of its named highlight child.
 */
#include "levels/framework/clips.hpp"

#include "platform/runtime.hpp"

namespace levels {

StillClip::StillClip(std::string_view className, std::initializer_list<int> stopFrames) : rt::MovieClip(className) {
  // Frames are 1-based here and 0-based in addFrameScript, so {1} puts the stop on index 0.
  for (int f : stopFrames) addFrameScript(f - 1, [this] { stop(); });
}

valgus_51::valgus_51() : StillClip("valgus_51", {1}) {}

SlotClip::SlotClip(std::string_view className, std::string highlightName, std::initializer_list<int> stopFrames)
    : StillClip(className, stopFrames), highlightName_(std::move(highlightName)) {}

rt::MovieClip& SlotClip::highlight() const { return child<rt::MovieClip>(highlightName_); }

void registerClasses(rt::Runtime& runtime) {
  runtime.registerClass("valgus_51", [] { return std::make_shared<valgus_51>(); });
}

}  // namespace levels
