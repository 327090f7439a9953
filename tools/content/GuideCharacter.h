#pragma once
// GuideCharacter: Vevido, the little stone keeper who talks the player through the tutorial,
// as the skeleton player reads him: "Vevido.json" (bones, slots, the "idle" and "talking"
// animations), "Vevido.atlas" (where each part sits on his picture) and "Vevido.png" (the
// parts, painted in the house style), all three in objects/ next to the other animations.
//
// He is painted in parts (body, head, mouth, sprout, arms, feet, the stone he keeps) so the
// player can bob his head, open his mouth and wave his arm; the same layout places the parts
// on the picture and writes the atlas, so the two cannot drift apart.

#include <string>
#include <vector>

#include "tools/content/FrameCatalog.h"

namespace content {

class GuideCharacter {
public:
    // Registers his picture with the catalog.
    static void addPicture(FrameCatalog& catalog);
    // The two text files, as paths inside the content folder.
    static std::vector<std::string> textFiles();
    // Writes the skeleton and the atlas into outDir/objects after the engine's own reader has
    // accepted them; false with `error` set otherwise.
    static bool writeTexts(const std::string& outDir, std::string& error);
};

}  // namespace content
