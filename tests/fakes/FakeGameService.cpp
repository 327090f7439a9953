// fake_game_service: a small stand-in for the game's web service and the social graph service,
// for scripted runs of whole screens (the battle lobby, a battle, its result, the rankings).
//
//   fake_game_service URL_FILE TOKEN
//
// It listens on a free loopback port, writes its base address to URL_FILE and answers until it
// is sent SIGTERM or SIGINT; then it prints the path of every request it had, one a line, in
// the order they came. The graph service is under "/graph": "/graph/me" knows one account,
// whose access token is TOKEN. The battle rules are the simplest a test can read back: three
// turns a day, a won battle (more points than the opponent's) moves the player 5 places up and
// adds 30 points, a lost one 2 places down; every battle goes into the history. Avatars are
// small generated pictures under "/pictures/N.png". The start-up's update check answers with
// the notice of status FAKE_NOTICE_STATUS (0 to 3) when that is set, else with none.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "data/BuildSettings.h"
#include "data/JSONUtils.h"
#include "engine/base/Value.h"
#include "engine/render/Image.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/RequestFrameDecoder.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;
using testsupport::LoopbackWebService;

namespace {

// The entries stay fixed for the whole run. endFight finds one by `id` and compares points with
// `point`, while battleList uses `rank` to place it above or below the player.
struct Opponent {
    const char* id;
    const char* name;
    int point;
    int rank;
};

// The order matters. An entry's index also picks its picture, the ranking replies list the rows as
// they stand here without sorting, so points must fall from first to last, and history() takes its
// old battle from index 3.
const Opponent kOpponents[] = {
    {"op-1", "Mirela Stonewright", 2400, 1}, {"op-2", "Tobias Quarrel", 1800, 8},
    {"op-3", "Ines Pebbleton", 1250, 31},    {"op-4", "Garrick Flint", 600, 45},
    {"op-5", "Oona Marsh", 90, 52},
};

const uint8_t kColours[][3] = {{200, 80, 60},  {70, 130, 200}, {90, 170, 90},
                               {210, 170, 60}, {150, 90, 180}, {60, 160, 160}};

// A disc of one colour with a lighter rim: enough to tell the rows apart.
std::string avatarPng(int index) {
    const int side = 96;
    engine::Image image(side, side);
    const uint8_t* c = kColours[static_cast<size_t>(index) % std::size(kColours)];
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The half shifts the centre between the two middle pixels, so the disc is symmetric:
            // x = 47 gives -0.5 and x = 48 gives 0.5. Distances stay squared, which spares a
            // square root.
            const float dx = x - side / 2.0f + 0.5f, dy = y - side / 2.0f + 0.5f;
            const float d = dx * dx + dy * dy;
            uint8_t* p = image.pixel(x, y);
            const bool rim = d > 40.0f * 40.0f;
            // Halving and adding 127 lightens a channel without overflow: 200 becomes 227, and
            // even 255 gives only 254.
            for (int k = 0; k < 3; ++k) p[k] = rim ? static_cast<uint8_t>(c[k] / 2 + 127) : c[k];
            // Pixels more than 47 from the centre are fully transparent, so the square's corners
            // do not show.
            p[3] = d <= 47.0f * 47.0f ? 255 : 0;
        }
    }
    auto bytes = image.encodePng();
    // A failed encoding gives an empty body, not an error.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Anything that is not an array is written as a dictionary, so callers must pass one of the two.
LoopbackWebService::Reply json(const Value& value, int status = 200) {
    LoopbackWebService::Reply reply;
    reply.status = status;
    reply.body = value.isArray() ? JSONUtils::JSONStringFromParamsArray(value.asArray())
                                 : JSONUtils::JSONStringFromParamsDictionary(value.asDictionary());
    return reply;
}

// Plays the server for a single player, whose rank, points, turns, best result, history and saved
// record live in memory for one run. Handlers may run on the server's threads, so those fields are
// touched only under `mutex_`. `token_` and `base_` need no lock: they are set before main writes
// the address out and are only read after that. The handlers keep a pointer to this object, so it
// must outlive the server's use of them.
class FakeService {
public:
    explicit FakeService(std::string token) : token_(std::move(token)) {}

    // Call this before the address is made known, so that a client's first request already finds
    // its route.
    void serve(LoopbackWebService& web) {
        // picture() builds absolute links from this address, so it has to be set before a handler
        // runs.
        base_ = web.url("");
        // Six pictures cover each index in use: 0 to 4 for the opponents, and 0 to 5 for the
        // invitable friends, who wrap around after 5.
        for (int i = 0; i < 6; ++i) {
            LoopbackWebService::Reply picture;
            picture.contentType = "image/png";
            picture.body = avatarPng(i);
            web.reply("/pictures/" + std::to_string(i) + ".png", picture);
        }
        // The player's own picture, as the graph service serves it after a login.
        LoopbackWebService::Reply own;
        own.contentType = "image/png";
        own.body = avatarPng(5);
        web.reply("/graph/p-ada/picture", own);

        web.handle("/graph/me", [this](const auto& r) { return me(r); });
        // The start-up's update notice: none, unless FAKE_NOTICE_STATUS names one (0 to 3).
        web.handle("/minigame/index/check", [](const auto&) {
            // Read anew on each request. Unset and empty both mean no notice, and that reply has
            // `status` at the top level, while a notice carries it inside `data`.
            const char* status = std::getenv("FAKE_NOTICE_STATUS");
            if (!status || !*status) return json(dict({{"status", Value(false)}}));
            return json(
                dict({{"data", dict({{"status", Value(std::atoi(status))},
                                     {"version", Value("2.0")},
                                     {"url", Value("https://store.example/tarnwick")},
                                     {"content", Value("A new version of the game is out.\r\n"
                                                       "New lands, new puzzles!")}})}}));
        });
        web.handle("/minigame/fan/index", [](const auto&) {
            return json(dict({{"data", list()}}));
        });
        web.handle("/minigame/user/insertuser", [](const auto&) {
            return json(dict({{"status", Value(true)}, {"data", list()}}));
        });
        // Accepts points without keeping them: getpoint builds its ranking from the fixed
        // opponents, so nothing sent here appears there.
        web.handle("/minigame/user/insertpoint", [](const auto&) {
            return json(dict({{"status", Value(true)}}));
        });
        web.handle("/minigame/user/getpoint", [this](const auto&) { return json(pointRanking()); });
        web.handle("/gametarnwick/log/get", [this](const auto&) { return storedRecord(); });
        web.handle("/gametarnwick/log/update", [this](const auto& r) { return keepRecord(r); });
        web.handle("/gametarnwick/log/ranking", [this](const auto& r) { return mapRanking(r); });
        // These ids are the opponents' own, so the friends of the graph service are the same
        // people as in the battle list.
        web.handle("/graph/me/friends", [](const auto&) {
            ValueArray ids;
            for (const Opponent& o : kOpponents) ids.push_back(dict({{"id", Value(o.id)}}));
            return json(dict({{"data", list(std::move(ids))}}));
        });
        web.handle("/graph/me/invitable_friends", [this](const auto& r) { return invitable(r); });
        web.handle("/graph/me/invitations", [](const auto&) {
            return json(dict({{"success", Value(true)}}));
        });
        web.handle("/gametarnwick/battle/getall", [this](const auto&) { return battleList(); });
        web.handle("/gametarnwick/battle/startfight", [this](const auto&) { return startFight(); });
        web.handle("/gametarnwick/battle/keepalive", [](const auto&) {
            return json(dict({{"status", Value(true)}}));
        });
        web.handle("/gametarnwick/battle/endfight", [this](const auto& r) { return endFight(r); });
        // Changes no state, so battleList goes on reporting the same reward status after it is
        // collected.
        web.handle("/gametarnwick/battle/getreward", [](const auto&) {
            return json(dict({{"status", Value(true)}}));
        });
        web.handle("/gametarnwick/battle/getrank", [this](const auto&) { return battleRanking(); });
        web.handle("/gametarnwick/battle/getlog", [this](const auto&) { return history(); });
        web.handle("/gametarnwick/battle/getranklastday", [this](const auto&) {
            return json(dict({{"data", rankRows(3)}}));
        });
    }

private:
    // Static, so that handlers which capture nothing can use these two as well.
    static Value dict(ValueDict d) { return Value(std::move(d)); }
    static Value list(ValueArray a = {}) { return Value(std::move(a)); }

    // The index must be 0 to 5, the pictures registered in serve().
    std::string picture(int index) const {
        return base_ + "/pictures/" + std::to_string(index) + ".png";
    }

    LoopbackWebService::Reply me(const LoopbackWebService::Request& request) const {
        // Looks for the parameter anywhere in the query, so its position among the others does not
        // matter. Without it the reply is an error object with status 400.
        if (request.query.find("access_token=" + token_) == std::string::npos) {
            return json(dict({{"error", dict({{"message", Value("Invalid OAuth access token")}})}}),
                        400);
        }
        // The id has to match the "/graph/p-ada/picture" route set up in serve(), or the player's
        // own picture is not found.
        return json(dict({{"id", Value("p-ada")},
                          {"name", Value("Ada Lovestone")},
                          {"email", Value("ada@example.org")}}));
    }

    // Gives at most as many rows as there are opponents, whatever `count` asks for. Points are
    // tripled and sent as text, so 2400 becomes "7200". It reads only fixed data and takes no
    // lock, so battleRanking can call it while holding the mutex.
    Value rankRows(size_t count) const {
        ValueArray rows;
        for (size_t i = 0; i < count && i < std::size(kOpponents); ++i) {
            rows.push_back(dict({{"point", Value(std::to_string(kOpponents[i].point * 3))},
                                 {"name", Value(kOpponents[i].name)},
                                 {"avatar", Value(picture(static_cast<int>(i)))}}));
        }
        return list(std::move(rows));
    }

    // Uses ten times the points, so 2400 becomes "24000" and cannot be mistaken for a row of the
    // battle ranking. The name goes under `username` here, not `name`.
    Value pointRanking() const {
        ValueArray rows;
        for (size_t i = 0; i < std::size(kOpponents); ++i) {
            rows.push_back(dict({{"point", Value(std::to_string(kOpponents[i].point * 10))},
                                 {"username", Value(kOpponents[i].name)},
                                 {"avatar", Value(picture(static_cast<int>(i)))}}));
        }
        return list(std::move(rows));
    }

    // The friends' best on a map: the first three players, a little apart.
    LoopbackWebService::Reply mapRanking(const LoopbackWebService::Request& request) const {
        const Value sent =
            testsupport::decodeRequestFrame(request.body, BuildSettings::kUserDataKey);
        // A body that does not decode counts as map 1 and still gets a ranking, unlike in
        // keepRecord and endFight, which answer 400.
        const int map = sent.isDictionary() ? sent["map_id"].asInt() : 1;
        ValueArray rows;
        for (int i = 0; i < 3; ++i) {
            // Each row is 200 below the one before, and the map number shifts them all, so a test
            // can tell maps apart: map 3 gives 1011, 811 and 611.
            rows.push_back(dict({{"score", Value(std::to_string(900 - 200 * i + 37 * map))},
                                 {"name", Value(kOpponents[i].name)},
                                 {"avatar", Value(picture(i))}}));
        }
        return json(dict({{"ranking", list(std::move(rows))}, {"map_id", Value(map)}}));
    }

    // Friends who do not play yet, five to a page, in two pages.
    LoopbackWebService::Reply invitable(const LoopbackWebService::Request& request) const {
        static const char* const kNames[] = {"Bram Hollow", "Cora Vale",   "Dunstan Reed",
                                             "Elsie Brook", "Fenn Ashby",  "Gwen Tallow",
                                             "Hale Marrow", "Isla Fernby", "Jory Thistle"};
        const bool second = request.query.find("after=page2") != std::string::npos;
        ValueArray friends;
        // The first page holds names 0 to 4 and the second 5 to 8. Since `i` counts through the
        // whole list, invite tokens stay unique across the pages.
        for (size_t i = second ? 5 : 0; i < (second ? std::size(kNames) : 5); ++i) {
            friends.push_back(dict({{"name", Value(kNames[i])},
                                    {"token", Value("invite-" + std::to_string(i))},
                                    {"url", Value(picture(static_cast<int>(i % 6)))}}));
        }
        ValueDict page{{"data", list(std::move(friends))}};
        // Only the first page names a next one; a reply without `after` is the last.
        if (!second) page["after"] = Value("page2");
        return json(Value(std::move(page)));
    }

    LoopbackWebService::Reply storedRecord() {
        std::lock_guard<std::mutex> lock(mutex_);
        // No copy yet: a first login, which the game rewards.
        return json(dict({{"data", record_}}));
    }

    LoopbackWebService::Reply keepRecord(const LoopbackWebService::Request& request) {
        // Decoded and checked before the lock is taken, so a bad body gets a 400 and leaves the
        // stored record as it was. A good one replaces the whole record; nothing is merged.
        Value record = testsupport::decodeRequestFrame(request.body, BuildSettings::kUserDataKey);
        if (!record.isDictionary()) return json(dict({{"status", Value(false)}}), 400);
        std::lock_guard<std::mutex> lock(mutex_);
        record_ = std::move(record);
        return json(dict({{"status", Value(true)}}));
    }

    LoopbackWebService::Reply battleList() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Split by the player's present rank, so the lists shift as battles are won. At 40 the
        // opponents ranked 1, 8 and 31 are on top. After two wins the player is at 30, and number
        // 31 moves to the bottom list. An equal rank also goes to the bottom.
        ValueArray top, bottom;
        for (size_t i = 0; i < std::size(kOpponents); ++i) {
            const Opponent& o = kOpponents[i];
            Value entry = dict({{"userid", Value(o.id)},
                                {"name", Value(o.name)},
                                {"avatar", Value(picture(static_cast<int>(i)))},
                                {"push_id", Value(std::string("push-") + o.id)},
                                {"get_push", Value("1")},
                                {"point", Value(std::to_string(o.point))},
                                {"rank", Value(std::to_string(o.rank))}});
            (o.rank < rank_ ? top : bottom).push_back(std::move(entry));
        }
        // Most numbers go out as text, but `next` is a number. It is 19062 on each call and does
        // not count down between requests.
        return json(dict({{"top", list(std::move(top))},
                          {"bottom", list(std::move(bottom))},
                          {"detail", dict({{"rank", Value(std::to_string(rank_))},
                                           {"point", Value(std::to_string(point_))},
                                           {"life", Value(std::to_string(turns_))}})},
                          {"reward", dict({{"status", Value("1")}})},
                          {"highest", Value(std::to_string(best_))},
                          {"next", Value(5 * 3600 + 17 * 60 + 42)}}));
    }

    LoopbackWebService::Reply startFight() {
        std::lock_guard<std::mutex> lock(mutex_);
        // The turn is spent at the start, so a battle that is never finished still costs one. The
        // fourth start of a run gets a false status with HTTP 200, since nothing refills the
        // turns.
        if (turns_ < 1) return json(dict({{"status", Value(false)}}));
        --turns_;
        return json(dict({{"status", Value(true)}}));
    }

    LoopbackWebService::Reply endFight(const LoopbackWebService::Request& request) {
        const Value sent =
            testsupport::decodeRequestFrame(request.body, BuildSettings::kUserDataKey);
        if (!sent.isDictionary()) return json(dict({{"status", Value(false)}}), 400);
        const Opponent* opponent = nullptr;
        for (const Opponent& o : kOpponents) {
            if (sent["fight_userid"].asString() == o.id) opponent = &o;
        }
        // An unknown opponent is refused with HTTP 200 and a false status, before any state
        // changes; only an undecodable body gets a 400.
        if (!opponent) return json(dict({{"status", Value(false)}}));
        const int points = sent["point"].asInt();
        std::lock_guard<std::mutex> lock(mutex_);
        // Kept before the rank moves, because the history entry needs both the old and the new
        // one.
        const int from = rank_;
        // Equal points lose: 1800 against the opponent with 1800 is a defeat.
        const bool won = points > opponent->point;
        // From 40 a win leads to 35 and a loss to 42. Places stop at 1, so a win from rank 3 gives
        // 1, not -2.
        rank_ = won ? std::max(1, rank_ - 5) : rank_ + 2;
        if (won) point_ += 30;
        // Counts for lost battles too: 1600 against 1800 loses but still raises the best from 1500
        // to 1600.
        best_ = std::max(best_, points);
        // Valid because `opponent` points into kOpponents; the distance from its start is the
        // picture's index.
        const size_t index = static_cast<size_t>(opponent - kOpponents);
        // Put in front so the newest battle comes first. The result is "2" for a win and "1" for a
        // loss, and the time is set 90 seconds back.
        history_.insert(history_.begin(),
                        dict({{"fight_name", Value(opponent->name)},
                              {"fight_avatar", Value(picture(static_cast<int>(index)))},
                              {"rank_from", Value(std::to_string(from))},
                              {"rank_to", Value(std::to_string(rank_))},
                              {"date_update", Value(static_cast<int>(std::time(nullptr)) - 90)},
                              {"result", Value(won ? "2" : "1")}}));
        // Returns the new rank only; the changed points and best result are seen through
        // battleList.
        return json(dict(
            {{"status", Value(true)}, {"detail", dict({{"rank", Value(std::to_string(rank_))}})}}));
    }

    LoopbackWebService::Reply battleRanking() {
        std::lock_guard<std::mutex> lock(mutex_);
        // The rows are the five opponents alone. The player's points come separately in `detail`,
        // so winning battles never reorders the rows.
        return json(dict(
            {{"data", rankRows(5)}, {"detail", dict({{"point", Value(std::to_string(point_))}})}}));
    }

    LoopbackWebService::Reply history() {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy, so the old battle added below goes only into this reply. Added to `history_`
        // itself, it would pile up with each request.
        ValueArray log = history_;
        // A battle of last week, so the list never starts empty.
        log.push_back(
            dict({{"fight_name", Value(kOpponents[3].name)},
                  {"fight_avatar", Value(picture(3))},
                  {"rank_from", Value("44")},
                  {"rank_to", Value("40")},
                  {"date_update", Value(static_cast<int>(std::time(nullptr)) - 8 * 86400)},
                  {"result", Value("2")}}));
        return json(dict({{"log", list(std::move(log))}}));
    }

    const std::string token_;
    std::string base_;
    std::mutex mutex_;
    Value record_;
    // Starts between the opponents ranked 31 and 45, so both lists of the battle screen have
    // entries from the outset.
    int rank_ = 40;
    int point_ = 1000;
    int turns_ = 3;
    int best_ = 1500;
    ValueArray history_;
};

}  // namespace

// Blocks the stop signals, registers the routes, publishes the address and then sleeps until told
// to stop. Returns 2 for wrong arguments and 1 when the address cannot be written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fake_game_service URL_FILE TOKEN\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Blocked before the server's threads start, so they inherit it and sigwait hears it.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    // Declared before the server and so destroyed after it, because the server's handlers point
    // into this object.
    FakeService fake(argv[2]);
    LoopbackWebService web;
    fake.serve(web);
    {
        // Written under another name and then renamed, so a script waiting for URL_FILE never
        // finds it empty or half written. The temporary file sits beside the target, as a rename
        // cannot cross file systems.
        const std::string tmp = std::string(argv[1]) + ".tmp";
        std::ofstream out(tmp);
        out << web.url("") << "\n";
        // Closed before the check, since a failure to write may show only when the buffer is
        // flushed.
        out.close();
        if (!out || std::rename(tmp.c_str(), argv[1]) != 0) {
            std::fprintf(stderr, "fake_game_service: cannot write %s\n", argv[1]);
            return 1;
        }
    }
    int signal = 0;
    // The main thread sleeps here while the server answers. Either signal ends the wait, and as
    // both are blocked they do not kill the process before the list is printed.
    sigwait(&stop, &signal);
    for (const auto& request : web.requests()) std::printf("%s\n", request.path.c_str());
    return 0;
}
