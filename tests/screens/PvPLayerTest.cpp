/*
 * Runs the battle lobby against a loopback web service and a recording platform, and checks the
 * opponent list, its refreshes, challenges, rewards, the offline popup and the ways out. Control
 * passes from the network check, answered by hand, to a list request, and from there to the rows,
 * labels and popups. Replies have to be set on the service before the step that asks for them,
 * because the answers come back on worker threads. Tests therefore wait on a condition while
 * frames run, and count requests against a number taken beforehand, as the service keeps all of
 * them for the whole test.
 */
#include "screens/battle/PvPLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/BuildSettings.h"
#include "data/NotificationNames.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/render/Image.h"
#include "engine/text/Label.h"
#include "online/CheckNetwork.h"
#include "online/ImageHelper.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/battle/HistoryLayer.h"
#include "screens/battle/HonorBoardLayer.h"
#include "screens/battle/RankingLayer.h"
#include "screens/battle/RuleLayer.h"
#include "screens/menus/ItemsLayer.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/RequestFrameDecoder.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenRoutes.h"
#include "widgets/TranslateLayer.h"

using namespace engine;
using Reply = testsupport::LoopbackWebService::Reply;

namespace {

// The paths serve both to set the service's replies and to count the requests that arrived, so
// they have to match what the lobby sends exactly.
constexpr char kListPath[] = "/gametarnwick/battle/getall";
constexpr char kStartPath[] = "/gametarnwick/battle/startfight";
constexpr char kRewardPath[] = "/gametarnwick/battle/getreward";
constexpr char kRecordPath[] = "/gametarnwick/log/get";
constexpr char kConnection[] = "IsConnectionAvailable";
constexpr char kOffline[] =
    "The internet connection appears to be offline. Please reconnect to be continue!";

Reply answer(std::string body, int status = 200, double delaySeconds = 0) {
    // The defaults describe a normal, immediate answer. The delay is spent by the service in real
    // time, not on the game's clock.
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.delaySeconds = delaySeconds;
    return r;
}

// Three opponents, the top one first; the player has `turns` battles left and `next` seconds
// to the reset. `reward` is a "reward" object or empty.
Reply listAnswer(int turns, int next = 3725, const std::string& reward = "") {
    // The fields are uneven on purpose: points come as strings and as a plain number, and the
    // third opponent has no avatar at all. The list must read them alike.
    std::string body =
        R"({"top":[{"userid":"opp-1","name":"Ann","avatar":"","point":"12345","rank":"1"}],)"
        R"("bottom":[{"userid":"opp-2","name":"Bartholomew Longname-Smythe","avatar":"",)"
        R"("point":"900","rank":"7"},{"userid":"opp-3","name":"Cy","point":5,"rank":"8"}],)"
        R"("detail":{"rank":"5","point":"400","life":")" +
        std::to_string(turns) + R"("},"highest":"9000","next":)" + std::to_string(next);
    // The outer object is left open until the last line, so a reward can be added as one more
    // field. It is inserted as it stands and must be valid JSON.
    if (!reward.empty()) body += R"(,"reward":)" + reward;
    return answer(body + "}");
}

// The lobby's pictures and fonts, the item ring's and the play screen's, a logged-in player
// whose battle requests go to a loopback web service, the bridge on a recording platform (it
// answers the network check when told) and a stand-in home menu.
class PvPLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"btn_back.png", {120, 120}},
            {"sp_board_top.png", {300, 100}},
            {"sp_life_battle.png", {80, 80}},
            {"sp_gem.png", {80, 80}},
            {"sp_gem1.png", {100, 100}},
            {"sp_titlebattle.png", {400, 90}},
            {"sp_ranking_pvp.png", {200, 150}},
            {"sp_rule.png", {200, 150}},
            {"sp_history.png", {200, 150}},
            {"sp_line_shop.png", {820, 16}},
            {"sp_board_battle.png", {300, 300}},
            {"sp_avatar.png", {160, 160}},
            {"btn_challenge.png", {220, 100}},
            {"default_placeholder.png", {100, 100}},
            // the item ring, the battle dialogs and the play screen
            {"btn_exit.png", {110, 110}},
            {"btn_buy.png", {260, 110}},
            {"sp_finish.png", {100, 100}},
            {"sp_popup_info.png", {200, 120}},
            {"sp_paper.png", {300, 300}},
            {"sp_puzzle_paper.png", {720, 780}},
            {"bg_main.png", {1080, 1920}},
            {"btn_pause.png", {120, 120}},
            {"sp_magic.png", {600, 600}},
            {"sp_titleranking.png", {460, 96}},
            {"sp_share.png", {250, 80}},
            {"tab_on.png", {300, 130}},
            {"tab_off.png", {300, 130}},
            {"sp_banron.png", {700, 150}},
            {"sp_battle_rule.png", {620, 1100}},
            {"sp_titlehistory.png", {400, 90}},
            {"sp_titlehonorboard.png", {400, 90}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        for (int kind = 1; kind <= 6; ++kind) {
            registerFrame("item" + std::to_string(kind) + ".png", 60, 60);
        }
        registerFrame("sp_lock_stone1.png", 40, 40);
        registerFrame("sp_lock_stone2.png", 40, 40);
        writeTenItemsAndAShop();
        // This one is written as a real PNG, under the name the image helper uses for its
        // placeholder, so that loading it from disk works and not just the sprite frame lookup.
        Image placeholder(100, 100);
        ASSERT_TRUE(placeholder.savePng(tempDir() + "/" + ImageHelper::kPlaceholder));
        for (const char* font : {"Charcuterie_Block.ttf", "SFUDINENGALT.TTF"}) {
            std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
            std::ofstream(tempDir() + "/" + font, std::ios::binary) << in.rdbuf();
        }
        std::ofstream(tempDir() + "/mfx_main_menu.wav") << "RIFF";

        // The platform is in place before the user loads, and the user is loaded before it gets
        // its ID, so the ID is set on the record the lobby will read.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        // The loopback service's address replaces the real one, so the paths above are asked of
        // the test's own server.
        m.setWebServiceUrl(service_.url(""));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        m.getUserDataModel()->setID("me-1");
        // A bare scene with a named layer takes the place of the home menu, so the tests can see
        // the way back arrive without that screen's pictures and models.
        home_ = ScreenRoutes::addScene(SceneRoute::HomeMenu, [](int) {
            auto made = Scene::create();
            auto screen = Layer::create();
            screen->setName("HomeMenu");
            made->addChild(screen);
            return made;
        });
    }
    void TearDown() override {
        // The lobby goes first, while the managers it listens to are still there. The service is a
        // member and outlives this method, so it is still up when the HTTP client is shut down.
        lobby_.reset();
        home_ = {};
        UserManager::clearManager();
        HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    // The lobby in the running scene, entered: its network check is on its way.
    PvPLayer* enter() {
        // An earlier lobby leaves the scene before the new one is made, so that two never listen
        // to the same notices. This lets a test call enter() once per case.
        if (lobby_) lobby_->removeFromParent();
        lobby_ = PvPLayer::create();
        EXPECT_NE(lobby_, nullptr);
        if (!lobby_) return nullptr;
        scene().addChild(lobby_);
        advanceFrames(1);
        return lobby_.get();
    }
    void answerNetwork(bool online) {
        // The status is sent as the text "true" or "false", not as a boolean. A check must be
        // waiting on the platform, or the assertion fails.
        ASSERT_TRUE(platform_->answer(
            kConnection, Value(ValueDict{{"status", Value(online ? "true" : "false")}})));
        advanceFrames(1);
    }
    // Entered, online, and the list (answered as the service is told to) has come.
    PvPLayer* enterWithList() {
        PvPLayer* lobby = enter();
        if (!lobby) return nullptr;
        // The caller sets the list reply before this call, since being online sends the request at
        // once.
        answerNetwork(true);
        EXPECT_TRUE(listArrived());
        return lobby;
    }
    // Frames until `done` holds or three seconds of wall time passed: web answers come back
    // on worker threads and reach the game in a frame.
    bool advanceUntil(const std::function<bool()>& done) {
        // The limit is wall time, while every pass also moves the game's clock by a frame. Checks
        // on the countdown after such a wait have to allow for those frames.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look after the deadline catches a condition that came true in the final frame.
        return done();
    }
    bool listArrived() {
        // True only once a list has been taken in; use answered() where the service fails or where
        // the lobby already holds a list.
        return advanceUntil([this] { return lobby_->getIsListLoaded(); });
    }
    bool answered() {
        // The spinner stops for good and bad answers alike. It is also still before a request
        // begins, so this returns at once if nothing is under way; where a request starts late,
        // wait for it with sent() first.
        return advanceUntil([this] { return !lobby_->getSpinner()->isAnimating(); });
    }
    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : service_.requests()) n += r.path == path;
        return n;
    }
    // Later requests overwrite earlier ones, so the last body on this path is returned, decoded,
    // and an empty value if there was none.
    Value lastSent(const std::string& path) const {
        Value keys;
        for (const auto& r : service_.requests()) {
            if (r.path == path)
                keys = testsupport::decodeRequestFrame(r.body, BuildSettings::kUserDataKey);
        }
        return keys;
    }
    Node* inRow(size_t idx, const std::string& name) const {
        TableViewCell* cell = lobby_->getTable()->cellAtIndex(idx);
        // A row that has no cell at the moment gives null and not a crash, and text() turns that
        // into a readable mismatch.
        return cell ? cell->getChildByName(name) : nullptr;
    }
    static std::string text(const Node* node) {
        auto* label = dynamic_cast<const Label*>(node);
        // The marker makes a missing label show up as a failed comparison that can be told from an
        // empty text.
        return label ? label->getString() : "(none)";
    }
    template <class T>
    T* childOfLobby() const {
        // The search does not stop at the first match: the last child of the type is returned, so
        // of two popups the one later in the child order counts.
        T* found = nullptr;
        for (const auto& child : lobby_->getChildren()) {
            if (auto* c = dynamic_cast<T*>(child.get())) found = c;
        }
        return found;
    }
    std::string popupMessage() const {
        PopupLayer* popup = childOfLobby<PopupLayer>();
        return popup ? text(popup->getMessageLabel()) : "(no popup)";
    }
    static bool hasCancel(const PopupLayer* popup) {
        // The button may exist and be hidden, so both are checked.
        return popup && popup->getCancelButton() && popup->getCancelButton()->isVisible();
    }
    void press(Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
        advance(0.3);
    }
    // A popup's OK or cancel, once it has popped in.
    void pressInPopup(const char* button) {
        // The wait comes before the lookup, so the popup is fetched and its button measured when
        // it stands at its final size.
        advance(0.3);
        PopupLayer* popup = childOfLobby<PopupLayer>();
        ASSERT_NE(popup, nullptr);
        press(findByName(button, popup));
    }
    int audioCalls(const std::string& op, const std::string& baseName = "") const {
        // Relies on the silent audio device being the one in use. The operation must match
        // exactly, the name may be any part of the path, and the default matches each path.
        auto* dev = dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
        int n = 0;
        for (const auto& c : dev->calls()) {
            n += c.op == op && c.path.find(baseName) != std::string::npos;
        }
        return n;
    }
    static void post(const char* name, Value value = Value()) {
        NotificationCenter::getInstance()->postNotification(name, value);
    }

    // Members are destroyed in reverse order, so the service, declared first, goes last, after
    // anything that might still talk to it.
    testsupport::LoopbackWebService service_;
    std::shared_ptr<RecordingPlatform> platform_;
    ScreenRoutes::Registration home_;
    RefPtr<PvPLayer> lobby_;
};

TEST_F(PvPLayerTest, AListFillsTheRowsAndLabelsAndOneWithoutPartsKeepsWhatIsShown) {
    service_.reply(kListPath, listAnswer(3));
    PvPLayer* lobby = enter();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(findByName("PvPLayer"), lobby);
    EXPECT_EQ(audioCalls("playMusic", "mfx_main_menu"), 1);
    EXPECT_EQ(platform_->count(kConnection), 1u);
    // Before the first list the label shows its placeholder, while the number behind it is already
    // 0.
    EXPECT_EQ(text(lobby->getTurnsLabel()), "0000");
    EXPECT_EQ(lobby->getBattleTurns(), 0);
    // The turns are stored together with an offset taken from the clock at creation. The same
    // whole-number division is repeated here, which works because the test clock has not reached
    // another step in between.
    EXPECT_EQ(lobby->getSealedBattleTurns().offset().value(),
              static_cast<int32_t>(clock().unixSeconds() / PvPLayer::kTurnsMaskDivisor));
    EXPECT_EQ(sent(kListPath), 0u) << "nothing asked before the check says online";

    answerNetwork(true);
    EXPECT_TRUE(lobby->getSpinner()->isAnimating());
    ASSERT_TRUE(listArrived());
    EXPECT_FALSE(lobby->getSpinner()->isAnimating());
    EXPECT_EQ(lastSent(kListPath), Value(ValueDict{{"userid", Value("me-1")}}));
    EXPECT_EQ(text(lobby->getTurnsLabel()), "3");
    EXPECT_EQ(lobby->getBattleTurns(), 3);
    EXPECT_EQ(text(lobby->getRankLabel()), "Rank: 5");
    EXPECT_EQ(text(lobby->getScoreLabel()), "Score: 400");
    EXPECT_EQ(text(lobby->getBestLabel()), "Best: 9000");
    // The list gives 3725 seconds, which is 1:02:05. The frames since then have used up part of a
    // second, and the label rounds down, hence 01:02:04.
    advanceFrames(2);
    EXPECT_EQ(text(lobby->getCountdownLabel()), "Reset: 01:02:04");

    // Rows follow the answer, first "top" and then "bottom". The 27 characters of the second name
    // are cut to 22 plus three dots, and scores get a comma every three digits.
    const struct {
        const char* name;
        const char* rank;
        const char* score;
    } rows[] = {
        {"Ann", "Rank: 1", "Score: 12,345"},
        {"Bartholomew Longname-S...", "Rank: 7", "Score: 900"},
        {"Cy", "Rank: 8", "Score: 5"},
    };
    // Kept as a lambda because the same rows must still be there after an answer without rows and
    // after a failed one.
    auto checkRows = [&] {
        ASSERT_EQ(lobby->getTable()->getNumberOfCells(), std::size(rows));
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(lobby->getTable()->cellAtIndex(i), nullptr);
            EXPECT_EQ(lobby->getTable()->cellAtIndex(i)->getName(),
                      "opponent_" + std::to_string(i));
            EXPECT_EQ(text(inRow(i, "name")), rows[i].name);
            EXPECT_EQ(text(inRow(i, "rank")), rows[i].rank);
            EXPECT_EQ(text(inRow(i, "score")), rows[i].score);
            ASSERT_NE(inRow(i, "btn_challenge"), nullptr);
            EXPECT_EQ(inRow(i, "btn_challenge")->getTag(), static_cast<int>(i));
            // Both boxes are in the cell's own coordinates, so they can be compared directly.
            EXPECT_LT(inRow(i, "name")->getBoundingBox().getMaxX(),
                      inRow(i, "btn_challenge")->getBoundingBox().getMinX())
                << "a long name keeps clear of the button";
            Node* frame = inRow(i, "sp_avatar");
            ASSERT_NE(frame, nullptr);
            // Each frame holds exactly one picture helper, also for opponents whose avatar is
            // empty or missing.
            ASSERT_EQ(frame->getChildrenCount(), 1u);
            EXPECT_NE(dynamic_cast<ImageHelper*>(frame->getChildren().front().get()), nullptr);
            EXPECT_EQ(inRow(i, "sp_line_shop") != nullptr, i + 1 < std::size(rows))
                << "a separator under every row but the last";
        }
    };
    checkRows();

    // Coming back to the game asks again; an answer without rows or the player's part keeps
    // them, and takes what it has.
    service_.reply(kListPath, answer(R"({"top":[],"bottom":[],"highest":"9100"})"));
    post(NotificationNames::kRefreshToGameBattle);
    EXPECT_TRUE(lobby->getSpinner()->isAnimating());
    // The list was already loaded, so the wait is for the spinner to stop, which marks the end of
    // this request.
    ASSERT_TRUE(answered());
    EXPECT_EQ(sent(kListPath), 2u);
    checkRows();
    EXPECT_EQ(text(lobby->getTurnsLabel()), "3");
    EXPECT_EQ(text(lobby->getRankLabel()), "Rank: 5");
    EXPECT_EQ(text(lobby->getScoreLabel()), "Score: 400");
    // The one field the answer does carry is taken, which shows that it was read and not thrown
    // away as a whole.
    EXPECT_EQ(text(lobby->getBestLabel()), "Best: 9100");
    EXPECT_EQ(childOfLobby<PopupLayer>(), nullptr);

    // A failed list keeps them too, and its OK asks again.
    service_.reply(kListPath, answer("", 500));
    post(NotificationNames::kRefreshToGameBattle);
    ASSERT_TRUE(answered());
    checkRows();
    // A failure is told by a popup on top, and the list under it stays as it was.
    EXPECT_EQ(popupMessage(), "Connect to server failed!");
    EXPECT_TRUE(hasCancel(childOfLobby<PopupLayer>()));
    service_.reply(kListPath, listAnswer(3));
    pressInPopup(PopupLayer::kNameOK);
    ASSERT_TRUE(answered());
    // Four requests in all: the first list, two notices of coming back, and the retry from the
    // popup.
    EXPECT_EQ(sent(kListPath), 4u);
    EXPECT_EQ(childOfLobby<PopupLayer>(), nullptr);
}

TEST_F(PvPLayerTest, PullingTheListDownByMoreThan200AsksAgainOnceAndEasesBack) {
    service_.reply(kListPath, listAnswer(3));
    PvPLayer* lobby = enterWithList();
    ASSERT_NE(lobby, nullptr);
    TableView* table = lobby->getTable();
    // The resting offset is the reference for the pull distance and for the place the list must
    // return to.
    const Vec2 top = lobby->getListTopOffset();
    EXPECT_EQ(top, table->getContentOffset());
    const Rect view = table->getViewRect();
    const Vec2 from(view.getMidX(), view.getMidY());

    // The two values sit on either side of the limit: a pull of exactly 200 asks nothing, 201
    // does.
    const struct {
        float pull;
        bool asks;
    } cases[] = {{200, false}, {201, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pull);
        const size_t before = sent(kListPath);
        touchBegin(from);
        // Past the tap slop the list takes the touch; past its end it follows at half speed.
        touchMove(from - Vec2(0, 20));
        // The first 20 points are the tap slop. After that the finger goes twice the wanted
        // distance, as the list follows at half speed: 402 points of finger make a pull of 201.
        touchMove(from - Vec2(0, 20 + 2 * c.pull));
        EXPECT_FLOAT_EQ(table->getContentOffset().y, top.y - c.pull);
        // Once asked, pulling on asks nothing more.
        const float further = c.asks ? 100 : 0;
        touchMove(from - Vec2(0, 20 + 2 * c.pull + further));
        touchEnd(from - Vec2(0, 20 + 2 * c.pull + further));
        advance(0.3);
        EXPECT_EQ(table->getContentOffset(), top);
        // In the case that asks nothing this is true at once, and the count below then shows that
        // no request went out.
        ASSERT_TRUE(answered());
        EXPECT_EQ(sent(kListPath), before + (c.asks ? 1 : 0));
    }
}

TEST_F(PvPLayerTest, TheCountdownAsksForTheListOnceWhenItPassesZero) {
    // Only two seconds to the reset, so the test can pass zero quickly.
    service_.reply(kListPath, listAnswer(3, 2));
    PvPLayer* lobby = enterWithList();
    ASSERT_NE(lobby, nullptr);
    // Less than half a second is left, which is shown as zero because the label rounds down. Zero
    // has not been passed, so there is still one request.
    advance(1.5);
    EXPECT_EQ(text(lobby->getCountdownLabel()), "Reset: 00:00:00");
    EXPECT_EQ(sent(kListPath), 1u);

    // The next answer is slow: the frames meanwhile ask nothing more.
    Reply slow = listAnswer(3, 100);
    slow.delaySeconds = 0.4;
    service_.reply(kListPath, slow);
    // This takes the countdown past zero. Requests are sent frame by frame only if nothing guards
    // them, so the frames up to the late answer are the ones that matter.
    advance(0.6);
    EXPECT_TRUE(lobby->getSpinner()->isAnimating());
    EXPECT_FALSE(lobby->getIsListLoaded());
    // The request travels on another thread, so it is awaited in real time before the game's clock
    // moves on.
    ASSERT_TRUE(service_.waitForRequests(2, std::chrono::seconds(3)));
    advance(0.5);
    ASSERT_TRUE(listArrived());
    EXPECT_EQ(sent(kListPath), 2u);
    // Frames run while the answer is awaited, and each takes a little off the new 100 seconds,
    // hence the tolerance.
    EXPECT_NEAR(lobby->getResetSeconds(), 100, 1);
    advance(1);
    EXPECT_EQ(sent(kListPath), 2u);
    // After one more second a bit less than 99 is left, rounded down to 98, which is 1 minute and
    // 38 seconds.
    EXPECT_EQ(text(lobby->getCountdownLabel()), "Reset: 00:01:38");
}

TEST_F(PvPLayerTest, AChallengeGoesThroughTheItemRingToTheServiceAndABattleOnlyOnAYes) {
    // The accepted challenge comes last: it stores an opponent and leaves the scene, and the
    // refused cases before it check that no opponent is stored.
    const struct {
        const char* what;
        int turns;
        Reply start;
        const char* refusal;  // null: the battle starts
    } cases[] = {
        {"no battle left", 0, {}, "You dont have turn to play today!"},
        {"the player is busy", 2, answer(R"({"status":false})"),
         "The Player is playing, please choose others!"},
        {"the service failed", 2, answer("", 500), "The Player is playing, please choose others!"},
        {"a yes", 2, answer(R"({"status":true})"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service_.reply(kListPath, listAnswer(c.turns));
        service_.reply(kStartPath, c.start);
        // The service remembers the requests of earlier cases, so only the increase counts.
        const size_t startsBefore = sent(kStartPath);
        PvPLayer* lobby = enterWithList();
        ASSERT_NE(lobby, nullptr);
        const int clicks = soundCount("sfx_clickbutton");
        press(inRow(1, "btn_challenge"));
        EXPECT_EQ(lobby->getSelectedIndex(), 1);
        EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + 1);
        auto* ring = childOfLobby<ItemsLayer>();
        // With no battle left the lobby refuses by itself: the item ring does not open, and half a
        // second of frames shows that no request follows.
        if (c.turns == 0) {
            EXPECT_EQ(ring, nullptr);
            EXPECT_EQ(popupMessage(), c.refusal);
            advance(0.5);
            EXPECT_EQ(sent(kStartPath), startsBefore);
            continue;
        }
        ASSERT_NE(ring, nullptr);
        // The ring's tag carries the row that was tapped, 1, which is how the choice survives
        // until the ring is confirmed.
        EXPECT_EQ(ring->getTag(), 1);
        EXPECT_EQ(ring->getLocalZOrder(), 99);
        EXPECT_EQ(ring->getDelegate(), lobby);
        advance(0.3);
        press(findByName(ItemsLayer::kNameOK, ring));
        // The request is awaited before the answer, because the spinner may not be turning yet and
        // answered() would then return too early.
        ASSERT_TRUE(advanceUntil([&] { return sent(kStartPath) == startsBefore + 1; }));
        ASSERT_TRUE(answered());
        // Row 1 is the first entry of "bottom", so the opponent in the request is opp-2.
        EXPECT_EQ(lastSent(kStartPath),
                  Value(ValueDict{{"userid", Value("me-1")}, {"fight_userid", Value("opp-2")}}));
        PvPUserModel* opponent = UserManager::getInstance()->getBattleOpponent();
        // A refusal and a failed request end alike: the same message, no opponent kept and no
        // curtain.
        if (c.refusal) {
            EXPECT_EQ(popupMessage(), c.refusal);
            EXPECT_EQ(opponent, nullptr);
            EXPECT_EQ(childOfLobby<TranslateLayer>(), nullptr);
            continue;
        }
        ASSERT_NE(opponent, nullptr);
        EXPECT_EQ(opponent->getUserID(), "opp-2");
        EXPECT_EQ(opponent->getScore(), 900);
        auto* curtain = childOfLobby<TranslateLayer>();
        ASSERT_NE(curtain, nullptr);
        EXPECT_EQ(curtain->getLocalZOrder(), 100);
        // Drops the last reference outside the scene, so the lobby can be gone once the play
        // screen is up. `lobby` must not be used after this.
        lobby_.reset();
        advance(2.5);
        EXPECT_EQ(findByName("PvPLayer"), nullptr);
        Node* play = findByName("GameLayer");
        ASSERT_NE(play, nullptr);
        // The opponent lives in the user manager, not in the lobby, so the play screen can still
        // read it after the lobby is gone.
        EXPECT_EQ(UserManager::getInstance()->getBattleOpponent()->getUserID(), "opp-2");
    }
}

TEST_F(PvPLayerTest, ARankRewardIsOfferedAndItsOkClaimsIt) {
    // Taken already: no popup.
    service_.reply(kListPath, listAnswer(3, 3725, R"({"status":"1","rank":"2","amount":"50"})"));
    // A status of "1" marks the reward as taken, and the list then comes without an offer. The
    // cases below use "0".
    enterWithList();
    EXPECT_EQ(childOfLobby<PopupLayer>(), nullptr);

    const struct {
        const char* what;
        Reply claim;
        bool claimed;
    } cases[] = {
        {"refused", answer(R"({"status":false})"), false},
        {"failed", answer("", 500), false},
        {"claimed", answer(R"({"status":true})"), true},
    };
    const std::string reward = R"({"status":"0","rank":"2","amount":"50","date":"2026-12-22"})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service_.reply(kListPath, listAnswer(3, 3725, reward));
        service_.reply(kRewardPath, c.claim);
        // Both counts are taken per case. The record count matters because a claim that succeeds
        // must fetch the record once, and one that does not must leave it alone.
        const size_t claims = sent(kRewardPath), records = sent(kRecordPath);
        PvPLayer* lobby = enterWithList();
        ASSERT_NE(lobby, nullptr);
        PopupLayer* popup = childOfLobby<PopupLayer>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getTag(), PvPLayer::kTagRewardPopup);
        EXPECT_EQ(text(popup->getTitleLabel()), "Reward");
        EXPECT_EQ(text(popup->getMessageLabel()), "You got 50 gems for rank 2 on 2026-12-22");
        // The first offer can only be accepted; a way to cancel comes with the error popup further
        // down.
        EXPECT_FALSE(hasCancel(popup));

        pressInPopup(PopupLayer::kNameOK);
        // The claim must be on its way before answered() is asked, or a spinner that has not
        // started would pass for a finished one.
        ASSERT_TRUE(advanceUntil([&] { return sent(kRewardPath) == claims + 1; }));
        EXPECT_EQ(lastSent(kRewardPath), Value(ValueDict{{"userid", Value("me-1")}}));
        ASSERT_TRUE(answered());
        if (c.claimed) {
            EXPECT_TRUE(advanceUntil([&] { return sent(kRecordPath) == records + 1; }))
                << "the record is fetched from the service";
            EXPECT_EQ(childOfLobby<PopupLayer>(), nullptr);
            continue;
        }
        // The first popup has closed, so its pointer is stale and the error popup is looked up
        // anew.
        popup = childOfLobby<PopupLayer>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(text(popup->getMessageLabel()), "Error! Please try again?");
        // The error popup keeps the reward tag, which fits with its OK sending the claim once
        // more.
        EXPECT_EQ(popup->getTag(), PvPLayer::kTagRewardPopup);
        EXPECT_TRUE(hasCancel(popup));
        // Its OK asks again.
        pressInPopup(PopupLayer::kNameOK);
        EXPECT_TRUE(advanceUntil([&] { return sent(kRewardPath) == claims + 2; }));
        ASSERT_TRUE(answered());
        // After a second refusal the record has still not been fetched.
        EXPECT_EQ(sent(kRecordPath), records);
    }
}

TEST_F(PvPLayerTest, OfflineShowsOnePopupThatGoesWhenTheNetworkIsBackAndWhoseOkChecksAgain) {
    service_.reply(kListPath, listAnswer(3));
    // enterWithList() would answer the check with "online", so the lobby is only entered here and
    // the check is answered by hand.
    PvPLayer* lobby = enter();
    ASSERT_NE(lobby, nullptr);
    answerNetwork(false);
    // Counted by tag and not by type, so a different popup would not be taken for this one.
    auto offlinePopups = [&] {
        size_t n = 0;
        for (const auto& child : lobby->getChildren())
            n += child->getTag() == PvPLayer::kTagOfflinePopup;
        return n;
    };
    EXPECT_EQ(offlinePopups(), 1u);
    EXPECT_EQ(popupMessage(), kOffline);
    EXPECT_TRUE(hasCancel(childOfLobby<PopupLayer>()));
    post(NotificationNames::kChangeNetworkConnection, Value(false));
    EXPECT_EQ(offlinePopups(), 1u) << "never two";
    post(NotificationNames::kChangeNetworkConnection, Value(true));
    // The popup leaves the tree by the next frame, not necessarily inside the notice itself.
    advanceFrames(1);
    EXPECT_EQ(offlinePopups(), 0u);
    post(NotificationNames::kChangeNetworkConnection, Value(false));
    EXPECT_EQ(offlinePopups(), 1u);
    // The return of the network closed the popup but asked for no list; that waits for a check
    // that answers "online".
    EXPECT_EQ(sent(kListPath), 0u);

    pressInPopup(PopupLayer::kNameOK);
    // One check came from entering and the second from the popup's OK. Its answer then leads to
    // the list as on a normal entry.
    EXPECT_EQ(platform_->count(kConnection), 2u);
    answerNetwork(true);
    ASSERT_TRUE(listArrived());
    EXPECT_EQ(lobby->getTable()->getNumberOfCells(), 3u);
}

TEST_F(PvPLayerTest, TheBackButtonAndCancelOnAPopupGoHomeBehindTheCurtain) {
    const struct {
        const char* what;
        bool viaPopup;
    } cases[] = {{"back", false}, {"cancel on the offline popup", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PvPLayer* lobby = enter();
        ASSERT_NE(lobby, nullptr);
        // Taken after entering, so only the stop caused by leaving is counted.
        const int stops = audioCalls("stopAllEffects");
        if (c.viaPopup) {
            // The offline popup is the quickest one with a cancel button, as it needs no answer
            // from the web service.
            answerNetwork(false);
            pressInPopup(PopupLayer::kNameCancel);
        } else {
            ASSERT_NE(lobby->getButton(PvPLayer::kTagBack), nullptr);
            EXPECT_EQ(lobby->getButton(PvPLayer::kTagBack)->getName(), "btn_back");
            press(lobby->getButton(PvPLayer::kTagBack));
        }
        EXPECT_EQ(audioCalls("stopAllEffects"), stops + 1);
        auto* curtain = childOfLobby<TranslateLayer>();
        ASSERT_NE(curtain, nullptr);
        EXPECT_EQ(curtain->getLocalZOrder(), 100);
        // With this reference gone, the lobby goes away together with its scene, and the lookups
        // after the wait see only the new one.
        lobby_.reset();
        advance(2.5);
        EXPECT_NE(findByName("HomeMenu"), nullptr);
        EXPECT_EQ(findByName("PvPLayer"), nullptr);
    }
}

TEST_F(PvPLayerTest, EachDialogButtonOpensItsDialogOverTheLobbyAndGetsItsButtonsBack) {
    const struct {
        int tag;
        const char* button;
        const char* dialog;
        // Calls the lobby's exit callback for the dialog directly, so the test does not depend on
        // how each dialog closes itself.
        std::function<void(PvPLayer*, Node*)> closed;
    } cases[] = {
        {PvPLayer::kTagRanking, "sp_ranking_pvp", "RankingLayer",
         [](PvPLayer* l, Node* d) { l->rankingLayerDidExit(dynamic_cast<RankingLayer*>(d)); }},
        {PvPLayer::kTagRules, "sp_rule", "RuleLayer",
         [](PvPLayer* l, Node* d) { l->ruleLayerDidExit(dynamic_cast<RuleLayer*>(d)); }},
        {PvPLayer::kTagHistory, "sp_history", "HistoryLayer",
         [](PvPLayer* l, Node* d) { l->historyLayerDidExit(dynamic_cast<HistoryLayer*>(d)); }},
        {PvPLayer::kTagHonor, "sp_gem1", "HonorBoardLayer",
         [](PvPLayer* l, Node* d) {
             l->honorBoardLayerDidExit(dynamic_cast<HonorBoardLayer*>(d));
         }},
    };
    PvPLayer* lobby = enter();
    ASSERT_NE(lobby, nullptr);
    auto enabled = [&] {
        std::vector<bool> on;
        // The five button tags are consecutive and begin with the back button, so the first entry
        // of the result is the way back.
        for (int tag = PvPLayer::kTagBack; tag <= PvPLayer::kTagHonor; ++tag) {
            on.push_back(lobby->getButton(tag)->isEnabled());
        }
        return on;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        ImageButton* button = lobby->getButton(c.tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), c.button);
        const int clicks = soundCount("sfx_clickbutton");
        press(button);
        // At least one click is asked for, not exactly one, as opening a dialog may add sounds of
        // its own.
        EXPECT_GE(soundCount("sfx_clickbutton"), clicks + 1);
        Node* dialog = findByName(c.dialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getParent(), lobby);
        EXPECT_EQ(dialog->getLocalZOrder(), 99);
        EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false, false}))
            << "only the way back stays open";
        // The ranking is used for several modes, so it must also be told that this one is about
        // battles.
        if (auto* ranking = dynamic_cast<RankingLayer*>(dialog)) {
            EXPECT_EQ(ranking->getGameMode(), kGameModeBattle);
            EXPECT_EQ(ranking->getDelegate(), lobby);
        }
        c.closed(lobby, dialog);
        // The callback only gives the buttons back; the dialog is taken away here, so the next
        // button is not covered.
        dialog->removeFromParent();
        EXPECT_EQ(enabled(), (std::vector<bool>(5, true)));
    }
}

TEST_F(PvPLayerTest, TheGemBoardPulsesAndNothingOutlivesTheLobby) {
    // Gems given before entering show in the label from the start. The later 1000 must reach it
    // through the notice of the change.
    UserManager::getInstance()->increaseGem(1234);
    PvPLayer* lobby = enter();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(text(lobby->getGemLabel()), "1,234");
    UserManager::getInstance()->increaseGem(1000);
    EXPECT_EQ(text(lobby->getGemLabel()), "2,234");
    // The pulse grows for one half and shrinks for the other, so its peak is at kPulseHalf. The
    // frame steps may miss it slightly, hence the tolerance.
    advance(PvPLayer::kPulseHalf);
    EXPECT_NEAR(lobby->getGemLabel()->getScale(), PvPLayer::kPulseScale, 0.02f);
    // The extra 0.05 seconds carry the pulse past its end, where the scale must be exactly 1 again
    // and not drift with repeated pulses.
    advance(PvPLayer::kPulseHalf + 0.05);
    EXPECT_FLOAT_EQ(lobby->getGemLabel()->getScale(), 1.0f);

    EXPECT_EQ(CheckNetwork::getInstance()->getDelegate(), lobby);
    lobby_->removeFromParent();
    // The last reference goes here, and the network check must let go of its delegate with it, or
    // the answer that follows would call into a destroyed lobby.
    lobby_.reset();
    EXPECT_EQ(CheckNetwork::getInstance()->getDelegate(), nullptr);
    // The answers of a lobby that is gone reach nothing.
    answerNetwork(true);
    post(NotificationNames::kGetListBattle, Value(ValueDict{{"rank", Value(ValueArray{})}}));
    post(NotificationNames::kChangeNetworkConnection, Value(false));
    post(NotificationNames::kChangeUserGem);
    advanceFrames(2);
    EXPECT_EQ(sent(kListPath), 0u);
}

}  // namespace
