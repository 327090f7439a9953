/*
 * Plays a colour cover over two scenes that are not its children, so it passes enter, exit and
 * drawing on to them by hand. onEnter starts one sequence on the cover: fade in, set
 * showingIncoming_, fade out, then set finished_ and hand the incoming scene to the Director.
 * visit reads the first flag to pick the scene under the cover; onExit reads the second to decide
 * whether the incoming scene must be shut down too.
 */
#include "engine/scene/TransitionFade.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"

namespace engine {

RefPtr<TransitionFade> TransitionFade::create(float duration, RefPtr<Scene> incoming,
                                              Color3B color) {
    return makeRef<TransitionFade>(duration, std::move(incoming), color);
}

TransitionFade::TransitionFade(float duration, RefPtr<Scene> incoming, Color3B color)
    : duration_(duration), incoming_(std::move(incoming)) {
    cover_ = LayerColor::create(Color4B(color, 0));
    addChild(cover_, 1);
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    if (!incoming_) return;
    incoming_->onEnter();
    const float half = duration_ / 2;
    cover_->runAction(Sequence::create({
        FadeIn::create(half),
        CallFunc::create([this] { showingIncoming_ = true; }),
        FadeOut::create(half),
        CallFunc::create([this] {
            // Set before finishTransition, so that an onExit reached through that call leaves the
            // incoming scene running.
            finished_ = true;
            if (Director* d = Director::current()) d->finishTransition(incoming_);
        }),
    }));
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (outgoing_) {
        if (outgoing_->isRunning()) outgoing_->onExit();
        outgoing_->cleanup();
        outgoing_.reset();
    }
    // Replaced before the fade was over: the incoming scene never made it.
    if (!finished_ && incoming_ && incoming_->isRunning()) {
        incoming_->onExit();
        incoming_->cleanup();
    }
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                           bool parentMoved) {
    Scene* shown = showingIncoming_ ? incoming_.get() : outgoing_.get();
    if (shown) shown->visit(renderer, parentToWorld, parentMoved);
    Scene::visit(renderer, parentToWorld, parentMoved);
}

}  // namespace engine
