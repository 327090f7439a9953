/*
 * Fades and tints share one pattern: the constructor stores the end value, startWithTarget() reads
 * the start value from the node, and update() sets the blend for t. Clones carry only the duration
 * and end value, so a copy reads its own start when it runs.
 */
#pragma once
// Interval actions on a node's opacity and colour.

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/math/Color.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t end_;
    uint8_t start_ = 255;
};

// Fades from the node's present opacity, not from 0, so a node already at 255 shows no change.
// clone() is overridden because the inherited one would make a plain FadeTo, without this
// reverse().
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration) { return makeRef<FadeIn>(duration); }
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    RefPtr<Action> clone() const override { return create(duration_); }
    RefPtr<Action> reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration) { return makeRef<FadeOut>(duration); }
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    RefPtr<Action> clone() const override { return create(duration_); }
    RefPtr<Action> reverse() const override { return FadeIn::create(duration_); }
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, Color3B color);
    TintTo(float duration, Color3B color) : ActionInterval(duration), end_(color) {}
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B end_, start_;
};

}  // namespace engine
