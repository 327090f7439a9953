// The service's rules, request by request, through GameService::handle with a clock of the
// test's own.

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <filesystem>
#include <fstream>

#include "data/BuildSettings.h"
#include "data/JSONLoad.h"
#include "data/JSONUtils.h"
#include "service/RequestBody.h"
#include "tests/service/ServiceTestSupport.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
using namespace service;
using servicetest::payloadFrame;
using servicetest::userFrame;

namespace {

// 2026-03-10 10:00 UTC.
constexpr int64_t kStart = 1773136800;

// Text that does not parse gives a null Value instead of a failure, so the caller's own
// expectations have to notice it.
Value parse(const std::string& text) {
    rapidjson::Document doc;
    if (!JSONLoad::parse(text, doc)) return Value();
    return JSONLoad::toValue(doc);
}

std::string json(ValueDict d) {
    return JSONUtils::JSONStringFromParamsDictionary(d);
}

// The identity a request is made under. The id and token need not belong together: tests pair one
// account's id with another's token to act as an impostor.
struct Player {
    std::string id;
    std::string token;
};

// Gives each test its own scratch directory, store and service, and sends requests straight into
// GameService::handle without a socket. Time stands still unless a test raises nowSeconds.
class GameServiceTest : public ::testing::Test {
protected:
    // The member initialisers below have run by the time this body starts, so the directory exists
    // and the store is open when the service is built on them.
    GameServiceTest() {
        ServiceConfig config;
        config.dataDir = dir.path();
        config.payloadKey = BuildSettings::kPayloadKey;
        config.userDataKey = BuildSettings::kUserDataKey;
        config.appId = BuildSettings::kAppId;
        // The lambda reads nowSeconds at each call, so raising it moves time for a service that is
        // already running. The service wants milliseconds, the tests count in seconds.
        config.nowMs = [this] { return nowSeconds * 1000; };
        config.capLoopbackAddresses = true;
        game = std::make_unique<GameService>(*store, config);
    }

    // An empty bearer stands for a request without a token. Every request carries the same client
    // address, so players differ by token only. Links in the answers, such as avatars and the
    // package, start with the baseUrl given here.
    ServiceReply call(const std::string& method, const std::string& path, std::string body = {},
                      const std::string& bearer = {},
                      std::map<std::string, std::string> query = {}) {
        ServiceRequest r;
        r.method = method;
        r.path = path;
        r.body = std::move(body);
        r.bearer = bearer;
        r.query = std::move(query);
        r.client = "10.0.0.7";
        r.baseUrl = "http://service.test";
        return game->handle(r);
    }

    // A framed POST under the user-data key, its answer parsed.
    Value user(const std::string& path, const Player& p, ValueDict keys, int status = 200) {
        // The token travels as the bearer and not in the keys; a path that also wants it in the
        // body must be given it there. A wrong status is reported with the path and the body, and
        // the answer is still returned.
        const ServiceReply reply = call("POST", path, userFrame(json(std::move(keys))), p.token);
        EXPECT_EQ(reply.status, status) << path << ": " << reply.body;
        return parse(reply.body);
    }

    // Takes two steps: the graph hands out an id and an access token for the name, then insertuser
    // enters that account into the game under the payload key. The name goes into the form body
    // unescaped, so a plus sign in it would arrive as a space. EXPECT is used because gtest's
    // ASSERT macros need a function returning void.
    Player signUp(const std::string& name) {
        const ServiceReply reply = call("POST", "/graph/token", "name=" + name);
        EXPECT_EQ(reply.status, 200) << reply.body;
        const Value answer = parse(reply.body);
        Player p{answer["id"].asString(), answer["access_token"].asString()};
        const ServiceReply joined = call("POST", "/minigame/user/insertuser",
                                         payloadFrame(json({{"appid", Value(BuildSettings::kAppId)},
                                                            {"username", Value(name)},
                                                            {"avatar", Value("")},
                                                            {"userid", Value(p.id)},
                                                            {"email", Value("")},
                                                            {"token", Value(p.token)}})));
        EXPECT_EQ(joined.status, 200) << joined.body;
        return p;
    }

    // Uploads a whole record, with the token both as the bearer and inside the body. Each level is
    // a dictionary with an id and a score, which the map rankings are later built from.
    void pushRecord(const Player& p, int gems, double version, ValueArray levels = {}) {
        user("/gametarnwick/log/update", p,
             {{"id", Value(p.id)},
              {"token", Value(p.token)},
              {"gem", Value(gems)},
              {"dataversion", Value(version)},
              {"campaign_mode", Value(ValueDict{{"map", Value(std::move(levels))}})}});
    }

    // Sends a score with p's token. A non-empty "as" puts another user id in the body while the
    // token stays p's. The point is a Value so that tests can send it as text, as a number or as
    // something that is neither.
    ServiceReply score(const Player& p, const std::string& type, Value point,
                       const std::string& as = {}) {
        return call("POST", "/minigame/user/insertpoint",
                    payloadFrame(json({{"appid", Value(BuildSettings::kAppId)},
                                       {"userid", Value(as.empty() ? p.id : as)},
                                       {"point", std::move(point)},
                                       {"type", Value(type)}})),
                    p.token);
    }

    // Carries no token: the score ranking can be read without logging in.
    Value ranking(const std::string& type) {
        const ServiceReply reply = call(
            "POST", "/minigame/user/getpoint",
            payloadFrame(json({{"appid", Value(BuildSettings::kAppId)}, {"type", Value(type)}})));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return parse(reply.body);
    }

    // Declared first, so it is built before the store that lives in it and removed after the store
    // has closed.
    servicetest::ScratchDir dir;
    std::unique_ptr<Store> store = servicetest::openTestStore(dir.path());
    int64_t nowSeconds = kStart;
    // Declared last, so it is destroyed first: it works on the store, and its clock reads
    // nowSeconds through this fixture.
    std::unique_ptr<GameService> game;
};

// --- trust

TEST_F(GameServiceTest, AccountRequestsNeedTheAccountsOwnValidToken) {
    const Player ada = signUp("Ada");
    const Player bea = signUp("Bea");
    // A real account id with a made-up token, so only the token can be the reason for the refusal.
    const Player forged{ada.id, std::string(64, 'f')};
    const Player none{ada.id, ""};
    struct Case {
        const char* what;
        Player as;
        int status;
    };
    // A missing or unknown token gives 401. Bea's token is valid but belongs to someone else, so
    // the caller is known and the answer is 403.
    const Case cases[] = {{"no token", none, 401},
                          {"a forged token", forged, 401},
                          {"another account's token", {ada.id, bea.token}, 403}};
    const char* paths[] = {"/gametarnwick/log/get", "/gametarnwick/battle/getall",
                           "/gametarnwick/battle/getlog", "/gametarnwick/battle/getreward"};
    // The record update that ends each pass has no bearer, only Bea's token in the body. Its 403,
    // where no token at all gives 401, shows that the body's token is accepted as naming the
    // caller and is then compared with the account.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(score(c.as, "Single", Value("100")).status, c.status);
        // Both id keys are sent because the log paths name the account by "id" and the battle
        // paths by "userid".
        for (const char* path : paths) {
            user(path, c.as, {{"id", Value(ada.id)}, {"userid", Value(ada.id)}}, c.status);
        }
        // The record's own token does not help with a body naming another account.
        user("/gametarnwick/log/update", Player{bea.id, ""},
             {{"id", Value(ada.id)}, {"token", Value(bea.token)}}, 403);
    }
    // None of the refused requests may leave a trace: no score, no record, and no battle standing
    // either.
    auto tx = store->begin(Store::Access::Read);
    EXPECT_TRUE(tx->scoresOf(ada.id).empty());
    EXPECT_FALSE(tx->progress(ada.id));
    EXPECT_FALSE(tx->standing(ada.id));
}

TEST_F(GameServiceTest, ATokenLastsWhileRenewedAndNotAfterItExpired) {
    const Player ada = signUp("Ada");
    // 80 days on, the token is still valid and can be renewed. Renewal returns the same token and
    // only moves its expiry.
    nowSeconds += 80 * 86400;
    const ServiceReply renewed = call("POST", "/graph/token", "", ada.token);
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(parse(renewed.body)["access_token"].asString(), ada.token);
    nowSeconds += 80 * 86400;  // past the first lifetime, within the renewed one
    EXPECT_EQ(score(ada, "Single", Value("5")).status, 200);
    // Now 80 + 10 days and one second after the renewal, just past a 90-day lifetime. The score
    // sent ten days ago did not extend it; only a renewal does.
    nowSeconds += 10 * 86400 + 1;
    // Expired: refused everywhere, renewal included; replaying it gets nowhere.
    EXPECT_EQ(score(ada, "Single", Value("6")).status, 401);
    EXPECT_EQ(call("POST", "/graph/token", "", ada.token).status, 401);
    // The graph paths take the token from the query and answer a bad one with 400, where the
    // game's paths answer 401.
    EXPECT_EQ(call("GET", "/graph/me", "", "", {{"access_token", ada.token}}).status, 400);
    EXPECT_EQ(store->begin(Store::Access::Read)->scoresOf(ada.id).size(), 1u);
}

TEST_F(GameServiceTest, HostileBodiesAreRefusedAndChangeNothing) {
    const Player ada = signUp("Ada");
    // The credentials in this body are valid, so the cases built from it are refused for their
    // form and not for their owner.
    const std::string under = json({{"id", Value(ada.id)}, {"token", Value(ada.token)}});
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"not a frame", "hello"},
        {"damaged Base64", "data=%%%zz"},
        {"the other key", payloadFrame(under)},
        {"an array", userFrame("[1,2,3]")},
        {"not JSON", userFrame("{'id': 1")},
        {"a second field", userFrame(under) + "&x=1"},
        {"a huge record", userFrame(json({{"id", Value(ada.id)},
                                          {"token", Value(ada.token)},
                                          {"pad", Value(std::string(600 * 1024, 'x'))}}))},
    };
    // The exact status is left open, as the cases fail at different stages. Whatever the stage,
    // the answer must not read as a success.
    for (const Case& c : cases) {
        const ServiceReply reply = call("POST", "/gametarnwick/log/update", c.body, ada.token);
        EXPECT_GE(reply.status, 400) << c.what;
        EXPECT_FALSE(parse(reply.body)["status"].asBool()) << c.what;
    }
    // Ada has never sent a good record, so any record found here would have come from one of the
    // refused bodies.
    EXPECT_FALSE(store->begin(Store::Access::Read)->progress(ada.id));
    EXPECT_EQ(call("GET", "/minigame/nothing").status, 404);
}

TEST_F(GameServiceTest, SqlLookingTextInEveryFieldIsJustText) {
    // The text closes a quoted value and a statement before its DELETE, so it would empty the
    // scores if it were ever pasted into a query.
    const std::string sql = "x'); DELETE FROM scores; --";
    const Player ada = signUp(sql);
    ASSERT_EQ(score(ada, "Single", Value("400")).status, 200);
    // A name may be any text, but a mode, a point and a user id have a fixed form, so the same
    // text is refused with 400 in those places. The id fails on its form before its owner is
    // compared, or the answer would be 403.
    EXPECT_EQ(score(ada, sql, Value("400")).status, 400);
    EXPECT_EQ(score(ada, "Single", Value(sql)).status, 400);
    EXPECT_EQ(score(ada, "Single", Value("1"), sql).status, 400);
    user("/gametarnwick/battle/startfight", ada,
         {{"userid", Value(ada.id)}, {"fight_userid", Value(sql)}}, 400);
    // Ada's row is still there, so the DELETE did not run, and her name comes back character for
    // character.
    const Value rows = ranking("Single");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(0)["username"].asString(), sql);
    EXPECT_EQ(rows.at(0)["point"].asString(), "400");
}

TEST_F(GameServiceTest, EachAccountIsCappedToItsRequestRate) {
    const Player ada = signUp("Ada");
    const Player bea = signUp("Bea");
    int refused = 0;
    // The clock stands still through all 80 requests, so no allowance is regained between them.
    // Each refusal adds one to the count.
    for (int i = 0; i < 80; ++i) refused += score(ada, "Single", Value("10")).status == 429;
    // At least 15 of 80 refused means that at most 65 got through. The bound leaves some room for
    // the exact limit.
    EXPECT_GE(refused, 15);
    // Bea shares Ada's client address and is still served, so Ada's refusals are counted against
    // her account.
    EXPECT_EQ(score(bea, "Single", Value("10")).status, 200);
    // Ten seconds are enough for a capped account to be let in again.
    nowSeconds += 10;
    EXPECT_EQ(score(ada, "Single", Value("10")).status, 200);
}

// --- scores, records, rankings

TEST_F(GameServiceTest, ScoresRankEveryModeAndComeBackAtTheNextLogin) {
    const Player ada = signUp("Ada");
    const Player bea = signUp("Bea");
    for (const char* mode : {"Single", "TimeAttack", "Endless"}) {
        // Ada sends 300 and later 200: the lower score is accepted but her best stays 300. Bea's
        // 900 goes as a number and Ada's points as text, and both forms are taken.
        ASSERT_EQ(score(ada, mode, Value("300")).status, 200);
        ASSERT_EQ(score(bea, mode, Value(900)).status, 200);
        ASSERT_EQ(score(ada, mode, Value("200")).status, 200);
        const Value rows = ranking(mode);
        ASSERT_EQ(rows.size(), 2u) << mode;
        EXPECT_EQ(rows.at(0)["username"].asString(), "Bea");
        EXPECT_EQ(rows.at(1)["point"].asString(), "300");
        EXPECT_EQ(rows.at(1)["avatar"].asString(),
                  "http://service.test/graph/" + ada.id + "/picture?type=large");
    }
    // A point has to be a whole number above zero in plain digits. The last value, 99999999999, is
    // also beyond a 32-bit integer, whose limit is 2147483647.
    for (Value bad : {Value("-5"), Value(0), Value("1e9"), Value(2.5), Value("99999999999")}) {
        EXPECT_EQ(score(ada, "Single", bad).status, 400);
    }
    // Battle is a mode a client may not report through this path; battle results come from
    // finished fights.
    EXPECT_EQ(score(ada, "Battle", Value("5")).status, 400);
    // A second device's login hears of the bests.
    const ServiceReply again = call("POST", "/minigame/user/insertuser",
                                    payloadFrame(json({{"appid", Value(BuildSettings::kAppId)},
                                                       {"userid", Value(ada.id)},
                                                       {"username", Value("Ada%20L.")},
                                                       {"token", Value(ada.token)}})));
    // One entry for each of the three modes played. Each says 300, the best, and not the 200 sent
    // last.
    const Value data = parse(again.body)["data"];
    ASSERT_EQ(data.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(data.at(i)["point"].asString(), "300");
    // The name came percent-encoded, as the game sends it.
    EXPECT_EQ(ranking("Single").at(1)["username"].asString(), "Ada L.");
}

TEST_F(GameServiceTest, TheRecordComesBackAndFeedsTheMapRankings) {
    const Player ada = signUp("Ada");
    const Player bea = signUp("Bea");
    // An account without a record gets a normal 200 answer whose data is null, not an error.
    EXPECT_TRUE(user("/gametarnwick/log/get", ada, {{"id", Value(ada.id)}})["data"].isNull());
    ValueArray adaLevels{Value(ValueDict{{"id", Value(3)}, {"score", Value(1200)}})};
    pushRecord(ada, 42, 7, adaLevels);
    pushRecord(bea, 5, 1, {Value(ValueDict{{"id", Value(3)}, {"score", Value(1500)}})});
    const Value copy = user("/gametarnwick/log/get", ada, {{"id", Value(ada.id)}})["data"];
    EXPECT_EQ(copy["gem"].asInt(), 42);
    // The token is put back into the copy when it is read, since the game expects it there.
    EXPECT_EQ(copy["token"].asString(), ada.token);
    // Stored without it: a copy of the database logs nobody in.
    EXPECT_EQ(store->begin(Store::Access::Read)->progress(ada.id)->json.find(ada.token),
              std::string::npos);

    // Asks for level 3 among friends. Ada is not in her own friend list but is ranked all the
    // same, and the unknown "ghost" is left out, which makes two rows: Bea with 1500, then Ada
    // with 1200.
    const Value friends = user("/gametarnwick/log/ranking", ada,
                               {{"id", Value(ada.id)},
                                {"is_friend", Value(1)},
                                {"map_id", Value(3)},
                                {"friend_list", Value(ValueArray{Value(bea.id), Value("ghost")})}});
    EXPECT_EQ(friends["map_id"].asInt(), 3);
    const Value& rows = friends["ranking"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(0)["name"].asString(), "Bea");
    EXPECT_EQ(rows.at(1)["score"].asString(), "1200");
}

// --- battle

class BattleTest : public GameServiceTest {
protected:
    // The base constructor has already built the service. Each opponent has an id, a name and the
    // score to beat; a hundredth of that score, rounded down, matches the ranking points used
    // below: 42, 6 and 3. Ada starts with 10 gems at version 1, which the reward test counts on.
    BattleTest() {
        game->seedOpponents(
            {{"cpu-1", "Mirela", 4210}, {"cpu-2", "Tobias", 660}, {"cpu-3", "Ines", 330}});
        ada = signUp("Ada");
        pushRecord(ada, 10, 1);
    }
    Value list() { return user("/gametarnwick/battle/getall", ada, {{"userid", Value(ada.id)}}); }
    // A null point leaves the key out, as starting and keeping alive need none. It expects status
    // 200 even for a start that is turned down, because that refusal is told by a false "status"
    // in the answer. Tests that expect 409 or 422 call user directly.
    Value fight(const char* path, const std::string& opponent, Value point = Value()) {
        ValueDict keys{{"userid", Value(ada.id)}, {"fight_userid", Value(opponent)}};
        if (!point.isNull()) keys["point"] = std::move(point);
        return user(path, ada, std::move(keys));
    }
    Player ada;
};

TEST_F(BattleTest, AWholeBattleMovesTheRankAndGoesIntoBothHistories) {
    // Ada has no points yet, so she is fourth of four, with all three opponents above her and
    // nobody below.
    const Value lobby = list();
    EXPECT_EQ(lobby["detail"]["life"].asString(), "5");
    EXPECT_EQ(lobby["detail"]["rank"].asString(), "4");
    ASSERT_EQ(lobby["top"].size(), 3u);
    EXPECT_EQ(lobby["bottom"].size(), 0u);
    EXPECT_EQ(lobby["top"].at(0)["userid"].asString(), "cpu-1");
    EXPECT_EQ(lobby["top"].at(2)["point"].asString(), "330");
    // A reward status of "1" means there is nothing to collect; "0" means a reward is waiting.
    EXPECT_EQ(lobby["reward"]["status"].asString(), "1");
    // Seconds until the daily reset at midnight UTC: from 10:00 that is 14 hours, or 50400.
    EXPECT_EQ(lobby["next"].asInt(), 14 * 3600);

    EXPECT_TRUE(fight("/gametarnwick/battle/startfight", "cpu-3")["status"].asBool());
    // The battle lasts 120 seconds with a sign of life halfway. The history below is dated by its
    // end, kStart + 120, not by its start.
    nowSeconds += 60;
    EXPECT_TRUE(fight("/gametarnwick/battle/keepalive", "cpu-3")["status"].asBool());
    nowSeconds += 60;
    const Value end = fight("/gametarnwick/battle/endfight", "cpu-3", Value(900));
    EXPECT_TRUE(end["status"].asBool());
    // 30 points for the win and one more for each place the beaten player stood above.
    const auto me = store->begin(Store::Access::Read)->standing(ada.id);
    // Ada was fourth and Ines third, one place apart: 30 + 1 = 31.
    EXPECT_EQ(me->point, 31);
    EXPECT_EQ(me->lastScore, 900);
    // 31 points pass Tobias (6) and Ines (3), not Mirela (42).
    EXPECT_EQ(end["detail"]["rank"].asString(), "2");

    const Value log = user("/gametarnwick/battle/getlog", ada, {{"userid", Value(ada.id)}})["log"];
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.at(0)["fight_name"].asString(), "Ines");
    EXPECT_EQ(log.at(0)["rank_from"].asString(), "4");
    EXPECT_EQ(log.at(0)["rank_to"].asString(), "2");
    // A result of "2" is a win and "1" a loss, seen from the player whose history it is.
    EXPECT_EQ(log.at(0)["result"].asString(), "2");
    EXPECT_EQ(log.at(0)["date_update"].asInt(), kStart + 120);
    // Starting a battle costs a turn, so one battle leaves four of the five.
    EXPECT_EQ(list()["detail"]["life"].asString(), "4");
    EXPECT_EQ(list()["highest"].asString(), "900");

    // A loss costs points, never below zero; an equal score is a loss.
    EXPECT_TRUE(fight("/gametarnwick/battle/startfight", "cpu-2")["status"].asBool());
    EXPECT_TRUE(fight("/gametarnwick/battle/endfight", "cpu-2", Value(660))["status"].asBool());
    // The loss takes ten points: 31 - 10 = 21.
    EXPECT_EQ(store->begin(Store::Access::Read)->standing(ada.id)->point, 21);
    const Value ranking = user("/gametarnwick/battle/getrank", ada, {{"userid", Value(ada.id)}});
    EXPECT_EQ(ranking["detail"]["point"].asString(), "21");
    // The board lists the three seeded opponents and Ada herself.
    EXPECT_EQ(ranking["data"].size(), 4u);
}

TEST_F(BattleTest, TurnsRunOutAndComeBackAtTheDailyReset) {
    // Scores of 10 lose to Mirela's 4210 each time. The outcome does not matter here: a turn is
    // spent win or lose, so five battles use up the day.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(fight("/gametarnwick/battle/startfight", "cpu-1")["status"].asBool());
        fight("/gametarnwick/battle/endfight", "cpu-1", Value(10));
    }
    EXPECT_FALSE(fight("/gametarnwick/battle/startfight", "cpu-1")["status"].asBool());
    EXPECT_EQ(list()["detail"]["life"].asString(), "0");
    nowSeconds += 14 * 3600;  // midnight
    const Value next = list();
    EXPECT_EQ(next["detail"]["life"].asString(), "5");
    // At midnight exactly the new day has begun, so the next reset is a full 86400 seconds away.
    EXPECT_EQ(next["next"].asInt(), 86400);
}

TEST_F(BattleTest, BattlesThatCannotBeAreRefused) {
    // Oneself, nobody, a battle never started, one not kept alive, a score no round allows.
    EXPECT_FALSE(fight("/gametarnwick/battle/startfight", ada.id)["status"].asBool());
    EXPECT_FALSE(fight("/gametarnwick/battle/startfight", "nobody")["status"].asBool());
    // Goes through user, because ending a battle that was never started is a 409 and not a 200
    // with a false status.
    user("/gametarnwick/battle/endfight", ada,
         {{"userid", Value(ada.id)}, {"fight_userid", Value("cpu-1")}, {"point", Value(5)}}, 409);
    ASSERT_TRUE(fight("/gametarnwick/battle/startfight", "cpu-1")["status"].asBool());
    // The battle is open, so the refusal is about the score itself and is a 422 instead of a 409.
    user("/gametarnwick/battle/endfight", ada,
         {{"userid", Value(ada.id)}, {"fight_userid", Value("cpu-1")}, {"point", Value(500000)}},
         422);
    // One second beyond the grace period without a keepalive the battle counts as abandoned, and
    // even a believable score comes too late.
    nowSeconds += GameService::kAliveGraceSeconds + 1;
    user("/gametarnwick/battle/endfight", ada,
         {{"userid", Value(ada.id)}, {"fight_userid", Value("cpu-1")}, {"point", Value(5000)}},
         409);
    auto tx = store->begin(Store::Access::Read);
    EXPECT_TRUE(tx->battleLog(ada.id, 10).empty());
    EXPECT_EQ(tx->standing(ada.id)->point, 0);
    // The starts against herself and against nobody cost no turn; only the one that was accepted
    // did: 5 - 1 = 4.
    EXPECT_EQ(tx->standing(ada.id)->turnsLeft, 4);  // the stale battle's turn stays spent
}

TEST_F(BattleTest, APlayerInABattleCannotBeChallengedMeanwhile) {
    const Player bea = signUp("Bea");
    pushRecord(bea, 0, 1);
    // Bea needs a result of her own to be an opponent at all.
    user("/gametarnwick/battle/startfight", bea,
         {{"userid", Value(bea.id)}, {"fight_userid", Value("cpu-3")}});
    // 800 beats Ines's 330 and becomes the score that Bea's challengers have to pass.
    user("/gametarnwick/battle/endfight", bea,
         {{"userid", Value(bea.id)}, {"fight_userid", Value("cpu-3")}, {"point", Value(800)}});
    // This battle is left open on purpose: while it is running, Bea cannot be challenged.
    user("/gametarnwick/battle/startfight", bea,
         {{"userid", Value(bea.id)}, {"fight_userid", Value("cpu-2")}});
    EXPECT_FALSE(fight("/gametarnwick/battle/startfight", bea.id)["status"].asBool());
    // Bea's open battle has had no sign of life for longer than the grace period, so it no longer
    // shields her.
    nowSeconds += GameService::kAliveGraceSeconds + 1;
    EXPECT_TRUE(fight("/gametarnwick/battle/startfight", bea.id)["status"].asBool());
    // 801 is the narrowest win over Bea's 800, since an equal score would be a loss.
    EXPECT_TRUE(fight("/gametarnwick/battle/endfight", bea.id, Value(801))["status"].asBool());
    // Bea hears of it in her history, as a loss.
    const Value theirs =
        user("/gametarnwick/battle/getlog", bea, {{"userid", Value(bea.id)}})["log"];
    // Her win over Ines and Ada's challenge, newest first. The battle against Tobias never ended
    // and is not in the history.
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_EQ(theirs.at(0)["fight_name"].asString(), "Ada");
    EXPECT_EQ(theirs.at(0)["result"].asString(), "1");
}

TEST_F(BattleTest, YesterdaysBoardPaysItsRewardOnceIntoTheRecord) {
    // Ada is fourth and Tobias second, two places apart, so this win brings 30 + 2 = 32 points.
    ASSERT_TRUE(fight("/gametarnwick/battle/startfight", "cpu-2")["status"].asBool());
    fight("/gametarnwick/battle/endfight", "cpu-2", Value(3000));
    // Moves to 10:00 the next day, so the standings of the day before become the last-day board
    // that rewards are paid from.
    nowSeconds += 86400;
    const Value board =
        user("/gametarnwick/battle/getranklastday", ada, {{"userid", Value(ada.id)}})["data"];
    ASSERT_EQ(board.size(), 4u);
    // 32 points pass all but Mirela (42), whose place pays no gems: she is a computer.
    EXPECT_EQ(board.at(0)["name"].asString(), "Mirela");
    EXPECT_EQ(board.at(1)["name"].asString(), "Ada");
    const Value reward = list()["reward"];
    EXPECT_EQ(reward["status"].asString(), "0");
    EXPECT_EQ(reward["rank"].asString(), "2");
    EXPECT_EQ(reward["amount"].asString(), "40");
    // The date is the day the rank was earned, not the day the reward is collected.
    EXPECT_EQ(reward["date"].asString(), "2026-03-10");

    EXPECT_TRUE(user("/gametarnwick/battle/getreward", ada, {{"userid", Value(ada.id)}})["status"]
                    .asBool());
    const Value record = user("/gametarnwick/log/get", ada, {{"id", Value(ada.id)}})["data"];
    // The gems go straight into the stored record: 10 + 40 = 50. The version rises from 1 to 2
    // with them, which marks the stored record as newer than the one Ada sent.
    EXPECT_EQ(record["gem"].asInt(), 50);
    EXPECT_DOUBLE_EQ(record["dataversion"].asDouble(), 2.0);
    // A second claim changes nothing and is answered with status 200 and a false "status".
    EXPECT_FALSE(user("/gametarnwick/battle/getreward", ada, {{"userid", Value(ada.id)}})["status"]
                     .asBool());
    EXPECT_EQ(list()["reward"]["status"].asString(), "1");
}

// --- start-up and the graph stand-in

TEST_F(GameServiceTest, TheUpdateNoticeSpeaksOnlyToOlderVersions) {
    // Without a notice file there is simply no notice.
    EXPECT_FALSE(parse(call("GET", "/minigame/index/check").body)["status"].asBool());
    // The temporary stream is destroyed at the end of the statement, which closes the file, so the
    // next request finds its whole content.
    std::ofstream(dir.path() + "/notice.json")
        << R"({"status": 1, "version": "2.0", "url": "https://example.org", "content": "New!"})";
    const auto check = [&](const char* version) {
        return parse(call("GET", "/minigame/index/check", "", "",
                          {{"platform", "android"}, {"version", version}})
                         .body);
    };
    EXPECT_EQ(check("1.0")["data"]["content"].asString(), "New!");
    // The version named in the notice already counts as up to date; only a lower one, such as 1.0,
    // is told.
    EXPECT_FALSE(check("2.0")["status"].asBool());
    // The file is read again for later requests, so a changed notice needs no restart. One that
    // cannot be parsed counts as no notice.
    std::ofstream(dir.path() + "/notice.json") << "[not an object";
    EXPECT_FALSE(check("1.0")["status"].asBool());
    EXPECT_TRUE(parse(call("GET", "/minigame/fan/index").body)["status"].asBool());
}

TEST_F(GameServiceTest, ThePackageIsOfferedOnlyWhenBothFilesAreThere) {
    // An empty answer means that no package is on offer. With the version file alone it stays
    // empty, so a half-copied package is not announced.
    EXPECT_EQ(parse(call("GET", "/gametarnwick/main").body).size(), 0u);
    std::filesystem::create_directories(dir.path() + "/package");
    std::ofstream(dir.path() + "/package/version") << "3.5\n";
    EXPECT_EQ(parse(call("GET", "/gametarnwick/main").body).size(), 0u);
    std::ofstream(dir.path() + "/package/models.zip") << "PK-bytes";
    const Value info = parse(call("GET", "/gametarnwick/main").body);
    EXPECT_EQ(info["model"].asString(), "http://service.test/gametarnwick/package/models.zip");
    EXPECT_EQ(call("GET", "/gametarnwick/package/models.zip").body, "PK-bytes");
    // The file is served byte for byte, with its line end.
    EXPECT_EQ(call("GET", "/gametarnwick/package/version").body, "3.5\n");
    EXPECT_EQ(call("GET", "/gametarnwick/package/../notice.json").status, 404);
}

TEST_F(GameServiceTest, TheGraphKnowsItsAccountsFriendsAndPictures) {
    const Player ada = signUp("Ada");
    const Player bea = signUp("Bea");
    pushRecord(bea, 0, 1);
    // Cy gets a token but never goes through insertuser, so the graph knows him and the game does
    // not. The plus sign is form encoding for a space.
    ASSERT_EQ(call("POST", "/graph/token", "name=Cy+Reed").status, 200);  // never played
    const auto get = [&](const char* path, const std::string& token) {
        return call("GET", path, "", "", {{"access_token", token}});
    };
    const Value me = parse(get("/graph/me", ada.token).body);
    EXPECT_EQ(me["id"].asString(), ada.id);
    EXPECT_EQ(me["name"].asString(), "Ada");
    const ServiceReply bad = get("/graph/me", "nope");
    EXPECT_EQ(bad.status, 400);
    EXPECT_TRUE(parse(bad.body)["error"]["message"].isString());

    // Bea, who has joined the game, is listed as a friend. Ada does not appear in her own list,
    // and Cy is offered only among those who can still be invited.
    const Value friends = parse(get("/graph/me/friends", ada.token).body)["data"];
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends.at(0)["id"].asString(), bea.id);
    const Value invitable = parse(get("/graph/me/invitable_friends", ada.token).body)["data"];
    ASSERT_EQ(invitable.size(), 1u);
    EXPECT_EQ(invitable.at(0)["name"].asString(), "Cy Reed");
    // An invitation is addressed by the token from this list and not by the account's id.
    const std::string invite = invitable.at(0)["token"].asString();
    EXPECT_TRUE(parse(call("POST", "/graph/me/invitations", "tokens=" + invite + "&message=hi", "",
                           {{"access_token", ada.token}})
                          .body)["success"]
                    .asBool());

    const ServiceReply picture =
        call("GET", "/graph/" + ada.id + "/picture", "", "", {{"type", "large"}});
    EXPECT_EQ(picture.contentType, "image/png");
    // A PNG file begins with the byte 0x89 followed by the letters PNG, so the comparison starts
    // at the second byte.
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    EXPECT_EQ(call("GET", "/graph/ghost/picture").status, 404);
}

}  // namespace
