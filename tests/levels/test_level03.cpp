// Level 3 through the game harness: the walk-through, the room states and
// the hotspots of every room view, the hammer and the rag, the computer, the
// code box, the door, and leaving the level. The mirror's eraser has tests of
// its own (test_eraser.cpp).
#include <gtest/gtest.h>

#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"
#include "tests/levels/level03_fixture.hpp"

namespace level3_test {
namespace {

using Sounds = std::vector<std::string>;

class Level3 : public Level3Test {};

TEST_F(Level3, WalkThroughToLevel4) {
  enter();
  EXPECT_EQ(h.label(), "lefkalv3");
  EXPECT_EQ(publisher::gameconfig::levelnum, 3);
  auto traced = h.trace();
  EXPECT_EQ(std::count(traced.begin(), traced.end(), "LEVEL 3 OLEMAS"), 1);
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(slot(s), 1);
  h.heard();

  // The hammer: the handle in the room, the head beside the computer.
  takeHandle();
  EXPECT_EQ(h.label(), "LV3fr2");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(5), 2);
  touch("GOLV3fr7");
  EXPECT_EQ(h.label(), "LV3fr8");
  touch("GOLV3fr8");
  EXPECT_EQ(h.label(), "LV3fr8");
  EXPECT_FALSE(visible("GOLV3fr8"));
  EXPECT_EQ(slot(3), 2);
  touch("GOLV3fr1");
  EXPECT_EQ(h.label(), "LV3fr2");
  h.heard();
  makeHammer();
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "collectItem"}));
  EXPECT_EQ(slot(3), 3);
  EXPECT_EQ(slot(5), 4);

  // The cabinet's glass, the cleaner.
  breakGlass();
  EXPECT_EQ(h.frame(), 49);
  EXPECT_EQ(h.heard(), (Sounds{"walkPast", "valikItem", "shatter"}));
  takeCleaner();
  EXPECT_EQ(h.label(), "LV3fr17");
  EXPECT_EQ(slot(2), 2);

  // The rag, soaked with the cleaner.
  takeRag();
  EXPECT_EQ(slot(4), 2);
  soakRag();
  EXPECT_EQ(slot(2), 4);
  EXPECT_EQ(slot(4), 3);

  // The mirror rubbed clean shows ABXS.
  touchAll({"XGOLV3fr9", "LV3asi4"});
  EXPECT_EQ(h.label(), "LV3fr9");
  h.heard();
  wipeAcross();
  EXPECT_TRUE(level().LV3puhastatud);
  EXPECT_FALSE(visible("maskee"));
  EXPECT_EQ(h.heard(), (Sounds{"cleaning", "cleaning"}));
  EXPECT_EQ(slot(4), 4);
  touch("GOLV3fr1");
  EXPECT_EQ(clip("LV3plekk2").currentFrame(), 2);

  // ABXS on the computer; it answers 8563.
  enterComputerCode();
  EXPECT_TRUE(level().LV3arvutiKood);
  EXPECT_EQ(clip("LV3arvuti").currentFrame(), 2);
  EXPECT_EQ(clip("LV3arvuti").frameText(), "the screen reads ACCESS GRANTED, and below it the code 8563");
  touch("GOLV3fr1");

  // 8563 on the code box; the key.
  touchAll({"XGOLV3fr15", "LV3kastike"});
  enterBoxCode();
  EXPECT_EQ(h.frame(), 54);
  touch("LV3votmeke");
  EXPECT_EQ(slot(1), 2);
  touch("GOLV3fr1");
  EXPECT_EQ(h.label(), "LV3fr17");

  // The door.
  touchAll({"XGOLV3fr5", "LV3asi1", "GOLV3fr6"});
  EXPECT_EQ(h.frame(), 44);
  EXPECT_EQ(slot(1), 4);
  touch("GOLV3fr1");
  EXPECT_EQ(h.label(), "LV3fr4");
  h.heard();
  touch("GOLV3fr5");
  EXPECT_EQ(h.heard(), (Sounds{"levComp"}));
  EXPECT_EQ(h.label(), "lefkalv4");
  EXPECT_FALSE(level().kasInstallitud);
}

// Every hotspot of every room state, and the back button of the view it opens:
// the room view of the state at the moment of the touch.
TEST_F(Level3, RoomHotspotsAndBackButtonsInEveryState) {
  struct Go {
    int K;
    const char* label;
    int frame;
  };
  auto tour = [&](const char* roomLabel, std::vector<Go> gos) {
    SCOPED_TRACE(roomLabel);
    ASSERT_EQ(h.label(), roomLabel);
    for (const Go& g : gos) {
      h.heard();
      touch(room(g.K));
      EXPECT_EQ(h.frame(), g.frame) << "K " << g.K;
      EXPECT_EQ(h.label(), g.label) << "K " << g.K;
      EXPECT_EQ(h.heard(), (Sounds{"walkPast"}));
      touch("GOLV3fr1");
      EXPECT_EQ(h.label(), roomLabel) << "back from K " << g.K;
      EXPECT_EQ(h.heard(), (Sounds{"walkBak"}));
    }
  };
  enter();
  tour("lefkalv3", {{5, "LV3fr5", 43}, {7, "LV3fr8", 46}, {9, "LV3fr9", 47}, {10, "LV3fr10", 48},
                    {13, "LV3fr13", 51}, {15, "LV3fr15", 53}});
  takeHandle();
  takeRag();  // from now on the rag's place is empty
  tour("LV3fr2", {{5, "LV3fr5", 43}, {7, "LV3fr8", 46}, {9, "LV3fr9", 47}, {10, "LV3fr10", 48},
                  {13, "LV3fr14", 52}, {15, "LV3fr15", 53}});
  takeHead();
  makeHammer();
  breakGlass();
  // Broken in view 10, which moved on to view 11: its back button knows.
  touch("GOLV3fr1");
  tour("LV3fr3", {{5, "LV3fr5", 43}, {7, "LV3fr8", 46}, {9, "LV3fr9", 47}, {10, "LV3fr11", 49},
                  {13, "LV3fr14", 52}, {15, "LV3fr15", 53}});
  touch("GOLV3fr10");
  takeCleaner();
  tour("LV3fr17", {{5, "LV3fr5", 43}, {7, "LV3fr8", 46}, {9, "LV3fr9", 47}, {10, "LV3fr12", 50},
                   {13, "LV3fr14", 52}, {15, "LV3fr15", 53}});
}

TEST_F(Level3, RagPlaceShowsTheRagUntilItIsTaken) {
  enter();
  touch("GOLV3fr13");
  EXPECT_EQ(h.label(), "LV3fr13");
  h.heard();
  touch("GOLV3fr14");
  EXPECT_EQ(h.frame(), 52);
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_TRUE(level().LV3item4);
  EXPECT_EQ(slot(4), 2);
  auto* sparkle = h.mt().effektne.get();
  ASSERT_NE(sparkle, nullptr);
  EXPECT_EQ(sparkle->parent(), h.find("LV3kogum"));
  EXPECT_EQ(sparkle->x, h.find("LV3asi4")->x);
  EXPECT_EQ(sparkle->y, h.find("LV3asi4")->y);
  touch("GOLV3fr1");
  touch("GOLV3fr13");
  EXPECT_EQ(h.label(), "LV3fr14");
}

TEST_F(Level3, HammerHeadStaysTakenOnTheComputer) {
  enter();
  touch("GOLV3fr7");
  h.heard();
  touch("GOLV3fr8");
  EXPECT_EQ(h.label(), "LV3fr8");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_FALSE(visible("GOLV3fr8"));
  touchAll({"GOLV3fr1", "GOLV3fr7"});
  EXPECT_FALSE(visible("GOLV3fr8"));
  EXPECT_EQ(h.touch("GOLV3fr8"), rt::TouchResult::Hidden);
}

// The hammer lands in the slot touched second; either way one touch of the
// glass spends both slots.
struct HammerOrder {
  int first, second;
};
void PrintTo(const HammerOrder& o, std::ostream* os) { *os << "slot " << o.first << " then " << o.second; }

class Level3Hammer : public Level3Test, public ::testing::WithParamInterface<HammerOrder> {};

TEST_P(Level3Hammer, LandsInTheSlotTouchedSecondAndBreaksTheGlass) {
  const auto [first, second] = GetParam();
  enter();
  takeHandle();
  takeHead();
  touch(room(10));
  // One part alone does nothing to the glass.
  touch("LV3asi" + std::to_string(first));
  h.heard();
  touch("GOLV3fr11");
  EXPECT_EQ(h.label(), "LV3fr10");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(light(first), 2);

  touch("LV3asi" + std::to_string(second));
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(second), 3);
  EXPECT_EQ(slot(first), 4);
  EXPECT_EQ(light(first), 1);
  EXPECT_EQ(light(second), 1);
  EXPECT_EQ(h.mt().effektne->x, h.find("LV3asi" + std::to_string(second))->x);
  // The spent slot takes no selection.
  touch("LV3asi" + std::to_string(first));
  EXPECT_TRUE(h.heard().empty());

  touch("LV3asi" + std::to_string(second));
  touch("GOLV3fr11");
  EXPECT_EQ(h.frame(), 49);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "shatter"}));
  EXPECT_EQ(slot(3), 4);
  EXPECT_EQ(slot(5), 4);
  EXPECT_EQ(light(3), 1);
  EXPECT_EQ(light(5), 1);
  EXPECT_TRUE(level().LV3klaasKatki);
}

INSTANTIATE_TEST_SUITE_P(Orders, Level3Hammer, ::testing::Values(HammerOrder{5, 3}, HammerOrder{3, 5}));

TEST_F(Level3, PairsThatDoNotCombineMoveTheSelection) {
  enter();
  takeHandle();
  takeRag();
  touch("LV3asi5");
  h.heard();
  touch("LV3asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItem"}));
  EXPECT_EQ(light(5), 1);
  EXPECT_EQ(light(4), 2);
  EXPECT_EQ(slot(4), 2);
  EXPECT_EQ(slot(5), 2);
  // An empty slot does nothing and keeps the selection.
  touch("LV3asi1");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_EQ(light(4), 2);
  touch("LV3asi4");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_EQ(light(4), 1);
}

TEST_F(Level3, ComputerAcceptsItsCodeOnlyOnceTheMirrorIsClean) {
  enter();
  touch("GOLV3fr7");
  // The panel: hidden on entry, opened by the computer, closed by its button.
  for (int w = 1; w <= 4; ++w) EXPECT_FALSE(visible("LV3Num" + std::to_string(w)));
  EXPECT_FALSE(visible("LV3putNumber"));
  h.heard();
  touch("LV3arvuti");
  EXPECT_EQ(h.heard(), (Sounds{"selectah"}));
  for (int w = 1; w <= 4; ++w) EXPECT_TRUE(visible("LV3Num" + std::to_string(w)));
  touch("LV3putNumber");
  EXPECT_EQ(h.heard(), (Sounds{"valikItemBC"}));
  EXPECT_FALSE(visible("LV3Num1"));
  EXPECT_FALSE(visible("LV3putNumber"));

  // A wheel steps once per touch and goes round from 10 to 1.
  touch("LV3arvuti");
  h.heard();
  setWheel("LV3Num1", 10);
  EXPECT_EQ(clip("LV3Num1").currentFrame(), 10);
  EXPECT_EQ(h.heard(), Sounds(9, "swis"));
  touch("LV3Num1");
  EXPECT_EQ(clip("LV3Num1").currentFrame(), 1);
  EXPECT_EQ(clip("LV3Num2").currentFrame(), 1);

  // The right code before the mirror is clean: nothing.
  for (int w = 0; w < 4; ++w) setWheel("LV3Num" + std::to_string(w + 1), levels::Level03::computerCode[w]);
  h.tick(3);
  EXPECT_FALSE(level().LV3arvutiKood);
  EXPECT_EQ(clip("LV3arvuti").currentFrame(), 1);
  EXPECT_EQ(clip("LV3Num1").frameText(), "shows the letter A");
  EXPECT_EQ(clip("LV3Num2").frameText(), "shows the letter B");
  EXPECT_EQ(clip("LV3Num3").frameText(), "shows the letter X");
  EXPECT_EQ(clip("LV3Num4").frameText(), "shows the letter S");
  // The wheels start over on every entry.
  touchAll({"GOLV3fr1", "GOLV3fr7"});
  EXPECT_EQ(clip("LV3Num1").currentFrame(), 1);
  touch("GOLV3fr1");
}

TEST_F(Level3, ComputerAnswersOnceAndKeepsItsAnswer) {
  toCleanMirror();
  h.heard();
  enterComputerCode();
  Sounds heard = h.heard();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "compComp"), 1);
  EXPECT_EQ(heard.back(), "compComp");
  EXPECT_TRUE(level().LV3arvutiKood);
  EXPECT_EQ(clip("LV3arvuti").currentFrame(), 2);
  for (int w = 1; w <= 4; ++w) EXPECT_FALSE(visible("LV3Num" + std::to_string(w)));
  EXPECT_FALSE(visible("LV3putNumber"));
  h.tick(3);
  EXPECT_TRUE(h.heard().empty());
  // After the answer the computer opens no panel.
  touch("LV3arvuti");
  EXPECT_TRUE(h.heard().empty());
  EXPECT_FALSE(visible("LV3Num1"));
  // Entered again, it shows its answer, and its watcher (attached again) stays quiet.
  touchAll({"GOLV3fr1", "XGOLV3fr7"});
  EXPECT_EQ(clip("LV3arvuti").currentFrame(), 2);
  touch("LV3arvuti");
  h.tick(3);
  EXPECT_EQ(h.heard(), (Sounds{"walkBak", "walkPast"}));
}

TEST_F(Level3, CodeBoxOpensOnlyAfterTheComputerHasAnswered) {
  enter();
  touch("GOLV3fr15");
  for (int w = 1; w <= 4; ++w) EXPECT_FALSE(visible("LV3nu" + std::to_string(w)));
  EXPECT_FALSE(visible("LV3putNumber2"));
  h.heard();
  touch("LV3kastike");
  EXPECT_EQ(h.heard(), (Sounds{"selectah"}));
  EXPECT_TRUE(visible("LV3nu1"));

  // Each wheel steps its twin with it, round from 10 to 1.
  setWheel("LV3nu2", 10);
  EXPECT_EQ(clip("LV3nu2").currentFrame(), 10);
  EXPECT_EQ(clip("LV3nu2_dup").currentFrame(), 10);
  EXPECT_EQ(clip("LV3nu1_dup").currentFrame(), 1);
  EXPECT_EQ(clip("LV3nu2_dup").frameText(), "shows the digit 9");
  touch("LV3nu2");
  EXPECT_EQ(clip("LV3nu2").currentFrame(), 1);
  EXPECT_EQ(clip("LV3nu2_dup").currentFrame(), 1);

  enterBoxCode();
  h.tick(3);
  EXPECT_EQ(h.frame(), 53);
  EXPECT_FALSE(level().LV3kastiKood);
  touch("LV3putNumber2");
  EXPECT_FALSE(visible("LV3nu1"));
  EXPECT_EQ(clip("LV3nu1").currentFrame(), levels::Level03::boxCode[0]);  // closing keeps the wheels
}

TEST_F(Level3, CodeBoxOpensOnEveryVisitAndTheKeyGoesOnce) {
  toCleanMirror();
  enterComputerCode();
  touchAll({"GOLV3fr1", "XGOLV3fr15", "LV3kastike"});
  h.heard();
  enterBoxCode();
  // The watcher acts on the tick after the last wheel: clean-up, openChest, view 16.
  EXPECT_EQ(h.frame(), 54);
  EXPECT_EQ(h.heard().back(), "openChest");
  EXPECT_TRUE(level().LV3kastiKood);
  EXPECT_EQ(clip("LV3votmeke").currentFrame(), 1);

  touch("LV3votmeke");
  EXPECT_EQ(h.heard(), (Sounds{"collectItem"}));
  EXPECT_EQ(slot(1), 2);
  EXPECT_EQ(clip("LV3votmeke").currentFrame(), 2);
  touch("LV3votmeke");
  EXPECT_TRUE(h.heard().empty());

  // The box is closed again on the next visit; the code opens it again, the key gone.
  touchAll({"GOLV3fr1", "XGOLV3fr15"});
  EXPECT_EQ(h.frame(), 53);
  EXPECT_FALSE(visible("LV3nu1"));
  EXPECT_EQ(clip("LV3nu1").currentFrame(), 1);
  touch("LV3kastike");
  enterBoxCode();
  EXPECT_EQ(h.frame(), 54);
  EXPECT_EQ(clip("LV3votmeke").currentFrame(), 2);
}

TEST_F(Level3, DoorTakesTheKeyOnlyWhileItIsSelected) {
  toCleanMirror();
  enterComputerCode();
  touchAll({"GOLV3fr1", "XGOLV3fr15", "LV3kastike"});
  enterBoxCode();
  touchAll({"LV3votmeke", "GOLV3fr1", "XGOLV3fr5"});
  EXPECT_EQ(h.label(), "LV3fr5");
  h.heard();
  touch("GOLV3fr6");
  EXPECT_EQ(h.frame(), 43);
  EXPECT_TRUE(h.heard().empty());
  // Another item selected does not open it either.
  touch("LV3asi3");  // spent: no selection
  touch("GOLV3fr6");
  EXPECT_EQ(h.frame(), 43);

  touchAll({"LV3asi1", "GOLV3fr6"});
  EXPECT_EQ(h.frame(), 44);
  EXPECT_EQ(h.heard(), (Sounds{"valikItem", "keyPut"}));
  EXPECT_EQ(slot(1), 4);
  EXPECT_EQ(light(1), 1);
  touch("LV3asi1");
  EXPECT_TRUE(h.heard().empty());

  touch("GOLV3fr1");
  EXPECT_EQ(h.label(), "LV3fr4");
  EXPECT_EQ(h.heard(), (Sounds{"uksAvaneb", "walkBak"}));
  EXPECT_EQ(clip("LV3plekk").currentFrame(), 2);
  EXPECT_NE(h.frame(), 45);
}

TEST_F(Level3, StainShowsUntilTheMirrorIsClean) {
  enter();
  EXPECT_EQ(clip("LV3plekk").currentFrame(), 1);
  takeHandle();
  EXPECT_EQ(clip("LV3plekk").currentFrame(), 1);
  takeHead();
  makeHammer();
  breakGlass();
  touch("GOLV3fr1");
  EXPECT_EQ(h.label(), "LV3fr3");
  EXPECT_EQ(clip("LV3plekk").currentFrame(), 1);
  touch("GOLV3fr10");
  takeCleaner();
  EXPECT_EQ(clip("LV3plekk2").currentFrame(), 1);
  takeRag();
  soakRag();
  touchAll({"XGOLV3fr9", "LV3asi4"});
  wipeAcross();
  touch("GOLV3fr1");
  EXPECT_EQ(h.label(), "LV3fr17");
  EXPECT_EQ(clip("LV3plekk2").currentFrame(), 2);
}

TEST_F(Level3, LeavingThroughTheOptionsPanelStartsTheLevelOver) {
  toSoakedRag();
  touchAll({"XGOLV3fr9", "LV3asi4"});
  rub({layer(20, 20), layer(60, 60)});
  touchAll({"optionsBut", "valikud.levInside"});
  EXPECT_EQ(h.label(), "selectScreen");
  EXPECT_FALSE(level().kasInstallitud);
  // The mask layer is off the timeline with the view.
  for (const auto& c : h.root().children()) EXPECT_EQ(dynamic_cast<rt::Bitmap*>(c.get()), nullptr);

  touch("levels.lv3");
  EXPECT_EQ(h.label(), "lefkalv3");
  EXPECT_FALSE(level().LV3item2);
  EXPECT_FALSE(level().LV3item4);
  for (int s = 1; s <= 5; ++s) {
    EXPECT_EQ(slot(s), 1);
    EXPECT_EQ(light(s), 1);
  }
  touch("GOLV3fr9");
  EXPECT_TRUE(visible("maskee"));
  EXPECT_EQ(eraser().wipedBox(), rt::Rectangle{});
}

TEST_F(Level3, FrameOfViewSevenHasNoScript) {
  for (int f = 39; f <= 55; ++f) EXPECT_EQ(h.root().hasFrameScript(f - 1), f != 45) << "frame " << f;
}

}  // namespace
}  // namespace level3_test
