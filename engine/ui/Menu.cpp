/*
 * Lets a finger press one of the menu's child items and activates it on release. touchBegan picks
 * the item and holds it in pressed_ with the touch's id, moves only switch its selected look, and
 * touchEnded decides whether it fires. Leaving the scene, disabling the menu or losing the touch
 * to a scroll view goes through dropPress, which ends the press without activating anything.
 */
#include "engine/ui/Menu.h"

#include "engine/ui/ScrollView.h"
#include "engine/ui/WidgetTouch.h"

namespace engine {

RefPtr<Menu> Menu::create(std::vector<RefPtr<MenuItem>> items) {
    auto menu = makeRef<Menu>();
    for (auto& item : items) {
        if (item) menu->addChild(std::move(item));
    }
    return menu;
}

Menu::Menu() {
    listener_ = WidgetTouch::listenerFor(this, true, &Menu::touchBegan, &Menu::touchMoved,
                                         &Menu::touchEnded, &Menu::touchCancelled);
}

Menu::~Menu() {
    WidgetTouch::detach(listener_.get());
}

void Menu::onEnter() {
    Layer::onEnter();
    WidgetTouch::attach(listener_, this);
}

void Menu::onExit() {
    dropPress();
    Layer::onExit();
}

void Menu::setEnabled(bool on) {
    enabled_ = on;
    if (!on) dropPress();
}

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> out;
    for (auto& child : getChildren()) {
        if (auto* item = dynamic_cast<MenuItem*>(child.get())) out.push_back(item);
    }
    return out;
}

bool Menu::hits(const MenuItem& item, Vec2 worldPoint) const {
    // A pressed item may be taken out of the menu or hidden before the finger lifts; it then no
    // longer counts as hit and will not fire.
    if (item.getParent() != this || !item.isVisible()) return false;
    const Size s = item.getContentSize();
    return item.getNodeToWorldTransform()
        .apply(Rect(0, 0, s.width, s.height))
        .containsPoint(worldPoint);
}

MenuItem* Menu::itemAt(Vec2 worldPoint) const {
    if (!ScrollView::isPointInEnclosingViewports(this, worldPoint)) return nullptr;
    const auto all = items();
    // Front-most first: later children draw over earlier ones.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // A disabled item is passed over, so an enabled one behind it can take the touch.
        if ((*it)->isEnabled() && hits(**it, worldPoint)) return *it;
    }
    return nullptr;
}

void Menu::dropPress() {
    if (pressed_) pressed_->unselected();
    pressed_.reset();
    touchId_ = -1;
}

bool Menu::touchBegan(const Touch& touch) {
    if (!enabled_ || pressed_ || isPaused()) return false;
    MenuItem* item = itemAt(touch.getLocation());
    if (!item) return false;
    pressed_ = item;
    touchId_ = touch.getID();
    item->selected();
    return true;
}

void Menu::touchMoved(const Touch& touch) {
    if (!pressed_ || touch.getID() != touchId_) return;
    if (ScrollView::isTouchTakenByScrollView(this, touch)) {
        dropPress();
        return;
    }
    // pressed_ stays set when the finger slides off, so sliding back selects the item again; a
    // press never moves to another item.
    const bool on = pressed_->isEnabled() && hits(*pressed_, touch.getLocation());
    if (on && !pressed_->isSelected()) pressed_->selected();
    if (!on && pressed_->isSelected()) pressed_->unselected();
}

void Menu::touchEnded(const Touch& touch) {
    if (!pressed_ || touch.getID() != touchId_) return;
    RefPtr<Menu> keep(this);
    // dropPress releases pressed_, so this reference keeps the item alive for activate().
    RefPtr<MenuItem> item = pressed_;
    const bool fire = enabled_ && item->isEnabled() && hits(*item, touch.getLocation()) &&
                      !ScrollView::isTouchTakenByScrollView(this, touch);
    dropPress();
    // Last: the call-back may tear down the menu and the screen around it.
    if (fire) item->activate();
}

void Menu::touchCancelled(const Touch& touch) {
    if (touch.getID() == touchId_) dropPress();
}

// Stacks items from top to bottom in child order, centred in the content box; hidden ones take up
// room too. With heights 40 and 60, padding 10 and a menu 200 high, total is 110 and top starts at
// 155: the items span 115 to 155 and 45 to 105.
void Menu::alignItemsVertically(float padding) {
    const auto all = items();
    float total = 0;
    for (MenuItem* item : all) total += item->getContentSize().height * item->getScaleY();
    if (!all.empty()) total += padding * static_cast<float>(all.size() - 1);
    const Size s = getContentSize();
    float top = s.height / 2 + total / 2;
    for (MenuItem* item : all) {
        const float w = item->getContentSize().width * item->getScaleX();
        const float h = item->getContentSize().height * item->getScaleY();
        const Vec2 anchor = item->getAnchorPoint();
        item->setPosition(Vec2(s.width / 2 + (anchor.x - 0.5f) * w, top - h + anchor.y * h));
        top -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    const auto all = items();
    float total = 0;
    for (MenuItem* item : all) total += item->getContentSize().width * item->getScaleX();
    if (!all.empty()) total += padding * static_cast<float>(all.size() - 1);
    const Size s = getContentSize();
    // Widths 30 and 50 with padding 20 total 100; in a menu 300 wide the row starts at 100 and the
    // items span 100 to 130 and 150 to 200.
    float left = s.width / 2 - total / 2;
    for (MenuItem* item : all) {
        const float w = item->getContentSize().width * item->getScaleX();
        const float h = item->getContentSize().height * item->getScaleY();
        const Vec2 anchor = item->getAnchorPoint();
        item->setPosition(Vec2(left + anchor.x * w, s.height / 2 + (anchor.y - 0.5f) * h));
        left += w + padding;
    }
}

}  // namespace engine
