/*
 * Drives the buy dialog as a player would, by tapping its buttons, and checks what that does to
 * the player's record, the gems, the delegate and the web service. The record lives in the
 * UserManager singleton, which the fixture rebuilds for each test, but cases looped inside one
 * test share it and have to clear the item count themselves. A purchase runs from the buy button
 * through the gem check to the record, then to the local save and an upload to a loopback service.
 * Openings and closings are animated, so time is advanced before their outcome is read.
 */
#include "widgets/PopupBuyLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "data/ShopItemsModel.h"
#include "engine/net/HttpClient.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/support/LoopbackWebService.h"
#include "tests/widgets/DialogFixture.h"

using namespace engine;

namespace {

constexpr int kItem = 9;
constexpr char kPushPath[] = "/gametarnwick/log/update";

// Writes down each answer with whether the dialog was still on its parent when it came.
struct Answers : PopupBuyLayerDelegate {
    void popupBuyLayerDidExit(PopupBuyLayer* popup) override { note("exit", popup); }
    void popupBuyLayerDidOKClick(PopupBuyLayer* popup) override { note("ok", popup); }
    // The parent is looked up during the call itself, which is what tells an answer given before
    // removal from one given after it.
    void note(const std::string& what, PopupBuyLayer* popup) {
        log.push_back(what + (popup->getParent() ? " (on stage)" : " (removed)"));
    }
    std::vector<std::string> log;
};

// Builds the shop row a dialog sells from. For an item the value is the starting quantity, and for
// lives it is the number of lives in the pack.
RefPtr<ShopItemsModel> shopRow(int id, int value, float price) {
    auto row = makeRef<ShopItemsModel>();
    row->setID(id);
    row->setValue(value);
    row->setPrice(price);
    return row;
}

// The dialog pictures at their shipped sizes and a logged-in player whose record uploads go to a
// loopback web service.
class PopupBuyLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        registerFrame("sp_puzzle_paper.png", 720, 780);
        registerFrame("sp_item_board.png", 200, 200);
        registerFrame("btn_buy.png", 240, 96);
        registerFrame("sp_gem_shop.png", 84, 80);
        registerFrame("sp_round_gem.png", 270, 88);
        registerFrame("sp_plus.png", 84, 84);
        registerFrame("sp_minute.png", 84, 84);
        registerFrame("sp_life_shop.png", 100, 92);
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        // Puts DejaVu Sans into the test's folder under the other font's file name, so text is
        // laid out with DejaVu's metrics.
        std::ofstream(tempDir() + "/Charcuterie_Block.ttf", std::ios::binary) << in.rdbuf();

        // These singletons outlive a single test, so they are dropped first to keep an earlier
        // player from leaking in. The template, address and key part are set before the local user
        // is loaded, and the ID is then written to the record that the load leaves behind.
        NativeBridge::destroyInstance();
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        m.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        m.setWebServiceUrl(service_.url(""));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
        record().setID("u-2207");
    }
    void TearDown() override {
        // Members are destroyed only after TearDown, so the HTTP client goes away while the
        // loopback service is still alive.
        UserManager::clearManager();
        HttpClient::destroyInstance();
        NativeBridge::destroyInstance();
        DialogFixture::TearDown();
    }

    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    // A record without an entry for the item counts as owning none.
    int owned() {
        ItemModeData* held = record().getItemModelData(kItem);
        return held ? held->getValue() : 0;
    }
    // An item dialog for a player with `gems` who holds `held` of the item.
    PopupBuyLayer* openItem(float price, int value, int held, int gems) {
        record().setGem(gems);
        if (held > 0) record().userDataBuyItem(kItem, held);
        auto popup =
            PopupBuyLayer::createWithValue(kBuyTypeItem, shopRow(kItem, value, price).get(),
                                           "Mirror Stone", "A copy.", "gem9.png", held);
        EXPECT_NE(popup, nullptr);
        popup->setDelegate(&answers);
        popup->showIn(&scene());
        advance(0.2);  // popped in
        return popup.get();
    }
    void press(Node* button, int times = 1) {
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < times; ++i) tap(centreOf(button));
    }
    Node* dialogOnStage() { return findByName("PopupBuyLayer"); }
    // Counts the record uploads among the requests received so far. The total keeps growing within
    // a test, so callers compare it with a count taken earlier.
    int pushes() const {
        int n = 0;
        for (const auto& r : service_.requests()) n += r.path == kPushPath;
        return n;
    }

    Answers answers;
    testsupport::LoopbackWebService service_;
};

TEST_F(PopupBuyLayerTest, PricesAreComparedExactlyButChargedInWholeGems) {
    struct Row {
        const char* name;
        int gems;
        int plusPresses;
        const char* total;
        bool red;
        bool bought;
    };
    // At 12.9 a piece, three cost 38.7 when checked against the purse, so 38 gems are too few and
    // 39 are enough. The charge drops the fraction per piece before multiplying: 3 x 12 = 36, not
    // the 38 that cutting off 38.7 would give.
    const Row rows[] = {
        {"12 gems do not cover 12.9", 12, 0, "12", true, false},
        {"13 gems buy one for 12", 13, 0, "12", false, true},
        {"38 gems do not cover 3 x 12.9", 38, 2, "36", true, false},
        {"39 gems buy three for 36", 39, 2, "36", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        answers.log.clear();
        // Uses up what the previous case bought, since the dialog is opened as if none were held.
        record().userDataUseItem(kItem, owned());
        PopupBuyLayer* popup = openItem(12.9f, 1, 0, row.gems);
        // The quantity starts at 1, so n presses ask for n + 1 pieces.
        press(findByName("sp_plus"), row.plusPresses);
        Label* total = popup->getTotalLabel();
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total->getString(), row.total);
        EXPECT_EQ(total->getTextColor(),
                  row.red ? PopupBuyLayer::kTooDearColor : PopupBuyLayer::kPriceColor);

        // Both baselines are taken before the buy, because uploads from earlier cases stay in the
        // service's list.
        const int pushesBefore = pushes();
        const size_t requestsBefore = service_.requests().size();
        press(findByName("btn_buy"));
        advance(0.3);
        if (row.bought) {
            EXPECT_EQ(owned(), row.plusPresses + 1);
            EXPECT_EQ(record().getGem(), row.gems - 12 * (row.plusPresses + 1));
            EXPECT_EQ(answers.log, std::vector<std::string>{"ok (on stage)"});
            EXPECT_EQ(dialogOnStage(), nullptr);
            const UserManager& m = *UserManager::getInstance();
            // The saved copy must already match the live record, so a save made before the charge
            // would fail here.
            EXPECT_EQ(m.getUserLocalData(), m.getUserData()) << "saved after the gems went";
            // The upload arrives on its own time, so wait for it before counting. The wait is for
            // one more request of any path, and the next check narrows it to record uploads.
            EXPECT_TRUE(service_.waitForRequests(requestsBefore + 1, std::chrono::seconds(5)));
            EXPECT_EQ(pushes(), pushesBefore + 1) << "the record went to the web service";
        } else {
            EXPECT_EQ(owned(), 0);
            EXPECT_EQ(record().getGem(), row.gems);
            EXPECT_TRUE(answers.log.empty());
            EXPECT_EQ(dialogOnStage(), popup) << "a refused buy leaves the dialog open";
            EXPECT_EQ(pushes(), pushesBefore);
            // A refused dialog stays open and would otherwise be found by name in the next case.
            popup->removeFromParent();
        }
    }
}

TEST_F(PopupBuyLayerTest, TheQuantityStopsWhereTheStockWouldPassTwenty) {
    struct Row {
        const char* name;
        int held;
        int value;  // the row's starting quantity
        int plusPresses;
        int minusPresses;
        int quantity;
        int ownedAfterBuy;
    };
    // In the first row 19 of the 25 presses take the quantity from 1 to 20 and the other 6 are
    // refused. In the last row 18 held leaves room for 2, so a starting quantity of 3 is cut to 2
    // before any press.
    const Row rows[] = {
        {"none held: up to 20 and no further", 0, 1, 25, 0, 20, 20},
        {"19 held: plus refuses, one more makes 20", 19, 1, 3, 0, 1, 20},
        {"minus stops at one", 0, 1, 0, 4, 1, 1},
        {"a larger start shrinks to what fits", 18, 3, 0, 0, 2, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        record().userDataUseItem(kItem, owned());
        // At one gem a piece the total equals the quantity, so both labels can be checked against
        // the same number. With 1000 gems, money never limits these cases.
        PopupBuyLayer* popup = openItem(1.0f, row.value, row.held, 1000);
        ASSERT_NE(popup->getPlusButton(), nullptr);
        // Plus stays enabled even with 19 held, where each press is refused. Only a full stock
        // disables it.
        EXPECT_TRUE(popup->getPlusButton()->isEnabled());
        const int clicks = soundCount("sfx_clickbutton");
        press(popup->getPlusButton(), row.plusPresses);
        press(popup->getMinusButton(), row.minusPresses);
        EXPECT_EQ(soundCount("sfx_clickbutton"), clicks + row.plusPresses + row.minusPresses)
            << "refused presses click too";
        EXPECT_EQ(popup->getQuantity(), row.quantity);
        EXPECT_EQ(popup->getQuantityLabel()->getString(), std::to_string(row.quantity));
        EXPECT_EQ(popup->getTotalLabel()->getString(), std::to_string(row.quantity));
        press(popup->getBuyButton());
        advance(0.3);
        EXPECT_EQ(owned(), row.ownedAfterBuy);
        EXPECT_EQ(dialogOnStage(), nullptr);
    }
}

TEST_F(PopupBuyLayerTest, TwentyOrMoreHeldDisablesAndGreysPlusMinusAndBuy) {
    // 20 is exactly the limit and 25 is past it. The label shows the true count, as in "25/20",
    // without cutting it down.
    for (int held : {20, 25}) {
        SCOPED_TRACE(held);
        record().userDataUseItem(kItem, owned());
        PopupBuyLayer* popup = openItem(1.0f, 1, held, 1000);
        EXPECT_EQ(popup->getOwnedLabel()->getString(), std::to_string(held) + "/20");
        for (ImageButton* button :
             {popup->getPlusButton(), popup->getMinusButton(), popup->getBuyButton()}) {
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->isEnabled()) << button->getName();
            EXPECT_EQ(button->getColor(), PopupBuyLayer::kDisabledTint) << button->getName();
            press(button);
        }
        advance(0.3);
        EXPECT_EQ(popup->getQuantity(), 1);
        EXPECT_EQ(owned(), held);
        EXPECT_EQ(record().getGem(), 1000);
        EXPECT_EQ(dialogOnStage(), popup) << "the presses land on the board and close nothing";
        popup->removeFromParent();
    }
}

TEST_F(PopupBuyLayerTest, LivesGoAboveFiveAndAreNotGivenAway) {
    struct Row {
        int gems;
        int livesAfter;
        int gemsAfter;
    };
    // The pack holds 5 lives for 40 gems. With 50 gems the player goes from 4 to 9 lives, past
    // five, and keeps 10 gems. With 39 the buy is refused and nothing changes.
    for (const Row& row : {Row{50, 9, 10}, Row{39, 4, 39}}) {
        SCOPED_TRACE(row.gems);
        record().setLife(4);
        record().setGem(row.gems);
        auto popup =
            PopupBuyLayer::createWithValue(kBuyTypeLife, shopRow(3, 5, 40.0f).get(), "Life",
                                           "Lives come back.", "sp_life_shop.png", 4);
        ASSERT_NE(popup, nullptr);
        popup->showIn(&scene());
        advance(0.2);
        EXPECT_EQ(popup->getTitleLabel()->getString(), "5 Life");
        EXPECT_EQ(popup->getOwnedLabel()->getString(), "4");
        EXPECT_EQ(popup->getTotalLabel()->getString(), "40");
        EXPECT_EQ(popup->getPlusButton(), nullptr) << "a row of lives has no quantity";
        press(popup->getBuyButton());
        advance(0.3);
        EXPECT_EQ(record().getLife(), row.livesAfter);
        EXPECT_EQ(record().getGem(), row.gemsAfter);
        // The local reference keeps the dialog alive up to this point, even after closing has
        // taken it off the scene.
        popup->removeFromParent();
    }
}

TEST_F(PopupBuyLayerTest, ATouchOutsideTheBoardClosesWithoutBuyingAndTheBackKeyDoesNothing) {
    addScreenBeneath();
    PopupBuyLayer* popup = openItem(1.0f, 1, 0, 100);
    const Rect board = popup->getBoard()->getBoundingBox();
    // This tap and the next fall 5 units inside the top and left edges, so they test how far the
    // board reaches and not just its middle.
    tap(Vec2(board.getMidX(), board.getMaxY() - 5));
    tap(Vec2(board.getMinX() + 5, board.getMidY()));
    pressKey(KeyCode::Back);
    advance(0.3);
    EXPECT_EQ(dialogOnStage(), popup);
    EXPECT_TRUE(answers.log.empty());

    // Forty units above the top edge is off the board, so this is the touch that closes.
    tap(Vec2(board.getMidX(), board.getMaxY() + 40));
    tap(Vec2(5, 5));  // while it pops out: swallowed, and no second answer
    advance(0.3);
    EXPECT_EQ(answers.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(dialogOnStage(), nullptr);
    EXPECT_EQ(owned(), 0);
    EXPECT_EQ(record().getGem(), 100);
    // Covers the whole test: the taps on the board, the back key, the closing touch and the one
    // made during the pop-out.
    EXPECT_TRUE(heard.empty()) << "nothing beneath heard a touch or a key";
}

TEST_F(PopupBuyLayerTest, ATapOnTheBoardWhileItPopsInDoesNotClose) {
    record().setGem(100);
    auto popup = PopupBuyLayer::createWithValue(kBuyTypeItem, shopRow(kItem, 1, 1.0f).get(),
                                                "Mirror Stone", "A copy.", "gem9.png", 0);
    // Opened by hand because openItem() waits until the pop-in is over, and this test needs the
    // board while it is still small.
    popup->setDelegate(&answers);
    popup->showIn(&scene());
    advanceFrames(1);
    EXPECT_LT(popup->getBoard()->getScale(), 0.5f);
    const Rect board = popup->getBoard()->getBoundingBox();
    // The point is measured from the centre and lies well away from it, where the board is still
    // growing. A hit test against the momentary size could take it for a touch outside and close
    // the dialog.
    tap(Vec2(board.getMidX() + 300, board.getMidY() + 300));
    advance(0.3);
    EXPECT_TRUE(answers.log.empty());
    EXPECT_EQ(dialogOnStage(), popup.get());
}

TEST_F(PopupBuyLayerTest, WithoutARowThereIsNoDialog) {
    // Without a row there is no price or quantity to offer, so creation has to answer null.
    EXPECT_EQ(PopupBuyLayer::createWithValue(kBuyTypeItem, nullptr, "t", "d", "gem9.png", 0),
              nullptr);
}

}  // namespace
