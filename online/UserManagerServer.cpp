// UserManager: the game's web service (accounts, progress, scores, rankings) and the graph
// service's token check.

#include <utility>

#include "data/BuildSettings.h"
#include "data/GameUtils.h"
#include "data/JSONUtils.h"
#include "data/NotificationNames.h"
#include "engine/net/HttpResponse.h"
#include "online/RequestFrame.h"
#include "online/ServiceAnswer.h"
#include "online/UserManager.h"

using engine::HttpRequest;
using engine::HttpResponse;
using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// Talks to the web service and merges its answers into the player's record. send turns parameters
// into JSON and sendText frames the text with a key, adds the account token and posts it;
// "/minigame" paths use the payload key and "/gametarnwick" paths the user-data key. A login runs
// from createNewUser through onCreateNewUser to onUserDataFromServer, which chooses between the
// local and the server's record, with isLoginSync_ marking that the exchange belongs to a login.
// Scores and rankings are separate requests, and the token check goes to the graph service without
// the frame.
constexpr char kInsertUserPath[] = "/minigame/user/insertuser";
constexpr char kInsertPointPath[] = "/minigame/user/insertpoint";
constexpr char kGetPointPath[] = "/minigame/user/getpoint";
constexpr char kLogGetPath[] = "/gametarnwick/log/get";
constexpr char kLogUpdatePath[] = "/gametarnwick/log/update";
constexpr char kLogRankingPath[] = "/gametarnwick/log/ranking";
constexpr int32_t kFirstLoginGems = 10;
constexpr long kStatusBadRequest = 400;
constexpr char kTokenError[] = "Token Error";

}  // namespace

// --- the request frame

std::string UserManager::getEncodeData(const std::string& text) {
    return RequestFrame::encode(text, BuildSettings::kPayloadKey);
}

std::string UserManager::getEncodeUserData(const std::string& text) {
    return RequestFrame::encode(text, BuildSettings::kUserDataKey);
}

// The key must be the one that belongs to the path. A null handler means the answer is dropped.
void UserManager::send(const std::string& path, const ValueDict& params, const char* key,
                       AnswerHandler handler, std::string tag) {
    sendText(path, JSONUtils::JSONStringFromParamsDictionary(params), key, handler, std::move(tag));
}

// Takes finished JSON, for callers such as pushUserDataToServer that already hold text and have no
// dictionary to convert.
void UserManager::sendText(const std::string& path, const std::string& json, const char* key,
                           AnswerHandler handler, std::string tag) {
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = webServiceUrl_ + path;
    request.body = RequestFrame::body(json, key);
    // The service tells accounts apart by their token; the body only names the account.
    if (const std::string& token = userData_->getToken(); !token.empty()) {
        // This is the token of the current record, not loginToken_; createNewUser sends the latter
        // in its body.
        request.headers.push_back("Authorization: Bearer " + token);
    }
    // The tag comes back in the response, which is how onTopRankingInCampaignMode tells its two
    // callers apart.
    request.tag = std::move(tag);
    if (handler) {
        // The scope ends with the manager, so `this` is alive whenever this runs.
        request.callback = [this, handler](const HttpResponse& response) {
            (this->*handler)(response);
        };
    }
    http_.send(std::move(request));
}

// --- accounts

void UserManager::createNewUser() {
    // The login fields must be filled first, which onLoginReply does. loginName_ is already
    // URL-encoded by then, so it must not be encoded again here.
    send(kInsertUserPath,
         {{"appid", Value(BuildSettings::kAppId)},
          {"username", Value(loginName_)},
          {"avatar", Value(loginAvatar_)},
          {"userid", Value(loginId_)},
          {"email", Value(loginEmail_)},
          {"token", Value(loginToken_)}},
         BuildSettings::kPayloadKey, &UserManager::onCreateNewUser);
}

void UserManager::onCreateNewUser(const HttpResponse& response) {
    const auto answer = ServiceAnswer::received(response);
    if (!answer || !ServiceAnswer::isTrue((*answer)["status"])) {
        notify(NotificationNames::kLoginToGame, Value(false));
        return;
    }
    saveUserInfo();
    saveLocalData(true);
    // The server's scores are taken in before synchScore sends any, so the best scores sent back
    // are read after the merge. Points and types are handed on as text.
    for (const Value& score : (*answer)["data"].asArray()) {
        if (!score.isDictionary()) continue;
        updateScoreFromServer(score["point"].asString(), score["type"].asString());
    }
    synchScore();
    // Must be set before the request below is answered: onUserDataFromServer reads it to prefer
    // the server's record and to post the login result.
    isLoginSync_ = true;
    getUserDataFromServer();
}

// --- progress

void UserManager::getUserDataFromServer() {
    // Without a login no request is made, so neither a notification nor the achievement count
    // follows from this call.
    if (!getIsLogin()) return;
    send(kLogGetPath, {{"id", Value(userData_->getID())}}, BuildSettings::kUserDataKey,
         &UserManager::onUserDataFromServer);
}

void UserManager::onUserDataFromServer(const HttpResponse& response) {
    const auto answer = ServiceAnswer::received(response);
    // "data" missing or null: the account has no copy yet. Any other shape is no answer.
    const Value& copy = answer ? (*answer)["data"] : Value::null();
    // A missing answer also leaves copy null, so the answer itself has to be tested too. Otherwise
    // a network failure would pass for a new account, grant the gems and upload the local record.
    const bool understood =
        answer && answer->isDictionary() && (copy.isNull() || copy.isDictionary());
    if (!understood) {
        if (isLoginSync_) notify(NotificationNames::kLoginToGame, Value(true));
        postAchievementCount();
        return;
    }
    if (copy.isNull()) {
        // The 10 gems are added before the upload is built. This branch posts the first-time
        // notification in place of kLoginToGame, even during a login.
        increaseGem(kFirstLoginGems);
        getUserPushID();
        pushUserDataToServer();
        notify(NotificationNames::kLoginToGameFirstTime, Value(true));
        postAchievementCount();
        return;
    }

    // A copy without a numeric version counts as 0. With server 5 and local 3 the server's record
    // is taken; with server 3 and local 5 the local one is uploaded, unless this is a login, where
    // the server's 3 still replaces the local 5. Equal versions outside a login change nothing.
    const float server = copy["dataversion"].isNumber() ? copy["dataversion"].asFloat() : 0.0f;
    const float local = userData_->getDataVersion();
    if (server > local || isLoginSync_) {
        // If no record can be built from the copy, the current one stays in use.
        if (auto record = UserDataModel::createFromDictionary(copy)) {
            userData_ = record;
            // The replaced record takes its token with it, and sendText authorises from userData_,
            // so the login token is put on the new one at once.
            if (isLoginSync_) userData_->setToken(loginToken_);
            // Saved by the push-id reply, or else by the next save.
            getUserPushID();
        }
    } else if (server < local) {
        pushUserDataToServer();
    }
    if (isLoginSync_) notify(NotificationNames::kLoginToGame, Value(true));
    postAchievementCount();
}

void UserManager::pushUserDataToServer() {
    if (!getIsLogin()) return;
    // getUserData() is passed as the body text itself, hence sendText rather than send.
    sendText(kLogUpdatePath, getUserData(), BuildSettings::kUserDataKey, nullptr);
}

// --- scores

void UserManager::pushScoreToServer(int32_t points, const std::string& userId,
                                    const std::string& appId, const std::string& type) {
    // Zero stands for no score: synchScore calls this for each of its modes, and those without a
    // best score stop here.
    if (userId.empty() || points == 0) return;
    send(kInsertPointPath,
         {{"appid", Value(appId)},
          {"userid", Value(userId)},
          {"point", Value(std::to_string(points))},
          {"type", Value(type)}},
         BuildSettings::kPayloadKey, nullptr);
}

void UserManager::synchScore() {
    if (!getIsLogin()) return;
    // At most three requests go out, one per mode with points. Campaign and battle results are not
    // sent this way.
    for (kGameMode mode : {kGameModeTimeAttack, kGameModeSingle, kGameModeEndless}) {
        pushScoreToServer(getBestScoreForGame(mode, 0), userData_->getID(), BuildSettings::kAppId,
                          modeName(mode));
    }
}

// --- rankings

void UserManager::getTopRanking(kGameMode mode) {
    // Battle rankings have their own path, key and notification.
    if (mode == kGameModeBattle) {
        getBattleRanking();
        return;
    }
    send(kGetPointPath, {{"appid", Value(BuildSettings::kAppId)}, {"type", Value(modeName(mode))}},
         BuildSettings::kPayloadKey, &UserManager::onTopRanking);
}

void UserManager::onTopRanking(const HttpResponse& response) {
    const auto answer = ServiceAnswer::received(response);
    // This answer is a bare array, not an object with a "data" key, so an object is treated as a
    // failure and posts null.
    if (!answer || !answer->isArray()) {
        notify(NotificationNames::kGetTopRanking);
        return;
    }
    notify(NotificationNames::kGetTopRanking,
           ServiceAnswer::rankingRows(*answer, "point", "username", "avatar"));
}

void UserManager::getTopRankingInCampaignMode(int32_t mapId, const Value& friendIds,
                                              int32_t isFriend, int32_t forMap) {
    (void)isFriend;
    ValueArray ids;
    // Ids that are not strings are left out rather than converted.
    for (const Value& id : friendIds.asArray()) {
        if (id.isString()) ids.push_back(id);
    }
    // The tag tells the answer which screen asked: "1" the campaign map, "0" the level dialog.
    send(kLogRankingPath,
         {{"id", Value(userData_->getID())},
          {"is_friend", Value(1)},
          {"map_id", Value(mapId)},
          {"friend_list", Value(std::move(ids))}},
         BuildSettings::kUserDataKey, &UserManager::onTopRankingInCampaignMode,
         forMap == 1 ? "1" : "0");
}

void UserManager::onTopRankingInCampaignMode(const HttpResponse& response) {
    const auto answer = ServiceAnswer::received(response);
    // Unlike onTopRanking, a failure posts nothing, so a screen cannot wait for a notification to
    // learn of it.
    if (!answer || !answer->isDictionary()) return;
    const Value& ranking = (*answer)["ranking"];
    if (!ranking.isArray()) return;
    // The level is taken from the answer, not from the request.
    Value result(ValueDict{{"data", ServiceAnswer::rankingRows(ranking, "score", "name", "avatar")},
                           {"level", Value(ServiceAnswer::number((*answer)["map_id"]))}});
    // The sender sets "1" only for a forMap of 1 and "0" for every other value, so "1" leads to
    // kGetTopRankingMapFriend and "0" to kGetTopRankingMap.
    notify(response.tag != "0" ? NotificationNames::kGetTopRankingMapFriend
                               : NotificationNames::kGetTopRankingMap,
           result);
}

// --- the token check

void UserManager::verifyFacebookToken() {
    // Built by hand because send would make a framed POST with an Authorization header; this is a
    // plain GET with the token in the query.
    HttpRequest request;
    request.method = HttpRequest::Method::Get;
    // The token is outside text: encoded, it can only ever be the query's value.
    request.url =
        graphServiceUrl_ + "/me?access_token=" + GameUtils::urlencode(userData_->getToken());
    request.callback = [this](const HttpResponse& response) { onVerifyFacebookToken(response); };
    http_.send(std::move(request));
}

void UserManager::onVerifyFacebookToken(const HttpResponse& response) {
    // Status 400 alone counts as a rejected token, whatever the body holds, so it is tested before
    // the body is read.
    if (response.statusCode == kStatusBadRequest) {
        notify(NotificationNames::kVerifyAccessToken, Value(kTokenError));
        return;
    }
    const auto answer = ServiceAnswer::received(response);
    const Value& error = answer ? (*answer)["error"] : Value::null();
    // Null is posted both when the answer holds no error object and when there is no readable
    // answer, so a listener cannot tell these two apart.
    if (!error.isDictionary()) {
        notify(NotificationNames::kVerifyAccessToken);
        return;
    }
    // An error without a readable message is still a rejected token.
    const Value& message = error["message"];
    notify(NotificationNames::kVerifyAccessToken,
           message.isString() && !message.asString().empty() ? message : Value(kTokenError));
}
