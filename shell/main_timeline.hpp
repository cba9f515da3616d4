#pragma once
// The document class: the object behind the main timeline. It starts the
// game, keeps the player's progress, plays music and effects, and runs the
// main menu, the level select, the options panel and the game-complete
// screen. Levels attach to it and reach the shell's state through the public
// members below.
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/events.hpp"
#include "platform/sound.hpp"
#include "platform/store.hpp"
#include "platform/value.hpp"
#include "shell/level.hpp"

namespace shell {

class siuh;

class MainTimeline : public rt::MovieClip {
 public:
  /// Name of the progress store, also the application code of the links.
  static constexpr const char* soName = "zozarede";
  /// While the stored levelsUnlocked is below this, the game counts as testing.
  static constexpr unsigned tl = 3;
  /// The stage, kept by addedToStage.
  static rt::Stage* s_stage;

  /// True while the progress store's levelsUnlocked is missing, 0, or below tl.
  static bool isTesting();
  /// Shows the given objects, or hides them on "zh-CN" devices while
  /// isTesting(); null entries are skipped.
  static void cnhandler(std::initializer_list<rt::DisplayObject*> items);

  explicit MainTimeline(std::vector<std::unique_ptr<Level>> levels = {});
  ~MainTimeline() override;

  /// The linked level of that number, or null.
  Level* level(int n) const;

  // --- current view and level ------------------------------------------------
  /// Clean-up of the view on screen; empty until a level view sets it.
  std::function<void()> hetkePuhastus;
  /// Uninstall of the level being played; empty until a level sets it.
  std::function<void()> hetkeUninstall;

  // --- progress --------------------------------------------------------------
  /// One more than the highest unlocked level; mirrors levelsUnlocked.
  int numberOfButtons = 0;
  /// The range of numberOfButtons once the store is open: only level 1 open,
  /// all twelve open.
  static constexpr int kFewestButtons = 2;
  static constexpr int kMostButtons = 13;
  /// A stored levelsUnlocked as the count in effect: a number brought into
  /// kFewestButtons..kMostButtons (a fraction truncated), anything else the fewest.
  static int levelCount(const rt::Value& stored);
  /// kontrollerCH[n] holds n + 1 after frame 1 (index 0 unused).
  std::array<rt::Value, 13> kontrollerCH{};
  /// The progress store, opened by frame 1.
  std::shared_ptr<rt::SharedObject> myLocalData;
  /// Start-up fix-up: a start with 11 levels' worth of progress opens level 11.
  void updateLocked();

  // --- sound -----------------------------------------------------------------
  /// The effect object of a sound class (`myFXwalkPast` is myFX("walkPast"));
  /// an unknown class raises the runtime's null-reference error.
  rt::Sound& myFX(const std::string& className);
  /// Number of effect objects (102 once frame 1 has run).
  size_t myFXCount() const { return myFX_.size(); }
  /// The effect call: myFXChan = myFX(className).play(0, loops, myFXTransform).
  void playFX(const std::string& className, int loops = 1);
  std::optional<rt::Sound> myFXpurunemine;  // a second `shatter`, never played
  std::optional<rt::Sound> myMusic;         // TitleMusic
  std::shared_ptr<rt::SoundChannel> myFXChan;
  std::shared_ptr<rt::SoundChannel> myChannel;
  std::shared_ptr<rt::SoundChannel> myFXChanLV4;
  /// Empty (null) until the effects switch or an activation event sets it.
  std::optional<rt::SoundTransform> myFXTransform;
  /// Empty (null) until the music switch or an activation event sets it.
  std::optional<rt::SoundTransform> myTransform;
  bool FXOn = false;
  bool soundOn = false;

  // --- shell state -------------------------------------------------------------
  /// The last pick-up sparkle.
  std::shared_ptr<siuh> effektne;
  bool rateSoovitus = false;
  /// The level-select loop counter, kept after the loop.
  int i = 0;
  // Set at start-up, read by nothing. The start-up's array `lv` is not kept:
  // nothing reads it, and its length came straight from the stored progress.
  bool menuOpt = false, menuVselect = false, topski = false;
  int frames = 0;
  double prevTimer = NAN, curTimer = NAN, gPosition = NAN;

  // --- handlers ----------------------------------------------------------------
  void addedToStage(rt::Event& e);
  void offerings(rt::MouseEvent& e);
  void menuBacks(rt::MouseEvent& e);
  void opp(rt::MouseEvent& e);
  void menukas();
  void how(rt::MouseEvent& e);
  void tagasiHowTost(rt::MouseEvent& e);
  void backToHome(rt::MouseEvent& e);
  void backLevel(rt::MouseEvent& e);
  void toggleSound(rt::MouseEvent& e);
  void togFX(rt::MouseEvent& e);
  void soundCompleteHandler(rt::Event& e);
  void moreMore(rt::MouseEvent& e);
  void handleActivate(rt::Event& e);
  void handleDeactivate(rt::Event& e);
  void menuPlay(rt::MouseEvent& e);
  void leva(rt::MouseEvent& e);
  void oppt(rt::MouseEvent& e);
  void tagasi(rt::MouseEvent& e);
  void more_fnc(rt::MouseEvent& e);
  void menuBack(rt::MouseEvent& e);
  void moseDown(rt::MouseEvent& e);
  void sysHandler(rt::MouseEvent& e);
  // Rate overlay (not wired by any screen).
  void continueGame_fnc(rt::MouseEvent& e);
  void rateButton_fnc(rt::MouseEvent& e);
  void soovituslik();
  // Game-complete screen.
  void backs3_fnc(rt::MouseEvent& e);
  void endButton_fnc(rt::MouseEvent& e);
  void needTo_fnc(rt::MouseEvent& e);

  // --- frame scripts -------------------------------------------------------------
  void frame1();
  void frame2();
  void frame3();
  void frame214();

  // --- helpers for levels ----------------------------------------------------------
  /// A named instance of the main timeline; the null-reference error if absent.
  template <class T = rt::DisplayObject>
  T& inst(std::string_view name) const {
    return child<T>(name);
  }
  /// The options panel and one of its children.
  rt::MovieClip& valikud() const;
  template <class T = rt::DisplayObject>
  T& panel(std::string_view name) const {
    return valikud().child<T>(name);
  }

 private:
  void openProgressStore();
  void createSounds();
  void addMouseDown(rt::DisplayObject& o, void (MainTimeline::*h)(rt::MouseEvent&));
  void removeMouseDown(rt::DisplayObject& o, void (MainTimeline::*h)(rt::MouseEvent&));
  void removeMenuListeners();
  void unwireLevelButtons();
  void leaveLevel();

  std::vector<std::unique_ptr<Level>> levels_;
  std::map<std::string, rt::Sound, std::less<>> myFX_;
};

}  // namespace shell
