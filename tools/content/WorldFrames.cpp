// The world atlas: the campaign map, the puzzles screen, the battle lobby with its results,
// history and rules, the rankings, and the friends dialogs.

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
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
using looks::captionButton;
using looks::kSnow;

// Sets an icon on a disc that fills a square canvas. For 150 points r is 75: the disc has radius
// 73 and the icon gets size 75, centred at (75, 72), slightly above the middle.
void roundButton(Canvas& c, const Tone& t,
                 const std::function<void(Canvas&, double, double, double)>& icon) {
    const double r = c.width() / 2.0;
    looks::disc(c, r, r, r - 2, t);
    icon(c, r, r - 3, r);
}

// A dark inset panel: lists and the puzzle board's backing.
void inset(Canvas& c, double radius, double alpha) {
    // The edge is 4 wide and centred on a path 2 points in, so its outer side just touches the
    // canvas border. `alpha` thins the fill and the edge alike.
    const double w = c.width(), h = c.height();
    c.newPath();
    c.roundedRect(2, 2, w - 4, h - 4, radius);
    c.fill(Rgba::hex(0x2A140A, alpha));
    c.stroke(Rgba::hex(0x8A5A32, alpha), 4);
    c.newPath();
}

// The grid of a puzzle preview: six columns of stones 0.8 of their size with 5 points
// between columns, nine rows without gaps.
void puzzleGrid(Canvas& c) {
    // The frame size given for sp_puzzle_grid.png is written out by hand and fits a cell of 96: 6
    // * 96 + 5 * 5 = 601 wide and 9 * 96 = 864 high. Changing kStoneSize or the 0.8 means changing
    // that size too.
    const double s = kStoneSize * 0.8;
    for (int r = 0; r < 9; ++r)
        for (int col = 0; col < 6; ++col) {
            // Row 0 is at the bottom: y grows downwards, so r = 0 gives 8 * s and r = 8 gives 0.
            const double x = col * (s + 5), y = (8 - r) * s;
            c.newPath();
            // Three points are left free on each side of a cell, so tiles stand 6 apart vertically
            // and 11 horizontally, where the column gap adds its 5.
            c.roundedRect(x + 3, y + 3, s - 6, s - 6, 12);
            c.fill((r + col) % 2 ? Rgba::hex(0x25414F) : Rgba::hex(0x20394A));
            c.stroke(Rgba::hex(0x3C6474, 0.6), 1.5);
        }
    c.newPath();
}

// Paints the small board in either state with the same geometry, so that swapping the two pictures
// moves nothing. The glow comes first: the board covers its middle and leaves it to show in the
// 8-point margin.
void puzzleMini(Canvas& c, bool selected) {
    const double w = c.width(), h = c.height();
    if (selected) looks::glow(c, w / 2, h / 2, w * 0.6, Rgba::hex(0xFFE27A, 0.6));
    c.newPath();
    c.roundedRect(8, 8, w - 16, h - 16, 30);
    c.fill(kInk);
    c.newPath();
    // Lies 5 points inside the ink shape on every side, which leaves that ink visible as a dark
    // rim.
    c.roundedRect(13, 13, w - 26, h - 26, 26);
    const Tone t = selected ? looks::kGold : looks::kWood;
    c.fillVertical(t.light, t.dark, 13, h - 13);
    c.newPath();
}

}  // namespace

// Registers each picture with its file name, atlas, size and a painter that draws it in the
// frame's own coordinates, from the top left. Painters made in loops capture their values by copy,
// so they depend neither on the loop variables nor on the local tables, whenever they are run.
void addWorldFrames(FrameCatalog& catalog) {
    using Icon = std::function<void(Canvas&, double, double, double)>;
    // Battle lobby.
    catalog.addFrame("sp_life_battle.png", kAtlasWorld, 104, 96, [](Canvas& c) {
        // A shield with crossed swords: one battle turn.
        cairo_t* cr = c.cr();
        // The shield is symmetric about x = 52, half the frame's width: straight sides down to 48,
        // then two curves that meet in the point at (52, 92). The 14 and 92 passed to inked are
        // its top and bottom, and must follow if the outline changes.
        c.newPath();
        cairo_move_to(cr, 14, 14);
        cairo_line_to(cr, 90, 14);
        cairo_line_to(cr, 90, 48);
        cairo_curve_to(cr, 90, 74, 66, 86, 52, 92);
        cairo_curve_to(cr, 38, 86, 14, 74, 14, 48);
        cairo_close_path(cr);
        icons::inked(c, looks::kRed, 14, 92, 4);
        icons::glyph(c, "\u2694", 52, 48, 60, looks::kSilver);
    });
    const char* medalNames[] = {"sp_gem1.png", "sp_gem2.png", "sp_gem3.png"};
    // Runs parallel to medalNames: the index joins name, metal and number, so sp_gem1.png is the
    // gold medal marked "1". Reorder both arrays together.
    const Tone medalTones[] = {looks::kGold, looks::kSilver, looks::kBronze};
    for (int i = 0; i < 3; ++i) {
        Tone t = medalTones[i];
        std::string label = std::to_string(i + 1);
        catalog.addFrame(medalNames[i], kAtlasWorld, 110, 130,
                         [t, label](Canvas& c) { icons::medal(c, 55, 67, 116, t, label); });
    }
    catalog.addFrame("btn_back.png", kAtlasWorld, 116, 116, [](Canvas& c) {
        looks::disc(c, 58, 58, 56, looks::kOrange);
        // Angle 0 points right and 180 left, as the arrow buttons further down also use it.
        icons::arrow(c, 58, 54, 64, 180, kSnow);
    });
    // The icons receive a centre and a size, and scale their shapes by that size, though line
    // widths stay fixed. roundButton supplies the values, here a size of 75.
    const struct {
        const char* name;
        Tone tone;
        Icon icon;
    } lobby[] = {
        {"sp_ranking_pvp.png", looks::kPurple,
         [](Canvas& c, double x, double y, double s) {
             icons::trophy(c, x, y, s * 0.85, looks::kGold);
         }},
        {"sp_rule.png", looks::kTeal,
         [](Canvas& c, double x, double y, double s) {
             // A rolled scroll.
             c.newPath();
             // At size 75 the sheet is 51 by 60 points.
             c.roundedRect(x - s * 0.34, y - s * 0.4, s * 0.68, s * 0.8, s * 0.06);
             icons::inked(c, looks::kParchment, y - s * 0.4, y + s * 0.4, 3);
             // Offsets from the centre in parts of s, 0.15 apart. The last line, at 0.25, stays
             // clear of the lower roller, which begins at 0.35.
             for (double k : {-0.2, -0.05, 0.1, 0.25}) {
                 c.newPath();
                 cairo_move_to(c.cr(), x - s * 0.2, y + k * s);
                 cairo_line_to(c.cr(), x + s * 0.2, y + k * s);
                 c.stroke(looks::kInkSoft.withAlpha(0.6), 4);
             }
             // The rollers come after the sheet because they must hide its ends: the sheet stops
             // at 0.4 of s, while a roller covers 0.35 to 0.49. They also stick out 0.08 of s on
             // either side.
             for (double k : {-0.42, 0.42}) {
                 c.newPath();
                 c.roundedRect(x - s * 0.42, y + k * s - s * 0.07, s * 0.84, s * 0.14, s * 0.07);
                 icons::inked(c, looks::kWood, y + k * s - s * 0.07, y + k * s + s * 0.07, 3);
             }
         }},
        {"sp_history.png", looks::kBlue,
         [](Canvas& c, double x, double y, double s) {
             c.newPath();
             c.circle(x, y, s * 0.38);
             icons::inked(c, kSnow, y - s * 0.38, y + s * 0.38, 3);
             // Drops the circle, which the stroke for the hands would otherwise outline again.
             c.newPath();
             cairo_move_to(c.cr(), x, y);
             cairo_line_to(c.cr(), x, y - s * 0.26);
             // A second move starts a separate line from the centre, so one stroke draws both
             // hands. The longer points to twelve and the shorter to about four.
             cairo_move_to(c.cr(), x, y);
             cairo_line_to(c.cr(), x + s * 0.2, y + s * 0.1);
             c.stroke(kInk, 7);
             c.newPath();
         }},
    };
    for (const auto& b : lobby) {
        Tone tone = b.tone;
        Icon icon = b.icon;
        catalog.addFrame(b.name, kAtlasWorld, 150, 150,
                         [tone, icon](Canvas& c) { roundButton(c, tone, icon); });
    }
    // The battle lists' rows write in dark brown: a pale, slightly sunken board under them.
    catalog.addFrame("sp_board_battle.png", kAtlasWorld, 240, 240, [](Canvas& c) {
        const double w = c.width(), h = c.height();
        c.newPath();
        c.roundedRect(2, 2, w - 4, h - 4, 40);
        // The shading ends at y = 40, so the darker tint forms a band along the top, like a shadow
        // cast by the rim, and the rest keeps the paler colour.
        c.fillVertical(Rgba::hex(0xE9D3A8), Rgba::hex(0xF4E4C4), 2, 40);
        c.stroke(Rgba::hex(0xB08250), 4);
        c.newPath();
        // Inset by 6 more points with a radius 6 smaller (34 against 40), which keeps the
        // highlight's corners parallel to the outer edge.
        c.roundedRect(8, 8, w - 16, h - 16, 34);
        c.stroke(Rgba::hex(0xFFF6E2, 0.8), 2);
        c.newPath();
    });
    catalog.addFrame("btn_challenge.png", kAtlasWorld, 250, 96,
                     [](Canvas& c) { captionButton(c, "FIGHT!", looks::kRed, 46); });

    // Battle result.
    catalog.addFrame("sp_win_battle.png", kAtlasWorld, 300, 300, [](Canvas& c) {
        looks::glow(c, 150, 150, 150, Rgba::hex(0xFFE27A, 0.5));
        icons::trophy(c, 150, 150, 270, looks::kGold);
    });
    // Counted from the bottom, 0.65 of 240 is 156, which is 84 from the top. The ribbon spans 20
    // to 150, so its centre is at 85.
    catalog.addFrame("sp_title_complete.png", kAtlasWorld, 720, 240, [](Canvas& c) {
        // Its words ("sp_complete.png") sit at 0.65 of its height: the band is centred there.
        looks::ribbon(c, 4, 20, 712, 130, looks::kPurple);
        // Spaced evenly about 360, the middle of the frame. Both sizes begin at the same height,
        // 186 - 30 = 196 - 40 = 156, just below the ribbon, so the bigger middle star hangs lower.
        for (double x : {250.0, 360.0, 470.0})
            icons::star(c, x, x == 360 ? 196 : 186, x == 360 ? 80 : 60, looks::kGold);
    });
    catalog.addFrame("sp_banron.png", kAtlasWorld, 700, 150,
                     [](Canvas& c) { looks::ribbon(c, 4, 8, c.width() - 8, 104, looks::kBlue); });
    catalog.addFrame("sp_num_ranking.png", kAtlasWorld, 76, 76, [](Canvas& c) {
        c.newPath();
        // Twelve points with radii as close as 33 and 28 give a notched badge rather than a
        // pointed star, with a broad middle.
        c.star(38, 38, 33, 28, 12, -90);
        icons::inked(c, looks::kGold, 2, 74, 3);
    });
    // Each row yields two frames, stem plus "_on.png" and stem plus "_off.png", with the same
    // layout in both.
    const struct {
        const char* stem;
        const char* text;
        Icon picture;
    } rankTabs[] = {
        {"btn_single", "SINGLE",
         [](Canvas& c, double x, double y, double s) {
             // The stone is painted on a canvas of its own at full size and then shrunk into
             // place. In an 80-point tab s is 64, so the scale is 64 / 110, about 0.58.
             Canvas a(kStoneSize, kStoneSize);
             paintStone(a, 3);
             c.paintCanvasScaled(a, x, y, s / 110);
         }},
        {"btn_battle", "BATTLE",
         [](Canvas& c, double x, double y, double s) {
             icons::glyph(c, "\u2694", x, y, s, looks::kSilver);
         }},
        // The rankings' third tab lists the endless mode's best, whatever its picture's name.
        {"btn_puzzle", "ENDLESS",
         [](Canvas& c, double x, double y, double s) {
             icons::glyph(c, "\u221E", x, y, s, looks::kGold);
         }},
    };
    for (const auto& t : rankTabs) {
        for (bool on : {true, false}) {
            std::string text = t.text;
            Icon picture = t.picture;
            catalog.addFrame(
                std::string(t.stem) + (on ? "_on.png" : "_off.png"), kAtlasWorld, 240, 80,
                [text, picture, on](Canvas& c) {
                    const double h = c.height();
                    // The picture takes a square as wide as the tab is high, and the text gets the
                    // rest. For 240 by 80 the picture is centred at (40, 40) with size 64, and the
                    // text at x = 160 with a width limit of 154.
                    picture(c, h * 0.5, h * 0.5, h * 0.8);
                    Canvas::TextStyle st = on ? looks::caption(h * 0.46) : looks::ink(h * 0.46);
                    c.text(text, st, (h + c.width()) / 2.0, h * 0.5, c.width() - h - 6, h * 0.6);
                    // Comes last because it works on what is already on the canvas, so that
                    // picture and text fade together.
                    if (!on) c.desaturate(0.5, 0.1);
                });
        }
    }

    // Achievement icons, one per kind of feat the achievements count (the model names them).
    // The world atlas is full; the first has room.
    const struct {
        const char* name;
        Tone tone;
        Icon icon;
    } feats[] = {
        {"achieve_ladder.png", looks::kGold,
         [](Canvas& c, double x, double y, double s) {
             icons::crown(c, x, y, s * 0.9, looks::kGold);
         }},
        {"achieve_combo.png", looks::kOrange,
         [](Canvas& c, double x, double y, double s) {
             c.newPath();
             // With s = 96 the inner radius is about 31, so the text box below, about 58 by 38,
             // sits mainly on the solid middle of the burst.
             c.star(x, y, s * 0.46, s * 0.32, 12, -90, 0.1);
             icons::inked(c, looks::kGold, y - s * 0.46, y + s * 0.46, 3);
             c.text("x5", looks::title(s * 0.34), x, y, s * 0.6, s * 0.4);
         }},
        {"achieve_score.png", looks::kBlue,
         [](Canvas& c, double x, double y, double s) {
             icons::star(c, x, y, s * 0.9, looks::kGold);
         }},
        {"achieve_shape.png", looks::kPurple,
         [](Canvas& c, double x, double y, double s) {
             // Three tiles in a row and one above the middle. The columns are shifted by half a
             // tile to centre the middle one on x; the rows are not, because the two of them meet
             // at y. Tiles are 0.24 of s on a step of 0.26, which leaves a thin gap.
             for (auto [dx, dy] : {std::pair{-1, 0}, {0, 0}, {1, 0}, {0, -1}}) {
                 c.newPath();
                 c.roundedRect(x + (dx - 0.5) * s * 0.26, y + (dy - 0.0) * s * 0.26, s * 0.24,
                               s * 0.24, 5);
                 icons::inked(c, looks::kTeal, y + dy * s * 0.26, y + (dy + 1) * s * 0.26, 2.5);
             }
         }},
        {"achieve_puzzle.png", looks::kGreen,
         [](Canvas& c, double x, double y, double s) {
             for (int r = 0; r < 2; ++r)
                 for (int q = 0; q < 2; ++q) {
                     c.newPath();
                     c.roundedRect(x + (q - 1) * s * 0.3 + 2, y + (r - 1) * s * 0.3 + 2, s * 0.28,
                                   s * 0.28, 6);
                     // Equal colours lie on the diagonals: blue where r + q is 0 or 2, gold where
                     // it is 1.
                     icons::inked(c, (r + q) % 2 ? looks::kGold : looks::kBlue,
                                  y + (r - 1) * s * 0.3, y + r * s * 0.3, 2.5);
                 }
         }},
        {"achieve_campaign.png", looks::kRed,
         [](Canvas& c, double x, double y, double s) {
             icons::mapPin(c, x, y, s * 0.85, looks::kRed);
         }},
        {"achieve_battle.png", looks::kPurple,
         [](Canvas& c, double x, double y, double s) {
             icons::glyph(c, "\u2694", x, y, s * 0.8, looks::kSilver);
         }},
    };
    for (const auto& f : feats) {
        Tone tone = f.tone;
        Icon icon = f.icon;
        // These go into the start atlas, unlike the rest here. The icon has size 96 on a disc of
        // radius 76, and its centre is 4 points above the disc's.
        catalog.addFrame(f.name, kAtlasStart, 160, 160, [tone, icon](Canvas& c) {
            looks::disc(c, 80, 80, 76, tone);
            icon(c, 80, 76, 96);
        });
    }

    // Friends and login.
    catalog.addFrame("facebook-login-blue.png", kAtlasWorld, 460, 110, [](Canvas& c) {
        looks::plate(c, 2, 2, 456, 106, 38, Tone::of(0x9AB8F0, 0x4A6AC8, 0x1E3478));
        icons::person(c, 62, 50, 64, kSnow);
        // Centred at 270 with a limit of 300, the words stay between 120 and 420, to the right of
        // the figure around x = 62.
        c.text("LOG IN", looks::caption(46), 270, 48, 300, 60);
    });
    // The same plate shape and size as the login button, left without words or icon.
    catalog.addFrame("btn_green.png", kAtlasWorld, 460, 110,
                     [](Canvas& c) { looks::plate(c, 2, 2, 456, 106, 38, looks::kGreen); });

    // Campaign map.
    catalog.addFrame("sp_papermap.png", kAtlasWorld, 240, 240,
                     [](Canvas& c) { looks::paper(c, 0, 0, c.width(), c.height(), 40); });
    catalog.addFrame("sp_pop_friend.png", kAtlasWorld, 240, 130, [](Canvas& c) {
        c.newPath();
        c.roundedRect(4, 4, 232, 100, 40);
        // The tail starts at 102, 2 points above the body's lower edge at 104, so the two shapes
        // join without a gap and are filled as one.
        c.polygon({{100, 102}, {140, 102}, {120, 126}});
        c.fill(kInk);
        c.newPath();
        c.roundedRect(9, 9, 222, 90, 36);
        c.polygon({{106, 96}, {134, 96}, {120, 116}});
        // The inner bubble leaves 5 points of ink around the body. One gradient from 9 to 116
        // covers body and tail, so no change of shade shows where they meet.
        c.fillVertical(Rgba::hex(0xFFFFFF), Rgba::hex(0xEDE0C8), 9, 116);
        c.newPath();
    });
    catalog.addFrame("sp_checkin.png", kAtlasWorld, 96, 120,
                     [](Canvas& c) { icons::mapPin(c, 48, 58, 110, looks::kRed); });
    catalog.addFrame("btn_level_normal.png", kAtlasWorld, 120, 120, [](Canvas& c) {
        looks::disc(c, 60, 60, 56, looks::kOrange);
        icons::star(c, 60, 56, 50, Tone::of(0xFFFFFF, 0xFFF0C0, 0xD0A040));
    });
    // Keeps the disc of the normal level button, so that a level changes state without shifting;
    // the grey tone and the padlock mark it as closed.
    catalog.addFrame("btn_level_disable.png", kAtlasWorld, 120, 120, [](Canvas& c) {
        looks::disc(c, 60, 60, 56, looks::kStone);
        icons::padlock(c, 60, 58, 64, looks::kStone);
    });
    catalog.addFrame("sp_dot.png", kAtlasWorld, 32, 32, [](Canvas& c) {
        c.newPath();
        c.circle(16, 16, 12);
        icons::inked(c, looks::kParchment, 4, 28, 2.5);
    });
    catalog.addFrame("sp_lock.png", kAtlasWorld, 120, 120,
                     [](Canvas& c) { icons::padlock(c, 60, 62, 110, looks::kGold); });

    // Puzzles.
    catalog.addFrame("sp_puzzle_board.png", kAtlasWorld, 700, 900,
                     [](Canvas& c) { looks::board(c, 0, 0, c.width(), c.height(), 56); });
    catalog.addFrame("sp_puzzle_board_bg.png", kAtlasWorld, 180, 180,
                     [](Canvas& c) { inset(c, 30, 0.8); });
    catalog.addFrame("sp_puzzle_board_blur.png", kAtlasWorld, 180, 180, [](Canvas& c) {
        c.newPath();
        // The same outline as inset draws at this size, but without an edge. At 0.62 opacity, what
        // lies beneath still shows through.
        c.roundedRect(2, 2, 176, 176, 30);
        c.fill(Rgba::hex(0x1A1030, 0.62));
        c.newPath();
    });
    catalog.addFrame("sp_puzzle_grid.png", kAtlasWorld, 601, 864, [](Canvas& c) { puzzleGrid(c); });
    catalog.addFrame("sp_puzzle_board_mini.png", kAtlasWorld, 280, 380,
                     [](Canvas& c) { puzzleMini(c, false); });
    catalog.addFrame("sp_puzzle_board_mini_selected.png", kAtlasWorld, 280, 380,
                     [](Canvas& c) { puzzleMini(c, true); });
    for (bool left : {true, false}) {
        catalog.addFrame(left ? "btn_arrow_left.png" : "btn_arrow_right.png", kAtlasWorld, 110, 140,
                         [left](Canvas& c) {
                             looks::plate(c, 2, 2, 106, 136, 40, looks::kOrange);
                             // The arrow's centre is 6 points above the plate's middle at 70.
                             icons::arrow(c, 55, 64, 76, left ? 180 : 0, kSnow);
                         });
    }
    catalog.addFrame("btn_share.png", kAtlasWorld, 240, 96, [](Canvas& c) {
        looks::plate(c, 2, 2, 236, 92, 34, looks::kBlue);
        // Three linked dots, the sign of sharing.
        const double x = 52, y = 42;
        c.newPath();
        cairo_move_to(c.cr(), x + 14, y - 14);
        cairo_line_to(c.cr(), x - 12, y);
        cairo_line_to(c.cr(), x + 14, y + 14);
        // Two strokes on one path: ink 8 wide, then light 4 wide, which leaves 2 points of ink on
        // either side. The order matters, as the wider stroke would hide the other.
        c.stroke(kInk, 8);
        c.stroke(kSnow.light, 4);
        // Drawn after the lines to cover their ends. The offsets repeat the corners of the path
        // above, so change both together. The right-hand dots end at x = 75, before the text's
        // box, which starts at 80.
        for (auto [dx, dy] : {std::pair{14.0, -14.0}, {-12.0, 0.0}, {14.0, 14.0}}) {
            c.newPath();
            c.circle(x + dx, y + dy, 9);
            icons::inked(c, kSnow, y + dy - 9, y + dy + 9, 2.5);
        }
        c.text("SHARE", looks::caption(38), 150, 42, 140, 50);
    });
}

}  // namespace content
