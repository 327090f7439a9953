/*
 * Stores the game's accounts, tokens, scores, progress, battles, honor boards and settings in
 * PostgreSQL through libpq. A PostgresStore keeps a pool of connections guarded by one mutex;
 * begin() borrows a connection, opens a transaction on it and hands back a PostgresTransaction.
 * Its methods build a Query, bind the parameters in the order $1, $2 and so on, and decode the
 * reply through Rows in binary format. commit(), or the destructor, which rolls back, ends the
 * loan of the connection. Write transactions queue on an advisory lock and so run one after
 * another, while reads work from a snapshot.
 */
#include "service/store/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <utility>

namespace service {

namespace {

// Type ids of the built-in types the statements bind (fixed since PostgreSQL's first catalog).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kFloat8Oid = 701;

// Every writer of every service process on the database queues on this one lock.
constexpr const char* kLockWriters = "SELECT pg_advisory_xact_lock(8386093195658158080)";

// Version 1: the same tables as SqliteStore's, texts as bytea, flags as boolean.
constexpr const char* kSchemaV1[] = {
    "CREATE TABLE accounts (id bytea PRIMARY KEY, name bytea NOT NULL, email bytea NOT NULL,"
    " avatar bytea NOT NULL, created_at bigint NOT NULL)",
    "CREATE TABLE tokens (digest bytea PRIMARY KEY, account_id bytea NOT NULL,"
    " issued_at bigint NOT NULL, expires_at bigint NOT NULL)",
    "CREATE TABLE scores (seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " account_id bytea NOT NULL, type bytea NOT NULL, point bigint NOT NULL, at bigint NOT NULL)",
    "CREATE INDEX scores_by_account ON scores (account_id, seq)",
    "CREATE TABLE best_scores (account_id bytea NOT NULL, type bytea NOT NULL,"
    " point bigint NOT NULL, at bigint NOT NULL, PRIMARY KEY (account_id, type))",
    "CREATE INDEX best_by_type ON best_scores (type, point DESC)",
    "CREATE TABLE progress (account_id bytea PRIMARY KEY, json bytea NOT NULL,"
    " data_version double precision NOT NULL, updated_at bigint NOT NULL)",
    "CREATE TABLE map_scores (map_id bigint NOT NULL, account_id bytea NOT NULL,"
    " score bigint NOT NULL, PRIMARY KEY (map_id, account_id))",
    "CREATE TABLE standings (account_id bytea PRIMARY KEY, point bigint NOT NULL,"
    " best bigint NOT NULL, last_score bigint NOT NULL, turns_left bigint NOT NULL,"
    " turns_day bigint NOT NULL, joined_at bigint NOT NULL, computer boolean NOT NULL,"
    " accepts_push boolean NOT NULL, push_id bytea NOT NULL)",
    "CREATE INDEX standings_order ON standings (point DESC, joined_at, account_id)",
    "CREATE TABLE fights (account_id bytea PRIMARY KEY, opponent_id bytea NOT NULL,"
    " opponent_score bigint NOT NULL, started_at bigint NOT NULL,"
    " last_alive_at bigint NOT NULL)",
    "CREATE TABLE battle_log (seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " account_id bytea NOT NULL, opponent_id bytea NOT NULL, rank_from bigint NOT NULL,"
    " rank_to bigint NOT NULL, score bigint NOT NULL, opponent_score bigint NOT NULL,"
    " won boolean NOT NULL, at bigint NOT NULL)",
    "CREATE INDEX battle_log_by_account ON battle_log (account_id, at DESC, seq DESC)",
    "CREATE TABLE honor (day bigint NOT NULL, place bigint NOT NULL,"
    " account_id bytea NOT NULL, point bigint NOT NULL, reward_gems bigint NOT NULL,"
    " reward_claimed boolean NOT NULL, PRIMARY KEY (day, place))",
    "CREATE INDEX honor_by_account ON honor (account_id, day DESC)",
    "CREATE TABLE settings (key bytea PRIMARY KEY, value bytea NOT NULL)",
};

// libpq ends its messages with a newline, which is cut here so the text fits inside a longer
// one-line error. Null, or nothing but newlines and spaces, gives "unknown error".
std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? "unknown error" : text;
}

// Values in PostgreSQL's binary wire format (big-endian).
void putBigEndian(std::string& out, uint64_t value) {
    char bytes[8];
    // Filled from the last byte backwards, lowest bits first: 258 (0x0102) gives six zero bytes,
    // then 1, then 2. The assign below replaces whatever `out` held.
    for (int i = 7; i >= 0; --i) {
        bytes[i] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
    out.assign(bytes, sizeof bytes);
}

// Reads exactly eight bytes, so the caller must have checked the length, as Rows::fixed does. The
// cast to unsigned char matters: where char is signed, a byte of 0xff would otherwise widen to all
// ones and overwrite the higher bytes gathered so far.
uint64_t getBigEndian(const char* bytes) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// One statement's rows, read by column in binary format.
class Rows {
public:
    // Takes ownership of the result; the destructor clears it.
    explicit Rows(PGresult* result) : r_(result) {}
    ~Rows() { PQclear(r_); }
    // The source is left with null, which PQclear accepts, so one result is cleared once even
    // after the Rows has been moved.
    Rows(Rows&& other) noexcept : r_(std::exchange(other.r_, nullptr)) {}
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    Rows& operator=(Rows&&) = delete;

    int count() const { return PQntuples(r_); }
    // Needed for aggregates: MAX over an empty table still returns one row, and that row holds
    // NULL.
    bool isNull(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }

    // The length comes from libpq rather than from a terminator, because a bytea value may contain
    // zero bytes. NULL reads as an empty string here, unlike in the numeric readers, which throw.
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(r_, row, column),
                           static_cast<size_t>(PQgetlength(r_, row, column)));
    }
    // Expects a bigint, which is what the integer columns of the schema, COUNT(*) and MAX over a
    // bigint yield. A column of type integer would arrive as four bytes and be refused by fixed().
    int64_t integer(int row, int column) const {
        return static_cast<int64_t>(getBigEndian(fixed(row, column, 8)));
    }
    // For members that are 32 bits wide in C++ but bigint in the table. The value is narrowed
    // without a range check, so use it where the stored number came from an int32_t or is known to
    // fit.
    int32_t integer32(int row, int column) const {
        return static_cast<int32_t>(integer(row, column));
    }
    double real(int row, int column) const {
        const uint64_t bits = getBigEndian(fixed(row, column, 8));
        double value;
        // The wire carries the raw bits of the double, so they are copied, not converted:
        // 0x3FF0000000000000 becomes 1.0.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    bool flag(int row, int column) const { return fixed(row, column, 1)[0] != 0; }

private:
    // Guards the fixed-width readers: without the length check, getBigEndian could read past the
    // end of a shorter value. The pointer belongs to the result and is valid while this Rows
    // lives.
    const char* fixed(int row, int column, int size) const {
        if (PQgetisnull(r_, row, column) || PQgetlength(r_, row, column) != size) {
            throw StoreError("postgres: unexpected value in column " + std::to_string(column));
        }
        return PQgetvalue(r_, row, column);
    }
    PGresult* r_;
};

}  // namespace

// One open connection and the statements prepared on it. Used by one thread at a time.
class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& conninfo, int lockTimeoutMs)
        : c_(PQconnectdb(conninfo.c_str())) {
        if (!c_ || PQstatus(c_) != CONNECTION_OK) {
            // libpq returns a handle even for a failed connection, and null when it could not
            // allocate one. The message lives inside the handle, so it is copied before PQfinish
            // frees it.
            const std::string why = c_ ? trimmed(PQerrorMessage(c_)) : "out of memory";
            PQfinish(c_);
            c_ = nullptr;
            throw StoreError("postgres: cannot connect: " + why);
        }
        // "CREATE ... IF NOT EXISTS" and the like would otherwise talk on stderr.
        PQsetNoticeProcessor(
            c_, [](void*, const char*) {}, nullptr);
        // Applies to the whole session, so it is set once per connection and outlives the
        // transactions. It bounds the wait for the writers' lock. PostgreSQL reads the bare number
        // as milliseconds, and 0 as no limit.
        const std::string timeout = "SET lock_timeout = " + std::to_string(lockTimeoutMs);
        exec(timeout.c_str());
    }
    ~PostgresConnection() { PQfinish(c_); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Reports what libpq learned from its last exchange and does not ask the server. A connection
    // dropped while idle can still look healthy here until the next statement fails, which is why
    // PostgresStore::start() retries.
    bool broken() const { return PQstatus(c_) != CONNECTION_OK; }

    // Only for fixed text of this file: no value from outside ever reaches here. Returns the
    // command's tag ("COMMIT", "ROLLBACK", ...).
    std::string exec(const char* sql) {
        PGresult* result = PQexec(c_, sql);
        check(result, sql);
        // The tag is stored inside the result, so it is copied before PQclear.
        std::string tag = PQcmdStatus(result);
        PQclear(result);
        return tag;
    }

    // Runs `sql` (prepared on first use) with the given binary parameters.
    Rows run(const char* sql, const std::vector<std::string>& values,
             const std::vector<size_t>& nulls, const std::vector<Oid>& types) {
        // The first use of a statement on this connection prepares it under the next free name:
        // s0, s1, s2. Entries are not removed, so the map's size is a fresh number each time.
        // Prepared statements belong to the session and survive a rollback, so the map stays right
        // when the connection goes back to the pool.
        auto found = prepared_.find(sql);
        if (found == prepared_.end()) {
            const std::string name = "s" + std::to_string(prepared_.size());
            PGresult* result =
                PQprepare(c_, name.c_str(), sql, static_cast<int>(types.size()), types.data());
            // Checked before the name is recorded, so a statement that failed to prepare is tried
            // again next time. The parameter types are fixed by the first use: the same literal
            // must be bound with the same types later.
            check(result, sql);
            PQclear(result);
            found = prepared_.emplace(sql, name).first;
        }
        // These arrays point into `values`, which has to stay unchanged until PQexecPrepared
        // returns. The lengths are passed along because binary parameters may contain zero bytes.
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        pointers.reserve(values.size());
        lengths.reserve(values.size());
        for (const std::string& value : values) {
            pointers.push_back(value.data());
            lengths.push_back(static_cast<int>(value.size()));
        }
        // libpq takes a null pointer as SQL NULL. An empty string keeps its non-null pointer and
        // is sent as an empty bytea, which the NOT NULL columns accept.
        for (size_t position : nulls) pointers[position] = nullptr;
        // Format 1 marks a parameter as binary; the final 1 in the call below asks for binary
        // results too, which Rows relies on.
        const std::vector<int> formats(values.size(), 1);
        PGresult* result =
            PQexecPrepared(c_, found->second.c_str(), static_cast<int>(values.size()),
                           pointers.data(), lengths.data(), formats.data(), 1);
        check(result, sql);
        return Rows(result);
    }

private:
    // Returns for a command or a query that succeeded; otherwise clears the result itself and
    // throws, so callers have nothing to free on the error path. A null result counts as a fatal
    // error, and its reason is then taken from the connection.
    void check(PGresult* result, const char* sql) {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const std::string why = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(c_));
        PQclear(result);
        throw StoreError(std::string("postgres: ") + sql + ": " + why);
    }

    PGconn* c_;
    // Keyed by the SQL text's address: every statement is a literal of this file.
    std::map<const char*, std::string> prepared_;
};

namespace {

// One statement's parameters, bound in order.
class Query {
public:
    // Keeps a reference to the connection and the address of the SQL text. That address is the key
    // of the prepared statements, so pass a literal, not text built in a temporary buffer.
    Query(PostgresConnection& c, const char* sql) : c_(c), sql_(sql) {}

    // Pass a std::string: a bare string literal would convert to bool and pick that overload
    // instead. Texts go out as bytea, so their bytes are stored as they are, with no encoding
    // check.
    Query& bind(const std::string& bytes) {
        values_.push_back(bytes);
        types_.push_back(kByteaOid);
        return *this;
    }
    Query& bind(int64_t number) {
        values_.emplace_back();
        // Negative numbers travel as their two's complement bits, which is also how Rows::integer
        // turns them back.
        putBigEndian(values_.back(), static_cast<uint64_t>(number));
        types_.push_back(kInt8Oid);
        return *this;
    }
    // Widened because the schema's integer columns are bigint; sending four bytes under the bigint
    // type id would not match.
    Query& bind(int32_t number) { return bind(static_cast<int64_t>(number)); }
    Query& bind(bool flag) {
        values_.emplace_back(1, flag ? '\1' : '\0');
        types_.push_back(kBoolOid);
        return *this;
    }
    Query& bind(double number) {
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        values_.emplace_back();
        putBigEndian(values_.back(), bits);
        types_.push_back(kFloat8Oid);
        return *this;
    }

    // A limit below zero means none, as in SQLite.
    Query& bindLimit(int limit) {
        // Zero is a real limit and returns no rows; only negative values go on to the NULL below.
        if (limit >= 0) return bind(static_cast<int64_t>(limit));
        // An empty placeholder keeps the later positions aligned, and its index is noted so that
        // run() sends NULL; PostgreSQL treats LIMIT NULL as no limit. For topScores(type, -1) the
        // type is position 0, and position 1 is noted as null.
        values_.emplace_back();
        nulls_.push_back(values_.size() - 1);
        types_.push_back(kInt8Oid);
        return *this;
    }

    // The returned Rows owns its result and does not refer to this Query, so it can outlive the
    // temporary that a chain of bind() calls works on.
    Rows rows() { return c_.run(sql_, values_, nulls_, types_); }
    void run() { rows(); }

private:
    PostgresConnection& c_;
    const char* sql_;
    std::vector<std::string> values_;
    std::vector<size_t> nulls_;  // positions bound to NULL
    std::vector<Oid> types_;
};

constexpr const char* kStandingColumns =
    "account_id, point, best, last_score, turns_left, turns_day, joined_at, computer,"
    " accepts_push, push_id";

// Columns are read by position: both SELECTs on standings, in standing() and standings(), must
// list them in this order, from account_id at 0 to push_id at 9. A change to one list has to be
// made in the other and here.
BattleStanding readStanding(const Rows& r, int row) {
    BattleStanding s;
    s.accountId = r.text(row, 0);
    s.point = r.integer(row, 1);
    s.best = r.integer(row, 2);
    s.lastScore = r.integer(row, 3);
    s.turnsLeft = r.integer32(row, 4);
    s.turnsDay = r.integer(row, 5);
    s.joinedAt = r.integer(row, 6);
    s.computer = r.flag(row, 7);
    s.acceptsPush = r.flag(row, 8);
    s.pushId = r.text(row, 9);
    return s;
}

// Expects day, place, account_id, point, reward_gems, reward_claimed in that order, as
// honorBoard() and unclaimedReward() select them.
HonorEntry readHonor(const Rows& r, int row) {
    return HonorEntry{r.integer(row, 0), r.integer32(row, 1), r.text(row, 2),
                      r.integer(row, 3), r.integer32(row, 4), r.flag(row, 5)};
}

// Shared by bestScoresOf() and scoresOf(), which select the same four columns from different
// tables. The order of the rows is the query's.
std::vector<ScoreRow> readScores(const Rows& r) {
    std::vector<ScoreRow> rows;
    for (int i = 0; i < r.count(); ++i) {
        rows.push_back({r.text(i, 0), r.text(i, 1), r.integer(i, 2), r.integer(i, 3)});
    }
    return rows;
}

}  // namespace

// One open transaction and the connection it borrowed. A null c_ marks the transaction as ended:
// commit() moves the connection away, after which db() throws and the destructor has nothing to
// do. It keeps a reference to the store, which must therefore outlive it.
class PostgresTransaction : public Transaction {
public:
    PostgresTransaction(PostgresStore& store, std::unique_ptr<PostgresConnection> c)
        : store_(store), c_(std::move(c)) {}

    ~PostgresTransaction() override {
        // Without a commit, whether through an early return or an exception, the work is rolled
        // back here. A failed ROLLBACK is caught, since an exception leaving a destructor would
        // end the program.
        if (!c_) return;
        bool reusable = true;
        try {
            c_->exec("ROLLBACK");
        } catch (const StoreError&) {
            // A connection that cannot roll back is not handed out again.
            reusable = false;
        }
        store_.giveBack(std::move(c_), reusable);
    }

    void commit() override {
        // An earlier failed statement leaves the transaction aborted; COMMIT then answers
        // "ROLLBACK" without an error, and nothing of it was kept.
        std::string tag;
        db();  // throws when the transaction already ended
        try {
            tag = c_->exec("COMMIT");
        } catch (const StoreError&) {
            // After a failed COMMIT the state of the session is unclear, so the connection is
            // given up instead of being reused.
            store_.giveBack(std::move(c_), false);
            throw;
        }
        // Given back before the tag is looked at: even when the answer is ROLLBACK, no transaction
        // is open any more and the connection is fit for reuse. Since c_ is now null, the
        // destructor will not roll back a second time.
        store_.giveBack(std::move(c_), true);
        if (tag != "COMMIT") throw StoreError("postgres: transaction was rolled back");
    }

    // --- accounts

    void putAccount(const Account& a) override {
        // created_at is absent from the update list, so saving an existing account again changes
        // its name, email and avatar but keeps its first creation time.
        Query(db(),
              "INSERT INTO accounts (id, name, email, avatar, created_at)"
              " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (id) DO UPDATE SET"
              " name = EXCLUDED.name, email = EXCLUDED.email, avatar = EXCLUDED.avatar")
            .bind(a.id)
            .bind(a.name)
            .bind(a.email)
            .bind(a.avatar)
            .bind(a.createdAt)
            .run();
    }

    std::optional<Account> account(const std::string& id) override {
        const Rows r = Query(db(),
                             "SELECT id, name, email, avatar, created_at FROM accounts"
                             " WHERE id = $1")
                           .bind(id)
                           .rows();
        if (r.count() == 0) return std::nullopt;
        return Account{r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3), r.integer(0, 4)};
    }

    // Oldest first; the id settles equal creation times, so a limited call returns the same
    // accounts each time the data is unchanged.
    std::vector<Account> accounts(int limit) override {
        const Rows r = Query(db(),
                             "SELECT id, name, email, avatar, created_at FROM accounts"
                             " ORDER BY created_at, id LIMIT $1")
                           .bindLimit(limit)
                           .rows();
        std::vector<Account> rows;
        for (int i = 0; i < r.count(); ++i) {
            rows.push_back(
                {r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.integer(i, 4)});
        }
        return rows;
    }

    // --- tokens

    void putToken(const TokenGrant& g) override {
        Query(db(),
              "INSERT INTO tokens (digest, account_id, issued_at, expires_at)"
              " VALUES ($1, $2, $3, $4) ON CONFLICT (digest) DO UPDATE SET"
              " account_id = EXCLUDED.account_id, issued_at = EXCLUDED.issued_at,"
              " expires_at = EXCLUDED.expires_at")
            .bind(g.digest)
            .bind(g.accountId)
            .bind(g.issuedAt)
            .bind(g.expiresAt)
            .run();
    }

    std::optional<TokenGrant> tokenByDigest(const std::string& digest) override {
        const Rows r = Query(db(),
                             "SELECT digest, account_id, issued_at, expires_at FROM tokens"
                             " WHERE digest = $1")
                           .bind(digest)
                           .rows();
        if (r.count() == 0) return std::nullopt;
        return TokenGrant{r.text(0, 0), r.text(0, 1), r.integer(0, 2), r.integer(0, 3)};
    }

    void deleteToken(const std::string& digest) override {
        Query(db(), "DELETE FROM tokens WHERE digest = $1").bind(digest).run();
    }

    // --- scores

    void addScore(const ScoreRow& s) override {
        // The history table gets a row for each call, while best_scores below holds one row per
        // account and type. Both writes belong to the caller's transaction, so they are kept or
        // lost together.
        Query(db(), "INSERT INTO scores (account_id, type, point, at) VALUES ($1, $2, $3, $4)")
            .bind(s.accountId)
            .bind(s.type)
            .bind(s.point)
            .bind(s.at)
            .run();
        // The WHERE clause lets only a strictly higher score replace the old one. With a best of
        // 500 made at time 10, another 500 at time 20 changes nothing, while 600 at time 30
        // replaces both point and time. Keeping the earlier time matters because topScores()
        // breaks ties by it.
        Query(db(),
              "INSERT INTO best_scores (account_id, type, point, at) VALUES ($1, $2, $3, $4)"
              " ON CONFLICT (account_id, type) DO UPDATE SET point = EXCLUDED.point,"
              " at = EXCLUDED.at WHERE EXCLUDED.point > best_scores.point")
            .bind(s.accountId)
            .bind(s.type)
            .bind(s.point)
            .bind(s.at)
            .run();
    }

    // Equal points go to whoever reached them first, then to the lower account id. The join leaves
    // out scores whose account has no row in accounts, and it does so before the limit is applied.
    std::vector<RankedScore> topScores(const std::string& type, int limit) override {
        const Rows r = Query(db(),
                             "SELECT b.account_id, a.name, a.avatar, b.point FROM best_scores b"
                             " JOIN accounts a ON a.id = b.account_id WHERE b.type = $1"
                             " ORDER BY b.point DESC, b.at, b.account_id LIMIT $2")
                           .bind(type)
                           .bindLimit(limit)
                           .rows();
        std::vector<RankedScore> rows;
        for (int i = 0; i < r.count(); ++i) {
            rows.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2), r.integer(i, 3)});
        }
        return rows;
    }

    std::vector<ScoreRow> bestScoresOf(const std::string& accountId) override {
        return readScores(Query(db(),
                                "SELECT account_id, type, point, at FROM best_scores"
                                " WHERE account_id = $1 ORDER BY type")
                              .bind(accountId)
                              .rows());
    }

    // The full history in the order it was added, which seq records; bestScoresOf() gives one row
    // per type instead.
    std::vector<ScoreRow> scoresOf(const std::string& accountId) override {
        return readScores(Query(db(),
                                "SELECT account_id, type, point, at FROM scores"
                                " WHERE account_id = $1 ORDER BY seq")
                              .bind(accountId)
                              .rows());
    }

    // --- the player record

    void putProgress(const std::string& accountId, const Progress& p) override {
        // Overwrites the stored record whatever its data_version is; no versions are compared
        // here. A caller that must not replace newer data has to read and compare first, in the
        // same write transaction.
        Query(db(),
              "INSERT INTO progress (account_id, json, data_version, updated_at)"
              " VALUES ($1, $2, $3, $4) ON CONFLICT (account_id) DO UPDATE SET"
              " json = EXCLUDED.json, data_version = EXCLUDED.data_version,"
              " updated_at = EXCLUDED.updated_at")
            .bind(accountId)
            .bind(p.json)
            .bind(p.dataVersion)
            .bind(p.updatedAt)
            .run();
    }

    std::optional<Progress> progress(const std::string& accountId) override {
        const Rows r = Query(db(),
                             "SELECT json, data_version, updated_at FROM progress"
                             " WHERE account_id = $1")
                           .bind(accountId)
                           .rows();
        if (r.count() == 0) return std::nullopt;
        return Progress{r.text(0, 0), r.real(0, 1), r.integer(0, 2)};
    }

    // --- campaign maps

    void putMapScore(const MapScore& m) override {
        // Keeps the higher score: with 900 stored, a 700 or another 900 leaves the row as it is.
        Query(db(),
              "INSERT INTO map_scores (map_id, account_id, score) VALUES ($1, $2, $3)"
              " ON CONFLICT (map_id, account_id) DO UPDATE SET score = EXCLUDED.score"
              " WHERE EXCLUDED.score > map_scores.score")
            .bind(m.mapId)
            .bind(m.accountId)
            .bind(m.score)
            .run();
    }

    std::vector<MapScore> mapScores(int32_t mapId, const std::vector<std::string>& ids) override {
        // One look-up per player keeps equal scores in the order the players were given.
        std::vector<MapScore> rows;
        for (const std::string& id : ids) {
            const Rows r = Query(db(),
                                 "SELECT score FROM map_scores WHERE map_id = $1"
                                 " AND account_id = $2")
                               .bind(mapId)
                               .bind(id)
                               .rows();
            // Players without a score on this map are left out, so the result can be shorter than
            // `ids`.
            if (r.count() > 0) rows.push_back({id, mapId, r.integer(0, 0)});
        }
        // Has to be the stable sort, or the order given by the caller could be lost among equals.
        // Players A, B and C with 5, 9 and 5 come out as B, A, C.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const MapScore& a, const MapScore& b) { return a.score > b.score; });
        return rows;
    }

    // --- battle

    void putStanding(const BattleStanding& s) override {
        // Replaces the whole row, joined_at included, so the caller must pass a complete standing.
        // Changing joined_at by accident would move the player among others with equal points, as
        // rankOf() and standings() use it to break ties.
        Query(db(),
              "INSERT INTO standings (account_id, point, best, last_score, turns_left,"
              " turns_day, joined_at, computer, accepts_push, push_id)"
              " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (account_id)"
              " DO UPDATE SET point = EXCLUDED.point, best = EXCLUDED.best,"
              " last_score = EXCLUDED.last_score, turns_left = EXCLUDED.turns_left,"
              " turns_day = EXCLUDED.turns_day, joined_at = EXCLUDED.joined_at,"
              " computer = EXCLUDED.computer, accepts_push = EXCLUDED.accepts_push,"
              " push_id = EXCLUDED.push_id")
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
        const Rows r = Query(db(),
                             "SELECT account_id, point, best, last_score, turns_left, turns_day,"
                             " joined_at, computer, accepts_push, push_id FROM standings"
                             " WHERE account_id = $1")
                           .bind(accountId)
                           .rows();
        if (r.count() == 0) return std::nullopt;
        return readStanding(r, 0);
    }

    // The rank is one plus the number of standings ahead: more points, or equal points and an
    // earlier joined_at, or both equal and a lower id. With A at 300, B at 200 joined at 5 and C
    // at 200 joined at 9, C has two ahead and ranks 3. This must agree with the ORDER BY in
    // standings(), or a rank would point at a different player there. An account without a
    // standing gives no row, and so 0.
    int32_t rankOf(const std::string& accountId) override {
        const Rows r = Query(db(),
                             "SELECT 1 + (SELECT COUNT(*) FROM standings s WHERE s.point > me.point"
                             " OR (s.point = me.point AND (s.joined_at < me.joined_at"
                             " OR (s.joined_at = me.joined_at AND s.account_id < me.account_id))))"
                             " FROM standings me WHERE me.account_id = $1")
                           .bind(accountId)
                           .rows();
        return r.count() > 0 ? r.integer32(0, 0) : 0;
    }

    // Ranks start at 1, so standings(3, 1) becomes LIMIT 1 OFFSET 2 and returns the player whom
    // rankOf() places third. A negative count is raised to 0 and returns nothing, unlike the
    // negative limits elsewhere; a first rank below 1 starts at the top.
    std::vector<BattleStanding> standings(int32_t firstRank, int32_t count) override {
        const Rows r = Query(db(),
                             "SELECT account_id, point, best, last_score, turns_left, turns_day,"
                             " joined_at, computer, accepts_push, push_id FROM standings"
                             " ORDER BY point DESC, joined_at, account_id LIMIT $1 OFFSET $2")
                           .bind(static_cast<int64_t>(std::max(0, count)))
                           .bind(static_cast<int64_t>(std::max(0, firstRank - 1)))
                           .rows();
        std::vector<BattleStanding> rows;
        for (int i = 0; i < r.count(); ++i) rows.push_back(readStanding(r, i));
        return rows;
    }

    int32_t standingCount() override {
        const Rows r = Query(db(), "SELECT COUNT(*) FROM standings").rows();
        return r.count() > 0 ? r.integer32(0, 0) : 0;
    }

    void putFight(const Fight& f) override {
        // The primary key allows one fight per account, so starting another replaces the one on
        // record, times included.
        Query(db(),
              "INSERT INTO fights (account_id, opponent_id, opponent_score, started_at,"
              " last_alive_at) VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id)"
              " DO UPDATE SET opponent_id = EXCLUDED.opponent_id,"
              " opponent_score = EXCLUDED.opponent_score, started_at = EXCLUDED.started_at,"
              " last_alive_at = EXCLUDED.last_alive_at")
            .bind(f.accountId)
            .bind(f.opponentId)
            .bind(f.opponentScore)
            .bind(f.startedAt)
            .bind(f.lastAliveAt)
            .run();
    }

    std::optional<Fight> fight(const std::string& accountId) override {
        const Rows r = Query(db(),
                             "SELECT account_id, opponent_id, opponent_score, started_at,"
                             " last_alive_at FROM fights WHERE account_id = $1")
                           .bind(accountId)
                           .rows();
        if (r.count() == 0) return std::nullopt;
        return Fight{r.text(0, 0), r.text(0, 1), r.integer(0, 2), r.integer(0, 3), r.integer(0, 4)};
    }

    void deleteFight(const std::string& accountId) override {
        Query(db(), "DELETE FROM fights WHERE account_id = $1").bind(accountId).run();
    }

    void addBattleLog(const BattleLogEntry& e) override {
        Query(db(),
              "INSERT INTO battle_log (account_id, opponent_id, rank_from, rank_to, score,"
              " opponent_score, won, at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)")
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

    // Newest first. Entries with the same time are ordered by seq, so the one added later comes
    // first.
    std::vector<BattleLogEntry> battleLog(const std::string& accountId, int limit) override {
        const Rows r = Query(db(),
                             "SELECT account_id, opponent_id, rank_from, rank_to, score,"
                             " opponent_score, won, at FROM battle_log WHERE account_id = $1"
                             " ORDER BY at DESC, seq DESC LIMIT $2")
                           .bind(accountId)
                           .bindLimit(limit)
                           .rows();
        std::vector<BattleLogEntry> rows;
        for (int i = 0; i < r.count(); ++i) {
            rows.push_back({r.text(i, 0), r.text(i, 1), r.integer32(i, 2), r.integer32(i, 3),
                            r.integer(i, 4), r.integer(i, 5), r.flag(i, 6), r.integer(i, 7)});
        }
        return rows;
    }

    // Replaces the day's board as a whole: the old rows go first, since places that remained would
    // collide with the new ones on the key (day, place). An empty list just clears the day, and
    // two entries with the same place make the insert fail. The `day` argument is what gets
    // stored, not the day inside the entries, and the claimed flags are taken from the entries.
    void putHonorBoard(int64_t day, const std::vector<HonorEntry>& entries) override {
        Query(db(), "DELETE FROM honor WHERE day = $1").bind(day).run();
        for (const HonorEntry& e : entries) {
            Query(db(),
                  "INSERT INTO honor (day, place, account_id, point, reward_gems,"
                  " reward_claimed) VALUES ($1, $2, $3, $4, $5, $6)")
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
        const Rows r = Query(db(),
                             "SELECT day, place, account_id, point, reward_gems, reward_claimed"
                             " FROM honor WHERE day = $1 ORDER BY place")
                           .bind(day)
                           .rows();
        std::vector<HonorEntry> rows;
        for (int i = 0; i < r.count(); ++i) rows.push_back(readHonor(r, i));
        return rows;
    }

    std::optional<int64_t> lastHonorDay() override {
        const Rows r = Query(db(), "SELECT MAX(day) FROM honor").rows();
        // An empty honor table yields one row with NULL, not zero rows, so the null check is what
        // detects it. A day whose board was stored empty has no rows and is not seen here.
        if (r.count() == 0 || r.isNull(0, 0)) return std::nullopt;
        return r.integer(0, 0);
    }

    // Returns the latest day that still has gems to collect; older unclaimed rewards surface once
    // the newer one is marked by markRewardClaimed(). Places with a reward of zero are passed
    // over.
    std::optional<HonorEntry> unclaimedReward(const std::string& accountId) override {
        const Rows r = Query(db(),
                             "SELECT day, place, account_id, point, reward_gems, reward_claimed"
                             " FROM honor WHERE account_id = $1 AND NOT reward_claimed"
                             " AND reward_gems > 0 ORDER BY day DESC LIMIT 1")
                           .bind(accountId)
                           .rows();
        if (r.count() == 0) return std::nullopt;
        return readHonor(r, 0);
    }

    // Marks whatever rows the account has on that day. Repeating it changes nothing further, and
    // no matching row is not an error.
    void markRewardClaimed(int64_t day, const std::string& accountId) override {
        Query(db(), "UPDATE honor SET reward_claimed = true WHERE day = $1 AND account_id = $2")
            .bind(day)
            .bind(accountId)
            .run();
    }

    std::optional<std::string> setting(const std::string& key) override {
        const Rows r = Query(db(), "SELECT value FROM settings WHERE key = $1").bind(key).rows();
        if (r.count() == 0) return std::nullopt;
        return r.text(0, 0);
    }

    void putSetting(const std::string& key, const std::string& value) override {
        Query(db(),
              "INSERT INTO settings (key, value) VALUES ($1, $2) ON CONFLICT (key)"
              " DO UPDATE SET value = EXCLUDED.value")
            .bind(key)
            .bind(value)
            .run();
    }

    // The statements of this class reach the connection through here, so using a transaction after
    // commit() throws instead of following a null pointer. Public because PostgresStore also runs
    // statements on it.
    PostgresConnection& db() {
        if (!c_) throw StoreError("postgres: transaction already ended");
        return *c_;
    }

private:
    PostgresStore& store_;
    std::unique_ptr<PostgresConnection> c_;
};

// Opens the first connection at once and brings the schema up to date, so an unreachable or
// unsuitable database is reported by the constructor. The pool size is raised to at least 1 before
// the conversion to size_t, where a negative number would turn into a huge one.
PostgresStore::PostgresStore(std::string conninfo, int poolSize, int lockTimeoutMs)
    : conninfo_(std::move(conninfo)),
      poolSize_(static_cast<size_t>(std::max(1, poolSize))),
      lockTimeoutMs_(std::max(0, lockTimeoutMs)) {
    auto c = connect();
    c->exec("BEGIN");
    try {
        // The writers' lock also keeps two services that start together from both migrating.
        c->exec(kLockWriters);
        c->exec("CREATE TABLE IF NOT EXISTS schema_version (version bigint NOT NULL)");
        int version = 0;
        {
            const Rows r = Query(*c, "SELECT MAX(version) FROM schema_version").rows();
            // A schema_version table that was just created gives NULL, which leaves version at 0
            // and leads to the full schema being built below.
            if (r.count() > 0 && !r.isNull(0, 0)) version = r.integer32(0, 0);
        }
        // Refuses to run on tables laid out by a later schema, whose meaning this code cannot
        // know.
        if (version > kSchemaVersion) {
            throw StoreError("postgres: the database is at schema version " +
                             std::to_string(version) + ", newer than this service knows");
        }
        if (version < 1) {
            // PostgreSQL runs CREATE TABLE and CREATE INDEX inside the transaction, so a failure
            // partway leaves neither half the tables nor a version row.
            for (const char* sql : kSchemaV1) c->exec(sql);
            Query(*c, "INSERT INTO schema_version (version) VALUES ($1)")
                .bind(static_cast<int64_t>(1))
                .run();
        }
        // Later versions: `if (version < 2) { ...; record 2 }`, each in this one transaction.
        if (c->exec("COMMIT") != "COMMIT") throw StoreError("postgres: schema was rolled back");
    } catch (...) {
        // A failure of the ROLLBACK is swallowed so that the `throw` below passes on the original
        // error, which says what really went wrong.
        if (!c->broken()) {
            try {
                c->exec("ROLLBACK");
            } catch (const StoreError&) {
            }
        }
        throw;
    }
    // No lock is taken, as no other thread can know the store during its construction. open_
    // counts idle connections as well as borrowed ones, hence 1.
    idle_.push_back(std::move(c));
    open_ = 1;
}

// Defined here because destroying the pooled connections needs the complete PostgresConnection
// type. Transactions must be gone by then, as they give their connection back to this store.
PostgresStore::~PostgresStore() = default;

std::unique_ptr<Transaction> PostgresStore::begin(Access access) {
    return start(access);
}

// Does the work of begin() but returns the concrete type, so schemaVersion() can reach db().
std::unique_ptr<PostgresTransaction> PostgresStore::start(Access access) {
    // A writer needs READ COMMITTED: its statements then see what the previous holder of the lock
    // committed. Under REPEATABLE READ the snapshot would date from the lock statement, before the
    // wait was over, and miss those changes. A reader takes no lock; REPEATABLE READ gives its
    // statements one common view, and READ ONLY makes the server reject writes.
    const char* start = access == Access::Write ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                                                : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    // An idle connection may have been dropped by the server since its last use: nothing of
    // the request ran yet, so a fresh connection simply takes its place.
    for (int attempt = 0;; ++attempt) {
        auto c = take();
        try {
            c->exec(start);
        } catch (const StoreError&) {
            // Asked before the connection is moved away in the next line. An error on a connection
            // that still works is passed on, as is a failure of the second attempt.
            const bool dropped = c->broken();
            giveBack(std::move(c), false);
            if (!dropped || attempt > 0) throw;
            std::vector<std::unique_ptr<PostgresConnection>> stale;
            {
                // Dropped together, most likely: don't try them one by one.
                std::lock_guard<std::mutex> lock(mutex_);
                // Swapped into a local list so that the connections close after the mutex is
                // released. With three idle ones, open_ drops by three, and notify_all wakes the
                // waiters because several slots came free.
                stale.swap(idle_);
                open_ -= stale.size();
            }
            slots_.notify_all();
            continue;
        }
        // Wrapped in a transaction before the lock is requested: if that wait times out, the
        // destructor rolls back and returns the connection. The lock is tied to the transaction,
        // so COMMIT or ROLLBACK releases it.
        auto transaction = std::make_unique<PostgresTransaction>(*this, std::move(c));
        if (access == Access::Write) transaction->db().exec(kLockWriters);
        return transaction;
    }
}

int PostgresStore::schemaVersion() {
    auto transaction = start(Access::Read);
    const Rows r = Query(transaction->db(), "SELECT MAX(version) FROM schema_version").rows();
    const int version = r.count() > 0 && !r.isNull(0, 0) ? r.integer32(0, 0) : 0;
    transaction->commit();
    return version;
}

std::unique_ptr<PostgresConnection> PostgresStore::connect() {
    return std::make_unique<PostgresConnection>(conninfo_, lockTimeoutMs_);
}

// Hands out the most recently returned idle connection, opens a new one if the pool has room, or
// waits for one to come back. open_ counts idle and borrowed connections and those still being
// opened, and stays within poolSize_.
std::unique_ptr<PostgresConnection> PostgresStore::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Fixed once, outside the loop, so repeated wake-ups cannot stretch the total wait. With a
    // timeout of 0, a full pool fails without a real wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lockTimeoutMs_);
    for (;;) {
        while (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            if (!c->broken()) return c;
            --open_;
        }
        if (open_ < poolSize_) break;
        // A timeout alone is not enough to give up: a connection or slot may have come free at the
        // same moment, so both are checked again under the lock before throwing.
        if (slots_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            open_ >= poolSize_) {
            throw StoreError("postgres: every connection of the pool stayed busy");
        }
    }
    // The slot is taken before connecting, which happens outside the lock.
    ++open_;
    // Connecting may take long, and holding the mutex would stop other threads from returning
    // their connections.
    lock.unlock();
    try {
        return connect();
    } catch (...) {
        // The reserved slot is handed back, and one waiter is woken who may try with it. Without
        // this, each failed connect would shrink the pool for good.
        lock.lock();
        --open_;
        lock.unlock();
        slots_.notify_one();
        throw;
    }
}

void PostgresStore::giveBack(std::unique_ptr<PostgresConnection> connection, bool reusable) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Kept only if the caller vouches for it and libpq still sees it as connected. Otherwise
        // its slot is released, so take() may open a replacement.
        if (reusable && connection && !connection->broken()) {
            idle_.push_back(std::move(connection));
        } else {
            --open_;
        }
    }
    // One waiter is enough, since one call frees one idle connection or one slot.
    slots_.notify_one();
    // A dropped connection closes here, outside the lock.
}

}  // namespace service
