#include "app/PlayApp.h"

#include <cstdio>

#include "app/ContentPaths.h"
#include "app/GalleryScene.h"
#include "app/ScreenStack.h"
#include "app/WidgetDemoLayer.h"
#include "data/AchievementModel.h"
#include "data/BuildSettings.h"
#include "data/JSONUtils.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "data/SoundManager.h"
#include "engine/base/Clock.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PreferenceStore.h"
#include "online/GraphFriends.h"
#include "online/GraphLogin.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "platform/DesktopPlatform.h"
#include "screens/progression/LoadingScreen.h"
#include "screens/progression/SplashScene.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {
// Target types run from kTargetScore to kTargetTime.
constexpr int kFirstTargetType = kTargetScore;
constexpr int kLastTargetType = kTargetTime;
}  // namespace

bool PlayApp::prepare(std::string& error) {
    if (options_.gallery) {
        ContentPaths::install();
        return true;
    }
    if (ContentPaths::contentFolder().empty()) {
        error = "the game's content folder is missing (set TARNWICK_CONTENT_DIR or build it)";
        startFailed_ = true;
        return false;
    }
    if (startsThroughLoading()) {
        // The loading screen adds the model folder it chooses, then the pictures.
        ContentPaths::installStartup();
    } else {
        ContentPaths::install();
    }
    if (options_.boardFile || options_.boardText) {
        // A replay brings the board's bytes along, not the file they once came from.
        const std::string source =
            options_.boardText ? "the recording's board" : "the board file " + *options_.boardFile;
        auto text = options_.boardText ? options_.boardText
                                       : FileUtils::getInstance()->getStringFromFile(
                                             *options_.boardFile, CommandLine::kMaxBoardFileBytes);
        if (!text) {
            error = "cannot read " + source;
            return false;
        }
        std::string why;
        board_ = board::StoredBoard::parse(*text, why);
        if (!board_) {
            error = source + " is not a board: " + why;
            return false;
        }
    }
    if (CommandLine::playsLevels(options_.mode)) {
        const int32_t id = options_.level.value_or(1);
        auto* models = ModelManager::getInstance();
        level_ = options_.mode == kGameModeCampaign ? models->getCampaignModel(id)
                                                    : models->getPuzzleModel(id);
        if (!level_) {
            error = std::string("--mode ") + CommandLine::modeName(options_.mode) +
                    " has no level " + std::to_string(id);
            return false;
        }
    }
    return true;
}

bool PlayApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(1080, 1920);
    director->setAnimationInterval(1.0 / 60);
    if (options_.gallery) {
        director->runWithScene(GalleryScene::create());
        return true;
    }
    auto* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("tarnwick_texture_0.plist");
    startServices();
    routes_.emplace();
    tellFailedSaves();
    if (startsThroughLoading()) {
        startThroughLoading();
        return true;
    }

    // Scripted rounds and the widget bench start at once, with everything loaded here.
    for (int i = 1; i < 4; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "tarnwick_texture_%d.plist", i);
        frames->addSpriteFramesWithFile(name);
    }
    auto* models = ModelManager::getInstance();
    // Asks the platform for the device id; its reply loads the record (on the first frame).
    UserManager* users = UserManager::getInstance();
    applyServiceAddresses(*users);
    users->setNewUserTemplate(models->getUserTemplate());
    ValueArray achievements;
    for (const auto& a : models->getAchievements()) achievements.push_back(a->createDictionary());
    users->setAchievementModels(Value(std::move(achievements)));
    SoundManager::sharedManager();

    recordLoaded_ = NotificationCenter::getInstance()->observe(
        NotificationNames::kInitManager, [this](const Value&) { onRecordLoaded(); });
    if (users->isLocalDataLoaded()) onRecordLoaded();
    // Nothing to show until the record is there: a plain scene stands in for that frame.
    director->runWithScene(Scene::create());
    return true;
}

void PlayApp::startThroughLoading() {
    const auto desktop = platform::DesktopPlatform::defaultSettings();
    LoadingScreen::Settings settings;
    settings.contentFolder = ContentPaths::contentFolder();
    settings.version = desktop.version;
    settings.build = desktop.build;
    settings.webService = options_.webService.value_or("");
    settings.graphService = options_.graphService.value_or("");
    LoadingScreen::setSettings(settings);
    // The record's scripted changes go in as soon as it loads, before the loading screen's
    // last step saves it.
    recordLoaded_ = NotificationCenter::getInstance()->observe(NotificationNames::kInitManager,
                                                               [this](const Value&) {
                                                                   recordLoaded_.reset();
                                                                   applyRecordOptions();
                                                               });
    Director::getInstance()->runWithScene(options_.noSplash ? LoadingScreen::createScene()
                                                            : SplashScene::createScene());
}

void PlayApp::applyServiceAddresses(UserManager& users) const {
    if (options_.webService) users.setWebServiceUrl(*options_.webService);
    if (options_.graphService) users.setGraphServiceUrl(*options_.graphService);
}

void PlayApp::applyRecordOptions() {
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    if (!record) return;
    if (options_.skipTutorials) {
        // The play screen starts a mode's tutorial while its flag is 0, and the overlay takes
        // the board's touches; scripted runs on a fresh record mostly want to play.
        record->setTutorial(1);
        record->setTimeAttackInfo(1);
        record->setCampaignInfo(1);
        record->setPuzzlesInfo(1);
        record->setEndlessInfo(1);
    }
    if (options_.items) {
        // The bar of the round follows the chosen list, as after a choice on the item ring.
        while (!record->getItemList().empty()) record->removeItemFromList(record->getItemList()[0]);
        for (int32_t id : *options_.items) record->addItemToList(id);
    }
}

void PlayApp::tellFailedSaves() {
    // The record stays in memory and is saved again at the next change; the player hears of
    // the first failure of the run over the screen that shows, or, during the start-up, over
    // the first screen after it (the start-up's scenes go, and their dialogs with them).
    saveFailed_ = NotificationCenter::getInstance()->observe(
        NotificationNames::kSaveFailed, [this](const Value&) {
            Director::getInstance()->getScheduler()->schedule(
                [this](float) { showSaveNotice(); }, this, kSaveNoticeKey, 0.25f,
                Scheduler::kRepeatForever, 0.0f, false);
        });
}

void PlayApp::showSaveNotice() {
    Scene* scene = Director::getInstance()->getRunningScene();
    Node* front = scene ? ScreenStack::of(scene).screen() : nullptr;
    if (!front || Director::getInstance()->isInTransition()) return;
    const std::string& name = front->getName();
    if (name == "SplashScene" || name == "LoadingScreen") return;
    Director::getInstance()->getScheduler()->unschedule(kSaveNoticeKey, this);
    auto popup = PopupLayer::createWithMessage(
        "Notification",
        "Your progress could not be saved on this computer. The game keeps it and tries again "
        "at your next change.",
        "OK", "", true);
    if (popup) popup->showIn(front, kSaveNoticeZOrder);
}

bool PlayApp::startFailed() const {
    return startFailed_ || LoadingScreen::startFailed();
}

void PlayApp::fail(const char* what) {
    std::fprintf(stderr, "tarnwick: %s\n", what);
    startFailed_ = true;
    Director::getInstance()->end();
}

void PlayApp::startServices() {
    auto settings = platform::DesktopPlatform::defaultSettings();
    const std::string graph =
        options_.graphService.value_or(std::string("https://") + BuildSettings::kGraphServiceHost);
    settings.graphServiceHost = BuildSettings::kGraphServiceHost;
    settings.adNetwork = BuildSettings::kAdNetwork;
    auto desktop = std::make_shared<platform::DesktopPlatform>(std::move(settings));
    desktop->setSocialLogin(GraphLogin::make(graph));
    GraphFriends::Calls friends = GraphFriends::make(graph);
    desktop->setFriends(std::move(friends.friends), std::move(friends.invite));
    NativeBridge::getInstance()->setPlatform(desktop);
    HttpClient::getInstance()->setTimeoutForConnect(kServiceTimeoutSeconds);
    HttpClient::getInstance()->setTimeoutForRead(kServiceTimeoutSeconds);
}

void PlayApp::stopServices() {
    recordLoaded_.reset();
    tokenChecked_.reset();
    // Saves wait for the end of their frame; the last frame's must not be lost with the queue.
    PreferenceStore::getInstance()->flush();
    // The bridge's reply channels and the HTTP workers hand work to the director: both go
    // before it does.
    NativeBridge::destroyInstance();
    HttpClient::destroyInstance();
}

void PlayApp::onRecordLoaded() {
    recordLoaded_.reset();
    UserManager* users = UserManager::getInstance();
    if (!users->getIsLogin()) {
        openFirstScreen();
        return;
    }
    // A stored social session is checked before anything is shown: a rejected one gives a
    // fresh local record.
    tokenChecked_ = NotificationCenter::getInstance()->observe(
        NotificationNames::kVerifyAccessToken, [this](const Value& rejected) {
            tokenChecked_.reset();
            UserManager* users = UserManager::getInstance();
            if (!rejected.isNull()) {
                users->expireSession();
            } else {
                users->synchScore();
                users->getUserDataFromServer();
            }
            openFirstScreen();
        });
    users->verifyFacebookToken();
}

void PlayApp::openFirstScreen() {
    // The record loads once, but a stored session's check may follow it: one first screen.
    if (firstScreenOpen_) return;
    firstScreenOpen_ = true;
    applyRecordOptions();
    if (options_.demo) {
        openWidgetDemo();
    } else {
        openPlayScreen();
    }
}

void PlayApp::openWidgetDemo() {
    auto demo = WidgetDemoLayer::create();
    if (!demo) {
        fail("the widget bench could not be built");
        return;
    }
    auto scene = Scene::create();
    scene->addChild(demo);
    Director::getInstance()->replaceScene(scene);
}

void PlayApp::openPlayScreen() {
    auto scene = Scene::create();
    auto layer = GameLayer::create(options_.mode, level_.get(), board_ ? &*board_ : nullptr);
    if (!layer) {
        fail("the play screen could not be built");
        return;
    }
    scene->addChild(layer);
    Director::getInstance()->replaceScene(scene);
}

void PlayApp::applicationDidEnterBackground() {
    // Screens hear it first: what they settle on the way out is in the save below.
    NotificationCenter::getInstance()->postNotification(NotificationNames::kEnterBackgroundToGame);
    Director::getInstance()->stopAnimation();
    SoundManager::sharedManager()->pauseAll();
    UserManager::getInstance()->saveLocalData(false);
    PreferenceStore::getInstance()->flush();
}

void PlayApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    SoundManager::sharedManager()->resumeAll();
    auto* center = NotificationCenter::getInstance();
    center->postNotification(NotificationNames::kEnterForegroundToGame);
    // Then the screens refresh what the time away has changed (lives, timers, battles).
    center->postNotification(NotificationNames::kRefreshToGame);
    center->postNotification(NotificationNames::kRefreshToGameBattle);
}

std::string PlayApp::stateJson() const {
    const ScreenStack stack = ScreenStack::of(Director::getInstance()->getRunningScene());
    ValueDict state;
    // The writer leaves null values out, so a round still on gets its null result spliced in.
    bool resultIsNull = false;
    if (auto* play = dynamic_cast<GameLayer*>(stack.screen())) {
        state = play->dumpState().asDictionary();
        state["clock"] = Value(play->timeValue);
        state["playTime"] = Value(play->playTime);
        const board::LevelTargets& targets = play->round().targets();
        ValueDict remaining;
        for (int type = kFirstTargetType; type <= kLastTargetType; ++type) {
            if (targets.has(type)) {
                remaining[std::to_string(type)] = Value(targets.targetRemaining(type));
            }
        }
        state["targets"] = Value(std::move(remaining));
        if (const char* result = play->resultName()) {
            state["result"] = Value(result);
        } else {
            resultIsNull = true;
        }
    }
    state["scene"] = Value(stack.screenName());
    ValueArray layers;
    for (const auto& name : stack.modalLayerNames()) layers.push_back(Value(name));
    state["layers"] = Value(std::move(layers));
    if (!options_.gallery) {
        const UserDataModel* record = UserManager::getInstance()->getUserDataModel();
        state["lives"] = Value(record->getLife());
        state["gems"] = Value(record->getGem());
        // The record files its items under their ids' decimal text already.
        const Value saved = record->createDictionary();
        ValueDict items;
        for (const auto& [id, item] : saved["items"].asDictionary()) {
            items[id] = Value(item["value"].asInt());
        }
        state["items"] = Value(std::move(items));
    }
    if (options_.now) {
        const int64_t now = Clock::now();
        state["now"] =
            now <= INT32_MAX ? Value(static_cast<int32_t>(now)) : Value(static_cast<double>(now));
    }
    std::string json = JSONUtils::JSONStringFromParamsDictionary(state);
    // "scene" is always written, so the object is never "{}" and a comma may lead.
    if (resultIsNull) json.insert(json.size() - 1, ",\"result\":null");
    return json;
}

std::string PlayApp::recordJson() const {
    if (options_.gallery) return "{}";
    UserManager* users = UserManager::getInstance();
    return users->isLocalDataLoaded() ? users->getUserData() : std::string("{}");
}
