// The play screen's frames: the bottom bars with their item sockets, the boards and clock of
// the top of the screen, the target icons, the combo numbers, sparks and halos, and the
// pause, game-over and level-end screens. Sizes follow the screen's layout at 1080 x 1920:
// the bars span the design width, the top boards leave room for the pause button.

#include <cmath>
#include <numbers>
#include <string>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
using looks::kWhite;
constexpr double kPi = std::numbers::pi;

// A wooden shelf across the bottom of the screen, with a carved top edge.
void shelf(Canvas& c) {
    const double w = c.width(), h = c.height();
    c.newPath();
    // The band runs 20 px past both sides and 14 px past the bottom, which puts nearly all its
    // rounding off the canvas; the wood starts 6 px lower, leaving an ink edge along the top.
    c.roundedRect(-20, 14, w + 40, h, 26);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(-20, 20, w + 40, h, 22);
    c.fillVertical(looks::kWood.light, looks::kWood.dark, 20, h);
    // Planks.
    c.newPath();
    for (double y : {h * 0.45, h * 0.75}) {
        cairo_move_to(c.cr(), 0, y);
        cairo_line_to(c.cr(), w, y);
    }
    c.stroke(looks::kWood.dark.withAlpha(0.45), 3);
    c.newPath();
    c.roundedRect(-20, 24, w + 40, 14, 7);
    c.fill(looks::kWood.light.lighter(0.35).withAlpha(0.55));
    c.newPath();
}

// A round socket sunk into the shelf, where an item button sits.
void socket(Canvas& c, double cx, double cy, double r) {
    // Painted from large to small, so each disc leaves a ring of the one before: with r = 72 the
    // radii are 78, 72 and 67. A caller needs r + 6 px free all round.
    c.newPath();
    c.circle(cx, cy, r + 6);
    c.fill(looks::kWood.light.lighter(0.2).withAlpha(0.5));
    c.newPath();
    c.circle(cx, cy, r);
    c.fill(kInk);
    c.newPath();
    c.circle(cx, cy, r - 5);
    c.fillRadial(Rgba::hex(0x2A1408), Rgba::hex(0x4E2A12), cx, cy - r * 0.3, r * 1.2);
    c.newPath();
}

void bottomBar(Canvas& c, bool sockets) {
    shelf(c);
    if (!sockets) return;
    const double w = c.width(), h = c.height();
    for (int i = 0; i < 4; ++i) {
        // On the 1080 px bar the centres are 237.6, 437.4, 642.2 and 842: a pitch of 199.8 px,
        // with the right-hand pair moved 5 px further.
        double x = 0.22 * w + i * 0.185 * w + (i >= 2 ? 5 : 0);
        socket(c, x, h / 2 + 10, 72);
    }
}

// A dark inset pill: the boards that carry the lives, gems and targets.
void topBoard(Canvas& c) {
    // Each radius is half its layer's height, so the shapes stay pills at both widths in use. At
    // 96 px high the ink spans 0 to 88, the gold 5 to 83 and the inside 11 to 77; the shadow shows
    // 6 px below the ink.
    const double w = c.width(), h = c.height();
    c.newPath();
    c.roundedRect(2, 4, w - 4, h - 6, (h - 6) / 2);
    c.fill(Rgba::hex(0x000000, 0.3));
    c.newPath();
    c.roundedRect(2, 0, w - 4, h - 8, (h - 8) / 2);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(7, 5, w - 14, h - 18, (h - 18) / 2);
    c.fillVertical(looks::kGold.light, looks::kGold.dark, 5, h - 13);
    c.newPath();
    c.roundedRect(13, 11, w - 26, h - 30, (h - 30) / 2);
    c.fillVertical(Rgba::hex(0x3A1A0A), Rgba::hex(0x6A3A1C), 11, h - 19);
    c.newPath();
}

// The clock bar's frame; `battle` gives it the red of a fight.
void timerFrame(Canvas& c, bool battle) {
    const double w = c.width(), h = c.height();
    const Tone rim = battle ? looks::kRed : looks::kGold;
    c.newPath();
    c.roundedRect(0, 0, w, h, h / 2);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(4, 4, w - 8, h - 8, (h - 8) / 2);
    c.fillVertical(rim.light, rim.dark, 4, h - 4);
    c.newPath();
    // The fill frames are painted apart from this one, so a change to this 10 px inset means
    // resizing them too.
    c.roundedRect(10, 10, w - 20, h - 20, (h - 20) / 2);
    c.fill(Rgba::hex(0x2A140A));
    c.newPath();
}

// The clock bar's fill. Square ends: the bar is cut from the right as time runs out.
void timerFill(Canvas& c, bool battle) {
    const double w = c.width(), h = c.height();
    const Tone t = battle ? Tone::of(0xFFC4A0, 0xF0642A, 0x9A2A0A) : looks::kGreen;
    c.newPath();
    c.roundedRect(0, 0, w, h, h / 2);
    c.fillVertical(t.light, t.dark, 0, h);
    c.newPath();
    c.roundedRect(h * 0.3, 3, w - h * 0.6, h * 0.38, h * 0.19);
    c.fill(kWhite.withAlpha(0.4));
    c.newPath();
    // Stripes that read as motion.
    cairo_save(c.cr());
    // The clip cuts the slanted stripes at the rounded ends and lasts until cairo_restore. The
    // path is emptied after it so that only the stripes are filled.
    c.roundedRect(0, 0, w, h, h / 2);
    c.clipToPath();
    c.newPath();
    for (double x = -h; x < w; x += h * 0.9) {
        c.polygon({{x, h}, {x + h * 0.4, h}, {x + h * 0.9, 0}, {x + h * 0.5, 0}});
    }
    c.fill(kWhite.withAlpha(0.12));
    cairo_restore(c.cr());
    c.newPath();
}

// The round wooden holder of icons: the clock icon, the mixer buttons, target icons.
void holder(Canvas& c) {
    // Only the width is read, so the canvas must be square. The hollow is centred 3 px above the
    // disc's middle, which leaves a thicker rim below it.
    const double r = c.width() / 2.0;
    looks::disc(c, r, r, r - 2, looks::kGold);
    c.newPath();
    c.circle(r, r - 3, r * 0.72);
    c.fillRadial(Rgba::hex(0x7A4626), Rgba::hex(0x3E1E0C), r, r * 0.6, r);
    c.stroke(kInk, 3);
    c.newPath();
}

void burst(Canvas& c, double cx, double cy, double s, const Tone& t) {
    c.newPath();
    c.star(cx, cy, s * 0.5, s * 0.34, 12, -90, 0.1);
    icons::inked(c, t, cy - s * 0.5, cy + s * 0.5, s * 0.03);
}

// Draws a zigzag from top to bottom with three side cracks, all in shares of w and h so it scales
// with the icon. The side cracks start on corners of the zigzag: move such a corner and its side
// crack must follow.
void crack(Canvas& c, double w, double h, double width) {
    cairo_t* cr = c.cr();
    c.newPath();
    cairo_move_to(cr, w * 0.52, 0.04 * h);
    cairo_line_to(cr, w * 0.44, 0.3 * h);
    cairo_line_to(cr, w * 0.58, 0.45 * h);
    cairo_line_to(cr, w * 0.42, 0.66 * h);
    cairo_line_to(cr, w * 0.5, 0.96 * h);
    cairo_move_to(cr, w * 0.58, 0.45 * h);
    cairo_line_to(cr, w * 0.86, 0.38 * h);
    cairo_move_to(cr, w * 0.44, 0.3 * h);
    cairo_line_to(cr, w * 0.16, 0.24 * h);
    cairo_move_to(cr, w * 0.42, 0.66 * h);
    cairo_line_to(cr, w * 0.2, 0.78 * h);
    // The wider white goes down first, so a pale rim shows on both sides of the ink: 1.6 px each
    // for a width of 4. In the reverse order the white would cover the ink.
    c.stroke(kWhite.withAlpha(0.9), width * 1.8);
    c.stroke(kInk, width);
    c.newPath();
}

void rays(Canvas& c, int count, const Rgba& color) {
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = cx;
    for (int i = 0; i < count; ++i) {
        // A ray fills half of its share of the circle and the other half stays open: 14 rays have
        // a pitch of 25.7 degrees and are 12.9 degrees wide.
        double a0 = 2 * kPi * i / count, a1 = a0 + kPi / count;
        c.newPath();
        cairo_move_to(c.cr(), cx, cy);
        cairo_arc(c.cr(), cx, cy, r, a0, a1);
        cairo_close_path(c.cr());
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(p, 0, color.r, color.g, color.b, color.a);
        // Opacity halves by 0.6 of the radius and reaches zero at the rim, so the rays end without
        // a hard edge. With alpha 0.55 and a radius of 280 px it is 0.275 at 168 px.
        cairo_pattern_add_color_stop_rgba(p, 0.6, color.r, color.g, color.b, color.a * 0.5);
        cairo_pattern_add_color_stop_rgba(p, 1, color.r, color.g, color.b, 0);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        // The context has held its own reference since cairo_set_source, so this drops only ours;
        // without it each ray would leak a pattern.
        cairo_pattern_destroy(p);
    }
    looks::glow(c, cx, cy, r * 0.6, Rgba::hex(0xFFF6C8, 0.8));
}

void laurel(Canvas& c) {
    // Two branches curving up from the bottom centre, leaves along them.
    const double w = c.width(), h = c.height();
    const double cx = w / 2, cy = h * 0.16, rx = w * 0.38, ry = h * 0.64;
    for (int side : {-1, 1}) {
        // Gives a point on the ellipse both branches follow; y grows downwards, so 90 degrees is
        // its lowest point. The angles used, 95 to 192, have a negative cosine, so side = 1 draws
        // the left branch and -1 the right one.
        auto at = [&](double deg) {
            const double t = deg * kPi / 180;
            return Canvas::Pt{cx + side * rx * std::cos(t), cy + ry * std::sin(t)};
        };
        c.newPath();
        Canvas::Pt p0 = at(95);
        cairo_move_to(c.cr(), p0.x, p0.y);
        for (double d = 95; d <= 190; d += 5) {
            Canvas::Pt p = at(d);
            cairo_line_to(c.cr(), p.x, p.y);
        }
        c.stroke(kInk, 9);
        c.stroke(Rgba::hex(0x6A8A2A), 5);
        c.newPath();
        for (int i = 0; i < 8; ++i) {
            const double d = 102 + i * 12;
            Canvas::Pt p = at(d);
            // Along the branch, tipped outwards, alternating sides.
            const double t = d * kPi / 180;
            // The direction in which the branch grows: the derivative of at() by its angle, with
            // the y part first as atan2 wants it. A change to at() must be repeated here.
            const double tangent = std::atan2(ry * std::cos(t), -side * rx * std::sin(t));
            // Even leaves turn 0.55 radians, about 31.5 degrees, to one side of the branch and odd
            // ones to the other. The sum is in radians; the next line converts it to degrees.
            const double out = (i % 2 ? 1 : -1) * 0.55;
            const double angle = (tangent + out) * 180 / kPi + (side < 0 ? 180 : 0);
            icons::leaf(c, p.x, p.y, h * 0.3 - i * 3, angle, looks::kGreen);
        }
        Canvas::Pt tip = at(192);
        icons::leaf(c, tip.x, tip.y - 8, h * 0.26, side < 0 ? -100 : -80, looks::kGreen);
    }
    c.newPath();
    c.ellipse(cx, cy + ry - 4, 16, 12);
    icons::inked(c, looks::kRed, cy + ry - 16, cy + ry + 8, 2.5);
}

void sparkles(Canvas& c) {
    const double w = c.width(), h = c.height();
    struct S {
        double x, y, r;
    };
    // x and y are shares of the width and height, while r is a share of the width in both
    // directions, which keeps the stars even. The largest, 0.1, has 42 px points on the 420 px
    // frame.
    for (S s : {S{0.2, 0.25, 0.09}, S{0.8, 0.2, 0.07}, S{0.12, 0.7, 0.06}, S{0.85, 0.72, 0.1},
                S{0.5, 0.08, 0.05}, S{0.62, 0.9, 0.06}, S{0.35, 0.88, 0.04}}) {
        looks::glow(c, s.x * w, s.y * h, s.r * w * 1.6, Rgba::hex(0xFFF2B0, 0.6));
        c.newPath();
        c.star(s.x * w, s.y * h, s.r * w, s.r * w * 0.2, 4, -90);
        c.fill(kWhite);
        c.newPath();
    }
}

}  // namespace

// Registers each frame by name, atlas, size and painter. Apart from the combo number the painters
// capture nothing, so the shared helpers read their size from the canvas handed to them; that is
// how topBoard serves two widths.
void addPlayFrames(FrameCatalog& catalog) {
    catalog.addFrame("bg_bottom.png", kAtlasPlay, 1080, 210, [](Canvas& c) { bottomBar(c, true); });
    catalog.addFrame("bg_bottom_puzzles.png", kAtlasPlay, 1080, 150, [](Canvas& c) {
        bottomBar(c, false);
        for (int i = 0; i < 5; ++i) {
            double x = 140 + i * 200;
            c.newPath();
            c.star(x, 88, 16, 7, 4, -90);
            c.fill(looks::kWood.light.lighter(0.3).withAlpha(0.6));
        }
    });
    catalog.addFrame("bg_bottom_endless.png", kAtlasPlay, 1080, 150, [](Canvas& c) {
        bottomBar(c, false);
        // The plaque the endless clock sits on, centred at 0.48 of the height.
        const double w = 380, h = 84, x = (c.width() - w) / 2, cy = c.height() * 0.52;
        // 0.52 from the top is 0.48 from the bottom: y = 78 on this 150 px bar, so the plate
        // covers 36 to 120. The stopwatch is centred 20 px left of the plate's edge, at x = 330,
        // and overlaps its end.
        looks::plate(c, x, cy - h / 2, w, h, 30, looks::kDarkWood);
        icons::stopwatch(c, x - 20, cy, 64, looks::kGold);
    });

    catalog.addFrame("sp_leaf.png", kAtlasPlay, 640, 64, [](Canvas& c) {
        // A vine along the playfield's foot: it hangs over the frame, not over the stones.
        c.newPath();
        cairo_move_to(c.cr(), 16, 34);
        cairo_curve_to(c.cr(), 180, 20, 460, 52, 624, 30);
        c.stroke(kInk, 11);
        c.stroke(Rgba::hex(0x6A8A2A), 6);
        c.newPath();
        for (int i = 0; i < 10; ++i) {
            double x = 36 + i * 63, y = 34 + 6 * std::sin(i * 1.3);
            icons::leaf(c, x, y + (i % 2 ? 10 : -4), 50, i % 2 ? 160 : 20, looks::kGreen);
        }
        for (double x : {210.0, 430.0}) {
            c.newPath();
            for (int p = 0; p < 5; ++p) {
                double a = p * 2 * kPi / 5;
                // Five petals of radius 9 stand 72 degrees apart, 10 px from the centre.
                // Neighbours are under 12 px apart, so they overlap into one flower, inked as a
                // single path.
                c.ellipse(x + 10 * std::cos(a), 34 + 10 * std::sin(a), 9, 9);
            }
            icons::inked(c, looks::kPink, 16, 52, 2.5);
            c.newPath();
            c.circle(x, 34, 6);
            c.fill(looks::kGold.mid);
            c.stroke(kInk, 2);
            c.newPath();
        }
    });

    catalog.addFrame("sp_board_top.png", kAtlasPlay, 270, 96, [](Canvas& c) { topBoard(c); });
    catalog.addFrame("sp_board_top_short.png", kAtlasPlay, 200, 96, [](Canvas& c) { topBoard(c); });
    catalog.addFrame("sp_life.png", kAtlasPlay, 104, 96,
                     [](Canvas& c) { icons::heart(c, 52, 48, 94, looks::kRed); });
    catalog.addFrame("sp_gem.png", kAtlasPlay, 104, 96,
                     [](Canvas& c) { icons::jewel(c, 52, 46, 96, looks::kTeal); });
    catalog.addFrame("btn_pause.png", kAtlasPlay, 116, 116, [](Canvas& c) {
        looks::disc(c, 58, 58, 56, looks::kOrange);
        icons::pause(c, 58, 54, 52, Tone::of(0xFFFFFF, 0xFFF0D0, 0xC8A070));
    });

    catalog.addFrame("sp_bg_timer_loading.png", kAtlasPlay, 600, 76,
                     [](Canvas& c) { timerFrame(c, false); });
    // Shorter in battle: the opponent's panel shares the top of the screen with it.
    catalog.addFrame("sp_bg_timer_loading_battle.png", kAtlasPlay, 420, 76,
                     [](Canvas& c) { timerFrame(c, true); });
    // The frame's 10 px inset turns 600 x 76 into a channel of 580 x 56, and this fill leaves 2 px
    // free all round when centred in it. The battle pair keeps the same margin: 420 becomes 400,
    // against 396.
    catalog.addFrame("sp_timer_loading.png", kAtlasPlay, 576, 52,
                     [](Canvas& c) { timerFill(c, false); });
    catalog.addFrame("sp_timer_loading_battle.png", kAtlasPlay, 396, 52,
                     [](Canvas& c) { timerFill(c, true); });
    catalog.addFrame("sp_timer.png", kAtlasPlay, 124, 124, [](Canvas& c) { holder(c); });
    catalog.addFrame("sp_watch.png", kAtlasPlay, 84, 84,
                     [](Canvas& c) { icons::stopwatch(c, 42, 42, 80, looks::kGold); });
    catalog.addFrame("sp_music.png", kAtlasPlay, 80, 80,
                     [](Canvas& c) { icons::note(c, 40, 40, 72, looks::kGold, false); });
    catalog.addFrame("sp_sound.png", kAtlasPlay, 80, 80, [](Canvas& c) {
        // Natural sounds: a leaf in the wind.
        icons::leaf(c, 34, 42, 58, -35, looks::kGreen);
        for (int i = 0; i < 3; ++i) {
            c.newPath();
            cairo_move_to(c.cr(), 50, 22 + i * 16);
            cairo_curve_to(c.cr(), 60, 16 + i * 16, 66, 28 + i * 16, 76, 22 + i * 16);
            c.stroke(kInk, 6);
            c.stroke(Rgba::hex(0xDFF6FF), 3);
        }
        c.newPath();
    });
    catalog.addFrame("sp_droplist.png", kAtlasPlay, 46, 40, [](Canvas& c) {
        c.newPath();
        c.polygon({{6, 8}, {40, 8}, {23, 34}});
        icons::inked(c, Tone::of(0xFFFFFF, 0xFFE9A8, 0xC89A4A), 8, 34, 3);
    });
    catalog.addFrame("sp_round_gem.png", kAtlasPlay, 270, 88, [](Canvas& c) {
        const double w = c.width(), h = c.height();
        c.newPath();
        c.roundedRect(2, 2, w - 4, h - 4, (h - 4) / 2);
        c.fill(kInk);
        c.newPath();
        c.roundedRect(6, 6, w - 12, h - 12, (h - 12) / 2);
        c.fillVertical(Rgba::hex(0x6A3A1C), Rgba::hex(0x3A1A0A), 6, h - 6);
        c.stroke(looks::kGold.mid, 3);
        c.newPath();
    });
    catalog.addFrame("sp_avatar.png", kAtlasPlay, 140, 140, [](Canvas& c) {
        c.newPath();
        c.roundedRect(2, 2, 136, 136, 26);
        c.fill(kInk);
        c.newPath();
        c.roundedRect(6, 6, 128, 128, 22);
        c.fillVertical(looks::kGold.light, looks::kGold.dark, 6, 134);
        // A window: the picture of the player sits behind the frame, and until it has come
        // the picture's own stand-in shows through.
        c.newPath();
        c.roundedRect(13, 13, 114, 114, 16);
        // This has to stay the last step, since anything painted over the window later would close
        // it. It leaves a 7 px gold band around a centred opening of 114 x 114 px.
        c.erase();
    });
    catalog.addFrame("sp_popup_info.png", kAtlasPlay, 250, 150,
                     [](Canvas& c) { looks::paper(c, 2, 2, c.width() - 4, c.height() - 4, 26); });

    // Target icons, shown in the round holder.
    catalog.addFrame("sp_score_puzzle.png", kAtlasPlay, 88, 88, [](Canvas& c) {
        looks::disc(c, 44, 44, 40, looks::kGold);
        icons::star(c, 44, 41, 50, Tone::of(0xFFFFFF, 0xFFF4C0, 0xD0A040));
    });
    catalog.addFrame("sp_combo.png", kAtlasPlay, 100, 100,
                     [](Canvas& c) { burst(c, 50, 50, 90, looks::kGold); });
    catalog.addFrame("sp_use.png", kAtlasPlay, 100, 100, [](Canvas& c) {
        // Two arrows chasing round: stones used up in combinations.
        for (int i = 0; i < 2; ++i) {
            c.newPath();
            // Each arc is half a circle less 0.6 radians, which leaves a gap of about 34 degrees
            // between the two arcs for the arrowheads.
            double a0 = i * kPi + 0.3, a1 = a0 + kPi - 0.6;
            cairo_arc(c.cr(), 50, 50, 38, a0, a1);
            c.stroke(kInk, 16);
            c.stroke(looks::kBlue.mid, 9);
            double ex = 50 + 38 * std::cos(a1), ey = 50 + 38 * std::sin(a1);
            // Angles grow clockwise on screen, so the heading at the arc's end is a1 plus a
            // quarter turn. The first arc ends at 162.8 degrees and its arrow heads to 252.8,
            // nearly straight up.
            icons::arrow(c, ex, ey, 34, (a1 + kPi / 2) * 180 / kPi, looks::kBlue);
        }
    });
    catalog.addFrame("sp_broken.png", kAtlasPlay, 100, 100,
                     [](Canvas& c) { crack(c, 100, 100, 4); });
    catalog.addFrame("sp_broken_stone.png", kAtlasPlay, 96, 96, [](Canvas& c) {
        // paintStone needs a kStoneSize canvas, so the stone is painted apart at 120 px and scaled
        // by 0.8 to fill the 96 px frame. The crack follows, to lie on top.
        Canvas stone(kStoneSize, kStoneSize);
        paintStone(stone, 1);
        c.paintCanvasScaled(stone, 48, 48, 0.8);
        crack(c, 96, 96, 3.5);
    });
    catalog.addFrame("sp_turn.png", kAtlasPlay, 96, 96, [](Canvas& c) {
        // A pair of stones with a count-down tick: moves left.
        c.newPath();
        cairo_arc(c.cr(), 48, 50, 34, -kPi * 0.9, kPi * 0.55);
        c.stroke(kInk, 16);
        c.stroke(looks::kGreen.mid, 9);
        // The arc ends at 99 degrees and the arrow turns a quarter further, to 189, so it points
        // left. The 0.55 here must change together with the arc's.
        icons::arrow(c, 48 + 34 * std::cos(kPi * 0.55), 50 + 34 * std::sin(kPi * 0.55), 34,
                     (kPi * 0.55 + kPi / 2) * 180 / kPi, looks::kGreen);
        c.newPath();
        c.circle(48, 50, 14);
        icons::inked(c, looks::kStone, 36, 64, 2.5);
    });
    catalog.addFrame("sp_finish.png", kAtlasPlay, 96, 96, [](Canvas& c) {
        looks::disc(c, 48, 48, 44, looks::kGreen);
        icons::tick(c, 48, 46, 60, Tone::of(0xFFFFFF, 0xF0FFE0, 0xA0C080));
    });
    for (int n = 1; n <= 12; ++n) {
        // n is captured by value because it changes with each pass and is gone after the loop; a
        // reference would dangle in a painter run later.
        catalog.addFrame(
            "lb_combo" + std::to_string(n) + ".png", kAtlasPlay, 90, 72,
            [n](Canvas& c) { c.text(std::to_string(n), looks::title(58), 45, 34, 86, 66); });
    }

    // Effects.
    catalog.addFrame("fireball_med.png", kAtlasPlay, 72, 72, [](Canvas& c) {
        looks::glow(c, 36, 36, 36, Rgba::hex(0xFF8A1E, 0.9));
        looks::glow(c, 36, 36, 20, Rgba::hex(0xFFE080, 1.0));
        looks::glow(c, 36, 36, 9, Rgba::hex(0xFFFFFF, 1.0));
    });
    catalog.addFrame("halo_large.png", kAtlasPlay, 260, 260, [](Canvas& c) {
        c.newPath();
        c.circle(130, 130, 110);
        c.stroke(Rgba::hex(0xFFE89A, 0.5), 26);
        c.stroke(Rgba::hex(0xFFFFFF, 0.8), 8);
        c.newPath();
        // Softens the ring painted so far; the glow that follows is not blurred. The ring's outer
        // edge is at 110 + 13 = 123 px of the 130 available, leaving 7 px for the softening.
        c.blur(10);
        looks::glow(c, 130, 130, 120, Rgba::hex(0xFFF4C0, 0.35));
    });
    catalog.addFrame("sp_new_highscore.png", kAtlasPlay, 300, 140, [](Canvas& c) {
        c.newPath();
        c.star(150, 70, 134, 112, 24, -90);
        cairo_save(c.cr());
        // Squeezes the star around its centre (150, 70): the 138 px tips keep their reach sideways
        // but go only 66 px up and down, inside the 140 px frame.
        cairo_translate(c.cr(), 150, 70);
        cairo_scale(c.cr(), 1, 0.48);
        cairo_translate(c.cr(), -150, -70);
        c.newPath();
        c.star(150, 70, 138, 116, 24, -90);
        // Cairo keeps the path outside the saved state, so the squeezed star survives the restore.
        // Inking it only now gives an even 3 px outline; under the scale it would be thinner at
        // the top and bottom.
        cairo_restore(c.cr());
        icons::inked(c, looks::kRed, 2, 138, 3);
        c.text("NEW\nBEST!", looks::title(40), 150, 68, 230, 110);
    });

    // Pause and result screens. The glow, sparkles and laurel of a won round are shared with
    // the battle result and live in the world atlas.
    catalog.addFrame("sp_score.png", kAtlasPlay, 380, 110, [](Canvas& c) {
        const double w = c.width(), h = c.height();
        c.newPath();
        c.roundedRect(2, 2, w - 4, h - 4, 30);
        c.fill(kInk);
        c.newPath();
        c.roundedRect(6, 6, w - 12, h - 12, 26);
        c.fillVertical(Rgba::hex(0x2A140A), Rgba::hex(0x4E2A14), 6, h - 6);
        c.stroke(looks::kGold.dark, 2);
        c.newPath();
    });
    catalog.addFrame("sp_glow.png", kAtlasWorld, 560, 560,
                     [](Canvas& c) { rays(c, 14, Rgba::hex(0xFFE27A, 0.55)); });
    catalog.addFrame("sp_bling.png", kAtlasWorld, 420, 420, [](Canvas& c) { sparkles(c); });
    catalog.addFrame("sp_leaf_complete.png", kAtlasWorld, 560, 220, [](Canvas& c) { laurel(c); });
    catalog.addFrame("sp_complete_number.png", kAtlasWorld, 440, 290, [](Canvas& c) {
        // A shield-shaped plaque: the title on its upper part, the level number below.
        cairo_t* cr = c.cr();
        c.newPath();
        cairo_move_to(cr, 20, 30);
        cairo_line_to(cr, 420, 30);
        cairo_line_to(cr, 420, 150);
        // The two curves mirror each other about x = 220, as the control points 300 and 140 show.
        // A change to one side must be made on the other, and in the inner line, which runs 20 px
        // inside.
        cairo_curve_to(cr, 420, 230, 300, 270, 220, 286);
        cairo_curve_to(cr, 140, 270, 20, 230, 20, 150);
        cairo_close_path(cr);
        icons::inked(c, looks::kPurple, 30, 286, 5);
        c.newPath();
        cairo_move_to(cr, 40, 50);
        cairo_line_to(cr, 400, 50);
        cairo_line_to(cr, 400, 150);
        cairo_curve_to(cr, 400, 220, 290, 252, 220, 266);
        cairo_curve_to(cr, 150, 252, 40, 220, 40, 150);
        cairo_close_path(cr);
        c.stroke(looks::kGold.light, 4);
        // The level number stands at 0.31 of the height, from the bottom.
        c.newPath();
        // Turns a height measured from the bottom into y from the top: 290 * 0.69 = 200.1. The
        // circle then spans 150 to 250, above the plaque's tip at 286.
        c.circle(220, 290 * (1 - 0.31), 50);
        c.fill(Rgba::hex(0x2A0E44, 0.6));
        c.stroke(looks::kGold.mid, 4);
        c.newPath();
    });
}

}  // namespace content
