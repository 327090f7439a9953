// The model store from damaged or hostile model files: one input, enciphered as the build
// does, stands for all ten files at once. Whatever loads keeps the store's lookup rules
// (levels and items filed under their own id, the first puzzle, achievement and map of an id
// found), music entries of the promised form, and loading the same files again gives the same
// store.

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ModelManager.h"
#include "engine/storage/FileUtils.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The key must be the plain decimal form of the model's id: id 12 belongs under "12", and "012"
// fails. The null test comes first because the id is read through the pointer.
template <class Map>
void checkFiledById(const Map& byId, const char* what) {
    for (const auto& [key, model] : byId) {
        fuzz::check(model != nullptr && key == std::to_string(model->getID()), what, key);
    }
}

// Ids may repeat in the list, and the lookup must return the earliest entry. With ids 5, 7, 5, a
// lookup of 5 that returned the third entry would fail, because the inner scan meets the first 5
// before it reaches the found one. The scan never passes the current entry, whose own id matches,
// so each pointer it follows has already been tested for null.
template <class List, class Lookup>
void checkFirstOfId(const List& list, Lookup lookup, const char* what) {
    for (const auto& model : list) {
        fuzz::check(model != nullptr, what);
        const auto found = lookup(model->getID());
        fuzz::check(found != nullptr && found->getID() == model->getID(), what);
        for (const auto& earlier : list) {
            if (earlier == found) break;
            fuzz::check(earlier->getID() != model->getID(), what);
        }
    }
}

// The dictionary test stands first so that the entry is indexed by name only when it is one. An
// empty list passes.
void checkSounds(const engine::ValueArray& list, const char* what) {
    for (const auto& entry : list) {
        fuzz::check(entry.isDictionary() && entry["name"].isString() && entry["file"].isString(),
                    what);
    }
}

// Two loads are compared by their counts and by what is present, not by the content of the models.
struct Shape {
    bool all;
    size_t puzzles, campaign, items, achievements, maps, music, sounds, hints;
    bool config, shop, user;
    bool operator==(const Shape&) const = default;
};

// The values are matched to Shape's fields by position, so a field added there needs its value at
// the same place here.
Shape shapeOf(ModelManager& store, bool all) {
    return {all,
            store.getPuzzlesModeModel().size(),
            store.getCampaignModeModel().size(),
            store.getItemsModels().size(),
            store.getAchievements().size(),
            store.getMaps().size(),
            store.getMusicList().size(),
            store.getSoundList().size(),
            store.getHints().size(),
            store.getGameConfig() != nullptr,
            store.getShopModel() != nullptr,
            !store.getUserTemplate().isNull()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::FileUtils::getInstance()->setSearchPaths({fuzz::scratchFolder()});
        return true;
    }();
    (void)ready;
    std::string_view plain = fuzz::text(data, size);
    // Without a NUL, find gives npos and substr keeps the whole input; "ab\0cd" is cut to "ab".
    plain = plain.substr(0, plain.find('\0'));  // the cipher carries text only
    const std::string cipher = Cryptor::encryptAES128(BuildSettings::kValueKey, plain);
    for (const auto& file : ModelManager::modelFiles()) {
        fuzz::writeFile(fuzz::scratchFolder() + file.name, cipher);
    }
    // The files were just rewritten under the names used for the previous input, so entries kept
    // from then are dropped before the store reads.
    engine::FileUtils::getInstance()->purgeCachedEntries();

    auto store = engine::makeRef<ModelManager>();
    // A false result does not end the run: what did load is still held to the checks below.
    const bool all = store->init();
    checkFiledById(store->getCampaignModeModel(), "a level filed under another id");
    checkFiledById(store->getItemsModels(), "an item filed under another id");
    checkFirstOfId(
        store->getPuzzlesModeModel(), [&](int32_t id) { return store->getPuzzleModel(id); },
        "a puzzle lookup missed the first of its id");
    checkFirstOfId(
        store->getAchievements(), [&](int32_t id) { return store->getAchievementByID(id); },
        "an achievement lookup missed the first of its id");
    checkFirstOfId(
        store->getMaps(), [&](int32_t id) { return store->getMapModelByID(id); },
        "a map lookup missed the first of its id");
    checkSounds(store->getMusicList(), "a music entry without a text name and file");
    checkSounds(store->getSoundList(), "a sound entry without a text name and file");
    // The template is demanded only after a full load; a partial one may lack it.
    if (all) fuzz::check(store->getUserTemplate().isDictionary(), "all loaded, no template");

    auto second = engine::makeRef<ModelManager>();
    const bool allAgain = second->init();
    // The result of init() is part of the shape, so a load that succeeds once and fails the next
    // time is caught too.
    fuzz::check(shapeOf(*store, all) == shapeOf(*second, allAgain),
                "the same files loaded into a different store");
    return 0;
}
