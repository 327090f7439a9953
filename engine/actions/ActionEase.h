#pragma once
// ActionEase: runs an interval action along an easing curve (ease in, out, back, bounce...).
//
// The curve shapes the progress handed to the inner action; it starts at 0 and ends at exactly
// 1, and may overshoot in between (back, elastic), so a pop-in can swell past its size.

#include "engine/actions/Action.h"

namespace engine {

enum class EaseType {
    In,     // t^rate
    Out,    // 1 - (1 - t)^rate
    InOut,  // In for the first half, Out for the second
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceOut,
    ElasticOut,  // rate is the period (0.3 by default)
    ExponentialIn,
    ExponentialOut,
};

class ActionEase : public ActionInterval {
public:
    static RefPtr<ActionEase> create(RefPtr<ActionInterval> inner, EaseType type,
                                     float rate = 2.0f);
    ActionEase(RefPtr<ActionInterval> inner, EaseType type, float rate);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // The curve itself, for anything else that wants the same shapes.
    static float apply(EaseType type, float rate, float t);

private:
    RefPtr<ActionInterval> inner_;
    EaseType type_;
    float rate_;
};

inline RefPtr<ActionEase> EaseIn(RefPtr<ActionInterval> a, float rate) {
    return ActionEase::create(std::move(a), EaseType::In, rate);
}
inline RefPtr<ActionEase> EaseOut(RefPtr<ActionInterval> a, float rate) {
    return ActionEase::create(std::move(a), EaseType::Out, rate);
}
inline RefPtr<ActionEase> EaseInOut(RefPtr<ActionInterval> a, float rate) {
    return ActionEase::create(std::move(a), EaseType::InOut, rate);
}
inline RefPtr<ActionEase> EaseSineOut(RefPtr<ActionInterval> a) {
    return ActionEase::create(std::move(a), EaseType::SineOut);
}
inline RefPtr<ActionEase> EaseSineInOut(RefPtr<ActionInterval> a) {
    return ActionEase::create(std::move(a), EaseType::SineInOut);
}
inline RefPtr<ActionEase> EaseBackOut(RefPtr<ActionInterval> a) {
    return ActionEase::create(std::move(a), EaseType::BackOut);
}
inline RefPtr<ActionEase> EaseBackIn(RefPtr<ActionInterval> a) {
    return ActionEase::create(std::move(a), EaseType::BackIn);
}
inline RefPtr<ActionEase> EaseBounceOut(RefPtr<ActionInterval> a) {
    return ActionEase::create(std::move(a), EaseType::BounceOut);
}
inline RefPtr<ActionEase> EaseElasticOut(RefPtr<ActionInterval> a, float period = 0.3f) {
    return ActionEase::create(std::move(a), EaseType::ElasticOut, period);
}

}  // namespace engine
