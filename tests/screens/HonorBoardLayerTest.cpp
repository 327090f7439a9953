/*
 * Shows the honour board dialog with answers from a web service on loopback and checks the rows it
 * builds. The helper open() sets the canned answer, shows the dialog and runs frames until its
 * spinner stops, so each test starts after the first answer has been handled. Later answers are
 * posted straight to the notification centre, which needs no request. Closing is followed through
 * a delegate that logs each call.
 */
#include "screens/battle/HonorBoardLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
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
#include "tests/screens/PlayerServiceFixture.h"
#include "tests/support/LoopbackWebService.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {

// Has to match the path the dialog requests; otherwise the canned answer is not served.
constexpr char kHonorPath[] = "/gametarnwick/battle/getranklastday";

struct Exits : HonorBoardLayerDelegate {
    void honorBoardLayerDidExit(HonorBoardLayer* layer) override {
        // Notes whether the layer still has a parent, so the log also proves that the delegate is
        // told before the removal.
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// The dialog's pictures and name font, and a logged-in player whose battle requests go to a
// web service on loopback.
class HonorBoardLayerTest : public PlayerServiceFixture {
protected:
    void SetUp() override {
        PlayerServiceFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_titlehonorboard.png", {400, 90}}, {"sp_paper.png", {300, 300}},
            {"sp_board_battle.png", {300, 300}},   {"btn_exit.png", {110, 110}},
            {"sp_avatar.png", {180, 180}},         {"sp_line_shop.png", {820, 16}},
            {"sp_gem1.png", {100, 100}},           {"sp_gem2.png", {100, 100}},
            {"sp_gem3.png", {100, 100}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }

        startPlayer("u-5");
    }

    HonorBoardLayer* open(const std::string& answer) {
        testsupport::LoopbackWebService::Reply reply;
        reply.body = answer;
        // The answer must be in place before showIn, because showing the dialog is what leads to
        // the request.
        service_.reply(kHonorPath, reply);
        auto layer = HonorBoardLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        // The spinner runs while the answer is awaited. The check after the wait reports a wait
        // that ended without one.
        advanceUntil([&] { return !layer->getSpinner()->isAnimating(); });
        EXPECT_FALSE(layer->getSpinner()->isAnimating()) << "no answer";
        // The local reference ends here, so the scene is what keeps the layer alive; the pointer
        // is good only until the dialog closes.
        return layer.get();
    }
    // Null covers both a missing cell and a cell without that child.
    static Node* inCell(HonorBoardLayer* layer, size_t idx, const std::string& name) {
        TableViewCell* cell = layer->getTable()->cellAtIndex(idx);
        return cell ? cell->getChildByName(name) : nullptr;
    }
    // The "(none)" text keeps a missing label apart from an empty one, and medal rows use it to
    // show that they have no place number.
    static std::string textIn(HonorBoardLayer* layer, size_t idx, const std::string& name) {
        auto* l = dynamic_cast<Label*>(inCell(layer, idx, name));
        return l ? l->getString() : "(none)";
    }

    Exits exits;
};

TEST_F(HonorBoardLayerTest, TheFirstThreeGetMedalsAndEveryScoreItsSeparators) {
    // The scores arrive as text, and only the first entry has an avatar, so the other rows also
    // prove that a missing one is accepted.
    HonorBoardLayer* layer =
        open(R"({"data":[{"point":"1234567","name":"Ann","avatar":"http://127.0.0.1:9/a.png"},)"
             R"({"point":"12000","name":"Bartholomew Longname-Fairweather"},)"
             R"({"point":"999","name":"Cy"},{"point":"77","name":"Dee"}]})");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(findByName("HonorBoardLayer"), layer);
    EXPECT_EQ(platform_->named("trackScreen").at(0)["screenName"], Value("HonorBoardLayer"));

    // The long name is cut to its first 18 characters followed by three dots. Separators go in
    // from the right, so 1234567 becomes 1,234,567 while 999 stays as it is.
    const struct {
        const char* name;
        const char* score;
        const char* medal;  // null: the place number
    } rows[] = {
        {"Ann", "1,234,567", "sp_gem1"},
        {"Bartholomew Longna...", "12,000", "sp_gem2"},
        {"Cy", "999", "sp_gem3"},
        {"Dee", "77", nullptr},
    };
    ASSERT_EQ(layer->getTable()->getNumberOfCells(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(layer->getTable()->cellAtIndex(i)->getName(), "honor_" + std::to_string(i));
        EXPECT_EQ(textIn(layer, i, "name"), row.name);
        EXPECT_EQ(textIn(layer, i, "score"), row.score);
        // All three medals are looked for in every row, so an extra one fails too. The null check
        // comes first because a string cannot be built from a null pointer.
        for (const char* medal : {"sp_gem1", "sp_gem2", "sp_gem3"}) {
            EXPECT_EQ(inCell(layer, i, medal) != nullptr,
                      row.medal && medal == std::string(row.medal));
        }
        // Places count from one: the row at index 3 has no medal and shows "4".
        EXPECT_EQ(textIn(layer, i, "place"), row.medal ? "(none)" : std::to_string(i + 1));
        // Lines separate rows, so four rows have three lines and the last row has none.
        EXPECT_EQ(inCell(layer, i, "sp_line_shop") != nullptr, i + 1 < std::size(rows));
    }
    auto* picture =
        dynamic_cast<ImageHelper*>(inCell(layer, 0, "sp_avatar")->getChildByName("avatar"));
    ASSERT_NE(picture, nullptr);
    // Only the address handed to the picture is compared, so the download need not succeed.
    EXPECT_EQ(picture->getImageUrl(), "http://127.0.0.1:9/a.png");
}

TEST_F(HonorBoardLayerTest, AFailedAnswerKeepsTheBoardAndSaysSo) {
    HonorBoardLayer* layer = open(R"({"data":[{"point":"5","name":"Ann"}]})");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getTable()->getNumberOfCells(), 1u);
    auto* centre = NotificationCenter::getInstance();
    // An answer without "rank" changes nothing and says nothing.
    centre->postNotification(NotificationNames::kGetBattleHonor, Value(ValueDict{}));
    EXPECT_EQ(findByName("PopupLayer"), nullptr);

    // Started by hand so that the failed answer has a running spinner to stop.
    layer->getSpinner()->startAnimating();
    // A null value means failure, unlike the empty dictionary above. The row already shown has to
    // survive it.
    centre->postNotification(NotificationNames::kGetBattleHonor, Value());
    EXPECT_FALSE(layer->getSpinner()->isAnimating());
    EXPECT_EQ(textIn(layer, 0, "name"), "Ann");
    auto* popup = dynamic_cast<PopupLayer*>(findByName("PopupLayer"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTitleLabel()->getString(), "Error!");
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Please try again later!");
    EXPECT_FALSE(popup->getCancelButton()->isVisible()) << "OK only";
}

TEST_F(HonorBoardLayerTest, TheCloseButtonTellsTheDelegate) {
    // An empty list is a valid answer: the spinner stops and the dialog can be closed as usual.
    HonorBoardLayer* layer = open(R"({"data":[]})");
    ASSERT_NE(layer, nullptr);
    Node* exit = findByName("btn_exit");
    ASSERT_NE(exit, nullptr);
    tap(centreOf(exit));
    advance(0.2);
    // One entry only: the delegate hears of the exit once, and the dialog is gone by the time of
    // the next check.
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("HonorBoardLayer"), nullptr);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
}

}  // namespace
