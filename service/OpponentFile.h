#pragma once
// OpponentFile: the computer opponents --seed-opponents adds, read from the JSON file beside
// the program (tarnwick-service-opponents.json, made from service/opponents.json).
//
// The file is {"opponents": [{"id", "name", "score"}, ...]}; "score" is the result of a real
// headless battle round of the game, recorded with the command in the file's "recorded_with".

#include <optional>
#include <string>
#include <vector>

#include "service/GameService.h"

namespace service {

// The opponents, or nothing (with `error` set) when the file is missing or malformed.
std::optional<std::vector<SeedOpponent>> loadOpponents(const std::string& path, std::string& error);

// The opponents file next to the running program.
std::string opponentFileBesideProgram();

}  // namespace service
