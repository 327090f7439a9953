/*
 * Turns a JSON particle description into a ParticleConfig. load() finds and reads the file,
 * parse() reads the text into a config that starts from its defaults, and load() then records the
 * folder. The small readers share one rule: a key that is absent, of the wrong type or not finite
 * leaves the field as it was, while a number out of range is clamped. So only a missing file or
 * text that is not a JSON object yields no config.
 */
#include "engine/particles/ParticleConfig.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

using Json = rapidjson::Value;

// The widest bound, for fields without a tighter range; a float near 1e6 still resolves steps of
// 1/16.
constexpr double kFinite = 1e6;

// FindMember needs an object, so callers check IsObject() first. The pointer aims into the
// document and is good only while that lives.
const Json* member(const Json& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// Takes the null that member() gives for an absent key, so lookups can be passed straight in.
std::optional<double> number(const Json* v) {
    if (!v || !v->IsNumber()) return std::nullopt;
    double d = v->GetDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Clamped in double first: a huge double does not fit a float.
void readFloat(const Json& obj, const char* key, float& out, double lo, double hi) {
    if (auto d = number(member(obj, key))) out = static_cast<float>(std::clamp(*d, lo, hi));
}

// An absent or unusable value leaves `out` unset, so the config can tell "not given" from a given
// 0.
void readOptionalFloat(const Json& obj, const char* key, std::optional<float>& out, double lo,
                       double hi) {
    if (auto d = number(member(obj, key))) out = static_cast<float>(std::clamp(*d, lo, hi));
}

// All or nothing: the array must hold exactly n finite numbers. On false, `out` may be partly
// written, so callers must not use it.
bool readNumbers(const Json* v, double* out, rapidjson::SizeType n) {
    if (!v || !v->IsArray() || v->Size() != n) return false;
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        auto d = number(&(*v)[i]);
        if (!d) return false;
        out[i] = *d;
    }
    return true;
}

void readVec2(const Json& obj, const char* key, Vec2& out, double lo, double hi) {
    double n[2];
    if (!readNumbers(member(obj, key), n, 2)) return;
    out = Vec2(static_cast<float>(std::clamp(n[0], lo, hi)),
               static_cast<float>(std::clamp(n[1], lo, hi)));
}

// Needs four components, each clamped to 0..1: [2, 0.5, 0, 1] becomes (1, 0.5, 0, 1), while an
// array of three is refused.
std::optional<Color4F> color(const Json& obj, const char* key) {
    double n[4];
    if (!readNumbers(member(obj, key), n, 4)) return std::nullopt;
    auto c = [&](int i) { return static_cast<float>(std::clamp(n[i], 0.0, 1.0)); };
    return Color4F(c(0), c(1), c(2), c(3));
}

void readColor(const Json& obj, const char* key, Color4F& out) {
    if (auto c = color(obj, key)) out = *c;
}

// The string value of key when it is one of `choices`, else -1.
int choice(const Json& obj, const char* key, std::initializer_list<const char*> choices) {
    const Json* v = member(obj, key);
    if (!v || !v->IsString()) return -1;
    int i = 0;
    for (const char* c : choices) {
        if (std::strcmp(v->GetString(), c) == 0) return i;
        ++i;
    }
    return -1;
}

// Keeps the slash, so a file name can be appended directly: "fx/fire.json" gives "fx/",
// "fire.json" gives "".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::optional<ParticleConfig> ParticleConfig::load(const std::string& file) {
    auto* fu = FileUtils::getInstance();
    const std::string full = file.empty() ? std::string() : fu->fullPathForFilename(file);
    auto text = full.empty() ? std::nullopt : fu->getStringFromFile(full);
    if (!text) {
        std::fprintf(stderr, "engine: particle description %s is missing\n", file.c_str());
        return std::nullopt;
    }
    auto config = parse(*text, file);
    // The folder comes from the resolved path, not the name asked for; parse() alone leaves it
    // untouched.
    if (config) config->folder = folderOf(full);
    return config;
}

std::optional<ParticleConfig> ParticleConfig::parse(std::string_view json,
                                                    const std::string& name) {
    rapidjson::Document doc;
    // Iterative, so that deeply nested input cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    // The object check must precede every member() call below.
    if (doc.HasParseError() || !doc.IsObject()) {
        std::fprintf(stderr, "engine: particle description %s is not a JSON object\n",
                     name.c_str());
        return std::nullopt;
    }

    ParticleConfig c;
    if (const Json* t = member(doc, "texture"); t && t->IsString()) {
        c.texture.assign(t->GetString(), t->GetStringLength());
    }
    if (auto n = number(member(doc, "maxParticles"))) {
        // Floored and clamped as a double before the cast, since converting an out-of-range double
        // to int is undefined: 12.7 gives 12, -3 gives 0.
        c.maxParticles =
            static_cast<int>(std::clamp(std::floor(*n), 0.0, double(kMaxParticlesLimit)));
    }
    readFloat(doc, "life", c.life, 0, 3600);
    readFloat(doc, "lifeVariance", c.lifeVariance, 0, 3600);
    // Must follow maxParticles and life, from which the default rate is derived: 100 particles
    // living 2 seconds give 50 per second. A life of 0 gives 0 instead of a division by zero. An
    // explicit emissionRate then replaces it.
    c.emissionRate = c.life > 0 ? static_cast<float>(c.maxParticles / c.life) : 0.0f;
    readFloat(doc, "emissionRate", c.emissionRate, 0, 100000);
    // The derived rate has not been clamped yet: 10 particles with a life of 0.00001 would give a
    // million.
    c.emissionRate = std::min(c.emissionRate, 100000.0f);
    readFloat(doc, "duration", c.duration, -1, kFinite);
    // Every negative duration becomes exactly -1, so -0.5 does too.
    if (c.duration < 0) c.duration = -1;
    readFloat(doc, "angle", c.angle, -kFinite, kFinite);
    readFloat(doc, "angleVariance", c.angleVariance, -kFinite, kFinite);
    readVec2(doc, "positionVariance", c.positionVariance, 0, 100000);

    readFloat(doc, "startSize", c.startSize, 0, 4096);
    readFloat(doc, "startSizeVariance", c.startSizeVariance, 0, 4096);
    readOptionalFloat(doc, "endSize", c.endSize, -1, 4096);
    // A negative endSize means the same as none given; 0 is kept as a real size.
    if (c.endSize && *c.endSize < 0) c.endSize.reset();
    readFloat(doc, "endSizeVariance", c.endSizeVariance, 0, 4096);
    readFloat(doc, "startSpin", c.startSpin, -kFinite, kFinite);
    readFloat(doc, "startSpinVariance", c.startSpinVariance, -kFinite, kFinite);
    readOptionalFloat(doc, "endSpin", c.endSpin, -kFinite, kFinite);
    readFloat(doc, "endSpinVariance", c.endSpinVariance, -kFinite, kFinite);
    readColor(doc, "startColor", c.startColor);
    readColor(doc, "startColorVariance", c.startColorVariance);
    if (auto e = color(doc, "endColor")) c.endColor = e;
    readColor(doc, "endColorVariance", c.endColorVariance);

    if (int b = choice(doc, "blend", {"normal", "additive"}); b >= 0) {
        c.blend = b == 0 ? BlendMode::Normal : BlendMode::Additive;
    }
    if (int p = choice(doc, "positionType", {"free", "relative", "grouped"}); p >= 0) {
        // "grouped" (index 2) is accepted and treated as Relative; an unknown word gives -1 and
        // keeps the default.
        c.positionType = p == 0 ? PositionType::Free : PositionType::Relative;
    }
    if (int m = choice(doc, "mode", {"gravity", "radius"}); m >= 0) {
        c.mode = m == 0 ? Mode::Gravity : Mode::Radius;
    }

    // Both mode blocks are read whatever `mode` says, so values for the unselected mode are filled
    // in as well.
    if (const Json* g = member(doc, "gravityMode"); g && g->IsObject()) {
        readVec2(*g, "gravity", c.gravity, -kFinite, kFinite);
        readFloat(*g, "speed", c.speed, -kFinite, kFinite);
        readFloat(*g, "speedVariance", c.speedVariance, -kFinite, kFinite);
        readFloat(*g, "radialAccel", c.radialAccel, -kFinite, kFinite);
        readFloat(*g, "radialAccelVariance", c.radialAccelVariance, -kFinite, kFinite);
        readFloat(*g, "tangentialAccel", c.tangentialAccel, -kFinite, kFinite);
        readFloat(*g, "tangentialAccelVariance", c.tangentialAccelVariance, -kFinite, kFinite);
    }
    if (const Json* r = member(doc, "radiusMode"); r && r->IsObject()) {
        readFloat(*r, "startRadius", c.startRadius, 0, 100000);
        readFloat(*r, "startRadiusVariance", c.startRadiusVariance, 0, 100000);
        readOptionalFloat(*r, "endRadius", c.endRadius, 0, 100000);
        readFloat(*r, "endRadiusVariance", c.endRadiusVariance, 0, 100000);
        readFloat(*r, "rotatePerSecond", c.rotatePerSecond, -kFinite, kFinite);
        readFloat(*r, "rotatePerSecondVariance", c.rotatePerSecondVariance, -kFinite, kFinite);
    }
    return c;
}

}  // namespace engine
