#pragma once
// Menu: a layer of menu items that the player taps.
//
// The menu's one touch listener swallows what it claims. A touch that begins on an enabled,
// visible item selects that item; sliding off unselects it and sliding back selects it again;
// lifting the finger on it activates it. Sliding onto another item does nothing: only the item
// first touched can fire. A touch that begins elsewhere is left to whoever is behind the menu.
// Items are the menu's direct children that are MenuItems; they are hit-tested by their
// bounding boxes in world space. Inside a scroll view, a touch the scroll view takes over for a
// drag unselects the item instead of activating it.

#include <type_traits>
#include <vector>

#include "engine/events/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class Menu : public Layer {
public:
    // Null entries are skipped.
    static RefPtr<Menu> create(std::vector<RefPtr<MenuItem>> items = {});
    template <class First, class... Rest,
              class = std::enable_if_t<std::is_convertible_v<First, RefPtr<MenuItem>> &&
                                       (std::is_convertible_v<Rest, RefPtr<MenuItem>> && ...)>>
    static RefPtr<Menu> create(First first, Rest... rest) {
        return create(
            std::vector<RefPtr<MenuItem>>{RefPtr<MenuItem>(first), RefPtr<MenuItem>(rest)...});
    }
    Menu();
    ~Menu() override;

    // A disabled menu claims no touches; a press in progress ends without activating.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Stacks the items top to bottom (left to right), `padding` apart, centred on the middle
    // of the menu's content.
    void alignItemsVertically(float padding = 5.0f);
    void alignItemsHorizontally(float padding = 5.0f);

    // The item being pressed, or null.
    MenuItem* getSelectedItem() const { return pressed_.get(); }

    void onEnter() override;
    void onExit() override;

private:
    bool touchBegan(const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled(const Touch& touch);
    MenuItem* itemAt(Vec2 worldPoint) const;
    bool hits(const MenuItem& item, Vec2 worldPoint) const;
    void dropPress();
    std::vector<MenuItem*> items() const;

    RefPtr<EventListenerTouchOneByOne> listener_;
    RefPtr<MenuItem> pressed_;
    int touchId_ = -1;
    bool enabled_ = true;
};

}  // namespace engine
