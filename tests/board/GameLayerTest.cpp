#include "board/GameLayer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <random>
#include <utility>

#include "data/JSONUtils.h"
#include "engine/base/Random.h"
#include "tests/board/PlayScreenFixture.h"

using namespace engine;

namespace {

class GameLayerTest : public PlayScreenFixture {};

TEST_F(GameLayerTest, APairTurnsClockwiseAndLiesDownLeftAtTheRightEdge) {
    setPiece({1, 2});
    EXPECT_EQ(pieceColumns(), (std::vector<int>{2, 3}));
    tapBoard();  // upright in column 2
    EXPECT_EQ(layer->round().rotateState(), 1);
    EXPECT_EQ(pieceColumns(), (std::vector<int>{2, 2}));
    EXPECT_EQ(layer->getControlStones()[0]->row, 2);

    for (int i = 0; i < 3; ++i) swipeRight();
    EXPECT_EQ(pieceColumns(), (std::vector<int>{5, 5}));
    tapBoard();  // at the right edge it lies down to the left: columns 4 and 5, not 5 and 6
    EXPECT_EQ(layer->round().rotateState(), 0);
    EXPECT_EQ(pieceColumns(), (std::vector<int>{4, 5}));
    EXPECT_EQ(layer->getControlStones()[0]->type, 2);  // the lower stone leads now
    EXPECT_EQ(layer->getControlStones()[0]->row, 1);
    EXPECT_EQ(layer->getControlStones()[1]->row, 1);
}

TEST_F(GameLayerTest, BlocksAndLsTurnByAnEighth) {
    setPiece({1, 2, 3, 4});
    tapBoard();
    // A diamond: three in a row (columns 2..4) with the top one over the middle.
    std::vector<int> cols;
    for (auto& s : layer->getControlStones()) cols.push_back(s->column);
    EXPECT_EQ(cols, (std::vector<int>{2, 3, 4, 3}));
    EXPECT_EQ(layer->getControlStones()[1]->row, 2);
    tapBoard();
    EXPECT_EQ(layer->round().rotateState(), 0);
    // Back to a square; position 0 is the bottom-left stone again (the old fourth).
    EXPECT_EQ(layer->getControlStones()[0]->type, 4);
    EXPECT_EQ(layer->getControlStones()[0]->column, 2);
    EXPECT_EQ(layer->getControlStones()[1]->row, 2);

    // An L: the hidden stone travels along, and the stone over it counts as resting.
    setPiece({1, 2, 3, 4}, true);
    tapBoard();
    EXPECT_EQ(layer->getControlStones()[1]->row, 2);  // over the visible fourth stone
    tapBoard();
    EXPECT_EQ(layer->getControlStones()[2]->row, 1);  // above the hidden stone: resting
    EXPECT_EQ(pieceColumns().size(), 3u);
}

TEST_F(GameLayerTest, SidewaysMovesStopAtTheEdgesSilently) {
    setPiece({1, 2});
    swipeLeft();
    swipeLeft();
    EXPECT_EQ(pieceColumns(), (std::vector<int>{0, 1}));
    const int sounds = soundCount("sfx_move_rotate");
    swipeLeft();
    EXPECT_EQ(pieceColumns(), (std::vector<int>{0, 1}));
    EXPECT_EQ(soundCount("sfx_move_rotate"), sounds);
    for (int i = 0; i < 6; ++i) swipeRight();
    EXPECT_EQ(pieceColumns(), (std::vector<int>{4, 5}));
}

TEST_F(GameLayerTest, ASwipeThatStepsSidewaysThenGoesDownDropsInTheNewColumn) {
    setPiece({1, 2});
    // One gesture: 70 points right (one step), then 150 down from that step's point.
    touchBegin(Vec2(400, 900));
    advanceFrames(2);
    touchMove(Vec2(470, 900));
    advanceFrames(2);
    touchMove(Vec2(470, 750));
    advanceFrames(2);
    touchEnd(Vec2(470, 750));
    ASSERT_TRUE(settle());
    EXPECT_EQ(kindAt(0, 3), 1);
    EXPECT_EQ(kindAt(0, 4), 2);
    // A short tap that drifted less than 60 points turns instead.
    setPiece({1, 2});
    drag(Vec2(540, 700), Vec2(580, 700), 0.05, 1);
    EXPECT_EQ(layer->round().rotateState(), 1);
}

TEST_F(GameLayerTest, TouchesHighOnTheScreenNeverReachTheBoard) {
    setPiece({1, 2});
    tap(Vec2(540, 0.85f * 1920));
    EXPECT_EQ(layer->round().rotateState(), 0);
}

TEST_F(GameLayerTest, ThreeOfAKindCombineIntoTheNextKindWhereTheLowestLeftmostWas) {
    layBoard({"1.....", "1....."});
    setPiece({1, 3});
    swipeLeft();
    swipeLeft();  // the 1 over column 0, the 3 over column 1
    auto stoneSprites = [&] {
        int n = 0;
        for (auto& child : layer->boardNode->getChildren())
            n += dynamic_cast<Stone*>(child.get()) != nullptr;
        return n;
    };
    const int spritesBefore = stoneSprites();
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_EQ(kindAt(0, 0), 2);
    EXPECT_EQ(kindAt(1, 0), 0);
    EXPECT_EQ(kindAt(0, 1), 3);
    EXPECT_EQ(layer->getScore(), 3 * 1 * 5);  // three kind-1 stones, first of the chain
    EXPECT_EQ(layer->round().topType(), 2);
    expectViewMatchesRound();
    // The merged stones have flown into the new one and left the playfield: as many stone
    // sprites as before the drop (three stones went, one came, a new piece replaced the old).
    advance(1);
    EXPECT_EQ(stoneSprites(), spritesBefore);
}

TEST_F(GameLayerTest, GravityFallsOneRowPerTenthOfASecond) {
    // A kind-4 stone floats at row 3 over a kind 3; the pair lands far from it, and the
    // settling closes the gap in two steps 0.1 s apart.
    layBoard({"4.....", "......", "......", "3....."});
    setPiece({5, 6});
    swipeDown();
    auto framesUntil = [&](int row) {
        int frames = 0;
        while (kindAt(row, 0) != 4 && frames < 60) {
            advanceFrames(1);
            ++frames;
        }
        return frames;
    };
    framesUntil(2);
    ASSERT_EQ(kindAt(3, 0), 0);
    // The next step a tenth of a second later (six frames, give or take the one in which it
    // was scheduled).
    const int gap = framesUntil(1);
    EXPECT_GE(gap, 5);
    EXPECT_LE(gap, 6);
    EXPECT_EQ(kindAt(2, 0), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(layer->stoneAt(1, 0)->getPosition(), layer->cellPosition(1, 0));
    expectViewMatchesRound();
}

TEST_F(GameLayerTest, AChainOfThreeScoresOnceTwiceAndThreeTimes) {
    // 1s make a 2 that completes the 2s; their 3 meets the 3s falling into the bottom row.
    layBoard({"133...", "122..."});
    setPiece({1, 6});
    swipeLeft();
    swipeLeft();
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_EQ(layer->getScore(), 15 * 1 + 30 * 2 + 45 * 3);
    EXPECT_EQ(kindAt(0, 0), 4);
    EXPECT_EQ(layer->round().topType(), 4);  // the ladder climbed with each new kind
    EXPECT_EQ(layer->chainCount(), 0);       // reset at the chain's end
}

TEST_F(GameLayerTest, AChainShowsItsComboLabelsThenItsRating) {
    layBoard({"133...", "122..."});
    setPiece({1, 6});
    swipeLeft();
    swipeLeft();
    swipeDown();
    std::set<std::string> shown;
    for (int frame = 0; frame < 600; ++frame) {
        advanceFrames(1);
        for (auto& child : layer->getChildren()) {
            if (auto* label = dynamic_cast<Label*>(child.get())) shown.insert(label->getString());
        }
    }
    EXPECT_TRUE(shown.count("COMBO 2"));
    EXPECT_TRUE(shown.count("COMBO 3"));
    EXPECT_TRUE(shown.count("Good!"));
    EXPECT_FALSE(shown.count("Awesome!"));
    EXPECT_FALSE(shown.count("COMBO 1"));
    // The best score was 0, so the badge came, once.
    int badges = 0;
    for (auto& child : layer->getChildren())
        badges += child->getTag() == GameLayer::kNewHighScoreTag;
    EXPECT_EQ(badges, 1);
}

TEST_F(GameLayerTest, AFullBoardEndsTheRoundAndNoPointsCountAfter) {
    // Column 5 stacked to row 6 in alternating kinds; the pair lands its stone on row 7.
    layBoard({".....5", ".....6", ".....5", ".....6", ".....5", ".....6", ".....5"});
    setPiece({7, 8});
    for (int i = 0; i < 3; ++i) swipeRight();
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(layer->isRoundOver());
    const int score = layer->getScore();
    layer->addNewScore(1000);
    advance(3);  // the stones fall off; nothing scheduled adds points
    EXPECT_EQ(layer->getScore(), score);
    EXPECT_EQ(layer->stoneCount(), 0);
    tapBoard();  // no input once the round is over
    EXPECT_TRUE(layer->getControlStones().empty());
}

TEST_F(GameLayerTest, ASeedDealsTheSamePiecesWhateverTheWaitingAndTurning) {
    // One screen drops at once; the other waits, lets the looks draw random numbers as any
    // visual effect might, and turns each piece all the way round before dropping it.
    auto play = [&](bool dawdle) {
        newScreen(77);
        std::vector<int> dealt;
        for (int drop = 0; drop < 12 && !layer->isRoundOver(); ++drop) {
            for (auto& s : layer->getControlStones()) dealt.push_back(s->type);
            if (dawdle) {
                advance(1.5);
                for (int i = 0; i < 50; ++i) Random::shared().nextU32();
                const int turns = layer->getControlStones().size() == 4 ? 8 : 4;
                for (int i = 0; i < turns; ++i) tapBoard();
            }
            swipeDown();
            if (!settle()) break;
        }
        return std::make_pair(
            dealt, JSONUtils::JSONStringFromParamsDictionary(layer->dumpState().asDictionary()));
    };
    const auto quick = play(false);
    const auto slow = play(true);
    EXPECT_GE(quick.first.size(), 12u);
    EXPECT_EQ(quick.first, slow.first);
    EXPECT_EQ(quick.second, slow.second);
}

TEST_F(GameLayerTest, TheScreenMirrorsTheRoundThroughEffectsLocksAndOverflows) {
    // Random high boards with special stones and locks, played by random gestures in the
    // single and the endless mode: after every settling the sprites stand where the round says.
    std::mt19937 pick(5);
    for (int game = 0; game < 4; ++game) {
        SCOPED_TRACE(testing::Message() << "game " << game);
        newScreen(900 + game, game % 2 ? kGameModeEndless : kGameModeSingle);
        for (int c = 0; c < 6; ++c) {
            const int height = static_cast<int>(pick() % 6);
            for (int r = 0; r < height; ++r) {
                board::StoneState s;
                s.type = 1 + static_cast<int>(pick() % 6);
                s.compineStyle = pick() % 3 == 0 ? 1 + static_cast<int>(pick() % 10) : 0;
                s.levelStone = pick() % 5 == 0 ? 1 + static_cast<int>(pick() % 2) : 0;
                layer->placeStone(r, c, s);
            }
        }
        for (int drop = 0; drop < 15 && !layer->isRoundOver(); ++drop) {
            for (int i = static_cast<int>(pick() % 3); i > 0; --i) tapBoard();
            for (int i = static_cast<int>(pick() % 4); i > 0; --i) {
                pick() % 2 ? swipeLeft() : swipeRight();
            }
            swipeDown();
            ASSERT_TRUE(settle());
            if (layer->isRoundOver()) break;
            expectViewMatchesRound();
        }
    }
}

}  // namespace
