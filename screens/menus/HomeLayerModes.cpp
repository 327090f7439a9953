// The home menu's ways into play: the six mode items, the item ring and the round it starts,
// the tutorial's first two steps, and the connect dialog's answers.

#include <cstdio>

#include "board/RoundExit.h"
#include "data/GameTypes.h"
#include "data/ModelManager.h"
#include "data/SoundManager.h"
#include "online/UserManager.h"
#include "screens/menus/HomeLayer.h"
#include "screens/menus/ItemsLayer.h"
#include "widgets/ModalLayer.h"
#include "widgets/Pictures.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenRoutes.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {
// The ring's backdrop over the home menu, and under the tutorial (which dims for itself).
constexpr float kRingDim = 200;
constexpr float kRingDimInTutorial = 0;
}  // namespace

void HomeLayer::playRound(int mode) {
    if (TranslateLayer* curtain =
            RoundExit::playAgain(this, static_cast<kGameMode>(mode), nullptr)) {
        curtain->setDelegate(this);
    }
}

void HomeLayer::modeItemPressed(int tag) {
    SoundManager::sharedManager()->playSound(kClickSound);
    UserManager* users = UserManager::getInstance();
    auto* models = ModelManager::getInstance();
    // A screen whose route is missing (a test's own routes) gives way to its first level.
    auto leaveTo = [this](SceneRoute route, kGameMode fallback, PuzzlesModel* firstLevel) {
        if (TranslateLayer* curtain = RoundExit::leaveTo(this, route, -1, fallback, firstLevel)) {
            curtain->setDelegate(this);
        }
    };
    switch (tag) {
        case kModeSingle:
            hideBanner();
            if (!users->getCanPlayGame(1)) {
                openShop(true);
            } else if (auto ring = ItemsLayer::create(kRingDim)) {
                ring->setTag(kGameModeSingle);
                ring->setDelegate(this);
                ring->showIn(this, ModalLayer::kZOrder);
            }
            break;
        case kModeBattle:
            if (!users->getIsLogin()) {
                openConnect(false);
            } else if (ScreenRoutes::hasScene(SceneRoute::BattleLobby)) {
                leaveTo(SceneRoute::BattleLobby, kGameModeBattle, nullptr);
            } else {
                // A battle needs its lobby to find an opponent: nothing to fall back on.
                std::fprintf(stderr, "tarnwick: no battle lobby to open\n");
            }
            break;
        case kModeEndless:
            playRound(kGameModeEndless);
            break;
        case kModeCampaign:
            leaveTo(SceneRoute::CampaignMap, kGameModeCampaign, models->getCampaignModel(1).get());
            break;
        case kModePuzzles:
            leaveTo(SceneRoute::PuzzlesScreen, kGameModePuzzle, models->getPuzzleModel(1).get());
            break;
        case kModeGreyed:
            hideBanner();
            if (auto notice = PopupLayer::createWithMessage("Notice!", "On processing!", "Ok",
                                                            "Cancel", true)) {
                notice->setDelegate(this);
                notice->showIn(this, ModalLayer::kZOrder);
            }
            break;
        default:
            break;
    }
}

void HomeLayer::itemsLayerLayerDidOK(ItemsLayer* layer) {
    if (!isTutorialMode) {
        UserManager* users = UserManager::getInstance();
        users->decreaseLife(1);
        users->saveLocalData(true);
        users->pushUserDataToServer();
    }
    playRound(layer ? layer->getTag() : kGameModeSingle);
}

void HomeLayer::itemsLayerLayerDidExit(ItemsLayer*) {
    if (isTutorialMode && tutorialLayer) tutorialLayer->setTutorialStep(1);
}

void HomeLayer::tutorialLayerDidFinishStep(TutorialLayer* tutorial, int step) {
    if (step != 1 || !tutorial) return;
    if (auto ring = ItemsLayer::create(kRingDimInTutorial)) {
        ring->setTag(kGameModeSingle);
        ring->setDelegate(this);
        ring->showIn(this, kZTutorial);
    }
    tutorial->finishCurrentTutorial();
    tutorial->setTutorialStep(2);
}

void HomeLayer::connectLayerDidConnected(ConnectLayer*) {
    optionBoard->removeChildByTag(kTagLoginBoard);
    // The connect button becomes the profile button: a new button in its place and slot.
    if (ImageButton* old = getOptionButton(kOptionProfile)) {
        if (auto profile = makeOptionButton(kOptionProfile, "sp_profile.png")) {
            profile->setPosition(old->getPosition());
            const bool inUse = !old->isEnabled();
            old->removeFromParent();
            optionBoard->addChild(profile, 1);
            optionButtons[kOptionProfile] = profile;
            // The dialog's closing answer gives the buttons back.
            if (inUse) setButtonEnable(profile.get(), true);
        }
    }
    if (UserManager::getInstance()->getUserDataModel()->getTutorial() == 0) startTutorial();
}

void HomeLayer::connectLayerDidConnectedFirstTime(ConnectLayer* layer) {
    connectLayerDidConnected(layer);
}

void HomeLayer::connectLayerDidExit(ConnectLayer*) {
    setButtonEnableAll(true);
    if (UserManager::getInstance()->getUserDataModel()->getOpenGame() == 1 && isTutorialMode) {
        startTutorial();
    }
}
