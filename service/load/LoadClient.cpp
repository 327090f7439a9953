/*
 * Sends a weighted random mix of requests for a rotating set of accounts. step() takes the next
 * account and runs one request method, which goes through post() or get(); these time the call and
 * pass the outcome to record() for the tally. An account needs a token and then an accepted
 * insertuser before it joins the mix, and a battle spreads over several of its turns. Scores and
 * records the service says yes to also go into the shared ledger. Nothing here locks the client's
 * own state, so one thread at a time may drive a client.
 */
#include "service/load/LoadClient.h"

#include <httplib.h>

#include <chrono>
#include <limits>
#include <thread>

#include "data/GameUtils.h"
#include "online/RequestFrame.h"
#include "service/RequestBody.h"
#include "service/load/Ledger.h"

namespace load {

namespace {

// A steady clock, so setting the system time during a run cannot distort a latency. Only
// differences between two values mean anything.
int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// sendScore() and readScores() pick from this with a fixed 3, so a change in length has to be made
// there too.
const char* const kModes[] = {"Single", "TimeAttack", "Endless"};

// How often each kind of request comes, out of the sum: writes about a third, as a game's
// session sends them (a score and a record save per round, a battle's four steps).
enum Kind { kScore, kReadScores, kSaveRecord, kReadRecord, kMapRanking, kBattle, kStartUp, kMe };
// In the order of Kind, one weight for each enumerator. They add up to 100 now, so each reads as a
// percentage, but step() sums them itself and other totals work as well.
constexpr std::array<int, 8> kWeights = {24, 12, 10, 10, 6, 20, 12, 6};

// An answer of 200 whose "status" is true (the service's yes).
bool saidYes(int status, const std::string& body) {
    // A 200 alone is not a yes: a body that does not parse, or whose "status" is missing or not a
    // boolean, counts as a no.
    if (status != 200) return false;
    const auto answer = service::parseObject(body);
    return answer && (*answer)["status"].isBool() && (*answer)["status"].asBool();
}

}  // namespace

// One player's state between turns. It moves from no token, to a token without ready, to ready;
// only then do the counters and the battle come into play.
struct LoadClient::Account {
    std::string name;
    // Comes with the token. The ledger files this player's writes under it, and mapRanking()
    // leaves out players that have none yet.
    std::string id;
    // Empty until the graph answers, which is how setUp() knows which of its two requests is due.
    std::string token;
    bool ready = false;
    int64_t scores = 0;   // scores sent so far: each one's point is unique to the account
    int64_t records = 0;  // records saved so far: the "loadseq" of the next one
    // The battle in progress: 0 none, 1 listed (opponent known), 2 started, 3 kept alive.
    int battle = 0;
    // Chosen when the list is read and sent with each later step of the same battle.
    std::string opponent;
};

// Adds the other tally's counts to this one and appends its latencies unsorted, so percentiles
// need a sort after the last merge.
void Tally::merge(const Tally& other) {
    latencyUs.insert(latencyUs.end(), other.latencyUs.begin(), other.latencyUs.end());
    for (const auto& [endpoint, c] : other.byEndpoint) {
        Counts& mine = byEndpoint[endpoint];
        mine.ok += c.ok;
        mine.capped += c.capped;
        mine.failed += c.failed;
        mine.unreachable += c.unreachable;
        for (const auto& [status, n] : c.byStatus) mine.byStatus[status] += n;
    }
}

// settings_ has to be initialised before http_ and random_, which read it, because the parameter
// has been moved from by then. The members' order in the class ensures this.
LoadClient::LoadClient(Settings settings, Ledger& ledger)
    : settings_(std::move(settings)),
      ledger_(ledger),
      http_(std::make_unique<httplib::Client>(settings_.url)),
      random_(settings_.seed) {
    http_->set_keep_alive(settings_.keepAlive);
    // As the game's HTTP library does: a request's header and body in two writes would
    // otherwise wait out the peer's delayed acknowledgement each time.
    http_->set_tcp_nodelay(true);
    // The timeouts take whole seconds and the remaining microseconds: 2500 ms becomes 2 s and
    // 500000 us.
    const time_t seconds = settings_.timeoutMs / 1000;
    const time_t micros = (settings_.timeoutMs % 1000) * 1000;
    http_->set_connection_timeout(seconds, micros);
    http_->set_read_timeout(seconds, micros);
    http_->set_write_timeout(seconds, micros);
    // Only names are made here. The accounts are registered by the first calls of step(), so those
    // requests are tallied too.
    for (int i = 0; i < settings_.accounts; ++i) {
        Account a;
        a.name = settings_.name + "-" + std::to_string(i);
        accounts_.push_back(std::move(a));
    }
}

// Defined here because the header only declares Account and httplib::Client, and destroying the
// members needs the complete types.
LoadClient::~LoadClient() = default;

// Every request ends here once, with status 0 when no answer came. Such a request adds no latency,
// so an outage shows in the unreachable count and not in the percentiles.
LoadClient::Answer LoadClient::record(const char* endpoint, int status, std::string body,
                                      int64_t startedUs) {
    Tally::Counts& counts = tally_.byEndpoint[endpoint];
    if (status == 0) {
        ++counts.unreachable;
        // The service is down or restarting: ask again soon, without spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        // Clamped to what 32 bits hold, about 71 minutes in microseconds, so a longer wait cannot
        // wrap round to a small latency.
        tally_.latencyUs.push_back(static_cast<uint32_t>(
            std::min<int64_t>(nowUs() - startedUs, std::numeric_limits<uint32_t>::max())));
        // Judged by HTTP status alone: a 200 whose body says no is still ok in the tally, and the
        // caller decides with saidYes() whether the write was accepted.
        if (status == 200) {
            ++counts.ok;
        } else if (status == 429) {
            ++counts.capped;
        } else {
            ++counts.failed;
            ++counts.byStatus[status];
        }
    }
    return Answer{status, std::move(body)};
}

LoadClient::Answer LoadClient::post(const char* endpoint, const std::string& path,
                                    const std::string& body, const std::string& bearer) {
    httplib::Headers headers;
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
    const int64_t started = nowUs();
    auto result = http_->Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
    // A result without a response (refused, timed out, cut off) becomes status 0, which callers
    // see as an Answer with an empty body.
    if (!result) return record(endpoint, 0, {}, started);
    return record(endpoint, result->status, std::move(result->body), started);
}

LoadClient::Answer LoadClient::get(const char* endpoint, const std::string& path,
                                   const std::string& bearer) {
    httplib::Headers headers;
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
    const int64_t started = nowUs();
    auto result = http_->Get(path.c_str(), headers);
    if (!result) return record(endpoint, 0, {}, started);
    return record(endpoint, result->status, std::move(result->body), started);
}

// For the /minigame/user requests; the /gametarnwick ones use userFrame(). The two differ only in
// the key, and a new request needs the one its endpoint expects.
std::string LoadClient::payloadFrame(const std::string& json) const {
    return RequestFrame::body(json, settings_.payloadKey);
}

std::string LoadClient::userFrame(const std::string& json) const {
    return RequestFrame::body(json, settings_.userDataKey);
}

// Takes the accounts in turn, so three accounts go 0, 1, 2, 0. There must be at least one account,
// as the index and the modulo both rely on it.
void LoadClient::step() {
    Account& a = accounts_[next_];
    next_ = (next_ + 1) % accounts_.size();
    if (!a.ready) {
        setUp(a);
        return;
    }
    // A battle under way goes on before anything else of that player.
    if (a.battle != 0) {
        battleStep(a);
        return;
    }
    int total = 0;
    for (int w : kWeights) total += w;
    int pick = std::uniform_int_distribution<int>(0, total - 1)(random_);
    int kind = 0;
    // Walks down the weights until the pick falls inside one. A pick of 40 loses 24 and then 12,
    // and the 4 left is below 10, so it lands on kSaveRecord.
    while (pick >= kWeights[static_cast<size_t>(kind)])
        pick -= kWeights[static_cast<size_t>(kind++)];
    switch (kind) {
        case kScore:
            return sendScore(a);
        case kReadScores:
            return readScores();
        case kSaveRecord:
            return saveRecord(a);
        case kReadRecord:
            return readRecord(a);
        case kMapRanking:
            return mapRanking(a);
        case kBattle:
            return battleStep(a);
        case kStartUp:
            return startUpGet();
        default:
            return graphMe(a);
    }
}

// Sends one of two requests per call: first the token, then insertuser with it. A failure changes
// nothing, so the account's next turn repeats the same request.
void LoadClient::setUp(Account& a) {
    if (a.token.empty()) {
        const Answer answer =
            post("graph/token", "/graph/token", "name=" + GameUtils::urlencode(a.name), {});
        const auto object = answer.status == 200 ? service::parseObject(answer.body) : std::nullopt;
        if (!object || !(*object)["access_token"].isString()) return;
        a.token = (*object)["access_token"].asString();
        a.id = (*object)["id"].asString();
        return;
    }
    const std::string json = "{\"appid\":\"" + settings_.appId + "\",\"userid\":\"" + a.id +
                             "\",\"username\":\"" + a.name + "\",\"token\":\"" + a.token + "\"}";
    const Answer answer =
        post("insertuser", "/minigame/user/insertuser", payloadFrame(json), a.token);
    // The token is kept after a no, so only insertuser is sent again.
    a.ready = saidYes(answer.status, answer.body);
}

void LoadClient::sendScore(Account& a) {
    // Type and point come from the same counter, read here and raised on the next line: Single
    // 1000, TimeAttack 1001, Endless 1002, Single 1003. The number is used up even if the service
    // refuses the score, so no point is sent twice for an account.
    const std::string type = kModes[a.scores % 3];
    const int64_t point = 1000 + a.scores++;
    const std::string json = "{\"appid\":\"" + settings_.appId + "\",\"userid\":\"" + a.id +
                             "\",\"type\":\"" + type + "\",\"point\":" + std::to_string(point) +
                             "}";
    const Answer answer =
        post("insertpoint", "/minigame/user/insertpoint", payloadFrame(json), a.token);
    // A score that was stored but whose answer got lost stays out of the ledger. That is harmless,
    // since the check only looks for listed scores.
    if (saidYes(answer.status, answer.body)) ledger_.score(a.id, type, point);
}

void LoadClient::readScores() {
    const std::string type = kModes[std::uniform_int_distribution<int>(0, 2)(random_)];
    post("getpoint", "/minigame/user/getpoint", payloadFrame("{\"type\":\"" + type + "\"}"), {});
}

void LoadClient::saveRecord(Account& a) {
    // Raised before sending, so the first record is 1 and a refused or unanswered save leaves a
    // gap. The check accepts this, as it wants the stored number to be at least the last accepted
    // one.
    const int64_t seq = ++a.records;
    const std::string json =
        "{\"id\":\"" + a.id + "\",\"token\":\"" + a.token +
        "\",\"dataversion\":1,\"loadseq\":" + std::to_string(seq) +
        ",\"campaign_mode\":{\"map\":[{\"id\":1,\"score\":" + std::to_string(100 + seq) + "}]}}";
    const Answer answer = post("log/update", "/gametarnwick/log/update", userFrame(json), a.token);
    if (saidYes(answer.status, answer.body)) ledger_.progress(a.id, seq);
}

void LoadClient::readRecord(Account& a) {
    post("log/get", "/gametarnwick/log/get", userFrame("{\"id\":\"" + a.id + "\"}"), a.token);
}

void LoadClient::mapRanking(Account& a) {
    // The client's other players stand in for friends.
    std::string friends;
    for (const Account& other : accounts_) {
        // Leaves out the player itself and those still waiting for an id, so early in a run the
        // list may be empty.
        if (&other == &a || other.id.empty()) continue;
        friends += (friends.empty() ? "\"" : ",\"") + other.id + "\"";
    }
    post("log/ranking", "/gametarnwick/log/ranking",
         userFrame("{\"id\":\"" + a.id + "\",\"map_id\":1,\"friend_list\":[" + friends + "]}"),
         a.token);
}

// Sends the request for the battle's current state and moves the state on. step() comes back here
// while it is not 0, so a full battle takes four turns of this account, with the other accounts'
// requests in between.
void LoadClient::battleStep(Account& a) {
    const std::string me = "{\"userid\":\"" + a.id + "\"";
    // Both prefixes are left without the closing brace, so each step can add its own fields before
    // closing the object.
    const std::string against = me + ",\"fight_userid\":\"" + a.opponent + "\"";
    switch (a.battle) {
        case 0: {
            const Answer answer =
                post("battle/getall", "/gametarnwick/battle/getall", userFrame(me + "}"), a.token);
            const auto list =
                answer.status == 200 ? service::parseObject(answer.body) : std::nullopt;
            // The state stays 0, so the account's next turn draws a new kind of request instead of
            // asking for the list again.
            if (!list) return;
            std::vector<std::string> opponents;
            for (const char* side : {"top", "bottom"}) {
                for (const auto& entry : (*list)[side].asArray()) {
                    if (entry["userid"].isString()) opponents.push_back(entry["userid"].asString());
                }
            }
            // No turns left today: the list is all this player does in battle.
            if (opponents.empty() || (*list)["detail"]["life"].asString() == "0") return;
            a.opponent =
                opponents[std::uniform_int_distribution<size_t>(0, opponents.size() - 1)(random_)];
            a.battle = 1;
            return;
        }
        case 1: {
            const Answer answer = post("battle/startfight", "/gametarnwick/battle/startfight",
                                       userFrame(against + "}"), a.token);
            // "No" (the opponent is in a battle, no turn left) ends the attempt.
            a.battle = saidYes(answer.status, answer.body) ? 2 : 0;
            return;
        }
        case 2: {
            const Answer answer = post("battle/keepalive", "/gametarnwick/battle/keepalive",
                                       userFrame(against + "}"), a.token);
            // A no or a missing answer drops the battle without sending endfight, and a later draw
            // starts over from the list.
            a.battle = saidYes(answer.status, answer.body) ? 3 : 0;
            return;
        }
        default: {
            // Any score a round of one second allows.
            const int point = std::uniform_int_distribution<int>(2, 400)(random_);
            post("battle/endfight", "/gametarnwick/battle/endfight",
                 userFrame(against + ",\"point\":" + std::to_string(point) + "}"), a.token);
            // Reset whatever the answer was, so a failed end cannot hold the account in this
            // state.
            a.battle = 0;
            return;
        }
    }
}

// These GETs carry no token and belong to no account; each of the three is equally likely.
void LoadClient::startUpGet() {
    switch (std::uniform_int_distribution<int>(0, 2)(random_)) {
        case 0:
            get("index/check", "/minigame/index/check?version=1.0");
            return;
        case 1:
            get("fan/index", "/minigame/fan/index");
            return;
        default:
            get("main", "/gametarnwick/main");
            return;
    }
}

// The token travels in the query here, not in an Authorization header as in the other requests
// that carry one.
void LoadClient::graphMe(Account& a) {
    get("graph/me", "/graph/me?access_token=" + a.token);
}

}  // namespace load
