#pragma once
// Tone: the three shades of one material (light top, body, dark edge) that give our buttons,
// gems and boards their rounded look.

#include "tools/content/Rgba.h"

namespace content {

struct Tone {
    Rgba light, mid, dark;

    static constexpr Tone of(uint32_t light, uint32_t mid, uint32_t dark) {
        return Tone{Rgba::hex(light), Rgba::hex(mid), Rgba::hex(dark)};
    }
    Tone greyed() const { return Tone{light.grey(), mid.grey(), dark.grey()}; }
};

}  // namespace content
