/*
 * Copies the redrawn parts of a picture into the window's surface and then has SDL present just
 * those rectangles. Each call fetches the surface again and compares it with the one remembered
 * from the last call, because a new surface holds none of the earlier pixels.
 */
#include "engine/app/WindowSurface.h"

#include <SDL.h>

namespace engine {

bool WindowSurface::show(const Image& picture, const std::vector<PixelBox>& parts, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || picture.empty()) return false;
    // Clipping to the smaller of picture and surface keeps the copies below inside both buffers
    // when their sizes differ.
    const PixelBox frame{0, 0, std::min(picture.width, surface->w),
                         std::min(picture.height, surface->h)};
    if (surface != surface_) whole = true;
    surface_ = surface;

    std::vector<SDL_Rect> rects;
    if (whole) {
        rects.push_back(SDL_Rect{0, 0, frame.x1, frame.y1});
    } else {
        for (const PixelBox& p : parts) {
            // Flips the rows to count from the top. In a picture 100 high, a part with y0 = 10 and
            // y1 = 30 becomes rows 70 to 90.
            const PixelBox box = intersect(
                PixelBox{p.x0, picture.height - p.y1, p.x1, picture.height - p.y0}, frame);
            if (!box.empty()) rects.push_back(SDL_Rect{box.x0, box.y0, box.width(), box.height()});
        }
    }
    if (rects.empty()) return true;

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const int bytes = surface->format->BytesPerPixel;
    const int srcPitch = picture.width * 4;
    bool ok = true;
    for (const SDL_Rect& r : rects) {
        // The window is opaque: premultiplied pixels are already what shows over black.
        const uint8_t* src = picture.rgba.data() + static_cast<size_t>(r.y) * srcPitch + r.x * 4;
        auto* dst = static_cast<uint8_t*>(surface->pixels) +
                    static_cast<size_t>(r.y) * surface->pitch + static_cast<size_t>(r.x) * bytes;
        // The conversion stands left of && so that it still runs for the remaining rectangles
        // after one has failed.
        ok = SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGBA32, src, srcPitch,
                               surface->format->format, dst, surface->pitch) == 0 &&
             ok;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) ==
               0 &&
           ok;
}

}  // namespace engine
