/*
 * Drives the puzzle selection screen by taps and drags and checks its pages, the large board, the
 * small buttons, and what playing, unlocking, sharing and going back do. Each test writes its own
 * puzzle model, adjusts the user record and then calls openScreen(), since both have to be in
 * place before the screen is built. Effects are read back from the nodes on the screen, the user
 * record and the messages kept by the recording platform. Where a curtain leads to another scene,
 * the fixture's reference to the screen is dropped first, so the old scene can really go away.
 */
#include "screens/progression/PuzzlesLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/Stone.h"
#include "engine/native/NativePlatform.h"
#include "engine/storage/FileUtils.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/menus/ShopLayer.h"
#include "tests/screens/RecordingPlatform.h"
#include "tests/widgets/DialogFixture.h"
#include "widgets/ModalLayer.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

// One entry of the model file. A price of 0 makes the puzzle free, and the default map is a single
// empty cell, for tests that do not look at the preview.
struct Puzzle {
    int id;
    int price;
    std::string map = "[[0]]";
};

// The puzzles pictures at plausible sizes, the shop's and the home menu's, a fresh record with
// five lives and no gems, and the bridge on a recording platform.
class PuzzlesLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        const std::pair<const char*, Size> frames[] = {
            {"sp_puzzle_board.png", {900, 900}},
            {"sp_puzzle_board_bg.png", {200, 200}},
            {"sp_puzzle_grid.png", {600, 800}},
            {"sp_puzzle_paper.png", {800, 400}},
            {"sp_puzzle_board_mini.png", {280, 200}},
            {"sp_puzzle_board_mini_selected.png", {280, 200}},
            {"sp_puzzle_board_blur.png", {200, 200}},
            {"sp_lock.png", {80, 100}},
            {"sp_finish.png", {100, 100}},
            {"sp_play.png", {160, 70}},
            {"sp_gem_1.png", {70, 70}},
            {"btn_share.png", {200, 90}},
            {"btn_back.png", {130, 130}},
            {"btn_arrow_left.png", {110, 150}},
            {"btn_arrow_right.png", {110, 150}},
            // The shop, so it opens, and the home menu, so the way back builds it.
            {"sp_free_gem.png", {220, 64}},
            {"tab_on.png", {300, 130}},
            {"tab_off.png", {300, 130}},
            {"btn_exit.png", {110, 110}},
            {"sp_main_option.png", {1000, 700}},
            // The play screen, so the curtain leads to it.
            {"bg_main.png", {1080, 1920}},
            {"btn_pause.png", {120, 120}},
        };
        for (const auto& [name, size] : frames) {
            registerFrame(name, static_cast<int>(size.width), static_cast<int>(size.height));
        }
        // The six stone pictures are 60 by 60, and the preview test computes its cell positions
        // from that size.
        for (int kind = 1; kind <= 6; ++kind) {
            registerFrame("item" + std::to_string(kind) + ".png", 60, 60);
        }
        registerFrame("sp_lock_stone1.png", 40, 40);
        registerFrame("sp_lock_stone2.png", 40, 40);
        writeModel("ShopModel.json", R"({"items": [{"item": 1, "value": 1, "price": 10.0}],
                                         "life": [{"item": 1, "value": 1, "price": 10.0}]})");
        // Four bytes are enough here, because the tests count how often the sound is played and do
        // not listen to it.
        std::ofstream(tempDir() + "/click.wav") << "RIFF";
        std::ofstream(tempDir() + "/click.mp3") << "RIFF";

        // A new bridge and a new user manager keep messages and records of an earlier test out of
        // this one. The platform is set before the user is loaded, so nothing is sent past the
        // recording.
        NativeBridge::destroyInstance();
        platform_ = std::make_shared<RecordingPlatform>();
        NativeBridge::getInstance()->setPlatform(platform_);
        UserManager::clearManager();
        UserManager& users = *UserManager::getInstance();
        users.setNewUserTemplate(Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        users.loadLocalUser();
    }
    void TearDown() override {
        // The screen is released first, while the user manager and the bridge it works with still
        // exist.
        screen_.reset();
        UserManager::clearManager();
        NativeBridge::destroyInstance();
        platform_.reset();
        DialogFixture::TearDown();
    }

    // Writes the model file by hand-joined JSON, so `map` must itself be valid JSON. Names and
    // descriptions are made from the id, for example "Puzzle 4" and "Clear row 4", which lets the
    // tests work out the expected labels.
    void writePuzzles(const std::vector<Puzzle>& puzzles) const {
        std::string json = "[";
        for (const Puzzle& p : puzzles) {
            const std::string id = std::to_string(p.id);
            // The text starts as "[", so a size above 1 means an entry is already there and a
            // comma is due before the next.
            json += (json.size() > 1 ? "," : "") + std::string(R"({"id": )") + id +
                    R"(, "unlock": )" + std::to_string(p.price) + R"(, "name": "Puzzle )" + id +
                    R"(", "description": "Clear row )" + id + R"(", "targets": [], "map": )" +
                    p.map + "}";
        }
        writeModel("PuzzlesModeModel.json", json + "]");
    }
    UserDataModel& record() { return *UserManager::getInstance()->getUserDataModel(); }
    PuzzlesLayer* openScreen() {
        // Assigning here drops the fixture's hold on a screen from an earlier round, but not the
        // scene's. Tests that open several screens call removeFromParent() between them.
        screen_ = PuzzlesLayer::create();
        EXPECT_NE(screen_, nullptr);
        if (!screen_) return nullptr;
        scene().addChild(screen_);
        advanceFrames(2);
        return screen_.get();
    }
    void press(const std::string& name) {
        // The search starts at the screen, so a button of the same name elsewhere in the scene is
        // not hit. The 0.4 seconds after the tap give a page turn time to finish.
        Node* node = findByName(name, screen_.get());
        ASSERT_NE(node, nullptr) << name;
        tap(centreOf(node));
        advance(0.4);
    }
    // Looks through direct children only and returns the first match, or null. Dialogs and
    // curtains are expected right under the screen, so a deeper one would not be found.
    template <class T>
    T* childOfScreen() const {
        for (const auto& child : screen_->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child.get())) return found;
        }
        return nullptr;
    }
    Node* playContent() const {
        return screen_->getPlayButton()->getChildByTag(PuzzlesLayer::kTagPlayContent);
    }
    std::string priceShown() const {
        // The price label exists only while the button shows a price; the cast of a missing child
        // gives null, and the empty string then stands for "no price".
        auto* price = dynamic_cast<Label*>(playContent()->getChildByName("price"));
        return price ? price->getString() : "";
    }
    bool arrowShown(int tag) const { return screen_->getArrow(tag)->isVisible(); }

    RefPtr<PuzzlesLayer> screen_;
    std::shared_ptr<RecordingPlatform> platform_;
};

TEST_F(PuzzlesLayerTest, SevenPuzzlesMakeThreePagesAndTheArrowsFollowThePage) {
    // Three puzzles go on a page, so seven make pages of 3, 3 and 1, and the last page has index
    // 2.
    writePuzzles({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}});
    PuzzlesLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    PageView* pages = screen->getPageView();
    ASSERT_EQ(pages->getPageCount(), 3u);
    EXPECT_EQ(screen->getLastPage(), 2);
    const size_t onPage[] = {3, 3, 1};
    for (int p = 0; p < 3; ++p) EXPECT_EQ(pages->getPage(p)->getChildrenCount(), onPage[p]);
    // The seventh puzzle starts the third page, in its first place.
    ImageButton* seventh = screen->getPuzzleButtons().at(6).get();
    EXPECT_EQ(seventh->getParent(), pages->getPage(2));
    EXPECT_EQ(seventh->getTag(), 7);
    EXPECT_FLOAT_EQ(seventh->getPositionX(), 0.2f * pages->getContentSize().width);

    EXPECT_FALSE(arrowShown(PuzzlesLayer::kTagArrowLeft));
    EXPECT_TRUE(arrowShown(PuzzlesLayer::kTagArrowRight));

    // The four steps walk to the last page and back to the first, so each arrow is seen both
    // vanishing at its end and coming back one step before it.
    struct Step {
        const char* arrow;
        int page;
        bool left, right;
    };
    const Step steps[] = {
        {"btn_arrow_right", 1, true, true},
        {"btn_arrow_right", 2, true, false},
        {"btn_arrow_left", 1, true, true},
        {"btn_arrow_left", 0, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.arrow) + " to page " + std::to_string(s.page));
        const int clicks = soundCount("click");
        press(s.arrow);
        EXPECT_EQ(soundCount("click"), clicks + 1);
        EXPECT_EQ(pages->getCurrentPageIndex(), s.page);
        EXPECT_EQ(screen->getCurrentPage(), s.page);
        EXPECT_EQ(arrowShown(PuzzlesLayer::kTagArrowLeft), s.left);
        EXPECT_EQ(arrowShown(PuzzlesLayer::kTagArrowRight), s.right);
    }

    // A finger's drag of a quarter of the page turns it too, and the arrows follow.
    const float y = pages->getContentSize().height / 2;
    drag(Vec2(800, y), Vec2(800 - 0.25f * kScreenWidth, y), 0.5, 10);
    advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_TRUE(arrowShown(PuzzlesLayer::kTagArrowLeft));
    EXPECT_TRUE(arrowShown(PuzzlesLayer::kTagArrowRight));
}

TEST_F(PuzzlesLayerTest, TheBoardShowsWhetherAPuzzleIsOpenFinishedOrLocked) {
    // Four states side by side: puzzle 1 is free and has no entry in the record, 2 is bought, 3 is
    // finished with a score of 4321, and 4 costs 25 and stays locked.
    writePuzzles({{1, 0}, {2, 40}, {3, 40}, {4, 25}});
    record().userDataUnlockPuzzleMode(2);
    record().userDataFinishPuzzleMode(3, 4321, 60);
    PuzzlesLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getChosenID(), 1);

    // What the large board, the play button and the small button must show for one puzzle. The
    // overlay stands for both locked and finished, so the score, the lock and the finish mark tell
    // those two apart.
    struct Case {
        const char* what;
        const char* button;
        int page, id;
        bool overlay;
        // "" for no best score.
        const char* score;
        bool play;
        // The price on the play button; "" when it shows the play mark.
        const char* price;
        bool miniLock, miniFinish;
    };
    // The locked puzzle comes first on purpose: puzzle 1 is chosen at opening and its button is
    // disabled, so it can be tapped only after another has been chosen.
    const Case cases[] = {
        {"locked", "puzzle_3", 1, 4, true, "", false, "25", true, false},
        {"free, no entry", "puzzle_0", 0, 1, false, "", true, "", false, false},
        {"bought, unfinished", "puzzle_1", 0, 2, false, "", true, "", false, false},
        {"finished", "puzzle_2", 0, 3, true, "4321", true, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int page = screen->getPageView()->getCurrentPageIndex();
        // Four puzzles make two pages, so one press of an arrow is enough to reach the other page.
        if (page != c.page) press(page < c.page ? "btn_arrow_right" : "btn_arrow_left");
        press(c.button);
        ASSERT_EQ(screen->getChosenID(), c.id);
        Sprite* board = screen->getBoard();
        EXPECT_EQ(board->getChildByTag(PuzzlesLayer::kTagBoardOverlay) != nullptr, c.overlay);
        auto* score = dynamic_cast<Label*>(board->getChildByName("lbscore"));
        // The label is missing, not empty, when there is no best score, hence the null check
        // before the text is compared.
        EXPECT_EQ(score ? score->getString() : "", c.score);
        EXPECT_EQ(board->getChildByName("btn_share") != nullptr, *c.score != '\0');
        EXPECT_EQ(playContent()->getChildByName("sp_play") != nullptr, c.play);
        EXPECT_EQ(priceShown(), c.price);
        // The play button carries the chosen puzzle's id as its tag, so it has to change with
        // every choice; a stale tag would point at another puzzle.
        EXPECT_EQ(screen->getPlayButton()->getTag(), c.id);
        EXPECT_EQ(screen->getTitleLabel()->getString(), "Puzzle " + std::to_string(c.id));
        EXPECT_EQ(screen->getNumberLabel()->getString(), std::to_string(c.id));
        EXPECT_EQ(screen->getDescriptionLabel()->getString(), "Clear row " + std::to_string(c.id));
        // The chosen small button is the only one disabled and dimmed.
        for (const auto& button : screen->getPuzzleButtons()) {
            const bool chosen = button->getTag() == c.id;
            EXPECT_EQ(button->isEnabled(), !chosen) << button->getName();
            EXPECT_EQ(button->getColor() == Color3B(255, 255, 255), !chosen) << button->getName();
        }
        // Ids in this file start at 1 and follow the order of the list, so id 4 is found at index
        // 3.
        ImageButton* mini = screen->getPuzzleButtons().at(static_cast<size_t>(c.id - 1)).get();
        EXPECT_EQ(mini->getChildByTag(PuzzlesLayer::kTagMiniLock) != nullptr, c.miniLock);
        EXPECT_EQ(mini->getChildByTag(PuzzlesLayer::kTagMiniFinish) != nullptr, c.miniFinish);
    }
}

TEST_F(PuzzlesLayerTest, AFinishedPuzzleSharesItsPassThroughTheBridge) {
    writePuzzles({{1, 0}, {2, 0}});
    // Sharing is offered for a finished puzzle, so the second one gets a score before the screen
    // is built.
    record().userDataFinishPuzzleMode(2, 900, 30);
    PuzzlesLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    press("puzzle_1");
    press("btn_share");
    const auto shares = platform_->named("sharePassLevel");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["title"].asString(), "Pass Puzzle: Puzzle 2");
    EXPECT_EQ(shares[0]["description"].asString(), "Clear row 2");
    // The picture is sent as a full path, so the expected value is resolved through FileUtils and
    // not written out.
    EXPECT_EQ(shares[0]["img"].asString(),
              FileUtils::getInstance()->fullPathForFilename("btn_green.png"));
}

TEST_F(PuzzlesLayerTest, ThePreviewPutsTheLastRowOfTheFileAtTheBottomAndMarksLockedCells) {
    // Top row: a kind-3 stone of lock level 2 in column 1; bottom row: kind 1 and kind 5.
    writePuzzles({{1, 0, "[[0, 203, 0], [1, 0, 5]]"}});
    PuzzlesLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    Node* grid = screen->getBoardGrid();
    ASSERT_EQ(grid->getChildrenCount(), 3u);
    // Stones are drawn at 0.8 of their 60 points, so a cell measures 48. Columns are 5 points
    // apart and rows touch: column 2 lies at 24 + 2 * 53 = 130, row 1 at 24 + 48 = 72.
    const float w = 60 * 0.8f, h = 60 * 0.8f;
    struct Cell {
        int row, column, kind, lock;
    };
    // Rows count from the bottom, so the file's first line is row 1 and its last is row 0.
    const Cell cells[] = {{1, 1, 3, 2}, {0, 0, 1, 0}, {0, 2, 5, 0}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE("row " + std::to_string(cell.row) + " column " + std::to_string(cell.column));
        Stone* found = nullptr;
        // Stones are looked up by their row and column, which keeps the test free of the order in
        // which the grid adds them.
        for (const auto& child : grid->getChildren()) {
            auto* stone = dynamic_cast<Stone*>(child.get());
            if (stone && stone->row == cell.row && stone->column == cell.column) found = stone;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->type, cell.kind);
        EXPECT_EQ(found->getLevelStone(), cell.lock);
        EXPECT_EQ(found->getChildByTag(Stone::kLockOverlayTag) != nullptr, cell.lock > 0);
        EXPECT_FLOAT_EQ(found->getPositionX(), w / 2 + cell.column * (w + 5));
        EXPECT_FLOAT_EQ(found->getPositionY(), h / 2 + cell.row * h);
    }
    // The small button carries the same preview.
    Node* mini = screen->getPuzzleButtons().at(0)->getChildByTag(PuzzlesLayer::kTagMiniGrid);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->getChildrenCount(), 3u);
}

// The screen box a node's content covers.
Rect screenBox(const Node* node) {
    const Size s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = node->convertToWorldSpace(Vec2(s.width, s.height));
    // Taking the smaller corner and absolute sizes keeps the box valid for a mirrored node, whose
    // converted corners come out swapped.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Strictly overlapping: boxes that only touch at an edge do not count.
bool overlaps(const Rect& a, const Rect& b) {
    // With strict comparisons, a box ending at x = 100 and one beginning at 100 do not overlap, so
    // neighbours may be laid edge to edge.
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

bool inside(const Rect& r, float width, float height) {
    // Edges count as inside here, so a box that exactly fills the screen passes.
    return r.getMinX() >= 0 && r.getMinY() >= 0 && r.getMaxX() <= width && r.getMaxY() <= height;
}

TEST_F(PuzzlesLayerTest, ATallBoardAndPaperFitAboveTheSmallButtonsAndTheGridIsDrawnOnTheBoard) {
    // The shipped proportions: board and paper together are taller than the room left.
    registerFrame("sp_puzzle_board.png", 700, 900);
    // These sizes replace the ones from SetUp and have to be registered before the screen is
    // created, because the layout is computed from the pictures. Board and paper alone add up to
    // 900 + 780 = 1680 points before scaling.
    registerFrame("sp_puzzle_grid.png", 601, 864);
    registerFrame("sp_puzzle_paper.png", 720, 780);
    registerFrame("sp_puzzle_board_mini.png", 280, 380);
    registerFrame("sp_puzzle_board_mini_selected.png", 280, 380);
    registerFrame("btn_arrow_left.png", 110, 140);
    registerFrame("btn_arrow_right.png", 110, 140);
    writePuzzles({{1, 0, "[[1, 2]]"}, {2, 0}, {3, 0}, {4, 0}});
    PuzzlesLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    Sprite* board = screen->getBoard();
    Node* grid = screen->getBoardGrid();
    ImageButton* play = screen->getPlayButton();
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(play, nullptr);
    // The paper has no getter of its own, so it is reached as the parent of the play button, and
    // the next check makes sure that this parent hangs on the board.
    Node* paper = play->getParent();
    ASSERT_EQ(paper->getParent(), board);

    // Everything on the board is drawn after the board's own picture, the grid over its panel.
    for (const auto& child : board->getChildren()) {
        EXPECT_GE(child->getLocalZOrder(), 0) << child->getName();
    }
    EXPECT_GT(board->getScale(), 0.0f);
    EXPECT_GT(grid->getScale(), 0.0f);
    EXPECT_EQ(grid->getChildrenCount(), 2u);
    EXPECT_GT(paper->getLocalZOrder(), grid->getLocalZOrder());

    const float w = kScreenWidth, h = kScreenHeight;
    // Scaled down to make room, keeping its top 30 points under the title.
    EXPECT_LT(board->getScale(), 1.0f);
    const Rect boardBox = screenBox(board), paperBox = screenBox(paper);
    const Rect playBox = screenBox(play);
    EXPECT_TRUE(inside(boardBox, w, h));
    EXPECT_TRUE(inside(paperBox, w, h));
    if (Label* title = screen->getTitleLabel()) {
        EXPECT_FALSE(overlaps(screenBox(title), boardBox));
    }
    // The play button lies on the paper, inside it.
    EXPECT_GE(playBox.getMinY(), paperBox.getMinY());
    EXPECT_LE(playBox.getMaxY(), paperBox.getMaxY());

    const Rect pageBox = screenBox(screen->getPageView());
    EXPECT_FALSE(overlaps(paperBox, pageBox));
    EXPECT_FALSE(overlaps(boardBox, pageBox));
    std::vector<Rect> row;
    // The first page holds three buttons; the fourth puzzle is there to give the row a second page
    // and is not measured, since it lies off the visible page.
    for (size_t i = 0; i < 3; ++i) row.push_back(screenBox(screen->getPuzzleButtons().at(i).get()));
    for (int tag : {PuzzlesLayer::kTagArrowLeft, PuzzlesLayer::kTagArrowRight}) {
        const Rect arrow = screenBox(screen->getArrow(tag));
        SCOPED_TRACE("arrow " + std::to_string(tag));
        EXPECT_TRUE(inside(arrow, w, h));
        EXPECT_FALSE(overlaps(arrow, paperBox));
        EXPECT_FALSE(overlaps(arrow, boardBox));
        // An arrow covering a small button would take its taps, so every pair is compared.
        for (const Rect& mini : row) EXPECT_FALSE(overlaps(arrow, mini));
    }
    for (const Rect& mini : row) {
        EXPECT_TRUE(inside(mini, w, h));
        EXPECT_FALSE(overlaps(mini, playBox));
        EXPECT_FALSE(overlaps(mini, paperBox));
    }

    // A tap on the middle small button only chooses it: no curtain, no life spent.
    const int lives = UserManager::getInstance()->getCurrentLife();
    press("puzzle_1");
    EXPECT_EQ(screen->getChosenID(), 2);
    EXPECT_EQ(childOfScreen<TranslateLayer>(), nullptr);
    EXPECT_EQ(UserManager::getInstance()->getCurrentLife(), lives);
}

TEST_F(PuzzlesLayerTest, PlayingTakesOneLifeThroughTheCurtainOrOpensTheShopsLivesTab) {
    writePuzzles({{1, 0}});
    for (int lives : {0, 1}) {
        SCOPED_TRACE(std::to_string(lives) + " lives");
        // The life count is set before the screen opens. The round with no lives comes first
        // because it stays in this scene, while the other one leaves it.
        record().setLife(lives);
        PuzzlesLayer* screen = openScreen();
        ASSERT_NE(screen, nullptr);
        press("btn_short_button");
        // Both are looked up right after the press, so each round can check that the one it
        // expects is there and the other is not.
        ShopLayer* shop = childOfScreen<ShopLayer>();
        TranslateLayer* curtain = childOfScreen<TranslateLayer>();
        if (lives == 0) {
            ASSERT_NE(shop, nullptr);
            EXPECT_EQ(shop->getShopTab(), kShopTabLives);
            EXPECT_EQ(shop->getLocalZOrder(), ModalLayer::kZOrder);
            EXPECT_EQ(curtain, nullptr);
            EXPECT_EQ(record().getLife(), 0);
            // The next round adds a new screen to the same scene, so this one and the shop on it
            // have to leave first.
            screen_->removeFromParent();
            continue;
        }
        ASSERT_NE(curtain, nullptr);
        EXPECT_EQ(shop, nullptr);
        EXPECT_EQ(record().getLife(), 0);
        // A second press under the curtain spends nothing more.
        record().setLife(3);
        tap(centreOf(screen->getPlayButton()));
        // Only 0.1 seconds pass, so the curtain is still over this screen when the count is read.
        advance(0.1);
        EXPECT_EQ(record().getLife(), 3);
        Scene* before = &scene();
        // From here the raw pointer `screen` must not be used: the scene holds the last reference,
        // and the scene is replaced during the 2.5 seconds that follow.
        screen_.reset();
        advance(2.5);
        EXPECT_NE(&scene(), before);
        EXPECT_EQ(findByName("PuzzlesLayer"), nullptr);
        EXPECT_NE(findByName("GameLayer"), nullptr);
    }
}

TEST_F(PuzzlesLayerTest, UnlockingChargesThePriceWhenTheGemsReachAndOtherwiseChangesNothing) {
    struct Case {
        int gems;
        bool unlocks;
        int gemsAfter;
    };
    // The price is 30 throughout: exactly enough leaves 0, 45 leaves 15, and 29 is one short and
    // stays 29.
    const Case cases[] = {{30, true, 0}, {45, true, 15}, {29, false, 29}, {0, false, 0}};
    // One locked puzzle per case: the record an earlier case saved is read again.
    writePuzzles({{1, 0}, {2, 30}, {3, 30}, {4, 30}, {5, 30}});
    int id = 1;
    for (const Case& c : cases) {
        // Raised before use, so the four cases take puzzles 2 to 5 and the free puzzle 1 is left
        // out.
        ++id;
        SCOPED_TRACE(std::to_string(c.gems) + " gems");
        UserManager::clearManager();
        UserManager::getInstance()->setNewUserTemplate(
            Value(ValueDict{{"life", Value(5)}, {"dataversion", Value(1)}}));
        UserManager::getInstance()->loadLocalUser();
        // Set after loading, since the load would bring back the gems saved by the case before.
        record().setGem(c.gems);
        PuzzlesLayer* screen = openScreen();
        ASSERT_NE(screen, nullptr);
        // With three to a page, id 3 gives 2 / 3 = 0 and id 4 gives 3 / 3 = 1. The highest id, 5,
        // is still on page 1, so one arrow press is enough.
        const int page = (id - 1) / PuzzlesLayer::kPuzzlesPerPage;
        if (page > 0) press("btn_arrow_right");
        press("puzzle_" + std::to_string(id - 1));
        ASSERT_EQ(screen->getChosenID(), id);
        ImageButton* mini = screen->getPuzzleButtons().at(static_cast<size_t>(id - 1)).get();
        // The lock must be there before the press; otherwise finding none afterwards would prove
        // nothing.
        ASSERT_NE(mini->getChildByTag(PuzzlesLayer::kTagMiniLock), nullptr);
        press("btn_short_button");

        EXPECT_EQ(record().getGem(), c.gemsAfter);
        EXPECT_EQ(record().getPuzzleModeByID(id) != nullptr, c.unlocks);
        // Unlocking only buys the puzzle: no life is spent and no curtain falls, and with too few
        // gems no dialog opens either.
        EXPECT_EQ(record().getLife(), 5);
        EXPECT_EQ(childOfScreen<TranslateLayer>(), nullptr);
        EXPECT_EQ(childOfScreen<ModalLayer>(), nullptr);
        // The board and the small button change at once.
        EXPECT_EQ(screen->getBoard()->getChildByTag(PuzzlesLayer::kTagBoardOverlay) != nullptr,
                  !c.unlocks);
        EXPECT_EQ(playContent()->getChildByName("sp_play") != nullptr, c.unlocks);
        EXPECT_EQ(priceShown(), c.unlocks ? "" : "30");
        // `mini` was fetched before the press, so these checks also show that the existing button
        // is updated in place and not replaced by a new one.
        EXPECT_EQ(mini->getChildByTag(PuzzlesLayer::kTagMiniLock) != nullptr, !c.unlocks);
        EXPECT_EQ(mini->getChildByTag(PuzzlesLayer::kTagMiniBlur) != nullptr, !c.unlocks);
        screen_->removeFromParent();
    }
}

TEST_F(PuzzlesLayerTest, TheBackButtonLeavesForTheHomeMenuBehindTheCurtain) {
    writePuzzles({{1, 0}});
    PuzzlesLayer* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    press("btn_back");
    auto* curtain = childOfScreen<TranslateLayer>();
    ASSERT_NE(curtain, nullptr);
    // The order of 100 puts the curtain over everything else the screen shows while it closes.
    EXPECT_EQ(curtain->getLocalZOrder(), 100);
    // Without this the fixture's reference would keep the screen alive after its scene is gone.
    // The wait covers the curtain and the change of scene.
    screen_.reset();
    advance(2.5);
    EXPECT_EQ(findByName("PuzzlesLayer"), nullptr);
    EXPECT_NE(findByName("HomeLayer"), nullptr);
}

}  // namespace
