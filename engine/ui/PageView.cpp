/*
 * Keeps pages_ and slots_ in step, index by index, and turns a page index into an offset of the
 * scroll container. Changes to the size or the list lay the slots out again. A released drag and
 * scrollToPage both end in turnTo, which starts the slide, stores the new index and then tells the
 * listener.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine {

RefPtr<PageView> PageView::create(Size pageSize) {
    auto view = makeRef<PageView>();
    view->setContentSize(pageSize);
    return view;
}

PageView::PageView() {
    // Names the base class because this class's own setDirection does nothing.
    ScrollView::setDirection(ScrollViewDirection::Horizontal);
    setBounceable(true);
}

void PageView::setContentSize(Size size) {
    ScrollView::setContentSize(size);
    layoutPages();
    setContentOffset(offsetOf(current_));
}

Node* PageView::getPage(int index) const {
    return index >= 0 && static_cast<size_t>(index) < pages_.size() ? pages_[index].get() : nullptr;
}

Vec2 PageView::offsetOf(int index) const {
    // Later pages lie to the right, so the content moves left: at width 300, page 2 has offset
    // -600.
    return Vec2(-static_cast<float>(std::max(index, 0)) * getViewSize().width, 0);
}

void PageView::layoutPages() {
    const Size page = getViewSize();
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i]->setContentSize(page);
        slots_[i]->setPosition(Vec2(page.width * static_cast<float>(i), 0));
    }
    getContainer()->setContentSize(
        Size(page.width * static_cast<float>(std::max<size_t>(slots_.size(), 1)), page.height));
}

void PageView::addPage(RefPtr<Node> page) {
    if (!page) return;
    if (page->getParent()) page->removeFromParent();
    auto slot = Node::create();
    slot->addChild(page);
    getContainer()->addChild(slot);
    pages_.push_back(std::move(page));
    slots_.push_back(std::move(slot));
    layoutPages();
}

void PageView::removePageAtIndex(int index) {
    if (!getPage(index)) return;
    RefPtr<PageView> keep(this);
    getContainer()->removeChild(slots_[index].get());
    slots_.erase(slots_.begin() + index);
    pages_.erase(pages_.begin() + index);
    // With page 3 current, removing page 1 makes the same page number 2. The clamp covers removing
    // the last page while it is current.
    if (index < current_) --current_;
    current_ = std::clamp(current_, 0, std::max(static_cast<int>(pages_.size()) - 1, 0));
    layoutPages();
    setContentOffset(offsetOf(current_));
}

void PageView::removeAllPages() {
    for (auto& slot : slots_) getContainer()->removeChild(slot.get());
    slots_.clear();
    pages_.clear();
    current_ = 0;
    layoutPages();
    setContentOffset(offsetOf(0));
}

void PageView::setTurnThreshold(float share) {
    // NaN would pass through std::clamp and make the distance tests in dragReleased fail.
    threshold_ = std::isnan(share) ? 0.5f : std::clamp(share, 0.0f, 1.0f);
}

void PageView::scrollToPage(int index) {
    if (!getPage(index)) return;
    turnTo(index);
}

void PageView::turnTo(int index) {
    RefPtr<PageView> keep(this);
    setContentOffsetInDuration(offsetOf(index), kTurnDuration);
    // A drag that springs back ends here: it slides, but the listener hears nothing.
    if (index == current_) return;
    current_ = index;
    if (callback_) {
        // A copy, so the listener may replace itself while it runs.
        PageCallback callback = callback_;
        callback(this, index);
    }
}

void PageView::dragReleased(Vec2 velocity) {
    if (pages_.empty() || getViewSize().width <= 0) {
        setContentOffset(offsetOf(0), true);
        return;
    }
    // How far the content was pulled from the current page: positive towards the next one.
    const float pulled = offsetOf(current_).x - getContentOffset().x;
    const float needed = threshold_ * getViewSize().width;
    int target = current_;
    // At width 300 and threshold 0.5, a pull of 150 is enough; a shorter one needs a flick the
    // same way. Moving towards the next page gives a negative x velocity, hence the minus sign.
    if (pulled > 0 && (pulled >= needed || -velocity.x >= kFlickSpeed)) target = current_ + 1;
    if (pulled < 0 && (-pulled >= needed || velocity.x >= kFlickSpeed)) target = current_ - 1;
    // Beyond the first or last page the target becomes that page again, so it springs back.
    target = std::clamp(target, 0, static_cast<int>(pages_.size()) - 1);
    turnTo(target);
}

}  // namespace engine
