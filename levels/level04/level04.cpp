/*
 * Builds level 4's eighteen views and the handlers behind their buttons. The constructor binds
 * each view's button names to member handlers and check steps. Whenever a view is entered, the
 * check methods redraw the fireplace, the matches and the fire from the state flags. The handlers
 * change those flags and move between views through the base class's navigation calls. The fire's
 * sound loop is started by the fireplace close-up's check and is stopped through fireChannel,
 * either by that view's clean-up or by putting the fire out; resetState clears every flag for a
 * new run.
 */
#include "levels/level04/level04.hpp"

#include "levels/level04/clips.hpp"
#include "platform/errors.hpp"
#include "platform/sound.hpp"

namespace levels {

using L = Level04;

// Level 4 starts at frame 56, so view k sits on frame 55 + k (view 18 is frame 73). Each view's
// list pairs button names with handlers and interleaves check steps. View 3 can always set the
// fire to frame 3: its door is open only after the door key was used, which needs the cabinet key
// from the ashes.
Level04::Level04() : LevelBase(4, 56) {
  // A click on inventory slot n goes to LV4inv<n>.
  slotHandlers<L>({&L::LV4inv1, &L::LV4inv2, &L::LV4inv3, &L::LV4inv4, &L::LV4inv5});

  // k = 1, frame 56, "lefkalv4": the room, the candle in place.
  view(1, {on("GOLV4fr3", &L::LV4fr3_fnc),    // water place
           on("GOLV4fr4", &L::LV4fr4_fnc),    // carpet
           on("GOLV4fr10", &L::LV4fr10_fnc),  // door
           on("GOLV4fr12", &L::LV4fr12_fnc),  // cupboard
           on("GOLV4fr15", &L::LV4fr15_fnc),  // candle
           on("GOLV4fr17", &L::LV4fr17_fnc),  // fireplace
           step([this] { LV4checkCH1(); }),
           on("LV4tikud", &L::LV4tikud_fnc),  // matches
           step([this] { mt().soovituslik(); })});
  // k = 2, frame 57, "LV4fr1": the room, the candle taken.
  view(2, {step([this] { LV4checkCH2(); }),
           on("GOLV4fr3", &L::LV4fr3_fnc2),
           on("GOLV4fr4", &L::LV4fr4_fnc2),
           on("GOLV4fr10", &L::LV4fr10_fnc2),
           on("GOLV4fr12", &L::LV4fr12_fnc2),
           on("GOLV4fr15", &L::LV4fr15_fnc2),
           on("GOLV4fr17", &L::LV4fr17_fnc2),
           on("LV4tikud", &L::LV4tikud_fnc)});
  // k = 3, frame 58, "LV4fr2": the room, the exit door open.
  view(3, {step([this] { clip("LV4tuli_big").gotoAndStop(3); }),
           on("GOLV4fr10", &L::LV4fr10_end),
           step([this] { inst("LV4tikud").visible = false; })});
  // k = 4, frame 59, "LV4fr3": the water place.
  view(4, {on("GOLV4fr1", &L::LV4fr1_fnc1),
           on("GOLV4fr14", &L::sammLV4)});
  // k = 5, frame 60, "LV4fr4": the carpet.
  view(5, {on("GOLV4fr1", &L::LV4fr1_fnc2),
           on("GOLV4fr5", &L::LV4fr5_fnc)});
  // k = 6, frame 61, "LV4fr5": the carpet lifted, the small cabinet locked.
  view(6, {on("GOLV4fr1", &L::LV4fr1_fnc3),
           on("GOLV4fr6", &L::LV4fr6_fnc),
           on("GOLV4fr4_2", &L::LV4fr4_2_fnc)});
  // k = 7, frame 62, "LV4fr6": the cabinet unlocked and closed.
  view(7, {on("GOLV4fr1", &L::LV4fr1_fnc4),
           on("GOLV4fr7", &L::LV4fr7_fnc),
           on("GOLV4fr4_3", &L::LV4fr4_3_fnc)});
  // k = 8, frame 63, "LV4fr7": the cabinet open, dark inside.
  view(8, {on("GOLV4fr1", &L::LV4fr1_fnc5),
           on("GOLV4fr6_2", &L::LV4fr6_2_fnc),
           on("GOLV4fr8", &L::LV4fr8_fnc)});
  // k = 9, frame 64, "LV4fr8": the cabinet lit, the door key inside.
  view(9, {on("GOLV4fr1", &L::LV4fr1_fnc6),
           on("GOLV4fr9", &L::LV4fr9_fnc),
           on("GOLV4fr6_3", &L::LV4fr6_3_fnc)});
  // k = 10, frame 65, "LV4fr9": the cabinet lit, empty.
  view(10, {on("GOLV4fr1", &L::LV4fr1_fnc7),
            on("GOLV4fr6_4", &L::LV4fr6_4_fnc)});
  // k = 11, frame 66, "LV4fr10": the exit door, locked.
  view(11, {on("GOLV4fr1", &L::LV4fr1_fnc8),
            on("GOLV4fr11", &L::LV4fr11_fnc)});
  // k = 12, frame 67 (no label): the exit door unlocked.
  view(12, {on("GOLV4fr1", &L::LV4fr1_fnc9)});
  // k = 13, frame 68, "LV4fr12": the cupboard, closed.
  view(13, {on("GOLV4fr1", &L::LV4fr1_fnc10),
            on("GOLV4fr13", &L::LV4fr13_fnc)});
  // k = 14, frame 69, "LV4fr13": the cupboard open, the cup inside.
  view(14, {on("GOLV4fr1", &L::LV4fr1_fnc11),
            on("GOLV4fr14", &L::LV4fr14_fnc),
            on("GOLV4fr12_bk", &L::LV4fr12_bk_fnc)});
  // k = 15, frame 70, "LV4fr14": the cupboard open, empty.
  view(15, {on("GOLV4fr1", &L::LV4fr1_fnc12),
            on("GOLV4fr12_bk2", &L::LV4fr12_bk_fnc2)});
  // k = 16, frame 71, "LV4fr15": the candle.
  view(16, {on("GOLV4fr1", &L::LV4fr1_fnc13),
            on("GOLV4fr16", &L::LV4fr16_fnc)});
  // k = 17, frame 72, "LV4fr16": the candle taken.
  view(17, {on("GOLV4fr1", &L::LV4fr1_fnc14)});
  // k = 18, frame 73, "LV4fr17": the fireplace. Its clean-up stops the fire's loop first.
  view(18, {step([this] { LV4checkCH18(); }),
            on("GOLV4fr1", &L::LV4fr1_fnc15),
            on("LV4tuli", &L::LV4tuli_fnc)})
      .onCleanUp = [this] { fireChannel().stop(); };
}

// Clears all nine flags, so the room, cabinet, cupboard and fire start over.
void Level04::resetState() {
  LV4item1 = false;
  LV4item2 = false;
  LV4item3 = false;
  LV4item4 = false;
  LV4item5 = false;
  LV4vesiKlaas = false;
  LV4kustutatud = false;
  LV4lukkAvatud = false;
  LV4valgustatud = false;
}

void Level04::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level04::registerClasses(runtime);
}

// Once the candle is taken, the room is view 2 ("LV4fr1"), which has no candle button target of
// its own; otherwise it is view 1.
std::string Level04::roomLabel() const { return LV4item4 ? "LV4fr1" : "lefkalv4"; }

rt::SoundChannel& Level04::fireChannel() const {
  // The channel is stored only by LV4checkCH18 while the fire burns; asking for it before that
  // throws a TypeError naming the field.
  if (!mt().myFXChanLV4) throw rt::TypeError("myFXChanLV4");
  return *mt().myFXChanLV4;
}

// --- check methods ----------------------------------------------------------------------------

void Level04::dressRoom() {
  // Fire out with the key still in the ashes shows frame 2, and fire out with the key taken shows
  // frame 3. While burning, the clip keeps its still frame 1. The matches stay hidden once taken.
  if (LV4kustutatud && !LV4item3) clip("LV4tuli_big").gotoAndStop(2);
  else if (LV4kustutatud && LV4item3) clip("LV4tuli_big").gotoAndStop(3);
  if (LV4item2) inst("LV4tikud").visible = false;
}

void Level04::LV4checkCH1() { dressRoom(); }

void Level04::LV4checkCH2() { dressRoom(); }

void Level04::LV4checkCH18() {
  if (!LV4kustutatud) {
    auto& m = mt();
    // Starts the burning loop at position 0 for fireLoops repeats, with the stored transform if
    // there is one. The channel is kept so that the view's clean-up and LV4tuli_fnc can stop it.
    m.myFXChanLV4 = m.myFX("burning").play(0, fireLoops, m.myFXTransform ? &*m.myFXTransform : nullptr);
  } else if (!LV4item3) {
    // These frames are the ones LV4tuli_fnc advances to, so re-entering the close-up shows the
    // state left there.
    clip("LV4tuli").gotoAndStop(2);
  } else {
    clip("LV4tuli").gotoAndStop(3);
  }
}

// --- room views -------------------------------------------------------------------------------

void Level04::LV4fr3_fnc(rt::MouseEvent&) { goHandler(1, "LV4fr3"); }
// The 1 marks the room view the close-up returns to.
void Level04::LV4fr4_fnc(rt::MouseEvent&) { goHandler(1, "LV4fr4"); }
void Level04::LV4fr10_fnc(rt::MouseEvent&) { goHandler(1, "LV4fr10"); }
void Level04::LV4fr12_fnc(rt::MouseEvent&) { goHandler(1, "LV4fr12"); }
// The taken candle leaves its spot empty, so the close-up opens on view 17 instead of view 16.
void Level04::LV4fr15_fnc(rt::MouseEvent&) { goHandler(1, LV4item4 ? "LV4fr16" : "LV4fr15"); }
void Level04::LV4fr17_fnc(rt::MouseEvent&) { goHandler(1, "LV4fr17"); }

// Same targets as view 1's buttons, but the close-ups return to view 2.
void Level04::LV4fr3_fnc2(rt::MouseEvent&) { goHandler(2, "LV4fr3"); }
void Level04::LV4fr4_fnc2(rt::MouseEvent&) { goHandler(2, "LV4fr4"); }
void Level04::LV4fr10_fnc2(rt::MouseEvent&) { goHandler(2, "LV4fr10"); }
void Level04::LV4fr12_fnc2(rt::MouseEvent&) { goHandler(2, "LV4fr12"); }
void Level04::LV4fr15_fnc2(rt::MouseEvent&) { goHandler(2, LV4item4 ? "LV4fr16" : "LV4fr15"); }
void Level04::LV4fr17_fnc2(rt::MouseEvent&) { goHandler(2, "LV4fr17"); }

// Leaves for level 5's first label.
void Level04::LV4fr10_end(rt::MouseEvent&) { levelExit("lefkalv5"); }

// --- back buttons -----------------------------------------------------------------------------------

void Level04::LV4fr1_fnc1(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc12(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level04::LV4fr1_fnc15(rt::MouseEvent&) { backHandler(); }

// Back from the unlocked door goes to view 3, where the door stands open, not to the room view.
void Level04::LV4fr1_fnc9(rt::MouseEvent&) { unlockedDoorBackHandler("LV4fr2"); }

// --- inside the close-ups ----------------------------------------------------------------------------

void Level04::LV4fr5_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", LV4lukkAvatud ? "LV4fr6" : "LV4fr5"); }
// Only reachable while the cabinet is locked; the unlocked view 7 has its own button doing the
// same.
void Level04::LV4fr4_2_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV4fr4"); }
void Level04::LV4fr4_3_fnc(rt::MouseEvent&) { moveTo("liiguta_midagi", "LV4fr4"); }

void Level04::LV4fr7_fnc(rt::MouseEvent&) {
  // Traced: dark with the key inside goes to view 8, lit with the key inside to view 9, and lit
  // with the key taken to view 10. The key is taken only on view 9, reached only once lit, so the
  // dark-and-taken case has no branch.
  if (!LV4valgustatud && !LV4item1) moveTo("openChest", "LV4fr7");
  else if (LV4valgustatud && !LV4item1) moveTo("openChest", "LV4fr8");
  else if (LV4valgustatud && LV4item1) moveTo("openChest", "LV4fr9");
}

void Level04::LV4fr6_2_fnc(rt::MouseEvent&) {
  movePrev("openChest");
}

void Level04::LV4fr6_3_fnc(rt::MouseEvent&) { moveTo("openChest", "LV4fr6"); }
void Level04::LV4fr6_4_fnc(rt::MouseEvent&) { moveTo("openChest", "LV4fr6"); }

// The cup taken shows the empty cupboard (view 15), else view 14 with the cup.
void Level04::LV4fr13_fnc(rt::MouseEvent&) { moveTo("ava_kapp", LV4item5 ? "LV4fr14" : "LV4fr13"); }
void Level04::LV4fr12_bk_fnc(rt::MouseEvent&) { moveTo("ava_kapp", "LV4fr12"); }
void Level04::LV4fr12_bk_fnc2(rt::MouseEvent&) { moveTo("ava_kapp", "LV4fr12"); }

// --- pick-ups and uses ---------------------------------------------------------------------------------

void Level04::LV4tikud_fnc(rt::MouseEvent&) {
  // The slot takes frame 2, the matches' picture. The room's clip is hidden at once, because
  // dressRoom only runs when a view is entered.
  pickUp(2, 2, LV4item2);
  inst("LV4tikud").visible = false;
}

void Level04::LV4fr16_fnc(rt::MouseEvent&) {
  // Clean up this view before stepping to the next frame, view 17, the candle taken.
  pickUp(4, 2, LV4item4);
  puhastus();
  nextFrame();
}

void Level04::LV4fr14_fnc(rt::MouseEvent&) {
  // The cup goes to slot 5; the step lands on view 15, the empty cupboard.
  pickUp(5, 2, LV4item5);
  puhastus();
  nextFrame();
}

void Level04::LV4fr9_fnc(rt::MouseEvent&) {
  // The door key goes to slot 1; the step lands on view 10, the empty lit cabinet.
  pickUp(1, 2, LV4item1);
  puhastus();
  nextFrame();
}

void Level04::sammLV4(rt::MouseEvent&) {
  // Works once: the flag stops a second fill. Slot 5 turns to frame 3, the full cup, which
  // LV4tuli_fnc checks for, and its highlight is switched off.
  if (selected(5) && !LV4vesiKlaas) {
    play("pouring");
    LV4vesiKlaas = true;
    asi(5).gotoAndStop(3);
    valgus(5).gotoAndStop(1);
    sparkle(5);
  }
}

void Level04::LV4fr6_fnc(rt::MouseEvent&) {
  // The cabinet key from the ashes sits in slot 3; spend uses it up, and the step lands on view 7,
  // unlocked.
  if (selected(3)) {
    LV4lukkAvatud = true;
    spend(3);
    play("unlock");
    puhastus();
    nextFrame();
  } else {
    play("locked");
  }
}

void Level04::LV4fr8_fnc(rt::MouseEvent&) {
  // The lit candle shows frame 3 in whichever of slots 2 and 4 is selected. Both slots are spent,
  // using up the matches and the candle, and the step lands on view 9.
  if ((selected(2) && asi(2).currentFrame() == 3) || (selected(4) && asi(4).currentFrame() == 3)) {
    LV4valgustatud = true;
    play("torch");
    spend(2);
    spend(4);
    puhastus();
    nextFrame();
  }
}

void Level04::LV4fr11_fnc(rt::MouseEvent&) {
  // Runs view 11's own clean-up, then steps to the unlabeled view 12, which is reachable only this
  // way.
  if (selected(1)) {
    play("keyPut");
    spend(1);
    LV4puhastusCH(11);
    nextFrame();
  }
}

void Level04::LV4tuli_fnc(rt::MouseEvent&) {
  rt::MovieClip& tuli = clip("LV4tuli");
  // First use needs the fire on frame 1 and the full cup selected. It stops the burning loop,
  // turns the cup to frame 4, and moves the fire to frame 2, the key in the ashes. On frame 3 the
  // click does nothing.
  if (tuli.currentFrame() == 1 && selected(5) && asi(5).currentFrame() == 3) {
    fireChannel().stop();
    asi(5).gotoAndStop(4);
    valgus(5).gotoAndStop(1);
    LV4kustutatud = true;
    play("hots");
    tuli.nextFrame();
  } else if (tuli.currentFrame() == 2) {
    // The cabinet key out of the ashes: the sparkle, the slot, the flag, the sound.
    sparkle(3);
    // The cabinet key goes to slot 3, frame 2, where LV4fr6_fnc expects it.
    asi(3).gotoAndStop(2);
    LV4item3 = true;
    play("collectItem");
    tuli.nextFrame();
  }
}

// --- inventory slots --------------------------------------------------------------------------------------

bool Level04::lightCandle(int a, int b) {
  // Here the first slot must show its own item too (frame 2), not only be selected.
  return selected(a) && asi(a).currentFrame() == 2 && combine(a, b);
}

// Slots 1, 3 and 5 combine with nothing and only select.
void Level04::LV4inv1(rt::MouseEvent&) { standardSelect(1); }

void Level04::LV4inv2(rt::MouseEvent&) {
  // With the candle showing in slot 4 and selected, clicking the matches tries the combination; if
  // that fails, the matches are simply selected.
  if (!lightCandle(4, 2)) standardSelect(2);
}

void Level04::LV4inv3(rt::MouseEvent&) { standardSelect(3); }

void Level04::LV4inv4(rt::MouseEvent&) {
  // The mirror case: with the matches selected in slot 2, clicking the candle tries the
  // combination.
  if (!lightCandle(2, 4)) standardSelect(4);
}

void Level04::LV4inv5(rt::MouseEvent&) { standardSelect(5); }

}  // namespace levels
