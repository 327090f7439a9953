/*
 * Checks the help dialog's layout, its three tabs with one scrolling page each, and its exit
 * button. The fixture registers the small pictures as frames and writes the pages as PNG files,
 * which have to exist before the dialog is created. Tabs and pages share the numbers 1 to 3, and
 * the helpers use them to list which pages are visible and which tabs are disabled. The tests
 * press and drag at screen positions, so the touches pass through the same layers as a player's.
 */
#include "screens/menus/HelpLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Image.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

// Notes whether the layer still had a parent when it answered, which gives the order of answer and
// removal.
struct Exits : HelpLayerDelegate {
    void helpLayerDidExit(HelpLayer* layer) override {
        log.push_back(layer->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// The help pictures at their shipped sizes; the three pages are picture files of different
// heights, all taller than their views.
class HelpLayerTest : public DialogFixture {
protected:
    static constexpr int kPageWidth = 892;
    // The heights differ so that a page showing another tab's picture fails the size check.
    static constexpr int kPageHeights[3] = {1900, 1700, 1500};

    void SetUp() override {
        DialogFixture::SetUp();
        registerFrame("sp_paper.png", 300, 300);
        registerFrame("tab_on.png", 300, 130);
        registerFrame("tab_off.png", 300, 130);
        registerFrame("sp_titlehelp.png", 420, 96);
        registerFrame("btn_exit.png", 110, 110);
        for (const char* stem : {"sp_basic", "sp_items", "sp_modes"}) {
            registerFrame(std::string(stem) + "_on.png", 240, 80);
            registerFrame(std::string(stem) + "_off.png", 240, 80);
        }
        const char* pages[] = {"sp_help_basic.png", "sp_help_items.png", "sp_help_modes.png"};
        for (int i = 0; i < 3; ++i) {
            Image page(kPageWidth, kPageHeights[i]);
            // Sets the alpha byte of each pixel, at indexes 3, 7, 11 and so on, to make the page
            // opaque. Its colour does not matter to the tests.
            for (size_t p = 3; p < page.rgba.size(); p += 4) page.rgba[p] = 255;
            ASSERT_TRUE(page.savePng(tempDir() + "/" + pages[i]));
        }
    }

    // Returns a raw pointer that is good only while the scene holds the layer, since the local
    // reference ends here.
    HelpLayer* open() {
        auto layer = HelpLayer::create();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&exits);
        layer->showIn(&scene());
        advanceFrames(1);
        return layer.get();
    }
    // The frame after the tap lets the change take effect before the test looks at it.
    void press(const std::string& name) {
        Node* node = findByName(name);
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
        advanceFrames(1);
    }
    // Which pages show, and which tab is raised (disabled), by tab tag.
    static std::vector<int> visiblePages(HelpLayer* layer) {
        std::vector<int> out;
        for (int tab = 1; tab <= 3; ++tab) {
            if (layer->getPageView(tab)->isVisible()) out.push_back(tab);
        }
        return out;
    }
    // The current tab is the disabled one, so a correct dialog gives exactly one entry here, the
    // same number as its visible page.
    static std::vector<int> raisedTabs(HelpLayer* layer) {
        std::vector<int> out;
        for (int tab = 1; tab <= 3; ++tab) {
            if (!layer->getTabButton(tab)->isEnabled()) out.push_back(tab);
        }
        return out;
    }
    // Finds the icon's name by comparing its frame with the cached ones, as the two come from the
    // same cache. A tab without an icon and an icon outside the six known frames give different
    // texts, so a failure tells which it was.
    static std::string iconOf(ImageButton* tab) {
        auto* icon = dynamic_cast<Sprite*>(tab->getChildByTag(HelpLayer::kTagTabIcon));
        if (!icon) return "<none>";
        for (const char* stem : {"sp_basic", "sp_items", "sp_modes"}) {
            for (const char* state : {"_on.png", "_off.png"}) {
                const std::string name = std::string(stem) + state;
                if (icon->getSpriteFrame() ==
                    SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
                    return name;
            }
        }
        return "<other>";
    }

    Exits exits;
};

TEST_F(HelpLayerTest, OpensOnTheBasicsWithEachPageAtTheTopOfItsPicture) {
    HelpLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(findByName("HelpLayer"), layer);
    EXPECT_EQ(layer->getOpacity(), 150);
    EXPECT_EQ(visiblePages(layer), std::vector<int>{HelpLayer::kTabBasics});
    EXPECT_EQ(raisedTabs(layer), std::vector<int>{HelpLayer::kTabBasics});
    EXPECT_EQ(findByName("btn_exit", layer)->getTag(), HelpLayer::kTagExit);

    const Size b = layer->getBoard()->getContentSize();
    EXPECT_FLOAT_EQ(b.height, 0.8f * kScreenHeight);
    // The paper takes 0.8 of a board that is itself 0.8 of the screen's height, so 0.64 of the
    // screen. Each page's view is 120 shorter than that.
    const Size paper(0.93f * b.width, 0.8f * b.height);
    const char* names[] = {"page_basic", "page_items", "page_modes"};
    for (int tab = 1; tab <= 3; ++tab) {
        SCOPED_TRACE(names[tab - 1]);
        ScrollView* page = layer->getPageView(tab);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(findByName(names[tab - 1], layer), page);
        EXPECT_EQ(page->getDirection(), ScrollViewDirection::Vertical);
        EXPECT_FALSE(page->isBounceable());
        EXPECT_FLOAT_EQ(page->getViewSize().width, paper.width);
        EXPECT_FLOAT_EQ(page->getViewSize().height, paper.height - 120);
        EXPECT_EQ(page->getPosition(), Vec2(0, 60));
        const Size inner = page->getContainer()->getContentSize();
        EXPECT_EQ(inner, Size(kPageWidth, static_cast<float>(kPageHeights[tab - 1])));
        // The smallest offset shows the top of the picture, and dragging up raises it towards the
        // largest, which shows the end.
        EXPECT_EQ(page->getContentOffset(), page->minContainerOffset()) << "shows the top";
    }

    // The raised tab sits 30 higher than the others; items in the middle, the others 10 beside.
    ImageButton* basics = layer->getTabButton(HelpLayer::kTabBasics);
    ImageButton* items = layer->getTabButton(HelpLayer::kTabItems);
    ImageButton* modes = layer->getTabButton(HelpLayer::kTabModes);
    EXPECT_FLOAT_EQ(basics->getBoundingBox().getMaxY(), 0.94f * b.height);
    EXPECT_FLOAT_EQ(items->getBoundingBox().getMaxY(), 0.94f * b.height - 30);
    EXPECT_FLOAT_EQ(items->getBoundingBox().getMidX(), b.width / 2);
    // Neighbours are compared edge to edge, so the gap of 10 holds whatever the width of the tabs.
    EXPECT_FLOAT_EQ(basics->getBoundingBox().getMaxX(), items->getBoundingBox().getMinX() - 10);
    EXPECT_FLOAT_EQ(modes->getBoundingBox().getMinX(), items->getBoundingBox().getMaxX() + 10);
}

TEST_F(HelpLayerTest, TabsSwitchTheVisiblePageAndTheirIconsAndPagesKeepTheirPlace) {
    HelpLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    // The basics page scrolled down a way, without passing its end.
    ScrollView* basics = layer->getPageView(HelpLayer::kTabBasics);
    const Vec2 middle = centreOf(basics);
    // 5000 is more than the tallest page's 1900, so the drag is bound to run into the end. The two
    // seconds afterwards let any movement settle.
    drag(middle, middle + Vec2(0, 5000), 0.3, 10);
    advance(2);
    EXPECT_EQ(basics->getContentOffset(), basics->maxContainerOffset()) << "no bounce past the end";
    const Vec2 scrolled = basics->getContentOffset();

    // The basics tab comes last because it is the current one at the start and could not be
    // pressed then. Ending on it also brings the scrolled page back into view.
    const std::vector<std::tuple<const char*, int, std::vector<std::string>>> steps = {
        {"tab_items",
         HelpLayer::kTabItems,
         {"sp_basic_off.png", "sp_items_on.png", "sp_modes_off.png"}},
        {"tab_modes",
         HelpLayer::kTabModes,
         {"sp_basic_off.png", "sp_items_off.png", "sp_modes_on.png"}},
        {"tab_basic",
         HelpLayer::kTabBasics,
         {"sp_basic_on.png", "sp_items_off.png", "sp_modes_off.png"}},
    };
    int clicks = 0;
    for (const auto& [name, tab, icons] : steps) {
        SCOPED_TRACE(name);
        press(name);
        // Exactly one more click for each switch; the press on the raised tab further down must
        // leave the count as it is.
        EXPECT_EQ(soundCount("sfx_clickbutton"), ++clicks);
        EXPECT_EQ(visiblePages(layer), std::vector<int>{tab});
        EXPECT_EQ(raisedTabs(layer), std::vector<int>{tab});
        for (int t = 1; t <= 3; ++t) {
            EXPECT_EQ(iconOf(layer->getTabButton(t)), icons[static_cast<size_t>(t - 1)]) << t;
        }
        // A raised tab does not answer a second press.
        press(name);
        EXPECT_EQ(soundCount("sfx_clickbutton"), clicks);
    }
    // The page was hidden for two of the steps and comes back at the offset it was left at, not at
    // its top.
    EXPECT_EQ(basics->getContentOffset(), scrolled);
}

TEST_F(HelpLayerTest, ADragMovesOnlyTheVisiblePage) {
    HelpLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    press("tab_items");
    ScrollView* items = layer->getPageView(HelpLayer::kTabItems);
    ScrollView* basics = layer->getPageView(HelpLayer::kTabBasics);
    const Vec2 itemsTop = items->getContentOffset(), basicsTop = basics->getContentOffset();
    // The views share one position and size, so this point lies over the hidden pages too. A
    // hidden page that still took touches would move along.
    const Vec2 middle = centreOf(items);
    drag(middle, middle + Vec2(0, 300), 0.5, 10);
    advance(1);
    // The page must follow most of the 300 dragged; the 50 to spare allow for a part that does not
    // scroll.
    EXPECT_GT(items->getContentOffset().y, itemsTop.y + 250);
    EXPECT_EQ(basics->getContentOffset(), basicsTop);
}

TEST_F(HelpLayerTest, ExitAnswersAndRemovesAtOnce) {
    HelpLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    // Only the single frame inside press runs before the checks, so a closing animation would make
    // them fail.
    press("btn_exit");
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("HelpLayer"), nullptr);
}

}  // namespace
