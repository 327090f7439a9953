// Settling after a drop: gravity one row per step, the group search, combining into the next
// kind with the shape effects, the chain and its end (full board, pending board effects, the
// next piece).

#include <algorithm>
#include <cstdio>

#include "board/GameLayer.h"
#include "board/GameObject.h"
#include "board/Pictures.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/particles/ParticleSystem.h"

using namespace engine;

namespace {
const char* kSettleKey = "kKeySettleStep";

bool effectsAllowedIn(kGameMode m) {
    return m == kGameModeSingle || m == kGameModeTimeAttack || m == kGameModeCampaign ||
           m == kGameModeOnline || m == kGameModeBattle;
}

void addUnique(std::vector<Stone*>& list, const std::vector<Stone*>& more) {
    for (Stone* s : more) {
        if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    }
}
}  // namespace

void GameLayer::landPiece() {
    bool overflow = false;
    size_t landed = 0;
    for (auto& s : controlStones) {
        if (!s->isVisible()) continue;
        if (!okValue(s->row, s->column)) {
            // No room left in that column: the board is full.
            overflow = true;
            s->removeFromParent();
            continue;
        }
        matrix[s->row][s->column] = s.get();
        ++landed;
    }
    const size_t pieceSize = controlStones.size();
    controlStones.clear();
    if (overflow) {
        showGameOver();
        return;
    }
    if (pieceSize >= 2 && landed > 0) {
        checkMatching();
    } else {
        chainEnd();
    }
}

bool GameLayer::dropDownOneRow(int column, bool) {
    const int top = getLastRowOfCollumn(column);
    if (top < 0) return false;
    int last = -1;
    for (int r = top; r >= 0; --r) {
        if (matrix[r][column]) {
            last = r;
            continue;
        }
        if (last < 0) continue;
        // A gap under the highest floating block: the block falls one row.
        for (int rr = last; rr < rows; ++rr) {
            Stone* s = matrix[rr][column];
            if (!s) continue;
            matrix[rr - 1][column] = s;
            matrix[rr][column] = nullptr;
            s->row = rr - 1;
            s->moveStoneTo(cellPosition(rr - 1, column), 0.1f);
        }
        return true;
    }
    return false;
}

void GameLayer::checkMatching() {
    bool moved = false;
    for (int c = 0; c < columns; ++c) moved = dropDownOneRow(c) || moved;
    if (moved) {
        scheduleOnce([this](float) { checkMatching(); }, 0.1f, kSettleKey);
    } else {
        scheduleOnce([this](float) { matchingStep(); }, 0.1f, kSettleKey);
    }
}

std::vector<Stone*> GameLayer::checkAndRemoveStone(int row, int column, int type) {
    board::KindGrid kinds{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) kinds[r][c] = matrix[r][c] ? matrix[r][c]->type : 0;
    }
    for (auto& v : visited) v.fill(false);
    board::VisitGrid marks{};
    groupCount = board::BoardRules::dfs(kinds, row, column, type, marks);
    std::vector<Stone*> out;
    if (groupCount <= 2) return out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            visited[r][c] = marks[r][c];
            if (matrix[r][c]) matrix[r][c]->isMarked = marks[r][c];
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Stone* s = matrix[r][c];
            if (s && s->isMarked) {
                out.push_back(s);
                matrix[r][c] = nullptr;
            }
        }
    }
    return out;
}

std::vector<Stone*> GameLayer::markCannotDropRowInCollumn(int column, bool) {
    for (int r = 0; r < rows; ++r) {
        Stone* s = matrix[r][column];
        if (!s) continue;
        auto group = checkAndRemoveStone(r, column, s->type);
        if (group.size() > 2) return group;
    }
    return {};
}

int GameLayer::checkCompineStype(const std::vector<Stone*>& group) const {
    std::vector<board::Cell> cells;
    for (Stone* s : group) cells.push_back({s->row, s->column});
    return board::BoardRules::shapeCode(cells);
}

void GameLayer::matchingStep() {
    std::vector<Stone*> group;
    for (int c = 0; c < columns && group.empty(); ++c) group = markCannotDropRowInCollumn(c);
    if (group.empty()) {
        chainEnd();
        return;
    }
    chainValue += 1;
    const int code = checkCompineStype(group);
    const int kind = group.front()->type;
    std::vector<Stone*> removal = group;
    bool anyLocked = false, fired = false;
    for (Stone* s : group) {
        reportTarget(kTargetUseKind, s->type);
        if (s->levelStone > 0) anyLocked = true;
        switch (s->compineStyle) {
            case 1:
                addUnique(removal, clearAllStoneSameType(s->type));
                addNewScore(200);
                break;
            case 2:
                addUnique(removal, clearNumberStoneType(5, 1));
                addNewScore(200);
                break;
            case 3:
                addUnique(removal, checkClearRowAndColumn(s->row, s->column));
                addNewScore(500);
                break;
            case 4:
                isForcedPair = true;
                forcedPairCount = 2;
                addNewScore(200);
                break;
            case 5:
                isShufflePending = true;
                addNewScore(300);
                break;
            case 6:
                addNewScore(300);
                break;
            case 7:
                isForcedTriple = true;
                forcedTripleCount = 3;
                addNewScore(200);
                break;
            case 8:
                addUnique(removal, clearAllStoneInRect(s->row, s->column, 3));
                addNewScore(250);
                break;
            case 9:
                isMoveUpPending = true;
                moveRow = s->row;
                addNewScore(250);
                break;
            case 10:
                isMoveDownPending = true;
                moveRow = s->row;
                addNewScore(250);
                break;
            default:
                continue;
        }
        fired = true;
    }
    if (!fired) addNewScore(static_cast<int>(removal.size()) * kind * 5);

    if (fired) playSound("sfx_combine.m4a");
    playSound(removal.size() > 4 ? "sfx_dissappear.m4a" : "sfx_small_destruct.m4a");

    // Locked stones caught by an effect lose a lock instead of leaving the board.
    std::vector<Stone*> leaving;
    for (Stone* s : removal) {
        if (s->levelStone > 0 && s->isHit) {
            unLockStone(s);
        } else {
            leaving.push_back(s);
        }
    }

    // The new stone, where the group's lowest, leftmost stone was.
    const int newKind = anyLocked ? kind : kind + 1;
    Stone* made = nullptr;
    if (newKind <= maxType && !leaving.empty()) {
        const Stone* first = leaving.front();
        made = createNewStone(newKind, first->row, first->column, 0);
    }
    if (made) {
        const bool effects = effectsAllowedIn(gameMode);
        if (effects) made->compineStyle = code;
        if (isForcedPair || isForcedTriple) forcedType = newKind;
        if (code > 0 && effects) {
            if (gameMode == kGameModeSingle) updateAchievement(4, code, 1);
            if (auto mark = GameObject::create("combine")) {
                mark->setPosition(made->getContentSize().width / 2,
                                  made->getContentSize().height / 2);
                made->addChild(mark, 3, "combine");
                char anim[16];
                std::snprintf(anim, sizeof anim, "idle%d", code);
                mark->playAnimationForever(anim);
            }
        }
        revealNewStone(made, code > 0);
    }
    removeWithSparks(leaving, made);

    // The ladder climbs when the removed stones were of the highest kind so far.
    for (Stone* s : leaving) {
        const int t = topType;
        bool raised = false;
        if (s->type == t && t < maxType) {
            raiseTopType(&raised);
            if (s->compineStyle == 6 && topType < maxType) raiseTopType(&raised);
        } else if (s->type == t - 1 && s->compineStyle == 6 && t < maxType) {
            raiseTopType(&raised);
        }
    }
    scheduleOnce([this](float) { checkMatching(); }, 0.72f, kSettleKey);
}

void GameLayer::raiseTopType(bool* raised) {
    topType += 1;
    *raised = true;
    createNewProgressStone(topType);
    if (gameMode == kGameModeSingle) updateAchievement(1, topType, 1);
}

void GameLayer::revealNewStone(Stone* stone, bool) {
    RefPtr<Stone> keep(stone);
    stone->setVisible(false);
    bloom(stone);
    stone->runAction(Sequence::create({
        DelayTime::create(0.5f),
        CallFunc::create([this, keep] {
            playSound("sfx_transmute_effect.m4a");
            keep->setVisible(true);
            if (!keep->getParent()) return;
            Node* field = keep->getParent();
            if (auto halo = pictures::sprite("halo_large.png")) {
                halo->setScale(0.1f);
                halo->setPosition(keep->getPosition());
                field->addChild(halo, 2);
                halo->runAction(
                    Sequence::create({ScaleTo::create(0.6f, 1.4f), RemoveSelf::create()}));
            }
            if (auto burst = ParticleSystem::create("halo.plist")) {
                burst->setPosition(keep->getPosition());
                burst->setAutoRemoveOnFinish(true);
                field->addChild(burst, 3);
            }
        }),
        DelayTime::create(0.2f),
        CallFunc::create([this, keep] {
            grayNormal(keep.get());
            checkEffectCombo();
            reportTarget(kTargetCreateKind, keep->type);
        }),
    }));
}

void GameLayer::removeWithSparks(const std::vector<Stone*>& removed, Stone* target) {
    RefPtr<Stone> to(target);
    for (Stone* s : removed) {
        RefPtr<Stone> keep(s);
        bloom(s);
        s->runAction(Sequence::create({
            DelayTime::create(0.15f),
            CallFunc::create([this, keep, to] {
                createEffect(keep.get(), to.get());
                if (!to) checkEffectCombo();
            }),
            FadeOut::create(0.01f),
            RemoveSelf::create(),
        }));
    }
}

bool GameLayer::anyEffectPending() const {
    return isShufflePending || isMoveUpPending || isMoveDownPending;
}

void GameLayer::chainEnd() {
    const int chain = chainCount();
    if (chain > 2) {
        runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this, chain] {
                                        checkEffectComboStatus(chain);
                                    })}));
    }
    chainValue = chainBase;

    bool full = false;
    for (int c = 0; c < columns; ++c) full = full || getLastRowOfCollumn(c) >= rows - 2;
    if (full) {
        if (gameMode == kGameModeEndless) {
            playSound("sfx_clean.m4a");
            const int k = GameLayer::randomNumber() % 5;
            setScore(std::max(0, getScore() - 100 * (6 + k)));
            clearSomeStone(6 + k);
            showScore(getScore(), 0, getScore());
            scheduleOnce([this](float) { checkMatching(); }, 0.06f, "kKeyCheckAfterClearStone");
            return;
        }
        showGameOver();
        return;
    }

    const char* lastKey = nullptr;
    if (isShufflePending) {
        isShufflePending = false;
        randomStonesPuzzle();
        lastKey = "kKeyCheckAfterRandom";
    }
    if (isMoveUpPending) {
        isMoveUpPending = false;
        moveUpOneRow(moveRow);
        lastKey = "kKeyCheckAfterMoveUp";
    }
    if (isMoveDownPending) {
        isMoveDownPending = false;
        moveDownOneRow(moveRow);
        lastKey = "kKeyCheckAfterMoveDown";
    }
    if (lastKey) {
        scheduleOnce([this](float) { checkMatching(); }, 0.16f, lastKey);
        return;
    }

    isBusy = false;
    if ((isForcedTriple && forcedTripleCount == 3) || (isForcedPair && forcedPairCount == 2)) {
        createNextControlStone();
    }
    createControlStone();
    reportTarget(kTargetKindLeft, 0);
    reportTarget(kTargetStonesLeft, stoneCount());
    reportTarget(kTargetTurns, 1);
}

// --- board rearrangements

void GameLayer::randomStonesPuzzle() {
    std::vector<Stone*> pool;
    std::vector<board::Cell> cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (matrix[r][c]) {
                pool.push_back(matrix[r][c]);
                cells.push_back({r, c});
            }
        }
    }
    for (const auto& cell : cells) {
        size_t pick = static_cast<size_t>(GameLayer::randomNumber()) % pool.size();
        Stone* s = pool[pick];
        pool.erase(pool.begin() + static_cast<long>(pick));
        s->row = cell.row;
        s->column = cell.column;
        matrix[cell.row][cell.column] = s;
        s->moveStoneTo(cellPosition(cell.row, cell.column), 0.06f);
    }
}

void GameLayer::swapTwoStone(Stone* a, Stone* b) {
    if (!a || !b) return;
    std::swap(a->row, b->row);
    std::swap(a->column, b->column);
    matrix[a->row][a->column] = a;
    matrix[b->row][b->column] = b;
    a->moveStoneTo(cellPosition(a->row, a->column), 0.06f);
    b->moveStoneTo(cellPosition(b->row, b->column), 0.06f);
}

void GameLayer::moveUpOneRow(int row) {
    if (!okValue(row, 0) || !okValue(row - 1, 0)) return;
    for (int c = 0; c < columns; ++c) {
        if (matrix[row][c] && matrix[row - 1][c]) swapTwoStone(matrix[row][c], matrix[row - 1][c]);
    }
}

void GameLayer::moveDownOneRow(int row) {
    if (!okValue(row, 0) || !okValue(row + 1, 0)) return;
    for (int c = 0; c < columns; ++c) {
        if (matrix[row][c] && matrix[row + 1][c]) swapTwoStone(matrix[row][c], matrix[row + 1][c]);
    }
}

// --- clearing effects: unlocked stones leave the board at once, locked ones are only hit

namespace {
template <class Pred>
std::vector<Stone*> catchStones(std::array<std::array<Stone*, 6>, 9>& matrix, Pred pred) {
    std::vector<Stone*> out;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 6; ++c) {
            Stone* s = matrix[r][c];
            if (!s || !pred(s, r, c)) continue;
            out.push_back(s);
            if (s->levelStone > 0) {
                s->isHit = true;
            } else {
                matrix[r][c] = nullptr;
            }
        }
    }
    return out;
}
}  // namespace

std::vector<Stone*> GameLayer::clearAllStoneSameType(int type) {
    return catchStones(matrix, [&](Stone* s, int, int) { return s->type == type; });
}

std::vector<Stone*> GameLayer::clearNumberStoneType(int n, int type) {
    std::vector<Stone*> candidates;
    for (auto& r : matrix) {
        for (Stone* s : r) {
            if (s && s->type == type) candidates.push_back(s);
        }
    }
    std::vector<Stone*> chosen;
    while (static_cast<int>(chosen.size()) < n && !candidates.empty()) {
        size_t pick = static_cast<size_t>(GameLayer::randomNumber()) % candidates.size();
        chosen.push_back(candidates[pick]);
        candidates.erase(candidates.begin() + static_cast<long>(pick));
    }
    return catchStones(matrix, [&](Stone* s, int, int) {
        return std::find(chosen.begin(), chosen.end(), s) != chosen.end();
    });
}

std::vector<Stone*> GameLayer::checkClearRowAndColumn(int row, int column) {
    return catchStones(matrix, [&](Stone*, int r, int c) { return r == row || c == column; });
}

std::vector<Stone*> GameLayer::clearAllStoneInRect(int row, int column, int size) {
    const int reach = size - 2;
    return catchStones(matrix, [&](Stone*, int r, int c) {
        return r >= row - reach && r <= row + reach && c >= column - reach && c <= column + reach;
    });
}

std::vector<Stone*> GameLayer::clearSomeStone(int n) {
    std::vector<Stone*> all;
    for (auto& r : matrix) {
        for (Stone* s : r) {
            if (s) all.push_back(s);
        }
    }
    std::vector<Stone*> gone;
    while (static_cast<int>(gone.size()) < n && !all.empty()) {
        size_t pick = static_cast<size_t>(GameLayer::randomNumber()) % all.size();
        Stone* s = all[pick];
        all.erase(all.begin() + static_cast<long>(pick));
        matrix[s->row][s->column] = nullptr;
        gone.push_back(s);
        s->runAction(Sequence::create({FadeOut::create(0.2f), RemoveSelf::create()}));
    }
    return gone;
}
