#pragma once
// MissionCompleteLayer: the end of a campaign level or a puzzle, won or failed: the score
// counted up, the level's best score, and the ways on: replay (a life is spent; without one the
// shop opens on its lives tab), next or back (to the campaign map on the next level, or the
// puzzles screen), and sharing a won level.
//
// The result itself was recorded by the play screen when the level was won; this screen only
// sends the record on. A way out to a screen that is not registered (ScreenRoutes) starts a new
// round of the same mode instead. While it exists, a finished login opens the rankings of its
// mode.

#include "board/ResultScoreBlock.h"
#include "data/GameTypes.h"
#include "engine/sprite/Scale9Sprite.h"
#include "engine/ui/ImageButton.h"
#include "widgets/ModalLayer.h"

class PuzzlesModel;

class MissionCompleteLayer : public ModalLayer {
public:
    static constexpr int kTagReplay = 1;
    static constexpr int kTagNext = 2;
    static constexpr int kTagShare = 4;
    static constexpr int kTagHighScoreBadge = ResultScoreBlock::kTagBadge;
    // The finishing sparkle, a child of this dialog.
    static constexpr int kTagParticles = 6;

    // Never null: a missing picture only leaves its piece out.
    static engine::RefPtr<MissionCompleteLayer> create();
    MissionCompleteLayer();

    // The time and the integer are not used; the model is the level played (not owned; it must
    // outlive the dialog, as the game's models do; null reads as level 0). Dresses the dialog as
    // won or failed, shows the level's best and starts the count-up. Call once.
    void setGameInfo(kGameMode mode, int score, float time, int unused, bool success,
                     PuzzlesModel* model);
    int getDisplayedScore() const { return scoreBlock_ ? scoreBlock_->getDisplayedScore() : 0; }
    bool isSuccess() const { return success_; }
    // Null until setGameInfo.
    ResultScoreBlock* getScoreBlock() const { return scoreBlock_.get(); }
    // Null only when "bg_popup.png" is missing.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }

private:
    void init();
    // Grows the board to hold the score stack for the result; returns where the "Score" title
    // goes, a fraction of the board's height.
    float fitBoard();
    void dressAsWon();
    void dressAsFailed();
    void addTitle(const char* ribbon, const char* words, float wordsHeight);
    void replayPressed();
    void nextPressed();
    void sharePressed();

    kGameMode mode_ = kGameModeCampaign;
    bool success_ = false;
    PuzzlesModel* model_ = nullptr;
    engine::RefPtr<engine::Scale9Sprite> board_;
    // Holds the board's pieces when the board picture is missing.
    engine::Node* boardNode_ = nullptr;
    engine::Size boardSize_;
    engine::ImageButton* share_ = nullptr;
    engine::ImageButton* next_ = nullptr;
    // The highest top of the buttons, in board coordinates.
    float buttonsTop_ = 0;
    engine::RefPtr<ResultScoreBlock> scoreBlock_;
};
