/*
 * Builds a column of buttons, each opening one shared widget or dialog, and writes the answers on
 * a status line. The bench is the delegate of the popups, the tutorial, the shop and the item
 * ring, so their answers come back to its own methods; the grid dialog and the curtain report
 * through callbacks instead. The tutorial runs as a loop: a finished step gives the next page
 * number, a timer shows it after a pause, and 0 takes the overlay away. The grid dialog at the end
 * is its own data source and fills reused cells by index.
 */
#include "app/WidgetDemoLayer.h"

#include <cstdio>

#include "board/GameLayer.h"
#include "engine/scene/Director.h"
#include "screens/menus/ItemsLayer.h"
#include "screens/menus/ShopLayer.h"
#include "widgets/GridView.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

constexpr const char* kFont = "Charcuterie_Block_Bold.ttf";
constexpr const char* kButtonPicture = "btn_long_button.png";
constexpr const char* kCloseButtonPicture = "btn_short_button.png";
constexpr const char* kStopSpinnerKey = "kDemoStopSpinner";
constexpr const char* kNextStepKey = "kDemoTutorialNext";
constexpr const char* kItemChoiceKey = "kDemoItemChoice";
// Over the bench's buttons, as a screen adds its own.
constexpr int kTutorialZOrder = 10;
// Higher than the tutorial's 10, so the curtain covers an overlay that is still up.
constexpr int kCurtainZOrder = 100;

constexpr Color4B kCaption(255, 248, 230, 255);
constexpr Color4B kCaptionOutline(81, 23, 0, 255);

// Null when the label cannot be made from the font; init relies on this to notice a missing font.
RefPtr<Label> caption(const std::string& text, float size) {
    auto label = Label::createWithTTF(text, kFont, size);
    if (label) {
        label->setTextColor(kCaption);
        label->enableOutline(kCaptionOutline, 3);
    }
    return label;
}

}  // namespace

// --- the bench

RefPtr<WidgetDemoLayer> WidgetDemoLayer::create() {
    auto layer = makeRef<WidgetDemoLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

int WidgetDemoLayer::tutorialStepAfter(int step) {
    // Steps 1 to 14 just count up, so 14 gives 15. Step 15 goes to the switch and jumps to 30.
    // After 60, and for a number that is not in the run, the result is 0, which
    // showTutorialStepLater takes as the end.
    if (step >= 1 && step < 15) return step + 1;
    switch (step) {
        case 15:
            return 30;
        case 30:
            return 40;
        case 40:
            return 53;
        case 53:
            return 60;
        default:
            return 0;
    }
}

bool WidgetDemoLayer::init() {
    if (!BaseLayer::init()) return false;
    setName("WidgetDemoLayer");
    Director* d = Director::getInstance();
    const Size vs = d->getVisibleSize();
    const Vec2 origin = d->getVisibleOrigin();
    setContentSize(vs);

    // The backdrop may be missing and the bench still opens; the font and the button picture are
    // required.
    if (auto bg = pictures::panel("bg_home.png")) {
        bg->setPreferredSize(vs);
        bg->setPosition(origin + Vec2(vs.width / 2, vs.height / 2));
        addChild(bg, -1);
    }
    auto title = caption("Widget bench", 110);
    status_ = caption("", 44);
    // Must come before the first setStatus, which writes through status_ without a check.
    if (!title || !status_) {
        std::fprintf(stderr, "tarnwick: the font %s is missing\n", kFont);
        return false;
    }
    title->setPosition(origin + Vec2(vs.width / 2, 0.88f * vs.height));
    addChild(title);
    status_->setPosition(origin + Vec2(vs.width / 2, 0.18f * vs.height));
    addChild(status_);
    setStatus("a test bench of the shared screen pieces");

    // The column stays below the top fifth, which the tutorial leaves to the screen beneath.
    const float top = 0.74f * vs.height, gap = 140;
    // This button is made only to test the picture and is dropped at once. addButton uses the
    // picture without a check, so the test has to come before the first call.
    if (!pictures::button(kButtonPicture)) {
        std::fprintf(stderr, "tarnwick: the button picture %s is missing\n", kButtonPicture);
        return false;
    }
    // On a view 1920 high the first button stands at about 1421 and the eighth, seven gaps of 140
    // lower, at about 441, which keeps it above the status line at about 346.
    addButton("popup_one", "Popup", top, [this] { showPopup(true); });
    addButton("popup_two", "Question", top - gap, [this] { showPopup(false); });
    addButton("spinner", "Spinner", top - 2 * gap, [this] { showSpinner(); });
    addButton("grid", "Grid", top - 3 * gap, [this] { showGrid(); });
    addButton("tutorial", "Tutorial", top - 4 * gap, [this] { startTutorial(); });
    addButton("curtain", "Curtain", top - 5 * gap, [this] { showCurtain(); });
    addButton("shop", "Shop", top - 6 * gap, [this] { showShop(); });
    addButton("items", "Items", top - 7 * gap, [this] { showItems(); });

    // Added once and kept, as screens keep theirs; hidden until it turns.
    if (auto spinner = LoadingSpinner::create()) {
        // The plain pointer stays valid because the bench holds the spinner as a child. Without a
        // spinner it stays null and showSpinner does nothing.
        spinner_ = spinner.get();
        addChild(spinner, LoadingSpinner::kZOrder);
    }
    return true;
}

void WidgetDemoLayer::addButton(const std::string& name, const std::string& text, float y,
                                std::function<void()> pressed) {
    auto button = pictures::button(kButtonPicture);
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const float w = Director::getInstance()->getVisibleSize().width;
    button->setTitleNode(caption(text, 64));
    button->setPressedActionEnabled(true);
    button->setPosition(origin + Vec2(w / 2, y));
    button->addTouchEventListener(
        [pressed = std::move(pressed)](ImageButton*, TouchEventType type) {
            // Acts only when the touch ends on the button, not when it begins.
            if (type == TouchEventType::Ended) pressed();
        });
    addChild(button, 1, name);
}

void WidgetDemoLayer::setStatus(const std::string& text) {
    status_->setString(text);
}

void WidgetDemoLayer::showPopup(bool singleButton) {
    RefPtr<PopupLayer> popup;
    if (singleButton) {
        popup = PopupLayer::createWithMessage("Notification", "Your lives are full again.", "OK",
                                              "", true);
    } else {
        popup = PopupLayer::createWithMessage(
            "Question",
            "You are about to leave the round. The stones on the board, your score and the "
            "chain you built will be lost, and the life you spent will not come back. Do you "
            "really want to leave?",
            "Leave", "Stay", false);
    }
    if (!popup) return;
    // Set before the popup is shown, so its answer reaches popupLayerDidExit or
    // popupLayerDidOKClick.
    popup->setDelegate(this);
    popup->showIn(this);
}

void WidgetDemoLayer::popupLayerDidExit(PopupLayer*) {
    setStatus("popup: cancel");
}

void WidgetDemoLayer::popupLayerDidOKClick(PopupLayer*) {
    setStatus("popup: OK");
}

void WidgetDemoLayer::showSpinner() {
    if (!spinner_) return;
    spinner_->startAnimating();
    // The callback uses spinner_ without a second check, as nothing clears it once init has set
    // it.
    scheduleOnce(
        [this](float) {
            spinner_->stopAnimating();
            setStatus("spinner: stopped");
        },
        kSpinnerSeconds, kStopSpinnerKey);
}

void WidgetDemoLayer::showGrid() {
    // Indexes count from 0 and the cells show numbers from 1, so a tap on index 4 reports cell 5.
    auto grid = GridDemoLayer::create(
        [this](size_t idx) { setStatus("grid: cell " + std::to_string(idx + 1)); });
    if (grid) grid->showIn(this);
}

void WidgetDemoLayer::startTutorial() {
    // One overlay at a time: presses are ignored until showTutorialStepLater(0) has cleared the
    // pointer.
    if (tutorial_) return;
    auto tutorial = TutorialLayer::create();
    tutorial_ = tutorial.get();
    tutorial->setDelegate(this);
    addChild(tutorial, kTutorialZOrder);
    showTutorialStep(1);
}

// Needs tutorial_ to be set: startTutorial sets it just before the call, and the timer in
// showTutorialStepLater checks it.
void WidgetDemoLayer::showTutorialStep(int step) {
    tutorial_->setTutorialStep(step);
    setStatus("tutorial: step " + std::to_string(step));
    if (step != 2) return;
    // The item choice answers step 2 on the home menu; until it exists the bench does.
    scheduleOnce(
        [this](float) {
            // The overlay may be gone or on another page when the timer fires; ending a step then
            // would skip a page.
            if (!tutorial_ || tutorial_->getTutorialStep() != 2) return;
            tutorial_->finishCurrentTutorial();
            // The bench calls its own delegate method, so step 2 leads to step 3 by the same path
            // as the other steps.
            tutorialLayerDidFinishStep(tutorial_, 2);
        },
        kItemChoiceSeconds, kItemChoiceKey);
}

void WidgetDemoLayer::showTutorialStepLater(int step) {
    // The end takes effect at once, without the pause. Clearing the pointer lets startTutorial run
    // again and makes a timer still waiting do nothing.
    if (step == 0) {
        removeChild(tutorial_);
        tutorial_ = nullptr;
        setStatus("tutorial: finished");
        return;
    }
    scheduleOnce(
        [this, step](float) {
            if (tutorial_) showTutorialStep(step);
        },
        kTutorialPauseSeconds, kNextStepKey);
}

void WidgetDemoLayer::tutorialLayerDidFinishStep(TutorialLayer*, int step) {
    showTutorialStepLater(tutorialStepAfter(step));
}

void WidgetDemoLayer::tutorialLayerDidFinishAll(TutorialLayer* tutorial) {
    // This call brings no step number, so the page showing is read from the overlay. It does not
    // have to end the run: with page 15 showing, page 30 follows after the pause.
    showTutorialStepLater(tutorialStepAfter(tutorial->getTutorialStep()));
}

void WidgetDemoLayer::showCurtain() {
    auto curtain = TranslateLayer::create();
    // The callback is given to the curtain itself, so it captures a plain pointer; a RefPtr there
    // would have the curtain hold a reference to itself.
    TranslateLayer* raw = curtain.get();
    // No scene to change to: the curtain only goes.
    curtain->setCallback([this, raw] {
        raw->removeFromParent();
        setStatus("curtain: done");
    });
    addChild(curtain, kCurtainZOrder);
}

// --- the grid dialog

RefPtr<GridDemoLayer> GridDemoLayer::create(std::function<void(size_t)> tapped) {
    auto layer = makeRef<GridDemoLayer>();
    if (!layer->init(std::move(tapped))) return nullptr;
    return layer;
}

// All cells have one size. init passes null here, so the table must not be read.
Size GridDemoLayer::cellSizeForTable(TableView*) {
    return Size(360, 150);
}

bool GridDemoLayer::init(std::function<void(size_t)> tapped) {
    tapped_ = std::move(tapped);
    const Size vs = Director::getInstance()->getVisibleSize();
    const Size boardSize(860, 1400);
    auto board = pictures::panel("bg_popup.png");
    auto closeButton = pictures::button(kCloseButtonPicture);
    auto title = caption("Grid", 90);
    // Checked before anything is added, so create() can give null without a half-built dialog.
    if (!board || !closeButton || !title) return false;
    board->setPreferredSize(boardSize);
    board->setPosition(Vec2(vs.width / 2, vs.height / 2));
    addChild(board);

    title->setPosition(Vec2(boardSize.width / 2, boardSize.height - 90));
    board->addChild(title, 1);

    // Seven rows of ten in view; the rest scroll up from below.
    const Size cell = cellSizeForTable(nullptr);
    // The view is 720 by 1050. Twenty cells in two columns make ten rows, 1500 high, so 450 is
    // left to scroll.
    const Size view(kColumns * cell.width, 7 * cell.height);
    auto grid = GridView::create(this, view);
    grid->setColumnCount(kColumns);
    grid->setDelegate(this);
    // Centred across the board, with 70 free on each side. The view reaches from 220 up to 1270,
    // between the close button and the title.
    grid->setPosition(Vec2((boardSize.width - view.width) / 2, 220));
    board->addChild(grid, 1);
    // Comes last, so the cells are laid out with the column count already set.
    grid->reloadData();

    closeButton->setTitleNode(caption("Close", 56));
    closeButton->setPosition(Vec2(boardSize.width / 2, 120));
    closeButton->addTouchEventListener([this](ImageButton*, TouchEventType type) {
        // Further taps while the dialog is closing are ignored, so close() is not called twice
        // from here.
        if (type != TouchEventType::Ended || isClosing()) return;
        playClickSound();
        close(nullptr);
    });
    board->addChild(closeButton, 1, "grid_close");

    popIn(board.get(), {0.1f, 0.2f, 0.1f});
    return true;
}

RefPtr<TableViewCell> GridDemoLayer::tableCellAtIndex(TableView* table, size_t idx) {
    constexpr int kPaperTag = 1, kNumberTag = 2;
    // A reused cell still has its paper and number from an earlier index, so children are added
    // only to a new cell. What depends on the index, the text and the name, is set below for both
    // kinds.
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
        const Size size = cellSizeForTable(table);
        if (auto paper = pictures::panel("sp_papersmall.png")) {
            // The paper is 340 by 134 in a cell of 360 by 150, which leaves gaps of 20 between
            // columns and 16 between rows.
            paper->setPreferredSize(Size(size.width - 20, size.height - 16));
            paper->setPosition(Vec2(size.width / 2, size.height / 2));
            cell->addChild(paper, 0, kPaperTag);
        }
        if (auto number = Label::createWithTTF("", kFont, 64)) {
            number->setTextColor(Color4B(81, 23, 0, 255));
            number->setPosition(Vec2(size.width / 2, size.height / 2));
            cell->addChild(number, 1, kNumberTag);
        }
    }
    // Found by tag, since a reused cell gives no other hold on its label. The result is null when
    // the label could not be made, and the cell then stays without a number.
    if (auto* number = dynamic_cast<Label*>(cell->getChildByTag(kNumberTag))) {
        number->setString(std::to_string(idx + 1));
    }
    // The name counts from 0 while the text counts from 1: the cell showing 1 is named number_0.
    cell->setName("number_" + std::to_string(idx));
    return cell;
}

void GridDemoLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    // A tap during the closing is dropped, so the status line does not change once the dialog is
    // on its way out.
    if (tapped_ && !isClosing()) tapped_(cell->getIdx());
}

void WidgetDemoLayer::showShop() {
    auto shop = ShopLayer::create();
    if (!shop) return;
    // The tab is chosen before the shop is shown, so it opens on the items.
    shop->setShopTab(kShopTabItems);
    shop->setDelegate(this);
    shop->showIn(this, ModalLayer::kZOrder);
    setStatus("shop: open");
}

void WidgetDemoLayer::shopLayerDidExit(ShopLayer*) {
    setStatus("shop: closed");
}

void WidgetDemoLayer::showItems() {
    auto items = ItemsLayer::create(200);
    if (!items) return;
    // The tag carries the game mode to itemsLayerLayerDidOK, which reads it back to start the
    // round.
    items->setTag(kGameModeSingle);
    items->setDelegate(this);
    items->showIn(this, ModalLayer::kZOrder);
    setStatus("items: open");
}

void WidgetDemoLayer::itemsLayerLayerDidOK(ItemsLayer* items) {
    // Without a ring to ask, the round is a single one.
    const auto mode = static_cast<kGameMode>(items ? items->getTag() : kGameModeSingle);
    // Replaces the running scene, so the bench is not kept underneath to come back to.
    Director::getInstance()->replaceScene(GameLayer::createScene(mode, nullptr));
}

void WidgetDemoLayer::itemsLayerLayerDidExit(ItemsLayer*) {
    setStatus("items: closed");
}
