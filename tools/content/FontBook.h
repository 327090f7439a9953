#pragma once
// FontBook: the cairo font faces the painters letter with, one per font of the shipped list.
//
// Painted words (button captions, titles, numbers) use the very files the game ships, so the
// art and the game's own labels share one look. Faces are opened on first use and live for
// the run of the tool.

#include <cairo.h>

#include <map>
#include <mutex>
#include <string>

#include "tools/content/FontList.h"

namespace content {

class FontBook {
public:
    static FontBook& instance();

    void setFonts(const FontList& fonts);
    // Null (and, the first time, a line on stderr) when the name is not in the list or the file
    // cannot be read.
    cairo_font_face_t* face(const std::string& name);

private:
    FontBook() = default;
    ~FontBook();

    std::mutex mutex_;
    FontList fonts_;
    void* library_ = nullptr;  // FT_Library
    std::map<std::string, cairo_font_face_t*> faces_;
};

}  // namespace content
