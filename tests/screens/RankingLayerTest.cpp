/*
 * Checks the ranking dialog from the outside: what it sends to the platform and the service, and
 * what it then shows. A load runs in a fixed order. open() puts a dialog on the scene in a mode,
 * answerNetwork() replies to the network check, an online reply sets off the request, and
 * waitUntilIdle() runs frames until the spinner stops. The fixture's platform messages, the
 * service's request list and the exit log pile up during a test, so many checks compare counts
 * taken before and after a step.
 */
#include "screens/battle/RankingLayer.h"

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
#include "engine/notify/NotificationCenter.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "online/ImageHelper.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/PlayerServiceFixture.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/RequestFrameDecoder.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {

// Single, time attack and endless share this path and are told apart by the "type" field in the
// request body. The battle path answers in another shape: an object with the rows under "data",
// names under "name" instead of "username", and an optional "detail" with the player's own points.
constexpr const char* kPointPath = "/minigame/user/getpoint";
constexpr const char* kBattlePath = "/gametarnwick/battle/getrank";

// Five players of the single ranking, as the service sends them; the second name is longer
// than a row shows.
constexpr const char* kFivePlayers =
    R"([{"point":"98765","username":"Ann","avatar":"http://127.0.0.1:9/ann.png"},)"
    R"({"point":"1200","username":"Bartholomew Longname III","avatar":""},)"
    R"({"point":"999","username":"Cy","avatar":""},)"
    R"({"point":"40","username":"Di","avatar":""},)"
    R"({"point":"7","username":"Ed","avatar":""}])";

// Notes whether the layer still had a parent when it reported its exit, so a test can tell a
// report made before removal from one made after it.
struct Exits : RankingLayerDelegate {
    void rankingLayerDidExit(RankingLayer* layer) override {
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// Builds a canned answer. The status defaults to 200, and one test passes 500 to make the request
// fail.
testsupport::LoopbackWebService::Reply json(std::string body, int status = 200) {
    testsupport::LoopbackWebService::Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The tests compare the returned pointer with the one a sprite holds, so a match means the very
// same cached frame, not merely one of equal size.
SpriteFrame* frameNamed(const char* name) {
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// The dialog's pictures at their shipped sizes, a logged-in player with stored scores whose
// requests go to a loopback service, and a platform that writes down what it is sent.
class RankingLayerTest : public PlayerServiceFixture {
protected:
    void SetUp() override {
        PlayerServiceFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"bg_home.png", {1080, 1920}},     {"sp_titleranking.png", {460, 96}},
            {"sp_paper.png", {300, 300}},      {"tab_on.png", {300, 130}},
            {"tab_off.png", {300, 130}},       {"btn_single_on.png", {240, 80}},
            {"btn_single_off.png", {240, 80}}, {"btn_battle_on.png", {240, 80}},
            {"btn_battle_off.png", {240, 80}}, {"btn_puzzle_on.png", {240, 80}},
            {"btn_puzzle_off.png", {240, 80}}, {"sp_gem1.png", {110, 130}},
            {"sp_gem2.png", {110, 130}},       {"sp_gem3.png", {110, 130}},
            {"sp_avatar.png", {140, 140}},     {"sp_line_shop.png", {820, 16}},
            {"btn_exit.png", {110, 110}},      {"sp_share.png", {250, 80}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }

        UserManager& m = startPlayer("u-3141");
        // The name has 27 characters, more than the dialog shows, so the own-name label has to cut
        // it.
        record().setName("Theodora Quill of the Marsh");
        // The three modes get different scores, so a label that read the wrong mode would show a
        // wrong number. No battle score is stored here, and the battle cases expect an empty label
        // until the service sends one.
        m.updateScore(12345, kGameModeSingle, false);
        m.updateScore(2500, kGameModeTimeAttack, false);
        m.updateScore(987654, kGameModeEndless, false);
        // Messages sent during the setup are dropped after one frame, so that a test counts just
        // what its own dialog sends, such as the single "trackScreen".
        advanceFrames(1);
        platform_->messages.clear();
    }

    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    RecordingPlatform& platform() { return *platform_; }

    // Shows a dialog and starts loading the given mode, stopping before the network check is
    // answered. The returned pointer does not own the layer: the local handle ends with this
    // method and the scene keeps the layer alive, so don't use the pointer once the layer has been
    // removed and frames have run.
    RankingLayer* open(kGameMode mode) {
        auto layer = RankingLayer::create();
        EXPECT_NE(layer, nullptr);
        // A fatal ASSERT can't be used in a function that returns a value, so a failed create()
        // gives null and the caller's own ASSERT_NE stops the test.
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        layer->setGameMode(mode);
        advanceFrames(1);
        return layer.get();
    }
    // The platform's answer to the network check the dialog sent last.
    void answerNetwork(bool online) {
        // The status travels as text: "true" means online, and "no" stands for offline. A failed
        // ASSERT here leaves this helper but not the calling test, which goes on to its next line.
        ASSERT_TRUE(platform().answer("IsConnectionAvailable",
                                      Value(ValueDict{{"status", Value(online ? "true" : "no")}})));
        advanceFrames(1);
    }
    // The spinner stops after a good answer and after a failed one alike, so a true result says
    // that the load has ended, not that it worked. Callers check the rows or the popup as well.
    bool waitUntilIdle(RankingLayer* layer) {
        return advanceUntil([layer] { return !layer->getSpinner()->isAnimating(); });
    }
    // Returns copies in the order of the service's list, so back() is the latest request to that
    // path.
    std::vector<testsupport::LoopbackWebService::Request> requestsTo(const char* path) const {
        std::vector<testsupport::LoopbackWebService::Request> found;
        for (const auto& r : service_.requests()) {
            if (r.path == path) found.push_back(r);
        }
        return found;
    }
    // Taps the middle of the node instead of calling its handler, so the touch takes the normal
    // route and a disabled button or a layer on top can keep it from arriving. Several tests
    // depend on that.
    void press(const std::string& name, Node* root = nullptr) {
        Node* node = findByName(name, root);
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
    }
    // Gives null both when the table has no cell at that index and when the cell has no node of
    // that name.
    Node* inCell(RankingLayer* layer, size_t idx, const std::string& name) {
        TableViewCell* cell = layer->getTable()->cellAtIndex(idx);
        return cell ? findByName(name, cell) : nullptr;
    }
    // A missing cell, a missing node and a node that isn't a label all read "(none)", which keeps
    // them apart from a label that is there but empty.
    std::string textIn(RankingLayer* layer, size_t idx, const std::string& name) {
        auto* label = dynamic_cast<Label*>(inCell(layer, idx, name));
        return label ? label->getString() : "(none)";
    }
    // Walks the table's own cell count, so comparing the result with a list checks the number of
    // rows along with their names and order.
    std::vector<std::string> namesShown(RankingLayer* layer) {
        std::vector<std::string> names;
        for (size_t i = 0; i < layer->getTable()->getNumberOfCells(); ++i) {
            names.push_back(textIn(layer, i, "name"));
        }
        return names;
    }
    static std::string ownScore(RankingLayer* layer) {
        return layer->getOwnScoreLabel()->getString();
    }

    // Its address goes to every dialog that open() makes, so the log gathers the exits of several
    // dialogs within one test. GoogleTest builds a new fixture for each test, so it starts out
    // empty.
    Exits exits;
};

TEST_F(RankingLayerTest, TheSingleRankingShowsMedalsForTheFirstThreeAndPlacesAfter) {
    service_.reply(kPointPath, json(kFivePlayers));
    RankingLayer* layer = open(kGameModeSingle);
    ASSERT_NE(layer, nullptr);
    const auto screens = platform().named("trackScreen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]["screenName"].asString(), "RankingLayer");
    EXPECT_EQ(findByName("RankingLayer"), layer);
    EXPECT_EQ(layer->getLocalZOrder(), ModalLayer::kZOrder);
    EXPECT_TRUE(layer->getSpinner()->isAnimating()) << "busy from the start";
    EXPECT_TRUE(requestsTo(kPointPath).empty()) << "nothing asked before the network check";
    answerNetwork(true);
    // The table was not checked before this point. It has to be hidden while the request is under
    // way and visible again once the spinner has stopped.
    EXPECT_FALSE(layer->getTable()->isVisible()) << "hidden while the ranking comes";
    ASSERT_TRUE(waitUntilIdle(layer));
    EXPECT_TRUE(layer->getTable()->isVisible());

    ASSERT_EQ(requestsTo(kPointPath).size(), 1u);
    // The body is encoded, so it is decoded with the payload key before the "type" field can be
    // read.
    const Value sent =
        testsupport::decodeRequestFrame(requestsTo(kPointPath)[0].body, BuildSettings::kPayloadKey);
    EXPECT_EQ(sent["type"].asString(), "Single");

    // Long names keep their first 18 characters and gain three dots. "Theodora Quill of " is 18
    // characters with its last space, hence the gap before the dots. "Bartholomew Longname III"
    // becomes "Bartholomew Longna..." in the same way.
    EXPECT_EQ(layer->getOwnNameLabel()->getString(), "Theodora Quill of ...");
    EXPECT_EQ(ownScore(layer), "12,345");
    EXPECT_EQ(layer->getTable()->getNumberOfCells(), 5u);
    const struct {
        const char* medal;  // null: a place number
        const char* place;
        const char* name;
        const char* score;
    } rows[] = {
        {"sp_gem1.png", "(none)", "Ann", "98,765"},
        {"sp_gem2.png", "(none)", "Bartholomew Longna...", "1,200"},
        {"sp_gem3.png", "(none)", "Cy", "999"},
        {nullptr, "4", "Di", "40"},
        {nullptr, "5", "Ed", "7"},
    };
    // A row has either a medal or a place number, and the place is the index plus one: index 2 is
    // the last with a medal, and index 3 shows "4".
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(layer->getTable()->cellAtIndex(i), nullptr);
        EXPECT_EQ(layer->getTable()->cellAtIndex(i)->getName(), "ranking_" + std::to_string(i));
        auto* medal = dynamic_cast<Sprite*>(inCell(layer, i, "medal"));
        // Where no medal is expected both sides are null, so a stray medal sprite in the fourth or
        // fifth row fails here.
        EXPECT_EQ(medal ? medal->getSpriteFrame() : nullptr,
                  rows[i].medal ? frameNamed(rows[i].medal) : nullptr);
        if (medal) {
            EXPECT_EQ(medal->getPositionX(), RankingLayer::kMedalX);
        }
        EXPECT_EQ(textIn(layer, i, "place"), rows[i].place);
        EXPECT_EQ(textIn(layer, i, "name"), rows[i].name);
        EXPECT_EQ(textIn(layer, i, "score"), rows[i].score);
        // This node is expected in all five rows, including the four whose avatar address is
        // empty.
        EXPECT_NE(inCell(layer, i, "sp_avatar"), nullptr);
    }
    auto* avatar = dynamic_cast<ImageHelper*>(inCell(layer, 0, "avatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getImageUrl(), "http://127.0.0.1:9/ann.png");
}

TEST_F(RankingLayerTest, EachModeAsksItsRankingMarksItsTabAndShowsTheOwnScore) {
    // The own score comes from two sources. For the point modes it is the stored score, present
    // before the answer and unchanged by it. For battle it starts empty and is filled from
    // "detail" when the answer has one, so 43210 becomes "43,210".
    const struct {
        const char* name;
        kGameMode mode;
        const char* path;
        const char* reply;
        const char* type;  // sent for the point rankings
        int tab;
        const char* ownBefore;  // before the answer
        const char* ownAfter;
    } cases[] = {
        {"single", kGameModeSingle, kPointPath, R"([{"point":"5","username":"A"}])", "Single",
         RankingLayer::kTagSingle, "12,345", "12,345"},
        // Time attack has no tab of its own: it shows under the battle tab.
        {"time attack", kGameModeTimeAttack, kPointPath, R"([{"point":"5","username":"A"}])",
         "TimeAttack", RankingLayer::kTagBattle, "2,500", "2,500"},
        {"endless", kGameModeEndless, kPointPath, R"([{"point":"5","username":"A"}])", "Endless",
         RankingLayer::kTagEndless, "987,654", "987,654"},
        {"battle without detail", kGameModeBattle, kBattlePath,
         R"({"data":[{"point":"5","name":"A"}]})", nullptr, RankingLayer::kTagBattle, "", ""},
        {"battle with detail", kGameModeBattle, kBattlePath,
         R"({"data":[{"point":"5","name":"A"}],"detail":{"point":"43210"}})", nullptr,
         RankingLayer::kTagBattle, "", "43,210"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service_.reply(c.path, json(c.reply));
        // Requests add up over the cases and three modes share one path. When the endless case
        // starts, two have already gone there, so the count has to reach three.
        const size_t asked = requestsTo(c.path).size();
        RankingLayer* layer = open(c.mode);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getGameMode(), c.mode);
        EXPECT_EQ(ownScore(layer), c.ownBefore);
        answerNetwork(true);
        // A disabled tab is the chosen one. The mark is checked after the network answer because
        // it is set then, not when the dialog opens.
        EXPECT_FALSE(layer->getTab(c.tab)->isEnabled()) << "marked";
        ASSERT_TRUE(waitUntilIdle(layer));
        ASSERT_EQ(requestsTo(c.path).size(), asked + 1);
        if (c.type) {
            const Value sent = testsupport::decodeRequestFrame(requestsTo(c.path).back().body,
                                                               BuildSettings::kPayloadKey);
            EXPECT_EQ(sent["type"].asString(), c.type);
        }
        EXPECT_EQ(namesShown(layer), std::vector<std::string>{"A"});
        EXPECT_EQ(ownScore(layer), c.ownAfter);
        // Taken off the stage so that the next case works with one dialog.
        layer->removeFromParent();
        advanceFrames(1);
    }
}

TEST_F(RankingLayerTest, AnEmptyRankingKeepsTheRowsAndAFailedOneShowsAnError) {
    // Two rows are loaded first, so that the cases below have something to keep.
    service_.reply(kPointPath,
                   json(R"([{"point":"3","username":"Ann"},{"point":"2","username":"Bo"}])"));
    RankingLayer* layer = open(kGameModeSingle);
    ASSERT_NE(layer, nullptr);
    answerNetwork(true);
    ASSERT_TRUE(waitUntilIdle(layer));
    ASSERT_EQ(namesShown(layer), (std::vector<std::string>{"Ann", "Bo"}));

    // The answers are posted straight to the notification center, without a request. A null Value
    // means failure; an empty list, plain text or an object without rows counts as an answer with
    // nothing new. The battle notifications are handled too, although the dialog is in single
    // mode.
    const struct {
        const char* name;
        const char* notification;
        Value answer;
        bool failed;
    } cases[] = {
        {"empty list", NotificationNames::kGetTopRanking, Value(ValueArray{}), false},
        {"not a list", NotificationNames::kGetTopRanking, Value("junk"), false},
        {"empty battle list", NotificationNames::kGetTopRankingBattle,
         Value(ValueDict{{"rank", Value(ValueArray{})}}), false},
        {"battle without rows", NotificationNames::kGetTopRankingBattle, Value(ValueDict{}), false},
        {"failed", NotificationNames::kGetTopRanking, Value(), true},
        {"failed battle", NotificationNames::kGetTopRankingBattle, Value(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the dialog back into its busy state by hand. Without this the spinner would already
        // be still and the table already visible, and the checks below would pass without the
        // notification doing anything.
        layer->getSpinner()->startAnimating();
        layer->getTable()->setVisible(false);
        NotificationCenter::getInstance()->postNotification(c.notification, c.answer);
        EXPECT_FALSE(layer->getSpinner()->isAnimating());
        EXPECT_EQ(layer->getRows().size(), 2u);
        EXPECT_EQ(layer->getTable()->isVisible(), !c.failed);
        auto* popup =
            dynamic_cast<PopupLayer*>(layer->getChildByTag(RankingLayer::kTagFailedPopup));
        // The popup has to exist exactly when the case failed; the other cases end here, with
        // nothing to close.
        ASSERT_EQ(popup != nullptr, c.failed);
        if (!popup) continue;
        EXPECT_EQ(popup->getTitleLabel()->getString(), "Error!");
        EXPECT_EQ(popup->getMessageLabel()->getString(), "Please try again later!");
        EXPECT_FALSE(popup->getCancelButton() && popup->getCancelButton()->isVisible());
        advance(0.5);
        press(PopupLayer::kNameOK, popup);
        advance(0.5);
        // The popup must be gone before the next case, or its lookup by tag could find this one.
        EXPECT_EQ(layer->getChildByTag(RankingLayer::kTagFailedPopup), nullptr);
    }
    EXPECT_EQ(namesShown(layer), (std::vector<std::string>{"Ann", "Bo"}));

    // Through the service: a failed answer is the same error.
    service_.reply(kPointPath, json("oops", 500));
    // Setting a mode on an open dialog starts a whole new load, with its own network check to
    // answer.
    layer->setGameMode(kGameModeEndless);
    advanceFrames(1);
    answerNetwork(true);
    ASSERT_TRUE(waitUntilIdle(layer));
    EXPECT_NE(layer->getChildByTag(RankingLayer::kTagFailedPopup), nullptr);
}

TEST_F(RankingLayerTest, OfflineShowsTheErrorAndAsksNothing) {
    RankingLayer* layer = open(kGameModeEndless);
    ASSERT_NE(layer, nullptr);
    answerNetwork(false);
    EXPECT_FALSE(layer->getSpinner()->isAnimating());
    auto* popup = dynamic_cast<PopupLayer*>(layer->getChildByTag(RankingLayer::kTagOfflinePopup));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTitleLabel()->getString(), "Error!");
    EXPECT_EQ(popup->getMessageLabel()->getString(),
              "The internet connection appears to be offline!");
    EXPECT_FALSE(popup->getCancelButton() && popup->getCancelButton()->isVisible());
    // The dialog was opened for the endless ranking, yet the single tab is still the marked one:
    // the mark moves when the check succeeds, and here it did not.
    EXPECT_FALSE(layer->getTab(RankingLayer::kTagSingle)->isEnabled())
        << "the tab marked before stays";
    EXPECT_TRUE(layer->getTab(RankingLayer::kTagEndless)->isEnabled());
    // The service is reached over a real connection, so real time has to pass as well as frames.
    // Without the wait, a request sent by mistake might not have arrived when the list is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    advanceFrames(2);
    EXPECT_TRUE(service_.requests().empty());
}

TEST_F(RankingLayerTest, TheChosenTabStandsHigherWithItsOnPictureAndCannotBePressed) {
    RankingLayer* layer = open(kGameModeSingle);
    ASSERT_NE(layer, nullptr);
    // The chosen tab sits at 94 percent of the paper's height and the others 30 below it.
    const float top = 0.94f * layer->getPaper()->getContentSize().height;
    const struct {
        int tag;
        const char* on;
        const char* off;
        const char* name;
    } tabs[] = {
        {RankingLayer::kTagSingle, "btn_single_on.png", "btn_single_off.png", "tab_single"},
        {RankingLayer::kTagBattle, "btn_battle_on.png", "btn_battle_off.png", "tab_battle"},
        {RankingLayer::kTagEndless, "btn_puzzle_on.png", "btn_puzzle_off.png", "tab_endless"},
    };
    // Chooses each tab in turn and looks at all three every time, so a tab that was chosen before
    // must also drop back, change its picture and become pressable again.
    for (const auto& chosen : tabs) {
        SCOPED_TRACE(chosen.name);
        layer->setTabEnable(chosen.tag);
        for (const auto& t : tabs) {
            ImageButton* tab = layer->getTab(t.tag);
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->getName(), t.name);
            const bool isChosen = t.tag == chosen.tag;
            EXPECT_EQ(tab->isEnabled(), !isChosen);
            EXPECT_FLOAT_EQ(tab->getPositionY(), isChosen ? top : top - 30);
            auto* picture = dynamic_cast<Sprite*>(tab->getChildByTag(RankingLayer::kTagTabPicture));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->getSpriteFrame(), frameNamed(isChosen ? t.on : t.off));
            const Size s = tab->getContentSize();
            // The picture sits 20 above the tab's middle. For a tab of 300 by 130 that is (150,
            // 85).
            EXPECT_EQ(picture->getPosition(), Vec2(s.width / 2, s.height / 2 + 20));
        }
    }
    // The tabs stay clear of each other and of the table.
    const Rect table = layer->getTable()->getBoundingBox();
    // Stepping with tag + 1 relies on the tab tags being consecutive and running from left to
    // right. Renumbering them would break this loop.
    for (int tag : {RankingLayer::kTagSingle, RankingLayer::kTagBattle}) {
        EXPECT_LT(layer->getTab(tag)->getBoundingBox().getMaxX(),
                  layer->getTab(tag + 1)->getBoundingBox().getMinX());
    }
    for (const auto& t : tabs) {
        EXPECT_GT(layer->getTab(t.tag)->getBoundingBox().getMinY(), table.getMaxY());
    }
}

TEST_F(RankingLayerTest, PressingATabAsksItsRankingOnceTheDialogIsIdle) {
    // The two paths answer with different names, so the row shown tells which ranking was asked.
    service_.reply(kPointPath, json(R"([{"point":"5","username":"A"}])"));
    service_.reply(kBattlePath, json(R"({"data":[{"point":"9","name":"B"}]})"));
    RankingLayer* layer = open(kGameModeSingle);
    ASSERT_NE(layer, nullptr);
    advance(0.3);

    // While the busy indicator turns, the tabs do not hear a touch.
    press("tab_battle", layer);
    EXPECT_EQ(layer->getGameMode(), kGameModeSingle);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 0);
    answerNetwork(true);
    ASSERT_TRUE(waitUntilIdle(layer));

    // The order matters: the dialog opens on the single ranking, whose tab can't be pressed then,
    // so it comes last. Each press goes to a tab that is not the chosen one.
    const struct {
        const char* tab;
        kGameMode mode;
        const char* shown;
    } presses[] = {
        {"tab_battle", kGameModeBattle, "B"},
        {"tab_endless", kGameModeEndless, "A"},
        {"tab_single", kGameModeSingle, "A"},
    };
    int clicks = 0;
    for (const auto& p : presses) {
        SCOPED_TRACE(p.tab);
        press(p.tab, layer);
        EXPECT_EQ(soundCount("sfx_clickbutton"), ++clicks);
        EXPECT_EQ(layer->getGameMode(), p.mode);
        answerNetwork(true);
        ASSERT_TRUE(waitUntilIdle(layer));
        EXPECT_FALSE(static_cast<ImageButton*>(findByName(p.tab, layer))->isEnabled());
        EXPECT_EQ(namesShown(layer), std::vector<std::string>{p.shown});
    }
    // One battle request from its tab, and three point requests: the opening, the endless tab and
    // the single tab. The press made while the dialog was busy added none.
    EXPECT_EQ(requestsTo(kBattlePath).size(), 1u);
    EXPECT_EQ(requestsTo(kPointPath).size(), 3u);

    // The chosen tab lets the touch through: nothing is asked again.
    const size_t checks = platform().count("IsConnectionAvailable");
    press("tab_single", layer);
    EXPECT_EQ(platform().count("IsConnectionAvailable"), checks);
    EXPECT_EQ(soundCount("sfx_clickbutton"), clicks);
}

TEST_F(RankingLayerTest, ShareSendsTheCapturedScreenUnlessTheDialogWentFirst) {
    RankingLayer* layer = open(kGameModeSingle);
    ASSERT_NE(layer, nullptr);
    // An offline answer is the short way to an idle dialog: it stops the spinner without a
    // request. It also brings up the error popup, which has to be closed before the share button
    // can be pressed.
    answerNetwork(false);
    advance(0.5);
    press(PopupLayer::kNameOK);
    advance(0.5);

    const int clicks = soundCount("sfx_clickbutton");
    press("sp_share", layer);
    EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + 1);
    // The capture finishes in a later frame, so the message to the platform is looked for after
    // running two.
    advanceFrames(2);
    const auto shares = platform().named("ShareImageFBSelector");
    ASSERT_EQ(shares.size(), 1u);
    const std::string path = shares[0]["img_to_share"].asString();
    EXPECT_EQ(path, FileUtils::getInstance()->getWritablePath() + "image_1.png");
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(path));

    // Calls the capture's callback directly with a failure. The file from the first capture still
    // exists, so it is the flag that must hold back a second share.
    layer->afterCaptured(false, path);
    EXPECT_EQ(platform().named("ShareImageFBSelector").size(), 1u) << "a failed capture";

    // The dialog is removed between asking for the capture and the frames that would complete it,
    // so no share may follow. The layer pointer must not be used after this.
    layer->captureWithCallback();
    layer->removeFromParent();
    advanceFrames(2);
    EXPECT_EQ(platform().named("ShareImageFBSelector").size(), 1u) << "the dialog went first";
}

TEST_F(RankingLayerTest, CloseTellsTheDelegateAndALateNetworkAnswerFindsNoDialog) {
    addScreenBeneath();
    RankingLayer* layer = open(kGameModeSingle);
    ASSERT_NE(layer, nullptr);
    answerNetwork(false);
    advance(0.5);
    press(PopupLayer::kNameOK);
    advance(0.5);
    // One touch in the corner and one key that does not close the dialog. Neither may reach the
    // screen beneath, and neither may count as an exit.
    tap(Vec2(5, 5));
    pressKey(KeyCode::Space);
    EXPECT_TRUE(heard.empty()) << "the dialog swallows touches and keys";
    EXPECT_TRUE(exits.log.empty());
    const int clicks = soundCount("sfx_clickbutton");
    press("btn_exit", layer);
    // The delegate is told while the dialog still has its parent, and the dialog is gone once the
    // press is over.
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("RankingLayer"), nullptr);
    EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + 1);
    // The back key leaves the way the exit button does.
    ASSERT_NE(open(kGameModeSingle), nullptr);
    answerNetwork(false);
    advance(0.5);
    press(PopupLayer::kNameOK);
    advance(0.5);
    pressKey(KeyCode::Back);
    advance(0.5);
    // One entry for each of the two dialogs, the second closed by the back key and also reported
    // before its removal.
    EXPECT_EQ(exits.log, (std::vector<std::string>{"exit (on stage)", "exit (on stage)"}));
    EXPECT_EQ(findByName("RankingLayer"), nullptr);

    // A dialog whose screen went while its check was under way.
    open(kGameModeEndless)->removeFromParent();
    advanceFrames(1);
    // The platform still holds the check sent by the removed dialog, so it can be answered. Being
    // online would normally lead to a request.
    answerNetwork(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    advanceFrames(2);
    // The list can be compared with empty for the whole test because the two earlier dialogs were
    // answered as offline and asked nothing.
    EXPECT_TRUE(service_.requests().empty());
    EXPECT_TRUE(heard.empty());
}

}  // namespace
