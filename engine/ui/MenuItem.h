#pragma once
// MenuItem: one choice of a Menu, the base of the picture and toggle items.
//
// An item knows whether it is enabled and whether the finger is on it (selected), and calls its
// call-back when the menu activates it. The base item shows nothing; subclasses change their look
// in selected(), unselected() and setEnabled().

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    static RefPtr<MenuItem> create(Callback callback = nullptr);
    MenuItem();

    // Calls the call-back when the item is enabled. The item stays alive while the call-back
    // runs, so it may remove the item, its menu or the whole screen.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }

    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace engine
