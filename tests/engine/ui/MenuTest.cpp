/*
 * Drives menus and their items by simulated touches and direct calls, then checks which items were
 * activated, which picture is shown and which touches reach whatever lies behind. Items made by
 * the fixture append their name to a shared list when activated, while a listener behind the menu
 * counts the touches it gets. The toggle, picture and alignment tests call the widgets directly;
 * the touch tests first put the menu into the scene, since touches are resolved by what is on
 * screen.
 */
#include "engine/ui/Menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "tests/engine/ui/WidgetTestSupport.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

class MenuTest : public testsupport::HeadlessAppTest {
protected:
    // A 100 x 60 item centred at `at`, counting its activations under `name`.
    RefPtr<MenuItemSprite> addItem(Menu& menu, const std::string& name, Vec2 at) {
        // The name is captured by value because the call-back outlives this call, while the
        // fixture is captured by pointer and has to outlive the item.
        auto item =
            MenuItemSprite::create(uitest::solidSprite(100, 60), uitest::solidSprite(100, 60),
                                   [this, name](MenuItem*) { activated.push_back(name); });
        item->setPosition(at);
        menu.addChild(item);
        return item;
    }

    // A full-screen listener behind everything, to see which touches the menu left alone.
    void addListenerBehind() {
        auto back = Node::create();
        back->setContentSize(Size(1080, 1920));
        scene().addChild(back, -10);
        auto l = EventListenerTouchOneByOne::create();
        // Counts when a touch begins, so a whole tap adds one however it ends.
        l->onTouchBegan = [this](const Touch&) {
            ++heardBehind;
            return true;
        };
        // Scene-graph priority ties the listener to the node's place in the drawing order. With z
        // order -10 the menu is asked first, and this listener hears only what the menu didn't
        // swallow.
        director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back.get());
    }

    std::vector<std::string> activated;
    // Not reset between taps, so the expected values in a test are running totals.
    int heardBehind = 0;
};

using Names = std::vector<std::string>;

TEST_F(MenuTest, ToggleStepsRoundItsItemsBeforeCallingBack) {
    struct Case {
        size_t start;
        int activations;
        std::vector<size_t> heard;  // the index the call-back sees each time
    };
    // Starting at 1, four activations go to 2, wrap round to 0, then reach 1 and 2. The index
    // moves before the call-back runs, so the first value heard is 2 and not 1.
    for (const Case& c :
         std::vector<Case>{{0, 1, {1}}, {0, 3, {1, 2, 0}}, {2, 1, {0}}, {1, 4, {2, 0, 1, 2}}}) {
        std::vector<RefPtr<MenuItem>> items;
        // Different widths let the size check further down tell which item the toggle took its
        // size from.
        for (float w : {30.0f, 40.0f, 50.0f}) {
            items.push_back(MenuItem::create());
            items.back()->setContentSize(Size(w, 20));
        }
        std::vector<size_t> heard;
        auto toggle = MenuItemToggle::createWithCallback(
            [&](MenuItem* self) {
                heard.push_back(static_cast<MenuItemToggle*>(self)->getSelectedIndex());
            },
            items);
        ASSERT_TRUE(toggle);
        // Setting the start must not call back, or the list would begin with an extra entry.
        toggle->setSelectedIndex(c.start);
        for (int i = 0; i < c.activations; ++i) toggle->activate();

        EXPECT_EQ(heard, c.heard) << "from " << c.start;
        const size_t now = c.heard.back();
        EXPECT_EQ(toggle->getSelectedIndex(), now);
        EXPECT_EQ(toggle->getSelectedItem(), items[now].get());
        // Only the selected item is shown, and the toggle takes its size.
        ASSERT_EQ(toggle->getChildrenCount(), 1u);
        EXPECT_EQ(toggle->getChildren()[0].get(), items[now].get());
        EXPECT_EQ(toggle->getContentSize(), items[now]->getContentSize());
    }
}

TEST_F(MenuTest, ToggleIgnoresBadIndicesAndStaysPutWhileDisabled) {
    int calls = 0;
    auto toggle = MenuItemToggle::createWithCallback([&](MenuItem*) { ++calls; },
                                                     MenuItem::create(), MenuItem::create());
    ASSERT_TRUE(toggle);
    toggle->setSelectedIndex(1);
    toggle->setSelectedIndex(2);
    // The cast wraps to the largest size_t, so this is an index past the end just like 2. Both
    // leave the earlier choice of 1 in place.
    toggle->setSelectedIndex(static_cast<size_t>(-1));
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(calls, 0);  // setting the index is not an activation

    toggle->setEnabled(false);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(calls, 0);
    // Disabling the toggle reaches its sub-items too, even item 0, which is not the selected one.
    EXPECT_FALSE(toggle->getSubItems()[0]->isEnabled());

    // A toggle needs at least one real item: an empty list and a lone null item both give a null
    // result.
    EXPECT_FALSE(MenuItemToggle::createWithCallback(nullptr, std::vector<RefPtr<MenuItem>>{}));
    EXPECT_FALSE(MenuItemToggle::createWithCallback(nullptr, RefPtr<MenuItem>()));
}

TEST_F(MenuTest, PictureItemShowsTheLookOfItsState) {
    struct Case {
        bool enabled, selected, hasDisabled;
        const char* shown;
    };
    // Being disabled wins over being selected, and without a disabled picture the item falls back
    // to its normal one.
    for (const Case& c : std::vector<Case>{{true, false, true, "normal"},
                                           {true, true, true, "selected"},
                                           {false, false, true, "disabled"},
                                           {false, true, true, "disabled"},
                                           {false, false, false, "normal"}}) {
        auto normal = uitest::solidSprite(10, 10), selected = uitest::solidSprite(10, 10);
        RefPtr<Sprite> disabled = c.hasDisabled ? uitest::solidSprite(10, 10) : nullptr;
        auto item = MenuItemSprite::create(normal, selected, disabled);
        ASSERT_TRUE(item);
        item->setEnabled(c.enabled);
        c.selected ? item->selected() : item->unselected();
        // Names of all visible pictures are joined, so two showing at once would give
        // "normalselected" and fail, and none would give an empty string.
        std::string shown;
        for (auto [name, node] : {std::pair{"normal", normal.get()},
                                  {"selected", selected.get()},
                                  {"disabled", disabled.get()}}) {
            if (node && node->isVisible()) shown += name;
        }
        EXPECT_EQ(shown, c.shown) << c.enabled << c.selected << c.hasDisabled;
    }
    EXPECT_FALSE(MenuItemSprite::create(nullptr, uitest::solidSprite(4, 4)));
}

TEST_F(MenuTest, ImageItemNeedsOnlyItsNormalPicture) {
    ASSERT_TRUE(uitest::solidImage(120, 48, {1, 2, 3, 255}).savePng(tempDir() + "/play.png"));
    ASSERT_TRUE(uitest::solidImage(120, 48, {9, 9, 9, 255}).savePng(tempDir() + "/play_on.png"));
    FileUtils::getInstance()->addSearchPath(tempDir(), true);

    // A missing normal picture means no item at all, even though the selected picture exists.
    EXPECT_FALSE(MenuItemImage::create("no_such.png", "play_on.png"));
    auto item = MenuItemImage::create("play.png", "play_on.png", "no_such_either.png");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getContentSize(), Size(120, 48));
    ASSERT_TRUE(item->getSelectedImage());
    // The missing disabled picture is simply left null, and the item is still made.
    EXPECT_FALSE(item->getDisabledImage());
    item->setEnabled(false);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

TEST_F(MenuTest, OnlyAReleaseOnThePressedItemActivatesIt) {
    enum Kind { Begin, Move, End, Cancel };
    struct Step {
        Kind kind;
        Vec2 at;
        bool playSelected;  // afterwards
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Names activated;
    };
    const Vec2 onPlay(300, 500), onQuit(700, 500), nowhere(500, 1500);
    // In "slide off and back" the finger returns to (330, 510), still inside the play item, which
    // covers 250..350 by 470..530. The item is selected again there, so the release activates it.
    const std::vector<Case> cases = {
        {"tap", {{Begin, onPlay, true}, {End, onPlay, false}}, {"play"}},
        {"release on another item",
         {{Begin, onPlay, true}, {Move, onQuit, false}, {End, onQuit, false}},
         {}},
        {"slide off and back",
         {{Begin, onPlay, true},
          {Move, nowhere, false},
          {Move, onPlay + Vec2(30, 10), true},
          {End, onPlay, false}},
         {"play"}},
        {"release off", {{Begin, onPlay, true}, {Move, nowhere, false}, {End, nowhere, false}}, {}},
        {"cancelled", {{Begin, onPlay, true}, {Cancel, onPlay, false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = Menu::create();
        scene().addChild(menu);
        auto play = addItem(*menu, "play", onPlay);
        auto quit = addItem(*menu, "quit", onQuit);
        // The list belongs to the fixture and would otherwise carry activations over from the case
        // before.
        activated.clear();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Begin:
                    touchBegin(s.at);
                    break;
                case Move:
                    touchMove(s.at);
                    break;
                case End:
                    touchEnd(s.at);
                    break;
                case Cancel:
                    touchCancel(s.at);
                    break;
            }
            advanceFrames(1);
            EXPECT_EQ(play->isSelected(), s.playSelected);
            EXPECT_FALSE(quit->isSelected());  // sliding never picks up another item
        }
        EXPECT_EQ(activated, c.activated);
        // Every case builds its menu at the same place, so the old one has to go before it can
        // take the next case's touches.
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, DisabledItemsAndMissesAreLeftToWhatIsBehind) {
    addListenerBehind();
    auto menu = Menu::create();
    scene().addChild(menu);
    auto play = addItem(*menu, "play", Vec2(300, 500));
    auto hidden = addItem(*menu, "hidden", Vec2(700, 500));
    // The item stays enabled, so being invisible is the only reason for it to miss its tap.
    hidden->setVisible(false);

    tap(Vec2(300, 500));
    EXPECT_EQ(heardBehind, 0);  // claimed and swallowed

    play->setEnabled(false);
    tap(Vec2(300, 500));
    tap(Vec2(700, 500));
    tap(Vec2(500, 1500));
    // One tap each on the disabled item, the hidden item and empty space; all three pass through
    // the menu.
    EXPECT_EQ(heardBehind, 3);
    EXPECT_FALSE(play->isSelected());

    play->setEnabled(true);
    // The play item is enabled again here, so only the menu's own state can turn the next tap
    // away.
    menu->setEnabled(false);
    tap(Vec2(300, 500));
    EXPECT_EQ(heardBehind, 4);
    // Only the very first tap activated anything.
    EXPECT_EQ(activated, (Names{"play"}));
}

TEST_F(MenuTest, ItemsAreHitWhereTheyAreOnScreen) {
    // A menu moved and scaled by its parent: the item's own coordinates are not where it shows.
    auto holder = Node::create();
    holder->setPosition(Vec2(300, 200));
    holder->setScale(2.0f);
    scene().addChild(holder);
    auto menu = Menu::create();
    holder->addChild(menu);
    addItem(*menu, "play", Vec2(100, 100));  // covers (50..150, 70..130) in the menu

    // On screen the item covers 400..600 by 340..460, so its own centre coordinates miss it.
    tap(Vec2(100, 100));
    EXPECT_TRUE(activated.empty());
    // This is (580, 450) on screen, which maps back to (140, 125) in the menu, just inside the
    // item's upper right corner.
    tap(Vec2(300 + 2 * 140, 200 + 2 * 125));
    EXPECT_EQ(activated, (Names{"play"}));
}

TEST_F(MenuTest, CallBackMayTearDownTheMenuOrTheWholeScreen) {
    for (const std::string what : {"menu", "screen", "scene"}) {
        SCOPED_TRACE(what);
        RefPtr<Layer> screen = Layer::create();
        Layer* rawScreen = screen.get();
        scene().addChild(screen);
        RefPtr<Menu> menu = Menu::create();
        screen->addChild(menu);
        // The call-back is kept by an item that the menu holds. A RefPtr to the menu inside it
        // would form a cycle and keep the menu alive, so raw pointers are captured instead.
        Menu* raw = menu.get();
        menu.reset();  // the screen holds it now
        bool exited = false;
        // Fires when the menu leaves the running scene, which shows that each of the three ways
        // really took it down.
        raw->setOnExitCallback([&] { exited = true; });
        auto item = MenuItemSprite::create(uitest::solidSprite(80, 80), nullptr, nullptr,
                                           [&, raw, rawScreen](MenuItem*) {
                                               if (what == "menu") raw->removeFromParent();
                                               if (what == "screen") rawScreen->removeFromParent();
                                               if (what == "scene") scene().removeAllChildren();
                                           });
        item->setPosition(Vec2(540, 960));
        raw->addChild(item);
        screen.reset();  // only the scene holds the screen, so tearing it down frees it

        tap(Vec2(540, 960));
        // Runs further frames after the removal, so that anything still relying on the removed
        // nodes gets a chance to show.
        advance(0.1);
        EXPECT_TRUE(exited);
        // Removing just the menu leaves the screen as the scene's one child; the other two ways
        // leave nothing.
        EXPECT_EQ(scene().getChildrenCount(), what == "menu" ? 1u : 0u);
        scene().removeAllChildren();
    }
}

TEST_F(MenuTest, AlignmentStacksItemsAroundTheMiddle) {
    std::vector<RefPtr<MenuItem>> items;
    for (float h : {40.0f, 60.0f, 80.0f}) {
        // Widths are twice the heights, so an alignment that added up the wrong dimension would
        // land elsewhere.
        items.push_back(MenuItem::create());
        items.back()->setContentSize(Size(h * 2, h));
    }
    auto menu = Menu::create(items[0], items[1], items[2]);
    menu->setContentSize(Size(600, 400));
    menu->alignItemsVertically(10);
    // 200 units tall in all, centred on y = 200: tops at 300, 250 and 180.
    EXPECT_EQ(items[0]->getPosition(), Vec2(300, 280));
    // Positions are centres here: 300 - 20, 250 - 30 and 180 - 40. Across, each item sits at half
    // of the menu's 600.
    EXPECT_EQ(items[1]->getPosition(), Vec2(300, 220));
    EXPECT_EQ(items[2]->getPosition(), Vec2(300, 140));

    items[2]->setAnchorPoint(Vec2(0, 0));  // the box, not the anchor, is what gets placed
    menu->alignItemsHorizontally(20);
    // 80 + 120 + 160 + 40 = 400 wide, from x = 100.
    EXPECT_EQ(items[0]->getPosition(), Vec2(140, 200));
    // Left edges fall at 100, 200 and 340. The first two items are placed by their centres, at 140
    // and 260, while the third now has its anchor in the lower-left corner: x is 340 itself and y
    // is 200 - 80 / 2 = 160.
    EXPECT_EQ(items[1]->getPosition(), Vec2(260, 200));
    EXPECT_EQ(items[2]->getPosition(), Vec2(340, 160));
}

}  // namespace
