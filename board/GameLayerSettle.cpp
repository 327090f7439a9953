// Settling on screen: the round's steps run on this screen's timers, and each event they
// return becomes its animation: stones falling, groups glowing and flying into their new stone,
// new stones appearing in a halo, locks breaking, rearrangements, the chain's labels, and what a
// gem does (stones bursting, a copy, the gem's end).

#include <cstdio>
#include <type_traits>

#include "board/GameLayer.h"
#include "board/GameObject.h"
#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystem.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
// Drives a settling chain and shows what the round reports. The loop is scheduleNextStep, a wait,
// runPendingStep and one of four step methods, which plays its events and schedules again until
// nothing is pending. play handles events in order: it updates matrix at once, so later events
// find the stones in their new cells, while the sprites catch up through timed actions. Combined
// stones are gathered in leaving_ and sent to made_ after the whole list is read. Delayed
// callbacks hold their stones themselves, because they fire after play has returned.
const char* kSettleKey = "kKeySettleStep";

struct Wait {
    float seconds;
    const char* key;
};

// The waits of the game's settling and the keys they run under.
Wait waitFor(board::SettleWait wait) {
    switch (wait) {
        case board::SettleWait::Now:
            return {0, kSettleKey};
        case board::SettleWait::AfterDrop:
            return {0.2f, kSettleKey};
        case board::SettleWait::AfterGravity:
            return {0.1f, kSettleKey};
        case board::SettleWait::AfterCombine:
            // Just past the 0.7 s that revealNewStone needs (0.5 hidden, 0.2 glowing), so the next
            // step meets a finished stone.
            return {0.72f, kSettleKey};
        case board::SettleWait::AfterShuffle:
            return {0.16f, "kKeyCheckAfterRandom"};
        case board::SettleWait::AfterMoveUp:
            return {0.16f, "kKeyCheckAfterMoveUp"};
        case board::SettleWait::AfterMoveDown:
            return {0.16f, "kKeyCheckAfterMoveDown"};
        case board::SettleWait::AfterClearStone:
            return {0.06f, "kKeyCheckAfterClearStone"};
        case board::SettleWait::AfterGem:
            return {0.12f, "kKeyCheckAfterUseGame"};
    }
    return {0, kSettleKey};
}
}  // namespace

// --- the steps

void GameLayer::runPendingStep() {
    // The round is asked again when the timer fires, so what runs is the step pending then, not
    // the one seen when the wait was set.
    switch (round_.pending().step) {
        case board::SettleStep::Land:
            landPiece();
            break;
        case board::SettleStep::Gravity:
            checkMatching();
            break;
        case board::SettleStep::Match:
            matchingStep();
            break;
        case board::SettleStep::ChainEnd:
            chainEnd();
            break;
        case board::SettleStep::None:
            break;
    }
}

void GameLayer::scheduleNextStep() {
    const board::PendingStep next = round_.pending();
    if (next.step == board::SettleStep::None) return;
    const Wait wait = waitFor(next.wait);
    // A step without a wait runs inside this call, so steps can nest on the stack until one has to
    // wait or none is pending.
    if (wait.seconds <= 0) {
        runPendingStep();
        return;
    }
    scheduleOnce([this](float) { runPendingStep(); }, wait.seconds, wait.key);
}

// The events are played before the next step is scheduled: that step may run at once, and its own
// events must come after these.
void GameLayer::landPiece() {
    play(round_.landPiece());
    scheduleNextStep();
}

void GameLayer::checkMatching() {
    play(round_.checkMatching());
    scheduleNextStep();
}

void GameLayer::matchingStep() {
    play(round_.matchingStep());
    scheduleNextStep();
}

void GameLayer::chainEnd() {
    play(round_.chainEnd());
    scheduleNextStep();
}

// The result comes out through the captured reference, so it depends on playNow having run the
// callable before it returns. The second argument is ignored.
bool GameLayer::dropDownOneRow(int column, bool) {
    bool moved = false;
    playNow([&](board::Round& r) { moved = r.dropDownOneRow(column); });
    return moved;
}

void GameLayer::randomStonesPuzzle() {
    playNow([](board::Round& r) { r.randomStonesPuzzle(); });
}

void GameLayer::moveUpOneRow(int row) {
    playNow([row](board::Round& r) { r.moveUpOneRow(row); });
}

void GameLayer::moveDownOneRow(int row) {
    playNow([row](board::Round& r) { r.moveDownOneRow(row); });
}

void GameLayer::clearSomeStone(int n) {
    playNow([n](board::Round& r) { r.clearSomeStone(n); });
}

// --- the events

void GameLayer::play(board::RoundEvents events) {
    // Both belong to one list of events; a stone left over from an earlier list would be drawn
    // into the wrong sparks.
    leaving_.clear();
    made_ = nullptr;
    for (size_t i = 0; i < events.size(); ++i) {
        // Moves are taken as a whole run, not one by one, so they bypass the visitor;
        // playRearrangement leaves i on the last one it used.
        if (std::holds_alternative<board::StoneMoved>(events[i])) {
            playRearrangement(events, i);
            continue;
        }
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, board::StoneFell>) {
                    Stone* s = takeFromMatrix(e.from);
                    // Leaves the visitor, not the loop: a cell without a sprite costs this event
                    // alone.
                    if (!s) return;
                    matrix[e.to.row][e.to.column] = s;
                    s->row = e.to.row;
                    s->moveStoneTo(cellPosition(e.to.row, e.to.column), 0.1f);
                } else if constexpr (std::is_same_v<E, board::PieceStoneDropped>) {
                    for (size_t k = 0; k < controlStones.size(); ++k) {
                        Stone* s = controlStones[k].get();
                        if (s->getTag() != e.id) continue;
                        if (!e.visible) {
                            s->removeFromParent();
                            // The erase shifts the vector under k and may free s, so the loop must
                            // end right after it, as the break below does.
                            controlStones.erase(controlStones.begin() + static_cast<long>(k));
                        } else {
                            s->row = e.to.row;
                            s->moveStoneTo(cellPosition(e.to.row, e.to.column), 0.06f);
                        }
                        break;
                    }
                } else if constexpr (std::is_same_v<E, board::PieceLanded>) {
                    for (auto& s : controlStones) {
                        if (okValue(s->row, s->column)) {
                            matrix[s->row][s->column] = s.get();
                        } else {
                            s->removeFromParent();  // no room left in that column
                        }
                    }
                    controlStones.clear();
                } else if constexpr (std::is_same_v<E, board::GroupCombined>) {
                    if (e.effectFired) playSound("sfx_combine.m4a");
                    // Five or more removed stones get one sound, four or fewer the other; a fired
                    // effect adds its own on top.
                    playSound(e.removed > 4 ? "sfx_dissappear.m4a" : "sfx_small_destruct.m4a");
                } else if constexpr (std::is_same_v<E, board::LockTaken>) {
                    if (Stone* s = stoneAt(e.at.row, e.at.column)) {
                        s->isHit = false;
                        s->setLevelStone(e.levelStone);
                    }
                } else if constexpr (std::is_same_v<E, board::StoneRemoved>) {
                    // The cell is freed at once though the sprite still plays its end, so a later
                    // event can put another stone there.
                    Stone* s = takeFromMatrix(e.at);
                    if (!s) return;
                    if (e.how == board::StoneRemoved::How::Combined) {
                        // Held back until the list is done, because the stone they fly into may be
                        // reported later.
                        leaving_.push_back(s);
                    } else {
                        destroyWithBurst(s);
                    }
                } else if constexpr (std::is_same_v<E, board::StoneLaid>) {
                    addStoneSprite(e.type, e.at.row, e.at.column, e.levelStone);
                } else if constexpr (std::is_same_v<E, board::StoneMade>) {
                    showNewStone(e);
                } else if constexpr (std::is_same_v<E, board::ComboCounted>) {
                    // A new stone's combo check comes as it takes its normal look; a stone that
                    // made none is checked as it bursts.
                    const int chain = e.chain;
                    // The chain is copied into the callback, since e is gone when it runs. 0.7 s
                    // is when revealNewStone ends.
                    runAction(Sequence::create(
                        {DelayTime::create(e.forNewStone ? 0.7f : 0.15f),
                         CallFunc::create([this, chain] { checkEffectCombo(chain); })}));
                } else if constexpr (std::is_same_v<E, board::PointsScored>) {
                    showPoints(e);
                } else if constexpr (std::is_same_v<E, board::KindUnlocked>) {
                    createNewProgressStone(e.type);
                    if (e.byCombination && gameMode == kGameModeSingle) {
                        updateAchievement(1, e.type, 1);
                    }
                } else if constexpr (std::is_same_v<E, board::ChainEnded>) {
                    const int chain = e.chain;
                    if (chain > 2) {
                        runAction(Sequence::create(
                            {DelayTime::create(0.5f),
                             CallFunc::create([this, chain] { checkEffectComboStatus(chain); })}));
                    }
                } else if constexpr (std::is_same_v<E, board::BoardOverflowed>) {
                    playSound("sfx_clean.m4a");
                    showScore(e.score, 0, e.score);
                } else if constexpr (std::is_same_v<E, board::PreviewDrawn>) {
                    showPreview();
                } else if constexpr (std::is_same_v<E, board::PieceMade>) {
                    showPiece();
                } else if constexpr (std::is_same_v<E, board::PieceTurned> ||
                                     std::is_same_v<E, board::PieceShifted>) {
                    playSound("sfx_move_rotate.m4a");
                    placePiece(0.06f);
                    updateNewPreviewStones(false);
                } else if constexpr (std::is_same_v<E, board::TargetCounted>) {
                    // Counts show on the panels of the targets that count down; the others
                    // show their finish mark only.
                    if (e.type == kTargetCombo || e.type == kTargetCreateKind ||
                        e.type == kTargetReachKind || e.type == kTargetTurns ||
                        e.type == kTargetUseKind) {
                        updateStatusTarget(e.type, e.remaining);
                    }
                } else if constexpr (std::is_same_v<E, board::TargetFinished>) {
                    checkShowFinish(e.type);
                } else if constexpr (std::is_same_v<E, board::RoundEnded>) {
                    onRoundEnded(e.outcome);
                } else if constexpr (std::is_same_v<E, board::GemActed>) {
                    playSound("sfx_clean.m4a");
                } else if constexpr (std::is_same_v<E, board::StoneCopied>) {
                    showStoneCopied(e);
                } else if constexpr (std::is_same_v<E, board::GemRemoved>) {
                    removeUsedGem(e.at);
                }
            },
            events[i]);
    }
    // If no stone was made, made_ is null and the sparks scatter; if several were, they fly to the
    // last one.
    if (!leaving_.empty()) removeWithSparks(leaving_, made_);
    leaving_.clear();
    made_ = nullptr;
}

// For two stones swapping cells, moving one at a time would overwrite the second's cell before it
// was read. So the sprites are looked up first, then all the source cells are emptied, then the
// new ones filled.
void GameLayer::playRearrangement(const board::RoundEvents& events, size_t& i) {
    // Every stone of one batch leaves its cell before any arrives.
    const int batch = std::get<board::StoneMoved>(events[i]).batch;
    std::vector<std::pair<Stone*, board::Cell>> moving;
    size_t j = i;
    for (; j < events.size(); ++j) {
        const auto* m = std::get_if<board::StoneMoved>(&events[j]);
        if (!m || m->batch != batch) break;
        moving.emplace_back(stoneAt(m->from.row, m->from.column), m->to);
    }
    for (size_t k = i; k < j; ++k) takeFromMatrix(std::get<board::StoneMoved>(events[k]).from);
    for (auto& [s, to] : moving) {
        if (!s) continue;
        matrix[to.row][to.column] = s;
        s->row = to.row;
        s->column = to.column;
        s->moveStoneTo(cellPosition(to.row, to.column), 0.06f);
    }
    // The caller's ++i then lands on the first event after the run: events 3 to 5 give j = 6 and i
    // = 5. j is at least i + 1, so i never goes back.
    i = j - 1;
}

// A style above 0 adds a mark whose looping animation is picked by number, 2 giving "idle2", and
// counts towards an achievement in single mode. If no sprite comes back, made_ stays as it was.
void GameLayer::showNewStone(const board::StoneMade& e) {
    Stone* made = addStoneSprite(e.type, e.at.row, e.at.column, 0);
    if (!made) return;
    made->compineStyle = e.compineStyle;
    if (e.compineStyle > 0) {
        if (gameMode == kGameModeSingle) updateAchievement(4, e.compineStyle, 1);
        if (auto mark = GameObject::create("combine")) {
            mark->setPosition(made->getContentSize().width / 2, made->getContentSize().height / 2);
            made->addChild(mark, 3, "combine");
            char anim[16];
            std::snprintf(anim, sizeof anim, "idle%d", e.compineStyle);
            mark->playAnimationForever(anim);
        }
    }
    made_ = made;
    revealNewStone(made);
}

// Timeline: hidden and glowing from 0 s, shown at 0.5 s with sound, halo and particles, back to
// its normal look at 0.7 s. The hidden half second overlaps the flight of the combined stones'
// sparks, which start at 0.15 s.
void GameLayer::revealNewStone(Stone* stone) {
    RefPtr<Stone> keep(stone);
    stone->setVisible(false);
    bloom(stone);
    stone->runAction(Sequence::create({
        DelayTime::create(0.5f),
        CallFunc::create([this, keep] {
            playSound("sfx_transmute_effect.m4a");
            keep->setVisible(true);
            // Removed from the board meanwhile: there is no field to put the halo and burst on.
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
        CallFunc::create([this, keep] { grayNormal(keep.get()); }),
    }));
}

// Each callback keeps its own reference to the stone and the target, because play clears leaving_
// right after this call. The stones glow for 0.15 s, then createEffect reads their position before
// they fade and are removed.
void GameLayer::removeWithSparks(const std::vector<RefPtr<Stone>>& removed, Stone* target) {
    RefPtr<Stone> to(target);
    for (const auto& keep : removed) {
        bloom(keep.get());
        keep->runAction(Sequence::create({
            DelayTime::create(0.15f),
            CallFunc::create([this, keep, to] { createEffect(keep.get(), to.get()); }),
            FadeOut::create(0.01f),
            RemoveSelf::create(),
        }));
    }
}

// Same timing as removeWithSparks but with no target, so createEffect throws the sparks outward.
// When play calls this, the stone is already out of matrix, which leaves only the sprite to end
// here.
void GameLayer::destroyWithBurst(Stone* stone) {
    RefPtr<Stone> keep(stone);
    bloom(stone);
    stone->runAction(Sequence::create({
        DelayTime::create(0.15f),
        CallFunc::create([this, keep] { createEffect(keep.get(), nullptr); }),
        FadeOut::create(0.01f),
        RemoveSelf::create(),
    }));
}
