#pragma once
// Store: everything the web service keeps, behind one small interface with one backend per
// database (SqliteStore, the PostgreSQL one), so the rules in service/ never see SQL.
//
// Work happens in transactions: `begin()` opens one, the calls on it read and write, and
// `commit()` makes all of it durable at once. A transaction destroyed without commit() rolls
// back, so a request that fails half-way (bad input, an exception, a lost client) leaves
// nothing behind. The service opens exactly one transaction per request. A Store is shared by
// all server threads; each Transaction belongs to the one thread that began it.
//
// Errors: a database failure (disk full, a damaged file, a lost connection) throws
// StoreError; the request then answers with the service's error shape and nothing changes.
// "Not found" is never an error: look-ups return std::nullopt or an empty list.
//
// Times are seconds since the epoch (UTC) and days are `time / 86400`, chosen by the caller;
// a backend never reads the clock. Account ids, names and texts are stored byte for byte as
// given: a backend binds every value as a parameter and never puts one into SQL text.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace service {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A player known to the service. `id` is the graph service's account id (the record's "id").
struct Account {
    std::string id;
    std::string name;
    std::string email;
    std::string avatar;  // a picture URL; may be empty
    int64_t createdAt = 0;
};

// An access token the graph stand-in issued. Only a digest of the token is stored, so a copy
// of the database does not let anyone log in.
struct TokenGrant {
    std::string digest;  // hex SHA-256 of the token
    std::string accountId;
    int64_t issuedAt = 0;
    int64_t expiresAt = 0;  // 0: never
};

// One accepted score of a mode ("type": the game's mode names, "Single" and the like).
struct ScoreRow {
    std::string accountId;
    std::string type;
    int64_t point = 0;
    int64_t at = 0;
};

// A player's best of a mode, with the name and picture a ranking shows.
struct RankedScore {
    std::string accountId;
    std::string name;
    std::string avatar;
    int64_t point = 0;
};

// The player record as the game last sent it (its JSON text, without the token) and its
// version.
struct Progress {
    std::string json;
    double dataVersion = 0;
    int64_t updatedAt = 0;
};

// A player's place in battle mode. Rankings order players by `point`, then by `joinedAt`
// (the earlier first), then by id; the rank is the place in that order, counted from 1.
struct BattleStanding {
    std::string accountId;
    int64_t point = 0;      // battle points, never below 0
    int64_t best = 0;       // best score of a battle round
    int64_t lastScore = 0;  // the score of the last round played: what a challenger faces
    int32_t turnsLeft = 0;  // battles the player may still start on `turnsDay`
    int64_t turnsDay = 0;   // the day `turnsLeft` belongs to
    int64_t joinedAt = 0;
    bool computer = false;     // a seeded opponent: never plays by itself, has no turns
    bool acceptsPush = false;  // "get_push"
    std::string pushId;
};

// A battle started and not yet ended. At most one per player.
struct Fight {
    std::string accountId;
    std::string opponentId;
    int64_t opponentScore = 0;  // the opponent's stored result when the fight started
    int64_t startedAt = 0;
    int64_t lastAliveAt = 0;
};

// One ended battle, as the player's history shows it.
struct BattleLogEntry {
    std::string accountId;
    std::string opponentId;
    int32_t rankFrom = 0;
    int32_t rankTo = 0;
    int64_t score = 0;
    int64_t opponentScore = 0;
    bool won = false;
    int64_t at = 0;
};

// A place on a day's honor board (and the reward that goes with it).
struct HonorEntry {
    int64_t day = 0;
    int32_t place = 0;  // 1 = first
    std::string accountId;
    int64_t point = 0;
    int32_t rewardGems = 0;
    bool rewardClaimed = false;
};

// A player's best on one map of the campaign, read from the record the game sent.
struct MapScore {
    std::string accountId;
    int32_t mapId = 0;
    int64_t score = 0;
};

class Transaction {
public:
    virtual ~Transaction() = default;  // rolls back when commit() was not called

    // Makes every write of this transaction durable; afterwards the transaction is spent.
    virtual void commit() = 0;

    // --- accounts
    // Creates the account or updates its name, email and avatar (createdAt is kept).
    virtual void putAccount(const Account& account) = 0;
    virtual std::optional<Account> account(const std::string& id) = 0;
    // Accounts by creation (the oldest first, then by id), at most `limit`: the graph
    // stand-in's whole circle of friends.
    virtual std::vector<Account> accounts(int limit) = 0;

    // --- tokens
    virtual void putToken(const TokenGrant& grant) = 0;
    virtual std::optional<TokenGrant> tokenByDigest(const std::string& digest) = 0;
    virtual void deleteToken(const std::string& digest) = 0;

    // --- scores
    virtual void addScore(const ScoreRow& score) = 0;
    // Each player's best of `type`, highest first, at most `limit` rows.
    virtual std::vector<RankedScore> topScores(const std::string& type, int limit) = 0;
    // The player's best of each mode it has a score in.
    virtual std::vector<ScoreRow> bestScoresOf(const std::string& accountId) = 0;
    // Every score of the player, oldest first (for checks and tests).
    virtual std::vector<ScoreRow> scoresOf(const std::string& accountId) = 0;

    // --- the player record
    virtual void putProgress(const std::string& accountId, const Progress& progress) = 0;
    virtual std::optional<Progress> progress(const std::string& accountId) = 0;

    // --- campaign maps
    // Keeps the higher of the stored and the given score.
    virtual void putMapScore(const MapScore& score) = 0;
    // The map's scores of the given players (the ones that have one), highest first.
    virtual std::vector<MapScore> mapScores(int32_t mapId,
                                            const std::vector<std::string>& accountIds) = 0;

    // --- battle
    // Creates or replaces the player's standing.
    virtual void putStanding(const BattleStanding& standing) = 0;
    virtual std::optional<BattleStanding> standing(const std::string& accountId) = 0;
    // The place of a stored standing in the ranking (1 = first); 0 when it has none.
    virtual int32_t rankOf(const std::string& accountId) = 0;
    // Standings by ranking order: `count` of them starting at place `firstRank` (from 1).
    virtual std::vector<BattleStanding> standings(int32_t firstRank, int32_t count) = 0;
    virtual int32_t standingCount() = 0;

    virtual void putFight(const Fight& fight) = 0;
    virtual std::optional<Fight> fight(const std::string& accountId) = 0;
    virtual void deleteFight(const std::string& accountId) = 0;

    virtual void addBattleLog(const BattleLogEntry& entry) = 0;
    // The player's battles, the newest first, at most `limit`.
    virtual std::vector<BattleLogEntry> battleLog(const std::string& accountId, int limit) = 0;

    // The board of `day`, written once when the day is closed (replaces any board of that day).
    virtual void putHonorBoard(int64_t day, const std::vector<HonorEntry>& entries) = 0;
    // The board of `day` by place; empty when that day was never closed.
    virtual std::vector<HonorEntry> honorBoard(int64_t day) = 0;
    // The latest day that has a board, or nullopt when there is none.
    virtual std::optional<int64_t> lastHonorDay() = 0;
    // The player's newest unclaimed honor reward, if any.
    virtual std::optional<HonorEntry> unclaimedReward(const std::string& accountId) = 0;
    virtual void markRewardClaimed(int64_t day, const std::string& accountId) = 0;

    // --- small settings of the service itself ("day" of the last reset and the like)
    virtual std::optional<std::string> setting(const std::string& key) = 0;
    virtual void putSetting(const std::string& key, const std::string& value) = 0;
};

class Store {
public:
    virtual ~Store() = default;

    enum class Access { Read, Write };

    // A new transaction. Write transactions behave as if they ran one after another: the rules
    // read, change and write back (turns, points) and rely on no other writer slipping in
    // between; a backend may make writers wait (up to its busy timeout, then StoreError) or
    // retry them inside begin()/commit(). A Read transaction sees one consistent snapshot and
    // must not write (a backend may throw StoreError if it does).
    virtual std::unique_ptr<Transaction> begin(Access access = Access::Write) = 0;

    // The schema version the open store is at (a backend migrates to its newest on open).
    virtual int schemaVersion() = 0;
};

}  // namespace service
