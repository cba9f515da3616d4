// Every lock whose code the player reads from the rooms, followed as a
// player does it: walk to the places the clues lie, read them off the screen
// as the player prints it (the view, what can be touched, what is seen and the
// inventory, each with what its clip frame or text shows), work out the code
// in the order the clues give, then set it on the lock by touches and see the
// lock give. Nothing here knows a level's code: a clue text that no longer
// leads to its lock, or a lock whose code no longer matches its clue, fails.
//
// One row per lock; the locks of a level are followed in one game, in the
// order the level needs them, each after the touches that make it workable.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/screen.hpp"
#include "tests/levels/screen_player.hpp"

namespace {

using Strings = std::vector<std::string>;
/// What each clue gave: its key -> the captured groups of every match, in order.
using Readings = std::map<std::string, Strings>;

/// A clue: the touches that lead to it, a pattern over the screen whose
/// groups are what the player notes down, and the touches back.
struct Look {
  std::string key;
  Strings go;
  std::string pattern;
  Strings back;
};

class Player;

/// How the code goes into the lock.
using Enter = std::function<void(Player&, const Strings& code)>;

struct Lock {
  std::string name;
  /// Touches (and strokes, "down X Y", "move X Y", "up", and "wait N"
  /// frames) from where the previous lock left off: what the lock needs first.
  Strings route;
  std::vector<Look> clues;
  /// The code, in the order the lock takes it, from what the clues gave.
  std::function<Strings(const Readings&)> derive;
  /// From the last clue to the lock, ready to take the code.
  Strings approach;
  Enter enter;
  /// What the screen shows once the lock has given, and not before.
  std::string opened;
};

struct Walk {
  int level = 0;
  std::vector<Lock> locks;
};

void PrintTo(const Walk& w, std::ostream* os) {
  *os << "level " << w.level << ":";
  for (const auto& l : w.locks) *os << " [" << l.name << "]";
}

/// The captured groups of every match of `pattern` in `s`.
Strings all(const std::string& s, const std::string& pattern) {
  Strings out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
    for (size_t g = 1; g < it->size(); ++g) out.push_back((*it)[g]);
  return out;
}

// --- the player ------------------------------------------------------------------------------------

class Player : public levelfix::ScreenPlayer {
 public:
  using ScreenPlayer::ScreenPlayer;

  /// Every match of the pattern on the screen, its groups in order.
  Strings read(const std::string& pattern) {
    Strings groups = all(screen(), pattern);
    if (groups.empty()) fail("nothing on the screen matches /" + pattern + "/");
    return groups;
  }

  /// What a thing on the screen shows now (its clip frame or text), without
  /// the frame count; empty when it is not on the screen.
  std::string shows(const std::string& path) {
    app::Screen s = shown();
    std::string state;
    bool found = false;
    for (const auto& e : s.entries)
      if (e.path == path) state = e.state, found = true;
    for (const auto& v : s.sights)
      if (!found && v.path == path) state = v.state, found = true;
    if (!found) return {};
    static const std::regex frameCount(R"(^(.*) \(frame [0-9]+/[0-9]+\)$)");
    std::smatch m;
    if (std::regex_match(state, m, frameCount)) return m[1];
    return state;
  }

  bool isOpen() { return std::regex_search(screen(), std::regex(opened_)); }
  void expectOpen(const std::string& opened) { opened_ = opened; }

  /// A touch that enters part of the code: the lock must not have given yet.
  void press(const std::string& path) {
    if (isOpen()) fail("the lock gave before the code was entered, at " + path);
    step(path);
  }

 private:
  std::string opened_;
};

// --- entering a code -------------------------------------------------------------------------------

/// Whether a thing showing `state` shows `want` ("burning" is shown by
/// "burning bright").
bool showsAs(const std::string& state, const std::string& want) {
  return state == want || state.rfind(want + " ", 0) == 0;
}

std::string format(const std::string& shape, const std::string& symbol) {
  std::string out = shape;
  out.replace(out.find("{}"), 2, symbol);
  return out;
}

/// Wheels stepped by touches, wheel i to code[i] shown as `shape` ("shows
/// the digit {}"). Each wheel is first turned once round to learn what it
/// shows in turn; then each is stepped straight to its place, so the lock
/// can only give to the whole code.
Enter wheels(Strings paths, std::string shape) {
  return [paths = std::move(paths), shape = std::move(shape)](Player& p, const Strings& code) {
    if (code.size() != paths.size())
      p.fail("the clues give " + std::to_string(code.size()) + " symbols for " + std::to_string(paths.size()) + " wheels");
    std::vector<int> turns;
    for (size_t i = 0; i < paths.size(); ++i) {
      Strings round{p.shows(paths[i])};
      if (round[0].empty()) p.fail(paths[i] + " is not on the screen");
      for (;;) {
        p.press(paths[i]);
        std::string now = p.shows(paths[i]);
        if (now == round[0]) break;
        round.push_back(now);
        if (round.size() > 30) p.fail(paths[i] + " never comes round");
      }
      const std::string want = format(shape, code[i]);
      auto at = std::find_if(round.begin(), round.end(), [&](const std::string& s) { return showsAs(s, want); });
      if (at == round.end()) p.fail(paths[i] + " never shows \"" + want + "\"");
      turns.push_back(static_cast<int>(at - round.begin()));
    }
    for (size_t i = 0; i < paths.size(); ++i)
      for (int t = 0; t < turns[i]; ++t) p.press(paths[i]);
  };
}

/// A keypad: one key per character, `key` naming the key of a character.
Enter keys(std::string key) {
  return [key = std::move(key)](Player& p, const Strings& code) {
    for (const auto& c : code) p.press(format(key, c));
  };
}

/// The code is the things to touch, in order.
Enter inOrder() {
  return [](Player& p, const Strings& code) {
    for (const auto& path : code) p.press(path);
  };
}

/// A counter shown by `display`, stepped by `up` and `down`, to the number code[0].
Enter counter(std::string display, std::string up, std::string down) {
  return [=](Player& p, const Strings& code) {
    std::smatch m;
    const std::string shown = p.shows(display);
    if (!std::regex_search(shown, m, std::regex("[0-9]+"))) p.fail(display + " shows no number");
    const int from = std::stoi(m[0]), to = std::stoi(code.at(0));
    for (int v = from; v < to; ++v) p.press(up);
    for (int v = from; v > to; --v) p.press(down);
  };
}

// --- reading clues ---------------------------------------------------------------------------------

Strings split(const std::string& s, const std::string& by) {
  Strings out;
  size_t from = 0;
  for (size_t at; (at = s.find(by, from)) != std::string::npos; from = at + by.size()) out.push_back(s.substr(from, at - from));
  out.push_back(s.substr(from));
  return out;
}

/// A number in words, one to nine; 0 for anything else.
int numberWord(const std::string& w) {
  static const Strings words{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  auto it = std::find(words.begin(), words.end(), w);
  return it == words.end() ? 0 : static_cast<int>(it - words.begin()) + 1;
}

/// The characters of a reading, one symbol each ("3265" -> 3, 2, 6, 5).
Strings characters(const std::string& s) {
  Strings out;
  for (char c : s)
    if (c != ' ') out.emplace_back(1, c);
  return out;
}

/// The single reading of a clue.
const std::string& one(const Readings& r, const std::string& key) { return r.at(key).at(0); }

// --- the locks -------------------------------------------------------------------------------------

/// prefix1 to prefixN, each followed by suffix ("LV7nu1" to "LV7nu4").
Strings numbered(const std::string& prefix, int n, const std::string& suffix = "") {
  Strings out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(i) + suffix);
  return out;
}

const std::vector<Walk>& walks() {
  static const std::vector<Walk> table = {
      {1,
       {{"level 1: the note and the safe",
         {"GOlv1fr8", "GOlv1fr9", "GOlv1fr10", "GOlv1fr1", "GOlv1fr13", "LV1asi2", "GOlv1fr14", "GOlv1fr15"},
         {{"note", {"LV1asi3"}, "the note unfolded: it reads ([0-9]+)", {"LV1asi3"}}},
         [](const Readings& r) { return characters(one(r, "note")); },
         {"GOlv1fr1", "GOlv1fr4", "GOlv1fr5", "seif"},
         keys("kalkulaator.nm{}"),
         "a brass key lying in the open safe"}}},
      {3,
       {{"level 3: the mirror and the computer",
         {"GOLV3fr2", "GOLV3fr7", "GOLV3fr8", "GOLV3fr1", "GOLV3fr13", "GOLV3fr14", "GOLV3fr1", "LV3asi5", "LV3asi3",
          "GOLV3fr10", "GOLV3fr11", "LV3asi3", "GOLV3fr11", "GOLV3fr12", "GOLV3fr1", "LV3asi2", "LV3asi4", "XGOLV3fr9",
          "LV3asi4", "down 193.1 166.1", "move 240 210", "move 300 270", "move 352.1 325.1", "up", "move 300 300"},
         {{"mirror", {}, "written on the glass in big letters: ([A-Z]+)", {"GOLV3fr1"}}},
         [](const Readings& r) { return characters(one(r, "mirror")); },
         {"XGOLV3fr7", "LV3arvuti"},
         wheels(numbered("LV3Num", 4), "shows the letter {}"),
         "ACCESS GRANTED"},
        {"level 3: the computer's answer and the code box",
         {},
         {{"computer", {}, "ACCESS GRANTED, and below it the code ([0-9]+)", {"GOLV3fr1"}}},
         [](const Readings& r) { return characters(one(r, "computer")); },
         {"XGOLV3fr15", "LV3kastike"},
         wheels(numbered("LV3nu", 4), "shows the digit {}"),
         "a key lying in the open box"}}},
      {5,
       {{"level 5: the burnt paper and the chest's dials",
         {"GOLV5fr9", "GOLV5fr10", "GOLV5fr1", "GOLV5fr7", "GOLV5fr8", "GOLV5fr1", "GOLV5fr13", "GOLV5fr14", "LV5asi3",
          "GOLV5fr15", "GOLV5fr16", "GOLV5fr17", "GOLV5fr1", "GOLV5fr12", "LV5asi2", "LV5valamine", "wait 40", "LV5valamine",
          "GOLV5fr1", "GOLV5fr3", "LV5asi5", "GOLV5fr4", "GOLV5fr1", "GOLV5fr11", "LV5asi4", "LV5tuld", "GOLV5fr1",
          "GOLV5fr5", "LV5asi4", "GOLV5fr6"},
         {{"paper", {}, "four signs in a row: ([^\\n]+)", {"GOLV5fr1"}}},
         [](const Readings& r) { return split(one(r, "paper"), ", "); },
         {"GOLV5fr3"},
         wheels(numbered("LV5Num", 4), "shows {}"),
         "the panel has slid open: a key lies in it"}}},
      {6,
       {{"level 6: the alarm clock and the bed's clock lock",
         {},
         {{"clock", {}, "its short hand points at the ([0-9]+), its long hand at the ([0-9]+)", {}}},
         // The lock's hands are told as its short hand (LV6seier1) and its long hand (LV6seier2).
         [](const Readings& r) { return r.at("clock"); },
         {"GOLV6fr3"},
         wheels({"LV6seier1", "LV6seier2"}, "points at the {}"),
         "the bed's open lid"}}},
      {7,
       {{"level 7: the note, the four places and the code box",
         {"GOLV7fr16", "LV7noor", "GOLV7fr1", "GOLV7fr13", "GOLV7fr14", "GOLV7fr1", "GOLV7fr18", "GOLV7fr19", "GOLV7fr1",
          "LV7asi5", "LV7asi3", "GOLV7fr5", "LV7asi3", "LV7vaasist", "GOLV7fr1", "GOLV7fr6", "LV7asi2", "GOLV7fr7",
          "GOLV7fr1"},
         {{"note", {"LV7asi4"}, "Read them in this order: ([^.]+)\\.", {"LV7asi4"}},
          {"in the painting", {"GOLV7fr15"}, "the painting — [^\\n]*?\\b([0-9])\\b", {"GOLV7fr1"}},
          {"on the wall below the painting", {"GOLV7fr15"}, "the wall below the painting: [^\\n]*?\\b([0-9])\\b", {"GOLV7fr1"}},
          {"on the right-hand lantern", {"GOLV7fr17"}, "the right paper lantern — [^\\n]*?\\b([0-9])\\b", {"GOLV7fr1"}},
          {"under the plate", {"GOLV7fr3", "GOLV7fr4"}, "where the plate stood: [^\\n]*?\\b([0-9])\\b", {"GOLV7fr1"}}},
         // The note names the places in the order their numbers are read.
         [](const Readings& r) {
           Strings code;
           for (const auto& place : split(one(r, "note"), ", ")) {
             auto it = r.find(place);
             if (it == r.end()) throw std::runtime_error("the note names a place nobody looked at: " + place);
             code.push_back(it->second.at(0));
           }
           return code;
         },
         {"GOLV7fr6", "GOLV7fr8", "LV7kastike"},
         wheels(numbered("LV7nu", 4), "shows the digit {}"),
         "a brass key lying in the open code box"}}},
      {8,
       {{"level 8: the lamp's light and the television's wheels",
         {"GOLV8fr6", "GOLV8fr7", "GOLV8fr1", "GOLV8fr14", "GOLV8fr15", "GOLV8fr1", "GOLV8fr4", "LV8asi3", "GOLV8fr5"},
         {{"light", {}, "lit up on the wall now: ([0-9 ]+)", {"GOLV8fr1"}}},
         [](const Readings& r) { return characters(one(r, "light")); },
         {"GOLV8fr13", "LV8kastike"},
         wheels(numbered("LV8nu", 3), "shows the digit {}"),
         "the television is on"},
        {"level 8: the big painting's tiles",
         {"GOLV8fr1"},
         {{"tiles", {"GOLV8fr16"}, "(the big painting cut into twelve square tiles[^\\n]*)", {}},
          {"turns", {}, "tiles ([0-9, and]+) (?:stand )?(upside down|a quarter turn clockwise|a quarter turn anticlockwise)", {}}},
         // Each touch turns a tile a quarter turn clockwise: upside down takes
         // two, a quarter clockwise three, a quarter anticlockwise one.
         [](const Readings& r) {
           if (one(r, "tiles").find("each touch turns a tile a quarter turn clockwise") == std::string::npos)
             throw std::runtime_error("the tiles do not say how a touch turns them");
           const std::map<std::string, int> touches{
               {"upside down", 2}, {"a quarter turn clockwise", 3}, {"a quarter turn anticlockwise", 1}};
           const Strings& t = r.at("turns");
           Strings code;
           for (size_t i = 0; i + 1 < t.size(); i += 2)
             for (const auto& n : all(t[i], "([0-9]+)"))
               for (int k = 0; k < touches.at(t[i + 1]); ++k) code.push_back("LV8pz" + n);
           return code;
         },
         {},
         inOrder(),
         "the safe in the wall, its door shut"},
        {"level 8: the television's screen and the safe's keypad",
         {},
         {{"screen", {"GOLV8fr1", "GOLV8fr13"}, "its screen shows the number ([0-9]+)", {"GOLV8fr1", "GOLV8fr16"}}},
         [](const Readings& r) { return characters(one(r, "screen")); },
         {"LV8seif"},
         keys("LV8kalkulaator.LV8nm{}"),
         "a television remote in the open safe"},
        {"level 8: the book and the remote's volume",
         {"GOLV8fr18", "GOLV8fr1"},
         {{"book", {"GOLV8fr8"}, "a remote control with its volume turned up to ([0-9]+)", {"GOLV8fr1"}}},
         [](const Readings& r) { return r.at("book"); },
         {"LV8asi4", "LV8asi2", "LV8asi2"},
         counter("LV8pult.LV8volume", "LV8pult.LV8volPlus", "LV8pult.LV8volMin"),
         "the fish tank, shattered"}}},
      {9,
       {{"level 9: the two papers and the cabinet's letter lock",
         {"GOLV9fr8", "GOLV9fr9", "GOLV9fr10", "GOLV9fr1", "GOLV9fr18", "GOLV9fr19", "LV9asi2", "GOLV9fr19", "LV9ese4",
          "GOLV9fr1", "GOLV9fr16", "GOLV9fr17", "LV9ese5", "GOLV9fr1"},
         {{"numbers", {"LV9asi4"}, "seven shapes in a row, numbered ([^\\n]+)", {"LV9asi4"}},
          {"letters", {"LV9asi5"}, "the same shapes, each with a letter: ([^\\n]+)", {"LV9asi5"}}},
         // Shape by number from one paper, letter by shape from the other.
         [](const Readings& r) {
           std::map<std::string, std::string> letter;
           Strings byShape = all(one(r, "letters"), "the (\\w+) ([A-Z])");
           for (size_t i = 0; i + 1 < byShape.size(); i += 2) letter[byShape[i]] = byShape[i + 1];
           Strings numbered = all(one(r, "numbers"), "([0-9]+) an? (\\w+)");
           Strings code;
           for (size_t i = 0; i + 1 < numbered.size(); i += 2) {
             if (numbered[i] != std::to_string(code.size() + 1)) throw std::runtime_error("the shapes are not numbered in turn");
             if (!letter.count(numbered[i + 1])) throw std::runtime_error("no letter for the " + numbered[i + 1]);
             code.push_back(letter.at(numbered[i + 1]));
           }
           return code;
         },
         {"GOLV9fr11", "LV9kastike"},
         wheels(numbered("LV9nu", 7), "shows the letter {}"),
         "a screwdriver on the cabinet's shelf"},
        {"level 9: the calendar, the three pictures and the code box",
         {"GOLV9fr1"},
         {{"calendar", {"GOLV9fr20"}, "scribbled in a corner: ([^\\n]+)", {"GOLV9fr1"}},
          {"pictures", {"GOLV9fr7"}, "three framed pictures, from left to right: ([^\\n]+)", {"GOLV9fr1"}}},
         // The calendar says to count the pictures, left to right.
         [](const Readings& r) {
           if (one(r, "calendar").find("count the pictures, left to right") == std::string::npos)
             throw std::runtime_error("the calendar says something else: " + one(r, "calendar"));
           Strings code;
           for (const auto& picture : split(one(r, "pictures"), "; ")) {
             int n = numberWord(picture.substr(0, picture.find(' ')));
             if (n == 0) throw std::runtime_error("no count in \"" + picture + "\"");
             code.push_back(std::to_string(n));
           }
           return code;
         },
         {"GOLV9fr3", "LV9kastike_2"},
         wheels(numbered("LV9nu", 3, "_2"), "shows the digit {}"),
         "an inner lid inside it"}}},
      {10,
       {{"level 10: the broken wall's colours and the four pillars",
         {"GOLV10fr5", "GOLV10fr6", "GOLV10fr1", "GOLV10fr7", "GOLV10fr8", "LV10asi2", "GOLV10fr8"},
         {{"wall", {}, "four colours are painted in a row: ([^\\n]+)", {"GOLV10fr1"}}},
         [](const Readings& r) { return split(one(r, "wall"), ", "); },
         {"GOLV10fr17"},
         wheels(numbered("LV10post", 4), "painted {}"),
         "a yellow eye sign lying in the hole"},
        {"level 10: the sarcophagus's carving and the picture tablets",
         {"GOLV10fr1"},
         {{"carving", {"GOLV10fr20"}, "carved on it: ([^\\n]+)", {}},
          {"tablets", {"LV10kastike"}, "(LV10tas[0-9]+) +a tablet showing (\\w+) ", {}}},
         // Light the pictures from one to nine: by the count each tablet shows.
         [](const Readings& r) {
           if (one(r, "carving") != "light the pictures from one to nine")
             throw std::runtime_error("the carving says something else: " + one(r, "carving"));
           std::map<int, std::string> byCount;
           const Strings& t = r.at("tablets");
           for (size_t i = 0; i + 1 < t.size(); i += 2) byCount[numberWord(t[i + 1])] = t[i];
           Strings code;
           for (int n = 1; n <= 9; ++n) {
             if (!byCount.count(n)) throw std::runtime_error("no tablet shows " + std::to_string(n));
             code.push_back(byCount.at(n));
           }
           return code;
         },
         {},
         inOrder(),
         "the sarcophagus open"}}},
      {11,
       {{"level 11: the tile panel",
         {"kankuLV11", "GOLV11fr27", "GOLV11fr28", "GOLV11fr1_3", "LV11asi4", "LV11asi2"},
         {{"tiles", {"GOLV11fr3"},
           "tile ([0-9]+) of the picture [^;]*; whenever you come close it starts ([^,]+), and each touch turns it a quarter "
           "turn to the right",
           {}}},
         // Each touch turns a tile a quarter to the right: upside down takes
         // two, a quarter to the left one, a quarter to the right three.
         [](const Readings& r) {
           const std::map<std::string, int> touches{
               {"upside down", 2}, {"turned a quarter to the left", 1}, {"turned a quarter to the right", 3}};
           const Strings& t = r.at("tiles");
           Strings code;
           for (size_t i = 0; i + 1 < t.size(); i += 2) {
             if (!touches.count(t[i + 1])) throw std::runtime_error("tile " + t[i] + " starts " + t[i + 1]);
             for (int k = 0; k < touches.at(t[i + 1]); ++k) code.push_back("LV11pz" + t[i]);
           }
           return code;
         },
         {},
         inOrder(),
         "a painting of a goat"},
        {"level 11: the torn note and the symbol box",
         {"kitseMaal", "GOLV11fr5", "GOLV11fr1", "LV11asi3", "LV11asi2", "GOLV11fr25", "GOLV11fr26", "LV11asi3", "LV11fire2",
          "GOLV11fr1_3", "GOLV11fr6", "GOLV11fr7", "LV11asi1", "GOLV11fr7", "GOLV11fr8", "LV11asi3", "GOLV11fr9", "GOLV11fr10",
          "GOLV11fr12", "GOLV11fr13_2", "GOLV11fr10_2", "GOLV11fr14_2", "LV11paber2", "GOLV11fr10_2", "GOLV11fr1_2",
          "GOLV11fr1", "GOLV11fr17", "GOLV11fr18", "GOLV11fr19_2", "LV11paber1"},
         {{"note", {"LV11asi5"}, "both halves laid together: '([^']+)'", {"LV11asi5"}}},
         [](const Readings& r) { return all(one(r, "note"), "\\b(an? \\w+)"); },
         {"GOLV11fr1_3", "GOLV11fr22"},
         wheels({"pdr1", "pdr2", "pdr3", "pdr4"}, "{}"),
         "a small key lying in the box"},
        {"level 11: the diary and the safe",
         {"GOLV11fr24", "GOLV11fr1_3", "LV11asi5", "LV11asi2"},
         {{"diary", {"LV11asi2.LV11leht"}, "'Safe: ([0-9 ]+)'", {}}},
         [](const Readings& r) { return characters(one(r, "diary")); },
         {"GOLV11fr6", "GOLV11fr8", "GOLV11fr10", "GOLV11fr14_2", "LV11kastike"},
         wheels(numbered("LV11nu", 4), "shows the digit {}"),
         "the door key lying in the open safe"}}},
      {12,
       {{"level 12: the cleaned picture and the carved stones",
         {"GOLV12fr9", "LV12lapp", "GOLV12fr1", "GOLV12fr5", "LV12asi1", "down 259 139", "move 300 180", "move 360 240",
          "move 418 298", "up", "move 400 300"},
         {{"picture", {}, "a painting of four beasts in a row, from left to right: ([^\\n]+)", {"GOLV12fr1"}}},
         // "a lion, a snake, another lion and a bird": one beast a stone.
         [](const Readings& r) {
           Strings code;
           for (auto beast : all(one(r, "picture"), "\\b((?:an?|another) \\w+)")) {
             if (beast.rfind("another ", 0) == 0) beast = "a " + beast.substr(8);
             code.push_back(beast);
           }
           return code;
         },
         {"GOLV12fr11"},
         wheels(numbered("LV12uhu", 4), "{}"),
         "a red gem lying on the stone plate"},
        {"level 12: the tapestry and the four lamps",
         {"GOLV12fr1"},
         {{"tapestry", {"GOLV12fr10"}, "four torches in a row; from left to right: ([^\\n]+)", {"GOLV12fr1"}}},
         // "the first dark, the second burning, ...": one lamp each, in turn.
         [](const Readings& r) { return all(one(r, "tapestry"), "the \\w+ (\\w+)"); },
         {"GOLV12fr15"},
         wheels(numbered("LV12tuli", 4), "{}"),
         "open, a small bronze key inside"},
        {"level 12: the chest's bottom and the three dials",
         {"GOLV12fr1"},
         {{"chest", {"GOLV12fr22", "GOLV12fr23"}, "scratched into its bottom, from left to right: ([^\\n]+)", {"GOLV12fr1"}}},
         [](const Readings& r) { return split(one(r, "chest"), ", "); },
         {"GOLV12fr19"},
         wheels(numbered("LV12mark", 3), "{}"),
         "a yellow gem in a hollow"}}},
  };
  return table;
}

class Clues : public ::testing::TestWithParam<Walk> {};

TEST_P(Clues, EachClueLeadsToItsLock) {
  const Walk& walk = GetParam();
  Player p(walk.level);
  for (const Lock& lock : walk.locks) {
    SCOPED_TRACE(lock.name);
    try {
      p.steps(lock.route);
      Readings seen;
      for (const Look& look : lock.clues) {
        p.steps(look.go);
        seen[look.key] = p.read(look.pattern);
        p.steps(look.back);
      }
      const Strings code = lock.derive(seen);
      ASSERT_FALSE(code.empty());
      p.steps(lock.approach);
      p.expectOpen(lock.opened);
      lock.enter(p, code);
      // The lock gives on the frame of the last touch or the next one.
      if (!p.isOpen()) p.step("wait 1");
      ASSERT_TRUE(p.isOpen()) << "the code from the clues does not open the lock\n" << p.screen();
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
  }
}

std::string walkName(const ::testing::TestParamInfo<Walk>& info) {
  return "Level" + std::string(info.param.level < 10 ? "0" : "") + std::to_string(info.param.level);
}

INSTANTIATE_TEST_SUITE_P(Rooms, Clues, ::testing::ValuesIn(walks()), walkName);

}  // namespace
