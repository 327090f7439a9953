/*
 * Drives the login dialog from end to end: a press on the login button, the platform's answer, the
 * account requests to a loopback web service, and the popup that reports the outcome. The fixture
 * rebuilds the shared managers around each test, and the web service's replies have to be in place
 * before the press. Results arrive over the network while frames are advanced, so the tests poll
 * until a popup shows. The delegate log then gives the order of the answers, and the node tree
 * shows which layers are still up.
 */
#include "screens/battle/ConnectLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/text/Label.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/PopupLayer.h"

using namespace engine;
using testsupport::LoopbackWebService;

namespace {

constexpr float kPaperWidth = 900, kPaperHeight = 700;

// Every answer, with whether the dialog was still on its parent.
struct Answers : ConnectLayerDelegate {
    void connectLayerDidChoseConnected(ConnectLayer* l) override { note("chose", l); }
    void connectLayerDidConnected(ConnectLayer* l) override { note("connected", l); }
    void connectLayerDidConnectedFirstTime(ConnectLayer* l) override { note("first time", l); }
    void connectLayerDidConnecteError(ConnectLayer* l) override { note("error", l); }
    // The parent is read inside the callback, so the entry tells whether the dialog answered
    // before or after it was removed.
    void connectLayerDidExit(ConnectLayer* l) override {
        note(l->getParent() ? "exit (on stage)" : "exit (removed)", l);
    }
    void note(const std::string& what, ConnectLayer*) { log.push_back(what); }
    std::vector<std::string> log;
};

LoopbackWebService::Reply json(std::string body) {
    LoopbackWebService::Reply r;
    r.body = std::move(body);
    return r;
}

// A guest with 5 gems whose social login goes through a recording platform and whose account
// requests reach a loopback web service.
class ConnectLayerTest : public DialogFixture {
protected:
    // Puts in the pictures first, then the bridge, then the user. The template and the service
    // addresses are set before loadLocalUser, so the user it loads starts from 5 gems and talks to
    // the loopback service.
    void SetUp() override {
        DialogFixture::SetUp();
        registerFrame("sp_puzzle_paper.png", static_cast<int>(kPaperWidth),
                      static_cast<int>(kPaperHeight));
        registerFrame("facebook-login-blue.png", 520, 120);
        registerFrame("btn_green.png", 520, 120);
        registerFrame("sp_gem_1.png", 60, 60);

        // Drops a bridge or manager left by an earlier test, so the recording platform and the
        // empty user state belong to this test alone.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(Value(ValueDict{{"gem", Value(5)}, {"dataversion", Value(1)}}));
        m.setWebServiceUrl(service_.url(""));
        m.setGraphServiceUrl(service_.url("/graph"));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        advanceFrames(1);
    }
    // The user manager goes first and the HTTP client and the bridge after it, and the base
    // fixture is torn down last. The web service is a member, so it is still there while these are
    // taken down.
    void TearDown() override {
        UserManager::clearManager();
        HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    // Shows the dialog on the given parent, or on the scene if there is none, and runs one frame.
    // The local reference ends on return, so the raw pointer is good only while the parent holds
    // the dialog.
    ConnectLayer* open(bool expired, Node* parent = nullptr) {
        auto layer = ConnectLayer::create(expired);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&answers);
        layer->showIn(parent ? parent : &scene());
        advanceFrames(1);
        return layer.get();
    }
    void press(const std::string& name) {
        Node* node = findByName(name);
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
    }
    // The platform's login with an account, then the create-user and progress requests.
    void logInWith(const char* progressAnswer, bool accountTaken = true) {
        // Both replies are set before the press, because the requests follow from it. The login
        // itself stays pending until the platform is told to answer, so the order of events is in
        // the test's hands.
        service_.reply("/minigame/user/insertuser",
                       json(accountTaken ? R"({"status":true,"data":[]})" : R"({"status":false})"));
        service_.reply("/gametarnwick/log/get", json(progressAnswer));
        // A failed assertion inside press leaves press only. The check on the platform's answer
        // below then fails as well, since no login would be waiting.
        press("facebook-login-blue");
        ASSERT_TRUE(platform_->answer("loginFacebook", Value(ValueDict{{"id", Value("1001")},
                                                                       {"name", Value("Ann")},
                                                                       {"token", Value("tk")}})));
    }
    // Runs frames until the condition holds, or gives up after five seconds of real time and
    // returns false. The condition is tested before the first frame, so one that already holds
    // costs no frame. The short sleep gives the network threads time to work, since frames alone
    // would pass faster than an answer can arrive.
    bool advanceUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::vector<PopupLayer*> popups() {
        std::vector<PopupLayer*> found;
        collect(&scene(), found);
        return found;
    }
    // Walks the whole tree below the node, the node itself included, so a popup is found whichever
    // layer it hangs on. A parent comes before its children in the result.
    static void collect(Node* node, std::vector<PopupLayer*>& found) {
        if (auto* popup = dynamic_cast<PopupLayer*>(node)) found.push_back(popup);
        for (const auto& child : node->getChildren()) collect(child.get(), found);
    }
    // A null node or one that is not a label reads as a fixed text, so a missing label shows up as
    // a failed comparison and not as a crash.
    static std::string textOf(Node* node) {
        auto* label = dynamic_cast<Label*>(node);
        return label ? label->getString() : "(none)";
    }

    // Dialogs get the address of this member, so it has to live at least as long as they do.
    Answers answers;
    LoopbackWebService service_;
    std::shared_ptr<RecordingPlatform> platform_;
};

TEST_F(ConnectLayerTest, TheInvitationShowsTheRewardAndTheExpiredFormAsksToReconnect) {
    ConnectLayer* invite = open(false);
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(findByName("ConnectLayer"), invite);
    EXPECT_EQ(invite->getLocalZOrder(), ModalLayer::kZOrder);
    const Size paper = invite->getPanel()->getContentSize();
    EXPECT_EQ(paper.width, kPaperWidth);
    // The panel is the paper picture made 100 taller: 700 + 100 = 800.
    EXPECT_EQ(paper.height, kPaperHeight + 100) << "room for the buttons";
    EXPECT_NEAR(centreOf(invite->getPanel()).x, kScreenWidth / 2, 0.5f);
    EXPECT_NEAR(centreOf(invite->getPanel()).y, kScreenHeight / 2, 0.5f);
    EXPECT_EQ(textOf(findByName("message", invite)),
              "You should login to compare your score with friends and save your progress!");
    auto* reward = dynamic_cast<Label*>(findByName("reward", invite));
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->getString(), "Your reward for first login: 10");
    EXPECT_EQ(reward->getTextColor(), Color4B(255, 0, 0, 255));
    EXPECT_NE(findByName("sp_gem_1", invite), nullptr);
    // The tag and the name must lead to the same button, as other code may look it up by either.
    EXPECT_EQ(findByTag(ConnectLayer::kTagLogin, invite), findByName("facebook-login-blue"));
    EXPECT_EQ(findByTag(ConnectLayer::kTagGuest, invite), findByName("btn_green"));
    invite->removeFromParent();

    ConnectLayer* expired = open(true);
    ASSERT_NE(expired, nullptr);
    EXPECT_EQ(textOf(expired->getMessageLabel()),
              "Your Facebook session was expired. Please re-connect to continue!");
    EXPECT_EQ(findByName("reward", expired), nullptr);
    EXPECT_EQ(findByName("sp_gem_1", expired), nullptr);
    EXPECT_NE(findByName("facebook-login-blue", expired), nullptr);
    EXPECT_NE(findByName("btn_green", expired), nullptr);
}

TEST_F(ConnectLayerTest, EachLoginOutcomeAnswersOnceWithItsPopup) {
    // The gems start at 5 in each case. A server copy with 7 replaces them, an answer without data
    // counts as a first login and gives 5 + 10 = 15, and a refused account leaves 5.
    const struct {
        const char* name;
        bool accountTaken;
        const char* progress;  // the server copy
        const char* outcome;
        const char* title;
        const char* message;
        int tag;
        int gems;
    } cases[] = {
        {"login", true, R"({"data":{"id":"1001","gem":7,"dataversion":1}})", "connected",
         "Success!", "Login successfully!", 143, 7},
        {"first login", true, R"({"status":true})", "first time", "Congratulations!",
         "You were added 10 gems for first login!\nEnjoy now!", 143, 15},
        {"refused", false, "{}", "error", "Failed!", "Login failed!\nPlease try again later", 223,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.log.clear();
        // The cases share one user manager, so the user is put back first. Without this the first
        // login would start from the 7 gems of the case before and end at 17.
        UserManager::getInstance()->getUserDataModel()->setID("");
        UserManager::getInstance()->getUserDataModel()->setGem(5);
        Layer* screen = addScreenBeneath();
        ConnectLayer* dialog = open(false, screen);
        ASSERT_NE(dialog, nullptr);
        logInWith(c.progress, c.accountTaken);
        // No frame has run since the platform answered, so the press is the only thing reported so
        // far.
        EXPECT_EQ(answers.log, std::vector<std::string>{"chose"});
        EXPECT_TRUE(dialog->getSpinner()->isAnimating()) << "busy while the login runs";
        ASSERT_TRUE(advanceUntil([&] { return !popups().empty(); }));
        EXPECT_FALSE(dialog->getSpinner()->isAnimating());
        EXPECT_EQ(answers.log, (std::vector<std::string>{"chose", c.outcome}));
        EXPECT_EQ(UserManager::getInstance()->getCurrentGem(), c.gems);

        // The session's later progress fetches say "logged in" again: no second popup.
        if (c.accountTaken) {
            // The count is taken before the fetch, so the wait below is for this request and not
            // for one the login has already made.
            const size_t before = service_.requests().size();
            UserManager::getInstance()->getUserDataFromServer();
            ASSERT_TRUE(service_.waitForRequests(before + 1, std::chrono::seconds(5)));
            ASSERT_TRUE(
                advanceUntil([] { return HttpClient::getInstance()->getRunningCount() == 0; }));
            // The transfer is over by now; the extra frames let its result reach the listeners
            // before the popups are counted.
            advanceFrames(2);
        }
        const auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        PopupLayer* popup = shown[0];
        EXPECT_EQ(popup->getTag(), c.tag);
        EXPECT_EQ(popup->getParent(), screen) << "beside the dialog, over it";
        EXPECT_EQ(popup->getLocalZOrder(), 100);
        // The dialog is the popup's delegate, though not its parent, so OK is answered by the
        // dialog.
        EXPECT_EQ(popup->getDelegate(), dialog);
        EXPECT_FALSE(popup->getCancelButton()->isVisible());
        EXPECT_EQ(popup->getTitleLabel()->getString(), c.title);
        EXPECT_EQ(popup->getMessageLabel()->getString(), c.message);
        // Still two entries after the extra fetch: the outcome was not reported again.
        EXPECT_EQ(answers.log.size(), 2u);
        // Takes the dialog and its popup away together. A popup left over would end the next
        // case's wait at once.
        screen->removeFromParent();
        advanceFrames(1);
    }
}

TEST_F(ConnectLayerTest, OkOnASuccessClosesTheDialogAndOkOnAFailureLetsThePlayerTryAgain) {
    ConnectLayer* dialog = open(false);
    ASSERT_NE(dialog, nullptr);
    logInWith("{}", false);
    ASSERT_TRUE(advanceUntil([&] { return !popups().empty(); }));
    advance(0.2);
    press(PopupLayer::kNameOK);
    advance(0.3);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(findByName("ConnectLayer"), dialog) << "still up after a failure";
    EXPECT_EQ(answers.log, (std::vector<std::string>{"chose", "error"}));

    answers.log.clear();
    logInWith(R"({"data":{"id":"1001","dataversion":1}})");
    // The platform's count runs over the whole test, so the retry makes it two.
    EXPECT_EQ(platform_->count("loginFacebook"), 2u);
    ASSERT_TRUE(advanceUntil([&] { return !popups().empty(); }));
    advance(0.2);
    press(PopupLayer::kNameOK);
    advance(0.3);
    // The dialog tells its delegate while it still has a parent and is removed afterwards.
    EXPECT_EQ(answers.log, (std::vector<std::string>{"chose", "connected", "exit (on stage)"}));
    EXPECT_EQ(findByName("ConnectLayer"), nullptr);
    EXPECT_TRUE(popups().empty());
    // Two presses on the login button and two on OK, each with one click.
    EXPECT_EQ(soundCount("sfx_clickbutton"), 4);
}

TEST_F(ConnectLayerTest, ASuccessPopupOutlivingItsDialogStillCloses) {
    // The popup becomes a child of this screen, beside the dialog, so removing the dialog leaves
    // it up.
    Layer* screen = addScreenBeneath();
    ConnectLayer* dialog = open(false, screen);
    ASSERT_NE(dialog, nullptr);
    logInWith(R"({"data":{"id":"1001","dataversion":1}})");
    ASSERT_TRUE(advanceUntil([&] { return !popups().empty(); }));
    // The opener takes the dialog away while the popup is up.
    dialog->removeFromParent();
    advance(0.2);
    press(PopupLayer::kNameOK);
    advance(0.3);
    EXPECT_TRUE(popups().empty());
    // There is no exit entry, because a dialog that has already been taken away does not report a
    // close.
    EXPECT_EQ(answers.log, (std::vector<std::string>{"chose", "connected"}));
}

TEST_F(ConnectLayerTest, TheGuestButtonPopsThePaperOutAndCloses) {
    addScreenBeneath();
    // Held here, so it can be looked at after it has gone.
    RefPtr<ConnectLayer> dialog(open(false));
    ASSERT_NE(dialog, nullptr);
    Node* panel = dialog->getPanel();
    press("btn_green");
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    // Frame by frame: up to 1.1, then down towards 0.1, gone after 0.15 s.
    float peak = 0, last = 1;
    int frames = 0;
    while (dialog->getParent() && frames < 60) {
        // The loop runs only while the dialog has a parent, so an answer seen here would have come
        // too early.
        EXPECT_TRUE(answers.log.empty()) << "still popping out";
        peak = std::max(peak, panel->getScale());
        last = panel->getScale();
        advanceFrames(1);
        ++frames;
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    // This is the scale on the last frame before removal, so it need not have reached 0.1 yet.
    // Since last starts at 1, the check also fails if the loop never ran.
    EXPECT_LT(last, 0.3f);
    // 0.15 s at 60 frames a second is 9 frames, with one either way for rounding. The limit of 60
    // in the loop ends the test if the dialog never closes.
    EXPECT_NEAR(frames, 9, 1);
    EXPECT_EQ(answers.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("ConnectLayer"), nullptr);
    EXPECT_EQ(platform_->count("loginFacebook"), 0u);
    EXPECT_TRUE(heard.empty()) << "nothing reached the screen beneath";
}

}  // namespace
