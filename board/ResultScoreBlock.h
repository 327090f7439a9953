#pragma once
// ResultScoreBlock: the score part of the round result dialogs: "Score" over the round's score
// on its plate, "Best Score" over the best, the count-up of the score and the new-high-score
// badge at its end.
//
// The block covers its board (same size, at the board's origin), so its pieces are laid out in
// board coordinates, stacked down from the "Score" title by their real heights; reach() tells a
// dialog how much of its board the stack needs. The count-up is one schedule of the block that
// adds as many points as the time since the last frame covers, one point per min(2 / score,
// 0.02) s, so any score is counted in at most two seconds and at no cost per point; it ends with
// the block.

#include "engine/math/Size.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

class ResultScoreBlock : public engine::Node {
public:
    // The badge's tag, a child of the block.
    static constexpr int kTagBadge = 5;
    // The plate behind the score.
    static constexpr int kTagScorePlate = 1;

    struct Layout {
        // The "Score" title's height, a fraction of the board's.
        float titleY = 0.88f;
        // Where the badge lands: a fraction of the board's width, and points above the score.
        float badgeX = 0.88f;
        float badgeDy = -10;
    };

    // How far the pieces stand above and below the "Score" title's centre line, in points.
    struct Reach {
        float above = 0;
        float below = 0;
    };

    static engine::RefPtr<ResultScoreBlock> create(engine::Size board, Layout layout);
    // The same for every board: the stack depends only on the pictures and the font.
    static Reach reach();
    ResultScoreBlock(engine::Size board, Layout layout);

    // Shows `best` at once and counts the score label up from 0 to `score` (a score below 1
    // stays "0" with no count-up and no badge). When the count ends and `badge` holds, the badge
    // drops onto the block. Call once.
    void show(int score, int best, bool badge);
    // What the score label shows now.
    int getDisplayedScore() const { return displayed_; }
    bool isCounting() const { return counting_; }

    // Null when the font is missing.
    engine::Label* getScoreLabel() const { return scoreLabel_.get(); }
    engine::Label* getBestLabel() const { return bestLabel_.get(); }

    // Seconds between two points of a count-up to `score` (> 0).
    static double stepSeconds(int score);

private:
    void startCounting();
    void countFor(float dt);
    void showBadge();

    Layout layout_;
    Reach reach_;
    float scoreY_ = 0;
    engine::RefPtr<engine::Label> scoreLabel_;
    engine::RefPtr<engine::Label> bestLabel_;
    int score_ = 0;
    int displayed_ = 0;
    bool badge_ = false;
    bool counting_ = false;
    double step_ = 0;
    double elapsed_ = 0;
};
