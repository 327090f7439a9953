#pragma once
// Interval actions on a node's place, size and turn: move, scale, rotate and Bezier paths.
//
// The "To" actions end exactly at the value given; the "By" actions end exactly at the start
// value plus the change. MoveBy and BezierBy add their change to whatever else moves the node
// meanwhile, so a shake and a slide can run together.

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    explicit MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    RefPtr<Action> clone() const override { return create(duration_, delta_); }
    RefPtr<Action> reverse() const override { return create(duration_, -delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 end);
    explicit MoveTo(float duration, Vec2 end) : ActionInterval(duration), end_(end) {}
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 end_, start_;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    RefPtr<Action> clone() const override { return create(duration_, endX_, endY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    static RefPtr<ScaleBy> create(float duration, float sx, float sy);
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}
    RefPtr<Action> clone() const override { return create(duration_, byX_, byY_); }
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;

private:
    float byX_, byY_;
};

// Turns the short way round to the given angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float angle);
    RotateTo(float duration, float angle) : ActionInterval(duration), end_(angle) {}
    RefPtr<Action> clone() const override { return create(duration_, end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float angle);
    RotateBy(float duration, float angle) : ActionInterval(duration), by_(angle) {}
    RefPtr<Action> clone() const override { return create(duration_, by_); }
    RefPtr<Action> reverse() const override { return create(duration_, -by_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float by_, start_ = 0;
};

// A cubic Bezier path: two control points and an end point.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Points relative to the start position.
class BezierBy : public ActionInterval {
public:
    static RefPtr<BezierBy> create(float duration, const BezierConfig& c);
    BezierBy(float duration, const BezierConfig& c) : ActionInterval(duration), config_(c) {}
    RefPtr<Action> clone() const override { return create(duration_, config_); }
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

// Points in the parent's space.
class BezierTo : public ActionInterval {
public:
    static RefPtr<BezierTo> create(float duration, const BezierConfig& c);
    BezierTo(float duration, const BezierConfig& c) : ActionInterval(duration), config_(c) {}
    RefPtr<Action> clone() const override { return create(duration_, config_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    BezierConfig config_;
    Vec2 start_;
};

}  // namespace engine
