// The campaign map's building: the backdrop and boards, the scrolling paper with its map
// pictures, level buttons, dotted paths and check-in marker, and the progression it applies.

#include "screens/progression/MapLayer.h"

#include <cmath>
#include <cstdio>

#include "data/GameUtils.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "data/UserDataModel.h"
#include "engine/actions/Actions.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/Menu.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {

// Builds the scrolling campaign map once, from the model store and the player's record.
// Construction registers the observers, then init stores the visible area, places the backdrop,
// back button and boards, and hands over to addMap. addMap sizes the paper, applies the
// progression and has addLocation turn a map into a picture with buttons, dots and a hidden friend
// bubble. While doing so, addLocation overwrites the marker's place, so the marker itself is
// created after the last map is done. The button and bubble collections filled here are what the
// scrolling, dialog and friend code later looks things up in by level id.
constexpr const char* kFont = "Charcuterie_Block_Bold.ttf";
constexpr float kFontSize = 54;
constexpr float kLevelFontSize = 40;
constexpr int kLevelOutline = 5;
constexpr Color4B kLevelOutlineColor(60, 25, 5, 255);
constexpr const char* kFinishPicture = "sp_finish.png";
// The tick's size as a part of the button's side.
constexpr float kFinishSide = 0.4f;
// Room above the last map picture on the paper.
constexpr float kTopMargin = 100;

// Centres of the dots from `from` towards `to`: one every step, the first a step from `from`,
// as many as whole steps fit into the distance.
std::vector<Vec2> dotsBetween(Vec2 from, Vec2 to, float step) {
    // With a step of 40, two points 100 apart give floor(2.5) = 2 dots, at 40 and 80 from the
    // start. At exactly 80 apart the second dot lands on the end point itself.
    const Vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    std::vector<Vec2> dots;
    // Two equal points have no direction, and dividing by their zero length below would give
    // useless coordinates, so they get no dots.
    if (!(length > 0)) return dots;
    const int count = static_cast<int>(std::floor(length / step));
    const Vec2 unit(d.x / length, d.y / length);
    for (int i = 1; i <= count; ++i) dots.push_back(from + unit * (step * static_cast<float>(i)));
    return dots;
}

RefPtr<Sprite> scaled(const std::string& picture, float scale) {
    // A picture that could not be made is passed on as null; callers have to check the result or
    // hand it to something that accepts null.
    auto sprite = pictures::sprite(picture);
    if (sprite) sprite->setScale(scale);
    return sprite;
}

}  // namespace

RefPtr<Scene> MapLayer::createScene(int levelToShow) {
    auto scene = Scene::create();
    if (auto layer = create(levelToShow)) scene->addChild(layer);
    return scene;
}

RefPtr<MapLayer> MapLayer::create(int levelToShow) {
    auto layer = makeRef<MapLayer>();
    // A failed init drops the half-built layer here, since the local reference is its owner.
    if (!layer->init(levelToShow)) return nullptr;
    return layer;
}

MapLayer::MapLayer() {
    // The observers are registered before init has built the boards, and the labels they update
    // may also stay null when a picture is missing. The handlers therefore have to cope with null
    // labels.
    setName("MapLayer");
    observe(NotificationNames::kChangeUserLife,
            [this](const Value&) { onPushNotificationChangeLife(); });
    observe(NotificationNames::kChangeUserGem,
            [this](const Value&) { onPushNotificationChangeGem(); });
    observe(NotificationNames::kGetTopRankingMapFriend,
            [this](const Value& result) { onPushNotification(result); });
    observe(NotificationNames::kGetFriendList,
            [this](const Value& ids) { onPushNotificationGetListFriend(ids); });
}

MapLayer::~MapLayer() {
    TextureCache::getInstance()->removeUnusedTextures();
}

std::string MapLayer::lifeText(int lives) {
    char text[32];
    // Five lives give "5" and seven give "7", while four give "4/5" and none gives "0/5": the
    // total is shown just while lives are below full.
    if (lives > kFullLives - 1) {
        std::snprintf(text, sizeof text, "%d", lives);
    } else {
        std::snprintf(text, sizeof text, "%d/%d", lives, kFullLives);
    }
    return text;
}

void MapLayer::applyProgression(UserDataModel& record) {
    ModelManager* models = ModelManager::getInstance();
    for (const auto& map : models->getMaps()) {
        const auto& levels = map->getLevels();
        // The test asks whether the last level has an entry at all, not whether that entry is
        // finished. A map without levels has no last level to ask about, so it opens nothing.
        if (levels.empty() || !record.getCampaignModeByID(levels.back().level)) continue;
        // The successor is found by id, not by its place in the list. After the highest id, or at
        // a gap in the ids, there is none and the record is left as it is.
        auto next = models->getMapModelByID(map->getID() + 1);
        if (!next) continue;
        record.userDataUnlockCampaignLocation(next->getID());
        // A following map without levels still has its location unlocked; there is just no first
        // level to open with it.
        if (!next->getLevels().empty()) {
            record.userDataUnlockCampaignMode(next->getLevels().front().level);
        }
    }
}

bool MapLayer::init(int levelToShow) {
    BaseLayer::init();
    // The level to show and the visible area are stored first, because addBoards and addMap below
    // take their sizes and offsets from these fields.
    levelToShow_ = levelToShow;
    Director* d = Director::getInstance();
    visibleSize_ = d->getVisibleSize();
    visibleOrigin_ = d->getVisibleOrigin();
    setContentSize(visibleSize_);

    // The layer's children are stacked by their order numbers: backdrop 0, scrolling paper 1,
    // boards 2, back button 3. The paper thus slides beneath the boards and the button.
    if (auto bg = pictures::panel("bg_home.png")) {
        bg->setContentSize(visibleSize_);
        bg->setAnchorPoint(Vec2(0.5f, 0.5f));
        bg->setPosition(visibleOrigin_ + Vec2(visibleSize_.width / 2, visibleSize_.height / 2));
        addChild(bg, 0);
    }
    if (auto back = pictures::button("btn_back.png")) {
        back->setTag(kTagBack);
        back->setName("btn_back");
        // The button hangs by its top right corner, 30 units in from the top and right edges of
        // the visible area.
        back->setAnchorPoint(Vec2(1, 1));
        back->setPosition(visibleOrigin_ + Vec2(visibleSize_.width - 30, visibleSize_.height - 30));
        back->addTouchEventListener([this](ImageButton* b, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickItem(b->getTag());
        });
        addChild(back, 3);
    }
    addBoards();
    addMap();

    // Zero and negative ids schedule nothing. The delay of 1.5 s equals the scroll's own delay
    // plus its duration, 0.5 + 1.0, which leaves time for the paper to reach the level before the
    // dialog covers it.
    if (levelToShow_ > 0) {
        scheduleOnce([this](float) { showLevelToShow(); }, kInfoDelay, kKeyShowLevelInfo);
    }
    return true;
}

void MapLayer::addBoards() {
    UserManager* users = UserManager::getInstance();
    const float h = visibleSize_.height;
    // Places one board by its top left corner and returns the text label on it. The result is null
    // when the board picture or the label cannot be made; a missing icon merely leaves the board
    // without one.
    auto addBoard = [&](float left, const char* icon, const std::string& text) -> RefPtr<Label> {
        auto board = pictures::sprite("sp_board_top.png");
        if (!board) return nullptr;
        board->setAnchorPoint(Vec2(0, 1));
        board->setPosition(visibleOrigin_ + Vec2(left, h - 60));
        addChild(board, 2);
        const Size size = board->getContentSize();
        if (auto sprite = pictures::sprite(icon)) {
            // The icon is centred on the board's left edge, so half of it sticks out to the left.
            // The 100 units between the two boards leave room for that.
            sprite->setPosition(0, size.height / 2);
            board->addChild(sprite, 1);
        }
        auto label = Label::createWithTTF(text, kFont, kFontSize);
        if (label) {
            label->setPosition(size.width / 2, size.height / 2);
            board->addChild(label, 2);
        }
        return label;
    };
    lifeLabel_ = addBoard(70, "sp_life.png", lifeText(users->getCurrentLife()));
    // The gem board starts 100 units after the end of the life board: with a board picture 250
    // wide that is 70 + 100 + 250 = 420.
    float gemLeft = 70 + 100;
    if (auto frame = pictures::frame("sp_board_top.png")) {
        gemLeft += frame->getOriginalSize().width;
    }
    gemLabel_ =
        addBoard(gemLeft, "sp_gem.png", GameUtils::formatThousandSeparator(users->getCurrentGem()));
}

void MapLayer::addMap() {
    ModelManager* models = ModelManager::getInstance();
    const auto& maps = models->getMaps();

    // The paper reaches 100 units above the top of the last map in the list: a picture 500 high
    // standing at y 2000 gives 2600. The other maps are not measured, so the map file has to list
    // the topmost map last. Without maps the paper is just the margin.
    float innerHeight = kTopMargin;
    if (!maps.empty()) {
        const MapModel& last = *maps.back();
        float pictureHeight = 0;
        if (auto frame = pictures::frame(last.getImage())) {
            pictureHeight = frame->getOriginalSize().height;
        }
        innerHeight = pictureHeight + last.getPos().y + kTopMargin;
    }
    const float innerWidth = visibleSize_.width;

    // The container is sized before the scroll view is made around it, because the offset set
    // below depends on how far the paper is taller than the view.
    container_ = Node::create();
    container_->setContentSize(Size(innerWidth, innerHeight));
    scrollView_ = ScrollView::create(visibleSize_, container_);
    scrollView_->setDirection(ScrollViewDirection::Vertical);
    scrollView_->setBounceable(false);
    scrollView_->setDelegate(this);
    scrollView_->setPosition(visibleOrigin_);
    addChild(scrollView_, 1);
    // The screen opens on the top of the paper and eases down once entered.
    scrollView_->setContentOffset(scrollView_->minContainerOffset());

    if (auto paper = pictures::panel("sp_papermap.png")) {
        paper->setContentSize(Size(innerWidth, innerHeight));
        paper->setAnchorPoint(Vec2(0.5f, 0.5f));
        paper->setPosition(innerWidth / 2, innerHeight / 2);
        container_->addChild(paper, 0);
    }

    UserDataModel& record = *UserManager::getInstance()->getUserDataModel();
    // This has to run before the addLocation calls, which read the unlocked locations and level
    // entries to decide what is enabled. Run later, a newly opened map would still be shown
    // locked.
    applyProgression(record);

    auto mapMenu = Menu::create();
    // With the menu at the container's origin, a map picture's position is also its position on
    // the paper; scrollIntoPlace relies on this.
    mapMenu->setPosition(Vec2(0, 0));
    container_->addChild(mapMenu, 1);
    // Map positions are laid out on a paper as wide as the design layout (the paper picture is
    // only a small stretchable tile); that layout is centred on the inner container.
    const float layoutWidth = Director::getInstance()->getDesignResolutionSize().width;
    // A container 1200 wide and a layout 1080 wide shift the maps by 60. On a narrower container
    // the shift is negative and both sides lose the same amount.
    const float xShift = (innerWidth - layoutWidth) / 2;
    for (const auto& map : maps) addLocation(*map, xShift);
    // The items come out of an ordered map, so they are added by rising map id, whatever their
    // order in the store.
    for (const auto& [id, item] : mapItems_) mapMenu->addChild(item);

    // No unlocked map with a picture means no place was prepared, and the marker stays null.
    if (markerMap_) {
        marker_ = pictures::sprite("sp_checkin.png");
        if (marker_) {
            marker_->setTag(kTagMarker);
            // The anchor at the middle of the lower edge puts the marker's foot on the prepared
            // point.
            marker_->setAnchorPoint(Vec2(0.5f, 0));
            marker_->setPosition(markerAt_);
            // The two moves are relative and cancel out: 20 up in 1.5 s, 20 down in 1.5 s. The
            // marker is back at its point every 3 s and does not drift.
            marker_->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(kMarkerHalfPeriod, Vec2(0, kMarkerRise)),
                                  MoveBy::create(kMarkerHalfPeriod, Vec2(0, -kMarkerRise))})));
            markerMap_->addChild(marker_, kZMarker);
        }
    }
}

void MapLayer::addLocation(const MapModel& map, float xShift) {
    ModelManager* models = ModelManager::getInstance();
    const UserDataModel& record = *UserManager::getInstance()->getUserDataModel();
    // The three pictures are the normal, the pressed and the disabled look. The first is loaded
    // twice because a sprite is a node and can have just one parent place.
    auto item =
        MenuItemSprite::create(pictures::sprite(map.getImage()), pictures::sprite(map.getImage()),
                               pictures::sprite(map.getImageSelect()));
    // A map without its picture is left out with its levels and bubble. Its level ids then have no
    // button, and getLevelButton gives null for them.
    if (!item) {
        std::fprintf(stderr, "tarnwick: map %d has no picture \"%s\"\n", map.getID(),
                     map.getImage().c_str());
        return;
    }
    item->setName("map_" + std::to_string(map.getID()));
    item->setAnchorPoint(Vec2(0, 0));
    item->setPosition(Vec2(map.getPos().x + xShift, map.getPos().y));
    // This reference also keeps the item alive until addMap puts it into the menu, and it backs
    // the raw markerMap_ pointer.
    mapItems_[map.getID()] = item;

    const auto& levels = map.getLevels();
    if (!levels.empty()) {
        const int firstLevel = levels.front().level;
        if (auto bubble = pictures::button("sp_pop_friend.png")) {
            // The first level's id as tag is the key of the whole friend flow: requests are sent
            // with it, results are matched to it and the stored lists are filed under it.
            bubble->setTag(firstLevel);
            bubble->setName("friends_" + std::to_string(firstLevel));
            bubble->setSwallowTouches(true);
            bubble->setAnchorPoint(Vec2(0.5f, 0));
            bubble->setPosition(map.getFriendPos());
            // The bubble stays hidden until showRankingType has friends to put into it.
            bubble->setVisible(false);
            bubble->addTouchEventListener([this](ImageButton* b, TouchEventType type) {
                if (type == TouchEventType::Ended) onClickFriend(b);
            });
            item->addChild(bubble, kZFriends);
            friendButtons.push_back(bubble);
        }
    }

    const bool unlocked = record.userDataIsUnlockLocation(map.getID());
    bool markerHere = false;
    // An unlocked map is a candidate for the marker; a later one in the list takes the marker over
    // from it. A locked map is disabled, which switches it to its third picture.
    if (unlocked) {
        markerHere = true;
    } else {
        item->setEnabled(false);
    }

    auto levelMenu = Menu::create();
    // The menu sits at the picture's origin, so button positions and dot positions share the
    // picture's coordinates although their parents differ.
    levelMenu->setPosition(Vec2(0, 0));
    item->addChild(levelMenu, kZLevels);
    const MenuItemSprite* previous = nullptr;
    for (const MapModel::Level& entry : levels) {
        auto model = models->getCampaignModel(entry.level);
        // A level missing from the store ends this map's row: the levels after it get no button
        // either, so the path never leaps over a gap.
        if (!model) break;
        model->setLocationID(map.getID());
        const int levelId = entry.level;
        // The pressed look is the normal picture at 1.2 and the disabled look a different picture
        // at 0.6. The callback captures the id by value, as it runs long after this loop.
        auto button = MenuItemSprite::create(pictures::sprite("btn_level_normal.png"),
                                             scaled("btn_level_normal.png", 1.2f),
                                             scaled("btn_level_disable.png", 0.6f),
                                             [this, levelId](MenuItem*) { onClickPlay(levelId); });
        if (!button) break;
        button->setTag(levelId);
        button->setName("level_" + std::to_string(levelId));
        button->setAnchorPoint(Vec2(0.5f, 0.5f));
        button->setPosition(entry.position);
        levelMenu->addChild(button);
        levelButtons_[levelId] = button;

        const PuzzleModeData* entryData = record.getCampaignModeByID(levelId);
        if (entryData) {
            // Each open level overwrites the place, so the last open one in the list wins. The
            // point is the middle of the button's upper edge: a button centred at y 300 and 90
            // high gives 345.
            if (markerHere) {
                markerMap_ = item.get();
                markerAt_ = entry.position + Vec2(0, button->getContentSize().height / 2);
            }
        } else {
            button->setEnabled(false);
        }
        // This must follow the setEnabled call above, because decorateLevel measures the picture
        // that goes with the button's current state.
        decorateLevel(*button, levelId, entryData && entryData->getFinish() != 0);
        // The first button of a map has no predecessor, so paths join levels within one map and do
        // not run from map to map.
        if (previous) {
            for (Vec2 at : dotsBetween(previous->getPosition(), entry.position, kDotStep)) {
                if (auto dot = scaled("sp_dot.png", kDotScale)) {
                    dot->setTag(kTagDot);
                    dot->setPosition(at);
                    item->addChild(dot, kZDots);
                }
            }
        }
        previous = button.get();
    }
    // An open map whose levels are all still closed keeps the marker at its picture's corner.
    if (markerHere && markerMap_ != item.get()) {
        markerMap_ = item.get();
        markerAt_ = Vec2(0, 0);
    }
}

void MapLayer::decorateLevel(MenuItemSprite& button, int levelId, bool finished) {
    // The disabled picture is smaller and sits on the item's lower-left corner: the number
    // follows the picture actually shown.
    const Node* look = button.isEnabled() || !button.getDisabledImage() ? button.getNormalImage()
                                                                        : button.getDisabledImage();
    // The bounding box includes the picture's scale, unlike its content size: a disabled picture
    // 100 wide at 0.6 counts as 60, which puts the number at 30.
    const Size side = look ? look->getBoundingBox().size : button.getContentSize();
    // Sixteen characters hold the longest 32-bit number, eleven with its sign, and the closing
    // zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", levelId);
    if (auto number = Label::createWithTTF(text, kFont, kLevelFontSize)) {
        number->setTag(kTagLevelNumber);
        number->enableOutline(kLevelOutlineColor, kLevelOutline);
        number->setAnchorPoint(Vec2(0.5f, 0.5f));
        number->setPosition(side.width / 2, side.height / 2);
        button.addChild(number, 1);
    }
    if (!finished) return;
    if (auto tick = pictures::sprite(kFinishPicture)) {
        tick->setTag(kTagFinishTick);
        const Size own = tick->getContentSize();
        // The tick becomes 0.4 of the shown picture's width: on a picture 100 wide, a tick 80 wide
        // is scaled to 0.5. A width of zero would divide by zero, so the scale is then left alone.
        if (own.width > 0) tick->setScale(kFinishSide * side.width / own.width);
        tick->setAnchorPoint(Vec2(1, 1));
        tick->setPosition(side.width, side.height);
        button.addChild(tick, 2);
    }
}

MenuItemSprite* MapLayer::getMapItem(int mapId) const {
    auto it = mapItems_.find(mapId);
    return it == mapItems_.end() ? nullptr : it->second.get();
}

MenuItemSprite* MapLayer::getLevelButton(int levelId) const {
    auto it = levelButtons_.find(levelId);
    return it == levelButtons_.end() ? nullptr : it->second.get();
}

ImageButton* MapLayer::getFriendButton(int firstLevelId) const {
    // A linear search is enough, since there is at most one bubble for a map. Maps without levels
    // or without pictures have none, hence the null below.
    for (const auto& b : friendButtons) {
        if (b->getTag() == firstLevelId) return b.get();
    }
    return nullptr;
}
