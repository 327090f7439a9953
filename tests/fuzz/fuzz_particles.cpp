// Particle descriptions as a damaged or hostile file may hold them. Whatever parses gives a
// harmless effect: every number finite and inside its documented range, and a system built
// from it that runs for a while never holds more particles than its pool.

#include <cmath>

#include "engine/particles/ParticleConfig.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Bound for the values that have no narrower range of their own. It is stricter than being finite:
// 2,000,000 is a finite float and still fails.
constexpr float kFinite = 1e6f;

// Both ends are allowed, so a life of 0 or of 3600 passes, while NaN and the infinities fail
// whatever the range.
void within(float value, float low, float high, const char* what) {
    fuzz::check(std::isfinite(value) && value >= low && value <= high, what);
}
void finite(float value, const char* what) {
    within(value, -kFinite, kFinite, what);
}
void channels(const engine::Color4F& c, const char* what) {
    for (float channel : {c.r, c.g, c.b, c.a}) within(channel, 0, 1, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // startDirector() returns nothing, so the comma expression supplies the true that initializes
    // the static; the call is made for the first input only.
    static const bool ready = (fuzz::startDirector(), true);
    (void)ready;
    auto config = engine::ParticleConfig::parse(fuzz::text(data, size), "fuzz.plist");
    if (!config) return 0;
    const engine::ParticleConfig& c = *config;

    // The lower bound matters again in the frame loop, where this count is cast to an unsigned
    // type.
    fuzz::check(c.maxParticles >= 0 && c.maxParticles <= engine::ParticleConfig::kMaxParticlesLimit,
                "maxParticles out of range");
    within(c.emissionRate, 0, 100000, "emissionRate out of range");
    // There is no lower bound here: a negative duration passes as long as it is finite.
    fuzz::check(std::isfinite(c.duration) && c.duration <= kFinite, "duration out of range");
    within(c.life, 0, 3600, "life out of range");
    within(c.lifeVariance, 0, 3600, "lifeVariance out of range");
    finite(c.angle, "angle not finite");
    finite(c.angleVariance, "angleVariance not finite");
    within(c.positionVariance.x, 0, 100000, "positionVariance out of range");
    within(c.positionVariance.y, 0, 100000, "positionVariance out of range");
    within(c.startSize, 0, 4096, "startSize out of range");
    within(c.startSizeVariance, 0, 4096, "startSizeVariance out of range");
    // The end values held as optionals are checked only when the description gave them; their
    // variances are plain values and are checked regardless.
    if (c.endSize) within(*c.endSize, 0, 4096, "endSize out of range");
    within(c.endSizeVariance, 0, 4096, "endSizeVariance out of range");
    for (float v :
         {c.startSpin, c.startSpinVariance, c.endSpinVariance, c.gravity.x, c.gravity.y, c.speed,
          c.speedVariance, c.radialAccel, c.radialAccelVariance, c.tangentialAccel,
          c.tangentialAccelVariance, c.rotatePerSecond, c.rotatePerSecondVariance}) {
        finite(v, "a motion value not finite");
    }
    if (c.endSpin) finite(*c.endSpin, "endSpin not finite");
    channels(c.startColor, "startColor out of range");
    channels(c.startColorVariance, "startColorVariance out of range");
    if (c.endColor) channels(*c.endColor, "endColor out of range");
    channels(c.endColorVariance, "endColorVariance out of range");
    for (float v : {c.startRadius, c.startRadiusVariance, c.endRadiusVariance}) {
        within(v, 0, 100000, "a radius out of range");
    }
    if (c.endRadius) within(*c.endRadius, 0, 100000, "endRadius out of range");

    // A copy, so that clearing the texture leaves the parsed configuration as it was; its
    // maxParticles is still read below.
    engine::ParticleConfig flat = c;
    flat.texture.clear();  // the pictures are not what is tried here
    auto system = engine::ParticleSystem::createWithConfig(flat);
    fuzz::check(system != nullptr, "a parsed description builds no system");
    // Thirty steps of 1/60 s simulate half a second. Counting after each step also catches an
    // excess that would be gone by the last one.
    for (int frame = 0; frame < 30; ++frame) {
        system->update(1.0f / 60.0f);
        // With maxParticles at 0 the system must stay empty. A negative limit would turn into a
        // huge number in the cast and let any count pass, which the range check above rules out.
        fuzz::check(system->getParticleCount() <= static_cast<size_t>(c.maxParticles),
                    "more particles than the pool");
    }
    return 0;
}
