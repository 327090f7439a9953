#pragma once
// Rgba: one paint colour of the content painters, straight alpha, channels 0..1.
//
// The palette of the game is written as hex triples, the way an artist picks them; lighter()
// and darker() give the shades of a bevel from one base colour.

#include <algorithm>
#include <cstdint>

namespace content {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;

    static constexpr Rgba hex(uint32_t rgb, double alpha = 1.0) {
        return Rgba{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                    alpha};
    }
    // Towards white by t (0..1).
    Rgba lighter(double t) const { return mix(Rgba{1, 1, 1, a}, t); }
    // Towards black by t (0..1).
    Rgba darker(double t) const { return mix(Rgba{0, 0, 0, a}, t); }
    Rgba withAlpha(double alpha) const { return Rgba{r, g, b, alpha}; }
    Rgba mix(const Rgba& o, double t) const {
        t = std::clamp(t, 0.0, 1.0);
        return Rgba{r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    // The same brightness in grey, for locked and disabled looks.
    Rgba grey() const {
        double l = 0.3 * r + 0.59 * g + 0.11 * b;
        return Rgba{l, l, l, a};
    }
};

}  // namespace content
