#pragma once
// UserManager: the process-wide owner of the one player record and of the player's session.
//
// Screens read and change lives, gems, items, results and achievements only through it; each
// change posts its notification from NotificationNames. The record is saved on the device,
// enciphered under a key made of the local-save prefix and four characters of the device id,
// in the preference store under "kGameLocalData". A save that cannot be read is kept under
// "kGameLocalDataBackup" (then "-1", "-2", ... for other damaged texts) before a fresh record
// replaces it, so a damaged save is never destroyed.
//
// The web-service and bridge operations are declared here but only write down what they were
// asked (pendingRequests()): they are sent by the online client once it exists, which will also
// deliver the answers and their notifications. Main loop only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/FinishType.h"
#include "data/GameTypes.h"
#include "data/UserDataModel.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class UserManager : public engine::Ref {
public:
    // One operation the online client is to carry out: its name as declared here, and the keys
    // of its request (not yet encoded).
    struct Request {
        std::string operation;
        engine::Value params;
    };
    // The request log keeps the newest this many.
    static constexpr size_t kMaxPendingRequests = 256;

    static UserManager* getInstance();
    // The next getInstance() starts a new manager, whose record is loaded again.
    static void clearManager();

    // --- start-up and the local save
    // The new-player record ("User.json" of the model store). A value that is not a dictionary
    // leaves the built-in record: five lives and nothing else.
    void setNewUserTemplate(const engine::Value& userTemplate);
    // The achievement definitions ("AchievementModel.json" converted, in file order): entries
    // with "id" and "targets" {"type", "number", "value"}. Without them no achievement advances.
    void setAchievementModels(const engine::Value& achievements);
    // The device id, or its second-half key part: its first four characters finish the
    // local-save key. Empty means the fallback of the build settings, also the default.
    void setDeviceKeyPart(const std::string& deviceId);
    const std::string& getDeviceKeyPart() const { return deviceKeyPart_; }
    // The bridge's answer to "getImei": a dictionary with "imei", else the fallback key part;
    // then the start-up load.
    void onDeviceIdReply(const engine::Value& reply);
    // Reads the local save, or starts from the template when there is none or it is damaged
    // (keeping the damaged text aside), then posts "k-notiffy-init-manager". Runs once per
    // manager; true when the saved record was used.
    bool loadLocalUser();
    bool isLocalDataLoaded() const { return loaded_; }
    // Replaces the record with one built from the template, then asks for the push id.
    void createNewLocalUser();
    // Raises "dataversion" by 0.01 when `bumpVersion`, stores the enciphered record and flushes
    // the preference store. False, storing nothing, before the start-up load (an early save
    // would overwrite the player's real one) or when the flush failed.
    bool saveLocalData(bool bumpVersion);
    // The deciphered text under "kGameLocalData"; "" when there is none.
    std::string getUserLocalData() const;
    // The record's JSON text.
    std::string getUserData() const;
    // Never null; owned by the manager (a pointer kept across a record replacement goes stale).
    UserDataModel* getUserDataModel() const { return userData_.get(); }
    // For the server copy's record; null is refused.
    void setUserDataModel(engine::RefPtr<UserDataModel> record);
    // Copies the social session into the record.
    void saveUserInfo();
    bool getIsLogin() const { return !userData_->getID().empty(); }
    bool getIsSessionExpired() const { return isSessionExpired_; }
    void setIsSessionExpired(bool expired) { isSessionExpired_ = expired; }
    bool getIsLoginSync() const { return isLoginSync_; }

    // --- lives and gems. Amounts of 0 or less change nothing; counts never go below 0 or past
    // INT32_MAX. Each real change posts its notification once; none of them saves.
    int32_t getCurrentLife() const { return userData_->getLife(); }
    bool getCanPlayGame(int32_t n) const { return getCurrentLife() >= n; }
    void increaseLife(int32_t n);
    // Dropping from 5 or more to below 5 starts the recovery clock ("life_time" = now).
    void decreaseLife(int32_t n);
    int32_t getCurrentGem() const { return userData_->getGem(); }
    void increaseGem(int32_t n);
    void decreaseGem(int32_t n);

    // --- items: post "k-notiffy-change-user-item" with the id and save with the version bump.
    // False (no post, no save) when nothing changed.
    bool userBuyItem(int32_t itemId, int32_t count);
    bool userUseItem(int32_t itemId, int32_t count);

    // --- results, forwarded to the record (no post, no save)
    void userFinishPuzzleMode(int32_t id, int32_t score, int32_t playTime);
    void userUnlockPuzzleMode(int32_t id);
    void userFinishCampaignMode(int32_t id, int32_t score, int32_t playTime);
    void userUnlockCampaignMode(int32_t id);
    void userUnlockCampaignLocation(int32_t location);
    // Single, time attack, endless: the mode's best; campaign and puzzle: level `id`'s best (0
    // without an entry); other modes 0.
    int32_t getBestScoreForGame(kGameMode mode, int32_t id) const;
    // Single, time attack, endless keep `score` when it is their best; with `upload` the score
    // goes to the web service; then a local save (bumped with `upload`). Campaign, puzzle and
    // the online mode change nothing: their scores go through the finishing calls.
    void updateScore(int32_t score, kGameMode mode, bool upload);
    // A score the web service holds for the account ("Single", "TimeAttack", "Endless"; other
    // types store nothing), as decimal text; saved with the version bump when stored.
    void updateScoreFromServer(const std::string& point, const std::string& type);

    // --- achievements
    // Advances every achievement whose target matches the event (type 3: the score, replacing
    // the progress; other types: `number` must match and `amount` is added). One reached stays
    // reached until its reward is taken, even when a later score is lower.
    void userUpdateChievementData(int32_t type, int32_t number, int32_t amount);
    // Stores the progress and state; posts "k-notiffy-change-user-achievement" for states 1
    // and 2; saves with the version bump.
    void userUpdateAchievement(int32_t id, int32_t value, FinishType finish);
    // Achievements whose goal is reached and reward not yet taken.
    int32_t getAchievementFinishNumber() const;

    // --- web service and bridge: written down for the online client, nothing else (see top)
    void createNewUser();
    // Guests send nothing.
    void getUserDataFromServer();
    void pushUserDataToServer();
    // Nothing for an empty user id or 0 points.
    void pushScoreToServer(int32_t points, const std::string& userId, const std::string& appId,
                           const std::string& type);
    // The time-attack, single and endless bests, logged in only.
    void synchScore();
    // Battle mode asks for the battle ranking.
    void getTopRanking(kGameMode mode);
    void getTopRankingInCampaignMode(int32_t mapId, const engine::Value& friendIds,
                                     int32_t isFriend, int32_t forMap);
    void verifyFacebookToken();
    void loginFacebook();
    void logoutFacebook();
    void getUserPushID();
    void getListBattle();
    void getStartBattleInfo(const std::string& fightUserId);
    void getBattleKeepAlive(const std::string& fightUserId);
    void getEndBattleInfo(const std::string& fightUserId, int32_t point);
    void getListReward();
    void getBattleRanking();
    void getBattleHistory();
    void getBattleHonor();
    void pushNotificationOnBattle(const std::string& pushId, const std::string& content);

    // Oldest first.
    const std::vector<Request>& pendingRequests() const { return pendingRequests_; }
    // Hands the log over and empties it.
    std::vector<Request> takePendingRequests();

    // "Single", "TimeAttack", "Endless"; "" for the other modes.
    static std::string modeName(kGameMode mode);

private:
    struct AchievementGoal {
        int32_t id;
        int32_t type;
        int32_t number;
        int32_t value;
    };

    UserManager();

    std::string localSaveKey() const;
    void keepDamagedSave(const std::string& text);
    void record(std::string operation, engine::ValueDict params = {});
    void postAchievementCount();

    bool isSessionExpired_ = false;
    std::string loginId_;
    std::string loginName_;
    std::string loginEmail_;
    std::string loginToken_;
    std::string loginAvatar_;
    std::string deviceKeyPart_;
    bool isLoginSync_ = false;
    engine::RefPtr<UserDataModel> userData_;

    bool loaded_ = false;
    engine::Value newUserTemplate_;
    std::vector<AchievementGoal> achievements_;
    std::vector<Request> pendingRequests_;
};
