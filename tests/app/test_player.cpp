// Commands and scripts on a game: touches, checks, what counts as "since the
// last command", frames, and the exit codes and messages of scripts.
#include <gtest/gtest.h>

#include <sstream>

#include "app/player.hpp"
#include "fixture.hpp"
#include "platform/admob.hpp"
#include "publisher/cg.hpp"

namespace {

// The exit code of a script run, plus all it wrote to its output and error streams.
struct Result {
  int code;
  std::string out, err;
};

class ScriptTest : public app_test::PlayerTest {
 protected:
  // Parses text under the name s.play, which is why every report below begins "s.play:LINE:". A
  // parse error is recorded as a failure and returned as code 2 with the message in err, so the
  // caller's checks still run. Otherwise the script runs on player_ with both streams captured.
  Result run(const std::string& text, app::ScriptOptions o = {}) {
    auto parsed = app::parseScript("s.play", text);
    if (auto* e = std::get_if<app::ParseError>(&parsed)) {
      ADD_FAILURE() << e->message;
      return {2, "", e->message};
    }
    std::ostringstream out, err;
    int code = app::runScript(*player_, std::get<app::Script>(parsed), out, err, o);
    return {code, out.str(), err.str()};
  }
  // On a nonzero code, the script and its error output are shown with the failure.
  void passes(const std::string& text) {
    auto r = run(text);
    EXPECT_EQ(r.code, 0) << text << "\n" << r.err;
  }
  /// The script fails with exactly this report.
  void fails(const std::string& text, const std::string& report) {
    // Exit code 1 is required, and the error output must be the report plus exactly one trailing
    // newline.
    auto r = run(text);
    EXPECT_EQ(r.code, 1) << text;
    EXPECT_EQ(r.err, report + "\n") << text;
  }
};

// The touch on go moves the root to frame 2, labelled LV3fr2. The sound, the trace line and the
// opened page that its handler caused are all still visible to the checks that follow it.
TEST_F(ScriptTest, ATouchAndWhatItCausedSinceTheCommand) {
  passes(
      "touch go\n"
      "expect label LV3fr2\n"
      "expect frame 2\n"
      "expect heard walkPast\n"
      "expect trace the kitchen\n"
      "expect opened id=7\n");
  EXPECT_EQ(root_->currentFrame(), 2);
}

// Effects are recorded per acting command. look and expect leave the last touch's record in place,
// so walkPast is still heard after look. A touch on lever or a wait starts an empty record, so
// expect heard, opened or trace then fail.
TEST_F(ScriptTest, EachActingCommandStartsAfreshButChecksAndLooksDoNot) {
  passes("touch go\nexpect heard walkPast\nlook\nexpect heard walkPast\n");
  fails("touch lever\nexpect heard walkPast\n", "s.play:2: expect heard walkPast: nothing was heard");
  fails("wait\nexpect opened example\n", "s.play:2: expect opened example: no page was opened");
  fails("wait\nexpect trace kitchen\n", "s.play:2: expect trace kitchen: nothing was traced");
}

// Frame arithmetic: touch adds 1; wait 5 plus a bare wait add 6, for 7. expect and look add none.
// Each of the seven pointer and activation commands adds one, giving 7 + 7 = 14. move 30 40 leaves
// the stage mouseX at 30 through the later up, out and over.
TEST_F(ScriptTest, FramesPassOnlyAfterActingCommands) {
  auto frames = [&] { return runtime_->frameCount(); };
  auto before = frames();
  passes("touch lever\n");
  EXPECT_EQ(frames(), before + 1);
  passes("wait 5\nwait\n");
  EXPECT_EQ(frames(), before + 7);
  passes("expect frame 1\nlook\nexpect label menuScreen\n");
  EXPECT_EQ(frames(), before + 7);
  passes("down 10 20\nmove 30 40\nup\nout\nover\ndeactivate\nactivate\n");
  EXPECT_EQ(frames(), before + 14);
  EXPECT_DOUBLE_EQ(runtime_->stage().mouseX, 30);
}

// touch takes a screen number, a dotted path or a name unique in the movie. "knob" alone matches
// both twin.knob and twin2.knob, so it is refused with both paths listed.
TEST_F(ScriptTest, TouchesByNumberPathOrUniqueName) {
  passes("touch 2\n");  // lever
  EXPECT_EQ(clip("lever").currentFrame(), 2);
  passes("touch helpbtn\ntouch twin2.knob\n");
  fails("touch 99\n", "s.play:1: touch 99: there is no number 99 on the screen");
  fails("touch knob\n",
        "s.play:1: touch knob: \"knob\" is ambiguous: \"twin.knob\", \"twin2.knob\"; give the whole path");
}

// The stage listener records the target of each MOUSE_DOWN, which shows what a number actually
// reached. Numbers are recomputed from the current screen at each touch, so giving deco a handler
// shifts lever off number 2.
TEST_F(ScriptTest, ANumberIsWhatTheScreenNumbersNow) {
  const rt::EventDispatcher* touched = nullptr;
  runtime_->stage().addEventListener(rt::MouseEvent::MOUSE_DOWN,
                                     rt::Listener::custom(this, 1, [&](rt::Event& e) { touched = e.target; }));
  passes("touch 2\n");
  EXPECT_EQ(touched, root_->find("lever"));
  // The lamp takes touches: number 2 now.
  on(root_->child("deco"), [] {});
  passes("touch 2\n");
  EXPECT_EQ(touched, root_->find("deco"));
  // Number 4 (go, deco, lever, then twin.knob) anew and just like it, the
  // old one held: the number reaches the new one.
  auto& twin = root_->child<rt::MovieClip>("twin");
  // shared_from_this keeps the removed button alive, so old.get() stays a valid address to compare
  // with.
  const auto old = twin.getChildAt(0).shared_from_this();
  passes("touch 4\n");
  EXPECT_EQ(touched, old.get());
  // The replacement copies the name and geometry, so only its identity differs; number 4 must now
  // reach it, not the removed one.
  auto anew = std::make_shared<rt::SimpleButton>();
  anew->name = old->name;
  anew->x = old->x;
  anew->y = old->y;
  anew->width = old->width;
  anew->height = old->height;
  twin.removeChild(*old);
  twin.addChild(anew);
  passes("touch 4\n");
  EXPECT_EQ(touched, anew.get());
}

// A refused touch reports its reason: hidden, off the screen with its position, not on the current
// frame, or mouseEnabled set to false.
TEST_F(ScriptTest, TouchingWhatIsNotThereFailsWithoutHarm) {
  fails("touch secret\n", "s.play:1: touch secret: secret cannot be touched: it is hidden");
  fails("touch valikud.klose\n",
        "s.play:1: touch valikud.klose: valikud.klose cannot be touched: it is off the screen (at 210,-490)");
  fails("touch nothing\n", "s.play:1: touch nothing: no instance \"nothing\" on frame 1 (menuScreen)");
  root_->child<rt::InteractiveObject>("go").mouseEnabled = false;
  fails("touch go\n", "s.play:1: touch go: go cannot be touched: it does not take touches");
}

// expect hidden passes for a hidden object, an off-screen object, or one not placed on this frame.
// expect visible reports a name missing from the current frame that way, while a name found
// nowhere is reported as missing from the whole movie.
TEST_F(ScriptTest, VisibleAndHidden) {
  passes(
      "expect visible go\n"
      "expect hidden secret\n"
      "expect hidden valikud\n"    // off the screen
      "expect hidden LV3asi1\n");  // not placed on this frame
  fails("expect visible valikud.klose\n",
        "s.play:1: expect visible valikud.klose: valikud.klose is not shown: it is off the screen (at 210,-490)");
  fails("expect hidden go\n", "s.play:1: expect hidden go: go is shown (at 10,10)");
  fails("expect hidden nosuch\n", "s.play:1: expect hidden nosuch: no instance \"nosuch\" anywhere in the movie");
  fails("expect visible LV3asi1\n",
        "s.play:1: expect visible LV3asi1: no instance \"LV3asi1\" on frame 1 (menuScreen)");
}

// The inventory exists only from frame 2, so the first check fails on frame 1. Setting LV3asi1 to
// frame 2 makes slot 1 show frame 2, and setting LV3valgus2 inside LV3asi2 to frame 2 selects slot
// 2. Returning it to frame 1 clears the selection.
TEST_F(ScriptTest, InventorySlotsAndSelection) {
  fails("expect slot 1 1\n", "s.play:1: expect slot 1 1: there is no inventory on frame 1 (menuScreen)");
  passes("touch go\nexpect slot 1 1\nexpect slot 2 1\nexpect selected none\n");
  clip("LV3asi1").gotoAndStop(2);
  clip("LV3asi2.LV3valgus2").gotoAndStop(2);
  passes("expect slot 1 2\nexpect selected 2\n");
  fails("expect slot 1 3\n", "s.play:1: expect slot 1 3: slot 1 of level 3 shows frame 2 (a key)");
  fails("expect selected 1\n", "s.play:1: expect selected 1: slot 2 selected");
  fails("expect slot 9 1\n", "s.play:1: expect slot 9 1: level 3 has no slot 9 on frame 2 (LV3fr2)");
  clip("LV3asi2.LV3valgus2").gotoAndStop(1);
  fails("expect selected 2\n", "s.play:1: expect selected 2: no slot is selected");
}

// Stored values compare as text. In the reports a number prints bare, a string is quoted, and a
// missing key prints as undefined.
TEST_F(ScriptTest, StoreValuesAsText) {
  auto store = runtime_->store("zozarede");
  store->data.set("levelsUnlocked", 3);
  store->data.set("levelpassed", "|1|");
  passes("expect store zozarede levelsUnlocked 3\nexpect store zozarede levelpassed |1|\n");
  fails("expect store zozarede levelsUnlocked 4\n",
        "s.play:1: expect store zozarede levelsUnlocked 4: zozarede.levelsUnlocked is 3");
  fails("expect store zozarede levelpassed |2|\n",
        "s.play:1: expect store zozarede levelpassed |2|: zozarede.levelpassed is \"|1|\"");
  fails("expect store zozarede nokey 0\n", "s.play:1: expect store zozarede nokey 0: zozarede.nokey is undefined");
}

// quit returns 0 at once, so the failing expectation after it never runs.
TEST_F(ScriptTest, QuitEndsTheScriptWithSuccess) { passes("quit\nexpect label nowhere\n"); }

TEST_F(ScriptTest, VerboseAndTraceOutput) {
  // The first ScriptOptions field turns on the echo of each command with its line and the frame it
  // leads to; the second adds trace lines. A default run writes nothing to out.
  auto r = run("touch go\nexpect frame 2\n", app::ScriptOptions{true, true, false});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("s.play:1: touch go\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("trace: went to the kitchen\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("now on frame 2 (LV3fr2)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("s.play:2: expect frame 2\n"), std::string::npos) << r.out;
  auto quiet = run("touch lever\n");
  EXPECT_EQ(quiet.out, "");
}

TEST_F(ScriptTest, TextFromOutsideReachesTheOutputWithItsControlCodesEscaped) {
  // A server's name in a text field, a stored value, a trace line: each with
  // a colour code, a window title (OSC), a C1 CSI and a raw CSI byte.
  const std::string hostile = "\x1b[31mred\x1b]0;title\x07\xc2\x9b" "2J\x9b" "2J 月亮";
  const std::string shown = "\\x1b[31mred\\x1b]0;title\\x07\\u009b2J\\x9b2J 月亮";
  root_->child<rt::TextField>("note").text = hostile;
  runtime_->store("zozarede")->data.set("levelpassed", hostile);
  rt::trace(hostile);
  auto r = run("look\ntouch go\nlook\nexpect store zozarede levelpassed x\n", app::ScriptOptions{true, true, true});
  EXPECT_EQ(r.code, 1);
  for (const std::string* text : {&r.out, &r.err}) {
    // The first ESC must sit where the first "ESC [" does, so ESC never appears outside the
    // player's own CSI codes. Output with no ESC passes as npos equals npos.
    EXPECT_EQ(text->find('\x1b'), text->find("\x1b[")) << "only the player's own colours are codes: " << *text;
    EXPECT_EQ(text->find("\x1b]"), std::string::npos) << *text;
    EXPECT_EQ(text->find("\x07"), std::string::npos) << *text;
    EXPECT_EQ(text->find("\xc2\x9b"), std::string::npos) << *text;
    EXPECT_EQ(text->find("\x9b"), std::string::npos) << *text;
  }
  // The hostile colour code must not survive into out, even though the player may print colour
  // codes of its own.
  EXPECT_EQ(r.out.find("\x1b[31m"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("trace: " + shown + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"" + shown + "\""), std::string::npos) << "the note, on the screen: " << r.out;
  EXPECT_EQ(r.err, "s.play:4: expect store zozarede levelpassed x: zozarede.levelpassed is \"" + shown + "\"\n");
}

TEST_F(ScriptTest, ATouchClosesAFullScreenAdFirst) {
  rt::AdMob::init(std::string("unit"));
  rt::AdMob::loadInterstitial(std::string("unit"), true);
  // wait 30 lets the loaded interstitial show. The next touch first closes it, still reaches go,
  // and leaves exactly one note in since().
  passes("wait 30\n");
  ASSERT_TRUE(rt::AdMob::state().interstitialShowing);
  EXPECT_TRUE(app::buildScreen(*runtime_).ads.fullScreen);
  passes("touch go\nexpect frame 2\n");
  EXPECT_FALSE(rt::AdMob::state().interstitialShowing);
  ASSERT_EQ(player_->since().notes.size(), 1u);
}

TEST_F(ScriptTest, TheFullScreenAdsNoteIsShownOnceAfterItClosed) {
  rt::AdMob::init(std::string("unit"));
  rt::AdMob::loadInterstitial(std::string("unit"), true);
  passes("wait 30\n");
  ASSERT_TRUE(rt::AdMob::state().interstitialShowing);
  auto r = run("touch go\nlook\nlook\nexpect frame 2\nlook\n");
  EXPECT_EQ(r.code, 0) << r.err;
  size_t n = 0;
  // Counts matches by resuming the search one past each hit; the closing note must print once
  // across the touch and the later looks.
  for (size_t at = 0; (at = r.out.find("You closed the full-screen ad.", at)) != std::string::npos; ++at) ++n;
  EXPECT_EQ(n, 1u) << r.out;
}

TEST_F(ScriptTest, TheGamesExitIsToldAndTheScriptGoesOn) {
  // A knob stands in for the exit button: the game traces "exit" and
  // announces its exit; nothing here listens, and the run goes on.
  on(*root_->find("twin.knob"), [] {
    rt::trace("exit");
    publisher::CommonEvent e(publisher::CommonEvent::contentevent_sys_exit);
    rt::Runtime::current().stage().dispatchEvent(e);
  });
  auto told = run("touch twin.knob\nexpect frame 1\ntouch go\nexpect frame 2\n", app::ScriptOptions{true, false, false});
  EXPECT_EQ(told.code, 0) << told.err;
  EXPECT_NE(told.out.find("s.play:1: touch twin.knob\n    now on frame 1 (menuScreen)\n    " +
                          std::string(app::kExitAnnounced) + "\n"),
            std::string::npos)
      << told.out;
  EXPECT_NE(told.out.find("s.play:4: expect frame 2\n"), std::string::npos) << told.out;
}

TEST_F(ScriptTest, EveryLineAboutSavingBetweenTwoScreensIsKept) {
  // The save teller alone decides what is folded: however many lines it
  // tells between two screens, the player prints and shows them all.
  auto& teller = runtime_->saveTeller();
  const std::string lost = "progress could not be saved: the disk is full";
  // The loop makes kSinceLimit lost-then-saved pairs on writes 1 to 2*kSinceLimit, and one more
  // loss follows. That is 2*kSinceLimit+1 lines, starting and ending with the loss; all of them
  // must reach since().warnings and takeNewNotices, although the count exceeds kSinceLimit.
  for (uint64_t write = 1; write <= 2 * app::kSinceLimit; write += 2) {
    teller.lost(1, write, lost);
    teller.saved(1, write + 1);
  }
  teller.lost(1, 2 * app::kSinceLimit + 1, lost);
  player_->beginCommand();
  const size_t told = 2 * app::kSinceLimit + 1;
  EXPECT_EQ(player_->since().warnings.size(), told);
  const auto lines = player_->takeNewNotices();
  ASSERT_EQ(lines.size(), told);
  EXPECT_EQ(lines.front(), lost);
  EXPECT_EQ(lines.back(), lost);
}

TEST_F(ScriptTest, ATouchThatChangesNothingIsToldAsSuch) {
  // What a touch may change, one at a time; the knob of twin2 has no handler.
  struct Case {
    // Each case sets what the twin2 knob's handler does, and nothing says whether kNothingHappens
    // must appear. Each case is checked three ways.
    const char* name;
    std::function<void()> touchDoes;
    bool nothing;
  } cases[] = {
      {"no handler at all", nullptr, true},
      {"a handler that changes nothing", [] {}, true},
      {"a clip's frame", [this] { clip("deco").gotoAndStop(2); }, false},
      {"a sound", [] { rt::Sound("walkPast").play(); }, false},
      {"a trace line, not shown", [] { rt::trace("hello"); }, true},
      {"an opened page", [this] { runtime_->openUrl("https://example.com", "_blank"); }, false},
      {"a stored value", [this] { runtime_->store("zozarede")->data.set("levelsUnlocked", 5); }, false},
      {"a hidden object", [this] { root_->child("note").visible = false; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& knob = *root_->find("twin2.knob");
    // Removes the knob's MOUSE_DOWN listener before this case adds its own handler, if it has one.
    knob.removeEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener::custom(&knob, 0, nullptr));
    if (c.touchDoes) on(knob, c.touchDoes);
    // reset undoes each change a case may make and builds a fresh Player, so its record of what
    // changed starts empty. It runs before each of the three checks.
    auto reset = [this] {
      clip("deco").gotoAndStop(1);
      root_->child("note").visible = true;
      runtime_->store("zozarede")->data.erase("levelsUnlocked");
      player_ = std::make_unique<app::Player>(*runtime_);
    };
    reset();
    // With only echo on, a trace line is not shown, so a touch that only traces still reports that
    // nothing happened.
    auto r = run("touch twin2.knob\n", app::ScriptOptions{true, false, false});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find(app::kNothingHappens) != std::string::npos, c.nothing) << r.out;
    // A trace line shown (--trace) is something the touch did.
    reset();
    r = run("touch twin2.knob\n", app::ScriptOptions{true, true, false});
    EXPECT_EQ(r.out.find(app::kNothingHappens) != std::string::npos,
              c.nothing && r.out.find("trace: ") == std::string::npos)
        << r.out;
    // Interactive play shows the remark with the screen.
    reset();
    // The interactive path: beginCommand, act on a parsed line, then render the screen with
    // since(). The remark must appear there exactly when it does in the script output.
    player_->beginCommand();
    ASSERT_TRUE(player_->act(std::get<app::Command>(app::parseLine("touch twin2.knob"))).ok);
    std::string shown = app::render(player_->screen(), player_->since(), {}).plain();
    EXPECT_EQ(shown.find(app::kNothingHappens) != std::string::npos, c.nothing) << shown;
  }
}

}  // namespace
