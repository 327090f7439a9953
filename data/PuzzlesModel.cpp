/*
 * Converts a puzzle or level between its file dictionary and an object. Loading fills a fresh
 * model, building the targets through TargetModel and copying the board cell by cell; saving walks
 * the same fields back. Only the unlock price changes form, masked on the way in and unmasked on
 * the way out.
 */
#include "data/PuzzlesModel.h"

#include "data/ModelFields.h"

namespace {

constexpr int32_t kUnlockOffsetModulus = 234;

PuzzlesModel::Board boardFrom(const engine::Value& rows) {
    PuzzlesModel::Board board;
    for (const engine::Value& row : rows.asArray()) {
        std::vector<int32_t> cells;
        for (const engine::Value& cell : row.asArray())
            cells.push_back(cell.isInt() ? cell.asInt() : 0);
        // A row without cells is pushed as well, so the rows below keep their index: [[1], 5, [2]]
        // gives three rows, the middle one empty.
        board.push_back(std::move(cells));
    }
    return board;
}

}  // namespace

PuzzlesModel::PuzzlesModel() : unlock_(MaskingOffset::fromClockModulo(kUnlockOffsetModulus)) {}

engine::RefPtr<PuzzlesModel> PuzzlesModel::createFromDictionary(const engine::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto model = engine::makeRef<PuzzlesModel>();
    model->id_ = ModelFields::intField(dictionary, "id");
    model->unlock_.set(ModelFields::intField(dictionary, "unlock"));
    model->name_ = ModelFields::stringField(dictionary, "name");
    model->description_ = ModelFields::stringField(dictionary, "description");
    for (const engine::Value& entry : dictionary["targets"].asArray()) {
        // Skipped entries close up, so an index in targets_ can differ from the one in the file.
        if (auto target = TargetModel::createFromDictionary(entry))
            model->targets_.push_back(target);
    }
    model->map_ = boardFrom(dictionary["map"]);
    return model;
}

engine::Value PuzzlesModel::createDictionary() const {
    engine::ValueArray targets;
    for (const auto& t : targets_)
        if (t) targets.push_back(t->createDictionary());
    engine::ValueArray rows;
    for (const auto& row : map_) {
        engine::ValueArray cells(row.begin(), row.end());
        rows.emplace_back(std::move(cells));
    }
    engine::ValueDict d;
    d.emplace("id", id_);
    d.emplace("unlock", getUnlock());
    d.emplace("name", name_);
    d.emplace("description", description_);
    d.emplace("targets", std::move(targets));
    d.emplace("map", std::move(rows));
    return engine::Value(std::move(d));
}
