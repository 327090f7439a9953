/*
 * Shows a full-screen curtain with a filling bar and a hint, and runs a given call-back after a
 * delay. create builds the parts through init, and the touch listener made in the constructor is
 * attached on entering the scene and detached on destruction. The bar follows the time summed in
 * update, while the call-back hangs on a separate action started by setCallback, so neither waits
 * for the other.
 */
#include "widgets/TranslateLayer.h"

#include <algorithm>

#include "data/ModelManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/WidgetTouch.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {

constexpr int kFinishActionTag = 1;
constexpr float kLoadSeconds = 1.0f;

}  // namespace

RefPtr<TranslateLayer> TranslateLayer::create() {
    auto layer = makeRef<TranslateLayer>();
    layer->init();
    return layer;
}

TranslateLayer::TranslateLayer() {
    listener_ = WidgetTouch::listenerFor(
        this, true, &TranslateLayer::touchBegan, &TranslateLayer::touchIgnored,
        &TranslateLayer::touchIgnored, &TranslateLayer::touchIgnored);
}

TranslateLayer::~TranslateLayer() {
    // The listener's handlers are bound to this object, so it must not stay attached after the
    // curtain is destroyed.
    WidgetTouch::detach(listener_.get());
}

void TranslateLayer::init() {
    // Scripted runs see the curtain as a layer over the screen, and wait for it to go.
    setName("TranslateLayer");
    Director* d = Director::getInstance();
    visibleSize_ = d->getVisibleSize();
    visibleOrigin_ = d->getVisibleOrigin();
    setContentSize(visibleSize_);
    const Vec2 middle = visibleOrigin_ + Vec2(visibleSize_.width / 2, visibleSize_.height / 2);

    if (auto frame = pictures::frame("bg_home.png")) {
        auto backdrop = Scale9Sprite::createWithSpriteFrame(frame);
        backdrop->setPreferredSize(visibleSize_);
        backdrop->setAnchorPoint(Vec2(0.5f, 0.5f));
        backdrop->setPosition(middle);
        addChild(backdrop);
    }
    if (auto frame = pictures::frame("sp_char_loading.png")) {
        auto character = Sprite::createWithSpriteFrame(frame);
        character->setPosition(middle);
        addChild(character);
    }

    const Vec2 barAt = visibleOrigin_ + Vec2(visibleSize_.width / 2, 0.2f * visibleSize_.height);
    // Stays zero when the frame picture is missing; the hint then hangs straight from barAt.
    Size frameSize;
    if (auto frame = pictures::frame("bg_loading_line.png")) {
        auto barFrame = Sprite::createWithSpriteFrame(frame);
        barFrame->setPosition(barAt);
        addChild(barFrame);
        frameSize = barFrame->getContentSize();
        // The fill is a child of the frame, so without the frame picture bar_ stays null as well.
        if (auto fill = pictures::frame("bar_loading_line.png")) {
            bar_ = LoadingBar::createWithSpriteFrame(fill, 0);
            bar_->setAnchorPoint(Vec2(0.5f, 0.5f));
            bar_->setPosition(Vec2(frameSize.width / 2, frameSize.height / 2 + 6));
            barFrame->addChild(bar_);
        }
    }

    const auto& hints = ModelManager::getInstance()->getHints();
    std::string text;
    if (!hints.empty()) {
        // The highest valid index, 9 for ten hints. An empty list skips the draw, where this would
        // be -1, and leaves the text empty.
        const int last = static_cast<int>(hints.size()) - 1;
        text = hints[static_cast<size_t>(Random::shared().nextInt(0, last))];
    }
    hint_ = Label::createWithTTF(text, "Charcuterie_Flared.ttf", 50, Size(0, 0),
                                 TextHAlignment::Center);
    if (hint_) {
        hint_->enableGlow(Color4B(0, 207, 255, 255));
        hint_->setMaxLineWidth(frameSize.width);
        // Anchored at its top, so a hint of several lines grows downwards, away from the bar. With
        // a visible height of 1920, origin 0 and a frame 60 high, its top is at 384 - 30 = 354.
        hint_->setAnchorPoint(Vec2(0.5f, 1.0f));
        hint_->setPosition(barAt - Vec2(0, frameSize.height / 2));
        addChild(hint_);
    }

    scheduleUpdate();
}

void TranslateLayer::onEnter() {
    Layer::onEnter();
    WidgetTouch::attach(listener_, this);
}

void TranslateLayer::update(float dt) {
    progress_ += dt;
    // After 0.25 seconds the bar shows 25; from one second on it is held at 100, though progress_
    // keeps counting.
    if (bar_) bar_->setPercent(std::min(progress_ / kLoadSeconds, 1.0f) * 100.0f);
}

void TranslateLayer::setCallback(std::function<void()> callback) {
    // The tag finds the countdown of an earlier call; without this stop both call-backs would run.
    stopActionByTag(kFinishActionTag);
    // One call-back step, so the delegate hears even when the scene change took the curtain
    // down (CallFunc keeps the curtain alive while it runs).
    auto finish = Sequence::create(
        {DelayTime::create(kLoadSeconds), CallFunc::create([this, callback = std::move(callback)] {
             if (callback) callback();
             // delegate_ is read only after the call-back has returned, so a call-back that clears
             // it prevents this call.
             if (delegate_) delegate_->translateLayerDidFinishLoad(this);
         })});
    finish->setTag(kFinishActionTag);
    runAction(finish);
}

bool TranslateLayer::touchBegan(const Touch&) {
    // Claiming the touch is what keeps it from the screen beneath; its later events end in
    // touchIgnored.
    return true;
}

void TranslateLayer::touchIgnored(const Touch&) {}
