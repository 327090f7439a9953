#pragma once
// TextLayout: where every character of a label goes, worked out from the text, a face and the
// box options alone (no pixels, no scene), so labels measure the same in headless runs.
//
// Lines break at "\n" and, given a maximum width, at spaces between words; a word wider than a
// whole line breaks between characters. Spaces at a wrap point are dropped. Coordinates are in
// pixels with y growing downwards from the top-left of the box, as in an image.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Size.h"
#include "engine/text/TextAlignment.h"

namespace engine {

class FontFace;

class TextLayout {
public:
    struct Options {
        float maxLineWidth = 0;  // 0: lines end only at "\n"
        Size dimensions;         // a side of 0 follows the text; a width also wraps
        TextHAlignment hAlign = TextHAlignment::Left;
        TextVAlignment vAlign = TextVAlignment::Top;
        float lineSpacing = 0;  // added between lines; may be negative, lines never run backwards
    };

    struct Glyph {
        char32_t codepoint = 0;
        float x = 0;  // pen position from the line's left end
    };

    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;     // pen advance over the whole line
        float x = 0;         // left end inside the box, after alignment
        float baseline = 0;  // from the top of the box
    };

    // Malformed UTF-8 becomes U+FFFD, one per maximal invalid run as Unicode recommends.
    static std::u32string decodeUtf8(std::string_view utf8);

    static TextLayout compute(std::string_view utf8, const FontFace& face, const Options& options);

    const std::vector<Line>& getLines() const { return lines_; }
    // Widest line by the height of all lines (spacing included).
    Size getTextSize() const { return textSize_; }
    // The box the lines are aligned in: the dimensions where given, else the text size.
    Size getBoxSize() const { return boxSize_; }
    float getLineHeight() const { return lineHeight_; }

private:
    std::vector<Line> lines_;
    Size textSize_;
    Size boxSize_;
    float lineHeight_ = 0;
};

}  // namespace engine
