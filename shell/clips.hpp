#pragma once
// The shell's library clip classes: the pick-up sparkle, the level-select
// grid and the two switch clips of the options panel.
#include "platform/display.hpp"

namespace rt {
class Runtime;
}

namespace shell {

/// The pick-up and combination sparkle: plays its 16 frames once and rests on
/// the last one.
class siuh : public rt::MovieClip {
 public:
  siuh();
};

/// The level-select grid (`levels`) with the buttons lv1 to lv13.
class Symbol_235 : public rt::MovieClip {
 public:
  Symbol_235();
};

/// The music switch `valikud.mySoundButton`: frame 1 on, frame 2 off.
class turnmusic_9 : public rt::MovieClip {
 public:
  turnmusic_9();
};

/// The effects switch `valikud.mySoundFX`: frame 1 on, frame 2 off.
class turnsoundfx_13 : public rt::MovieClip {
 public:
  turnsoundfx_13();
};

/// Makes the four classes known to the runtime, so that the movie's instances
/// of them (and `siuh` made by code) get their behaviour. Call before boot.
void registerClasses(rt::Runtime& runtime);

}  // namespace shell
