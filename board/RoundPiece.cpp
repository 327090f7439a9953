// The falling piece: drawing the next one into the preview, making the piece, turning it,
// moving it a column and dropping it.

#include <algorithm>

#include "board/Round.h"

namespace board {

// Draws nextStones_, the preview, as two stones or four. createControlStone later turns that
// preview into the falling piece and calls this again to refill it.
const RoundEvents& Round::createNextControlStone() {
    const Step scope(*this);
    // Both flags are read before the countdown, so the draw that brings a count to zero is still
    // forced. With forcedPairCount_ at 2, this draw leaves 1 and the next leaves 0 and clears the
    // flag, yet both deal forcedType_.
    const bool wasTriple = isForcedTriple_, wasPair = isForcedPair_;
    if (isForcedTriple_) {
        if (--forcedTripleCount_ <= 0) {
            forcedTripleCount_ = 0;
            isForcedTriple_ = false;
        }
        // A forced triple takes precedence: a forced pair run still waiting is cancelled, not
        // postponed.
        forcedPairCount_ = 0;
        isForcedPair_ = false;
    } else if (isForcedPair_) {
        if (--forcedPairCount_ <= 0) {
            forcedPairCount_ = 0;
            isForcedPair_ = false;
        }
    }
    const bool forced = wasTriple || wasPair;
    const bool tutorial = isTutorialActive_ && mode_ == kGameModeSingle;

    nextStones_.clear();
    // A forced draw takes no random number here. Its 200 lies above the ordinary rolls, which stay
    // below 100, and its 0 is the lowest ordinary roll.
    int roll = wasTriple ? 200 : wasPair ? 0 : randomNumber() % 100;
    if (tutorial) roll = 0;
    const bool pair = BoardRules::rollIsPair(roll, topType_);
    const int count = pair ? 2 : 4;

    int first = 0;
    for (int i = 0; i < count; ++i) {
        int kind;
        if (forced) {
            kind = forcedType_;
        } else if (i == 0) {
            kind = randomNumber() % topType_ + 1;
        } else if (mode_ == kGameModeTimeAttack || mode_ == kGameModePuzzle) {
            // These modes keep the piece's kinds close together.
            const int m = mode_ == kGameModeTimeAttack ? 2 : 3;
            // The step is 1 or 2 in time attack and 1 to 3 in puzzle, then cut to the kinds in
            // play. With first 5, topType_ 6 and d 2, the stone is kind 3 or, since 7 is too high,
            // kind 6.
            const int d = randomNumber() % m + 1;
            kind = randomNumber() % 2 == 1 ? std::max(first - d, 1) : std::min(first + d, topType_);
        } else {
            kind = randomNumber() % topType_ + 1;
        }
        if (i == 0) first = kind;
        nextStones_.push_back(PreviewStone{kind, true});
    }
    if (pair && tutorial) {
        // The kinds are overwritten after the loop, so a tutorial draw still uses up the random
        // numbers of an ordinary one.
        for (auto& s : nextStones_) s.type = tutorialStep_ == 10 ? 2 : 1;
    }
    // A block shows its third stone only on the highest rolls, and a forced block never.
    if (!pair) nextStones_[2].visible = roll > 96 && !forced;
    emit(PreviewDrawn{});
    return events_;
}

// Rows here count up from the top of the stones in each column, not from the board's floor, so row
// 1 means the first free cell. A preview of a size other than two or four leaves the piece empty.
const RoundEvents& Round::createControlStone() {
    const Step scope(*this);
    rotateState_ = 0;
    controlStones_.clear();
    if (nextStones_.size() == 2) {
        for (int i = 0; i < 2; ++i) {
            controlStones_.push_back(
                PieceStone{i, nextStones_[static_cast<size_t>(i)].type, 1, 2 + i, true, false});
        }
    } else if (nextStones_.size() == 4) {
        // Bottom-left, top-left, top-right, bottom-right.
        const int rowsOf[4] = {1, 2, 2, 1}, colsOf[4] = {2, 2, 3, 3};
        for (int i = 0; i < 4; ++i) {
            const auto& p = nextStones_[static_cast<size_t>(i)];
            controlStones_.push_back(
                PieceStone{i, p.type, rowsOf[i], colsOf[i], i == 2 ? p.visible : true, false});
        }
    }
    emit(PieceMade{});
    // The refill has to wait until the piece is built, since it clears nextStones_.
    createNextControlStone();
    return events_;
}

// Deals chosen kinds by writing them into the preview and making the piece from it. Exactly two
// kinds give a pair. Any other number gives a block, with kind 1 filling the gaps and extras
// ignored: {3, 5, 2} becomes 3, 5, 2, 1.
const RoundEvents& Round::dealPiece(const std::vector<int>& kinds, bool hideThird) {
    const Step scope(*this);
    nextStones_.clear();
    const size_t n = kinds.size() == 2 ? 2 : 4;
    for (size_t i = 0; i < n; ++i) {
        const int kind = i < kinds.size() ? kinds[i] : 1;
        nextStones_.push_back(PreviewStone{kind, !(n == 4 && hideThird && i == 2)});
    }
    return createControlStone();
}

// Hidden stones do not count, so they do not hold the piece back at an edge. With no visible stone
// the result is 100.
int Round::getMinCollumnOfControlStone() const {
    int m = 100;
    for (const auto& s : controlStones_) {
        if (s.visible) m = std::min(m, s.column);
    }
    return m;
}

int Round::getMaxCollumnOfControlStone() const {
    int m = 0;
    for (const auto& s : controlStones_) {
        if (s.visible) m = std::max(m, s.column);
    }
    return m;
}

// If the highest stone of the column is in row 3, a piece stone with row 1 lands in row 4 and one
// with row 2 in row 5. The turns must therefore keep the rows of stones sharing a column stacked
// from 1.
int Round::landingRow(const PieceStone& stone) const {
    return getLastRowOfCollumn(stone.column) + stone.row;
}

void Round::turnPair() {
    // A is entry 0, B entry 1; the pair turns a quarter clockwise per tap.
    PieceStone& A = controlStones_[0];
    PieceStone& B = controlStones_[1];
    // Measured before anything moves. It matters in the upright states 1 and 3, where both stones
    // share a column and lying down needs a free one to the right.
    const bool atRightEdge = getMaxCollumnOfControlStone() >= columns - 1;
    switch (rotateState_) {
        case 0:  // A left, B right: B goes under A
            B.column = A.column;
            A.row = 2;
            B.row = 1;
            rotateState_ = 1;
            break;
        case 1:  // A above B
            A.row = B.row = 1;
            if (!atRightEdge) {
                A.column += 1;
                rotateState_ = 2;
            } else {
                // At the right edge the upright pair lies down to the left.
                B.column -= 1;
                // State 0 expects entry 0 on the left. B has just moved left of A, so the entries
                // trade places; A and B name the slots, not the stones.
                std::swap(controlStones_[0], controlStones_[1]);
                rotateState_ = 0;
            }
            break;
        case 2:  // B left, A right: A goes under B
            A.column = B.column;
            B.row = 2;
            A.row = 1;
            rotateState_ = 3;
            break;
        default:  // 3: B above A
            if (!atRightEdge) {
                B.column += 1;
            } else {
                // A goes left instead of B going right, which gives the same order, A left and B
                // right, one column over.
                A.column -= 1;
            }
            A.row = B.row = 1;
            rotateState_ = 0;
            break;
    }
}

void Round::turnBlock() {
    // An eighth of a turn per tap: square (state 0) to diamond (state 1) and back.
    PieceStone* S[4] = {&controlStones_[0], &controlStones_[1], &controlStones_[2],
                        &controlStones_[3]};
    if (rotateState_ == 0) {
        // The diamond is three columns wide. A square with columns 2, 2, 3, 3 becomes 2, 3, 4, 3;
        // at the right edge the other two stones go left instead, giving 1, 2, 3, 2.
        if (S[1]->column < columns - 1 && S[2]->column < columns - 1) {
            S[1]->column += 1;
            S[2]->column += 1;
        } else {
            S[0]->column -= 1;
            S[3]->column -= 1;
        }
        S[0]->row = 1;
        // S[1] sits above S[3] in the middle column, and drops to row 1 if the stone under it is
        // hidden.
        S[1]->row = S[3]->visible ? 2 : 1;
        S[2]->row = 1;
        S[3]->row = 1;
        rotateState_ = 1;
    } else {
        if (S[2]->column > 0 && S[3]->column > 0) {
            S[2]->column -= 1;
            S[3]->column -= 1;
        } else {
            S[0]->column += 1;
            S[1]->column += 1;
        }
        S[0]->row = S[3]->visible ? 2 : 1;
        S[1]->row = S[2]->visible ? 2 : 1;
        S[2]->row = 1;
        S[3]->row = 1;
        // Position 0 is the bottom-left stone again.
        const Piece old = controlStones_;
        // Two taps make a quarter turn clockwise, so the old bottom-right stone is now
        // bottom-left. Shifting the entries restores the order that state 0 relies on; without it
        // the next turn would move the wrong stones.
        controlStones_[0] = old[3];
        controlStones_[1] = old[0];
        controlStones_[2] = old[1];
        controlStones_[3] = old[2];
        rotateState_ = 0;
    }
}

const RoundEvents& Round::swapStone() {
    const Step scope(*this);
    if (isBusy_ || isRoundOver_) return events_;
    if (controlStones_.size() == 2) {
        turnPair();
    } else if (controlStones_.size() == 4) {
        turnBlock();
    } else {
        return events_;  // a gem does not turn
    }
    emit(PieceTurned{});
    return events_;
}

const RoundEvents& Round::moveTwoStone(kMoveType move) {
    const Step scope(*this);
    if (controlStones_.empty() || isBusy_ || isRoundOver_) return events_;
    if (move == kMoveLeft && getMinCollumnOfControlStone() < 1) return events_;
    if (move == kMoveRight && getMaxCollumnOfControlStone() >= columns - 1) return events_;
    const int shift = move == kMoveLeft ? -1 : 1;
    for (auto& s : controlStones_) s.column += shift;
    emit(PieceShifted{shift});
    return events_;
}

const RoundEvents& Round::moveDownStone() {
    const Step scope(*this);
    if (controlStones_.empty() || isBusy_ || isRoundOver_) return events_;
    // Blocks further turns, shifts and drops until chainEnd clears it for the next piece.
    isBusy_ = true;
    // Landing rows from the board as it is, before any stone of the piece lands.
    int landing[4] = {0, 0, 0, 0};
    // The board itself is not written here: landPiece does that when the pending Land step runs.
    for (size_t i = 0; i < controlStones_.size(); ++i) landing[i] = landingRow(controlStones_[i]);
    Piece kept;
    for (size_t i = 0; i < controlStones_.size(); ++i) {
        PieceStone s = controlStones_[i];
        if (!s.visible) {
            emit(PieceStoneDropped{s.id, false, Cell{}});
            continue;
        }
        s.row = landing[i];
        emit(PieceStoneDropped{s.id, true, Cell{s.row, s.column}});
        kept.push_back(s);
    }
    // From here on the rows are board rows and hidden stones are gone, so a block may go on to
    // landPiece with three stones.
    controlStones_ = kept;
    chainValue_ = chainBase_;
    setPending(SettleStep::Land, SettleWait::AfterDrop);
    return events_;
}

void Round::setTutorial(bool active, int step) {
    isTutorialActive_ = active;
    tutorialStep_ = step;
}

}  // namespace board
