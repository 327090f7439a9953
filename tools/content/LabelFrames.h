#pragma once
// LabelFrames: the frames that are words, read from content/frames/labels.txt.
//
// Many pictures of the game are a word or two laid on a blank button or ribbon ("sp_quit.png"
// on a long button, "sp_titleshop.png" on the title ribbon). Their texts live in one list so
// that a caption is changed without touching code; each line gives the frame, its atlas, its
// style, its size and its text:
//
//   sp_quit.png | play | caption | 300x80 | QUIT
//
// Styles: caption (cream on a button), title (gold, for ribbons and result screens), ink
// (brown, for paper), red and blue (toned captions for win and loss marks).

#include <string>

#include "tools/content/FrameCatalog.h"

namespace content {

class LabelFrames {
public:
    // Adds one frame per line; false with `error` naming the line when one is malformed.
    static bool add(const std::string& path, FrameCatalog& catalog, std::string& error);
};

}  // namespace content
