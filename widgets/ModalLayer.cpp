#include "widgets/ModalLayer.h"

#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/WidgetTouch.h"

using namespace engine;

namespace {
constexpr float kOvershootScale = 1.1f;
}  // namespace

ModalLayer::ModalLayer(const std::string& name, Color4B dim) {
    setName(name);
    setColor(dim.rgb());
    setOpacity(dim.a);
    Director* d = Director::getInstance();
    setContentSize(d->getVisibleSize());
    setPosition(d->getVisibleOrigin());

    touchListener_ =
        WidgetTouch::listenerFor(this, true, &ModalLayer::touchBegan, &ModalLayer::touchIgnored,
                                 &ModalLayer::touchIgnored, &ModalLayer::touchIgnored);
    keyListener_ = EventListenerKeyboard::create();
    keyListener_->setSwallowKeys(true);
    // The dispatcher keeps the dialog alive while a handler runs.
    keyListener_->onKeyReleased = [this](KeyCode key) { keyReleased(key); };
}

ModalLayer::~ModalLayer() {
    WidgetTouch::detach(touchListener_.get());
    if (keyListener_->isRegistered()) {
        if (Director* d = Director::current())
            d->getEventDispatcher()->removeEventListener(keyListener_.get());
    }
}

void ModalLayer::onEnter() {
    LayerColor::onEnter();
    // Registered for this node, so they hear only while the dialog is on stage, shown and not
    // paused, and in front of everything the dialog covers.
    WidgetTouch::attach(touchListener_, this);
    Director* d = Director::current();
    if (d && !keyListener_->isRegistered()) {
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener_, this);
    }
}

void ModalLayer::showIn(Node* parent, int zOrder) {
    if (parent) parent->addChild(RefPtr<Node>(this), zOrder);
}

void ModalLayer::popIn(Node* board, PopTimings timings) {
    board_ = board;
    pop_ = timings;
    if (!board_) return;
    board_->stopAllActions();
    board_->setScale(pop_.smallScale);
    poppingIn_ = true;
    board_->runAction(Sequence::create({ScaleTo::create(pop_.growSeconds, kOvershootScale),
                                        ScaleTo::create(pop_.settleSeconds, 1.0f),
                                        CallFunc::create([this] { poppingIn_ = false; })}));
}

void ModalLayer::keyReleased(KeyCode key) {
    if (key != KeyCode::Back || closing_ || !backAction_) return;
    // The action usually closes this dialog; keep it alive until the call returns.
    RefPtr<ModalLayer> keep(this);
    auto action = backAction_;
    action();
}

void ModalLayer::playClickSound() {
    SoundManager::sharedManager()->playSound(kClickSound);
}

void ModalLayer::close(std::function<void()> answer) {
    if (closing_) return;
    closing_ = true;
    auto finish = [this, answer = std::move(answer)] {
        RefPtr<ModalLayer> keep(this);
        if (answer) answer();
        if (getParent()) removeFromParent();
    };
    if (!board_) {
        finish();
        return;
    }
    // A press during the pop-in pops out from wherever the board got to.
    board_->stopAllActions();
    poppingIn_ = false;
    board_->runAction(Sequence::create({ScaleTo::create(pop_.settleSeconds, kOvershootScale),
                                        ScaleTo::create(pop_.growSeconds, pop_.smallScale),
                                        CallFunc::create(std::move(finish))}));
}

bool ModalLayer::touchBegan(const Touch&) {
    return true;
}

void ModalLayer::touchIgnored(const Touch&) {}
