#pragma once
// The checks that the settings of a more-games reply pass before the game
// applies or stores them, and that the stored ones pass again at start-up.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace publisher {

/// A numeric field of the reply as an int: the text's number truncated, 0
/// for a missing field or text that is no number; nothing for a number
/// outside the 32-bit range, which is never wrapped.
std::optional<int> replyInt(const std::vector<std::string>& fields, size_t index);

/// Whether the main menu's Play and Levels buttons (playBut, levButton),
/// moved down by `offset` from where the movie places them, stay whole on the
/// stage. A button the movie does not place sets no bound.
bool menuOffsetFits(int offset);

/// An ad unit field of the reply as it is stored: its text, bytes that are
/// not UTF-8 replaced; nothing for a unit of more than `most` bytes, as sent
/// or as stored.
std::optional<std::string> replyUnit(const std::string& field, size_t most);

}  // namespace publisher
