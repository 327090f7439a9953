/*
 * Builds the achievements dialog and pays out the rewards taken in it. The frame, paper and table
 * are laid out once; arrangeData has to fill orderedAchievements_ before a reload of the table,
 * because the row count and the cells both come from that list. A cell is drawn from the
 * achievement and the player's progress entry, whose finish state picks the counter, the button or
 * the finished mark. A press on a row's button checks the record again, pays, marks the reward
 * taken, then orders and reloads the list. Apart from the frame, a picture or font that cannot be
 * loaded just leaves its piece out.
 */
#include "screens/progression/AchievementLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/AchievementModelData.h"
#include "data/ModelManager.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "online/Tracking.h"
#include "online/UserManager.h"
#include "widgets/LayoutFit.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
// Handed to ModalLayer as its colour: black at alpha 150 of 255, about 59 percent opaque.
constexpr Color4B kDim(0, 0, 0, 150);
constexpr Color4B kBrown(81, 23, 0, 255);
// How much of a button still shows while it cannot be pressed.
constexpr uint8_t kDimmedOpacity = 128;
constexpr const char* kFramePicture = "bg_popup.png";
constexpr const char* kNumberFont = "Charcuterie_Block_Bold.ttf";
constexpr const char* kTextFont = "Charcuterie_Flared.ttf";

// Null when the font cannot be loaded, so callers test the result. The outline has the same brown
// as the text and so thickens the letters; 0 leaves it off.
RefPtr<Label> label(const std::string& text, const char* font, float size, int outline) {
    auto l = Label::createWithTTF(text, font, size);
    if (!l) return nullptr;
    l->setTextColor(kBrown);
    if (outline > 0) l->enableOutline(kBrown, outline);
    return l;
}

// A button keeps its pictures in a child of its own, so the fade has to reach every level.
void dim(Node* node, uint8_t opacity) {
    // With cascading on, a parent's opacity is multiplied into its children. The children are
    // therefore set to 255 and the top node alone carries the fade: 128 on two levels would draw
    // the lower one at about 64.
    node->setCascadeOpacityEnabled(true);
    for (const auto& child : node->getChildren()) dim(child.get(), 255);
    node->setOpacity(opacity);
}

// Scales both directions alike, judged by height: a node 200 high that should be 90 gets scale
// 0.45. A node without height keeps its scale, which avoids a division by zero.
void scaleToHeight(Node* node, float height) {
    const float h = node->getContentSize().height;
    if (h > 0) node->setScale(height / h);
}

// An item reward of kind 3 gives "gem3.png". Any type other than the two named gives an empty
// name, on which addReward leaves out both picture and amount.
std::string rewardPicture(const RewardModel& reward) {
    switch (reward.getType()) {
        case RewardModel::kRewardGem:
            return "sp_gem_shop.png";
        case RewardModel::kRewardItem:
            return "gem" + std::to_string(reward.getRewardKind()) + ".png";
        default:
            return "";
    }
}

// The one place that decides what a missing entry means. Ordering, drawing and paying all ask
// here, so an achievement without an entry is listed as in progress and cannot be paid.
int32_t finishOf(const AchievementModelData* progress) {
    return progress ? progress->getFinish() : kFinishInProgress;
}
}  // namespace

RefPtr<AchievementLayer> AchievementLayer::create() {
    auto layer = makeRef<AchievementLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

AchievementLayer::AchievementLayer() : ModalLayer("AchievementLayer", kDim) {
    // Back takes the same way out as the exit button, so the closing guard, the click sound and
    // the delegate call hold for both.
    closesOnBack([this] { onClickExit(); });
}

bool AchievementLayer::init() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    // Tested before anything is tracked or added: the layout below is measured from the frame, and
    // create returns null without it.
    frame_ = pictures::panel(kFramePicture);
    if (!frame_) {
        std::fprintf(stderr, "tarnwick: the achievements picture %s is missing\n", kFramePicture);
        return false;
    }
    Tracking::trackScreenName("AchievementLayer");

    if (auto backdrop = pictures::panel("bg_home.png")) {
        backdrop->setPreferredSize(visible);
        backdrop->setPosition(Vec2(w / 2, h / 2));
        addChild(backdrop, 0);
    }

    // The width stays that of the picture; only the height follows the screen. The size is read
    // again after this change, because the children are placed in the frame's own coordinates.
    frame_->setPreferredSize(Size(frame_->getContentSize().width, 0.8f * h));
    frame_->setPosition(Vec2(0.5f * w, 0.48f * h));
    addChild(frame_, 1);
    const Size f = frame_->getContentSize();
    if (auto plate = pictures::sprite("sp_over_title.png")) {
        plate->setPosition(Vec2(f.width / 2, f.height));
        frame_->addChild(plate, 3);
        if (auto title = pictures::sprite("sp_achievements.png")) {
            const Size s = plate->getContentSize();
            title->setPosition(Vec2(s.width / 2, s.height / 2));
            plate->addChild(title);
        }
    }

    const Size p(0.93f * f.width, 0.9f * f.height);
    auto paperPicture = pictures::panel("sp_paper.png");
    // A plain node stands in for a missing paper picture, so the table still has a parent of the
    // same size and place.
    RefPtr<Node> paper = paperPicture ? RefPtr<Node>(paperPicture) : Node::create();
    // Anchored at its top edge, the paper hangs down from 94 percent of the frame. In a frame 1000
    // high it is 900 high and spans 40 to 940.
    paper->setAnchorPoint(Vec2(0.5f, 1));
    paper->setContentSize(p);
    paper->setPosition(Vec2(f.width / 2, 0.94f * f.height));
    frame_->addChild(paper, 1);

    // Set before the table exists, since the table asks this layer for the cell size. The 10 taken
    // off the width leaves 5 on each side, matching the table's x of 5.
    cellSize_ = Size(p.width - 10, kCellHeight);
    table_ = TableView::create(this, Size(p.width - 10, 0.9f * p.height));
    table_->setDirection(ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    // The lift off the paper's bottom follows its width, as the frame art was laid out.
    table_->setPosition(Vec2(5, 0.06f * p.width));
    paper->addChild(table_, 2);

    arrangeData();
    table_->reloadData();

    if (auto exit = pictures::button("btn_exit.png")) {
        exit->setPosition(Vec2(f.width - 10, f.height - 10));
        exit->setTag(kTagExit);
        exit->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickExit();
        });
        frame_->addChild(exit, 3, "btn_exit");
    }
    return true;
}

// Goes through the stored list once for each finish state instead of sorting, which is what keeps
// file order inside a group. If entries 1, 2 and 3 are taken, completed and in progress, the
// result is 2, 3, 1. An entry with some other finish value matches no pass and is not listed.
void AchievementLayer::arrangeData() {
    orderedAchievements_.clear();
    const auto& all = ModelManager::getInstance()->getAchievements();
    const UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    // Rewards waiting, then in progress (no entry counts as 0), then taken.
    for (int32_t wanted : {kFinishCompleted, kFinishInProgress, kFinishRewardTaken}) {
        for (const auto& achievement : all) {
            if (finishOf(record->getAchievementDataByID(achievement->getID())) == wanted) {
                orderedAchievements_.push_back(achievement);
            }
        }
    }
}

RefPtr<TableViewCell> AchievementLayer::tableCellAtIndex(TableView* table, size_t idx) {
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell may have shown a row in another state: it is built again for this one.
    cell->removeAllChildren();
    cell->setName("achievement_" + std::to_string(idx));
    // An index past the end gets an empty cell instead of a read beyond the vector.
    if (idx >= orderedAchievements_.size()) return cell;
    const AchievementModel& achievement = *orderedAchievements_[idx];
    const AchievementModelData* progress =
        UserManager::getInstance()->getUserDataModel()->getAchievementDataByID(achievement.getID());
    fillCell(cell.get(), achievement, progress, idx + 1 == orderedAchievements_.size());
    return cell;
}

// Works from left to right: board, icon and counter, then the words, then the finished mark or the
// reward with its button. textLeft and below carry the space already used on to the next piece.
void AchievementLayer::fillCell(Node* cell, const AchievementModel& achievement,
                                const AchievementModelData* progress, bool last) {
    const float cw = cellSize_.width, ch = cellSize_.height;
    const int32_t finish = finishOf(progress);

    // Where the words start if the board picture is missing; with a board they start 20 to the
    // right of it.
    float textLeft = 50;
    if (auto board = pictures::sprite("sp_item_board.png")) {
        const Size b = board->getContentSize();
        board->setPosition(Vec2(50 + b.width / 2, 0.55f * ch));
        cell->addChild(board, 1);
        if (auto icon = pictures::sprite(achievement.getImage())) {
            scaleToHeight(icon.get(), 0.9f * b.height);
            icon->setPosition(Vec2(b.width / 2, b.height / 2));
            board->addChild(icon);
        }
        const Rect box = board->getBoundingBox();
        textLeft = box.getMaxX() + 20;

        char text[32];
        // A status of 3 with a target of 10 reads "3/10"; without an entry the first number is 0.
        std::snprintf(text, sizeof text, "%d/%d", progress ? progress->getStatus() : 0,
                      achievement.getTargetData()->getTargetValue());
        if (auto count = label(text, kNumberFont, 40, 3)) {
            count->setAnchorPoint(Vec2(0, 1));
            count->setPosition(Vec2(box.getMinX(), box.getMinY() - 5));
            // In the other two states the counter is still a child of the cell, only hidden.
            count->setVisible(finish == kFinishInProgress);
            cell->addChild(count, 2, "progress");
        }
    }

    // The words stay left of the reward and inside the row: long ones are drawn smaller
    // rather than under the reward or over the next row.
    float room = cw / 2;
    const char* right = finish == kFinishRewardTaken ? "sp_finish.png" : "sp_round_gem.png";
    // The probe is only measured, never added. With a row 900 wide, words starting at 250 and a
    // picture 200 wide, 846 - 200 - 20 - 250 leaves 376, which is under the half row of 450 and so
    // becomes the room. It does not go below 100.
    if (auto probe = pictures::sprite(right)) {
        room = std::max(100.0f,
                        std::min(room, 0.94f * cw - probe->getContentSize().width - 20 - textLeft));
    }
    // Top edge of the next block of words, measured from the row's bottom: 247 in a row of 260.
    float below = 0.95f * ch;
    if (auto name = label(achievement.getName(), kTextFont, 50, 2)) {
        name->setAnchorPoint(Vec2(0, 1));
        name->setPosition(Vec2(textLeft, below));
        layout::shrinkToFit(name.get(), Size(room, 0.3f * ch));
        cell->addChild(name, 2, "name");
        // Read after the shrink, so the description starts under the name as it is really drawn.
        below = name->getBoundingBox().getMinY();
    }
    if (auto text = label(achievement.getDescription(), kTextFont, 39, 0)) {
        // Lines a little longer than the room, then the block drawn smaller to fit it.
        text->setMaxLineWidth(room / 0.75f);
        text->setAnchorPoint(Vec2(0, 1));
        text->setPosition(Vec2(textLeft, below));
        // The height runs from the name's lower edge down to 13 above the row's bottom (0.05 of
        // 260). With a room of 300 the lines wrap at 400, so a full line needs a scale of 0.75.
        layout::shrinkToFit(text.get(), Size(room, below - 0.05f * ch));
        cell->addChild(text, 2, "description");
    }

    if (finish == kFinishRewardTaken) {
        if (auto done = pictures::sprite("sp_finish.png")) {
            done->setAnchorPoint(Vec2(1, 0.5f));
            done->setPosition(Vec2(0.94f * cw, ch / 2));
            cell->addChild(done, 2, "sp_finish");
        }
    } else {
        addReward(cell, achievement, finish == kFinishCompleted);
    }

    if (!last) {
        if (auto line = pictures::sprite("sp_line_shop.png")) {
            line->setPosition(Vec2(cw / 2, 0));
            cell->addChild(line, 1, "sp_line_shop");
        }
    }
}

void AchievementLayer::addReward(Node* cell, const AchievementModel& achievement, bool waiting) {
    const float cw = cellSize_.width, ch = cellSize_.height;
    // Shared by two pieces: the bubble has its lower right corner here and the button its upper
    // right one, so they meet at half the row's height.
    const Vec2 corner(0.94f * cw, ch / 2);
    const RewardModel& reward = *achievement.getRewardData();

    if (auto bubble = pictures::sprite("sp_round_gem.png")) {
        bubble->setAnchorPoint(Vec2(1, 0));
        bubble->setPosition(corner);
        cell->addChild(bubble, 2);
        const Size s = bubble->getContentSize();
        const std::string pictureName = rewardPicture(reward);
        // A reward of a kind the game does not know gives nothing, so it shows nothing.
        if (!pictureName.empty()) {
            // Right edge for the amount when the picture is missing; otherwise it moves to the
            // picture's left edge.
            float left = s.width - 5;
            if (auto picture = pictures::sprite(pictureName)) {
                scaleToHeight(picture.get(), 0.9f * s.height);
                picture->setAnchorPoint(Vec2(1, 0.5f));
                picture->setPosition(Vec2(s.width - 5, s.height / 2));
                bubble->addChild(picture, 1);
                left = picture->getBoundingBox().getMinX();
            }
            if (auto amount = label(std::to_string(reward.getRewardValue()), kTextFont, 50, 3)) {
                // Light on the dark bubble, as the shop's prices: brown would not read there.
                amount->setTextColor(Color4B(255, 241, 90, 255));
                amount->setAnchorPoint(Vec2(1, 0.5f));
                amount->setPosition(Vec2(left - 5, s.height / 2));
                bubble->addChild(amount, 2, "amount");
            }
        }
    }

    auto get = ImageButton::create("btn_get_on.png", "btn_get_off.png", "btn_get_off.png",
                                   pictures::sourceOf("btn_get_on.png"));
    if (get) {
        // The handler keeps the id, not the row index: rows change place when the list is ordered
        // again, and onClickItem looks up achievement and progress afresh.
        const int32_t id = achievement.getID();
        get->setAnchorPoint(Vec2(1, 1));
        get->setPosition(corner);
        get->setTag(id);
        get->addTouchEventListener([this, id](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) onClickItem(id);
        });
        cell->addChild(get, 3, "get_" + std::to_string(id));
        get->setEnabled(waiting);
        if (waiting) {
            if (auto badge = pictures::sprite("sp_warning.png")) {
                const Size g = get->getContentSize();
                badge->setPosition(Vec2(g.width, g.height));
                get->addChild(badge, 1, "sp_warning");
            }
        } else {
            dim(get.get(), kDimmedOpacity);
        }
    }

    if (waiting) {
        // At z-order 0 the highlight lies behind the row's other pieces, which use 1 to 3.
        if (auto bold = pictures::panel("sp_bold.png")) {
            bold->setPreferredSize(Size(0.9f * cw, 0.98f * ch));
            bold->setPosition(Vec2(cw / 2, ch / 2));
            cell->addChild(bold, 0, "sp_bold");
        }
    }
}

// The order of the steps matters: pay, mark as taken, arrange, reload. arrangeData has to see the
// new mark to move the row to the end, and the table has to be reloaded afterwards so that its
// cells match the new order.
void AchievementLayer::onClickItem(int32_t achievementId) {
    if (isClosing()) return;
    playClickSound();
    UserManager* user = UserManager::getInstance();
    const AchievementModelData* progress =
        user->getUserDataModel()->getAchievementDataByID(achievementId);
    // Only a waiting reward is taken, and only once.
    if (finishOf(progress) != kFinishCompleted) return;
    RefPtr<AchievementModel> achievement =
        ModelManager::getInstance()->getAchievementByID(achievementId);
    if (!achievement) return;
    // progress is not null here, since a missing entry counts as in progress and has already
    // returned. The status is written back unchanged below; only the finish state moves on.
    const int32_t status = progress->getStatus();
    const RewardModel& reward = *achievement->getRewardData();
    switch (reward.getType()) {
        case RewardModel::kRewardGem:
            user->increaseGem(reward.getRewardValue());
            break;
        case RewardModel::kRewardItem:
            user->userBuyItem(reward.getRewardKind(), reward.getRewardValue());
            break;
        default:
            // Leaves before the mark, so a reward of an unknown type pays nothing and stays
            // waiting.
            return;
    }
    user->userUpdateAchievement(achievementId, status, kFinishRewardTaken);
    arrangeData();
    user->pushUserDataToServer();
    table_->reloadData();
}

void AchievementLayer::onClickExit() {
    // Keeps a second press, or back during the closing, from playing the sound and closing again.
    if (isClosing()) return;
    playClickSound();
    close([this] {
        // delegate_ is read when this runs, not when close is called, so a delegate cleared in
        // between is not called.
        if (delegate_) delegate_->achievementLayerDidExit(this);
    });
}
