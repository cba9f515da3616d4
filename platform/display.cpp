/*
 * Implements the display tree: objects linked upward to a parent, containers holding their
 * children as shared pointers, and movie clips that build their children from a symbol's frames.
 * Positions and paths come from walking parent links toward the stage. Events follow a path fixed
 * at dispatch: capture from the root down, then the target, then bubbling back up. A MovieClip
 * takes its symbol and placement from a pending record that its constructor consumes, and it
 * registers with the current Runtime while playing. On a frame change it re-places only instances
 * on the old or new frame, then runs that frame's script.
 */
#include "platform/display.hpp"

#include <algorithm>
#include <iterator>

#include "platform/movie.hpp"
#include "platform/runtime.hpp"

namespace rt {

// Returns "?" for a value outside the listed kinds.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Shape: return "shape";
    case Kind::Bitmap: return "bitmap";
    case Kind::Text: return "text";
    case Kind::Button: return "button";
    case Kind::Sprite: return "sprite";
    case Kind::Clip: return "clip";
    case Kind::Loader: return "loader";
    case Kind::Stage: return "stage";
  }
  return "?";
}

DisplayObject::~DisplayObject() = default;

// The top of the parent chain, returned only when it is the stage; a detached subtree gives null.
Stage* DisplayObject::stage() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->kind() == Kind::Stage ? const_cast<Stage*>(static_cast<const Stage*>(o)) : nullptr;
}

double DisplayObject::stageX() const {
  double v = 0;
  // Sums the x of this object and each ancestor below the stage; scaling and other transforms are
  // not applied.
  for (const DisplayObject* o = this; o && o->kind() != Kind::Stage; o = o->parent_) v += o->x;
  return v;
}

double DisplayObject::stageY() const {
  double v = 0;
  for (const DisplayObject* o = this; o && o->kind() != Kind::Stage; o = o->parent_) v += o->y;
  return v;
}

std::string DisplayObject::path() const {
  // Dot-joined names from the top down, so stage, root, menu, button gives "menu.button". On a
  // detached subtree the topmost object's name is kept.
  std::vector<const DisplayObject*> chain;
  for (const DisplayObject* o = this; o; o = o->parent_) chain.push_back(o);
  // Drop the stage and the root timeline.
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const DisplayObject* o = *it;
    if (o->kind() == Kind::Stage) continue;
    if (o->parent_ && o->parent_->kind() == Kind::Stage) continue;
    if (!out.empty()) out += '.';
    out += o->name;
  }
  return out;
}

// False when this object or any ancestor is hidden, and also when it is not attached to the stage.
bool DisplayObject::visibleOnStage() const {
  for (const DisplayObject* o = this; o; o = o->parent_)
    if (!o->visible) return false;
  return stage() != nullptr;
}

bool DisplayObject::dispatchEvent(Event& e) {
  // The path is fixed now: handlers that change the display list do not
  // change where this event goes.
  std::vector<std::shared_ptr<DisplayObject>> path;
  // The shared_ptrs keep each object on the path alive while handlers run; shared_from_this
  // requires each object to be owned by a shared_ptr already.
  for (DisplayObject* o = this; o; o = o->parent_) path.push_back(o->shared_from_this());
  e.target = this;
  e.propagationStopped = false;
  if (path.size() > 1) {
    e.eventPhase = Event::CAPTURING_PHASE;
    // Capture runs from the root down to the direct parent; the target at index 0 is skipped.
    for (size_t i = path.size(); i-- > 1;) {
      path[i]->invokeListeners(e, true);
      if (e.propagationStopped) return true;
    }
  }
  e.eventPhase = Event::AT_TARGET;
  invokeListeners(e, false);
  // A non-bubbling event stops after the target; otherwise bubbling goes from the parent up to the
  // root. Every path returns true.
  if (!e.bubbles || e.propagationStopped) return true;
  e.eventPhase = Event::BUBBLING_PHASE;
  for (size_t i = 1; i < path.size(); ++i) {
    path[i]->invokeListeners(e, false);
    if (e.propagationStopped) break;
  }
  return true;
}

// --- containers ---------------------------------------------------------

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children that still point here lose their parent link, so none is left referring to a
  // destroyed container.
  for (auto& c : children_)
    if (c->parent_ == this) c->parent_ = nullptr;
}

DisplayObject& DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  return addChildAt(std::move(child), children_.size());
}

DisplayObject& DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, size_t index) {
  if (!child) throw TypeError("addChild");
  if (child.get() == this) throw ArgumentError(2024, "An object cannot be added as a child of itself.");
  // keep holds the child alive while it is removed from its old parent. When moving within this
  // container to a later index, the index drops by one because removal shifts later items.
  // Example: [A, B, C] with addChildAt(A, 2) removes A to leave [B, C], then inserts at 1, giving
  // [B, A, C].
  if (child->parent_) {
    auto keep = child;
    if (child->parent_ == this && index > 0 && getChildIndex(*child) < static_cast<int>(index)) --index;
    child->parent_->removeChild(*child);
    child = keep;
  }
  // Indices past the end append.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  child->parent_ = this;
  // A clip added here runs any frame script it still has pending.
  if (child->kind() == Kind::Clip) static_cast<MovieClip&>(*child).runPendingScript();
  return *child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject& child) {
  // Matches by identity; an object that is not a direct child throws an ArgumentError.
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) throw ArgumentError(2025, "The supplied DisplayObject must be a child of the caller.");
  auto keep = *it;
  children_.erase(it);
  keep->parent_ = nullptr;
  return keep;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(size_t index) {
  if (index >= children_.size()) throw RangeErrorIndex();
  return removeChild(*children_[index]);
}

bool DisplayObjectContainer::contains(const DisplayObject* o) const {
  // Walks up from o, so an object contains itself and all its descendants; null gives false.
  for (; o; o = o->parent())
    if (o == this) return true;
  return false;
}

DisplayObject& DisplayObjectContainer::getChildAt(size_t index) const {
  if (index >= children_.size()) throw RangeErrorIndex();
  return *children_[index];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject& child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == &child) return static_cast<int>(i);
  throw ArgumentError(2025, "The supplied DisplayObject must be a child of the caller.");
}

// With duplicate names, the first child in stacking order wins.
DisplayObject* DisplayObjectContainer::getChildByName(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name == name) return c.get();
  return nullptr;
}

// Like getChildByName, but a missing name throws a TypeError carrying that name.
DisplayObject& DisplayObjectContainer::child(std::string_view name) const {
  DisplayObject* c = getChildByName(name);
  if (!c) throw TypeError(std::string(name));
  return *c;
}

// Resolves one name per level; for example, "menu.ok" finds child "menu", then its child "ok". It
// returns null if a name is missing or if an intermediate object is not a container.
DisplayObject* DisplayObjectContainer::find(std::string_view dotted) const {
  const DisplayObjectContainer* at = this;
  DisplayObject* found = nullptr;
  while (true) {
    size_t dot = dotted.find('.');
    std::string_view head = dotted.substr(0, dot);
    found = at->getChildByName(head);
    if (!found || dot == std::string_view::npos) return found;
    at = dynamic_cast<DisplayObjectContainer*>(found);
    if (!at) return nullptr;
    dotted.remove_prefix(dot + 1);
  }
}

// --- clips ----------------------------------------------------------------

void applyPlacement(DisplayObject& obj, const InstanceDef& d) {
  // Also records the definition in def; mouseEnabled is copied only onto interactive objects.
  obj.name = d.name;
  obj.def = &d;
  obj.x = d.x;
  obj.y = d.y;
  obj.width = d.width;
  obj.height = d.height;
  obj.visible = d.visible;
  obj.description = d.text;
  if (obj.interactive()) static_cast<InteractiveObject&>(obj).mouseEnabled = d.mouseEnabled;
}

namespace {
// A shared fallback symbol, built on first use, so symbol_ is never null.
const SymbolDef& emptySymbol() {
  static const SymbolDef s = [] {
    SymbolDef d;
    d.name = "(empty)";
    return d;
  }();
  return s;
}
}  // namespace

namespace {
// A static empty list handed out by reference for frame numbers outside onFrame, so the reference
// held by place() stays valid.
const std::vector<int>& noInstances() {
  static const std::vector<int> none;
  return none;
}
}  // namespace

MovieClip::MovieClip(std::string_view cls) {
  // The pending record, set before construction, supplies the symbol and placement. It is reset
  // afterwards so it applies to exactly one construction. A document clip gets the stage as its
  // parent link.
  auto& p = detail::pending();
  const bool placed = p.symbol || p.def;
  if (placed) {
    symbol_ = p.symbol;
    if (p.document && Runtime::hasCurrent()) parent_ = &Runtime::current().stage();
    // The authored placement applies before the class's own constructor
    // body runs, so a class may change what the movie placed.
    if (p.def) applyPlacement(*this, *p.def);
    p = detail::Pending{};
  }
  // Otherwise the symbol is looked up by class name through the current runtime, with the empty
  // symbol as a last resort.
  if (!symbol_ && !cls.empty() && Runtime::hasCurrent()) symbol_ = Runtime::current().movie().symbolForClass(cls);
  if (!symbol_) symbol_ = &emptySymbol();
  // An explicit class name wins; otherwise a name already set is kept, and only an empty one takes
  // the symbol's.
  if (!cls.empty()) className = std::string(cls);
  else if (className.empty()) className = symbol_->className;
  setPlaying(symbol_->plays);
  // One Placed slot per authored instance, at the same index as in symbol_->instances.
  placed_.resize(symbol_->instances.size());
  place(0, 1);
}

MovieClip::~MovieClip() {
  // A playing clip is unregistered so the runtime keeps no pointer to it after destruction.
  if (playing_ && Runtime::hasCurrent()) Runtime::current().unregisterPlaying(this);
}

void MovieClip::setPlaying(bool on) {
  // Only real changes reach the runtime, so register and unregister calls stay paired; with no
  // current runtime only the flag changes.
  if (on == playing_) return;
  playing_ = on;
  if (!Runtime::hasCurrent()) return;
  if (on) Runtime::current().registerPlaying(this);
  else Runtime::current().unregisterPlaying(this);
}

int MovieClip::totalFrames() const { return symbol_->frames; }

std::string MovieClip::currentLabel() const {
  std::string best;
  int bestFrame = 0;
  // The latest label at or before the current frame. Example: labels a at 1 and b at 5 give "b" on
  // frame 7 and "a" on frame 3, and "" before the first label.
  for (const auto& [l, f] : symbol_->labels)
    if (f <= currentFrame_ && f > bestFrame) {
      best = l;
      bestFrame = f;
    }
  return best;
}

std::string MovieClip::currentFrameLabel() const { return symbol_->labelAt(currentFrame_); }

int MovieClip::frameOfLabel(std::string_view label) const {
  auto it = symbol_->labels.find(label);
  if (it == symbol_->labels.end())
    throw ArgumentError(2109, "Frame label " + std::string(label) + " not found in scene " + symbol_->name + ".");
  return it->second;
}

std::string MovieClip::frameText() const { return symbol_->text(currentFrame_); }

void MovieClip::gotoAndStop(int frame) {
  setPlaying(false);
  enterFrame(frame);
}
void MovieClip::gotoAndStop(std::string_view label) { gotoAndStop(frameOfLabel(label)); }
void MovieClip::gotoAndStop(const Value& v) {
  // A string is treated as a label; anything else is converted to a frame number.
  if (v.isString()) gotoAndStop(std::string_view(*v.asString()));
  else gotoAndStop(v.toInt());
}
void MovieClip::gotoAndPlay(int frame) {
  setPlaying(true);
  enterFrame(frame);
}
void MovieClip::gotoAndPlay(std::string_view label) { gotoAndPlay(frameOfLabel(label)); }
void MovieClip::nextFrame() {
  setPlaying(false);
  // On the last frame this only stops, with no wrap to frame 1.
  if (currentFrame_ < totalFrames()) enterFrame(currentFrame_ + 1);
}
void MovieClip::prevFrame() {
  setPlaying(false);
  if (currentFrame_ > 1) enterFrame(currentFrame_ - 1);
}

void MovieClip::addFrameScript(int index, std::function<void()> script) {
  // An empty function removes the script. Keys are zero-based, so index 0 runs on frame 1.
  if (script) scripts_[index] = std::move(script);
  else scripts_.erase(index);
}

void MovieClip::addFrameScripts(std::vector<std::pair<int, std::function<void()>>> scripts) {
  for (auto& [i, s] : scripts) addFrameScript(i, std::move(s));
}

void MovieClip::advance() {
  // Stopped clips and single-frame clips stay put; the last frame wraps to frame 1.
  if (!playing_ || totalFrames() <= 1) return;
  enterFrame(currentFrame_ < totalFrames() ? currentFrame_ + 1 : 1);
}

void MovieClip::runPendingScript() {
  if (!scriptPending_) return;
  // The flag is cleared before running, so a nested call cannot run the same script twice.
  scriptPending_ = false;
  auto it = scripts_.find(currentFrame_ - 1);
  if (it == scripts_.end()) return;
  auto script = it->second;  // the script may replace itself
  script();
}

void MovieClip::enterFrame(int frame) {
  // Out-of-range frames are clamped, so frame 15 of 10 gives 10. Returning to the same frame does
  // nothing, and its script is not rerun.
  frame = std::clamp(frame, 1, totalFrames());
  if (frame == currentFrame_) return;
  int from = currentFrame_;
  currentFrame_ = frame;
  place(from, frame);
  scriptPending_ = true;
  runPendingScript();
}

std::shared_ptr<DisplayObject> MovieClip::create(const InstanceDef& d) {
  // Without a current runtime nothing is created, and place() skips that instance.
  if (Runtime::hasCurrent()) return Runtime::current().createInstance(d);
  return nullptr;
}

void MovieClip::place(int from, int to) {
  const auto& defs = symbol_->instances;
  // Only the instances placed on either frame can leave, stay or enter.
  const auto& atFrom = from >= 1 && from <= static_cast<int>(symbol_->onFrame.size())
                           ? symbol_->onFrame[static_cast<size_t>(from - 1)]
                           : noInstances();
  const auto& atTo = to >= 1 && to <= static_cast<int>(symbol_->onFrame.size())
                         ? symbol_->onFrame[static_cast<size_t>(to - 1)]
                         : noInstances();
  std::vector<int> touched;
  touched.reserve(atFrom.size() + atTo.size());
  std::set_union(atFrom.begin(), atFrom.end(), atTo.begin(), atTo.end(), std::back_inserter(touched));
  for (int ii : touched) {
    const size_t i = static_cast<size_t>(ii);
    const InstanceDef& d = defs[i];
    int spanTo = d.spanAt(to);
    Placed& p = placed_[i];
    auto obj = p.obj.lock();
    bool present = obj && obj->parent_ == this;
    // An instance is kept only when it is still a child here and the same span covers the new
    // frame; a from of 0 always rebuilds.
    if (present && spanTo >= 0 && spanTo == p.span && from != 0) continue;  // spans both frames: keep
    // Otherwise the old object is removed and the slot cleared, and a new object is created only
    // if the instance appears on the new frame.
    if (present) removeChild(*obj);
    p.obj.reset();
    p.span = -1;
    if (spanTo < 0) continue;
    auto fresh = create(d);
    if (!fresh) continue;
    // Stack by authored order: after the nearest earlier instance of this
    // frame (those before it in the list are already in place).
    size_t index = 0;
    // Walks back through the earlier instances of the new frame to find one currently placed here.
    // Example: atTo [2, 5, 7] while placing 7, with instance 5 at child index 3, gives index 4. If
    // none is placed, index stays 0, the bottom.
    auto self = std::lower_bound(atTo.begin(), atTo.end(), ii);
    for (auto it = self; it != atTo.begin();) {
      auto prev = placed_[static_cast<size_t>(*--it)].obj.lock();
      if (prev && prev->parent_ == this) {
        index = static_cast<size_t>(getChildIndex(*prev)) + 1;
        break;
      }
    }
    p.obj = fresh;
    p.span = spanTo;
    // addChildAt also runs any pending script of a newly created clip.
    addChildAt(fresh, index);
  }
}

// --- helpers ----------------------------------------------------------------

bool touchable(const DisplayObject& o) {
  // An object can be touched only when it is interactive, on the stage, mouseEnabled and visible,
  // and every ancestor is visible with mouseChildren on.
  if (!o.interactive() || !o.stage()) return false;
  if (!static_cast<const InteractiveObject&>(o).mouseEnabled) return false;
  if (!o.visible) return false;
  for (const DisplayObjectContainer* p = o.parent(); p; p = p->parent()) {
    if (!p->visible) return false;
    if (!p->mouseChildren) return false;
  }
  return true;
}

void forEachObject(DisplayObject& root, const std::function<void(DisplayObject&)>& f) {
  // Pre-order walk. auto copies the child list first, so f may change the children without
  // disturbing the iteration.
  f(root);
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(&root)) {
    auto kids = c->children();
    for (auto& k : kids) forEachObject(*k, f);
  }
}

}  // namespace rt
