/*
 * Keeps one shared Element for each node with actions, found by node through elements_ and stepped
 * in order of arrival through order_. While update() walks the lists, a removal only empties the
 * action's slot or marks the element dead, so the indexes and pointers held by the loop stay
 * valid. sweep() compacts the lists afterwards: at the end of the outermost update(), or at once
 * when the removal comes between updates.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

// A node whose last action ended earlier in the same update() still has its element. The new
// action then joins it, `paused` is ignored, and sweep() keeps the element because its list is not
// empty.
void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    if (!action || !target) return;
    auto it = elements_.find(target);
    std::shared_ptr<Element> e;
    if (it == elements_.end()) {
        e = std::make_shared<Element>();
        e->target = target;
        e->paused = paused;
        elements_.emplace(target, e);
        order_.push_back(e);
    } else {
        e = it->second;
    }
    e->actions.push_back(action);
    action->startWithTarget(target);
}

// Clears the slot before stop(), so code run by stop() no longer finds the action here; the local
// reference keeps the action alive until then.
void ActionManager::detach(Element& e, size_t index) {
    RefPtr<Action> a = e.actions[index];
    e.actions[index] = nullptr;
    needsSweep_ = true;
    if (a && a->getTarget()) a->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    const Node* target = action->getOriginalTarget();
    auto it = elements_.find(target);
    if (it == elements_.end()) return;
    auto& acts = it->second->actions;
    for (size_t i = 0; i < acts.size(); ++i) {
        if (acts[i].get() == action) {
            detach(*it->second, i);
            break;
        }
    }
    if (!updating_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = elements_.find(target);
    if (it == elements_.end()) return;
    auto& acts = it->second->actions;
    for (size_t i = 0; i < acts.size(); ++i) {
        if (acts[i] && acts[i]->getTag() == tag) {
            detach(*it->second, i);
            break;
        }
    }
    if (!updating_) sweep();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = elements_.find(target);
    if (it == elements_.end()) return;
    auto& acts = it->second->actions;
    for (size_t i = 0; i < acts.size(); ++i) {
        if (acts[i] && acts[i]->getTag() == tag) detach(*it->second, i);
    }
    if (!updating_) sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = elements_.find(target);
    if (it == elements_.end()) return;
    std::shared_ptr<Element> e = it->second;
    // Unmapped and marked dead before the actions stop, so an action added to this node meanwhile
    // gets a new element.
    elements_.erase(it);
    e->dead = true;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i]) detach(*e, i);
    }
    needsSweep_ = true;
    if (!updating_) sweep();
}

void ActionManager::removeAllActions() {
    // The targets are copied first because, outside update(), each removal sweeps and so erases
    // from order_.
    std::vector<Node*> targets;
    for (auto& e : order_) {
        if (!e->dead) targets.push_back(e->target);
    }
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = elements_.find(target);
    if (it == elements_.end()) return nullptr;
    for (auto& a : it->second->actions) {
        if (a && a->getTag() == tag) return a.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = elements_.find(target);
    if (it == elements_.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second->actions.begin(), it->second->actions.end(),
                                             [](auto& a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    auto it = elements_.find(target);
    if (it != elements_.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = elements_.find(target);
    if (it != elements_.end()) it->second->paused = false;
}

void ActionManager::update(float dt) {
    const bool outer = !updating_;
    updating_ = true;
    // Both counts are taken before stepping: elements and actions added during the loop land past
    // them and wait for the next update.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = order_[i].get();
        if (e->dead || e->paused) continue;
        RefPtr<Node> keep(e->target);
        const size_t n = e->actions.size();
        for (size_t j = 0; j < n && !e->dead && !e->paused; ++j) {
            RefPtr<Action> a = e->actions[j];
            if (!a) continue;
            a->step(dt);
            // The step may have detached this action already; comparing the slot avoids detaching
            // it twice.
            if (!e->dead && e->actions[j] == a && a->isDone()) detach(*e, j);
        }
    }
    if (outer) {
        updating_ = false;
        if (needsSweep_) sweep();
    }
}

// Dropping an emptied element also forgets its paused flag, so the next addAction() for that node
// sets it anew.
void ActionManager::sweep() {
    needsSweep_ = false;
    for (auto& e : order_) {
        auto& acts = e->actions;
        acts.erase(std::remove(acts.begin(), acts.end(), nullptr), acts.end());
        if (!e->dead && acts.empty()) {
            e->dead = true;
            elements_.erase(e->target);
        }
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(), [](auto& e) { return e->dead; }),
                 order_.end());
}

}  // namespace engine
