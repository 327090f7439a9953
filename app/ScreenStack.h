#pragma once
// ScreenStack: which full screen is showing and which modal layers are open over it, read from
// the scene graph by node names, for the state object of scripted runs and for their waits.
//
// The rule (docs/SCREEN-NAMES.md): every screen and every modal dialog is an engine::Layer whose
// node name is its class name. A full screen is such a layer among the running scene's children
// below z-order kModalZOrder; a modal layer is such a layer at kModalZOrder or above, a child of
// the scene, of a full screen, or of another modal layer. Hidden layers do not count, nor do
// layers without a name (a backdrop, a dim layer inside a dialog).

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

class ScreenStack {
public:
    static constexpr int kModalZOrder = 99;

    // Reads `scene` now; null reads as nothing showing.
    static ScreenStack of(engine::Scene* scene);

    // The front-most full screen, or null (the stand-in scene of the start, say).
    engine::Node* screen() const { return screen_; }
    // Bottom first: in drawing order.
    const std::vector<engine::Node*>& modalLayers() const { return modals_; }

    // The screen's node name, "" without one; the modal layers' names, bottom first.
    std::string screenName() const;
    std::vector<std::string> modalLayerNames() const;

private:
    void readModals(engine::Node* parent);

    engine::Node* screen_ = nullptr;
    std::vector<engine::Node*> modals_;
};
