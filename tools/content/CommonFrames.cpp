// The first atlas: what the splash and loading screens show, and the common dialog (board,
// paper, title ribbon, buttons, close button, busy spinner) so that a message can be shown
// before the other atlases are loaded.

#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
using looks::kWhite;
constexpr double kPi = std::numbers::pi;

// Everything hangs on the middle column cx and the ring's centre at y 170. Parts go from back to
// front (disc, trunk, branches, crown, dots, lettering), because each may cover what came before.
void makerLogo(Canvas& c) {
    // The maker's mark on the white splash: an ash tree in a ring, the name under it.
    const double cx = c.width() / 2.0, cy = 170;
    c.newPath();
    c.circle(cx, cy, 150);
    c.fillVertical(Rgba::hex(0xFFF4D8), Rgba::hex(0xF2D49A), cy - 150, cy + 150);
    c.stroke(looks::kWood.dark, 10);
    c.newPath();
    // The outer stroke covers radii 145 to 155 and this one 134 to 138, so a 7 pixel band of the
    // disc shows between them.
    c.circle(cx, cy, 136);
    c.stroke(looks::kGold.mid, 4);
    // Trunk and branches.
    cairo_t* cr = c.cr();
    c.newPath();
    // The trunk narrows from 36 pixels at the foot to 10 at the top. The curves go straight to
    // cairo but land in the same current path that the canvas methods paint.
    cairo_move_to(cr, cx - 18, cy + 120);
    cairo_curve_to(cr, cx - 10, cy + 60, cx - 14, cy + 20, cx - 4, cy - 10);
    cairo_line_to(cr, cx + 6, cy - 10);
    cairo_curve_to(cr, cx + 14, cy + 20, cx + 10, cy + 60, cx + 18, cy + 120);
    cairo_close_path(cr);
    icons::inked(c, looks::kWood, cy - 10, cy + 120, 3);
    c.newPath();
    for (auto [x, y] : {std::pair{-60.0, -40.0}, {60.0, -44.0}, {-30.0, -70.0}, {34.0, -74.0}}) {
        // Each branch starts 20 pixels below the trunk's top, so its root lies within the wood.
        // The move_to keeps the four as separate open curves in one path.
        cairo_move_to(cr, cx, cy + 10);
        cairo_curve_to(cr, cx + x * 0.3, cy - 10, cx + x * 0.7, cy + y * 0.6, cx + x, cy + y);
    }
    // The stroke keeps the path, so the narrower one follows the same curves and leaves 2.5 pixels
    // of ink on either side.
    c.stroke(kInk, 12);
    c.stroke(looks::kWood.mid, 7);
    // Without this the branches would stay in the path as part of the crown.
    c.newPath();
    // Crown of leaves: overlapping soft blobs.
    for (auto [x, y, r] : {std::tuple{-70.0, -50.0, 42.0},
                           {70.0, -54.0, 44.0},
                           {0.0, -84.0, 52.0},
                           {-36.0, -96.0, 38.0},
                           {40.0, -98.0, 38.0},
                           {-96.0, -10.0, 30.0},
                           {98.0, -12.0, 30.0}}) {
        c.circle(cx + x, cy + y, r);
    }
    // The circles overlap and all turn the same way, so this rule fills their union; even-odd
    // would leave holes where two of them meet.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    icons::inked(c, looks::kGreen, cy - 150, cy + 20, 4);
    for (auto [x, y] : {std::pair{-50.0, -70.0}, {30.0, -110.0}, {80.0, -40.0}}) {
        c.newPath();
        c.circle(cx + x, cy + y, 8);
        c.fill(looks::kRed.mid);
        c.stroke(kInk, 2);
    }
    c.newPath();
    Canvas::TextStyle name = looks::toned(76, looks::kWood);
    name.top = Rgba::hex(0x8A4E22);
    name.bottom = Rgba::hex(0x4E2410);
    name.outlineWidth = 0;
    // Alpha 0 makes paintTextPath skip the shadow, as the width of 0 above makes it skip the
    // outline, which leaves the bare gradient.
    name.shadow = Rgba::hex(0, 0);
    c.text("ASHGROVE", name, cx, 380, c.width() - 40, 90);
    Canvas::TextStyle sub = looks::ink(34, "Charcuterie_Flared.ttf");
    // Equal ends turn the text gradient into a flat colour.
    sub.top = sub.bottom = Rgba::hex(0x9A7A52);
    c.text("G A M E S", sub, cx, 440, 400, 40);
}

// Needs a square canvas, since cy is copied from cx. At 120 pixels the ring radius is 44.4, and
// the largest dot with its outline ends 55.4 from the centre, inside the 60 available.
void spinner(Canvas& c) {
    // Sixteen dots fading round the ring: turning it by a sixteenth walks the bright head on.
    const double cx = c.width() / 2.0, cy = cx, r = cx * 0.74;
    for (int i = 0; i < 16; ++i) {
        // Dot 0 is at the top and the rest follow clockwise, 22.5 degrees apart, because y points
        // down.
        double a = -kPi / 2 + i * 2 * kPi / 16;
        // Dividing by 15 lets the last dot reach exactly 1: radius and alpha grow from 5 and 0.15
        // at dot 0 to 10 and 1 at dot 15.
        double k = i / 15.0;
        c.newPath();
        c.circle(cx + r * std::cos(a), cy + r * std::sin(a), 5 + 5 * k);
        c.fill(Rgba::hex(0xFFE9A0, 0.15 + 0.85 * k));
        c.stroke(kInk.withAlpha(0.3 + 0.5 * k), 2);
    }
    c.newPath();
}

}  // namespace

// Registers each frame with its atlas, its size and a painter to be run later. The lambdas capture
// nothing and take their measures from the canvas or from constants, so constants must change
// together with the size given beside them.
void addCommonFrames(FrameCatalog& catalog) {
    catalog.addFrame("ashgrove_logo.png", kAtlasStart, 560, 470, [](Canvas& c) { makerLogo(c); });
    catalog.addFrame("bg_loading_line.png", kAtlasStart, 720, 84, [](Canvas& c) {
        const double w = c.width(), h = c.height();
        c.newPath();
        c.roundedRect(0, 0, w, h, h / 2);
        c.fill(kInk);
        c.newPath();
        // Nested pills, inset by 5 and then 13, leave 5 pixels of ink, 8 of gold and a dark groove
        // of 694 x 58. The 690 x 52 bar of the next frame fits that groove with 2 pixels to spare
        // at each end and 3 above and below.
        c.roundedRect(5, 5, w - 10, h - 10, (h - 10) / 2);
        c.fillVertical(looks::kGold.light, looks::kGold.dark, 5, h - 5);
        c.newPath();
        c.roundedRect(13, 13, w - 26, h - 26, (h - 26) / 2);
        c.fill(Rgba::hex(0x2A140A));
        c.newPath();
    });
    catalog.addFrame("bar_loading_line.png", kAtlasStart, 690, 52, [](Canvas& c) {
        const double w = c.width(), h = c.height();
        c.newPath();
        c.roundedRect(0, 0, w, h, h / 2);
        c.fillVertical(Rgba::hex(0xA8F0FF), Rgba::hex(0x1A7AC8), 0, h);
        c.newPath();
        // A highlight along the upper part, inset by 0.3 of the height at both ends to stay clear
        // of the round caps; its radius is half its own height.
        c.roundedRect(h * 0.3, 4, w - h * 0.6, h * 0.36, h * 0.18);
        c.fill(kWhite.withAlpha(0.45));
        c.newPath();
    });
    catalog.addFrame("sp_round_loading.png", kAtlasStart, 320, 320, [](Canvas& c) {
        const double r = 140;
        looks::glow(c, 160, 160, 160, Rgba::hex(0x7AD0FF, 0.35));
        c.newPath();
        c.circle(160, 160, r);
        // Three strokes on one circle, widest first: ink reaches 13 pixels to each side, mid gold
        // 9 and light gold 3, so every band stays visible. The outermost radius, 153, stays within
        // the 160 from centre to edge.
        c.stroke(kInk, 26);
        c.stroke(looks::kGold.mid, 18);
        c.stroke(looks::kGold.light, 6);
        c.newPath();
        // The disc ends at radius 127, where the ink of the ring begins. Its gradient is centred
        // 40 pixels higher, which puts the light towards the top.
        c.circle(160, 160, r - 13);
        c.fillRadial(Rgba::hex(0x3A4AA0, 0.85), Rgba::hex(0x141A40, 0.9), 160, 120, r);
        c.newPath();
        for (int i = 0; i < 12; ++i) {
            double a = i * kPi / 6;
            // Every circle opens its own sub-path, so no lines join the twelve dots and a single
            // fill paints them.
            c.circle(160 + (r - 30) * std::cos(a), 160 + (r - 30) * std::sin(a), 4);
        }
        c.fill(Rgba::hex(0xFFF2C0, 0.8));
        c.newPath();
    });
    catalog.addFrame("sp_loading_star.png", kAtlasStart, 170, 170, [](Canvas& c) {
        looks::glow(c, 85, 85, 85, Rgba::hex(0xFFF0A0, 0.6));
        icons::star(c, 85, 85, 150, looks::kGold);
    });
    catalog.addFrame("sp_spinner_1.png", kAtlasStart, 120, 120, [](Canvas& c) { spinner(c); });

    catalog.addFrame("bg_popup.png", kAtlasStart, 960, 780,
                     [](Canvas& c) { looks::board(c, 0, 0, c.width(), c.height(), 60); });
    catalog.addFrame("sp_papersmall.png", kAtlasStart, 300, 240,
                     [](Canvas& c) { looks::paper(c, 0, 0, c.width(), c.height(), 30); });
    catalog.addFrame("sp_over_title.png", kAtlasStart, 700, 150,
                     [](Canvas& c) { looks::ribbon(c, 4, 8, c.width() - 8, 104, looks::kRed); });
    catalog.addFrame("btn_long_button.png", kAtlasStart, 520, 140, [](Canvas& c) {
        looks::plate(c, 2, 2, c.width() - 4, c.height() - 4, 46, looks::kOrange);
    });
    catalog.addFrame("btn_short_button.png", kAtlasStart, 320, 136, [](Canvas& c) {
        looks::plate(c, 2, 2, c.width() - 4, c.height() - 4, 46, looks::kGreen);
    });
    catalog.addFrame("btn_exit.png", kAtlasStart, 110, 110, [](Canvas& c) {
        looks::disc(c, 55, 55, 52, looks::kRed);
        icons::cross(c, 55, 51, 58, Tone::of(0xFFFFFF, 0xFFF0E8, 0xC0A090));
    });
}

}  // namespace content
