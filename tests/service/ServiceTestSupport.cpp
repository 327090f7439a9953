/*
 * Gives the service tests a temporary folder tied to an object's life, a store chosen by
 * environment variables, ids that keep tests apart in a shared database, and framed request
 * bodies. An sqlite store is opened on a path the caller passes, normally that of a ScratchDir.
 */
#include "tests/service/ServiceTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "data/BuildSettings.h"
#include "online/RequestFrame.h"
#include "service/Secrets.h"
#include "service/store/StoreFactory.h"

namespace servicetest {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-service-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool testingSqlite() {
    const char* kind = std::getenv("TARNWICK_TEST_STORE");
    return !kind || !*kind || std::string(kind) == "sqlite";
}

std::unique_ptr<service::Store> openTestStore(const std::string& dir) {
    service::StoreOptions options;
    options.dataDir = dir;
    if (testingSqlite()) return service::makeStore("sqlite", options);
    const char* conninfo = std::getenv("TARNWICK_TEST_POSTGRES");
    options.postgres = conninfo ? conninfo : "";
    // The variable is set and not empty here, or testingSqlite() would have returned true.
    return service::makeStore(std::getenv("TARNWICK_TEST_STORE"), options);
}

std::string uniqueId(const std::string& stem) {
    static std::atomic<int> counter{0};
    return stem + service::newToken().substr(0, 8) + std::to_string(counter++);
}

std::string userFrame(const std::string& json) {
    return RequestFrame::body(json, BuildSettings::kUserDataKey);
}

std::string payloadFrame(const std::string& json) {
    return RequestFrame::body(json, BuildSettings::kPayloadKey);
}

}  // namespace servicetest
