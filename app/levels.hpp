#pragma once
// The composition root's list of the game's levels and library classes.
#include <memory>
#include <vector>

#include "shell/level.hpp"

namespace rt {
class Runtime;
}

namespace app {

/// One object per linked level, in level order; the MainTimeline takes them.
std::vector<std::unique_ptr<shell::Level>> makeLevels();

/// Makes the library classes of the game known to the runtime: sound lengths,
/// the publisher's and the shell's clip classes (each level registers its own
/// when it is attached). Call before booting the MainTimeline.
void registerLibrary(rt::Runtime& runtime);

}  // namespace app
