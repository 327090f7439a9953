#pragma once
// Renderer: what the scene graph draws through, once a frame.
//
// Nodes submit what they look like in world (design) coordinates; the backend decides how it
// reaches the screen. The desktop backend draws with OpenGL; the headless one records.

#include <cstdint>

#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Size.h"

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame(Color4F clearColor) = 0;
    // A filled rectangle covering (0,0)-(size) in the node space that `toWorld` maps out.
    virtual void drawSolidRect(const AffineTransform& toWorld, Size size, Color4B color) = 0;
    virtual void endFrame() = 0;

    // What the last frame submitted, for benchmarks and tests.
    uint64_t getFrameCommandCount() const { return frameCommands_; }

protected:
    uint64_t frameCommands_ = 0;
};

// Draws nothing, counts what it is given: headless runs and tests.
class NullRenderer : public Renderer {
public:
    void beginFrame(Color4F) override { frameCommands_ = 0; }
    void drawSolidRect(const AffineTransform&, Size, Color4B) override { ++frameCommands_; }
    void endFrame() override {}
};

}  // namespace engine
