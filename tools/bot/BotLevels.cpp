/*
 * Copies the campaign levels and puzzles out of the model store into plain BotLevel values and
 * starts rounds from them. Loading points the shared file search path at the models folder for as
 * long as it reads and then puts the old paths back, so other code should not look up files
 * meanwhile. Each model gets its piece budget while it is copied; later a round is built from the
 * copied targets and board for whatever seed is asked.
 */
#include "tools/bot/BotLevels.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "board/GameLayer.h"
#include "data/ItemModeData.h"
#include "data/ModelManager.h"
#include "data/UserDataModel.h"
#include "engine/storage/FileUtils.h"

namespace bot {

namespace {
BotLevel fromModel(LevelKind kind, const PuzzlesModel& model) {
    BotLevel level;
    level.kind = kind;
    level.id = model.getID();
    level.name = model.getName();
    level.targets = board::LevelTargets::fromModels(model.getTargetArray());
    // A level without a map leaves `board` unset, and startRound then passes a null board to
    // Round::start.
    if (!model.getMap().empty()) {
        std::string error;
        level.board = board::StoredBoard::fromRows(model.getMap(), error);
    }
    // A turn limit wins over a clock when a level has both.
    if (level.targets.has(kTargetTurns)) {
        level.pieceBudget = level.targets.targetValue(kTargetTurns);
    } else if (level.targets.timeLimit() > 0) {
        // One piece per two seconds, rounded down: 45 seconds give 22 pieces, and 1 second gives
        // 0, raised to 1.
        level.pieceBudget = std::max(1, level.targets.timeLimit() / 2);
        level.timed = true;
    } else {
        level.pieceBudget = BotLevel::kDefaultPieces;
        level.unlimited = true;
    }
    return level;
}
}  // namespace

int totalItems(const ItemCounts& items) {
    int n = 0;
    for (int c : items) n += c;
    return n;
}

std::string BotLevel::label() const {
    return (kind == LevelKind::Campaign ? "campaign " : "puzzle ") + std::to_string(id);
}

board::Round BotLevel::startRound(uint32_t seed) const {
    board::RoundSetup setup;
    setup.mode = mode();
    setup.seed = seed;
    setup.maxType = 12;
    setup.targets = targets;
    board::Round round(setup);
    round.loadMatrix();
    round.start(board ? &*board : nullptr);
    // The events of setting up are dropped, so the caller sees only those its own moves cause.
    round.clearEvents();
    return round;
}

std::string BotLevels::defaultModelsFolder() {
    std::string content;
    // A non-empty variable decides alone: if its folder has no "encrypted" inside, the folder
    // beside the program is not tried.
    if (const char* env = std::getenv("TARNWICK_CONTENT_DIR"); env && *env) {
        content = env;
    } else {
        char buf[PATH_MAX];
        // readlink writes no closing zero, so the string is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            const std::filesystem::path exe(std::string(buf, static_cast<size_t>(n)));
            content = (exe.parent_path() / ".." / "content").string();
        }
    }
    if (content.empty()) return {};
    const std::filesystem::path models = std::filesystem::path(content) / "encrypted";
    std::error_code ec;
    return std::filesystem::is_directory(models, ec) ? models.string() + "/" : std::string();
}

std::optional<BotLevels> BotLevels::load(const std::string& modelsFolder, std::string& error) {
    auto* files = engine::FileUtils::getInstance();
    const auto before = files->getSearchPaths();
    files->setSearchPaths({modelsFolder});
    auto models = engine::makeRef<ModelManager>();
    models->init();
    BotLevels out;
    std::vector<const PuzzlesModel*> campaign;
    for (const auto& [key, model] : models->getCampaignModeModel()) {
        if (model) campaign.push_back(model.get());
    }
    // Sorting by id makes the campaign order independent of the container's keys.
    std::sort(campaign.begin(), campaign.end(),
              [](const PuzzlesModel* a, const PuzzlesModel* b) { return a->getID() < b->getID(); });
    for (const PuzzlesModel* m : campaign)
        out.levels_.push_back(fromModel(LevelKind::Campaign, *m));
    for (const auto& model : models->getPuzzlesModeModel()) {
        if (model) out.levels_.push_back(fromModel(LevelKind::Puzzle, *model));
    }
    // The bar as the play screen builds it for the new player's chosen list; the buttons are
    // named after their pictures.
    if (auto record = UserDataModel::createFromDictionary(models->getUserTemplate())) {
        for (int id : GameLayer::itemBarIds(record->getItemList())) {
            // The id becomes an array index below, so one outside 1..kGemKinds is skipped.
            if (id < 1 || id > board::Round::kGemKinds) continue;
            const ItemModeData* owned = record->getItemModelData(id);
            out.newPlayerItems_[static_cast<size_t>(id)] =
                owned ? std::max(0, owned->getValue()) : 0;
        }
    }
    for (int id = 1; id <= board::Round::kGemKinds; ++id) {
        std::string picture = "gem" + std::to_string(id) + ".png";
        if (auto item = models->getItemsModel(id); item && !item->getImage().empty())
            picture = item->getImage();
        // Cuts the last extension, so "gem3.png" names the button "gem3"; a name without a dot
        // stays whole.
        out.itemButtons_[static_cast<size_t>(id)] = picture.substr(0, picture.rfind('.'));
    }
    // Restored before both returns, so a failed load leaves the paths as they were too.
    files->setSearchPaths(before);
    if (out.levels_.empty()) {
        error = "no campaign level or puzzle loaded from " + modelsFolder;
        return std::nullopt;
    }
    return out;
}

ItemCounts BotLevels::itemsFor(const BotLevel& level) const {
    return level.hasItems() ? newPlayerItems_ : ItemCounts{};
}

std::string BotLevels::itemButton(int id) const {
    if (id < 1 || id > board::Round::kGemKinds) return {};
    return itemButtons_[static_cast<size_t>(id)];
}

// The kind is part of the search because a campaign level and a puzzle may share an id. The
// pointer refers into levels_ and must not outlive it.
const BotLevel* BotLevels::find(LevelKind kind, int id) const {
    for (const auto& level : levels_) {
        if (level.kind == kind && level.id == id) return &level;
    }
    return nullptr;
}

}  // namespace bot
