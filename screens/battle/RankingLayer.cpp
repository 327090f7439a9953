/*
 * Shows the rankings as a modal dialog: three mode tabs, a table of the best players and the
 * player's own row at the paper's foot. Choosing a mode runs one chain: setGameMode() fills the
 * own score and starts a network check, checkInternetDidChecked() hides the table and asks the
 * service, and a notification brings the rows that showRows() puts in the table. init() builds the
 * parts but asks for nothing, so whoever opens the dialog must call setGameMode() once. Battle
 * answers also carry the player's own points, while the other modes take the own score from the
 * stored best.
 */
#include "screens/battle/RankingLayer.h"

#include <algorithm>
#include <cstdio>

#include "board/DialogButton.h"
#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/storage/FileUtils.h"
#include "online/ImageHelper.h"
#include "online/NativeBridge.h"
#include "online/ServiceAnswer.h"
#include "online/Tracking.h"
#include "online/UserManager.h"
#include "widgets/LayoutFit.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {
// The colour handed to the modal base for its dimming, black at 150 of 255.
constexpr Color4B kDim(0, 0, 0, 150);
constexpr Color4B kBrown(81, 23, 0, 255);
constexpr Color4B kScoreColor(255, 241, 90, 255);
constexpr Color4B kBlack(0, 0, 0, 255);
constexpr const char* kFramePicture = "bg_popup.png";
constexpr const char* kAvatarFrame = "sp_avatar.png";
constexpr const char* kNameFont = "SFUDINENGALT.TTF";
constexpr const char* kNumberFont = "Charcuterie_Block_Bold.ttf";
constexpr const char* kErrorTitle = "Error!";
// The avatars stand right of the medals, with the words right of them.
constexpr float kAvatarX = RankingLayer::kMedalX + 160;
constexpr float kTextGap = 20;
// Room under the paper for the share button, and around the own row on the paper.
constexpr float kMargin = 20;

// Ties a tab's tag to its node name and its two pictures. The chosen state is worked out from the
// tag in setTabEnable(), not stored here.
struct TabLook {
    int tag;
    const char* name;
    const char* on;
    const char* off;
};
// The order here is the order on screen, left to right, as addTabs() places each tab by its index.
constexpr TabLook kTabs[] = {
    {RankingLayer::kTagSingle, "tab_single", "btn_single_on.png", "btn_single_off.png"},
    {RankingLayer::kTagBattle, "tab_battle", "btn_battle_on.png", "btn_battle_off.png"},
    // The third tab lists the endless mode's best, whatever its pictures are called.
    {RankingLayer::kTagEndless, "tab_endless", "btn_puzzle_on.png", "btn_puzzle_off.png"},
};

// The text is cut to kNameLength first and may still be drawn smaller by placeWords(). The label
// is null when the font cannot be loaded, and callers carry on without it.
RefPtr<Label> nameLabel(const std::string& name) {
    auto l = Label::createWithTTF(
        GameUtils::truncateStringByLength(name, RankingLayer::kNameLength), kNameFont, 62);
    if (l) l->setTextColor(kBrown);
    return l;
}

RefPtr<Label> scoreLabel(const std::string& text) {
    auto l = Label::createWithTTF(text, kNumberFont, 63);
    if (!l) return nullptr;
    l->setTextColor(kScoreColor);
    l->enableOutline(kBrown, 2);
    return l;
}

// The avatar frame with the picture of `url` under it, 90 % of the frame's height; null
// without the frame picture.
RefPtr<Sprite> avatarFrame(const std::string& url) {
    auto frame = pictures::sprite(kAvatarFrame);
    if (!frame) return nullptr;
    const Size f = frame->getContentSize();
    auto avatar = ImageHelper::create();
    avatar->setScaleAfterLoad(0.9f * f.height, true);
    avatar->setImageUrl(url);
    avatar->setPosition(Vec2(f.width / 2, f.height / 2));
    frame->addChild(avatar, -1, "avatar");
    return frame;
}

// The name over the score, from `left` to `right`, around the row's middle `y`.
void placeWords(Node* parent, const RefPtr<Label>& name, const RefPtr<Label>& score, float left,
                float right, float y, float rowHeight) {
    // A wide avatar on a narrow row could make right - left zero or negative. The floor of 1 keeps
    // the size given to shrinkToFit() positive.
    const float room = std::max(1.0f, right - left);
    if (name) {
        name->setAnchorPoint(Vec2(0, 0.5f));
        // In a row 100 high the name is centred 18 above the middle and the score 20 below it,
        // each held to a height of 40.
        name->setPosition(Vec2(left, y + 0.18f * rowHeight));
        // Twenty characters at this size are wider than most rows: a long name is drawn smaller.
        layout::shrinkToFit(name.get(), Size(room, 0.4f * rowHeight));
        parent->addChild(name, 2, "name");
    }
    if (score) {
        score->setAnchorPoint(Vec2(0, 0.5f));
        score->setPosition(Vec2(left, y - 0.2f * rowHeight));
        layout::shrinkToFit(score.get(), Size(room, 0.4f * rowHeight));
        parent->addChild(score, 2, "score");
    }
}

// The bounding box takes in position and scale, so this must be asked after the node is placed and
// shrunk. Without an avatar frame the words start from where its centre would have been.
float rightOf(const Node* node, float otherwise) {
    return node ? node->getBoundingBox().getMaxX() : otherwise;
}
}  // namespace

// Null when the frame picture is missing, the one failure init() reports. Callers must test the
// result before setting a delegate or a mode.
RefPtr<RankingLayer> RankingLayer::create() {
    auto layer = makeRef<RankingLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

// The back key takes the same way out as the close button, so the delegate hears of both.
RankingLayer::RankingLayer() : ModalLayer("RankingLayer", kDim) {
    closesOnBack([this] { closePressed(); });
}

// Drops the textures nothing uses any more, such as pictures that were loaded for this dialog
// alone.
RankingLayer::~RankingLayer() {
    TextureCache::getInstance()->removeUnusedTextures();
}

bool RankingLayer::init() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    frame_ = pictures::panel(kFramePicture);
    if (!frame_) {
        std::fprintf(stderr, "tarnwick: the rankings picture %s is missing\n", kFramePicture);
        return false;
    }
    Tracking::trackScreenName("RankingLayer");

    if (auto backdrop = pictures::panel("bg_home.png")) {
        backdrop->setPreferredSize(visible);
        backdrop->setPosition(Vec2(w / 2, h / 2));
        addChild(backdrop, 0);
    }
    // With a screen 1000 high the frame is 800 high and centred at 480, so it runs from 80 to 880.
    // The room above is needed by the title plate, which sits half over the top edge.
    frame_->setPreferredSize(Size(frame_->getContentSize().width, 0.8f * h));
    frame_->setPosition(Vec2(0.5f * w, 0.48f * h));
    addChild(frame_, 1);
    const Size f = frame_->getContentSize();

    float plateHalf = 0;
    if (auto plate = pictures::sprite("sp_over_title.png")) {
        plate->setPosition(Vec2(f.width / 2, f.height));
        frame_->addChild(plate, 3);
        const Size s = plate->getContentSize();
        plateHalf = s.height / 2;
        if (auto title = pictures::sprite("sp_titleranking.png")) {
            title->setPosition(Vec2(s.width / 2, s.height / 2));
            plate->addChild(title);
        }
    }

    // The distance from the frame's foot to the paper, 40 without a share button. A button 100
    // high is centred at 70, and the paper then begins at 140.
    float paperBottom = 2 * kMargin;
    if (auto share = DialogButton::add(frame_.get(), DialogButton::kShortFrame, "sp_share.png",
                                       kTagShare, [this] {
                                           if (!isClosing()) captureWithCallback();
                                       })) {
        const float sh = share->getContentSize().height;
        share->setPosition(Vec2(f.width / 2, kMargin + sh / 2));
        paperBottom = sh + 2 * kMargin;
    }

    // The chosen tab stands on the paper's top edge and must stay under the title plate.
    const float paperWidth = 0.93f * f.width;
    float tabHeight = 0;
    // Measures the tab picture with the same scaling rule addTabs() uses, because the paper's
    // height depends on the tabs before they exist. Change one formula and the other must follow.
    if (auto probe = pictures::sprite("tab_off.png")) {
        const Size t = probe->getContentSize();
        tabHeight = t.height * std::min(1.0f, (paperWidth / 3 - 10) / std::max(1.0f, t.width));
    }
    // The tabs stand at kTabChosenHeight of the paper's height. Dividing the room by that share
    // puts their feet exactly room above the paper's foot, and their tops 10 below the title
    // plate. The paper is never lower than three rows, which takes precedence over this fit on a
    // low frame.
    const float room = f.height - plateHalf - 10 - tabHeight - paperBottom;
    const Size p(paperWidth, std::max(3 * kCellHeight, room / kTabChosenHeight));
    auto paperPicture = pictures::panel("sp_paper.png");
    if (paperPicture) paperPicture->setPreferredSize(p);
    // Without the paper picture a plain node of the same size takes its place, so tabs, own row
    // and table can be laid out either way.
    paper_ = paperPicture ? RefPtr<Node>(paperPicture) : Node::create();
    paper_->setAnchorPoint(Vec2(0.5f, 0));
    paper_->setContentSize(p);
    paper_->setPosition(Vec2(f.width / 2, paperBottom));
    frame_->addChild(paper_, 1);

    // The paper must have its size and be in place by now: the tabs and the own row are added to
    // it, and setTabEnable() reads its height.
    addTabs(p.width);

    // The player's own row at the paper's foot, the separator over it, the table above.
    const float ownMiddle = kMargin + kCellHeight / 2;
    addOwnRow(ownMiddle);
    float tableBottom = ownMiddle + kCellHeight / 2 + kMargin / 2;
    if (auto line = pictures::sprite("sp_line_shop.png")) {
        line->setPosition(Vec2(p.width / 2, tableBottom));
        paper_->addChild(line, 1, "sp_line_shop");
        tableBottom += line->getContentSize().height / 2 + kMargin / 2;
    }
    // Set before the table is created, since the table asks this layer for its cells. A paper 905
    // wide gives cells 810 wide, with 47.5 left on each side.
    cellSize_ = Size((p.width - 5) * 0.9f, kCellHeight);
    // The feet of the tabs that are not chosen, the lowest ones, less a gap of 10. The table ends
    // here so that no row slides under a tab.
    const float tableTop = kTabChosenHeight * p.height - kTabDrop - 10;
    table_ = TableView::create(
        this, Size(cellSize_.width, std::max(kCellHeight, tableTop - tableBottom)));
    table_->setDirection(ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(TableViewFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setPosition(Vec2((p.width - cellSize_.width) / 2, tableBottom));
    paper_->addChild(table_, 2);
    table_->reloadData();

    if (auto close = pictures::button("btn_exit.png")) {
        close->setPosition(Vec2(f.width - 10, f.height - 10));
        close->setTag(kTagClose);
        close->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) closePressed();
        });
        frame_->addChild(close, 3, "btn_exit");
    }

    spinner_ = LoadingSpinner::create();
    if (spinner_) addChild(spinner_, LoadingSpinner::kZOrder);

    // Two notifications because the answers differ in shape: this one brings the rows themselves,
    // the battle one an object with the rows under "rank" and the player's points under "detail".
    observe(NotificationNames::kGetTopRanking, [this](const Value& rows) { onRanking(rows); });
    observe(NotificationNames::kGetTopRankingBattle,
            [this](const Value& ranking) { onBattleRanking(ranking); });
    return true;
}

// Sets everything about a tab but its height, which belongs to setTabEnable(); the closing call
// there is needed even before a mode is chosen.
void RankingLayer::addTabs(float paperWidth) {
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        const TabLook& look = kTabs[i];
        // The chosen tab shows its page's colour: the disabled look is the "on" picture.
        auto tab = ImageButton::create("tab_off.png", "tab_on.png", "tab_on.png",
                                       pictures::sourceOf("tab_off.png"));
        if (!tab) continue;
        const Size t = tab->getContentSize();
        // Three tabs share the paper's width; wide ones are drawn smaller to stay apart.
        tab->setScale(std::min(1.0f, (paperWidth / 3 - 10) / std::max(1.0f, t.width)));
        tab->setAnchorPoint(Vec2(0.5f, 0));
        // The centres of three equal parts: 1/6, 3/6 and 5/6 of the width, which is 150, 450 and
        // 750 on a paper 900 wide.
        tab->setPositionX(paperWidth * static_cast<float>(2 * i + 1) / 6);
        tab->setTag(look.tag);
        if (auto picture = pictures::sprite(look.off)) tab->addChild(picture, 1, kTagTabPicture);
        const int tag = look.tag;
        tab->addTouchEventListener([this, tag](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) tabPressed(tag);
        });
        paper_->addChild(tab, 3, look.name);
        tabs_.push_back(tab);
    }
    setTabEnable(kTagSingle);
}

// Name and picture come from the stored user record and are read once. The score label starts
// empty and is kept as a member, because setGameMode() and onBattleRanking() write it later.
void RankingLayer::addOwnRow(float y) {
    const UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    const float right = paper_->getContentSize().width - 2 * kMargin;
    auto frame = avatarFrame(record->getAvatar());
    if (frame) {
        frame->setPosition(Vec2(kOwnAvatarX, y));
        // Room for the whole frame in the row.
        layout::shrinkToFit(frame.get(), Size(kCellHeight, 0.9f * kCellHeight));
        paper_->addChild(frame, 2, "own_avatar");
    }
    ownName_ = nameLabel(record->getDisplayName());
    ownScore_ = scoreLabel("");
    const float left = rightOf(frame.get(), kOwnAvatarX) + kTextGap;
    placeWords(paper_.get(), ownName_, ownScore_, left, right, y, kCellHeight);
}

// Null for an unknown tag, and also for a tab whose pictures could not be loaded, as addTabs()
// leaves that one out.
ImageButton* RankingLayer::getTab(int tag) const {
    for (const auto& tab : tabs_) {
        if (tab->getTag() == tag) return tab.get();
    }
    return nullptr;
}

// Runs over all tabs each time, so exactly the matching one is raised and disabled and the others
// are lowered and enabled. A chosen tab cannot be pressed again while its page is shown.
void RankingLayer::setTabEnable(int tag) {
    if (!paper_) return;
    const float top = kTabChosenHeight * paper_->getContentSize().height;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        ImageButton* tab = tabs_[i].get();
        const bool chosen = tab->getTag() == tag;
        // Disabled is both untouchable and the chosen look.
        tab->setEnabled(!chosen);
        tab->setPositionY(chosen ? top : top - kTabDrop);
        auto* picture = dynamic_cast<Sprite*>(tab->getChildByTag(kTagTabPicture));
        if (!picture) continue;
        const TabLook* look = nullptr;
        for (const TabLook& l : kTabs) {
            if (l.tag == tab->getTag()) look = &l;
        }
        if (look) {
            if (auto frame = pictures::frame(chosen ? look->on : look->off)) {
                picture->setSpriteFrame(frame);
            }
        }
        const Size t = tab->getContentSize();
        picture->setPosition(Vec2(t.width / 2, t.height / 2 + kTabPictureLift));
    }
}

// Entry point for the opener and for the tabs alike. The mode is stored first, since the network
// answer carries only a yes or no and checkInternetDidChecked() reads mode_ to know what to ask
// for.
void RankingLayer::setGameMode(kGameMode mode) {
    mode_ = mode;
    if (spinner_) spinner_->startAnimating();
    UserManager* user = UserManager::getInstance();
    std::string own;
    switch (mode) {
        case kGameModeSingle:
        case kGameModeTimeAttack:
        case kGameModeEndless:
            own = GameUtils::formatThousandSeparator(user->getBestScoreForGame(mode, 0));
            break;
        default:
            // Battle points live on the service: its answer fills them in.
            break;
    }
    // In battle mode the text is still empty here, which clears the score of the mode shown before
    // until the service has answered.
    if (ownScore_) ownScore_->setString(own);
    // Taken again for every check, in case a screen beneath took the answers meanwhile. The old
    // lease ends first: ending it after serve() would clear the delegation just made.
    networkLease_ = CheckNetwork::Lease();
    networkLease_ = CheckNetwork::getInstance()->serve(this);
    CheckNetwork::getInstance()->checkInternet();
}

void RankingLayer::checkInternetDidChecked(bool connected) {
    // The answer can arrive while the dialog is already on its way out. It must not start a
    // request or open a popup then.
    if (isClosing()) return;
    if (!connected) {
        // The tabs are left as they are when offline, so the tab just pressed stays enabled and
        // can be pressed again to retry.
        if (spinner_) spinner_->stopAnimating();
        showError("The internet connection appears to be offline!", kTagOfflinePopup);
        return;
    }
    int tab = 0;
    switch (mode_) {
        case kGameModeSingle:
            tab = kTagSingle;
            break;
        // Time attack has no tab of its own and lights the battle one, but the request below still
        // goes out with mode_ itself.
        case kGameModeTimeAttack:
        case kGameModeBattle:
            tab = kTagBattle;
            break;
        case kGameModeEndless:
            tab = kTagEndless;
            break;
        default:
            break;
    }
    if (tab == 0) {
        // No ranking exists for it, so nothing will answer.
        if (spinner_) spinner_->stopAnimating();
        return;
    }
    // The old rows belong to the mode shown before. They stay hidden until showRows() has loaded
    // the new ones, so they are not read as results of the newly lit tab.
    if (table_) table_->setVisible(false);
    UserManager::getInstance()->getTopRanking(mode_);
    setTabEnable(tab);
}

RefPtr<TableViewCell> RankingLayer::tableCellAtIndex(TableView* table, size_t idx) {
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell showed another place: it is built again for this one.
    cell->removeAllChildren();
    cell->setName(kCellNamePrefix + std::to_string(idx));
    // The bound is checked here because fillCell() indexes rows_ without a test of its own. A
    // place beyond the rows gives an empty cell.
    if (idx < rows_.size()) fillCell(cell.get(), idx);
    return cell;
}

void RankingLayer::fillCell(Node* cell, size_t idx) {
    const Value& row = rows_[idx];
    const float middle = cellSize_.height / 2;
    static constexpr const char* kMedals[] = {"sp_gem1.png", "sp_gem2.png", "sp_gem3.png"};
    // Places 1 to 3 are indexes 0 to 2 and get a medal. Index 3 is the first with a number and
    // shows "4".
    if (idx < std::size(kMedals)) {
        if (auto medal = pictures::sprite(kMedals[idx])) {
            medal->setPosition(Vec2(kMedalX, middle));
            cell->addChild(medal, 1, "medal");
        }
    } else {
        char text[24];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(idx + 1));
        if (auto place = Label::createWithTTF(text, kNumberFont, 80)) {
            place->enableOutline(kBlack, 2);
            place->setPosition(Vec2(kMedalX, middle));
            // Long place numbers stay in front of the avatar.
            layout::shrinkToFit(place.get(),
                                Size(2 * (kAvatarX - kMedalX) - 140, cellSize_.height));
            cell->addChild(place, 1, "place");
        }
    }
    auto frame = avatarFrame(row["image"].asString());
    if (frame) {
        frame->setPosition(Vec2(kAvatarX, middle));
        layout::shrinkToFit(frame.get(), Size(kCellHeight, 0.9f * kCellHeight));
        cell->addChild(frame, 1, "sp_avatar");
    }
    auto name = nameLabel(row["name"].asString());
    auto score =
        scoreLabel(GameUtils::formatThousandSeparator(ServiceAnswer::number(row["score"])));
    placeWords(cell, name, score, rightOf(frame.get(), kAvatarX) + kTextGap,
               cellSize_.width - kMargin, middle, cellSize_.height);
}

void RankingLayer::showRows(const Value& rows) {
    // An empty answer keeps what was shown before.
    if (!rows.asArray().empty()) rows_ = rows.asArray();
    if (!table_) return;
    table_->reloadData();
    table_->setVisible(true);
}

void RankingLayer::onRanking(const Value& rows) {
    if (spinner_) spinner_->stopAnimating();
    // Null stands for a failed request, unlike an empty list, which showRows() accepts. The table
    // stays hidden after a failure.
    if (rows.isNull()) {
        showError("Please try again later!", kTagFailedPopup);
        return;
    }
    showRows(rows);
}

void RankingLayer::onBattleRanking(const Value& ranking) {
    if (spinner_) spinner_->stopAnimating();
    if (ranking.isNull()) {
        showError("Please try again later!", kTagFailedPopup);
        return;
    }
    const Value& point = ranking["detail"]["point"];
    // Without points in the answer the own score keeps what setGameMode() put there.
    if (!point.isNull() && ownScore_) {
        ownScore_->setString(GameUtils::formatThousandSeparator(ServiceAnswer::number(point)));
    }
    showRows(ranking["rank"]);
}

void RankingLayer::showError(const std::string& message, int tag) {
    // A popup opened now would be added to a dialog that is already leaving.
    if (isClosing()) return;
    auto popup = PopupLayer::createWithMessage(kErrorTitle, message, "OK", "CANCEL", true);
    if (!popup) return;
    popup->setDelegate(this);
    popup->setTag(tag);
    popup->showIn(this, ModalLayer::kZOrder);
}

// Only starts the change of mode. The tab lights up later, in checkInternetDidChecked(), once the
// network is known to be there.
void RankingLayer::tabPressed(int tag) {
    if (isClosing()) return;
    playClickSound();
    switch (tag) {
        case kTagSingle:
            setGameMode(kGameModeSingle);
            break;
        case kTagBattle:
            setGameMode(kGameModeBattle);
            break;
        case kTagEndless:
            setGameMode(kGameModeEndless);
            break;
        default:
            break;
    }
}

void RankingLayer::captureWithCallback() {
    const std::string path = FileUtils::getInstance()->getWritablePath() + kShareFile;
    // The capture may report after the dialog is gone, and the callback holds a bare pointer to
    // it. The weak pointer expires together with alive_, so the callback can tell and leave the
    // layer alone.
    std::weak_ptr<int> alive = alive_;
    Director::getInstance()->captureScreen(
        path, [this, alive](bool succeeded, const std::string& written) {
            if (alive.expired()) return;
            afterCaptured(succeeded, written);
        });
}

// A failed capture ends quietly, so the native side is never handed the path of a picture that was
// not written.
void RankingLayer::afterCaptured(bool succeeded, const std::string& path) {
    if (!succeeded) return;
    NativeBridge::getInstance()->send("ShareImageFBSelector",
                                      Value(ValueDict{{"img_to_share", Value(path)}}));
}

// The isClosing() test lets a second press, or the back key after the button, do nothing. The
// delegate is told from the callback given to close() and not right at the press; the battle lobby
// enables its buttons again on that call.
void RankingLayer::closePressed() {
    if (isClosing()) return;
    playClickSound();
    close([this] {
        if (delegate_) delegate_->rankingLayerDidExit(this);
    });
}
