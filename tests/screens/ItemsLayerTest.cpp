/*
 * Drives the item-choosing dialog with simulated taps and holds and checks the outcome on its
 * buttons, in the user record and in the delegate's log. The record held by the UserManager
 * singleton is the state shared by test and dialog, so a test that needs owned or chosen items
 * fills it before open() builds the ring. Touches are then aimed at the centres of buttons, and
 * chosen(), ticked() and countOf() read the result back. Pop-in, hold and pop-out take time, which
 * the tests let pass by hand with advance().
 */
#include "screens/menus/ItemsLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "data/ShopItemsModel.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Label.h"
#include "online/UserManager.h"
#include "screens/menus/ShopLayer.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/PopupBuyLayer.h"

using namespace engine;

namespace {

// Keeps each answer as text together with whether the dialog still had a parent at the moment of
// the call. That is how a test can tell an answer given before the dialog is taken off the stage
// from one given after.
struct Answers : ItemsLayerDelegate {
    void itemsLayerLayerDidOK(ItemsLayer* layer) override { note("ok", layer); }
    void itemsLayerLayerDidExit(ItemsLayer* layer) override { note("exit", layer); }
    void note(const std::string& what, ItemsLayer* layer) {
        log.push_back(what + (layer->getParent() ? " (on stage)" : " (removed)"));
    }
    std::vector<std::string> log;
};

// The ten items as "gem<n>.png", and a shop that lists item 3 twice: the later row (a starting
// quantity of 5) is the one the buy dialog must get.
class ItemsLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        registerFrame("btn_exit.png", 120, 120);
        registerFrame("btn_buy.png", 260, 110);
        registerFrame("sp_magic.png", 600, 600);
        registerFrame("sp_finish.png", 100, 100);
        registerFrame("sp_popup_info.png", 200, 120);
        registerFrame("sp_puzzle_paper.png", 800, 600);  // the buy dialog's board
        // The two lists place their commas differently: an item brings its comma in front, except
        // the first, while each offer ends with one because the extra row for item 3 closes that
        // list. For n = 2 the item text starts with a comma and names "Jewel 2" and "gem2.png".
        std::string items = "[", offers;
        for (int n = 1; n <= 10; ++n) {
            registerFrame("gem" + std::to_string(n) + ".png", 120, 120);
            const std::string id = std::to_string(n);
            items += (n > 1 ? "," : "") + std::string(R"({"id": )") + id + R"(, "name": "Jewel )" +
                     id + R"(", "image": "gem)" + id + R"(.png", "description": "What jewel )" +
                     id + R"( does."})";
            offers += R"({"item": )" + id + R"(, "value": 1, "price": 10.0},)";
        }
        writeModel("ItemsModel.json", items + "]");
        writeModel("ShopModel.json", R"({"items": [)" + offers +
                                         R"({"item": 3, "value": 5, "price": 7.0}], "life": []})");
        // The manager outlives a single test, so it is cleared before loading; otherwise items
        // given in an earlier test of the same process would still be counted. record()
        // dereferences the model unchecked and relies on this load.
        UserManager::clearManager();
        UserManager::getInstance()->loadLocalUser();
    }
    void TearDown() override {
        UserManager::clearManager();
        DialogFixture::TearDown();
    }

    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    // A failed ASSERT in a void helper leaves only the helper. The test is marked as failed but
    // still runs on after the call.
    void give(int id, int n) { ASSERT_TRUE(UserManager::getInstance()->userBuyItem(id, n)); }

    // The smart pointer ends with this function and the scene keeps the dialog alive, so the
    // returned pointer is good only while the dialog is showing. After a close, tests look it up
    // by name instead of using the old pointer.
    ItemsLayer* open(float dim = 200) {
        auto layer = ItemsLayer::create(dim);
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->setDelegate(&answers);
        layer->showIn(&scene());
        advance(0.2);  // popped in
        return layer.get();
    }
    static Vec2 itemCentre(ItemsLayer* layer, int id) { return centreOf(layer->getItemButton(id)); }
    static bool ticked(ItemsLayer* layer, int id) {
        return layer->getItemButton(id)->getChildByTag(ItemsLayer::kTagTick) != nullptr;
    }
    static std::string countOf(ItemsLayer* layer, int id) {
        auto* label = layer->getItemButton(id)->getChildByTag<Label>(ItemsLayer::kTagCount);
        return label ? label->getString() : "<none>";
    }
    // Looks at the direct children only and returns null when no buy dialog is open, which several
    // tests use as the check that nothing was opened.
    static PopupBuyLayer* buyDialog(ItemsLayer* layer) {
        for (const auto& child : layer->getChildren()) {
            if (auto* popup = dynamic_cast<PopupBuyLayer*>(child.get())) return popup;
        }
        return nullptr;
    }
    std::vector<int32_t> chosen() { return record().getItemList(); }

    Answers answers;
};

TEST_F(ItemsLayerTest, RingShowsEveryItemWithItsCountAndTheTicksOfTheRecord) {
    give(1, 2);
    give(6, 5);
    // The choice goes into the record before the dialog exists, so the tick seen below comes from
    // building the ring and not from a tap.
    ASSERT_TRUE(record().addItemToList(6));
    ItemsLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(findByName("ItemsLayer"), layer);
    EXPECT_EQ(layer->getOpacity(), 200);

    // Item 1 on the right of the paper's centre, then counter-clockwise in steps of 36 degrees.
    Scale9Sprite* paper = layer->getPaper();
    const Vec2 middle = centreOf(paper);
    const float r = 0.3f * paper->getContentSize().width;
    for (int n = 1; n <= ItemsLayer::kItemCount; ++n) {
        SCOPED_TRACE("item " + std::to_string(n));
        ImageButton* button = layer->getItemButton(n);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(findByName("gem" + std::to_string(n)), button);
        EXPECT_EQ(button->getTag(), n);
        // Item 1 has angle 0 and lies r to the right of the middle. Item 3 has 36 * 2 = 72
        // degrees, which puts it about 0.31 r to the right and 0.95 r up.
        const float a = static_cast<float>(36 * (n - 1)) * std::numbers::pi_v<float> / 180;
        EXPECT_NEAR(centreOf(button).x, middle.x + r * std::cos(a), 0.5f);
        EXPECT_NEAR(centreOf(button).y, middle.y + r * std::sin(a), 0.5f);
        EXPECT_EQ(countOf(layer, n), n == 1 ? "2" : n == 6 ? "5" : "0");
        EXPECT_EQ(ticked(layer, n), n == 6);
    }
    // A tick that is there from the start has scale 0.6, whereas one set by a tap ends at 1.0, as
    // the test of the taps checks.
    EXPECT_FLOAT_EQ(layer->getItemButton(6)->getChildByTag(ItemsLayer::kTagTick)->getScale(), 0.6f);

    const std::vector<std::pair<std::string, int>> buttons = {{"btn_exit", ItemsLayer::kTagExit},
                                                              {"sp_ok", ItemsLayer::kTagOK},
                                                              {"btn_buy", ItemsLayer::kTagShop}};
    for (const auto& [name, tag] : buttons) {
        Node* button = findByName(name, layer);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->getTag(), tag) << name;
    }
}

// The fraction is cut off and not rounded, so 127.9 gives 127, and values outside the range stop
// at its ends: 300 gives 255 and -4 gives 0. The layers are never shown, so create() alone must
// set the opacity.
TEST_F(ItemsLayerTest, BackdropOpacityIsTheDimHeldTo0To255) {
    const std::vector<std::pair<float, int>> cases = {
        {200, 200}, {0, 0}, {127.9f, 127}, {300, 255}, {-4, 0}};
    for (const auto& [dim, opacity] : cases) {
        auto layer = ItemsLayer::create(dim);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getOpacity(), opacity) << dim;
    }
}

TEST_F(ItemsLayerTest, TapsChooseInOrderUpToFourAndATapOnAChosenOneRemovesOnlyIt) {
    for (int id = 1; id <= 6; ++id) give(id, 1);
    ItemsLayer* layer = open();
    ASSERT_NE(layer, nullptr);

    // The ids are deliberately out of numeric order. A list sorted by id would read 1, 2, 4, 6 and
    // fail the next check, so the record must keep the order of the taps.
    for (int id : {2, 4, 6, 1}) tap(itemCentre(layer, id));
    EXPECT_EQ(chosen(), (std::vector<int32_t>{2, 4, 6, 1}));
    EXPECT_FLOAT_EQ(layer->getItemButton(4)->getChildByTag(ItemsLayer::kTagTick)->getScale(), 1.0f);

    tap(itemCentre(layer, 3));  // a fifth
    EXPECT_EQ(chosen(), (std::vector<int32_t>{2, 4, 6, 1}));
    EXPECT_FALSE(ticked(layer, 3));

    // Item 4 stands in the middle of the list. Taking it out must close the gap and leave the
    // others in their order, and the place it frees lets item 3 in at the end, although the same
    // tap was refused before.
    tap(itemCentre(layer, 4));
    EXPECT_EQ(chosen(), (std::vector<int32_t>{2, 6, 1}));
    EXPECT_FALSE(ticked(layer, 4));
    for (int id : {2, 6, 1}) EXPECT_TRUE(ticked(layer, id)) << id;

    tap(itemCentre(layer, 3));
    EXPECT_EQ(chosen(), (std::vector<int32_t>{2, 6, 1, 3}));
    EXPECT_TRUE(ticked(layer, 3));
    EXPECT_EQ(soundCount("sfx_clickbutton"), 0) << "choosing is silent";
    EXPECT_EQ(buyDialog(layer), nullptr);
}

TEST_F(ItemsLayerTest, HoldingShowsTheDescriptionAboveTheItemAndChoosesNothing) {
    give(2, 1);
    give(5, 1);
    ASSERT_TRUE(record().addItemToList(5));
    ItemsLayer* layer = open();
    ASSERT_NE(layer, nullptr);

    // Owned and free, owned and chosen, not owned: a hold neither toggles nor opens the shop.
    for (int id : {2, 5, 8}) {
        SCOPED_TRACE("item " + std::to_string(id));
        touchBegin(itemCentre(layer, id));
        // After 0.2 s there is no bubble yet and 0.1 s later there is one, so the hold time lies
        // between 0.2 and 0.3 s.
        advance(0.2);
        EXPECT_EQ(findByName(ItemsLayer::kInfoName), nullptr) << "too early";
        advance(0.1);
        Node* bubble = layer->getPaper()->getChildByName(ItemsLayer::kInfoName);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getLocalZOrder(), 100);
        // The bubble's lower edge is 30 above the item's upper edge and its middle is on the
        // item's x, so the finger's item stays uncovered.
        EXPECT_NEAR(bubble->getBoundingBox().getMinY(),
                    layer->getItemButton(id)->getBoundingBox().getMaxY() + 30, 0.5f);
        EXPECT_NEAR(bubble->getBoundingBox().getMidX(), layer->getItemButton(id)->getPositionX(),
                    0.5f);
        ASSERT_EQ(bubble->getChildrenCount(), 1u);
        auto* text = dynamic_cast<Label*>(bubble->getChildren()[0].get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), "What jewel " + std::to_string(id) + " does.");

        // No time is advanced between lifting the finger and the next check: the bubble has to go
        // with the touch itself.
        touchEnd(itemCentre(layer, id));
        EXPECT_EQ(findByName(ItemsLayer::kInfoName), nullptr);
    }
    EXPECT_EQ(chosen(), std::vector<int32_t>{5});
    EXPECT_EQ(buyDialog(layer), nullptr);

    // A press dragged off the item is cancelled: no toggle, and the description never comes.
    touchBegin(itemCentre(layer, 2));
    advanceFrames(3);
    touchMove(Vec2(40, 40));
    touchEnd(Vec2(40, 40));
    // Longer than the hold time, so a hold timer that was still running after the drag would show
    // its bubble here.
    advance(0.5);
    EXPECT_EQ(findByName(ItemsLayer::kInfoName), nullptr);
    EXPECT_EQ(chosen(), std::vector<int32_t>{5});
}

TEST_F(ItemsLayerTest, ItemNotOwnedOpensTheBuyDialogWithTheLastShopRowAndABuyOnlyRecounts) {
    // Pays for the purchase at the end, where the later row of item 3 costs 7.
    UserManager::getInstance()->increaseGem(100);
    // Item 3 shares its tag with the shop button on the paper; item 7 is still chosen from an
    // earlier round but used up.
    ASSERT_TRUE(record().addItemToList(7));
    ItemsLayer* layer = open();
    ASSERT_NE(layer, nullptr);

    // Item 7 is in the chosen list but its count is 0. The count decides, so the tap opens the buy
    // dialog and leaves the list as it is.
    tap(itemCentre(layer, 7));
    PopupBuyLayer* popup = buyDialog(layer);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getRow()->getID(), 7);
    EXPECT_EQ(chosen(), std::vector<int32_t>{7}) << "used up, not unchosen";
    advance(0.3);
    tap(Vec2(20, 20));  // outside the buy dialog's board: closed without buying
    advance(0.3);
    ASSERT_EQ(buyDialog(layer), nullptr);

    tap(itemCentre(layer, 3));
    popup = buyDialog(layer);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), ModalLayer::kZOrder);
    EXPECT_EQ(popup->getKind(), kBuyTypeItem);
    EXPECT_EQ(popup->getOwned(), 0);
    EXPECT_EQ(popup->getDelegate(), layer);
    ASSERT_NE(popup->getRow(), nullptr);
    EXPECT_EQ(popup->getRow()->getID(), 3);
    EXPECT_EQ(popup->getRow()->getValue(), 5) << "the later of the two rows";
    // One for each of the two taps that opened the buy dialog; closing it with a tap outside adds
    // none.
    EXPECT_EQ(soundCount("sfx_clickbutton"), 2);

    advance(0.3);
    ASSERT_NE(popup->getBuyButton(), nullptr);
    tap(centreOf(popup->getBuyButton()));
    // None were owned and the row sells 5, so the label goes from "0" to "5". The dialog must
    // therefore recount when it hears of the purchase and not when the popup closes.
    EXPECT_EQ(countOf(layer, 3), "5") << "at once, before the buy dialog has gone";
    advance(0.3);
    EXPECT_EQ(buyDialog(layer), nullptr);
    EXPECT_EQ(countOf(layer, 7), "0");
    EXPECT_EQ(chosen(), std::vector<int32_t>{7});
    EXPECT_FALSE(ticked(layer, 3));
}

TEST_F(ItemsLayerTest, ShopOpensOnItsItemsTabOverTheDialog) {
    ItemsLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    // The shop is looked for straight after the tap, with no time advanced, so it has to be added
    // during the touch. Its delegate is the dialog, which lets purchases made there reach the
    // ring.
    tap(centreOf(findByName(ItemsLayer::kNameShop, layer)));
    ShopLayer* shop = nullptr;
    for (const auto& child : layer->getChildren()) {
        if (auto* s = dynamic_cast<ShopLayer*>(child.get())) shop = s;
    }
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), ModalLayer::kZOrder);
    EXPECT_EQ(shop->getShopTab(), kShopTabItems);
    EXPECT_EQ(shop->getDelegate(), layer);
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);
}

TEST_F(ItemsLayerTest, OkAndExitAnswerAfterThePopOutThenTheDialogGoes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sp_ok", "ok (on stage)"}, {"btn_exit", "exit (on stage)"}};
    for (const auto& [button, answer] : cases) {
        SCOPED_TRACE(button);
        // Both cases share one delegate, so its log is emptied for each. The sound count is not
        // reset, which is why it is checked once, after the loop.
        answers.log.clear();
        ItemsLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        tap(centreOf(findByName(button, layer)));
        // This press must have no effect: the log holds a single answer afterwards, and the two
        // cases together make only two click sounds.
        tap(centreOf(findByName(button, layer)));  // a second press while closing
        EXPECT_TRUE(answers.log.empty()) << "the answer waits for the pop-out";
        advance(0.3);
        EXPECT_EQ(answers.log, std::vector<std::string>{answer});
        EXPECT_EQ(findByName("ItemsLayer"), nullptr);
    }
    EXPECT_EQ(soundCount("sfx_clickbutton"), 2);
}

TEST_F(ItemsLayerTest, ChoiceConfirmedWithOkIsTickedAgainAfterARestart) {
    for (int id : {1, 3, 9}) give(id, 1);
    ItemsLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    // Item 9 is tapped before item 3, so the list read after the restart also shows that the order
    // of choosing was stored.
    tap(itemCentre(layer, 9));
    tap(itemCentre(layer, 3));
    tap(centreOf(findByName(ItemsLayer::kNameOK, layer)));
    advance(0.3);
    ASSERT_EQ(findByName("ItemsLayer"), nullptr);

    // The record comes back from the device's store, read afresh.
    UserManager::clearManager();
    // Dropping the manager alone would not be enough, because the preference store could still
    // hand back values it holds in memory.
    PreferenceStore::destroyInstance();
    ASSERT_TRUE(UserManager::getInstance()->loadLocalUser());
    EXPECT_EQ(chosen(), (std::vector<int32_t>{9, 3}));
    layer = open();
    ASSERT_NE(layer, nullptr);
    for (int id = 1; id <= ItemsLayer::kItemCount; ++id) {
        EXPECT_EQ(ticked(layer, id), id == 9 || id == 3) << id;
    }
}

}  // namespace
