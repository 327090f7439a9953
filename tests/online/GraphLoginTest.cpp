// The desktop's social login: the desktop platform side asks the graph service who the
// token belongs to, and the login flow goes on from its answer.

#include "online/GraphLogin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/DesktopPlatform.h"
#include "tests/online/OnlineTestFixture.h"

using engine::Value;

namespace {

class GraphLoginTest : public testsupport::OnlineTestFixture {
protected:
    // The desktop side in place of the scripted one, with `token` as the player's token.
    void useDesktop(std::string token, bool graphConfigured = true) {
        auto settings = platform::DesktopPlatform::defaultSettings();
        settings.machineIdFiles.clear();
        settings.isOnline = [] { return true; };
        settings.log = [this](const std::string& line) { log_.push_back(line); };
        if (graphConfigured) settings.graphServiceHost = "127.0.0.1";
        auto desktop = std::make_shared<platform::DesktopPlatform>(settings);
        desktop->setSocialLogin(
            GraphLogin::make(service().url("/graph"), [token] { return token; }));
        bridge().setPlatform(desktop);
    }
    std::vector<std::string> log_;
};

TEST_F(GraphLoginTest, TheGraphServiceNamesTheAccount) {
    start();
    service().reply("/graph/me", json(R"({"id":"5501","name":"Ann Lee","email":"a@x.org"})"));
    service().reply("/minigame/user/insertuser", json(R"({"status":false})"));
    useDesktop("secret-tok&x");
    manager().loginFacebook();
    ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));

    const auto asked = requestsTo("/graph/me");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "fields=id,name,email&access_token=secret-tok%26x");
    const Value sent = sentTo("/minigame/user/insertuser", BuildSettings::kPayloadKey);
    EXPECT_EQ(sent["userid"], Value("5501"));
    EXPECT_EQ(sent["username"], Value("Ann%20Lee"));
    EXPECT_EQ(sent["token"], Value("secret-tok&x"));
    for (const auto& line : log_) EXPECT_EQ(line.find("secret-tok"), std::string::npos) << line;
}

TEST_F(GraphLoginTest, NoTokenNoAccountOrNoServiceIsAFailedLogin) {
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
        const size_t before = requestsTo("/minigame/user/insertuser").size();
        manager().loginFacebook();
        ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));
        EXPECT_EQ(onlyPost(NotificationNames::kLoginToGame), Value(false));
        EXPECT_EQ(requestsTo("/minigame/user/insertuser").size(), before);
    }
}

}  // namespace
