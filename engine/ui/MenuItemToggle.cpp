/*
 * Holds a list of items but has only the one at index_ as its child. Each switch goes through
 * show(), which swaps the child, takes over its size and brings it up to the toggle's state.
 * Presses are passed on to the shown item alone, while enabling reaches the whole list.
 */
#include "engine/ui/MenuItemToggle.h"

namespace engine {

RefPtr<MenuItemToggle> MenuItemToggle::createWithCallback(Callback callback,
                                                          std::vector<RefPtr<MenuItem>> items) {
    auto toggle = makeRef<MenuItemToggle>();
    for (auto& item : items) toggle->addSubItem(std::move(item));
    if (toggle->items_.empty()) return nullptr;
    toggle->setCallback(std::move(callback));
    return toggle;
}

void MenuItemToggle::addSubItem(RefPtr<MenuItem> item) {
    if (!item || item->getParent()) return;
    items_.push_back(std::move(item));
    // The first item shows at once and gives the toggle its size; later ones wait without a
    // parent.
    if (items_.size() == 1) show(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return index_ < items_.size() ? items_[index_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(size_t index) {
    if (index >= items_.size() || index == index_) return;
    show(index);
}

void MenuItemToggle::show(size_t index) {
    // Must run before index_ changes, as getSelectedItem() reads it. For the first item, old and
    // new are the same and not yet a child, so nothing is removed.
    if (MenuItem* old = getSelectedItem(); old && old->getParent() == this) removeChild(old);
    index_ = index;
    MenuItem* item = items_[index_].get();
    addChild(RefPtr<Node>(item));
    setContentSize(item->getContentSize());
    // Lower-left corner on ours, whatever the item's anchor.
    item->setPosition(item->getAnchorPointInPoints());
    item->setEnabled(isEnabled());
    isSelected() ? item->selected() : item->unselected();
}

void MenuItemToggle::activate() {
    if (!isEnabled() || items_.empty()) return;
    RefPtr<MenuItemToggle> keep(this);
    // With three items, index 2 goes to (2 + 1) % 3 = 0.
    show((index_ + 1) % items_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    for (auto& item : items_) item->setEnabled(on);
}

}  // namespace engine
