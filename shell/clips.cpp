/*
 * Gives the shell's library clips their frame scripts and registers one factory per class name,
 * each making a fresh instance.
 */
#include "shell/clips.hpp"

#include "platform/runtime.hpp"

namespace shell {

siuh::siuh() : rt::MovieClip("siuh") {
  // Frame index 15 is the sixteenth frame, the last one.
  addFrameScript(15, [this] { stop(); });
}

Symbol_235::Symbol_235() : rt::MovieClip("Symbol_235") {}

turnmusic_9::turnmusic_9() : rt::MovieClip("turnmusic_9") {
  // Keeps the switch on frame 1 until code moves it.
  addFrameScript(0, [this] { stop(); });
}

turnsoundfx_13::turnsoundfx_13() : rt::MovieClip("turnsoundfx_13") {
  addFrameScript(0, [this] { stop(); });
}

void registerClasses(rt::Runtime& runtime) {
  runtime.registerClass("siuh", [] { return std::make_shared<siuh>(); });
  runtime.registerClass("Symbol_235", [] { return std::make_shared<Symbol_235>(); });
  runtime.registerClass("turnmusic_9", [] { return std::make_shared<turnmusic_9>(); });
  runtime.registerClass("turnsoundfx_13", [] { return std::make_shared<turnsoundfx_13>(); });
}

}  // namespace shell
