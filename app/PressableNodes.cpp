#include "app/PressableNodes.h"

#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/TableViewCell.h"

using namespace engine;

namespace {
// Drawing order: children behind (negative z), the node, then the rest; the last hit wins.
void visit(Node* node, const std::string& name, Node*& found) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i].get(), name, found);
    }
    if (node->getName() == name && PressableNodes::isPressable(*node)) found = node;
    for (; i < children.size(); ++i) visit(children[i].get(), name, found);
}
}  // namespace

bool PressableNodes::isPressable(const Node& node) {
    if (const auto* button = dynamic_cast<const ImageButton*>(&node)) return button->isEnabled();
    if (const auto* item = dynamic_cast<const MenuItem*>(&node)) {
        const auto* menu = dynamic_cast<const Menu*>(node.getParent());
        return item->isEnabled() && (!menu || menu->isEnabled());
    }
    if (dynamic_cast<const TableViewCell*>(&node)) return true;
    return node.listenerCount_ > 0;
}

Node* PressableNodes::find(Node* root, const std::string& name) {
    Node* found = nullptr;
    if (root && !name.empty()) visit(root, name, found);
    return found;
}

Vec2 PressableNodes::centreOf(const Node& node) {
    const Size s = node.getContentSize();
    return node.convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}
