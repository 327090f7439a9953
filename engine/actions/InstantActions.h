#pragma once
// The instant actions: call-backs, show, hide, place and remove-self.

#include <functional>

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

namespace engine {

// Runs a call-back. The node is kept alive while it runs, so the call-back may remove it.
class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    // The variant that is handed the node it runs on.
    static RefPtr<CallFunc> createWithNode(std::function<void(Node*)> fn);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    std::function<void()> fn_;
    std::function<void(Node*)> fnNode_;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create() { return makeRef<Show>(); }
    RefPtr<Action> clone() const override { return create(); }
    RefPtr<Action> reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create() { return makeRef<Hide>(); }
    RefPtr<Action> clone() const override { return create(); }
    RefPtr<Action> reverse() const override { return Show::create(); }
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 pos);
    RefPtr<Action> clone() const override { return create(pos_); }
    void update(float t) override;

private:
    Vec2 pos_;
};

// Removes the node from its parent, by default stopping everything it runs.
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    RefPtr<Action> clone() const override { return create(cleanup_); }
    void update(float t) override;

private:
    bool cleanup_ = true;
};

}  // namespace engine
