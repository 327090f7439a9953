// The game-server client of UserManager against a real HTTP server on the loopback: what each
// request carries once the frame is undone, what each answer posts, and the failure forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "data/GameUtils.h"
#include "data/JSONLoad.h"
#include "tests/online/OnlineTestFixture.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
using testsupport::LoopbackWebService;

namespace {

// The two form keys a request's frame can be stored under. In these tests the /minigame paths use
// the first and the /gametarnwick paths the second, whatever the operation.
constexpr const char* kPayload = BuildSettings::kPayloadKey;
constexpr const char* kUser = BuildSettings::kUserDataKey;

// Gives a null Value when the text does not parse, so a malformed record shows up as a mismatch
// against the decoded request rather than as an exception.
Value parsed(const std::string& text) {
    rapidjson::Document doc;
    return JSONLoad::parse(text, doc) ? JSONLoad::toValue(doc) : Value();
}

class WebServiceTest : public testsupport::OnlineTestFixture {
protected:
    // The player of a stored social session, as the start-up finds it.
    void loggedIn(const std::string& id = "u-1029") {
        record().setID(id);
        // The plus sign, slash and space are there on purpose: each must be escaped inside a URL
        // query, which TokenCheckOutcomes relies on when it expects tok%2B%2F%20en.
        record().setToken("tok+/ en");
    }
    // The social login as the platform reports it, then the create-user request.
    void logIn() {
        // The canned answer has to be registered before loginFacebook() asks for it. The name
        // holds a space and a two-byte UTF-8 letter, so percent-encoding is visible in what is
        // sent and stored: Ann%20Lee%20%C3%A9.
        platform().answer("loginFacebook", dict({{"id", Value("1001")},
                                                 {"name", Value("Ann Lee \xc3\xa9")},
                                                 {"email", Value("ann@example.org")},
                                                 {"token", Value("tok-1")}}));
        manager().loginFacebook();
    }
};

// Fires one request at each of fourteen endpoints, then decodes the recorded bodies. A body must
// yield the expected fields under its own key and nothing under the other one, so an endpoint that
// swaps the keys fails even if its fields are right.
TEST_F(WebServiceTest, EveryEndpointSendsItsKeysUnderItsKey) {
    start();
    for (const char* path :
         {"/minigame/user/insertuser", "/minigame/user/insertpoint", "/minigame/user/getpoint",
          "/gametarnwick/log/get", "/gametarnwick/log/update", "/gametarnwick/log/ranking",
          "/gametarnwick/battle/getall", "/gametarnwick/battle/startfight",
          "/gametarnwick/battle/keepalive", "/gametarnwick/battle/endfight",
          "/gametarnwick/battle/getreward", "/gametarnwick/battle/getrank",
          "/gametarnwick/battle/getlog", "/gametarnwick/battle/getranklastday"}) {
        // An empty object is enough here, because the test looks at what was sent and not at what
        // the answers lead to.
        service().reply(path, json("{}"));
    }
    logIn();
    // The create-user request must have arrived before the session is overwritten below. That is
    // why insertuser is expected with the platform's id 1001 while the later requests carry
    // u-1029.
    ASSERT_TRUE(advanceUntil([&] { return service().requests().size() == 1; }));
    loggedIn();
    // Snapshot of the record for comparison with the log/update body. Nothing between here and
    // pushUserDataToServer() may change the record, or the two would differ for a reason unrelated
    // to the upload.
    const std::string recordJson = manager().getUserData();
    manager().pushScoreToServer(250, "u-1029", "20", "Single");
    manager().getTopRanking(kGameModeEndless);
    manager().getUserDataFromServer();
    manager().pushUserDataToServer();
    // Entries that are not ids are not sent.
    manager().getTopRankingInCampaignMode(3, Value(ValueArray{Value("f1"), Value(7), Value("f2")}),
                                          0, 1);
    manager().getListBattle();
    manager().getStartBattleInfo("opp-9");
    manager().getBattleKeepAlive("opp-9");
    manager().getEndBattleInfo("opp-9", 1);
    manager().getListReward();
    manager().getBattleRanking();
    manager().getBattleHistory();
    manager().getBattleHonor();
    // Fourteen is the create-user request from logIn() plus the thirteen calls above. Adding a
    // call means raising this count and adding a row to the table.
    ASSERT_TRUE(service().waitForRequests(14, std::chrono::seconds(5)));

    const Value me = Value("u-1029");
    // One row for each endpoint: the key that must open the body, the key that must not, and the
    // exact fields. The comparison is on whole dictionaries, so an extra field fails as surely as
    // a missing one. Value types count too: insertpoint sends its score as the string "250",
    // endfight sends its point as the number 1.
    const struct {
        const char* path;
        const char* key;
        const char* wrongKey;
        Value keys;
    } cases[] = {
        {"/minigame/user/insertuser", kPayload, kUser,
         dict({{"appid", Value("20")},
               {"username", Value("Ann%20Lee%20%C3%A9")},
               {"avatar", Value(service().url("/graph/1001/picture?type=large"))},
               {"userid", Value("1001")},
               {"email", Value("ann@example.org")},
               {"token", Value("tok-1")}})},
        {"/minigame/user/insertpoint", kPayload, kUser,
         dict({{"appid", Value("20")},
               {"userid", me},
               {"point", Value("250")},
               {"type", Value("Single")}})},
        {"/minigame/user/getpoint", kPayload, kUser,
         dict({{"appid", Value("20")}, {"type", Value("Endless")}})},
        {"/gametarnwick/log/get", kUser, kPayload, dict({{"id", me}})},
        {"/gametarnwick/log/update", kUser, kPayload, parsed(recordJson)},
        {"/gametarnwick/log/ranking", kUser, kPayload,
         dict({{"id", me},
               {"is_friend", Value(1)},
               {"map_id", Value(3)},
               {"friend_list", Value(ValueArray{Value("f1"), Value("f2")})}})},
        {"/gametarnwick/battle/getall", kUser, kPayload, dict({{"userid", me}})},
        {"/gametarnwick/battle/startfight", kUser, kPayload,
         dict({{"userid", me}, {"fight_userid", Value("opp-9")}})},
        {"/gametarnwick/battle/keepalive", kUser, kPayload,
         dict({{"userid", me}, {"fight_userid", Value("opp-9")}})},
        {"/gametarnwick/battle/endfight", kUser, kPayload,
         dict({{"userid", me}, {"fight_userid", Value("opp-9")}, {"point", Value(1)}})},
        {"/gametarnwick/battle/getreward", kUser, kPayload, dict({{"userid", me}})},
        {"/gametarnwick/battle/getrank", kUser, kPayload, dict({{"userid", me}})},
        {"/gametarnwick/battle/getlog", kUser, kPayload, dict({{"userid", me}})},
        {"/gametarnwick/battle/getranklastday", kUser, kPayload, dict({{"userid", me}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(sentTo(c.path, c.key), c.keys);
        const auto sent = requestsTo(c.path);
        // Stops before sent[0] is read from an empty list when a request never arrived.
        ASSERT_FALSE(sent.empty());
        EXPECT_TRUE(testsupport::decodeRequestFrame(sent[0].body, c.wrongKey).isNull());
    }
    EXPECT_FALSE(record().createDictionary()["id"].asString().empty());
}

// Follows a score through the three ways it can leave the device: updateScore() with its last
// argument true, synchScore() and a direct pushScoreToServer(). The guest part must add no
// requests, since the total at the end covers the whole test.
TEST_F(WebServiceTest, ScoresGoUpOnlyForAnAccountAndAboveZero) {
    start();
    service().reply("/minigame/user/insertpoint", json("{}"));
    // A guest's score stays on the device; so do 0 points and an empty id.
    manager().updateScore(400, kGameModeSingle, true);
    manager().synchScore();
    // Called directly so that the guards inside pushScoreToServer() are tested on their own,
    // without updateScore() or synchScore() filtering first.
    manager().pushScoreToServer(0, "u-1", "20", "Single");
    manager().pushScoreToServer(10, "", "20", "Single");

    loggedIn();
    manager().updateScore(300, kGameModeTimeAttack, false);  // stored, not sent
    manager().updateScore(250, kGameModeSingle, true);       // sent although not the best
    manager().synchScore();                                  // endless is 0: not sent
    // Three requests are due: Single=250 straight from updateScore(), then TimeAttack=300 and
    // Single=400 from synchScore(). The 400 is the guest's score, kept locally and sent once there
    // is an account.
    ASSERT_TRUE(service().waitForRequests(3, std::chrono::seconds(5)));
    // Extra frames give an unwanted fourth request time to show up before the counts are checked.
    advanceFrames(5);
    // A multiset because the requests may arrive in any order and the type Single is expected
    // twice with different points.
    std::multiset<std::string> sent;
    for (const auto& r : requestsTo("/minigame/user/insertpoint")) {
        const Value keys = testsupport::decodeRequestFrame(r.body, kPayload);
        sent.insert(keys["type"].asString() + "=" + keys["point"].asString());
    }
    EXPECT_EQ(sent, (std::multiset<std::string>{"Single=250", "TimeAttack=300", "Single=400"}));
    EXPECT_EQ(service().requests().size(), 3u);
}

// Checks how two differently shaped answers are turned into the same score, name and image rows.
// It also covers damaged entries: they are skipped or filled with defaults and do not spoil the
// rest of the list.
TEST_F(WebServiceTest, RankingAnswersBecomeScreenRows) {
    start();
    // The three entries are a good row, a string that is not an object, and a row with an
    // unreadable score and no avatar. Two rows must come out: the string is dropped, "x7" becomes
    // 0 and the absent avatar becomes an empty image.
    service().reply("/minigame/user/getpoint",
                    json(R"([{"point":"1200","username":"Ann","avatar":"http://a/1.png"},)"
                         R"("junk",{"point":"x7","username":"Bo"}])"));
    service().reply("/gametarnwick/log/ranking",
                    json(R"({"ranking":[{"score":900,"name":"Cy","avatar":"http://a/2.png"}],)"
                         R"("map_id":4})"));
    manager().getTopRanking(kGameModeTimeAttack);
    manager().getTopRankingInCampaignMode(4, Value(ValueArray{}), 1, 1);
    ASSERT_TRUE(waitForPost(NotificationNames::kGetTopRanking));
    ASSERT_TRUE(waitForPost(NotificationNames::kGetTopRankingMapFriend));
    // Sent only after the friend ranking has been posted. The two calls differ just in their last
    // argument, 1 and then 0, and that argument picks which notification carries the rows.
    manager().getTopRankingInCampaignMode(4, Value(ValueArray{}), 1, 0);
    ASSERT_TRUE(waitForPost(NotificationNames::kGetTopRankingMap));

    EXPECT_EQ(onlyPost(NotificationNames::kGetTopRanking),
              Value(ValueArray{
                  dict({{"score", Value(1200)},
                        {"name", Value("Ann")},
                        {"image", Value("http://a/1.png")}}),
                  dict({{"score", Value(0)}, {"name", Value("Bo")}, {"image", Value("")}})}));
    // The answer's map_id comes back as level, next to the rows, so a screen can tell which map
    // they belong to.
    const Value rows =
        dict({{"data", Value(ValueArray{dict({{"score", Value(900)},
                                              {"name", Value("Cy")},
                                              {"image", Value("http://a/2.png")}})})},
              {"level", Value(4)}});
    // The map's request (tag "1") and the level dialog's (tag "0") reach different screens.
    EXPECT_EQ(onlyPost(NotificationNames::kGetTopRankingMapFriend), rows);
    EXPECT_EQ(onlyPost(NotificationNames::kGetTopRankingMap), rows);
}

// Every way an answer can fail, for every operation that reads its answer.
TEST_F(WebServiceTest, FailuresPostTheFailureForm) {
    // The endpoints whose answers lead to a post or a change. insertpoint, log/update and
    // keepalive are left out, so an operation that starts reading its answer needs a path here and
    // a call below.
    const std::vector<std::string> paths = {"/minigame/user/insertuser",
                                            "/minigame/user/getpoint",
                                            "/gametarnwick/log/get",
                                            "/gametarnwick/log/ranking",
                                            "/gametarnwick/battle/getall",
                                            "/gametarnwick/battle/startfight",
                                            "/gametarnwick/battle/endfight",
                                            "/gametarnwick/battle/getreward",
                                            "/gametarnwick/battle/getrank",
                                            "/gametarnwick/battle/getlog",
                                            "/gametarnwick/battle/getranklastday",
                                            "/graph/me"};
    // Takes the address of a service that is destroyed at the end of the inner scope, which leaves
    // a well-formed loopback URL with no server behind it.
    std::string deadUrl;
    {
        LoopbackWebService gone;
        deadUrl = gone.url("");
    }
    // Twice the 4096-byte body cap set below. The spaces sit inside a JSON string, so the body
    // would parse and report success if the cap did not stop it.
    const std::string big(8192, ' ');
    // Where a body is JSON it claims success, with status true or an empty object. Only the
    // transport, the HTTP code, the size or the delay can then be the reason for the failure.
    const struct {
        const char* what;
        LoopbackWebService::Reply reply;
        bool noServer;
    } cases[] = {
        {"no server", json("{}"), true},
        {"status 500", json(R"({"status":true})", 500), false},
        {"empty body", json(""), false},
        {"not JSON", json("<html>busy</html>"), false},
        {"over the cap", json(R"({"status":true,"pad":")" + big + R"("})"), false},
        {"slower than the time-out",
         [] {
             auto r = json(R"({"status":true})");
             // Longer than both limits set below, 1 second for a read and 2 seconds in total, so
             // the request has to be given up before the answer comes.
             r.delaySeconds = 2.5;
             return r;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new manager and a new HTTP client. The limits are set on the
        // new client, so they have to come after destroyInstance() and before the requests.
        UserManager::clearManager();
        engine::HttpClient::destroyInstance();
        engine::HttpClient::getInstance()->setMaxBodySize(4096);
        engine::HttpClient::getInstance()->setTimeoutForRead(1);
        engine::HttpClient::getInstance()->setTimeoutForTotal(2);
        start();
        if (c.noServer) {
            // The game service and the graph service have separate base addresses, and both must
            // be redirected or the token check would still reach the live server. The replies
            // registered below go unused in this case.
            manager().setWebServiceUrl(deadUrl);
            manager().setGraphServiceUrl(deadUrl + "/graph");
        }
        for (const auto& path : paths) service().reply(path, c.reply);
        loggedIn();
        manager().createNewUser();
        manager().getTopRanking(kGameModeSingle);
        manager().getUserDataFromServer();
        manager().getTopRankingInCampaignMode(1, Value(ValueArray{}), 1, 1);
        manager().getListBattle();
        manager().getStartBattleInfo("opp");
        manager().getEndBattleInfo("opp", 10);
        manager().getListReward();
        manager().getBattleRanking();
        manager().getBattleHistory();
        manager().getBattleHonor();
        manager().verifyFacebookToken();
        // Read before any frames are advanced for the answers, so the later comparison shows
        // whether a failed fetch touched the record.
        const int32_t gems = manager().getCurrentGem();
        // Twelve operations are started but eleven posts are due, because a failed map ranking
        // posts nothing. The 8 seconds leave room for requests that run into their 2-second limit.
        ASSERT_TRUE(advanceUntil([&] { return posts_.size() >= 11; }, 8.0))
            << posts_.size() << " posts";
        // A few more frames let a surplus post appear, which the exact count at the end of the
        // case would then catch.
        advanceFrames(3);

        EXPECT_EQ(onlyPost(NotificationNames::kLoginToGame), Value(false));
        EXPECT_TRUE(onlyPost(NotificationNames::kGetTopRanking).isNull());
        // A failed fetch keeps the local record and only refreshes the achievement badge.
        EXPECT_EQ(onlyPost(NotificationNames::kChangeUserAchievement), Value(0));
        EXPECT_EQ(manager().getCurrentGem(), gems);
        EXPECT_TRUE(postsOf(NotificationNames::kGetTopRankingMapFriend).empty());
        // These seven report failure with a null value, so a listener has to test for null before
        // reading rows or fields.
        for (const char* name :
             {NotificationNames::kGetListBattle, NotificationNames::kGetStartBattle,
              NotificationNames::kGetRewardBattle, NotificationNames::kGetTopRankingBattle,
              NotificationNames::kGetBattleHistory, NotificationNames::kGetBattleHonor,
              NotificationNames::kVerifyAccessToken}) {
            EXPECT_TRUE(onlyPost(name).isNull()) << name;
        }
        // The end of a battle is the exception: its failure is a dictionary with status false, not
        // null.
        EXPECT_EQ(onlyPost(NotificationNames::kGetEndBattle), dict({{"status", Value(false)}}));
        EXPECT_EQ(posts_.size(), 11u);
    }
}

TEST_F(WebServiceTest, DataVersionsDecideReplaceUploadOrNothing) {
    const struct {
        const char* what;
        float server;
        bool replaced;
        bool uploaded;
    } cases[] = {
        {"newer on the server", 1.52f, true, false},
        {"newer here", 1.49f, false, true},
        {"equal", 1.5f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserManager::clearManager();
        start();
        service().reply("/gametarnwick/log/update", json("{}"));
        char copy[160];
        std::snprintf(copy, sizeof copy, R"({"data":{"id":"u-1029","gem":999,"dataversion":%f}})",
                      c.server);
        service().reply("/gametarnwick/log/get", json(copy));
        loggedIn();
        record().setDataVersion(1.5f);
        // The service outlives the cases and keeps its request list, so both counts are baselines
        // and the checks below work on differences.
        const size_t before = service().requests().size();
        const size_t uploadsBefore = requestsTo("/gametarnwick/log/update").size();
        manager().getUserDataFromServer();
        ASSERT_TRUE(waitForPost(NotificationNames::kChangeUserAchievement));
        advanceFrames(10);
        // Waits for the fetch alone, or for the fetch and an upload. The result is not checked
        // here, since the expectations below decide the case.
        service().waitForRequests(before + (c.uploaded ? 2 : 1), std::chrono::seconds(2));

        // 999 appears only in the server's copy, so holding that amount means the record was
        // replaced.
        EXPECT_EQ(manager().getCurrentGem() == 999, c.replaced);
        EXPECT_EQ(requestsTo("/gametarnwick/log/update").size() - uploadsBefore,
                  c.uploaded ? 1u : 0u);
        // A replaced record asks for its push id, which then saves it.
        EXPECT_EQ(platform().messagesNamed("GetPushNotificationUserID").size(),
                  c.replaced ? 1u : 0u);
        // Not a login: nothing says the login finished.
        EXPECT_TRUE(postsOf(NotificationNames::kLoginToGame).empty());
        // The platform double is shared by the cases too. Without this the push id message from
        // the first case would be counted again in the next.
        platform().clearMessages();
    }
}

// Walks the whole first login: insertuser accepts the account and returns old scores, log/get has
// no stored data, and the local progress is uploaded. The absent data is what makes this a first
// login; ALoginTakesTheServerCopyWhateverItsVersion has the same steps with data present.
TEST_F(WebServiceTest, AFirstLoginGetsTenGemsAndItsOwnNotification) {
    start();
    service().reply("/minigame/user/insertuser",
                    json(R"({"status":true,"data":[{"type":"Single","point":"1500"},)"
                         R"({"type":"Puzzle","point":"99"}]})"));
    service().reply("/minigame/user/insertpoint", json("{}"));
    service().reply("/gametarnwick/log/update", json("{}"));
    // Success without a data member: the account exists but has no saved progress yet.
    service().reply("/gametarnwick/log/get", json(R"({"status":true})"));
    platform().answer("GetPushNotificationUserID", dict({{"push_id", Value("push-77")}}));
    logIn();
    ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGameFirstTime));
    // The push id comes from the platform and not from the web service, so it is awaited
    // separately from the login notification.
    ASSERT_TRUE(advanceUntil([&] { return record().getPushID() == "push-77"; }));
    // One request each to insertuser, insertpoint, log/get and log/update.
    service().waitForRequests(4, std::chrono::seconds(2));

    EXPECT_EQ(onlyPost(NotificationNames::kLoginToGameFirstTime), Value(true));
    EXPECT_TRUE(postsOf(NotificationNames::kLoginToGame).empty());
    // The same 30 must turn up in three places: in memory here, in the uploaded copy and in the
    // save reloaded at the end.
    EXPECT_EQ(manager().getCurrentGem(), 30);
    EXPECT_TRUE(manager().getIsLogin());
    EXPECT_TRUE(manager().getIsLoginSync());
    EXPECT_EQ(record().getID(), "1001");
    // The name is kept in its percent-encoded form, exactly as it was sent to insertuser.
    EXPECT_EQ(record().getName(), "Ann%20Lee%20%C3%A9");
    EXPECT_EQ(record().getToken(), "tok-1");
    // The service's single-mode score is kept and synchronised; other types store nothing.
    EXPECT_EQ(manager().getBestScoreForGame(kGameModeSingle, 0), 1500);
    EXPECT_EQ(sentTo("/minigame/user/insertpoint", kPayload)["point"], Value("1500"));
    EXPECT_EQ(sentTo("/gametarnwick/log/get", kUser), dict({{"id", Value("1001")}}));
    // The fresh account gets the local progress, gems included.
    EXPECT_EQ(sentTo("/gametarnwick/log/update", kUser)["gem"], Value(30));
    // Everything ends in the save: the session, the scores and the push id.
    UserManager::clearManager();
    // A new instance has to read everything back from the save, so these checks cannot pass on
    // values left in memory. It gets its device key part before the load.
    UserManager& again = *UserManager::getInstance();
    again.setDeviceKeyPart("35988");
    again.loadLocalUser();
    EXPECT_EQ(again.getUserDataModel()->getID(), "1001");
    EXPECT_EQ(again.getUserDataModel()->getPushID(), "push-77");
    EXPECT_EQ(again.getCurrentGem(), 30);
}

// At login the version rule does not apply. The local 3.0 is newer than the server's 0.5, which
// would cause an upload in DataVersionsDecideReplaceUploadOrNothing, yet here the server's 444
// gems are taken and nothing is uploaded.
TEST_F(WebServiceTest, ALoginTakesTheServerCopyWhateverItsVersion) {
    start();
    service().reply("/minigame/user/insertuser", json(R"({"status":true,"data":[]})"));
    service().reply("/gametarnwick/log/get",
                    json(R"({"data":{"id":"1001","gem":444,"dataversion":0.5,"token":"old"}})"));
    record().setDataVersion(3.0f);
    logIn();
    ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));
    EXPECT_EQ(onlyPost(NotificationNames::kLoginToGame), Value(true));
    EXPECT_EQ(manager().getCurrentGem(), 444);
    // The session's fresh token wins over the copy's.
    EXPECT_EQ(record().getToken(), "tok-1");
    EXPECT_TRUE(postsOf(NotificationNames::kLoginToGameFirstTime).empty());
    EXPECT_TRUE(requestsTo("/gametarnwick/log/update").empty());
}

// An HTTP success whose body says status false is a refusal. The login ends with false, and the
// single recorded request shows that no progress is fetched afterwards.
TEST_F(WebServiceTest, ARefusedAccountLeavesAGuest) {
    start();
    service().reply("/minigame/user/insertuser", json(R"({"status":false})"));
    logIn();
    ASSERT_TRUE(waitForPost(NotificationNames::kLoginToGame));
    EXPECT_EQ(onlyPost(NotificationNames::kLoginToGame), Value(false));
    EXPECT_FALSE(manager().getIsLogin());
    EXPECT_FALSE(manager().getIsLoginSync());
    EXPECT_EQ(service().requests().size(), 1u);
}

// A post with text means the token was rejected; null covers both a valid account and a check that
// gave no verdict, such as status 500 or a body that is not JSON. A listener therefore cannot take
// null as proof that the token is good.
TEST_F(WebServiceTest, TokenCheckOutcomes) {
    const struct {
        const char* what;
        LoopbackWebService::Reply reply;
        Value posted;
    } cases[] = {
        {"status 400", json(R"({"error":{"message":"Bad token"}})", 400), Value("Token Error")},
        {"an error object", json(R"({"error":{"message":"Session has expired"}})"),
         Value("Session has expired")},
        {"an error without a message", json(R"({"error":{"code":190}})"), Value("Token Error")},
        {"an account", json(R"({"id":"1001","name":"Ann"})"), Value()},
        {"status 500", json(R"({"error":{"message":"x"}})", 500), Value()},
        {"not JSON", json("oops"), Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserManager::clearManager();
        start();
        service().reply("/graph/me", c.reply);
        loggedIn();
        // The list grows from case to case, so its old size is the index of the request this case
        // sends.
        const size_t before = service().requests().size();
        manager().verifyFacebookToken();
        ASSERT_TRUE(waitForPost(NotificationNames::kVerifyAccessToken));
        EXPECT_EQ(onlyPost(NotificationNames::kVerifyAccessToken), c.posted);
        const auto sent = service().requests().at(before);
        EXPECT_EQ(sent.method, "GET");
        // The token travels percent-encoded, so it can only be the query's value.
        EXPECT_EQ(sent.query, "access_token=tok%2B%2F%20en");
    }
}

// Covers an answer that arrives after its manager is gone: the callback must neither run on the
// destroyed object nor post anything.
TEST_F(WebServiceTest, AnAnswerForAClearedManagerRunsNothing) {
    start();
    auto slow = json(R"([{"point":"1","username":"A","avatar":""}])");
    // The delay keeps the answer on its way while the manager is cleared. Too short a value would
    // let it be handled first, and the test would no longer cover this situation.
    slow.delaySeconds = 0.3;
    service().reply("/minigame/user/getpoint", slow);
    manager().getTopRanking(kGameModeSingle);
    // Makes sure the request has reached the server, so that clearing the manager interrupts a
    // transfer in progress and not one still waiting to start.
    ASSERT_TRUE(service().waitForRequests(1, std::chrono::seconds(5)));
    UserManager::clearManager();
    // Once the client has no running request the answer is in, and the frames that follow give a
    // leftover callback its chance to post.
    advanceUntil([] { return engine::HttpClient::getInstance()->getRunningCount() == 0; });
    advanceFrames(5);
    EXPECT_TRUE(postsOf(NotificationNames::kGetTopRanking).empty());
}

}  // namespace
