// The document class: construction, registration of the frame scripts, the
// start-up frame, the progress store and the sound objects.
#include "shell/main_timeline.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "assets/sounds.hpp"
#include "platform/runtime.hpp"
#include "platform/store.hpp"
#include "publisher/admobad.hpp"
#include "publisher/cg.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/clips.hpp"

namespace shell {

// Null until addedToStage sets it; the destructor clears it only while it still points to this
// clip's stage.
rt::Stage* MainTimeline::s_stage = nullptr;

namespace {

// Main-timeline frames of each level (first, last); frame 45 (in level 3)
// carries no script.
constexpr std::array<std::pair<int, int>, 13> kLevelFrames{{
    {0, 0}, {4, 18}, {19, 38}, {39, 55}, {56, 73}, {74, 93}, {94, 121},
    {122, 141}, {142, 163}, {164, 184}, {185, 213}, {216, 244}, {245, 267},
}};
constexpr int kUnscriptedFrame = 45;

}  // namespace

// Rejects a null level, a number outside 1 to 12, or a repeated number with invalid_argument; a
// second level 3, for example, gives "level 3 twice".
MainTimeline::MainTimeline(std::vector<std::unique_ptr<Level>> levels) : levels_(std::move(levels)) {
  std::set<int> numbers;
  for (const auto& l : levels_) {
    if (!l) throw std::invalid_argument("MainTimeline: a null level");
    int n = l->number();
    if (n < 1 || n > 12) throw std::invalid_argument("MainTimeline: level number " + std::to_string(n));
    if (!numbers.insert(n).second) throw std::invalid_argument("MainTimeline: level " + std::to_string(n) + " twice");
  }
  // Levels get their start values and scripts in level order, however they were linked.
  std::sort(levels_.begin(), levels_.end(), [](const auto& a, const auto& b) { return a->number() < b->number(); });

  // Attaching happens after sorting, so levels are attached in number order, as the Level
  // contract's "before any frame script" requires.
  publisher::Admobad::admobshow();
  for (auto& l : levels_) l->attach(*this);

  rt::Stage* st = stage();
  // Without a stage the constructor throws the runtime's TypeError.
  if (!st) throw rt::TypeError("stage");
  st->scaleMode = rt::StageScaleMode::EXACT_FIT;
  st->quality = rt::StageQuality::BEST;
  if (stage()) {
    rt::Event none(rt::Event::ADDED_TO_STAGE);
    addedToStage(none);
  } else {
    addEventListener(rt::Event::ADDED_TO_STAGE, rt::Listener(this, &MainTimeline::addedToStage));
  }
  // The game starts outside any level.
  publisher::gameconfig::levelnum = 0;
}

MainTimeline::~MainTimeline() {
  if (s_stage && s_stage == stage()) s_stage = nullptr;
}

// A linear search by number; returns null for a level that is not linked.
Level* MainTimeline::level(int n) const {
  for (const auto& l : levels_)
    if (l->number() == n) return l.get();
  return nullptr;
}

void MainTimeline::addedToStage(rt::Event&) {
  rt::trace("content add to stage");
  if (hasEventListener(rt::Event::ADDED_TO_STAGE))
    removeEventListener(rt::Event::ADDED_TO_STAGE, rt::Listener(this, &MainTimeline::addedToStage));
  // Hands the stage and the store name to the publisher before the stage is stored in s_stage.
  publisher::CG::init(stage(), soName);
  s_stage = stage();

  std::vector<std::pair<int, std::function<void()>>> scripts{
      {0, [this] { frame1(); }},
      {1, [this] { frame2(); }},
      {2, [this] { frame3(); }},
      {213, [this] { frame214(); }},
  };
  for (auto& l : levels_) {
    const int n = l->number();
    for (auto& [index, script] : l->frameScripts()) {
      // Script indices are zero-based, while kLevelFrames holds one-based frames. A level 2 script
      // at index 3 is frame 4, the first in its range 4 to 18; a level 3 script at index 44 is
      // frame 45 and raises logic_error.
      const int frame = index + 1;
      if (frame < kLevelFrames[n].first || frame > kLevelFrames[n].second || frame == kUnscriptedFrame)
        throw std::logic_error("level " + std::to_string(n) + " has a script for frame " + std::to_string(frame) +
                               ", which is not one of its scripted frames");
      scripts.emplace_back(index, std::move(script));
    }
  }
  addFrameScripts(std::move(scripts));
}

rt::MovieClip& MainTimeline::valikud() const { return child<rt::MovieClip>("valikud"); }

void MainTimeline::addMouseDown(rt::DisplayObject& o, void (MainTimeline::*h)(rt::MouseEvent&)) {
  // Not capture, priority 0, and a strong reference to the listener.
  o.addEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(this, h), false, 0, false);
}

void MainTimeline::removeMouseDown(rt::DisplayObject& o, void (MainTimeline::*h)(rt::MouseEvent&)) {
  // Removes with capture false, the same phase addMouseDown uses, so the listener matches.
  o.removeEventListener(rt::MouseEvent::MOUSE_DOWN, rt::Listener(this, h), false);
}

// --- frame 1: start-up ----------------------------------------------------------

void MainTimeline::frame1() {
  inst("levels").visible = false;
  inst("optionsBut").visible = false;
  panel("uusGoTo").visible = false;
  panel("boxOfHelp").visible = false;
  panel("backster").visible = false;

  menuOpt = false;
  menuVselect = false;
  rateSoovitus = false;
  hetkePuhastus = nullptr;
  hetkeUninstall = nullptr;

  // Each level's start values, in level order; the install flags are among
  // them. Level 4's group ends with its fire-loop channel.
  for (int n = 1; n <= 12; ++n) {
    // Set just before each level's resetFields, as the Level contract requires.
    kontrollerCH[n] = rt::Value(n + 1);
    if (Level* l = level(n)) l->resetFields();
    // Made right after level 4's fields so that it closes that level's group.
    if (n == 4) myFXChanLV4 = std::make_shared<rt::SoundChannel>();
  }

  frames = 0;
  prevTimer = 0;
  curTimer = 0;
  stage()->showDefaultContextMenu = false;
  FXOn = true;
  soundOn = true;

  // Must run before any playFX call, since myFX throws for an effect it does not hold.
  createSounds();
  myFXChan = std::make_shared<rt::SoundChannel>();
  myMusic.emplace("TitleMusic");
  // Plays the title music from the start, looped 1000 times.
  myChannel = myMusic->play(0, 1000);
  topski = false;

  addMouseDown(panel("mySoundButton"), &MainTimeline::toggleSound);
  addMouseDown(panel("mySoundFX"), &MainTimeline::togFX);
  addMouseDown(inst("optionsBut"), &MainTimeline::opp);
  addMouseDown(panel("klose"), &MainTimeline::opp);
  addMouseDown(panel("howTo"), &MainTimeline::how);
  addMouseDown(panel("backster"), &MainTimeline::tagasiHowTost);
  addMouseDown(panel("goTo"), &MainTimeline::backToHome);
  addMouseDown(panel("levInside"), &MainTimeline::backLevel);
  gPosition = myFXChan->position();
  addMouseDown(panel("moreEsc"), &MainTimeline::moreMore);

  // Must come before updateLocked, which reads numberOfButtons and writes through myLocalData.
  openProgressStore();

  if (rt::capabilities().cpuArchitecture == "ARM") {
    // Only on ARM, with weak references.
    s_stage->addEventListener(rt::Event::ACTIVATE, rt::Listener(this, &MainTimeline::handleActivate), false, 0, true);
    s_stage->addEventListener(rt::Event::DEACTIVATE, rt::Listener(this, &MainTimeline::handleDeactivate), false, 0,
                              true);
  }
  updateLocked();
}

// --- progress ---------------------------------------------------------------------

void MainTimeline::openProgressStore() {
  myLocalData = rt::SharedObject::getLocal(soName);
  // Flushes once on opening, before the defaults below are written.
  myLocalData->flush();
  rt::StoreData& data = myLocalData->data;
  if (data.get("levelsUnlocked").isNullish()) {
    data.set("levelsUnlocked", 2);
    rt::trace(data.get("levelsUnlocked").toString());
  }
  // The start mark is an int; a value of another type counts as absent.
  if (!rt::storedInt(data.get("kasAlgusJubaOlnud"))) data.set("kasAlgusJubaOlnud", 0);
  const rt::Value stored = data.get("levelsUnlocked");
  // Stored 7.9 gives 7, stored 20 gives 13, and a string gives 2. Any result that differs from a
  // stored int is written back as an int.
  numberOfButtons = levelCount(stored);
  if (stored.type() != rt::Value::Type::Int || stored.toInt() != numberOfButtons) {
    // The store keeps the count in effect, as the int it always holds; like
    // the defaults above it reaches the disk with the next flush.
    rt::trace("stored levelsUnlocked " + rt::storedForTrace(stored) + " is not a level count from " + std::to_string(kFewestButtons) +
              " to " + std::to_string(kMostButtons) + ": " + std::to_string(numberOfButtons) + " is used");
    data.set("levelsUnlocked", numberOfButtons);
  }
}

int MainTimeline::levelCount(const rt::Value& stored) {
  const std::optional<double> n = rt::storedNumber(stored);
  // Also covers zero and negative numbers and any value storedNumber yields nothing for.
  if (!n || *n <= kFewestButtons) return kFewestButtons;
  if (*n >= kMostButtons) return kMostButtons;
  return static_cast<int>(*n);  // a fraction in range: the whole levels it counts
}

void MainTimeline::updateLocked() {
  // kontrollerCH[10] holds 11 after frame 1, so a start with numberOfButtons at 11 raises it to 12
  // and saves that at once; any other count is left alone.
  if (static_cast<double>(numberOfButtons) == kontrollerCH[10].toNumber()) {
    numberOfButtons = numberOfButtons + 1;
    myLocalData->data.set("levelsUnlocked", numberOfButtons);
    myLocalData->flush();
  }
}

bool MainTimeline::isTesting() {
  // Opens the store by name on every call, so it works without a MainTimeline.
  auto so = rt::SharedObject::getLocal(soName);
  if (!so) return true;
  rt::Value unlocked = so->data.get("levelsUnlocked");
  if (unlocked.isNullish() || !unlocked.toBoolean()) return true;
  // With tl at 3, a stored 2 counts as testing and a stored 3 does not.
  if (unlocked.toNumber() >= tl) {
    rt::trace("tl test:" + unlocked.toString());
    return false;
  }
  return true;
}

void MainTimeline::cnhandler(std::initializer_list<rt::DisplayObject*> items) {
  bool show = true;
  // Tests the device language from capabilities, not gameconfig's language.
  if (rt::capabilities().language == "zh-CN" && isTesting()) show = false;
  for (rt::DisplayObject* o : items)
    if (o) o->visible = show;
}

// --- sound ---------------------------------------------------------------------------

void MainTimeline::createSounds() {
  for (const std::string& name : assets::effectCreationOrder()) {
    // "purunemine" gets its own object made from class "shatter" and stays out of the map;
    // try_emplace keeps the first object for a repeated name.
    if (name == "purunemine") myFXpurunemine.emplace("shatter");
    else myFX_.try_emplace(name, name);
  }
}

rt::Sound& MainTimeline::myFX(const std::string& className) {
  auto it = myFX_.find(className);
  if (it == myFX_.end()) throw rt::TypeError("myFX" + className);
  return it->second;
}

void MainTimeline::playFX(const std::string& className, int loops) {
  // Each call replaces myFXChan with the new channel; the transform is passed only once it has
  // been set.
  myFXChan = myFX(className).play(0, loops, myFXTransform ? &*myFXTransform : nullptr);
}

}  // namespace shell
