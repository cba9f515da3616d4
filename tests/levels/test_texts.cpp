// What the screen says matches what the game holds: a view, a thing or a slot
// that shows its text after a take, a use or a move must not still tell of
// the state before it (an item that was taken, glass that was broken, a lock
// that was opened). One row per such moment: the touches that lead to it from
// the level's first view, the thing looked at, a text it must no longer show
// and a text it shows instead. The thing must be on the screen, so that a row
// cannot pass by looking at nothing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen.hpp"
#include "tests/levels/screen_player.hpp"

namespace {

using Strings = std::vector<std::string>;

// One row of the table: the level to start, the touches that lead to the moment, the thing read,
// and two substrings tested against its text.
struct Moment {
  // Serves both as the suffix of the generated test name and as the value printed for the row.
  std::string name;
  // Passed to ScreenPlayer; every row in the table sets a level from 1 to 12.
  int level = 0;
  /// Touches from the level's first view; strokes as "down X Y", "move X Y"
  /// and "up"; "wait N" lets N frames pass.
  Strings steps;
  /// "view" (the frame's own text), "slot N" or an instance's dotted path.
  std::string thing;
  // Matched with find, so this substring anywhere in the text, in the description or in the state
  // half, fails the row.
  std::string absent;
  // Must occur somewhere in the same text; both checks read the one string returned by says().
  std::string present;
};

// gtest calls this to print a parameter, so a failing row shows its name rather than a dump of the
// struct.
void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

// The same touch n times in a row; for example, repeat("LV3Num1", 9) gives nine equal entries.
Strings repeat(const std::string& touch, int n) { return Strings(static_cast<size_t>(n), touch); }

// Concatenates the parts in order, so join({a, {"x"}}) is every touch of a followed by "x"; the
// longer paths below are built on the shorter ones this way.
Strings join(std::initializer_list<Strings> parts) {
  Strings out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

/// What the player reads for the thing: a view's text, a slot's item, or an
/// instance's description with what its frame shows.
std::string says(levelfix::ScreenPlayer& p, const std::string& thing) {
  // One snapshot of the screen is taken, and every lookup below reads that same snapshot.
  app::Screen s = p.shown();
  // "view" is tested first, so a row naming "view" reads the frame's own text even if an instance
  // had that path.
  if (thing == "view") return s.view;
  std::smatch m;
  // Only slots 1 to 5 match the pattern. A slot number that the screen does not list falls through
  // to the path search and ends in the failure below.
  if (std::regex_match(thing, m, std::regex("slot ([1-5])"))) {
    for (const auto& slot : s.slots)
      if (slot.slot == std::stoi(m[1])) return slot.item;
  }
  // Entries are searched before sights, so a path in both lists reads as the entry. The " | " join
  // means absent and present are tested against description and state together.
  for (const auto& e : s.entries)
    if (e.path == thing) return e.description + " | " + e.state;
  for (const auto& v : s.sights)
    if (v.path == thing) return v.description + " | " + v.state;
  // Reached for an unknown path and for a slot number that the screen does not list.
  p.fail(thing + " is not on the screen");
}

// The touches that reach the moments, as the levels' walk-throughs take them.
const Strings level3Hammer{"GOLV3fr2", "GOLV3fr7", "GOLV3fr8", "GOLV3fr1"};
// level3Glass extends level3Hammer, level3Mirror extends level3Glass and level3Box extends
// level3Mirror, so a change to an earlier list shifts every row built on the later ones.
const Strings level3Glass = join({level3Hammer, {"LV3asi5", "LV3asi3", "GOLV3fr10", "LV3asi3", "GOLV3fr11"}});
// From "down 193.1 166.1" to "up" is one stroke with two moves between; the closing "move 300 300"
// comes after the stroke has ended.
const Strings level3Mirror = join({level3Glass,
                                   {"GOLV3fr12", "GOLV3fr1", "XGOLV3fr13", "GOLV3fr14", "GOLV3fr1", "LV3asi2", "LV3asi4",
                                    "XGOLV3fr9", "LV3asi4", "down 193.1 166.1", "move 240 210", "move 300 270", "move 352.1 325.1", "up",
                                    "move 300 300"}});
// The runs press one touch 9, 3 and 6 times, then others 8, 5, 6 and 3 times. Each block of runs
// ends with "wait 1", so one frame passes before the next touch.
const Strings level3Box = join({level3Mirror,
                                {"GOLV3fr1", "XGOLV3fr7", "LV3arvuti"},
                                repeat("LV3Num1", 9),
                                repeat("LV3Num2", 3),
                                repeat("LV3Num4", 6),
                                {"wait 1", "GOLV3fr1", "XGOLV3fr15", "LV3kastike"},
                                repeat("LV3nu1", 8),
                                repeat("LV3nu2", 5),
                                repeat("LV3nu3", 6),
                                repeat("LV3nu4", 3),
                                {"wait 1", "LV3votmeke"}});
// Three rows start from level7Hook and add the same three touches; they differ only in the thing
// they read.
const Strings level7Hook{"GOLV7fr16", "LV7noor", "GOLV7fr1", "GOLV7fr13", "GOLV7fr14", "GOLV7fr1", "LV7asi5", "LV7asi3"};
const Strings level2Tile{"GOLV2fr11", "GOLV2fr12", "GOLV2fr13", "GOLV2fr11_bk2", "GOLV2fr1", "GOLV2fr9", "LV2asi5",
                         "GOLV2fr10", "GOLV2fr10", "GOLV2fr1", "GOLV2fr14", "LV2asi3", "LV2kr1", "LV2kr3", "LV2kr2",
                         "LV2kr4", "wait 1", "GOLV2fr16", "GOLV2fr1", "GOLV2fr17", "LV2asi4", "GOLV2fr18", "GOLV2fr1"};
const Strings level5Torch{"GOLV5fr9", "GOLV5fr10", "GOLV5fr1", "GOLV5fr11", "LV5asi4", "LV5tuld", "GOLV5fr1"};
// level5Torch is spliced into the middle, so its touches run both in the torch row and in the
// dials row.
const Strings level5Dials = join({{"GOLV5fr7", "GOLV5fr8", "GOLV5fr1", "GOLV5fr13", "GOLV5fr14", "GOLV5fr15", "LV5asi3",
                                   "GOLV5fr15", "GOLV5fr16", "GOLV5fr17", "GOLV5fr1", "GOLV5fr12", "LV5asi2", "LV5valamine",
                                   "wait 40", "LV5valamine", "GOLV5fr1", "GOLV5fr3", "LV5asi5", "GOLV5fr4", "GOLV5fr1"},
                                  level5Torch,
                                  {"GOLV5fr5", "LV5asi4", "GOLV5fr6", "GOLV5fr1", "GOLV5fr3", "LV5Num1", "LV5Num1", "LV5Num2",
                                   "LV5Num4", "LV5Num4", "wait 1"}});
// Its last two touches are "LV6asi3" then "LV6asi5"; the HoeMadeIntoSlot3 row drops them and adds
// them in reverse order.
const Strings level6Hoe{"GOLV6fr5",  "GOLV6fr6", "GOLV6fr1",  "GOLV6fr14", "GOLV6fr15", "GOLV6fr1",
                        "GOLV6fr9",  "LV6asi1",  "GOLV6fr10", "GOLV6fr1",  "LV6asi3",   "LV6asi5"};
const Strings level4Candle{"LV4tikud",  "GOLV4fr15", "GOLV4fr16", "GOLV4fr1",  "GOLV4fr12", "GOLV4fr13", "GOLV4fr14",
                           "GOLV4fr1",  "GOLV4fr3",  "LV4asi5",   "GOLV4fr14", "GOLV4fr1",  "GOLV4fr17", "LV4asi5",
                           "LV4tuli",   "LV4tuli",   "GOLV4fr1",  "GOLV4fr4",  "GOLV4fr5",  "LV4asi3",   "GOLV4fr6",
                           "GOLV4fr7",  "LV4asi2",   "LV4asi4"};
// Three touches on one, six on the other, then one frame; it precedes "GOLV6fr3_2" in the
// clock-lock row and follows level6Knife in the marked-spot row.
const Strings level6Bed = join({{"GOLV6fr3"}, repeat("LV6seier1", 3), repeat("LV6seier2", 6), {"wait 1"}});
// Also closes level9Screw, so that row runs this code after its own code entry.
const Strings level9BoxCode = join(
    {{"GOLV9fr3", "LV9kastike_2"}, repeat("LV9nu1_2", 9), repeat("LV9nu2_2", 5), {"LV9nu3_2", "wait 1"}});
const Strings level10Statues = join({{"GOLV10fr5", "GOLV10fr6", "GOLV10fr1", "GOLV10fr7", "GOLV10fr8", "LV10asi2",
                                      "GOLV10fr8", "GOLV10fr9", "GOLV10fr1", "GOLV10fr17"},
                                     repeat("LV10post1", 4),
                                     repeat("LV10post2", 2),
                                     repeat("LV10post3", 8),
                                     repeat("LV10post4", 6),
                                     {"wait 1", "GOLV10fr19", "GOLV10fr1", "GOLV10fr12", "LV10asi3", "GOLV10fr13", "GOLV10fr1",
                                      "GOLV10fr20", "LV10kastike", "LV10tas1", "LV10tas2", "LV10tas3", "LV10tas4", "LV10tas5",
                                      "LV10tas6", "LV10tas7", "LV10tas8", "LV10tas9", "GOLV10fr22", "GOLV10fr1", "GOLV10fr10",
                                      "LV10asi5", "GOLV10fr11", "GOLV10fr1"}});
const Strings level1Key{"GOlv1fr8", "GOlv1fr9", "GOlv1fr10", "GOlv1fr1", "GOlv1fr13", "LV1asi2", "GOlv1fr14", "GOlv1fr15",
                        "GOlv1fr1", "GOlv1fr4", "GOlv1fr5", "seif", "kalkulaator.nm3", "kalkulaator.nm2",
                        "kalkulaator.nm6", "kalkulaator.nm5", "LV1voti1", "GOlv1fr1"};
const Strings level6Knife{"GOLV6fr7", "GOLV6fr8", "GOLV6fr1"};
const Strings level9Papers{"GOLV9fr8",  "GOLV9fr9",  "GOLV9fr10", "GOLV9fr1", "GOLV9fr18", "GOLV9fr19", "LV9asi2",
                           "GOLV9fr19", "LV9ese4",   "GOLV9fr1",  "GOLV9fr16", "GOLV9fr17", "LV9ese5",   "GOLV9fr1"};
// Runs level9Papers, a seven-part code, level9BoxCode and two more touches, so it depends on both
// earlier level 9 lists.
const Strings level9Screw = join({level9Papers,
                                  {"GOLV9fr11", "LV9kastike"},
                                  repeat("LV9nu1", 6),
                                  repeat("LV9nu2", 2),
                                  repeat("LV9nu3", 9),
                                  repeat("LV9nu4", 4),
                                  repeat("LV9nu5", 8),
                                  {"LV9nu6"},
                                  repeat("LV9nu7", 5),
                                  {"wait 1", "GOLV9fr13", "GOLV9fr1"},
                                  level9BoxCode,
                                  {"LV9asi3", "LV9kr1"}});
// Followed by "GOLV11fr1" in the wall row; it is not part of level11Halves.
const Strings level11Pickaxe{"GOLV11fr25", "GOLV11fr26", "GOLV11fr1_3", "GOLV11fr6", "LV11asi1", "GOLV11fr7"};
const Strings level11Halves{
    "kankuLV11", "GOLV11fr27", "GOLV11fr28", "GOLV11fr1_3", "LV11asi4",      "LV11asi2",     "GOLV11fr3",  "LV11pz1",
    "LV11pz1",   "LV11pz2",    "LV11pz3",    "LV11pz4",     "LV11pz4",       "LV11pz4",      "LV11pz5",    "LV11pz5",
    "LV11pz6",   "LV11pz6",    "LV11pz7",    "LV11pz7",     "LV11pz7",       "LV11pz8",      "LV11pz9",    "LV11pz9",
    "LV11pz9",   "LV11pz10",   "LV11pz10",   "LV11pz10",    "LV11pz11",      "LV11pz11",     "LV11pz12",   "LV11pz13",
    "LV11pz13",  "LV11pz13",   "LV11pz14",   "LV11pz14",    "LV11pz15",      "LV11pz16",     "LV11pz17",   "LV11pz17",
    "LV11pz17",  "LV11pz18",   "LV11pz19",   "LV11pz19",    "LV11pz20",      "kitseMaal",    "GOLV11fr5",  "GOLV11fr1",
    "LV11asi3",  "LV11asi2",   "GOLV11fr25", "GOLV11fr26",  "LV11asi3",      "LV11fire2",    "GOLV11fr1_3", "GOLV11fr6",
    "GOLV11fr7", "LV11asi1",   "GOLV11fr7",  "GOLV11fr8",   "LV11asi3",      "GOLV11fr9",    "GOLV11fr10", "GOLV11fr12",
    "GOLV11fr13_2", "GOLV11fr10_2", "GOLV11fr14_2", "LV11paber2", "GOLV11fr10_2", "GOLV11fr1_2", "GOLV11fr1",
    "GOLV11fr17", "GOLV11fr18", "GOLV11fr19_2", "LV11paber1", "GOLV11fr1_3"};
const Strings level12Crown{"GOLV12fr3", "GOLV12fr4", "GOLV12fr1", "GOLV12fr16", "LV12asi2", "GOLV12fr17"};
// Used by two rows: once followed by "GOLV12fr6_3" and once before level12Crown.
const Strings level12Box{"GOLV12fr15", "LV12tuli2", "LV12tuli4", "wait 1", "LV12hall", "GOLV12fr1",
                         "GOLV12fr6",  "LV12asi4",  "GOLV12fr7", "GOLV12fr8"};

// The table is a function-local static, built on the first call. That call comes from the suite
// registration below, after every list above it in this file has been initialised.
const std::vector<Moment>& moments() {
  // Some rows share a path and differ only in the thing read; Level10PillarsStartWhite has no
  // steps and reads the level's first view as it opens.
  static const std::vector<Moment> table{
      // Level 3: the hammer, the computer, the cabinet, the mirror and the box.
      {"Level03HammerMadeIntoSlot3", 3, join({level3Hammer, {"LV3asi5", "LV3asi3"}}), "slot 5", "broke the glass",
       "an empty slot"},
      {"Level03HammerMadeIntoSlot5", 3, join({level3Hammer, {"LV3asi3", "LV3asi5"}}), "slot 3", "broke the glass",
       "an empty slot"},
      // An item used up says so in its slot, the parts of a combined item too.
      {"Level03HammerHeadUsedUp", 3, level3Glass, "slot 3", "the hammer,", "an empty slot (the hammer head is used up)"},
      {"Level03HammerHandleUsedUp", 3, level3Glass, "slot 5", "the hammer,",
       "an empty slot (the hammer handle is used up)"},
      {"Level03CleanerUsedUp", 3, level3Mirror, "slot 2", "soaked", "an empty slot (the cleaner is used up)"},
      {"Level03RagUsedUp", 3, level3Mirror, "slot 4", "soaked", "an empty slot (the dry rag is used up)"},
      {"Level03HeadTakenByTheComputer", 3, {"GOLV3fr7", "GOLV3fr8"}, "view", "hammer part", "the computer"},
      {"Level03CabinetGlassBroken", 3, join({level3Glass, {"GOLV3fr1"}}), "GOLV3fr10", "behind its glass",
       "glass smashed"},
      {"Level03MirrorWiped", 3, level3Mirror, "view", "under its stain", "the mirror"},
      {"Level03KeyTakenFromTheBox", 3, level3Box, "view", "the key inside", "code box open"},
      {"Level03CleanerTakenHoseLeft", 3, join({level3Glass, {"GOLV3fr12"}}), "view", "cabinet empty",
       "the fire hose left"},
      {"Level03CleanerTakenFromTheRoom", 3, join({level3Glass, {"GOLV3fr12", "GOLV3fr1"}}), "XGOLV3fr10", "empty",
       "the fire hose still inside"},
      {"Level03BoxOpenedFromTheRoom", 3, join({level3Box, {"GOLV3fr1"}}), "XGOLV3fr15", "locked",
       "a small box with four number wheels"},
      // Level 1: the key turned in the door.
      {"Level01KeyTurnedTheDoorStillShut", 1, join({level1Key, {"GOlv1fr11", "LV1asi1", "GOlv1fr12"}}), "view",
       "door with the key in the lock", "it swings open as you step back"},
      // Level 7: the cord and the note in the vase.
      {"Level07CordTaken", 7, {"GOLV7fr16", "LV7noor"}, "view", "with the cord", "lantern"},
      {"Level07NoteFishedOut", 7, join({level7Hook, {"GOLV7fr5", "LV7asi3", "LV7vaasist"}}), "LV7vaasist",
       "something pale", "the vase's narrow neck"},
      {"Level07HookUsedUp", 7, join({level7Hook, {"GOLV7fr5", "LV7asi3", "LV7vaasist"}}), "slot 3", "a hook",
       "an empty slot (the hook is used up)"},
      {"Level07CordUsedUp", 7, join({level7Hook, {"GOLV7fr5", "LV7asi3", "LV7vaasist"}}), "slot 5", "a hook",
       "an empty slot (the cord is used up)"},
      {"Level07NoteLeftOpenWhenTheHandleIsSelected", 7,
       join({level7Hook, {"GOLV7fr5", "LV7asi3", "LV7vaasist", "LV7asi4", "GOLV7fr1", "GOLV7fr18", "GOLV7fr19",
                          "GOLV7fr1", "LV7asi2"}}),
       "slot 4", "the note, unrolled: '", "only while it is selected"},
      // Level 2: the tile and the wall cabinet.
      {"Level02CabinetLeftOpen", 2, {"GOLV2fr11", "GOLV2fr12", "GOLV2fr1"}, "GOLV2fr11", "closed doors",
       "a small wall cabinet"},
      {"Level02TilePriedOff", 2, level2Tile, "GOLV2fr17", "a tile low", "side of the bath"},
      // Level 4: the matches light the candle, which lights the dark cabinet.
      {"Level04MatchesUsedUp", 4, level4Candle, "slot 2", "a box of matches", "an empty slot (the matches are used up)"},
      {"Level04CandleUsedUp", 4, join({level4Candle, {"LV4asi4", "GOLV4fr8"}}), "slot 4", "a lit candle",
       "an empty slot (the white candle is used up)"},
      // Level 5: the paper and the dials.
      {"Level05PaperBurnt", 5, join({level5Torch, {"GOLV5fr5", "LV5asi4", "GOLV5fr6", "GOLV5fr1"}}), "GOLV5fr5",
       "strip of paper", "a lit candle"},
      {"Level05DialsSolved", 5, level5Dials, "view", "four dials", "open chest"},
      // Level 6: the saw, the hoe, the clock lock and the ground.
      {"Level06SawTaken", 6, {"GOLV6fr5", "GOLV6fr6", "GOLV6fr1"}, "GOLV6fr5", "saw", "hook"},
      {"Level06HoeMadeIntoSlot5", 6, level6Hoe, "slot 3", "the hoe is used up",
       "an empty slot (the hoe head is used up)"},
      {"Level06HoeMadeIntoSlot3", 6, join({Strings(level6Hoe.begin(), level6Hoe.end() - 2), {"LV6asi5", "LV6asi3"}}),
       "slot 5", "the hoe is used up", "an empty slot (the stool leg is used up)"},
      {"Level06HoeUsedUp", 6, join({level6Hoe, {"GOLV6fr16", "LV6asi5"}, repeat("LV6hitMe", 19)}), "slot 5",
       "a hoe", "an empty slot (the stool leg is used up)"},
      {"Level06ClockLockOpen", 6, join({level6Bed, {"GOLV6fr3_2"}}), "GOLV6fr4_2", "held shut", "the bed's lid"},
      {"Level06GroundBroken", 6,
       join({level6Hoe, {"GOLV6fr16", "LV6asi5"}, repeat("LV6hitMe", 19), {"GOLV6fr1"}}), "GOLV6fr16", "hard-packed",
       "the ground beside the stool"},
      {"Level06MarkedSpotCutOpen", 6,
       join({level6Knife, level6Bed, {"GOLV6fr11", "LV6asi2", "GOLV6fr12", "GOLV6fr13", "GOLV6fr1", "GOLV6fr3"}}),
       "GOLV6fr11", "red cross painted", "the marked spot"},
      // Level 8: the bulb and the batteries.
      {"Level08BulbTaken", 8, {"GOLV8fr6", "GOLV8fr7", "GOLV8fr1"}, "GOLV8fr6", "glassy", "a shelf"},
      {"Level08BatteriesTaken", 8, {"GOLV8fr14", "GOLV8fr15", "GOLV8fr1"}, "GOLV8fr14", "something small",
       "a flower pot"},
      // Level 9: the two papers and the code box.
      {"Level09BookcasePaperTaken", 9, {"GOLV9fr16", "GOLV9fr17", "LV9ese5"}, "view", "a paper", "book moved"},
      {"Level09RecordPlayerPaperTaken", 9,
       {"GOLV9fr8", "GOLV9fr9", "GOLV9fr10", "GOLV9fr1", "GOLV9fr18", "GOLV9fr19", "LV9asi2", "GOLV9fr19", "LV9ese4"},
       "view", "a paper", "the record on"},
      {"Level09CodeBoxUnlockedAndShut", 9, join({level9BoxCode, {"GOLV9fr3_2"}}), "LV9kastike_2", "locked",
       "the code box"},
      {"Level09FoldedPaperWhileTheOtherIsUnfolded", 9, join({level9Papers, {"LV9asi4"}}), "slot 5",
       "touch it to unfold", "only while the other paper is folded"},
      {"Level09InnerLidWithAScrewOut", 9, level9Screw, "LV9kaas", "a screw at each corner",
       "a screw hole at each corner"},
      // Level 10: the wall, the eye frame, the eyeball and the pillars.
      {"Level10PillarsStartWhite", 10, {}, "GOLV10fr17", "each painted one colour", "four short pillars"},
      {"Level10WallBroken", 10,
       {"GOLV10fr5", "GOLV10fr6", "GOLV10fr1", "GOLV10fr7", "GOLV10fr8", "LV10asi2", "GOLV10fr8", "GOLV10fr1"},
       "GOLV10fr7", "marked with", "a cross was painted"},
      {"Level10EyeFrameTaken", 10, {"GOLV10fr25", "GOLV10fr26", "GOLV10fr1"}, "GOLV10fr25", "sits loose",
       "statue's eyes"},
      {"Level10EyeballTaken", 10, join({level10Statues, {"GOLV10fr23", "GOLV10fr24", "GOLV10fr1"}}), "GOLV10fr23",
       "glints", "a gap under the stone door"},
      // Level 11: the wall and the first paper.
      {"Level11WallBroken", 11, join({level11Pickaxe, {"GOLV11fr1"}}), "GOLV11fr6", "cracked", "stone wall"},
      {"Level11PaperUnderTheChestTaken", 11, {"GOLV11fr17", "GOLV11fr18", "GOLV11fr19_2", "LV11paber1"}, "view",
       "paper", "position 3"},
      {"Level11HalvesWhileTheDiaryIsHeldUp", 11, join({level11Halves, {"LV11asi2"}}), "slot 5",
       "touch to lay them together", "unless the diary is held up"},
      // Level 12: the crown, the grime, the cloth, the box and a gem.
      {"Level12CrownTaken", 12, {"GOLV12fr3", "GOLV12fr4", "GOLV12fr1"}, "GOLV12fr3", "glints", "a high shelf"},
      {"Level12ClothTaken", 12, {"GOLV12fr9", "LV12lapp"}, "view", "with the cloth", "washstand"},
      {"Level12PictureWiped", 12,
       {"GOLV12fr9", "LV12lapp", "GOLV12fr1", "GOLV12fr5", "LV12asi1", "down 259 139", "move 300 180", "move 360 240",
        "move 418 298", "up", "move 400 300"},
       "view", "covered", "framed picture"},
      {"Level12PictureWipedFromTheRoom", 12,
       {"GOLV12fr9", "LV12lapp", "GOLV12fr1", "GOLV12fr5", "LV12asi1", "down 259 139", "move 300 180", "move 360 240",
        "move 418 298", "up", "move 400 300", "GOLV12fr1"},
       "GOLV12fr5", "grime", "a framed picture"},
      {"Level12BoxUnlockedAndShut", 12, join({level12Box, {"GOLV12fr6_3"}}), "GOLV12fr7", "locked", "the wooden box"},
      {"Level12LampsOnceTheCompartmentOpened", 12, {"GOLV12fr15", "LV12tuli2", "LV12tuli4", "wait 1", "LV12hall"},
       "LV12tuli1", "; a touch switches", "until the compartment below opens"},
      {"Level12StonesOnceTheGemIsTaken", 12,
       join({{"GOLV12fr11"}, repeat("LV12uhu1", 3), repeat("LV12uhu2", 2), repeat("LV12uhu3", 3),
             {"LV12uhu4", "wait 1", "LV12please"}}),
       "LV12uhu1", "; a touch turns", "until the plate below gives up its gem"},
      {"Level12GemInTheCrown", 12, join({level12Box, {"GOLV12fr1"}, level12Crown, {"LV12asi4", "LV12crown"}}),
       "LV12crown", "empty sockets", "the golden crown"},
  };
  return table;
}

// Each row becomes its own test, named Levels/Texts.MatchTheState/ followed by the row's name.
class Texts : public ::testing::TestWithParam<Moment> {};

TEST_P(Texts, MatchTheState) {
  const Moment& m = GetParam();
  try {
    // A fresh player for each row starts at the level's first view, so no state carries over from
    // another row.
    levelfix::ScreenPlayer p(m.level);
    // All touches run before anything is read, so the text checked is the one shown after the last
    // step.
    p.steps(m.steps);
    const std::string text = says(p, m.thing);
    // Both checks are EXPECT, so a row can report the stale text and the missing text together,
    // each with the whole text read.
    EXPECT_EQ(text.find(m.absent), std::string::npos) << m.thing << " still says \"" << m.absent << "\": " << text;
    EXPECT_NE(text.find(m.present), std::string::npos) << m.thing << " does not say \"" << m.present << "\": " << text;
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
}

// gtest requires these suffixes to be unique and made only of letters, digits and underscores; the
// table's names keep that rule.
INSTANTIATE_TEST_SUITE_P(Levels, Texts, ::testing::ValuesIn(moments()),
                         [](const ::testing::TestParamInfo<Moment>& info) { return info.param.name; });

}  // namespace
