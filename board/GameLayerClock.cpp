// The play screen's per-frame clocks: the seconds played, the count-down of time attack and
// battle, the count-up of the endless mode, and the campaign's clock target.

#include <cstdio>

#include "board/GameLayer.h"
#include "data/GameTypes.h"

std::string GameLayer::clockText(double seconds, bool withHours) {
    const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
    char text[32];
    if (withHours) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    }
    return text;
}

void GameLayer::tickClocks(float frameSeconds) {
    const double dt = frameSeconds;
    playTime += dt;
    switch (gameMode) {
        case kGameModeTimeAttack:
        case kGameModeBattle:
            timeValue -= dt;
            if (timeValue > 0) {
                if (timeBar) timeBar->setPercent(static_cast<float>(timeValue * 100 / timeLimit));
                if (timeLabel) timeLabel->setString(clockText(timeValue, false));
            } else {
                showGameOver();
            }
            break;
        case kGameModeEndless:
            timeValue += dt;
            if (timeLabel) timeLabel->setString(clockText(timeValue, true));
            break;
        case kGameModeCampaign:
            // Only a level with a clock target runs out of time; a puzzle's clock never does.
            if (!round_.targets().has(kTargetTime)) break;
            timeValue -= dt;
            if (timeValue > 0) {
                updateStatusTarget(kTargetTime, static_cast<int>(timeValue));
            } else {
                showGameOver();
            }
            break;
        default:
            break;
    }
}
