// The campaign's six lands, each as three picture files: the map tile of the campaign screen
// ("map_<id>.png"), the same tile while the land is still locked ("map_<id>_lock.png") and the
// backdrop of its levels' play screen ("bg_map_<id>.png"). The lands follow the particle
// effects the play screen gives each map: 1 forest, 2 sea, 3 cave, 4 volcano, 5 ruins
// (vestige), 6 graveyard. Tiles carry no level path: the campaign screen dots its own between
// the level buttons. The sea round each island, with the route on to the next land, is painted
// by MapSea; on the paper the tiles have to read as one chart.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/MapSea.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
using looks::kWhite;
constexpr double kPi = std::numbers::pi;
constexpr int kTileW = 960, kTileH = 1000;

struct Land {
    int id;
    Rgba sea, ground, groundDark, sky0, sky1, sky2, ridge;
};

// The island of each land on its tile: half sizes, squareness and roughness of the shore
// (rugged for the cave and the volcano), and the colour of its beach. Every island holds its
// grid of level buttons and stays clear of the tile's faded border.
struct Island {
    double rx, ry, squareness, rough;
    Rgba shore;
};

const Island kIslands[] = {
    {380, 400, 2.4, 1.0, Rgba::hex(0xE6D29A)}, {376, 392, 2.3, 1.1, Rgba::hex(0xFFF2CC)},
    {382, 398, 2.5, 1.4, Rgba::hex(0x8A7CA6)}, {376, 398, 2.4, 1.5, Rgba::hex(0x4E4440)},
    {380, 398, 2.4, 1.0, Rgba::hex(0xF8E6B6)}, {378, 398, 2.4, 1.2, Rgba::hex(0x7A8480)},
};

mapsea::Coast coastOf(const Land& land) {
    const Island& i = kIslands[land.id - 1];
    return mapsea::Coast({kTileW / 2.0, kTileH / 2.0}, i.rx, i.ry, i.squareness, i.rough,
                         static_cast<unsigned>(land.id * 977 + 3));
}

const Land kLands[] = {
    {1, Rgba::hex(0x3A8AB0), Rgba::hex(0x7CC250), Rgba::hex(0x3C7A2A), Rgba::hex(0x1E2A4A),
     Rgba::hex(0x4A7A6A), Rgba::hex(0xE8C080), Rgba::hex(0x2E5A3A)},
    {2, Rgba::hex(0x2A7ACA), Rgba::hex(0xF0D89A), Rgba::hex(0xB8985A), Rgba::hex(0x123060),
     Rgba::hex(0x2A7AB0), Rgba::hex(0x9AE0F0), Rgba::hex(0x1A5A8A)},
    {3, Rgba::hex(0x1A1430), Rgba::hex(0x6A5A8A), Rgba::hex(0x3A2E5A), Rgba::hex(0x0E0A1E),
     Rgba::hex(0x2A1E4A), Rgba::hex(0x5A3A8A), Rgba::hex(0x1E1636)},
    {4, Rgba::hex(0x5A1A10), Rgba::hex(0x5A4A48), Rgba::hex(0x2E2422), Rgba::hex(0x1E0806),
     Rgba::hex(0x5A1A0E), Rgba::hex(0xD0601E), Rgba::hex(0x3A1610)},
    {5, Rgba::hex(0x3A9AB0), Rgba::hex(0xE8C888), Rgba::hex(0xB08A4E), Rgba::hex(0x3A2A4A),
     Rgba::hex(0xB07A5A), Rgba::hex(0xF6D49A), Rgba::hex(0x8A6A4A)},
    {6, Rgba::hex(0x1E2A3A), Rgba::hex(0x4A5A5A), Rgba::hex(0x2A3434), Rgba::hex(0x0A0E1A),
     Rgba::hex(0x1E2A3E), Rgba::hex(0x4A6A7A), Rgba::hex(0x141C26)},
};

// Small scenery, drawn at (x, y) = the foot of the object, size s.
void pine(Canvas& c, double x, double y, double s, const Rgba& col) {
    c.newPath();
    c.roundedRect(x - s * 0.05, y - s * 0.2, s * 0.1, s * 0.2, 2);
    c.fill(Rgba::hex(0x5A3A1E));
    c.stroke(kInk, 2);
    c.newPath();
    for (int k = 0; k < 3; ++k) {
        const double top = y - s * (1.0 - k * 0.22), w = s * (0.22 + k * 0.08);
        c.polygon({{x, top}, {x + w, top + s * 0.36}, {x - w, top + s * 0.36}});
    }
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
    icons::inked(c, Tone{col.lighter(0.25), col, col.darker(0.4)}, y - s, y - s * 0.2, 2.5);
}

void roundTree(Canvas& c, double x, double y, double s, const Rgba& col) {
    c.newPath();
    c.roundedRect(x - s * 0.06, y - s * 0.35, s * 0.12, s * 0.35, 3);
    c.fill(Rgba::hex(0x6A4222));
    c.stroke(kInk, 2);
    c.newPath();
    c.circle(x, y - s * 0.6, s * 0.34);
    c.circle(x - s * 0.2, y - s * 0.45, s * 0.22);
    c.circle(x + s * 0.22, y - s * 0.46, s * 0.22);
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
    icons::inked(c, Tone{col.lighter(0.3), col, col.darker(0.4)}, y - s * 0.95, y - s * 0.25, 2.5);
}

void rock(Canvas& c, double x, double y, double s, const Tone& t) {
    c.newPath();
    c.polygon({{x - s * 0.5, y},
               {x - s * 0.36, y - s * 0.42},
               {x - s * 0.05, y - s * 0.6},
               {x + s * 0.32, y - s * 0.44},
               {x + s * 0.5, y}});
    icons::inked(c, t, y - s * 0.6, y, 2.5);
}

void tomb(Canvas& c, double x, double y, double s) {
    c.newPath();
    cairo_move_to(c.cr(), x - s * 0.28, y);
    cairo_line_to(c.cr(), x - s * 0.28, y - s * 0.6);
    cairo_arc(c.cr(), x, y - s * 0.6, s * 0.28, kPi, 2 * kPi);
    cairo_line_to(c.cr(), x + s * 0.28, y);
    cairo_close_path(c.cr());
    icons::inked(c, looks::kStone, y - s * 0.9, y, 2.5);
    c.newPath();
    cairo_move_to(c.cr(), x, y - s * 0.7);
    cairo_line_to(c.cr(), x, y - s * 0.35);
    cairo_move_to(c.cr(), x - s * 0.12, y - s * 0.58);
    cairo_line_to(c.cr(), x + s * 0.12, y - s * 0.58);
    c.stroke(looks::kStone.dark, s * 0.06);
    c.newPath();
}

void column(Canvas& c, double x, double y, double s, bool broken) {
    const double h = broken ? s * 0.6 : s;
    c.newPath();
    c.roundedRect(x - s * 0.12, y - h, s * 0.24, h, 3);
    icons::inked(c, Tone::of(0xFFF4DC, 0xE0CCA0, 0x9A8258), y - h, y, 2.5);
    c.newPath();
    c.roundedRect(x - s * 0.18, y - s * 0.06, s * 0.36, s * 0.06, 2);
    c.roundedRect(x - s * 0.18, y - h, s * 0.36, s * 0.06, 2);
    icons::inked(c, Tone::of(0xFFF4DC, 0xE0CCA0, 0x9A8258), y - h, y, 2);
    if (broken) {
        c.newPath();
        c.polygon({{x - s * 0.12, y - h},
                   {x - s * 0.02, y - h - s * 0.1},
                   {x + s * 0.05, y - h - s * 0.03},
                   {x + s * 0.12, y - h - s * 0.12},
                   {x + s * 0.12, y - h}});
        c.fill(Rgba::hex(0xE0CCA0));
        c.stroke(kInk, 2);
    }
    c.newPath();
}

void crystalCluster(Canvas& c, double x, double y, double s) {
    for (auto [dx, h, tone] : {std::tuple{-0.22, 0.6, looks::kPurple},
                               {0.22, 0.7, looks::kTeal},
                               {0.0, 1.0, looks::kPurple}}) {
        const double cx = x + dx * s, w = s * 0.2;
        c.newPath();
        c.polygon({{cx, y - h * s},
                   {cx + w / 2, y - h * s + w * 0.6},
                   {cx + w / 2, y},
                   {cx - w / 2, y},
                   {cx - w / 2, y - h * s + w * 0.6}});
        icons::inked(c, tone, y - h * s, y, 2.5);
    }
    looks::glow(c, x, y - s * 0.5, s * 0.8, Rgba::hex(0xC0A0FF, 0.3));
}

void cone(Canvas& c, double x, double y, double s) {
    c.newPath();
    c.polygon({{x - s * 0.6, y},
               {x - s * 0.12, y - s * 0.7},
               {x + s * 0.12, y - s * 0.7},
               {x + s * 0.6, y}});
    icons::inked(c, Tone::of(0x8A6A62, 0x5A3E38, 0x2E1E1A), y - s * 0.7, y, 3);
    c.newPath();
    c.ellipse(x, y - s * 0.7, s * 0.13, s * 0.04);
    c.fill(Rgba::hex(0xFFB040));
    looks::glow(c, x, y - s * 0.72, s * 0.35, Rgba::hex(0xFF8A2A, 0.5));
}

void palm(Canvas& c, double x, double y, double s) {
    c.newPath();
    cairo_move_to(c.cr(), x, y);
    cairo_curve_to(c.cr(), x + s * 0.05, y - s * 0.4, x + s * 0.18, y - s * 0.7, x + s * 0.12,
                   y - s * 0.85);
    c.stroke(kInk, s * 0.12);
    c.stroke(Rgba::hex(0xA0703A), s * 0.07);
    for (double a : {-160.0, -120.0, -60.0, -20.0, 20.0})
        icons::leaf(c, x + s * 0.12 + std::cos(a * kPi / 180) * s * 0.24,
                    y - s * 0.85 + std::sin(a * kPi / 180) * s * 0.14 + s * 0.04, s * 0.5, a,
                    looks::kGreen);
}

// Drops soft shadows under scenery so it stands on the ground instead of floating over it.
void footShadow(Canvas& c, double x, double y, double s) {
    c.newPath();
    c.ellipse(x + s * 0.06, y - s * 0.02, s * 0.34, s * 0.09);
    c.fill(kInk.withAlpha(0.2));
    c.newPath();
}

// A land's share of the sea. The canvas must still be empty: the sea's faded border touches
// everything on it.
void sea(Canvas& c, const Land& land, const mapsea::Coast& coast) {
    const Island& shape = kIslands[land.id - 1];
    mapsea::Chart chart;
    chart.land = land.id;
    chart.water = land.sea;
    chart.island = &coast;
    chart.isletGround = land.ground;
    chart.isletShore = shape.shore;
    chart.routeIn = land.id > 1;
    chart.routeOut = land.id < 6;
    mapsea::paintSea(c, chart);
}

// The island standing out of its sea on a cliff, a beach round shaded ground, and the land's
// scenery.
void island(Canvas& c, const Land& land, const mapsea::Coast& coast) {
    const double W = c.width(), H = c.height();
    cairo_t* cr = c.cr();
    const Island& shape = kIslands[land.id - 1];
    std::mt19937 rng(static_cast<unsigned>(land.id * 97 + 5));
    std::uniform_real_distribution<double> u(0, 1);
    constexpr double kCliff = 16, kBeach = 15;
    // The cliff: the island's outline dropped below it, showing on its south side.
    cairo_save(cr);
    cairo_translate(cr, 0, kCliff);
    c.newPath();
    coast.trace(c, 0);
    c.fillVertical(land.groundDark.darker(0.2), land.groundDark.darker(0.6), H * 0.4, H);
    c.stroke(kInk, 6);
    cairo_restore(cr);
    c.newPath();
    coast.trace(c, 0);
    c.fill(shape.shore);
    c.stroke(kInk, 6);
    c.newPath();
    coast.trace(c, -kBeach);
    c.fillVertical(land.ground.lighter(0.15), land.groundDark, 0, H);
    c.stroke(shape.shore.darker(0.35).withAlpha(0.7), 2.5);
    cairo_save(cr);
    c.clipToPath();
    // Light from the upper left; the ground sinks away towards the shore.
    c.newPath();
    c.roundedRect(0, 0, W, H, 0);
    c.fillRadial(kWhite.withAlpha(0.2), kWhite.withAlpha(0.0), W * 0.38, H * 0.34, W * 0.5);
    c.newPath();
    coast.trace(c, -kBeach);
    c.stroke(land.groundDark.darker(0.3).withAlpha(0.14), 90);
    c.stroke(land.groundDark.darker(0.3).withAlpha(0.16), 36);
    // Grass tufts, sand ripples or cracks, by land.
    for (int i = 0; i < 90; ++i) {
        const double x = u(rng) * W, y = u(rng) * H, len = 10 + u(rng) * 18;
        c.newPath();
        cairo_move_to(cr, x - len, y);
        cairo_curve_to(cr, x - len / 2, y - 5, x + len / 2, y - 5, x + len, y);
        c.stroke(land.groundDark.withAlpha(0.35), 3);
    }
    if (land.id == 4) {
        // Lava rivers.
        for (int k = 0; k < 3; ++k) {
            c.newPath();
            double x = W * (0.2 + 0.3 * k), y = H * 0.1;
            cairo_move_to(cr, x, y);
            for (int s = 0; s < 8; ++s) {
                x += (u(rng) - 0.5) * 120;
                y += H * 0.11;
                cairo_line_to(cr, x, y);
            }
            c.stroke(Rgba::hex(0xFF5A1A, 0.4), 30);
            c.stroke(Rgba::hex(0xFFB040), 10);
        }
    }
    if (land.id == 2 || land.id == 5) {
        // A lagoon in the middle.
        c.newPath();
        c.ellipse(W * 0.55, H * 0.5, W * 0.16, H * 0.1);
        c.fillVertical(land.sea.lighter(0.3), land.sea, H * 0.4, H * 0.6);
        c.stroke(kInk, 4);
    }
    cairo_restore(cr);
    c.newPath();
    // Scenery, back to front so nearer pieces overlap farther ones; each piece stands wholly
    // on the ground.
    struct Piece {
        double x, y, s;
    };
    std::vector<Piece> pieces;
    for (int tries = 0; pieces.size() < 26 && tries < 5000; ++tries) {
        const double a = u(rng) * 2 * kPi, r = std::sqrt(u(rng)) * 0.9, s = 60 + u(rng) * 50;
        const double x = W / 2 + coast.reach(a) * r * std::cos(a);
        const double y = H / 2 + coast.reach(a) * r * std::sin(a);
        if (coast.near(x, y, -kBeach - 12) && coast.near(x, y - s, -kBeach - 4))
            pieces.push_back({x, y, s});
    }
    std::sort(pieces.begin(), pieces.end(), [](auto& p, auto& q) { return p.y < q.y; });
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto [x, y, s] = pieces[i];
        footShadow(c, x, y, s);
        switch (land.id) {
            case 1:
                if (i % 3 == 0)
                    roundTree(c, x, y, s, Rgba::hex(0x4AA03A));
                else
                    pine(c, x, y, s, Rgba::hex(0x2E7A3A));
                break;
            case 2:
                if (i % 3 == 0)
                    palm(c, x, y, s);
                else
                    rock(c, x, y, s * 0.5, Tone::of(0xE8D8B0, 0xC0A878, 0x7A6440));
                break;
            case 3:
                if (i % 2 == 0)
                    crystalCluster(c, x, y, s * 0.8);
                else
                    rock(c, x, y, s * 0.7, Tone::of(0x8A7AAA, 0x5A4A7A, 0x2A2040));
                break;
            case 4:
                if (i % 4 == 0)
                    cone(c, x, y, s * 1.2);
                else
                    rock(c, x, y, s * 0.6, Tone::of(0x7A625A, 0x4A3A36, 0x221816));
                break;
            case 5:
                if (i % 2 == 0)
                    column(c, x, y, s, i % 4 == 0);
                else
                    rock(c, x, y, s * 0.5, Tone::of(0xF4E0B0, 0xD0B070, 0x8A6A3A));
                break;
            case 6:
                if (i % 3 == 0)
                    pine(c, x, y, s, Rgba::hex(0x2A3A3A));
                else
                    tomb(c, x, y, s * 0.7);
                break;
        }
    }
    if (land.id == 6) {
        // Will-o'-the-wisps over the graves, never out over the sea.
        for (int n = 0, tries = 0; n < 12 && tries < 1000; ++tries) {
            const double x = u(rng) * W, y = u(rng) * H;
            if (!coast.near(x, y, -40)) continue;
            looks::glow(c, x, y, 24, Rgba::hex(0xB8FFC0, 0.5));
            ++n;
        }
    }
}

void tile(Canvas& c, const Land& land) {
    const mapsea::Coast coast = coastOf(land);
    sea(c, land, coast);
    island(c, land, coast);
    mapsea::paintStains(c, land.id);
}

// A bank of cloud: puffs on a flat base, a grey underside and sunlit tops.
void cloud(Canvas& f, double x, double y, double w, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    const int n = 5;
    struct Puff {
        double x, y, r;
    };
    std::vector<Puff> puffs;
    for (int i = 0; i < n; ++i) {
        const double r = w / n * (0.7 + 0.4 * u(rng)) * (1 + 0.7 * std::sin(kPi * (i + 0.5) / n));
        puffs.push_back({x - w / 2 + w * (i + 0.5) / n, y - r * 0.35, r});
    }
    auto layer = [&](double dx, double dy, double k, const Rgba& col) {
        f.newPath();
        for (const Puff& p : puffs) f.circle(p.x + dx * p.r, p.y + dy * p.r, p.r * k);
        f.fill(col);
        f.newPath();
    };
    layer(0, 0.2, 1, Rgba::hex(0x8A92A8, 0.3));
    layer(0, 0, 1, Rgba::hex(0xF2F4F8, 0.72));
    layer(-0.12, -0.2, 0.7, Rgba::hex(0xFFFFFF, 0.5));
}

// Cloud drifting round the rim of a land not reached yet and over its sea. The middle stays
// open: the padlock sits there, and the land should show through.
void fog(Canvas& c, const Land& land, const mapsea::Coast& coast) {
    constexpr int k = 2;
    Canvas f(c.width() / k, c.height() / k);
    cairo_scale(f.cr(), 1.0 / k, 1.0 / k);
    std::mt19937 rng(static_cast<unsigned>(land.id));
    std::uniform_real_distribution<double> u(0, 1);
    const Canvas::Pt o = coast.centre();
    constexpr int kBanks = 8;
    for (int i = 0; i < kBanks; ++i) {
        const double a = (i + u(rng) * 0.6) * 2 * kPi / kBanks;
        const double r = coast.reach(a) * (0.72 + u(rng) * 0.3);
        cloud(f, o.x + std::cos(a) * r, o.y + std::sin(a) * r, 170 + u(rng) * 90, rng);
    }
    f.blur(9);
    mapsea::fadeEdges(f, mapsea::kFadeMargin / k);
    c.paintCanvasScaled(f, c.width() / 2.0, c.height() / 2.0, k);
}

// Charted but not reached: the water keeps a little of its blue, the land fades to greys but
// keeps its cliff, shading and scenery, and cloud drifts over both.
void lockedTile(Canvas& c, const Land& land) {
    const mapsea::Coast coast = coastOf(land);
    sea(c, land, coast);
    c.desaturate(0.5, 0.0);
    Canvas ground(c.width(), c.height());
    island(ground, land, coast);
    ground.desaturate(0.75, 0.0);
    cairo_t* cr = ground.cr();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0.6, 0.58, 0.56, 0.22);
    cairo_paint(cr);
    cairo_restore(cr);
    c.paintCanvas(ground, 0, 0);
    mapsea::paintStains(c, land.id);
    fog(c, land, coast);
    icons::padlock(c, c.width() / 2.0, c.height() / 2.0, 240, looks::kGold);
}

// A play-screen backdrop of a land: sky, far ridges and the land's own skyline.
void backdrop(Canvas& c, const Land& land) {
    const double W = c.width(), H = c.height();
    cairo_t* cr = c.cr();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, H * 0.75);
    cairo_pattern_add_color_stop_rgb(sky, 0, land.sky0.r, land.sky0.g, land.sky0.b);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, land.sky1.r, land.sky1.g, land.sky1.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, land.sky2.r, land.sky2.g, land.sky2.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    std::mt19937 rng(static_cast<unsigned>(land.id * 13));
    std::uniform_real_distribution<double> u(0, 1);
    if (land.id != 2 && land.id != 5) {
        for (int i = 0; i < 90; ++i) {
            c.newPath();
            c.circle(u(rng) * W, u(rng) * H * 0.45, 0.8 + u(rng) * 2);
            c.fill(Rgba::hex(0xFFF6DC, 0.3 + 0.5 * u(rng)));
        }
    } else {
        looks::glow(c, W * 0.75, H * 0.18, 220, Rgba::hex(0xFFF8DC, 0.6));
        c.newPath();
        c.circle(W * 0.75, H * 0.18, 70);
        c.fill(Rgba::hex(0xFFF8E0));
    }
    auto ridge = [&](double base, double amp, double freq, double phase, const Rgba& col) {
        c.newPath();
        cairo_move_to(cr, 0, H);
        for (double x = 0; x <= W; x += 8)
            cairo_line_to(cr, x,
                          base - amp * (0.6 * std::sin(x * freq + phase) +
                                        0.4 * std::sin(x * freq * 2.3 + phase * 1.7)));
        cairo_line_to(cr, W, H);
        cairo_close_path(cr);
        c.fill(col);
        c.newPath();
    };
    ridge(H * 0.62, 80, 0.006, land.id, land.ridge.lighter(0.2));
    ridge(H * 0.68, 60, 0.009, land.id * 2.0, land.ridge);
    // The land's skyline along both sides, clear of the board in the middle.
    const double foot = H * 0.8;
    for (int i = 0; i < 10; ++i) {
        const double x = (i < 5) ? u(rng) * W * 0.3 : W * 0.7 + u(rng) * W * 0.3;
        const double s = 120 + u(rng) * 120;
        switch (land.id) {
            case 1:
                pine(c, x, foot, s * 1.4, land.ridge.darker(0.3));
                break;
            case 2:
                palm(c, x, foot, s);
                break;
            case 3:
                crystalCluster(c, x, foot, s * 0.9);
                break;
            case 4:
                cone(c, x, foot, s);
                break;
            case 5:
                column(c, x, foot, s * 1.2, i % 2 == 0);
                break;
            case 6:
                i % 2 ? tomb(c, x, foot, s * 0.6)
                      : pine(c, x, foot, s * 1.3, land.ridge.darker(0.4));
                break;
        }
    }
    c.newPath();
    c.roundedRect(-10, foot, W + 20, H - foot + 10, 0);
    c.fillVertical(land.groundDark.darker(0.3), land.groundDark.darker(0.7), foot, H);
    c.newPath();
}

}  // namespace

void addMapPictures(FrameCatalog& catalog) {
    for (const Land& land : kLands) {
        const std::string id = std::to_string(land.id);
        catalog.addPicture("img/map_" + id + ".png", kTileW, kTileH,
                           [land](Canvas& c) { tile(c, land); });
        catalog.addPicture("img/map_" + id + "_lock.png", kTileW, kTileH,
                           [land](Canvas& c) { lockedTile(c, land); });
        catalog.addPicture("img/bg_map_" + id + ".png", 1080, 1920,
                           [land](Canvas& c) { backdrop(c, land); });
    }
}

}  // namespace content
