// The option board of the home menu: its slide open and shut, the banner that raises it, the
// option buttons' dialogs and the marking of the button in use until its dialog answers.

#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "online/AdsHelper.h"
#include "online/UserManager.h"
#include "screens/menus/HelpLayer.h"
#include "screens/menus/HomeLayer.h"
#include "screens/menus/ProfileLayer.h"
#include "screens/menus/SettingLayer.h"
#include "screens/menus/ShopLayer.h"
#include "screens/progression/AchievementLayer.h"
#include "widgets/ModalLayer.h"
#include "widgets/Pictures.h"
#include "widgets/ScreenRoutes.h"

using namespace engine;

namespace {
// The slides of the board and its buttons, so a new slide replaces one under way.
constexpr int kSlideAction = 5401;
// How much larger than its button the frame of the button in use is, each way.
constexpr float kPickMargin = 60;
}  // namespace

// Tags fill the board row by row in two columns: the remainder by 2 picks the column, the integer
// quotient the row. Tag 3 is column 1, row 1, so it rests at 2/3 of the board's width and 0.4 of
// its height.
Vec2 HomeLayer::optionButtonHome(int tag) const {
    const Size board = optionBoard->getContentSize();
    return Vec2(board.width / 3 + board.width / 3 * static_cast<float>(tag % 2),
                0.7f * board.height - 0.3f * board.height * static_cast<float>(tag / 2));
}

// Takes `bottom` relative to the visible area's lower edge and records it before the slide starts.
// boardBottom_ therefore holds where the board is heading, not where it is, and a later shift can
// be added to it even in mid-slide.
void HomeLayer::moveBoardTo(float bottom, float delay) {
    boardBottom_ = bottom;
    optionBoard->stopAllActionsByTag(kSlideAction);
    const Vec2 to(optionBoard->getPositionX(), visibleOrigin_.y + bottom);
    RefPtr<Action> slide = MoveTo::create(0.1f, to);
    // The tag set below goes on the whole sequence, so the waiting time can be cancelled and
    // counts as sliding too.
    if (delay > 0) slide = Sequence::create({DelayTime::create(delay), MoveTo::create(0.1f, to)});
    slide->setTag(kSlideAction);
    optionBoard->runAction(slide);
}

// Toggles the board: the argument is ignored and isOptionBoardOpen alone decides the direction.
void HomeLayer::setDisplayButton(bool /*unused*/) {
    const Size board = optionBoard->getContentSize();
    const bool closing = isOptionBoardOpen;
    if (closing) {
        // A shut board keeps a strip in view: a height of 800 gives a target of -680, or -510
        // while the banner is shown. The delay of 0.1 s lets the top row finish its way out before
        // the board drops.
        moveBoardTo((isBannerShown ? 290.0f : 120.0f) - board.height, 0.1f);
    } else {
        moveBoardTo(isBannerShown ? kBannerLift : 0.0f, 0);
    }
    for (int tag = 0; tag < kOptionCount; ++tag) {
        ImageButton* button = optionButtons[tag].get();
        if (!button) continue;
        // The left column leaves to the left, the right one to the right; the top row first.
        Vec2 to = optionButtonHome(tag);
        // Half a board's width carries either column past the edge: the left one from 1/3 to -1/6
        // of the width, the right one from 2/3 to 7/6.
        if (closing) to.x += (tag % 2 == 0 ? -1.0f : 1.0f) * board.width / 2;
        const bool topRow = tag < 2;
        const float seconds = closing ? (topRow ? 0.1f : 0.3f) : (topRow ? 0.3f : 0.4f);
        button->stopAllActionsByTag(kSlideAction);
        auto slide = MoveTo::create(seconds, to);
        slide->setTag(kSlideAction);
        button->runAction(slide);
    }
    // Flipped as soon as the slides start, so a call during a slide turns the board round;
    // isSliding() tells whether it has arrived.
    isOptionBoardOpen = !closing;
}

bool HomeLayer::isSliding() const {
    if (optionBoard && optionBoard->getActionByTag(kSlideAction)) return true;
    for (const auto& button : optionButtons) {
        if (button && button->getActionByTag(kSlideAction)) return true;
    }
    return false;
}

// Idle means that nothing is in motion, not that no dialog is open: a dialog that has finished
// popping in does not count against it. Only direct children are looked at.
bool HomeLayer::isIdle() const {
    if (isSliding()) return false;
    if (tutorialLayer && tutorialLayer->getParent() == this && tutorialLayer->isBusy()) {
        return false;
    }
    for (const auto& child : getChildren()) {
        auto* dialog = dynamic_cast<const ModalLayer*>(child.get());
        if (dialog && (dialog->isPoppingIn() || dialog->isClosing())) return false;
    }
    return true;
}

// A reply that is no dictionary changes nothing, while a dictionary without "success" counts as no
// banner.
void HomeLayer::onSetupBannerAdsCallback(Node* /*node*/, const Value& value) {
    if (!value.isDictionary()) return;
    const ValueDict& reply = value.asDictionary();
    auto success = reply.find("success");
    isBannerShown = success != reply.end() && success->second.asString() == "true";
    // isBoardRaised remembers that the lift is already part of boardBottom_, so a repeated success
    // does not raise the board twice. The shift is relative and so fits an open board as well as a
    // shut one.
    if (isBannerShown && !isBoardRaised) {
        moveBoardTo(boardBottom_ + kBannerLift, 0);
    } else if (!isBannerShown && isBoardRaised) {
        moveBoardTo(boardBottom_ - kBannerLift, 0);
    }
    isBoardRaised = isBannerShown;
}

// Leaves isBannerShown set, since showBannerAgain() needs it to know that there is a banner to
// bring back. The board keeps its raised place meanwhile.
void HomeLayer::hideBanner() {
    if (isBannerShown) AdsHelper::showAdsBannerVisible(false);
}

void HomeLayer::showBannerAgain() {
    if (isBannerShown) AdsHelper::showAdsBannerVisible(true);
}

// The flag means "in use", so true disables the button and frames it. At most one button is
// marked: marking one frees the others first.
void HomeLayer::setButtonEnable(ImageButton* button, bool inUse) {
    if (!button) return;
    if (!inUse) {
        button->setEnabled(true);
        button->removeChildByTag(kTagPick);
        return;
    }
    for (const auto& other : optionButtons) {
        if (!other || other.get() == button) continue;
        other->setEnabled(true);
        other->removeChildByTag(kTagPick);
    }
    button->setEnabled(false);
    // Marking the same button twice must not stack a second frame.
    if (button->getChildByTag(kTagPick)) return;
    if (auto frame = pictures::panel("sp_pick.png")) {
        const Size size = button->getContentSize();
        // A button of 200 by 180 gets a frame of 260 by 240, which shows 30 on each side once
        // centred.
        frame->setContentSize(Size(size.width + kPickMargin, size.height + kPickMargin));
        frame->setAnchorPoint(Vec2(0.5f, 0.5f));
        frame->setPosition(Vec2(size.width / 2, size.height / 2));
        // Under the button's picture: the glow rims it rather than veiling it.
        button->addChild(frame, -1, kTagPick);
    }
}

// Disabling leaves a frame in place; enabling takes it away with the mark.
void HomeLayer::setButtonEnableAll(bool enable) {
    for (const auto& button : optionButtons) {
        if (!button) continue;
        button->setEnabled(enable);
        if (enable) button->removeChildByTag(kTagPick);
    }
}

void HomeLayer::openShop(bool livesTab) {
    hideBanner();
    auto shop = ShopLayer::create();
    if (!shop) {
        // The exit answer undoes hideBanner() and frees the buttons, just as if a shop had been
        // closed.
        shopLayerDidExit(nullptr);
        return;
    }
    shop->setShopTab(livesTab ? kShopTabLives : kShopTabItems);
    shop->setDelegate(this);
    shop->showIn(this, ModalLayer::kZOrder);
}

void HomeLayer::openConnect(bool firstStart) {
    hideBanner();
    ValueDict arguments;
    // The reconnect argument needs both an opening at first start and an expired session;
    // otherwise the dialog gets an empty dictionary.
    if (firstStart && UserManager::getInstance()->getIsSessionExpired()) {
        arguments["reconnect"] = Value(true);
    }
    // A dialog that cannot be made counts as closed by the guest at once.
    if (!ScreenRoutes::openDialog(DialogRoute::Connect, this, ModalLayer::kZOrder, arguments)) {
        connectLayerDidExit(nullptr);
    }
}

void HomeLayer::optionButtonReleased(int tag) {
    ImageButton* button = getOptionButton(tag);
    if (!button) return;
    SoundManager::sharedManager()->playSound(kClickSound);
    // Must come before the dialog is opened: one that cannot be made frees the buttons within this
    // same call, and marking afterwards would leave the button disabled with no dialog to answer.
    setButtonEnable(button, true);
    const bool loggedIn = UserManager::getInstance()->getIsLogin();
    // Each dialog shows over this screen with this screen as its delegate; one that cannot be
    // made answers at once, which gives the buttons back.
    auto show = [this](auto dialog, auto exitAnswer) {
        if (!dialog) {
            exitAnswer();
            return;
        }
        dialog->setDelegate(this);
        dialog->showIn(this, ModalLayer::kZOrder);
    };
    switch (tag) {
        case kOptionShop:
            openShop(false);
            break;
        case kOptionProfile:
            // Guests are sent to the connect dialog for the profile and the rankings; the other
            // options open without a login.
            if (!loggedIn) {
                openConnect(false);
                break;
            }
            hideBanner();
            show(ProfileLayer::create(), [this] { profileLayerLayerDidExit(nullptr); });
            break;
        case kOptionSettings:
            hideBanner();
            show(SettingLayer::create(), [this] { settingLayerDidExit(nullptr); });
            break;
        case kOptionRankings:
            if (!loggedIn) {
                openConnect(false);
                break;
            }
            hideBanner();
            if (!ScreenRoutes::openDialog(DialogRoute::Ranking, this, ModalLayer::kZOrder,
                                          {{"mode", Value(0)}})) {
                rankingLayerDidExit(nullptr);
            }
            break;
        case kOptionAchievements:
            hideBanner();
            show(AchievementLayer::create(), [this] { achievementLayerDidExit(nullptr); });
            break;
        case kOptionHelp:
            hideBanner();
            show(HelpLayer::create(), [this] { helpLayerDidExit(nullptr); });
            break;
        default:
            break;
    }
}

// Frees all the buttons because the answer does not say which one opened the dialog. The pointer
// is not used, so the failure paths can pass null.
void HomeLayer::shopLayerDidExit(ShopLayer*) {
    setButtonEnableAll(true);
    showBannerAgain();
}

void HomeLayer::settingLayerDidExit(SettingLayer*) {
    setButtonEnableAll(true);
    showBannerAgain();
}

void HomeLayer::rankingLayerDidExit(RankingLayer*) {
    setButtonEnableAll(true);
    showBannerAgain();
}

void HomeLayer::achievementLayerDidExit(AchievementLayer*) {
    setButtonEnableAll(true);
    showBannerAgain();
}

void HomeLayer::helpLayerDidExit(HelpLayer*) {
    setButtonEnableAll(true);
    showBannerAgain();
}

void HomeLayer::profileLayerLayerDidExit(ProfileLayer*) {
    setButtonEnableAll(true);
}
