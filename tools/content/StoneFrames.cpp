// Stones and everything drawn at stone size: the twelve kinds of the ladder, their locked
// looks and lock overlays, the support-item gems, the landing shadows and the marks of
// special stones. Each kind has its own silhouette as well as its own colour, so the board
// reads without colour vision too; the ladder climbs from a plain pebble to a crown.

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
using looks::kWhite;
constexpr double kPi = std::numbers::pi;
// The side of a stone frame and its centre. The paths below mix C with plain numbers laid out
// around x = 60, so another kStoneSize would move some parts of a picture and not others.
constexpr double S = kStoneSize;
constexpr double C = S / 2;

// The material of each kind, light to dark.
const Tone kKindTones[13] = {
    {},
    Tone::of(0xE8E2D6, 0xA99C8C, 0x5C5046),  // 1 pebble: warm grey
    Tone::of(0xFFE4D2, 0xF5A283, 0xA64B38),  // 2 shell: peach
    Tone::of(0xD4F59A, 0x6CC13A, 0x2A6A16),  // 3 leaf: green
    Tone::of(0xF2C48A, 0xB87434, 0x5E3412),  // 4 acorn: brown
    Tone::of(0xFF9A86, 0xE03A2A, 0x7E1308),  // 5 mushroom: red cap
    Tone::of(0xBFE4FF, 0x4C98EA, 0x1A3F98),  // 6 flower: blue
    Tone::of(0xE4FFFA, 0x7ED8D0, 0x2A7A7C),  // 7 moon: pale teal
    Tone::of(0xFFFFC0, 0xF8E040, 0xA8840C),  // 8 star: lemon
    Tone::of(0xFFB4D4, 0xE63C7E, 0x7A0C3A),  // 9 heart: rose
    Tone::of(0xE6CCFF, 0x9A5AE6, 0x461C86),  // 10 crystal: violet
    Tone::of(0xFFE0A0, 0xFF8A1E, 0xA43E06),  // 11 sun: orange
    Tone::of(0xFFF4B0, 0xF6BC2A, 0x9A5A06),  // 12 crown: deep gold
};

// A thin four-pointed star, its waist at 22 % of the radius. Fill and stroke keep the current
// path, as the double strokes below rely on, so painters clear it before a new shape and again
// when done; a leftover path would be painted with the next one.
void sparkle(Canvas& c, double x, double y, double r, double alpha = 0.95) {
    c.newPath();
    c.star(x, y, r, r * 0.22, 4, -90);
    c.fill(kWhite.withAlpha(alpha));
    c.newPath();
}

// Holds the 3.2 that the stone bodies drawn here share; smaller parts call icons::inked themselves
// with lower values. top and bottom are roughly the shape's own range in y, such as 24 to 100 for
// the pebble.
void soft(Canvas& c, const Tone& t, double top, double bottom) {
    icons::inked(c, t, top, bottom, 3.2);
}

void pebble(Canvas& c, const Tone& t) {
    cairo_t* cr = c.cr();
    c.newPath();
    cairo_move_to(cr, 16, 66);
    cairo_curve_to(cr, 12, 40, 34, 22, 62, 24);
    cairo_curve_to(cr, 90, 24, 108, 40, 106, 66);
    cairo_curve_to(cr, 104, 90, 84, 100, 60, 100);
    cairo_curve_to(cr, 34, 100, 18, 90, 16, 66);
    cairo_close_path(cr);
    soft(c, t, 24, 100);
    // One entry has to name std::tuple: it fixes the element type for the bare braces of the
    // others.
    for (auto [x, y, r] : {std::tuple{42.0, 70.0, 3.5},
                           {74.0, 80.0, 2.8},
                           {82.0, 58.0, 2.2},
                           {54.0, 86.0, 2.0},
                           {36.0, 56.0, 2.0}}) {
        c.newPath();
        c.circle(x, y, r);
        c.fill(t.dark.withAlpha(0.45));
    }
    // The highlight lies up and left of the centre, as on the shell and the leaf, so the light
    // seems to come from one side on the whole board.
    c.newPath();
    c.ellipse(46, 42, 14, 7);
    c.fill(kWhite.withAlpha(0.55));
    c.newPath();
}

void shell(Canvas& c, const Tone& t) {
    cairo_t* cr = c.cr();
    // A scallop: a fan of rounded ribs over a small hinge.
    c.newPath();
    cairo_move_to(cr, 48, 98);
    cairo_curve_to(cr, 18, 88, 8, 56, 22, 36);
    cairo_curve_to(cr, 34, 16, 86, 16, 98, 36);
    cairo_curve_to(cr, 112, 56, 102, 88, 72, 98);
    cairo_line_to(cr, 78, 108);
    cairo_line_to(cr, 42, 108);
    cairo_close_path(cr);
    soft(c, t, 18, 108);
    c.newPath();
    for (int i = 0; i < 7; ++i) {
        // y grows downwards, so angles from 1.12 pi to about 1.88 pi fan out above the hinge. Rib
        // 3 stands almost upright and ends near (60, 30); rib 0 ends near (17, 74), at the left
        // edge of the outline. Changing the number of ribs means changing the step 0.127 too.
        double a = kPi * (1.12 + i * 0.127);
        cairo_move_to(cr, 60, 100);
        cairo_line_to(cr, 60 + 46 * std::cos(a), 100 + 70 * std::sin(a));
    }
    c.stroke(t.dark.withAlpha(0.55), 3);
    c.newPath();
    c.ellipse(44, 36, 12, 6);
    c.fill(kWhite.withAlpha(0.6));
    c.newPath();
}

void leafStone(Canvas& c, const Tone& t) {
    cairo_t* cr = c.cr();
    c.newPath();
    cairo_move_to(cr, 22, 102);
    cairo_curve_to(cr, 8, 60, 40, 18, 104, 14);
    cairo_curve_to(cr, 104, 70, 70, 104, 22, 102);
    cairo_close_path(cr);
    soft(c, t, 14, 104);
    c.newPath();
    // The midrib starts at (14, 110), outside the blade, and so forms the stalk as well.
    cairo_move_to(cr, 14, 110);
    cairo_curve_to(cr, 40, 80, 70, 50, 96, 22);
    for (double k : {0.3, 0.5, 0.7}) {
        // The side veins start on the straight line between the midrib's ends. The curve stays
        // close to it: at k = 0.5 the line is at (55, 66) and the curve at about (55, 65), so the
        // veins appear to grow out of the rib.
        double x = 14 + 82 * k, y = 110 - 88 * k;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - 18, y - 20);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 20, y + 14);
    }
    // The same path twice: 3 px of light over 6 px of ink leaves an edge of 1.5 px on both sides.
    c.stroke(kInk, 6);
    c.stroke(t.light, 3);
    c.newPath();
    c.ellipse(40, 52, 10, 5);
    c.fill(kWhite.withAlpha(0.5));
    c.newPath();
}

// Uses its own browns for nut, cap and stem and leaves `t` unread; the parameter stays so that
// paintStone can call each kind alike. The nut is painted first because the cap, which ends at y =
// 58, covers its top edge at 54.
void acorn(Canvas& c, const Tone& t) {
    cairo_t* cr = c.cr();
    // Nut.
    c.newPath();
    cairo_move_to(cr, 26, 54);
    cairo_curve_to(cr, 26, 86, 44, 104, 60, 110);
    cairo_curve_to(cr, 76, 104, 94, 86, 94, 54);
    cairo_close_path(cr);
    soft(c, Tone::of(0xFFD9A0, 0xD08A40, 0x7A4210), 50, 110);
    // Cap with a cross-hatch.
    c.newPath();
    cairo_move_to(cr, 16, 58);
    cairo_curve_to(cr, 14, 30, 40, 20, 60, 20);
    cairo_curve_to(cr, 80, 20, 106, 30, 104, 58);
    cairo_close_path(cr);
    soft(c, Tone::of(0xB88858, 0x7A4E2A, 0x3E2410), 20, 58);
    cairo_save(cr);
    // The hatch lines run past the cap and are cut off by the clip, which the save and restore
    // around them keep from the stem and later parts. The cap's path is cleared after clipping, or
    // it would be stroked along with the hatch.
    c.clipToPath();
    c.newPath();
    // Each step draws one line leaning right and one leaning left, 40 px across over 40 px of
    // height. The starts run from x = -72 to 108, wide enough to cover the cap from 16 to 104.
    for (int i = -6; i < 10; ++i) {
        cairo_move_to(cr, i * 12, 20);
        cairo_line_to(cr, i * 12 + 40, 60);
        cairo_move_to(cr, i * 12 + 40, 20);
        cairo_line_to(cr, i * 12, 60);
    }
    c.stroke(Rgba::hex(0x3E2410, 0.5), 2);
    cairo_restore(cr);
    // cairo_restore gives back the clip but not the path, so the hatch lines still have to be
    // cleared.
    c.newPath();
    c.roundedRect(55, 6, 10, 18, 4);
    soft(c, Tone::of(0x9A6A3A, 0x6A4020, 0x3E2410), 6, 24);
    c.newPath();
    c.ellipse(44, 70, 6, 10);
    c.fill(kWhite.withAlpha(0.45));
    c.newPath();
    (void)t;
}

// The stalk comes before the cap, whose lower edge bows up from y = 68 at the rims to 62 in the
// middle, close to the stalk's top at 64. Moving one of them means moving the other.
void mushroom(Canvas& c, const Tone& t) {
    cairo_t* cr = c.cr();
    c.newPath();
    cairo_move_to(cr, 44, 64);
    cairo_curve_to(cr, 42, 84, 40, 98, 38, 106);
    cairo_curve_to(cr, 52, 112, 68, 112, 82, 106);
    cairo_curve_to(cr, 80, 98, 78, 84, 76, 64);
    cairo_close_path(cr);
    soft(c, Tone::of(0xFFFCF0, 0xF2E2C4, 0xB09A78), 64, 110);
    c.newPath();
    cairo_move_to(cr, 10, 68);
    cairo_curve_to(cr, 8, 30, 36, 12, 60, 12);
    cairo_curve_to(cr, 84, 12, 112, 30, 110, 68);
    cairo_curve_to(cr, 80, 60, 40, 60, 10, 68);
    cairo_close_path(cr);
    soft(c, t, 12, 68);
    for (auto [x, y, r] : {std::tuple{38.0, 34.0, 8.0},
                           {66.0, 26.0, 6.5},
                           {86.0, 44.0, 7.0},
                           {54.0, 50.0, 5.5},
                           {24.0, 54.0, 4.5}}) {
        c.newPath();
        c.circle(x, y, r);
        c.fill(Rgba::hex(0xFFF8EC));
        c.stroke(t.dark.withAlpha(0.5), 1.5);
    }
    c.newPath();
}

void flower(Canvas& c, const Tone& t) {
    c.newPath();
    // Five discs in one path, the first straight up and the others 72 degrees apart. Their centres
    // lie about 33 px from each other with a radius of 22, so neighbours overlap.
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 5;
        c.ellipse(C + 28 * std::cos(a), C + 2 + 28 * std::sin(a), 22, 22);
    }
    // With the winding rule the overlaps stay filled; even-odd would leave holes between the
    // petals.
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
    soft(c, t, 8, 112);
    c.newPath();
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 5;
        // The creases start 16 px from the centre, the radius of the golden disc, which is painted
        // afterwards and covers their inner ends.
        cairo_move_to(c.cr(), C + 16 * std::cos(a), C + 2 + 16 * std::sin(a));
        cairo_line_to(c.cr(), C + 38 * std::cos(a), C + 2 + 38 * std::sin(a));
    }
    c.stroke(t.dark.withAlpha(0.45), 3);
    c.newPath();
    c.circle(C, C + 2, 16);
    icons::inked(c, looks::kGold, C - 14, C + 18, 3);
}

void moon(Canvas& c, const Tone& t) {
    // A crescent: the big disc less a smaller one shifted to the upper right, traced along
    // the two arcs between the points where the circles cross.
    cairo_t* cr = c.cr();
    // The big disc (ox, oy, R) and the one taken away (ix, iy, r). They have to cross, with d
    // between R - r and R + r, here 28.8 between 8 and 88; otherwise the square root below has no
    // real value.
    const double ox = 56, oy = 62, R = 48, ix = 80, iy = 46, r = 40;
    const double dx = ix - ox, dy = iy - oy, d = std::hypot(dx, dy);
    // `a` is the distance from the big centre to the line through both crossings, and hh is half
    // the length of that line. Here they are about 26.6 and 39.9, which puts the crossings at (56,
    // 14) and about (100, 80).
    const double a = (R * R - r * r + d * d) / (2 * d), hh = std::sqrt(R * R - a * a);
    const double px = ox + a * dx / d, py = oy + a * dy / d;
    const double p1x = px + hh * dy / d, p1y = py - hh * dx / d;
    const double p2x = px - hh * dy / d, p2y = py + hh * dx / d;
    const double o1 = std::atan2(p1y - oy, p1x - ox), o2 = std::atan2(p2y - oy, p2x - ox);
    const double i1 = std::atan2(p1y - iy, p1x - ix), i2 = std::atan2(p2y - iy, p2x - ix);
    c.newPath();
    // The directions choose which arcs are traced. The first runs backwards from the top crossing,
    // round the left and the bottom of the big disc, to the lower right one; the second returns
    // along the part of the small circle that lies inside the big disc. Swapping either call would
    // trace the other arc of its circle.
    cairo_arc_negative(cr, ox, oy, R, o1, o2);
    cairo_arc(cr, ix, iy, r, i2, i1);
    cairo_close_path(cr);
    soft(c, t, oy - R, oy + R);
    c.newPath();
    for (auto [x, y, rr] : {std::tuple{30.0, 58.0, 5.0}, {38.0, 84.0, 7.0}, {60.0, 100.0, 4.0}})
        c.circle(x, y, rr);
    c.fill(t.dark.withAlpha(0.35));
    c.newPath();
    // A small star at the lower horn, close to the second crossing, with an ink line of its own to
    // lift it off the pale moon.
    c.star(94, 88, 13, 5, 4, -90);
    c.fill(Rgba::hex(0xFFF6B0));
    c.stroke(kInk, 2.5);
    c.newPath();
}

void starStone(Canvas& c, const Tone& t) {
    c.newPath();
    // The centre sits 5 px low because a five-pointed star reaches further up than down: its tip
    // is at y = 9 and its lower points at about 110, which centres it in the frame.
    c.star(C, C + 5, 56, 25, 5, -90, 0.22);
    soft(c, t, 6, 112);
    c.newPath();
    // The same star at about half the size, as a pale sheen that follows the outline.
    c.star(C, C + 5, 30, 13, 5, -90, 0.22);
    c.fill(kWhite.withAlpha(0.35));
    c.newPath();
    sparkle(c, 92, 22, 10);
}

void heartStone(Canvas& c, const Tone& t) {
    icons::heart(c, C, C + 2, 108, t);
    // Facets make it a jewel rather than a life.
    cairo_t* cr = c.cr();
    c.newPath();
    cairo_move_to(cr, C, 30);
    cairo_line_to(cr, C - 18, 58);
    cairo_line_to(cr, C, 102);
    cairo_move_to(cr, C, 30);
    cairo_line_to(cr, C + 18, 58);
    cairo_line_to(cr, C, 102);
    // This line runs through the corners of the two facets at (C - 18, 58) and (C + 18, 58), so
    // the cuts meet in points. Move one and the others have to follow.
    cairo_move_to(cr, 16, 48);
    cairo_line_to(cr, C - 18, 58);
    cairo_line_to(cr, C + 18, 58);
    cairo_line_to(cr, 104, 48);
    c.stroke(t.dark.withAlpha(0.45), 2.5);
    c.newPath();
    sparkle(c, 88, 34, 9);
}

void crystal(Canvas& c, const Tone& t) {
    // A pentagon whose shoulders lie half a width below the tip, so the roof slopes at 45 degrees:
    // with w = 40 and top = 14 they are at y = 34. The right half is then darkened, and the flat
    // shape reads as two faces with an edge between.
    auto prism = [&](double x, double w, double top, double bottom, const Tone& tone) {
        c.newPath();
        c.polygon({{x, top},
                   {x + w / 2, top + w * 0.5},
                   {x + w / 2, bottom},
                   {x - w / 2, bottom},
                   {x - w / 2, top + w * 0.5}});
        soft(c, tone, top, bottom);
        c.newPath();
        c.polygon({{x, top}, {x + w / 2, top + w * 0.5}, {x + w / 2, bottom}, {x, bottom}});
        c.fill(tone.dark.withAlpha(0.35));
        c.newPath();
    };
    // Painted from back to front. The side prisms are a little darker and reach 7 px behind the
    // middle one, and the stone base comes last to hide the lower ends, which stop at 100 and 106.
    prism(32, 30, 34, 100, Tone{t.light, t.mid.darker(0.1), t.dark});
    prism(88, 30, 40, 100, Tone{t.light, t.mid.darker(0.1), t.dark});
    prism(C, 40, 14, 106, t);
    c.newPath();
    c.roundedRect(18, 98, 84, 14, 6);
    soft(c, looks::kStone, 98, 112);
    sparkle(c, 50, 34, 8);
}

void sun(Canvas& c, const Tone& t) {
    c.newPath();
    // Twelve rays whose valleys lie 38 px from the centre, so the face disc of radius 34 leaves a
    // ring of the ray colour around it.
    c.star(C, C, 52, 38, 12, -90, 0.3);
    soft(c, t, 8, 112);
    c.newPath();
    c.circle(C, C, 34);
    icons::inked(c, Tone::of(0xFFF6C0, 0xFFCA3A, 0xD06A0A), C - 34, C + 34, 3);
    // A calm face: the sun smiles back at the player.
    c.newPath();
    c.circle(C - 12, C - 4, 4);
    c.circle(C + 12, C - 4, 4);
    c.fill(kInk);
    c.newPath();
    // Angles grow clockwise on screen, so 36 to 144 degrees is the lower part of the circle: a
    // smile. The path is cleared first, since cairo_arc draws a line from an existing current
    // point to its start.
    cairo_arc(c.cr(), C, C + 4, 13, kPi * 0.2, kPi * 0.8);
    c.stroke(kInk, 3.5);
    c.newPath();
    c.circle(C - 22, C + 8, 5);
    c.circle(C + 22, C + 8, 5);
    c.fill(Rgba::hex(0xFF6A3A, 0.5));
    c.newPath();
}

void crownStone(Canvas& c, const Tone& t) {
    // The glow has to come before the crown to lie behind it.
    looks::glow(c, C, C, 52, Rgba::hex(0xFFF0A0, 0.5));
    icons::crown(c, C, C + 8, 100, t);
    sparkle(c, 96, 26, 11);
    sparkle(c, 22, 36, 7);
}

// A soft contact shadow under every stone, so they sit on the board instead of floating.
void contactShadow(Canvas& c) {
    // Centred near the foot of the stone and painted before it, so that the stone covers the upper
    // part and the rest shows below.
    c.newPath();
    c.ellipse(C, 108, 40, 8);
    c.fill(Rgba::hex(0x000000, 0.28));
    c.newPath();
}

void gemPicture(Canvas& c, int kind) {
    static const Tone tones[11] = {
        {},
        Tone::of(0xFFB0A8, 0xF0363A, 0x86101A),  // 1 ruby
        Tone::of(0xFFDCA0, 0xFF8A1A, 0x98400A),  // 2 amber
        Tone::of(0xFFFFB8, 0xF2D820, 0x8C7406),  // 3 citrine
        Tone::of(0xB8FFB0, 0x2ED25A, 0x0C6A26),  // 4 emerald
        Tone::of(0xB0FFF6, 0x1ECDC8, 0x0A6670),  // 5 aquamarine
        Tone::of(0xB4D4FF, 0x3470F0, 0x102A90),  // 6 sapphire
        Tone::of(0xEAC4FF, 0xB048F0, 0x54107E),  // 7 amethyst
        Tone::of(0xFFCCF0, 0xF250C0, 0x8A1066),  // 8 rose quartz
        Tone::of(0xFFFFFF, 0xCFE6F4, 0x6A8AA6),  // 9 diamond
        Tone::of(0xA0A8E8, 0x3A3A8E, 0x14123A),  // 10 onyx
    };
    // kind must be 1 to 10; the empty entry 0 lets it serve as the index, and nothing checks the
    // range.
    const Tone& t = tones[kind];
    // A cut octagon: crown facets around a flat table, the look of a jewel, not a stone.
    looks::glow(c, C, C, 60, t.light.withAlpha(0.55));
    std::vector<Canvas::Pt> outer, table;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts corners on both sides of the top, so the octagon rests on
        // a flat edge. Both rings use the same angles, so outer and table corners pair up by
        // index.
        double a = kPi / 8 + i * kPi / 4;
        outer.push_back({C + 54 * std::cos(a), C + 54 * std::sin(a)});
        table.push_back({C + 32 * std::cos(a), C + 32 * std::sin(a)});
    }
    c.newPath();
    c.polygon(outer);
    // The outline goes under the fill, which covers its inner half and leaves 3.5 px of ink
    // outside.
    c.stroke(kInk, 7);
    c.fillVertical(t.light, t.dark, 6, 114);
    for (int i = 0; i < 8; ++i) {
        c.newPath();
        // The facet between corners i and i + 1; the remainder joins the last one back to corner
        // 0.
        c.polygon({outer[i], outer[(i + 1) % 8], table[(i + 1) % 8], table[i]});
        // Positive for the facets facing down or right, which get darker, and negative for those
        // facing up or left, which get lighter. Facet 0, at the lower right, has 0.92 and takes
        // dark at about 0.36; facet 4, at the upper left, has -0.92 and takes white at about 0.28.
        // The minus sign below keeps that alpha positive.
        double shade = std::sin(i * kPi / 4 + kPi / 8 + kPi / 4);
        c.fill(shade > 0 ? t.dark.withAlpha(0.18 + 0.2 * shade) : kWhite.withAlpha(-0.3 * shade));
        c.stroke(t.dark.withAlpha(0.35), 1.5);
    }
    c.newPath();
    c.polygon(table);
    c.fillVertical(t.light.lighter(0.3), t.mid, C - 32, C + 32);
    c.stroke(kWhite.withAlpha(0.7), 2);
    c.newPath();
    sparkle(c, 28, 30, 10);
    // The item's sign in the table.
    const Tone sign = Tone::of(0xFFFFFF, 0xF4F0E8, 0xB0A898);
    // Arrow angles are in degrees and run clockwise on screen: 0 right, 90 down, 180 left, 270 up.
    switch (kind) {
        case 1:  // destroys the stone below
            icons::arrow(c, C, C, 52, 90, sign);
            break;
        case 2:  // a whole row
            icons::arrow(c, C - 13, C, 34, 180, sign);
            icons::arrow(c, C + 13, C, 34, 0, sign);
            break;
        case 3:  // a whole column
            icons::arrow(c, C, C - 13, 34, 270, sign);
            icons::arrow(c, C, C + 13, 34, 90, sign);
            break;
        case 4:  // shuffle
            icons::glyph(c, "\u21BB", C, C, 50, sign);
            break;
        case 5: {  // six at random: a die
            c.newPath();
            c.roundedRect(C - 22, C - 22, 44, 44, 9);
            icons::inked(c, sign, C - 22, C + 22, 2.5);
            for (double y : {-11.0, 0.0, 11.0})
                for (double x : {-9.0, 9.0}) {
                    c.newPath();
                    c.circle(C + x, C + y, 4);
                    c.fill(kInk);
                }
            c.newPath();
            break;
        }
        case 6:  // every stone of one kind: a target
            // From the largest ring to the smallest, as each covers the middle of the one before.
            // Comparing with 14.0 is exact because r is taken from that very literal.
            for (double r : {22.0, 14.0, 6.0}) {
                c.newPath();
                c.circle(C, C, r);
                icons::inked(c, r == 14.0 ? Tone::of(0xFF9A86, 0xE03A2A, 0x7E1308) : sign, C - r,
                             C + r, 2);
            }
            break;
        case 7:  // swap two stones
            icons::glyph(c, "\u21C4", C, C, 50, sign);
            break;
        case 8:  // a pair of the stone below
            for (double x : {-12.0, 12.0}) {
                c.newPath();
                c.circle(C + x, C, 12);
                icons::inked(c, sign, C - 12, C + 12, 2.5);
            }
            break;
        // Two squares, the front one 14 px further right and down and painted second, so that it
        // overlaps the first. The plus is at C + 8, the middle of the front square.
        case 9:  // copy the stone below
            c.newPath();
            c.roundedRect(C - 20, C - 20, 28, 28, 6);
            icons::inked(c, sign, C - 20, C + 8, 2.5);
            c.newPath();
            c.roundedRect(C - 6, C - 6, 28, 28, 6);
            icons::inked(c, sign, C - 6, C + 22, 2.5);
            icons::plus(c, C + 8, C + 8, 20, looks::kGreen);
            break;
        case 10:  // the four diagonals
            for (double a : {45.0, 135.0, 225.0, 315.0}) {
                // cos and sin need radians while icons::arrow takes degrees, hence both r and `a`.
                // Each arrow is moved 12 px from the centre along its own direction.
                double r = a * kPi / 180;
                icons::arrow(c, C + 12 * std::cos(r), C + 12 * std::sin(r), 28, a, sign);
            }
            break;
    }
}

// The mark of a stone with a special effect: twinkles circling the stone, in the colour of
// the effect, with the effect's sign in a badge at the lower right.
void paintCombineMark(Canvas& c, int code, int frame, int frames) {
    static const Tone tones[11] = {{},           looks::kGold,  looks::kStone,  looks::kRed,
                                   looks::kBlue, looks::kGreen, looks::kOrange, looks::kPurple,
                                   looks::kPink, looks::kTeal,  looks::kTeal};
    // code runs from 1 to 10, with entry 0 as a filler. Codes 9 and 10 share a colour and are told
    // apart by the badge.
    const Tone& t = tones[code];
    // Runs from 0 to just under 1, since frame counts from 0 to frames - 1; frames must not be 0.
    const double phase = static_cast<double>(frame) / frames;
    // Swings once between 0 and 1 per cycle, so the last frame leads back to the first. With six
    // frames the values are 0.5, 0.93, 0.93, 0.5, 0.07 and 0.07.
    const double pulse = 0.5 + 0.5 * std::sin(phase * 2 * kPi);
    c.newPath();
    c.circle(C, C, 49);
    c.stroke(t.mid.withAlpha(0.35 + 0.3 * pulse), 5);
    c.newPath();
    c.circle(C, C, 49);
    c.stroke(kWhite.withAlpha(0.25 + 0.3 * pulse), 1.5);
    for (int i = 0; i < 6; ++i) {
        // A full cycle turns the ring by a sixth of a circle, 10 degrees per frame with six
        // frames. At its end each twinkle stands where its neighbour began, so the positions close
        // the loop without a whole turn.
        double a = 2 * kPi * (i / 6.0 + phase / 6.0);
        // Large and small twinkles alternate, and the remainder steps each through 0.8, 1.0 and
        // 1.2 of its size: 6.4, 8 and 9.6 px for a large one.
        double r = (i % 2 == 0 ? 8 : 5) * (0.8 + 0.4 * ((i + frame) % 3) / 2.0);
        double x = C + 49 * std::cos(a), y = C + 49 * std::sin(a);
        looks::glow(c, x, y, r * 1.5, t.light.withAlpha(0.8));
        sparkle(c, x, y, r);
    }
    // Badge.
    const double bx = 94, by = 94, br = 16;
    // Painted after the twinkles, so those passing the lower right corner go behind the badge.
    looks::disc(c, bx, by, br, t);
    const Tone w = Tone::of(0xFFFFFF, 0xF4F0E8, 0xB0A898);
    switch (code) {
        case 1:
            icons::star(c, bx, by - 1, 22, w);
            break;
        case 2:
            icons::glyph(c, "5", bx, by - 1, 20, w);
            break;
        case 3:
            icons::plus(c, bx, by - 1, 24, w);
            break;
        case 4:
            icons::glyph(c, "2", bx, by - 1, 20, w);
            break;
        case 5:
            icons::glyph(c, "\u21BB", bx, by - 1, 22, w);
            break;
        case 6:
            icons::arrow(c, bx, by - 1, 22, 270, w);
            break;
        case 7:
            icons::glyph(c, "3", bx, by - 1, 20, w);
            break;
        case 8:
            c.newPath();
            c.roundedRect(bx - 8, by - 9, 16, 16, 3);
            icons::inked(c, w, by - 9, by + 7, 1.5);
            break;
        case 9:
            icons::arrow(c, bx, by - 1, 22, 90, w);
            break;
        case 10:
            // Two arrows up, the smaller one 7 px higher and brighter, to set this sign apart from
            // the single arrow of code 6.
            icons::arrow(c, bx, by - 1, 22, 270, Tone::of(0xFFFFFF, 0xC8F0FF, 0x88A8B8));
            icons::arrow(c, bx, by - 8, 14, 270, w);
            break;
    }
}

}  // namespace

void paintGem(Canvas& c, int kind) {
    gemPicture(c, kind);
}

void paintStone(Canvas& c, int kind, bool grounded) {
    // Read before the switch, so kind must be within 0 to 12. Kind 0 has an empty tone and reaches
    // the default case, which draws no stone.
    const Tone& t = kKindTones[kind];
    // The shadow goes under the stone. A caller that needs the bare outline passes false, or the
    // ellipse would become part of the silhouette.
    if (grounded) contactShadow(c);
    switch (kind) {
        case 1:
            pebble(c, t);
            break;
        case 2:
            shell(c, t);
            break;
        case 3:
            leafStone(c, t);
            break;
        case 4:
            acorn(c, t);
            break;
        case 5:
            mushroom(c, t);
            break;
        case 6:
            flower(c, t);
            break;
        case 7:
            moon(c, t);
            break;
        case 8:
            starStone(c, t);
            break;
        case 9:
            heartStone(c, t);
            break;
        case 10:
            crystal(c, t);
            break;
        case 11:
            sun(c, t);
            break;
        case 12:
            crownStone(c, t);
            break;
        default:
            break;
    }
}

// Registers a name, a size and a painter for each picture. The painters capture their numbers by
// value, so they stay valid after the loop that made them has moved on.
void addStoneFrames(FrameCatalog& catalog) {
    const int s = kStoneSize;
    for (int kind = 1; kind <= 12; ++kind) {
        catalog.addFrame("item" + std::to_string(kind) + ".png", kAtlasPlay, s, s,
                         [kind](Canvas& c) { paintStone(c, kind); });
        catalog.addFrame("item_lock" + std::to_string(kind) + ".png", kAtlasPlay, s, s,
                         [kind](Canvas& c) {
                             // The stone gets a canvas of its own because desaturate works on a
                             // whole canvas; the chains are added afterwards and keep their
                             // colour.
                             Canvas stone(kStoneSize, kStoneSize);
                             paintStone(stone, kind);
                             stone.desaturate(0.85, 0.3);
                             c.paintCanvas(stone, 0, 0);
                             icons::chain(c, 10, 18, 110, 102, 16);
                             icons::chain(c, 110, 18, 10, 102, 16);
                         });
        catalog.addFrame("stone_" + std::to_string(kind) + "_shadow.png", kAtlasPlay, s, s,
                         [kind](Canvas& c) {
                             Canvas stone(kStoneSize, kStoneSize);
                             paintStone(stone, kind, false);
                             // The outline ring: the silhouette grown by a few pixels, less
                             // the silhouette itself, then a faint fill inside.
                             for (int i = 0; i < 12; ++i) {
                                 // Twelve white copies, 30 degrees apart and 4 px out, merge into
                                 // one grown silhouette.
                                 double a = i * kPi / 6;
                                 c.silhouette(stone, kWhite, 4 * std::cos(a), 4 * std::sin(a), 0);
                             }
                             // DEST_OUT erases whatever the next silhouette covers, which leaves
                             // just the ring. The operator has to go back to OVER, or the last
                             // silhouette would erase as well instead of painting.
                             cairo_set_operator(c.cr(), CAIRO_OPERATOR_DEST_OUT);
                             c.silhouette(stone, kWhite, 0, 0, 0);
                             cairo_set_operator(c.cr(), CAIRO_OPERATOR_OVER);
                             // Fades the ring before the inside is filled, so the fill keeps its
                             // own alpha of 0.3.
                             c.fade(0.8);
                             c.silhouette(stone, kWhite.withAlpha(0.3), 0, 0, 0);
                         });
    }
    for (int level = 1; level <= 9; ++level) {
        catalog.addFrame("sp_lock_stone" + std::to_string(level) + ".png", kAtlasPlay, s, s,
                         [level](Canvas& c) {
                             icons::padlock(c, C, C + 4, 70, looks::kGold);
                             Canvas::TextStyle st = looks::caption(30);
                             c.text(std::to_string(level), st, C, C + 20, 30, 26);
                         });
    }
    for (int kind = 1; kind <= 10; ++kind) {
        catalog.addFrame("gem" + std::to_string(kind) + ".png", kAtlasPlay, s, s,
                         [kind](Canvas& c) { paintGem(c, kind); });
    }
    constexpr int kMarkFrames = 6;
    for (int code = 1; code <= 10; ++code) {
        // File names count from 1 but the painter counts from 0: combine_3_1.png is frame 0 and
        // combine_3_6.png is frame 5. kMarkFrames is a compile-time constant, so the lambda can
        // use it without capturing it.
        for (int f = 1; f <= kMarkFrames; ++f) {
            catalog.addFrame(
                "combine_" + std::to_string(code) + "_" + std::to_string(f) + ".png", kAtlasPlay, s,
                s, [code, f](Canvas& c) { paintCombineMark(c, code, f - 1, kMarkFrames); });
        }
    }
}

}  // namespace content
