// The puzzles screen: building it, the pages of small buttons, the large board with its preview,
// and what its buttons do (unlock, play, share, turn the page, go back).

#include "screens/progression/PuzzlesLayer.h"

#include <string>

#include "board/GameLayer.h"
#include "board/RoundExit.h"
#include "board/Stone.h"
#include "data/GameTypes.h"
#include "data/ModelManager.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"
#include "online/NativeBridge.h"
#include "online/UserManager.h"
#include "screens/menus/HomeLayer.h"
#include "screens/menus/ShopLayer.h"
#include "widgets/ModalLayer.h"
#include "widgets/Pictures.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

constexpr const char* kTitleFont = "Charcuterie_Block_Bold.ttf";
constexpr const char* kTextFont = "Charcuterie_Flared.ttf";
constexpr Color4B kTitleColour(255, 235, 155, 255);
constexpr Color4B kOutlineColour(40, 14, 4, 255);
constexpr Color4B kPaperInk(81, 23, 0, 255);
constexpr Color4B kPriceColour(255, 0, 0, 255);
constexpr Color3B kBright(255, 255, 255);
// Used with setColor as a tint: white leaves the picture as drawn, while 130 of 255 brings each
// channel down to about half.
constexpr Color3B kDimmed(130, 130, 130);
constexpr int kOutline = 3;
constexpr float kStoneScale = 0.8f;
constexpr float kStoneGap = 5.0f;
constexpr float kMiniScale = 0.9f;
constexpr float kPlayScale = 0.9f;
// Depths on the large board. Children below 0 are drawn before the board's own picture and would
// be hidden by it, so everything on the board sits at 0 or above: the panel, the grid with the
// preview, the blur over it, the paper, then the words and the share button.
constexpr int kZBoardPanel = 0;
constexpr int kZBoardGrid = 1;
constexpr int kZBoardOverlay = 2;
constexpr int kZBoardPaper = 3;
constexpr int kZBoardText = 4;
// The paper's top edge sits this far above the board's bottom edge (board points).
constexpr float kPaperOverlap = 30.0f;
// Room kept between the title and the board, and between the paper and the small buttons.
constexpr float kTitleGap = 30.0f;
constexpr float kPageGap = 20.0f;
// Room between the page view's top and the arrows' bottom.
constexpr float kArrowGap = 10.0f;
// Cells store lock level x 100 + stone kind.
constexpr int kLockStep = 100;

// Null when the label can't be created, so callers check the result before placing it.
RefPtr<Label> titleText(const std::string& text, float size) {
    auto label = Label::createWithTTF(text, kTitleFont, size);
    if (!label) return nullptr;
    label->setTextColor(kTitleColour);
    label->enableOutline(kOutlineColour, kOutline);
    label->setAlignment(TextHAlignment::Center);
    return label;
}

// Scales `node` so its height is `height`; nothing for a node without height.
void scaleToHeight(Node* node, float height) {
    // A picture 400 high asked to be 100 gets scale 0.25; its width shrinks by the same factor, so
    // the proportions hold.
    const float h = node->getContentSize().height;
    if (h > 0) node->setScale(height / h);
}

// Looked up again at each call instead of being kept, so the open and finished checks see an
// unlock as soon as it is recorded. The data model must exist by then, as the pointer is used
// unchecked.
const UserDataModel& record() {
    return *UserManager::getInstance()->getUserDataModel();
}

}  // namespace

// If the layer can't be built, the caller still gets a scene, only an empty one.
RefPtr<Scene> PuzzlesLayer::createScene() {
    auto scene = Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

RefPtr<PuzzlesLayer> PuzzlesLayer::create() {
    auto layer = makeRef<PuzzlesLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

PuzzlesLayer::PuzzlesLayer() {
    setName("PuzzlesLayer");
}

PuzzlesLayer::~PuzzlesLayer() {
    puzzleButtons.clear();
    TextureCache::getInstance()->removeUnusedTextures();
}

bool PuzzlesLayer::isPuzzleOpen(const PuzzlesModel& puzzle) {
    return puzzle.getUnlock() <= 0 || record().getPuzzleModeByID(puzzle.getID()) != nullptr;
}

// True only when the record has an entry, which onChoseTab relies on when it reads the score from
// that entry without a null check.
bool PuzzlesLayer::isPuzzleFinished(const PuzzlesModel& puzzle) {
    const PuzzleModeData* entry = record().getPuzzleModeByID(puzzle.getID());
    return entry && entry->getFinish() != 0;
}

// The order of the steps matters. The title comes first because addBoard measures down from its
// bottom edge, and the page view comes before the arrows, which stand on its top edge. The small
// buttons are built before a puzzle is chosen, because onChoseTab dims the chosen one among them.
bool PuzzlesLayer::init() {
    BaseLayer::init();
    Director* d = Director::getInstance();
    visibleSize_ = d->getVisibleSize();
    visibleOrigin_ = d->getVisibleOrigin();
    setContentSize(visibleSize_);
    const float w = visibleSize_.width, h = visibleSize_.height;

    if (auto bg = pictures::panel("bg_home.png")) {
        bg->setContentSize(visibleSize_);
        bg->setPosition(visibleOrigin_ + Vec2(w / 2, h / 2));
        addChild(bg, 0);
    }
    if (auto back = pictures::button("btn_back.png")) {
        back->setName("btn_back");
        back->setTag(kTagBack);
        back->setAnchorPoint(Vec2(1.0f, 1.0f));
        back->setPosition(visibleOrigin_ + Vec2(w - 30, h - 30));
        back->addTouchEventListener([this](ImageButton* b, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickItem(b->getTag());
        });
        addChild(back, 2);
    }
    // Measured on one line of text, so the board does not move with the title's words.
    titleLabel_ = titleText("Puzzles", 78);
    // Anchored at its top edge, which addBoard counts on when it subtracts the label's height to
    // find the bottom.
    if (titleLabel_) {
        titleLabel_->setAnchorPoint(Vec2(0.5f, 1.0f));
        titleLabel_->setPosition(visibleOrigin_ + Vec2(w / 2, 0.95f * h));
        addChild(titleLabel_, 2);
    }
    // The one picture the screen can't do without, since the grid, the words and the paper are all
    // its children. Other missing pictures are skipped where they are used.
    board_ = pictures::sprite("sp_puzzle_board.png");
    if (!board_) return false;
    addBoard();
    addPageView();
    addArrows();

    reloadPageViewData();
    const auto& puzzles = ModelManager::getInstance()->getPuzzlesModeModel();
    // Puzzle 1 if the store has it, otherwise the first in the file. With an empty store nothing
    // is chosen: chosenID_ stays 0 and the board keeps its empty labels.
    if (ModelManager::getInstance()->getPuzzleModel(1)) {
        onChoseTab(1);
    } else if (!puzzles.empty()) {
        onChoseTab(puzzles.front()->getID());
    }
    if (pageView_->getPageCount() > 0) pageView_->scrollToPage(0);
    // Set here directly, so the arrows are right from the start without waiting for a page event.
    // With three puzzles or fewer lastPage_ is 0 and both arrows are hidden.
    showArrowsForPage(0);
    return true;
}

// The music starts when the screen is entered, not in init, so merely building the layer doesn't
// change what is playing.
void PuzzlesLayer::onEnter() {
    BaseLayer::onEnter();
    SoundManager::sharedManager()->playBackgroundMusic(kMusic);
}

// Hangs the board by its top edge under the title and puts the number, panel, grid and paper on
// it. Needs titleLabel_ and board_ to be set already. The children are placed in the board's own
// unscaled points, so the shrinking below moves and sizes them along with it.
void PuzzlesLayer::addBoard() {
    const float w = visibleSize_.width;
    const float titleBottom =
        titleLabel_ ? titleLabel_->getPositionY() - titleLabel_->getContentSize().height
                    : visibleOrigin_.y + 0.95f * visibleSize_.height;
    board_->setAnchorPoint(Vec2(0.5f, 1.0f));
    board_->setPosition(Vec2(visibleOrigin_.x + w / 2, titleBottom - kTitleGap));
    addChild(board_, 1);
    const Size b = board_->getContentSize();
    // The board with the paper hanging from it must end above the small buttons: scale both
    // down together (the paper is the board's child) when they would reach the page view.
    const float pageTop = visibleOrigin_.y + 0.2f * visibleSize_.height;
    // The 0.2 in pageTop is the same share of the height that addPageView gives the page view,
    // which doesn't exist yet at this point. The two must change together, or the paper would run
    // into the small buttons or leave a gap above them.
    const float room = titleBottom - kTitleGap - pageTop - kPageGap;
    auto paper = pictures::sprite("sp_puzzle_paper.png");
    // The paper's top strip lies over the board, so only the part below the board's bottom edge
    // adds to the height.
    const float paperHeight = paper ? paper->getContentSize().height - kPaperOverlap : 0.0f;
    const float reach = b.height + paperHeight;
    // Only ever shrinks. With the title's bottom at 860, the page view's top at 200 and gaps of 30
    // and 20, room is 610; a board of 600 with 200 of paper below it reaches 800, so the scale is
    // 610 / 800, about 0.76. Without room the scale is left alone rather than becoming zero or
    // negative.
    if (reach > 0 && room > 0 && reach > room) board_->setScale(room / reach);

    numberLabel_ = titleText("", 80);
    if (numberLabel_) {
        numberLabel_->setPosition(Vec2(0.5f * b.width, 0.91f * b.height));
        board_->addChild(numberLabel_, kZBoardText);
    }
    if (auto panel = pictures::panel("sp_puzzle_board_bg.png")) {
        panel->setContentSize(Size(0.9f * b.width, 0.8f * b.height));
        panel->setPosition(Vec2(0.5f * b.width, 0.45f * b.height));
        board_->addChild(panel, kZBoardPanel);
    }
    boardGrid_ = pictures::sprite("sp_puzzle_grid.png");
    if (boardGrid_) {
        // Fitted by height only. The stones added later are its children and are placed in its
        // unscaled points, so they shrink or grow with it.
        scaleToHeight(boardGrid_.get(), 0.78f * b.height);
        boardGrid_->setPosition(Vec2(0.5f * b.width, 0.46f * b.height));
        board_->addChild(boardGrid_, kZBoardGrid);
    }
    // Without the paper there is no description and no play button; the code that uses them later
    // checks for null.
    if (!paper) return;
    const Size p = paper->getContentSize();
    paper->setAnchorPoint(Vec2(0.5f, 1.0f));
    paper->setPosition(Vec2(0.5f * b.width, kPaperOverlap));
    board_->addChild(paper, kZBoardPaper);
    descriptionLabel_ = Label::createWithTTF("", kTextFont, 55);
    if (descriptionLabel_) {
        descriptionLabel_->setTextColor(kPaperInk);
        descriptionLabel_->setAlignment(TextHAlignment::Left);
        descriptionLabel_->setWidth(0.8f * p.width);
        descriptionLabel_->setAnchorPoint(Vec2(0.0f, 1.0f));
        descriptionLabel_->setPosition(Vec2(0.1f * p.width, 0.86f * p.height));
        paper->addChild(descriptionLabel_, 1);
    }
    playButton_ = pictures::button("btn_short_button.png");
    if (playButton_) {
        playButton_->setName("btn_short_button");
        playButton_->setScale(kPlayScale);
        playButton_->setAnchorPoint(Vec2(0.5f, 0.0f));
        playButton_->setPosition(Vec2(0.5f * p.width, 20));
        // The listener carries no puzzle id. onClickPlayGame reads it from the button's tag, which
        // showPlayContent sets for each chosen puzzle.
        playButton_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickPlayGame();
        });
        paper->addChild(playButton_, 2);
    }
}

// A strip across the full width and the bottom fifth of the screen. Its listener passes page
// changes to pageviewCallBack, which keeps currentPage_ and the arrows in step.
void PuzzlesLayer::addPageView() {
    const float w = visibleSize_.width, h = visibleSize_.height;
    pageView_ = PageView::create(Size(w, 0.2f * h));
    pageView_->setAnchorPoint(Vec2(0.0f, 0.0f));
    pageView_->setPosition(visibleOrigin_);
    pageView_->setTurnThreshold(kPageTurnShare);
    pageView_->addEventListener([this](PageView*, int page) { pageviewCallBack(page); });
    addChild(pageView_, 3);
}

void PuzzlesLayer::addArrows() {
    const float w = visibleSize_.width;
    // Beside the row of small buttons the arrows would cover the outer ones, so they stand just
    // above the page view at the screen's sides, left and right of the paper.
    const float pageTop = pageView_->getPositionY() + pageView_->getContentSize().height;
    // The anchor is halfway up the arrow, so half its height is added to lift its bottom edge
    // clear of the page view: with the top at 200 and an arrow 80 high, the centre goes to 250 and
    // the bottom edge to 210. A missing picture gives a null arrow, which showArrowsForPage allows
    // for.
    auto make = [this, pageTop](const char* picture, const char* name, int tag, Vec2 anchor,
                                float x) {
        auto arrow = pictures::button(picture);
        if (!arrow) return arrow;
        arrow->setName(name);
        arrow->setTag(tag);
        arrow->setAnchorPoint(anchor);
        arrow->setPosition(Vec2(x, pageTop + kArrowGap + 0.5f * arrow->getContentSize().height));
        arrow->addTouchEventListener([this](ImageButton* b, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickNarrow(b->getTag());
        });
        addChild(arrow, 4);
        return arrow;
    };
    arrowLeft_ = make("btn_arrow_left.png", "btn_arrow_left", kTagArrowLeft, Vec2(0.0f, 0.5f),
                      visibleOrigin_.x + 20);
    arrowRight_ = make("btn_arrow_right.png", "btn_arrow_right", kTagArrowRight, Vec2(1.0f, 0.5f),
                       visibleOrigin_.x + w - 20);
}

ImageButton* PuzzlesLayer::getArrow(int tag) const {
    if (tag == kTagArrowLeft) return arrowLeft_.get();
    if (tag == kTagArrowRight) return arrowRight_.get();
    return nullptr;
}

// Old pages and the button list are dropped together, so the list never points at buttons of a
// former build. The new buttons start enabled and undimmed; onChoseTab has to run afterwards to
// mark the chosen one.
void PuzzlesLayer::reloadPageViewData() {
    pageView_->removeAllPages();
    puzzleButtons.clear();
    const Size pageSize = pageView_->getContentSize();
    const auto& puzzles = ModelManager::getInstance()->getPuzzlesModeModel();
    RefPtr<Node> page;
    for (size_t i = 0; i < puzzles.size(); ++i) {
        const PuzzlesModel& puzzle = *puzzles[i];
        // Opens a page before its first button is placed, so page is set from i = 0 on. Seven
        // puzzles open pages at i = 0, 3 and 6, which makes lastPage_ 2.
        if (i % kPuzzlesPerPage == 0) {
            page = Node::create();
            page->setContentSize(pageSize);
            pageView_->addPage(page);
        }
        const std::string normal = "sp_puzzle_board_mini.png";
        const std::string selected = "sp_puzzle_board_mini_selected.png";
        auto button = ImageButton::create(normal, selected, selected, pictures::sourceOf(normal));
        // A button that can't be made leaves its column empty and is absent from puzzleButtons, so
        // a place in that list need not match a place in the file. Look buttons up by tag, not by
        // index.
        if (!button) continue;
        button->setName("puzzle_" + std::to_string(i));
        // The tag is the puzzle's id while the name uses its place in the file; the two may
        // differ. Touches, dimming and the redraw after an unlock all go by the tag.
        button->setTag(puzzle.getID());
        button->setScale(kMiniScale);
        // A drag on a button turns the page.
        button->setSwallowTouches(false);
        // Lets the tint that onChoseTab sets on the button reach the pictures on it as well.
        button->setCascadeColorEnabled(true);
        const float column = static_cast<float>(i % kPuzzlesPerPage);
        // Columns 0, 1 and 2 stand at 0.2, 0.5 and 0.8 of the width: 200, 500 and 800 on a page
        // 1000 wide.
        button->setPosition(Vec2((0.2f + 0.3f * column) * pageSize.width, 0.5f * pageSize.height));
        button->addTouchEventListener([this](ImageButton* b, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickPuzzle(b);
        });
        const Size s = button->getContentSize();
        if (auto panel = pictures::panel("sp_puzzle_board_bg.png")) {
            panel->setContentSize(Size(0.9f * s.width, 0.9f * s.height));
            panel->setPosition(Vec2(s.width / 2, s.height / 2));
            button->addChild(panel, 1);
        }
        if (auto grid = pictures::sprite("sp_puzzle_grid.png")) {
            scaleToHeight(grid.get(), 0.9f * s.height);
            grid->setPosition(Vec2(s.width / 2, s.height / 2));
            createPreviewWithTab(puzzle.getID(), grid.get());
            // Has a tag of its own that decorateButton doesn't remove, so the preview stays when
            // the marks are redrawn.
            button->addChild(grid, 2, kTagMiniGrid);
        }
        decorateButton(button.get(), puzzle);
        page->addChild(button);
        puzzleButtons.push_back(button);
    }
    lastPage_ = static_cast<int>(pageView_->getPageCount()) - 1;
    // An empty store has no pages and would give -1; 0 keeps both arrows hidden.
    if (lastPage_ < 0) lastPage_ = 0;
    currentPage_ = 0;
}

// Takes the old marks off first, so it can run again on the same button, as it does after an
// unlock. The marks go at depths 3 and 4, above the panel at 1 and the preview at 2. An open
// puzzle that isn't finished ends up with none.
void PuzzlesLayer::decorateButton(ImageButton* button, const PuzzlesModel& puzzle) const {
    for (int tag : {kTagMiniBlur, kTagMiniLock, kTagMiniFinish}) button->removeChildByTag(tag);
    const Size s = button->getContentSize();
    const Vec2 centre(s.width / 2, s.height / 2);
    if (!isPuzzleOpen(puzzle)) {
        if (auto blur = pictures::panel("sp_puzzle_board_blur.png")) {
            blur->setContentSize(Size(0.9f * s.width, s.height));
            blur->setPosition(centre);
            button->addChild(blur, 3, kTagMiniBlur);
        }
        if (auto lock = pictures::sprite("sp_lock.png")) {
            lock->setPosition(centre);
            button->addChild(lock, 4, kTagMiniLock);
        }
    } else if (isPuzzleFinished(puzzle)) {
        if (auto finish = pictures::sprite("sp_finish.png")) {
            finish->setPosition(centre);
            button->addChild(finish, 4, kTagMiniFinish);
        }
    }
}

// Used for the large board and for the small buttons alike. The grid is emptied before the puzzle
// is looked up, so an unknown id leaves it blank instead of showing the previous stones.
void PuzzlesLayer::createPreviewWithTab(int32_t id, Node* grid) const {
    if (!grid) return;
    grid->removeAllChildren();
    auto puzzle = ModelManager::getInstance()->getPuzzleModel(id);
    if (!puzzle) return;
    const PuzzlesModel::Board& map = puzzle->getMap();
    const int rows = static_cast<int>(map.size());
    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        // The file lists the top row first; row 0 is at the bottom.
        const int row = rows - 1 - fileRow;
        const auto& cells = map[static_cast<size_t>(fileRow)];
        for (size_t column = 0; column < cells.size(); ++column) {
            const int32_t cell = cells[column];
            // Zero and negative cells hold no stone, and skipping them keeps the split below to
            // positive numbers.
            if (cell <= 0) continue;
            // A cell of 205 splits into kind 5 and lock level 2; a cell of 5 gives kind 5 and
            // level 0, which gets no lock mark.
            const int kind = cell % kLockStep;
            const int level = cell / kLockStep;
            auto stone = Stone::createWithType(kind, row, static_cast<int>(column));
            if (!stone) continue;
            if (level > 0) stone->setLevelStone(level);
            stone->setScale(kStoneScale);
            // The drawn size sets the spacing, because the stone itself is scaled. A stone 50 wide
            // is drawn 40 wide, so column 2 has its centre at 20 + 2 x 45 = 110. The gap applies
            // between columns only; rows touch.
            const float sw = stone->getContentSize().width * kStoneScale;
            const float sh = stone->getContentSize().height * kStoneScale;
            stone->setPosition(Vec2(sw / 2 + static_cast<float>(column) * (sw + kStoneGap),
                                    sh / 2 + static_cast<float>(row) * sh));
            grid->addChild(stone);
        }
    }
}

// Also called with the id already shown, after an unlock, to redraw it in its new state. The
// overlay, score and share button are removed first, so repeated calls don't pile them up.
void PuzzlesLayer::onChoseTab(int32_t id) {
    auto puzzle = ModelManager::getInstance()->getPuzzleModel(id);
    if (!puzzle) return;
    // onClickShare reads this to know which puzzle to send.
    chosenID_ = id;
    const Size b = board_->getContentSize();
    board_->removeChildByTag(kTagBoardOverlay);
    board_->removeChildByName(kScoreName);
    board_->removeChildByName(kShareName);

    const bool open = isPuzzleOpen(*puzzle);
    const bool finished = open && isPuzzleFinished(*puzzle);
    if (finished || !open) {
        if (auto overlay = pictures::panel("sp_puzzle_board_blur.png")) {
            overlay->setContentSize(Size(0.9f * b.width, 0.8f * b.height));
            overlay->setPosition(Vec2(0.5f * b.width, 0.46f * b.height));
            // Over the grid and its preview, under the paper and the words.
            board_->addChild(overlay, kZBoardOverlay, kTagBoardOverlay);
        }
    }
    if (finished) {
        // Can't be null here, since finished is true only when this entry exists.
        const PuzzleModeData* entry = record().getPuzzleModeByID(id);
        if (auto score = Label::createWithTTF(std::to_string(entry->getScore()), kTextFont, 70)) {
            score->setName(kScoreName);
            score->setTextColor(kTitleColour);
            score->enableOutline(kOutlineColour, kOutline);
            score->setAlignment(TextHAlignment::Center);
            score->setPosition(Vec2(0.5f * b.width, 0.5f * b.height));
            board_->addChild(score, kZBoardText);
        }
        if (auto share = pictures::button("btn_share.png")) {
            share->setName(kShareName);
            share->setTag(id);
            share->setPosition(Vec2(0.5f * b.width, 0.2f * b.height));
            share->addTouchEventListener([this](ImageButton*, TouchEventType type) {
                if (type == TouchEventType::Ended) onClickShare();
            });
            board_->addChild(share, kZBoardText);
        }
    }
    // Runs for finished puzzles too, so they keep the play mark and can be played again.
    showPlayContent(*puzzle, open);

    if (titleLabel_) titleLabel_->setString(puzzle->getName());
    if (descriptionLabel_) descriptionLabel_->setString(puzzle->getDescription());
    if (numberLabel_) numberLabel_->setString(std::to_string(id));
    createPreviewWithTab(id, boardGrid_.get());

    // Goes over the whole list, so the button chosen before is enabled and brightened in the same
    // pass that disables and dims the new one.
    for (const auto& button : puzzleButtons) {
        const bool chosen = button->getTag() == id;
        button->setEnabled(!chosen);
        button->setColor(chosen ? kDimmed : kBright);
    }
}

// Everything shown on the button hangs from one content node with a fixed tag, so removing that
// node clears the old mark or price in one step.
void PuzzlesLayer::showPlayContent(const PuzzlesModel& puzzle, bool open) {
    if (!playButton_) return;
    playButton_->setTag(puzzle.getID());
    playButton_->removeChildByTag(kTagPlayContent);
    const Size s = playButton_->getContentSize();
    auto content = Node::create();
    content->setContentSize(s);
    if (open) {
        if (auto play = pictures::sprite("sp_play.png")) {
            play->setName("sp_play");
            play->setPosition(Vec2(s.width / 2, s.height / 2));
            content->addChild(play);
        }
    } else {
        // Laid out from the right edge inwards. On a button 300 wide with a gem 60 wide, the gem
        // ends at 265, priceRight becomes 205 and the price ends at 185. Without the gem picture
        // the price moves right into its place and ends at 245.
        float priceRight = s.width - 35;
        if (auto gem = pictures::sprite("sp_gem_1.png")) {
            gem->setAnchorPoint(Vec2(1.0f, 0.5f));
            gem->setPosition(Vec2(s.width - 35, s.height / 2));
            content->addChild(gem);
            priceRight -= gem->getContentSize().width;
        }
        if (auto price = Label::createWithTTF(std::to_string(puzzle.getUnlock()), kTextFont, 65)) {
            // onClickPlayGame finds the label by this name to make it pulse.
            price->setName("price");
            price->enableOutline(kOutlineColour, kOutline);
            price->setAlignment(TextHAlignment::Right);
            price->setTextColor(kPriceColour);
            price->setAnchorPoint(Vec2(1.0f, 0.5f));
            price->setPosition(Vec2(priceRight - 20, s.height / 2));
            content->addChild(price);
        }
    }
    playButton_->addChild(content, 1, kTagPlayContent);
}

// With lastPage_ at 2, page 0 shows only the right arrow, page 1 both and page 2 only the left.
void PuzzlesLayer::showArrowsForPage(int page) {
    if (arrowLeft_) arrowLeft_->setVisible(page > 0);
    if (arrowRight_) arrowRight_->setVisible(page < lastPage_);
}

void PuzzlesLayer::onClickPuzzle(ImageButton* button) {
    if (button) onChoseTab(button->getTag());
}

// The next scene is built when the curtain runs its callback, not at the press. The result tells
// the caller whether the change was taken up, so that a life is spent only then.
bool PuzzlesLayer::leaveBehindCurtain(std::function<RefPtr<Scene>()> next) {
    // A second press under a curtain already up must not queue a second change.
    if (getChildByName<TranslateLayer>("TranslateLayer")) return false;
    auto curtain = TranslateLayer::create();
    curtain->setDelegate(this);
    curtain->setCallback([next = std::move(next)] {
        Director::getInstance()->replaceSceneWithFade(next(), RoundExit::kFadeSeconds);
    });
    addChild(curtain, RoundExit::kCurtainZOrder);
    return true;
}

// One press does one thing: pulse the price, unlock, open the shop or start the game. The puzzle
// comes from the button's tag, so it is the one whose mark or price is showing.
void PuzzlesLayer::onClickPlayGame() {
    if (!playButton_) return;
    auto puzzle = ModelManager::getInstance()->getPuzzleModel(playButton_->getTag());
    if (!puzzle) return;
    UserManager* users = UserManager::getInstance();
    if (!isPuzzleOpen(*puzzle)) {
        const int32_t price = puzzle->getUnlock();
        // Having exactly the price is enough: at a price of 50, 49 gems only pulse and 50 unlock,
        // leaving none.
        if (users->getCurrentGem() < price) {
            // Too few gems: it stays locked; the price pulses so the press is not lost.
            if (Node* content = playButton_->getChildByTag(kTagPlayContent)) {
                if (Node* label = content->getChildByName("price")) {
                    // A quick second press would otherwise run two scalings at once and start from
                    // a half-grown label.
                    label->stopAllActions();
                    label->setScale(1.0f);
                    label->runAction(Sequence::create(
                        {ScaleTo::create(0.1f, 1.3f), ScaleTo::create(0.1f, 1.0f)}));
                }
            }
            return;
        }
        // The unlock must be in the record before the redraw below, because decorateButton and
        // onChoseTab both ask isPuzzleOpen, which reads the record.
        users->decreaseGem(price);
        users->userUnlockPuzzleMode(puzzle->getID());
        users->saveLocalData(true);
        for (const auto& button : puzzleButtons) {
            if (button->getTag() == puzzle->getID()) decorateButton(button.get(), *puzzle);
        }
        // Replaces the blur and the price with the play mark. Unlocking doesn't start the game;
        // that takes another press and a life.
        onChoseTab(puzzle->getID());
        return;
    }
    if (!users->getCanPlayGame(1)) {
        if (auto shop = ShopLayer::create()) {
            shop->setShopTab(kShopTabLives);
            shop->setDelegate(this);
            shop->showIn(this, ModalLayer::kZOrder);
        }
        return;
    }
    // The curtain first: a press while it is up must not spend a second life.
    RefPtr<PuzzlesModel> model = puzzle;
    // The callback holds its own reference to the puzzle, which keeps the model alive until the
    // curtain gets round to building the play scene.
    if (!leaveBehindCurtain(
            [model] { return GameLayer::createScene(kGameModePuzzle, model.get()); })) {
        return;
    }
    // Reached only once the curtain has been put up. The life is taken before saving and sending,
    // so both carry the new count.
    users->decreaseLife(1);
    users->saveLocalData(true);
    users->pushUserDataToServer();
}

void PuzzlesLayer::onClickShare() {
    auto puzzle = ModelManager::getInstance()->getPuzzleModel(chosenID_);
    if (!puzzle) return;
    NativeBridge::getInstance()->send(
        "sharePassLevel",
        Value(ValueDict{
            {"description", Value(puzzle->getDescription())},
            {"img", Value(FileUtils::getInstance()->fullPathForFilename("btn_green.png"))},
            {"title", Value("Pass Puzzle: " + puzzle->getName())}}));
}

// Only asks the page view to scroll; the arrows change when it reports the new page. The target
// isn't clamped here: the arrow that would lead past either end is hidden by showArrowsForPage.
void PuzzlesLayer::onClickNarrow(int tag) {
    SoundManager::sharedManager()->playSound(kClickSound);
    const int page = pageView_->getCurrentPageIndex();
    if (page < 0) return;
    pageView_->scrollToPage(tag == kTagArrowLeft ? page - 1 : page + 1);
}

// kTagBack and kTagArrowLeft are both 1. They don't clash because the arrows have their own
// listener, which calls onClickNarrow, so this handler must not be shared with them.
void PuzzlesLayer::onClickItem(int tag) {
    if (tag != kTagBack) return;
    SoundManager::sharedManager()->stopAll();
    leaveBehindCurtain([] { return HomeLayer::createScene(); });
}

void PuzzlesLayer::pageviewCallBack(int page) {
    currentPage_ = page;
    showArrowsForPage(page);
}
