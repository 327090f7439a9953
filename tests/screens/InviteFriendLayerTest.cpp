/*
 * Plays a logged-in player through the friend invitation dialog: paging friends in, choosing some
 * and sending invitations. A page request runs as a chain, from a connection check on the
 * platform, to a token check at the loopback graph service, to a login if the token is refused, to
 * the page message itself, and the tests feed each link its answer. Since the recorder keeps its
 * messages until cleared, the helpers compare counts or take the newest entry. The manager, HTTP
 * client, bridge and network checker are process-wide, so the fixture resets the first three and
 * one test checks that the dialog lets go of the last.
 */
#include "screens/battle/InviteFriendLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/text/Label.h"
#include "online/CheckNetwork.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/PopupLayer.h"

using namespace engine;
using testsupport::LoopbackWebService;

namespace {

// Spelled just as the dialog sends it. Correcting the spelling here alone would make the counts
// stay at zero and the answers find no request.
constexpr char kPageMessage[] = "getInvatableFacebookFriendList";
constexpr char kNetworkMessage[] = "IsConnectionAvailable";
// The invitation achievement: five friends invited.
constexpr int kInviteAchievement = 24;

// Notes whether the dialog was still on stage when it reported its exit, which fixes the order of
// callback and removal.
struct Exits : InviteFriendLayerDelegate {
    void inviteFriendLayerDidExit(InviteFriendLayer* layer) override {
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// Wraps a body and leaves the other reply fields at their defaults. The text is sent as given,
// with no check that it parses.
LoopbackWebService::Reply json(std::string body) {
    LoopbackWebService::Reply r;
    r.body = std::move(body);
    return r;
}

// Friends `from` .. `from + count - 1` ("Friend 3", token "tk-3"), and the cursor when given.
Value page(int from, int count, const char* after) {
    // For instance page(20, 2, "c3") holds Friend 20 and Friend 21 with tokens tk-20 and tk-21.
    // Numbering goes on from page to page, so an index in the joined list matches the friend's
    // number.
    ValueArray friends;
    for (int i = from; i < from + count; ++i) {
        friends.push_back(Value(ValueDict{{"name", Value("Friend " + std::to_string(i))},
                                          {"url", Value("")},
                                          {"token", Value("tk-" + std::to_string(i))}}));
    }
    ValueDict reply{{"data", Value(std::move(friends))}};
    // A null pointer leaves the key out altogether, which the dialog treats differently from a
    // cursor that is present.
    if (after) reply["after"] = Value(after);
    return Value(std::move(reply));
}

// The status travels as the text "true" or "false", not as a bool Value.
Value online(bool on) {
    return Value(ValueDict{{"status", Value(on ? "true" : "false")}});
}

// A logged-in player whose token the loopback graph service accepts, whose social requests go
// to a recording platform, and one invitation achievement.
class InviteFriendLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_invite_friends.png", {400, 90}}, {"sp_paper.png", {300, 300}},
            {"btn_exit.png", {110, 110}},         {"btn_send_invite.png", {200, 60}},
            {"sp_finish.png", {90, 90}},          {"sp_avatar.png", {150, 150}},
            {"sp_map_avatar.png", {130, 130}},    {"sp_line_shop.png", {820, 16}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ofstream(tempDir() + "/SFUDINENGALT.TTF", std::ios::binary) << in.rdbuf();

        // Recorder before manager, as the manager's loading may already send messages through the
        // bridge.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(Value(ValueDict{{"dataversion", Value(1)}}));
        // The achievement table is given before the user is loaded. invitations() later reads the
        // progress kept under this same id.
        m.setAchievementModels(Value(ValueArray{Value(ValueDict{
            {"id", Value(kInviteAchievement)},
            {"targets",
             Value(ValueDict{{"type", Value(8)}, {"number", Value(1)}, {"value", Value(5)}})}})}));
        m.setWebServiceUrl(service_.url(""));
        // The graph service is the same loopback server under a prefix, so its token check arrives
        // at /graph/me.
        m.setGraphServiceUrl(service_.url("/graph"));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        // The id and token go on the record after loadLocalUser() has provided it. The id equals
        // the one in the /graph/me reply below, so the token counts as this player's.
        m.getUserDataModel()->setID("1001");
        m.getUserDataModel()->setToken("tk");
        service_.reply("/graph/me", json(R"({"id":"1001"})"));
        advanceFrames(1);
        // Forgets what start-up sent, so the tests see the dialog's own messages alone.
        platform_->messages.clear();
    }
    void TearDown() override {
        UserManager::clearManager();
        HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    RecordingPlatform& platform() { return *platform_; }
    // The first page is asked for while the dialog opens, so a connection check is already waiting
    // for its answer on return. The returned pointer stays good only while the scene holds the
    // dialog.
    InviteFriendLayer* open() {
        auto layer = InviteFriendLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        advance(0.2);
        return layer.get();
    }
    bool advanceUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the clock, so one that already holds costs no frame.
        // False means five seconds went by without it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Online, the token accepted, then `reply` as the page asked for.
    void servePage(InviteFriendLayer* layer, const Value& reply) {
        // Earlier page messages stay in the recorder, so the wait is for the count to grow: for
        // the second page it starts at 1 and ends at 2.
        const size_t asked = platform().count(kPageMessage);
        // Works only when the dialog has already begun a request, as it is the pending connection
        // check that is answered here. After the page is delivered, the last wait makes sure the
        // dialog has taken it in.
        ASSERT_TRUE(platform().answer(kNetworkMessage, online(true)));
        ASSERT_TRUE(advanceUntil([&] { return platform().count(kPageMessage) > asked; }));
        ASSERT_TRUE(platform().answer(kPageMessage, reply));
        ASSERT_TRUE(advanceUntil([&] { return !layer->isBusy(); }));
    }
    // The cursors the pages were asked with, in order.
    std::vector<std::string> cursorsAsked() const {
        // One entry per page message since the recorder was last cleared, so the size also tells
        // how many pages were asked for.
        std::vector<std::string> cursors;
        for (const Value& params : platform_->named(kPageMessage)) {
            cursors.push_back(params["next"].asString());
        }
        return cursors;
    }
    // Drags the friends up to the end of the list, and back to its start.
    void scrollToEnd() {
        // Y grows upwards, so the finger moves 1000 units up and pulls the later rows into view.
        // The second that follows lets the scrolling come to rest.
        drag(Vec2(540, 500), Vec2(540, 1500));
        advance(1.0);
    }
    void scrollToStart() {
        drag(Vec2(540, 1500), Vec2(540, 500));
        advance(1.0);
    }
    // Looked up anew at each use, because scrolling and reloading can replace the cells.
    Node* cell(InviteFriendLayer* layer, size_t idx) { return layer->getGrid()->cellAtIndex(idx); }
    void press(Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
    }
    // The popup up, as "title / message"; "" without one.
    std::string popupShown() {
        auto* popup = dynamic_cast<PopupLayer*>(findByName("PopupLayer"));
        if (!popup) return "";
        return popup->getTitleLabel()->getString() + " / " + popup->getMessageLabel()->getString();
    }
    void closePopup() {
        // Gives the popup time to come in before OK is touched, then time to leave, so that the
        // next popupShown() can't read the old one.
        advance(0.2);
        press(findByName(PopupLayer::kNameOK));
        advance(0.3);
    }
    int invitations() {
        const AchievementModelData* progress =
            UserManager::getInstance()->getUserDataModel()->getAchievementDataByID(
                kInviteAchievement);
        // No progress record counts as zero, the state before the first successful invitation.
        return progress ? progress->getStatus() : 0;
    }

    Exits exits;
    LoopbackWebService service_;

private:
    std::shared_ptr<RecordingPlatform> platform_;
};

TEST_F(InviteFriendLayerTest, FriendsComeTwoARowPageByPageUntilTheCursorIsEmpty) {
    InviteFriendLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(findByName("InviteFriendLayer"), layer);
    EXPECT_EQ(platform().named("trackScreen").at(0)["screenName"], Value("InviteFriendLayer"));
    EXPECT_EQ(findByTag(InviteFriendLayer::kTagExit, layer), findByName("btn_exit"));
    EXPECT_EQ(findByTag(InviteFriendLayer::kTagSend, layer), findByName("btn_send_invite"));
    EXPECT_TRUE(layer->getSpinner()->isAnimating()) << "the first page is asked for at once";

    // dictionary() and array() give access to the page itself, so the fourth friend is renamed in
    // place before the page is served.
    Value first = page(0, 20, "c2");
    first.dictionary()["data"].array()[3].dictionary()["name"] =
        Value("Bartholomew Featherstonehaugh");
    servePage(layer, first);
    EXPECT_FALSE(layer->getSpinner()->isAnimating());
    EXPECT_EQ(layer->getFriends().size(), 20u);
    EXPECT_EQ(layer->getCursor(), "c2");
    const float width = layer->getGrid()->getViewSize().width;
    // Two columns share the width less 10. A view 810 wide would give cells of (810 - 10) / 2 =
    // 400 by 200.
    EXPECT_EQ(layer->getGrid()->getCellSize(), Size((width - 10) / 2, 200));
    EXPECT_EQ(cell(layer, 0)->getName(), "friend_0");
    EXPECT_EQ(centreOf(cell(layer, 0)).y, centreOf(cell(layer, 1)).y);
    EXPECT_LT(centreOf(cell(layer, 0)).x, centreOf(cell(layer, 1)).x);
    // Index 2 starts the second row, one cell height lower; 0 and 1 stand side by side in the
    // first.
    EXPECT_NEAR(centreOf(cell(layer, 0)).y - centreOf(cell(layer, 2)).y, 200, 0.5f);
    auto* name = dynamic_cast<Label*>(findByName("name", cell(layer, 3)));
    ASSERT_NE(name, nullptr);
    // What stays is the first 18 characters, space included, followed by three dots.
    EXPECT_EQ(name->getString(), "Bartholomew Feathe...") << "cut to 20";
    EXPECT_NE(findByName("sp_avatar", cell(layer, 0)), nullptr);
    EXPECT_EQ(findByName("stick", cell(layer, 0)), nullptr);
    EXPECT_EQ(cursorsAsked(), std::vector<std::string>{""});

    // The last row coming into view asks for the next page.
    scrollToEnd();
    EXPECT_TRUE(layer->isBusy());
    // 20 + 2 = 22 friends make eleven rows, the new ones appended behind those already shown. The
    // request for them carried the c2 cursor from the first page.
    servePage(layer, page(20, 2, ""));
    EXPECT_EQ(cursorsAsked(), (std::vector<std::string>{"", "c2"}));
    EXPECT_EQ(layer->getFriends().size(), 22u);
    EXPECT_EQ(layer->getFriends()[21]["token"], Value("tk-21"));
    EXPECT_NE(cell(layer, 19), nullptr) << "the last row shown before stays in view";
    ASSERT_NE(cell(layer, 21), nullptr);
    // The dividing line belongs to the cell, not the row: 20 and 21 share the last row, yet only
    // 21, the very last friend, goes without.
    EXPECT_EQ(findByName("sp_line_shop", cell(layer, 21)), nullptr) << "none under the last";
    EXPECT_NE(findByName("sp_line_shop", cell(layer, 20)), nullptr);

    // An empty cursor: the list is complete, the last row asks for nothing.
    scrollToStart();
    scrollToEnd();
    EXPECT_EQ(cursorsAsked().size(), 2u);
    EXPECT_FALSE(layer->isBusy());
    EXPECT_FALSE(layer->getSpinner()->isAnimating());

    // The delegate hears of the exit while the dialog still has its parent, and the dialog is gone
    // from the scene once the 0.3 s are over.
    press(findByName("btn_exit"));
    advance(0.3);
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("InviteFriendLayer"), nullptr);
    // The checker outlives the dialog, so a delegate left behind would point to a layer that no
    // longer exists.
    EXPECT_EQ(CheckNetwork::getInstance()->getDelegate(), nullptr) << "the lease ended";
}

TEST_F(InviteFriendLayerTest, APageWithoutACursorKeepsTheOldOneSoTheSamePageIsAskedAgain) {
    InviteFriendLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    servePage(layer, page(0, 20, "c2"));
    scrollToEnd();
    // Does the first half of servePage() by hand, because the page itself is posted below instead
    // of coming from the platform.
    ASSERT_TRUE(platform().answer(kNetworkMessage, online(true)));
    ASSERT_TRUE(advanceUntil([&] { return cursorsAsked().size() == 2; }));
    // The manager always names a cursor; a page without one is still read safely.
    NotificationCenter::getInstance()->postNotification(NotificationNames::kGetFriendListInvitable,
                                                        page(20, 2, nullptr));
    advanceFrames(1);
    EXPECT_FALSE(layer->isBusy());
    EXPECT_EQ(layer->getFriends().size(), 22u);
    EXPECT_EQ(layer->getCursor(), "c2");
    // A request is set off by the last row coming into view, so the list has to leave the end and
    // return to it.
    scrollToStart();
    scrollToEnd();
    ASSERT_TRUE(layer->isBusy());
    servePage(layer, page(22, 1, ""));
    // c2 appears twice: the page without a cursor added its two friends but left the place in the
    // list where it was.
    EXPECT_EQ(cursorsAsked(), (std::vector<std::string>{"", "c2", "c2"}));
}

// Each case stops the chain at a different link and checks three things together: which messages
// went out and in what order, which popup came up, and how many friends were loaded.
TEST_F(InviteFriendLayerTest, EachStepOfAPageRequestAnswersItsOwnFailure) {
    const struct {
        const char* name;
        bool online;
        const char* graph;  // the token check's answer
        // Matters only where the token is refused, since that is when the dialog asks the platform
        // to log in.
        bool loginWorks;
        // A null Value marks cases that never get as far as a page. In the last case Value(3) is
        // an answer, but no dictionary that could hold friends.
        Value pageReply;
        std::vector<std::string> sent;
        const char* popup;
        size_t friends;
    } cases[] = {
        {"offline",
         false,
         R"({"id":"1001"})",
         true,
         Value(),
         {kNetworkMessage},
         "Error / The internet connection appears to be offline",
         0},
        {"a rejected token, then a login",
         true,
         R"({"error":{"message":"Session has expired"}})",
         true,
         page(0, 3, ""),
         {kNetworkMessage, "loginFacebook", kPageMessage},
         "",
         3},
        {"a rejected token and a failed login",
         true,
         R"({"error":{"message":"x"}})",
         false,
         Value(),
         {kNetworkMessage, "loginFacebook"},
         "Failed! / Login failed!\nPlease try again later",
         0},
        {"no page",
         true,
         R"({"id":"1001"})",
         true,
         Value(3),
         {kNetworkMessage, kPageMessage},
         "Failed / Error occurs!\nPlease try again later",
         0},
    };
    // The same for all cases; the token check's reply is the one that changes and is set anew in
    // the loop.
    service_.reply("/minigame/user/insertuser", json(R"({"status":true,"data":[]})"));
    service_.reply("/gametarnwick/log/get", json(R"({"data":{"id":"1001","dataversion":1}})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service_.reply("/graph/me", json(c.graph));
        // Has to come before open(), which sends the connection check at once. From here on, a
        // count above zero means the step was reached in this case.
        platform().messages.clear();
        InviteFriendLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(platform().answer(kNetworkMessage, online(c.online)));
        // Waits for whichever comes first: the dialog giving up, a login request or a page
        // request. The result isn't checked here, since a dialog that hangs is caught by the
        // asserted wait further down.
        advanceUntil([&] {
            return !layer->isBusy() || platform().count("loginFacebook") ||
                   platform().count(kPageMessage);
        });
        if (platform().count("loginFacebook")) {
            ASSERT_TRUE(platform().answer(
                "loginFacebook",
                c.loginWorks ? Value(ValueDict{{"id", Value("1001")}, {"token", Value("tk-2")}})
                             : Value()));
            // After the login answer the chain either ends, as with the null reply of a failed
            // login, or goes on to the page.
            advanceUntil([&] { return !layer->isBusy() || platform().count(kPageMessage); });
        }
        if (platform().count(kPageMessage)) {
            ASSERT_TRUE(platform().answer(kPageMessage, c.pageReply));
        }
        ASSERT_TRUE(advanceUntil([&] { return !layer->isBusy(); }));
        // Only the three chain messages are compared. Others, such as the trackScreen sent on
        // opening, are left out.
        std::vector<std::string> sent;
        for (const auto& m : platform().messages) {
            if (m.name == kNetworkMessage || m.name == "loginFacebook" || m.name == kPageMessage) {
                sent.push_back(m.name);
            }
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(popupShown(), c.popup);
        EXPECT_EQ(layer->getFriends().size(), c.friends);
        EXPECT_FALSE(layer->getSpinner()->isAnimating());
        EXPECT_EQ(findByName("InviteFriendLayer"), layer) << "failures leave the dialog up";
        // The popup has to go with the dialog: the second case expects none, although the first
        // one left its offline message up.
        layer->removeFromParent();
        advanceFrames(1);
    }
}

TEST_F(InviteFriendLayerTest, TouchingAFriendTogglesTheTickAndTheToken) {
    InviteFriendLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    servePage(layer, page(0, 3, ""));
    press(cell(layer, 0));
    press(cell(layer, 2));
    // Tokens are kept in the order of the touches. Touching friend 0 again takes out tk-0 alone
    // and leaves tk-2 where it is.
    EXPECT_EQ(layer->getChosenTokens(), (std::vector<std::string>{"tk-0", "tk-2"}));
    EXPECT_NE(findByName("stick", cell(layer, 0)), nullptr);
    EXPECT_EQ(findByName("stick", cell(layer, 1)), nullptr);
    press(cell(layer, 0));
    EXPECT_EQ(layer->getChosenTokens(), std::vector<std::string>{"tk-2"});
    EXPECT_EQ(findByName("stick", cell(layer, 0)), nullptr);
    EXPECT_NE(findByName("stick", cell(layer, 2)), nullptr);
    // A rebuilt cell shows the choice too.
    layer->getGrid()->reloadData();
    EXPECT_NE(findByName("stick", cell(layer, 2)), nullptr);
    EXPECT_EQ(findByName("stick", cell(layer, 0)), nullptr);
    EXPECT_EQ(cursorsAsked().size(), 1u) << "toggling asks for no page";
}

TEST_F(InviteFriendLayerTest, SendingNeedsAChoiceAndCountsOnlyAnInvitationThatWentOut) {
    InviteFriendLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    servePage(layer, page(0, 3, ""));
    press(findByName("btn_send_invite"));
    EXPECT_EQ(popupShown(), "Notice! / Please choose at least 1 friend");
    EXPECT_EQ(platform().count("InviteFriendPlayLevel"), 0u);
    closePopup();

    // Friend 2 is touched before friend 1, so the message must carry tk-2 ahead of tk-1: the order
    // of choosing, not that of the list.
    press(cell(layer, 2));
    press(cell(layer, 1));
    // The refused send comes first, to show the count still at 0. The second pass then sends the
    // same two tokens without choosing again, which works because the choice is kept.
    const struct {
        const char* success;
        const char* popup;
        int invitations;
    } cases[] = {
        {"false", "Failed / Error occurs!\nPlease try again later", 0},
        {"true", "Success / Friend request sent to your friends!", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.success);
        press(findByName("btn_send_invite"));
        // Holds every send so far, two of them in the second pass, so back() picks the one just
        // made.
        const auto sent = platform().named("InviteFriendPlayLevel");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back()["tokens"], Value(ValueArray{Value("tk-2"), Value("tk-1")}));
        ASSERT_TRUE(platform().answer("InviteFriendPlayLevel",
                                      Value(ValueDict{{"success", Value(c.success)}})));
        advanceFrames(2);
        EXPECT_EQ(popupShown(), c.popup);
        // Counts friends and not sends: one successful message with two tokens gives 2.
        EXPECT_EQ(invitations(), c.invitations);
        EXPECT_EQ(layer->getChosenTokens().size(), 2u) << "the choice is kept";
        closePopup();
    }
    // Three touches on Send and three on a popup's OK make six; choosing the two friends adds no
    // click.
    EXPECT_EQ(soundCount("sfx_clickbutton"), 6);
}

}  // namespace
