// The battle lobby's ways on: entering and the network check, the list answer and its
// countdown, pull to refresh, a challenge through the item ring into a battle, the rank
// reward, the network and gem news, the popups, the dialogs and the way home.

#include <cstdio>

#include "board/RoundExit.h"
#include "data/GameUtils.h"
#include "data/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "online/ServiceAnswer.h"
#include "online/UserManager.h"
#include "screens/battle/HistoryLayer.h"
#include "screens/battle/HonorBoardLayer.h"
#include "screens/battle/PvPLayer.h"
#include "screens/battle/RankingLayer.h"
#include "screens/battle/RuleLayer.h"
#include "screens/menus/HomeLayer.h"
#include "screens/menus/ItemsLayer.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenRoutes.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

// Marks the gem label's pulse, so a new gem count can stop a pulse still running without touching
// other actions on the label.
constexpr int kPulseActionTag = 31;
constexpr const char* kOfflineMessage =
    "The internet connection appears to be offline. Please reconnect to be continue!";

// A number or text as the service sent it; empty for anything else.
std::string shownAsReceived(const Value& value) {
    if (value.isString()) return value.asString();
    if (value.isNumber()) return std::to_string(ServiceAnswer::number(value));
    return {};
}

// Tells a value the service left out from one that can be shown. The callers test it before they
// write a label, so a missing part leaves the old text standing.
bool present(const Value& value) {
    return value.isString() || value.isNumber();
}

}  // namespace

// The list is not asked for here: checkNetwork() leads to checkInternetDidChecked(), and only a
// connected answer there reaches requestList(). Every entry goes through this, so coming back to
// the lobby refreshes it.
void PvPLayer::onEnter() {
    BaseLayer::onEnter();
    SoundManager::sharedManager()->playBackgroundMusic(kMusic);
    checkNetwork();
}

void PvPLayer::checkNetwork() {
    // Taken again for every check: a dialog that asked in between has the answers now. The
    // old lease goes first, or its end would clear the new one (it is for the same delegate).
    networkLease_ = {};
    networkLease_ = CheckNetwork::getInstance()->serve(this);
    CheckNetwork::getInstance()->checkInternet();
}

void PvPLayer::checkInternetDidChecked(bool connected) {
    if (connected) {
        requestList();
    } else {
        showOfflinePopup();
    }
}

// Lowering the flag first shuts scrollViewDidScroll() out until onListBattle() raises it again.
// Without that, each scroll step of one long pull would send another request.
void PvPLayer::requestList() {
    isListLoaded_ = false;
    spinner_->startAnimating();
    UserManager::getInstance()->getListBattle();
}

// A failed answer and a good one both reach the last three lines, which record the resting offset,
// allow pulls again and stop the spinner. Returning early from the failure branch would leave the
// spinner turning and pull to refresh dead.
void PvPLayer::onListBattle(const Value& list) {
    if (!list.isDictionary()) {
        showPopup("Connect to server failed!", kTagListFailedPopup, true);
    } else {
        showOwnResult(list["me"]);
        const Value& best = list["best"];
        if (present(best) && bestLabel_) bestLabel_->setString("Best: " + shownAsReceived(best));
        const Value& next = list["next"];
        if (next.isNumber()) resetSeconds_ = static_cast<float>(next.asDouble());
        if (list["reward"].isDictionary()) offerReward(list["reward"]);

        const ValueArray& rank = list["rank"].asArray();
        if (!rank.empty()) {
            opponents_.clear();
            for (const Value& entry : rank) {
                // Entries that give no model are skipped, so a row number is an index into
                // opponents_ and not into "rank": with the second of three entries unusable, the
                // third becomes row 1.
                if (auto opponent = PvPUserModel::createFromDictionary(entry)) {
                    opponents_.push_back(opponent);
                }
            }
            table_->reloadData();
        }
        // A list without a new countdown would ask again at once, and again with every
        // answer: the countdown waits for one that has it.
        if (resetSeconds_ >= 0) scheduleUpdate();
    }
    // Read after reloadData(), since a different number of rows can move the resting place. Pulls
    // are measured from this offset and eased back to it.
    listTopOffset_ = table_->getContentOffset();
    isListLoaded_ = true;
    spinner_->stopAnimating();
}

void PvPLayer::showOwnResult(const Value& me) {
    if (!me.isDictionary()) return;
    if (present(me["rank"]) && rankLabel_) {
        rankLabel_->setString("Rank: " + shownAsReceived(me["rank"]));
    }
    if (present(me["point"]) && scoreLabel_) {
        scoreLabel_->setString("Score: " + shownAsReceived(me["point"]));
    }
    // The sealed count is set even when the label is missing, because onClickPlayGame() decides by
    // the count and not by the text shown.
    if (present(me["life"])) {
        battleTurns_.set(ServiceAnswer::number(me["life"]));
        if (turnsLabel_) turnsLabel_->setString(shownAsReceived(me["life"]));
    }
}

void PvPLayer::offerReward(const Value& reward) {
    // Only a reward not yet taken: "status" 0, as text or number.
    const Value& status = reward["status"];
    // A reward without a readable status counts as taken, so an incomplete answer never offers
    // one.
    if (!present(status) || ServiceAnswer::number(status) != 0) return;
    if (status.isString() && !GameUtils::leadingInt(status.asString())) return;
    char text[256];
    // snprintf cuts the text at 255 characters, so an overlong date from the service cannot run
    // past the buffer.
    std::snprintf(text, sizeof text, "You got %d gems for rank %d on %s",
                  ServiceAnswer::number(reward["amount"]), ServiceAnswer::number(reward["rank"]),
                  shownAsReceived(reward["date"]).c_str());
    showPopup(text, kTagRewardPopup, false, "Reward");
}

void PvPLayer::update(float dt) {
    // With 0.01 s left and a frame of 0.016 s the rest becomes -0.006: the label keeps its last
    // text, the updates stop and one request goes out. onListBattle() starts the updates again
    // once the time is not negative.
    resetSeconds_ -= dt;
    if (resetSeconds_ >= 0) {
        if (countdownLabel_) countdownLabel_->setString(countdownText(resetSeconds_));
        return;
    }
    unscheduleUpdate();
    requestList();
}

void PvPLayer::scrollViewDidScroll(ScrollView* view) {
    if (!isListLoaded_ || view != table_.get()) return;
    // With the list resting at y = -600, a pull to -800 does nothing yet and -801 asks again. The
    // strict comparison leaves the exact distance out.
    if (!(view->getContentOffset().y < listTopOffset_.y - kPullDistance)) return;
    // Asked first, so the easing back below pulls nothing more; the finger lets go of the
    // list here.
    requestList();
    table_->setTouchEnabled(false);
    table_->setTouchEnabled(true);
    table_->setContentOffsetInDuration(listTopOffset_, kPullBackSeconds);
}

void PvPLayer::onClickPlayGame(int row) {
    selectedIndex_ = row;
    SoundManager::sharedManager()->playSound(kClickSound);
    if (battleTurns_.get() < 1) {
        showPopup("You dont have turn to play today!", 0, false);
        return;
    }
    if (auto ring = ItemsLayer::create(kRingDim)) {
        ring->setTag(row);
        ring->setDelegate(this);
        ring->showIn(this, ModalLayer::kZOrder);
    }
}

void PvPLayer::itemsLayerLayerDidOK(ItemsLayer* layer) {
    if (!layer) return;
    // The row was chosen before the ring opened, and a list answer may have replaced the rows
    // since, perhaps with fewer. The tag is therefore checked against the present list.
    const int row = layer->getTag();
    if (row < 0 || static_cast<size_t>(row) >= opponents_.size()) return;
    // Holding the player itself and not the row number keeps the right opponent even if the list
    // is replaced before the answer comes.
    challenged_ = opponents_[static_cast<size_t>(row)];
    spinner_->startAnimating();
    UserManager::getInstance()->getStartBattleInfo(challenged_->getUserID());
}

void PvPLayer::onStartBattle(const Value& started) {
    // Only the answer to this lobby's own request.
    if (!challenged_) return;
    // Emptied before the answer is judged, so a second answer finds no open request and is
    // ignored.
    RefPtr<PvPUserModel> opponent = std::move(challenged_);
    challenged_ = nullptr;
    spinner_->stopAnimating();
    if (started.isBool() && started.asBool()) {
        // Stored before the play screen is started, which happens in battle mode and has this
        // player as its opponent.
        UserManager::getInstance()->setBattleOpponent(opponent);
        RoundExit::playAgain(this, kGameModeBattle, nullptr);
        return;
    }
    showPopup("The Player is playing, please choose others!", 0, false);
}

void PvPLayer::onRewardBattle(const Value& claimed) {
    spinner_->stopAnimating();
    if (claimed.isBool() && claimed.asBool()) {
        UserManager::getInstance()->getUserDataFromServer();
        return;
    }
    // The tag is that of the reward popup, so OK runs through popupLayerDidOKClick() and claims
    // again, while cancel leaves for home.
    showPopup("Error! Please try again?", kTagRewardPopup, true);
}

void PvPLayer::onNetworkChanged(const Value& connected) {
    if (connected.isBool() && connected.asBool()) {
        if (Node* popup = getChildByTag(kTagOfflinePopup)) popup->removeFromParent();
    } else if (connected.isBool()) {
        showOfflinePopup();
    }
}

void PvPLayer::onGemChanged() {
    if (!gemLabel_) return;
    gemLabel_->setString(
        GameUtils::formatThousandSeparator(UserManager::getInstance()->getCurrentGem()));
    // Two gem changes within the half second of a pulse would otherwise have two scalings fighting
    // over the label. The scale goes back to 1 because the stopped pulse may have left it anywhere
    // up to 1.4.
    gemLabel_->stopAllActionsByTag(kPulseActionTag);
    gemLabel_->setScale(1);
    auto pulse = Sequence::create(
        {ScaleTo::create(kPulseHalf, kPulseScale), ScaleTo::create(kPulseHalf, 1.0f)});
    pulse->setTag(kPulseActionTag);
    gemLabel_->runAction(pulse);
}

void PvPLayer::showPopup(const std::string& message, int tag, bool withCancel,
                         const std::string& title) {
    auto popup = PopupLayer::createWithMessage(title, message, "Ok", withCancel ? "Cancel" : "",
                                               !withCancel);
    if (!popup) return;
    popup->setTag(tag);
    popup->setDelegate(this);
    popup->showIn(this, ModalLayer::kZOrder);
}

void PvPLayer::showOfflinePopup() {
    // The check's answer and the network news can both report the same loss. The tag lookup keeps
    // them from stacking two popups.
    if (getChildByTag(kTagOfflinePopup)) return;
    showPopup(kOfflineMessage, kTagOfflinePopup, true);
}

void PvPLayer::popupLayerDidOKClick(PopupLayer* popup) {
    if (!popup) return;
    switch (popup->getTag()) {
        case kTagOfflinePopup:
            checkNetwork();
            break;
        case kTagListFailedPopup:
            requestList();
            break;
        case kTagRewardPopup:
            spinner_->startAnimating();
            UserManager::getInstance()->getListReward();
            break;
        // Plain notices carry tag 0 and need nothing done on OK.
        default:
            break;
    }
}

void PvPLayer::popupLayerDidExit(PopupLayer*) {
    leaveForHome();
}

void PvPLayer::onClickItem(int tag) {
    SoundManager::sharedManager()->playSound(kClickSound);
    if (tag == kTagBack) {
        leaveForHome();
    } else {
        openDialog(tag);
    }
}

void PvPLayer::openDialog(int tag) {
    RefPtr<ModalLayer> dialog;
    switch (tag) {
        case kTagRanking:
            if (auto ranking = RankingLayer::create()) {
                // The delegate is set before the mode, since setGameMode() already starts a
                // network check. That check takes the answers over from the lobby, which is why
                // checkNetwork() takes its lease anew.
                ranking->setDelegate(this);
                ranking->setGameMode(kGameModeBattle);
                dialog = ranking;
            }
            break;
        case kTagRules:
            if (auto rules = RuleLayer::create()) {
                rules->setDelegate(this);
                dialog = rules;
            }
            break;
        case kTagHistory:
            if (auto history = HistoryLayer::create()) {
                history->setDelegate(this);
                dialog = history;
            }
            break;
        case kTagHonor:
            if (auto honor = HonorBoardLayer::create()) {
                honor->setDelegate(this);
                dialog = honor;
            }
            break;
        default:
            return;
    }
    // A dialog that could not be built must not disable the buttons: they come back only through a
    // dialog's exit call, which would never arrive.
    if (!dialog) return;
    dialog->showIn(this, ModalLayer::kZOrder);
    setDialogButtonsEnabled(false);
}

void PvPLayer::setDialogButtonsEnabled(bool enabled) {
    for (const auto& button : buttons_) {
        if (button->getTag() != kTagBack) button->setEnabled(enabled);
    }
}

void PvPLayer::leaveForHome() {
    // Back pressed twice, or back followed by a popup's cancel, would otherwise lay a second
    // curtain and replace the scene twice.
    if (getChildByName<TranslateLayer>("TranslateLayer")) return;
    SoundManager::sharedManager()->stopAllSound();
    auto curtain = TranslateLayer::create();
    // The callback captures nothing, so it does not depend on the lobby still being there when it
    // runs.
    curtain->setCallback([] {
        RefPtr<Scene> home = ScreenRoutes::makeScene(SceneRoute::HomeMenu);
        if (!home) home = HomeLayer::createScene();
        Director::getInstance()->replaceSceneWithFade(home, RoundExit::kFadeSeconds);
    });
    addChild(curtain, RoundExit::kCurtainZOrder);
}
