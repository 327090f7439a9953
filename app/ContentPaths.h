#pragma once
// ContentPaths: where the shipped content folder is, and putting it on the search paths.
//
// The build writes the content next to the programs (build/content beside build/bin); an
// installed game has it under its prefix (<prefix>/share/tarnwick/content beside <prefix>/bin),
// found from the program's own path, so it runs from any folder. TARNWICK_CONTENT_DIR overrides
// both (a test's own folder).

#include <string>

class ContentPaths {
public:
    // The content folder, ending in "/", or "" when none is found.
    static std::string contentFolder();
    // Puts the content folder and every folder in it on the engine's search paths.
    static void install();
    // The start-up's own: the content's "res", "fonts", "sound" and "objects" folders, in that
    // order; the loading screen adds the models and the pictures once it has chosen them.
    static void installStartup();
    // A font file for text: the shipped one when present, else a system font of the same role.
    static std::string fontFile(const std::string& shippedName);
};
