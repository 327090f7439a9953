// UserManager: the client side of the battle service. Every operation sends one request under
// the user-data key and posts one notification with its answer; a failure posts null (the end
// of a battle: "status" false), and the screens decide what to show.

#include <utility>

#include "data/BuildSettings.h"
#include "data/NotificationNames.h"
#include "engine/net/HttpResponse.h"
#include "online/ServiceAnswer.h"
#include "online/UserManager.h"

using engine::HttpResponse;
using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// Sends the player's battle requests and turns each answer into one notification. A request method
// hands send a path, the player's id from userData_ and a member handler; the handler runs when
// the response arrives, reads it through objectAnswer and reshapes it for notify. Nothing is
// stored in the manager between the two, so the notification is the sole result. The keep-alive is
// the exception, with no handler and no notification.
constexpr char kGetAllPath[] = "/gametarnwick/battle/getall";
constexpr char kStartFightPath[] = "/gametarnwick/battle/startfight";
constexpr char kKeepAlivePath[] = "/gametarnwick/battle/keepalive";
constexpr char kEndFightPath[] = "/gametarnwick/battle/endfight";
constexpr char kGetRewardPath[] = "/gametarnwick/battle/getreward";
constexpr char kGetRankPath[] = "/gametarnwick/battle/getrank";
constexpr char kGetLogPath[] = "/gametarnwick/battle/getlog";
constexpr char kRankLastDayPath[] = "/gametarnwick/battle/getranklastday";

// The answer when it is a JSON object, else null (a failure of any kind).
Value objectAnswer(const HttpResponse& response) {
    // An empty optional, an array and a bare scalar all collapse into one null Value, so a handler
    // needs a single isNull test. onEndBattle and onBattleHistory look up keys even in that null,
    // and count on getting back something that is neither a dictionary nor an array.
    auto answer = ServiceAnswer::received(response);
    return answer && answer->isDictionary() ? std::move(*answer) : Value();
}

}  // namespace

void UserManager::getListBattle() {
    send(kGetAllPath, {{"userid", Value(userData_->getID())}}, BuildSettings::kUserDataKey,
         &UserManager::onListBattle);
}

void UserManager::onListBattle(const HttpResponse& response) {
    const Value answer = objectAnswer(response);
    if (answer.isNull()) {
        notify(NotificationNames::kGetListBattle);
        return;
    }
    // One list, the top of the ranking first.
    ValueArray rank;
    // The order of the two names fixes the order of the list: with 3 "top" and 2 "bottom" entries,
    // the bottom ones start at index 3. Entries are not compared, so one sent in both parts is
    // listed twice.
    for (const char* part : {"top", "bottom"}) {
        for (const Value& entry : answer[part].asArray()) {
            if (entry.isDictionary()) rank.push_back(entry);
        }
    }
    // "rank" is present even when no entry was usable, which keeps an empty ranking distinct from
    // the null of a failure. The local rank is moved from here and must not be read below.
    ValueDict list{{"rank", Value(std::move(rank))}};
    // Parts the service left out stay out, so the lobby keeps what it shows.
    if (answer["detail"].isDictionary()) list["me"] = answer["detail"];
    if (answer["reward"].isDictionary()) list["reward"] = answer["reward"];
    // The service's value may be text or a number; listeners get text in both cases.
    if (answer["highest"].isString() || answer["highest"].isNumber()) {
        list["best"] = Value(answer["highest"].asString());
    }
    // Unlike "highest", this must arrive as a number; a string counts as left out.
    if (answer["next"].isNumber()) list["next"] = Value(answer["next"].asInt());
    notify(NotificationNames::kGetListBattle, Value(std::move(list)));
}

void UserManager::getStartBattleInfo(const std::string& fightUserId) {
    send(kStartFightPath,
         {{"userid", Value(userData_->getID())}, {"fight_userid", Value(fightUserId)}},
         BuildSettings::kUserDataKey, &UserManager::onStartBattle);
}

void UserManager::onStartBattle(const HttpResponse& response) {
    const Value answer = objectAnswer(response);
    // Three results are possible: null when no usable object came, false when the status is not
    // true, and true. A listener has to test for null before reading the flag.
    notify(NotificationNames::kGetStartBattle,
           answer.isNull() ? Value() : Value(ServiceAnswer::isTrue(answer["status"])));
}

void UserManager::getBattleKeepAlive(const std::string& fightUserId) {
    // Read and dropped: a missed keep-alive changes nothing here.
    send(kKeepAlivePath,
         {{"userid", Value(userData_->getID())}, {"fight_userid", Value(fightUserId)}},
         BuildSettings::kUserDataKey, nullptr);
}

void UserManager::getEndBattleInfo(const std::string& fightUserId, int32_t point) {
    // The point total goes out as a number, exactly as the caller gave it; no range is checked
    // here.
    send(kEndFightPath,
         {{"userid", Value(userData_->getID())},
          {"fight_userid", Value(fightUserId)},
          {"point", Value(point)}},
         BuildSettings::kUserDataKey, &UserManager::onEndBattle);
}

void UserManager::onEndBattle(const HttpResponse& response) {
    const Value answer = objectAnswer(response);
    // The null test comes first, so a failed request gives false without the status being looked
    // at. Listeners can rely on a dictionary with "status" here, never a bare null.
    ValueDict result{
        {"status", Value(!answer.isNull() && ServiceAnswer::isTrue(answer["status"]))}};
    // This does not depend on the status: a refused ending can still carry its detail.
    if (answer["detail"].isDictionary()) result["detail"] = answer["detail"];
    notify(NotificationNames::kGetEndBattle, Value(std::move(result)));
}

void UserManager::getListReward() {
    send(kGetRewardPath, {{"userid", Value(userData_->getID())}}, BuildSettings::kUserDataKey,
         &UserManager::onListReward);
}

void UserManager::onListReward(const HttpResponse& response) {
    const Value answer = objectAnswer(response);
    // As in onStartBattle, null means no usable answer and false means the service answered
    // without a true status.
    notify(NotificationNames::kGetRewardBattle,
           answer.isNull() ? Value() : Value(ServiceAnswer::isTrue(answer["status"])));
}

void UserManager::getBattleRanking() {
    // getTopRanking also ends up here for the battle mode, so its caller must listen for
    // kGetTopRankingBattle rather than kGetTopRanking.
    send(kGetRankPath, {{"userid", Value(userData_->getID())}}, BuildSettings::kUserDataKey,
         &UserManager::onBattleRanking);
}

void UserManager::onBattleRanking(const HttpResponse& response) {
    const Value answer = objectAnswer(response);
    if (answer.isNull()) {
        notify(NotificationNames::kGetTopRankingBattle);
        return;
    }
    // The three names are the fields to read from each row. The display name is under "name" here,
    // while onTopRanking has to ask for "username".
    ValueDict ranking{
        {"rank", ServiceAnswer::rankingRows(answer["data"], "point", "name", "avatar")}};
    if (answer["detail"].isDictionary()) ranking["detail"] = answer["detail"];
    notify(NotificationNames::kGetTopRankingBattle, Value(std::move(ranking)));
}

void UserManager::getBattleHistory() {
    send(kGetLogPath, {{"userid", Value(userData_->getID())}}, BuildSettings::kUserDataKey,
         &UserManager::onBattleHistory);
}

void UserManager::onBattleHistory(const HttpResponse& response) {
    const Value answer = objectAnswer(response);
    // log may refer into answer, so answer has to stay a named local until notify has run. An
    // empty log is still an array and is posted as such; a missing one becomes null.
    const Value& log = answer["log"];
    notify(NotificationNames::kGetBattleHistory, log.isArray() ? log : Value());
}

void UserManager::getBattleHonor() {
    send(kRankLastDayPath, {{"userid", Value(userData_->getID())}}, BuildSettings::kUserDataKey,
         &UserManager::onBattleHonor);
}

void UserManager::onBattleHonor(const HttpResponse& response) {
    const Value answer = objectAnswer(response);
    // The rows are wrapped under "rank" as in onBattleRanking, but no "detail" is passed on.
    notify(NotificationNames::kGetBattleHonor,
           answer.isNull()
               ? Value()
               : Value(ValueDict{{"rank", ServiceAnswer::rankingRows(answer["data"], "point",
                                                                     "name", "avatar")}}));
}
