#pragma once
// ShaderLooks: the three looks the screens give a node and everything it draws through: a glow
// (a pressed item, the star of the home menu, a new stone), grey (a mode not open yet) and back
// to plain. Each look is one shader program of the content's "gray.vsh" with its fragment
// shader, made once and shared; headless drawing applies the same look in software.

namespace engine {
class Node;
}

namespace looks {

// Null nodes are left alone.
void bloom(engine::Node* node);
void graySprite(engine::Node* node);
void grayNormal(engine::Node* node);

}  // namespace looks
