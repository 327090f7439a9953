#pragma once
// makeStore: opens the service's store of the kind named on the command line.
//
// Kinds: "sqlite" (one file, `StoreOptions::dataDir`/tarnwick.sqlite3) and "postgres"
// (`StoreOptions::postgres`, a libpq connection string). Opening creates or migrates the
// schema. Throws StoreError when the store cannot be opened and std::invalid_argument for a
// kind it does not know.

#include <memory>
#include <string>

#include "service/store/Store.h"

namespace service {

struct StoreOptions {
    std::string dataDir;   // the service's data folder; exists when makeStore is called
    std::string postgres;  // libpq conninfo, for "postgres"
    int poolSize = 8;      // connections a networked backend may keep open
};

std::unique_ptr<Store> makeStore(const std::string& kind, const StoreOptions& options);

}  // namespace service
