/*
 * Drives the achievement dialog on a test scene and checks it from outside, through its named
 * nodes, the player's record, notifications, sounds and uploads. The fixture rebuilds the native
 * bridge and the user manager around each test, and gives the latter its template, models and
 * service address before it loads the player. A test then reports game events to the user manager,
 * opens the dialog and reads its rows by display index. That index is not the achievement id: rows
 * are sorted by state first and by file order within a state.
 */
#include "screens/progression/AchievementLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "engine/native/NativePlatform.h"
#include "engine/net/HttpClient.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

constexpr char kPushPath[] = "/gametarnwick/log/update";

// Four achievements: gems for a score, items (kind 9) for combos, a reward of a type the game
// does not know for a puzzle, and gems for invitations.
constexpr const char* kAchievements = R"([
  {"id": 21, "name": "High Scorer", "image": "ach_score.png", "description": "Score 1000.",
   "targets": {"type": 3, "number": 1, "value": 1000}, "rewards": {"type": 1, "kind": 0, "value": 5}},
  {"id": 22, "name": "Chain Four", "image": "ach_combo.png", "description": "Three combos of 4.",
   "targets": {"type": 2, "number": 4, "value": 3}, "rewards": {"type": 2, "kind": 9, "value": 2}},
  {"id": 23, "name": "Puzzler", "image": "ach_puzzle.png", "description": "Finish puzzle 1.",
   "targets": {"type": 7, "number": 1, "value": 1}, "rewards": {"type": 6, "kind": 0, "value": 4}},
  {"id": 24, "name": "Friendly", "image": "ach_invite.png", "description": "Invite 5 friends.",
   "targets": {"type": 8, "number": 1, "value": 5}, "rewards": {"type": 1, "kind": 0, "value": 10}}
])";

// The platform side, writing down the analytics it is sent.
class TrackingPlatform : public NativePlatform {
public:
    void receive(const std::string& message, const Value& params, const PlatformReply&) override {
        if (message == "trackScreen") screens.push_back(params["screenName"].asString());
    }
    std::vector<std::string> screens;
};

struct Exits : AchievementLayerDelegate {
    void achievementLayerDidExit(AchievementLayer* layer) override {
        // The parent is read during the call, so the entry tells whether the layer was still
        // attached when the delegate heard of the exit.
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// The dialog's pictures, the four achievements fed to the model store and the user manager as
// the program does at start-up, and a logged-in player whose uploads go to a loopback service.
class AchievementLayerTest : public DialogFixture {
protected:
    // The order matters: the model file is written before ModelManager is asked for the
    // achievements, and the user manager is configured before loadLocalUser() runs.
    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_achievements.png", {420, 96}}, {"sp_paper.png", {300, 300}},
            {"btn_exit.png", {110, 110}},       {"sp_item_board.png", {200, 200}},
            {"sp_round_gem.png", {270, 88}},    {"sp_gem_shop.png", {84, 80}},
            {"btn_get_on.png", {220, 90}},      {"btn_get_off.png", {220, 90}},
            {"sp_warning.png", {50, 50}},       {"sp_bold.png", {300, 100}},
            {"sp_finish.png", {220, 90}},       {"sp_line_shop.png", {820, 16}},
            {"ach_score.png", {150, 150}},      {"ach_combo.png", {150, 150}},
            {"ach_puzzle.png", {150, 150}},     {"ach_invite.png", {150, 150}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        writeModel("AchievementModel.json", kAchievements);

        NativeBridge::destroyInstance();
        platform_ = std::make_shared<TrackingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        // setAchievementModels() is given one Value, so each model object is turned into a
        // dictionary and all go in as one array, in the order ModelManager gives them.
        ValueArray achievements;
        for (const auto& a : ModelManager::getInstance()->getAchievements()) {
            achievements.push_back(a->createDictionary());
        }
        m.setAchievementModels(Value(std::move(achievements)));
        m.setWebServiceUrl(service_.url(""));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        record().setID("u-3141");
    }
    // service_ is a member and outlives this method, so the HTTP client is destroyed while the
    // service it talks to still exists. platform_ is released only after the bridge that was given
    // it.
    void TearDown() override {
        UserManager::clearManager();
        HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    // An item without an entry counts as 0, so a first gift and a later one can both be checked as
    // a difference.
    int owned(int item) {
        ItemModeData* held = record().getItemModelData(item);
        return held ? held->getValue() : 0;
    }
    // The local smart pointer ends with this call, so the scene keeps the dialog alive and the
    // returned pointer is good only until the dialog is removed. One frame is run before a test
    // reads any cell.
    AchievementLayer* openDialog() {
        auto layer = AchievementLayer::create();
        EXPECT_NE(layer, nullptr);
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        advanceFrames(1);
        return layer.get();
    }
    void press(Node* node) {
        // A failed ASSERT leaves only this helper, so the calling test goes on after a missing
        // node is reported.
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
    }
    // A node of the cell showing display index `idx`; null when either is missing.
    Node* inCell(AchievementLayer* layer, size_t idx, const std::string& name) {
        TableViewCell* cell = layer->getTable()->cellAtIndex(idx);
        return cell ? findByName(name, cell) : nullptr;
    }
    // A missing cell, a missing node and a node that is not a Label all read as "(none)", which
    // lets a table of cases expect an absent text like any other value.
    std::string textIn(AchievementLayer* layer, size_t idx, const std::string& name) {
        auto* label = dynamic_cast<Label*>(inCell(layer, idx, name));
        return label ? label->getString() : "(none)";
    }
    // The names the cells show, top to bottom.
    std::vector<std::string> namesShown(AchievementLayer* layer) {
        std::vector<std::string> names;
        for (size_t i = 0; i < layer->getTable()->getNumberOfCells(); ++i) {
            names.push_back(textIn(layer, i, "name"));
        }
        return names;
    }
    // The faintest picture under `node`, as drawn.
    static int faintest(const Node* node) {
        // Starts from full opacity, so a subtree without sprites gives 255. Sprites drawn at 255,
        // 128 and 200 give 128.
        int least = 255;
        if (auto* sprite = dynamic_cast<const Sprite*>(node)) least = sprite->getDisplayedOpacity();
        for (const auto& child : node->getChildren())
            least = std::min(least, faintest(child.get()));
        return least;
    }
    int pushes() const {
        int n = 0;
        for (const auto& r : service_.requests()) n += r.path == kPushPath;
        return n;
    }

    // Passed to dialogs by address, so it sits in the fixture rather than in openDialog(), where
    // it would end too early.
    Exits exits;
    testsupport::LoopbackWebService service_;
    std::shared_ptr<TrackingPlatform> platform_;
};

TEST_F(AchievementLayerTest, WithNoProgressEveryAchievementWaitsInFileOrder) {
    AchievementLayer* layer = openDialog();
    EXPECT_EQ(platform_->screens, std::vector<std::string>{"AchievementLayer"});
    EXPECT_EQ(findByName("AchievementLayer"), layer);
    EXPECT_EQ(layer->getLocalZOrder(), ModalLayer::kZOrder);
    EXPECT_EQ(namesShown(layer),
              (std::vector<std::string>{"High Scorer", "Chain Four", "Puzzler", "Friendly"}));

    const struct {
        int id;
        const char* progress;
    } rows[] = {{21, "0/1000"}, {22, "0/3"}, {23, "0/1"}, {24, "0/5"}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].id);
        // Cells are named by display index but buttons by achievement id: row 2 is "achievement_2"
        // and holds "get_23".
        EXPECT_EQ(layer->getTable()->cellAtIndex(i)->getName(), "achievement_" + std::to_string(i));
        EXPECT_EQ(textIn(layer, i, "progress"), rows[i].progress);
        EXPECT_TRUE(inCell(layer, i, "progress")->isVisible());
        auto* get =
            dynamic_cast<ImageButton*>(inCell(layer, i, "get_" + std::to_string(rows[i].id)));
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get->getTag(), rows[i].id);
        EXPECT_FALSE(get->isEnabled());
        EXPECT_LT(faintest(get), 255) << "dimmed";
        EXPECT_EQ(inCell(layer, i, "sp_warning"), nullptr);
        EXPECT_EQ(inCell(layer, i, "sp_bold"), nullptr);
    }

    // A disabled button gives nothing, and is not even a click.
    press(inCell(layer, 0, "get_21"));
    advance(0.2);
    EXPECT_EQ(record().getGem(), 0);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 0);
}

TEST_F(AchievementLayerTest, RewardsWaitingComeFirstAndTakenOnesLastEachShownByItsState) {
    UserManager& m = *UserManager::getInstance();
    // Events carry type, number and amount. The score event has number 0 while the target has
    // number 1, and still counts; 1200 passes the target of 1000.
    m.userUpdateChievementData(AchievementModel::kAchievScore, 0, 1200);  // 21: completed
    m.userUpdateChievementData(AchievementModel::kAchievPuzzle, 1, 1);    // 23: completed ...
    // Marks the reward as taken directly in the record, so the dialog first sees this achievement
    // in its final state.
    m.userUpdateAchievement(23, 1, kFinishRewardTaken);                   // ... and taken
    m.userUpdateChievementData(AchievementModel::kAchievInvite, 1, 2);    // 24: 2 of 5
    // 22 has no entry.
    AchievementLayer* layer = openDialog();
    // 21 has a reward waiting and leads, 22 and 24 are both unfinished and keep their file order
    // although only 24 has progress, and 23 goes last because its reward is gone.
    EXPECT_EQ(namesShown(layer),
              (std::vector<std::string>{"High Scorer", "Chain Four", "Friendly", "Puzzler"}));

    // kNone means the cell has no button at all, kDisabled that it has one that cannot be pressed.
    enum Get { kNone, kDisabled, kActive };
    const struct {
        const char* name;
        int id;
        const char* progress;
        // The progress label stays in the cell when hidden, so its text and its visibility are
        // checked apart. The text is not cut at the target: 1200 of 1000 reads "1200/1000".
        bool progressShown;
        const char* amount;
        Get get;
        bool highlighted;  // the warning badge and the bold frame
        bool finished;
    } rows[] = {
        {"completed", 21, "1200/1000", false, "5", kActive, true, false},
        {"no entry", 22, "0/3", true, "2", kDisabled, false, false},
        {"in progress", 24, "2/5", true, "10", kDisabled, false, false},
        {"taken", 23, "1/1", false, "(none)", kNone, false, true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(textIn(layer, i, "progress"), row.progress);
        EXPECT_EQ(inCell(layer, i, "progress")->isVisible(), row.progressShown);
        EXPECT_EQ(textIn(layer, i, "amount"), row.amount);
        auto* get = dynamic_cast<ImageButton*>(inCell(layer, i, "get_" + std::to_string(row.id)));
        EXPECT_EQ(get != nullptr, row.get != kNone);
        EXPECT_EQ(get && get->isEnabled(), row.get == kActive);
        EXPECT_EQ(inCell(layer, i, "sp_warning") != nullptr, row.highlighted);
        EXPECT_EQ(inCell(layer, i, "sp_bold") != nullptr, row.highlighted);
        EXPECT_EQ(inCell(layer, i, "sp_finish") != nullptr, row.finished);
        EXPECT_EQ(inCell(layer, i, "sp_line_shop") != nullptr, i + 1 < std::size(rows))
            << "a separator under every row but the last";
    }
    // An item reward shows the item's picture, a gem reward the gem.
    auto pictureIn = [&](size_t idx) {
        // The picture is found as the first sprite that shares a parent with the amount label.
        // This works only on rows that have an amount, so not on the taken row.
        Node* amount = inCell(layer, idx, "amount");
        for (const auto& child : amount->getParent()->getChildren()) {
            if (auto* sprite = dynamic_cast<Sprite*>(child.get())) return sprite->getSpriteFrame();
        }
        // The cast gives this return the same type as the one in the loop, which a lambda without
        // a stated return type requires.
        return static_cast<SpriteFrame*>(nullptr);
    };
    EXPECT_EQ(pictureIn(0),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("sp_gem_shop.png"));
    EXPECT_EQ(pictureIn(1), SpriteFrameCache::getInstance()->getSpriteFrameByName("gem9.png"));
}

TEST_F(AchievementLayerTest, TakingTheOnlyWaitingRewardFillsTheRecordAndMovesItToTheEnd) {
    const struct {
        const char* name;
        int id;
        const char* title;
        int type, number, amount;  // the game event that completes it
        int gems, items;           // gems and items of kind 9 it gives
        bool taken;
    } rows[] = {
        {"gems", 21, "High Scorer", AchievementModel::kAchievScore, 0, 1500, 5, 0, true},
        {"items", 22, "Chain Four", AchievementModel::kAchievCombo, 4, 3, 0, 2, true},
        {"a reward of an unknown type", 23, "Puzzler", AchievementModel::kAchievPuzzle, 1, 1, 0, 0,
         false},
    };
    // One player through all rows: the rewards taken before stay at the end, in file order.
    UserManager& m = *UserManager::getInstance();
    // The row that cannot be taken has to stay last. It leaves its achievement waiting, so a row
    // after it would find two waiting rewards where the check below demands one.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m.userUpdateChievementData(row.type, row.number, row.amount);
        ASSERT_EQ(m.getAchievementFinishNumber(), 1);
        std::vector<int> posted;
        // Observed after the progress event, so posts caused by that event are not kept. posted is
        // declared first and so outlives the handle whose callback writes to it.
        ObserverHandle watch = NotificationCenter::getInstance()->observe(
            NotificationNames::kChangeUserAchievement,
            [&posted](const Value& count) { posted.push_back(count.asInt()); });
        // Baselines are needed because one player goes through all rows: the second row starts
        // with the 5 gems of the first and must still have 5 at its end.
        const int gemsBefore = record().getGem(), itemsBefore = owned(9);
        const int clicksBefore = soundCount("sfx_clickbutton");
        const int pushesBefore = pushes();
        const size_t requestsBefore = service_.requests().size();
        const std::string savedBefore = m.getUserLocalData();

        AchievementLayer* layer = openDialog();
        const std::string get = "get_" + std::to_string(row.id);
        ASSERT_EQ(layer->getOrderedAchievements().front()->getID(), row.id);
        press(inCell(layer, 0, get));
        advance(0.2);
        EXPECT_EQ(soundCount("sfx_clickbutton"), clicksBefore + 1);
        EXPECT_EQ(record().getGem(), gemsBefore + row.gems);
        EXPECT_EQ(owned(9), itemsBefore + row.items);
        const AchievementModelData* progress = record().getAchievementDataByID(row.id);
        ASSERT_NE(progress, nullptr);
        // For the score row, 1500 must stay 1500, neither reset nor cut to the target of 1000.
        EXPECT_EQ(progress->getStatus(), row.amount) << "the progress is kept";

        const size_t last = layer->getTable()->getNumberOfCells() - 1;
        if (row.taken) {
            EXPECT_EQ(progress->getFinish(), kFinishRewardTaken);
            // Exactly one post is expected, carrying the number of rewards still waiting, here
            // down from 1 to 0.
            EXPECT_EQ(posted, std::vector<int>{0}) << "the badge count went down";
            EXPECT_EQ(layer->getOrderedAchievements().back()->getID(), row.id);
            EXPECT_EQ(textIn(layer, last, "name"), row.title);
            EXPECT_NE(inCell(layer, last, "sp_finish"), nullptr);
            EXPECT_EQ(findByName(get, layer), nullptr);
            EXPECT_EQ(m.getUserLocalData(), m.getUserData()) << "saved";
            // The upload arrives in its own time, so the test waits up to five seconds for one
            // more request of any kind and only then counts uploads.
            EXPECT_TRUE(service_.waitForRequests(requestsBefore + 1, std::chrono::seconds(5)));
            EXPECT_EQ(pushes(), pushesBefore + 1) << "the record went to the web service";
        } else {
            EXPECT_EQ(progress->getFinish(), kFinishCompleted);
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(m.getUserLocalData(), savedBefore) << "nothing saved";
            auto* button = dynamic_cast<ImageButton*>(inCell(layer, 0, get));
            ASSERT_NE(button, nullptr) << "still first, still waiting";
            EXPECT_TRUE(button->isEnabled());
            EXPECT_EQ(textIn(layer, 0, "name"), row.title);
        }
        // The pointer is not used after this, and the next row opens a new dialog that reads the
        // changed record.
        layer->removeFromParent();
        advanceFrames(1);
    }
    // Two of the three rewards could be taken and each gave one upload; the unknown one gave none.
    EXPECT_EQ(pushes(), 2);
}

TEST_F(AchievementLayerTest, TheCloseButtonTellsTheDelegateAndNothingBeneathHearsTheDialog) {
    addScreenBeneath();
    openDialog();
    // A touch near the screen's corner must neither close the dialog nor pass through it.
    tap(Vec2(5, 5));
    drag(Vec2(540, 300), Vec2(540, 1500));
    pressKey(KeyCode::Space);
    advance(0.5);
    EXPECT_NE(findByName("AchievementLayer"), nullptr);
    EXPECT_TRUE(exits.log.empty());
    press(findByName("btn_exit"));
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("AchievementLayer"), nullptr);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    EXPECT_TRUE(heard.empty());

    // The back key leaves the way the exit button does.
    openDialog();
    pressKey(KeyCode::Back);
    advance(0.5);
    // The log is not cleared between the two openings, so the first exit is still in it.
    EXPECT_EQ(exits.log, (std::vector<std::string>{"exit (on stage)", "exit (on stage)"}));
    EXPECT_EQ(findByName("AchievementLayer"), nullptr);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
