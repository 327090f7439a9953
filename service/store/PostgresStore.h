#pragma once
// PostgresStore: the service's store in a PostgreSQL database, for a service that outgrows one
// machine (several service processes on one database; replicas and backups are the database's
// own business).
//
// Every value travels as a binary parameter of a prepared statement, never inside SQL text.
// Texts are kept in bytea columns so they come back byte for byte as given (a zero byte or a
// name that is not UTF-8 included) and sort by their bytes, exactly as in SqliteStore.
//
// Write transactions take one database-wide advisory lock right after BEGIN, so writers run
// one after another across every service process that shares the database, as the rules
// expect; a writer waits at most `lockTimeoutMs` for it, then StoreError. Read transactions
// are REPEATABLE READ, READ ONLY: one snapshot, and a write in one fails.
//
// Connections come from a pool of at most `poolSize`; a request waits (up to
// `lockTimeoutMs`) for one when all are busy, so a crowd of requests never opens more. A
// connection the server dropped (a restart, a fail-over, an idle timeout) is noticed at
// begin() and replaced before anything of the request ran; a connection lost inside a
// transaction fails that request with StoreError and is never handed out again.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/store/Store.h"

namespace service {

class PostgresConnection;
class PostgresTransaction;

class PostgresStore : public Store {
public:
    // Connects with `conninfo` (a libpq connection string) and creates or migrates the schema;
    // throws StoreError when the database cannot be reached or is newer than this service.
    explicit PostgresStore(std::string conninfo, int poolSize = 8, int lockTimeoutMs = 10000);
    ~PostgresStore() override;

    std::unique_ptr<Transaction> begin(Access access = Access::Write) override;
    int schemaVersion() override;

    // The schema's newest version, which the constructor migrates to.
    static constexpr int kSchemaVersion = 1;

private:
    friend class PostgresTransaction;
    std::unique_ptr<PostgresTransaction> start(Access access);
    std::unique_ptr<PostgresConnection> take();
    // Back to the pool, or closed when it is not `reusable` (or broken).
    void giveBack(std::unique_ptr<PostgresConnection> connection, bool reusable);
    std::unique_ptr<PostgresConnection> connect();

    const std::string conninfo_;
    const size_t poolSize_;
    const int lockTimeoutMs_;
    std::mutex mutex_;
    std::condition_variable slots_;  // a connection came back or closed
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
    size_t open_ = 0;  // connections idle or in a transaction; at most poolSize_
};

}  // namespace service
