// The round's board, score and end: cells, stored boards, the sealed score and the dump.

#include "board/Round.h"

#include <algorithm>

#include "board/StoredBoard.h"

namespace board {

namespace {
// at() returns a reference, so its answer for a cell off the board has to outlive the call.
const StoneState kEmpty{};

bool countsTargets(kGameMode mode) {
    return mode == kGameModeCampaign || mode == kGameModePuzzle;
}

// Outside the levels a round plays on the kinds the setup gives, whatever targets it carries.
int maxTypeOf(const RoundSetup& setup) {
    // A level whose highest target kind is 9 plays up to 9 even if the setup allows 12; with no
    // such target the setup's own limit holds. The lower bound of 2 matches start(), which unlocks
    // kinds 1 and 2 in every round.
    const int top = countsTargets(setup.mode) && setup.targets.topKind() > 0
                        ? setup.targets.topKind()
                        : setup.maxType;
    return std::clamp(top, 2, 12);
}
}  // namespace

// Modes that don't count targets get an empty set here, which is what makes report() stop after
// its first event for them.
Round::Round(const RoundSetup& setup)
    : mode_(setup.mode),
      maxType_(maxTypeOf(setup)),
      chainBase_(setup.chainBase),
      chainValue_(setup.chainBase),
      score_(MaskingOffset(setup.chainBase), 0),
      targets_(countsTargets(setup.mode) ? setup.targets : LevelTargets{}),
      rng_(setup.seed) {}

const RoundEvents& Round::start(const StoredBoard* startingBoard) {
    const Step scope(*this);
    // Set before the stored board is read, since loadFirstMatrix() unlocks upwards from this kind
    // and would otherwise announce 1 and 2 again.
    topType_ = 2;
    emit(KindUnlocked{1, false});
    report(kTargetReachKind, 1);
    emit(KindUnlocked{2, false});
    report(kTargetReachKind, 2);
    if (startingBoard) loadFirstMatrix(*startingBoard);
    createNextControlStone();
    createControlStone();
    return events_;
}

const StoneState& Round::at(int row, int column) const {
    return okValue(row, column) ? matrix_[row][column] : kEmpty;
}

// Searches down from the highest row, so gaps under the topmost stone don't matter. An empty
// column and a column off the board both give -1; for an empty one, adding 1 gives row 0, the
// lowest.
int Round::getLastRowOfCollumn(int column) const {
    if (column < 0 || column >= columns) return -1;
    for (int r = rows - 1; r >= 0; --r) {
        if (!matrix_[r][column].empty()) return r;
    }
    return -1;
}

int Round::stoneCount() const {
    int n = 0;
    for (const auto& row : matrix_) {
        for (const auto& s : row) n += s.empty() ? 0 : 1;
    }
    return n;
}

int Round::countOfType(int type) const {
    int n = 0;
    for (const auto& row : matrix_) {
        // A gem's type is its item, not a stone kind, so it must not match here; stoneCount() does
        // include gems.
        for (const auto& s : row) n += (!s.empty() && !s.isGem && s.type == type) ? 1 : 0;
    }
    return n;
}

// Replaces whatever the cell held. A negative level becomes 0 and a cell off the board is ignored,
// but the type is taken unchecked.
void Round::createNewStone(int type, int row, int column, int level) {
    if (!okValue(row, column)) return;
    matrix_[row][column] = StoneState{type, std::max(0, level), 0, false, false};
}

void Round::setStone(int row, int column, const StoneState& stone) {
    if (okValue(row, column)) matrix_[row][column] = stone;
}

void Round::loadMatrix() {
    for (auto& row : matrix_) row.fill(StoneState{});
}

// Lays the stored stones over the present board: a stored cell without a stone leaves its cell as
// it was. Kinds are unlocked only after every stone is laid, so the target checks made along the
// way see the whole board.
const RoundEvents& Round::loadFirstMatrix(const StoredBoard& board) {
    const Step scope(*this);
    const auto& stored = board.rows();
    const int R = static_cast<int>(stored.size());
    int largest = 0;
    for (int i = 1; i <= R && i <= rows; ++i) {
        // Stored lines run from top to bottom while row 0 is the bottom: of three lines, stored[2]
        // fills row 0 and stored[0] row 2. Lines above the board's height are dropped from the
        // top.
        const auto& line = stored[static_cast<size_t>(R - i)];
        for (int j = 0; j < columns && j < static_cast<int>(line.size()); ++j) {
            const int c = line[static_cast<size_t>(j)];
            // A cell holds level * 100 + kind: 304 is kind 4 at level 3. Zero, negative numbers
            // and exact hundreds carry no kind and are skipped.
            const int kind = c % 100;
            if (kind <= 0) continue;
            createNewStone(kind, i - 1, j, c / 100);
            emit(StoneLaid{{i - 1, j}, kind, std::max(0, c / 100)});
            largest = std::max(largest, kind);
        }
    }
    const int oldTop = topType_;
    // Never lowers the top kind. With an old top of 2, a largest stone of 5 and a limit of 12,
    // kinds 3, 4 and 5 are unlocked in turn. A stone above the limit stays on the board but
    // unlocks nothing beyond it. std::clamp needs oldTop <= maxType_, which the floor of 2 in
    // maxTypeOf() provides at the start.
    topType_ = std::clamp(largest, oldTop, maxType_);
    for (int k = oldTop + 1; k <= topType_; ++k) {
        emit(KindUnlocked{k, false});
        report(kTargetReachKind, k);
    }
    return events_;
}

KindGrid Round::kinds() const {
    // Gems never group with stones: they get kinds of their own.
    KindGrid g{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const StoneState& s = matrix_[r][c];
            // A gem of type 4 becomes 104, out of reach of the kinds a stored board can hold,
            // which end at 99. 0 is left for empty cells.
            g[r][c] = s.empty() ? 0 : s.isGem ? 100 + s.type : s.type;
        }
    }
    return g;
}

// --- score

void Round::setScore(int score) {
    score_.set(std::max(0, score));
}

void Round::addNewScore(int points) {
    if (isRoundOver_) return;
    // 30 points at a chain count of 3 add 90, so a score of 100 becomes 190. Points that arrive
    // after the end of the round are dropped above, without an event.
    const int gained = points * chainCount();
    const int before = getScore();
    setScore(before + gained);
    // Read back rather than computed, because setScore() raises a negative total to 0; the event
    // and the score target then get the value really stored.
    const int now = getScore();
    emit(PointsScored{points, gained, before, now});
    report(kTargetScore, now);
}

// --- the level targets

void Round::report(int type, int value) {
    // Sent even when the round is over or has no targets, so a listener sees every report, counted
    // or not.
    emit(TargetReported{type, value});
    // Once the round is over its result stands: nothing more is counted or marked.
    if (isRoundOver_ || targets_.empty()) return;
    // The targets get a fresh picture of the board as it is now, so a caller must change the cells
    // before it reports. One report can both count and finish a target; the count is sent first.
    const TargetChange change = targets_.checkFinishTarget(type, value, kinds());
    if (change.counted) emit(TargetCounted{type, change.remaining});
    if (change.finished) emit(TargetFinished{type});
}

// --- the end of the round

RoundOutcome Round::fullBoardOutcome() const {
    // Only names the result; the round goes on until endRound() is called with it.
    return mode_ == kGameModeCampaign || mode_ == kGameModePuzzle ? RoundOutcome::MissionFailed
                                                                  : RoundOutcome::GameOver;
}

const RoundEvents& Round::endRound(RoundOutcome outcome) {
    const Step scope(*this);
    // The first outcome stands: a second call changes nothing and sends no second RoundEnded.
    if (isRoundOver_) return events_;
    isRoundOver_ = true;
    outcome_ = outcome;
    emit(RoundEnded{outcome});
    return events_;
}

// Empties the cells only: the score, the top kind and the round's end stay as they are.
void Round::clearBoard() {
    loadMatrix();
}

engine::Value Round::dumpState() const {
    using engine::Value;
    engine::ValueDict out;
    out["mode"] = Value(static_cast<int>(mode_));
    out["score"] = Value(getScore());
    out["chain"] = Value(chainCount());
    out["topType"] = Value(topType_);
    out["maxType"] = Value(maxType_);
    out["isRoundOver"] = Value(isRoundOver_);
    out["isBusy"] = Value(isBusy_);
    engine::ValueArray boardRows, effects;
    // Top row first, the line order loadFirstMatrix() expects. The effects grid is filled in the
    // same pass, so both grids share their indices.
    for (int r = rows - 1; r >= 0; --r) {
        engine::ValueArray cells, codes;
        for (int c = 0; c < columns; ++c) {
            cells.push_back(Value(matrix_[r][c].stored()));
            codes.push_back(Value(matrix_[r][c].compineStyle));
        }
        boardRows.push_back(Value(std::move(cells)));
        effects.push_back(Value(std::move(codes)));
    }
    out["board"] = Value(std::move(boardRows));
    out["effects"] = Value(std::move(effects));
    engine::ValueArray piece, preview;
    // Hidden stones of the piece are listed with their flag, whereas the preview below leaves
    // hidden ones out, so its length can vary.
    for (const PieceStone& s : controlStones_) {
        engine::ValueDict stone{{"kind", Value(s.type)},
                                {"row", Value(s.row)},
                                {"column", Value(s.column)},
                                {"visible", Value(s.visible)}};
        // A gem's kind is its item; only gems carry the mark, so other dumps stay as they were.
        if (s.isGem) stone["gem"] = Value(true);
        piece.push_back(Value(std::move(stone)));
    }
    for (const PreviewStone& s : nextStones_) {
        if (s.visible) preview.push_back(Value(s.type));
    }
    out["piece"] = Value(std::move(piece));
    out["preview"] = Value(std::move(preview));
    return Value(std::move(out));
}

}  // namespace board
