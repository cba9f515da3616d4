#pragma once
// moregame: the more-games strip. It asks the publisher's server for the list
// of the publisher's other games as soon as it is created; the same reply
// carries three settings for this game (the rate offer's switch, the main
// menu's vertical offset and two ad units). When the reply arrives it draws a
// row of tiles, each an icon with the game's name, centred on the design stage
// and kept at one screen pixel per design pixel on tablets.
//
// The reply: five "#"-separated fields — the game list, the rate switch, the
// offset, the banner unit and the full-screen unit ("noad" keeps the built-in
// unit). The list is "|"-separated in three runs of equal length: the names,
// then the store codes, then the icon names.
#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/http.hpp"

namespace publisher {

class moregame : public rt::MovieClip {
 public:
  /// Width and height of the design stage (800 × 480).
  moregame(double _w, double _h);
  ~moregame() override;

  /// The request's address.
  std::string AdUrl;
  /// The list part of the reply.
  std::string Ad_List;
  /// The items of the list.
  std::vector<std::string> txtArray;
  double stage_Width = 0;
  double stage_Height = 0;

  void completeHandler(rt::Event& e);
  /// The request failed (no server there, a refusal, a time-out): a trace
  /// line says why, and the strip stays empty.
  void errorHandler(rt::Event& e);

  /// The strip's background once drawn, or null.
  rt::Sprite* background() const { return background_; }
  /// Cell width and background height of the strip.
  static constexpr double cellWidth = 80;
  static constexpr double stripHeight = 100;

  /// The server's address as requests use it: the setting with "http://"
  /// added when it names no scheme, and without a trailing "/"; "" when unset.
  static std::string serverAddress();

 private:
  void LoadList();
  void FillSquare(double w, double h);
  void LoadTxt(const std::string& name, const std::string& text, double left);

  std::unique_ptr<rt::URLLoader> loader_;
  rt::Sprite* background_ = nullptr;
};

}  // namespace publisher
