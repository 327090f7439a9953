// The home menu's building, life and looks: the backdrop, the option board with its buttons,
// toggle and login board, the mode items on their arc, and what the first visit decides (the
// tutorial, the first connect dialog, the banner, the board closing by itself).

#include "screens/menus/HomeLayer.h"

#include <cmath>
#include <numbers>
#include <string>

#include "data/GameConfig.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "online/AdsHelper.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/ShaderLooks.h"

using namespace engine;

namespace {

// Indexed by OptionTag, so the order must follow that enum. The second entry is the guest's
// picture; addOptionButtons puts "sp_profile.png" in its place for a logged-in player.
constexpr const char* kOptionPictures[HomeLayer::kOptionCount] = {
    "sp_shop.png",    "sp_connect.png",    "sp_setting.png",
    "sp_ranking.png", "sp_achivement.png", "sp_help.png"};
// Indexed by ModeTag, and also the source of each item's node name, so renaming a picture renames
// the node that scripted runs look for.
constexpr const char* kModeIcons[HomeLayer::kModeCount] = {"sp_single.png",  "sp_battle.png",
                                                           "sp_endless.png", "sp_campaign.png",
                                                           "sp_puzzles.png", "sp_pvp.png"};

// "sp_shop.png" names its button "sp_shop".
std::string nodeNameOf(const std::string& picture) {
    // Cuts at the last dot: in "sp_shop.png" it is at index 7, which leaves the first seven
    // characters. A name without a dot comes back whole.
    const size_t dot = picture.rfind('.');
    return dot == std::string::npos ? picture : picture.substr(0, dot);
}

}  // namespace

RefPtr<Scene> HomeLayer::createScene() {
    auto scene = Scene::create();
    // When the layer cannot be built the caller still gets a scene, only an empty one.
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

RefPtr<HomeLayer> HomeLayer::create() {
    auto layer = makeRef<HomeLayer>();
    // A failed init drops the last reference here, so the destructor also runs on a half-built
    // layer.
    if (!layer->init()) return nullptr;
    return layer;
}

HomeLayer::HomeLayer() {
    setName("HomeLayer");
    observe(NotificationNames::kChangeUserAchievement,
            [this](const Value& finished) { onAchievementChange(finished); });
}

HomeLayer::~HomeLayer() {
    // The bridge may already be gone when the program ends; then there is no banner either.
    if (isBannerShown && NativeBridge::current()) AdsHelper::showAdsBannerVisible(false);
    TextureCache::getInstance()->removeUnusedTextures();
}

void HomeLayer::graySprite(Node* node) {
    looks::graySprite(node);
}

void HomeLayer::bloom(Node* node) {
    looks::bloom(node);
}

void HomeLayer::grayNormal(Node* node) {
    looks::grayNormal(node);
}

bool HomeLayer::init() {
    BaseLayer::init();
    Director* d = Director::getInstance();
    visibleSize_ = d->getVisibleSize();
    visibleOrigin_ = d->getVisibleOrigin();
    setContentSize(visibleSize_);

    addBackdrop();
    optionBoard = pictures::sprite("sp_main_option.png");
    // The one missing picture that stops the build: the login board, option buttons and toggle are
    // all children of this board and are placed by its size.
    if (!optionBoard) return false;
    optionBoard->setAnchorPoint(Vec2(0.5f, 0.0f));
    // With the anchor on the bottom edge, y is the board's bottom, which agrees with boardBottom_
    // starting at 0.
    optionBoard->setPosition(visibleOrigin_ + Vec2(visibleSize_.width / 2, 0));
    addChild(optionBoard, kZOptionBoard);

    UserManager* users = UserManager::getInstance();
    const UserDataModel* record = users->getUserDataModel();
    const bool loggedIn = users->getIsLogin();
    const bool tutorialSeen = record->getTutorial() != 0;
    const bool firstStart = record->getOpenGame() == 1;

    if (!loggedIn) addLoginBoard();
    addOptionButtons();
    addToggle();

    if (loggedIn && !tutorialSeen) startTutorial();
    // Must be set before the two steps below that read it: the ad set-up is skipped in tutorial
    // mode, and addModeItems then leaves out the bobbing.
    isTutorialMode = !tutorialSeen;
    if (auto config = ModelManager::getInstance()->getGameConfig();
        config && config->getShowAds() && !isTutorialMode) {
        AdsHelper::setupAds([this](const Value& reply) { onSetupBannerAdsCallback(this, reply); },
                            &bridgeOwner_, config->getAds_app_id());
    }
    addModeItems();

    if (!loggedIn && firstStart) {
        // The guest's first start asks for an account first; the board stays open under it.
        openConnect(true);
        // Leaves out both the timed closing and the tutorial. The tutorial follows from the
        // dialog's answers instead, in connectLayerDidConnected or connectLayerDidExit.
        return true;
    }
    if (loggedIn || tutorialSeen) {
        // setDisplayButton flips the state, and the board starts open, so this one call closes it.
        // Even the short delay of 0.001 s puts the slide after init rather than inside it.
        scheduleOnce([this](float) { setDisplayButton(false); }, firstStart ? 3.0f : 0.001f,
                     kKeyHideOption);
    } else {
        // Reached only by a guest on a later start who has not seen the tutorial; a logged-in
        // player's tutorial was started further up.
        startTutorial();
    }
    return true;
}

void HomeLayer::onEnter() {
    BaseLayer::onEnter();
    SoundManager::sharedManager()->playBackgroundMusic(kMusic);
}

// Each picture is optional and skipped when missing. Everything here stays at z-order 0 or 1,
// below the option board at 2; the mode menu shares z-order 1 but is added later, so it draws over
// the character.
void HomeLayer::addBackdrop() {
    const float w = visibleSize_.width, h = visibleSize_.height;
    if (auto bg = pictures::panel("bg_home.png")) {
        bg->setContentSize(visibleSize_);
        bg->setAnchorPoint(Vec2(0.5f, 0.5f));
        bg->setPosition(visibleOrigin_ + Vec2(w / 2, h / 2));
        addChild(bg, 0);
    }
    if (auto particles = ParticleSystem::create("particle_texture_graveyard.plist")) {
        particles->setPosition(visibleOrigin_ + Vec2(w / 2, h / 2));
        addChild(particles, 0);
    }
    if (auto logo = pictures::sprite("sp_logo.png")) {
        logo->setAnchorPoint(Vec2(0.5f, 1.0f));
        logo->setPosition(visibleOrigin_ + Vec2(w / 2, h - 20));
        addChild(logo, 1);
    }
    if (auto magic = pictures::sprite("sp_magic.png")) {
        magic->setPosition(visibleOrigin_ + Vec2(w / 2, 0.51f * h));
        addChild(magic, 1);
    }
    if (auto character = pictures::sprite("sp_char.png")) {
        // The character hangs from the middle of the screen: its top edge is at half height.
        character->setAnchorPoint(Vec2(0.5f, 1.0f));
        character->setPosition(visibleOrigin_ + Vec2(w / 2, h / 2));
        addChild(character, 1);
    }
}

void HomeLayer::addLoginBoard() {
    auto board = pictures::button("sp_login_board.png");
    if (!board) return;
    const Size boardSize = optionBoard->getContentSize();
    const Size size = board->getContentSize();
    board->setAnchorPoint(Vec2(1.0f, 0.0f));
    // The right edges line up and the login board overlaps the option board's top by 20. As a
    // child it slides along with the board.
    board->setPosition(Vec2(boardSize.width, boardSize.height - 20));
    board->setName("sp_login_board");
    // The login board opens its dialog without a click.
    board->addTouchEventListener([this](ImageButton*, TouchEventType type) {
        if (type == TouchEventType::Ended) openConnect(false);
    });
    float textLeft = 5;
    if (auto icon = pictures::sprite("sp_login.png")) {
        icon->setAnchorPoint(Vec2(0.0f, 0.5f));
        icon->setPosition(Vec2(5, size.height / 2));
        // Five pulses of 0.2 s and a rest of 3 s make a cycle of 4 s.
        icon->runAction(RepeatForever::create(Sequence::create({
            Repeat::create(
                Sequence::create({ScaleTo::create(0.1f, 1.4f), ScaleTo::create(0.1f, 1.0f)}), 5),
            DelayTime::create(3.0f),
        })));
        board->addChild(icon, 1);
        // An icon 60 wide puts the text at 5 + 60 + 5 = 70; without the icon it starts at 5.
        textLeft = 5 + icon->getContentSize().width + 5;
    }
    if (auto text = Label::createWithTTF("Connect", "Charcuterie_Flared.ttf", 48)) {
        text->setTextColor(Color4B(81, 23, 0, 255));
        text->setAnchorPoint(Vec2(0.0f, 0.5f));
        text->setPosition(Vec2(textLeft, size.height / 2));
        board->addChild(text, 1);
    }
    optionBoard->addChild(board, 1, kTagLoginBoard);
}

// Builds the button but neither adds it to the board nor stores it; addOptionButtons and
// connectLayerDidConnected do both. The listener captures the tag, not the button, so a
// replacement in the same slot behaves alike.
RefPtr<ImageButton> HomeLayer::makeOptionButton(int tag, const char* picture) {
    auto button = pictures::button(picture);
    if (!button) return nullptr;
    button->setName(nodeNameOf(picture));
    button->setTag(tag);
    button->setPosition(optionButtonHome(tag));
    button->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
        if (type == TouchEventType::Ended) optionButtonReleased(tag);
    });
    return button;
}

void HomeLayer::addOptionButtons() {
    const bool loggedIn = UserManager::getInstance()->getIsLogin();
    const bool badge = UserManager::getInstance()->getAchievementFinishNumber() > 0;
    for (int tag = 0; tag < kOptionCount; ++tag) {
        const char* picture =
            tag == kOptionProfile && loggedIn ? "sp_profile.png" : kOptionPictures[tag];
        auto button = makeOptionButton(tag, picture);
        // A missing picture leaves its slot null, and getOptionButton then returns null for that
        // tag.
        if (!button) continue;
        if (tag == kOptionAchievements && badge) {
            if (auto warning = pictures::sprite("sp_warning.png")) {
                const Size s = button->getContentSize();
                warning->setPosition(Vec2(s.width, s.height));
                button->addChild(warning, 5, kTagAchievementBadge);
            }
        }
        optionBoard->addChild(button, 1);
        optionButtons[tag] = button;
    }
}

void HomeLayer::addToggle() {
    toggle_ = pictures::button("btn_round.png");
    if (!toggle_) return;
    const Size boardSize = optionBoard->getContentSize();
    const Size size = toggle_->getContentSize();
    toggle_->setName("btn_round");
    toggle_->setPosition(Vec2(boardSize.width / 2, boardSize.height));
    toggle_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
        if (type != TouchEventType::Ended) return;
        SoundManager::sharedManager()->playSound(kClickSound);
        setDisplayButton(true);
    });
    if (auto star = pictures::sprite("sp_star.png")) {
        star->setPosition(Vec2(size.width / 2, size.height / 2));
        // A raw pointer, because the star runs this action itself: a counted reference inside its
        // own endless action could keep the star alive for good.
        Node* lit = star.get();
        star->runAction(RepeatForever::create(Sequence::create({
            CallFunc::create([lit] { bloom(lit); }),
            DelayTime::create(0.5f),
            CallFunc::create([lit] { grayNormal(lit); }),
            DelayTime::create(0.5f),
        })));
        toggle_->addChild(star, 1);
    }
    // The same condition as for the badge on the achievements button; onAchievementChange takes
    // both away together.
    if (UserManager::getInstance()->getAchievementFinishNumber() > 0) {
        if (auto warning = pictures::sprite("sp_warning.png")) {
            warning->setPosition(Vec2(size.width - 20, size.height - 20));
            toggle_->addChild(warning, 5, kTagToggleBadge);
        }
    }
    optionBoard->addChild(toggle_, 2, kTagToggle);
}

void HomeLayer::addModeItems() {
    const float w = visibleSize_.width, h = visibleSize_.height;
    modeMenu_ = Menu::create();
    // The menu stays at the origin, so each item adds visibleOrigin_ to its own position.
    modeMenu_->setPosition(Vec2());
    for (int i = 0; i < kModeCount; ++i) {
        const char* frame =
            i == kModeEndless || i == kModePuzzles ? "btn_mode1.png" : "btn_mode.png";
        // Two sprites of one picture, since only the selected one gets the glow.
        auto normal = pictures::sprite(frame);
        auto selected = pictures::sprite(frame);
        if (!normal || !selected) continue;
        bloom(selected.get());
        auto item =
            MenuItemSprite::create(normal, selected, [this, i](MenuItem*) { modeItemPressed(i); });
        const Size size = item->getContentSize();
        // The width is a divisor twice below, so an empty picture must not get further.
        if (size.width <= 0) continue;
        if (auto icon = pictures::sprite(kModeIcons[i])) {
            icon->setPosition(Vec2(size.width / 2, size.height / 2));
            item->addChild(icon, 1);
        }
        // The item's height if it were 371 wide; it serves the layout only, as the real scale is
        // set below. A 400 by 440 frame gives 408.1, and with h = 1920 the radius is 537.6 - 163.2
        // = 374.4.
        const float ih = size.height * 371.0f / size.width;
        const float radius = 0.28f * h - 0.4f * ih;
        // Items 1 to 5 stand at 200, 145, 90, 35 and -20 degrees: from the left, just below the
        // centre, over the top to the right. Item 0 ignores the angle and takes the centre.
        const float angle = (200.0f - (i - 1) * 55.0f) * std::numbers::pi_v<float> / 180.0f;
        Vec2 at(w / 2, 0.52f * h);
        if (i > 0) at = at + Vec2(radius * std::cos(angle), radius * std::sin(angle));
        item->setPosition(visibleOrigin_ + at);
        // Brings every frame to a fixed width whatever its picture's size: a 400 wide frame is
        // scaled by 1.1 for the single mode and by 0.9 for the others.
        item->setScale((i == kModeSingle ? 440.0f : 360.0f) / size.width);
        item->setTag(i);
        item->setName(nodeNameOf(kModeIcons[i]));
        if (!isTutorialMode) {
            // A pause of 0 to 0.4 s keeps the six from bobbing in step; looks only.
            const float pause = 0.1f * static_cast<float>(Random::shared().nextInt(0, 4));
            const float rise = 0.08f * ih;
            // The two moves cancel out, so the item does not drift however often the cycle
            // repeats.
            item->runAction(RepeatForever::create(Sequence::create({
                DelayTime::create(pause),
                MoveBy::create(1.5f, Vec2(0, rise)),
                MoveBy::create(2.0f, Vec2(0, -rise)),
            })));
        }
        if (i == kModeGreyed) {
            // The mode is not open yet: its medallion and icon in grey.
            graySprite(normal.get());
            // The children include both frames. The normal one is already grey and the selected
            // one keeps its glow, so only the icon is left to change.
            for (auto& child : item->getChildren()) {
                if (child != normal && child != selected) graySprite(child.get());
            }
        }
        modeMenu_->addChild(item);
        modeItems_[i] = item;
    }
    addChild(modeMenu_, 1);
}

ImageButton* HomeLayer::getOptionButton(int tag) const {
    // Null also for a valid tag whose picture was missing, so callers must check.
    return tag >= 0 && tag < kOptionCount ? optionButtons[tag].get() : nullptr;
}

MenuItemSprite* HomeLayer::getModeItem(int tag) const {
    return tag >= 0 && tag < kModeCount ? modeItems_[tag].get() : nullptr;
}

void HomeLayer::onAchievementChange(const Value& finished) {
    // Only the number 0 clears the badges. Other values are ignored, and no badge is ever added
    // here.
    if (!finished.isNumber() || finished.asInt() != 0) return;
    if (auto* button = getOptionButton(kOptionAchievements)) {
        button->removeChildByTag(kTagAchievementBadge);
    }
    if (toggle_) toggle_->removeChildByTag(kTagToggleBadge);
}

void HomeLayer::startTutorial() {
    // Every close of the connect dialog on the first start asks again; one overlay is enough.
    if (tutorialLayer && tutorialLayer->getParent() == this) return;
    // The test above looks at the parent as well as the pointer, because tutorialLayer still holds
    // an overlay that has left the screen; such a one is replaced by a new overlay at step 1.
    tutorialLayer = TutorialLayer::create();
    tutorialLayer->setDelegate(this);
    tutorialLayer->setTutorialStep(1);
    addChild(tutorialLayer, kZTutorial);
}
