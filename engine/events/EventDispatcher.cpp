/*
 * Keeps one flat list of listeners and, for each event, sorts the ones that may hear it into a
 * front-to-back snapshot and calls their handlers. A touch or key that begins leaves a record of
 * who took it, and the later phases look that record up instead of choosing again. Handlers may
 * re-enter the dispatcher, so records leave their map, or are copied, before handlers run. Removal
 * merely marks a listener; the list shrinks once no dispatch is under way.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Visit order of the visible nodes of the running scene that have listeners; a hidden node
// hides its whole subtree.
void collectOrder(const Node* n, std::unordered_map<const Node*, int>& order, int& counter) {
    // Numbers run back to front: a parent with children at z -1 and z 0 gets -1 child 0, itself 1,
    // z 0 child 2. The first loop stops at the first child that is not negative, so the children
    // must already be sorted by z.
    if (!n->isVisible()) return;
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        collectOrder(kids[i].get(), order, counter);
    if (n->listenerCount_ > 0) order[n] = counter;
    ++counter;
    for (; i < kids.size(); ++i) collectOrder(kids[i].get(), order, counter);
}

// Counts nested dispatches, and counts back down on every way out of the scope, a throwing handler
// included. While the count is above zero finishDispatch leaves the list alone.
struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
};
}  // namespace

EventDispatcher::EventDispatcher() = default;

// Listeners may outlive the dispatcher through other references, so each is detached and its
// node's count put right.
EventDispatcher::~EventDispatcher() {
    for (auto& l : listeners_) {
        if (l->registered_) unregister(*l);
    }
}

void EventDispatcher::add(RefPtr<EventListener> listener) {
    listener->registered_ = true;
    listener->arrival_ = ++arrival_;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener,
                                                             Node* node) {
    // A registered listener is ignored here, so moving it to another node means removing it first.
    // The node is held as a plain pointer that unregister and ordered follow: its listeners must
    // be removed before it is destroyed.
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    ++node->listenerCount_;
    add(std::move(listener));
}

void EventDispatcher::addEventListenerWithFixedPriority(RefPtr<EventListener> listener,
                                                        int priority) {
    if (!listener || listener->registered_) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    add(std::move(listener));
}

// The entry stays in listeners_, which lets callers do this while looping over that list. The
// node's count has to drop before the pointer to it is cleared.
void EventDispatcher::unregister(EventListener& l) {
    l.registered_ = false;
    if (l.node_) {
        --l.node_->listenerCount_;
        l.node_ = nullptr;
    }
    needsCleanup_ = true;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    unregister(*listener);
    finishDispatch();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // The count spares a scan of the whole list for nodes without listeners, which matters when a
    // large subtree is removed.
    if (node->listenerCount_ > 0) {
        for (auto& l : listeners_) {
            if (l->registered_ && l->node_ == node) unregister(*l);
        }
    }
    if (recursive) {
        for (auto& c : node->getChildren()) removeEventListenersForTarget(c.get(), true);
    }
    finishDispatch();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) {
        if (l->registered_) unregister(*l);
    }
    finishDispatch();
}

void EventDispatcher::finishDispatch() {
    if (depth_ > 0 || !needsCleanup_) return;
    needsCleanup_ = false;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](auto& l) { return !l->registered_; }),
                     listeners_.end());
}

// Returns a snapshot that holds references, so handlers can add or remove listeners without
// upsetting the caller's loop. Fixed -5 and -1, nodes numbered 7 and 3, and fixed 2 come out as
// -5, -1, node 7, node 3, 2, because node numbers are negated to put the front-most first.
template <class L>
std::vector<RefPtr<L>> EventDispatcher::ordered() const {
    struct Entry {
        L* l;
        int group;  // 0 fixed below zero, 1 scene graph, 2 fixed above zero
        long key;
        uint64_t arrival;
    };
    std::unordered_map<const Node*, int> order;
    bool haveOrder = false;
    std::vector<Entry> entries;
    for (auto& base : listeners_) {
        auto* l = dynamic_cast<L*>(base.get());
        if (!l || !l->registered_ || !l->enabled_) continue;
        if (l->node_ == nullptr) {
            entries.push_back({l, l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_, l->arrival_});
            continue;
        }
        // The scene is walked at most once per call, and not at all when no node listener of this
        // type is enabled.
        if (!haveOrder) {
            haveOrder = true;
            int counter = 0;
            Director* d = Director::current();
            if (Scene* s = d ? d->getRunningScene() : nullptr) collectOrder(s, order, counter);
        }
        Node* n = l->node_;
        auto it = order.find(n);
        // A node missing from the map is hidden or outside the running scene; with no running
        // scene the map is empty and all node listeners drop out.
        if (it == order.end() || !n->isRunning() || n->isPaused()) continue;
        entries.push_back({l, 1, -static_cast<long>(it->second), l->arrival_});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.key != b.key) return a.key < b.key;
        return a.arrival < b.arrival;
    });
    std::vector<RefPtr<L>> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.emplace_back(e.l);
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    if (phase == TouchPhase::Began) {
        if (active_.count(id)) {
            // A begin without an end for the same finger: close the old touch first.
            ActiveTouch old = active_[id];
            active_.erase(id);
            deliverEnd(std::move(old), TouchPhase::Cancelled);
        }
        // Tested after the old touch is closed, so its claimers get their cancel even while the
        // dispatcher is disabled.
        if (!enabled_) return;
        ActiveTouch t{Touch(id, location), {}};
        {
            DepthGuard guard(depth_);
            for (auto& l : ordered<EventListenerTouchOneByOne>()) {
                // Tested again because a handler earlier in this loop may have removed or disabled
                // this listener since the snapshot.
                if (!l->registered_ || !l->enabled_ || !l->onTouchBegan) continue;
                RefPtr<Node> keep(l->node_);
                // The handler is called through a copy, so it may replace or clear its own slot
                // while running; the reference above does the same for the node.
                auto began = l->onTouchBegan;
                bool claimed = began(t.touch);
                // A listener that removes itself while claiming is not recorded and does not
                // swallow, so the touch goes on to the next one.
                if (claimed && l->registered_) {
                    t.claimers.push_back(l);
                    if (l->isSwallowTouches()) break;
                }
            }
        }
        // A touch nobody claimed is not stored, and its moves and end are dropped at the lookup
        // below.
        if (!t.claimers.empty()) active_[id] = std::move(t);
        finishDispatch();
        return;
    }

    auto it = active_.find(id);
    if (it == active_.end()) return;
    if (phase == TouchPhase::Moved) {
        it->second.touch.moveTo(location);
        // Works on a copy, since a handler may cancel touches and so erase this map entry.
        ActiveTouch t = it->second;
        {
            DepthGuard guard(depth_);
            for (auto& l : t.claimers) {
                if (!l->registered_ || !l->enabled_ || !l->onTouchMoved) continue;
                RefPtr<Node> keep(l->node_);
                auto moved = l->onTouchMoved;
                moved(t.touch);
            }
        }
        finishDispatch();
        return;
    }
    ActiveTouch t = std::move(it->second);
    active_.erase(it);
    // Ending where the last move stopped keeps the last delta: after a move from (4, 0) to (10,
    // 0), an end at (10, 0) still reports (6, 0).
    if (t.touch.getLocation() != location) t.touch.moveTo(location);
    deliverEnd(std::move(t), phase);
}

void EventDispatcher::deliverEnd(ActiveTouch t, TouchPhase phase) {
    {
        DepthGuard guard(depth_);
        for (auto& l : t.claimers) {
            // Unlike moves, the end also reaches a claimer that was disabled in the meantime, so
            // it can finish what it began.
            if (!l->registered_) continue;
            RefPtr<Node> keep(l->node_);
            auto fn = phase == TouchPhase::Ended ? l->onTouchEnded : l->onTouchCancelled;
            if (fn) fn(t.touch);
        }
    }
    finishDispatch();
}

void EventDispatcher::cancelAllTouches() {
    // Emptied before any handler runs, so touches begun by a handler land in a fresh map and are
    // not cancelled here.
    auto all = std::move(active_);
    active_.clear();
    for (auto& [id, t] : all) deliverEnd(std::move(t), TouchPhase::Cancelled);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!pressed) {
        auto it = heldKeys_.find(key);
        if (it == heldKeys_.end()) return;
        std::vector<RefPtr<EventListenerKeyboard>> heard = std::move(it->second);
        // Forgotten before the enabled test, so a release that arrives while disabled still clears
        // the key.
        heldKeys_.erase(it);
        if (!enabled_) return;
        // Only those that can still hear now: not hidden, paused or gone off stage since.
        const std::vector<RefPtr<EventListenerKeyboard>> now = ordered<EventListenerKeyboard>();
        {
            DepthGuard guard(depth_);
            for (auto& l : heard) {
                if (!l->registered_ || !l->enabled_ || !l->onKeyReleased) continue;
                if (std::find(now.begin(), now.end(), l) == now.end()) continue;
                RefPtr<Node> keep(l->node_);
                auto fn = l->onKeyReleased;
                fn(key);
            }
        }
        finishDispatch();
        return;
    }

    // A press without the release of the last one (lost in a transition): forget the old one.
    heldKeys_.erase(key);
    if (!enabled_) return;
    std::vector<RefPtr<EventListenerKeyboard>> heard;
    {
        DepthGuard guard(depth_);
        for (auto& l : ordered<EventListenerKeyboard>()) {
            if (!l->registered_ || !l->enabled_) continue;
            RefPtr<Node> keep(l->node_);
            // Recorded before the handler runs: a listener without a press handler still counts as
            // having heard the key and gets its release.
            heard.push_back(l);
            if (l->onKeyPressed) {
                auto fn = l->onKeyPressed;
                fn(key);
            }
            if (l->isSwallowKeys()) break;
        }
    }
    if (!heard.empty()) heldKeys_[key] = std::move(heard);
    finishDispatch();
}

}  // namespace engine
