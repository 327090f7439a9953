#pragma once
// GameService: the web service's rules, one request in and one answer out, with no HTTP in
// between (HttpServer carries the bytes; tests call handle() directly).
//
// Every request runs in one store transaction: it commits only when the answer is a success,
// so a refused or failed request changes nothing. Account-bound requests must come with a
// token the graph stand-in issued to that very account: in the "Authorization: Bearer"
// header, or, for the two requests whose body carries the player's token ("insertuser" and
// the record of "log/update"), in the body. Errors answer a JSON object with "status" false
// and an "error" text under a status other than 200, which the game reads as a failure.
// service/README.md lists the rules, limits and checks.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "service/RateLimiter.h"
#include "service/store/Store.h"

namespace service {

struct ServiceRequest {
    std::string method;  // "GET" or "POST"
    std::string path;
    std::map<std::string, std::string> query;  // decoded
    std::string body;                          // as received
    std::string bearer;                        // the Authorization header's token, or empty
    std::string client;                        // the peer's address, for rate caps
    std::string baseUrl;  // "http://HOST:PORT" as the client reached the service
};

struct ServiceReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

struct ServiceConfig {
    std::string dataDir;  // notice.json, fan.json and package/ are read from here
    std::string payloadKey;
    std::string userDataKey;
    std::string appId;
    // Milliseconds since the epoch; tests install their own.
    std::function<int64_t()> nowMs;

    int turnsPerDay = 5;
    int64_t tokenLifetime = 90 * 86400;
    double accountRequestsPerSecond = 30;
    double accountRequestBurst = 60;
    double addressRequestsPerSecond = 100;
    double addressRequestBurst = 200;
    // false: requests from loopback addresses (the machine's own players and its load runs)
    // are capped per account only, not per address.
    bool capLoopbackAddresses = false;
};

// A computer opponent for a fresh store and the stored result it defends.
struct SeedOpponent {
    std::string id;
    std::string name;
    int64_t score = 0;
};

class GameService {
public:
    GameService(Store& store, ServiceConfig config);

    ServiceReply handle(const ServiceRequest& request);

    // Adds the computer opponents that are not in the store yet; returns how many were added.
    int seedOpponents(const std::vector<SeedOpponent>& opponents);

    // The rule constants the README promises, shared with the tests.
    static constexpr int64_t kRoundSeconds = 300;
    static constexpr int64_t kAliveGraceSeconds = 150;
    static constexpr int64_t kMaxBattlePointsPerSecond = 400;
    static constexpr int64_t kMaxModeScore = 50'000'000;
    static constexpr int32_t kWinPoints = 30;
    static constexpr int32_t kLossPoints = 10;
    static constexpr int kOpponentsAround = 5;
    static constexpr int kRankingRows = 50;
    static constexpr int kHonorPlaces = 10;
    static constexpr size_t kMaxRecordBytes = 512 * 1024;

    struct Context;
    using Handler = engine::Value (GameService::*)(Context&);

private:
    struct Route {
        const char* method;
        Handler handler;
        // Which frame key the body is under; null: no frame (GET, the graph's forms).
        const char* frame;
        bool writes;
    };

    ServiceReply dispatch(const ServiceRequest& request, const Route& route);
    const Route* find(const std::string& method, const std::string& path) const;
    int64_t now() const { return config_.nowMs() / 1000; }

    // The account the request's token belongs to; throws a refusal when there is none or it
    // is not `accountId`.
    void requireAccount(Context& c, const std::string& accountId, const std::string& bodyToken);
    std::string pictureUrl(const Context& c, const std::string& accountId) const;

    // accounts, scores, progress, rankings
    engine::Value insertUser(Context& c);
    engine::Value insertPoint(Context& c);
    engine::Value getPoint(Context& c);
    engine::Value logGet(Context& c);
    engine::Value logUpdate(Context& c);
    engine::Value logRanking(Context& c);

    // battle
    void closeDay(Transaction& tx, int64_t today);
    BattleStanding standingFor(Transaction& tx, const std::string& accountId, int64_t today);
    engine::Value opponentEntry(const Context& c, const BattleStanding& standing, int32_t rank);
    engine::Value battleList(Context& c);
    engine::Value startFight(Context& c);
    engine::Value keepAlive(Context& c);
    engine::Value endFight(Context& c);
    engine::Value getReward(Context& c);
    engine::Value battleRanking(Context& c);
    engine::Value battleLog(Context& c);
    engine::Value honorBoard(Context& c);

    // start-up
    engine::Value updateCheck(Context& c);
    engine::Value fanPages(Context& c);
    engine::Value packageInfo(Context& c);
    engine::Value packageFile(Context& c);

    // the graph stand-in
    engine::Value graphToken(Context& c);
    engine::Value graphMe(Context& c);
    engine::Value graphFriends(Context& c);
    engine::Value graphInvitable(Context& c);
    engine::Value graphInvitations(Context& c);
    engine::Value graphPicture(Context& c);
    std::string tokenAccount(Transaction& tx, const std::string& token);

    Store& store_;
    const ServiceConfig config_;
    std::map<std::string, Route> routes_;
    RateLimiter accountLimit_;
    RateLimiter addressLimit_;
    std::mutex pictureMutex_;
    std::map<std::string, std::string> pictures_;  // account id -> PNG bytes
};

}  // namespace service
