// Gems: a support item turns the falling piece into a single gem, which drops like a piece and
// acts on the stones where it lands. Destroying goes through destroyOneStone, so a locked stone
// only loses a lock level; every random pick comes from the round's own generator.

#include "board/Round.h"

namespace board {

bool Round::canUseGem() const {
    return !isBusy_ && !isSettling() && !isRoundOver_ && !isTutorialActive_ &&
           controlStones_.size() >= 2;
}

const RoundEvents& Round::useGem(int id) {
    const Step scope(*this);
    if (id < 1 || id > kGemKinds || !canUseGem()) return events_;
    rotateState_ = 0;
    controlStones_.clear();
    controlStones_.push_back(PieceStone{0, id, 1, 2, true, true});
    emit(PieceMade{});
    return events_;
}

void Round::actGem(int gem, Cell at) {
    emit(GemActed{gem, at});
    const Cell below{at.row - 1, at.column};
    const bool hasBelow =
        okValue(below.row, below.column) && !matrix_[below.row][below.column].empty();
    const StoneState under = hasBelow ? matrix_[below.row][below.column] : StoneState{};

    switch (gem) {
        case 1:
            if (hasBelow) destroyOneStone(below);
            break;
        case 2:
            for (int c = 0; c < columns; ++c) destroyOneStone(Cell{at.row, c});
            break;
        case 3:
            for (int r = 0; r < rows; ++r) destroyOneStone(Cell{r, at.column});
            break;
        case 4:
            // The gem leaves first so the shuffle deals only stones.
            matrix_[at.row][at.column] = StoneState{};
            emit(GemRemoved{at});
            randomStonesPuzzle();
            break;
        case 5:
            clearSomeStone(6);  // the gem itself may be among the six
            break;
        case 6:
            if (!hasBelow) break;
            for (const Cell& c : allStones()) {
                const StoneState& s = matrix_[c.row][c.column];
                if (!s.isGem && s.type == under.type) destroyOneStone(c);
            }
            break;
        case 7:
            if (hasBelow) {
                const CellList all = allStones();  // the gem among them
                const Cell other = all[static_cast<size_t>(randomNumber()) % all.size()];
                if (!(other == below)) swapTwoStone(below, other);
            }
            break;
        case 8:
            if (hasBelow) {
                // The next piece is a pair of the stone's kind, and the turn ends here.
                matrix_[at.row][at.column] = StoneState{};
                emit(GemRemoved{at});
                rotateState_ = 0;
                controlStones_.clear();
                controlStones_.push_back(PieceStone{0, under.type, 1, 2, true, false});
                controlStones_.push_back(PieceStone{1, under.type, 1, 3, true, false});
                emit(PieceMade{});
                isBusy_ = false;
                setPending(SettleStep::None, SettleWait::Now);
                return;
            }
            break;
        case 9:
            if (hasBelow) {
                matrix_[at.row][at.column] =
                    StoneState{under.type, under.levelStone, 0, false, false};
                emit(StoneCopied{below, at, under.type, under.levelStone});
            }
            break;
        default: {  // 10: its own cell and the four diagonal neighbours
            const Cell around[5] = {at,
                                    {at.row + 1, at.column - 1},
                                    {at.row + 1, at.column + 1},
                                    {at.row - 1, at.column - 1},
                                    {at.row - 1, at.column + 1}};
            for (const Cell& c : around) destroyOneStone(c);
            break;
        }
    }

    // The gem is used up wherever it stands now (a swap may have moved it).
    for (const Cell& c : allStones()) {
        if (!matrix_[c.row][c.column].isGem) continue;
        matrix_[c.row][c.column] = StoneState{};
        emit(GemRemoved{c});
    }
    setPending(SettleStep::Gravity, SettleWait::AfterGem);
}

}  // namespace board
