#pragma once
// ModelManager: the store of the game's content: levels, puzzles, maps, shop offers, support
// items, achievements, music lists, loading hints, the configuration and the template of a new
// player record. It reads the ten enciphered model files once and hands the models out for the
// rest of the run.
//
// Files are found by bare name through the engine's search paths, so whichever model folder the
// loading screen put on the path (the shipped "encrypted" one or a downloaded update) supplies
// them. A file that is missing, empty, not enciphered, damaged, enciphered under another key or
// not the JSON we expect leaves its content set empty (the single models: null) and the game
// carries on; nothing is shown to the player.
//
// Lookups by id: campaign levels and items are filed under the decimal text of their id, and a
// later entry with the same id replaces an earlier one; puzzles, achievements and maps are
// searched in file order and the first entry with the id wins.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "data/AchievementModel.h"
#include "data/GameConfig.h"
#include "data/ItemsModel.h"
#include "data/MapModel.h"
#include "data/PuzzlesModel.h"
#include "data/ShopModel.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class ModelManager : public engine::Ref {
public:
    template <class T>
    using List = std::vector<engine::RefPtr<T>>;
    template <class T>
    using ById = std::map<std::string, engine::RefPtr<T>, std::less<>>;

    // One model file: its name and whether its root is an object (else an array).
    struct ModelFile {
        const char* name;
        bool objectRoot;
    };
    // The ten model files in load order.
    static const std::vector<ModelFile>& modelFiles();

    // The one store of the run, created and loaded on first use.
    static ModelManager* getInstance();
    // Drops the store with every model; the next getInstance() loads the files again. Models
    // handed out earlier stay alive as long as someone holds them.
    static void clearManager();

    // An empty store; init() loads it. Game code uses getInstance().
    ModelManager() = default;
    ~ModelManager() override = default;

    // Loads the ten files in order, each at most once per store. True when every file loaded.
    virtual bool init();

    // Null when "GameConfig.json" / "ShopModel.json" did not load.
    engine::RefPtr<GameConfig> getGameConfig() const { return gameConfig_; }
    engine::RefPtr<ShopModel> getShopModel() const { return shopModel_; }

    // Every puzzle, file order.
    const List<PuzzlesModel>& getPuzzlesModeModel() const { return puzzles_; }
    // The first puzzle with this id; null when none has it.
    engine::RefPtr<PuzzlesModel> getPuzzleModel(int32_t id) const;
    // Every campaign level, by the decimal text of its id.
    const ById<PuzzlesModel>& getCampaignModeModel() const { return campaign_; }
    engine::RefPtr<PuzzlesModel> getCampaignModel(int32_t id) const;
    // Every support item, by the decimal text of its id.
    const ById<ItemsModel>& getItemsModels() const { return items_; }
    engine::RefPtr<ItemsModel> getItemsModel(int32_t id) const;
    // Every achievement, file order; the first with this id.
    const List<AchievementModel>& getAchievements() const { return achievements_; }
    engine::RefPtr<AchievementModel> getAchievementByID(int32_t id) const;
    // Every map, file order; the first with this id.
    const List<MapModel>& getMaps() const { return maps_; }
    engine::RefPtr<MapModel> getMapModelByID(int32_t id) const;

    // The new-player template ("User.json" as a dictionary); null when it did not load.
    const engine::Value& getUserTemplate() const { return userTemplate_; }
    // The endless mode's music and natural-sound lists, every entry in its place in the file:
    // dictionaries whose "name" and "file" are text. An entry without a file to play stays,
    // silent, with "file" "" (and a name of "" when it has none); the music chooser offers only
    // the entries with a file.
    const engine::ValueArray& getMusicList() const { return music_; }
    const engine::ValueArray& getSoundList() const { return sounds_; }
    // The loading curtain's hints, file order (entries that are not text are left out).
    const std::vector<std::string>& getHints() const { return hints_; }

    // The whole text of the file found under `name` through the search paths; "" when it is
    // missing or empty. With `encrypted` the file holds hex cipher text under the value key
    // (white space around it is allowed) and the plain text is returned; "" when it is not
    // cipher text at all.
    static std::string contentFromFileName(const std::string& name, bool encrypted);
    // contentFromFileName parsed into `document`. False, with `document` null, when the text
    // is empty or is not JSON (within the nesting limit of JSONLoad).
    static bool loadFileAndParse(const std::string& name, bool encrypted,
                                 rapidjson::Document& document);
    // Content preparation, never called by the game: enciphers the plain file found under
    // `name` with the value key and writes the hex text to "encrypted/<file name>" in the
    // writable folder, creating that folder. Only the file-name part of `name` is used, so
    // nothing is written outside that folder. False, writing nothing, when the file is
    // missing or empty or holds a zero byte (which the cipher cannot carry), or when the
    // folder or the file cannot be written.
    static bool encryptFile(const std::string& name);
    // Creates the folder (and its parents) with 0777 less the process umask; true when it was
    // made or already is a folder.
    static bool createDirectory(const std::string& path);

private:
    void loadGameConfig();
    void loadItems();
    void loadUserTemplate();
    void loadShop();
    void loadPuzzles();
    void loadCampaign();
    void loadMusic();
    void loadAchievements();
    void loadMaps();
    void loadHints();
    // The converted root of model file `index` of modelFiles(), marking the file attempted;
    // null when it was attempted before or does not load.
    engine::Value loadRoot(size_t index);

    engine::Value userTemplate_;
    List<PuzzlesModel> puzzles_;
    ById<PuzzlesModel> campaign_;
    ById<ItemsModel> items_;
    engine::RefPtr<GameConfig> gameConfig_;
    engine::RefPtr<ShopModel> shopModel_;
    engine::ValueArray music_;
    engine::ValueArray sounds_;
    List<AchievementModel> achievements_;
    List<MapModel> maps_;
    std::vector<std::string> hints_;

    std::vector<bool> attempted_ = std::vector<bool>(10, false);
    std::vector<bool> loaded_ = std::vector<bool>(10, false);
};
