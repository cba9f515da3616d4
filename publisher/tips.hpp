#pragma once
// tips: the hint button. It shows the player's hint credits and, when
// pressed, a dialog with the walk-through of the level being played: the
// first look at a level's walk-through costs one credit, later looks are
// free. A player without credits is offered three credits once for rating
// the game, when the publisher's server has switched the offer on. Shown only
// on "zh-CN" and "zh-TW" devices. Credits and paid levels live in the
// publisher store.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/events.hpp"

namespace publisher {

class helpbox;

class tips : public rt::MovieClip {
 public:
  tips();
  ~tips() override;

  rt::SimpleButton* helpbtn = nullptr;
  /// Always shows "×" followed by tipscount.
  rt::TextField* helptxt = nullptr;
  /// The open dialog, or null.
  std::shared_ptr<helpbox> showmc;
  /// Kind of the dialog being built: 1 the rate offer, 0 a hint text.
  int showmctype = 0;
  /// Hint credits; mirrors the store's tipscount.
  int tipscount = 0;
  /// Paid levels, "|3|1|"; mirrors the store's levelpassed.
  std::string levelpassstr;
  /// The walk-throughs; index = level number − 1.
  std::vector<std::string> cntxtarr;
  std::string tittlestr;
  std::string contentstr;

  /// Click on helpbtn (also called with no event by onrate).
  void onhelp(rt::MouseEvent* e = nullptr);
  void onhelp(rt::MouseEvent& e) { onhelp(&e); }
  /// Click on the dialog's rate button.
  void onrate(rt::MouseEvent& e);
  /// Click on the dialog's close button (also called with no event by onrate).
  void oncloseshow(rt::MouseEvent* e = nullptr);
  void oncloseshow(rt::MouseEvent& e) { oncloseshow(&e); }

  /// The twelve walk-throughs, level 1 first.
  static const std::array<const char*, 12>& walkThroughs();
};

}  // namespace publisher
