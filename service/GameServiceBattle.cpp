// GameService: the battle endpoints and the rules behind them (service/README.md).

#include <algorithm>
#include <ctime>

#include "data/JSONUtils.h"
#include "service/GameService.h"
#include "service/RequestBody.h"
#include "service/ServiceContext.h"

using engine::Value;
using engine::ValueArray;
using engine::ValueDict;

namespace service {

namespace {

// Times are seconds since the epoch, and dividing by this gives a day number, so a day turns at
// midnight UTC for all players. Second 1,000,000 falls in day 11.
constexpr int64_t kDay = 86400;
// The setting holds the number of the last closed day as text. Its absence means that no day has
// been closed yet.
const char kClosedDayKey[] = "battle.closed_day";

// Gems for the places of a closed day, first place first.
constexpr int32_t kPlaceGems[] = {50, 40, 30, 20, 20, 10, 10, 10, 10, 10};

// Uses gmtime_r and not local time, to agree with day numbers that turn at midnight UTC: day 19723
// gives "2024-01-01".
std::string dateOf(int64_t day) {
    const std::time_t t = static_cast<std::time_t>(day * kDay);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

std::string str(int64_t n) {
    return std::to_string(n);
}

}  // namespace

// The ranking as it stood when a day ended becomes that day's honor board, once, at the first
// battle request of a later day.
void GameService::closeDay(Transaction& tx, int64_t today) {
    const auto closed = tx.setting(kClosedDayKey);
    const int64_t last = closed ? std::stoll(*closed) : -1;
    // The last finished day is today - 1. With today 100 and last 98, the board of day 99 is
    // written and 99 is stored; the next call that day finds 99 >= 99 and returns, so rewards are
    // handed out once.
    if (last >= today - 1) return;
    // In a fresh store there is no earlier day to reward, so the first call only records where to
    // start. After several quiet days a single board is written, for yesterday.
    if (closed) {
        std::vector<HonorEntry> board;
        int32_t place = 0;
        // At most kHonorPlaces rows come back, and kPlaceGems has that many entries, so place - 1
        // stays inside the table. Raising the constant requires more entries there.
        for (const BattleStanding& s : tx.standings(1, kHonorPlaces)) {
            ++place;
            // Computer opponents hold places but take no gems.
            const int32_t gems = s.computer ? 0 : kPlaceGems[place - 1];
            board.push_back({today - 1, place, s.accountId, s.point, gems, false});
        }
        tx.putHonorBoard(today - 1, board);
    }
    // Written in the same transaction as the board, so neither is kept without the other.
    tx.putSetting(kClosedDayKey, str(today - 1));
}

// The player's standing, made on a first visit, with today's turns.
BattleStanding GameService::standingFor(Transaction& tx, const std::string& accountId,
                                        int64_t today) {
    // Every battle request closes a finished day first, before it changes any standing.
    closeDay(tx, today);
    auto standing = tx.standing(accountId);
    if (!standing) {
        BattleStanding fresh;
        fresh.accountId = accountId;
        fresh.joinedAt = now();
        fresh.turnsDay = today;
        fresh.turnsLeft = config_.turnsPerDay;
        // The push settings are copied from the player's saved record when there is one that
        // parses; without it the new standing keeps its defaults.
        if (const auto record = tx.progress(accountId)) {
            if (const auto keys = parseObject(record->json)) {
                fresh.pushId = (*keys)["push_id"].isString() ? (*keys)["push_id"].asString() : "";
                fresh.acceptsPush = (*keys)["get_push"].isInt() && (*keys)["get_push"].asInt() == 1;
            }
        }
        tx.putStanding(fresh);
        return fresh;
    }
    // Turns are renewed at the player's first visit of a day, with no job at midnight. Unused
    // turns do not add up. This write is why even an endpoint that only lists opponents needs a
    // write transaction.
    if (standing->turnsDay != today) {
        standing->turnsDay = today;
        standing->turnsLeft = config_.turnsPerDay;
        tx.putStanding(*standing);
    }
    return *standing;
}

// "point" here is the opponent's last battle score, the one to beat, and not the ranking points
// that "point" means in the ranking answer. An opponent without an account row is shown by id.
Value GameService::opponentEntry(const Context& c, const BattleStanding& s, int32_t rank) {
    const auto account = c.tx.account(s.accountId);
    const std::string name = account ? account->name : s.accountId;
    const std::string avatar =
        account && !account->avatar.empty() ? account->avatar : pictureUrl(c, s.accountId);
    return Value(ValueDict{{"userid", Value(s.accountId)},
                           {"name", Value(name)},
                           {"avatar", Value(avatar)},
                           {"push_id", Value(s.pushId)},
                           {"get_push", Value(s.acceptsPush ? "1" : "0")},
                           {"point", Value(str(s.lastScore))},
                           {"rank", Value(str(rank))}});
}

Value GameService::battleList(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    const int64_t today = now() / kDay;
    // Has to come before rankOf: on a first visit this call stores the standing that is then
    // ranked.
    const BattleStanding me = standingFor(c.tx, id, today);
    const int32_t rank = c.tx.rankOf(id);

    // The players just above (whom a win can pass) and just below, with a result to face.
    ValueArray top, bottom;
    // For rank 20 the window starts at 15 and takes 11 rows, places 15 to 25. For rank 3 it is cut
    // off at place 1 and takes 8 rows, places 1 to 8.
    const int32_t first = std::max(1, rank - kOpponentsAround);
    int32_t place = first - 1;
    for (const BattleStanding& s : c.tx.standings(first, rank - first + 1 + kOpponentsAround)) {
        // Counted before the skip below, so that players left out still take up their place and
        // the ranks of the others stay right.
        ++place;
        if (s.accountId == id || s.lastScore <= 0) continue;
        (place < rank ? top : bottom).push_back(opponentEntry(c, s, place));
    }

    // "1" means that nothing is waiting and "0" that a reward can be claimed, the reverse of what
    // the true and false of other answers suggest.
    Value reward(ValueDict{{"status", Value("1")}});
    if (const auto pending = c.tx.unclaimedReward(id)) {
        reward = Value(ValueDict{{"status", Value("0")},
                                 {"rank", Value(str(pending->place))},
                                 {"amount", Value(str(pending->rewardGems))},
                                 {"date", Value(dateOf(pending->day))}});
    }
    // "next" is the number of seconds until the turns are renewed at midnight UTC: at 10:00 it is
    // 50400.
    return Value(ValueDict{{"top", Value(std::move(top))},
                           {"bottom", Value(std::move(bottom))},
                           {"detail", Value(ValueDict{{"rank", Value(str(rank))},
                                                      {"point", Value(str(me.point))},
                                                      {"life", Value(str(me.turnsLeft))}})},
                           {"reward", std::move(reward)},
                           {"highest", Value(str(me.best))},
                           {"next", Value(static_cast<int32_t>((today + 1) * kDay - now()))}});
}

Value GameService::startFight(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    const std::string opponentId = fields::accountId(c.body, "fight_userid");
    const int64_t today = now() / kDay;
    BattleStanding me = standingFor(c.tx, id, today);
    // Read with a plain lookup and not standingFor, so naming a player who has never been in a
    // battle does not create a standing for them.
    const auto opponent = c.tx.standing(opponentId);
    // A plain "no" is what the game shows as "the player is playing": no turn is spent.
    const auto no = Value(ValueDict{{"status", Value(false)}});
    if (opponentId == id || !opponent || opponent->lastScore <= 0 || me.turnsLeft < 1) return no;
    // An opponent in the middle of their own battle cannot be challenged. The battle counts as
    // running up to and including 150 seconds after its last sign of life, so a game that just
    // vanished blocks its player no longer than that.
    if (const auto theirs = c.tx.fight(opponentId);
        theirs && now() - theirs->lastAliveAt <= kAliveGraceSeconds) {
        return no;
    }
    // The turn is spent at the start, so a battle that is abandoned costs it too.
    --me.turnsLeft;
    c.tx.putStanding(me);
    // The opponent's score is copied now, so the target stays the same even if they finish another
    // battle meanwhile. The alive time starts at now as well, which gives the first keepAlive the
    // full grace period.
    c.tx.putFight({id, opponentId, opponent->lastScore, now(), now()});
    return Value(ValueDict{{"status", Value(true)}});
}

Value GameService::keepAlive(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    const std::string opponentId = fields::accountId(c.body, "fight_userid");
    auto fight = c.tx.fight(id);
    // The opponent has to match, so a late signal from an earlier battle does not prolong a newer
    // one against someone else.
    if (!fight || fight->opponentId != opponentId)
        return Value(ValueDict{{"status", Value(false)}});
    fight->lastAliveAt = now();
    c.tx.putFight(*fight);
    return Value(ValueDict{{"status", Value(true)}});
}

Value GameService::endFight(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    const std::string opponentId = fields::accountId(c.body, "fight_userid");
    const int64_t point = fields::number(c.body, "point", 0, kMaxModeScore);
    const auto fight = c.tx.fight(id);
    // A successful end deletes the battle, so sending the same result again lands here and is not
    // counted twice.
    if (!fight || fight->opponentId != opponentId) throw Refusal{409, "no such battle"};
    const int64_t t = now();
    if (t - fight->lastAliveAt > kAliveGraceSeconds) {
        // The Refusal below skips dispatch's commit, so this removal has to be committed on the
        // spot or the stale battle would still be there.
        c.tx.deleteFight(id);
        // Kept: the spent turn and the removal of the stale battle, nothing else.
        c.tx.commit();
        throw Refusal{409, "the battle was not kept alive"};
    }
    // A round lasts kRoundSeconds of game time, which a scripted or headless game runs faster
    // than the clock: the cap is the whole round's, not the wall time's.
    if (point > kMaxBattlePointsPerSecond * kRoundSeconds) {
        // The cap is 400 * 300 = 120,000 points, a score that is itself still accepted. This
        // refusal commits nothing, so the battle stays in the store.
        throw Refusal{422, "the score is not possible in one round"};
    }
    const int64_t today = t / kDay;
    // May close yesterday first, so a battle that runs past midnight counts towards the new day
    // and cannot alter the finished day's board.
    BattleStanding me = standingFor(c.tx, id, today);
    // Both ranks have to be read before putStanding below, as the win bonus and the log need the
    // places held before this battle.
    const int32_t from = c.tx.rankOf(id);
    // A draw counts as a loss for the challenger and therefore as a win in the defender's log.
    const bool won = point > fight->opponentScore;
    const int32_t opponentRank = c.tx.rankOf(opponentId);
    if (won) {
        // Beating someone ranked above is worth more, up to double.
        const int32_t above = std::clamp(from - opponentRank, 0, kWinPoints);
        // A win from rank 12 over rank 5 gives 30 + 7 = 37 points. Against someone ranked below,
        // the clamp leaves the plain 30, and from a gap of 30 places up it gives 60.
        me.point += kWinPoints + above;
    } else {
        // Points do not go below zero: a loss with 6 points leaves 0.
        me.point = std::max<int64_t>(0, me.point - kLossPoints);
    }
    me.best = std::max(me.best, point);
    // A battle left early (1 point) does not become the result others face.
    if (point > 1) me.lastScore = point;
    c.tx.putStanding(me);
    c.tx.deleteFight(id);
    // Read after the new standing is stored, so it shows the place this result led to.
    const int32_t to = c.tx.rankOf(id);
    c.tx.addBattleLog({id, opponentId, from, to, point, fight->opponentScore, won, t});
    // The defender's points are not touched; only their place may shift. Computer opponents get no
    // log entry.
    if (const auto them = c.tx.standing(opponentId); them && !them->computer) {
        // The defender's side of it, ranks as they stand now.
        const int32_t theirs = c.tx.rankOf(opponentId);
        c.tx.addBattleLog(
            {opponentId, id, opponentRank, theirs, fight->opponentScore, point, !won, t});
    }
    return Value(
        ValueDict{{"status", Value(true)}, {"detail", Value(ValueDict{{"rank", Value(str(to))}})}});
}

Value GameService::getReward(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    const auto pending = c.tx.unclaimedReward(id);
    const auto stored = c.tx.progress(id);
    const auto no = Value(ValueDict{{"status", Value(false)}});
    // The gems can only go into a saved record, so without one the reward is not marked and can
    // still be claimed later.
    if (!pending || !stored) return no;
    const auto record = parseObject(stored->json);
    if (!record) return no;
    // The gems go into the stored record, one version up, so the game takes that copy.
    ValueDict keys = record->asDictionary();
    // A record without a whole-number "gem" counts as having none.
    const int32_t gems = (*record)["gem"].isInt() ? (*record)["gem"].asInt() : 0;
    keys["gem"] = Value(gems + pending->rewardGems);
    // The new version goes both into the record's text and beside it, so the two agree. A record
    // at version 7 with 120 gems and a reward of 40 becomes version 8 with 160.
    const double version = stored->dataVersion + 1;
    keys["dataversion"] = Value(version);
    c.tx.putProgress(id, {JSONUtils::JSONStringFromParamsDictionary(keys), version, now()});
    // Commits together with the new record, so the gems cannot be paid without the mark or marked
    // without being paid. Each call claims one day's reward.
    c.tx.markRewardClaimed(pending->day, id);
    return Value(ValueDict{{"status", Value(true)}});
}

Value GameService::battleRanking(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    ValueArray rows;
    for (const BattleStanding& s : c.tx.standings(1, kRankingRows)) {
        const auto account = c.tx.account(s.accountId);
        rows.push_back(Value(ValueDict{
            {"point", Value(str(s.point))},
            {"name", Value(account ? account->name : s.accountId)},
            {"avatar", Value(account && !account->avatar.empty() ? account->avatar
                                                                 : pictureUrl(c, s.accountId))}}));
    }
    // A plain lookup, so viewing the ranking creates no standing; a player without one is shown 0
    // points.
    const auto me = c.tx.standing(id);
    return Value(
        ValueDict{{"data", Value(std::move(rows))},
                  {"detail", Value(ValueDict{{"point", Value(str(me ? me->point : 0))}})}});
}

Value GameService::battleLog(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    ValueArray log;
    for (const BattleLogEntry& e : c.tx.battleLog(id, 50)) {
        const auto account = c.tx.account(e.opponentId);
        // Each entry is told from the caller's side, because endFight writes a mirrored one for
        // the defender. "2" stands for a win and "1" for a loss.
        log.push_back(Value(ValueDict{{"fight_name", Value(account ? account->name : e.opponentId)},
                                      {"fight_avatar", Value(account && !account->avatar.empty()
                                                                 ? account->avatar
                                                                 : pictureUrl(c, e.opponentId))},
                                      {"rank_from", Value(str(e.rankFrom))},
                                      {"rank_to", Value(str(e.rankTo))},
                                      {"date_update", Value(static_cast<int32_t>(e.at))},
                                      {"result", Value(e.won ? "2" : "1")}}));
    }
    return Value(ValueDict{{"log", Value(std::move(log))}});
}

Value GameService::honorBoard(Context& c) {
    const std::string id = fields::accountId(c.body, "userid");
    requireAccount(c, id, "");
    const int64_t today = now() / kDay;
    // This endpoint does not go through standingFor, so it closes the day itself. Otherwise the
    // first visitor after midnight would ask for a board that is not written yet.
    closeDay(c.tx, today);
    ValueArray rows;
    for (const HonorEntry& e : c.tx.honorBoard(today - 1)) {
        const auto account = c.tx.account(e.accountId);
        rows.push_back(Value(ValueDict{
            {"point", Value(str(e.point))},
            {"name", Value(account ? account->name : e.accountId)},
            {"avatar", Value(account && !account->avatar.empty() ? account->avatar
                                                                 : pictureUrl(c, e.accountId))}}));
    }
    return Value(ValueDict{{"data", Value(std::move(rows))}});
}

// Runs outside dispatch and so opens and commits its own transaction: the whole list goes in, or
// nothing if a call throws. Opponents whose account exists are skipped, so calling it again leaves
// their standings as they are.
int GameService::seedOpponents(const std::vector<SeedOpponent>& opponents) {
    auto tx = store_.begin();
    int added = 0;
    const int64_t t = now();
    for (const SeedOpponent& o : opponents) {
        if (tx->account(o.id)) continue;
        tx->putAccount({o.id, o.name, "", "", t});
        BattleStanding s;
        s.accountId = o.id;
        // closeDay reads this flag to give no gems, and endFight to write no log for the opponent.
        s.computer = true;
        // startFight and battleList pass over a lastScore of 0, so a seed needs a positive score
        // to be challenged. Its starting points are a hundredth of that, rounded down: 45,250
        // gives 452.
        s.best = s.lastScore = o.score;
        // Stronger results start higher, so the ranking has a slope to climb.
        s.point = o.score / 100;
        s.joinedAt = t;
        s.turnsDay = t / kDay;
        tx->putStanding(s);
        ++added;
    }
    tx->commit();
    return added;
}

}  // namespace service
