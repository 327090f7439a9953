// The play screen's calls out: sounds and music through the sound settings, and the player
// record's best score, options and achievement progress through the player-state owner.

#include "board/GameLayer.h"
#include "data/SingleModeData.h"
#include "data/SoundManager.h"
#include "data/UserDataModel.h"
#include "online/UserManager.h"

void GameLayer::playSound(const std::string& name) {
    SoundManager::sharedManager()->playSound(name);
}

void GameLayer::playMusic(const std::string& name) {
    SoundManager::sharedManager()->playBackgroundMusic(name, true);
}

int GameLayer::bestSingleScore() const {
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    if (!record || !record->getSingleModeData()) return 0;
    return record->getSingleModeData()->getScore();
}

bool GameLayer::isPreviewOptionOn() const {
    UserDataModel* record = UserManager::getInstance()->getUserDataModel();
    return record && record->getPreview() != 0;
}

void GameLayer::updateAchievement(int type, int n, int value) {
    UserManager::getInstance()->userUpdateChievementData(type, n, value);
}
