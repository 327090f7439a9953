#pragma once
// Actions made of actions: delay, sequence, spawn, repeat and repeat forever.
//
// A call-back inside a sequence may stop the sequence or remove its node; the sequence then
// runs nothing more.

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration) { return makeRef<DelayTime>(duration); }
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    RefPtr<Action> clone() const override { return create(duration_); }
    RefPtr<Action> reverse() const override { return create(duration_); }
    void update(float) override {}
};

// Runs its actions one after the other; instant ones at their moment, in order.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> starts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions side by side; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
};

// Runs an interval action again and again until stopped; never done.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(RefPtr<ActionInterval> action);
    explicit RepeatForever(RefPtr<ActionInterval> action) : inner_(std::move(action)) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    void update(float) override {}

private:
    RefPtr<ActionInterval> inner_;
};

}  // namespace engine
