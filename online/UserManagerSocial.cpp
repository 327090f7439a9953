// UserManager: the social login, friends, invitations and push id, all through the native
// bridge. Every reply is handled on the main loop (the bridge sees to that), under the
// manager's own token.

#include <utility>

#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "online/BridgeReply.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// Asks the native side for social data and applies or posts what comes back. Calls that need a
// reply use request with a callback and bridgeOwner_, while one-way messages use send. BridgeReply
// checks each reply before its fields are used. A login continues from onLoginReply into
// createNewUser, which reads the login fields set here, and the later service replies report its
// success.
constexpr char kInviteMessage[] = "Come and finish all level with me!";
constexpr char kInviteTitle[] = "Invite Friends";

NativeBridge& bridge() {
    return *NativeBridge::getInstance();
}

}  // namespace

void UserManager::loginFacebook() {
    bridge().request(
        "login", "loginFacebook", Value(ValueDict{}),
        [this](const Value& reply) { onLoginReply(reply); }, &bridgeOwner_);
}

void UserManager::onLoginReply(const Value& reply) {
    const auto id = BridgeReply::text(reply, "id");
    // Without an account id there is nothing to register: the same as a failed login.
    if (!id || id->empty()) {
        notify(NotificationNames::kLoginToGame, Value(false));
        return;
    }
    // All five login fields are set before createNewUser reads them. Only the id is required; a
    // missing name, email or token becomes empty text.
    loginId_ = *id;
    loginName_ = GameUtils::urlencode(BridgeReply::text(reply, "name").value_or(""));
    loginEmail_ = BridgeReply::text(reply, "email").value_or("");
    loginToken_ = BridgeReply::text(reply, "token").value_or("");
    // The id goes into a URL path: encoded, it cannot step out of it.
    loginAvatar_ = graphServiceUrl_ + "/" + GameUtils::urlencode(loginId_) + "/picture?type=large";
    createNewUser();
}

void UserManager::logoutFacebook() {
    bridge().request(
        "logout", "logoutFacebook", Value(ValueDict{}),
        [this](const Value& reply) {
            // Without a proper answer the identity is kept, both in memory and as last saved.
            if (!BridgeReply::isAnswer(reply)) return;
            loginId_.clear();
            loginName_.clear();
            loginEmail_.clear();
            loginToken_.clear();
            loginAvatar_.clear();
            // Saved after the fields are cleared, so that the emptied identity is what gets
            // stored.
            saveUserInfo();
        },
        &bridgeOwner_);
}

void UserManager::expireSession() {
    logoutFacebook();
    // The new record has to exist before the setters below run, or the flags would land on the old
    // one and be lost with it. The save comes last to include them.
    createNewLocalUser();
    isSessionExpired_ = true;
    // The player has seen the tutorial and the mode introductions in the old record.
    userData_->setTutorial(1);
    userData_->setTimeAttackInfo(1);
    userData_->setPuzzlesInfo(1);
    userData_->setEndlessInfo(1);
    userData_->setCampaignInfo(1);
    saveLocalData(true);
}

void UserManager::getFacebookFriend() {
    // A non-null friendIds_ means the list has been loaded. In that case, and without a login, the
    // call ends without a notification, so a caller must not wait for one.
    if (!getIsLogin() || !friendIds_.isNull()) return;
    bridge().request(
        "getFriend", "getFacebookFriendList", Value(ValueDict{}),
        [this](const Value& reply) {
            // friendIds_ is left untouched on failure, so a later call passes the guard above and
            // asks again.
            if (!BridgeReply::isAnswer(reply)) {
                notify(NotificationNames::kGetFriendList);
                return;
            }
            ValueArray& ids = friendIds_.array();
            for (const Value& id : reply["data"].asArray()) {
                if (id.isString()) ids.push_back(id);
            }
            notify(NotificationNames::kGetFriendList, friendIds_);
        },
        &bridgeOwner_);
}

void UserManager::getInvitalbeFacebookFriend(const std::string& next) {
    // The "after" posted with one page is the cursor to pass as next for the following page.
    bridge().request(
        "getFriend", "getInvatableFacebookFriendList", Value(ValueDict{{"next", Value(next)}}),
        [](const Value& reply) {
            // The callback captures nothing, so it can use only static members such as notify;
            // reading the manager's fields here would need `this`.
            if (!BridgeReply::isAnswer(reply)) {
                notify(NotificationNames::kGetFriendListInvitable);
                return;
            }
            ValueArray friends;
            for (const Value& entry : reply["data"].asArray()) {
                if (!entry.isDictionary()) continue;
                // Each row gets all three keys, with empty text for what is missing, so the list
                // can read them without testing.
                friends.push_back(Value(
                    ValueDict{{"name", Value(BridgeReply::text(entry, "name").value_or(""))},
                              {"token", Value(BridgeReply::text(entry, "token").value_or(""))},
                              {"url", Value(BridgeReply::text(entry, "url").value_or(""))}}));
            }
            // A page without a cursor says nothing about the next one: the key stays out, so
            // the list keeps the cursor it had.
            ValueDict page{{"data", Value(std::move(friends))}};
            if (auto after = BridgeReply::text(reply, "after")) page["after"] = Value(*after);
            notify(NotificationNames::kGetFriendListInvitable, Value(std::move(page)));
        },
        &bridgeOwner_);
}

void UserManager::inviteFriendPlayLevel(const std::vector<std::string>& tokens) {
    ValueArray list;
    // An empty token list is not stopped here: the request still goes out, with an empty "tokens".
    for (const std::string& token : tokens) list.push_back(Value(token));
    bridge().request(
        "invite", "InviteFriendPlayLevel",
        Value(ValueDict{{"tokens", Value(std::move(list))},
                        {"message", Value(kInviteMessage)},
                        {"title", Value(kInviteTitle)}}),
        [](const Value& reply) {
            // No answer means no notification, whereas an answered invitation posts its "success"
            // flag, true or false.
            if (!BridgeReply::isAnswer(reply)) return;
            notify(NotificationNames::kInviteFriend, Value(BridgeReply::flag(reply, "success")));
        },
        &bridgeOwner_);
}

void UserManager::getUserPushID() {
    bridge().request(
        "getPushID", "GetPushNotificationUserID", Value(ValueDict{}),
        [this](const Value& reply) {
            const auto pushId = BridgeReply::text(reply, "push_id");
            if (!pushId) return;
            // userData_ is read when the reply arrives, not when the request is made, so the id
            // goes to the record current at that time. onUserDataFromServer relies on this call to
            // save a record it has just taken over. A reply without an id saves nothing.
            userData_->setPushID(*pushId);
            saveLocalData(true);
        },
        &bridgeOwner_);
}

void UserManager::setAdsID(const std::string& id) {
    // A one-way message: no reply is expected, so a failure is not reported here.
    bridge().send("SetAdsID", Value(ValueDict{{"ID", Value(id)}}));
}

void UserManager::pushNotificationOnBattle(const std::string& pushId, const std::string& content) {
    bridge().send("PushNotificationToUser",
                  Value(ValueDict{{"push_id", Value(pushId)}, {"content", Value(content)}}));
}
