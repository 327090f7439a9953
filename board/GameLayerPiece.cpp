// The falling piece on screen: the preview, the piece's sprites and where they hang as it
// turns and moves, the drop, the landing shadows and the progress ladder.

#include <algorithm>

#include "board/GameLayer.h"
#include "engine/actions/Actions.h"

using namespace engine;

namespace {
constexpr float kPieceMove = 0.06f;
}  // namespace

void GameLayer::createNextControlStone() {
    play(round_.createNextControlStone());
}

void GameLayer::createControlStone() {
    play(round_.createControlStone());
}

void GameLayer::dealPiece(const std::vector<int>& kinds, bool hideThird) {
    play(round_.dealPiece(kinds, hideThird));
}

void GameLayer::showPreview() {
    for (auto& s : nextStones) s->removeFromParent();
    nextStones.clear();
    if (!boardNode) return;
    const auto& preview = round_.nextStones();
    const bool pair = preview.size() == 2;
    const Size fs = boardNode->getContentSize();
    const Vec2 at(0.64f * fs.width, 0.84f * fs.height);
    // The stones sit around one point: side by side, or as the four corners of a square.
    static const Vec2 kPairAnchors[2] = {{1, 0.5f}, {0, 0.5f}};
    static const Vec2 kBlockAnchors[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (size_t i = 0; i < preview.size(); ++i) {
        auto s = Stone::createWithType(preview[i].type, -1, -1, [](MenuItem*) {});
        if (!s) continue;
        s->setScale(0.6f);
        boardNode->addChild(s, 3);
        s->setAnchorPoint(pair ? kPairAnchors[i] : kBlockAnchors[i]);
        s->placeAt(at);
        s->setVisible(preview[i].visible);
        nextStones.push_back(s);
    }
}

void GameLayer::showPiece() {
    for (auto& s : controlStones) s->removeFromParent();
    controlStones.clear();
    if (!boardNode) return;
    for (const board::PieceStone& p : round_.controlStones()) {
        auto s = p.isGem ? Stone::createWithGemsType(p.type, p.row, p.column, [](MenuItem*) {})
                         : Stone::createWithType(p.type, p.row, p.column, [](MenuItem*) {});
        if (!s) continue;
        s->setTag(p.id);  // the round's name for the stone, kept through turns
        boardNode->addChild(s, 2);
        controlStones.push_back(s);
    }
    placePiece(0);
    updateNewPreviewStones(false);
}

Vec2 GameLayer::pieceStonePosition(size_t index) const {
    const auto& piece = round_.controlStones();
    const board::PieceStone& p = piece[index];
    const float h = stoneSize_.height;
    const float x = cellPosition(8, p.column).x;
    const float hang = cellPosition(8, 0).y;
    if (piece.size() == 4) {
        // A block hangs a little lower. Square: the left and right pairs; diamond: left, top,
        // right and bottom around the centre.
        const float low = hang - 60, high = cellPosition(9, 0).y - 60;
        if (round_.rotateState() == 0) return Vec2(x, index == 1 || index == 2 ? high : low);
        if (index == 1) return Vec2(x, high);
        if (index == 3) return Vec2(x, low);
        return Vec2(x, low + h / 2);
    }
    if (piece.size() == 2 && piece[0].column == piece[1].column) {
        // Upright: the upper stone half a stone above the hanging height, the lower below.
        return Vec2(x, p.row == 2 ? hang + h / 2 : hang - h / 2);
    }
    return Vec2(x, hang);
}

void GameLayer::placePiece(float seconds) {
    const auto& piece = round_.controlStones();
    if (piece.size() != controlStones.size()) return;
    // The sprites follow the round's order, which a turn may change.
    std::vector<RefPtr<Stone>> ordered(piece.size());
    for (size_t i = 0; i < piece.size(); ++i) {
        for (auto& s : controlStones) {
            if (s->getTag() == piece[i].id) ordered[i] = s;
        }
    }
    if (std::find(ordered.begin(), ordered.end(), nullptr) != ordered.end()) return;
    controlStones = std::move(ordered);
    for (size_t i = 0; i < piece.size(); ++i) {
        Stone* s = controlStones[i].get();
        s->row = piece[i].row;
        s->column = piece[i].column;
        s->setVisible(piece[i].visible);
        if (seconds > 0) {
            s->moveStoneTo(pieceStonePosition(i), seconds);
        } else {
            s->placeAt(pieceStonePosition(i));
        }
    }
}

void GameLayer::swapStone() {
    play(round_.swapStone());
}

void GameLayer::moveTwoStone(kMoveType move) {
    play(round_.moveTwoStone(move));
}

void GameLayer::updateNewPreviewStones(bool clearOnly) {
    if (!isPreviewOptionOn()) return;
    for (auto& s : shadowStones) s->removeFromParent();
    shadowStones.clear();
    if (clearOnly || !boardNode) return;
    const auto& piece = round_.controlStones();
    auto add = [&](RefPtr<Stone> shadow, const board::PieceStone& of) {
        if (!shadow) return;
        boardNode->addChild(shadow, 1);
        shadow->placeAt(cellPosition(round_.landingRow(of), of.column));
        shadowStones.push_back(shadow);
    };
    // A gem's shadow is its own picture, faded so it does not pass for a gem on the board; a
    // piece's, the shadows of its kinds.
    for (const board::PieceStone& p : piece) {
        if (!p.visible) continue;
        if (p.isGem) {
            auto shadow = Stone::createWithGemsType(p.type, -1, -1);
            if (shadow) shadow->setOpacity(110);
            add(shadow, p);
        } else {
            add(Stone::createWithShadowType(p.type, -1, -1), p);
        }
    }
}

void GameLayer::moveDownStone() {
    if (round_.controlStones().empty() || round_.isBusy() || round_.isRoundOver()) return;
    play(round_.moveDownStone());
    runAction(Sequence::create({
        DelayTime::create(0.1f),
        CallFunc::create([this] {
            playSound("sfx_stones_drop.m4a");
            updateNewPreviewStones(true);
        }),
        DelayTime::create(0.1f),
        CallFunc::create([this] { runPendingStep(); }),
    }));
}

void GameLayer::createLockProgressStone(int type) {
    auto s = Stone::createWithType(type, -1, -1, [](MenuItem*) {});
    if (!s || !boardNode) return;
    s->setScale(0.9f);
    s->setOpacity(50);
    const float b = s->getContentSize().height * 0.9f;
    boardNode->addChild(s, 2);
    s->placeAt(Vec2(0.12f * boardNode->getContentSize().width, 30 + b / 2 + (type - 1) * b));
}

void GameLayer::createNewProgressStone(int type) {
    playSound("sfx_start_sound.m4a");
    auto s = Stone::createWithType(type, -1, -1, [](MenuItem*) {});
    if (!s || !boardNode) return;
    s->setScale(0.9f);
    const float b = s->getContentSize().height * 0.9f;
    const Size fs = boardNode->getContentSize();
    boardNode->addChild(s, 2);
    s->placeAt(Vec2(0.12f * fs.width, fs.height));
    s->moveStoneTo(Vec2(0.12f * fs.width, 30 + b / 2 + (type - 1) * b), 0.5f);
}
