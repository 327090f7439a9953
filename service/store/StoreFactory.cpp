/*
 * Maps a kind name to a newly built backend, which the caller owns, passing on just the option
 * fields that backend needs.
 */
#include "service/store/StoreFactory.h"

#include <stdexcept>

#include "service/store/PostgresStore.h"
#include "service/store/SqliteStore.h"

namespace service {

std::unique_ptr<Store> makeStore(const std::string& kind, const StoreOptions& options) {
    if (kind == "sqlite")
        return std::make_unique<SqliteStore>(options.dataDir + "/tarnwick.sqlite3");
    // PostgreSQL through libpq (PostgresStore.h), for several service processes on one database.
    if (kind == "postgres") {
        // libpq reads an empty conninfo as "use the defaults", which could reach a database nobody
        // named, so it stops here.
        if (options.postgres.empty()) throw StoreError("postgres: no connection string given");
        return std::make_unique<PostgresStore>(options.postgres, options.poolSize);
    }
    throw std::invalid_argument("unknown store kind: " + kind);
}

}  // namespace service
