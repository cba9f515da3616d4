/*
 * Builds the game's level list and makes its library classes known to a runtime. The list is built
 * fresh on each call and nothing is kept here.
 */
#include "app/levels.hpp"

#include "assets/sounds.hpp"
#include "levels/level01/level01.hpp"
#include "levels/level02/level02.hpp"
#include "levels/level03/level03.hpp"
#include "levels/level04/level04.hpp"
#include "levels/level05/level05.hpp"
#include "levels/level06/level06.hpp"
#include "levels/level07/level07.hpp"
#include "levels/level08/level08.hpp"
#include "levels/level09/level09.hpp"
#include "levels/level10/level10.hpp"
#include "levels/level11/level11.hpp"
#include "levels/level12/level12.hpp"
#include "platform/runtime.hpp"
#include "publisher/classes.hpp"
#include "shell/clips.hpp"

namespace app {

// Pushes Level01 through Level12 in that order, so index 0 holds the first level. Each call makes
// new objects, owned by the returned vector.
std::vector<std::unique_ptr<shell::Level>> makeLevels() {
  std::vector<std::unique_ptr<shell::Level>> levels;
  levels.push_back(std::make_unique<::levels::Level01>());
  levels.push_back(std::make_unique<::levels::Level02>());
  levels.push_back(std::make_unique<::levels::Level03>());
  levels.push_back(std::make_unique<::levels::Level04>());
  levels.push_back(std::make_unique<::levels::Level05>());
  levels.push_back(std::make_unique<::levels::Level06>());
  levels.push_back(std::make_unique<::levels::Level07>());
  levels.push_back(std::make_unique<::levels::Level08>());
  levels.push_back(std::make_unique<::levels::Level09>());
  levels.push_back(std::make_unique<::levels::Level10>());
  levels.push_back(std::make_unique<::levels::Level11>());
  levels.push_back(std::make_unique<::levels::Level12>());
  return levels;
}

// Sounds are registered first, then the publisher's classes, then the shell's, all on the same
// runtime.
void registerLibrary(rt::Runtime& runtime) {
  assets::registerSounds(runtime);
  publisher::registerClasses(runtime);
  shell::registerClasses(runtime);
}

}  // namespace app
