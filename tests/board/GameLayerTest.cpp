#include "board/GameLayer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/board/PlayScreenFixture.h"

using namespace engine;

namespace {

class GameLayerTest : public PlayScreenFixture {};

TEST_F(GameLayerTest, APairTurnsClockwiseAndLiesDownLeftAtTheRightEdge) {
    setPiece({1, 2});
    EXPECT_EQ(pieceColumns(), (std::vector<int>{2, 3}));
    tapBoard();  // upright in column 2
    EXPECT_EQ(layer->rotateState, 1);
    EXPECT_EQ(pieceColumns(), (std::vector<int>{2, 2}));
    EXPECT_EQ(layer->controlStones[0]->row, 2);

    for (int i = 0; i < 3; ++i) swipeRight();
    EXPECT_EQ(pieceColumns(), (std::vector<int>{5, 5}));
    tapBoard();  // at the right edge it lies down to the left: columns 4 and 5, not 5 and 6
    EXPECT_EQ(layer->rotateState, 0);
    EXPECT_EQ(pieceColumns(), (std::vector<int>{4, 5}));
    EXPECT_EQ(layer->controlStones[0]->type, 2);  // the lower stone leads now
    EXPECT_EQ(layer->controlStones[0]->row, 1);
    EXPECT_EQ(layer->controlStones[1]->row, 1);
}

TEST_F(GameLayerTest, BlocksAndLsTurnByAnEighth) {
    setPiece({1, 2, 3, 4});
    tapBoard();
    // A diamond: three in a row (columns 2..4) with the top one over the middle.
    std::vector<int> cols;
    for (auto& s : layer->controlStones) cols.push_back(s->column);
    EXPECT_EQ(cols, (std::vector<int>{2, 3, 4, 3}));
    EXPECT_EQ(layer->controlStones[1]->row, 2);
    tapBoard();
    EXPECT_EQ(layer->rotateState, 0);
    // Back to a square; position 0 is the bottom-left stone again (the old fourth).
    EXPECT_EQ(layer->controlStones[0]->type, 4);
    EXPECT_EQ(layer->controlStones[0]->column, 2);
    EXPECT_EQ(layer->controlStones[1]->row, 2);

    // An L: the hidden stone travels along, and the stone over it counts as resting.
    setPiece({1, 2, 3, 4}, true);
    tapBoard();
    EXPECT_EQ(layer->controlStones[1]->row, 2);  // over the visible fourth stone
    tapBoard();
    EXPECT_EQ(layer->controlStones[2]->row, 1);  // above the hidden stone: resting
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
    EXPECT_EQ(layer->rotateState, 1);
}

TEST_F(GameLayerTest, TouchesHighOnTheScreenNeverReachTheBoard) {
    setPiece({1, 2});
    tap(Vec2(540, 0.85f * 1920));
    EXPECT_EQ(layer->rotateState, 0);
}

TEST_F(GameLayerTest, GravityClosesATwoRowGapInTwoStepsOfATenthOfASecond) {
    layer->createNewStone(3, 0, 0, 0);
    layer->createNewStone(4, 3, 0, 0);
    layer->isBusy = true;
    layer->checkMatching();  // the first step at once
    EXPECT_EQ(kindAt(2, 0), 4);
    advanceFrames(5);  // under 0.1 s: no second step yet
    EXPECT_EQ(kindAt(2, 0), 4);
    advanceFrames(1);
    EXPECT_EQ(kindAt(1, 0), 4);
    EXPECT_EQ(kindAt(2, 0), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(kindAt(1, 0), 4);
    EXPECT_EQ(kindAt(0, 0), 3);
    EXPECT_EQ(layer->getLastRowOfCollumn(0), 1);
    EXPECT_EQ(layer->getLastRowOfCollumn(1), -1);
}

TEST_F(GameLayerTest, ThreeOfAKindCombineIntoTheNextKindWhereTheLowestLeftmostWas) {
    layBoard({"1.....", "1....."});
    setPiece({1, 3});
    swipeLeft();
    swipeLeft();  // the 1 over column 0, the 3 over column 1
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_EQ(kindAt(0, 0), 2);
    EXPECT_EQ(kindAt(1, 0), 0);
    EXPECT_EQ(kindAt(0, 1), 3);
    EXPECT_EQ(layer->getScore(), 3 * 1 * 5);  // three kind-1 stones, first of the chain
    EXPECT_EQ(layer->topType, 2);
}

TEST_F(GameLayerTest, TheLeftmostLowestGroupGoesFirst) {
    // One drop completes the 1s of column 0 and the 2s of the bottom row at once. The 1s go
    // first; their new 2 then joins the 2s, making four in the bottom row (code 2).
    layBoard({"1.....", "1.22.."});
    setPiece({1, 2});
    swipeLeft();
    swipeLeft();
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_EQ(kindAt(0, 0), 3);
    EXPECT_EQ(layer->stoneAt(0, 0)->compineStyle, 2);
    EXPECT_EQ(kindAt(0, 1), 0);
    EXPECT_EQ(layer->getScore(), 3 * 1 * 5 * 1 + 4 * 2 * 5 * 2);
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
    EXPECT_EQ(layer->topType, 4);       // the ladder climbed with each new kind
    EXPECT_EQ(layer->chainCount(), 0);  // reset at the chain's end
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

TEST_F(GameLayerTest, AGroupOfFourInATGetsItsShapeCode) {
    layBoard({"111..."});
    setPiece({1, 6});
    swipeLeft();  // the 1 over column 1, the 6 over column 2
    swipeDown();
    ASSERT_TRUE(settle());
    ASSERT_NE(layer->stoneAt(0, 0), nullptr);
    EXPECT_EQ(kindAt(0, 0), 2);
    EXPECT_EQ(layer->stoneAt(0, 0)->compineStyle, 5);  // three in a row, one on the middle
}

TEST_F(GameLayerTest, ALockedStoneInAGroupMakesTheSameKind) {
    layBoard({"22...."});
    lockAt(0, 0, 2);
    setPiece({2, 5});
    swipeLeft();
    swipeLeft();
    swipeDown();
    ASSERT_TRUE(settle());
    ASSERT_NE(layer->stoneAt(0, 0), nullptr);
    EXPECT_EQ(kindAt(0, 0), 2);                           // not 3
    EXPECT_EQ(layer->stoneAt(0, 0)->getLevelStone(), 0);  // the locked one left with its group
    EXPECT_EQ(kindAt(0, 1), 5);
    EXPECT_EQ(layer->stoneCount(), 2);
}

TEST_F(GameLayerTest, TopKindStonesVanishWithoutANewStone) {
    layBoard({"cc...."});
    setPiece({12, 5});
    swipeLeft();
    swipeLeft();
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_EQ(kindAt(0, 0), 0);
    EXPECT_EQ(kindAt(0, 1), 5);  // the 5 fell into the gap
    EXPECT_EQ(layer->stoneCount(), 1);
    EXPECT_EQ(layer->getScore(), 3 * 12 * 5);
}

TEST_F(GameLayerTest, ARowAndColumnEffectTakesOneLockOffALockedStone) {
    layBoard({"11..4."});
    lockAt(0, 4, 2);
    layer->stoneAt(0, 0)->compineStyle = 3;
    setPiece({1, 5});  // the 1 lands at (0, 2), the 5 at (0, 3)
    swipeDown();
    ASSERT_TRUE(settle());
    ASSERT_NE(layer->stoneAt(0, 4), nullptr);
    EXPECT_EQ(kindAt(0, 4), 4);
    EXPECT_EQ(layer->stoneAt(0, 4)->getLevelStone(), 1);
    EXPECT_FALSE(layer->stoneAt(0, 4)->isHit);
    EXPECT_EQ(kindAt(0, 3), 0);  // the unlocked 5 in the row went
    EXPECT_EQ(kindAt(0, 0), 2);
    EXPECT_EQ(layer->getScore(), 500);
}

TEST_F(GameLayerTest, AFullBoardEndsTheRoundAndNoPointsCountAfter) {
    // Column 5 stacked to row 6 in alternating kinds; the pair lands its stone on row 7.
    layBoard({".....5", ".....6", ".....5", ".....6", ".....5", ".....6", ".....5"});
    setPiece({7, 8});
    for (int i = 0; i < 3; ++i) swipeRight();
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(layer->isRoundOver);
    const int score = layer->getScore();
    layer->addNewScore(1000);
    advance(3);  // the stones fall off; nothing scheduled adds points
    EXPECT_EQ(layer->getScore(), score);
    EXPECT_EQ(layer->stoneCount(), 0);
    tapBoard();  // no input once the round is over
    EXPECT_TRUE(layer->controlStones.empty());
}

TEST_F(GameLayerTest, TheScoreIsSealedAndNeverNegative) {
    layer->setScore(-50);
    EXPECT_EQ(layer->getScore(), 0);
    layer->setScore(12345);
    EXPECT_EQ(layer->getScore(), 12345);
    EXPECT_TRUE(layer->scoreStore["tm"].isString());
    EXPECT_EQ(layer->scoreStore["tm"].asString().find("12345"), std::string::npos);
}

}  // namespace
