/*
 * Turns typed lines and script files into Command values. parseLine strips a comment, trims, and
 * passes what is left to parseCommand. parseCommand reads blank-separated words with Words and
 * reports bad input by throwing Fail, which parseLine turns into a ParseError, so no Fail leaves
 * the file. parseScript runs each line through parseLine and prefixes the first error with file
 * and line number. parseScriptHeader reads the leading comment lines for options and store values,
 * and commandHelp builds the help text with the stage size filled in.
 */
#include "app/command.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/value.hpp"

namespace app {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

/// The line without its comment: '#' at the start or after a blank starts
/// one, so texts such as "a|b#1#20" stay whole.
std::string_view stripComment(std::string_view s) {
  // A '#' inside a word is kept, so "touch a # note" is cut to "touch a " while "touch a#b" stays
  // whole; the caller's trim removes the blank left before the cut.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || isBlank(s[i - 1]))) return s.substr(0, i);
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

/// Reads blank-separated words; the rest of the line can be taken whole.
class Words {
 public:
  // Keeps a view, not a copy, so the text must stay alive while words are read; the words it hands
  // out are views into it too.
  explicit Words(std::string_view s) : s_(s) {}
  // Skips blanks, then takes characters up to the next blank; once only blanks remain it returns
  // nothing, which need() turns into a "missing" error.
  std::optional<std::string_view> next() {
    skip();
    if (pos_ >= s_.size()) return std::nullopt;
    size_t start = pos_;
    while (pos_ < s_.size() && !isBlank(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  // Inner blanks are kept, so a store value such as "a b" arrives whole; moving to the end makes
  // any later next() find nothing.
  std::string_view rest() {
    skip();
    auto r = trim(s_.substr(pos_));
    pos_ = s_.size();
    return r;
  }
  bool done() {
    skip();
    return pos_ >= s_.size();
  }

 private:
  void skip() {
    while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
  }
  std::string_view s_;
  size_t pos_ = 0;
};

// The whole string must be consumed: "12" gives 12, while "12x", " 12" and "+12" give nothing;
// "-3" parses and is left to the caller's range check.
std::optional<long long> toInteger(std::string_view s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> toReal(std::string_view s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan"; isfinite turns those away, and values too large for a
  // double fail through ec.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

/// An instance name, or names joined by dots.
bool isPath(std::string_view s) {
  // Dots only separate names: "a.b" passes, while ".a", "a." and "a..b" fail. An all-digit word
  // passes too, so callers test isDigits first.
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  char prev = 0;
  for (char c : s) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '.';
    if (!ok || (c == '.' && prev == '.')) return false;
    prev = c;
  }
  return true;
}

bool isDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

struct Fail {
  std::string message;
};

// With max 99, "0" and "100" throw and "7" gives 7; the default max keeps every result within int,
// so the cast cannot overflow.
int positive(std::string_view w, const char* what, long long max = 1000000) {
  auto v = toInteger(w);
  if (!v || *v < 1 || *v > max)
    throw Fail{std::string(what) + " must be a whole number from 1 to " + std::to_string(max) + ", not \"" +
               std::string(w) + "\""};
  return static_cast<int>(*v);
}

std::string_view need(Words& w, const char* what) {
  auto t = w.next();
  if (!t) throw Fail{std::string("missing ") + what};
  return *t;
}

// Any leftover word is an error, so "up now" is rejected rather than ignored.
void end(Words& w, const std::string& cmd) {
  if (auto t = w.next()) throw Fail{cmd + ": unexpected \"" + std::string(*t) + "\""};
}

std::string_view needPath(Words& w, const char* what) {
  auto t = need(w, what);
  if (!isPath(t)) throw Fail{"\"" + std::string(t) + "\" is no instance name"};
  return t;
}

// Used where the last part may hold blanks; an empty remainder is an error, never an empty text.
std::string needRest(Words& w, const char* what) {
  auto r = w.rest();
  if (r.empty()) throw Fail{std::string("missing ") + what};
  return std::string(r);
}

// Each branch takes its words and then calls end, except store, trace and opened, which take the
// rest of the line as their last part.
Expect parseExpect(Words& w) {
  Expect e;
  auto what = need(w, "what to expect (label, frame, slot, selected, visible, hidden, store, heard, trace, opened)");
  if (what == "label") {
    e.what = Expect::What::Label;
    e.text = need(w, "the label");
    end(w, "expect label");
  } else if (what == "frame") {
    e.what = Expect::What::Frame;
    e.number = positive(need(w, "the frame number"), "the frame");
    end(w, "expect frame");
  } else if (what == "slot") {
    e.what = Expect::What::Slot;
    e.number = positive(need(w, "the slot number"), "the slot", 99);
    e.frame = positive(need(w, "the slot's frame"), "the slot's frame");
    end(w, "expect slot");
  } else if (what == "selected") {
    e.what = Expect::What::Selected;
    auto s = need(w, "the selected slot or none");
    // positive never returns 0, so "none" cannot clash with a real slot.
    e.number = s == "none" ? 0 : positive(s, "the selected slot", 99);
    end(w, "expect selected");
  } else if (what == "visible" || what == "hidden") {
    e.what = what == "visible" ? Expect::What::Visible : Expect::What::Hidden;
    e.text = needPath(w, "the instance name");
    end(w, "expect " + std::string(what));
  } else if (what == "store") {
    e.what = Expect::What::Store;
    e.text = need(w, "the store name");
    e.key = need(w, "the key");
    e.value = needRest(w, "the value");
  } else if (what == "heard") {
    e.what = Expect::What::Heard;
    e.text = need(w, "the sound class");
    end(w, "expect heard");
  } else if (what == "trace") {
    e.what = Expect::What::Trace;
    e.text = needRest(w, "the trace text");
  } else if (what == "opened") {
    e.what = Expect::What::Opened;
    e.text = needRest(w, "the address text");
  } else {
    throw Fail{"unknown expectation \"" + std::string(what) + "\""};
  }
  return e;
}

Command parseCommand(std::string_view line) {
  Words w(line);
  Command c;
  c.text = std::string(line);
  // parseLine only passes non-empty trimmed text, so a first word always exists here.
  auto word = *w.next();
  // For commands that take no words: sets the kind, rejects any trailing word and returns a copy
  // of c.
  auto simple = [&](Command::Kind k) {
    c.kind = k;
    end(w, std::string(word));
    return c;
  };
  // A bare number such as "3" is read as "touch 3"; it is tested before the keywords.
  if (isDigits(word)) {
    c.kind = Command::Kind::Touch;
    c.number = positive(word, "the screen number");
    end(w, std::string(word));
    return c;
  }
  if (word == "touch") {
    c.kind = Command::Kind::Touch;
    auto t = need(w, "what to touch (an instance name or a number from the screen)");
    // Digits are tested first because an all-digit word also passes isPath.
    if (isDigits(t))
      c.number = positive(t, "the screen number");
    else if (isPath(t))
      c.target = t;
    else
      throw Fail{"\"" + std::string(t) + "\" is no instance name"};
    end(w, "touch");
    return c;
  }
  if (word == "wait") {
    c.kind = Command::Kind::Wait;
    // Without a count, frames keeps its default of 1; unlike positive, this range allows 0, so
    // "wait 0" is valid.
    if (auto n = w.next()) {
      auto v = toInteger(*n);
      if (!v || *v < 0 || *v > 1000000)
        throw Fail{"the number of frames must be a whole number from 0 to 1000000, not \"" + std::string(*n) + "\""};
      c.frames = static_cast<int>(*v);
    }
    end(w, "wait");
    return c;
  }
  if (word == "down" || word == "move") {
    c.kind = word == "down" ? Command::Kind::Down : Command::Kind::Move;
    // X is read before Y, so "down 10" fails on the missing Y and "down a 5" fails on "a".
    for (double* d : {&c.x, &c.y}) {
      auto t = need(w, "the stage coordinates X Y");
      auto v = toReal(t);
      if (!v) throw Fail{"\"" + std::string(t) + "\" is no coordinate"};
      *d = *v;
    }
    end(w, std::string(word));
    return c;
  }
  if (word == "up") return simple(Command::Kind::Up);
  if (word == "out") return simple(Command::Kind::Out);
  if (word == "over") return simple(Command::Kind::Over);
  if (word == "deactivate") return simple(Command::Kind::Deactivate);
  if (word == "activate") return simple(Command::Kind::Activate);
  if (word == "look") return simple(Command::Kind::Look);
  if (word == "help") return simple(Command::Kind::Help);
  if (word == "quit") return simple(Command::Kind::Quit);
  if (word == "expect") {
    c.kind = Command::Kind::Expect;
    c.expect = parseExpect(w);
    return c;
  }
  throw Fail{"unknown command \"" + std::string(word) + "\" (try help)"};
}

}  // namespace

// Any kind not listed here falls to default and counts as acting.
bool Command::acts() const {
  switch (kind) {
    case Kind::Look:
    case Kind::Help:
    case Kind::Quit:
    case Kind::Expect:
      return false;
    default:
      return true;
  }
}

std::variant<std::monostate, Command, ParseError> parseLine(std::string_view line) {
  // The comment is stripped before trimming, so "  # note" and "" both become empty and yield
  // monostate.
  auto body = trim(stripComment(line));
  if (body.empty()) return std::monostate{};
  try {
    return parseCommand(body);
  } catch (const Fail& f) {
    return ParseError{f.message};
  }
}

namespace {

/// The first line of `text`, taken off it.
std::string_view takeLine(std::string_view& text) {
  // A last line without '\n' is returned whole and leaves text empty; a trailing '\n' also leaves
  // text empty, so "a\nb\n" yields two lines, not three.
  size_t nl = text.find('\n');
  std::string_view line = text.substr(0, nl);
  text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
  return line;
}

}  // namespace

std::variant<Script, ParseError> parseScript(const std::string& file, std::string_view text) {
  Script s;
  s.file = file;
  // n counts every line, blank and comment ones too, so error positions match the file.
  for (int n = 1; !text.empty(); ++n) {
    auto r = parseLine(takeLine(text));
    if (auto* e = std::get_if<ParseError>(&r)) return ParseError{file + ":" + std::to_string(n) + ": " + e->message};
    if (auto* c = std::get_if<Command>(&r)) s.lines.push_back(ScriptLine{n, std::move(*c)});
  }
  return s;
}

namespace {

/// The text after "# KEY:" on a comment line, or nothing.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view key) {
  // Only space, tab and carriage return are blanks here, so a Windows line ending is dropped.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  auto trim = [&](std::string_view v) {
    while (!v.empty() && blank(v.front())) v.remove_prefix(1);
    while (!v.empty() && blank(v.back())) v.remove_suffix(1);
    return v;
  };
  line = trim(line);
  if (line.empty() || line.front() != '#') return std::nullopt;
  line = trim(line.substr(1));
  // The key must be followed directly by ':': "# options: x" matches, while "# options : x" and "#
  // optionsx" do not.
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') return std::nullopt;
  return trim(line.substr(key.size() + 1));
}

// Runs of spaces or tabs produce no empty words.
std::vector<std::string> words(std::string_view v) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    size_t start = i;
    while (i < v.size() && v[i] != ' ' && v[i] != '\t') ++i;
    if (i > start) out.emplace_back(v.substr(start, i - start));
  }
  return out;
}

// One to 64 characters, each a letter, digit or underscore.
bool plainName(const std::string& s) {
  return !s.empty() && s.size() <= 64 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

}  // namespace

std::variant<ScriptHeader, ParseError> parseScriptHeader(const std::string& file, std::string_view text) {
  ScriptHeader h;
  for (int n = 1; !text.empty(); ++n) {
    std::string_view line = takeLine(text);
    auto r = parseLine(line);
    // An unreadable line ends the header too, because it parses to a ParseError rather than
    // monostate.
    if (!std::holds_alternative<std::monostate>(r)) break;  // the first command ends the header
    auto fail = [&](const std::string& m) { return ParseError{file + ":" + std::to_string(n) + ": " + m}; };
    if (auto v = headerValue(line, "options")) {
      // The whole line is rejected, because words() does no quoting.
      if (v->find_first_of("\"'\\") != std::string_view::npos)
        return fail("# options: quotes and backslashes are not read here");
      for (auto& w : words(*v)) {
        // Checked before each push, so kHeaderLineLimit caps words across all options lines
        // together.
        if (h.options.size() >= kHeaderLineLimit) return fail("# options: too many words");
        // "--device=phone" gives "--device"; a word without '=' is its own name.
        std::string name = w.substr(0, w.find('='));
        bool allowed = std::find_if(std::begin(kHeaderOptions), std::end(kHeaderOptions),
                                    [&](const char* o) { return name == o; }) != std::end(kHeaderOptions);
        // Only words starting with "--" are checked, so a value such as phone-zh-CN after --device
        // passes.
        if (w.rfind("--", 0) == 0 && !allowed)
          return fail("# options: " + name + " is given on the command line only, not in a script");
        h.options.push_back(std::move(w));
      }
    } else if (auto v = headerValue(line, "store")) {
      auto ws = words(*v);
      // This limit counts store lines, one value each.
      if (h.stores.size() >= kHeaderLineLimit) return fail("# store: too many store lines");
      int value = 0;
      bool number = false;
      if (ws.size() == 3) {
        // The third word is read into an int; overflow or trailing characters leave number false.
        auto [p, ec] = std::from_chars(ws[2].data(), ws[2].data() + ws[2].size(), value);
        number = ec == std::errc() && p == ws[2].data() + ws[2].size();
      }
      if (ws.size() != 3 || !plainName(ws[0]) || !plainName(ws[1]) || !number)
        return fail("# store: expected STORE KEY NUMBER (names of letters, digits and _; a whole number), as in "
                    "\"# store: zozarede levelsUnlocked 5\"");
      h.stores.push_back(ScriptHeader::StoreValue{ws[0], ws[1], value});
    }
  }
  return h;
}

// The stage size is written with numberToString and spliced between the raw-string parts of the
// text.
std::string commandHelp(double stageWidth, double stageHeight) {
  auto size = [](double d) { return rt::numberToString(d); };
  return R"(Commands (one per line, # starts a comment):
  touch NAME | touch PARENT.CHILD | touch N | N   touch an instance by name or by its number on the screen
  wait [N]                  let N frames pass (1 by default)
  down X Y | move X Y       press or move the pointer at stage coordinates: the stage is )" +
         size(stageWidth) + " × " + size(stageHeight) + R"(,
                            from (0, 0) at its top left; X goes right, Y down
  up | out | over           release the pointer; the pointer leaves or comes back over the stage
  deactivate | activate     the app leaves or comes back to the foreground
  look                      show the screen again
  help                      this text
  quit                      leave (progress is kept)
Items: what you pick up goes to the inventory bar. Touch an item there to select it (the screen marks it
"<< selected"; touch it again to deselect it), then touch where it goes. With one selected, touch another item in
the bar to combine the two, where they go together (where they do not, that one is selected instead).
Checks (mostly for scripts):
  expect label L            expect frame N            expect slot S F       expect selected S|none
  expect visible NAME       expect hidden NAME        expect store STORE KEY VALUE
  expect heard SOUND        expect trace TEXT         expect opened TEXT
)";
}

}  // namespace app
