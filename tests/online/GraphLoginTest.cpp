// The desktop's social login: the desktop platform side asks the graph service who the
// token belongs to, and the login flow goes on from its answer.

#include "online/GraphLogin.h"

#include "online/GraphFriends.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/DesktopPlatform.h"
#include "tests/online/OnlineTestFixture.h"

using engine::Value;

namespace {

// Puts a real DesktopPlatform behind the bridge, with GraphLogin and GraphFriends pointed at the
// test service. A call on the manager thus runs the whole way: bridge, platform, HTTP request,
// answer, notification.
class GraphLoginTest : public testsupport::OnlineTestFixture {
protected:
    // The desktop side in place of the scripted one, with `token` as the player's token.
    void useDesktop(std::string token, bool graphConfigured = true) {
        auto settings = platform::DesktopPlatform::defaultSettings();
        // No machine id file is read, so the outcome does not depend on the computer running the
        // test.
        settings.machineIdFiles.clear();
        settings.isOnline = [] { return true; };
        settings.log = [this](const std::string& line) { log_.push_back(line); };
        // This setting just decides whether the platform counts the graph service as configured.
        // The address the requests go to is the service URL handed to the make() calls below.
        if (graphConfigured) settings.graphServiceHost = "127.0.0.1";
        auto desktop = std::make_shared<platform::DesktopPlatform>(settings);
        desktop->setSocialLogin(
            GraphLogin::make(service().url("/graph"), [token] { return token; }));
        // The token is captured by value, so these callbacks stay valid after this method returns.
        GraphFriends::Calls friends =
            GraphFriends::make(service().url("/graph"), [token] { return token; });
        desktop->setFriends(std::move(friends.friends), std::move(friends.invite));
        // Takes the place of the platform set before, so a test can call useDesktop() again to go
        // on with another token.
        bridge().setPlatform(desktop);
    }
    std::vector<std::string> log_;
};

TEST_F(GraphLoginTest, TheGraphServiceNamesTheAccount) {
    start();
    service().reply("/graph/me", json(R"({"id":"5501","name":"Ann Lee","email":"a@x.org"})"));
    // The test looks at the request and not at what follows from the answer, so a refusal is
    // enough here.
    service().reply("/minigame/user/insertuser", json(R"({"status":false})"));
    useDesktop("secret-tok&x");
    manager().loginFacebook();
    ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));

    const auto asked = requestsTo("/graph/me");
    ASSERT_EQ(asked.size(), 1u);
    // The "&" of the token must arrive as %26. Left bare it would end the parameter, and the
    // service would see the token "secret-tok" and a stray "x".
    EXPECT_EQ(asked[0].query, "fields=id,name,email&access_token=secret-tok%26x");
    const Value sent = sentTo("/minigame/user/insertuser", BuildSettings::kPayloadKey);
    EXPECT_EQ(sent["userid"], Value("5501"));
    // The name is percent-encoded inside the payload, while the token goes in unchanged.
    EXPECT_EQ(sent["username"], Value("Ann%20Lee"));
    EXPECT_EQ(sent["token"], Value("secret-tok&x"));
    // Searches for the part before the "&", which finds the token in its plain and in its encoded
    // form.
    for (const auto& line : log_) EXPECT_EQ(line.find("secret-tok"), std::string::npos) << line;
}

TEST_F(GraphLoginTest, NoTokenNoAccountOrNoServiceIsAFailedLogin) {
    // In the first and third case the service would name a valid account, so the failure has to
    // come from the empty token or the missing host. In the second the answer holds an error and
    // no id.
    const struct {
        const char* what;
        std::string token;
        std::string answer;
        bool configured;
    } cases[] = {
        {"no token", "", R"({"id":"1"})", true},
        {"a refused token", "t", R"({"error":{"message":"bad"}})", true},
        {"no graph service", "t", R"({"id":"1"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserManager::clearManager();
        start();
        service().reply("/graph/me", json(c.answer));
        useDesktop(c.token, c.configured);
        // Compared with the count after the login, so requests from an earlier case do not matter.
        const size_t before = requestsTo("/minigame/user/insertuser").size();
        manager().loginFacebook();
        ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));
        EXPECT_EQ(onlyPost(NotificationNames::kLoginToGame), Value(false));
        EXPECT_EQ(requestsTo("/minigame/user/insertuser").size(), before);
    }
}

TEST_F(GraphLoginTest, FriendsAndInvitationsGoThroughTheGraphService) {
    start();
    // The middle entry has no id and must be left out of the list instead of showing up as an
    // empty one.
    service().reply("/graph/me/friends",
                    json(R"({"data":[{"id":"f1"},{"name":"no id"},{"id":"f2"}]})"));
    // Serves two pages and picks by the cursor in the query. The cursor "p+2" has to come back as
    // p%2B2, because a bare plus in a query is commonly read as a space; unencoded, the first page
    // would be served again.
    service().handle("/graph/me/invitable_friends", [](const auto& request) {
        const bool second = request.query.find("after=p%2B2") != std::string::npos;
        return json(second ? R"({"data":[{"name":"Cy","token":"t3","url":"http://p/c.png"}]})"
                           : R"({"data":[{"name":"Al","token":"t1"},{"name":"no token"}],
                               "after":"p+2"})");
    });
    service().reply("/graph/me/invitations", json(R"({"success":true})"));
    useDesktop("tok,1");
    record().setID("me-1");  // friends are asked for a logged-in player only

    manager().getFacebookFriend();
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendList));
    EXPECT_EQ(onlyPost(NotificationNames::kGetFriendList),
              Value(engine::ValueArray{Value("f1"), Value("f2")}));

    // An empty cursor asks for the first page.
    manager().getInvitalbeFacebookFriend("");
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendListInvitable));
    const Value first = postsOf(NotificationNames::kGetFriendListInvitable).back().object;
    ASSERT_EQ(first["data"].size(), 1u) << "a friend without a token cannot be invited";
    EXPECT_EQ(first["data"].asArray()[0]["name"], Value("Al"));
    EXPECT_EQ(first["after"], Value("p+2"));
    manager().getInvitalbeFacebookFriend("p+2");
    // The post of the first page is still on record, so this waits for a second one, and back()
    // then picks the newer.
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendListInvitable, 2));
    const Value last = postsOf(NotificationNames::kGetFriendListInvitable).back().object;
    EXPECT_EQ(last["data"].asArray()[0]["token"], Value("t3"));
    EXPECT_TRUE(last["after"].isNull()) << "the last page names no next one";

    // The second token holds a comma, which is also the separator in the body. It has to be sent
    // as t%2C3, or the service would read three tokens: t1, t and 3.
    manager().inviteFriendPlayLevel({"t1", "t,3"});
    ASSERT_TRUE(waitForPost(NotificationNames::kInviteFriend));
    EXPECT_EQ(onlyPost(NotificationNames::kInviteFriend), Value(true));
    const auto sent = requestsTo("/graph/me/invitations");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].query, "access_token=tok%2C1");
    // A search with rfind from position 0 tests for a prefix; the wording of the message after it
    // is left open.
    EXPECT_EQ(sent[0].body.rfind("tokens=t1,t%2C3&message=", 0), 0u) << sent[0].body;
    for (const auto& line : log_) EXPECT_EQ(line.find("tok,1"), std::string::npos) << line;
}

TEST_F(GraphLoginTest, WithoutATokenOrAnAnswerTheFriendListsFail) {
    start();
    service().reply("/graph/me/friends", json(R"({"error":{"message":"bad token"}})"));
    useDesktop("t");
    record().setID("me-1");
    manager().getFacebookFriend();
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendList));
    // Null marks the failure, so it can be told from a player who has no friends, whose list would
    // be empty.
    EXPECT_TRUE(onlyPost(NotificationNames::kGetFriendList).isNull());

    // From here on there is no token. The list fails with null and the invitation with false, and
    // the last check shows that the friend list request was not even sent.
    useDesktop("");
    manager().getInvitalbeFacebookFriend("");
    ASSERT_TRUE(waitForPost(NotificationNames::kGetFriendListInvitable));
    EXPECT_TRUE(onlyPost(NotificationNames::kGetFriendListInvitable).isNull());
    manager().inviteFriendPlayLevel({"t1"});
    ASSERT_TRUE(waitForPost(NotificationNames::kInviteFriend));
    EXPECT_EQ(onlyPost(NotificationNames::kInviteFriend), Value(false));
    EXPECT_TRUE(requestsTo("/graph/me/invitable_friends").empty());
}

}  // namespace
