#pragma once
// MenuItemToggle: a menu item that steps through a list of items (sound on / off, say).
//
// It shows one of its items at a time. Activation moves to the next item, round to the first
// after the last, and then calls the toggle's call-back, which can read the new index. The
// shown item follows the toggle's selected and enabled state; the items' own call-backs are
// never called.

#include <type_traits>
#include <vector>

#include "engine/ui/MenuItem.h"

namespace engine {

class MenuItemToggle : public MenuItem {
public:
    // Null when no item is given; null items and items that already have a parent are skipped.
    static RefPtr<MenuItemToggle> createWithCallback(Callback callback,
                                                     std::vector<RefPtr<MenuItem>> items);
    template <class... Items,
              class = std::enable_if_t<(std::is_convertible_v<Items, RefPtr<MenuItem>> && ...)>>
    static RefPtr<MenuItemToggle> createWithCallback(Callback callback, Items... items) {
        return createWithCallback(std::move(callback),
                                  std::vector<RefPtr<MenuItem>>{RefPtr<MenuItem>(items)...});
    }

    void addSubItem(RefPtr<MenuItem> item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return items_; }

    // Out-of-range indices are ignored. Does not call the call-back.
    void setSelectedIndex(size_t index);
    size_t getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    void show(size_t index);

    std::vector<RefPtr<MenuItem>> items_;
    size_t index_ = 0;
};

}  // namespace engine
