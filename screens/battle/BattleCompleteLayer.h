#pragma once
// BattleCompleteLayer: the battle's result over the play screen, once the battle service has
// taken the round's end: won or lost, the score counting up, the new battle rank. Its one
// button leads back to the battle lobby through the loading curtain.
//
// CONTRACT (kept by the screens that open it): create(), then setGameInfo(), then
// showIn(parent, 99). Node name "BattleCompleteLayer"; the OK button is "sp_ok".
//
// Being a result screen it counts towards the full-screen ad of the result screens, and it
// silences what the round was still playing. setGameInfo() dresses the board as won (the
// turning glow, the sparkle, the crest over the "you win" title) or lost, sends the record on
// and counts the score up: the label grows, one point shows per min(2 / score, 0.02) s, and it
// settles again. The count is one schedule that adds the points the time since the last frame
// covers, so any score is counted in at most two seconds and costs nothing per point. The board
// grows when the texts would not fit between its title and its button.
//
// Node names besides the two above (none of them pressable): the texts "message", "score" and
// "rank"; the title board "sp_title_complete" (won) or "sp_over_title" (lost) with its words
// "sp_titleyouwin" or "sp_titleyoulose"; on a win "sp_glow" (with "sp_bling" on it),
// "sp_leaf_complete" and "sp_win_battle".

#include "engine/sprite/Scale9Sprite.h"
#include "engine/text/Label.h"
#include "widgets/ModalLayer.h"

class BattleCompleteLayer : public ModalLayer {
public:
    static constexpr int kTagOK = 1;
    // The finishing sparkle of a win, a child of this dialog.
    static constexpr int kTagParticles = 6;
    static constexpr const char* kWonMessage = "CONGRATULATIONS!\nYou have won the Battle!";
    static constexpr const char* kLostMessage = "LET'S TRY MORE!";

    // Null, with a log line, when the board picture is missing.
    static engine::RefPtr<BattleCompleteLayer> create();
    BattleCompleteLayer();

    // Dresses the board for the result, shows `rank`, uploads the player record and starts the
    // count-up to `score` (a score below 1 stays "0" with no count-up). Call once; later calls
    // do nothing.
    void setGameInfo(int score, int rank, bool won);

    // What the score label shows now.
    int getDisplayedScore() const { return displayed_; }
    // From setGameInfo() until the label has settled back after the last point.
    bool isCounting() const { return counting_; }
    engine::Scale9Sprite* getBoard() const { return board_.get(); }
    // Null until setGameInfo(), or when the font is missing.
    engine::Label* getScoreLabel() const { return scoreLabel_.get(); }

private:
    bool init();
    // Lays the texts out from the bottom up and grows the board to hold them; returns where
    // the title board may start, in board coordinates (clear of the message).
    float layOutTexts(engine::Label* message, int rank);
    // The crest over the title of a win, the sparkle, and the win sound.
    void dressAsWon(float titleTop);
    // The title board standing at `bottom`, its words at `wordsHeight` of its height; returns
    // its top (`bottom` when the picture is missing).
    float addTitle(const char* board, const char* words, float wordsHeight, float bottom);
    void startCounting();
    void countFor(float dt);
    void okPressed();

    engine::RefPtr<engine::Scale9Sprite> board_;
    engine::RefPtr<engine::Label> scoreLabel_;
    float buttonTop_ = 0;
    bool infoSet_ = false;
    int score_ = 0;
    int displayed_ = 0;
    bool counting_ = false;
    double step_ = 0;
    double elapsed_ = 0;
};
