// The options panel `valikud`, the music and effects switches, and the
// reaction to the app being deactivated and activated again.
#include "platform/runtime.hpp"
#include "publisher/admobad.hpp"
#include "publisher/cg.hpp"
#include "shell/main_timeline.hpp"

namespace shell {

namespace {

// The panel's two y positions: on screen at 0, parked off screen at -500.
constexpr double kShown = 0;
constexpr double kHidden = -500;

rt::SoundTransform withVolume(double volume) {
  rt::SoundTransform t;
  t.volume = volume;
  return t;
}

// Turns a missing channel into the runtime's null-reference TypeError, named after the field,
// before any volume is set on it.
rt::SoundChannel& need(const std::shared_ptr<rt::SoundChannel>& channel, const char* name) {
  if (!channel) throw rt::TypeError(name);
  return *channel;
}

}  // namespace

void MainTimeline::opp(rt::MouseEvent&) { menukas(); }

// Toggles the panel only when it sits exactly at one of the two positions. At any other y nothing
// happens and no sound plays.
void MainTimeline::menukas() {
  auto& v = valikud();
  if (v.y == kHidden) {
    playFX("selectah");
    v.y = kShown;
  } else if (v.y == kShown) {
    playFX("selectah");
    v.y = kHidden;
  }
}

// Opens the panel over the menu and hides the menu's own buttons. The tagasi listener is added
// here and removed by tagasi itself.
void MainTimeline::oppt(rt::MouseEvent&) {
  addMouseDown(panel("uusGoTo"), &MainTimeline::tagasi);
  playFX("selectah");
  panel("levInside").visible = false;
  inst("optButton").visible = false;
  inst("levButton").visible = false;
  panel("uusGoTo").visible = true;
  panel("goTo").visible = false;
  panel("klose").visible = false;
  valikud().y = kShown;
}

// Reverses oppt, then removes its own listener so that the next oppt does not wire it a second
// time.
void MainTimeline::tagasi(rt::MouseEvent&) {
  playFX("selectah");
  panel("levInside").visible = true;
  // The menu's buttons are shown again where they are. Play stays wired while
  // the panel is open over the menu, so the panel can be closed inside a level,
  // where they are not: it must still close there.
  for (const char* name : {"optButton", "levButton"})
    if (auto* b = getChildByName(name)) b->visible = true;
  panel("uusGoTo").visible = false;
  panel("goTo").visible = true;
  panel("klose").visible = true;
  valikud().y = kHidden;
  removeMouseDown(panel("uusGoTo"), &MainTimeline::tagasi);
}

// Frame 2 is the menu, where uusGoTo is hidden. From frame 4 on, inside levels, goTo is hidden
// instead. On frame 3 the call does nothing.
void MainTimeline::how(rt::MouseEvent&) {
  const int frame = currentFrame();
  if (frame == 2) {
    playFX("selectah");
    for (const char* name : {"moreEsc", "levInside", "mySoundFX", "mySoundButton", "howTo", "uusGoTo"})
      panel(name).visible = false;
    panel("boxOfHelp").visible = true;
    panel("backster").visible = true;
  } else if (frame >= 4) {
    playFX("selectah");
    for (const char* name : {"moreEsc", "levInside", "mySoundFX", "mySoundButton", "howTo", "goTo"})
      panel(name).visible = false;
    panel("boxOfHelp").visible = true;
    panel("backster").visible = true;
  }
}

// Undoes how for each frame. On the menu, levInside stays hidden and moreEsc returns. In a level,
// all six come back and uusGoTo is kept hidden.
void MainTimeline::tagasiHowTost(rt::MouseEvent&) {
  const int frame = currentFrame();
  if (frame == 2) {
    playFX("selectah");
    panel("moreEsc").visible = true;
    panel("levInside").visible = false;
    for (const char* name : {"mySoundFX", "mySoundButton", "howTo", "uusGoTo"}) panel(name).visible = true;
    panel("boxOfHelp").visible = false;
    panel("backster").visible = false;
  } else if (frame >= 4) {
    playFX("selectah");
    for (const char* name : {"moreEsc", "levInside", "mySoundFX", "mySoundButton", "howTo", "goTo"})
      panel(name).visible = true;
    for (const char* name : {"boxOfHelp", "backster", "uusGoTo"}) panel(name).visible = false;
  }
}

// Runs the current view's clean-up, then the level's uninstall. Either being
// unset is the runtime's null-reference error, as for any missing function.
void MainTimeline::leaveLevel() {
  if (!hetkePuhastus) throw rt::TypeError("hetkePuhastus");
  auto cleanUp = hetkePuhastus;  // the call may replace the field
  cleanUp();
  // This check runs only after the clean-up, so a missing uninstall still leaves the view cleaned.
  if (!hetkeUninstall) throw rt::TypeError("hetkeUninstall");
  auto uninstall = hetkeUninstall;
  uninstall();
}

void MainTimeline::backToHome(rt::MouseEvent&) {
  playFX("selectah");
  // If leaveLevel throws, the rest is skipped: the options button stays visible, the panel stays
  // where it was and the frame does not change.
  leaveLevel();
  inst("optionsBut").visible = false;
  valikud().y = kHidden;
  gotoAndStop("menuScreen");
}

void MainTimeline::backLevel(rt::MouseEvent&) {
  playFX("selectah");
  leaveLevel();
  inst("optionsBut").visible = false;
  valikud().y = kHidden;
  // Unlike backToHome, this returns to the level grid and then shows an interstitial.
  gotoAndStop("selectScreen");
  publisher::Admobad::showInterstitialAD();
}

void MainTimeline::moreMore(rt::MouseEvent&) { publisher::CG::sys_more_handler(nullptr); }

void MainTimeline::toggleSound(rt::MouseEvent&) {
  playFX("selectah");
  auto& button = panel<rt::MovieClip>("mySoundButton");
  // The flag flips only after need succeeds. With no music channel, the throw leaves soundOn as it
  // was, although myTransform has already been replaced. Frame 2 of the button is its off look,
  // drawn at half alpha.
  if (soundOn) {
    myTransform = withVolume(0);
    need(myChannel, "myChannel").setSoundTransform(*myTransform);
    soundOn = false;
    button.alpha = 0.5;
    button.gotoAndStop(2);
  } else {
    myTransform = withVolume(1);
    need(myChannel, "myChannel").setSoundTransform(*myTransform);
    soundOn = true;
    button.alpha = 1;
    button.gotoAndStop(1);
  }
}

void MainTimeline::togFX(rt::MouseEvent&) {
  playFX("selectah");
  auto& button = panel<rt::MovieClip>("mySoundFX");
  if (FXOn) {
    myFXTransform = withVolume(0);
    need(myFXChan, "myFXChan").setSoundTransform(*myFXTransform);
    FXOn = false;
    button.alpha = 0.5;
    button.gotoAndStop(2);
  } else {
    myFXTransform = withVolume(1);
    need(myFXChan, "myFXChan").setSoundTransform(*myFXTransform);
    FXOn = true;
    button.alpha = 1;
    button.gotoAndStop(1);
  }
}

// Resets gPosition to 0 and unregisters this handler from myFXChan's completion event, matched by
// object and method, so it answers a single completion.
void MainTimeline::soundCompleteHandler(rt::Event&) {
  rt::trace("snd1.completed");
  gPosition = 0;
  need(myFXChan, "myFXChan")
      .removeEventListener(rt::Event::SOUND_COMPLETE, rt::Listener(this, &MainTimeline::soundCompleteHandler));
}

// Drops the stage to 1 frame a second and mutes both channels. The switch buttons keep their look
// while both flags read off. s_stage is checked first, so a missing stage changes nothing.
void MainTimeline::handleDeactivate(rt::Event&) {
  if (!s_stage) throw rt::TypeError("stage");
  s_stage->frameRate = 1;
  FXOn = false;
  soundOn = false;
  myTransform = withVolume(0);
  need(myChannel, "myChannel").setSoundTransform(*myTransform);
  myFXTransform = withVolume(0);
  need(myFXChan, "myFXChan").setSoundTransform(*myFXTransform);
}

// Restores 30 frames a second and turns both switches on regardless of their state before the
// deactivation. Both buttons are reset to frame 1 at full alpha to match.
void MainTimeline::handleActivate(rt::Event&) {
  if (!s_stage) throw rt::TypeError("stage");
  s_stage->frameRate = 30;
  FXOn = true;
  soundOn = true;
  auto& music = panel<rt::MovieClip>("mySoundButton");
  auto& effects = panel<rt::MovieClip>("mySoundFX");
  music.alpha = 1;
  effects.alpha = 1;
  music.gotoAndStop(1);
  effects.gotoAndStop(1);
  myTransform = withVolume(1);
  need(myChannel, "myChannel").setSoundTransform(*myTransform);
  myFXTransform = withVolume(1);
  need(myFXChan, "myFXChan").setSoundTransform(*myFXTransform);
}

}  // namespace shell
