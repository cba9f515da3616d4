#pragma once
// The one way out to the terminal. Text from outside the player (the movie's
// names and texts, trace lines, server and store values, script lines,
// options) may hold bytes a terminal acts on; all of it is shown escaped, and
// only the player's own styling and screen clearing reach the terminal as
// codes.
#include <concepts>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// The text with every control a terminal could act on shown escaped: C0
/// controls other than newline and tab, DEL and ESC as "\x1b"; C1 controls
/// (U+0080 to U+009F) as "\u009b"; and every byte that is not part of valid
/// UTF-8 as "\xNN". Valid UTF-8 text passes unchanged.
std::string escapeControls(std::string_view text);

/// The text as one line: escapeControls, and newline and tab shown escaped too
/// ("\x0a", "\x09"). Messages that quote a path, an option or a script line
/// are made with it, so that each stays one line whatever the value holds.
std::string oneLine(std::string_view text);

/// Text with the player's own styling kept beside it, never inside it.
class StyledText {
 public:
  struct Run {
    size_t begin = 0, end = 0;
    std::string sgr;  // the style's parameters, such as "1;31"
    bool operator==(const Run&) const = default;
  };

  StyledText() = default;
  StyledText(std::string_view text) : text_(text) {}
  StyledText(const char* text) : text_(text) {}
  StyledText(const std::string& text) : text_(text) {}

  StyledText& operator<<(std::string_view s) {
    text_ += s;
    return *this;
  }
  StyledText& operator<<(const char* s) { return *this << std::string_view(s); }
  StyledText& operator<<(const std::string& s) { return *this << std::string_view(s); }
  StyledText& operator<<(char c) {
    text_ += c;
    return *this;
  }
  template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>)
  StyledText& operator<<(T n) {
    return *this << std::to_string(n);
  }
  StyledText& operator<<(const StyledText& s);

  /// `text` in the style `sgr`.
  static StyledText styled(std::string_view text, std::string_view sgr);

  const std::string& plain() const { return text_; }
  const std::vector<Run>& runs() const { return runs_; }
  bool empty() const { return text_.empty(); }
  bool operator==(const StyledText&) const = default;

 private:
  std::string text_;
  std::vector<Run> runs_;
};

/// A terminal on an output stream. Everything written is escaped
/// (escapeControls); styles become colour codes only when colour is on.
class Terminal {
 public:
  Terminal(std::ostream& out, bool colour) : out_(out), colour_(colour) {}

  Terminal& operator<<(const StyledText& text);
  Terminal& operator<<(std::string_view text);
  Terminal& operator<<(const std::string& text) { return *this << std::string_view(text); }
  Terminal& operator<<(const char* text) { return *this << std::string_view(text); }
  /// Clears the terminal and puts the cursor at its top left.
  void clearScreen();
  void flush();

  /// What writing `text` puts out.
  static std::string format(const StyledText& text, bool colour);

 private:
  std::ostream& out_;
  bool colour_;
};

}  // namespace app
