#include "app/PressableNodes.h"

#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/TableViewCell.h"

using namespace engine;

namespace {
// Drawing order: children behind (negative z), the node, then the rest; the last hit wins.
// `pressable`: only nodes a player could press count (the last step of a path), else any.
void visit(Node* node, const std::string& name, bool pressable, Node*& found) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        visit(children[i].get(), name, pressable, found);
    }
    if (node->getName() == name && (!pressable || PressableNodes::isPressable(*node))) {
        found = node;
    }
    for (; i < children.size(); ++i) visit(children[i].get(), name, pressable, found);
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
    if (!root || name.empty()) return nullptr;
    // "a/b": the front-most b inside the front-most visible a (the rows' own buttons).
    const size_t slash = name.find('/');
    if (slash != std::string::npos) {
        Node* within = nullptr;
        visit(root, name.substr(0, slash), false, within);
        if (!within) return nullptr;
        return find(within, name.substr(slash + 1));
    }
    Node* found = nullptr;
    visit(root, name, true, found);
    return found;
}

Vec2 PressableNodes::centreOf(const Node& node) {
    const Size s = node.getContentSize();
    return node.convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}
