// The pause screen over a round: resume hands the round back, the settings open over it, and
// quitting (after the question) leaves behind the curtain for the screen the round came from.

#include "board/PauseLayer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "data/BuildSettings.h"
#include "data/PvPUserModel.h"
#include "online/UserManager.h"
#include "tests/board/RoundDialogFixture.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/RequestFrameDecoder.h"
#include "widgets/PopupLayer.h"

using namespace engine;

// Adds to the round fixture a way to put up the pause screen for a chosen pause type and a way to
// answer its quit question, so each test can start from the state it needs.
class PauseLayerTest : public RoundDialogFixture {
protected:
    // The pause screen as the play screen shows it for `type`.
    PauseLayer* showPause(int type) {
        auto pause = PauseLayer::create();
        pause->setDelegate(layer.get());
        pause->setRound(kGameModeSingle, nullptr);
        pause->setPauseType(type);
        pause->showIn(layer.get(), ModalLayer::kZOrder);
        advance(0.3);  // popped in
        // Only a plain pointer goes back: the local reference ends here, so the pointer is good
        // only while the layer it was shown in keeps the screen.
        return pause.get();
    }
    // Quit, then OK on the question.
    void quitAndConfirm(PauseLayer* pause) {
        press("sp_quit", pause);
        advance(0.2);
        auto* question = dynamic_cast<PopupLayer*>(findByName("PopupLayer", pause));
        // A failed ASSERT in a helper leaves only the helper, not the test that called it, so the
        // caller goes on to its next check.
        ASSERT_NE(question, nullptr);
        ASSERT_NE(question->getMessageLabel(), nullptr);
        EXPECT_EQ(question->getMessageLabel()->getString(), "Do you want to quit your adventure?");
        press(PopupLayer::kNameOK, question);
        advance(0.2);  // the question pops out and answers
    }
};

TEST_F(PauseLayerTest, ResumeHandsTheRoundBackOnlyOnceThePauseScreenHasPoppedOut) {
    press("btn_pause");
    auto* pause = dynamic_cast<PauseLayer*>(findByName("PauseLayer"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getParent(), layer.get());
    EXPECT_EQ(pause->getLocalZOrder(), 99);
    EXPECT_TRUE(layer->isPaused());
    advance(0.3);

    const Size board = pause->getBoard()->getContentSize();
    // Heights are fractions of the board's height: on a board 400 high, resume sits at y 300,
    // settings at 200 and quit at 100.
    const struct {
        const char* name;
        int tag;
        float height;
    } buttons[] = {{"sp_resume", PauseLayer::kTagResume, 0.75f},
                   {"sp_pause_setting", PauseLayer::kTagSetting, 0.5f},
                   {"sp_quit", PauseLayer::kTagQuit, 0.25f}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        Node* button = findByName(b.name, pause);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTag(), b.tag);
        EXPECT_EQ(button->getPosition(), Vec2(board.width / 2, b.height * board.height));
    }

    // Counted before the press, since opening the pause screen may already have clicked.
    const int clicks = soundCount("sfx_clickbutton");
    press("sp_resume", pause);
    EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + 1);
    advance(0.15);  // out to 1.1 and half way down
    EXPECT_TRUE(layer->isPaused());
    EXPECT_NE(findByName("PauseLayer"), nullptr);
    // The layer must stay paused while the screen is still animating: 0.15 s is part of the way,
    // and 0.35 s in total is past the end.
    advance(0.2);
    EXPECT_FALSE(layer->isPaused());
    EXPECT_EQ(findByName("PauseLayer"), nullptr);
}

TEST_F(PauseLayerTest, SettingsOpenOverThePauseScreen) {
    PauseLayer* pause = showPause(PauseLayer::kPauseHome);
    press("sp_pause_setting", pause);  // not registered: nothing opens, nothing breaks
    EXPECT_TRUE(dialogCalls.empty());

    registerDialog(DialogRoute::Setting, "SettingLayer");
    press("sp_pause_setting", pause);
    ASSERT_EQ(dialogCalls.size(), 1u);
    EXPECT_EQ(dialogCalls[0].parent, pause);
    EXPECT_EQ(dialogCalls[0].zOrder, 99);
    EXPECT_NE(findByName("PauseLayer"), nullptr);
}

TEST_F(PauseLayerTest, CancellingTheQuestionKeepsThePauseScreen) {
    PauseLayer* pause = showPause(PauseLayer::kPauseHome);
    registerScene(SceneRoute::HomeMenu, "HomeLayer");
    press("sp_quit", pause);
    advance(0.2);
    press(PopupLayer::kNameCancel, findByName("PopupLayer", pause));
    // Waits as long as a real scene change would take, so an empty sceneCalls shows that none was
    // started rather than that none has finished yet.
    waitForSceneChange();
    EXPECT_EQ(findByName("PopupLayer"), nullptr);
    EXPECT_EQ(findByName("PauseLayer"), pause);
    EXPECT_TRUE(sceneCalls.empty());
}

TEST_F(PauseLayerTest, QuittingStopsTheSoundsAndLeavesForTheRoundsOwnScreen) {
    const struct {
        int type;
        SceneRoute route;
        const char* screen;
    } cases[] = {{PauseLayer::kPauseHome, SceneRoute::HomeMenu, "HomeLayer"},
                 {PauseLayer::kPausePuzzle, SceneRoute::PuzzlesScreen, "PuzzlesLayer"},
                 {PauseLayer::kPauseCampaign, SceneRoute::CampaignMap, "MapLayer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The case before has replaced the running scene, so each one needs a new play screen and
        // an empty call list before its own route is registered.
        newScreen(kSeed);
        sceneCalls.clear();
        registerScene(c.route, c.screen);
        PauseLayer* pause = showPause(c.type);
        const int stops = audioCalls("stopAllEffects");
        quitAndConfirm(pause);
        EXPECT_EQ(audioCalls("stopAllEffects"), stops + 1);
        EXPECT_NE(findByName("TranslateLayer", pause), nullptr);
        EXPECT_TRUE(sceneCalls.empty());  // made when the curtain has run

        waitForSceneChange();
        EXPECT_EQ(runningScreen(), c.screen);
        ASSERT_EQ(sceneCalls.size(), 1u);
        EXPECT_EQ(sceneCalls[0].focus, -1);
        // Routes are dropped so that the next case can't leave through this one's.
        routes.clear();
    }
}

TEST_F(PauseLayerTest, QuittingForAScreenNotYetRegisteredStartsANewRoundOfTheSameMode) {
    PauseLayer* pause = showPause(PauseLayer::kPauseCampaign);
    quitAndConfirm(pause);
    waitForSceneChange();
    GameLayer* play = runningPlayScreen();
    ASSERT_NE(play, nullptr);
    // The fixture still holds the old layer, so its address can't be reused and a different
    // pointer does mean a new screen.
    EXPECT_NE(play, layer.get());
    EXPECT_EQ(play->getGameMode(), kGameModeSingle);
}

// Runs the same quit path with the user manager pointed at a local web service that records
// requests, and with the lobby registered as the screen to go to.
class PauseBattleTest : public PauseLayerTest {
protected:
    void SetUp() override {
        PauseLayerTest::SetUp();
        UserManager::getInstance()->setWebServiceUrl(service.url(""));
        registerScene(SceneRoute::BattleLobby, "BattleLobbyLayer");
    }
    testsupport::LoopbackWebService service;
};

TEST_F(PauseBattleTest, QuittingABattleReportsItLostWithOnePointBeforeTheLobby) {
    auto rival = makeRef<PvPUserModel>();
    rival->setUserID("rival-77");
    UserManager::getInstance()->setBattleOpponent(rival);
    PauseLayer* pause = showPause(PauseLayer::kPauseBattle);
    quitAndConfirm(pause);

    // The report goes to a loopback service, so this waits for its arrival, for five seconds at
    // most, before looking at the scene calls.
    ASSERT_TRUE(service.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_TRUE(sceneCalls.empty());  // the report went first
    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/gametarnwick/battle/endfight");
    // The body is encoded, so it has to be decoded with the user data key before its fields can be
    // compared.
    const Value fields = testsupport::decodeRequestFrame(sent[0].body, BuildSettings::kUserDataKey);
    EXPECT_EQ(fields["fight_userid"].asString(), "rival-77");
    EXPECT_EQ(fields["point"].asInt(), 1);

    waitForSceneChange();
    EXPECT_EQ(runningScreen(), "BattleLobbyLayer");
}

TEST_F(PauseBattleTest, WithoutAnOpponentNothingIsReportedAndTheLobbyStillFollows) {
    UserManager::getInstance()->setBattleOpponent(nullptr);
    quitAndConfirm(showPause(PauseLayer::kPauseBattle));
    waitForSceneChange();
    EXPECT_EQ(runningScreen(), "BattleLobbyLayer");
    // Checked after the lobby is up, when a report sent on the way out would have had its chance
    // to arrive.
    EXPECT_TRUE(service.requests().empty());
}
