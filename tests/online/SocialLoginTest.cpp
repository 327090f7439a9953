// The social flows of UserManager through a scripted platform side: login, logout, the expired
// session, friends, invitable friends, invitations and the push id.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/online/OnlineTestFixture.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
using platform::ScriptedPlatform;

namespace {

// Every test but the start-up one calls start() first, which loads the local user, runs two frames
// and clears the recorded messages and posts. Counts in the tests therefore begin at zero.
class SocialLoginTest : public testsupport::OnlineTestFixture {};

TEST_F(SocialLoginTest, ALoginReplyThatIsNoAccountFailsWithoutTheService) {
    start();
    // Four ways to have no account: no reply, a text, a dictionary without an id and one whose id
    // is empty. Each must post false.
    for (const Value& reply :
         {Value(), Value("cancelled"), dict({{"name", Value("Ann")}}), dict({{"id", Value("")}})}) {
        // onlyPost() demands exactly one post, so those of the previous reply have to go first.
        posts_.clear();
        platform().answer("loginFacebook", reply);
        manager().loginFacebook();
        ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));
        EXPECT_EQ(onlyPost(NotificationNames::kLoginToGame), Value(false));
    }
    // A few more frames run before the check that none of the four replies led to a web request.
    advanceFrames(5);
    EXPECT_TRUE(service().requests().empty());
    EXPECT_FALSE(manager().getIsLogin());
}

TEST_F(SocialLoginTest, AReplyFromAnotherThreadIsHandledOnTheMainLoop) {
    start();
    // The service turns the user down, which is enough here: the test looks at the thread of the
    // post and at what was sent, not at the outcome of the login.
    service().reply("/minigame/user/insertuser", json(R"({"status":false})"));
    // The two hex escapes are the UTF-8 bytes of one letter, and the space after them ends the
    // second escape.
    platform().answer("loginFacebook",
                      dict({{"id", Value("1001")},
                            {"name", Value("Zo\xc3\xab Ng")},
                            {"email", Value("z@example.org")},
                            {"token", Value("t")}}),
                      ScriptedPlatform::From::OtherThread);
    manager().loginFacebook();
    // The request asked for its reply by name and within its group.
    const auto sent = platform().messagesNamed("loginFacebook");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params["to_be_called"], Value("loginFacebook"));
    ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));
    platform().waitForThreads();
    ASSERT_EQ(platform().answerThreads().size(), 1u);
    // The platform answered elsewhere, yet the post below was made on the test's own thread, so
    // the reply crossed over through the main-loop queue.
    EXPECT_NE(platform().answerThreads()[0], std::this_thread::get_id());
    EXPECT_EQ(postsOf(NotificationNames::kLoginToGame)[0].thread, std::this_thread::get_id());
    // The name is kept and sent percent-encoded.
    const Value keys = sentTo("/minigame/user/insertuser", BuildSettings::kPayloadKey);
    // Each UTF-8 byte is encoded by itself: the letter with bytes C3 AB becomes %C3%AB and the
    // space becomes %20.
    EXPECT_EQ(keys["username"], Value("Zo%C3%AB%20Ng"));
    EXPECT_EQ(keys["userid"], Value("1001"));
}

TEST_F(SocialLoginTest, ALogoutMakesAGuest) {
    start();
    // Writing an id into the record is enough to count as logged in, so no login has to be played
    // through.
    record().setID("1001");
    record().setToken("tok");
    record().setName("Ann");
    platform().answer("logoutFacebook", Value("no"));
    manager().logoutFacebook();
    advanceFrames(3);
    EXPECT_TRUE(manager().getIsLogin());  // no dictionary: nothing happened

    // An empty dictionary is enough to confirm the logout; what counts is the type of the reply,
    // not its content.
    platform().answer("logoutFacebook", dict({}));
    manager().logoutFacebook();
    ASSERT_TRUE(advanceUntil([&] { return !manager().getIsLogin(); }));
    EXPECT_EQ(record().getToken(), "");
    EXPECT_EQ(record().getName(), "");
}

TEST_F(SocialLoginTest, AnExpiredSessionStartsAFreshRecordThatSkipsTheIntroductions) {
    start();
    record().setID("1001");
    // Raises the gems from the template's 20 to 520, so that the 20 expected below can only come
    // from a fresh record.
    manager().increaseGem(500);
    platform().answer("logoutFacebook", dict({}));
    manager().expireSession();
    advanceFrames(3);

    EXPECT_TRUE(manager().getIsSessionExpired());
    EXPECT_FALSE(manager().getIsLogin());
    EXPECT_EQ(manager().getCurrentGem(), 20);
    EXPECT_EQ(platform().messagesNamed("logoutFacebook").size(), 1u);
    UserDataModel& fresh = record();
    // The fresh record has these introductions marked as seen, since this player has been through
    // them before.
    for (int32_t flag : {fresh.getTutorial(), fresh.getTimeAttackInfo(), fresh.getPuzzlesInfo(),
                         fresh.getEndlessInfo(), fresh.getCampaignInfo()}) {
        EXPECT_EQ(flag, 1);
    }
    // Saved with the version bump.
    EXPECT_NEAR(fresh.getDataVersion(), 1.01f, 1e-6);
    // The saved text equals the record in memory, so the fresh record was stored and not just
    // created.
    EXPECT_EQ(manager().getUserLocalData(), manager().getUserData());
}

TEST_F(SocialLoginTest, TheFriendListIsAskedForOnceAndGrows) {
    start();
    // A guest has no friends to ask for.
    manager().getFacebookFriend();
    EXPECT_TRUE(platform().messagesNamed("getFacebookFriendList").empty());

    record().setID("1001");
    // A null reply posts null and leaves the list unset, which is why the next call asks the
    // platform again.
    platform().answer("getFacebookFriendList", Value());
    manager().getFacebookFriend();
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendList));
    EXPECT_TRUE(onlyPost(NotificationNames::kGetFriendList).isNull());
    EXPECT_TRUE(manager().getFriendIds().isNull());

    posts_.clear();
    platform().answer("getFacebookFriendList",
                      dict({{"data", Value(ValueArray{Value("f1"), Value("f2")})}}));
    manager().getFacebookFriend();
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendList));
    const Value ids = Value(ValueArray{Value("f1"), Value("f2")});
    EXPECT_EQ(onlyPost(NotificationNames::kGetFriendList), ids);
    EXPECT_EQ(manager().getFriendIds(), ids);

    // Once the list is there, asking again sends and posts nothing.
    posts_.clear();
    manager().getFacebookFriend();
    advanceFrames(3);
    EXPECT_TRUE(posts_.empty());
    // Two messages in all: the one answered with null and the one answered with the list. The
    // third call sent nothing.
    EXPECT_EQ(platform().messagesNamed("getFacebookFriendList").size(), 2u);
    // A later report of the platform adds to the list.
    ASSERT_TRUE(
        platform().news("getFacebookFriendList", dict({{"data", Value(ValueArray{Value("f3")})}})));
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendList));
    // The handler is still registered after its reply, and f3 is appended to f1 and f2 instead of
    // replacing them.
    EXPECT_EQ(manager().getFriendIds().size(), 3u);
}

TEST_F(SocialLoginTest, InvitableFriendsComePagedAndCopied) {
    start();
    // Only name, token and url are copied from an entry. The "extra" field is left out, and so is
    // "junk", which is no dictionary.
    platform().answer("getInvatableFacebookFriendList",
                      dict({{"data", Value(ValueArray{dict({{"name", Value("Bo")},
                                                            {"url", Value("http://p/bo.png")},
                                                            {"token", Value("tk-bo")},
                                                            {"extra", Value("dropped")}}),
                                                      Value("junk")})},
                            {"after", Value("cursor-2")}}));
    manager().getInvitalbeFacebookFriend("cursor-1");
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendListInvitable));
    // The cursor handed to the manager travels as "next"; the one for the following page comes
    // back as "after".
    EXPECT_EQ(platform().messagesNamed("getInvatableFacebookFriendList")[0].params["next"],
              Value("cursor-1"));
    EXPECT_EQ(onlyPost(NotificationNames::kGetFriendListInvitable),
              dict({{"data", Value(ValueArray{dict({{"name", Value("Bo")},
                                                    {"token", Value("tk-bo")},
                                                    {"url", Value("http://p/bo.png")}})})},
                    {"after", Value("cursor-2")}}));

    // Without a cursor the page says nothing of the next one.
    posts_.clear();
    platform().answer("getInvatableFacebookFriendList", dict({{"data", Value(ValueArray{})}}));
    manager().getInvitalbeFacebookFriend("cursor-2");
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendListInvitable));
    EXPECT_EQ(onlyPost(NotificationNames::kGetFriendListInvitable),
              dict({{"data", Value(ValueArray{})}}));

    posts_.clear();
    // A reply that is no dictionary still posts, with null, so a waiting screen hears that the
    // page failed.
    platform().answer("getInvatableFacebookFriendList", Value(3));
    manager().getInvitalbeFacebookFriend("");
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendListInvitable));
    EXPECT_TRUE(onlyPost(NotificationNames::kGetFriendListInvitable).isNull());
}

TEST_F(SocialLoginTest, AnInvitationSucceedsOnlyOnTheTextTrue) {
    start();
    // Whether anything is posted depends on the reply being a dictionary; whether it counts as
    // success depends on the exact text. An empty dictionary thus posts false, while a null reply
    // posts nothing.
    const struct {
        Value reply;
        bool posted;
        bool success;
    } cases[] = {
        {dict({{"success", Value("true")}}), true, true},
        {dict({{"success", Value("TRUE")}}), true, false},
        {dict({{"success", Value("1")}}), true, false},
        {dict({}), true, false},
        {Value(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.isDictionary() ? c.reply["success"].asString() : "no dictionary");
        posts_.clear();
        // Clearing the messages makes the first one found below belong to this row.
        platform().clearMessages();
        platform().answer("InviteFriendPlayLevel", c.reply);
        manager().inviteFriendPlayLevel({"tk-2", "tk-1"});
        advanceFrames(3);
        ASSERT_EQ(postsOf(NotificationNames::kInviteFriend).size(), c.posted ? 1u : 0u);
        if (c.posted) {
            EXPECT_EQ(onlyPost(NotificationNames::kInviteFriend), Value(c.success));
        }
        const Value params = platform().messagesNamed("InviteFriendPlayLevel").at(0).params;
        // The tokens go out in the order given, neither sorted nor reversed.
        EXPECT_EQ(params["tokens"], Value(ValueArray{Value("tk-2"), Value("tk-1")}));
        EXPECT_EQ(params["message"], Value("Come and finish all level with me!"));
        EXPECT_EQ(params["title"], Value("Invite Friends"));
    }
}

TEST_F(SocialLoginTest, ThePushIdIsStoredAndSaved) {
    start();
    // The version is read before both replies. It must end just one hundredth higher, so the
    // unusable first reply cannot have caused a marked save.
    const float version = record().getDataVersion();
    platform().answer("GetPushNotificationUserID", Value("no id"));
    manager().getUserPushID();
    advanceFrames(3);
    EXPECT_EQ(record().getPushID(), "");

    platform().answer("GetPushNotificationUserID", dict({{"push_id", Value("push-5")}}));
    manager().getUserPushID();
    ASSERT_TRUE(advanceUntil([&] { return record().getPushID() == "push-5"; }));
    EXPECT_NEAR(record().getDataVersion(), version + 0.01f, 1e-6);
    EXPECT_NE(manager().getUserLocalData().find("push-5"), std::string::npos);
}

TEST_F(SocialLoginTest, TheStartUpAsksForTheDeviceIdAndNetworkNews) {
    // Scripted before the manager exists, because creating the manager already sends the request
    // for the device id.
    platform().answer("getImei", dict({{"imei", Value("990011223344")}}));
    UserManager::getInstance();
    EXPECT_EQ(platform().messageNames(),
              (std::vector<std::string>{"setNetworkReciever", "getImei"}));
    ASSERT_TRUE(waitForPost(NotificationNames::kInitManager));
    // Only the first four characters of the id are kept: "990011223344" gives "9900".
    EXPECT_EQ(manager().getDeviceKeyPart(), "9900");
    EXPECT_TRUE(manager().isLocalDataLoaded());
    // The receiver is in place: a change of connection reaches the screens.
    ASSERT_TRUE(platform().news("setNetworkReciever", dict({{"status", Value("false")}})));
    ASSERT_TRUE(waitForPost(NotificationNames::kChangeNetworkConnection));
    // The platform reports the text "false", and the screens receive it as a boolean.
    EXPECT_EQ(onlyPost(NotificationNames::kChangeNetworkConnection), Value(false));
}

TEST_F(SocialLoginTest, AdIdsAndBattlePushesGoToThePlatform) {
    start();
    manager().setAdsID("ads-key");
    manager().pushNotificationOnBattle("push-9", "Ann won you on Battle, come back to game now!");
    EXPECT_EQ(platform().messagesNamed("SetAdsID").at(0).params, dict({{"ID", Value("ads-key")}}));
    EXPECT_EQ(platform().messagesNamed("PushNotificationToUser").at(0).params,
              dict({{"push_id", Value("push-9")},
                    {"content", Value("Ann won you on Battle, come back to game now!")}}));
}

}  // namespace
