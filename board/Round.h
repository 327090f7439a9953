#pragma once
// Round: the rules of one round as a plain value: the board's cells, the falling piece and the
// preview, the gem that may replace the piece, the ladder of unlocked kinds, the forced pieces,
// the chain, the sealed score, a level's targets, the end of the round and the round's own
// seeded generator.
//
// Every operation changes the model at once and returns what happened as a list of events
// (RoundEvent.h), valid until the next operation. Settling after a drop runs in steps: each
// step leaves the next one pending with the wait the screen should put before it (pending()),
// so the play screen runs them on its timers and animates their events, while a bot, a solver
// or a test runs them back to back (advance(), settle()). Nothing here knows of a scene, a
// clock or the player record; copying a round copies the whole game, generator included, so the
// same seed and the same moves always deal the same pieces.
//
// The operations keep the names the game's rules give them (checkMatching, dropDownOneRow,
// createNextControlStone...). Rows are counted from the bottom (row 0), columns from the left.

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "board/BoardRules.h"
#include "board/LevelTargets.h"
#include "board/RoundEvent.h"
#include "board/SmallList.h"
#include "data/GameTypes.h"
#include "data/SealedNumber.h"
#include "engine/base/Value.h"

namespace board {

class StoredBoard;

// One cell of the board.
struct StoneState {
    int type = 0;  // kind 1..12 (a gem: its item 1..10); 0 = empty
    int levelStone = 0;
    int compineStyle = 0;  // the special effect it carries, 0..10
    bool isGem = false;
    // Caught by a clearing effect while locked: loses a lock instead of leaving (one step long).
    bool isHit = false;

    bool empty() const { return type == 0; }
    // The stored form: lock level x 100 + kind.
    int stored() const { return type == 0 ? 0 : levelStone * 100 + type; }
    bool operator==(const StoneState& o) const {
        return type == o.type && levelStone == o.levelStone && compineStyle == o.compineStyle &&
               isGem == o.isGem && isHit == o.isHit;
    }
};

// One stone of the falling piece. `row` is its height in the piece (1 resting on the column, 2
// on another stone of the piece) until the drop, then its landing row. `id` is its place when
// the piece was made and follows the stone through turns.
struct PieceStone {
    int id = 0;
    int type = 0;
    int row = 1;
    int column = 0;
    bool visible = true;
    bool isGem = false;
    bool operator==(const PieceStone& o) const {
        return id == o.id && type == o.type && row == o.row && column == o.column &&
               visible == o.visible && isGem == o.isGem;
    }
};

// One stone of the preview: two for a pair, four for a block (the third hidden for an L).
struct PreviewStone {
    int type = 0;
    bool visible = true;
    bool operator==(const PreviewStone& o) const { return type == o.type && visible == o.visible; }
};

// The settling step due next, and the wait the play screen puts before it.
enum class SettleStep { None, Land, Gravity, Match, ChainEnd };
enum class SettleWait {
    Now,
    AfterDrop,     // the dropped piece reaches the board
    AfterGravity,  // a gravity step, or the search after the last one
    AfterCombine,  // a group combined
    AfterShuffle,  // a pending effect rearranged the board ...
    AfterMoveUp,
    AfterMoveDown,
    AfterClearStone,  // the endless mode's overflow removed stones
    AfterGem,         // a gem acted
};
struct PendingStep {
    SettleStep step = SettleStep::None;
    SettleWait wait = SettleWait::Now;
};

struct RoundSetup {
    kGameMode mode = kGameModeSingle;
    uint32_t seed = 5489u;
    // Fixed per round (the play screen takes the wall clock's seconds / 5131); the score is
    // sealed under it, and the chain counter counts from it.
    int chainBase = 0;
    // The highest kind of the round; a target of the highest kind overrides it.
    int maxType = 12;
    // The level's targets; they count only in the campaign and puzzle modes.
    LevelTargets targets{};
};

class Round {
public:
    static constexpr int rows = kRows;
    static constexpr int columns = kColumns;
    using Matrix = std::array<std::array<StoneState, kColumns>, kRows>;
    using Piece = SmallList<PieceStone, 4>;
    using Preview = SmallList<PreviewStone, 4>;
    using CellList = SmallList<Cell, kRows * kColumns>;

    explicit Round(const RoundSetup& setup = {});

    // The first two kinds of the ladder, the starting board when there is one, then the first
    // preview and piece.
    const RoundEvents& start(const StoredBoard* startingBoard = nullptr);

    // --- the board
    static bool okValue(int row, int column) { return BoardRules::okValue(row, column); }
    // An empty cell outside the board.
    const StoneState& at(int row, int column) const;
    const Matrix& matrix() const { return matrix_; }
    // The row of the column's top stone; -1 for an empty column (or one off the board).
    int getLastRowOfCollumn(int column) const;
    int stoneCount() const;
    int countOfType(int type) const;
    // A stone of kind `type` with lock `level` in the cell (no event: nothing moves).
    void createNewStone(int type, int row, int column, int level);
    // Lays a prepared stone (tests, tutorials, boards of a level); an empty one clears the cell.
    void setStone(int row, int column, const StoneState& stone);
    void loadMatrix();
    // Lays a stored board (the last stored row at the bottom) and raises the ladder to its
    // highest kind.
    const RoundEvents& loadFirstMatrix(const StoredBoard& board);

    // --- the piece and the preview
    const RoundEvents& createNextControlStone();
    const RoundEvents& createControlStone();
    // The preview holds exactly these kinds (two for a pair, four for a block, the third hidden
    // with hideThird) and becomes the piece; for prepared scenes (tests, tutorials).
    const RoundEvents& dealPiece(const std::vector<int>& kinds, bool hideThird = false);
    const RoundEvents& swapStone();
    const RoundEvents& moveTwoStone(kMoveType move);
    int getMinCollumnOfControlStone() const;
    int getMaxCollumnOfControlStone() const;
    // Where a stone of the piece would land if dropped now.
    int landingRow(const PieceStone& stone) const;
    // Drops the piece (or the gem); the landing step is left pending.
    const RoundEvents& moveDownStone();
    const Piece& controlStones() const { return controlStones_; }

    // --- gems (RoundGems.cpp)
    static constexpr int kGemKinds = 10;
    // A gem may replace the piece: the board at rest, a piece of two or more stones in play (no
    // gem yet), the round on and no tutorial running.
    bool canUseGem() const;
    // The falling piece becomes one gem of item `id` (1..10) at height 1 in column 2, turned
    // back to rotation 0; the preview stays. No events when refused (see canUseGem) or for an
    // id outside 1..10. The gem acts in the landing step (landPiece): no points, no chain
    // step, and matching resumes after SettleWait::AfterGem, except after gem 8 with a stone
    // under it, which deals a pair of that stone's kind and ends the settling at once.
    const RoundEvents& useGem(int id);
    const Preview& nextStones() const { return nextStones_; }
    int rotateState() const { return rotateState_; }

    // --- settling
    PendingStep pending() const { return pending_; }
    bool isSettling() const { return pending_.step != SettleStep::None; }
    // Runs the pending step, whatever its wait.
    const RoundEvents& advance();
    // Runs every pending step until the next piece is made or the round ends; the events of
    // the steps are not kept (bots and solvers).
    void settle();
    const RoundEvents& landPiece();
    // One gravity step for the whole board.
    const RoundEvents& checkMatching();
    const RoundEvents& matchingStep();
    const RoundEvents& chainEnd();
    // The top floating block of the column falls one row; adds StoneFell events to events().
    bool dropDownOneRow(int column, bool unused = false);

    // Parts of the matching step, for its readers and for tests: they change the board and add
    // no events (the matching step reports what they did). The group comes off the board; the
    // clearing effects take unlocked stones off and mark locked ones as hit.
    CellList checkAndRemoveStone(int row, int column, int type);
    CellList markCannotDropRowInCollumn(int column, bool unused = false);
    int checkCompineStype(const CellList& group) const;
    CellList clearAllStoneSameType(int type);
    CellList clearNumberStoneType(int n, int type);
    CellList checkClearRowAndColumn(int row, int column);
    CellList clearAllStoneInRect(int row, int column, int size);

    // Rearrangements and removals; each adds its events to events().
    void randomStonesPuzzle();
    void swapTwoStone(Cell a, Cell b);
    void moveUpOneRow(int row);
    void moveDownOneRow(int row);
    void destroyOneStone(Cell at);
    // A locked stone loses one lock level.
    void unLockStone(Cell at);
    void clearSomeStone(int n);

    // --- score and chain
    int getScore() const { return score_.get(); }
    // Negative scores are kept as 0.
    void setScore(int score);
    // Points of one group or effect, times the chain counter; nothing once the round is over.
    void addNewScore(int points);
    int chainCount() const { return chainValue_ - chainBase_; }
    const SealedNumber& scoreStore() const { return score_; }

    // --- the round
    // Ends the round (a clock ran out, say); nothing when it is over already.
    const RoundEvents& endRound(RoundOutcome outcome);
    // The stones fall off the board once the round has ended.
    void clearBoard();
    bool isRoundOver() const { return isRoundOver_; }
    // How the round ended; empty while it is on.
    std::optional<RoundOutcome> outcome() const { return outcome_; }
    bool isBusy() const { return isBusy_; }
    kGameMode gameMode() const { return mode_; }
    int topType() const { return topType_; }
    int maxType() const { return maxType_; }
    int forcedType() const { return forcedType_; }
    bool isForcedPair() const { return isForcedPair_; }
    bool isForcedTriple() const { return isForcedTriple_; }
    int forcedPairCount() const { return forcedPairCount_; }
    int forcedTripleCount() const { return forcedTripleCount_; }
    bool isShufflePending() const { return isShufflePending_; }
    bool isMoveUpPending() const { return isMoveUpPending_; }
    bool isMoveDownPending() const { return isMoveDownPending_; }
    int moveRow() const { return moveRow_; }
    // The level's targets as counted so far (none outside the campaign and puzzle modes).
    const LevelTargets& targets() const { return targets_; }
    void setTutorial(bool active, int step);
    bool isTutorialActive() const { return isTutorialActive_; }

    // The events of the last operation (and of the finer ones since).
    const RoundEvents& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    // The round as one JSON-ready value: mode, score, chain, topType, maxType, isRoundOver,
    // isBusy, board and effects (rows top first), piece (a gem marked "gem"), preview.
    engine::Value dumpState() const;

    // A non-negative draw of the round's generator ("a random number" of the rules).
    int randomNumber() { return static_cast<int>(rng_() & 0x7fffffffu); }

private:
    // An operation's scope: the outermost one starts a fresh list of events, the ones it runs
    // inside add to it.
    class Step {
    public:
        explicit Step(Round& round) : round_(round) {
            if (round_.depth_++ == 0) round_.events_.clear();
        }
        ~Step() { --round_.depth_; }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Round& round_;
    };
    void emit(RoundEvent e) { events_.push_back(e); }
    // A game event for the targets: reported, then counted while the round is on.
    void report(int type, int value);
    KindGrid kinds() const;
    bool effectsAllowed() const;
    void raiseTopType();
    RoundOutcome fullBoardOutcome() const;
    CellList catchStones(const CellList& candidates);
    void setPending(SettleStep step, SettleWait wait) { pending_ = {step, wait}; }
    void turnPair();
    void turnBlock();
    // The landing gem's action (RoundGems.cpp); sets what is pending next.
    void actGem(int gem, Cell at);
    // Every stone of the board, row by row from row 0.
    CellList allStones() const;

    kGameMode mode_ = kGameModeSingle;
    Matrix matrix_{};
    Piece controlStones_;
    Preview nextStones_;
    int rotateState_ = 0;
    int topType_ = 2;
    int maxType_ = 12;
    int forcedTripleCount_ = 0;
    bool isForcedTriple_ = false;
    int forcedPairCount_ = 0;
    bool isForcedPair_ = false;
    int forcedType_ = 0;
    bool isTutorialActive_ = false;
    std::optional<RoundOutcome> outcome_;
    int tutorialStep_ = 0;
    bool isRoundOver_ = false;
    bool isBusy_ = false;
    int chainBase_ = 0;
    int chainValue_ = 0;
    bool isShufflePending_ = false;
    bool isMoveUpPending_ = false;
    bool isMoveDownPending_ = false;
    int moveRow_ = 0;
    SealedNumber score_;
    LevelTargets targets_;
    // What the clearing effects of the current matching step took off the board.
    Matrix caughtStones_{};
    PendingStep pending_;
    int rearrangements_ = 0;
    std::mt19937 rng_;
    RoundEvents events_;
    int depth_ = 0;
};

}  // namespace board
