/*
 * Drives the level information dialog from outside with touches, frames and timed waits, and
 * checks its labels, ranking table, buttons and delegate calls. Ranking data reaches it in two
 * ways: posted directly as a notification, or by the long way round, where a recording platform
 * supplies friends, the loopback service receives the ranking request and its reply fills the
 * table. The bridge and the user manager are process-wide, so the fixture rebuilds both for every
 * test, with the platform in place before the manager loads its user. The scene keeps a shown
 * dialog alive, and the tests mostly hold bare pointers to it that go stale when it leaves.
 */
#include "screens/menus/InformationLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/BuildSettings.h"
#include "data/NotificationNames.h"
#include "engine/native/NativePlatform.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Layer.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/support/RequestFrameDecoder.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/ScreenRoutes.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

// Used both to script the service's reply and to pick ranking requests out of its log, so it has
// to match the path the game really asks for.
constexpr const char* kRankingPath = "/gametarnwick/log/ranking";
constexpr int kLevel = 12;

// Logs each callback along with whether the dialog still had a parent at that moment, so a test
// can tell an answer given before removal from one given after it.
struct Answers : InformationLayerDelegate {
    void informationLayerDidExit(InformationLayer* layer) override {
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    void informationLayerDidOKClick(InformationLayer* layer) override {
        log.push_back(layer->getParent() ? "ok (on stage)" : "ok (removed)");
    }
    std::vector<std::string> log;
};

// Builds the list as a Value so that a whole friend_list field can be compared with one ==, order
// included.
Value ids(std::initializer_list<const char*> names) {
    ValueArray list;
    for (const char* n : names) list.push_back(Value(n));
    return Value(std::move(list));
}

// One row in the shape the ranking notification carries. The picture address stays on loopback, so
// a row points to nothing beyond this machine.
Value entry(const char* name, int score) {
    return Value(ValueDict{{"name", Value(name)},
                           {"score", Value(score)},
                           {"image", Value("http://127.0.0.1:9/a.png")}});
}

// Level 12 of the campaign, the dialog's pictures at their shipped sizes, a guest with a best score
// of 12,345 in it, and a web service on loopback for the ranking.
class InformationLayerTest : public DialogFixture {
protected:
    // The base fixture goes first because registerFrame and tempDir, used below, come from it.
    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_play.png", {200, 80}},
            {"sp_line_shop.png", {820, 16}},
            {"btn_exit.png", {110, 110}},
            {"sp_board_highscore.png", {900, 330}},
            {"sp_map_avatar.png", {110, 110}},
            {"sp_num_ranking.png", {56, 56}},
            {"btn_invitefriends_normal.png", {300, 80}},
            {"btn_invitefriends_selected.png", {300, 80}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        // Puts a system font in the temp directory under the file name SFUDINENGALT.TTF, so the
        // machine running the tests needs DejaVu at this path.
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ofstream(tempDir() + "/SFUDINENGALT.TTF", std::ios::binary) << in.rdbuf();

        // The fixture holds its own reference for the whole test, since open() hands the dialog a
        // bare pointer to the model.
        model_ = makeRef<PuzzlesModel>();
        model_->setID(kLevel);
        model_->setDescription("Clear the moss before it spreads over the whole board.");

        // Any bridge left by an earlier test goes first, and the recorder is installed before the
        // manager is made anew, so whatever the manager sends while loading lands in this test's
        // recorder.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        // The template, service address and key part are set before loadLocalUser(), so the load
        // runs with them in place. No account id is set here, which leaves the player a guest
        // until a test calls setID.
        m.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        m.setWebServiceUrl(service_.url(""));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        record().userDataFinishCampaignMode(kLevel, 12345, 80);
        advanceFrames(1);
        // Loading and the frame after it may already have sent messages. Dropping them lets the
        // tests count from zero.
        platform_->messages.clear();
    }
    void TearDown() override {
        // The registrations go first: their callbacks hold references to locals of the test body,
        // which has already returned by now.
        routes.clear();
        UserManager::clearManager();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    RecordingPlatform& platform() { return *platform_; }
    testsupport::LoopbackWebService& service() { return service_; }

    // Shown and popped in unless `settle` is false.
    InformationLayer* open(bool settle = true) {
        // The local reference ends with this function, after which the scene is what keeps the
        // dialog alive. A caller that wants to look at it after it has left must take a RefPtr of
        // its own.
        auto layer = InformationLayer::createWithModel(model_.get());
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&answers);
        layer->showIn(&scene());
        // 0.3 s outlasts the pop-in. A single frame leaves the dialog mid-animation, for tests
        // that look at what must not have happened yet.
        advance(settle ? 0.3 : kFrame);
        return layer.get();
    }
    // Stands in for the web answer: the dialog hears the notification without any request having
    // been made.
    static void post(const char* name, const Value& value) {
        NotificationCenter::getInstance()->postNotification(name, value);
    }
    // Returns void because ASSERT_NE needs that. A failed assertion here leaves press() but not
    // the test that called it.
    void press(const std::string& name, Node* root = nullptr) {
        Node* node = findByName(name, root);
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
    }
    // Frames until `done` holds or three seconds of wall time passed: web answers come back on
    // worker threads and reach the game in a frame.
    bool advanceUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Filters by path so that other calls made to the same service don't disturb the count of
    // ranking requests.
    std::vector<testsupport::LoopbackWebService::Request> rankingRequests() const {
        std::vector<testsupport::LoopbackWebService::Request> found;
        for (const auto& r : service_.requests()) {
            if (r.path == kRankingPath) found.push_back(r);
        }
        return found;
    }
    // A null root, a missing tag and a node that isn't a Label all give "(none)", so a mismatch
    // shows up as a readable text difference instead of a null dereference.
    static std::string textIn(Node* root, int tag) {
        auto* l = dynamic_cast<Label*>(root ? root->getChildByTag(tag) : nullptr);
        return l ? l->getString() : "(none)";
    }

    Answers answers;
    // Keeps the registrations until TearDown, so a route added early in a test still serves
    // dialogs opened later in it.
    std::vector<ScreenRoutes::Registration> routes;

private:
    testsupport::LoopbackWebService service_;
    RefPtr<PuzzlesModel> model_;
    std::shared_ptr<RecordingPlatform> platform_;
};

TEST_F(InformationLayerTest, TheOwnEntryIsMeForAGuestAndTheCutNameWhenLoggedIn) {
    EXPECT_EQ(InformationLayer::createWithModel(nullptr), nullptr);
    // The 45 letters are shown as the first 38 plus three dots, 41 characters in all, while the
    // nine of "Ana Lumen" pass unchanged.
    const std::string longName(45, 'n');
    const struct {
        const char* id;
        std::string name;
        std::string shown;
    } cases[] = {
        {"", "Ana Lumen", "Me"},
        {"u-77", "Ana Lumen", "Ana Lumen"},
        {"u-77", longName, std::string(38, 'n') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Id and name are set before the dialog is opened, because its labels are read after a
        // single frame.
        record().setID(c.id);
        record().setName(c.name);
        InformationLayer* info = open(false);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getName(), "InformationLayer");
        EXPECT_EQ(info->getLevel(), kLevel);
        EXPECT_EQ(info->getTitleLabel()->getString(), "Level 12");
        EXPECT_EQ(info->getDescriptionLabel()->getString(),
                  "Clear the moss before it spreads over the whole board.");
        EXPECT_EQ(info->getOwnNameLabel()->getString(), c.shown);
        EXPECT_EQ(info->getOwnScoreLabel()->getString(), "12,345");
        // However long the name, it stays in the entry's column, clear of the friends' table.
        const Rect name = info->getOwnNameLabel()->getBoundingBox();
        EXPECT_LE(name.getMaxX(), info->getTable()->getPositionX());
        // The description and the score board stand on the board, under the ribbon.
        const float boardHeight = info->getBoard()->getContentSize().height;
        const Rect text = info->getDescriptionLabel()->getBoundingBox();
        const Rect scores = info->getTable()->getParent()->getBoundingBox();
        // 150 / 2 is 75, so the top edge of the description must lie more than 75 below the top of
        // the board. Y grows upwards here.
        EXPECT_LT(text.getMaxY(), boardHeight - 150 / 2);
        EXPECT_GT(scores.getMinY(), 0.0f);
        // Takes this case's dialog off the stage before the next one opens; info must not be used
        // after this.
        info->removeFromParent();
    }
}

// A reply has to name this level and hold at least one entry to be taken. The same dialog sees the
// four bad replies first, so an entry wrongly accepted from one would still be there to fail the
// checks of the next.
TEST_F(InformationLayerTest, OnlyARankingOfThisLevelWithEntriesFillsTheTable) {
    InformationLayer* info = open();
    ASSERT_NE(info, nullptr);
    // The first name is cut to its first 12 characters, space included, plus dots: "Bartholomew
    // ...". The score 1200 gains a thousands comma, while 900 needs none.
    const Value two(ValueArray{entry("Bartholomew Longname", 1200), entry("Cy", 900)});
    const struct {
        const char* what;
        Value reply;
    } ignored[] = {
        {"another level", Value(ValueDict{{"data", two}, {"level", Value(kLevel + 1)}})},
        {"no entries", Value(ValueDict{{"data", Value(ValueArray{})}, {"level", Value(kLevel)}})},
        {"no level", Value(ValueDict{{"data", two}})},
        {"failed", Value()},
    };
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.what);
        post(NotificationNames::kGetTopRankingMap, c.reply);
        EXPECT_TRUE(info->getRankingData().empty());
        EXPECT_EQ(info->getTable()->getNumberOfCells(), 0u);
    }

    post(NotificationNames::kGetTopRankingMap,
         Value(ValueDict{{"data", two}, {"level", Value(kLevel)}}));
    advanceFrames(1);
    ASSERT_EQ(info->getTable()->getNumberOfCells(), 2u);
    const struct {
        size_t idx;
        const char* rank;
        const char* name;
        const char* score;
    } cells[] = {{0, "1", "Bartholomew ...", "1,200"}, {1, "2", "Cy", "900"}};
    // The rank shown is the row index plus one, counted from the order of the reply.
    for (const auto& c : cells) {
        SCOPED_TRACE(c.idx);
        TableViewCell* cell = info->getTable()->cellAtIndex(c.idx);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getName(), "friend_" + std::to_string(c.idx));
        Node* box = cell->getChildByTag(InformationLayer::kTagCellBox);
        ASSERT_NE(box, nullptr);
        Node* badge = box->getChildByTag(InformationLayer::kTagCellBadge);
        ASSERT_NE(badge, nullptr);
        // The rank label is looked up by name inside the badge, unlike the name and score, which
        // sit in the box under tags; hence no textIn() here.
        EXPECT_EQ(dynamic_cast<Label*>(badge->getChildByName("rank"))->getString(), c.rank);
        EXPECT_EQ(textIn(box, InformationLayer::kTagCellName), c.name);
        EXPECT_EQ(textIn(box, InformationLayer::kTagCellScore), c.score);
    }
    // A later empty answer leaves the list alone.
    post(NotificationNames::kGetTopRankingMap,
         Value(ValueDict{{"data", Value(ValueArray{})}, {"level", Value(kLevel)}}));
    EXPECT_EQ(info->getTable()->getNumberOfCells(), 2u);
}

// Covers both ways to the ranking request: through the platform's friend list when none is loaded,
// and directly when one is. In both, nothing is asked while the board is still popping in.
TEST_F(InformationLayerTest, TheRankingIsAskedForOnceAfterThePopInOrWhenTheFriendsArrive) {
    record().setID("u-77");
    testsupport::LoopbackWebService::Reply ranking;
    // The service says ranking and map_id where the posted notification says data and level, so
    // this also covers the translation between the two. map_id must equal kLevel, or the dialog
    // would ignore the answer.
    ranking.body = R"({"ranking": [{"score": 700, "name": "Bo", "avatar": ""}], "map_id": 12})";
    service().reply(kRankingPath, ranking);

    // No friend list yet: it is asked for when the board has settled, then the ranking with it.
    InformationLayer* info = open(false);
    ASSERT_NE(info, nullptr);
    // With the frame run by open(false), this stops just past 0.2 s, inside the pop-in; the next
    // 0.1 s carries it past the end.
    advance(0.2);
    EXPECT_EQ(platform().count("getFacebookFriendList"), 0u) << "still popping in";
    advance(0.1);
    EXPECT_EQ(platform().count("getFacebookFriendList"), 1u);
    ASSERT_TRUE(
        platform().answer("getFacebookFriendList", Value(ValueDict{{"data", ids({"f1", "f2"})}})));
    ASSERT_TRUE(advanceUntil([&] { return info->getTable()->getNumberOfCells() == 1; }))
        << "the service's answer for level 12 fills the table";
    ASSERT_EQ(rankingRequests().size(), 1u);
    // The body is an encoded frame, so it is decoded with the user data key before its fields can
    // be compared.
    const Value sent =
        testsupport::decodeRequestFrame(rankingRequests()[0].body, BuildSettings::kUserDataKey);
    EXPECT_EQ(sent["map_id"].asInt(), kLevel);
    EXPECT_EQ(sent["friend_list"], ids({"f1", "f2"}));

    // The platform reports more friends later: the ranking is not asked for again.
    ASSERT_TRUE(
        platform().answer("getFacebookFriendList", Value(ValueDict{{"data", ids({"f3"})}})));
    advanceFrames(2);
    // Proving that nothing is sent takes real time as well as frames: a stray request would need a
    // moment to reach the service before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    advanceFrames(2);
    EXPECT_EQ(rankingRequests().size(), 1u);
    info->removeFromParent();

    // With the list loaded, a new dialog asks for the ranking itself, once it has popped in.
    InformationLayer* again = open(false);
    ASSERT_NE(again, nullptr);
    advance(0.2);
    // The same pause while the second dialog is popping in, so that a request sent too early would
    // be caught by the count of one below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rankingRequests().size(), 1u);
    advance(0.1);
    ASSERT_TRUE(service().waitForRequests(2, std::chrono::milliseconds(3000)));
    ASSERT_EQ(rankingRequests().size(), 2u);
    // f3 came alone in the second platform answer yet is sent together with f1 and f2, so later
    // friends are added to the list and don't replace it.
    EXPECT_EQ(testsupport::decodeRequestFrame(rankingRequests()[1].body,
                                              BuildSettings::kUserDataKey)["friend_list"],
              ids({"f1", "f2", "f3"}));
    EXPECT_EQ(platform().count("getFacebookFriendList"), 1u);
}

TEST_F(InformationLayerTest, PlayAnswersAndStaysWhileExitPopsOutAndGoes) {
    InformationLayer* info = open();
    ASSERT_NE(info, nullptr);
    // Exit takes the dialog off the scene, which would free it. This reference keeps it valid for
    // the getParent() check at the end.
    RefPtr<InformationLayer> keep(info);
    press(InformationLayer::kNamePlay, info);
    // Longer than the 0.27 s in which Exit finishes below, so a Play button that also closed the
    // dialog would be noticed.
    advance(0.3);
    EXPECT_EQ(answers.log, std::vector<std::string>{"ok (on stage)"});
    EXPECT_EQ(info->getParent(), &scene());

    press(InformationLayer::kNameExit, info);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 2);
    // Checks halfway through the pop-out. After 0.15 + 0.12 = 0.27 s the delegate has been told
    // and the dialog removed, in that order: the log says "on stage" although the parent is null
    // afterwards.
    advance(0.15);
    EXPECT_EQ(answers.log.size(), 1u) << "still popping out";
    EXPECT_GT(info->getBoard()->getScale(), 0.1f);
    advance(0.12);
    EXPECT_EQ(answers.log, (std::vector<std::string>{"ok (on stage)", "exit (on stage)"}));
    EXPECT_EQ(info->getParent(), nullptr);
}

// The real connect, map and invitation screens are replaced through ScreenRoutes, so the test sees
// what the dialog asks to open, on which parent and at which depth.
TEST_F(InformationLayerTest, InviteConnectsAGuestAndAConnectReloadsTheMapBehindTheCurtain) {
    struct Opened {
        Node* parent;
        int zOrder;
    };
    std::vector<Opened> opened;
    std::vector<int> mapFocus;
    routes.push_back(ScreenRoutes::addDialog(DialogRoute::Connect,
                                             [&](Node* parent, int zOrder, const ValueDict&) {
                                                 opened.push_back({parent, zOrder});
                                                 auto dialog = Layer::create();
                                                 dialog->setName("ConnectLayer");
                                                 parent->addChild(dialog, zOrder);
                                                 return dialog.get();
                                             }));
    // Records the focus it is given and returns a scene holding a layer with a recognisable name,
    // by which the scene change is detected below.
    routes.push_back(ScreenRoutes::addScene(SceneRoute::CampaignMap, [&](int focus) {
        mapFocus.push_back(focus);
        auto made = Scene::create();
        auto screen = Layer::create();
        screen->setName("MapLayer");
        made->addChild(screen);
        return made;
    }));

    // Pointers to members, since both connect callbacks are expected to lead to the same reload.
    const struct {
        const char* what;
        void (InformationLayer::*connected)(ConnectLayer*);
    } cases[] = {{"connected", &InformationLayer::connectLayerDidConnected},
                 {"first time", &InformationLayer::connectLayerDidConnectedFirstTime}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The routes outlive a pass and keep writing to these vectors, so each pass has to start
        // with them empty.
        opened.clear();
        mapFocus.clear();
        // Back to a guest, since the pass before ended logged in and the invite button would then
        // open the invitations.
        record().setID("");
        InformationLayer* info = open();
        ASSERT_NE(info, nullptr);
        press(InformationLayer::kNameInvite, info);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].parent, info);
        EXPECT_EQ(opened[0].zOrder, ModalLayer::kZOrder);

        // The connect dialog logs the player in and answers.
        record().setID("u-77");
        (info->*c.connected)(nullptr);
        // The curtain is a child of the dialog and exists as soon as the callback returns, before
        // any frame has run.
        Node* curtain = info->getChildByName("TranslateLayer");
        ASSERT_NE(curtain, nullptr);
        EXPECT_EQ(curtain->getLocalZOrder(), 100);
        // 1.6 s in all, by which time the map must have been asked for once and be on stage. info
        // belongs to the replaced scene and isn't touched after this.
        advance(1.0 + 0.5 + 0.1);
        EXPECT_EQ(mapFocus, std::vector<int>{-1});
        ASSERT_FALSE(scene().getChildren().empty());
        EXPECT_EQ(scene().getChildren().front()->getName(), "MapLayer");
    }

    // Logged in, the button opens the invitations over the dialog.
    std::vector<Opened> invited;
    // Adds no dialog and hands the parent back merely to have a node to return; the record of the
    // call is what counts.
    routes.push_back(ScreenRoutes::addDialog(DialogRoute::InviteFriend,
                                             [&](Node* parent, int zOrder, const ValueDict&) {
                                                 invited.push_back({parent, zOrder});
                                                 return parent;
                                             }));
    // Emptied so that the check after the press proves the connect route was left alone. The
    // player is still logged in from the last pass.
    opened.clear();
    InformationLayer* info = open();
    ASSERT_NE(info, nullptr);
    press(InformationLayer::kNameInvite, info);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(invited.size(), 1u);
    EXPECT_EQ(invited[0].parent, info);
    EXPECT_EQ(invited[0].zOrder, ModalLayer::kZOrder);
}

}  // namespace
