#pragma once
// Interval actions on a ProgressTimer's percentage. On any other node they do nothing.
//
// Both end exactly at their final percentage, whatever the frame times add up to.

#include "engine/actions/Action.h"

namespace engine {

class ProgressTimer;

// From the timer's percentage when the action starts to `percentage`.
class ProgressTo : public ActionInterval {
public:
    static RefPtr<ProgressTo> create(float duration, float percentage);
    ProgressTo(float duration, float percentage) : ActionInterval(duration), to_(percentage) {}
    RefPtr<Action> clone() const override { return create(duration_, to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ProgressTimer* timer_ = nullptr;
    float from_ = 0.0f, to_;
};

// From one given percentage to another; its reverse goes back.
class ProgressFromTo : public ActionInterval {
public:
    static RefPtr<ProgressFromTo> create(float duration, float from, float to);
    ProgressFromTo(float duration, float from, float to)
        : ActionInterval(duration), from_(from), to_(to) {}
    RefPtr<Action> clone() const override { return create(duration_, from_, to_); }
    RefPtr<Action> reverse() const override { return create(duration_, to_, from_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ProgressTimer* timer_ = nullptr;
    float from_, to_;
};

}  // namespace engine
