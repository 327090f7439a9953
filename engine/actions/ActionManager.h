#pragma once
// ActionManager: steps every running action of every node once a frame.
//
// Nodes talk to it through Node::runAction and friends. An action that is done is stopped and
// dropped. Actions may be started, stopped or have their node removed from inside any action's
// step (a call-back in a sequence, say): stopped ones never step again, new ones start stepping
// on the next frame, and a node is kept alive while its actions step.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target at once. `paused` is the target's state when it has no
    // actions yet.
    void addAction(RefPtr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
        bool dead = false;
    };

    void detach(Element& e, size_t index);
    void sweep();

    std::unordered_map<const Node*, std::shared_ptr<Element>> elements_;
    std::vector<std::shared_ptr<Element>> order_;
    bool updating_ = false;
    bool needsSweep_ = false;
};

}  // namespace engine
