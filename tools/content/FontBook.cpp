/*
 * Opens fonts through FreeType and wraps them as cairo faces, cached by name. One mutex guards the
 * list, the library and the cache, so painters on several threads can call face().
 */
#include "tools/content/FontBook.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace content {

FontBook& FontBook::instance() {
    static FontBook book;
    return book;
}

FontBook::~FontBook() {
    // Faces and the library stay until the process ends: cairo may still hold scaled fonts.
}

void FontBook::setFonts(const FontList& fonts) {
    std::lock_guard lock(mutex_);
    // Faces already cached, null ones included, stay as they are.
    fonts_ = fonts;
}

cairo_font_face_t* FontBook::face(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = faces_.find(name);
    if (it != faces_.end()) return it->second;
    const FontList::Entry* entry = fonts_.find(name);
    if (!entry) {
        std::fprintf(stderr, "tarnwick-content: no font %s in the font list\n", name.c_str());
        faces_[name] = nullptr;  // said once is enough
        return nullptr;
    }
    if (!library_) {
        FT_Library lib = nullptr;
        // Unlike the failures around it this one is not cached, so the next call tries again.
        if (FT_Init_FreeType(&lib) != 0) return nullptr;
        library_ = lib;
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), entry->source.c_str(), 0, &ft) != 0) {
        std::fprintf(stderr, "tarnwick-content: cannot open %s (package %s)\n",
                     entry->source.c_str(), entry->package.c_str());
        // Remembering the null keeps later calls from reopening the file and repeating the
        // message.
        faces_[name] = nullptr;
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    faces_[name] = face;
    return face;
}

}  // namespace content
