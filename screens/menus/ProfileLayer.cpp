/*
 * Shows the player's name, avatar, level, lives, gems, achievements and friend count on a board
 * whose height is fitted to its content. init makes the labels and pictures first, adds up their
 * heights, sizes the board and then lets placeContent stack them from the top down. After that,
 * notifications drive showLives, showCountdown and showFriends, which rewrite single labels in
 * place; the level, gem and achievement lines keep the values read at opening. The sum in init and
 * the steps in placeContent use the same gaps and must be changed together.
 */
#include "screens/menus/ProfileLayer.h"

#include <algorithm>
#include <cstdio>

#include "data/ModelManager.h"
#include "data/NotificationNames.h"
#include "engine/scene/Director.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 150);
constexpr Color4B kBrown(81, 23, 0, 255);
constexpr ModalLayer::PopTimings kPop{0.01f, 0.1f, 0.05f};
constexpr const char* kBoardPicture = "bg_popup.png";
constexpr const char* kLineFont = "Charcuterie_Block.ttf";
constexpr float kLineSize = 50;
// The gaps of the column, top down.
constexpr float kNameGap = 10, kSeparatorGap = 25, kFirstLineGap = 70, kLineGap = 10;
constexpr float kInviteGap = 30;
// Room left under the invite button, so it never sits on the paper's edge.
constexpr float kBottomMargin = 40;
// The avatar frame's top, as a part of the paper's height.
constexpr float kFrameTop = 0.91f;
constexpr float kNextLifeGap = 50;

// The text is cut at 127 characters plus the terminator, so only short lines belong here. The
// arguments must match the pattern's types, as with printf.
std::string format(const char* pattern, auto... args) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Anchored at the top left, so a line's position is its upper left corner and the next line starts
// one height plus a gap lower. Null when the label cannot be made; the callers allow for that.
RefPtr<Label> lineLabel(const std::string& text) {
    auto label = Label::createWithTTF(text, kLineFont, kLineSize);
    if (!label) return nullptr;
    label->setTextColor(kBrown);
    label->setAnchorPoint(Vec2(0, 1));
    return label;
}

// A missing node counts as height 0, so the column can be summed without testing each part.
float heightOf(const Node* node) {
    return node ? node->getContentSize().height : 0;
}

// The finished achievements, rewards taken or not, over every achievement there is.
std::string achievementText() {
    const auto& models = ModelManager::getInstance()->getAchievements();
    const UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    int finished = 0;
    for (const auto& model : models) {
        // An achievement without progress data counts as unfinished but stays in the total: of
        // three, one completed, one with its reward taken and one without data give 2/3.
        const AchievementModelData* progress = record->getAchievementDataByID(model->getID());
        if (progress && (progress->getFinish() == kFinishCompleted ||
                         progress->getFinish() == kFinishRewardTaken)) {
            ++finished;
        }
    }
    return format("- Achievement: %d/%zd", finished, models.size());
}
}  // namespace

RefPtr<ProfileLayer> ProfileLayer::create() {
    auto layer = makeRef<ProfileLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

ProfileLayer::ProfileLayer() : ModalLayer("ProfileLayer", kDim) {
    closesOnBack([this] { exitPressed(); });
}

std::string ProfileLayer::lifeText(int lives) {
    // At or above kFullLives the total is left out, so a surplus never reads as more than the full
    // number. If kFullLives were 5, 3 lives would give "3/5" and 7 would give just "7".
    return lives >= kFullLives ? format("- Life: %d", lives)
                               : format("- Life: %d/%d", lives, kFullLives);
}

std::string ProfileLayer::nextLifeText(int elapsed) {
    // A counter past the hour is about to give its life: never a negative time.
    const int left = std::max(0, 3600 - elapsed);
    return format("(Next life: %02d:%02d)", left / 60, left % 60);
}

bool ProfileLayer::init() {
    board_ = pictures::panel(kBoardPicture);
    // Only the board is required. The other pictures and the labels may be missing, and each is
    // tested before use.
    if (!board_) {
        std::fprintf(stderr, "tarnwick: the profile picture %s is missing\n", kBoardPicture);
        return false;
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    UserManager* user = UserManager::getInstance();
    const UserDataModel* record = user->getUserDataModel();
    const float boardWidth = board_->getContentSize().width;
    const float paperWidth = 0.93f * boardWidth;

    // Everything is made first and measured, so the board can be as tall as its column.
    auto frame = pictures::sprite("sp_avatar.png");
    name_ = Label::createWithTTF(record->getDisplayName(), "SFUDINENGALT.TTF", 66, Size(0, 0),
                                 TextHAlignment::Center);
    if (name_) {
        name_->enableOutline(kBrown, 3);
        // The width limit has to be set before the height is measured below, because a name that
        // wraps makes the column taller.
        name_->setMaxLineWidth(0.8f * paperWidth);
        name_->setAnchorPoint(Vec2(0.5f, 1));
    }
    auto line = pictures::sprite("sp_line_shop.png");
    level_ = lineLabel(format("- Level: %d", record->userDataGetMaxLevelInCampaignMode()));
    life_ = lineLabel(lifeText(user->getCurrentLife()));
    // Left out of the column's height because it stands beside the life line. The text is a
    // placeholder until the first countdown notice.
    nextLife_ = lineLabel("Next life");
    gem_ = lineLabel(format("- Gem: %d", user->getCurrentGem()));
    achievement_ = lineLabel(achievementText());
    // Shows 0 until the friend list is known; showFriends then replaces the text.
    friends_ = lineLabel(format("- Friend play game: %d  ", 0));
    invite_ = ImageButton::create("btn_invitefriends_normal.png", "btn_invitefriends_selected.png",
                                  "", pictures::sourceOf("btn_invitefriends_normal.png"));

    float column = heightOf(frame.get()) + kNameGap + heightOf(name_.get()) + kSeparatorGap +
                   heightOf(line.get()) + kFirstLineGap + kInviteGap + heightOf(invite_.get());
    for (const auto& l : {level_, life_, gem_, achievement_, friends_}) {
        column += heightOf(l.get()) + kLineGap;
    }
    // Takes back the gap counted after the last line, since five lines have only four gaps between
    // them.
    column -= kLineGap;
    // The column starts at kFrameTop of the paper and must end kBottomMargin above its lower edge.
    // A column of 870 gives (870 + 40) / 0.91 = 1000: it runs from 910 down to 40.
    const float paperHeight = (column + kBottomMargin) / kFrameTop;
    const float boardHeight = paperHeight + 100;
    board_->setPreferredSize(Size(boardWidth, boardHeight));
    board_->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(board_);

    RefPtr<Node> paper = pictures::panel("sp_papersmall.png");
    // A plain node stands in for a missing paper picture, so the content keeps its parent and its
    // coordinates. The anchor is then set explicitly, so both kinds are centred alike.
    if (!paper) paper = Node::create();
    paper->setAnchorPoint(Vec2(0.5f, 0.5f));
    paper->setContentSize(Size(paperWidth, paperHeight));
    paper->setPosition(Vec2(boardWidth / 2, 0.48f * boardHeight));
    board_->addChild(paper, 1);
    placeContent(paper.get(), frame.get(), line.get());

    if (auto ribbon = pictures::sprite("sp_over_title.png")) {
        ribbon->setPosition(Vec2(boardWidth / 2, boardHeight));
        board_->addChild(ribbon, 2);
        if (auto title = pictures::sprite("sp_titleprofile.png")) {
            const Size r = ribbon->getContentSize();
            title->setPosition(Vec2(r.width / 2, r.height / 2));
            ribbon->addChild(title);
        }
    }
    exit_ = pictures::button("btn_exit.png");
    if (exit_) {
        exit_->setPosition(Vec2(boardWidth - 10, boardHeight - 10));
        exit_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) exitPressed();
        });
        board_->addChild(exit_, 3, kNameExit);
        exit_->setTag(kTagExit);
    }

    observe(NotificationNames::kUpdateTimerCountdown,
            [this](const Value& value) { showCountdown(value); });
    observe(NotificationNames::kChangeUserLife, [this](const Value&) { showLives(); });
    // Observed before the list is requested below, so a prompt answer is not missed. The notice is
    // only tested for being empty; the count itself comes from the user manager. An empty notice
    // leaves the line as it was.
    observe(NotificationNames::kGetFriendList, [this](const Value& ids) {
        if (!ids.asArray().empty()) showFriends();
    });
    // Null means the list has not been fetched yet. An empty list is a known answer: it shows 0
    // and sends no new request.
    if (!user->getFriendIds().isNull()) {
        showFriends();
    } else {
        user->getFacebookFriend();
    }

    popIn(board_.get(), kPop);
    return true;
}

// y is the upper edge of the next part and moves down by each height and gap. The gaps are taken
// even where a part is missing, just as init counted them.
void ProfileLayer::placeContent(Node* paper, Node* frame, Node* line) {
    const Size p = paper->getContentSize();
    float y = kFrameTop * p.height;
    if (frame) {
        frame->setAnchorPoint(Vec2(0.5f, 1));
        frame->setPosition(Vec2(p.width / 2, y));
        paper->addChild(frame, 1);
        const Size f = frame->getContentSize();
        avatar_ = ImageHelper::create();
        // The target height is set before the address, so it is already known whenever the picture
        // arrives. The avatar hangs on the frame and is not made without it.
        avatar_->setScaleAfterLoad(0.9f * f.height, true);
        avatar_->setImageUrl(UserManager::getInstance()->getUserDataModel()->getAvatar());
        avatar_->setPosition(Vec2(f.width / 2, f.height / 2));
        // Under the frame, which rings it.
        frame->addChild(avatar_, -1);
        y -= f.height;
    }
    y -= kNameGap;
    if (name_) {
        name_->setPosition(Vec2(p.width / 2, y));
        paper->addChild(name_, 2);
        y -= heightOf(name_.get());
    }
    y -= kSeparatorGap;
    if (line) {
        line->setAnchorPoint(Vec2(0.5f, 1));
        line->setPosition(Vec2(p.width / 2, y));
        paper->addChild(line, 1);
        y -= heightOf(line);
    }
    y -= kFirstLineGap;
    const float left = 0.05f * p.width;
    bool first = true;
    for (const auto& l : {level_, life_, gem_, achievement_, friends_}) {
        // A missing line takes neither height nor gap here, though init counted its gap; the
        // difference is left as spare room at the bottom.
        if (!l) continue;
        if (!first) y -= kLineGap;
        first = false;
        l->setPosition(Vec2(left, y));
        paper->addChild(l, 2);
        y -= heightOf(l.get());
    }
    // Must follow the loop, because showLives places this label from the life line's final
    // position. Without a life line it is not added at all.
    if (nextLife_ && life_) {
        paper->addChild(nextLife_, 2);
        showLives();
    }
    if (invite_) {
        invite_->setAnchorPoint(Vec2(0.5f, 1));
        invite_->setPosition(Vec2(p.width / 2, y - kInviteGap));
        invite_->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) invitePressed();
        });
        paper->addChild(invite_, 3, kNameInvite);
        invite_->setTag(kTagInvite);
    }
}

void ProfileLayer::showLives() {
    if (!life_) return;
    life_->setString(lifeText(UserManager::getInstance()->getCurrentLife()));
    // The line's width changes with its form, and the next-life label keeps its distance.
    if (nextLife_) {
        // Measured after the new text is set, so the box has the new width. A line ending at x =
        // 300 puts the label at 350, with their tops level.
        const Rect box = life_->getBoundingBox();
        nextLife_->setPosition(Vec2(box.getMaxX() + kNextLifeGap, box.getMaxY()));
    }
}

void ProfileLayer::showCountdown(const Value& value) {
    if (!nextLife_) return;
    // No value, or lives full (the notice then carries -100).
    if (value.isNull() || value.asInt() < 1) {
        nextLife_->setVisible(false);
        return;
    }
    nextLife_->setString(nextLifeText(value.asInt()));
    nextLife_->setVisible(true);
}

void ProfileLayer::showFriends() {
    if (!friends_) return;
    friends_->setString(format("- Friend play game: %zd",
                               UserManager::getInstance()->getFriendIds().asArray().size()));
}

void ProfileLayer::exitPressed() {
    // The exit button and the back key both end here; once the pop-out has begun, a second press
    // does nothing.
    if (isClosing()) return;
    playClickSound();
    close([this] {
        if (delegate_) delegate_->profileLayerLayerDidExit(this);
    });
}

void ProfileLayer::invitePressed() {
    // No invite dialog is opened while the profile is popping out. Otherwise the profile stays
    // open, as nothing here closes it.
    if (isClosing()) return;
    playClickSound();
    ScreenRoutes::openDialog(DialogRoute::InviteFriend, this, kZOrder);
}
