// The battle result (won or lost, the count-up, the way back to the lobby with the record sent)
// and the rules dialog (closed only by a touch beside the paper).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/GameUtils.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"
#include "online/AdsManager.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/battle/BattleCompleteLayer.h"
#include "screens/battle/RuleLayer.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/ScreenRoutes.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

constexpr char kPushPath[] = "/gametarnwick/log/update";

// `node`'s box in `space`'s coordinates.
Rect boxIn(const Node* space, const Node* node) {
    // Two opposite corners go through world space, so differing scale and position of the two
    // nodes are taken into account. Corners that land at (300, 80) and (100, 20) give the box at
    // (100, 20), 200 wide and 60 high. It is not the bounding box of a rotated node.
    const Size s = node->getContentSize();
    const Vec2 a = space->convertToNodeSpace(node->convertToWorldSpace(Vec2(0, 0)));
    const Vec2 b = space->convertToNodeSpace(node->convertToWorldSpace(Vec2(s.width, s.height)));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The shared harness plus the screens' platform side, written down.
class BattleDialogFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
    }
    void TearDown() override {
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }
    std::vector<std::string> screensTracked() const {
        std::vector<std::string> names;
        for (const Value& p : platform_->named("trackScreen")) {
            names.push_back(p["screenName"].asString());
        }
        return names;
    }
    void press(Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
    }
    // Needs the player to run on a NullAudioDevice, which logs its calls. The log may hold earlier
    // calls, so callers subtract a count taken before.
    int audioCalls(const std::string& op) const {
        auto* dev = dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
        int n = 0;
        for (const auto& c : dev->calls()) n += c.op == op;
        return n;
    }

    std::shared_ptr<RecordingPlatform> platform_;
};

// The result's pictures at their shipped sizes, a logged-in player whose record goes to a
// loopback service, and a battle lobby route that writes down that it was made.
class BattleCompleteLayerTest : public BattleDialogFixture {
protected:
    void SetUp() override {
        BattleDialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"btn_long_button.png", {520, 140}},  {"sp_title_complete.png", {720, 240}},
            {"sp_titleyouwin.png", {480, 110}},   {"sp_titleyoulose.png", {480, 110}},
            {"sp_glow.png", {560, 560}},          {"sp_bling.png", {420, 420}},
            {"sp_leaf_complete.png", {560, 220}}, {"sp_win_battle.png", {300, 300}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        // Only a file of this name, not playable sound. The temporary stream is closed at the end
        // of the statement, so the file is complete before anything looks for it.
        std::ofstream(tempDir() + "/sfx_win.wav") << "RIFF";

        // The number of result screens shown is kept in this manager, so it starts afresh for the
        // test that counts them.
        AdsManager::clearManager();
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        m.setWebServiceUrl(service_.url(""));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        m.getUserDataModel()->setID("u-2718");

        // The scene is made only when the route is followed, and each making leaves one focus
        // value in the list. The layer's name is how a test recognises the lobby.
        lobby_ = ScreenRoutes::addScene(SceneRoute::BattleLobby, [this](int focus) {
            lobbyFocus.push_back(focus);
            auto made = Scene::create();
            auto screen = Layer::create();
            screen->setName("PvPLayer");
            made->addChild(screen);
            return made;
        });
    }
    void TearDown() override {
        // The route's lambda captures this fixture, so its registration is dropped before the
        // fixture ends.
        lobby_ = {};
        UserManager::clearManager();
        AdsManager::clearManager();
        HttpClient::destroyInstance();
        BattleDialogFixture::TearDown();
    }

    // The game info is set before showing, and no frame is run, so a test can look at the count-up
    // from its start. The scene keeps the result alive; the pointer is good until the result is
    // removed.
    BattleCompleteLayer* show(int score, int rank, bool won) {
        auto layer = BattleCompleteLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setGameInfo(score, rank, won);
        layer->showIn(&scene(), ModalLayer::kZOrder);
        return layer.get();
    }
    std::string text(const std::string& name, Node* root) {
        auto* label = dynamic_cast<Label*>(findByName(name, root));
        return label ? label->getString() : "(none)";
    }
    int pushes() const {
        int n = 0;
        for (const auto& r : service_.requests()) n += r.path == kPushPath;
        return n;
    }

    testsupport::LoopbackWebService service_;
    ScreenRoutes::Registration lobby_;
    std::vector<int> lobbyFocus;
};

TEST_F(BattleCompleteLayerTest, AWinAndALossEachShowTheirMessageTitleAndSound) {
    const struct {
        bool won;
        const char* message;
        const char* titleBoard;
        const char* titleWords;
        int winSounds;
    } cases[] = {
        {true, "CONGRATULATIONS!\nYou have won the Battle!", "sp_title_complete", "sp_titleyouwin",
         1},
        {false, "LET'S TRY MORE!", "sp_over_title", "sp_titleyoulose", 0},
    };
    int shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.won ? "won" : "lost");
        const int winsBefore = soundCount("sfx_win");
        const int stopsBefore = audioCalls("stopAllEffects");
        // A score of 0 keeps the count-up out of this test.
        BattleCompleteLayer* result = show(0, 42, c.won);
        ASSERT_NE(result, nullptr);
        ++shown;
        advance(0.5);
        EXPECT_EQ(text("message", result), c.message);
        EXPECT_EQ(text("rank", result), "42");
        EXPECT_EQ(text("score", result), "0");
        EXPECT_EQ(soundCount("sfx_win") - winsBefore, c.winSounds);
        EXPECT_EQ(audioCalls("stopAllEffects") - stopsBefore, 1) << "the round falls silent";
        // Losses count as well: the number goes to 1, then to 2.
        EXPECT_EQ(AdsManager::getInstance()->getResultScreenCount(), shown);

        Node* board = result->getBoard();
        Node* title = findByName(c.titleBoard, result);
        ASSERT_NE(title, nullptr);
        EXPECT_NE(findByName(c.titleWords, title), nullptr);
        // One loop serves both cases: each of these pictures must be there after a win and absent
        // after a loss.
        for (const char* crest : {"sp_glow", "sp_bling", "sp_leaf_complete", "sp_win_battle"}) {
            EXPECT_EQ(findByName(crest, result) != nullptr, c.won) << crest;
        }
        // The message at its place, the title clear above it, the pairs clear of the button.
        Node* message = findByName("message", result);
        EXPECT_FLOAT_EQ(message->getPositionY(), 0.88f * board->getContentSize().height);
        // Both boxes are taken in the board's space, whatever node holds them. The title may touch
        // the message, but the rank must lie strictly above the button.
        EXPECT_GE(boxIn(board, title).getMinY(), boxIn(board, message).getMaxY());
        EXPECT_GT(boxIn(board, findByName("rank", result)).getMinY(),
                  boxIn(board, findByName("sp_ok", result)).getMaxY());
        result->removeFromParent();
    }
    EXPECT_EQ(screensTracked(),
              (std::vector<std::string>{"BattleCompleteLayer", "BattleCompleteLayer"}));
}

// Counting takes score x min(2 / score, 0.02) s after a 0.1-s growth, and 0.1 s back.
TEST_F(BattleCompleteLayerTest, TheScoreCountsUpWithSeparatorsInAboutTheStatedTime) {
    // Up to 100 points each point takes 0.02 s, so 50 points take 1 s; above that the whole count
    // takes 2 s, as 100000 x (2 / 100000) = 2.
    const struct {
        int score;
        double countSeconds;
        const char* text;
    } cases[] = {{0, 0, "0"}, {50, 1.0, "50"}, {100000, 2.0, "100,000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BattleCompleteLayer* result = show(c.score, 3, true);
        ASSERT_NE(result, nullptr);
        Label* score = result->getScoreLabel();
        ASSERT_NE(score, nullptr);
        // Nothing is counted for 0 points, and the checks at half time could not hold, as they
        // need a value above 0.
        if (c.score == 0) {
            EXPECT_FALSE(result->isCounting());
            advance(1);
            EXPECT_EQ(score->getString(), "0");
            EXPECT_EQ(score->getScale(), 1.0f) << "no growth without points";
            result->removeFromParent();
            continue;
        }
        EXPECT_TRUE(result->isCounting());
        // The growth of 0.1 s comes first, so this is the middle of the count.
        advance(0.1 + c.countSeconds / 2);
        // A wide band around the middle, in whole numbers: for 50 points the value must be from 13
        // to 37.
        EXPECT_GT(result->getDisplayedScore(), c.score / 4);
        EXPECT_LT(result->getDisplayedScore(), c.score - c.score / 4);
        EXPECT_EQ(score->getString(),
                  GameUtils::formatThousandSeparator(result->getDisplayedScore()));
        EXPECT_NEAR(score->getScale(), 1.2f, 1e-4);

        // The second half, the 0.1 s back to normal size, and three frames of slack for steps that
        // end on frame boundaries.
        advance(c.countSeconds / 2 + 0.1 + 3 * kFrame);
        EXPECT_EQ(result->getDisplayedScore(), c.score);
        EXPECT_EQ(score->getString(), c.text);
        EXPECT_FALSE(result->isCounting());
        EXPECT_NEAR(score->getScale(), 1.0f, 1e-4);
        result->removeFromParent();
    }
}

TEST_F(BattleCompleteLayerTest, OkLeadsThroughTheCurtainToTheLobbyAndTheRecordWasSent) {
    BattleCompleteLayer* result = show(1500, 7, true);
    ASSERT_NE(result, nullptr);
    // The request is awaited before the button is touched, so it is showing the result, not
    // leaving it, that sends the record.
    ASSERT_TRUE(service_.waitForRequests(1, std::chrono::seconds(5)));
    EXPECT_EQ(pushes(), 1);

    advance(0.5);
    press(findByName("sp_ok", result));
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    auto* curtain = result->getChildByName<TranslateLayer>("TranslateLayer");
    ASSERT_NE(curtain, nullptr);
    press(findByName("sp_ok", result));  // under the curtain: no second change
    EXPECT_TRUE(lobbyFocus.empty()) << "the lobby waits for the curtain";

    advance(1.0 + 0.5 + 0.1);
    // A single entry also shows that the second press started no second change.
    EXPECT_EQ(lobbyFocus, std::vector<int>{-1});
    ASSERT_FALSE(scene().getChildren().empty());
    EXPECT_EQ(scene().getChildren().front()->getName(), "PvPLayer");
}

struct RuleExits : RuleLayerDelegate {
    void ruleLayerDidExit(RuleLayer* layer) override {
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// The rules at their shipped sizes over a screen that writes down what reaches it: the paper
// spans x 180..900, y 570..1350 on the 1080 x 1920 screen, the banner y 1275..1425.
class RuleLayerTest : public BattleDialogFixture {
protected:
    void SetUp() override {
        BattleDialogFixture::SetUp();
        // The touch points in the tests depend on these sizes. A 720 x 780 paper centred on (540,
        // 960) has its edges at 540 ± 360 and 960 ± 390, and the banner is centred on the paper's
        // top edge, 1350 ± 75.
        registerFrame("sp_puzzle_paper.png", 720, 780);
        registerFrame("sp_banron.png", 700, 150);
        registerFrame("sp_titlerule.png", 420, 96);
        registerFrame("sp_battle_rule.png", 620, 1100);
        addScreenBeneath();
    }
    // No frame is run here, so the opening pulse can be timed from its start.
    RuleLayer* open() {
        auto layer = RuleLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        return layer.get();
    }

    RuleExits exits;
};

TEST_F(RuleLayerTest, TouchesOnThePaperScrollTheRulesAndNeverClose) {
    RuleLayer* rules = open();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(screensTracked(), std::vector<std::string>{"RuleLayer"});
    advance(0.1);
    // The paper grows to 1.1 in the first 0.1 s and is back at exactly 1 after 0.2 s.
    EXPECT_NEAR(rules->getPaper()->getScale(), 1.1f, 0.02f) << "the opening pulse";
    advance(0.1);
    EXPECT_EQ(rules->getPaper()->getScale(), 1.0f);

    ScrollView* view = rules->getRules();
    // The lowest offset shows the top of the content: content 1100 high in a window of 700 would
    // give -400.
    const float top = view->minContainerOffset().y;
    ASSERT_LT(top, -300) << "the rules are taller than their window";
    EXPECT_EQ(view->getContentOffset().y, top) << "read from the top";

    tap(Vec2(540, 960));                    // on the rules
    // y 1400 lies above the paper's edge at 1350 but inside the banner, which reaches 1425, so it
    // must not count as beside.
    tap(Vec2(540, 1400));                   // on the banner above the paper
    drag(Vec2(540, 700), Vec2(540, 1000));  // scrolling down the rules
    advance(0.5);
    EXPECT_GT(view->getContentOffset().y, top + 200);
    // The place where a touch begins decides: this one ends left of 180 and below 570, yet closes
    // nothing.
    drag(Vec2(540, 1000), Vec2(100, 200));  // begun inside, ended beside
    advance(0.5);
    EXPECT_EQ(findByName("RuleLayer"), rules);
    EXPECT_TRUE(exits.log.empty());
    EXPECT_TRUE(heard.empty()) << "swallowed";
}

TEST_F(RuleLayerTest, ATouchBesideThePaperShrinksItAwayThenTellsTheDelegate) {
    // One point to the left of the paper, one above the banner's 1425, one below the paper's 570.
    const Vec2 beside[] = {{100, 960}, {540, 1500}, {540, 400}};
    for (const Vec2& at : beside) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        exits.log.clear();
        RuleLayer* rules = open();
        ASSERT_NE(rules, nullptr);
        // Lets the 0.2-s opening pulse end, so the scale read later belongs to the closing.
        advance(0.2);
        // Two touches in one frame: the second lands while closing and changes nothing.
        for (int i = 0; i < 2; ++i) {
            touchBegin(at);
            touchEnd(at);
        }
        advance(0.05);
        // Closing starts with a growth to 1.1, and the delegate hears nothing until the movement
        // is over.
        EXPECT_NEAR(rules->getPaper()->getScale(), 1.1f, 0.02f);
        EXPECT_TRUE(exits.log.empty());
        advance(0.1 + 2 * kFrame);
        // One entry for two touches: the second did not start another exit.
        EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
        EXPECT_EQ(findByName("RuleLayer"), nullptr);
    }
    EXPECT_TRUE(heard.empty());
}

}  // namespace
