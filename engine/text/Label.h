#pragma once
// Label: a node showing text in a TrueType or OpenType font, with an optional outline and glow.
//
// The text is laid out with the font's real metrics at once, so the content size is right the
// moment a setter returns (screens stack labels by their heights, headless runs included). The
// pixels are drawn later, on the next draw or getTexture(), into one texture the label keeps:
// any number of changes in a frame cost one render. The content size is the dimensions when
// they are given, else the lines plus the room the outline and glow need; with fixed
// dimensions the effects spill over the box instead of being clipped.
//
// A label whose text keeps changing between draws (a score counting up, a clock) stops
// rendering its texture: it draws one quad per glyph layer from tiles cached per face, stroke
// and colour, so a change costs a layout and no pixels. The rims all go under the fills, so it
// looks as the texture would, to a rounding step on anti-aliased edges. Glowing labels and
// long texts keep the texture (a halo is blurred over the whole text).
//
// The text colour fills the glyphs; the node's colour and opacity tint the whole label on top.

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextAlignment.h"
#include "engine/text/TextLayout.h"

namespace engine {

class Label : public Node {
    struct Key {
        explicit Key() = default;
    };

public:
    // `fontFile` is found through the search paths; `fontSize` is in design units. Null, with one
    // log line, when the font cannot be found or loaded or the size is unusable. A width in
    // `dimensions` wraps the text; a height fixes the box.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                       float fontSize, Size dimensions = Size(0, 0),
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    Label(Key, RefPtr<FontFace> face);

    // Malformed UTF-8 shows as replacement characters.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }

    // A rim of `widthPixels` around every glyph, under the fill; 0 or less turns it off.
    void enableOutline(Color4B color, int widthPixels);
    // A soft halo under everything; its reach grows with the font size.
    void enableGlow(Color4B color);
    // Turns off the outline and the glow.
    void disableEffect();

    // Lines wrap at this width; 0 lets them run.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setWidth(float width) { setMaxLineWidth(width); }

    // A fixed box the text is aligned in; a side of 0 follows the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }

    void setAlignment(TextHAlignment hAlign);
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // Extra space between lines (negative tightens them).
    void setLineSpacing(float extra);
    float getLineSpacing() const { return lineSpacing_; }
    float getLineHeight() const { return face_->getLineHeight(); }

    // 0 for an empty string; "a\n" has two.
    int getStringNumLines() const { return static_cast<int>(layout_.getLines().size()); }

    // The rendered text, brought up to date first; null while there is nothing to show. Owned by
    // the label, and reused across changes of text.
    Texture* getTexture();

    // Whether draws come from glyph tiles rather than the texture (see the class comment).
    bool drawsGlyphs() const;

    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

private:
    struct GlyphQuad {
        RefPtr<Texture> texture;
        Rect rect;  // node space
    };

    void relayout();
    void renderIfNeeded();
    void markPixelsDirty();
    void buildGlyphQuads();
    float glowSigma() const;
    int glowReach() const;

    RefPtr<FontFace> face_;
    std::string text_;
    Color4B textColor_;
    bool outline_ = false;
    Color4B outlineColor_;
    int outlineWidth_ = 0;
    bool glow_ = false;
    Color4B glowColor_;
    float maxLineWidth_ = 0;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    float lineSpacing_ = 0;

    TextLayout layout_;
    int padding_ = 0;   // room for the effects on every side of the text box
    Rect textureRect_;  // where the texture lies in node space
    RefPtr<Texture> texture_;
    bool renderDirty_ = true;
    bool hasPixels_ = false;

    bool drawnSinceChange_ = false;
    int changesAfterDraw_ = 0;
    bool glyphMode_ = false;
    bool glyphsDirty_ = true;
    std::vector<GlyphQuad> glyphQuads_;
};

}  // namespace engine
