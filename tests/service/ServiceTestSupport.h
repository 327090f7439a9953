#pragma once
// What the service tests share: a store of the backend the environment names, a scratch
// folder, and requests framed the way the game frames them.
//
// TARNWICK_TEST_STORE picks the backend: "sqlite" (the default, a file in a fresh folder) or
// "postgres" (TARNWICK_TEST_POSTGRES: the libpq connection string). A shared database keeps
// other tests' rows, so every test names its accounts with a prefix of its own (uniqueId()).

#include <memory>
#include <string>

#include "service/GameService.h"
#include "service/store/Store.h"

namespace servicetest {

// A fresh folder under the temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The backend under test, opened on `dir` (sqlite) or on the configured database.
std::unique_ptr<service::Store> openTestStore(const std::string& dir);
bool testingSqlite();

// A prefix no other test run uses: letters and digits only.
std::string uniqueId(const std::string& stem);

// The form body "data=..." of `json` under the user-data or payload key, as the game sends it.
std::string userFrame(const std::string& json);
std::string payloadFrame(const std::string& json);

}  // namespace servicetest
