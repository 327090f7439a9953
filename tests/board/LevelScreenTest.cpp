// Campaign levels and puzzles on the play screen: the starting board, the target panels and
// their marks, the clock target, and a won level recorded in the player record. The counting
// rules themselves are tabled in LevelTargetsTest; here the screen shows and records them.

#include "board/MissionCompleteLayer.h"
#include "data/PuzzleModeData.h"
#include "data/PuzzlesModel.h"
#include "data/UserDataModel.h"
#include "engine/text/Label.h"
#include "online/UserManager.h"
#include "tests/board/PlayScreenFixture.h"

using namespace engine;

namespace {

struct Target {
    int type, number, value;
};

class LevelScreenTest : public PlayScreenFixture {
protected:
    void SetUp() override {
        PlayScreenFixture::SetUp();
        for (const char* name : {"sp_board_top.png", "sp_board_top_short.png", "sp_timer.png",
                                 "sp_finish.png", "sp_score_puzzle.png", "sp_turn.png",
                                 "sp_watch.png", "sp_combo.png", "bg_bottom_puzzles.png"}) {
            registerPicture(name, 240, 110);
        }
    }

    // A level of the campaign (or a puzzle) with these targets and stored rows (top first).
    RefPtr<PuzzlesModel> level(int id, const std::vector<Target>& targets,
                               const std::vector<std::vector<int>>& rows = {}) {
        ValueArray list;
        for (const auto& t : targets) {
            list.push_back(Value(ValueDict{
                {"type", Value(t.type)}, {"number", Value(t.number)}, {"value", Value(t.value)}}));
        }
        ValueArray map;
        for (const auto& row : rows) {
            ValueArray cells;
            for (int c : row) cells.push_back(Value(c));
            map.push_back(Value(std::move(cells)));
        }
        model_ =
            PuzzlesModel::createFromDictionary(Value(ValueDict{{"id", Value(id)},
                                                               {"targets", Value(std::move(list))},
                                                               {"map", Value(std::move(map))}}));
        return model_;
    }

    std::string labelOf(int type) {
        Node* panel = layer->targetPanel(type);
        auto* label = panel ? dynamic_cast<Label*>(panel->getChildByTag(type)) : nullptr;
        return label ? label->getString() : "(none)";
    }
    bool hasFinishMark(int type) {
        Node* panel = layer->targetPanel(type);
        return panel && panel->getChildByTag(GameLayer::kTagFinishMark);
    }
    // Drops a pair of two kinds that match nothing on the board.
    void dropLonePair(int turn) {
        setPiece({1 + 2 * (turn % 5), 2 + 2 * (turn % 5)});
        swipeDown();
        ASSERT_TRUE(settle());
    }
    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }

    RefPtr<PuzzlesModel> model_;
};

TEST_F(LevelScreenTest, StoredRowsFillTheBoardFromTheBottomWithLocksAndLadder) {
    newScreen(
        3, kGameModeCampaign,
        level(7, {{kTargetScore, 0, 100000}}, {{1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {205, 6}}));

    EXPECT_EQ(kindAt(2, 0), 1);
    EXPECT_EQ(kindAt(1, 0), 2);
    EXPECT_EQ(kindAt(0, 0), 5);
    EXPECT_EQ(kindAt(0, 1), 6);
    EXPECT_EQ(layer->round().at(0, 0).levelStone, 2);
    EXPECT_EQ(kindAt(3, 0), 0);
    EXPECT_EQ(layer->round().topType(), 6);  // the ladder reaches the largest kind laid
    expectViewMatchesRound();
}

TEST_F(LevelScreenTest, PanelsShowTheTargetsAndKindTwoIsMetAtOnce) {
    newScreen(3, kGameModePuzzle,
              level(4, {{kTargetScore, 0, 5000},
                        {kTargetReachKind, 2, 1},
                        {kTargetTopKind, 9, 0},
                        {kTargetKindLeft, 3, 0}}));
    EXPECT_EQ(labelOf(kTargetScore), "5000");
    EXPECT_EQ(labelOf(kTargetKindLeft), "All");
    EXPECT_EQ(layer->targetPanel(kTargetTopKind), nullptr);
    EXPECT_EQ(layer->round().maxType(), 9);
    EXPECT_TRUE(hasFinishMark(kTargetReachKind));
    EXPECT_FALSE(hasFinishMark(kTargetScore));
    EXPECT_EQ(layer->round().targets().targetRemaining(kTargetReachKind), 0);
}

TEST_F(LevelScreenTest, TurnLimitFailsOnTheLastPieceUnlessTheGoalWasMetOnIt) {
    for (const bool meetGoal : {false, true}) {
        SCOPED_TRACE(meetGoal ? "goal met" : "goal open");
        newScreen(3, kGameModeCampaign, level(12, {{kTargetTurns, 1, 3}, {kTargetScore, 0, 1}}));
        EXPECT_EQ(labelOf(kTargetTurns), "3");
        dropLonePair(0);  // kinds 1 and 2 in columns 2 and 3
        EXPECT_EQ(labelOf(kTargetTurns), "2");
        dropLonePair(1);  // 3 and 4 on top of them
        EXPECT_EQ(layer->resultName(), nullptr);
        // The last piece: two 4s beside the 4 below make a group, and its points meet the goal.
        setPiece(meetGoal ? std::vector<int>{4, 4} : std::vector<int>{5, 6});
        swipeDown();
        ASSERT_TRUE(settle());
        EXPECT_EQ(labelOf(kTargetTurns), "0");
        EXPECT_STREQ(layer->resultName(), meetGoal ? "won" : "failed");
        advance(2);
        auto* end =
            dynamic_cast<MissionCompleteLayer*>(layer->getChildByName("MissionCompleteLayer"));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->isSuccess(), meetGoal);
        // A won level is recorded and opens the next one.
        PuzzleModeData* played = record().getCampaignModeByID(12);
        EXPECT_EQ(played && played->getFinish() != 0, meetGoal);
        EXPECT_EQ(record().getCampaignModeByID(13) != nullptr, meetGoal);
    }
}

TEST_F(LevelScreenTest, AScoreGoalMetByAGroupIsWonAtTheChainEndAndRecordedAsAPuzzle) {
    newScreen(3, kGameModePuzzle, level(21, {{kTargetScore, 0, 1}}));
    layBoard({".11..."});
    setPiece({1, 5});  // the 1 lands on the row's end: a group of three
    swipeDown();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(hasFinishMark(kTargetScore));
    EXPECT_STREQ(layer->resultName(), "won");
    PuzzleModeData* played = record().getPuzzleModeByID(21);
    ASSERT_NE(played, nullptr);
    EXPECT_NE(played->getFinish(), 0);
    EXPECT_EQ(played->getScore(), layer->getScore());
}

TEST_F(LevelScreenTest, TheClockTargetRunsOutInTheCampaignOnly) {
    newScreen(3, kGameModeCampaign, level(30, {{kTargetTime, 0, 90}, {kTargetScore, 0, 99999}}));
    advance(60.5);
    EXPECT_EQ(labelOf(kTargetTime), "29");
    advance(29);
    EXPECT_FALSE(layer->isRoundOver());
    advance(1);
    EXPECT_STREQ(layer->resultName(), "over");

    newScreen(3, kGameModePuzzle, level(30, {{kTargetTime, 0, 90}, {kTargetScore, 0, 99999}}));
    advance(200);
    EXPECT_FALSE(layer->isRoundOver());
    EXPECT_EQ(labelOf(kTargetTime), "90");
}

}  // namespace
