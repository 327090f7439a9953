#pragma once
// LevelTargets: the targets of a campaign level or a puzzle as a plain value: what is left of
// each, which ones show their finish mark, and whether the level is won or failed.
//
// The round feeds it the game events it reports (checkFinishTarget) and asks for the verdict at
// each chain end that makes a new piece (checkFinishAllTarget). Two targets only shape the
// round and count nothing: the highest kind (its number is the round's maxType) and the clock
// (its seconds run on the play screen; its remaining value never changes here). Nothing here
// knows of panels or labels: a count returns what changed, for the screen to show.

#include <array>
#include <vector>

#include "board/BoardRules.h"
#include "data/GameTypes.h"
#include "data/PuzzlesModel.h"

namespace board {

// One target as the level gives it: type (TargeType), number n, value v.
struct LevelTarget {
    int type = 0;
    int number = 0;
    int value = 0;
};

// What one counted event did to its target.
struct TargetChange {
    bool counted = false;   // the remaining value changed ...
    int remaining = 0;      // ... to this
    bool finished = false;  // the finish mark is due now (once per target)
};

enum class TargetsState {
    Open,    // play on
    Won,     // every goal is met
    Failed,  // a limit ran out with a goal still open
};

class LevelTargets {
public:
    // No targets: nothing counts and the level is never won by targets.
    LevelTargets() = default;
    // Only the first target of a type counts; unknown types are left out.
    explicit LevelTargets(const std::vector<LevelTarget>& targets);
    // A level's target array; null entries are left out.
    static LevelTargets fromModels(const PuzzlesModel::Targets& targets);

    // True when no type has an entry (a highest-kind target alone makes none).
    bool empty() const;
    bool has(int type) const;
    // What is left of the target of that type: v at first (1 for the kinds-left target), 0 when
    // met or, for a limit, run out; -1 when the level has no such target.
    int targetRemaining(int type) const;
    int targetNumber(int type) const;
    int targetValue(int type) const;
    // Whether the finish mark has been due for that type.
    bool isFinishShown(int type) const;
    // The highest kind a target names; 0 when none does.
    int topKind() const { return topKind_; }
    // The clock target's seconds; 0 when there is none.
    int timeLimit() const;

    // One game event of `type` with `value`. `board` is read only by the kinds-left target,
    // which counts the stones of its kind on it (gems, kinds 100 and up, are not stones).
    TargetChange checkFinishTarget(int type, int value, const KindGrid& board);
    // Turn and time targets are limits, the others goals (met at 0). Won when every goal is
    // met, and a level needs a goal to be won before a limit runs out; failed when a limit has
    // run out with a goal open.
    TargetsState checkFinishAllTarget() const;

    bool operator==(const LevelTargets&) const = default;

private:
    struct Entry {
        bool present = false;
        int number = 0;
        int value = 0;
        int remaining = 0;
        bool finishShown = false;
        bool operator==(const Entry&) const = default;
    };
    static bool isLimit(int type) { return type == kTargetTurns || type == kTargetTime; }
    const Entry* entry(int type) const;

    std::array<Entry, kTargetTime + 1> entries_{};
    int topKind_ = 0;
};

}  // namespace board
