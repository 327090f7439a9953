/*
 * Drives the home menu through taps, simulated time and direct calls to its delegate methods, with
 * a recording platform standing where the device would be. The fixture rebuilds the user record,
 * the ads manager and the native bridge for each test. A test then sets the record and the ad
 * configuration before it creates the menu, because the menu chooses its dialogs and its board
 * state from them at the start. Results are read back from the menu's children, the board's
 * position, the tutorial step and the messages the platform received.
 */
#include "screens/menus/HomeLayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/native/NativePlatform.h"
#include "engine/notify/NotificationCenter.h"
#include "online/AdsManager.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/menus/ItemsLayer.h"
#include "screens/menus/SettingLayer.h"
#include "screens/menus/ShopLayer.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/ScreenRoutes.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

// The platform side as far as the home menu needs it: it writes down what it is sent and keeps
// the banner set-up's reply channel, so the test answers when it wants.
class BannerPlatform : public NativePlatform {
public:
    // Every message is recorded, but only "setupAds" has its reply and selector kept. Another
    // set-up request would replace the pair, so an answer goes to the latest one.
    void receive(const std::string& message, const Value& params,
                 const PlatformReply& reply) override {
        messages.push_back({message, params});
        if (message != "setupAds") return;
        banner_ = reply;
        selector_ = selectorOf(params);
    }
    // Returns false when no set-up request has arrived, so a test can assert that the menu really
    // asked. The reply is kept after use, which lets one test report a banner and later its
    // failure through the same channel.
    bool answerBanner(Value reply) {
        if (!banner_) return false;
        banner_(selector_, std::move(reply));
        return true;
    }
    // The "visible" of every "SetAdsBannerVisible", in order.
    std::vector<std::string> bannerVisibility() const {
        std::vector<std::string> out;
        for (const auto& [name, params] : messages) {
            // Visibility travels as text, so callers compare with "true" and "false" rather than
            // with booleans.
            if (name == "SetAdsBannerVisible") out.push_back(params["visible"].asString());
        }
        return out;
    }

    std::vector<std::pair<std::string, Value>> messages;

private:
    PlatformReply banner_;
    std::string selector_;
};

// Builds the dictionary the banner handler expects. The flag is text too: success("false") is a
// failed banner, not a missing answer.
Value success(const char* flag) {
    return Value(ValueDict{{"success", Value(flag)}});
}

// The home pictures at their shipped sizes, the ring's and the shop's, a fresh record with five
// lives, and the bridge on a recording platform.
class HomeLayerTest : public DialogFixture {
protected:
    // The board's picture is registered at this size, and the banner test derives its expected
    // positions from the same constants, so the two stay in step.
    static constexpr float kBoardWidth = 1000, kBoardHeight = 700;

    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_main_option.png", {kBoardWidth, kBoardHeight}},
            {"sp_logo.png", {900, 380}},
            {"sp_magic.png", {560, 560}},
            {"sp_char.png", {440, 540}},
            {"btn_round.png", {150, 150}},
            {"sp_star.png", {84, 84}},
            {"sp_warning.png", {64, 64}},
            {"sp_login_board.png", {340, 110}},
            {"sp_login.png", {84, 84}},
            {"sp_pick.png", {120, 120}},
            {"btn_mode1.png", {360, 360}},
            {"btn_exit.png", {120, 120}},
            {"btn_buy.png", {260, 110}},
            {"sp_finish.png", {100, 100}},
            {"sp_popup_info.png", {200, 120}},
            {"sp_puzzle_paper.png", {800, 600}},
            {"tab_on.png", {300, 130}},
            {"tab_off.png", {300, 130}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        // The 140 by 140 size matters to the marked-button test, which expects a mark of 200 by
        // 200 centred at (70, 70).
        for (const char* name :
             {"sp_shop.png", "sp_profile.png", "sp_connect.png", "sp_setting.png", "sp_ranking.png",
              "sp_achivement.png", "sp_help.png", "sp_battle.png", "sp_endless.png",
              "sp_campaign.png", "sp_puzzles.png", "sp_pvp.png"}) {
            registerFrame(name, 140, 140);
        }
        writeTenItemsAndAShop();
        // Ads are off unless a test calls showAds(true), which has to happen before it opens the
        // menu.
        showAds(false);
        std::ofstream(tempDir() + "/mfx_main_menu.wav") << "RIFF";

        // The bridge and the managers are singletons, so what an earlier test left in them has to
        // go before the new platform is attached.
        NativeBridge::destroyInstance();
        AdsManager::clearManager();
        platform_ = std::make_shared<BannerPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& users = *UserManager::getInstance();
        // The template must be set before loadLocalUser, which takes the new record's values from
        // it. The last test relies on the life count of 5.
        users.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        users.loadLocalUser();
    }
    void TearDown() override {
        // This drops only the test's own reference; a menu still on stage is also held by its
        // parent. The base fixture is torn down last, after the managers and the bridge.
        home_.reset();
        UserManager::clearManager();
        AdsManager::clearManager();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    // Rewrites the whole configuration file, so the later of two calls decides.
    void showAds(bool on) {
        writeModel("GameConfig.json", std::string(R"({"showAds": )") + (on ? "true" : "false") +
                                          R"(, "ads_app_android_id": "home-banner"})");
    }
    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    // The record as the home menu reads it when it is built.
    void player(bool loggedIn, int openGame, int tutorial) {
        record().setID(loggedIn ? "player-1" : "");
        record().setOpenGame(openGame);
        record().setTutorial(tutorial);
    }
    // Returns a borrowed pointer that home_ and the scene keep alive. A second call replaces home_
    // but does not take the earlier menu off the scene, so tests that open several remove each one
    // first.
    HomeLayer* openHome() {
        home_ = HomeLayer::create();
        EXPECT_NE(home_, nullptr);
        if (!home_) return nullptr;
        scene().addChild(home_);
        advanceFrames(2);
        return home_.get();
    }
    // A stand-in connect dialog that notes where it was opened.
    [[nodiscard]] ScreenRoutes::Registration connectRoute() {
        // The route lasts as long as the returned registration, so the caller has to keep it in a
        // variable while the menu may open the dialog.
        return ScreenRoutes::addDialog(DialogRoute::Connect,
                                       [this](Node* parent, int z, const ValueDict&) -> Node* {
                                           auto dialog = Layer::create();
                                           dialog->setName("ConnectLayer");
                                           parent->addChild(dialog, z);
                                           connects.push_back({parent, z});
                                           return dialog.get();
                                       });
    }
    // Read as the height of the board's lower edge: 0 when fully open without a banner, negative
    // when most of the board is below the screen.
    float boardBottom() const { return home_->getOptionBoard()->getPositionY(); }
    // Finds the first direct child of the given type and does not look deeper. Null means that no
    // such dialog is open, which some tests assert on purpose.
    template <class T>
    T* childOfHome() const {
        for (const auto& child : home_->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child.get())) return found;
        }
        return nullptr;
    }
    // Matches part of the path, so the folder and the extension do not matter. It needs the null
    // audio device to be the current one, since the count comes from that device's call log.
    int musicCount(const std::string& baseName) const {
        auto* dev = dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
        int n = 0;
        for (auto& c : dev->calls()) {
            if (c.op == "playMusic" && c.path.find(baseName) != std::string::npos) ++n;
        }
        return n;
    }
    BannerPlatform& platform() { return *platform_; }

    struct Opened {
        Node* parent;
        int z;
    };
    std::vector<Opened> connects;
    RefPtr<HomeLayer> home_;
    std::shared_ptr<BannerPlatform> platform_;
};

// The table fixes how the choices exclude each other. Only a guest with openGame 1 gets the
// connect dialog, and the tutorial waits while that dialog is up. A guest's board closes by itself
// only when neither is shown, whereas a logged-in player's closes even under the tutorial, after
// three seconds at openGame 1 and almost at once later.
TEST_F(HomeLayerTest, TheFirstVisitDecidesOnTheConnectDialogTheTutorialAndTheBoardClosing) {
    struct Case {
        const char* what;
        bool loggedIn;
        int openGame, tutorial;
        bool connect, tutorialShown;
        // When the board has closed by itself; < 0: it stays open.
        double closesAfter;
    };
    const Case cases[] = {
        {"a guest's first start", false, 1, 0, true, false, -1},
        {"a guest's first start, tutorial done", false, 1, 1, true, false, -1},
        {"a guest's later start, tutorial not done", false, 2, 0, false, true, -1},
        {"a guest's later start", false, 2, 1, false, false, 0.1},
        {"a player's first start", true, 1, 1, false, false, 3.0},
        {"a player's first start, tutorial not done", true, 1, 0, false, true, 3.0},
        {"a player's later start", true, 5, 1, false, false, 0.1},
    };
    auto route = connectRoute();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the count below belongs to this menu alone.
        connects.clear();
        player(c.loggedIn, c.openGame, c.tutorial);
        home_ = HomeLayer::create();
        HomeLayer* home = home_.get();
        ASSERT_NE(home, nullptr);
        // Looked at before it is on stage, where the quick closing runs at once.
        EXPECT_EQ(home->isScheduled(HomeLayer::kKeyHideOption), c.closesAfter > 0);
        scene().addChild(home_);
        EXPECT_EQ(findByName("HomeLayer"), home);
        ASSERT_EQ(connects.size(), c.connect ? 1u : 0u);
        if (c.connect) {
            EXPECT_EQ(connects[0].parent, home);
            EXPECT_EQ(connects[0].z, 99);
        }
        ASSERT_EQ(home->getTutorialLayer() != nullptr, c.tutorialShown);
        if (c.tutorialShown) {
            EXPECT_EQ(home->getTutorialLayer()->getTutorialStep(), 1);
        }
        // Tutorial mode follows the record, not the overlay: in the first case the mode is on
        // although the connect dialog holds the overlay back.
        EXPECT_EQ(home->getIsTutorialMode(), c.tutorial == 0);
        // The login board only for guests.
        EXPECT_EQ(home->getOptionBoard()->getChildByTag(HomeLayer::kTagLoginBoard) != nullptr,
                  !c.loggedIn);
        // Only the three-second cases are long enough to look at beforehand: after 2.7 seconds the
        // board must still be open.
        if (c.closesAfter > 1) {
            advance(c.closesAfter - 0.3);
            EXPECT_TRUE(home->getIsOptionBoardOpen());
        }
        // Long enough for the slowest closing to finish, and it also shows that the boards marked
        // -1 really stay open.
        advance(4);
        EXPECT_EQ(home->getIsOptionBoardOpen(), c.closesAfter < 0);
        // Without this the next case's search for "HomeLayer" could find the old menu.
        home_->removeFromParent();
        home_.reset();
    }
}

TEST_F(HomeLayerTest, AGuestClosingTheFirstConnectDialogStartsTheTutorial) {
    player(false, 1, 0);
    {
        // The registration ends with this block, so the menu opened after it has no connect dialog
        // to show.
        auto route = connectRoute();
        HomeLayer* home = openHome();
        ASSERT_NE(home, nullptr);
        ASSERT_EQ(connects.size(), 1u);
        EXPECT_EQ(home->getTutorialLayer(), nullptr);
        EXPECT_EQ(musicCount("mfx_main_menu"), 1);

        // The dialog answers as it does when the guest closes it.
        home->connectLayerDidExit(nullptr);
        TutorialLayer* tutorial = home->getTutorialLayer();
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->getParent(), home);
        EXPECT_EQ(tutorial->getLocalZOrder(), HomeLayer::kZTutorial);
        EXPECT_EQ(tutorial->getTutorialStep(), 1);
        // The guest's tutorial keeps the board open, so no closing may be waiting on the schedule.
        EXPECT_FALSE(home->isScheduled(HomeLayer::kKeyHideOption));
        // A second close does not stack a second overlay.
        home->connectLayerDidExit(nullptr);
        EXPECT_EQ(home->getTutorialLayer(), tutorial);
        home_->removeFromParent();
        home_.reset();
    }
    // Until the connect dialog exists, the first start goes on as if the guest had closed it.
    HomeLayer* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->getTutorialLayer(), nullptr);
    EXPECT_EQ(home->getTutorialLayer()->getTutorialStep(), 1);
    EXPECT_FALSE(home->isScheduled(HomeLayer::kKeyHideOption));
}

// The record is a returning guest with the tutorial done, so neither the connect dialog nor the
// overlay lies over the mode button. Without lives the tap must open the shop and no ring; with
// three lives it is the other way round.
TEST_F(HomeLayerTest, TheSingleModeNeedsALifeOrItLeadsToTheShopsLivesTab) {
    for (int lives : {0, 3}) {
        SCOPED_TRACE(std::to_string(lives) + " lives");
        player(false, 2, 1);
        record().setLife(lives);
        HomeLayer* home = openHome();
        ASSERT_NE(home, nullptr);
        // The sound log carries over from the first pass of the loop, so the click is checked as a
        // difference.
        const int clicks = soundCount("sfx_clickbutton");
        tap(centreOf(home->getModeItem(HomeLayer::kModeSingle)));
        advance(0.3);
        EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + 1);
        ShopLayer* shop = childOfHome<ShopLayer>();
        ItemsLayer* ring = childOfHome<ItemsLayer>();
        if (lives == 0) {
            ASSERT_NE(shop, nullptr);
            EXPECT_EQ(shop->getShopTab(), kShopTabLives);
            EXPECT_EQ(shop->getDelegate(), home);
            EXPECT_EQ(shop->getLocalZOrder(), 99);
            EXPECT_EQ(ring, nullptr);
        } else {
            ASSERT_NE(ring, nullptr);
            // The ring carries the chosen game mode as its tag, and the delegate link is how its
            // answers come back to the menu.
            EXPECT_EQ(ring->getTag(), kGameModeSingle);
            EXPECT_EQ(ring->getDelegate(), home);
            EXPECT_EQ(ring->getLocalZOrder(), 99);
            EXPECT_EQ(shop, nullptr);
        }
        home_->removeFromParent();
        home_.reset();
    }
}

TEST_F(HomeLayerTest, TheBoardClosesLowerAndOpensHigherWhileABannerShows) {
    showAds(true);
    player(false, 2, 1);
    HomeLayer* home = openHome();
    ASSERT_NE(home, nullptr);
    // The menu must have sent something by now; otherwise there would be no kept reply for the
    // steps to answer.
    ASSERT_FALSE(platform().messages.empty());
    // Gives the board time to close by itself, since the first step only looks and does nothing.
    advance(0.5);
    // Resting places in the board's own coordinates: about (333.3, 490) for the shop button and
    // (666.7, 70) for the help button.
    const Vec2 shopHome(kBoardWidth / 3, 0.7f * kBoardHeight);
    const Vec2 helpHome(2 * kBoardWidth / 3, 0.1f * kBoardHeight);

    // Each step starts from the state the one before it left, so the steps cannot be reordered or
    // run alone.
    struct Step {
        const char* what;
        std::function<void()> act;
        float bottom;
        bool open, banner;
    };
    // The centre is worked out at each tap because the toggle's place changes with the board.
    auto toggle = [this, home] { tap(centreOf(home->getToggle())); };
    // A banner lifts the board by 170 in either state: closed from 120 - 700 = -580 to 290 - 700 =
    // -410, open from 0 to 170. It moves the board without opening or closing it. A reply that is
    // not a dictionary must leave everything as it was, and the last step shows that the handler
    // works with a null sender.
    const Step steps[] = {
        {"closed by itself", [] {}, 120 - kBoardHeight, false, false},
        {"a banner", [this] { ASSERT_TRUE(platform().answerBanner(success("true"))); },
         290 - kBoardHeight, false, true},
        {"opened over the banner", toggle, 170, true, true},
        {"the banner failed", [this] { ASSERT_TRUE(platform().answerBanner(success("false"))); }, 0,
         true, false},
        {"a reply that is no dictionary",
         [home] { home->onSetupBannerAdsCallback(home, Value("true")); }, 0, true, false},
        {"closed", toggle, 120 - kBoardHeight, false, false},
        {"a banner, straight to the handler",
         [home] { home->onSetupBannerAdsCallback(nullptr, success("true")); }, 290 - kBoardHeight,
         false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Lets the board and its columns come to rest before their positions are read.
        advance(0.6);
        EXPECT_FLOAT_EQ(boardBottom(), s.bottom);
        EXPECT_EQ(home->getIsOptionBoardOpen(), s.open);
        EXPECT_EQ(home->getIsBannerShown(), s.banner);
        EXPECT_EQ(home->getIsBoardRaised(), s.banner);
        // Closed, the columns leave the board sideways by half its width.
        const float out = s.open ? 0 : kBoardWidth / 2;
        // With the board closed, the shop button stands at 333.3 - 500 = -166.7 and the help
        // button at 666.7 + 500 = 1166.7, past opposite edges of the 1000 wide board. The heights
        // do not change.
        const Vec2 shop = home->getOptionButton(HomeLayer::kOptionShop)->getPosition();
        const Vec2 help = home->getOptionButton(HomeLayer::kOptionHelp)->getPosition();
        EXPECT_NEAR(shop.x, shopHome.x - out, 0.01f);
        EXPECT_NEAR(shop.y, shopHome.y, 0.01f);
        EXPECT_NEAR(help.x, helpHome.x + out, 0.01f);
        EXPECT_NEAR(help.y, helpHome.y, 0.01f);
    }
    // Just the two taps on the toggle click; moves caused by a banner reply are silent.
    EXPECT_EQ(soundCount("sfx_clickbutton"), 2);
}

TEST_F(HomeLayerTest, AnOptionButtonStaysMarkedUntilItsDialogAnswersAndTheBannerHidesMeanwhile) {
    showAds(true);
    player(false, 2, 1);
    HomeLayer* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(platform().answerBanner(success("true")));
    advance(0.5);
    // The board has closed by itself, so it is opened again to bring the option buttons within
    // reach.
    tap(centreOf(home->getToggle()));
    advance(0.6);

    ImageButton* settings = home->getOptionButton(HomeLayer::kOptionSettings);
    tap(centreOf(settings));
    advance(0.3);
    auto* dialog = childOfHome<SettingLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getDelegate(), home);
    EXPECT_EQ(dialog->getLocalZOrder(), 99);
    // Walks over all the buttons, so a mark or a disabled state on the wrong one fails as well.
    for (int tag = 0; tag < HomeLayer::kOptionCount; ++tag) {
        SCOPED_TRACE("button " + std::to_string(tag));
        ImageButton* button = home->getOptionButton(tag);
        Node* pick = button->getChildByTag(HomeLayer::kTagPick);
        EXPECT_EQ(button->isEnabled(), tag != HomeLayer::kOptionSettings);
        ASSERT_EQ(pick != nullptr, tag == HomeLayer::kOptionSettings);
        if (pick) {
            // The mark is stretched from its 120 by 120 picture to the button's 140 plus 60, which
            // leaves a margin of 30 on each side.
            EXPECT_EQ(pick->getContentSize(), Size(140 + 60, 140 + 60));
            EXPECT_EQ(pick->getPosition(), Vec2(70, 70));
        }
    }
    // Exactly one entry: the banner's arrival sends no visibility message of its own, only the
    // opened dialog does.
    EXPECT_EQ(platform().bannerVisibility(), std::vector<std::string>{"false"});

    // The closing answer is given by hand. It must free the button, remove its mark and bring the
    // banner back.
    home->settingLayerDidExit(dialog);
    for (int tag = 0; tag < HomeLayer::kOptionCount; ++tag) {
        EXPECT_TRUE(home->getOptionButton(tag)->isEnabled()) << tag;
        EXPECT_EQ(home->getOptionButton(tag)->getChildByTag(HomeLayer::kTagPick), nullptr) << tag;
    }
    EXPECT_EQ(platform().bannerVisibility(), (std::vector<std::string>{"false", "true"}));
}

TEST_F(HomeLayerTest, ConnectingTurnsTheConnectButtonIntoTheProfileButton) {
    player(false, 2, 1);
    auto route = connectRoute();
    HomeLayer* home = openHome();
    ASSERT_NE(home, nullptr);
    advance(0.5);
    tap(centreOf(home->getToggle()));
    advance(0.6);
    ImageButton* connect = home->getOptionButton(HomeLayer::kOptionProfile);
    EXPECT_EQ(connect->getName(), "sp_connect");
    tap(centreOf(connect));
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_FALSE(connect->isEnabled());

    // Connecting is reported before the dialog closes, so the menu has to swap the button while it
    // is still in use.
    home->connectLayerDidConnected(nullptr);
    EXPECT_EQ(home->getOptionBoard()->getChildByTag(HomeLayer::kTagLoginBoard), nullptr);
    // The button is fetched again because the swap puts a new one in the slot; the old pointer
    // must not be used from here on.
    ImageButton* profile = home->getOptionButton(HomeLayer::kOptionProfile);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getName(), "sp_profile");
    EXPECT_EQ(profile->getParent(), home->getOptionBoard());
    EXPECT_EQ(findByName("sp_connect"), nullptr);
    // Still the one in use until the dialog's closing answer.
    EXPECT_FALSE(profile->isEnabled());
    EXPECT_NE(profile->getChildByTag(HomeLayer::kTagPick), nullptr);
    home->connectLayerDidExit(nullptr);
    EXPECT_TRUE(profile->isEnabled());
    EXPECT_EQ(profile->getChildByTag(HomeLayer::kTagPick), nullptr);
}

TEST_F(HomeLayerTest, TheWarningBadgesGoWhenNoAchievementWaitsForItsReward) {
    UserManager& users = *UserManager::getInstance();
    users.setAchievementModels(Value(ValueArray{Value(ValueDict{
        {"id", Value(1)},
        {"targets",
         Value(ValueDict{{"type", Value(2)}, {"number", Value(4)}, {"value", Value(1)}})},
    })}));
    // Completing the achievement has to come before the menu is created, which puts up its badges
    // from this count.
    users.userUpdateAchievement(1, 1, kFinishCompleted);
    ASSERT_EQ(users.getAchievementFinishNumber(), 1);
    player(true, 2, 1);
    HomeLayer* home = openHome();
    ASSERT_NE(home, nullptr);
    ImageButton* achievements = home->getOptionButton(HomeLayer::kOptionAchievements);
    // Looks both badges up afresh on each call, so the same check serves before and after every
    // notification.
    auto badges = [&] {
        return std::pair(achievements->getChildByTag(HomeLayer::kTagAchievementBadge) != nullptr,
                         home->getToggle()->getChildByTag(HomeLayer::kTagToggleBadge) != nullptr);
    };
    EXPECT_EQ(badges(), std::pair(true, true));
    auto* center = NotificationCenter::getInstance();
    // The notification carries the number still waiting. At 2 the badges stay; at 0 both go,
    // although the record itself was not touched, so the menu goes by the posted number.
    center->postNotification(NotificationNames::kChangeUserAchievement, Value(2));
    EXPECT_EQ(badges(), std::pair(true, true));
    center->postNotification(NotificationNames::kChangeUserAchievement, Value(0));
    EXPECT_EQ(badges(), std::pair(false, false));
}

TEST_F(HomeLayerTest, TutorialStepOneOpensTheRingAndStepTwoExplainsIt) {
    player(false, 2, 0);
    HomeLayer* home = openHome();
    ASSERT_NE(home, nullptr);
    TutorialLayer* tutorial = home->getTutorialLayer();
    ASSERT_NE(tutorial, nullptr);
    // The button is searched inside the overlay, not in the menu under it. A failed assertion here
    // leaves only the lambda, so the ring is checked again after each call.
    auto pressStepOne = [&] {
        advance(0.6);  // the overlay takes gestures half a second after a step shows
        Node* button = findByName("btn_mode", tutorial);
        ASSERT_NE(button, nullptr);
        tap(centreOf(button));
        advance(0.3);
    };

    pressStepOne();
    ItemsLayer* ring = childOfHome<ItemsLayer>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getLocalZOrder(), HomeLayer::kZTutorial);
    EXPECT_EQ(ring->getTag(), kGameModeSingle);
    EXPECT_EQ(ring->getDelegate(), home);
    // The ring is already in place but still fully transparent while the second step is up.
    EXPECT_EQ(ring->getOpacity(), 0);
    EXPECT_EQ(tutorial->getTutorialStep(), 2);

    // Leaving the ring sends the tutorial back to its first step.
    tap(centreOf(findByName("btn_exit", ring)));
    // Leaves time for the ring to go, so that the search below can expect none.
    advance(0.5);
    EXPECT_EQ(childOfHome<ItemsLayer>(), nullptr);
    EXPECT_EQ(tutorial->getTutorialStep(), 1);

    // Its OK plays the tutorial's round without taking a life.
    pressStepOne();
    ring = childOfHome<ItemsLayer>();
    ASSERT_NE(ring, nullptr);
    tap(centreOf(findByName("sp_ok", ring)));
    advance(0.5);
    auto* curtain = childOfHome<TranslateLayer>();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getDelegate(), home);
    EXPECT_EQ(curtain->getLocalZOrder(), 100);
    // Still the template's five lives; a round started outside the tutorial is not covered here.
    EXPECT_EQ(record().getLife(), 5);
    // Behind the curtain the home scene gives way to the play scene.
    Scene* homeScene = &scene();
    // From here on only the scene keeps the menu alive, so its removal can be seen. The old
    // scene's pointer is kept just for comparison and must not be followed after the change.
    home_.reset();
    // Covers the curtain's run and the change of scene behind it.
    advance(2.5);
    EXPECT_NE(&scene(), homeScene);
    EXPECT_EQ(findByName("HomeLayer"), nullptr);
}

}  // namespace
