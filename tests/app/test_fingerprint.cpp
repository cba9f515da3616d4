// The player tells "nothing happens" from a fingerprint of what the screen is
// drawn from and the stores' versions: random single changes to a movie's
// objects (place, size, turn, visibility, names, texts, frames, listeners,
// children and their order, masks), its stores and its sounds, each made by
// a touch; whenever the screen the player draws, or what is stored, changed,
// the touch is never told as nothing. 100,000 changes in four seeded runs of
// 25,000 from a fresh movie each (run side by side as four tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "fixture.hpp"
#include "platform/bitmap.hpp"
#include "platform/sound.hpp"
#include "publisher/gameconfig.hpp"
#include "shell/main_timeline.hpp"

namespace {

// Props at a few places and sizes, so that they cover each other, and names
// the screen reads (the level select's tiles and their parent, the slots,
// the options panel, the hint button, the more-games strip).
const char* kCrowdedMovie = R"({
  "stage": { "width": 800, "height": 480, "frameRate": 30 },
  "symbols": {
    "main": {
      "frames": 3,
      "labels": { "menuScreen": 1, "LV3fr2": 2 },
      "frameText": { "1": "a room", "2": "a kitchen" },
      "instances": [
        { "name": "lamp", "kind": "clip", "x": 100, "y": 100, "w": 10, "h": 10, "frames": 2,
          "frameText": { "1": "a lamp, off", "2": "a lamp, on" } },
        { "name": "door", "kind": "button", "x": 95, "y": 95, "w": 40, "h": 40, "text": "a door" },
        { "name": "cloth", "kind": "clip", "x": 95, "y": 95, "w": 20, "h": 20, "text": "a cloth" },
        { "name": "note", "kind": "text", "value": "3265", "text": "a note", "x": 100, "y": 100, "w": 10, "h": 10 },
        { "name": "box", "kind": "clip", "x": 100, "y": 100, "w": 20, "h": 20, "frames": 3,
          "frameText": { "1": "shut", "3": "open" },
          "children": [ { "name": "lid", "kind": "button", "w": 10, "h": 10, "at": "1-2" },
                        { "name": "lamp", "kind": "clip", "w": 10, "h": 10, "frames": 2, "at": "2-3",
                          "frameText": { "2": "lit" } } ] },
        { "name": "levels", "x": 300, "y": 300, "w": 60, "h": 20,
          "children": [ { "name": "lv1", "kind": "button", "w": 20, "h": 20, "text": "level 1" },
                        { "name": "lv2", "kind": "button", "x": 30, "w": 20, "h": 20, "text": "level 2" } ] },
        { "name": "LV3asi1", "at": "2-3", "frames": 4, "frameText": { "1": "empty", "2": "a key" },
          "x": 100, "y": 400, "w": 50, "h": 50, "children": [ { "name": "LV3valgus1", "frames": 2 } ] },
        { "name": "valikud", "x": 200, "y": 100, "w": 100, "h": 100, "text": "the options panel",
          "children": [ { "name": "klose", "kind": "button", "x": 10, "y": 10, "w": 20, "h": 20, "text": "close" } ] },
        { "name": "tips", "x": 700, "y": 400, "w": 50, "h": 50,
          "children": [ { "name": "helpbtn", "kind": "button", "w": 50, "h": 50, "text": "hint" } ] }
      ]
    }
  }
})";

template <class T>
const T& pick(std::mt19937_64& rng, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

class Fingerprint : public ::testing::TestWithParam<uint64_t> {
 protected:
  Fingerprint() : dir_(app_test::freshDir()) {
    rt::RuntimeConfig c;
    c.movie = rt::Movie::load({{"crowded.json", kCrowdedMovie}});
    c.dataDir = dir_;
    runtime_ = std::make_unique<rt::Runtime>(c);
    root_ = runtime_->boot<rt::MovieClip>();
    // The probe the player touches stands apart from what changes.
    probe_ = std::make_shared<rt::SimpleButton>();
    probe_->name = "probe";
    probe_->width = probe_->height = 5;
    probe_->addEventListener(rt::MouseEvent::MOUSE_DOWN,
                             rt::Listener::custom(probe_.get(), 0, [this](rt::Event&) { change_(); }));
    runtime_->stage().addChild(probe_);
    player_ = std::make_unique<app::Player>(*runtime_);
  }
  ~Fingerprint() override {
    player_.reset();
    root_.reset();
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  /// Every object below `o`, `o` included.
  static void objectsBelow(rt::DisplayObject& o, std::vector<rt::DisplayObject*>& out) {
    out.push_back(&o);
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&o))
      for (const auto& k : c->children()) objectsBelow(*k, out);
  }
  /// Every object below the main timeline, the timeline included.
  std::vector<rt::DisplayObject*> objects() {
    std::vector<rt::DisplayObject*> out;
    objectsBelow(*root_, out);
    return out;
  }

  /// The screen as the player draws it, and what is stored.
  std::string seen() {
    std::string s = app::render(app::buildScreen(*runtime_), {}, {}).plain();
    for (const char* name : {shell::MainTimeline::soName, publisher::gameconfig::storeName})
      for (const auto& [key, value] : runtime_->store(name)->data.values())
        s += std::string(name) + "." + key + "=" + std::to_string(static_cast<int>(value.type())) + value.toString() + "\n";
    return s;
  }

  std::filesystem::path dir_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<rt::MovieClip> root_;
  std::shared_ptr<rt::SimpleButton> probe_;
  std::unique_ptr<app::Player> player_;
  std::function<void()> change_;
};

TEST_P(Fingerprint, EveryChangeOfWhatIsDrawnOrStoredIsTold) {
  std::mt19937_64 rng(GetParam());
  const std::vector<double> places{-60, 0, 95, 100, 130, 790, 5000};
  const std::vector<double> sizes{0, 5, 10, 20, 40, 800};
  const std::vector<double> turns{0, 90, -90, 360, 44.6};
  const std::vector<std::string> names{"",      "lamp",   "cloth",   "door",       "box",     "lid",
                                       "lv2",   "lv13",   "levels",  "LV3asi1",    "LV3asi2", "LV3valgus1",
                                       "valikud", "tips", "ads",     "x"};
  const std::vector<std::string> texts{"", "a lamp", "a cloth", "3265", "two\nlines"};
  const std::vector<const char*> events{rt::MouseEvent::MOUSE_DOWN, rt::MouseEvent::MOUSE_UP, rt::MouseEvent::CLICK,
                                        rt::MouseEvent::MOUSE_MOVE, rt::Event::ENTER_FRAME};
  const std::vector<rt::Value> values{rt::Value(), rt::Value(1), rt::Value(1.5), rt::Value("1"), rt::Value(true)};
  const std::vector<std::string> stores{shell::MainTimeline::soName, publisher::gameconfig::storeName};
  // Masks stand apart from the display list (a mask that an object holds and
  // that holds it would never go).
  auto picture = std::make_shared<rt::BitmapData>(20, 20, true, 0xFF000000);
  auto mask = std::make_shared<rt::Bitmap>(picture);
  mask->x = mask->y = 95;
  auto shape = std::make_shared<rt::Shape>();
  shape->x = shape->y = 100;
  shape->width = shape->height = 20;
  const rt::Listener listener = rt::Listener::custom(this, 0, [](rt::Event&) {});

  using Change = std::function<void(rt::DisplayObject&)>;
  const std::vector<Change> changes{
      [&](rt::DisplayObject& o) { (rng() % 2 ? o.x : o.y) = pick(rng, places); },
      [&](rt::DisplayObject& o) { (rng() % 2 ? o.width : o.height) = pick(rng, sizes); },
      [&](rt::DisplayObject& o) { o.rotation = pick(rng, turns); },
      [&](rt::DisplayObject& o) { o.visible = !o.visible; },
      [&](rt::DisplayObject& o) {
        // Now and then the stage's own name: the level select's tiles may
        // stand on it. Half the time the name of an object there is.
        const std::string name = rng() % 2 ? pick(rng, names) : pick(rng, objects())->name;
        (rng() % 16 ? o : static_cast<rt::DisplayObject&>(runtime_->stage())).name = name;
      },
      [&](rt::DisplayObject& o) { (rng() % 2 ? o.description : o.className) = pick(rng, texts); },
      [&](rt::DisplayObject& o) {
        if (auto* t = dynamic_cast<rt::TextField*>(&o)) t->text = pick(rng, texts);
      },
      [&](rt::DisplayObject& o) {
        if (auto* c = dynamic_cast<rt::MovieClip*>(&o))
          c->gotoAndStop(std::uniform_int_distribution<int>(1, c->totalFrames())(rng));
      },
      [&](rt::DisplayObject& o) {
        rt::EventDispatcher& on = rng() % 8 ? static_cast<rt::EventDispatcher&>(o) : runtime_->stage();
        const char* type = pick(rng, events);
        if (on.hasEventListener(type))
          on.removeEventListener(type, listener);
        else
          on.addEventListener(type, listener);
      },
      [&](rt::DisplayObject& o) {
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&o); c && rng() % 2)
          c->mouseChildren = !c->mouseChildren;
        else if (auto* i = dynamic_cast<rt::InteractiveObject*>(&o))
          i->mouseEnabled = !i->mouseEnabled;
      },
      [&](rt::DisplayObject& o) {
        // A new object, of any kind, anywhere in a container's list.
        auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&o);
        if (!c || objects().size() > 30) return;
        std::shared_ptr<rt::DisplayObject> made;
        switch (rng() % 4) {
          case 0: made = std::make_shared<rt::Shape>(); break;
          case 1: made = std::make_shared<rt::SimpleButton>(); break;
          case 2: made = std::make_shared<rt::TextField>(); break;
          default: made = std::make_shared<rt::MovieClip>(); break;
        }
        made->name = pick(rng, names);
        made->x = pick(rng, places);
        made->y = pick(rng, places);
        made->width = pick(rng, sizes);
        made->height = pick(rng, sizes);
        c->addChildAt(made, std::uniform_int_distribution<size_t>(0, c->numChildren())(rng));
      },
      [&](rt::DisplayObject& o) {
        if (o.parent() && &o != root_.get()) o.parent()->removeChild(o);
      },
      [&](rt::DisplayObject& o) {
        // Another place in its parent's list.
        auto* parent = o.parent();
        if (!parent || &o == root_.get() || parent->numChildren() < 2) return;
        auto keep = parent->removeChild(o);
        parent->addChildAt(keep, std::uniform_int_distribution<size_t>(0, parent->numChildren())(rng));
      },
      [&](rt::DisplayObject& o) {
        if (o.mask || rng() % 3 == 0)
          o.mask = nullptr;
        else
          o.mask = rng() % 2 ? std::shared_ptr<rt::DisplayObject>(mask) : shape;
      },
      [&](rt::DisplayObject&) {
        const double x = pick(rng, places) / 10, y = pick(rng, places) / 10;
        picture->fillRect(rt::Rectangle{x, y, 10, 10}, rng() % 2 ? 0u : 0xFF000000u);
      },
      [&](rt::DisplayObject&) {
        auto& data = runtime_->store(pick(rng, stores))->data;
        const std::string key = rng() % 2 ? "a" : "b";
        if (rng() % 4 == 0)
          data.erase(key);
        else
          data.set(key, pick(rng, values));
      },
      [&](rt::DisplayObject&) {
        if (rng() % 4 == 0) rt::Sound("walkPast").play();
      },
  };

  // The probe is number 1 of a screen of its own, as the terminal touches
  // what it drew.
  app::Screen drawn;
  drawn.entries.push_back(app::Entry{1, app::Section::View, "probe", "", "", probe_});
  const auto touch = std::get<app::Command>(app::parseLine("touch 1"));
  std::string before = seen();
  int changed = 0, misses = 0;
  for (int step = 0; step < 25000; ++step) {
    const auto all = objects();
    rt::DisplayObject* target = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
    const size_t kind = std::uniform_int_distribution<size_t>(0, changes.size() - 1)(rng);
    change_ = [&] { changes[kind](*target); };
    player_->beginCommand();
    ASSERT_TRUE(player_->act(touch, &drawn).ok) << "step " << step;
    const auto& notes = player_->since().notes;
    const bool toldNothing = std::find(notes.begin(), notes.end(), app::kNothingHappens) != notes.end();
    std::string after = seen();
    // What was heard is drawn under the screen.
    if (after != before || !player_->since().sounds.empty()) {
      ++changed;
      if (toldNothing && ++misses <= 3)
        ADD_FAILURE() << "step " << step << ", change " << kind << ": told nothing, but the screen went from\n"
                      << before << "to\n"
                      << after;
    }
    before = std::move(after);
  }
  EXPECT_EQ(misses, 0);
  // The changes reach what is drawn often enough to mean something.
  EXPECT_GT(changed, 2500);
}

INSTANTIATE_TEST_SUITE_P(Seeded, Fingerprint, ::testing::Values(20261214, 1, 2, 3));

using Digest = app_test::PlayerTest;

// One value of a shown object changed alone always changes what the screen
// is drawn from: every byte of a text, at every length around the digest's
// word of eight bytes and twice that, in a text field's text, a name and a
// description; and each number by the least step it can take.
TEST_F(Digest, OneByteOfATextOrOneNumberChangedAloneAlwaysChangesIt) {
  auto& note = root_->child<rt::TextField>("note");
  auto& deco = root_->child("deco");
  const std::vector<std::pair<const char*, std::string*>> texts{
      {"a text field's text", &note.text}, {"a name", &deco.name}, {"a description", &deco.description}};
  const uint64_t start = app::screenFingerprint(*runtime_).drawn;
  for (const auto& [what, text] : texts) {
    const std::string kept = *text;
    for (size_t length = 1; length <= 25; ++length) {
      *text = std::string(length, 'a');
      for (size_t i = 0; i < length; ++i) (*text)[i] = static_cast<char>('a' + i % 26);
      const uint64_t before = app::screenFingerprint(*runtime_).drawn;
      for (size_t i = 0; i < length; ++i) {
        const char was = (*text)[i];
        for (const char other : {static_cast<char>(was ^ 1), static_cast<char>(was ^ 0x40), '\0'}) {
          (*text)[i] = other;
          EXPECT_NE(app::screenFingerprint(*runtime_).drawn, before)
              << what << " of " << length << " bytes, byte " << i << " from '" << was << "' to " << int(other);
        }
        (*text)[i] = was;
      }
      EXPECT_EQ(app::screenFingerprint(*runtime_).drawn, before) << what << " of " << length << " bytes, back";
    }
    *text = kept;
  }
  EXPECT_EQ(app::screenFingerprint(*runtime_).drawn, start);
  for (double* number : {&deco.x, &deco.y, &deco.width, &deco.height, &deco.rotation}) {
    const double kept = *number;
    for (const double to : {std::nextafter(kept, 1e9), std::nextafter(kept, -1e9), -kept}) {
      if (to == kept) continue;  // 0 and -0 are the same place
      *number = to;
      EXPECT_NE(app::screenFingerprint(*runtime_).drawn, start) << "a number from " << kept << " to " << to;
    }
    *number = kept;
  }
  EXPECT_EQ(app::screenFingerprint(*runtime_).drawn, start);
}

// A text that changes only its length changes what the screen is drawn
// from: short texts that share their first, middle and last bytes, or whose
// added bytes are zero, differ by their length alone.
TEST_F(Digest, ATextChangedInLengthAloneChangesIt) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"", "\0"s}, {"1", "11"}, {"11", "111"}, {"a", "aaa"}, {"abcd", "abcd\0"s}, {"abc\0"s, "abc\0\0\0\0"s},
      {"abcdefg", "abcdefg\0"s}, {"abcdefgh", "abcdefgh\0"s}, {"abcdefghijklmno", "abcdefghijklmno\0"s},
  };
  auto& note = root_->child<rt::TextField>("note");
  auto& deco = root_->child("deco");
  for (std::string* text : {&note.text, &deco.name, &deco.description}) {
    const std::string kept = *text;
    for (const auto& [shorter, longer] : cases) {
      *text = shorter;
      const uint64_t before = app::screenFingerprint(*runtime_).drawn;
      *text = longer;
      EXPECT_NE(app::screenFingerprint(*runtime_).drawn, before) << shorter.size() << " to " << longer.size();
    }
    *text = kept;
  }
}

// A number on the screen the player last saw stands for what stands there
// now: an object taken away and another just like it put in its place, at
// the same address (the screen's digest cannot tell the two apart), is
// touched, not told gone.
TEST_F(Digest, ANumberReachesAnObjectPutInPlaceOfAnotherAtTheSameAddress) {
  // Both objects are made in the same storage, one after the other.
  alignas(rt::SimpleButton) static unsigned char storage[sizeof(rt::SimpleButton)];
  int touches = 0;
  auto make = [&] {
    std::shared_ptr<rt::SimpleButton> b(new (storage) rt::SimpleButton, [](rt::SimpleButton* o) { o->~SimpleButton(); });
    b->name = "bell";
    b->description = "a bell";
    b->x = b->y = 60;
    b->width = b->height = 20;
    on(*b, [&touches] { ++touches; });
    return b;
  };
  auto first = make();
  root_->addChild(first);
  const app::Screen& screen = player_->screen();
  const auto bell = std::find_if(screen.entries.begin(), screen.entries.end(),
                                 [](const app::Entry& e) { return e.path == "bell"; });
  ASSERT_NE(bell, screen.entries.end());
  const int number = bell->number;
  root_->removeChild(*first);
  first.reset();
  auto second = make();
  ASSERT_EQ(static_cast<void*>(second.get()), static_cast<void*>(storage));
  root_->addChild(second);
  second.reset();
  player_->beginCommand();
  const auto touched = player_->act(std::get<app::Command>(app::parseLine("touch " + std::to_string(number))));
  EXPECT_TRUE(touched.ok) << touched.seen;
  EXPECT_EQ(touches, 1);
  // Gone before the storage is.
  root_->removeChild(*root_->find("bell"));
}

}  // namespace
