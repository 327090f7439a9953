#pragma once
// MenuItemSprite: a menu item drawn with up to three nodes, for its normal, selected and
// disabled looks.
//
// Only the node for the current look is visible; a missing selected or disabled node falls
// back to the normal one. The item takes the normal node's size, and every look is placed with
// its lower-left corner on the item's.

#include "engine/ui/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
public:
    // Null when `normal` is null; `selected` and `disabled` may be null.
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected,
                                         RefPtr<Node> disabled = nullptr,
                                         Callback callback = nullptr);
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected,
                                         Callback callback) {
        return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
    }

    void setNormalImage(RefPtr<Node> image);
    void setSelectedImage(RefPtr<Node> image);
    void setDisabledImage(RefPtr<Node> image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    void replaceImage(RefPtr<Node>& slot, RefPtr<Node> image);
    void updateLook();

    RefPtr<Node> normal_, selected_, disabled_;
};

}  // namespace engine
