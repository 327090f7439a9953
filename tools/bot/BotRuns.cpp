/*
 * Runs the solver over many levels, strategies and seeds on several threads and turns the outcomes
 * into tables and move lists. runAll lays its statistics out level by level with the strategies in
 * order inside each level; the markdown table cuts that flat list back into rows by position,
 * while the CSV takes each entry alone. The widening search stops at a level's first win and is
 * spread over levels by the same job runner. The statistics only point at their levels, so the
 * levels must outlive them.
 */
#include "tools/bot/BotRuns.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace bot {

namespace {
// Sorts a copy, so `results` keeps its order and results[k] still belongs to seeds[k].
std::vector<int> sortedScores(const LevelStats& s) {
    std::vector<int> v;
    for (const auto& r : s.results) v.push_back(r.score);
    std::sort(v.begin(), v.end());
    return v;
}

// Rounds to a whole percent, so a rate of 0.004 reads "0%" although some rounds were won.
std::string percent(double rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.0f%%", rate * 100);
    return buf;
}

std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// "3 of item 1, 2 of item 2".
std::string itemsText(const ItemCounts& items) {
    std::string out;
    for (size_t id = 1; id < items.size(); ++id) {
        if (items[id] <= 0) continue;
        if (!out.empty()) out += ", ";
        out += std::to_string(items[id]) + " of item " + std::to_string(id);
    }
    return out.empty() ? "none" : out;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside it: Red, "hot" becomes "Red, ""hot""".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}
}  // namespace

// `out` is left untouched when the name is unknown.
bool strategyNamed(const std::string& name, Strategy& out) {
    if (name == "greedy") {
        // A beam of 1 keeps a single round after each piece, which makes the same search greedy.
        out = {"greedy", 1};
    } else if (name == "search") {
        out = {"search", SolveOptions{}.beam};
    } else if (name == "items") {
        out = {"items", SolveOptions{}.beam, true};
    } else {
        return false;
    }
    return true;
}

int LevelStats::wins() const {
    return static_cast<int>(
        std::count_if(results.begin(), results.end(), [](const SolveResult& r) { return r.won; }));
}

double LevelStats::clearRate() const {
    return results.empty() ? 0.0 : wins() / static_cast<double>(results.size());
}

// Lost rounds do not count: wins after 10 and 13 pieces and one loss give 11.5.
double LevelStats::meanPiecesWon() const {
    int n = 0, sum = 0;
    for (const auto& r : results) {
        if (!r.won) continue;
        ++n;
        sum += r.pieces;
    }
    return n ? sum / static_cast<double>(n) : 0.0;
}

int LevelStats::minScore() const {
    const auto v = sortedScores(*this);
    return v.empty() ? 0 : v.front();
}
int LevelStats::medianScore() const {
    const auto v = sortedScores(*this);
    // With an even number of rounds this is the upper of the two middle scores: 10, 20, 30, 40
    // give 30.
    return v.empty() ? 0 : v[v.size() / 2];
}
int LevelStats::maxScore() const {
    const auto v = sortedScores(*this);
    return v.empty() ? 0 : v.back();
}

// Counts the first open goal of each lost round, which is the earliest unmet one in the order
// solve lists them. Further open goals of that round are ignored.
std::string LevelStats::usualOpenTarget() const {
    std::map<std::string, int> counts;
    for (const auto& r : results) {
        if (r.won || r.openTargets.empty()) continue;
        const std::string& line = r.openTargets.front();
        // Only the text before the colon is the key, so "score: 400 of 1000" and "score: 900 of
        // 1000" count as the same goal.
        ++counts[line.substr(0, line.find(':'))];
    }
    std::string best;
    int most = 0;
    for (const auto& [name, n] : counts) {
        // The map runs in name order and only a higher count replaces the best, so a tie goes to
        // the alphabetically first name.
        if (n > most) {
            most = n;
            best = name;
        }
    }
    return best;
}

namespace {
// Runs job(0..count-1) on `threads` threads (0: every core), each job once.
void runJobs(size_t count, unsigned threads, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index out once; a thread that draws one past the end
        // stops.
        for (size_t j = next++; j < count; j = next++) job(j);
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // There are no more threads than jobs, and still one when there are no jobs.
    threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(count, 1)));
    std::vector<std::thread> pool;
    // The calling thread works as well, so only threads - 1 are started.
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // The threads use `next` and `job` by reference, so all must end before this function returns.
    for (auto& t : pool) t.join();
}
}  // namespace

std::vector<LevelStats> runAll(const std::vector<const BotLevel*>& levels,
                               const std::vector<Strategy>& strategies,
                               const std::vector<uint32_t>& seeds, unsigned threads,
                               const ItemCounts& barItems) {
    std::vector<LevelStats> stats;
    for (const BotLevel* level : levels) {
        for (const Strategy& s : strategies) {
            LevelStats st;
            st.level = level;
            st.strategy = s;
            st.seeds = seeds;
            // Every slot exists before the threads start. Each job then writes only its own slot,
            // so no lock is needed and nothing reallocates under a running job.
            st.results.resize(seeds.size());
            stats.push_back(std::move(st));
        }
    }
    // One job per round; the long searches of a level spread over the threads too.
    runJobs(stats.size() * seeds.size(), threads, [&](size_t j) {
        // The job number holds both indices: with 3 seeds, job 7 is entry 2 and seed 1. Without
        // seeds there are no jobs, so the division by zero is not reached.
        LevelStats& st = stats[j / seeds.size()];
        const size_t k = j % seeds.size();
        SolveOptions options;
        options.beam = st.strategy.beam;
        // On a level without an item bar this strategy runs without items, just as "search" does.
        if (st.strategy.items && st.level->hasItems()) options.items = barItems;
        st.results[k] = solve(*st.level, seeds[k], options);
    });
    return stats;
}

// Expects `stats` as runAll returns them for these same strategies in this order. Neither
// `strategies` nor `seeds` may be empty: the first is the step of the row loop, and the ends of
// the second are printed.
std::string balanceMarkdown(const std::vector<LevelStats>& stats,
                            const std::vector<Strategy>& strategies,
                            const std::vector<uint32_t>& seeds, double seconds, unsigned threads,
                            const ItemCounts& barItems) {
    std::ostringstream md;
    md << "# Balance\n\n"
       << "How often the bot (`tarnwick-bot report`) clears each campaign level and puzzle. It "
          "plays the round model itself over the seeds "
       << seeds.front() << ".." << seeds.back() << " (" << seeds.size() << " rounds per level and "
       << "strategy). *greedy* takes the best next placement; *search* keeps the best "
       << SolveOptions{}.beam
       << " rounds after each piece; neither uses items. *items* is that search spending the "
          "support items a new player has on the item bar ("
       << itemsText(barItems)
       << "), in the campaign only: puzzles have no item bar. Scores, pieces and open targets "
          "are those of *search* where it ran. A clock is counted as one piece per two seconds, "
          "and a "
          "level with neither a turn limit nor a clock gets "
       << BotLevel::kDefaultPieces
       << " pieces. "
          "Pieces are the mean pieces of the won rounds.\n\n"
       << "Generated in " << fixed1(seconds) << " s on " << threads
       << " threads; regenerate with `build/bin/tarnwick-bot report` after changing a level.\n\n";

    // One row per level: the rates of every strategy side by side.
    std::vector<std::vector<const LevelStats*>> rows;
    // With two strategies, entries 0 and 1 form the first row and entries 2 and 3 the second.
    for (size_t i = 0; i < stats.size(); i += strategies.size()) {
        std::vector<const LevelStats*> row;
        for (size_t s = 0; s < strategies.size(); ++s) row.push_back(&stats[i + s]);
        rows.push_back(std::move(row));
    }
    // The row's figures come from the search without items, the strategy the table is about.
    auto reference = [](const std::vector<const LevelStats*>& row) -> const LevelStats& {
        for (const auto* s : row) {
            if (s->strategy.name == "search") return *s;
        }
        // When "search" was not run, the last strategy's figures stand in.
        return *row.back();
    };
    auto bestRate = [](const std::vector<const LevelStats*>& row) {
        double r = 0;
        for (const auto* s : row) r = std::max(r, s->clearRate());
        return r;
    };

    int cleared = 0;
    // Points into `rows`, which must not grow from here on.
    std::vector<const std::vector<const LevelStats*>*> never;
    for (const auto& row : rows) {
        if (bestRate(row) > 0)
            ++cleared;
        else
            never.push_back(&row);
    }
    md << "## Summary\n\n"
       << "- Levels: " << rows.size() << "; cleared by some strategy on some seed: " << cleared
       << "; by none: " << never.size() << ".\n";
    // The mean is taken over levels, so each level weighs the same.
    for (const auto& s : strategies) {
        double sum = 0;
        int n = 0;
        for (const auto& st : stats) {
            if (st.strategy.name != s.name) continue;
            sum += st.clearRate();
            ++n;
        }
        md << "- Mean clear rate, " << s.name << ": " << percent(n ? sum / n : 0) << ".\n";
    }
    md << "\n";

    // Sorts pointers instead of the rows, so the full table further down keeps the order of the
    // levels.
    std::vector<const std::vector<const LevelStats*>*> order;
    for (const auto& row : rows) order.push_back(&row);
    // Equal rates: the level whose wins spend more of its pieces is the harder one.
    auto spent = [&reference](const std::vector<const LevelStats*>& row) {
        const LevelStats& s = reference(row);
        // The share of the budget a win takes: a mean of 30 pieces out of 40 is 0.75. A level
        // without a win counts as 1.0, as if it took the whole budget.
        return s.wins() ? s.meanPiecesWon() / std::max(1, s.level->pieceBudget) : 1.0;
    };
    // The lowest best rate comes first, and levels equal in both measures keep their order.
    std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) {
        if (bestRate(*a) != bestRate(*b)) return bestRate(*a) < bestRate(*b);
        return spent(*a) > spent(*b);
    });
    auto list = [&](const char* title, auto begin, auto end) {
        md << "### " << title << "\n\n";
        for (auto it = begin; it != end; ++it) {
            const auto& row = **it;
            // The rate is the best of any strategy but the pieces are the reference strategy's. A
            // level won only with items therefore shows a rate above zero beside "0.0" pieces.
            md << "- " << row.front()->level->label() << " (" << row.front()->level->name
               << "): " << percent(bestRate(row)) << ", " << fixed1(reference(row).meanPiecesWon())
               << " of " << row.front()->level->pieceBudget << " pieces\n";
        }
        md << "\n";
    };
    // With fewer than ten levels the two lists overlap: of 7 levels, 3 appear in both.
    const size_t five = std::min<size_t>(5, order.size());
    list("Hardest", order.begin(), order.begin() + static_cast<std::ptrdiff_t>(five));
    // Reading the same order backwards puts the easiest level first.
    list("Easiest", order.rbegin(), order.rbegin() + static_cast<std::ptrdiff_t>(five));
    md << "### Cleared by no strategy\n\n";
    if (never.empty()) md << "None.\n";
    for (const auto* row : never) {
        const std::string open = reference(*row).usualOpenTarget();
        md << "- " << row->front()->level->label() << " (" << row->front()->level->name << ")"
           << (open.empty() ? "" : ": " + open + " stays open") << "\n";
    }
    md << "\n## Every level\n\n| Level | Name | Pieces allowed |";
    // Each strategy takes two columns; the separator line and the cells of each row below must
    // keep the same count.
    for (const auto& s : strategies) md << " " << s.name << " | " << s.name << " pieces |";
    md << " Score (search, min / median / max) | Usually open |\n|---|---|---|";
    for (size_t i = 0; i < strategies.size(); ++i) md << "---|---|";
    md << "---|---|\n";
    for (const auto& row : rows) {
        const BotLevel& l = *row.front()->level;
        md << "| " << l.label() << " | " << l.name << " | " << l.pieceBudget
           << (l.timed       ? " (clock)"
               : l.unlimited ? " (no limit)"
                             : "")
           << " |";
        for (const auto* s : row) {
            // A dash tells "no win" apart from a mean, which would read 0.0 here.
            md << " " << percent(s->clearRate()) << " | "
               << (s->wins() ? fixed1(s->meanPiecesWon()) : std::string("-")) << " |";
        }
        const LevelStats& last = reference(row);
        md << " " << last.minScore() << " / " << last.medianScore() << " / " << last.maxScore()
           << " | " << (last.usualOpenTarget().empty() ? "-" : last.usualOpenTarget()) << " |\n";
    }
    return md.str();
}

std::string balanceCsv(const std::vector<LevelStats>& stats) {
    std::ostringstream csv;
    csv << "mode,level,name,strategy,rounds,wins,clear_rate,mean_pieces_won,pieces_allowed,"
           "min_score,median_score,max_score,usually_open\n";
    for (const auto& s : stats) {
        const BotLevel& l = *s.level;
        // One line per level and strategy, with clear_rate in percent: a rate of 0.85 is written
        // as 85.0.
        csv << (l.kind == LevelKind::Campaign ? "campaign" : "puzzle") << "," << l.id << ","
            << csvField(l.name) << "," << s.strategy.name << "," << s.results.size() << ","
            << s.wins() << "," << fixed1(100 * s.clearRate()) << "," << fixed1(s.meanPiecesWon())
            << "," << l.pieceBudget << "," << s.minScore() << "," << s.medianScore() << ","
            << s.maxScore() << "," << csvField(s.usualOpenTarget()) << "\n";
    }
    return csv.str();
}

// All seeds are tried at one width before the next, so a cheap narrow win on a later seed comes
// before a wide search on the first. The items are taken as given; the level is not asked whether
// it has an item bar. Without seeds the result is a default Attempt with seed 0 and beam 0.
Attempt solveWidening(const BotLevel& level, const std::vector<uint32_t>& seeds,
                      const ItemCounts& items, int beam) {
    std::vector<int> beams(std::begin(kWideningBeams), std::end(kWideningBeams));
    if (beam > 0) beams = {beam};
    Attempt last;
    for (int width : beams) {
        for (uint32_t seed : seeds) {
            SolveOptions options;
            options.beam = width;
            last = {solve(level, seed, options), seed, width};
            if (last.result.won) return last;
            // Without items a second search would only repeat the first.
            if (totalItems(items) == 0) continue;
            options.items = items;
            last = {solve(level, seed, options), seed, width};
            if (last.result.won) return last;
        }
    }
    return last;
}

// `seedsOf` and `itemsOf` are called from the worker threads, possibly at the same time, so they
// must bear concurrent calls.
std::vector<Attempt> solveEach(const std::vector<const BotLevel*>& levels,
                               const std::function<std::vector<uint32_t>(const BotLevel&)>& seedsOf,
                               const std::function<ItemCounts(const BotLevel&)>& itemsOf,
                               unsigned threads) {
    std::vector<Attempt> out(levels.size());
    runJobs(levels.size(), threads, [&](size_t i) {
        out[i] = solveWidening(*levels[i], seedsOf(*levels[i]), itemsOf(*levels[i]));
    });
    return out;
}

// The seed is part of the line because the moves belong to the round that seed starts.
std::string solutionLine(const BotLevel& level, const Attempt& attempt) {
    return level.label() + " seed " + std::to_string(attempt.seed) + " moves " +
           attempt.result.moves;
}

}  // namespace bot
