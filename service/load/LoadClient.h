#pragma once
// LoadClient: one connection's worth of players in a load run, playing the requests the game
// makes, in a mix: scores sent and read, player records saved and read, map rankings, whole
// battles (list, start, keep-alive, end), the start-up GETs and the graph stand-in.
//
// Each client keeps its own HTTP connection (kept alive, as the game's does) and a few
// accounts of its own, so no one account exceeds the service's per-account request cap at
// the rates a load run reaches. Every answered request is timed into the client's Tally;
// every write the service accepts goes into the shared Ledger.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

namespace load {

class Ledger;

// What one client saw: the answered requests' latencies and every outcome by endpoint.
struct Tally {
    struct Counts {
        uint64_t ok = 0;
        uint64_t capped = 0;               // 429: the service's request cap
        uint64_t failed = 0;               // any other answer than 200
        uint64_t unreachable = 0;          // no answer at all
        std::map<int, uint64_t> byStatus;  // the failed ones by HTTP status
    };
    std::vector<uint32_t> latencyUs;  // answered requests only
    std::map<std::string, Counts> byEndpoint;

    void merge(const Tally& other);
};

class LoadClient {
public:
    struct Settings {
        std::string url;  // http://HOST:PORT
        std::string payloadKey;
        std::string userDataKey;
        std::string appId;
        int accounts = 8;
        std::string name;  // the accounts are named NAME-0, NAME-1, ...
        uint32_t seed = 1;
        // A request without an answer after this long counts as unreachable.
        int timeoutMs = 5000;
        // One connection for all requests, as the game keeps one; false: a new one each time.
        bool keepAlive = true;
    };

    LoadClient(Settings settings, Ledger& ledger);
    ~LoadClient();
    LoadClient(const LoadClient&) = delete;
    LoadClient& operator=(const LoadClient&) = delete;

    // One request: the next step of one of the client's accounts (the first ones make the
    // accounts through the graph stand-in).
    void step();

    const Tally& tally() const { return tally_; }

private:
    struct Account;
    struct Answer {
        int status = 0;  // 0: no answer
        std::string body;
    };

    Answer post(const char* endpoint, const std::string& path, const std::string& body,
                const std::string& bearer);
    Answer get(const char* endpoint, const std::string& path, const std::string& bearer = {});
    Answer record(const char* endpoint, int status, std::string body, int64_t startedUs);

    void setUp(Account& a);
    void sendScore(Account& a);
    void readScores();
    void saveRecord(Account& a);
    void readRecord(Account& a);
    void mapRanking(Account& a);
    void battleStep(Account& a);
    void startUpGet();
    void graphMe(Account& a);

    std::string payloadFrame(const std::string& json) const;
    std::string userFrame(const std::string& json) const;

    Settings settings_;
    Ledger& ledger_;
    std::unique_ptr<httplib::Client> http_;
    std::vector<Account> accounts_;
    size_t next_ = 0;
    std::mt19937 random_;
    Tally tally_;
};

}  // namespace load
