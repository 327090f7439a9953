#pragma once
// ParticleConfig: what a particle effect looks like, as read from its description file.
//
// Descriptions keep the ".plist" names the game asks for ("halo.plist"), but their content is
// our own JSON object. Every key is optional; a missing key, or one whose value has the wrong
// type, keeps the default below, and numbers outside their range are clamped into it, so a
// damaged description still gives a harmless effect. Only a missing file, text that is not JSON
// or JSON that is not an object fails. Vectors are [x, y] arrays, colours [r, g, b, a] arrays
// of 0..1 channels; an array of the wrong length or with a non-number in it is a wrong type,
// and so is a "gravityMode" or "radiusMode" that is not an object. Unknown keys are ignored.
// Angles are degrees counter-clockwise from +x (90 is straight up), as y points up.
//
//   key                      unit               default           range
//   "texture"                file or frame      "" (flat squares) an atlas frame name, else a
//                                                                 picture beside the file, else
//                                                                 through the search paths
//   "maxParticles"           particles          100               0..5000
//   "emissionRate"           particles / s      maxParticles/life 0..100000 (the default keeps
//                                                                 the pool about full)
//   "duration"               s                  -1 (forever)      up to 1e6; negative is forever
//   "life", "lifeVariance"   s                  1, 0              0..3600
//   "angle", "angleVariance" degrees            90, 0             finite
//   "positionVariance"       [x, y] units       [0, 0]            0..100000
//   "startSize", "startSizeVariance"
//                            units (quad side)  16, 0             0..4096
//   "endSize", "endSizeVariance"
//                            units              start size, 0     0..4096; missing or negative
//                                                                 keeps each start size
//   "startSpin", "startSpinVariance"
//                            degrees clockwise  0, 0              finite
//   "endSpin", "endSpinVariance"
//                            degrees clockwise  start spin, 0     finite; missing keeps it
//   "startColor", "startColorVariance"
//                            [r, g, b, a] 0..1  [1,1,1,1], zeros  0..1
//   "endColor", "endColorVariance"
//                            [r, g, b, a] 0..1  start colour, 0s  0..1; missing keeps it
//   "blend"                  "normal" | "additive"               "normal"
//   "positionType"           "free" | "relative" | "grouped"      "free"
//   "mode"                   "gravity" | "radius"                 "gravity"
//   "gravityMode": {                            (used in gravity mode)
//     "gravity"              [x, y] units / s2  [0, 0]            finite
//     "speed", "speedVariance"
//                            units / s          100, 0            finite
//     "radialAccel", "radialAccelVariance"
//                            units / s2         0, 0              finite; positive pushes away
//                                                                 from the emission point
//     "tangentialAccel", "tangentialAccelVariance"
//                            units / s2         0, 0              finite; positive turns
//                                                                 counter-clockwise
//   }
//   "radiusMode": {                             (used in radius mode)
//     "startRadius", "startRadiusVariance"
//                            units              0, 0              0..100000
//     "endRadius", "endRadiusVariance"
//                            units              start radius, 0   0..100000; missing keeps it
//     "rotatePerSecond", "rotatePerSecondVariance"
//                            degrees / s        0, 0              finite; counter-clockwise
//   }
//
// "Finite" numbers are clamped to +-1e6 so that the motion maths stays finite. A variance v
// spreads a value evenly over [value - v, value + v]. "free" particles stay where they were
// emitted when the emitter moves afterwards (trails); "relative" ones, and "grouped", which is
// the same, move, turn and scale with it. In gravity mode a particle leaves in the direction
// "angle" at "speed"; in radius mode it circles the emission point starting at "angle", and
// position variance moves the centre it circles instead of its start. Directions and gravity
// are in the particles' own space: world axes for free particles, the emitter's for relative.
//
// Example, a soft glow that lasts half a second:
//
//   { "texture": "halo_dot.png", "maxParticles": 40, "duration": 0.5, "life": 0.8,
//     "startSize": 64, "endSize": 8, "startColor": [1, 0.9, 0.5, 1],
//     "endColor": [1, 0.5, 0.2, 0], "blend": "additive",
//     "gravityMode": { "speed": 120, "speedVariance": 40 }, "angleVariance": 180 }

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Renderer.h"

namespace engine {

struct ParticleConfig {
    enum class Mode { Gravity, Radius };
    enum class PositionType { Free, Relative };

    static constexpr int kMaxParticlesLimit = 5000;

    // The description in `file`, found through the search paths; nullopt (and one log line)
    // when the file is missing, is not JSON or is not a JSON object.
    static std::optional<ParticleConfig> load(const std::string& file);
    // The same from text; `name` only appears in the log line.
    static std::optional<ParticleConfig> parse(std::string_view json, const std::string& name);

    std::string texture;
    // Where the description was found ("" when made in code); pictures are looked for here
    // first.
    std::string folder;

    int maxParticles = 100;
    float emissionRate = 100;
    float duration = -1;
    float life = 1, lifeVariance = 0;
    float angle = 90, angleVariance = 0;
    Vec2 positionVariance;

    float startSize = 16, startSizeVariance = 0;
    std::optional<float> endSize;
    float endSizeVariance = 0;
    float startSpin = 0, startSpinVariance = 0;
    std::optional<float> endSpin;
    float endSpinVariance = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    std::optional<Color4F> endColor;
    Color4F endColorVariance{0, 0, 0, 0};

    BlendMode blend = BlendMode::Normal;
    PositionType positionType = PositionType::Free;
    Mode mode = Mode::Gravity;

    // Gravity mode.
    Vec2 gravity;
    float speed = 100, speedVariance = 0;
    float radialAccel = 0, radialAccelVariance = 0;
    float tangentialAccel = 0, tangentialAccelVariance = 0;

    // Radius mode.
    float startRadius = 0, startRadiusVariance = 0;
    std::optional<float> endRadius;
    float endRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    bool isEndless() const { return duration < 0; }
};

}  // namespace engine
