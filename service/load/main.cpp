// tarnwick-service-load: a bounded load run against a running service, and the check that
// every write it accepted is in the store.
//
//   tarnwick-service-load --url URL [--clients N] [--accounts-per-client N]
//                         [--seconds S | --requests N] [--rate R] [--seed N] [--ledger FILE]
//                         [--outages-expected] [--no-keep-alive] [STORE]
//   tarnwick-service-load --verify LEDGER STORE
//
// STORE is `--store sqlite --data-dir DIR` or `--store postgres --postgres CONNINFO`: the
// service's store, read after the run (or, with --verify, for a ledger a run left) to check
// that every accepted score is stored and every player record is at least the last one
// accepted; for SQLite the file's integrity is checked as well.
//
// Each client keeps one connection open, as the game does, unless --no-keep-alive. Without
// --rate every client sends its next request as soon as the last one is answered (the
// service's capacity); with it, R requests per second in all, evenly spread (its latency
// at that load).
// Prints requests per second, p50 / p99 latency and the outcomes by endpoint. Exit 0: no
// failed request (with --outages-expected, requests that got no answer at all do not count)
// and, with a store, nothing missing; 1: otherwise; 2: a usage error.

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "data/BuildSettings.h"
#include "service/load/Ledger.h"
#include "service/load/LoadClient.h"
#include "service/store/StoreFactory.h"

namespace {

struct Options {
    std::string url;
    int clients = 50;
    int accountsPerClient = 8;
    double seconds = 10;
    long long requests = 0;  // 0: run for `seconds`
    double rate = 0;         // requests per second over all clients; 0: as fast as answered
    uint32_t seed = 1;
    std::string ledger;
    bool outagesExpected = false;
    bool noKeepAlive = false;
    std::string verify;  // a ledger file to check, without a run
    std::string store;
    std::string dataDir;
    std::string postgres;
};

const char* const kUsage =
    "usage: tarnwick-service-load --url URL [--clients N] [--accounts-per-client N]\n"
    "                             [--seconds S | --requests N] [--rate R] [--seed N]\n"
    "                             [--ledger FILE]\n"
    "                             [--outages-expected] [--no-keep-alive]\n"
    "                             [--store sqlite --data-dir DIR | --store postgres "
    "--postgres CONNINFO]\n"
    "       tarnwick-service-load --verify LEDGER (--store sqlite --data-dir DIR | "
    "--store postgres --postgres CONNINFO)";

bool whole(const std::string& text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--outages-expected" || a == "--no-keep-alive") {
            (a == "--outages-expected" ? o.outagesExpected : o.noKeepAlive) = true;
            continue;
        }
        static const char* const kTakesValue[] = {
            "--url",      "--clients",  "--accounts-per-client",
            "--requests", "--seed",     "--seconds",
            "--rate",     "--ledger",   "--verify",
            "--store",    "--data-dir", "--postgres"};
        if (std::find(std::begin(kTakesValue), std::end(kTakesValue), a) == std::end(kTakesValue)) {
            error = "unknown option " + a;
            return false;
        }
        if (i + 1 >= argc) {
            error = a + " needs a value";
            return false;
        }
        const std::string v = argv[++i];
        long long n = 0;
        if (a == "--url") {
            o.url = v;
        } else if (a == "--clients" && whole(v, 1, 1000, n)) {
            o.clients = static_cast<int>(n);
        } else if (a == "--accounts-per-client" && whole(v, 1, 100, n)) {
            o.accountsPerClient = static_cast<int>(n);
        } else if (a == "--requests" && whole(v, 1, 100'000'000, n)) {
            o.requests = n;
        } else if (a == "--seed" && whole(v, 0, 0xffffffffll, n)) {
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--seconds") {
            char* end = nullptr;
            o.seconds = std::strtod(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !(o.seconds > 0 && o.seconds <= 86400)) {
                error = "--seconds takes a duration from 0 to 86400";
                return false;
            }
        } else if (a == "--rate") {
            char* end = nullptr;
            o.rate = std::strtod(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !(o.rate > 0 && o.rate <= 1e6)) {
                error = "--rate takes requests per second from 0 to 1000000";
                return false;
            }
        } else if (a == "--ledger") {
            o.ledger = v;
        } else if (a == "--verify") {
            o.verify = v;
        } else if (a == "--store" && (v == "sqlite" || v == "postgres")) {
            o.store = v;
        } else if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--postgres") {
            o.postgres = v;
        } else {
            error = "bad value for " + a + ": " + v;
            return false;
        }
    }
    if (o.verify.empty() && o.url.rfind("http://", 0) != 0) {
        error = "--url takes the service's http:// address";
        return false;
    }
    if (!o.verify.empty() && o.store.empty()) {
        error = "--verify needs the store to check";
        return false;
    }
    if ((o.store == "sqlite" && o.dataDir.empty()) ||
        (o.store == "postgres" && o.postgres.empty())) {
        error = "--store sqlite needs --data-dir, --store postgres needs --postgres";
        return false;
    }
    return true;
}

// "ok" from SQLite's own check of every page and index of the file.
bool sqliteIntact(const std::string& path, std::string& report) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        report = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    report.clear();
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            report += (report.empty() ? "" : "; ") + std::string(text ? text : "");
        }
    } else {
        report = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return report == "ok";
}

// Checks the store against the ledger; prints what it finds. False when something is missing
// or damaged (or the store cannot be read).
bool verify(const Options& o, const load::Ledger& ledger) {
    if (o.store == "sqlite") {
        std::string report;
        const std::string path = o.dataDir + "/tarnwick.sqlite3";
        if (!sqliteIntact(path, report)) {
            std::printf("store damaged: %s: %s\n", path.c_str(), report.c_str());
            return false;
        }
        std::printf("store intact: integrity_check ok\n");
    }
    try {
        service::StoreOptions storeOptions;
        storeOptions.dataDir = o.dataDir;
        storeOptions.postgres = o.postgres;
        storeOptions.poolSize = 1;
        auto store = service::makeStore(o.store, storeOptions);
        const auto problems = ledger.missingIn(*store);
        for (const std::string& p : problems) std::printf("missing: %s\n", p.c_str());
        std::printf("accepted writes: %zu scores of %zu accounts, %s\n", ledger.scoreCount(),
                    ledger.accountCount(), problems.empty() ? "all stored" : "SOME MISSING");
        return problems.empty();
    } catch (const std::exception& e) {
        std::printf("cannot read the store: %s\n", e.what());
        return false;
    }
}

double percentileMs(std::vector<uint32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()));
    return sorted[at] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "tarnwick-service-load: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    load::Ledger ledger;
    if (!o.verify.empty()) {
        if (!ledger.read(o.verify, error)) {
            std::fprintf(stderr, "tarnwick-service-load: %s\n", error.c_str());
            return 1;
        }
        return verify(o, ledger) ? 0 : 1;
    }
    if (!o.ledger.empty() && !ledger.appendTo(o.ledger, error)) {
        std::fprintf(stderr, "tarnwick-service-load: %s\n", error.c_str());
        return 1;
    }

    std::vector<std::unique_ptr<load::LoadClient>> clients;
    // Names unique to this run, so runs one after another on one store meet fresh accounts.
    const std::string run = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count() %
                                           100'000'000);
    for (int i = 0; i < o.clients; ++i) {
        load::LoadClient::Settings s;
        s.url = o.url;
        s.payloadKey = BuildSettings::kPayloadKey;
        s.userDataKey = BuildSettings::kUserDataKey;
        s.appId = BuildSettings::kAppId;
        s.accounts = o.accountsPerClient;
        s.name = "load" + run + "-" + std::to_string(i);
        s.keepAlive = !o.noKeepAlive;
        s.seed = o.seed * 7919u + static_cast<uint32_t>(i);
        clients.push_back(std::make_unique<load::LoadClient>(s, ledger));
    }

    std::atomic<long long> budget{o.requests > 0 ? o.requests : -1};
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(o.seconds));
    std::vector<std::thread> threads;
    for (auto& client : clients) {
        threads.emplace_back([&, c = client.get()] {
            // Paced runs spread each client's requests evenly, as players' sessions would.
            const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(o.rate > 0 ? o.clients / o.rate : 0));
            auto next = start;
            for (;;) {
                if (o.rate > 0) {
                    next += interval;
                    std::this_thread::sleep_until(next);
                }
                if (o.requests > 0) {
                    if (budget.fetch_sub(1) <= 0) return;
                } else if (std::chrono::steady_clock::now() >= deadline) {
                    return;
                }
                c->step();
            }
        });
    }
    for (auto& t : threads) t.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    load::Tally all;
    for (const auto& client : clients) all.merge(client->tally());
    std::sort(all.latencyUs.begin(), all.latencyUs.end());
    load::Tally::Counts total;
    std::printf("%-18s %9s %8s %8s %10s\n", "endpoint", "answered", "failed", "capped",
                "no answer");
    for (const auto& [endpoint, c] : all.byEndpoint) {
        std::printf("%-18s %9llu %8llu %8llu %10llu", endpoint.c_str(),
                    static_cast<unsigned long long>(c.ok + c.failed + c.capped),
                    static_cast<unsigned long long>(c.failed),
                    static_cast<unsigned long long>(c.capped),
                    static_cast<unsigned long long>(c.unreachable));
        for (const auto& [status, n] : c.byStatus) {
            std::printf("  %d x%llu", status, static_cast<unsigned long long>(n));
        }
        std::printf("\n");
        total.ok += c.ok;
        total.failed += c.failed;
        total.capped += c.capped;
        total.unreachable += c.unreachable;
    }
    const uint64_t answered = total.ok + total.failed + total.capped;
    std::printf(
        "%d clients, %.1f s: %llu requests answered, %.0f requests/s, p50 %.2f ms, "
        "p99 %.2f ms, failed %llu, capped %llu, no answer %llu\n",
        o.clients, elapsed, static_cast<unsigned long long>(answered), answered / elapsed,
        percentileMs(all.latencyUs, 0.50), percentileMs(all.latencyUs, 0.99),
        static_cast<unsigned long long>(total.failed),
        static_cast<unsigned long long>(total.capped),
        static_cast<unsigned long long>(total.unreachable));

    bool ok =
        total.failed == 0 && total.capped == 0 && (o.outagesExpected || total.unreachable == 0);
    if (!o.store.empty()) ok = verify(o, ledger) && ok;
    return ok ? 0 : 1;
}
