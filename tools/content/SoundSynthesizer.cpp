/*
 * Turns JSON recipes into one OGG file per sound by running sox as a child process, and does the
 * mixing, scattering and loop cutting itself on Wave samples in memory. load reads the recipes and
 * gives up at the first bad one; build then hands each recipe to one of three builders by way of a
 * single job index. A builder passes its stages along as WAV files in a work directory that build
 * creates and removes, and its last sox call writes the OGG. File names come from the sound's name
 * alone, so names must differ across all three kinds.
 */
#include "tools/content/SoundSynthesizer.h"

#include <rapidjson/document.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/content/Parallel.h"

extern char** environ;

namespace fs = std::filesystem;

namespace content {

namespace {

// Splits at white space and knows no quotes, so a recipe cannot hold a sox argument with a space
// in it. A blank string gives no arguments.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Runs sox with the arguments; its own messages go to our stderr.
bool sox(const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> all = {"sox", "-V1"};
    all.insert(all.end(), args.begin(), args.end());
    // posix_spawnp takes mutable char pointers closed by a null. They point into the strings of
    // `all`, which must not change or grow between here and the spawn.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0) {
        error = "sox not found: install the Debian package sox";
        return false;
    }
    int status = 0;
    // Only a normal exit with status 0 is success; death by a signal fails too. Status 127 is
    // looked at apart because a child that cannot execute the program may report it this way,
    // after posix_spawnp has already returned 0.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            error = "sox not found: install the Debian package sox";
        else {
            error = "sox failed:";
            for (const auto& a : all) error += " " + a;
        }
        return false;
    }
    return true;
}

std::string stringOr(const rapidjson::Value& v, const char* key, const std::string& fallback) {
    return v.HasMember(key) && v[key].IsString() ? v[key].GetString() : fallback;
}

// A member of the wrong type counts as missing: a rate written as a string gives the fallback, not
// an error.
double numberOr(const rapidjson::Value& v, const char* key, double fallback) {
    return v.HasMember(key) && v[key].IsNumber() ? v[key].GetDouble() : fallback;
}

// Entries that are not strings are dropped. An empty result means there is no usable layer, and
// load refuses the recipe for it.
std::vector<std::string> layersOf(const rapidjson::Value& v) {
    std::vector<std::string> out;
    if (v.HasMember("layers") && v["layers"].IsArray())
        for (const auto& l : v["layers"].GetArray())
            if (l.IsString()) out.push_back(l.GetString());
    return out;
}

// Short events scattered over an ambience loop: rain drops, bird calls, fire crackles,
// bubbles of a creek.
void scatter(Wave& w, const std::string& kind, double density, unsigned seed) {
    // Each random value below comes from this one generator in a set order, so the same seed
    // repeats the pattern, and one more draw anywhere shifts whatever follows it.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    // Rounded down: 20 s at density 0.72 is 14.4, so 14 events. A product below 1 gives none.
    const int count = static_cast<int>(w.seconds() * density);
    const int rate = w.rate;
    for (int e = 0; e < count; ++e) {
        const long at = static_cast<long>(u(rng) * static_cast<double>(w.samples.size()));
        std::vector<float> ev;
        if (kind == "drops") {
            const double f = 1800 + 3200 * u(rng), len = 0.03;
            for (int i = 0; i < len * rate; ++i) {
                double t = static_cast<double>(i) / rate;
                // The phase f * (t + 2t²) means a frequency of f * (1 + 4t): a drop starting at
                // 3000 Hz ends at 3360 Hz after 0.03 s. By then the decay is at e^-4.8, below 1 %,
                // so the hard cut leaves hardly a step.
                ev.push_back(static_cast<float>(std::sin(2 * M_PI * f * (1 + 2 * t) * t) *
                                                std::exp(-t * 160)));
            }
            w.addWrapped(ev, at, static_cast<float>(0.05 + 0.12 * u(rng)));
        } else if (kind == "chirps") {
            // A call of a few rising-falling notes.
            const int notes = 2 + static_cast<int>(u(rng) * 4);
            const double base = 2600 + 1800 * u(rng), len = 0.05 + 0.06 * u(rng);
            const double gap = 0.03 + 0.06 * u(rng);
            // Drawn once per call, so its notes all glide the same way: from a base of 3000 Hz up
            // to about 4050 or down to about 1950, with a 4 % tremble at 60 Hz on top.
            const double dir = u(rng) < 0.5 ? 1 : -1;
            double phase = 0;
            for (int n = 0; n < notes; ++n) {
                for (int i = 0; i < len * rate; ++i) {
                    double t = static_cast<double>(i) / rate, k = t / len;
                    double f =
                        base * (1 + dir * 0.35 * k) * (1 + 0.04 * std::sin(2 * M_PI * 60 * t));
                    // The frequency changes with each sample, so the phase is summed step by step;
                    // multiplying a moving f by t would bend the pitch further. The envelope is
                    // zero at both ends of a note, so the pauses cut in without a click.
                    phase += 2 * M_PI * f / rate;
                    ev.push_back(static_cast<float>(std::sin(phase) * std::sin(M_PI * k)));
                }
                ev.insert(ev.end(), static_cast<size_t>(gap * rate), 0.0f);
            }
            w.addWrapped(ev, at, static_cast<float>(0.08 + 0.1 * u(rng)));
        } else if (kind == "crackles") {
            std::uniform_real_distribution<float> noise(-1, 1);
            // 4 to 14 ms of noise, 88 to 308 samples at 22050 Hz, each fading to about e^-8 by its
            // end.
            const int len = static_cast<int>((0.004 + 0.01 * u(rng)) * rate);
            for (int i = 0; i < len; ++i) ev.push_back(noise(rng) * std::exp(-8.0f * i / len));
            w.addWrapped(ev, at, static_cast<float>(0.1 + 0.4 * u(rng)));
        } else if (kind == "bubbles") {
            const double f0 = 300 + 500 * u(rng), len = 0.05 + 0.04 * u(rng);
            double phase = 0;
            for (int i = 0; i < len * rate; ++i) {
                double t = static_cast<double>(i) / rate;
                // Rises from f0 to 3.5 times f0 over the bubble, for example 400 to 1400 Hz.
                phase += 2 * M_PI * f0 * (1 + 2.5 * t / len) / rate;
                ev.push_back(static_cast<float>(std::sin(phase) * std::sin(M_PI * t / len)));
            }
            w.addWrapped(ev, at, static_cast<float>(0.05 + 0.08 * u(rng)));
        }
    }
}

}  // namespace

std::optional<SoundSynthesizer> SoundSynthesizer::load(const std::string& path,
                                                       std::string& error) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    // One message covers a file that does not open, JSON that does not parse and a root that is no
    // object. A section that is absent is no error; it just adds no sounds.
    if (!in || doc.Parse(text.str().c_str()).HasParseError() || !doc.IsObject()) {
        error = "cannot read the sound recipes " + path;
        return std::nullopt;
    }
    SoundSynthesizer s;
    s.rate_ = static_cast<int>(numberOr(doc, "rate", 22050));
    s.quality_ = static_cast<int>(numberOr(doc, "quality", 3));
    if (doc.HasMember("effects") && doc["effects"].IsObject()) {
        for (const auto& m : doc["effects"].GetObject()) {
            // Filled by position, so the order here must follow the fields of Effect; the same
            // holds for Ambience below.
            Effect e{m.name.GetString(), layersOf(m.value), stringOr(m.value, "chain", "")};
            if (e.layers.empty()) {
                error = "sound " + e.name + " has no layers";
                return std::nullopt;
            }
            s.effects_.push_back(e);
        }
    }
    if (doc.HasMember("ambience") && doc["ambience"].IsObject()) {
        for (const auto& m : doc["ambience"].GetObject()) {
            Ambience a{m.name.GetString(), numberOr(m.value, "seconds", 20), layersOf(m.value),
                       stringOr(m.value, "scatter", ""), numberOr(m.value, "density", 1)};
            if (a.layers.empty()) {
                error = "sound " + a.name + " has no layers";
                return std::nullopt;
            }
            s.ambience_.push_back(a);
        }
    }
    if (doc.HasMember("music") && doc["music"].IsObject()) {
        for (const auto& m : doc["music"].GetObject()) {
            // parse leaves its reason in `error`, and the name is put in front of it below.
            auto recipe = MusicComposer::parse(m.value, error);
            if (!recipe) {
                error = "music " + std::string(m.name.GetString()) + ": " + error;
                return std::nullopt;
            }
            s.music_.push_back(Music{m.name.GetString(), *recipe});
        }
    }
    return s;
}

std::vector<std::string> SoundSynthesizer::names() const {
    std::vector<std::string> out;
    for (const auto& e : effects_) out.push_back(e.name);
    for (const auto& a : ambience_) out.push_back(a.name);
    for (const auto& m : music_) out.push_back(m.name);
    std::sort(out.begin(), out.end());
    return out;
}

bool SoundSynthesizer::build(const std::string& dir, std::string& error) const {
    // The process id keeps two runs at the same time out of each other's files.
    const fs::path work = fs::temp_directory_path() /
                          ("tarnwick-sound-" + std::to_string(static_cast<long>(getpid())));
    std::error_code ec;
    fs::create_directories(work, ec);
    const size_t total = effects_.size() + ambience_.size() + music_.size();
    bool ok = Parallel::forEach(
        total,
        [&](size_t i, std::string& err) {
            // Music first: the longest jobs start early.
            if (i < music_.size()) return buildMusic(music_[i], work.string(), dir, err);
            // The index runs through the three lists laid end to end. With 3 music and 4 ambience
            // recipes, job 5 is ambience 2 and job 8 is effect 1.
            i -= music_.size();
            if (i < ambience_.size()) return buildAmbience(ambience_[i], work.string(), dir, err);
            i -= ambience_.size();
            return buildEffect(effects_[i], work.string(), dir, err);
        },
        error);
    // Runs after success and failure alike; passing `ec` keeps a failed clean-up from throwing or
    // changing the result.
    fs::remove_all(work, ec);
    return ok;
}

bool SoundSynthesizer::buildEffect(const Effect& e, const std::string& work, const std::string& dir,
                                   std::string& error) const {
    std::vector<std::string> parts;
    for (size_t i = 0; i < e.layers.size(); ++i) {
        const std::string part = work + "/" + e.name + "_" + std::to_string(i) + ".wav";
        // sox reads options as belonging to the file named after them: -n is the empty input, the
        // rate, channel and bit options describe `part`, and what follows `part` is the effect
        // chain.
        std::vector<std::string> args = {"-n", "-r", std::to_string(rate_), "-c", "1", "-b",
                                         "16", part};
        for (auto& w : words(e.layers[i])) args.push_back(w);
        if (!sox(args, error)) return false;
        parts.push_back(part);
    }
    std::vector<std::string> args;
    // sox mixes only two inputs or more, so a single layer goes in as a plain input.
    if (parts.size() > 1) args.push_back("-m");
    args.insert(args.end(), parts.begin(), parts.end());
    args.insert(args.end(), {"-C", std::to_string(quality_), dir + "/" + e.name + ".ogg"});
    // The chain has to stand before the closing gain: that one sets the peak to -3 dB and would be
    // undone by an effect after it.
    for (auto& w : words(e.chain)) args.push_back(w);
    // Every effect ends at the same loudness, so no sound drowns the others.
    args.insert(args.end(), {"gain", "-n", "-3"});
    return sox(args, error);
}

bool SoundSynthesizer::buildAmbience(const Ambience& a, const std::string& work,
                                     const std::string& dir, std::string& error) const {
    // One extra second past the loop is folded back over its start.
    const double fold = 1.5;
    std::vector<std::string> parts;
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const std::string part = work + "/" + a.name + "_" + std::to_string(i) + ".wav";
        // The synth length is given here, so an ambience layer starts with what follows it, such
        // as the wave type. A 20 s loop is rendered as 21.5 s.
        std::vector<std::string> args = {
            "-n", "-r",    std::to_string(rate_),           "-c", "1", "-b", "16",
            part, "synth", std::to_string(a.seconds + fold)};
        for (auto& w : words(a.layers[i])) args.push_back(w);
        if (!sox(args, error)) return false;
        parts.push_back(part);
    }
    Wave bed;
    bed.rate = rate_;
    for (const auto& p : parts) {
        auto w = Wave::load(p);
        if (!w) {
            error = "cannot read back " + p;
            return false;
        }
        // The first layer sets the length; the sum below runs over the shorter of the two, so a
        // longer layer loses its end.
        if (bed.samples.empty()) bed.samples.assign(w->samples.size(), 0.0f);
        for (size_t i = 0; i < std::min(bed.samples.size(), w->samples.size()); ++i)
            bed.samples[i] += w->samples[i];
    }
    // The order matters: folding comes first, so that events are spread over the finished loop,
    // and normalising comes last, so that it measures the events as well.
    bed.foldIntoLoop(a.seconds);
    if (!a.scatter.empty())
        scatter(bed, a.scatter, a.density, static_cast<unsigned>(std::hash<std::string>{}(a.name)));
    bed.normalise(0.7f);
    const std::string loop = work + "/" + a.name + ".wav";
    if (!bed.save(loop)) {
        error = "cannot write " + loop;
        return false;
    }
    return sox({loop, "-C", std::to_string(quality_), dir + "/" + a.name + ".ogg"}, error);
}

bool SoundSynthesizer::buildMusic(const Music& m, const std::string& work, const std::string& dir,
                                  std::string& error) const {
    Wave loop = MusicComposer::compose(m.recipe, rate_);
    // Reverb needs the sound before the loop point: render two turns, keep the second.
    Wave twice = loop;
    twice.samples.insert(twice.samples.end(), loop.samples.begin(), loop.samples.end());
    const std::string dry = work + "/" + m.name + "_dry.wav";
    const std::string wet = work + "/" + m.name + "_wet.wav";
    if (!twice.save(dry)) {
        error = "cannot write " + dry;
        return false;
    }
    // gain -n brings the peak of both turns together to -2 dB.
    if (!sox({dry, wet, "reverb", "35", "50", "70", "gain", "-n", "-2"}, error)) return false;
    auto room = Wave::load(wet);
    // The cut below reads up to twice the loop length, so a shorter file must stop here.
    if (!room || room->samples.size() < 2 * loop.samples.size()) {
        error = "cannot read back " + wet;
        return false;
    }
    Wave out;
    out.rate = rate_;
    // The second turn starts with the first one's reverb still ringing, just as the loop does when
    // it comes round. For 441000 samples the cut is 441000 up to 882000.
    out.samples.assign(room->samples.begin() + static_cast<long>(loop.samples.size()),
                       room->samples.begin() + static_cast<long>(2 * loop.samples.size()));
    const std::string final = work + "/" + m.name + ".wav";
    if (!out.save(final)) {
        error = "cannot write " + final;
        return false;
    }
    return sox({final, "-C", std::to_string(quality_), dir + "/" + m.name + ".ogg"}, error);
}

}  // namespace content
