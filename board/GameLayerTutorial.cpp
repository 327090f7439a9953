// The tutorial of each mode on the play screen: the single mode's lesson, which plays each move
// it teaches on this board, and the one-page introductions of the other modes. The record's
// flag for the mode says whether it has been seen.

#include "board/GameLayer.h"
#include "data/ItemsModel.h"
#include "data/ModelManager.h"
#include "data/UserDataModel.h"
#include "engine/actions/Actions.h"
#include "online/UserManager.h"
#include "widgets/Pictures.h"
#include "widgets/TutorialLayer.h"

using namespace engine;

namespace {

constexpr const char* kNextStepKey = "tutorial_next_step";

// The first step of a mode's tutorial, or 0 when the record says it has been seen (or the mode
// has none).
int firstStepOf(kGameMode mode, const UserDataModel& record) {
    switch (mode) {
        case kGameModeSingle:
            return record.getTutorial() == 0 ? 3 : 0;
        case kGameModeTimeAttack:
            return record.getTimeAttackInfo() == 0 ? 30 : 0;
        case kGameModeCampaign:
            return record.getCampaignInfo() == 0 ? 40 : 0;
        case kGameModePuzzle:
            return record.getPuzzlesInfo() == 0 ? 53 : 0;
        case kGameModeEndless:
            return record.getEndlessInfo() == 0 ? 60 : 0;
        default:
            return 0;
    }
}

}  // namespace

int GameLayer::firstTutorialStep() const {
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    return record ? firstStepOf(gameMode, *record) : 0;
}

void GameLayer::startTutorial(int step) {
    auto overlay = TutorialLayer::create();
    if (!overlay) {
        round_.setTutorial(false, 0);  // no overlay to finish it: play on without it
        return;
    }
    overlay->setDelegate(this);
    tutorialLayer = overlay.get();
    // Over the board (so the moves it teaches show through the dim) and under the top controls.
    addChild(overlay, kZTutorial);
    round_.setTutorial(true, step);
    overlay->setTutorialStep(step);
}

void GameLayer::tutorialLayerDidStartStep(TutorialLayer*, int step) {
    tutorialStep = step;
    round_.setTutorial(true, step);
}

void GameLayer::tutorialLayerDidFinishStep(TutorialLayer* tutorial, int) {
    if (tutorial) tutorial->finishCurrentTutorial();
    switch (tutorialStep) {
        case 3:
            swapStone();
            showNextTutorialStep(1, false);
            break;
        case 4:
            moveTwoStone(kMoveLeft);
            showNextTutorialStep(1, false);
            break;
        case 5:
        case 11:
            moveTwoStone(kMoveRight);
            showNextTutorialStep(1, false);
            break;
        case 6:
        case 9:
        case 10:
        case 12:
            moveDownStone();
            showNextTutorialStep(1, false);
            break;
        case 13:
            moveDownStone();
            showNextTutorialStep(3, true);
            break;
        case 7:
        case 8:
        case 14:
            showNextTutorialStep(1, false);
            break;
        default:
            break;
    }
}

void GameLayer::showNextTutorialStep(float delay, bool freshOverlay) {
    // The overlay announced the next step already (tutorialLayerDidStartStep); it shows after
    // the board has played the move.
    scheduleOnce(
        [this, freshOverlay](float) {
            if (!tutorialLayer) return;
            if (freshOverlay) {
                auto overlay = TutorialLayer::create();
                if (overlay) {
                    tutorialLayer->setDelegate(nullptr);
                    tutorialLayer->removeFromParent();
                    overlay->setDelegate(this);
                    tutorialLayer = overlay.get();
                    addChild(overlay, kZTutorial);
                }
            }
            tutorialLayer->setTutorialStep(tutorialStep);
        },
        delay, kNextStepKey);
}

void GameLayer::tutorialLayerDidFinishAll(TutorialLayer*) {
    unschedule(kNextStepKey);
    round_.setTutorial(false, 0);
    if (tutorialLayer) {
        tutorialLayer->setDelegate(nullptr);
        tutorialLayer->removeFromParent();
        tutorialLayer = nullptr;
    }
    UserManager* users = UserManager::getInstance();
    UserDataModel* record = users->getUserDataModel();
    switch (gameMode) {
        case kGameModeSingle: {
            record->setTutorial(1);
            users->userBuyItem(9, 1);
            // The item the lesson gave grows out of the middle of the screen and fades.
            RefPtr<ItemsModel> item = ModelManager::getInstance()->getItemsModel(9);
            if (auto picture = item ? pictures::sprite(item->getImage()) : nullptr) {
                picture->setPosition(visibleOrigin_ + visibleSize_ * 0.5f);
                addChild(picture, 10, "tutorial_item");
                picture->runAction(Sequence::create(
                    {ScaleTo::create(1, 3), FadeOut::create(0.5f), RemoveSelf::create()}));
            }
            break;
        }
        case kGameModeTimeAttack:
            record->setTimeAttackInfo(1);
            scheduleUpdate();
            break;
        case kGameModeEndless:
            record->setEndlessInfo(1);
            break;
        case kGameModeCampaign:
            record->setCampaignInfo(1);
            break;
        case kGameModePuzzle:
            record->setPuzzlesInfo(1);
            break;
        default:
            break;
    }
    users->saveLocalData(true);
    users->pushUserDataToServer();
}
