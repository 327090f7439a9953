#pragma once
// EventDispatcher: hands touches and keys to the listeners, front to back.
//
// Touch listeners work one touch at a time: on "began" each listener in turn may claim the
// touch; the touch's moves, end or cancel then go to the listeners that claimed it. A listener
// that swallows stops a claimed touch from reaching the listeners behind it.
//
// Keys work the same way: a press goes to the keyboard listeners in turn, and one that swallows
// (EventListenerKeyboard::setSwallowKeys) hides it from every listener behind it; the release
// of that key goes only to the listeners that heard its press and can still hear. A release
// whose press nobody heard (pressed while disabled, say) is dropped, so a listener never hears
// a release without its press.
//
// The order, for touches and keys alike: fixed priorities below zero (lowest first), then node
// listeners by the node's place in the running scene (the front-most first: children in front
// of their parent, negative z behind it, equal z the later in front), then fixed priorities
// above zero (lowest first); equal places keep the order of registration. Node listeners of
// hidden (anywhere up the tree), paused or off-stage nodes are skipped, so they neither hear
// nor swallow. Listeners may be added or removed from inside any handler; removed ones hear
// nothing more, added ones hear the next event.

#include <map>
#include <vector>

#include "engine/events/EventListener.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node);
    // Priority 0 is kept for node listeners; a 0 here counts as 1.
    void addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();

    // While disabled (during a scene transition, say) nothing is delivered.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // The entry for touches in design coordinates; Director::handleTouch feeds it.
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    void dispatchKey(KeyCode key, bool pressed);
    // Ends every touch in progress with "cancelled".
    void cancelAllTouches();
    size_t getActiveTouchCount() const { return active_.size(); }

private:
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
    };

    template <class L>
    std::vector<RefPtr<L>> ordered() const;
    void add(RefPtr<EventListener> listener);
    void unregister(EventListener& l);
    void finishDispatch();
    void deliverEnd(ActiveTouch t, TouchPhase phase);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, ActiveTouch> active_;
    // Per key held down: the listeners that heard its press, front first.
    std::map<KeyCode, std::vector<RefPtr<EventListenerKeyboard>>> heldKeys_;
    uint64_t arrival_ = 0;
    int depth_ = 0;
    bool needsCleanup_ = false;
    bool enabled_ = true;
};

}  // namespace engine
