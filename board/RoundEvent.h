#pragma once
// RoundEvent: what one step of the round did, in the order it happened. The round's steps
// change the model at once and return these; the play screen turns each into its moves,
// sounds, labels and effects, with its own timing. A bot or a test may ignore them.
//
// Cells are board cells (row 0 at the bottom). Piece stones are named by their id, which stays
// the same while the piece turns and moves (see PieceStone).

#include <variant>
#include <vector>

#include "board/BoardRules.h"

namespace board {

// How a round ended.
enum class RoundOutcome {
    GameOver,         // a full board in the single, time-attack, online and battle modes; a clock
    MissionFailed,    // a campaign level or a puzzle: a full board, or a limit ran out first
    MissionComplete,  // every target of a campaign level or a puzzle is met
};

// A stone of the board fell one row under gravity.
struct StoneFell {
    Cell from, to;
};
// One move of a rearrangement (shuffle, a swap of two stones). The moves of one rearrangement
// share a batch and happen at once: every stone leaves its `from` before any arrives.
struct StoneMoved {
    Cell from, to;
    int batch = 0;  // the moves of one rearrangement share it
};
// A visible stone of the dropped piece heads for its landing cell; an invisible one is gone.
struct PieceStoneDropped {
    int id = 0;
    bool visible = true;
    Cell to;
};
// The dropped stones stand in the board now.
struct PieceLanded {};
// A group of `size` stones of `kind` combines; `code` is its shape code. With the stones its
// effects caught, `removed` stones are taken (locked ones among them only lose a lock). What it
// causes (effects, points, the removals, the new stone) follows.
struct GroupCombined {
    int kind = 0;
    int code = 0;
    int size = 0;
    int chain = 0;
    int removed = 0;
    bool effectFired = false;
};
// A special stone of the group fired its effect.
struct EffectFired {
    Cell at;
    int code = 0;
};
// A locked stone caught by an effect lost one lock level and stays.
struct LockTaken {
    Cell at;
    int levelStone = 0;
};
// The new stone of a combination (kind `type`, carrying `compineStyle`).
// A stone of a level's starting board was laid in its cell.
struct StoneLaid {
    Cell at;
    int type = 0;
    int levelStone = 0;
};
struct StoneMade {
    Cell at;
    int type = 0;
    int compineStyle = 0;
};
// A stone left the board: merged into a group's new stone (or burst, when none was made), or
// destroyed on its own (the endless overflow, a gem's action).
struct StoneRemoved {
    enum class How { Combined, Destroyed };
    Cell at;
    How how = How::Combined;
};
// The combo check of one new stone, or of one stone of a group that made none.
struct ComboCounted {
    int chain = 0;
    bool forNewStone = true;
};
// Points added: `points` for the group or effect, `gained` after the chain multiplier.
struct PointsScored {
    int points = 0;
    int gained = 0;
    int before = 0;
    int score = 0;
};
// A kind joined the ladder; `byCombination` is false for the kinds a round starts with.
struct KindUnlocked {
    int type = 0;
    bool byCombination = true;
};
// A chain ended after `chain` groups (a rating is due from three).
struct ChainEnded {
    int chain = 0;
};
// The endless mode's full board: `penalty` points off, stones removed next.
struct BoardOverflowed {
    int penalty = 0;
    int score = 0;
};
// A new preview; a new falling piece (read both from the round): also the gem that replaced
// the piece, and the pair gem 8 deals.
struct PreviewDrawn {};
struct PieceMade {};
// The falling piece turned or moved one column.
struct PieceTurned {};
struct PieceShifted {
    int step = 0;  // -1 left, +1 right
};
// A game event for the level targets: type (TargeType) and value.
struct TargetReported {
    int type = 0;
    int value = 0;
};
// A level target's remaining value changed (types 2, 3, 4, 6 and 9 show it as their count; the
// score, stones-left and kinds-left targets keep their text).
struct TargetCounted {
    int type = 0;
    int remaining = 0;
};
// A level target is done: its panel takes the finish mark (once per target).
struct TargetFinished {
    int type = 0;
};
struct RoundEnded {
    RoundOutcome outcome = RoundOutcome::GameOver;
};
// A gem of kind `gem` (its item, 1..10) landed in `at` and acts; what it does follows (stones
// destroyed, locks taken, swaps, a shuffle, a copy, a new pair), then the gem's end.
struct GemActed {
    int gem = 0;
    Cell at;
};
// Gem 9: the stone in `from` was copied, kind and lock, into `to`, the cell the gem held.
struct StoneCopied {
    Cell from, to;
    int type = 0;
    int levelStone = 0;
};
// A used gem left the board without bursting.
struct GemRemoved {
    Cell at;
};

using RoundEvent =
    std::variant<StoneFell, StoneMoved, PieceStoneDropped, PieceLanded, GroupCombined, EffectFired,
                 LockTaken, StoneMade, StoneRemoved, ComboCounted, PointsScored, KindUnlocked,
                 ChainEnded, BoardOverflowed, PreviewDrawn, PieceMade, PieceTurned, PieceShifted,
                 TargetReported, TargetCounted, TargetFinished, RoundEnded, StoneLaid, GemActed,
                 StoneCopied, GemRemoved>;
using RoundEvents = std::vector<RoundEvent>;

}  // namespace board
