/*
 * Loads the game's content files into one shared store and answers lookups from it. Each load
 * method asks loadRoot for its file's converted root; loadRoot goes through loadFileAndParse and
 * contentFromFileName, which read, decipher and parse the text. The root then becomes models in a
 * list or in a map keyed by id text. A failed file shows up as a null root, which the load methods
 * accept, so one bad file does not stop the others. encryptFile produces the enciphered form that
 * contentFromFileName reads, with the same key.
 */
#include "data/ModelManager.h"

#include <algorithm>
#include <filesystem>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/JSONLoad.h"
#include "engine/storage/FileUtils.h"

namespace {

// These values index modelFiles(), attempted_ and loaded_, so their order must match the table in
// modelFiles(). A new file needs an entry in both places and a larger size for the two flag
// vectors, which are created with ten elements.
enum FileIndex : size_t {
    kGameConfig,
    kItems,
    kUser,
    kShop,
    kPuzzles,
    kCampaign,
    kMusic,
    kAchievements,
    kMaps,
    kHints,
    kFileCount
};

// Returns a reference to the pointer itself, so that getInstance() can fill it and clearManager()
// can empty the same one.
engine::RefPtr<ModelManager>& sharedStore() {
    static engine::RefPtr<ModelManager> store;
    return store;
}

template <class T>
engine::RefPtr<T> firstWithID(const ModelManager::List<T>& list, int32_t id) {
    for (const auto& model : list)
        if (model->getID() == id) return model;
    return nullptr;
}

template <class T>
engine::RefPtr<T> filedUnder(const ModelManager::ById<T>& byId, int32_t id) {
    // Keys are decimal text, so id 7 is found under "7"; walking such a map goes in text order,
    // with "10" before "2".
    auto it = byId.find(std::to_string(id));
    return it == byId.end() ? nullptr : it->second;
}

// Models of every entry of an array root, file order; entries that are not objects are left out.
template <class T>
ModelManager::List<T> modelsOf(const engine::Value& root) {
    ModelManager::List<T> models;
    for (const engine::Value& entry : root.asArray()) {
        // The factory's null result is what filters out unusable entries, so no null pointer
        // enters the list and lookups can call getID() unchecked.
        if (auto model = T::createFromDictionary(entry)) models.push_back(model);
    }
    return models;
}

template <class T>
void fileByID(const ModelManager::List<T>& models, ModelManager::ById<T>& byId) {
    // A later entry with the same id replaces the earlier one.
    for (const auto& model : models) byId[std::to_string(model->getID())] = model;
}

// Every entry keeps its place in the file ("the second entry" means the file's second one): an
// entry without a file to play stays as a silent one, a dictionary whose "name" and "file" are
// text, "" where the file gives none.
void appendInFileOrder(const engine::Value& list, engine::ValueArray& into) {
    for (const engine::Value& entry : list.asArray()) {
        // Starts from a copy of the whole entry, so keys other than "name" and "file" are carried
        // along unchanged.
        engine::ValueDict kept = entry.isDictionary() ? entry.asDictionary() : engine::ValueDict{};
        for (const char* key : {"name", "file"}) {
            const engine::Value& text = entry[key];
            kept[key] = engine::Value(text.isString() ? text.asString() : std::string());
        }
        into.push_back(engine::Value(std::move(kept)));
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

const std::vector<ModelManager::ModelFile>& ModelManager::modelFiles() {
    // The flag selects the conversion in loadRoot: true for a file whose root is an object, false
    // for an array.
    static const std::vector<ModelFile> files = {
        {"GameConfig.json", true},
        {"ItemsModel.json", false},
        {"User.json", true},
        {"ShopModel.json", true},
        {"PuzzlesModeModel.json", false},
        {"CampaignModeModel.json", false},
        {"Music.json", true},
        {"AchievementModel.json", false},
        {"MapModel.json", false},
        {"Hint.json", false},
    };
    return files;
}

ModelManager* ModelManager::getInstance() {
    auto& store = sharedStore();
    if (!store) {
        // The store is assigned before init() runs, so a getInstance() call made during loading
        // gets this same store instead of starting a second load. The result of init() is not used
        // here: a partly loaded store is kept and handed out.
        store = engine::makeRef<ModelManager>();
        store->init();
    }
    return store.get();
}

void ModelManager::clearManager() {
    // Only the shared reference is dropped. A raw pointer from getInstance() holds no reference,
    // so fetch it again after this call rather than keeping it.
    sharedStore().reset();
}

bool ModelManager::init() {
    loadGameConfig();
    loadItems();
    loadUserTemplate();
    loadShop();
    loadPuzzles();
    loadCampaign();
    loadMusic();
    loadAchievements();
    loadMaps();
    loadHints();
    // Reads the flags, not the calls above, so a second init() loads nothing more and returns the
    // same result as the first.
    return std::all_of(loaded_.begin(), loaded_.end(), [](bool b) { return b; });
}

engine::Value ModelManager::loadRoot(size_t index) {
    if (attempted_[index]) return {};
    // Marked before reading, so a file that fails is not tried again by this store; clearManager()
    // is the way to a fresh attempt.
    attempted_[index] = true;
    const ModelFile& file = modelFiles()[index];
    rapidjson::Document document;
    if (!loadFileAndParse(file.name, true, document)) return {};
    engine::Value root =
        file.objectRoot ? JSONLoad::toDictionary(document) : JSONLoad::toArray(document);
    // Text that parses can still convert to null, and then the file counts as not loaded.
    loaded_[index] = !root.isNull();
    return root;
}

void ModelManager::loadGameConfig() {
    engine::Value root = loadRoot(kGameConfig);
    // The null test also keeps the present configuration when a repeated call gets a null root.
    if (!root.isNull()) gameConfig_ = GameConfig::createFromDictionary(root);
}

void ModelManager::loadItems() {
    engine::Value root = loadRoot(kItems);
    fileByID(modelsOf<ItemsModel>(root), items_);
}

void ModelManager::loadUserTemplate() {
    engine::Value root = loadRoot(kUser);
    if (!root.isNull()) userTemplate_ = std::move(root);
}

void ModelManager::loadShop() {
    engine::Value root = loadRoot(kShop);
    if (!root.isNull()) shopModel_ = ShopModel::createFromDictionary(root);
}

void ModelManager::loadPuzzles() {
    engine::Value root = loadRoot(kPuzzles);
    // Appends instead of assigning: a repeated call gets a null root, adds nothing and leaves the
    // puzzles in place.
    for (auto& p : modelsOf<PuzzlesModel>(root)) puzzles_.push_back(p);
}

void ModelManager::loadCampaign() {
    engine::Value root = loadRoot(kCampaign);
    fileByID(modelsOf<PuzzlesModel>(root), campaign_);
}

void ModelManager::loadMusic() {
    engine::Value root = loadRoot(kMusic);
    // Both lists come from one object root, each under its own key, and share the single loaded
    // flag of the file.
    appendInFileOrder(root["music"], music_);
    appendInFileOrder(root["sound"], sounds_);
}

void ModelManager::loadAchievements() {
    engine::Value root = loadRoot(kAchievements);
    for (auto& a : modelsOf<AchievementModel>(root)) achievements_.push_back(a);
}

void ModelManager::loadMaps() {
    engine::Value root = loadRoot(kMaps);
    for (auto& m : modelsOf<MapModel>(root)) maps_.push_back(m);
}

void ModelManager::loadHints() {
    engine::Value root = loadRoot(kHints);
    for (const engine::Value& hint : root.asArray()) {
        // Empty strings are dropped too, so every stored hint has text.
        if (hint.isString() && !hint.asString().empty()) hints_.push_back(hint.asString());
    }
}

engine::RefPtr<PuzzlesModel> ModelManager::getPuzzleModel(int32_t id) const {
    return firstWithID(puzzles_, id);
}

engine::RefPtr<PuzzlesModel> ModelManager::getCampaignModel(int32_t id) const {
    return filedUnder(campaign_, id);
}

engine::RefPtr<ItemsModel> ModelManager::getItemsModel(int32_t id) const {
    return filedUnder(items_, id);
}

engine::RefPtr<AchievementModel> ModelManager::getAchievementByID(int32_t id) const {
    return firstWithID(achievements_, id);
}

engine::RefPtr<MapModel> ModelManager::getMapModelByID(int32_t id) const {
    return firstWithID(maps_, id);
}

std::string ModelManager::contentFromFileName(const std::string& name, bool encrypted) {
    if (name.empty()) return {};
    auto text = engine::FileUtils::getInstance()->getStringFromFile(name);
    if (!text || text->empty()) return {};
    if (!encrypted) return std::move(*text);
    // Editors and shells like to end a file with a line break; the cipher text has none.
    std::string_view hex = *text;
    while (!hex.empty() && isBlank(hex.front())) hex.remove_prefix(1);
    while (!hex.empty() && isBlank(hex.back())) hex.remove_suffix(1);
    // `hex` is a view into `text`, which stays alive until the deciphering returns.
    return Cryptor::decryptAES128(BuildSettings::kValueKey, hex);
}

bool ModelManager::loadFileAndParse(const std::string& name, bool encrypted,
                                    rapidjson::Document& document) {
    const std::string text = contentFromFileName(name, encrypted);
    // Missing, empty and undecipherable files all arrive here as empty text. The document is reset
    // so that a reused one does not keep its earlier content.
    if (text.empty()) {
        document.SetNull();
        return false;
    }
    return JSONLoad::parse(text, document);
}

bool ModelManager::encryptFile(const std::string& name) {
    auto* files = engine::FileUtils::getInstance();
    // The full `name` is used for reading, only its last part for writing: "plain/Hint.json" is
    // written as "encrypted/Hint.json".
    const std::string fileName = std::filesystem::path(name).filename().string();
    // A name ending in a slash has no file part, and "." or ".." would name a folder.
    if (fileName.empty() || fileName == "." || fileName == "..") return false;
    auto text = files->getStringFromFile(name);
    // Deciphering ends a block at its first zero byte: such a file would come back cut short.
    if (!text || text->empty() || text->find('\0') != std::string::npos) return false;

    const std::string writable = files->getWritablePath();
    if (writable.empty()) return false;
    // No separator is added here, so the writable path has to end with one.
    const std::string folder = writable + "encrypted";
    if (!createDirectory(folder)) return false;
    return files->writeFileAtomically(folder + "/" + fileName,
                                      Cryptor::encryptAES128(BuildSettings::kValueKey, *text));
}

bool ModelManager::createDirectory(const std::string& path) {
    return engine::FileUtils::getInstance()->createDirectory(path);
}
