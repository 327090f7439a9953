// Pictures with words: the three help pages, the battle rules and the avatar placeholder.
// The pages are transparent, to lie on the help's parchment, and as wide as its scroll view
// so that they only scroll up and down.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
constexpr int kPageW = 860;
constexpr double kRowPicture = 150;

using Picture = std::function<void(Canvas&, double cx, double cy)>;
struct Row {
    Picture picture;
    std::string text;
};

Canvas::TextStyle bodyStyle() {
    return looks::ink(34, "Charcuterie_Flared.ttf");
}

Canvas::TextStyle headingStyle() {
    Canvas::TextStyle s = looks::toned(52, looks::kOrange);
    s.outlineWidth = 4;
    s.shadowDy = 3;
    return s;
}

void stone(Canvas& c, int kind, double cx, double cy, double scale) {
    Canvas s(kStoneSize, kStoneSize);
    paintStone(s, kind);
    c.paintCanvasScaled(s, cx, cy, scale);
}

// Lays out a heading and rows of picture + text down the page; returns the height used.
double rows(Canvas& c, double top, const std::string& heading, const std::vector<Row>& list) {
    const double pageW = c.width();
    double y = top;
    c.text(heading, headingStyle(), pageW / 2.0, y + 34, pageW - 40, 70);
    y += 100;
    for (const auto& r : list) {
        // Measure the text on a scratch canvas first, so the picture centres on it.
        Canvas scratch(c.width(), 400);
        double h = scratch.paragraph(r.text, bodyStyle(), 0, 0, pageW - kRowPicture - 60);
        double rowH = std::max(kRowPicture, h + 20);
        r.picture(c, 20 + kRowPicture / 2, y + rowH / 2);
        c.paragraph(r.text, bodyStyle(), 40 + kRowPicture, y + (rowH - h) / 2 + 4,
                    pageW - kRowPicture - 60);
        y += rowH + 24;
        c.newPath();
        cairo_move_to(c.cr(), 60, y - 12);
        cairo_line_to(c.cr(), pageW - 60, y - 12);
        c.stroke(Rgba::hex(0xB08050, 0.5), 2);
        c.newPath();
    }
    return y - top;
}

void helpBasics(Canvas& c) {
    const Tone snow = Tone::of(0xFFFFFF, 0xFFF4DC, 0xC8A878);
    std::vector<Row> list = {
        {[](Canvas& c, double x, double y) {
             stone(c, 1, x - 30, y, 0.55);
             stone(c, 2, x + 30, y, 0.55);
             c.newPath();
             cairo_arc(c.cr(), x, y, 58, -2.6, -0.5);
             c.stroke(kInk, 10);
             c.stroke(looks::kGold.mid, 5);
             icons::arrow(c, x + 50, y - 28, 26, 60, looks::kGold);
         },
         "Stones fall in pairs. Tap the board to turn the pair a quarter turn."},
        {[snow](Canvas& c, double x, double y) {
             icons::arrow(c, x - 36, y - 24, 50, 180, looks::kGold);
             icons::arrow(c, x + 36, y - 24, 50, 0, looks::kGold);
             icons::arrow(c, x, y + 34, 50, 90, looks::kOrange);
             (void)snow;
         },
         "Swipe left or right to move it one column at a time, swipe down to drop it."},
        {[](Canvas& c, double x, double y) {
             stone(c, 3, x - 46, y - 28, 0.42);
             stone(c, 3, x - 46, y + 22, 0.42);
             stone(c, 3, x - 4, y + 22, 0.42);
             icons::arrow(c, x + 24, y, 26, 0, looks::kGold);
             stone(c, 4, x + 56, y, 0.5);
         },
         "Three or more stones of one kind that touch side by side merge into one stone of the "
         "next "
         "kind."},
        {[](Canvas& c, double x, double y) {
             c.newPath();
             c.star(x, y, 62, 44, 12, -90, 0.1);
             icons::inked(c, looks::kGold, y - 62, y + 62, 3);
             c.text("x3", looks::title(46), x, y, 90, 60);
         },
         "A merge that sets off another one makes a combo: every step of the chain counts again, "
         "and a long chain is rated."},
        {[](Canvas& c, double x, double y) {
             for (int k = 0; k < 4; ++k) stone(c, 1 + k * 3, x, y + 48 - k * 32, 0.3);
         },
         "The ladder beside the board shows the kinds you have reached. Every new kind joins the "
         "coming pieces."},
        {[](Canvas& c, double x, double y) {
             Canvas s(kStoneSize, kStoneSize);
             paintStone(s, 5);
             s.desaturate(0.85, 0.3);
             icons::chain(s, 10, 18, 110, 102, 16);
             icons::chain(s, 110, 18, 10, 102, 16);
             icons::padlock(s, 60, 64, 70, looks::kGold);
             c.paintCanvasScaled(s, x, y, 1.0);
         },
         "Locked stones merge like any other, but a blast only takes one lock off them."},
        {[](Canvas& c, double x, double y) { icons::star(c, x, y, 100, looks::kGold); },
         "Special shapes of four or more stones give the new stone a power. It fires when that "
         "stone "
         "merges again."},
        {[](Canvas& c, double x, double y) {
             c.newPath();
             c.roundedRect(x - 46, y - 56, 92, 112, 12);
             c.fill(Rgba::hex(0x20394A));
             c.stroke(kInk, 4);
             for (int r = 0; r < 4; ++r)
                 for (int q = 0; q < 3; ++q)
                     stone(c, 1 + (r * 3 + q) % 6, x - 28 + q * 28, y + 40 - r * 27, 0.22);
         },
         "The round is over when the stones pile up to the top of the board."},
    };
    double y = rows(c, 10, "How to play", list);
    // The whole ladder, pebble to crown.
    c.text("The twelve stones", headingStyle(), kPageW / 2.0, y + 50, kPageW - 40, 70);
    for (int k = 1; k <= 12; ++k) {
        const int row = (k - 1) / 6, col = (k - 1) % 6;
        const double x = 90 + col * 136, sy = y + 160 + row * 150;
        stone(c, k, x, sy, 0.9);
        c.text(std::to_string(k), looks::caption(30), x + 44, sy + 44, 40, 34);
        if (col < 5) icons::arrow(c, x + 68, sy, 22, 0, looks::kGold);
    }
}

void helpItems(Canvas& c) {
    static const char* texts[] = {
        "Hammer: breaks the stone it lands on.",
        "Row blast: breaks every stone in its row.",
        "Column blast: breaks every stone in its column.",
        "Shuffle: mixes up the whole board.",
        "Six at random: breaks six stones anywhere on the board.",
        "Kind breaker: breaks every stone of the kind it lands on.",
        "Swap: the stone it lands on trades places with a random stone.",
        "Twins: the next piece becomes a pair of the stone it lands on.",
        "Copy: makes one more of the stone it lands on.",
        "Diagonal blast: breaks its own cell and the four cells on its diagonals.",
    };
    std::vector<Row> list;
    for (int i = 0; i < 10; ++i) {
        const int kind = i + 1;
        list.push_back({[kind](Canvas& c, double x, double y) {
                            Canvas g(kStoneSize, kStoneSize);
                            paintGem(g, kind);
                            c.paintCanvasScaled(g, x, y, 1.0);
                        },
                        texts[i]});
    }
    rows(c, 10, "Items", list);
}

void helpModes(Canvas& c) {
    std::vector<Row> list = {
        {[](Canvas& c, double x, double y) {
             stone(c, 3, x - 24, y + 10, 0.6);
             stone(c, 6, x + 24, y - 10, 0.6);
         },
         "Single: play until the board fills up and chase your best score. Items help you along."},
        {[](Canvas& c, double x, double y) { icons::glyph(c, "\u221E", x, y, 110, looks::kGold); },
         "Endless: no end and no hurry. Pick the music and a sound of nature to play along; a full "
         "board only costs points."},
        {[](Canvas& c, double x, double y) { icons::mapPin(c, x, y, 110, looks::kRed); },
         "Campaign: travel the map level by level. Each level has its targets, some a board to "
         "start from."},
        {[](Canvas& c, double x, double y) {
             for (int r = 0; r < 2; ++r)
                 for (int q = 0; q < 2; ++q) {
                     c.newPath();
                     c.roundedRect(x - 48 + q * 50, y - 48 + r * 50, 46, 46, 8);
                     icons::inked(c, (r + q) % 2 ? looks::kGold : looks::kBlue, y - 48 + r * 50,
                                  y - 2 + r * 50, 3);
                 }
         },
         "Puzzles: a fixed board and a goal. Find the moves that solve it."},
        {[](Canvas& c, double x, double y) {
             icons::glyph(c, "\u2694", x, y, 110, looks::kSilver);
         },
         "Battle: five minutes to beat another player's score. Win to climb the battle ranking."},
    };
    rows(c, 10, "Modes", list);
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
    rows(c, 10, "Battle rules", list);
}

}  // namespace

void addPagePictures(FrameCatalog& catalog) {
    catalog.addPicture("img/sp_help_basic.png", kPageW, 2010, [](Canvas& c) { helpBasics(c); });
    catalog.addPicture("img/sp_help_items.png", kPageW, 1880, [](Canvas& c) { helpItems(c); });
    catalog.addPicture("img/sp_help_modes.png", kPageW, 1000, [](Canvas& c) { helpModes(c); });
    // The rules scroll inside the narrower rule panel.
    catalog.addPicture("img/sp_battle_rule.png", 620, 1100, [](Canvas& c) { battleRules(c); });
    catalog.addPicture("img/default_placeholder.png", 128, 128, [](Canvas& c) {
        c.newPath();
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
