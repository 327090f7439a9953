#pragma once
// FinishType: where the player stands with one achievement, as the record stores it ("finish").

#include <cstdint>

enum FinishType : int32_t {
    kFinishInProgress = 0,
    // Goal reached, reward waiting on the achievements screen.
    kFinishCompleted = 1,
    kFinishRewardTaken = 2,
};
