#pragma once
// TranslateLayer: the loading curtain that covers a scene change for one second: the home
// backdrop with the loading character, a bar that fills in that second and a random hint.
//
// It claims every touch while it is up, so nothing beneath reacts during the change. Screens
// add it at z-order 100 and hand it the scene change through setCallback.

#include <functional>

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"
#include "engine/ui/LoadingBar.h"
#include "widgets/TranslateLayerDelegate.h"

namespace engine {
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class TranslateLayer : public engine::Layer {
public:
    static engine::RefPtr<TranslateLayer> create();
    TranslateLayer();
    ~TranslateLayer() override;

    // One second after this call, runs `callback` (the caller's scene change; may be null) and
    // then tells the delegate. A later call replaces a pending one. Nothing runs once the
    // curtain has left the scene.
    void setCallback(std::function<void()> callback);

    // Not owned, may be null; it is called from the curtain's own timer, so it must outlive the
    // curtain or unset itself first (the screen that adds the curtain is its parent).
    void setDelegate(TranslateLayerDelegate* delegate) { delegate_ = delegate; }
    TranslateLayerDelegate* getDelegate() const { return delegate_; }

    // Null when its picture (or the hint font) is missing.
    engine::LoadingBar* getLoadingBar() const { return bar_.get(); }
    engine::Label* getHintLabel() const { return hint_.get(); }
    // Seconds the curtain has been running.
    float getProgressTime() const { return progress_; }

    void onEnter() override;
    void update(float dt) override;

private:
    void init();
    bool touchBegan(const engine::Touch& touch);
    void touchIgnored(const engine::Touch& touch);

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    engine::RefPtr<engine::LoadingBar> bar_;
    engine::RefPtr<engine::Label> hint_;
    float progress_ = 0;
    TranslateLayerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
