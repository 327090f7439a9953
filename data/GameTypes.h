#pragma once
// The enumerations the game shares: stone kinds, moves, modes and target types.

enum kStoneType {
    kStoneNone = 0,
    // Kinds 1..12 climb the ladder; the numbers 1..10 also name the ten gem kinds.
    kStoneTop = 12,
};

enum kMoveType {
    kMoveLeft = 0,
    kMoveRight = 1,
};

enum kGameMode {
    kGameModeSingle = 0,
    kGameModeTimeAttack = 1,
    kGameModeEndless = 2,
    kGameModeCampaign = 3,
    kGameModePuzzle = 4,
    kGameModeOnline = 5,
    kGameModeBattle = 6,
};

enum TargeType {
    kTargetScore = 1,
    kTargetCombo = 2,
    kTargetCreateKind = 3,
    kTargetReachKind = 4,
    kTargetStonesLeft = 5,
    kTargetTurns = 6,
    kTargetKindLeft = 7,
    kTargetTopKind = 8,
    kTargetUseKind = 9,
    kTargetTime = 10,
};
