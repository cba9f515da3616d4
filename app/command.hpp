#pragma once
// The player's commands, typed at the prompt or read from a script, one per
// line; '#' starts a comment.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

/// A check of a script: it takes no time and looks at the game now, or at
/// what happened since the last command that acted.
struct Expect {
  enum class What {
    Label,     // expect label L
    Frame,     // expect frame N
    Slot,      // expect slot S F
    Selected,  // expect selected S | none   (number 0 stands for none)
    Visible,   // expect visible NAME
    Hidden,    // expect hidden NAME
    Store,     // expect store STORE KEY VALUE
    Heard,     // expect heard SOUND
    Trace,     // expect trace TEXT
    Opened,    // expect opened TEXT
  };
  What what = What::Label;
  std::string text;   // label, name, store, sound, trace or address text
  std::string key;    // store key
  std::string value;  // store value, as the value's text
  int number = 0;     // frame, slot
  int frame = 0;      // slot frame
};

struct Command {
  enum class Kind {
    Touch,       // touch NAME | touch PARENT.CHILD | touch N | N
    Wait,        // wait [N]
    Down,        // down X Y
    Move,        // move X Y
    Up,          // up
    Out,         // out
    Over,        // over
    Deactivate,  // deactivate
    Activate,    // activate
    Look,        // look
    Help,        // help
    Quit,        // quit
    Expect,      // expect ...
  };
  Kind kind = Kind::Look;
  std::string target;   // touch by name or dotted path
  int number = 0;       // touch by screen number (target empty)
  int frames = 1;       // wait
  double x = 0, y = 0;  // down, move
  Expect expect;
  std::string text;  // the command as written, without comment and outer blanks

  /// Whether the command acts on the game (everything but look, help, quit
  /// and expect lines); what happened is counted from the last such command.
  bool acts() const;
};

struct ParseError {
  std::string message;
};

/// Parses one line: nothing for blank and comment lines, a command, or an
/// error naming what is wrong.
std::variant<std::monostate, Command, ParseError> parseLine(std::string_view line);

struct ScriptLine {
  int line = 0;
  Command command;
};

struct Script {
  std::string file;  // as given on the command line
  std::vector<ScriptLine> lines;
};

/// Parses a whole script; the first bad line gives "FILE:LINE: message".
std::variant<Script, ParseError> parseScript(const std::string& file, std::string_view text);

/// What a script's header asks of the player. The header is the script's
/// leading run of comment and blank lines; of it the player reads
///   # options: --device phone-zh-CN ...   more options, given before the
///                                         command line's (which win)
///   # store: STORE KEY NUMBER             a store value left by an earlier
///                                         run, written before the game starts
/// and leaves every other comment (the test runner's own lines among them).
struct ScriptHeader {
  std::vector<std::string> options;
  struct StoreValue {
    std::string store, key;
    int value = 0;
  };
  std::vector<StoreValue> stores;
};

/// Options a script's header may give: how the device and the ad network
/// look, and how much the run prints; never where data goes, what is read
/// or what is opened.
inline constexpr const char* kHeaderOptions[] = {"--device", "--language", "--os",    "--resolution",
                                                 "--arch",   "--ads",      "--trace", "--verbose"};
/// At most this many header lines of each kind are read.
inline constexpr size_t kHeaderLineLimit = 64;

/// Reads a script's header; a bad header line gives "FILE:LINE: message".
std::variant<ScriptHeader, ParseError> parseScriptHeader(const std::string& file, std::string_view text);

/// The commands, as `help` shows them, on a stage of the given size (the
/// game's is 800 × 480).
std::string commandHelp(double stageWidth = 800, double stageHeight = 480);

}  // namespace app
