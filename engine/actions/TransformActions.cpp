/*
 * Moves, scales and turns a node between a start value read in startWithTarget() and an end. Each
 * update() computes the value for t from that start instead of adding small steps, so rounding
 * does not build up over the frames. At t == 1 the end is set by a direct formula, since blending
 * in floats could miss it slightly.
 */
#include "engine/actions/TransformActions.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {
// The four weights add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

Vec2 bezierPoint(Vec2 p0, const BezierConfig& c, float t) {
    return {bezierAt(p0.x, c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t),
            bezierAt(p0.y, c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t)};
}
}  // namespace

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return makeRef<MoveBy>(duration, delta);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
// previous_ is where this action last put the node, so any difference from it is someone else's
// move and shifts start_. With a delta of 100, t = 0.5 sets 50; if another action makes that 60,
// start_ becomes 10 and t = 0.75 sets 85.
void MoveBy::update(float t) {
    if (!target_) return;
    // Keep whatever moved the node since the last frame.
    start_ += target_->getPosition() - previous_;
    Vec2 p = t == 1.0f ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 end) {
    return makeRef<MoveTo>(duration, end);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// Sets an absolute position, so other moves made meanwhile are overwritten.
void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.0f ? end_ : Vec2::lerp(start_, end_, t));
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
    return makeRef<ScaleTo>(duration, sx, sy);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
    } else {
        target_->setScaleX(startX_ + (endX_ - startX_) * t);
        target_->setScaleY(startY_ + (endY_ - startY_) * t);
    }
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
    return makeRef<ScaleBy>(duration, sx, sy);
}
// The opposite of a factor of 2 is 0.5. A factor of 0 has no inverse and yields 0, which avoids
// the division.
RefPtr<Action> ScaleBy::reverse() const {
    return create(duration_, byX_ != 0 ? 1.0f / byX_ : 0.0f, byY_ != 0 ? 1.0f / byY_ : 0.0f);
}
// The base constructor was given the factors as end values; here they are replaced by real ones,
// so scale 2 by 1.5 ends at 3. That is why clone() uses byX_ and byY_, and why the base must read
// the start first.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RefPtr<RotateTo> RotateTo::create(float duration, float angle) {
    return makeRef<RotateTo>(duration, angle);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // fmod leaves a difference between -360 and 360, and the next lines bring it within half a
    // turn. From 350 to 10 the difference is -340, which becomes 20, so the node passes 360 and is
    // set to 10 at the end.
    diff_ = std::fmod(end_ - start_, 360.0f);
    if (diff_ > 180.0f) diff_ -= 360.0f;
    if (diff_ < -180.0f) diff_ += 360.0f;
}
void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? end_ : start_ + diff_ * t);
}

RefPtr<RotateBy> RotateBy::create(float duration, float angle) {
    return makeRef<RotateBy>(duration, angle);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
// Unlike MoveBy, this does not take in changes from elsewhere: a rotation set by others meanwhile
// is overwritten.
void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? start_ + by_ : start_ + by_ * t);
}

RefPtr<BezierBy> BezierBy::create(float duration, const BezierConfig& c) {
    return makeRef<BezierBy>(duration, c);
}
// The way back begins at the old end, so the control points swap places and are measured from
// there. An end of (100, 0) with points (20, 50) and (80, 50) becomes (-100, 0) with (-20, 50) and
// (-80, 50).
RefPtr<Action> BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    return create(duration_, r);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void BezierBy::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    // The curve is worked out from the origin and then shifted by start_, which carries the moves
    // made by others as in MoveBy.
    Vec2 p = t == 1.0f ? start_ + config_.endPosition : start_ + bezierPoint(Vec2(), config_, t);
    target_->setPosition(p);
    previous_ = p;
}

RefPtr<BezierTo> BezierTo::create(float duration, const BezierConfig& c) {
    return makeRef<BezierTo>(duration, c);
}
void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// Here the points are absolute, so start_ itself is the first point of the curve and nothing is
// added afterwards.
void BezierTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.0f ? config_.endPosition : bezierPoint(start_, config_, t));
}

}  // namespace engine
