#pragma once
// MusicComposer: writes the game's music loops note by note from a short recipe.
//
// A recipe gives a key, a tempo and a chord per bar; the composer voices the chords as a soft
// pad, adds a bass, an arpeggio, a simple seeded melody and light percussion, and renders one
// loop in which every note that rings past the end is heard again at the start. The loop
// therefore plays round without a seam.

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/content/Wave.h"

namespace content {

class MusicComposer {
public:
    struct Recipe {
        double bpm = 90;
        int beats = 4;  // per bar
        int root = 60;  // MIDI note of the tonic
        bool minor = false;
        std::vector<int> chords;     // scale degree 1..7 of each bar's chord
        std::string lead = "flute";  // flute, bell, pluck or none
        std::string arp = "pluck";   // bell, pluck or none
        std::string drums = "soft";  // soft, march or none
        unsigned seed = 1;
    };

    // Reads {"bpm", "beats", "root", "mode", "chords": ["I", "vi", ...], "lead", "arp",
    // "drums", "seed"}; nullopt with `error` set when a chord is not a roman numeral.
    static std::optional<Recipe> parse(const rapidjson::Value& json, std::string& error);
    static Wave compose(const Recipe& recipe, int rate);
    // Seconds one turn of the loop lasts.
    static double loopSeconds(const Recipe& recipe);
};

}  // namespace content
