#pragma once
// PressableNodes: finds what a scripted "tap NAME" presses: the front-most visible node of that
// name that a player could press.
//
// Pressable: an enabled ImageButton, an enabled MenuItem (of an enabled Menu), a TableViewCell,
// or any other node with an event listener of its own. Nodes under a hidden parent are not
// seen. Front-most is the last in drawing order; the touch itself still goes through the real
// dispatch, so a modal layer over the node takes it, as it would a finger's.

#include <string>

#include "engine/math/Vec2.h"
#include "engine/scene/Node.h"

class PressableNodes {
public:
    // The front-most pressable node named `name` in `root`'s tree (root included); null when
    // there is none. A path "row/button" names the front-most pressable "button" below the
    // front-most visible node "row" (which need not be pressable), for names that repeat.
    static engine::Node* find(engine::Node* root, const std::string& name);
    static bool isPressable(const engine::Node& node);
    // The centre of the node's content, in world (design) coordinates.
    static engine::Vec2 centreOf(const engine::Node& node);
};
