/*
 * Moves a container node behind a clipped viewport, driven by a finger, by timed motion or by
 * direct calls. These routes meet in applyOffset(), which sets the container's position and then
 * tells the subclass hook and the delegate. Positions sampled between touchBegan() and
 * touchEnded() give the speed that dragReleased() turns into a glide. Glides, springs and
 * animations share motion_ and one scheduled step(), so starting one replaces another.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/actions/ActionEase.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/WidgetTouch.h"

namespace engine {

namespace {
const char* const kMotionKey = "ScrollView.motion";
// Past an end, a drag moves the content at this share of the finger's speed.
constexpr float kOverscrollDrag = 0.5f;
// A glide loses speed as exp(-friction * t); past an end it brakes much harder.
constexpr float kGlideFriction = 5.0f;
// Comes on top of kGlideFriction, so past an end the rates add up to 30: a frame of 1/60 s keeps
// exp(-0.5), about 61 % of the speed.
constexpr float kOverscrollFriction = 25.0f;
// Both the least release speed that starts a glide and the speed below which a running one ends.
// Friction takes 6000 down to 20 in ln(300) / 5, about 1.14 s.
constexpr float kMinGlideSpeed = 20.0f;
constexpr float kMaxGlideSpeed = 6000.0f;
constexpr float kSpringDuration = 0.25f;
// The release speed is measured over the last part of the drag.
constexpr double kVelocityWindow = 0.1;

double now() {
    Director* d = Director::current();
    return d ? d->getTotalTime() : 0.0;
}

float rubberBand(float raw, float lo, float hi) {
    if (raw > hi) return hi + (raw - hi) * kOverscrollDrag;
    if (raw < lo) return lo + (raw - lo) * kOverscrollDrag;
    return raw;
}
}  // namespace

RefPtr<ScrollView> ScrollView::create(Size viewSize, RefPtr<Node> container) {
    auto view = makeRef<ScrollView>();
    view->setViewSize(viewSize);
    if (!container) {
        container = Node::create();
        container->setContentSize(viewSize);
    }
    view->setContainer(std::move(container));
    return view;
}

ScrollView::ScrollView() {
    container_ = Node::create();
    addChild(container_);
    touchCatcher_ = Node::create();
    addChild(touchCatcher_, std::numeric_limits<int>::max());

    // Not swallowing: the cells under the view get their touches too.
    listener_ =
        WidgetTouch::listenerFor(this, false, &ScrollView::touchBegan, &ScrollView::touchMoved,
                                 &ScrollView::touchEnded, &ScrollView::touchCancelled);
}

ScrollView::~ScrollView() {
    WidgetTouch::detach(listener_.get());
}

void ScrollView::setContainer(RefPtr<Node> container) {
    if (!container || container == container_) return;
    if (container->getParent()) container->removeFromParent();
    removeChild(container_.get());
    container_ = std::move(container);
    // With the anchor at the lower-left corner, the container's position is the content offset
    // itself, which the range formulas rely on.
    container_->setAnchorPoint(Vec2(0, 0));
    addChild(container_, 0);
}

void ScrollView::onEnter() {
    Node::onEnter();
    // The catcher is the topmost child, so the view is asked before its cells.
    WidgetTouch::attach(listener_, touchCatcher_.get());
}

void ScrollView::onExit() {
    // A leftover tracking_ would make touchBegan() refuse touches after the view is entered again.
    resetTouch();
    Node::onExit();
}

// --- offsets

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

// Scaled sizes count. A view of 300 x 400 over content of 800 x 1000 gives (-500, -600). Content
// of 200 x 100 gives (0, 300), and maxContainerOffset() then returns the same point, so it cannot
// scroll.
Vec2 ScrollView::minContainerOffset() const {
    const Size view = getViewSize();
    const Size c = container_->getContentSize();
    const float w = c.width * container_->getScaleX(), h = c.height * container_->getScaleY();
    return Vec2(std::min(view.width - w, 0.0f), view.height - h);
}

Vec2 ScrollView::maxContainerOffset() const {
    const Size view = getViewSize();
    const float h = container_->getContentSize().height * container_->getScaleY();
    // A short container rests against the top, so its range is that single point.
    return Vec2(0.0f, std::max(view.height - h, 0.0f));
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    // NaN would slip through the less-than tests of std::clamp and reach the container.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    const Vec2 target = clampOffset(offset);
    if (animated) {
        animateTo(target, kAnimationDuration);
    } else {
        stopScrolling();
        applyOffset(target);
    }
    if (dragging_ && !samples_.empty()) {
        // The drag goes on from here rather than snapping back under the finger.
        dragAnchor_ = samples_.back().location;
        dragStartOffset_ = getContentOffset();
    }
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    animateTo(clampOffset(offset), seconds);
}

void ScrollView::applyOffset(Vec2 offset) {
    if (container_->getPosition() == offset) return;
    container_->setPosition(offset);
    // The callbacks may drop the last outside reference to the view; this one lasts until both
    // have returned.
    RefPtr<ScrollView> keep(this);
    offsetChanged();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::animateTo(Vec2 offset, float seconds) {
    // Written as a negation so that NaN seconds also jump straight to the end, as zero does;
    // step() divides by the duration.
    if (!(seconds > 0.0f) || offset == getContentOffset()) {
        stopScrolling();
        applyOffset(offset);
        return;
    }
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animDuration_ = seconds;
    animElapsed_ = 0.0f;
    startMotion(Motion::Animating);
}

void ScrollView::stopScrolling() {
    startMotion(Motion::None);
}

// One callback under kMotionKey serves both kinds of motion. Going from a glide to an animation
// just changes motion_, and the isScheduled() test keeps a second callback from being added.
void ScrollView::startMotion(Motion motion) {
    motion_ = motion;
    if (motion == Motion::None) {
        unschedule(kMotionKey);
    } else if (!isScheduled(kMotionKey)) {
        schedule([this](float dt) { step(dt); }, kMotionKey);
    }
}

void ScrollView::step(float dt) {
    if (motion_ == Motion::Animating) {
        animElapsed_ += dt;
        const float t = animElapsed_ / animDuration_;
        if (t >= 1.0f) {
            // Stop first: the delegate may start something new when it hears of the end.
            stopScrolling();
            applyOffset(animTo_);
            return;
        }
        applyOffset(Vec2::lerp(animFrom_, animTo_, ActionEase::apply(EaseType::Out, 2.0f, t)));
        return;
    }
    if (motion_ != Motion::Gliding) return;
    // The offset advances at the old speed before friction acts: 600 units per second over 1/60 s
    // moves 10 units and leaves about 552.
    Vec2 next = getContentOffset() + velocity_ * dt;
    const Vec2 clamped = clampOffset(next);
    velocity_ = velocity_ * std::exp(-kGlideFriction * dt);
    if (!bounceable_) {
        if (clamped.x != next.x) velocity_.x = 0;
        if (clamped.y != next.y) velocity_.y = 0;
        next = clamped;
    } else if (clamped != next) {
        velocity_ = velocity_ * std::exp(-kOverscrollFriction * dt);
    }
    const bool slow = velocity_.length() < kMinGlideSpeed;
    // Stopped before applyOffset(), so a listener can start a new motion from its callback. The
    // test below sees that motion through isScrolling() and then leaves out the spring.
    if (slow) stopScrolling();
    applyOffset(next);
    if (slow && !isScrolling() && !isOffsetInRange(getContentOffset())) {
        animateTo(clampOffset(getContentOffset()), kSpringDuration);
    }
}

// --- touches

void ScrollView::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    listener_->setEnabled(on);
    if (on) return;
    // Read before resetTouch() clears it. touchEnded() will ignore the finger from now on, so
    // content it pulled past an end is sent back from here.
    const bool wasDragging = dragging_;
    resetTouch();
    if (wasDragging && !isOffsetInRange(getContentOffset())) {
        animateTo(clampOffset(getContentOffset()), kSpringDuration);
    }
}

void ScrollView::resetTouch() {
    tracking_ = false;
    dragging_ = false;
    touchMoved_ = false;
    touchId_ = -1;
    samples_.clear();
}

Rect ScrollView::getViewRect() const {
    const Size s = getViewSize();
    return getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

bool ScrollView::isTouchTakenByScrollView(const Node* node, const Touch& touch) {
    // The walk starts at the parent, so a scroll view passed as the node asks about the views
    // around it, not itself.
    for (const Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
        auto* view = dynamic_cast<const ScrollView*>(p);
        if (view && view->touchId_ == touch.getID() && view->touchMoved_) return true;
    }
    return false;
}

bool ScrollView::isPointInEnclosingViewports(const Node* node, Vec2 worldPoint) {
    for (const Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
        auto* view = dynamic_cast<const ScrollView*>(p);
        if (view && view->clipping_ && !view->getViewRect().containsPoint(worldPoint)) {
            return false;
        }
    }
    return true;
}

bool ScrollView::touchBegan(const Touch& touch) {
    if (tracking_) return false;  // one finger at a time
    // Whatever the last touch was, this one starts as a tap.
    resetTouch();
    if (!touchEnabled_ || isPaused() || !isRunning()) return false;
    const Vec2 at = touch.getLocation();
    if (!getViewRect().containsPoint(at) || !isPointInEnclosingViewports(this, at)) return false;
    // A touch catches a gliding list.
    stopScrolling();
    tracking_ = true;
    touchId_ = touch.getID();
    samples_.push_back({now(), at});
    return true;
}

// A perfect diagonal suits either direction. touchMoved() asks again on each move until a drag
// starts, with the whole distance from the touch's start: a vertical view turns down (12, 5) but
// accepts (12, 20).
bool ScrollView::wantsDrag(Vec2 moved) const {
    switch (direction_) {
        case ScrollViewDirection::Horizontal:
            return std::fabs(moved.x) >= std::fabs(moved.y);
        case ScrollViewDirection::Vertical:
            return std::fabs(moved.y) >= std::fabs(moved.x);
        case ScrollViewDirection::Both:
            return true;
    }
    return true;
}

// Works from the drag's start rather than the current offset, so overscroll damping does not pile
// up from move to move. Starting at -10 with an upper end of 0, a travel of 50 gives raw 40, hence
// 20 with bounce and 0 without.
Vec2 ScrollView::dragOffsetFor(Vec2 location) const {
    const Vec2 delta = location - dragAnchor_;
    Vec2 offset = getContentOffset();
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    auto along = [&](float start, float d, float l, float h) {
        const float raw = start + d;
        return bounceable_ ? rubberBand(raw, l, h) : std::clamp(raw, l, h);
    };
    if (scrollsX()) offset.x = along(dragStartOffset_.x, delta.x, lo.x, hi.x);
    if (scrollsY()) offset.y = along(dragStartOffset_.y, delta.y, lo.y, hi.y);
    return offset;
}

void ScrollView::touchMoved(const Touch& touch) {
    if (!tracking_ || touch.getID() != touchId_) return;
    const Vec2 at = touch.getLocation();
    samples_.push_back({now(), at});
    // Only the recent past matters for the release speed.
    while (samples_.size() > 2 && samples_[1].time < samples_.back().time - 2 * kVelocityWindow) {
        // Testing the second sample leaves one older than the 0.2 s limit in place, as a base for
        // the speed when moves are sparse.
        samples_.erase(samples_.begin());
    }
    const Vec2 moved = at - touch.getStartLocation();
    if (!touchMoved_ && moved.length() > kTapSlop) touchMoved_ = true;
    if (touchMoved_ && !dragging_ && wantsDrag(moved)) {
        bool outerDrags = false;
        for (Node* p = getParent(); p && !outerDrags; p = p->getParent()) {
            auto* outer = dynamic_cast<ScrollView*>(p);
            outerDrags = outer && outer->dragging_ && outer->touchId_ == touchId_;
        }
        if (!outerDrags) {
            dragging_ = true;
            // From here on the content follows the finger.
            dragAnchor_ = at;
            // Measuring from here rather than from the touch's start spares the content a jump by
            // the slop distance.
            dragStartOffset_ = getContentOffset();
        }
    }
    if (dragging_) applyOffset(dragOffsetFor(at));
}

// Averages from the newest sample at least 0.1 s older than the last, or from the oldest if there
// is none. With times 0.00, 0.05, 0.12 and 0.16 it starts at 0.05; 33 units over 0.11 s make 300
// per second.
Vec2 ScrollView::releaseVelocity() const {
    if (samples_.size() < 2) return Vec2();
    const Sample& last = samples_.back();
    const Sample* from = &samples_.front();
    for (const Sample& s : samples_) {
        if (s.time <= last.time - kVelocityWindow) from = &s;
    }
    const double dt = last.time - from->time;
    if (dt < 1e-4) return Vec2();
    Vec2 v = (last.location - from->location) / static_cast<float>(dt);
    if (!scrollsX()) v.x = 0;
    if (!scrollsY()) v.y = 0;
    const float speed = v.length();
    return speed > kMaxGlideSpeed ? v * (kMaxGlideSpeed / speed) : v;
}

void ScrollView::touchEnded(const Touch& touch) {
    if (!tracking_ || touch.getID() != touchId_) return;
    const Vec2 at = touch.getLocation();
    if (samples_.empty() || samples_.back().location != at) {
        // The finger lifted somewhere it never reported moving to.
        samples_.push_back({now(), at});
        if ((at - touch.getStartLocation()).length() > kTapSlop) touchMoved_ = true;
        if (dragging_) applyOffset(dragOffsetFor(at));
    } else {
        // Repeats the position with the present time, so a finger that rested before lifting
        // yields little or no speed.
        samples_.push_back({now(), at});
    }
    const bool wasDragging = dragging_;
    const Vec2 velocity = releaseVelocity();
    // touchId_ and touchMoved_ are kept, because TableView and the content still ask whether this
    // touch was a tap.
    tracking_ = false;
    dragging_ = false;
    samples_.clear();
    if (wasDragging) {
        dragReleased(velocity);
    } else if (!isScrolling() && !isOffsetInRange(getContentOffset())) {
        animateTo(clampOffset(getContentOffset()), kSpringDuration);
    }
}

void ScrollView::touchCancelled(const Touch& touch) {
    if (!tracking_ || touch.getID() != touchId_) return;
    tracking_ = false;
    dragging_ = false;
    touchMoved_ = true;  // whatever it was, it is not a tap
    samples_.clear();
    if (!isOffsetInRange(getContentOffset())) {
        animateTo(clampOffset(getContentOffset()), kSpringDuration);
    }
}

void ScrollView::dragReleased(Vec2 velocity) {
    // Past an end the release speed is dropped and the spring takes over. In range, a speed under
    // kMinGlideSpeed leaves the content where it is.
    if (!isOffsetInRange(getContentOffset())) {
        animateTo(clampOffset(getContentOffset()), kSpringDuration);
    } else if (velocity.length() >= kMinGlideSpeed) {
        velocity_ = velocity;
        startMotion(Motion::Gliding);
    }
}

// --- drawing

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentMoved) {
    if (!clipping_ || !isVisible()) {
        Node::visit(renderer, parentToWorld, parentMoved);
        return;
    }
    const Size s = getViewSize();
    // Just the clip rectangle needs this view's own world transform; Node::visit() gets the
    // parent's, as in the unclipped call above.
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    renderer.pushClip(toWorld.apply(Rect(0, 0, s.width, s.height)));
    Node::visit(renderer, parentToWorld, parentMoved);
    renderer.popClip();
}

}  // namespace engine
