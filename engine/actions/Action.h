#pragma once
// Action: something a node does over time (move, fade, a call-back, a sequence of those).
//
// A node runs an action with Node::runAction; the ActionManager steps it each frame until it is
// done and then stops it. An action instance belongs to one node at a time; clone() makes a
// fresh copy for another node. update(t) takes the progress in [0, 1]; t == 1 puts the target
// exactly at the action's end value.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual RefPtr<Action> clone() const = 0;
    // The action that undoes this one, or null when there is none.
    virtual RefPtr<Action> reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const = 0;
    virtual void step(float dt) = 0;
    virtual void update(float t) = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known length.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    RefPtr<Action> clone() const override = 0;

protected:
    float duration_ = 0.0f;
};

// An action that happens at once: the first step does it and it is done.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

private:
    bool done_ = false;
};

// An action spread over its duration. Frame times are added up from the first step on, so a
// 0.06 s action is done on the first frame that reaches 0.06 s.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration);
    // Progress in [0, 1]; exactly 1 once the duration is reached.
    float progress() const;

private:
    double elapsed_ = 0.0;
};

}  // namespace engine
