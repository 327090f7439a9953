#include "screens/menus/InformationLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "board/RoundExit.h"
#include "data/GameTypes.h"
#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "engine/scene/Director.h"
#include "online/ImageHelper.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 180);
constexpr Color4B kBrown(81, 23, 0, 255);
constexpr Color4B kTitleColor(255, 235, 155, 255);
constexpr Color4B kTitleOutline(40, 14, 4, 255);
constexpr Color4B kScoreColor(255, 241, 90, 255);
constexpr ModalLayer::PopTimings kPop{0.1f, 0.15f, 0.1f};
constexpr const char* kBoardPicture = "bg_popup.png";
constexpr const char* kAvatarFrame = "sp_map_avatar.png";
constexpr const char* kNameFont = "SFUDINENGALT.TTF";
constexpr const char* kScoreFont = "Charcuterie_Flared.ttf";
constexpr const char* kKeyAskRanking = "kKeyAskRanking";
// The gaps of the stack under the description.
constexpr float kPlayGap = 80, kLineGap = 80, kHeadingGap = 10;
// Room kept under the ribbon above the description, and under the score board.
constexpr float kTopMargin = 40, kBottomMargin = 30;
// The player's own entry stands in this much of the score board's left; the friends' table
// begins after it so the two never overlap.
constexpr float kOwnColumnWidth = 200;

RefPtr<Label> label(const std::string& text, const char* font, float size, Color4B fill) {
    auto l = Label::createWithTTF(text, font, size);
    if (!l) return nullptr;
    l->setTextColor(fill);
    return l;
}

RefPtr<Label> scoreLabel(const std::string& text) {
    auto l = label(text, kScoreFont, 33, kScoreColor);
    if (l) l->enableOutline(kBrown, 3);
    return l;
}

float heightOf(const Node* node) {
    return node ? node->getContentSize().height : 0;
}

// Scales `node` down (never up) until it is no wider than `width`.
void fitWidth(Node* node, float width) {
    const float w = node->getContentSize().width;
    node->setScale(w > width && w > 0 ? width / w : 1.0f);
}

// An avatar frame with the avatar of `url` under it, 90 % of the frame's height; null without
// the frame picture.
RefPtr<Sprite> avatarFrame(const std::string& url) {
    auto frame = pictures::sprite(kAvatarFrame);
    if (!frame) return nullptr;
    const Size f = frame->getContentSize();
    auto avatar = ImageHelper::create();
    avatar->setScaleAfterLoad(0.9f * f.height, true);
    avatar->setImageUrl(url);
    avatar->setPosition(Vec2(f.width / 2, f.height / 2));
    frame->addChild(avatar, -1, InformationLayer::kTagCellAvatar);
    return frame;
}
}  // namespace

RefPtr<InformationLayer> InformationLayer::createWithModel(PuzzlesModel* model) {
    if (!model) return nullptr;
    auto layer = makeRef<InformationLayer>();
    if (!layer->init(model)) return nullptr;
    return layer;
}

// Its back key does nothing: the player leaves by the exit button or plays.
InformationLayer::InformationLayer() : ModalLayer("InformationLayer", kDim) {}

bool InformationLayer::init(PuzzlesModel* model) {
    board_ = pictures::panel(kBoardPicture);
    if (!board_) {
        std::fprintf(stderr, "tarnwick: the level dialog picture %s is missing\n", kBoardPicture);
        return false;
    }
    model_ = model;
    level_ = model->getID();
    const Size visible = Director::getInstance()->getVisibleSize();
    const float boardWidth = board_->getContentSize().width;

    description_ = Label::createWithTTF(model->getDescription(), "Charcuterie_Flared.ttf", 60,
                                        Size(0, 0), TextHAlignment::Left);
    if (description_) {
        description_->setTextColor(kBrown);
        description_->setMaxLineWidth(0.8f * boardWidth);
        description_->setAnchorPoint(Vec2(0, 1));
    }
    const float descriptionHeight = heightOf(description_.get());

    play_ = pictures::button("btn_short_button.png");
    line_ = pictures::sprite("sp_line_shop.png");
    heading_ = label("Friend's Score", "Charcuterie_Flared.ttf", 70, kBrown);
    scoreBoard_ = pictures::sprite("sp_board_highscore.png");
    const float stack = kPlayGap + heightOf(play_.get()) + kLineGap + heightOf(line_.get()) +
                        kHeadingGap + heightOf(heading_.get()) + kHeadingGap +
                        heightOf(scoreBoard_.get());
    auto ribbon = pictures::sprite("sp_over_title.png");
    // Under the ribbon, which hangs half over the board's top edge.
    const float topGap = heightOf(ribbon.get()) / 2 + kTopMargin;
    const float block = descriptionHeight + stack;
    // The usual height is 0.56 of the screen + the description; a long description or tall
    // pictures make the board taller rather than spill over its edge.
    const float boardHeight =
        std::max(0.56f * visible.height + descriptionHeight, topGap + block + 50 + kBottomMargin);
    // The description and everything under it stand centred on the paper, clear of the ribbon.
    const float blockTop = std::min(boardHeight - topGap, 0.48f * boardHeight + block / 2);
    board_->setPreferredSize(Size(boardWidth, boardHeight));
    board_->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(board_);

    if (auto paper = pictures::panel("sp_papersmall.png")) {
        paper->setPreferredSize(Size(0.93f * boardWidth, boardHeight - 100));
        paper->setPosition(Vec2(boardWidth / 2, 0.48f * boardHeight));
        board_->addChild(paper, 0);
    }
    if (description_) {
        description_->setPosition(Vec2(0.1f * boardWidth, blockTop));
        board_->addChild(description_, 1);
    }
    if (ribbon) {
        ribbon->setPosition(Vec2(boardWidth / 2, boardHeight));
        board_->addChild(ribbon, 2);
        title_ =
            label("Level " + std::to_string(level_), "Charcuterie_Block_Bold.ttf", 80, kTitleColor);
        if (title_) {
            title_->enableOutline(kTitleOutline, 3);
            const Size r = ribbon->getContentSize();
            title_->setPosition(Vec2(r.width / 2, r.height / 2));
            ribbon->addChild(title_);
        }
    }
    placeLower(blockTop - descriptionHeight, boardWidth);

    exit_ = pictures::button("btn_exit.png");
    if (exit_) {
        exit_->setPosition(Vec2(boardWidth - 10, boardHeight - 10));
        exit_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) exitPressed();
        });
        board_->addChild(exit_, 3, kNameExit);
        exit_->setTag(kTagExit);
    }

    observe(NotificationNames::kGetTopRankingMap, [this](const Value& reply) { onRanking(reply); });
    observe(NotificationNames::kGetFriendList, [this](const Value& ids) {
        if (!ids.asArray().empty()) askForRanking(ids);
    });

    popIn(board_.get(), kPop);
    // The pop-in's length: the schedule, like the action, runs only once the dialog is on stage.
    scheduleOnce([this](float) { afterPopIn(); }, kPop.growSeconds + kPop.settleSeconds,
                 kKeyAskRanking);
    return true;
}

float InformationLayer::placeLower(float top, float boardWidth) {
    const float x = boardWidth / 2;
    float y = top - kPlayGap;
    if (play_) {
        play_->setTitleNode(pictures::sprite("sp_play.png"));
        play_->setAnchorPoint(Vec2(0.5f, 1));
        play_->setPosition(Vec2(x, y));
        play_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) playPressed();
        });
        board_->addChild(play_, 3, kNamePlay);
        play_->setTag(kTagPlay);
        y -= heightOf(play_.get());
    }
    y -= kLineGap;
    if (line_) {
        line_->setAnchorPoint(Vec2(0.5f, 1));
        line_->setPosition(Vec2(x, y));
        board_->addChild(line_, 1);
        y -= heightOf(line_.get());
    }
    y -= kHeadingGap;
    if (heading_) {
        heading_->setAnchorPoint(Vec2(0.5f, 1));
        heading_->setPosition(Vec2(x, y));
        board_->addChild(heading_, 1);
        y -= heightOf(heading_.get());
    }
    y -= kHeadingGap;
    if (scoreBoard_) {
        scoreBoard_->setAnchorPoint(Vec2(0.5f, 1));
        scoreBoard_->setPosition(Vec2(x, y));
        board_->addChild(scoreBoard_, 1);
        y -= heightOf(scoreBoard_.get());
        fillScoreBoard(scoreBoard_.get());
    }
    return y;
}

void InformationLayer::fillScoreBoard(Sprite* scoreBoard) {
    const Size s = scoreBoard->getContentSize();
    const float middle = kOwnColumnWidth / 2;
    UserManager* user = UserManager::getInstance();
    const UserDataModel* record = user->getUserDataModel();

    float y = 0.95f * s.height;
    if (auto frame = avatarFrame(record->getAvatar())) {
        frame->setAnchorPoint(Vec2(0.5f, 1));
        frame->setPosition(Vec2(middle, y));
        scoreBoard->addChild(frame, 1);
        y -= heightOf(frame.get());
    }
    const std::string name = user->getIsLogin() ? GameUtils::truncateStringByLength(
                                                      record->getDisplayName(), kOwnNameLength)
                                                : std::string("Me");
    ownName_ = label(name, kNameFont, 42, kBrown);
    if (ownName_) {
        ownName_->setAnchorPoint(Vec2(0.5f, 1));
        ownName_->setPosition(Vec2(middle, y));
        // Forty characters are far wider than the column: a long name is drawn smaller.
        fitWidth(ownName_.get(), kOwnColumnWidth - 10);
        scoreBoard->addChild(ownName_, 2);
        y -= ownName_->getBoundingBox().size.height;
    }
    const PuzzleModeData* best = record->getCampaignModeByID(level_);
    ownScore_ = scoreLabel(GameUtils::formatThousandSeparator(best ? best->getScore() : 0));
    if (ownScore_) {
        ownScore_->setAnchorPoint(Vec2(0.5f, 1));
        ownScore_->setPosition(Vec2(middle, y));
        scoreBoard->addChild(ownScore_, 2);
    }

    invite_ = ImageButton::create("btn_invitefriends_normal.png", "btn_invitefriends_selected.png",
                                  "", pictures::sourceOf("btn_invitefriends_normal.png"));
    if (invite_) {
        // In the strip under the table.
        invite_->setPosition(Vec2(s.width / 2, 0.15f * s.height));
        invite_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) invitePressed();
        });
        scoreBoard->addChild(invite_, 3, kNameInvite);
        invite_->setTag(kTagInvite);
    }

    // Three cells across the whole board's width; the table shows what is right of the
    // player's own entry and scrolls. The cells fill the table's height (200 at least), so the
    // friends' frames line up with the player's own and their scores are not cut off.
    const float tableHeight = 0.7f * s.height;
    cellSize_ = Size((s.width - 10 - 10) / 3, std::max(kCellHeight, tableHeight));
    table_ = TableView::create(this, Size(s.width - 5 - kOwnColumnWidth, tableHeight));
    table_->setDirection(ScrollViewDirection::Horizontal);
    table_->setDelegate(this);
    table_->setPosition(Vec2(kOwnColumnWidth, 0.3f * s.height));
    scoreBoard->addChild(table_, 2);
}

void InformationLayer::setRankingData(const Value& entries) {
    ranking_ = entries.asArray();
    // Reloaded for an empty list too, so no cell of an earlier list stays behind.
    if (table_) table_->reloadData();
}

RefPtr<TableViewCell> InformationLayer::tableCellAtIndex(TableView* table, size_t idx) {
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
        buildCell(cell.get());
    }
    cell->setName(kCellNamePrefix + std::to_string(idx));
    // A reused cell may have shown any other entry: every part is set for this one.
    const Value entry = idx < ranking_.size() ? ranking_[idx] : Value();
    Node* box = cell->getChildByTag(kTagCellBox);
    if (!box) return cell;
    float below = 0.95f * cellSize_.height;
    if (Node* frame = box->getChildByTag(kTagCellFrame)) {
        below = frame->getBoundingBox().getMinY();
        auto* avatar = dynamic_cast<ImageHelper*>(frame->getChildByTag(kTagCellAvatar));
        const std::string url = entry["image"].asString();
        if (avatar && avatar->getImageUrl() != url) avatar->setImageUrl(url);
    }
    if (Node* badge = box->getChildByTag(kTagCellBadge)) {
        if (auto* rank = dynamic_cast<Label*>(badge->getChildByName("rank"))) {
            char text[24];
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(idx + 1));
            rank->setString(text);
        }
    }
    if (auto* name = dynamic_cast<Label*>(box->getChildByTag(kTagCellName))) {
        name->setString(
            GameUtils::truncateStringByLength(entry["name"].asString(), kFriendNameLength));
        name->setPositionY(below);
        fitWidth(name, cellSize_.width - 10);
        below -= name->getBoundingBox().size.height;
    }
    if (auto* score = dynamic_cast<Label*>(box->getChildByTag(kTagCellScore))) {
        score->setString(GameUtils::formatThousandSeparator(entry["score"].asInt()));
        score->setPositionY(below);
    }
    return cell;
}

void InformationLayer::buildCell(TableViewCell* cell) {
    const float middle = cellSize_.width / 2;
    auto box = Node::create();
    box->setContentSize(cellSize_);
    cell->addChild(box, 0, kTagCellBox);
    if (auto frame = avatarFrame("")) {
        frame->setAnchorPoint(Vec2(0.5f, 1));
        frame->setPosition(Vec2(middle, 0.95f * cellSize_.height));
        box->addChild(frame, 1, kTagCellFrame);
        const Rect f = frame->getBoundingBox();
        if (auto badge = pictures::sprite("sp_num_ranking.png")) {
            // On the frame's corner, but lowered as far as it takes to stay inside the cell:
            // the table cuts off whatever sticks out of it.
            const float half = badge->getContentSize().height / 2;
            badge->setPosition(Vec2(f.getMinX(), std::min(f.getMaxY(), cellSize_.height - half)));
            box->addChild(badge, 2, kTagCellBadge);
            if (auto rank = label("", "Charcuterie_Block_Bold.ttf", 36, kBrown)) {
                const Size b = badge->getContentSize();
                rank->setPosition(Vec2(b.width / 2, b.height / 2));
                badge->addChild(rank, 1, "rank");
            }
        }
    }
    if (auto name = Label::createWithTTF("", kNameFont, 42)) {
        name->enableOutline(kBrown, 3);
        name->setAnchorPoint(Vec2(0.5f, 1));
        name->setPositionX(middle);
        box->addChild(name, 2, kTagCellName);
    }
    if (auto score = scoreLabel("")) {
        score->setAnchorPoint(Vec2(0.5f, 1));
        score->setPositionX(middle);
        box->addChild(score, 2, kTagCellScore);
    }
}

void InformationLayer::afterPopIn() {
    if (isClosing()) return;
    UserManager* user = UserManager::getInstance();
    if (user->getFriendIds().isNull()) {
        // Its answer asks for the ranking; a guest sends nothing and keeps an empty list.
        user->getFacebookFriend();
    } else {
        askForRanking(user->getFriendIds());
    }
}

void InformationLayer::askForRanking(const Value& friendIds) {
    // The list may arrive during the pop-in, and the platform may report it again later.
    if (rankingAsked_ || isClosing()) return;
    rankingAsked_ = true;
    UserManager::getInstance()->getTopRankingInCampaignMode(level_, friendIds, 1, 0);
}

void InformationLayer::onRanking(const Value& reply) {
    const Value& data = reply["data"];
    if (data.asArray().empty()) return;
    const Value& level = reply["level"];
    if (!level.isNumber() || level.asInt() != level_) return;
    setRankingData(data);
}

void InformationLayer::playPressed() {
    if (isClosing()) return;
    playClickSound();
    if (delegate_) delegate_->informationLayerDidOKClick(this);
}

void InformationLayer::exitPressed() {
    if (isClosing()) return;
    playClickSound();
    close([this] {
        if (delegate_) delegate_->informationLayerDidExit(this);
    });
}

void InformationLayer::invitePressed() {
    if (isClosing()) return;
    playClickSound();
    const bool loggedIn = UserManager::getInstance()->getIsLogin();
    ScreenRoutes::openDialog(loggedIn ? DialogRoute::InviteFriend : DialogRoute::Connect, this,
                             kZOrder);
}

void InformationLayer::reloadMap() {
    // Behind the curtain, so the map is made again with the logged-in player's progress.
    RoundExit::leaveTo(this, SceneRoute::CampaignMap, -1, kGameModeCampaign, model_.get());
}
