/*
 * Runs a pool of particles from a copy of a ParticleConfig that the setters may change on the way.
 * Each update ages, moves and compacts the live particles, then emits those that are due; draw
 * turns each live one into a quad of a single batch. A particle's pos and origin are in world
 * space or in the node's own, as config_.positionType says, and emit, draw and setPositionType
 * must agree on that. The pool stays in order of birth.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Random.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// value +- variance, one draw.
float spread(float value, float variance) {
    // The draw is taken even when variance is 0, which keeps the random sequence in step. With
    // value 100 and variance 40, a draw of -0.5 gives 80.
    return value + variance * Random::shared().nextMinus1To1();
}

Color4F spread(Color4F c, Color4F v) {
    // Named draws: the order of evaluation of arguments is unspecified, ours must be fixed.
    const float r = spread(c.r, v.r);
    const float g = spread(c.g, v.g);
    const float b = spread(c.b, v.b);
    const float a = spread(c.a, v.a);
    auto unit = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    return {unit(r), unit(g), unit(b), unit(a)};
}

// Scales a 0..1 channel by a 0..255 tint and rounds: 0.5 of 255 gives 128. advanceParticle sums
// colour steps without a clamp, so the range is enforced here, before the cast to a byte.
uint8_t channel(float unit, uint8_t tint) {
    return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * tint));
}

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    auto config = ParticleConfig::load(file);
    return config ? createWithConfig(*config) : nullptr;
}

RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return makeRef<ParticleSystem>(config);
}

ParticleSystem::ParticleSystem(const ParticleConfig& config) : config_(config) {
    config_.maxParticles = std::clamp(config_.maxParticles, 0, ParticleConfig::kMaxParticlesLimit);
    config_.emissionRate = std::max(0.0f, config_.emissionRate);
    config_.life = std::max(0.0f, config_.life);
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    resolveTexture();
}

// Tries an atlas frame first, then a file beside the description, then the search paths. An early
// return without a frame leaves frame_ null.
void ParticleSystem::resolveTexture() {
    const std::string& name = config_.texture;
    if (name.empty()) return;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        frame_ = f;
        return;
    }
    if (name.find("..") != std::string::npos) {
        std::fprintf(stderr, "engine: particle texture %s is not a plain name\n", name.c_str());
        return;
    }
    auto* tc = TextureCache::getInstance();
    RefPtr<Texture> texture;
    // The two strings are joined as they are, so folder has to end with its own separator.
    if (!config_.folder.empty() && name[0] != '/' &&
        FileUtils::getInstance()->isFileExist(config_.folder + name)) {
        texture = tc->addImage(config_.folder + name);
    }
    if (!texture) texture = tc->addImage(name);  // logs when missing
    frame_ = SpriteFrame::create(texture);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that a NaN dt is turned away along with zero and negative ones.
    if (!(dt > 0)) return;

    // Age first, so a particle born this frame is drawn at its birth state.
    size_t kept = 0;
    // Survivors slide down over the dead in place, which keeps their order. With five particles of
    // which 1 and 3 die, 2 moves to slot 1 and 4 to slot 2, and the resize below cuts the pool to
    // three.
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) continue;
        advanceParticle(p, dt);
        if (kept != i) particles_[kept] = p;
        ++kept;
    }
    particles_.resize(kept);

    if (active_) {
        const size_t room = static_cast<size_t>(config_.maxParticles);
        // The fraction left over is carried to the next frame, so the rate holds at any frame
        // time. At 100 per second and a dt of 0.016, the first frame owes 1.6 and emits one; the
        // next owes 2.2 and emits two.
        owed_ += static_cast<double>(config_.emissionRate) * dt;
        if (owed_ >= 1 && particles_.size() < room) {
            const AffineTransform toWorld = getNodeToWorldTransform();
            while (owed_ >= 1 && particles_.size() < room) {
                emit(toWorld);
                owed_ -= 1;
            }
        }
        // A full pool does not save up a burst for when it has room again.
        if (particles_.size() >= room) owed_ = std::min(owed_, 1.0);
        // Time is counted after emitting, so the step in which the duration runs out still emits
        // in full, and a duration of 0 gives one step of emission.
        elapsed_ += dt;
        if (config_.duration >= 0 && elapsed_ >= config_.duration) active_ = false;
    }

    // Safe from inside our own update: the scheduler keeps us alive until we return.
    if (autoRemove_ && !active_ && particles_.empty() && getParent()) removeFromParent();
}

void ParticleSystem::emit(const AffineTransform& toWorld) {
    const ParticleConfig& c = config_;
    Particle p;
    // Always the same draws in the same order, whatever the variances, so that a change to one
    // value of a description does not reshuffle every other.
    p.life = std::max(0.0f, spread(c.life, c.lifeVariance));
    const float dx = c.positionVariance.x * Random::shared().nextMinus1To1();
    const float dy = c.positionVariance.y * Random::shared().nextMinus1To1();
    const Color4F start = spread(c.startColor, c.startColorVariance);
    const Color4F end = c.endColor ? spread(*c.endColor, c.endColorVariance) : start;
    const float startSize = std::max(0.0f, spread(c.startSize, c.startSizeVariance));
    const float endSize =
        c.endSize ? std::max(0.0f, spread(*c.endSize, c.endSizeVariance)) : startSize;
    const float startSpin = spread(c.startSpin, c.startSpinVariance);
    const float endSpin = c.endSpin ? spread(*c.endSpin, c.endSpinVariance) : startSpin;
    const float angle = spread(c.angle, c.angleVariance) * kDegToRad;

    Vec2 source = getAnchorPointInPoints();
    if (c.positionType == ParticleConfig::PositionType::Free) source = toWorld.apply(source);
    // Added after source has been taken to world space, so for free particles the offset lies
    // along the world axes and is neither turned nor scaled with the emitter.
    const Vec2 offset(dx, dy);

    // A particle that lives no time changes by nothing rather than by infinity.
    const float perSecond = p.life > 0 ? 1.0f / p.life : 0.0f;
    p.color = start;
    // Rates are chosen so that the end value is reached as life runs out: alpha going from 1 to 0
    // over 0.8 s changes by -1.25 per second.
    p.deltaColor = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                    (end.b - start.b) * perSecond, (end.a - start.a) * perSecond};
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * perSecond;
    p.spin = startSpin;
    p.deltaSpin = (endSpin - startSpin) * perSecond;

    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = spread(c.speed, c.speedVariance);
        p.radialAccel = spread(c.radialAccel, c.radialAccelVariance);
        p.tangentialAccel = spread(c.tangentialAccel, c.tangentialAccelVariance);
        p.origin = source;
        p.pos = source + offset;
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    } else {
        const float startRadius = std::max(0.0f, spread(c.startRadius, c.startRadiusVariance));
        const float endRadius =
            c.endRadius ? std::max(0.0f, spread(*c.endRadius, c.endRadiusVariance)) : startRadius;
        p.deltaAngle = spread(c.rotatePerSecond, c.rotatePerSecondVariance) * kDegToRad;
        p.angle = angle;
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * perSecond;
        // The offset belongs in origin here, because advanceParticle rebuilds pos from origin,
        // angle and radius at each step and would lose an offset added to pos alone.
        p.origin = source + offset;
        p.pos = p.origin + Vec2(std::cos(angle), std::sin(angle)) * startRadius;
    }
    particles_.push_back(p);
}

void ParticleSystem::advanceParticle(Particle& p, float dt) const {
    if (config_.mode == ParticleConfig::Mode::Gravity) {
        Vec2 radial;
        const Vec2 away = p.pos - p.origin;
        const float len = away.length();
        // A particle exactly at its origin has no outward direction. radial then stays zero, which
        // avoids dividing by zero and leaves only gravity to act on it.
        if (len > 0) radial = away / len;
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel =
            config_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
        // Velocity is updated before position, so a change of acceleration already shows in this
        // step's move.
        p.velocity += accel * dt;
        p.pos += p.velocity * dt;
    } else {
        p.angle += p.deltaAngle * dt;
        p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
        p.pos = p.origin + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.spin += p.deltaSpin * dt;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWorld) {
    if (particles_.empty() || getDisplayedOpacity() == 0) return;
    const bool free = config_.positionType == ParticleConfig::PositionType::Free;
    const Rect uv = frame_ ? frame_->getUVRect() : Rect(0, 0, 1, 1);
    const Color3B tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    quads_.clear();
    for (const Particle& p : particles_) {
        const float half = p.size / 2;
        AffineTransform t = AffineTransform::translation(p.pos.x, p.pos.y);
        // The quad is built around (0, 0), so with the rotation applied first and the translation
        // second it turns about its own centre.
        if (p.spin != 0) t = t * AffineTransform::rotation(p.spin);
        if (!free) t = toWorld * t;
        const Color4B color(channel(p.color.r, tint.r), channel(p.color.g, tint.g),
                            channel(p.color.b, tint.b), channel(p.color.a, opacity));
        quads_.push_back(makeQuad(t, Rect(-half, -half, p.size, p.size), uv, color));
    }
    renderer.drawQuads(getTexture(), quads_.data(), quads_.size(), config_.blend,
                       getShaderProgram());
}

void ParticleSystem::stopSystem() {
    active_ = false;
    owed_ = 0;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    active_ = true;
    owed_ = 0;
    elapsed_ = 0;
}

void ParticleSystem::setDuration(float seconds) {
    // All negative values become -1. active_ is left alone, so a system that has already stopped
    // emits again only after resetSystem.
    config_.duration = seconds < 0 ? -1.0f : seconds;
    elapsed_ = 0;
}

void ParticleSystem::setEmissionRate(float perSecond) {
    config_.emissionRate = perSecond > 0 ? std::min(perSecond, 100000.0f) : 0.0f;
}

void ParticleSystem::setTotalParticles(int count) {
    config_.maxParticles = std::clamp(count, 0, ParticleConfig::kMaxParticlesLimit);
    if (particles_.size() > static_cast<size_t>(config_.maxParticles)) {
        // Cutting the tail removes the youngest, since emit appends and update keeps the order.
        particles_.resize(static_cast<size_t>(config_.maxParticles));
    }
}

void ParticleSystem::setPosVar(Vec2 variance) {
    config_.positionVariance = Vec2(std::fabs(variance.x), std::fabs(variance.y));
}

void ParticleSystem::setPositionType(ParticleConfig::PositionType type) {
    // Mapping for an unchanged type would put the positions through the transform a second time.
    if (type == config_.positionType) return;
    // Particles already out keep their place on screen.
    const AffineTransform toWorld = getNodeToWorldTransform();
    const AffineTransform map =
        type == ParticleConfig::PositionType::Free ? toWorld : toWorld.inverse();
    for (Particle& p : particles_) {
        p.pos = map.apply(p.pos);
        p.origin = map.apply(p.origin);
    }
    config_.positionType = type;
}

void ParticleSystem::setTexture(RefPtr<Texture> texture) {
    frame_ = SpriteFrame::create(std::move(texture));
}

void ParticleSystem::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    frame_ = std::move(frame);
}

}  // namespace engine
