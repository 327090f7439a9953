// tarnwick-bot: solves and plays the campaign levels and puzzles with the round model, for
// balancing and for checking that a level can be won at all.
//
//   tarnwick-bot solve (--level ID | --puzzle ID) [--seed N] [--beam W] [--items on|off]
//                      [--script FILE]
//   tarnwick-bot play (--level ID | --puzzle ID) [--seeds N]
//                     [--strategy greedy|search|items]
//   tarnwick-bot report [--seeds N] [--threads T] [--md FILE] [--csv FILE]
//   tarnwick-bot solutions [--seeds N] [--part K/N] [--threads T] [--out FILE]
//                          [--check FILE]
//   tarnwick-bot script --moves LIST
//
// solve widens its search (the beam) up to 2048 rounds before it gives up, unless --beam sets
// it; at each width it plays without items first, then, in the campaign, with the items a new
// player has on the item bar (--items off: never). A list that presses an item ("I3") is
// played by the program from a script (--script FILE writes it; `script` prints one).
// solutions does the same for every level (or every N-th from the K-th, for a share of the
// work) over the seeds 1..N, and writes one winning list per level. With --check it solves
// each level only at the seed of its line in FILE (a former run's output) and fails unless it
// finds that line again.
// Exit codes: 0 solved (play, report, script: ran), 1 no solution within the budget (for
// solutions: for some level), 2 usage or no content.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/bot/BotLevels.h"
#include "tools/bot/BotRuns.h"
#include "tools/bot/MoveScript.h"
#include "tools/bot/Solver.h"

using namespace bot;

namespace {

// Gives back exit code 2 whatever the reason, so a command can end with `return usage(...)`. A
// null or empty reason prints the help text alone, which is what main uses when no command is
// given.
int usage(const char* why) {
    if (why && *why) std::fprintf(stderr, "tarnwick-bot: %s\n", why);
    std::fprintf(stderr,
                 "usage: tarnwick-bot solve (--level ID | --puzzle ID) [--seed N] [--beam W]\n"
                 "                          [--items on|off] [--script FILE]\n"
                 "       tarnwick-bot play (--level ID | --puzzle ID) [--seeds N] "
                 "[--strategy greedy|search|items]\n"
                 "       tarnwick-bot report [--seeds N] [--threads T] [--md FILE] [--csv FILE]\n"
                 "       tarnwick-bot solutions [--seeds N] [--part K/N] [--threads T] "
                 "[--out FILE]\n"
                 "                              [--check FILE]\n"
                 "       tarnwick-bot script --moves LIST\n");
    return 2;
}

// Keys are stored without the leading dashes. A non-empty `error` means parsing stopped early and
// `values` holds only the pairs before it, so every command tests `error` before it reads a value.
struct Options {
    std::map<std::string, std::string> values;
    std::string error;
};

// "--name value" pairs; every option takes a value.
Options parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& known) {
    // Each command passes the names it knows, so an option of another command is refused as
    // unknown instead of being ignored.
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
        // The next argument is taken as the value as it stands, even when it begins with dashes,
        // and the increment keeps the loop from reading it as a name. An option given twice keeps
        // its last value.
        o.values[a.substr(2)] = args[++i];
    }
    return o;
}

// The whole text must be one decimal number within min..max: "12" passes, while "12a" stops at the
// 'a' and fails. `out` is written only on success, so callers preset it with their default and
// pass the same variable in.
bool toNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Prints its own reason before it returns nothing, so callers just return 2 without a second
// message.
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
    // On null, `why` holds the reason and nothing has been printed here; runSolve and runPlay pass
    // it on to usage, which prints it and sets the exit code.
    const bool campaign = o.values.count("level"), puzzle = o.values.count("puzzle");
    // Equal flags mean that both options were given or neither was, and either way the choice is
    // not clear.
    if (campaign == puzzle) {
        why = "give one of --level ID and --puzzle ID";
        return nullptr;
    }
    long id = 0;
    // Exactly one of the two keys exists at this point, so `at` cannot throw.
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

bool writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends as "\n" on every platform. If the file cannot be opened, the
    // stream is already in a failed state, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int runSolve(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"level", "puzzle", "seed", "beam", "items", "script"});
    if (!o.error.empty()) return usage(o.error.c_str());
    // A beam of 0 means that --beam was not given; a user cannot ask for 0, because the range
    // below starts at 1.
    long seed = 1, beam = 0;
    if (o.values.count("seed") && !toNumber(o.values.at("seed"), 0, 4294967295L, seed))
        return usage("--seed takes a number");
    if (o.values.count("beam") && !toNumber(o.values.at("beam"), 1, 100000, beam))
        return usage("--beam takes a number from 1");
    // Options are checked before the content is loaded, so a typing mistake is reported at once,
    // even on a machine without content.
    const std::string items = o.values.count("items") ? o.values.at("items") : "on";
    if (items != "on" && items != "off") return usage("--items is on or off");
    auto levels = loadLevels();
    if (!levels) return 2;
    std::string why;
    const BotLevel* level = chosenLevel(*levels, o, why);
    if (!level) return usage(why.c_str());
    // The seed list holds just the one seed asked for. With items off, the value-initialised
    // counts are all zero, so the search has nothing to spend.
    const Attempt a = solveWidening(*level, {static_cast<uint32_t>(seed)},
                                    items == "on" ? levels->itemsFor(*level) : ItemCounts{},
                                    static_cast<int>(beam));
    const SolveResult& r = a.result;
    // A failed search ends here with exit code 1, so a --script file is neither created nor
    // overwritten without a winning list.
    if (!r.won) {
        std::printf("%s seed %ld: no solution within the budget (%d pieces, beam %d)\n",
                    level->label().c_str(), seed, level->pieceBudget, a.beam);
        for (const auto& t : r.openTargets) std::printf("open: %s\n", t.c_str());
        return 1;
    }
    std::printf("%s seed %ld: won in %d pieces, score %d", level->label().c_str(), seed, r.pieces,
                r.score);
    if (r.itemsUsed) std::printf(", %d item%s used", r.itemsUsed, r.itemsUsed == 1 ? "" : "s");
    std::printf("\nmoves: %s\n", r.moves.c_str());
    if (usesItems(r.moves) && !o.values.count("script"))
        std::printf("items: the program plays this list from a script (--script FILE)\n");
    if (o.values.count("script")) {
        const std::string& path = o.values.at("script");
        // scriptOf gets a lookup from item id to button rather than the levels themselves. The
        // script is written whether or not the list presses an item.
        const std::string script =
            scriptOf(r.moves, [&](int id) { return levels->itemButton(id); });
        if (!writeFile(path, script)) {
            std::fprintf(stderr, "tarnwick-bot: cannot write %s\n", path.c_str());
            return 2;
        }
    }
    return 0;
}

int runPlay(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"level", "puzzle", "seeds", "strategy"});
    if (!o.error.empty()) return usage(o.error.c_str());
    long seeds = 10;
    if (o.values.count("seeds") && !toNumber(o.values.at("seeds"), 1, 100000, seeds))
        return usage("--seeds takes a number from 1");
    Strategy strategy;
    // Greedy is set first as the default, and the next check replaces it only when --strategy is
    // given; an unknown name ends the command.
    strategyNamed("greedy", strategy);
    if (o.values.count("strategy") && !strategyNamed(o.values.at("strategy"), strategy))
        return usage("--strategy is greedy, search or items");
    auto levels = loadLevels();
    if (!levels) return 2;
    std::string why;
    const BotLevel* level = chosenLevel(*levels, o, why);
    if (!level) return usage(why.c_str());
    std::vector<uint32_t> seedList;
    // --seeds is a count, not a seed: 3 plays the seeds 1, 2 and 3.
    for (long s = 1; s <= seeds; ++s) seedList.push_back(static_cast<uint32_t>(s));
    // One level and one strategy go in, so the first entry is the one wanted. Its results are read
    // by index below, results[i] being the round of seedList[i], so that order must hold.
    const auto stats = runAll({level}, {strategy}, seedList, 0, levels->newPlayerItems()).front();
    for (size_t i = 0; i < seedList.size(); ++i) {
        const SolveResult& r = stats.results[i];
        std::printf("seed %u: %s in %d pieces, score %d%s%s\n", seedList[i], r.won ? "won" : "lost",
                    r.pieces, r.score, r.openTargets.empty() ? "" : ", open: ",
                    r.openTargets.empty() ? "" : r.openTargets.front().c_str());
    }
    int minPieces = 0, maxPieces = 0;
    for (const auto& r : stats.results) {
        if (!r.won) continue;
        // Zero stands for "no won round yet", so the first win sets the minimum instead of being
        // compared with 0. Wins in 14, 9 and 20 pieces give a minimum of 14, 9, 9 and a maximum of
        // 14, 14, 20; with no win at all the line below prints 0..0.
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

int runReport(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"seeds", "threads", "md", "csv"});
    if (!o.error.empty()) return usage(o.error.c_str());
    // Zero threads means the option was not given, and the count is then taken from the machine
    // further down.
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
    std::vector<Strategy> strategies(3);
    strategyNamed("greedy", strategies[0]);
    strategyNamed("search", strategies[1]);
    strategyNamed("items", strategies[2]);
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is used.
    // The number is settled here rather than left to runAll because the report and the closing
    // line both state it.
    const unsigned used = threads > 0 ? static_cast<unsigned>(threads)
                                      : std::max(1u, std::thread::hardware_concurrency());
    // The steady clock does not jump when the system time is changed, so the difference is a true
    // duration.
    const auto began = std::chrono::steady_clock::now();
    const auto stats = runAll(all, strategies, seedList, used, levels->newPlayerItems());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string md =
        balanceMarkdown(stats, strategies, seedList, seconds, used, levels->newPlayerItems());
    const std::string mdPath = o.values.count("md") ? o.values.at("md") : "BALANCE.md";
    const std::string csvPath = o.values.count("csv") ? o.values.at("csv") : "balance.csv";
    // The table is written first, and if that fails the CSV is not attempted; the message
    // therefore names both paths.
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

// "K/N" with 1 <= K <= N.
bool toPart(const std::string& text, long& k, long& n) {
    // "2/4" gives k = 2 and n = 4. Only the first slash splits, so "1/2/3" fails on its second
    // half, and "3/2" fails the last test. k may already be changed when the result is false, so
    // callers must not go on with it.
    const size_t slash = text.find('/');
    return slash != std::string::npos && toNumber(text.substr(0, slash), 1, 1000, k) &&
           toNumber(text.substr(slash + 1), 1, 1000, n) && k <= n;
}

// The lines of a solutions file by level label ("campaign 3"); false when it cannot be read.
bool readSolutions(const std::string& path, std::map<std::string, std::string>& lines,
                   std::map<std::string, uint32_t>& seeds) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string mode, id, seedWord, seed, movesWord;
        // The five words of a line such as "campaign 3 seed 2 moves ..." are read in order. Words
        // that are missing stay empty and fail the test below.
        words >> mode >> id >> seedWord >> seed >> movesWord;
        long n = 0;
        if (seedWord != "seed" || movesWord != "moves" || !toNumber(seed, 0, 4294967295L, n))
            continue;  // a malformed line counts as missing
        // The line is kept whole because runSolutions compares it as text with a fresh one. The
        // key has the form of a level's label, and a second line for the same level replaces the
        // first in both maps.
        lines[mode + " " + id] = line;
        seeds[mode + " " + id] = static_cast<uint32_t>(n);
    }
    return true;
}

int runSolutions(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"seeds", "part", "threads", "out", "check"});
    if (!o.error.empty()) return usage(o.error.c_str());
    // Part 1 of 1 is the whole list, so leaving out --part needs no special case.
    long seeds = 4, threads = 0, part = 1, parts = 1;
    if (o.values.count("seeds") && !toNumber(o.values.at("seeds"), 1, 1000, seeds))
        return usage("--seeds takes a number from 1");
    if (o.values.count("threads") && !toNumber(o.values.at("threads"), 1, 1024, threads))
        return usage("--threads takes a number from 1");
    if (o.values.count("part") && !toPart(o.values.at("part"), part, parts))
        return usage("--part takes K/N with 1 <= K <= N");
    std::map<std::string, std::string> kept;
    std::map<std::string, uint32_t> keptSeeds;
    const bool check = o.values.count("check");
    // The kept file is read completely before any solving or writing, so a bad path fails early,
    // and --check may name the same file that the output later replaces.
    if (check && !readSolutions(o.values.at("check"), kept, keptSeeds)) {
        std::fprintf(stderr, "tarnwick-bot: cannot read %s\n", o.values.at("check").c_str());
        return 2;
    }
    auto levels = loadLevels();
    if (!levels) return 2;
    std::vector<const BotLevel*> chosen;
    for (size_t i = 0; i < levels->all().size(); ++i) {
        // Shares are dealt out in turn rather than in blocks: --part 2/4 takes the indexes 1, 5, 9
        // and so on. The parts 1/N to N/N together cover each level exactly once.
        if (static_cast<long>(i % static_cast<size_t>(parts)) == part - 1)
            chosen.push_back(&levels->all()[i]);
    }
    std::vector<uint32_t> seedList;
    for (long s = 1; s <= seeds; ++s) seedList.push_back(static_cast<uint32_t>(s));
    // A check needs only the kept seed, when it is one of the seeds; the rest are tried as
    // without a check, so that a line missing or wrong is shown with what the solver finds.
    auto seedsOf = [&](const BotLevel& l) {
        const auto it = keptSeeds.find(l.label());
        // seedList runs from 1 without gaps, so this range test is the same as membership. With
        // --seeds 4, a kept seed of 3 is tried alone, while a kept seed of 7 makes the level try 1
        // to 4.
        if (it != keptSeeds.end() && it->second >= 1 && it->second <= seedList.size())
            return std::vector<uint32_t>{it->second};
        return seedList;
    };
    const auto began = std::chrono::steady_clock::now();
    // found[i] is read below as the attempt for chosen[i]. The output therefore follows the order
    // of the levels, and a later check can compare it line by line.
    const auto found = solveEach(
        chosen, seedsOf, [&](const BotLevel& l) { return levels->itemsFor(l); },
        static_cast<unsigned>(threads));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::string text;
    int unsolved = 0, withItems = 0, differ = 0;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const std::string label = chosen[i]->label();
        const SolveResult& r = found[i].result;
        // An unsolved level adds no line to the output and counts only as unsolved, never as
        // differing, even when the kept file has a line for it.
        if (!r.won) {
            ++unsolved;
            std::printf("%s: no solution for the seeds 1..%ld (open: %s)\n", label.c_str(), seeds,
                        r.openTargets.empty() ? "?" : r.openTargets.front().c_str());
            continue;
        }
        if (r.itemsUsed) ++withItems;
        const std::string line = solutionLine(*chosen[i], found[i]);
        text += line + "\n";
        // The comparison is exact, so a changed seed or a single changed move counts as a
        // difference. Kept lines for levels outside this part are not looked at.
        if (check && (!kept.count(label) || kept.at(label) != line)) {
            ++differ;
            std::printf("%s: kept  %s\n%s: found %s\n", label.c_str(),
                        kept.count(label) ? kept.at(label).c_str() : "(no line)", label.c_str(),
                        line.c_str());
        }
    }
    const std::string path = o.values.count("out") ? o.values.at("out") : "solutions.txt";
    // The solutions found are written even when some levels failed or differ; those cases show
    // only in the exit code and the printed lines.
    if (!writeFile(path, text)) {
        std::fprintf(stderr, "tarnwick-bot: cannot write %s\n", path.c_str());
        return 2;
    }
    std::printf("%zu of %zu levels solved (%d with items) in %.1f s; wrote %s\n",
                chosen.size() - static_cast<size_t>(unsolved), chosen.size(), withItems, seconds,
                path.c_str());
    if (check && differ) {
        std::printf("%d solution%s from %s: regenerate it with tarnwick-bot solutions\n", differ,
                    differ == 1 ? " differs" : "s differ", o.values.at("check").c_str());
    }
    // `differ` grows only under --check, so without it the code depends on unsolved levels alone.
    return unsolved || differ ? 1 : 0;
}

int runScript(const std::vector<std::string>& args) {
    const Options o = parseOptions(args, {"moves"});
    if (!o.error.empty()) return usage(o.error.c_str());
    if (!o.values.count("moves")) return usage("script needs --moves LIST");
    // The levels are loaded even for a list without items, since the button lookup given to
    // scriptOf comes from them.
    auto levels = loadLevels();
    if (!levels) return 2;
    const std::string script =
        scriptOf(o.values.at("moves"), [&](int id) { return levels->itemButton(id); });
    // An empty script is taken as a list that could not be read, so an empty --moves value ends
    // here too.
    if (script.empty()) return usage("--moves takes T, L, R, D and I1..I10, comma-separated");
    std::printf("%s", script.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("");
    const std::string command = args.front();
    // The command word is removed so that parseOptions sees nothing but name and value pairs.
    args.erase(args.begin());
    if (command == "solve") return runSolve(args);
    if (command == "play") return runPlay(args);
    if (command == "report") return runReport(args);
    if (command == "solutions") return runSolutions(args);
    if (command == "script") return runScript(args);
    return usage(("unknown command " + command).c_str());
}
