#pragma once
// SoundSynthesizer: makes every sound of the game from content/sounds/sounds.json.
//
// Three kinds of recipe:
//   "effects":  short sounds, each one or more sox synth layers mixed, with a closing effect
//               chain ("sfx_clickbutton": {"layers": ["synth 0.06 sine 1400-600 ..."]});
//   "music":    loops written by MusicComposer, given a room by sox's reverb;
//   "ambience": natural-sound loops: sox noise beds shaped by filters, with optional drops,
//               chirps or crackles scattered by us, folded into a seamless loop.
// Everything is mono, 22.05 kHz, and encoded to OGG by sox; the game's names keep their
// ".m4a" and the audio layer plays the ".ogg" of the same base name.

#include <optional>
#include <string>
#include <vector>

#include "tools/content/MusicComposer.h"

namespace content {

class SoundSynthesizer {
public:
    static std::optional<SoundSynthesizer> load(const std::string& path, std::string& error);

    // Base names of every sound, sorted.
    std::vector<std::string> names() const;
    // Writes dir/<name>.ogg for every sound; false with `error` at the first failure (a
    // missing sox names its Debian package).
    bool build(const std::string& dir, std::string& error) const;

private:
    struct Effect {
        std::string name;
        std::vector<std::string> layers;  // sox arguments after "-n"
        std::string chain;                // sox effects after the mix
    };
    struct Ambience {
        std::string name;
        double seconds = 20;
        std::vector<std::string> layers;
        std::string scatter;  // "", "drops", "chirps", "crackles", "bubbles"
        double density = 1;   // scattered events per second
    };
    struct Music {
        std::string name;
        MusicComposer::Recipe recipe;
    };

    bool buildEffect(const Effect& e, const std::string& work, const std::string& dir,
                     std::string& error) const;
    bool buildAmbience(const Ambience& a, const std::string& work, const std::string& dir,
                       std::string& error) const;
    bool buildMusic(const Music& m, const std::string& work, const std::string& dir,
                    std::string& error) const;

    int rate_ = 22050;
    int quality_ = 3;
    std::vector<Effect> effects_;
    std::vector<Ambience> ambience_;
    std::vector<Music> music_;
};

}  // namespace content
