// The store's contract, for whichever backend TARNWICK_TEST_STORE names.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "service/store/SqliteStore.h"
#include "tests/service/ServiceTestSupport.h"

using namespace service;
using servicetest::uniqueId;

namespace {

// Members are built in the order declared and destroyed in reverse: the folder exists before the
// store opens in it, and the store closes before the folder is removed. Keep dir above store. The
// three ids are new for each test, so rows left in a shared database do not match them.
class StoreTest : public ::testing::Test {
protected:
    servicetest::ScratchDir dir;
    std::unique_ptr<Store> store = servicetest::openTestStore(dir.path());
    const std::string a = uniqueId("a");
    const std::string b = uniqueId("b");
    const std::string c = uniqueId("c");
};

TEST_F(StoreTest, OnlyCommittedWorkStaysAndSurvivesReopening) {
    {
        auto tx = store->begin();
        tx->putAccount({a, "Ada", "ada@example.org", "", 100});
        tx->putProgress(a, {"{\"id\":\"x\"}", 2.5, 100});
        tx->commit();
    }
    {
        auto tx = store->begin();
        tx->putAccount({b, "Bea", "", "", 100});
        // The score belongs to the account committed above, so an empty scoresOf(a) later can only
        // come from the rollback, not from a missing player.
        tx->addScore({a, "Single", 900, 101});
        // destroyed without commit: rolled back
    }
    // The old store has to go first. Assigning straight away would open the second one while the
    // first was still alive, and the test would not show that the data outlived it.
    store.reset();
    store = servicetest::openTestStore(dir.path());
    auto tx = store->begin(Store::Access::Read);
    EXPECT_TRUE(tx->account(a));
    EXPECT_FALSE(tx->account(b));
    EXPECT_TRUE(tx->scoresOf(a).empty());
    ASSERT_TRUE(tx->progress(a));
    EXPECT_EQ(tx->progress(a)->json, "{\"id\":\"x\"}");
    EXPECT_DOUBLE_EQ(tx->progress(a)->dataVersion, 2.5);
    EXPECT_GE(store->schemaVersion(), 1);
}

TEST_F(StoreTest, TextIsKeptByteForByteWhateverItLooksLike) {
    // Mixes a closing quote, a comment mark, a backslash, the LIKE wildcards and multi-byte UTF-8.
    // Text pasted into a statement or escaped twice on the way would come back changed.
    const std::string hostile = "Robert'); DROP TABLE accounts; -- \"\\ %_ \xc3\xa9\xe2\x9c\x93";
    auto tx = store->begin();
    tx->putAccount({a, hostile, hostile, hostile, 1});
    tx->putProgress(a, {hostile, 1, 1});
    tx->putSetting(hostile, hostile);
    tx->commit();
    auto read = store->begin(Store::Access::Read);
    ASSERT_TRUE(read->account(a));
    EXPECT_EQ(read->account(a)->name, hostile);
    EXPECT_EQ(read->progress(a)->json, hostile);
    EXPECT_EQ(read->setting(hostile).value_or(""), hostile);
    // As a lookup key the same text has to be plain data too: no account has it as its id, so
    // nothing may match.
    EXPECT_FALSE(read->account(hostile));
}

TEST_F(StoreTest, AccountsUpdateButKeepWhenTheyWereMade) {
    // This transaction is not committed, so its rows vanish when it ends. The checks work because
    // a transaction sees its own writes.
    auto tx = store->begin();
    tx->putAccount({a, "Ada", "", "", 100});
    // The same id again means an update: name and email change, but createdAt has to stay 100 and
    // not become 999.
    tx->putAccount({a, "Ada L.", "new@example.org", "http://pic", 999});
    const auto account = tx->account(a);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name, "Ada L.");
    EXPECT_EQ(account->email, "new@example.org");
    EXPECT_EQ(account->createdAt, 100);
    // The limit is generous because a shared database may hold many other accounts. Counting by id
    // then proves that the second put made no second row.
    const auto all = tx->accounts(100000);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const Account& x) { return x.id == a; }),
              1);
}

TEST_F(StoreTest, TokensAreFoundByDigestUntilDeleted) {
    const std::string digest = uniqueId("d");
    auto tx = store->begin();
    tx->putToken({digest, a, 10, 20});
    ASSERT_TRUE(tx->tokenByDigest(digest));
    EXPECT_EQ(tx->tokenByDigest(digest)->accountId, a);
    EXPECT_EQ(tx->tokenByDigest(digest)->expiresAt, 20);
    tx->deleteToken(digest);
    EXPECT_FALSE(tx->tokenByDigest(digest));
}

TEST_F(StoreTest, RankingsShowEachPlayersBestOfTheMode) {
    // A mode name of its own keeps other tests' scores off this ranking.
    const std::string mode = uniqueId("Mode");
    auto tx = store->begin();
    tx->putAccount({a, "Ada", "", "", 1});
    tx->putAccount({b, "Bea", "", "", 1});
    tx->putAccount({c, "Cy", "", "", 1});
    tx->addScore({a, mode, 500, 1});
    tx->addScore({a, mode, 300, 2});  // lower: the best stays 500
    tx->addScore({b, mode, 700, 3});
    tx->addScore({c, mode, 100, 4});
    tx->addScore({c, "Other" + mode, 9999, 5});
    // The bests in this mode are b 700, a 500 and c 100, so a limit of 2 leaves c out. The 9999 c
    // made in the other mode must not lift it onto this board.
    const auto top = tx->topScores(mode, 2);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].accountId, b);
    EXPECT_EQ(top[0].name, "Bea");
    EXPECT_EQ(top[1].accountId, a);
    EXPECT_EQ(top[1].point, 500);
    // The ranking shows one score for a, but both of them stay stored.
    EXPECT_EQ(tx->scoresOf(a).size(), 2u);
    const auto best = tx->bestScoresOf(c);
    ASSERT_EQ(best.size(), 2u);
    // The order of the two modes is left open, so the sum is compared: 10099 in either order.
    EXPECT_EQ(best[0].point + best[1].point, 100 + 9999);
}

TEST_F(StoreTest, MapScoresKeepTheHigherAndOnlyForTheGivenPlayers) {
    auto tx = store->begin();
    tx->putMapScore({a, 7, 300});
    tx->putMapScore({a, 7, 200});
    tx->putMapScore({b, 7, 400});
    tx->putMapScore({c, 7, 999});
    tx->putMapScore({a, 8, 5});
    // Map 7 holds a 300, b 400 and c 999. c is left out because it was not asked for, "nobody"
    // adds no row, and the result runs from the highest score down.
    const auto rows = tx->mapScores(7, {a, b, "nobody"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].accountId, b);
    EXPECT_EQ(rows[1].score, 300);
}

TEST_F(StoreTest, BattleRanksFollowPointsThenWhoCameFirst) {
    auto tx = store->begin();
    // Far above any other test's standings, so the places are this test's own.
    const int64_t base = 4'000'000'000'000LL;
    BattleStanding s;
    // One struct is reused for all three rows, so a field keeps its value until it is set again.
    // computer and pushId are set last, for c, and so stay at their defaults for a and b.
    s.accountId = a, s.point = base + 50, s.joinedAt = 20;
    tx->putStanding(s);
    s.accountId = b, s.point = base + 50, s.joinedAt = 10;
    tx->putStanding(s);
    s.accountId = c, s.point = base + 80, s.joinedAt = 30, s.computer = true, s.pushId = "p";
    tx->putStanding(s);
    EXPECT_EQ(tx->rankOf(c), 1);
    // a and b tie on points. b joined at 10 and a at 20, so b comes first although it was stored
    // later.
    EXPECT_EQ(tx->rankOf(b), 2);
    EXPECT_EQ(tx->rankOf(a), 3);
    // Places count from 1, which leaves 0 to mean that the player has no standing.
    EXPECT_EQ(tx->rankOf("nobody"), 0);
    // The first argument is the starting place and the second the number of rows: places 2 and 3,
    // which are b and a.
    const auto window = tx->standings(2, 2);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window[0].accountId, b);
    EXPECT_EQ(window[1].accountId, a);
    const auto cpu = tx->standing(c);
    ASSERT_TRUE(cpu);
    EXPECT_TRUE(cpu->computer);
    EXPECT_EQ(cpu->pushId, "p");
    EXPECT_GE(tx->standingCount(), 3);
}

TEST_F(StoreTest, FightsLogsAndHonorBoards) {
    auto tx = store->begin();
    tx->putFight({a, b, 777, 10, 20});
    ASSERT_TRUE(tx->fight(a));
    EXPECT_EQ(tx->fight(a)->opponentScore, 777);
    tx->deleteFight(a);
    EXPECT_FALSE(tx->fight(a));

    tx->addBattleLog({a, b, 9, 7, 100, 50, true, 100});
    tx->addBattleLog({a, c, 7, 7, 10, 50, false, 200});
    const auto log = tx->battleLog(a, 10);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].opponentId, c);  // newest first
    EXPECT_TRUE(log[1].won);
    EXPECT_EQ(tx->battleLog(a, 1).size(), 1u);

    // Derives the day from the unique id, between 3000000 and 3099999, so that two runs on one
    // database seldom choose the same one.
    const int64_t day = 3'000'000 + static_cast<int64_t>(std::hash<std::string>{}(a) % 100000);
    tx->putHonorBoard(day, {{day, 1, a, 90, 50, false}, {day, 2, b, 80, 40, false}});
    tx->putHonorBoard(day, {{day, 1, a, 95, 50, false}});  // replaces the day's board
    ASSERT_EQ(tx->honorBoard(day).size(), 1u);
    EXPECT_EQ(tx->honorBoard(day)[0].point, 95);
    EXPECT_GE(tx->lastHonorDay().value_or(0), day);
    ASSERT_TRUE(tx->unclaimedReward(a));
    EXPECT_EQ(tx->unclaimedReward(a)->rewardGems, 50);
    // b had a reward on the first board, but the replacement dropped its whole row and the reward
    // with it.
    EXPECT_FALSE(tx->unclaimedReward(b));
    tx->markRewardClaimed(day, a);
    EXPECT_FALSE(tx->unclaimedReward(a));
}

// The battle rules read, change and write back; two writers must never both read the old value.
TEST_F(StoreTest, WriteTransactionsDoNotLoseEachOthersChanges) {
    {
        // The starting row has to be committed, since each thread reads it through a transaction
        // of its own.
        auto tx = store->begin();
        BattleStanding s;
        s.accountId = a;
        tx->putStanding(s);
        tx->commit();
    }
    constexpr int kThreads = 6, kEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                // The transaction opens before the read and stays open until the commit. Reading
                // the standing outside it would let two threads add 1 to the same old value, and
                // one of the 240 increments would be lost.
                auto tx = store->begin();
                auto s = tx->standing(a);
                ++s->point;
                tx->putStanding(*s);
                tx->commit();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(store->begin(Store::Access::Read)->standing(a)->point, kThreads * kEach);
}

TEST(SqliteStoreTest, RefusesAFileFromANewerServiceAndAFileThatIsNoDatabase) {
    servicetest::ScratchDir dir;
    const std::string path = dir.path() + "/s.sqlite3";
    {
        SqliteStore store(path);
        auto tx = store.begin();
        tx->putAccount({"x", "X", "", "", 1});
        tx->commit();
    }
    {
        // Opening an existing file again has to accept it and report the current schema version.
        SqliteStore store(path);
        EXPECT_EQ(store.schemaVersion(), SqliteStore::kSchemaVersion);
    }
    // A later version's schema: this service must not write into it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_version (version) VALUES (99)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // Closed before the store tries the file, so that this connection cannot be the cause of the
    // refusal.
    sqlite3_close(db);
    EXPECT_THROW(SqliteStore{path}, StoreError);
    const std::string junk = dir.path() + "/junk.sqlite3";
    // The temporary stream closes at the end of the statement, so all 8192 bytes are on disk
    // before the next line. SQLite does not read the file when opening it, so the constructor has
    // to run a query to notice the junk.
    std::ofstream(junk) << std::string(8192, 'x');
    EXPECT_THROW(SqliteStore{junk}, StoreError);
}

}  // namespace
