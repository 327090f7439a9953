/*
 * Lets the player pick friends from a paged grid and invite them. A page request moves step_ from
 * Network through Token, and Login if needed, to Page; a handler returns at once unless step_ is
 * its own, and stopWaiting brings the dialog back to Idle. Pages append to friends_, from which
 * the grid draws its cells, while chosen_ holds picked tokens apart from the cells, so ticks
 * survive scrolling and new pages. Sending runs beside the paging, with invited_ as its own mark
 * of an invitation under way.
 */
#include "screens/battle/InviteFriendLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "data/GameUtils.h"
#include "data/NotificationNames.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/ImageButton.h"
#include "online/ImageHelper.h"
#include "online/Tracking.h"
#include "online/UserManager.h"
#include "widgets/LayoutFit.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"

using namespace engine;

namespace {
constexpr Color4B kDim(0, 0, 0, 150);
constexpr Color4B kBrown(81, 23, 0, 255);
constexpr const char* kPanelPicture = "bg_popup.png";
constexpr const char* kNameFont = "SFUDINENGALT.TTF";
constexpr ModalLayer::PopTimings kPop{0.01f, 0.1f, 0.05f};
// The invitation achievement's event: type 8, number 1, one step per friend invited.
constexpr int32_t kInviteAchievementType = 8;
constexpr int32_t kInviteAchievementNumber = 1;

// An entry that is not a dictionary, or a value that is not text, reads as empty text, so callers
// can use the result without checking.
std::string textOf(const Value& entry, const char* key) {
    const Value& v = entry.isDictionary() ? entry[key] : Value::null();
    return v.isString() ? v.asString() : std::string();
}
}  // namespace

RefPtr<InviteFriendLayer> InviteFriendLayer::create() {
    auto layer = makeRef<InviteFriendLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

InviteFriendLayer::InviteFriendLayer() : ModalLayer("InviteFriendLayer", kDim) {
    closesOnBack([this] { exitPressed(); });
}

// The panel is the one picture init cannot do without, so it is loaded first and a failure leaves
// nothing half built. The other pictures are skipped when missing.
bool InviteFriendLayer::init() {
    panel_ = pictures::panel(kPanelPicture);
    if (!panel_) {
        std::fprintf(stderr, "tarnwick: the invitation picture %s is missing\n", kPanelPicture);
        return false;
    }
    Tracking::trackScreenName("InviteFriendLayer");
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    if (auto backdrop = pictures::panel("bg_home.png")) {
        backdrop->setPreferredSize(visible);
        backdrop->setPosition(Vec2(w / 2, h / 2));
        addChild(backdrop, 0);
    }
    panel_->setPreferredSize(Size(w, 0.8f * h));
    panel_->setPosition(Vec2(w / 2, 0.48f * h));
    addChild(panel_, 1);
    const Size f = panel_->getContentSize();

    if (auto plate = pictures::sprite("sp_over_title.png")) {
        plate->setPosition(Vec2(f.width / 2, f.height));
        panel_->addChild(plate, 3);
        if (auto title = pictures::sprite("sp_invite_friends.png")) {
            const Size s = plate->getContentSize();
            title->setPosition(Vec2(s.width / 2, s.height / 2));
            plate->addChild(title);
        }
    }

    const Size p(0.93f * f.width, 0.9f * f.height);
    auto paperPicture = pictures::panel("sp_paper.png");
    // Without the paper picture a plain node takes its place, so the grid still has a parent of
    // the same size and position.
    RefPtr<Node> paper = paperPicture ? RefPtr<Node>(paperPicture) : Node::create();
    paper->setAnchorPoint(Vec2(0.5f, 1));
    paper->setContentSize(p);
    paper->setPosition(Vec2(f.width / 2, 0.94f * f.height));
    panel_->addChild(paper, 1);

    const Size gridSize(p.width - 10, 0.9f * p.height);
    // Set before the grid is created, because the grid learns its cell size through
    // cellSizeForTable, which returns this field. A grid 1000 wide gives cells of (1000 - 10) / 2
    // = 495.
    cellSize_ = Size((gridSize.width - 10) / kColumns, kCellHeight);
    grid_ = GridView::create(this, gridSize);
    grid_->setColumnCount(kColumns);
    grid_->setDelegate(this);
    // The lift off the paper's bottom follows its width, as the board art was laid out.
    grid_->setPosition(Vec2(5, 0.08f * p.width));
    paper->addChild(grid_, 2);

    addButtons();
    popIn(panel_.get(), kPop);

    spinner_ = LoadingSpinner::create();
    if (spinner_) addChild(spinner_, LoadingSpinner::kZOrder);

    // The handlers and the network delegate are in place before the first request below, so no
    // step's answer can be missed. They hear events from elsewhere too; the step_ check in each
    // handler sorts those out.
    observe(NotificationNames::kGetFriendListInvitable, [this](const Value& v) { onPage(v); });
    observe(NotificationNames::kInviteFriend, [this](const Value& v) { onInvited(v); });
    observe(NotificationNames::kVerifyAccessToken, [this](const Value& v) { onTokenChecked(v); });
    observe(NotificationNames::kLoginToGame,
            [this](const Value& v) { onLogin(v.isBool() && v.asBool()); });
    // A login that turns out to be the account's first still lets the page come.
    observe(NotificationNames::kLoginToGameFirstTime, [this](const Value&) { onLogin(true); });
    network_ = CheckNetwork::getInstance()->serve(this);

    // Forced because cursor_ is still empty here, and an unforced call would take that for the end
    // of the list.
    getListInvitableFriend(true);
    return true;
}

void InviteFriendLayer::addButtons() {
    const Size f = panel_->getContentSize();
    if (auto exit = pictures::button("btn_exit.png")) {
        // The corner of a full-width panel is the screen's edge: the button's centre keeps
        // half of it inside, so the whole button stays on screen.
        const float half = exit->getContentSize().width / 2;
        // With a panel 1080 wide and a button 120 wide, half is 60 and the centre lands at 1080 -
        // 60 - 10 = 1010, so the right edge is at 1070.
        exit->setPosition(Vec2(std::min(f.width - 10, f.width - half - 10), f.height - 10));
        exit->setTag(kTagExit);
        exit->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) exitPressed();
        });
        panel_->addChild(exit, 3, "btn_exit");
    }
    if (auto send = pictures::button("btn_short_button.png")) {
        send->setTitleNode(pictures::sprite("btn_send_invite.png"));
        send->setPosition(Vec2(f.width / 2, 0));
        send->setTag(kTagSend);
        send->addTouchEventListener([this](ImageButton*, TouchEventType type) {
            if (type == TouchEventType::Ended) sendPressed();
        });
        panel_->addChild(send, 3, "btn_send_invite");
    }
}

// --- the grid

RefPtr<TableViewCell> InviteFriendLayer::tableCellAtIndex(TableView* table, size_t idx) {
    // The cell may be a recycled one or null when there is none to reuse. An index past the end of
    // friends_ gets an empty, named cell and never starts a fetch.
    RefPtr<TableViewCell> cell = table->dequeueCell();
    if (!cell) cell = TableViewCell::create();
    // A reused cell showed another friend: it is built again.
    cell->removeAllChildren();
    cell->setName("friend_" + std::to_string(idx));
    if (idx >= friends_.size()) return cell;
    fillCell(cell.get(), idx);
    // The last row coming into view is the time to fetch more.
    if (!isBusy() && grid_ && grid_->rowOfIndex(static_cast<long>(idx)) == grid_->maxRowIdx()) {
        getListInvitableFriend(false);
    }
    return cell;
}

void InviteFriendLayer::fillCell(Node* cell, size_t idx) {
    const Value& entry = friends_[idx];
    const float cw = cellSize_.width, ch = cellSize_.height;
    // The tick is drawn from chosen_ rather than remembered by the cell, so a friend scrolled out
    // of view and back shows the same state.
    if (isChosen(textOf(entry, "token"))) addTick(cell);

    float nameLeft = 40;
    if (auto frame = pictures::sprite("sp_avatar.png")) {
        frame->setAnchorPoint(Vec2(0, 0.5f));
        frame->setPosition(Vec2(40, ch / 2));
        cell->addChild(frame, 2, "sp_avatar");
        const Size s = frame->getContentSize();
        if (auto blank = pictures::sprite("sp_map_avatar.png")) {
            blank->setAnchorPoint(Vec2(0, 0));
            blank->setPosition(Vec2(6, 6));
            frame->addChild(blank, -2);
        }
        // The scale is set before the address, so it is known whenever the picture arrives. At z
        // order -1 the picture covers the blank one at -2 that fills the frame until then.
        auto picture = ImageHelper::create();
        picture->setScaleAfterLoad(0.9f * s.height, false);
        picture->setImageUrl(textOf(entry, "url"));
        picture->setPosition(Vec2(s.width / 2, s.height / 2));
        frame->addChild(picture, -1);
        nameLeft = frame->getBoundingBox().getMaxX() + 10;
    }
    const std::string name = GameUtils::truncateStringByLength(textOf(entry, "name"), kNameLength);
    if (auto label = Label::createWithTTF(name, kNameFont, 50)) {
        label->setTextColor(kBrown);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(nameLeft, ch / 2));
        // Twenty wide letters do not fit half a row: drawn smaller instead of over the next.
        layout::shrinkToFit(label.get(), Size(std::max(10.0f, cw - nameLeft - 10), ch));
        cell->addChild(label, 2, "name");
    }
    // The last friend gets no line. The test uses the current length of friends_, so a cell built
    // as the last one must be rebuilt once a page is appended; reloadData in onPage does that.
    if (idx + 1 < friends_.size()) {
        if (auto line = pictures::sprite("sp_line_shop.png")) {
            const float lw = line->getContentSize().width;
            if (lw > 0) line->setScaleX(0.85f * cw / lw);
            line->setPosition(Vec2(cw / 2, 0));
            cell->addChild(line, 1, "sp_line_shop");
        }
    }
}

void InviteFriendLayer::addTick(Node* cell) {
    // The tick is a small round stamp: stretched over the cell it would be a smear, so it sits
    // as a badge on the avatar's lower right corner (the avatar stands at x 40, centred).
    auto tick = pictures::sprite("sp_finish.png");
    if (!tick) return;
    // This sprite is only measured and never added to the cell. With the fallback of 140 by 140
    // and a cell 200 high, the tick is scaled to 0.45 * 140 = 63 high and centred at x 40 + 140 -
    // 10 = 170, y 100 - 70 + 10 = 40. The 40 must match the avatar's x in fillCell.
    auto probe = pictures::sprite("sp_avatar.png");
    const Size frame = probe ? probe->getContentSize() : Size(140, 140);
    const float th = tick->getContentSize().height;
    if (th > 0) tick->setScale(0.45f * frame.height / th);
    tick->setPosition(Vec2(40 + frame.width - 10, cellSize_.height / 2 - frame.height / 2 + 10));
    cell->addChild(tick, 4, "stick");
}

bool InviteFriendLayer::isChosen(const std::string& token) const {
    return std::find(chosen_.begin(), chosen_.end(), token) != chosen_.end();
}

// Toggles one friend by token. The cell's index is checked against friends_ because
// tableCellAtIndex can hand out empty cells past the end, and touches are ignored once the dialog
// is closing.
void InviteFriendLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    if (!cell || isClosing() || cell->getIdx() >= friends_.size()) return;
    const std::string token = textOf(friends_[cell->getIdx()], "token");
    auto it = std::find(chosen_.begin(), chosen_.end(), token);
    // The tick changes in place: building the cell again could ask for a page.
    if (it != chosen_.end()) {
        chosen_.erase(it);
        cell->removeChildByName("stick");
    } else {
        chosen_.push_back(token);
        addTick(cell);
    }
}

// --- paging

void InviteFriendLayer::getListInvitableFriend(bool force) {
    // One request at a time: a second call while step_ is not Idle would restart the chain and
    // append the same page twice.
    if (isBusy() || (!force && cursor_.empty())) return;
    if (spinner_) spinner_->startAnimating();
    // The step is set before the call in each stage, so that an answer delivered during the call
    // itself is already expected and not dropped.
    step_ = Step::Network;
    CheckNetwork::getInstance()->checkInternet();
}

// First answer of the chain. Being offline ends the request with a popup and leaves cursor_ as it
// was, so a later try asks for the same page.
void InviteFriendLayer::checkInternetDidChecked(bool connected) {
    if (step_ != Step::Network) return;
    if (!connected) {
        stopWaiting();
        showPopup("Error", "The internet connection appears to be offline");
        return;
    }
    step_ = Step::Token;
    UserManager::getInstance()->verifyFacebookToken();
}

// The argument is the error, so null means the stored token is good and the login step is skipped.
void InviteFriendLayer::onTokenChecked(const Value& error) {
    if (step_ != Step::Token) return;
    if (error.isNull()) {
        requestPage();
        return;
    }
    // The stored login is no longer valid: a fresh one first.
    step_ = Step::Login;
    UserManager::getInstance()->loginFacebook();
}

// Both login notifications lead here. Whichever success comes first moves step_ on to Page, so a
// second one for the same login returns at the check and does not ask for the page again.
void InviteFriendLayer::onLogin(bool connected) {
    if (step_ != Step::Login) return;
    if (connected) {
        requestPage();
        return;
    }
    stopWaiting();
    showPopup("Failed!", "Login failed!\nPlease try again later");
}

void InviteFriendLayer::requestPage() {
    step_ = Step::Page;
    UserManager::getInstance()->getInvitalbeFacebookFriend(cursor_);
}

// Appends a page and remembers where the next one starts. An answer that is not a dictionary is a
// failure and changes neither friends_ nor cursor_.
void InviteFriendLayer::onPage(const Value& page) {
    if (step_ != Step::Page) return;
    if (!page.isDictionary()) {
        stopWaiting();
        showPopup("Failed", "Error occurs!\nPlease try again later");
        return;
    }
    const Value& after = page["after"];
    // An empty "after" is stored as well: it is how the service ends the list, and unforced
    // requests then stop in getListInvitableFriend.
    if (after.isString()) cursor_ = after.asString();
    const size_t before = friends_.size();
    for (const Value& entry : page["data"].asArray()) {
        if (!entry.isDictionary()) continue;
        // Each entry is reduced to three fields that are sure to be text, whatever types the
        // service sent; a missing one becomes empty.
        friends_.push_back(Value(ValueDict{{"name", Value(textOf(entry, "name"))},
                                           {"url", Value(textOf(entry, "url"))},
                                           {"token", Value(textOf(entry, "token"))}}));
    }
    // Still busy while the grid is rebuilt, so the new last row does not fetch at once: the
    // next page waits until the player scrolls to it.
    if (friends_.size() > before) {
        grid_->reloadData();
        // Goes back to the friend that used to be last, so the player keeps their place: with 40
        // friends before the page, cell 39. The first page starts at cell 0.
        grid_->scrollToCell(before == 0 ? 0 : static_cast<long>(before) - 1, false);
    }
    stopWaiting();
}

// Ends a request, whether it worked or not. From here late answers of the chain are ignored,
// because no handler waits in Idle, and the next page can be asked for.
void InviteFriendLayer::stopWaiting() {
    step_ = Step::Idle;
    if (spinner_) spinner_->stopAnimating();
}

// --- sending and closing

void InviteFriendLayer::sendPressed() {
    if (isClosing()) return;
    playClickSound();
    if (chosen_.empty()) {
        showPopup("Notice!", "Please choose at least 1 friend");
        return;
    }
    // Noted before the request goes out, since onInvited ignores an answer while this is 0. The
    // count is taken now because the player may change the choice before the answer comes.
    invited_ = static_cast<int>(chosen_.size());
    UserManager::getInstance()->inviteFriendPlayLevel(chosen_);
}

// Handles the answer once: the count is copied and cleared first, so a repeated notification finds
// 0 and cannot add to the achievement again. Anything but a true boolean counts as a failure.
void InviteFriendLayer::onInvited(const Value& sent) {
    if (invited_ == 0) return;
    const int count = invited_;
    invited_ = 0;
    if (sent.isBool() && sent.asBool()) {
        UserManager::getInstance()->userUpdateChievementData(kInviteAchievementType,
                                                             kInviteAchievementNumber, count);
        showPopup("Success", "Friend request sent to your friends!");
    } else {
        showPopup("Failed", "Error occurs!\nPlease try again later");
    }
}

// Reached from both the close button and the back key, so the isClosing check keeps a second press
// from closing twice. The delegate is told from the callback of close, not at the press.
void InviteFriendLayer::exitPressed() {
    if (isClosing()) return;
    playClickSound();
    close([this] {
        if (delegate_) delegate_->inviteFriendLayerDidExit(this);
    });
}

void InviteFriendLayer::showPopup(const std::string& title, const std::string& message) {
    // On the dialog itself, so it goes with it; nothing hangs on its answer.
    if (auto popup = PopupLayer::createWithMessage(title, message, "OK", "", true)) {
        popup->showIn(this, kPopupZOrder);
    }
}
