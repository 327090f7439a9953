/*
 * Turns a JSON recipe into a loop of music built from sine waves and noise, one bar for each
 * chord. parse() checks the recipe, loopSeconds() gives the length, and compose() walks the bars,
 * rendering each note with voice() or a drum function and mixing it into one buffer. Notes are
 * scale degrees until note() makes them MIDI numbers. One generator, seeded from the recipe, feeds
 * the rhythms, the melody, the plucked strings and the shaker in turn, so adding, dropping or
 * moving a random draw changes what follows it.
 */
#include "tools/content/MusicComposer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

namespace content {

namespace {

constexpr double kTau = 2 * M_PI;

// Equal temperament counted from A at MIDI 69: 69 gives 440 Hz, 57 an octave lower gives 220 Hz,
// and 60 gives about 261.6 Hz.
double frequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A note of an instrument: its samples, tail included.
std::vector<float> voice(const std::string& kind, int midi, double seconds, int rate,
                         std::mt19937& rng) {
    const double f = frequency(midi);
    double tail = 0.2;
    if (kind == "pad") tail = 0.9;
    if (kind == "bell" || kind == "pluck") tail = 1.2;
    if (kind == "bass") tail = 0.4;
    // The result is longer than the note asked for: a 0.5 second pluck has a 1.2 second tail,
    // about 74,970 samples at a rate of 44,100.
    const size_t n = static_cast<size_t>((seconds + tail) * rate);
    std::vector<float> out(n);
    if (kind == "pluck") {
        // Karplus-Strong: a burst of noise fed back through a delay of one period and a
        // two-tap average that softens it. The period is fractional (read between samples),
        // and the average's half-sample delay is taken off it, so high notes stay in tune.
        const double period = rate / f - 0.5;
        // Two samples more than the rounded-up period, so the earliest read back stays inside the
        // buffer. At 44,100 and 440 Hz the period is about 99.73 and seed is 102; the first reads
        // are at 2.27 and 1.27.
        const size_t seed = static_cast<size_t>(std::ceil(period)) + 2;
        std::uniform_real_distribution<float> noise(-1, 1);
        for (size_t i = 0; i < std::min(seed, n); ++i) out[i] = noise(rng);
        auto at = [&](double pos) {
            const size_t k = static_cast<size_t>(pos);
            const double frac = pos - k;
            return out[k] * (1 - frac) + out[k + 1] * frac;
        };
        for (size_t i = seed; i < n; ++i) {
            const double back = static_cast<double>(i) - period;
            // The two taps add up to 0.996 and not 1, so the string loses a little on each trip
            // round the delay and dies away.
            out[i] = static_cast<float>(0.498 * (at(back) + at(back - 1)));
        }
        // Kept apart from the loop above, which reads its own output: scaling there would feed the
        // release back into the string.
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / rate;
            double release = t > seconds ? std::exp(-(t - seconds) * 6) : 1.0;
            out[i] *= static_cast<float>(0.5 * release);
        }
        return out;
    }
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // A kind that no branch below handles leaves v at 0, so the note comes out as silence of
        // the usual length.
        double v = 0, env = 1;
        if (kind == "pad") {
            // Short notes get a shorter rise, so they still reach full level: 0.3 seconds for a
            // one-second note, 0.35 for a two-second one.
            const double attack = std::min(0.35, seconds * 0.3);
            env = std::min(1.0, t / attack);
            if (t > seconds) env *= std::exp(-(t - seconds) * 4);
            // Two copies a quarter of a percent either side of the pitch beat slowly against each
            // other, about 2.2 times a second at 440 Hz. The halving below brings the pair back to
            // the level of one.
            for (double detune : {0.9975, 1.0025}) {
                const double ph = kTau * f * detune * t;
                v += std::sin(ph) + 0.22 * std::sin(2 * ph) + 0.08 * std::sin(3 * ph);
            }
            v *= 0.5;
        } else if (kind == "bell") {
            // The decay ignores the note's length, which only sets how many samples there are; a
            // bell is not damped when its note ends. The higher partials carry a faster decay of
            // their own, so the tone grows purer as it rings.
            env = std::exp(-t * 2.6) * std::min(1.0, t / 0.004);
            const double ph = kTau * f * t;
            v = std::sin(ph) + 0.3 * std::sin(2 * ph) * std::exp(-t * 5) +
                0.12 * std::sin(4.2 * ph) * std::exp(-t * 9);
        } else if (kind == "flute") {
            env = std::min(1.0, t / 0.06);
            // The release is matched to the 0.2 second tail: exp(-3.6) leaves about 3 percent at
            // the last sample, which avoids an audible cut. Change the two together.
            if (t > seconds) env *= std::exp(-(t - seconds) * 18);
            const double vib = 1 + 0.004 * std::sin(kTau * 5.2 * t) * std::min(1.0, t / 0.3);
            const double ph = kTau * f * vib * t;
            v = std::sin(ph) + 0.18 * std::sin(2 * ph) + 0.06 * std::sin(3 * ph);
        } else if (kind == "bass") {
            env = std::min(1.0, t / 0.01) * std::exp(-t * 1.6);
            if (t > seconds) env *= std::exp(-(t - seconds) * 12);
            const double ph = kTau * f * t;
            v = std::sin(ph) + 0.28 * std::sin(2 * ph) + 0.06 * std::sin(3 * ph);
        }
        out[i] = static_cast<float>(v * env);
    }
    return out;
}

std::vector<float> kick(int rate) {
    std::vector<float> out(static_cast<size_t>(0.3 * rate));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The phase is summed sample by sample because the pitch is falling, from 115 Hz at the
        // start to about 48 Hz after a tenth of a second. Multiplying the current frequency by t
        // would bend the sweep.
        phase += kTau * (45 + 70 * std::exp(-t * 30)) / rate;
        out[i] = static_cast<float>(std::sin(phase) * std::exp(-t * 12));
    }
    return out;
}

std::vector<float> shaker(int rate, std::mt19937& rng) {
    std::vector<float> out(static_cast<size_t>(0.08 * rate));
    std::uniform_real_distribution<float> noise(-1, 1);
    float last = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        float n = noise(rng);
        // Subtracting the previous noise value takes out the low frequencies and leaves a hiss.
        // The 5 millisecond rise starts from zero, so there is no click.
        out[i] = static_cast<float>((n - last) * std::exp(-t * 55) * std::min(1.0, t / 0.005));
        last = n;
    }
    return out;
}

// Degrees start at 1, which leaves 0 free to mean failure. Case is ignored: "IV" and "iv" both
// give 4, and the scale decides whether the chord is major or minor.
int degreeOf(const std::string& roman, std::string& error) {
    static const char* names[] = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
    std::string lower;
    for (char c : roman) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int d = 0; d < 7; ++d)
        if (lower == names[d]) return d + 1;
    error = "\"" + roman + "\" is not a chord (I to VII)";
    return 0;
}

}  // namespace

std::optional<MusicComposer::Recipe> MusicComposer::parse(const rapidjson::Value& json,
                                                          std::string& error) {
    Recipe r;
    if (!json.IsObject()) {
        error = "a music recipe must be an object";
        return std::nullopt;
    }
    // An optional field that is absent or of the wrong type is passed over and the Recipe keeps
    // its default. A beats value written as 4.0 is not an integer to RapidJSON and is passed over
    // too.
    if (json.HasMember("bpm") && json["bpm"].IsNumber()) r.bpm = json["bpm"].GetDouble();
    if (json.HasMember("beats") && json["beats"].IsInt()) r.beats = json["beats"].GetInt();
    if (json.HasMember("root") && json["root"].IsInt()) r.root = json["root"].GetInt();
    if (json.HasMember("mode") && json["mode"].IsString())
        r.minor = std::string(json["mode"].GetString()) == "minor";
    if (json.HasMember("seed") && json["seed"].IsUint()) r.seed = json["seed"].GetUint();
    for (const char* key : {"lead", "arp", "drums"}) {
        if (json.HasMember(key) && json[key].IsString()) {
            std::string v = json[key].GetString();
            if (std::string(key) == "lead") r.lead = v;
            if (std::string(key) == "arp") r.arp = v;
            if (std::string(key) == "drums") r.drums = v;
        }
    }
    if (!json.HasMember("chords") || !json["chords"].IsArray() || json["chords"].Empty()) {
        error = "a music recipe needs \"chords\"";
        return std::nullopt;
    }
    for (const auto& c : json["chords"].GetArray()) {
        if (!c.IsString()) {
            error = "chords are roman numerals";
            return std::nullopt;
        }
        int d = degreeOf(c.GetString(), error);
        if (d == 0) return std::nullopt;
        r.chords.push_back(d);
    }
    // Checked after all fields are read, so defaults are covered as well. It also keeps bpm above
    // zero for the divisions in loopSeconds() and compose().
    if (r.bpm < 30 || r.bpm > 240 || r.beats < 2 || r.beats > 8) {
        error = "tempo or metre out of range";
        return std::nullopt;
    }
    return r;
}

// Eight chords of four beats at 120 bpm last 8 * 4 * 60 / 120 = 16 seconds.
double MusicComposer::loopSeconds(const Recipe& recipe) {
    return recipe.chords.size() * recipe.beats * 60.0 / recipe.bpm;
}

// Expects a recipe that parse() has accepted: the tempo, the metre and the chord degrees are used
// here without another check.
Wave MusicComposer::compose(const Recipe& r, int rate) {
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = r.minor ? minorScale : major;
    auto note = [&](int degree, int octave) {  // degree from 0, may run past 7
        // Brings the degree into 0 to 6 and moves the rest into octaves, also below zero. In
        // major, degree 9 is d 2 and one octave up, root + 16; degree -1 is d 6 and one octave
        // down, root - 1.
        int d = ((degree % 7) + 7) % 7;
        int o = octave + (degree - d) / 7;
        return r.root + 12 * o + scale[d];
    };
    std::mt19937 rng(r.seed);
    Wave w;
    w.rate = rate;
    const double beat = 60.0 / r.bpm;
    const double bar = beat * r.beats;
    // The buffer is exactly one loop long, with no room for the tails of the last notes, so voices
    // go in through addWrapped and not by direct index.
    w.samples.assign(static_cast<size_t>(loopSeconds(r) * rate), 0.0f);
    auto at = [&](double seconds) { return std::lround(seconds * rate); };

    const int bars = static_cast<int>(r.chords.size());
    // The melody's rhythms: the second half answers the first with the same steps.
    const std::vector<std::vector<double>> rhythms4 = {
        {1, 1, 2}, {2, 1, 1}, {1, 1, 1, 1}, {1.5, 0.5, 2}, {0.5, 0.5, 1, 2}, {3, 1}};
    // Each row lists note lengths in beats and adds up to 3, as each row above adds up to 4. The
    // melody's clock advances by these lengths, so a new row must keep the sum.
    const std::vector<std::vector<double>> rhythms3 = {{1, 1, 1}, {2, 1}, {1, 2}, {1.5, 0.5, 1}};
    const auto& rhythms = r.beats == 3 ? rhythms3 : rhythms4;
    std::vector<int> pick(bars);
    std::uniform_int_distribution<int> choose(0, static_cast<int>(rhythms.size()) - 1);
    // With eight bars, 0 to 3 are drawn and 4 to 7 repeat them. With five, bars 2 and 3 copy 0 and
    // 1, and bar 4 copies bar 2, which is filled by then; the loop must run upwards.
    for (int b = 0; b < bars; ++b) pick[b] = (b >= bars / 2) ? pick[b - bars / 2] : choose(rng);

    int melodyDegree = 7;  // the tonic an octave up
    for (int b = 0; b < bars; ++b) {
        // Recipe chords count from 1 and note() from 0. Stacking scale degrees 0, 2 and 4 lets the
        // scale colour the triad: II in major is degrees 1, 3, 5, or 2, 5, 9 semitones above the
        // root, a minor chord.
        const int chord = r.chords[b] - 1;
        const double start = b * bar;
        // Pad: the triad, held through the bar.
        for (int k : {0, 2, 4}) {
            auto v = voice("pad", note(chord + k, 0), bar, rate, rng);
            w.addWrapped(v, at(start), 0.075f);
        }
        // Bass: root on the first beat, fifth half-way for longer bars.
        w.addWrapped(voice("bass", note(chord, -2), beat * 1.8, rate, rng), at(start), 0.32f);
        if (r.beats >= 4)
            w.addWrapped(voice("bass", note(chord + 4, -2), beat * 1.8, rate, rng),
                         at(start + 2 * beat), 0.24f);
        // Arpeggio in eighths over the chord.
        if (r.arp != "none") {
            const int pattern[8] = {0, 2, 4, 7, 4, 2, 4, 7};
            // Two eighths to a beat, so a three-beat bar plays the first six entries of the
            // pattern and a bar of more than four beats starts it again.
            for (int e = 0; e < r.beats * 2; ++e) {
                int m = note(chord + pattern[e % 8], 0);
                w.addWrapped(voice(r.arp, m, beat * 0.5, rate, rng), at(start + e * beat * 0.5),
                             0.11f);
            }
        }
        // Melody: chord tones with steps between, home to the tonic in the last bar.
        if (r.lead != "none") {
            // The choice yields a temporary vector in either case, and binding it to a const
            // reference keeps it alive for the rest of the block.
            const auto& rhythm = (b == bars - 1) ? std::vector<double>{double(r.beats)}
                                                 : rhythms[static_cast<size_t>(pick[b])];
            double t = start;
            for (size_t i = 0; i < rhythm.size(); ++i) {
                if (b == bars - 1) {
                    melodyDegree = 7;
                } else {
                    // Nearest chord tone to where the tune is, sometimes a step away.
                    int best = melodyDegree, bestDist = 99;
                    // Candidates are folded by octaves into degrees 3 to 12, which holds the tune
                    // in one register. The current degree is skipped, so the tune moves on, and
                    // the earlier candidate wins a tie. Over IV (chord 3) with the tune on 7, the
                    // candidates are 3, 5, 7, 10, 12 and 7, and 5 is nearest.
                    for (int k : {0, 2, 4, 7, 9, 11}) {
                        int cand = chord + k;
                        while (cand < 3) cand += 7;
                        while (cand > 12) cand -= 7;
                        int dist = std::abs(cand - melodyDegree);
                        if (dist > 0 && dist < bestDist) {
                            best = cand;
                            bestDist = dist;
                        }
                    }
                    std::uniform_int_distribution<int> step(0, 3);
                    // One time in four the tune moves a single degree towards the chord tone
                    // instead of landing on it: from 7 with best at 9 it goes to 8, a passing
                    // note.
                    melodyDegree =
                        step(rng) == 0
                            ? std::clamp(melodyDegree + (best > melodyDegree ? 1 : -1), 3, 12)
                            : best;
                }
                const double len = rhythm[i] * beat;
                // The note is held for 92 percent of its slot, which parts it from the next, while
                // t moves on by the full length and keeps the rhythm on the beat.
                w.addWrapped(voice(r.lead, note(melodyDegree, 0), len * 0.92, rate, rng), at(t),
                             r.lead == "flute" ? 0.16f : 0.2f);
                t += len;
            }
        }
        // Percussion.
        for (int e = 0; e < r.beats * 2; ++e) {
            const double t = start + e * beat * 0.5;
            // e counts eighths, so odd values are off-beats. "soft" has one kick a bar and shakers
            // off the beat; "march" kicks every two beats and shakes on each eighth, louder on the
            // beat. Other values play no drums.
            if (r.drums == "soft") {
                if (e == 0) w.addWrapped(kick(rate), at(t), 0.35f);
                if (e % 2 == 1) w.addWrapped(shaker(rate, rng), at(t), 0.06f);
            } else if (r.drums == "march") {
                if (e % 4 == 0) w.addWrapped(kick(rate), at(t), 0.42f);
                w.addWrapped(shaker(rate, rng), at(t), e % 2 ? 0.05f : 0.08f);
            }
        }
    }
    // Stays after the last addWrapped, so it works on the finished mix and not on part of it.
    w.normalise(0.8f);
    return w;
}

}  // namespace content
