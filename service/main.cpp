// tarnwick-service: the game's web service and a stand-in for the social graph service.
//
// Serves until SIGTERM or SIGINT, then lets the requests in flight finish, closes the store
// and exits 0. Exit 2: a usage error; 1: the store cannot be opened or the address bound.
// service/README.md describes the options, the rules and the checks.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "data/BuildSettings.h"
#include "service/GameService.h"
#include "service/HttpServer.h"
#include "service/OpponentFile.h"
#include "service/ServiceOptions.h"
#include "service/store/StoreFactory.h"

namespace {

bool makeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAtomically(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text << "\n";
        if (!out.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        service::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "tarnwick-service: %s\n%s", error.c_str(), service::kUsage);
        return 2;
    }
    // Blocked before any thread starts, so every thread inherits it and sigwait hears it.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (!makeFolders(options->dataDir)) {
        std::fprintf(stderr, "tarnwick-service: cannot make the data folder %s\n",
                     options->dataDir.c_str());
        return 1;
    }
    std::unique_ptr<service::Store> store;
    try {
        service::StoreOptions storeOptions;
        storeOptions.dataDir = options->dataDir;
        storeOptions.postgres = options->postgres;
        store = service::makeStore(options->store, storeOptions);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick-service: cannot open the store: %s\n", e.what());
        return 1;
    }

    service::ServiceConfig config;
    config.dataDir = options->dataDir;
    config.payloadKey = BuildSettings::kPayloadKey;
    config.userDataKey = BuildSettings::kUserDataKey;
    config.appId = BuildSettings::kAppId;
    // Tests of day changes run the service's clock ahead; nothing else should set it.
    int64_t offsetMs = 0;
    if (const char* offset = std::getenv("TARNWICK_SERVICE_CLOCK_OFFSET"); offset && *offset) {
        char* end = nullptr;
        const long long seconds = std::strtoll(offset, &end, 10);
        if (*end != '\0' || seconds < -10 * 365 * 86400LL || seconds > 10 * 365 * 86400LL) {
            std::fprintf(stderr,
                         "tarnwick-service: TARNWICK_SERVICE_CLOCK_OFFSET is not a "
                         "number of seconds\n");
            return 2;
        }
        offsetMs = seconds * 1000;
    }
    config.nowMs = [offsetMs] {
        return offsetMs +
               static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
    };
    service::GameService game(*store, config);

    if (options->seedOpponents) {
        const auto opponents = service::loadOpponents(service::opponentFileBesideProgram(), error);
        if (!opponents) {
            std::fprintf(stderr, "tarnwick-service: %s\n", error.c_str());
            return 1;
        }
        try {
            const int added = game.seedOpponents(*opponents);
            std::fprintf(stderr, "tarnwick-service: %d computer opponents added\n", added);
        } catch (const service::StoreError& e) {
            std::fprintf(stderr, "tarnwick-service: cannot seed opponents: %s\n", e.what());
            return 1;
        }
    }

    // A kept-alive connection holds its worker between requests, so there are workers for
    // many players at once however few the cores; they mostly wait on sockets and the store.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const char* log = std::getenv("TARNWICK_SERVICE_LOG");
    service::HttpServer server(game, static_cast<int>(std::max(64u, cores * 4)),
                               log && std::string(log) == "requests");
    const std::string url = server.listen(options->host, options->port);
    if (url.empty()) {
        std::fprintf(stderr, "tarnwick-service: cannot listen on %s port %d\n",
                     options->host.c_str(), options->port);
        return 1;
    }
    if (!options->urlFile.empty() && !writeAtomically(options->urlFile, url)) {
        std::fprintf(stderr, "tarnwick-service: cannot write %s\n", options->urlFile.c_str());
        return 1;
    }
    std::printf("tarnwick-service: listening on %s\n", url.c_str());
    std::fflush(stdout);

    std::thread serving([&server] { server.run(); });
    int signal = 0;
    sigwait(&stop, &signal);
    server.stop();
    serving.join();
    store.reset();
    return 0;
}
