// Pictures with words: the three help pages, the battle rules and the avatar placeholder.
// The pages are transparent, to lie on the help's parchment, and as wide as its scroll view
// so that they only scroll up and down.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
// The help paper's width: 0.93 of the help board.
constexpr int kPageW = 892;
// In rows() this is both the width of the picture column and the least height of a row, so a
// picture has to fit a 150 px square around the centre it is given.
constexpr double kRowPicture = 150;

using Picture = std::function<void(Canvas&, double cx, double cy)>;
// One entry for rows(). The picture callback receives the centre of its place, not a corner, and
// draws straight onto the page.
struct Row {
    Picture picture;
    std::string text;
};

// rows() uses this style to measure a text and again to draw it. The two have to stay the same, or
// the row height no longer fits the words.
Canvas::TextStyle bodyStyle() {
    return looks::ink(34, "Charcuterie_Flared.ttf");
}

Canvas::TextStyle headingStyle() {
    Canvas::TextStyle s = looks::toned(52, looks::kOrange);
    s.outlineWidth = 4;
    s.shadowDy = 3;
    return s;
}

// The stone is painted at full size on a canvas of its own and then scaled onto the page, centred
// on (cx, cy). A scale of 1 therefore covers kStoneSize pixels; to fill a given width, divide that
// width by kStoneSize, as miniBoard() does.
void stone(Canvas& c, int kind, double cx, double cy, double scale) {
    Canvas s(kStoneSize, kStoneSize);
    paintStone(s, kind);
    c.paintCanvasScaled(s, cx, cy, scale);
}

// Lays out a heading and rows of picture + text down the page; returns the height used.
double rows(Canvas& c, double top, const std::string& heading, const std::vector<Row>& list) {
    // Positions follow the canvas width, not kPageW, because the battle rules use this layout on a
    // 620 px picture. There the text starts at 190 and is 620 - 150 - 60 = 410 wide.
    const double pageW = c.width();
    double y = top;
    c.text(heading, headingStyle(), pageW / 2.0, y + 34, pageW - 40, 70);
    y += 100;
    for (const auto& r : list) {
        // Measure the text on a scratch canvas first, so the picture centres on it.
        Canvas scratch(c.width(), 400);
        // The wrap width has to equal the one in the paragraph call below, otherwise the lines
        // break elsewhere and the height is wrong.
        double h = scratch.paragraph(r.text, bodyStyle(), 0, 0, pageW - kRowPicture - 60);
        // A text 80 high gives max(150, 100) = 150 and starts (150 - 80) / 2 + 4 = 39 below the
        // row's top. A text 200 high gives a row of 220 and starts 14 below it.
        double rowH = std::max(kRowPicture, h + 20);
        r.picture(c, 20 + kRowPicture / 2, y + rowH / 2);
        c.paragraph(r.text, bodyStyle(), 40 + kRowPicture, y + (rowH - h) / 2 + 4,
                    pageW - kRowPicture - 60);
        // The 24 px gap holds the dividing line at its middle, 12 px above the next row.
        y += rowH + 24;
        // Clears whatever path the picture callback left behind, so that the stroke below draws
        // the line alone.
        c.newPath();
        cairo_move_to(c.cr(), 60, y - 12);
        cairo_line_to(c.cr(), pageW - 60, y - 12);
        c.stroke(Rgba::hex(0xB08050, 0.5), 2);
        c.newPath();
    }
    // The height is measured from `top`, not from the top of the canvas.
    return y - top;
}

// --- the help pages: the rules as the round plays them, top to bottom in reading order

// The tallest picture every device loads as one texture.
constexpr int kMaxPageH = 2048;
// With the picture column this fixes the help rows: on an 892 px page the words start at 26 + 160
// + 18 = 204 and are 892 - 204 - 26 = 662 wide.
constexpr double kMargin = 26;
constexpr double kHelpPicture = 160;  // the picture column of a help row
// Passed both when measuring in textHeight() and when drawing. A paragraph drawn with another
// spacing would not fill the height reserved for it.
constexpr double kLineSpacing = 1.24;

Canvas::TextStyle helpText() {
    return looks::ink(28, "Charcuterie_Flared.ttf");
}

// The outline grows with the letters but stays at least 3 px: size 34 gives 2.72 and is raised to
// 3, while sizes above 37.5 use the 8 percent.
Canvas::TextStyle helpTitle(double size, const Tone& tone) {
    Canvas::TextStyle s = looks::toned(size, tone);
    s.outlineWidth = std::max(3.0, size * 0.08);
    s.shadowDy = 3;
    return s;
}

// Finds the height of a wrapped text by drawing it on a throwaway canvas and keeping the returned
// height. Pass the style and width used for the real drawing, since both decide where the lines
// break.
double textHeight(const std::string& text, const Canvas::TextStyle& style, double width) {
    // Same wrapping and spacing as every paragraph of the pages.
    Canvas scratch(static_cast<int>(width) + 8, 8);
    // Only the returned height matters here, so the canvas can be 8 px high although the text is
    // taller.
    return scratch.paragraph(text, style, 0, 0, width, kLineSpacing);
}

// Starts and ends with an empty path, so shapes drawn before it are not stroked again and the line
// does not leak into the next shape.
void divider(Canvas& c, double y) {
    c.newPath();
    cairo_move_to(c.cr(), 70, y);
    cairo_line_to(c.cr(), c.width() - 70, y);
    c.stroke(Rgba::hex(0xB08050, 0.45), 2);
    c.newPath();
}

// A section heading; moves `y` under it.
void helpHeading(Canvas& c, double& y, const std::string& text) {
    c.text(text, headingStyle(), c.width() / 2.0, y + 34, c.width() - 60, 68);
    y += 80;
}

// A paragraph across the page; moves `y` under it.
void helpParagraph(Canvas& c, double& y, const std::string& text) {
    // Advances by the height the paragraph really took plus 12, so longer words push the rest of
    // the page down. On an 892 px page the text is 892 - 52 - 28 = 812 wide.
    y +=
        c.paragraph(text, helpText(), kMargin + 14, y, c.width() - 2 * kMargin - 28, kLineSpacing) +
        12;
}

// A picture on the left, its words on the right, centred on each other; moves `y` under it.
void helpRow(Canvas& c, double& y, double pictureHeight, const Picture& picture,
             const std::string& text, const std::string& title = "") {
    const double textX = kMargin + kHelpPicture + 18;
    const double textW = c.width() - textX - kMargin;
    // A row without a title reserves nothing for it, and its body is centred alone.
    const double titleH = title.empty() ? 0 : 44;
    const double bodyH = textHeight(text, helpText(), textW);
    // The taller of picture and words sets the row. With a picture of 120 and a body of 105 under
    // a title, the words need 149, the row is 159 high and the words start 5 below its top.
    // `pictureHeight` is the caller's promise; the picture itself is not measured.
    const double rowH = std::max(pictureHeight, titleH + bodyH) + 10;
    picture(c, kMargin + kHelpPicture / 2, y + rowH / 2);
    double top = y + (rowH - titleH - bodyH) / 2;
    if (!title.empty()) {
        Canvas::TextStyle t = helpTitle(34, looks::kGold);
        // Left-aligned: the width it takes tells where its centre goes.
        Canvas scratch(8, 8);
        // text() returns the width drawn. The size limits here must match the real call below, so
        // that a title shrunk or cut to fit would be measured the same way.
        const double w = scratch.text(title, t, 0, 0, textW, 42);
        c.text(title, t, textX + w / 2, top + 19, textW, 42);
        top += titleH;
    }
    c.paragraph(text, helpText(), textX, top, textW, kLineSpacing);
    // The line lands 4 px under the row and 8 px above where the next one starts.
    y += rowH + 12;
    divider(c, y - 8);
}

// Everything is put together on the stone's own canvas, so chains, padlock and number shrink with
// the stone. The greying comes before them because it works on what is already painted, and the
// padlock has to keep its gold. `level` is the number written on the lock.
void lockedStone(Canvas& c, int kind, double cx, double cy, double scale, int level) {
    Canvas s(kStoneSize, kStoneSize);
    paintStone(s, kind);
    s.desaturate(0.85, 0.3);
    icons::chain(s, 10, 18, 110, 102, 16);
    icons::chain(s, 110, 18, 10, 102, 16);
    icons::padlock(s, 60, 64, 62, looks::kGold);
    Canvas::TextStyle n = looks::caption(28);
    s.text(std::to_string(level), n, 60, 80, 28, 26);
    c.paintCanvasScaled(s, cx, cy, scale);
}

// A piece of the board: `kinds` row by row from the top (0 empty, a negative kind locked),
// with the cells of `marked` (same layout, non-zero) ringed in gold. Drawn from its top-left
// corner (x, y); returns its width.
double miniBoard(Canvas& c, double x, double y, int columns, double cell,
                 const std::vector<int>& kinds, const std::vector<int>& marked = {}) {
    // The row count comes from an integer division, so `kinds` should hold whole rows: a last row
    // cut short would not be drawn. `columns` must not be zero.
    const int rowsOf = static_cast<int>(kinds.size()) / columns;
    // The 16 is a border of 8 on both sides. Callers that place or centre a board repeat this sum:
    // 4 columns of 52 make 224.
    const double w = columns * cell + 16, h = rowsOf * cell + 16;
    c.newPath();
    c.roundedRect(x, y, w, h, 14);
    c.fillVertical(Rgba::hex(0x2C4A5C), Rgba::hex(0x1A2E3C), y, y + h);
    c.stroke(kInk, 4);
    c.newPath();
    for (int r = 0; r < rowsOf; ++r) {
        for (int q = 0; q < columns; ++q) {
            const double cx = x + 8 + (q + 0.5) * cell, cy = y + 8 + (r + 0.5) * cell;
            c.newPath();
            // The path is emptied around each cell so that its fill does not include the frame or
            // an earlier cell.
            c.roundedRect(cx - cell / 2 + 2, cy - cell / 2 + 2, cell - 4, cell - 4, 6);
            c.fill(Rgba::hex(0xFFFFFF, 0.06));
            c.newPath();
            const size_t i = static_cast<size_t>(r * columns + q);
            const int kind = kinds[i];
            if (kind > 0) stone(c, kind, cx, cy, 0.92 * cell / kStoneSize);
            // The sign carries the lock and the magnitude the kind: -1 is a stone of kind 1 under
            // a level 1 lock.
            if (kind < 0) lockedStone(c, -kind, cx, cy, 0.92 * cell / kStoneSize, 1);
            // `marked` may be empty or shorter than `kinds`; the size check treats the absent
            // cells as unmarked. The ring is drawn after the stone so that it lies on top.
            if (i < marked.size() && marked[i]) {
                c.newPath();
                c.roundedRect(cx - cell / 2 + 3, cy - cell / 2 + 3, cell - 6, cell - 6, 8);
                c.stroke(looks::kGold.light, 5);
                c.newPath();
            }
        }
    }
    return w;
}

// One special shape on a small grid, `cells` as (row from the bottom, column) pairs.
void shapePicture(Canvas& c, double cx, double cy, const std::vector<std::pair<int, int>>& cells) {
    // The extent is taken from the largest row and column only, so a shape has to start at row 0
    // and column 0 to come out centred.
    int rowsOf = 0, columns = 0;
    for (const auto& [r, q] : cells) {
        rowsOf = std::max(rowsOf, r + 1);
        columns = std::max(columns, q + 1);
    }
    // Cells shrink only when the longer side needs it: three in a row would allow 37.3 and stay at
    // 30, four take 28 and five 22.4, which keeps the shape within 112 px.
    const double cell = std::min(30.0, 112.0 / std::max(columns, rowsOf));
    // y0 is the bottom edge, because rows count upwards while the canvas counts downwards. For a
    // shape 3 wide and 2 high with cells of 30, y0 is cy + 30 and a cell in row 1 spans cy - 30 to
    // cy.
    const double x0 = cx - columns * cell / 2, y0 = cy + rowsOf * cell / 2;
    for (const auto& [r, q] : cells) {
        c.newPath();
        c.roundedRect(x0 + q * cell + 2, y0 - (r + 1) * cell + 2, cell - 4, cell - 4, 6);
        icons::inked(c, looks::kGold, y0 - (r + 1) * cell, y0 - r * cell, 2.5);
    }
    c.newPath();
}

// Paints the page and returns where its content ends. pageHeight() runs it once just to learn that
// number and the catalog's picture runs it again, so the layout must depend on nothing but the
// canvas width.
double helpBasics(Canvas& c) {
    const double W = c.width();
    double y = 8;
    helpHeading(c, y, "How to play");
    helpRow(
        c, y, 130,
        [](Canvas& c, double x, double y) {
            stone(c, 1, x - 34, y + 6, 0.56);
            stone(c, 2, x + 34, y + 6, 0.56);
            c.newPath();
            // Canvas angles grow clockwise, so this arc runs over the top from left to right and
            // ends near (x + 58, y - 22), where the arrowhead is placed. The same path is stroked
            // twice: the wide ink shows as a 2.5 px edge on both sides of the gold.
            cairo_arc(c.cr(), x, y + 6, 64, -2.7, -0.45);
            c.stroke(kInk, 11);
            c.stroke(looks::kGold.mid, 6);
            c.newPath();
            icons::arrow(c, x + 58, y - 30, 30, 60, looks::kGold);
        },
        "Stones fall in pairs, now and then as a piece of three or four. Tap the board to turn "
        "the piece.",
        "Turn");
    helpRow(
        c, y, 130,
        [](Canvas& c, double x, double y) {
            stone(c, 3, x, y - 22, 0.5);
            // Arrow angles are in degrees with y pointing down: 0 is right, 90 is down and 180 is
            // left.
            icons::arrow(c, x - 62, y - 22, 46, 180, looks::kGold);
            icons::arrow(c, x + 62, y - 22, 46, 0, looks::kGold);
            icons::arrow(c, x, y + 44, 46, 90, looks::kOrange);
        },
        "Swipe left or right to move it a column at a time, swipe down to drop it. Keys: the "
        "arrows move and drop, up or space turns.",
        "Move and drop");

    // A chain as three steps of one board: the Shells combine into a Leaf where they were
    // lowest and leftmost, the Pebble and the Leaf above fall, and three Leaves make an Acorn.
    y += 6;
    const double cell = 52;
    const double boardW = 4 * cell + 16;
    // On the 892 px page a board is 224 wide and the gap is (892 - 672 - 52) / 2 = 84, so the
    // third board ends exactly at the right margin. Wider cells eat into the gap, and the arrows
    // between the boards shrink with it.
    const double gap = (W - 3 * boardW - 2 * kMargin) / 2;
    const double x1 = kMargin, x2 = x1 + boardW + gap, x3 = x2 + boardW + gap;
    miniBoard(c, x1, y, 4, cell, {0, 1, 0, 0, 2, 2, 3, 0, 3, 2, 0, 0},
              {0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0});
    // This must be what the first board turns into. The three 2s leave a 3 in the bottom row,
    // second column; the 1 above drops onto it and the 3 of the third column drops to the floor,
    // giving 3, 3, 3. Changing one board means working out the next two again.
    miniBoard(c, x2, y, 4, cell, {0, 0, 0, 0, 0, 1, 0, 0, 3, 3, 3, 0},
              {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0});
    miniBoard(c, x3, y, 4, cell, {0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0});
    // Repeats miniBoard()'s own height for three rows, 172 here, because that function returns
    // only the width.
    const double boardH = 3 * cell + 16;
    for (double ax : {x1 + boardW + gap / 2, x2 + boardW + gap / 2})
        icons::arrow(c, ax, y + boardH / 2, std::min(54.0, gap - 6), 0, looks::kGold);
    Canvas::TextStyle step = looks::ink(26, "Charcuterie_Flared.ttf");
    // Board centres lie boardW + gap apart, so captions limited to that width cannot run into each
    // other.
    c.text("3 Shells: a Leaf", step, x1 + boardW / 2, y + boardH + 24, boardW + gap, 30);
    c.text("chain x2: an Acorn", step, x2 + boardW / 2, y + boardH + 24, boardW + gap, 30);
    c.text("the board at rest", step, x3 + boardW / 2, y + boardH + 24, boardW + gap, 30);
    y += boardH + 56;
    c.text("Combine and chain", helpTitle(34, looks::kGold), W / 2, y + 18, W - 80, 42);
    y += 44;
    helpParagraph(c, y,
                  "Three or more stones of one kind that touch side by side or one on another "
                  "combine into one stone of the next kind, where the group was lowest (the "
                  "leftmost of that row); the stones above fall. A new group goes on the chain. "
                  "A group scores 5 points a stone times its kind, times its step in the chain: "
                  "the second group counts double, the third triple.");
    y += 6;
    divider(c, y - 8);

    helpRow(
        c, y, 120,
        [](Canvas& c, double x, double y) {
            // The stones climb like a staircase: 44 px to the right and 10 px up for each kind.
            for (int k = 1; k <= 4; ++k) stone(c, k, x - 66 + (k - 1) * 44, y + 24 - k * 10, 0.4);
            icons::padlock(c, x + 74, y - 40, 40, looks::kSilver);
        },
        "The ladder shows the kinds unlocked. A round starts with Pebbles and Shells; a group "
        "of the highest kind unlocks the next, which then comes in the pieces too.",
        "The ladder");
    helpRow(
        c, y, 130, [](Canvas& c, double x, double y) { lockedStone(c, 5, x, y, 0.95, 2); },
        "A group holding a locked stone makes a plain stone of its own kind, not the next one. "
        "Items and special stones take one lock off a locked stone instead of breaking it.",
        "Locked stones");
    helpRow(
        c, y, 180,
        [](Canvas& c, double x, double y) {
            // Six rows of four, stored from the top, while `heights` counts stones from the floor;
            // 5 - r turns one into the other. Only the second column is 6 high, and its two top
            // cells, indexes 1 and 5, are the ones ringed. The kinds run from 1 to 6 and differ by
            // 3 upwards and by 2 sideways (modulo 6), so no two touching stones match and the pile
            // looks at rest.
            std::vector<int> kinds(4 * 6, 0);
            const int heights[4] = {4, 6, 3, 5};
            for (int q = 0; q < 4; ++q)
                for (int r = 0; r < heights[q]; ++r)
                    kinds[static_cast<size_t>((5 - r) * 4 + q)] = 1 + (r * 3 + q * 2) % 6;
            std::vector<int> top(4 * 6, 0);
            top[1] = top[5] = 1;
            // The board is 4 * 26 + 16 = 120 wide and 6 * 26 + 16 = 172 high, so these offsets
            // centre it.
            miniBoard(c, x - 60, y - 86, 4, 26, kinds, top);
        },
        "The board is 6 columns by 9 rows. When any column reaches the top two rows once the "
        "board is at rest, the round is over.",
        "A full board");

    helpHeading(c, y, "The twelve stones");
    // Entry k - 1 names the stone that paintStone() draws for kind k, so the order has to follow
    // the kinds.
    static const char* names[12] = {"Pebble", "Shell", "Leaf",  "Acorn",   "Mushroom", "Flower",
                                    "Moon",   "Star",  "Heart", "Crystal", "Sun",      "Crown"};
    const double step12 = (W - 2 * kMargin) / 6;
    for (int k = 1; k <= 12; ++k) {
        // Two lines of six: kind 6 gives row 0, column 5 and kind 7 starts row 1 at column 0. The
        // last column gets no arrow, as nothing stands to its right.
        const int row = (k - 1) / 6, col = (k - 1) % 6;
        const double x = kMargin + step12 * (col + 0.5), sy = y + 44 + row * 132;
        stone(c, k, x, sy, 0.7);
        c.text(names[k - 1], looks::ink(25, "Charcuterie_Flared.ttf"), x, sy + 58, step12 - 8, 28);
        if (col < 5) icons::arrow(c, x + step12 / 2, sy, 24, 0, looks::kGold);
    }
    y += 2 * 132 + 6;
    helpParagraph(c, y,
                  "Three of the highest stone of a round simply vanish: nothing comes after it.");
    return y;
}

double helpItems(Canvas& c) {
    // The names and descriptions are the item list's own (content/models/ItemsModel.json).
    static const char* names[10] = {"Hammer",        "Row Sweep",   "Column Drill", "Shuffle",
                                    "Meteor Shower", "Kind Purge",  "Swap Charm",   "Twin Maker",
                                    "Mirror Stone",  "Corner Blast"};
    // Runs in step with `names`, and entry i also goes with gem i + 1 in the loop below. Moving an
    // entry in one list alone would put the wrong words beside a gem.
    static const char* texts[10] = {
        "Smashes the stone it lands on. A locked stone loses one lock instead.",
        "Clears every stone in the row where it lands. Locked stones lose one lock.",
        "Clears the whole column it falls into. Locked stones lose one lock.",
        "Mixes the board: every stone trades places at random, the pile keeps its shape.",
        "Six stones picked at random are smashed.",
        "Clears every stone of the kind it lands on, all over the board.",
        "Swaps the stone it lands on with a stone picked at random.",
        "Drop it on a stone: your next piece becomes a pair of that kind.",
        "Turns into a copy of the stone it lands on, lock and all.",
        "Clears the stones in its own cell and in the four corners around it.",
    };
    double y = 8;
    helpHeading(c, y, "Items");
    helpRow(
        c, y, 150,
        [](Canvas& c, double x, double y) {
            Canvas g(kStoneSize, kStoneSize);
            paintGem(g, 1);
            c.paintCanvasScaled(g, x - 20, y + 10, 0.9);
            icons::hand(c, x + 40, y + 40, 90);
        },
        "Tap an item in the bar under the board while the piece waits: the piece turns into the "
        "item's gem. Move and drop the gem like a piece; it works where it lands. Hold an item "
        "to read what it does.",
        "Use an item");
    helpRow(
        c, y, 130,
        [](Canvas& c, double x, double y) {
            // Gems 1, 3, 5 and 7, set 38 px apart from -57 to 57, so the four are centred on x.
            for (int i = 0; i < 4; ++i) {
                Canvas g(kStoneSize, kStoneSize);
                paintGem(g, 1 + i * 2);
                c.paintCanvasScaled(g, x - 57 + i * 38, y, 0.36);
            }
        },
        "The bar holds four items with the number you own: the ones you chose on the item ring "
        "first. Each use takes one; the shop sells more for gems. Endless and puzzles are played "
        "without items.",
        "Your items");
    for (int i = 0; i < 10; ++i) {
        const int kind = i + 1;
        helpRow(
            c, y, 118,
            [kind](Canvas& c, double x, double y) {
                Canvas g(kStoneSize, kStoneSize);
                paintGem(g, kind);
                c.paintCanvasScaled(g, x, y, 0.95);
            },
            texts[i], names[i]);
    }
    return y;
}

double helpModes(Canvas& c) {
    const double W = c.width();
    double y = 8;
    helpHeading(c, y, "Modes");
    helpRow(
        c, y, 120,
        [](Canvas& c, double x, double y) {
            stone(c, 3, x - 28, y + 12, 0.62);
            stone(c, 6, x + 28, y - 12, 0.62);
        },
        "Play until the board is full and beat your best score. A round costs a life; lives "
        "come back one an hour, up to five.",
        "Single");
    helpRow(
        c, y, 120,
        [](Canvas& c, double x, double y) { icons::stopwatch(c, x, y, 120, looks::kGold); },
        "300 seconds to score all you can, with pieces of kinds close to each other. A full "
        "board ends it early.",
        "Time Attack");
    helpRow(
        c, y, 120,
        [](Canvas& c, double x, double y) {
            icons::glyph(c, "\u221E", x - 10, y - 8, 100, looks::kGold);
            icons::note(c, x + 52, y + 40, 56, looks::kBlue, false);
        },
        "Never ends: a full board costs 600 to 1,000 points and 6 to 10 stones instead. Mix "
        "music and a sound of nature with the buttons at the top. No items, no special stones.",
        "Endless");
    helpRow(
        c, y, 120, [](Canvas& c, double x, double y) { icons::mapPin(c, x, y, 120, looks::kRed); },
        "Travel the map level by level. A level has targets (points, kinds to make or reach, "
        "combos, stones to clear) and a limit of pieces or seconds. Meet them all to open the "
        "next level; a full board fails it.",
        "Campaign");
    helpRow(
        c, y, 120,
        [](Canvas& c, double x, double y) {
            // Read from the top in rows of three: the -1 opens the middle row as a locked Pebble.
            miniBoard(c, x - 60, y - 60, 3, 34, {0, 2, 0, -1, 1, 2, 3, 3, 1});
        },
        "A board laid out and a goal within a number of pieces; the pieces pair kinds one to "
        "three steps apart. No items, no special stones: plan every move.",
        "Puzzles");
    helpRow(
        c, y, 120,
        [](Canvas& c, double x, double y) {
            icons::person(c, x - 40, y + 6, 86, looks::kBlue);
            icons::person(c, x + 40, y + 6, 86, looks::kRed);
            icons::glyph(c, "\u2694", x, y - 36, 56, looks::kSilver);
        },
        "Pick a rival and play 300 seconds to beat their last battle score; the server gives "
        "the result and your battle rank. A rival who asked to be told hears when you win.",
        "Battle");

    helpHeading(c, y, "Special stones");
    helpParagraph(c, y,
                  "In single, time attack, campaign and battle, a group of four or more in one of "
                  "these shapes marks its new stone. When the marked stone combines again, its "
                  "power fires and scores bonus points:");
    // `cells` uses shapePicture()'s pairs, row from the bottom first and then column, so {1, 1} in
    // the fifth shape is the bump on top of a row of three.
    struct Shape {
        std::vector<std::pair<int, int>> cells;
        const char* text;
    };
    const std::vector<Shape> shapes = {
        {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, "clears every stone of its kind"},
        {{{0, 0}, {0, 1}, {0, 2}, {0, 3}}, "clears five Pebbles"},
        {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, "clears its row and its column"},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, "the next two pieces are pairs of the new kind"},
        {{{0, 0}, {0, 1}, {0, 2}, {1, 1}}, "shuffles the board"},
        {{{0, 1}, {1, 0}, {1, 1}, {1, 2}}, "the ladder climbs one kind more"},
        {{{0, 1}, {0, 2}, {1, 0}, {1, 1}}, "the next three pieces are L-threes of the new kind"},
        {{{0, 0}, {0, 1}, {1, 1}, {1, 2}}, "clears the 3 x 3 square around it"},
        {{{0, 2}, {1, 0}, {1, 1}, {1, 2}}, "its row trades places with the row below"},
        {{{0, 0}, {0, 1}, {0, 2}, {1, 2}}, "its row trades places with the row above"},
    };
    const double colW = (W - 2 * kMargin) / 2;
    const double picW = 124;
    const Canvas::TextStyle shapeText = looks::ink(26, "Charcuterie_Flared.ttf");
    // Takes the shapes two at a time, left and right. The inner loops also check the list's size,
    // so an odd number of shapes would leave the last right half empty.
    for (size_t i = 0; i < shapes.size(); i += 2) {
        const double textW = colW - picW - 20;
        double rowH = 0;
        // Both halves are measured before either is drawn, because they share the height of the
        // taller text and are centred on it.
        for (size_t k = i; k < i + 2 && k < shapes.size(); ++k) {
            rowH = std::max(rowH, textHeight(shapes[k].text, shapeText, textW));
        }
        rowH = std::max(rowH, 64.0) + 10;
        for (size_t k = i; k < i + 2 && k < shapes.size(); ++k) {
            const double x = kMargin + static_cast<double>(k - i) * colW;
            shapePicture(c, x + picW / 2, y + rowH / 2, shapes[k].cells);
            const double h = textHeight(shapes[k].text, shapeText, textW);
            c.paragraph(shapes[k].text, shapeText, x + picW + 10, y + (rowH - h) / 2, textW,
                        kLineSpacing);
        }
        y += rowH + 2;
    }
    return y;
}

// Paints `page` once on a tall scratch sheet to learn how tall its picture has to be. A page
// that outgrows kMaxPageH is cut there, loudly: its words need shortening.
int pageHeight(const char* name, double (*page)(Canvas&)) {
    // The sheet must be as wide as the final picture, since the width decides the wrapping and
    // with it the height.
    Canvas scratch(kPageW, kMaxPageH + 400);
    // Rounded up so that no fraction of a pixel is lost, then 24 px of space below: content ending
    // at 1500.3 gives 1525. Content ending at 2100 gives 2124, which is reported and limited to
    // 2048.
    const int h = static_cast<int>(std::ceil(page(scratch))) + 24;
    if (h > kMaxPageH) {
        std::fprintf(stderr, "tarnwick-content: %s needs %d px, cut at %d\n", name, h, kMaxPageH);
    }
    return std::min(kMaxPageH, h);
}

void battleRules(Canvas& c) {
    std::vector<Row> list = {
        {[](Canvas& c, double x, double y) { icons::person(c, x, y, 110, looks::kBlue); },
         "Choose a player from the list and challenge the score of their last battle."},
        {[](Canvas& c, double x, double y) { icons::stopwatch(c, x, y, 110, looks::kGold); },
         "You have five minutes. Score more than your rival to win."},
        {[](Canvas& c, double x, double y) {
             icons::glyph(c, "\u2694", x, y, 100, looks::kSilver);
         },
         "Every battle takes one turn. New turns come each day."},
        {[](Canvas& c, double x, double y) { icons::trophy(c, x, y, 110, looks::kGold); },
         "Wins lift you up the battle ranking, losses drop you. The best players of each day are "
         "rewarded and shown on the honor board."},
    };
    // The returned height is not used: the picture is registered with a fixed height of 1100, so
    // longer rules need that number checked by hand.
    rows(c, 10, "Battle rules", list);
}

}  // namespace

// Registers the pictures with the catalog. The help pages' heights are worked out during this
// call, so each of the three is painted once here on a scratch sheet, and a page that is too tall
// is reported at this point.
void addPagePictures(FrameCatalog& catalog) {
    catalog.addPicture("img/sp_help_basic.png", kPageW, pageHeight("sp_help_basic.png", helpBasics),
                       [](Canvas& c) { helpBasics(c); });
    catalog.addPicture("img/sp_help_items.png", kPageW, pageHeight("sp_help_items.png", helpItems),
                       [](Canvas& c) { helpItems(c); });
    catalog.addPicture("img/sp_help_modes.png", kPageW, pageHeight("sp_help_modes.png", helpModes),
                       [](Canvas& c) { helpModes(c); });
    // The rules scroll inside the narrower rule panel.
    catalog.addPicture("img/sp_battle_rule.png", 620, 1100, [](Canvas& c) { battleRules(c); });
    catalog.addPicture("img/default_placeholder.png", 128, 128, [](Canvas& c) {
        c.newPath();
        // Inset by 2 px all round, which leaves a clear edge for the smoothed corners.
        c.roundedRect(2, 2, 124, 124, 24);
        c.fillVertical(Rgba::hex(0xD8CCBC), Rgba::hex(0xA8988A), 2, 126);
        c.newPath();
        icons::person(c, 64, 70, 100, Tone::of(0xF4EEE6, 0xE0D6CA, 0x8A7A6C));
    });
    // The picture a won puzzle is shared with: the green button the connect dialog also uses.
    catalog.addPicture("img/btn_green.png", 460, 110,
                       [](Canvas& c) { looks::plate(c, 2, 2, 456, 106, 38, looks::kGreen); });
}

}  // namespace content
