/*
 * Drives a real MapLayer in a headless scene and checks what the player would see: open maps and
 * levels, the dotted paths, scrolling, the dialogs behind a tap, the life and gem boards and the
 * friend bubbles. The fixture writes small model files and registers picture sizes, then loads a
 * guest record; a test changes that record first and opens the map afterwards. Time passes only
 * through the fixture's advance calls, so each delay is checked just before and just after it
 * ends. The open layer is held in one shared member that the helpers read, so tests that open
 * several maps remove one before the next.
 */
#include "screens/progression/MapLayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/NotificationNames.h"
#include "engine/native/NativePlatform.h"
#include "engine/notify/NotificationCenter.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/menus/InformationLayer.h"
#include "screens/menus/ItemsLayer.h"
#include "screens/menus/ShopLayer.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/PopupLayer.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

// The platform side answers nothing: the map works without friends.
class QuietPlatform : public NativePlatform {
public:
    void receive(const std::string&, const Value&, const PlatformReply&) override {}
};

constexpr float kPaperWidth = 1000;
constexpr float kMapWidth = 800, kMapHeight = 600;
// Map 2 stands high on the paper, so the paper is taller than the screen.
constexpr float kSecondMapY = 2400;
// 600 + 2400 + 100 = 3100: the top edge of map 2 plus a margin of 100 points. Changing the height
// or position of map 2 in the model below has to be matched here.
constexpr float kInnerHeight = kMapHeight + kSecondMapY + 100;
constexpr float kLevelSide = 100;

// Two maps: levels 1, 2, 3 on the first (1 and 2 100 points apart, 2 and 3 200 points apart),
// 4 and 5 on the second; level 5 is listed but unknown to the store. A guest with lives and
// gems, whose record has only the first map and its first level.
class MapLayerTest : public DialogFixture {
protected:
    // The pictures, model files, font and sound are put in place before any layer exists, because
    // a test builds its map straight after this. The user manager comes last, and its record is
    // changed only once it is loaded.
    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"btn_back.png", {120, 120}},
            {"sp_board_top.png", {300, 100}},
            {"sp_life.png", {80, 80}},
            {"sp_gem.png", {80, 80}},
            {"sp_papermap.png", {kPaperWidth, 900}},
            {"map1.png", {kMapWidth, kMapHeight}},
            {"map1_locked.png", {kMapWidth, kMapHeight}},
            {"map2.png", {kMapWidth, kMapHeight}},
            {"map2_locked.png", {kMapWidth, kMapHeight}},
            {"btn_level_normal.png", {kLevelSide, kLevelSide}},
            {"btn_level_disable.png", {kLevelSide, kLevelSide}},
            {"sp_dot.png", {20, 20}},
            {"sp_checkin.png", {60, 90}},
            {"sp_pop_friend.png", {300, 150}},
            {"sp_map_avatar.png", {110, 110}},
            {"default_placeholder.png", {100, 100}},
            // the level dialog, the ring and the shop
            {"sp_play.png", {200, 80}},
            {"sp_line_shop.png", {820, 16}},
            {"btn_exit.png", {110, 110}},
            {"sp_board_highscore.png", {900, 330}},
            {"sp_num_ranking.png", {56, 56}},
            {"btn_invitefriends_normal.png", {300, 80}},
            {"btn_invitefriends_selected.png", {300, 80}},
            {"btn_buy.png", {260, 110}},
            {"sp_finish.png", {100, 100}},
            {"sp_popup_info.png", {200, 120}},
            {"sp_puzzle_paper.png", {800, 600}},
            {"tab_on.png", {300, 130}},
            {"tab_off.png", {300, 130}},
        };
        // Only the sizes matter to these tests: positions, tap targets and bounding boxes are
        // worked out from them.
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        writeTenItemsAndAShop();
        // Stops at level 4 although the map model below lists level 5. That gap is what lets a
        // test show that a listed level without a store entry gets no button.
        writeModel("CampaignModeModel.json", R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}])");
        // A map's position is its place on the paper, while level positions are measured on the
        // map's own picture. Level 4 at (300, 200) on map 2 at (100, 2400) therefore stands at
        // (400, 2600) on the paper.
        writeModel("MapModel.json", R"([
          {"id": 1, "image": "map1.png", "imageselect": "map1_locked.png", "position": [0, 50],
           "friendPos": [400, 500],
           "levels": [{"level": 1, "position": [100, 100]}, {"level": 2, "position": [200, 100]},
                      {"level": 3, "position": [200, 300]}]},
          {"id": 2, "image": "map2.png", "imageselect": "map2_locked.png", "position": [100, 2400],
           "friendPos": [400, 500],
           "levels": [{"level": 4, "position": [300, 200]}, {"level": 5, "position": [500, 200]}]}
        ])");
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        // The output stream is a temporary, so it is flushed and closed at the end of the
        // statement and the font is complete on disk before a label can ask for it.
        std::ofstream(tempDir() + "/SFUDINENGALT.TTF", std::ios::binary) << in.rdbuf();
        std::ofstream(tempDir() + "/mfx_main_menu.wav") << "RIFF";

        // The bridge and the user manager are singletons that outlive a test. Both are dropped and
        // built anew so that neither a platform nor a record from an earlier test leaks into this
        // one.
        NativeBridge::destroyInstance();
        NativeBridge::getInstance()->setPlatform(std::make_shared<QuietPlatform>());
        UserManager::clearManager();
        UserManager& users = *UserManager::getInstance();
        // The template has to be set before loadLocalUser(), which builds the guest's record from
        // it. Five lives is also the full count that the board test relies on.
        users.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        users.loadLocalUser();
        // Map 1 and level 1 are the least a record needs here: the tests that tap level 1 or mark
        // it finished depend on this entry.
        record().userDataUnlockCampaignLocation(1);
        record().userDataUnlockCampaignMode(1);
    }
    // Undoes SetUp from the top down: the map reference goes first, while the managers still
    // exist, and the base fixture goes last. The frame size is restored because the wide-screen
    // test changes it.
    void TearDown() override {
        map_.reset();
        director().setFrameSize(Size(kScreenWidth, kScreenHeight));
        UserManager::clearManager();
        NativeBridge::destroyInstance();
        DialogFixture::TearDown();
    }

    // Looks the record up afresh on every call, so no reference is kept across clearManager().
    // Valid only after loadLocalUser().
    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    // Builds the layer, puts it in the scene and runs one frame. With -1 no dialog is scheduled. A
    // fatal ASSERT cannot be used in a function that returns a value, so a failed creation is
    // recorded with EXPECT and returned as null for the caller to assert on. The returned pointer
    // is borrowed; map_ keeps the layer alive.
    MapLayer* openMap(int levelToShow = -1) {
        map_ = MapLayer::create(levelToShow);
        EXPECT_NE(map_, nullptr);
        if (!map_) return nullptr;
        scene().addChild(map_);
        advanceFrames(1);
        return map_.get();
    }
    // Entered and scrolled to the bottom.
    MapLayer* openSettledMap() {
        MapLayer* map = openMap();
        // The extra 0.1 second carries the clock past the end of the scroll, so taps made
        // afterwards hit a paper that no longer moves.
        advance(MapLayer::kScrollDelay + MapLayer::kScrollSeconds + 0.1);
        return map;
    }
    template <class T>
    T* dialogOfMap() const {
        // Searches only the direct children of the map and keeps the last match, so of two dialogs
        // of one type the later in the child list is returned. Null means none is open. Needs map_
        // to be set.
        T* found = nullptr;
        for (const auto& child : map_->getChildren()) {
            if (auto* d = dynamic_cast<T*>(child.get())) found = d;
        }
        return found;
    }
    // Returns the dots in child order and in the map picture's own coordinates; the path test
    // compares them one by one, so the order counts.
    static std::vector<Vec2> dotsOn(const Node* mapItem) {
        std::vector<Vec2> dots;
        for (const auto& child : mapItem->getChildren()) {
            if (child->getTag() == MapLayer::kTagDot) dots.push_back(child->getPosition());
        }
        return dots;
    }

    // Counts only the children tagged as avatar frames, adding each comparison as 0 or 1. A bubble
    // that has no avatar holder yet counts as zero.
    static size_t avatarsOn(const Node* bubble) {
        const Node* holder = bubble->getChildByTag(MapLayer::kTagFriendAvatars);
        size_t n = 0;
        if (holder) {
            for (const auto& child : holder->getChildren())
                n += child->getTag() == MapLayer::kTagAvatarFrame;
        }
        return n;
    }

    RefPtr<MapLayer> map_;
};

// The cases share one record and run in growing order, since an unlocked level stays unlocked: the
// third case unlocks level 2 a second time, which must do no harm. It never unlocks map 2 or level
// 4 itself, yet both must be open once the map is shown, because level 3 is the last of map 1.
TEST_F(MapLayerTest, WhatIsOpenFollowsTheRecordAndTheLastLevelOfAMapOpensTheNext) {
    struct Case {
        const char* what;
        std::vector<int> entries;  // record entries besides level 1
        bool secondMapOpen;
        std::vector<int> enabledLevels;
        int markerMap;
        int markerLevel;
    };
    const Case cases[] = {
        {"only the first level", {}, false, {1}, 1, 1},
        {"two levels of the first map", {2}, false, {1, 2}, 1, 2},
        {"the first map's last level", {2, 3}, true, {1, 2, 3, 4}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int level : c.entries) record().userDataUnlockCampaignMode(level);
        MapLayer* map = openMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(findByName("MapLayer"), map);
        EXPECT_TRUE(map->getMapItem(1)->isEnabled());
        EXPECT_EQ(map->getMapItem(2)->isEnabled(), c.secondMapOpen);
        EXPECT_EQ(record().userDataIsUnlockLocation(2), c.secondMapOpen);
        for (int level = 1; level <= 4; ++level) {
            const bool open = std::find(c.enabledLevels.begin(), c.enabledLevels.end(), level) !=
                              c.enabledLevels.end();
            EXPECT_EQ(map->getLevelButton(level)->isEnabled(), open) << "level " << level;
        }
        // The store does not know level 5: the second map's levels stop before it.
        EXPECT_EQ(map->getLevelButton(5), nullptr);
        // The marker stands on top of the last open level of the last open map.
        ASSERT_NE(map->getMarker(), nullptr);
        // The marker is a child of the map picture, like the level buttons, so the two positions
        // below can be compared without conversion.
        EXPECT_EQ(map->getMarker()->getParent(), map->getMapItem(c.markerMap));
        const Vec2 button = map->getLevelButton(c.markerLevel)->getPosition();
        EXPECT_FLOAT_EQ(map->getMarker()->getPositionX(), button.x);
        // It bobs up to 20 points above that.
        EXPECT_GE(map->getMarker()->getPositionY(), button.y + kLevelSide / 2 - 0.01f);
        EXPECT_LE(map->getMarker()->getPositionY(),
                  button.y + kLevelSide / 2 + MapLayer::kMarkerRise);
        // The old layer must leave the scene before the next case, or the lookup by name above
        // could find it instead of the new one.
        map_->removeFromParent();
        map_.reset();
    }
}

TEST_F(MapLayerTest, EveryLevelShowsItsNumberAndOnlyAFinishedOneItsTick) {
    // Level 1 is already in the record from SetUp, so the lookup has an entry to return. Level 2
    // is unlocked but left unfinished, to tell an open level from a finished one.
    record().getCampaignModeByID(1)->setFinish(1);
    record().userDataUnlockCampaignMode(2);
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        MenuItemSprite* button = map->getLevelButton(level);
        ASSERT_NE(button, nullptr);
        // The cast gives null both for a missing child and for one that is not a label, so the
        // next assertion covers both.
        auto* number = dynamic_cast<Label*>(button->getChildByTag(MapLayer::kTagLevelNumber));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(level));
        // Finished level 1 has the tick; open level 2 and the locked ones do not.
        EXPECT_EQ(button->getChildByTag(MapLayer::kTagFinishTick) != nullptr, level == 1);
    }
    // The number stands in the middle of an open button, the tick in its top-right quarter.
    MenuItemSprite* finished = map->getLevelButton(1);
    EXPECT_EQ(finished->getChildByTag(MapLayer::kTagLevelNumber)->getPosition(),
              Vec2(kLevelSide / 2, kLevelSide / 2));
    // The box is in the button's coordinates, where the top-right quarter runs from 50 to 100 on
    // both axes.
    const Rect tick = finished->getChildByTag(MapLayer::kTagFinishTick)->getBoundingBox();
    EXPECT_GE(tick.getMinX(), kLevelSide / 2);
    EXPECT_GE(tick.getMinY(), kLevelSide / 2);
    EXPECT_LE(tick.getMaxX(), kLevelSide + 0.01f);
    EXPECT_LE(tick.getMaxY(), kLevelSide + 0.01f);
}

TEST_F(MapLayerTest, OnlyOpenLevelsOfOpenMapsAnswerATouch) {
    MapLayer* map = openSettledMap();
    ASSERT_NE(map, nullptr);
    // The locked second map and a locked level of the first: nothing opens.
    map->getScrollView()->setContentOffset(map->getScrollView()->minContainerOffset());
    // A corner of the picture, well away from the level button at (300, 200), so this touch tests
    // the map itself.
    tap(map->getMapItem(2)->convertToWorldSpace(Vec2(10, 10)));
    tap(centreOf(map->getLevelButton(4)));
    // Back to the bottom of the paper, where map 1 and its levels are in view.
    map->getScrollView()->setContentOffset(Vec2(0, 0));
    tap(centreOf(map->getLevelButton(2)));
    // One wait serves all three taps: a dialog opened by any of them would be found here.
    advance(0.5);
    EXPECT_EQ(dialogOfMap<InformationLayer>(), nullptr);

    // The same kind of tap on an open level does open a dialog, which shows that the silence above
    // comes from the locks and not from taps that miss.
    tap(centreOf(map->getLevelButton(1)));
    advance(0.5);
    auto* dialog = dialogOfMap<InformationLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLevel(), 1);
    EXPECT_EQ(dialog->getTag(), 1);
    EXPECT_EQ(dialog->getLocalZOrder(), 99);
    EXPECT_EQ(dialog->getModel()->getLocationID(), 1);
}

TEST_F(MapLayerTest, LevelsAreJoinedByADotEveryFortyPointsFromThePreviousLevel) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    // 1 -> 2: 100 points right, two dots; 2 -> 3: 200 points up, five, the last on level 3.
    const std::vector<Vec2> expected = {{140, 100}, {180, 100}, {200, 140}, {200, 180},
                                        {200, 220}, {200, 260}, {200, 300}};
    // Counting restarts at every level. From x = 100 the dots fall at 140 and 180, and a third at
    // 220 would overshoot level 2; the 20 points left over are not carried into the next stretch,
    // whose first dot is at y = 140 and not 120.
    const auto dots = dotsOn(map->getMapItem(1));
    // Fatal, because the loop indexes both lists by the same counter.
    ASSERT_EQ(dots.size(), expected.size());
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_NEAR(dots[i].x, expected[i].x, 0.01f) << i;
        EXPECT_NEAR(dots[i].y, expected[i].y, 0.01f) << i;
    }
    // The second map's only known level has no path to draw.
    EXPECT_TRUE(dotsOn(map->getMapItem(2)).empty());
}

TEST_F(MapLayerTest, ThePaperIsAsTallAsTheLastMapAndScrollsToItsBottomOnEntering) {
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    ScrollView* scroll = map->getScrollView();
    EXPECT_EQ(scroll->getContainer()->getContentSize(), Size(1080, kInnerHeight));
    EXPECT_FALSE(scroll->isBounceable());
    // Map positions are in the design layout, which is as wide as this screen: no shift, and
    // the paper picture's own width plays no part.
    EXPECT_EQ(map->getMapItem(1)->getPosition(), Vec2(0, 50));
    EXPECT_EQ(map->getMapItem(2)->getPosition(), Vec2(100, kSecondMapY));

    // The map opens with the top of the paper in view and must hold still there until the delay is
    // over.
    const Vec2 top = scroll->minContainerOffset();
    EXPECT_EQ(scroll->getContentOffset(), top);
    // Stops 0.05 second short of the delay, which leaves room for the frame openMap() has already
    // run.
    advance(MapLayer::kScrollDelay - 0.05);
    EXPECT_EQ(scroll->getContentOffset(), top);
    advance(0.5);
    // Mid-way, eased: between the ends.
    EXPECT_GT(scroll->getContentOffset().y, top.y);
    EXPECT_LT(scroll->getContentOffset().y, 0);
    // Now about 1.05 seconds past the delay, by which time the scroll must be finished and resting
    // exactly at zero.
    advance(0.6);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
}

TEST_F(MapLayerTest, OnAScreenWiderThanTheDesignTheMapLayoutIsCentred) {
    // Same height, a third wider: 1440 points visible across.
    director().setFrameSize(Size(1440, kScreenHeight));
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getScrollView()->getContainer()->getContentSize(), Size(1440, kInnerHeight));
    // (1440 - 1080) / 2 = 180 points on each side, which puts map 1 at x = 180 and map 2 at x =
    // 280.
    const float shift = (1440 - 1080) / 2;
    EXPECT_EQ(map->getMapItem(1)->getPosition(), Vec2(shift, 50));
    EXPECT_EQ(map->getMapItem(2)->getPosition(), Vec2(100 + shift, kSecondMapY));
    // Level buttons keep their places on their map picture, so they move with it.
    EXPECT_EQ(map->getLevelButton(1)->getPosition(), Vec2(100, 100));
    // Going to world space and back into the container cancels the scroll offset, so the result is
    // a place on the paper whatever part is in view. The centre of level 1 comes out at (180 +
    // 100, 50 + 100) = (280, 150).
    const Vec2 onPaper = map->getScrollView()->getContainer()->convertToNodeSpace(
        map->getLevelButton(1)->convertToWorldSpace(Vec2(kLevelSide / 2, kLevelSide / 2)));
    EXPECT_NEAR(onPaper.x, shift + 100, 0.01f);
    EXPECT_NEAR(onPaper.y, 50 + 100, 0.01f);
}

TEST_F(MapLayerTest,
       ALevelToShowOpensItsDialogAfterOneAndAHalfSecondsAndPastTheLastOneCongratulations) {
    struct Case {
        int levelToShow;
        bool congratulations;
    };
    // Level 4 is listed on map 2 and is not unlocked in the record, yet its dialog opens when
    // asked for. Level 6 lies beyond the last listed level, 5, and gets the congratulations
    // instead.
    for (const Case& c : {Case{4, false}, Case{6, true}}) {
        SCOPED_TRACE(c.levelToShow);
        MapLayer* map = openMap(c.levelToShow);
        ASSERT_NE(map, nullptr);
        // Checks 0.1 second before the delay ends that nothing is open; the 0.2 second step
        // further down then lands 0.1 second after it.
        advance(MapLayer::kInfoDelay - 0.1);
        EXPECT_EQ(dialogOfMap<InformationLayer>(), nullptr);
        EXPECT_EQ(dialogOfMap<PopupLayer>(), nullptr);
        advance(0.2);
        auto* info = dialogOfMap<InformationLayer>();
        auto* popup = dialogOfMap<PopupLayer>();
        if (c.congratulations) {
            EXPECT_EQ(info, nullptr);
            ASSERT_NE(popup, nullptr);
            ASSERT_NE(popup->getTitleLabel(), nullptr);
            EXPECT_EQ(popup->getTitleLabel()->getString(), "Congratulations!");
            EXPECT_EQ(popup->getMessageLabel()->getString(),
                      "Finish all level!\n Waiting for our update on future");
        } else {
            EXPECT_EQ(popup, nullptr);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->getLevel(), 4);
            EXPECT_EQ(info->getModel()->getLocationID(), 2);
        }
        map_->removeFromParent();
        map_.reset();
    }
    // From the home menu: nothing opens.
    MapLayer* map = openMap(-1);
    ASSERT_NE(map, nullptr);
    // Asking the scheduler directly proves that no dialog is pending, without waiting out the
    // delay.
    EXPECT_FALSE(map->isScheduled(MapLayer::kKeyShowLevelInfo));
}

TEST_F(MapLayerTest, PlayNeedsALifeAndTheRingsOkTakesOneAndRaisesTheCurtain) {
    // Without lives Play leads to the shop's lives tab and no ring appears. With three lives it
    // leads to the ring, and after OK the count is 3 - 1 = 2.
    for (int lives : {0, 3}) {
        SCOPED_TRACE(std::to_string(lives) + " lives");
        record().setLife(lives);
        // The life clock starts now, so no life comes back while the test runs.
        record().setLifeTime(static_cast<int32_t>(clock().unixSeconds()));
        MapLayer* map = openSettledMap();
        ASSERT_NE(map, nullptr);
        tap(centreOf(map->getLevelButton(1)));
        advance(0.5);
        // Fatal, because the search for the play button on the next line is made inside this
        // dialog.
        ASSERT_NE(dialogOfMap<InformationLayer>(), nullptr);
        tap(centreOf(findByName(InformationLayer::kNamePlay, dialogOfMap<InformationLayer>())));
        advance(0.5);
        if (lives == 0) {
            auto* shop = dialogOfMap<ShopLayer>();
            ASSERT_NE(shop, nullptr);
            EXPECT_EQ(shop->getShopTab(), kShopTabLives);
            EXPECT_EQ(dialogOfMap<ItemsLayer>(), nullptr);
        } else {
            auto* ring = dialogOfMap<ItemsLayer>();
            ASSERT_NE(ring, nullptr);
            EXPECT_EQ(ring->getTag(), 1);
            // The map is the delegate of both the ring and the curtain, so it is the map that
            // hears of their events and carries the flow from one to the other.
            EXPECT_EQ(ring->getDelegate(), map);
            tap(centreOf(findByName(ItemsLayer::kNameOK, ring)));
            advance(0.5);
            EXPECT_EQ(UserManager::getInstance()->getCurrentLife(), 2);
            auto* curtain = map->getChildByName<TranslateLayer>("TranslateLayer");
            ASSERT_NE(curtain, nullptr);
            EXPECT_EQ(curtain->getDelegate(), map);
        }
        map_->removeFromParent();
        map_.reset();
    }
}

TEST_F(MapLayerTest, TheBoardsFollowTheRecordAndPulse) {
    // Added before the map is opened, so the first check covers what the boards read when built;
    // the later changes cover updates while the map is on show.
    UserManager::getInstance()->increaseGem(1234);
    MapLayer* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getLifeLabel()->getString(), "5");
    EXPECT_EQ(map->getGemLabel()->getString(), "1,234");

    UserManager::getInstance()->decreaseLife(1);
    // No frame has run since the life was taken, so the text must change at once; only the pulse
    // needs time. A full count shows as a bare 5, anything less with the maximum behind it.
    EXPECT_EQ(map->getLifeLabel()->getString(), "4/5");
    // Half a pulse brings the label to its largest scale. The tolerance allows for a frame that
    // does not fall exactly on the peak.
    advance(MapLayer::kPulseHalf);
    EXPECT_NEAR(map->getLifeLabel()->getScale(), MapLayer::kPulseScale, 0.02f);
    // The second half shrinks it again, and the added 0.05 second makes sure that the scale has
    // settled at exactly 1.
    advance(MapLayer::kPulseHalf + 0.05);
    EXPECT_FLOAT_EQ(map->getLifeLabel()->getScale(), 1.0f);

    UserManager::getInstance()->increaseGem(1000);
    EXPECT_EQ(map->getGemLabel()->getString(), "2,234");
}

TEST_F(MapLayerTest, AFriendBubbleShowsTwoFriendsSmallAndUpToFourLarge) {
    MapLayer* map = openSettledMap();
    ASSERT_NE(map, nullptr);
    ImageButton* bubble = map->getFriendButton(1);
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible());
    // Stands in for the ranking answer by posting its notification directly. The list is taken by
    // value and moved into the message, so the caller's own copy survives.
    auto post = [](ValueArray friends) {
        NotificationCenter::getInstance()->postNotification(
            NotificationNames::kGetTopRankingMapFriend,
            Value(ValueDict{{"data", Value(std::move(friends))}, {"level", Value(1)}}));
    };
    // An empty answer must leave the bubble hidden, just as it was before any answer came.
    post({});
    EXPECT_FALSE(bubble->isVisible());

    ValueArray three;
    for (const char* url :
         {"http://127.0.0.1:9/a.png", "http://127.0.0.1:9/b.png", "http://127.0.0.1:9/c.png"}) {
        three.push_back(Value(ValueDict{{"image", Value(url)}}));
    }
    post(three);
    EXPECT_TRUE(bubble->isVisible());
    // The small form shows two of the three friends. Frames are counted, not loaded pictures, so
    // the check need not wait for a download.
    EXPECT_EQ(avatarsOn(bubble), 2u);
    EXPECT_EQ(bubble->getContentSize(), Size(300, 150));

    // A tap switches between the two forms: the large one has room for all three friends and grows
    // from 300 x 150 to 450 x 360, and a second tap brings back the small one.
    tap(centreOf(bubble));
    EXPECT_EQ(avatarsOn(bubble), 3u);
    EXPECT_EQ(bubble->getContentSize(), Size(450, 360));
    tap(centreOf(bubble));
    EXPECT_EQ(avatarsOn(bubble), 2u);
    // The bubble takes the touch: the level beneath does not open.
    advance(0.5);
    EXPECT_EQ(dialogOfMap<InformationLayer>(), nullptr);
}

TEST_F(MapLayerTest, AGrownBubbleNearTheEdgeMovesInToStayOnScreen) {
    // Replaces the fixture's model before the map is built. At x = 1040 a bubble 300 points wide
    // would reach 1190, past the 1080 points of the screen.
    writeModel("MapModel.json", R"([
      {"id": 1, "image": "map1.png", "imageselect": "map1_locked.png", "position": [0, 50],
       "friendPos": [1040, 500], "levels": [{"level": 1, "position": [100, 100]}]}
    ])");
    MapLayer* map = openSettledMap();
    ASSERT_NE(map, nullptr);
    ImageButton* bubble = map->getFriendButton(1);
    ASSERT_NE(bubble, nullptr);
    // Read before any friends arrive, so it is the unadjusted place that later positions are
    // compared with.
    const float home = bubble->getPositionX();
    NotificationCenter::getInstance()->postNotification(
        NotificationNames::kGetTopRankingMapFriend,
        Value(ValueDict{{"data", Value(ValueArray{Value(ValueDict{{"image", Value("x")}})})},
                        {"level", Value(1)}}));
    const float width = director().getVisibleSize().width;
    // Measures the bubble anew on each call, since a tap changes both its size and its position.
    // Half the width is taken to either side because the position is the bubble's centre.
    auto worldSpan = [&] {
        const Size s = bubble->getContentSize();
        Node* parent = bubble->getParent();
        const Vec2 at = bubble->getPosition();
        return std::make_pair(parent->convertToWorldSpace(Vec2(at.x - s.width / 2, 0)).x,
                              parent->convertToWorldSpace(Vec2(at.x + s.width / 2, 0)).x);
    };
    // Each pass checks the current form and then taps to reach the next. To fit into 1080 points
    // the centre may lie no further right than 930 in the small form (half width 150) and 855 in
    // the large one (half width 225).
    for (const char* form : {"small", "large", "small again"}) {
        SCOPED_TRACE(form);
        const auto [left, right] = worldSpan();
        EXPECT_GE(left, 0);
        EXPECT_LE(right, width);
        EXPECT_LT(bubble->getPositionX(), home) << "moved in from the edge";
        tap(centreOf(bubble));
    }
}

}  // namespace
