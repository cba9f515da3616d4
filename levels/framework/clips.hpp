#pragma once
// Library clip classes shared by the levels: the slot highlight and the base
// of the inventory-slot classes. The movie binds its symbols to them; their
// only behaviour is to hold the clip still on its first frame (some on a
// later one too), so that a clip shows one picture until level code moves it.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/display.hpp"

namespace rt {
class Runtime;
}

namespace levels {

/// A clip that stops on the given frames when the playhead enters them.
class StillClip : public rt::MovieClip {
 public:
  StillClip(std::string_view className, std::initializer_list<int> stopFrames);
};

/// The highlight of an inventory slot: frame 1 off, frame 2 on.
class valgus_51 : public StillClip {
 public:
  valgus_51();
};

/// An inventory slot: its frame is the slot's content; it declares its
/// highlight child LV<n>valgus<s>.
class SlotClip : public StillClip {
 public:
  SlotClip(std::string_view className, std::string highlightName, std::initializer_list<int> stopFrames = {1});
  /// The declared highlight child (the null-reference error if the symbol
  /// does not place it).
  rt::MovieClip& highlight() const;

 private:
  std::string highlightName_;
};

/// Makes the shared classes known to the runtime.
void registerClasses(rt::Runtime& runtime);

}  // namespace levels
