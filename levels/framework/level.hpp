#pragma once
// The machinery every level repeats: its views (one frame of the main
// timeline each) with their frame scripts and clean-ups, the install,
// inventory script, unlock step, uninstall and exit, the navigation forms,
// and the inventory with its selection, pick-up, use and combination forms.
//
// A level derives from LevelBase, declares its state fields and handlers, and
// in its constructor writes one table per view:
//
//   view(4, {on("GOlv1fr5", &Level01::lv1fr5_fnc),
//            on("GOlv1fr1", &Level01::lv1fr1_fnc1)});
//
// Entering the view's frame runs the table in order: `on` adds a mouse-down
// listener to a main-timeline instance (dotted paths reach children, as in
// "kalkulaator.nm1"), `watch` adds a puzzle watcher to the stage's
// enter-frame, `step` runs a step of the view's own (props, a check method).
// The view's clean-up removes exactly the listeners its table added, from the
// objects it added them to, and nothing else; a view may name steps that its
// clean-up runs first (saving a value, stopping a sound).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/display.hpp"
#include "platform/errors.hpp"
#include "platform/events.hpp"
#include "shell/level.hpp"
#include "shell/main_timeline.hpp"

namespace rt {
class Runtime;
}

namespace levels {

class LevelBase;

/// One listener that a view's frame script adds: a handler for an event type
/// on a main-timeline instance, or on the stage.
struct Binding {
  bool onStage = false;
  std::string path;  // dotted path from the main timeline (instances only)
  std::string type;
  rt::Listener listener;
};

/// One entry of a view's frame script, run in table order: listeners to add,
/// or a step of the view's own.
struct Step {
  std::vector<Binding> bindings;
  std::function<void()> action;
};

/// A view of the level: level-local frame number k and its frame script.
struct View {
  int k = 0;
  std::vector<Step> steps;
  /// First views only: steps between the install and the storing of the
  /// clean-up (a few visibility settings in some levels).
  std::function<void()> afterInstall;
  /// Steps the clean-up runs before it removes the listeners.
  std::function<void()> onCleanUp;
};

class LevelBase : public shell::Level {
 public:
  /// Level n, whose first view (k = 1) is main-timeline frame `firstFrame`.
  LevelBase(int n, int firstFrame);
  ~LevelBase() override;
  LevelBase(const LevelBase&) = delete;
  LevelBase& operator=(const LevelBase&) = delete;

  // --- shell::Level ----------------------------------------------------------
  int number() const override { return n_; }
  void attach(shell::MainTimeline& mt) override;
  /// The install flag and the level's state to their start values.
  void resetFields() override;
  std::vector<std::pair<int, std::function<void()>>> frameScripts() override;

  // --- life cycle (LV<n>installitud, LV<n>inventoryScript, kontrolliCH<n>,
  //     LV<n>inventoryUninstall) -------------------------------------------------
  /// LV<n>kasInstallitud: true while the level is installed.
  bool kasInstallitud = false;
  /// Installs the level once per visit.
  void installitud();
  /// Unlock step, state reset, slot listeners, debug text, levelnum.
  void inventoryScript();
  /// Records the level as unlocked when numberOfButtons is below n + 1.
  void kontrolliCH();
  /// Clears the install flag and removes the five slot listeners.
  void inventoryUninstall();

  // --- views -------------------------------------------------------------------
  /// Runs view k's frame script (what entering its frame does).
  void enterView(int k);
  /// View k's clean-up, LV<n>puhastusCH<k>.
  void puhastusCH(int k);
  /// hetkePuhastus(): the clean-up of the view on screen.
  void puhastus();
  /// Listeners currently added by view k's frame script.
  size_t listenersOf(int k) const;

  // --- the shell -----------------------------------------------------------------
  shell::MainTimeline& mt() const;
  /// A main-timeline instance by dotted path; the null-reference error if absent.
  template <class T = rt::DisplayObject>
  T& inst(std::string_view path) const {
    auto* p = dynamic_cast<T*>(find(path));
    if (!p) throw rt::TypeError(std::string(path));
    return *p;
  }
  /// The effect call: plays sound class `cls` through myFXTransform.
  void play(const std::string& cls, int loops = 1) const;
  /// gotoAndStop(label) on the main timeline.
  void go(std::string_view label) const;
  void nextFrame() const;
  void prevFrame() const;

  // --- navigation forms ----------------------------------------------------------
  // Each form plays its sounds, calls a clean-up and makes its one jump. The
  // forms that take a view number k call view k's clean-up by name; the others
  // call the clean-up in effect, hetkePuhastus(). While view k is shown the
  // two are the same clean-up; each level uses the form its handlers name.

  /// Go handler: walkPast, the clean-up, jump to the label.
  void goHandler(int k, std::string_view label);
  void goHandler(std::string_view label);
  /// Back handler: walkBak (then `thenPlay`, if given), clean-up of view k,
  /// jump to the room view of the level's current state.
  void backHandler(int k, const char* thenPlay = nullptr);
  /// Back handler: walkBak, hetkePuhastus(), jump to the room view of the
  /// level's current state, or to `room` (a room of its own, such as a
  /// second room or a cellar).
  void backHandler();
  void backHandler(std::string_view room);
  /// Unlocked-door back handler: walkBak and the door's sound (uksAvaneb
  /// unless the level names its own), in levels 1 and 2 in that order, from
  /// level 3 on the door first; the clean-up; jump to the exit room.
  void unlockedDoorBackHandler(int k, std::string_view exitRoom);
  void unlockedDoorBackHandler(std::string_view exitRoom, const std::string& doorSound = "uksAvaneb");
  /// A move with a sound of its own (inside a close-up, back to a parent
  /// close-up): the sound, hetkePuhastus(), jump to the label, or to the
  /// next or the previous frame.
  void moveTo(const std::string& sound, std::string_view label);
  void moveNext(const std::string& sound);
  void movePrev(const std::string& sound);
  /// Exit handler: the full-screen ad event, levComp, hetkePuhastus(),
  /// hetkeUninstall(), jump to the next level's first label.
  void levelExit(std::string_view next);
  /// The level's room-state rule: the label of the room view that a back
  /// handler returns to.
  virtual std::string roomLabel() const = 0;

  // --- inventory ---------------------------------------------------------------------
  /// The bar LV<n>kogum, slot clip LV<n>asi<s> and its highlight LV<n>valgus<s>.
  rt::MovieClip& kogum() const;
  rt::MovieClip& asi(int s) const;
  rt::MovieClip& valgus(int s) const;
  /// Slot s is selected: its highlight shows frame 2.
  bool selected(int s) const;
  /// Slot s may be selected at its current frame (levels 1 to 5: frames
  /// above 1 except 4; later levels give their own set).
  virtual bool selectable(int s) const;
  /// Standard selection handler: select, deselect, or nothing on an
  /// unselectable slot.
  void standardSelect(int s);
  /// Its select branch: valikItem, slot s's highlight on, the other
  /// highlights off in slot order.
  void select(int s);
  /// Its deselect branch: valikItemBC, slot s's highlight off.
  void deselect(int s);
  /// A new sparkle (effektne) at slot s's x and y, added to the bar.
  void sparkle(int s);
  /// Standard pick-up: sparkle at slot s, flag set, sound, slot to `frame`.
  void pickUp(int s, int frame, bool& flag, const std::string& sound = "collectItem");
  /// Highlight of slot s off, then the slot to its used frame.
  void spend(int s, int usedFrame = 4);
  /// Standard use: sound, flag set, highlight off, slot to its used frame.
  void use(int s, const std::string& sound, bool& flag, int usedFrame = 4);
  /// Standard combination, the first branch of the handler of slot b: when
  /// slot a is selected and b shows its item (frame 2): sparkle at b,
  /// collectItem, a's highlight off, a used up, b to the combined frame.
  /// Returns whether it acted (the handler then ends).
  bool combine(int a, int b, int usedFrame = 4, int combinedFrame = 3);

  // --- puzzles ------------------------------------------------------------------------
  /// Code wheel of `n` symbols: its sound (swis unless the level names its
  /// own) and one step forward, from n back to 1. A twin clip steps with it.
  void codeWheel(rt::MovieClip& wheel, int n, rt::MovieClip* twin = nullptr, const std::string& sound = "swis");
  /// The same for the wheel the event's listener was added to.
  void codeWheel(rt::Event& e, int n, const std::string& sound = "swis");

 protected:
  /// The level's state fields to their start values (install and frame 1).
  virtual void resetState() = 0;
  /// The level's library clip classes; attach registers them.
  virtual void registerClasses(rt::Runtime& runtime);
  /// Further listeners the uninstall removes before the slot listeners.
  virtual void uninstallExtras() {}

  // --- writing the tables --------------------------------------------------------------
  /// Declares view k with its frame script.
  View& view(int k, std::vector<Step> steps);
  /// A mouse-down listener on a main-timeline instance.
  template <class L>
  Step on(std::string path, void (L::*handler)(rt::MouseEvent&)) {
    return {{Binding{false, std::move(path), rt::MouseEvent::MOUSE_DOWN, rt::Listener(self<L>(), handler)}}, {}};
  }
  /// A puzzle watcher on the stage's enter-frame.
  template <class L>
  Step watch(void (L::*watcher)(rt::Event&)) {
    return {{Binding{true, {}, rt::Event::ENTER_FRAME, rt::Listener(self<L>(), watcher)}}, {}};
  }
  /// A listener of another type on the stage (the eraser views).
  template <class L, class E>
  Step onStage(std::string type, void (L::*handler)(E&)) {
    return {{Binding{true, {}, std::move(type), rt::Listener(self<L>(), handler)}}, {}};
  }
  /// A step of the view's own.
  static Step step(std::function<void()> action) { return {{}, std::move(action)}; }
  /// A watcher's removal of itself from the stage's enter-frame.
  template <class L>
  void unwatch(void (L::*watcher)(rt::Event&)) {
    stage().removeEventListener(rt::Event::ENTER_FRAME, rt::Listener(self<L>(), watcher), false);
  }
  /// The selection handlers LV<n>inv1 to LV<n>inv5.
  template <class L>
  void slotHandlers(std::array<void (L::*)(rt::MouseEvent&), 5> handlers) {
    for (size_t i = 0; i < 5; ++i) inv_[i] = rt::Listener(self<L>(), handlers[i]);
  }

  rt::Stage& stage() const;
  /// Inventory instance names: "LV<n>" in every level.
  std::string prefix() const { return "LV" + std::to_string(n_); }

 private:
  template <class L>
  L* self() {
    static_assert(std::is_base_of_v<LevelBase, L>);
    return static_cast<L*>(this);
  }
  rt::DisplayObject* find(std::string_view path) const;
  /// The end of the navigation forms that jump to a label: the clean-up
  /// (view k's, or without k the one in effect), then the jump.
  void leave(std::optional<int> k, std::string_view label);
  /// walkBak and the unlocked door's sound in the level's order.
  void doorSounds(const std::string& doorSound);
  rt::EventDispatcher& targetOf(const Binding& b) const;
  void callField(const std::function<void()>& f, const char* name) const;

  struct Added {
    std::weak_ptr<rt::DisplayObject> target;
    std::string type;
    rt::Listener listener;
  };

  int n_;
  int firstFrame_;
  shell::MainTimeline* mt_ = nullptr;
  std::map<int, View> views_;
  std::map<int, std::vector<Added>> added_;
  std::array<rt::Listener, 5> inv_{};
};

}  // namespace levels
