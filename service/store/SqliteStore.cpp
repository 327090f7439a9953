/*
 * Keeps accounts, tokens, scores, player records and battle data in a SQLite file, behind the
 * Transaction interface. SqliteStore brings the schema up to date once, then lends open
 * connections from an idle list. begin() wraps a borrowed connection in a SqliteTransaction, whose
 * methods fetch cached prepared statements as short-lived Query objects, bind values in order and
 * read rows by column. Commit or destruction hands the connection back, so each one has a single
 * holder at a time. Writers of the process also share one mutex, and SQLite or usage errors
 * surface as StoreError.
 */
#include "service/store/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <utility>

namespace service {

namespace {

// Version 1: everything the rules of the first service keep.
constexpr const char* kSchemaV1[] = {
    "CREATE TABLE accounts (id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT NOT NULL,"
    " avatar TEXT NOT NULL, created_at INTEGER NOT NULL)",
    "CREATE TABLE tokens (digest TEXT PRIMARY KEY, account_id TEXT NOT NULL,"
    " issued_at INTEGER NOT NULL, expires_at INTEGER NOT NULL)",
    "CREATE TABLE scores (seq INTEGER PRIMARY KEY, account_id TEXT NOT NULL, type TEXT NOT NULL,"
    " point INTEGER NOT NULL, at INTEGER NOT NULL)",
    "CREATE INDEX scores_by_account ON scores (account_id, seq)",
    "CREATE TABLE best_scores (account_id TEXT NOT NULL, type TEXT NOT NULL,"
    " point INTEGER NOT NULL, at INTEGER NOT NULL, PRIMARY KEY (account_id, type))",
    "CREATE INDEX best_by_type ON best_scores (type, point DESC)",
    "CREATE TABLE progress (account_id TEXT PRIMARY KEY, json TEXT NOT NULL,"
    " data_version REAL NOT NULL, updated_at INTEGER NOT NULL)",
    "CREATE TABLE map_scores (map_id INTEGER NOT NULL, account_id TEXT NOT NULL,"
    " score INTEGER NOT NULL, PRIMARY KEY (map_id, account_id))",
    "CREATE TABLE standings (account_id TEXT PRIMARY KEY, point INTEGER NOT NULL,"
    " best INTEGER NOT NULL, last_score INTEGER NOT NULL, turns_left INTEGER NOT NULL,"
    " turns_day INTEGER NOT NULL, joined_at INTEGER NOT NULL, computer INTEGER NOT NULL,"
    " accepts_push INTEGER NOT NULL, push_id TEXT NOT NULL)",
    "CREATE INDEX standings_order ON standings (point DESC, joined_at, account_id)",
    "CREATE TABLE fights (account_id TEXT PRIMARY KEY, opponent_id TEXT NOT NULL,"
    " opponent_score INTEGER NOT NULL, started_at INTEGER NOT NULL,"
    " last_alive_at INTEGER NOT NULL)",
    "CREATE TABLE battle_log (seq INTEGER PRIMARY KEY, account_id TEXT NOT NULL,"
    " opponent_id TEXT NOT NULL, rank_from INTEGER NOT NULL, rank_to INTEGER NOT NULL,"
    " score INTEGER NOT NULL, opponent_score INTEGER NOT NULL, won INTEGER NOT NULL,"
    " at INTEGER NOT NULL)",
    "CREATE INDEX battle_log_by_account ON battle_log (account_id, at DESC, seq DESC)",
    "CREATE TABLE honor (day INTEGER NOT NULL, place INTEGER NOT NULL,"
    " account_id TEXT NOT NULL, point INTEGER NOT NULL, reward_gems INTEGER NOT NULL,"
    " reward_claimed INTEGER NOT NULL, PRIMARY KEY (day, place))",
    "CREATE INDEX honor_by_account ON honor (account_id, day DESC)",
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
};

// Must run straight after the failing SQLite call: the message belongs to the handle's latest
// call, so another call in between could replace it. A null handle has no message to ask for.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement in use: values bound by position, rows read by column. Resets the
// statement when done so the cached one is ready for its next use.
class Query {
public:
    Query(sqlite3* db, sqlite3_stmt* statement) : db_(db), s_(statement) {}
    // Reset alone keeps the old bindings, so they are cleared separately; otherwise a forgotten
    // bind on the next use would silently send the previous value. This also runs when step()
    // throws, which leaves the cached statement usable after an error.
    ~Query() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    // Two copies would drive and reset the same statement. Because bind() returns a reference,
    // `auto q = db().query(...).bind(x)` would need a copy and does not compile; code that reads
    // rows names the Query first and binds on the next line.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Each bind fills the next `?`, counting from 1, so calls must follow the order of the
    // placeholders in the SQL. The length is passed explicitly, so a zero byte does not cut the
    // text short, and SQLITE_TRANSIENT makes SQLite copy it, so the string may go away before
    // step().
    Query& bind(const std::string& text) {
        check(sqlite3_bind_text(s_, ++index_, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Query& bind(int64_t number) {
        check(sqlite3_bind_int64(s_, ++index_, number));
        return *this;
    }
    Query& bind(int32_t number) { return bind(static_cast<int64_t>(number)); }
    // Flags are stored as 0 or 1 and read back with `!= 0`. A bare string literal would convert to
    // bool and land here rather than in the text overload, so text has to be passed as
    // std::string.
    Query& bind(bool flag) { return bind(static_cast<int64_t>(flag ? 1 : 0)); }
    Query& bind(double number) {
        check(sqlite3_bind_double(s_, ++index_, number));
        return *this;
    }

    // The next row; false when there is none.
    bool step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, "step");
    }
    // Steps until SQLite reports the end, which is what completes an INSERT, UPDATE or DELETE. In
    // a chained call the temporary Query lives until the semicolon, so the statement is reset
    // before the next line.
    void run() {
        while (step()) {
        }
    }

    // The text is fetched before its byte count on purpose: fetching may convert the value, and
    // the count must describe the converted form. A NULL column reads as an empty string, so use
    // isNull() where the difference matters.
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, column)))
                 : std::string();
    }
    int64_t integer(int column) const { return sqlite3_column_int64(s_, column); }
    double real(int column) const { return sqlite3_column_double(s_, column); }
    bool isNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, "bind");
    }
    sqlite3* db_;
    sqlite3_stmt* s_;
    int index_ = 0;
};

}  // namespace

// One open database handle and its prepared statements.
class SqliteConnection {
public:
    // Opens the file, creating it if needed. NOMUTEX turns off SQLite's own locking per
    // connection, so only one thread may use a connection at a time; the store keeps to this by
    // lending each one to a single holder.
    SqliteConnection(const std::string& path, int busyTimeoutMs) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which carries the reason and has to be
            // closed. The message is copied first because it belongs to that handle; closing a
            // null handle does nothing.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("sqlite: cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        sqlite3_extended_result_codes(db_, 1);
        try {
            // The first statement that reads the file: a file that is no database fails here.
            exec("PRAGMA journal_mode=WAL");
            // With WAL, NORMAL does not sync the log at every commit: a power cut may lose the
            // latest commits but leaves the database consistent. The setting belongs to the
            // connection, so each new one issues it.
            exec("PRAGMA synchronous=NORMAL");
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the handle is
            // closed here.
            sqlite3_close(db_);
            throw;
        }
    }
    ~SqliteConnection() {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // statements.
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Only for fixed text of this file: no value from outside ever reaches here.
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is copied into `why` before its buffer, which SQLite allocated, is
            // freed. Freeing null is harmless.
            const std::string why = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw StoreError(std::string("sqlite: ") + sql + ": " + why);
        }
    }

    // Looks up the statement, preparing it in place on first use; the map entry starts as null and
    // is removed again if preparing fails. Later calls with the same literal get the same
    // statement, so a Query must end before the same SQL is asked for again on this connection:
    // two alive together would share one cursor and one set of bindings.
    Query query(const char* sql) {
        auto& statement = statements_[sql];
        if (!statement && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement,
                                             nullptr) != SQLITE_OK) {
            statements_.erase(sql);
            fail(db_, std::string("prepare ") + sql);
        }
        return Query(db_, statement);
    }

    // Asks SQLite instead of keeping a flag, because some errors, such as a full disk, can make
    // SQLite roll the transaction back by itself.
    bool inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

private:
    sqlite3* db_ = nullptr;
    // Keyed by the SQL text's address: every statement is a literal of this file.
    std::map<const char*, sqlite3_stmt*> statements_;
};

// One transaction on one borrowed connection, from BEGIN in the constructor to commit() or the
// destructor. A null c_ marks it as ended. The write mutex is not recursive and belongs to the
// locking thread, so a thread must end one write transaction before it starts another, and end it
// on the thread that began it.
class SqliteTransaction : public Transaction {
public:
    SqliteTransaction(SqliteStore& store, std::unique_ptr<SqliteConnection> c, bool write)
        : store_(store), c_(std::move(c)) {
        // Writers of this process queue here, in order, rather than in SQLite's busy handler,
        // which sleeps in growing steps; the busy timeout is left for other processes.
        if (write) writing_ = std::unique_lock<std::mutex>(store_.writeMutex_);
        // IMMEDIATE takes the database's write lock now, so a wait for another process or a
        // timeout happens before any work is done. DEFERRED takes no lock until the first
        // statement reads. If this throws, the members close the connection and release the mutex,
        // since the destructor will not run.
        c_->exec(write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    }
    // Undoes whatever was not committed, so leaving a scope early through a return or an exception
    // keeps no partial writes. After a successful commit() c_ is null and nothing is left to do.
    ~SqliteTransaction() override {
        if (!c_) return;
        if (c_->inTransaction()) {
            try {
                c_->exec("ROLLBACK");
            } catch (const StoreError&) {
                // A handle that cannot roll back is not handed out again.
                return;
            }
        }
        store_.giveBack(std::move(c_));
    }

    // If COMMIT throws, c_ and the write mutex are still held, so the destructor can roll back. On
    // success the mutex is released first and the connection returned next, which leaves c_ null;
    // a second commit() or any later data call then throws.
    void commit() override {
        if (!c_) throw StoreError("sqlite: transaction already ended");
        c_->exec("COMMIT");
        if (writing_.owns_lock()) writing_.unlock();
        store_.giveBack(std::move(c_));
    }

    // --- accounts

    void putAccount(const Account& a) override {
        // An existing account gets a new name, email and avatar, but created_at is left out of the
        // update and keeps its first value. accounts() sorts by it, so editing an account does not
        // move it in that list.
        db().query(
                "INSERT INTO accounts (id, name, email, avatar, created_at)"
                " VALUES (?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET"
                " name = excluded.name, email = excluded.email, avatar = excluded.avatar")
            .bind(a.id)
            .bind(a.name)
            .bind(a.email)
            .bind(a.avatar)
            .bind(a.createdAt)
            .run();
    }

    std::optional<Account> account(const std::string& id) override {
        auto q =
            db().query("SELECT id, name, email, avatar, created_at FROM accounts WHERE id = ?");
        q.bind(id);
        if (!q.step()) return std::nullopt;
        return Account{q.text(0), q.text(1), q.text(2), q.text(3), q.integer(4)};
    }

    std::vector<Account> accounts(int limit) override {
        auto q = db().query(
            "SELECT id, name, email, avatar, created_at FROM accounts"
            " ORDER BY created_at, id LIMIT ?");
        q.bind(static_cast<int64_t>(limit));
        std::vector<Account> rows;
        while (q.step()) rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.integer(4)});
        return rows;
    }

    // --- tokens

    void putToken(const TokenGrant& g) override {
        db().query(
                "INSERT OR REPLACE INTO tokens (digest, account_id, issued_at, expires_at)"
                " VALUES (?, ?, ?, ?)")
            .bind(g.digest)
            .bind(g.accountId)
            .bind(g.issuedAt)
            .bind(g.expiresAt)
            .run();
    }

    // Expiry plays no part in the lookup: a grant past its expires_at is still returned, with
    // expiresAt for the caller to compare.
    std::optional<TokenGrant> tokenByDigest(const std::string& digest) override {
        auto q = db().query(
            "SELECT digest, account_id, issued_at, expires_at FROM tokens WHERE digest = ?");
        q.bind(digest);
        if (!q.step()) return std::nullopt;
        return TokenGrant{q.text(0), q.text(1), q.integer(2), q.integer(3)};
    }

    void deleteToken(const std::string& digest) override {
        db().query("DELETE FROM tokens WHERE digest = ?").bind(digest).run();
    }

    // --- scores

    void addScore(const ScoreRow& s) override {
        db().query("INSERT INTO scores (account_id, type, point, at) VALUES (?, ?, ?, ?)")
            .bind(s.accountId)
            .bind(s.type)
            .bind(s.point)
            .bind(s.at)
            .run();
        // Only a strictly higher point replaces the best. With 100 at time 5, then 100 at time 9,
        // the row keeps time 5; 120 at time 12 replaces both values. topScores() breaks ties by
        // `at`, so repeating a score does not cost a player the place.
        db().query(
                "INSERT INTO best_scores (account_id, type, point, at) VALUES (?, ?, ?, ?)"
                " ON CONFLICT (account_id, type) DO UPDATE SET point = excluded.point,"
                " at = excluded.at WHERE excluded.point > best_scores.point")
            .bind(s.accountId)
            .bind(s.type)
            .bind(s.point)
            .bind(s.at)
            .run();
    }

    // Reads best_scores, so an account appears at most once per type. The inner join drops scores
    // whose account has no row in accounts. Account id is the last sort key, which makes the order
    // the same on every call.
    std::vector<RankedScore> topScores(const std::string& type, int limit) override {
        auto q = db().query(
            "SELECT b.account_id, a.name, a.avatar, b.point FROM best_scores b"
            " JOIN accounts a ON a.id = b.account_id WHERE b.type = ?"
            " ORDER BY b.point DESC, b.at, b.account_id LIMIT ?");
        q.bind(type).bind(static_cast<int64_t>(limit));
        std::vector<RankedScore> rows;
        while (q.step()) rows.push_back({q.text(0), q.text(1), q.text(2), q.integer(3)});
        return rows;
    }

    std::vector<ScoreRow> bestScoresOf(const std::string& accountId) override {
        auto q = db().query(
            "SELECT account_id, type, point, at FROM best_scores WHERE account_id = ?"
            " ORDER BY type");
        q.bind(accountId);
        std::vector<ScoreRow> rows;
        while (q.step()) rows.push_back({q.text(0), q.text(1), q.integer(2), q.integer(3)});
        return rows;
    }

    std::vector<ScoreRow> scoresOf(const std::string& accountId) override {
        auto q = db().query(
            "SELECT account_id, type, point, at FROM scores WHERE account_id = ? ORDER BY seq");
        q.bind(accountId);
        std::vector<ScoreRow> rows;
        while (q.step()) rows.push_back({q.text(0), q.text(1), q.integer(2), q.integer(3)});
        return rows;
    }

    // --- the player record

    void putProgress(const std::string& accountId, const Progress& p) override {
        db().query(
                "INSERT OR REPLACE INTO progress (account_id, json, data_version, updated_at)"
                " VALUES (?, ?, ?, ?)")
            .bind(accountId)
            .bind(p.json)
            .bind(p.dataVersion)
            .bind(p.updatedAt)
            .run();
    }

    std::optional<Progress> progress(const std::string& accountId) override {
        auto q =
            db().query("SELECT json, data_version, updated_at FROM progress WHERE account_id = ?");
        q.bind(accountId);
        if (!q.step()) return std::nullopt;
        return Progress{q.text(0), q.real(1), q.integer(2)};
    }

    // --- campaign maps

    void putMapScore(const MapScore& m) override {
        // Keeps the highest score per map and account: an equal or lower one leaves the row
        // unchanged and raises no error.
        db().query(
                "INSERT INTO map_scores (map_id, account_id, score) VALUES (?, ?, ?)"
                " ON CONFLICT (map_id, account_id) DO UPDATE SET score = excluded.score"
                " WHERE excluded.score > map_scores.score")
            .bind(m.mapId)
            .bind(m.accountId)
            .bind(m.score)
            .run();
    }

    // Returns the scores of the given accounts on one map, highest first. Ids without a score are
    // skipped, an empty list gives an empty result, and an id listed twice appears twice.
    std::vector<MapScore> mapScores(int32_t mapId, const std::vector<std::string>& ids) override {
        std::vector<MapScore> rows;
        for (const std::string& id : ids) {
            // Declared inside the loop so that each pass resets the shared cached statement before
            // the next pass asks for it.
            auto q = db().query("SELECT score FROM map_scores WHERE map_id = ? AND account_id = ?");
            q.bind(mapId).bind(id);
            if (q.step()) rows.push_back({id, mapId, q.integer(0)});
        }
        // The stable sort leaves equal scores in the order of `ids`.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const MapScore& a, const MapScore& b) { return a.score > b.score; });
        return rows;
    }

    // --- battle

    void putStanding(const BattleStanding& s) override {
        db().query(
                "INSERT OR REPLACE INTO standings (account_id, point, best, last_score,"
                " turns_left, turns_day, joined_at, computer, accepts_push, push_id)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(s.accountId)
            .bind(s.point)
            .bind(s.best)
            .bind(s.lastScore)
            .bind(s.turnsLeft)
            .bind(s.turnsDay)
            .bind(s.joinedAt)
            .bind(s.computer)
            .bind(s.acceptsPush)
            .bind(s.pushId)
            .run();
    }

    std::optional<BattleStanding> standing(const std::string& accountId) override {
        auto q = db().query(
            "SELECT account_id, point, best, last_score, turns_left, turns_day, joined_at,"
            " computer, accepts_push, push_id FROM standings WHERE account_id = ?");
        q.bind(accountId);
        if (!q.step()) return std::nullopt;
        return readStanding(q);
    }

    // Rank is one plus the number of standings ahead: more points, or equal points and an earlier
    // joined_at, or both equal and a smaller account id. With A at 50 points, B at 40 joined at 3
    // and C at 40 joined at 5, the ranks are 1, 2 and 3. An account without a standing yields no
    // row and gets 0. The tie rules must match the ORDER BY in standings(), or a rank would not
    // point at the same row there.
    int32_t rankOf(const std::string& accountId) override {
        auto q = db().query(
            "SELECT 1 + (SELECT COUNT(*) FROM standings s WHERE s.point > me.point"
            " OR (s.point = me.point AND (s.joined_at < me.joined_at"
            " OR (s.joined_at = me.joined_at AND s.account_id < me.account_id))))"
            " FROM standings me WHERE me.account_id = ?");
        q.bind(accountId);
        return q.step() ? static_cast<int32_t>(q.integer(0)) : 0;
    }

    std::vector<BattleStanding> standings(int32_t firstRank, int32_t count) override {
        auto q = db().query(
            "SELECT account_id, point, best, last_score, turns_left, turns_day, joined_at,"
            " computer, accepts_push, push_id FROM standings"
            " ORDER BY point DESC, joined_at, account_id LIMIT ? OFFSET ?");
        // Ranks start at 1 and OFFSET at 0: firstRank 11 with count 10 skips ten rows and returns
        // ranks 11 to 20. A firstRank of 0 reads from the top. The count is clamped because SQLite
        // takes a negative LIMIT as no limit at all.
        q.bind(static_cast<int64_t>(std::max(0, count)))
            .bind(static_cast<int64_t>(std::max(0, firstRank - 1)));
        std::vector<BattleStanding> rows;
        while (q.step()) rows.push_back(readStanding(q));
        return rows;
    }

    int32_t standingCount() override {
        auto q = db().query("SELECT COUNT(*) FROM standings");
        return q.step() ? static_cast<int32_t>(q.integer(0)) : 0;
    }

    void putFight(const Fight& f) override {
        db().query(
                "INSERT OR REPLACE INTO fights (account_id, opponent_id, opponent_score,"
                " started_at, last_alive_at) VALUES (?, ?, ?, ?, ?)")
            .bind(f.accountId)
            .bind(f.opponentId)
            .bind(f.opponentScore)
            .bind(f.startedAt)
            .bind(f.lastAliveAt)
            .run();
    }

    std::optional<Fight> fight(const std::string& accountId) override {
        auto q = db().query(
            "SELECT account_id, opponent_id, opponent_score, started_at, last_alive_at"
            " FROM fights WHERE account_id = ?");
        q.bind(accountId);
        if (!q.step()) return std::nullopt;
        return Fight{q.text(0), q.text(1), q.integer(2), q.integer(3), q.integer(4)};
    }

    void deleteFight(const std::string& accountId) override {
        db().query("DELETE FROM fights WHERE account_id = ?").bind(accountId).run();
    }

    void addBattleLog(const BattleLogEntry& e) override {
        db().query(
                "INSERT INTO battle_log (account_id, opponent_id, rank_from, rank_to, score,"
                " opponent_score, won, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(e.accountId)
            .bind(e.opponentId)
            .bind(e.rankFrom)
            .bind(e.rankTo)
            .bind(e.score)
            .bind(e.opponentScore)
            .bind(e.won)
            .bind(e.at)
            .run();
    }

    // Newest first; entries with the same `at` are ordered by seq, so the one added later comes
    // first.
    std::vector<BattleLogEntry> battleLog(const std::string& accountId, int limit) override {
        auto q = db().query(
            "SELECT account_id, opponent_id, rank_from, rank_to, score, opponent_score, won, at"
            " FROM battle_log WHERE account_id = ? ORDER BY at DESC, seq DESC LIMIT ?");
        q.bind(accountId).bind(static_cast<int64_t>(limit));
        std::vector<BattleLogEntry> rows;
        while (q.step()) {
            rows.push_back({q.text(0), q.text(1), static_cast<int32_t>(q.integer(2)),
                            static_cast<int32_t>(q.integer(3)), q.integer(4), q.integer(5),
                            q.integer(6) != 0, q.integer(7)});
        }
        return rows;
    }

    // Replaces the whole board of one day. The old rows go first, since (day, place) is the
    // primary key and a shorter new board would otherwise leave old places behind. An empty list
    // just clears the day, and two entries with the same place make the insert throw.
    void putHonorBoard(int64_t day, const std::vector<HonorEntry>& entries) override {
        db().query("DELETE FROM honor WHERE day = ?").bind(day).run();
        for (const HonorEntry& e : entries) {
            db().query(
                    "INSERT INTO honor (day, place, account_id, point, reward_gems,"
                    " reward_claimed) VALUES (?, ?, ?, ?, ?, ?)")
                .bind(day)
                .bind(e.place)
                .bind(e.accountId)
                .bind(e.point)
                .bind(e.rewardGems)
                .bind(e.rewardClaimed)
                .run();
        }
    }

    std::vector<HonorEntry> honorBoard(int64_t day) override {
        auto q = db().query(
            "SELECT day, place, account_id, point, reward_gems, reward_claimed FROM honor"
            " WHERE day = ? ORDER BY place");
        q.bind(day);
        std::vector<HonorEntry> rows;
        while (q.step()) rows.push_back(readHonor(q));
        return rows;
    }

    std::optional<int64_t> lastHonorDay() override {
        auto q = db().query("SELECT MAX(day) FROM honor");
        // MAX over an empty table still returns one row, holding NULL, so the null check is what
        // detects that no board exists.
        if (!q.step() || q.isNull(0)) return std::nullopt;
        return q.integer(0);
    }

    // Picks the latest day with a positive reward not yet claimed. Once markRewardClaimed() has
    // set the flag for that day, the next call finds the next older one, if there is one.
    std::optional<HonorEntry> unclaimedReward(const std::string& accountId) override {
        auto q = db().query(
            "SELECT day, place, account_id, point, reward_gems, reward_claimed FROM honor"
            " WHERE account_id = ? AND reward_claimed = 0 AND reward_gems > 0"
            " ORDER BY day DESC LIMIT 1");
        q.bind(accountId);
        if (!q.step()) return std::nullopt;
        return readHonor(q);
    }

    void markRewardClaimed(int64_t day, const std::string& accountId) override {
        db().query("UPDATE honor SET reward_claimed = 1 WHERE day = ? AND account_id = ?")
            .bind(day)
            .bind(accountId)
            .run();
    }

    std::optional<std::string> setting(const std::string& key) override {
        auto q = db().query("SELECT value FROM settings WHERE key = ?");
        q.bind(key);
        if (!q.step()) return std::nullopt;
        return q.text(0);
    }

    void putSetting(const std::string& key, const std::string& value) override {
        db().query("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)")
            .bind(key)
            .bind(value)
            .run();
    }

private:
    // Data methods reach the connection through here, so using a transaction after commit() throws
    // instead of dereferencing null.
    SqliteConnection& db() {
        if (!c_) throw StoreError("sqlite: transaction already ended");
        return *c_;
    }

    // Reads by position, so the column lists in standing() and standings() must keep exactly this
    // order.
    static BattleStanding readStanding(const Query& q) {
        BattleStanding s;
        s.accountId = q.text(0);
        s.point = q.integer(1);
        s.best = q.integer(2);
        s.lastScore = q.integer(3);
        s.turnsLeft = static_cast<int32_t>(q.integer(4));
        s.turnsDay = q.integer(5);
        s.joinedAt = q.integer(6);
        s.computer = q.integer(7) != 0;
        s.acceptsPush = q.integer(8) != 0;
        s.pushId = q.text(9);
        return s;
    }

    // Shares its column order with the SELECTs in honorBoard() and unclaimedReward(); change all
    // three together.
    static HonorEntry readHonor(const Query& q) {
        return HonorEntry{q.integer(0), static_cast<int32_t>(q.integer(1)), q.text(2),
                          q.integer(3), static_cast<int32_t>(q.integer(4)), q.integer(5) != 0};
    }

    SqliteStore& store_;
    std::unique_lock<std::mutex> writing_;  // released after c_'s rollback, declared first
    std::unique_ptr<SqliteConnection> c_;
};

// Creates or checks the schema inside one write transaction. When two processes start on a new
// file, the second waits for the first, then reads version 1 and creates nothing.
SqliteStore::SqliteStore(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {
    auto c = std::make_unique<SqliteConnection>(path_, busyTimeoutMs_);
    c->exec("BEGIN IMMEDIATE");
    try {
        c->exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        int version = 0;
        {
            auto q = c->query("SELECT MAX(version) FROM schema_version");
            // A new file has an empty schema_version table, whose MAX is NULL, so version stays 0
            // and the step below builds the tables. The enclosing block ends the Query before the
            // transaction moves on.
            if (q.step() && !q.isNull(0)) version = static_cast<int>(q.integer(0));
        }
        // Throwing here leads to the rollback below, so a file from a newer service is left as it
        // was found.
        if (version > kSchemaVersion) {
            throw StoreError("sqlite: " + path_ + " is at schema version " +
                             std::to_string(version) + ", newer than this service knows");
        }
        if (version < 1) {
            for (const char* sql : kSchemaV1) c->exec(sql);
            c->query("INSERT INTO schema_version (version) VALUES (?)")
                .bind(static_cast<int64_t>(1))
                .run();
        }
        // Later versions: `if (version < 2) { ...; record 2 }`, each in this one transaction.
        c->exec("COMMIT");
    } catch (...) {
        // SQLite may already have rolled back after a serious error, and a ROLLBACK without a
        // transaction would itself fail and hide the first exception.
        if (c->inTransaction()) c->exec("ROLLBACK");
        throw;
    }
    idle_.push_back(std::move(c));
}

// Defined here because destroying the idle connections needs the complete SqliteConnection type.
// Transactions refer back to the store, so they must end before it does.
SqliteStore::~SqliteStore() = default;

std::unique_ptr<Transaction> SqliteStore::begin(Access access) {
    // The connection is taken before the transaction's constructor runs, so a writer waiting for
    // the write mutex already holds one.
    return std::make_unique<SqliteTransaction>(*this, take(), access == Access::Write);
}

int SqliteStore::schemaVersion() {
    auto c = take();
    int version = 0;
    {
        // The inner block resets the statement before the connection goes back, where another
        // thread could pick it up at once. If the query throws, the connection is closed instead
        // of returned.
        auto q = c->query("SELECT MAX(version) FROM schema_version");
        if (q.step()) version = static_cast<int>(q.integer(0));
    }
    giveBack(std::move(c));
    return version;
}

// Hands out the most recently returned connection, or opens a new one when none is idle. There is
// no upper limit, so the number open follows the number in use at the same time.
std::unique_ptr<SqliteConnection> SqliteStore::take() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
    }
    // Opened after the mutex is released, so a slow open does not hold up threads that take or
    // return connections.
    return std::make_unique<SqliteConnection>(path_, busyTimeoutMs_);
}

// The connection must come back with no open transaction and no live Query, because take() hands
// it on without checking. It then stays open for reuse until the store is destroyed or a later
// user drops it.
void SqliteStore::giveBack(std::unique_ptr<SqliteConnection> connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(connection));
}

}  // namespace service
