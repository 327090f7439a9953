/*
 * Builds a button as a small tree, with the pictures and title under face_, and turns a single
 * touch into a press. touchBegan claims the touch and stores its id, the later handlers ignore
 * other ids, and finishPress clears that state before the listener hears how the press ended. The
 * look follows from enabled_ and highlighted_, so code that changes either must call updateLook.
 */
#include "engine/ui/ImageButton.h"

#include "engine/actions/TransformActions.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/WidgetTouch.h"

namespace engine {

namespace {
constexpr int kZoomActionTag = 0x1b7;
constexpr float kPressedZoom = 1.1f;
constexpr float kZoomDuration = 0.05f;
}  // namespace

RefPtr<ImageButton> ImageButton::create(const std::string& normal, const std::string& pressed,
                                        const std::string& disabled, ImageSource source) {
    return createWithFrames(loadImageFrame(normal, source), loadImageFrame(pressed, source),
                            loadImageFrame(disabled, source));
}

RefPtr<ImageButton> ImageButton::createWithFrames(RefPtr<SpriteFrame> normal,
                                                  RefPtr<SpriteFrame> pressed,
                                                  RefPtr<SpriteFrame> disabled) {
    if (!normal) return nullptr;
    auto button = makeRef<ImageButton>();
    const Size size = normal->getOriginalSize();
    button->setContentSize(size);
    button->face_->setContentSize(size);
    button->face_->setPosition(Vec2(size.width / 2, size.height / 2));
    // A frame that gives no sprite leaves its slot null, and updateLook then falls back to the
    // normal picture. The pressed and disabled pictures are centred but do not change the button's
    // size.
    auto place = [&](RefPtr<SpriteFrame> frame, RefPtr<Sprite>& slot) {
        slot = Sprite::createWithSpriteFrame(std::move(frame));
        if (!slot) return;
        slot->setPosition(Vec2(size.width / 2, size.height / 2));
        button->face_->addChild(slot);
    };
    place(std::move(normal), button->normal_);
    place(std::move(pressed), button->pressed_);
    place(std::move(disabled), button->disabled_);
    button->updateLook();
    return button;
}

ImageButton::ImageButton() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    face_ = Node::create();
    face_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(face_);
    listener_ =
        WidgetTouch::listenerFor(this, true, &ImageButton::touchBegan, &ImageButton::touchMoved,
                                 &ImageButton::touchEnded, &ImageButton::touchCancelled);
}

ImageButton::~ImageButton() {
    WidgetTouch::detach(listener_.get());
}

void ImageButton::onEnter() {
    Node::onEnter();
    WidgetTouch::attach(listener_, this);
}

void ImageButton::onExit() {
    // A press cut short by leaving the screen is forgotten, not reported.
    tracking_ = false;
    setHighlighted(false);
    Node::onExit();
}

// Disabling in mid-press leaves tracking_ set, so the next move or the lift of that finger still
// reports Canceled. updateLook is needed here as well because setHighlighted returns early when
// nothing was highlighted.
void ImageButton::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on) setHighlighted(false);
    updateLook();
}

void ImageButton::setPressedActionEnabled(bool on) {
    zoomOnPress_ = on;
    if (!on) {
        face_->stopActionByTag(kZoomActionTag);
        face_->setScale(1.0f);
    }
}

void ImageButton::setTitleNode(RefPtr<Node> title) {
    if (title_) face_->removeChild(title_.get());
    title_ = std::move(title);
    if (!title_) return;
    if (title_->getParent()) title_->removeFromParent();
    const Size s = getContentSize();
    title_->setPosition(Vec2(s.width / 2, s.height / 2));
    face_->addChild(title_, 1);
}

void ImageButton::updateLook() {
    Sprite* shown = normal_.get();
    if (!enabled_ && disabled_) shown = disabled_.get();
    if (enabled_ && highlighted_ && pressed_) shown = pressed_.get();
    for (Sprite* s : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (s) s->setVisible(s == shown);
    }
}

void ImageButton::setHighlighted(bool on) {
    // touchMoved comes through here on each move; without this test the zoom would restart every
    // time.
    if (highlighted_ == on) return;
    highlighted_ = on;
    updateLook();
    if (!zoomOnPress_) return;
    // A zoom still running would fight the new one over the scale when the finger slips out and
    // back quickly.
    face_->stopActionByTag(kZoomActionTag);
    auto zoom = ScaleTo::create(kZoomDuration, on ? kPressedZoom : 1.0f);
    zoom->setTag(kZoomActionTag);
    face_->runAction(zoom);
}

// Measures the button's own box, not face_, so the zoom does not widen the touch area: a button
// 100 wide still takes touches over 100 while its pictures reach 110.
bool ImageButton::hits(Vec2 worldPoint) const {
    const Size s = getContentSize();
    return getNodeToWorldTransform()
               .apply(Rect(0, 0, s.width, s.height))
               .containsPoint(worldPoint) &&
           ScrollView::isPointInEnclosingViewports(this, worldPoint);
}

void ImageButton::notify(TouchEventType type) {
    if (!callback_) return;
    // The listener may drop the last reference to the button or replace callback_ while it runs,
    // so the button and a copy of the function are held until it returns.
    RefPtr<ImageButton> keep(this);
    TouchCallback callback = callback_;
    callback(this, type);
}

bool ImageButton::touchBegan(const Touch& touch) {
    if (!enabled_ || tracking_ || isPaused() || !hits(touch.getLocation())) return false;
    tracking_ = true;
    touchId_ = touch.getID();
    setHighlighted(true);
    notify(TouchEventType::Began);
    return true;
}

void ImageButton::touchMoved(const Touch& touch) {
    if (!tracking_ || touch.getID() != touchId_) return;
    if (!enabled_ || ScrollView::isTouchTakenByScrollView(this, touch)) {
        finishPress(TouchEventType::Canceled);
        return;
    }
    // Set before the listener runs, so on Moved isHighlighted() tells it whether the finger is
    // inside.
    setHighlighted(hits(touch.getLocation()));
    notify(TouchEventType::Moved);
}

void ImageButton::touchEnded(const Touch& touch) {
    if (!tracking_ || touch.getID() != touchId_) return;
    const bool inside =
        enabled_ && hits(touch.getLocation()) && !ScrollView::isTouchTakenByScrollView(this, touch);
    finishPress(inside ? TouchEventType::Ended : TouchEventType::Canceled);
}

void ImageButton::touchCancelled(const Touch& touch) {
    if (tracking_ && touch.getID() == touchId_) finishPress(TouchEventType::Canceled);
}

void ImageButton::finishPress(TouchEventType type) {
    // Cleared before notify, so the listener finds the button ready for a new press, and later
    // events of a cancelled touch are ignored.
    tracking_ = false;
    touchId_ = -1;
    setHighlighted(false);
    notify(type);
}

}  // namespace engine
