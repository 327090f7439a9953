/*
 * Puts up a full-screen shop with two tabs, lives and items, over one table whose rows are built
 * on demand. init makes the frame, counters, tabs and an empty table; setShopTab then loads rows_
 * for a tab, reloads the table and restores the scroll place. tab_ and rows_ must change together,
 * because the cell builders and buyPressed use tab_ to decide how to read a row. A buy button
 * opens a popup with this layer as delegate, and the life and gem notifications bring the counters
 * and prices up to date. A reward video pauses all sound from the request until the reply or the
 * layer's end.
 */
#include "screens/menus/ShopLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/GameConfig.h"
#include "data/GameUtils.h"
#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "online/AdsManager.h"
#include "online/BridgeReply.h"
#include "online/Tracking.h"
#include "online/UserManager.h"
#include "widgets/LayoutFit.h"
#include "widgets/Pictures.h"
#include "widgets/PopupBuyLayer.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 150);
constexpr Color4B kBrown(81, 23, 0, 255);
constexpr Color4B kBlack(0, 0, 0, 255);
constexpr Color4B kWhite(255, 255, 255, 255);
// Marks the icon on a tab button, so setTabEnable can find and replace it.
constexpr int kTagTabIcon = 1;
// Lets pulse find its own running action on a node without touching others.
constexpr int kPulseTag = 0x5b0;
// The selected tab's top, as a part of the board's height; the others sit lower.
constexpr float kTabTop = 0.94f;
constexpr float kTabDrop = 30.0f;
constexpr const char* kBoardPicture = "bg_popup.png";

// Null when the font cannot be loaded, so callers test the result. An outline of 0 means none, and
// the outline colour then has no effect.
RefPtr<Label> label(const std::string& text, const char* font, float size, Color4B fill,
                    int outline, Color4B outlineColor = kBrown) {
    auto l = Label::createWithTTF(text, font, size);
    if (!l) return nullptr;
    l->setTextColor(fill);
    if (outline > 0) l->enableOutline(outlineColor, outline);
    return l;
}

// A counter changed: it swells and settles back.
void pulse(Node* node) {
    if (!node) return;
    // A change that arrives during a swell would otherwise run two scalings at once. Stopping the
    // old one can leave the label enlarged, so the scale is reset too.
    node->stopActionByTag(kPulseTag);
    node->setScale(1.0f);
    auto swell = Sequence::create({ScaleTo::create(0.25f, 1.4f), ScaleTo::create(0.25f, 1.0f)});
    swell->setTag(kPulseTag);
    node->runAction(swell);
}

// A price equal to the gems held can still be paid: with 10 gems, 10 is fine and 11 is too dear.
// Both sides are compared as doubles, so differing number types do not matter.
bool tooDear(const ShopItemsModel& row) {
    return static_cast<double>(row.getPrice()) >
           static_cast<double>(UserManager::getInstance()->getCurrentGem());
}

const char* tabIcon(int tab, bool on) {
    if (tab == kShopTabLives) return on ? "btn_life_on.png" : "btn_life_off.png";
    return on ? "btn_items_on.png" : "btn_items_off.png";
}
}  // namespace

RefPtr<ShopLayer> ShopLayer::create() {
    auto layer = makeRef<ShopLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

ShopLayer::ShopLayer() : ModalLayer("ShopLayer", kDim) {
    closesOnBack([this] { exitPressed(); });
}

ShopLayer::~ShopLayer() {
    // If the layer goes while a video is still awaited, onVideoReply will not have lifted the
    // pause set by freeGemPressed, and the game would stay silent.
    if (awaitingVideo_) SoundManager::sharedManager()->resumeAll();
}

bool ShopLayer::init() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    board_ = pictures::panel(kBoardPicture);
    if (!board_) {
        std::fprintf(stderr, "tarnwick: the shop picture %s is missing\n", kBoardPicture);
        return false;
    }
    // Sent only once the board is there, so a shop that failed to open is not counted as a visit.
    Tracking::trackScreenName("ShopLayer");

    if (auto backdrop = pictures::panel("bg_home.png")) {
        backdrop->setPreferredSize(visible);
        backdrop->setPosition(Vec2(w / 2, h / 2));
        addChild(backdrop, 0);
    }

    if (auto freeGem = makeButton(this, "btn_long_small.png", kTagFreeGem, "btn_long_small")) {
        freeGem->setAnchorPoint(Vec2(1, 1));
        freeGem->setPosition(Vec2(w - 40, h - 55));
        freeGem->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) freeGemPressed();
        });
        const Size s = freeGem->getContentSize();
        // The button is filled from right to left, and this is the right limit for the next
        // picture. On a button 300 wide it starts at 285; a gem 60 wide moves it to 225, and the
        // words then end at 215. Without the gem the words move right into its place.
        float left = s.width - 15;
        if (auto gem = pictures::sprite("sp_gem_1.png")) {
            gem->setAnchorPoint(Vec2(1, 0.5f));
            gem->setPosition(Vec2(s.width - 15, s.height / 2));
            freeGem->addChild(gem, 1);
            left = gem->getBoundingBox().getMinX();
        }
        if (auto words = pictures::sprite("sp_free_gem.png")) {
            words->setAnchorPoint(Vec2(1, 0.5f));
            words->setPosition(Vec2(left - 10, s.height / 2));
            freeGem->addChild(words, 1);
        }
    }

    // The width stays that of the picture; the height follows the screen. Centred at 0.45, the
    // board reaches from 0.075 to 0.825 of the screen height, which leaves the top for the
    // counters and the free-gem button.
    board_->setPreferredSize(Size(board_->getContentSize().width, 0.75f * h));
    board_->setPosition(Vec2(w / 2, 0.45f * h));
    addChild(board_, 1);
    const Size b = board_->getContentSize();
    if (auto ribbon = pictures::sprite("sp_over_title.png")) {
        ribbon->setPosition(Vec2(b.width / 2, b.height));
        board_->addChild(ribbon, 3);
        if (auto title = pictures::sprite("sp_titleshop.png")) {
            const Size r = ribbon->getContentSize();
            title->setPosition(Vec2(r.width / 2, r.height / 2));
            ribbon->addChild(title);
        }
    }

    addCounters(w, h);

    paper_ = pictures::panel("sp_paper.png");
    const Size p(0.93f * b.width, 0.8f * b.height);
    // A missing paper picture costs only the background: a plain node takes its place, because the
    // table needs a parent of this size.
    RefPtr<Node> paper = paper_ ? RefPtr<Node>(paper_) : Node::create();
    paper->setAnchorPoint(Vec2(0.5f, 1));
    paper->setContentSize(p);
    // The paper hangs from its top edge, so it covers the board from 0.84 of its height down to
    // 0.04.
    paper->setPosition(Vec2(b.width / 2, 0.84f * b.height));
    board_->addChild(paper, 1);

    addTabs();

    // Set before the table is made, because the rows are laid out by this size and not by the
    // cell's own.
    cellSize_ = Size(p.width - 10, kCellHeight);
    // The list is inset by 5 at each side and by a twentieth of the paper's height at top and
    // bottom.
    table_ = TableView::create(this, Size(p.width - 10, 0.9f * p.height));
    table_->setDirection(ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setPosition(Vec2(5, 0.05f * p.height));
    paper->addChild(table_, 2);

    if (auto exit = makeButton(board_.get(), "btn_exit.png", kTagExit, "btn_exit")) {
        exit->setPosition(Vec2(b.width - 10, b.height - 10));
        exit->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) exitPressed();
        });
    }

    // The counters follow the notifications, so a change of lives shows here whoever made it.
    observe(NotificationNames::kChangeUserLife, [this](const Value&) { showLives(true); });
    observe(NotificationNames::kChangeUserGem, [this](const Value&) {
        showGems(true);
        // Recolours the prices; the list stays where it was.
        setShopTab(tab_);
    });
    return true;
}

void ShopLayer::addCounters(float, float h) {
    auto lifeBoard = pictures::sprite("sp_board_top.png");
    if (!lifeBoard) return;
    lifeBoard->setAnchorPoint(Vec2(0, 1));
    lifeBoard->setPosition(Vec2(70, h - 60));
    addChild(lifeBoard, 2);
    const Size s = lifeBoard->getContentSize();
    if (auto icon = pictures::sprite("sp_life.png")) {
        // Centred on the board's left edge, so half of the icon sticks out.
        icon->setPosition(Vec2(0, s.height / 2));
        lifeBoard->addChild(icon, 1);
    }
    lifeLabel_ = label("", "Charcuterie_Block_Bold.ttf", 54, kWhite, 0);
    if (lifeLabel_) {
        lifeLabel_->setPosition(Vec2(s.width / 2, s.height / 2));
        lifeBoard->addChild(lifeLabel_, 2);
    }

    auto gemBoard = pictures::sprite("sp_board_top.png");
    if (!gemBoard) return;
    gemBoard->setAnchorPoint(Vec2(0, 1));
    // Measured from the life board's right edge; the 100 leaves room for the gem icon, which
    // sticks out to the left of its own board.
    gemBoard->setPosition(Vec2(lifeBoard->getBoundingBox().getMaxX() + 100, h - 60));
    addChild(gemBoard, 2);
    if (auto icon = pictures::sprite("sp_gem.png")) {
        // Both counters use the same board picture, so the life board's size serves here too.
        icon->setPosition(Vec2(0, s.height / 2));
        gemBoard->addChild(icon, 1);
    }
    gemLabel_ = label("", "Charcuterie_Block_Bold.ttf", 54, kWhite, 0);
    if (gemLabel_) {
        gemLabel_->setPosition(Vec2(s.width / 2, s.height / 2));
        gemBoard->addChild(gemLabel_, 2);
    }
    // The first showing is not a change, so nothing swells.
    showLives(false);
    showGems(false);
}

void ShopLayer::addTabs() {
    const Size b = board_->getContentSize();
    // The selected tab shows its disabled look, which is the raised picture.
    auto make = [this](int tab, const char* name) {
        auto button =
            ImageButton::create("tab_off.png", "", "tab_on.png", pictures::sourceOf("tab_off.png"));
        // A tab without its picture is left out of tabs_, and getTabButton then returns null for
        // it.
        if (!button) return button;
        button->addTouchEventListener([this, tab](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) tabPressed(tab);
        });
        // Under the paper, which hides their lower part.
        board_->addChild(button, 0, name);
        // The tag is the tab's number, by which setTabEnable and getTabButton recognise the
        // button.
        button->setTag(tab);
        tabs_.push_back(button);
        return button;
    };
    auto lives = make(kShopTabLives, "tab_life");
    auto items = make(kShopTabItems, "tab_items");
    if (lives) {
        // Both tabs are anchored at the top, so setTabEnable can raise and lower them by setting
        // the top edge alone.
        lives->setAnchorPoint(Vec2(0.5f, 1));
        lives->setPosition(Vec2(b.width / 2, kTabTop * b.height));
    }
    if (items) {
        // The items tab sits left of the lives tab. On a board 800 wide with a lives tab of 200,
        // that tab starts at 300 and the items tab ends at 290. Without a lives tab the board's
        // middle is the limit.
        const float livesLeft = b.width / 2 - (lives ? lives->getContentSize().width / 2 : 0);
        items->setAnchorPoint(Vec2(1, 1));
        items->setPosition(Vec2(livesLeft - 10, kTabTop * b.height));
    }
}

RefPtr<ImageButton> ShopLayer::makeButton(Node* parent, const std::string& picture, int tag,
                                          const std::string& name) {
    auto button = pictures::button(picture);
    if (!button) return nullptr;
    // The parent holds the button from here on. When the picture is missing nothing is added, and
    // the caller skips the placing and the listener.
    parent->addChild(button, 3, name);
    button->setTag(tag);
    return button;
}

ImageButton* ShopLayer::getTabButton(int tab) const {
    for (const auto& button : tabs_) {
        if (button->getTag() == tab) return button.get();
    }
    return nullptr;
}

void ShopLayer::setShopTab(kShopTab tab) {
    tab_ = tab;
    // Cleared first, so that without a shop model the list is empty instead of still showing the
    // other tab's rows.
    rows_.clear();
    if (auto shop = ModelManager::getInstance()->getShopModel()) {
        rows_ = tab == kShopTabLives ? shop->getLifeOffers() : shop->getItemOffers();
    }
    // Must follow the change of rows_, since the table builds its cells from it.
    table_->reloadData();
    // The table keeps its place over a reload, so "none saved" has to be put at the top.
    if (savedOffset_ == Vec2()) {
        // In a top-down list the first row shows at the lowest offset: 1000 of rows in a window of
        // 600 start at -400.
        table_->setContentOffset(Vec2(0, table_->minContainerOffset().y));
        savedOffset_ = table_->getContentOffset();
    } else {
        table_->setContentOffset(savedOffset_);
    }
    setTabEnable(tab);
}

void ShopLayer::setTabEnable(int tab) {
    const float top = kTabTop * board_->getContentSize().height;
    for (const auto& button : tabs_) {
        const bool selected = button->getTag() == tab;
        // The selected tab is disabled both for its raised look and so that pressing it again does
        // nothing.
        button->setEnabled(!selected);
        button->setPositionY(selected ? top : top - kTabDrop);
        // The icon differs between selected and not, so the old one goes first; otherwise icons
        // would pile up with each change of tab.
        button->removeChildByTag(kTagTabIcon);
        if (auto icon = pictures::sprite(tabIcon(button->getTag(), selected))) {
            const Size s = button->getContentSize();
            icon->setPosition(Vec2(s.width / 2, s.height / 2 + 20));
            button->addChild(icon, 1, kTagTabIcon);
        }
    }
}

RefPtr<TableViewCell> ShopLayer::tableCellAtIndex(TableView* table, size_t idx) {
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell may have shown a row of either kind: it is built again for this one.
    cell->removeAllChildren();
    cell->setName("row_" + std::to_string(idx));
    // An index past the rows gives an empty cell rather than null.
    if (idx >= rows_.size()) return cell;
    const ShopItemsModel& row = *rows_[idx];

    auto box = Node::create();
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setContentSize(cellSize_);
    box->setPosition(Vec2(cellSize_.width / 2, cellSize_.height / 2));
    cell->addChild(box);
    if (tab_ == kShopTabLives) {
        fillLifeRow(box.get(), row);
    } else {
        fillItemRow(box.get(), row);
    }
    addPrice(box.get(), idx, row);
    // The separator goes between rows only: with four rows, rows 0 to 2 have one and row 3 has
    // none.
    if (idx + 1 < rows_.size()) {
        if (auto line = pictures::sprite("sp_line_shop.png")) {
            line->setAnchorPoint(Vec2(0.5f, 0));
            line->setPosition(Vec2(cellSize_.width / 2, 0));
            box->addChild(line);
        }
    }
    return cell;
}

void ShopLayer::fillItemRow(Node* box, const ShopItemsModel& row) const {
    // The row holds only an ID and the price; name, text and picture come from the item model.
    // Without that model the row shows the empty frame, and tableCellAtIndex still adds the price.
    auto item = ModelManager::getInstance()->getItemsModel(row.getID());
    float textLeft = 50;
    if (auto frame = pictures::sprite("sp_item_board.png")) {
        frame->setAnchorPoint(Vec2(0, 0.5f));
        frame->setPosition(Vec2(50, cellSize_.height / 2));
        box->addChild(frame, 1);
        const Size f = frame->getContentSize();
        // A frame 160 wide puts the words at 50 + 160 + 20 = 230; without the frame they start at
        // 50.
        textLeft = 50 + f.width + 20;
        if (item) {
            if (auto picture = pictures::sprite(item->getImage())) {
                const float ph = picture->getContentSize().height;
                // Scaled by height to nine tenths of the frame; a picture of no height is left
                // alone to avoid dividing by zero.
                if (ph > 0) picture->setScale(0.9f * f.height / ph);
                picture->setPosition(Vec2(f.width / 2, f.height / 2));
                frame->addChild(picture);
            }
        }
    }
    if (!item) return;
    // The words stay left of the price column and inside the row: long ones are drawn smaller
    // rather than under the price or over the next row.
    const float room = priceColumnLeft() - 20 - textLeft;
    auto name = label(item->getName(), "Charcuterie_Flared.ttf", 65, kWhite, 2);
    // The height at which the next text's top goes. It starts just under the cell's upper edge and
    // drops by the height of the name.
    float below = 0.95f * cellSize_.height;
    if (name) {
        name->setAnchorPoint(Vec2(0, 1));
        name->setPosition(Vec2(textLeft, below));
        layout::shrinkToFit(name.get(), Size(room, below));
        box->addChild(name, 2, "name");
        // Taken after shrinkToFit, so the description follows the name as drawn and not at its
        // full size.
        below -= name->getBoundingBox().size.height;
    }
    if (auto text = label(item->getDescription(), "Charcuterie_Flared.ttf", 40, kBrown, 0)) {
        text->setMaxLineWidth(std::min(cellSize_.width / 2, room));
        text->setAnchorPoint(Vec2(0, 1));
        text->setPosition(Vec2(textLeft, below));
        layout::shrinkToFit(text.get(), Size(room, below - 10));
        box->addChild(text, 2, "description");
    }
}

// Must agree with addPrice, which puts the right edges of both the gem pad and the buy button at
// 0.94 of the width. The wider one counts: in a cell 700 wide with a widest picture of 150, the
// column starts at 658 - 150 = 508. A missing picture counts as no width.
float ShopLayer::priceColumnLeft() const {
    float padWidth = 0;
    if (auto frame = pictures::frame("sp_round_gem.png")) padWidth = frame->getOriginalSize().width;
    if (auto frame = pictures::frame("btn_buy_on.png")) {
        padWidth = std::max(padWidth, frame->getOriginalSize().width);
    }
    return 0.94f * cellSize_.width - padWidth;
}

void ShopLayer::fillLifeRow(Node* box, const ShopItemsModel& row) const {
    auto frame = pictures::sprite("sp_round_gem_life.png");
    if (!frame) return;
    frame->setAnchorPoint(Vec2(0, 0.5f));
    frame->setPosition(Vec2(50, cellSize_.height / 2));
    box->addChild(frame, 1);
    const Size f = frame->getContentSize();
    if (auto heart = pictures::sprite("sp_life_shop.png")) {
        heart->setPosition(Vec2(f.width, f.height / 2));
        frame->addChild(heart, 1);
    }
    if (auto amount = label(std::to_string(row.getValue()), "Charcuterie_Block_Bold.ttf", 70,
                            kWhite, 3, kBlack)) {
        // Anchored at its right end, so longer numbers grow to the left, away from the heart on
        // the frame's right edge.
        amount->setAnchorPoint(Vec2(1, 0.5f));
        amount->setPosition(Vec2(0.44f * f.width, f.height / 2));
        frame->addChild(amount, 2, "amount");
    }
}

void ShopLayer::addPrice(Node* box, size_t idx, const ShopItemsModel& row) {
    // The pad and the button share this one point: the pad stands on it and the button hangs from
    // it, so they meet at mid-height.
    const Vec2 corner(0.94f * cellSize_.width, cellSize_.height / 2);
    if (auto pad = pictures::sprite("sp_round_gem.png")) {
        pad->setAnchorPoint(Vec2(1, 0));
        pad->setPosition(corner);
        box->addChild(pad, 1);
        const Size s = pad->getContentSize();
        float left = s.width;
        if (auto gem = pictures::sprite("sp_gem_shop.png")) {
            const float gh = gem->getContentSize().height;
            if (gh > 0) gem->setScale(0.9f * s.height / gh);
            gem->setAnchorPoint(Vec2(1, 0.5f));
            gem->setPosition(Vec2(s.width, s.height / 2));
            pad->addChild(gem, 1);
            left = gem->getBoundingBox().getMinX();
        }
        if (auto price = label(
                std::to_string(row.getCost(1)), "Charcuterie_Block_Bold.ttf", 50,
                tooDear(row) ? PopupBuyLayer::kTooDearColor : PopupBuyLayer::kPriceColor, 3)) {
            // Centred in what the gem leaves free: if the gem starts at 100, the price's middle is
            // at 50.
            price->setPosition(Vec2(left / 2, s.height / 2));
            pad->addChild(price, 2, "price");
        }
    }
    auto buy = ImageButton::create("btn_buy_on.png", "btn_buy_off.png", "",
                                   pictures::sourceOf("btn_buy_on.png"));
    if (!buy) return;
    buy->setAnchorPoint(Vec2(1, 1));
    buy->setPosition(corner);
    // Only the index is kept; buyPressed looks the row up again in rows_ when the button is
    // pressed.
    buy->addTouchEventListener([this, idx](ImageButton*, TouchEventType type) {
        if (type == TouchEventType::Ended) buyPressed(idx);
    });
    box->addChild(buy, 3, "buy_" + std::to_string(idx));
    buy->setTag(static_cast<int>(idx));
}

void ShopLayer::tabPressed(int tab) {
    // Forgets the old tab's scroll place, so the newly chosen list opens at its top.
    savedOffset_ = Vec2();
    setShopTab(tab == kShopTabLives ? kShopTabLives : kShopTabItems);
}

void ShopLayer::buyPressed(size_t idx) {
    if (isClosing()) return;
    playClickSound();
    // The index was fixed when the cell was built, so it is checked against the rows held now.
    if (idx >= rows_.size()) return;
    RefPtr<ShopItemsModel> row = rows_[idx];
    // A row that costs too much gives the click sound and opens nothing.
    if (tooDear(*row)) return;
    // Paying changes the gems, and that notification reloads the list; the place saved here is
    // what setShopTab then returns to.
    savedOffset_ = table_->getContentOffset();

    RefPtr<PopupBuyLayer> popup;
    UserManager* user = UserManager::getInstance();
    if (tab_ == kShopTabLives) {
        auto config = ModelManager::getInstance()->getGameConfig();
        popup = PopupBuyLayer::createWithValue(kBuyTypeLife, row.get(), "Life",
                                               config ? config->getLife_description() : "",
                                               "sp_life_shop.png", user->getCurrentLife());
    } else {
        auto item = ModelManager::getInstance()->getItemsModel(row->getID());
        ItemModeData* held = user->getUserDataModel()->getItemModelData(row->getID());
        popup = PopupBuyLayer::createWithValue(kBuyTypeItem, row.get(), item ? item->getName() : "",
                                               item ? item->getDescription() : "",
                                               item ? item->getImage() : "",
                                               held ? held->getValue() : 0);
    }
    if (!popup) return;
    popup->setDelegate(this);
    popup->showIn(this, ModalLayer::kZOrder);
}

void ShopLayer::freeGemPressed() {
    if (isClosing()) return;
    SoundManager::sharedManager()->pauseAll();
    // Raised before the request, so that a reply arriving during the call itself is not
    // overwritten and left marked as awaited.
    awaitingVideo_ = true;
    AdsManager::getInstance()->showVideoAdsReward(
        [this](const Value& reply) { onVideoReply(reply); }, &bridgeOwner_);
}

void ShopLayer::onVideoReply(const Value& reply) {
    // Lowered first: from here on this method resumes the sound, and the destructor need not.
    awaitingVideo_ = false;
    if (BridgeReply::isAnswer(reply)) {
        if (BridgeReply::flag(reply, "error")) {
            showVideoPopup("Notice!", "Sorry! No video to play. Please come back later.");
            Tracking::trackEvent("ADS", "PlayVideoReward", "On Error");
        } else if (BridgeReply::flag(reply, "skiped")) {
            UserManager* user = UserManager::getInstance();
            user->increaseGem(1);
            // Saved after the gem is added and before the popup, so the reward does not depend on
            // how the popup is closed.
            user->saveLocalData(true);
            showVideoPopup("Congratulation!", "You earned 1 GEM!");
            Tracking::trackEvent("ADS", "PlayVideoReward", "On Success");
        }
        // Neither: closed before the end, no reward.
    }
    // Reached on each path, a reply that is no answer included, because the pause was set before
    // the outcome was known.
    SoundManager::sharedManager()->resumeAll();
}

void ShopLayer::showVideoPopup(const std::string& title, const std::string& message) {
    auto popup = PopupLayer::createWithMessage(title, message, "Ok", "Cancel", true);
    // Without a popup only the message is lost; a gem already earned stays.
    if (!popup) return;
    popup->setTag(kTagVideoPopup);
    popup->setDelegate(this);
    popup->showIn(this, ModalLayer::kZOrder);
}

void ShopLayer::exitPressed() {
    close([this] {
        if (delegate_) delegate_->shopLayerDidExit(this);
    });
}

void ShopLayer::showLives(bool withPulse) {
    if (!lifeLabel_) return;
    const int lives = UserManager::getInstance()->getCurrentLife();
    // Five or more lives stand alone, fewer are shown against the five: 7 gives "7", 3 gives
    // "3/5".
    lifeLabel_->setString(lives > 4 ? std::to_string(lives) : std::to_string(lives) + "/5");
    if (withPulse) pulse(lifeLabel_.get());
}

void ShopLayer::showGems(bool withPulse) {
    // The label is missing when its font or its board picture is; the notification still arrives
    // and must then do nothing here.
    if (!gemLabel_) return;
    gemLabel_->setString(
        GameUtils::formatThousandSeparator(UserManager::getInstance()->getCurrentGem()));
    if (withPulse) pulse(gemLabel_.get());
}
