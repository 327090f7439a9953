/*
 * Looks up each GL entry point by name through SDL and reports those not found.
 */
#include "engine/render/GLFunctions.h"

#include <SDL.h>

#include <cstdio>

namespace engine {

bool GLFunctions::load(std::string& missing) {
    missing.clear();
// A failed lookup doesn't stop the rest, so `missing` lists every absent name, comma-separated.
#define TW_GL_LOAD(type, member, name)                             \
    member = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!member) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    TW_GL_FUNCTIONS(TW_GL_LOAD)
#undef TW_GL_LOAD
    // Only an ES 3 context promises it, whatever a driver hands out for the name.
    blitFramebuffer = nullptr;
    const auto* version =
        getString ? reinterpret_cast<const char*>(getString(GL_VERSION)) : nullptr;
    int major = 0;
    // "OpenGL ES 3.2" gives major 3; a desktop string such as "4.6.0" doesn't match, leaving the
    // pointer null.
    if (version && std::sscanf(version, "OpenGL ES %d", &major) == 1 && major >= 3) {
        blitFramebuffer =
            reinterpret_cast<BlitFramebuffer>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
    }
    return missing.empty();
}

}  // namespace engine
