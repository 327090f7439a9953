// The loading screen's later steps: the model package, the folders and stores of the game, the
// session check, the final step and the way to the home menu.
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <rapidjson/document.h>

#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "data/SoundManager.h"
#include "engine/base/Clock.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/progression/LoadingScreen.h"
#include "widgets/LifeClock.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {

constexpr const char* kAtlases[] = {"tarnwick_texture_1.plist", "tarnwick_texture_2.plist",
                                    "tarnwick_texture_3.plist"};

std::string inFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The stored version as a decimal number; text that is not one counts as no package.
double installedVersion(const PackageUpdater& updater) {
    const std::string version = updater.getVersion();
    return version.empty() ? 0.0 : std::strtod(version.c_str(), nullptr);
}

// The manager that loads the record once the model store (and its record template) is there.
UserManager* freshUserManager() {
    UserManager* users = UserManager::getInstance();
    if (users->isLocalDataLoaded()) {
        // Made earlier (for its service addresses): its record loaded before the template was
        // known, so a new player would miss the template's contents. The save is read again.
        const std::string web = users->getWebServiceUrl();
        const std::string graph = users->getGraphServiceUrl();
        UserManager::clearManager();
        users = UserManager::getInstance();
        users->setWebServiceUrl(web);
        users->setGraphServiceUrl(graph);
    }
    return users;
}

}  // namespace

// --- 7. and 8. the model package

bool LoadingScreen::validateModelPackage(const std::string& unpackedFolder) {
    const std::string folder = inFolder(unpackedFolder) + kDownloadFolder + "/";
    for (const auto& file : ModelManager::modelFiles()) {
        rapidjson::Document document;
        if (!ModelManager::loadFileAndParse(folder + file.name, true, document)) return false;
        if (file.objectRoot ? !document.IsObject() : !document.IsArray()) return false;
    }
    return true;
}

void LoadingScreen::downLoadModel() {
    const std::string storage = FileUtils::getInstance()->getWritablePath();
    if (storage.empty()) {
        goToGame();
        return;
    }
    setProgress(15);
    updater_ = std::make_unique<PackageUpdater>(packageInfo_["modelFile"].asString(),
                                                packageInfo_["modelVersion"].asString(), storage);
    updater_->setConnectionTimeout(kPackageTimeoutSeconds);
    // A package that does not read must never replace models that do.
    updater_->setValidator(&LoadingScreen::validateModelPackage);
    updater_->setDelegate(this);
    updater_->update();
}

void LoadingScreen::onProgress(int percent) {
    if (!updater_) return;
    setStatus("Updating new data...");
    // The bar follows the download; the number stays at the step's 15.
    if (bar_) bar_->setPercent(15 + 0.3f * static_cast<float>(percent));
}

void LoadingScreen::onSuccess() {
    if (!updater_) return;
    useDownloadedModels_ = true;
    goToGame();
}

void LoadingScreen::onError(PackageUpdater::ErrorCode errorCode) {
    if (!updater_) return;
    if (errorCode == PackageUpdater::kNoNewVersion || installedVersion(*updater_) > 0) {
        // The package of an earlier start is in place and still good.
        useDownloadedModels_ = true;
        goToGame();
        return;
    }
    if (retryCount_ >= kMaxRetries) {
        goToGame();
        return;
    }
    setProgress(15);
    ++retryCount_;
    setStatus("Update failed, try again...");
    scheduleOnce([this](float) { retryDownload(); }, kRetrySeconds, kRetryTimer);
}

void LoadingScreen::retryDownload() {
    if (!updater_) return;
    setStatus("Update data...");
    updater_->update();
}

// --- 9. the game's folders and stores

void LoadingScreen::goToGame() {
    if (gameStarted_) return;
    gameStarted_ = true;
    unschedule(kRetryTimer);
    if (updater_) {
        updater_->setDelegate(nullptr);
        retiredUpdater_ = std::move(updater_);
    }
    setProgress(90);
    setStatus("Loading resource...");

    auto* files = FileUtils::getInstance();
    const std::string content = inFolder(getSettings().contentFolder);
    files->addSearchPath(useDownloadedModels_ ? files->getWritablePath() + kDownloadFolder
                                              : content + "encrypted");
    files->addSearchPath(content + "img");
    auto* frames = SpriteFrameCache::getInstance();
    for (const char* atlas : kAtlases) frames->addSpriteFramesWithFile(atlas);

    // The store reads its files through the paths just set.
    ModelManager::clearManager();
    ModelManager* models = ModelManager::getInstance();
    SoundManager::sharedManager();
    UserManager* users = freshUserManager();
    if (!getSettings().webService.empty()) users->setWebServiceUrl(getSettings().webService);
    if (!getSettings().graphService.empty()) users->setGraphServiceUrl(getSettings().graphService);
    users->setNewUserTemplate(models->getUserTemplate());
    ValueArray achievements;
    for (const auto& a : models->getAchievements()) achievements.push_back(a->createDictionary());
    users->setAchievementModels(Value(std::move(achievements)));
    // Otherwise "k-notiffy-init-manager" brings the record.
    if (users->isLocalDataLoaded()) onPushNotificationInit();
}

// --- 10. and 11. the session

void LoadingScreen::onPushNotificationInit() {
    if (recordHandled_) return;
    recordHandled_ = true;
    UserManager* users = UserManager::getInstance();
    if (users->getIsLogin()) {
        users->verifyFacebookToken();
    } else {
        onPushNotification(Value());
    }
}

void LoadingScreen::onPushNotification(const Value& rejected) {
    if (finishing_) return;
    finishing_ = true;
    tokenRejected_ = !rejected.isNull();
    scheduleOnce(
        [this](float) {
            finishLoading();
            scheduleOnce([this](float) { openHomeMenu(); }, kHomeMenuDelay, "kHomeMenu");
        },
        kFinalStepDelay, "kFinalStep");
}

void LoadingScreen::finishLoading() {
    HttpClient::getInstance()->setTimeoutForConnect(kGameTimeoutSeconds);
    HttpClient::getInstance()->setTimeoutForRead(kGameTimeoutSeconds);
    UserManager* users = UserManager::getInstance();
    if (auto config = ModelManager::getInstance()->getGameConfig()) {
        users->setAdsID(config->getAds_app_key_android());
    }
    setProgress(100);
    setStatus("Finished...");

    if (tokenRejected_) {
        // A fresh local record; the home menu offers to connect again.
        users->expireSession();
        return;
    }
    UserDataModel* record = users->getUserDataModel();
    record->setOpenGame(record->getOpenGame() + 1);
    users->synchScore();
    users->saveLocalData(true);
    NativeBridge::getInstance()->send("RemoveOldLocalNotification", Value(ValueDict{}));

    // The lives that came back while the game was closed.
    const LifeClock::ForegroundCredit credit =
        LifeClock::foregroundCredit(record->getLife(), record->getLifeTime(), Clock::now());
    if (credit.lives > 0) {
        users->increaseLife(credit.lives);
        record->setLifeTime(credit.lifeTime);
        users->saveLocalData(false);
    }
    users->getUserDataFromServer();
}

void LoadingScreen::openHomeMenu() {
    RefPtr<Scene> home = ScreenRoutes::makeScene(SceneRoute::HomeMenu);
    if (!home) {
        // Nothing to go on to (the menu's pictures are missing or damaged): the run ends as
        // a failed start rather than waiting on this screen for ever.
        std::fprintf(stderr, "tarnwick: the home menu could not be built\n");
        startFailed_ = true;
        Director::getInstance()->end();
        return;
    }
    Director::getInstance()->replaceScene(home);
}
