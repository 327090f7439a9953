#pragma once
// GameOverLayer: the end of a round that has no level: the score counted up, the best score of
// the mode (with the new-high-score badge when this round made it), and the ways on: replay
// (a life is spent; without one the shop opens on its lives tab), back, the rankings, sharing a
// picture of the screen.
//
// Showing it records the score in the player record (UserManager::updateScore) and sends the
// record on. A way out to a screen that is not registered (ScreenRoutes) starts a new round of
// the same mode instead. While it exists, a finished login opens the rankings of its mode.

#include <memory>
#include <string>

#include "board/ResultScoreBlock.h"
#include "data/GameTypes.h"
#include "engine/sprite/Scale9Sprite.h"
#include "widgets/ModalLayer.h"

class PuzzlesModel;

class GameOverLayer : public ModalLayer {
public:
    static constexpr int kTagReplay = 1;
    static constexpr int kTagBack = 2;
    static constexpr int kTagRanking = 3;
    static constexpr int kTagShare = 4;
    static constexpr int kTagHighScoreBadge = ResultScoreBlock::kTagBadge;
    // The picture the share button sends, in the writable folder.
    static constexpr const char* kShareFile = "image_1.png";

    // Never null: a missing picture only leaves its piece out.
    static engine::RefPtr<GameOverLayer> create();
    GameOverLayer();

    // The round's mode and score (the time and the integer are not used); the model is the
    // puzzle replayed (may be null). Records the score, shows the best and starts the count-up.
    // Call once.
    void setGameInfo(kGameMode mode, int score, float time, int unused, PuzzlesModel* model);
    // What the score label shows now (it counts up from 0).
    int getDisplayedScore() const { return scoreBlock_ ? scoreBlock_->getDisplayedScore() : 0; }
    // Null until setGameInfo.
    ResultScoreBlock* getScoreBlock() const { return scoreBlock_.get(); }
    // Null only when "bg_popup.png" is missing.
    engine::Scale9Sprite* getBoard() const { return board_.get(); }

    // Captures the next frame to kShareFile; afterCaptured follows on the main loop, unless the
    // dialog has gone by then.
    void captureWithCallback();
    // On success, hands the picture at `path` to the platform's share sheet.
    void afterCaptured(bool succeeded, const std::string& path);

private:
    void init();
    void replayPressed();
    void backPressed();
    void rankingPressed();

    kGameMode mode_ = kGameModeSingle;
    PuzzlesModel* model_ = nullptr;
    engine::RefPtr<engine::Scale9Sprite> board_;
    // Holds the board's pieces when the board picture is missing.
    engine::Node* boardNode_ = nullptr;
    engine::RefPtr<ResultScoreBlock> scoreBlock_;
    // A capture's call-back holds it weakly: the dialog may go before the frame is drawn.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
