#pragma once
// ContentBuilder: makes the content folder the game ships, from the recipes in content/.
//
// The folder follows the game's search paths:
//   res/      atlases (tarnwick_texture_0..3 .plist + .png), the loading backdrop, shaders,
//             particle descriptions
//   img/      picture files the game loads directly (playfield, backdrops, help pages)
//   fonts/    the fonts under the game's names, with their licences
//   sound/    music and effects, the game's sound names with ".ogg"
//   objects/  frame-animation descriptions ("combine.json") and the tutorial guide's skeleton
//             ("Vevido.json", "Vevido.atlas", "Vevido.png")
// A build replaces these folders as a whole, so nothing stale survives a renamed picture;
// other folders of the output (the enciphered models) are left alone.

#include <string>
#include <vector>

#include "tools/content/FontList.h"
#include "tools/content/FrameCatalog.h"

namespace content {

class ContentBuilder {
public:
    // The folders of the output this builder owns.
    static const std::vector<std::string>& ownedFolders();
    static std::string atlasName(int index);  // "tarnwick_texture_<index>"

    explicit ContentBuilder(std::string sourceDir);

    // Reads the recipes and registers every painter; false with `error` set when a recipe is
    // missing or malformed.
    bool load(std::string& error);
    bool build(const std::string& outDir, std::string& error);
    // What build() would write: frame names, then file paths inside the content folder.
    std::vector<std::string> plannedFrames() const;
    std::vector<std::string> plannedFiles() const;

    const FrameCatalog& catalog() const { return catalog_; }

private:
    bool buildAtlases(const std::string& outDir, std::string& error) const;
    bool buildPictures(const std::string& outDir, std::string& error) const;
    bool copyTexts(const std::string& outDir, std::string& error) const;
    bool buildAnimations(const std::string& outDir, std::string& error) const;
    bool buildParticles(const std::string& outDir, std::string& error) const;
    bool buildSounds(const std::string& outDir, std::string& error) const;

    std::string sourceDir_;
    FontList fonts_;
    FrameCatalog catalog_;
    std::vector<std::string> shaderFiles_;     // names inside content/shaders
    std::vector<std::string> animationFiles_;  // names inside content/objects
    std::vector<std::string> particleNames_;   // "halo.plist", ...
    std::vector<std::string> soundNames_;      // base names, ".ogg" added
};

}  // namespace content
