#pragma once
// PauseLayer: the pause screen over a round: resume, the settings, and quitting the round (after
// a confirmation) to the screen the round was started from.
//
// The play screen pauses itself before it shows this and resumes on pauseLayerDidExit. Quitting
// stops every sound and leaves through the loading curtain: a puzzle to the puzzles screen, a
// campaign level to the campaign map, a battle to the battle lobby (reported first as lost with
// a score of 1), anything else to the home menu. A way out to a screen that is not registered
// (ScreenRoutes) starts a new round of the same mode instead.

#include "board/PauseLayerDelegate.h"
#include "data/GameTypes.h"
#include "engine/sprite/Scale9Sprite.h"
#include "widgets/ModalLayer.h"
#include "widgets/PopupLayerDelegate.h"

class PuzzlesModel;

class PauseLayer : public ModalLayer, public PopupLayerDelegate {
public:
    // Button tags, as the pause screen's board gives them.
    static constexpr int kTagResume = 1;
    static constexpr int kTagSetting = 2;
    static constexpr int kTagQuit = 3;
    // pauseType: where quitting leads.
    static constexpr int kPauseHome = 0;
    static constexpr int kPausePuzzle = 1;
    static constexpr int kPauseCampaign = 2;
    static constexpr int kPauseBattle = 3;
    // The score an abandoned battle is reported with.
    static constexpr int kAbandonedBattlePoints = 1;

    // Never null: a missing picture only leaves its piece out.
    static engine::RefPtr<PauseLayer> create();
    PauseLayer();

    // Not owned, may be null; told before the pause screen removes itself.
    void setDelegate(PauseLayerDelegate* delegate) { delegate_ = delegate; }
    PauseLayerDelegate* getDelegate() const { return delegate_; }
    void setPauseType(int type) { pauseType_ = type; }
    int getPauseType() const { return pauseType_; }
    // The round's mode and level, for the fallback of a new round of the same mode.
    void setRound(kGameMode mode, PuzzlesModel* model) {
        mode_ = mode;
        model_ = model;
    }

    // Null only when "bg_popup.png" is missing.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }

    // The quit question's answers: cancel keeps the pause screen; OK quits the round.
    void popupLayerDidExit(PopupLayer* popup) override;
    void popupLayerDidOKClick(PopupLayer* popup) override;

private:
    void init();
    void resumePressed();
    void settingPressed();
    void quitPressed();

    PauseLayerDelegate* delegate_ = nullptr;
    int pauseType_ = kPauseHome;
    kGameMode mode_ = kGameModeSingle;
    PuzzlesModel* model_ = nullptr;
    engine::RefPtr<engine::Scale9Sprite> board_;
};
