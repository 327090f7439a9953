#include "board/RoundExit.h"

#include <optional>

#include "board/GameLayer.h"
#include "engine/scene/Director.h"
#include "online/UserManager.h"
#include "widgets/ModalLayer.h"
#include "widgets/TranslateLayer.h"

using namespace engine;

namespace {

// No route: a new round.
TranslateLayer* raiseCurtain(Node* host, std::optional<SceneRoute> route, int focus, kGameMode mode,
                             PuzzlesModel* model) {
    if (!host) return nullptr;
    // A second press under a curtain that is already up must not queue a second change.
    if (host->getChildByName<TranslateLayer>("TranslateLayer")) return nullptr;
    auto curtain = TranslateLayer::create();
    curtain->setCallback([route, focus, mode, model] {
        RefPtr<Scene> next = route ? ScreenRoutes::makeScene(*route, focus) : nullptr;
        if (!next) next = GameLayer::createScene(mode, model);
        Director::getInstance()->replaceSceneWithFade(next, RoundExit::kFadeSeconds);
    });
    host->addChild(curtain, RoundExit::kCurtainZOrder);
    return curtain.get();
}

}  // namespace

TranslateLayer* RoundExit::leaveTo(Node* host, SceneRoute route, int focus, kGameMode mode,
                                   PuzzlesModel* model) {
    return raiseCurtain(host, route, focus, mode, model);
}

TranslateLayer* RoundExit::playAgain(Node* host, kGameMode mode, PuzzlesModel* model) {
    return raiseCurtain(host, std::nullopt, -1, mode, model);
}

void RoundExit::replayForALife(Node* host, kGameMode mode, PuzzlesModel* model) {
    if (!host) return;
    UserManager* user = UserManager::getInstance();
    if (!user->getCanPlayGame(1)) {
        ScreenRoutes::openDialog(DialogRoute::Shop, host, ModalLayer::kZOrder,
                                 {{"tab", Value(kShopLivesTab)}});
        return;
    }
    // Taken before the curtain, so a second press cannot spend another (the curtain takes it).
    if (host->getChildByName<TranslateLayer>("TranslateLayer")) return;
    user->decreaseLife(1);
    user->saveLocalData(true);
    playAgain(host, mode, model);
}
