// The board's sprites: one Stone per occupied cell of the round, placed on the grid.

#include "board/GameLayer.h"

using namespace engine;

// Writes the stone to the round first, then gives it a sprite, so the round and `matrix` describe
// the same cell. The guard stands before both, so a cell off the grid or a missing boardNode
// changes neither.
Stone* GameLayer::createNewStone(int type, int row, int column, int level) {
    if (!okValue(row, column) || !boardNode) return nullptr;
    round_.createNewStone(type, row, column, level);
    return addStoneSprite(type, row, column, level);
}

// Handles the sprite only; the round is left to the caller.
Stone* GameLayer::addStoneSprite(int type, int row, int column, int level) {
    if (!okValue(row, column) || !boardNode) return nullptr;
    auto s = Stone::createWithType(type, row, column, [](MenuItem*) {});
    if (!s) return nullptr;
    // The old sprite goes only once the new one exists, so a failed creation leaves the cell as it
    // was.
    if (Stone* old = matrix[row][column]) old->removeFromParent();
    boardNode->addChild(s, 1);
    s->setLevelStone(level);
    s->placeAt(cellPosition(row, column));
    matrix[row][column] = s.get();
    return s.get();
}

Stone* GameLayer::placeStone(int row, int column, const board::StoneState& stone) {
    if (!okValue(row, column)) return nullptr;
    round_.setStone(row, column, stone);
    if (stone.empty()) {
        if (Stone* old = takeFromMatrix(board::Cell{row, column})) old->removeFromParent();
        return nullptr;
    }
    Stone* s = addStoneSprite(stone.type, row, column, stone.levelStone);
    if (s) s->compineStyle = stone.compineStyle;
    return s;
}

// Slots are nulled along with the removal, since `matrix` holds plain pointers that do not keep a
// sprite alive.
void GameLayer::loadMatrix() {
    round_.loadMatrix();
    for (auto& r : matrix) {
        for (Stone*& s : r) {
            if (s) s->removeFromParent();
            s = nullptr;
        }
    }
}

// With W 1000 and stones 80 by 80, row 2, column 3 gives x = 290 + 40 + 240 = 570 and y = 30 + 40
// + 160 = 230.
Vec2 GameLayer::cellPosition(int row, int column) const {
    const float W = boardNode ? boardNode->getContentSize().width : 0;
    const float w = stoneSize_.width, h = stoneSize_.height;
    return Vec2(0.29f * W + 0.5f * w + column * w, 30 + 0.5f * h + row * h);
}

// Empties the slot but leaves the sprite on boardNode; the caller must remove it.
Stone* GameLayer::takeFromMatrix(board::Cell at) {
    if (!okValue(at.row, at.column)) return nullptr;
    Stone* s = matrix[at.row][at.column];
    matrix[at.row][at.column] = nullptr;
    return s;
}
