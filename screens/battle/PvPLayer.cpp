// The battle lobby's building: the backdrop, the boards with the battles left and the gems,
// the panel with its buttons, the player's own result, the countdown, and the list of
// opponents with its rows.

#include "screens/battle/PvPLayer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "data/GameUtils.h"
#include "data/MaskingOffset.h"
#include "data/NotificationNames.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "online/ImageHelper.h"
#include "online/UserManager.h"
#include "widgets/LayoutFit.h"
#include "widgets/ModalLayer.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {

constexpr Color4B kBrown(81, 23, 0, 255);
constexpr Color4B kGreen(40, 150, 30, 255);
constexpr const char* kBoardFont = "Charcuterie_Block_Bold.ttf";
constexpr const char* kResultFont = "Charcuterie_Block.ttf";
constexpr const char* kTextFont = "Charcuterie_Flared.ttf";
constexpr const char* kNameFont = "SFUDINENGALT.TTF";
constexpr const char* kSeparator = "sp_line_shop.png";

// Makes a label without adding it to a parent. The result is null when the font cannot be used, so
// callers check it before placing or measuring it.
RefPtr<Label> label(const std::string& text, const char* font, float size, Color4B colour,
                    Vec2 anchor, Vec2 at) {
    auto l = Label::createWithTTF(text, font, size);
    if (!l) return nullptr;
    l->setTextColor(colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    return l;
}

}  // namespace

// The scene comes back even if the layer could not be made; it is then empty.
RefPtr<Scene> PvPLayer::createScene() {
    auto scene = Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

RefPtr<PvPLayer> PvPLayer::create() {
    auto layer = makeRef<PvPLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

// The handlers are bound here, before init builds the widgets. Some widgets also stay null for
// good when a picture is missing, so a handler must check a label or the table before using it.
PvPLayer::PvPLayer() : battleTurns_(MaskingOffset::fromClock(kTurnsMaskDivisor)) {
    setName("PvPLayer");
    observe(NotificationNames::kChangeNetworkConnection,
            [this](const Value& v) { onNetworkChanged(v); });
    observe(NotificationNames::kGetListBattle, [this](const Value& v) { onListBattle(v); });
    observe(NotificationNames::kGetStartBattle, [this](const Value& v) { onStartBattle(v); });
    observe(NotificationNames::kGetRewardBattle, [this](const Value& v) { onRewardBattle(v); });
    observe(NotificationNames::kRefreshToGameBattle, [this](const Value&) { requestList(); });
    observe(NotificationNames::kChangeUserGem, [this](const Value&) { onGemChanged(); });
}

// Leaving the lobby releases cached textures that nothing uses any more, such as avatars of
// opponents whose rows are gone.
PvPLayer::~PvPLayer() {
    TextureCache::getInstance()->removeUnusedTextures();
}

// Size and origin are stored first, because the builders called below compute their positions from
// them. A missing picture drops its own part of the screen but does not make init fail.
bool PvPLayer::init() {
    BaseLayer::init();
    Director* d = Director::getInstance();
    visibleSize_ = d->getVisibleSize();
    visibleOrigin_ = d->getVisibleOrigin();
    setContentSize(visibleSize_);

    if (auto bg = pictures::panel("bg_home.png")) {
        bg->setContentSize(visibleSize_);
        bg->setPosition(visibleOrigin_ + Vec2(visibleSize_.width / 2, visibleSize_.height / 2));
        addChild(bg, 0);
    }
    spinner_ = LoadingSpinner::create();
    addChild(spinner_, ModalLayer::kZOrder);

    addBoards();
    addButton(this, "btn_back.png", kTagBack, Vec2(1, 1),
              visibleOrigin_ + Vec2(visibleSize_.width - 30, visibleSize_.height - 30));
    addPanel();
    return true;
}

// Builds a button that reports its tag to onClickItem, and keeps it in buttons_ for getButton. The
// tag is read at the touch, so it alone decides what the button does. The result is null, and
// nothing is added, when the picture is missing.
RefPtr<ImageButton> PvPLayer::addButton(Node* parent, const char* picture, int tag, Vec2 anchor,
                                        Vec2 at) {
    auto button = pictures::button(picture);
    if (!button) return nullptr;
    button->setTag(tag);
    button->setAnchorPoint(anchor);
    button->setPosition(at);
    button->addTouchEventListener([this](ImageButton* b, TouchEventType type) {
        if (type == TouchEventType::Ended) onClickItem(b->getTag());
    });
    std::string name = picture;
    // The node's name is the picture's without its extension: "btn_back.png" becomes "btn_back".
    // The picture name must contain a dot, since erase throws when rfind finds none.
    name.erase(name.rfind('.'));
    parent->addChild(button, 3, name);
    buttons_.push_back(button);
    return button;
}

// Finds a button made by addButton; the first with the tag wins, so tags have to differ. Null
// means that no such button was built. The challenge buttons of the rows are not in buttons_, so
// their tags, which are row indexes, cannot clash with these.
ImageButton* PvPLayer::getButton(int tag) const {
    for (const auto& button : buttons_) {
        if (button->getTag() == tag) return button.get();
    }
    return nullptr;
}

void PvPLayer::addBoards() {
    const float top = visibleSize_.height - 40;
    // Places one board by its top left corner and returns its label for later updates. The icon is
    // centred on the board's left edge, so half of it sticks out; the gaps between boards leave
    // room for that. Without the board picture neither icon nor label is built and the result is
    // null.
    auto addBoard = [&](float left, const char* icon, const std::string& text) -> RefPtr<Label> {
        auto board = pictures::sprite("sp_board_top.png");
        if (!board) return nullptr;
        board->setAnchorPoint(Vec2(0, 1));
        board->setPosition(visibleOrigin_ + Vec2(left, top));
        addChild(board, 2);
        const Size size = board->getContentSize();
        if (auto sprite = pictures::sprite(icon)) {
            sprite->setPosition(Vec2(0, size.height / 2));
            board->addChild(sprite, 1);
        }
        auto l = Label::createWithTTF(text, kBoardFont, 54);
        if (l) {
            l->setPosition(Vec2(size.width / 2, size.height / 2));
            board->addChild(l, 2);
        }
        return l;
    };
    // The width is read from the picture's frame because the lambda returns only the label. With
    // boards 300 wide, the gem board starts at 70 + 300 + 100 = 470 and the honor button at 470 +
    // 300 + 50 = 820. If the frame is missing the width counts as 0.
    float boardWidth = 0;
    if (auto frame = pictures::frame("sp_board_top.png"))
        boardWidth = frame->getOriginalSize().width;

    turnsLabel_ = addBoard(70, "sp_life_battle.png", "0000");
    const float gemLeft = 70 + boardWidth + 100;
    // Shows the gems held at this moment; later changes come through the kChangeUserGem handler.
    gemLabel_ =
        addBoard(gemLeft, "sp_gem.png",
                 GameUtils::formatThousandSeparator(UserManager::getInstance()->getCurrentGem()));
    addButton(this, "sp_gem1.png", kTagHonor, Vec2(0, 1),
              visibleOrigin_ + Vec2(gemLeft + boardWidth + 50, top));
}

void PvPLayer::addPanel() {
    const float w = visibleSize_.width, h = visibleSize_.height;
    auto panel = pictures::panel("bg_popup.png");
    // Everything below hangs on the panel, so without its picture the header labels, their buttons
    // and the list are not built either, and table_ is not created here.
    if (!panel) return;
    panel->setContentSize(Size(w, 0.84f * h));
    // Centred at 0.43 of the height and 0.84 high, the panel covers 0.01 to 0.85 of the screen and
    // leaves the top to the boards.
    panel->setPosition(visibleOrigin_ + Vec2(w / 2, 0.43f * h));
    addChild(panel, 1);
    const Size f = panel->getContentSize();

    auto paperPicture = pictures::panel("sp_papersmall.png");
    // A plain node stands in for a missing paper picture, so the header and the list keep their
    // parent and their measurements.
    RefPtr<Node> paper = paperPicture ? RefPtr<Node>(paperPicture) : Node::create();
    paper->setAnchorPoint(Vec2(0.5f, 0.5f));
    paper->setContentSize(Size(0.93f * f.width, f.height - 100));
    paper->setPosition(Vec2(f.width / 2, 0.48f * f.height));
    panel->addChild(paper, 1);

    if (auto plate = pictures::sprite("sp_over_title.png")) {
        plate->setPosition(Vec2(f.width / 2, f.height));
        panel->addChild(plate, 3);
        if (auto title = pictures::sprite("sp_titlebattle.png")) {
            const Size s = plate->getContentSize();
            title->setPosition(Vec2(s.width / 2, s.height / 2));
            plate->addChild(title);
        }
    }
    // Both builders lay out by the paper's content size, so they have to come after
    // setContentSize.
    addPaperHeader(paper.get());
    addList(paper.get());
}

// Stacks the header from the top edge down. The variable below holds the y where the next
// element's top goes and is lowered by what was really built, so a missing picture closes the gap
// instead of leaving a hole.
void PvPLayer::addPaperHeader(Node* paper) {
    const Size p = paper->getContentSize();
    float below = p.height;
    // The ranking button is the anchor of this row: rules and history stand 40 to its left and
    // right, measured from its box, and are left out when its picture is missing.
    if (auto ranking = addButton(paper, "sp_ranking_pvp.png", kTagRanking, Vec2(0.5f, 1),
                                 Vec2(0.45f * p.width, p.height))) {
        const Rect box = ranking->getBoundingBox();
        below = box.getMinY();
        addButton(paper, "sp_rule.png", kTagRules, Vec2(1, 1), Vec2(box.getMinX() - 40, p.height));
        addButton(paper, "sp_history.png", kTagHistory, Vec2(0, 1),
                  Vec2(box.getMaxX() + 40, p.height));
    }
    below -= 10;
    bestLabel_ =
        label("Best: 9999", kResultFont, 36, kBrown, Vec2(1, 1), Vec2(0.9f * p.width, below));
    scoreLabel_ =
        label("Score: 9999", kResultFont, 36, kBrown, Vec2(0, 1), Vec2(0.1f * p.width, below));
    rankLabel_ =
        label("Rank: 9999", kResultFont, 44, kGreen, Vec2(0.5f, 1), Vec2(p.width / 2, below));
    // The three labels share one top line. Any of them may be null when its font cannot be used,
    // and that one is skipped.
    for (const auto& l : {bestLabel_, scoreLabel_, rankLabel_}) {
        if (l) paper->addChild(l, 2);
    }
    // The rank decides where the next element goes because its font is the largest of the three,
    // 44 against 36, so the line under it clears the other two as well.
    if (rankLabel_) below = rankLabel_->getBoundingBox().getMinY();
    below -= 25;
    if (auto line = pictures::sprite(kSeparator)) {
        line->setAnchorPoint(Vec2(0.5f, 1));
        line->setPosition(Vec2(p.width / 2, below));
        paper->addChild(line, 2);
        below = line->getBoundingBox().getMinY();
    }
    if (auto choose = label("Choose player to challenge with", kTextFont, 48, kBrown, Vec2(0.5f, 1),
                            Vec2(p.width / 2, below - 5))) {
        paper->addChild(choose, 2);
    }
    countdownLabel_ =
        label("Reset on: ", kTextFont, 48, kBrown, Vec2(0.5f, 0), Vec2(p.width / 2, 15));
    if (countdownLabel_) paper->addChild(countdownLabel_, 2);
}

// Adds the board with the scrolling list of opponents. It starts at 0.05 of the paper's height and
// is 0.72 high, so it ends at 0.77, with the header above it.
void PvPLayer::addList(Node* paper) {
    const Size p = paper->getContentSize();
    const Size b(0.9f * p.width, 0.72f * p.height);
    auto boardPicture = pictures::panel("sp_board_battle.png");
    RefPtr<Node> board = boardPicture ? RefPtr<Node>(boardPicture) : Node::create();
    board->setContentSize(b);
    board->setAnchorPoint(Vec2(0.5f, 0));
    board->setPosition(Vec2(p.width / 2, 0.05f * p.height));
    paper->addChild(board, 1);

    // Set before the table is created and loaded, so that the row size is ready when the table
    // asks for it.
    rowSize_ = Size(b.width, kRowHeight);
    table_ = TableView::create(this, Size(b.width, 0.98f * b.height));
    table_->setDirection(ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setPosition(Vec2(0, 10));
    board->addChild(table_, 1);
    table_->reloadData();
}

RefPtr<TableViewCell> PvPLayer::tableCellAtIndex(TableView* table, size_t idx) {
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell showed another player: it is built again.
    cell->removeAllChildren();
    cell->setName(kRowNamePrefix + std::to_string(idx));
    // A row past the end of opponents_ stays an empty cell instead of reading outside the list.
    if (idx < opponents_.size()) fillRow(cell.get(), *opponents_[idx], idx);
    return cell;
}

// Draws one opponent. Avatar and challenge button are placed first because their edges bound the
// text between them; name, rank and score are then stacked downwards from 0.92 of the row's
// height.
void PvPLayer::fillRow(Node* cell, const PvPUserModel& opponent, size_t idx) {
    const float cw = rowSize_.width, ch = rowSize_.height;
    float textLeft = 0.06f * cw;
    if (auto frame = pictures::sprite("sp_avatar.png")) {
        frame->setAnchorPoint(Vec2(0, 0.5f));
        frame->setPosition(Vec2(0.06f * cw, ch / 2));
        cell->addChild(frame, 1, "sp_avatar");
        const Size fs = frame->getContentSize();
        auto avatar = ImageHelper::create();
        // Set before the address, so the scale is known whenever the picture arrives.
        avatar->setScaleAfterLoad(0.9f * fs.height, true);
        avatar->setPosition(Vec2(fs.width / 2, fs.height / 2));
        frame->addChild(avatar, -1);
        avatar->setImageUrl(opponent.getImage());
        textLeft = frame->getBoundingBox().getMaxX() + 20;
    }

    // The words keep left of the challenge button: a long name is drawn smaller.
    float textRight = 0.95f * cw;
    if (auto challenge = pictures::button("btn_challenge.png")) {
        // The tag carries the row's index, which onClickPlayGame receives to tell which opponent
        // was picked. It stays right for reused cells because tableCellAtIndex removes the old
        // button and builds a new one.
        challenge->setTag(static_cast<int>(idx));
        challenge->setAnchorPoint(Vec2(1, 0.5f));
        challenge->setPosition(Vec2(0.95f * cw, ch / 2));
        challenge->addTouchEventListener([this](ImageButton* b, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickPlayGame(b->getTag());
        });
        cell->addChild(challenge, 3, "btn_challenge");
        textRight = challenge->getBoundingBox().getMinX() - 20;
    }
    // In a row 900 wide without avatar or button picture, the text runs from 54 to 855, so the
    // room is 801 wide. The floor of 100 covers rows where the two pictures nearly meet.
    const Size room(std::max(100.0f, textRight - textLeft), ch);

    float below = 0.92f * ch;
    if (auto name = label(GameUtils::truncateStringByLength(opponent.getUserName(), kNameLength),
                          kNameFont, 58, kBrown, Vec2(0, 1), Vec2(textLeft, below))) {
        layout::shrinkToFit(name.get(), room);
        cell->addChild(name, 2, "name");
        // Measured after shrinkToFit, so the next line sits right under the name as it is drawn,
        // also when a long name was made smaller.
        below = name->getBoundingBox().getMinY();
    }
    char text[48];
    std::snprintf(text, sizeof text, "Rank: %d", opponent.getRanking());
    if (auto rank = label(text, kResultFont, 36, kBrown, Vec2(0, 1), Vec2(textLeft, below))) {
        layout::shrinkToFit(rank.get(), room);
        cell->addChild(rank, 2, "rank");
        below = rank->getBoundingBox().getMinY();
    }
    const std::string score = "Score: " + GameUtils::formatThousandSeparator(opponent.getScore());
    if (auto points = label(score, kResultFont, 34, kBrown, Vec2(0, 1), Vec2(textLeft, below))) {
        // The outline has the text's own colour, so it only makes the strokes heavier.
        points->enableOutline(kBrown, 1);
        layout::shrinkToFit(points.get(), room);
        cell->addChild(points, 2, "score");
    }
    // The last row has no line under it. The count is read while the row is built, so a change in
    // the number of opponents needs a reload for the lines to be right.
    if (idx + 1 < opponents_.size()) {
        if (auto line = pictures::sprite(kSeparator)) {
            line->setPosition(Vec2(cw / 2, 0));
            cell->addChild(line, 1, "sp_line_shop");
        }
    }
}

// Formats the time left, dropping fractions: 3725.9 becomes 3725 seconds, which is 1 hour, 3725 /
// 60 % 60 = 2 minutes and 5 seconds, so "Reset: 01:02:05". Zero and negative input give "Reset:
// 00:00:00". Hours are not wrapped into days: 90000 seconds read "Reset: 25:00:00".
std::string PvPLayer::countdownText(float seconds) {
    const auto total = seconds > 0 ? static_cast<int64_t>(seconds) : int64_t{0};
    char text[64];
    std::snprintf(text, sizeof text, "Reset: %02" PRId64 ":%02" PRId64 ":%02" PRId64, total / 3600,
                  total / 60 % 60, total % 60);
    return text;
}
