#pragma once
// FrameCatalog: every picture the game ships, by name, with the painter that makes it.
//
// A frame goes into one of the four atlases; a picture is a file of its own at a path inside
// the content folder ("img/bg_main.png"), for what the game loads directly. Painting is
// deferred: the catalog only knows sizes and painters until the build asks for the pixels,
// so listing the content costs nothing.

#include <functional>
#include <string>
#include <vector>

#include "tools/content/Canvas.h"

namespace content {

// Which atlas a frame lives in. The first one is loaded before the splash screen, the others
// by the loading screen.
enum Atlas {
    kAtlasStart = 0,  // splash, loading screen, the common dialog
    kAtlasPlay = 1,   // the play screen and its result screens
    kAtlasMenus = 2,  // home menu, shop, items, settings, help, tutorial
    kAtlasWorld = 3,  // campaign map, puzzles, achievements, battle, rankings, friends
    kAtlasCount = 4
};

class FrameCatalog {
public:
    using Painter = std::function<void(Canvas&)>;
    struct Frame {
        std::string name;
        Atlas atlas;
        int width, height;
        Painter paint;
    };
    struct Picture {
        std::string path;  // inside the content folder
        int width, height;
        Painter paint;
    };

    void addFrame(const std::string& name, Atlas atlas, int width, int height, Painter paint);
    void addPicture(const std::string& path, int width, int height, Painter paint);

    const std::vector<Frame>& frames() const { return frames_; }
    const std::vector<Picture>& pictures() const { return pictures_; }
    const Frame* findFrame(const std::string& name) const;
    // A frame name given twice, or "" when all are unique.
    std::string firstDuplicate() const;

private:
    std::vector<Frame> frames_;
    std::vector<Picture> pictures_;
};

}  // namespace content
