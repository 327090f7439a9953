#pragma once
// PageView: horizontal pages of the view's width that the player swipes between.
//
// Each page sits in a slot of the view's size, side by side from page 0 at the left; a page's
// own position counts from its slot's lower-left corner. A drag turns at most one page: when
// it ends past the turn threshold (a share of the page width) or as a fast flick the way it
// went, the next page slides in; otherwise the current page springs back. The drag may pull
// the first and last page past their edge, damped. The listener hears of every change of the
// current page, once, as soon as the page is chosen (at release, or on scrollToPage), while the
// slide is still running.

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

class PageView : public ScrollView {
public:
    using PageCallback = std::function<void(PageView*, int newIndex)>;
    // A release at least this fast (design units a second) turns the page.
    static constexpr float kFlickSpeed = 1500.0f;
    static constexpr float kTurnDuration = 0.3f;

    static RefPtr<PageView> create(Size pageSize);
    PageView();

    // Null pages are ignored.
    void addPage(RefPtr<Node> page);
    // Out-of-range indices are ignored. The current page stays current if it is not the one
    // removed; otherwise its right neighbour (or the new last page) shows, without an event.
    void removePageAtIndex(int index);
    void removeAllPages();
    size_t getPageCount() const { return pages_.size(); }
    // Null when out of range.
    Node* getPage(int index) const;

    // -1 while there are no pages.
    int getCurrentPageIndex() const { return pages_.empty() ? -1 : current_; }
    // Slides to the page; out-of-range indices are ignored.
    void scrollToPage(int index);

    // Clamped to 0..1; 0.5 by default.
    void setTurnThreshold(float share);
    float getTurnThreshold() const { return threshold_; }

    // Replaces the listener. It may remove the page view.
    void addEventListener(PageCallback callback) { callback_ = std::move(callback); }

    // Pages are always horizontal.
    void setDirection(ScrollViewDirection) override {}
    // Resizes the slots and keeps the current page in view.
    void setContentSize(Size size) override;

protected:
    void dragReleased(Vec2 velocity) override;

private:
    Vec2 offsetOf(int index) const;
    void layoutPages();
    void turnTo(int index);

    std::vector<RefPtr<Node>> pages_;
    std::vector<RefPtr<Node>> slots_;
    int current_ = 0;
    float threshold_ = 0.5f;
    PageCallback callback_;
};

}  // namespace engine
