// tarnwick-bot: solves and plays the campaign levels and puzzles with the round model, for
// balancing and for checking that a level can be won at all.
//
//   tarnwick-bot solve (--level ID | --puzzle ID) [--seed N] [--beam W]
//   tarnwick-bot play (--level ID | --puzzle ID) [--seeds N] [--strategy greedy|search]
//   tarnwick-bot report [--seeds N] [--threads T] [--md FILE] [--csv FILE]
//
// solve widens its search (the beam) up to 2048 rounds before it gives up, unless --beam sets
// it. Exit codes: 0 solved (play, report: ran), 1 no solution within the budget, 2 usage or no
// content.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tools/bot/BotLevels.h"
#include "tools/bot/BotRuns.h"
#include "tools/bot/Solver.h"

using namespace bot;

namespace {

constexpr int kWidestBeam = 2048;

int usage(const char* why) {
    if (why && *why) std::fprintf(stderr, "tarnwick-bot: %s\n", why);
    std::fprintf(stderr,
                 "usage: tarnwick-bot solve (--level ID | --puzzle ID) [--seed N] [--beam W]\n"
                 "       tarnwick-bot play (--level ID | --puzzle ID) [--seeds N] "
                 "[--strategy greedy|search]\n"
                 "       tarnwick-bot report [--seeds N] [--threads T] [--md FILE] [--csv FILE]\n");
    return 2;
}

struct Options {
    std::map<std::string, std::string> values;
    std::string error;
};

// "--name value" pairs; every option takes a value.
Options parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& known) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool ok = false;
        for (const auto& k : known) ok = ok || a == "--" + k;
        if (!ok) {
            o.error = "unknown option " + a;
            return o;
        }
        if (i + 1 >= args.size()) {
            o.error = a + " needs a value";
            return o;
        }
        o.values[a.substr(2)] = args[++i];
    }
    return o;
}

bool toNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

std::optional<BotLevels> loadLevels() {
    const std::string folder = BotLevels::defaultModelsFolder();
    if (folder.empty()) {
        std::fprintf(stderr,
                     "tarnwick-bot: no content folder (build the content, or set "
                     "TARNWICK_CONTENT_DIR)\n");
        return std::nullopt;
    }
    std::string error;
    auto levels = BotLevels::load(folder, error);
    if (!levels) std::fprintf(stderr, "tarnwick-bot: %s\n", error.c_str());
    return levels;
}

// The level that --level or --puzzle names; null after printing why.
const BotLevel* chosenLevel(const BotLevels& levels, const Options& o, std::string& why) {
    const bool campaign = o.values.count("level"), puzzle = o.values.count("puzzle");
    if (campaign == puzzle) {
        why = "give one of --level ID and --puzzle ID";
        return nullptr;
    }
    long id = 0;
    if (!toNumber(o.values.at(campaign ? "level" : "puzzle"), 0, 1000000, id)) {
        why = "the level id must be a number";
        return nullptr;
    }
    const BotLevel* level =
        levels.find(campaign ? LevelKind::Campaign : LevelKind::Puzzle, static_cast<int>(id));
    if (!level)
        why = std::string("no ") + (campaign ? "campaign level " : "puzzle ") + std::to_string(id);
    return level;
}

int runSolve(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"level", "puzzle", "seed", "beam"});
    if (!o.error.empty()) return usage(o.error.c_str());
    long seed = 1, beam = SolveOptions{}.beam;
    if (o.values.count("seed") && !toNumber(o.values.at("seed"), 0, 4294967295L, seed))
        return usage("--seed takes a number");
    if (o.values.count("beam") && !toNumber(o.values.at("beam"), 1, 100000, beam))
        return usage("--beam takes a number from 1");
    auto levels = loadLevels();
    if (!levels) return 2;
    std::string why;
    const BotLevel* level = chosenLevel(*levels, o, why);
    if (!level) return usage(why.c_str());
    // Without --beam a failed search is tried again wider, up to kWidestBeam.
    SolveOptions options;
    options.beam = static_cast<int>(beam);
    SolveResult r = solve(*level, static_cast<uint32_t>(seed), options);
    while (!r.won && !o.values.count("beam") && options.beam < kWidestBeam) {
        options.beam = std::min(kWidestBeam, options.beam * 4);
        r = solve(*level, static_cast<uint32_t>(seed), options);
    }
    beam = options.beam;
    if (r.won) {
        std::printf("%s seed %ld: won in %d pieces, score %d\n", level->label().c_str(), seed,
                    r.pieces, r.score);
        std::printf("moves: %s\n", r.moves.c_str());
        return 0;
    }
    std::printf("%s seed %ld: no solution within the budget (%d pieces, beam %ld)\n",
                level->label().c_str(), seed, level->pieceBudget, beam);
    for (const auto& t : r.openTargets) std::printf("open: %s\n", t.c_str());
    return 1;
}

int runPlay(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"level", "puzzle", "seeds", "strategy"});
    if (!o.error.empty()) return usage(o.error.c_str());
    long seeds = 10;
    if (o.values.count("seeds") && !toNumber(o.values.at("seeds"), 1, 100000, seeds))
        return usage("--seeds takes a number from 1");
    Strategy strategy;
    strategyNamed("greedy", strategy);
    if (o.values.count("strategy") && !strategyNamed(o.values.at("strategy"), strategy))
        return usage("--strategy is greedy or search");
    auto levels = loadLevels();
    if (!levels) return 2;
    std::string why;
    const BotLevel* level = chosenLevel(*levels, o, why);
    if (!level) return usage(why.c_str());
    std::vector<uint32_t> seedList;
    for (long s = 1; s <= seeds; ++s) seedList.push_back(static_cast<uint32_t>(s));
    const auto stats = runAll({level}, {strategy}, seedList, 0).front();
    for (size_t i = 0; i < seedList.size(); ++i) {
        const SolveResult& r = stats.results[i];
        std::printf("seed %u: %s in %d pieces, score %d%s%s\n", seedList[i], r.won ? "won" : "lost",
                    r.pieces, r.score, r.openTargets.empty() ? "" : ", open: ",
                    r.openTargets.empty() ? "" : r.openTargets.front().c_str());
    }
    int minPieces = 0, maxPieces = 0;
    for (const auto& r : stats.results) {
        if (!r.won) continue;
        minPieces = minPieces ? std::min(minPieces, r.pieces) : r.pieces;
        maxPieces = std::max(maxPieces, r.pieces);
    }
    std::printf(
        "%s, %s: cleared %d of %zu (%.0f%%); pieces of the won rounds %d..%d, mean "
        "%.1f (allowed %d); score min %d, median %d, max %d\n",
        level->label().c_str(), strategy.name.c_str(), stats.wins(), stats.results.size(),
        100 * stats.clearRate(), minPieces, maxPieces, stats.meanPiecesWon(), level->pieceBudget,
        stats.minScore(), stats.medianScore(), stats.maxScore());
    return 0;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int runReport(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"seeds", "threads", "md", "csv"});
    if (!o.error.empty()) return usage(o.error.c_str());
    long seeds = 16, threads = 0;
    if (o.values.count("seeds") && !toNumber(o.values.at("seeds"), 1, 10000, seeds))
        return usage("--seeds takes a number from 1");
    if (o.values.count("threads") && !toNumber(o.values.at("threads"), 1, 1024, threads))
        return usage("--threads takes a number from 1");
    auto levels = loadLevels();
    if (!levels) return 2;
    std::vector<const BotLevel*> all;
    for (const auto& l : levels->all()) all.push_back(&l);
    std::vector<uint32_t> seedList;
    for (long s = 1; s <= seeds; ++s) seedList.push_back(static_cast<uint32_t>(s));
    std::vector<Strategy> strategies(2);
    strategyNamed("greedy", strategies[0]);
    strategyNamed("search", strategies[1]);
    const unsigned used = threads > 0 ? static_cast<unsigned>(threads)
                                      : std::max(1u, std::thread::hardware_concurrency());
    const auto began = std::chrono::steady_clock::now();
    const auto stats = runAll(all, strategies, seedList, used);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string md = balanceMarkdown(stats, strategies, seedList, seconds, used);
    const std::string mdPath = o.values.count("md") ? o.values.at("md") : "BALANCE.md";
    const std::string csvPath = o.values.count("csv") ? o.values.at("csv") : "balance.csv";
    if (!writeFile(mdPath, md) || !writeFile(csvPath, balanceCsv(stats))) {
        std::fprintf(stderr, "tarnwick-bot: cannot write %s or %s\n", mdPath.c_str(),
                     csvPath.c_str());
        return 2;
    }
    // The summary of the table on the terminal.
    const size_t from = md.find("## Summary"), to = md.find("### Hardest");
    std::printf("%s", md.substr(from, to - from).c_str());
    std::printf("%zu rounds in %.1f s on %u threads; wrote %s and %s\n",
                all.size() * strategies.size() * seedList.size(), seconds, used, mdPath.c_str(),
                csvPath.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "solve") return runSolve(args);
    if (command == "play") return runPlay(args);
    if (command == "report") return runReport(args);
    return usage(("unknown command " + command).c_str());
}
