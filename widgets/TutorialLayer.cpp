#include "widgets/TutorialLayer.h"

#include <optional>

#include "data/ModelManager.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/WidgetTouch.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {

constexpr const char* kFont = "Charcuterie_Flared.ttf";
constexpr int kBusyActionTag = 1;
// Past this much horizontal travel a touch counts as a swipe left or right.
constexpr float kSwipeDistance = 60;
// A down swipe travels at least this far down, and mostly down.
constexpr float kDropDistance = 100;
constexpr float kDropSteepness = 0.7f;

enum class Guide { None, Right, Left };

// What one step shows, in design units from the visible origin.
struct StepLook {
    const char* message = nullptr;
    Vec2 label;
    std::optional<Vec2> hand;
    float handRotation = 0;
    // Where the hand flicks to and back; zero keeps it still.
    Vec2 handSwing;
    std::optional<Vec2> arrow;
    float arrowRotation = 0;
    Guide guide = Guide::Left;
    std::optional<Vec2> guideAt;
};

// w, h: the visible size; hw, hh: the hand's size. Arrow angles: 0 right, 90 down, 180 left.
StepLook lookOf(int step, float w, float h, float hw, float hh) {
    StepLook s;
    const Vec2 handMiddle(w / 2, 0.4f * h);
    const Vec2 arrowUnderHand(w / 2, 0.4f * h + hh / 2);
    const Vec2 arrowBesideHand(w / 2 + hw, 0.4f * h + hh / 2);
    const Vec2 left(-200, 0), right(200, 0), down(0, -200);
    auto drop = [&](const char* message, Vec2 label) {
        s.message = message;
        s.label = label;
        s.hand = handMiddle;
        s.arrow = arrowBesideHand;
        s.arrowRotation = 90;
        s.handSwing = down;
    };
    auto moveRight = [&] {
        s.message = "Swipe right to move stones to the right.";
        s.label = Vec2(w / 2, 0.3f * h);
        s.hand = Vec2(w / 2 - 200, 0.4f * h);
        s.arrow = arrowUnderHand;
        s.arrowRotation = 0;
        s.handSwing = right;
    };
    auto introduction = [&](const char* message) {
        s.message = message;
        s.label = Vec2(0.52f * w, 0.9f * h);
        s.guide = Guide::Right;
    };
    switch (step) {
        case 1:
            s.message =
                "Welcome to Tarnwick!\nI will be your guide in this dangerous and interesting "
                "adventure.";
            s.label = Vec2(w / 2, 0.9f * h);
            s.hand = Vec2(w / 2, 0.46f * h);
            s.guide = Guide::Right;
            break;
        case 2:
            s.message =
                "Please choose 4 support items that will help you to play. You also can buy it "
                "from shop.";
            s.label = Vec2(w / 2, 0.96f * h);
            s.guide = Guide::Right;
            break;
        case 3:
            s.message = "Touch screen to rotate the stones.";
            s.label = Vec2(w / 2, 0.3f * h);
            s.hand = handMiddle;
            break;
        case 4:
            s.message = "Swipe left to move stones to the left.";
            s.label = Vec2(w / 2, 0.3f * h);
            s.hand = Vec2(w / 2 + 200, 0.4f * h);
            s.arrow = arrowUnderHand;
            s.arrowRotation = 180;
            s.handSwing = left;
            break;
        case 5:
        case 11:
            moveRight();
            break;
        case 6:
            drop("Swipe down to drop the stones.", Vec2(w / 2, 0.3f * h));
            // This one arrow sits level with the hand's middle.
            s.arrow = Vec2(w / 2 + hw, 0.4f * h);
            break;
        case 7:
            s.message = "These are stones that will appear in next turn.";
            s.label = Vec2(0.52f * w, 0.35f * h);
            s.hand = Vec2(0.54f * w, 0.65f * h);
            break;
        case 8:
            s.message =
                "There are 12 kinds of stone to unlock. The unlocked one will be lightened.";
            s.label = Vec2(w / 2, 0.35f * h);
            s.hand = Vec2(0.22f * w, 0.12f * h);
            s.handRotation = -45;
            break;
        case 9:
            drop("Match 3 or more same stones to unlock the higher one.", Vec2(w / 2, 0.34f * h));
            break;
        case 10:
        case 12:
            drop("Swipe down to drop the stones.", Vec2(w / 2, 0.3f * h));
            break;
        case 13:
            drop("Use combo to get more scores.", Vec2(w / 2, 0.3f * h));
            break;
        case 14:
            s.message =
                "Touch & Hold the support items for information. To use them, just touch, swipe "
                "left or right choose the position and drop it down.";
            s.label = Vec2(w / 2, 0.45f * h);
            s.hand = Vec2(w / 2, 0.13f * h);
            s.handRotation = 180;
            // Raised, clear of the item bar the hand points at.
            s.guideAt = Vec2(300, 0.52f * h);
            break;
        case 15:
            s.message = "Congratulations!Tutorial is finished, you earned 1 item.";
            s.label = Vec2(0.52f * w, 0.55f * h);
            s.guide = Guide::None;
            break;
        case 30:
            introduction(
                "This mode have a limit time to play. Try to get the score as high as you can.");
            break;
        case 40:
            introduction(
                "You must complete these targets to finish the mission & unlock new level in "
                "campaign mode");
            break;
        case 53:
            introduction("You must complete these targets to finish the puzzle");
            break;
        case 60:
            introduction(
                "Endless mode is the relax playing mode. In this mode you can mix your own music "
                "by "
                "choose the music & natual sound effects together or disable it. Especially, the "
                "game will never end until you stop.");
            break;
        default:
            s.guide = Guide::None;
            break;
    }
    return s;
}

bool isDropStep(int step) {
    return step == 6 || step == 9 || step == 10 || step == 12 || step == 13;
}
bool isAnyTouchStep(int step) {
    return step == 7 || step == 8 || step == 14;
}
bool isLastPage(int step) {
    return step == 15 || step == 30 || step == 40 || step == 53 || step == 60;
}

}  // namespace

RefPtr<TutorialLayer> TutorialLayer::create() {
    auto layer = makeRef<TutorialLayer>();
    layer->init();
    return layer;
}

TutorialLayer::TutorialLayer() {
    listener_ =
        WidgetTouch::listenerFor(this, true, &TutorialLayer::touchBegan, &TutorialLayer::touchMoved,
                                 &TutorialLayer::touchEnded, &TutorialLayer::touchCancelled);
}

TutorialLayer::~TutorialLayer() {
    WidgetTouch::detach(listener_.get());
}

void TutorialLayer::init() {
    Director* d = Director::getInstance();
    visibleSize_ = d->getVisibleSize();
    visibleOrigin_ = d->getVisibleOrigin();
    setColor(Color3B(0, 0, 0));
    setOpacity(200);
    setContentSize(visibleSize_);

    label_ = Label::createWithTTF("", kFont, 62, Size(0, 0), TextHAlignment::Center);
    if (label_) {
        label_->setMaxLineWidth(0.7f * visibleSize_.width);
        label_->setAnchorPoint(Vec2(0.5f, 1.0f));
        label_->setTextColor(Color4B(255, 241, 90, 255));
        label_->enableOutline(Color4B(81, 23, 0, 255), 2);
        label_->setVisible(false);
        addChild(label_, 3);
    }
    // A missing picture leaves an empty sprite, so the steps need no special case for it.
    hand_ = pictures::sprite("sp_hand.png");
    if (!hand_) hand_ = Sprite::create();
    hand_->setVisible(false);
    addChild(hand_, 5);
    arrow_ = pictures::sprite("sp_narrow.png");
    if (!arrow_) arrow_ = Sprite::create();
    arrow_->setVisible(false);
    addChild(arrow_, 4);

    guide_ = SkeletonData::create("Vevido.json", "Vevido.atlas");
}

void TutorialLayer::onEnter() {
    LayerColor::onEnter();
    WidgetTouch::attach(listener_, this);
}

void TutorialLayer::onExit() {
    forgetTouch();
    LayerColor::onExit();
}

void TutorialLayer::setTutorialStep(int step) {
    // A step shown over another (the home menu going back to step 1) replaces it.
    finishCurrentTutorial();
    step_ = step;
    const float w = visibleSize_.width, h = visibleSize_.height;
    const Size handSize = hand_->getContentSize();
    const StepLook look = lookOf(step, w, h, handSize.width, handSize.height);

    if (label_ && look.message) {
        label_->setString(look.message);
        label_->setPosition(visibleOrigin_ + look.label);
        label_->setVisible(true);
    }
    if (look.hand) {
        hand_->setPosition(visibleOrigin_ + *look.hand);
        hand_->setRotation(look.handRotation);
        hand_->setVisible(true);
        if (look.handSwing != Vec2()) swingHand(look.handSwing);
    }
    if (look.arrow) {
        arrow_->setPosition(visibleOrigin_ + *look.arrow);
        arrow_->setRotation(look.arrowRotation);
        arrow_->setVisible(true);
    }
    if (look.guideAt) {
        showGuide(*look.guideAt, true);
    } else if (look.guide == Guide::Right) {
        showGuide(Vec2(w - 300, 0), false);
    } else if (look.guide == Guide::Left) {
        showGuide(Vec2(300, 0.4f * h), true);
    }
    if (step == 1) showButton();
    if (step == 15) showItemPicture();

    // The previous step's countdown is dropped: busy ends half a second after this step.
    stopActionByTag(kBusyActionTag);
    auto settle =
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] { busy_ = false; })});
    settle->setTag(kBusyActionTag);
    runAction(settle);

    if (delegate_) delegate_->tutorialLayerDidStartStep(this, step);
}

void TutorialLayer::finishCurrentTutorial() {
    removeChildByTag(kTagButton);
    removeChildByTag(kTagGuide);
    removeChildByTag(kTagItemPicture);
    if (label_) label_->setVisible(false);
    hand_->stopAllActions();
    hand_->setRotation(0);
    hand_->setVisible(false);
    arrow_->setRotation(0);
    arrow_->setVisible(false);
}

void TutorialLayer::showGuide(Vec2 at, bool mirrored) {
    auto guide = SkeletonNode::createWithData(guide_, 1.0f);
    if (!guide) return;
    guide->setAnimation("talking", true);
    guide->setPosition(visibleOrigin_ + at);
    guide->setScaleX(mirrored ? -0.65f : 0.65f);
    guide->setScaleY(0.65f);
    addChild(guide, 1, kTagGuide);
}

void TutorialLayer::showButton() {
    auto normal = pictures::sprite("btn_mode.png");
    auto selected = pictures::sprite("btn_mode.png");
    if (!normal || !selected) return;
    auto item = MenuItemSprite::create(normal, selected, [this](MenuItem*) {
        if (busy_) return;
        SoundManager::sharedManager()->playSound("sfx_clickbutton.m4a");
        const int step = step_;
        finishCurrentTutorial();
        goBusy();
        // The home menu answers with the item choice and step 2; it needs no start call.
        if (delegate_) delegate_->tutorialLayerDidFinishStep(this, step);
    });
    // The pressed look grows around the middle instead of from the corner.
    const Size size = item->getContentSize();
    selected->setAnchorPoint(Vec2(0.5f, 0.5f));
    selected->setPosition(Vec2(size.width / 2, size.height / 2));
    selected->setScale(1.1f);
    if (auto icon = pictures::sprite("sp_single.png")) {
        icon->setPosition(Vec2(size.width / 2, size.height / 2));
        item->addChild(icon, 1);
    }
    if (size.width > 0) item->setScale(371.0f / size.width);
    item->setName("btn_mode");  // for scripted runs
    item->setPosition(visibleOrigin_ + Vec2(visibleSize_.width / 2, 0.52f * visibleSize_.height));
    auto menu = Menu::create(item);
    menu->setPosition(Vec2());
    // Under the hand, which points at it.
    addChild(menu, 2, kTagButton);
}

void TutorialLayer::showItemPicture() {
    auto item = ModelManager::getInstance()->getItemsModel(9);
    if (!item || !label_) return;
    auto sprite = pictures::sprite(item->getImage());
    if (!sprite) return;
    const float messageBottom =
        label_->getPositionY() - label_->getContentSize().height * label_->getScaleY();
    sprite->setAnchorPoint(Vec2(0.5f, 1.0f));
    sprite->setPosition(Vec2(label_->getPositionX(), messageBottom - 20));
    addChild(sprite, 10, kTagItemPicture);
}

void TutorialLayer::swingHand(Vec2 offset) {
    const Vec2 home = hand_->getPosition();
    hand_->runAction(RepeatForever::create(
        Sequence::create({MoveTo::create(0.12f, home + offset), MoveTo::create(0.05f, home),
                          DelayTime::create(2.0f)})));
}

void TutorialLayer::goBusy() {
    // A countdown still running from this step's start must not end the busy spell early, or a
    // quick second swipe during the board's pause would complete the step again.
    stopActionByTag(kBusyActionTag);
    busy_ = true;
}

void TutorialLayer::completeStep() {
    const int step = step_;
    finishCurrentTutorial();
    goBusy();
    if (delegate_) delegate_->tutorialLayerDidFinishStep(this, step);
    // The delegate may have let go of us or replaced itself meanwhile.
    if (delegate_) delegate_->tutorialLayerDidStartStep(this, step + 1);
}

void TutorialLayer::completeAll() {
    finishCurrentTutorial();
    // Busy stays on: the last page is dismissed once, whatever the player taps afterwards.
    goBusy();
    if (delegate_) delegate_->tutorialLayerDidFinishAll(this);
}

bool TutorialLayer::touchBegan(const Touch& touch) {
    const Vec2 at = touch.getLocation();
    // The play screen's controls along the top stay usable.
    if (at.y > visibleOrigin_.y + 0.8f * visibleSize_.height) return false;
    // A second finger is kept from the board but does not disturb the gesture under way.
    if (touchId_ >= 0) return true;
    touchId_ = touch.getID();
    moved_ = false;
    swiped_ = false;
    reference_ = at;
    return true;
}

void TutorialLayer::touchMoved(const Touch& touch) {
    if (touch.getID() != touchId_ || busy_) return;
    moved_ = true;
    const Vec2 at = touch.getLocation();
    const float dx = at.x - reference_.x;
    // Short moves leave the reference where it is, so slow drags add up to a swipe.
    if (dx > kSwipeDistance) {
        swiped_ = true;
        reference_ = at;
        if (step_ == 5 || step_ == 11) completeStep();
    } else if (dx < -kSwipeDistance) {
        swiped_ = true;
        reference_ = at;
        if (step_ == 4) completeStep();
    }
}

void TutorialLayer::touchEnded(const Touch& touch) {
    if (touch.getID() != touchId_) return;
    touchId_ = -1;
    if (busy_) return;
    const int step = step_;
    if (isAnyTouchStep(step)) {
        completeStep();
    } else if (isLastPage(step)) {
        completeAll();
    } else {
        // The whole path of the touch decides a down swipe: how the moves were sampled on the
        // way (and where sideways swipes moved the reference) must not matter.
        const Vec2 d = touch.getLocation() - touch.getStartLocation();
        const float length = d.length();
        const bool down =
            moved_ && d.y <= -kDropDistance && length > 0 && d.y / length < -kDropSteepness;
        if (down) {
            if (isDropStep(step)) completeStep();
        } else if (!swiped_ && step == 3) {
            completeStep();
        }
    }
    moved_ = false;
    swiped_ = false;
}

void TutorialLayer::touchCancelled(const Touch& touch) {
    if (touch.getID() == touchId_) forgetTouch();
}

void TutorialLayer::forgetTouch() {
    touchId_ = -1;
    moved_ = false;
    swiped_ = false;
}
