/*
 * Paints the shared materials onto a Canvas and builds the text styles that go with them. Shapes
 * are stacked back to front, so a visible edge or lip is often the part of a lower layer left
 * uncovered. Canvas fills keep the current path, which lets one shape be filled and then stroked
 * or clipped to, and makes newPath necessary before the next shape. The material painters leave an
 * empty path behind, and a save and restore pair undoes their clips.
 */
#include "tools/content/Looks.h"

#include <algorithm>
#include <cmath>

namespace content::looks {

void plate(Canvas& c, double x, double y, double w, double h, double r, const Tone& t) {
    const double ow = std::max(3.0, std::min(w, h) * 0.05);
    const double lip = std::max(4.0, h * 0.09);
    c.newPath();
    c.roundedRect(x, y, w, h, r);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(x + ow, y + ow, w - 2 * ow, h - 2 * ow, r - ow);
    c.fill(t.dark);
    // The body stops short of the dark layer's bottom by the lip, which is what shows as
    // thickness. For a 296 x 76 plate, ow is 3.8, lip 6.84 and the body 61.56 high.
    const double bx = x + ow, by = y + ow, bw = w - 2 * ow, bh = h - 2 * ow - lip;
    c.newPath();
    c.roundedRect(bx, by, bw, bh, r - ow);
    c.fillVertical(t.light, t.mid, by, by + bh);
    cairo_save(c.cr());
    // Clips to the body path that fillVertical has just used; a newPath before this would lose it.
    c.clipToPath();
    c.newPath();
    // Shades the lowest 28% of the body. The shape overhangs the sides and bottom on purpose, and
    // the clip trims it to the rounded corners.
    c.roundedRect(bx - 4, by + bh * 0.72, bw + 8, bh, r);
    c.fill(t.dark.withAlpha(0.25));
    c.newPath();
    gloss(c, bx + bw * 0.05, by + bh * 0.06, bw * 0.9, bh * 0.44, std::max(2.0, r * 0.7 - ow));
    cairo_restore(c.cr());
    c.newPath();
    // Set in by half the stroke's width, so the light rim ends exactly at the body's edge.
    c.roundedRect(bx + 1, by + 1, bw - 2, bh - 2, r - ow - 1);
    c.stroke(t.light.withAlpha(0.55), 2);
    c.newPath();
}

void disc(Canvas& c, double cx, double cy, double r, const Tone& t) {
    const double ow = std::max(3.0, r * 0.09);
    const double lip = std::max(3.0, r * 0.1);
    c.newPath();
    c.circle(cx, cy, r);
    c.fill(kInk);
    c.newPath();
    c.circle(cx, cy, r - ow);
    c.fill(t.dark);
    // Shrinking by half the lip and rising by the other half keeps the tops flush. With r = 100
    // the dark disc has radius 91 and the body 86, raised 5: both reach 91 above the centre, while
    // 10 of dark is left below.
    const double br = r - ow - lip / 2;
    c.newPath();
    c.circle(cx, cy - lip / 2, br);
    c.fillRadial(t.light, t.mid, cx - br * 0.3, cy - br * 0.45, br * 1.5);
    cairo_save(c.cr());
    c.clipToPath();
    c.newPath();
    c.ellipse(cx, cy - br * 0.42, br * 0.72, br * 0.42);
    c.fillVertical(kWhite.withAlpha(0.6), kWhite.withAlpha(0.05), cy - br * 0.84, cy);
    cairo_restore(c.cr());
    c.newPath();
}

void board(Canvas& c, double x, double y, double w, double h, double r) {
    // Drop shadow inside the frame's own box, below the board.
    c.newPath();
    // The shadow ends at the bottom of the box, and the board itself is 8 shorter, so nothing is
    // painted outside the height the caller gave.
    c.roundedRect(x + 2, y + 8, w - 4, h - 8, r);
    c.fill(Rgba::hex(0x000000, 0.35));
    const double bh = h - 8;
    c.newPath();
    c.roundedRect(x, y, w, bh, r);
    c.fill(kInk);
    // A 600 x 400 board gets a rim of 20; below 280 on the shorter side the rim stays at 14.
    const double rim = std::max(14.0, std::min(w, h) * 0.05);
    c.newPath();
    c.roundedRect(x + 4, y + 4, w - 8, bh - 8, r - 4);
    c.fillVertical(kWood.light, kWood.dark, y, y + bh);
    // Carved grooves along the rim.
    c.newPath();
    // The radius shrinks by the same amount as the inset, so the groove's corners run parallel to
    // the board's.
    c.roundedRect(x + rim * 0.45, y + rim * 0.45, w - rim * 0.9, bh - rim * 0.9, r - rim * 0.45);
    c.stroke(kWood.dark.withAlpha(0.6), 3);
    c.newPath();
    c.roundedRect(x + 7, y + 7, w - 14, bh - 14, r - 7);
    c.stroke(kWood.light.lighter(0.3).withAlpha(0.6), 2);
    // The inner panel, sunk into the rim.
    const double ix = x + rim, iy = y + rim, iw = w - 2 * rim, ih = bh - 2 * rim;
    const double ir = std::max(6.0, r - rim);
    c.newPath();
    // Grown by 3 on each side, this leaves an ink line round the panel painted over it.
    c.roundedRect(ix - 3, iy - 3, iw + 6, ih + 6, ir + 3);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(ix, iy, iw, ih, ir);
    c.fillVertical(Rgba::hex(0x7A4322), Rgba::hex(0x4E2710), iy, iy + ih);
    cairo_save(c.cr());
    c.clipToPath();
    c.newPath();
    // Starts 10 above the panel and is 24 high, so 14 of shadow falls inside under the top rim.
    // Its rounded ends lie outside the clip.
    c.roundedRect(ix - 10, iy - 10, iw + 20, 24, 8);
    c.fill(Rgba::hex(0x000000, 0.25));
    cairo_restore(c.cr());
    // Gold studs in the corners.
    const double s = rim * 0.32;
    for (double sx : {x + rim * 0.5 + 2, x + w - rim * 0.5 - 2})
        for (double sy : {y + rim * 0.5 + 2, y + bh - rim * 0.5 - 2}) disc(c, sx, sy, s, kGold);
    c.newPath();
}

void paper(Canvas& c, double x, double y, double w, double h, double r) {
    c.newPath();
    c.roundedRect(x, y + 4, w, h - 4, r);
    c.fill(Rgba::hex(0x3A1204, 0.3));
    c.newPath();
    c.roundedRect(x, y, w, h - 4, r);
    c.fillVertical(kParchment.light, kParchment.mid, y, y + h);
    c.stroke(Rgba::hex(0xA8743A), 4);
    c.newPath();
    // The sheet is h - 4 high, so a height of h - 24 from y + 10 leaves the same margin of 10 at
    // the top and bottom.
    c.roundedRect(x + 10, y + 10, w - 20, h - 24, std::max(2.0, r - 8));
    c.stroke(Rgba::hex(0xD6B072), 2);
    c.newPath();
}

// The tails hang below the given box: with h = 100 they reach y + 128, plus half their outline, so
// the caller has to leave room there.
void ribbon(Canvas& c, double x, double y, double w, double h, const Tone& t) {
    const double tail = h * 0.55;
    const double drop = h * 0.28;
    // Tails behind the band, lower and notched.
    for (int side = 0; side < 2; ++side) {
        const double dir = side == 0 ? -1 : 1;
        const double ex = side == 0 ? x : x + w;
        // Subtracting dir moves inwards on both sides. With h = 100 the tail runs 60.5 in from the
        // end while the band starts at 41.25, so the band, painted later, covers the join.
        const double ix = ex - dir * tail * 1.1;
        std::vector<Canvas::Pt> pts = {{ix, y + drop},
                                       {ex + dir * 0.0, y + drop},
                                       {ex - dir * tail * 0.45, y + drop + h / 2},
                                       {ex, y + drop + h},
                                       {ix, y + drop + h}};
        c.newPath();
        c.polygon(pts);
        c.fillVertical(t.mid.darker(0.25), t.dark.darker(0.2), y + drop, y + drop + h);
        c.stroke(kInk, 5);
        // The fold where the tail goes behind the band.
        c.newPath();
        c.polygon({{ix, y + h}, {ix + dir * tail * 0.55, y + h}, {ix, y + drop + h}});
        c.fill(t.dark.darker(0.45));
        c.stroke(kInk, 4);
    }
    const double bx = x + tail * 0.75, bw = w - tail * 1.5;
    c.newPath();
    c.roundedRect(bx, y, bw, h, h * 0.18);
    c.fillVertical(t.light, t.dark, y, y + h);
    c.stroke(kInk, 6);
    c.newPath();
    c.roundedRect(bx + 8, y + 8, bw - 16, h - 16, h * 0.12);
    c.stroke(kGold.light.withAlpha(0.8), 3);
    cairo_save(c.cr());
    c.newPath();
    c.roundedRect(bx, y, bw, h, h * 0.18);
    c.clipToPath();
    c.newPath();
    gloss(c, bx + 12, y + 6, bw - 24, h * 0.4, h * 0.1, 0.35);
    cairo_restore(c.cr());
    c.newPath();
}

// The rectangle is the whole highlight and no clip is set here, so a caller that wants it cut to a
// shape sets the clip first.
void gloss(Canvas& c, double x, double y, double w, double h, double r, double alpha) {
    c.newPath();
    c.roundedRect(x, y, w, h, r);
    c.fillVertical(kWhite.withAlpha(alpha), kWhite.withAlpha(0.02), y, y + h);
    c.newPath();
}

void glow(Canvas& c, double cx, double cy, double r, const Rgba& color) {
    c.newPath();
    c.circle(cx, cy, r);
    // Built with cairo directly because the fade has three stops: a colour of alpha 0.5 is down to
    // 0.275 at 35% of the radius and to 0 at the edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, color.r, color.g, color.b, color.a);
    cairo_pattern_add_color_stop_rgba(p, 0.35, color.r, color.g, color.b, color.a * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, color.r, color.g, color.b, 0);
    cairo_set_source(c.cr(), p);
    // Unlike the Canvas fills, cairo_fill clears the path, so no newPath follows.
    cairo_fill(c.cr());
    cairo_pattern_destroy(p);
}

Canvas::TextStyle caption(double size) {
    Canvas::TextStyle s;
    s.size = size;
    s.top = Rgba::hex(0xFFFBEA);
    s.bottom = Rgba::hex(0xFFE08A);
    s.outline = kInk;
    // The lower limit takes over below size 25; at 49.6 the outline is about 3.97.
    s.outlineWidth = std::max(2.0, size * 0.08);
    s.shadow = Rgba::hex(0x000000, 0.35);
    s.shadowDy = std::max(2.0, size * 0.06);
    return s;
}

Canvas::TextStyle title(double size) {
    Canvas::TextStyle s;
    s.size = size;
    s.top = Rgba::hex(0xFFF7C8);
    s.bottom = Rgba::hex(0xFFB92E);
    s.outline = kInk;
    s.outlineWidth = std::max(3.0, size * 0.09);
    s.shadow = Rgba::hex(0x000000, 0.4);
    s.shadowDy = std::max(3.0, size * 0.07);
    return s;
}

Canvas::TextStyle ink(double size, const std::string& font) {
    Canvas::TextStyle s;
    s.font = font;
    s.size = size;
    s.top = kInkSoft;
    s.bottom = kInk;
    // No outline, and the shadow fields keep the defaults of TextStyle.
    s.outlineWidth = 0;
    return s;
}

Canvas::TextStyle toned(double size, const Tone& t) {
    // Starting from caption means that a change to its outline or shadow also reaches the toned
    // styles.
    Canvas::TextStyle s = caption(size);
    s.top = t.light;
    s.bottom = t.mid;
    return s;
}

void captionButton(Canvas& c, const std::string& text, const Tone& t, double size) {
    plate(c, 2, 2, c.width() - 4, c.height() - 4, (c.height() - 4) * 0.36, t);
    // Centred at 0.44 of the height because the lip pushes the plate's face upwards: on an 80 high
    // button the text sits at 35.2, close to the face's middle at about 36.6.
    c.text(text, caption(size), c.width() / 2.0, c.height() * 0.44, c.width() - 40,
           c.height() * 0.6);
}

}  // namespace content::looks
