#pragma once
// Node: one element of the scene graph, and the base of every sprite, label, layer and screen.
//
// A node has a place in its parent (position, anchor point, content size, scale, rotation),
// a look (visibility, opacity and colour, which cascade to the children when asked), a z-order
// among its siblings (equal z keeps the order of arrival), a tag and a name, and its children,
// which it owns. While it is part of the running scene it is "running": its actions and
// schedules tick and its touch listeners hear touches. Removing a node with cleanup ends its
// actions and schedules for good; this is safe from inside any of its call-backs, because the
// engine keeps the node alive until the call-back returns.
//
// A node may own NotificationCenter observers (observe()): they live exactly as long as the
// node, on stage or off, paused or not, and end when its destruction begins.
//
// Nodes live in RefPtr handles only (create() or makeRef), never on the stack.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/notify/ObserverHandle.h"

namespace engine {

class Action;
class Renderer;
class ShaderProgram;
class Touch;
class Value;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    using ScheduleCallback = std::function<void(float)>;

    static RefPtr<Node> create();
    Node();
    ~Node() override;

    // --- place
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // (0,0) is the lower-left corner of the content, (1,1) the upper right.
    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return anchorInPoints_; }
    // When set, the position places the lower-left corner whatever the anchor (layers, scenes).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }

    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // --- look
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    virtual void setColor(Color3B c);
    Color3B getColor() const { return realColor_; }
    Color3B getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedColor(Color3B parentColor);

    // --- tree
    void addChild(RefPtr<Node> child);
    void addChild(RefPtr<Node> child, int localZOrder);
    void addChild(RefPtr<Node> child, int localZOrder, int tag);
    void addChild(RefPtr<Node> child, int localZOrder, const std::string& name);
    // Does nothing when `child` is not a child of this node.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    // Moves the child among its siblings; it goes after the others of the same z.
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // Direct children only; null when absent.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Children in drawing order: lower z first, equal z in order of arrival.
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- space
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const {
        return getNodeToParentTransform().inverse();
    }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The same, measured from the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch& touch) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- life
    // Called when the node joins / leaves the running scene. Overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Ends every action and schedule of the node and of its children.
    virtual void cleanup();
    void setOnEnterCallback(std::function<void()> cb) { onEnterCallback_ = std::move(cb); }
    void setOnExitCallback(std::function<void()> cb) { onExitCallback_ = std::move(cb); }
    bool isRunning() const { return running_; }

    // Pauses / resumes this node's actions, schedules and touch listeners (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return userPaused_; }

    // --- notifications
    // Observes `name` on the NotificationCenter for as long as this node exists, on stage or
    // off, paused or not: the handler is never called once Node's destructor has begun, also
    // when the node goes during a post (the rest of that post skips it). Subclass destructors
    // run before Node's, so they must not post what their own handlers hear. Register once (in
    // init or the constructor, not in onEnter, which may run many times); to end one observer
    // early, keep your own ObserverHandle from NotificationCenter::observe() instead. Do not
    // capture a RefPtr to this node in the handler: the node would keep itself alive.
    void observe(const std::string& name, std::function<void(const Value&)> handler);

    // --- actions
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules
    // update(dt) every frame while running.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Every frame / every `interval` seconds / `repeat` + 1 times after `delay`, under `key`.
    // Scheduling a key again replaces the old schedule.
    void schedule(ScheduleCallback cb, const std::string& key);
    void schedule(ScheduleCallback cb, float interval, const std::string& key);
    void schedule(ScheduleCallback cb, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(ScheduleCallback cb, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- drawing
    // Draws this node and its children; invisible nodes draw nothing, children included.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentMoved);
    // Draws the node itself; the base draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& toWorld);

    // Frame pixels per design unit that world places are rounded to as nodes are drawn (0:
    // none); set by the director before each frame. True when it changed.
    static bool setPixelGrid(float pixelsPerUnit);

    // The program this node (not its children) is drawn with; null is the renderer's default.
    void setShaderProgram(RefPtr<ShaderProgram> program);
    ShaderProgram* getShaderProgram() const { return program_.get(); }

    // Event-listener bookkeeping, kept by the EventDispatcher.
    int listenerCount_ = 0;

protected:
    bool isEffectivelyPaused() const { return userPaused_ || !running_; }
    void applyPausedState();
    const AffineTransform& worldTransformFromVisit() const { return worldTransform_; }

private:
    void insertChild(RefPtr<Node> child, int z);
    void detachChild(size_t index, bool cleanup);
    void markTransformDirty() { transformDirty_ = true; }

    Vec2 position_;
    Vec2 anchor_;
    Vec2 anchorInPoints_;
    Size contentSize_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchor_ = false;
    bool visible_ = true;

    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;

    bool running_ = false;
    bool userPaused_ = false;
    bool appliedPaused_ = true;
    std::function<void()> onEnterCallback_, onExitCallback_;

    std::vector<ObserverHandle> observers_;

    RefPtr<ShaderProgram> program_;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    AffineTransform worldTransform_;
    bool worldDirty_ = true;
};

}  // namespace engine
