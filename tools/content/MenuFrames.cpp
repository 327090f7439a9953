// Home menu, shop, item choice, settings, help, tutorial, loading curtain and the level
// information and profile dialogs. Buttons that carry their own words are painted here with
// the caption; blank buttons get their words from the label list.

#include <cmath>
#include <functional>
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
using looks::captionButton;
using looks::kSnow;

// A round option button of the home menu: a disc with its icon.
void optionButton(Canvas& c, const Tone& t,
                  const std::function<void(Canvas&, double, double, double)>& icon) {
    // Takes the radius from the width alone, so the frame has to be square. At 140 the disc has
    // radius 68 and the icon sits at (70, 66), 4 above the middle, with size 73.5.
    const double r = c.width() / 2.0;
    looks::disc(c, r, r, r - 2, t);
    icon(c, r, r - 4, r * 1.05);
}

// The mode icons on the mode medallions: a picture above, the mode's name on a band below.
// Drawn as if on a square of side kModeIconSide centred on the medallion, but cut to the part
// that holds ink: the icon's centre is still the medallion's centre.
constexpr double kModeIconSide = 306;
// Changing these moves no ink relative to the medallion, since modeIcon derives its shift from
// them, but a smaller frame starts to cut the band.
constexpr int kModeIconW = 260, kModeIconH = 200;

void modeIcon(Canvas& c, const std::string& name,
              const std::function<void(Canvas&, double, double, double)>& picture) {
    const double v = kModeIconSide;
    cairo_save(c.cr());
    // Shifts the 306 square by 23 and 53, so that its middle (153, 153) falls on the frame's
    // middle (130, 100). The name band then spans 7.6 to 252.4 across and 136.7 to 197.9 down,
    // just inside the 260 by 200 frame. The fractions below leave little room to grow.
    cairo_translate(c.cr(), -(v - kModeIconW) / 2, -(v - kModeIconH) / 2);
    picture(c, v / 2, v * 0.42, v * 0.4);
    looks::plate(c, v * 0.1, v * 0.62, v * 0.8, v * 0.2, v * 0.07, looks::kDarkWood);
    c.text(name, looks::caption(v * 0.12), v / 2, v * 0.71, v * 0.72, v * 0.14);
    cairo_restore(c.cr());
}

// A round medallion: gold rim, coloured face, a soft light from above. It leaves a margin
// in its frame, so that neighbours on the menu's circle keep apart.
void medallion(Canvas& c, const Tone& face) {
    // At 360 the rim has radius 144, which leaves 36 pixels free on each side.
    const double m = c.width() / 2.0, r = c.width() * 0.4;
    looks::disc(c, m, m, r, looks::kGold);
    c.newPath();
    c.circle(m, m - 4, r * 0.84);
    c.fill(looks::kInk);
    c.newPath();
    c.circle(m, m - 4, r * 0.8);
    c.fillRadial(face.light, face.dark, m - r * 0.2, m - r * 0.45, r * 1.2);
    // The face's circle is still the current path here and becomes the clip, so the light cannot
    // spill onto the rim. It must be taken before newPath, and the restore lifts it again.
    cairo_save(c.cr());
    c.clipToPath();
    c.newPath();
    c.ellipse(m, m - r * 0.5, r * 0.6, r * 0.3);
    c.fillVertical(looks::kWhite.withAlpha(0.45), looks::kWhite.withAlpha(0.0), m - r * 0.8,
                   m - r * 0.2);
    cairo_restore(c.cr());
    c.newPath();
}

// The character of the home menu: a small stone keeper with a sprout on his head, holding
// a glowing stone up to the player.
void keeper(Canvas& c, bool sleepy) {
    const double W = c.width(), H = c.height();
    // The figure is drawn in a 460 by 560 space and scaled by the tighter side, so it keeps its
    // proportions in both frames: 440 by 540 gives 0.957 and 360 by 440 gives 0.783. The
    // translation centres it and puts the bottom of that space on the frame's bottom edge, so
    // spare height ends up above the head.
    const double s = std::min(W / 460.0, H / 560.0);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, W / 2 - 230 * s, H - 560 * s);
    cairo_scale(cr, s, s);
    const Tone body = Tone::of(0xD8D0C4, 0x9C9084, 0x5A5048);
    // Feet and shadow.
    c.newPath();
    c.ellipse(230, 540, 150, 18);
    c.fill(Rgba::hex(0x000000, 0.3));
    // The feet come before the body because the boulder, which reaches down to 530, has to cover
    // their upper part.
    for (double x : {165.0, 295.0}) {
        c.newPath();
        c.ellipse(x, 520, 46, 26);
        icons::inked(c, body, 494, 546, 5);
    }
    // Body: a big round boulder.
    c.newPath();
    c.ellipse(230, 380, 170, 150);
    icons::inked(c, body, 230, 530, 6);
    for (auto [x, y, r] : {std::tuple{140.0, 430.0, 12.0},
                           {320.0, 450.0, 9.0},
                           {300.0, 300.0, 7.0},
                           {150.0, 330.0, 6.0}}) {
        c.newPath();
        c.circle(x, y, r);
        c.fill(body.dark.withAlpha(0.4));
    }
    // Moss cap and sprout.
    c.newPath();
    cairo_move_to(cr, 80, 300);
    cairo_curve_to(cr, 110, 200, 350, 200, 380, 300);
    cairo_curve_to(cr, 330, 270, 130, 270, 80, 300);
    cairo_close_path(cr);
    icons::inked(c, looks::kGreen, 220, 300, 5);
    c.newPath();
    // The stem starts at 236, below the top of the moss, and is drawn over it, so that it seems to
    // grow out of the cap with no gap.
    cairo_move_to(cr, 230, 236);
    cairo_curve_to(cr, 226, 200, 240, 170, 236, 140);
    c.stroke(kInk, 12);
    c.stroke(Rgba::hex(0x6A9A2A), 7);
    icons::leaf(c, 200, 150, 90, -150, looks::kGreen);
    icons::leaf(c, 272, 140, 100, -30, looks::kGreen);
    // Face.
    for (double x : {180.0, 280.0}) {
        c.newPath();
        if (sleepy) {
            // With y pointing down this arc sags through its lowest point, which reads as a closed
            // eyelid. The mouth further down uses the same angles for its smile.
            cairo_arc(cr, x, 350, 22, 0.15 * kPi, 0.85 * kPi);
            c.stroke(kInk, 8);
        } else {
            c.ellipse(x, 350, 30, 36);
            c.fill(kWhite);
            c.stroke(kInk, 6);
            c.newPath();
            c.circle(x + 4, 356, 16);
            c.fill(Rgba::hex(0x2A1A10));
            c.newPath();
            c.circle(x + 10, 348, 6);
            c.fill(kWhite);
        }
    }
    c.newPath();
    c.ellipse(140, 400, 24, 14);
    c.ellipse(320, 400, 24, 14);
    c.fill(Rgba::hex(0xFF7A6A, 0.45));
    c.newPath();
    cairo_arc(cr, 230, 400, 30, 0.15 * kPi, 0.85 * kPi);
    c.stroke(kInk, 7);
    // Arms holding up a glowing stone (or a lantern when sleepy).
    c.newPath();
    // Each arm is one curve stroked in ink at 40 and in stone at 30, which leaves a rim of 5 on
    // either side. The arms come after the body and so lie in front of it.
    cairo_move_to(cr, 90, 420);
    cairo_curve_to(cr, 40, 380, 60, 300, 110, 260);
    c.stroke(kInk, 40);
    c.stroke(body.mid, 30);
    c.newPath();
    cairo_move_to(cr, 370, 420);
    cairo_curve_to(cr, 420, 380, 400, 300, 350, 260);
    c.stroke(kInk, 40);
    c.stroke(body.mid, 30);
    c.newPath();
    // Light is painted for the waking keeper alone: a glow between and above the raised hands, and
    // a small spark by the left one.
    if (!sleepy) {
        looks::glow(c, 230, 130, 120, Rgba::hex(0xFFF0A0, 0.6));
        c.newPath();
        c.star(110, 250, 20, 8, 4);
        c.fill(kWhite);
    }
    cairo_restore(cr);
}

void magicCircle(Canvas& c) {
    // The radius comes from the width, so the frame is expected to be square. The 6 pixels leave
    // room for the outer half of the thickest ring's stroke.
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = cx - 6;
    looks::glow(c, cx, cy, r, Rgba::hex(0x9AE0FF, 0.35));
    for (double k : {1.0, 0.86, 0.52}) {
        c.newPath();
        c.circle(cx, cy, r * k);
        // The exact comparison is sound because k is read straight from the list and never
        // computed.
        c.stroke(Rgba::hex(0xDFF6FF, 0.85), k == 1.0 ? 6 : 3);
    }
    c.newPath();
    c.star(cx, cy, r * 0.84, r * 0.34, 6, -90);
    c.stroke(Rgba::hex(0xDFF6FF, 0.7), 3);
    c.newPath();
    for (int i = 0; i < 24; ++i) {
        double a = i * kPi / 12;
        double x = cx + r * 0.93 * std::cos(a), y = cy + r * 0.93 * std::sin(a);
        c.newPath();
        // The marks sit at 0.93 r, midway between the rings at 1.0 and 0.86, one every 15 degrees,
        // stars and dots in turn. A star is turned by the same 15 degrees per step, so one of its
        // four points keeps aiming at the centre.
        if (i % 2 == 0)
            c.star(x, y, 10, 3, 4, -90 + i * 15);
        else
            c.circle(x, y, 4);
        c.fill(Rgba::hex(0xFFFFFF, 0.85));
    }
    c.newPath();
}

void gameLogo(Canvas& c) {
    const double W = c.width(), H = c.height();
    // A stone tablet behind the name, with a crown on top.
    c.newPath();
    // At 900 by 380 the tablet runs from y 90 to 320, which leaves the top free for the crown. The
    // engraved line below follows it about 25 pixels further in, so the two rectangles have to
    // change together.
    c.roundedRect(40, 90, W - 80, H - 150, 70);
    icons::inked(c, looks::kStone, 90, H - 60, 8);
    c.newPath();
    c.roundedRect(66, 114, W - 132, H - 198, 52);
    c.stroke(looks::kStone.dark.withAlpha(0.6), 4);
    c.newPath();
    Canvas::TextStyle name = looks::title(170);
    name.outlineWidth = 14;
    name.shadowDy = 10;
    c.text("TARNWICK", name, W / 2, H * 0.52, W - 140, H * 0.5);
    icons::crown(c, W / 2, 72, 130, looks::kGold);
    // Stones tumbling off the corners.
    for (auto [x, y, k, sc] : {std::tuple{70.0, 90.0, 5, 0.9},
                               {W - 70, 100.0, 8, 0.85},
                               {90.0, H - 60, 3, 0.8},
                               {W - 90, H - 60, 6, 0.8}}) {
        // The stone is painted at its full size on a canvas of its own and then scaled, with (x,
        // y) as its middle, so a corner stone may hang over the tablet's edge.
        Canvas stone(kStoneSize, kStoneSize);
        paintStone(stone, k);
        c.paintCanvasScaled(stone, x, y, sc);
    }
}

// The option board of the home menu: a wooden tray with a parchment inlay.
void optionBoard(Canvas& c) {
    // The layers run past the bottom of the frame on purpose: the outermost ends at H + 100 with a
    // corner radius of 70, so its lower corners begin to curve at H + 30, out of sight. The tray
    // therefore has straight sides at the bottom edge and looks as if it went on below the screen.
    // Keep the overhang larger than the radius when changing either.
    const double W = c.width(), H = c.height();
    c.newPath();
    c.roundedRect(0, 40, W, H + 60, 70);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(6, 46, W - 12, H + 60, 64);
    c.fillVertical(looks::kWood.light, looks::kWood.dark, 46, H);
    c.newPath();
    c.roundedRect(34, 74, W - 68, H + 60, 44);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(38, 78, W - 76, H + 60, 40);
    c.fillVertical(looks::kParchment.light, looks::kParchment.mid, 78, H);
    c.newPath();
    // Six faint wells in two columns and three rows, at x 333 and 667 and y 210, 420 and 630 for
    // the 1000 by 700 frame. The lowest row reaches 716 and is cut by the frame's edge.
    for (double x : {W / 3, 2 * W / 3}) {
        for (double y : {0.3 * H, 0.6 * H, 0.9 * H}) {
            c.newPath();
            c.circle(x, y, 86);
            c.fill(looks::kParchment.dark.withAlpha(0.35));
        }
    }
    c.newPath();
}

void tab(Canvas& c, bool on) {
    const double W = c.width(), H = c.height();
    const Tone t = on ? looks::kParchment : looks::kDarkWood;
    cairo_t* cr = c.cr();
    c.newPath();
    cairo_move_to(cr, 4, H);
    cairo_line_to(cr, 4, 34);
    cairo_curve_to(cr, 4, 10, 14, 4, 40, 4);
    cairo_line_to(cr, W - 40, 4);
    cairo_curve_to(cr, W - 14, 4, W - 4, 10, W - 4, 34);
    cairo_line_to(cr, W - 4, H);
    cairo_close_path(cr);
    // Stroked before it is filled, the other way round from most shapes here: the fill covers the
    // inner half of the line and leaves 4 pixels of ink outside. At the bottom the outer half
    // falls off the canvas, so there is no line and the tab stands open towards its page.
    c.stroke(kInk, 8);
    c.fillVertical(t.light, t.mid, 4, H);
    c.newPath();
}

// The words and small picture of a tab: bright when its page is shown.
void tabIcon(Canvas& c, const std::string& text, bool on,
             const std::function<void(Canvas&, double, double, double)>& picture) {
    // The picture takes a square at the left as wide as the frame is high, and the word is centred
    // in the rest. At 240 by 80 the picture sits at (40, 40) with size 68.8 and the word at x 160
    // in a width of 154.
    const double h = c.height();
    picture(c, h * 0.5, h * 0.5, h * 0.86);
    Canvas::TextStyle st = on ? looks::caption(h * 0.5) : looks::ink(h * 0.5);
    if (!on) {
        st.top = Rgba::hex(0xE8C89A);
        st.bottom = Rgba::hex(0xC8A070);
    }
    c.text(text, st, (h + c.width()) / 2.0, h * 0.5, c.width() - h - 6, h * 0.62);
    // Comes last because it dulls the whole canvas, picture and word alike.
    if (!on) c.desaturate(0.4, 0.15);
}

void toggleSwitch(Canvas& c, bool on) {
    const double W = c.width(), H = c.height();
    c.newPath();
    c.roundedRect(2, 2, W - 4, H - 4, (H - 4) / 2);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(7, 7, W - 14, H - 14, (H - 14) / 2);
    c.fillVertical(on ? looks::kGreen.dark : Rgba::hex(0x4A3A30),
                   on ? looks::kGreen.mid : Rgba::hex(0x7A6A5A), 7, H - 7);
    c.newPath();
    // At 160 by 80 the knob's middle is at x 120 when on and 40 when off, both 40 from the frame's
    // end. The disc is drawn 2 larger than r, which still leaves a sliver of the track around it.
    const double r = (H - 14) / 2 - 3;
    const double x = on ? W - 7 - r - 3 : 7 + r + 3;
    looks::disc(c, x, H / 2, r + 2, looks::kParchment);
    // The word goes into the free part of the track, nudged 4 pixels towards the knob to stay off
    // the round end. In the 160 wide frame that gives x 52.5 for ON and 107.5 for OFF, the same
    // distance from the middle.
    c.text(on ? "ON" : "OFF", looks::caption(H * 0.34),
           on ? (7 + x - r) / 2 + 4 : (x + r + W - 7) / 2 - 4, H / 2, W * 0.4, H * 0.5);
}

}  // namespace

// Registers each frame as a name, an atlas, a size in pixels and a painter that fills a canvas of
// that size. Painters that read the canvas size follow a changed frame by themselves; those with
// plain numbers, such as the plates and discs written out here, must be changed along with it.
// What a painter needs from a loop is captured by value, so it does not depend on this function's
// locals. Frames that show two states of one control share their size and geometry, so swapping
// them on screen moves nothing but the look.
void addMenuFrames(FrameCatalog& catalog) {
    using Icon = std::function<void(Canvas&, double, double, double)>;
    // Home menu.
    catalog.addFrame("sp_logo.png", kAtlasMenus, 900, 380, [](Canvas& c) { gameLogo(c); });
    catalog.addFrame("sp_magic.png", kAtlasMenus, 560, 560, [](Canvas& c) { magicCircle(c); });
    catalog.addFrame("sp_char.png", kAtlasMenus, 440, 540, [](Canvas& c) { keeper(c, false); });
    catalog.addFrame("sp_char_loading.png", kAtlasMenus, 360, 440,
                     [](Canvas& c) { keeper(c, true); });
    // The option board is large and the first atlas has room for it.
    catalog.addFrame("sp_main_option.png", kAtlasStart, 1000, 700,
                     [](Canvas& c) { optionBoard(c); });
    catalog.addFrame("btn_round.png", kAtlasMenus, 150, 150,
                     [](Canvas& c) { looks::disc(c, 75, 75, 72, looks::kPurple); });
    catalog.addFrame("sp_star.png", kAtlasMenus, 84, 84,
                     [](Canvas& c) { icons::star(c, 42, 42, 78, looks::kGold); });
    catalog.addFrame("sp_warning.png", kAtlasMenus, 64, 64, [](Canvas& c) {
        looks::disc(c, 32, 32, 30, looks::kRed);
        c.text("!", looks::caption(40), 32, 30, 40, 40);
    });
    catalog.addFrame("sp_login_board.png", kAtlasMenus, 340, 110,
                     [](Canvas& c) { looks::plate(c, 2, 2, 336, 106, 40, looks::kBlue); });
    catalog.addFrame("sp_login.png", kAtlasMenus, 84, 84,
                     [](Canvas& c) { icons::person(c, 42, 42, 76, kSnow); });
    // The middle stays clear apart from the glow, since this frame is laid round something else:
    // ink 10 wide with gold 5 wide along its centre leaves a dark line on both sides.
    catalog.addFrame("sp_pick.png", kAtlasMenus, 120, 120, [](Canvas& c) {
        looks::glow(c, 60, 60, 60, Rgba::hex(0xFFF0A0, 0.4));
        c.newPath();
        c.roundedRect(8, 8, 104, 104, 34);
        c.stroke(kInk, 10);
        c.stroke(looks::kGold.light, 5);
        c.newPath();
    });
    // The table pairs a name with its disc colour and an icon painter, called by optionButton with
    // the icon's middle and size. A new option needs just a new row.
    const struct {
        const char* name;
        Tone tone;
        Icon icon;
    } options[] = {
        {"sp_shop.png", looks::kOrange,
         [](Canvas& c, double x, double y, double s) {
             icons::bag(c, x, y, s * 0.9, looks::kRed);
         }},
        {"sp_profile.png", looks::kBlue,
         [](Canvas& c, double x, double y, double s) { icons::person(c, x, y, s * 0.8, kSnow); }},
        {"sp_connect.png", looks::kBlue,
         [](Canvas& c, double x, double y, double s) {
             // The gold figure is painted second and so stands in front where the two overlap.
             icons::person(c, x - s * 0.16, y + s * 0.04, s * 0.6, kSnow);
             icons::person(c, x + s * 0.2, y - s * 0.04, s * 0.6, looks::kGold);
         }},
        {"sp_setting.png", looks::kTeal,
         [](Canvas& c, double x, double y, double s) {
             icons::glyph(c, "\u2699", x, y, s * 0.8, kSnow);
         }},
        {"sp_ranking.png", looks::kPurple,
         [](Canvas& c, double x, double y, double s) {
             // A podium of three steps.
             for (auto [dx, h, t] : {std::tuple{-0.24, 0.32, looks::kSilver},
                                     {0.0, 0.5, looks::kGold},
                                     {0.24, 0.22, looks::kBronze}}) {
                 // The columns share a foot at y + 0.3 s and are as wide as their spacing, 0.24 s,
                 // so they touch without gaps. The middle one is 0.5 s tall and its top lies at y
                 // - 0.2 s, with the star centred 0.12 s above that.
                 c.newPath();
                 c.roundedRect(x + (dx - 0.12) * s, y + (0.3 - h) * s, 0.24 * s, h * s, 4);
                 icons::inked(c, t, y + (0.3 - h) * s, y + 0.3 * s, 2.5);
             }
             icons::star(c, x, y - 0.32 * s, s * 0.3, looks::kGold);
         }},
        {"sp_achivement.png", looks::kGreen,
         [](Canvas& c, double x, double y, double s) {
             icons::trophy(c, x, y, s * 0.8, looks::kGold);
         }},
        {"sp_help.png", looks::kRed,
         [](Canvas& c, double x, double y, double s) {
             icons::glyph(c, "?", x, y, s * 0.75, kSnow);
         }},
    };
    for (const auto& o : options) {
        // Copies for the painter to capture: options is a local array and is gone once this
        // function returns, so a reference to its rows must not outlive the call.
        Tone tone = o.tone;
        Icon icon = o.icon;
        catalog.addFrame(o.name, kAtlasMenus, 140, 140,
                         [tone, icon](Canvas& c) { optionButton(c, tone, icon); });
    }
    // The mode items stand on a circle around the single mode: round medallions.
    catalog.addFrame("btn_mode.png", kAtlasMenus, 360, 360,
                     [](Canvas& c) { medallion(c, looks::kOrange); });
    catalog.addFrame("btn_mode1.png", kAtlasMenus, 360, 360,
                     [](Canvas& c) { medallion(c, looks::kTeal); });
    // The pictures are handed to modeIcon, which gives them the upper part of the medallion at
    // size 122.4 and paints the band after them, so a tall picture disappears behind its own name.
    const struct {
        const char* name;
        const char* text;
        Icon picture;
    } modes[] = {
        {"sp_single.png", "SINGLE",
         [](Canvas& c, double x, double y, double s) {
             // Two stones at about 0.64 of their size, for s = 122.4. The second is painted later
             // and overlaps the first from the upper right.
             Canvas a(kStoneSize, kStoneSize), b(kStoneSize, kStoneSize);
             paintStone(a, 3);
             paintStone(b, 6);
             c.paintCanvasScaled(a, x - s * 0.2, y + s * 0.1, s / 190);
             c.paintCanvasScaled(b, x + s * 0.18, y - s * 0.12, s / 190);
         }},
        {"sp_battle.png", "BATTLE",
         [](Canvas& c, double x, double y, double s) {
             icons::glyph(c, "\u2694", x, y, s * 0.85, looks::kSilver);
         }},
        {"sp_endless.png", "ENDLESS",
         [](Canvas& c, double x, double y, double s) {
             icons::glyph(c, "\u221E", x, y, s * 0.9, looks::kGold);
         }},
        {"sp_campaign.png", "CAMPAIGN",
         [](Canvas& c, double x, double y, double s) {
             icons::mapPin(c, x, y, s * 0.8, looks::kRed);
         }},
        {"sp_puzzles.png", "PUZZLES",
         [](Canvas& c, double x, double y, double s) {
             for (int r = 0; r < 2; ++r)
                 for (int q = 0; q < 2; ++q) {
                     c.newPath();
                     // Cells are 0.3 s apart and tiles 0.28 s wide, so at s = 122.4 a seam of
                     // about 2.4 pixels stays open between them. The 2 added to x and y shifts the
                     // group to nearly the middle of (x, y). Colours alternate like a chessboard.
                     c.roundedRect(x + (q - 1) * s * 0.3 + 2, y + (r - 1) * s * 0.3 + 2, s * 0.28,
                                   s * 0.28, 6);
                     icons::inked(c, (r + q) % 2 ? looks::kGold : looks::kBlue,
                                  y + (r - 1) * s * 0.3, y + r * s * 0.3, 2.5);
                 }
         }},
        {"sp_pvp.png", "VERSUS",
         [](Canvas& c, double x, double y, double s) {
             icons::person(c, x - s * 0.18, y, s * 0.55, looks::kBlue);
             icons::person(c, x + s * 0.18, y, s * 0.55, looks::kRed);
         }},
    };
    for (const auto& m : modes) {
        std::string text = m.text;
        Icon picture = m.picture;
        catalog.addFrame(m.name, kAtlasMenus, kModeIconW, kModeIconH,
                         [text, picture](Canvas& c) { modeIcon(c, text, picture); });
    }

    // Shop and buying.
    // Just wide enough for its caption and gem: the shop's gem counter ends close to its left.
    catalog.addFrame("btn_long_small.png", kAtlasMenus, 344, 100,
                     [](Canvas& c) { looks::plate(c, 2, 2, 340, 96, 36, looks::kGreen); });
    catalog.addFrame("sp_gem_1.png", kAtlasMenus, 84, 80,
                     [](Canvas& c) { icons::jewel(c, 42, 40, 80, looks::kTeal); });
    // The same picture as sp_gem_1.png under a second name; change both to keep the gems alike.
    catalog.addFrame("sp_gem_shop.png", kAtlasMenus, 84, 80,
                     [](Canvas& c) { icons::jewel(c, 42, 40, 80, looks::kTeal); });
    catalog.addFrame("sp_life_shop.png", kAtlasMenus, 100, 92,
                     [](Canvas& c) { icons::heart(c, 50, 46, 90, looks::kRed); });
    catalog.addFrame("sp_line_shop.png", kAtlasMenus, 820, 16, [](Canvas& c) {
        c.newPath();
        cairo_move_to(c.cr(), 10, 8);
        cairo_line_to(c.cr(), 810, 8);
        c.stroke(Rgba::hex(0xB08050), 4);
        c.stroke(Rgba::hex(0xE8CC98), 1.5);
        c.newPath();
        c.star(410, 8, 8, 3, 4, -90);
        c.fill(Rgba::hex(0xB08050));
        c.newPath();
    });
    // Three nested squares, inset by 4, 9 and 18, with corner radii shrinking from 34 to 24 so the
    // rims keep an even width round the corners. The dark face is lit slightly above its middle.
    catalog.addFrame("sp_item_board.png", kAtlasMenus, 200, 200, [](Canvas& c) {
        c.newPath();
        c.roundedRect(4, 4, 192, 192, 34);
        c.fill(kInk);
        c.newPath();
        c.roundedRect(9, 9, 182, 182, 30);
        c.fillVertical(looks::kGold.light, looks::kGold.dark, 9, 191);
        c.newPath();
        c.roundedRect(18, 18, 164, 164, 24);
        c.fillRadial(Rgba::hex(0x6A3A1E), Rgba::hex(0x3A1A0A), 100, 80, 120);
        c.newPath();
    });
    catalog.addFrame("sp_round_gem_life.png", kAtlasMenus, 300, 100, [](Canvas& c) {
        const double w = c.width(), h = c.height();
        c.newPath();
        c.roundedRect(2, 2, w - 4, h - 4, (h - 4) / 2);
        c.fill(kInk);
        c.newPath();
        c.roundedRect(6, 6, w - 12, h - 12, (h - 12) / 2);
        c.fillVertical(Rgba::hex(0xC84A3A), Rgba::hex(0x7A1A12), 6, h - 6);
        c.stroke(looks::kGold.mid, 3);
        c.newPath();
    });
    catalog.addFrame("btn_buy_on.png", kAtlasMenus, 220, 90,
                     [](Canvas& c) { captionButton(c, "BUY", looks::kGreen, 44); });
    // Painted exactly like the active button and dulled afterwards, so the caption stays in place
    // when the button changes state. The dulling has to follow the painting.
    catalog.addFrame("btn_buy_off.png", kAtlasMenus, 220, 90, [](Canvas& c) {
        captionButton(c, "BUY", looks::kGreen, 44);
        c.desaturate(0.3, 0.25);
    });
    catalog.addFrame("btn_buy.png", kAtlasMenus, 240, 96,
                     [](Canvas& c) { looks::plate(c, 2, 2, 236, 92, 34, looks::kGreen); });
    // A dialog panel of its own size (buy, rules, connect): with the common dialog.
    catalog.addFrame("sp_puzzle_paper.png", kAtlasStart, 720, 780,
                     [](Canvas& c) { looks::paper(c, 0, 0, c.width(), c.height(), 40); });
    catalog.addFrame("sp_plus.png", kAtlasMenus, 84, 84, [](Canvas& c) {
        looks::disc(c, 42, 42, 40, looks::kGreen);
        icons::plus(c, 42, 40, 52, kSnow);
    });
    // Mirrors sp_plus.png in size and placing, so the two buttons form a pair; only the colour and
    // the sign differ.
    catalog.addFrame("sp_minute.png", kAtlasMenus, 84, 84, [](Canvas& c) {
        looks::disc(c, 42, 42, 40, looks::kRed);
        icons::minus(c, 42, 40, 52, kSnow);
    });

    // Tabs of the shop, the help and the rankings.
    catalog.addFrame("tab_on.png", kAtlasMenus, 300, 130, [](Canvas& c) { tab(c, true); });
    catalog.addFrame("tab_off.png", kAtlasMenus, 300, 130, [](Canvas& c) { tab(c, false); });
    // Stems without an ending: the loop below makes an _on and an _off frame of each, ten in all.
    // The frames tab_on.png and tab_off.png above are the blank tabs, and these carry the word and
    // picture.
    const struct {
        const char* stem;
        const char* text;
        Icon picture;
    } tabs[] = {
        {"btn_items", "ITEMS",
         [](Canvas& c, double x, double y, double s) { icons::jewel(c, x, y, s, looks::kPurple); }},
        {"btn_life", "LIVES",
         [](Canvas& c, double x, double y, double s) { icons::heart(c, x, y, s, looks::kRed); }},
        {"sp_basic", "BASICS",
         [](Canvas& c, double x, double y, double s) {
             Canvas a(kStoneSize, kStoneSize);
             paintStone(a, 2);
             // The divisor is smaller than the 190 of the mode icon because a tab's picture is
             // smaller: at s = 68.8 the stone comes out at 0.63 of its size, close to the other
             // one.
             c.paintCanvasScaled(a, x, y, s / 110);
         }},
        {"sp_items", "ITEMS",
         [](Canvas& c, double x, double y, double s) { icons::jewel(c, x, y, s, looks::kPurple); }},
        {"sp_modes", "MODES",
         [](Canvas& c, double x, double y, double s) { icons::star(c, x, y, s, looks::kGold); }},
    };
    for (const auto& t : tabs) {
        for (bool on : {true, false}) {
            std::string text = t.text;
            Icon picture = t.picture;
            // The stem is wrapped in std::string because two plain character pointers cannot be
            // added.
            catalog.addFrame(std::string(t.stem) + (on ? "_on.png" : "_off.png"), kAtlasMenus, 240,
                             80, [text, picture, on](Canvas& c) { tabIcon(c, text, on, picture); });
        }
    }

    // Tutorial.
    catalog.addFrame("sp_hand.png", kAtlasMenus, 170, 170,
                     [](Canvas& c) { icons::hand(c, 85, 85, 160); });
    catalog.addFrame("sp_narrow.png", kAtlasMenus, 200, 150,
                     [](Canvas& c) { icons::arrow(c, 100, 75, 176, 0, looks::kGold); });

    // Lists, settings, level information.
    // A wooden frame round a parchment sheet: the lists write in dark brown.
    catalog.addFrame("bg_list.png", kAtlasMenus, 440, 520, [](Canvas& c) {
        // The board is painted first and the sheet over it, inset by 26 at the top and sides. The
        // height is cut by 60 rather than 52, so the wood shows 34 pixels at the bottom and the
        // frame looks heavier there.
        looks::board(c, 0, 0, c.width(), c.height(), 40);
        looks::paper(c, 26, 26, c.width() - 52, c.height() - 60, 22);
    });
    catalog.addFrame("sp_hightlight.png", kAtlasMenus, 120, 60, [](Canvas& c) {
        c.newPath();
        c.roundedRect(3, 3, 114, 54, 18);
        c.fill(Rgba::hex(0xFFE080, 0.45));
        c.stroke(looks::kGold.light, 3);
        c.newPath();
    });
    catalog.addFrame("sp_line.png", kAtlasMenus, 400, 8, [](Canvas& c) {
        c.newPath();
        cairo_move_to(c.cr(), 6, 4);
        cairo_line_to(c.cr(), 394, 4);
        c.stroke(Rgba::hex(0xE8C890, 0.6), 3);
        c.newPath();
    });
    // One pass for each state, giving a sound, a music and a switch frame. The icons get the
    // opposite of on as their last argument, since that flag marks the off state.
    for (bool on : {true, false}) {
        catalog.addFrame(on ? "sound_on.png" : "sound_off.png", kAtlasMenus, 130, 130,
                         [on](Canvas& c) {
                             looks::disc(c, 65, 65, 62, on ? looks::kGreen : looks::kStone);
                             icons::speaker(c, 65, 62, 84, kSnow, !on);
                         });
        catalog.addFrame(on ? "music_on.png" : "music_off.png", kAtlasMenus, 130, 130,
                         [on](Canvas& c) {
                             looks::disc(c, 65, 65, 62, on ? looks::kGreen : looks::kStone);
                             icons::note(c, 65, 62, 80, kSnow, !on);
                         });
        catalog.addFrame(on ? "sp_option_on.png" : "sp_option_off.png", kAtlasMenus, 160, 80,
                         [on](Canvas& c) { toggleSwitch(c, on); });
    }
    catalog.addFrame("sp_paper.png", kAtlasMenus, 300, 300,
                     [](Canvas& c) { looks::paper(c, 0, 0, c.width(), c.height(), 44); });
    catalog.addFrame("sp_board_highscore.png", kAtlasMenus, 840, 340, [](Canvas& c) {
        // The ink rectangle lies 5 pixels outside the filled one and forms the dark rim; its
        // corner radius is 4 larger, so the rim keeps its width round the corners.
        c.newPath();
        c.roundedRect(2, 2, 836, 336, 36);
        c.fill(kInk);
        c.newPath();
        c.roundedRect(7, 7, 826, 326, 32);
        c.fillVertical(Rgba::hex(0xF4DDA8), Rgba::hex(0xDDBA7C), 7, 333);
        c.stroke(looks::kWood.mid, 3);
        c.newPath();
    });
    // Discs of radius 57, 53 and 45 laid over each other leave a dark edge of 4 and a gold ring of
    // 8. The gradient's ends, 7 and 113, are the top and bottom of the gold disc and must follow
    // its radius.
    catalog.addFrame("sp_map_avatar.png", kAtlasMenus, 120, 120, [](Canvas& c) {
        c.newPath();
        c.circle(60, 60, 57);
        c.fill(kInk);
        c.newPath();
        c.circle(60, 60, 53);
        c.fillVertical(looks::kGold.light, looks::kGold.dark, 7, 113);
        c.newPath();
        c.circle(60, 60, 45);
        c.fill(Rgba::hex(0x5A3A2A));
        // Clears the disc's path before the figure is drawn, so that the two cannot run together
        // into one shape.
        c.newPath();
        icons::person(c, 60, 64, 70, Tone::of(0xB89A88, 0x8A6A58, 0x4A3428));
    });
    for (bool selected : {false, true}) {
        catalog.addFrame(
            selected ? "btn_invitefriends_selected.png" : "btn_invitefriends_normal.png",
            kAtlasMenus, 320, 110, [selected](Canvas& c) {
                captionButton(c, "INVITE", looks::kBlue, 46);
                // The selected frame keeps its full colour, with 0.0 as the first value, while the
                // switched-off GET button below passes 0.75 there.
                if (selected) c.desaturate(0.0, 0.2);
            });
    }
    catalog.addFrame("btn_get_on.png", kAtlasMenus, 200, 86,
                     [](Canvas& c) { captionButton(c, "GET", looks::kOrange, 44); });
    catalog.addFrame("btn_get_off.png", kAtlasMenus, 200, 86, [](Canvas& c) {
        captionButton(c, "GET", looks::kOrange, 44);
        c.desaturate(0.75, 0.2);
    });
    // A see-through plate with a gold edge: at alpha 0.35 whatever lies beneath it stays readable.
    catalog.addFrame("sp_bold.png", kAtlasMenus, 240, 120, [](Canvas& c) {
        c.newPath();
        c.roundedRect(4, 4, 232, 112, 30);
        c.fill(Rgba::hex(0xFFE27A, 0.35));
        c.stroke(looks::kGold.mid, 5);
        c.newPath();
    });
}

}  // namespace content
