/*
 * Wires level 8's twenty-two views to their handlers and holds the puzzle flags that link them.
 * The constructor lists, for each view, its listeners, its entry steps and its watchers. Room
 * views 1 to 3 pick close-ups from the flags, and close-ups return through the back buttons. Flags
 * set in one view are read when another is entered: LV8lamp and LV8akva choose the room and
 * fish-tank labels, LV8maal and LV8onoff are re-applied by the check methods, and LV8onoff also
 * gates the safe. The remote's volume panel is the one part wired outside the view lists: LV8inv2
 * adds its listeners and uninstallExtras removes them.
 */
#include "levels/level08/level08.hpp"

#include "levels/level08/clips.hpp"
#include "platform/value.hpp"

namespace levels {

using L = Level08;

// 142 is view 1's frame, and each later view k sits on frame 141 + k; for example, view 14 is on
// frame 155.
Level08::Level08() : LevelBase(8, 142) {
  // Listed in slot order, so clicks on slot n go to LV8inv<n>.
  slotHandlers<L>({&L::LV8inv1, &L::LV8inv2, &L::LV8inv3, &L::LV8inv4, &L::LV8inv5});

  // k = 1, frame 142, "lefkalv8": room state 1, dark. The remote's panel is
  // hidden between the install and the storing of the clean-up; the check
  // comes after the listeners.
  view(1, {on("GOLV8fr19", &L::LV8fr19_fnc),  // door
           on("GOLV8fr16", &L::LV8fr16_fnc),  // big painting
           on("GOLV8fr14", &L::LV8fr14_fnc),  // flower pot, batteries
           on("GOLV8fr13", &L::LV8fr13_fnc),  // television
           on("GOLV8fr9", &L::LV8fr9_fnc),    // fish tank
           on("GOLV8fr8", &L::LV8fr8_fnc),    // book
           on("GOLV8fr6", &L::LV8fr6_fnc),    // shelf, bulb
           on("GOLV8fr4", &L::LV8fr4_fnc),    // lamp
           step([this] { LV8checkRoom(); })})
      .afterInstall = [this] {
    // Both stay hidden until LV8inv2 opens the panel for a ready remote; LV8close_pult or the step
    // that shatters the tank hides them again.
    inst("LV8asi2_close").visible = false;
    inst("LV8pult").visible = false;
  };
  // k = 2, frame 143, "LV8fr1": room state 2, the lamp lit.
  view(2, {step([this] { LV8checkRoom(); }),
           on("GOLV8fr19", &L::LV8fr19_fnc2),
           on("GOLV8fr16", &L::LV8fr16_fnc2),
           on("GOLV8fr14", &L::LV8fr14_fnc2),
           on("GOLV8fr13", &L::LV8fr13_fnc2),
           on("GOLV8fr9", &L::LV8fr9_fnc2),
           on("GOLV8fr8", &L::LV8fr8_fnc2),
           on("GOLV8fr6", &L::LV8fr6_fnc2),
           on("GOLV8fr4", &L::LV8fr4_fnc2)});
  // k = 3, frame 144, "LV8fr2": room state 3, the fish tank broken.
  view(3, {step([this] { LV8checkRoom(); }),
           on("GOLV8fr19", &L::LV8fr19_fnc3),
           on("GOLV8fr16", &L::LV8fr16_fnc3),
           on("GOLV8fr14", &L::LV8fr14_fnc3),
           on("GOLV8fr13", &L::LV8fr13_fnc3),
           on("GOLV8fr9", &L::LV8fr9_fnc3),
           on("GOLV8fr8", &L::LV8fr8_fnc3),
           on("GOLV8fr6", &L::LV8fr6_fnc3),
           on("GOLV8fr4", &L::LV8fr4_fnc3)});
  // k = 4, frame 145, "LV8fr3": room state 4, the door open.
  view(4, {step([this] { LV8checkRoom(); }),
           on("GOLV8fr19", &L::LV8fr19_end)});
  // k = 5, frame 146, "LV8fr4": the lamp without a bulb.
  view(5, {on("GOLV8fr1", &L::LV8fr1_fnc),
           on("GOLV8fr5", &L::LV8fr5_fnc)});
  // k = 6, frame 147, "LV8fr5": the lamp lit.
  view(6, {on("GOLV8fr1", &L::LV8fr1_fnc2)});
  // k = 7, frame 148, "LV8fr6": the bulb on its shelf.
  view(7, {on("GOLV8fr1", &L::LV8fr1_fnc3),
           on("GOLV8fr7", &L::LV8fr7_fnc)});
  // k = 8, frame 149, "LV8fr7": the shelf, the bulb taken.
  view(8, {on("GOLV8fr1", &L::LV8fr1_fnc4)});
  // k = 9, frame 150, "LV8fr8": the book.
  view(9, {on("GOLV8fr1", &L::LV8fr1_fnc5)});
  // k = 10, frame 151, "LV8fr9": the fish tank in the dark.
  view(10, {on("GOLV8fr1", &L::LV8fr1_fnc6)});
  // k = 11, frame 152, "LV8fr10": the fish tank lit, the key behind the glass.
  view(11, {on("GOLV8fr1", &L::LV8fr1_fnc7)});
  // k = 12, frame 153, "LV8fr11": the fish tank broken, the key in it.
  view(12, {on("GOLV8fr1", &L::LV8fr1_fnc8),
            on("GOLV8fr12", &L::LV8fr12_fnc)});
  // k = 13, frame 154, "LV8fr12": the fish tank broken, the key taken.
  view(13, {on("GOLV8fr1", &L::LV8fr1_fnc9)});
  // k = 14, frame 155, "LV8fr13": the television and its wheel panel.
  view(14, {step([this] {
              // The order matters: the digits are zeroed first, and LV8checkCH14 then overwrites
              // them with 1, 9, 2 when the set is already on, so a switched-on television reads
              // 192 on every entry.
              tvPanel.hide();
              LV8tvnumber1 = LV8tvnumber2 = LV8tvnumber3 = 0;
              showDigits();
              LV8checkCH14();
            }),
            on("GOLV8fr1", &L::LV8fr1_fnc10),
            on("LV8nu1", &L::LV8ko1),
            on("LV8nu2", &L::LV8ko2),
            on("LV8nu3", &L::LV8ko3),
            on("LV8putNumber", &L::LV8tos),
            on("LV8kastike", &L::LV8yos),
            watch(&L::LV8pok)});
  // k = 15, frame 156, "LV8fr14": the batteries by the flower pot.
  view(15, {on("GOLV8fr1", &L::LV8fr1_fnc11),
            on("GOLV8fr15", &L::LV8fr15_fnc)});
  // k = 16, frame 157, "LV8fr15": the flower pot, the batteries taken.
  view(16, {on("GOLV8fr1", &L::LV8fr1_fnc12)});
  // k = 17, frame 158, "LV8fr16": the big painting as twelve turned tiles.
  view(17, {step([this] {
              // Every entry rescrambles the tiles, so a half-solved puzzle starts over; once it is
              // solved, the room handlers send the painting to LV8fr21, so they no longer lead
              // here.
              for (int t = 1; t <= 12; ++t) inst("LV8pz" + std::to_string(t)).rotation = tileStart[t - 1];
            }),
            on("GOLV8fr1", &L::LV8fr1_fnc13),
            on("LV8pz1", &L::LV8keera), on("LV8pz2", &L::LV8keera), on("LV8pz3", &L::LV8keera),
            on("LV8pz4", &L::LV8keera), on("LV8pz5", &L::LV8keera), on("LV8pz6", &L::LV8keera),
            on("LV8pz7", &L::LV8keera), on("LV8pz8", &L::LV8keera), on("LV8pz9", &L::LV8keera),
            on("LV8pz10", &L::LV8keera), on("LV8pz11", &L::LV8keera), on("LV8pz12", &L::LV8keera),
            watch(&L::LV8hopp)});
  // k = 18, frame 159, "LV8fr17": the safe open, the remote inside.
  view(18, {on("GOLV8fr1", &L::LV8fr1_fnc14),
            on("GOLV8fr18", &L::LV8fr18_fnc)});
  // k = 19, frame 160, "LV8fr18": the safe open, empty.
  view(19, {on("GOLV8fr1", &L::LV8fr1_fnc15)});
  // k = 20, frame 161, "LV8fr19": the door, locked.
  view(20, {on("GOLV8fr1", &L::LV8fr1_fnc16),
            on("GOLV8fr20", &L::LV8fr20_fnc)});
  // k = 21, frame 162, no label: the door unlocked.
  view(21, {on("GOLV8fr1", &L::LV8fr1_fnc17)});
  // k = 22, frame 163, "LV8fr21": the small painting and the safe with its keypad.
  view(22, {step([this] { LV8checkCH22(); }),
            on("GOLV8fr1", &L::LV8fr1_fnc18),
            step([this] { keypad.reset(); }),
            keypad.keys(),
            keypad.safe(),
            watch(&L::LV8answer),
            on("LV8maalike", &L::LV8maalike_fnc)});
}

void Level08::resetState() {
  LV8item1 = false;
  LV8item2 = false;
  LV8item3 = false;
  LV8item4 = false;
  LV8item5 = false;
  LV8lamp = false;
  LV8akva = false;
  LV8maal = false;
  LV8maal2 = false;
  LV8onoff = false;
  LV8tvnumber1 = LV8tvnumber2 = LV8tvnumber3 = 0;
  // From 63, 36 presses of volume-up reach 99, and the 37th breaks the fish tank.
  LV8misVolume = 63;
}

void Level08::registerClasses(rt::Runtime& runtime) {
  LevelBase::registerClasses(runtime);
  level08::registerClasses(runtime);
}

// Removes the four listeners that LV8inv2 adds through wirePanel(true), since they belong to no
// view list.
void Level08::uninstallExtras() { wirePanel(false); }

// Checked in order: dark gives view 1, lit with the tank whole gives view 2, lit with the tank
// broken gives view 3. The door-open room LV8fr3 is never returned here; only LV8fr1_fnc17 goes
// there.
std::string Level08::roomLabel() const {
  if (!LV8lamp) return "lefkalv8";
  if (!LV8akva) return "LV8fr1";
  return "LV8fr2";
}

// Checked in order lamp, tank, key; for example, lit, broken and key not yet taken gives LV8fr11
// (view 12), where the key can be picked up.
std::string Level08::aquariumLabel() const {
  if (!LV8lamp) return "LV8fr9";
  if (!LV8akva) return "LV8fr10";
  if (!LV8item1) return "LV8fr11";
  return "LV8fr12";
}

// --- check methods ------------------------------------------------------------------------------

void Level08::LV8checkRoom() {
  // Runs on each entry of views 1 to 4; neither flag is cleared outside resetState, so once set,
  // the clip is moved to frame 2 on every later entry.
  if (LV8maal) clip("LV8painting").gotoAndStop(2);
  if (LV8onoff) clip("LV8screen_big").gotoAndStop(2);
}

void Level08::LV8checkCH14() {
  // While the set is off, the zeros from view 14's entry step stay.
  if (!LV8onoff) return;
  // Each digit is its wheel frame in tvCode minus one, so the fields show the code that switched
  // the set on.
  LV8tvnumber1 = 1;
  LV8tvnumber2 = 9;
  LV8tvnumber3 = 2;
  showDigits();
  clip("LV8screen").gotoAndStop(2);
}

void Level08::LV8checkCH22() {
  // LV8maal2 is one-shot, set by LV8hopp: only the first entry of view 22 after the tiles are
  // solved moves the small painting aside; after that, LV8maalike_fnc moves it.
  if (LV8maal2) {
    LV8maal2 = false;
    clip("LV8maalike").gotoAndStop(2);
  }
}

// --- room views: each copy calls the clean-up of its own room state by name ----------------------

void Level08::LV8fr19_fnc(rt::MouseEvent&) { goHandler(1, "LV8fr19"); }
// Once the tiles are solved, the painting leads to the safe view LV8fr21 (view 22) instead of the
// tile puzzle LV8fr16 (view 17).
void Level08::LV8fr16_fnc(rt::MouseEvent&) { goHandler(1, LV8maal ? "LV8fr21" : "LV8fr16"); }
// Once the batteries are taken, this opens the emptied pot, view 16.
void Level08::LV8fr14_fnc(rt::MouseEvent&) { goHandler(1, LV8item4 ? "LV8fr15" : "LV8fr14"); }
void Level08::LV8fr13_fnc(rt::MouseEvent&) { goHandler(1, "LV8fr13"); }
void Level08::LV8fr9_fnc(rt::MouseEvent&) { goHandler(1, aquariumLabel()); }
void Level08::LV8fr8_fnc(rt::MouseEvent&) { goHandler(1, "LV8fr8"); }
void Level08::LV8fr6_fnc(rt::MouseEvent&) { goHandler(1, LV8item3 ? "LV8fr7" : "LV8fr6"); }
// A lit lamp opens view 6; otherwise it opens view 5, where the bulb can be fitted.
void Level08::LV8fr4_fnc(rt::MouseEvent&) { goHandler(1, LV8lamp ? "LV8fr5" : "LV8fr4"); }

// These copies, like those of room state 3, choose the same targets; only the state number passed
// to goHandler differs.
void Level08::LV8fr19_fnc2(rt::MouseEvent&) { goHandler(2, "LV8fr19"); }
void Level08::LV8fr16_fnc2(rt::MouseEvent&) { goHandler(2, LV8maal ? "LV8fr21" : "LV8fr16"); }
void Level08::LV8fr14_fnc2(rt::MouseEvent&) { goHandler(2, LV8item4 ? "LV8fr15" : "LV8fr14"); }
void Level08::LV8fr13_fnc2(rt::MouseEvent&) { goHandler(2, "LV8fr13"); }
void Level08::LV8fr9_fnc2(rt::MouseEvent&) { goHandler(2, aquariumLabel()); }
void Level08::LV8fr8_fnc2(rt::MouseEvent&) { goHandler(2, "LV8fr8"); }
void Level08::LV8fr6_fnc2(rt::MouseEvent&) { goHandler(2, LV8item3 ? "LV8fr7" : "LV8fr6"); }
void Level08::LV8fr4_fnc2(rt::MouseEvent&) { goHandler(2, LV8lamp ? "LV8fr5" : "LV8fr4"); }

void Level08::LV8fr19_fnc3(rt::MouseEvent&) { goHandler(3, "LV8fr19"); }
void Level08::LV8fr16_fnc3(rt::MouseEvent&) { goHandler(3, LV8maal ? "LV8fr21" : "LV8fr16"); }
void Level08::LV8fr14_fnc3(rt::MouseEvent&) { goHandler(3, LV8item4 ? "LV8fr15" : "LV8fr14"); }
void Level08::LV8fr13_fnc3(rt::MouseEvent&) { goHandler(3, "LV8fr13"); }
void Level08::LV8fr9_fnc3(rt::MouseEvent&) { goHandler(3, aquariumLabel()); }
void Level08::LV8fr8_fnc3(rt::MouseEvent&) { goHandler(3, "LV8fr8"); }
void Level08::LV8fr6_fnc3(rt::MouseEvent&) { goHandler(3, LV8item3 ? "LV8fr7" : "LV8fr6"); }
void Level08::LV8fr4_fnc3(rt::MouseEvent&) { goHandler(3, LV8lamp ? "LV8fr5" : "LV8fr4"); }

// Leads to level 9's first view.
void Level08::LV8fr19_end(rt::MouseEvent&) { levelExit("lefkalv9"); }

// --- back buttons ----------------------------------------------------------------------------------

void Level08::LV8fr1_fnc(rt::MouseEvent&) { backHandler(); }
// Every close-up except the unlocked door returns through backHandler with no label.
void Level08::LV8fr1_fnc2(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc3(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc4(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc5(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc6(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc7(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc8(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc9(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc10(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc11(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc12(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc13(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc14(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc15(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc16(rt::MouseEvent&) { backHandler(); }
void Level08::LV8fr1_fnc18(rt::MouseEvent&) { backHandler(); }

// roomLabel never gives the exit room LV8fr3, so the label is passed here.
void Level08::LV8fr1_fnc17(rt::MouseEvent&) { unlockedDoorBackHandler("LV8fr3"); }

// --- pick-ups and uses --------------------------------------------------------------------------------

void Level08::LV8fr7_fnc(rt::MouseEvent&) {
  // The view's clean-up runs before nextFrame moves on to view 8, the shelf with the bulb taken;
  // the other three pick-ups follow the same order.
  pickUp(3, 2, LV8item3);
  puhastus();
  nextFrame();
}

void Level08::LV8fr12_fnc(rt::MouseEvent&) {
  // This view is only reached once LV8akva is set; the next frame, view 13, shows the key taken.
  pickUp(1, 2, LV8item1);
  puhastus();
  nextFrame();
}

void Level08::LV8fr15_fnc(rt::MouseEvent&) {
  // LV8item4 then sends the room's pot handlers to view 16 directly.
  pickUp(4, 2, LV8item4);
  puhastus();
  nextFrame();
}

void Level08::LV8fr18_fnc(rt::MouseEvent&) {
  // LV8answer then opens the safe straight to view 19, shown next.
  pickUp(2, 2, LV8item2);
  puhastus();
  nextFrame();
}

void Level08::LV8fr5_fnc(rt::MouseEvent&) {
  // Needs the bulb unused (slot frame 2) and highlighted; any other click does nothing. The slot
  // goes to frame 4, as the key and the batteries do when used.
  if (asi(3).currentFrame() == 2 && selected(3)) {
    LV8lamp = true;
    asi(3).gotoAndStop(4);
    valgus(3).gotoAndStop(1);
    play("putPlace");
    puhastus();
    nextFrame();
  }
}

void Level08::LV8fr20_fnc(rt::MouseEvent&) {
  // No flag records the unlock; the key's slot at frame 4 is the only trace, and view 21's back
  // button leads to the exit room.
  if (asi(1).currentFrame() == 2 && selected(1)) {
    asi(1).gotoAndStop(4);
    valgus(1).gotoAndStop(1);
    play("keyPut");
    puhastus();
    nextFrame();
  }
}

// --- the remote's volume panel ----------------------------------------------------------------------

void Level08::wirePanel(bool add) {
  // Pairs each panel child with its mouse-down handler, so adding and removing walk one table.
  struct Wire {
    const char* path;
    void (L::*handler)(rt::MouseEvent&);
  };
  static constexpr Wire wires[] = {{"LV8asi2_close", &L::LV8close_pult},
                                   {"LV8pult.LV8pultNupp", &L::LV8pultNupp_fnc},
                                   {"LV8pult.LV8volMin", &L::LV8volMin_fnc},
                                   {"LV8pult.LV8volPlus", &L::LV8volPlus_fnc}};
  for (const Wire& w : wires) {
    // Adding and removing pass the same event type and capture flag, which removal has to match.
    rt::Listener listener(this, w.handler);
    if (add) inst(w.path).addEventListener(rt::MouseEvent::MOUSE_DOWN, listener, false, 0, false);
    else inst(w.path).removeEventListener(rt::MouseEvent::MOUSE_DOWN, listener, false);
  }
}

void Level08::showVolume() { inst<rt::TextField>("LV8pult.LV8volume").text = rt::numberToString(LV8misVolume); }

// Copies the field back, so LV8misVolume equals what the panel last showed.
void Level08::readVolume() { LV8misVolume = rt::stringToNumber(inst<rt::TextField>("LV8pult.LV8volume").text); }

void Level08::LV8pultNupp_fnc(rt::MouseEvent&) { play("tick"); }

void Level08::LV8volMin_fnc(rt::MouseEvent&) {
  // Stops at 0; clicks at 0 make no sound.
  if (LV8misVolume > 0) {
    play("tick");
    LV8misVolume -= 1;
    showVolume();
  }
}

void Level08::LV8volPlus_fnc(rt::MouseEvent&) {
  // Below 99, each click adds 1; at 99 the next click breaks the tank; at 100 neither branch runs,
  // so further clicks do nothing.
  if (LV8misVolume < 99) {
    play("tick");
    LV8misVolume += 1;
    showVolume();
  } else if (LV8misVolume == 99) {
    // The fish tank breaks: the remote is used up.
    inst("LV8pult").visible = false;
    // The field still shows 99 here, so 99 is read back before the step to 100 below.
    readVolume();
    inst("LV8asi2_close").visible = false;
    valgus(2).gotoAndStop(1);
    // Frame 5 marks the remote as spent: LV8inv2 acts only on frames 2 and 3, and selectable only
    // on frame 2.
    asi(2).gotoAndStop(5);
    play("shatter");
    play("waterRush");
    play("tick");
    LV8misVolume += 1;
    showVolume();
    LV8akva = true;
    // Only views showing the lit, intact tank move on at once: LV8fr1 to LV8fr2 (room state 3) and
    // LV8fr10 to LV8fr11. Elsewhere, LV8akva takes effect at the next roomLabel or aquariumLabel.
    const std::string label = mt().currentLabel();
    if (label == "LV8fr1" || label == "LV8fr10") {
      puhastus();
      nextFrame();
    }
  }
}

// Returns the remote to frame 3, ready to reopen; the panel listeners stay added until
// uninstallExtras.
void Level08::LV8close_pult(rt::MouseEvent&) {
  inst("LV8pult").visible = false;
  readVolume();
  inst("LV8asi2_close").visible = false;
  play("valikItemBC");
  valgus(2).gotoAndStop(1);
  asi(2).gotoAndStop(3);
}

// --- the television ------------------------------------------------------------------------------------

double& Level08::tvnumber(int w) { return w == 1 ? LV8tvnumber1 : w == 2 ? LV8tvnumber2 : LV8tvnumber3; }

void Level08::showDigits() {
  for (int w = 1; w <= 3; ++w) inst<rt::TextField>("LV8tele" + std::to_string(w)).text = rt::numberToString(tvnumber(w));
}

// Wheel frames 1 to 10 stand for digits 0 to 9, and the field counts along: at frame 10, showing
// 9, the next click wraps to frame 1 and 0. Frames above 10 change nothing.
void Level08::tvWheel(int w) {
  rt::MovieClip& wheel = clip("LV8nu" + std::to_string(w));
  if (wheel.currentFrame() <= 9) {
    play("swis");
    wheel.nextFrame();
    tvnumber(w) += 1;
  } else if (wheel.currentFrame() == 10) {
    play("swis");
    wheel.gotoAndStop(1);
    tvnumber(w) = 0;
  } else {
    return;
  }
  inst<rt::TextField>("LV8tele" + std::to_string(w)).text = rt::numberToString(tvnumber(w));
}

void Level08::LV8ko1(rt::MouseEvent&) { tvWheel(1); }
void Level08::LV8ko2(rt::MouseEvent&) { tvWheel(2); }
void Level08::LV8ko3(rt::MouseEvent&) { tvWheel(3); }

// Once the set is on, the wheel panel no longer opens.
void Level08::LV8yos(rt::MouseEvent&) {
  if (!LV8onoff) tvPanel.open();
}

void Level08::LV8tos(rt::MouseEvent&) { tvPanel.close(); }

// A watcher, so it tests on its event rather than on a click. The lamp must be lit too, so the
// right wheels do nothing in the dark.
void Level08::LV8pok(rt::Event&) {
  if (!LV8onoff && LV8lamp && clip("LV8nu1").currentFrame() == tvCode[0] &&
      clip("LV8nu2").currentFrame() == tvCode[1] && clip("LV8nu3").currentFrame() == tvCode[2]) {
    // Setting this first makes later calls return at once and lets LV8checkRoom, LV8checkCH14 and
    // LV8answer see the set as on.
    LV8onoff = true;
    play("compComp");
    clip("LV8screen").gotoAndStop(2);
    tvPanel.hide();
  }
}

// --- the tiles ------------------------------------------------------------------------------------------

void Level08::LV8keera(rt::MouseEvent& e) {
  // All twelve tiles share this handler; the clicked tile comes from the event.
  auto* tile = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
  if (!tile) throw rt::TypeError("currentTarget");
  const double r = tile->rotation;
  double next;
  // Quarter turns cycle 0, 90, 180, -90, 0; any other angle is left alone. From tileStart, a 180
  // tile needs two clicks, a -90 tile one and a 90 tile three: 24 clicks in all.
  if (r == 0) next = 90;
  else if (r == 90) next = 180;
  else if (r == 180) next = -90;
  else if (r == -90) next = 0;
  else return;
  play("scratch");
  tile->rotation = next;
}

void Level08::LV8hopp(rt::Event&) {
  // Makes the win run once, even if the watcher fires again before the view changes.
  if (LV8maal) return;
  for (int t = 1; t <= 12; ++t)
    if (inst("LV8pz" + std::to_string(t)).rotation != 0) return;
  LV8maal = true;
  LV8maal2 = true;
  play("liiguta_midagi");
  for (int t = 1; t <= 12; ++t) inst<rt::InteractiveObject>("LV8pz" + std::to_string(t)).mouseEnabled = false;
  for (int t = 1; t <= 12; ++t) inst<rt::DisplayObjectContainer>("LV8pz" + std::to_string(t)).mouseChildren = false;
  puhastus();
  // Goes straight to the safe view 22 rather than back to the room; LV8maal2 makes that entry move
  // the small painting aside.
  go("LV8fr21");
}

// --- the small painting and the safe -----------------------------------------------------------------------

void Level08::LV8maalike_fnc(rt::MouseEvent&) {
  rt::MovieClip& painting = clip("LV8maalike");
  // Toggles between frames 1 and 2 with a sound; other frames are ignored.
  if (painting.currentFrame() == 1) {
    play("liiguta_midagi");
    painting.gotoAndStop(2);
  } else if (painting.currentFrame() == 2) {
    play("liiguta_midagi");
    painting.gotoAndStop(1);
  }
}

void Level08::LV8answer(rt::Event&) {
  // The entry only counts while the television is on, and it must equal the whole of safeCode.
  if (LV8onoff && keypad.vastus == safeCode) {
    keypad.disableSafe();
    play("safeDoor");
    keypad.hidePanel();
    // Unwatching stops a second opening while the view changes.
    unwatch(&L::LV8answer);
    puhastus();
    // A remote already taken gives the empty safe, view 19; otherwise view 18 shows it.
    go(LV8item2 ? "LV8fr18" : "LV8fr17");
  }
}

// --- inventory slots ----------------------------------------------------------------------------------------

bool Level08::selectable(int s) const { return asi(s).currentFrame() == 2; }

void Level08::LV8inv1(rt::MouseEvent&) { standardSelect(1); }

void Level08::LV8inv2(rt::MouseEvent&) {
  // Remote slot frames: 2 without batteries, 3 ready, 4 panel open, 5 spent.
  const int remote = asi(2).currentFrame();
  // Tested before plain selection, so a click with the batteries highlighted loads the remote
  // instead of selecting it.
  if (asi(4).currentFrame() == 2 && selected(4) && remote == 2) {
    // The batteries go into the remote.
    asi(4).gotoAndStop(4);
    valgus(4).gotoAndStop(1);
    sparkle(2);
    play("collectItem");
    asi(2).gotoAndStop(3);
  } else if (remote == 2 && !selected(2)) {
    standardSelect(2);
  } else if (remote == 3 && !selected(2)) {
    // The volume panel opens over the current view.
    showVolume();
    inst("LV8pult").visible = true;
    wirePanel(true);
    inst("LV8asi2_close").visible = true;
    play("valikItem");
    valgus(2).gotoAndStop(2);
    asi(2).gotoAndStop(4);
    // The other highlights go off while the panel is open.
    for (int o : {1, 3, 4, 5}) valgus(o).gotoAndStop(1);
  } else if (remote == 2 && selected(2)) {
    standardSelect(2);
  }
}

void Level08::LV8inv3(rt::MouseEvent&) { standardSelect(3); }
void Level08::LV8inv4(rt::MouseEvent&) { standardSelect(4); }
void Level08::LV8inv5(rt::MouseEvent&) { standardSelect(5); }

}  // namespace levels
