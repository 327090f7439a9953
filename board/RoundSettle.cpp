// Settling after a drop: the landing, gravity one row per step, the group search, combining
// into the next kind with the shape effects, the chain end (full board, pending board effects,
// the next piece), and the rearrangements and clearing effects the special stones use.

#include <algorithm>

#include "board/Round.h"

namespace board {

namespace {
bool contains(const Round::CellList& list, Cell c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}
}  // namespace

// Runs one pending step per call, so the caller can wait between steps. A landed piece goes to
// Gravity, which repeats while stones fall, then to Match; a group found leads back to Gravity,
// and no group leads to ChainEnd.
const RoundEvents& Round::advance() {
    switch (pending_.step) {
        case SettleStep::Land:
            return landPiece();
        case SettleStep::Gravity:
            return checkMatching();
        case SettleStep::Match:
            return matchingStep();
        case SettleStep::ChainEnd:
            return chainEnd();
        case SettleStep::None:
            break;
    }
    const Step scope(*this);
    return events_;
}

void Round::settle() {
    // A step always moves the round on (stones fall, groups leave, the chain ends), so this
    // ends; the bound is only a guard.
    for (int guard = 0; isSettling() && guard < 100000; ++guard) advance();
}

// Writes the dropped piece into matrix_ and chooses the next step. The size and the gem's details
// are copied first because controlStones_ is cleared before they are used.
const RoundEvents& Round::landPiece() {
    const Step scope(*this);
    setPending(SettleStep::None, SettleWait::Now);
    bool overflow = false;
    int landed = 0;
    const size_t pieceSize = controlStones_.size();
    const bool gem = pieceSize == 1 && controlStones_[0].isGem;
    const int gemKind = gem ? controlStones_[0].type : 0;
    const Cell gemAt = gem ? Cell{controlStones_[0].row, controlStones_[0].column} : Cell{};
    for (const PieceStone& s : controlStones_) {
        if (!s.visible) continue;
        // The stones that do fit are still written, so the board shows them when the round ends.
        if (!okValue(s.row, s.column)) {
            overflow = true;  // no room left in that column: the board is full
            continue;
        }
        matrix_[s.row][s.column] = StoneState{s.type, 0, 0, s.isGem, false};
        ++landed;
    }
    controlStones_.clear();
    emit(PieceLanded{});
    if (overflow) {
        endRound(fullBoardOutcome());
        return events_;
    }
    if (gem && landed > 0) {
        actGem(gemKind, gemAt);
        return events_;
    }
    // Pieces of two or more stones start the gravity and match cycle; otherwise the chain ends
    // without a search.
    if (pieceSize >= 2 && landed > 0) {
        setPending(SettleStep::Gravity, SettleWait::Now);
    } else {
        setPending(SettleStep::ChainEnd, SettleWait::Now);
    }
    return events_;
}

// Lowers one floating block by one row and reports whether anything moved. With stones in rows 0,
// 3 and 4, the scan from the top stops at the gap in row 2 and moves 3 to 2 and 4 to 3. The next
// call brings them to 1 and 2, and the one after returns false.
bool Round::dropDownOneRow(int column, bool) {
    const int top = getLastRowOfCollumn(column);
    if (top < 0) return false;
    int last = -1;
    for (int r = top; r >= 0; --r) {
        if (!matrix_[r][column].empty()) {
            last = r;
            continue;
        }
        if (last < 0) continue;
        // A gap under the highest floating block: the block falls one row.
        for (int rr = last; rr < rows; ++rr) {
            if (matrix_[rr][column].empty()) continue;
            matrix_[rr - 1][column] = matrix_[rr][column];
            matrix_[rr][column] = StoneState{};
            emit(StoneFell{Cell{rr, column}, Cell{rr - 1, column}});
        }
        return true;
    }
    return false;
}

const RoundEvents& Round::checkMatching() {
    const Step scope(*this);
    bool moved = false;
    // The call stands to the left of the or, so it runs for each column. With moved first, the
    // columns after the first fall would be skipped.
    for (int c = 0; c < columns; ++c) moved = dropDownOneRow(c) || moved;
    // The search waits for a pass in which nothing falls, so groups are looked for on a settled
    // board.
    setPending(moved ? SettleStep::Gravity : SettleStep::Match, SettleWait::AfterGravity);
    return events_;
}

// Takes the group through the given cell off the board if it has at least three stones and returns
// its cells in row order. A smaller group gives an empty list and leaves matrix_ untouched. No
// events are sent.
Round::CellList Round::checkAndRemoveStone(int row, int column, int type) {
    CellList out;
    const KindGrid grid = kinds();
    VisitGrid visited{};
    if (BoardRules::dfs(grid, row, column, type, visited) <= 2) return out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!visited[r][c]) continue;
            out.push_back(Cell{r, c});
            matrix_[r][c] = StoneState{};
        }
    }
    return out;
}

// Searches one column from the bottom and removes the first group it finds. Returning at once
// keeps the grid valid, since it is a snapshot taken before the removal.
Round::CellList Round::markCannotDropRowInCollumn(int column, bool) {
    const KindGrid grid = kinds();
    for (int r = 0; r < rows; ++r) {
        if (grid[r][column] == 0) continue;
        CellList group = checkAndRemoveStone(r, column, grid[r][column]);
        if (group.size() > 2) return group;
    }
    return {};
}

int Round::checkCompineStype(const CellList& group) const {
    return BoardRules::shapeCode(group.begin(), group.end());
}

bool Round::effectsAllowed() const {
    return mode_ == kGameModeSingle || mode_ == kGameModeTimeAttack || mode_ == kGameModeCampaign ||
           mode_ == kGameModeOnline || mode_ == kGameModeBattle;
}

// Does not check maxType_ itself; the callers test it before each raise.
void Round::raiseTopType() {
    topType_ += 1;
    emit(KindUnlocked{topType_, true});
    report(kTargetReachKind, topType_);
}

// Combines one group per call: it lifts the group off the board, fires the effects its stones
// carry, removes what they caught, makes the new stone and raises topType_ if needed. Further
// groups wait for the next Match step, after the stones have fallen.
const RoundEvents& Round::matchingStep() {
    const Step scope(*this);
    // The group through the leftmost column, its lowest stone first; the search is one pass
    // over the board.
    const KindGrid grid = kinds();
    const std::vector<Cell> found = BoardRules::nextGroup(grid);
    if (found.empty()) {
        setPending(SettleStep::ChainEnd, SettleWait::Now);
        return events_;
    }
    CellList group;
    struct Member {
        Cell at;
        StoneState stone;
    };
    SmallList<Member, kRows * kColumns> members;
    for (const Cell& c : found) {
        group.push_back(c);
        members.push_back(Member{c, matrix_[c.row][c.column]});
        // The cells are emptied before the effects run, so an effect cannot catch the group's own
        // stones again. The copies in members keep what the later code needs.
        matrix_[c.row][c.column] = StoneState{};
    }

    chainValue_ += 1;
    const int code = checkCompineStype(group);
    const int kind = members.front().stone.type;
    // The event goes out now to stand ahead of the effects' events, but its final counts are known
    // only later. The index lets it be overwritten in place.
    const size_t headline = events_.size();
    emit(GroupCombined{kind, code, static_cast<int>(group.size()), chainCount()});

    CellList removal = group;
    // What each removed cell held, for the ladder below.
    SmallList<StoneState, kRows * kColumns> removed;
    for (const Member& m : members) removed.push_back(m.stone);
    auto catchInto = [&](const CellList& caught) {
        for (const Cell& c : caught) {
            // Two effects may reach the same locked stone, which stays on the board; it is listed
            // once, so it loses one lock in this step. removal and removed must grow together
            // because they are read by the same index below.
            if (contains(removal, c)) continue;
            removal.push_back(c);
            // catchStones has already moved unlocked stones into caughtStones_, while locked ones
            // are still in matrix_.
            removed.push_back(matrix_[c.row][c.column].empty() ? caughtStones_[c.row][c.column]
                                                               : matrix_[c.row][c.column]);
        }
    };
    bool anyLocked = false, fired = false;
    for (const Member& m : members) {
        const StoneState& s = m.stone;
        report(kTargetUseKind, s.type);
        if (s.levelStone > 0) anyLocked = true;
        if (s.compineStyle < 1 || s.compineStyle > 10) continue;
        emit(EffectFired{m.at, s.compineStyle});
        switch (s.compineStyle) {
            case 1:
                catchInto(clearAllStoneSameType(s.type));
                addNewScore(200);
                break;
            case 2:
                catchInto(clearNumberStoneType(5, 1));
                addNewScore(200);
                break;
            case 3:
                catchInto(checkClearRowAndColumn(m.at.row, m.at.column));
                addNewScore(500);
                break;
            case 4:
                isForcedPair_ = true;
                // The full count also tells chainEnd that no forced piece has been drawn yet. The
                // triple's count of 3 works the same way.
                forcedPairCount_ = 2;
                addNewScore(200);
                break;
            case 5:
                // The shuffle and the row moves are put off until chainEnd, when no more groups
                // are left to combine.
                isShufflePending_ = true;
                addNewScore(300);
                break;
            case 6:
                // This style scores here and has its real effect further down, where it can raise
                // topType_ one extra step.
                addNewScore(300);
                break;
            case 7:
                isForcedTriple_ = true;
                forcedTripleCount_ = 3;
                addNewScore(200);
                break;
            case 8:
                catchInto(clearAllStoneInRect(m.at.row, m.at.column, 3));
                addNewScore(250);
                break;
            case 9:
                isMoveUpPending_ = true;
                moveRow_ = m.at.row;
                addNewScore(250);
                break;
            default:  // 10
                isMoveDownPending_ = true;
                moveRow_ = m.at.row;
                addNewScore(250);
                break;
        }
        fired = true;
    }
    // Without an effect, removal is just the group: four stones of kind 3 score 4 * 3 * 5 = 60.
    // Effects add their fixed scores instead.
    if (!fired) addNewScore(static_cast<int>(removal.size()) * kind * 5);
    events_[headline] = GroupCombined{
        kind, code, static_cast<int>(group.size()), chainCount(), static_cast<int>(removal.size()),
        fired};

    // Locked stones caught by an effect lose a lock instead of leaving the board.
    CellList leaving;
    SmallList<StoneState, kRows * kColumns> leavingStones;
    for (size_t i = 0; i < removal.size(); ++i) {
        const Cell c = removal[i];
        const StoneState& onBoard = matrix_[c.row][c.column];
        // Cells of the group are already empty, so this concerns stones caught by effects. A
        // locked stone that was part of the group itself does leave the board.
        if (!onBoard.empty() && onBoard.isHit) {
            unLockStone(c);
            continue;
        }
        leaving.push_back(c);
        leavingStones.push_back(removed[i]);
        emit(StoneRemoved{c, StoneRemoved::How::Combined});
    }
    for (auto& row : caughtStones_) row.fill(StoneState{});

    // The new stone, where the group's lowest, leftmost stone was. A group that makes none (the
    // top kind) still names the kind of its forced pieces: the kind it would have made, within
    // the round's kinds, so that a forced piece always has stones.
    const int newKind = anyLocked ? kind : kind + 1;
    if (isForcedPair_ || isForcedTriple_) forcedType_ = std::min(newKind, maxType_);
    bool made = false;
    if (newKind <= maxType_ && !leaving.empty()) {
        // The group was put into removal first and its emptied cells cannot be held back by a
        // lock, so the front is the group's first cell, not one caught by an effect.
        const Cell at = leaving.front();
        createNewStone(newKind, at.row, at.column, 0);
        // The shape code is stored on the new stone and selects the effect that fires when that
        // stone is itself combined.
        const int carried = effectsAllowed() ? code : 0;
        matrix_[at.row][at.column].compineStyle = carried;
        emit(StoneMade{at, newKind, carried});
        made = true;
    }
    if (made) {
        emit(ComboCounted{chainCount(), true});
        report(kTargetCombo, chainCount());
        report(kTargetCreateKind, newKind);
    } else {
        // When no stone is made, the combo is counted once for each stone that left, not once for
        // the group.
        for (size_t i = 0; i < leaving.size(); ++i) {
            emit(ComboCounted{chainCount(), false});
            report(kTargetCombo, chainCount());
        }
    }

    // The ladder climbs when the removed stones were of the highest kind so far.
    for (const StoneState& s : leavingStones) {
        // Read again for each stone, since a raise changes it. With topType_ 5 and three plain
        // stones of kind 5, the first raises it to 6 and the others, now one below, do nothing. If
        // one of them has style 6 the result is 7, whatever its place in the list, provided
        // maxType_ allows it.
        const int t = topType_;
        if (s.type == t && t < maxType_) {
            raiseTopType();
            if (s.compineStyle == 6 && topType_ < maxType_) raiseTopType();
        } else if (s.type == t - 1 && s.compineStyle == 6 && t < maxType_) {
            raiseTopType();
        }
    }
    setPending(SettleStep::Gravity, SettleWait::AfterCombine);
    return events_;
}

// Runs when no group is left. It checks for a full board, then applies waiting rearrangements, and
// deals the next piece only if neither applied. Both detours in the middle go back through Gravity
// and Match, so this method is reached again.
const RoundEvents& Round::chainEnd() {
    const Step scope(*this);
    setPending(SettleStep::None, SettleWait::Now);
    const int chain = chainCount();
    emit(ChainEnded{chain});
    chainValue_ = chainBase_;
    if (isRoundOver_) return events_;  // a clock ended the round during the chain

    bool full = false;
    // A column counts as full once its highest stone is in one of the top two rows.
    for (int c = 0; c < columns; ++c) full = full || getLastRowOfCollumn(c) >= rows - 2;
    if (full) {
        if (mode_ == kGameModeEndless) {
            // The endless board never ends the round: it costs points and stones instead.
            const int k = randomNumber() % 5;
            // The same k sets both costs: 0 takes 600 points and picks 6 stones, 4 takes 1000
            // points and picks 10. The score stops at zero.
            const int penalty = 100 * (6 + k);
            setScore(std::max(0, getScore() - penalty));
            emit(BoardOverflowed{penalty, getScore()});
            clearSomeStone(6 + k);
            setPending(SettleStep::Gravity, SettleWait::AfterClearStone);
            return events_;
        }
        endRound(fullBoardOutcome());
        return events_;
    }

    // All waiting rearrangements run in this one call, and the last one sets the wait. Each flag
    // is cleared first, so the next chain end does not repeat it.
    SettleWait wait = SettleWait::Now;
    if (isShufflePending_) {
        isShufflePending_ = false;
        randomStonesPuzzle();
        wait = SettleWait::AfterShuffle;
    }
    if (isMoveUpPending_) {
        isMoveUpPending_ = false;
        moveUpOneRow(moveRow_);
        wait = SettleWait::AfterMoveUp;
    }
    if (isMoveDownPending_) {
        isMoveDownPending_ = false;
        moveDownOneRow(moveRow_);
        wait = SettleWait::AfterMoveDown;
    }
    if (wait != SettleWait::Now) {
        setPending(SettleStep::Gravity, wait);
        return events_;
    }

    isBusy_ = false;
    // A count still at its starting value means the preview was drawn before the effect fired.
    // Redrawing it makes the very next piece forced: for a triple this draw takes the count from 3
    // to 2, and the refill in createControlStone takes it to 1.
    if ((isForcedTriple_ && forcedTripleCount_ == 3) || (isForcedPair_ && forcedPairCount_ == 2)) {
        // The forced pieces start at once: the preview is drawn again first.
        createNextControlStone();
    }
    createControlStone();
    report(kTargetKindLeft, 0);
    report(kTargetStonesLeft, stoneCount());
    report(kTargetTurns, 1);
    // A level is decided here only, with the board at rest: never in the middle of a chain.
    switch (targets_.checkFinishAllTarget()) {
        case TargetsState::Won:
            endRound(RoundOutcome::MissionComplete);
            break;
        case TargetsState::Failed:
            endRound(RoundOutcome::MissionFailed);
            break;
        case TargetsState::Open:
            break;
    }
    return events_;
}

// --- rearrangements

void Round::randomStonesPuzzle() {
    CellList cells;
    SmallList<StoneState, kRows * kColumns> pool;
    CellList from;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (matrix_[r][c].empty()) continue;
            cells.push_back(Cell{r, c});
            pool.push_back(matrix_[r][c]);
            from.push_back(Cell{r, c});
        }
    }
    const int batch = ++rearrangements_;
    for (const Cell& cell : cells) {
        // Each pick is erased from pool and from together, which keeps their indexes matched and
        // places each stone once. The pool holds one entry per cell still to fill, so it is not
        // empty here.
        const size_t pick = static_cast<size_t>(randomNumber()) % pool.size();
        matrix_[cell.row][cell.column] = pool[pick];
        emit(StoneMoved{from[pick], cell, batch});
        pool.erase(pick);
        from.erase(pick);
    }
}

// Sends one event for each direction under a shared batch number, which marks them as one
// rearrangement. A cell off the board makes the call do nothing.
void Round::swapTwoStone(Cell a, Cell b) {
    if (!okValue(a.row, a.column) || !okValue(b.row, b.column)) return;
    std::swap(matrix_[a.row][a.column], matrix_[b.row][b.column]);
    const int batch = ++rearrangements_;
    emit(StoneMoved{a, b, batch});
    emit(StoneMoved{b, a, batch});
}

// Trades the row with the one beneath it, row 0 being the lowest. Columns where either cell is
// empty are left alone, so no stone is moved into a gap. For row 0 nothing happens.
void Round::moveUpOneRow(int row) {
    if (!okValue(row, 0) || !okValue(row - 1, 0)) return;
    for (int c = 0; c < columns; ++c) {
        if (!matrix_[row][c].empty() && !matrix_[row - 1][c].empty()) {
            swapTwoStone(Cell{row, c}, Cell{row - 1, c});
        }
    }
}

// The counterpart of moveUpOneRow: it trades with the row above, and does nothing for the topmost
// row.
void Round::moveDownOneRow(int row) {
    if (!okValue(row, 0) || !okValue(row + 1, 0)) return;
    for (int c = 0; c < columns; ++c) {
        if (!matrix_[row][c].empty() && !matrix_[row + 1][c].empty()) {
            swapTwoStone(Cell{row, c}, Cell{row + 1, c});
        }
    }
}

// --- clearing effects: unlocked stones leave the board at once, locked ones are only hit

Round::CellList Round::catchStones(const CellList& candidates) {
    CellList out;
    for (const Cell& c : candidates) {
        StoneState& s = matrix_[c.row][c.column];
        if (s.empty()) continue;
        out.push_back(c);
        if (s.levelStone > 0) {
            s.isHit = true;
        } else {
            // Kept until the matching step has read what the cell held.
            caughtStones_[c.row][c.column] = s;
            s = StoneState{};
        }
    }
    return out;
}

Round::CellList Round::clearAllStoneSameType(int type) {
    CellList candidates;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const StoneState& s = matrix_[r][c];
            // A gem is skipped even when its number equals the wanted kind.
            if (!s.empty() && !s.isGem && s.type == type) candidates.push_back(Cell{r, c});
        }
    }
    return catchStones(candidates);
}

// Catches up to n stones of one kind at random. Erasing each pick prevents repeats, and the loop
// ends early if there are too few: asked for 5 with 3 on the board, it takes all 3.
Round::CellList Round::clearNumberStoneType(int n, int type) {
    CellList candidates;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const StoneState& s = matrix_[r][c];
            if (!s.empty() && !s.isGem && s.type == type) candidates.push_back(Cell{r, c});
        }
    }
    CellList chosen;
    while (static_cast<int>(chosen.size()) < n && !candidates.empty()) {
        const size_t pick = static_cast<size_t>(randomNumber()) % candidates.size();
        chosen.push_back(candidates[pick]);
        candidates.erase(pick);
    }
    // Caught in board order, as the board is scanned.
    std::sort(chosen.begin(), chosen.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return catchStones(chosen);
}

Round::CellList Round::checkClearRowAndColumn(int row, int column) {
    CellList candidates;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (r == row || c == column) candidates.push_back(Cell{r, c});
        }
    }
    return catchStones(candidates);
}

Round::CellList Round::clearAllStoneInRect(int row, int column, int size) {
    // A size of 3 gives a reach of 1, the cell and its neighbours on all sides. Scanning board
    // cells cuts the square at the edges, so around a corner it covers four cells.
    const int reach = size - 2;
    CellList candidates;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (r >= row - reach && r <= row + reach && c >= column - reach &&
                c <= column + reach) {
                candidates.push_back(Cell{r, c});
            }
        }
    }
    return catchStones(candidates);
}

// --- removals one by one (the endless overflow, and the gems)

void Round::destroyOneStone(Cell at) {
    if (!okValue(at.row, at.column)) return;
    StoneState& s = matrix_[at.row][at.column];
    if (s.empty()) return;
    // A locked stone loses one lock and stays, even if that was its last; a further hit is needed
    // to remove it.
    if (s.levelStone > 0) {
        unLockStone(at);
        return;
    }
    s = StoneState{};
    emit(StoneRemoved{at, StoneRemoved::How::Destroyed});
}

void Round::unLockStone(Cell at) {
    if (!okValue(at.row, at.column) || matrix_[at.row][at.column].empty()) return;
    StoneState& s = matrix_[at.row][at.column];
    // Clearing the mark matters: if it stayed set, a later removal would treat the stone as still
    // locked.
    s.isHit = false;
    s.levelStone = std::max(0, s.levelStone - 1);
    emit(LockTaken{at, s.levelStone});
}

Round::CellList Round::allStones() const {
    CellList all;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!matrix_[r][c].empty()) all.push_back(Cell{r, c});
        }
    }
    return all;
}

// Each cell is picked at most once, and a locked stone uses up a pick without leaving. Nothing
// falls between picks, so the listed cells stay correct; chainEnd queues the gravity afterwards.
void Round::clearSomeStone(int n) {
    CellList all = allStones();
    for (int i = 0; i < n && !all.empty(); ++i) {
        const size_t pick = static_cast<size_t>(randomNumber()) % all.size();
        const Cell c = all[pick];
        all.erase(pick);
        destroyOneStone(c);
    }
}

}  // namespace board
