#pragma once
// ProgressTimer: shows part of a sprite's picture as a fill level, as a bar or as a clock sweep.
//
// Bar: the shown part grows from the midpoint, along the axes that the bar change rate picks
// (1 grows with the percentage, 0 always shows the whole extent). A bar filling from the left is
// midpoint (0, y) with rate (1, 0); from the top, midpoint (x, 1) with rate (0, 1).
// Radial: the shown part is swept clockwise from twelve o'clock around the midpoint, the angle
// growing evenly with the percentage as seen on screen (25 % is always a right angle).
// The picture is trimmed, not squeezed: quads and texture coordinates are cut together. The
// sprite itself is not a child; its frame, colour and flips are used.

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/sprite/Sprite.h"

namespace engine {

enum class ProgressTimerType { Bar, Radial };

class ProgressTimer : public Node {
public:
    // Null when `sprite` is null.
    static RefPtr<ProgressTimer> create(RefPtr<Sprite> sprite);
    ProgressTimer();

    // The content size follows the sprite's.
    void setSprite(RefPtr<Sprite> sprite);
    Sprite* getSprite() const { return sprite_.get(); }

    void setType(ProgressTimerType type) { type_ = type; }
    ProgressTimerType getType() const { return type_; }
    // Clamped to 0..100; anything not a number counts as 0.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // In 0..1 of the picture, (0, 0) its lower-left corner; clamped.
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    // Each axis clamped to 0..1.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    // Corners in 0..1 of the picture; y up.
    struct Piece {
        Vec2 bl, br, tl, tr;
    };
    std::vector<Piece> barPieces() const;
    std::vector<Piece> radialPieces() const;

    RefPtr<Sprite> sprite_;
    ProgressTimerType type_ = ProgressTimerType::Radial;
    float percentage_ = 0.0f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1.0f, 1.0f};
};

}  // namespace engine
