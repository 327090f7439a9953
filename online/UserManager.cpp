/*
 * Carries the player record from start-up to save: init() asks for the device id, the reply fixes
 * the key, the record is loaded or built, and only then does saveLocalData() store anything.
 * Changes go straight into userData_, and observers hear of them through notify(). Lives, gems and
 * finished levels change memory only, while items, achievements and stored scores end in a save of
 * the whole record.
 */
#include "online/UserManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include <rapidjson/document.h>

#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/GameUtils.h"
#include "data/JSONLoad.h"
#include "data/JSONUtils.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "engine/base/Clock.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/storage/PreferenceStore.h"
#include "online/NativeBridge.h"
#include "online/NetworkChangeReceiver.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

constexpr char kLocalDataKey[] = "kGameLocalData";
constexpr char kLocalDataBackupKey[] = "kGameLocalDataBackup";
constexpr size_t kDeviceKeyPartLength = 4;
// Lives at which recovery stops counting.
constexpr int32_t kFullLives = 5;

engine::RefPtr<UserManager> instance;
// The player is told of a failed save once a run, however many managers the run makes.
bool saveFailureTold = false;

engine::PreferenceStore& prefs() {
    return *engine::PreferenceStore::getInstance();
}

int32_t saturatingAdd(int32_t a, int32_t b) {
    // The sum is formed in 64 bits because signed 32-bit overflow is undefined: 2147483647 + 1
    // becomes 2147483648 there and is clamped back to 2147483647.
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// What is left after taking `n` (> 0) from `count`, never below 0.
int32_t takeFrom(int32_t count, int32_t n) {
    return count > n ? count - n : 0;
}

// The version as the saved text will read back, so memory and the save agree to the bit.
float asSaved(float version) {
    // The number travels through the same writer and parser as a save, wrapped in a one-element
    // array. If it does not come back as a number, the given value is kept.
    const std::string text = JSONUtils::JSONStringFromParamsArray({Value(version)});
    rapidjson::Document doc;
    if (!JSONLoad::parse(text, doc)) return version;
    const Value back = JSONLoad::toValue(doc).at(0);
    return back.isNumber() ? back.asFloat() : version;
}

Value builtInNewUser() {
    return Value(ValueDict{{"life", Value(kFullLives)}});
}

}  // namespace

UserManager* UserManager::getInstance() {
    if (!instance) {
        instance = engine::RefPtr<UserManager>(new UserManager());
        // init() runs after `instance` is set, so a getInstance() call made during it finds this
        // manager instead of building a second one.
        instance->init();
    }
    return instance.get();
}

void UserManager::clearManager() {
    // Nothing is saved here: the next manager starts from the last stored save. Pointers obtained
    // from getInstance() must not be kept across this call.
    instance.reset();
}

// The built-in record is in place from the start, so the getters that read userData_ work before
// the load has run.
UserManager::UserManager()
    : deviceKeyPart_(BuildSettings::kLocalSaveKeyFallback),
      userData_(UserDataModel::createFromDictionary(builtInNewUser())),
      webServiceUrl_(std::string("https://") + BuildSettings::kWebServiceHost),
      graphServiceUrl_(std::string("https://") + BuildSettings::kGraphServiceHost) {}

void UserManager::init() {
    NetworkChangeReceiver::start();
    // The load hangs on the reply to this request. Until it arrives the manager shows the built-in
    // record and refuses saves.
    getSec4Key();
}

void UserManager::getSec4Key() {
    // The handler captures a bare `this`; passing bridgeOwner_ is what ties the request to this
    // manager's lifetime.
    NativeBridge::getInstance()->request(
        "imei", "getImei", Value(ValueDict{}),
        [this](const Value& reply) { onDeviceIdReply(reply); }, &bridgeOwner_);
}

// --- start-up and the local save

void UserManager::setNewUserTemplate(const Value& userTemplate) {
    // Only stored here. It has to be set before the load to shape the record that a first start
    // creates.
    newUserTemplate_ = userTemplate;
}

void UserManager::setAchievementModels(const Value& achievements) {
    if (achievements.isNull()) {
        ownAchievements_.reset();
        return;
    }
    Achievements given;
    for (const Value& entry : achievements.asArray()) {
        // Entries the model refuses are left out, and the comparison below sees only the accepted
        // ones.
        if (auto model = AchievementModel::createFromDictionary(entry)) given.push_back(model);
    }
    const auto& stored = ModelManager::getInstance()->getAchievements();
    // The models are different objects, so they are compared by their dictionaries. Length and
    // order count as well.
    const bool storesOwn = std::equal(given.begin(), given.end(), stored.begin(), stored.end(),
                                      [](const auto& a, const auto& b) {
                                          return a->createDictionary() == b->createDictionary();
                                      });
    if (storesOwn) {
        ownAchievements_.reset();
    } else {
        // An empty list that differs from the store's is kept too and means no goals at all; the
        // optional tells that apart from "follow the store".
        ownAchievements_ = std::move(given);
    }
}

const UserManager::Achievements& UserManager::achievements() const {
    return ownAchievements_ ? *ownAchievements_ : ModelManager::getInstance()->getAchievements();
}

void UserManager::setDeviceKeyPart(const std::string& deviceId) {
    // "123456" gives "1234"; an id shorter than four characters is used whole.
    deviceKeyPart_ = deviceId.empty() ? std::string(BuildSettings::kLocalSaveKeyFallback)
                                      : deviceId.substr(0, kDeviceKeyPartLength);
}

void UserManager::onDeviceIdReply(const Value& reply) {
    if (loaded_) return;
    // The key part must be set before the load, which deciphers with it. A reply of another type
    // ends as empty text and so as the fallback.
    setDeviceKeyPart(reply.isDictionary() ? reply["imei"].asString() : std::string());
    loadLocalUser();
}

std::string UserManager::localSaveKey() const {
    return std::string(BuildSettings::kLocalSaveKeyPrefix) + deviceKeyPart_;
}

bool UserManager::loadLocalUser() {
    if (loaded_) return false;
    const std::string saved = prefs().getStringForKey(kLocalDataKey);
    engine::RefPtr<UserDataModel> restored;
    if (!saved.empty()) {
        rapidjson::Document doc;
        const std::string text = getUserLocalData();
        if (!text.empty() && JSONLoad::parse(text, doc)) {
            // `restored` stays null whichever step fails: deciphering to nothing, parsing, or
            // building the model. All three lead to the same backup.
            restored = UserDataModel::createFromDictionary(JSONLoad::toDictionary(doc));
        }
        // The backup takes the stored text still enciphered, and takes it before a later save can
        // overwrite kLocalDataKey.
        if (!restored) keepDamagedSave(saved);
    }
    if (restored) {
        userData_ = restored;
    } else {
        createNewLocalUser();
    }
    // Set before the post, so an observer that saves in response is not refused and one that loads
    // again gets false.
    loaded_ = true;
    notify(NotificationNames::kInitManager);
    return restored != nullptr;
}

void UserManager::keepDamagedSave(const std::string& text) {
    // A damaged text seen before is kept once, however often the game starts on it.
    std::string key = kLocalDataBackupKey;
    // Looks for the first free key. With the plain key and "-1" holding other texts, the second
    // round builds "-2" and the loop ends there if it is free.
    for (int n = 1; prefs().hasKey(key); ++n) {
        if (prefs().getStringForKey(key) == text) return;
        key = std::string(kLocalDataBackupKey) + "-" + std::to_string(n);
    }
    std::fprintf(stderr, "tarnwick: the local save could not be read; kept under %s\n",
                 key.c_str());
    prefs().setStringForKey(key, text);
}

void UserManager::createNewLocalUser() {
    auto fresh = UserDataModel::createFromDictionary(newUserTemplate_);
    // An unset template is null and falls back to the built-in record. Nothing is saved here; the
    // fresh record reaches the store with the next saveLocalData().
    userData_ = fresh ? fresh : UserDataModel::createFromDictionary(builtInNewUser());
    getUserPushID();
}

bool UserManager::saveLocalData(bool bumpVersion) {
    if (!loaded_) return false;
    float version = userData_->getDataVersion();
    // The sum is made in double and rounded to float once: 1.0 becomes the float nearest 1.01.
    if (bumpVersion) version = static_cast<float>(static_cast<double>(version) + 0.01);
    // The version must be set before getUserData() below turns the record into text, or the save
    // would carry the old one.
    userData_->setDataVersion(asSaved(version));
    prefs().setStringForKey(kLocalDataKey, Cryptor::encryptAES128(localSaveKey(), getUserData()));
    // Each write syncs the disk twice, and a single move can save a dozen times: the store
    // writes once at the end of the frame. A failed write keeps the record in the store's
    // memory, and the next write takes it; the store logs the failure.
    prefs().flushSoon([](bool written) {
        if (written || saveFailureTold) return;
        saveFailureTold = true;
        notify(NotificationNames::kSaveFailed);
    });
    // This is the store's state now, not the outcome of the write just asked for, which reaches
    // the callback later.
    return !prefs().isFailing();
}

std::string UserManager::getUserLocalData() const {
    const std::string saved = prefs().getStringForKey(kLocalDataKey);
    return saved.empty() ? std::string() : Cryptor::decryptAES128(localSaveKey(), saved);
}

std::string UserManager::getUserData() const {
    return JSONUtils::JSONStringFromParamsDictionary(userData_->createDictionary().asDictionary());
}

void UserManager::setUserDataModel(engine::RefPtr<UserDataModel> record) {
    // Nothing is posted or saved here; that is left to the caller.
    if (record) userData_ = std::move(record);
}

void UserManager::saveUserInfo() {
    // Empty session fields are copied as well, so an empty loginId_ makes getIsLogin() false
    // again.
    userData_->setID(loginId_);
    userData_->setName(loginName_);
    userData_->setEmail(loginEmail_);
    userData_->setAvatar(loginAvatar_);
    userData_->setToken(loginToken_);
}

// --- lives and gems

void UserManager::increaseLife(int32_t n) {
    if (n <= 0) return;
    const int32_t before = userData_->getLife();
    userData_->setLife(saturatingAdd(before, n));
    // The count is read back because saturation can leave it unchanged: at INT32_MAX nothing is
    // posted.
    if (userData_->getLife() != before) notify(NotificationNames::kChangeUserLife);
}

void UserManager::decreaseLife(int32_t n) {
    const int32_t before = userData_->getLife();
    if (n <= 0 || before <= 0) return;
    const int32_t after = takeFrom(before, n);
    userData_->setLife(after);
    // Only crossing the limit starts the clock. From 6 to 5 nothing starts, from 5 to 4 it does,
    // and from 4 to 3 the earlier start time stays, so losing another life does not restart the
    // recovery.
    if (before >= kFullLives && after < kFullLives) {
        userData_->setLifeTime(static_cast<int32_t>(engine::Clock::now()));
    }
    notify(NotificationNames::kChangeUserLife);
}

void UserManager::increaseGem(int32_t n) {
    if (n <= 0) return;
    const int32_t before = userData_->getGem();
    userData_->setGem(saturatingAdd(before, n));
    if (userData_->getGem() != before) notify(NotificationNames::kChangeUserGem);
}

void UserManager::decreaseGem(int32_t n) {
    const int32_t before = userData_->getGem();
    if (n <= 0 || before <= 0) return;
    // Taking 5 from 3 leaves 0 and reports no shortfall, so a caller charging a full price has to
    // compare with getCurrentGem() first.
    userData_->setGem(takeFrom(before, n));
    notify(NotificationNames::kChangeUserGem);
}

// --- items

bool UserManager::userBuyItem(int32_t itemId, int32_t count) {
    // The record decides whether the purchase counts. The post comes before the save, so what an
    // observer changes while handling it is saved too.
    if (!userData_->userDataBuyItem(itemId, count)) return false;
    notify(NotificationNames::kChangeUserItem, Value(itemId));
    saveLocalData(true);
    return true;
}

bool UserManager::userUseItem(int32_t itemId, int32_t count) {
    if (!userData_->userDataUseItem(itemId, count)) return false;
    notify(NotificationNames::kChangeUserItem, Value(itemId));
    saveLocalData(true);
    return true;
}

// --- results

void UserManager::userFinishPuzzleMode(int32_t id, int32_t score, int32_t playTime) {
    // The result stays in memory until some later saveLocalData(), as with the four calls below.
    userData_->userDataFinishPuzzleMode(id, score, playTime);
}

void UserManager::userUnlockPuzzleMode(int32_t id) {
    userData_->userDataUnlockPuzzleMode(id);
}

void UserManager::userFinishCampaignMode(int32_t id, int32_t score, int32_t playTime) {
    userData_->userDataFinishCampaignMode(id, score, playTime);
}

void UserManager::userUnlockCampaignMode(int32_t id) {
    userData_->userDataUnlockCampaignMode(id);
}

void UserManager::userUnlockCampaignLocation(int32_t location) {
    userData_->userDataUnlockCampaignLocation(location);
}

int32_t UserManager::getBestScoreForGame(kGameMode mode, int32_t id) const {
    switch (mode) {
        case kGameModeSingle:
            return userData_->getSingleModeData()->getScore();
        case kGameModeTimeAttack:
            return userData_->getTimeAttackModeData()->getScore();
        case kGameModeEndless:
            return userData_->getEndlessModeData()->getScore();
        case kGameModeCampaign: {
            const PuzzleModeData* level = userData_->getCampaignModeByID(id);
            // A level may have no entry yet, so the lookup can give null. The three mode records
            // above are used unchecked and must exist.
            return level ? level->getScore() : 0;
        }
        case kGameModePuzzle: {
            const PuzzleModeData* puzzle = userData_->getPuzzleModeByID(id);
            return puzzle ? puzzle->getScore() : 0;
        }
        default:
            return 0;
    }
}

void UserManager::updateScore(int32_t score, kGameMode mode, bool upload) {
    switch (mode) {
        case kGameModeCampaign:
        case kGameModePuzzle:
        case kGameModeOnline:
            // Returns before the upload and the save, so these modes leave the version alone too.
            return;
        case kGameModeSingle:
            userData_->getSingleModeData()->setScore(score);
            break;
        case kGameModeTimeAttack:
            userData_->getTimeAttackModeData()->setScore(score);
            break;
        case kGameModeEndless:
            userData_->getEndlessModeData()->setScore(score);
            break;
        default:
            break;
    }
    // The score just made is sent, not the stored best.
    if (upload) pushScoreToServer(score, userData_->getID(), BuildSettings::kAppId, modeName(mode));
    // Without an upload the version stays as it is, so the save does not make the local record
    // look newer than the server's copy.
    saveLocalData(upload);
}

void UserManager::updateScoreFromServer(const std::string& point, const std::string& type) {
    // Text without a leading number counts as 0.
    const int32_t score = GameUtils::leadingInt(point).value_or(0);
    if (type == modeName(kGameModeTimeAttack)) {
        userData_->getTimeAttackModeData()->setScore(score);
    } else if (type == modeName(kGameModeSingle)) {
        userData_->getSingleModeData()->setScore(score);
    } else if (type == modeName(kGameModeEndless)) {
        userData_->getEndlessModeData()->setScore(score);
    } else {
        // Leaves before the save, so an unknown type does not raise the version.
        return;
    }
    saveLocalData(true);
}

// --- achievements

void UserManager::userUpdateChievementData(int32_t type, int32_t number, int32_t amount) {
    // A copy: each update posts, and an observer may load the store again.
    const Achievements goals = achievements();
    for (const auto& goal : goals) {
        // Looked up anew for each goal, since the update in an earlier round may have changed the
        // record. A goal without an entry starts from progress 0, in progress.
        const AchievementModelData* entry = userData_->getAchievementDataByID(goal->getID());
        const auto next = goal->progressAfter(type, number, amount, entry ? entry->getStatus() : 0,
                                              entry ? entry->getFinish() : kFinishInProgress);
        // No value means the goal is not concerned. Each goal that is gets its own save and
        // version step, so three of them raise the version by about 0.03, with a single disk write
        // at the end of the frame.
        if (next) {
            userUpdateAchievement(goal->getID(), next->status,
                                  static_cast<FinishType>(next->finish));
        }
    }
}

void UserManager::userUpdateAchievement(int32_t id, int32_t value, FinishType finish) {
    // The record changes first because the posted count is read from it. Taking a reward lowers
    // that count, so it posts as well.
    userData_->userDataUpdateAchievent(id, value, finish);
    if (finish == kFinishCompleted || finish == kFinishRewardTaken) postAchievementCount();
    saveLocalData(true);
}

int32_t UserManager::getAchievementFinishNumber() const {
    int32_t finished = 0;
    // Walks the definitions, not the record, so a stored entry without a definition is not
    // counted.
    for (const auto& goal : achievements()) {
        const AchievementModelData* progress = userData_->getAchievementDataByID(goal->getID());
        if (progress && progress->getFinish() == kFinishCompleted) ++finished;
    }
    return finished;
}

void UserManager::postAchievementCount() {
    notify(NotificationNames::kChangeUserAchievement, Value(getAchievementFinishNumber()));
}

void UserManager::notify(const char* name, const Value& object) {
    engine::NotificationCenter::getInstance()->postNotification(name, object);
}

// --- names

std::string UserManager::modeName(kGameMode mode) {
    // These names are the score types sent with an upload and matched again in
    // updateScoreFromServer(), so renaming one affects both directions.
    switch (mode) {
        case kGameModeSingle:
            return "Single";
        case kGameModeTimeAttack:
            return "TimeAttack";
        case kGameModeEndless:
            return "Endless";
        default:
            return "";
    }
}
