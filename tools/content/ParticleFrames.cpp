// The textures of the particle effects: soft dots and stars for glows, leaves for the forest,
// bubbles and fish for the sea, embers and smoke for the volcano, confetti for a won level.
// Light ones are drawn white so the effect's colours tint them.

#include <cmath>
#include <numbers>

#include "tools/content/Icons.h"
#include "tools/content/Looks.h"
#include "tools/content/Painters.h"

namespace content {

namespace {

using looks::kInk;
using looks::kWhite;

}  // namespace

void addParticleFrames(FrameCatalog& catalog) {
    catalog.addFrame("particle_dot.png", kAtlasPlay, 32, 32,
                     [](Canvas& c) { looks::glow(c, 16, 16, 16, kWhite); });
    catalog.addFrame("particle_star.png", kAtlasPlay, 48, 48, [](Canvas& c) {
        looks::glow(c, 24, 24, 22, kWhite.withAlpha(0.6));
        c.newPath();
        c.star(24, 24, 23, 5, 4, -90);
        c.fill(kWhite);
        c.newPath();
    });
    catalog.addFrame("particle_ember.png", kAtlasPlay, 24, 24, [](Canvas& c) {
        looks::glow(c, 12, 12, 12, Rgba::hex(0xFFFFFF));
        looks::glow(c, 12, 12, 6, Rgba::hex(0xFFFFFF));
    });
    catalog.addFrame("particle_smoke.png", kAtlasPlay, 96, 96, [](Canvas& c) {
        for (auto [x, y, r] :
             {std::tuple{40.0, 52.0, 30.0}, {58.0, 44.0, 28.0}, {50.0, 36.0, 24.0}}) {
            c.newPath();
            c.circle(x, y, r);
            c.fill(Rgba::hex(0xFFFFFF, 0.5));
        }
        c.newPath();
        c.blur(14);
    });
    catalog.addFrame("particle_leaf.png", kAtlasPlay, 44, 44,
                     [](Canvas& c) { icons::leaf(c, 22, 22, 38, -30, looks::kGreen); });
    catalog.addFrame("particle_bubble.png", kAtlasPlay, 40, 40, [](Canvas& c) {
        c.newPath();
        c.circle(20, 20, 16);
        c.fill(Rgba::hex(0xFFFFFF, 0.15));
        c.stroke(Rgba::hex(0xFFFFFF, 0.8), 2.5);
        c.newPath();
        c.ellipse(14, 13, 5, 3);
        c.fill(kWhite.withAlpha(0.9));
        c.newPath();
    });
    catalog.addFrame("particle_fish.png", kAtlasPlay, 64, 40, [](Canvas& c) {
        // Swims to the right; the game mirrors the second shoal.
        c.newPath();
        c.ellipse(32, 20, 19, 10);
        c.polygon({{16, 20}, {6, 10}, {6, 30}});
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
        icons::inked(c, looks::kOrange, 8, 32, 2);
        c.newPath();
        c.circle(42, 17, 3);
        c.fill(kInk);
        c.newPath();
    });
    catalog.addFrame("particle_confetti.png", kAtlasPlay, 24, 16, [](Canvas& c) {
        c.newPath();
        c.roundedRect(2, 2, 20, 12, 3);
        c.fill(kWhite);
        c.newPath();
    });
}

}  // namespace content
