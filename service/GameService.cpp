// GameService: routing, the checks every request goes through, and the account, score,
// progress and ranking endpoints.

#include "service/GameService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "data/GameUtils.h"
#include "data/JSONUtils.h"
#include "service/RequestBody.h"
#include "service/Secrets.h"
#include "service/ServiceContext.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace service {

namespace {

// The modes whose best scores the service ranks, by the names the game sends.
const char* const kModes[] = {"Single", "TimeAttack", "Endless"};

// rfind with position 0 is a starts-with test, so the whole 127.x.x.x block counts as loopback,
// along with IPv6's ::1 and the IPv4-mapped form of 127.0.0.1.
bool isLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address.rfind("127.", 0) == 0 ||
           address == "::ffff:127.0.0.1";
}

// Whatever is not an array goes through asDictionary(), so a handler has to return an array or a
// dictionary. logGet may return an empty Value because it also sets c.raw, and dispatch then does
// not call this.
std::string json(const Value& value) {
    return value.isArray() ? JSONUtils::JSONStringFromParamsArray(value.asArray())
                           : JSONUtils::JSONStringFromParamsDictionary(value.asDictionary());
}

// Routing, frame and address-cap failures call this directly, and a Refusal thrown in a handler
// arrives through dispatch's catch, so both give the client the same error shape.
ServiceReply refusal(int status, const std::string& message) {
    ServiceReply reply;
    reply.status = status;
    reply.body = json(Value(ValueDict{{"status", Value(false)}, {"error", Value(message)}}));
    return reply;
}

bool validText(const std::string& text) {
    // Control characters have no place in names, ids or addresses.
    return std::none_of(text.begin(), text.end(), [](char ch) {
        // The cast matters where char is signed: the bytes of a UTF-8 name from 0x80 up would be
        // negative there and fail the 0x20 test.
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7f;
    });
}

}  // namespace

namespace fields {

// Throws a 400 Refusal when the field is absent or not a string. An empty string passes, so a
// caller that needs content tests for it, as accountId does. maxBytes counts bytes, not
// characters.
std::string text(const Value& body, const char* name, size_t maxBytes) {
    const Value& v = body[name];
    if (!v.isString()) throw Refusal{400, std::string("\"") + name + "\" is missing"};
    std::string s = v.asString();
    if (s.size() > maxBytes || !validText(s)) {
        throw Refusal{400, std::string("\"") + name + "\" is not acceptable"};
    }
    return s;
}

// Only null gives the empty string; a value of another type still goes to text() and is refused.
std::string optionalText(const Value& body, const char* name, size_t maxBytes) {
    return body[name].isNull() ? std::string() : text(body, name, maxBytes);
}

// A valid id has 1 to 64 characters. Slashes, spaces and percent signs are refused, so an id that
// passed here can stand in the path pictureUrl builds without escaping.
std::string accountId(const Value& body, const char* name) {
    std::string id = text(body, name, 64);
    const bool ok = !id.empty() && std::all_of(id.begin(), id.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.';
    });
    if (!ok) throw Refusal{400, std::string("\"") + name + "\" is not an account id"};
    return id;
}

// Takes a whole number in any of the forms a body may hold: 12, 12.0 and "12" all give 12. Any
// other type, a missing field included, leaves ok false and is refused just like a number outside
// lo..hi, both ends of which are allowed.
int64_t number(const Value& body, const char* name, int64_t lo, int64_t hi) {
    const Value& v = body[name];
    int64_t n = 0;
    bool ok = false;
    if (v.isInt()) {
        n = v.asInt();
        ok = true;
    } else if (v.isFloat() || v.isDouble()) {
        const double d = v.asDouble();
        // 9e15 lies just under 2^53, up to which a double holds every whole number exactly, so the
        // cast below loses nothing. NaN, infinities and fractions such as 2.5 leave ok false and
        // are never cast.
        ok = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15;
        n = ok ? static_cast<int64_t>(d) : 0;
    } else if (v.isString()) {
        const std::string s = v.asString();
        // Fifteen digits always fit in int64_t, so stoll cannot throw out of range. A sign is not
        // a digit, so "-5" is refused.
        ok = !s.empty() && s.size() <= 15 &&
             std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        n = ok ? std::stoll(s) : 0;
    }
    if (!ok || n < lo || n > hi) {
        throw Refusal{400, std::string("\"") + name + "\" is not an acceptable number"};
    }
    return n;
}

}  // namespace fields

// Members are built in the order the class declares them, and config_ comes before both limiters,
// so they can read their rates from it after the move. In the route table the last field picks
// read or write access for the transaction; a handler that starts to write needs it set to true.
GameService::GameService(Store& store, ServiceConfig config)
    : store_(store),
      config_(std::move(config)),
      accountLimit_(config_.accountRequestsPerSecond, config_.accountRequestBurst),
      addressLimit_(config_.addressRequestsPerSecond, config_.addressRequestBurst) {
    // The frame's key by name, looked up at dispatch: "payload" or "user".
    routes_ = {
        {"/minigame/user/insertuser", {"POST", &GameService::insertUser, "payload", true}},
        {"/minigame/user/insertpoint", {"POST", &GameService::insertPoint, "payload", true}},
        {"/minigame/user/getpoint", {"POST", &GameService::getPoint, "payload", false}},
        {"/gametarnwick/log/get", {"POST", &GameService::logGet, "user", false}},
        {"/gametarnwick/log/update", {"POST", &GameService::logUpdate, "user", true}},
        {"/gametarnwick/log/ranking", {"POST", &GameService::logRanking, "user", false}},
        {"/gametarnwick/battle/getall", {"POST", &GameService::battleList, "user", true}},
        {"/gametarnwick/battle/startfight", {"POST", &GameService::startFight, "user", true}},
        {"/gametarnwick/battle/keepalive", {"POST", &GameService::keepAlive, "user", true}},
        {"/gametarnwick/battle/endfight", {"POST", &GameService::endFight, "user", true}},
        {"/gametarnwick/battle/getreward", {"POST", &GameService::getReward, "user", true}},
        {"/gametarnwick/battle/getrank", {"POST", &GameService::battleRanking, "user", true}},
        {"/gametarnwick/battle/getlog", {"POST", &GameService::battleLog, "user", true}},
        {"/gametarnwick/battle/getranklastday", {"POST", &GameService::honorBoard, "user", true}},
        {"/minigame/index/check", {"GET", &GameService::updateCheck, nullptr, false}},
        {"/minigame/fan/index", {"GET", &GameService::fanPages, nullptr, false}},
        {"/gametarnwick/main", {"GET", &GameService::packageInfo, nullptr, false}},
        {"/gametarnwick/package/", {"GET", &GameService::packageFile, nullptr, false}},
        {"/graph/token", {"POST", &GameService::graphToken, nullptr, true}},
        {"/graph/me", {"GET", &GameService::graphMe, nullptr, false}},
        {"/graph/me/friends", {"GET", &GameService::graphFriends, nullptr, false}},
        {"/graph/me/invitable_friends", {"GET", &GameService::graphInvitable, nullptr, false}},
        {"/graph/me/invitations", {"POST", &GameService::graphInvitations, nullptr, false}},
        {"/graph/picture", {"GET", &GameService::graphPicture, nullptr, false}},
    };
}

// Returns null both for an unknown path and for a known path with the wrong method, so handle()
// answers 404 to either. The pointer refers to an element of routes_, which a std::map keeps in
// place.
const GameService::Route* GameService::find(const std::string& method,
                                            const std::string& path) const {
    // A path is normally its own key. The two families with a variable part, package files and
    // account pictures, are folded onto one fixed key each.
    std::string key = path;
    if (path.rfind("/gametarnwick/package/", 0) == 0) key = "/gametarnwick/package/";
    // "/graph/ID/picture": one route for every account's picture.
    if (path.rfind("/graph/", 0) == 0 && path.size() > 15 &&
        path.compare(path.size() - 8, 8, "/picture") == 0) {
        // "/graph/" has 7 characters and "/picture" has 8, so a path longer than 15 has at least
        // one character of ID between them: "/graph/a/picture" has 16 and matches,
        // "/graph//picture" has 15 and does not.
        key = "/graph/picture";
    }
    const auto it = routes_.find(key);
    if (it == routes_.end() || method != it->second.method) return nullptr;
    return &it->second;
}

// The route is found before the address cap is asked, so a request for an unknown path gets its
// 404 without using up any of the address's allowance.
ServiceReply GameService::handle(const ServiceRequest& request) {
    const Route* route = find(request.method, request.path);
    if (!route) return refusal(404, "no such endpoint");
    if (!config_.capLoopbackAddresses && isLoopback(request.client)) {
        return dispatch(request, *route);
    }
    if (!addressLimit_.allow(request.client, config_.nowMs())) {
        return refusal(429, "too many requests");
    }
    return dispatch(request, *route);
}

// Puts the request's fields into c.body, runs the handler inside a transaction and commits after
// it returns. A throw leaves the try block before commit(). A body that is no frame is refused
// before a transaction is even opened.
ServiceReply GameService::dispatch(const ServiceRequest& request, const Route& route) {
    Value body;
    if (route.frame) {
        // Any frame name other than "payload" selects userDataKey, so a third kind of frame needs
        // its own case here.
        const std::string& key =
            std::string(route.frame) == "payload" ? config_.payloadKey : config_.userDataKey;
        auto object = frameObject(request.body, key);
        if (!object) return refusal(400, "the body is not a request frame");
        body = std::move(*object);
    } else {
        // Without a frame, the query parameters take the body's place, so handlers read both
        // through c.body. Each value is a string here, and fields::number accepts digits in a
        // string.
        ValueDict query;
        for (const auto& [k, v] : request.query) query.emplace(k, Value(v));
        body = Value(std::move(query));
    }
    try {
        auto tx = store_.begin(route.writes ? Store::Access::Write : Store::Access::Read);
        Context c{request, std::move(body), *tx, std::nullopt};
        Value answer = (this->*route.handler)(c);
        // The commit comes before the answer is built, so a store that fails at this point gives a
        // 503 and not a success. Raw replies are committed as well.
        tx->commit();
        if (c.raw) return std::move(*c.raw);
        ServiceReply reply;
        reply.body = json(answer);
        return reply;
    } catch (const Refusal& r) {
        return refusal(r.status, r.message);
    } catch (const StoreError&) {
        // The details are in no answer: they may name files and tables.
        return refusal(503, "the service cannot reach its store, try again");
    } catch (const std::exception&) {
        return refusal(500, "the service failed on this request");
    }
}

// The header's token wins; bodyToken is looked at only when the header has none. The cap is asked
// last and counts against the token's owner, so requests with a bad token or for another account
// use up none of that account's allowance.
void GameService::requireAccount(Context& c, const std::string& accountId,
                                 const std::string& bodyToken) {
    const std::string& token = !c.request.bearer.empty() ? c.request.bearer : bodyToken;
    if (token.empty()) throw Refusal{401, "no access token"};
    const std::string owner = tokenAccount(c.tx, token);
    if (owner.empty()) throw Refusal{401, "the access token is not valid"};
    if (owner != accountId) throw Refusal{403, "the request names another account"};
    if (!accountLimit_.allow(owner, config_.nowMs())) throw Refusal{429, "too many requests"};
}

// Returns the account id, or an empty string when the token is too long, unknown or expired. The
// store is searched by the token's digest, so the plain token never has to be in it.
std::string GameService::tokenAccount(Transaction& tx, const std::string& token) {
    if (token.size() > 256) return {};
    const auto grant = tx.tokenByDigest(digestOf(token));
    if (!grant) return {};
    // Times are in seconds and 0 means the token does not expire. The end is exclusive: with
    // expiresAt 1000 the token works at 999 and is refused at 1000.
    if (grant->expiresAt != 0 && grant->expiresAt <= now()) return {};
    return grant->accountId;
}

// Built on the address the client itself used, so the link leads back to this service, where
// find() sends it to the picture route.
std::string GameService::pictureUrl(const Context& c, const std::string& accountId) const {
    return c.request.baseUrl + "/graph/" + accountId + "/picture?type=large";
}

// --- accounts and scores

Value GameService::insertUser(Context& c) {
    // Checked ahead of the token, so a request for another game is refused without a token lookup
    // or a count against the account.
    if (fields::optionalText(c.body, "appid") != config_.appId) {
        throw Refusal{400, "\"appid\" is not this game's"};
    }
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, fields::optionalText(c.body, "token"));
    auto account = c.tx.account(id);
    // A valid token is not enough: this call updates a stored account and does not create one.
    if (!account) throw Refusal{403, "no such account"};
    // The game sends the name percent-encoded; it is kept as a person reads it.
    const std::string name =
        GameUtils::urldecode(fields::optionalText(c.body, "username", 3 * 128));
    // Percent-encoding takes three characters for a byte, so the encoded field may be 384 long for
    // a name of 128 bytes. Size and control characters are tested again here because "%0A" becomes
    // a line break only after decoding.
    if (name.size() > 128 || !validText(name)) throw Refusal{400, "\"username\" is not acceptable"};
    const std::string avatar = fields::optionalText(c.body, "avatar", 512);
    // An empty name keeps the stored one, while e-mail and avatar are overwritten on each call,
    // even with an empty text.
    if (!name.empty()) account->name = name;
    account->email = fields::optionalText(c.body, "email", 256);
    // Only whole addresses; the game's own login sends the graph's picture path, which the
    // answers turn into this service's picture address.
    account->avatar = (avatar.rfind("http://", 0) == 0 || avatar.rfind("https://", 0) == 0)
                          ? avatar
                          : std::string();
    c.tx.putAccount(*account);
    ValueArray scores;
    for (const ScoreRow& best : c.tx.bestScoresOf(id)) {
        scores.push_back(Value(
            ValueDict{{"point", Value(std::to_string(best.point))}, {"type", Value(best.type)}}));
    }
    return Value(ValueDict{{"status", Value(true)}, {"data", Value(std::move(scores))}});
}

Value GameService::insertPoint(Context& c) {
    if (fields::optionalText(c.body, "appid") != config_.appId) {
        throw Refusal{400, "\"appid\" is not this game's"};
    }
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    const std::string type = fields::text(c.body, "type", 32);
    // The comparison is exact, so "Single" passes and "single" does not.
    if (std::find(std::begin(kModes), std::end(kModes), type) == std::end(kModes)) {
        throw Refusal{400, "\"type\" is not a ranked mode"};
    }
    // The lower bound is 1, so a game without points is refused and leaves no row.
    const int64_t point = fields::number(c.body, "point", 1, kMaxModeScore);
    c.tx.addScore({id, type, point, now()});
    return Value(ValueDict{{"status", Value(true)}});
}

// There is no requireAccount call: the ranking is the same for everyone and needs no token, so of
// the two caps only the one per address can apply.
Value GameService::getPoint(Context& c) {
    const std::string type = fields::text(c.body, "type", 32);
    if (std::find(std::begin(kModes), std::end(kModes), type) == std::end(kModes)) {
        throw Refusal{400, "\"type\" is not a ranked mode"};
    }
    ValueArray rows;
    for (const RankedScore& s : c.tx.topScores(type, kRankingRows)) {
        rows.push_back(Value(ValueDict{
            {"point", Value(std::to_string(s.point))},
            {"username", Value(s.name)},
            {"avatar", Value(s.avatar.empty() ? pictureUrl(c, s.accountId) : s.avatar)}}));
    }
    // The answer is a bare array without a "status", the case json() has its array branch for.
    return Value(std::move(rows));
}

// --- the player record

Value GameService::logGet(Context& c) {
    const std::string id = fields::accountId(c.body, "id");
    requireAccount(c, id, "");
    const auto stored = c.tx.progress(id);
    // A stored text that does not parse counts as no record, so the player gets the same answer as
    // on a first login.
    const auto record = stored ? parseObject(stored->json) : std::nullopt;
    if (!record) {
        // No copy yet (a first login): said outright, as the game's JSON writer drops nulls.
        ServiceReply reply;
        reply.body = "{\"data\":null}";
        // With c.raw set, dispatch sends this reply as it stands and ignores the returned Value.
        c.raw = std::move(reply);
        return Value();
    }
    // The token is kept out of the store; the one this request came with is the account's.
    ValueDict keys = record->asDictionary();
    // The bearer cannot be empty here: requireAccount was given no body token, so it would have
    // thrown.
    keys["token"] = Value(c.request.bearer);
    return Value(ValueDict{{"data", Value(std::move(keys))}});
}

Value GameService::logUpdate(Context& c) {
    const std::string id = fields::accountId(c.body, "id");
    requireAccount(c, id, fields::optionalText(c.body, "token"));
    // Tested before anything is written. A missing version is allowed and is stored as 0.
    const Value& version = c.body["dataversion"];
    if (!version.isNull() && !version.isNumber()) {
        throw Refusal{400, "\"dataversion\" is not a number"};
    }
    // Only a digest of a token is ever stored, so the record is kept without its own.
    ValueDict keys = c.body.asDictionary();
    keys.erase("token");
    const std::string text = JSONUtils::JSONStringFromParamsDictionary(keys);
    // The limit applies to the text as it will be stored, after the token is removed, and not to
    // the body as received.
    if (text.size() > kMaxRecordBytes) throw Refusal{413, "the record is too large"};
    c.tx.putProgress(id, {text, version.isNumber() ? version.asDouble() : 0.0, now()});
    // The campaign levels' scores, for the friends' rankings of the maps.
    for (const Value& level : c.body["campaign_mode"]["map"].asArray()) {
        // A malformed level is skipped and not refused, so it costs neither the record, already
        // put above, nor the other levels' scores.
        if (!level.isDictionary() || !level["id"].isInt()) continue;
        const int64_t score = level["score"].isInt() ? level["score"].asInt() : 0;
        if (score > 0 && score <= kMaxModeScore) {
            c.tx.putMapScore({id, level["id"].asInt(), score});
        }
    }
    return Value(ValueDict{{"status", Value(true)}});
}

Value GameService::logRanking(Context& c) {
    const std::string id = fields::accountId(c.body, "id");
    requireAccount(c, id, "");
    // The upper bound of one million keeps the cast to int32_t exact.
    const int32_t map = static_cast<int32_t>(fields::number(c.body, "map_id", 0, 1'000'000));
    std::vector<std::string> ids{id};
    const Value& friends = c.body["friend_list"];
    if (!friends.isNull() && !friends.isArray())
        throw Refusal{400, "\"friend_list\" is not a list"};
    for (const Value& f : friends.asArray()) {
        // The player's own id is in the list too, so the loop stops at 501 entries: the player and
        // 500 friends. Entries that are not strings, are too long or repeat the player's id are
        // passed over.
        if (ids.size() > 500) break;
        if (f.isString() && f.asString() != id && f.asString().size() <= 64) {
            ids.push_back(f.asString());
        }
    }
    ValueArray rows;
    for (const MapScore& s : c.tx.mapScores(map, ids)) {
        const auto account = c.tx.account(s.accountId);
        // A score whose account is not found gets no row, as there is no name to show for it.
        if (!account) continue;
        rows.push_back(
            Value(ValueDict{{"score", Value(std::to_string(s.score))},
                            {"name", Value(account->name)},
                            {"avatar", Value(account->avatar.empty() ? pictureUrl(c, s.accountId)
                                                                     : account->avatar)}}));
    }
    return Value(ValueDict{{"ranking", Value(std::move(rows))}, {"map_id", Value(map)}});
}

}  // namespace service
