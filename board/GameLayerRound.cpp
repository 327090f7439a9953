// The end of a round: the board shakes, then every stone falls off the screen.

#include <cmath>
#include <cstdio>

#include "board/GameLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"

using namespace engine;

// Ends a round by shaking the screen and the stones for 0.8 seconds and then dropping each stone
// along a random arc. endShown_ makes a second call do nothing. The stones are held by counted
// references meanwhile, because the board and its matrix are emptied before they have finished
// falling.
void GameLayer::showGameOver() {
    if (endShown_) return;
    endShown_ = true;
    round_.endRound(board::RoundOutcome::GameOver);  // nothing when the round ended it itself
    shakeScreen();
    std::vector<RefPtr<Stone>> stones;
    for (int r = 0; r < board::kRows; ++r) {
        for (int c = 0; c < board::kColumns; ++c) {
            if (Stone* s = matrix[r][c]) {
                shakeObject(s, 0.5f, r * 100 + c);
                stones.push_back(s);
            }
        }
    }
    runAction(Sequence::create({
        DelayTime::create(0.8f),
        CallFunc::create([this, stones] {
            round_.clearBoard();
            for (auto& s : stones) {
                char key[32];
                // The key repeats the number passed to shakeObject, so row 2, column 5 gives
                // "shake_205" and stops that stone's shaking.
                std::snprintf(key, sizeof key, "shake_%d", s->row * 100 + s->column);
                unschedule(key);
                if (okValue(s->row, s->column) && matrix[s->row][s->column] == s.get()) {
                    matrix[s->row][s->column] = nullptr;
                }
                dropObject(s.get());
            }
        }),
    }));
    unscheduleUpdate();
}

void GameLayer::dropObject(Stone* stone) {
    if (!stone || !stone->getParent()) return;
    const float a = static_cast<float>(Random::shared().nextU32() % 180) * 3.14159265f / 180.0f;
    const Vec2 p = stone->getPosition();
    const float bottom = stone->getParent()->convertToNodeSpace(Vec2(0, visibleOrigin_.y)).y -
                         1.5f * stoneSize_.height;
    const float ca = std::cos(a), sa = std::sin(a);
    // Earlier actions are dropped so that they cannot compete with the fall. The path takes 0.7
    // seconds, but the stone removes itself only after 2.6, when shrinking and waiting are over.
    stone->stopAllActions();
    stone->runAction(Spawn::create({
        BezierTo::create(
            0.7f, BezierConfig{Vec2(p.x + 400 * ca, p.y + 1200 * sa), Vec2(p.x + 1200 * ca, p.y),
                               Vec2(p.x + 1600 * ca, bottom)}),
        Sequence::create(
            {ScaleTo::create(1.8f, 0.3f), DelayTime::create(0.8f), RemoveSelf::create()}),
    }));
}
