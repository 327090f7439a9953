// The level targets: building them from a level, counting the round's events, the verdict.

#include "board/LevelTargets.h"

namespace board {

// Keeps a level's targets in an array indexed by type and counts the round's events against them.
// The constructor fills at most one entry per type, checkFinishTarget updates an entry's remaining
// value, and checkFinishAllTarget only reads those values for its verdict. A remaining value of 0
// means met for a goal and run out for a limit. The highest kind gets no entry and lives in
// topKind_ alone.
LevelTargets::LevelTargets(const std::vector<LevelTarget>& targets) {
    for (const LevelTarget& t : targets) {
        if (t.type == kTargetTopKind) {
            if (topKind_ == 0) topKind_ = t.number;
            continue;
        }
        if (t.type < kTargetScore || t.type > kTargetTime) continue;
        Entry& e = entries_[static_cast<size_t>(t.type)];
        if (e.present) continue;
        e.present = true;
        e.number = t.number;
        e.value = t.value;
        e.remaining = t.value;
        // The board-count targets are met by counting, never before: the kinds-left target
        // starts at 1 whatever its value, and a stones-left target of 0 would start met.
        if (t.type == kTargetKindLeft) e.remaining = 1;
        if (t.type == kTargetStonesLeft && t.value <= 0) e.remaining = 1;
    }
}

LevelTargets LevelTargets::fromModels(const PuzzlesModel::Targets& targets) {
    std::vector<LevelTarget> plain;
    for (const auto& t : targets) {
        if (t)
            plain.push_back(LevelTarget{t->getType(), t->getTargetNumber(), t->getTargetValue()});
    }
    return LevelTargets(plain);
}

const LevelTargets::Entry* LevelTargets::entry(int type) const {
    if (type < 0 || type > kTargetTime) return nullptr;
    const Entry& e = entries_[static_cast<size_t>(type)];
    return e.present ? &e : nullptr;
}

bool LevelTargets::empty() const {
    for (const Entry& e : entries_) {
        if (e.present) return false;
    }
    return true;
}

bool LevelTargets::has(int type) const {
    return entry(type) != nullptr;
}

int LevelTargets::targetRemaining(int type) const {
    const Entry* e = entry(type);
    return e ? e->remaining : -1;
}

int LevelTargets::targetNumber(int type) const {
    const Entry* e = entry(type);
    return e ? e->number : 0;
}

int LevelTargets::targetValue(int type) const {
    const Entry* e = entry(type);
    return e ? e->value : 0;
}

bool LevelTargets::isFinishShown(int type) const {
    const Entry* e = entry(type);
    return e && e->finishShown;
}

int LevelTargets::timeLimit() const {
    const Entry* e = entry(kTargetTime);
    return e ? e->value : 0;
}

TargetChange LevelTargets::checkFinishTarget(int type, int value, const KindGrid& board) {
    TargetChange out;
    // This lookup also checks the range, so the index below stays inside entries_.
    if (!entry(type)) return out;
    Entry& e = entries_[static_cast<size_t>(type)];
    const int before = e.remaining;
    bool reached = false;
    switch (type) {
        case kTargetScore:
            // Compared with the whole target, so value has to be the score so far, not the points
            // just won.
            if (value >= e.value) {
                e.remaining = 0;
                reached = true;
            }
            break;
        case kTargetCombo:
        case kTargetCreateKind:
        case kTargetReachKind:
        case kTargetTurns:
        case kTargetUseKind:
            // Only an exact match counts, one per event: number 3 with value 2 goes from 2 to 1 to
            // 0 on two events of 3, while an event of 4 changes nothing. The second test keeps the
            // count from going below 0.
            if (value == e.number && e.remaining > 0) {
                e.remaining -= 1;
                reached = e.remaining == 0;
            }
            break;
        case kTargetStonesLeft:
            if (value <= e.value) {
                e.remaining = 0;
                reached = true;
            }
            break;
        case kTargetKindLeft:
            // Once a count has found none of the kind left, the target stays met, even if such
            // stones appear again.
            if (e.remaining != 0) {
                int count = 0;
                for (const auto& row : board) {
                    for (int kind : row) count += kind == e.number ? 1 : 0;
                }
                e.remaining = count;
                reached = count <= e.value;
            }
            break;
        default:  // the clock runs on the screen
            break;
    }
    out.counted = e.remaining != before;
    out.remaining = e.remaining;
    // A score past its goal sets reached on every later event; finishShown lets the mark through
    // only the first time.
    if (reached && !e.finishShown) {
        e.finishShown = true;
        out.finished = true;
    }
    return out;
}

TargetsState LevelTargets::checkFinishAllTarget() const {
    bool limitOut = false, anyGoal = false, allMet = true;
    for (int type = kTargetScore; type <= kTargetTime; ++type) {
        const Entry* e = entry(type);
        if (!e) continue;
        if (isLimit(type)) {
            limitOut = limitOut || e->remaining == 0;
        } else {
            anyGoal = true;
            allMet = allMet && e->remaining == 0;
        }
    }
    // Goals alone can lower allMet. A goal met on the very last turn therefore still wins, because
    // allMet is looked at before the level counts as failed. A level with limits only stays open
    // while they last, since anyGoal is false, and is won when one runs out.
    if (!limitOut) return anyGoal && allMet ? TargetsState::Won : TargetsState::Open;
    return allMet ? TargetsState::Won : TargetsState::Failed;
}

}  // namespace board
