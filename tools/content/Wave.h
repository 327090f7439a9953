#pragma once
// Wave: mono sound in memory, float samples at one rate, for the parts of our sounds that are
// composed note by note or looped by hand before sox encodes them.

#include <optional>
#include <string>
#include <vector>

namespace content {

struct Wave {
    int rate = 22050;
    std::vector<float> samples;

    double seconds() const { return static_cast<double>(samples.size()) / rate; }
    // Adds `other` starting at sample `at`, wrapping past the end back to the start, so that
    // a note ringing over the loop point is heard at the beginning of the next turn.
    void addWrapped(const std::vector<float>& other, long at, float gain = 1.0f);
    // Scales so that the loudest sample is `peak`, with a soft knee against clipping.
    void normalise(float peak);
    // Makes a loop of `loopSeconds`: the part after it is faded into the start, so that the
    // end runs on into the beginning without a click or a jump in colour.
    void foldIntoLoop(double loopSeconds);

    // 16-bit PCM WAV.
    bool save(const std::string& path) const;
    static std::optional<Wave> load(const std::string& path);
};

}  // namespace content
