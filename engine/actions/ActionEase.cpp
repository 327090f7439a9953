/*
 * Runs an inner interval action along a curve. The wrapper copies the inner duration and counts
 * the time itself; each update bends the progress with apply and hands the result to the inner
 * update, so the inner action's own step is not used. Start and stop are passed on.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas that meet at 1, where the bounces hit: at t = 1/2.75 the first gives 7.5625 /
// 2.75² = 1. The later ones dip to 0.75, 0.9375 and 0.984375.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

float ActionEase::apply(EaseType type, float rate, float t) {
    // Pins both ends, which some formulas miss: ExponentialOut would give about 0.999 at 1.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (type) {
        case EaseType::In:
            return std::pow(t, rate);
        case EaseType::Out:
            return 1.0f - std::pow(1.0f - t, rate);
        case EaseType::InOut:
            return t < 0.5f ? 0.5f * std::pow(2 * t, rate)
                            : 1.0f - 0.5f * std::pow(2 * (1 - t), rate);
        case EaseType::SineIn:
            return 1.0f - std::cos(t * kPi / 2);
        case EaseType::SineOut:
            return std::sin(t * kPi / 2);
        case EaseType::SineInOut:
            return -0.5f * (std::cos(kPi * t) - 1);
        case EaseType::BackIn:
            return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
        case EaseType::BackOut: {
            float u = t - 1;
            return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
        }
        case EaseType::BackInOut: {
            const float s = kBackOvershoot * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case EaseType::BounceOut:
            return bounceOut(t);
        case EaseType::ElasticOut: {
            // The default rate of create is 2, which would count as the period here, so callers
            // must pass the period they want.
            float period = rate > 0 ? rate : 0.3f;
            return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * kPi) / period) + 1;
        }
        case EaseType::ExponentialIn:
            return std::pow(2.0f, 10 * (t - 1)) - 0.001f;
        case EaseType::ExponentialOut:
            return 1 - std::pow(2.0f, -10 * t);
    }
    return t;
}

RefPtr<ActionEase> ActionEase::create(RefPtr<ActionInterval> inner, EaseType type, float rate) {
    return makeRef<ActionEase>(std::move(inner), type, rate);
}

// The base is initialised first, so the duration is read before `inner` is moved away.
ActionEase::ActionEase(RefPtr<ActionInterval> inner, EaseType type, float rate)
    : ActionInterval(inner ? inner->getDuration() : 0.0f),
      inner_(std::move(inner)),
      type_(type),
      rate_(rate) {}

RefPtr<Action> ActionEase::clone() const {
    return create(refCast<ActionInterval>(inner_->clone()), type_, rate_);
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // Must come before the base stop, which clears the target_ tested here.
    if (inner_ && target_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (inner_ && target_) inner_->update(apply(type_, rate_, t));
}

}  // namespace engine
