/*
 * Opens the profile dialog on a test stage and checks what its lines show, how they follow notices
 * and bridge answers, and the order in which it closes. The fixture puts a fresh bridge on a
 * recording platform, then loads a fresh guest, and tests that need other data edit the user
 * record before open(). Later changes reach the dialog through the notification centre, the user
 * manager or an answer handed to the platform. The delegate's log and the platform's message
 * counts show what the dialog did outside itself.
 */
#include "screens/menus/ProfileLayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/native/NativePlatform.h"
#include "engine/notify/NotificationCenter.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {

struct Exits : ProfileLayerDelegate {
    void profileLayerLayerDidExit(ProfileLayer* layer) override {
        // The parent is read inside the callback, so the log tells whether the delegate heard of
        // the exit before or after the layer left its parent. Read later, that order would be
        // lost.
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

Value ids(std::initializer_list<const char*> names) {
    ValueArray list;
    for (const char* n : names) list.push_back(Value(n));
    return Value(std::move(list));
}

// A guest with 4 lives, the profile pictures at their shipped sizes and four achievements.
class ProfileLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_titleprofile.png", {380, 90}},
            {"sp_avatar.png", {220, 220}},
            {"sp_line_shop.png", {820, 16}},
            {"btn_exit.png", {110, 110}},
            {"btn_invitefriends_normal.png", {320, 110}},
            {"btn_invitefriends_selected.png", {320, 110}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        // One system font is copied under both names, which gives the labels real glyph sizes. The
        // layout checks below measure those boxes.
        for (const char* font : {"SFUDINENGALT.TTF", "Charcuterie_Block.ttf"}) {
            std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
            std::ofstream(tempDir() + "/" + font, std::ios::binary) << in.rdbuf();
        }
        writeModel("AchievementModel.json",
                   R"([{"id": 1, "name": "a"}, {"id": 2, "name": "b"}, {"id": 3, "name": "c"},
                       {"id": 4, "name": "d"}])");

        // The platform goes in before the user manager loads, so whatever the load sends lands in
        // this test's recording.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        // Four lives is one short of the five at which the life line drops its "/5", so a single
        // increaseLife(1) crosses that limit.
        m.setNewUserTemplate(Value(ValueDict{{"life", Value(4)}, {"dataversion", Value(1)}}));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        // One frame lets work queued by the load run, and the clear then drops its messages. The
        // counts in the tests therefore start at zero.
        advanceFrames(1);
        platform_->messages.clear();
    }
    void TearDown() override {
        // The user manager goes before the bridge, the reverse of SetUp, and the shared platform
        // is let go last.
        UserManager::clearManager();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    RecordingPlatform& platform() { return *platform_; }

    ProfileLayer* open() {
        // The local reference ends with this method, so the scene alone keeps the returned layer
        // alive. A test that looks at the layer after its removal must hold its own RefPtr.
        auto layer = ProfileLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        advance(0.2);
        return layer.get();
    }
    static void post(const char* name, const Value& value = Value()) {
        NotificationCenter::getInstance()->postNotification(name, value);
    }
    void press(const std::string& name) {
        Node* node = findByName(name);
        // A failed ASSERT leaves this helper, not the test that called it; the test runs on
        // without the tap.
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
    }
    static Rect worldBox(const Node* node) {
        const Size s = node->getContentSize();
        // Both corners go through the node's transform, so scaling by the node or its parents is
        // in the box. It assumes no mirroring, which would make the width or height negative.
        const Vec2 lo = node->convertToWorldSpace(Vec2(0, 0));
        const Vec2 hi = node->convertToWorldSpace(Vec2(s.width, s.height));
        return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    }

    Exits exits;

private:
    std::shared_ptr<RecordingPlatform> platform_;
};

TEST_F(ProfileLayerTest, TheLinesReadTheRecordAndStackInsideTheBoard) {
    record().setName("Ana Lumen");
    record().setGem(1234);
    record().userDataUnlockCampaignMode(7);
    // The total of four comes from the model file, not from the record: only three achievements
    // get an entry here, and the fourth still counts in "2/4".
    record().userDataUpdateAchievent(1, 3, kFinishCompleted);
    record().userDataUpdateAchievent(2, 3, kFinishRewardTaken);
    record().userDataUpdateAchievent(3, 1, kFinishInProgress);
    ProfileLayer* profile = open();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getName(), "ProfileLayer");
    EXPECT_EQ(profile->getLocalZOrder(), ModalLayer::kZOrder);

    EXPECT_EQ(profile->getNameLabel()->getString(), "Ana Lumen");
    EXPECT_EQ(profile->getLevelLabel()->getString(), "- Level: 7");
    EXPECT_EQ(profile->getLifeLabel()->getString(), "- Life: 4/5");
    // Until the first countdown notice the label holds this bare text, with no time in it.
    EXPECT_EQ(profile->getNextLifeLabel()->getString(), "Next life");
    EXPECT_EQ(profile->getGemLabel()->getString(), "- Gem: 1234");
    EXPECT_EQ(profile->getAchievementLabel()->getString(), "- Achievement: 2/4")
        << "completed and rewarded count, in progress and untouched do not";
    EXPECT_EQ(profile->getFriendsLabel()->getString(), "- Friend play game: 0  ");
    EXPECT_EQ(platform().count("getFacebookFriendList"), 0u) << "a guest has no friends to ask";

    // Each line under the one before, all of it and the invite button inside the board.
    const Rect board = worldBox(profile->getBoard());
    // The next-life label is left out because it stands beside the life line, not under it.
    const Node* column[] = {profile->getNameLabel(),        profile->getLevelLabel(),
                            profile->getLifeLabel(),        profile->getGemLabel(),
                            profile->getAchievementLabel(), profile->getFriendsLabel(),
                            profile->getInviteButton()};
    for (size_t i = 0; i < std::size(column); ++i) {
        SCOPED_TRACE(i);
        const Rect box = worldBox(column[i]);
        EXPECT_TRUE(board.containsPoint(Vec2(box.getMinX(), box.getMinY())));
        EXPECT_TRUE(board.containsPoint(Vec2(box.getMaxX(), box.getMaxY())));
        // The y axis points up, so a lower line's top edge must not pass the bottom edge of the
        // line before it.
        if (i > 0) {
            EXPECT_LE(box.getMaxY(), worldBox(column[i - 1]).getMinY());
        }
    }
}

TEST_F(ProfileLayerTest, TheLifeLineAndTheNextLifeFollowTheirNotices) {
    ProfileLayer* profile = open();
    ASSERT_NE(profile, nullptr);
    Label* life = profile->getLifeLabel();
    Label* next = profile->getNextLifeLabel();
    // The boxes are measured at each call, so the lambda can be repeated after the life text has
    // changed its width and moved the label.
    auto besideTheLifeLine = [&] {
        EXPECT_FLOAT_EQ(worldBox(next).getMinX(), worldBox(life).getMaxX() + 50);
        EXPECT_FLOAT_EQ(worldBox(next).getMaxY(), worldBox(life).getMaxY());
    };

    // The notice carries seconds already passed out of an hour: 3600 - 754 = 2846, which is 47
    // minutes and 26 seconds.
    post(NotificationNames::kUpdateTimerCountdown, Value(754));
    EXPECT_EQ(life->getString(), "- Life: 4/5");
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->getString(), "(Next life: 47:26)");
    besideTheLifeLine();

    // Full lives: the plain form, and the clock's -100 hides the label.
    UserManager::getInstance()->increaseLife(1);
    post(NotificationNames::kUpdateTimerCountdown, Value(-100));
    EXPECT_EQ(life->getString(), "- Life: 5");
    EXPECT_FALSE(next->isVisible());
    // The position is checked while the label is hidden too, so it stands right as soon as it is
    // shown again.
    besideTheLifeLine();
    UserManager::getInstance()->increaseLife(2);
    // No notice is posted by the test here, so the line has to follow the user manager's own
    // change: 5 + 2 = 7, then 7 - 7 = 0, where the "/5" comes back.
    EXPECT_EQ(life->getString(), "- Life: 7");
    UserManager::getInstance()->decreaseLife(7);
    EXPECT_EQ(life->getString(), "- Life: 0/5");

    // Shown and hidden cases alternate, so each one has to switch the label. The ends of the hour
    // are covered: 1 leaves 59:59 and 3599 leaves 00:01, while 0, a null value and -100 hide it.
    const struct {
        Value countdown;
        bool shown;
        const char* text;
    } cases[] = {
        {Value(1), true, "(Next life: 59:59)"},    {Value(0), false, ""},
        {Value(3599), true, "(Next life: 00:01)"}, {Value(), false, ""},
        {Value(3540), true, "(Next life: 01:00)"}, {Value(-100), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.countdown.asInt());
        post(NotificationNames::kUpdateTimerCountdown, c.countdown);
        EXPECT_EQ(next->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(next->getString(), c.text);
        }
    }
}

TEST_F(ProfileLayerTest, TheFriendsLineWaitsForTheFriendList) {
    // An ID turns the guest into a logged-in player, which is what makes the dialog ask for
    // friends.
    record().setID("u-77");
    ProfileLayer* profile = open();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(platform().count("getFacebookFriendList"), 1u);
    EXPECT_EQ(profile->getFriendsLabel()->getString(), "- Friend play game: 0  ");
    // The notice alone must not change the line, since no list has been loaded yet; the count
    // comes from the loaded friends.
    post(NotificationNames::kGetFriendList, Value(ValueArray{}));
    EXPECT_EQ(profile->getFriendsLabel()->getString(), "- Friend play game: 0  ");

    ASSERT_TRUE(platform().answer("getFacebookFriendList",
                                  Value(ValueDict{{"data", ids({"f1", "f2", "f3"})}})));
    advanceFrames(1);
    EXPECT_EQ(profile->getFriendsLabel()->getString(), "- Friend play game: 3");

    // With the list loaded, a new profile shows it at once and asks for nothing.
    ProfileLayer* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getFriendsLabel()->getString(), "- Friend play game: 3");
    EXPECT_EQ(platform().count("getFacebookFriendList"), 1u);
}

TEST_F(ProfileLayerTest, ExitPopsOutThenAnswersBeforeTheRemoval) {
    ProfileLayer* profile = open();
    ASSERT_NE(profile, nullptr);
    // The dialog removes itself at the end of the exit, and this reference keeps it valid for the
    // last check of its parent.
    RefPtr<ProfileLayer> keep(profile);
    std::vector<Node*> invitedOver;
    auto route = ScreenRoutes::addDialog(DialogRoute::InviteFriend,
                                         [&](Node* parent, int, const ValueDict&) {
                                             invitedOver.push_back(parent);
                                             return parent;
                                         });
    press(ProfileLayer::kNameInvite);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    EXPECT_EQ(invitedOver, std::vector<Node*>{profile}) << "the invitations open over it";
    EXPECT_FALSE(profile->isClosing());

    press(ProfileLayer::kNameExit);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 2);
    // The two waits bracket the end of the pop-out: at 0.1 seconds the board is still visible and
    // nobody has been told, at 0.17 it is over.
    advance(0.1);
    EXPECT_TRUE(exits.log.empty()) << "still popping out";
    EXPECT_GT(profile->getBoard()->getScale(), 0.01f);
    advance(0.07);
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(profile->getParent(), nullptr);
}

}  // namespace
