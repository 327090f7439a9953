/*
 * Tests text labels from font loading down to the quads they submit. Most tests build a label
 * through makeLabel, change it, then read its size, its texture pixels or the renderer's counts;
 * the ones about line breaks, baselines and decoding call TextLayout directly. A change shows in
 * the reported size at once, while the pixels wait for the next draw or the next getTexture call,
 * so tests that compare texture versions depend on the order of these calls. Sizes are compared
 * with the font's own metrics or with a second label rather than with fixed pixel widths.
 */
#include "engine/text/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/storage/FileUtils.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextLayout.h"
#include "tests/support/HeadlessAppTest.h"

using namespace engine;

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Optional font: its one user checks that the file exists first. The two DejaVu fonts above are
// used without such a check, so they must be installed.
const std::string kRound = "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf";

class LabelTest : public testsupport::HeadlessAppTest {
protected:
    // A label counting up on screen, one new number a frame.
    void countUp(Label& label, int from, int to) {
        // Both ends are included. The frame after each change matters: several setString calls
        // within one frame end in a single render, so without it the label would not be seen
        // changing from frame to frame. The label must already be in the scene to be drawn.
        for (int n = from; n <= to; ++n) {
            label.setString(std::to_string(n));
            advanceFrames(1);
        }
    }
};

// Where a texture has pixels with alpha above `threshold`; empty when it has none.
struct Ink {
    // The starting values are reversed on purpose, so the first pixel found replaces both the
    // minimum and the maximum.
    int minX = std::numeric_limits<int>::max(), maxX = -1;
    int minY = std::numeric_limits<int>::max(), maxY = -1;
    // Pixel columns start at 0, so a negative maxX can only be the starting value. The midpoints
    // below mean nothing while this is true.
    bool empty() const { return maxX < 0; }
    float midX() const { return (minX + maxX) / 2.0f; }
    float midY() const { return (minY + maxY) / 2.0f; }
};

uint8_t alphaAt(const Texture& t, int x, int y) {
    // Reading outside the texture counts as transparent. The effect tests rely on this when they
    // look up a padded texture's border in the smaller, unpadded one, where the coordinates turn
    // negative.
    if (x < 0 || y < 0 || x >= t.getPixelsWide() || y >= t.getPixelsHigh()) return 0;
    // Rows are stored one after another with four bytes per pixel, alpha last. In a texture 10
    // wide, pixel (2, 1) has its alpha at (1 * 10 + 2) * 4 + 3 = 51.
    return t.getPixels()[(static_cast<size_t>(y) * t.getPixelsWide() + x) * 4 + 3];
}

// Unlike alphaAt this does no range check, so the caller must know that the pixel lies inside the
// texture.
const uint8_t* pixelAt(const Texture& t, int x, int y) {
    return &t.getPixels()[(static_cast<size_t>(y) * t.getPixelsWide() + x) * 4];
}

Ink inkOf(const Texture& t, uint8_t threshold = 64) {
    Ink ink;
    for (int y = 0; y < t.getPixelsHigh(); ++y) {
        for (int x = 0; x < t.getPixelsWide(); ++x) {
            // An alpha equal to the threshold does not count. With the default of 64, faint
            // antialiased edges are left out of the bounds.
            if (alphaAt(t, x, y) <= threshold) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

RefPtr<Label> makeLabel(const std::string& text, float size = 40, const std::string& font = kSans) {
    auto label = Label::createWithTTF(text, font, size);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. A
    // null label is therefore still returned, and the caller has to stop before using it.
    EXPECT_NE(label, nullptr) << font;
    return label;
}

std::vector<std::string> lineTexts(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.getLines()) {
        std::string s;
        // The cast keeps one byte per code point, so this suits ASCII text only.
        for (const auto& g : line.glyphs) s.push_back(static_cast<char>(g.codepoint));
        out.push_back(s);
    }
    return out;
}

// Remembers what draw() submits.
class RecordingRenderer : public NullRenderer {
public:
    void drawQuads(const Texture* t, const Quad* q, size_t n, BlendMode b,
                   const ShaderProgram* p) override {
        // The base call comes first so that the null renderer's own handling of the draw still
        // takes place.
        NullRenderer::drawQuads(t, q, n, b, p);
        for (size_t i = 0; i < n; ++i) quads.push_back(q[i]);
        // Quads pile up over several calls, but just the last call's texture is kept, as a pointer
        // that owns nothing. Use one recorder per draw to keep the two in step.
        texture = t;
    }
    std::vector<Quad> quads;
    const Texture* texture = nullptr;
};

TEST_F(LabelTest, CreationFailsWithoutAUsableFont) {
    const std::string junk = tempDir() + "/junk.ttf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the label tries to read it.
    std::ofstream(junk) << "this is not a font at all, just some words";
    const std::string empty = tempDir() + "/empty.ttf";
    // Braces are needed here: with parentheses the statement would declare a new stream named
    // `empty` instead of opening the file of that name.
    std::ofstream{empty};

    // Covers both ways to fail, a bad file and a bad size. NaN has its own case because it
    // compares false with everything, so a test like `size <= 0` does not catch it.
    struct Case {
        const char* what;
        std::string font;
        float size;
    } cases[] = {
        {"missing file", "fonts/no-such-font.ttf", 32},
        {"not a font", junk, 32},
        {"empty file", empty, 32},
        {"zero size", kSans, 0},
        {"negative size", kSans, -12},
        {"NaN size", kSans, std::numeric_limits<float>::quiet_NaN()},
        {"absurd size", kSans, 1e9f},
    };
    for (const auto& c : cases) {
        // Captured anew for each case, so the line count below belongs to this font and size
        // alone.
        testing::internal::CaptureStderr();
        auto label = Label::createWithTTF("Hello", c.font, c.size);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(label, nullptr) << c.what;
        // Exactly one line break: a silent failure fails the test just as one reported twice does.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": " << log;
    }
}

TEST_F(LabelTest, FontsFoundThroughTheSearchPaths) {
    // The label below names a bare file, which can be found only through the directory added here.
    FileUtils::getInstance()->addSearchPath(std::filesystem::path(kSans).parent_path().string());
    auto label = Label::createWithTTF("Hello", "DejaVuSans.ttf", 30);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 0);
}

TEST_F(LabelTest, SizesComeFromTheFontMetrics) {
    std::vector<std::string> fonts = {kSans, kBold};
    if (std::filesystem::exists(kRound)) fonts.push_back(kRound);  // a CFF outline font
    for (const auto& font : fonts) {
        auto wide = makeLabel("WWWW", 40, font);
        auto narrow = makeLabel("iiii", 40, font);
        auto big = makeLabel("WWWW", 80, font);
        ASSERT_TRUE(wide && narrow && big);
        // Same number of characters, very different widths: measured, not estimated.
        EXPECT_GT(wide->getContentSize().width, 1.5f * narrow->getContentSize().width) << font;
        // One line of text is the font's line height rounded up to a whole pixel.
        EXPECT_EQ(wide->getContentSize().height, std::ceil(wide->getLineHeight())) << font;
        // Rounding keeps doubling from being exact. A line height of 46.2 gives 47, doubled 94,
        // while twice the size gives 92.4 and so 93.
        EXPECT_NEAR(big->getContentSize().height, 2 * wide->getContentSize().height, 2) << font;
        EXPECT_NEAR(big->getContentSize().width, 2 * wide->getContentSize().width, 4) << font;
        // The glyphs land inside the box.
        Texture* t = wide->getTexture();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getContentSize(), wide->getContentSize());
        EXPECT_FALSE(inkOf(*t).empty());
    }
    auto regular = makeLabel("Tarnwick", 40, kSans);
    auto bold = makeLabel("Tarnwick", 40, kBold);
    EXPECT_GT(bold->getContentSize().width, regular->getContentSize().width);
}

TEST_F(LabelTest, NewlinesAndLineSpacingAddLines) {
    auto label = makeLabel("one");
    // The line height is not rounded while the box height is, so the sums below allow one pixel of
    // difference.
    const float lineHeight = label->getLineHeight();
    const float oneLine = label->getContentSize().height;
    EXPECT_EQ(label->getStringNumLines(), 1);

    label->setString("one\ntwo");
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_NEAR(label->getContentSize().height, oneLine + lineHeight, 1);

    label->setString("one\ntwo\n");  // a trailing break opens an empty line
    EXPECT_EQ(label->getStringNumLines(), 3);
    const float threeLines = label->getContentSize().height;
    EXPECT_NEAR(threeLines, oneLine + 2 * lineHeight, 1);

    label->setLineSpacing(10);
    // Spacing goes between lines, not after each: three lines have two gaps, which makes 2 * 10 =
    // 20.
    EXPECT_NEAR(label->getContentSize().height, threeLines + 20, 1);
    label->setLineSpacing(-1e9f);  // lines may be squeezed but the box never inverts
    EXPECT_GT(label->getContentSize().height, 0);

    // Empty text differs from an empty line: it has zero lines, a zero size and no texture, so
    // users of getTexture must expect null.
    label->setString("");
    EXPECT_EQ(label->getStringNumLines(), 0);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelTest, WrapWidthAddsLinesButStaysWithinIt) {
    const std::string text = "The quick brown fox jumps over the lazy dog near the river bank";
    auto label = makeLabel(text);
    const Size unwrapped = label->getContentSize();
    // Preconditions for the rest of the test: the text must be one line and wider than the limit
    // of 300, or nothing would wrap.
    ASSERT_GT(unwrapped.width, 300);
    ASSERT_EQ(label->getStringNumLines(), 1);

    label->setMaxLineWidth(300);
    const int lines = label->getStringNumLines();
    EXPECT_GT(lines, 1);
    EXPECT_LE(label->getContentSize().width, 300);
    // The tolerance grows with the line count, one pixel for each line.
    EXPECT_NEAR(label->getContentSize().height, lines * label->getLineHeight(), lines);
    Ink ink = inkOf(*label->getTexture());
    // Columns count from 0, so ink within 300 pixels ends at column 299 at the latest.
    EXPECT_LT(ink.maxX, 300);
    // Ink must reach into the bottom two line heights, which shows that the later lines are drawn
    // and not just counted.
    EXPECT_GT(ink.maxY, label->getContentSize().height - 2 * label->getLineHeight());

    // Zero lifts the wrap although the limit was set through setMaxLineWidth, so the two setters
    // act on the same wrapping.
    label->setWidth(0);
    EXPECT_EQ(label->getContentSize(), unwrapped);

    // A fixed width wraps as well, and the box keeps that width.
    label->setDimensions(300, 0);
    EXPECT_EQ(label->getStringNumLines(), lines);
    // Exact here, while the wrap limit above is just an upper bound that the box may stay below.
    EXPECT_EQ(label->getContentSize().width, 300);

    // Nonsense widths mean no wrapping rather than a crash.
    label->setDimensions(0, 0);
    for (float w : {-50.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
        label->setMaxLineWidth(w);
        EXPECT_EQ(label->getStringNumLines(), 1) << w;
    }
}

TEST_F(LabelTest, LayoutBreaksAtSpacesAndInsideOverlongWords) {
    auto face = FontFace::get(kSans, 40);
    ASSERT_NE(face, nullptr);
    // Measures a text with default options, which means without wrapping. The limits in the table
    // are built from this, so they follow the font instead of fixed pixel numbers.
    auto width = [&](const std::string& s) {
        return TextLayout::compute(s, *face, {}).getTextSize().width;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string fits;  // the maximum width is this text's width plus `extra`
        // Tunes the limit around an exact fit. With 0 the text in `fits` just fits, with -1 it
        // just misses, and 0.5 leaves a little room without letting another character in.
        float extra;
        std::vector<std::string> lines;
    } cases[] = {
        {"no wrap width", "one two three", "", 0, {"one two three"}},
        {"two words fit", "one two three", "one two", 0, {"one two", "three"}},
        {"words carried one by one", "one two three", "one two", -1, {"one", "two", "three"}},
        {"spaces at the break are dropped", "one    two", "one", 0.5f, {"one", "two"}},
        {"overlong word breaks by characters", "aaaaaaaa", "aaa", 0.5f, {"aaa", "aaa", "aa"}},
        {"overlong word after a short one", "x aaaaaaaa", "aaa", 0.5f, {"x", "aaa", "aaa", "aa"}},
        {"explicit breaks kept, empty lines too", "a\n\nb", "", 0, {"a", "", "b"}},
        {"an indent stays", "  ab", "", 0, {"  ab"}},
        {"a tab is a space", "a\tb", "", 0, {"a b"}},
        {"narrower than one character", "ab", "", 1, {"a", "b"}},
    };
    for (const auto& c : cases) {
        TextLayout::Options options;
        // With `fits` empty, `extra` is the whole limit: 0 turns wrapping off, and 1 is less than
        // any letter used. For "aaaaaaaa" the limit is the width of "aaa" plus 0.5, so the eight
        // letters split into 3, 3 and 2.
        options.maxLineWidth = c.fits.empty() ? c.extra : width(c.fits) + c.extra;
        const TextLayout layout = TextLayout::compute(c.text, *face, options);
        EXPECT_EQ(lineTexts(layout), c.lines) << c.what;
        for (const auto& line : layout.getLines()) {
            // A line of one glyph is exempt: a character wider than the limit still gets a line of
            // its own, as "ab" does at a limit of 1.
            if (options.maxLineWidth > 0 && line.glyphs.size() > 1) {
                EXPECT_LE(line.width, options.maxLineWidth + 0.01f) << c.what;
            }
        }
    }
}

TEST_F(LabelTest, LayoutAlignsLinesInTheBox) {
    auto face = FontFace::get(kSans, 40);
    ASSERT_NE(face, nullptr);
    TextLayout::Options options;
    options.dimensions = Size(500, 300);
    const float lh = face->getLineHeight();
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        // Two lines take up 2 * lh of the 300. With a line height of 50 that leaves 200 free: Top
        // puts none of it above the text, Center 100 and Bottom 200. The ascender then leads from
        // the top of the first line to its baseline.
        float firstBaseline;  // expected, from the box top
    } cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, face->getAscender()},
        {TextHAlignment::Center, TextVAlignment::Center, (300 - 2 * lh) / 2 + face->getAscender()},
        {TextHAlignment::Right, TextVAlignment::Bottom, 300 - 2 * lh + face->getAscender()},
    };
    for (const auto& c : cases) {
        options.hAlign = c.h;
        options.vAlign = c.v;
        const TextLayout layout = TextLayout::compute("wide line\nshort", *face, options);
        // Has to stop the test on failure, because the checks below index both lines.
        ASSERT_EQ(layout.getLines().size(), 2u);
        EXPECT_EQ(layout.getBoxSize(), Size(500, 300));
        EXPECT_NEAR(layout.getLines()[0].baseline, c.firstBaseline, 0.01f);
        EXPECT_NEAR(layout.getLines()[1].baseline - layout.getLines()[0].baseline, lh, 0.01f);
        for (const auto& line : layout.getLines()) {
            const float spare = 500 - line.width;
            const float expected = c.h == TextHAlignment::Left     ? 0
                                   : c.h == TextHAlignment::Center ? spare / 2
                                                                   : spare;
            EXPECT_NEAR(line.x, expected, 0.01f);
        }
    }
}

TEST_F(LabelTest, Utf8DecodingReplacesBrokenSequences) {
    // The number of replacements follows how far a sequence was still valid. E2 82 is a proper
    // beginning cut short, so it yields one. E0 may not be followed by 80, so E0 is replaced
    // alone, and then 80 and AF are stray bytes: three in all. Surrogates and values past U+10FFFF
    // fall apart in the same way.
    struct Case {
        const char* what;
        // The case with an embedded zero passes its length explicitly, since building a string
        // from a plain literal would stop at the zero.
        std::string in;
        std::u32string out;
    } cases[] = {
        {"ascii", "ab", U"ab"},
        {"two-byte accents", "cr\xC3\xA8me", U"cr\u00E8me"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"bytes never used", "\xFF\xFE", U"\uFFFD\uFFFD"},
        {"truncated at the end", "a\xE2\x82", U"a\uFFFD"},
        {"interrupted by ascii", "\xE2(x", U"\uFFFD(x"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"embedded zero", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(TextLayout::decodeUtf8(c.in), c.out) << c.what;
}

TEST_F(LabelTest, AccentsAndBrokenBytesLayOutAsReplacementGlyphs) {
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow, and \xA9e would be read as one number. The lone C3 before a space and the FF are the
    // two broken bytes.
    auto broken = makeLabel(
        "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
        "e \xC3 \xFF ok");
    // The same text with U+FFFD written out in UTF-8 where the broken bytes were, so both labels
    // should match pixel for pixel.
    auto replaced = makeLabel(
        "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
        "e \xEF\xBF\xBD \xEF\xBF\xBD ok");
    ASSERT_TRUE(broken && replaced);
    EXPECT_EQ(broken->getStringNumLines(), 1);
    EXPECT_EQ(broken->getContentSize(), replaced->getContentSize());
    ASSERT_NE(broken->getTexture(), nullptr);
    EXPECT_EQ(broken->getTexture()->getPixels(), replaced->getTexture()->getPixels());

    // Random bytes, wrapped narrowly, with effects: whatever comes in, something sane comes out.
    std::mt19937 gen(7);
    // The distribution works on int because the standard does not allow char types there. Lengths
    // start at 1, since an empty string would have zero lines and fail the check below.
    std::uniform_int_distribution<int> byte(0, 255), length(1, 40);
    broken->setMaxLineWidth(60);
    broken->enableOutline(Color4B(0, 0, 0, 255), 2);
    broken->enableGlow(Color4B(255, 200, 0, 255));
    for (int i = 0; i < 150; ++i) {
        std::string s(static_cast<size_t>(length(gen)), '\0');
        for (char& ch : s) ch = static_cast<char>(byte(gen));
        broken->setString(s);
        EXPECT_GE(broken->getStringNumLines(), 1);
        EXPECT_TRUE(std::isfinite(broken->getContentSize().width));
        // Called for its effect: the label is not in a scene, so asking for the texture is what
        // makes it render these bytes.
        broken->getTexture();
    }
}

TEST_F(LabelTest, AlignmentMovesTheInkInsideFixedDimensions) {
    auto label = Label::createWithTTF("Hi", kSans, 40, Size(400, 200));
    ASSERT_NE(label, nullptr);
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    } cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top},
        {TextHAlignment::Center, TextVAlignment::Center},
        {TextHAlignment::Right, TextVAlignment::Bottom},
        {TextHAlignment::Right, TextVAlignment::Top},
        {TextHAlignment::Left, TextVAlignment::Bottom},
    };
    for (const auto& c : cases) {
        label->setAlignment(c.h, c.v);
        // Packs both alignments into one number for the failure message, horizontal in the tens
        // and vertical in the ones.
        SCOPED_TRACE(static_cast<int>(c.h) * 10 + static_cast<int>(c.v));
        EXPECT_EQ(label->getContentSize(), Size(400, 200));
        Texture* t = label->getTexture();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->getContentSize(), Size(400, 200));
        const Ink ink = inkOf(*t);
        ASSERT_FALSE(ink.empty());
        EXPECT_LT(ink.maxX - ink.minX, 80);  // "Hi" is narrow: the box did not stretch it
        switch (c.h) {
            case TextHAlignment::Left:
                EXPECT_LE(ink.minX, 8);
                break;
            case TextHAlignment::Center:
                EXPECT_NEAR(ink.midX(), 200, 4);
                break;
            case TextHAlignment::Right:
                // The last column is 399, so this leaves a few pixels for the space beside the
                // letter.
                EXPECT_GE(ink.maxX, 390);
                break;
        }
        switch (c.v) {
            case TextVAlignment::Top:
                EXPECT_LE(ink.minY, 14);
                break;
            case TextVAlignment::Center:
                // Wider tolerance than across: the line with its ascender and descender room is
                // what gets centred, not the visible letters.
                EXPECT_NEAR(ink.midY(), 100, 10);
                break;
            case TextVAlignment::Bottom:
                // "Hi" has nothing below the baseline, so its ink ends above the last row, 199,
                // even when the line sits at the bottom.
                EXPECT_GE(ink.maxY, 180);
                break;
        }
    }
    // The one-argument form keeps the vertical alignment.
    label->setAlignment(TextHAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::Bottom);
}

TEST_F(LabelTest, OutlineWidensTheBoxAndRimsTheGlyphs) {
    auto plain = makeLabel("Ob", 48);
    auto outlined = makeLabel("Ob", 48);
    const int w = 4;
    outlined->enableOutline(Color4B(255, 0, 0, 255), w);
    const Size ps = plain->getContentSize(), os = outlined->getContentSize();
    // The outline needs its width on both sides, so a width of 4 makes the box 8 larger each way.
    EXPECT_EQ(os, Size(ps.width + 2 * w, ps.height + 2 * w));

    const Texture& p = *plain->getTexture();
    const Texture& o = *outlined->getTexture();
    int rim = 0, rimOutsideGlyphs = 0, covered = 0, coveredWhite = 0;
    for (int y = 0; y < o.getPixelsHigh(); ++y) {
        for (int x = 0; x < o.getPixelsWide(); ++x) {
            const uint8_t* px = pixelAt(o, x, y);
            // The outlined texture is shifted by the outline width: its pixel (4, 4) shows what
            // (0, 0) does in the plain one. In the border the shifted position falls outside and
            // reads as transparent.
            const uint8_t plainAlpha = alphaAt(p, x - w, y - w);
            if (px[3] == 255 && px[0] > 240 && px[1] < 16 && px[2] < 16) {
                ++rim;
                if (plainAlpha < 16) ++rimOutsideGlyphs;  // at most a faint glyph edge
            }
            if (plainAlpha == 255) {  // the fill lies on top of the outline
                ++covered;
                if (px[0] == 255 && px[1] == 255 && px[2] == 255) ++coveredWhite;
            }
        }
    }
    // The minimum counts here and below keep the equality checks from passing on a blank texture,
    // where both sides would be 0.
    EXPECT_GT(rim, 100);
    EXPECT_EQ(rimOutsideGlyphs, rim);
    EXPECT_GT(covered, 100);
    EXPECT_EQ(coveredWhite, covered);

    // Only the colour changes: the box stays, the pixels follow.
    const uint32_t version = o.getVersion();
    // The version was read before this change. The getTexture call below renders the new colour
    // without a frame in between, so the number must differ.
    outlined->enableOutline(Color4B(0, 0, 255, 255), w);
    EXPECT_EQ(outlined->getContentSize(), os);
    EXPECT_NE(outlined->getTexture()->getVersion(), version);

    outlined->disableEffect();
    EXPECT_EQ(outlined->getContentSize(), ps);
    // Removing the effect must bring back exactly the pixels of a label that never had one.
    EXPECT_EQ(outlined->getTexture()->getPixels(), p.getPixels());
}

TEST_F(LabelTest, GlowSpreadsBeyondTheOutlineUnderEverything) {
    auto outlined = makeLabel("Ob", 48);
    auto glowing = makeLabel("Ob", 48);
    // Both labels get the same outline, so any difference between them comes from the glow.
    for (auto* l : {outlined.get(), glowing.get()}) l->enableOutline(Color4B(255, 0, 0, 255), 3);
    glowing->enableGlow(Color4B(0, 0, 255, 255));

    const Size os = outlined->getContentSize(), gs = glowing->getContentSize();
    ASSERT_GT(gs.width, os.width);
    // The glow's extra margin on one side, taken from the sizes instead of assumed. It also serves
    // as the offset between the two textures below.
    const int d = static_cast<int>(gs.width - os.width) / 2;
    EXPECT_EQ(gs.height - os.height, 2 * d);

    const Texture& o = *outlined->getTexture();
    const Texture& g = *glowing->getTexture();
    int halo = 0, haloOtherColour = 0, opaque = 0, opaqueChanged = 0;
    for (int y = 0; y < g.getPixelsHigh(); ++y) {
        for (int x = 0; x < g.getPixelsWide(); ++x) {
            const uint8_t* px = pixelAt(g, x, y);
            const uint8_t outlineAlpha = alphaAt(o, x - d, y - d);
            // Halo pixels are those where the outlined label shows nothing at all. They must be
            // pure blue, so red and green have to be 0.
            if (outlineAlpha == 0 && px[3] > 0) {
                ++halo;
                if (px[0] != 0 || px[1] != 0) ++haloOtherColour;
            }
            if (outlineAlpha == 255) {
                ++opaque;
                // pixelAt is allowed here because alphaAt returned 255, which it does just for
                // positions inside the texture.
                if (!std::equal(px, px + 4, pixelAt(o, x - d, y - d))) ++opaqueChanged;
            }
        }
    }
    EXPECT_GT(halo, 200);
    EXPECT_EQ(haloOtherColour, 0);
    EXPECT_GT(opaque, 100);
    EXPECT_EQ(opaqueChanged, 0);

    // The halo fades out before the texture's edge: nothing is cut off.
    int edgeAlpha = 0;
    for (int x = 0; x < g.getPixelsWide(); ++x) {
        edgeAlpha =
            std::max({edgeAlpha, int{alphaAt(g, x, 0)}, int{alphaAt(g, x, g.getPixelsHigh() - 1)}});
    }
    for (int y = 0; y < g.getPixelsHigh(); ++y) {
        edgeAlpha =
            std::max({edgeAlpha, int{alphaAt(g, 0, y)}, int{alphaAt(g, g.getPixelsWide() - 1, y)}});
    }
    EXPECT_LE(edgeAlpha, 2);
}

TEST_F(LabelTest, FixedBoxKeepsItsSizeAndEffectsSpillOver) {
    auto label = Label::createWithTTF("Go", kSans, 40, Size(300, 120), TextHAlignment::Left);
    ASSERT_NE(label, nullptr);
    label->enableOutline(Color4B(0, 0, 0, 255), 4);
    label->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(label->getContentSize(), Size(300, 120));
    Texture* t = label->getTexture();
    ASSERT_NE(t, nullptr);
    // The box stays 300 wide, so the surplus width is the effects' margin, half of it on each
    // side. It must exceed 4, as the glow reaches past the outline.
    const int pad = (t->getPixelsWide() - 300) / 2;
    EXPECT_GT(pad, 4);
    EXPECT_EQ(t->getPixelsHigh(), 120 + 2 * pad);

    // The quad covers the texture one texel per unit, centred on the box.
    RecordingRenderer rec;
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    // Draws straight into the recorder without a scene. The translation puts the box's bottom left
    // corner at (1000, 2000), so the quad starts one margin before that.
    label->draw(rec, AffineTransform::translation(1000, 2000));
    ASSERT_EQ(rec.quads.size(), 1u);
    EXPECT_EQ(rec.texture, t);
    const Quad& q = rec.quads[0];
    EXPECT_FLOAT_EQ(q.bl.x, 1000 - pad);
    EXPECT_FLOAT_EQ(q.bl.y, 2000 - pad);
    EXPECT_FLOAT_EQ(q.tr.x, 1000 + 300 + pad);
    EXPECT_FLOAT_EQ(q.tr.y, 2000 + 120 + pad);
    // Premultiplied means that opacity scales the colour too: red becomes 255 * 128 / 255 = 128
    // and alpha is 128.
    EXPECT_EQ(q.bl.color, Color4B(128, 0, 0, 128));  // node tint, premultiplied
    EXPECT_FLOAT_EQ(q.tl.v, 0);                      // texture row 0 at the top
}

TEST_F(LabelTest, SetStringRendersOnceAndOnlyWhenTheTextChanges) {
    auto label = makeLabel("Score 0");
    scene().addChild(label);
    advanceFrames(1);
    Texture* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    const uint32_t version = texture->getVersion();

    // Setting the same text again must not mark the label as changed, even after two more frames.
    label->setString("Score 0");
    advanceFrames(2);
    EXPECT_EQ(texture->getVersion(), version);

    // The size is right at once, before any frame; the pixels follow at the next draw.
    const float before = label->getContentSize().width;
    for (int i = 1; i <= 50; ++i) label->setString("Score " + std::to_string(i * 1000));
    EXPECT_GT(label->getContentSize().width, before);
    // Checked through the pointer fetched earlier: calling getTexture here would itself render the
    // pending change and spoil the count.
    EXPECT_EQ(texture->getVersion(), version);
    advanceFrames(1);
    EXPECT_EQ(label->getTexture(), texture);  // the same texture, new pixels
    // Fifty changes between two frames cost one render, of the last text.
    EXPECT_EQ(texture->getVersion(), version + 1);
    EXPECT_EQ(texture->getContentSize(), label->getContentSize());
}

TEST_F(LabelTest, SubmitsOneQuadPerFrame) {
    auto label = makeLabel("Level 12\nComplete!");
    label->enableOutline(Color4B(0, 0, 0, 255), 3);
    label->enableGlow(Color4B(255, 255, 255, 200));
    label->setPosition(540, 960);
    scene().addChild(label);
    for (int frame = 0; frame < 3; ++frame) {
        // The text changes each frame, yet the quad count stays 1: fill, outline and glow share
        // one texture, and a glowing label does not switch to separate glyphs.
        label->setString("Level " + std::to_string(frame));
        advanceFrames(1);
        EXPECT_EQ(renderer().getFrameQuadCount(), 1u) << frame;
    }
    label->setString("");  // nothing to show, nothing drawn
    advanceFrames(1);
    EXPECT_EQ(renderer().getFrameQuadCount(), 0u);
}

TEST_F(LabelTest, CountingUpReusesCachedGlyphs) {
    auto score = makeLabel("0", 56, kBold);
    score->enableOutline(Color4B(81, 23, 0, 255), 6);
    score->setPosition(540, 960);
    scene().addChild(score);
    auto title = makeLabel("Best 120");  // set once: keeps its texture
    scene().addChild(title);
    advanceFrames(1);
    // A label that has not changed since it was added draws from its texture.
    EXPECT_FALSE(score->drawsGlyphs());

    // Counting to 12 brings up the digits 0 to 9, the 0 through "10", so their glyphs are cached
    // before the render count is read.
    countUp(*score, 1, 12);  // every digit seen
    ASSERT_TRUE(score->drawsGlyphs());
    EXPECT_FALSE(title->drawsGlyphs());
    const uint64_t renders = FontFace::getRenderCount();
    countUp(*score, 13, 900);
    EXPECT_EQ(FontFace::getRenderCount(), renders) << "known glyphs were rendered again";
    // A fill and a rim per digit, one draw call per run of a repeated digit.
    score->setString("100");
    advanceFrames(1);
    // "100" has three digits with a fill and a rim each, 3 * 2 = 6 quads, and the title adds one.
    EXPECT_EQ(renderer().getFrameQuadCount(), 6u + 1u);  // the title is one quad
    score->setString("+1");  // a glyph not seen before: its fill and rim, once
    // The 1 is known already, so just the plus is rendered, once for its fill and once for its
    // rim. The second frame shows that it is not rendered again.
    advanceFrames(2);
    EXPECT_EQ(FontFace::getRenderCount(), renders + 2);

    // Glowing labels blur over the whole text, so they keep their texture however they change.
    title->enableGlow(Color4B(255, 255, 255, 200));
    // Three counted frames are enough to switch a label without glow in
    // GlyphQuadsLookLikeTheTexture, so five would reveal a switch here.
    countUp(*title, 1, 5);
    EXPECT_FALSE(title->drawsGlyphs());
}

TEST_F(LabelTest, GlyphQuadsLookLikeTheTexture) {
    struct Look {
        const char* name;
        float size;
        Color4B text;
        int outline;
        float scale;
        float x;
    };
    const Look looks[] = {
        {"plain", 40, Color4B(255, 255, 255, 255), 0, 1.0f, 540},
        {"rimmed score", 56, Color4B(255, 233, 74, 255), 6, 1.0f, 540},
        {"thin rim, scaled, off the pixel grid", 30, Color4B(250, 250, 250, 255), 2, 1.7f, 540.4f},
        {"translucent text", 48, Color4B(255, 80, 80, 128), 3, 1.0f, 540},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        // Draws the same final text by either path and returns the frame. Only the counting
        // variant changes over several frames first, which is what makes the label switch to glyph
        // quads.
        auto capture = [&](bool counting) {
            auto label = makeLabel("x", look.size, kBold);
            label->setTextColor(look.text);
            if (look.outline > 0) label->enableOutline(Color4B(81, 23, 0, 255), look.outline);
            label->setScale(look.scale);
            label->setPosition(look.x, 960);
            scene().addChild(label);
            if (counting) countUp(*label, 1, 3);
            label->setString("12,870 Wavy");
            EXPECT_EQ(label->drawsGlyphs(), counting);
            // Pixels have to be requested before the frame that is to be read back.
            renderer().requestPixels();
            advanceFrames(1);
            // Removed again so that the next capture has its own label alone in the frame.
            label->removeFromParent();
            return renderer().readFramePixels();
        };
        const auto texture = capture(false), glyphs = capture(true);
        ASSERT_TRUE(texture && glyphs);
        ASSERT_EQ(texture->rgba.size(), glyphs->rgba.size());
        int maxDiff = 0;
        size_t differing = 0;
        for (size_t i = 0; i < texture->rgba.size(); i += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::abs(texture->rgba[i + c] - glyphs->rgba[i + c]));
            maxDiff = std::max(maxDiff, d);
            // Adds 1 for each pixel with a channel off by more than 3, so this counts pixels, not
            // channels.
            differing += d > 3;
        }
        // Blending the layers in the frame rounds each edge pixel once more (a step or three);
        // only where neighbours' edges overlap does it stray further, and by little.
        EXPECT_LE(maxDiff, 24);
        EXPECT_LT(differing, 100u);
    }
}

TEST_F(LabelTest, AnchoredAtTheCentreLikeSprites) {
    auto label = makeLabel("Play");
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    label->setPosition(540, 960);
    const Rect box = label->getBoundingBox();
    EXPECT_NEAR(box.getMidX(), 540, 0.01f);
    EXPECT_NEAR(box.getMidY(), 960, 0.01f);
}

}  // namespace
