// The sea of the campaign map, painted tile by tile around each land's island (see MapSea.h).
//
// One common sea colour, barely tinted by each land's water, keeps the six tiles one world.
// The wash is painted at a quarter of the size and blurred there: it only has to be soft,
// and that keeps the content build quick.

#include "tools/content/MapSea.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"

namespace content::mapsea {

namespace {

constexpr double kPi = std::numbers::pi;
using looks::kInk;

constexpr Rgba kSea = Rgba::hex(0x5C9FB8);
constexpr Rgba kSeaInk = Rgba::hex(0x2C6480);
constexpr Rgba kRouteInk = Rgba::hex(0x9A3A1A);
constexpr Rgba kStain = Rgba::hex(0x8A5A22);
// Where the journey's route crosses the top and bottom edges of every tile.
constexpr double kRouteX = 196;

// Clamped smoothstep: 0.25 gives 0.156, 0.5 gives 0.5, and anything outside 0 to 1 sticks at the
// nearer end. The slope is flat at both ends, so the ramp fadeEdges builds from it starts and
// stops without a crease.
double smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// What fills one corner of a tile's sea.
enum class Doodle { Route, Compass, Ship, Boat, Whale, Serpent, Islets };

struct Corner {
    double sx, sy;  // -1 left / top, +1 right / bottom
    Doodle doodle;
};

// The open water of a corner, between the island's shore and the faded border: its middle
// and the size a doodle may take there.
struct Spot {
    Canvas::Pt at;
    // Distance between the shore point and the corner's anchor, not capped here: paintSea limits
    // it to 130 for drawing but uses the full value to keep wave marks away.
    double size;
};

// Takes an anchor 30 pixels inside the faded border, follows the ray from the island's centre
// towards it, and returns the middle of the stretch between the grown shore and the anchor. On a
// 1000 by 1000 tile the bottom right anchor is (906, 906); with the shore point at (700, 700) the
// spot is (803, 803) and its size about 291. The grown shore has to end before the anchor, because
// hypot gives a length without a sign.
Spot cornerSpot(const Canvas& c, const Coast& island, double sx, double sy) {
    const double W = c.width(), H = c.height();
    const Canvas::Pt q{sx > 0 ? W - kFadeMargin - 30 : kFadeMargin + 30,
                       sy > 0 ? H - kFadeMargin - 30 : kFadeMargin + 30};
    const Canvas::Pt o = island.centre();
    const Canvas::Pt p = island.shore(std::atan2(q.y - o.y, q.x - o.x), 36);
    return {{(p.x + q.x) / 2, (p.y + q.y) / 2}, std::hypot(q.x - p.x, q.y - p.y)};
}

// The corners of each land's tile: the route's corners on the left (the first level of every
// land sits bottom left), the doodles on the right and where no route passes.
std::vector<Corner> cornersOf(const Chart& chart) {
    // A left corner without a route gets a sea doodle instead, so the tiles at the two ends of the
    // journey have no bare corner.
    const Doodle tl = chart.routeOut ? Doodle::Route : Doodle::Serpent;
    const Doodle bl = chart.routeIn ? Doodle::Route : Doodle::Islets;
    switch (chart.land) {
        case 1:
            return {{-1, -1, tl}, {1, -1, Doodle::Boat}, {-1, 1, bl}, {1, 1, Doodle::Compass}};
        case 2:
            return {{-1, -1, tl}, {1, -1, Doodle::Whale}, {-1, 1, bl}, {1, 1, Doodle::Ship}};
        case 3:
            return {{-1, -1, tl}, {1, -1, Doodle::Islets}, {-1, 1, bl}, {1, 1, Doodle::Serpent}};
        case 4:
            return {{-1, -1, tl}, {1, -1, Doodle::Ship}, {-1, 1, bl}, {1, 1, Doodle::Islets}};
        case 5:
            return {{-1, -1, tl}, {1, -1, Doodle::Islets}, {-1, 1, bl}, {1, 1, Doodle::Whale}};
        default:
            return {{-1, -1, tl}, {1, -1, Doodle::Ship}, {-1, 1, bl}, {1, 1, Doodle::Boat}};
    }
}

// A wave mark: two small crests side by side.
void waveMark(Canvas& c, double x, double y, double s, const Rgba& ink) {
    cairo_t* cr = c.cr();
    c.newPath();
    cairo_move_to(cr, x - s, y);
    cairo_curve_to(cr, x - s * 0.75, y - s * 0.5, x - s * 0.25, y - s * 0.5, x, y);
    cairo_curve_to(cr, x + s * 0.25, y - s * 0.5, x + s * 0.75, y - s * 0.5, x + s, y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    c.stroke(ink, 2.5);
    c.newPath();
}

// An eight-pointed compass rose, north up and red.
void compass(Canvas& c, double x, double y, double r) {
    cairo_t* cr = c.cr();
    const Rgba ink = kInk.withAlpha(0.8);
    c.newPath();
    c.circle(x, y, r);
    c.fill(Rgba::hex(0xFFF6DC, 0.55));
    c.stroke(ink, 2.5);
    c.newPath();
    c.circle(x, y, r * 0.84);
    c.stroke(ink, 1.5);
    c.newPath();
    for (int i = 0; i < 32; ++i) {
        // Ticks stand 11.25 degrees apart and run inwards from the 0.84 ring. Every fourth one, at
        // the angles of the eight points, is longer.
        const double a = i * kPi / 16, in = r * (i % 4 == 0 ? 0.7 : 0.77);
        cairo_move_to(cr, x + std::cos(a) * r * 0.84, y + std::sin(a) * r * 0.84);
        cairo_line_to(cr, x + std::cos(a) * in, y + std::sin(a) * in);
    }
    c.stroke(ink, 1.5);
    // Diagonal points first, the four winds over them.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 visits i = 1, 3, 5, 7 and pass 1 visits 0, 2, 4, 6. With y pointing down, i = 0
        // is straight up and i = 2 points right. The even ones reach 1.12 r, past the outer ring,
        // so a rose of radius 50 needs 56 pixels of room.
        for (int i = 1 - pass; i < 8; i += 2) {
            const double a = -kPi / 2 + i * kPi / 4;
            const double len = r * (i % 2 == 0 ? 1.12 : 0.62), w = r * (i % 2 == 0 ? 0.17 : 0.12);
            const Canvas::Pt tip{x + std::cos(a) * len, y + std::sin(a) * len};
            const Canvas::Pt left{x + std::cos(a - kPi / 2) * w, y + std::sin(a - kPi / 2) * w};
            const Canvas::Pt right{x + std::cos(a + kPi / 2) * w, y + std::sin(a + kPi / 2) * w};
            c.newPath();
            c.polygon({{x, y}, tip, left});
            c.fill(looks::kParchment.light);
            c.stroke(ink, 1.8);
            c.newPath();
            c.polygon({{x, y}, tip, right});
            c.fill(i == 0 ? looks::kRed.mid : Rgba::hex(0x7A4A22));
            c.stroke(ink, 1.8);
        }
    }
    c.newPath();
    c.circle(x, y, r * 0.07);
    c.fill(looks::kGold.mid);
    c.stroke(ink, 1.5);
    c.newPath();
}

// Drawings in a local frame of 100 units, waterline at y = 0, mirrored when facing left.
struct Local {
    // Moves the origin before scaling, so (x, y) is the spot on the canvas where the waterline's
    // middle lands, whatever the size. The mirror flips x alone: at s = 110 the local point (54,
    // -26) lands 59.4 left and 28.6 above the origin. The destructor undoes the save, and copying
    // is deleted because a second destructor would restore once too often.
    Local(Canvas& c, double x, double y, double s, bool mirror) : cr(c.cr()) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, mirror ? -s / 100 : s / 100, s / 100);
    }
    ~Local() { cairo_restore(cr); }
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    cairo_t* cr;
};

void ship(Canvas& c, double x, double y, double s, bool left, const Rgba& sea) {
    Local l(c, x, y, s, left);
    cairo_t* cr = l.cr;
    c.newPath();
    c.polygon({{4, -96}, {54, -26}, {4, -26}});
    icons::inked(c, looks::kSnow, -96, -26, 2);
    c.newPath();
    cairo_move_to(cr, 0, -20);
    cairo_line_to(cr, 0, -100);
    // The same path is stroked twice, wide in ink and then narrower in wood, which leaves a dark
    // rim of 1.25 units on each side.
    c.stroke(kInk, 5);
    c.stroke(looks::kWood.mid, 2.5);
    c.newPath();
    cairo_move_to(cr, -28, -88);
    cairo_line_to(cr, 26, -88);
    cairo_curve_to(cr, 36, -68, 36, -46, 30, -32);
    cairo_line_to(cr, -32, -32);
    cairo_curve_to(cr, -24, -46, -24, -68, -28, -88);
    cairo_close_path(cr);
    icons::inked(c, looks::kSnow, -88, -32, 2);
    c.newPath();
    c.polygon({{0, -100}, {24, -94}, {0, -88}});
    c.fill(looks::kRed.mid);
    c.stroke(kInk, 2);
    c.newPath();
    // The hull goes on after the mast because its deck at -22 has to cover the mast's foot at -20.
    cairo_move_to(cr, -56, -22);
    cairo_line_to(cr, 58, -22);
    cairo_curve_to(cr, 52, -6, 46, 2, 34, 4);
    cairo_line_to(cr, -34, 4);
    cairo_curve_to(cr, -44, 2, -52, -8, -56, -22);
    cairo_close_path(cr);
    icons::inked(c, looks::kWood, -22, 4, 2);
    c.newPath();
    cairo_move_to(cr, -48, -13);
    cairo_line_to(cr, 50, -13);
    c.stroke(kInk.withAlpha(0.5), 2);
    c.newPath();
    for (double wx : {-40.0, 40.0}) waveMark(c, wx, 14, 14, sea);
}

void boat(Canvas& c, double x, double y, double s, bool left, const Rgba& sea) {
    Local l(c, x, y, s, left);
    cairo_t* cr = l.cr;
    // An oar behind, the rower, the hull, the near oar.
    c.newPath();
    cairo_move_to(cr, -4, -26);
    cairo_line_to(cr, -40, 8);
    c.stroke(kInk, 5);
    c.stroke(looks::kWood.light, 2.5);
    c.newPath();
    c.roundedRect(-9, -34, 18, 24, 6);
    icons::inked(c, looks::kRed, -34, -10, 2);
    c.newPath();
    c.circle(0, -42, 8);
    icons::inked(c, Tone::of(0xFFE4C4, 0xF6C89A, 0xB8845A), -50, -34, 2);
    c.newPath();
    cairo_move_to(cr, -42, -16);
    cairo_line_to(cr, 42, -16);
    cairo_curve_to(cr, 36, -2, 28, 4, 18, 4);
    cairo_line_to(cr, -18, 4);
    cairo_curve_to(cr, -28, 4, -36, -2, -42, -16);
    cairo_close_path(cr);
    icons::inked(c, looks::kWood, -16, 4, 2);
    c.newPath();
    cairo_move_to(cr, 6, -24);
    cairo_line_to(cr, 38, 10);
    c.stroke(kInk, 5);
    c.stroke(looks::kWood.light, 2.5);
    c.newPath();
    waveMark(c, -30, 14, 12, sea);
    waveMark(c, 34, 16, 12, sea);
}

void whale(Canvas& c, double x, double y, double s, bool left, const Rgba& sea) {
    Local l(c, x, y, s, left);
    cairo_t* cr = l.cr;
    const Tone skin = Tone::of(0x9AC4DA, 0x4A7A9A, 0x22445C);
    // Spout first, so the back covers its foot.
    c.newPath();
    for (double dx : {-9.0, 0.0, 9.0}) {
        cairo_move_to(cr, 22, -26);
        cairo_curve_to(cr, 22 + dx * 0.4, -40, 22 + dx, -48, 22 + dx * 1.6, -54);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    c.stroke(sea.darker(0.2), 3);
    c.newPath();
    for (double dx : {-14.0, 0.0, 14.0}) c.circle(22 + dx, -58 + std::abs(dx) * 0.3, 2.5);
    c.fill(sea.darker(0.2));
    // Tail fluke rising behind.
    c.newPath();
    cairo_move_to(cr, -34, 0);
    cairo_curve_to(cr, -40, -10, -46, -18, -50, -22);
    cairo_curve_to(cr, -60, -22, -68, -30, -70, -36);
    cairo_curve_to(cr, -60, -34, -52, -32, -48, -28);
    cairo_curve_to(cr, -48, -36, -44, -42, -38, -46);
    cairo_curve_to(cr, -38, -36, -40, -28, -42, -22);
    cairo_curve_to(cr, -36, -14, -30, -6, -26, 0);
    cairo_close_path(cr);
    icons::inked(c, skin, -46, 0, 2);
    // The back, cut by the water.
    c.newPath();
    cairo_move_to(cr, -36, 0);
    cairo_curve_to(cr, -30, -24, 10, -32, 34, -20);
    cairo_curve_to(cr, 44, -14, 48, -6, 48, 0);
    cairo_close_path(cr);
    icons::inked(c, skin, -32, 0, 2);
    c.newPath();
    c.circle(30, -12, 2.8);
    c.fill(kInk);
    c.newPath();
    for (double wx : {-46.0, 6.0, 56.0}) waveMark(c, wx, 8, 12, sea);
}

void serpent(Canvas& c, double x, double y, double s, bool left, const Rgba& sea) {
    Local l(c, x, y, s, left);
    cairo_t* cr = l.cr;
    const Tone scales = Tone::of(0xB4E08A, 0x5AA04A, 0x2A5A22);
    // Strokes whatever path is current in three widths, ink, skin and highlight, and then clears
    // it. Build one stretch of the body, call this, and start the next.
    auto body = [&] {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        c.stroke(kInk, 15);
        c.stroke(scales.mid, 10);
        c.stroke(scales.light.withAlpha(0.5), 3);
        c.newPath();
    };
    for (int i = 0; i < 3; ++i) {
        c.newPath();
        // Three humps centred at -46, -16 and 14 with radii 11, 10 and 9. The arc from pi to 2 pi
        // runs over the top, since y points down, so both ends meet the waterline.
        const double hx = -46 + i * 30, r = 11 - i;
        cairo_arc(cr, hx, 0, r, kPi, 2 * kPi);
        body();
    }
    c.newPath();
    cairo_move_to(cr, 34, 0);
    cairo_curve_to(cr, 34, -22, 40, -34, 54, -36);
    body();
    c.newPath();
    c.ellipse(60, -36, 13, 8);
    icons::inked(c, scales, -44, -28, 2);
    c.newPath();
    c.circle(62, -39, 2.4);
    c.fill(kInk);
    c.newPath();
    cairo_move_to(cr, 70, -33);
    cairo_line_to(cr, 80, -30);
    cairo_line_to(cr, 76, -27);
    c.stroke(looks::kRed.mid, 2);
    c.newPath();
    for (double wx : {-62.0, -16.0, 28.0}) waveMark(c, wx, 6, 10, sea);
}

void coffeeStain(Canvas& c, double x, double y, double r, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    c.newPath();
    c.circle(x, y, r);
    c.fill(kStain.withAlpha(0.035));
    c.stroke(kStain.withAlpha(0.1), 3);
    c.newPath();
    const double a = u(rng) * 2 * kPi;
    // A second, fainter ring, slightly smaller and off centre, covers 216 degrees from a random
    // start, so the stain does not look like a drawn circle.
    cairo_arc(c.cr(), x + r * 0.08, y - r * 0.05, r * 0.93, a, a + kPi * 1.2);
    c.stroke(kStain.withAlpha(0.07), 1.5);
    c.newPath();
    for (int i = 0; i < 5; ++i) {
        c.circle(x + (u(rng) - 0.5) * r * 2.6, y + (u(rng) - 0.5) * r * 2.6, 1.5 + u(rng) * 3);
    }
    c.fill(kStain.withAlpha(0.08));
    c.newPath();
}

// Small islands around a corner spot.
std::vector<Coast> isletsAt(const Spot& spot, int land) {
    // The sizes and offsets of the three islets hang on r, a quarter or so of the spot, capped at
    // 40 from a spot of about 167 upwards. The seeds depend on the land alone, so two islet
    // corners on one tile share their outlines. Steps of 11 per land keep the seeds of different
    // lands apart.
    std::vector<Coast> out;
    const double r = std::min(spot.size * 0.24, 40.0);
    out.emplace_back(Canvas::Pt{spot.at.x - r * 0.5, spot.at.y + r * 0.2}, r, r * 0.8, 2.2, 2.5,
                     land * 11 + 1);
    out.emplace_back(Canvas::Pt{spot.at.x + r * 1.1, spot.at.y - r * 0.7}, r * 0.5, r * 0.4, 2.0,
                     2.5, land * 11 + 2);
    out.emplace_back(Canvas::Pt{spot.at.x + r * 0.9, spot.at.y + r * 1.0}, r * 0.32, r * 0.28, 2.0,
                     2.0, land * 11 + 3);
    return out;
}

void wash(Canvas& c, const Coast& island, const std::vector<Coast>& islets, const Rgba& sea) {
    constexpr int k = 4;
    Canvas lo(c.width() / k, c.height() / k);
    // Lets the coasts trace themselves in full tile coordinates although this canvas is a quarter
    // of the size.
    cairo_scale(lo.cr(), 1.0 / k, 1.0 / k);
    // The grown outlines of the island and its islets can overlap. All are traced in the same
    // direction, so the winding rule fills their union, where even-odd would punch holes.
    cairo_set_fill_rule(lo.cr(), CAIRO_FILL_RULE_WINDING);
    // The layers stack towards the coast: the outermost has 0.1 alone, while inside the 22 pixel
    // outline all four together give about 0.43. Islets grow by 0.45 of each step, 58.5 instead of
    // 130.
    for (auto [grow, alpha] : {std::pair{130.0, 0.1}, {86.0, 0.12}, {50.0, 0.14}, {22.0, 0.16}}) {
        lo.newPath();
        island.trace(lo, grow);
        for (const Coast& i : islets) i.trace(lo, grow * 0.45);
        lo.fill(sea.withAlpha(alpha));
    }
    lo.newPath();
    lo.blur(8);
    c.paintCanvasScaled(lo, c.width() / 2.0, c.height() / 2.0, k);
}

void echoes(Canvas& c, const Coast& coast, const Rgba& sea, const Rgba& ink, double scale) {
    c.newPath();
    coast.trace(c, 9 * scale);
    c.stroke(sea.lighter(0.55).withAlpha(0.55), 18 * scale);
    int i = 0;
    for (double grow : {16.0, 32.0, 52.0, 76.0}) {
        if (scale < 1 && i >= 2) break;
        c.newPath();
        coast.trace(c, grow * scale);
        c.stroke(ink.withAlpha(0.42 - 0.1 * i), 2.4 - 0.2 * i);
        ++i;
    }
    c.newPath();
}

void paintIslet(Canvas& c, const Coast& islet, const Chart& chart) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, 0, 5);
    c.newPath();
    islet.trace(c, 0);
    c.fill(chart.isletGround.darker(0.5));
    c.stroke(kInk, 3);
    cairo_restore(cr);
    c.newPath();
    islet.trace(c, 0);
    c.fill(chart.isletShore);
    c.stroke(kInk, 3);
    c.newPath();
    // The ground is inset by 6 and leaves a strip of shore showing. The islet's reach must stay
    // above 6 for this: at r = 40 the smallest one is 11.2 high in radius and keeps about 5.
    islet.trace(c, -6);
    const Canvas::Pt o = islet.centre();
    c.fillVertical(chart.isletGround.lighter(0.2), chart.isletGround.darker(0.2),
                   o.y - islet.reach(-kPi / 2), o.y + islet.reach(kPi / 2));
    c.newPath();
}

void route(Canvas& c, const Chart& chart, double sway) {
    cairo_t* cr = c.cr();
    const double H = c.height();
    // Dashes and caps are part of cairo's state; without the save and restore the islets and
    // doodles painted next would be dashed too.
    cairo_save(cr);
    const double dash[] = {18, 12};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Both ends start under the island, which hides them.
    c.newPath();
    if (chart.routeOut) {
        // Both ends run 20 pixels past the canvas at kRouteX. For equal sway the line leaves the
        // top at the same slant at which it enters at the bottom. Apart from H, the coordinates
        // are fixed pixels, so another tile or island size means checking that the inner ends
        // still lie under the land.
        cairo_move_to(cr, 330, 330);
        cairo_curve_to(cr, 120 - sway, 220, kRouteX + sway, 70, kRouteX, -20);
    }
    if (chart.routeIn) {
        cairo_move_to(cr, kRouteX, H + 20);
        cairo_curve_to(cr, kRouteX - sway, H - 70, 120 + sway, 780, 320, 680);
    }
    c.stroke(looks::kCream.withAlpha(0.7), 9);
    c.stroke(kRouteInk.withAlpha(0.75), 4.5);
    cairo_restore(cr);
    c.newPath();
}

}  // namespace

// The seed sets the phases alone; rough scales the amplitudes, which add up to 0.069. With rough
// 2.5 the shore therefore strays by at most about 17 percent. The wave counts must stay whole
// numbers: trace uses angles from 0 to 2 pi and near uses those of atan2, and just whole counts
// give both the same shore and close it without a step.
Coast::Coast(Canvas::Pt centre, double rx, double ry, double squareness, double rough,
             unsigned seed)
    : centre_(centre), rx_(rx), ry_(ry), n_(squareness) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 2 * kPi);
    // Long swells make the bays and capes, short ones fray the shore.
    for (auto [k, amp] : {std::pair{3.0, 0.022},
                          {5.0, 0.018},
                          {7.0, 0.012},
                          {11.0, 0.009},
                          {17.0, 0.005},
                          {29.0, 0.003}})
        ripples_.push_back({k, amp * rough, u(rng)});
}

// Solves the superellipse for the radius in direction a and multiplies it by the ripples. With
// both radii 100 and no ripples, squareness 2 gives 100 everywhere, while 4 gives 100 along the
// axes and about 119 on the diagonal. The absolute values matter because pow of a negative base
// with a fractional exponent is not a number. Both radii must be above zero.
double Coast::reach(double a) const {
    const double cx = std::abs(std::cos(a)) / rx_, sy = std::abs(std::sin(a)) / ry_;
    double w = 1;
    for (const Ripple& q : ripples_) w += q.amp * std::sin(q.k * a + q.phase);
    return w / std::pow(std::pow(cx, n_) + std::pow(sy, n_), 1.0 / n_);
}

// Growth is added along the ray from the centre, not at right angles to the shore, so on slanting
// stretches the gap is a little narrower than grow.
Canvas::Pt Coast::shore(double a, double grow) const {
    const double r = reach(a) + grow;
    return {centre_.x + r * std::cos(a), centre_.y + r * std::sin(a)};
}

// Clears nothing, so callers start with newPath and may add several coasts to one path, as wash
// does. 240 points give a step of 1.5 degrees and about eight points to the shortest ripple.
void Coast::trace(Canvas& c, double grow) const {
    cairo_t* cr = c.cr();
    constexpr int kPoints = 240;
    for (int i = 0; i < kPoints; ++i) {
        const Canvas::Pt p = shore(2 * kPi * i / kPoints, grow);
        if (i == 0)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
}

bool Coast::near(double x, double y, double pad) const {
    const double dx = x - centre_.x, dy = y - centre_.y;
    return std::hypot(dx, dy) <= reach(std::atan2(dy, dx)) + pad;
}

// Works from the bottom up. Spots and islets come first because the wash, the echo lines and the
// clearance test need the full islet list; wash, echoes, route, islets, wave marks and doodles
// follow, and the fade comes last. The island is read for its shape but not painted here, and
// chart.island must not be null. Seeding from the land number gives a land the same picture on
// each run with the same standard library.
void paintSea(Canvas& c, const Chart& chart) {
    const double W = c.width(), H = c.height();
    const Coast& island = *chart.island;
    const Rgba sea = kSea.mix(chart.water, 0.2);
    const Rgba ink = kSeaInk.mix(chart.water.darker(0.3), 0.2).withAlpha(1);
    std::mt19937 rng(static_cast<unsigned>(chart.land * 131 + 7));
    std::uniform_real_distribution<double> u(0, 1);

    struct Placed {
        Corner corner;
        Spot spot;
    };
    std::vector<Placed> placed;
    std::vector<Coast> islets;
    for (const Corner& k : cornersOf(chart)) {
        placed.push_back({k, cornerSpot(c, island, k.sx, k.sy)});
        if (k.doodle == Doodle::Islets) {
            for (Coast& i : isletsAt(placed.back().spot, chart.land)) islets.push_back(i);
        }
    }

    wash(c, island, islets, sea);
    echoes(c, island, sea, ink, 1);
    for (const Coast& i : islets) echoes(c, i, sea, ink, 0.5);
    // The sway, between -30 and 30, takes a random draw just on tiles with a route, so switching a
    // route on or off also moves the wave marks.
    if (chart.routeIn || chart.routeOut) route(c, chart, (u(rng) - 0.5) * 60);
    for (const Coast& i : islets) paintIslet(c, i, chart);

    // Wave marks in the open water, clear of the shores and the doodles.
    auto clear = [&](double x, double y, double pad) {
        // With pad 40 a mark keeps 20 pixels from the faded border, 40 from the island and 24 from
        // an islet.
        if (x < kFadeMargin + pad / 2 || x > W - kFadeMargin - pad / 2) return false;
        if (y < kFadeMargin + pad / 2 || y > H - kFadeMargin - pad / 2) return false;
        if (island.near(x, y, pad)) return false;
        for (const Coast& i : islets)
            if (i.near(x, y, pad * 0.6)) return false;
        return true;
    };
    std::vector<Canvas::Pt> marks;
    // Random points are thrown until 16 fit or 600 have been tried, so a crowded tile simply gets
    // fewer marks and the loop still ends.
    for (int tries = 0; tries < 600 && marks.size() < 16; ++tries) {
        const double x = u(rng) * W, y = u(rng) * H;
        if (!clear(x, y, 40)) continue;
        bool free = true;
        for (const Placed& p : placed) {
            // Islets are skipped here because clear has already tested their real outlines.
            if (p.corner.doodle != Doodle::Route && p.corner.doodle != Doodle::Islets &&
                std::hypot(x - p.spot.at.x, y - p.spot.at.y) < p.spot.size * 0.45)
                free = false;
        }
        for (const Canvas::Pt& m : marks)
            if (std::hypot(x - m.x, y - m.y) < 90) free = false;
        if (!free) continue;
        marks.push_back({x, y});
        waveMark(c, x, y, 10 + u(rng) * 5, ink.withAlpha(0.5));
    }

    for (const Placed& p : placed) {
        const Spot& s = p.spot;
        const double size = std::min(s.size, 130.0);
        const bool left = p.corner.sx > 0;  // beasts and boats face into the picture
        const Rgba mark = ink.withAlpha(0.5);
        switch (p.corner.doodle) {
            case Doodle::Compass:
                compass(c, s.at.x, s.at.y, size * 0.4);
                break;
            case Doodle::Ship:
                // A ship stands almost wholly above its waterline, so it is lowered to sit centred
                // on the spot. At size 130 the waterline drops by 52 and the mast top ends 58.5
                // above the middle. Boat, whale and serpent are lower and need a smaller shift.
                ship(c, s.at.x, s.at.y + size * 0.4, size * 0.85, left, mark);
                break;
            case Doodle::Boat:
                boat(c, s.at.x, s.at.y + size * 0.15, size * 0.8, left, mark);
                break;
            case Doodle::Whale:
                whale(c, s.at.x, s.at.y + size * 0.15, size * 0.85, left, mark);
                break;
            case Doodle::Serpent:
                serpent(c, s.at.x - size * 0.05, s.at.y + size * 0.12, size * 0.8, left, mark);
                break;
            case Doodle::Route:
            case Doodle::Islets:
                break;
        }
    }
    // Has to come last, since it fades what is already on the canvas and nothing painted later.
    fadeEdges(c, kFadeMargin);
}

void paintStains(Canvas& c, int land) {
    const double W = c.width(), H = c.height();
    std::mt19937 rng(static_cast<unsigned>(land * 53 + 11));
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 2; ++i) {
        // The radius lies between 40 and 76, and the inset m keeps the ring 8 pixels clear of the
        // faded border. At 76 the inset is 148, so the canvas must be wider and higher than 296.
        const double r = 40 + u(rng) * 36, m = kFadeMargin + r + 8;
        coffeeStain(c, m + u(rng) * (W - 2 * m), m + u(rng) * (H - 2 * m), r, rng);
    }
}

// Multiplies alpha by a left-right ramp and then by a top-bottom one, so in a corner the two
// combine: half of each leaves a quarter. The margin must be above 2 and at most half of the
// shorter side, or the ramps from opposite edges would cross.
void fadeEdges(Canvas& c, double margin) {
    cairo_t* cr = c.cr();
    const double W = c.width(), H = c.height();
    // Two pixels of nothing at the border, then a smooth rise to full.
    constexpr double kEdge = 2;
    constexpr int kSteps = 8;
    for (int axis = 0; axis < 2; ++axis) {
        const double len = axis == 0 ? W : H;
        cairo_pattern_t* p = axis == 0 ? cairo_pattern_create_linear(0, 0, W, 0)
                                       : cairo_pattern_create_linear(0, 0, 0, H);
        for (int i = 0; i <= kSteps; ++i) {
            // Eight straight pieces stand in for the smooth curve. With margin 64 the stops run
            // from pixel 2 at alpha 0 over pixel 33 at 0.5 to pixel 64 at 1, and are mirrored from
            // the far edge.
            const double t = static_cast<double>(i) / kSteps, d = kEdge + t * (margin - kEdge);
            cairo_pattern_add_color_stop_rgba(p, d / len, 0, 0, 0, smooth(t));
            cairo_pattern_add_color_stop_rgba(p, 1 - d / len, 0, 0, 0, smooth(t));
        }
        cairo_save(cr);
        cairo_identity_matrix(cr);  // the ramp is in pixels, whatever scale the painter set
        cairo_new_path(cr);
        // DEST_IN keeps the canvas colours and scales them by the source's alpha, so the black of
        // the stops never shows.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_restore(cr);
        // Drops this function's own reference; cairo_set_source held another, which the restore
        // above has let go.
        cairo_pattern_destroy(p);
    }
}

}  // namespace content::mapsea
