/*
 * Builds a purchase dialog from a shop row and carries the purchase out. The factory sets the
 * kind, row, owned count and starting quantity before the board is laid out, since the layout
 * reads them. Every button reports to one handler by its tag: plus and minus change the quantity
 * and refresh the total, while buy checks the gems, changes the user's data and then closes. Cost
 * and affordability are worked out anew from the row and quantity on each call, so just the labels
 * need refreshing. A second listener, attached to the board, turns a touch outside it into a close
 * without purchase.
 */
#include "widgets/PopupBuyLayer.h"

#include <algorithm>
#include <cstdio>

#include "data/ShopItemsModel.h"
#include "engine/scene/Director.h"
#include "engine/ui/WidgetTouch.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 150);
constexpr Color4B kBrown(81, 23, 0, 255);
constexpr Color4B kBlack(0, 0, 0, 255);
constexpr ModalLayer::PopTimings kPop{0.1f, 0.1f, 0.05f};
constexpr const char* kBoardPicture = "sp_puzzle_paper.png";

// Null when the font gives no label, so callers test the result before placing it.
RefPtr<Label> label(const std::string& text, const char* font, float size, Color4B fill,
                    int outline, Color4B outlineColor = kBrown) {
    auto l = Label::createWithTTF(text, font, size);
    if (!l) return nullptr;
    l->setTextColor(fill);
    if (outline > 0) l->enableOutline(outlineColor, outline);
    return l;
}

// A disabled button's pictures, icons and caption all go grey.
void tint(Node* node, Color3B colour) {
    node->setColor(colour);
    for (const auto& child : node->getChildren()) tint(child.get(), colour);
}

// Reads the bounding box, so the node's scale counts: the enlarged buy button is measured as
// drawn.
float topOf(const Node* node) {
    return node->getBoundingBox().getMaxY();
}
}  // namespace

RefPtr<PopupBuyLayer> PopupBuyLayer::createWithValue(kBuyType kind, ShopItemsModel* row,
                                                     const std::string& title,
                                                     const std::string& description,
                                                     const std::string& picture, int owned) {
    if (!row) return nullptr;
    auto layer = makeRef<PopupBuyLayer>();
    layer->kind_ = kind;
    layer->row_ = RefPtr<ShopItemsModel>(row);
    layer->owned_ = std::max(owned, 0);
    if (kind == kBuyTypeItem) {
        // Never more than fits under the limit, and at least one.
        int start = std::max(row->getValue(), 1);
        // Owning 18 of 20 with a row value of 5 starts at 2. At 20 or more the cap is skipped, as
        // it would give 0 or less; init() disables the buttons then.
        if (layer->owned_ < kMaxOwned) start = std::min(start, kMaxOwned - layer->owned_);
        layer->quantity_ = start;
    }
    if (!layer->init(title, description, picture)) return nullptr;
    return layer;
}

PopupBuyLayer::PopupBuyLayer() : ModalLayer("PopupBuyLayer", kDim) {
    // Created here but attached in onEnter(), since the board it hangs on does not exist until
    // init().
    outsideListener_ = WidgetTouch::listenerFor(
        this, true, &PopupBuyLayer::touchBegan, &PopupBuyLayer::touchIgnored,
        &PopupBuyLayer::touchIgnored, &PopupBuyLayer::touchIgnored);
}

PopupBuyLayer::~PopupBuyLayer() {
    WidgetTouch::detach(outsideListener_.get());
}

void PopupBuyLayer::onEnter() {
    ModalLayer::onEnter();
    // For the board, so it comes before the dialog's listener and after the board's buttons.
    if (board_) WidgetTouch::attach(outsideListener_, board_.get());
}

bool PopupBuyLayer::init(const std::string& title, const std::string& description,
                         const std::string& picture) {
    const Size visible = Director::getInstance()->getVisibleSize();
    board_ = pictures::panel(kBoardPicture);
    if (!board_) {
        std::fprintf(stderr, "tarnwick: the buy dialog picture %s is missing\n", kBoardPicture);
        return false;
    }
    const Size own = board_->getContentSize();
    const Size b(own.width, own.height + 100);
    board_->setPreferredSize(b);
    board_->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(board_);

    // The picture in its frame at the top left.
    auto frame = pictures::sprite("sp_item_board.png");
    float frameRight = 60, frameBottom = b.height - 60;
    if (frame) {
        frame->setAnchorPoint(Vec2(0, 1));
        frame->setPosition(Vec2(60, b.height - 60));
        board_->addChild(frame, 1);
        const Size f = frame->getContentSize();
        frameRight = 60 + f.width;
        frameBottom = b.height - 60 - f.height;
        if (auto item = pictures::sprite(picture)) {
            const float h = item->getContentSize().height;
            // Fits the picture to 90% of the frame's height: 300 high in a frame of 200 gives a
            // scale of 0.6, so 180. A height of 0 would mean dividing by zero and is left
            // unscaled.
            if (h > 0) item->setScale(0.9f * f.height / h);
            item->setPosition(Vec2(f.width / 2, f.height / 2));
            frame->addChild(item);
        }
    }

    const float textLeft = frameRight + 40;
    const float titleTop = b.height - 50;
    // Lives have no quantity pad, so the row's value goes into the heading: 5 and "Lives" give "5
    // Lives".
    const std::string heading =
        kind_ == kBuyTypeLife ? std::to_string(row_->getValue()) + " " + title : title;
    title_ = label(heading, "Charcuterie_Block.ttf", 56, Color4B(255, 255, 255, 255), 2);
    if (title_) {
        title_->setAnchorPoint(Vec2(0, 1));
        title_->setPosition(Vec2(textLeft, titleTop));
        board_->addChild(title_, 2);
    }
    if (auto have =
            label("You have:", "Charcuterie_Flared.ttf", 46, Color4B(255, 255, 255, 255), 2)) {
        const float h = have->getContentSize().height;
        have->setAnchorPoint(Vec2(0, 1));
        have->setPosition(Vec2(textLeft, titleTop - (20 + h)));
        board_->addChild(have, 2);
        const std::string count = kind_ == kBuyTypeItem
                                      ? std::to_string(owned_) + "/" + std::to_string(kMaxOwned)
                                      : std::to_string(owned_);
        ownedLabel_ = label(count, "Charcuterie_Block.ttf", 44, kPriceColor, 0);
        if (ownedLabel_) {
            ownedLabel_->setAnchorPoint(Vec2(0, 0.5f));
            ownedLabel_->setPosition(
                Vec2(have->getBoundingBox().getMaxX() + 20, have->getBoundingBox().getMidY()));
            board_->addChild(ownedLabel_, 2);
        }
    }
    if (auto text = label(description, "Charcuterie_Flared.ttf", 44, kBrown, 0)) {
        text->setMaxLineWidth(b.width - 200);
        text->setAnchorPoint(Vec2(0, 1));
        text->setPosition(Vec2(100, frameBottom - 20));
        board_->addChild(text, 2);
    }

    buy_ = makeButton(board_.get(), "btn_buy.png", kTagBuy);
    if (buy_) {
        buy_->setScale(1.5f);
        const Size s = buy_->getContentSize();
        // With a centred anchor the bottom edge lands 50 above the board's: a picture 80 high is
        // drawn 120 high, centred at 110, from 50 to 170.
        buy_->setPosition(Vec2(b.width / 2, 1.5f * s.height / 2 + 50));
        // Gem and price are placed in the button's unscaled size, and its scale of 1.5 enlarges
        // them with it. Without the gem picture the price takes the gem's place at the right.
        float priceRight = s.width - 25;
        if (auto gem = pictures::sprite("sp_gem_shop.png")) {
            gem->setScale(0.7f);
            gem->setAnchorPoint(Vec2(1, 0.5f));
            gem->setPosition(Vec2(s.width - 25, s.height / 2));
            buy_->addChild(gem, 1);
            priceRight = gem->getBoundingBox().getMinX() - 5;
        }
        totalLabel_ = label("", "Charcuterie_Block_Bold.ttf", 40, kPriceColor, 3);
        if (totalLabel_) {
            totalLabel_->setAnchorPoint(Vec2(1, 0.5f));
            totalLabel_->setPosition(Vec2(priceRight, s.height / 2));
            buy_->addChild(totalLabel_, 1);
        }
    }
    if (kind_ == kBuyTypeItem) addQuantityPad();

    // Comes after the pad and the price are in place, so that plus and minus exist and the tint
    // reaches the gem and the total too.
    if (kind_ == kBuyTypeItem && owned_ >= kMaxOwned) {
        for (ImageButton* button : {plus_.get(), minus_.get(), buy_.get()}) {
            if (!button) continue;
            button->setEnabled(false);
            tint(button, kDisabledTint);
        }
    }
    refreshTotal();
    popIn(board_.get(), kPop);
    return true;
}

void PopupBuyLayer::addQuantityPad() {
    auto pad = pictures::sprite("sp_round_gem.png");
    if (!pad) return;
    const Size p = pad->getContentSize();
    // The pad stands 40 above the drawn top of the buy button; without that button, 50 serves as
    // the top.
    const float above = buy_ ? topOf(buy_.get()) : 50;
    pad->setAnchorPoint(Vec2(0.5f, 0));
    pad->setPosition(Vec2(board_->getContentSize().width / 2, above + 40));
    board_->addChild(pad, 2);
    quantityLabel_ = label("", "Charcuterie_Block_Bold.ttf", 46, kPriceColor, 2);
    if (quantityLabel_) {
        quantityLabel_->setPosition(Vec2(p.width / 2, p.height / 2));
        pad->addChild(quantityLabel_, 1);
    }
    plus_ = makeButton(pad.get(), "sp_plus.png", kTagPlus);
    if (plus_) {
        plus_->setAnchorPoint(Vec2(0, 0.5f));
        plus_->setPosition(Vec2(0.98f * p.width, p.height / 2));
    }
    minus_ = makeButton(pad.get(), "sp_minute.png", kTagMinus);
    if (minus_) {
        minus_->setAnchorPoint(Vec2(1, 0.5f));
        minus_->setPosition(Vec2(0.02f * p.width, p.height / 2));
    }
}

RefPtr<ImageButton> PopupBuyLayer::makeButton(Node* parent, const std::string& picture, int tag) {
    auto button = pictures::button(picture);
    if (!button) return nullptr;
    // The tag is captured by value, so each button keeps telling buttonPressed() which one it is.
    // Touch events other than Ended are ignored.
    button->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
        if (type == TouchEventType::Ended) buttonPressed(tag);
    });
    // Named after the picture, for scripted runs.
    parent->addChild(button, 3, picture.substr(0, picture.rfind('.')));
    button->setTag(tag);
    return button;
}

int PopupBuyLayer::getTotalCost() const {
    return row_->getCost(quantity_);
}

bool PopupBuyLayer::canAfford() const {
    // Worked out from the exact price, not from getTotalCost(): 3 at 12.9 need 38.7, so 38 gems
    // are not enough.
    const double price = static_cast<double>(quantity_) * row_->getPrice();
    return static_cast<double>(UserManager::getInstance()->getCurrentGem()) >= price;
}

void PopupBuyLayer::buttonPressed(int tag) {
    // Presses during the pop-out stop here, so a second tap on buy cannot purchase twice.
    if (isClosing()) return;
    playClickSound();
    switch (tag) {
        case kTagPlus:
            // Stops at the limit: owning 18 with 2 chosen, 20 <= 19 fails and the quantity stays.
            if (owned_ + quantity_ <= kMaxOwned - 1) ++quantity_;
            refreshTotal();
            break;
        case kTagMinus:
            if (quantity_ > 1) --quantity_;
            refreshTotal();
            break;
        case kTagBuy:
            buy();
            break;
        default:
            break;
    }
}

void PopupBuyLayer::buy() {
    // Lives are refused too: the gems would stop at 0 and the rest would be a gift.
    if (!canAfford()) return;
    UserManager* user = UserManager::getInstance();
    if (kind_ == kBuyTypeItem) {
        if (owned_ >= kMaxOwned) return;
        user->userBuyItem(row_->getID(), quantity_);
    } else {
        user->increaseLife(row_->getValue());
    }
    user->decreaseGem(getTotalCost());
    // Saved and pushed after both changes, so the goods and the payment go out together.
    user->saveLocalData(true);
    user->pushUserDataToServer();
    // The delegate is looked up when the pop-out has ended, not at the press, so setting it to
    // null meanwhile means no call.
    close([this] {
        if (delegate_) delegate_->popupBuyLayerDidOKClick(this);
    });
}

void PopupBuyLayer::refreshTotal() {
    if (quantityLabel_) quantityLabel_->setString(std::to_string(quantity_));
    if (totalLabel_) {
        totalLabel_->setString(std::to_string(getTotalCost()));
        // The colour is chosen afresh each time, so lowering the quantity can turn a red total
        // yellow again.
        totalLabel_->setTextColor(canAfford() ? kPriceColor : kTooDearColor);
    }
}

bool PopupBuyLayer::touchBegan(const Touch& touch) {
    // The board's own place, not its scale of the moment: a tap on it while it pops stays in.
    const Rect area(board_->getPosition() - board_->getAnchorPointInPoints(),
                    board_->getContentSize());
    // Not claiming it lets a touch on the board go on to the dialog's own listener, which swallows
    // it. The board is a direct child, so its place is in this layer's coordinates.
    if (area.containsPoint(convertTouchToNodeSpace(touch))) return false;
    // While closing, an outside touch is still claimed but starts no second close.
    if (!isClosing()) {
        close([this] {
            if (delegate_) delegate_->popupBuyLayerDidExit(this);
        });
    }
    return true;
}
