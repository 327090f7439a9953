// What only the PostgreSQL backend has to get right: a database that drops its connections,
// and a transaction the server has already given up on.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "service/store/PostgresStore.h"

using namespace service;

namespace {

std::string conninfo() {
    const char* text = std::getenv("TARNWICK_TEST_POSTGRES");
    return text ? text : "";
}

// Ends every other session on the test database, as a server restart or a fail-over would.
void dropOtherConnections() {
    PGconn* c = PQconnectdb(conninfo().c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    PGresult* r = PQexec(c,
                         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                         " WHERE datname = current_database() AND pid <> pg_backend_pid()");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    EXPECT_GE(PQntuples(r), 1) << "the store had no connection open";
    PQclear(r);
    PQfinish(c);
}

class PostgresStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (conninfo().empty()) GTEST_SKIP() << "TARNWICK_TEST_POSTGRES is not set";
        store = std::make_unique<PostgresStore>(conninfo(), 2, 2000);
    }
    std::unique_ptr<PostgresStore> store;
};

TEST_F(PostgresStoreTest, ConnectionsTheServerDroppedAreReplacedBeforeTheNextRequest) {
    {
        auto tx = store->begin();
        tx->putSetting("before", "1");
        tx->commit();
    }
    dropOtherConnections();
    // Every pooled connection is dead now; the next requests must not notice.
    for (const auto access : {Store::Access::Write, Store::Access::Read}) {
        auto tx = store->begin(access);
        EXPECT_EQ(tx->setting("before"), "1");
        if (access == Store::Access::Write) tx->putSetting("after", "2");
        tx->commit();
    }
    auto tx = store->begin(Store::Access::Read);
    EXPECT_EQ(tx->setting("after"), "2");
}

TEST_F(PostgresStoreTest, AConnectionLostInsideATransactionFailsOnlyThatRequest) {
    auto tx = store->begin();
    tx->putSetting("lost", "1");
    dropOtherConnections();
    EXPECT_THROW(
        {
            tx->putSetting("lost", "2");
            tx->commit();
        },
        StoreError);
    tx.reset();
    auto next = store->begin(Store::Access::Read);
    EXPECT_EQ(next->setting("lost"), std::nullopt) << "nothing of the lost transaction stays";
}

TEST_F(PostgresStoreTest, AFailedStatementMakesTheCommitFailAndKeepsNothing) {
    {
        auto tx = store->begin(Store::Access::Read);
        // A read transaction refuses a write; the caller goes on and commits anyway.
        EXPECT_THROW(tx->putSetting("k", "v"), StoreError);
        EXPECT_THROW(tx->commit(), StoreError);
    }
    {
        auto tx = store->begin();
        tx->putSetting("k", "first");
        // Two first places on one day break the board's key: the server aborts the whole
        // transaction there, and the earlier write goes with it.
        EXPECT_THROW(tx->putHonorBoard(7, {{7, 1, "x", 5, 0, false}, {7, 1, "y", 4, 0, false}}),
                     StoreError);
        EXPECT_THROW(tx->commit(), StoreError);
    }
    auto tx = store->begin(Store::Access::Read);
    EXPECT_EQ(tx->setting("k"), std::nullopt);
}

TEST_F(PostgresStoreTest, ACrowdOfRequestsSharesThePoolInsteadOfOpeningMore) {
    auto first = store->begin(Store::Access::Read);
    auto second = store->begin(Store::Access::Read);
    std::atomic<bool> third{false};
    std::thread waiter([&] {
        auto tx = store->begin(Store::Access::Read);
        third = true;
        tx->commit();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(third) << "a third connection was opened beside a pool of two";
    first->commit();
    waiter.join();
    EXPECT_TRUE(third);

    // When every connection stays busy, a request gives up after the store's timeout.
    PostgresStore small(conninfo(), 1, 200);
    auto only = small.begin(Store::Access::Read);
    EXPECT_THROW(small.begin(Store::Access::Read), StoreError);
}

}  // namespace
