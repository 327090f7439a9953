// Picture files: what the game loads as whole files rather than atlas frames. The playfield
// "bg_main.png", whose layout is the board's own (the ladder at 12 % of its width, the grid
// from 29 %, the preview at 64 %, 84 % and the score at 64 %, 93 %, all measured from its
// bottom-left corner), and the full-screen backdrops, which are stretched as nine-slices:
// their middle third stays even from left to right so a wider or narrower phone only widens
// or narrows it.

#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
using looks::kWhite;
constexpr double kPi = std::numbers::pi;

constexpr int kFieldW = 1040;
constexpr int kFieldH = 1500;

// Board coordinates (y up, from the bottom-left corner) to picture pixels.
double fy(double yUp) {
    return kFieldH - yUp;
}

void playfield(Canvas& c) {
    const double W = kFieldW, H = kFieldH, s = kStoneSize;
    // The wooden frame.
    c.newPath();
    c.roundedRect(0, 0, W, H, 46);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(5, 5, W - 10, H - 10, 42);
    c.fillVertical(looks::kWood.light, looks::kWood.dark, 0, H);
    c.newPath();
    c.roundedRect(16, 16, W - 32, H - 32, 34);
    c.stroke(looks::kWood.light.lighter(0.3).withAlpha(0.5), 3);
    c.newPath();

    // The ladder track: a socket for every kind, bottom to top.
    const double lx = 0.12 * W;
    const double step = 0.9 * s;
    const double trackTop = fy(30 + 12 * step) - 14, trackBottom = fy(30) + 14;
    c.newPath();
    c.roundedRect(lx - 66, trackTop, 132, trackBottom - trackTop, 60);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(lx - 61, trackTop + 5, 122, trackBottom - trackTop - 10, 56);
    c.fillVertical(Rgba::hex(0x3A1E0E), Rgba::hex(0x5A3018), trackTop, trackBottom);
    for (int k = 1; k <= 12; ++k) {
        const double y = fy(30 + step / 2 + (k - 1) * step);
        c.newPath();
        c.circle(lx, y, 48);
        c.fillRadial(Rgba::hex(0x24120A), Rgba::hex(0x4A2814), lx, y - 20, 56);
        c.stroke(looks::kWood.light.withAlpha(0.35), 2);
    }
    c.newPath();
    // The top of the ladder carries a small crown: the goal of the round.
    icons::crown(c, lx, trackTop - 62, 84, looks::kGold);

    // The well: nine rows of six cells from 29 % of the width and 30 points up.
    const double gx = 0.29 * W, gy0 = fy(30 + 9 * s), gy1 = fy(30);
    c.newPath();
    c.roundedRect(gx - 12, gy0 - 12, 6 * s + 24, gy1 - gy0 + 24, 26);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(gx - 6, gy0 - 6, 6 * s + 12, gy1 - gy0 + 12, 22);
    c.fillVertical(Rgba::hex(0x1B3240), Rgba::hex(0x14242E), gy0, gy1);
    c.newPath();
    for (int r = 0; r < 9; ++r) {
        for (int col = 0; col < 6; ++col) {
            const double x = gx + col * s, y = fy(30 + (r + 1) * s);
            c.newPath();
            c.roundedRect(x + 4, y + 4, s - 8, s - 8, 16);
            const bool light = (r + col) % 2 == 0;
            if (r == 8)
                c.fill(Rgba::hex(0x2E5060, 0.55));
            else
                c.fill(light ? Rgba::hex(0x25414F) : Rgba::hex(0x20394A));
            c.stroke(Rgba::hex(0x3C6474, 0.5), 1.5);
        }
    }
    c.newPath();
    // The row where the piece hangs: a dotted line under it.
    const double lane = fy(30 + 8 * s);
    for (double x = gx + 10; x < gx + 6 * s - 10; x += 24) c.circle(x, lane, 3.5);
    c.fill(Rgba::hex(0xFFE9A0, 0.55));
    c.newPath();
    for (int col = 0; col < 6; ++col) {
        const double x = gx + (col + 0.5) * s, y = fy(30 + 8.5 * s);
        c.polygon({{x - 12, y - 6}, {x + 12, y - 6}, {x, y + 8}});
    }
    c.fill(Rgba::hex(0xFFFFFF, 0.12));
    c.newPath();
    // Inner shadow along the top edge of the well.
    cairo_save(c.cr());
    c.roundedRect(gx - 6, gy0 - 6, 6 * s + 12, gy1 - gy0 + 12, 22);
    c.clipToPath();
    c.newPath();
    c.roundedRect(gx - 20, gy0 - 20, 6 * s + 40, 34, 14);
    c.fill(Rgba::hex(0x000000, 0.35));
    cairo_restore(c.cr());
    c.newPath();

    // The preview box for the next piece, around (64 %, 84 %).
    const double px = 0.64 * W, py = fy(0.84 * H);
    c.newPath();
    c.roundedRect(px - 170, py - 84, 340, 168, 40);
    c.fill(kInk);
    c.newPath();
    c.roundedRect(px - 164, py - 78, 328, 156, 36);
    c.fillVertical(Rgba::hex(0x1E3644), Rgba::hex(0x142630), py - 78, py + 78);
    c.stroke(looks::kGold.mid.withAlpha(0.7), 3);
    c.newPath();
    c.newPath();
    c.roundedRect(px - 220, py - 26, 60, 52, 14);
    icons::inked(c, looks::kGold, py - 26, py + 26, 3);
    icons::arrow(c, px - 190, py, 34, 0, Tone::of(0xFFFFFF, 0xFFF4D0, 0xC8A060));

    // The score plaque around (64 %, 93 %).
    const double sx = 0.64 * W, sy = fy(0.93 * H);
    looks::plate(c, sx - 230, sy - 44, 460, 88, 40, looks::kDarkWood);
    c.newPath();
    c.roundedRect(sx - 210, sy - 31, 420, 56, 28);
    c.fill(Rgba::hex(0x1E0E06, 0.65));
    c.newPath();
}

// Twilight over the tarn: the backdrop of the menus and of most rounds.
void homeBackdrop(Canvas& c) {
    const double W = c.width(), H = c.height();
    cairo_t* cr = c.cr();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, H * 0.7);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.09, 0.08, 0.2);
    cairo_pattern_add_color_stop_rgb(sky, 0.45, 0.24, 0.16, 0.4);
    cairo_pattern_add_color_stop_rgb(sky, 0.8, 0.78, 0.44, 0.38);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.96, 0.7, 0.42);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 140; ++i) {
        double x = u(rng) * W, y = u(rng) * H * 0.45, r = 0.8 + u(rng) * 2.2;
        c.newPath();
        c.circle(x, y, r);
        c.fill(Rgba::hex(0xFFF6DC, 0.3 + 0.6 * u(rng)));
    }
    looks::glow(c, W * 0.78, H * 0.16, 190, Rgba::hex(0xFFF0C8, 0.35));
    c.newPath();
    c.circle(W * 0.78, H * 0.16, 68);
    c.fillRadial(Rgba::hex(0xFFFCEC), Rgba::hex(0xF2DCA8), W * 0.76, H * 0.15, 80);
    c.newPath();
    // Mountains, far to near.
    auto ridge = [&](double base, double amp, double freq, double phase, const Rgba& col) {
        c.newPath();
        cairo_move_to(cr, 0, H);
        for (double x = 0; x <= W; x += 8) {
            double y = base - amp * (0.6 * std::sin(x * freq + phase) +
                                     0.4 * std::sin(x * freq * 2.3 + phase * 1.7));
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, W, H);
        cairo_close_path(cr);
        c.fill(col);
        c.newPath();
    };
    ridge(H * 0.6, 90, 0.006, 1.0, Rgba::hex(0x5A3E6E));
    ridge(H * 0.64, 60, 0.009, 2.2, Rgba::hex(0x43305A));
    // The tarn, catching the warm sky.
    c.newPath();
    c.roundedRect(-10, H * 0.665, W + 20, H * 0.09, 0);
    c.fillVertical(Rgba::hex(0xD8946A), Rgba::hex(0x5A4A78), H * 0.665, H * 0.755);
    c.newPath();
    for (int i = 0; i < 26; ++i) {
        double y = H * 0.67 + u(rng) * H * 0.08, x = u(rng) * W, len = 30 + u(rng) * 120;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + len, y);
    }
    c.stroke(Rgba::hex(0xFFE4B0, 0.35), 2.5);
    c.newPath();
    ridge(H * 0.78, 40, 0.005, 0.4, Rgba::hex(0x2A2C44));
    // Cottages of the village on both shores, lit windows.
    auto cottage = [&](double x, double y, double s) {
        c.newPath();
        c.roundedRect(x - s * 0.5, y - s * 0.55, s, s * 0.55, 4);
        c.fill(Rgba::hex(0x22203A));
        c.newPath();
        c.polygon({{x - s * 0.62, y - s * 0.5}, {x, y - s}, {x + s * 0.62, y - s * 0.5}});
        c.fill(Rgba::hex(0x1A1830));
        c.newPath();
        c.roundedRect(x - s * 0.22, y - s * 0.42, s * 0.18, s * 0.18, 2);
        c.roundedRect(x + s * 0.08, y - s * 0.42, s * 0.18, s * 0.18, 2);
        c.fill(Rgba::hex(0xFFD070));
        looks::glow(c, x, y - s * 0.33, s * 0.7, Rgba::hex(0xFFC060, 0.25));
    };
    cottage(120, H * 0.775, 90);
    cottage(230, H * 0.79, 70);
    cottage(900, H * 0.78, 96);
    cottage(1000, H * 0.795, 64);
    auto pine = [&](double x, double y, double s) {
        c.newPath();
        c.polygon({{x, y - s},
                   {x + s * 0.3, y - s * 0.45},
                   {x + s * 0.18, y - s * 0.45},
                   {x + s * 0.38, y},
                   {x - s * 0.38, y},
                   {x - s * 0.18, y - s * 0.45},
                   {x - s * 0.3, y - s * 0.45}});
        c.fill(Rgba::hex(0x16202E));
        c.newPath();
    };
    for (auto [x, s] : {std::pair{40.0, 220.0},
                        {300.0, 160.0},
                        {780.0, 180.0},
                        {1050.0, 240.0},
                        {330.0, 120.0},
                        {700.0, 130.0}})
        pine(x, H * 0.83, s);
    c.newPath();
    c.roundedRect(-10, H * 0.82, W + 20, H * 0.2, 0);
    c.fillVertical(Rgba::hex(0x1A2232), Rgba::hex(0x0E121C), H * 0.82, H);
    c.newPath();
}

// The volcano: battles and the online mode. Its crater sits where the game puts the
// volcano's particles, 55 % across and 80 % up the screen.
void volcanoBackdrop(Canvas& c) {
    const double W = c.width(), H = c.height();
    cairo_t* cr = c.cr();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.12, 0.04, 0.06);
    cairo_pattern_add_color_stop_rgb(sky, 0.4, 0.36, 0.1, 0.08);
    cairo_pattern_add_color_stop_rgb(sky, 0.75, 0.72, 0.28, 0.1);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.3, 0.1, 0.06);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 60; ++i) {
        c.newPath();
        c.circle(u(rng) * W, u(rng) * H * 0.5, 1 + 2 * u(rng));
        c.fill(Rgba::hex(0xFFB070, 0.2 + 0.5 * u(rng)));
    }
    const double cx = 0.55 * W, top = 0.2 * H;
    looks::glow(c, cx, top, 320, Rgba::hex(0xFF7A2A, 0.45));
    // Far ridges, then the cone.
    c.newPath();
    cairo_move_to(cr, 0, H);
    cairo_line_to(cr, 0, H * 0.58);
    cairo_line_to(cr, W * 0.2, H * 0.5);
    cairo_line_to(cr, W * 0.35, H * 0.56);
    cairo_line_to(cr, W * 0.8, H * 0.48);
    cairo_line_to(cr, W, H * 0.55);
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    c.fill(Rgba::hex(0x3A1612));
    c.newPath();
    cairo_move_to(cr, cx - 700, H);
    cairo_curve_to(cr, cx - 420, H * 0.6, cx - 200, H * 0.35, cx - 90, top);
    cairo_line_to(cr, cx + 90, top);
    cairo_curve_to(cr, cx + 200, H * 0.35, cx + 420, H * 0.6, cx + 700, H);
    cairo_close_path(cr);
    c.fillVertical(Rgba::hex(0x4A2018), Rgba::hex(0x1E0C0A), top, H);
    c.newPath();
    // Lava running down from the crater.
    for (auto [dx, bend] : {std::pair{-40.0, -120.0}, {30.0, 160.0}, {0.0, 20.0}}) {
        cairo_move_to(cr, cx + dx, top + 6);
        cairo_curve_to(cr, cx + dx + bend * 0.3, top + 300, cx + dx + bend, top + 600,
                       cx + dx + bend * 1.4, top + 900);
    }
    c.stroke(Rgba::hex(0xFF5A1A, 0.35), 26);
    c.stroke(Rgba::hex(0xFFB040, 0.9), 9);
    c.newPath();
    c.ellipse(cx, top + 4, 92, 16);
    c.fill(Rgba::hex(0xFFC860));
    looks::glow(c, cx, top, 120, Rgba::hex(0xFFE080, 0.5));
    c.newPath();
    c.roundedRect(-10, H * 0.8, W + 20, H * 0.25, 0);
    c.fillVertical(Rgba::hex(0x24100C), Rgba::hex(0x0E0606), H * 0.8, H);
    c.newPath();
}

}  // namespace

void addPictures(FrameCatalog& catalog) {
    catalog.addPicture("img/bg_main.png", kFieldW, kFieldH, [](Canvas& c) { playfield(c); });
    // The loading screen shows the backdrop before "img" is on the search paths.
    catalog.addPicture("res/bg_home.png", 1080, 1920, [](Canvas& c) { homeBackdrop(c); });
    catalog.addPicture("img/bg_volcano.png", 1080, 1920, [](Canvas& c) { volcanoBackdrop(c); });
}

}  // namespace content
