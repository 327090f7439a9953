// The item bar on the play screen: its buttons and counts, a tap that turns the piece into a
// gem, a hold that only explains, the buy dialog of the campaign, and gems played to their
// landing through real touches. What each gem does is tabled in RoundGemsTest.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/GameLayer.h"
#include "data/BuildSettings.h"
#include "data/Cryptor.h"
#include "data/ItemModeData.h"
#include "data/ModelManager.h"
#include "data/UserDataModel.h"
#include "engine/storage/FileUtils.h"
#include "engine/text/Label.h"
#include "online/UserManager.h"
#include "tests/board/PlayScreenFixture.h"
#include "widgets/PopupBuyLayer.h"

using namespace engine;

namespace {

// The single-mode screen with the ten items described, the shop selling them, and a player
// holding three of item 1, two of item 2 and two of item 9, none of the others.
class GameLayerItemsTest : public PlayScreenFixture {
protected:
    // The order matters: the model files are written first, then the file and model caches are
    // dropped so the new files are read, then the player's items are set, and the screen is built
    // last because it takes its buttons from the chosen items.
    void SetUp() override {
        PlayScreenFixture::SetUp();
        registerPicture("sp_popup_info.png", 250, 150);
        registerPicture("bg_bottom_endless.png", 1080, 150);
        registerPicture("bg_bottom_puzzles.png", 1080, 150);
        // The buy dialog's board.
        registerPicture("sp_puzzle_paper.png", 800, 500);
        // The sale test counts plays of this sound, so a file of that name has to exist.
        std::ofstream(tempDir() + "/sfx_clickbutton.wav") << "RIFF";
        std::string items = "[", shop = R"({"life": [], "items": [)";
        // Builds both JSON texts entry by entry, with a comma before each entry but the first.
        // Item 2, for instance, is named "Item 2", has the picture gem2.png and the description
        // "What item 2 does.", which the hold test expects word for word for item 1.
        for (int id = 1; id <= 10; ++id) {
            const std::string n = std::to_string(id);
            items += (id > 1 ? "," : "") + std::string(R"({"id": )") + n + R"(, "name": "Item )" +
                     n + R"(", "image": "gem)" + n + R"(.png", "description": "What item )" + n +
                     R"( does."})";
            shop += (id > 1 ? "," : "") + std::string(R"({"item": )") + n +
                    R"(, "value": 1, "price": 10.0})";
        }
        // The models are stored encrypted under kValueKey; the closing brackets of both texts are
        // added only here and in the shop file below.
        std::ofstream(tempDir() + "/ItemsModel.json")
            << Cryptor::encryptAES128(BuildSettings::kValueKey, items + "]");
        std::ofstream(tempDir() + "/ShopModel.json")
            << Cryptor::encryptAES128(BuildSettings::kValueKey, shop + "]}");
        FileUtils::getInstance()->purgeCachedEntries();
        ModelManager::clearManager();
        holdOnly({{1, 3}, {2, 2}, {9, 2}});
        chooseItems({});
        newScreen(kSeed);
    }
    // Models are dropped before the base class cleans up, so the ten test items do not reach the
    // next test.
    void TearDown() override {
        ModelManager::clearManager();
        PlayScreenFixture::TearDown();
    }

    static UserDataModel* record() { return UserManager::getInstance()->getUserDataModel(); }
    // An item without a record counts as zero, the same as one that has been used up.
    static int owned(int id) {
        const ItemModeData* item = record()->getItemModelData(id);
        return item ? item->getValue() : 0;
    }
    // Sets exact counts rather than adding to them: whatever is held of items 1 to 10 is used up
    // first, then the listed amounts are bought. Items not listed end at zero.
    static void holdOnly(const std::vector<std::pair<int, int>>& counts) {
        for (int id = 1; id <= 10; ++id) {
            if (owned(id) > 0) UserManager::getInstance()->userUseItem(id, owned(id));
        }
        for (auto [id, n] : counts) UserManager::getInstance()->userBuyItem(id, n);
    }
    // Replaces the whole choice; an empty list leaves nothing chosen. A screen already built keeps
    // its buttons, so tests call newScreen after this.
    static void chooseItems(const std::vector<int>& ids) {
        for (int id = 1; id <= 10; ++id) record()->removeItemFromList(id);
        for (int id : ids) record()->addItemToList(id);
    }

    // Ids in the order the layer keeps its buttons, which the first test also checks to be left to
    // right.
    std::vector<int> buttonIds() const {
        std::vector<int> out;
        for (ImageButton* b : layer->gemButtons) out.push_back(b->getTag());
        return out;
    }
    // The bracketed texts can't be mistaken for a count, so a failed comparison tells a missing
    // button from a missing label.
    std::string countLabel(int id) const {
        for (ImageButton* b : layer->gemButtons) {
            if (b->getTag() != id) continue;
            auto* label = dynamic_cast<Label*>(b->getChildByTag(GameLayer::kTagItemCount));
            return label ? label->getString() : "(no label)";
        }
        return "(no button)";
    }
    // A gem is a piece of one stone, whereas an ordinary piece has two; the size check also keeps
    // piece[0] from being read on an empty piece.
    bool pieceIsGem(int id) const {
        const auto& piece = layer->getControlStones();
        return piece.size() == 1 && piece[0]->isGem && piece[0]->type == id;
    }
    // Takes gem `id` from the bar, moves it `steps` columns (negative: left) and drops it.
    void dropGem(int id, int steps) {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on and
        // reports its own failures as well.
        ASSERT_TRUE(tapNode("gem" + std::to_string(id)));
        ASSERT_TRUE(pieceIsGem(id));
        // At most one of these loops runs, depending on the sign of steps. The gem starts in
        // column 2, so 3 takes it to column 5 and -2 to column 0.
        for (int i = 0; i < steps; ++i) swipeRight();
        for (int i = 0; i > steps; --i) swipeLeft();
        swipeDown();
    }
};

TEST_F(GameLayerItemsTest, TheBarShowsTheChosenItemsCompletedToFourWithTheirCounts) {
    chooseItems({7});
    newScreen(kSeed);
    // One item was chosen; the three free places are filled with the lowest other ids, whether or
    // not the player holds them.
    ASSERT_EQ(buttonIds(), (std::vector<int>{7, 1, 2, 3}));
    Node* bar = layer->getChildByName("bottomBar");
    // Starts left of the bar, so the first button passes and each later one must stand further
    // right.
    float lastX = -1;
    for (ImageButton* b : layer->gemButtons) {
        EXPECT_EQ(b->getParent(), bar);
        EXPECT_EQ(b->getName(), "gem" + std::to_string(b->getTag()));
        EXPECT_GT(b->getPositionX(), lastX);
        lastX = b->getPositionX();
    }
    // Item 7 is not owned but was chosen, so it keeps its button and shows a zero.
    EXPECT_EQ(countLabel(7), "0");
    EXPECT_EQ(countLabel(1), "3");
    EXPECT_EQ(countLabel(2), "2");
    // A purchase elsewhere reaches the label through the item notification.
    UserManager::getInstance()->userBuyItem(7, 4);
    EXPECT_EQ(countLabel(7), "4");
}

TEST_F(GameLayerItemsTest, OnlyTheEndlessAndPuzzleModesHaveNoBar) {
    const std::pair<kGameMode, size_t> cases[] = {{kGameModeSingle, 4},
                                                  {kGameModeTimeAttack, 4},
                                                  {kGameModeCampaign, 4},
                                                  {kGameModeEndless, 0},
                                                  {kGameModePuzzle, 0}};
    for (auto [mode, buttons] : cases) {
        SCOPED_TRACE(static_cast<int>(mode));
        newScreen(kSeed, mode);
        // The bar itself exists in all five modes; in endless and puzzle it just carries no item
        // buttons.
        ASSERT_NE(layer->getChildByName("bottomBar"), nullptr);
        EXPECT_EQ(layer->gemButtons.size(), buttons);
    }
}

TEST_F(GameLayerItemsTest, ATapSpendsOneItemAndTheGemFallsInPlaceOfThePiece) {
    setPiece({1, 2});
    tapBoard();  // turned upright: the gem starts unturned all the same
    // Recorded before the tap to show that the gem replaces the current pair and does not use up a
    // piece from the preview.
    std::vector<int> preview;
    for (auto& s : layer->getNextStones()) preview.push_back(s->type);

    ASSERT_TRUE(tapNode("gem1"));
    EXPECT_EQ(owned(1), 2);
    EXPECT_EQ(countLabel(1), "2");
    ASSERT_TRUE(pieceIsGem(1));
    EXPECT_EQ(pieceColumns(), (std::vector<int>{2}));
    // The pair was turned just before, so a state of 0 shows that the gem does not inherit its
    // rotation.
    EXPECT_EQ(layer->round().rotateState(), 0);
    std::vector<int> previewAfter;
    for (auto& s : layer->getNextStones()) previewAfter.push_back(s->type);
    EXPECT_EQ(previewAfter, preview);
    expectViewMatchesRound();

    // It moves like a piece and does not turn.
    swipeRight();
    // For a pair this tap would be a turn; the gem stays a single stone in column 3.
    tapBoard();
    EXPECT_EQ(pieceColumns(), (std::vector<int>{3}));
}

TEST_F(GameLayerItemsTest, ATapWhileAGemFallsOrTheBoardSettlesDoesNothing) {
    ASSERT_TRUE(tapNode("gem1"));
    // tapNode succeeds because the button is still there to be touched; the refusal shows in the
    // gem in play and in the unspent count.
    ASSERT_TRUE(tapNode("gem2"));  // a gem is in play already
    EXPECT_TRUE(pieceIsGem(1));
    EXPECT_EQ(owned(2), 2);

    swipeDown();
    ASSERT_TRUE(tapNode("gem2"));  // the gem is landing
    EXPECT_EQ(owned(2), 2);
    ASSERT_TRUE(settle());
    // A pair follows the gem. Had the tap during the landing been remembered, a second gem would
    // be here instead.
    EXPECT_EQ(layer->getControlStones().size(), 2u);

    swipeDown();  // a pair this time
    // The same refusal must hold while an ordinary pair is landing, not only for a gem.
    ASSERT_TRUE(tapNode("gem2"));
    EXPECT_EQ(owned(2), 2);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(layer->getControlStones()[0]->isGem);
}

TEST_F(GameLayerItemsTest, HoldingAButtonShowsTheDescriptionAndKeepsTheItem) {
    setPiece({1, 2});
    const Vec2 at = nodeCentre("gem1");
    touchBegin(at);
    // The popup has to appear between 0.2 and 0.3 seconds of holding: not yet here, but there
    // after the next 0.1.
    advance(0.2);
    EXPECT_EQ(layer->getChildByName(GameLayer::kItemInfoName), nullptr);
    advance(0.1);
    Node* info = layer->getChildByName(GameLayer::kItemInfoName);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLocalZOrder(), 100);
    // The leftmost button's popup is moved in to stay on screen.
    EXPECT_GE(info->getBoundingBox().getMinX(), 0);
    ASSERT_EQ(info->getChildren().size(), 1u);
    auto* text = dynamic_cast<Label*>(info->getChildren()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "What item 1 does.");

    // Letting go after the popup has shown must only close it: the item stays unspent and the pair
    // stays in play, unlike after a short tap.
    touchEnd(at);
    advance(0.1);
    EXPECT_EQ(layer->getChildByName(GameLayer::kItemInfoName), nullptr);
    EXPECT_EQ(owned(1), 3);
    EXPECT_EQ(layer->getControlStones().size(), 2u);
}

TEST_F(GameLayerItemsTest, AnItemNotOwnedIsOfferedForSaleOnlyInTheCampaign) {
    // Item 3 is one the player holds none of, yet it has a button in both modes because the bar
    // fills up with the lowest ids.
    const std::pair<kGameMode, bool> cases[] = {{kGameModeSingle, false},
                                                {kGameModeCampaign, true}};
    for (auto [mode, offered] : cases) {
        SCOPED_TRACE(static_cast<int>(mode));
        newScreen(kSeed, mode);
        // Sound counts add up over the whole test, so each mode compares against the count just
        // before its tap.
        const int clicks = soundCount("sfx_clickbutton");
        ASSERT_TRUE(tapNode("gem3"));
        auto* dialog = dynamic_cast<PopupBuyLayer*>(layer->getChildByName("PopupBuyLayer"));
        // In single mode the tap is silent and opens nothing; in the campaign it clicks once and
        // opens the dialog for the tapped item.
        EXPECT_EQ(dialog != nullptr, offered);
        EXPECT_EQ(soundCount("sfx_clickbutton") - clicks, offered ? 1 : 0);
        if (dialog) {
            EXPECT_EQ(dialog->getLocalZOrder(), 99);
            EXPECT_EQ(dialog->getDelegate(), layer.get());
            ASSERT_NE(dialog->getRow(), nullptr);
            EXPECT_EQ(dialog->getRow()->getID(), 3);
            EXPECT_EQ(dialog->getKind(), kBuyTypeItem);
        }
        // Nothing happened to the piece: the button took the touch.
        EXPECT_EQ(layer->getControlStones().size(), 2u);
        // A touch that went through the button to the board would have turned the pair and changed
        // this state.
        EXPECT_EQ(layer->round().rotateState(), 0);
        EXPECT_EQ(owned(3), 0);
    }
}

TEST_F(GameLayerItemsTest, GemOneInAnEmptyColumnDestroysNothingAndTheNextPieceFollows) {
    layBoard({"3.....", "12...."});
    // Three steps from column 2 bring the gem to column 5, which is empty down to the floor.
    dropGem(1, 3);
    ASSERT_TRUE(settle());
    EXPECT_EQ(soundCount("sfx_clean"), 1);
    // The three laid stones are all still there and the gem is not counted as a fourth.
    EXPECT_EQ(layer->stoneCount(), 3);
    EXPECT_EQ(kindAt(1, 0), 3);
    EXPECT_EQ(layer->getScore(), 0);
    ASSERT_EQ(layer->getControlStones().size(), 2u);
    expectViewMatchesRound();
    // The used gem is gone from the playfield.
    for (const auto& child : layer->boardNode->getChildren()) {
        auto* stone = dynamic_cast<Stone*>(child.get());
        EXPECT_FALSE(stone && stone->isGem);
    }
}

TEST_F(GameLayerItemsTest, GemOneOnALockTwoStoneLeavesItWithOneLock) {
    layBoard({"3.....", "12...."});
    // Arguments are row, column and number of locks: the 3 on top of column 0, exactly where the
    // gem comes down.
    lockAt(1, 0, 2);
    dropGem(1, -2);
    ASSERT_TRUE(settle());
    ASSERT_NE(layer->stoneAt(1, 0), nullptr);
    EXPECT_EQ(kindAt(1, 0), 3);
    // One gem takes off one lock and leaves the stone and its kind alone; a second hit would be
    // needed before the stone is free.
    EXPECT_EQ(layer->stoneAt(1, 0)->getLevelStone(), 1);
    expectViewMatchesRound();
}

TEST_F(GameLayerItemsTest, GemNineCopiesALockedStoneAndTheCopyCombinesInTheNextSettling) {
    // Without this choice the bar would show items 1 to 4, and there would be no gem9 button to
    // tap.
    chooseItems({9});
    newScreen(kSeed);
    layBoard({"55...."});
    lockAt(0, 0, 1);
    const int groups = soundCount("sfx_small_destruct");
    dropGem(9, -2);
    // Stops between the landing and the next settling, the one moment when the copy can be seen
    // before it combines.
    advance(0.26);  // landed; gravity waits for the gem's 0.12 s
    ASSERT_NE(layer->stoneAt(1, 0), nullptr);
    // The gem has become a stone like the one under it, lock included. Together with the two 5s in
    // row 0 that makes three connected stones, enough for a group.
    EXPECT_EQ(kindAt(1, 0), 5);
    EXPECT_EQ(layer->stoneAt(1, 0)->getLevelStone(), 1);
    EXPECT_EQ(layer->stoneAt(0, 0)->getLevelStone(), 1);
    ASSERT_TRUE(settle());
    // One group and no more: the stone that results is alone on the board, so nothing can follow
    // it.
    EXPECT_EQ(soundCount("sfx_small_destruct") - groups, 1);
    EXPECT_EQ(layer->stoneCount(), 1);  // the locked group makes a stone of its own kind
    EXPECT_EQ(kindAt(0, 0), 5);
    expectViewMatchesRound();
}

}  // namespace
