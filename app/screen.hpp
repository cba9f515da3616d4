#pragma once
// The screen in words: what the player sees on any frame, found by walking the
// display list, and its rendering as text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/terminal.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform/sound.hpp"

namespace app {

/// A box on the stage, from its top left corner to its bottom right one.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

/// The part of the screen a thing belongs to.
enum class Section { View, Inventory, Panel, Hint, MoreGames };

/// Something the player can touch, numbered on the screen.
struct Entry {
  int number = 0;
  Section section = Section::View;
  std::string path;         // dotted path; unnamed objects show their class in angle brackets
  std::string description;  // what the movie says it is
  std::string state;        // what a multi-frame clip's frame shows, or a text field's text
  std::weak_ptr<rt::DisplayObject> object;
};

/// Something visible that says something but takes no touch.
struct Sight {
  Section section = Section::View;
  std::string path;
  std::string description;
  std::string state;
};

/// One inventory slot (`LV<n>asi<s>`).
struct Slot {
  int slot = 0;
  int frame = 0;
  std::string item;       // what the slot's frame shows
  bool selected = false;  // its `LV<n>valgus<s>` child stands on frame 2
  int number = 0;         // its entry number, 0 when it takes no touch
};

struct AdView {
  bool bannerPlaced = false;
  bool bannerShown = false;
  std::string bannerSize;
  bool fullScreen = false;  // a full-screen ad covers the game
  bool off = false;         // the ad network never fills (--ads never)
};

struct Screen {
  int frame = 0;
  int totalFrames = 0;
  std::string label;           // the current frame's label or the nearest one before it
  std::string view;            // what the frame shows
  int level = 0;               // the level the view belongs to, 0 outside levels
  int inventoryLevel = 0;      // the level whose slot clips are on screen, 0 for none
  bool panelShown = false;     // the options panel stands on the screen
  bool strokes = false;        // the stage itself listens for pointer strokes
  std::optional<Box> strokeArea;  // where the picture the strokes wipe lies
  std::vector<Entry> entries;  // numbered from 1, grouped by section
  std::vector<Sight> sights;
  std::vector<Slot> slots;
  AdView ads;

  const Entry* entry(int number) const;
};

/// The object's box on the stage: its own area (its size at its position, its
/// ancestors' positions added) and the boxes of everything visible inside it.
/// An object with no area of its own and nothing visible inside it is the
/// point at its origin.
Box stageBox(const rt::DisplayObject& o);

/// Whether an object lies (at least partly) inside the stage's area.
bool onScreen(const rt::DisplayObject& o, const rt::Stage& stage);
/// The level a level button of the level select opens (`levels.lv1` to
/// `levels.lv12`), 0 for any other object.
int levelOfButton(const rt::DisplayObject& o);
/// The path shown for an object (names, or <class> for unnamed ones).
std::string displayPath(const rt::DisplayObject& o);

/// Looks at the current screen of the runtime.
Screen buildScreen(rt::Runtime& runtime);

/// The inventory slots on the screen, as buildScreen finds them (without
/// their entry numbers), without looking at the rest of the screen.
struct Inventory {
  int level = 0;  // the level whose slot clips are on screen, 0 for none
  std::vector<Slot> slots;
};
Inventory inventoryOf(rt::Runtime& runtime);

/// A digest of what the current screen is drawn from (see screenFingerprint).
struct Fingerprint {
  /// What is drawn: two screens with the same are drawn the same, but for
  /// odds of about 2^-64. One value of a shown object changed alone (a
  /// number, a frame, whether it takes touches, one byte of a text that
  /// keeps its length) always changes it; a change of what is walked (an
  /// object shown, hidden, added or removed) or of a text's length changes
  /// it but for those odds.
  uint64_t drawn = 0;
  /// Which objects it is drawn from, by their addresses in display order:
  /// the same objects in the same places (what a screen's entries refer to).
  uint64_t objects = 0;
  bool operator==(const Fingerprint&) const = default;
};

/// What the current screen is drawn from: the stage's and the main
/// timeline's own names, place and frame, and of every object shown its name,
/// description, place, size, turn, frame, text, mask and whether it takes
/// touches; the inventory slots, the stroke listeners and the ads. Two equal
/// fingerprints draw the same screen, so a touch that leaves it as it was
/// changed nothing there; it costs one walk of the display list, without
/// building or drawing the screen, and no memory.
Fingerprint screenFingerprint(rt::Runtime& runtime);
/// screenFingerprint(runtime).drawn alone, for a little less.
uint64_t drawnFingerprint(rt::Runtime& runtime);

/// What happened since the last command that acted.
struct Since {
  std::vector<rt::SoundEvent> sounds;  // plays only
  std::vector<std::string> trace;
  std::vector<rt::OpenedUrl> opened;
  std::vector<std::string> notes;  // the player's own remarks
  std::vector<std::string> warnings;  // what the runtime tells (a store that cannot be read or saved)
  void clear() { *this = Since{}; }
};

struct RenderOptions {
  bool trace = false;  // show the trace lines
};

/// The screen as text, followed by what was heard, opened and traced; its
/// styles are colours on a terminal that shows them.
StyledText render(const Screen& s, const Since& since, const RenderOptions& o);

}  // namespace app
