#pragma once
// WindowSurface: shows a picture painted in memory in an SDL window, through the window's own
// surface (shared memory with the X server where it can).
//
// Only the parts a frame redrew are converted to the surface's pixel format and sent; the
// rest of the window keeps what it showed. A window whose surface is new (first frame, new
// size) gets the whole picture.

#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PixelBox.h"

struct SDL_Window;

namespace engine {

class WindowSurface {
public:
    explicit WindowSurface(SDL_Window* window) : window_(window) {}

    // `picture` is premultiplied RGBA, top row first; `parts` are in its pixels with rows
    // counted up from the bottom (as a frame counts them); `whole` sends all of it. False when
    // the window has no surface to show it on (SDL's error says why).
    bool show(const Image& picture, const std::vector<PixelBox>& parts, bool whole);

private:
    SDL_Window* window_;
    const void* surface_ = nullptr;  // the surface last shown on; a new one gets everything
};

}  // namespace engine
