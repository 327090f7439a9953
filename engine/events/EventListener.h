#pragma once
// Event listeners: the touch listener (one touch at a time, with swallowing) and the keyboard
// listener (with swallowing too). A listener is registered with the EventDispatcher either for
// a node (then it hears events only while the node is running, visible all the way up and not
// paused, ordered by the node's place in the scene, front first) or with a fixed priority.
// Touches and keys use the same order (see EventDispatcher.h).

#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The node of a scene-graph listener; null for fixed-priority ones or once removed.
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t arrival_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create() {
        return makeRef<EventListenerTouchOneByOne>();
    }

    // Return true to claim the touch: moved, ended and cancelled then come to this listener.
    std::function<bool(const Touch&)> onTouchBegan;
    std::function<void(const Touch&)> onTouchMoved;
    std::function<void(const Touch&)> onTouchEnded;
    std::function<void(const Touch&)> onTouchCancelled;

    // A swallowing listener that claims a touch hides it from every listener behind it.
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create() { return makeRef<EventListenerKeyboard>(); }

    // A press goes front to back to every listener that may hear it (until one swallows); the
    // release of that key then goes to the listeners that heard its press and may still hear
    // (registered, enabled, node on stage, visible and not paused), in the same order.
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;

    // A swallowing listener hides every key it hears, press and release, from every listener
    // behind it, whether or not it has a handler for it, and even when its handler removes it
    // (a dialog that closes on Back still takes that Back). A modal layer swallows so that the
    // screen beneath never hears the keys meant for the dialog. Read after the press handler.
    void setSwallowKeys(bool on) { swallow_ = on; }
    bool isSwallowKeys() const { return swallow_; }

private:
    bool swallow_ = false;
};

}  // namespace engine
