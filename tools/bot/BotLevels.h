#pragma once
// BotLevels: the campaign levels and puzzles as the bot plays them: the round's setup for a
// seed, the level's starting board and how many pieces the bot may spend on it.
//
// The levels are read once from the model store (the shipped, enciphered model files of the
// content folder) and copied into plain values, so the solver's threads share them without
// touching the store again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/Round.h"
#include "board/StoredBoard.h"

namespace bot {

enum class LevelKind { Campaign, Puzzle };

struct BotLevel {
    LevelKind kind = LevelKind::Campaign;
    int id = 0;
    std::string name;
    board::LevelTargets targets;
    std::optional<board::StoredBoard> board;
    // The turn limit when the level has one; a clock of S seconds allows S / 2 pieces (the
    // round model has no clock); otherwise kDefaultPieces.
    int pieceBudget = 0;
    bool timed = false;
    bool unlimited = false;  // neither turns nor a clock

    static constexpr int kDefaultPieces = 80;

    kGameMode mode() const {
        return kind == LevelKind::Campaign ? kGameModeCampaign : kGameModePuzzle;
    }
    // "campaign 3" / "puzzle 12".
    std::string label() const;
    // A started round for the seed, as the play screen starts it (no tutorial).
    board::Round startRound(uint32_t seed) const;
};

class BotLevels {
public:
    // Reads the model files from `modelsFolder` (the content's "encrypted" folder); empty
    // with a message in `error` when no level loads.
    static std::optional<BotLevels> load(const std::string& modelsFolder, std::string& error);
    // The models folder of the content beside the program or in TARNWICK_CONTENT_DIR; "" when
    // there is none.
    static std::string defaultModelsFolder();

    const BotLevel* find(LevelKind kind, int id) const;
    // Campaign levels in id order, then the puzzles in file order.
    const std::vector<BotLevel>& all() const { return levels_; }

private:
    std::vector<BotLevel> levels_;
};

}  // namespace bot
