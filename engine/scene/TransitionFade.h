#pragma once
// TransitionFade: a scene switch through a colour (black by default).
//
// The first half darkens the outgoing scene to the colour, the second half lifts the colour off
// the incoming one. The incoming scene enters when the fade begins (so its actions can start
// under the cover) and hears of the finished transition at the end; the outgoing scene keeps
// running under the cover and exits at the end. No new touches are taken meanwhile.

#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace engine {

class TransitionFade : public Scene {
public:
    static RefPtr<TransitionFade> create(float duration, RefPtr<Scene> incoming,
                                         Color3B color = Color3B::black());
    TransitionFade(float duration, RefPtr<Scene> incoming, Color3B color);

    Scene* getIncomingScene() const { return incoming_.get(); }
    Scene* getOutgoingScene() const { return outgoing_.get(); }
    void setOutgoingScene(RefPtr<Scene> s) { outgoing_ = std::move(s); }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, bool parentMoved) override;

private:
    float duration_;
    RefPtr<Scene> incoming_;
    RefPtr<Scene> outgoing_;
    RefPtr<LayerColor> cover_;
    bool finished_ = false;
    bool showingIncoming_ = false;
};

}  // namespace engine
