/*
 * Shows a help dialog with three tabs, each raising its own scrollable page. init() builds the
 * board, tabs and pages up front, and setTabEnable() then switches between them by visibility, so
 * a page is not rebuilt when chosen. A tag ties things together: a button and its page carry the
 * same one, and it also leads back to their row in kTabs. Presses reach setTabEnable() through
 * tabPressed(), while the exit button and the back key share exitPressed().
 */
#include "screens/menus/HelpLayer.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Director.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 150);
constexpr const char* kBoardPicture = "bg_popup.png";
// The raised tab's top, as a part of the board's height; the others sit lower.
constexpr float kTabTop = 0.94f;
constexpr float kTabDrop = 30.0f;
// The pages leave this much of the paper free above and below.
constexpr float kPageMargin = 60.0f;

struct Tab {
    int tag;
    const char* name;
    const char* icon;  // without "_on.png" / "_off.png"
    const char* page;
    const char* pageName;
};
// The order matters twice: addTabs() places the rows left, middle and right, and setTabEnable()
// finds a row as tag minus one. The tags therefore have to be 1, 2 and 3 in this order.
constexpr std::array<Tab, 3> kTabs = {{
    {HelpLayer::kTabBasics, "tab_basic", "sp_basic", "sp_help_basic.png", "page_basic"},
    {HelpLayer::kTabItems, "tab_items", "sp_items", "sp_help_items.png", "page_items"},
    {HelpLayer::kTabModes, "tab_modes", "sp_modes", "sp_help_modes.png", "page_modes"},
}};
}  // namespace

RefPtr<HelpLayer> HelpLayer::create() {
    auto layer = makeRef<HelpLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

HelpLayer::HelpLayer() : ModalLayer("HelpLayer", kDim) {
    closesOnBack([this] { exitPressed(); });
}

bool HelpLayer::init() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    // The one picture the dialog cannot do without, as the other parts hang from it; a missing
    // backdrop, ribbon or exit button is simply left out.
    board_ = pictures::panel(kBoardPicture);
    if (!board_) {
        std::fprintf(stderr, "tarnwick: the help picture %s is missing\n", kBoardPicture);
        return false;
    }

    if (auto backdrop = pictures::panel("bg_home.png")) {
        backdrop->setPreferredSize(visible);
        backdrop->setPosition(Vec2(w / 2, h / 2));
        addChild(backdrop, 0);
    }

    // Only the height is stretched; the panel keeps its own width. On a screen 1000 high the board
    // is 800 high. Its size is read again below, after this change, because the children are
    // placed by it.
    board_->setPreferredSize(Size(board_->getContentSize().width, 0.8f * h));
    board_->setPosition(Vec2(w / 2, 0.48f * h));
    addChild(board_, 1);
    const Size b = board_->getContentSize();

    if (auto ribbon = pictures::sprite("sp_over_title.png")) {
        ribbon->setPosition(Vec2(b.width / 2, b.height));
        board_->addChild(ribbon, 3);
        if (auto title = pictures::sprite("sp_titlehelp.png")) {
            const Size r = ribbon->getContentSize();
            title->setPosition(Vec2(r.width / 2, r.height / 2));
            ribbon->addChild(title);
        }
    }

    // A plain node keeps the pages' place when the paper picture is missing.
    auto paperPicture = pictures::panel("sp_paper.png");
    RefPtr<Node> paper = paperPicture ? RefPtr<Node>(paperPicture) : Node::create();
    // Anchored at its top edge, so it hangs down from the given height. On a board 800 high the
    // paper's top is at 672, while the raised tab reaches 752 and the lowered ones 722, which
    // leaves 80 and 50 showing above it.
    paper->setAnchorPoint(Vec2(0.5f, 1));
    paper->setContentSize(Size(0.93f * b.width, 0.8f * b.height));
    paper->setPosition(Vec2(b.width / 2, 0.84f * b.height));
    board_->addChild(paper, 1);

    addTabs();
    addPages(paper.get());

    if (auto exit = pictures::button("btn_exit.png")) {
        exit->setPosition(Vec2(b.width - 10, b.height - 10));
        exit->setTag(kTagExit);
        exit->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) exitPressed();
        });
        board_->addChild(exit, 3, "btn_exit");
    }

    // Comes last because it needs the tabs and pages in place; it gives the tabs their first icons
    // and heights and hides the two other pages.
    setTabEnable(kTabBasics);
    return true;
}

void HelpLayer::addTabs() {
    const float top = kTabTop * board_->getContentSize().height;
    // Keeps each button at its row number, with a null where one could not be made. tabs_ has no
    // such gaps, so its indexes are not row numbers and lookups there go by tag.
    std::array<RefPtr<ImageButton>, kTabs.size()> made;
    for (size_t i = 0; i < kTabs.size(); ++i) {
        const Tab& t = kTabs[i];
        // The raised tab shows its disabled look, which is the raised picture.
        auto button =
            ImageButton::create("tab_off.png", "", "tab_on.png", pictures::sourceOf("tab_off.png"));
        if (!button) continue;
        const int tag = t.tag;
        button->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) tabPressed(tag);
        });
        button->setTag(tag);
        // Under the paper, which hides the lower part of the lowered tabs.
        board_->addChild(button, 0, t.name);
        tabs_.push_back(button);
        made[i] = button;
    }
    // Items in the middle, basics ending 10 to its left, modes starting 10 to its right.
    const float middle = board_->getContentSize().width / 2;
    // On a board 600 wide with a middle tab 160 wide, half is 80: basics ends at 210 and modes
    // starts at 390. Without a middle tab half is 0 and the neighbours stand 10 either side of the
    // centre.
    const float half = made[1] ? made[1]->getContentSize().width / 2 : 0;
    if (made[1]) {
        made[1]->setAnchorPoint(Vec2(0.5f, 1));
        made[1]->setPosition(Vec2(middle, top));
    }
    if (made[0]) {
        made[0]->setAnchorPoint(Vec2(1, 1));
        made[0]->setPosition(Vec2(middle - half - 10, top));
    }
    if (made[2]) {
        made[2]->setAnchorPoint(Vec2(0, 1));
        made[2]->setPosition(Vec2(middle + half + 10, top));
    }
}

void HelpLayer::addPages(Node* paper) {
    const Size p = paper->getContentSize();
    // A paper 640 high gives a view 520 high, from 60 to 580.
    const Size view(p.width, p.height - 2 * kPageMargin);
    for (const Tab& t : kTabs) {
        auto page = ScrollView::create(view);
        page->setDirection(ScrollViewDirection::Vertical);
        page->setBounceable(false);
        page->setPosition(Vec2(0, kPageMargin));
        page->setTag(t.tag);
        page->setName(t.pageName);
        if (auto picture = pictures::sprite(t.page)) {
            const Size s = picture->getContentSize();
            Node* inner = page->getContainer();
            // Has to precede the offset set below, which is worked out from the container's size.
            inner->setContentSize(s);
            picture->setPosition(Vec2(s.width / 2, s.height / 2));
            inner->addChild(picture);
        } else {
            std::fprintf(stderr, "tarnwick: the help page %s is missing\n", t.page);
        }
        // A page is read from its top.
        page->setContentOffset(Vec2(0, page->minContainerOffset().y));
        // Added even when its picture is missing, so the tab can still be chosen and shows an
        // empty page.
        paper->addChild(page, 2);
        pages_.push_back(page);
    }
}

// Null when no button with this tag was made.
ImageButton* HelpLayer::getTabButton(int tab) const {
    for (const auto& button : tabs_) {
        if (button->getTag() == tab) return button.get();
    }
    return nullptr;
}

ScrollView* HelpLayer::getPageView(int tab) const {
    for (const auto& page : pages_) {
        if (page->getTag() == tab) return page.get();
    }
    return nullptr;
}

// Expects one of the three tab tags; any other would lower every tab and hide every page. Calling
// it again with the same tag changes nothing visible.
void HelpLayer::setTabEnable(int tab) {
    const float top = kTabTop * board_->getContentSize().height;
    for (const auto& button : tabs_) {
        const int tag = button->getTag();
        const bool selected = tag == tab;
        button->setEnabled(!selected);
        button->setPositionY(selected ? top : top - kTabDrop);
        // The old icon goes first, since the new one takes the same tag and would otherwise be
        // stacked on top of it.
        button->removeChildByTag(kTagTabIcon);
        // Tags count from 1 and rows from 0, so tag 2 reads row 1, whose stem "sp_items" becomes
        // "sp_items_on.png" or "sp_items_off.png".
        const char* stem = kTabs[static_cast<size_t>(tag - 1)].icon;
        if (auto icon = pictures::sprite(std::string(stem) + (selected ? "_on.png" : "_off.png"))) {
            const Size s = button->getContentSize();
            icon->setPosition(Vec2(s.width / 2, s.height / 2 + 20));
            button->addChild(icon, 1, kTagTabIcon);
        }
    }
    for (const auto& page : pages_) page->setVisible(page->getTag() == tab);
}

void HelpLayer::tabPressed(int tab) {
    // A press that arrives once closing has begun neither clicks nor switches the page.
    if (isClosing()) return;
    playClickSound();
    setTabEnable(tab);
}

void HelpLayer::exitPressed() {
    // Keeps a second press, or the back key after the button, from closing and telling the
    // delegate twice.
    if (isClosing()) return;
    playClickSound();
    // No board was popped in, so this answers and removes at once.
    close([this] {
        if (delegate_) delegate_->helpLayerDidExit(this);
    });
}
