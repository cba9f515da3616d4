#pragma once
// The sound catalogue: every sound class of the movie with the length of its
// data, and the order in which the shell creates its effect objects.
#include <string>
#include <vector>

namespace rt {
class Runtime;
}

namespace assets {

struct SoundClass {
  std::string name;  // the library class name, e.g. "walkPast"
  double lengthMs;   // length of one loop
};

/// All 118 sound classes of the movie, in name order.
const std::vector<SoundClass>& soundClasses();

/// The 103 effect objects in the order the start-up frame creates them, each
/// given by the name that follows "myFX" in its field: `myFXsnipper` first,
/// `myFXkruviK` last. Every entry names its own sound class, except
/// "purunemine" (between "negative" and "slideBack"), the second, independent
/// object of the class "shatter" (field `myFXpurunemine`).
const std::vector<std::string>& effectCreationOrder();

/// Tells the runtime the length of every sound class.
void registerSounds(rt::Runtime& runtime);

}  // namespace assets
