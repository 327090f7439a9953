// The play screen in each mode: its clocks, its top boards, pausing, the tutorial of the single
// mode and the end of a battle, driven through real touches and the frame clock.

#include <chrono>
#include <thread>

#include "board/PauseLayer.h"
#include "data/ItemModeData.h"
#include "data/NotificationNames.h"
#include "data/PvPUserModel.h"
#include "data/UserDataModel.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/text/Label.h"
#include "online/UserManager.h"
#include "tests/board/PlayScreenFixture.h"
#include "tests/support/LoopbackWebService.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenRoutes.h"
#include "widgets/TutorialLayer.h"

using namespace engine;

namespace {

// Both the canned reply and the request count go by this path, so a battle test that used another
// spelling would wait in vain for its request.
constexpr const char* kEndFight = "/gametarnwick/battle/endfight";

class GameModesTest : public PlayScreenFixture {
protected:
    // The base setup has to run before the pictures are registered, and the screen is built last
    // so that it is laid out with them in place. A picture added after newScreen would come too
    // late for that screen.
    void SetUp() override {
        PlayScreenFixture::SetUp();
        for (const char* name :
             {"sp_board_top.png", "sp_life.png", "sp_gem.png", "sp_bg_timer_loading.png",
              "sp_bg_timer_loading_battle.png", "sp_timer.png", "sp_watch.png", "sp_round_gem.png",
              "sp_avatar.png", "bg_popup.png", "btn_long_button.png", "btn_short_button.png",
              "sp_resume.png", "sp_pause_setting.png", "sp_quit.png", "sp_over_title.png",
              "sp_ok.png", "sp_cancel.png", "bg_bottom_endless.png"}) {
            registerPicture(name, 200, 100);
        }
        registerPicture("sp_timer_loading.png", 600, 40);
        registerPicture("sp_timer_loading_battle.png", 600, 40);
        newScreen(kSeed);  // with the pictures above
    }

    // This is the record held by the one UserManager, not a copy, so what a test writes here is
    // what the next newScreen of the same test starts from. The tutorial tests rely on that.
    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }

    // The dialogs over the play screen, by name.
    Node* dialog(const std::string& name) { return layer->getChildByName(name); }

    // Counts by exact path over all requests the service has kept so far, so callers compare with
    // running totals: 1 after the first request, 2 after the retry.
    static size_t requestsTo(const testsupport::LoopbackWebService& service,
                             const std::string& path) {
        size_t n = 0;
        for (const auto& r : service.requests()) n += r.path == path;
        return n;
    }

    // Frames until `done`, giving the HTTP client's thread wall time to answer.
    bool waitFor(const std::function<bool()>& done, double seconds = 5) {
        // The deadline is wall time because the answer arrives on a real thread, while the frames
        // run below move only the game's clock. `done` is tested before the deadline, so a
        // condition met during the last frame still counts.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            advanceFrames(1);
            // Without this sleep the loop would race through a great many frames, and so much game
            // time, before the other thread had a chance to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(GameModesTest, TimeAttackEndsAfterThreeHundredSecondsOfUnpausedPlay) {
    newScreen(5, kGameModeTimeAttack);
    ASSERT_NE(layer->timeLabel, nullptr);
    // 300 - 99.5 leaves 200.5 seconds, shown as 200 whole ones: 3 * 60 + 20, hence 03:20. The half
    // second keeps the reading clear of the moment at which the label changes.
    advance(99.5);
    EXPECT_EQ(layer->timeLabel->getString(), "03:20");

    ASSERT_TRUE(tapNode("btn_pause"));
    ASSERT_NE(dialog("PauseLayer"), nullptr);
    EXPECT_TRUE(layer->isPaused());
    // Longer than the whole round, so a clock that ran on under the pause screen would be sure to
    // end it here.
    advance(400);  // the clock stands still under the pause screen
    EXPECT_NEAR(layer->timeValue, 200.5, 0.1);
    EXPECT_FALSE(layer->isRoundOver());

    ASSERT_TRUE(tapNode("sp_resume"));
    advance(1);
    EXPECT_EQ(dialog("PauseLayer"), nullptr);
    EXPECT_FALSE(layer->isPaused());
    advance(197.5);  // the pause screen pops out first: about 198 s of play so far
    EXPECT_FALSE(layer->isRoundOver());
    // Three more seconds carry the play time from about 298 to about 301, past the limit of 300.
    advance(3);
    EXPECT_TRUE(layer->isRoundOver());
    EXPECT_STREQ(layer->resultName(), "over");
    EXPECT_EQ(dialog("GameOverLayer"), nullptr);  // the board falls off first
    advance(2);
    EXPECT_NE(dialog("GameOverLayer"), nullptr);
}

TEST_F(GameModesTest, EndlessClockCountsUpAndNeverEndsTheRound) {
    newScreen(5, kGameModeEndless);
    ASSERT_NE(layer->timeLabel, nullptr);
    EXPECT_EQ(layer->timeLabel->getString(), "00:00:00");
    // 3725 = 1 * 3600 + 2 * 60 + 5, which fills all three fields of the label. It is also far
    // beyond the 300 seconds that end a time attack.
    advance(3725);
    EXPECT_EQ(layer->timeLabel->getString(), "01:02:05");
    EXPECT_FALSE(layer->isRoundOver());
    EXPECT_EQ(layer->resultName(), nullptr);
}

TEST_F(GameModesTest, LifeLabelShowsPlainCountsAboveFourAndOutOfFiveBelow) {
    // The cases 4 and 5 stand on either side of the change of format: a count below five is
    // written out of five, from five on it stands alone.
    const std::pair<int, const char*> cases[] = {{0, "0/5"}, {4, "4/5"}, {5, "5"}, {12, "12"}};
    for (const auto& [lives, text] : cases) EXPECT_EQ(GameLayer::lifeText(lives), text) << lives;

    ASSERT_NE(layer->lifeLabel, nullptr);
    ASSERT_NE(layer->gemLabel, nullptr);
    // The record is changed first and the notifications follow, since the labels have to find the
    // new values when they are told to refresh. 12345 also checks the thousands separator.
    record().setLife(3);
    record().setGem(12345);
    NotificationCenter::getInstance()->postNotification(NotificationNames::kChangeUserLife);
    NotificationCenter::getInstance()->postNotification(NotificationNames::kChangeUserGem);
    EXPECT_EQ(layer->lifeLabel->getString(), "3/5");
    EXPECT_EQ(layer->gemLabel->getString(), "12,345");
}

TEST_F(GameModesTest, PauseIsRefusedDuringATutorialAndAfterTheEnd) {
    // The flag must be cleared before newScreen, because the introduction is already expected on
    // the freshly built screen.
    setTutorialsSeen(false);
    newScreen(5, kGameModeTimeAttack);
    ASSERT_NE(layer->getTutorialLayer(), nullptr);
    // The tap itself has to succeed, so a missing dialog afterwards means that the pause was
    // refused and not that the button could not be found.
    ASSERT_TRUE(tapNode("btn_pause"));
    EXPECT_EQ(dialog("PauseLayer"), nullptr);
    EXPECT_FALSE(layer->isPaused());
    // The time-attack clock waits for its introduction.
    advance(30);
    EXPECT_FLOAT_EQ(layer->timeValue, 300);
    tap(Vec2(540, 700));  // any touch ends the introduction
    advance(10);
    EXPECT_EQ(layer->getTutorialLayer(), nullptr);
    EXPECT_EQ(record().getTimeAttackInfo(), 1);
    // Ten seconds have passed since the touch, but more than five off the clock is all that is
    // asked, which leaves room for the introduction to go away first.
    EXPECT_LT(layer->timeValue, 295);

    // Ends the round directly instead of playing the clock down. The tutorial is gone by now, so
    // this refusal can only come from the round's end.
    layer->showGameOver();
    ASSERT_TRUE(tapNode("btn_pause"));
    EXPECT_EQ(dialog("PauseLayer"), nullptr);
}

TEST_F(GameModesTest, SingleTutorialPlaysItsMovesAndGrantsOneItemNineOnce) {
    setTutorialsSeen(false);
    // The player may not own item 9 yet, in which case there is no model for it and the count
    // starts at 0. The grant is checked as a difference from this number.
    const int32_t before =
        record().getItemModelData(9) ? record().getItemModelData(9)->getValue() : 0;
    newScreen(5, kGameModeSingle);
    TutorialLayer* tutorial = layer->getTutorialLayer();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getTutorialStep(), 3);
    EXPECT_TRUE(layer->isTutorialActive());

    // Each step's gesture, then the pause before the next step is shown.
    auto step = [&](const std::function<void()>& gesture, double wait = 1.7) {
        gesture();
        advance(wait);
    };
    const auto tapIt = [&] { tap(Vec2(540, 700)); };
    // Taken before the first gesture: turning a flat pair upright puts both stones in one column,
    // so the list has to differ after the tap.
    const std::vector<int> columns = pieceColumns();
    step(tapIt);  // 3: rotate
    EXPECT_NE(pieceColumns(), columns);
    step([&] { swipeLeft(); });   // 4
    step([&] { swipeRight(); });  // 5
    step([&] { swipeDown(); });   // 6: the first pair lands
    EXPECT_EQ(layer->stoneCount(), 2);
    step(tapIt);                      // 7
    step(tapIt);                      // 8
    step([&] { swipeDown(); });       // 9
    step([&] { swipeDown(); });       // 10
    step([&] { swipeRight(); });      // 11
    step([&] { swipeDown(); });       // 12
    step([&] { swipeDown(); }, 3.7);  // 13: a fresh overlay follows
    // The layer is fetched again, as `tutorial` points to the first overlay and another one has
    // taken its place by now.
    ASSERT_NE(layer->getTutorialLayer(), nullptr);
    EXPECT_EQ(layer->getTutorialLayer()->getTutorialStep(), 14);
    step(tapIt);  // 14
    EXPECT_EQ(layer->getTutorialLayer()->getTutorialStep(), 15);
    step(tapIt);  // 15: done
    EXPECT_EQ(layer->getTutorialLayer(), nullptr);
    EXPECT_FALSE(layer->isTutorialActive());
    EXPECT_EQ(record().getTutorial(), 1);
    ASSERT_NE(record().getItemModelData(9), nullptr);
    EXPECT_EQ(record().getItemModelData(9)->getValue(), before + 1);
    EXPECT_GT(layer->getScore(), 0);  // the lesson's matches scored on the real board

    // With the tutorial recorded as done, a second screen must neither show it nor grant the item
    // again, so the count stays at before + 1.
    newScreen(6, kGameModeSingle);
    EXPECT_EQ(layer->getTutorialLayer(), nullptr);
    EXPECT_EQ(record().getItemModelData(9)->getValue(), before + 1);
}

TEST_F(GameModesTest, BattleTimingOutAsksTheServerForTheResultAndRetries) {
    testsupport::LoopbackWebService service;
    testsupport::LoopbackWebService::Reply refused;
    refused.status = 500;
    // The refusal is set up before the round starts, so the first request for the result already
    // meets it.
    service.reply(kEndFight, refused);
    UserManager::getInstance()->setWebServiceUrl(service.url(""));
    newScreen(5, kGameModeBattle);
    ASSERT_NE(layer->timeLabel, nullptr);
    advance(301);
    EXPECT_TRUE(layer->isRoundOver());
    advance(2);
    // The result is the server's: no result screen of the play screen's own.
    EXPECT_EQ(dialog("GameOverLayer"), nullptr);
    ASSERT_TRUE(waitFor([&] { return requestsTo(service, kEndFight) == 1; }));
    ASSERT_TRUE(waitFor([&] { return layer->getChildByTag(GameLayer::kTagBattleRetryPopup); }));
    EXPECT_FALSE(layer->spinner->isVisible());
    advance(0.5);  // the notice pops in
    // Confirming the notice sends the request again. The count of 2 below is the total, the
    // refused request included.
    ASSERT_TRUE(tapNode(PopupLayer::kNameOK));
    EXPECT_TRUE(waitFor([&] { return requestsTo(service, kEndFight) == 2; }));
}

TEST_F(GameModesTest, ABattleAcceptedByTheServerShowsItsResultWithTheRankItSent) {
    std::vector<ValueDict> shown;
    // The route hands the result to this lambda, which just keeps the arguments, so rank and
    // verdict can be read as plain data without a real dialog.
    auto route = ScreenRoutes::addDialog(DialogRoute::BattleComplete,
                                         [&](Node* parent, int, const ValueDict& arguments) {
                                             shown.push_back(arguments);
                                             return parent;
                                         });
    // The service writes its numbers as text; a number or nothing at all are read too.
    const struct {
        const char* answer;
        int rank;
    } cases[] = {
        {R"({"status":true,"detail":{"rank":"12"}})", 12},
        {R"({"status":true,"detail":{"rank":7}})", 7},
        {R"({"status":true,"detail":{"rank":"first"}})", 999},
        {R"({"status":true})", 999},
    };
    // Every answer gets its own service and a new screen. A rank that is not a number, or no
    // detail at all, falls back to 999.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A result left over from the previous case would satisfy the wait below at once and be
        // compared with the wrong rank.
        shown.clear();
        testsupport::LoopbackWebService service;
        testsupport::LoopbackWebService::Reply accepted;
        accepted.body = c.answer;
        service.reply(kEndFight, accepted);
        UserManager::getInstance()->setWebServiceUrl(service.url(""));
        // The opponent has to be known before the battle screen is built. The points are given as
        // text, like the numbers in the service's answers.
        UserManager::getInstance()->setBattleOpponent(PvPUserModel::createFromDictionary(
            Value(ValueDict{{"userid", Value("op-1")}, {"point", Value("50")}})));
        newScreen(5, kGameModeBattle);
        advance(303);
        ASSERT_TRUE(waitFor([&] { return !shown.empty(); }));
        EXPECT_EQ(shown[0]["rank"], Value(c.rank));
        EXPECT_EQ(shown[0]["won"], Value(false)) << "no points do not beat the opponent's 50";
    }
}

}  // namespace
