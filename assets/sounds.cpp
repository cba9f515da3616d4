/*
 * Keeps the sound catalogue in two tables, each built on the first call of its function and shared
 * by every later call. The first holds the movie's sound classes with the length of one loop in
 * milliseconds. The second holds the names of the effect objects in the order the start-up frame
 * creates them. registerSounds reads only the first table and hands the runtime each class's
 * length. A name in one table need not appear in the other.
 */
#include "assets/sounds.hpp"

#include "platform/runtime.hpp"

namespace assets {

const std::vector<SoundClass>& soundClasses() {
  // Kept in byte-wise name order, so upper-case names come first (TitleMusic before ava_kapp) and
  // a new class goes in at its sorted place. Lengths are in milliseconds, so TitleMusic's 60000 is
  // a one-minute loop.
  static const std::vector<SoundClass> classes{
      {"TitleMusic", 60000},   // title music, looped
      {"TitleMusic_", 60000},  // unused copy of the title music
      {"ava_kapp", 900},       // cupboard opens
      {"ava_kylmik", 1100},    // fridge opens
      {"beep", 250},
      {"blockMove", 1200},
      {"blow", 900},
      {"bounce", 500},
      {"burning", 3000},  // fire loop of level 4
      {"chops", 700},
      {"cleaning", 1500},
      {"coin", 600},
      {"collectItem", 700},
      {"collectItem_", 700},
      {"collectKey", 800},
      {"compComp", 1500},
      {"concrMove", 1400},
      {"concreteStep", 600},
      {"cracker", 800},
      {"drill", 2000},
      {"drilling", 2500},
      {"dropp", 400},
      {"drum", 900},
      {"ele", 1000},
      {"expo", 2000},
      {"gBang", 1200},
      {"glassHit", 900},
      {"gong", 2500},
      {"hit1", 400},
      {"hit2", 400},
      {"hit3", 400},
      {"hitGround", 600},
      {"hots", 800},
      {"kaalMaha", 900},
      {"kaotus", 1500},
      {"keyPut", 600},
      {"kirkaga", 700},
      {"kirstLahti", 1200},
      {"knok", 500},
      {"kraaniK", 800},
      {"kromps", 500},
      {"kruviK", 700},
      {"kuku", 1500},
      {"kustuta", 1200},
      {"lazer", 800},
      {"levComp", 2500},  // level complete
      {"liiguta", 800},
      {"liiguta_midagi", 900},
      {"locked", 500},
      {"loikama", 700},
      {"maas", 600},
      {"magneto", 1000},
      {"negative", 400},
      {"onFire", 1500},
      {"openChest", 1000},
      {"openChest2", 1100},
      {"pabKrab", 600},
      {"piiks", 300},
      {"plahvatus", 2200},
      {"poleb", 1800},
      {"popping", 500},
      {"popz", 300},
      {"poss", 400},
      {"pourWine", 1800},
      {"pouring", 2000},
      {"power", 1200},
      {"pumpVesi", 2000},
      {"putPlace", 500},
      {"puzzleVahetus", 400},
      {"raiumine", 900},
      {"ripping", 800},
      {"saagimine", 2000},
      {"safeDoor", 1300},
      {"scratch", 700},
      {"selectah", 200},  // button press
      {"selectah_", 200},
      {"shatter", 1000},
      {"shotter", 900},
      {"slide", 600},
      {"slideBack", 600},
      {"slideDoor", 1200},
      {"slideMaal", 1000},
      {"smash", 900},
      {"smok", 400},
      {"snipper", 500},
      {"sula", 1500},
      {"sulge_kylmik", 800},  // fridge closes
      {"swis", 300},
      {"swoosh", 500},
      {"tick", 200},
      {"ticker", 1500},
      {"together", 700},
      {"torch", 1000},
      {"uksAvaneb", 1500},  // door opens
      {"uksKinni", 1000},
      {"unlock", 600},
      {"v6it", 2500},
      {"vaheSound", 500},
      {"valikItem", 250},    // slot selected
      {"valikItemBC", 250},  // slot deselected
      {"varin", 1000},
      {"vihje", 600},
      {"vinylStart", 1500},
      {"vise1", 500},
      {"vise2", 500},
      {"vise3", 500},
      {"vise4", 500},
      {"vise5", 500},
      {"vise6", 500},
      {"voolab", 2000},
      {"votiKukub", 700},
      {"wDrip", 400},
      {"wDrip2", 400},
      {"walkBak", 600},   // footsteps back to the room
      {"walkPast", 600},  // footsteps into a close-up
      {"waterRush", 2500},
      {"waterVoolab", 2500},
      {"winning", 3000},
  };
  // Being a function-local static, the table is built once, and the language makes that first
  // initialisation safe against concurrent callers. The returned reference stays valid for the
  // rest of the program.
  return classes;
}

const std::vector<std::string>& effectCreationOrder() {
  // This list is not in name order: position is the creation order itself, so moving an entry
  // changes which effect is made first. Each entry is the suffix after "myFX". "purunemine" has no
  // class of its own in soundClasses, and some classes, such as TitleMusic and hit1, appear
  // nowhere here.
  static const std::vector<std::string> order{
      "snipper", "slideDoor", "openChest2", "blockMove", "concreteStep", "vinylStart", "waterRush", "tick", "kirkaga",
      "saagimine", "pourWine", "torch", "unlock", "locked", "ava_kapp", "burning", "hots", "pouring", "openChest",
      "cleaning", "compComp", "waterVoolab", "putPlace", "concrMove", "pumpVesi", "levComp", "valikItemBC",
      "valikItem", "walkBak", "walkPast", "collectKey", "pabKrab", "kaalMaha", "keyPut", "liiguta_midagi",
      "ava_kylmik", "sulge_kylmik", "vihje", "coin", "drum", "poleb", "kromps", "gong", "wDrip2", "wDrip", "kraaniK",
      "hitGround", "shotter", "raiumine", "plahvatus", "shatter", "gBang", "votiKukub", "sula", "onFire", "kustuta",
      "voolab", "lazer", "magneto", "liiguta", "loikama", "popping", "blow", "ripping", "hit2", "popz", "vise4",
      "beep", "chops", "maas", "scratch", "winning", "varin", "glassHit", "ticker", "knok", "ele", "smok", "swoosh",
      "bounce", "swis", "safeDoor", "poss", "slideMaal", "negative", "purunemine", "slideBack", "slide", "uksAvaneb",
      "uksKinni", "collectItem", "puzzleVahetus", "kirstLahti", "drill", "power", "cracker", "kuku", "together",
      "drilling", "smash", "selectah", "vaheSound", "kruviK",
  };
  return order;
}

void registerSounds(rt::Runtime& runtime) {
  // Each class's length goes to the runtime under its name, as in setSoundLength("walkPast", 600).
  // The effect order plays no part here, so "purunemine" gets no length from this call.
  for (const SoundClass& s : soundClasses()) runtime.setSoundLength(s.name, s.lengthMs);
}

}  // namespace assets
