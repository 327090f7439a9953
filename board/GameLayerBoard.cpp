// The grid: cells, stones on the board and the stored starting boards.

#include <algorithm>

#include "board/GameLayer.h"

using namespace engine;

Stone* GameLayer::createNewStone(int type, int row, int column, int level) {
    auto s = Stone::createWithType(type, row, column, [](MenuItem*) {});
    if (!s || !boardNode) return nullptr;
    boardNode->addChild(s, 1);
    s->setLevelStone(level);
    s->placeAt(cellPosition(row, column));
    if (okValue(row, column)) matrix[row][column] = s.get();
    return s.get();
}

int GameLayer::getLastRowOfCollumn(int column) const {
    if (column < 0 || column >= columns) return -1;
    for (int r = rows - 1; r >= 0; --r) {
        if (matrix[r][column]) return matrix[r][column]->row;
    }
    return -1;
}

void GameLayer::unLockStone(Stone* stone) {
    if (!stone) return;
    stone->isHit = false;
    stone->setLevelStone(stone->levelStone - 1);
}

void GameLayer::loadMatrix() {
    for (auto& r : visited) r.fill(false);
    for (auto& r : matrix) r.fill(nullptr);
}

Vec2 GameLayer::cellPosition(int row, int column) const {
    const float W = boardNode ? boardNode->getContentSize().width : 0;
    const float w = stoneSize_.width, h = stoneSize_.height;
    return Vec2(0.29f * W + 0.5f * w + column * w, 30 + 0.5f * h + row * h);
}

int GameLayer::stoneCount() const {
    int n = 0;
    for (auto& r : matrix) {
        for (Stone* s : r) n += s ? 1 : 0;
    }
    return n;
}

void GameLayer::loadStoredBoard(const std::vector<std::vector<int>>& stored) {
    // The last stored row is the bottom row; rows past the top of the board are ignored.
    const int R = static_cast<int>(stored.size());
    int largest = 0;
    for (int i = 1; i <= R && i <= rows; ++i) {
        const auto& line = stored[static_cast<size_t>(R - i)];
        for (int j = 0; j < columns && j < static_cast<int>(line.size()); ++j) {
            const int c = line[static_cast<size_t>(j)];
            const int kind = c % 100, level = c / 100;
            if (c <= 0 || kind <= 0 || kind > maxType) continue;
            if (createNewStone(kind, i - 1, j, std::clamp(level, 0, 9)))
                largest = std::max(largest, kind);
        }
    }
    const int oldTop = topType;
    topType = std::clamp(largest, 2, maxType);
    for (int k = std::max(3, oldTop + 1); k <= topType; ++k) createNewProgressStone(k);
}
