/*
 * Checks how level targets count, get their finish mark and decide a level, first on a bare
 * LevelTargets and then inside a Round. The first half feeds hand-made reports to
 * checkFinishTarget and reads back what remains, the mark and the verdict of checkFinishAllTarget.
 * The second half builds a round with levelRound, lays a board, drops a piece and searches the
 * events that come back. The Round passed from helper to helper is the only state they share, and
 * a board must be laid before the piece is dropped on it. The cases are mostly tables, named
 * through SCOPED_TRACE.
 */
#include "board/LevelTargets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/Round.h"
#include "board/StoredBoard.h"
#include "tests/board/RoundEventsOf.h"

using board::KindGrid;
using board::LevelTarget;
using board::LevelTargets;
using board::Round;
using board::RoundEvent;
using board::RoundEvents;
using board::RoundOutcome;
using board::RoundSetup;
using board::StoneState;
using board::TargetsState;

namespace {

using roundtest::eventsOf;
using roundtest::indicesOf;
using roundtest::settleKeepingEvents;

using Rows = std::vector<std::string>;
using Reports = std::vector<std::pair<int, int>>;  // (type, value)

// Rows written top first, '.' empty, 1-9 the kinds.
void layBoard(Round& round, const Rows& kinds) {
    // Emptying the grid first lets a test lay several boards on one round without stones of the
    // last one showing through.
    round.loadMatrix();
    // Text row i goes to board row top - i. With {"133...", "122..."} top is 1, so "133..." lands
    // on row 1 and "122..." on row 0, the bottom.
    const int top = static_cast<int>(kinds.size()) - 1;
    for (int i = 0; i <= top; ++i) {
        // Both bounds are needed: a short string leaves the rest of its row empty, and characters
        // beyond the board's width are ignored.
        for (int c = 0; c < Round::columns && c < static_cast<int>(kinds[i].size()); ++c) {
            const char ch = kinds[i][c];
            if (ch >= '1' && ch <= '9') round.setStone(top - i, c, StoneState{.type = ch - '0'});
        }
    }
}

// Deals the piece (at columns 2 and 3), moves it, drops it and settles; every event kept.
RoundEvents drop(Round& round, const std::vector<int>& kinds, const std::string& moves = "") {
    round.dealPiece(kinds);
    // 'L' moves one column to the left and any other character one to the right, so "LL" brings
    // the pair from columns 2 and 3 to 0 and 1.
    for (char m : moves) round.moveTwoStone(m == 'L' ? kMoveLeft : kMoveRight);
    // The events of the drop are kept and those of the settling are appended, so positions in the
    // result follow the order in which things happened. Tests that compare indices depend on this.
    RoundEvents all = round.moveDownStone();
    const RoundEvents rest = settleKeepingEvents(round);
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// Lists the types in the order in which their marks came, so an empty result means that nothing
// was finished by these events.
std::vector<int> finishedTypes(const RoundEvents& events) {
    std::vector<int> out;
    for (const auto& f : eventsOf<board::TargetFinished>(events)) out.push_back(f.type);
    return out;
}

// Nothing is returned while the round goes on, which lets a test compare with std::nullopt. A
// round may end once only, so a second RoundEnded fails here even if its outcome is the same.
std::optional<RoundOutcome> outcomeOf(const RoundEvents& events) {
    const auto ended = eventsOf<board::RoundEnded>(events);
    if (ended.empty()) return std::nullopt;
    EXPECT_EQ(ended.size(), 1u);
    return ended.front().outcome;
}

Round levelRound(kGameMode mode, const std::vector<LevelTarget>& targets,
                 RoundEvents* startEvents = nullptr,
                 const board::StoredBoard* startingBoard = nullptr) {
    // The targets go in before start, because the kinds a round begins with can already meet one
    // of them. The events of the start are handed out for the tests that look at this.
    Round round(RoundSetup{.mode = mode, .targets = LevelTargets(targets)});
    const RoundEvents& events = round.start(startingBoard);
    if (startEvents) *startEvents = events;
    return round;
}

// Two stones that never combine, dropped on an emptied board: one plain turn.
RoundEvents plainTurn(Round& round) {
    // The board is emptied on each turn, since three such drops in a row would otherwise stack
    // three 4s in column 2, and they would combine.
    round.loadMatrix();
    return drop(round, {4, 6});
}

// A chain of three groups (1s, then 2s, then 3s: chain counter 1, 2, 3) worth 15, 60 and 135
// points.
RoundEvents chainOfThree(Round& round) {
    layBoard(round, {"133...", "122..."});
    // "LL" puts the 1 on top of the two 1s in column 0. They become a 2 beside the two 2s of the
    // bottom row, and the 3 made from those meets the 3s that fall next to it. The 6 matches
    // nothing.
    return drop(round, {1, 6}, "LL");
}

}  // namespace

// --- the targets on their own

TEST(LevelTargets, EachTypeCountsItsEventsByItsRuleAndMarksItsFinishOnce) {
    struct Case {
        const char* name;
        LevelTarget target;
        std::vector<int> values;     // reported one by one with the target's type
        std::vector<int> remaining;  // after each
        int finishedAt;              // the report that brings the finish mark; -1 for none
    };
    // A score report is the running total, and what remains does not shrink on the way: 4999
    // leaves 5000 open and 5000 brings it to 0. Turns, combos and used kinds go down by one per
    // matching report instead. A clock target is left unchanged by reports and gets no mark.
    const Case cases[] = {
        {"score 5000", {kTargetScore, 0, 5000}, {4999, 5000, 7000}, {5000, 0, 0}, 1},
        // Only the combo size n counts, and never below 0.
        {"combo of 3, twice", {kTargetCombo, 3, 2}, {2, 3, 4, 3, 3}, {2, 1, 1, 0, 0}, 3},
        {"create a 4", {kTargetCreateKind, 4, 1}, {3, 5, 4, 4}, {1, 1, 0, 0}, 2},
        {"reach kind 2", {kTargetReachKind, 2, 1}, {1, 2}, {1, 0}, 1},
        {"three turns", {kTargetTurns, 1, 3}, {1, 1, 1, 1}, {2, 1, 0, 0}, 2},
        {"use two 5s", {kTargetUseKind, 5, 2}, {5, 4, 5}, {1, 1, 0}, 2},
        // Once down to v the target stays met, even when the board fills again.
        {"5 stones left", {kTargetStonesLeft, 0, 5}, {9, 5, 12}, {5, 0, 0}, 1},
        // Asking for an empty board does not make the target met before any count.
        {"no stones left", {kTargetStonesLeft, 0, 0}, {3, 0}, {1, 0}, 1},
        {"90 seconds", {kTargetTime, 0, 90}, {0, 90, 1}, {90, 90, 90}, -1},
    };
    // An empty grid will do, because no case here is a kinds-left target, the type whose count
    // comes from the board.
    const KindGrid noBoard{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelTargets targets({c.target});
        ASSERT_TRUE(targets.has(c.target.type));
        EXPECT_EQ(targets.targetRemaining(c.target.type),
                  c.target.type == kTargetStonesLeft && c.target.value == 0 ? 1 : c.target.value);
        // Events of the other types leave it alone.
        for (int other = kTargetScore; other <= kTargetTime; ++other) {
            // Walks through the type constants as a range, so it relies on their being consecutive
            // from kTargetScore to kTargetTime.
            if (other == c.target.type) continue;
            // The target's own number is sent as the value, so code that matched the value without
            // looking at the type would be caught.
            EXPECT_FALSE(targets.checkFinishTarget(other, c.target.number, noBoard).counted);
        }
        int before = targets.targetRemaining(c.target.type);
        for (size_t i = 0; i < c.values.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "report " << i << ": " << c.values[i]);
            const board::TargetChange change =
                targets.checkFinishTarget(c.target.type, c.values[i], noBoard);
            EXPECT_EQ(targets.targetRemaining(c.target.type), c.remaining[i]);
            // `counted` means that the remaining number changed, not that a report of the right
            // type arrived: a score of 4999 out of 5000 is not counted.
            EXPECT_EQ(change.counted, c.remaining[i] != before);
            EXPECT_EQ(change.remaining, c.remaining[i]);
            // The mark is announced by one report and not repeated: for the score it comes with
            // 5000, and the later 7000 stays silent.
            EXPECT_EQ(change.finished, static_cast<int>(i) == c.finishedAt);
            before = c.remaining[i];
        }
        EXPECT_EQ(targets.isFinishShown(c.target.type), c.finishedAt >= 0);
    }
}

TEST(LevelTargets, TheKindsLeftTargetCountsTheBoardMarksAtItsValueAndIsMetOnlyAtNone) {
    // A board with `threes` stones of kind 3, a gem of kind 3 (not a stone) and other kinds.
    auto boardWith = [](int threes) {
        KindGrid g{};
        // Fills the grid from g[0], six to a row, so 4 gives four 3s in the first row. The other
        // stones sit in row 8, out of their way for the small numbers used here.
        for (int i = 0; i < threes; ++i) g[i / 6][i % 6] = 3;
        g[8][0] = 103;
        g[8][1] = 4;
        g[8][2] = 2;
        return g;
    };
    struct Case {
        int value;
        std::vector<int> threes;     // on the board at each report
        std::vector<int> remaining;  // after each
        int finishedAt;
    };
    const Case cases[] = {
        // The count goes down and up with the board until none is left; then it stays met.
        {0, {3, 2, 4, 0, 2}, {3, 2, 4, 0, 0}, 3},
        // Marked at two or fewer, once, though the count climbs again; met only at none.
        {2, {3, 2, 4, 1, 0, 5}, {3, 2, 4, 1, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = " << c.value);
        LevelTargets targets({{kTargetKindLeft, 3, c.value}});
        // Before a board has been counted the target reports 1 left, whatever its value is.
        // Otherwise a value of 0 would look met at the very start.
        EXPECT_EQ(targets.targetRemaining(kTargetKindLeft), 1);
        EXPECT_EQ(targets.checkFinishAllTarget(), TargetsState::Open);
        for (size_t i = 0; i < c.threes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << c.threes[i] << " left");
            // The reported value is 0 throughout while the expected count varies, which shows that
            // the number is taken from the grid.
            const auto change =
                targets.checkFinishTarget(kTargetKindLeft, 0, boardWith(c.threes[i]));
            EXPECT_EQ(targets.targetRemaining(kTargetKindLeft), c.remaining[i]);
            EXPECT_EQ(change.finished, static_cast<int>(i) == c.finishedAt);
            // Mark and verdict part ways for v = 2: the mark comes at the second report with two
            // left, but the level stays open until the fifth finds none. The last board has five
            // again and the target is still met.
            EXPECT_EQ(targets.checkFinishAllTarget(),
                      c.remaining[i] == 0 ? TargetsState::Won : TargetsState::Open);
        }
    }
}

TEST(LevelTargets, TheVerdictWeighsTheLimitsAgainstTheGoals) {
    struct Case {
        const char* name;
        std::vector<LevelTarget> targets;
        Reports reports;
        TargetsState state;
    };
    // Score and combo are goals, turns and clock are limits. In a combo target the number is the
    // chain size asked for, here 2, and the value is how often it is needed, here once.
    const LevelTarget score{kTargetScore, 0, 100}, combo{kTargetCombo, 2, 1},
        turns{kTargetTurns, 1, 2}, clock{kTargetTime, 0, 90};
    const Case cases[] = {
        {"no targets", {}, {{kTargetScore, 500}, {kTargetTurns, 1}}, TargetsState::Open},
        {"a highest kind alone", {{kTargetTopKind, 9, 0}}, {{kTargetTurns, 1}}, TargetsState::Open},
        {"goal open", {score}, {{kTargetScore, 50}}, TargetsState::Open},
        {"goal met", {score}, {{kTargetScore, 100}}, TargetsState::Won},
        {"one goal of two met", {score, combo}, {{kTargetScore, 100}}, TargetsState::Open},
        {"both goals met",
         {score, combo},
         {{kTargetScore, 100}, {kTargetCombo, 2}},
         TargetsState::Won},
        {"turns left, goal open", {combo, turns}, {{kTargetTurns, 1}}, TargetsState::Open},
        {"turns left, goal met", {combo, turns}, {{kTargetCombo, 2}}, TargetsState::Won},
        {"turns out, goal open",
         {combo, turns},
         {{kTargetTurns, 1}, {kTargetTurns, 1}},
         TargetsState::Failed},
        {"turns out, goal met",
         {combo, turns},
         {{kTargetCombo, 2}, {kTargetTurns, 1}, {kTargetTurns, 1}},
         TargetsState::Won},
        // The clock runs out on the screen, never here.
        {"clock, goal open",
         {score, clock},
         {{kTargetTime, 0}, {kTargetTurns, 1}},
         TargetsState::Open},
        {"clock, goal met", {score, clock}, {{kTargetScore, 100}}, TargetsState::Won},
        // Only limits: nothing to win until the turns are all played.
        {"turns alone, left", {turns}, {{kTargetTurns, 1}}, TargetsState::Open},
        {"turns alone, out", {turns}, {{kTargetTurns, 1}, {kTargetTurns, 1}}, TargetsState::Won},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelTargets targets(c.targets);
        // Reports for a type the level does not have must do no harm, as in the case without
        // targets. No case has a kinds-left target, so an empty board is enough.
        for (const auto& [type, value] : c.reports) targets.checkFinishTarget(type, value, {});
        // The verdict is asked for after all the reports, so a goal that was met outweighs turns
        // that have run out: combo 2 followed by two turns is Won, the two turns alone are Failed.
        EXPECT_EQ(targets.checkFinishAllTarget(), c.state);
    }
}

TEST(LevelTargets, ALevelsTargetArrayKeepsTheFirstOfEachTypeAndSetsTheHighestKindAndTheClock) {
    auto target = [](int type, int number, int value) {
        auto t = engine::makeRef<TargetModel>();
        t->setType(type);
        t->setTargetNumber(number);
        t->setTargetValue(value);
        return t;
    };
    // The array mixes in what a reader of level data has to cope with: a null entry, the unknown
    // type 42, and a second combo and a second highest kind whose numbers differ from the first,
    // so it shows which of them was kept.
    const PuzzlesModel::Targets array = {target(kTargetCombo, 3, 4),
                                         target(kTargetTopKind, 9, 0),
                                         nullptr,
                                         target(kTargetTime, 0, 90),
                                         target(kTargetKindLeft, 5, 3),
                                         target(kTargetCombo, 4, 1),
                                         target(kTargetTopKind, 6, 0),
                                         target(42, 1, 1)};
    LevelTargets targets = LevelTargets::fromModels(array);
    EXPECT_EQ(targets.targetNumber(kTargetCombo), 3);
    EXPECT_EQ(targets.targetRemaining(kTargetCombo), 4);
    EXPECT_FALSE(targets.checkFinishTarget(kTargetCombo, 4, {}).counted);  // the second is not
    // The highest kind is a setting of the round and not something to count, so it can be read
    // through topKind while `has` denies it.
    EXPECT_EQ(targets.topKind(), 9);
    EXPECT_FALSE(targets.has(kTargetTopKind));
    EXPECT_EQ(targets.timeLimit(), 90);
    EXPECT_EQ(targets.targetRemaining(kTargetTime), 90);
    // What remains and the value are separate here: 1 stands for "not counted yet", while the 3 is
    // the number at which the mark will come.
    EXPECT_EQ(targets.targetRemaining(kTargetKindLeft), 1);
    EXPECT_EQ(targets.targetValue(kTargetKindLeft), 3);
    EXPECT_FALSE(targets.has(42));
    // -1 tells a target the level does not have from one that is met, which gives 0.
    EXPECT_EQ(targets.targetRemaining(kTargetScore), -1);
    EXPECT_TRUE(LevelTargets::fromModels({}).empty());
    EXPECT_EQ(LevelTargets::fromModels({}).timeLimit(), 0);
}

// --- the targets in a round

TEST(LevelRound, AScoreTargetIsWonAtTheChainEndAfterTheScoreIsReachedNotMidChain) {
    struct Case {
        kGameMode mode;
        std::vector<LevelTarget> targets;
        bool won;
    };
    const std::vector<LevelTarget> score5000 = {{kTargetScore, 0, 5000}};
    const Case cases[] = {
        {kGameModeCampaign, score5000, true},
        {kGameModePuzzle, score5000, true},
        // Outside the levels nothing counts; a level without targets is never won by them.
        {kGameModeSingle, score5000, false},
        {kGameModeEndless, score5000, false},
        {kGameModeCampaign, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << ", " << c.targets.size() << " targets");
        Round round = levelRound(c.mode, c.targets);
        // Ten points short of the goal, so the first group's 15 already pass it at 5005 and two
        // more groups follow. This is what separates the moment of the mark from the moment of
        // winning.
        round.setScore(4990);
        const RoundEvents events = chainOfThree(round);
        ASSERT_EQ(round.getScore(), 4990 + 15 + 60 + 135);
        if (!c.won) {
            EXPECT_FALSE(round.isRoundOver());
            // The score rises in these cases too, as checked above, but it must not reach the
            // targets at all.
            EXPECT_TRUE(eventsOf<board::TargetCounted>(events).empty());
            EXPECT_TRUE(finishedTypes(events).empty());
            EXPECT_FALSE(outcomeOf(events));
            continue;
        }
        // 5005 after the first group: marked at once, but the chain plays on to its end.
        const auto finished = indicesOf<board::TargetFinished>(events);
        const auto groups = indicesOf<board::GroupCombined>(events);
        const auto chainEnd = indicesOf<board::ChainEnded>(events);
        const auto ended = indicesOf<board::RoundEnded>(events);
        ASSERT_EQ(finished.size(), 1u);
        ASSERT_EQ(groups.size(), 3u);
        ASSERT_EQ(chainEnd.size(), 1u);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(std::get<board::TargetFinished>(events[finished[0]]).type, kTargetScore);
        EXPECT_LT(groups[0], finished[0]);
        EXPECT_LT(finished[0], groups[1]);
        EXPECT_LT(chainEnd[0], ended[0]);
        EXPECT_EQ(outcomeOf(events), RoundOutcome::MissionComplete);
        EXPECT_TRUE(round.isRoundOver());
        EXPECT_EQ(round.targets().targetRemaining(kTargetScore), 0);
    }
}

TEST(LevelRound, ATurnLimitOfTenWithAComboTargetIsDecidedAtTheEndOfTheTenthPiece) {
    struct Case {
        int comboOn;  // the piece that makes a chain of two; 0 for none
        int endsOn;
        RoundOutcome outcome;
    };
    const Case cases[] = {
        {0, 10, RoundOutcome::MissionFailed},
        {10, 10, RoundOutcome::MissionComplete},  // met on the last turn still counts
        {4, 4, RoundOutcome::MissionComplete},    // no need to wait for the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "combo on piece " << c.comboOn);
        // The chain used here reaches 2 and then 3, but the target counts chains of exactly 2, so
        // one such piece meets it once.
        Round round = levelRound(kGameModeCampaign, {{kTargetCombo, 2, 1}, {kTargetTurns, 1, 10}});
        for (int piece = 1; piece <= c.endsOn; ++piece) {
            SCOPED_TRACE(testing::Message() << "piece " << piece);
            // Checked before each piece, so a round that ended too early is reported at the piece
            // where it happened.
            ASSERT_FALSE(round.isRoundOver());
            RoundEvents events;
            if (piece == c.comboOn) {
                round.loadMatrix();
                events = chainOfThree(round);
                // On piece 10 both marks come in the same events, the combo's and that of the
                // used-up turns. The combo must be first, or the goal would come too late for the
                // last turn.
                EXPECT_EQ(finishedTypes(events).front(), kTargetCombo);
            } else {
                events = plainTurn(round);
            }
            EXPECT_EQ(round.targets().targetRemaining(kTargetTurns), 10 - piece);
            const auto counted = eventsOf<board::TargetCounted>(events);
            ASSERT_FALSE(counted.empty());
            // The turn is the last thing counted for a piece, after whatever its chain brought.
            // That order is what lets a goal met on the final piece still win.
            EXPECT_EQ(counted.back().type, kTargetTurns);
            EXPECT_EQ(counted.back().remaining, 10 - piece);
            EXPECT_EQ(outcomeOf(events),
                      piece == c.endsOn ? std::optional(c.outcome) : std::nullopt);
        }
        EXPECT_TRUE(round.isRoundOver());
    }
}

TEST(LevelRound, TheKindsTheRoundStartsWithCountForAReachKindTarget) {
    struct Case {
        int kind;
        board::StoredBoard::Rows startingBoard;  // top row first
        bool metAtStart;
    };
    // 104 is a locked stone of kind 4, so the ladder reaches 4 on that board: a target of kind 3
    // is met although no 3 was laid, and a target of kind 5 is not.
    const Case cases[] = {
        {2, {}, true},  // the ladder starts at 2
        {3, {}, false},      {3, {{3, 1}}, true},
        {3, {{104}}, true},  // every rung up to the board's largest kind, locked or not
        {5, {{104}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << ", board of " << c.startingBoard.size() << " rows");
        std::string error;
        // An empty list is converted as well, but the round is then given a null pointer, so those
        // cases start without a stored board.
        const auto stored = board::StoredBoard::fromRows(c.startingBoard, error);
        ASSERT_TRUE(stored) << error;
        RoundEvents startEvents;
        Round round = levelRound(kGameModePuzzle, {{kTargetReachKind, c.kind, 1}}, &startEvents,
                                 c.startingBoard.empty() ? nullptr : &*stored);
        EXPECT_EQ(round.targets().targetRemaining(kTargetReachKind), c.metAtStart ? 0 : 1);
        EXPECT_EQ(finishedTypes(startEvents),
                  c.metAtStart ? std::vector<int>{kTargetReachKind} : std::vector<int>{});
        // The level is decided at the first chain end, not while the screen is built.
        EXPECT_FALSE(round.isRoundOver());
        // Moved two columns to the right, the 6 and the 7 land in columns 4 and 5, away from the
        // stones laid above, and combine with nothing. The drop serves only to bring about a first
        // chain end.
        const RoundEvents first = drop(round, {6, 7}, "RR");
        EXPECT_EQ(outcomeOf(first),
                  c.metAtStart ? std::optional(RoundOutcome::MissionComplete) : std::nullopt);
    }
}

TEST(LevelRound, AKindsLeftTargetIsMarkedAtItsValueButMetOnlyWhenNoneAreLeft) {
    // The board at each chain end: three, two, then no 3s (the piece never combines).
    const std::vector<Rows> boards = {{"3.3.3."}, {"3...3."}, {"5....."}};
    struct Case {
        int value;
        std::vector<bool> marked;  // at each chain end
    };
    const Case cases[] = {
        {0, {false, false, true}},
        {2, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = " << c.value);
        Round round = levelRound(kGameModeCampaign, {{kTargetKindLeft, 3, c.value}});
        for (size_t i = 0; i < boards.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "board " << i);
            // The board is replaced between drops while the round and its targets go on, so the
            // count falls from three to two to none without a group being formed.
            layBoard(round, boards[i]);
            const RoundEvents events = drop(round, {4, 6});
            const int left = round.countOfType(3);
            EXPECT_EQ(round.targets().targetRemaining(kTargetKindLeft), left);
            // With v = 2 the mark comes on the second board, and the third must not bring it again
            // although none are left. With v = 0 it comes on the third, together with the win.
            EXPECT_EQ(finishedTypes(events),
                      c.marked[i] ? std::vector<int>{kTargetKindLeft} : std::vector<int>{});
            EXPECT_EQ(outcomeOf(events),
                      left == 0 ? std::optional(RoundOutcome::MissionComplete) : std::nullopt);
        }
    }
}

TEST(LevelRound, AHighestKindTargetOfNineMakesKindNineGroupsClearWithoutANewStone) {
    struct Case {
        kGameMode mode;
        std::vector<LevelTarget> targets;
        int maxType;
    };
    // 99999 points are out of reach for a single drop, so no round here can end by winning and the
    // last check of each case holds.
    const std::vector<LevelTarget> topNine = {{kTargetTopKind, 9, 0}, {kTargetScore, 0, 99999}};
    const Case cases[] = {
        {kGameModeCampaign, topNine, 9},
        {kGameModePuzzle, topNine, 9},
        {kGameModeCampaign, {{kTargetScore, 0, 99999}}, 12},
        {kGameModeSingle, topNine, 12},  // a level's targets shape only its own rounds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << ", " << c.targets.size() << " targets");
        Round round = levelRound(c.mode, c.targets);
        EXPECT_EQ(round.maxType(), c.maxType);
        layBoard(round, {"99...."});
        // The 9 falls in column 2 beside the two on the board and completes a group, while the 4
        // lands alone in column 3.
        const RoundEvents events = drop(round, {9, 4});
        const auto made = eventsOf<board::StoneMade>(events);
        // A group of the highest kind has nothing to turn into: its three stones go and just the 4
        // is left. With a highest kind of 12 the same group makes a 10.
        if (c.maxType == 9) {
            EXPECT_TRUE(made.empty());
            EXPECT_EQ(round.stoneCount(), 1);  // the piece's 4
        } else {
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].type, 10);
        }
        EXPECT_FALSE(round.isRoundOver());
    }
}

TEST(LevelRound, NothingCountsOnceTheRoundIsOver) {
    Round round = levelRound(kGameModeCampaign, {{kTargetCombo, 2, 1}, {kTargetTurns, 1, 10}});
    layBoard(round, {"133...", "122..."});
    // The piece is played by hand as in chainOfThree, because drop would settle the board to the
    // end and leave no chance to stop in the middle of the chain.
    round.dealPiece({1, 6});
    round.moveTwoStone(kMoveLeft);
    round.moveTwoStone(kMoveLeft);
    round.moveDownStone();
    // Stops right after the first group. The guard of 20 steps turns a chain that never starts
    // into a failed assertion below instead of an endless loop.
    for (int guard = 0; guard < 20 && round.chainCount() == 0; ++guard) round.advance();
    ASSERT_EQ(round.chainCount(), 1);
    round.endRound(RoundOutcome::GameOver);  // the clock ran out mid-chain
    // The chain plays out and still reports its combos of 2 and 3, but the result stands.
    const RoundEvents events = settleKeepingEvents(round);
    // The group of 1s was formed before the round ended, so the 2s and the 3s are the two that
    // remain.
    EXPECT_EQ(eventsOf<board::GroupCombined>(events).size(), 2u);
    // Reporting and counting are separate steps: the chain still announces its combos, but a
    // finished round no longer passes them on to its targets.
    EXPECT_FALSE(eventsOf<board::TargetReported>(events).empty());
    EXPECT_TRUE(eventsOf<board::TargetCounted>(events).empty());
    EXPECT_TRUE(finishedTypes(events).empty());
    EXPECT_FALSE(outcomeOf(events));
    // The combo of 2 that would have met the target came after the end, so one is still missing.
    EXPECT_EQ(round.targets().targetRemaining(kTargetCombo), 1);
}
