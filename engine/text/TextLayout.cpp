#include "engine/text/TextLayout.h"

#include <algorithm>

#include "engine/text/FontFace.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Rounding in the metrics must not push a line that fits exactly onto the next.
constexpr float kFitSlack = 0.01f;

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

float measure(const std::u32string& s, const FontFace& face) {
    float w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0) w += face.getKerning(s[i - 1], s[i]);
        w += face.getAdvance(s[i]);
    }
    return w;
}

// Greedy wrapping of one paragraph (text between "\n"s) into lines no wider than maxWidth.
void wrapParagraph(const std::u32string& para, const FontFace& face, float maxWidth,
                   std::vector<std::u32string>& out) {
    std::u32string line;
    for (char32_t c : para) {
        line.push_back(c);
        if (maxWidth <= 0 || c == U' ') continue;  // spaces never force a break; they get trimmed
        while (line.size() > 1 && measure(line, face) > maxWidth + kFitSlack) {
            // `c` is the last character and does not fit after what is before it.
            std::u32string body = line.substr(0, line.size() - 1);
            const size_t end = body.find_last_not_of(U' ');
            if (end == std::u32string::npos) {  // nothing but an indent that fills the line
                line = std::u32string(1, c);
                break;
            }
            if (end + 1 < body.size()) {  // the line ends between words: break there
                out.push_back(body.substr(0, end + 1));
                line = std::u32string(1, c);
                continue;
            }
            const size_t space = body.find_last_of(U' ', end);
            const size_t prevEnd =
                space == std::u32string::npos ? space : body.find_last_not_of(U' ', space);
            if (prevEnd != std::u32string::npos) {  // carry the current word to a new line
                out.push_back(body.substr(0, prevEnd + 1));
                line = body.substr(space + 1);
                line.push_back(c);
                continue;
            }
            // One word fills the whole line: break it between characters.
            out.push_back(body);
            line = std::u32string(1, c);
        }
    }
    out.push_back(line);
}

}  // namespace

std::u32string TextLayout::decodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b0 = s[i];
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte, which rules out overlong forms,
        // surrogates and code points past U+10FFFF.
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 1; k < len; ++k, ++j) {
            if (j >= n || !isContinuation(s[j]) || (k == 1 && (s[j] < lo || s[j] > hi))) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
        }
        out.push_back(ok ? cp : kReplacement);
        i = j;  // a broken sequence is skipped up to the byte that broke it
    }
    return out;
}

TextLayout TextLayout::compute(std::string_view utf8, const FontFace& face,
                               const Options& options) {
    TextLayout layout;
    layout.lineHeight_ = face.getLineHeight();

    float wrap = options.maxLineWidth > 0 ? options.maxLineWidth : 0;
    if (options.dimensions.width > 0) {
        wrap = wrap > 0 ? std::min(wrap, options.dimensions.width) : options.dimensions.width;
    }

    std::vector<std::u32string> texts;
    if (!utf8.empty()) {
        std::u32string para;
        for (char32_t c : decodeUtf8(utf8)) {
            if (c == U'\n') {
                wrapParagraph(para, face, wrap, texts);
                para.clear();
            } else if (c == U'\t') {
                para.push_back(U' ');
            } else if (c >= 0x20 && c != 0x7F) {  // other control characters draw nothing
                para.push_back(c);
            }
        }
        wrapParagraph(para, face, wrap, texts);
    }

    const float spacing = options.lineSpacing == options.lineSpacing ? options.lineSpacing : 0;
    // Lines may overlap when asked to, but never run backwards.
    const float advance = std::max(1.0f, layout.lineHeight_ + spacing);
    float widest = 0;
    for (const auto& t : texts) {
        Line line;
        float pen = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (i > 0) pen += face.getKerning(t[i - 1], t[i]);
            line.glyphs.push_back(Glyph{t[i], pen});
            pen += face.getAdvance(t[i]);
        }
        line.width = pen;
        widest = std::max(widest, pen);
        layout.lines_.push_back(std::move(line));
    }
    const size_t n = layout.lines_.size();
    layout.textSize_ =
        Size(widest, n == 0 ? 0.0f : layout.lineHeight_ + advance * static_cast<float>(n - 1));
    layout.boxSize_ =
        Size(options.dimensions.width > 0 ? options.dimensions.width : widest,
             options.dimensions.height > 0 ? options.dimensions.height : layout.textSize_.height);

    float top = 0;
    const float spareHeight = layout.boxSize_.height - layout.textSize_.height;
    if (options.vAlign == TextVAlignment::Center) top = spareHeight / 2;
    if (options.vAlign == TextVAlignment::Bottom) top = spareHeight;
    for (size_t i = 0; i < n; ++i) {
        Line& line = layout.lines_[i];
        const float spare = layout.boxSize_.width - line.width;
        if (options.hAlign == TextHAlignment::Center) line.x = spare / 2;
        if (options.hAlign == TextHAlignment::Right) line.x = spare;
        line.baseline = top + face.getAscender() + advance * static_cast<float>(i);
    }
    return layout;
}

}  // namespace engine
