/*
 * Runs a level on the main timeline: views registered with view become frame scripts, and
 * enterView runs a view's steps when the playhead reaches its frame. Each entry records its
 * listeners per view so puhastusCH can remove them, and leaves in hetkePuhastus the clean-up of
 * that view; entering view 1 also sets hetkeUninstall. Inventory, sound, navigation and puzzle
 * helpers serve the views' handlers.
 */
#include "levels/framework/level.hpp"

#include <stdexcept>

#include "levels/framework/clips.hpp"
#include "platform/runtime.hpp"
#include "publisher/cg.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"

namespace levels {

LevelBase::LevelBase(int n, int firstFrame) : n_(n), firstFrame_(firstFrame) {}

LevelBase::~LevelBase() = default;

// --- shell::Level ------------------------------------------------------------------

void LevelBase::attach(shell::MainTimeline& mt) {
  mt_ = &mt;
  // The level's instances are first created when the playhead reaches its
  // frames, which is after this point.
  if (rt::Runtime::hasCurrent()) registerClasses(rt::Runtime::current());
}

void LevelBase::registerClasses(rt::Runtime& runtime) { levels::registerClasses(runtime); }

void LevelBase::resetFields() {
  // Clearing the flag makes the next entry of view 1 run the inventory set-up again.
  kasInstallitud = false;
  resetState();
}

std::vector<std::pair<int, std::function<void()>>> LevelBase::frameScripts() {
  std::vector<std::pair<int, std::function<void()>>> scripts;
  // View k runs at 0-based frame index firstFrame_ + k - 2, i.e. 1-based frame firstFrame_ + k -
  // 1: with firstFrame_ 40, view 3 runs on frame 42.
  for (const auto& [k, v] : views_) scripts.emplace_back(firstFrame_ + k - 2, [this, k = k] { enterView(k); });
  return scripts;
}

// --- life cycle ------------------------------------------------------------------------

void LevelBase::installitud() {
  // The flag makes the set-up run once per install, however often view 1 is entered.
  if (!kasInstallitud) {
    inventoryScript();
    kasInstallitud = true;
  }
}

void LevelBase::inventoryScript() {
  kontrolliCH();
  resetState();
  for (int s = 1; s <= 5; ++s)
    asi(s).addEventListener(rt::MouseEvent::MOUSE_DOWN, inv_[static_cast<size_t>(s - 1)], false, 0, false);
  rt::trace("LEVEL " + std::to_string(n_) + " OLEMAS");
  publisher::gameconfig::levelnum = n_;
}

void LevelBase::kontrolliCH() {
  shell::MainTimeline& m = mt();
  // The count grows by at most one per call: with 3 buttons and a target of 5, it becomes 4 and is
  // saved.
  if (static_cast<double>(m.numberOfButtons) < m.kontrollerCH[static_cast<size_t>(n_)].toNumber()) {
    m.numberOfButtons = m.numberOfButtons + 1;
    if (!m.myLocalData) throw rt::TypeError("myLocalData");
    m.myLocalData->data.set("levelsUnlocked", m.numberOfButtons);
    m.myLocalData->flush();
  }
}

void LevelBase::inventoryUninstall() {
  kasInstallitud = false;
  uninstallExtras();
  for (int s = 1; s <= 5; ++s)
    asi(s).removeEventListener(rt::MouseEvent::MOUSE_DOWN, inv_[static_cast<size_t>(s - 1)], false);
}

// --- views ---------------------------------------------------------------------------------

View& LevelBase::view(int k, std::vector<Step> steps) {
  if (k < 1) throw std::logic_error("level " + std::to_string(n_) + ": view numbers start at 1");
  // Redefining a view replaces its steps but keeps its afterInstall and onCleanUp.
  View& v = views_[k];
  v.k = k;
  v.steps = std::move(steps);
  return v;
}

void LevelBase::enterView(int k) {
  const View& v = views_.at(k);
  shell::MainTimeline& m = mt();
  if (k == 1) installitud();
  if (v.afterInstall) v.afterInstall();
  // The clean-up is tied to this view, so later navigation cleans up whichever view was entered
  // last.
  m.hetkePuhastus = [this, k] { puhastusCH(k); };
  if (k == 1) m.hetkeUninstall = [this] { inventoryUninstall(); };
  for (const Step& s : v.steps) {
    // Each step's action runs before its bindings attach, so a set-up can create what the
    // listeners use.
    if (s.action) s.action();
    for (const Binding& b : s.bindings) {
      rt::EventDispatcher& target = targetOf(b);
      target.addEventListener(b.type, b.listener, false, 0, false);
      auto* obj = dynamic_cast<rt::DisplayObject*>(&target);
      // Targets are recorded weakly, so this record does not keep a removed instance alive.
      added_[k].push_back(Added{obj->shared_from_this(), b.type, b.listener});
    }
  }
}

void LevelBase::puhastusCH(int k) {
  const View& v = views_.at(k);
  if (v.onCleanUp) v.onCleanUp();
  // The record is taken out and emptied before any removal, so a second clean-up of the view
  // removes nothing; targets already destroyed are skipped.
  auto added = std::move(added_[k]);
  added_[k].clear();
  for (const Added& a : added)
    if (auto target = a.target.lock()) target->removeEventListener(a.type, a.listener, false);
}

// Cleans up whichever view was entered last; an empty field throws TypeError.
void LevelBase::puhastus() { callField(mt().hetkePuhastus, "hetkePuhastus"); }

size_t LevelBase::listenersOf(int k) const {
  auto it = added_.find(k);
  return it == added_.end() ? 0 : it->second.size();
}

rt::EventDispatcher& LevelBase::targetOf(const Binding& b) const {
  if (b.onStage) return stage();
  return inst(b.path);
}

void LevelBase::callField(const std::function<void()>& f, const char* name) const {
  // An empty field is reported as a TypeError naming it.
  if (!f) throw rt::TypeError(name);
  auto copy = f;  // the call may replace the field
  copy();
}

// --- the shell --------------------------------------------------------------------------------

shell::MainTimeline& LevelBase::mt() const {
  if (!mt_) throw std::logic_error("level " + std::to_string(n_) + " is not attached to the main timeline");
  return *mt_;
}

rt::Stage& LevelBase::stage() const {
  rt::Stage* s = mt().stage();
  if (!s) throw rt::TypeError("stage");
  return *s;
}

rt::DisplayObject* LevelBase::find(std::string_view path) const { return mt().find(path); }

void LevelBase::play(const std::string& cls, int loops) const { mt().playFX(cls, loops); }

void LevelBase::go(std::string_view label) const { mt().gotoAndStop(label); }

void LevelBase::nextFrame() const { mt().nextFrame(); }

void LevelBase::prevFrame() const { mt().prevFrame(); }

// --- navigation forms -------------------------------------------------------------------------

void LevelBase::leave(std::optional<int> k, std::string_view label) {
  if (k) puhastusCH(*k);
  else puhastus();
  go(label);
}

void LevelBase::goHandler(int k, std::string_view label) {
  play("walkPast");
  leave(k, label);
}

void LevelBase::goHandler(std::string_view label) { moveTo("walkPast", label); }

void LevelBase::backHandler(int k, const char* thenPlay) {
  play("walkBak");
  if (thenPlay) play(thenPlay);
  leave(k, roomLabel());
}

void LevelBase::backHandler() {
  play("walkBak");
  leave(std::nullopt, roomLabel());
}

void LevelBase::backHandler(std::string_view room) { moveTo("walkBak", room); }

void LevelBase::doorSounds(const std::string& doorSound) {
  // Levels 1 and 2 play the walk before the door sound; later levels play the door first.
  if (n_ <= 2) {
    play("walkBak");
    play(doorSound);
  } else {
    play(doorSound);
    play("walkBak");
  }
}

void LevelBase::unlockedDoorBackHandler(int k, std::string_view exitRoom) {
  doorSounds("uksAvaneb");
  leave(k, exitRoom);
}

void LevelBase::unlockedDoorBackHandler(std::string_view exitRoom, const std::string& doorSound) {
  doorSounds(doorSound);
  leave(std::nullopt, exitRoom);
}

void LevelBase::moveTo(const std::string& sound, std::string_view label) {
  play(sound);
  leave(std::nullopt, label);
}

void LevelBase::moveNext(const std::string& sound) {
  play(sound);
  puhastus();
  nextFrame();
}

void LevelBase::movePrev(const std::string& sound) {
  play(sound);
  puhastus();
  prevFrame();
}

void LevelBase::levelExit(std::string_view next) {
  publisher::CG::ad_fullscreen_show_handler(nullptr);
  play("levComp");
  // The current view is cleaned up before the inventory is uninstalled, and both before the jump.
  callField(mt().hetkePuhastus, "hetkePuhastus");
  callField(mt().hetkeUninstall, "hetkeUninstall");
  go(next);
}

// --- inventory -------------------------------------------------------------------------------------

rt::MovieClip& LevelBase::kogum() const { return inst<rt::MovieClip>(prefix() + "kogum"); }

// Slot 3 is named prefix() + "asi3", and its highlight below is the child prefix() + "valgus3"
// inside it.
rt::MovieClip& LevelBase::asi(int s) const { return inst<rt::MovieClip>(prefix() + "asi" + std::to_string(s)); }

rt::MovieClip& LevelBase::valgus(int s) const {
  return asi(s).child<rt::MovieClip>(prefix() + "valgus" + std::to_string(s));
}

bool LevelBase::selected(int s) const { return valgus(s).currentFrame() == 2; }

bool LevelBase::selectable(int s) const {
  // A slot on frame 1, or on frame 4, cannot be selected.
  const int f = asi(s).currentFrame();
  return f > 1 && f != 4;
}

void LevelBase::standardSelect(int s) {
  // Toggles the highlight of a selectable slot; an unselectable slot, or a highlight on another
  // frame, changes nothing.
  if (selectable(s) && valgus(s).currentFrame() == 1) select(s);
  else if (selectable(s) && valgus(s).currentFrame() == 2) deselect(s);
}

void LevelBase::select(int s) {
  play("valikItem");
  valgus(s).gotoAndStop(2);
  // At most one slot stays highlighted: every other slot goes back to frame 1.
  for (int o = 1; o <= 5; ++o)
    if (o != s) valgus(o).gotoAndStop(1);
}

void LevelBase::deselect(int s) {
  play("valikItemBC");
  valgus(s).gotoAndStop(1);
}

void LevelBase::sparkle(int s) {
  auto effect = std::make_shared<shell::siuh>();
  // The effect replaces the one held in effektne and is placed in the slot layer at the slot's
  // position.
  mt().effektne = effect;
  effect->x = asi(s).x;
  effect->y = asi(s).y;
  kogum().addChild(effect);
}

void LevelBase::pickUp(int s, int frame, bool& flag, const std::string& sound) {
  sparkle(s);
  flag = true;
  play(sound);
  asi(s).gotoAndStop(frame);
}

void LevelBase::spend(int s, int usedFrame) {
  valgus(s).gotoAndStop(1);
  asi(s).gotoAndStop(usedFrame);
}

void LevelBase::use(int s, const std::string& sound, bool& flag, int usedFrame) {
  play(sound);
  flag = true;
  spend(s, usedFrame);
}

bool LevelBase::combine(int a, int b, int usedFrame, int combinedFrame) {
  // Needs slot a highlighted and slot b on frame 2; otherwise nothing changes and false is
  // returned.
  if (!(selected(a) && asi(b).currentFrame() == 2)) return false;
  sparkle(b);
  play("collectItem");
  spend(a, usedFrame);
  asi(b).gotoAndStop(combinedFrame);
  return true;
}

// --- puzzles ------------------------------------------------------------------------------------------

void LevelBase::codeWheel(rt::MovieClip& wheel, int n, rt::MovieClip* twin, const std::string& sound) {
  // Cycles 1..n: with n = 4 the frames go 1, 2, 3, 4, 1; a wheel past n stays and plays nothing.
  // The twin follows the same steps.
  if (wheel.currentFrame() < n) {
    play(sound);
    wheel.nextFrame();
    if (twin) twin->nextFrame();
  } else if (wheel.currentFrame() == n) {
    play(sound);
    wheel.gotoAndStop(1);
    if (twin) twin->gotoAndStop(1);
  }
}

void LevelBase::codeWheel(rt::Event& e, int n, const std::string& sound) {
  // The handled wheel is the event's current target; anything but a movie clip throws TypeError.
  auto* wheel = dynamic_cast<rt::MovieClip*>(e.currentTarget);
  if (!wheel) throw rt::TypeError("currentTarget");
  codeWheel(*wheel, n, nullptr, sound);
}

}  // namespace levels
