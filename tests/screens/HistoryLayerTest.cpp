/*
 * Checks the wording of elapsed times and the dialog that lists past battles. Opening the dialog
 * sends one request to a loopback web service; the answer fills a table with a row per battle and
 * stops the busy indicator, which the tests use as the sign that the answer has come. Replies are
 * therefore set before the dialog is opened, and a gate can hold one back to look at the waiting
 * state. Later answers are posted straight to the notification centre.
 */
#include "screens/battle/HistoryLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/BuildSettings.h"
#include "data/NotificationNames.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/render/Image.h"
#include "engine/text/Label.h"
#include "online/ImageHelper.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/battle/TimeAgo.h"
#include "tests/screens/PlayerServiceFixture.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/RequestFrameDecoder.h"

using namespace engine;

namespace {

constexpr char kLogPath[] = "/gametarnwick/battle/getlog";

// Each limit is tried with the second before it and the second itself. A month counts 31 days, so
// 2678399 s is 30 whole days and reads 4 weeks. A year counts 365 days, so one second less is 364
// days, or 11 whole months. A negative time, from a battle dated ahead of the clock, reads as
// zero.
TEST(TimeAgoTest, EachFormFromItsFirstSecond) {
    const struct {
        int64_t elapsed;
        const char* text;
    } cases[] = {
        {-5, "0s ago"},
        {0, "0s ago"},
        {59, "59s ago"},
        {60, "1m0s ago"},
        {3599, "59m59s ago"},
        {3600, "1h0m ago"},
        {86399, "23h59m ago"},
        {86400, "1 day ago"},
        {2 * 86400, "2 days ago"},
        {604799, "6 days ago"},
        {604800, "1 week ago"},
        {2678399, "4 weeks ago"},
        {2678400, "1 month ago"},
        {31535999, "11 months ago"},
        {31536000, "1 year ago"},
        {2 * 31536000, "2 years ago"},
        {int64_t{1} << 40, "34865 years ago"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeago::describe(c.elapsed), c.text) << c.elapsed;
    }
}

// The parent is read at the moment of the answer, which tells whether the layer was still up.
struct Exits : HistoryLayerDelegate {
    void historyLayerDidExit(HistoryLayer* layer) override {
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// The dialog's pictures and name font, and a logged-in player whose battle requests go to a
// web service on loopback.
class HistoryLayerTest : public PlayerServiceFixture {
protected:
    void SetUp() override {
        PlayerServiceFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_titlehistory.png", {400, 90}},  {"sp_paper.png", {300, 300}},
            {"sp_board_battle.png", {300, 300}}, {"btn_exit.png", {110, 110}},
            {"sp_avatar.png", {180, 180}},       {"sp_you_win.png", {200, 120}},
            {"sp_you_lose.png", {200, 120}},     {"sp_line_shop.png", {820, 16}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }

        // This id has to match the one expected in the request's body.
        startPlayer("u-5");
    }

    HistoryLayer* open() {
        auto layer = HistoryLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        advanceFrames(1);
        return layer.get();
    }
    // An indicator that has already stopped returns at once, so this is only useful for the
    // request made on opening.
    bool answered(HistoryLayer* layer) {
        return advanceUntil([layer] { return !layer->getSpinner()->isAnimating(); });
    }
    // Gives null when the table has no cell at the index or the cell has no such child; the two
    // helpers below pass that on as a null label and a fixed text.
    static Node* inCell(HistoryLayer* layer, size_t idx, const std::string& name) {
        TableViewCell* cell = layer->getTable()->cellAtIndex(idx);
        return cell ? cell->getChildByName(name) : nullptr;
    }
    static Label* labelIn(HistoryLayer* layer, size_t idx, const std::string& name) {
        return dynamic_cast<Label*>(inCell(layer, idx, name));
    }
    static std::string textIn(HistoryLayer* layer, size_t idx, const std::string& name) {
        Label* l = labelIn(layer, idx, name);
        return l ? l->getString() : "(none)";
    }
    // Holds an answer back until the test lets it go, so what shows while the request is out
    // can be seen whatever the threads' timing. It lets go by itself after ten seconds, so a
    // failed test never leaves the server waiting.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void release() {
            // The flag changes under the lock, so a waiter cannot check it and then miss the
            // signal.
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
            opened.notify_all();
        }
        void wait() {
            std::unique_lock<std::mutex> lock(mutex);
            // The condition covers a release that came before the wait as well as a wake-up
            // without a signal. After the time limit the wait just ends and the answer is sent.
            opened.wait_for(lock, std::chrono::seconds(10), [this] { return open; });
        }
    };
    std::shared_ptr<Gate> answerAfterGate(int status, std::string body) {
        auto gate = std::make_shared<Gate>();
        testsupport::LoopbackWebService::Reply reply;
        reply.status = status;
        reply.body = std::move(body);
        // The handler runs on the server's side and keeps its own share of the gate and a copy of
        // the reply, so both stay valid after this function returns.
        service_.handle(kLogPath, [gate, reply](const testsupport::LoopbackWebService::Request&) {
            gate->wait();
            return reply;
        });
        return gate;
    }
    void answerWith(int status, std::string body) {
        testsupport::LoopbackWebService::Reply reply;
        reply.status = status;
        reply.body = std::move(body);
        service_.reply(kLogPath, reply);
    }
    void tapExit() {
        Node* exit = findByName("btn_exit");
        ASSERT_NE(exit, nullptr);
        tap(centreOf(exit));
    }

    Exits exits;
};

TEST_F(HistoryLayerTest, TheServicesLogBecomesOneRowPerBattle) {
    // The battles are dated back from the test clock, so their ages are known: 3610 s reads 1h0m,
    // and two days and 100 s reads 2 days.
    const int64_t now = clock().unixSeconds();
    const std::string avatar = service_.url("/avatars/bo.png");
    // Four entries for three rows. The bare string is dropped, and the last entry has ranks and a
    // date that are not numbers. The result is given both as text and as a number, and a 2 means
    // won in either form.
    const std::string log =
        R"({"log":[)"
        R"({"fight_name":"Bo","fight_avatar":")" +
        avatar + R"(","rank_from":"9","rank_to":"7","date_update":)" + std::to_string(now - 3610) +
        R"(,"result":"2"},)" +
        R"({"fight_name":"Cyrilla Ambervale-Montgomery","rank_from":"7","rank_to":"12",)"
        R"("date_update":)" +
        std::to_string(now - 2 * 86400 - 100) + R"(,"result":"1"},)" +
        R"("not a battle",)"
        R"({"fight_name":"Dee","rank_from":"x","rank_to":"4","date_update":"soon","result":2}]})";
    const auto gate = answerAfterGate(200, log);

    HistoryLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(findByName("HistoryLayer"), layer);
    EXPECT_EQ(platform_->named("trackScreen").at(0)["screenName"], Value("HistoryLayer"));
    EXPECT_EQ(layer->getCaption()->getString(), "Battle Result");
    EXPECT_TRUE(layer->getSpinner()->isAnimating());
    // Up to here the request was surely unanswered, so the checks above saw the waiting state.
    gate->release();
    ASSERT_TRUE(answered(layer));
    std::vector<testsupport::LoopbackWebService::Request> sent;
    // The avatar's address is on the same service, so other requests may be in the list and only
    // the log's path is counted.
    for (const auto& r : service_.requests()) {
        if (r.path == kLogPath) sent.push_back(r);
    }
    ASSERT_EQ(sent.size(), 1u);
    // The body is an encoded frame; decoded with the user data key it holds the player's id and
    // nothing else.
    EXPECT_EQ(testsupport::decodeRequestFrame(sent[0].body, BuildSettings::kUserDataKey),
              Value(ValueDict{{"userid", Value("u-5")}}));

    // The rank shows the size of the move, signed by the result and not by its direction: 7 to 12
    // is 5, and a lost battle makes it -5. The long name is cut after 22 characters and gets three
    // dots. A battle at the epoch is as old as the clock's own reading, so the 56 years depend on
    // the test clock.
    const struct {
        const char* name;
        const char* rank;
        Color4B rankColor;
        const char* time;
        bool won;
    } rows[] = {
        // rank_from above rank_to is still a move of 2.
        {"Bo", "+2", HistoryLayer::kWonColor, "Time: 1h0m ago", true},
        {"Cyrilla Ambervale-Mont...", "-5", HistoryLayer::kLostColor, "Time: 2 days ago", false},
        // Text that is no number reads 0: a rank moved by 4, a battle at the epoch.
        {"Dee", "+4", HistoryLayer::kWonColor, "Time: 56 years ago", true},
    };
    ASSERT_EQ(layer->getTable()->getNumberOfCells(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(layer->getTable()->cellAtIndex(i)->getName(), "history_" + std::to_string(i));
        EXPECT_EQ(textIn(layer, i, "name"), row.name);
        EXPECT_EQ(labelIn(layer, i, "name")->getTextColor(), Color4B(81, 23, 0, 255));
        EXPECT_EQ(textIn(layer, i, "rank_caption"), "Rank:");
        EXPECT_EQ(textIn(layer, i, "rank"), row.rank);
        EXPECT_EQ(labelIn(layer, i, "rank")->getTextColor(), row.rankColor);
        EXPECT_EQ(textIn(layer, i, "time"), row.time);
        Node* result = inCell(layer, i, row.won ? "sp_you_win" : "sp_you_lose");
        ASSERT_NE(result, nullptr);
        EXPECT_LE(inCell(layer, i, "name")->getBoundingBox().getMaxX(),
                  result->getBoundingBox().getMinX())
            << "the name stays clear of the result";
        EXPECT_EQ(inCell(layer, i, row.won ? "sp_you_lose" : "sp_you_win"), nullptr);
        EXPECT_EQ(inCell(layer, i, "sp_line_shop") != nullptr, i + 1 < std::size(rows))
            << "a separator under every row but the last";
    }
    // Only the first battle came with an avatar address, and the picture must have been given
    // exactly that one.
    auto* picture =
        dynamic_cast<ImageHelper*>(inCell(layer, 0, "sp_avatar")->getChildByName("avatar"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getImageUrl(), avatar);
}

TEST_F(HistoryLayerTest, EveryAnswerReplacesTheRowsAndNullLeavesNone) {
    answerWith(500, "busy");
    HistoryLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(answered(layer)) << "a failed request stops the busy indicator too";
    EXPECT_EQ(layer->getTable()->getNumberOfCells(), 0u);

    // Delivers an answer as the dialog hears it, without a request, so several can follow each
    // other at once.
    auto post = [](const Value& answer) {
        NotificationCenter::getInstance()->postNotification(NotificationNames::kGetBattleHistory,
                                                            answer);
    };
    const Value one(ValueArray{Value(ValueDict{{"fight_name", Value("Bo")}})});
    // Two rows and then one, with no frame between. Rows that were added instead of replaced would
    // make three.
    post(Value(ValueArray{one.at(0), one.at(0)}));
    post(one);
    advanceFrames(1);
    ASSERT_EQ(layer->getTable()->getNumberOfCells(), 1u);
    EXPECT_EQ(inCell(layer, 0, "sp_line_shop"), nullptr) << "the only row is the last";
    // A null answer has to clear the table and the rows behind it.
    post(Value());
    advanceFrames(1);
    EXPECT_EQ(layer->getTable()->getNumberOfCells(), 0u);
    EXPECT_TRUE(layer->getRows().empty());
}

TEST_F(HistoryLayerTest, TheCloseButtonPopsThePanelOutThenTellsTheDelegate) {
    answerWith(200, R"({"log":[]})");
    addScreenBeneath();
    HistoryLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    tapExit();
    // Twice the 0.15 s that closing takes, so a press that had counted would have shown by now.
    advance(0.3);
    EXPECT_TRUE(exits.log.empty()) << "the busy indicator takes the press";
    ASSERT_TRUE(answered(layer));

    tapExit();
    // One click for two presses: the one made while busy gave no sound either.
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    // Up to 1.1 in 0.05 s, down to 0.01 in 0.1 s, then the answer.
    float largest = 0;
    int frames = 0;
    // The log is checked before the layer is touched, because the layer is taken off the scene
    // once it has answered and the pointer may no longer be good.
    while (exits.log.empty() && frames < 60) {
        largest = std::max(largest, layer->getPanel()->getScale());
        advanceFrames(1);
        ++frames;
    }
    EXPECT_NEAR(largest, 1.1f, 0.01f);
    // Allows one and a half frames either way, as each of the two steps ends on a whole frame.
    EXPECT_NEAR(frames * kFrame, 0.15, 1.5 * kFrame);
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("HistoryLayer"), nullptr);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
