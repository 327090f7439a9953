#pragma once
// FrameScenes: small scenes for the renderer tests, shared by the GL and the software
// renderer's, so both are held to the same pictures.

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"

namespace testsupport {

// Clips its children to its own content rectangle, as a scrolling list will.
class ClipNode : public engine::Node {
public:
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld,
               bool parentMoved) override;
};

engine::RefPtr<engine::Texture> solidTexture(engine::Color4B c, int w = 1, int h = 1);
// A sprite anchored at its bottom-left corner, scaled to cover `r`.
engine::RefPtr<engine::Sprite> spriteAt(engine::RefPtr<engine::Texture> texture, engine::Rect r);

// A picture file of w x h texels in 2 x 2 blocks, each one colour: red (x / 2 % 8) * 30, green
// (y / 2 % 4) * 60, blue 100, opaque. Written into `folder`, which becomes a search path, and
// loaded through the texture cache (a file picture, so it may be drawn from a halved copy).
engine::RefPtr<engine::Texture> blockPicture(const std::string& folder, int w, int h);

// Builds a scene of a backdrop, a sprite, a turned one, an additive glow and a clipped one,
// then makes one change after another (a move by part of a pixel, a turn, a fade, a move
// inside the clip, new pixels, a node gone, two moves far apart). After each the frame is
// drawn through `recorder` (which must be the director's renderer) in parts, then whole
// (invalidated): the two pictures must be byte for byte the same, and the first must really
// have been drawn in parts. `capture` draws one frame and returns its pixels.
void expectPartsMatchWhole(engine::Scene& scene, engine::FrameRecorder& recorder,
                           const std::function<engine::Image()>& capture, int frameWide,
                           int frameHigh);

}  // namespace testsupport
