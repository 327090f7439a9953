#pragma once
// BotLevels: the campaign levels and puzzles as the bot plays them: the round's setup for a
// seed, the level's starting board and how many pieces the bot may spend on it.
//
// The levels are read once from the model store (the shipped, enciphered model files of the
// content folder) and copied into plain values, so the solver's threads share them without
// touching the store again. So are the support items a new player can press on the campaign's
// item bar: the new-player record's counts of the items on its bar, and the buttons' names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/Round.h"
#include "board/StoredBoard.h"

namespace bot {

enum class LevelKind { Campaign, Puzzle };

// How many of each support item, by id (index 0 unused).
using ItemCounts = std::array<int, board::Round::kGemKinds + 1>;
int totalItems(const ItemCounts& items);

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
    // Puzzles have no item bar.
    bool hasItems() const { return kind == LevelKind::Campaign; }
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

    // What a new player can press on the item bar of a round with items: the owned count of
    // each item on the bar (0 for the rest).
    const ItemCounts& newPlayerItems() const { return newPlayerItems_; }
    // The items `level` lets the bot spend: newPlayerItems() where the level has an item bar.
    ItemCounts itemsFor(const BotLevel& level) const;
    // The name of item `id`'s button on the bar (its picture's name, as a script taps it).
    std::string itemButton(int id) const;

private:
    std::vector<BotLevel> levels_;
    ItemCounts newPlayerItems_{};
    std::array<std::string, board::Round::kGemKinds + 1> itemButtons_;
};

}  // namespace bot
