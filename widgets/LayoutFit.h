#pragma once
// LayoutFit: small rules for laying text into the room a row leaves it, shared by the lists of
// the shop and the achievements.

#include <algorithm>

#include "engine/math/Size.h"
#include "engine/scene/Node.h"

namespace layout {

// Scales `node` down (never up) until it fits in `room`; nothing for an empty node or room.
inline void shrinkToFit(engine::Node* node, engine::Size room) {
    if (!node) return;
    const engine::Size s = node->getContentSize();
    if (s.width <= 0 || s.height <= 0 || room.width <= 0 || room.height <= 0) return;
    node->setScale(std::min({1.0f, room.width / s.width, room.height / s.height}));
}

}  // namespace layout
