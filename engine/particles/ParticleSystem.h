#pragma once
// ParticleSystem: a node that emits, moves and draws a cloud of small quads (sparks, glows,
// falling leaves), as a ParticleConfig describes.
//
// It steps while it is part of the running scene. Every random draw comes from
// Random::shared() in a fixed order, so a seeded run gives the same particles every time.
// Particles are emitted at the node's anchor point; "free" ones are kept in world space, so
// moving the emitter leaves them behind, "relative" ones in the node's own space. All live
// particles go to the renderer in one batch, with the system's texture and blend mode, tinted by
// the node's displayed colour and opacity.

#include <string>
#include <vector>

#include "engine/particles/ParticleConfig.h"
#include "engine/scene/Node.h"
#include "engine/sprite/SpriteFrame.h"

namespace engine {

class ParticleSystem : public Node {
public:
    // Null when the description is missing or unreadable (see ParticleConfig::load). A texture
    // that cannot be found only logs: the particles are then drawn as flat squares.
    static RefPtr<ParticleSystem> create(const std::string& file);
    static RefPtr<ParticleSystem> createWithConfig(const ParticleConfig& config);
    explicit ParticleSystem(const ParticleConfig& config);

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

    // Stops emitting; the particles already out live their lives.
    void stopSystem();
    // Starts over: no particles, emitting again, the duration counted from now.
    void resetSystem();
    // True while emitting.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    // When on, a system that has stopped emitting (its duration ran out, or stopSystem) removes
    // itself from its parent once its last particle has died. An endless system never does on
    // its own.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    // Seconds of emission from now on; negative is forever.
    void setDuration(float seconds);
    float getDuration() const { return config_.duration; }
    void setEmissionRate(float perSecond);
    float getEmissionRate() const { return config_.emissionRate; }
    // The pool size, clamped to 0..ParticleConfig::kMaxParticlesLimit; the newest particles
    // beyond it go at once.
    void setTotalParticles(int count);
    int getTotalParticles() const { return config_.maxParticles; }
    void setPosVar(Vec2 variance);
    Vec2 getPosVar() const { return config_.positionVariance; }
    // For particles emitted from now on.
    void setStartColor(Color4F c) { config_.startColor = c; }
    void setEndColor(Color4F c) { config_.endColor = c; }
    void setBlendMode(BlendMode b) { config_.blend = b; }
    BlendMode getBlendMode() const { return config_.blend; }
    void setPositionType(ParticleConfig::PositionType type);

    // The whole texture, or one frame of an atlas; null draws flat squares.
    void setTexture(RefPtr<Texture> texture);
    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

    const ParticleConfig& getConfig() const { return config_; }

private:
    struct Particle {
        Vec2 pos;
        Vec2 origin;  // where it was emitted from, for radial motion
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float spin = 0, deltaSpin = 0;
        float life = 0;
        // Gravity mode.
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        // Radius mode, radians and units.
        float angle = 0, deltaAngle = 0;
        float radius = 0, deltaRadius = 0;
    };

    void resolveTexture();
    void emit(const AffineTransform& toWorld);
    void advanceParticle(Particle& p, float dt) const;

    ParticleConfig config_;
    RefPtr<SpriteFrame> frame_;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    double owed_ = 0;  // particles due but not yet emitted
    double elapsed_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

}  // namespace engine
