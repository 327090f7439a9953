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
// The web-service operations send at once through the engine's HTTP client (RequestFrame
// gives the wire form); the social ones go through the native bridge. Their answers come back
// on the main loop and reach the screens as the notifications of NotificationNames; every
// failure is silent apart from those notifications. The manager's own HTTP scope and bridge
// token end with it, so answers for a manager that was cleared run nothing. Main loop only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/AchievementModel.h"
#include "data/FinishType.h"
#include "data/GameTypes.h"
#include "data/PvPUserModel.h"
#include "data/UserDataModel.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/net/HttpRequestScope.h"
#include "online/BridgeOwner.h"

class UserManager : public engine::Ref {
public:
    // Created on first use, which starts it (init).
    static UserManager* getInstance();
    // The next getInstance() starts a new manager, whose record is loaded again.
    static void clearManager();

    // --- start-up and the local save
    // Registers the network-change receiver and asks the bridge for the device id, whose reply
    // loads the record (onDeviceIdReply).
    void init();
    // Asks the bridge ("getImei") for the device id.
    void getSec4Key();
    // The new-player record ("User.json" of the model store). A value that is not a dictionary
    // leaves the built-in record: five lives and nothing else.
    void setNewUserTemplate(const engine::Value& userTemplate);
    // The achievements advance by the model store's definitions, looked up at each use, so a
    // store loaded again is followed. `achievements` ("AchievementModel.json" converted, file
    // order: entries with "id" and "targets" {"type", "number", "value"}) puts definitions of
    // its own in their place, for tests and tools. A list equal to the store's (what the start
    // hands over) keeps following the store; null goes back to it.
    void setAchievementModels(const engine::Value& achievements);
    // The device id, or its second-half key part: its first four characters finish the
    // local-save key. Empty means the fallback of the build settings, also the default.
    void setDeviceKeyPart(const std::string& deviceId);
    const std::string& getDeviceKeyPart() const { return deviceKeyPart_; }
    // The bridge's answer to "getImei": a dictionary with "imei", else the fallback key part;
    // then the start-up load. Ignored once the record is loaded: the key never changes under
    // a loaded record.
    void onDeviceIdReply(const engine::Value& reply);
    // Reads the local save, or starts from the template when there is none or it is damaged
    // (keeping the damaged text aside), then posts "k-notiffy-init-manager". Runs once per
    // manager; true when the saved record was used.
    bool loadLocalUser();
    bool isLocalDataLoaded() const { return loaded_; }
    // Replaces the record with one built from the template, then asks for the push id.
    void createNewLocalUser();
    // Raises "dataversion" by 0.01 when `bumpVersion` and stores the enciphered record in the
    // preference store at once; the store writes it to disk at the end of the frame, so the
    // saves of one frame (a move's score and achievements, say) cost one write. A failed write
    // posts "k-notiffy-save-failed", once a run. False, storing nothing, before the start-up
    // load (an early save would overwrite the player's real one); false too while the store's
    // writes are failing (the record waits in memory for the next write).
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
    // Moves every achievement along as AchievementModel::progressAfter says (type 3: the score,
    // replacing the progress; other types: `number` must match and `amount` is added), storing
    // each one concerned through userUpdateAchievement. One reached stays reached until its
    // reward is taken, even when a later score is lower.
    void userUpdateChievementData(int32_t type, int32_t number, int32_t amount);
    // Stores the progress and state; posts "k-notiffy-change-user-achievement" for states 1
    // and 2; saves with the version bump.
    void userUpdateAchievement(int32_t id, int32_t value, FinishType finish);
    // Achievements whose goal is reached and reward not yet taken.
    int32_t getAchievementFinishNumber() const;

    // --- where the services live. Defaults: "https://" and the hosts of the build settings.
    void setWebServiceUrl(std::string baseUrl) { webServiceUrl_ = std::move(baseUrl); }
    const std::string& getWebServiceUrl() const { return webServiceUrl_; }
    void setGraphServiceUrl(std::string baseUrl) { graphServiceUrl_ = std::move(baseUrl); }
    const std::string& getGraphServiceUrl() const { return graphServiceUrl_; }

    // --- request payloads: Base64(cipher(Base64(text))) under the payload key or the
    // user-data key (RequestFrame).
    static std::string getEncodeData(const std::string& text);
    static std::string getEncodeUserData(const std::string& text);

    // --- web service: accounts, progress, scores, rankings
    // Registers the social session with the service; a good answer stores the session in the
    // record, takes the service's scores, and fetches the server copy of the record. A failure
    // posts "k-notiffy-login-to-game" with false.
    void createNewUser();
    // The server copy wins when it is newer (or right after a login), the local one is uploaded
    // when it is newer; an account without a copy gets the first-login gems. Guests send
    // nothing.
    void getUserDataFromServer();
    // The record's JSON; the answer is not read. Guests send nothing.
    void pushUserDataToServer();
    // Nothing for an empty user id or 0 points; the answer is not read.
    void pushScoreToServer(int32_t points, const std::string& userId, const std::string& appId,
                           const std::string& type);
    // The time-attack, single and endless bests, logged in only.
    void synchScore();
    // Posts "k-notiffy-get-top-ranking" (null on failure). Battle mode asks for the battle
    // ranking.
    void getTopRanking(kGameMode mode);
    // Posts "k-notiffy-get-top-ranking-map-friend" when `forMap` is 1, else
    // "k-notiffy-get-top-ranking-map"; nothing on failure. The service is always sent
    // "is_friend" 1, whatever `isFriend` says.
    void getTopRankingInCampaignMode(int32_t mapId, const engine::Value& friendIds,
                                     int32_t isFriend, int32_t forMap);
    // Asks the graph service about the record's token; posts "k-notiffy-verify-access-token"
    // with "Token Error" (status 400), the service's error message, or null (taken as valid).
    void verifyFacebookToken();

    // --- social login, friends, invitations (bridge)
    // A dictionary reply fills the session and registers it (createNewUser); any other reply,
    // or one without an account id, posts "k-notiffy-login-to-game" with false.
    void loginFacebook();
    // A dictionary reply empties the session and the record's copy of it: a guest again.
    void logoutFacebook();
    // The start-up outcome of a rejected token: log out, start a fresh record with the tutorial
    // and mode introductions marked seen, mark the session expired, save.
    void expireSession();
    // Guests and a manager that already has the list send nothing. Posts
    // "k-notiffy-get-friend-list" with the ids (null for a failed reply).
    void getFacebookFriend();
    // Null until the first friend-list reply, then the array of ids.
    const engine::Value& getFriendIds() const { return friendIds_; }
    // One page of friends who can be invited; posts "k-notiffy-get-friend-list-invitable" with
    // {"data": [{"name","token","url"}...], "after": cursor}, or null for a failed reply.
    void getInvitalbeFacebookFriend(const std::string& next);
    // Posts "k-notiffy-invite-friend": true only for a "success" of exactly "true".
    void inviteFriendPlayLevel(const std::vector<std::string>& tokens);
    // The reply's "push_id" goes into the record, saved with the version bump.
    void getUserPushID();
    // Hands the ad account id to the platform ("SetAdsID").
    void setAdsID(const std::string& id);

    // --- battle service: each posts its notification; null (end of battle: "status" false)
    // on failure.
    void getListBattle();
    void getStartBattleInfo(const std::string& fightUserId);
    // The answer is read and dropped.
    void getBattleKeepAlive(const std::string& fightUserId);
    void getEndBattleInfo(const std::string& fightUserId, int32_t point);
    void getListReward();
    void getBattleRanking();
    void getBattleHistory();
    void getBattleHonor();
    // Bridge "PushNotificationToUser"; no reply.
    void pushNotificationOnBattle(const std::string& pushId, const std::string& content);
    // The opponent picked in the lobby; kept (and alive) until the next pick.
    PvPUserModel* getBattleOpponent() const { return battleOpponent_.get(); }
    void setBattleOpponent(engine::RefPtr<PvPUserModel> opponent) {
        battleOpponent_ = std::move(opponent);
    }

    // "Single", "TimeAttack", "Endless"; "" for the other modes.
    static std::string modeName(kGameMode mode);

private:
    using Achievements = std::vector<engine::RefPtr<AchievementModel>>;

    UserManager();

    // The definitions of setAchievementModels, else the model store's.
    const Achievements& achievements() const;

    std::string localSaveKey() const;
    void keepDamagedSave(const std::string& text);
    void postAchievementCount();
    static void notify(const char* name, const engine::Value& object = engine::Value::null());

    using AnswerHandler = void (UserManager::*)(const engine::HttpResponse&);
    // POSTs `params` (as JSON) to `path` of the web service under `key`; `handler` may be
    // null when the answer is not read.
    void send(const std::string& path, const engine::ValueDict& params, const char* key,
              AnswerHandler handler, std::string tag = {});
    void sendText(const std::string& path, const std::string& json, const char* key,
                  AnswerHandler handler, std::string tag = {});
    void onCreateNewUser(const engine::HttpResponse& response);
    void onUserDataFromServer(const engine::HttpResponse& response);
    void onTopRanking(const engine::HttpResponse& response);
    void onTopRankingInCampaignMode(const engine::HttpResponse& response);
    void onVerifyFacebookToken(const engine::HttpResponse& response);
    void onLoginReply(const engine::Value& reply);
    void onListBattle(const engine::HttpResponse& response);
    void onStartBattle(const engine::HttpResponse& response);
    void onEndBattle(const engine::HttpResponse& response);
    void onListReward(const engine::HttpResponse& response);
    void onBattleRanking(const engine::HttpResponse& response);
    void onBattleHistory(const engine::HttpResponse& response);
    void onBattleHonor(const engine::HttpResponse& response);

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
    // Definitions in place of the store's; none: the store's.
    std::optional<Achievements> ownAchievements_;
    engine::Value friendIds_;
    engine::RefPtr<PvPUserModel> battleOpponent_;
    std::string webServiceUrl_;
    std::string graphServiceUrl_;
    // Last, so they go first: nothing of this manager runs after it starts dying.
    engine::HttpRequestScope http_;
    BridgeOwner bridgeOwner_;
};
