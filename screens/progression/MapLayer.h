#pragma once
// MapLayer: the campaign screen. Every campaign map stands as a picture on one tall sheet of
// paper that scrolls up and down; each map carries its level buttons joined by dotted paths, a
// bobbing check-in marker stands on the player's last open level, and two boards at the top
// show the lives and gems. Choosing an open level leads through the level dialog and the item
// ring into a campaign round; the back button returns to the home menu.
//
// The screen applies the campaign progression each time it is built: a map whose last level
// has a record entry opens the map with the next id and that map's first level. What is open
// is then read from the record: a map not among the unlocked locations shows its locked picture
// and cannot be touched, a level without a record entry is disabled.
//
// Every level button shows its level id, centred on the picture it currently shows; a level
// whose record entry is finished also carries a small tick on its top-right corner.
//
// Created with the id of the level to show (after a won round: the next level), it opens that
// level's dialog 1.5 s later, or a "Congratulations!" popup when no such level exists (the last
// one is won). -1 shows nothing.
//
// Friend bubbles: one per map, hidden until the friends' results on the map's first level
// arrive; a tap switches between the small form (2 avatars) and the large one (4).
//
// Node names (scripted runs): "btn_back", the map pictures "map_<map id>", the level buttons
// "level_<level id>", the friend bubbles "friends_<first level id>".
//
// Everything it starts ends with it: its timers are keyed schedules and actions, its observers
// Node::observe(). Main loop only.

#include <map>
#include <string>
#include <vector>

#include "data/MapModel.h"
#include "data/PuzzlesModel.h"
#include "engine/base/Value.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"
#include "screens/menus/InformationLayerDelegate.h"
#include "screens/menus/ItemsLayerDelegate.h"
#include "screens/menus/ShopLayerDelegate.h"
#include "widgets/BaseLayer.h"
#include "widgets/PopupLayerDelegate.h"
#include "widgets/TranslateLayerDelegate.h"

class UserDataModel;

class MapLayer : public BaseLayer,
                 public PopupLayerDelegate,
                 public ShopLayerDelegate,
                 public engine::ScrollViewDelegate,
                 public InformationLayerDelegate,
                 public TranslateLayerDelegate,
                 public ItemsLayerDelegate {
public:
    static constexpr int kTagBack = 1;
    // The dots of a path, children of their map picture.
    static constexpr int kTagDot = 7;
    static constexpr int kTagMarker = 8;
    // Inside a friend bubble: the holder of its stretched backdrop and avatar frames.
    static constexpr int kTagFriendAvatars = 9;
    static constexpr int kTagAvatarFrame = 10;
    // Inside a level button: its number and, once finished, its tick.
    static constexpr int kTagLevelNumber = 11;
    static constexpr int kTagFinishTick = 12;
    // Inside a map picture: dots under the level menu, marker and bubble over it.
    static constexpr int kZDots = 1;
    static constexpr int kZLevels = 2;
    static constexpr int kZMarker = 3;
    static constexpr int kZFriends = 4;
    static constexpr float kDotStep = 40;
    static constexpr float kDotScale = 0.6f;
    static constexpr float kInfoDelay = 1.5f;
    static constexpr float kScrollDelay = 0.5f;
    static constexpr float kScrollSeconds = 1.0f;
    static constexpr float kMarkerRise = 20;
    static constexpr float kMarkerHalfPeriod = 1.5f;
    static constexpr float kPulseScale = 1.4f;
    static constexpr float kPulseHalf = 0.25f;
    // The room a friend bubble keeps from the screen's sides.
    static constexpr float kBubbleMargin = 10;
    // The ring's backdrop over the map.
    static constexpr float kRingDim = 200;
    static constexpr int kFullLives = 5;
    static constexpr const char* kKeyShowLevelInfo = "kKeyShowLevelInfo";
    static constexpr const char* kKeyScrollMap = "kKeyScrollMap";
    static constexpr const char* kMusic = "mfx_main_menu.m4a";
    static constexpr const char* kClickSound = "sfx_clickbutton.m4a";
    static constexpr const char* kCongratulationsTitle = "Congratulations!";

    // A new scene holding one new map layer (null layer: an empty scene).
    static engine::RefPtr<engine::Scene> createScene(int levelToShow);
    // Builds the whole map from the model store and the record as they are now, applying the
    // progression first. `levelToShow` <= 0 opens nothing.
    static engine::RefPtr<MapLayer> create(int levelToShow);
    MapLayer();
    ~MapLayer() override;

    // The progression over the store's maps in file order; unlocking is idempotent, so repeating it
    // is harmless. Nothing is saved.
    static void applyProgression(UserDataModel& record);
    // "%d" above 4 lives, else "%d/5".
    static std::string lifeText(int lives);

    void onEnter() override;

    engine::ScrollView* getScrollView() const { return scrollView_.get(); }
    // Null for an id the screen does not show.
    engine::MenuItemSprite* getMapItem(int mapId) const;
    engine::MenuItemSprite* getLevelButton(int levelId) const;
    engine::ImageButton* getFriendButton(int firstLevelId) const;
    // Null when no map is unlocked or its picture is missing.
    engine::Sprite* getMarker() const { return marker_.get(); }
    engine::Label* getLifeLabel() const { return lifeLabel_.get(); }
    engine::Label* getGemLabel() const { return gemLabel_.get(); }
    int getLevelToShow() const { return levelToShow_; }

    // A level button was pressed: its dialog over the screen.
    void onClickPlay(int levelId);
    // The back button: through the curtain to the home menu.
    void onClickItem(int tag);
    // A friend bubble: switches its form.
    void onClickFriend(engine::ImageButton* bubble);
    // Fills the bubble tagged `levelId` with up to 2 (small) or 4 friends of `friends` (an
    // array of results with "image"); nothing for an empty array or an unknown bubble.
    void showRankingType(const engine::Value& friends, int levelId, bool small);
    // Moves a bubble sideways, from where the map file puts it, so all of it is on screen.
    void keepOnScreen(engine::ImageButton* bubble, int levelId);

    // --- answers of what the screen opens
    void informationLayerDidExit(InformationLayer*) override {}
    // With a life: the item ring tagged with the level; without: the shop's lives tab.
    void informationLayerDidOKClick(InformationLayer* layer) override;
    // Takes a life, saves and pushes the record, and starts the ring's level as a campaign
    // round behind the curtain.
    void itemsLayerLayerDidOK(ItemsLayer* layer) override;
    void itemsLayerLayerDidExit(ItemsLayer*) override {}
    void popupLayerDidOKClick(PopupLayer*) override {}
    void popupLayerDidExit(PopupLayer*) override {}
    void scrollViewDidScroll(engine::ScrollView*) override {}

private:
    bool init(int levelToShow);
    void addBoards();
    void addMap();
    // One map picture with its levels, its paths and its bubble; `xShift` moves the design
    // layout's positions onto the inner container, centring that layout on it.
    void addLocation(const MapModel& map, float xShift);
    // The number and, for a finished level, the tick on a button whose look is already set.
    static void decorateLevel(engine::MenuItemSprite& button, int levelId, bool finished);
    void showLevelToShow();
    void scrollIntoPlace();
    void askForFriends();
    void onPushNotificationChangeLife();
    void onPushNotificationChangeGem();
    void onPushNotification(const engine::Value& result);
    void onPushNotificationGetListFriend(const engine::Value& ids);
    void pulse(engine::Label* label, const std::string& text);
    void openShopLives();

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    int levelToShow_ = -1;
    engine::RefPtr<engine::ScrollView> scrollView_;
    engine::RefPtr<engine::Node> container_;
    engine::RefPtr<engine::Label> lifeLabel_;
    engine::RefPtr<engine::Label> gemLabel_;
    engine::RefPtr<engine::Sprite> marker_;
    // The marker prepared on the last unlocked map so far, and where it stands there.
    engine::MenuItemSprite* markerMap_ = nullptr;
    engine::Vec2 markerAt_;
    std::map<int, engine::RefPtr<engine::MenuItemSprite>> mapItems_;
    std::map<int, engine::RefPtr<engine::MenuItemSprite>> levelButtons_;
    std::vector<engine::RefPtr<engine::ImageButton>> friendButtons;
    std::map<std::string, engine::ValueArray> friendLists;
    // Bubbles in their large form, by first level id.
    std::map<int, bool> friendLarge_;
    // Where each bubble stands by the map file, before keepOnScreen moved it.
    std::map<int, float> friendHomeX_;
    // The level being started, kept alive until the curtain has made the round.
    engine::RefPtr<PuzzlesModel> chosen_;
};
