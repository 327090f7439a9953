// The battle service's client: a whole battle's requests in order, and the shapes the lobby,
// the ranking and the result screens are handed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PvPUserModel.h"
#include "tests/online/OnlineTestFixture.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace {

// Tells sentTo() which part of a request to read when the user data is compared.
constexpr const char* kUser = BuildSettings::kUserDataKey;

class BattleServiceTest : public testsupport::OnlineTestFixture {
protected:
    void SetUp() override {
        OnlineTestFixture::SetUp();
        start();
        // This id must come back as "userid" in the requests, as the endfight check below shows.
        record().setID("me-1");
    }
    // Lists the paths in the order the service recorded them, so comparing the whole list catches
    // a wrong order, a missing call and an extra one alike.
    std::vector<std::string> pathsSent() const {
        std::vector<std::string> out;
        for (const auto& r : service().requests()) out.push_back(r.path);
        return out;
    }
};

TEST_F(BattleServiceTest, ABattleRoundAsksInOrder) {
    service().reply("/gametarnwick/battle/startfight", json(R"({"status":true})"));
    service().reply("/gametarnwick/battle/keepalive", json(R"({"status":true})"));
    service().reply("/gametarnwick/battle/endfight",
                    json(R"({"status":true,"detail":{"rank":"12"}})"));

    // The values are texts, numbers included, in the form the lobby list delivers them.
    auto opponent = PvPUserModel::createFromDictionary(dict({{"userid", Value("opp-7")},
                                                             {"name", Value("Bo")},
                                                             {"point", Value("900")},
                                                             {"get_push", Value("1")},
                                                             {"push_id", Value("push-7")}}));
    // Must stop the test here, because the next line reads the opponent's id through the pointer.
    ASSERT_NE(opponent, nullptr);
    manager().getStartBattleInfo(opponent->getUserID());
    ASSERT_TRUE(waitForPost(NotificationNames::kGetStartBattle));
    // The start answer is posted as a bare boolean, not as the dictionary the service sent.
    EXPECT_EQ(onlyPost(NotificationNames::kGetStartBattle), Value(true));
    manager().setBattleOpponent(opponent);
    opponent = nullptr;  // the lobby may go: the manager keeps the pick alive
    ASSERT_NE(manager().getBattleOpponent(), nullptr);
    // Read back through the manager, so the rest of the battle depends on the pick it kept and not
    // on the local pointer cleared above.
    const std::string fight = manager().getBattleOpponent()->getUserID();

    manager().getBattleKeepAlive(fight);
    // A keep-alive posts no notification to wait for, so the request count stands in: 2 is the
    // start plus the first keep-alive. Waiting before each further call also fixes the order that
    // is compared below.
    ASSERT_TRUE(service().waitForRequests(2, std::chrono::seconds(5)));
    manager().getBattleKeepAlive(fight);
    ASSERT_TRUE(service().waitForRequests(3, std::chrono::seconds(5)));
    manager().getEndBattleInfo(fight, 1500);
    ASSERT_TRUE(waitForPost(NotificationNames::kGetEndBattle));

    EXPECT_EQ(pathsSent(), (std::vector<std::string>{
                               "/gametarnwick/battle/startfight", "/gametarnwick/battle/keepalive",
                               "/gametarnwick/battle/keepalive", "/gametarnwick/battle/endfight"}));
    // The player's own points go out as the number 1500, although the service writes points as
    // text in its answers.
    EXPECT_EQ(
        sentTo("/gametarnwick/battle/endfight", kUser),
        dict(
            {{"userid", Value("me-1")}, {"fight_userid", Value("opp-7")}, {"point", Value(1500)}}));
    // The end answer is passed on with its status and detail, and the rank stays the text "12".
    EXPECT_EQ(onlyPost(NotificationNames::kGetEndBattle),
              dict({{"status", Value(true)}, {"detail", dict({{"rank", Value("12")}})}}));
    // Keep-alive answers reach no screen.
    EXPECT_EQ(postNames(), (std::vector<std::string>{NotificationNames::kGetStartBattle,
                                                     NotificationNames::kGetEndBattle}));
}

// Incomplete or negative answers must still post: a screen waiting for its notification would
// otherwise wait on.
TEST_F(BattleServiceTest, EndAndStartAnswersWithoutTheirParts) {
    service().reply("/gametarnwick/battle/endfight", json(R"({"status":true})"));
    service().reply("/gametarnwick/battle/startfight", json(R"({"status":"true"})"));
    service().reply("/gametarnwick/battle/getreward", json(R"({"status":false})"));
    manager().getEndBattleInfo("opp", 1);
    manager().getStartBattleInfo("opp");
    manager().getListReward();
    // The three requests are open together and their answers may come in any order, so the test
    // waits for the total and then looks each post up by name.
    ASSERT_TRUE(advanceUntil([&] { return posts_.size() == 3; }));
    // No "detail": the result screen falls back to its own rank.
    EXPECT_EQ(onlyPost(NotificationNames::kGetEndBattle), dict({{"status", Value(true)}}));
    // A status that is not a JSON boolean is no yes.
    EXPECT_EQ(onlyPost(NotificationNames::kGetStartBattle), Value(false));
    // A refusal is posted as false, not left out.
    EXPECT_EQ(onlyPost(NotificationNames::kGetRewardBattle), Value(false));
}

// The top entries come first and the bottom ones follow: 1 + 2 gives 3 rows, with "a" at 0 and "c"
// at 2. The entry "c" has no points and is kept all the same. For the lobby, "detail" is renamed
// "me" and "highest" becomes "best".
TEST_F(BattleServiceTest, TheLobbyListJoinsTopAndBottom) {
    service().reply("/gametarnwick/battle/getall",
                    json(R"({"top":[{"userid":"a","point":"900"}],)"
                         R"("bottom":[{"userid":"b","point":"100"},{"userid":"c"}],)"
                         R"("detail":{"rank":"5","point":"400","life":"3"},)"
                         R"("reward":{"status":"0","rank":"2","amount":"50","date":"2026-12-22"},)"
                         R"("highest":"Bo","next":3600})"));
    manager().getListBattle();
    ASSERT_TRUE(waitForPost(NotificationNames::kGetListBattle));
    const Value list = onlyPost(NotificationNames::kGetListBattle);
    ASSERT_EQ(list["rank"].size(), 3u);
    EXPECT_EQ(list["rank"].at(0)["userid"], Value("a"));
    EXPECT_EQ(list["rank"].at(2)["userid"], Value("c"));
    EXPECT_EQ(list["me"]["life"], Value("3"));
    EXPECT_EQ(list["reward"]["amount"], Value("50"));
    EXPECT_EQ(list["best"], Value("Bo"));
    // Unlike the texts around it, "next" is a number in the answer and stays one.
    EXPECT_EQ(list["next"], Value(3600));

    // Parts the service leaves out stay out, so the lobby keeps what it shows.
    posts_.clear();
    service().reply("/gametarnwick/battle/getall", json(R"({"top":[],"bottom":[]})"));
    manager().getListBattle();
    ASSERT_TRUE(waitForPost(NotificationNames::kGetListBattle));
    // Two empty lists still give an empty "rank", which differs from no "rank" at all; "me",
    // "reward", "best" and "next" are absent instead of null.
    EXPECT_EQ(onlyPost(NotificationNames::kGetListBattle), dict({{"rank", Value(ValueArray{})}}));
}

TEST_F(BattleServiceTest, RankingHistoryAndHonorShapes) {
    service().reply("/gametarnwick/battle/getrank",
                    json(R"({"data":[{"point":"1200","name":"Ann","avatar":"http://a/1.png"}],)"
                         R"("detail":{"point":"300"}})"));
    service().reply("/gametarnwick/battle/getlog",
                    json(R"({"log":[{"fight_name":"Bo","rank_from":"9","rank_to":"7",)"
                         R"("date_update":1766400000,"result":"2"}]})"));
    service().reply("/gametarnwick/battle/getranklastday",
                    json(R"({"data":[{"point":"77","name":"Cy","avatar":""}]})"));
    // The ranking screen's battle tab goes through the general ranking call.
    manager().getTopRanking(kGameModeBattle);
    // All three requests run at once, so the wait below counts posts and does not rely on their
    // order.
    manager().getBattleHistory();
    manager().getBattleHonor();
    ASSERT_TRUE(advanceUntil([&] { return posts_.size() == 3; }));

    // Rows are turned into the ranking screen's form: the text "1200" becomes the number 1200
    // under "score", and "avatar" becomes "image". The detail is passed on untouched, so its
    // points stay the text "300".
    EXPECT_EQ(onlyPost(NotificationNames::kGetTopRankingBattle),
              dict({{"rank", Value(ValueArray{dict({{"score", Value(1200)},
                                                    {"name", Value("Ann")},
                                                    {"image", Value("http://a/1.png")}})})},
                    {"detail", dict({{"point", Value("300")}})}}));
    // The history is posted as the bare list from "log", with the entries' own keys and texts, not
    // in the ranking form.
    const Value log = onlyPost(NotificationNames::kGetBattleHistory);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.at(0)["result"], Value("2"));
    // Compared through asDouble(), so the check does not depend on which kind of number the parser
    // chose.
    EXPECT_EQ(log.at(0)["date_update"].asDouble(), 1766400000.0);
    // The answer had no "detail", so the post has none either; an empty avatar is kept as an empty
    // text and the row is not dropped.
    EXPECT_EQ(onlyPost(NotificationNames::kGetBattleHonor),
              dict({{"rank",
                     Value(ValueArray{dict(
                         {{"score", Value(77)}, {"name", Value("Cy")}, {"image", Value("")}})})}}));
}

}  // namespace
