#pragma once
// RoundExit: the ways off a round's dialogs. Every scene change goes behind the loading curtain
// and then through a short fade via black; a replay spends a life first, or sends the player
// to the shop on its lives tab when there is none left.
//
// The screens a dialog leads to (home menu, maps, lobby) live in higher layers and are asked for
// through ScreenRoutes. While one of them is not registered, leaving for it starts a new round
// of the same mode and level instead, so the player is never stuck on a dialog.

#include "data/GameTypes.h"
#include "widgets/ScreenRoutes.h"

class PuzzlesModel;
class TranslateLayer;

class RoundExit {
public:
    // Where the curtain sits on its host.
    static constexpr int kCurtainZOrder = 100;
    static constexpr float kFadeSeconds = 0.5f;
    // The shop's lives tab.
    static constexpr int kShopLivesTab = 3;

    // Raises the curtain on `host`; when it has run, the scene of `route` (made then) replaces the
    // running one, or a new round of `mode` and `model` (may be null) when the route answers null.
    // Returns the curtain, or null when `host` is null or already has one up.
    static TranslateLayer* leaveTo(engine::Node* host, SceneRoute route, int focus, kGameMode mode,
                                   PuzzlesModel* model);
    // The same, straight to a new round of `mode` and `model`; no life is taken here.
    static TranslateLayer* playAgain(engine::Node* host, kGameMode mode, PuzzlesModel* model);
    // A replay that costs a life: with one, it is taken, the record saved and playAgain runs;
    // without, the shop route opens on its lives tab over `host` at z-order 99. A shop that is
    // not registered opens nothing, and nothing else happens.
    static void replayForALife(engine::Node* host, kGameMode mode, PuzzlesModel* model);
};
