#pragma once
// SqliteStore: the service's store in one SQLite file, the default backend.
//
// The file is in WAL mode with synchronous=NORMAL: a commit is in the write-ahead log before
// the request is answered, so a killed process loses nothing it confirmed and readers never
// wait for the writer; only a power cut can drop the last few commits, and never damages the
// file. Each thread's transaction runs on a connection of its own, taken from a small pool.
// The writers of this process take turns on a mutex and begin with BEGIN IMMEDIATE, so one
// never fails half-way on another's lock; other processes on the same file wait on the busy
// timeout. Every statement is prepared once per connection with its values bound.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/store/Store.h"

struct sqlite3;

namespace service {

class SqliteConnection;

class SqliteStore : public Store {
public:
    // Opens (creating when missing) and migrates the file; throws StoreError when it cannot.
    explicit SqliteStore(std::string path, int busyTimeoutMs = 10000);
    ~SqliteStore() override;

    std::unique_ptr<Transaction> begin(Access access = Access::Write) override;
    int schemaVersion() override;

    // The schema's newest version, which open() migrates to.
    static constexpr int kSchemaVersion = 1;

private:
    friend class SqliteTransaction;
    std::unique_ptr<SqliteConnection> take();
    void giveBack(std::unique_ptr<SqliteConnection> connection);

    const std::string path_;
    const int busyTimeoutMs_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
    std::mutex writeMutex_;  // held by the one write transaction of this process
};

}  // namespace service
