#pragma once
// PuzzlesModel: one puzzle of the puzzles screen or one campaign level: its starting board, its
// targets and, for puzzles, the gem price that unlocks it.
//
// The board is kept as the file has it: rows from the top row down, each row left to right,
// one stored cell per column (lock level x 100 + stone kind, 0 for an empty cell). Rows may be
// short or missing; laying the board out, and ignoring what does not fit, is the play screen's
// job. The location id is not in the file: the campaign map screen sets it to the map that
// lists the level.

#include <cstdint>
#include <string>
#include <vector>

#include "data/MaskingOffset.h"
#include "data/OffsetNumber.h"
#include "data/TargetModel.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class PuzzlesModel : public engine::Ref {
public:
    using Board = std::vector<std::vector<int32_t>>;
    using Targets = std::vector<engine::RefPtr<TargetModel>>;

    // One entry of "PuzzlesModeModel.json" or "CampaignModeModel.json"; null when `dictionary`
    // is not a dictionary. Targets that are not objects are left out; a board row that is not
    // an array is an empty row and a cell that is not an integer is an empty cell.
    static engine::RefPtr<PuzzlesModel> createFromDictionary(const engine::Value& dictionary);
    // The file form: "id", "unlock", "name", "description", "targets", "map" (the location id
    // is not written: it is not part of the file).
    engine::Value createDictionary() const;

    PuzzlesModel();
    ~PuzzlesModel() override = default;

    virtual int32_t getID() const { return id_; }
    virtual void setID(int32_t id) { id_ = id; }
    virtual int32_t getLocationID() const { return locationID_; }
    virtual void setLocationID(int32_t id) { locationID_ = id; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    virtual const std::string& getDescription() const { return description_; }
    virtual void setDescription(std::string text) { description_ = std::move(text); }
    virtual const Targets& getTargetArray() const { return targets_; }
    virtual void setTargetArray(Targets targets) { targets_ = std::move(targets); }
    virtual const Board& getMap() const { return map_; }
    virtual void setMap(Board map) { map_ = std::move(map); }

    // Gem price to unlock a puzzle; 0 or less means open from the start. Not used for
    // campaign levels.
    int32_t getUnlock() const { return unlock_.get(); }
    void setUnlock(int32_t price) { unlock_.set(price); }

private:
    int32_t id_ = 0;
    int32_t locationID_ = 0;
    // Held as price + (Unix seconds modulo 234), so the price is not plain in memory.
    OffsetNumber unlock_;
    std::string name_;
    std::string description_;
    Targets targets_;
    Board map_;
};
