/*
 * Keeps up to three nodes as children and shows the one that fits the item's state. The image
 * setters go through replaceImage, which swaps the child and then calls updateLook. The state
 * changes let the base class store the new flag first, because updateLook reads it back from
 * there.
 */
#include "engine/ui/MenuItemSprite.h"

namespace engine {

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                              RefPtr<Node> disabled, Callback callback) {
    if (!normal) return nullptr;
    auto item = makeRef<MenuItemSprite>();
    item->setNormalImage(std::move(normal));
    item->setSelectedImage(std::move(selected));
    item->setDisabledImage(std::move(disabled));
    item->setCallback(std::move(callback));
    return item;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, RefPtr<Node> image) {
    if (slot == image) return;
    if (slot) removeChild(slot.get());
    slot = std::move(image);
    if (slot) {
        // A node that belongs elsewhere cannot be shown here as well.
        if (slot->getParent()) slot->removeFromParent();
        slot->setAnchorPoint(Vec2(0, 0));
        slot->setPosition(Vec2(0, 0));
        addChild(slot);
    }
    // Runs for a null image too, so clearing the look on show brings the normal node back.
    updateLook();
}

void MenuItemSprite::setNormalImage(RefPtr<Node> image) {
    // The size is read from the normal node, so a null leaves the old one in place.
    if (!image) return;
    replaceImage(normal_, std::move(image));
    setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(RefPtr<Node> image) {
    replaceImage(selected_, std::move(image));
}

void MenuItemSprite::setDisabledImage(RefPtr<Node> image) {
    replaceImage(disabled_, std::move(image));
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateLook();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateLook();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateLook();
}

void MenuItemSprite::updateLook() {
    Node* shown = normal_.get();
    // Disabled wins over selected: without a disabled node the normal one shows, even during a
    // press.
    if (!isEnabled()) {
        if (disabled_) shown = disabled_.get();
    } else if (isSelected() && selected_) {
        shown = selected_.get();
    }
    for (Node* n : {normal_.get(), selected_.get(), disabled_.get()}) {
        if (n) n->setVisible(n == shown);
    }
}

}  // namespace engine
