/*
 * Does the whole effect of each instant action in a single update() that ignores its time
 * argument.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    auto a = makeRef<CallFunc>();
    a->fn_ = std::move(fn);
    return a;
}

RefPtr<CallFunc> CallFunc::createWithNode(std::function<void(Node*)> fn) {
    auto a = makeRef<CallFunc>();
    a->fnNode_ = std::move(fn);
    return a;
}

// Copies both call-backs, though the create functions set only one, so either variant clones
// alike.
RefPtr<Action> CallFunc::clone() const {
    auto a = makeRef<CallFunc>();
    a->fn_ = fn_;
    a->fnNode_ = fnNode_;
    return a;
}

void CallFunc::update(float) {
    RefPtr<Node> keep(target_);
    if (fn_) {
        // Runs a local copy, because the call-back may lead to this action being released, and fn_
        // with it, while it is still running.
        auto fn = fn_;
        fn();
    } else if (fnNode_) {
        auto fn = fnNode_;
        fn(keep.get());
    }
}

// Defined here because Hide is declared after Show in the header.
RefPtr<Action> Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RefPtr<Place> Place::create(Vec2 pos) {
    auto a = makeRef<Place>();
    a->pos_ = pos;
    return a;
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    auto a = makeRef<RemoveSelf>();
    a->cleanup_ = cleanup;
    return a;
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
