/*
 * Keeps a tree of nodes and, for each, its place, look, life and timers. Place setters mark
 * matrices stale; the local one is rebuilt when asked for, the world one when visit() walks from
 * parent to child. Displayed opacity and colour are instead pushed down to cascading children at
 * once. Tree changes drive the life calls: a child added to a running node enters, a removed one
 * exits and may be cleaned up. Actions and schedules live in the current director's managers,
 * keyed by node, and stay paused unless the node runs and is not paused itself.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/notify/NotificationCenter.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

namespace {
uint64_t g_arrivalCounter = 0;
// Drawing happens on the main thread only; see Node::setPixelGrid.
float pixelGrid = 0;

// Null when no director is current; callers then skip the call, so nodes can be built and
// destroyed without one.
Scheduler* scheduler() {
    Director* d = Director::current();
    return d ? d->getScheduler() : nullptr;
}

ActionManager* actionManager() {
    Director* d = Director::current();
    return d ? d->getActionManager() : nullptr;
}

// Multiplies two channels as fractions of 255, adding 127 to round to nearest: 3 by 128 gives 511
// / 255 = 2, where plain division would give 1. A `by` of 255 leaves the value unchanged.
uint8_t scaleChannel(uint8_t value, uint8_t by) {
    return static_cast<uint8_t>((static_cast<unsigned>(value) * by + 127) / 255);
}
}  // namespace

RefPtr<Node> Node::create() {
    return makeRef<Node>();
}

Node::Node() = default;

Node::~Node() {
    // First: nothing posted while the rest of the node goes may reach its observers.
    observers_.clear();
    if (auto* am = actionManager()) am->removeAllActionsFromTarget(this);
    if (auto* s = scheduler()) s->unscheduleAllForTarget(this);
    if (listenerCount_ > 0) {
        if (Director* d = Director::current())
            d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    // Children held by other handles outlive this node and must not keep a pointer to it.
    for (auto& c : children_) c->parent_ = nullptr;
}

// --- notifications

void Node::observe(const std::string& name, std::function<void(const Value&)> handler) {
    ObserverHandle h = NotificationCenter::getInstance()->observe(name, std::move(handler));
    if (!h) return;
    // Handles of a center that was destroyed since (tests) are dead weight.
    std::erase_if(observers_, [](const ObserverHandle& o) { return !o.isActive(); });
    observers_.push_back(std::move(h));
}

// --- place

void Node::setPosition(Vec2 p) {
    // An unchanged position leaves both cached matrices valid, so the subtree need not be
    // recomputed on the next visit.
    if (p == position_) return;
    position_ = p;
    markTransformDirty();
    worldDirty_ = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    // setContentSize() forms the same product, so it stays right whichever of the two changes.
    // Size 100 x 40 with anchor (0.5, 0.5) gives (50, 20).
    anchorInPoints_ = Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    markTransformDirty();
    worldDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
    worldDirty_ = true;
}

void Node::setContentSize(Size s) {
    contentSize_ = s;
    anchorInPoints_ = Vec2(s.width * anchor_.x, s.height * anchor_.y);
    markTransformDirty();
    worldDirty_ = true;
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
    worldDirty_ = true;
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
    worldDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
    worldDirty_ = true;
}

// --- look

void Node::setOpacity(uint8_t o) {
    realOpacity_ = o;
    // A parent that does not cascade counts as fully opaque.
    uint8_t parentOpacity =
        (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : uint8_t{255};
    updateDisplayedOpacity(parentOpacity);
}

// The node's own opacity stays as set and only the product is stored as displayed, so a parent's
// fade can be undone without loss. The walk stops at a node that does not cascade, since its
// children do not depend on it.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = scaleChannel(realOpacity_, parentOpacity);
    if (cascadeOpacity_) {
        for (auto& c : children_) c->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::setCascadeOpacityEnabled(bool on) {
    cascadeOpacity_ = on;
    // Switching off hands the children 255, which frees them from this node's opacity and leaves
    // them their own.
    for (auto& c : children_) c->updateDisplayedOpacity(on ? displayedOpacity_ : uint8_t{255});
}

void Node::setColor(Color3B c) {
    realColor_ = c;
    Color3B parentColor =
        (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(Color3B p) {
    displayedColor_ = {scaleChannel(realColor_.r, p.r), scaleChannel(realColor_.g, p.g),
                       scaleChannel(realColor_.b, p.b)};
    if (cascadeColor_) {
        for (auto& c : children_) c->updateDisplayedColor(displayedColor_);
    }
}

void Node::setCascadeColorEnabled(bool on) {
    cascadeColor_ = on;
    for (auto& c : children_) c->updateDisplayedColor(on ? displayedColor_ : Color3B::white());
}

// --- tree

void Node::addChild(RefPtr<Node> child) {
    // Passes a copy, not a move: the order in which arguments are evaluated is unspecified, so a
    // move could empty `child` before its z is read.
    if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(RefPtr<Node> child, int localZOrder, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(std::move(child), localZOrder);
}

void Node::addChild(RefPtr<Node> child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(std::move(child), localZOrder);
}

// The other overloads end here. A node has one parent at most, so it must be removed from the old
// one before it is added to another.
void Node::addChild(RefPtr<Node> child, int localZOrder) {
    if (!child || child.get() == this) return;
    if (child->parent_) {
        std::fprintf(stderr, "engine: a node that already has a parent was added again\n");
        return;
    }
    child->parent_ = this;
    insertChild(child, localZOrder);
    // The child's world matrix was computed under another parent or never. An unmoved parent
    // reports no movement in visit(), so without this flag the child would be drawn at its old
    // place.
    child->worldDirty_ = true;
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    // Comes last, so that the child's onEnter() already sees its parent, its siblings and its
    // displayed look.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(RefPtr<Node> child, int z) {
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++g_arrivalCounter;
    // Finds the first sibling with a greater z, which keeps the list sorted and puts the child
    // after its equals: z 0 goes to index 3 in -1, 0, 0, 5. visit() relies on this order.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int zz, const RefPtr<Node>& n) { return zz < n->localZOrder_; });
    children_.insert(pos, std::move(child));
}

void Node::detachChild(size_t index, bool cleanup) {
    // This handle keeps the child alive through the call-backs and the erase, even if the list
    // held the last other one.
    RefPtr<Node> child = children_[index];
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, a child that was running keeps its actions and schedules, paused by
    // onExit(), and they go on when it enters again.
    if (cleanup) child->cleanup();
    // The call-backs above may have changed the children; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    // A call-back may already have given the child to another parent, whose pointer must stay.
    if (child->parent_ == this) child->parent_ = nullptr;
    if (cascadeOpacity_) child->updateDisplayedOpacity(255);
    if (cascadeColor_) child->updateDisplayedColor(Color3B::white());
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            // The index is stale once the call-backs have run, so the loop must not go on.
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Works on a copy because each removal changes children_ and may run call-backs. A child that
    // a call-back has already removed is no longer found by removeChild() and is skipped.
    std::vector<RefPtr<Node>> old = children_;
    for (auto& c : old) removeChild(c.get(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last handle to this node, so nothing here touches the node after the
    // call.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const RefPtr<Node>& n) { return n.get() == child; });
    if (it == children_.end()) return;
    // Holds the child while it is out of the list; the erase could otherwise destroy it. The child
    // neither exits nor enters, so its actions run on.
    RefPtr<Node> keep = *it;
    children_.erase(it);
    insertChild(keep, localZOrder);
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        // With no siblings to sort among, the value is just kept; addChild() without a z uses it
        // later.
        localZOrder_ = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_) {
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Unnamed nodes have an empty name, so an empty query would match the first of them.
    if (name.empty()) return nullptr;
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

// --- space

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        float x = position_.x, y = position_.y;
        // Moves the anchor's target so that the lower-left corner lands on the position. With
        // position (10, 20) and anchor point (50, 20) the anchor goes to (60, 40), and the last
        // step below brings the corner back to (10, 20).
        if (ignoreAnchor_) {
            x += anchorInPoints_.x;
            y += anchorInPoints_.y;
        }
        // The rightmost factor acts first: the anchor point is moved to the origin, then scaled,
        // rotated and put in its place. Scale and rotation therefore leave the anchor point fixed.
        AffineTransform t = AffineTransform::translation(x, y);
        if (rotation_ != 0.0f) t = t * AffineTransform::rotation(rotation_);
        if (scaleX_ != 1.0f || scaleY_ != 1.0f) t = t * AffineTransform::scale(scaleX_, scaleY_);
        if (anchorInPoints_.x != 0.0f || anchorInPoints_.y != 0.0f) {
            t = t * AffineTransform::translation(-anchorInPoints_.x, -anchorInPoints_.y);
        }
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Goes up the parents instead of using worldTransform_, so the result is current between
    // frames and free of pixel-grid rounding.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    // With anchor point (50, 20), the node point (60, 20) becomes (10, 0).
    return convertToNodeSpace(worldPoint) - anchorInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorInPoints_);
}

Vec2 Node::convertTouchToNodeSpace(const Touch& touch) const {
    return convertToNodeSpace(touch.getLocation());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- life

void Node::onEnter() {
    // Set before the children enter: a child added by one of their call-backs then enters within
    // addChild(), and the running_ check below keeps it from entering twice.
    running_ = true;
    // The copy keeps the loop valid and the children alive while call-backs change the tree; the
    // parent_ check skips those that have left meanwhile.
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids) {
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
    applyPausedState();
    if (onEnterCallback_) {
        // Calls a copy, so that the call-back may replace or clear onEnterCallback_ without
        // destroying the function being run.
        auto cb = onEnterCallback_;
        cb();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids) {
        if (c->parent_ == this) c->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    // Must come before applyPausedState(), which reads it; this node's timers are thus paused
    // before its children exit.
    running_ = false;
    applyPausedState();
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids) {
        if (c->parent_ == this && c->running_) c->onExit();
    }
    if (onExitCallback_) {
        auto cb = onExitCallback_;
        cb();
    }
}

// Does not depend on running_, so it also ends what was started on a node off stage. It leaves the
// children attached.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> kids = children_;
    for (auto& c : kids) c->cleanup();
}

// The request outlasts leaving and entering the scene: a node paused by hand stays paused after
// onEnter() until resume() is called.
void Node::pause() {
    userPaused_ = true;
    applyPausedState();
}

void Node::resume() {
    userPaused_ = false;
    applyPausedState();
}

void Node::applyPausedState() {
    bool paused = isEffectivelyPaused();
    // The managers hear only of real changes. appliedPaused_ starts true because a new node is not
    // running, so the first onEnter() is what resumes it.
    if (paused == appliedPaused_) return;
    appliedPaused_ = paused;
    if (auto* s = scheduler()) paused ? s->pauseTarget(this) : s->resumeTarget(this);
    if (auto* am = actionManager()) paused ? am->pauseTarget(this) : am->resumeTarget(this);
}

// --- actions

Action* Node::runAction(RefPtr<Action> action) {
    auto* am = actionManager();
    if (!action || !am) return nullptr;
    // Taken before the move empties the handle. The returned pointer owns nothing, so it must not
    // be used once the action is gone.
    Action* raw = action.get();
    // On a node off stage the action is added paused and starts when the node enters.
    am->addAction(std::move(action), this, isEffectivelyPaused());
    return raw;
}

void Node::stopAllActions() {
    if (auto* am = actionManager()) am->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (auto* am = actionManager()) am->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (auto* am = actionManager()) am->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (auto* am = actionManager()) am->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    auto* am = actionManager();
    return am ? am->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    auto* am = actionManager();
    return am ? am->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- schedules

void Node::scheduleUpdateWithPriority(int priority) {
    if (auto* s = scheduler()) {
        // The lambda holds a bare pointer to the node, so the destructor has to unschedule it.
        s->scheduleUpdate([this](float dt) { update(dt); }, this, priority, isEffectivelyPaused(),
                          this);
    }
}

void Node::unscheduleUpdate() {
    if (auto* s = scheduler()) s->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(ScheduleCallback cb, const std::string& key) {
    schedule(std::move(cb), 0.0f, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(ScheduleCallback cb, float interval, const std::string& key) {
    schedule(std::move(cb), interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(ScheduleCallback cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (auto* s = scheduler()) {
        s->schedule(std::move(cb), this, key, interval, repeat, delay, isEffectivelyPaused(), this);
    }
}

void Node::scheduleOnce(ScheduleCallback cb, float delay, const std::string& key) {
    // The count is of repeats after the first call, so 0 means a single call.
    schedule(std::move(cb), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (auto* s = scheduler()) s->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (auto* s = scheduler()) s->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    auto* s = scheduler();
    return s && s->isScheduled(key, const_cast<Node*>(this));
}

// --- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentMoved) {
    if (!visible_) {
        // Remember that the parent moved, for when the node shows again.
        if (parentMoved) worldDirty_ = true;
        return;
    }
    // Passed on to the children, because a new matrix here makes theirs stale even when they did
    // not move themselves.
    const bool moved = parentMoved || worldDirty_;
    if (moved) {
        worldTransform_ = parentToWorld * getNodeToParentTransform();
        if (pixelGrid > 0) {
            // Children inherit the rounded place, so a moving parent and its children round
            // alike and never shift against each other.
            worldTransform_.tx = std::round(worldTransform_.tx * pixelGrid) / pixelGrid;
            worldTransform_.ty = std::round(worldTransform_.ty * pixelGrid) / pixelGrid;
        }
        worldDirty_ = false;
    }
    size_t i = 0;
    const size_t n = children_.size();
    // Children with negative z are drawn before the node, hence behind it, and the second loop
    // goes on from the same index. With z -2, -1, 0, 3 two are drawn before and two after. The
    // count is taken once, so the list must not change while drawing.
    for (; i < n && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, worldTransform_, moved);
    }
    draw(renderer, worldTransform_);
    for (; i < n; ++i) children_[i]->visit(renderer, worldTransform_, moved);
}

void Node::draw(Renderer&, const AffineTransform&) {}

bool Node::setPixelGrid(float pixelsPerUnit) {
    // NaN, infinity, zero and negative values all turn rounding off. A grid of 2 rounds to halves:
    // 10.3 becomes 21 / 2 = 10.5.
    const float grid = std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0 ? pixelsPerUnit : 0.0f;
    if (grid == pixelGrid) return false;
    pixelGrid = grid;
    // Nodes at rest keep places rounded to the old grid, since visit() rounds only what moved.
    // After a true result the tree must be visited with parentMoved set for the new grid to reach
    // them.
    return true;
}

void Node::setShaderProgram(RefPtr<ShaderProgram> program) {
    program_ = std::move(program);
}

}  // namespace engine
