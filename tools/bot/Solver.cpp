/*
 * Searches for a winning move list with a beam of whole rounds. For each piece, every kept round
 * is copied once per place the piece or an affordable item can reach, and the copies are dropped
 * and settled. Each result is rated against the starting round, repeats are removed by hash, and
 * the best go on to the next piece. The search ends at the first completed mission, when the piece
 * budget is spent or when no round can go on.
 */
#include "tools/bot/Solver.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>

namespace bot {

namespace {

// The goals that are rated and reported as open, in this order. Turns, time and the highest kind
// are left out, so they never count as progress.
constexpr int kGoalTypes[] = {kTargetScore,     kTargetCombo,      kTargetCreateKind,
                              kTargetReachKind, kTargetStonesLeft, kTargetKindLeft,
                              kTargetUseKind};

// Where the piece hangs, whatever the order of its stones: enough to tell two placements apart
// before the drop.
uint64_t pieceKey(const board::Round::Piece& piece) {
    uint64_t cells[4] = {0, 0, 0, 0};
    size_t n = 0;
    for (const auto& s : piece) {
        if (n == 4) break;
        // Column 3, row 10 becomes 3 * 16 + 10 = 58, which stays unique while rows are below 16. A
        // hidden stone has no usable place and gets 255.
        const uint64_t at = s.visible ? static_cast<uint64_t>(s.column * 16 + s.row) : 255;
        cells[n++] = at << 8 | static_cast<uint64_t>(s.type);
    }
    // Sorting removes the order of the stones, so a pair of two equal stones turned end for end
    // gives the same key.
    std::sort(cells, cells + n);
    uint64_t key = n;
    for (size_t i = 0; i < n; ++i) key = key * 1315423911u + cells[i];
    return key;
}

// Hashes the board cell by cell in a fixed order, then the score and the top type, so equal boards
// with different scores stay apart.
uint64_t roundKey(const board::Round& r) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const auto& row : r.matrix()) {
        // The lowest bit marks a gem: a stored value of 5 gives 10 for a stone and 11 for a gem.
        for (const auto& s : row) mix(static_cast<uint64_t>(s.stored() * 2 + (s.isGem ? 1 : 0)));
    }
    mix(static_cast<uint64_t>(r.getScore()));
    mix(static_cast<uint64_t>(r.topType()));
    return h;
}

// Moves the piece one column; false when the edge refused it.
bool shift(board::Round& r, kMoveType move) {
    return !r.moveTwoStone(move).empty();
}

// What an item spent takes off a round's rating (about a group's worth of progress): of the
// rounds that have spent items, one that spent fewer keeps more for later and ranks higher.
constexpr double kItemCost = 40.0;

// The item comes first, then turns, shifts and the drop, the order in which the probes are moved.
// One turn and offset -2 give "T,L,L,D"; item 3 and offset 1 give "I3,R,D".
std::string joinMoves(int turns, int offset, int item = 0) {
    std::string out;
    if (item > 0) out += "I" + std::to_string(item) + ",";
    for (int i = 0; i < turns; ++i) out += "T,";
    for (int i = 0; i < std::abs(offset); ++i) out += offset < 0 ? "L," : "R,";
    return out + "D";
}

// How far one goal has come, from 0 to 1, measured from `start` where the goal is to remove
// stones.
double goalProgress(int type, const board::Round& r, const board::Round& start) {
    const board::LevelTargets& t = r.targets();
    if (t.targetRemaining(type) == 0) return 1.0;
    const int n = t.targetNumber(type), v = std::max(1, t.targetValue(type));
    switch (type) {
        case kTargetScore:
            return std::min(1.0, r.getScore() / static_cast<double>(v));
        case kTargetReachKind:
            // The cap of 0.95 keeps an unmet goal below a finished one. A top type of 6 towards 8
            // gives 0.75.
            return std::min(0.95, r.topType() / static_cast<double>(std::max(1, n)));
        case kTargetStonesLeft: {
            const int from = start.stoneCount(), now = r.stoneCount();
            // A start already within the limit leaves no distance to measure, so the goal is
            // either kept or not.
            if (from <= v) return now <= v ? 1.0 : 0.0;
            // From 30 stones down to a limit of 10, a board of 20 is at 10 / 20 = 0.5. A board
            // that has grown is held at 0.
            return std::clamp((from - now) / static_cast<double>(from - v), 0.0, 0.95);
        }
        case kTargetKindLeft: {
            const int from = std::max(1, start.countOfType(n));
            // With 8 stones of the kind at the start and 2 now, this gives 0.75.
            return std::clamp(1.0 - r.countOfType(n) / static_cast<double>(from), 0.0, 0.95);
        }
        default: {
            const int left = t.targetRemaining(type);
            // What is done out of the goal's value: 2 left of 5 gives 0.6.
            return std::clamp((v - left) / static_cast<double>(v), 0.0, 1.0);
        }
    }
}

}  // namespace

// LevelStats::usualOpenTarget cuts the line at its first colon, so these names must not contain
// one.
const char* targetName(int type) {
    switch (type) {
        case kTargetScore:
            return "score";
        case kTargetCombo:
            return "combo";
        case kTargetCreateKind:
            return "make kind";
        case kTargetReachKind:
            return "reach kind";
        case kTargetStonesLeft:
            return "stones left";
        case kTargetTurns:
            return "turns";
        case kTargetKindLeft:
            return "clear kind";
        case kTargetTopKind:
            return "highest kind";
        case kTargetUseKind:
            return "use kind";
        case kTargetTime:
            return "time";
        default:
            return "target";
    }
}

namespace {
// Every column `probe`'s piece reaches with `turns` turns made, once per position of its
// stones across all calls sharing `seen`.
void walkColumns(board::Round& probe, int turns, int item, std::unordered_set<uint64_t>& seen,
                 std::vector<Placement>& out) {
    // Walk to the left edge, then right to the other edge, keeping each new position.
    int offset = 0;
    auto keep = [&] {
        if (!seen.insert(pieceKey(probe.controlStones())).second) return;
        // Stores a copy of the probe with the piece still hanging; dropAll lets it fall later,
        // while the probe walks on.
        out.push_back(Placement{joinMoves(turns, offset, item), probe});
    };
    keep();
    while (shift(probe, kMoveLeft)) {
        --offset;
        keep();
    }
    // `offset` is the net distance from the start, so a place one column right of it is written
    // "R", without the detour to the left edge.
    while (shift(probe, kMoveRight)) {
        ++offset;
        keep();  // the columns passed on the way left are known already
    }
}

// Settles each copy after its drop, so ratings and hashes see a board at rest. `evaluated` may be
// null; otherwise the number of drops is added to it.
void dropAll(std::vector<Placement>& out, uint64_t* evaluated) {
    for (auto& p : out) {
        p.after.moveDownStone();
        p.after.settle();
        p.after.clearEvents();
    }
    if (evaluated) *evaluated += out.size();
}
}  // namespace

// After useGem the gem hangs in place of the piece and is walked along the columns in the same
// way. The result is empty for an id out of range or when the round allows no gem now.
std::vector<Placement> gemPlacementsOf(const board::Round& round, int item, uint64_t* evaluated) {
    std::vector<Placement> out;
    if (item < 1 || item > board::Round::kGemKinds || !round.canUseGem()) return out;
    board::Round probe = round;
    probe.useGem(item);
    probe.clearEvents();
    std::unordered_set<uint64_t> seen;
    walkColumns(probe, 0, item, seen, out);  // a gem does not turn
    dropAll(out, evaluated);
    return out;
}

std::vector<Placement> placementsOf(const board::Round& round, uint64_t* evaluated) {
    std::vector<Placement> out;
    const auto& piece = round.controlStones();
    // A round without a piece, or one that is over or still busy, yields nothing, so its branch
    // ends in solve unless an item can be placed.
    if (piece.empty() || round.isRoundOver() || round.isBusy()) return out;
    // A pair has four turns, a block two; every turn is tried at every column it reaches.
    const int turns = piece.size() == 2 ? 4 : piece.size() == 4 ? 2 : 1;
    std::unordered_set<uint64_t> seen;
    for (int t = 0; t < turns; ++t) {
        // Each turn starts from a fresh copy, because walkColumns leaves its probe at the right
        // edge.
        board::Round probe = round;
        probe.clearEvents();
        for (int i = 0; i < t; ++i) probe.swapStone();
        walkColumns(probe, t, 0, seen, out);
    }
    dropAll(out, evaluated);
    return out;
}

// A finished round gets a value far beyond what the sums below reach. Any other gets up to 1000
// for its goals, adjusted by the shape of the board.
double rateRound(const board::Round& r, const board::Round& start) {
    if (auto o = r.outcome()) {
        if (*o == board::RoundOutcome::MissionComplete) return 1e9;
        return -1e9;
    }
    double goals = 0;
    int count = 0;
    for (int type : kGoalTypes) {
        if (!r.targets().has(type)) continue;
        goals += goalProgress(type, r, start);
        ++count;
    }
    // The mean keeps levels with one goal and with several on one scale: goals at 0.5 and 1.0 give
    // 750.
    double value = count ? 1000.0 * goals / count : 0.0;
    // A low, even board with neighbours of one kind keeps the round going and groups coming.
    int heightPenalty = 0, neighbours = 0;
    for (int c = 0; c < board::Round::columns; ++c) {
        const int h = r.getLastRowOfCollumn(c) + 1;
        // Squaring punishes towers: one column of height 6 adds 36, two of height 3 add 18
        // together.
        heightPenalty += h * h;
    }
    for (int row = 0; row < board::Round::rows; ++row) {
        for (int c = 0; c < board::Round::columns; ++c) {
            const auto& s = r.at(row, c);
            if (s.empty() || s.isGem) continue;
            // Looks only one column and one row onward, so a touching pair counts once. At the
            // last column and row this relies on `at` answering for the position just outside.
            if (r.at(row, c + 1).type == s.type && !r.at(row, c + 1).isGem) ++neighbours;
            if (r.at(row + 1, c).type == s.type && !r.at(row + 1, c).isGem) ++neighbours;
        }
    }
    value += 4.0 * neighbours - 1.5 * heightPenalty - 2.0 * r.stoneCount();
    value += 0.05 * r.getScore() + 8.0 * r.topType();
    return value;
}

SolveResult solve(const BotLevel& level, uint32_t seed, const SolveOptions& options) {
    SolveResult result;
    const board::Round start = level.startRound(seed);
    struct Node {
        board::Round round;
        std::string moves;
        double rating = 0;
        ItemCounts items{};  // still to spend
        int used = 0;
    };
    std::vector<Node> beam{Node{start, {}, 0, options.items, 0}};
    // A positive maxPieces replaces the level's own budget.
    const int maxPieces = options.maxPieces > 0 ? options.maxPieces : level.pieceBudget;
    const size_t width = static_cast<size_t>(std::max(1, options.beam));
    // Starting from the opening round gives the result something to report even if no piece can be
    // placed.
    Node best = beam.front();
    best.rating = rateRound(start, start);
    auto better = [](const Node& a, const Node& b) { return a.rating > b.rating; };
    // The rounds that have spent an item stay in a beam of their own, so they never push out
    // the rounds of the search without items, which goes on as if there were none.
    const size_t widths[2] = {width,
                              totalItems(options.items) > 0 ? std::max<size_t>(1, width / 4) : 0};
    auto keepBest = [&better](std::vector<Node>& nodes, size_t keep) {
        if (nodes.size() <= keep) return;
        // Splits off the best `keep` rounds without sorting them, which is enough while more are
        // still coming.
        std::nth_element(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(keep),
                         nodes.end(), better);
        nodes.resize(keep);
    };
    for (int piece = 0; piece < maxPieces && !beam.empty(); ++piece) {
        std::vector<Node> next[2];
        // Shared by all rounds of this piece and renewed for the next, so two branches that meet
        // on one board go on only once.
        std::unordered_set<uint64_t> seen;
        for (const Node& node : beam) {
            std::vector<Placement> places = placementsOf(node.round, &result.evaluated);
            // Places from this index on spend an item; the loop below tells them apart by position
            // alone.
            const size_t plain = places.size();
            for (int id = 1; id <= board::Round::kGemKinds; ++id) {
                if (node.items[static_cast<size_t>(id)] <= 0) continue;
                auto gems = gemPlacementsOf(node.round, id, &result.evaluated);
                std::move(gems.begin(), gems.end(), std::back_inserter(places));
            }
            for (size_t i = 0; i < places.size(); ++i) {
                Placement& p = places[i];
                Node child{std::move(p.after),
                           node.moves.empty() ? p.moves : node.moves + "," + p.moves, 0, node.items,
                           node.used};
                if (i >= plain) {
                    // Item moves start like "I3,R,D"; stoi reads from the second character and
                    // stops at the comma, giving 3.
                    --child.items[static_cast<size_t>(std::stoi(p.moves.substr(1)))];
                    ++child.used;
                }
                // The first completion found ends the search, without comparing scores. Beams
                // advance one piece at a time, so no shorter win was found before it.
                if (child.round.outcome() == board::RoundOutcome::MissionComplete) {
                    result.won = true;
                    result.moves = child.moves;
                    result.pieces = piece + 1;
                    result.score = child.round.getScore();
                    result.itemsUsed = child.used;
                    return result;
                }
                // A round that is over without completing the mission is lost and cannot go on.
                if (child.round.isRoundOver()) continue;
                child.rating = rateRound(child.round, start) - kItemCost * child.used;
                // The number of items spent is part of the key, so a board reached with fewer
                // items is not hidden by the same board reached with more. Among equals the first
                // one stays.
                if (!seen.insert(roundKey(child.round) * 31 + static_cast<uint64_t>(child.used))
                         .second)
                    continue;
                next[child.used > 0 ? 1 : 0].push_back(std::move(child));
            }
            // Only the best `width` can stay: the rest go now, so a wide beam holds two
            // beams of rounds at most.
            for (int g = 0; g < 2; ++g) {
                // With a width of 128, the list is cut back to 128 once it holds 256. Without
                // items the second width is 0 and its list is empty, so nothing happens.
                if (next[g].size() >= 2 * widths[g]) keepBest(next[g], widths[g]);
            }
        }
        beam.clear();
        for (int g = 0; g < 2; ++g) {
            const size_t keep = std::min(widths[g], next[g].size());
            std::partial_sort(next[g].begin(), next[g].begin() + static_cast<std::ptrdiff_t>(keep),
                              next[g].end(), better);
            next[g].resize(keep);
            // The beam is empty for the first group, so `best` moves to this piece's best round
            // without items even if an earlier one rated higher. The item group replaces it only
            // when better or when no other round is left. The copy is made before the rounds are
            // moved into the beam.
            if (!next[g].empty() && (beam.empty() || better(next[g].front(), best)))
                best = next[g].front();
            std::move(next[g].begin(), next[g].end(), std::back_inserter(beam));
        }
        // When every round died on this piece, the count and `best` both stay at the last piece
        // that left one alive.
        if (!beam.empty()) result.pieces = piece + 1;
    }
    result.moves = best.moves;
    result.itemsUsed = best.used;
    result.score = best.round.getScore();
    const board::LevelTargets& t = best.round.targets();
    for (int type : kGoalTypes) {
        const int left = t.targetRemaining(type);
        if (left <= 0) continue;
        std::string line = targetName(type);
        // A goal for a kind names it, as in "make kind 7: 2 left of 5"; the score reads "score:
        // 900 of 1000".
        if (t.targetNumber(type) > 0) line += " " + std::to_string(t.targetNumber(type));
        if (type == kTargetScore) {
            line += ": " + std::to_string(best.round.getScore()) + " of " +
                    std::to_string(t.targetValue(type));
        } else {
            line += ": " + std::to_string(left) + " left of " + std::to_string(t.targetValue(type));
        }
        result.openTargets.push_back(line);
    }
    return result;
}

}  // namespace bot
