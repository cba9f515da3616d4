#pragma once
// gameconfig: the configuration statics shared by the shell, the levels and the
// publisher services, and the publisher store "zelkomir" (hint credits, paid
// hints, the rating flag and the overrides sent by the more-games server).
#include <memory>
#include <optional>
#include <string>

#include "platform/store.hpp"

namespace publisher {

class gameconfig {
 public:
  gameconfig() = delete;

  /// The device's language code; the hint button shows only for "zh-CN" and "zh-TW".
  static std::string languagestr;
  /// Number of the level being played (0 until a level is installed; never reset on leaving).
  static int levelnum;
  /// Switch of the hint button's rate offer (0 off); set from the server reply, never stored.
  static int rateconfig;
  /// Vertical offset added to the main menu's Play and level-select buttons.
  static int Ad_y;
  /// The publisher store "zelkomir".
  static std::shared_ptr<rt::SharedObject> shareobjstatic;
  /// The game's App Store identifier and Android package identifier.
  static std::string appcodestr;
  static std::string playcodestr;
  /// "IOS" selects the App Store forms; anything else the Android ones.
  static std::string OsType;
  /// Banner unit, first-choice and alternate full-screen units. The first two
  /// may be replaced by stored server values, which can be absent.
  static std::optional<std::string> Ad_ID;
  static std::optional<std::string> IAd_ID;
  static std::string IMov_ID;

  /// Reads the device language and opens the publisher store; runs once
  /// (again after resetStatics). ConfigUpdate and the other first users call it.
  static void setUp();
  /// Applies the overrides an earlier run stored from the server reply and
  /// traces the values in effect.
  static void ConfigUpdate();

  /// The store's name.
  static constexpr const char* storeName = "zelkomir";

 private:
  friend void resetStatics();
  static bool setUp_;
};

/// Gives every static of gameconfig, CG and Admobad its start value, with the
/// current settings; when a runtime is current, gameconfig is set up on it.
void resetStatics();

/// The publisher store's entries as the game reads them. A value of another
/// type than the entry holds counts as absent, with a trace line: text for
/// levelpassed, Ad_ID and IAd_ID; a number in the int range (truncated) for
/// tipscount and Ad_y; true for hasrate.
std::optional<std::string> storedText(const char* key);
std::optional<int> storedWhole(const char* key);
bool storedTrue(const char* key);

/// An identifier as the trace output shows it ("null" when absent).
inline std::string idText(const std::optional<std::string>& id) { return id ? *id : "null"; }

}  // namespace publisher
