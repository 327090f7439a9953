// The round result screens: the count-up and the best score, the badge, the replay and its life,
// the ways back, sharing, the ad count and the rankings after a login.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/GameOverLayer.h"
#include "board/MissionCompleteLayer.h"
#include "data/AdsModel.h"
#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "data/PuzzlesModel.h"
#include "data/UserDataModel.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/storage/FileUtils.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "online/UserManager.h"
#include "tests/board/RoundDialogFixture.h"

using namespace engine;

// Puts the round-over screen and the level-end screen on a headless play screen and checks what
// they show, store and ask for. A test opens one through showGameOver or showLevelEnd, lets
// simulated time run with advance and presses buttons by node name. It then reads the labels, the
// player's data, the messages recorded by the platform side or the recorded route calls. Lives and
// best scores sit in the UserManager singleton and carry over from one case of a loop to the next,
// so the cases either build on them or set them again.
class ResultScreensTest : public RoundDialogFixture {
protected:
    // The base SetUp runs first, since it builds the play screen and the platform side. The
    // level's ID 7 is the key under which the campaign tests store a best score, and 8, the level
    // expected after a win, follows from it.
    void SetUp() override {
        RoundDialogFixture::SetUp();
        level = makeRef<PuzzlesModel>();
        level->setID(7);
        level->setName("Mossy Steps");
        level->setDescription("Clear the moss in 20 turns");
    }

    // Fills the screen with the result before showing it, so that it opens with its numbers in
    // place. The local reference ends on return, so the raw pointer holds only while the screen
    // stays attached to the play screen; don't use it after removeFromParent.
    GameOverLayer* showGameOver(kGameMode mode, int score) {
        auto dialog = GameOverLayer::create();
        dialog->setGameInfo(mode, score, 12.5f, 0, nullptr);
        dialog->showIn(layer.get(), ModalLayer::kZOrder);
        return dialog.get();
    }
    // Works like showGameOver, with the outcome and the shared level added; the same limit on the
    // returned pointer applies.
    MissionCompleteLayer* showLevelEnd(kGameMode mode, int score, bool won) {
        auto dialog = MissionCompleteLayer::create();
        dialog->setGameInfo(mode, score, 12.5f, 0, won, level.get());
        dialog->showIn(layer.get(), ModalLayer::kZOrder);
        return dialog.get();
    }
    static std::string shown(const ResultScoreBlock* block) {
        return block->getScoreLabel()->getString();
    }
    UserManager& user() { return *UserManager::getInstance(); }

    RefPtr<PuzzlesModel> level;
};

TEST_F(ResultScreensTest, AScoreOfZeroShowsZeroWithoutCountUpOrBadge) {
    GameOverLayer* over = showGameOver(kGameModeSingle, 0);
    ASSERT_EQ(user().getBestScoreForGame(kGameModeSingle, 1), 0);  // 0 is also the best
    // Asked before any frame runs, so even a count-up that ended at once would be noticed here.
    EXPECT_FALSE(over->getScoreBlock()->isCounting());
    // Longer than the longest count-up, which takes 0.1 + 2.0 + 0.1 s, so a late change of the
    // label or a late badge would have happened by now.
    advance(3);
    EXPECT_EQ(shown(over->getScoreBlock()), "0");
    EXPECT_EQ(over->getScoreBlock()->getScoreLabel()->getScale(), 1.0f);
    // The score equals the best here, so equality alone must not earn the badge when both are 0.
    EXPECT_EQ(findByTag(GameOverLayer::kTagHighScoreBadge, over), nullptr);
}

// The counting time is score x min(2 / score, 0.02) s after a 0.1-s pop, and 0.1 s back.
TEST_F(ResultScreensTest, TheCountUpEndsExactlyAtTheScoreWithinAboutTwoSeconds) {
    // The step is capped at 0.02 s, so 50 counts for 50 x 0.02 = 1 s. From 100 points on, 2 /
    // score is the smaller term and the product stays at 2 s: 1000 x 0.002, or 2000000000 x
    // 0.000000001. The last score lies close to the top of a 32-bit int and so also tries the
    // counting for overflow.
    const struct {
        int score;
        double countSeconds;
        const char* text;
    } cases[] = {{50, 1.0, "50"}, {1000, 2.0, "1,000"}, {2000000000, 2.0, "2,000,000,000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GameOverLayer* over = showGameOver(kGameModeSingle, c.score);
        ResultScoreBlock* block = over->getScoreBlock();
        EXPECT_DOUBLE_EQ(ResultScoreBlock::stepSeconds(c.score) * c.score, c.countSeconds);
        // Stops halfway through the counting. For 50 this is at 0.6 s, where about 25 should show;
        // the bounds below let 13 to 37 pass.
        advance(0.1 + c.countSeconds / 2);
        EXPECT_GT(block->getDisplayedScore(), c.score / 4);
        // Written as a subtraction because 3 * score would overflow an int for the largest case.
        EXPECT_LT(block->getDisplayedScore(), c.score - c.score / 4);
        EXPECT_EQ(shown(block), GameUtils::formatThousandSeparator(block->getDisplayedScore()));
        // The label stays enlarged to 1.2 for as long as the number runs, and the badge has to
        // wait for the end.
        EXPECT_NEAR(block->getScoreLabel()->getScale(), 1.2f, 1e-4);
        EXPECT_EQ(findByTag(GameOverLayer::kTagHighScoreBadge, over), nullptr);

        // Covers the other half of the counting and the 0.1 s back to normal size; the three extra
        // frames absorb the rounding of time to whole frames.
        advance(c.countSeconds / 2 + 0.1 + 3 * kFrame);
        EXPECT_EQ(block->getDisplayedScore(), c.score);
        EXPECT_EQ(shown(block), c.text);
        EXPECT_FALSE(block->isCounting());
        EXPECT_NEAR(block->getScoreLabel()->getScale(), 1.0f, 1e-4);
        // Each score beats the last, so each is the best and earns the badge.
        EXPECT_EQ(block->getBestLabel()->getString(), c.text);
        Node* badge = findByTag(GameOverLayer::kTagHighScoreBadge, over);
        ASSERT_NE(badge, nullptr);
        // Gives the badge time to reach its full size before its scale is compared exactly.
        advance(0.3);
        EXPECT_EQ(badge->getScale(), 1.0f);
        // 960 is the width of the registered bg_popup.png, so the badge belongs at x = 844.8,
        // slightly below the score's height.
        EXPECT_EQ(badge->getPosition(),
                  Vec2(0.88f * 960, block->getScoreLabel()->getPositionY() - 10));
        // Clears the play screen so that the next case's result screen is the only one on it.
        over->removeFromParent();
    }
}

TEST_F(ResultScreensTest, ABestBeyondTheScoreShowsWithSeparatorsAndNoBadge) {
    // The earlier best is stored for the same mode as the round shown below; bests are looked up
    // by mode.
    user().updateScore(12345, kGameModeTimeAttack, false);
    GameOverLayer* over = showGameOver(kGameModeTimeAttack, 50);
    // A score of 50 needs 1.2 s with both scalings, so the count-up is over by now.
    advance(2);
    EXPECT_EQ(over->getDisplayedScore(), 50);
    EXPECT_EQ(over->getScoreBlock()->getBestLabel()->getString(), "12,345");
    EXPECT_EQ(findByTag(GameOverLayer::kTagHighScoreBadge, over), nullptr);
    // Showing a lower score must leave the stored best as it was.
    EXPECT_EQ(user().getBestScoreForGame(kGameModeTimeAttack, 1), 12345);
}

TEST_F(ResultScreensTest, TheLevelsBadgeNeedsAWinWithTheLevelsBestScore) {
    // Stores 800 as the best of level 7. The cases then vary one thing each: a win that equals the
    // best earns the badge, a win below it does not, and a failed try with the same 800 does not
    // either.
    user().userFinishCampaignMode(7, 800, 60);
    const struct {
        int score;
        bool won;
        bool badge;
    } cases[] = {{800, true, true}, {500, true, false}, {800, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << (c.won ? " won" : " failed"));
        MissionCompleteLayer* end = showLevelEnd(kGameModeCampaign, c.score, c.won);
        // Both 500 and 800 count for 2 s, which makes 2.2 s with the scalings, so the badge is
        // decided by now.
        advance(2.5);
        EXPECT_EQ(end->getDisplayedScore(), c.score);
        EXPECT_EQ(end->getScoreBlock()->getBestLabel()->getString(), "800");
        Node* badge = findByTag(MissionCompleteLayer::kTagHighScoreBadge, end);
        EXPECT_EQ(badge != nullptr, c.badge);
        if (badge) {
            EXPECT_EQ(badge->getPosition(),
                      Vec2(0.9f * 960, end->getScoreBlock()->getScoreLabel()->getPositionY() + 10));
        }
        end->removeFromParent();
    }
    EXPECT_EQ(user().getBestScoreForGame(kGameModeCampaign, 7), 800);  // nothing recorded here
}

namespace {
// `node`'s box in `space`'s coordinates.
Rect boxIn(const Node* space, const Node* node) {
    // Two opposite corners go through world space into the target's coordinates, so the scale and
    // position of every parent are included. The minimum and the absolute difference keep the box
    // upright if a mirrored parent swaps the corners. Two corners describe the box only for nodes
    // that are not turned at a slant.
    const Size s = node->getContentSize();
    const Vec2 a = space->convertToNodeSpace(node->convertToWorldSpace(Vec2(0, 0)));
    const Vec2 b = space->convertToNodeSpace(node->convertToWorldSpace(Vec2(s.width, s.height)));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
// A label by its text, anything else by its name.
std::string nameOf(const Node* node) {
    // Used only for failure messages, where a label's text says more than its node name.
    if (const auto* label = dynamic_cast<const Label*>(node)) return '"' + label->getString() + '"';
    return node->getName().empty() ? "a picture" : node->getName();
}
// Edges that meet do not overlap.
bool overlap(const Rect& a, const Rect& b) {
    // Boxes must share more than half a unit in both directions to count. If one ends at x = 100,
    // another starting at 99.6 merely touches it, while one starting at 99.4 overlaps it, provided
    // their heights meet too.
    constexpr float kTouch = 0.5f;
    return a.getMinX() < b.getMaxX() - kTouch && b.getMinX() < a.getMaxX() - kTouch &&
           a.getMinY() < b.getMaxY() - kTouch && b.getMinY() < a.getMaxY() - kTouch;
}

// What a player reads and presses on a result board: the score block's pieces and the shown
// buttons, none over another (the score on its plate aside), all within the board's sides and
// clear of what hangs from its top edge (the pieces drawn over the block: ribbon, level badge).
void expectACleanBoard(const Node* board, const ResultScoreBlock* block) {
    // A failed ASSERT leaves only this helper and not the calling test; it is here to stop the
    // null pointers from being used below.
    ASSERT_NE(board, nullptr);
    ASSERT_NE(block, nullptr);
    const Size size = board->getContentSize();
    struct Piece {
        const Node* node;
        Rect box;
    };
    std::vector<Piece> pieces, hanging;
    for (const auto& child : block->getChildren()) {
        const Rect box = boxIn(board, child.get());
        // The block's own pieces must lie within the board's height at both ends, while buttons
        // are held only to the top edge further down, so a button may reach below the board. The
        // sides are checked for both in the last loop.
        EXPECT_TRUE(box.getMinY() >= 0 && box.getMaxY() <= size.height)
            << nameOf(child.get()) << " at y " << box.getMinY() << ".." << box.getMaxY();
        pieces.push_back({child.get(), box});
    }
    for (const auto& child : board->getChildren()) {
        if (dynamic_cast<const ImageButton*>(child.get())) {
            // A hidden button, such as sharing after a failed level, takes no room and may lie
            // under another.
            if (!child->isVisible()) continue;
            const Rect box = boxIn(board, child.get());
            EXPECT_LE(box.getMaxY(), size.height) << nameOf(child.get());
            pieces.push_back({child.get(), box});
        } else if (child->getLocalZOrder() > block->getLocalZOrder()) {
            // Whatever is drawn above the block and is no button counts as hanging from the top;
            // children at the block's z-order or lower, such as a backdrop, are left out.
            hanging.push_back({child.get(), boxIn(board, child.get())});
        }
    }
    // Both guards keep the loops below from passing merely because they found nothing to compare.
    ASSERT_GE(pieces.size(), 7u);  // four texts, the plate, two buttons at least
    ASSERT_FALSE(hanging.empty());
    const Node* plate = block->getChildByTag(ResultScoreBlock::kTagScorePlate);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        EXPECT_TRUE(p.box.getMinX() >= 0 && p.box.getMaxX() <= size.width)
            << nameOf(p.node) << " at x " << p.box.getMinX() << ".." << p.box.getMaxX();
        for (const Piece& h : hanging) {
            EXPECT_FALSE(overlap(p.box, h.box)) << nameOf(p.node) << " under the top";
        }
        // Starting at i + 1 compares each pair once and never a piece with itself.
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& q = pieces[j];
            // The plate may come before or after the score label among the children, so both
            // orders are accepted.
            const bool scoreOnPlate = (p.node == plate && q.node == block->getScoreLabel()) ||
                                      (q.node == plate && p.node == block->getScoreLabel());
            if (scoreOnPlate) continue;
            EXPECT_FALSE(overlap(p.box, q.box)) << nameOf(p.node) << " on " << nameOf(q.node);
        }
    }
}
}  // namespace

// With the shipped frames and the widest numbers, counted in.
TEST_F(ResultScreensTest, NothingOnAResultBoardOverlapsOrLeavesIt) {
    // Both bests lie above the score of 1888888888 shown below, so the best label is at its
    // widest, ten digits and three separators, and no high-score badge joins the pieces.
    user().updateScore(2000000000, kGameModeSingle, false);
    user().userFinishCampaignMode(7, 2000000000, 60);
    {
        SCOPED_TRACE("game over");
        GameOverLayer* over = showGameOver(kGameModeSingle, 1888888888);
        // The count-up has to be finished before measuring: an enlarged score label would give a
        // box that does not last.
        advance(3);
        expectACleanBoard(over->getBoard(), over->getScoreBlock());
        over->removeFromParent();
    }
    // Winning and failing put different buttons on the board, so each layout is measured.
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "level won" : "level failed");
        MissionCompleteLayer* end = showLevelEnd(kGameModeCampaign, 1888888888, won);
        advance(3);
        expectACleanBoard(end->getBoard(), end->getScoreBlock());
        end->removeFromParent();
    }
}

TEST_F(ResultScreensTest, ReplayWithoutALifeOpensTheShopOnItsLivesTabAndStartsNothing) {
    // Spends every life at once, whatever number the player starts with.
    user().decreaseLife(user().getCurrentLife());
    ASSERT_EQ(user().getCurrentLife(), 0);
    GameOverLayer* over = showGameOver(kGameModeSingle, 10);
    advance(0.5);
    press("sp_replay", over);  // no shop yet: nothing at all
    // Waits as long as a scene change would take, so a replay started by mistake would have
    // replaced the play screen by the checks below.
    waitForSceneChange();
    EXPECT_EQ(findByName("TranslateLayer"), nullptr);
    EXPECT_EQ(runningPlayScreen(), layer.get());

    // The same button is pressed again now that the shop exists; only the registration differs
    // between the two presses.
    registerDialog(DialogRoute::Shop, "ShopLayer");
    press("sp_replay", over);
    ASSERT_EQ(dialogCalls.size(), 1u);
    EXPECT_EQ(dialogCalls[0].parent, over);
    EXPECT_EQ(dialogCalls[0].zOrder, 99);
    // Tab 3 is the shop's lives tab, and z-order 99 puts the shop over the result screen that
    // opened it.
    EXPECT_EQ(dialogCalls[0].arguments["tab"].asInt(), 3);
    waitForSceneChange();
    EXPECT_EQ(user().getCurrentLife(), 0);
    EXPECT_EQ(findByName("TranslateLayer"), nullptr);
    EXPECT_EQ(runningPlayScreen(), layer.get());
}

TEST_F(ResultScreensTest, ReplayBehindTheCurtainStartsANewRoundOfTheSameMode) {
    // The endless mode has no lives to spend.
    const struct {
        // The lives left over from 5: a time attack replay costs one, an endless replay none.
        kGameMode mode;
        int livesAfter;
    } cases[] = {{kGameModeTimeAttack, 4}, {kGameModeEndless, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The case before left another scene running, so each case needs a play screen of its own,
        // and `layer` then refers to that one.
        newScreen(kSeed);
        // Lives persist across the loop; without this the second case would start from 4.
        user().getUserDataModel()->setLife(5);
        GameOverLayer* over = showGameOver(c.mode, 10);
        // A score of 10 counts for 0.2 s and scales for another 0.2 s, so the number is at rest
        // when the press comes.
        advance(0.5);
        press("sp_replay", over);
        // The life is taken at the press itself, before the curtain closes and the scene changes.
        EXPECT_EQ(user().getCurrentLife(), c.livesAfter);
        EXPECT_NE(findByName("TranslateLayer", over), nullptr);
        press("sp_replay", over);  // the curtain takes the second press
        EXPECT_EQ(user().getCurrentLife(), c.livesAfter);

        waitForSceneChange();
        GameLayer* play = runningPlayScreen();
        ASSERT_NE(play, nullptr);
        // `layer` still holds the old play screen, so its address cannot be reused and a different
        // pointer really means a new screen.
        EXPECT_NE(play, layer.get());
        EXPECT_EQ(play->getGameMode(), c.mode);
    }
}

TEST_F(ResultScreensTest, LevelReplaySpendsALifeToo) {
    MissionCompleteLayer* end = showLevelEnd(kGameModePuzzle, 10, false);
    advance(0.5);
    press("sp_replay", end);
    // The player starts this test with 5 lives, so a failed puzzle's replay leaves 4.
    EXPECT_EQ(user().getCurrentLife(), 4);
    EXPECT_NE(findByName("TranslateLayer", end), nullptr);
}

TEST_F(ResultScreensTest, BackLeavesForTheModesScreenOrANewRoundWhenItIsNotRegistered) {
    // The first two cases have the screen their mode returns to. The third leaves HomeMenu
    // unregistered, and the way back then ends in a new round of the mode just played.
    const struct {
        kGameMode mode;
        SceneRoute route;
        bool registered;
        const char* screen;
    } cases[] = {{kGameModeSingle, SceneRoute::HomeMenu, true, "HomeLayer"},
                 {kGameModePuzzle, SceneRoute::PuzzlesScreen, true, "PuzzlesLayer"},
                 {kGameModeTimeAttack, SceneRoute::HomeMenu, false, "GameLayer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        newScreen(kSeed);
        if (c.registered) registerScene(c.route, c.screen);
        GameOverLayer* over = showGameOver(c.mode, 10);
        advance(0.5);
        press("sp_back", over);
        waitForSceneChange();
        EXPECT_EQ(runningScreen(), c.screen);
        if (!c.registered) {
            ASSERT_NE(runningPlayScreen(), nullptr);
            EXPECT_EQ(runningPlayScreen()->getGameMode(), c.mode);
        }
        // Leaving costs no life, not even where it starts a new time attack round; only the replay
        // button charges for one.
        EXPECT_EQ(user().getCurrentLife(), 5);
        // Drops this case's registration. HomeMenu from the first case would otherwise still be
        // there in the third, which depends on it being absent.
        routes.clear();
    }
}

TEST_F(ResultScreensTest, ACampaignLevelLeadsToTheMapOnTheNextLevelOnlyWhenWon) {
    // The map is told to focus on level 8, one past the level's ID 7, after a win; -1 after a
    // failure means no level to focus on.
    const struct {
        bool won;
        bool shareShown;
        const char* secondButton;
        int focus;
    } cases[] = {{false, false, "sp_back", -1}, {true, true, "sp_next", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.won ? "won" : "failed");
        newScreen(kSeed);
        // The calls of the earlier case would otherwise count in the size check below.
        sceneCalls.clear();
        registerScene(SceneRoute::CampaignMap, "MapLayer");
        MissionCompleteLayer* end = showLevelEnd(kGameModeCampaign, 10, c.won);
        advance(0.5);
        Node* share = findByName("sp_share", end);
        ASSERT_NE(share, nullptr);
        EXPECT_EQ(share->isVisible(), c.shareShown);
        EXPECT_EQ(soundCount(c.won ? "sfx_win" : "sfx_lose"), 1);
        // Both outcomes carry the same tag on the second button, so it is found by tag and its
        // name tells which of the two it became.
        Node* second = findByTag(MissionCompleteLayer::kTagNext, end->getBoard());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getName(), c.secondButton);

        press(c.secondButton, end);
        waitForSceneChange();
        EXPECT_EQ(runningScreen(), "MapLayer");
        ASSERT_EQ(sceneCalls.size(), 1u);
        EXPECT_EQ(sceneCalls[0].focus, c.focus);
        routes.clear();
    }
}

TEST_F(ResultScreensTest, AWonPuzzleGoesBackToThePuzzlesAndSharesItsPass) {
    registerScene(SceneRoute::PuzzlesScreen, "PuzzlesLayer");
    MissionCompleteLayer* end = showLevelEnd(kGameModePuzzle, 10, true);
    advance(0.5);
    press("sp_share", end);
    // The message goes out during the press, so no frames need to run before reading it.
    const auto shares = platform->named("sharePassLevel");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].params["title"].asString(), "Pass Puzzle: Mossy Steps");
    EXPECT_EQ(shares[0].params["description"].asString(), "Clear the moss in 20 turns");
    EXPECT_EQ(shares[0].params["img"].asString(),
              FileUtils::getInstance()->fullPathForFilename("btn_green.png"));

    press("sp_back", end);
    waitForSceneChange();
    EXPECT_EQ(runningScreen(), "PuzzlesLayer");
}

TEST_F(ResultScreensTest, ShareCapturesTheScreenAndHandsThePictureToThePlatform) {
    GameOverLayer* over = showGameOver(kGameModeSingle, 10);
    advance(0.5);
    press("sp_share", over);
    // The capture finishes during later frames and not within the press, so the share message
    // appears only after these.
    advanceFrames(2);
    const auto shares = platform->named("ShareImageFBSelector");
    ASSERT_EQ(shares.size(), 1u);
    const std::string path = shares[0].params["img_to_share"].asString();
    EXPECT_EQ(path, FileUtils::getInstance()->getWritablePath() + "image_1.png");
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(path));

    // A capture that failed shares nothing.
    over->afterCaptured(false, path);
    // Still the one message from the first share; the failed call added none.
    EXPECT_EQ(platform->named("ShareImageFBSelector").size(), 1u);
}

TEST_F(ResultScreensTest, ACaptureFinishingAfterTheScreenWentSharesNothing) {
    GameOverLayer* over = showGameOver(kGameModeSingle, 10);
    over->captureWithCallback();
    // The capture has been asked for but no frame has run, so it ends while the screen is already
    // gone. Its end must then do nothing.
    over->removeFromParent();
    advanceFrames(2);
    EXPECT_TRUE(platform->named("ShareImageFBSelector").empty());
}

TEST_F(ResultScreensTest, RankingsOpenTheConnectDialogForAGuestAndModeZeroOnceLoggedIn) {
    registerDialog(DialogRoute::Connect, "ConnectLayer");
    registerDialog(DialogRoute::Ranking, "RankingLayer");
    GameOverLayer* over = showGameOver(kGameModeTimeAttack, 10);
    advance(0.5);
    const int clicks = soundCount("sfx_clickbutton");
    press("sp_ranking_over", over);
    // One press adds two click sounds, so the count is compared with the one taken before it.
    EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + 2);
    // An ID is what turns the guest into a logged-in player; the same button now leads to the
    // rankings.
    user().getUserDataModel()->setID("player-1");
    press("sp_ranking_over", over);
    ASSERT_EQ(dialogCalls.size(), 2u);
    EXPECT_EQ(dialogCalls[0].name, "ConnectLayer");
    EXPECT_EQ(dialogCalls[1].name, "RankingLayer");
    // The button asks for mode 0 although the round was a time attack; the login notification
    // below passes the round's own mode instead.
    EXPECT_EQ(dialogCalls[1].arguments["mode"].asInt(), 0);
    for (const auto& call : dialogCalls) {
        EXPECT_EQ(call.parent, over);
        EXPECT_EQ(call.zOrder, 99);
    }
}

TEST_F(ResultScreensTest, AFinishedLoginOpensTheRankingsOfTheModeWhileTheScreenExists) {
    registerDialog(DialogRoute::Ranking, "RankingLayer");
    auto* center = NotificationCenter::getInstance();
    MissionCompleteLayer* end = showLevelEnd(kGameModePuzzle, 10, true);
    // Two result screens are open at once, so one notification has to reach both.
    GameOverLayer* over = showGameOver(kGameModeEndless, 10);
    center->postNotification(NotificationNames::kLoginToGame, Value(true));
    ASSERT_EQ(dialogCalls.size(), 2u);
    for (const auto& call : dialogCalls) {
        EXPECT_EQ(call.zOrder, 10);
        // Which screen answers first is left open; the parent tells whose mode to expect.
        EXPECT_EQ(call.arguments.at("mode").asInt(),
                  call.parent == over ? kGameModeEndless : kGameModePuzzle);
    }
    // Two calls with different parents mean that each screen answered exactly once.
    EXPECT_NE(dialogCalls[0].parent, dialogCalls[1].parent);

    end->removeFromParent();
    over->removeFromParent();
    // With both screens removed, the count must stay at 2: a removed screen may no longer listen.
    center->postNotification(NotificationNames::kLoginToGame, Value(true));
    EXPECT_EQ(dialogCalls.size(), 2u);
}

TEST_F(ResultScreensTest, EveryResultScreenCountsForTheAdAndReportsItsName) {
    auto ad = makeRef<AdsModel>();
    ad->setID("result-ad");
    ad->setTime(AdsManager::kResultScreenTime);
    // With a frequency of 2 the first result screen stays without an ad and the second brings it.
    // The two come from different classes, which shows that they share one count.
    ad->setFreq(2);
    AdsManager::getInstance()->addAdsDict(ad.get());

    showGameOver(kGameModeSingle, 10);
    EXPECT_TRUE(platform->named("setupFANFullScreenAds").empty());
    showLevelEnd(kGameModeCampaign, 10, true);
    const auto ads = platform->named("setupFANFullScreenAds");
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].params["ID"].asString(), "result-ad");
    const auto screens = platform->named("trackScreen");
    // Each screen reports its own name once, in the order they were opened.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].params["screenName"].asString(), "GameOverLayer");
    EXPECT_EQ(screens[1].params["screenName"].asString(), "MissionCompleteLayer");
}
