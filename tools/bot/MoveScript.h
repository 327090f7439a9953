#pragma once
// MoveScript: a move list of the solver as the program plays it. A list of turns, shifts and
// drops goes to `tarnwick --moves` as it is; one that presses item buttons ("I3") becomes a
// `--script`: a "move" line per move and a "tap" on the item's button, which the script runner,
// like the moves, plays only once the board waits for the player.

#include <functional>
#include <string>

namespace bot {

// True when the list presses an item button.
bool usesItems(const std::string& moves);

// The script of `moves`, one command a line; `buttonOf(id)` names item id's button. Empty for
// a word that is neither a move nor an item of 1..10.
std::string scriptOf(const std::string& moves, const std::function<std::string(int)>& buttonOf);

}  // namespace bot
