#pragma once
// ScrollView: a window (the viewport) onto a larger container node that the player drags.
//
// The scroll view's content size is the viewport; the container's content size is what can be
// scrolled, and its position is the content offset: (0, 0) shows the container's lower-left
// corner, minContainerOffset() its top or right end. Content smaller than the viewport rests
// against the viewport's top-left corner. Children drawn by the container are clipped to the
// viewport. Put content into getContainer(), not into the scroll view itself.
//
// Touches: the scroll view hears a touch on its viewport before its content does, claims it
// and does not swallow it, so buttons inside still get their touches. While the touch stays
// within kTapSlop of where it began it is a tap and belongs to the content. Once it moves
// further, the scroll view takes it over: isTouchTakenByScrollView() turns true for the content
// (ImageButton, Menu and table cells then end their press as cancelled), and the scroll view
// drags if the move runs along a direction it scrolls and no scroll view around it is already
// dragging the same touch. So a vertical list inside a horizontal page view scrolls with
// vertical drags and leaves horizontal ones to the pages. Touches outside the viewport, or on
// a viewport scrolled out of sight by an enclosing scroll view, are not claimed.
//
// With bounce on, a drag may pull the content past its ends (at half the finger's speed), and
// it springs back after release; with bounce off it stops at the ends. A drag released while
// moving glides on for a short while, slowing down.

#include <vector>

#include "engine/events/EventListener.h"
#include "engine/scene/Node.h"

namespace engine {

class ScrollView;

// Told of every change of the offset: from a drag, a glide, a spring, an animation or code.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView*) {}
};

enum class ScrollViewDirection { Horizontal, Vertical, Both };

class ScrollView : public Node {
public:
    // How far (design units) a touch may wander and still be a tap.
    static constexpr float kTapSlop = 10.0f;
    // How long setContentOffset(offset, true) takes.
    static constexpr float kAnimationDuration = 0.15f;

    // A null container gets an empty node of the viewport's size.
    static RefPtr<ScrollView> create(Size viewSize, RefPtr<Node> container = nullptr);
    ScrollView();
    ~ScrollView() override;

    void setViewSize(Size size) { setContentSize(size); }
    Size getViewSize() const { return getContentSize(); }
    // Never null. The old container goes; a null one is ignored.
    void setContainer(RefPtr<Node> container);
    Node* getContainer() const { return container_.get(); }

    virtual void setDirection(ScrollViewDirection direction) { direction_ = direction; }
    ScrollViewDirection getDirection() const { return direction_; }

    // The offset is kept within [minContainerOffset(), maxContainerOffset()]. Animated moves
    // take kAnimationDuration and end exactly at the offset. Either way a drag, glide or other
    // animation in progress stops.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Stops a glide, spring or animation where it is.
    void stopScrolling();
    // Moving on its own (gliding, springing back or animating).
    bool isScrolling() const { return motion_ != Motion::None; }

    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool on) { clipping_ = on; }
    bool isClippingToBounds() const { return clipping_; }

    // Not owned; null for none.
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // The finger is down and moving the content.
    bool isDragging() const { return dragging_; }
    // The touch in progress, or the last one until the next begins, has left the tap slop.
    bool isTouchMoved() const { return touchMoved_; }
    // The viewport in world coordinates.
    Rect getViewRect() const;

    // True when a scroll view around `node` has taken `touch` over (see above).
    static bool isTouchTakenByScrollView(const Node* node, const Touch& touch);
    // False when `worldPoint` lies outside the viewport of any scroll view around `node`:
    // content scrolled out of sight cannot be touched.
    static bool isPointInEnclosingViewports(const Node* node, Vec2 worldPoint);

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentMoved) override;
    void onEnter() override;
    void onExit() override;

protected:
    // The touch handlers; subclasses extend them and call these first.
    virtual bool touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch);
    virtual void touchEnded(const Touch& touch);
    virtual void touchCancelled(const Touch& touch);
    // The finger has left the screen after a drag; `velocity` is the content's, in units per
    // second. Springs back when past an end, else glides. PageView snaps to a page instead.
    virtual void dragReleased(Vec2 velocity);
    // After every change of the offset, before the delegate hears of it.
    virtual void offsetChanged() {}

    Vec2 clampOffset(Vec2 offset) const;
    bool isOffsetInRange(Vec2 offset) const { return clampOffset(offset) == offset; }
    // Moves the container and tells whoever listens; nothing when it does not move.
    void applyOffset(Vec2 offset);
    // Eases to `offset` over `seconds`, unclamped (the caller has clamped it).
    void animateTo(Vec2 offset, float seconds);
    // The offset the running drag started from.
    Vec2 getDragStartOffset() const { return dragStartOffset_; }

private:
    enum class Motion { None, Gliding, Animating };
    struct Sample {
        double time;
        Vec2 location;
    };

    bool scrollsX() const { return direction_ != ScrollViewDirection::Vertical; }
    bool scrollsY() const { return direction_ != ScrollViewDirection::Horizontal; }
    bool wantsDrag(Vec2 moved) const;
    Vec2 dragOffsetFor(Vec2 location) const;
    Vec2 releaseVelocity() const;
    void startMotion(Motion motion);
    void step(float dt);
    void resetTouch();

    RefPtr<Node> container_;
    // Carries the touch listener, drawn after the container so it hears touches before it.
    RefPtr<Node> touchCatcher_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    ScrollViewDelegate* delegate_ = nullptr;
    ScrollViewDirection direction_ = ScrollViewDirection::Both;
    bool touchEnabled_ = true;
    bool bounceable_ = true;
    bool clipping_ = true;

    // The touch being followed, if any, and the last one once it ended.
    bool tracking_ = false;
    int touchId_ = -1;
    bool touchMoved_ = false;
    bool dragging_ = false;
    Vec2 dragAnchor_;
    Vec2 dragStartOffset_;
    std::vector<Sample> samples_;

    Motion motion_ = Motion::None;
    Vec2 velocity_;
    Vec2 animFrom_, animTo_;
    float animDuration_ = 0.0f;
    float animElapsed_ = 0.0f;
};

}  // namespace engine
