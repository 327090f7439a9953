// The falling piece: drawing the next one, the preview, rotating, moving, dropping, the landing
// shadows and the progress ladder.

#include <algorithm>

#include "board/GameLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"

using namespace engine;

namespace {
constexpr float kPieceMove = 0.06f;

}  // namespace

void GameLayer::createNextControlStone() {
    const bool wasTriple = isForcedTriple, wasPair = isForcedPair;
    if (isForcedTriple) {
        if (--forcedTripleCount <= 0) {
            forcedTripleCount = 0;
            isForcedTriple = false;
        }
        forcedPairCount = 0;
        isForcedPair = false;
    } else if (isForcedPair) {
        if (--forcedPairCount <= 0) {
            forcedPairCount = 0;
            isForcedPair = false;
        }
    }
    const bool forced = wasTriple || wasPair;

    for (auto& s : nextStones) s->removeFromParent();
    nextStones.clear();

    int roll = wasTriple ? 200 : wasPair ? 0 : GameLayer::randomNumber() % 100;
    if (isTutorialActive && gameMode == kGameModeSingle) roll = 0;
    const bool pair = board::BoardRules::rollIsPair(roll, topType);
    const int count = pair ? 2 : 4;

    std::vector<int> kinds;
    for (int i = 0; i < count; ++i) {
        if (forced) {
            kinds.push_back(forcedType);
        } else if (i == 0) {
            kinds.push_back(GameLayer::randomNumber() % topType + 1);
        } else if (gameMode == kGameModeTimeAttack || gameMode == kGameModePuzzle) {
            // These modes keep the piece's kinds close together.
            const int m = gameMode == kGameModeTimeAttack ? 2 : 3;
            const int d = GameLayer::randomNumber() % m + 1;
            kinds.push_back(GameLayer::randomNumber() % 2 == 1 ? std::max(kinds[0] - d, 1)
                                                               : std::min(kinds[0] + d, topType));
        } else {
            kinds.push_back(GameLayer::randomNumber() % topType + 1);
        }
    }
    if (pair && isTutorialActive && gameMode == kGameModeSingle) {
        for (int& k : kinds) k = tutorialStep == 10 ? 2 : 1;
    }

    const Size fs = boardNode->getContentSize();
    const Vec2 at(0.64f * fs.width, 0.84f * fs.height);
    static const Vec2 kPairAnchors[2] = {{1, 0.5f}, {0, 0.5f}};
    static const Vec2 kBlockAnchors[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < count; ++i) {
        auto s = Stone::createWithType(kinds[static_cast<size_t>(i)], -1, -1, [](MenuItem*) {});
        if (!s) continue;
        s->setScale(0.6f);
        boardNode->addChild(s, 3);
        s->setAnchorPoint(pair ? kPairAnchors[i] : kBlockAnchors[i]);
        s->placeAt(at);
        nextStones.push_back(s);
    }
    if (!pair && nextStones.size() == 4) {
        nextStones[2]->setVisible(roll > 96 && !forced);
    }
}

void GameLayer::createControlStone() {
    rotateState = 0;
    controlStones.clear();
    auto make = [&](size_t from, int row, int column, float y) -> RefPtr<Stone> {
        auto s = Stone::createWithType(nextStones[from]->type, row, column, [](MenuItem*) {});
        if (!s) return nullptr;
        boardNode->addChild(s, 2);
        s->placeAt(Vec2(cellPosition(8, column).x, y));
        return s;
    };
    if (nextStones.size() == 2) {
        const float y = cellPosition(8, 0).y;
        for (size_t i = 0; i < 2; ++i) {
            if (auto s = make(i, 1, 2 + static_cast<int>(i), y)) controlStones.push_back(s);
        }
    } else if (nextStones.size() == 4) {
        const float low = cellPosition(8, 0).y - 60, high = cellPosition(9, 0).y - 60;
        const int rowsOf[4] = {1, 2, 2, 1}, colsOf[4] = {2, 2, 3, 3};
        for (size_t i = 0; i < 4; ++i) {
            auto s = make(i, rowsOf[i], colsOf[i], rowsOf[i] == 1 ? low : high);
            if (!s) continue;
            if (i == 2) s->setVisible(nextStones[2]->isVisible());
            controlStones.push_back(s);
        }
    }
    createNextControlStone();
    updateNewPreviewStones(false);
}

int GameLayer::getMinCollumnOfControlStone() const {
    int m = 100;
    for (auto& s : controlStones) {
        if (s->isVisible()) m = std::min(m, s->column);
    }
    return m;
}

int GameLayer::getMaxCollumnOfControlStone() const {
    int m = 0;
    for (auto& s : controlStones) {
        if (s->isVisible()) m = std::max(m, s->column);
    }
    return m;
}

void GameLayer::swapStone() {
    const float w = stoneSize_.width, h = stoneSize_.height;
    if (controlStones.size() == 2) {
        playSound("sfx_move_rotate.m4a");
        Stone* A = controlStones[0].get();
        Stone* B = controlStones[1].get();
        const Vec2 a = A->restPosition, b = B->restPosition;
        const bool atRightEdge = getMaxCollumnOfControlStone() >= columns - 1;
        switch (rotateState) {
            case 0:  // A left, B right: B goes under A
                B->moveStoneTo(Vec2(a.x, a.y - h / 2), kPieceMove);
                A->moveStoneTo(Vec2(a.x, a.y + h / 2), kPieceMove);
                B->column = A->column;
                A->row = 2;
                B->row = 1;
                rotateState = 1;
                break;
            case 1:  // A above B
                if (!atRightEdge) {
                    B->moveStoneTo(Vec2(b.x, b.y + h / 2), kPieceMove);
                    A->moveStoneTo(Vec2(b.x + w, b.y + h / 2), kPieceMove);
                    A->column += 1;
                    A->row = B->row = 1;
                    rotateState = 2;
                } else {
                    // At the right edge the upright pair lies down to the left.
                    B->moveStoneTo(Vec2(b.x - w, b.y + h / 2), kPieceMove);
                    A->moveStoneTo(Vec2(a.x, a.y - h / 2), kPieceMove);
                    B->column -= 1;
                    A->row = B->row = 1;
                    std::swap(controlStones[0], controlStones[1]);
                    rotateState = 0;
                }
                break;
            case 2:  // B left, A right: A goes under B
                A->moveStoneTo(Vec2(b.x, b.y - h / 2), kPieceMove);
                B->moveStoneTo(Vec2(b.x, b.y + h / 2), kPieceMove);
                A->column = B->column;
                B->row = 2;
                A->row = 1;
                rotateState = 3;
                break;
            default:  // 3: B above A
                if (!atRightEdge) {
                    A->moveStoneTo(Vec2(a.x, a.y + h / 2), kPieceMove);
                    B->moveStoneTo(Vec2(a.x + w, a.y + h / 2), kPieceMove);
                    B->column += 1;
                } else {
                    A->moveStoneTo(Vec2(a.x - w, a.y + h / 2), kPieceMove);
                    B->moveStoneTo(Vec2(b.x, b.y - h / 2), kPieceMove);
                    A->column -= 1;
                }
                A->row = B->row = 1;
                rotateState = 0;
                break;
        }
        updateNewPreviewStones(false);
        return;
    }
    if (controlStones.size() != 4) return;  // a gem does not turn
    playSound("sfx_move_rotate.m4a");
    Stone* S[4] = {controlStones[0].get(), controlStones[1].get(), controlStones[2].get(),
                   controlStones[3].get()};
    auto by = [&](Stone* s, float dx, float dy) {
        s->moveStoneTo(s->restPosition + Vec2(dx, dy), kPieceMove);
    };
    if (rotateState == 0) {
        if (S[1]->column < columns - 1 && S[2]->column < columns - 1) {
            by(S[0], 0, h / 2);
            by(S[1], w, 0);
            by(S[2], w, -h / 2);
            S[1]->column += 1;
            S[2]->column += 1;
        } else {
            by(S[0], -w, h / 2);
            by(S[2], 0, -h / 2);
            by(S[3], -w, 0);
            S[0]->column -= 1;
            S[3]->column -= 1;
        }
        S[0]->row = 1;
        S[1]->row = S[3]->isVisible() ? 2 : 1;
        S[2]->row = 1;
        S[3]->row = 1;
        rotateState = 1;
    } else {
        if (S[2]->column > 0 && S[3]->column > 0) {
            by(S[0], 0, h / 2);
            by(S[2], -w, -h / 2);
            by(S[3], -w, 0);
            S[2]->column -= 1;
            S[3]->column -= 1;
        } else {
            by(S[0], w, h / 2);
            by(S[1], w, 0);
            by(S[2], 0, -h / 2);
            S[0]->column += 1;
            S[1]->column += 1;
        }
        S[0]->row = S[3]->isVisible() ? 2 : 1;
        S[1]->row = S[2]->isVisible() ? 2 : 1;
        S[2]->row = 1;
        S[3]->row = 1;
        controlStones = {controlStones[3], controlStones[0], controlStones[1], controlStones[2]};
        rotateState = 0;
    }
    updateNewPreviewStones(false);
}

void GameLayer::moveTwoStone(kMoveType move) {
    if (controlStones.empty()) return;
    const int step = move == kMoveLeft ? -1 : 1;
    if (move == kMoveLeft && getMinCollumnOfControlStone() < 1) return;
    if (move == kMoveRight && getMaxCollumnOfControlStone() >= columns - 1) return;
    playSound("sfx_move_rotate.m4a");
    for (auto& s : controlStones) {
        s->moveStoneTo(s->restPosition + Vec2(step * stoneSize_.width, 0), kPieceMove);
        s->column += step;
    }
    updateNewPreviewStones(false);
}

void GameLayer::updateNewPreviewStones(bool clearOnly) {
    if (!isPreviewOptionOn()) return;
    for (auto& s : shadowStones) s->removeFromParent();
    shadowStones.clear();
    if (clearOnly) return;
    auto add = [&](RefPtr<Stone> shadow, Stone* of) {
        if (!shadow) return;
        int row = getLastRowOfCollumn(of->column) + of->row;
        boardNode->addChild(shadow, 1);
        shadow->placeAt(cellPosition(row, of->column));
        shadowStones.push_back(shadow);
    };
    if (controlStones.size() == 1) {
        Stone* gem = controlStones[0].get();
        if (gem->isVisible()) add(Stone::createWithGemsType(gem->type, -1, -1), gem);
        return;
    }
    for (auto& s : controlStones) {
        if (s->isVisible()) add(Stone::createWithShadowType(s->type, -1, -1), s.get());
    }
}

void GameLayer::moveDownStone() {
    if (controlStones.empty()) return;
    isBusy = true;
    // Landing rows from the board as it is, before any stone of the piece lands.
    std::vector<int> landing;
    for (auto& s : controlStones) landing.push_back(getLastRowOfCollumn(s->column));
    std::vector<RefPtr<Stone>> kept;
    for (size_t i = 0; i < controlStones.size(); ++i) {
        Stone* s = controlStones[i].get();
        if (!s->isVisible()) {
            s->removeFromParent();
            continue;
        }
        s->row += landing[i];
        s->moveStoneTo(cellPosition(s->row, s->column), kPieceMove);
        kept.push_back(controlStones[i]);
    }
    controlStones = std::move(kept);
    chainValue = chainBase;
    runAction(Sequence::create({
        DelayTime::create(0.1f),
        CallFunc::create([this] {
            playSound("sfx_stones_drop.m4a");
            updateNewPreviewStones(true);
        }),
        DelayTime::create(0.1f),
        CallFunc::create([this] { landPiece(); }),
    }));
}

void GameLayer::createLockProgressStone(int type) {
    auto s = Stone::createWithType(type, -1, -1, [](MenuItem*) {});
    if (!s) return;
    s->setScale(0.9f);
    s->setOpacity(50);
    const float b = s->getContentSize().height * 0.9f;
    boardNode->addChild(s, 2);
    s->placeAt(Vec2(0.12f * boardNode->getContentSize().width, 30 + b / 2 + (type - 1) * b));
}

void GameLayer::createNewProgressStone(int type) {
    playSound("sfx_start_sound.m4a");
    auto s = Stone::createWithType(type, -1, -1, [](MenuItem*) {});
    if (!s) return;
    s->setScale(0.9f);
    const float b = s->getContentSize().height * 0.9f;
    const Size fs = boardNode->getContentSize();
    boardNode->addChild(s, 2);
    s->placeAt(Vec2(0.12f * fs.width, fs.height));
    s->moveStoneTo(Vec2(0.12f * fs.width, 30 + b / 2 + (type - 1) * b), 0.5f);
    reportTarget(kTargetReachKind, type);
}
