#include "app/screen.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/admob.hpp"
#include "platform/masking.hpp"

namespace app {
namespace {

/// Reads the decimal number at the start of `s` (at most nine digits, so that
/// it fits an int) and moves past it; nothing when `s` starts with no digit.
std::optional<int> takeNumber(std::string_view& s) {
  size_t n = 0;
  int value = 0;
  while (n < s.size() && n < 9 && s[n] >= '0' && s[n] <= '9') value = value * 10 + (s[n++] - '0');
  if (n == 0 || (n < s.size() && s[n] >= '0' && s[n] <= '9')) return std::nullopt;
  s.remove_prefix(n);
  return value;
}

/// Moves past `prefix` when `s` starts with it.
bool take(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

/// An inventory slot's name, `LV<level>asi<slot>`: its two numbers as
/// written, and their values.
struct SlotName {
  std::string_view level, slot;
  int levelNumber = 0, slotNumber = 0;
};
std::optional<SlotName> slotName(std::string_view name) {
  if (name.size() < 6 || name[0] != 'L' || name[1] != 'V') return std::nullopt;  // most names, at once
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.size() == 7 && digit(name[2]) && name[3] == 'a' && name[4] == 's' && name[5] == 'i' && digit(name[6]))
    return SlotName{std::string_view(name.data() + 2, 1), std::string_view(name.data() + 6, 1), name[2] - '0', name[6] - '0'};  // the game's own, at once
  // One to nine digits each (so that they fit an int), read in place: this
  // runs on every name of the main timeline at every touch.
  auto digitsFrom = [name](size_t from, int& value) {
    size_t i = from;
    for (; i < name.size() && i - from < 10 && name[i] >= '0' && name[i] <= '9'; ++i) value = value * 10 + (name[i] - '0');
    return i - from;
  };
  SlotName n;
  const size_t level = digitsFrom(2, n.levelNumber);
  if (level == 0 || level > 9) return std::nullopt;
  const size_t asi = 2 + level;
  if (asi + 3 > name.size() || name[asi] != 'a' || name[asi + 1] != 's' || name[asi + 2] != 'i') return std::nullopt;
  const size_t slot = digitsFrom(asi + 3, n.slotNumber);
  if (slot == 0 || slot > 9 || asi + 3 + slot != name.size()) return std::nullopt;
  n.level = std::string_view(name.data() + 2, level);
  n.slot = std::string_view(name.data() + asi + 3, slot);
  return n;
}

/// Top-level instances of the shell and the publisher that have a part of the
/// screen of their own.
Section sectionOf(const std::string& name, Section inherited) {
  if (inherited != Section::View) return inherited;
  if (name == "valikud") return Section::Panel;
  if (name == "tips") return Section::Hint;
  if (name == "ads") return Section::MoreGames;
  if (slotName(name)) return Section::Inventory;
  return Section::View;
}

/// Whether the object holds children: the kinds of the runtime's containers
/// (cheaper than asking the type).
bool isContainer(rt::Kind kind) {
  switch (kind) {
    case rt::Kind::Sprite:
    case rt::Kind::Clip:
    case rt::Kind::Loader:
    case rt::Kind::Stage:
      return true;
    default:
      return false;
  }
}
bool isContainer(const rt::DisplayObject& o) { return isContainer(o.kind()); }

const std::string kMouseDown = rt::MouseEvent::MOUSE_DOWN;
const std::string kMouseMove = rt::MouseEvent::MOUSE_MOVE;

bool reacts(const rt::DisplayObject& o) {
  if (o.kind() == rt::Kind::Button) return true;
  return o.touchListeners() != 0;
}

/// What the object shows now: a clip's frame, a text field's text, a turn.
std::string stateOf(const rt::DisplayObject& o) {
  std::string turn;
  if (long deg = std::lround(std::fmod(std::fmod(o.rotation, 360.0) + 360.0, 360.0)) % 360; deg != 0)
    turn = "turned " + std::to_string(deg) + "°";
  auto with = [&turn](std::string st) { return turn.empty() ? st : st.empty() ? turn : st + "; " + turn; };
  if (o.kind() == rt::Kind::Clip) {
    auto& c = static_cast<const rt::MovieClip&>(o);
    if (c.totalFrames() <= 1) return with({});
    std::string t = c.frameText();
    std::string f = "frame " + std::to_string(c.currentFrame()) + "/" + std::to_string(c.totalFrames());
    return with(t.empty() ? f : t + " (" + f + ")");
  }
  if (o.kind() == rt::Kind::Text) {
    auto& t = static_cast<const rt::TextField&>(o);
    return with(t.text.empty() ? std::string{} : "\"" + t.text + "\"");
  }
  return with({});
}

bool levelButton(const rt::DisplayObject& o) { return levelOfButton(o) != 0; }

/// A box on the stage, in display order, that may hide what lies under it.
struct Cover {
  size_t order;
  double x, y, w, h;
  std::string path;
};

bool inside(double x, double y, double w, double h, const Cover& c) {
  return w > 0 && h > 0 && x >= c.x && y >= c.y && x + w <= c.x + c.w && y + h <= c.y + c.h;
}

/// The object a dotted path leads to from `root` through what is shown: at
/// each step the first visible child of that name (what is hidden is not
/// seen, so it decides nothing); null when there is none.
const rt::DisplayObject* findShown(const rt::DisplayObject& root, std::string_view path) {
  const rt::DisplayObject* at = &root;
  while (true) {
    if (!isContainer(*at)) return nullptr;
    const size_t dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    const rt::DisplayObject* next = nullptr;
    for (const auto& k : static_cast<const rt::DisplayObjectContainer&>(*at).children())
      if (k->visible && k->name == name) {
        next = k.get();
        break;
      }
    if (!next || dot == std::string_view::npos) return next;
    at = next;
    path.remove_prefix(dot + 1);
  }
}

struct Walk {
  explicit Walk(const rt::Stage& s) : stage(s) {}
  const rt::Stage& stage;
  std::vector<Entry> entries;  // in display order (depth first, bottom to top)
  std::vector<Sight> sights;
  std::vector<size_t> sightOrder;
  std::vector<const rt::DisplayObject*> sightObjects;
  std::vector<Cover> covers;
  std::vector<const rt::DisplayObject*> masked;  // shown only where their masks are
  size_t order = 0;

  void visit(rt::DisplayObject& o, Section inherited, bool top) {
    if (!o.visible) return;  // nothing below a hidden object is seen
    Section section = top ? sectionOf(o.name, inherited) : inherited;
    ++order;
    if (onScreen(o, stage)) {
      if (o.mask) masked.push_back(&o);
      // A masked clip shows only in part; a prop that mostly shows hides
      // what lies wholly under it.
      const double shown = rt::shownFraction(o);
      // Overlays as large as the stage (the inventory bar) hide nothing.
      const bool overlay = o.width >= stage.stageWidth && o.height >= stage.stageHeight;
      if (!reacts(o) && !o.name.empty() && shown >= 0.5 && o.kind() != rt::Kind::Text && !overlay)
        covers.push_back(Cover{order, o.stageX(), o.stageY(), o.width, o.height, displayPath(o)});
      if (rt::touchable(o) && reacts(o)) {
        Entry e;
        e.section = section;
        e.path = displayPath(o);
        e.description = o.description;
        e.state = stateOf(o);
        // An open level takes its touch; a locked one takes none (below).
        if (levelButton(o) && o.hasEventListener(kMouseDown)) e.state = "open";
        e.object = o.weak_from_this();
        entries.push_back(std::move(e));
      } else if (!o.name.empty()) {
        std::string state = levelButton(o) ? "locked" : stateOf(o);
        if (o.mask) {
          std::string part = "about " + std::to_string(static_cast<int>(std::lround(shown * 100))) + "% of it shows";
          state = state.empty() ? part : state + "; " + part;
        }
        if (!o.description.empty() || !state.empty()) {
          sights.push_back(Sight{section, displayPath(o), o.description, std::move(state)});
          sightOrder.push_back(order);
          sightObjects.push_back(&o);
        }
      }
    } else if (section == Section::MoreGames && rt::touchable(o) && reacts(o) && !o.name.empty()) {
      // The more-games strip is wider than the stage: its icons off the
      // stage are there, out of reach.
      sights.push_back(Sight{section, displayPath(o), o.description, "off the screen"});
      sightOrder.push_back(order);
      sightObjects.push_back(&o);
    }
    if (isContainer(o))
      for (const auto& k : static_cast<rt::DisplayObjectContainer&>(o).children()) visit(*k, section, false);
  }

  /// What lies wholly under a later prop is not seen: say what covers it.
  /// A sight counts when its path leads to it from the main timeline through
  /// what is shown (and not to another object of the same name), so that
  /// only what the walk saw decides it.
  void hideCovered(rt::Runtime& runtime) {
    for (size_t i = 0; i < sights.size(); ++i) {
      const rt::DisplayObject* o = runtime.root() ? findShown(*runtime.root(), sights[i].path) : nullptr;
      if (!o || o != sightObjects[i]) continue;
      for (const Cover& c : covers)
        if (c.order > sightOrder[i] && inside(o->stageX(), o->stageY(), o->width, o->height, c)) {
          sights[i].description = "(covered by " + c.path + ")";
          sights[i].state.clear();
          break;
        }
    }
  }
};

/// The level of a frame label that names one (`lv<n>...`, `LV<n>...`,
/// `lefkalv<n>...`), 0 for any other label.
int levelOfLabel(std::string_view label) {
  take(label, "lefka");
  if (!take(label, "lv") && !take(label, "LV")) return 0;
  return takeNumber(label).value_or(0);
}

/// A slot's light: its child `LV<level>valgus<slot>`, when that is a clip.
const rt::MovieClip* slotLight(const rt::MovieClip& slot, const SlotName& n) {
  std::string name = "LV";
  name.append(n.level).append("valgus").append(n.slot);
  auto* light = slot.getChildByName(name);
  return light && light->kind() == rt::Kind::Clip ? static_cast<const rt::MovieClip*>(light) : nullptr;
}

/// The slots on the main timeline with their clips, in slot order.
std::vector<std::pair<Slot, const rt::DisplayObject*>> slotsOn(const rt::MovieClip& root, int& level) {
  std::vector<std::pair<Slot, const rt::DisplayObject*>> out;
  for (auto& child : root.children()) {
    const auto n = slotName(child->name);
    if (!n || child->kind() != rt::Kind::Clip) continue;
    const int of = n->levelNumber;
    if (level && of != level) continue;
    level = of;
    const auto& clip = static_cast<const rt::MovieClip&>(*child);
    Slot slot;
    slot.slot = n->slotNumber;
    slot.frame = clip.currentFrame();
    slot.item = clip.frameText();
    if (const auto* light = slotLight(clip, *n)) slot.selected = light->currentFrame() == 2;
    out.emplace_back(std::move(slot), child.get());
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.slot < b.first.slot; });
  return out;
}

void findSlots(const rt::MovieClip& root, Screen& s) {
  for (auto& [slot, clip] : slotsOn(root, s.inventoryLevel)) {
    for (auto& e : s.entries)
      if (e.object.lock().get() == clip) slot.number = e.number;
    s.slots.push_back(std::move(slot));
  }
}

/// The number of a tile of the level select (`levels.lv<n>`), 0 for any
/// other path.
int tileNumber(const std::string& path) {
  static constexpr std::string_view prefix = "levels.lv";
  if (path.size() <= prefix.size() || path.size() > prefix.size() + 3 || path.compare(0, prefix.size(), prefix) != 0)
    return 0;
  int n = 0;
  for (size_t i = prefix.size(); i < path.size(); ++i) {
    if (path[i] < '0' || path[i] > '9') return 0;
    n = n * 10 + (path[i] - '0');
  }
  return n;
}

/// The level select's tiles in level order, in the places the tiles hold in
/// the list (the movie stacks them in another order).
template <class T>
void inTileOrder(std::vector<T>& items) {
  std::vector<size_t> places;
  std::vector<T> tiles;
  for (size_t i = 0; i < items.size(); ++i)
    if (tileNumber(items[i].path)) {
      places.push_back(i);
      tiles.push_back(std::move(items[i]));
    }
  std::stable_sort(tiles.begin(), tiles.end(),
                   [](const T& a, const T& b) { return tileNumber(a.path) < tileNumber(b.path); });
  for (size_t i = 0; i < places.size(); ++i) items[places[i]] = std::move(tiles[i]);
}

}  // namespace

int levelOfButton(const rt::DisplayObject& o) {
  if (!o.parent() || std::string_view(o.parent()->name) != "levels") return 0;
  std::string_view rest = o.name;
  // lv1 to lv12, written without a leading zero.
  if (!take(rest, "lv") || rest.empty() || rest[0] == '0' || rest.size() > 2) return 0;
  const auto n = takeNumber(rest);
  return n && rest.empty() && *n <= 12 ? *n : 0;
}

Inventory inventoryOf(rt::Runtime& runtime) {
  Inventory inv;
  if (const rt::MovieClip* root = runtime.root())
    for (auto& [slot, clip] : slotsOn(*root, inv.level)) inv.slots.push_back(std::move(slot));
  return inv;
}

const Entry* Screen::entry(int number) const {
  if (number < 1 || number > static_cast<int>(entries.size())) return nullptr;
  return &entries[static_cast<size_t>(number - 1)];
}

namespace {

/// The box of `o` and what is visible inside it, its origin at (x, y) on the
/// stage; nothing when none of it has an area.
std::optional<Box> areaOf(const rt::DisplayObject& o, double x, double y) {
  std::optional<Box> box;
  if (o.width > 0 || o.height > 0)
    box = Box{x, y, x + std::max(0.0, o.width), y + std::max(0.0, o.height)};
  if (isContainer(o))
    for (const auto& k : static_cast<const rt::DisplayObjectContainer&>(o).children()) {
      if (!k->visible) continue;
      auto inner = areaOf(*k, x + k->x, y + k->y);
      if (!inner) continue;
      if (!box) {
        box = inner;
        continue;
      }
      box->left = std::min(box->left, inner->left);
      box->top = std::min(box->top, inner->top);
      box->right = std::max(box->right, inner->right);
      box->bottom = std::max(box->bottom, inner->bottom);
    }
  return box;
}

}  // namespace

Box stageBox(const rt::DisplayObject& o) {
  const double x = o.stageX(), y = o.stageY();
  return areaOf(o, x, y).value_or(Box{x, y, x, y});
}

bool onScreen(const rt::DisplayObject& o, const rt::Stage& stage) {
  const Box b = stageBox(o);
  return b.left <= stage.stageWidth && b.top <= stage.stageHeight && b.right >= 0 && b.bottom >= 0;
}

std::string displayPath(const rt::DisplayObject& o) {
  std::vector<const rt::DisplayObject*> chain;
  for (const rt::DisplayObject* p = &o; p && p->parent() && p->parent()->kind() != rt::Kind::Stage; p = p->parent())
    chain.push_back(p);
  if (chain.empty()) chain.push_back(&o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '.';
    const auto* p = *it;
    out += !p->name.empty() ? p->name
                            : "<" + (p->className.empty() ? std::string(rt::kindName(p->kind())) : p->className) + ">";
  }
  return out;
}

Screen buildScreen(rt::Runtime& runtime) {
  Screen s;
  rt::MovieClip* root = runtime.root();
  auto& stage = runtime.stage();
  if (root) {
    s.frame = root->currentFrame();
    s.totalFrames = root->totalFrames();
    s.label = root->currentLabel();
    s.view = root->frameText();
    s.level = levelOfLabel(s.label);
  }
  Walk walk(stage);
  for (const auto& top : stage.children()) {
    if (top.get() == root) {
      for (const auto& child : root->children()) walk.visit(*child, Section::View, true);
    } else {
      walk.visit(*top, Section::View, true);
    }
  }
  walk.hideCovered(runtime);
  // Numbered part by part; within a part, in display order.
  std::stable_sort(walk.entries.begin(), walk.entries.end(), [](const Entry& a, const Entry& b) {
    return static_cast<int>(a.section) < static_cast<int>(b.section);
  });
  for (auto& e : walk.entries) {
    e.number = static_cast<int>(s.entries.size()) + 1;
    s.entries.push_back(std::move(e));
  }
  std::stable_sort(walk.sights.begin(), walk.sights.end(), [](const Sight& a, const Sight& b) {
    return static_cast<int>(a.section) < static_cast<int>(b.section);
  });
  s.sights = std::move(walk.sights);
  inTileOrder(s.entries);
  inTileOrder(s.sights);
  for (size_t i = 0; i < s.entries.size(); ++i) s.entries[i].number = static_cast<int>(i) + 1;
  if (root) {
    findSlots(*root, s);
    auto* panel = root->getChildByName("valikud");
    s.panelShown = panel && panel->visibleOnStage() && onScreen(*panel, stage);
  }
  s.strokes = stage.hasEventListener(rt::MouseEvent::MOUSE_DOWN) || stage.hasEventListener(rt::MouseEvent::MOUSE_MOVE);
  // What strokes wipe is a picture shown through a mask: where both lie.
  if (s.strokes)
    for (const rt::DisplayObject* o : walk.masked) {
      const Box a = stageBox(*o), m = stageBox(*o->mask);
      const Box both{std::max(a.left, m.left), std::max(a.top, m.top), std::min(a.right, m.right),
                     std::min(a.bottom, m.bottom)};
      if (both.left < both.right && both.top < both.bottom) {
        s.strokeArea = both;
        break;
      }
    }

  const auto& ads = rt::AdMob::state();
  s.ads.bannerPlaced = ads.banner.placed;
  s.ads.bannerShown = ads.banner.shown();
  s.ads.bannerSize = ads.banner.size;
  s.ads.fullScreen = ads.interstitialShowing;
  s.ads.off = runtime.config().ads.mode == rt::AdSettings::Never;
  return s;
}

// --- fingerprint -----------------------------------------------------------------

namespace {

/// A digest of what the screen is drawn from, fed one 64-bit word at a
/// time: every value goes in with a fixed size and every text with its
/// length, each byte of it in one word only, so that the words of two
/// different screens differ. Each step is a bijection of the state for a
/// given word and of the word for a given state, so two feeds of the same
/// length that differ in one word always end apart (one number, flag or
/// byte of a text changed alone); other differences end apart but with odds
/// of about 2^-64.
/// Which objects are seen is digested apart, when `Objects`.
template <bool Objects>
class Digest {
 public:
  [[gnu::always_inline]] void word(uint64_t w) { drawn_ = std::rotl((drawn_ ^ w) * 0x9E3779B97F4A7C15ull, 29); }
  template <class T>
  [[gnu::always_inline]] void raw(const T& v) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t));
    uint64_t w = 0;
    std::memcpy(&w, &v, sizeof v);
    word(w);
  }
  /// A text, every byte of it in exactly one word with its length: a text
  /// of up to seven bytes is one word, its bytes and its length in the top
  /// byte; a longer one is its length (with a top byte no short text has),
  /// then its bytes eight at a time, the last one to seven in a word of
  /// their own.
  [[gnu::always_inline]] void text(std::string_view s) {
    const size_t n = s.size();
    const char* p = s.data();
    if (n < 8) {
      word(shortText(p, n) | uint64_t{n} << 56);
      return;
    }
    word(n | uint64_t{0xFF} << 56);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) word(load<uint64_t>(p + i));
    // The last eight bytes, without those already in a word.
    if (const size_t rest = n - i; rest != 0) word(load<uint64_t>(p + n - 8) >> (8 * (8 - rest)));
  }
  void box(const Box& b) {
    raw(b.left);
    raw(b.top);
    raw(b.right);
    raw(b.bottom);
  }
  /// Which object is seen here (kept apart from what it shows).
  [[gnu::always_inline]] void object(const void* o) {
    if constexpr (Objects) objects_ = std::rotl((objects_ ^ reinterpret_cast<uintptr_t>(o)) * 0x9E3779B97F4A7C15ull, 29);
  }
  Fingerprint take() const { return Fingerprint{drawn_, objects_}; }

 private:
  template <class T>
  static T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  /// The bytes of a text shorter than eight, each in the word (the length
  /// is known): two loads that overlap, or the first, middle and last byte.
  [[gnu::always_inline]] static uint64_t shortText(const char* p, size_t n) {
    if (n >= 4) return load<uint32_t>(p) | uint64_t{load<uint32_t>(p + n - 4)} >> (8 * (8 - n)) << 32;
    if (n == 0) return 0;
    return uint64_t{static_cast<unsigned char>(p[0])} | uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
           uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
  }
  uint64_t drawn_ = 0x243F6A8885A308D3ull, objects_ = 0;
};

/// What buildScreen() reads of a visible object itself; the object, when it
/// holds children, to read them next.
template <bool Objects>
[[gnu::always_inline]] inline const rt::DisplayObjectContainer* printOwn(Digest<Objects>& p,
                                                                         const rt::DisplayObject& o) {
  p.object(&o);
  // Its kind, whether it takes touches and how, whether it has a mask and,
  // for a container, whether its children take touches and how many it has,
  // in one word. The runtime's shapes and bitmaps are its only objects that
  // take no touch. Of its listeners, which of a press, a release and a click
  // it listens for (a press on a level button is an open level; any of the
  // three, a touchable object): all three are kept, so that a touch that
  // changes only how an object listens is not taken for one that changed
  // nothing, as its next touch may act otherwise.
  const rt::Kind kind = o.kind();
  uint64_t head = static_cast<uint64_t>(kind) | uint64_t{o.touchListeners()} << 8;
  if (kind != rt::Kind::Shape && kind != rt::Kind::Bitmap)
    head |= static_cast<const rt::InteractiveObject&>(o).mouseEnabled ? 1u << 11 : 1u << 12;
  if (o.mask) head |= 1u << 13;
  const auto* c = isContainer(kind) ? static_cast<const rt::DisplayObjectContainer*>(&o) : nullptr;
  if (c) head |= (c->mouseChildren ? 1u << 14 : 1u << 15) | uint64_t{c->numChildren()} << 32;
  p.word(head);
  // Unnamed objects show their class.
  p.text(o.name.empty() ? o.className : o.name);
  p.text(o.description);
  p.raw(o.x);
  p.raw(o.y);
  p.raw(o.width);
  p.raw(o.height);
  p.raw(o.rotation);
  if (o.mask) [[unlikely]] {
    // How much of a masked object shows, as the screen rounds it, and where
    // its mask lies.
    const double shown = rt::shownFraction(o);
    p.raw(std::lround(shown * 100));
    p.raw(shown >= 0.5);
    p.box(stageBox(*o.mask));
  }
  if (kind == rt::Kind::Text) p.text(static_cast<const rt::TextField&>(o).text);
  if (kind == rt::Kind::Clip) {
    // A clip's frame text is its symbol's, at its frame.
    const auto& clip = static_cast<const rt::MovieClip&>(o);
    p.raw(clip.symbol());
    p.raw(clip.currentFrame());
  }
  return c && c->numChildren() != 0 ? c : nullptr;
}

/// What buildScreen() reads of everything inside a container: a hidden
/// object and all below it are not seen. Each object is read in the loop of
/// its parent, on a copy of the digest that stays in registers (the
/// objects' fields may not be the digest's, but the compiler cannot know);
/// only a container with children is a call.
template <bool Objects>
void printChildren(Digest<Objects>& digest, const rt::DisplayObjectContainer& c) {
  Digest<Objects> p = digest;
  for (const auto& k : c.children()) {
    if (!k->visible) {
      p.raw('-');
      continue;
    }
    if (const auto* inside = printOwn(p, *k)) {
      digest = p;
      printChildren(digest, *inside);
      p = digest;
    }
  }
  digest = p;
}

/// printOwn() then printChildren(), for an object of any visibility.
template <bool Objects>
[[gnu::always_inline]] inline void printObject(Digest<Objects>& p, const rt::DisplayObject& o) {
  if (!o.visible) {
    p.raw('-');
    return;
  }
  if (const auto* inside = printOwn(p, o)) {
    Digest<Objects> d = p;
    printChildren(d, *inside);
    p = d;
  }
}

/// An inventory slot's light as slotLight() finds it, without building its
/// name: the first child named `LV<level>valgus<slot>`, when that is a clip.
[[gnu::always_inline]] inline const rt::MovieClip* slotLightOf(const rt::MovieClip& slot, const SlotName& n) {
  const size_t level = n.level.size(), size = 8 + level + n.slot.size();
  // Digits this short are compared in place, one by one.
  auto same = [](const char* p, std::string_view digits) {
    for (char c : digits)
      if (*p++ != c) return false;
    return true;
  };
  for (const auto& k : slot.children()) {
    const char* name = k->name.data();
    if (k->name.size() != size || name[0] != 'L' || name[1] != 'V' || !same(name + 2, n.level) ||
        std::memcmp(name + 2 + level, "valgus", 6) != 0 || !same(name + 8 + level, n.slot))
      continue;
    return k->kind() == rt::Kind::Clip ? static_cast<const rt::MovieClip*>(k.get()) : nullptr;
  }
  return nullptr;
}

template <bool Objects>
Fingerprint fingerprint(rt::Runtime& runtime) {
  Digest<Objects> p;
  const auto& stage = runtime.stage();
  // The level select's tiles are known by their parent's name, which may be
  // the stage's or the main timeline's.
  p.text(stage.name);
  p.raw(stage.stageWidth);
  p.raw(stage.stageHeight);
  p.raw(stage.x);
  p.raw(stage.y);
  p.raw(stage.visible);
  p.raw(stage.mouseChildren);
  p.raw(stage.listenerCount() != 0 && (stage.hasEventListener(kMouseDown) || stage.hasEventListener(kMouseMove)));
  const rt::MovieClip* root = runtime.root();
  for (const auto& top : stage.children()) {
    if (top.get() != root) {
      printObject(p, *top);
      continue;
    }
    // The main timeline's frame, label and text, and its own place, seen
    // through what stands on it.
    p.text(root->name);
    p.raw(root->symbol());
    p.raw(root->currentFrame());
    p.raw(root->visible);
    p.raw(root->mouseChildren);
    p.raw(root->x);
    p.raw(root->y);
    p.raw(root->numChildren());
    for (const auto& child : root->children()) {
      printObject(p, *child);
      // Inventory slots are listed shown or not: which slot of which level,
      // what it shows and whether its light is on.
      const std::string& name = child->name;
      if (name.size() < 6 || name[0] != 'L' || name[1] != 'V') [[likely]]
        continue;  // most names, without a call
      const auto n = slotName(name);
      if (!n || child->kind() != rt::Kind::Clip) continue;
      const auto& slot = static_cast<const rt::MovieClip&>(*child);
      p.word(uint64_t{uint32_t(n->levelNumber)} << 32 | uint32_t(n->slotNumber));
      p.raw(slot.symbol());
      p.raw(slot.currentFrame());
      const auto* light = slotLightOf(slot, *n);
      p.raw(light ? light->currentFrame() : 0);
    }
  }
  const auto& ads = rt::AdMob::state();
  p.raw(ads.banner.placed);
  p.raw(ads.banner.shown());
  p.text(ads.banner.size);
  p.raw(ads.interstitialShowing);
  p.raw(runtime.config().ads.mode);
  return p.take();
}

}  // namespace

Fingerprint screenFingerprint(rt::Runtime& runtime) { return fingerprint<true>(runtime); }

uint64_t drawnFingerprint(rt::Runtime& runtime) { return fingerprint<false>(runtime).drawn; }

// --- rendering -------------------------------------------------------------------

namespace {

struct Paint {
  StyledText wrap(const std::string& s, const char* code) const { return StyledText::styled(s, code); }
  StyledText title(const std::string& s) const { return wrap(s, "1"); }
  StyledText number(const std::string& s) const { return wrap(s, "36"); }
  StyledText name(const std::string& s) const { return wrap(s, "33"); }
  StyledText dim(const std::string& s) const { return wrap(s, "2"); }
  StyledText alert(const std::string& s) const { return wrap(s, "1;31"); }
  StyledText good(const std::string& s) const { return wrap(s, "32"); }
};

const char* sectionTitle(Section s) {
  switch (s) {
    case Section::View:
      return "You can touch";
    case Section::Inventory:
      return "Inventory";
    case Section::Panel:
      return "Options panel";
    case Section::Hint:
      return "Hint button";
    case Section::MoreGames:
      return "More games";
  }
  return "";
}

std::string padRight(std::string s, size_t n) {
  // Pads by characters as the terminal counts them (UTF-8 continuation bytes do not count).
  size_t chars = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++chars;
  if (chars < n) s.append(n - chars, ' ');
  return s;
}

/// Continuation lines of a multi-line text start under its first line.
std::string indented(const std::string& text, size_t by) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out.append(by, ' ');
  }
  return out;
}

constexpr size_t kTextColumn = 33;  // where descriptions start: 7 + path column + 2 + 2

void entryLine(StyledText& out, const Paint& p, const Entry& e) {
  std::string num = std::to_string(e.number);
  out << "  " << p.number(std::string(num.size() < 3 ? 3 - num.size() : 0, ' ') + num) << "  "
      << p.name(padRight(e.path, 22));
  if (!e.description.empty()) out << "  " << e.description;
  if (!e.state.empty()) out << (e.description.empty() ? "  " : " — ") << indented(e.state, kTextColumn);
  out << "\n";
}

void sightLine(StyledText& out, const Paint& p, const Sight& s) {
  out << "       " << p.dim(padRight(s.path, 22));
  if (!s.description.empty()) out << "  " << s.description;
  if (!s.state.empty()) out << (s.description.empty() ? "  " : " — ") << indented(s.state, kTextColumn);
  out << "\n";
}

}  // namespace

StyledText render(const Screen& s, const Since& since, const RenderOptions& o) {
  Paint p;
  StyledText out;
  std::string head = "frame " + std::to_string(s.frame);
  if (!s.label.empty()) head += " · " + s.label;
  if (s.level) head = "level " + std::to_string(s.level) + " · " + head;
  out << p.title("== " + head + " ==") << "\n";
  if (!s.view.empty()) out << "  " << s.view << "\n";
  if (s.ads.fullScreen) out << p.alert("  A full-screen ad covers the game (a touch closes it).") << "\n";
  for (const auto& w : since.warnings) out << p.alert("  ! " + w) << "\n";

  auto inventory = [&] {
    if (s.slots.empty()) return;
    out << p.title("Inventory (level " + std::to_string(s.inventoryLevel) + "):") << "\n";
    for (const auto& slot : s.slots) {
      std::string num = slot.number ? std::to_string(slot.number) : "-";
      out << "  " << p.number(std::string(num.size() < 3 ? 3 - num.size() : 0, ' ') + num) << "  slot " << slot.slot
          << ": " << (slot.item.empty() ? "frame " + std::to_string(slot.frame) : slot.item);
      if (slot.selected) out << "  " << p.good("<< selected");
      out << "\n";
    }
    // What a slot holds may itself take touches (a page of an open book).
    const std::string slotPrefix = "LV" + std::to_string(s.inventoryLevel) + "asi";
    for (const auto& e : s.entries)
      if (e.section == Section::Inventory && e.path.find('.') != std::string::npos &&
          e.path.rfind(slotPrefix, 0) == 0)
        entryLine(out, p, e);
  };
  for (Section sec : {Section::View, Section::Inventory, Section::Panel, Section::Hint, Section::MoreGames}) {
    if (sec == Section::Inventory) {
      inventory();
      continue;
    }
    bool any = false;
    auto header = [&] {
      if (!any) out << p.title(std::string(sectionTitle(sec)) + ":") << "\n";
      any = true;
    };
    for (const auto& e : s.entries)
      if (e.section == sec) {
        header();
        entryLine(out, p, e);
      }
    bool seen = false;
    for (const auto& sight : s.sights)
      if (sight.section == sec) {
        if (sec == Section::View && !seen) {
          out << p.title("You see:") << "\n";
          seen = true;
        } else if (sec != Section::View) {
          header();
        }
        sightLine(out, p, sight);
      }
  }

  if (s.strokes) {
    std::string where;
    if (const auto& a = s.strokeArea) {
      auto at = [](double x, double y) {
        return "(" + rt::numberToString(std::round(x)) + ", " + rt::numberToString(std::round(y)) + ")";
      };
      where = " from " + at(a->left, a->top) + " to " + at(a->right, a->bottom);
    }
    out << p.dim("  (the picture takes strokes" + where + ": down X Y, move X Y, up)") << "\n";
  }

  if (s.ads.bannerPlaced && s.ads.off && !s.ads.bannerShown)
    out << p.dim("  [ads are off (--ads never): no banner shows]") << "\n";
  else if (s.ads.bannerPlaced)
    out << p.dim(s.ads.bannerShown ? "  [banner ad " + s.ads.bannerSize + " at the bottom]"
                                   : "  [banner ad " + s.ads.bannerSize + " loading]")
        << "\n";

  if (!since.sounds.empty()) {
    out << p.title("Heard:") << " ";
    for (size_t i = 0; i < since.sounds.size(); ++i) {
      const auto& e = since.sounds[i];
      out << (i ? ", " : "") << e.className;
      if (e.loops > 1) out << " ×" << e.loops;
      if (e.volume <= 0) out << " (muted)";
    }
    out << "\n";
  }
  for (const auto& u : since.opened) out << p.title("Opened:") << " " << u.url << "\n";
  for (const auto& n : since.notes) out << p.dim("  " + n) << "\n";
  if (o.trace)
    for (const auto& t : since.trace) out << p.dim("trace: " + t) << "\n";
  return out;
}

}  // namespace app
