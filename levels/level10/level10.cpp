/*
 * Runs level 10, the tomb. The constructor binds each of the 29 views to its hotspot handlers, and
 * the handlers move between views with goHandler, nextFrame, go and backHandler while setting the
 * level's flags. Room views 1 to 4 are the four combinations of the statue flags LV10anubis and
 * LV10horus, which roomLabel mirrors, and roomTarget picks each side view from the flags. A slot's
 * frame tells which item it holds, and use handlers act only when holds() reports the right slot
 * and frame. The pillars, the tablet order and the eye stone gate the statues' items, and the
 * stone's frame survives leaving view 15 through LV10silm.
 */
#include "levels/level10/level10.hpp"

#include <stdexcept>

#include "levels/level10/clips.hpp"
#include "platform/runtime.hpp"

namespace levels {

using L = Level10;

// Builds the cumulative prefixes of the right tablet order: s[0] is "LV10tas1", s[1] is
// "LV10tas1LV10tas2", and s[8] holds all nine names from 1 to 9 in a row.
const std::array<std::string, 9> Level10::tabletSequences = [] {
  std::array<std::string, 9> s;
  std::string sequence;
  // `sequence +=` grows the running string and yields it, so entry t - 1 receives the prefix
  // ending with tablet t.
  for (int t = 1; t <= 9; ++t) s[static_cast<size_t>(t - 1)] = sequence += "LV10tas" + std::to_string(t);
  return s;
}();

Level10::Level10() : LevelBase(10, 185) {
  slotHandlers<L>({&L::LV10inv1, &L::LV10inv2, &L::LV10inv3, &L::LV10inv4, &L::LV10inv5});
  // check(k) wraps LV10checkCH(k) as a view step, so every view gets the same check entry.
  auto check = [this](int k) { return step([this, k] { LV10checkCH(k); }); };

  // k = 1, frame 185, "lefkalv10": the tomb, neither statue done (the level's start).
  view(1, {on("GOLV10fr27", &L::LV10fr27_fnc),  // door
           on("GOLV10fr25", &L::LV10fr25_fnc),  // eye frame
           on("GOLV10fr20", &L::LV10fr20_fnc),  // tablets and sarcophagus
           on("GOLV10fr17", &L::LV10fr17_fnc),  // pillars
           on("GOLV10fr14", &L::LV10fr14_fnc),  // eye stone
           on("GOLV10fr12", &L::LV10fr12_fnc),  // right statue
           on("GOLV10fr10", &L::LV10fr10_fnc),  // left statue
           on("GOLV10fr7", &L::LV10fr7_fnc),    // marked wall
           on("GOLV10fr5", &L::LV10fr5_fnc),    // vase
           check(1)});
  // k = 2, frame 186, "LV10fr1": the right statue done.
  view(2, {check(2),
           on("GOLV10fr27", &L::LV10fr27_fnc2),
           on("GOLV10fr25", &L::LV10fr25_fnc2),
           on("GOLV10fr20", &L::LV10fr20_fnc2),
           on("GOLV10fr17", &L::LV10fr17_fnc2),
           on("GOLV10fr14", &L::LV10fr14_fnc2),
           on("GOLV10fr12", &L::LV10fr12_fnc2),
           on("GOLV10fr10", &L::LV10fr10_fnc2),
           on("GOLV10fr7", &L::LV10fr7_fnc2),
           on("GOLV10fr5", &L::LV10fr5_fnc2)});
  // k = 3, frame 187, "LV10fr2": the left statue done.
  view(3, {check(3),
           on("GOLV10fr27", &L::LV10fr27_fnc3),
           on("GOLV10fr25", &L::LV10fr25_fnc3),
           on("GOLV10fr20", &L::LV10fr20_fnc3),
           on("GOLV10fr17", &L::LV10fr17_fnc3),
           on("GOLV10fr14", &L::LV10fr14_fnc3),
           on("GOLV10fr12", &L::LV10fr12_fnc3),
           on("GOLV10fr10", &L::LV10fr10_fnc3),
           on("GOLV10fr7", &L::LV10fr7_fnc3),
           on("GOLV10fr5", &L::LV10fr5_fnc3)});
  // k = 4, frame 188, "LV10fr3": both statues done; the way under the door.
  view(4, {check(4),
           on("GOLV10fr23", &L::LV10fr23_fnc),
           on("GOLV10fr27", &L::LV10fr27_fnc4),
           on("GOLV10fr25", &L::LV10fr25_fnc4),
           on("GOLV10fr20", &L::LV10fr20_fnc4),
           on("GOLV10fr17", &L::LV10fr17_fnc4),
           on("GOLV10fr14", &L::LV10fr14_fnc4),
           on("GOLV10fr12", &L::LV10fr12_fnc4),
           on("GOLV10fr10", &L::LV10fr10_fnc4),
           on("GOLV10fr7", &L::LV10fr7_fnc4),
           on("GOLV10fr5", &L::LV10fr5_fnc4)});
  // k = 5, frame 189, "LV10fr4": the exit room, the door open; both ways leave the level.
  view(5, {check(5),
           on("GOLV10fr23", &L::LV10fr23_end),
           on("GOLV10fr27", &L::LV10fr27_end)});
  // k = 6, frame 190, "LV10fr5": the vase with the shovel.
  view(6, {check(6), on("GOLV10fr1", &L::LV10fr1_fnc), on("GOLV10fr6", &L::LV10fr6_fnc)});
  // k = 7, frame 191, "LV10fr6": the vase, shovel taken.
  view(7, {check(7), on("GOLV10fr1", &L::LV10fr1_fnc2)});
  // k = 8, frame 192, "LV10fr7": the marked wall.
  view(8, {check(8), on("GOLV10fr1", &L::LV10fr1_fnc3), on("GOLV10fr8", &L::LV10fr8_fnc)});
  // k = 9, frame 193, "LV10fr8": the opened wall with the stick.
  view(9, {check(9), on("GOLV10fr1", &L::LV10fr1_fnc4), on("GOLV10fr9", &L::LV10fr9_fnc)});
  // k = 10, frame 194, "LV10fr9": the opened wall, stick taken.
  view(10, {check(10), on("GOLV10fr1", &L::LV10fr1_fnc5)});
  // k = 11, frame 195, "LV10fr10": the left statue.
  view(11, {check(11), on("GOLV10fr1", &L::LV10fr1_fnc6), on("GOLV10fr11", &L::LV10fr11_fnc)});
  // k = 12, frame 196, "LV10fr11": the left statue holding the staff.
  view(12, {check(12), on("GOLV10fr1", &L::LV10fr1_fnc7)});
  // k = 13, frame 197, "LV10fr12": the right statue.
  view(13, {check(13), on("GOLV10fr1", &L::LV10fr1_fnc8), on("GOLV10fr13", &L::LV10fr13_fnc)});
  // k = 14, frame 198, "LV10fr13": the right statue wearing the eye sign.
  view(14, {check(14), on("GOLV10fr1", &L::LV10fr1_fnc9)});
  // k = 15, frame 199, "LV10fr14": the eye stone; its clean-up keeps the stone's frame.
  view(15, {check(15), on("GOLV10fr1", &L::LV10fr1_fnc10), on("LV10ehitame", &L::LV10ehitame_fnc)})
      .onCleanUp = [this] { LV10silm = clip("LV10silmFrame").currentFrame(); };
  // k = 16, frame 200, no label: the eye stone open, the key inside.
  view(16, {check(16),
            on("GOLV10fr1", &L::LV10fr1_fnc11),
            on("GOLV10fr14_2", &L::LV10fr14_2_fnc),
            on("GOLV10fr16", &L::LV10fr16_fnc)});
  // k = 17, frame 201, "LV10fr16": the eye stone open, empty.
  view(17, {check(17), on("GOLV10fr1", &L::LV10fr1_fnc12), on("GOLV10fr14_3", &L::LV10fr14_3_fnc)});
  // k = 18, frame 202, "LV10fr17": the four pillars and their watcher.
  view(18, {check(18),
            on("GOLV10fr1", &L::LV10fr1_fnc13),
            on("LV10post1", &L::LV10gh),
            on("LV10post2", &L::LV10gh),
            on("LV10post3", &L::LV10gh),
            on("LV10post4", &L::LV10gh),
            watch(&L::LV10fafa)});
  // k = 19, frame 203, "LV10fr18": the hole under the pillars with the eye sign.
  view(19, {check(19), on("GOLV10fr1", &L::LV10fr1_fnc14), on("GOLV10fr19", &L::LV10fr19_fnc)});
  // k = 20, frame 204, "LV10fr19": the hole, eye sign taken.
  view(20, {check(20), on("GOLV10fr1", &L::LV10fr1_fnc15)});
  // k = 21, frame 205, "LV10fr20": the nine tablets, a fresh sequence, the panel shut.
  view(21, {step([this] {
              // Each entry into the tablets view starts with an empty sequence and the panel
              // hidden, so a half-entered order from an earlier visit does not carry over.
              LV10stringCH21 = "";
              showTablets(false);
            }),
            check(21),
            on("GOLV10fr1", &L::LV10fr1_fnc16),
            on("LV10tas1", &L::LV10mm),
            on("LV10tas2", &L::LV10mm),
            on("LV10tas3", &L::LV10mm),
            on("LV10tas4", &L::LV10mm),
            on("LV10tas5", &L::LV10mm),
            on("LV10tas6", &L::LV10mm),
            on("LV10tas7", &L::LV10mm),
            on("LV10tas8", &L::LV10mm),
            on("LV10tas9", &L::LV10mm),
            on("LV10putNumber", &L::LV10tos),
            on("LV10kastike", &L::LV10yos)});
  // k = 22, frame 206, "LV10fr21": the opened sarcophagus with the staff.
  view(22, {check(22), on("GOLV10fr1", &L::LV10fr1_fnc17), on("GOLV10fr22", &L::LV10fr22_fnc)});
  // k = 23, frame 207, "LV10fr22": the opened sarcophagus, staff taken.
  view(23, {check(23), on("GOLV10fr1", &L::LV10fr1_fnc18)});
  // k = 24, frame 208, "LV10fr23": under the door, the eyeball.
  view(24, {check(24), on("GOLV10fr1", &L::LV10fr1_fnc19), on("GOLV10fr24", &L::LV10fr24_fnc)});
  // k = 25, frame 209, "LV10fr24": under the door, eyeball taken.
  view(25, {check(25), on("GOLV10fr1", &L::LV10fr1_fnc20)});
  // k = 26, frame 210, "LV10fr25": the eye frame.
  view(26, {check(26), on("GOLV10fr1", &L::LV10fr1_fnc21), on("GOLV10fr26", &L::LV10fr26_fnc)});
  // k = 27, frame 211, "LV10fr26": the eye frame taken.
  view(27, {check(27), on("GOLV10fr1", &L::LV10fr1_fnc22)});
  // k = 28, frame 212, "LV10fr27": the door, locked.
  view(28, {check(28), on("GOLV10fr1", &L::LV10fr1_fnc23), on("GOLV10fr28", &L::LV10fr28_fnc)});
  // k = 29, frame 213, no label: the door unlocked.
  view(29, {check(29), on("GOLV10fr1", &L::LV10fr1_fnc24)});
}

void Level10::resetState() {
  LV10item1 = LV10item2 = LV10item3 = LV10item4 = LV10item5 = LV10item6 = LV10item7 = false;
  LV10anubis = LV10horus = LV10tellis = LV10maasAuk = LV10sarko = false;
  // The eye stone starts again from frame 1, the value view 15's check will restore.
  LV10silm = 1;
}

void Level10::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level10::registerClasses(runtime);
}

// The room state follows the statues alone.
std::string Level10::roomLabel() const {
  // Neither statue gives "lefkalv10" (view 1), horus alone gives "LV10fr1" (view 2), anubis alone
  // gives "LV10fr2" (view 3), and both give "LV10fr3" (view 4).
  if (!LV10anubis) return LV10horus ? "LV10fr1" : "lefkalv10";
  return LV10horus ? "LV10fr3" : "LV10fr2";
}

// Slots 2 and 3 carry a second item on frame 4.
bool Level10::selectable(int s) const {
  // Frame 2 is a selectable item in any slot. Frame 4 is the stick in slot 2 and the eyeball in
  // slot 3, taken after those slots' first items were used (frame 3). Frame 4 in slots 1, 4 and 5
  // is a used item and is refused.
  const int f = asi(s).currentFrame();
  return f == 2 || (f == 4 && (s == 2 || s == 3));
}

void Level10::LV10checkCH(int k) {
  // Only view 15 does anything: it puts the eye stone back on the frame saved by that view's
  // clean-up, so parts placed earlier stay placed.
  if (k == 15) clip("LV10silmFrame").gotoAndStop(LV10silm);
}

// --- room views ----------------------------------------------------------------------------------

std::string Level10::roomTarget(int K) const {
  // Maps a room hotspot number K to the label it opens, moving to a later view once the item is
  // taken or the puzzle solved.
  switch (K) {
    case 5: return LV10item2 ? "LV10fr6" : "LV10fr5";
    // For K = 7, "LV10fr7" is given before the wall is drilled, "LV10fr8" after drilling while the
    // stick is still there, and "LV10fr9" once the stick is taken.
    case 7: return !LV10tellis ? "LV10fr7" : !LV10item6 ? "LV10fr8" : "LV10fr9";
    case 10: return LV10anubis ? "LV10fr11" : "LV10fr10";
    case 12: return LV10horus ? "LV10fr13" : "LV10fr12";
    case 14: return "LV10fr14";
    // The pillars give "LV10fr17" until the hole opens, then "LV10fr18" with the eye sign and
    // "LV10fr19" once it is taken. Case 20 follows the same pattern with the sarcophagus and the
    // staff.
    case 17: return !LV10maasAuk ? "LV10fr17" : !LV10item3 ? "LV10fr18" : "LV10fr19";
    case 20: return !LV10sarko ? "LV10fr20" : !LV10item5 ? "LV10fr21" : "LV10fr22";
    case 25: return LV10item4 ? "LV10fr26" : "LV10fr25";
    case 27: return "LV10fr27";
  }
  // Only the nine hotspots above exist, so any other K throws std::logic_error.
  throw std::logic_error("level 10 has no room hotspot " + std::to_string(K));
}

// The four handler sets are identical, one per room view, because each view binds its own
// handlers; all of them defer to roomTarget.
void Level10::LV10fr5_fnc(rt::MouseEvent&) { goHandler(roomTarget(5)); }
void Level10::LV10fr7_fnc(rt::MouseEvent&) { goHandler(roomTarget(7)); }
void Level10::LV10fr10_fnc(rt::MouseEvent&) { goHandler(roomTarget(10)); }
void Level10::LV10fr12_fnc(rt::MouseEvent&) { goHandler(roomTarget(12)); }
void Level10::LV10fr14_fnc(rt::MouseEvent&) { goHandler(roomTarget(14)); }
void Level10::LV10fr17_fnc(rt::MouseEvent&) { goHandler(roomTarget(17)); }
void Level10::LV10fr20_fnc(rt::MouseEvent&) { goHandler(roomTarget(20)); }
void Level10::LV10fr25_fnc(rt::MouseEvent&) { goHandler(roomTarget(25)); }
void Level10::LV10fr27_fnc(rt::MouseEvent&) { goHandler(roomTarget(27)); }

void Level10::LV10fr5_fnc2(rt::MouseEvent&) { goHandler(roomTarget(5)); }
void Level10::LV10fr7_fnc2(rt::MouseEvent&) { goHandler(roomTarget(7)); }
void Level10::LV10fr10_fnc2(rt::MouseEvent&) { goHandler(roomTarget(10)); }
void Level10::LV10fr12_fnc2(rt::MouseEvent&) { goHandler(roomTarget(12)); }
void Level10::LV10fr14_fnc2(rt::MouseEvent&) { goHandler(roomTarget(14)); }
void Level10::LV10fr17_fnc2(rt::MouseEvent&) { goHandler(roomTarget(17)); }
void Level10::LV10fr20_fnc2(rt::MouseEvent&) { goHandler(roomTarget(20)); }
void Level10::LV10fr25_fnc2(rt::MouseEvent&) { goHandler(roomTarget(25)); }
void Level10::LV10fr27_fnc2(rt::MouseEvent&) { goHandler(roomTarget(27)); }

void Level10::LV10fr5_fnc3(rt::MouseEvent&) { goHandler(roomTarget(5)); }
void Level10::LV10fr7_fnc3(rt::MouseEvent&) { goHandler(roomTarget(7)); }
void Level10::LV10fr10_fnc3(rt::MouseEvent&) { goHandler(roomTarget(10)); }
void Level10::LV10fr12_fnc3(rt::MouseEvent&) { goHandler(roomTarget(12)); }
void Level10::LV10fr14_fnc3(rt::MouseEvent&) { goHandler(roomTarget(14)); }
void Level10::LV10fr17_fnc3(rt::MouseEvent&) { goHandler(roomTarget(17)); }
void Level10::LV10fr20_fnc3(rt::MouseEvent&) { goHandler(roomTarget(20)); }
void Level10::LV10fr25_fnc3(rt::MouseEvent&) { goHandler(roomTarget(25)); }
void Level10::LV10fr27_fnc3(rt::MouseEvent&) { goHandler(roomTarget(27)); }

void Level10::LV10fr5_fnc4(rt::MouseEvent&) { goHandler(roomTarget(5)); }
void Level10::LV10fr7_fnc4(rt::MouseEvent&) { goHandler(roomTarget(7)); }
void Level10::LV10fr10_fnc4(rt::MouseEvent&) { goHandler(roomTarget(10)); }
void Level10::LV10fr12_fnc4(rt::MouseEvent&) { goHandler(roomTarget(12)); }
void Level10::LV10fr14_fnc4(rt::MouseEvent&) { goHandler(roomTarget(14)); }
void Level10::LV10fr17_fnc4(rt::MouseEvent&) { goHandler(roomTarget(17)); }
void Level10::LV10fr20_fnc4(rt::MouseEvent&) { goHandler(roomTarget(20)); }
void Level10::LV10fr25_fnc4(rt::MouseEvent&) { goHandler(roomTarget(25)); }
void Level10::LV10fr27_fnc4(rt::MouseEvent&) { goHandler(roomTarget(27)); }

void Level10::LV10fr23_fnc(rt::MouseEvent&) {
  // The eyeball view is shown until LV10item7 records the eyeball taken.
  goHandler(LV10item7 ? "LV10fr24" : "LV10fr23");
}

// Both hotspots of the exit room leave for level 11's start label.
void Level10::LV10fr23_end(rt::MouseEvent&) { levelExit("lefkalv11"); }
void Level10::LV10fr27_end(rt::MouseEvent&) { levelExit("lefkalv11"); }

// --- back buttons ----------------------------------------------------------------------------------

void Level10::LV10fr1_fnc(rt::MouseEvent&) { backHandler(); }
// The back buttons of views 6 to 28 all share backHandler.
void Level10::LV10fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc12(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc16(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc17(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc18(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc19(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc20(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc21(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc22(rt::MouseEvent&) { backHandler(); }
void Level10::LV10fr1_fnc23(rt::MouseEvent&) { backHandler(); }

// The unlocked door's back button instead passes the exit room's label "LV10fr4" and "slideDoor".
void Level10::LV10fr1_fnc24(rt::MouseEvent&) { unlockedDoorBackHandler("LV10fr4", "slideDoor"); }

// --- pick-ups ------------------------------------------------------------------------------------------

void Level10::take(int s, int frame, bool& flag) {
  // Shows the item on the slot's frame, sets its taken flag for roomTarget, and cleans up the view
  // before nextFrame moves to the same view without the item; for example, the vase moves from
  // view 6 to view 7.
  asi(s).gotoAndStop(frame);
  sparkle(s);
  flag = true;
  play("collectItem");
  puhastus();
  nextFrame();
}

// The slot and frame pairs are: shovel 2/2, stick 2/4, key 1/2, eye sign 3/2, staff 5/2, eyeball
// 3/4 and eye frame 4/2.
void Level10::LV10fr6_fnc(rt::MouseEvent&) { take(2, 2, LV10item2); }
void Level10::LV10fr9_fnc(rt::MouseEvent&) { take(2, 4, LV10item6); }
void Level10::LV10fr16_fnc(rt::MouseEvent&) { take(1, 2, LV10item1); }
void Level10::LV10fr19_fnc(rt::MouseEvent&) { take(3, 2, LV10item3); }
void Level10::LV10fr22_fnc(rt::MouseEvent&) { take(5, 2, LV10item5); }
void Level10::LV10fr24_fnc(rt::MouseEvent&) { take(3, 4, LV10item7); }
void Level10::LV10fr26_fnc(rt::MouseEvent&) { take(4, 2, LV10item4); }

// --- uses ----------------------------------------------------------------------------------------------

void Level10::LV10fr8_fnc(rt::MouseEvent&) {
  // Only the shovel, slot 2 on frame 2, opens the marked wall; any other click is ignored.
  // LV10tellis arms the pillar watcher and sends roomTarget(7) to the opened wall.
  if (holds(2, 2)) {
    LV10tellis = true;
    // Frame 3 marks the shovel used, which clears frame 2 so slot 2 can later show the stick on
    // frame 4.
    asi(2).gotoAndStop(3);
    valgus(2).gotoAndStop(1);
    play("kirkaga");
    play("drill");
    puhastus();
    nextFrame();
  }
}

// Shared by both statues: flag marks this statue done and the slot shows its used frame. blockMove
// plays only when otherDone says the other statue already holds its item, so it sounds on the
// second placement.
void Level10::placeOnStatue(bool& flag, int s, int usedFrame, bool otherDone) {
  flag = true;
  asi(s).gotoAndStop(usedFrame);
  valgus(s).gotoAndStop(1);
  play("putPlace");
  if (otherDone) play("blockMove");
  puhastus();
  nextFrame();
}

void Level10::LV10fr11_fnc(rt::MouseEvent&) {
  // The staff, slot 5 on frame 2, goes to the left statue, and slot 5 becomes frame 4.
  if (holds(5, 2)) placeOnStatue(LV10anubis, 5, 4, LV10horus);
}

void Level10::LV10fr13_fnc(rt::MouseEvent&) {
  // The eye sign, slot 3 on frame 2, goes to the right statue, and slot 3 becomes frame 3.
  if (holds(3, 2)) placeOnStatue(LV10horus, 3, 3, LV10anubis);
}

void Level10::LV10fr28_fnc(rt::MouseEvent&) {
  // Only the key, slot 1 on frame 2, unlocks the door; the next frame is view 29.
  if (holds(1, 2)) {
    asi(1).gotoAndStop(4);
    valgus(1).gotoAndStop(1);
    play("keyPut");
    puhastus();
    nextFrame();
  }
}

// --- the pillars -----------------------------------------------------------------------------------------

void Level10::LV10gh(rt::MouseEvent& e) { codeWheel(e, 9, "liiguta"); }

void Level10::LV10fafa(rt::Event&) {
  // The watcher acts only after the wall is drilled and before the hole opens. The second guard
  // keeps the sound and nextFrame from repeating on later checks.
  if (!LV10tellis || LV10maasAuk) return;
  // All four pillars must stand on their pillarCode frames at once, and the first mismatch ends
  // this check.
  for (int p = 1; p <= 4; ++p)
    if (clip("LV10post" + std::to_string(p)).currentFrame() != pillarCode[p - 1]) return;
  // The next frame is view 19, the hole with the eye sign.
  LV10maasAuk = true;
  play("concreteStep");
  puhastus();
  nextFrame();
}

// --- the tablets -------------------------------------------------------------------------------------------

void Level10::showTablets(bool visible) {
  // The close button and the nine tablets share one visibility, so the panel opens and shuts as a
  // unit.
  inst("LV10putNumber").visible = visible;
  for (int t = 1; t <= 9; ++t) tablet(t).visible = visible;
}

void Level10::LV10yos(rt::MouseEvent&) {
  play("selectah");
  showTablets(true);
}

void Level10::LV10tos(rt::MouseEvent&) {
  play("valikItemBC");
  showTablets(false);
}

void Level10::LV10mm(rt::MouseEvent& e) {
  // Every tablet binds this handler, so the clicked clip comes from currentTarget; a target that
  // is not a movie clip throws rt::TypeError.
  auto* t = dynamic_cast<rt::MovieClip*>(e.currentTarget);
  if (!t) throw rt::TypeError("currentTarget");
  t->gotoAndStop(2);
  play("puzzleVahetus");
  // Appending the clicked tablet's name builds a string that LV10goho can compare with
  // tabletSequences; frame 2 shows the tablet pressed.
  LV10stringCH21 += t->name;
  rt::trace(LV10stringCH21);
  LV10goho();
}

void Level10::LV10goho() {
  // A match with one of the first eight prefixes is a correct partial order, so nothing happens
  // yet. For example, after tablets 1 and 2 the string equals tabletSequences[1].
  for (size_t i = 0; i + 1 < tabletSequences.size(); ++i)
    if (LV10stringCH21 == tabletSequences[i]) return;
  // Any other string short of the full order is wrong, such as starting with tablet 2 or pressing
  // a tablet twice. The sequence empties and every tablet returns to frame 1.
  if (LV10stringCH21 != tabletSequences.back()) {
    play("negative");
    LV10stringCH21 = "";
    for (int t = 1; t <= 9; ++t) tablet(t).gotoAndStop(1);
    return;
  }
  // Only all nine tablets pressed in order reach this point; the sarcophagus opens and the next
  // frame is view 22 with the staff.
  LV10sarko = true;
  play("concrMove");
  puhastus();
  nextFrame();
}

// --- the eye stone -------------------------------------------------------------------------------------------

bool Level10::placePart(Part p, int s, int selectFrame, int placedFrame) {
  // Places part p if slot s is selected on selectFrame and the stone's frame allows it.
  // silmNext[p][from] gives the stone's next frame, and 0 means the part cannot go on now.
  rt::MovieClip& stone = clip("LV10silmFrame");
  const int from = stone.currentFrame();
  // Frames outside 1 to 8 are never looked up and count as 0, which keeps the table index in
  // range.
  const int to = from >= 1 && from <= 8 ? silmNext[p][from] : 0;
  // On refusal nothing changes, and false lets the caller try the next part.
  if (!holds(s, selectFrame) || to == 0) return false;
  // The slot leaves selectFrame, so holds() fails for this part from now on.
  asi(s).gotoAndStop(placedFrame);
  valgus(s).gotoAndStop(1);
  stone.gotoAndStop(to);
  play("concrMove");
  return true;
}

void Level10::LV10ehitame_fnc(rt::MouseEvent&) {
  // Once the stone shows silmComplete, a click opens it instead of placing parts.
  if (clip("LV10silmFrame").currentFrame() == silmComplete) {
    play("openChest2");
    puhastus();
    // If the key is still inside, nextFrame gives view 16. Once it is taken, "LV10fr16" is view
    // 17, the empty stone.
    if (!LV10item1) nextFrame();
    else go("LV10fr16");
    return;
  }
  // Parts are tried in this order, and the first one placed ends the click.
  if (placePart(A, 2, 4, 5)) return;  // the stick
  if (placePart(B, 3, 4, 5)) return;  // the eyeball
  placePart(C, 4, 2, 4);              // the eye frame
}

void Level10::LV10fr14_2_fnc(rt::MouseEvent&) {
  // Views 16 and 17 both return to "LV10fr14", view 15, whose check restores the stone's saved
  // frame.
  moveTo("openChest", "LV10fr14");
}

void Level10::LV10fr14_3_fnc(rt::MouseEvent&) {
  moveTo("openChest", "LV10fr14");
}

// --- inventory slots ------------------------------------------------------------------------------------------

void Level10::LV10inv1(rt::MouseEvent&) { standardSelect(1); }
void Level10::LV10inv2(rt::MouseEvent&) { standardSelect(2); }
void Level10::LV10inv3(rt::MouseEvent&) { standardSelect(3); }
void Level10::LV10inv4(rt::MouseEvent&) { standardSelect(4); }
void Level10::LV10inv5(rt::MouseEvent&) { standardSelect(5); }

}  // namespace levels
