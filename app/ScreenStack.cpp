/*
 * Takes a snapshot of the visible named layers in one walk over the scene, sorting them by z-order
 * into one screen and a list of modals. It keeps plain node pointers without owning them, so a
 * stack is good only while those nodes live.
 */
#include "app/ScreenStack.h"

#include "engine/scene/Layer.h"

using namespace engine;

namespace {
bool isNamedLayer(const Node& n) {
    return n.isVisible() && !n.getName().empty() && dynamic_cast<const Layer*>(&n) != nullptr;
}
}  // namespace

ScreenStack ScreenStack::of(Scene* scene) {
    ScreenStack stack;
    if (!scene || !scene->isVisible()) return stack;
    // Children come in drawing order, so the last screen found is the front-most.
    for (const auto& child : scene->getChildren()) {
        if (!isNamedLayer(*child)) continue;
        if (child->getLocalZOrder() >= kModalZOrder) {
            stack.modals_.push_back(child.get());
        } else {
            stack.screen_ = child.get();
        }
        stack.readModals(child.get());
    }
    return stack;
}

void ScreenStack::readModals(Node* parent) {
    for (const auto& child : parent->getChildren()) {
        // The walk goes down only through layers that qualify themselves, so a dialog inside an
        // unnamed or hidden node is not found.
        if (child->getLocalZOrder() < kModalZOrder || !isNamedLayer(*child)) continue;
        modals_.push_back(child.get());
        readModals(child.get());
    }
}

std::string ScreenStack::screenName() const {
    return screen_ ? screen_->getName() : std::string();
}

std::vector<std::string> ScreenStack::modalLayerNames() const {
    std::vector<std::string> names;
    for (const Node* n : modals_) names.push_back(n->getName());
    return names;
}
