#pragma once
// helpbox: the hint button's dialog. Its authored symbol holds a title, a body
// text, a rate button (shown only for the rate offer) and a close button.
#include <string>

#include "platform/display.hpp"

namespace publisher {

/// The character format applied to a text field's whole text; unset
/// settings keep the authored ones.
struct TextFormat {
  double size = 0;      // 0: unset
  std::string align;    // "left", "center", "right"; empty: unset
};

class helpbox : public rt::MovieClip {
 public:
  /// `type` 0 builds a hint text; any other value the rate offer.
  helpbox(const std::string& title, const std::string& content, int type);

  rt::TextField* titletxt = nullptr;
  rt::TextField* contenttxt = nullptr;
  rt::MovieClip* ratebtn = nullptr;
  rt::SimpleButton* closebtn = nullptr;

  /// The format applied to the whole text of contenttxt.
  TextFormat contentFormat;
};

}  // namespace publisher
