#pragma once
// The publisher's library classes that the movie places: the hint button
// "tips" and the more-games host "ads". The composition root calls this
// before the game starts.
namespace rt {
class Runtime;
}

namespace publisher {

void registerClasses(rt::Runtime& runtime);

}  // namespace publisher
