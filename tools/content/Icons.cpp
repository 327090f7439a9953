/*
 * Paints small vector icons onto a Canvas through cairo, with most coordinates written as
 * fractions of the size s around a centre, y growing downwards. An icon function builds a path and
 * hands it to a finisher: inked for closed shapes, inkedLine for open strokes that are themselves
 * the shape. Both finishers use up the path and leave it empty, so the next part starts afresh.
 * Parts are painted back to front, which makes the order of the blocks inside a function matter:
 * later ones hide the joints of earlier ones. Nothing is kept between calls except what stays set
 * in the cairo context, such as source, line width and caps.
 */
#include "tools/content/Icons.h"

#include <cmath>
#include <numbers>

#include "tools/content/Looks.h"

namespace content::icons {

namespace {

using looks::kInk;
using looks::kWhite;
constexpr double kPi = std::numbers::pi;

// The gradient runs from a at y0 to b at y1, in the coordinates in force at the time of the call.
// The context takes its own reference to the pattern, so destroying it here only drops the local
// one.
void setGradient(Canvas& c, const Rgba& a, const Rgba& b, double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(c.cr(), p);
    cairo_pattern_destroy(p);
}

// Strokes the current path twice: ink, then the tone inside it. For lines that are the shape.
void inkedLine(Canvas& c, const Tone& t, double width, double top, double bottom) {
    // Round caps and joins suit the thick open lines and stay set in the context afterwards, as
    // there is no save and restore here.
    cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr(), CAIRO_LINE_JOIN_ROUND);
    c.stroke(kInk, width);
    setGradient(c, t.light, t.mid, top, bottom);
    // The narrower second stroke leaves a fifth of the width as ink on either side: with width 26
    // the tone is 15.6 wide and 5.2 of ink shows along each edge. It depends on c.stroke having
    // left the path in place.
    cairo_set_line_width(c.cr(), width * 0.6);
    cairo_stroke_preserve(c.cr());
    c.newPath();
}

// Turns each unit point by the angle, scales it by s, then moves it to the centre. Since y grows
// downwards, positive angles turn clockwise on screen: (0.46, 0) at 90 degrees becomes (0, 0.46),
// below the centre.
std::vector<Canvas::Pt> place(const std::vector<Canvas::Pt>& unit, double cx, double cy, double s,
                              double angleDeg = 0) {
    const double a = angleDeg * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    std::vector<Canvas::Pt> out;
    for (const auto& p : unit)
        out.push_back({cx + s * (p.x * ca - p.y * sa), cy + s * (p.x * sa + p.y * ca)});
    return out;
}

}  // namespace

// Needs a finished path and bottom greater than top, since the highlight height comes from their
// difference. The caller's path is gone on return.
void inked(Canvas& c, const Tone& t, double top, double bottom, double ow) {
    // A stroke is centred on the path, so it is drawn at twice ow; the fill then covers the inner
    // half and leaves ow showing outside. Filling first would let the ink eat into the shape.
    c.stroke(kInk, 2 * ow);
    c.fillVertical(t.light, t.dark, top, bottom);
    // The clip has to be undone before returning, or later icons would be cut to this shape.
    cairo_save(c.cr());
    c.clipToPath();
    const double h = bottom - top;
    c.newPath();
    // The band is far wider than an icon because only its height matters; the clip trims it to the
    // shape. With top 0 and bottom 100 it fades from 0.45 white at 0 to nothing at 42.
    c.roundedRect(-1e4, top, 2e4, h * 0.42, 0);
    c.fillVertical(kWhite.withAlpha(0.45), kWhite.withAlpha(0.0), top, top + h * 0.42);
    cairo_restore(c.cr());
    // cairo does not save the path with the rest of its state, so the band's rectangle would still
    // be current after the restore.
    c.newPath();
}

// X and Y map unit coordinates to the canvas, with Y also lowering the shape by 0.04. For s = 100
// the lobes top out 39.2 above cy and the tip lies 45.1 below it, before the ink adds another 5.
void heart(Canvas& c, double cx, double cy, double s, const Tone& t) {
    cairo_t* cr = c.cr();
    const double k = s * 0.98;
    auto X = [&](double x) { return cx + x * k; };
    auto Y = [&](double y) { return cy + (y + 0.04) * k; };
    c.newPath();
    cairo_move_to(cr, X(0), Y(0.42));
    cairo_curve_to(cr, X(-0.12), Y(0.3), X(-0.47), Y(0.08), X(-0.47), Y(-0.14));
    cairo_curve_to(cr, X(-0.47), Y(-0.34), X(-0.33), Y(-0.44), X(-0.22), Y(-0.44));
    // This curve ends at the cleft between the lobes; the remaining curves mirror the left half
    // back to the tip.
    cairo_curve_to(cr, X(-0.1), Y(-0.44), X(0), Y(-0.36), X(0), Y(-0.24));
    cairo_curve_to(cr, X(0), Y(-0.36), X(0.1), Y(-0.44), X(0.22), Y(-0.44));
    cairo_curve_to(cr, X(0.33), Y(-0.44), X(0.47), Y(-0.34), X(0.47), Y(-0.14));
    cairo_curve_to(cr, X(0.47), Y(0.08), X(0.12), Y(0.3), X(0), Y(0.42));
    cairo_close_path(cr);
    inked(c, t, Y(-0.44), Y(0.42), s * 0.05);
    c.newPath();
    c.ellipse(X(-0.25), Y(-0.22), k * 0.09, k * 0.06);
    c.fill(kWhite.withAlpha(0.85));
    c.newPath();
}

// Does its own ink and fill instead of calling inked, so there is no highlight band; translucent
// facets over the body gradient give the shine. They reuse the outline's corners and the two inner
// points at x = -0.08 and 0.08, so a change to the outline must be repeated in the facets.
void jewel(Canvas& c, double cx, double cy, double s, const Tone& t) {
    const std::vector<Canvas::Pt> outline = {
        {-0.22, -0.34}, {0.22, -0.34}, {0.46, -0.1}, {0, 0.42}, {-0.46, -0.1}};
    auto pts = place(outline, cx, cy, s);
    c.newPath();
    c.polygon(pts);
    c.stroke(kInk, s * 0.09);
    c.fillVertical(t.light, t.dark, cy - 0.34 * s, cy + 0.42 * s);
    // Facets: the crown row, then the pavilion fanning down to the point.
    auto P = [&](double x, double y) { return Canvas::Pt{cx + x * s, cy + y * s}; };
    c.newPath();
    c.polygon({P(-0.22, -0.34), P(-0.08, -0.1), P(-0.46, -0.1)});
    c.fill(kWhite.withAlpha(0.35));
    c.newPath();
    c.polygon({P(0.22, -0.34), P(0.46, -0.1), P(0.08, -0.1)});
    c.fill(t.dark.withAlpha(0.35));
    c.newPath();
    // Left facets are lightened and right ones darkened, as if lit from the left. The narrow
    // middle triangle between them gets no tint and shows the plain body.
    c.polygon({P(-0.46, -0.1), P(-0.08, -0.1), P(0, 0.42)});
    c.fill(kWhite.withAlpha(0.18));
    c.newPath();
    c.polygon({P(0.08, -0.1), P(0.46, -0.1), P(0, 0.42)});
    c.fill(t.dark.withAlpha(0.3));
    c.newPath();
    c.polygon({P(-0.22, -0.34), P(0.22, -0.34), P(0.08, -0.1), P(-0.08, -0.1)});
    c.fill(kWhite.withAlpha(0.3));
    c.newPath();
    cairo_move_to(c.cr(), P(-0.46, -0.1).x, P(-0.46, -0.1).y);
    cairo_line_to(c.cr(), P(0.46, -0.1).x, P(0.46, -0.1).y);
    c.stroke(t.dark.withAlpha(0.5), s * 0.02);
    c.newPath();
    c.star(cx - 0.16 * s, cy - 0.2 * s, 0.09 * s, 0.025 * s, 4, -90);
    c.fill(kWhite.withAlpha(0.9));
    c.newPath();
}

// The centre is lowered by 0.03 s, which puts the upper tip at 0.03 - 0.48 = -0.45 s, exactly
// where the gradient starts.
void star(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    c.star(cx, cy + s * 0.03, s * 0.48, s * 0.22, 5, -90, 0.18);
    inked(c, t, cy - s * 0.45, cy + s * 0.4, s * 0.05);
}

void tick(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    cairo_move_to(c.cr(), cx - 0.32 * s, cy + 0.0 * s);
    cairo_line_to(c.cr(), cx - 0.1 * s, cy + 0.24 * s);
    cairo_line_to(c.cr(), cx + 0.34 * s, cy - 0.28 * s);
    inkedLine(c, t, s * 0.26, cy - 0.3 * s, cy + 0.3 * s);
}

// Both bars go into one path, so all the ink is laid down before any tone. Stroked one after the
// other, the second bar's ink would cut across the first.
void cross(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    const double k = 0.27 * s;
    cairo_move_to(c.cr(), cx - k, cy - k);
    cairo_line_to(c.cr(), cx + k, cy + k);
    cairo_move_to(c.cr(), cx + k, cy - k);
    cairo_line_to(c.cr(), cx - k, cy + k);
    inkedLine(c, t, s * 0.26, cy - k, cy + k);
}

// Only the points are rotated, not the canvas, so the shading still runs from top to bottom
// whichever way the arrow points.
void arrow(Canvas& c, double cx, double cy, double s, double angleDeg, const Tone& t) {
    const std::vector<Canvas::Pt> unit = {{-0.42, -0.14}, {0.02, -0.14}, {0.02, -0.38}, {0.46, 0},
                                          {0.02, 0.38},   {0.02, 0.14},  {-0.42, 0.14}};
    c.newPath();
    c.polygon(place(unit, cx, cy, s, angleDeg));
    inked(c, t, cy - 0.4 * s, cy + 0.4 * s, s * 0.05);
}

// The triangle reaches 0.42 s to the right but only 0.26 s to the left. That keeps its centre of
// mass near cx: (-0.26 - 0.26 + 0.42) / 3 is about -0.03.
void play(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    c.polygon(place({{-0.26, -0.38}, {0.42, 0}, {-0.26, 0.38}}, cx, cy, s));
    inked(c, t, cy - 0.38 * s, cy + 0.38 * s, s * 0.06);
}

// The bars are 0.2 s apart; ink of 0.05 s on each facing edge leaves 0.1 s of clear gap.
void pause(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    c.roundedRect(cx - 0.3 * s, cy - 0.34 * s, 0.2 * s, 0.68 * s, 0.06 * s);
    c.roundedRect(cx + 0.1 * s, cy - 0.34 * s, 0.2 * s, 0.68 * s, 0.06 * s);
    inked(c, t, cy - 0.34 * s, cy + 0.34 * s, s * 0.05);
}

void plus(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    cairo_move_to(c.cr(), cx - 0.3 * s, cy);
    cairo_line_to(c.cr(), cx + 0.3 * s, cy);
    cairo_move_to(c.cr(), cx, cy - 0.3 * s);
    cairo_line_to(c.cr(), cx, cy + 0.3 * s);
    inkedLine(c, t, s * 0.26, cy - 0.3 * s, cy + 0.3 * s);
}

void minus(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    cairo_move_to(c.cr(), cx - 0.3 * s, cy);
    cairo_line_to(c.cr(), cx + 0.3 * s, cy);
    // A level line has no height of its own, so the gradient is given a range of 0.15 s on either
    // side of it.
    inkedLine(c, t, s * 0.26, cy - 0.15 * s, cy + 0.15 * s);
}

void padlock(Canvas& c, double cx, double cy, double s, const Tone& t, bool open) {
    // Shackle: a thick arc above the body.
    const double sr = 0.2 * s;
    // The shackle's legs end 0.02 s below the top edge of the body, which is painted later and
    // hides their ends.
    const double sy = cy - 0.08 * s;
    c.newPath();
    // When open, the arc rises by 0.1 s while the left leg stays rooted in the body. The right leg
    // stops at cy - 0.2 s, 0.1 s above the body's top edge, so that side hangs free.
    const double shift = open ? -0.1 * s : 0;
    cairo_move_to(c.cr(), cx - sr, sy);
    cairo_line_to(c.cr(), cx - sr, sy - 0.1 * s + shift);
    // Going from pi to 2 pi passes over the top, because y points down. cairo joins the left leg
    // to the start of the arc by itself.
    cairo_arc(c.cr(), cx, sy - 0.1 * s + shift, sr, kPi, 2 * kPi);
    cairo_line_to(c.cr(), cx + sr, open ? sy - 0.12 * s : sy);
    // The shackle is silver whatever tone is passed; t colours only the body.
    inkedLine(c, looks::kSilver, s * 0.16, sy - 0.35 * s, sy);
    c.newPath();
    c.roundedRect(cx - 0.34 * s, cy - 0.1 * s, 0.68 * s, 0.52 * s, 0.1 * s);
    inked(c, t, cy - 0.1 * s, cy + 0.42 * s, s * 0.045);
    // Keyhole.
    c.newPath();
    c.circle(cx, cy + 0.09 * s, 0.07 * s);
    c.polygon({{cx - 0.04 * s, cy + 0.12 * s},
               {cx + 0.04 * s, cy + 0.12 * s},
               {cx + 0.06 * s, cy + 0.28 * s},
               {cx - 0.06 * s, cy + 0.28 * s}});
    c.fill(kInk);
    c.newPath();
}

void stopwatch(Canvas& c, double cx, double cy, double s, const Tone& t) {
    const double r = 0.38 * s;
    // The dial sits 0.06 s low to make room for the button, which starts at cy - 0.48 s. The case
    // is painted after the button and its ink closes the 0.02 s gap between them.
    const double ccy = cy + 0.06 * s;
    c.newPath();
    c.roundedRect(cx - 0.09 * s, ccy - r - 0.16 * s, 0.18 * s, 0.14 * s, 0.03 * s);
    inked(c, t, ccy - r - 0.16 * s, ccy - r, s * 0.035);
    c.newPath();
    c.circle(cx, ccy, r);
    inked(c, t, ccy - r, ccy + r, s * 0.045);
    c.newPath();
    c.circle(cx, ccy, r * 0.74);
    c.fillVertical(Rgba::hex(0xFFFFFF), Rgba::hex(0xEDE3CF), ccy - r, ccy + r);
    c.stroke(kInk, s * 0.03);
    c.newPath();
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        // Marks are 30 degrees apart starting at three o'clock, so every third one falls on 3, 6,
        // 9 or 12 and is twice as long: 0.16 r against 0.08 r.
        double r0 = r * (i % 3 == 0 ? 0.52 : 0.6), r1 = r * 0.68;
        cairo_move_to(c.cr(), cx + r0 * std::cos(a), ccy + r0 * std::sin(a));
        cairo_line_to(c.cr(), cx + r1 * std::cos(a), ccy + r1 * std::sin(a));
    }
    c.stroke(kInk.withAlpha(0.7), s * 0.025);
    c.newPath();
    cairo_move_to(c.cr(), cx, ccy);
    cairo_line_to(c.cr(), cx, ccy - r * 0.55);
    cairo_move_to(c.cr(), cx, ccy);
    cairo_line_to(c.cr(), cx + r * 0.38, ccy + r * 0.12);
    c.stroke(Rgba::hex(0xC0281C), s * 0.05);
    c.newPath();
    // Painted last to cover the point where the two hands meet.
    c.circle(cx, ccy, s * 0.04);
    c.fill(kInk);
    c.newPath();
}

void person(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    cairo_t* cr = c.cr();
    cairo_move_to(cr, cx - 0.38 * s, cy + 0.42 * s);
    cairo_curve_to(cr, cx - 0.38 * s, cy + 0.05 * s, cx - 0.2 * s, cy - 0.02 * s, cx,
                   cy - 0.02 * s);
    cairo_curve_to(cr, cx + 0.2 * s, cy - 0.02 * s, cx + 0.38 * s, cy + 0.05 * s, cx + 0.38 * s,
                   cy + 0.42 * s);
    cairo_close_path(cr);
    inked(c, t, cy - 0.02 * s, cy + 0.42 * s, s * 0.045);
    c.newPath();
    // The head ends 0.03 s above the shoulders, less than the two outlines together, so their ink
    // merges into a neck line.
    c.circle(cx, cy - 0.24 * s, 0.19 * s);
    inked(c, t, cy - 0.43 * s, cy - 0.05 * s, s * 0.045);
}

void speaker(Canvas& c, double cx, double cy, double s, const Tone& t, bool muted) {
    // The cone is shifted left to leave room on the right for either the sound waves or the mute
    // cross.
    const double x = cx - 0.12 * s;
    c.newPath();
    c.polygon({{x - 0.3 * s, cy - 0.13 * s},
               {x - 0.12 * s, cy - 0.13 * s},
               {x + 0.12 * s, cy - 0.34 * s},
               {x + 0.12 * s, cy + 0.34 * s},
               {x - 0.12 * s, cy + 0.13 * s},
               {x - 0.3 * s, cy + 0.13 * s}});
    inked(c, t, cy - 0.34 * s, cy + 0.34 * s, s * 0.045);
    if (muted) {
        // The cross takes the place of the waves, hence the early return. At half size it covers
        // about 0.06 s to 0.46 s right of cx.
        cross(c, cx + 0.26 * s, cy, s * 0.5, looks::kRed);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        // The radii are 0.2 s and 0.35 s round a point just inside the cone's mouth, each arc
        // opening 45 degrees above and below the axis.
        double r = (0.2 + 0.15 * i) * s;
        c.newPath();
        cairo_arc(c.cr(), x + 0.08 * s, cy, r, -kPi / 4, kPi / 4);
        inkedLine(c, t, s * 0.1, cy - r, cy + r);
    }
}

// Heads, stems and beam share one path. The fill comes after the ink and covers the outlines where
// the pieces overlap, so they read as a single shape.
void note(Canvas& c, double cx, double cy, double s, const Tone& t, bool muted) {
    c.newPath();
    c.ellipse(cx - 0.2 * s, cy + 0.26 * s, 0.14 * s, 0.11 * s);
    c.ellipse(cx + 0.24 * s, cy + 0.18 * s, 0.14 * s, 0.11 * s);
    c.polygon({{cx - 0.1 * s, cy + 0.26 * s},
               {cx - 0.1 * s, cy - 0.28 * s},
               {cx + 0.34 * s, cy - 0.4 * s},
               {cx + 0.34 * s, cy + 0.18 * s},
               {cx + 0.27 * s, cy + 0.18 * s},
               {cx + 0.27 * s, cy - 0.2 * s},
               {cx - 0.03 * s, cy - 0.12 * s},
               {cx - 0.03 * s, cy + 0.26 * s}});
    inked(c, t, cy - 0.4 * s, cy + 0.37 * s, s * 0.04);
    if (muted) {
        c.newPath();
        cairo_move_to(c.cr(), cx - 0.38 * s, cy - 0.38 * s);
        cairo_line_to(c.cr(), cx + 0.38 * s, cy + 0.38 * s);
        inkedLine(c, looks::kRed, s * 0.14, cy - 0.38 * s, cy + 0.38 * s);
    }
}

// The handle goes first so that the body covers its two ends. It is wood and the star gold
// regardless of t.
void bag(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    cairo_arc(c.cr(), cx, cy - 0.16 * s, 0.16 * s, kPi, 2 * kPi);
    inkedLine(c, looks::kWood, s * 0.1, cy - 0.32 * s, cy - 0.16 * s);
    c.newPath();
    c.polygon({{cx - 0.34 * s, cy - 0.14 * s},
               {cx + 0.34 * s, cy - 0.14 * s},
               {cx + 0.4 * s, cy + 0.4 * s},
               {cx - 0.4 * s, cy + 0.4 * s}});
    inked(c, t, cy - 0.14 * s, cy + 0.4 * s, s * 0.045);
    star(c, cx, cy + 0.14 * s, s * 0.32, looks::kGold);
}

void trophy(Canvas& c, double cx, double cy, double s, const Tone& t) {
    cairo_t* cr = c.cr();
    // Handles.
    for (int side : {-1, 1}) {
        if (side > 0) {
            c.newPath();
            cairo_arc(cr, cx + 0.28 * s, cy - 0.16 * s, 0.13 * s, -kPi / 2, kPi / 2);
        } else {
            c.newPath();
            // The negative arc runs the other way round, from the top through the left side to the
            // bottom. A plain arc with the same angles would bulge to the right, into the cup.
            cairo_arc_negative(cr, cx - 0.28 * s, cy - 0.16 * s, 0.13 * s, -kPi / 2, kPi / 2);
        }
        inkedLine(c, t, s * 0.09, cy - 0.3 * s, cy);
    }
    c.newPath();
    // Bowl, stem and foot form one closed outline, traced clockwise from the left end of the rim.
    // It is painted over the handles so that it covers where they join.
    cairo_move_to(cr, cx - 0.3 * s, cy - 0.38 * s);
    cairo_line_to(cr, cx + 0.3 * s, cy - 0.38 * s);
    cairo_curve_to(cr, cx + 0.3 * s, cy + 0.02 * s, cx + 0.12 * s, cy + 0.12 * s, cx + 0.06 * s,
                   cy + 0.14 * s);
    cairo_line_to(cr, cx + 0.06 * s, cy + 0.24 * s);
    cairo_line_to(cr, cx + 0.22 * s, cy + 0.3 * s);
    cairo_line_to(cr, cx + 0.22 * s, cy + 0.42 * s);
    cairo_line_to(cr, cx - 0.22 * s, cy + 0.42 * s);
    cairo_line_to(cr, cx - 0.22 * s, cy + 0.3 * s);
    cairo_line_to(cr, cx - 0.06 * s, cy + 0.24 * s);
    cairo_line_to(cr, cx - 0.06 * s, cy + 0.14 * s);
    cairo_curve_to(cr, cx - 0.12 * s, cy + 0.12 * s, cx - 0.3 * s, cy + 0.02 * s, cx - 0.3 * s,
                   cy - 0.38 * s);
    cairo_close_path(cr);
    inked(c, t, cy - 0.38 * s, cy + 0.42 * s, s * 0.045);
    c.newPath();
    c.star(cx, cy - 0.14 * s, 0.11 * s, 0.05 * s, 5);
    c.fill(kWhite.withAlpha(0.85));
    c.newPath();
}

void crown(Canvas& c, double cx, double cy, double s, const Tone& t) {
    auto P = [&](double x, double y) { return Canvas::Pt{cx + x * s, cy + y * s}; };
    c.newPath();
    c.polygon({P(-0.42, 0.3), P(-0.46, -0.22), P(-0.2, 0.0), P(0, -0.34), P(0.2, 0.0),
               P(0.46, -0.22), P(0.42, 0.3)});
    inked(c, t, cy - 0.34 * s, cy + 0.3 * s, s * 0.045);
    c.newPath();
    c.roundedRect(cx - 0.44 * s, cy + 0.2 * s, 0.88 * s, 0.18 * s, 0.05 * s);
    inked(c, t, cy + 0.2 * s, cy + 0.38 * s, s * 0.04);
    for (double x : {-0.46, 0.0, 0.46}) {
        c.newPath();
        // Each ball sits 0.02 s above its point: -0.36 over the middle peak at -0.34, and -0.24
        // over the outer ones at -0.22.
        c.circle(cx + x * s, cy + (x == 0 ? -0.36 : -0.24) * s, 0.07 * s);
        // All three share one gradient range, from the top of the middle ball to the bottom of the
        // outer ones, so the middle ball comes out lighter.
        inked(c, looks::kRed, cy - 0.43 * s, cy - 0.17 * s, s * 0.03);
    }
    c.newPath();
    c.circle(cx, cy + 0.29 * s, 0.05 * s);
    c.fill(looks::kBlue.mid);
    c.newPath();
}

// Here the canvas itself is turned, so the leaf is drawn lying along the x axis and its shading
// and highlight turn with it, unlike in arrow.
void leaf(Canvas& c, double cx, double cy, double s, double angleDeg, const Tone& t) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angleDeg * kPi / 180);
    c.newPath();
    cairo_move_to(cr, -0.46 * s, 0);
    cairo_curve_to(cr, -0.2 * s, -0.34 * s, 0.25 * s, -0.3 * s, 0.46 * s, 0);
    cairo_curve_to(cr, 0.25 * s, 0.3 * s, -0.2 * s, 0.34 * s, -0.46 * s, 0);
    cairo_close_path(cr);
    inked(c, t, -0.3 * s, 0.3 * s, s * 0.045);
    c.newPath();
    cairo_move_to(cr, -0.4 * s, 0);
    cairo_line_to(cr, 0.36 * s, 0);
    // Each vein pair starts on the midrib and slants 0.12 s towards the tip at the positive end.
    for (double x : {-0.18, 0.02, 0.2}) {
        cairo_move_to(cr, x * s, 0);
        cairo_line_to(cr, (x + 0.12) * s, -0.13 * s);
        cairo_move_to(cr, x * s, 0);
        cairo_line_to(cr, (x + 0.12) * s, 0.13 * s);
    }
    c.stroke(t.dark.withAlpha(0.8), s * 0.035);
    c.newPath();
    cairo_restore(cr);
}

// The outline starts at the tip, cy + 0.46 s, climbs the left side, goes over the head and comes
// back down the right. The control points straight below the ends of the arc keep the sides smooth
// where they meet it.
void mapPin(Canvas& c, double cx, double cy, double s, const Tone& t) {
    cairo_t* cr = c.cr();
    const double r = 0.3 * s, hy = cy - 0.14 * s;
    c.newPath();
    cairo_move_to(cr, cx, cy + 0.46 * s);
    cairo_curve_to(cr, cx - 0.12 * s, cy + 0.22 * s, cx - r, cy + 0.06 * s, cx - r, hy);
    cairo_arc(cr, cx, hy, r, kPi, 2 * kPi);
    cairo_curve_to(cr, cx + r, cy + 0.06 * s, cx + 0.12 * s, cy + 0.22 * s, cx, cy + 0.46 * s);
    cairo_close_path(cr);
    inked(c, t, hy - r, cy + 0.46 * s, s * 0.045);
    c.newPath();
    c.circle(cx, hy, r * 0.42);
    c.fill(Rgba::hex(0xFFF6DC));
    c.stroke(kInk, s * 0.03);
    c.newPath();
}

// Finger, fist, creases, thumb and cuff are painted in that order, each overlapping what came
// before: the fist starts at cy - 0.08 s and hides the finger's lower end at cy + 0.04 s.
void hand(Canvas& c, double cx, double cy, double s) {
    const Tone skin = Tone::of(0xFFE6C8, 0xF6C79A, 0xC98A5A);
    c.newPath();
    // Index finger up, fist below, cuff at the bottom.
    c.roundedRect(cx - 0.1 * s, cy - 0.46 * s, 0.2 * s, 0.5 * s, 0.1 * s);
    inked(c, skin, cy - 0.46 * s, cy + 0.04 * s, s * 0.035);
    c.newPath();
    c.roundedRect(cx - 0.26 * s, cy - 0.08 * s, 0.5 * s, 0.4 * s, 0.12 * s);
    inked(c, skin, cy - 0.08 * s, cy + 0.32 * s, s * 0.035);
    c.newPath();
    for (int i = 0; i < 3; ++i) {
        double x = cx - 0.02 * s + i * 0.09 * s;
        cairo_move_to(c.cr(), x, cy - 0.02 * s);
        cairo_line_to(c.cr(), x, cy + 0.1 * s);
    }
    c.stroke(skin.dark, s * 0.025);
    c.newPath();
    c.roundedRect(cx - 0.36 * s, cy - 0.04 * s, 0.18 * s, 0.26 * s, 0.08 * s);
    inked(c, skin, cy - 0.04 * s, cy + 0.22 * s, s * 0.03);
    c.newPath();
    c.roundedRect(cx - 0.24 * s, cy + 0.3 * s, 0.46 * s, 0.16 * s, 0.04 * s);
    inked(c, looks::kBlue, cy + 0.3 * s, cy + 0.46 * s, s * 0.035);
}

// The two ribbons mirror each other and cross, blue over red. The disc comes after them because it
// has to hide their lower ends.
void medal(Canvas& c, double cx, double cy, double s, const Tone& t, const std::string& label) {
    auto P = [&](double x, double y) { return Canvas::Pt{cx + x * s, cy + y * s}; };
    c.newPath();
    c.polygon({P(-0.3, -0.48), P(-0.1, -0.48), P(0.08, -0.05), P(-0.1, 0.0)});
    inked(c, looks::kRed, cy - 0.48 * s, cy, s * 0.03);
    c.newPath();
    c.polygon({P(0.3, -0.48), P(0.1, -0.48), P(-0.08, -0.05), P(0.1, 0.0)});
    inked(c, looks::kBlue, cy - 0.48 * s, cy, s * 0.03);
    const double r = 0.3 * s;
    c.newPath();
    // Sixteen points between 1.12 r and 0.96 r give a shallow scalloped rim rather than a star.
    c.star(cx, cy + 0.16 * s, r * 1.12, r * 0.96, 16, -90);
    inked(c, t, cy + 0.16 * s - r, cy + 0.16 * s + r, s * 0.035);
    c.newPath();
    c.circle(cx, cy + 0.16 * s, r * 0.72);
    c.stroke(t.dark, s * 0.03);
    c.newPath();
    // An empty label leaves just the bare ring.
    if (!label.empty()) {
        Canvas::TextStyle st = looks::caption(s * 0.4);
        c.text(label, st, cx, cy + 0.16 * s, r * 1.3, r * 1.1);
    }
}

// Spaces links evenly between two points. link must be above zero, as it divides the length. For a
// length of 100 and link 10, 100 / 7.8 is cut to 12 links, 8.33 apart; each is 11 long, so
// neighbours overlap. Even a zero length gives two links, both at the same spot.
void chain(Canvas& c, double x0, double y0, double x1, double y1, double link) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    const int n = std::max(2, static_cast<int>(len / (link * 0.78)));
    const double a = std::atan2(y1 - y0, x1 - x0);
    for (int i = 0; i < n; ++i) {
        // Links sit at the middle of their share of the line, so two links fall at 0.25 and 0.75
        // rather than on the end points.
        const double t = (i + 0.5) / n;
        const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        cairo_save(c.cr());
        cairo_translate(c.cr(), x, y);
        cairo_rotate(c.cr(), a);
        c.newPath();
        // Wide and narrow ellipses alternate, like links seen from the front and then edge-on.
        if (i % 2 == 0)
            c.ellipse(0, 0, link * 0.55, link * 0.32);
        else
            c.ellipse(0, 0, link * 0.55, link * 0.14);
        // The path outlives the restore with its rotation already applied, so it can still be
        // stroked below.
        cairo_restore(c.cr());
        c.stroke(kInk, link * 0.3);
        c.stroke(Rgba::hex(0xB8C0C8), link * 0.16);
        c.newPath();
    }
}

// Starts from the toned caption style and then overrides parts of it, so these assignments must
// follow the looks::toned call. The outline grows with s, and s is also passed as both dimensions
// of the text call.
void glyph(Canvas& c, const std::string& utf8, double cx, double cy, double s, const Tone& t) {
    Canvas::TextStyle st = looks::toned(s, t);
    st.font = "SFUDINENGALT.TTF";
    st.outlineWidth = s * 0.06;
    st.shadow = Rgba::hex(0, 0);
    st.centreInk = true;
    c.text(utf8, st, cx, cy, s, s);
}

}  // namespace content::icons
