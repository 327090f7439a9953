/*
 * Runs the shop against a small set of item and life offers, a guest with four lives and a
 * platform side that answers a rewarded video only when told to. SetUp puts the pictures and model
 * files in place first, then makes the bridge, the managers and the guest anew; openShop() sets
 * the gems, picks the tab and shows the shop. The tests tap, let time pass and compare the shop's
 * labels with the player record. Those about videos also read the audio device's list of calls to
 * see the effects paused and resumed around the reply.
 */
#include "screens/menus/ShopLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/native/NativePlatform.h"
#include "online/AdsManager.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/PopupBuyLayer.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {

// The platform side as far as the shop needs it: it writes down what it is sent and answers the
// last rewarded video when the test says so (answerLastVideo).
class VideoPlatform : public NativePlatform {
public:
    struct Message {
        std::string name;
        Value params;
    };
    void receive(const std::string& message, const Value& params,
                 const PlatformReply& reply) override {
        messages.push_back({message, params});
        // The message is written down above in every case, but only a video's reply is kept, with
        // its selector; a later video replaces both.
        if (message != "playVideoReward") return;
        lastVideo_ = reply;
        selector_ = selectorOf(params);
    }
    void answerLastVideo(Value reply) {
        if (lastVideo_) lastVideo_(selector_, std::move(reply));
    }
    std::vector<Message> named(const std::string& name) const {
        std::vector<Message> out;
        for (const auto& m : messages) {
            if (m.name == name) out.push_back(m);
        }
        return out;
    }

    std::vector<Message> messages;

private:
    PlatformReply lastVideo_;
    std::string selector_;
};

// Both flags travel as the words "true" and "false", not as bools. The gem is given for error
// "false" with skiped "true", so that pair stands for a video watched to the end, whatever the
// key's name suggests.
Value flags(const char* error, const char* skiped) {
    return Value(ValueDict{{"error", Value(error)}, {"skiped", Value(skiped)}});
}

struct Exits : ShopLayerDelegate {
    void shopLayerDidExit(ShopLayer* shop) override {
        log.push_back(shop->getParent() ? "exit (on stage)" : "exit (removed)");
    }
    std::vector<std::string> log;
};

// Eight item rows (the first at 12.9 gems, the last too dear for anyone here) and six life
// rows, both lists longer than the table, the shop pictures at their shipped sizes, and a guest
// with 4 lives.
class ShopLayerTest : public DialogFixture {
protected:
    static constexpr int kRows = 8;

    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"btn_long_small.png", {360, 100}}, {"sp_gem_1.png", {84, 80}},
            {"sp_free_gem.png", {220, 64}},     {"sp_titleshop.png", {420, 96}},
            {"sp_board_top.png", {270, 96}},    {"sp_life.png", {104, 96}},
            {"sp_gem.png", {104, 96}},          {"sp_paper.png", {300, 300}},
            {"tab_on.png", {300, 130}},         {"tab_off.png", {300, 130}},
            {"btn_items_on.png", {240, 80}},    {"btn_items_off.png", {240, 80}},
            {"btn_life_on.png", {240, 80}},     {"btn_life_off.png", {240, 80}},
            {"btn_exit.png", {110, 110}},       {"sp_line_shop.png", {820, 16}},
            {"sp_item_board.png", {200, 200}},  {"sp_round_gem_life.png", {300, 100}},
            {"sp_life_shop.png", {100, 92}},    {"sp_round_gem.png", {270, 88}},
            {"sp_gem_shop.png", {84, 80}},      {"btn_buy_on.png", {220, 90}},
            {"btn_buy_off.png", {220, 90}},     {"sp_puzzle_paper.png", {720, 780}},
            {"btn_buy.png", {240, 96}},         {"sp_plus.png", {84, 84}},
            {"sp_minute.png", {84, 84}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::ofstream(tempDir() + "/Charcuterie_Block.ttf", std::ios::binary) << in.rdbuf();

        std::string items = "[", offers = "[";
        // Row and id differ by one: row 0 is id 1. An item and its offer share that id. The first
        // costs 12.9, the last 5000 and those between 8; the comma goes before every entry but the
        // first to keep the JSON valid.
        for (int id = 1; id <= kRows; ++id) {
            const std::string n = std::to_string(id);
            const std::string price = id == 1 ? "12.9" : id == kRows ? "5000.0" : "8.0";
            items += (id > 1 ? "," : "") + std::string(R"({"id": )") + n + R"(, "name": "Stone )" +
                     n + R"(", "image": "gem9.png", "description": "Does a thing."})";
            offers += (id > 1 ? "," : "") + std::string(R"({"item": )") + n +
                      R"(, "value": 1, "price": )" + price + "}";
        }
        writeModel("ItemsModel.json", items + "]");
        writeModel("ShopModel.json", R"({"items": )" + offers + R"(], "life": [
            {"item": 1, "value": 1, "price": 10.0},
            {"item": 2, "value": 5, "price": 40.0},
            {"item": 3, "value": 10, "price": 70.0},
            {"item": 4, "value": 15, "price": 100.0},
            {"item": 5, "value": 20, "price": 130.0},
            {"item": 6, "value": 30, "price": 190.0}]})");
        writeModel("GameConfig.json", R"({"life_description": "Lives come back by themselves."})");

        NativeBridge::destroyInstance();
        AdsManager::clearManager();
        platform_ = std::make_shared<VideoPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& m = *UserManager::getInstance();
        // The template has to be set before loadLocalUser(), which makes the guest from it. Four
        // lives put the counter at "4/5", so the tests can watch it pass five.
        m.setNewUserTemplate(Value(ValueDict{{"life", Value(4)}, {"dataversion", Value(1)}}));
        m.setDeviceKeyPart("35988");
        m.loadLocalUser();
    }
    void TearDown() override {
        UserManager::clearManager();
        AdsManager::clearManager();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    VideoPlatform& platform() { return *platform_; }

    ShopLayer* openShop(kShopTab tab, int gems) {
        record().setGem(gems);
        auto shop = ShopLayer::create();
        EXPECT_NE(shop, nullptr);
        shop->setShopTab(tab);
        shop->setDelegate(&exits);
        shop->showIn(&scene());
        advanceFrames(1);
        return shop.get();
    }
    // Only taps and lets no time pass, so a test has to advance the clock itself before it looks
    // at anything animated.
    void press(const std::string& name) {
        Node* node = findByName(name);
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
    }
    Label* priceOf(ShopLayer* shop, size_t row) {
        // Searches inside the one cell, since other rows have a node of the same name. The result
        // is null when the table has no cell for that row at the moment.
        TableViewCell* cell = shop->getTable()->cellAtIndex(row);
        return cell ? dynamic_cast<Label*>(findByName("price", cell)) : nullptr;
    }
    PopupBuyLayer* buyDialog() { return dynamic_cast<PopupBuyLayer*>(findByName("PopupBuyLayer")); }
    PopupLayer* popup() { return dynamic_cast<PopupLayer*>(findByName("PopupLayer")); }
    std::vector<std::string> audioOps() const {
        auto* dev = dynamic_cast<NullAudioDevice*>(AudioPlayer::getInstance()->getDevice());
        return dev ? dev->ops() : std::vector<std::string>{};
    }
    // Whether the audio device was told `op` after its first `from` calls.
    bool audioSince(size_t from, const char* op) const {
        // The start is held to the end of the list: with 4 calls noted and from at 10, the search
        // begins at the end and finds nothing instead of running past it.
        const std::vector<std::string> ops = audioOps();
        return std::find(ops.begin() + static_cast<long>(std::min(from, ops.size())), ops.end(),
                         op) != ops.end();
    }
    static float topOf(ShopLayer* shop) { return shop->getTable()->minContainerOffset().y; }
    // Scrolls the list well down from its top.
    void scrollDown(ShopLayer* shop) {
        const Vec2 middle = centreOf(shop->getTable());
        // The finger moves 500 up, and the 1.5 seconds after it let the list come to rest. The
        // check below makes sure the list has really left its top, where the offset is smallest;
        // otherwise a test could not tell a kept place from a reset one.
        drag(Vec2(middle.x - 300, middle.y - 300), Vec2(middle.x - 300, middle.y + 200), 0.5, 10);
        advance(1.5);
        ASSERT_GT(shop->getTable()->getContentOffset().y, topOf(shop) + 300);
    }

    Exits exits;

private:
    std::shared_ptr<VideoPlatform> platform_;
};

TEST_F(ShopLayerTest, TheCountersAndPricesFollowTheLifeAndGemNotifications) {
    ShopLayer* shop = openShop(kShopTabItems, 12);
    ASSERT_EQ(platform().named("trackScreen").size(), 1u);
    EXPECT_EQ(platform().named("trackScreen")[0].params["screenName"].asString(), "ShopLayer");
    EXPECT_EQ(shop->getLocalZOrder(), ModalLayer::kZOrder);
    EXPECT_EQ(shop->getTable()->getNumberOfCells(), static_cast<size_t>(kRows));
    EXPECT_EQ(shop->getLifeLabel()->getString(), "4/5");
    EXPECT_EQ(shop->getGemLabel()->getString(), "12");
    ASSERT_NE(priceOf(shop, 0), nullptr);
    EXPECT_EQ(priceOf(shop, 0)->getString(), "12") << "12.9 shows as a whole number";
    // The label drops the fraction but the colour goes by the full price, so 12 gems against a
    // shown 12 still count as too few.
    EXPECT_EQ(priceOf(shop, 0)->getTextColor(), PopupBuyLayer::kTooDearColor);
    EXPECT_EQ(priceOf(shop, 1)->getTextColor(), PopupBuyLayer::kPriceColor);

    // 12 + 1233 gives 1,245 gems, shown with a thousands comma, and 4 + 3 gives 7 lives, shown
    // without "/5". The labels are caught near the height of their pulse after 0.25 seconds and
    // back at scale 1 after 0.55.
    UserManager::getInstance()->increaseGem(1233);
    UserManager::getInstance()->increaseLife(3);
    advance(0.25);
    EXPECT_NEAR(shop->getGemLabel()->getScale(), 1.4f, 0.05f) << "pulsing";
    EXPECT_NEAR(shop->getLifeLabel()->getScale(), 1.4f, 0.05f);
    advance(0.3);
    EXPECT_FLOAT_EQ(shop->getGemLabel()->getScale(), 1.0f);
    EXPECT_EQ(shop->getGemLabel()->getString(), "1,245");
    EXPECT_EQ(shop->getLifeLabel()->getString(), "7");
    EXPECT_EQ(priceOf(shop, 0)->getTextColor(), PopupBuyLayer::kPriceColor) << "recoloured";
}

TEST_F(ShopLayerTest, ABuyButtonOpensTheDialogOnlyWhenTheGemsCoverTheExactPrice) {
    record().userDataBuyItem(1, 3);
    ShopLayer* shop = openShop(kShopTabItems, 12);
    press("buy_0");
    advance(0.2);
    EXPECT_EQ(buyDialog(), nullptr) << "12 gems are less than 12.9";
    EXPECT_EQ(soundCount("sfx_clickbutton"), 1);

    // The click above was heard although no dialog opened. One more gem makes 13, which covers
    // 12.9.
    UserManager::getInstance()->increaseGem(1);
    advance(0.5);
    press("buy_0");
    advance(0.2);
    PopupBuyLayer* dialog = buyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), shop);
    EXPECT_EQ(dialog->getLocalZOrder(), ModalLayer::kZOrder);
    EXPECT_EQ(dialog->getDelegate(), shop);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "Stone 1");
    EXPECT_EQ(dialog->getOwnedLabel()->getString(), "3/20") << "from the player record";
    press("btn_buy");
    advance(0.3);
    EXPECT_EQ(buyDialog(), nullptr);
    EXPECT_EQ(record().getItemModelData(1)->getValue(), 4);
    // One gem of 13 is left, so the purchase takes the whole 12 that the row shows, although 12.9
    // decides whether the dialog opens at all.
    EXPECT_EQ(record().getGem(), 1);
    EXPECT_EQ(shop->getGemLabel()->getString(), "1");
    EXPECT_EQ(priceOf(shop, 0)->getTextColor(), PopupBuyLayer::kTooDearColor);
}

TEST_F(ShopLayerTest, LivesBoughtInTheShopGoAboveFive) {
    ShopLayer* shop = openShop(kShopTabLives, 50);
    EXPECT_EQ(shop->getTable()->getNumberOfCells(), 6u);
    // Row 1 is the second life offer, 5 lives for 40 gems: 4 + 5 makes 9 lives and 50 - 40 leaves
    // 10 gems.
    press("buy_1");
    advance(0.2);
    PopupBuyLayer* dialog = buyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getKind(), kBuyTypeLife);
    EXPECT_EQ(dialog->getTitleLabel()->getString(), "5 Life");
    EXPECT_EQ(dialog->getOwnedLabel()->getString(), "4");
    press("btn_buy");
    advance(0.6);
    EXPECT_EQ(record().getLife(), 9);
    EXPECT_EQ(record().getGem(), 10);
    EXPECT_EQ(shop->getLifeLabel()->getString(), "9");
}

TEST_F(ShopLayerTest, ATabStartsAtTheTopWhileAPurchaseKeepsThePlace) {
    ShopLayer* shop = openShop(kShopTabItems, 1000);
    EXPECT_FLOAT_EQ(shop->getTable()->getContentOffset().y, topOf(shop));
    // The open tab's button is disabled, so it cannot be pressed again, and stands 30 higher than
    // the other; after the switch below the two have changed roles.
    EXPECT_FALSE(shop->getTabButton(kShopTabItems)->isEnabled());
    EXPECT_TRUE(shop->getTabButton(kShopTabLives)->isEnabled());
    EXPECT_FLOAT_EQ(shop->getTabButton(kShopTabItems)->getPositionY(),
                    shop->getTabButton(kShopTabLives)->getPositionY() + 30);

    scrollDown(shop);
    press("tab_life");
    EXPECT_EQ(shop->getShopTab(), kShopTabLives);
    EXPECT_EQ(shop->getTable()->getNumberOfCells(), 6u);
    EXPECT_FLOAT_EQ(shop->getTable()->getContentOffset().y, topOf(shop));
    EXPECT_FALSE(shop->getTabButton(kShopTabLives)->isEnabled());
    EXPECT_FLOAT_EQ(shop->getTabButton(kShopTabLives)->getPositionY(),
                    shop->getTabButton(kShopTabItems)->getPositionY() + 30);
    press("tab_items");
    EXPECT_FLOAT_EQ(shop->getTable()->getContentOffset().y, topOf(shop));

    scrollDown(shop);
    const Vec2 place = shop->getTable()->getContentOffset();
    // The table has to hold a cell for row 5 after the scroll, else there is nothing to tap. That
    // row is id 6 at 8 gems, hence the 992 of 1000 below.
    TableViewCell* cell = shop->getTable()->cellAtIndex(5);
    ASSERT_NE(cell, nullptr);
    tap(centreOf(findByName("buy_5", cell)));
    advance(0.2);
    ASSERT_NE(buyDialog(), nullptr);
    press("btn_buy");
    advance(0.6);
    EXPECT_EQ(record().getGem(), 992);
    EXPECT_EQ(shop->getTable()->getContentOffset(), place);
}

TEST_F(ShopLayerTest, TheVideoRepliesGiveAGemANoticeOrNothing) {
    struct Row {
        const char* name;
        Value reply;
        int gemsAfter;
        const char* title;  // of the popup; null: none
        const char* message;
        const char* tracked;  // the event label; null: none
    };
    // A reply that is no map and an empty one must end like a video closed early: no gem, no
    // popup, no event. openShop() puts the gems back to 7 for each row, so a gem won in one does
    // not count in the next.
    const Row rows[] = {
        {"no video", flags("true", "false"), 7, "Notice!",
         "Sorry! No video to play. Please come back later.", "On Error"},
        {"watched to the end", flags("false", "true"), 8, "Congratulation!", "You earned 1 GEM!",
         "On Success"},
        {"closed early", flags("false", "false"), 7, nullptr, nullptr, nullptr},
        {"not a map", Value("true"), 7, nullptr, nullptr, nullptr},
        {"no answer at all", Value(), 7, nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform().messages.clear();
        ShopLayer* shop = openShop(kShopTabItems, 7);
        // The device's list of calls can still hold those of earlier rows, so its length before
        // the press marks where this row begins; otherwise a resume from the row before would be
        // found.
        const size_t audioBefore = audioOps().size();
        press("btn_long_small");
        advance(0.3);
        EXPECT_TRUE(audioSince(audioBefore, "pauseAllEffects")) << "nothing plays under it";
        EXPECT_FALSE(audioSince(audioBefore, "resumeAllEffects")) << "paused until the reply";
        platform().answerLastVideo(row.reply);
        advance(0.3);
        EXPECT_TRUE(audioSince(audioBefore, "resumeAllEffects")) << "back after any reply";

        EXPECT_EQ(record().getGem(), row.gemsAfter);
        EXPECT_EQ(shop->getGemLabel()->getString(), std::to_string(row.gemsAfter));
        PopupLayer* shown = popup();
        if (row.title) {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->getParent(), shop);
            EXPECT_EQ(shown->getTag(), ShopLayer::kTagVideoPopup);
            EXPECT_EQ(shown->getTitleLabel()->getString(), row.title);
            EXPECT_EQ(shown->getMessageLabel()->getString(), row.message);
            EXPECT_FALSE(shown->getCancelButton()->isVisible());
        } else {
            EXPECT_EQ(shown, nullptr);
        }
        const auto events = platform().named("trackEvent");
        if (row.tracked) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].params["group"].asString(), "ADS");
            EXPECT_EQ(events[0].params["action"].asString(), "PlayVideoReward");
            EXPECT_EQ(events[0].params["label"].asString(), row.tracked);
        } else {
            EXPECT_TRUE(events.empty());
        }
        // A gem kept only in memory would be lost at the next start, so the local copy must
        // already equal the current data.
        if (row.gemsAfter > 7) {
            const UserManager& m = *UserManager::getInstance();
            EXPECT_EQ(m.getUserLocalData(), m.getUserData()) << "the gem is saved";
        }
        // The popup is the shop's child and goes with it. Left standing, it could be found by
        // popup() in the next row and fail a row that expects none.
        shop->removeFromParent();
        advanceFrames(1);
    }
}

TEST_F(ShopLayerTest, AVideoStillAwaitedWhenTheShopGoesGivesNothingButTheSoundBack) {
    ShopLayer* shop = openShop(kShopTabItems, 7);
    press("btn_long_small");
    const size_t pressed = audioOps().size();
    ASSERT_EQ(platform().named("playVideoReward").size(), 1u);
    advance(0.3);
    EXPECT_FALSE(audioSince(pressed, "resumeAllEffects"));
    shop->removeFromParent();
    // No time has passed since the removal and no reply has come, so the removal itself must bring
    // the sound back.
    EXPECT_TRUE(audioSince(pressed, "resumeAllEffects"));
    // The platform still holds the reply function given for a shop that is gone. Calling it with
    // the flags that would earn a gem must change nothing and open no popup.
    platform().answerLastVideo(flags("false", "true"));
    advance(0.3);
    EXPECT_EQ(record().getGem(), 7);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(ShopLayerTest, TheExitTellsTheDelegateAndNothingBeneathHearsTheShop) {
    addScreenBeneath();
    openShop(kShopTabItems, 10);
    // A tap in the corner, a long drag and an ordinary key: the shop must stay open through all
    // three and let none of them reach the screen beneath.
    tap(Vec2(5, 5));
    drag(Vec2(540, 300), Vec2(540, 1500));
    pressKey(KeyCode::Space);
    advance(0.5);
    EXPECT_NE(findByName("ShopLayer"), nullptr);
    EXPECT_TRUE(exits.log.empty());
    press("btn_exit");
    // Checked with no time in between: the shop tells its delegate and leaves within the tap,
    // unlike the settings board, which plays an animation first.
    EXPECT_EQ(exits.log, std::vector<std::string>{"exit (on stage)"});
    EXPECT_EQ(findByName("ShopLayer"), nullptr);
    EXPECT_TRUE(heard.empty());

    // The back key leaves the way the exit button does.
    openShop(kShopTabItems, 10);
    pressKey(KeyCode::Back);
    advance(0.5);
    // The log still holds the entry of the first shop, so the back key adds the second.
    EXPECT_EQ(exits.log, (std::vector<std::string>{"exit (on stage)", "exit (on stage)"}));
    EXPECT_EQ(findByName("ShopLayer"), nullptr);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
