#include "app/PlayApp.h"

#include <cstdio>

#include "app/ContentPaths.h"
#include "app/GalleryScene.h"
#include "app/ScriptedPlay.h"
#include "data/AchievementModel.h"
#include "data/JSONLoad.h"
#include "data/JSONUtils.h"
#include "data/ModelManager.h"
#include "data/SoundManager.h"
#include "engine/scene/Director.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"
#include "online/UserManager.h"

using namespace engine;

bool PlayApp::loadBoardFile(std::string& error) {
    if (!options_.boardFile) return true;
    auto text = FileUtils::getInstance()->getStringFromFile(*options_.boardFile);
    if (!text) {
        error = "cannot read the board file " + *options_.boardFile;
        return false;
    }
    rapidjson::Document doc;
    if (!JSONLoad::parse(*text, doc) || !doc.IsArray()) {
        error = "the board file is not a JSON array of rows";
        return false;
    }
    GameLayer::StoredBoard board;
    for (auto& row : doc.GetArray()) {
        if (!row.IsArray()) {
            error = "every row of the board file must be an array of cells";
            return false;
        }
        std::vector<int> cells;
        for (auto& cell : row.GetArray()) {
            // lock level x 100 + kind; lock levels 0..9, kinds 0..12
            if (!cell.IsInt() || cell.GetInt() < 0 || cell.GetInt() % 100 > 12 ||
                cell.GetInt() / 100 > 9) {
                error = "board cells are lock x 100 + kind (kinds 0..12, locks 0..9)";
                return false;
            }
            cells.push_back(cell.GetInt());
        }
        board.push_back(std::move(cells));
    }
    if (board.size() > 9) {
        error = "the board file has more than 9 rows";
        return false;
    }
    board_ = std::move(board);
    return true;
}

bool PlayApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(1080, 1920);
    ContentPaths::install();
    if (options_.gallery) {
        director->runWithScene(GalleryScene::create());
        return true;
    }

    auto* frames = SpriteFrameCache::getInstance();
    for (int i = 0; i < 4; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "tarnwick_texture_%d.plist", i);
        frames->addSpriteFramesWithFile(name);
    }
    // The model store reads the enciphered content models; a new player starts from its
    // record template.
    auto* models = ModelManager::getInstance();
    UserManager::getInstance()->setNewUserTemplate(models->getUserTemplate());
    ValueArray achievements;
    for (const auto& a : models->getAchievements()) achievements.push_back(a->createDictionary());
    UserManager::getInstance()->setAchievementModels(Value(std::move(achievements)));
    UserManager::getInstance()->loadLocalUser();
    SoundManager::sharedManager();

    auto scene = Scene::create();
    auto layer = GameLayer::create(kGameModeSingle, nullptr, board_ ? &*board_ : nullptr);
    if (!layer) return false;
    layer_ = layer.get();
    scene->addChild(layer);
    if (options_.moves) {
        // Without --quit-after the run ends once the last move has settled.
        scene->addChild(ScriptedPlay::create(layer_, *options_.moves, !options_.quitAfter));
    }
    director->runWithScene(scene);
    return true;
}

void PlayApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    SoundManager::sharedManager()->pauseAll();
    UserManager::getInstance()->saveLocalData(false);
    PreferenceStore::getInstance()->flush();
}

void PlayApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    SoundManager::sharedManager()->resumeAll();
}

std::string PlayApp::stateJson() const {
    if (!layer_) return "{}";
    Value state = layer_->dumpState();
    return JSONUtils::JSONStringFromParamsDictionary(state.asDictionary());
}
